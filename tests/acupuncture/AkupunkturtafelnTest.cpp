// The chart window on small made-up databases: which charts a request
// lists and which points each shows, paging, the sliders mixing through
// the chart's own mix, damaged or missing layer pictures, a request without
// any chart, highlighted points, printing and the PNG for a handout.
#include "acupuncture/Akupunkturtafeln.h"
#include "acupuncture/AkupunkturtafelnBild.h"
#include "acupuncture/BmpFormat.h"
#include "acupuncture/ScrollImage.h"
#include "acupuncture/TafelLabels.h"
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/KeloSchema.h"
#include "core/StdRegistry.h"
#include "framework/KeloDruckauftraege.h"
#include "framework/KeloTCMControls.h"
#include "tests/acupuncture/MixReference.h"
#include "tests/support/CaseNames.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

// The size of every layer picture made here. A chart whose layers load keeps this size, so all
// pixel checks below use coordinates inside 64 by 80.
constexpr int Breite = 64, Hoehe = 80;

// Point IDs of the made-up practice and their codes.
constexpr int LU1 = 101, LI4 = 102, ST36 = 103, SP6 = 104, KI1 = 105;
// Terms: 500 has LU 1 and LI 4 as its points and ST 36 as its treatment
// combination; 501 has only KI 1, which is on no chart.
constexpr int Begriff = 500, BegriffOhneTafel = 501;

// A layer with a pattern of its own, so a wrong weight shows in the mix.
QImage Schicht(int Layer, QSize Size = QSize(Breite, Hoehe))
{
    // Each pixel depends on X, Y and Layer. Pattern 0 at (1, 2) is (3, 4, 2), and pattern 1 at (0,
    // 0) is (60, 90, 40), so a wrongly weighted or swapped layer changes the result.
    QImage Picture(Size, QImage::Format_RGB32);
    for (int Y = 0; Y < Size.height(); ++Y)
        for (int X = 0; X < Size.width(); ++X)
            Picture.setPixel(X, Y, qRgb((X * 3 + Layer * 60) % 256, (Y * 2 + Layer * 90) % 256, (X * Y + Layer * 40) % 256));
    return Picture;
}

// Encodes the picture as PNG in memory; these bytes become a layer's blob in the picture database.
QByteArray Png(const QImage &Picture)
{
    QByteArray Data;
    QBuffer Buffer(&Data);
    Buffer.open(QIODevice::WriteOnly);
    Picture.save(&Buffer, "PNG");
    return Data;
}

// Builds a display request. Auswahl is the point list for selection requests, and Hervorgehoben
// lists the points to be ringed and labelled in red.
TAkupunkturtafelData Anfrage(TAkupunkturtafelTyp Typ, int ID, const QString &Context, QList<int> Auswahl = {},
                             QList<int> Hervorgehoben = {})
{
    TAkupunkturtafelData Data;
    Data.ID = ID;
    Data.Context = Context;
    Data.Tafel = Typ;
    Data.Auswahl = std::move(Auswahl);
    Data.Hervorgehoben = std::move(Hervorgehoben);
    return Data;
}

// Sorted, so point lists compare regardless of the order in which the window returns them.
QList<int> IDs(const TTafelpunkte &Punkte)
{
    QList<int> Result;
    for (const TTafelpunkt &Punkt : Punkte)
        Result << Punkt.ID;
    std::sort(Result.begin(), Result.end());
    return Result;
}

// Not sorted, because the order of the charts is part of what the tests check.
QList<int> TafelIDs(const TTafeln &Tafeln)
{
    QList<int> Result;
    for (const TTafel &Tafel : Tafeln)
        Result << Tafel.AkupunkturtafelID;
    return Result;
}

class ChartWindow : public ::testing::Test
{
protected:
    // Builds the three databases in a fresh temporary directory for each test, so every test
    // starts from the same made-up practice.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        KeloSchema::createPictureDatabase(Dir.filePath("KeloPicture.db"));
        KeloSchema::createDataDatabase(Dir.filePath("KeloData.db"));
        KeloSchema::createLanguageDatabase(Dir.filePath("KeloLng.db"), 1031, QStringLiteral("Deutsch"));
        Pictures.Open(Dir.filePath("KeloPicture.db"));
        Data.Open(Dir.filePath("KeloData.db"));
        Language.Open(Dir.filePath("KeloLng.db"));
        // Scratch files: no need to wait for the disk after every row.
        for (TADOConnection *Connection : {&Pictures, &Data, &Language})
            Connection->ExecuteScript(QStringLiteral("PRAGMA synchronous=OFF"));
        SettingsFile = Dir.filePath("KeloProfessional.ini");

