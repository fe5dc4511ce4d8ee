/*
 * Builds and shows a grid of one patient's symptoms over time: one row per symptom, one column per
 * interview, and a mark where that interview recorded the symptom. LiesBefragungen reads the
 * patient's interviews through a query and passes each ID list through TMergedSymptoms::Resolve.
 * BaueSymptomverlauf turns the interviews into rows and counts, per interview, the IDs the node
 * lookup cannot find. The window TfmSymptomverlauf runs LoadSymptome, then FillGrid and
 * ArrangeGrid, and reloads when host messages report changes to the patient or to its
 * appointments. The symptom catalog and the diagnosis opener are globals shared by every window
 * and set through static setters.
 */
#include "clinical/Symptomverlauf.h"

#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/KeloMessages.h"
#include "framework/Bilder.h"
#include "framework/KeloComCtrls.h"
#include "framework/KeloCursors.h"
#include "knowledge/CatalogIDList.h"
#include "knowledge/MergedSymptoms.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Shared by every window. While it is null, LoadSymptome's node lookup returns nullptr for every
// ID, so every stored symptom counts as skipped and no row is built.
TCatalogSource *GSymptomkatalog = nullptr;
// A function-local static, so it exists at first use. It stays empty until SetTCMDiagnostikOeffnen
// is called, and while it is empty the menu item stays disabled.
TfmSymptomverlauf::TDiagnostikOeffnen &DiagnostikOeffnen()
{
    static TfmSymptomverlauf::TDiagnostikOeffnen Oeffnen;
    return Oeffnen;
}

// Both the text of a marked cell and the value TMarkeDelegate tests for, so the two must stay
// equal.
const QString Markierung = QStringLiteral("x");
const QString DatumFormat = QStringLiteral("dd.MM.yy");
const QString GridHinweis = QStringLiteral("Übersicht aller Symptome der Befragungen zum Patient");

// The icon is copied again on each call so that changed images are picked up. The result is
// nullptr when the list holds 16 images or fewer, and then the row headers get no icon.
const QIcon *ViewImage15()
{
    static QIcon Icon;
    if (TBilderModule *Bilder = BilderModule(); Bilder && Bilder->ViewImages().Count() > 15) {
        Icon = Bilder->ViewImages().Icon(15);
        return &Icon;
    }
    return nullptr;
}

// The dates of the interviews, each running bottom to top in the window's
// fixed font so that sixty of them fit side by side.
class TDatumKopf : public QHeaderView
{
public:
    // FForm is read on every paint, so the font that ApplyImages rebuilds is used at the next
    // repaint.
    TDatumKopf(const TfmSymptomverlauf *Form, QWidget *Parent) : QHeaderView(Qt::Horizontal, Parent), FForm(Form) {}

protected:
    void paintSection(QPainter *Painter, const QRect &Rect, int Section) const override
    {
        Painter->save();
        Painter->fillRect(Rect, palette().button());
        Painter->setPen(palette().mid().color());
        Painter->drawLine(Rect.topRight(), Rect.bottomRight());
        Painter->drawLine(Rect.bottomLeft(), Rect.bottomRight());
        const QString Text = model()->headerData(Section, Qt::Horizontal, Qt::DisplayRole).toString();
        const QFont Font = FForm->FixedFont();
        const QFontMetrics Metrics(Font);
        Painter->setFont(Font);
        Painter->setPen(palette().buttonText().color());
        Painter->setClipRect(Rect);
        // Rotated by 90°: x runs upwards from two pixels above the bottom.
        const int X = (Rect.left() + Rect.right() - Metrics.height()) / 2;
        // After the rotation the glyphs lie to the left of the baseline, so moving by the ascent
        // places them from X to X+height. Example: a section from 0 to 19 with a font height of 17
        // gives X=1, which centres the text.
        Painter->translate(X + Metrics.ascent(), Rect.bottom() - 2);
        Painter->rotate(-90);
        Painter->drawText(0, 0, Text);
        Painter->restore();
    }

private:
    const TfmSymptomverlauf *FForm;
};

