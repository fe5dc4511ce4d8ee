// The options window: the outline from the practice's rows, the pages built
// from them, every change stored at once, bad input refused, the built-in
// pages with their two flags, and the main window reconnecting afterwards.

#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/AnzeigeEinstellungen.h"
#include "core/DatensicherungAutomatik.h"
#include "core/KeloOptions.h"
#include "core/KeloWindowMessages.h"
#include "core/MessageDialog.h"
#include "core/StdRegistry.h"
#include "framework/BMTabSet.h"
#include "framework/Bilder.h"
#include "framework/KeloForms.h"
#include "framework/KeloItemData.h"
#include "framework/KeloVarAVLTree.h"
#include "search/SearchDialog.h"
#include "search/SearchDialogForm.h"
#include "search/SearchEngine.h"
#include "shell/Anwendung.h"
#include "shell/Datensicherungsdialog.h"
#include "shell/KeloOptionen.h"
#include "shell/Optionen.h"
#include "tests/support/Anzeigegroesse.h"

#include <QTreeWidgetItemIterator>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/support/DeliveredData.h"
#include "tests/support/UserInput.h"

#include <functional>
#include <memory>
#include <ostream>

namespace {

// The page of all kinds of control that the tests add to the delivered outline.
constexpr int KindsPage = 40;

// One row of the Optionen table for the kinds page. Its fields are bound, in the same order, to
// the parameters of the INSERT in AddKindsPage.
struct TTestOption
{
    int ID;
    const char *Name;
    const char *Type;
    const char *Format;
    // An empty QVariant is bound as a null bound. Only the Anzahl row sets bounds, 1 and 12, which
    // the "number within its bounds" case reaches exactly with 12.
    QVariant Min, Max;
    // The stored value as text before any change. The radio rows start at "1" and "0", so
    // Hochformat is checked and Querformat is not when the page opens.
    const char *Value;
    const char *Caption;
    // Design place and size in pixels at the design font. Both radio rows sit apart from the other
    // controls, at x 200, so the frame that holds them has to grow to cover both.
    int Left, Top, Width, Height;
};

// One row per control type the page builder is given: plain, integer and float edits, memo, pick
// list, check box, two radio buttons, file name and image. The IDs 101 to 110 serve only as keys
// for the inserted rows.
const TTestOption KindsRows[] = {
    {101, "Freitext", "TEdit", "", {}, {}, "alt", "Freitext:", 9, 24, 170, 21},
    {102, "Anzahl", "TEdit", "Integer", 1, 12, "4", "Anzahl:", 190, 24, 170, 21},
    {103, "Gebuehr", "TEdit", "Float", {}, {}, "2,50", "Geb\u00FChr:", 9, 69, 170, 21},
    {104, "Notizen", "TMemo", "", {}, {}, "", "Notizen:", 9, 114, 170, 50},
    {105, "Auswahlliste", "TPickList", "", {}, {}, "", "Auswahlliste:", 190, 114, 170, 50},
    {106, "Anzeigen", "TCheckBox", "", {}, {}, "0", "Anzeigen", 9, 180, 170, 17},
    {107, "Hochformat", "TRadioButton", "", {}, {}, "1", "Hochformat", 200, 200, 150, 17},
    {108, "Querformat", "TRadioButton", "", {}, {}, "0", "Querformat", 200, 240, 150, 17},
    {109, "Vorlage", "TFileName", "", {}, {}, "", "Vorlage:", 9, 220, 170, 21},
    {110, "Logo", "TImage", "", {}, {}, "", "Logo:", 9, 285, 60, 20},
};

// Each test gets its own temporary folder with a copy of the delivered databases, a message
// handler that records every text, and a file chooser that returns Chosen. Tests that need the
// practice's rows call Connect before Open; the window is built after the modules it is shown
// over.
class Optionen : public ::testing::Test
{
public:
    void SetUp() override
    {
        // A fatal assertion here stops the test before anything is copied into a folder that does
        // not exist.
        ASSERT_TRUE(Dir.isValid());
        // DataFolder keeps its trailing slash so file names can be appended by plain
        // concatenation, as in DataFolder + "KeloData.db"; chopped(1) drops the slash again for
        // the copy.
        DataFolder = Dir.filePath(QStringLiteral("Daten")) + QLatin1Char('/');
        ASSERT_NO_FATAL_FAILURE(CopyDeliveredData(DataFolder.chopped(1)));
        SetPlacementSettingsFile(QString());
        // Message boxes are not shown. Their text is appended to Messages and mrOk is returned at
        // once, so tests can count messages and search them; the handler in place before is kept
        // for TearDown.
        Previous = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons, int) {
            Messages << Text;
            return int(mrOk);
        });
        // Any Open button on a page receives Chosen as the picked path. Tests set Chosen before
        // clicking, and an empty Chosen plays a chooser that was left without a choice.
        TfmKeloOptionen::SetFileChooser([this](QWidget *, const QString &, const QString &, const QString &) {
            return Chosen;
        });
    }
    void TearDown() override
    {
        // Destruction runs in reverse order of creation: window, options module, data module.
        Window.reset();
        Options.reset();
        Daten.reset();
        // The static chooser is reset because its lambda captures this fixture, which is gone
        // after the test.
        TfmKeloOptionen::SetFileChooser({});
        SetMessageDialogHandler(Previous);
    }

    // The ini file lives in the temporary folder, not in DataFolder, so each test starts without
    // stored settings.
    QString SettingsFile() const { return Dir.filePath(QStringLiteral("Kelo.ini")); }

    void Connect(bool WithKindsPage = false)
    {
        // The kinds page is written into the files before the data module opens them, so the
        // module finds it among the delivered rows.
        if (WithKindsPage)
            AddKindsPage();
        // Opens both databases from DataFolder, with the temporary ini file as settings; the
        // ASSERT that follows expects the connection to succeed.
        Daten = std::make_unique<TADODatenModule>(SettingsFile(), DataFolder);
        ASSERT_TRUE(Daten->Connected());
        // The options module is built over the connected data module; Stored reads every option
        // back through it.
        Options = std::make_unique<TdmKeloOptions>(*Daten);
    }

    // Opens a connection of its own to the file at Path and binds Values to the query's parameters
    // by position. With {KindsPage, QVariant(), true}, :ID becomes 40, :Parent null and :Option
    // true.
    static void Exec(const QString &Path, const QString &Sql, const QVariantList &Values)
    {
        TADOConnection Connection;
        Connection.Open(Path);
        TADOQuery Query(&Connection);
        Query.SetSQL(Sql);
        for (int I = 0; I < Values.size(); ++I)
            Query.Parameters()[I].SetValue(Values.at(I));
        Query.ExecSQL();
    }

    void AddKindsPage()
    {
        const QString Data = DataFolder + QStringLiteral("KeloData.db");
        // A null ParentID puts node 40 at the top level of the outline.
        Exec(Data, QStringLiteral("INSERT INTO Optionsgliederung (OptionsgliederungsID, ParentID, Option) "
                                  "VALUES (:ID, :Parent, :Option)"),
             {KindsPage, QVariant(), true});
        // The caption "Alle Arten" goes into the German language database, keyed by the same
        // outline ID.
        Exec(DataFolder + QStringLiteral("DEU/KeloLng.db"),
             QStringLiteral("INSERT INTO Optionsgliederungsangaben (OptionsgliederungsID, Text) VALUES (:ID, :Text)"),
             {KindsPage, QStringLiteral("Alle Arten")});
        // Each row is stored on page 40 with the hint "Hinweis"; char pointers are read as UTF-8
        // so "Gebühr:" keeps its umlaut.
        for (const TTestOption &Row : KindsRows)
            Exec(Data,
                 QStringLiteral("INSERT INTO Optionen (OptionsID, OptionsgliederungsID, Name, Type, Format, Min, Max, "
                                "Value, Bezeichnung, Hinweis, Left, Top, Width, Height) VALUES (:ID, :Page, :Name, "
                                ":Type, :Format, :Min, :Max, :Value, :Bezeichnung, :Hinweis, :L, :T, :W, :H)"),
                 {Row.ID, KindsPage, QString::fromUtf8(Row.Name), QString::fromUtf8(Row.Type),
                  QString::fromUtf8(Row.Format), Row.Min, Row.Max, QString::fromUtf8(Row.Value),
                  QString::fromUtf8(Row.Caption), QStringLiteral("Hinweis"), Row.Left, Row.Top, Row.Width,
                  Row.Height});
    }

    // Replaces any earlier window; the reference stays valid until the next Open or TearDown.
    TfmOptionen &Open()
    {
        Window = std::make_unique<TfmOptionen>();
        return *Window;
    }

    // Searches only the direct children of the shown page's panel, by object name. It returns null
    // when the name is absent or the type differs; tests rely on that null to show that a control
    // is not on the page.
    template <typename T>
    T *Control(const QString &Name) const
    {
        return Window->PageWindow()->PagePanel()->findChild<T *>(Name, Qt::FindDirectChildrenOnly);
    }

    // Reads the option through the options module rather than from the control, so a test sees
    // what was written to the store.
    QString Stored(const QString &Name) const
    {
        QString Text;
        Options->OptionText(Name, Text);
        return Text;
    }

    // Tells three outcomes apart by marker text: no section, no value, or the value itself. A
    // database path that was refused expects "<kein Abschnitt>", since nothing was ever written to
    // that section.
    QString StoredSetting(const QString &Section, const QString &Name) const
    {
        TStdRegistry Registry(SettingsFile());
        // OpenKey is called with false, and a false result is taken to mean the section is not
        // there.
        if (!Registry.OpenKey(Section, false))
            return QStringLiteral("<kein Abschnitt>");
        return Registry.ValueExists(Name) ? Registry.ReadStringDef(Name, QString()) : QStringLiteral("<kein Wert>");
    }

    // A copy of the two databases in a folder of its own, as a practice moved elsewhere.
    QString SecondCopy(const QString &FileName)
    {
        // Both database copies go to one folder, "Zweitkopie", so a data copy and a picture copy
        // sit together like a practice moved elsewhere.
        const QString Folder = Dir.filePath(QStringLiteral("Zweitkopie"));
        QDir().mkpath(Folder);
        const QString Copy = Folder + QLatin1Char('/') + FileName;
        // The file is copied only the first time. QFile::copy does not overwrite an existing file,
        // so later calls in the same test return the same copy, including any change made to it.
        if (!QFileInfo(Copy).isFile()) {
            EXPECT_TRUE(QFile::copy(DataFolder + FileName, Copy));
            // Owner read and write are set so the copy can be opened for writing; the "an older
            // version" case updates a row in it.
            QFile::setPermissions(Copy, QFile::ReadOwner | QFile::WriteOwner);
        }
        return Copy;
    }

    // QTemporaryDir removes the folder and everything in it when the fixture is destroyed.
    QTemporaryDir Dir;
    QString DataFolder;
    std::unique_ptr<TADODatenModule> Daten;
    std::unique_ptr<TdmKeloOptions> Options;
    std::unique_ptr<TfmOptionen> Window;
    // Every message text in the order it came. Tests expect none, or exactly one.
    QStringList Messages;
    // Returned by the file chooser and, in the backup fixture, by the folder chooser as well.
    QString Chosen;
    TMessageDialogHandler Previous;
};

