/*
 * Builds the "Datenquelle" panel and turns what it shows into stored connection settings. Laden
 * fills the fields from the settings file and keeps the stored choice in FGespeichert.
 * VerbindungPruefen, Uebernehmen and PraxisAnlegen each start with Eingaben, which checks the
 * fields, and then reach the server through Pruefen or Praxisserver::PraxisAnlegen. Only Speichern
 * writes the settings file; it then updates FGespeichert and calls OnGespeichert. Laden must run
 * before anything is stored, because Speichern writes to FSettingsFile and reloads from it when
 * writing fails.
 */
#include "shell/PraxisserverWahl.h"

#include "core/DatabaseError.h"
#include "core/KeloPaths.h"
#include "core/MessageDialog.h"
#include "core/StdRegistry.h"
#include "framework/KeloFormScaling.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

// Makes an edit 21 pixels high with its label 15 pixels above it. For example, edServer at top 50
// gets its label at 35. The label is named "la" plus the edit's name, and as the edit's buddy its
// mnemonic moves the focus to the edit.
QLineEdit *Feld(QWidget *Parent, const QString &Name, const QString &Beschriftung, int Left, int Top, int Width)
{
    auto *Edit = new QLineEdit(Parent);
    Edit->setObjectName(Name);
    Edit->setGeometry(Left, Top, Width, 21);
    auto *Label = new QLabel(Beschriftung, Parent);
    Label->setObjectName(QStringLiteral("la") + Name);
    Label->move(Left, Top - 15);
    Label->adjustSize();
    // Scaled with the page, it fits its text in the page's font again.
    SetAutoSized(Label);
    Label->setBuddy(Edit);
    return Edit;
}

// Every button of the panel is 22 pixels high; the callers give only position and width.
QPushButton *Knopf(QWidget *Parent, const QString &Name, const QString &Text, int Left, int Top, int Width)
{
    auto *Button = new QPushButton(Text, Parent);
    Button->setObjectName(Name);
    Button->setGeometry(Left, Top, Width, 22);
    return Button;
}

} // namespace

// Lieferordner and Kennwortdatei get their defaults here; because they are public, a test can
// replace them after construction and before the first store.
TPraxisserverWahl::TPraxisserverWahl(QWidget *Parent) : QWidget(Parent)
{
    SetScaledAsPanel(this);
    Lieferordner = KeloPaths::deliveredFolder();
    Kennwortdatei = Praxisserver::StandardKennwortdatei();
    auto *Rahmen = new QGroupBox(QStringLiteral("Datenquelle"), this);
    Rahmen->setObjectName(QStringLiteral("rgDatenquelle"));
    // The frame is a sibling of the controls, not their parent, so the controls are positioned in
    // panel coordinates.
    Rahmen->setGeometry(0, 0, 348, 165);
    rbLokaleDateien = new QRadioButton(Praxisserver::TextLokaleDateien(), this);
    rbLokaleDateien->setObjectName(QStringLiteral("rbLokaleDateien"));
    rbLokaleDateien->setGeometry(10, 18, 150, 17);
    rbPraxisserver = new QRadioButton(Praxisserver::TextPraxisserver(), this);
    rbPraxisserver->setObjectName(QStringLiteral("rbPraxisserver"));
    rbPraxisserver->setGeometry(165, 18, 180, 17);
    // A row's labels begin below the edits of the row above, so that no
    // scale lets an edit cover the top of a label.
    edServer = Feld(this, QStringLiteral("edServer"), QStringLiteral("Server:"), 10, 50, 230);
    edPort = Feld(this, QStringLiteral("edPort"), QStringLiteral("Port:"), 250, 50, 88);
    edDatenbank = Feld(this, QStringLiteral("edDatenbank"), QStringLiteral("Datenbank:"), 10, 86, 105);
    edBenutzer = Feld(this, QStringLiteral("edBenutzer"), QStringLiteral("Benutzer:"), 122, 86, 105);
    edKennwort = Feld(this, QStringLiteral("edKennwort"), QStringLiteral("Kennwort:"), 234, 86, 104);
    edKennwort->setEchoMode(QLineEdit::Password);
    edKennwort->setToolTip(QStringLiteral("Wird nur in der gesch\u00FCtzten Kennwortdatei des Programms gespeichert"));
    btnVerbindungPruefen = Knopf(this, QStringLiteral("btnVerbindungPruefen"), QStringLiteral("Verbindung pr\u00FCfen"), 10, 114, 120);
    btnUebernehmen = Knopf(this, QStringLiteral("btnUebernehmen"), QStringLiteral("\u00DCbernehmen"), 137, 114, 90);
    btnPraxisAnlegen = Knopf(this, QStringLiteral("btnPraxisAnlegen"), QStringLiteral("Praxis auf dem Server anlegen"), 10, 140, 217);
    // Stays disabled until a check finds a reachable server without a practice, in
    // VerbindungPruefen or Uebernehmen.
    btnPraxisAnlegen->setEnabled(false);
    // Keeps the frame beneath the controls it surrounds, because they are its siblings and not its
    // children.
    Rahmen->lower();

    // "clicked" is emitted only by the user, never by setChecked, so Laden does not store the
    // local choice again.
    connect(rbLokaleDateien, &QRadioButton::clicked, this, [this] { LokaleDateienGewaehlt(); });
    connect(rbPraxisserver, &QRadioButton::clicked, this, [this] { FelderFreigeben(); });
    connect(btnVerbindungPruefen, &QPushButton::clicked, this, [this] { VerbindungPruefen(); });
    connect(btnUebernehmen, &QPushButton::clicked, this, [this] { Uebernehmen(); });
    connect(btnPraxisAnlegen, &QPushButton::clicked, this, [this] { PraxisAnlegen(); });
    // What a check found is no longer true once a field changes.
    for (QLineEdit *Edit : {edServer, edPort, edDatenbank, edBenutzer, edKennwort})
        connect(Edit, &QLineEdit::textEdited, this, [this] { btnPraxisAnlegen->setEnabled(false); });
}

