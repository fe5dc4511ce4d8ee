/*
 * Tests the program hints. When the mouse rests on a control, its path (form name, a backslash,
 * then the control's name, or its tool bar's name for an unnamed button) is looked up in the
 * Komponenten table of the language database, and a non-empty Programmhinweis text is shown in a
 * separate hint window instead of the ordinary tool tip. The ProgramHints fixture writes the rows,
 * builds a form and creates TProgramHints on the open module. Tests then send tool-tip, leave,
 * mouse and key events straight to controls and read LastPath, the hint window and how often the
 * ordinary tool tip was asked for. Further cases cover hints switched off, an assistant that takes
 * the text, a broken language database and the display time.
 */
#include "tests/core/DatenModulFixture.h"

#include "shell/ProgrammHinweise.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QMainWindow>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include "tests/support/CaseNames.h"

#include <ostream>

namespace {

// Long enough to wrap onto several lines in the hint window, which is at most 250 pixels wide.
const QString HilfeText = QStringLiteral(
    "Öffnet die Hilfe zu dem Fenster, in dem Sie gerade arbeiten. Die Hilfe zeigt die Schritte der häufigsten "
    "Arbeiten und erklärt jedes Feld des Fensters.");
// Short enough to stay on one line.
const QString NavigatorText = QStringLiteral("Blättert in den Datensätzen.");
const QString ZitatText = QStringLiteral("Ein Name mit Anführungszeichen.");

// Counts the tool-tip events that reach a control past the application's
// filters, i.e. the times its ordinary tool tip would show.
class ToolTipRecorder : public QObject
{
public:
    int count = 0;

protected:
    // Returning false lets the event go on, so counting never changes what the control does.
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::ToolTip)
            ++count;
        return false;
    }
};

// A named form with a named tool button, a navigator-like tool bar whose
// button has no name, and buttons with and without a program hint in the
// language database.
class ProgramHints : public DatenModulFixture
{
protected:
    void SetUp() override
    {
        DatenModulFixture::SetUp();
        // Columns: Component path, Caption, Hint, Programmhinweis. btnOhneHinweis gets a NULL hint
        // and btnLeer an empty one. btnUnbekannt gets no row at all, so the three ways of having
        // no text are all covered.
        const QList<QVariantList> rows = {
            {"fmTest\\tbtnHilfe", "Hilfe", "Hilfe", HilfeText},
            {"fmTest\\tlbNavigator", "", "Erster\nLetzter", NavigatorText},
            {"fmTest\\btnOhneHinweis", "Ohne", "Ohne Hinweis", QVariant()},
            {"fmTest\\btnLeer", "Leer", "Leerer Hinweis", ""},
            {"fmTest\\btn'Zitat\"", "Zitat", "Zitat", ZitatText},
        };
        for (const QVariantList &row : rows)
            execOn(languagePath(),
                   QStringLiteral("INSERT INTO Komponenten (Component, Caption, Hint, Programmhinweis) "
                                  "VALUES (:C, :Ca, :H, :P)"),
                   row);
        // The rows are written before the module is opened.
        openModule();

        form = std::make_unique<QWidget>();
        form->setObjectName(QStringLiteral("fmTest"));
        form->setGeometry(100, 100, 400, 200);
        auto *toolBar = new QToolBar(form.get());
        toolBar->setObjectName(QStringLiteral("tlbWerkzeuge"));
        // The tool bar's name is not part of this button's path: the expected path is
        // "fmTest\tbtnHilfe", because the button has a name of its own.
        hilfe = addToolButton(toolBar, QStringLiteral("tbtnHilfe"), QStringLiteral("Hilfe"));
        auto *navigator = new QToolBar(form.get());
        navigator->setObjectName(QStringLiteral("tlbNavigator"));
        navigator->move(0, 40);
        // An empty name makes the look-up fall back to the tool bar, which gives the path
        // "fmTest\tlbNavigator".
        navigatorButton = addToolButton(navigator, QString(), QStringLiteral("Erster"));
        // The buttons sit 30 pixels apart and are 24 high, so none overlaps another.
        ohneHinweis = addButton(QStringLiteral("btnOhneHinweis"), 80);
        leer = addButton(QStringLiteral("btnLeer"), 110);
        unbekannt = addButton(QStringLiteral("btnUnbekannt"), 140);
        // The name holds both a single and a double quote, and the look-up must still find the row
        // with that exact path.
        zitat = addButton(QStringLiteral("btn'Zitat\""), 170);
        // The form is shown so that mapToGlobal gives screen positions for the hint window to be
        // placed against.
        form->show();

        // Built on the module that holds the rows written above.
        hints = std::make_unique<TProgramHints>(*module);
        hints->SetProgramHintsActive(true);
    }

