// Finding patients in the patient window: the search dialog over the regions
// and fields of the window, the search edit below the patient tree, and a new
// patient started from the navigator.

#include "clinical/Patienten.h"
#include "clinical/Patientendaten.h"
#include "core/MessageDialog.h"
#include "framework/Navigator.h"
#include "search/SearchDialog.h"
#include "search/SearchDialogForm.h"
#include "search/SearchEngine.h"
#include "search/SrchTrvEdit.h"
#include "tests/core/DatenModulFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Exercises three ways of finding patients in the patient window: the modal search dialog, driven
// from a zero-delay timer while RunSearchDialog runs its loop, the search edit below the tree, and
// the navigator's link for a new patient. SetUp fills six patients and shows the window; Shown and
// RecordName read what the tree and the record display, both as "Nachname, Vorname", so they
// compare with the same strings. Search messages go through a replaced dialog handler that records
// each text and answers yes, which lets wrap-around questions continue; Ende and Anfang are the
// texts of those questions.
const QString Ende = QStringLiteral("Das Ende der Suche ist erreicht. Vom Anfang an weitersuchen?");
const QString Anfang = QStringLiteral("Der Anfang der Suche ist erreicht. Vom Ende an weitersuchen?");

// Stands in for the main window: every module asked for is "opened".
class THauptfenster : public QObject, public TMessageHandler
{
public:
    // Only WM_OPENMODULE gets 1; every other message gets 0.
    LRESULT WindowMessage(unsigned Msg, WPARAM, LPARAM) override { return Msg == WM_OPENMODULE ? 1 : 0; }
};

// Six patients, three of them living in Freiburg; in the tree (by letter):
// Albrecht, Jung-Wagner, Meier, Schulz, Wagner, Zander.
class PatientenSucheTest : public DatenModulFixture
{
protected:
    void SetUp() override
    {
        DatenModulFixture::SetUp();
        openModule();
        // All six share Geschlecht 1; the insert order differs from the tree's alphabetical order,
        // and the expected hits follow the tree.
        for (const auto &[Nachname, Vorname, Wohnort] :
             {std::tuple{"Meier", "Anna", "Freiburg"}, std::tuple{"Albrecht", "Klaus", "Freiburg"},
              std::tuple{"Jung-Wagner", "Renate", "Berlin"}, std::tuple{"Wagner", "Hans", "Freiburg"},
              std::tuple{"Schulz", "Bernd", "Hamburg"}, std::tuple{"Zander", "Meike", "Köln"}})
            execData(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname, Wohnort, Geschlecht) VALUES (:N, :V, :W, 1)"),
                     {QString::fromUtf8(Nachname), QString::fromUtf8(Vorname), QString::fromUtf8(Wohnort)});
        Window = std::make_unique<TfmPatienten>(nullptr, dir.filePath(QStringLiteral("Lesezeichen.ini")));
        Window->setAttribute(Qt::WA_DeleteOnClose, false);
        Window->resize(900, 600);
        Window->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The test-local main window is already destroyed by now, so the pointer to it is cleared
        // before the window is torn down.
        SetMessageMainWindow(nullptr);
        Window.reset();
        DatenModulFixture::TearDown();
    }

    QString Shown() const
    {
        // Empty when the tree has no current node, as after a search-edit miss.
        QTreeWidgetItem *Node = Window->PatientenTree()->currentItem();
        return Node ? Node->text(0) : QString();
    }

    QString RecordName() const
    {
        TfmPatientendaten *Record = Window->GetPatientendaten();
        // Built from the record's two edit fields in the tree's "Nachname, Vorname" form, so it
        // can be compared with a hit.
        const QString Nachname = Record->findChild<QLineEdit *>(QStringLiteral("Nachname"))->text();
        const QString Vorname = Record->findChild<QLineEdit *>(QStringLiteral("Vorname"))->text();
        return Nachname + QStringLiteral(", ") + Vorname;
    }

    std::unique_ptr<TfmPatienten> Window;
};

// --- the search dialog ----------------------------------------------------------------------------

enum class TRichtung { Abwaerts, Aufwaerts };

