// The ear chart of the delivered data: a treatment with the five points of the
// NADA protocol lists only the ear chart and rings each point where the chart
// table puts it.
#include "acupuncture/Akupunkturtafeln.h"
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "framework/KeloTCMControls.h"
#include "tests/support/DeliveredData.h"

#include <QDir>
#include <QMap>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class EarChart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Data.Open(QDir(Copy.Folder()).filePath(QStringLiteral("KeloData.db")));
        Pictures.Open(QDir(Copy.Folder()).filePath(QStringLiteral("KeloPicture.db")));
        Language.Open(QDir(Copy.Folder()).filePath(QStringLiteral("DEU/KeloLng.db")));
        TADOQuery Query(&Language);
        Query.SetSQL(QStringLiteral("SELECT PunktID, Kodierung FROM Akupunkturpunktangaben"));
        Query.Open();
        for (Query.First(); !Query.Eof(); Query.Next())
            Keys.insert(Query.Fields(1)->AsString(), Query.Fields(0)->AsInteger());
    }

    KeloTest::DeliveredCopy Copy;
    TADOConnection Data, Pictures, Language;
    QMap<QString, int> Keys;
};

TEST_F(EarChart, NadaTreatmentIsRingedOnTheEarChartAtTheTablesPlaces)
{
    QList<int> Nada;
    for (const char *Code : {"AH6a", "TF4", "CO10", "CO12", "CO14"}) {
        ASSERT_TRUE(Keys.contains(QString::fromLatin1(Code))) << Code;
        Nada << Keys.value(QString::fromLatin1(Code));
    }
    // Keys above the former limit of 448 must reach the chart as well.
    EXPECT_GT(*std::max_element(Nada.begin(), Nada.end()), 448);

    TfmAkupunkturtafeln Window(nullptr, Data, Pictures, &Language, QDir(Copy.Folder()).filePath(QStringLiteral("Kelo.ini")));
    Window.resize(600, 800);
    Window.show();
    TAkupunkturtafelData Request;
    Request.Context = QStringLiteral("Therapierte Punkte");
    Request.Tafel = TAkupunkturtafelTyp::atAuswahlPunkte;
    Request.Auswahl = Nada;
    Request.Hervorgehoben = Nada;
    SendMessage(&Window, WM_DATAMESSAGE, MakeWParam(MK_AKUPUNKTURTAFELDATA, MA_SHOW), RecordParam(&Request));

    ASSERT_EQ(Window.Tafeln().size(), 1) << "the NADA points stand on the ear chart alone";
    ASSERT_EQ(Window.Punkte().size(), Nada.size());
    const QImage &Chart = Window.Chart();
    ASSERT_FALSE(Chart.isNull());
    for (const TTafelpunkt &Punkt : Window.Punkte()) {
        SCOPED_TRACE(Punkt.Caption.toStdString());
        EXPECT_TRUE(Nada.contains(Punkt.ID));
        EXPECT_TRUE(Window.Hervorgehoben().contains(Punkt.ID));
        // The dot in the ear points' colour, the red ring around it.
        EXPECT_EQ(Chart.pixelColor(Punkt.PunktX, Punkt.PunktY), Punkt.DotColor());
        for (const QPoint Offset : {QPoint(-9, 0), QPoint(8, 0), QPoint(0, -9), QPoint(0, 8)}) {
            const QColor Ring = Chart.pixelColor(Punkt.PunktX + Offset.x(), Punkt.PunktY + Offset.y());
            EXPECT_GT(Ring.red(), 150) << Offset.x() << "," << Offset.y() << " " << Ring.name().toStdString();
            EXPECT_LT(Ring.green(), 90) << Offset.x() << "," << Offset.y() << " " << Ring.name().toStdString();
        }
    }
}

} // namespace
