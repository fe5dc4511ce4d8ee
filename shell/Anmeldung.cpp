/*
 * Handles signing in and the idle lock. TfmAnmeldung checks name and password through Benutzer. At
 * the start it can also reset the owner's password; while the program is locked, it accepts only
 * the signed-in user. AnmeldenFallsNoetig runs it once at start and records the user. TSperre
 * watches the application's input and, after the idle time, covers the main window and hides the
 * other windows. It then runs the same dialog in lock mode and restores everything afterwards.
 */
#include "shell/Anmeldung.h"

#include "core/ADODaten.h"
#include "core/DatabaseError.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The purpose decides the title, the text, whether the name can be changed and which buttons
// exist. Only the start dialog gets "Beenden" and the password reset.
TfmAnmeldung::TfmAnmeldung(TADOConnection &Daten, TZweck Zweck, const QString &Name, QWidget *Parent)
    : QDialog(Parent), FDaten(Daten), FZweck(Zweck)
{
    setObjectName(QStringLiteral("fmAnmeldung"));
    setWindowTitle(Zweck == TZweck::Start ? QStringLiteral("Anmeldung") : QStringLiteral("Programm gesperrt"));
    auto *Layout = new QVBoxLayout(this);
    auto *Text = new QLabel(Zweck == TZweck::Start
                                ? QStringLiteral("Bitte melden Sie sich mit Ihrem Namen und Passwort an.")
                                : QStringLiteral("Das Programm wurde nach einer Weile ohne Eingabe gesperrt. "
                                                 "Ihre Eingaben sind erhalten; bitte geben Sie Ihr Passwort ein."),
                            this);
    Text->setWordWrap(true);
    Layout->addWidget(Text);
    auto *Form = new QFormLayout;
    FName = new QLineEdit(Name, this);
    FName->setObjectName(QStringLiteral("edtName"));
    FName->setReadOnly(Zweck == TZweck::Sperre);
    FPasswort = new QLineEdit(this);
    FPasswort->setObjectName(QStringLiteral("edtPasswort"));
    FPasswort->setEchoMode(QLineEdit::Password);
    Form->addRow(QStringLiteral("&Name:"), FName);
    Form->addRow(QStringLiteral("&Passwort:"), FPasswort);
    Layout->addLayout(Form);
    FHinweis = new QLabel(this);
    FHinweis->setObjectName(QStringLiteral("laHinweis"));
    FHinweis->setWordWrap(true);
    Layout->addWidget(FHinweis);
    auto *Knoepfe = new QDialogButtonBox(this);
    FAnmelden = Knoepfe->addButton(QStringLiteral("&Anmelden"), QDialogButtonBox::AcceptRole);
    FAnmelden->setObjectName(QStringLiteral("btnAnmelden"));
    FAnmelden->setDefault(true);
    if (Zweck == TZweck::Start) {
        Knoepfe->addButton(QStringLiteral("&Beenden"), QDialogButtonBox::RejectRole);
        auto *Vergessen = Knoepfe->addButton(QStringLiteral("Passwort &vergessen \u2026"), QDialogButtonBox::ResetRole);
        Vergessen->setObjectName(QStringLiteral("btnVergessen"));
        connect(Vergessen, &QPushButton::clicked, this, &TfmAnmeldung::Zuruecksetzen);
    }
    connect(Knoepfe, &QDialogButtonBox::accepted, this, &TfmAnmeldung::accept);
    connect(Knoepfe, &QDialogButtonBox::rejected, this, &TfmAnmeldung::reject);
    Layout->addWidget(Knoepfe);
    (Name.isEmpty() ? FName : FPasswort)->setFocus();

    // While this single-shot timer runs, accept ignores attempts and the button stays disabled.
    // Its timeout enables the button again and asks for a new try.
    FWarten.setSingleShot(true);
    connect(&FWarten, &QTimer::timeout, this, [this] {
        FAnmelden->setEnabled(true);
        FHinweis->setText(QStringLiteral("Name oder Passwort stimmen nicht. Bitte versuchen Sie es noch einmal."));
    });
}