        // Three charts with four layers each.
        for (const int Tafel : {1, 2, 3}) {
            // Chart N uses picture N*10 as its skin and pictures N*10+1 to N*10+3, which are
            // children of it, as the other layers. Its layers are patterns N-1 to N+2, so chart 1
            // shows patterns 0 to 3 and chart 2 shows 1 to 4.
            AddChart(Tafel, Tafel * 10);
            for (int Layer = 0; Layer < 4; ++Layer)
                AddPicture(Tafel * 10 + Layer, Layer == 0 ? 0 : Tafel * 10, Png(Schicht(Layer + Tafel - 1)));
        }
        AddCode(LU1, "LU 1");
        AddCode(LI4, "LI 4");
        AddCode(ST36, "ST 36");
        AddCode(SP6, "SP 6");
        AddCode(KI1, "KI 1");
        // LU 1 is on two charts at different places.
        AddPoint(1, LU1, 20, 10, 12, 14, 0x0000FF);
        AddPoint(2, LU1, 44, 60, 40, 66, 0x0000FF);
        AddPoint(2, LI4, 10, 30, 16, 36, 0x00FF00);
        AddPoint(3, ST36, 30, 20, 34, 40, 0xFF0000);
        AddPoint(1, SP6, 40, 50, 48, 60, 0x00FFFF);
        // LU 1 and LI 4 are the term's points and ST 36 is its treatment combination. KI 1 belongs
        // only to the other term, which therefore lists no chart.
        Link("AkupunkturpunktTCMBegriffe", LU1, Begriff);
        Link("AkupunkturpunktTCMBegriffe", LI4, Begriff);
        Link("AkupunkturpunktTCMBegriffe", KI1, BegriffOhneTafel);
        Link("TCMBegriffsbehandlungspunkte", ST36, Begriff);
    }

    // Clears the print hook that the printing test sets, so no later test finds a hook whose
    // captured locals are gone.
    void TearDown() override { Druckauftraege().Akupunkturtafel = nullptr; }

    // Binds Values to the query's parameters by position, in the order the placeholders appear in
    // Sql.
    void Exec(TADOConnection &Connection, const QString &Sql, const QVariantList &Values)
    {
        TADOQuery Query(&Connection);
        Query.SetSQL(Sql);
        for (int I = 0; I < Values.size(); ++I)
            Query.Parameters()[I].SetValue(Values.at(I));
        Query.ExecSQL();
    }

    void AddChart(int Tafel, int BildID)
    {
        Exec(Data, QStringLiteral("INSERT INTO Akupunkturtafeln (AkupunkturtafelID, BildID) VALUES (:Tafel, :BildID)"),
             {Tafel, BildID});
    }

    void AddPicture(int BildID, int ParentID, const QByteArray &Encoded)
    {
        // A parent of 0 and a null byte array are both stored as NULL. This is how a skin picture,
        // which has no parent, and a picture without data are written.
        Exec(Pictures, QStringLiteral("INSERT INTO Bilder (BildID, ParentID, Bild) VALUES (:BildID, :ParentID, :Bild)"),
             {BildID, ParentID == 0 ? QVariant() : QVariant(ParentID), Encoded.isNull() ? QVariant() : QVariant(Encoded)});
    }

    void SetPicture(int BildID, const QByteArray &Encoded)
    {
        Exec(Pictures, QStringLiteral("UPDATE Bilder SET Bild=:Bild WHERE BildID=:BildID"),
             {Encoded.isNull() ? QVariant() : QVariant(Encoded), BildID});
    }

    void RemovePicture(int BildID)
    {
        Exec(Pictures, QStringLiteral("DELETE FROM Bilder WHERE BildID=:BildID"), {BildID});
    }

    void AddCode(int PunktID, const char *Code)
    {
        Exec(Language,
             QStringLiteral("INSERT INTO Akupunkturpunktangaben (PunktID, Kodierung) VALUES (:PunktID, :Kodierung)"),
             {PunktID, QString::fromUtf8(Code)});
    }

    void AddPoint(int Tafel, int PunktID, int TextX, int TextY, int PunktX, int PunktY, int Colour)
    {
        Exec(Data,
             QStringLiteral("INSERT INTO Akupunkturtafelpunkte (AkupunkturtafelID, PunktID, TextX, TextY, PunktX, "
                            "PunktY, PunktCol) VALUES (:Tafel, :PunktID, :TextX, :TextY, :PunktX, :PunktY, :PunktCol)"),
             {Tafel, PunktID, TextX, TextY, PunktX, PunktY, Colour});
    }

    void Link(const char *Table, int PunktID, int TCMBegriffsID)
    {
        Exec(Data,
             QStringLiteral("INSERT INTO %1 (PunktID, TCMBegriffsID) VALUES (:PunktID, :Begriff)")
                 .arg(QString::fromLatin1(Table)),
             {PunktID, TCMBegriffsID});
    }

    // WA_DeleteOnClose is switched off because the unique_ptr deletes the window; otherwise a
    // close would free it twice. The window is shown at a fixed size so every test starts from the
    // same window.
    std::unique_ptr<TfmAkupunkturtafeln> NewWindow()
    {
        auto Window = std::make_unique<TfmAkupunkturtafeln>(nullptr, Data, Pictures, &Language, SettingsFile);
        Window->setAttribute(Qt::WA_DeleteOnClose, false);
        Window->resize(420, 560);
        Window->show();
        return Window;
    }

    static void Send(TfmAkupunkturtafeln &Window, TAkupunkturtafelData Request)
    {
        // Delivers the request the way other windows send it. The request is passed by address, so
        // it must live until the call returns, which the by-value parameter does.
        SendMessage(&Window, WM_DATAMESSAGE, MakeWParam(MK_AKUPUNKTURTAFELDATA, MA_SHOW), RecordParam(&Request));
    }

    static QList<TTafelLabel *> Labels(const TfmAkupunkturtafeln &Window)
    {
        // The labels are children of the scroll image's canvas, so their count is the number of
        // points labelled on the chart shown.
        return Window.scimgAkupunkturtafel()->Canvas()->findChildren<TTafelLabel *>();
    }

    QTemporaryDir Dir;
    TADOConnection Pictures, Data, Language;
    QString SettingsFile;
};

// --- The chart list of a request ----------------------------------------------------

struct ListCase
{
    const char *Name;
    TAkupunkturtafelTyp Typ;
    int ID;
    QList<int> Auswahl;
    QList<int> Tafeln;         // chart IDs in order
    QList<int> PunkteErste;    // points drawn on the first chart
};

void PrintTo(const ListCase &Case, std::ostream *Out) { *Out << Case.Name; }

class ChartList : public ChartWindow, public ::testing::WithParamInterface<ListCase>
{
};

TEST_P(ChartList, ListsTheChartsAndDrawsTheKindsPoints)
{
    const ListCase &Case = GetParam();
    TAkupunkturtafelnDaten Daten(Data, Pictures, &Language);
    const TTafeln Tafeln = Daten.Tafelliste(Anfrage(Case.Typ, Case.ID, QString(), Case.Auswahl));
    EXPECT_EQ(TafelIDs(Tafeln), Case.Tafeln);
    if (Tafeln.isEmpty())
        return;
    // AddChart gave chart N the picture N*10.
    EXPECT_EQ(Tafeln.first().BildID, Tafeln.first().AkupunkturtafelID * 10);
    const TTafelpunkte Punkte = Daten.Punkte(Case.Typ, Tafeln.first());
    EXPECT_EQ(IDs(Punkte), Case.PunkteErste);
    for (const TTafelpunkt &Punkt : Punkte)
        EXPECT_FALSE(Punkt.Caption.isEmpty()) << "point " << Punkt.ID << " has no code";
}

// Trace of "selection": ST 36 is on chart 3 and SP 6 on chart 1, so the list is {1, 3} and chart 1
// shows only SP 6. "point with chart neighbours" shows every point of the chart, so chart 1 adds
// SP 6 to LU 1, while "point alone" shows LU 1 only. A point given twice lists its chart only
// once.
INSTANTIATE_TEST_SUITE_P(
    Requests, ChartList,
    ::testing::Values(
        ListCase{"term points", TAkupunkturtafelTyp::atTCMPunkte, Begriff, {}, {1, 2}, {LU1}},
        ListCase{"term combination", TAkupunkturtafelTyp::atPunktkombinationPunkte, Begriff, {}, {3}, {ST36}},
        ListCase{"term without chart", TAkupunkturtafelTyp::atTCMPunkte, BegriffOhneTafel, {}, {}, {}},
        ListCase{"point alone", TAkupunkturtafelTyp::atAkupunkturpunkt, LU1, {}, {1, 2}, {LU1}},
        ListCase{"point with chart neighbours", TAkupunkturtafelTyp::atAkupunkturpunktPunkte, LU1, {}, {1, 2},
                 {LU1, SP6}},
        ListCase{"point without chart", TAkupunkturtafelTyp::atAkupunkturpunkt, KI1, {}, {}, {}},
        ListCase{"selection", TAkupunkturtafelTyp::atAuswahlPunkte, 0, {ST36, SP6}, {1, 3}, {SP6}},
        ListCase{"selection twice the same", TAkupunkturtafelTyp::atAuswahlPunkte, 0, {LI4, LI4}, {2}, {LI4}},
        ListCase{"selection off every chart", TAkupunkturtafelTyp::atAuswahlPunkte, 0, {KI1}, {}, {}}),
    KeloTest::PrintedName());

