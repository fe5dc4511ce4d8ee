#pragma once

#include "billing/Rechnungsbaum.h"
#include "core/KeloMessages.h"
#include "framework/KeloForms.h"
#include "search/ControlList.h"

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TBMTabSet;
class TForderungsuebersicht;
class TExpandTreeViewButton;
class THostPageControl;
class TSearchDialog;
class TSearchEngine;
class TSrchAVLTrvEdit;
class TfmRechnungen;

// The accounting window ("Rechnungswesen"), the entry point of billing: the
// tree of patients with their invoices and their not yet invoiced items, in
// one of three selections ("Ausgewählte" patients, all "Ausstehende" items
// with the invoices made from now on, every "Offene" invoice), and the invoice
// window docked beside it, which always shows the patient and invoice chosen
// in the tree. Unbilled items become single or collective invoices from here.
// Changes made in other windows (items billed, invoices paid, patients
// renamed) update the tree in place.
class TfmRechnungswesen : public THostForm
{
    Q_OBJECT
public:
    explicit TfmRechnungswesen(QWidget *Owner = nullptr);
    ~TfmRechnungswesen() override;

    // The one instance, nullptr while there is none.
    static TfmRechnungswesen *Instance();

    // The patient chooser of "Rechnungen eines Patienten hinzufügen": shows it
    // on PatientenID and answers the modal result (mrOk with the chosen
    // PatientenID). The program's chooser unless replaced (tests).
    using TPatientenwahl = std::function<int(QWidget *Owner, int &PatientenID)>;
    static void SetPatientenwahl(TPatientenwahl Wahl);

    enum class TErstellen { Keine, Einzelrechnung, Sammelrechnung };

    Rechnungsbaum::TAuswahl Auswahl() const { return FAuswahl; }
    void SetAuswahl(Rechnungsbaum::TAuswahl Auswahl);
    // The next selection, as a click on the drop-down button gives it.
    void NaechsteAuswahl();

    QTreeWidget *Baum() const { return trvRechnungswesen; }
    Rechnungsbaum::TBaum &Knoten() const { return *FBaum; }
    TfmRechnungen *Rechnungen() const { return FRechnungen; }
    TBMTabSet *Lesezeichen() const { return bmtsBMRechnungswesen; }
    // The tool bar and the tab widget: further tools and pages join with one line.
    QToolBar *Werkzeugleiste() const { return dcbRechnungswesen; }
    QTabWidget *Seiten() const { return tabsRechnungswesen; }
    QWidget *Verwaltungsfeld() const { return pnlVerwaltung; }
    THostPageControl *Verwaltung() const { return FVerwaltung; }
    QToolButton *AuswahlButton() const { return tbtnAuswahlRechnungen; }
    QAction *ErstellenAction() const { return tbtnRechnungErstellen; }
    QAction *EntfernenAction() const { return tbtnRechnungenEntfernen; }
    QAction *HinzufuegenAction() const { return tbtnRechnungenHinzufuegen; }
    QAction *LesezeichenAction() const { return tbtnBMRechnungswesen; }
    QAction *EinzelrechnungAction() const { return itmEinzelrechnung; }
    QAction *SammelrechnungAction() const { return itmSammelrechnung; }
    QAction *VollstaendigeAnzeigeAction() const { return itmVollstaendigeAnzeige; }
    QMenu *Popup() const { return popmnuRechnungswesen; }
    TErstellen Erstellmodus() const { return FErstellen; }
    int RechnungsID() const { return FRechnungsID; }
    // The invoice key the "Ausstehende" selection started after.
    int AusstehendAb() const { return FAusstehendAb; }
    // The filter text last sent to the invoice window.
    QString Filter() const { return FFilter; }

    // Selects the node as a click would (nothing for no node).
    void SelectTreeNode(QTreeWidgetItem *Knoten);
    // The click on the selected node: the invoice window follows, the buttons
    // and the pop-up menu are set.
    void trvRechnungswesenClick();
    // Updates the pop-up menu's items for the selected node.
    void popmnuRechnungswesenPopup();

    // Creates an invoice from the selected node; false when none was made
    // (a message says why when the database refused).
    bool Einzelrechnung();
    bool Sammelrechnung();
    // Adds the patient's branch and selection row (after the chooser).
    void PatientHinzufuegen(int PatientenID);
    // Removes the selected node's patient from the selection.
    void PatientEntfernen();
    void LesezeichenUmschalten();
    // Stores the opposite of the full display and loads the selection again.
    void VollstaendigeAnzeigeUmschalten();
    bool VollstaendigeAnzeige() const;

    int AssistanceID() override;
    // The invoice a docked window chose (0x0802 to its host) is selected in
    // the tree without the click actions; other host messages go to the pages.
    LRESULT WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam) override;
    void RefreshData() override;

