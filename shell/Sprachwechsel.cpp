/*
 * Builds the language menu from the data module's language index and switches the interface
 * language. Each menu item triggers Switch, which runs every phase's Before and After around the
 * change and calls Retranslate only when the data module's language really changed. Retranslate
 * replaces the status bar with a progress panel and runs three passes: first the added phases,
 * then the texts of the data module and every form, then a data refresh of every framework form.
 */
#include "shell/Sprachwechsel.h"

#include "core/ADODaten.h"
#include "core/KeloMessages.h"
#include "framework/ComponentTexts.h"
#include "framework/KeloForms.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolBar>

#include <cmath>

namespace {

// The language chosen, or before any choice the one whose texts are shown.
int CurrentLanguage(const TADODatenModule &Daten)
{
    // A Language() of zero counts as no choice made yet, so the language the connection came up
    // with is the one checked.
    return Daten.Language() != 0 ? Daten.Language() : Daten.ConnectedLanguageID();
}

} // namespace

TSprachwechsel::TSprachwechsel(QMainWindow &Main, QMenu &Menu)
    : QObject(&Main)
    , FMain(Main)
    , FMenu(Menu)
    , FGroup(new QActionGroup(this))
{
}

void TSprachwechsel::BuildMenu()
{
    // Old items leave both the menu and the exclusive group, so calling this again does not pile
    // up radio items; with no data module the menu stays empty.
    FMenu.clear();
    for (QAction *Action : FGroup->actions())
        FGroup->removeAction(Action);
    TADODatenModule *Daten = ADODatenModule();
    if (!Daten)
        return;
    const int Current = CurrentLanguage(*Daten);
    Daten->LanguageIndex().ForEach([&](const TVarAVLNode *Node) {
        const int ID = static_cast<int>(Node->Key().Int64());
        const auto *Data = static_cast<const TKeloDBData *>(Node->Data());
        QAction *Action = FMenu.addAction(Data->LanguageName);
        Action->setCheckable(true);
        Action->setData(ID);
        // A primary language stands for all its sub-languages.
        Action->setChecked(ID == Current || ((ID & 0xFC00) == 0 && ID == (Current & 1023)));
        FGroup->addAction(Action);
        connect(Action, &QAction::triggered, this, [this, ID] { Switch(ID); });
    });
}

bool TSprachwechsel::Switch(int LanguageID)
{
    TADODatenModule *Daten = ADODatenModule();
    if (!Daten)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // This guard is declared before RunAfter, so on leaving, the After steps run first and the
    // cursor is restored last, also when an exception leaves Switch.
    const auto RestoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    for (const TSprachPhase &Phase : std::as_const(FPhases))
        if (Phase.Before)
            Phase.Before();
    // This guard is built only after every Before has run, so an exception from a Before skips
    // every After, while one thrown later still runs them.
    const auto RunAfter = qScopeGuard([this] {
        for (const TSprachPhase &Phase : std::as_const(FPhases))
            if (Phase.After)
                Phase.After();
    });
    const int Before = Daten->Language();
    Daten->SetLanguage(LanguageID);
    // The stored language is compared, not the request, so an ID that SetLanguage does not apply
    // returns false without reloading or retranslating.
    const bool Changed = Daten->Language() != Before;
    if (Changed) {
        Daten->LoadResources();
        Retranslate();
    }
    // The radio items show the language actually in use.
    const int Current = CurrentLanguage(*Daten);
    for (QAction *Action : FGroup->actions()) {
        const int ID = Action->data().toInt();
        // This is the same test as in BuildMenu: an ID with none of the bits 0xFC00 set also
        // passes when it equals Current's low ten bits, e.g. ID 5 for Current 0x0805, since 0x0805
        // & 1023 is 5.
        Action->setChecked(ID == Current || ((ID & 0xFC00) == 0 && ID == (Current & 1023)));
    }
    return Changed;
}

void TSprachwechsel::Retranslate()
{
    TADODatenModule *Daten = ADODatenModule();
    FMain.statusBar()->hide();
    auto *Panel = new QWidget(&FMain);
    Panel->setObjectName(QStringLiteral("pnlLaden"));
    auto *Layout = new QHBoxLayout(Panel);
    Layout->setContentsMargins(4, 2, 4, 2);
    Layout->addWidget(new QLabel(LoadResourceText(45) + QLatin1Char(':'), Panel));
    auto *Bar = new QProgressBar(Panel);
    Bar->setRange(0, 99);
    Layout->addWidget(Bar, 1);
    auto *Holder = new QToolBar(&FMain);
    Holder->setMovable(false);
    Holder->addWidget(Panel);
    FMain.addToolBar(Qt::BottomToolBarArea, Holder);
    // Each phase starts the bar anew; after step k of n it stands at round(k × 99 / n).
    auto RunPhase = [&](int N, const std::function<void(int)> &Step) {
        // With N = 4 the bar reads 25, 50, 74 and 99 after the four steps, climbing one unit at a
        // time; processEvents lets it repaint between steps.
        Bar->setValue(0);
        for (int K = 1; K <= N; ++K) {
            Step(K - 1);
            while (std::lround(K * 99.0 / N) > Bar->value())
                Bar->setValue(Bar->value() + 1);
            QApplication::processEvents();
        }
    };
    // Texts outside the windows first (assistant, reports, catalog trees).
    for (const TSprachPhase &Phase : std::as_const(FPhases))
        if (Phase.Count && Phase.Step)
            RunPhase(Phase.Count(), Phase.Step);
    // Then every form, depth-first, nested forms (child windows) included.
    QList<QPointer<QObject>> Components;
    // The QPointer entries let a window deleted during processEvents be skipped instead of used.
    if (Daten)
        Components.append(Daten);
    std::function<void(QObject *)> Collect = [&](QObject *Object) {
        if (ComponentTexts::IsForm(Object))
            Components.append(Object);
        for (QObject *Child : Object->children())
            if (Child->isWidgetType())
                Collect(Child);
    };
    for (QWidget *Window : QApplication::topLevelWidgets())
        Collect(Window);
    RunPhase(static_cast<int>(Components.size()), [&](int K) {
        if (Daten && Components[K])
            SetComponents(*Daten, Components[K]);
    });
    QList<QPointer<TKeloForm>> Forms;
    for (TKeloForm *Form : FrameworkForms())
        Forms.append(Form);
    RunPhase(static_cast<int>(Forms.size()), [&](int K) {
        if (Forms[K])
            Forms[K]->RefreshData();
    });
    FMain.removeToolBar(Holder);
    Holder->deleteLater();
    FMain.statusBar()->show();
}
