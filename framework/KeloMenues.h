#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QPoint;
class QWidget;

// The one context menu of every edit, memo, combo box and editable grid of
// the program: "Rückgängig", "Ausschneiden", "Kopieren", "Einfügen",
// "Löschen", "Alles markieren", each enabled only when it can act.
//
// How controls get it: the module is created once at start and from then on
// watches the context-menu requests of the whole application (an event
// filter on the application). Every QLineEdit, QTextEdit, QPlainTextEdit,
// QComboBox, QAbstractSpinBox and editable QTableView whose context-menu
// policy is Qt::DefaultContextMenu gets this menu; no window attaches it by
// hand. A control that wants a menu of its own sets another policy
// (Qt::CustomContextMenu, Qt::ActionsContextMenu …) and is left alone.
//
//   TdmMenues menues;   // at start, after the data module (texts)
class TdmMenues : public QObject
{
    Q_OBJECT
public:
    explicit TdmMenues(QObject *parent = nullptr);
    ~TdmMenues() override;

    TdmMenues(const TdmMenues &) = delete;
    TdmMenues &operator=(const TdmMenues &) = delete;

    // Whether Component is an edit control the menu serves, and its state:
    // Modified (something to undo), the selected text, and whether its text
    // may be changed.
    static bool CanEdit(QWidget *Component, bool &Modified, QString &SelText, bool &CanModify);
    // The control the items act on: the cell editor of a grid (nullptr when
    // the grid edits no cell), else the component itself.
    static QWidget *EditControl(QWidget *Component);
    // The control whose menu a context-menu request on Receiver opens
    // (the memo for its viewport …), or nullptr when the menu does not serve it.
    static QWidget *MenuTarget(QWidget *Receiver);

    QMenu *popmnuCustomEdit() const { return FMenu.get(); }
    QAction *itmRueckgaengig() const { return FRueckgaengig; }
    QAction *itmAusschneiden() const { return FAusschneiden; }
    QAction *itmKopieren() const { return FKopieren; }
    QAction *itmEinfuegen() const { return FEinfuegen; }
    QAction *itmLoeschen() const { return FLoeschen; }
    QAction *itmAllesMarkieren() const { return FAllesMarkieren; }

    // Enables the items for Component and makes it the control they act on.
    void Prepare(QWidget *Component);
    // Prepare, then show the menu at a screen position.
    void Popup(QWidget *Component, const QPoint &GlobalPos);

    void itmRueckgaengigClick();
    void itmAusschneidenClick();
    void itmKopierenClick();
    void itmEinfuegenClick();
    void itmLoeschenClick();
    void itmAllesMarkierenClick();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QAction *AddItem(const QString &Name, const QString &Caption, const QString &Hint,
                     void (TdmMenues::*Handler)());

    std::unique_ptr<QMenu> FMenu;
    QAction *FRueckgaengig = nullptr;
    QAction *FAusschneiden = nullptr;
    QAction *FKopieren = nullptr;
    QAction *FEinfuegen = nullptr;
    QAction *FLoeschen = nullptr;
    QAction *FAllesMarkieren = nullptr;
    QPointer<QWidget> FComponent;
};

// The edit menu of the running program, or nullptr while there is none.
TdmMenues *dmMenues();
