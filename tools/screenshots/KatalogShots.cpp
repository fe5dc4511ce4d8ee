// The catalog window on the symptom catalog with three symptoms chosen, as a
// window opens it to let the user pick symptoms.

#include "core/ADODaten.h"
#include "core/CatalogNodeData.h"
#include "framework/KeloComCtrls.h"
#include "framework/KeloTCMControls.h"
#include "knowledge/Katalog.h"
#include "search/Selector.h"
#include "tools/screenshots/Szene.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <QTreeWidgetItemIterator>

bool SaveKatalogShots(const QDir &Target, TADODatenModule &Daten, QWidget *Owner)
{
    TfmKatalog Katalog(&Daten, Owner);
    Katalog.LoadCatalogs();
    // Every catalog is loaded and waited for before the dialog is prepared, so the symptom tree is
    // complete when it is walked.
    for (int K = 0; K < CatalogStateCount; ++K)
        Katalog.GetKatalog(static_cast<TCatalogState>(K)).WaitFor();
    Katalog.PrepareModal(TCatalogState::csSymptome, nullptr);
    TAVLTreeView *Overview = Katalog.OverviewTree(TCatalogState::csSymptome);
    int Chosen = 0;
    // Walks the overview tree and includes the first three nodes whose record is marked IsItem,
    // each by making it current and clicking the include button. Nodes without a record are
    // skipped.
    for (QTreeWidgetItemIterator It(Overview); *It && Chosen < 3; ++It)
        if (const TCatalogNodeData *Record = CatalogRecord(*It); Record && Record->IsItem) {
            Overview->setCurrentItem(*It);
            Katalog.Selector()->BtnClick(nbInclude);
            ++Chosen;
        }
    // After the picks, the tree is folded to its top level and the first top-level item is made
    // current.
    Overview->collapseAll();
    Overview->expandToDepth(0);
    if (Overview->topLevelItemCount() > 0)
        Overview->setCurrentItem(Overview->topLevelItem(0));
    Katalog.resize(720, 520);
    Katalog.show();
    QApplication::processEvents();
    const QString FileName = Target.filePath(QStringLiteral("katalog-symptome.png"));
    // The image is saved only if exactly three symptoms were chosen. With fewer, nothing is
    // written and the scene fails.
    const bool Saved = Chosen == 3 && Katalog.grab().save(FileName);
    QTextStream(stdout) << (Saved ? "geschrieben: " : "FEHLER: ") << FileName << Qt::endl;
    Katalog.hide();
    return Saved;
}

static const TFensterSzene KatalogSzene("katalog", SaveKatalogShots);
