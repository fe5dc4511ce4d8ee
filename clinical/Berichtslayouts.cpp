// The connections and layouts of the report project held inside the program.

#include "clinical/Berichte.h"
#include "billing/rules/Bankverbindung.h"
#include "clinical/GiroCode.h"

#include "core/ADODaten.h"
#include "core/KeloOptions.h"
#include "report/ReportFormat.h"

namespace {

using Type = TReportColumnType;

// Column names are read as Latin-1, while S reads captions and names as UTF-8, so umlauts in texts
// such as the payment code hint survive.
TReportColumn Col(const char *Name, Type ColumnType, int Width)
{
    return {QString::fromLatin1(Name), ColumnType, Width};
}

QString S(const char *Text)
{
    return QString::fromUtf8(Text);
}

TReportValue Field(const char *View, const char *Column)
{
    return TReportValue::field(S(View), S(Column));
}

TReportValue Caption(const char *Text)
{
    return TReportValue::caption(S(Text));
}

// A 16×16 fully transparent picture fills the image columns of a blank half row, so the layout's
// picture elements have something to draw and show nothing.
QImage EmptyCell()
{
    QImage Image(16, 16, QImage::Format_ARGB32);
    Image.fill(Qt::transparent);
    return Image;
}

// A connection walking Count() rows with a counter.
std::shared_ptr<TReportConnection> Counted(TReportColumns Columns, int *Counter, std::function<int()> Count,
                                           std::function<void(TReportRow &, int)> Fill)
{
    // The row position lives in the int the caller passes, so its owner can read it elsewhere.
    // First sets it to 0, Next adds one, and Eof compares it with Count(), asked anew each time.
    // Example: a Count() of 3 gives rows 0, 1 and 2, and Fill gets that number. Because Count() is
    // asked anew, a nested view follows its master, as the positions do with FGroupCursor.
    TReportCallbackConnection::Handlers H;
    H.First = [Counter] { *Counter = 0; };
    H.Next = [Counter] { ++*Counter; };
    H.Eof = [Counter, Count] { return *Counter >= Count(); };
    H.GetRow = [Counter, Fill](TReportRow &Row) { Fill(Row, *Counter); };
    return std::make_shared<TReportCallbackConnection>(std::move(Columns), std::move(H));
}

// Rows deeper than this print at the indentation of level 8, because AddListColumn caps the level.
constexpr int MaxLevel = 8;
// With MaxLevel 8, the deepest indentation is 32 mm.
constexpr double Indent = 4.0;  // mm per tree level

// Column grid of the invoice positions (mm from the left margin).
struct Spalten
{
    // Each cell runs from its own mark to 1 mm before the next one; Faktor, for example, spans 96
    // to 110 mm. Ende, 175 mm, is the right edge shared with the bands' other full-width elements.
    static constexpr double Pos = 0, Datum = 8, Ziffer = 27, Leistung = 41, Faktor = 96, Einheit = 111, Betrag = 127,
                            MwSt = 145, Gesamt = 155, Ende = 175;
};

} // namespace

