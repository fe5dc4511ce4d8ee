// The navigator: what each link sends, which links are on, the floating and
// docked looks and where it docks again after a restart.
#include "framework/Navigator.h"
#include "core/Benutzer.h"

#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/ErsterStart.h"
#include "core/MessageDialog.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"
#include "framework/KeloDockSites.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FixedToday.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTest>
#include <QTemporaryDir>
#include <QTime>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>

namespace {

// What reached the module windows and the main window, in order.
QStringList &Protokoll()
{
    // One log shared by every recording window and the main window below; the fixture empties it
    // in its constructor, so each test compares only what its own clicks caused.
    static QStringList Eintraege;
    return Eintraege;
}

// The class name without its namespace.
QString Kurz(const QMetaObject *Klasse)
{
    // For "Kelo::TFoo" the last ':' is at index 5, so mid(6) gives "TFoo"; with no colon
    // lastIndexOf returns -1 and mid(0) keeps the whole name.
    const QString Name = QLatin1String(Klasse->className());
    return Name.mid(Name.lastIndexOf(QLatin1Char(':')) + 1);
}

// Pads to at least four lowercase hex digits, so 0x102 is written "0x0102"; longer values keep all
// their digits, which is the form the expected logs use.
QString Hex(WPARAM W) { return QStringLiteral("0x%1").arg(qulonglong(W), 4, 16, QLatin1Char('0')); }

// A module window that writes down every message it gets.
class TAttrappe : public TKeloForm
{
    Q_OBJECT
public:
    explicit TAttrappe(QWidget *Owner = nullptr) : TKeloForm(Owner) {}
    // Records only WM_DATAMESSAGE and answers 1 for it; every other message is left unhandled with
    // 0 and leaves no trace in the log.
    LRESULT WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam) override
    {
        if (Msg != WM_DATAMESSAGE)
            return 0;
        // By default the log shows the LParam as a plain number, as in "TRechnungswesenAttrappe
        // 0x0001 3".
        QString Param = QString::number(LParam);
        // A day travels by its address.
        if (MessageKey(WParam) == MK_TAG)
            Param = ParamRecord<QDate>(LParam)->toString(Qt::ISODate);
        // One entry per message: short class name, WParam in hex, then the parameter, e.g.
        // "TTerminplanungAttrappe 0x0102" followed by the day in ISO form.
        Protokoll() << QStringLiteral("%1 %2 %3").arg(Kurz(metaObject()), Hex(WParam), Param);
        return 1;
    }
};

// One class per window the links open: the navigator tells them by class.
class TPatientenAttrappe : public TAttrappe { Q_OBJECT public: using TAttrappe::TAttrappe; };
class TTerminplanungAttrappe : public TAttrappe { Q_OBJECT public: using TAttrappe::TAttrappe; };
class TRechnungswesenAttrappe : public TAttrappe { Q_OBJECT public: using TAttrappe::TAttrappe; };
class TTutorialAttrappe : public TAttrappe { Q_OBJECT public: using TAttrappe::TAttrappe; };
class TTheorieAttrappe : public TAttrappe { Q_OBJECT public: using TAttrappe::TAttrappe; };
class TOptionenAttrappe : public TAttrappe { Q_OBJECT public: using TAttrappe::TAttrappe; };
class THilfeAttrappe : public TAttrappe { Q_OBJECT public: using TAttrappe::TAttrappe; };
class TKostenartenAttrappe : public TAttrappe { Q_OBJECT public: using TAttrappe::TAttrappe; };

using Z = TfmNavigator::TZiel;

// Gives each navigator target its own recording class; the fixture registers these, and the tests
// unregister a target by passing nullptr instead.
const QMetaObject *KlasseVon(Z Ziel)
{
    switch (Ziel) {
    case Z::Patienten: return &TPatientenAttrappe::staticMetaObject;
    case Z::Terminplanung: return &TTerminplanungAttrappe::staticMetaObject;
    case Z::Rechnungswesen: return &TRechnungswesenAttrappe::staticMetaObject;
    case Z::Tutorial: return &TTutorialAttrappe::staticMetaObject;
    case Z::Theorie: return &TTheorieAttrappe::staticMetaObject;
    case Z::Optionen: return &TOptionenAttrappe::staticMetaObject;
    case Z::Hilfe: return &THilfeAttrappe::staticMetaObject;
    case Z::Kostenarten: return &TKostenartenAttrappe::staticMetaObject;
    }
    // Reached only if Ziel holds a value that none of the cases names.
    return nullptr;
}

// Compares meta-object addresses, so only the exact classes above match; any other class, nullptr
// included, yields nullptr and the main window then opens nothing.
QWidget *NeuesModul(const QMetaObject *Klasse)
{
    if (Klasse == &TPatientenAttrappe::staticMetaObject) return new TPatientenAttrappe;
    if (Klasse == &TTerminplanungAttrappe::staticMetaObject) return new TTerminplanungAttrappe;
    if (Klasse == &TRechnungswesenAttrappe::staticMetaObject) return new TRechnungswesenAttrappe;
    if (Klasse == &TTutorialAttrappe::staticMetaObject) return new TTutorialAttrappe;
    if (Klasse == &TTheorieAttrappe::staticMetaObject) return new TTheorieAttrappe;
    if (Klasse == &TOptionenAttrappe::staticMetaObject) return new TOptionenAttrappe;
    if (Klasse == &THilfeAttrappe::staticMetaObject) return new THilfeAttrappe;
    if (Klasse == &TKostenartenAttrappe::staticMetaObject) return new TKostenartenAttrappe;
    return nullptr;
}

