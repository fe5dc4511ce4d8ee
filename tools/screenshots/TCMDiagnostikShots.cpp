// The free diagnosis window for a real choice of symptoms (a textbook picture
// of a spleen qi deficiency), on both of its pages.

#include "clinical/TCMDiagnostik.h"
#include "core/ADODaten.h"
#include "framework/KeloVarAVLTree.h"
#include "knowledge/Katalog.h"
#include "tools/screenshots/Szene.h"

#include <QApplication>
#include <QDir>
#include <QTabBar>
#include <QTextStream>

#include <memory>

bool SaveTCMDiagnostik(const QDir &Target, TADODatenModule &Daten, QWidget *Owner)
{
    // The catalogs are loaded and each one waited for, so the symptom index is complete before it
    // is searched.
    TfmKatalog Katalog(&Daten, Owner);
    Katalog.LoadCatalogs();
    for (int K = 0; K < CatalogStateCount; ++K)
        Katalog.GetKatalog(static_cast<TCatalogState>(K)).WaitFor();
    TCatalog &Symptome = Katalog.GetKatalog(TCatalogState::csSymptome);
    const QStringList Choice = {QStringLiteral("Kraftlosigkeit mit Appetitlosigkeit und weichem Stuhl"),
                                QStringLiteral("Müdigkeit nach dem Essen"),
                                QStringLiteral("Blähungen, Aufgetriebenheit des Bauches"),
                                QStringLiteral("Zunge geschwollen, mit Zahneindrücken"), QStringLiteral("Puls leer (Xu)")};
    QList<QTreeWidgetItem *> Nodes;
    // Each chosen text is checked against every index entry, so Nodes follows the order of Choice.
    // A text missing from the catalog, or present twice, makes the size check below fail.
    for (const QString &Text : Choice)
        Symptome.TreeIndex().ForEach([&](TVarAVLNode *Entry) {
            auto *Node = static_cast<QTreeWidgetItem *>(Entry->Data());
            if (Node->text(0) == Text)
                Nodes << Node;
        });
    if (Nodes.size() != Choice.size()) {
        QTextStream(stdout) << "FEHLER: Symptome der Diagnose nicht im Katalog" << Qt::endl;
        return false;
    }
    auto *Window = new TfmTCMDiagnostik(Owner);
    TTCMDiagnostikData Data;
    // Only the first symptom reaches the window through the data message; the remaining four are
    // added to it one by one afterwards.
    Data.TreeNode = Nodes.first();
    Data.Context = Nodes.first()->text(0);
    SendMessage(Window, WM_DATAMESSAGE, MakeWParam(MK_TCMDIAGNOSTIKDATA, MA_SHOW), RecordParam(&Data));
    for (QTreeWidgetItem *Node : Nodes.mid(1))
        Window->AddSymptom(Node);
    // A fixed size keeps the pictures the same from run to run.
    Window->resize(380, 480);
    Window->show();
    bool Ok = true;
    const char *Names[] = {"tcm-diagnostik.png", "tcm-diagnostik-symptome.png"};
    // Tabs 0 and 1 map to the two file names. Pending events are handled after each switch so the
    // grab shows the new page, and a failed save does not stop the second page.
    for (int Tab = 0; Tab < 2; ++Tab) {
        Window->tabsTCMDiagnostik()->setCurrentIndex(Tab);
        QApplication::processEvents();
        const QString FileName = Target.filePath(QString::fromLatin1(Names[Tab]));
        const bool Saved = Window->grab().save(FileName);
        QTextStream(stdout) << (Saved ? "geschrieben: " : "FEHLER: ") << FileName << Qt::endl;
        Ok &= Saved;
    }
    // The window is deleted here rather than left to its owner, so it is gone before the next
    // window scene runs.
    delete Window;
    return Ok;
}

// Registers the scene as tcmdiagnostik among the window scenes, which run in name order.
static const TFensterSzene TcmdiagnostikSzene("tcmdiagnostik", SaveTCMDiagnostik);
