#pragma once

#include <QString>
#include <QTabBar>

#include <functional>

// A row of bookmark tabs under a tree: each tab carries the key of a tree
// node, and the keys are kept in a section of the settings store as the
// values "1", "2", … in tab order.
//
//   bmtsPatienten->SetRegistryKey("Patienten");
//   bmtsPatienten->OnGetTab = [&](TBMTabSet *, int key, QString &tab, bool &cancel) {
//       if (QTreeWidgetItem *node = index.Find(key)) tab = node->text(0); else cancel = true;
//   };
//   connect(bmtsPatienten, &TBMTabSet::TabSelected, this, &TfmPatienten::bmtsPatientenChange);
//   bmtsPatienten->SetTabs();             // after the tree is built
//   bmtsPatienten->AddKey(id);            // the bookmark button
//
// A bookmark that OnGetTab cancels (its node is gone) is not shown but stays
// stored, and a new bookmark never takes its value's place. Unlike a plain
// tab bar the set can have no selected tab: after AddKey into an empty set
// and after DeleteKey, until the user or SetTabs chooses one.
class TBMTabSet : public QTabBar
{
    Q_OBJECT
public:
    // Gives the caption of the tab for Key (preset to the key in decimal), or cancels it.
    using TGetTabEvent = std::function<void(TBMTabSet *Sender, int Key, QString &Tab, bool &Cancel)>;
    // Asked before the selection changes to NewTab (-1: none); clear AllowChange to keep it.
    using TTabChangeEvent = std::function<void(TBMTabSet *Sender, int NewTab, bool &AllowChange)>;

    explicit TBMTabSet(QWidget *parent = nullptr);

    // The settings section of the bookmarks; empty = the bookmarks are not stored.
    QString RegistryKey() const { return FRegistryKey; }
    void SetRegistryKey(const QString &Value) { FRegistryKey = Value; }
    // The settings file; empty = the program's.
    QString SettingsFile() const { return FSettingsFile; }
    void SetSettingsFile(const QString &Value) { FSettingsFile = Value; }

    TGetTabEvent OnGetTab;
    TTabChangeEvent OnChange;

    // Loads the tabs from the settings section and selects the first one.
    void SetTabs();
    // Position of the first tab with that key, -1 when none.
    int Index(int Key) const;
    // Key of the tab at that position, -1 out of range.
    int Key(int Index) const;
    // Appends a tab for Key and stores it; its index, or -1 when OnGetTab cancelled.
    int AddKey(int Key);
    // Removes the first tab with Key (when OnChange allows) and stores the rest.
    void DeleteKey(int Key);
    // The caption of a tab; empty out of range. Setting out of range is ignored.
    QString Text(int Index) const;
    void SetText(int Index, const QString &Value);
    // The selected tab, -1 when none is.
    int TabIndex() const;
    // Selects a tab, or none with -1, without telling TabSelected: the
    // window that calls it has chosen already.
    void SetTabIndex(int Index);

signals:
    // A tab was chosen, by the user or by SetTabs.
    void TabSelected(int Index);

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    bool AskTab(int Key, QString &Tab);
    int AppendTab(int Key, const QString &Tab);
    void StoreNewKey(int Key);
    void StoreWithout(int Key);
    void ReportWriteError(const QString &Message);

    QString FRegistryKey;
    QString FSettingsFile;
    bool FNoSelection = true;
    bool FUpdating = false;
};