    void TearDown() override
    {
        // The hints are destroyed before the form whose controls they watch, and both before the
        // fixture closes the module.
        hints.reset();
        form.reset();
        DatenModulFixture::TearDown();
    }

    // The tool tip equals the text, so a control without a program hint still has an ordinary tool
    // tip to show. adjustSize makes the tool bar fit its buttons.
    QToolButton *addToolButton(QToolBar *ToolBar, const QString &Name, const QString &ToolTip)
    {
        auto *button = new QToolButton(ToolBar);
        button->setObjectName(Name);
        button->setText(ToolTip);
        button->setToolTip(ToolTip);
        ToolBar->addWidget(button);
        ToolBar->adjustSize();
        return button;
    }

    // The name is used as the caption and the tool tip, so the ordinary tool tip is never empty.
    QPushButton *addButton(const QString &Name, int Top)
    {
        auto *button = new QPushButton(Name, form.get());
        button->setObjectName(Name);
        button->setToolTip(Name);
        button->setGeometry(200, Top, 120, 24);
        return button;
    }

    // Sends the tool-tip event that Qt raises after the mouse has rested, at point (3, 3) inside
    // the control, with the matching screen position.
    void restOn(QWidget *Control)
    {
        const QPoint local(3, 3);
        QHelpEvent event(QEvent::ToolTip, local, Control->mapToGlobal(local));
        QApplication::sendEvent(Control, &event);
    }

    // Rests the mouse on Control and counts the times its ordinary tool tip
    // was asked for.
    int ordinaryToolTips(QWidget *Control)
    {
        // The recorder lives on the stack and is removed before the function returns, so no
        // control keeps a filter pointing to it.
        ToolTipRecorder recorder;
        Control->installEventFilter(&recorder);
        restOn(Control);
        Control->removeEventFilter(&recorder);
        return recorder.count;
    }

    void leave(QWidget *Control)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(Control, &event);
    }

    // Shown or not is read from the hint window's own visibility.
    bool hintShown() const { return hints->HintWindow()->isVisible(); }

    std::unique_ptr<QWidget> form;
    std::unique_ptr<TProgramHints> hints;
    QToolButton *hilfe = nullptr;
    QToolButton *navigatorButton = nullptr;
    QPushButton *ohneHinweis = nullptr;
    QPushButton *leer = nullptr;
    QPushButton *unbekannt = nullptr;
    QPushButton *zitat = nullptr;
};

TEST_F(ProgramHints, NamedToolButtonShowsItsHintInTheHintWindowInsteadOfTheToolTip)
{
    // The hint window took the event, so the ordinary tool tip was never asked for.
    EXPECT_EQ(ordinaryToolTips(hilfe), 0);

    ASSERT_TRUE(hintShown());
    TProgramHintWindow *window = hints->HintWindow();
    EXPECT_EQ(window->text(), HilfeText);
    EXPECT_EQ(hints->LastPath(), QStringLiteral("fmTest\\tbtnHilfe"));
    // The width is capped, so the long text has to wrap.
    EXPECT_LE(window->width(), 250);
    // The long text wraps onto several lines rather than widening the window.
    EXPECT_GT(window->height(), 2 * window->fontMetrics().height());
    // The hint window's own background colour, which sets it apart from a tool tip.
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(241, 239, 248));
    // 20 ms per character plus 5000 ms; for example 100 characters give 7000 ms.
    EXPECT_EQ(window->DisplayTime(), HilfeText.length() * 20 + 5000);
    // Below right of the cursor, like a tool tip.
    const QPoint cursor = hilfe->mapToGlobal(QPoint(3, 3));
    EXPECT_GT(window->y(), cursor.y());
    // The window's top lies below the cursor, less than 40 pixels down.
    EXPECT_LT(window->y() - cursor.y(), 40);
}

TEST_F(ProgramHints, ShortHintKeepsItsOwnWidth)
{
    restOn(navigatorButton);
    ASSERT_TRUE(hintShown());
    EXPECT_LT(hints->HintWindow()->width(), 250);
    EXPECT_LT(hints->HintWindow()->height(), 3 * hints->HintWindow()->fontMetrics().height());
}

