#pragma once

#include "clinical/Termineintraege.h"

#include <memory>
#include <vector>

class QAction;
class QToolButton;
class TOrganPanels;
class TSymptomTree;
class TTCMDiagnostikList;
class TTreeIndex;

// "Befragung und Diagnose": the interviews of the appointment the patient
// window selects on its diagnosis page, each with its findings per rubric,
// its symptoms and the TCM diagnoses they rank.
//
//   auto *Befund = new TfmBefundinformationen(this, Seite.Host, Seite.Panel);
//   // then the host's 0x0202 / 0x0602 / 0x0402 drive it
//
// The symptom list is kept in the stored order; IDs the catalog no longer
// holds stay in it and show as "unbekannter Eintrag (ID n)".
class TfmBefundinformationen : public TTermineintragsfenster
{
    Q_OBJECT
public:
    static constexpr int TabBefragungen = 0;
    static constexpr int TabSymptome = 1;
    static constexpr int TabDiagnostik = 2;

    static const TEintragsArt &Befragungsart();

    explicit TfmBefundinformationen(QWidget *Owner, THostPageControl *DockHost = nullptr,
                                    QWidget *ControlPanel = nullptr);
    ~TfmBefundinformationen() override;

    // The symptom catalog to use instead of the catalog window's (tests).
    static void SetSymptomkatalog(TCatalogSource *Katalog);

    // The stored symptom list of the interview, in stored order.
    const std::vector<int> &SymptomIDs() const { return FSymptomIDs; }
    // Stores a new symptom list (making the interview first when there is
    // none); false when nothing was stored.
    bool SetSymptomIDs(const std::vector<int> &IDs);
    // The catalog window's choice; the modal result.
    int tbtnLKSymptomKatalogClick();
    // The symptom list of the patient's latest interview that has one (the
    // current one included); empty when none.
    std::vector<int> LetzteSymptome() const;
    bool tbtnLetzteSymptomeClick();

    // Dragging a symptom in from another symptom tree: accepted for a catalog
    // symptom not yet in the interview; the drop stores it in the interview
    // (made after "Neue Befragung?" when there is none).
    bool SymptomDragOver(QObject *Source) const;
    bool SymptomDragDrop(QObject *Source);

    // Inserts a description of the rubric's pick list at the memo's cursor
    // and stores the text.
    bool AuswahlEinfuegen(int RubrikID, const QString &Eintrag);
    // The pick list button of the tongue or pulse rubric (nullptr for others).
    QToolButton *tbtnAuswahl(int RubrikID) const;
    QAction *itmSymptomZugehoerigkeit() const { return FZugehoerigkeit; }
    QToolButton *tbtnRecherche() const { return FRechercheButton; }
    // The research of the first marked diagnosis; false when none is marked.
    bool tbtnRechercheClick();

    TSymptomTree *trvSymptome() const { return FTree; }
    TTCMDiagnostikList *lvTCMDiagnostik() const { return FList; }
    TOrganPanels *pnlSkala() const { return FOrgane; }
    QToolButton *tbtnLKSymptomKatalog() const { return FKatalogButton; }
    QToolButton *tbtnLetzteSymptome() const { return FLetzteButton; }
    // Whether the tree shows the stored list / the list is ranked for it.
    bool SymptomeGeladen() const { return FSymptomeGeladen; }
    bool DiagnostikGeladen() const { return FDiagnostikGeladen; }
    void RefreshData() override;

protected:
    void EintragGewechselt() override;
    void TabGewechselt(int Index) override;

    bool AblageMoeglich(QObject *Source) const override { return SymptomDragOver(Source); }
    bool Ablegen(QObject *Source) override { return SymptomDragDrop(Source); }

private:
    TCatalogSource *Katalog() const;
    void ZeigeRecherche();
    void Aktualisiere();
    void BaueBaum();
    void BaueDiagnostik();

    std::vector<int> FSymptomIDs;
    bool FSymptomeGeladen = false;
    bool FDiagnostikGeladen = false;
    TSymptomTree *FTree = nullptr;
    TTCMDiagnostikList *FList = nullptr;
    TOrganPanels *FOrgane = nullptr;
    QToolButton *FKatalogButton = nullptr;
    QToolButton *FLetzteButton = nullptr;
    QToolButton *FRechercheButton = nullptr;
    QAction *FZugehoerigkeit = nullptr;
    std::unique_ptr<TTreeIndex> FIdx;
};
