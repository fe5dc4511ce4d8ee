#pragma once

// A page of a module window is searched through its control list: the page's
// tab sheet first, then the windows of that page that float, which the tab
// sheet no longer holds. TDockedControlLists keeps those lists in step with
// the docked windows: a window torn off joins the list of its page, one docked
// back leaves it, and either way the search restarts below that list, so that
// a search going on meanwhile neither misses the window nor walks it twice.
//
//   FDocked = new TDockedControlLists(FSearchEngine, this);
//   FDocked->Watch(FPageWindow, &Page->ControlList);

#include <QHash>
#include <QObject>
#include <QPointer>

class TCustomSearchEngine;
class TControlList;
class TDockForm;

class TDockedControlLists : public QObject
{
    Q_OBJECT
public:
    explicit TDockedControlLists(TCustomSearchEngine *Engine, QObject *Parent = nullptr);
    ~TDockedControlLists() override;

    // Follows Form from now on; a form that floats already joins List at once.
    void Watch(TDockForm *Form, TControlList *List);
    // The list a watched form belongs to; nullptr for a form not watched.
    TControlList *ListOf(const TDockForm *Form) const;
    // Stops following every form (before the lists are freed).
    void Clear();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void Follow(TDockForm *Form);

    QPointer<TCustomSearchEngine> FEngine;
    QHash<const TDockForm *, TControlList *> FLists;
};
