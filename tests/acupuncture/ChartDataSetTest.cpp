// The chart operations on real database files: chart pictures from the
// picture database, points from the practice database with their codes
// looked up in the language database, as the chart window and the chart
// report pass them.
#include "acupuncture/KeloAkupunkturtafeln.h"
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/KeloSchema.h"
#include "core/MemoryDataSet.h"
#include "tests/acupuncture/TestPictures.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a picture whose every pixel has one colour, so a single pixel read such as pixel(0, 0) is
// enough to tell which stored picture ended up in which layer.
QImage Uniform(int Width, int Height, QRgb Colour)
{
    QImage Picture(Width, Height, QImage::Format_RGB32);
    Picture.fill(Colour);
    return Picture;
}

// Encodes the picture as PNG into memory, which is the form AddPicture writes into the Bild
// column.
QByteArray Png(const QImage &Picture)
{
    QByteArray Data;
    QBuffer Buffer(&Data);
    Buffer.open(QIODevice::WriteOnly);
    Picture.save(&Buffer, "PNG");
    return Data;
}

// Each test gets a fresh temporary directory with new picture, practice and language databases, so
// rows added by one test never reach another.
class ChartDataSets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // The database files must exist before the connections below open them.
        KeloSchema::createPictureDatabase(Dir.filePath("KeloPicture.db"));
        KeloSchema::createDataDatabase(Dir.filePath("KeloData.db"));
        KeloSchema::createLanguageDatabase(Dir.filePath("KeloLng.db"), 1031, QStringLiteral("Deutsch"));
        Pictures.Open(Dir.filePath("KeloPicture.db"));
        Data.Open(Dir.filePath("KeloData.db"));
        Language.Open(Dir.filePath("KeloLng.db"));

        // Returns the chart's own picture plus every picture whose ParentID names it, ordered by
        // BildID; in these tests the parent has the lowest ID, so it comes first and becomes layer
        // 0.
        Bild.SetSQL(QStringLiteral("SELECT Bilder.Bild FROM Bilder WHERE Bilder.BildID=:BildID OR Bilder.ParentID=:BildID "
                                   "ORDER BY Bilder.BildID"));
        Angaben.SetSQL(QStringLiteral("SELECT Akupunkturpunktangaben.PunktID, Akupunkturpunktangaben.Kodierung "
                                      "FROM Akupunkturpunktangaben"));
        Punkte.SetSQL(QStringLiteral(
            "SELECT Akupunkturtafelpunkte.PunktID as ID, Akupunkturtafelpunkte.TextX, Akupunkturtafelpunkte.TextY, "
            "Akupunkturtafelpunkte.PunktX, Akupunkturtafelpunkte.PunktY, Akupunkturtafelpunkte.PunktCol "
            "FROM Akupunkturtafelpunkte WHERE Akupunkturtafelpunkte.AkupunkturtafelID=:AkupunkturtafelID"));
        // Caption is looked up by matching each row's ID against Angaben.PunktID and taking
        // Kodierung, so Angaben must be open before Punkte is read.
        Punkte.AddLookupField(QStringLiteral("Caption"), QStringLiteral("ID"), &Angaben, QStringLiteral("PunktID"),
                              QStringLiteral("Kodierung"), TFieldType::ftString);
    }

    void AddPicture(int BildID, int ParentID, const QByteArray &Encoded)
    {
        TADOQuery Insert(&Pictures);
        Insert.SetSQL(QStringLiteral("INSERT INTO Bilder (BildID, ParentID, Bild) VALUES (:BildID, :ParentID, :Bild)"));
        Insert.ParamByName("BildID").SetValue(BildID);
        Insert.ParamByName("ParentID").SetValue(ParentID);
        // A null byte array is stored as SQL NULL rather than as an empty blob.
        Insert.ParamByName("Bild").SetValue(Encoded.isNull() ? QVariant() : QVariant(Encoded));
        Insert.ExecSQL();
    }

    // Each point needs rows in two databases: its position and colour in the practice database and
    // its code in the language database, joined only through PunktID.
    void AddPoint(int Tafel, int PunktID, int TextX, int TextY, int PunktX, int PunktY, int Colour, const QString &Code)
    {
        TADOQuery Insert(&Data);
        Insert.SetSQL(QStringLiteral(
            "INSERT INTO Akupunkturtafelpunkte (AkupunkturtafelID, PunktID, TextX, TextY, PunktX, PunktY, PunktCol) "
            "VALUES (:Tafel, :PunktID, :TextX, :TextY, :PunktX, :PunktY, :PunktCol)"));
        Insert.ParamByName("Tafel").SetValue(Tafel);
        Insert.ParamByName("PunktID").SetValue(PunktID);
        Insert.ParamByName("TextX").SetValue(TextX);
        Insert.ParamByName("TextY").SetValue(TextY);
        Insert.ParamByName("PunktX").SetValue(PunktX);
        Insert.ParamByName("PunktY").SetValue(PunktY);
        Insert.ParamByName("PunktCol").SetValue(Colour);
        Insert.ExecSQL();
        TADOQuery Code_(&Language);
        Code_.SetSQL(QStringLiteral("INSERT INTO Akupunkturpunktangaben (PunktID, Kodierung) VALUES (:PunktID, :Kodierung)"));
        Code_.ParamByName("PunktID").SetValue(PunktID);
        Code_.ParamByName("Kodierung").SetValue(Code);
        Code_.ExecSQL();
    }

    // Chart 10 and its three children, each with a distinct colour, fill exactly the four layers.
    void AddFourLayers()
    {
        AddPicture(10, 0, Png(Uniform(6, 4, qRgb(200, 0, 0))));
        AddPicture(11, 10, Png(Uniform(6, 4, qRgb(0, 200, 0))));
        AddPicture(12, 10, Png(Uniform(6, 4, qRgb(0, 0, 200))));
        AddPicture(13, 10, Png(Uniform(6, 4, qRgb(50, 50, 50))));
    }

    QTemporaryDir Dir;
    TADOConnection Pictures, Data, Language;
    // These members are declared after the connections, so the connections already exist when the
    // queries are constructed.
    TADOQuery Bild{&Pictures};
    TADOQuery Angaben{&Language};
    TADOQuery Punkte{&Data};
};

} // namespace