struct TDialogFall
{
    const char *Name;
    const char *Feld;   // a field of the region "Patienten"
    const char *Muster;
    TRichtung Richtung;
    // For example, 4 means Suchen once and Weitersuchen three times.
    int Klicks;          // "Suchen", then "Weitersuchen" for the others
    QStringList Treffer; // the patient shown after each click ("" where nothing was found)
    QStringList Fragen;  // every message the search showed
};

// gtest calls this to print a case, so failures name it instead of dumping its fields.
void PrintTo(const TDialogFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class PatientenSuchdialogTest : public PatientenSucheTest, public ::testing::WithParamInterface<TDialogFall>
{
};

// The exact message shown for a pattern with no hit; its presence among a click's messages marks
// that click as a miss.
const QString NichtGefunden(const char *Muster)
{
    return QStringLiteral("Der Suchbegriff \"%1\" wurde nicht gefunden.").arg(QString::fromUtf8(Muster));
}

TEST_P(PatientenSuchdialogTest, FindsByTheChosenFieldInTheChosenDirection)
{
    const TDialogFall &Fall = GetParam();
    TfmPatienten &W = *Window;
    // The user is on another page when the search begins.
    W.Seiten()->setCurrentIndex(1);
    QStringList Fragen;
    // Every message text is recorded and answered with yes; the scope guard restores the previous
    // handler even if an assertion ends the test early.
    const TMessageDialogHandler Vorher =
        SetMessageDialogHandler([&Fragen](const QString &Text, TMsgDlgType, TMsgDlgButtons, int) {
            Fragen << Text;
            return int(mrYes);
        });
    const auto Zurueck = qScopeGuard([Vorher] { SetMessageDialogHandler(Vorher); });
    QStringList Treffer;
    QStringList Akten;
    QList<bool> Markiert;
    // RunSearchDialog blocks in the dialog's modal loop, so the clicks are queued to run inside
    // it; reject ends that loop and lets RunSearchDialog return.
    QTimer::singleShot(0, [&] {
        auto *Dlg = qobject_cast<TfmSearchDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(Dlg, nullptr);
        Dlg->cmbSearchRegion->setCurrentIndex(0);
        // Region 0 is chosen and only the field row whose text equals Fall.Feld stays selected, so
        // the search looks in that one field.
        for (int I = 0; I < Dlg->lvSearchFields->topLevelItemCount(); ++I)
            Dlg->lvSearchFields->topLevelItem(I)->setSelected(Dlg->lvSearchFields->topLevelItem(I)->text(0) ==
                                                              QString::fromUtf8(Fall.Feld));
        Dlg->cmbSearchItem->setEditText(QString::fromUtf8(Fall.Muster));
        (Fall.Richtung == TRichtung::Abwaerts ? Dlg->rbtAbwaerts : Dlg->rbtAufwaerts)->click();
        for (int Klick = 0; Klick < Fall.Klicks; ++Klick) {
            // Counts the messages before this click, so only those this click raised are examined.
            const int Vorher = Fragen.size();
            QTest::mouseClick(Klick == 0 ? Dlg->btnSuchen : Dlg->btnWeitersuchen, Qt::LeftButton);
            // A click counts as a hit when the engine stopped in stInterrupt and none of its
            // messages was the not-found text; a miss records "" so the list lines up with
            // Fall.Treffer.
            const bool Gefunden = W.SearchEngine()->SearchState() == stInterrupt &&
                                  !Fragen.mid(Vorher).contains(NichtGefunden(Fall.Muster));
            Treffer << (Gefunden ? Shown() : QString());
            Akten << RecordName();
            QTreeWidgetItem *Knoten = W.PatientenTree()->currentItem();
            // Records whether the current node is also selected, that is, visibly highlighted.
            Markiert << (Knoten && Knoten->isSelected());
        }
        Dlg->reject();
    });
    W.RunSearchDialog();
    EXPECT_EQ(Treffer, Fall.Treffer);
    EXPECT_EQ(Fragen, Fall.Fragen);
    EXPECT_EQ(W.Seiten()->currentIndex(), 0) << "the region's page comes to the front";
    for (int Klick = 0; Klick < Akten.size(); ++Klick) {
        EXPECT_TRUE(Markiert.at(Klick)) << "the tree keeps a visible selection after click " << Klick;
        // The record is compared only where a hit was expected; after a miss its content is not
        // checked.
        if (!Fall.Treffer.at(Klick).isEmpty()) {
            EXPECT_EQ(Akten.at(Klick), Fall.Treffer.at(Klick)) << "the record shows the patient found";
        }
    }
}

const QString Albrecht = QStringLiteral("Albrecht, Klaus");
const QString JungWagner = QStringLiteral("Jung-Wagner, Renate");
const QString Meier = QStringLiteral("Meier, Anna");
const QString Wagner = QStringLiteral("Wagner, Hans");
const QString Zander = QStringLiteral("Zander, Meike");

// Worked case: the Freiburg patients in tree order are Albrecht, Meier, Wagner. Downwards, clicks
// one to three find them in turn; the fourth reaches the end, asks Ende, gets yes and restarts at
// Albrecht. Upwards the order reverses, and the fourth click asks Anfang and finds Wagner again.
// In the overview, "Wagner" hits both Jung-Wagner and Wagner, since both node texts contain it.
INSTANTIATE_TEST_SUITE_P(
    Felder, PatientenSuchdialogTest,
    ::testing::Values(
        // One patient fits.
        TDialogFall{"LastNameDownwards", "Nachname", "Meier", TRichtung::Abwaerts, 1, {Meier}, {}},
        TDialogFall{"LastNameUpwards", "Nachname", "Meier", TRichtung::Aufwaerts, 1, {Meier}, {}},
        TDialogFall{"FirstNameDownwards", "Vorname", "Meike", TRichtung::Abwaerts, 1, {Zander}, {}},
        TDialogFall{"OneHitIsFoundAgainAfterTheQuestion", "Nachname", "Meier", TRichtung::Abwaerts, 2, {Meier, Meier},
                    {Ende}},
        // Several fit: "Weitersuchen" moves on, wraps once with its question.
        TDialogFall{"TownDownwardsMovesOnAndWraps", "Wohnort", "Freiburg", TRichtung::Abwaerts, 4,
                    {Albrecht, Meier, Wagner, Albrecht}, {Ende}},
        TDialogFall{"TownUpwardsMovesOnAndWraps", "Wohnort", "Freiburg", TRichtung::Aufwaerts, 5,
                    {Wagner, Meier, Albrecht, Wagner, Meier}, {Anfang}},
        // The overview: the tree's own node texts.
        TDialogFall{"OverviewDownwardsWalksDown", "Übersicht", "Wagner", TRichtung::Abwaerts, 3,
                    {JungWagner, Wagner, JungWagner}, {Ende}},
        TDialogFall{"OverviewUpwardsWalksUp", "Übersicht", "Wagner", TRichtung::Aufwaerts, 3,
                    {Wagner, JungWagner, Wagner}, {Anfang}},
        // Nothing fits: one question, one round, then the search says so and stops.
        TDialogFall{"NoHitDownwardsAsksOnceAndStops", "Nachname", "Müller", TRichtung::Abwaerts, 1, {""},
                    {Ende, NichtGefunden("Müller")}},
        TDialogFall{"NoHitUpwardsAsksOnceAndStops", "Wohnort", "München", TRichtung::Aufwaerts, 1, {""},
                    {Anfang, NichtGefunden("München")}}),
    [](const ::testing::TestParamInfo<TDialogFall> &Info) { return std::string(Info.param.Name); });

// Schulz is made current directly; the search for a text no patient holds gets yes at its
// question, ends without a hit, and the tree and the record must still show Schulz.
TEST_F(PatientenSucheTest, ASearchThatFindsNothingLeavesTheUserAtThePatientBefore)
{
    TfmPatienten &W = *Window;
    W.PatientenTree()->setCurrentItem(
        W.PatientenTree()->findItems(QStringLiteral("Schulz, Bernd"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
    const QString Vorher = Shown();
    ASSERT_EQ(Vorher, QStringLiteral("Schulz, Bernd"));
    const TMessageDialogHandler Alt =
        SetMessageDialogHandler([](const QString &, TMsgDlgType, TMsgDlgButtons, int) { return int(mrYes); });
    const auto Zurueck = qScopeGuard([Alt] { SetMessageDialogHandler(Alt); });
    QTimer::singleShot(0, [&] {
        auto *Dlg = qobject_cast<TfmSearchDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(Dlg, nullptr);
        Dlg->cmbSearchRegion->setCurrentIndex(0);
        Dlg->cmbSearchItem->setEditText(QStringLiteral("Gibt es nicht"));
        QTest::mouseClick(Dlg->btnSuchen, Qt::LeftButton);
        Dlg->reject();
    });
    W.RunSearchDialog();
    EXPECT_EQ(Shown(), Vorher);
    EXPECT_EQ(RecordName(), Vorher);
}

// --- the search edit below the patient tree --------------------------------------------------------

TEST_F(PatientenSucheTest, TypingALastNameFindsThePatientWhoseNameBeginsWithIt)
{
    auto *Suche = Window->findChild<TSrchAVLTrvEdit *>(QStringLiteral("edSuche"));
    ASSERT_NE(Suche, nullptr);
    Suche->setFocus();
    // edSuche matches from the start of the node text: "Wagner" selects Wagner, Hans although
    // Jung-Wagner, Renate comes first in the tree and also contains it.
    QTest::keyClicks(Suche, QStringLiteral("Wagner"));
    EXPECT_EQ(Shown(), Wagner) << "not the patient whose name only holds it";
    EXPECT_EQ(RecordName(), Wagner);
    // Appending x gives "Wagnerx", which no name starts with; the edit reports NoHit and the tree
    // is left with no current and no selected node.
    QTest::keyClicks(Suche, QStringLiteral("x"));
    EXPECT_TRUE(Suche->NoHit());
    EXPECT_EQ(Window->PatientenTree()->currentItem(), nullptr);
    EXPECT_TRUE(Window->PatientenTree()->selectedItems().isEmpty());
}

// --- a new patient from the navigator --------------------------------------------------------------

TEST_F(PatientenSucheTest, PatientAnlegenInTheNavigatorStartsTheRecordInFrontWithItsFirstFieldFocused)
{
    THauptfenster Haupt;
    // With Haupt as main window, the navigator's WM_OPENMODULE request is answered 1.
    SetMessageMainWindow(&Haupt);
    // Points the navigator's Patienten target at TfmPatienten's meta object; the guard resets it
    // to nullptr so later tests start without it.
    TfmNavigator::SetZiel(TfmNavigator::TZiel::Patienten, &TfmPatienten::staticMetaObject);
    const auto Vergessen = qScopeGuard([] { TfmNavigator::SetZiel(TfmNavigator::TZiel::Patienten, nullptr); });
    // The user works on the diagnosis page.
    Window->Seiten()->setCurrentIndex(1);
    Window->activateWindow();
    QApplication::processEvents();
    // Delete-on-close is off and the unique_ptr owns the navigator, so it is freed once, when the
    // test ends.
    auto *Navigator = new TfmNavigator;
    Navigator->setAttribute(Qt::WA_DeleteOnClose, false);
    const std::unique_ptr<TfmNavigator> Frei(Navigator);
    Navigator->show();
    QLabel *Link = Navigator->Link(QStringLiteral("laPatientAnlegen"));
    ASSERT_NE(Link, nullptr);
    QTest::mouseClick(Link, Qt::LeftButton);
    QApplication::processEvents();

    EXPECT_EQ(Window->Seiten()->currentIndex(), 0) << "the page of the patients comes to the front";
    TfmPatientendaten *Record = Window->GetPatientendaten();
    EXPECT_TRUE(Record->isVisible());
    const auto *Seiten = Record->findChild<QTabWidget *>(QStringLiteral("tabsPatientendaten"));
    ASSERT_NE(Seiten, nullptr);
    // The record's first tab must be in front, focus must sit inside that tab, and Nachname must
    // be empty.
    EXPECT_EQ(Seiten->currentIndex(), 0);
    QWidget *Fokus = Record->focusWidget();
    ASSERT_NE(Fokus, nullptr);
    EXPECT_TRUE(Seiten->widget(0)->isAncestorOf(Fokus)) << Fokus->objectName().toStdString();
    EXPECT_TRUE(Record->findChild<QLineEdit *>(QStringLiteral("Nachname"))->text().isEmpty()) << "a new, empty record";
}

} // namespace