// Loads the settings, shows the source and the server fields, then enables or disables the fields
// to match the source.
void TPraxisserverWahl::Laden(const QString &SettingsFile)
{
    FSettingsFile = SettingsFile;
    FGespeichert = Praxisserver::Lesen(SettingsFile);
    const bool Server = FGespeichert.Quelle == Praxisserver::TDatenquelle::Praxisserver;
    rbLokaleDateien->setChecked(!Server);
    rbPraxisserver->setChecked(Server);
    edServer->setText(FGespeichert.Server.host);
    edPort->setText(QString::number(FGespeichert.Server.port));
    edDatenbank->setText(FGespeichert.Server.database);
    edBenutzer->setText(FGespeichert.Server.user);
    // The password is never shown back. An empty field means "leave the password file as it is":
    // Speichern writes one only when text was typed, and Pruefen then checks with the stored
    // settings.
    edKennwort->clear();
    FelderFreigeben();
}

// The server fields and the two server buttons follow the server radio button. Here "Praxis auf
// dem Server anlegen" can only be turned off; only a check turns it on.
void TPraxisserverWahl::FelderFreigeben()
{
    const bool Server = rbPraxisserver->isChecked();
    for (QWidget *W : std::initializer_list<QWidget *>{edServer, edPort, edDatenbank, edBenutzer, edKennwort,
                                                       btnVerbindungPruefen, btnUebernehmen})
        W->setEnabled(Server);
    if (!Server)
        btnPraxisAnlegen->setEnabled(false);
}

// Starts from the stored server settings, so members without a field on the form, such as
// passFile, carry over. The checks run in order: host, port, database, password. A port of "70000"
// parses but lies above 65535, and "abc" sets Zahl to false; both give the port message. An empty
// user is accepted.
bool TPraxisserverWahl::Eingaben(TServerSettings &Server)
{
    // Shows the message and returns false, so each failed check is a single return.
    const auto Fehler = [](const QString &Text) {
        MessageDialog(Text, mtError, mbOK, 0);
        return false;
    };
    Server = FGespeichert.Server;
    Server.host = edServer->text().trimmed();
    Server.database = edDatenbank->text().trimmed();
    Server.user = edBenutzer->text().trimmed();
    bool Zahl = false;
    Server.port = edPort->text().trimmed().toInt(&Zahl);
    if (Server.host.isEmpty())
        return Fehler(QStringLiteral("Bitte geben Sie den Namen oder die Adresse des Praxisservers an."));
    if (!Zahl || Server.port < 1 || Server.port > 65535)
        return Fehler(QStringLiteral("Der Port muss eine Zahl von 1 bis 65535 sein (\u00FCblich ist 5432)."));
    if (Server.database.isEmpty())
        return Fehler(QStringLiteral("Bitte geben Sie den Namen der Datenbank auf dem Praxisserver an."));
    // The password is checked as typed, not trimmed. It goes into a pgpass-style file, which holds
    // one entry per line.
    if (edKennwort->text().contains(QLatin1Char('\n')))
        return Fehler(QStringLiteral("Ein Kennwort darf keinen Zeilenumbruch enthalten."));
    return true;
}

