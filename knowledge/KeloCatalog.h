#pragma once

// The knowledge base: the three catalogs of the reference library (TCM terms,
// symptoms, acupuncture points), loaded in the background into trees, the
// stored form of a selection of catalog entries, and the catalog window in
// which the user chooses entries.
//
//   CatalogIDList.h   the stored catalog ID list (UTF-16 LE, U+000D between
//                     IDs, U+0000 at the end) and NextListID
//   MergedSymptoms.h  TMergedSymptoms: a stored symptom key the catalog merged
//                     into another entry read as the kept one
//   Catalog.h         TCatalogNodeData, the node class of catalog trees,
//                     TCatalog (load, index, selection operations, blobs) and
//                     its background TTreeReader
//   Katalog.h         TfmKatalog, the catalog window, and TCatalogState
//   TCMInformationen.h TfmTCMInformationen: everything about one TCM term,
//                     with the practitioner's point combination and note
//   Gliederung.h      TfmGliederung ("Übersicht"): the entries related to one
//   Seitenliste.h     TSeitenArt (theory or help) and the outline of its pages
//   Seitenverweise.h  where a link of a page leads (page, term, point, outside)
//   Volltextsuche.h   the folded full-text index and its ranked search
//   Seitenmodul.h     the one module and page window of theory and help, and
//                     the index over all their pages
//   Theorie.h, Hilfe.h TfmTheorie/TfmTCMTheorie and TfmHilfe/TfmKeloHilfe
//
// The knowledge windows open from other subsystems only through the catalog
// window registry (framework/KeloTCMControls.h), registered at start:
//
//   TfmTCMInformationen::Register();   // MK_INFORMATIONENDATA
//   TfmGliederung::Register();         // MK_GLIEDERUNGDATA
//
// How the pieces meet. The shell creates the catalog window once at start and
// lets the main window start and stop the loaders:
//
//   TfmKatalog katalog(&datenModule);
//   mainWindow.SetCatalogLoaders([&] { katalog.LoadCatalogs(); },   // at first show
//                                [&] { katalog.StopCatalogs(); });  // before a reconnection
//
// Each load reads its two queries on a thread of its own and hands the rows to
// the user-interface thread, which creates the nodes; at the end the catalog
// tells the main window (WM_HOSTNOTIFY 3). A window that needs a catalog asks
// the catalog window and waits for the load through TreeIndex:
//
//   TCatalog &Symptome = katalog.GetKatalog(TCatalogState::csSymptome);
//   QString Text = Symptome.TreeIndex().GetTreeNode(ID) ? Symptome.Text(ID) : QString();
//
// A record keeps a selection in a memo column and shows it in a tree of its own:
//
//   Symptome.LoadTreeFromBlob(*Befragung.FieldByName("SymptomIDList"), MyIndex);
//   if (katalog.ShowModal(TCatalogState::csSymptome, &MyIndex) == QDialog::Accepted) {
//       katalog.BuildTreeFromSelection(TCatalogState::csSymptome, MyIndex,
//                                      &katalog.GetSelection(TCatalogState::csSymptome));
//       Befragung.Edit();
//       Symptome.SaveTreeToBlob(*Befragung.FieldByName("SymptomIDList"), MyIndex);
//       Befragung.Post();
//   }
//   katalog.ClearSelection(TCatalogState::csSymptome);
//
// Trees that copy catalog nodes share the catalog's node records: they must be
// gone before a catalog loads again (the main window closes them before a
// reconnection).

#include "knowledge/Catalog.h"
#include "knowledge/CatalogIDList.h"
#include "knowledge/Katalog.h"