// The main window as far as the navigator sees it: the side dock sites, and
// WM_OPENMODULE opens the module window of the class (once).
class THauptfenster : public QWidget, public TMessageHandler
{
public:
    THauptfenster()
    {
        // No margins, so the dock sites take the main window's whole area.
        auto *Layout = new QVBoxLayout(this);
        Layout->setContentsMargins(0, 0, 0, 0);
        Sites = new TSideDockSites(new QMdiArea, this);
        // Only a TfmNavigator may dock into these sites.
        Sites->SetAcceptPredicate(TSideDockSite::AcceptClass<TfmNavigator>());
        Layout->addWidget(Sites);
        // A fixed 1000×700 window keeps the size tests' "a third of the main window" limit the
        // same on every run.
        setGeometry(100, 80, 1000, 700);
    }
    // The log entry is written before the search, so a second open of a window that already exists
    // is still logged but creates no second window.
    LRESULT WindowMessage(unsigned Msg, WPARAM WParam, LPARAM) override
    {
        if (Msg != WM_OPENMODULE)
            return 0;
        const QMetaObject *Klasse = ModuleClassOf(WParam);
        Protokoll() << QStringLiteral("öffne %1").arg(Kurz(Klasse));
        // Matches the exact meta-object only, so a form of a subclass does not count as already
        // open.
        for (TKeloForm *Form : FrameworkForms())
            if (Form->metaObject() == Klasse)
                return 1;
        if (QWidget *Fenster = NeuesModul(Klasse)) {
            // Closing the window frees it; the QPointer in Module then turns null, which the
            // fixture's destructor relies on.
            Fenster->setAttribute(Qt::WA_DeleteOnClose);
            Fenster->show();
            Module.append(Fenster);
        }
        return 1;
    }
    TSideDockSites *Sites;
    QList<QPointer<QWidget>> Module;
};

class NavigatorFixture
{
protected:
    // The order matters: the databases must exist before the data module opens them, and the main
    // window must be the message target and all targets registered before any navigator is
    // created.
    NavigatorFixture()
    {
        Protokoll().clear();
        // Placement goes to a file in the temporary directory, so a docked position saved in one
        // test cannot reach the next; the docking tests read this file back.
        SetPlacementSettingsFile(Dir.filePath(QStringLiteral("Platzierung.ini")));
        const QString Daten = Dir.filePath(QStringLiteral("Daten")) + QLatin1Char('/');
        ErsterStart::CreateEmptyDatabases(Daten);
        // Every message dialog is answered with mrOk at once, so no modal dialog can stop a test;
        // the previous handler is kept for the destructor.
        FrueherMeldungen = SetMessageDialogHandler([](const QString &, TMsgDlgType, TMsgDlgButtons, int) {
            return int(mrOk);
        });
        DatenModul = std::make_unique<TADODatenModule>(Dir.filePath(QStringLiteral("Kelo.ini")), Daten);
        Haupt = std::make_unique<THauptfenster>();
        SetMessageMainWindow(Haupt.get());
        Haupt->show();
        // Registers a recording class for each target index from 0 to ZielAnzahl - 1.
        for (int Ziel = 0; Ziel < TfmNavigator::ZielAnzahl; ++Ziel)
            TfmNavigator::SetZiel(Z(Ziel), KlasseVon(Z(Ziel)));
        Settle();
    }
    // Undoes the constructor in reverse; deleting a QPointer's data is a no-op for windows that
    // were already closed and deleted.
    ~NavigatorFixture()
    {
        for (const QPointer<QWidget> &Modul : Haupt->Module)
            delete Modul.data();
        Haupt.reset();
        // Runs the deferred deletions the main window's teardown posted while the message main
        // window is still set.
        Settle();
        SetMessageMainWindow(nullptr);
        // The target registrations are static, so they are cleared here to keep them out of the
        // next test.
        for (int Ziel = 0; Ziel < TfmNavigator::ZielAnzahl; ++Ziel)
            TfmNavigator::SetZiel(Z(Ziel), nullptr);
        DatenModul.reset();
        SetMessageDialogHandler(FrueherMeldungen);
        SetPlacementSettingsFile(QString());
    }