// Looks the tree item up by outline key in the window's index; null when the key is not there.
QTreeWidgetItem *Node(TfmOptionen &W, int Key)
{
    return W.Index()->GetTreeNode(Key);
}

// Walks the whole index and counts one per entry, built-in nodes included.
int IndexCount(TfmOptionen &W)
{
    int Count = 0;
    W.Index()->ForEach([&Count](TVarAVLNode *) { ++Count; });
    return Count;
}

// The TOptionNode stored with the tree item, or null when the item carries none.
const TOptionNode *Record(const QTreeWidgetItem *Item)
{
    return ItemDataAs<TOptionNode>(Item);
}

// Plays a user typing and then leaving the edit. setText alone does not emit editingFinished, and
// no focus change happens in these tests, so the signal is emitted by hand.
void Leave(QLineEdit *Edit, const QString &Text)
{
    Edit->setText(Text);
    emit Edit->editingFinished();
}

} // namespace

// --- The outline ----------------------------------------------------------------

struct TOutlineCase
{
    int Key;
    // A Parent of 0 means a top-level item, whose parent() is null in a QTreeWidget.
    int Parent;  // 0: top level
    // The expected TOptionNode::Kind, compared as given.
    int Kind;
    QString Text;
};

// Gives parameterised tests a readable description, e.g. "node 26 Brieffuß".
void PrintTo(const TOutlineCase &Case, std::ostream *Out)
{
    *Out << "node " << Case.Key << " " << Case.Text.toStdString();
}

class OptionenOutline : public Optionen, public ::testing::WithParamInterface<TOutlineCase>
{
};

// Checks the node's text, its stored key and kind, and that its parent is the same tree item found
// for the parent key.
TEST_P(OptionenOutline, NodeSitsUnderItsParentWithItsTextAndKind)
{
    Connect();
    TfmOptionen &W = Open();
    const TOutlineCase &Case = GetParam();
    QTreeWidgetItem *Item = Node(W, Case.Key);
    ASSERT_NE(Item, nullptr);
    EXPECT_EQ(Item->text(0), Case.Text);
    ASSERT_NE(Record(Item), nullptr);
    EXPECT_EQ(Record(Item)->Key, Case.Key);
    EXPECT_EQ(Record(Item)->Kind, Case.Kind);
    if (Case.Parent == 0)
        EXPECT_EQ(Item->parent(), nullptr);
    else
        EXPECT_EQ(Item->parent(), Node(W, Case.Parent));
}

// The four built-in keys form a Voreinstellungen node with three children. The other cases come
// from delivered rows, nested below rows such as 2, 3, 20 and 25.
INSTANTIATE_TEST_SUITE_P(
    Delivered, OptionenOutline,
    ::testing::Values(TOutlineCase{VoreinstellungenKey, 0, 0, QStringLiteral("Voreinstellungen")},
                      TOutlineCase{DatenbankenKey, VoreinstellungenKey, 4096, QStringLiteral("Datenbanken")},
                      TOutlineCase{TippsKey, VoreinstellungenKey, 4096, QStringLiteral("Tipps und Darstellung")},
                      TOutlineCase{DatensicherungKey, VoreinstellungenKey, 4096, QStringLiteral("Datensicherung")},
                      TOutlineCase{1, 0, 3840, QStringLiteral("Allgemein")},
                      TOutlineCase{3, 0, 0, QStringLiteral("Patientendaten")},
                      TOutlineCase{4, 3, 3840, QStringLiteral("Anrede und Versicherung")},
                      TOutlineCase{12, 2, 3840, QStringLiteral("E-Mail zu Terminen")},
                      TOutlineCase{20, 0, 0, QStringLiteral("Praxisdaten")},
                      TOutlineCase{26, 20, 3840, QStringLiteral("Brieffu\u00DF")},
                      TOutlineCase{30, 25, 3840, QStringLiteral("Mahnungen")}),
    KeloTest::PrintedName());

// When the window opens, outline row 1 is selected and its page is built, which the Waehrung edit
// found on the panel proves.
TEST_F(Optionen, OpensOnTheFirstOutlineRowAndCountsEveryRowOnce)
{
    Connect();
    TfmOptionen &W = Open();
    EXPECT_EQ(W.PageWindow()->OptionsgliederungsID(), 1);
    ASSERT_NE(W.trvOptionen->currentItem(), nullptr);
    EXPECT_EQ(W.trvOptionen->currentItem()->text(0), QStringLiteral("Allgemein"));
    // Four fixed nodes and the 24 delivered rows.
    EXPECT_EQ(IndexCount(W), 28);
    EXPECT_NE(Control<QLineEdit>(QStringLiteral("Waehrung")), nullptr);
}

// The outline shows every entry whole at each display size's font, even where
// the dialog must grow beyond its design width for it.
TEST_F(Optionen, TheOutlineShowsEveryEntryWholeAtEveryFontSize)
{
    Connect();
    // The application font is saved and set back at the end, since setFont changes every widget
    // made afterwards, in later tests too.
    const QFont Before = QApplication::font();
    // 8, 11 and 14 points are the font sizes PagePoints gives for the three display sizes.
    for (const int Points : {8, 11, 14}) {
        SCOPED_TRACE(std::to_string(Points) + " pt");
        QFont Font = Before;
        Font.setPointSize(Points);
        QApplication::setFont(Font);
        // A new dialog is built on each pass, so it is made under the font that was just set.
        TfmOptionenDlg Dialog;
        Dialog.show();
        // Processing events lets showing and layout finish before geometry is read.
        QCoreApplication::processEvents();
        QTreeWidget *Tree = Dialog.trvOptionen;
        const QFontMetrics Metrics(Tree->font());
        for (QTreeWidgetItemIterator It(Tree); *It; ++It) {
            const QRect Row = Tree->visualItemRect(*It);
            // The text's end is taken as the row's left edge plus the icon width plus the text's
            // advance, with no spacing added. With a left edge of 20, an icon of 16 and text of
            // 120, 156 must not exceed the viewport's width.
            const int End = Row.left() + Tree->iconSize().width() + Metrics.horizontalAdvance((*It)->text(0));
            EXPECT_LE(End, Tree->viewport()->width()) << (*It)->text(0).toStdString();
        }
    }
    QApplication::setFont(Before);
}

// Every page of the options shows each of its controls whole at each display
// size: the controls are placed at the page's design positions times the
// magnification, so the dialog has to make that room rather than cut off the
// right-hand column (the currency format, the letter folder) at "Groß".
struct TOptionPageSize
{
    TDimension Dimension;
    const char *Name;
};

void PrintTo(const TOptionPageSize &Case, std::ostream *Out) { *Out << Case.Name; }

// The display size is chosen after the base SetUp and before any window exists. On teardown the
// base first destroys the windows, and only then is the earlier size put back.
class OptionenPageSize : public Optionen, public ::testing::WithParamInterface<TOptionPageSize>
{
protected:
    void SetUp() override
    {
        Optionen::SetUp();
        Anzeige.Waehle(GetParam().Dimension);
    }
    void TearDown() override
    {
        Optionen::TearDown();
        Anzeige.Zurueck();
        Anzeige.Bilder.reset();
    }
    KeloTest::Anzeigegroesse Anzeige;
};

// Every visible direct child of the panel, on every node's page, must lie inside the "Optionen"
// area of the dialog.
TEST_P(OptionenPageSize, EveryControlOfEveryPageLiesInsideTheDialog)
{
    Connect();
    TfmOptionenDlg Dialog;
    Dialog.show();
    QCoreApplication::processEvents();
    const QWidget *Pages = Dialog.findChild<QWidget *>(QStringLiteral("Optionen"));
    ASSERT_NE(Pages, nullptr);
    for (QTreeWidgetItemIterator It(Dialog.trvOptionen); *It; ++It) {
        // Group nodes are visited too; selecting one keeps the page shown before, which is then
        // checked a second time.
        Dialog.trvOptionen->setCurrentItem(*It);
        QCoreApplication::processEvents();
        const QWidget *Panel = Dialog.PageWindow()->PagePanel();
        // Hidden children are skipped; only what the user sees is checked.
        for (const QWidget *Shown : Panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!Shown->isVisible())
                continue;
            // The control is mapped into the pages area's coordinates, so it can be compared with
            // Pages->rect(), whose origin is 0,0.
            const QRect Place(Shown->mapTo(Pages, QPoint(0, 0)), Shown->size());
            EXPECT_TRUE(Pages->rect().contains(Place))
                << (*It)->text(0).toStdString() << ": " << Shown->objectName().toStdString() << " at "
                << Place.x() << "," << Place.y() << " " << Place.width() << "x" << Place.height() << " in "
                << Pages->width() << "x" << Pages->height();
        }
    }
    // The grown dialog still fits the work area of a 1024 × 720 screen.
    EXPECT_LE(Dialog.minimumSizeHint().width(), 1024);
    // 680 px at most: the screen height less 40.
    EXPECT_LE(Dialog.minimumSizeHint().height(), 720 - 40);
}

// --- The pages at each display size -----------------------------------------------
//
// A page is drawn from design positions in the design's 8-point font. At each
// display size it takes that size's font, and its positions and sizes grow by
// the same measure: a text cut by its control, a label running into its field
// or a control pushed off the page is what a user at "Groß" would see.

