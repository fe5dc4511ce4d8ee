#pragma once

#include "core/ComponentNames.h"
#include "core/DataSet.h"

#include <QList>
#include <QString>

class QObject;
class TADODatenModule;
struct TComponentData;

// How the translation finds and changes the components of a window.
//
// A component's name is its objectName; its owner is the form it belongs to:
// the nearest enclosing window (not a menu, popup, tool bar or dock widget),
// a widget marked with the property "KeloForm" = true (framework forms inside
// a multiple-document area), or an object without parent (a data module).
// Objects without a name have no texts.
namespace ComponentTexts {

bool IsForm(const QObject *Component);

// The form that owns Component; nullptr for a form itself.
QObject *Owner(const QObject *Component);

// Owner's path + "\" + base name; a form's path is its base name.
QString Path(const QObject *Component);

// The named components a form owns, in creation order; nested forms (and
// what they own) are theirs. Empty for a component that is not a form.
QList<QObject *> OwnedComponents(const QObject *Form);

// Applies texts by the kind of component:
//  - action (menu item, tool button action): text, tool tip (short hint) and
//    status tip (long hint);
//  - dataset: an edited row is posted first (changing texts never loses an edit);
//  - widget: tool tip := short hint, status tip := long hint, then
//    tab bar: its tabs := the lines of Caption, the first tab current;
//    tab widget: tab i := line i (existing tabs); a page of a tab widget: its tab text;
//    combo box: the lines are appended to its items;
//    radio group (a group box with the property "RadioGroup" = true): title :=
//      first line, each further line appended as a radio button;
//    tree, table or list view with columns: column i header := line i;
//    edits, memos, spin and date boxes: nothing more (their text is data);
//    label, button, group box, menu: their text or title;
//    tool bar, dock widget, form: window title (a form also keeps it as its
//      property "BaseCaption").
void Apply(QObject *Component, const TComponentData &Data);

// The texts of a component in the data module's language: those of its path,
// else those stored for its name or base name under "*"; nullptr for an
// unnamed component or none found.
TComponentData *FindComponent(const TADODatenModule &Daten, const QObject *Instance);

// The caption stored for a dataset, else its name.
QString DataSetHint(const TADODatenModule &Daten, const TDataSet *DataSet, TDataSetState State);

} // namespace ComponentTexts

// Translates a component and, for a form, every component it owns, from the
// data module's texts. Every window calls it as the last step of its creation.
void SetComponents(const TADODatenModule &Daten, QObject *Component);
