// The patient window's menus, search, floating record and the messages that
// keep its page trees current.

#include "clinical/Patienten.h"
#include "clinical/PatientenDlg.h"
#include "clinical/Patientendaten.h"
#include "core/KeloOptions.h"
#include "core/PatientImageFacts.h"
#include "framework/Bilder.h"
#include "framework/KeloAnzeige.h"
#include "search/SearchDialog.h"
#include "search/SearchDialogForm.h"
#include "search/SearchEngine.h"
#include "tests/core/DatenModulFixture.h"
#include "tests/support/Anzeigegroesse.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include "framework/KeloDatum.h"
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <malloc.h>
#include <ostream>
#include <vector>

namespace {

// The day of Anna's appointment; the cases shift it by a week either way, which gives the captions
// 05.03.2026 and 19.03.2026 checked below.
const QDate TerminTag(2026, 3, 12);

// The time columns hold a time on 30.12.1899 while the date columns hold the day at midnight;
// insertTermin writes both halves this way.
QDateTime Uhrzeit(int Stunde, int Minute = 0)
{
    return QDateTime(QDate(1899, 12, 30), QTime(Stunde, Minute));
}

// A window that records what the other windows tell it.
class TEmpfaenger : public TKeloForm
{
public:
    TEmpfaenger() : TKeloForm(nullptr, QStringLiteral("Empfaenger")) {}
    QList<WPARAM> Params;
    QList<QDate> Tage;
    QList<int> IDs;

protected:
    // Only WM_DATAMESSAGE is recorded. For an MK_TAG key, LParam points to a QDate record read
    // through ParamRecord. Any other key carries the record's id in LParam itself, so Tage and IDs
    // together hold one entry per element of Params.
    void DoShowObject(TMessage &M) override
    {
        if (M.Msg != WM_DATAMESSAGE)
            return;
        Params << M.WParam;
        if (MessageKey(M.WParam) == MK_TAG)
            Tage << *ParamRecord<QDate>(M.LParam);
        else
            IDs << static_cast<int>(M.LParam);
    }
};

// Stands in for the main window: every module asked for is "opened".
class THauptfenster : public QObject, public TMessageHandler
{
public:
    QList<const QMetaObject *> Geoeffnet;
    // Answers 1 to WM_OPENMODULE and records the class ModuleClassOf reads from WParam; every
    // other message gets 0, and no window is created.
    LRESULT WindowMessage(unsigned Msg, WPARAM WParam, LPARAM) override
    {
        if (Msg != WM_OPENMODULE)
            return 0;
        Geoeffnet << ModuleClassOf(WParam);
        return 1;
    }
};

// Anna (with an appointment on both pages, an interview and a treatment at
// it) and Bernd (nothing yet).
class PatientenFensterTest : public DatenModulFixture
{
protected:
    // Anna is inserted with Geschlecht 1 and Bernd with 0. Anna's appointment has Flag 3, which
    // puts it on both the diagnosis page (1) and the therapy page (2). The interview goes under it
    // on page 1 and the treatment on page 2.
    void SetUp() override
    {
        DatenModulFixture::SetUp();
        openModule();
        Anna = insertPatient(QStringLiteral("Meier"), QStringLiteral("Anna"), 1);
        Bernd = insertPatient(QStringLiteral("Schulz"), QStringLiteral("Bernd"), 0);
        Termin = insertTermin(Anna, TerminTag, 3);
        Befragung = insertEintrag(QStringLiteral("Befragungen"), Termin, QString());
        Behandlung = insertEintrag(QStringLiteral("Behandlungen"), Termin, QStringLiteral("Akupunktur"));
    }

    // The module classes, help hook and message main window are reset so no later test sees this
    // one's. Window goes before Bilder, and Bilder before Facts, because the window draws with the
    // images and the image module was built over Facts.
    void TearDown() override
    {
        TfmPatienten::SetModulKlassen(nullptr, nullptr);
        TfmPatientenDlg::SetHilfe({});
        SetMessageMainWindow(nullptr);
        Window.reset();
        Bilder.reset();
        Facts.reset();
        DatenModulFixture::TearDown();
    }

    int insertPatient(const QString &Nachname, const QString &Vorname, const QVariant &Geschlecht)
    {
        execData(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname, Geschlecht) VALUES (:N, :V, :G)"),
                 {Nachname, Vorname, Geschlecht});
        // The new id is read back as the largest in the table, which holds while the test is the
        // only writer.
        return scalarData(QStringLiteral("SELECT Max(PatientenID) FROM Patienten")).toInt();
    }

    // Stunde sets the start; the end is always half an hour later on the same day.
    int insertTermin(int Patient, const QDate &Tag, int Flag, int Stunde = 9)
    {
        execData(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, "
                                "EndUhrzeit, Flag, Referenziert) VALUES (:P, :BD, :BU, :ED, :EU, :F, 0)"),
                 {Patient, QDateTime(Tag, QTime(0, 0)), Uhrzeit(Stunde), QDateTime(Tag, QTime(0, 0)),
                  Uhrzeit(Stunde, 30), Flag});
        return scalarData(QStringLiteral("SELECT Max(EinzelterminID) FROM Einzeltermine")).toInt();
    }

    // Any table name other than "Befragungen" writes a treatment; the id comes back as the largest
    // in the table written to.
    int insertEintrag(const QString &Tabelle, int TerminID, const QString &Beschreibung)
    {
        const bool Befragung = Tabelle == QLatin1String("Befragungen");
        execData(Befragung ? QStringLiteral("INSERT INTO Befragungen (EinzelterminID, Beschreibung) VALUES (:T, :B)")
                           : QStringLiteral("INSERT INTO Behandlungen (EinzelterminID, Beschreibung) VALUES (:T, :B)"),
                 {TerminID, Beschreibung});
        return scalarData(Befragung ? QStringLiteral("SELECT Max(BefragungsID) FROM Befragungen")
                                    : QStringLiteral("SELECT Max(BehandlungsID) FROM Behandlungen"))
            .toInt();
    }

    // The image module over this practice, so that billed icons show.
    void mitBildern(TDimension Dimension = dn16x16)
    {
        // Facts reads the billed state through the practice connection. Anzeige.Anlegen builds the
        // image module over it at the given size, and Bilder then refers to that module.
        Facts = std::make_unique<TDatabasePatientImageFacts>(&module->ADOCKeloDaten());
        Anzeige.Anlegen(Facts.get(), settingsFile).SetDimension(Dimension);
    }

    TfmPatienten &open()
    {
        // The window's bookmarks go to a file in the fixture's folder; with WA_DeleteOnClose off,
        // Window alone owns and deletes the window.
        Window = std::make_unique<TfmPatienten>(nullptr, dir.filePath(QStringLiteral("Lesezeichen.ini")));
        Window->setAttribute(Qt::WA_DeleteOnClose, false);
        return *Window;
    }

    TfmPatienten &shown()
    {
        // Showing the window and processing events gives the trees their geometry, which clicks
        // and visualItemRect need; open() alone leaves the window hidden.
        open();
        Window->resize(900, 600);
        Window->show();
        QApplication::processEvents();
        return *Window;
    }

    void send(int Key, int Action, LPARAM LParam)
    {
        // A separate form sends the broadcast, so the window under test receives it as if from
        // another window. The checks right after send rely on the message being handled before
        // send returns.
        TEmpfaenger Sender;
        Sender.BroadcastMessage(WM_DATAMESSAGE, MakeWParam(Key, Action), LParam);
    }

    // A right-button press in a page tree, on the node or (nullptr) below all nodes.
    void rightPress(QTreeWidget *Tree, QTreeWidgetItem *Node)
    {
        // The tree's page in front, so that its nodes have their places.
        for (int Seite = 0; Seite < Window->Seiten()->count(); ++Seite)
            if (Window->Seiten()->widget(Seite)->isAncestorOf(Tree))
                Window->Seiten()->setCurrentIndex(Seite);
        QApplication::processEvents();
        Tree->scrollToItem(Node ? Node : Tree->topLevelItem(0));
        // For a node, the press lands in its middle; for nullptr it lands 5 pixels from the left
        // and 3 above the viewport's bottom, below every node of these small trees. Only the press
        // is sent, with no release.
        const QPoint At = Node ? Tree->visualItemRect(Node).center() : QPoint(5, Tree->viewport()->height() - 3);
        QMouseEvent Press(QEvent::MouseButtonPress, QPointF(At), Tree->viewport()->mapToGlobal(QPointF(At)),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(Tree->viewport(), &Press);
    }

    std::unique_ptr<TfmPatienten> Window;
    std::unique_ptr<TDatabasePatientImageFacts> Facts;
    KeloTest::Anzeigegroesse Anzeige;
    // An alias for the image module held inside Anzeige, so tests use Bilder-> as if they owned
    // it.
    std::unique_ptr<TBilderModule> &Bilder = Anzeige.Bilder;
    int Anna = 0, Bernd = 0, Termin = 0, Befragung = 0, Behandlung = 0;
};

