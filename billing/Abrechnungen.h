#pragma once

#include "core/KeloMessages.h"
#include "framework/KeloForms.h"

#include <QString>

class QAction;
class QLabel;
class QTreeWidget;
class TADODatenModule;
class TADOQuery;
class TKostenartenTabs;
class TZeilenAbfrage;
class TPositionengitter;

// What a billing item is linked to: an interview (1), a treatment (2), an
// appointment (4), the patient at large (8), or nothing (0, the list closed).
struct TAbrechnungskontext
{
    int Typ = 0;
    int ID = 0;
};

// The context the window bills once the patient window has selected a
// patient, an appointment and an interview (EintragKey MK_BEFRAGUNG) or a
// treatment (MK_BEHANDLUNG), each 0 or less for none: the most specific one
// that is selected, never an interview without its appointment.
TAbrechnungskontext Abrechnungskontext(int PatientenID, int EinzelterminID, int EintragKey, int EintragID);

// The date a new item of a dated category gets: that of the treatment, the
// interview or the appointment it bills, else today.
QDate NeuesPositionsdatum(TADODatenModule &Daten, const TAbrechnungskontext &Kontext);

// "Abrechnungen": the billing items of one context, a dockable window of
// which the patient window holds two, one on its diagnosis page (following
// patient, diagnosis appointment and interview) and one on its therapy page
// (patient, therapy appointment and treatment).
//
//   auto *Abrechnung = new TfmAbrechnungen(Owner, Seite.Host, Seite.Panel, MK_BEHANDLUNG);
//   // the host's 0x0202, 0x0702 and 0x0502 then choose what it bills
//
// Items are priced from the cost-type catalogue, one tab per catalogue entry.
// Every stored change is sent to the window itself and then to every other
// window (0x1810 deleted, 0x1820 inserted, 0x1830 changed) with the item.
// Items that belong to an invoice are read-only here; deleting one only
// unlinks it from what it bills, it stays on its invoice.
class TfmAbrechnungen : public TDockForm
{
    Q_OBJECT
public:
    // EintragKey: MK_BEFRAGUNG for the diagnosis page, MK_BEHANDLUNG for the
    // therapy page; the window ignores the other page's keys.
    TfmAbrechnungen(QWidget *Owner, THostPageControl *DockHost = nullptr, QWidget *ControlPanel = nullptr,
                    int EintragKey = MK_BEHANDLUNG);
    ~TfmAbrechnungen() override;

    int FremdIDTyp() const { return FFremdIDTyp; }
    int FremdID() const { return FFremdID; }
    int PatientenID() const { return FPatientenID; }
    int EinzelterminID() const { return FEinzelterminID; }
    int KategorieID() const { return FKategorieID; }
    double MwSt() const { return FMwSt; }
    bool DateVisible() const { return FDateVisible; }
    QString Caption() const { return FCaption; }
    int LetzteMeldung() const { return FParam; }

    TZeilenAbfrage *Abrechnungen() const { return FAbrechnungen; }
    TPositionengitter *Positionen() const { return FPositionen; }
    TKostenartenTabs *tcKostenarten() const { return FTabs; }
    QTreeWidget *lvAbrechnungsbezug() const { return FBezug; }
    QLabel *laHint() const { return FHint; }
    QAction *dbnEinfuegen() const { return FEinfuegen; }
    QAction *dbnLoeschen() const { return FLoeschen; }

    // The header's text and patient image (-1 for none).
    QString BezugText() const;
    int BezugBild() const;

    // A new item (the current one is saved first); false when the list is closed.
    bool NeuePosition();
    // Deletes the current item after the question (an invoiced one is only
    // unlinked); false when nothing changed.
    bool LoeschePosition();
    // Saves a pending insert or edit.
    void Speichern();
    void Abbrechen();
    void RefreshData() override;

protected:
    void DoNotify(TMessage &Message) override;
    void DoShowObject(TMessage &Message) override;
    void DoDeleted(TMessage &Message) override;
    void DoInserted(TMessage &Message) override;
    void DoChanged(TMessage &Message) override;
    void DoFloated() override;

private:
    void SetKontext(int Typ, int ID);
    void LeereKontext();
    void ZeigeBezug();
    void OeffneListe();
    void SchliesseListe();
    void tcKostenartenChange();
    void AbrechnungenBeforeOpen();
    void AbrechnungenAfterInsert();
    void AbrechnungenBeforePost();
    void AbrechnungenAfterPost();
    void AbrechnungenAfterScroll();
    void Melde(WPARAM Param);
    void KopiereDaten();
    void AktualisiereStatus();
    void PositionGeaendert(const TRechnungspositionsData *Data);

    TADODatenModule *FDaten = nullptr;
    int FEintragKey = MK_BEHANDLUNG;
    bool FDateVisible = false;
    int FFremdIDTyp = 0;
    int FFremdID = 0;
    int FEinzelterminID = 0;
    int FPatientenID = 0;
    int FKategorieID = 0;
    double FMwSt = 0;
    QString FCaption;
    WPARAM FParam = 0;
    TRechnungspositionsData FRechnungspositionsData;

    TZeilenAbfrage *FAbrechnungen = nullptr;
    TPositionengitter *FPositionen = nullptr;
    TKostenartenTabs *FTabs = nullptr;
    QTreeWidget *FBezug = nullptr;
    QLabel *FHint = nullptr;
    QAction *FEinfuegen = nullptr;
    QAction *FLoeschen = nullptr;
    QAction *FSpeichern = nullptr;
    QAction *FAbbrechen = nullptr;
};