TEST_F(ChartDataSets, LoadLayerReadsTheChartsFourPicturesInRowOrder)
{
    AddFourLayers();
    Bild.ParamByName("BildID").SetValue(10);
    TAkupunkturtafel Tafel;
    Tafel.LoadLayer(&Bild);
    EXPECT_EQ(Tafel.Layer(0).pixel(0, 0), qRgb(200, 0, 0));
    EXPECT_EQ(Tafel.Layer(1).pixel(0, 0), qRgb(0, 200, 0));
    EXPECT_EQ(Tafel.Layer(2).pixel(0, 0), qRgb(0, 0, 200));
    EXPECT_EQ(Tafel.Layer(3).pixel(0, 0), qRgb(50, 50, 50));
    // It was closed and is closed again, with its controls awake.
    EXPECT_FALSE(Bild.Active());
    EXPECT_FALSE(Bild.ControlsDisabled());
}

TEST_F(ChartDataSets, AnOpenPictureDatasetStaysOpen)
{
    AddFourLayers();
    Bild.ParamByName("BildID").SetValue(10);
    Bild.Open();
    Bild.Last();
    TAkupunkturtafel Tafel;
    Tafel.LoadLayer(&Bild);
    EXPECT_TRUE(Bild.Active());
    EXPECT_FALSE(Bild.ControlsDisabled());
    // Bild was left on its last row, yet layer 0 still holds the parent picture, so LoadLayer
    // starts reading from the first row.
    EXPECT_EQ(Tafel.Layer(0).pixel(0, 0), qRgb(200, 0, 0)); // read from the first row on
}

TEST_F(ChartDataSets, AChartOfTwoPicturesRepeatsTheLastAndAMissingChartLoadsNothing)
{
    AddPicture(20, 0, Png(Uniform(3, 3, qRgb(1, 2, 3))));
    AddPicture(21, 20, Png(Uniform(3, 3, qRgb(4, 5, 6))));
    TAkupunkturtafel Tafel;
    Bild.ParamByName("BildID").SetValue(20);
    Tafel.LoadLayer(&Bild);
    // Only two pictures exist, so layers 2 and 3 both hold the second one; layer 3 shows (4, 5,
    // 6).
    EXPECT_EQ(Tafel.Layer(3).pixel(0, 0), qRgb(4, 5, 6));
    Bild.ParamByName("BildID").SetValue(99);
    // Chart 99 has no rows, and loading it empties all four layers, including those filled by the
    // previous load.
    Tafel.LoadLayer(&Bild);
    for (int Layer = 0; Layer < 4; ++Layer)
        EXPECT_TRUE(Tafel.Layer(Layer).isNull()) << Layer;
}

TEST_F(ChartDataSets, ABrokenPictureRaisesAndLeavesTheDatasetAsItWas)
{
    AddPicture(30, 0, Png(Uniform(3, 3, qRgb(1, 2, 3))));
    // These ten bytes cannot be decoded as a picture, so LoadLayer fails while reading the second
    // row.
    AddPicture(31, 30, QByteArray("\xFF\xD8\xFF kaputt", 10));
    Bild.ParamByName("BildID").SetValue(30);
    TAkupunkturtafel Tafel;
    EXPECT_THROW(Tafel.LoadLayer(&Bild), EJPEG);
    EXPECT_FALSE(Bild.Active());
    EXPECT_FALSE(Bild.ControlsDisabled());
    // The parent picture read before the failure stays in layer 0, and the failing layer stays
    // null.
    EXPECT_FALSE(Tafel.Layer(0).isNull());
    EXPECT_TRUE(Tafel.Layer(1).isNull());
}

