/*
 * Runs a window's search dialog. Regions and their fields are registered beforehand. Each Execute
 * builds a fresh form, fills the region combo and the field list from them, loads the pattern
 * history, shows the engine's current settings and runs the form modally. Each field-list item
 * keeps its TSearchField pointer as a quintptr under Qt::UserRole, and FillRegions and
 * SelectedControls read it back. Searching copies the form's pattern, condition, direction and
 * selected fields into the engine, then runs Search on the active region's container. The history
 * is saved when the form closes.
 */
#include "search/SearchDialog.h"

#include "core/MessageDialog.h"
#include "core/StdRegistry.h"
#include "search/ControlSearchers.h"
#include "search/SearchDialogForm.h"
#include "search/SearchEngine.h"
#include "search/SearchHistory.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTreeWidget>

// --- TSearchRegion -----------------------------------------------------------

TSearchRegion::TSearchRegion(QWidget *Control, const TSearchItem &Container, void *Data)
    : FControl(Control), FContainer(Container), FData(Data)
{
}

// A region owns its fields and frees them with itself.
TSearchRegion::~TSearchRegion()
{
    for (const auto &Item : FItems)
        delete Item.second;
}

TSearchField *TSearchRegion::AddField(const QString &Name, QWidget *Control, void *Data)
{
    auto *Field = new TSearchField(Control, Data);
    FItems.append({Name, Field});
    return Field;
}

// --- TSearchDialog -----------------------------------------------------------

TSearchDialog::TSearchDialog(QObject *Owner) : QObject(Owner)
{
    setObjectName(QStringLiteral("SearchDialog"));
    EnsureControlSearchersRegistered();
}

TSearchDialog::~TSearchDialog()
{
    // FSearchDlg is set only while Execute runs, so outside of it the pointer is null and this
    // delete does nothing.
    delete FSearchDlg;
    for (const auto &Region : FRegions)
        delete Region.second;
}

QString TSearchDialog::SettingsFile() const
{
    return FSettingsFile.isEmpty() ? PlacementSettingsFile() : FSettingsFile;
}

TSearchRegion *TSearchDialog::AddSearchRegion(const QString &S, QWidget *Control, const TSearchItem &Container,
                                              void *Data)
{
    auto *Region = new TSearchRegion(Control, Container, Data);
    FRegions.append({S, Region});
    // A region reaches the engine only if it has a control and the engine is already set; a region
    // added before SetSearchEngine stays unknown to the engine.
    if (Control && FSearchEngine)
        FSearchEngine->AddSearchContainer(Control, Container);
    return Region;
}

void TSearchDialog::AddSearchField(TSearchRegion *SearchRegion, const QString &S, QWidget *Control, void *Data)
{
    if (SearchRegion)
        SearchRegion->AddField(S, Control, Data);
}

int TSearchDialog::Execute(QWidget *Sender)
{
    // Without an engine nothing can be searched, so no form is shown and the result is a cancel.
    if (!FSearchEngine)
        return mrCancel;
    auto *Form = new TfmSearchDlg(Sender);
    FSearchDlg = Form;
    // On every way out, the guard clears FSearchDlg before freeing the form, so later calls see no
    // dialog rather than a freed one.
    const auto Free = qScopeGuard([this, Form] {
        FSearchDlg = nullptr;
        delete Form;
    });
    if (OnCreateDlg)
        OnCreateDlg(Form);
    if (FHelpContext > 0)
        Form->setProperty("HelpContext", FHelpContext);
    Form->OnEscape = [this] { return Escape(); };
    connect(Form->btnSuchen, &QPushButton::clicked, this, &TSearchDialog::SuchenClick);
    connect(Form->btnWeitersuchen, &QPushButton::clicked, this, &TSearchDialog::WeitersuchenClick);
    connect(Form->cmbSearchItem, &QComboBox::editTextChanged, this, &TSearchDialog::UpdateButtons);
    connect(Form->cmbSearchRegion, &QComboBox::currentIndexChanged, this, [this] {
        ListFields(ChosenRegion());
        UpdateButtons();
    });
    connect(Form->lvSearchFields, &QTreeWidget::itemSelectionChanged, this, &TSearchDialog::UpdateButtons);

    // The order matters. Regions and fields come first, then the history, which keeps the typed
    // text. The engine's settings come next and may override that text, and UpdateButtons runs
    // last on the finished state.
    FillRegions(Sender);
    LoadHistory();
    ShowEngineSettings();
    UpdateButtons();
    const int Result = Form->exec();
    // The history is saved whatever the form returned, a cancel included.
    SaveHistory();
    return Result;
}