// Registers each data view the layouts read, under the name the layouts use. The handlers capture
// this and read FParams, FRechnung, FTermin and the other members only while a report runs, so
// those must be filled before printing, not before this call.
void TdmBerichte::AddConnections()
{
    TReportProject &P = FProject;

    // One row holding the chart picture from FParams.Picture.
    P.addDataView(QStringLiteral("RvCCAkupunkturtafel"),
                  TReportCallbackConnection::singleRow({Col("Bitmap", Type::Image, 32)}, [this](TReportRow &Row) {
                      Row.setImage(QStringLiteral("Bitmap"), FParams.Picture);
                  }));

    // The two-column lists: row r shows entry r in column 1 and entry r + split in column 2.
    P.addDataView(
        QStringLiteral("RvCCSymptome"),
        Counted({Col("LevelCol1", Type::Integer, 8), Col("BitmapCol1", Type::Image, 32), Col("SymptomCol1", Type::String, 256),
                 Col("LevelCol2", Type::Integer, 8), Col("BitmapCol2", Type::Image, 32), Col("SymptomCol2", Type::String, 256)},
                &FParams.SymptomCounter, [this] { return FParams.SymptomColMax; },
                [this](TReportRow &Row, int R) {
                    // Row R shows entry R in column 1 only while R is below the split, and entry R
                    // + split in column 2. Example: 7 entries split at 4 give 4 rows; row 0 shows
                    // entries 0 and 4, and row 3 shows entry 3 and a blank column 2, because index
                    // 7 is past the end.
                    const auto &List = FParams.SymptomList;
                    for (int Column = 1; Column <= 2; ++Column) {
                        const int I = Column == 1 ? (R < FParams.SymptomSplit ? R : -1) : R + FParams.SymptomSplit;
                        const QString N = QString::number(Column);
                        if (I >= 0 && I < int(List.size())) {
                            const TBerichtEintrag &E = List[size_t(I)];
                            // An id the catalog lacks still prints its row, with empty text and
                            // whatever NodeImage makes of a null node.
                            const TBerichtKnoten *Node = SymptomKatalog().Node(E.ID);
                            Row.setInteger(QStringLiteral("LevelCol") + N, E.Level);
                            Row.setImage(QStringLiteral("BitmapCol") + N, NodeImage(Node, E.Gewaehlt));
                            Row.setString(QStringLiteral("SymptomCol") + N, Node ? Node->Text : QString());
                        } else {
                            // Level 0 makes only the level-0 set of elements visible for this half
                            // (see AddListColumn), and those then show nothing.
                            Row.setInteger(QStringLiteral("LevelCol") + N, 0);
                            Row.setImage(QStringLiteral("BitmapCol") + N, EmptyCell());
                            Row.setString(QStringLiteral("SymptomCol") + N, QString());
                        }
                    }
                }));

    P.addDataView(
        QStringLiteral("RvCCBehandlungspunkte"),
        Counted({Col("LevelCol1", Type::Integer, 8), Col("Bitmap1Col1", Type::Image, 32), Col("Bitmap2Col1", Type::Image, 32),
                 Col("BehandlungspunktCol1", Type::String, 256), Col("LevelCol2", Type::Integer, 8),
                 Col("Bitmap1Col2", Type::Image, 32), Col("Bitmap2Col2", Type::Image, 32),
                 Col("BehandlungspunktCol2", Type::String, 256)},
                &FParams.PunktCounter, [this] { return FParams.PunktColMax; },
                [this](TReportRow &Row, int R) {
                    // Same split as the symptoms, with its own counter, split and row count. The
                    // status picture is set before the node picture, the order the Therapie layout
                    // places them in.
                    const auto &List = FParams.PunktList;
                    for (int Column = 1; Column <= 2; ++Column) {
                        const int I = Column == 1 ? (R < FParams.PunktSplit ? R : -1) : R + FParams.PunktSplit;
                        const QString N = QString::number(Column);
                        if (I >= 0 && I < int(List.size())) {
                            const TBerichtEintrag &E = List[size_t(I)];
                            const TBerichtKnoten *Node = PunktKatalog().Node(E.ID);
                            Row.setInteger(QStringLiteral("LevelCol") + N, E.Level);
                            Row.setImage(QStringLiteral("Bitmap1Col") + N, StatusImage(E.Status));
                            Row.setImage(QStringLiteral("Bitmap2Col") + N, NodeImage(Node, E.Gewaehlt));
                            Row.setString(QStringLiteral("BehandlungspunktCol") + N, Node ? Node->Text : QString());
                        } else {
                            Row.setInteger(QStringLiteral("LevelCol") + N, 0);
                            Row.setImage(QStringLiteral("Bitmap1Col") + N, EmptyCell());
                            Row.setImage(QStringLiteral("Bitmap2Col") + N, EmptyCell());
                            Row.setString(QStringLiteral("BehandlungspunktCol") + N, QString());
                        }
                    }
                }));

    // One row per diagnosis text; FDiagnoseCursor is the row number.
    P.addDataView(QStringLiteral("RvCCTCMDiagnosen"),
                  Counted({Col("Diagnose", Type::String, 256)}, &FDiagnoseCursor,
                          [this] { return int(FParams.Diagnosen.size()); },
                          [this](TReportRow &Row, int R) { Row.setString(QStringLiteral("Diagnose"), FParams.Diagnosen.at(R)); }));
    // One row with the pictures for status codes 1, 2 and 3, which the Therapie layout's legend
    // places beside these three names.
    P.addDataView(QStringLiteral("RvCCLegende"),
                  TReportCallbackConnection::singleRow(
                      {Col("Sedieren", Type::Image, 32), Col("Tonisieren", Type::Image, 32), Col("Moxibustieren", Type::Image, 32)},
                      [this](TReportRow &Row) {
                          Row.setImage(QStringLiteral("Sedieren"), StatusImage(1));
                          Row.setImage(QStringLiteral("Tonisieren"), StatusImage(2));
                          Row.setImage(QStringLiteral("Moxibustieren"), StatusImage(3));
                      }));

    // Interview findings and treatment information both read FRubriken through the shared
    // FRubrikCursor; only the name of the second column differs. Second points at a string
    // literal, so it stays valid inside the lambda.
    auto Rubriken = [this](const char *Second) {
        return Counted({Col("Rubrik", Type::String, 256), Col(Second, Type::String, 30)}, &FRubrikCursor,
                       [this] { return int(FRubriken.size()); },
                       [this, Second](TReportRow &Row, int R) {
                           Row.setString(QStringLiteral("Rubrik"), FRubriken[size_t(R)].first);
                           Row.setString(S(Second), FRubriken[size_t(R)].second);
                       });
    };
    P.addDataView(QStringLiteral("RvCCBefragungsbefunde"), Rubriken("Befund"));
    P.addDataView(QStringLiteral("RvCCBehandlungsinformationen"), Rubriken("Information"));

    // One row with the research grid turned into words by Verknuepfung.
    P.addDataView(QStringLiteral("RvCCVerknuepfung"),
                  TReportCallbackConnection::singleRow({Col("Verknuepfung", Type::String, 30)}, [this](TReportRow &Row) {
                      Row.setString(QStringLiteral("Verknuepfung"), Verknuepfung(FParams.StringGrid));
                  }));

    // The result tree's nodes that carry data, in tree order.
    {
        TReportCallbackConnection::Handlers H;
        // Steps over nodes whose PunktID is 0. First and Next both call it, so Eof and GetRow see
        // only a data node or the end. Example: a tree of group, 12, group, 15 gives the rows 12
        // and 15.
        auto Skip = [this] {
            while (FParams.TreeNode < int(FParams.TreeView.size()) && FParams.TreeView[size_t(FParams.TreeNode)].PunktID == 0)
                ++FParams.TreeNode;
        };
        H.First = [this, Skip] {
            FParams.TreeNode = 0;
            Skip();
        };
        H.Next = [this, Skip] {
            ++FParams.TreeNode;
            Skip();
        };
        H.Eof = [this] { return FParams.TreeNode >= int(FParams.TreeView.size()); };
        H.GetRow = [this](TReportRow &Row) {
            const TRechercheKnoten &K = FParams.TreeView[size_t(FParams.TreeNode)];
            // A node made only for its picture: NodeImage gets the tree node's image index and
            // relevance, and everything else keeps its default.
            TBerichtKnoten Node;
            Node.ImageIndex = K.ImageIndex;
            Node.Bedeutung = K.Bedeutung;
            Row.setInteger(QStringLiteral("PunktID"), K.PunktID);
            Row.setImage(QStringLiteral("Bitmap"), NodeImage(&Node, true));
            Row.setString(QStringLiteral("Kodierung"), K.Text);
        };
        P.addDataView(QStringLiteral("RvCCAkupunkturpunkte"),
                      std::make_shared<TReportCallbackConnection>(
                          TReportColumns{Col("PunktID", Type::Integer, 8), Col("Bitmap", Type::Image, 32),
                                         Col("Kodierung", Type::String, 6)},
                          H));
    }
    // The non-empty fields of the current point.
    {
        TReportCallbackConnection::Handlers H;
        // The fields stored for the point the result view is on; null when that view is past its
        // end or the point has no entry in FPunktangaben. This view therefore depends on
        // FParams.TreeNode and is read as a detail of RvCCAkupunkturpunkte.
        auto Current = [this]() -> const QHash<QString, QString> * {
            if (FParams.TreeNode >= int(FParams.TreeView.size()))
                return nullptr;
            const auto It = FPunktangaben.constFind(FParams.TreeView[size_t(FParams.TreeNode)].PunktID);
            return It == FPunktangaben.constEnd() ? nullptr : &*It;
        };
        // Moves past field names whose value is empty or blank. When the point has no fields at
        // all, it runs to the end of FieldList and the point gets no detail rows.
        auto Skip = [this, Current] {
            const auto *Fields = Current();
            while (FParams.FieldCounter < FParams.FieldList.size() &&
                   (!Fields || Fields->value(FParams.FieldList.at(FParams.FieldCounter)).trimmed().isEmpty()))
                ++FParams.FieldCounter;
        };
        H.First = [this, Skip] {
            FParams.FieldCounter = 0;
            Skip();
        };
        H.Next = [this, Skip] {
            ++FParams.FieldCounter;
            Skip();
        };
        H.Eof = [this] { return FParams.FieldCounter >= FParams.FieldList.size(); };
        // Current() cannot be null here, because Skip stops only on a field with a value, and that
        // needs the point's fields.
        H.GetRow = [this, Current](TReportRow &Row) {
            const QString Name = FParams.FieldList.at(FParams.FieldCounter);
            Row.setInteger(QStringLiteral("PunktID"), FParams.TreeView[size_t(FParams.TreeNode)].PunktID);
            // The caption is the resource text of the field name, followed by a colon.
            Row.setString(QStringLiteral("Bezeichnung"), FDaten.ResourceText(Name) + QLatin1Char(':'));
            Row.setString(QStringLiteral("Angabe"), Current()->value(Name));
        };
        P.addDataView(QStringLiteral("RvCCAkupunkturpunktangaben"),
                      std::make_shared<TReportCallbackConnection>(
                          TReportColumns{Col("PunktID", Type::Integer, 8), Col("Bezeichnung", Type::String, 256),
                                         Col("Angabe", Type::String, 30)},
                          H));
    }

    P.addDataView(QStringLiteral("RvCCBriefbogen"),
                  TReportCallbackConnection::singleRow(
                      {Col("Briefkopf", Type::Image, 32), Col("Kurzabsender", Type::String, 256),
                       Col("Absender", Type::String, 30), Col("BrieffussLinks", Type::String, 30),
                       Col("BrieffussMitte", Type::String, 30), Col("BrieffussRechts", Type::String, 30),
                       Col("Waehrung", Type::String, 256)},
                      [this](TReportRow &Row) {
                          // The bank details come from their options alone, by placeholder.
                          TBankverbindung Bank;
                          // Without options, the bank details stay empty.
                          if (FOptions) {
                              Bank.Kontoinhaber = FOptions->Option(QStringLiteral("Kontoinhaber"), QString()).toString();
                              Bank.Bankname = FOptions->Option(QStringLiteral("Bankname"), QString()).toString();
                              Bank.IBAN = FOptions->Option(QStringLiteral("IBAN"), QString()).toString();
                              Bank.BIC = FOptions->Option(QStringLiteral("BIC"), QString()).toString();
                          }
                          // Takes the option lines of the given name, fills in their placeholders
                          // with the bank details through Bankverbindung::Einsetzen, and joins
                          // them with line breaks.
                          const auto Zeilen = [this, &Bank](const char *Name) {
                              return Bankverbindung::Einsetzen(OptionLines(QString::fromLatin1(Name)), Bank).join('\n');
                          };
                          // Stays a null image when there are no options.
                          QImage Briefkopf;
                          if (FOptions)
                              FOptions->ReadOption(Briefkopf, QStringLiteral("Briefkopf"));
                          Row.setImage(QStringLiteral("Briefkopf"), Briefkopf);
                          Row.setString(QStringLiteral("Kurzabsender"),
                                        FOptions ? FOptions->Option(QStringLiteral("Kurzabsender"), QString()).toString()
                                                 : QString());
                          Row.setString(QStringLiteral("Absender"), Zeilen("Absender"));
                          Row.setString(QStringLiteral("BrieffussLinks"), Zeilen("Links"));
                          Row.setString(QStringLiteral("BrieffussMitte"), Zeilen("Mitte"));
                          Row.setString(QStringLiteral("BrieffussRechts"), Zeilen("Rechts"));
                          Row.setString(QStringLiteral("Waehrung"),
                                        FOptions ? FOptions->Option(QStringLiteral("Waehrung"), QString()).toString()
                                                 : QString());
                      }));

    P.addDataView(
        QStringLiteral("RvCCRechnung"),
        TReportCallbackConnection::singleRow(
            {Col("RechnungsID", Type::Integer, 8), Col("Rechnungsnummer", Type::String, 10),
             Col("Rechnungsdatum", Type::String, 8), Col("DatumErsteMahnung", Type::String, 8),
             Col("DatumZweiteMahnung", Type::String, 8), Col("DatumDritteMahnung", Type::String, 8),
             Col("Eroeffnungssatz", Type::String, 30), Col("Abschlusssatz", Type::String, 30), Col("Betrag", Type::Float, 20),
             Col("MwSt", Type::Float, 20), Col("Gesamtbetrag", Type::Float, 20), Col("Anzahlung", Type::Float, 20),
             Col("Restbetrag", Type::Float, 20), Col("Patientenname", Type::String, 256),
             Col("Geburtsdatum", Type::String, 8), Col("Anschrift", Type::String, 30), Col("Diagnosen", Type::String, 30),
             Col("Titel", Type::String, 60), Col("Bezug", Type::String, 80), Col("Storno", Type::String, 1)},
            [this](TReportRow &Row) {
                // Fills each column by its own name: RechnungsID as a number from FRechnung, all
                // others as text from FRechnung->Values under the same name. A column added to the
                // list therefore needs a value of that name.
                for (const TReportColumn &C : Row.columns()) {
                    if (C.Name == QLatin1String("RechnungsID"))
                        Row.setInteger(C.Name, FRechnung->RechnungsID);
                    else
                        Row.setString(C.Name, FRechnung->Values.value(C.Name));
                }
            }));

    // The facts beside the title: number, dates, patient; one row each, so
    // that a value of several lines moves the next row down instead of
    // writing over it.
    P.addDataView(QStringLiteral("RvCCRechnungsangaben"),
                  Counted({Col("Bezeichnung", Type::String, 40), Col("Wert", Type::String, 255), Col("Zeile", Type::Integer, 8)},
                          &FAngabenCursor, [this] { return int(FRechnung->Angaben.size()); },
                          [this](TReportRow &Row, int R) {
                              // Zeile is the row number; InvoiceFacts uses it to put the title
                              // beside row 0 and the reference beside row 1.
                              Row.setString(QStringLiteral("Bezeichnung"), FRechnung->Angaben[size_t(R)].first);
                              Row.setString(QStringLiteral("Wert"), FRechnung->Angaben[size_t(R)].second);
                              Row.setInteger(QStringLiteral("Zeile"), R);
                          }));

    P.addDataView(
        QStringLiteral("RvCCRechnungskostenarten"),
        Counted({Col("KostenartengliederungsID", Type::Integer, 8), Col("Nettosumme", Type::Float, 20),
                 Col("MwStSumme", Type::Float, 20), Col("Bruttosumme", Type::Float, 20), Col("Kategorie", Type::String, 60),
                 Col("Datum", Type::Boolean, 1), Col("Verweisbezeichner", Type::String, 60),
                 Col("Beschreibungsbezeichner", Type::String, 60), Col("Faktorbezeichner", Type::String, 60),
                 Col("Einheiten", Type::String, 255), Col("MwSt", Type::Float, 20)},
                &FGroupCursor, [this] { return int(FRechnung->Gruppen.size()); },
                [this](TReportRow &Row, int R) {
                    // Gruppen and Kostenarten are read at the same index, so both must list the
                    // cost types in the same order, and Kostenarten must be at least as long as
                    // Gruppen.
                    const TRechnungsgruppe &G = FRechnung->Gruppen[size_t(R)];
                    const auto &K = FRechnung->Kostenarten[size_t(R)];
                    Row.setInteger(QStringLiteral("KostenartengliederungsID"), G.KostenartengliederungsID);
                    // Sums are held in whole cents and turned into amounts only for formatting.
                    Row.setString(QStringLiteral("Nettosumme"), ReportFormat::money(Cent::ToAmount(G.NettoCent)));
                    Row.setString(QStringLiteral("MwStSumme"), ReportFormat::money(Cent::ToAmount(G.MwStCent)));
                    Row.setString(QStringLiteral("Bruttosumme"), ReportFormat::money(Cent::ToAmount(G.BruttoCent())));
                    Row.setString(QStringLiteral("Kategorie"), K.value(QStringLiteral("Kategorie")).toString());
                    // A cost type without a Datum entry counts as dated, so its header shows the
                    // date caption.
                    Row.setBoolean(QStringLiteral("Datum"), K.value(QStringLiteral("Datum"), true).toBool());
                    for (const char *Name : {"Verweisbezeichner", "Beschreibungsbezeichner", "Faktorbezeichner", "Einheiten"})
                        Row.setString(S(Name), K.value(S(Name)).toString());
                    Row.setString(QStringLiteral("MwSt"), ReportFormat::rate(K.value(QStringLiteral("MwSt"))));
                }));

    P.addDataView(
        QStringLiteral("RvCCRechnungspositionen"),
        Counted({Col("PositionsID", Type::Integer, 8), Col("RechnungsID", Type::Integer, 8),
                 Col("KostenartengliederungsID", Type::Integer, 8), Col("Position", Type::Integer, 8),
                 Col("Datum", Type::String, 8), Col("Ziffer", Type::String, 255), Col("Beschreibung", Type::String, 30),
                 Col("Faktor", Type::Float, 20), Col("Einheit", Type::String, 255), Col("Einzelbetrag", Type::Float, 20),
                 Col("MwSt", Type::Float, 20), Col("Gesamtbetrag", Type::Float, 20)},
                &FPositionCursor,
                [this] {
                    // The positions of the cost type the group view is on; past the last group the
                    // count is 0 and the view is empty. Counted asks this again at each Eof, so it
                    // follows the master's cursor.
                    return FGroupCursor < int(FRechnung->Gruppen.size())
                               ? int(FRechnung->Gruppen[size_t(FGroupCursor)].Positionen.size())
                               : 0;
                },
                [this](TReportRow &Row, int R) {
                    const TRechnungsposition &Pos = FRechnung->Gruppen[size_t(FGroupCursor)].Positionen[size_t(R)];
                    // Numbers restart at 1 in every cost type.
                    FParams.PosCounter = R + 1;
                    Row.setInteger(QStringLiteral("PositionsID"), Pos.PositionsID);
                    Row.setInteger(QStringLiteral("RechnungsID"), Pos.RechnungsID);
                    Row.setInteger(QStringLiteral("KostenartengliederungsID"), Pos.KostenartengliederungsID);
                    Row.setInteger(QStringLiteral("Position"), FParams.PosCounter);
                    Row.setString(QStringLiteral("Datum"), ReportFormat::date(Pos.Datum));
                    Row.setString(QStringLiteral("Ziffer"), Pos.Verweis);
                    Row.setString(QStringLiteral("Beschreibung"), Pos.Beschreibung);
                    Row.setString(QStringLiteral("Faktor"), ReportFormat::rate(Pos.Faktor));
                    Row.setString(QStringLiteral("Einheit"), Pos.Einheit);
                    // The unit price goes to whole cents and back before formatting, so it prints
                    // at cent precision.
                    Row.setString(QStringLiteral("Einzelbetrag"), ReportFormat::money(Cent::ToAmount(Cent::FromAmount(Pos.Betrag))));
                    // An empty VAT rate prints as 0.
                    Row.setString(QStringLiteral("MwSt"), ReportFormat::rate(Pos.MwSt.isNull() ? QVariant(0.0) : Pos.MwSt));
                    Row.setString(QStringLiteral("Gesamtbetrag"), ReportFormat::money(Cent::ToAmount(Pos.GesamtCent())));
                }));

    P.addDataView(
        QStringLiteral("RvCCRechnungsMWStZwischensummen"),
        Counted({Col("MwSt", Type::Float, 20), Col("Nettobetrag", Type::Float, 20), Col("MwStBetrag", Type::Float, 20)},
                &FRateCursor,
                [this] {
                    // Like the positions: the VAT subtotals of the current cost type, and none
                    // past the last one.
                    return FGroupCursor < int(FRechnung->Gruppen.size())
                               ? int(FRechnung->Gruppen[size_t(FGroupCursor)].Zwischensummen.size())
                               : 0;
                },
                [this](TReportRow &Row, int R) {
                    const TMwStZwischensumme &Z = FRechnung->Gruppen[size_t(FGroupCursor)].Zwischensummen[size_t(R)];
                    // The stored value is divided by 1000; a stored 19000, for example, reaches
                    // ReportFormat::rate as 19.0.
                    Row.setString(QStringLiteral("MwSt"), ReportFormat::rate(double(Z.SatzTausendstel) / 1000.0));
                    Row.setString(QStringLiteral("Nettobetrag"), ReportFormat::money(Cent::ToAmount(Z.NettoCent)));
                    Row.setString(QStringLiteral("MwStBetrag"), ReportFormat::money(Cent::ToAmount(Z.MwStCent)));
                }));

    P.addDataView(QStringLiteral("RvCCMahnung"),
                  TReportCallbackConnection::singleRow({Col("Mahnungstext", Type::String, 30)}, [this](TReportRow &Row) {
                      // One row with the reminder text from the invoice's values.
                      Row.setString(QStringLiteral("Mahnungstext"), FRechnung->Values.value(QStringLiteral("Mahnungstext")));
                  }));

    // The payment code of invoice and reminder: one row when the practice's
    // bank details make a valid code and something is left to pay, else none,
    // so the layouts print no empty space for it.
    {
        // State shared by the four handlers through one shared_ptr, because each handler holds its
        // own copy of its lambda.
        struct TZustand
        {
            QByteArray Text;
            QImage Bild;
            bool Gelesen = false;
        };
        const auto Zustand = std::make_shared<TZustand>();
        TReportCallbackConnection::Handlers H;
        H.First = [this, Zustand] {
            *Zustand = TZustand();
            if (!FOptions || !FRechnung)
                return;
            const auto Option = [this](const char *Name) {
                return FOptions->Option(QString::fromLatin1(Name), QString()).toString();
            };
            // The code text is built from the account holder, IBAN and BIC options, the remaining
            // amount in cents and the invoice number; the picture is then made from that text.
            Zustand->Text = GiroCode::Text({Option("Kontoinhaber"), Option("IBAN"), Option("BIC")},
                                           FRechnung->RestbetragCent, FRechnung->Rechnungsnummer);
            Zustand->Bild = GiroCode::Bild(Zustand->Text);
        };
        H.Next = [Zustand] { Zustand->Gelesen = true; };
        // Eof holds at once when no picture could be made, and otherwise after the one row, so the
        // view has either zero rows or one.
        H.Eof = [Zustand] { return Zustand->Gelesen || Zustand->Bild.isNull(); };
        H.GetRow = [Zustand](TReportRow &Row) {
            Row.setImage(QStringLiteral("Bild"), Zustand->Bild);
            Row.setString(QStringLiteral("Text"), QString::fromUtf8(Zustand->Text));
        };
        P.addDataView(QStringLiteral("RvCCGiroCode"),
                      std::make_shared<TReportCallbackConnection>(
                          TReportColumns{Col("Bild", Type::Image, 32), Col("Text", Type::String, 331)}, H));
    }

    // Both appointment views share these columns and fill each one from FTermin->Values under its
    // own name.
    const TReportColumns TerminColumns{Col("Anrede", Type::String, 256), Col("Vorname", Type::String, 256),
                                       Col("Nachname", Type::String, 256), Col("Strasse", Type::String, 256),
                                       Col("Postleitzahl", Type::String, 256), Col("Wohnort", Type::String, 256),
                                       Col("Land", Type::String, 256), Col("Beschreibung", Type::String, 256),
                                       Col("Name", Type::String, 62), Col("Ort", Type::String, 36),
                                       Col("Termin", Type::String, 37)};
    for (const char *View : {"RvQCBefragung", "RvQCBehandlung"})
        P.addDataView(S(View), TReportCallbackConnection::singleRow(TerminColumns, [this](TReportRow &Row) {
                          for (const TReportColumn &C : Row.columns())
                              Row.setString(C.Name, FTermin->Values.value(C.Name));
                      }));
}