TEST_F(ChartDataSets, MissingDatasetsAndPicturesDoNothing)
{
    TAkupunkturtafel Tafel;
    Tafel.SetLayer(0, Uniform(2, 2, qRgb(9, 9, 9)));
    Tafel.LoadLayer(nullptr);
    EXPECT_FALSE(Tafel.Layer(0).isNull());
    QImage Picture = Uniform(20, 20, qRgb(255, 255, 255));
    const QImage Before = Picture;
    // The cast gives the null argument the dataset pointer type; with no dataset, neither call
    // changes any pixel.
    TAkupunkturtafel::RenderLines(&Picture, static_cast<TDataSet *>(nullptr));
    TAkupunkturtafel::RenderLabels(&Picture, static_cast<TDataSet *>(nullptr));
    EXPECT_EQ(Picture, Before);
    // A null picture with a real dataset returns without opening the dataset.
    TAkupunkturtafel::RenderLines(nullptr, &Punkte);
    EXPECT_FALSE(Punkte.Active());
}

TEST_F(ChartDataSets, PointRowsDrawDotsLinesLabelsAndLabelControls)
{
    // PunktCol 0x0000FF is drawn as qRgb(255, 0, 0) and 0x00FF00 as qRgb(0, 255, 0), so the lowest
    // byte of the stored colour is the red part.
    AddPoint(1, 101, 30, 20, 80, 60, 0x0000FF, QStringLiteral("Lu 7"));
    AddPoint(1, 102, 150, 100, 120, 70, 0x00FF00, QStringLiteral("Di 4"));
    AddPoint(2, 103, 10, 10, 20, 20, 0xFF0000, QStringLiteral("Ma 36"));
    Angaben.Open();
    Punkte.ParamByName("AkupunkturtafelID").SetValue(1);

    QImage Chart = DrawnChartPicture(200, 140);
    TAkupunkturtafel::RenderLines(&Chart, &Punkte);
    TAkupunkturtafel::RenderLabels(&Chart, &Punkte);
    // The dot for point 101 at (80, 60) also covers (79, 59), one pixel up and to the left.
    EXPECT_EQ(Chart.pixel(79, 59), qRgb(255, 0, 0));
    EXPECT_EQ(Chart.pixel(119, 69), qRgb(0, 255, 0));
    // Point 103 belongs to chart 2, and the query is filtered to chart 1, so its colour 0xFF0000
    // must not show up at (19, 19).
    EXPECT_NE(Chart.pixel(19, 19), qRgb(0, 0, 255)); // a point of another chart
    EXPECT_FALSE(Punkte.Active());

    TScrollImage ScrollImage;
    ScrollImage.setFrameShape(QFrame::NoFrame);
    ScrollImage.resize(200, 140);
    ScrollImage.SetPicture(Chart);
    TTafelLabels Labels(&ScrollImage, nullptr, 8, true);
    // Unlike the render calls, CreateLabels is given a dataset that is already open and leaves it
    // open.
    Punkte.Open();
    Labels.CreateLabels(&Punkte);
    EXPECT_TRUE(Punkte.Active());
    // One label is created per chart 1 row, as a direct child of the canvas, in row order, and its
    // text comes from the Caption lookup.
    const auto Created = ScrollImage.Canvas()->findChildren<TTafelLabel *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(Created.size(), 2);
    EXPECT_EQ(Created[0]->text(), QStringLiteral("Lu 7"));
    EXPECT_EQ(Created[0]->PunktID(), 101);
    EXPECT_EQ(Created[1]->text(), QStringLiteral("Di 4"));
    EXPECT_EQ(Created[1]->PunktID(), 102);
}

// Rows without the fields the drawing needs are an error the caller sees;
// the dataset is closed again and its controls are awake.
TEST(ChartPointRows, MissingFieldRaisesAndLeavesTheDatasetAsItWas)
{
    // These rows have ID and TextX but none of the point columns, so drawing cannot find the
    // fields it needs.
    TMemoryDataSet Rows;
    Rows.AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger);
    Rows.AddFieldDef(QStringLiteral("TextX"), TFieldType::ftSmallint);
    Rows.AppendRecord({1, 10});
    QImage Picture(20, 20, QImage::Format_RGB32);
    Picture.fill(Qt::white);
    // The test expects only some std::exception, not a particular type.
    EXPECT_THROW(TAkupunkturtafel::RenderLines(&Picture, &Rows), std::exception);
    EXPECT_FALSE(Rows.Active());
    EXPECT_FALSE(Rows.ControlsDisabled());
}