void TSearchDialog::FillRegions(QWidget *Sender)
{
    QComboBox *Regions = FSearchDlg->cmbSearchRegion;
    const QSignalBlocker Quiet(Regions);
    // With no region registered, the calling window becomes one region of its own named fields.
    // That region stays in FRegions for later calls. The combo is left without a current entry, so
    // ChosenRegion is null and searching stays disabled until the user picks the region.
    if (FRegions.isEmpty() && Sender) {
        const QString Name = Sender->windowTitle().isEmpty() ? Sender->objectName() : Sender->windowTitle();
        FActiveRegion = AddSearchRegion(Name, nullptr, Sender);
        CollectSearchFields(Sender, FActiveRegion);
        Regions->addItem(Name);
        Regions->setCurrentIndex(-1);
        ListFields(FActiveRegion);
        return;
    }
    for (const auto &Region : FRegions)
        Regions->addItem(Region.first);
    int Active = -1;
    for (int Index = 0; Index < FRegions.size(); ++Index)
        if (FRegions.at(Index).second == FActiveRegion)
            Active = Index;
    // An active region not among the registered ones, as before the first search, leaves no region
    // chosen and no fields listed.
    Regions->setCurrentIndex(Active);
    if (Active < 0)
        return;
    ListFields(FActiveRegion);
    // Fields whose controls the engine is already restricted to are selected again, so the dialog
    // reopens with the last search's choice.
    const QList<QWidget *> Restricted = FSearchEngine->SearchControls();
    for (int Index = 0; Index < FSearchDlg->lvSearchFields->topLevelItemCount(); ++Index) {
        QTreeWidgetItem *Item = FSearchDlg->lvSearchFields->topLevelItem(Index);
        const auto *Field = reinterpret_cast<TSearchField *>(Item->data(0, Qt::UserRole).value<quintptr>());
        Item->setSelected(Field && Restricted.contains(Field->Control()));
    }
}

// Children that sit in another top-level window are left out, as are Qt's own qt_-named parts and
// controls the engine will not search.
void TSearchDialog::CollectSearchFields(QWidget *Sender, TSearchRegion *Region)
{
    // Unnamed controls are the inner parts of other controls (the edit of a
    // combo box or spin box); they have no name to offer.
    for (QWidget *Control : Sender->findChildren<QWidget *>())
        if (Control->window() == Sender->window() && !Control->objectName().isEmpty() && !Control->objectName().startsWith(QLatin1String("qt_")) &&
            FSearchEngine->SearchEnabled(Control))
            Region->AddField(Control->objectName(), Control, nullptr);
}

void TSearchDialog::ListFields(TSearchRegion *Region)
{
    QTreeWidget *Fields = FSearchDlg->lvSearchFields;
    // Blocking signals keeps clearing and refilling from running UpdateButtons through
    // itemSelectionChanged halfway through.
    const QSignalBlocker Quiet(Fields);
    Fields->clear();
    if (!Region)
        return;
    for (const auto &[Name, Field] : Region->Items()) {
        auto *Item = new QTreeWidgetItem(Fields, {Name});
        Item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(Field)));
    }
}

TSearchRegion *TSearchDialog::ChosenRegion() const
{
    const int Index = FSearchDlg ? FSearchDlg->cmbSearchRegion->currentIndex() : -1;
    // The combo index is the position in FRegions, because both are filled in the same order; an
    // index of -1 or no open form gives null.
    return Index >= 0 && Index < FRegions.size() ? FRegions.at(Index).second : nullptr;
}

QList<QWidget *> TSearchDialog::SelectedControls() const
{
    QList<QWidget *> Controls;
    QTreeWidget *Fields = FSearchDlg->lvSearchFields;
    for (int Index = 0; Index < Fields->topLevelItemCount(); ++Index) {
        QTreeWidgetItem *Item = Fields->topLevelItem(Index);
        const auto *Field = reinterpret_cast<TSearchField *>(Item->data(0, Qt::UserRole).value<quintptr>());
        if (Item->isSelected() && Field && Field->Control())
            Controls << Field->Control();
    }
    return Controls;
}

void TSearchDialog::LoadHistory()
{
    if (FRegistryKey.isEmpty())
        return;
    QComboBox *Patterns = FSearchDlg->cmbSearchItem;
    const QString Typed = Patterns->currentText();
    Patterns->clear();
    // The typed text is put back because clearing the combo empties its edit as well.
    Patterns->addItems(SearchHistory::Load(SettingsFile(), FRegistryKey));
    Patterns->setEditText(Typed);
}

void TSearchDialog::SaveHistory()
{
    if (FRegistryKey.isEmpty() || !FSearchDlg)
        return;
    QStringList Entries;
    for (int Index = 0; Index < FSearchDlg->cmbSearchItem->count(); ++Index)
        Entries << FSearchDlg->cmbSearchItem->itemText(Index);
    // A failed write is shown in a message box rather than passed on out of Execute.
    try {
        SearchHistory::Save(SettingsFile(), FRegistryKey, Entries);
    } catch (const ESettingsWriteError &Error) {
        MessageDialog(QString::fromUtf8(Error.what()), mtError, mbOK, 0);
    }
}