namespace {

// Turns a display size into the font point size its pages must use. A value outside the switch
// gives 0, which fails every pointSize check.
int PagePoints(TDimension Dimension)
{
    switch (Dimension) {
    case dn16x16: return 8;
    case dn24x24: return 11;
    case dn32x32: return 14;
    }
    return 0;
}

// Every control of the shown page that a user reads or clicks, with its place
// on the page; the inner parts of a composite control count when they are
// placed by the page (the server choice), the inner parts of Qt's own
// controls (an edit's buttons, a view's viewport) never.
QList<QWidget *> PageControls(QWidget *Panel)
{
    QList<QWidget *> Controls;
    // A std::function is used so the lambda can call itself through the captured reference.
    std::function<void(QWidget *)> Walk = [&](QWidget *Parent) {
        for (QWidget *Child : Parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            // Unnamed widgets and widgets named with Qt's "qt_" prefix are not counted, nor are
            // hidden ones.
            if (!Child->isVisible() || Child->objectName().isEmpty() || Child->objectName().startsWith(QLatin1String("qt_")))
                continue;
            Controls << Child;
            // The walk does not descend into scroll areas or line edits, so their viewports and
            // inner buttons are never listed; frames and composite controls are descended into.
            if (!qobject_cast<QAbstractScrollArea *>(Child) && !qobject_cast<QLineEdit *>(Child))
                Walk(Child);
        }
    };
    Walk(Panel);
    return Controls;
}

// The rectangle in panel coordinates. mapTo works across any number of parent levels, as long as
// Control lies below Panel.
QRect PlaceOnPage(const QWidget *Control, const QWidget *Panel)
{
    return QRect(Control->mapTo(Panel, QPoint(0, 0)), Control->size());
}

// A frame always meets its own children. Overlapping skips such pairs, so a group box is not
// reported against its own buttons.
bool Nested(const QWidget *A, const QWidget *B)
{
    return A->isAncestorOf(B) || B->isAncestorOf(A);
}

// Why a control's text does not fit it in its font; empty when it does.
QString TextCut(const QWidget *Control)
{
    // The control's own font is measured, the font whose point size ExpectPageDrawnAt checks.
    const QFontMetrics Metrics(Control->font());
    // '&' marks a mnemonic and is not drawn, so it is removed before measuring; "&Öffnen" is
    // measured as "Öffnen".
    const auto Plain = [](QString Text) { return Text.remove(QLatin1Char('&')); };
    int Needed = 0;
    int NeededHeight = 0;
    int Width = Control->width();
    int Height = Control->height();
    if (auto *Label = qobject_cast<const QLabel *>(Control)) {
        // Empty and word-wrapped labels are not checked. For the others the contents rect is used,
        // which leaves out frame and margins.
        if (Label->text().isEmpty() || Label->wordWrap())
            return QString();
        Needed = Metrics.horizontalAdvance(Plain(Label->text()));
        NeededHeight = Metrics.height();
        Width = Label->contentsRect().width();
        Height = Label->contentsRect().height();
    } else if (qobject_cast<const QCheckBox *>(Control) || qobject_cast<const QRadioButton *>(Control)) {
        // For check boxes and radio buttons the size hint already includes the indicator, so it is
        // compared with the full width.
        Needed = Control->sizeHint().width();
        NeededHeight = Metrics.height();
    } else if (auto *Button = qobject_cast<const QPushButton *>(Control)) {
        const QStyle *Style = Button->style();
        // Text advance plus twice the margin and the frame width. With text of 60, a margin of 6
        // and a frame of 2, 76 px are needed.
        Needed = Metrics.horizontalAdvance(Plain(Button->text()))
                 + 2 * (Style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, Button)
                        + Style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Button));
        NeededHeight = Metrics.height();
    } else if (auto *Frame = qobject_cast<const QGroupBox *>(Control)) {
        // Title plus two average character widths; only one line of height is needed, however tall
        // the box is.
        Needed = Metrics.horizontalAdvance(Plain(Frame->title())) + 2 * Metrics.averageCharWidth();
        NeededHeight = Metrics.height();
    } else if (qobject_cast<const QLineEdit *>(Control)) {
        // Needed stays 0 for a line edit, so only its height can fail.
        NeededHeight = Metrics.height();
    } else {
        return QString();
    }
    // Both width and height must fit. A report reads, for example, "needs 120x17, has 100x17".
    if (Needed <= Width && NeededHeight <= Height)
        return QString();
    return QStringLiteral("needs %1x%2, has %3x%4").arg(Needed).arg(NeededHeight).arg(Width).arg(Height);
}

// The pairs of controls of each page that overlap, by page text.
using TOverlaps = QHash<QString, QSet<QString>>;

// The two names are ordered, so A/B and B/A give the same key and overlaps found in one dialog can
// be looked up from another.
QString PairName(const QWidget *A, const QWidget *B)
{
    return A->objectName() < B->objectName() ? A->objectName() + QLatin1Char('/') + B->objectName()
                                              : B->objectName() + QLatin1Char('/') + A->objectName();
}

// Each unordered pair is compared once, with J above I. Rectangles that only touch do not
// intersect, because a QRect's right edge is left + width - 1.
QSet<QString> Overlapping(QWidget *Panel)
{
    QSet<QString> Pairs;
    const QList<QWidget *> Controls = PageControls(Panel);
    for (int I = 0; I < Controls.size(); ++I)
        for (int J = I + 1; J < Controls.size(); ++J)
            if (!Nested(Controls[I], Controls[J])
                && PlaceOnPage(Controls[I], Panel).intersects(PlaceOnPage(Controls[J], Panel)))
                Pairs.insert(PairName(Controls[I], Controls[J]));
    return Pairs;
}

// The shown page in the font of its display size: every text whole in its
// control, every control on the page, no two controls over each other that
// the design keeps apart.
void ExpectPageDrawnAt(const QString &Page, QWidget *Panel, int Points, const QSet<QString> &DesignOverlaps)
{
    SCOPED_TRACE(Page.toStdString());
    const QList<QWidget *> Controls = PageControls(Panel);
    // A page with no controls would otherwise pass every loop below without a check.
    EXPECT_FALSE(Controls.isEmpty());
    for (const QWidget *Control : Controls) {
        const std::string Name = Control->objectName().toStdString();
        // A control with a pixel-sized font reports pointSize -1 and fails here too.
        EXPECT_EQ(Control->font().pointSize(), Points) << Name;
        const QString Cut = TextCut(Control);
        EXPECT_TRUE(Cut.isEmpty()) << Name << ": " << Cut.toStdString();
        const QRect Place = PlaceOnPage(Control, Panel);
        EXPECT_TRUE(Panel->rect().contains(Place))
            << Name << " at " << Place.x() << "," << Place.y() << " " << Place.width() << "x" << Place.height()
            << " on a page of " << Panel->width() << "x" << Panel->height();
    }
    // An overlap is accepted only when the same pair already overlaps on that page at the design
    // size.
    for (const QString &Pair : Overlapping(Panel))
        EXPECT_TRUE(DesignOverlaps.contains(Pair)) << Pair.toStdString() << " overlap only at this size";
}

// Nodes without a TOptionNode and group nodes are skipped, since a group shows no page of its own.
// Each page is selected by key, and events are processed before the visitor sees its panel.
template <typename TVisit>
void ForEveryPage(TfmOptionenDlg &Dialog, TVisit Visit)
{
    for (QTreeWidgetItemIterator It(Dialog.trvOptionen); *It; ++It) {
        const TOptionNode *Page = ItemDataAs<TOptionNode>(*It);
        if (!Page || Page->Kind == OptionNodeGroup)
            continue;
        Dialog.SelectNode(Page->Key);
        QCoreApplication::processEvents();
        Visit((*It)->text(0), Dialog.PageWindow()->PagePanel());
    }
}

} // namespace

TEST_P(OptionenPageSize, EveryPageTakesTheFontAndTheScaledPlacesOfTheDisplaySize)
{
    Connect();
    // The overlaps the design itself has (a frame behind its buttons) at
    // the design size, "Klein".
    TOverlaps Design;
    {
        // The design overlaps are gathered in a dialog of their own at Klein, inside a scope, so
        // that dialog is gone before the measured one is built.
        Anzeige.Waehle(dn16x16);
        TfmOptionenDlg Dialog;
        Dialog.show();
        QCoreApplication::processEvents();
        // Design overlaps are keyed by the page's tree text, the same key the measured pass looks
        // them up by.
        ForEveryPage(Dialog, [&](const QString &Page, QWidget *Panel) { Design.insert(Page, Overlapping(Panel)); });
        // The size under test is chosen again before the second dialog is built; that dialog reads
        // the size when it is constructed.
        Anzeige.Waehle(GetParam().Dimension);
    }
    TfmOptionenDlg Dialog;
    Dialog.show();
    QCoreApplication::processEvents();
    int Pages = 0;
    ForEveryPage(Dialog, [&](const QString &Page, QWidget *Panel) {
        ++Pages;
        // Design.value returns an empty set for a page with no entry, so any overlap on it is
        // reported.
        ExpectPageDrawnAt(Page, Panel, PagePoints(GetParam().Dimension), Design.value(Page));
    });
    // Four built-in pages would pass without the practice's own.
    EXPECT_GE(Pages, 20);
}

// The options window may stay open while the main window changes the
// display size (as a window of its own, not the modal dialog): the page it
// shows takes the new size as one opened at that size would.
TEST_P(OptionenPageSize, AnOpenPageFollowsAChangeOfTheDisplaySize)
{
    Connect();
    // 23 is the page with the IBAN and BIC edits in the bad-input cases.
    constexpr int BankPage = 23;
    QSize Room;
    {
        TfmOptionenDlg Fresh;
        Fresh.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(Fresh.SelectNode(BankPage));
        QCoreApplication::processEvents();
        // The reference: the panel's minimum size in a dialog opened directly at the size under
        // test, which SetUp chose.
        Room = Fresh.PageWindow()->PagePanel()->minimumSize();
    }
    // The window is opened at Klein; for the Klein parameter the change that follows goes from
    // Klein to Klein.
    Anzeige.Waehle(dn16x16);
    TfmOptionen &W = Open();
    W.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(W.SelectNode(BankPage));
    QCoreApplication::processEvents();
    QWidget *Panel = W.PageWindow()->PagePanel();
    // Overlaps of the same panel at Klein, the design size, taken before the change.
    const QSet<QString> Design = Overlapping(Panel);

    // As the main window announces it: every window that hears messages is told.
    Anzeige.Waehle(GetParam().Dimension);
    // Each widget that is a TMessageHandler gets the display-change notice, in the same form the
    // main window broadcasts it.
    for (QWidget *Widget : QApplication::allWidgets())
        if (dynamic_cast<TMessageHandler *>(Widget))
            SendMessage(Widget, WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY), NC_DISPLAYCHANGED);
    QCoreApplication::processEvents();

    // After the change the page's minimum size must equal that of a page opened at the new size.
    EXPECT_EQ(Panel->minimumSize(), Room);
    ExpectPageDrawnAt(W.trvOptionen->currentItem()->text(0), Panel, PagePoints(GetParam().Dimension), Design);
    const QFontMetrics Outline(W.trvOptionen->font());
    // The outline must also show every entry whole in its new font, measured as in the font-size
    // test.
    for (QTreeWidgetItemIterator It(W.trvOptionen); *It; ++It)
        EXPECT_LE(W.trvOptionen->visualItemRect(*It).left() + W.trvOptionen->iconSize().width()
                      + Outline.horizontalAdvance((*It)->text(0)),
                  W.trvOptionen->viewport()->width())
            << (*It)->text(0).toStdString();
}

