/*
 * Implements the bookmark tab bar. Tabs carry integer keys in their tab data, their captions come
 * from OnGetTab, and the key list is mirrored to a settings section whose values are numbered in
 * order. FUpdating marks tab changes the code makes itself, so currentChanged does not emit
 * TabSelected for them. FNoSelection lets the bar show no selected tab, which paintEvent and
 * TabIndex honour. SetTabs loads from the settings, while AddKey and DeleteKey change both the bar
 * and the stored values.
 */
#include "framework/BMTabSet.h"

#include "core/StdRegistry.h"
#include "framework/KeloDialogs.h"
#include "framework/KeloForms.h"

#include <QSignalBlocker>
#include <QStyleOptionTab>
#include <QStylePainter>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Without a file of its own the bar keeps its bookmarks where the program
// keeps its window placements: the settings file the program was started on.
TStdRegistry OpenRegistry(const QString &SettingsFile)
{
    // An empty file name falls back to the window-placement settings file.
    return TStdRegistry(SettingsFile.isEmpty() ? PlacementSettingsFile() : SettingsFile);
}

// The section's values in file order.
std::vector<std::pair<QString, int>> StoredKeys(const TStdRegistry &Registry)
{
    std::vector<std::pair<QString, int>> keys;
    for (const QString &name : Registry.GetValueNames())
        keys.emplace_back(name, Registry.ReadIntegerDef(name, -1));
    return keys;
}

} // namespace

TBMTabSet::TBMTabSet(QWidget *parent) : QTabBar(parent)
{
    setDrawBase(false);
    setExpanding(false);
    setUsesScrollButtons(true);
    connect(this, &QTabBar::currentChanged, this, [this](int Index) {
        // Index -1 arrives when the last tab is removed and is ignored.
        if (FUpdating || Index < 0)
            return;
        FNoSelection = false;
        emit TabSelected(Index);
    });
    // The tab that is current but not shown selected is chosen by a click too.
    connect(this, &QTabBar::tabBarClicked, this, [this](int Index) {
        // currentChanged does not fire when the current tab is clicked again, so this handler
        // gives back the selection to a tab that is current but shown unselected.
        if (FNoSelection && Index >= 0 && Index == currentIndex()) {
            FNoSelection = false;
            update();
            emit TabSelected(Index);
        }
    });
}

bool TBMTabSet::AskTab(int Key, QString &Tab)
{
    Tab = QString::number(Key);
    bool cancel = false;
    // Without OnGetTab each key gets its decimal number as caption and is never cancelled.
    if (OnGetTab)
        OnGetTab(this, Key, Tab, cancel);
    return !cancel;
}

int TBMTabSet::AppendTab(int Key, const QString &Tab)
{
    const bool wasEmpty = count() == 0;
    // Adding the first tab makes it current; the flag keeps that change from emitting TabSelected,
    // and the set then shows no selection until a tab is chosen.
    FUpdating = true;
    const int index = addTab(Tab);
    setTabData(index, Key);
    FUpdating = false;
    if (wasEmpty)
        FNoSelection = true;
    return index;
}

void TBMTabSet::SetTabs()
{
    FUpdating = true;
    // Removing from the end avoids shifting indexes, and FUpdating silences each resulting
    // currentChanged.
    while (count() > 0)
        removeTab(count() - 1);
    FUpdating = false;
    FNoSelection = true;
    if (!FRegistryKey.isEmpty()) {
        TStdRegistry registry = OpenRegistry(FSettingsFile);
        // The section is only opened, not created, so a missing section loads no tabs.
        if (registry.OpenKey(FRegistryKey, false))
            for (const auto &[name, key] : StoredKeys(registry)) {
                QString tab;
                // A cancelled key is skipped, but its stored value is left untouched.
                if (AskTab(key, tab))
                    AppendTab(key, tab);
            }
    }
    if (count() > 0) {
        FUpdating = true;
        setCurrentIndex(0);
        FUpdating = false;
        FNoSelection = false;
        update();
        // Whenever any tab was loaded, SetTabs reports the first tab as chosen.
        emit TabSelected(0);
    }
}

int TBMTabSet::Index(int Key) const
{
    for (int i = 0; i < count(); ++i)
        if (tabData(i).toInt() == Key)
            return i;
    return -1;
}