void TSearchDialog::ShowEngineSettings()
{
    QComboBox *Patterns = FSearchDlg->cmbSearchItem;
    // The engine's pattern takes precedence over the typed text. Only when both are empty does the
    // first history entry become the pattern.
    if (!Patterns->currentText().isEmpty() || !FSearchEngine->SearchPattern().isEmpty()) {
        if (!FSearchEngine->SearchPattern().isEmpty())
            Patterns->setEditText(FSearchEngine->SearchPattern());
    } else if (Patterns->count() > 0) {
        Patterns->setCurrentIndex(0);
    }
    // The condition combo's index is the TSearchCondition value itself, both here and in
    // ApplySettings.
    FSearchDlg->cmbSearchCondition->setCurrentIndex(int(FSearchEngine->SearchCondition()));
    // "Abwärts" walks down the lists and trees as the user sees them, from
    // the first entry towards the last.
    (FSearchEngine->SearchDirection() == sdDescending ? FSearchDlg->rbtAufwaerts : FSearchDlg->rbtAbwaerts)
        ->setChecked(true);
}

void TSearchDialog::UpdateButtons()
{
    if (!FSearchDlg)
        return;
    const bool CanSearch = !FSearchDlg->cmbSearchItem->currentText().isEmpty() && ChosenRegion();
    FSearchDlg->btnSuchen->setEnabled(CanSearch);
    // Continuing needs a search that has already run (state not stInitial) over the same region
    // and fields; after any change of those, only a new search is offered.
    FSearchDlg->btnWeitersuchen->setEnabled(CanSearch && FSearchEngine &&
                                            FSearchEngine->SearchState() != stInitial && !SelectionChanged());
}

// The two lists are compared as sets, so order does not matter. For example, with a restriction of
// {A,B}, a selection of {B,A} is no change, but a selection of {A} is.
bool TSearchDialog::SelectionChanged() const
{
    if (ChosenRegion() != FActiveRegion)
        return true;
    const QList<QWidget *> Selected = SelectedControls();
    const QList<QWidget *> Restricted = FSearchEngine->SearchControls();
    if (Selected.size() != Restricted.size())
        return true;
    for (QWidget *Control : Restricted)
        if (!Selected.contains(Control))
            return true;
    return false;
}

void TSearchDialog::ApplySettings()
{
    FSearchEngine->SetSearchPattern(FSearchDlg->cmbSearchItem->currentText());
    // qMax turns the -1 of a combo without a current entry into the first condition.
    FSearchEngine->SetSearchCondition(TSearchCondition(qMax(0, FSearchDlg->cmbSearchCondition->currentIndex())));
    FSearchEngine->SetSearchDirection(FSearchDlg->rbtAufwaerts->isChecked() ? sdDescending : sdAscending);
    // The restriction is rebuilt from scratch, so fields the user deselected drop out.
    FSearchEngine->ClearSearchControls();
    for (QWidget *Control : SelectedControls())
        FSearchEngine->AddSearchControl(Control);
}

void TSearchDialog::SuchenClick()
{
    QComboBox *Patterns = FSearchDlg->cmbSearchItem;
    const QString Pattern = Patterns->currentText();
    if (Pattern.isEmpty())
        return;
    QStringList Entries;
    for (int Index = 0; Index < Patterns->count(); ++Index)
        Entries << Patterns->itemText(Index);
    {
        const QSignalBlocker Quiet(Patterns);
        Patterns->clear();
        // MoveToTop rebuilds the history from the entries, the pattern and FDropDownCount, and
        // entry 0 is made current. The blocker keeps UpdateButtons from seeing the combo empty in
        // between.
        Patterns->addItems(SearchHistory::MoveToTop(Entries, Pattern, FDropDownCount));
        Patterns->setCurrentIndex(0);
    }
    FActiveRegion = ChosenRegion();
    ApplySettings();
    // A new search always restarts the engine; continuing restarts it only when the region or
    // fields changed.
    FSearchEngine->Reset();
    RunSearch();
}

void TSearchDialog::WeitersuchenClick()
{
    const bool Changed = SelectionChanged();
    ApplySettings();
    if (Changed)
        FSearchEngine->Reset();
    RunSearch();
}

void TSearchDialog::RunSearch()
{
    // The walk lets input run between its steps, and FSearching keeps a second click from starting
    // a search inside the running one.
    if (!FActiveRegion || FSearching)
        return;
    // The form is held through a QPointer so the guard touches it only if it still exists after
    // the search.
    const QPointer<TfmSearchDlg> Form = FSearchDlg;
    FSearching = true;
    Form->SetAnimating(true);
    // Continuing stays enabled while the search runs; the guard recomputes the buttons afterwards.
    Form->btnWeitersuchen->setEnabled(true);
    const auto Done = qScopeGuard([this, Form] {
        FSearching = false;
        if (Form) {
            Form->SetAnimating(false);
            UpdateButtons();
        }
    });
    FSearchEngine->Search(FActiveRegion->Container());
}

bool TSearchDialog::Escape()
{
    if (!FSearching || !FSearchEngine)
        return false;
    // Escape only raises the engine's interrupt flag and stops the animation, leaving the running
    // search to end by itself. It answers true only while a search is running.
    FSearchEngine->SetSearchInterrupt(true);
    if (FSearchDlg)
        FSearchDlg->SetAnimating(false);
    return true;
}
