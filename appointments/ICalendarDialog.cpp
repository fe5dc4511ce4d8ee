/*
 * Runs the export and import of appointments as iCalendar files from the user interface.
 * KalenderExportieren shows TfmKalenderExportDlg, where the user chooses between the shown days
 * and the selected appointment and decides whether diagnosis and note go along. It then asks for a
 * file name and writes the text that TKalenderAustausch builds. KalenderImportieren asks for a
 * file, imports it with a Yes/No question as its TKalenderRueckfrage, and reports what was stored.
 * Both pick files through one shared chooser, which SetKalenderDateiWahl can replace and later
 * restore. A file or database error is shown as a message and gives false or an empty result.
 */
#include "appointments/ICalendarDialog.h"

#include "appointments/ICalendar.h"
#include "core/ADODaten.h"
#include "core/DatabaseError.h"
#include "core/KeloDateTime.h"
#include "core/MessageDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString Filter = QStringLiteral("iCalendar-Dateien (*.ics);;Alle Dateien (*)");

// Returns an empty string when the user cancels the file dialog, and both callers treat that as
// "do nothing".
QString StandardWahl(QWidget *Parent, bool Speichern, const QString &Vorschlag)
{
    if (Speichern)
        return QFileDialog::getSaveFileName(Parent, QStringLiteral("Termine exportieren"), Vorschlag, Filter);
    return QFileDialog::getOpenFileName(Parent, QStringLiteral("Termine importieren"), Vorschlag, Filter);
}

// This function-local static is made on first use and is shared by export and import. It changes
// only through SetKalenderDateiWahl.
TKalenderDateiWahl &DateiWahl()
{
    static TKalenderDateiWahl Wahl = StandardWahl;
    return Wahl;
}

// A single day is shown as one short date, any longer span as "Von – Bis". The text is used in the
// radio button label and in the import report.
QString Zeitraum(const QDate &Von, const QDate &Bis)
{
    if (Von == Bis)
        return KeloDateTime::formatShortDate(Von);
    return KeloDateTime::formatShortDate(Von) + QStringLiteral(" – ") + KeloDateTime::formatShortDate(Bis);
}

} // namespace