// A mark cell shows the miscellaneous image 0 in its middle instead of its "x".
class TMarkeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base is filled first, so the default "x" never shows and cells without a mark stay
    // blank.
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        Painter->fillRect(Option.rect, Option.palette.base());
        if (Index.data(Qt::DisplayRole).toString() != Markierung)
            return;
        const TBilderModule *Bilder = BilderModule();
        if (Bilder && Bilder->MiscImages().Count() > 0) {
            const int Size = Bilder->MiscImages().Width();
            const QRect R = Option.rect;
            const QPixmap Pixmap = Bilder->MiscImages().Icon(0).pixmap(Size, Size);
            // Centres the pixmap using left+right, because QRect's right is left+width−1.
            Painter->drawPixmap((R.left() + R.right() - Size) / 2, (R.top() + R.bottom() - Size) / 2, Pixmap);
        } else {
            Painter->drawText(Option.rect, Qt::AlignCenter, Markierung);
        }
    }
};

} // namespace

// The sum of the per-interview counts. Zero hides the label in ShowSkipped.
int TSymptomverlauf::UebersprungenGesamt() const
{
    int N = 0;
    for (int U : Uebersprungen)
        N += U;
    return N;
}

// Rows come in the order of their first appearance, and columns follow the query's order. Each
// column is visited once and in rising order, so every row's Spalten list is ascending, which
// Cells relies on for its binary search. Example: lists {5,7} and {7,5,5} give row 5 with [0,1]
// and row 7 with [0,1].
TSymptomverlauf BaueSymptomverlauf(std::vector<TVerlaufBefragung> Befragungen, const TKnotenSuche &Knoten)
{
    TSymptomverlauf Verlauf;
    Verlauf.Befragungen = std::move(Befragungen);
    Verlauf.Uebersprungen.assign(Verlauf.Befragungen.size(), 0);
    QHash<int, int> Zeile;
    for (int Spalte = 0; Spalte < int(Verlauf.Befragungen.size()); ++Spalte) {
        for (int ID : Verlauf.Befragungen[size_t(Spalte)].SymptomIDs) {
            auto It = Zeile.constFind(ID);
            if (It == Zeile.constEnd()) {
                // An ID without a node is not stored in Zeile, so each further occurrence asks the
                // lookup again and adds to that column's count.
                QTreeWidgetItem *Node = Knoten ? Knoten(ID) : nullptr;
                if (!Node) {
                    ++Verlauf.Uebersprungen[size_t(Spalte)];
                    continue;
                }
                It = Zeile.insert(ID, int(Verlauf.Zeilen.size()));
                // The name is stored as it is now, so ZeilenText can fall back to it if the node
                // is later gone from the catalog.
                Verlauf.Zeilen.push_back({ID, Node, {}, Node->text(0)});
            }
            std::vector<int> &Spalten = Verlauf.Zeilen[size_t(*It)].Spalten;
            // A list naming a symptom twice still gives one mark.
            if (Spalten.empty() || Spalten.back() != Spalte)
                Spalten.push_back(Spalte);
        }
    }
    return Verlauf;
}

// ORDER BY 2, 3 sorts by date and then by interview ID. This sort fixes the column order of the
// grid.
QString BefragungenSql()
{
    return QStringLiteral(
        "SELECT Einzeltermine.EinzelterminID, Einzeltermine.BeginnDatum AS Datum, Befragungen.BefragungsID, "
        "Befragungen.SymptomIDList FROM Einzeltermine, Befragungen WHERE "
        "Befragungen.EinzelterminID=Einzeltermine.EinzelterminID AND Einzeltermine.PatientenID=:PatientenID "
        "ORDER BY 2, 3");
}

// The SQL is set only when it differs. The query is closed before the parameter is set and
// reopened afterwards. The field pointers are taken after Open, and the query is closed again at
// the end.
std::vector<TVerlaufBefragung> LiesBefragungen(TADOQuery &Query, int PatientenID)
{
    if (Query.SQL() != BefragungenSql())
        Query.SetSQL(BefragungenSql());
    Query.Close();
    Query.Parameters().SetValues(QStringLiteral("PatientenID"), PatientenID);
    Query.Open();
    const TMergedSymptoms Merged = TMergedSymptoms::Load(Query.Connection());
    std::vector<TVerlaufBefragung> Befragungen;
    Befragungen.reserve(size_t(Query.RecordCount()));
    TField *Termin = Query.Fields(0);
    TField *Datum = Query.Fields(1);
    TField *Befragung = Query.Fields(2);
    TField *Liste = Query.Fields(3);
    for (Query.First(); !Query.Eof(); Query.Next())
        Befragungen.push_back({Termin->AsInteger(), Datum->AsDate(), Befragung->AsInteger(),
                               Merged.Resolve(ParseCatalogIDList(Liste->Value()))});
    Query.Close();
    return Befragungen;
}

