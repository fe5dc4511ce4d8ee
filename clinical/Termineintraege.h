#pragma once

#include "framework/KeloForms.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

class QAbstractItemView;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TADOConnection;
class TAVLTreeView;
class TCatalogSource;
class TdmBerichte;
class TTreeIndex;

// What distinguishes the two kinds of records held at an appointment: the
// interviews of the diagnosis side and the treatments of the therapy side.
// Both have a description, one text per rubric and a message key set; the
// windows differ only in their extra tabs.
struct TEintragsArt
{
    QString Tabelle;      // "Befragungen"
    QString Schluessel;   // "BefragungsID"
    QString Rubriken;     // working rubric table of the language database: "Befunde"
    QString Textspalte;   // "Befund"
    QString Texttabelle;  // stored texts of the practice database: "Befragungsbefunde"
    int TerminFlag = 0;   // Einzeltermine.Flag of an appointment made for a new record
    int TerminKey = 0;    // host message key of the appointment id (MK_DIAGNOSETERMIN)
    int EintragKey = 0;   // host message key of the record id (MK_BEFRAGUNG)
    int DatenKey = 0;     // broadcast key of the record (MK_BEFRAGUNGSDATA)
    int TextKey = 0;      // broadcast key of a rubric text (MK_BEFUND)
    int LoeschText = 0;   // numbered question before a delete ("Befragung löschen?")
    int FremdIDTyp = 0;   // kind for UnlinkAbgerechnetePositionen
    QString Option;       // option whose lines are the description's pick list
    QString Druckhinweis; // "Befragung und Diagnose zum Patienten drucken"
    void (TdmBerichte::*Drucken)(int) = nullptr;  // the sheet of one record
    // Asked before a drop makes the record: numbered text NeufrageNummer
    // ("Neue Therapie?"), else Neufrage.
    int NeufrageNummer = 0;
    QString Neufrage;
    // The navigator's hints while records or rubric texts are active, in the
    // order previous, next, insert, delete.
    QStringList Eintragshinweise;
    QStringList Texthinweise;
    int AnzahlHinweis = 0;      // numbered text of the count ("Anzahl der Diagnosetermine")
    int StatusHinweis = 0;      // numbered state hint of records ("Status des Diagnosetermines")
    int TextStatusHinweis = 0;  // ... and of rubric texts ("Status des Befundes")
};

// One rubric as the text page shows it.
struct TRubrik
{
    int RubrikID = 0;
    QString Rubrik;
};

// The begin of an appointment made "now": the time rounded to the nearest
// quarter hour, an exact half going to the even quarter. Rounding up past
// 23:52:30 gives 00:00 of the next day, never a time of 24:00.
QDateTime ViertelstundenBeginn(const QDateTime &Jetzt);

// The text shown for a stored ID that the catalog no longer holds.
QString UnbekannterEintragText(int ID);

// The window behaviour shared by the findings and the therapy window: it
// follows the patient, appointment and record the patient window selects
// (WM_HOSTMESSAGE with keys 2, TerminKey and EintragKey), lists the records
// of the appointment, edits the description and the rubric texts, makes a
// record (and, without appointment, a 15-minute appointment for now), deletes
// one, and tells every other window about each change.
//
// Every change is written at once: the description when its edit ends, a
// rubric text when its memo loses the focus (or on Speichern), so nothing
// typed is lost when the window or the program goes away.
//
// Subclasses add their pages (AddPage) and reload them in EintragGewechselt.
class TTermineintragsfenster : public TDockForm
{
    Q_OBJECT
public:
    TTermineintragsfenster(QWidget *Owner, const QString &Caption, const TEintragsArt &Art,
                           THostPageControl *DockHost, QWidget *ControlPanel);
    ~TTermineintragsfenster() override;

    const TEintragsArt &Art() const { return FArt; }

    // Following the patient window.
    void SetPatient(int ID);
    void SetEinzeltermin(int ID);
    // 0 selects the first record of the appointment.
    void SelectEintrag(int ID);

    int PatientenID() const { return FPatientenID; }
    int EinzelterminID() const { return FEinzelterminID; }
    // The current record; 0 when there is none.
    int EintragID() const { return FEintragID; }
    // The records of the appointment in key order (empty while closed).
    const std::vector<int> &EintragIDs() const { return FEintragIDs; }
    // Records are shown when an appointment or a patient is known.
    bool Offen() const { return FOffen; }

    // Makes a new record for the appointment; without one asks whether to
    // make a 15-minute appointment for now (Cancel: nothing happens). False
    // when nothing was made.
    bool NeuerEintrag();
    // Deletes the current record after the question; false when declined.
    bool LoescheEintrag();
    // Writes what is being edited: the description and the focused rubric text.
    void Speichern();
    // Prints the sheet of the current record after writing what is being
    // edited; false without a record or report module.
    bool Drucken();

    // Which the navigator works on: 0 the records, else the rubric whose text
    // was focused last (the focus sets it; tests set it directly).
    int AktiveRubrik() const { return FAktiveRubrik; }
    void SetAktiveRubrik(int RubrikID);
    // Empties one rubric text of the current record after the question; the
    // rubric stays on the page. False when declined or there is no text.
    bool LoescheRubrikText(int RubrikID);

    QString Beschreibung() const;
    bool SetBeschreibung(const QString &Text);

    const std::vector<TRubrik> &Rubriken() const { return FRubriken; }
    QString RubrikText(int RubrikID) const { return FTexte.value(RubrikID); }
    // Stores one rubric text of the current record (a record is made first
    // when there is none); trailing blanks are dropped and an empty text
    // keeps no row.
    bool SetRubrikText(int RubrikID, const QString &Text);
    QPlainTextEdit *RubrikMemo(int RubrikID) const { return FMemos.value(RubrikID); }