// LU 1 is drawn at x 12 on chart 1 and at x 40 on chart 2, the positions given in SetUp.
TEST_F(ChartWindow, APointOnSeveralChartsIsDrawnOnlyWhereItSitsOnEach)
{
    TAkupunkturtafelnDaten Daten(Data, Pictures, &Language);
    const TTafeln Tafeln = Daten.Tafelliste(TAkupunkturtafelTyp::atAkupunkturpunkt, LU1);
    ASSERT_EQ(Tafeln.size(), 2);
    const TTafelpunkte Erste = Daten.Punkte(TAkupunkturtafelTyp::atAkupunkturpunkt, Tafeln[0]);
    const TTafelpunkte Zweite = Daten.Punkte(TAkupunkturtafelTyp::atAkupunkturpunkt, Tafeln[1]);
    ASSERT_EQ(Erste.size(), 1);
    ASSERT_EQ(Zweite.size(), 1);
    EXPECT_EQ(Erste[0].PunktX, 12);
    EXPECT_EQ(Zweite[0].PunktX, 40);
    EXPECT_EQ(Erste[0].Caption, QStringLiteral("LU 1"));
}

// A request without points uses the shared selection as it stands. Here that is ST 36 alone, which
// gives chart 3.
TEST_F(ChartWindow, ASelectionWithoutPointsShowsTheSharedSelectionAsItStands)
{
    TAkupunkturtafelnDaten Daten(Data, Pictures, &Language);
    Daten.DeleteSelection();
    Daten.AddToSelection(ST36);
    EXPECT_EQ(TafelIDs(Daten.Tafelliste(Anfrage(TAkupunkturtafelTyp::atAuswahlPunkte, 0, QString()))), QList<int>{3});
    // A request with points replaces it for every window.
    Daten.Tafelliste(Anfrage(TAkupunkturtafelTyp::atAuswahlPunkte, 0, QString(), {LI4, SP6}));
    EXPECT_EQ(Daten.Selection(), (QList<int>{LI4, SP6}));
}

// --- Paging -------------------------------------------------------------------------

TEST_F(ChartWindow, PagingMovesThroughTheChartsAndStopsAtBothEnds)
{
    // LU 1 with its neighbours lists charts 1 and 2, so the counter reads "1/2" and Prior is
    // disabled on the first chart.
    auto Window = NewWindow();
    Send(*Window, Anfrage(TAkupunkturtafelTyp::atAkupunkturpunktPunkte, LU1, QStringLiteral("LU 1")));
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Akupunkturtafeln: LU 1"));
    EXPECT_EQ(Window->RecNo(), 1);
    EXPECT_EQ(Window->laRecordCount()->text(), QStringLiteral("1/2"));
    EXPECT_EQ(IDs(Window->Punkte()), (QList<int>{LU1, SP6}));
    EXPECT_FALSE(Window->dbnNav(TfmAkupunkturtafeln::nbPrior)->isEnabled());
    const QImage Erste = Window->Chart();

    Window->dbnNavDBClick(TfmAkupunkturtafeln::nbNext);
    EXPECT_EQ(Window->RecNo(), 2);
    EXPECT_EQ(Window->laRecordCount()->text(), QStringLiteral("2/2"));
    EXPECT_EQ(IDs(Window->Punkte()), (QList<int>{LU1, LI4}));
    // Chart 2's layers are the patterns shifted by one, so its picture differs from chart 1's.
    EXPECT_NE(Window->Chart(), Erste);
    EXPECT_FALSE(Window->dbnNav(TfmAkupunkturtafeln::nbNext)->isEnabled());

    // At the last chart "next" stays there.
    Window->dbnNavDBClick(TfmAkupunkturtafeln::nbNext);
    EXPECT_EQ(Window->RecNo(), 2);
    Window->dbnNavDBClick(TfmAkupunkturtafeln::nbPrior);
    EXPECT_EQ(Window->RecNo(), 1);
    EXPECT_EQ(Window->Chart(), Erste);
    Window->dbnNavDBClick(TfmAkupunkturtafeln::nbPrior);
    EXPECT_EQ(Window->RecNo(), 1);
    Window->dbnNavDBClick(TfmAkupunkturtafeln::nbLast);
    EXPECT_EQ(Window->laRecordCount()->text(), QStringLiteral("2/2"));
    Window->dbnNavDBClick(TfmAkupunkturtafeln::nbFirst);
    EXPECT_EQ(Window->laRecordCount()->text(), QStringLiteral("1/2"));
    // The labels belong to the chart shown.
    QList<int> Beschriftet;
    for (TTafelLabel *Label : Labels(*Window))
        Beschriftet << Label->PunktID();
    std::sort(Beschriftet.begin(), Beschriftet.end());
    EXPECT_EQ(Beschriftet, (QList<int>{LU1, SP6}));
}

TEST_F(ChartWindow, TheNavigatorButtonsPageLikeTheirCommands)
{
    auto Window = NewWindow();
    Send(*Window, Anfrage(TAkupunkturtafelTyp::atTCMPunkte, Begriff, QStringLiteral("Lungen-Qi-Mangel")));
    // click() goes through the button's own signal instead of calling dbnNavDBClick directly.
    Window->dbnNav(TfmAkupunkturtafeln::nbNext)->click();
    EXPECT_EQ(Window->laRecordCount()->text(), QStringLiteral("2/2"));
    EXPECT_EQ(IDs(Window->Punkte()), (QList<int>{LU1, LI4}));
    Window->dbnNav(TfmAkupunkturtafeln::nbFirst)->click();
    EXPECT_EQ(Window->laRecordCount()->text(), QStringLiteral("1/2"));
}

// --- The sliders --------------------------------------------------------------------

struct SliderCase
{
    const char *Name;
    std::array<int, 4> Positionen;
};

void PrintTo(const SliderCase &Case, std::ostream *Out) { *Out << Case.Name; }

class SliderMix : public ChartWindow, public ::testing::WithParamInterface<SliderCase>
{
};

