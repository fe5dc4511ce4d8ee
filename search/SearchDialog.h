#pragma once

// The search dialog of a module window. The window registers one region per
// page (its tree view as control, the page's list of controls as container)
// and the fields of each region; the dialog lets the user choose a region and
// fields, runs the engine from the region's container and keeps the pattern
// history in the settings store.
//
//   auto *Suche = new TSearchDialog(this);            // named "SearchDialog"
//   Suche->SetSearchEngine(FSearchEngine);
//   Suche->SetRegistryKey("Suchbegriffe\\Hilfe");
//   TSearchRegion *Seite = Suche->AddSearchRegion(LoadResourceText(..), trvHilfe, &FSeitenListe);
//   Suche->AddSearchField(Seite, "Inhalt", wbHilfe);
//   SetSearchDialog(Suche);                           // "Suchen" in the popup and the main window

#include "framework/KeloForms.h"
#include "search/SearchItem.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class TSearchEngine;
class TfmSearchDlg;
class QWidget;

class TSearchField
{
public:
    TSearchField(QWidget *Control, void *Data) : FControl(Control), FData(Data) {}
    QWidget *Control() const { return FControl; }
    void *Data() const { return FData; }

private:
    QPointer<QWidget> FControl;
    void *FData;
};

class TSearchRegion
{
public:
    TSearchRegion(QWidget *Control, const TSearchItem &Container, void *Data);
    ~TSearchRegion();

    QWidget *Control() const { return FControl; }
    const TSearchItem &Container() const { return FContainer; }
    void *Data() const { return FData; }
    // The fields by name, in the order they were added.
    const QList<std::pair<QString, TSearchField *>> &Items() const { return FItems; }
    TSearchField *AddField(const QString &Name, QWidget *Control, void *Data);

private:
    QPointer<QWidget> FControl;
    TSearchItem FContainer;
    void *FData;
    QList<std::pair<QString, TSearchField *>> FItems;
};

class TSearchDialog : public QObject, public ISearchDialog
{
    Q_OBJECT
public:
    explicit TSearchDialog(QObject *Owner = nullptr);
    ~TSearchDialog() override;

    TSearchRegion *AddSearchRegion(const QString &S, QWidget *Control, const TSearchItem &Container,
                                   void *Data = nullptr);
    void AddSearchField(TSearchRegion *SearchRegion, const QString &S, QWidget *Control, void *Data = nullptr);

    // Shows the dialog modally over Sender; 2 (Cancel) at once without an engine.
    int Execute(QWidget *Sender) override;

    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int Value) { FDropDownCount = Value; }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }
    QString RegistryKey() const { return FRegistryKey; }
    void SetRegistryKey(const QString &Value) { FRegistryKey = Value; }
    TSearchEngine *SearchEngine() const { return FSearchEngine; }
    void SetSearchEngine(TSearchEngine *Engine) { FSearchEngine = Engine; }
    // The settings file of the history; the program's settings file unless set.
    QString SettingsFile() const;
    void SetSettingsFile(const QString &FileName) { FSettingsFile = FileName; }

    TSearchRegion *ActiveRegion() const { return FActiveRegion; }
    const QList<std::pair<QString, TSearchRegion *>> &SearchRegions() const { return FRegions; }
    // The dialog's form while it is shown, else none.
    TfmSearchDlg *SearchDlg() const { return FSearchDlg; }

    // Raised with the new form before it is filled.
    std::function<void(TfmSearchDlg *Form)> OnCreateDlg;

private:
    void FillRegions(QWidget *Sender);
    void CollectSearchFields(QWidget *Sender, TSearchRegion *Region);
    void ListFields(TSearchRegion *Region);
    TSearchRegion *ChosenRegion() const;
    QList<QWidget *> SelectedControls() const;
    void LoadHistory();
    void SaveHistory();
    void ShowEngineSettings();
    void UpdateButtons();
    bool SelectionChanged() const;
    void ApplySettings();
    void SuchenClick();
    void WeitersuchenClick();
    void RunSearch();
    bool Escape();

    TSearchRegion *FActiveRegion = nullptr;
    int FDropDownCount = 7;
    int FHelpContext = 0;
    QList<std::pair<QString, TSearchRegion *>> FRegions;
    QString FRegistryKey;
    QString FSettingsFile;
    QPointer<TfmSearchDlg> FSearchDlg;
    QPointer<TSearchEngine> FSearchEngine;
    bool FSearching = false;
};