int TBMTabSet::Key(int Index) const
{
    return Index >= 0 && Index < count() ? tabData(Index).toInt() : -1;
}

int TBMTabSet::AddKey(int Key)
{
    QString tab;
    if (!AskTab(Key, tab))
        return -1;
    const int index = AppendTab(Key, tab);
    StoreNewKey(Key);
    return index;
}

void TBMTabSet::DeleteKey(int Key)
{
    const int index = Index(Key);
    if (index < 0)
        return;
    bool allowChange = true;
    // OnChange is asked about a change to no selection (-1) and can keep the tab.
    if (OnChange)
        OnChange(this, -1, allowChange);
    if (!allowChange)
        return;
    FUpdating = true;
    removeTab(index);
    FUpdating = false;
    // After a removal no tab is shown as selected, whatever Qt made current.
    FNoSelection = true;
    update();
    StoreWithout(Key);
}

QString TBMTabSet::Text(int Index) const
{
    return Index >= 0 && Index < count() ? tabText(Index) : QString();
}

void TBMTabSet::SetText(int Index, const QString &Value)
{
    if (Index >= 0 && Index < count())
        setTabText(Index, Value);
}

int TBMTabSet::TabIndex() const
{
    // Qt's current index is kept while the set shows no selection, so it is hidden here.
    return FNoSelection ? -1 : currentIndex();
}

void TBMTabSet::SetTabIndex(int Index)
{
    // Any out-of-range index, -1 included, clears the shown selection and leaves Qt's current tab
    // as it is.
    if (Index < 0 || Index >= count()) {
        FNoSelection = true;
    } else {
        FUpdating = true;
        setCurrentIndex(Index);
        FUpdating = false;
        FNoSelection = false;
    }
    update();
}

void TBMTabSet::StoreNewKey(int Key)
{
    if (FRegistryKey.isEmpty())
        return;
    try {
        TStdRegistry registry = OpenRegistry(FSettingsFile);
        registry.OpenKey(FRegistryKey, true);
        // The next free number: after the shown tabs and after any stored
        // bookmark that is not shown, so that none is overwritten.
        int last = 0;
        // Value names that are not numbers count as 0.
        for (const auto &[name, key] : StoredKeys(registry))
            last = std::max(last, name.toInt());
        // count() already includes the new tab. Example: stored values "1", "2" and "5" with three
        // tabs shown give max(6, 3) = 6. No stored values and one tab give 1.
        registry.WriteInteger(QString::number(std::max(last + 1, count())), Key);
    } catch (const ESettingsWriteError &error) {
        ReportWriteError(error.message());
    }
}

void TBMTabSet::StoreWithout(int Key)
{
    if (FRegistryKey.isEmpty())
        return;
    try {
        TStdRegistry registry = OpenRegistry(FSettingsFile);
        registry.OpenKey(FRegistryKey, true);
        std::vector<std::pair<QString, int>> stored = StoredKeys(registry);
        // Only the first stored entry with the key is dropped, matching DeleteKey's removal of the
        // first tab with it.
        const auto doomed = std::find_if(stored.begin(), stored.end(), [Key](const auto &entry) { return entry.second == Key; });
        if (doomed != stored.end())
            stored.erase(doomed);
        // All values are erased and rewritten as 1, 2, …, which closes the gap left by the
        // removal.
        for (const QString &name : registry.GetValueNames())
            registry.DeleteKey(name);
        int position = 0;
        for (const auto &entry : stored)
            registry.WriteInteger(QString::number(++position), entry.second);
    } catch (const ESettingsWriteError &error) {
        ReportWriteError(error.message());
    }
}

void TBMTabSet::ReportWriteError(const QString &Message)
{
    MessageDialog(Message, mtError, mbOK, 0);
}

void TBMTabSet::paintEvent(QPaintEvent *Event)
{
    if (!FNoSelection || count() == 0) {
        QTabBar::paintEvent(Event);
        return;
    }
    // No bookmark is chosen: every tab is drawn unselected.
    QStylePainter painter(this);
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab option;
        initStyleOption(&option, i);
        // Clearing the selected state is the only change from Qt's own tab drawing.
        option.state &= ~QStyle::State_Selected;
        painter.drawControl(QStyle::CE_TabBarTab, option);
    }
}