// --- context menus --------------------------------------------------------------------------------

enum class TKnoten { Buchstabe, Patient, Wurzel, Termin, Eintrag, Leer };

struct TMenuFall
{
    const char *Name;
    TKnoten Knoten;
    bool Module;  // calendar and accounting are part of the program
    // The state each menu item is expected to have afterwards: enabled or not.
    bool Terminkalender;
    bool Rechnungswesen;
};

void PrintTo(const TMenuFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class PatientenMenuTest : public PatientenFensterTest, public ::testing::WithParamInterface<TMenuFall>
{
};

TEST_P(PatientenMenuTest, EnablesItsItemsForTheNodeAndTheModulesThere)
{
    const TMenuFall &Fall = GetParam();
    // Both modules get TKeloForm's class; without this call no module class is set, and the items
    // stay disabled.
    if (Fall.Module)
        TfmPatienten::SetModulKlassen(&TKeloForm::staticMetaObject, &TKeloForm::staticMetaObject);
    TfmPatienten &W = shown();
    QMenu *Menu = nullptr;
    switch (Fall.Knoten) {
    case TKnoten::Buchstabe:
    case TKnoten::Patient:
        // Buchstabe selects the letter group "M", which holds Meier.
        W.PatientenTree()->setCurrentItem(Fall.Knoten == TKnoten::Patient ? W.PatientNode(Anna)
                                                                         : W.GroupNode(QStringLiteral("M")));
        Menu = W.PatientenMenu();
        break;
    default: {
        QTreeWidget *Tree = W.SeitenTree(1);
        QTreeWidgetItem *Root = Tree->topLevelItem(0);
        ASSERT_NE(Root, nullptr);
        // Wurzel, Termin and Eintrag pick nodes on the diagnosis page. Leer passes nullptr, so the
        // press falls below the nodes, and the selected node must then be nullptr as well.
        QTreeWidgetItem *Node = Fall.Knoten == TKnoten::Wurzel   ? Root
                                : Fall.Knoten == TKnoten::Termin ? W.TreeData(1).EinzelterminIdx.value(Termin)
                                : Fall.Knoten == TKnoten::Eintrag ? W.TreeData(1).IDIdx.value(Befragung)
                                                                  : nullptr;
        rightPress(Tree, Node);
        ASSERT_EQ(W.SelectedNode(), Node);
        Menu = W.DiagnosenTherapienMenu();
    }
    }
    // The items are enabled when the menu is about to show, so the signal is emitted by hand
    // before they are read.
    emit Menu->aboutToShow();
    const QList<QAction *> Items = Menu->actions();
    // Two items only, in this order, whatever the node.
    ASSERT_EQ(Items.size(), 2);
    EXPECT_EQ(Items.at(0)->text(), QStringLiteral("&Terminkalender"));
    EXPECT_EQ(Items.at(1)->text(), QStringLiteral("&Rechnungswesen"));
    EXPECT_EQ(Items.at(0)->isEnabled(), Fall.Terminkalender);
    EXPECT_EQ(Items.at(1)->isEnabled(), Fall.Rechnungswesen);
}

// On a patient or a page root both items are enabled, and on a letter group or an appointment only
// the calendar. On an interview or empty space neither is enabled, and without the modules nothing
// is enabled anywhere.
INSTANTIATE_TEST_SUITE_P(
    Patienten, PatientenMenuTest,
    ::testing::Values(TMenuFall{"PatientNodeOffersBoth", TKnoten::Patient, true, true, true},
                      TMenuFall{"LetterGroupOffersOnlyTheCalendar", TKnoten::Buchstabe, true, true, false},
                      TMenuFall{"WithoutTheModulesTheItemsStayDisabled", TKnoten::Patient, false, false, false},
                      TMenuFall{"PageRootOffersBoth", TKnoten::Wurzel, true, true, true},
                      TMenuFall{"AppointmentOffersOnlyTheCalendar", TKnoten::Termin, true, true, false},
                      TMenuFall{"InterviewOffersNothing", TKnoten::Eintrag, true, false, false},
                      TMenuFall{"EmptySpaceOffersNothing", TKnoten::Leer, true, false, false},
                      TMenuFall{"PageWithoutTheModulesOffersNothing", TKnoten::Wurzel, false, false, false}),
    [](const ::testing::TestParamInfo<TMenuFall> &Info) { return std::string(Info.param.Name); });

struct TOeffnenFall
{
    const char *Name;
    TKnoten Knoten;
    int Eintrag;        // 0 "&Terminkalender", 1 "&Rechnungswesen"
    WPARAM Param;       // what the opened module is told
    bool Heute;         // the calendar opens on today, else on the appointment's day
};

void PrintTo(const TOeffnenFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class PatientenModulTest : public PatientenFensterTest, public ::testing::WithParamInterface<TOeffnenFall>
{
};

TEST_P(PatientenModulTest, OpensTheModuleAndTellsItWhatToShow)
{
    const TOeffnenFall &Fall = GetParam();
    // With Haupt as the main window, each WM_OPENMODULE request ends up in Haupt.Geoeffnet instead
    // of opening anything.
    THauptfenster Haupt;
    SetMessageMainWindow(&Haupt);
    TEmpfaenger Modul;  // its class stands for the module's
    // Both module classes are TKeloForm's, which is the class Haupt is expected to record.
    TfmPatienten::SetModulKlassen(&TKeloForm::staticMetaObject, &TKeloForm::staticMetaObject);
    TfmPatienten &W = shown();
    QMenu *Menu = W.PatientenMenu();
    if (Fall.Knoten == TKnoten::Patient) {
        W.PatientenTree()->setCurrentItem(W.PatientNode(Anna));
    } else {
        // Page 2, the therapy page: either its root or Anna's appointment on it.
        QTreeWidget *Tree = W.SeitenTree(2);
        rightPress(Tree, Fall.Knoten == TKnoten::Wurzel ? Tree->topLevelItem(0)
                                                        : W.TreeData(2).EinzelterminIdx.value(Termin));
        Menu = W.DiagnosenTherapienMenu();
    }
    emit Menu->aboutToShow();
    // Eintrag is the action's index: 0 for the calendar, 1 for accounting.
    Menu->actions().at(Fall.Eintrag)->trigger();
    ASSERT_EQ(Haupt.Geoeffnet.size(), 1);
    EXPECT_EQ(Haupt.Geoeffnet.first(), &TKeloForm::staticMetaObject);
    // Modul, the only TEmpfaenger alive, receives the one data message sent to the opened module;
    // Param is compared whole with its WParam.
    ASSERT_EQ(Modul.Params.size(), 1);
    EXPECT_EQ(Modul.Params.first(), Fall.Param);
    // For an MK_TAG param the day is checked: today when opened from the patient tree or a page
    // root, TerminTag when opened from the appointment. Otherwise the message must carry Anna's
    // id.
    if (MessageKey(Fall.Param) == MK_TAG) {
        ASSERT_EQ(Modul.Tage.size(), 1);
        EXPECT_EQ(Modul.Tage.first(), Fall.Heute ? QDate::currentDate() : TerminTag);
    } else {
        EXPECT_EQ(Modul.IDs, QList<int>{Anna});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Patienten, PatientenModulTest,
    ::testing::Values(TOeffnenFall{"CalendarFromThePatientTreeOpensOnToday", TKnoten::Patient, 0, 0x0102, true},
                      TOeffnenFall{"AccountingFromThePatientTreeShowsThePatient", TKnoten::Patient, 1, 0x0202, false},
                      TOeffnenFall{"CalendarFromAnAppointmentOpensOnItsDay", TKnoten::Termin, 0, 0x0102, false},
                      TOeffnenFall{"CalendarFromThePageRootOpensOnToday", TKnoten::Wurzel, 0, 0x0102, true},
                      TOeffnenFall{"AccountingFromThePageRootShowsThePatient", TKnoten::Wurzel, 1, 0x0202, false}),
    [](const ::testing::TestParamInfo<TOeffnenFall> &Info) { return std::string(Info.param.Name); });

// --- search regions and floating windows ---------------------------------------------------------

TEST_F(PatientenFensterTest, TheSearchDialogOffersEveryPageWithItsFields)
{
    // The window is not shown; the search dialog and its regions exist once the window is built.
    TfmPatienten &W = open();
    ASSERT_NE(W.Suchdialog(), nullptr);
    QStringList Regionen;
    for (const auto &Region : W.Suchdialog()->SearchRegions())
        Regionen << Region.first;
    EXPECT_EQ(Regionen, (QStringList{QStringLiteral("Patienten"), QStringLiteral("Diagnosen"),
                                     QStringLiteral("Diagnose-Abrechnungen"), QStringLiteral("Therapien"),
                                     QStringLiteral("Therapie-Abrechnungen")}));
    // Each region is a caption and region pair. The first one searches the patient tree, in these
    // ten fields and in this order.
    const TSearchRegion *Patienten = W.Suchdialog()->SearchRegions().first().second;
    EXPECT_EQ(Patienten->Control(), W.PatientenTree());
    QStringList Felder;
    for (const auto &Feld : Patienten->Items())
        Felder << Feld.first;
    EXPECT_EQ(Felder, (QStringList{QStringLiteral("Übersicht"), QStringLiteral("Vorname"), QStringLiteral("Nachname"),
                                   QStringLiteral("Geburtsdatum"), QStringLiteral("Strasse"),
                                   QStringLiteral("Postleitzahl"), QStringLiteral("Wohnort"),
                                   QStringLiteral("Adresszusatz"), QStringLiteral("Bundesland"),
                                   QStringLiteral("Land")}));
    // Regions 1 and 4 are tied to the two page trees, and page 2's data points at the same tree as
    // region 4.
    EXPECT_EQ(W.Suchdialog()->SearchRegions().at(1).second->Control(), W.SeitenTree(1));
    EXPECT_EQ(W.Suchdialog()->SearchRegions().at(4).second->Control(), W.SeitenTree(2));
    EXPECT_EQ(W.GetPageData(2)->TreeView, W.SeitenTree(2));
}

// Declining to search again at the end of the patients, again and again, and
// then going on the other way: the search walks back over the patients that
// are there, up to the beginning. Fresh and freed memory is overwritten here,
// so a walk over positions beyond the list would fail at once.
TEST_F(PatientenFensterTest, SearchingTheOtherWayAfterDecliningAtTheEndWalksBackToTheBeginning)
{
    // Perturbing fills fresh and freed blocks with a fill byte; the guard turns it off again
    // however the test ends.
    mallopt(M_PERTURB, 0xA5);
    const auto Restore = qScopeGuard([] { mallopt(M_PERTURB, 0); });
    TfmPatienten &W = open();
    QStringList Fragen;
    // Every question is recorded and answered "No", so the search never wraps around; the previous
    // handler comes back at scope exit.
    const TMessageDialogHandler Vorher = SetMessageDialogHandler([&Fragen](const QString &Text, TMsgDlgType, TMsgDlgButtons, int) {
        Fragen << Text;
        return int(mrNo);
    });
    const auto Zurueck = qScopeGuard([Vorher] { SetMessageDialogHandler(Vorher); });
    // The timer fires once the modal search dialog is running, so RunSearchDialog below returns
    // only after reject ends the dialog.
    QTimer::singleShot(0, [&] {
        auto *Dlg = qobject_cast<TfmSearchDlg *>(QApplication::activeModalWidget());
        if (!Dlg)
            return;
        // Region 0 is Patienten, only the Strasse field is selected, and the search term matches
        // no patient.
        Dlg->cmbSearchRegion->setCurrentIndex(0);
        for (int I = 0; I < Dlg->lvSearchFields->topLevelItemCount(); ++I)
            Dlg->lvSearchFields->topLevelItem(I)->setSelected(Dlg->lvSearchFields->topLevelItem(I)->text(0)
                                                              == QStringLiteral("Strasse"));
        Dlg->cmbSearchItem->setEditText(QStringLiteral("Gibt es nicht"));
        Dlg->rbtAbwaerts->setChecked(true);
        // The downward search and its three repeats each reach the end: four end questions. Then
        // one upward repeat walks back to the beginning: one beginning question.
        QTest::mouseClick(Dlg->btnSuchen, Qt::LeftButton);
        for (int Mal = 0; Mal < 3; ++Mal)
            QTest::mouseClick(Dlg->btnWeitersuchen, Qt::LeftButton);
        Dlg->rbtAufwaerts->setChecked(true);
        QTest::mouseClick(Dlg->btnWeitersuchen, Qt::LeftButton);
        Dlg->reject();
    });
    W.RunSearchDialog();
    const QString Ende = QStringLiteral("Das Ende der Suche ist erreicht. Vom Anfang an weitersuchen?");
    const QString Anfang = QStringLiteral("Der Anfang der Suche ist erreicht. Vom Ende an weitersuchen?");
    EXPECT_EQ(Fragen, (QStringList{Ende, Ende, Ende, Ende, Anfang}));
    // After the walk back the window still stands on one of the two patients that exist.
    EXPECT_TRUE(W.PatientenID() == Anna || W.PatientenID() == Bernd) << W.PatientenID();
}

struct TTitelFall
{
    const char *Name;
    QString Nachname;
    QString Vorname;
    QString Titel;
};

void PrintTo(const TTitelFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class PatientenTitelTest : public PatientenFensterTest, public ::testing::WithParamInterface<TTitelFall>
{
};

TEST_P(PatientenTitelTest, TheFloatingRecordNamesItsPatientAndBelongsToThePageSearch)
{
    // The names are changed before the window opens, so the record loads them.
    execData(QStringLiteral("UPDATE Patienten SET Nachname=:N, Vorname=:V WHERE PatientenID=:P"),
             {GetParam().Nachname, GetParam().Vorname, Bernd});
    TfmPatienten &W = shown();
    ASSERT_TRUE(W.SelectPatient(Bernd));
    TfmPatientendaten *Daten = W.GetPatientendaten();
    // While floating, the record is titled with its patient and added to page 0's control list.
    // Its index is at least 1, since one control is listed before it.
    Daten->ManualFloat(QRect(100, 100, 400, 300));
    ASSERT_TRUE(Daten->Floating());
    EXPECT_EQ(Daten->windowTitle(), GetParam().Titel);
    EXPECT_GE(W.GetPageData(0)->ControlList.IndexOf(Daten), 1);
    // Docking brings back the plain caption and removes the record from the list, leaving the
    // single control listed before.
    ASSERT_TRUE(Daten->ManualDock());
    EXPECT_EQ(Daten->windowTitle(), QStringLiteral("Patientendaten"));
    EXPECT_EQ(W.GetPageData(0)->ControlList.IndexOf(Daten), -1);
    EXPECT_EQ(W.GetPageData(0)->ControlList.Count(), 1);
}

// With only one name, the comma is left out: "Schulz" alone or "Bernd" alone.
INSTANTIATE_TEST_SUITE_P(
    Patienten, PatientenTitelTest,
    ::testing::Values(TTitelFall{"BothNames", QStringLiteral("Schulz"), QStringLiteral("Bernd"),
                                 QStringLiteral("Patientendaten: Schulz, Bernd")},
                      TTitelFall{"OnlyTheLastName", QStringLiteral("Schulz"), QString(),
                                 QStringLiteral("Patientendaten: Schulz")},
                      TTitelFall{"OnlyTheFirstName", QString(), QStringLiteral("Bernd"),
                                 QStringLiteral("Patientendaten: Bernd")}),
    [](const ::testing::TestParamInfo<TTitelFall> &Info) { return std::string(Info.param.Name); });

TEST_F(PatientenFensterTest, TheFloatingCaptionFollowsTheTypedName)
{
    // Opened without choosing a patient, the window shows Anna, the first patient in the tree.
    TfmPatienten &W = shown();
    TfmPatientendaten *Daten = W.GetPatientendaten();
    Daten->ManualFloat(QRect(100, 100, 400, 300));
    EXPECT_EQ(Daten->windowTitle(), QStringLiteral("Patientendaten: Meier, Anna"));
    // The caption follows the field as it is edited, before any save; Abbrechen brings back the
    // stored name.
    Daten->Patienten()->Edit();
    Daten->Patienten()->FieldByName(QStringLiteral("Nachname"))->SetAsString(QStringLiteral("Maier"));
    EXPECT_EQ(Daten->windowTitle(), QStringLiteral("Patientendaten: Maier, Anna"));
    Daten->Abbrechen();
    EXPECT_EQ(Daten->windowTitle(), QStringLiteral("Patientendaten: Meier, Anna"));
}

TEST_F(PatientenFensterTest, ADisplayChangeResizesTheRecordCount)
{
    // At 32×32 the count label's minimum width is 26 pixels times the image module's
    // magnification, rounded.
    mitBildern(dn32x32);
    TfmPatienten &W = open();
    QLabel *Anzahl = W.GetPatientendaten()->RecordCountLabel();
    EXPECT_EQ(Anzahl->minimumWidth(), qRound(26 * Bilder->Magnification()));
    Bilder->SetDimension(dn16x16);
    // After the display falls back to 16×16 and the change is broadcast, the label is sized anew
    // to 26 pixels.
    send(MK_NONE, MA_NOTIFY, NC_DISPLAYCHANGED);
    EXPECT_EQ(Anzahl->minimumWidth(), 26);
}

// The record's tool bar in every display size, in the room a 1280-pixel main
// window leaves beside the docked navigator: what the bar shows is whole and
// inside the window, and what does not fit is reachable behind "»".
class PatientenLeisteTest : public PatientenFensterTest, public ::testing::WithParamInterface<int>
{
protected:
    // Window goes first, while the sizes it was built with are still applied.
    void TearDown() override
    {
        Window.reset();
        // Before the base drops the module the size was applied with.
        Anzeige.Zurueck();
        PatientenFensterTest::TearDown();
    }
};

TEST_P(PatientenLeisteTest, TheBarShowsWholeToolsAndKeepsTheRestBehindTheOverflow)
{
    // Params 1 to 3 become dimensions 0 to 2, and Anwenden applies that size to the display before
    // the window is built.
    mitBildern(static_cast<TDimension>(GetParam() - 1));
    KeloAnzeige::Anwenden(*Bilder);
    TfmPatienten &W = open();
    // 1280 less 385 leaves a window 895 pixels wide.
    W.resize(1280 - 385, 600);
    W.show();
    QApplication::processEvents();
    // Bernd's record fills the bar's labels, and events are processed again so the bar lays out
    // with them.
    ASSERT_TRUE(W.SelectPatient(Bernd));
    QApplication::processEvents();
    TfmPatientendaten *Daten = W.GetPatientendaten();
    auto *Leiste = Daten->findChild<QToolBar *>(QStringLiteral("dcbPatientendaten"));
    ASSERT_NE(Leiste, nullptr);
    const QRect Fenster = W.rect();
    const QRect LeisteIm(Leiste->mapTo(&W, QPoint(0, 0)), Leiste->size());
    EXPECT_TRUE(Fenster.contains(LeisteIm)) << "the bar reaches past the window's edge";
    int Versteckt = 0;
    // Separators are skipped. A hidden widget is a tool moved behind the overflow and is only
    // counted. Each visible one must lie inside the bar; a label must be wide enough for its text,
    // and any other widget at least as wide as its size hint.
    for (QAction *Aktion : Leiste->actions()) {
        if (Aktion->isSeparator())
            continue;
        QWidget *Knopf = Leiste->widgetForAction(Aktion);
        ASSERT_NE(Knopf, nullptr);
        if (!Knopf->isVisible()) {
            ++Versteckt;
            continue;
        }
        const QRect Platz(Knopf->mapTo(Leiste, QPoint(0, 0)), Knopf->size());
        EXPECT_TRUE(Leiste->rect().contains(Platz)) << Knopf->objectName().toStdString() << " is cut at the bar's edge";
        if (auto *Text = qobject_cast<QLabel *>(Knopf))
            EXPECT_GE(Text->contentsRect().width(), QFontMetrics(Text->font()).horizontalAdvance(Text->text()))
                << Text->objectName().toStdString() << " \"" << Text->text().toStdString() << "\" is cut";
        else
            EXPECT_GE(Knopf->width(), Knopf->sizeHint().width()) << Knopf->objectName().toStdString();
    }
    // The count and the record's state stay in sight, whole.
    for (const char *Name : {"laRecordCount", "laHint"}) {
        auto *Text = Daten->findChild<QLabel *>(QString::fromLatin1(Name));
        ASSERT_NE(Text, nullptr) << Name;
        EXPECT_TRUE(Text->isVisible()) << Name;
        EXPECT_FALSE(Text->text().isEmpty()) << Name;
        EXPECT_GE(Text->contentsRect().width(), QFontMetrics(Text->font()).horizontalAdvance(Text->text()))
            << Name << " \"" << Text->text().toStdString() << "\" is cut";
        EXPECT_TRUE(Fenster.contains(QRect(Text->mapTo(&W, QPoint(0, 0)), Text->size()))) << Name << " lies outside";
    }
    // Qt names a tool bar's overflow button qt_toolbar_ext_button; it must be visible exactly when
    // some tool is hidden.
    auto *Mehr = Leiste->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(Mehr, nullptr);
    EXPECT_EQ(Mehr->isVisible(), Versteckt > 0);
    if (Versteckt == 0)
        return;
    // "»" opens a menu of the tools that did not fit, each one there to be chosen.
    QList<QAction *> ImMenue;
    // The timer reads the actions of whatever popup is active when it fires and closes that popup,
    // so the click returns; an empty list means no menu opened.
    QTimer::singleShot(0, [&ImMenue] {
        if (auto *Menue = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            ImMenue = Menue->actions();
            Menue->close();
        }
    });
    QTest::mouseClick(Mehr, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_FALSE(ImMenue.isEmpty()) << "no menu behind the overflow button";
    // Every hidden tool must be among the menu's actions.
    for (QAction *Aktion : Leiste->actions())
        if (!Aktion->isSeparator() && !Leiste->widgetForAction(Aktion)->isVisible()) {
            EXPECT_TRUE(ImMenue.contains(Aktion)) << Aktion->objectName().toStdString() << " stays out of reach";
        }
}

std::string Groessenname(const ::testing::TestParamInfo<int> &Info)
{
    // Index 0 is never used, because the sizes run from 1.
    static const char *Namen[] = {"", "Klein", "Mittel", "Gross"};
    return Namen[Info.param];
}

INSTANTIATE_TEST_SUITE_P(Groessen, PatientenLeisteTest, ::testing::Values(1, 2, 3), Groessenname);

// --- a large letter group ---------------------------------------------------------------------------

// Counts how often the tree asks a row for its size: each answer lays out
// the row's text, which over thousands of rows is what a click costs.
class TZaehlenderDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Counts each call and then defers to the standard size hint, so the tree lays out as before;
    // Messungen is mutable because sizeHint is const.
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        ++Messungen;
        return QStyledItemDelegate::sizeHint(Option, Index);
    }
    mutable int Messungen = 0;
};

// A thousand patients more under "S", behind Bernd Schulz, in every display
// size: a practice of many years has letter groups of this size and more.
class PatientenGruppeTest : public PatientenLeisteTest
{
protected:
    void SetUp() override
    {
        PatientenLeisteTest::SetUp();
        execData(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < :Anzahl) "
                                "INSERT INTO Patienten (Nachname, Vorname, Geschlecht) "
                                "SELECT 'Sommer' || printf('%04d', I), 'Eva', 1 FROM N"),
                 {Anzahl});
        mitBildern(static_cast<TDimension>(GetParam() - 1));
        KeloAnzeige::Anwenden(*Bilder);
    }

    static constexpr int Anzahl = 1000;
};

TEST_P(PatientenGruppeTest, TheLastPatientIsShownWithoutMeasuringEveryRowBeforeIt)
{
    TfmPatienten &W = shown();
    QTreeWidget *Baum = W.PatientenTree();
    // Two top-level rows: the letter group "M" for Meier, and "S" for Schulz and the thousand.
    ASSERT_EQ(Baum->topLevelItemCount(), 2);
    // The delegate is installed after the first layout, so only the clicks' measurements are
    // counted; the tree, as its parent, deletes it.
    auto *Zaehler = new TZaehlenderDelegate(Baum);
    Baum->setItemDelegate(Zaehler);
    // The user's way through the list: the navigator's first and last patient.
    auto Knopf = [&W](const char *Name) -> QWidget * {
        QAction *Aktion = W.GetPatientendaten()->findChild<QAction *>(QString::fromLatin1(Name));
        if (!Aktion)
            return nullptr;
        for (QObject *Teil : Aktion->associatedObjects())
            if (auto *K = qobject_cast<QToolButton *>(Teil); K && K->isVisible())
                return K;
        return nullptr;
    };
    QWidget *Erster = Knopf("btnErster");
    QWidget *Letzter = Knopf("btnLetzter");
    ASSERT_NE(Erster, nullptr);
    ASSERT_NE(Letzter, nullptr);
    // A width of 4 with '0' as fill gives "Sommer1000, Eva" for Anzahl 1000.
    const QString Ende = QStringLiteral("Sommer%1, Eva").arg(Anzahl, 4, 10, QLatin1Char('0'));
    // The current patient's row height serves as the height every row must have.
    const int Zeile = Baum->visualItemRect(Baum->currentItem()).height();
    ASSERT_GT(Zeile, 0);
    // A row cut at the top and one at the bottom included.
    const int ZeilenImBlick = Baum->viewport()->height() / Zeile + 2;
    // To the end, back to the start with the large group open between them,
    // and to the end once more: each click measures no more than it shows.
    struct TKlick
    {
        const char *Was;
        QWidget *Knopf;
        QString Name;
    };
    const TKlick Klicks[] = {{"to the last", Letzter, Ende},
                             {"back to the first", Erster, QStringLiteral("Meier, Anna")},
                             {"to the last again", Letzter, Ende}};
    for (const TKlick &Klick : Klicks) {
        // The counter is reset before each click, so each click is judged on its own.
        Zaehler->Messungen = 0;
        QTest::mouseClick(Klick.Knopf, Qt::LeftButton);
        QApplication::processEvents();
        QTreeWidgetItem *Gewaehlt = Baum->currentItem();
        ASSERT_NE(Gewaehlt, nullptr) << Klick.Was;
        EXPECT_EQ(Gewaehlt->text(0), Klick.Name) << Klick.Was;
        // Anzahl + 4 rows in all: the thousand patients, Anna, Bernd and the two letters.
        EXPECT_LE(Zaehler->Messungen, ZeilenImBlick)
            << Klick.Was << ": the tree measured " << Zaehler->Messungen << " rows of " << Anzahl + 4 << " with "
            << ZeilenImBlick << " rows in sight";
        // Where the tree shows it: the row in sight, as high as the others.
        const QRect Platz = Baum->visualItemRect(Gewaehlt);
        EXPECT_TRUE(Baum->viewport()->rect().contains(Platz)) << Klick.Was;
        EXPECT_EQ(Platz.height(), Zeile) << Klick.Was;
    }
}

// The tree takes one row's height for all rows; so a letter's bold line and
// a name must be equally high, or the taller would be cut.
TEST_P(PatientenGruppeTest, LettersAndNamesAreEquallyHigh)
{
    TfmPatienten &W = shown();
    QTreeWidget *Baum = W.PatientenTree();
    ASSERT_EQ(Baum->topLevelItemCount(), 2);
    // Uniform heights are turned off so each row is measured on its own, and the guard restores
    // the setting; with them on, every row would report the same height.
    const bool Gleich = Baum->uniformRowHeights();
    Baum->setUniformRowHeights(false);
    auto Zurueck = qScopeGuard([&] { Baum->setUniformRowHeights(Gleich); });
    // Every group is opened, so the last Sommer row has a place to measure.
    Baum->expandAll();
    QApplication::processEvents();
    QTreeWidgetItem *Buchstabe = Baum->topLevelItem(1);
    ASSERT_EQ(Buchstabe->text(0), QStringLiteral("S"));
    const int Hoehe = Baum->visualItemRect(Buchstabe).height();
    ASSERT_GT(Hoehe, 0);
    // The letter "M", Anna, Bernd and Sommer1000 must each be as high as the "S" row.
    for (QTreeWidgetItem *Zeile : {Baum->topLevelItem(0), W.PatientNode(Anna), W.PatientNode(Bernd),
                                    Buchstabe->child(Buchstabe->childCount() - 1)}) {
        ASSERT_NE(Zeile, nullptr);
        EXPECT_EQ(Baum->visualItemRect(Zeile).height(), Hoehe) << Zeile->text(0).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Groessen, PatientenGruppeTest, ::testing::Values(1, 2, 3), Groessenname);

// --- messages ---------------------------------------------------------------------------------------

class PatientenEintragTest : public PatientenFensterTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(PatientenEintragTest, ShowingARecordOfAnotherPatientShowsThatPatientFirst)
{
    // 1 is the diagnosis page with Anna's interview; 2 is the therapy page with her treatment.
    const int Seite = GetParam();
    TfmPatienten &W = open();
    ASSERT_TRUE(W.SelectPatient(Bernd));
    // With Bernd selected, the page holds none of Anna's records.
    ASSERT_TRUE(W.TreeData(Seite).IDIdx.isEmpty());
    const int ID = Seite == 1 ? Befragung : Behandlung;
    // The message names only the record; the window finds its patient and appointment on its own.
    send(Seite == 1 ? MK_BEFRAGUNG : MK_BEHANDLUNG, MA_SHOW, ID);
    EXPECT_EQ(W.PatientenID(), Anna);
    EXPECT_EQ(W.PatientenTree()->currentItem(), W.PatientNode(Anna));
    ASSERT_NE(W.SeitenTree(Seite)->currentItem(), nullptr);
    EXPECT_EQ(W.SeitenTree(Seite)->currentItem(), W.TreeData(Seite).IDIdx.value(ID));
    EXPECT_EQ(W.TreeData(Seite).ID, ID);
    EXPECT_EQ(W.TreeData(Seite).EinzelterminID, Termin);
    // The record's page comes to the front.
    EXPECT_EQ(W.Seiten()->currentIndex(), Seite);
}

INSTANTIATE_TEST_SUITE_P(Patienten, PatientenEintragTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int> &Info) {
                             return std::string(Info.param == 1 ? "Interview" : "Treatment");
                         });

struct TFlagFall
{
    const char *Name;
    int Vorher;
    int Nachher;
    bool Diagnosen;  // on the page afterwards
    bool Therapien;
};

void PrintTo(const TFlagFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class PatientenTerminTest : public PatientenFensterTest, public ::testing::WithParamInterface<TFlagFall>
{
};

TEST_P(PatientenTerminTest, AChangedAppointmentMovesBetweenThePagesWithItsRecords)
{
    const TFlagFall &Fall = GetParam();
    // A second appointment, a week earlier at 14:00, flagged Fall.Vorher and with an interview of
    // its own.
    const int Neu = insertTermin(Anna, TerminTag.addDays(-7), Fall.Vorher, 14);
    const int Frage = insertEintrag(QStringLiteral("Befragungen"), Neu, QStringLiteral("Kopfschmerz"));
    TfmPatienten &W = open();
    // The table is changed after the window opened; only the message, whose data carries the new
    // flag, tells the window.
    execData(QStringLiteral("UPDATE Einzeltermine SET Flag=:F WHERE EinzelterminID=:T"), {Fall.Nachher, Neu});
    TEinzelterminData Data;
    Data.EinzelterminID = Neu;
    Data.PatientenID = Anna;
    Data.BeginnDatum = TerminTag.addDays(-7);
    Data.EndDatum = Data.BeginnDatum;
    Data.BeginnUhrzeit = QTime(14, 0);
    Data.EndUhrzeit = QTime(14, 30);
    Data.Flag = Fall.Nachher;
    send(MK_EINZELTERMINDATA, MA_CHANGED, RecordParam(&Data));
    EXPECT_EQ(W.TreeData(1).EinzelterminIdx.contains(Neu), Fall.Diagnosen);
    EXPECT_EQ(W.TreeData(2).EinzelterminIdx.contains(Neu), Fall.Therapien);
    // On the diagnosis page it stands before the older appointment's day
    // with its interview; the other appointment stays where it was.
    EXPECT_EQ(W.TreeData(1).IDIdx.contains(Frage), Fall.Diagnosen);
    QTreeWidgetItem *Root = W.SeitenTree(1)->topLevelItem(0);
    ASSERT_NE(Root, nullptr);
    // Anna's first appointment stays on page 1, so the root holds one child, or two with the moved
    // one.
    EXPECT_EQ(Root->childCount(), Fall.Diagnosen ? 2 : 1);
    if (Fall.Diagnosen && Root->childCount() == 2) {
        EXPECT_EQ(Root->child(0), W.TreeData(1).EinzelterminIdx.value(Neu));
        QTreeWidgetItem *FrageNode = W.TreeData(1).IDIdx.value(Frage);
        ASSERT_NE(FrageNode, nullptr);
        EXPECT_EQ(FrageNode->parent(), Root->child(0));
        // TerminTag less seven days is 05.03.2026, so the moved appointment sorts before
        // 12.03.2026 as child 0.
        EXPECT_EQ(Root->child(0)->text(0), QStringLiteral("05.03.2026, 14:00 - 14:30"));
    }
    EXPECT_TRUE(W.TreeData(1).EinzelterminIdx.contains(Termin));
    EXPECT_TRUE(W.TreeData(2).EinzelterminIdx.contains(Termin));
}

// By these cases, flag bit 1 puts an appointment on the diagnosis page and bit 2 on the therapy
// page. 3 to 1 keeps only page 1, 2 to 3 adds page 1 with the interview, 3 to 0 removes it from
// both pages, and 1 to 1 keeps it where it was.
INSTANTIATE_TEST_SUITE_P(
    Patienten, PatientenTerminTest,
    ::testing::Values(TFlagFall{"ClearingTheTherapyBitLeavesTheTherapyPageOnly", 3, 1, true, false},
                      TFlagFall{"SettingTheDiagnosisBitAddsItWithItsInterview", 2, 3, true, true},
                      TFlagFall{"NoBitLeavesBothPages", 3, 0, false, false},
                      TFlagFall{"AnUnchangedFlagKeepsIt", 1, 1, true, false}),
    [](const ::testing::TestParamInfo<TFlagFall> &Info) { return std::string(Info.param.Name); });

TEST_F(PatientenFensterTest, ALaterDateMovesTheAppointmentBehindTheOthers)
{
    // With Flag 1, at the default 9:00, a week before Anna's first appointment, it is child 0 on
    // page 1 when the window opens.
    const int Frueher = insertTermin(Anna, TerminTag.addDays(-7), 1);
    TfmPatienten &W = open();
    QTreeWidgetItem *Root = W.SeitenTree(1)->topLevelItem(0);
    ASSERT_EQ(Root->childCount(), 2);
    ASSERT_EQ(Root->child(0), W.TreeData(1).EinzelterminIdx.value(Frueher));
    // Moved to a week after TerminTag, 19.03.2026, it must come behind 12.03.2026 as child 1.
    execData(QStringLiteral("UPDATE Einzeltermine SET BeginnDatum=:D, EndDatum=:D2 WHERE EinzelterminID=:T"),
             {QDateTime(TerminTag.addDays(7), QTime(0, 0)), QDateTime(TerminTag.addDays(7), QTime(0, 0)), Frueher});
    TEinzelterminData Data;
    Data.EinzelterminID = Frueher;
    Data.PatientenID = Anna;
    Data.BeginnDatum = Data.EndDatum = TerminTag.addDays(7);
    Data.BeginnUhrzeit = QTime(9, 0);
    Data.EndUhrzeit = QTime(9, 30);
    Data.Flag = 1;
    send(MK_EINZELTERMINDATA, MA_CHANGED, RecordParam(&Data));
    EXPECT_EQ(Root->child(1), W.TreeData(1).EinzelterminIdx.value(Frueher));
    EXPECT_EQ(Root->child(1)->text(0), QStringLiteral("19.03.2026, 09:00 - 09:30"));
}

TEST_F(PatientenFensterTest, ADeletedAppointmentLeavesBothPagesWithItsRecords)
{
    TfmPatienten &W = open();
    // Only the appointment row is deleted; its interview and treatment rows stay in their tables,
    // yet their nodes must leave with it.
    execData(QStringLiteral("DELETE FROM Einzeltermine WHERE EinzelterminID=:T"), {Termin});
    TEinzelterminData Data;
    Data.EinzelterminID = Termin;
    Data.PatientenID = Anna;
    send(MK_EINZELTERMINDATA, MA_DELETED, RecordParam(&Data));
    for (int Seite = 1; Seite <= 2; ++Seite) {
        EXPECT_TRUE(W.TreeData(Seite).EinzelterminIdx.isEmpty());
        EXPECT_TRUE(W.TreeData(Seite).IDIdx.isEmpty());
        EXPECT_EQ(W.SeitenTree(Seite)->topLevelItem(0)->childCount(), 0);
        // The docked windows follow: no appointment selected any more.
        EXPECT_EQ(W.TreeData(Seite).EinzelterminID, 0);
    }
}

TEST_F(PatientenFensterTest, ANewInterviewIsAddedUnderItsAppointmentAndSelected)
{
    TfmPatienten &W = open();
    // The interview is stored after the window opened, so only the message brings it into the
    // tree.
    const int Neu = insertEintrag(QStringLiteral("Befragungen"), Termin, QStringLiteral("Schlafstörung"));
    TBefragungsData Data;
    Data.EinzelterminID = Termin;
    Data.BefragungsID = Neu;
    send(MK_BEFRAGUNGSDATA, MA_INSERTED, RecordParam(&Data));
    QTreeWidgetItem *Node = W.TreeData(1).IDIdx.value(Neu);
    ASSERT_NE(Node, nullptr);
    EXPECT_EQ(Node->text(0), QStringLiteral("Schlafstörung"));
    EXPECT_EQ(Node->parent(), W.TreeData(1).EinzelterminIdx.value(Termin));
    // Index 1, because the fixture's interview with the empty description is index 0.
    EXPECT_EQ(Node->parent()->indexOfChild(Node), 1) << "behind the older interview";
    EXPECT_EQ(W.TreeData(1).ID, Neu);
}

// --- billed icons ---------------------------------------------------------------------------------

enum class TVerweis { Befragung, Behandlung, Termin, Patient };

struct TAbrechnungsFall
{
    const char *Name;
    TVerweis Verweis;
};

void PrintTo(const TAbrechnungsFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class PatientenAbrechnungTest : public PatientenFensterTest, public ::testing::WithParamInterface<TAbrechnungsFall>
{
};

TEST_P(PatientenAbrechnungTest, ABillingItemGivesItsRecordTheBilledIcon)
{
    mitBildern();
    TfmPatienten &W = open();
    const TVerweis Verweis = GetParam().Verweis;
    // The interview and appointment nodes come from page 1, the treatment from page 2, and the
    // patient is represented by page 1's root.
    QTreeWidgetItem *Node = Verweis == TVerweis::Befragung    ? W.TreeData(1).IDIdx.value(Befragung)
                            : Verweis == TVerweis::Behandlung ? W.TreeData(2).IDIdx.value(Behandlung)
                            : Verweis == TVerweis::Termin     ? W.TreeData(1).EinzelterminIdx.value(Termin)
                                                              : W.SeitenTree(1)->topLevelItem(0);
    ASSERT_NE(Node, nullptr);
    const int Vorher = TfmPatienten::ShownImage(Node);
    TRechnungspositionsData Data;
    // Exactly one id is set and the others are 0, so the item refers to one record only.
    Data.BefragungsID = Verweis == TVerweis::Befragung ? Befragung : 0;
    Data.BehandlungsID = Verweis == TVerweis::Behandlung ? Behandlung : 0;
    Data.EinzelterminID = Verweis == TVerweis::Termin ? Termin : 0;
    Data.PatientenID = Verweis == TVerweis::Patient ? Anna : 0;
    execData(QStringLiteral("INSERT INTO Rechnungspositionen (BefragungsID, BehandlungsID, EinzelterminID, PatientenID, "
                            "Beschreibung, Betrag) VALUES (:B, :H, :T, :P, 'Akupunktur', 30)"),
             {Data.BefragungsID, Data.BehandlungsID, Data.EinzelterminID, Data.PatientenID});
    send(MK_RECHNUNGSPOSITIONSDATA, MA_CHANGED, RecordParam(&Data));
    const int Nachher = TfmPatienten::ShownImage(Node);
    EXPECT_NE(Nachher, Vorher);
    // Anna was inserted with Geschlecht 1, and for her the female billed patient icon is expected.
    const int Erwartet = Verweis == TVerweis::Befragung    ? int(PatientImage::BefragungAbgerechnet)
                         : Verweis == TVerweis::Behandlung ? int(PatientImage::BehandlungAbgerechnet)
                         : Verweis == TVerweis::Termin     ? int(PatientImage::TerminAbgerechnet)
                                                           : int(PatientImage::PatientWeiblichAbgerechnet);
    EXPECT_EQ(Nachher, Erwartet);
}

INSTANTIATE_TEST_SUITE_P(Patienten, PatientenAbrechnungTest,
                         ::testing::Values(TAbrechnungsFall{"Interview", TVerweis::Befragung},
                                           TAbrechnungsFall{"Treatment", TVerweis::Behandlung},
                                           TAbrechnungsFall{"Appointment", TVerweis::Termin},
                                           TAbrechnungsFall{"Patient", TVerweis::Patient}),
                         [](const ::testing::TestParamInfo<TAbrechnungsFall> &Info) {
                             return std::string(Info.param.Name);
                         });

TEST_F(PatientenFensterTest, AnInvoiceOfAnotherPatientLeavesTheIconsAlone)
{
    mitBildern();
    TfmPatienten &W = open();
    QTreeWidgetItem *Node = W.TreeData(1).IDIdx.value(Befragung);
    ASSERT_NE(Node, nullptr);
    const int Vorher = TfmPatienten::ShownImage(Node);
    EXPECT_EQ(Vorher, int(PatientImage::Befragung));
    // The item bills Anna's interview; the window shows it only once an invoice message names
    // Anna.
    execData(QStringLiteral("INSERT INTO Rechnungspositionen (BefragungsID, Beschreibung, Betrag) VALUES (:B, 'X', 1)"),
             {Befragung});
    TRechnungsData Rechnung;
    Rechnung.PatientenID = Bernd;
    send(MK_RECHNUNGSDATA, MA_CHANGED, RecordParam(&Rechnung));
    EXPECT_EQ(TfmPatienten::ShownImage(Node), Vorher);
    Rechnung.PatientenID = Anna;
    send(MK_RECHNUNGSDATA, MA_CHANGED, RecordParam(&Rechnung));
    EXPECT_EQ(TfmPatienten::ShownImage(Node), int(PatientImage::BefragungAbgerechnet));
}

// --- pick lists, birth date and the chooser ------------------------------------------------------

TEST_F(PatientenFensterTest, APickListOffersTheOptionsLinesAndStoresTheChosenOne)
{
    // The option row declares PatientendatenAnrede as a pick list, so SetOption can store lines
    // for it.
    execData(QStringLiteral("INSERT INTO Optionen (OptionsID, OptionsgliederungsID, Name, Type) VALUES (8, 4, "
                            "'PatientendatenAnrede', 'TPickList')"));
    TdmKeloOptions Optionen(*module);
    ASSERT_TRUE(Optionen.SetOption(QStringLiteral("PatientendatenAnrede"),
                                   QStringList{QStringLiteral("Frau"), QStringLiteral("Herr")}));
    TfmPatienten &W = open();
    ASSERT_TRUE(W.SelectPatient(Bernd));
    auto *Anrede = W.GetPatientendaten()->findChild<QComboBox *>(QStringLiteral("cmbAnrede"));
    ASSERT_NE(Anrede, nullptr);
    ASSERT_EQ(Anrede->count(), 2);
    EXPECT_EQ(Anrede->itemText(1), QStringLiteral("Herr"));
    EXPECT_EQ(Anrede->currentText(), QString()) << "the stored (empty) value, not the first line";
    Anrede->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which is what the record reacts to, so the
    // signal is emitted by hand.
    emit Anrede->activated(1);
    ASSERT_TRUE(W.GetPatientendaten()->Speichern());
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Anrede FROM Patienten WHERE PatientenID=:P"), {Bernd}).toString(),
              QStringLiteral("Herr"));
    // Every pick list of the record is there, even without lines.
    for (const char *Name : {"cmbKrankenkasse", "cmbVersicherungsgruppe", "cmbKrankenkasseTextfeld1",
                             "cmbKrankenkasseTextfeld2", "cmbSonstigesTextfeld1", "cmbSonstigesTextfeld4"})
        EXPECT_NE(W.GetPatientendaten()->findChild<QComboBox *>(QString::fromLatin1(Name)), nullptr) << Name;
}

struct TGeburtsdatumFall
{
    const char *Name;
    QDate Gespeichert;  // invalid: Null
    QDate Gezeigt;      // invalid: today
};

void PrintTo(const TGeburtsdatumFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class PatientenGeburtsdatumTest : public PatientenFensterTest, public ::testing::WithParamInterface<TGeburtsdatumFall>
{
};

TEST_P(PatientenGeburtsdatumTest, ThePickerShowsTheBirthDateAndStoresThePickedDay)
{
    const TGeburtsdatumFall &Fall = GetParam();
    // An invalid date is written as NULL, a valid one as midnight of that day.
    execData(QStringLiteral("UPDATE Patienten SET Geburtsdatum=:G WHERE PatientenID=:P"),
             {Fall.Gespeichert.isValid() ? QVariant(QDateTime(Fall.Gespeichert, QTime(0, 0))) : QVariant(), Bernd});
    TfmPatienten &W = open();
    ASSERT_TRUE(W.SelectPatient(Bernd));
    auto *Picker = W.GetPatientendaten()->findChild<TKeloDateEdit *>(QStringLiteral("dtpGeburtsdatum"));
    ASSERT_NE(Picker, nullptr);
    EXPECT_EQ(Picker->date(), Fall.Gezeigt.isValid() ? Fall.Gezeigt : QDate::currentDate());
    TADOQuery *Daten = W.GetPatientendaten()->Patienten();
    // Showing a date, even today's in place of NULL, must leave the record in browse; only the
    // picker's change starts an edit.
    EXPECT_EQ(Daten->State(), TDataSetState::dsBrowse) << "showing is no edit";
    Picker->setDate(QDate(1971, 2, 28));
    EXPECT_EQ(Daten->State(), TDataSetState::dsEdit);
    ASSERT_TRUE(W.GetPatientendaten()->Speichern());
    TADOQuery Gespeichert(&module->ADOCKeloDaten());
    Gespeichert.SetSQL(QStringLiteral("SELECT Geburtsdatum FROM Patienten WHERE PatientenID=:P"));
    Gespeichert.Parameters()[0].SetValue(Bernd);
    Gespeichert.Open();
    EXPECT_EQ(Gespeichert.Fields(0)->AsDateTime(), QDateTime(QDate(1971, 2, 28), QTime(0, 0)));
    // The line edit beside the picker shows the stored day as dd.MM.yyyy.
    auto *Edit = W.GetPatientendaten()->findChild<QLineEdit *>(QStringLiteral("Geburtsdatum"));
    ASSERT_NE(Edit, nullptr);
    EXPECT_EQ(Edit->text(), QStringLiteral("28.02.1971"));
}

INSTANTIATE_TEST_SUITE_P(
    Patienten, PatientenGeburtsdatumTest,
    ::testing::Values(TGeburtsdatumFall{"AnEmptyBirthDateShowsToday", QDate(), QDate()},
                      TGeburtsdatumFall{"AStoredBirthDateIsShown", QDate(1968, 5, 4), QDate(1968, 5, 4)}),
    [](const ::testing::TestParamInfo<TGeburtsdatumFall> &Info) { return std::string(Info.param.Name); });

class PatientenDlgGroesseTest : public PatientenFensterTest, public ::testing::WithParamInterface<TDimension>
{
};

TEST_P(PatientenDlgGroesseTest, TheButtonRowGrowsWithTheMagnification)
{
    mitBildern(GetParam());
    TfmPatientenDlg Dlg;
    // Scaled turns a size given for 16×16 into the current dimension's size.
    auto Scaled = [this](int Size) { return Bilder->Scaled(Size); };
    // At the smallest size the buttons are 75×22, the row is 30 pixels high and at least 249
    // pixels wide.
    for (QPushButton *Button : {Dlg.btnOk, Dlg.btnAbbrechen, Dlg.btnHilfe})
        EXPECT_EQ(Button->size(), QSize(Scaled(75), Scaled(22))) << Button->objectName().toStdString();
    auto *Zeile = Dlg.findChild<QWidget *>(QStringLiteral("pnlButtons"));
    ASSERT_NE(Zeile, nullptr);
    EXPECT_EQ(Zeile->height(), Scaled(30));
    EXPECT_EQ(Zeile->minimumWidth(), Scaled(249));
    // The display changes back to the smallest size while the chooser lives.
    Bilder->SetDimension(dn16x16);
    send(MK_NONE, MA_NOTIFY, NC_DISPLAYCHANGED);
    // After NC_DISPLAYCHANGED the chooser drops back to the unscaled sizes.
    EXPECT_EQ(Dlg.btnOk->size(), QSize(75, 22));
    EXPECT_EQ(Zeile->height(), 30);
}

INSTANTIATE_TEST_SUITE_P(Patienten, PatientenDlgGroesseTest, ::testing::Values(dn16x16, dn24x24, dn32x32),
                         [](const ::testing::TestParamInfo<TDimension> &Info) {
                             return std::string(Info.param == dn16x16   ? "Small"
                                                : Info.param == dn24x24 ? "Medium"
                                                                        : "Large");
                         });

TEST_F(PatientenFensterTest, HelpOpensTheChoosersContextOrExplainsIt)
{
    TfmPatientenDlg Dlg;
    QList<int> Kontexte;
    // The hook records the context and returns true, meaning help was opened, so no message may
    // appear.
    TfmPatientenDlg::SetHilfe([&Kontexte](int Context) {
        Kontexte << Context;
        return true;
    });
    // 4711 is just a value handed back through the hook.
    Dlg.SetHelpContext(4711);
    messages.clear();
    Dlg.btnHilfe->click();
    EXPECT_EQ(Kontexte, QList<int>{4711});
    EXPECT_TRUE(messages.isEmpty());
    // With an empty hook, the button shows one message instead, naming "Patienten".
    TfmPatientenDlg::SetHilfe({});
    Dlg.btnHilfe->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Patienten"))) << messages.first().toStdString();
}

// --- a patient deleted at another workstation ----------------------------------------------------

// The record shows Anna; the user types a new first name while another
// workstation deletes her, then saves or clicks Bernd in the tree.
struct TWegFall
{
    const char *Name;
    bool UeberBaum;  // leaving through a click on another patient, else the save button
};

void PrintTo(const TWegFall &Fall, std::ostream *Os)
{
    *Os << Fall.Name;
}

class PatientAnderswoGeloeschtTest : public PatientenFensterTest, public ::testing::WithParamInterface<TWegFall>
{
};

TEST_P(PatientAnderswoGeloeschtTest, SaysSoAndMovesOnWithoutTheRow)
{
    TfmPatienten &W = shown();
    TfmPatientendaten *Daten = W.GetPatientendaten();
    ASSERT_EQ(Daten->PatientenID(), Anna);
    auto *Vorname = Daten->findChild<QLineEdit *>(QStringLiteral("Vorname"));
    ASSERT_NE(Vorname, nullptr);
    // The first field gets the focus, then Vorname, whose text is replaced by typing; this puts
    // the record into edit.
    Daten->FocusFirstField();
    Vorname->setFocus();
    Vorname->selectAll();
    KeloTest::TypeText(Vorname, QStringLiteral("Anne"));
    ASSERT_EQ(Daten->Patienten()->State(), TDataSetState::dsEdit);
    // Another workstation: a connection of its own on the practice file.
    ASSERT_EQ(execOn(dataPath(QStringLiteral("KeloData.db")), QStringLiteral("DELETE FROM Patienten WHERE PatientenID=:P"),
                     {Anna}),
              1);
    messages.clear();

    // Either Bernd's row is clicked in the tree, found by his last name, or the save action is
    // triggered.
    if (GetParam().UeberBaum) {
        QTreeWidget *Baum = W.PatientenTree();
        QTreeWidgetItem *Ziel = nullptr;
        for (QTreeWidgetItemIterator It(Baum); *It && !Ziel; ++It)
            if ((*It)->text(0).contains(QStringLiteral("Schulz")))
                Ziel = *It;
        ASSERT_NE(Ziel, nullptr);
        Baum->scrollToItem(Ziel);
        QTest::mouseClick(Baum->viewport(), Qt::LeftButton, {}, Baum->visualItemRect(Ziel).center());
    } else {
        auto *Speichern = Daten->findChild<QAction *>(QStringLiteral("btnSpeichern"));
        ASSERT_NE(Speichern, nullptr);
        Speichern->trigger();
    }
    QApplication::processEvents();

    // One message about the deletion at another workstation. The edit is dropped and the window
    // moves on to Bernd. Meier is gone from the tree, and "Anne" was never written.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("an einem anderen Arbeitsplatz gel\u00F6scht"))) << messages[0].toStdString();
    EXPECT_EQ(Daten->Patienten()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Daten->PatientenID(), Bernd);
    EXPECT_EQ(Daten->Patienten()->FieldByName(QStringLiteral("Vorname"))->AsString(), QStringLiteral("Bernd"));
    // The tree no longer offers the deleted patient.
    for (QTreeWidgetItemIterator It(W.PatientenTree()); *It; ++It)
        EXPECT_FALSE((*It)->text(0).contains(QStringLiteral("Meier"))) << (*It)->text(0).toStdString();
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Count(*) FROM Patienten WHERE Vorname=\"Anne\"")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Patienten, PatientAnderswoGeloeschtTest,
                         ::testing::Values(TWegFall{"Speichern", false}, TWegFall{"KlickAufAnderenPatienten", true}),
                         [](const ::testing::TestParamInfo<TWegFall> &Info) { return std::string(Info.param.Name); });

} // namespace
