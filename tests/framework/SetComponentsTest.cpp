/*
 * Checks how texts from the language database reach a form's widgets, actions, menus and data
 * sets. The fixture stores rows keyed by "form\component" paths, where a "*\" path serves every
 * form, and opens the module so its component index holds them. Each test builds a widget tree and
 * calls SetComponents or a ComponentTexts helper, then compares captions, hints, headers, tabs and
 * items. Further tests cover how a widget's path is found, reloading without a language
 * connection, and how a hint is split at its first bar into tooltip and status text.
 */
#include "tests/core/DatenModulFixture.h"

#include "core/MemoryDataSet.h"
#include "framework/ComponentTexts.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A small window built the way the program's windows are: every component
// named, texts from the language database.
class SetComponents : public DatenModulFixture
{
protected:
    void SetUp() override
    {
        // The base fixture runs first because it provides languagePath, execOn and module, which
        // the rest of this method uses.
        DatenModulFixture::SetUp();
        // Each row is Component, Caption, Hint. A caption with several lines gives one line per
        // column, tab, page, combo item or radio item. For rgArt the first line is the group's
        // title and the rest become its two buttons.
        const QList<QStringList> rows = {
            {"fmTest", "Testfenster", ""},
            {"fmTest\\laName", "&Name:", "Der Name des Patienten"},
            {"fmTest\\btnOK", "Übernehmen", "Speichert"},
            {"fmTest\\lvListe", "Datum\nBeschreibung\nBetrag\nÜberzählig", ""},
            {"fmTest\\tabsSeiten", "Diagnose\nTherapie", ""},
            {"fmTest\\pgcSeiten", "Erste\nZweite", ""},
            {"fmTest\\tsDritte", "Dritte", ""},
            {"fmTest\\edtName", "Darf nicht erscheinen", "Nachname eingeben"},
            {"fmTest\\itmNeu", "&Neu", "Neuer Eintrag"},
            {"fmTest\\cbAuswahl", "eins\ntwo", ""},
            {"fmTest\\rgArt", "Art\nDiagnose\nTherapie", ""},
            {"fmTest\\mnuDatei", "&Datei", ""},
            {"*\\laUeberall", "Auf jedem Fenster", ""},
            {"fmTest\\dsDaten", "Daten", ""},
        };
        for (const QStringList &row : rows)
            execOn(languagePath(),
                   QStringLiteral("INSERT INTO Komponenten (Component, Caption, Hint) VALUES (:C, :Ca, :H)"),
                   {row.at(0), row.at(1), row.at(2)});
        // The module is opened only after the inserts. The reload test expects fmTest to be in the
        // component index already, which holds only if the rows exist when the module loads.
        openModule();
    }
};

// A path is the owning form's name plus the component's name. Containers in between are left out,
// and a trailing numbered suffix is dropped.
TEST_F(SetComponents, ComponentPathsFollowTheOwningForm)
{
    QWidget form;
    form.setObjectName(QStringLiteral("fmPatienten_2"));
    auto *panel = new QWidget(&form);
    panel->setObjectName(QStringLiteral("pnlOben"));
    auto *button = new QPushButton(panel);
    button->setObjectName(QStringLiteral("tbtnWord"));
    auto *action = new QAction(button);
    action->setObjectName(QStringLiteral("itmDrucken"));
    QMenu menu(&form);
    menu.setObjectName(QStringLiteral("popMenu"));
    auto *menuItem = menu.addAction(QStringLiteral("x"));
    menuItem->setObjectName(QStringLiteral("itmKopieren"));

    // "fmPatienten_2" becomes "fmPatienten": the "_2" of a numbered copy is removed from the
    // form's own name.
    EXPECT_EQ(ComponentTexts::Path(&form), QStringLiteral("fmPatienten"));
    // The panel pnlOben between the form and the button does not appear in the path.
    EXPECT_EQ(ComponentTexts::Path(button), QStringLiteral("fmPatienten\\tbtnWord"));
    // The action's parent is a button, not a form, so the path goes up to the enclosing form.
    EXPECT_EQ(ComponentTexts::Path(action), QStringLiteral("fmPatienten\\itmDrucken"));
    // A popup menu is no form: its items belong to the window.
    EXPECT_EQ(ComponentTexts::Path(menuItem), QStringLiteral("fmPatienten\\itmKopieren"));

    // A form inside another window (a docked or child form) owns its own components.
    auto *inner = new QWidget(&form);
    // This child widget is named like a form, and the property on the next line marks it as one.
    inner->setObjectName(QStringLiteral("fmBefunde"));
    inner->setProperty("KeloForm", true);
    auto *tree = new QTreeWidget(inner);
    tree->setObjectName(QStringLiteral("trvBefunde"));
    // Because of that marker, the tree is addressed through the inner form and not through
    // fmPatienten.
    EXPECT_EQ(ComponentTexts::Path(tree), QStringLiteral("fmBefunde\\trvBefunde"));
    // The outer form's owned components stop at a nested form, so the two forms never both claim
    // the tree.
    EXPECT_FALSE(ComponentTexts::OwnedComponents(&form).contains(tree));
    EXPECT_TRUE(ComponentTexts::OwnedComponents(inner).contains(tree));
}

