#pragma once

// The search subsystem: an engine that walks registered searchers over the
// objects of a window and shows the matches of a wildcard pattern.
//
//   SearchTypes.h         enumerations and event types
//   SearchItem.h          TSearchItem / TObjectClass: any walked object and its class
//   SearchPattern.h       wildcard matching ("*", "?", a-z without case)
//   SearchObject.h        the searcher protocol TSearchObject, TStringSearch, TArraySearch
//   SearchRegistry.h      SearchObjectRelation rows: object class -> searcher class
//   SearchEngine.h        TCustomSearchEngine, TSearchEngine
//   SearchConfirmation.h  the replaceable wrap-around question
//   SearchError.h         ESearchError
//
// The searchers of the program's controls and the pieces on top of the engine:
//
//   ControlSearchers.h    the registry rows: which control class which searcher walks
//   ControlList.h         TControlList: the controls of one page, the container of its region
//   DockedControlLists.h  the pages' lists follow their windows being torn off and docked back
//   ContainerSearchers.h  TControlListSearch, TWinControlSearch (tab order), TPageControlSearch
//   ItemViewSearchers.h   TTreeViewSearch, TTreeNodeSearch, TListViewSearch, TListItemSearch
//   TextSearchers.h       TCustomEditSearch, TCustomComboBoxSearch, TWebBrowserSearch (text browser)
//   GridSearchers.h       TDBGridSearch -> TDBGridColumnsSearch -> TDBGridCellSearch over a dataset
//   SearcherSupport.h     the class check of a new searcher, the stand-in for a vanished control
//   VisibleSelection.h    a found match stays visibly selected while another control has the focus
//   SearchTreeWalk.h      depth-first steps over a tree's nodes, SelectTreeNode
//   SearchDialog.h        TSearchDialog, TSearchRegion, TSearchField: regions, fields, history
//   SearchDialogForm.h    TfmSearchDlg, the form "Suche"
//   SearchHistory.h       the pattern history in the settings store
//   SrchTrvEdit.h         TSrchTrvEdit, TSrchAVLTrvEdit: find tree nodes as the user types
//   Selector.h            TSelector, TTreeViewSelector: move entries between two trees
//
// A module window puts them together like this:
//
//   FSearchEngine = new TSearchEngine(this);
//   FSearchEngine->SetMessageBOF(LoadResourceText(84));
//   FSearchEngine->SetMessageEOF(LoadResourceText(85));
//   FSeite.Add(tabInhalt);                       // TControlList of the page: the tab sheet,
//   FSeite.Add(fmHilfeseite);                    // then the windows docked into it
//   auto *Suche = new TSearchDialog(this);
//   Suche->SetSearchEngine(FSearchEngine);
//   Suche->SetRegistryKey("Suchbegriffe\\Hilfe");
//   TSearchRegion *Region = Suche->AddSearchRegion("Inhalt", trvInhalt, &FSeite);
//   Suche->AddSearchField(Region, "Seite", wbSeite);
//   SetSearchDialog(Suche);                      // "Suchen" in the popup and in the main window
//
// Searching as the user types needs no engine: a TSrchAVLTrvEdit under the
// tree with SetSearchTreeView(tree).

#include "search/ContainerSearchers.h"
#include "search/ControlList.h"
#include "search/ControlSearchers.h"
#include "search/DockedControlLists.h"
#include "search/GridSearchers.h"
#include "search/ItemViewSearchers.h"
#include "search/SearchConfirmation.h"
#include "search/SearchDialog.h"
#include "search/SearchDialogForm.h"
#include "search/SearchHistory.h"
#include "search/SearchEngine.h"
#include "search/SearchError.h"
#include "search/SearchItem.h"
#include "search/SearchObject.h"
#include "search/SearchPattern.h"
#include "search/SearchRegistry.h"
#include "search/SearchTreeWalk.h"
#include "search/SearchTypes.h"
#include "search/Selector.h"
#include "search/SrchTrvEdit.h"
#include "search/TextSearchers.h"
#include "search/VisibleSelection.h"