// Sets the four sliders, checks the weight each one gives, and compares the chart with the
// reference mix of the same patterns with the points drawn on it.
TEST_P(SliderMix, TheChartIsTheReferenceMixWithThePointsDrawn)
{
    auto Window = NewWindow();
    Send(*Window, Anfrage(TAkupunkturtafelTyp::atAkupunkturpunktPunkte, LU1, QStringLiteral("LU 1")));
    const auto &Positionen = GetParam().Positionen;
    for (int Schicht = 0; Schicht < 4; ++Schicht)
        Window->scbLayer(Schicht)->setValue(Positionen[std::size_t(Schicht)]);

    std::array<int, 4> Gewichte{};
    for (int Schicht = 0; Schicht < 4; ++Schicht) {
        // Weight = 17 * (15 - position): position 0 gives 255, 8 gives 119 and 15 gives 0.
        Gewichte[std::size_t(Schicht)] = 17 * (15 - Positionen[std::size_t(Schicht)]);
        EXPECT_EQ(Window->LayerWeight(Schicht), Gewichte[std::size_t(Schicht)]);
    }
    // Chart 1's layers are the patterns 0..3.
    QImage Erwartet = BmpFormat::Load(MixReference::Bmp({Schicht(0), Schicht(1), Schicht(2), Schicht(3)}, Gewichte));
    ASSERT_FALSE(Erwartet.isNull());
    // The reference comes as a BMP decoded by BmpFormat. RenderLines then draws the points onto it
    // the same way the window does.
    TAkupunkturtafel::RenderLines(&Erwartet, Window->Punkte());
    // Both sides are converted to RGB32, so a different pixel format alone does not count as a
    // difference.
    EXPECT_EQ(Window->Chart().convertToFormat(QImage::Format_RGB32), Erwartet.convertToFormat(QImage::Format_RGB32));
    // The chart on the screen is that picture, and its labels stay.
    EXPECT_EQ(Window->scimgAkupunkturtafel()->Image()->Picture(), Window->Chart());
    EXPECT_EQ(Labels(*Window).size(), 2);
}

// With every slider at 15, all weights are 0; the next test checks what that picture looks like.
INSTANTIATE_TEST_SUITE_P(Positions, SliderMix,
                         ::testing::Values(SliderCase{"skin alone", {0, 15, 15, 15}},
                                           SliderCase{"skin and muscles", {0, 0, 15, 15}},
                                           SliderCase{"all four half", {8, 8, 8, 8}},
                                           SliderCase{"organs alone", {15, 15, 15, 0}},
                                           SliderCase{"uneven", {2, 6, 11, 13}},
                                           SliderCase{"all at the bottom", {15, 15, 15, 15}}),
                         KeloTest::PrintedName());

// With every weight at 0 the mix is an even grey of 192. The bottom corners are checked because LU
// 1's dot and text are far from them, and LU 1's dot must still be drawn.
TEST_F(ChartWindow, AllSlidersAtTheBottomGiveUniformGreyWithTheDots)
{
    auto Window = NewWindow();
    Send(*Window, Anfrage(TAkupunkturtafelTyp::atAkupunkturpunkt, LU1, QStringLiteral("LU 1")));
    for (int Schicht = 0; Schicht < 4; ++Schicht)
        Window->scbLayer(Schicht)->setValue(15);
    const QImage Chart = Window->Chart();
    EXPECT_EQ(Chart.pixel(Breite - 1, Hoehe - 1), qRgb(192, 192, 192));
    EXPECT_EQ(Chart.pixel(0, Hoehe - 1), qRgb(192, 192, 192));
    // LU 1's blue dot at (12, 14).
    EXPECT_EQ(Chart.pixel(12, 14), qRgb(0xFF, 0, 0));
}

// The inner block destroys the first window before the settings are read, so the file must hold
// the positions by then, under section "Parameter" with keys "Muskeln" and "Haut".
TEST_F(ChartWindow, SliderPositionsAreKeptForTheNextWindow)
{
    {
        // A new user sees the skin alone.
        auto Window = NewWindow();
        EXPECT_EQ(Window->scbLayer(TfmAkupunkturtafeln::scHaut)->value(), 0);
        EXPECT_EQ(Window->scbLayer(TfmAkupunkturtafeln::scMuskeln)->value(), 15);
        EXPECT_EQ(Window->scbLayer(TfmAkupunkturtafeln::scOrgane)->value(), 15);
        Window->scbLayer(TfmAkupunkturtafeln::scMuskeln)->setValue(4);
        Window->scbLayer(TfmAkupunkturtafeln::scHaut)->setValue(6);
    }
    TStdRegistry Registry(SettingsFile);
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("Parameter"), false));
    EXPECT_EQ(Registry.ReadIntegerDef(QStringLiteral("Muskeln"), -1), 4);
    EXPECT_EQ(Registry.ReadIntegerDef(QStringLiteral("Haut"), -1), 6);
    auto Window = NewWindow();
    EXPECT_EQ(Window->scbLayer(TfmAkupunkturtafeln::scMuskeln)->value(), 4);
    EXPECT_EQ(Window->scbLayer(TfmAkupunkturtafeln::scHaut)->value(), 6);
    // A slider that was never moved keeps its default of 15.
    EXPECT_EQ(Window->scbLayer(TfmAkupunkturtafeln::scKnochen)->value(), 15);
}

// --- Missing and damaged layers -----------------------------------------------------

enum class Eingriff { Keiner, Fehlt, Leer, Beschaedigt, AndereGroesse };

struct LayerCase
{
    const char *Name;
    std::array<Eingriff, 4> Eingriffe;
    const char *Hinweis;  // part of the note; empty: no note
    bool NurPunkte;
};

void PrintTo(const LayerCase &Case, std::ostream *Out) { *Out << Case.Name; }

class BrokenLayers : public ChartWindow, public ::testing::WithParamInterface<LayerCase>
{
};