// Joins the texts from the root down to the node, for example "A\B\C". A null node gives an empty
// string.
QString KnotenPfad(const QTreeWidgetItem *Node)
{
    QStringList Teile;
    for (; Node; Node = Node->parent())
        Teile.prepend(Node->text(0));
    return Teile.join(u'\\');
}

// --- the window ---------------------------------------------------------------------------

void TfmSymptomverlauf::SetSymptomkatalog(TCatalogSource *Katalog) { GSymptomkatalog = Katalog; }

TCatalogSource *TfmSymptomverlauf::Symptomkatalog() { return GSymptomkatalog; }

void TfmSymptomverlauf::SetTCMDiagnostikOeffnen(TDiagnostikOeffnen Oeffnen) { DiagnostikOeffnen() = std::move(Oeffnen); }

TfmSymptomverlauf::TfmSymptomverlauf(QWidget *Owner, THostPageControl *DockHost, QWidget *ControlPanel)
    : TDockForm(Owner, QStringLiteral("Symptomverlauf"), DockHost, ControlPanel)
{
    setObjectName(QStringLiteral("fmSymptomverlauf"));
    setProperty("HelpContext", HelpContext);
    TADODatenModule *Daten = ADODatenModule();
    // Without a data module the query has no connection. LoadSymptome checks the connection before
    // it reads anything.
    FBefragungen = std::make_unique<TADOQuery>(Daten ? &Daten->ADOCKeloDaten() : nullptr);
    FBefragungen->setObjectName(QStringLiteral("Befragungen"));
    FBefragungen->SetSQL(BefragungenSql());

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    sgSymptomverlauf = new QTableWidget(this);
    sgSymptomverlauf->setObjectName(QStringLiteral("sgSymptomverlauf"));
    sgSymptomverlauf->setToolTip(GridHinweis);
    sgSymptomverlauf->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgSymptomverlauf->setSelectionMode(QAbstractItemView::NoSelection);
    sgSymptomverlauf->setFocusPolicy(Qt::StrongFocus);
    sgSymptomverlauf->setHorizontalHeader(new TDatumKopf(this, sgSymptomverlauf));
    sgSymptomverlauf->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgSymptomverlauf->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgSymptomverlauf->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    sgSymptomverlauf->verticalHeader()->setCursor(KeloCursors::Cursor(KeloCursors::crHelp));
    sgSymptomverlauf->setItemDelegate(new TMarkeDelegate(sgSymptomverlauf));
    sgSymptomverlauf->setContextMenuPolicy(Qt::DefaultContextMenu);
    // The viewport, both headers and the corner button all send their context-menu and paint
    // events through eventFilter.
    for (QWidget *Quelle : {static_cast<QWidget *>(sgSymptomverlauf->viewport()),
                            static_cast<QWidget *>(sgSymptomverlauf->verticalHeader()),
                            static_cast<QWidget *>(sgSymptomverlauf->horizontalHeader())})
        Quelle->installEventFilter(this);
    if (auto *Ecke = sgSymptomverlauf->findChild<QAbstractButton *>())
        Ecke->installEventFilter(this);
    Layout->addWidget(sgSymptomverlauf, 1);

    laUebersprungen = new QLabel(this);
    laUebersprungen->setObjectName(QStringLiteral("laUebersprungen"));
    laUebersprungen->setWordWrap(true);
    laUebersprungen->setContentsMargins(4, 2, 4, 2);
    laUebersprungen->hide();
    Layout->addWidget(laUebersprungen);

    popmnuInformationen = new QMenu(this);
    popmnuInformationen->setObjectName(QStringLiteral("popmnuInformationen"));
    itmTCMDiagnostik = popmnuInformationen->addAction(QStringLiteral("TCM-&Diagnostik"));
    itmTCMDiagnostik->setObjectName(QStringLiteral("itmTCMDiagnostik"));
    itmTCMDiagnostik->setEnabled(false);
    connect(itmTCMDiagnostik, &QAction::triggered, this, &TfmSymptomverlauf::itmTCMDiagnostikClick);

    // A font must exist before ApplyImages runs. ApplyImages then builds it again at the scaled
    // size before filling the grid.
    CreateFixedFont(14);
    ApplyImages();
    FinishCreation();
}