    // Processes pending events, then forces deleteLater deletions to run (processEvents alone does
    // not run them), then processes what those deletions posted.
    static void Settle()
    {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // A floating navigator, as the main window creates it.
    TfmNavigator *NeuerNavigator()
    {
        // Created with the main window as parent and not docked; Settle lets layout and any
        // restored docking finish before the test looks at it.
        auto *Navigator = new TfmNavigator(Haupt.get());
        Navigator->show();
        Settle();
        return Navigator;
    }

    // Inserts a zero-length appointment (end date and time bound to the begin values) and returns
    // its row id; per the next-appointment cases, flag 1 counts as a diagnosis, 2 as a therapy, 3
    // as both, and patient id 0 as no patient.
    int Termin(const QDate &Tag, const QTime &Zeit, int Flag, int PatientenID = 5)
    {
        TADOQuery Q(&DatenModul->ADOCKeloDaten());
        Q.SetSQL(QStringLiteral(
            "INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, EndUhrzeit, Farbe, Flag) "
            "VALUES (:PatientenID, :BeginnDatum, :BeginnUhrzeit, :BeginnDatum, :BeginnUhrzeit, 0, :Flag)"));
        Q.ParamByName("PatientenID").SetValue(PatientenID);
        Q.ParamByName("BeginnDatum").SetValue(Tag);
        Q.ParamByName("BeginnUhrzeit").SetValue(Zeit);
        Q.ParamByName("Flag").SetValue(Flag);
        Q.ExecSQL();
        return int(Q.LastInsertId());
    }

    // One Patientenauswahlen row for the patient; the link tests show that one such row is enough
    // to turn on the "ausgewählte Patienten" link.
    void Auswahl(int PatientenID)
    {
        TADOQuery Q(&DatenModul->ADOCKeloDaten());
        Q.SetSQL(QStringLiteral("INSERT INTO Patientenauswahlen (Auswahl, PatientenID) VALUES (2, :PatientenID)"));
        Q.ParamByName("PatientenID").SetValue(PatientenID);
        Q.ExecSQL();
    }

    // isVisibleTo judges visibility relative to the navigator, so a hidden ancestor panel makes
    // this false; a missing child is false as well.
    static bool Sichtbar(TfmNavigator *Navigator, const char *Name)
    {
        auto *W = Navigator->findChild<QWidget *>(QLatin1String(Name));
        return W && W->isVisibleTo(Navigator);
    }

    // Members are destroyed in reverse order, so the data module goes before the temporary
    // directory holding its files is removed.
    KeloTest::FixedToday Heute;
    QTemporaryDir Dir;
    TMessageDialogHandler FrueherMeldungen;
    std::unique_ptr<TADODatenModule> DatenModul;
    std::unique_ptr<THauptfenster> Haupt;
};

// ------------------------------------------------------------ label → messages

struct TLinkFall
{
    // Link is the label's object name; Caption is the UTF-8 text the label must show.
    const char *Link;
    const char *Caption;
    QStringList Nachrichten; // "@" stands for the id of the next appointment
};

// Lets gtest print a case by its link name instead of raw bytes.
void PrintTo(const TLinkFall &Fall, std::ostream *Out) { *Out << Fall.Link; }

class NavigatorLinks : public NavigatorFixture, public ::testing::TestWithParam<TLinkFall>
{
};

// Tomorrow's therapy at 8:00 lies before the diagnosis at 9:00, so a diagnosis query that ignored
// the kind would wrongly return the therapy's id.
TEST_P(NavigatorLinks, SendsTheModulesMessagesAndDocksAtTheLeft)
{
    const QDate Morgen = KeloTest::FixedDay().addDays(1);
    // Therapy first, so that each query has to pick its own kind.
    const int Therapie = Termin(Morgen, QTime(8, 0), 2);
    const int Diagnose = Termin(Morgen, QTime(9, 0), 1);
    // Gives the "ausgewählte Patienten" link a selection, so it is enabled for its case.
    Auswahl(12);
    TfmNavigator *Navigator = NeuerNavigator();
    QLabel *Link = Navigator->Link(QLatin1String(GetParam().Link));
    ASSERT_NE(Link, nullptr);
    EXPECT_EQ(Link->text(), QString::fromUtf8(GetParam().Caption));
    ASSERT_TRUE(Link->isEnabled());
    ASSERT_FALSE(Navigator->Docked());

    Navigator->ClickLink(Link);
    QStringList Erwartet;
    // N is a copy because QString::replace changes it in place; e.g. with a diagnosis id of 2,
    // "TPatientenAttrappe 0x0602 @D" becomes "TPatientenAttrappe 0x0602 2".
    for (QString N : GetParam().Nachrichten)
        Erwartet << N.replace(QStringLiteral("@D"), QString::number(Diagnose))
                        .replace(QStringLiteral("@T"), QString::number(Therapie))
                        .replace(QStringLiteral("@heute"), KeloTest::FixedDay().toString(Qt::ISODate));
    // The whole log is compared, so order counts: the open request comes before the window's data
    // messages, and nothing extra may be sent.
    EXPECT_EQ(Protokoll(), Erwartet);
    // A floating navigator moves to the left side of the main window.
    EXPECT_TRUE(Navigator->Docked());
    // pnlDockLinks is the left site's object name.
    EXPECT_EQ(Navigator->HostName(), QStringLiteral("pnlDockLinks"));
    delete Navigator;
}

// Links whose list holds only the "öffne" entry open their window and send it no data message; the
// others send one or more messages after it.
INSTANTIATE_TEST_SUITE_P(
    , NavigatorLinks,
    ::testing::Values(
        TLinkFall{"laPatientAnlegen", "Patient anlegen",
                  {"öffne TPatientenAttrappe", "TPatientenAttrappe 0x1103 0"}},
        TLinkFall{"laPatientenkartei", "Patientenkartei", {"öffne TPatientenAttrappe"}},
        TLinkFall{"laNaechsteDiagnose", "nächste Diagnose",
                  {"öffne TPatientenAttrappe", "TPatientenAttrappe 0x0602 @D"}},
        TLinkFall{"laNaechsteTherapie", "nächste Therapie",
                  {"öffne TPatientenAttrappe", "TPatientenAttrappe 0x0702 @T"}},
        TLinkFall{"laHeute", "Heute",
                  {"öffne TTerminplanungAttrappe",
                   "TTerminplanungAttrappe 0x0102 @heute",
                   "TTerminplanungAttrappe 0x0001 1"}},
        TLinkFall{"la5TageWoche", "5-Tage-Woche",
                  {"öffne TTerminplanungAttrappe",
                   "TTerminplanungAttrappe 0x0102 @heute",
                   "TTerminplanungAttrappe 0x0001 2"}},
        TLinkFall{"la7TageWoche", "7-Tage-Woche",
                  {"öffne TTerminplanungAttrappe",
                   "TTerminplanungAttrappe 0x0102 @heute",
                   "TTerminplanungAttrappe 0x0001 3"}},
        TLinkFall{"laMonat", "Monat",
                  {"öffne TTerminplanungAttrappe",
                   "TTerminplanungAttrappe 0x0102 @heute",
                   "TTerminplanungAttrappe 0x0001 4"}},
        TLinkFall{"laAusgewaehltePatienten", "ausgewählte Patienten",
                  {"öffne TRechnungswesenAttrappe",
                   "TRechnungswesenAttrappe 0x0001 1"}},
        TLinkFall{"laAusstehendeRechnungspositionen", "Ausstehende Rechnungspositionen",
                  {"öffne TRechnungswesenAttrappe",
                   "TRechnungswesenAttrappe 0x0001 2"}},
        TLinkFall{"laOffeneRechnungen", "offene Rechnungen",
                  {"öffne TRechnungswesenAttrappe",
                   "TRechnungswesenAttrappe 0x0001 3"}},
        TLinkFall{"laTCMInformationen", "TCM-Informationen",
                  {"öffne TTutorialAttrappe", "TTutorialAttrappe 0x0001 1"}},
        TLinkFall{"laPunktrecherche", "Punktrecherche",
                  {"öffne TTutorialAttrappe", "TTutorialAttrappe 0x0001 3"}},
        TLinkFall{"laPunktinformationen", "Punktinformationen",
                  {"öffne TTutorialAttrappe", "TTutorialAttrappe 0x0001 4"}},
        TLinkFall{"laAkupunkturtafeln", "Akupunkturtafeln",
                  {"öffne TTutorialAttrappe", "TTutorialAttrappe 0x0001 5"}},
        TLinkFall{"laTCMDiagnostik", "TCM-Diagnostik",
                  {"öffne TTutorialAttrappe", "TTutorialAttrappe 0x0001 6"}},
        TLinkFall{"laTCMGrundlagen", "Grundlagen der TCM",
                  {"öffne TTheorieAttrappe", "TTheorieAttrappe 0x0001 2"}},
        TLinkFall{"laAusserordentlicheGefaesse", "Außerordentliche Gefäße",
                  {"öffne TTheorieAttrappe", "TTheorieAttrappe 0x0001 240"}},
        TLinkFall{"laGynaekologie", "chinesische Gynäkologie",
                  {"öffne TTheorieAttrappe", "TTheorieAttrappe 0x0001 301"}},
        TLinkFall{"laZungendiagnostik", "Zungendiagnostik",
                  {"öffne TTheorieAttrappe", "TTheorieAttrappe 0x0001 411"}},
        TLinkFall{"laOptionen", "Optionen", {"öffne TOptionenAttrappe"}},
        TLinkFall{"laHilfe", "Kelo-Hilfe", {"öffne THilfeAttrappe"}},
        TLinkFall{"laAbrechnungsziffern", "Abrechnungsziffern", {"öffne TKostenartenAttrappe"}}),
    KeloTest::PrintedName());

// ------------------------------------------------------------ link states

class NavigatorZustand : public NavigatorFixture, public ::testing::Test
{
};

TEST_F(NavigatorZustand, TheAppointmentLinksFollowStoredAppointments)
{
    // Only a past diagnosis and a future appointment for nobody.
    Termin(KeloTest::FixedDay().addDays(-1), QTime(10, 0), 1);
    // Flag 3 but patient 0: a future appointment that, as the next-appointment cases show, does
    // not count.
    Termin(KeloTest::FixedDay().addDays(3), QTime(10, 0), 3, 0);
    TfmNavigator *Navigator = NeuerNavigator();
    QLabel *Diagnose = Navigator->Link(QStringLiteral("laNaechsteDiagnose"));
    QLabel *Therapie = Navigator->Link(QStringLiteral("laNaechsteTherapie"));
    QLabel *Ausgewaehlt = Navigator->Link(QStringLiteral("laAusgewaehltePatienten"));
    EXPECT_FALSE(Diagnose->isEnabled());
    EXPECT_FALSE(Therapie->isEnabled());
    EXPECT_FALSE(Ausgewaehlt->isEnabled());
    // A disabled link sends nothing and leaves the navigator floating.
    Navigator->ClickLink(Diagnose);
    EXPECT_EQ(Protokoll(), QStringList{});
    EXPECT_FALSE(Navigator->Docked());

    // Written straight to the database, so the navigator cannot know of it until the broadcast
    // below.
    Termin(KeloTest::FixedDay().addDays(1), QTime(7, 30), 1);
    // Stored elsewhere: the navigator learns of it from the broadcast.
    EXPECT_FALSE(Diagnose->isEnabled());
    // After the broadcast only the diagnosis link comes on, since the new appointment has flag 1.
    SendMessage(Navigator, WM_DATAMESSAGE, MakeWParam(MK_EINZELTERMINDATA, MA_CHANGED), 0);
    EXPECT_TRUE(Diagnose->isEnabled());
    EXPECT_FALSE(Therapie->isEnabled());

    Auswahl(4);
    // The selection is likewise noticed only through its own broadcast.
    SendMessage(Navigator, WM_DATAMESSAGE, MakeWParam(MK_PATIENTENAUSWAHL, MA_INSERTED), 0);
    EXPECT_TRUE(Ausgewaehlt->isEnabled());
    delete Navigator;
}

TEST_F(NavigatorZustand, TheReceptionGetsNoLinkToTheNextDiagnosisOrTherapy)
{
    Termin(KeloTest::FixedDay().addDays(1), QTime(7, 30), 3);
    // The logged-in user is global state outside the fixture, so the test sets it back to
    // Praxisinhaber at its end; only EXPECT checks come before that, so a failure still reaches
    // the reset.
    Benutzer::SetzeAngemeldet({3, QStringLiteral("Eva"), Benutzer::TRolle::Empfang});
    TfmNavigator *Navigator = NeuerNavigator();
    QLabel *Diagnose = Navigator->Link(QStringLiteral("laNaechsteDiagnose"));
    QLabel *Therapie = Navigator->Link(QStringLiteral("laNaechsteTherapie"));
    EXPECT_FALSE(Diagnose->isEnabled());
    EXPECT_FALSE(Therapie->isEnabled());
    EXPECT_TRUE(Navigator->Link(QStringLiteral("laHeute"))->isEnabled()) << "the calendar stays";
    Navigator->ClickLink(Diagnose);
    EXPECT_EQ(Protokoll(), QStringList{});
    Benutzer::SetzeAngemeldet({2, QStringLiteral("Tom"), Benutzer::TRolle::Therapeut});
    // The same stored appointment enables both links once a therapist is logged in, because flag 3
    // counts for diagnosis and therapy.
    SendMessage(Navigator, WM_DATAMESSAGE, MakeWParam(MK_EINZELTERMINDATA, MA_CHANGED), 0);
    EXPECT_TRUE(Diagnose->isEnabled());
    EXPECT_TRUE(Therapie->isEnabled());
    Benutzer::SetzeAngemeldet({0, QStringLiteral("Praxisinhaber"), Benutzer::TRolle::Praxisinhaber});
    delete Navigator;
}

TEST_F(NavigatorZustand, ALinkWhoseWindowIsNotThereIsOffAndSendsNothing)
{
    // Unregistered before the navigator is built; the fixture's destructor clears all targets
    // anyway.
    TfmNavigator::SetZiel(Z::Rechnungswesen, nullptr);
    TfmNavigator::SetZiel(Z::Hilfe, nullptr);
    TfmNavigator *Navigator = NeuerNavigator();
    for (const char *Name : {"laAusstehendeRechnungspositionen", "laOffeneRechnungen", "laHilfe"}) {
        QLabel *Link = Navigator->Link(QLatin1String(Name));
        EXPECT_FALSE(Link->isEnabled()) << Name;
        // Clicking each disabled link must leave the log empty.
        Navigator->ClickLink(Link);
    }
    EXPECT_EQ(Protokoll(), QStringList{});
    EXPECT_TRUE(Navigator->Link(QStringLiteral("laOptionen"))->isEnabled());
    // Registered later: the link comes on.
    TfmNavigator::SetZiel(Z::Hilfe, KlasseVon(Z::Hilfe));
    EXPECT_TRUE(Navigator->Link(QStringLiteral("laHilfe"))->isEnabled());
    delete Navigator;
}

TEST_F(NavigatorZustand, TheLinkUnderTheMouseIsHighlightedUntilTheMouseLeavesTheLinks)
{
    TfmNavigator *Navigator = NeuerNavigator();
    QLabel *Heute = Navigator->Link(QStringLiteral("laHeute"));
    QLabel *Monat = Navigator->Link(QStringLiteral("laMonat"));
    // Sends a synthetic move at (2, 2) straight to the widget, not through the window system, so
    // no real cursor or window focus is needed.
    const auto Bewege = [](QWidget *Ziel) {
        QMouseEvent Move(QEvent::MouseMove, QPointF(2, 2), Ziel->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Ziel, &Move);
    };
    // Compares the label's text colour with the purple 128/0/128.
    const auto Lila = [](QLabel *L) { return L->palette().color(QPalette::WindowText) == QColor(128, 0, 128); };
    Bewege(Heute);
    EXPECT_EQ(Navigator->SelectedLabel(), Heute);
    EXPECT_TRUE(Lila(Heute));
    EXPECT_TRUE(Heute->font().underline());
    Bewege(Monat);
    EXPECT_EQ(Navigator->SelectedLabel(), Monat);
    EXPECT_FALSE(Lila(Heute));
    EXPECT_FALSE(Heute->font().underline());
    // The calendar panel contains links but is not one, so a move over it clears the selection and
    // the highlight.
    Bewege(Navigator->findChild<QWidget *>(QStringLiteral("pnlItemsTerminkalender")));
    EXPECT_EQ(Navigator->SelectedLabel(), nullptr);
    EXPECT_FALSE(Lila(Monat));
    delete Navigator;
}

TEST_F(NavigatorZustand, AMouseClickOnALinkOpensItsWindowAndDoesNotDragTheNavigator)
{
    TfmNavigator *Navigator = NeuerNavigator();
    QLabel *Link = Navigator->Link(QStringLiteral("laPatientenkartei"));
    // A real press and release through QTest; Settle runs the work the click queued.
    QTest::mouseClick(Link, Qt::LeftButton, {}, Link->rect().center());
    Settle();
    EXPECT_EQ(Protokoll(), QStringList{QStringLiteral("öffne TPatientenAttrappe")});
    EXPECT_TRUE(Navigator->Docked());
    auto *Dragger = Navigator->findChild<TDockDragger *>();
    ASSERT_NE(Dragger, nullptr);
    // Moves with no button held must not start a drag, i.e. the click's press left no drag
    // pending.
    QTest::mouseMove(Navigator, QPoint(40, 40));
    QTest::mouseMove(Navigator, QPoint(120, 120));
    EXPECT_FALSE(Dragger->Dragging());
    delete Navigator;
}

// ------------------------------------------------------------ next appointment

struct TTerminZeile
{
    // Days offset from KeloTest::FixedDay(), e.g. -1 for the day before.
    int Tage; // from the fixed day
    QTime Zeit;
    int Flag;
    int PatientenID;
};

struct TNaechsterFall
{
    const char *Name;
    QList<TTerminZeile> Zeilen;
    bool Therapie;
    int Gefunden; // index into Zeilen, -1: none
};

void PrintTo(const TNaechsterFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class NavigatorNaechsterTermin : public NavigatorFixture, public ::testing::TestWithParam<TNaechsterFall>
{
};

// Rows are inserted in list order and their ids kept, so Gefunden names the expected row by
// position; 0 stands for none found.
TEST_P(NavigatorNaechsterTermin, IsTheFirstOfItsKindAfterNow)
{
    QList<int> IDs;
    for (const TTerminZeile &Z : GetParam().Zeilen)
        IDs << Termin(KeloTest::FixedDay().addDays(Z.Tage), Z.Zeit, Z.Flag, Z.PatientenID);
    const int Erwartet = GetParam().Gefunden < 0 ? 0 : IDs.at(GetParam().Gefunden);
    // The query runs at 12:00 on the fixed day: a 12:00 appointment that day is not after now, one
    // at 12:01 is, and tomorrow at 0:00 is too.
    EXPECT_EQ(TfmNavigator::NaechsterTermin(GetParam().Therapie, KeloTest::FixedDay(), QTime(12, 0)), Erwartet);
}

// The last case expects index 2, tomorrow 10:00, ahead of tomorrow 15:00 and the day after at
// 8:00: the earliest by date and time wins, not the first inserted.
INSTANTIATE_TEST_SUITE_P(
    , NavigatorNaechsterTermin,
    ::testing::Values(
        TNaechsterFall{"keiner", {}, false, -1},
        TNaechsterFall{"heute_frueher", {{0, QTime(11, 59), 1, 5}}, false, -1},
        TNaechsterFall{"heute_genau_jetzt", {{0, QTime(12, 0), 1, 5}}, false, -1},
        TNaechsterFall{"heute_spaeter", {{0, QTime(12, 1), 1, 5}}, false, 0},
        TNaechsterFall{"morgen_um_Mitternacht", {{1, QTime(0, 0), 1, 5}}, false, 0},
        TNaechsterFall{"gestern_abend", {{-1, QTime(23, 0), 1, 5}}, false, -1},
        TNaechsterFall{"nur_Therapie_fuer_Diagnose", {{1, QTime(9, 0), 2, 5}}, false, -1},
        TNaechsterFall{"nur_Therapie", {{1, QTime(9, 0), 2, 5}}, true, 0},
        TNaechsterFall{"beides_fuer_Therapie", {{1, QTime(9, 0), 3, 5}}, true, 0},
        TNaechsterFall{"nur_Diagnose_fuer_Therapie", {{1, QTime(9, 0), 1, 5}}, true, -1},
        TNaechsterFall{"ohne_Patient", {{1, QTime(9, 0), 1, 0}}, false, -1},
        TNaechsterFall{"der_fruehere_von_zweien",
                       {{2, QTime(8, 0), 1, 5}, {1, QTime(15, 0), 1, 6}, {1, QTime(10, 0), 1, 7}}, false, 2}),
    KeloTest::PrintedName());

// ------------------------------------------------------------ docked and floating

class NavigatorDocking : public NavigatorFixture, public ::testing::TestWithParam<TDockEdge>
{
};

// Names each edge for the test names; "?" is reached only for a value none of the cases lists.
std::string KanteName(const ::testing::TestParamInfo<TDockEdge> &Info)
{
    switch (Info.param) {
    case TDockEdge::Left: return "Links";
    case TDockEdge::Right: return "Rechts";
    case TDockEdge::Bottom: return "Unten";
    }
    return "?";
}

TEST_P(NavigatorDocking, SonstigesOnlyWhileDockedAndTheTitlesOnlyWhileFloating)
{
    TfmNavigator *Navigator = NeuerNavigator();
    EXPECT_FALSE(Sichtbar(Navigator, "pnlSonstiges"));
    for (const char *Titel : {"pnlTitle", "pnlTheorieTitle", "pnlPraxisTitle"})
        EXPECT_TRUE(Sichtbar(Navigator, Titel)) << Titel;
    // Side by side while floating.
    QWidget *Theorie = Navigator->findChild<QWidget *>(QStringLiteral("pnlTheorie"));
    QWidget *Praxis = Navigator->findChild<QWidget *>(QStringLiteral("pnlPraxis"));
    EXPECT_EQ(Theorie->y(), Praxis->y());
    EXPECT_LT(Theorie->x(), Praxis->x());

    // DockDrop reports whether the site took the navigator; the test stops if it did not.
    ASSERT_TRUE(Haupt->Sites->Site(GetParam())->DockDrop(Navigator));
    Settle();
    EXPECT_TRUE(Sichtbar(Navigator, "pnlSonstiges"));
    for (const char *Link : {"laOptionen", "laHilfe", "laAbrechnungsziffern"})
        EXPECT_TRUE(Sichtbar(Navigator, Link)) << Link;
    for (const char *Titel : {"pnlTitle", "pnlTheorieTitle", "pnlPraxisTitle"})
        EXPECT_FALSE(Sichtbar(Navigator, Titel)) << Titel;
    // Stacked while docked, the theory on top.
    EXPECT_EQ(Theorie->x(), Praxis->x());
    EXPECT_LT(Theorie->y(), Praxis->y());

    // Undocks to a floating window at (300, 200); the empty size leaves the navigator's own size
    // to it.
    Haupt->Sites->Site(GetParam())->Undock(Navigator, QRect(QPoint(300, 200), QSize()));
    Settle();
    EXPECT_FALSE(Navigator->Docked());
    EXPECT_FALSE(Sichtbar(Navigator, "pnlSonstiges"));
    EXPECT_TRUE(Sichtbar(Navigator, "pnlTitle"));
    delete Navigator;
}

TEST_P(NavigatorDocking, DocksWhereItWasAtTheNextStart)
{
    TfmNavigator *Navigator = NeuerNavigator();
    // Deleting the navigator while docked must store its host site in the placement file.
    ASSERT_TRUE(Haupt->Sites->Site(GetParam())->DockDrop(Navigator));
    const QString Site = Haupt->Sites->Site(GetParam())->objectName();
    EXPECT_EQ(Navigator->HostName(), Site);
    // The program ends with the navigator docked.
    delete Navigator;
    Settle();
    TStdRegistry Registry(PlacementSettingsFile());
    // The key must already exist (false: do not create it), and "?" as default makes a missing
    // Host value fail the comparison.
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("Eigenschaften\\Navigator"), false));
    EXPECT_EQ(Registry.ReadStringDef(QStringLiteral("Host"), QStringLiteral("?")), Site);