// Damages chart 1's layer rows as the case says, then shows LU 1 with its neighbours at middle
// sliders. The window must still draw the dots and labels and must name the problem.
TEST_P(BrokenLayers, TheChartShowsWhatItCanWithANote)
{
    const LayerCase &Case = GetParam();
    // Chart 1's pictures are 10 (skin) to 13 (organs).
    for (int Layer = 0; Layer < 4; ++Layer) {
        const int BildID = 10 + Layer;
        switch (Case.Eingriffe[std::size_t(Layer)]) {
        case Eingriff::Keiner:
            break;
        case Eingriff::Fehlt:
            RemovePicture(BildID);
            break;
        case Eingriff::Leer:
            SetPicture(BildID, QByteArray());
            break;
        case Eingriff::Beschaedigt:
            // Keeps the first 40 bytes of a real PNG and appends 200 filler bytes, so the data
            // starts like a PNG but cannot be decoded.
            SetPicture(BildID, Png(Schicht(Layer)).left(40) + QByteArray(200, '\x17'));
            break;
        case Eingriff::AndereGroesse:
            // Half the width, so this layer cannot be mixed pixel by pixel with the others.
            SetPicture(BildID, Png(Schicht(Layer, QSize(Breite / 2, Hoehe))));
            break;
        }
    }
    auto Window = NewWindow();
    for (int Schicht = 0; Schicht < 4; ++Schicht)
        Window->scbLayer(Schicht)->setValue(8);
    Send(*Window, Anfrage(TAkupunkturtafelTyp::atAkupunkturpunktPunkte, LU1, QStringLiteral("LU 1")));

    // Never an empty window: a picture with the dots and their labels.
    ASSERT_FALSE(Window->Chart().isNull());
    EXPECT_EQ(Window->scimgAkupunkturtafel()->Picture(), Window->Chart());
    EXPECT_EQ(Labels(*Window).size(), 2);
    EXPECT_EQ(Window->Chart().pixel(12, 14), qRgb(0xFF, 0, 0)) << "LU 1's dot";
    EXPECT_EQ(Window->Schichtladung().NurPunkte, Case.NurPunkte);
    const QString Hinweis = QString::fromUtf8(Case.Hinweis);
    if (Hinweis.isEmpty()) {
        EXPECT_TRUE(Window->laMeldung()->isHidden());
        EXPECT_TRUE(Window->laMeldung()->text().isEmpty());
    } else {
        EXPECT_FALSE(Window->laMeldung()->isHidden());
        EXPECT_TRUE(Window->laMeldung()->text().contains(Hinweis)) << Window->laMeldung()->text().toStdString();
    }
    // Without any usable layer, the chart is a 400 by 560 picture with only the points; otherwise
    // it keeps the layers' 64 by 80.
    if (Case.NurPunkte)
        EXPECT_EQ(Window->Chart().size(), QSize(400, 560));
    else
        EXPECT_EQ(Window->Chart().size(), QSize(Breite, Hoehe));
    // Saving as PNG stays possible in every case, including points alone.
    EXPECT_TRUE(Window->tbtnPng()->isEnabled());
}

// A missing muscles row blames the organs: the child rows fill the layers in order, so the last
// layer is the one left empty, as the next test shows. A broken skin is replaced by grey and does
// not lead to points alone; that needs every layer to be broken.
INSTANTIATE_TEST_SUITE_P(
    Pictures, BrokenLayers,
    ::testing::Values(
        LayerCase{"all four fine", {Eingriff::Keiner, Eingriff::Keiner, Eingriff::Keiner, Eingriff::Keiner}, "", false},
        LayerCase{"muscles row missing",
                  {Eingriff::Keiner, Eingriff::Fehlt, Eingriff::Keiner, Eingriff::Keiner},
                  "Das Bild der Schicht „Organe“ fehlt.", false},
        LayerCase{"bones picture empty",
                  {Eingriff::Keiner, Eingriff::Keiner, Eingriff::Leer, Eingriff::Keiner},
                  "Das Bild der Schicht „Knochen“ fehlt.", false},
        LayerCase{"organs damaged",
                  {Eingriff::Keiner, Eingriff::Keiner, Eingriff::Keiner, Eingriff::Beschaedigt},
                  "Das Bild der Schicht „Organe“ ist beschädigt", false},
        LayerCase{"two damaged",
                  {Eingriff::Keiner, Eingriff::Beschaedigt, Eingriff::Beschaedigt, Eingriff::Keiner},
                  "Die Bilder der Schichten „Muskeln“ und „Knochen“ sind beschädigt", false},
        LayerCase{"muscles of another size",
                  {Eingriff::Keiner, Eingriff::AndereGroesse, Eingriff::Keiner, Eingriff::Keiner},
                  "„Muskeln“ hat eine andere Größe", false},
        LayerCase{"skin damaged",
                  {Eingriff::Beschaedigt, Eingriff::Keiner, Eingriff::Keiner, Eingriff::Keiner},
                  "Statt der Haut wird eine graue Fläche gezeigt.", false},
        LayerCase{"skin row missing",
                  {Eingriff::Fehlt, Eingriff::Keiner, Eingriff::Keiner, Eingriff::Keiner},
                  "Statt der Haut wird eine graue Fläche gezeigt.", false},
        LayerCase{"every picture broken",
                  {Eingriff::Beschaedigt, Eingriff::Leer, Eingriff::Beschaedigt, Eingriff::Leer},
                  "gezeigt werden nur die Punkte", true},
        LayerCase{"no picture rows at all",
                  {Eingriff::Fehlt, Eingriff::Fehlt, Eingriff::Fehlt, Eingriff::Fehlt},
                  "gezeigt werden nur die Punkte", true}),
    KeloTest::PrintedName());

// Loads chart 1's pictures without a window after deleting row 11, the first child.
TEST_F(ChartWindow, TheLayersAreThePictureRowsInOrderSoAMissingRowEmptiesTheLast)
{
    // The rows carry no layer number: the skin is the chart's own picture,
    // its children follow in the order of their numbers.
    RemovePicture(11);
    TAkupunkturtafelnDaten Daten(Data, Pictures, &Language);
    const TSchichtbilder Bilder = Daten.Schichtbilder(10);
    TAkupunkturtafel Tafel;
    // LadeSchichten fills Tafel's layers and reports the state of each layer.
    const TSchichtladung Ladung = LadeSchichten(Tafel, Bilder, {});
    EXPECT_EQ(Ladung.Zustand[0], TSchichtzustand::Vorhanden);
    EXPECT_EQ(Tafel.Layer(0).pixel(5, 5), Schicht(0).pixel(5, 5));
    // Rows 12 and 13 are the second and third child: muscles and bones.
    EXPECT_EQ(Tafel.Layer(1).pixel(5, 5), Schicht(2).pixel(5, 5));
    EXPECT_EQ(Tafel.Layer(2).pixel(5, 5), Schicht(3).pixel(5, 5));
    EXPECT_EQ(Ladung.Zustand[3], TSchichtzustand::Fehlt);
}

// A damaged skin becomes an even grey 64 by 80 layer, and the muscles are mixed over it. Positions
// 0, 0, 15, 15 give weights 255, 255, 0, 0, and the reference mixes grey with patterns 1 to 3 at
// those weights.
TEST_F(ChartWindow, ADamagedSkinMixesTheOtherLayersOverGrey)
{
    SetPicture(10, QByteArray("kein Bild"));
    auto Window = NewWindow();
    Window->scbLayer(TfmAkupunkturtafeln::scHaut)->setValue(0);
    Window->scbLayer(TfmAkupunkturtafeln::scMuskeln)->setValue(0);
    Window->scbLayer(TfmAkupunkturtafeln::scKnochen)->setValue(15);
    Window->scbLayer(TfmAkupunkturtafeln::scOrgane)->setValue(15);
    Send(*Window, Anfrage(TAkupunkturtafelTyp::atAkupunkturpunkt, LU1, QStringLiteral("LU 1")));
    QImage Grau(Breite, Hoehe, QImage::Format_RGB32);
    Grau.fill(qRgb(192, 192, 192));
    const QImage Erwartet = BmpFormat::Load(MixReference::Bmp({Grau, Schicht(1), Schicht(2), Schicht(3)}, {255, 255, 0, 0}));
    // A pixel near the corner, away from LU 1's dot and text, so only the mix decides its value.
    EXPECT_EQ(Window->Chart().pixel(60, 78), Erwartet.pixel(60, 78));
}

