#pragma once

#include "framework/KeloForms.h"
#include "framework/KeloModal.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TADODatenModule;
class TADOQuery;
class TKostenartenModell;
class TKostenartenTabs;
class TZeilenAbfrage;

// The columns of the cost-type grid: the four kinds of billing, then the
// cost type's fields.
enum TKostenartenspalte : int {
    ksDiagnose,
    ksTherapie,
    ksTermin,
    ksPatient,
    ksVerweis,
    ksBeschreibung,
    ksEinheit,
    ksFaktor,
    ksBetrag,
    ksSpaltenanzahl
};

// "Abrechnungsziffern": the cost-type catalogue of the language database,
// one tab per catalogue entry, edited in a grid. Shown modally by the main
// window:
//
//   TfmKostenarten Fenster(Parent);
//   int KostenartID = 0;
//   if (Fenster.ShowModal(KostenartID, abTherapie) == mrOk) …   // the chosen cost type
//
// A new cost type needs a code that no catalogue entry uses yet; a changed
// one keeps its code check to the user. The category's VAT rate (the default
// of new billing items) is edited below the grid.
class TfmKostenarten : public TKeloForm
{
    Q_OBJECT
public:
    explicit TfmKostenarten(QWidget *Owner = nullptr);
    ~TfmKostenarten() override;

    // Positions the list on KostenartID when it is above 0, gives new cost
    // types the kind mask KostenartTyp and shows the window modally; on OK
    // KostenartID is the current cost type's key, otherwise 0.
    int ShowModal(int &KostenartID, int KostenartTyp);
    // Ends a running ShowModal (OK saves a pending edit, Cancel drops it).
    void Done(int Result);

    TZeilenAbfrage *Kostenarten() const { return FKostenarten; }
    TKostenartenTabs *tcKostenarten() const { return FTabs; }
    QTableView *Kostenartenuebersicht() const { return FGitter; }
    QLineEdit *MWSt() const { return FMWSt; }
    QLabel *laRecordCount() const { return FRecordCount; }
    QLabel *laHint() const { return FHint; }
    int KategorieID() const { return FKategorieID; }
    int KostenartTyp() const { return FKostenartTyp; }
    void SetKostenartTyp(int Value) { FKostenartTyp = Value; }

    // The double click on a kind column: toggles that kind of the current cost type.
    void KostenartenuebersichtDblClick(int Spalte);
    // A text typed into a column of the current cost type; false when refused.
    bool SetText(int Spalte, const QString &Text);
    // Stores the rate typed into MWSt for the current tab's category; false
    // (with a message) when it is no rate from 0 to 100.
    bool MWStExit();
    bool NeueKostenart();
    bool LoescheKostenart();
    // Saves a pending insert or edit; false when the saving rules refused it.
    bool Speichern();
    // The column titles the grid shows.
    QString Spaltentitel(int Spalte) const;
    bool EinheitSichtbar() const;
    QStringList Einheiten() const;
    // "&Hilfe" shows the help of this context.
    std::function<void(int HelpContext)> OnHelp;
    // Recomputes the column widths for a panel width.
    void PasseSpaltenAn(int PanelBreite);

protected:
    void closeEvent(QCloseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void tcKostenartenChange();
    void KostenartenBeforeOpen();
    void KostenartenAfterOpen();
    void KostenartenAfterInsert();
    void KostenartenBeforePost();
    void KostenartenBeforeDelete();
    void AktualisiereStatus();

    TADODatenModule *FDaten = nullptr;
    int FKostenartTyp = 0;
    int FKategorieID = 0;
    int FGliederungsID = 0;
    TModalRun FModal;
    TZeilenAbfrage *FKostenarten = nullptr;
    TKostenartenModell *FModell = nullptr;
    TKostenartenTabs *FTabs = nullptr;
    QTableView *FGitter = nullptr;
    QLineEdit *FMWSt = nullptr;
    QLabel *FRecordCount = nullptr;
    QLabel *FHint = nullptr;
    QPushButton *FOk = nullptr;
    QPushButton *FAbbrechen = nullptr;
    QPushButton *FHilfe = nullptr;
    struct TKategorie;
    std::unique_ptr<TKategorie> FKategorie;
};