// --- layouts -------------------------------------------------------------------------------

namespace {

// Margins are 20 mm left, 15 mm top, 15 mm right and 12 mm bottom. The footer's rule and page
// number span 175 mm, the width every band here is laid out for.
TReportPageStyle PlainPage(const QString &Title)
{
    TReportPageStyle Style;
    Style.Margins = QMarginsF(20.0, 15.0, 15.0, 12.0);
    TReportBand Footer(QStringLiteral("Seitenfuss"), 8.0);
    Footer.add(TReportElement::line(QPointF(0, 1), QPointF(175, 1), 0.2));
    Footer.add(TReportElement::text(QRectF(0, 2, 100, 4), TReportValue::text(Title), TReportFont::sized(7)));
    Footer.add(TReportElement::text(QRectF(115, 2, 60, 4), TReportValue::pageNumber(), TReportFont::sized(7), Qt::AlignRight));
    Style.Footer = Footer;
    return Style;
}

TReportBand Heading(const char *Parameter)
{
    // A 10 mm band with a bold title and a rule 9.3 mm down, just under the title.
    TReportBand Band(QStringLiteral("Überschrift"), 10.0);
    Band.add(TReportElement::text(QRectF(0, 3, 175, 6), Caption(Parameter), TReportFont::bold(12)));
    Band.add(TReportElement::line(QPointF(0, 9.3), QPointF(175, 9.3), 0.25));
    return Band;
}

// Patient and appointment of an interview or treatment, with its title (the
// description the findings or therapy window shows for it).
TReportBand TerminBlock(const char *View, const char *Title, const char *TerminCaption)
{
    // 48 mm high: title, description, the appointment line at 18 mm, then five address lines of
    // 4.5 mm from 25 mm, the last ending at 47.5 mm.
    TReportBand Band(QStringLiteral("Patient"), 48.0);
    Band.add(TReportElement::text(QRectF(0, 0, 175, 9), Caption(Title), TReportFont::bold(16)));
    Band.add(TReportElement::text(QRectF(0, 10, 175, 6), Field(View, "Beschreibung"), TReportFont::bold(11)));
    Band.add(TReportElement::text(QRectF(0, 18, 35, 5), Caption(TerminCaption), TReportFont::bold(10)));
    Band.add(TReportElement::text(QRectF(36, 18, 139, 5), Field(View, "Termin")));
    const char *Lines[] = {"Anrede", "Name", "Strasse", "Ort", "Land"};
    for (int I = 0; I < 5; ++I)
        Band.add(TReportElement::text(QRectF(0, 25 + I * 4.5, 120, 4.5), Field(View, Lines[I])));
    return Band;
}

// The practice's sheet for the interview and therapy sheets: the letterhead
// on the first page, later pages plain, the sheet's name and page numbers below.
TReportPageStyle Praxisbogen(const QString &Title)
{
    // The footer and margins of PlainPage, plus a 32 mm header on the first page only, with the
    // letterhead picture, the short sender line and a rule.
    TReportPageStyle Style = PlainPage(Title);
    TReportBand First(QStringLiteral("Briefkopf"), 32.0);
    First.add(TReportElement::image(QRectF(0, 0, 175, 25), TReportImageSource::field(QStringLiteral("RvCCBriefbogen"),
                                                                                      QStringLiteral("Briefkopf"))));
    First.add(TReportElement::text(QRectF(0, 26, 175, 4), Field("RvCCBriefbogen", "Kurzabsender"), TReportFont::sized(8)));
    First.add(TReportElement::line(QPointF(0, 30.5), QPointF(175, 30.5), 0.2));
    Style.FirstPageHeader = First;
    return Style;
}

// One column of a two-column list: per tree level the pictures and the text
// at its indentation.
void AddListColumn(TReportBand &Band, double Left, double Width, const char *View, const QString &Level,
                   const QStringList &Images, const QString &Text)
{
    // For each level from 0 to 8, a full set of pictures and text is added, and each element is
    // visible only when the row's level, capped at 8, equals that set's level, so one set shows
    // per row. Example: level 2 in column 2 of the point list (Left 89) puts the pictures at 97
    // and 101.5 mm and the text at 106 mm, 69 mm wide.
    for (int L = 0; L <= MaxLevel; ++L) {
        // Holds the view name as a QString, because Visible is called only while printing.
        const auto Visible = [View = S(View), Level, L](const TReportContext &C) {
            return std::min<int>(C.value(View, Level).toInt(), MaxLevel) == L;
        };
        double X = Left + L * Indent;
        for (const QString &Image : Images) {
            TReportElement Picture = TReportElement::image(QRectF(X, 0.4, 4, 4), TReportImageSource::field(S(View), Image));
            Picture.Visible = Visible;
            Band.add(Picture);
            X += 4.5;
        }
        // The text gets whatever width the column leaves after the pictures, but never less than
        // 10 mm.
        TReportElement Label = TReportElement::text(QRectF(X, 0.3, std::max(10.0, Left + Width - X), 4.5),
                                                    TReportValue::field(S(View), Text), TReportFont::sized(9));
        Label.Visible = Visible;
        Band.add(Label);
    }
}

// The caption in bold at the left and the view's text column as a memo from 50 mm, one band per
// row of the view.
TReportSection RubrikSection(const char *View, const char *Memo)
{
    TReportBand Row(QStringLiteral("Rubrik"), 6.0);
    Row.add(TReportElement::text(QRectF(0, 0.5, 48, 5), Field(View, "Rubrik"), TReportFont::bold(9)));
    Row.add(TReportElement::memo(QRectF(50, 0.5, 125, 5), Field(View, Memo), TReportFont::sized(9)));
    return TReportSection::data(S(View), Row);
}

// The page style of invoice and reminder: the letterhead on page one, a running header on later
// pages, and a footer with three columns of lines and the page number.
TReportPageStyle LetterPaper()
{
    TReportPageStyle Style;
    Style.Margins = QMarginsF(20.0, 12.0, 15.0, 10.0);

    TReportBand First(QStringLiteral("Briefkopf"), 38.0);
    First.add(TReportElement::image(QRectF(0, 0, 175, 25), TReportImageSource::field(QStringLiteral("RvCCBriefbogen"),
                                                                                      QStringLiteral("Briefkopf"))));
    First.add(TReportElement::text(QRectF(0, 30, 110, 4), Field("RvCCBriefbogen", "Kurzabsender"), TReportFont::sized(7)));
    // A short rule under the short sender line, 85 mm wide like the address memo in InvoiceHeader.
    First.add(TReportElement::line(QPointF(0, 34), QPointF(85, 34), 0.2));
    Style.FirstPageHeader = First;

    // Later pages repeat who writes and which invoice it is.
    TReportBand Later(QStringLiteral("Folgeseitenkopf"), 12.0);
    Later.add(TReportElement::text(QRectF(0, 0, 110, 4), Field("RvCCBriefbogen", "Kurzabsender"), TReportFont::sized(7)));
    // Without a "Rechnungs-Nr." parameter, the header shows the number alone; otherwise it shows
    // the parameter, a space and the number.
    Later.add(TReportElement::text(QRectF(115, 0, 60, 4), TReportValue::computed([](const TReportContext &C) {
                                       return C.parameter(QStringLiteral("Rechnungs-Nr.")).isEmpty()
                                                  ? C.text(QStringLiteral("RvCCRechnung"), QStringLiteral("Rechnungsnummer"))
                                                  : C.parameter(QStringLiteral("Rechnungs-Nr.")) + QLatin1Char(' ') +
                                                        C.text(QStringLiteral("RvCCRechnung"), QStringLiteral("Rechnungsnummer"));
                                   }),
                                   TReportFont::sized(7), Qt::AlignRight));
    Later.add(TReportElement::line(QPointF(0, 6), QPointF(175, 6), 0.2));
    Style.Header = Later;

    // Three memos 55 mm wide, with 5 mm gaps, fill the 175 mm. They are 12 mm high and sit above
    // the page number at 17 mm.
    TReportBand Footer(QStringLiteral("Brieffuss"), 22.0);
    Footer.add(TReportElement::line(QPointF(0, 1), QPointF(175, 1), 0.2));
    Footer.add(TReportElement::memo(QRectF(0, 3, 55, 12), Field("RvCCBriefbogen", "BrieffussLinks"), TReportFont::sized(7)));
    Footer.add(TReportElement::memo(QRectF(60, 3, 55, 12), Field("RvCCBriefbogen", "BrieffussMitte"), TReportFont::sized(7)));
    Footer.add(TReportElement::memo(QRectF(120, 3, 55, 12), Field("RvCCBriefbogen", "BrieffussRechts"), TReportFont::sized(7)));
    Footer.add(TReportElement::text(QRectF(125, 17, 50, 4), TReportValue::pageNumber(), TReportFont::sized(7), Qt::AlignRight));
    Style.Footer = Footer;
    return Style;
}

// Address and sender.
TReportBand InvoiceHeader()
{
    // The address memo at the left, 85 mm wide, and the sender's lines at the right from 110 mm.
    TReportBand Band(QStringLiteral("Rechnungskopf"), 34.0);
    Band.add(TReportElement::memo(QRectF(0, 2, 85, 28), Field("RvCCRechnung", "Anschrift"), TReportFont::sized(10)));
    Band.add(TReportElement::memo(QRectF(110, 0, 65, 28), Field("RvCCBriefbogen", "Absender"), TReportFont::sized(8)));
    return Band;
}

// The title at the left of the first fact, then the invoice's facts, one row
// each: a long name wraps inside its column and pushes the rows below.
TReportSection InvoiceFacts(const TReportValue &Title)
{
    // The row number from RvCCRechnungsangaben, which decides whether the title or the reference
    // is shown.
    const auto Zeile = [](const TReportContext &C) {
        return C.value(QStringLiteral("RvCCRechnungsangaben"), QStringLiteral("Zeile")).toInt();
    };
    // The title beside the first fact; a cancellation names the invoice it
    // cancels beside the second.
    TReportBand Band(QStringLiteral("Rechnungsangabe"), 5.5);
    // The title takes the left 98 mm, so it cannot overlap the facts, which start at 100 mm.
    TReportElement Titel = TReportElement::text(QRectF(0, 0, 98, 5), Title, TReportFont::bold(16));
    Titel.Visible = [Zeile](const TReportContext &C) { return Zeile(C) == 0; };
    Band.add(Titel);
    TReportElement Bezug = TReportElement::text(QRectF(0, 0.5, 98, 5), Field("RvCCRechnung", "Bezug"), TReportFont::sized(10));
    Bezug.Visible = [Zeile](const TReportContext &C) { return Zeile(C) == 1; };
    Band.add(Bezug);
    // Half a millimetre above each fact keeps a wrapped value off the next caption.
    Band.add(TReportElement::text(QRectF(100, 0.5, 34, 5), Field("RvCCRechnungsangaben", "Bezeichnung"), TReportFont::bold(9)));
    Band.add(TReportElement::text(QRectF(135, 0.5, 40, 5), Field("RvCCRechnungsangaben", "Wert"), TReportFont::sized(9)));
    return TReportSection::data(QStringLiteral("RvCCRechnungsangaben"), Band);
}

// An empty band that adds only vertical space.
TReportBand Abstand(double Hoehe)
{
    return TReportBand(QStringLiteral("Abstand"), Hoehe);
}

// An 8 mm band with one full-width memo, starting 2 mm down.
TReportBand MemoBand(const char *Name, const char *View, const char *Column)
{
    TReportBand Band(S(Name), 8.0);
    Band.add(TReportElement::memo(QRectF(0, 2, 175, 5), Field(View, Column)));
    return Band;
}

QString Money(const TReportContext &C, const char *View, const char *Column)
{
    // The amount text, a space and the currency, trimmed so that an empty currency leaves no
    // trailing space.
    return QStringLiteral("%1 %2").arg(C.text(S(View), S(Column)), C.text(QStringLiteral("RvCCBriefbogen"), QStringLiteral("Waehrung")))
        .trimmed();
}

// One section per cost type row. Inside it come the positions with a caption header and a net
// footer, then the VAT subtotals, then the gross line. The detail views count from FGroupCursor,
// so they show the current cost type's rows.
TReportSection CostTypeGroups()
{
    const TReportFont Small = TReportFont::sized(8.5);
    const TReportFont SmallBold = TReportFont::bold(8.5);

    TReportBand Header(QStringLiteral("Positionskopf"), 13.0);
    // A tinted box 6.5 mm high behind the cost type's name.
    Header.add(TReportElement::box(QRectF(0, 0, Spalten::Ende, 6.5), 0.0, QColor(0xe4, 0xee, 0xe0)));
    Header.add(TReportElement::text(QRectF(1, 1, 170, 5), Field("RvCCRechnungskostenarten", "Kategorie"), TReportFont::bold(10)));
    // Adds a caption from X to 1 mm before Right, shrunk to fit rather than wrapped.
    auto HeaderCaption = [&](double X, double Right, const TReportValue &Value, Qt::Alignment Alignment = Qt::AlignLeft) {
        Header.add(TReportElement::text(QRectF(X, 7.5, Right - X - 1, 4), Value, SmallBold, Alignment));
        Header.Elements.back().Overflow = TReportOverflow::ShrinkToFit;
    };
    HeaderCaption(Spalten::Pos, Spalten::Datum, Caption("Pos."));
    // The date caption is added separately so that it can hide when the cost type's Datum flag is
    // false.
    TReportElement DateCaption = TReportElement::text(QRectF(Spalten::Datum, 7.5, Spalten::Ziffer - Spalten::Datum - 1, 4),
                                                      Caption("Datum"), SmallBold);
    DateCaption.Visible = [](const TReportContext &C) {
        return C.value(QStringLiteral("RvCCRechnungskostenarten"), QStringLiteral("Datum")).toBool();
    };
    Header.add(DateCaption);
    HeaderCaption(Spalten::Ziffer, Spalten::Leistung, Field("RvCCRechnungskostenarten", "Verweisbezeichner"));
    HeaderCaption(Spalten::Leistung, Spalten::Faktor, Field("RvCCRechnungskostenarten", "Beschreibungsbezeichner"));
    HeaderCaption(Spalten::Faktor, Spalten::Einheit, Field("RvCCRechnungskostenarten", "Faktorbezeichner"), Qt::AlignRight);
    HeaderCaption(Spalten::Einheit, Spalten::Betrag, Caption("Einheit"));
    HeaderCaption(Spalten::Betrag, Spalten::MwSt, Caption("Betrag"), Qt::AlignRight);
    // "MwSt." sits above "[%]" in the same column, in a smaller font, so the two read as one
    // two-line caption.
    Header.add(TReportElement::text(QRectF(Spalten::MwSt, 3.8, Spalten::Gesamt - Spalten::MwSt - 1, 3.6), Caption("MwSt."),
                                    TReportFont::bold(7), Qt::AlignRight));
    HeaderCaption(Spalten::MwSt, Spalten::Gesamt, Caption("[%]"), Qt::AlignRight);
    // Ende + 1 makes the last column end exactly at Ende, because each width takes off 1 mm.
    HeaderCaption(Spalten::Gesamt, Spalten::Ende + 1, Caption("Gesamt"), Qt::AlignRight);
    Header.add(TReportElement::line(QPointF(0, 12.2), QPointF(Spalten::Ende, 12.2), 0.25));

    TReportBand Row(QStringLiteral("Position"), 4.6);
    // Each cell follows the header's grid, from X to 1 mm before the next mark, shrunk to fit.
    auto Cell = [&](double X, double Right, const char *Name, Qt::Alignment Alignment = Qt::AlignLeft) {
        Row.add(TReportElement::text(QRectF(X, 0.3, Right - X - 1, 4), Field("RvCCRechnungspositionen", Name), Small, Alignment));
        Row.Elements.back().Overflow = TReportOverflow::ShrinkToFit;
    };
    Cell(Spalten::Pos, Spalten::Datum, "Position");
    Cell(Spalten::Datum, Spalten::Ziffer, "Datum");
    Cell(Spalten::Ziffer, Spalten::Leistung, "Ziffer");
    Cell(Spalten::Leistung, Spalten::Faktor, "Beschreibung");
    // A description is read, not glanced at: it wraps onto further lines
    // before its font gets smaller than 90 %.
    Row.Elements.back().MinimumScale = 0.9;
    Cell(Spalten::Faktor, Spalten::Einheit, "Faktor", Qt::AlignRight);
    Cell(Spalten::Einheit, Spalten::Betrag, "Einheit");
    Cell(Spalten::Betrag, Spalten::MwSt, "Einzelbetrag", Qt::AlignRight);
    Cell(Spalten::MwSt, Spalten::Gesamt, "MwSt", Qt::AlignRight);
    Cell(Spalten::Gesamt, Spalten::Ende + 1, "Gesamtbetrag", Qt::AlignRight);

    TReportBand Net(QStringLiteral("Nettosumme"), 6.0);
    // A rule over the amount columns, from Betrag to Ende, above the cost type's net sum.
    Net.add(TReportElement::line(QPointF(Spalten::Betrag, 0.5), QPointF(Spalten::Ende, 0.5), 0.2));
    Net.add(TReportElement::text(QRectF(Spalten::Leistung, 1.2, 80, 4), Caption("<Nettosumme>"), SmallBold));
    // Net sum, VAT amounts and gross sum share one right edge: Gesamt − 10 + 30 and Gesamt − 15 +
    // 35 both come to 175 mm.
    Net.add(TReportElement::text(QRectF(Spalten::Gesamt - 10, 1.2, 30, 4), Field("RvCCRechnungskostenarten", "Nettosumme"),
                                 SmallBold, Qt::AlignRight));

    TReportBand Vat(QStringLiteral("MwSt"), 4.6);
    Vat.add(TReportElement::text(QRectF(Spalten::Leistung, 0.3, 80, 4), TReportValue::computed([](const TReportContext &C) {
                                     // The caption is the "MwSt." parameter when given, otherwise
                                     // "MwSt.", followed by the rate text and a percent sign.
                                     const QString Caption = C.hasParameter(QStringLiteral("MwSt."))
                                                                 ? C.parameter(QStringLiteral("MwSt."))
                                                                 : QStringLiteral("MwSt.");
                                     return QStringLiteral("%1 %2 %").arg(
                                         Caption, C.text(QStringLiteral("RvCCRechnungsMWStZwischensummen"), QStringLiteral("MwSt")));
                                 }),
                                 Small));
    Vat.add(TReportElement::text(QRectF(Spalten::Gesamt - 10, 0.3, 30, 4), Field("RvCCRechnungsMWStZwischensummen", "MwStBetrag"),
                                 Small, Qt::AlignRight));

    TReportBand Gross(QStringLiteral("Brutto"), 10.0);
    Gross.add(TReportElement::line(QPointF(0, 0.8), QPointF(Spalten::Ende, 0.8), 0.35));
    Gross.add(TReportElement::text(QRectF(0, 1.5, 140, 4), TReportValue::computed([](const TReportContext &C) {
                                       // Reads as the category, a comma, the "<Betrag>" parameter
                                       // or "Summe", and the currency in brackets.
                                       return QStringLiteral("%1, %2 (%3)")
                                           .arg(C.text(QStringLiteral("RvCCRechnungskostenarten"), QStringLiteral("Kategorie")),
                                                C.hasParameter(QStringLiteral("<Betrag>")) ? C.parameter(QStringLiteral("<Betrag>"))
                                                                                            : QStringLiteral("Summe"),
                                                C.text(QStringLiteral("RvCCBriefbogen"), QStringLiteral("Waehrung")));
                                   }),
                                   TReportFont::bold(9)));
    Gross.add(TReportElement::text(QRectF(Spalten::Gesamt - 15, 1.5, 35, 4), Field("RvCCRechnungskostenarten", "Bruttosumme"),
                                   TReportFont::bold(9), Qt::AlignRight));

    // The cost type band itself is only 2 mm of space; everything visible comes from its detail
    // sections.
    TReportSection Group =
        TReportSection::data(QStringLiteral("RvCCRechnungskostenarten"), TReportBand(QStringLiteral("Kostenart"), 2.0));
    Group.addDetail(TReportSection::data(QStringLiteral("RvCCRechnungspositionen"), Row).withHeader(Header).withFooter(Net));
    Group.addDetail(TReportSection::data(QStringLiteral("RvCCRechnungsMWStZwischensummen"), Vat));
    Group.addDetail(TReportSection::fixed(Gross));
    return Group;
}

TReportBand Totals()
{
    // Normally three rows (invoice amount, down payment and the rest, the rest in bold) at 2.5,
    // 7.5 and 12.5 mm inside a 17 mm box. A cancellation shows a single row in a 7 mm box.
    TReportBand Band(QStringLiteral("Summen"), 20.0);
    const char *Captions[] = {"<Rechnungsbetrag>", "<Anzahlung>", "<Restbetrag>"};
    const char *Fields[] = {"Gesamtbetrag", "Anzahlung", "Restbetrag"};
    // A cancellation only states its total: there is no down payment to
    // deduct and nothing to pay.
    const auto Storno = [](const TReportContext &C) {
        // A non-empty Storno column marks a cancellation.
        return !C.text(QStringLiteral("RvCCRechnung"), QStringLiteral("Storno")).isEmpty();
    };
    TReportElement Kasten = TReportElement::box(QRectF(95, 1, 80, 17), 0.3);
    Kasten.Visible = [Storno](const TReportContext &C) { return !Storno(C); };
    Band.add(Kasten);
    TReportElement StornoKasten = TReportElement::box(QRectF(95, 1, 80, 7), 0.3);
    StornoKasten.Visible = Storno;
    Band.add(StornoKasten);
    for (int I = 0; I < 3; ++I) {
        const TReportFont Font = I == 2 ? TReportFont::bold(10) : TReportFont::sized(10);
        TReportElement Label = TReportElement::text(QRectF(97, 2.5 + I * 5, 45, 5), Caption(Captions[I]), Font);
        TReportElement Wert = TReportElement::text(QRectF(138, 2.5 + I * 5, 35, 5),
                                                   TReportValue::computed([F = Fields[I]](const TReportContext &C) {
                                                       return Money(C, "RvCCRechnung", F);
                                                   }),
                                                   Font, Qt::AlignRight);
        Label.Visible = [Storno](const TReportContext &C) { return !Storno(C); };
        Wert.Visible = Label.Visible;
        Band.add(Label);
        Band.add(Wert);
    }
    TReportElement StornoLabel = TReportElement::text(QRectF(97, 2.5, 45, 5), Caption("Stornobetrag"), TReportFont::bold(10));
    StornoLabel.Visible = Storno;
    // The cancelled amount is the invoice's Gesamtbetrag.
    TReportElement StornoWert = TReportElement::text(QRectF(138, 2.5, 35, 5), TReportValue::computed([](const TReportContext &C) {
                                                         return Money(C, "RvCCRechnung", "Gesamtbetrag");
                                                     }),
                                                     TReportFont::bold(10), Qt::AlignRight);
    StornoWert.Visible = Storno;
    Band.add(StornoLabel);
    Band.add(StornoWert);
    return Band;
}

// The payment code at the left, below the totals or the reminder's text.
TReportSection GiroCodeSection()
{
    // The code picture, 30 mm square, at the left, with its hint beside it.
    TReportBand Band(QStringLiteral("GiroCode"), 36.0);
    Band.add(TReportElement::image(QRectF(0, 4, 30, 30), TReportImageSource::field(QStringLiteral("RvCCGiroCode"),
                                                                                     QStringLiteral("Bild"))));
    Band.add(TReportElement::memo(QRectF(33, 5, 60, 8), Caption("Überweisen per GiroCode: mit der Banking-App scannen"),
                                  TReportFont::sized(8)));
    // A data section over RvCCGiroCode, which has no row when no code could be made, so the band
    // is then left out.
    return TReportSection::data(QStringLiteral("RvCCGiroCode"), Band);
}

} // namespace