// --- No chart -----------------------------------------------------------------------

struct EmptyCase
{
    const char *Name;
    TAkupunkturtafelData Anfrage;
    const char *Meldung;
};

void PrintTo(const EmptyCase &Case, std::ostream *Out) { *Out << Case.Name; }

class WithoutChart : public ChartWindow, public ::testing::WithParamInterface<EmptyCase>
{
};

// For each request without a chart, the window must show no record (RecNo 0, "0/0"), a message
// naming the request, no picture and no labels, and must disable PNG, printing and every navigator
// button.
TEST_P(WithoutChart, TheWindowSaysSoInsteadOfShowingNothing)
{
    auto Window = NewWindow();
    Send(*Window, GetParam().Anfrage);
    EXPECT_EQ(Window->RecNo(), 0);
    EXPECT_EQ(Window->laRecordCount()->text(), QStringLiteral("0/0"));
    EXPECT_FALSE(Window->laMeldung()->isHidden());
    EXPECT_EQ(Window->laMeldung()->text(), QString::fromUtf8(GetParam().Meldung));
    EXPECT_TRUE(Window->Chart().isNull());
    EXPECT_TRUE(Window->scimgAkupunkturtafel()->Picture().isNull());
    EXPECT_TRUE(Labels(*Window).isEmpty());
    EXPECT_FALSE(Window->tbtnPng()->isEnabled());
    EXPECT_FALSE(Window->tbtnDrucken()->isEnabled());
    // Walks the navigator buttons from nbFirst to nbLast by their enum values.
    for (int Button = TfmAkupunkturtafeln::nbFirst; Button <= TfmAkupunkturtafeln::nbLast; ++Button)
        EXPECT_FALSE(Window->dbnNav(TfmAkupunkturtafeln::TNavigateBtn(Button))->isEnabled());
}

// The message uses Context when it is given ("KI 1") and a general wording when it is empty. A
// term and its combination each have a text of their own.
INSTANTIATE_TEST_SUITE_P(
    Requests, WithoutChart,
    ::testing::Values(
        EmptyCase{"point", Anfrage(TAkupunkturtafelTyp::atAkupunkturpunkt, KI1, QStringLiteral("KI 1")),
                  "Für den Punkt „KI 1“ gibt es keine Akupunkturtafel."},
        EmptyCase{"point with neighbours", Anfrage(TAkupunkturtafelTyp::atAkupunkturpunktPunkte, KI1, QString()),
                  "Für diesen Punkt gibt es keine Akupunkturtafel."},
        EmptyCase{"term", Anfrage(TAkupunkturtafelTyp::atTCMPunkte, BegriffOhneTafel, QStringLiteral("Nieren-Yin-Mangel")),
                  "Keine Akupunkturtafel zeigt einen Punkt von „Nieren-Yin-Mangel“."},
        EmptyCase{"combination",
                  Anfrage(TAkupunkturtafelTyp::atPunktkombinationPunkte, BegriffOhneTafel, QStringLiteral("Nieren-Yin-Mangel")),
                  "Keine Akupunkturtafel zeigt einen Punkt der Punktkombination von „Nieren-Yin-Mangel“."},
        EmptyCase{"selection off the charts", Anfrage(TAkupunkturtafelTyp::atAuswahlPunkte, 0, QString(), {KI1}),
                  "Keine Akupunkturtafel zeigt einen der ausgewählten Punkte."}),
    KeloTest::PrintedName());

// An empty shared selection gets its own message, not the one for points that sit on no chart.
TEST_F(ChartWindow, AnEmptySharedSelectionIsNamed)
{
    TAkupunkturtafelnDaten(Data, Pictures, &Language).DeleteSelection();
    auto Window = NewWindow();
    Send(*Window, Anfrage(TAkupunkturtafelTyp::atAuswahlPunkte, 0, QStringLiteral("Auswahl")));
    EXPECT_EQ(Window->laMeldung()->text(), QStringLiteral("Es sind keine Punkte ausgewählt."));
}

// The request's points {KI 1} replace the shared selection, and KI 1 is on no chart. Adding ST 36
// makes the selection {KI 1, ST 36}, but the window changes only on RefreshData, which then finds
// chart 3 with ST 36.
TEST_F(ChartWindow, RefreshReadsTheSharedSelectionAgain)
{
    auto Window = NewWindow();
    Send(*Window, Anfrage(TAkupunkturtafelTyp::atAuswahlPunkte, 0, QString(), {KI1}));
    EXPECT_EQ(Window->RecordCount(), 0);
    Window->AddToSelection(ST36);
    EXPECT_EQ(Window->RecordCount(), 0) << "a window keeps the selection it opened with";
    Window->RefreshData();
    EXPECT_EQ(Window->RecordCount(), 1);
    EXPECT_TRUE(Window->laMeldung()->isHidden());
    EXPECT_EQ(IDs(Window->Punkte()), QList<int>{ST36});
}

// --- Highlighted points -------------------------------------------------------------

