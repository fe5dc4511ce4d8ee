/*
 * Drives the backup and restore of the practice data from the user interface, leaving the work
 * itself to Datensicherung in core. TfmDatensicherung collects a folder and a password typed
 * twice, then runs Sichern with a progress callback that pumps events and returns false once
 * Abbrechen has set FAbgebrochen. WiederherstellungAusfuehren asks for a password only for an
 * encrypted file, checks the file, builds a confirmation from the manifest and the configured
 * server, and runs the restore inside the caller's closed-database step.
 * LaufMitAutomatischerSicherung shows the last automatic failure, runs the event loop, then the
 * due automatic backup. Passwords held here are wiped through TKennwortWaechter on every way out.
 */
#include "shell/Datensicherungsdialog.h"

#include "core/Datensicherung.h"
#include "core/DatensicherungAutomatik.h"
#include "core/KeloPaths.h"
#include "core/MessageDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <exception>

namespace {

// The progress bar counts in KiB so that large practices fit an int.
int kib(std::int64_t bytes) { return int(bytes / 1024); }

// Shared by the manual backup and the automatic backup at program end; both go on only when the
// answer is mrYes, so No or closing the box cancels.
QString WarnungOhneKennwort()
{
    return QStringLiteral("Ohne Kennwort wird die Datensicherung unverschlüsselt geschrieben: Wer die Datei erhält, "
                          "kann alle Patientendaten lesen, und eine absichtliche Veränderung der Datei lässt sich beim "
                          "Wiederherstellen nicht erkennen.\nTrotzdem ohne Kennwort sichern?");
}

// What the check of a backup can vouch for, said before the user decides.
QString Pruefergebnis(const Datensicherung::TManifest &Manifest, const QString &Erstellt)
{
    // The manifest's Verschluesselt flag chooses the text; Erstellt is the already formatted
    // creation time, inserted for %1.
    if (Manifest.Verschluesselt)
        return QStringLiteral("Die Datensicherung vom %1 ist vollständig und unverändert: jeder Teil wurde mit dem "
                              "Kennwort geprüft.")
            .arg(Erstellt);
    // Without a key anybody can write matching checksums.
    return QStringLiteral("Die unverschlüsselte Datensicherung vom %1 ist vollständig, und ihre Prüfsummen stimmen: "
                          "sie wurde nicht versehentlich beschädigt. Ob jemand sie absichtlich verändert hat, lässt "
                          "sich ohne Kennwort nicht feststellen. Stellen Sie sie nur wieder her, wenn Sie wissen, "
                          "woher die Datei stammt.")
        .arg(Erstellt);
}

// Wipes a password we hold on every way out of a scope.
struct TKennwortWaechter
{
    // A reference to the caller's QString, so the caller declares the password before the guard
    // and the guard is destroyed first.
    QString &Kennwort;
    // Runs on a normal return, an early return and an exception alike, so no path leaves the
    // password unwiped.
    ~TKennwortWaechter() { Datensicherung::KennwortVergessen(Kennwort); }
};

// Asks for a password in a dialog of our own rather than QInputDialog's
// static helper: the field lets go of the text as soon as it is read, so
// that ours is the only copy and can be wiped. False for Abbrechen.
bool KennwortAbfragen(QWidget *Parent, const QString &Titel, const QString &Frage, QString &Kennwort)
{
    // A local dialog rather than the static helper, so the text can be cleared after reading; exec
    // blocks until OK or Abbrechen.
    QInputDialog Dialog(Parent);
    Dialog.setObjectName(QStringLiteral("dlgKennwort"));
    Dialog.setWindowTitle(Titel);
    Dialog.setLabelText(Frage);
    Dialog.setInputMode(QInputDialog::TextInput);
    Dialog.setTextEchoMode(QLineEdit::Password);
    const bool Ok = Dialog.exec() == QDialog::Accepted;
    if (Ok)
        Kennwort = Dialog.textValue();
    // Cleared whether or not the user accepted, so the dialog holds no copy while it is destroyed.
    Dialog.setTextValue(QString());
    return Ok;
}

} // namespace