TfmSymptomverlauf::~TfmSymptomverlauf() = default;

void TfmSymptomverlauf::CreateFixedFont(int Height)
{
    FFixedFont = QFont(QStringLiteral("Tahoma"));
    FFixedFont.setPixelSize(Height);
    FFixedFont.setWeight(QFont::Normal);
    FFixedFont.setItalic(false);
}

void TfmSymptomverlauf::ApplyImages()
{
    double Vergroesserung = 1.0;
    if (TBilderModule *Bilder = BilderModule()) {
        Bilder->SetComponents(this, 8);
        Vergroesserung = Bilder->Magnification();
    }
    // Rounds up the scaled height, for example 14×1.25=17.5 becomes 18. The epsilon keeps an exact
    // product such as 14×1.5=21 from becoming 22 through rounding error.
    CreateFixedFont(int(std::ceil(14 * Vergroesserung - 1e-9)));
    FillGrid();
}

// A repeated ID does nothing. Only a positive ID loads data, and the ID is stored after loading so
// that the floating title shows the new patient.
void TfmSymptomverlauf::SetPatient(int ID)
{
    if (ID == FPatientenID)
        return;
    if (ID > 0)
        LoadSymptome(ID);
    FPatientenID = ID;
    if (Floating())
        DoFloated();
}

// WaitFor is called before any node is looked up. FSymptomID is reset because row positions may
// change. FIdx keeps the appointment IDs that are shown, for DoChanged, and FGridIdx maps a
// symptom ID to its 0-based row.
void TfmSymptomverlauf::LoadSymptome(int PatientenID)
{
    TCatalogSource *Katalog = GSymptomkatalog;
    if (Katalog)
        Katalog->WaitFor();
    FIdx.clear();
    FGridIdx.clear();
    FSymptomID = 0;
    std::vector<TVerlaufBefragung> Befragungen;
    if (FBefragungen->Connection() && FBefragungen->Connection()->Connected())
        Befragungen = LiesBefragungen(*FBefragungen, PatientenID);
    FVerlauf = BaueSymptomverlauf(std::move(Befragungen),
                                  [Katalog](int ID) { return Katalog ? Katalog->CatalogNode(ID) : nullptr; });
    for (const TVerlaufBefragung &B : FVerlauf.Befragungen)
        FIdx.insert(B.EinzelterminID);
    for (int R = 0; R < int(FVerlauf.Zeilen.size()); ++R)
        FGridIdx.insert(FVerlauf.Zeilen[size_t(R)].SymptomID, R);
    FillGrid();
}

// The node is looked up again on each call, so changes to the catalog show. Zeile must be a valid
// row.
QTreeWidgetItem *TfmSymptomverlauf::Knoten(int Zeile) const
{
    return GSymptomkatalog ? GSymptomkatalog->CatalogNode(FVerlauf.Zeilen[size_t(Zeile)].SymptomID) : nullptr;
}

QString TfmSymptomverlauf::ZeilenText(int Zeile) const
{
    const QTreeWidgetItem *Node = Knoten(Zeile);
    return Node ? Node->text(0) : FVerlauf.Zeilen[size_t(Zeile)].Text;
}

// The counts include a header row and a header column: 1 when the data is empty, otherwise the
// size plus 1.
int TfmSymptomverlauf::ColCount() const { return FVerlauf.Leer() ? 1 : int(FVerlauf.Befragungen.size()) + 1; }

int TfmSymptomverlauf::RowCount() const { return FVerlauf.Leer() ? 1 : int(FVerlauf.Zeilen.size()) + 1; }