TEST_F(ChartWindow, HighlightedPointsAreRingedAndLabelledInRed)
{
    auto Window = NewWindow();
    // SP 6 is no point of the term, but it was needled: it is shown all the same.
    Send(*Window, Anfrage(TAkupunkturtafelTyp::atTCMPunkte, Begriff, QStringLiteral("Therapie"), {}, {SP6}));
    // SP 6 sits on chart 1 together with LU 1, so chart 1 comes first and shows both points.
    ASSERT_EQ(Window->RecNo(), 1);
    EXPECT_EQ(IDs(Window->Punkte()), (QList<int>{LU1, SP6}));
    EXPECT_EQ(Window->Hervorgehoben(), QSet<int>{SP6});
    // SP 6's dot is at (48, 60): the ring passes 8 pixels to its left.
    const QColor Ring = Window->Chart().pixelColor(48 - 9, 60);
    // The pixel checked lies 9 pixels left of SP 6's dot, on the ring, where strong red and little
    // green are expected.
    EXPECT_GT(Ring.red(), 150) << Ring.name().toStdString();
    EXPECT_LT(Ring.green(), 90) << Ring.name().toStdString();
    // LU 1 at (12, 14) has none.
    TfmAkupunkturtafeln Plain(nullptr, Data, Pictures, &Language, SettingsFile);
    Send(Plain, Anfrage(TAkupunkturtafelTyp::atTCMPunkte, Begriff, QStringLiteral("Therapie")));
    // Plain gets the same request without highlighting. At LU 1 the two charts agree and at SP 6's
    // ring they differ, so the ring comes from the highlighting alone.
    EXPECT_EQ(Window->Chart().pixel(12 - 9, 14), Plain.Chart().pixel(12 - 9, 14));
    EXPECT_NE(Window->Chart().pixel(48 - 9, 60), Plain.Chart().pixel(48 - 9, 60));

    // Exactly one label, SP 6's, must carry the property "Hervorgehoben" and the highlight colour
    // as its text colour.
    int Markiert = 0;
    for (TTafelLabel *Label : Labels(*Window)) {
        const bool Soll = Label->PunktID() == SP6;
        EXPECT_EQ(Label->property("Hervorgehoben").toBool(), Soll) << Label->text().toStdString();
        if (Soll) {
            EXPECT_EQ(Label->palette().color(QPalette::WindowText), AkupunkturtafelnBild::HervorhebungsFarbe());
            ++Markiert;
        }
    }
    EXPECT_EQ(Markiert, 1);
}

TEST_F(ChartWindow, TheTherapyRequestShowsItsPointsAllHighlighted)
{
    // LI 4 is on chart 2 and ST 36 on chart 3, so the list is {2, 3}. Chart 2 shows only LI 4,
    // labelled as highlighted.
    auto Window = NewWindow();
    Send(*Window, Anfrage(TAkupunkturtafelTyp::atAuswahlPunkte, 0, QStringLiteral("Therapierte Punkte"), {LI4, ST36},
                          {LI4, ST36}));
    EXPECT_EQ(TafelIDs(Window->Tafeln()), (QList<int>{2, 3}));
    EXPECT_EQ(IDs(Window->Punkte()), QList<int>{LI4});
    EXPECT_EQ(Labels(*Window).size(), 1);
    EXPECT_TRUE(Labels(*Window).first()->property("Hervorgehoben").toBool());
}

// --- Labels and the point information -----------------------------------------------

// Stands in for the point information window.
class FakeInformation : public TKeloForm
{
public:
    using TKeloForm::TKeloForm;
    // Static, so the test can read what the window made by the factory received. Count is reset at
    // the start of the test.
    static inline int ID = 0;
    static inline QString Context;
    static inline int Count = 0;

protected:
    void DoShowObject(TMessage &Message) override
    {
        // Other message kinds are ignored, so only an information request is counted.
        if (MessageKey(Message.WParam) != MK_INFORMATIONENDATA)
            return;
        const auto *Data = ParamRecord<TInformationenData>(Message.LParam);
        ID = Data->ID;
        Context = Data->Context;
        ++Count;
    }
};