struct HoverCase
{
    // Used as the test's name.
    const char *label;
    const char *name;  // the control's object name; empty: the navigator's unnamed button
    const char *path;
    // Points at the expected hint text.
    const QString *text;  // nullptr: no program hint, the ordinary tool tip shows
};

class ProgramHintOfControl : public ProgramHints, public ::testing::WithParamInterface<HoverCase>
{
protected:
    // findChild cannot find the navigator's button by an empty name, so that case returns the
    // button kept by the fixture.
    QWidget *control() const
    {
        const QString name = QString::fromUtf8(GetParam().name);
        return name.isEmpty() ? navigatorButton : form->findChild<QWidget *>(name);
    }
};

TEST_P(ProgramHintOfControl, LooksUpTheControlsPath)
{
    const HoverCase &c = GetParam();
    ASSERT_NE(control(), nullptr);

    const int ordinary = ordinaryToolTips(control());

    EXPECT_EQ(hints->LastPath(), QString::fromUtf8(c.path));
    EXPECT_EQ(hintShown(), c.text != nullptr);
    if (c.text) {
        EXPECT_EQ(hints->HintWindow()->text(), *c.text);
    }
    // Exactly one ordinary tool tip when no hint shows, and none when one does.
    EXPECT_EQ(ordinary, c.text ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ProgramHintOfControl,
    ::testing::Values(HoverCase{"UnnamedNavigatorButton", "", "fmTest\\tlbNavigator", &NavigatorText},
                      HoverCase{"QuotesInTheName", "btn'Zitat\"", "fmTest\\btn'Zitat\"", &ZitatText},
                      HoverCase{"NullHint", "btnOhneHinweis", "fmTest\\btnOhneHinweis", nullptr},
                      HoverCase{"EmptyHint", "btnLeer", "fmTest\\btnLeer", nullptr},
                      HoverCase{"NoRow", "btnUnbekannt", "fmTest\\btnUnbekannt", nullptr}),
    [](const ::testing::TestParamInfo<HoverCase> &info) { return std::string(info.param.label); });

// Resting on the same control again, after its hint was hidden, gives the ordinary tool tip.
// Resting on another control in between makes the first one count as new.
TEST_F(ProgramHints, SameControlAgainShowsTheOrdinaryToolTip)
{
    restOn(hilfe);
    ASSERT_TRUE(hintShown());
    leave(hilfe);
    EXPECT_FALSE(hintShown());

    EXPECT_EQ(ordinaryToolTips(hilfe), 1);
    EXPECT_FALSE(hintShown());

    // Another control in between makes the first one new again.
    restOn(unbekannt);
    restOn(hilfe);
    EXPECT_TRUE(hintShown());
    EXPECT_EQ(hints->HintWindow()->text(), HilfeText);
}

// A second rest while the hint is visible neither hides it nor lets the ordinary tool tip through.
TEST_F(ProgramHints, RestingAgainWhileTheHintShowsKeepsIt)
{
    restOn(hilfe);
    ASSERT_TRUE(hintShown());
    EXPECT_EQ(ordinaryToolTips(hilfe), 0);
    EXPECT_TRUE(hintShown());
}

TEST_F(ProgramHints, MovingToAnotherControlReplacesTheHint)
{
    restOn(hilfe);
    leave(hilfe);
    restOn(zitat);
    ASSERT_TRUE(hintShown());
    EXPECT_EQ(hints->HintWindow()->text(), ZitatText);
}

// The ways a shown hint can be ended.
enum class Dismissal { MousePress, KeyPress, LeavingTheControl, OtherControlLeft };

void PrintTo(Dismissal Way, std::ostream *Out)
{
    // Indexed by the enum's value, so the order must match the enum's declaration.
    static const char *const Names[] = {"MousePress", "KeyPress", "LeavingTheControl", "OtherControlLeft"};
    *Out << Names[int(Way)];
}

// The pair holds the way the hint is ended and whether the hint should still be shown afterwards.
class HintDismissal : public ProgramHints, public ::testing::WithParamInterface<std::pair<Dismissal, bool>>
{
};

TEST_P(HintDismissal, HidesTheHintOnlyForItsOwnControl)
{
    restOn(hilfe);
    ASSERT_TRUE(hintShown());
    switch (GetParam().first) {
    case Dismissal::MousePress: {
        // A press on another control of the form also hides the hint.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), form->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(unbekannt, &press);
        break;
    }
    case Dismissal::KeyPress: {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(form.get(), &key);
        break;
    }
    case Dismissal::LeavingTheControl:
        leave(hilfe);
        break;
    case Dismissal::OtherControlLeft:
        // Leaving a control other than the one the hint belongs to keeps the hint shown.
        leave(unbekannt);
        break;
    }
    EXPECT_EQ(hintShown(), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Events, HintDismissal,
                         ::testing::Values(std::pair{Dismissal::MousePress, false}, std::pair{Dismissal::KeyPress, false},
                                           std::pair{Dismissal::LeavingTheControl, false},
                                           std::pair{Dismissal::OtherControlLeft, true}), KeloTest::PrintedName());

// With hints switched off even the ordinary tool tip is swallowed, and no look-up runs, so
// LastPath stays empty. Once they are switched on again, a control without a row shows its tool
// tip once more.
TEST_F(ProgramHints, HintsOffSwallowEveryToolTip)
{
    hints->SetHintsShown(false);

    for (QWidget *control : {static_cast<QWidget *>(hilfe), static_cast<QWidget *>(unbekannt)})
        EXPECT_EQ(ordinaryToolTips(control), 0) << control->objectName().toStdString();
    EXPECT_FALSE(hintShown());
    EXPECT_TRUE(hints->LastPath().isEmpty());

    hints->SetHintsShown(true);
    EXPECT_EQ(ordinaryToolTips(unbekannt), 1);
    restOn(hilfe);
    EXPECT_TRUE(hintShown());
}

TEST_F(ProgramHints, SwitchingHintsOffHidesTheShownHint)
{
    restOn(hilfe);
    ASSERT_TRUE(hintShown());
    hints->SetHintsShown(false);
    EXPECT_FALSE(hintShown());
}

// With program hints inactive, ordinary tool tips pass through and no path is looked up.
TEST_F(ProgramHints, WithoutConnectionOnlyOrdinaryToolTipsShow)
{
    hints->SetProgramHintsActive(false);

    EXPECT_EQ(ordinaryToolTips(hilfe), 1);
    EXPECT_FALSE(hintShown());
    EXPECT_TRUE(hints->LastPath().isEmpty());
}

TEST_F(ProgramHints, AssistantTakingTheTextLeavesTheWindowHidden)
{
    QString offered;
    int duration = 0;
    // The callback gets the text and its display time. Returning true means it has taken the text.
    hints->OnOfferToAssistant = [&](const QString &Text, int DurationMs) {
        offered = Text;
        duration = DurationMs;
        return true;
    };

    // The assistant took the text, and the ordinary tool tip was still asked for once.
    EXPECT_EQ(ordinaryToolTips(hilfe), 1);

    EXPECT_EQ(offered, HilfeText);
    // The same formula as the hint window uses.
    EXPECT_EQ(duration, HilfeText.length() * 20 + 5000);
    EXPECT_FALSE(hintShown());
}

// When the callback returns false, it is asked once and the hint window shows the text.
TEST_F(ProgramHints, AssistantDecliningLeavesTheHintToTheWindow)
{
    int offers = 0;
    hints->OnOfferToAssistant = [&](const QString &, int) {
        ++offers;
        return false;
    };
    restOn(hilfe);
    EXPECT_EQ(offers, 1);
    EXPECT_TRUE(hintShown());
}

// unbekannt has no row and ohneHinweis has a NULL text, so the callback is never called.
TEST_F(ProgramHints, AssistantIsNotAskedWithoutAText)
{
    int offers = 0;
    hints->OnOfferToAssistant = [&](const QString &, int) {
        ++offers;
        return true;
    };
    restOn(unbekannt);
    restOn(ohneHinweis);
    EXPECT_EQ(offers, 0);
}

TEST_F(ProgramHints, LanguageDatabaseGoneShowsNoHintAndNoMessage)
{
    // With the language database closed, every look-up fails.
    module->ADOCKeloLng().Close();
    messages.clear();

    // hilfe appears twice, so the failed look-up is tried again and still raises no message.
    for (QWidget *control : {static_cast<QWidget *>(hilfe), static_cast<QWidget *>(zitat), static_cast<QWidget *>(hilfe)})
        EXPECT_EQ(ordinaryToolTips(control), 1);

    EXPECT_FALSE(hintShown());
    EXPECT_TRUE(messages.isEmpty());
}

// Removing the table makes the query itself fail, while the database stays open.
TEST_F(ProgramHints, BrokenKomponentenTableShowsNoHintAndNoMessage)
{
    // The database is there but its table is not what the look-up expects.
    module->ADOCKeloLng().ExecuteScript(QStringLiteral("DROP TABLE Komponenten"));
    messages.clear();

    EXPECT_EQ(ordinaryToolTips(hilfe), 1);
    EXPECT_EQ(ordinaryToolTips(zitat), 1);
    EXPECT_FALSE(hintShown());
    EXPECT_TRUE(messages.isEmpty());
}

// After a look-up the named query KomponentenInfo is left inactive.
TEST_F(ProgramHints, LookUpLeavesTheNamedQueryClosed)
{
    restOn(hilfe);
    TADOQuery *query = module->Query(QStringLiteral("KomponentenInfo"));
    ASSERT_NE(query, nullptr);
    EXPECT_FALSE(query->Active());
}

// The main window's tool buttons against the delivered language database:
// the rows are found by the paths the window's components really have.
TEST(ProgramHintsDelivered, MainWindowToolButtonsFindTheirDeliveredHints)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = QStringLiteral(KELO_STANDARDDATEN_DIR);
    const QString target = dir.filePath(QStringLiteral("Daten"));
    // Only the .db files are copied, keeping their subfolders below the target.
    QDirIterator files(source, {QStringLiteral("*.db")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString copy = target + file.mid(source.size());
        QDir().mkpath(QFileInfo(copy).path());
        ASSERT_TRUE(QFile::copy(file, copy)) << file.toStdString();
        // The copies are made writable for the owner, whatever rights the delivered files have.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Any message is answered with mrOk. The previous handler comes back once the block below has
    // ended.
    const TMessageDialogHandler previous =
        SetMessageDialogHandler([](const QString &, TMsgDlgType, TMsgDlgButtons, int) { return int(mrOk); });
    {
        TADODatenModule daten(dir.filePath(QStringLiteral("Kelo.ini")), target);
        ASSERT_TRUE(daten.Connected());
        QMainWindow window;
        window.setObjectName(QStringLiteral("fmAnwendung"));
        QToolBar *toolBar = window.addToolBar(QStringLiteral("Symbolleiste"));
        toolBar->setObjectName(QStringLiteral("tlbAnwendung"));
        QAction *patienten = toolBar->addAction(QStringLiteral("Patienten"));
        patienten->setToolTip(QStringLiteral("Patienten"));
        // The tool button Qt made for the action. Naming it gives the path
        // "fmAnwendung\tbtnPatienten" that the delivered row uses.
        QWidget *button = toolBar->widgetForAction(patienten);
        button->setObjectName(QStringLiteral("tbtnPatienten"));
        window.show();

        TProgramHints hints(daten);
        hints.SetProgramHintsActive(true);
        QHelpEvent event(QEvent::ToolTip, QPoint(3, 3), button->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(button, &event);

        EXPECT_EQ(hints.LastPath(), QStringLiteral("fmAnwendung\\tbtnPatienten"));
        ASSERT_TRUE(hints.HintWindow()->isVisible());
        // Only the start of the delivered text is compared.
        EXPECT_TRUE(hints.HintWindow()->text().startsWith(QStringLiteral("Öffnet die Patientenverwaltung")))
            << hints.HintWindow()->text().toStdString();
    }
    SetMessageDialogHandler(previous);
}

// Each pair holds a text length and the expected display time in milliseconds.
class HintDisplayTime : public ::testing::TestWithParam<std::pair<int, int>>
{
};

TEST_P(HintDisplayTime, TwentyMillisecondsPerCharacterPlusFiveSeconds)
{
    // A string of that many 'x' characters.
    EXPECT_EQ(TProgramHints::DisplayTime(QString(GetParam().first, QLatin1Char('x'))), GetParam().second);
}

// 0 characters give the bare 5000 ms; 1 gives 5020; 100 give 5000 + 2000 = 7000; 1000 give 5000 +
// 20000 = 25000.
INSTANTIATE_TEST_SUITE_P(Lengths, HintDisplayTime,
                         ::testing::Values(std::pair{0, 5000}, std::pair{1, 5020}, std::pair{100, 7000},
                                           std::pair{1000, 25000}), KeloTest::PrintedName());

} // namespace