// Without a settings file the automatic-backup rows and the Übernehmen button are left out, and
// FAutomatik and FBehalten stay null; the folder starts as the user's documents folder.
TfmDatensicherung::TfmDatensicherung(const QString &DataFolder, const QString &SettingsFile, QWidget *parent)
    : QDialog(parent), FDataFolder(DataFolder), FSettingsFile(SettingsFile)
{
    setObjectName(QStringLiteral("fmDatensicherung"));
    setWindowTitle(QStringLiteral("Datensicherung"));
    auto *Layout = new QVBoxLayout(this);
    auto *Hinweis = new QLabel(
        QStringLiteral("Alle Praxisdaten werden in eine Datei gesichert: der ganze Datenordner „%1“ mit den "
                       "Datenbanken, den Briefen, Vorlagen, Seiten und Bildern, und das Rechnungsarchiv „%2“ mit den "
                       "archivierten Rechnungen und Mahnungen. Die Datei wird mit dem Kennwort verschlüsselt; ohne das "
                       "Kennwort lässt sich die Sicherung nicht wiederherstellen.")
            .arg(QDir::toNativeSeparators(QDir::cleanPath(DataFolder)),
                 QDir::toNativeSeparators(KeloPaths::archiveFolder(DataFolder))),
        this);
    Hinweis->setObjectName(QStringLiteral("lblUmfang"));
    Hinweis->setWordWrap(true);
    Layout->addWidget(Hinweis);
    auto *Form = new QFormLayout;
    auto *OrdnerZeile = new QHBoxLayout;
    FOrdner = new QLineEdit(this);
    FOrdner->setObjectName(QStringLiteral("edOrdner"));
    FOrdner->setText(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    auto *Waehlen = new QPushButton(QStringLiteral("&Durchsuchen …"), this);
    Waehlen->setObjectName(QStringLiteral("btnOrdner"));
    // An empty result means the folder choice was cancelled and the field keeps its text.
    connect(Waehlen, &QPushButton::clicked, this, [this] {
        const QString Ordner = QFileDialog::getExistingDirectory(this, QStringLiteral("Ordner für die Datensicherung"),
                                                                 FOrdner->text());
        if (!Ordner.isEmpty())
            FOrdner->setText(QDir::toNativeSeparators(Ordner));
    });
    OrdnerZeile->addWidget(FOrdner, 1);
    OrdnerZeile->addWidget(Waehlen);
    // A row holding a layout gets no buddy of its own; the edit is the one.
    auto *OrdnerLabel = new QLabel(QStringLiteral("&Ordner:"), this);
    OrdnerLabel->setBuddy(FOrdner);
    Form->addRow(OrdnerLabel, OrdnerZeile);
    FKennwort = new QLineEdit(this);
    FKennwort->setObjectName(QStringLiteral("edKennwort"));
    FKennwort->setEchoMode(QLineEdit::Password);
    Form->addRow(QStringLiteral("&Kennwort:"), FKennwort);
    FWiederholung = new QLineEdit(this);
    FWiederholung->setObjectName(QStringLiteral("edKennwortWiederholung"));
    FWiederholung->setEchoMode(QLineEdit::Password);
    Form->addRow(QStringLiteral("Kennwort &wiederholen:"), FWiederholung);
    if (!FSettingsFile.isEmpty()) {
        const Datensicherung::TAutoEinstellungen Auto = Datensicherung::LiesAutoEinstellungen(FSettingsFile);
        FAutomatik = new QComboBox(this);
        FAutomatik->setObjectName(QStringLiteral("cbAutomatisch"));
        FAutomatik->addItems({QStringLiteral("nie"), QStringLiteral("täglich"), QStringLiteral("wöchentlich")});
        // The item order nie, täglich, wöchentlich must follow the values of TAutomatik, because
        // AutomatikSpeichern casts the index straight back to the enum.
        FAutomatik->setCurrentIndex(int(Auto.Automatik));
        Form->addRow(QStringLiteral("Automatisch beim &Beenden:"), FAutomatik);
        FBehalten = new QSpinBox(this);
        FBehalten->setObjectName(QStringLiteral("seBehalten"));
        // At least one backup is always kept; values above 999 cannot be entered.
        FBehalten->setRange(1, 999);
        FBehalten->setValue(Auto.Behalten);
        Form->addRow(QStringLiteral("Sicherungen be&halten:"), FBehalten);
        // A stored automatic folder replaces the documents folder as the default, so both kinds of
        // backup start from the same place.
        if (!Auto.Ordner.isEmpty())
            FOrdner->setText(QDir::toNativeSeparators(Auto.Ordner));
    }
    Layout->addLayout(Form);
    FFortschritt = new QProgressBar(this);
    FFortschritt->setObjectName(QStringLiteral("pbFortschritt"));
    FFortschritt->setValue(0);
    Layout->addWidget(FFortschritt);
    auto *Buttons = new QDialogButtonBox(this);
    // Accepting is wired by hand below: the button box's accepted signal is not connected, so the
    // dialog closes only when Ausfuehren returns true.
    FSichern = Buttons->addButton(QStringLiteral("&Sichern"), QDialogButtonBox::AcceptRole);
    FSichern->setObjectName(QStringLiteral("btnSichern"));
    FAbbrechen = Buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    FAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    if (!FSettingsFile.isEmpty()) {
        QPushButton *Uebernehmen = Buttons->addButton(QStringLiteral("Ü&bernehmen"), QDialogButtonBox::ApplyRole);
        Uebernehmen->setObjectName(QStringLiteral("btnUebernehmen"));
        connect(Uebernehmen, &QPushButton::clicked, this, &TfmDatensicherung::AutomatikSpeichern);
    }
    connect(FSichern, &QPushButton::clicked, this, [this] {
        if (Ausfuehren())
            accept();
    });
    // Routed to the overridden reject, so Abbrechen during a running backup only asks it to stop.
    connect(Buttons, &QDialogButtonBox::rejected, this, &TfmDatensicherung::reject);
    Layout->addWidget(Buttons);
}

// Reached by the Abbrechen button and by Escape; the progress callback reads FAbgebrochen at its
// next call and returns false to stop Sichern.
void TfmDatensicherung::reject()
{
    // While the backup runs, Abbrechen stops it; the dialog stays.
    if (FLaeuft) {
        FAbgebrochen = true;
        return;
    }
    QDialog::reject();
}

// A folder without its full path would be taken from wherever the program
// happened to be started: the backup would land in a place nobody looks.
bool TfmDatensicherung::OrdnerAngegeben() const
{
    // Trimmed and converted to forward slashes before the test, so surrounding blanks do not
    // matter; a bare name like "Sicherung" is relative and refused.
    const QString Ordner = QDir::fromNativeSeparators(FOrdner->text().trimmed());
    if (Ordner.isEmpty()) {
        MessageDialog(QStringLiteral("Bitte wählen Sie einen Ordner für die Datensicherung."), mtError, mbOK, 0);
        return false;
    }
    if (QDir::isRelativePath(Ordner)) {
        MessageDialog(QStringLiteral("Bitte geben Sie den Ordner für die Datensicherung mit seinem vollständigen Pfad "
                                     "an (etwa %1) oder wählen Sie ihn mit „Durchsuchen …“.")
                          .arg(QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))),
                      mtError, mbOK, 0);
        return false;
    }
    return true;
}