TEST_F(ChartWindow, TheLabelUnderThePointerNamesItsPointAndOpensItsInformation)
{
    FakeInformation::Count = 0;
    // Registers a factory for the point information window that the chart window's menu opens. It
    // is unregistered with nullptr at the end, so no other test sees it.
    RegisterCatalogWindow(CW_PUNKTINFORMATIONEN, [](QWidget *Owner) -> QWidget * {
        auto *Window = new FakeInformation(Owner);
        Window->setAttribute(Qt::WA_DeleteOnClose);
        return Window;
    });
    auto Window = NewWindow();
    Send(*Window, Anfrage(TAkupunkturtafelTyp::atAkupunkturpunktPunkte, LU1, QStringLiteral("LU 1")));
    TTafelLabel *Sp6 = nullptr;
    for (TTafelLabel *Label : Labels(*Window))
        if (Label->PunktID() == SP6)
            Sp6 = Label;
    ASSERT_NE(Sp6, nullptr);
    // A mouse move at (2, 2) inside SP 6's label puts its code into the hint line.
    QMouseEvent Move(QEvent::MouseMove, QPointF(2, 2), Sp6->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(Sp6, &Move);
    EXPECT_EQ(Window->laHint()->text(), QStringLiteral("SP 6"));

    // The menu item's enabled state is decided when the menu is about to show, so the signal is
    // emitted by hand before checking.
    emit Window->popmnuInformationen()->aboutToShow();
    EXPECT_TRUE(Window->itmInformationen()->isEnabled());
    Window->itmInformationen()->trigger();
    // Triggering the item opens the information for the label under the pointer: SP 6, with its
    // code as context.
    EXPECT_EQ(FakeInformation::Count, 1);
    EXPECT_EQ(FakeInformation::ID, SP6);
    EXPECT_EQ(FakeInformation::Context, QStringLiteral("SP 6"));
    RegisterCatalogWindow(CW_PUNKTINFORMATIONEN, nullptr);
    emit Window->popmnuInformationen()->aboutToShow();
    EXPECT_FALSE(Window->itmInformationen()->isEnabled()) << "without a registered window";
}

TEST_F(ChartWindow, RegisteredTheTreesOpenTheWindowWithTheirRequest)
{
    // After Register, the window can be opened by its message key. The opened window must be
    // visible and must carry the request's title and help context 267.
    EXPECT_FALSE(CatalogWindowRegistered(MK_AKUPUNKTURTAFELDATA));
    TfmAkupunkturtafeln::Register();
    EXPECT_TRUE(CatalogWindowRegistered(MK_AKUPUNKTURTAFELDATA));
    QWidget Owner;
    TAkupunkturtafelData Request = Anfrage(TAkupunkturtafelTyp::atAkupunkturpunkt, ST36, QStringLiteral("ST 36"));
    QWidget *Opened = OpenCatalogWindow(&Owner, MK_AKUPUNKTURTAFELDATA, RecordParam(&Request));
    auto *Window = qobject_cast<TfmAkupunkturtafeln *>(Opened);
    ASSERT_NE(Window, nullptr);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Akupunkturtafeln: ST 36"));
    EXPECT_EQ(Window->property("HelpContext").toInt(), 267);
    // There is no program data module here: the window says why it is empty.
    EXPECT_TRUE(Window->laMeldung()->text().contains(QStringLiteral("Ohne Verbindung zur Datenbank")));
    // Unregistered again, and deleted here before Owner goes out of scope.
    RegisterCatalogWindow(MK_AKUPUNKTURTAFELDATA, nullptr);
    delete Window;
}

// --- Printing and the PNG -----------------------------------------------------------

TEST_F(ChartWindow, PrintingNeedsTheHookAndPrintsTheChartWithItsLabels)
{
    auto Window = NewWindow();
    Send(*Window, Anfrage(TAkupunkturtafelTyp::atAkupunkturpunktPunkte, LU1, QStringLiteral("LU 1")));
    // Without a print hook, the print button stays disabled.
    EXPECT_FALSE(Window->tbtnDrucken()->isEnabled()) << "no report module to print through";

    QList<QImage> Gedruckt;
    bool WaehrendDesDrucksAus = false;
    Druckauftraege().Akupunkturtafel = [&](const QImage &Tafel, const QString &) {
        Gedruckt << Tafel;
        WaehrendDesDrucksAus = !Window->tbtnDrucken()->isEnabled();
    };
    // After paging to chart 2 with the hook set, the button must be enabled.
    Window->dbnNavDBClick(TfmAkupunkturtafeln::nbNext);
    ASSERT_TRUE(Window->tbtnDrucken()->isEnabled());
    Window->tbtnDrucken()->click();
    ASSERT_EQ(Gedruckt.size(), 1);
    // The hook saw the button disabled during printing, and afterwards it is enabled again.
    EXPECT_TRUE(WaehrendDesDrucksAus);
    EXPECT_TRUE(Window->tbtnDrucken()->isEnabled());
    const QImage &Bild = Gedruckt.first();
    EXPECT_EQ(Bild.size(), Window->Chart().size());
    // The labels are written in: the printed picture differs from the chart
    // around LU 1's label centre (44, 60) and LI 4's (10, 30), nowhere far off.
    const QImage Chart = Window->Chart().convertToFormat(QImage::Format_RGB32);
    // Counts the pixels where the printed picture differs from the chart. Each must lie within 12
    // rows of the label rows 60 (LU 1) and 30 (LI 4) on chart 2, and there must be more than 10.
    int Anders = 0;
    for (int Y = 0; Y < Hoehe; ++Y)
        for (int X = 0; X < Breite; ++X)
            if (Bild.pixel(X, Y) != Chart.pixel(X, Y)) {
                ++Anders;
                EXPECT_TRUE(std::abs(Y - 60) < 12 || std::abs(Y - 30) < 12) << X << "," << Y;
            }
    EXPECT_GT(Anders, 10);
}

TEST_F(ChartWindow, ThePngIsTheLabelledChartAtItsOwnSize)
{
    auto Window = NewWindow();
    Send(*Window, Anfrage(TAkupunkturtafelTyp::atAkupunkturpunktPunkte, LU1, QStringLiteral("LU 1"), {}, {SP6}));
    QString Vorgeschlagen;
    // Returned without an extension; the window adds ".png", which the reader below relies on.
    const QString Ziel = Dir.filePath("Merkblatt");
    Window->OnPngDateiname = [&](QWidget *, const QString &Vorschlag) {
        Vorgeschlagen = Vorschlag;
        return Ziel;
    };
    Window->tbtnPng()->click();
    // The suggested name must end in "Akupunkturtafel LU 1 1.png", built with the request's
    // context "LU 1".
    EXPECT_TRUE(Vorgeschlagen.endsWith(QStringLiteral("Akupunkturtafel LU 1 1.png"))) << Vorgeschlagen.toStdString();
    QImageReader Reader(Ziel + QStringLiteral(".png"));
    EXPECT_EQ(Reader.format(), QByteArray("png"));
    const QImage Gelesen = Reader.read();
    ASSERT_FALSE(Gelesen.isNull()) << Reader.errorString().toStdString();
    EXPECT_EQ(Gelesen.size(), QSize(Breite, Hoehe));
    // The file holds the print picture, which is the chart with its labels, at the chart's own 64
    // by 80.
    EXPECT_EQ(Gelesen.convertToFormat(QImage::Format_RGB32), Window->Druckbild().convertToFormat(QImage::Format_RGB32));
    // The highlighted point's code is written in red: around SP 6's label
    // centre (40, 50) the labels turned pixels red; around LI 4's and
    // LU 1's (which sits on LU 1's red dot) they wrote black.
    const QImage Chart = Window->Chart().convertToFormat(QImage::Format_RGB32);
    // Counts the pixels in a 33 by 13 box around a label centre that differ from the unlabelled
    // chart and pass the colour test Wie.
    auto Zaehle = [&](QPoint Mitte, auto Wie) {
        int Anzahl = 0;
        for (int Y = Mitte.y() - 6; Y <= Mitte.y() + 6; ++Y)
            for (int X = Mitte.x() - 16; X <= Mitte.x() + 16; ++X)
                if (Gelesen.pixel(X, Y) != Chart.pixel(X, Y) && Wie(Gelesen.pixelColor(X, Y)))
                    ++Anzahl;
        return Anzahl;
    };
    auto IstRot = [](const QColor &Farbe) { return Farbe.red() > 150 && Farbe.green() < 80; };
    auto IstDunkel = [](const QColor &Farbe) { return Farbe.lightness() < 60; };
    const int Rot = Zaehle(QPoint(40, 50), IstRot);
    // Only the smoothed edges of red letters on a dark layer come out dark.
    EXPECT_LT(4 * Zaehle(QPoint(40, 50), IstDunkel), Rot);
    EXPECT_GT(Zaehle(QPoint(20, 10), IstDunkel), 5);
    EXPECT_GT(Rot, 5);
}

TEST_F(ChartWindow, APngThatCannotBeWrittenSaysWhyAndKeepsTheOlderFile)
{
    auto Window = NewWindow();
    Send(*Window, Anfrage(TAkupunkturtafelTyp::atAkupunkturpunkt, LU1, QStringLiteral("LU 1")));
    QString Fehler;
    // The directory "fehlt" does not exist, so saving fails, the message names the target, and no
    // file is left behind.
    EXPECT_FALSE(Window->SpeichereAlsPng(Dir.filePath("fehlt/Tafel.png"), &Fehler));
    EXPECT_TRUE(Fehler.startsWith(QStringLiteral("Die Akupunkturtafel konnte nicht als „"))) << Fehler.toStdString();
    EXPECT_FALSE(QFile::exists(Dir.filePath("fehlt/Tafel.png")));

    const QString Alt = Dir.filePath("alt.png");
    QFile Vorher(Alt);
    ASSERT_TRUE(Vorher.open(QIODevice::WriteOnly));
    Vorher.write("alt");
    Vorher.close();
    // A null image fails before anything is written, so an existing file at the target keeps its
    // bytes.
    EXPECT_FALSE(AkupunkturtafelnBild::SpeichereAlsPng(QImage(), Alt, &Fehler));
    EXPECT_TRUE(Fehler.contains(QStringLiteral("keine Tafel")));
    QFile Nachher(Alt);
    ASSERT_TRUE(Nachher.open(QIODevice::ReadOnly));
    EXPECT_EQ(Nachher.readAll(), QByteArray("alt"));
}

} // namespace
