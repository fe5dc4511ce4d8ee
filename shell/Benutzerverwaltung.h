#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableWidget;
class TADOConnection;

namespace Benutzerverwaltung {

// Switches sign-in on with the first owner, signs that owner in for this
// session and shows the recovery key once. Name and both passwords as
// typed; a refusal is returned in German (empty: switched on).
QString Einschalten(TADOConnection &Daten, const QString &Name, const QString &Passwort,
                    const QString &Wiederholung, QWidget *Parent);

// How the recovery key is shown: parent, owner, key. The dialog
// TfmWiederherstellungsschluessel unless replaced (tests).
using TSchluesselAnzeige = std::function<void(QWidget *Parent, const QString &Inhaber, const QString &Schluessel)>;
void SetSchluesselAnzeige(TSchluesselAnzeige Anzeige);

} // namespace Benutzerverwaltung

// "Benutzer und Anmeldung": while the practice does not sign in, switching
// it on; afterwards (for the owner) the users, a further user, deactivating
// one and the own password. Every refusal is said in German in the hint
// line; nothing is stored by a refused step.
class TfmBenutzerverwaltung : public QDialog
{
    Q_OBJECT
public:
    // Inhaber: the practice's "Praxisinhaber", offered as the owner's name.
    TfmBenutzerverwaltung(TADOConnection &Daten, const QString &Inhaber, QWidget *Parent = nullptr);

    void Einschalten();
    void Hinzufuegen();
    void Deaktivieren();
    void PasswortAendern();
    QString Hinweis() const;

private:
    void Zeigen();
    void Melden(const QString &Text, bool Fehler);

    TADOConnection &FDaten;
    QStackedWidget *FSeiten = nullptr;
    QLineEdit *edtInhaber, *edtInhaberPasswort, *edtInhaberWiederholung;
    QTableWidget *lvBenutzer = nullptr;
    QGroupBox *gbNeu = nullptr;
    QLineEdit *edtNeuName, *edtNeuPasswort, *edtNeuWiederholung;
    QComboBox *cbRolle = nullptr;
    QLineEdit *edtAlt, *edtNeu, *edtNeuBestaetigt;
    QLabel *laHinweis = nullptr;
};