// The scope guard restores the wait cursor on every return, including the error result.
Praxisserver::TPruefung TPraxisserverWahl::Pruefen(const TServerSettings &Server)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto Cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if (edKennwort->text().isEmpty())
        return Praxisserver::Pruefen(Server);
    // The typed password is tried from a password file of its own that
    // only this user can read and that is gone afterwards.
    QTemporaryDir Ordner;
    TServerSettings Versuch = Server;
    Versuch.passFile = Ordner.filePath(QStringLiteral("pruefung.pgpass"));
    try {
        Praxisserver::KennwortSpeichern(Versuch.passFile, Versuch, edKennwort->text());
    } catch (const EDatabaseError &Error) {
        // A failure to write the temporary password file becomes a Fehler result carrying its
        // message, just like a failed connection.
        return {Praxisserver::TPruefErgebnis::Fehler, Error.message(), {}};
    }
    return Praxisserver::Pruefen(Versuch);
}

// Invalid input returns Fehler with an empty message, because Eingaben has already shown why.
Praxisserver::TPruefung TPraxisserverWahl::VerbindungPruefen()
{
    TServerSettings Server;
    if (!Eingaben(Server))
        return {Praxisserver::TPruefErgebnis::Fehler, QString(), {}};
    const Praxisserver::TPruefung Pruefung = Pruefen(Server);
    // Set on every check, so a later check that fails or finds a practice disables the button
    // again.
    btnPraxisAnlegen->setEnabled(Pruefung.Ergebnis == Praxisserver::TPruefErgebnis::OhnePraxis);
    switch (Pruefung.Ergebnis) {
    case Praxisserver::TPruefErgebnis::Bereit: MessageDialog(Pruefung.Meldung, mtInformation, mbOK, 0); break;
    case Praxisserver::TPruefErgebnis::OhnePraxis:
        MessageDialog(Pruefung.Meldung + QStringLiteral("\nMit \u201EPraxis auf dem Server anlegen\u201C wird dort eine neue "
                                                        "Praxis eingerichtet."),
                      mtInformation, mbOK, 0);
        break;
    case Praxisserver::TPruefErgebnis::Fehler: MessageDialog(Pruefung.Meldung, mtError, mbOK, 0); break;
    }
    return Pruefung;
}

// A server that holds a practice is stored as it is. If it has none, the user is asked, and Yes
// hands over to PraxisAnlegen, which checks the fields again and stores by itself. Any other
// result stores nothing.
bool TPraxisserverWahl::Uebernehmen()
{
    TServerSettings Server;
    if (!Eingaben(Server))
        return false;
    const Praxisserver::TPruefung Pruefung = Pruefen(Server);
    if (Pruefung.Ergebnis == Praxisserver::TPruefErgebnis::OhnePraxis) {
        // Stays enabled after No, so the user can still create the practice from the button later.
        btnPraxisAnlegen->setEnabled(true);
        if (MessageDialog(Pruefung.Meldung + QStringLiteral("\nSoll dort jetzt eine neue Praxis angelegt werden?"),
                          mtConfirmation, mbYes | mbNo, 0)
            != mrYes)
            return false;
        return PraxisAnlegen();
    }
    if (Pruefung.Ergebnis != Praxisserver::TPruefErgebnis::Bereit) {
        MessageDialog(Pruefung.Meldung + QStringLiteral("\nDie Einstellung wurde nicht ge\u00E4ndert; das Programm bleibt bei "
                                                        "der bisherigen Verbindung."),
                      mtError, mbOK, 0);
        return false;
    }
    Speichern(Praxisserver::TDatenquelle::Praxisserver, Server);
    return true;
}