    // A new navigator reads the stored site and docks there, with the docked look.
    Navigator = NeuerNavigator();
    EXPECT_TRUE(Navigator->Docked());
    EXPECT_EQ(Navigator->HostName(), Site);
    EXPECT_TRUE(Sichtbar(Navigator, "pnlSonstiges"));

    // Closed while floating: it floats again.
    Haupt->Sites->Site(GetParam())->Undock(Navigator, QRect(QPoint(300, 200), QSize()));
    // close() must delete the navigator, since Instance() is null after the deferred deletions
    // run.
    Navigator->close();
    Settle();
    EXPECT_EQ(TfmNavigator::Instance(), nullptr);
    Navigator = NeuerNavigator();
    // The undock before closing replaced the stored site, so the next navigator floats.
    EXPECT_FALSE(Navigator->Docked());
    delete Navigator;
}

INSTANTIATE_TEST_SUITE_P(, NavigatorDocking, ::testing::Values(TDockEdge::Left, TDockEdge::Right, TDockEdge::Bottom),
                         KanteName);

// ------------------------------------------------------------ display sizes

// Every display size, floating and docked at the left: the descriptions wrap
// between words only (or after a hyphen), no line is wider than its text field, and a docked
// navigator's side is as wide as the navigator needs, up to a third of the main window.
struct TGroessenFall
{
    // Display size 1 to 3; it indexes Namen, whose empty first entry is never used, and
    // SetDimension receives it minus one.
    int Komponenten;
    bool Angedockt;
};