INSTANTIATE_TEST_SUITE_P(DisplaySizes, OptionenPageSize,
                         ::testing::Values(TOptionPageSize{dn16x16, "Klein"}, TOptionPageSize{dn24x24, "Mittel"},
                                           TOptionPageSize{dn32x32, "Gross"}),
                         KeloTest::PrintedName());

// A page without its text row must not lend its text to the next page.
TEST_F(Optionen, TextsBelongToTheirPageEvenWhenATextRowIsMissing)
{
    // Removes the text row of outline key 2 before connecting, so the texts are read with a gap in
    // their rows.
    Exec(DataFolder + QStringLiteral("DEU/KeloLng.db"),
         QStringLiteral("DELETE FROM Optionsgliederungsangaben WHERE OptionsgliederungsID=:ID"), {2});
    Connect();
    TfmOptionen &W = Open();
    // Neighbouring nodes keep their own texts; node 2 falls back to its key, "2".
    EXPECT_EQ(Node(W, 3)->text(0), QStringLiteral("Patientendaten"));
    EXPECT_EQ(Node(W, 30)->text(0), QStringLiteral("Mahnungen"));
    EXPECT_EQ(Node(W, 2)->text(0), QStringLiteral("2"));
}

TEST_F(Optionen, WithoutConnectionOnlyTheBuiltInPagesAndDatenbankenIsShown)
{
    // The data module is built with false as the third argument, and no options module is made.
    Daten = std::make_unique<TADODatenModule>(SettingsFile(), DataFolder, false);
    TfmOptionen &W = Open();
    // Only the four built-in nodes are indexed.
    EXPECT_EQ(IndexCount(W), 4);
    // With no outline row 1, the window opens on Datenbanken, and its path edit is shown.
    EXPECT_EQ(W.PageWindow()->OptionsgliederungsID(), DatenbankenKey);
    EXPECT_NE(Control<QLineEdit>(QStringLiteral("KeloData_db")), nullptr);
}

TEST_F(Optionen, ChoosingTheShownNodeKeepsThePageAndAGroupKeepsItToo)
{
    Connect();
    TfmOptionen &W = Open();
    ASSERT_TRUE(W.SelectNode(21));
    // A QPointer turns null if the edit is deleted, so a rebuilt page makes the comparison fail
    // instead of reading a dangling pointer.
    QPointer<QLineEdit> Edit = Control<QLineEdit>(QStringLiteral("Praxisname"));
    ASSERT_NE(Edit, nullptr);
    Edit->setText(QStringLiteral("ungespeichert"));
    // A message of key 14 to the window selects the node unless it is selected.
    W.WindowMessage(WM_HOSTMESSAGE, MakeWParam(MK_GLIEDERUNGSKNOTEN, MA_SHOW), 21);
    EXPECT_EQ(Control<QLineEdit>(QStringLiteral("Praxisname")), Edit.data()) << "the page was rebuilt";
    EXPECT_EQ(Edit->text(), QStringLiteral("ungespeichert"));
    // 20 is a top-level grouping node. SelectNode succeeds, yet page 21 stays shown with the same
    // edit.
    ASSERT_TRUE(W.SelectNode(20));
    EXPECT_EQ(W.PageWindow()->OptionsgliederungsID(), 21) << "a grouping node has no page";
    EXPECT_EQ(Control<QLineEdit>(QStringLiteral("Praxisname")), Edit.data());
}

// --- Every kind of control stores on change ---------------------------------------

struct TKindCase
{
    QString Kind;
    QString Option;
    // Acts on the fixture after the kinds page is shown; Expected is compared with what Stored
    // reads back afterwards.
    std::function<void(Optionen &Test)> Change;
    QString Expected;
};

void PrintTo(const TKindCase &Case, std::ostream *Out)
{
    *Out << Case.Kind.toStdString() << " " << Case.Option.toStdString();
}

class OptionenKinds : public Optionen, public ::testing::WithParamInterface<TKindCase>
{
};

// Stands for the path of the file the case chose.
const QString ChosenPath = QStringLiteral("<gew\u00E4hlte Datei>");

// Each kind of control must write its option as soon as the change happens, with no message.
TEST_P(OptionenKinds, ChangeIsStoredAtOnce)
{
    Connect(true);
    TfmOptionen &W = Open();
    ASSERT_TRUE(W.SelectNode(KindsPage));
    GetParam().Change(*this);
    // Chosen is known only after Change has run, so cases expecting a chosen file carry the
    // ChosenPath marker instead of a path.
    EXPECT_EQ(Stored(GetParam().Option), GetParam().Expected == ChosenPath ? Chosen : GetParam().Expected);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

// 300 characters. The pick-list case expects the line cut to 255, the next line kept, and lines
// joined with CR LF.
const QString Long300 = QString(300, QLatin1Char('a'));

// Expected storing by kind: " 12 " is trimmed and accepted at its maximum, "1234,5" becomes
// "1.234,50", memo lines are joined with CR LF, a check box stores "1", and one click on
// Querformat stores "1" for it and "0" for Hochformat.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, OptionenKinds,
    ::testing::Values(
        TKindCase{QStringLiteral("edit"), QStringLiteral("Freitext"),
                  [](Optionen &T) { Leave(T.Control<QLineEdit>(QStringLiteral("Freitext")), QStringLiteral("neu")); },
                  QStringLiteral("neu")},
        TKindCase{QStringLiteral("number within its bounds"), QStringLiteral("Anzahl"),
                  [](Optionen &T) { Leave(T.Control<QLineEdit>(QStringLiteral("Anzahl")), QStringLiteral(" 12 ")); },
                  QStringLiteral("12")},
        TKindCase{QStringLiteral("money in the currency format"), QStringLiteral("Gebuehr"),
                  [](Optionen &T) { Leave(T.Control<QLineEdit>(QStringLiteral("Gebuehr")), QStringLiteral("1234,5")); },
                  QStringLiteral("1.234,50")},
        TKindCase{QStringLiteral("memo without final line break"), QStringLiteral("Notizen"),
                  [](Optionen &T) {
                      auto *Memo = T.Control<QPlainTextEdit>(QStringLiteral("Notizen"));
                      Memo->setPlainText(QStringLiteral("Zeile 1\nZeile 2"));
                      // setPlainText does not end editing, so StorePending is called to write what
                      // the memo holds.
                      T.Window->PageWindow()->StorePending();
                  },
                  QStringLiteral("Zeile 1\r\nZeile 2")},
        TKindCase{QStringLiteral("pick list line of 300 characters"), QStringLiteral("Auswahlliste"),
                  [](Optionen &T) {
                      auto *Memo = T.Control<QPlainTextEdit>(QStringLiteral("Auswahlliste"));
                      Memo->setPlainText(Long300 + QStringLiteral("\nBar"));
                      // The first line of 300 characters is stored as its first 255.
                      T.Window->PageWindow()->StorePending();
                  },
                  QString(255, QLatin1Char('a')) + QStringLiteral("\r\nBar")},
        TKindCase{QStringLiteral("check box"), QStringLiteral("Anzeigen"),
                  [](Optionen &T) { T.Control<QCheckBox>(QStringLiteral("Anzeigen"))->click(); }, QStringLiteral("1")},
        TKindCase{QStringLiteral("radio button chosen"), QStringLiteral("Querformat"),
                  [](Optionen &T) { T.Control<QRadioButton>(QStringLiteral("Querformat"))->click(); },
                  QStringLiteral("1")},
        TKindCase{QStringLiteral("radio button of the same set"), QStringLiteral("Hochformat"),
                  [](Optionen &T) { T.Control<QRadioButton>(QStringLiteral("Querformat"))->click(); },
                  QStringLiteral("0")},
        TKindCase{QStringLiteral("file name with Oeffnen"), QStringLiteral("Vorlage"),
                  [](Optionen &T) {
                      // The file is created first because the page refuses a file name that does
                      // not exist (see the PatientendatenMSWord case).
                      T.Chosen = T.Dir.filePath(QStringLiteral("Brief.doc"));
                      QFile File(T.Chosen);
                      ASSERT_TRUE(File.open(QIODevice::WriteOnly));
                      File.close();
                      // OpenButton gives the button that belongs to the edit; clicking it asks the
                      // stubbed chooser, which returns Chosen.
                      T.Window->PageWindow()->OpenButton(T.Control<QLineEdit>(QStringLiteral("Vorlage")))->click();
                  },
                  ChosenPath},
        TKindCase{QStringLiteral("picture with Oeffnen"), QStringLiteral("Logo"),
                  [](Optionen &T) {
                      T.Chosen = T.Dir.filePath(QStringLiteral("Logo.png"));
                      QImage Image(8, 8, QImage::Format_RGB32);
                      // An 8×8 red image saved as PNG, so the label can get a pixmap from it.
                      Image.fill(Qt::red);
                      ASSERT_TRUE(Image.save(T.Chosen));
                      T.Window->PageWindow()->OpenButton(T.Control<QLabel>(QStringLiteral("Logo")))->click();
                      // A readable picture must also appear in the label.
                      EXPECT_FALSE(T.Control<QLabel>(QStringLiteral("Logo"))->pixmap().isNull());
                  },
                  ChosenPath}),
    KeloTest::PrintedName());

// The chosen files are in the test's folder, so their stored paths are checked here.
TEST_F(Optionen, ChosenFilesAreStoredWithTheirFullPath)
{
    Connect(true);
    TfmOptionen &W = Open();
    ASSERT_TRUE(W.SelectNode(KindsPage));
    Chosen = Dir.filePath(QStringLiteral("Brief.doc"));
    QFile File(Chosen);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.close();
    auto *Vorlage = Control<QLineEdit>(QStringLiteral("Vorlage"));
    W.PageWindow()->OpenButton(Vorlage)->click();
    EXPECT_EQ(Stored(QStringLiteral("Vorlage")), Chosen);
    // The edit shows the path with native separators, so it is converted back before comparing.
    EXPECT_EQ(QDir::fromNativeSeparators(Vorlage->text()), Chosen);
    // A picture file that cannot be read leaves the picture empty; the path is kept.
    Chosen = Dir.filePath(QStringLiteral("kaputt.bmp"));
    QFile Broken(Chosen);
    ASSERT_TRUE(Broken.open(QIODevice::WriteOnly));
    // Bytes that are no image, saved under a .bmp name.
    Broken.write("kein Bild");
    Broken.close();
    auto *Logo = Control<QLabel>(QStringLiteral("Logo"));
    W.PageWindow()->OpenButton(Logo)->click();
    EXPECT_EQ(Stored(QStringLiteral("Logo")), Chosen);
    EXPECT_TRUE(Logo->pixmap().isNull());
}

