#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QPushButton;

// Shows the owner's recovery key the one time it exists in the clear: the
// practice keeps only its hash, so the sheet printed here (or a note) is
// the only way back in when the owner's password is forgotten. The dialog
// closes only once the user confirms having kept the key.
class TfmWiederherstellungsschluessel : public QDialog
{
    Q_OBJECT
public:
    TfmWiederherstellungsschluessel(const QString &Inhaber, const QString &Schluessel, QWidget *Parent = nullptr);

    // The lines of the printed sheet.
    static QStringList Blatt(const QString &Inhaber, const QString &Schluessel);

    // How the sheet is printed: parent, lines; false when nothing was
    // printed. QPrintDialog and the printer unless replaced (tests).
    using TDrucken = std::function<bool(QWidget *Parent, const QStringList &Zeilen)>;
    static void SetDrucken(TDrucken Drucken);

    void Drucken();
    void reject() override;

private:
    QString FInhaber;
    QString FSchluessel;
    QCheckBox *FAufbewahrt = nullptr;
    QPushButton *FSchliessen = nullptr;
};
