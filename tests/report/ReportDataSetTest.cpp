/*
 * Tests the adapter that serves a TADOQuery to a report as a data view. A temporary database holds
 * 60 findings, 50 for interview 7 and 10 for interview 8. The query picks one interview by
 * parameter and adds a computed column, and the layout prints seven fields as text and the picture
 * as an image. The tests check row order and value formatting, and that the adapter opens and
 * closes the query only when it found it closed. They also check that an open query is printed
 * from its first row and that column types follow the field types.
 */
#include "tests/report/ReportTestSupport.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/KeloDateTime.h"
#include "report/ReportDataSetConnection.h"
#include "report/ReportProject.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ReportTest;

namespace {

// Builds a small PNG in memory for the one row that has a picture.
QByteArray pngBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    testPicture(40, 20, Qt::darkGreen).save(&buffer, "PNG");
    return bytes;
}

// A practice file with findings of two interviews.
class ReportDataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        connection.Open(folder.filePath(QStringLiteral("KeloData.db")), true);
        connection.ExecuteScript(QStringLiteral(
            "CREATE TABLE Befragungsbefunde (BefundID INTEGER PRIMARY KEY, BefragungsID INTEGER, "
            "Rubrik VARCHAR(40), Befund TEXT, Datum DATETIME, Uhrzeit DATETIME, Wichtig BOOLEAN, "
            "Faktor REAL, Bild BLOB);"));
        TADOQuery insert(&connection);
        insert.SetSQL(QStringLiteral("INSERT INTO Befragungsbefunde (BefragungsID, Rubrik, Befund, Datum, Uhrzeit, "
                                     "Wichtig, Faktor, Bild) VALUES (:BefragungsID, :Rubrik, :Befund, :Datum, "
                                     ":Uhrzeit, :Wichtig, :Faktor, :Bild)"));
        // Rows 1-50 belong to interview 7 and rows 51-60 to interview 8, so the query for 7
        // returns exactly the first 50 rows by BefundID.
        for (int i = 1; i <= 60; ++i) {
            insert.ParamByName(QStringLiteral("BefragungsID")).SetValue(i <= 50 ? 7 : 8);
            // Two-digit padding keeps every label distinct as a substring, so "Zunge 05" is never
            // found inside "Zunge 50".
            insert.ParamByName(QStringLiteral("Rubrik")).SetValue(QStringLiteral("Zunge %1").arg(i, 2, 10, QLatin1Char('0')));
            insert.ParamByName(QStringLiteral("Befund")).SetValue(
                QStringLiteral("Befund %1: blass, geschwollen; Zahneindrücke'; DROP TABLE x; --").arg(i));
            // i % 28 + 1 is a valid day in every month, and row 1 gets day 2.
            insert.ParamByName(QStringLiteral("Datum")).SetValue(KeloDateTime::fromDate(QDate(2026, 3, i % 28 + 1)));
            // i % 60 gives row 1 the minute 1, printed as 09:01.
            insert.ParamByName(QStringLiteral("Uhrzeit")).SetValue(KeloDateTime::fromTime(QTime(9, i % 60)));
            // True is stored as -1 and false as 0. Odd rows are true, so both "Ja" and "Nein" are
            // printed.
            insert.ParamByName(QStringLiteral("Wichtig")).SetValue(i % 2 ? -1 : 0);
            // Row 1 gets 1.5, and the query doubles it to 3.0 as Doppelt.
            insert.ParamByName(QStringLiteral("Faktor")).SetValue(i * 1.5);
            // Only row 1 has a picture and the others hold null, so the test expects exactly one
            // image op.
            insert.ParamByName(QStringLiteral("Bild")).SetValue(i == 1 ? QVariant(pngBytes()) : QVariant());
            insert.ExecSQL();
        }
        query.SetConnection(&connection);
        // Doppelt comes from the query, not from the table, and must still be typed Float.
        query.SetSQL(QStringLiteral("SELECT Befragungsbefunde.*, [Faktor]*2 AS Doppelt FROM Befragungsbefunde "
                                    "WHERE Befragungsbefunde.BefragungsID=:BefragungsID ORDER BY BefundID"));
        query.ParamByName(QStringLiteral("BefragungsID")).SetValue(7);

        // The adapter acts on this query object itself, as the tests' checks of query.Active()
        // show. project is declared after query, so it is destroyed first.
        project.addDataView(QStringLiteral("RvQCBefragung"), std::make_shared<TReportDataSetConnection>(query));
        TReportLayout &layout = project.addLayout(QStringLiteral("Diagnose"));
        TReportBand row(QStringLiteral("Befund"), 5.0);
        const QStringList fields{QStringLiteral("Rubrik"), QStringLiteral("Befund"), QStringLiteral("Datum"),
                                 QStringLiteral("Uhrzeit"), QStringLiteral("Wichtig"), QStringLiteral("Faktor"),
                                 QStringLiteral("Doppelt")};
        // Seven text cells each start 24 mm after the previous one and are 23 mm wide, so the last
        // ends at 167 and the image starts at 170.
        for (int i = 0; i < fields.size(); ++i)
            row.add(TReportElement::text(QRectF(i * 24, 0, 23, 4),
                                         TReportValue::field(QStringLiteral("RvQCBefragung"), fields.at(i)),
                                         TReportFont::sized(6)));
        row.add(TReportElement::image(QRectF(170, 0, 5, 4),
                                      TReportImageSource::field(QStringLiteral("RvQCBefragung"), QStringLiteral("Bild"))));
        // The data section repeats the row band once per query row.
        layout.add(TReportSection::data(QStringLiteral("RvQCBefragung"), row));
        ASSERT_TRUE(project.selectReport(QStringLiteral("Diagnose")));
    }

    QTemporaryDir folder;
    TADOConnection connection;
    TADOQuery query;
    TReportProject project;
};