// Only the temporary settings Mit point to a temporary password file, and only when a password was
// typed. The settings later stored are Server, so the temporary path never reaches the settings
// file.
bool TPraxisserverWahl::PraxisAnlegen()
{
    TServerSettings Server;
    if (!Eingaben(Server))
        return false;
    QTemporaryDir Ordner;
    TServerSettings Mit = Server;
    try {
        if (!edKennwort->text().isEmpty()) {
            Mit.passFile = Ordner.filePath(QStringLiteral("anlage.pgpass"));
            Praxisserver::KennwortSpeichern(Mit.passFile, Mit, edKennwort->text());
        }
        // With the range 0 to 0 the dialog shows a busy bar, and with an empty cancel text it has
        // no cancel button. A minimum duration of 0 shows it at once.
        QProgressDialog Fortschritt(QStringLiteral("Die Praxis wird auf dem Server angelegt \u2026"), QString(), 0, 0, this);
        Fortschritt.setWindowTitle(QStringLiteral("Praxis auf dem Server anlegen"));
        Fortschritt.setWindowModality(Qt::WindowModal);
        Fortschritt.setMinimumDuration(0);
        Fortschritt.show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto Cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // Each reported step renames the label, and processEvents lets it repaint while the long
        // work blocks the event loop.
        Praxisserver::PraxisAnlegen(Mit, Lieferordner, [&Fortschritt](const QString &Schritt) {
            Fortschritt.setLabelText(QStringLiteral("Die Praxis wird auf dem Server angelegt: %1 \u2026").arg(Schritt));
            QApplication::processEvents();
        });
    } catch (const EDatabaseError &Error) {
        MessageDialog(QStringLiteral("Die Praxis wurde nicht angelegt.\n") + Error.message(), mtError, mbOK, 0);
        return false;
    }
    // The practice now exists, so offering to create it again makes no sense.
    btnPraxisAnlegen->setEnabled(false);
    MessageDialog(QStringLiteral("Die Praxis wurde auf dem Praxisserver \u201E%1\u201C angelegt.").arg(Server.description()),
                  mtInformation, mbOK, 0);
    Speichern(Praxisserver::TDatenquelle::Praxisserver, Server);
    return true;
}

// Choosing local files stores the choice at once, except when it is already the stored choice, so
// no needless reconnection follows. The stored server settings are kept, so the server fields stay
// ready for a later switch back.
void TPraxisserverWahl::LokaleDateienGewaehlt()
{
    FelderFreigeben();
    if (FGespeichert.Quelle == Praxisserver::TDatenquelle::LokaleDateien)
        return;
    Speichern(Praxisserver::TDatenquelle::LokaleDateien, FGespeichert.Server);
}

// The password file is written before the settings file. If either write throws, the settings file
// stays as it was, and Laden shows again what is really stored.
void TPraxisserverWahl::Speichern(Praxisserver::TDatenquelle Quelle, const TServerSettings &Server)
{
    Praxisserver::TEinstellungen Neu;
    Neu.Quelle = Quelle;
    Neu.Server = Server;
    try {
        if (Quelle == Praxisserver::TDatenquelle::Praxisserver && !edKennwort->text().isEmpty()) {
            Neu.Server.passFile = Kennwortdatei;
            Praxisserver::KennwortSpeichern(Kennwortdatei, Neu.Server, edKennwort->text());
        }
        Praxisserver::Schreiben(FSettingsFile, Neu);
    } catch (const EDatabaseError &Error) {
        MessageDialog(Error.message(), mtError, mbOK, 0);
        Laden(FSettingsFile);
        return;
    } catch (const ESettingsWriteError &Error) {
        MessageDialog(Error.message(), mtError, mbOK, 0);
        Laden(FSettingsFile);
        return;
    }
    // Clearing the field here keeps a later store from writing the same password again.
    // FGespeichert becomes the reference that LokaleDateienGewaehlt compares against.
    edKennwort->clear();
    FGespeichert = Neu;
    if (OnGespeichert)
        OnGespeichert();
}