TfmKalenderExportDlg::TfmKalenderExportDlg(QWidget *Parent, const QDate &Von, const QDate &Bis, int EinzelterminID)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("fmKalenderExportDlg"));
    setWindowTitle(QStringLiteral("Termine exportieren"));
    auto *Layout = new QVBoxLayout(this);

    auto *Umfang = new QGroupBox(QStringLiteral("Exportieren"), this);
    Umfang->setObjectName(QStringLiteral("gbUmfang"));
    auto *UmfangLayout = new QVBoxLayout(Umfang);
    rbZeitraum = new QRadioButton(QStringLiteral("Angezeigter &Zeitraum (%1)").arg(Zeitraum(Von, Bis)), Umfang);
    rbZeitraum->setObjectName(QStringLiteral("rbZeitraum"));
    rbTermin = new QRadioButton(QStringLiteral("Ausgewählter &Termin"), Umfang);
    rbTermin->setObjectName(QStringLiteral("rbTermin"));
    // With no appointment (an ID of 0 or less), the single-appointment option is disabled and the
    // period is preselected. Otherwise the appointment is preselected.
    rbTermin->setEnabled(EinzelterminID > 0);
    (EinzelterminID > 0 ? rbTermin : rbZeitraum)->setChecked(true);
    UmfangLayout->addWidget(rbZeitraum);
    UmfangLayout->addWidget(rbTermin);
    Layout->addWidget(Umfang);

    cbDiagnoseUndNotiz = new QCheckBox(QStringLiteral("&Diagnose und Notiz mitgeben"), this);
    cbDiagnoseUndNotiz->setObjectName(QStringLiteral("cbDiagnoseUndNotiz"));
    // Unticked by default, so the note, the diagnosis and the purpose leave the practice only when
    // the user chooses.
    cbDiagnoseUndNotiz->setChecked(false);
    Layout->addWidget(cbDiagnoseUndNotiz);
    // Said on the dialog itself: a calendar file is often passed on to phones and servers.
    laHinweis = new QLabel(QStringLiteral("Ohne Häkchen enthält die Datei nur Beginn, Ende und Teilnehmer."), this);
    laHinweis->setObjectName(QStringLiteral("laHinweis"));
    Layout->addWidget(laHinweis);

    btnBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnBox->setObjectName(QStringLiteral("btnBox"));
    btnBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Exportieren …"));
    btnBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(btnBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(btnBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Layout->addWidget(btnBox);
}

bool TfmKalenderExportDlg::NurTermin() const
{
    // Checking isEnabled as well means a disabled button can never turn the export into a
    // single-appointment one.
    return rbTermin->isEnabled() && rbTermin->isChecked();
}

bool TfmKalenderExportDlg::DiagnoseUndNotiz() const
{
    return cbDiagnoseUndNotiz->isChecked();
}

TKalenderDateiWahl SetKalenderDateiWahl(TKalenderDateiWahl Wahl)
{
    TKalenderDateiWahl Vorher = DateiWahl();
    // An empty function restores StandardWahl, so the chooser called later is never empty. The
    // previous chooser is returned so that the caller can put it back.
    DateiWahl() = Wahl ? std::move(Wahl) : TKalenderDateiWahl(StandardWahl);
    return Vorher;
}

bool KalenderExportieren(QWidget *Parent, TADODatenModule &Daten, const QDate &Von, const QDate &Bis,
                         int EinzelterminID)
{
    TfmKalenderExportDlg Dialog(Parent, Von, Bis, EinzelterminID);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    const bool NurTermin = Dialog.NurTermin();
    // The suggested name lies in the home folder: "Termin.ics" for one appointment, otherwise
    // "Termine " followed by the first day in yyyy-MM-dd form.
    const QString Vorschlag = QDir::home().filePath(
        NurTermin ? QStringLiteral("Termin.ics")
                  : QStringLiteral("Termine %1.ics").arg(Von.toString(QStringLiteral("yyyy-MM-dd"))));
    const QString Datei = DateiWahl()(Parent, true, Vorschlag);
    if (Datei.isEmpty())
        return false;
    // Only calendar and database errors are caught here. Each is shown to the user and gives
    // false, so the caller knows no file was written.
    try {
        TKalenderAustausch Austausch(Daten);
        const QByteArray Text = NurTermin ? Austausch.TerminText(EinzelterminID, Dialog.DiagnoseUndNotiz())
                                          : Austausch.ZeitraumText(Von, Bis, Dialog.DiagnoseUndNotiz());
        SpeichereKalenderdatei(Datei, Text);
    } catch (const EKalenderFehler &Fehler) {
        MessageDialog(Fehler.Meldung(), mtError, mbOK, 0);
        return false;
    } catch (const EDatabaseError &Fehler) {
        MessageDialog(Fehler.message(), mtError, mbOK, 0);
        return false;
    }
    return true;
}

std::vector<TEinzelterminData> KalenderImportieren(QWidget *Parent, TADODatenModule &Daten, const QDate &Von,
                                                   const QDate &Bis)
{
    const QString Datei = DateiWahl()(Parent, false, QDir::homePath());
    if (Datei.isEmpty())
        return {};
    TKalenderImport Ergebnis;
    // Answers true only on Yes. A No makes Importieren store nothing and set Abgelehnt.
    const TKalenderRueckfrage Rueckfrage = [](const QString &Frage) {
        return MessageDialog(Frage, mtConfirmation, mbYes | mbNo, 0) == mrYes;
    };
    try {
        Ergebnis = TKalenderAustausch(Daten).Importieren(Datei, Von, Bis, Rueckfrage);
    } catch (const EKalenderFehler &Fehler) {
        MessageDialog(Fehler.Meldung(), mtError, mbOK, 0);
        return {};
    } catch (const EDatabaseError &Fehler) {
        // A database error gets a prefix saying nothing was read in, because its own text does not
        // name the import. EKalenderFehler messages already name the file and the reason.
        MessageDialog(QStringLiteral("Die Termine wurden nicht eingelesen: %1").arg(Fehler.message()), mtError, mbOK,
                      0);
        return {};
    }
    if (Ergebnis.Abgelehnt)
        return {};  // the user said No to the question, which said that nothing is stored then
    const int Neu = int(Ergebnis.Termine.size());
    // Singular and plural are chosen per count. For example, 3 new and 1 already present gives "3
    // Termine … wurden eingelesen. 1 Termin war schon von einem früheren Import vorhanden."
    QString Meldung = Neu == 1 ? QStringLiteral("1 Termin aus der Zeit %1 wurde eingelesen.").arg(Zeitraum(Von, Bis))
                               : QStringLiteral("%1 Termine aus der Zeit %2 wurden eingelesen.")
                                     .arg(Neu)
                                     .arg(Zeitraum(Von, Bis));
    if (Ergebnis.Vorhanden > 0)
        Meldung += Ergebnis.Vorhanden == 1
                       ? QStringLiteral(" 1 Termin war schon von einem früheren Import vorhanden.")
                       : QStringLiteral(" %1 Termine waren schon von einem früheren Import vorhanden.")
                             .arg(Ergebnis.Vorhanden);
    MessageDialog(Meldung, mtInformation, mbOK, 0);
    // Hands back the stored appointments with their new keys so the caller can announce them; an
    // empty result means nothing new is shown.
    return std::move(Ergebnis.Termine);
}