// The coordinates are 1-based with headers at 0. Cells(3,0) is the third interview's date.
// Cells(2,5) is "x" when the fifth symptom is in the second interview's column list.
QString TfmSymptomverlauf::Cells(int Col, int Row) const
{
    if (FVerlauf.Leer() || Col < 0 || Row < 0 || Col >= ColCount() || Row >= RowCount())
        return QString();
    if (Row == 0)
        return Col == 0 ? LoadResourceText(96) : FVerlauf.Befragungen[size_t(Col - 1)].Datum.toString(DatumFormat);
    const TVerlaufZeile &Zeile = FVerlauf.Zeilen[size_t(Row - 1)];
    if (Col == 0)
        return ZeilenText(Row - 1);
    // Relies on Spalten being ascending, as BaueSymptomverlauf builds it.
    return std::binary_search(Zeile.Spalten.begin(), Zeile.Spalten.end(), Col - 1) ? Markierung : QString();
}

void TfmSymptomverlauf::FillGrid()
{
    QTableWidget *Grid = sgSymptomverlauf;
    // Repaints are held back until every item is placed. The QTableWidget has no header row or
    // column of its own, so C+1 converts to the coordinates of Cells.
    Grid->setUpdatesEnabled(false);
    Grid->clear();
    if (FVerlauf.Leer()) {
        Grid->setRowCount(0);
        Grid->setColumnCount(0);
    } else {
        const int Spalten = int(FVerlauf.Befragungen.size());
        const int Zeilen = int(FVerlauf.Zeilen.size());
        Grid->setColumnCount(Spalten);
        Grid->setRowCount(Zeilen);
        for (int C = 0; C < Spalten; ++C) {
            auto *Kopf = new QTableWidgetItem(Cells(C + 1, 0));
            // A date header's tool tip counts that interview's symptoms that are no longer in the
            // catalog.
            if (const int U = FVerlauf.Uebersprungen[size_t(C)])
                Kopf->setToolTip(U == 1 ? QStringLiteral("1 Symptom dieser Befragung steht nicht mehr im Katalog.")
                                        : QStringLiteral("%1 Symptome dieser Befragung stehen nicht mehr im Katalog.")
                                              .arg(U));
            Grid->setHorizontalHeaderItem(C, Kopf);
        }
        const QIcon *Bild = ViewImage15();
        for (int R = 0; R < Zeilen; ++R) {
            const TVerlaufZeile &Zeile = FVerlauf.Zeilen[size_t(R)];
            auto *Name = new QTableWidgetItem(ZeilenText(R));
            if (Bild)
                Name->setIcon(*Bild);
            Name->setToolTip(KnotenPfad(Knoten(R)));
            Grid->setVerticalHeaderItem(R, Name);
            // Items are created only for marked cells. Unmarked cells have no item at all.
            for (int C : Zeile.Spalten)
                Grid->setItem(R, C, new QTableWidgetItem(Markierung));
        }
    }
    ArrangeGrid();
    ShowSkipped();
    Grid->setUpdatesEnabled(true);
}