void TfmDatensicherung::AutomatikSpeichern()
{
    // The early return also keeps FAutomatik and FBehalten, null without a settings file, from
    // being touched.
    if (FSettingsFile.isEmpty() || !OrdnerAngegeben())
        return;
    // Reads the stored settings first so that members not edited in this dialog are written back
    // unchanged.
    Datensicherung::TAutoEinstellungen Auto = Datensicherung::LiesAutoEinstellungen(FSettingsFile);
    Auto.Automatik = static_cast<Datensicherung::TAutomatik>(FAutomatik->currentIndex());
    Auto.Ordner = QDir::fromNativeSeparators(FOrdner->text().trimmed());
    Auto.Behalten = FBehalten->value();
    Datensicherung::SchreibeAutoEinstellungen(FSettingsFile, Auto);
}

bool TfmDatensicherung::Ausfuehren()
{
    // Checked before the folder, so a mismatch is reported first and nothing else is asked.
    if (FKennwort->text() != FWiederholung->text()) {
        MessageDialog(QStringLiteral("Die beiden Kennwörter stimmen nicht überein."), mtError, mbOK, 0);
        return false;
    }
    if (!OrdnerAngegeben())
        return false;
    // An empty password goes ahead only after the user confirms the unencrypted backup.
    if (FKennwort->text().isEmpty() && MessageDialog(WarnungOhneKennwort(), mtWarning, mbYes | mbNo, 0) != mrYes)
        return false;
    Datensicherung::TSicherungsOptionen Optionen;
    Optionen.Kennwort = FKennwort->text();
    // Datensicherung decides from the settings file whether the databases are read from the
    // practice server; an empty path is passed through as it is.
    Optionen.Server = Datensicherung::ServerDerPraxis(FSettingsFile);
    // From here Optionen.Kennwort is wiped on every way out of Ausfuehren, including exceptions
    // not caught below.
    TKennwortWaechter Waechter{Optionen.Kennwort};
    FAbgebrochen = false;
    // The maximum is at least 1, so a total of 0 does not leave both ends at 0; e.g. Done 1536
    // bytes of Total 3072 shows 1 of 3 KiB. processEvents lets the Abbrechen click reach reject
    // while Sichern runs.
    Optionen.Fortschritt = [this](std::int64_t Done, std::int64_t Total) {
        FFortschritt->setMaximum(std::max(1, kib(Total)));
        FFortschritt->setValue(kib(Done));
        QApplication::processEvents();
        return !FAbgebrochen;
    };
    // FLaeuft is set before Sichern starts so that reject, reachable through processEvents, only
    // sets the flag; the disabled button keeps a second backup from starting inside the first.
    FLaeuft = true;
    FSichern->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString Fehler;
    try {
        // Only ESicherungsFehler is turned into a message; its Meldung is the text shown to the
        // user.
        FDatei = Datensicherung::Sichern(FDataFolder, QDir::fromNativeSeparators(FOrdner->text().trimmed()), Optionen);
    } catch (const Datensicherung::ESicherungsFehler &E) {
        Fehler = E.Meldung();
    }
    QApplication::restoreOverrideCursor();
    // Wiped at once rather than only when the guard goes out of scope, so the password is not held
    // while the message boxes below wait.
    Datensicherung::KennwortVergessen(Optionen.Kennwort);
    FLaeuft = false;
    FSichern->setEnabled(true);
    if (!Fehler.isEmpty()) {
        // The bar goes back to 0 so a failed or stopped run shows no partial progress.
        FFortschritt->setValue(0);
        MessageDialog(Fehler, mtError, mbOK, 0);
        return false;
    }
    // Written: the fields need not keep the password any longer.
    FKennwort->clear();
    FWiederholung->clear();
    // A successful backup also stores the folder and automatic choice; without a settings file
    // this does nothing.
    AutomatikSpeichern();
    MessageDialog(QStringLiteral("Die Datensicherung wurde geschrieben:\n%1").arg(QDir::toNativeSeparators(FDatei)),
                  mtInformation, mbOK, 0);
    return true;
}