void TfmAnmeldung::accept()
{
    // Attempts made during the wait are dropped without being counted.
    if (FWarten.isActive())
        return;
    std::optional<Benutzer::TBenutzer> B;
    try {
        B = Benutzer::Anmelden(FDaten, FName->text(), FPasswort->text());
    } catch (const std::exception &Fehler) {
        FHinweis->setText(QStringLiteral("Die Anmeldung kann nicht gepr\u00FCft werden:\n%1").arg(QString::fromUtf8(Fehler.what())));
        return;
    }
    // The lock opens only for the user who was signed in.
    if (B && FZweck == TZweck::Sperre && B->ID != Benutzer::Angemeldet().ID)
        B.reset();
    // The password is cleared after every checked attempt, whether or not it succeeded.
    FPasswort->clear();
    if (!B) {
        ++FFehlversuche;
        // The wait grows with the count of failures kept by this dialog; zero means an immediate
        // retry.
        const int Ms = Benutzer::WartezeitMs(FFehlversuche);
        if (Ms > 0) {
            FAnmelden->setEnabled(false);
            // Rounded up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2, and 1000 ms
            // gives 1.
            const int Sekunden = (Ms + 999) / 1000;
            FHinweis->setText(QStringLiteral("Name oder Passwort stimmen nicht. Bitte warten Sie %1 %2.")
                                  .arg(Sekunden)
                                  .arg(Sekunden == 1 ? QStringLiteral("Sekunde") : QStringLiteral("Sekunden")));
            FWarten.start(Ms);
        } else {
            FHinweis->setText(QStringLiteral("Name oder Passwort stimmen nicht. Bitte versuchen Sie es noch einmal."));
        }
        FPasswort->setFocus();
        return;
    }
    // Angemeldeter() returns this value to the caller after exec.
    FAngemeldet = B;
    QDialog::accept();
}

// Three questions in turn: the recovery key, the new password and its repetition. Cancelling any
// of them, or an empty key, ends without a message. Differing passwords end before the database is
// touched. Results and errors appear in the hint label, and the dialog stays open for the sign-in.
void TfmAnmeldung::Zuruecksetzen()
{
    bool Ok = false;
    const QString Schluessel = QInputDialog::getText(
        this, QStringLiteral("Passwort vergessen"),
        QStringLiteral("Den Wiederherstellungsschl\u00FCssel des Praxisinhabers, wie er bei der Einrichtung "
                       "gedruckt wurde:"),
        QLineEdit::Normal, QString(), &Ok);
    if (!Ok || Schluessel.trimmed().isEmpty())
        return;
    const QString Neu = QInputDialog::getText(this, QStringLiteral("Neues Passwort"),
                                              QStringLiteral("Neues Passwort des Praxisinhabers (mindestens 8 Zeichen):"),
                                              QLineEdit::Password, QString(), &Ok);
    if (!Ok)
        return;
    const QString Wiederholt = QInputDialog::getText(this, QStringLiteral("Neues Passwort"),
                                                     QStringLiteral("Bitte wiederholen Sie das neue Passwort:"),
                                                     QLineEdit::Password, QString(), &Ok);
    if (!Ok)
        return;
    if (Neu != Wiederholt) {
        FHinweis->setText(QStringLiteral("Die beiden Passw\u00F6rter stimmen nicht \u00FCberein; es wurde nichts ge\u00E4ndert."));
        return;
    }
    try {
        if (Benutzer::MitSchluesselZuruecksetzen(FDaten, Schluessel, Neu))
            FHinweis->setText(QStringLiteral("Das Passwort des Praxisinhabers wurde neu gesetzt. Bitte melden Sie sich damit an."));
        else
            FHinweis->setText(QStringLiteral("Der Wiederherstellungsschl\u00FCssel stimmt nicht; es wurde nichts ge\u00E4ndert."));
    } catch (const Benutzer::EBenutzerFehler &Fehler) {
        FHinweis->setText(Fehler.Meldung());
    } catch (const std::exception &Fehler) {
        FHinweis->setText(QString::fromUtf8(Fehler.what()));
    }
}

