#pragma once

#include <QDate>
#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QTableWidget;
class TADOConnection;

// One row of the access log as the owner reads it: the patient by name.
struct TProtokollzeile
{
    QDateTime Zeitpunkt;
    QString Benutzer;
    QString Patient;  // "Nachname, Vorname"; empty for a sign-in
    QString Aktion;
    QString Angabe;
};

namespace Protokollansicht {

// Every entry, newest first. Throws EDatabaseError (also when the role may
// not read the log).
std::vector<TProtokollzeile> Lesen(TADOConnection &Daten);

// The rows whose patient name contains Patient (any case; empty: all) and,
// when given, that fall on Tag.
std::vector<TProtokollzeile> Filtern(const std::vector<TProtokollzeile> &Zeilen, const QString &Patient,
                                     std::optional<QDate> Tag);

// The rows as CSV for a spreadsheet: UTF-8, semicolons, a header line.
// Fields are quoted where needed, and a field that a spreadsheet would take
// for a formula (= + - @ at its start: a name typed at a failed sign-in is
// anybody's text) is kept as text.
QByteArray Csv(const std::vector<TProtokollzeile> &Zeilen);

} // namespace Protokollansicht

// "Zugriffsprotokoll": who opened, printed or passed on which patient's
// data, and every sign-in, for the owner; "Exportieren …" writes the rows
// shown to a CSV file, and that export is logged too.
class TfmZugriffsprotokoll : public QDialog
{
    Q_OBJECT
public:
    explicit TfmZugriffsprotokoll(TADOConnection &Daten, QWidget *Parent = nullptr);

    // How the export file is chosen; QFileDialog unless replaced (tests).
    using TDateiWahl = std::function<QString(QWidget *Parent)>;
    static void SetDateiWahl(TDateiWahl Wahl);

    void Aktualisieren();
    void Exportieren();
    const std::vector<TProtokollzeile> &Angezeigt() const { return FAngezeigt; }

private:
    TADOConnection &FDaten;
    std::vector<TProtokollzeile> FAlle, FAngezeigt;
    QLineEdit *edtPatient = nullptr;
    QCheckBox *cbTag = nullptr;
    QDateEdit *dtTag = nullptr;
    QTableWidget *lvProtokoll = nullptr;
};