    QTabBar *Tabs() const { return FTabs; }
    QComboBox *cbxBeschreibung() const { return FBeschreibung; }
    QLabel *laAnzahl() const { return FAnzahl; }
    QLabel *laStatus() const { return FStatus; }
    QAction *tbtnDrucken() const { return FDrucken; }
    QAction *tbtnNeu() const { return FNeu; }
    QAction *tbtnLoeschen() const { return FLoeschen; }
    QAction *tbtnVorheriger() const { return FVorheriger; }
    QAction *tbtnNaechster() const { return FNaechster; }

    // Builds an unknown entry's node at the top of Tree: the record is the
    // practitioner's data even when the catalog lost its entry.
    static QTreeWidgetItem *AddUnbekannt(QTreeWidget *Tree, int ID);
    // Shows a stored ID in Tree: the catalog's node copied with its path
    // (image and relevance overlay of the catalog node), or an unknown entry.
    static QTreeWidgetItem *ZeigeKatalogEintrag(TCatalogSource *Katalog, TTreeIndex &Idx, TAVLTreeView *Tree, int ID);
    // The catalog IDs of the item nodes of a tree, in tree order; unknown
    // entries shown by AddUnbekannt are not among them.
    static std::vector<int> KatalogIDs(QTreeWidget *Tree);
    // A new choice from the catalog window, with the IDs of the stored list
    // that the catalog does not hold appended (the window could not offer
    // them, so they were not deselected); without a catalog all old IDs
    // count as unknown.
    static std::vector<int> MitUnbekannten(const std::vector<int> &Gewaehlt, const std::vector<int> &Gespeichert,
                                           const TCatalogSource *Katalog);

protected:
    // A page of the tab set; the first (rubric texts) is the base's own.
    QWidget *AddPage(const QString &Caption, const QString &Name);
    int CurrentTab() const;
    // The catalog a test set (Gesetzt), else catalog number Nummer (a
    // TCatalogState) of the catalog window; nullptr without either.
    static TCatalogSource *Katalogquelle(TCatalogSource *Gesetzt, int Nummer);
    // A tool bar at the top of Page with one catalog button.
    static QToolButton *AddKatalogButton(QWidget *Page, const QString &Name, const QString &Text);
    // The current record changed or was re-read (ID may be 0).
    virtual void EintragGewechselt() {}
    virtual void TabGewechselt(int) {}
    // Removes the subclass's own rows of a record being deleted (inside the
    // delete's transaction).
    virtual void LoescheDetails(TADOConnection &, int) {}
    // A column of the current record; a null value when there is none.
    QVariant EintragsFeld(const QString &Spalte) const;
    // Writes a column of the current record (made first when there is none)
    // and announces the change; false when no record could be had.
    bool SetEintragsFeld(const QString &Spalte, const QVariant &Wert);
    // Makes a record when there is none; false when declined or impossible.
    bool SichereEintrag();
    // The same for a drop: asks Art().Neufrage first when there is no record.
    bool SichereEintragFuerAblage();
    // Focus on Control makes the records the navigator's target.
    void BeobachteFokus(QWidget *Control);
    // View takes drops: AblageMoeglich answers the drag, Ablegen the drop.
    void AblageZiel(QAbstractItemView *View);
    virtual bool AblageMoeglich(QObject *) const { return false; }
    virtual bool Ablegen(QObject *) { return false; }
    // Reads the description's pick list from the options.
    void LadeAuswahlliste();
    // Announces the record as changed (and its appointment).
    void MeldeGeaendert();
    // The earlier versions of a rubric text of the current record, side by
    // side with what is stored now (the typed text is stored first).
    void ZeigeAenderungsverlauf(int RubrikID);
    TADOConnection *Praxis() const;

    void DoShowObject(TMessage &Message) override;
    void DoDeleted(TMessage &Message) override;
    void DoInserted(TMessage &Message) override;
    void DoChanged(TMessage &Message) override;
    void DoFloated() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void LadeRubriken();
    void LadeEintraege(int Waehle);
    void LadeEintrag();
    void LadeRubrik(int RubrikID);
    int NeuerTermin();
    void MeldeTermin();
    void MeldeEintrag(int Aktion, int EintragID);
    void ZeigeStatus();
    void SpeichereMemo(QPlainTextEdit *Memo);
    void Blaettern(int Schritt);
    void Schliessen();
    void NaechsteRubrik(int Schritt);
    void Loeschen();

    TEintragsArt FArt;
    int FPatientenID = 0;
    int FEinzelterminID = 0;
    int FEintragID = 0;
    bool FOffen = false;
    bool FLaden = false;
    int FAktiveRubrik = 0;
    std::vector<int> FEintragIDs;
    std::vector<TRubrik> FRubriken;
    QMap<int, QString> FTexte;
    QMap<int, QPlainTextEdit *> FMemos;
    QString FGespeicherteBeschreibung;

    QComboBox *FBeschreibung = nullptr;
    QLabel *FAnzahl = nullptr;
    QLabel *FStatus = nullptr;
    QAction *FDrucken = nullptr;
    QAction *FNeu = nullptr;
    QAction *FLoeschen = nullptr;
    QAction *FVorheriger = nullptr;
    QAction *FNaechster = nullptr;
    QTabBar *FTabs = nullptr;
    QStackedWidget *FPages = nullptr;
    QVBoxLayout *FRubrikLayout = nullptr;
};