void PrintTo(const TGroessenFall &Fall, std::ostream *Out)
{
    static const char *Namen[] = {"", "Klein", "Mittel", "Gross"};
    *Out << Namen[Fall.Komponenten] << (Fall.Angedockt ? "_angedockt" : "_schwebend");
}

class NavigatorGroesse : public NavigatorFixture, public ::testing::TestWithParam<TGroessenFall>
{
};

TEST_P(NavigatorGroesse, DescriptionsBreakOnlyBetweenWordsFitTheirFieldAndNeverScroll)
{
    // The image module gets its own settings file in the temporary directory.
    TStdRegistry Einstellungen(Dir.filePath(QStringLiteral("Bilder.ini")));
    TBilderModule Bilder(nullptr, Einstellungen);
    // Set before the navigator is created, so the navigator is built at this display size.
    Bilder.SetDimension(static_cast<TDimension>(GetParam().Komponenten - 1));
    TfmNavigator *Navigator = NeuerNavigator();
    if (!GetParam().Angedockt) {
        // Floating, its window frame gives it at least the size it asks for
        // (descriptions whole, every link below them).
        Navigator->resize(Navigator->size().expandedTo(Navigator->minimumSize()));
        Settle();
    }
    if (GetParam().Angedockt) {
        ASSERT_TRUE(Haupt->Sites->Site(TDockEdge::Left)->DockDrop(Navigator));
        Settle();
        EXPECT_GE(Haupt->Sites->Site(TDockEdge::Left)->width(), Navigator->minimumWidth());
        // As wide as its columns need, unless that is more than a third of
        // the main window: then its links and descriptions break into lines.
        EXPECT_GE(Navigator->width(), std::min(Navigator->Spaltenbreite(), Haupt->Sites->width() / 3));
        // SideWidth sets the lower limit when a third of the window is narrower than it.
        EXPECT_LE(Haupt->Sites->Site(TDockEdge::Left)->width(), std::max(TSideDockSite::SideWidth, Haupt->Sites->width() / 3));
    }
    int Beschreibungen = 0;
    for (QPlainTextEdit *Feld : Navigator->findChildren<QPlainTextEdit *>()) {
        if (!Feld->isVisibleTo(Navigator))
            continue;
        ++Beschreibungen;
        const QString Name = Feld->objectName();
        // The whole description in sight: its field is as high as its lines.
        EXPECT_EQ(Feld->verticalScrollBar()->maximum(), 0) << Name.toStdString() << " scrolls";
        for (QTextBlock Block = Feld->document()->begin(); Block.isValid(); Block = Block.next()) {
            const QString Text = Block.text();
            QTextLayout *Layout = Block.layout();
            ASSERT_NE(Layout, nullptr);
            for (int Zeile = 0; Zeile < Layout->lineCount(); ++Zeile) {
                const QTextLine Linie = Layout->lineAt(Zeile);
                // Ende is one past the line's last character, e.g. a first line "TCM-" in
                // "TCM-Diagnosen" ends at 4, and Text.at(3) is the hyphen.
                const int Ende = Linie.textStart() + Linie.textLength();
                // A compound written with a hyphen ("TCM-Diagnosen") may break after it.
                EXPECT_TRUE(Ende >= Text.size() || Text.at(Ende - 1).isSpace() || Text.at(Ende - 1) == QLatin1Char('-')
                            || Text.at(Ende).isSpace())
                    << Name.toStdString() << ": line " << Zeile << " ends inside a word: \""
                    << Text.mid(Linie.textStart(), Linie.textLength()).toStdString() << "\"";
                // The laid-out width of the line must fit the field's viewport, or its end would
                // be cut.
                EXPECT_LE(Linie.naturalTextWidth(), Feld->viewport()->width())
                    << Name.toStdString() << ": line " << Zeile << " is cut: \""
                    << Text.mid(Linie.textStart(), Linie.textLength()).toStdString() << "\"";
            }
        }
    }
    // At least one description must be visible, so the loop above checked something.
    EXPECT_GT(Beschreibungen, 0);
    // Every link lies inside the overview, which scrolls when it is taller
    // than the navigator: none is cut off below.
    auto *Overview = Navigator->findChild<QWidget *>(QStringLiteral("pnlOverview"));
    ASSERT_NE(Overview, nullptr);
    for (QLabel *Link : Navigator->Links()) {
        if (!Link->isVisibleTo(Navigator))
            continue;
        // The link's rectangle in the overview's coordinates; contains() needs it wholly inside,
        // so a link cut off at the bottom fails.
        const QRect Platz(Link->mapTo(Overview, QPoint(0, 0)), Link->size());
        EXPECT_TRUE(Overview->rect().contains(Platz)) << Link->objectName().toStdString();
    }
    delete Navigator;
}

// Six cases: each display size, floating and docked at the left.
INSTANTIATE_TEST_SUITE_P(Groessen, NavigatorGroesse,
                         ::testing::Values(TGroessenFall{1, false}, TGroessenFall{1, true}, TGroessenFall{2, false},
                                           TGroessenFall{2, true}, TGroessenFall{3, false}, TGroessenFall{3, true}),
                         KeloTest::PrintedName());

} // namespace

#include "NavigatorTest.moc"