// Every refusal or cancellation returns false, and only an ESicherungsFehler is shown as a
// message; any other exception propagates to the caller.
bool WiederherstellungAusfuehren(QWidget *Parent, const QString &Datei, const QString &DataFolder,
                                 const TUmschalten &MitGeschlossenenDatenbanken, const QString &DeliveredFolder,
                                 const QString &SettingsFile)
{
    QString Kennwort;
    TKennwortWaechter Waechter{Kennwort};
    try {
        // A plain file is checked and restored with an empty password; Abbrechen in the password
        // dialog returns false without a message.
        if (Datensicherung::Verschluesselt(Datei)
            && !KennwortAbfragen(Parent, QStringLiteral("Wiederherstellen"), QStringLiteral("Kennwort der Datensicherung:"),
                                 Kennwort))
            return false;
        QProgressDialog Fortschritt(QStringLiteral("Die Datensicherung wird geprüft …"), QStringLiteral("Abbrechen"),
                                    0, 1, Parent);
        Fortschritt.setObjectName(QStringLiteral("fmWiederherstellenFortschritt"));
        Fortschritt.setWindowTitle(QStringLiteral("Wiederherstellen"));
        // Window-modal with a minimum duration of 0, so the dialog appears at once and blocks only
        // the parent window.
        Fortschritt.setWindowModality(Qt::WindowModal);
        Fortschritt.setMinimumDuration(0);
        // Same scaling as the backup bar: KiB, with the maximum at least 1; wasCanceled tells
        // Pruefen to stop.
        auto Melden = [&](std::int64_t Done, std::int64_t Total) {
            Fortschritt.setMaximum(std::max(1, kib(Total)));
            Fortschritt.setValue(kib(Done));
            QApplication::processEvents();
            return !Fortschritt.wasCanceled();
        };
        const Datensicherung::TManifest Manifest = Datensicherung::Pruefen(Datei, Kennwort, Melden);
        // Hides the progress dialog before the confirmation is asked.
        Fortschritt.reset();
        // The ISO timestamp of the manifest becomes day.month.year hours:minutes for the question.
        const QString Erstellt =
            QDateTime::fromString(Manifest.Erstellt, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy hh:mm"));
        QString Frage = Pruefergebnis(Manifest, Erstellt)
                        + QStringLiteral("\nDie jetzigen Praxisdaten werden durch sie ersetzt; der bisherige "
                                         "Datenordner bleibt als „%1.vor-Wiederherstellung-…“ erhalten.")
                              .arg(QDir(QDir::cleanPath(DataFolder)).dirName());
        if (!Manifest.GanzerDatenordner)
            Frage += QStringLiteral(" Die Sicherung stammt von einer älteren Programmversion und enthält nur die "
                                    "Datenbanken und das Rechnungsarchiv im Datenordner; die übrigen Dateien des "
                                    "Datenordners (Briefe, Vorlagen, Seiten) bleiben, wie sie sind.");
        if (Manifest.MitArchiv)
            Frage += QStringLiteral(" Das Rechnungsarchiv „%1“ erhält die gesicherten Dokumente zurück; später "
                                    "archivierte bleiben darin.")
                         .arg(QDir::toNativeSeparators(KeloPaths::archiveFolder(DataFolder)));
        // Where the databases came from, and where they go now: a backup of
        // the other kind of practice is allowed, but said plainly.
        const TServerSettings Server = Datensicherung::ServerDerPraxis(SettingsFile);
        // Four cases follow: with a server the target server is named, with an extra warning for a
        // backup of local files; without one a server backup gets a warning that only local files
        // are written.
        Frage += QStringLiteral("\nDie Datenbanken der Sicherung stammen aus: %1.").arg(Manifest.Herkunft);
        if (!Server.isEmpty())
            Frage += QStringLiteral(" Sie ersetzen die Praxis auf dem Praxisserver \u201E%1\u201C.").arg(Datensicherung::HerkunftServer(Server));
        if (!Server.isEmpty() && !Manifest.VomPraxisserver())
            Frage += QStringLiteral(" Achtung: Die Sicherung wurde von lokalen Dateien gemacht; alle Arbeitspl\u00E4tze sehen danach "
                                    "die Daten dieser Sicherung.");
        if (Server.isEmpty() && Manifest.VomPraxisserver())
            Frage += QStringLiteral(" Achtung: Die Sicherung stammt vom Praxisserver; ihre Datenbanken werden als lokale Dateien "
                                    "dieses Arbeitsplatzes wiederhergestellt, der Praxisserver bleibt unver\u00E4ndert.");
        if (MessageDialog(Frage + QStringLiteral("\nJetzt wiederherstellen?"), mtConfirmation, mbYes | mbNo, 0) != mrYes)
            return false;
        // Exceptions cannot cross the caller's step directly; the pointer carries any of them out
        // so it is rethrown only after MitGeschlossenenDatenbanken has returned.
        std::exception_ptr Fehler;
        MitGeschlossenenDatenbanken([&] {
            try {
                // An empty DeliveredFolder falls back to the delivered folder beside the program.
                const QString Geliefert = DeliveredFolder.isEmpty() ? KeloPaths::deliveredFolder() : DeliveredFolder;
                if (!Server.isEmpty())
                    Datensicherung::WiederherstellenAufServer(Datei, Kennwort, DataFolder, Server, {}, Geliefert);
                else
                    Datensicherung::Wiederherstellen(Datei, Kennwort, DataFolder, {}, Geliefert);
            } catch (...) {
                Fehler = std::current_exception();
            }
        });
        Datensicherung::KennwortVergessen(Kennwort);
        if (Fehler)
            std::rethrow_exception(Fehler);
    } catch (const Datensicherung::ESicherungsFehler &E) {
        // Wiped before the message box waits for the user; the guard wipes again on return.
        Datensicherung::KennwortVergessen(Kennwort);
        MessageDialog(E.Meldung(), mtError, mbOK, 0);
        return false;
    }
    MessageDialog(QStringLiteral("Die Praxisdaten wurden wiederhergestellt."), mtInformation, mbOK, 0);
    return true;
}

void AutomatischeSicherungAmEnde(QWidget *Parent, const QString &SettingsFile, const QString &DataFolder)
{
    // Taken once, so the due check and the backup itself agree on the day even across midnight.
    const QDate Heute = QDate::currentDate();
    if (!Datensicherung::AutomatischFaellig(Datensicherung::LiesAutoEinstellungen(SettingsFile), Heute))
        return;
    QString Kennwort;
    TKennwortWaechter Waechter{Kennwort};
    // Abbrechen skips the backup this time only; it stays due for the next program end.
    if (!KennwortAbfragen(Parent, QStringLiteral("Automatische Datensicherung"),
                          QStringLiteral("Kennwort für die Datensicherung:"), Kennwort))
        return;
    // An empty password needs the same confirmation as an unencrypted manual backup.
    if (Kennwort.isEmpty() && MessageDialog(WarnungOhneKennwort(), mtWarning, mbYes | mbNo, 0) != mrYes)
        return;
    QProgressDialog Fortschritt(QStringLiteral("Die Praxisdaten werden gesichert …"), QStringLiteral("Abbrechen"), 0, 1,
                                Parent);
    Fortschritt.setObjectName(QStringLiteral("fmAutomatischeSicherung"));
    Fortschritt.setWindowTitle(QStringLiteral("Automatische Datensicherung"));
    Fortschritt.setMinimumDuration(0);
    // The callback scales to KiB like the other progress displays and stops the backup when
    // Abbrechen was pressed.
    try {
        Datensicherung::AutomatischSichern(SettingsFile, DataFolder, Kennwort, Heute,
                                           [&](std::int64_t Done, std::int64_t Total) {
                                               Fortschritt.setMaximum(std::max(1, kib(Total)));
                                               Fortschritt.setValue(kib(Done));
                                               QApplication::processEvents();
                                               return !Fortschritt.wasCanceled();
                                           });
    } catch (const Datensicherung::ESicherungsFehler &) {
        // Kept in the settings and shown at the next start.
    }
}

// Empty means there is nothing to report, so no message box appears.
void FehlerDerAutomatischenSicherungMelden(const QString &SettingsFile)
{
    const QString Fehler = Datensicherung::NimmFehler(SettingsFile);
    if (!Fehler.isEmpty())
        MessageDialog(Fehler, mtWarning, mbOK, 0);
}

int LaufMitAutomatischerSicherung(const QString &SettingsFile, const QString &DataFolder,
                                  const std::function<int()> &Lauf, const std::function<bool()> &Verbunden)
{
    // Shown before the event loop starts, so the user sees the last failure at start.
    FehlerDerAutomatischenSicherungMelden(SettingsFile);
    const int Ergebnis = Lauf();
    // Without databases there is nothing consistent to save.
    if (!Verbunden || Verbunden())
        AutomatischeSicherungAmEnde(nullptr, SettingsFile, DataFolder);
    return Ergebnis;
}
