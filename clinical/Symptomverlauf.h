#pragma once

#include "framework/KeloForms.h"

#include <QDate>
#include <QFont>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTableWidget;
class QTreeWidgetItem;
class TADOQuery;
class TCatalogSource;

// One interview as the symptom history reads it: its appointment, the day,
// its own key and the symptom IDs of its stored list in stored order.
struct TVerlaufBefragung
{
    int EinzelterminID = 0;
    QDate Datum;
    int BefragungsID = 0;
    std::vector<int> SymptomIDs;
};

// One symptom row: the catalog node it showed when built, its text then,
// and the interviews (0-based column numbers of the history) whose list
// holds it.
struct TVerlaufZeile
{
    int SymptomID = 0;
    QTreeWidgetItem *Node = nullptr;
    std::vector<int> Spalten;
    QString Text;
};

// What the grid shows, without any widget: one column per interview in the
// order given, one row per symptom in the order of its first occurrence
// (earliest interview first, then the stored order within it).
struct TSymptomverlauf
{
    std::vector<TVerlaufBefragung> Befragungen;
    std::vector<TVerlaufZeile> Zeilen;
    // Per interview: stored IDs the catalog no longer holds (left out).
    std::vector<int> Uebersprungen;

    int UebersprungenGesamt() const;
    // Nothing to show: no interview or no symptom in any of them.
    bool Leer() const { return Befragungen.empty() || Zeilen.empty(); }
};

// The node of a catalog ID, or nullptr when the catalog does not hold it.
using TKnotenSuche = std::function<QTreeWidgetItem *(int ID)>;

// Builds the history of interviews already in date order. An ID the catalog
// does not hold gives no row; it is counted for its interview instead.
TSymptomverlauf BaueSymptomverlauf(std::vector<TVerlaufBefragung> Befragungen, const TKnotenSuche &Knoten);

// The interviews of a patient by appointment date, then by BefragungsID
// (parameter :PatientenID).
QString BefragungenSql();
// Reads them with Query (which gets BefragungenSql when its text differs).
std::vector<TVerlaufBefragung> LiesBefragungen(TADOQuery &Query, int PatientenID);

// The path of a catalog node: the texts of its ancestors and its own, root
// first, joined by "\".
QString KnotenPfad(const QTreeWidgetItem *Node);

// "Symptomverlauf": for the patient the patient window shows, which symptoms
// were found at which interview. Docks on the diagnosis page of the patient
// window and follows the patient chosen there (WM_HOSTMESSAGE 0x0202); it
// reloads when an appointment of the patient changes or goes, which the
// findings window announces after every save of an interview. It only reads.
//
//   auto *Verlauf = new TfmSymptomverlauf(this, Seite.Host, nullptr);
//   Verlauf->SetPatient(ID);         // or through the host's 0x0202
//
// The symptom catalog comes from the shell (SetSymptomkatalog); opening the
// diagnosis window for a symptom row goes through SetTCMDiagnostikOeffnen,
// and the menu item stays disabled while nothing is set there.
class TfmSymptomverlauf : public TDockForm
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 288;

    explicit TfmSymptomverlauf(QWidget *Owner, THostPageControl *DockHost = nullptr, QWidget *ControlPanel = nullptr);
    ~TfmSymptomverlauf() override;

    // The symptom catalog of the run (the shell sets it once); the window
    // waits for its load before it builds rows.
    static void SetSymptomkatalog(TCatalogSource *Katalog);
    static TCatalogSource *Symptomkatalog();

    // Opens the diagnosis window for a symptom: Owner is this window, Node the
    // symptom's catalog node, Context its path.
    using TDiagnostikOeffnen = std::function<void(QWidget *Owner, QTreeWidgetItem *Node, const QString &Context)>;
    static void SetTCMDiagnostikOeffnen(TDiagnostikOeffnen Oeffnen);

    // Shows a patient as the host's 0x0202 does: a different positive ID is
    // loaded; 0 keeps the rows shown.
    void SetPatient(int ID);
    int PatientenID() const { return FPatientenID; }
    // Rebuilds the grid for the patient.
    void LoadSymptome(int PatientenID);

    const TSymptomverlauf &Verlauf() const { return FVerlauf; }
    // The grid with its fixed row and column counted in: (0, 0) "Symptom",
    // (c, 0) the date of interview c, (0, r) symptom r, (c, r) "x" where
    // interview c holds symptom r. Nothing to show: one empty cell.
    int ColCount() const;
    int RowCount() const;
    QString Cells(int Col, int Row) const;

    QTableWidget *sgSymptomverlauf = nullptr;
    // Says how many stored symptoms were left out; hidden when none.
    QLabel *laUebersprungen = nullptr;
    QMenu *popmnuInformationen = nullptr;
    QAction *itmTCMDiagnostik = nullptr;

    // The context menu over grid row Row (0 for the header row, -1 for no
    // row, symptoms from 1): chooses the symptom and enables the item.
    void popmnuInformationenPopup(int Row);
    int SymptomID() const { return FSymptomID; }
    void itmTCMDiagnostikClick();
    // The grid row (as Cells counts) of a position of the grid's viewport or
    // headers: symptom rows only from the row header, else 0 or -1.
    int SymptomRowAt(const QWidget *Source, const QPoint &Pos) const;

    QFont FixedFont() const { return FFixedFont; }
    void ApplyImages();

protected:
    void DoShowObject(TMessage &Message) override;
    void DoNotify(TMessage &Message) override;
    void DoDeleted(TMessage &Message) override;
    void DoChanged(TMessage &Message) override;
    void DoFloated() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // The catalog node of a row, asked of the catalog each time: a catalog
    // loaded again has new nodes, and the old ones are gone.
    QTreeWidgetItem *Knoten(int Zeile) const;
    // Its current text; the text it had when built when the catalog lost it.
    QString ZeilenText(int Zeile) const;
    void CreateFixedFont(int Height);
    void ArrangeGrid();
    void FillGrid();
    void ShowSkipped();

    int FPatientenID = 0;
    int FSymptomID = 0;
    // The appointments of the interviews shown, to recognise their messages.
    QSet<int> FIdx;
    // Symptom ID → index into FVerlauf.Zeilen.
    QHash<int, int> FGridIdx;
    QFont FFixedFont;
    TSymptomverlauf FVerlauf;
    std::unique_ptr<TADOQuery> FBefragungen;
};