// When the data is empty, the headers are hidden and the base takes the button colour, so the grid
// looks like a bare panel.
void TfmSymptomverlauf::ArrangeGrid()
{
    QTableWidget *Grid = sgSymptomverlauf;
    QPalette Farben = Grid->palette();
    if (FVerlauf.Leer()) {
        // Nothing to show: not even a header.
        Grid->horizontalHeader()->hide();
        Grid->verticalHeader()->hide();
        Farben.setColor(QPalette::Base, palette().color(QPalette::Button));
        Grid->setPalette(Farben);
        return;
    }
    const TBilderModule *Bilder = BilderModule();
    // Image width I, or 16 when there is no image module, gives the square cell size I+4.
    const int I = Bilder ? Bilder->MiscImages().Width() : 16;
    const QFontMetrics Fixed(FFixedFont);
    Grid->horizontalHeader()->show();
    Grid->verticalHeader()->show();
    // The dates are drawn rotated, so a date's width in the fixed font becomes the header's
    // height.
    Grid->horizontalHeader()->setFixedHeight(Fixed.horizontalAdvance(Cells(1, 0)) + 4);
    // The name column follows the catalog's current texts.
    const QFontMetrics Metrics(Grid->verticalHeader()->font());
    int W = Metrics.horizontalAdvance(LoadResourceText(96)) + 4;
    for (int R = 0; R < Grid->rowCount(); ++R) {
        const QString Text = ZeilenText(R);
        Grid->verticalHeaderItem(R)->setText(Text);
        W = std::max(W, Metrics.horizontalAdvance(Text));
        Grid->verticalHeader()->resizeSection(R, I + 4);
    }
    // The width is made of the icon, the widest name (at least resource text 96 plus 4) and fixed
    // margins.
    Grid->verticalHeader()->setFixedWidth(I + W + 4 + 1 + 8);
    Grid->verticalHeader()->setIconSize(QSize(I, I));
    Grid->horizontalHeader()->setDefaultSectionSize(I + 4);
    Grid->horizontalHeader()->setMinimumSectionSize(I + 4);
    for (int C = 0; C < Grid->columnCount(); ++C)
        Grid->horizontalHeader()->resizeSection(C, I + 4);
    Farben.setColor(QPalette::Base, palette().color(QPalette::Base));
    Grid->setPalette(Farben);
}

// Lists the dates of only those interviews with skipped symptoms. For example, one skipped in one
// interview and two in another give "3 gespeicherte Symptome …" with both dates joined by ", ".
void TfmSymptomverlauf::ShowSkipped()
{
    const int Gesamt = FVerlauf.UebersprungenGesamt();
    if (Gesamt == 0) {
        laUebersprungen->clear();
        laUebersprungen->hide();
        return;
    }
    QStringList Tage;
    for (size_t C = 0; C < FVerlauf.Uebersprungen.size(); ++C)
        if (FVerlauf.Uebersprungen[C] > 0)
            Tage << FVerlauf.Befragungen[C].Datum.toString(DatumFormat);
    const QString Wann = Tage.size() == 1 ? QStringLiteral("Befragung vom %1").arg(Tage.first())
                                          : QStringLiteral("Befragungen vom %1").arg(Tage.join(QStringLiteral(", ")));
    laUebersprungen->setText(
        Gesamt == 1
            ? QStringLiteral("1 gespeichertes Symptom steht nicht mehr im Symptomkatalog und wird nicht angezeigt (%1).")
                  .arg(Wann)
            : QStringLiteral("%1 gespeicherte Symptome stehen nicht mehr im Symptomkatalog und werden nicht angezeigt (%2).")
                  .arg(Gesamt)
                  .arg(Wann));
    laUebersprungen->show();
}

// Returns a row in Cells coordinates: row R of the vertical header gives R+1, the date header
// gives 0, and any other widget gives -1. Row 0 and -1 later leave the menu item disabled.
int TfmSymptomverlauf::SymptomRowAt(const QWidget *Source, const QPoint &Pos) const
{
    if (FVerlauf.Leer())
        return -1;
    if (Source == sgSymptomverlauf->verticalHeader()) {
        const int R = sgSymptomverlauf->verticalHeader()->logicalIndexAt(Pos);
        return R >= 0 ? R + 1 : -1;
    }
    if (Source == sgSymptomverlauf->horizontalHeader())
        return 0;
    return -1;
}

void TfmSymptomverlauf::popmnuInformationenPopup(int Row)
{
    // A position outside the rows gives 0, and a negative symptom ID is also set to 0.
    FSymptomID = Row >= 1 && Row <= int(FVerlauf.Zeilen.size()) ? FVerlauf.Zeilen[size_t(Row - 1)].SymptomID : 0;
    if (FSymptomID < 0)
        FSymptomID = 0;
    // Until the diagnosis window is there to open, the item stays disabled.
    itmTCMDiagnostik->setEnabled(FSymptomID > 0 && bool(DiagnostikOeffnen()));
}

// Finds the row again through FGridIdx, so a node that has left the catalog in the meantime opens
// nothing.
void TfmSymptomverlauf::itmTCMDiagnostikClick()
{
    const auto It = FGridIdx.constFind(FSymptomID);
    if (FSymptomID <= 0 || It == FGridIdx.constEnd() || !DiagnostikOeffnen())
        return;
    QTreeWidgetItem *Node = Knoten(*It);
    if (Node)
        DiagnostikOeffnen()(this, Node, KnotenPfad(Node));
}