// Builds the five layouts from the bands above. Invoice and reminder share the Briefbogen page
// style by name; the other layouts get their own page style.
void TdmBerichte::BuildProject()
{
    TReportProject &P = FProject;
    // Registered before the layouts that refer to it by name.
    P.addPageStyle(QStringLiteral("Briefbogen"), LetterPaper());

    {
        TReportLayout &L = P.addLayout(QStringLiteral("Akupunkturtafel"));
        L.ownPageStyle() = PlainPage(QStringLiteral("Akupunkturtafel"));
        L.add(TReportSection::fixed(Heading("Akupunkturtafel")));
        // Whose chart it is and when it was printed.
        TReportBand Wer(QStringLiteral("Patient"), 7.0);
        // Computed while printing: "Gedruckt am" with the print date as day.month.year, preceded
        // by "Patient: <name> · " when a patient is set.
        Wer.add(TReportElement::text(QRectF(0, 1, 175, 5), TReportValue::computed([this](const TReportContext &) {
                                         const QString Datum = QStringLiteral("Gedruckt am ")
                                                               + FParams.Druckdatum.toString(QStringLiteral("dd.MM.yyyy"));
                                         return FParams.Patient.isEmpty()
                                                    ? Datum
                                                    : QStringLiteral("Patient: %1 \u00B7 %2").arg(FParams.Patient, Datum);
                                     }),
                                     TReportFont::sized(10)));
        L.add(TReportSection::fixed(Wer));
        // A 240 mm band for a 236 mm picture starting 2 mm down.
        TReportBand Band(QStringLiteral("Tafel"), 240.0);
        Band.add(TReportElement::image(QRectF(0, 2, 175, 236), TReportImageSource::field(QStringLiteral("RvCCAkupunkturtafel"),
                                                                                          QStringLiteral("Bitmap"))));
        L.add(TReportSection::data(QStringLiteral("RvCCAkupunkturtafel"), Band));
    }
    {
        TReportLayout &L = P.addLayout(QStringLiteral("Diagnose"));
        L.ownPageStyle() = Praxisbogen(QStringLiteral("Diagnose"));
        // Patient and appointment come from the interview's appointment view, under the title
        // Befragung.
        L.add(TReportSection::data(QStringLiteral("RvQCBefragung"), TerminBlock("RvQCBefragung", "Befragung", "Diagnosetermin")));
        L.add(TReportSection::fixed(Heading("Symptome")));
        TReportBand Row(QStringLiteral("Symptome"), 5.0);
        // Two columns 86 mm wide at 0 and 89 mm, leaving a 3 mm gap and ending at 175 mm.
        AddListColumn(Row, 0, 86, "RvCCSymptome", QStringLiteral("LevelCol1"), {QStringLiteral("BitmapCol1")},
                      QStringLiteral("SymptomCol1"));
        AddListColumn(Row, 89, 86, "RvCCSymptome", QStringLiteral("LevelCol2"), {QStringLiteral("BitmapCol2")},
                      QStringLiteral("SymptomCol2"));
        L.add(TReportSection::data(QStringLiteral("RvCCSymptome"), Row));
        L.add(TReportSection::fixed(Heading("TCM-Diagnosen")));
        TReportBand Diagnose(QStringLiteral("TCMDiagnose"), 5.0);
        Diagnose.add(TReportElement::text(QRectF(0, 0.3, 175, 4.5), Field("RvCCTCMDiagnosen", "Diagnose"), TReportFont::sized(9)));
        L.add(TReportSection::data(QStringLiteral("RvCCTCMDiagnosen"), Diagnose));
        L.add(TReportSection::fixed(Heading("Befragung")));
        L.add(RubrikSection("RvCCBefragungsbefunde", "Befund"));
    }
    {
        TReportLayout &L = P.addLayout(QStringLiteral("Therapie"));
        L.ownPageStyle() = Praxisbogen(QStringLiteral("Therapie"));
        L.add(TReportSection::data(QStringLiteral("RvQCBehandlung"), TerminBlock("RvQCBehandlung", "Behandlung", "Therapietermin")));
        L.add(TReportSection::fixed(Heading("Akupunkturpunkte")));
        TReportBand Row(QStringLiteral("Punkte"), 5.0);
        // The point list has two pictures per entry, status first and node second, in the order
        // the data view fills them.
        AddListColumn(Row, 0, 86, "RvCCBehandlungspunkte", QStringLiteral("LevelCol1"),
                      {QStringLiteral("Bitmap1Col1"), QStringLiteral("Bitmap2Col1")}, QStringLiteral("BehandlungspunktCol1"));
        AddListColumn(Row, 89, 86, "RvCCBehandlungspunkte", QStringLiteral("LevelCol2"),
                      {QStringLiteral("Bitmap1Col2"), QStringLiteral("Bitmap2Col2")}, QStringLiteral("BehandlungspunktCol2"));
        L.add(TReportSection::data(QStringLiteral("RvCCBehandlungspunkte"), Row));
        // What the signs in front of the points mean.
        TReportBand Legende(QStringLiteral("Legende"), 8.0);
        Legende.add(TReportElement::text(QRectF(0, 2.3, 28, 4.5), Caption("Nadeltechnik:"), TReportFont::bold(8)));
        // Three legend entries 36 mm apart, starting at 28 mm; after them X is 136, which leaves
        // 39 mm for the last caption.
        double X = 28;
        for (const char *Art : {"Sedieren", "Tonisieren", "Moxibustieren"}) {
            Legende.add(TReportElement::image(QRectF(X, 2.4, 4, 4), TReportImageSource::field(QStringLiteral("RvCCLegende"), S(Art))));
            Legende.add(TReportElement::text(QRectF(X + 5, 2.3, 30, 4.5), Caption(Art), TReportFont::sized(8)));
            X += 36;
        }
        Legende.add(TReportElement::text(QRectF(X, 2.3, 175 - X, 4.5), Caption("ohne Zeichen: neutral"),
                                         TReportFont::sized(8)));
        L.add(TReportSection::data(QStringLiteral("RvCCLegende"), Legende));
        L.add(TReportSection::fixed(Heading("Therapieinformationen")));
        L.add(RubrikSection("RvCCBehandlungsinformationen", "Information"));
    }
    {
        // The research layout: the query in words, then each result point followed by its
        // non-empty fields.
        TReportLayout &L = P.addLayout(QStringLiteral("Recherche"));
        L.ownPageStyle() = PlainPage(QStringLiteral("Recherche"));
        L.add(TReportSection::fixed(Heading("Punktrecherche")));
        TReportBand Query(QStringLiteral("Verknuepfung"), 8.0);
        Query.add(TReportElement::memo(QRectF(0, 1, 175, 5), Field("RvCCVerknuepfung", "Verknuepfung")));
        L.add(TReportSection::data(QStringLiteral("RvCCVerknuepfung"), Query));
        L.add(TReportSection::fixed(Heading("Ergebnis")));
        TReportBand Point(QStringLiteral("Punkt"), 7.0);
        Point.add(TReportElement::image(QRectF(0, 1.5, 4, 4), TReportImageSource::field(QStringLiteral("RvCCAkupunkturpunkte"),
                                                                                         QStringLiteral("Bitmap"))));
        Point.add(TReportElement::text(QRectF(5, 1, 170, 5.5), Field("RvCCAkupunkturpunkte", "Kodierung"), TReportFont::bold(11)));
        TReportBand Detail(QStringLiteral("Angabe"), 5.0);
        Detail.add(TReportElement::text(QRectF(5, 0.5, 35, 4.5), Field("RvCCAkupunkturpunktangaben", "Bezeichnung"),
                                        TReportFont::bold(9)));
        Detail.add(TReportElement::memo(QRectF(42, 0.5, 133, 4.5), Field("RvCCAkupunkturpunktangaben", "Angabe"),
                                        TReportFont::sized(9)));
        TReportSection Points = TReportSection::data(QStringLiteral("RvCCAkupunkturpunkte"), Point);
        // The fields are a detail of the points, so they are read while the point view rests on
        // their point, which Current in AddConnections relies on.
        Points.addDetail(TReportSection::data(QStringLiteral("RvCCAkupunkturpunktangaben"), Detail));
        L.add(Points);
    }
    {
        // Invoice order: address and sender, the facts with the title, the opening text, the cost
        // type groups, the totals, the payment code when there is one, and the closing text.
        TReportLayout &L = P.addLayout(QStringLiteral("Rechnung"));
        L.setPageStyleName(QStringLiteral("Briefbogen"));
        L.add(TReportSection::data(QStringLiteral("RvCCRechnung"), InvoiceHeader()));
        L.add(InvoiceFacts(Field("RvCCRechnung", "Titel")));
        L.add(TReportSection::fixed(Abstand(4.0)));
        L.add(TReportSection::fixed(MemoBand("Eroeffnungssatz", "RvCCRechnung", "Eroeffnungssatz")));
        L.add(CostTypeGroups());
        L.add(TReportSection::fixed(Totals()));
        L.add(GiroCodeSection());
        L.add(TReportSection::fixed(MemoBand("Abschlusssatz", "RvCCRechnung", "Abschlusssatz")));
    }
    {
        TReportLayout &L = P.addLayout(QStringLiteral("Mahnung"));
        L.setPageStyleName(QStringLiteral("Briefbogen"));
        L.add(TReportSection::data(QStringLiteral("RvCCRechnung"), InvoiceHeader()));
        // The title comes from the "Mahnung" parameter instead of the invoice's Titel field.
        L.add(InvoiceFacts(TReportValue::parameter(QStringLiteral("Mahnung"))));
        L.add(TReportSection::fixed(Abstand(4.0)));
        // The reminder shows its text instead of positions and totals, followed by the payment
        // code.
        L.add(TReportSection::data(QStringLiteral("RvCCMahnung"), MemoBand("Mahnungstext", "RvCCMahnung", "Mahnungstext")));
        L.add(GiroCodeSection());
    }
}