// One widget of each kind gets the rows inserted by SetUp, so every way of applying a caption and
// hint is checked in a single pass.
TEST_F(SetComponents, TextsAreAppliedByTheKindOfComponent)
{
    QWidget form;
    form.setObjectName(QStringLiteral("fmTest"));
    auto *layout = new QVBoxLayout(&form);
    // Names the widget, adds it to the layout and returns it, so each call can be cast back to its
    // concrete type on one line.
    auto add = [&](QWidget *widget, const char *name) {
        widget->setObjectName(QString::fromLatin1(name));
        layout->addWidget(widget);
        return widget;
    };
    auto *label = static_cast<QLabel *>(add(new QLabel(QStringLiteral("Name")), "laName"));
    // The object name carries a "_3" suffix, but the texts are looked up under "btnOK".
    auto *button = static_cast<QPushButton *>(add(new QPushButton(QStringLiteral("OK")), "btnOK_3"));
    auto *list = static_cast<QTreeWidget *>(add(new QTreeWidget, "lvListe"));
    // Three columns meet a caption of four lines: the first three lines become the headers and the
    // fourth is dropped.
    list->setHeaderLabels({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    auto *tabs = static_cast<QTabBar *>(add(new QTabBar, "tabsSeiten"));
    tabs->addTab(QStringLiteral("x"));
    tabs->addTab(QStringLiteral("y"));
    tabs->addTab(QStringLiteral("z"));
    // Three tabs with the last one current meet a two-line caption. The bar is cut down to two
    // tabs and the current index goes back to 0.
    tabs->setCurrentIndex(2);
    auto *pages = static_cast<QTabWidget *>(add(new QTabWidget, "pgcSeiten"));
    pages->addTab(new QWidget, QStringLiteral("1"));
    pages->addTab(new QWidget, QStringLiteral("2"));
    auto *third = new QWidget;
    third->setObjectName(QStringLiteral("tsDritte"));
    // The third page is named, so it takes its text from its own "tsDritte" row. The first two
    // pages take the lines of "pgcSeiten".
    pages->addTab(third, QStringLiteral("3"));
    // The row for edtName carries a caption, but only its hint is applied; the typed text stays.
    auto *edit = static_cast<QLineEdit *>(add(new QLineEdit(QStringLiteral("Muster")), "edtName"));
    auto *combo = static_cast<QComboBox *>(add(new QComboBox, "cbAuswahl"));
    // One existing item plus the two caption lines gives a count of 3, so the lines are appended
    // after what the combo already holds.
    combo->addItem(QStringLiteral("null"));
    auto *radio = static_cast<QGroupBox *>(add(new QGroupBox, "rgArt"));
    // Only with this property set is the group box treated as a radio group: the first caption
    // line becomes the title and two radio buttons are created from the rest.
    radio->setProperty("RadioGroup", true);
    auto *anywhere = static_cast<QLabel *>(add(new QLabel(QStringLiteral("?")), "laUeberall"));
    // No row exists for laUnbekannt, so its text must stay unchanged.
    auto *unknown = static_cast<QLabel *>(add(new QLabel(QStringLiteral("bleibt")), "laUnbekannt"));
    auto *action = new QAction(QStringLiteral("New"), &form);
    action->setObjectName(QStringLiteral("itmNeu"));
    auto *menu = new QMenu(&form);
    menu->setObjectName(QStringLiteral("mnuDatei"));
    auto *dataSet = new TMemoryDataSet(&form);
    dataSet->setObjectName(QStringLiteral("dsDaten"));
    dataSet->AddFieldDef(QStringLiteral("Name"), TFieldType::ftString, 20);
    dataSet->AppendRecord({QStringLiteral("alt")});
    dataSet->Open();
    dataSet->Edit();
    // The data set is left in edit state with an unsaved value. The checks below expect that value
    // to be posted, not cancelled, by SetComponents.
    dataSet->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("neu"));

    ::SetComponents(*module, &form);

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Testfenster"));
    EXPECT_EQ(form.property("BaseCaption").toString(), QStringLiteral("Testfenster"));
    EXPECT_EQ(label->text(), QStringLiteral("&Name:"));
    EXPECT_EQ(label->toolTip(), QStringLiteral("Der Name des Patienten"));
    EXPECT_EQ(button->text(), QStringLiteral("Übernehmen")) << "a numbered copy takes its design name's texts";
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Datum"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Beschreibung"));
    EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("Betrag"));
    EXPECT_EQ(list->columnCount(), 3) << "no column is added for a surplus line";
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Diagnose"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Therapie"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Erste"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Zweite"));
    EXPECT_EQ(pages->tabText(2), QStringLiteral("Dritte"));
    EXPECT_EQ(edit->text(), QStringLiteral("Muster")) << "an edit's text is data";
    EXPECT_EQ(edit->toolTip(), QStringLiteral("Nachname eingeben"));
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), QStringLiteral("two"));
    EXPECT_EQ(radio->title(), QStringLiteral("Art"));
    const QList<QRadioButton *> items = radio->findChildren<QRadioButton *>();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("Diagnose"));
    EXPECT_EQ(items.at(1)->text(), QStringLiteral("Therapie"));
    EXPECT_EQ(anywhere->text(), QStringLiteral("Auf jedem Fenster")) << "the *\\ entry serves every form";
    EXPECT_EQ(unknown->text(), QStringLiteral("bleibt"));
    EXPECT_EQ(action->text(), QStringLiteral("&Neu"));
    EXPECT_EQ(action->toolTip(), QStringLiteral("Neuer Eintrag"));
    EXPECT_EQ(menu->title(), QStringLiteral("&Datei"));
    EXPECT_EQ(dataSet->State(), TDataSetState::dsBrowse) << "an edited row is posted before texts change";
    EXPECT_EQ(dataSet->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("neu"));
    // In browse state, the data set's hint is the caption of its own row, "Daten".
    EXPECT_EQ(ComponentTexts::DataSetHint(*module, dataSet, TDataSetState::dsBrowse), QStringLiteral("Daten"));
    // No message may be raised by any of the applied rows.
    EXPECT_TRUE(messages.isEmpty());

    // The screenshot is taken only when KELO_TEST_TMP names a folder; otherwise this block is
    // skipped.
    if (const QByteArray folder = qgetenv("KELO_TEST_TMP"); !folder.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(folder));
        form.resize(420, 640);
        form.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("SetComponents.png")));
    }
}

