#pragma once

#include "acupuncture/Punktrecherche.h"
#include "core/RechercheDaten.h"
#include "framework/KeloForms.h"
#include "framework/KeloTCMControls.h"

#include <QFont>

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QTableWidget;
class QToolButton;
class TCatalogSource;
class TfmPunktinformationen;
class TTreeIndex;

// "Punktrecherche": which acupuncture points serve a set of TCM diagnoses.
// The terms are the rows of a link grid; each column combines them ("1" the
// point must be linked to the term, "2" it must not be); the result tree lists
// the points by score (the number of conditions of the columns they satisfy)
// and meridian, with the point information docked beside it.
//
//   auto *Window = new TfmPunktrecherche(OwnerForm);
//   TTCMBegriffData Data{TermID, TermText};          // one term, one column requiring it
//   SendMessage(Window, WM_DATAMESSAGE, MakeWParam(MK_TCMBEGRIFFDATA, MA_SHOW), RecordParam(&Data));
//   Window->AddToHeaderCol(OtherTermID);              // more terms (the catalog, a drop)
//   Window->tabsPunktrecherche()->setCurrentIndex(TfmPunktrecherche::TabErgebnis);  // computes
//
// The grid's rules live in TVerknuepfung (Punktrecherche.h); the window keeps
// one and shows it.
class TfmPunktrecherche : public TDockForm
{
    Q_OBJECT
public:
    static constexpr int TabVerknuepfung = 0;
    static constexpr int TabErgebnis = 1;
    // The result tree's IndexBase: image 8 marks score nodes, 9 meridians.
    static constexpr int ErgebnisIndexBase = 9;

    // Owner nullptr: a plain widget to be docked by the caller.
    explicit TfmPunktrecherche(QWidget *Owner = nullptr);
    ~TfmPunktrecherche() override;

    // The TCM trees' and lists' "Punkt&recherche" opens this window.
    static void Register();

    void Init();
    // Adds the TCM term as a grid row; false when it is not in the TCM
    // catalog or already a row.
    bool AddToHeaderCol(int ID);
    void AddLinkColumn();
    // A click on the grid's cell (column, row).
    void sgVerknuepfungClick(int Column, int Row);
    void tbtnVereinigungsmengeClick();
    void tbtnSchnittmengeClick();
    // Chooses the terms in the catalog window; the modal result.
    int tbtnLKTCMKatalogClick();
    void tbtnAkupunkturpunkttafelnClick();
    void tbtnDruckenClick();
    void tabsPunktrechercheChange(int Index);
    // Builds the result tree from the grid.
    void ComputeResult();
    // Sizes grid and tree for the program's magnification.
    void RelayoutGrid();

    // Whether a drag from Source brings a TCM term the grid can take.
    bool sgVerknuepfungDragOver(QObject *Source) const;
    void sgVerknuepfungDragDrop(QObject *Source);

    const TVerknuepfung &Verknuepfung() const { return FGrid; }
    const TRechercheErgebnis &Ergebnis() const { return FErgebnis; }
    QString Context() const { return FContext; }
    int PunktID() const { return FPunktID; }
    QTableWidget *sgVerknuepfung() const { return FGridView; }
    TAkupunkturTree *trvAkupunkturpunkte() const { return FTree; }
    TfmPunktinformationen *Punktinformationen() const { return FPunktinformationen; }
    QTabBar *tabsPunktrecherche() const { return FTabs; }
    QToolButton *tbtnVereinigungsmenge() const { return FVereinigung; }
    QToolButton *tbtnSchnittmenge() const { return FSchnitt; }
    QToolButton *tbtnAkupunkturpunkttafeln() const { return FTafeln; }
    QToolButton *tbtnDrucken() const { return FDrucken; }
    QLabel *laRecordCount() const { return FRecordCount; }
    QLabel *laHint() const { return FHint; }
    QMenu *popmnuInformationen() const { return FGridMenu; }
    QAction *itmTCMZugehoerigkeit() const { return FZugehoerigkeit; }
    const QFont &FixedFont() const { return FFixedFont; }

    // What the print gets: the grid as texts and the tree in tree order.
    TRechercheGitter Gitter() const;
    std::vector<TRechercheKnoten> Ergebnisknoten() const;

    // Opens the grid's popup for the cell (column, row); the term under it.
    void sgVerknuepfungPopup(int Column, int Row, bool ShowMenu = true);

protected:
    void DoShowObject(TMessage &Message) override;
    void DoNotify(TMessage &Message) override;
    void DoFloated() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void ShowCaption();
    void ShowGrid();
    void UpdateGridState();
    void ShowPunkt(QTreeWidgetItem *Node);
    int MiscImageSize() const;

    QString FContext;
    TVerknuepfung FGrid;
    // Per grid row (from 1): the term's catalog node.
    std::vector<QTreeWidgetItem *> FRowNodes;
    std::unique_ptr<TTreeIndex> FGridIdx;
    TRechercheErgebnis FErgebnis;
    int FPopupTermID = 0;
    int FPunktID = 0;
    QFont FFixedFont;

    QTabBar *FTabs = nullptr;
    QStackedWidget *FSeiten = nullptr;
    QTableWidget *FGridView = nullptr;
    QToolButton *FKatalog = nullptr;
    QToolButton *FVereinigung = nullptr;
    QToolButton *FSchnitt = nullptr;
    QToolButton *FTafeln = nullptr;
    QToolButton *FDrucken = nullptr;
    QLabel *FRecordCount = nullptr;
    QLabel *FHint = nullptr;
    TAkupunkturTree *FTree = nullptr;
    QWidget *FHostErgebnis = nullptr;
    TfmPunktinformationen *FPunktinformationen = nullptr;
    QMenu *FGridMenu = nullptr;
    QAction *FGridTafeln = nullptr;
    QAction *FGridInformationen = nullptr;
    QAction *FZugehoerigkeit = nullptr;
};