TEST_F(Optionen, RadioButtonsShareOneFrameThatGrowsToCoverThem)
{
    Connect(true);
    TfmOptionen &W = Open();
    ASSERT_TRUE(W.SelectNode(KindsPage));
    const QList<QGroupBox *> Frames =
        W.PageWindow()->PagePanel()->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly);
    // Exactly one group box among the panel's direct children, so both radio buttons share it.
    ASSERT_EQ(Frames.size(), 1);
    EXPECT_EQ(Frames.first()->objectName(), QStringLiteral("rgAuswahl"));
    EXPECT_EQ(Frames.first()->title(), QStringLiteral("Auswahl"));
    auto *Hoch = Control<QRadioButton>(QStringLiteral("Hochformat"));
    auto *Quer = Control<QRadioButton>(QStringLiteral("Querformat"));
    // Frame and buttons are all direct children of the panel, so their geometries share one
    // coordinate system.
    EXPECT_TRUE(Frames.first()->geometry().contains(Hoch->geometry()));
    EXPECT_TRUE(Frames.first()->geometry().contains(Quer->geometry()));
    // The starting state comes from the stored values "1" and "0" in KindsRows.
    EXPECT_TRUE(Hoch->isChecked());
    EXPECT_FALSE(Quer->isChecked());
}

// --- Bad input ----------------------------------------------------------------------

struct TBadInputCase
{
    int Page;
    QString Option;
    QString Input;
    // Found at the very start of the message, between German quotation marks „ and “.
    QString Caption;  // the option as the message names it
    QString Reason;   // a piece of the message
};

void PrintTo(const TBadInputCase &Case, std::ostream *Out)
{
    *Out << Case.Option.toStdString() << " " << Case.Input.toStdString();
}

class OptionenBadInput : public Optionen, public ::testing::WithParamInterface<TBadInputCase>
{
};

TEST_P(OptionenBadInput, IsRefusedWithAMessageAndTheStoredValueStays)
{
    Connect();
    TfmOptionen &W = Open();
    const TBadInputCase &Case = GetParam();
    ASSERT_TRUE(W.SelectNode(Case.Page));
    auto *Edit = Control<QLineEdit>(Case.Option);
    ASSERT_NE(Edit, nullptr);
    // The stored value and the shown text are both taken before the input, since after a refusal
    // both must be as they were.
    const QString Before = Stored(Case.Option);
    const QString Shown = Edit->text();
    Leave(Edit, Case.Input);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().startsWith(QStringLiteral("\u201E") + Case.Caption + QStringLiteral("\u201C")))
        << Messages.first().toStdString();
    EXPECT_TRUE(Messages.first().contains(Case.Reason)) << Messages.first().toStdString();
    EXPECT_EQ(Stored(Case.Option), Before);
    EXPECT_EQ(Edit->text(), Shown);
    // Leaving the edit again asks nothing more.
    emit Edit->editingFinished();
    EXPECT_EQ(Messages.size(), 1);
}

// Refused inputs: numbers out of range (1–12, 0–23, 1–3650), a word and an empty field for
// numbers, an IBAN that is too short, a 22-character IBAN with wrong check digits, a 7-character
// BIC, a letter file that does not exist, and three broken currency formats.
INSTANTIATE_TEST_SUITE_P(
    Delivered, OptionenBadInput,
    ::testing::Values(
        TBadInputCase{2, QStringLiteral("Rhythmus"), QStringLiteral("13"), QStringLiteral("Zeitabschnitte je Stunde"),
                      QStringLiteral("ganze Zahl von 1 bis 12")},
        TBadInputCase{2, QStringLiteral("Rhythmus"), QStringLiteral("0"), QStringLiteral("Zeitabschnitte je Stunde"),
                      QStringLiteral("ganze Zahl von 1 bis 12")},
        TBadInputCase{2, QStringLiteral("Rhythmus"), QStringLiteral("vier"), QStringLiteral("Zeitabschnitte je Stunde"),
                      QStringLiteral("\u201Evier\u201C ist nicht zul\u00E4ssig")},
        TBadInputCase{2, QStringLiteral("Tagesanfang"), QStringLiteral("24"), QStringLiteral("Tagesbeginn (Stunde)"),
                      QStringLiteral("ganze Zahl von 0 bis 23")},
        TBadInputCase{2, QStringLiteral("Tagesanfang"), QString(), QStringLiteral("Tagesbeginn (Stunde)"),
                      QStringLiteral("ganze Zahl von 0 bis 23")},
        TBadInputCase{9, QStringLiteral("AngezeigteTage"), QStringLiteral("3651"), QStringLiteral("Angezeigte Tage"),
                      QStringLiteral("ganze Zahl von 1 bis 3650")},
        TBadInputCase{14, QStringLiteral("Mahngebuehr"), QStringLiteral("f\u00FCnf Euro"), QStringLiteral("Mahngeb\u00FChr 2. Mahnung"),
                      QStringLiteral("ist kein Betrag")},
        TBadInputCase{23, QStringLiteral("IBAN"), QStringLiteral("DE12 3456"), QStringLiteral("IBAN"),
                      QStringLiteral("ist keine g\u00FCltige IBAN. Eine IBAN aus DE hat 22 Zeichen")},
        TBadInputCase{23, QStringLiteral("IBAN"), QStringLiteral("DE89 3704 0044 0532 0130 01"), QStringLiteral("IBAN"),
                      QStringLiteral("Pr\u00FCfziffern stimmen nicht")},
        TBadInputCase{23, QStringLiteral("BIC"), QStringLiteral("COBADEF"), QStringLiteral("BIC"),
                      QStringLiteral("ist keine g\u00FCltige BIC")},
        TBadInputCase{27, QStringLiteral("PatientendatenMSWord"), QStringLiteral("/nicht/vorhanden/Brief.doc"),
                      QStringLiteral("Brief an einen Patienten"), QStringLiteral("gibt es nicht")},
        // The currency format is checked against its format language.
        TBadInputCase{1, QStringLiteral("Waehrungsformat"), QStringLiteral("abc"), QStringLiteral("W\u00E4hrungsformat"),
                      QStringLiteral("Platzhalter f\u00FCr die Ziffern")},
        TBadInputCase{1, QStringLiteral("Waehrungsformat"), QStringLiteral("#,##0.00;minus"),
                      QStringLiteral("W\u00E4hrungsformat"), QStringLiteral("negative Betr\u00E4ge")},
        TBadInputCase{1, QStringLiteral("Waehrungsformat"), QStringLiteral("\"EUR #,##0.00"),
                      QStringLiteral("W\u00E4hrungsformat"), QStringLiteral("nicht geschlossen")}),
    KeloTest::PrintedName());

TEST_F(Optionen, ACurrencyFormatStoredBeforeFormatsWereCheckedCountsAsNotChosen)
{
    Connect();
    // What an earlier version stored without a check.
    ASSERT_TRUE(Options->SetOption(QStringLiteral("Waehrungsformat"), QStringLiteral("abc")));
    LeseAnzeigeEinstellungen(*Options, *Daten);
    // An invalid stored format is replaced by "#,##0.00" when the display settings are read.
    EXPECT_EQ(AnzeigeEinstellungen().Waehrungsformat, QStringLiteral("#,##0.00"));
    ASSERT_TRUE(Options->SetOption(QStringLiteral("Waehrungsformat"), QStringLiteral("0.000")));
    LeseAnzeigeEinstellungen(*Options, *Daten);
    // A valid stored format, "0.000", is taken over as it is.
    EXPECT_EQ(AnzeigeEinstellungen().Waehrungsformat, QStringLiteral("0.000"));
    // Writes the default back and reads it in again, so the display settings that later tests see
    // hold the default format.
    ASSERT_TRUE(Options->SetOption(QStringLiteral("Waehrungsformat"), QStringLiteral("#,##0.00")));
    LeseAnzeigeEinstellungen(*Options, *Daten);
}

TEST_F(Optionen, TheCurrencyFormatShowsAnExampleAsItIsTypedAndIsStoredWhenValid)
{
    Connect();
    TfmOptionen &W = Open();
    // The window is shown and made active because QTest key clicks need a widget with focus.
    W.resize(700, 500);
    W.show();
    QApplication::setActiveWindow(&W);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&W));
    ASSERT_TRUE(W.SelectNode(1));
    auto *Edit = Control<QLineEdit>(QStringLiteral("Waehrungsformat"));
    auto *Beispiel = Control<QLabel>(QStringLiteral("laWaehrungsformatBeispiel"));
    ASSERT_NE(Edit, nullptr);
    ASSERT_NE(Beispiel, nullptr);
    // The example for the stored default: thousands separator, two decimals, EUR.
    EXPECT_EQ(Beispiel->text(), QStringLiteral("Beispiel: 1.234,50 EUR; -0,50 EUR"));
    Edit->setFocus(Qt::TabFocusReason);
    // Ctrl+A selects the whole text, so the typing that follows replaces it.
    QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
    KeloTest::TypeText(Edit, QStringLiteral("abc"));
    // The example updates on each keystroke and reports an invalid format before the edit is left.
    EXPECT_EQ(Beispiel->text(), QStringLiteral("Kein g\u00FCltiges Format"));
    QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
    KeloTest::TypeText(Edit, QStringLiteral("0.000"));
    // "0.000" has no thousands separator and three decimals: "1234,500 EUR".
    EXPECT_EQ(Beispiel->text(), QStringLiteral("Beispiel: 1234,500 EUR; -0,500 EUR"));
    // Return ends editing; the valid format is stored with no message.
    QTest::keyClick(Edit, Qt::Key_Return);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Stored(QStringLiteral("Waehrungsformat")), QStringLiteral("0.000"));
}

TEST_F(Optionen, ANumberIsStoredAsTheStoreWritesItAndAnnounced)
{
    Connect();
    TfmOptionen &W = Open();
    ASSERT_TRUE(W.SelectNode(2));
    auto *Edit = Control<QLineEdit>(QStringLiteral("Rhythmus"));
    // The leading space is dropped: " 6" is stored as "6", and the edit then shows the stored
    // form.
    Leave(Edit, QStringLiteral(" 6"));
    EXPECT_EQ(Stored(QStringLiteral("Rhythmus")), QStringLiteral("6"));
    EXPECT_EQ(Edit->text(), QStringLiteral("6"));
    EXPECT_TRUE(Messages.isEmpty());
}

