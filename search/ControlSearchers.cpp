/*
 * Binds each control class to the searcher class that walks it, in the global registry or in a
 * registry passed in. A class uses the row of its nearest registered ancestor, so QTabWidget gets
 * TPageControlSearch, while any other widget falls back to the QWidget row.
 */
#include "search/ControlSearchers.h"

#include "framework/KeloDBGrids.h"
#include "framework/KeloForms.h"
#include "search/ContainerSearchers.h"
#include "search/GridSearchers.h"
#include "search/ItemViewSearchers.h"
#include "search/SearchRegistry.h"
#include "search/TextSearchers.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTreeWidget>

void RegisterControlSearchers(TSearchRegistry &Registry)
{
    Registry.RegisterSearchClass<TControlList, TControlListSearch>(true);
    Registry.RegisterSearchClass<TKeloForm, TWinControlSearch>(true);
    Registry.RegisterSearchClass<QDialog, TWinControlSearch>(true);
    // This row catches every widget without a nearer registered class and walks its direct
    // children in tab order.
    Registry.RegisterSearchClass<QWidget, TWinControlSearch>(false);
    Registry.RegisterSearchClass<QLineEdit, TCustomEditSearch>(true);
    Registry.RegisterSearchClass<QPlainTextEdit, TCustomEditSearch>(true);
    Registry.RegisterSearchClass<QTextEdit, TCustomEditSearch>(true);
    Registry.RegisterSearchClass<QComboBox, TCustomComboBoxSearch>(true);
    Registry.RegisterSearchClass<QTabWidget, TPageControlSearch>(false);
    Registry.RegisterSearchClass<QTreeWidget, TTreeViewSearch>(true);
    Registry.RegisterSearchClass<QTreeWidgetItem, TTreeNodeSearch>(false);
    Registry.RegisterSearchClass<QListWidget, TListViewSearch>(true);
    Registry.RegisterSearchClass<QListWidgetItem, TListItemSearch>(false);
    Registry.RegisterSearchClass<TKeloDBGrid, TDBGridSearch>(true);
    Registry.RegisterSearchClass<TDBGridColumns, TDBGridColumnsSearch>(true);
    Registry.RegisterSearchClass<TDBGridCell, TDBGridCellSearch>(false);
    Registry.RegisterSearchClass<QTextBrowser, TWebBrowserSearch>(true);
}

void EnsureControlSearchersRegistered()
{
    // A function-local static is initialised once, and thread-safely under C++11, so only the
    // first call registers and later calls do nothing.
    static const bool Registered = [] {
        RegisterControlSearchers(TSearchRegistry::Global());
        return true;
    }();
    (void)Registered;
}