protected:
    void DoNotify(TMessage &Message) override;
    void DoShowObject(TMessage &Message) override;
    void DoDeleted(TMessage &Message) override;
    void DoInserted(TMessage &Message) override;
    void DoChanged(TMessage &Message) override;
    void FreePageData(void *Data) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void SaveShownState(TStdRegistry &Registry) override;
    void LoadShownState(const TStdRegistry &Registry) override;

private:
    struct TPageData
    {
        TControlList ControlList;
    };

    void BuildWidgets();
    void BuildAuswertungen();
    void PanelBreiteAnpassen();
    void BuildSearch();
    // Builds every branch still waiting (before the whole tree is walked).
    void AllesAufbauen();
    Rechnungsbaum::TAbfrage Abfrage(int PatientenID = 0) const;
    // Loads the current selection (with clearing).
    void LadeAuswahl();
    void WaehleAuswahl(Rechnungsbaum::TAuswahl Auswahl, bool Filtern);
    void SelectFirst();
    void SendHost(WPARAM WParam, LPARAM LParam);
    void SendFilter(const QString &Filter);
    void Ankuendigen(QTreeWidgetItem *Knoten);
    // The node that shows a record now (Typ and Schluessel of a node before).
    QTreeWidgetItem *KnotenDesDatensatzes(int Typ, int ID, int PatientenID) const;
    // Rebuilds the branch of the patient from the current selection.
    void ZweigNeuLaden(int PatientenID);
    // The patient's rows read afresh as the selection shows them, after a
    // change stored elsewhere (another workstation, the invoice window):
    // a patient the selection no longer shows goes, one it shows now comes;
    // the record chosen in the tree stays chosen while it is there.
    void ZweigNachlesen(int PatientenID);
    // Loads the patient's branch with the one-patient query.
    void PatientLaden(int PatientenID);
    void LesezeichenBereinigen();
    // After a notification: the selection's buttons follow the tree.
    void Nachgefuehrt(QTreeWidgetItem *Vorher);
    // The patient's rows when the patient has no node yet (the one-patient
    // query and the selection row in "Ausgewählte").
    void PatientZweigLaden(int PatientenID);
    void PatientGeaendert(const TPatientenData *Data);
    void TerminGeaendert(const TEinzelterminData *Data);
    void PositionGeaendert(const TRechnungspositionsData *Data);
    void RechnungGeaendert(const TRechnungsData *Data);
    void LesezeichenZeigen(QTreeWidgetItem *Knoten);
    void UpdateErstellen(QTreeWidgetItem *Knoten);
    bool Erstellen(bool Sammel);
    void AuswahlZeileSchreiben(int PatientenID, bool Einfuegen);
    void ApplyImages();
    int Bild(Rechnungsbaum::TAuswahl Auswahl) const;

    std::unique_ptr<Rechnungsbaum::TBaum> FBaum;
    Rechnungsbaum::TAuswahl FAuswahl = Rechnungsbaum::TAuswahl::Ausgewaehlte;
    bool FGeladen = false;  // FActiveQuery: nothing before the first load
    int FAusstehendAb = 0;
    int FRechnungsID = 0;
    QString FFilter;
    TErstellen FErstellen = TErstellen::Keine;

    QTabWidget *tabsRechnungswesen = nullptr;
    TForderungsuebersicht *FForderungen = nullptr;
    QWidget *tabsVerwaltung = nullptr;
    QWidget *pnlVerwaltung = nullptr;
    QToolBar *dcbRechnungswesen = nullptr;
    QToolBar *dcbPatientenauswahl = nullptr;
    QToolBar *dcbPatientenliste = nullptr;
    QToolBar *dcbAuswertungen = nullptr;
    QToolBar *dcbLaeufe = nullptr;
    QToolBar *dcbExport = nullptr;
    QTreeWidget *trvRechnungswesen = nullptr;
    TSrchAVLTrvEdit *SrchRechnungen = nullptr;
    THostPageControl *FVerwaltung = nullptr;
    TBMTabSet *bmtsBMRechnungswesen = nullptr;
    TExpandTreeViewButton *tbtnAnsichtRechnungswesen = nullptr;
    QAction *tbtnBMRechnungswesen = nullptr;
    QToolButton *tbtnAuswahlRechnungen = nullptr;
    QAction *tbtnRechnungenHinzufuegen = nullptr;
    QAction *tbtnRechnungenEntfernen = nullptr;
    QAction *tbtnRechnungErstellen = nullptr;
    QMenu *popmnuAuswahl = nullptr;
    QAction *itmAusgewaehlte = nullptr;
    QAction *itmAusstehende = nullptr;
    QAction *itmOffene = nullptr;
    QMenu *popmnuRechnungswesen = nullptr;
    QAction *itmSammelrechnung = nullptr;
    QAction *itmEinzelrechnung = nullptr;
    QAction *itmVollstaendigeAnzeige = nullptr;
    TfmRechnungen *FRechnungen = nullptr;
    TSearchEngine *FSearchEngine = nullptr;
    TSearchDialog *FSearchDialog = nullptr;
    TControlList *FControlList = nullptr;
};