// --- The built-in pages -------------------------------------------------------------

TEST_F(Optionen, DatenbankenListsTheTwoDatabaseFilesAndNoWorkgroupFile)
{
    Connect();
    TfmOptionen &W = Open();
    ASSERT_TRUE(W.SelectNode(DatenbankenKey));
    const QList<QLineEdit *> Edits =
        W.PageWindow()->PagePanel()->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    // Exactly two edits, picture database first, then data database; the comparison is by list
    // order.
    ASSERT_EQ(Edits.size(), 2);
    EXPECT_EQ(Edits[0]->objectName(), QStringLiteral("KeloPicture_db"));
    EXPECT_EQ(Edits[1]->objectName(), QStringLiteral("KeloData_db"));
    // With no setting stored, the edit shows the data database in DataFolder.
    EXPECT_EQ(QDir::fromNativeSeparators(Edits[1]->text()), DataFolder + QStringLiteral("KeloData.db"));
    EXPECT_EQ(Control<QLabel>(QStringLiteral("laKeloData_db"))->text(), QStringLiteral("KeloData.db:"));
    // The data database's edit comes with an Open button.
    EXPECT_NE(W.PageWindow()->OpenButton(Edits[1]), nullptr);
}

TEST_F(Optionen, AStoredPathWhoseFileWasDeletedShowsTheValueName)
{
    const QString Copy = SecondCopy(QStringLiteral("KeloData.db"));
    {
        // The registry object lives in its own scope, so the path is written before Connect reads
        // the settings.
        TStdRegistry Registry(SettingsFile());
        Registry.OpenKey(QStringLiteral("Voreinstellungen\\Datenbanken"), true);
        Registry.WriteString(QStringLiteral("KeloData.db"), Copy);
    }
    // The stored path now names a file that does not exist.
    ASSERT_TRUE(QFile::remove(Copy));
    Connect();
    TfmOptionen &W = Open();
    ASSERT_TRUE(W.SelectNode(DatenbankenKey));
    auto *Edit = Control<QLineEdit>(QStringLiteral("KeloData_db"));
    // Only the value name, "KeloData.db", is shown instead of the path that leads nowhere.
    EXPECT_EQ(Edit->text(), QStringLiteral("KeloData.db"));
    // Leaving it untouched is no change.
    emit Edit->editingFinished();
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_FALSE(W.ConnectionChanged());
}

struct TPathCase
{
    QString Name;
    // Makes the file to choose; returns its path.
    std::function<QString(Optionen &Test)> Make;
    // Whether the path is stored; if not, exactly one message must contain Reason.
    bool Accepted;
    QString Reason;  // a piece of the message when refused
};

void PrintTo(const TPathCase &Case, std::ostream *Out)
{
    *Out << Case.Name.toStdString();
}

class OptionenDatabasePath : public Optionen, public ::testing::WithParamInterface<TPathCase>
{
};

TEST_P(OptionenDatabasePath, IsCheckedBeforeItIsStored)
{
    Connect();
    TfmOptionen &W = Open();
    ASSERT_TRUE(W.SelectNode(DatenbankenKey));
    auto *Edit = Control<QLineEdit>(QStringLiteral("KeloData_db"));
    // The shown text before the choice; a refused path must leave it as it was.
    const QString Before = Edit->text();
    Chosen = GetParam().Make(*this);
    W.PageWindow()->OpenButton(Edit)->click();
    const QString Setting = StoredSetting(QStringLiteral("Voreinstellungen\\Datenbanken"), QStringLiteral("KeloData.db"));
    // A database choice never sets the display-size flag, accepted or not.
    EXPECT_FALSE(W.ComponentSizeChanged());
    if (GetParam().Accepted) {
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
        // An accepted path is written under the Datenbanken section as chosen, and the connection
        // counts as changed.
        EXPECT_EQ(Setting, Chosen);
        EXPECT_TRUE(W.ConnectionChanged());
    } else {
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages.first().contains(GetParam().Reason)) << Messages.first().toStdString();
        EXPECT_EQ(Edit->text(), Before);
        // A refused path creates no section at all in the settings file.
        EXPECT_EQ(Setting, QStringLiteral("<kein Abschnitt>"));
        EXPECT_FALSE(W.ConnectionChanged());
    }
    // The running connection is not touched by the check.
    EXPECT_EQ(QFileInfo(Daten->ADOCKeloDaten().FileName()).absoluteFilePath(),
              QFileInfo(DataFolder + QStringLiteral("KeloData.db")).absoluteFilePath());
}

// Choices: a second copy is accepted; 4096 bytes of 'x' cannot be connected; the picture database
// and a copy with its version set to "3.0" are the wrong database; a path in a folder that does
// not exist is refused.
INSTANTIATE_TEST_SUITE_P(
    Choices, OptionenDatabasePath,
    ::testing::Values(
        TPathCase{QStringLiteral("a second copy of the practice"),
                  [](Optionen &T) { return T.SecondCopy(QStringLiteral("KeloData.db")); },
                  true, QString()},
        TPathCase{QStringLiteral("a file that is no database"),
                  [](Optionen &T) {
                      auto &P = T;
                      // The foreign file gets the expected name, KeloData.db, in a folder of its
                      // own, so only its content can make it fail.
                      QDir().mkpath(P.Dir.filePath(QStringLiteral("Fremd")));
                      const QString Path = P.Dir.filePath(QStringLiteral("Fremd/KeloData.db"));
                      QFile File(Path);
                      EXPECT_TRUE(File.open(QIODevice::WriteOnly));
                      File.write(QByteArray(4096, 'x'));
                      return Path;
                  },
                  false, QStringLiteral("KeloData.db kann nicht verbunden werden.")},
        TPathCase{QStringLiteral("the picture database under the practice row"),
                  [](Optionen &T) {
                      return T.SecondCopy(QStringLiteral("KeloPicture.db"));
                  },
                  false, QStringLiteral("Falsche Datenbank oder falsche Version.")},
        TPathCase{QStringLiteral("an older version"),
                  [](Optionen &T) {
                      const QString Copy = T.SecondCopy(QStringLiteral("KeloData.db"));
                      // Changes the version row of the copy only; the running connection keeps the
                      // file in DataFolder.
                      Optionen::Exec(Copy, QStringLiteral("UPDATE EboSysDB SET Version=:V"), {QStringLiteral("3.0")});
                      return Copy;
                  },
                  false, QStringLiteral("Falsche Datenbank oder falsche Version.")},
        TPathCase{QStringLiteral("a missing file"),
                  [](Optionen &T) {
                      // Neither the folder nor the file exists.
                      return T.Dir.filePath(QStringLiteral("weg/KeloData.db"));
                  },
                  false, QStringLiteral("gibt es nicht")}),
    KeloTest::PrintedName());

TEST_F(Optionen, TippsUndDarstellungWithoutSettingsShowsBothTipsAndSmall)
{
    Connect();
    TfmOptionen &W = Open();
    ASSERT_TRUE(W.SelectNode(TippsKey));
    // With no stored settings both tip boxes are checked and Klein is chosen.
    EXPECT_TRUE(Control<QCheckBox>(QStringLiteral("Symbolleiste"))->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(QStringLiteral("Screentipps"))->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(QStringLiteral("Klein"))->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(QStringLiteral("Mittel"))->isChecked());
    // Object names are spelled without ß: "Gross" is found and "Groß" is not.
    EXPECT_EQ(Control<QRadioButton>(QStringLiteral("Gro\u00DF")), nullptr) << "names are spelled out";
    EXPECT_NE(Control<QRadioButton>(QStringLiteral("Gross")), nullptr);
}

TEST_F(Optionen, DisplaySizeAndTipsAreStoredAndOnlyTheSizeFlagIsSet)
{
    Connect();
    TfmOptionen &W = Open();
    ASSERT_TRUE(W.SelectNode(TippsKey));
    // Changing a tip is stored but does not set the display-size flag.
    Control<QCheckBox>(QStringLiteral("Screentipps"))->click();
    EXPECT_FALSE(W.ComponentSizeChanged());
    Control<QRadioButton>(QStringLiteral("Gross"))->click();
    const QString Section = QStringLiteral("Voreinstellungen\\Tipps und Darstellung");
    // Choosing Gross stores "3" under Komponenten.
    EXPECT_EQ(StoredSetting(Section, QStringLiteral("Komponenten")), QStringLiteral("3"));
    TStdRegistry Registry(SettingsFile());
    ASSERT_TRUE(Registry.OpenKey(Section, false));
    // The default passed is true, so reading false proves a false was written.
    EXPECT_FALSE(Registry.ReadBoolDef(QStringLiteral("Screentipps"), true));
    EXPECT_TRUE(W.ComponentSizeChanged());
    EXPECT_FALSE(W.ConnectionChanged());
    // Shown again, the page reads what was stored.
    ASSERT_TRUE(W.SelectNode(1));
    ASSERT_TRUE(W.SelectNode(TippsKey));
    EXPECT_TRUE(Control<QRadioButton>(QStringLiteral("Gross"))->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(QStringLiteral("Screentipps"))->isChecked());
}

// --- The main window after the dialog -----------------------------------------------