// fmAnders has no rows, so only the "*\" entry can change anything on it.
TEST_F(SetComponents, AFormOnAnyOtherFormKeepsItsOwnTextsUnlessAStarEntryApplies)
{
    QWidget form;
    form.setObjectName(QStringLiteral("fmAnders"));
    auto *label = new QLabel(QStringLiteral("Name"), &form);
    label->setObjectName(QStringLiteral("laName"));
    auto *anywhere = new QLabel(QStringLiteral("?"), &form);
    // The "_2" suffix is removed before lookup, so this label matches "*\laUeberall".
    anywhere->setObjectName(QStringLiteral("laUeberall_2"));
    ::SetComponents(*module, &form);
    EXPECT_EQ(label->text(), QStringLiteral("Name"));
    EXPECT_EQ(anywhere->text(), QStringLiteral("Auf jedem Fenster"));
    // Only "fmTest\laName" exists, so the same label name on another form finds nothing.
    EXPECT_EQ(ComponentTexts::FindComponent(*module, label), nullptr);
    // With no data set given, the hint is an empty string.
    EXPECT_EQ(ComponentTexts::DataSetHint(*module, nullptr, TDataSetState::dsBrowse), QString());
}

TEST_F(SetComponents, ReloadingWithoutALanguageConnectionLeavesNoTexts)
{
    ASSERT_NE(module->ComponentIndex().GetComponent(QStringLiteral("fmTest")), nullptr);
    // Closing the language connection and loading again empties the component index. Resource
    // texts still load after that.
    module->ADOCKeloLng().Close();
    module->LoadResources();
    EXPECT_EQ(module->ComponentIndex().GetComponent(QStringLiteral("fmTest")), nullptr);
    EXPECT_EQ(LoadResourceText(40), QStringLiteral("Termin"));
}

} // namespace

TEST(ComponentHints, ToolTipBeforeTheBarStatusTextAfterIt)
{
    struct
    {
        // Hint is the full text. Short is what comes before the first bar and becomes the tooltip.
        // Long is what comes after it and becomes the status text.
        const char *Hint, *Short, *Long;
    } const Cases[] = {
        {"Beenden|Beendet KeloProfessional", "Beenden", "Beendet KeloProfessional"},
        {"|Word-Vorlage der Rechnung", "", "Word-Vorlage der Rechnung"},
        {"Nur kurz", "Nur kurz", "Nur kurz"},
        {"A|B|C", "A", "B|C"},
        {"", "", ""},
    };
    for (const auto &Case : Cases) {
        const QString Hint = QString::fromUtf8(Case.Hint);
        EXPECT_EQ(ComponentTexts::ShortHint(Hint), QString::fromUtf8(Case.Short)) << Case.Hint;
        EXPECT_EQ(ComponentTexts::LongHint(Hint), QString::fromUtf8(Case.Long)) << Case.Hint;
        QAction Action;
        ComponentTexts::Apply(&Action, TComponentData{QStringLiteral("Text"), Hint});
        // When the short part is empty, Qt falls back to the action's text, so the tooltip is
        // checked only when a short part exists.
        if (*Case.Short) { // without a short hint Qt shows the action's text
            EXPECT_EQ(Action.toolTip(), QString::fromUtf8(Case.Short));
        }
        EXPECT_EQ(Action.statusTip(), QString::fromUtf8(Case.Long));
    }
}