void TfmAnmeldung::reject()
{
    // A locked program opens only with the password.
    if (FZweck == TZweck::Sperre)
        return;
    // At the start, Beenden or Escape closes the dialog, and AnmeldenFallsNoetig then returns
    // false.
    QDialog::reject();
}

namespace Anmeldung {

// True means the program may go on: there is no connection, sign-in is switched off, the file
// cannot say (EDatabaseError), or a user signed in. False means the dialog was closed without a
// user.
bool AnmeldenFallsNoetig(TADODatenModule &Daten, QWidget *Parent)
{
    TADOConnection &Praxis = Daten.ADOCKeloDaten();
    try {
        if (!Daten.Connected() || !Benutzer::AnmeldungEingeschaltet(Praxis))
            return true;
    } catch (const EDatabaseError &) {
        // A file that cannot say whether it signs in is handled where it is opened.
        return true;
    }
    TfmAnmeldung Dialog(Praxis, TfmAnmeldung::TZweck::Start, QString(), Parent);
    if (Dialog.exec() != QDialog::Accepted || !Dialog.Angemeldeter())
        return false;
    // Schuetzen runs only after a successful sign-in, with the user already recorded.
    Benutzer::SetzeAngemeldet(*Dialog.Angemeldeter());
    Benutzer::Schuetzen(Praxis);
    return true;
}

} // namespace Anmeldung

TSperre::TSperre(TADOConnection &Daten, QWidget *Hauptfenster, int Minuten, QObject *Parent)
    : QObject(Parent), FDaten(Daten), FHauptfenster(Hauptfenster)
{
    FUhr.setSingleShot(true);
    // At least one minute: 0 or a negative value gives 60000 ms, and 15 gives 900000 ms.
    FUhr.setInterval(std::max(1, Minuten) * 60 * 1000);
    connect(&FUhr, &QTimer::timeout, this, &TSperre::Sperren);
    // An application-wide filter sees the input for every window, so activity anywhere keeps the
    // lock away.
    qApp->installEventFilter(this);
    FUhr.start();
}

TSperre::~TSperre()
{
    qApp->removeEventFilter(this);
}

// Keys, clicks, mouse moves and the wheel restart the idle time, except while locked. The base
// result lets every event pass on unchanged.
bool TSperre::eventFilter(QObject *Watched, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        if (!FGesperrt)
            FUhr.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(Watched, Event);
}

void TSperre::Sperren()
{
    // The flag keeps a second lock from starting while the lock dialog's own event loop runs.
    if (FGesperrt || !FHauptfenster)
        return;
    FGesperrt = true;
    // Nothing of a patient stays on the screen: the main window is covered,
    // every other window hidden, and all come back as they were.
    auto *Decke = new QWidget(FHauptfenster);
    Decke->setObjectName(QStringLiteral("Sperrdecke"));
    Decke->setAutoFillBackground(true);
    // The cover takes the main window's size at the moment of locking.
    Decke->setGeometry(FHauptfenster->rect());
    Decke->show();
    Decke->raise();
    // QPointer entries skip windows deleted during the lock when they are shown again.
    QList<QPointer<QWidget>> Versteckt;
    for (QWidget *W : QApplication::topLevelWidgets())
        if (W != FHauptfenster && W->isVisible() && !qobject_cast<TfmAnmeldung *>(W)) {
            Versteckt << W;
            W->hide();
        }
    TfmAnmeldung Dialog(FDaten, TfmAnmeldung::TZweck::Sperre, Benutzer::Angemeldet().Name, FHauptfenster);
    // Runs a nested event loop; the restoring below waits until the signed-in user has entered the
    // password.
    Dialog.exec();
    for (const QPointer<QWidget> &W : Versteckt)
        if (W)
            W->show();
    delete Decke;
    FGesperrt = false;
    // The timer starts again only after the cover is gone, since input was ignored while locked.
    FUhr.start();
}