TEST_F(ReportDataSetTest, PrintsTheQueryRowsWithTheirFieldsInDocumentFormats)
{
    const TReportDocument document = *project.render();
    QStringList texts;
    int images = 0;
    for (int page = 0; page < document.pageCount(); ++page) {
        texts << document.pageTexts(page);
        for (const TReportOp &op : document.page(page).Ops)
            images += std::holds_alternative<TReportImageOp>(op) ? 1 : 0;
    }
    // Wrapped cells make more than one text per field: compare joined texts.
    const QString all = texts.join(QLatin1Char(' '));
    qsizetype from = 0;
    // Each label is searched from where the previous one was found. A row printed out of order
    // makes indexOf return -1, which is below from, so the assertion fails.
    for (int i = 1; i <= 50; ++i) {
        const qsizetype at = all.indexOf(QStringLiteral("Zunge %1").arg(i, 2, 10, QLatin1Char('0')), from);
        ASSERT_GE(at, from) << "row " << i;
        from = at;
    }
    // Rows of interview 8 must not be printed.
    EXPECT_FALSE(all.contains(QStringLiteral("Zunge 51")));
    EXPECT_TRUE(all.contains(QStringLiteral("Zahneindrücke';")));
    EXPECT_TRUE(all.contains(QStringLiteral("02.03.2026")));  // row 1: date
    EXPECT_TRUE(all.contains(QStringLiteral("09:01")));     // row 1: time of day
    EXPECT_TRUE(all.contains(QStringLiteral("Ja")));
    EXPECT_TRUE(all.contains(QStringLiteral("Nein")));
    EXPECT_TRUE(all.contains(QStringLiteral("1,50")));      // Faktor of row 1
    EXPECT_TRUE(all.contains(QStringLiteral("3,00")));      // the computed column Doppelt
    EXPECT_EQ(images, 1);
    EXPECT_GE(document.pageCount(), 1);
    // The report opened the query, so it closed it again.
    EXPECT_FALSE(query.Active());
}

TEST_F(ReportDataSetTest, LeavesAnOpenQueryOpenAndRunsFromItsFirstRow)
{
    // The query is open and on its last row, so the report has to rewind it and leave it open.
    query.Open();
    query.Last();
    const TReportDocument document = *project.render();
    EXPECT_TRUE(query.Active());
    const QStringList texts = document.pageTexts(0);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), QStringLiteral("Zunge 01"));

    // A new parameter value shows at the next run of an opened-by-report query.
    query.Close();
    query.ParamByName(QStringLiteral("BefragungsID")).SetValue(8);
    const QString first = project.render()->pageTexts(0).first();
    EXPECT_EQ(first, QStringLiteral("Zunge 51"));
}

TEST_F(ReportDataSetTest, DeclaresColumnsFromTheFields)
{
    query.Open();
    TReportDataSetConnection adapter(query);
    const TReportColumns columns = adapter.columns();
    auto typeOf = [&](const QString &name) {
        for (const TReportColumn &column : columns)
            if (column.Name == name)
                return column.Type;
        // An unknown column records a failure but returns String, so the remaining checks still
        // run.
        ADD_FAILURE() << "no column " << name.toStdString();
        return TReportColumnType::String;
    };
    EXPECT_EQ(typeOf(QStringLiteral("BefundID")), TReportColumnType::Integer);
    EXPECT_EQ(typeOf(QStringLiteral("Rubrik")), TReportColumnType::String);
    EXPECT_EQ(typeOf(QStringLiteral("Befund")), TReportColumnType::String);
    EXPECT_EQ(typeOf(QStringLiteral("Wichtig")), TReportColumnType::Boolean);
    EXPECT_EQ(typeOf(QStringLiteral("Faktor")), TReportColumnType::Float);
    EXPECT_EQ(typeOf(QStringLiteral("Bild")), TReportColumnType::Image);
    EXPECT_EQ(typeOf(QStringLiteral("Doppelt")), TReportColumnType::Float);
    // The table has nine fields and Doppelt makes ten, so columns must number ten.
    EXPECT_EQ(columns.size(), query.FieldCount());
}

} // namespace