TEST_F(Optionen, MainWindowReconnectsToTheChosenCopyAndAppliesTheSize)
{
    Connect();
    const QString Copy = SecondCopy(QStringLiteral("KeloData.db"));
    TfmAnwendung Frame(Daten->Connected());
    // The registered function runs the dialog script (new database copy, Mittel, OK) and returns
    // both flags, read after the dialog is closed; ShowOptions calls it.
    Frame.RegisterOptions(&TfmOptionenDlg::staticMetaObject, [&](QWidget *Parent) {
        TfmOptionenDlg Dialog(Parent);
        EXPECT_TRUE(Dialog.SelectNode(DatenbankenKey));
        auto *Edit = Dialog.PageWindow()->PagePanel()->findChild<QLineEdit *>(QStringLiteral("KeloData_db"));
        Chosen = Copy;
        Dialog.PageWindow()->OpenButton(Edit)->click();
        EXPECT_TRUE(Dialog.SelectNode(TippsKey));
        Dialog.PageWindow()->PagePanel()->findChild<QRadioButton *>(QStringLiteral("Mittel"))->click();
        Dialog.btnOk->click();
        Dialog.close();
        return TOptionenErgebnis{Dialog.ConnectionChanged(), Dialog.ComponentSizeChanged()};
    });
    Frame.ShowOptions();
    // After the options the frame is connected again, now to the copy, and Mittel gives display
    // size 2.
    EXPECT_TRUE(Frame.connected());
    EXPECT_EQ(QFileInfo(Daten->ADOCKeloDaten().FileName()).absoluteFilePath(), QFileInfo(Copy).absoluteFilePath());
    EXPECT_EQ(Frame.displaySize(), 2);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

// What an edit holds when the dialog closes is not lost.
TEST_F(Optionen, ClosingTheDialogStoresTheEditThatStillHasTheFocus)
{
    Connect();
    // The dialog is never shown and the text is never left, so only closing can store it.
    TfmOptionenDlg Dialog;
    ASSERT_TRUE(Dialog.SelectNode(21));
    auto *Edit = Dialog.PageWindow()->PagePanel()->findChild<QLineEdit *>(QStringLiteral("Praxisname"));
    Edit->setText(QStringLiteral("Praxis am Markt"));
    // Even Abbrechen stores the text still in the edit.
    Dialog.btnAbbrechen->click();
    EXPECT_EQ(Stored(QStringLiteral("Praxisname")), QStringLiteral("Praxis am Markt"));
}

TEST_F(Optionen, TheSearchDialogSearchesTheOutline)
{
    Connect();
    TfmOptionen &W = Open();
    TSearchDialog *Search = W.OptionsSearch();
    ASSERT_NE(Search, nullptr);
    // One search region, "Optionen", over the outline tree, with a single entry, "Übersicht".
    ASSERT_EQ(Search->SearchRegions().size(), 1);
    EXPECT_EQ(Search->SearchRegions().first().first, QStringLiteral("Optionen"));
    TSearchRegion *Region = Search->SearchRegions().first().second;
    EXPECT_EQ(Region->Control(), W.trvOptionen);
    ASSERT_EQ(Region->Items().size(), 1);
    EXPECT_EQ(Region->Items().first().first, QString::fromUtf8("\u00DCbersicht"));
    // The window hands out the same search dialog object both ways.
    EXPECT_EQ(W.SearchDialog(), Search);
}

TEST_F(Optionen, SearchingForAPageSelectsItsNodeAndShowsThePage)
{
    Connect();
    TfmOptionen &W = Open();
    W.show();
    TSearchDialog *Search = W.OptionsSearch();
    Search->OnCreateDlg = [](TfmSearchDlg *Form) {
        // A zero timer defers the script until control is inside the form's own event loop.
        QTimer::singleShot(0, Form, [Form] {
            Form->cmbSearchRegion->setCurrentIndex(0);
            // The lower-case "kontakt" finds the node "Kontakt", so case does not count in the
            // search.
            Form->cmbSearchItem->setEditText(QStringLiteral("kontakt"));
            Form->btnSuchen->click();
            Form->btnOK->click();
        });
    };
    W.RunSearchDialog();
    ASSERT_NE(W.trvOptionen->currentItem(), nullptr);
    EXPECT_EQ(W.trvOptionen->currentItem()->text(0), QStringLiteral("Kontakt"));
    // The found node's page, 22, is built, with its phone edit.
    EXPECT_EQ(W.PageWindow()->OptionsgliederungsID(), 22);
    EXPECT_NE(Control<QLineEdit>(QStringLiteral("PraxisTelefon")), nullptr);
}

// A path typed but not yet left is stored under its own page when another
// built-in page is chosen.
TEST_F(Optionen, APathStillInItsEditIsStoredWhenTheOtherBuiltInPageIsChosen)
{
    Connect();
    const QString Copy = SecondCopy(QStringLiteral("KeloData.db"));
    TfmOptionen &W = Open();
    ASSERT_TRUE(W.SelectNode(DatenbankenKey));
    // The copy's path is typed with native separators and not left.
    Control<QLineEdit>(QStringLiteral("KeloData_db"))->setText(QDir::toNativeSeparators(Copy));
    ASSERT_TRUE(W.SelectNode(TippsKey));
    // The pending path is stored on switching pages, in forward-slash form equal to Copy.
    EXPECT_EQ(StoredSetting(QStringLiteral("Voreinstellungen\\Datenbanken"), QStringLiteral("KeloData.db")), Copy);
    EXPECT_TRUE(W.ConnectionChanged());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Optionen, ABookmarkedPageIsShownFirstTheNextTime)
{
    Connect();
    {
        TfmOptionen &W = Open();
        ASSERT_TRUE(W.SelectNode(22));
        // Adds a bookmark tab for the shown page, Kontakt, which becomes the current tab.
        W.tbtnBMOptionen->click();
        ASSERT_EQ(W.bmtsBMOptionen->count(), 1);
        EXPECT_EQ(W.bmtsBMOptionen->Text(0), QStringLiteral("Kontakt"));
        EXPECT_EQ(W.bmtsBMOptionen->TabIndex(), 0);
        ASSERT_TRUE(W.SelectNode(1));
        // Showing a page without a bookmark leaves no tab current.
        EXPECT_EQ(W.bmtsBMOptionen->TabIndex(), -1) << "no tab for a page without bookmark";
        // The first window is destroyed before the second opens; the bookmark has to outlast it.
        Window.reset();
    }
    TfmOptionen &Again = Open();
    ASSERT_EQ(Again.bmtsBMOptionen->count(), 1);
    // The next window opens on the bookmarked page 22 instead of row 1.
    EXPECT_EQ(Again.PageWindow()->OptionsgliederungsID(), 22);
    ASSERT_NE(Again.trvOptionen->currentItem(), nullptr);
    EXPECT_EQ(Again.trvOptionen->currentItem()->text(0), QStringLiteral("Kontakt"));
}

// --- The automatic backup's page -----------------------------------------------------

namespace {

// Object names of the folder edit and the keep-count edit on the backup page.
const QString FolderEdit = QStringLiteral("OrdnerfuerdieDatensicherung");
const QString KeepEdit = QStringLiteral("Sicherungenbehalten");

// Adds a folder-chooser stub that returns Chosen, like the file chooser, and helpers that write
// and read the automatic backup's settings directly.
class OptionenDatensicherung : public Optionen
{
public:
    void SetUp() override
    {
        Optionen::SetUp();
        // Set after the base SetUp and cleared before the base TearDown, since the lambda captures
        // this fixture.
        TfmKeloOptionen::SetFolderChooser([this](QWidget *, const QString &, const QString &) { return Chosen; });
    }
    void TearDown() override
    {
        TfmKeloOptionen::SetFolderChooser({});
        Optionen::TearDown();
    }

    // A folder that exists, below the test's folder.
    QString Folder(const QString &Name) const
    {
        const QString Path = Dir.filePath(Name);
        QDir().mkpath(Path);
        return QFileInfo(Path).absoluteFilePath();
    }

    // Writes the settings the way the backup module does, before Connect and OpenPage, so the page
    // opens showing them.
    void Preset(Datensicherung::TAutomatik Automatik, const QString &Ordner, int Behalten)
    {
        Datensicherung::TAutoEinstellungen Auto;
        Auto.Automatik = Automatik;
        Auto.Ordner = Ordner;
        Auto.Behalten = Behalten;
        Datensicherung::SchreibeAutoEinstellungen(SettingsFile(), Auto);
    }

    // EXPECT instead of ASSERT, since this helper returns a reference and cannot return early.
    TfmOptionen &OpenPage()
    {
        TfmOptionen &W = Open();
        EXPECT_TRUE(W.SelectNode(DatensicherungKey));
        return W;
    }

    // Reads the settings the same way the automatic backup does.
    Datensicherung::TAutoEinstellungen Read() const { return Datensicherung::LiesAutoEinstellungen(SettingsFile()); }
};

struct TBackupPageCase
{
    const char *Name;
    std::function<void(OptionenDatensicherung &)> Change;
    Datensicherung::TAutomatik Automatik;
    // Resolved through Folder, so the same absolute form is compared.
    const char *Ordner;  // below the test's folder; "" none
    int Behalten;
};

void PrintTo(const TBackupPageCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class OptionenDatensicherungChange : public OptionenDatensicherung,
                                     public ::testing::WithParamInterface<TBackupPageCase>
{
};

} // namespace

// Every change on the page is stored at once where the automatic backup reads it.
TEST_P(OptionenDatensicherungChange, IsStoredWhereTheAutomaticBackupReadsIt)
{
    // Every case starts from Nie, folder "Alt" and 5 to keep, so a field a case did not touch must
    // still hold these values.
    Preset(Datensicherung::TAutomatik::Nie, Folder(QStringLiteral("Alt")), 5);
    Connect();
    OpenPage();
    GetParam().Change(*this);
    const Datensicherung::TAutoEinstellungen Auto = Read();
    EXPECT_EQ(Auto.Automatik, GetParam().Automatik);
    EXPECT_EQ(Auto.Ordner, Folder(QString::fromUtf8(GetParam().Ordner)));
    EXPECT_EQ(Auto.Behalten, GetParam().Behalten);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    // Shown again, the page shows what was stored.
    ASSERT_TRUE(Window->SelectNode(TippsKey));
    ASSERT_TRUE(Window->SelectNode(DatensicherungKey));
    EXPECT_EQ(QDir::fromNativeSeparators(Control<QLineEdit>(FolderEdit)->text()), Auto.Ordner);
    EXPECT_EQ(Control<QLineEdit>(KeepEdit)->text(), QString::number(Auto.Behalten));
}

// Changes: each frequency; keep counts "12" and " 1 ", trimmed; a typed folder; a folder from the
// button; and an empty choice, which keeps "Alt".
INSTANTIATE_TEST_SUITE_P(
    Changes, OptionenDatensicherungChange,
    ::testing::Values(
        TBackupPageCase{"daily chosen",
                        [](OptionenDatensicherung &T) { T.Control<QRadioButton>(QStringLiteral("Taeglich"))->click(); },
                        Datensicherung::TAutomatik::Taeglich, "Alt", 5},
        TBackupPageCase{"weekly chosen",
                        [](OptionenDatensicherung &T) {
                            T.Control<QRadioButton>(QStringLiteral("Woechentlich"))->click();
                        },
                        Datensicherung::TAutomatik::Woechentlich, "Alt", 5},
        TBackupPageCase{"weekly then never",
                        [](OptionenDatensicherung &T) {
                            T.Control<QRadioButton>(QStringLiteral("Woechentlich"))->click();
                            T.Control<QRadioButton>(QStringLiteral("Nie"))->click();
                        },
                        Datensicherung::TAutomatik::Nie, "Alt", 5},
        TBackupPageCase{"keep count typed",
                        [](OptionenDatensicherung &T) { Leave(T.Control<QLineEdit>(KeepEdit), QStringLiteral("12")); },
                        Datensicherung::TAutomatik::Nie, "Alt", 12},
        TBackupPageCase{"keep count with spaces",
                        [](OptionenDatensicherung &T) { Leave(T.Control<QLineEdit>(KeepEdit), QStringLiteral(" 1 ")); },
                        Datensicherung::TAutomatik::Nie, "Alt", 1},
        TBackupPageCase{"folder typed",
                        [](OptionenDatensicherung &T) {
                            // The folder is typed with native separators; the stored form must
                            // equal the absolute path Folder returns.
                            Leave(T.Control<QLineEdit>(FolderEdit),
                                  QDir::toNativeSeparators(T.Folder(QStringLiteral("USB/Sicherung"))));
                        },
                        Datensicherung::TAutomatik::Nie, "USB/Sicherung", 5},
        TBackupPageCase{"folder chosen with the button",
                        [](OptionenDatensicherung &T) {
                            T.Chosen = T.Folder(QStringLiteral("Netz"));
                            auto *Edit = T.Control<QLineEdit>(FolderEdit);
                            T.Window->PageWindow()->OpenButton(Edit)->click();
                        },
                        Datensicherung::TAutomatik::Nie, "Netz", 5},
        TBackupPageCase{"choosing no folder keeps the old one",
                        [](OptionenDatensicherung &T) {
                            // An empty result from the chooser leaves the stored folder as it was.
                            T.Chosen.clear();
                            auto *Edit = T.Control<QLineEdit>(FolderEdit);
                            T.Window->PageWindow()->OpenButton(Edit)->click();
                        },
                        Datensicherung::TAutomatik::Nie, "Alt", 5}),
    KeloTest::PrintedName());

namespace {

struct TBackupBadInput
{
    const char *Name;
    bool FolderField;    // else the keep count
    // Replaced by Dir.path() before typing.
    const char *Typed;   // "@" stands for the test's folder
    const char *Caption; // named in the message
    const char *Why;     // part of the message
};

void PrintTo(const TBackupBadInput &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class OptionenDatensicherungBadInput : public OptionenDatensicherung,
                                       public ::testing::WithParamInterface<TBackupBadInput>
{
};

} // namespace

TEST_P(OptionenDatensicherungBadInput, IsRefusedNamingTheSettingAndTheStoredValueStays)
{
    const QString Old = Folder(QStringLiteral("Alt"));
    // Preset to Taeglich, "Alt" and 4; a refused input must leave all three in place.
    Preset(Datensicherung::TAutomatik::Taeglich, Old, 4);
    Connect();
    OpenPage();
    const TBackupBadInput &Case = GetParam();
    auto *Edit = Control<QLineEdit>(Case.FolderField ? FolderEdit : KeepEdit);
    ASSERT_NE(Edit, nullptr);
    const QString Shown = Edit->text();
    // "@/Kelo.ini" names a file that exists, since Preset wrote the settings there.
    Leave(Edit, QString::fromUtf8(Case.Typed).replace(QLatin1Char('@'), Dir.path()));
    ASSERT_EQ(Messages.size(), 1);
    // The setting's caption must appear in German quotation marks anywhere in the message.
    EXPECT_TRUE(Messages.first().contains(QStringLiteral("\u201E%1\u201C").arg(QString::fromUtf8(Case.Caption))))
        << Messages.first().toStdString();
    EXPECT_TRUE(Messages.first().contains(QString::fromUtf8(Case.Why))) << Messages.first().toStdString();
    // The edit goes back to its text from before the input.
    EXPECT_EQ(Edit->text(), Shown);
    const Datensicherung::TAutoEinstellungen Auto = Read();
    EXPECT_EQ(Auto.Ordner, Old);
    EXPECT_EQ(Auto.Behalten, 4);
    EXPECT_EQ(Auto.Automatik, Datensicherung::TAutomatik::Taeglich);
    // Nothing is left to store when the page goes.
    Window->PageWindow()->StorePending();
    EXPECT_EQ(Messages.size(), 1);
}

// Refused: a folder of blanks, a folder that does not exist, a file in place of a folder, and keep
// counts of 0, -3, 1000, "zehn", "2,5" and empty, outside whole numbers 1 to 999.
INSTANTIATE_TEST_SUITE_P(
    Refused, OptionenDatensicherungBadInput,
    ::testing::Values(
        TBackupBadInput{"no folder", true, "  ", "Ordner f\u00FCr die Datensicherung", "Bitte w\u00E4hlen Sie einen Ordner"},
        TBackupBadInput{"missing folder", true, "@/gibt/es/nicht", "Ordner f\u00FCr die Datensicherung",
                        "gibt es nicht"},
        TBackupBadInput{"a file instead of a folder", true, "@/Kelo.ini", "Ordner f\u00FCr die Datensicherung",
                        "gibt es nicht"},
        TBackupBadInput{"keep none", false, "0", "Sicherungen behalten", "ganze Zahl von 1 bis 999"},
        TBackupBadInput{"keep negative", false, "-3", "Sicherungen behalten", "ganze Zahl von 1 bis 999"},
        TBackupBadInput{"keep too many", false, "1000", "Sicherungen behalten", "ganze Zahl von 1 bis 999"},
        TBackupBadInput{"keep not a number", false, "zehn", "Sicherungen behalten", "ganze Zahl von 1 bis 999"},
        TBackupBadInput{"keep a fraction", false, "2,5", "Sicherungen behalten", "ganze Zahl von 1 bis 999"},
        TBackupBadInput{"keep empty", false, "", "Sicherungen behalten", "ganze Zahl von 1 bis 999"}),
    KeloTest::PrintedName());

TEST_F(OptionenDatensicherung, WithoutSettingsThePageShowsNeverNoFolderAndTheDefaultCount)
{
    Connect();
    OpenPage();
    // With no settings: Nie, an empty folder, 5 to keep, and the frequencies in frame
    // rgAutomatisch.
    EXPECT_TRUE(Control<QRadioButton>(QStringLiteral("Nie"))->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(QStringLiteral("Taeglich"))->isChecked());
    EXPECT_EQ(Control<QLineEdit>(FolderEdit)->text(), QString());
    EXPECT_EQ(Control<QLineEdit>(KeepEdit)->text(), QStringLiteral("5"));
    EXPECT_NE(Control<QGroupBox>(QStringLiteral("rgAutomatisch")), nullptr);
}

// A daily backup without a folder would never run, silently.
TEST_F(OptionenDatensicherung, ChoosingDailyWithoutAFolderIsStoredAndWarnedAbout)
{
    Connect();
    OpenPage();
    Control<QRadioButton>(QStringLiteral("Taeglich"))->click();
    // Daily is stored even without a folder, with a single message that names the folder.
    EXPECT_EQ(Read().Automatik, Datensicherung::TAutomatik::Taeglich);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains(QStringLiteral("Ordner"))) << Messages.first().toStdString();
    // Without a folder the backup is not due.
    EXPECT_FALSE(Datensicherung::AutomatischFaellig(Read(), QDate(2026, 3, 2)));
}

// What the page stores makes the automatic backup due and write into the folder.
TEST_F(OptionenDatensicherung, ThePageSettingsDriveTheAutomaticBackup)
{
    Connect();
    OpenPage();
    const QString Target = Folder(QStringLiteral("Ziel"));
    // Typed target folder, weekly, and 1 to keep, each stored with no message.
    Leave(Control<QLineEdit>(FolderEdit), Target);
    Control<QRadioButton>(QStringLiteral("Woechentlich"))->click();
    Leave(Control<QLineEdit>(KeepEdit), QStringLiteral("1"));
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    const QDate Heute(2026, 3, 2);
    // The stored settings make the backup due on the chosen day.
    ASSERT_TRUE(Datensicherung::AutomatischFaellig(Read(), Heute));
    // Two older backups in the folder: only the newest one is kept.
    for (const char *Old : {"KeloBackup-2020-01-01-0800.kelobak", "KeloBackup-2020-02-01-0800.kelobak"}) {
        QFile File(Target + QLatin1Char('/') + QString::fromLatin1(Old));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    }
    // Returns the path of the backup it wrote.
    const QString Written = Datensicherung::AutomatischSichern(SettingsFile(), DataFolder, QString(), Heute);
    EXPECT_EQ(QFileInfo(Written).absolutePath(), Target);
    // With 1 to keep, only the new file is left; both older ones are removed.
    EXPECT_EQ(QDir(Target).entryList(QDir::Files), QStringList{QFileInfo(Written).fileName()});
    // Weekly: not due six days later, due again seven days later.
    EXPECT_FALSE(Datensicherung::AutomatischFaellig(Read(), Heute.addDays(6)));
    EXPECT_TRUE(Datensicherung::AutomatischFaellig(Read(), Heute.addDays(7)));
}

// The backup dialog and the page show and store the same values.
TEST_F(OptionenDatensicherung, TheBackupDialogAndThePageShareTheValues)
{
    Connect();
    OpenPage();
    const QString Target = Folder(QStringLiteral("Gemeinsam"));
    Leave(Control<QLineEdit>(FolderEdit), Target);
    Control<QRadioButton>(QStringLiteral("Taeglich"))->click();
    Leave(Control<QLineEdit>(KeepEdit), QStringLiteral("7"));
    {
        TfmDatensicherung Dialog(DataFolder, SettingsFile());
        EXPECT_EQ(QDir::fromNativeSeparators(Dialog.Ordner()->text()), Target);
        // In the dialog, index 1 of the frequency box is the daily setting the page chose.
        EXPECT_EQ(Dialog.Automatik()->currentIndex(), 1);
        EXPECT_EQ(Dialog.Behalten()->value(), 7);
        // Index 2 is weekly; AutomatikSpeichern writes the dialog's values, and the dialog is gone
        // at the end of the scope.
        Dialog.Automatik()->setCurrentIndex(2);
        Dialog.Behalten()->setValue(3);
        Dialog.AutomatikSpeichern();
    }
    // Leaving the page and coming back makes it read what the dialog stored: weekly, 3, and the
    // same folder.
    ASSERT_TRUE(Window->SelectNode(TippsKey));
    ASSERT_TRUE(Window->SelectNode(DatensicherungKey));
    EXPECT_TRUE(Control<QRadioButton>(QStringLiteral("Woechentlich"))->isChecked());
    EXPECT_EQ(Control<QLineEdit>(KeepEdit)->text(), QStringLiteral("3"));
    EXPECT_EQ(QDir::fromNativeSeparators(Control<QLineEdit>(FolderEdit)->text()), Target);
}
