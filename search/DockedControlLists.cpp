/*
 * Tracks dock forms, each tied to a control list. While a form floats it sits in its list, and
 * when it is docked it is taken out; after each change the engine invalidates that list. Watch
 * registers a form, the event filter reacts to parent changes, and destruction drops the entry.
 */
#include "search/DockedControlLists.h"

#include "framework/KeloForms.h"
#include "search/ControlList.h"
#include "search/SearchEngine.h"

#include <QEvent>

TDockedControlLists::TDockedControlLists(TCustomSearchEngine *Engine, QObject *Parent) : QObject(Parent), FEngine(Engine)
{
}

TDockedControlLists::~TDockedControlLists()
{
    Clear();
}

void TDockedControlLists::Watch(TDockForm *Form, TControlList *List)
{
    // A form that is already watched keeps its first list, and null arguments are ignored.
    if (!Form || !List || FLists.contains(Form))
        return;
    FLists.insert(Form, List);
    Form->installEventFilter(this);
    // Dropping the entry when the form is destroyed keeps Clear from touching a deleted form.
    connect(Form, &QObject::destroyed, this, [this, Form] { FLists.remove(Form); });
    Follow(Form);
}

TControlList *TDockedControlLists::ListOf(const TDockForm *Form) const
{
    return FLists.value(Form, nullptr);
}

void TDockedControlLists::Clear()
{
    for (auto It = FLists.cbegin(); It != FLists.cend(); ++It) {
        auto *Form = const_cast<TDockForm *>(It.key());
        Form->removeEventFilter(this);
        disconnect(Form, nullptr, this, nullptr);
    }
    FLists.clear();
}

bool TDockedControlLists::eventFilter(QObject *Watched, QEvent *Event)
{
    // Tearing off and docking back both give the form a new parent.
    if (Event->type() == QEvent::ParentChange)
        if (auto *Form = qobject_cast<TDockForm *>(Watched))
            Follow(Form);
    return QObject::eventFilter(Watched, Event);
}

// Acts only when the floating state and the list membership disagree, so the engine is told only
// about real changes.
void TDockedControlLists::Follow(TDockForm *Form)
{
    TControlList *List = FLists.value(Form, nullptr);
    if (!List)
        return;
    const int At = List->IndexOf(Form);
    if (Form->Floating() && At < 0)
        List->Add(Form);
    else if (!Form->Floating() && At >= 0)
        List->Remove(Form);
    else
        return;
    if (FEngine)
        FEngine->Invalidate(TSearchItem(List));
}