bool TfmSymptomverlauf::eventFilter(QObject *Watched, QEvent *Event)
{
    // Every filtered widget's context menu is handled here. The position is in the watched
    // widget's own coordinates, which is what logicalIndexAt needs.
    if (Event->type() == QEvent::ContextMenu) {
        auto *Quelle = qobject_cast<QWidget *>(Watched);
        auto *Menue = static_cast<QContextMenuEvent *>(Event);
        popmnuInformationenPopup(SymptomRowAt(Quelle, Menue->pos()));
        popmnuInformationen->popup(Menue->globalPos());
        return true;
    }
    if (Event->type() == QEvent::Paint && !FVerlauf.Leer()) {
        // The corner names the column of symptoms.
        if (auto *Ecke = qobject_cast<QAbstractButton *>(Watched)) {
            QPainter Painter(Ecke);
            Painter.fillRect(Ecke->rect(), palette().button());
            Painter.setPen(palette().mid().color());
            Painter.drawLine(Ecke->rect().topRight(), Ecke->rect().bottomRight());
            Painter.drawLine(Ecke->rect().bottomLeft(), Ecke->rect().bottomRight());
            Painter.setPen(palette().buttonText().color());
            Painter.setClipRect(Ecke->rect());
            Painter.drawText(Ecke->rect().adjusted(2, 0, 0, -2), Qt::AlignLeft | Qt::AlignBottom, Cells(0, 0));
            return true;
        }
    }
    return TDockForm::eventFilter(Watched, Event);
}

// Only the patient host message is handled, and its LParam carries the patient ID.
void TfmSymptomverlauf::DoShowObject(TMessage &Message)
{
    if (Message.Msg == WM_HOSTMESSAGE && MessageKey(Message.WParam) == MK_PATIENT)
        SetPatient(int(Message.LParam));
}

// A display change rescales the font and images and refills the grid.
void TfmSymptomverlauf::DoNotify(TMessage &Message)
{
    if (MessageKey(Message.WParam) == MK_NONE && Message.LParam == NC_DISPLAYCHANGED)
        ApplyImages();
}

// Reloads when the deleted patient, or an appointment of that patient, belongs to the current
// patient.
void TfmSymptomverlauf::DoDeleted(TMessage &Message)
{
    if (FPatientenID <= 0)
        return;
    switch (MessageKey(Message.WParam)) {
    case MK_PATIENTENDATA:
        if (const auto *Data = ParamRecord<TPatientenData>(Message.LParam); Data && Data->PatientenID == FPatientenID)
            LoadSymptome(FPatientenID);
        break;
    case MK_EINZELTERMINDATA:
        if (const auto *Data = ParamRecord<TEinzelterminData>(Message.LParam);
            Data && Data->PatientenID == FPatientenID)
            LoadSymptome(FPatientenID);
        break;
    default: break;
    }
}

void TfmSymptomverlauf::DoChanged(TMessage &Message)
{
    if (FPatientenID <= 0 || MessageKey(Message.WParam) != MK_EINZELTERMINDATA)
        return;
    const auto *Data = ParamRecord<TEinzelterminData>(Message.LParam);
    // An appointment that is already shown also reloads when its PatientenID no longer matches, so
    // an appointment moved to another patient leaves the grid.
    if (Data && (FIdx.contains(Data->EinzelterminID) || Data->PatientenID == FPatientenID))
        LoadSymptome(FPatientenID);
}

// The name is added to the title only when connected and with a patient set. Otherwise only the
// base caption shows.
void TfmSymptomverlauf::DoFloated()
{
    TADODatenModule *Daten = ADODatenModule();
    const QString Name = Daten && Daten->ADOCKeloDaten().Connected() && FPatientenID > 0
                             ? Daten->PatientName(FPatientenID)
                             : QString();
    setWindowTitle(Name.isEmpty() ? BaseCaption() : BaseCaption() + QStringLiteral(": ") + Name);
}
