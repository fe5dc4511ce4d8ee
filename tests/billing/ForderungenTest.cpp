#include "billing/Forderungen.h"

#include "billing/rules/Rechnungsbuchung.h"
#include "billing/rules/Rechnungssummen.h"
#include "tests/billing/RechnungenFixture.h"
#include "tests/support/Anzeigegroesse.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FixedToday.h"

#include "core/StdRegistry.h"
#include "framework/Bilder.h"
#include "framework/KeloAnzeige.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

struct AlterFall
{
    int Tage;
    int Band;
};

void PrintTo(const AlterFall &Fall, std::ostream *Out) { *Out << Fall.Tage << " days band " << Fall.Band; }

class ForderungenAlter : public ::testing::TestWithParam<AlterFall>
{
};

// An open invoice Tage days old on the day lands in exactly one band.
TEST_P(ForderungenAlter, AnOpenInvoiceLandsInItsBand)
{
    const AlterFall &Fall = GetParam();
    const QDate Stichtag(2026, 6, 15);
    TRechnungszeile Z;
    Z.RechnungsID = 1;
    Z.Rechnungsdatum = Stichtag.addDays(-Fall.Tage);
    Z.NettoCent = 10000;
    Z.MwStCent = 1900;
    Z.AnzahlungCent = 900;
    EXPECT_EQ(Altersband(Fall.Tage), Fall.Band);
    const TForderungen F = Forderungen({Z}, Stichtag, 2026);
    for (int Band = 0; Band < 4; ++Band) {
        EXPECT_EQ(F.Altersbaender[size_t(Band)].Anzahl, Band == Fall.Band ? 1 : 0) << AltersbandText(Band).toStdString();
        EXPECT_EQ(F.Altersbaender[size_t(Band)].OffenCent, Band == Fall.Band ? 11000 : 0);
    }
    EXPECT_EQ(F.Gesamt.OffenCent, 11000);
}

INSTANTIATE_TEST_SUITE_P(Tage, ForderungenAlter,
                         ::testing::Values(AlterFall{-3, 0}, AlterFall{0, 0}, AlterFall{30, 0}, AlterFall{31, 1},
                                           AlterFall{60, 1}, AlterFall{61, 2}, AlterFall{90, 2}, AlterFall{91, 3},
                                           AlterFall{400, 3}),
                         KeloTest::PrintedName());

TRechnungszeile Rechnung(int ID, const QDate &Datum, qint64 NettoCent, qint64 MwStCent = 0)
{
    TRechnungszeile Z;
    Z.RechnungsID = ID;
    Z.PatientenID = 1;
    Z.Rechnungsnummer = QStringLiteral("R%1").arg(ID);
    Z.Rechnungsdatum = Datum;
    Z.NettoCent = NettoCent;
    Z.MwStCent = MwStCent;
    return Z;
}

TEST(Forderungen, OpenAmountsByLevelLeaveOutPaidCancelledAndSettledInvoices)
{
    const QDate Stichtag(2026, 6, 15);
    std::vector<TRechnungszeile> Zeilen;
    Zeilen.push_back(Rechnung(1, QDate(2026, 6, 1), 10000));            // level 0, 14 days
    Zeilen.push_back(Rechnung(2, QDate(2026, 4, 1), 20000));            // level 1, 75 days
    Zeilen.back().Mahnungen[0] = QDate(2026, 5, 1);
    Zeilen.push_back(Rechnung(3, QDate(2026, 1, 10), 30000));           // level 3, 156 days
    Zeilen.back().Mahnungen = {QDate(2026, 2, 10), QDate(2026, 3, 1), QDate(2026, 3, 10)};
    Zeilen.push_back(Rechnung(4, QDate(2026, 2, 1), 40000));            // paid
    Zeilen.back().Zahlungsdatum = QDate(2026, 2, 20);
    Zeilen.push_back(Rechnung(5, QDate(2026, 3, 1), 50000));            // cancelled …
    Zeilen.push_back(Rechnung(6, QDate(2026, 3, 20), -50000));          // … by this one
    Zeilen.back().StornoVon = QStringLiteral("R5");
    Zeilen.push_back(Rechnung(7, QDate(2026, 5, 1), 6000));             // down payment covers it
    Zeilen.back().AnzahlungCent = 6000;
    Zeilen.push_back(Rechnung(8, QDate(), 7000));                       // never sent
    StornosZuordnen(Zeilen);

    const TForderungen F = Forderungen(Zeilen, Stichtag, 2026);
    EXPECT_EQ(F.Altersbaender[0].OffenCent, 10000);
    EXPECT_EQ(F.Altersbaender[1].OffenCent, 0);
    EXPECT_EQ(F.Altersbaender[2].OffenCent, 20000);
    EXPECT_EQ(F.Altersbaender[3].OffenCent, 30000);
    EXPECT_EQ(F.OhneDatum.OffenCent, 7000);
    EXPECT_EQ(F.Mahnstufen[0].OffenCent, 17000);
    EXPECT_EQ(F.Mahnstufen[0].Anzahl, 2);
    EXPECT_EQ(F.Mahnstufen[1].OffenCent, 20000);
    EXPECT_EQ(F.Mahnstufen[2].OffenCent, 0);
    EXPECT_EQ(F.Mahnstufen[3].OffenCent, 30000);
    EXPECT_EQ(F.Gesamt.OffenCent, 67000);
    EXPECT_EQ(F.Gesamt.Anzahl, 4);
}

TEST(Forderungen, TurnoverIsTheGrossInvoicedPerMonthWithoutCancelledInvoicesAndTheirCancellations)
{
    std::vector<TRechnungszeile> Zeilen;
    Zeilen.push_back(Rechnung(1, QDate(2026, 1, 31), 10000, 1900));
    Zeilen.push_back(Rechnung(2, QDate(2026, 1, 1), 5000));
    Zeilen.back().Zahlungsdatum = QDate(2026, 1, 5);  // paid counts as well
    Zeilen.push_back(Rechnung(3, QDate(2026, 3, 3), 20000));
    Zeilen.push_back(Rechnung(4, QDate(2026, 4, 2), -20000));  // cancels 3 in April
    Zeilen.back().StornoVon = QStringLiteral("R3");
    Zeilen.push_back(Rechnung(5, QDate(2025, 12, 31), 99900));  // another year
    Zeilen.push_back(Rechnung(6, QDate(2027, 1, 1), 88800));
    Zeilen.push_back(Rechnung(7, QDate(), 7700));  // undated: no month
    StornosZuordnen(Zeilen);
    const TForderungen F = Forderungen(Zeilen, QDate(2026, 6, 15), 2026);
    // 3 and its cancellation settle each other: no bar for March, none below zero in April.
    const std::array<qint64, 12> Erwartet{16900, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(F.UmsatzCent, Erwartet);
}

TEST(Forderungen, GermanMonthAbbreviations)
{
    QStringList Monate;
    for (int Monat = 1; Monat <= 12; ++Monat)
        Monate << Monatskuerzel(Monat);
    EXPECT_EQ(Monate.join(QLatin1Char(' ')), QStringLiteral("Jan Feb Mär Apr Mai Jun Jul Aug Sep Okt Nov Dez"));
}

class Forderungsuebersicht : public RechnungenFixture
{
};

TEST_F(Forderungsuebersicht, ShowsTheBandsTheLevelsAndABarPerMonthInProportion)
{
    KeloTest::FixedToday Heute;  // 15 June 2026
    const int P = Patient(QStringLiteral("Berger"));
    const int R1 = Rechnung(P, QStringLiteral("R1"), QDate(2026, 3, 1));  // 106 days
    Position(R1, 1.0, 100.0, 19.0);
    RechnungsbetragSpeichern(*Daten, R1);
    const int R2 = Rechnung(P, QStringLiteral("R2"), QDate(2026, 6, 1));  // 14 days
    Position(R2, 2.0, 1000.0, QVariant());
    RechnungsbetragSpeichern(*Daten, R2);
    Exec(QStringLiteral("UPDATE Rechnungen SET DatumErsteMahnung=:D WHERE RechnungsID=:R"), {QDate(2026, 4, 1), R1});

    TForderungsuebersicht Seite(*Daten);
    Seite.resize(700, 500);
    EXPECT_EQ(Seite.JahrFeld()->value(), 2026);
    EXPECT_EQ(Seite.Alter()->item(0, 0)->text(), QStringLiteral("0–30 Tage"));
    EXPECT_EQ(Seite.Alter()->item(0, 2)->text(), QStringLiteral("2.000,00"));
    EXPECT_EQ(Seite.Alter()->item(3, 2)->text(), QStringLiteral("119,00"));
    EXPECT_EQ(Seite.Alter()->item(5, 2)->text(), QStringLiteral("2.119,00"));
    EXPECT_EQ(Seite.Stufen()->item(1, 1)->text(), QStringLiteral("1"));
    EXPECT_EQ(Seite.Stufen()->item(1, 2)->text(), QStringLiteral("119,00"));
    const QRectF Maerz = Seite.Diagramm()->Balken(3);
    const QRectF Juni = Seite.Diagramm()->Balken(6);
    ASSERT_FALSE(Juni.isEmpty());
    EXPECT_TRUE(Seite.Diagramm()->Balken(4).isEmpty());
    EXPECT_NEAR(Maerz.height() / Juni.height(), 119.0 / 2000.0, 1e-9);
    EXPECT_DOUBLE_EQ(Maerz.bottom(), Juni.bottom());
    EXPECT_LT(Maerz.left(), Juni.left());

    // Paid elsewhere: the page follows when told to.
    Exec(QStringLiteral("UPDATE Rechnungen SET Zahlungsdatum=:D WHERE RechnungsID=:R"), {QDate(2026, 6, 10), R2});
    Seite.Aktualisieren();
    EXPECT_EQ(Seite.Alter()->item(5, 2)->text(), QStringLiteral("119,00"));
    // Another year: no bars.
    Seite.JahrFeld()->setValue(2025);
    EXPECT_TRUE(Seite.Diagramm()->Balken(6).isEmpty());
    EXPECT_EQ(Seite.Werte().Jahr, 2025);
}

// In every display size each column of the two tables is as wide as its title
// and its longest text, so nothing is elided.
struct GroesseFall
{
    int Komponenten;
};

void PrintTo(const GroesseFall &Fall, std::ostream *Out)
{
    static const char *Namen[] = {"", "Klein", "Mittel", "Gross"};
    *Out << Namen[Fall.Komponenten];
}

class ForderungsuebersichtGroesse : public RechnungenFixture, public ::testing::WithParamInterface<GroesseFall>
{
protected:
    void TearDown() override
    {
        Anzeige.Zurueck();
        RechnungenFixture::TearDown();
    }

    void Anwenden(int Komponenten) { Anzeige.WaehleKomponenten(Komponenten); }

    static void NichtsAbgeschnitten(QTableWidget *T)
    {
        QHeaderView *Kopf = T->horizontalHeader();
        const int KopfRand = 2 * T->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, Kopf);
        const int ZellRand = 2 * (T->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, T) + 1);
        for (int Spalte = 0; Spalte < T->columnCount(); ++Spalte) {
            const QString Titel = T->horizontalHeaderItem(Spalte)->text();
            EXPECT_GE(T->columnWidth(Spalte), QFontMetrics(Kopf->font()).horizontalAdvance(Titel) + KopfRand)
                << T->objectName().toStdString() << " title " << Titel.toStdString();
            for (int Zeile = 0; Zeile < T->rowCount(); ++Zeile) {
                const QTableWidgetItem *Item = T->item(Zeile, Spalte);
                ASSERT_NE(Item, nullptr);
                const QFont Schrift = Item->data(Qt::FontRole).isValid() ? Item->font() : T->font();
                EXPECT_GE(T->columnWidth(Spalte), QFontMetrics(Schrift).horizontalAdvance(Item->text()) + ZellRand)
                    << T->objectName().toStdString() << " cell " << Item->text().toStdString() << " at "
                    << Schrift.pointSize() << " pt";
            }
        }
    }

    KeloTest::Anzeigegroesse Anzeige;
    std::unique_ptr<TBilderModule> &Bilder = Anzeige.Bilder;
};

TEST_P(ForderungsuebersichtGroesse, ColumnsHoldTheirTitlesAndTexts)
{
    KeloTest::FixedToday Heute;
    const int P = Patient(QStringLiteral("Berger"));
    const int R = Rechnung(P, QStringLiteral("R1"), QDate(2026, 3, 1));
    Position(R, 1.0, 123456.0, 19.0);
    RechnungsbetragSpeichern(*Daten, R);
    Exec(QStringLiteral("UPDATE Rechnungen SET DatumErsteMahnung=:D WHERE RechnungsID=:R"), {QDate(2026, 4, 1), R});

    // Opened in the small size, then the size is chosen while the page is
    // open, as a user does it from the menu.
    TForderungsuebersicht Seite(*Daten);
    Seite.show();
    Anwenden(GetParam().Komponenten);
    // The narrowest the page can be made: what its layout allows.
    Seite.resize(1, 1);
    QApplication::processEvents();
    EXPECT_EQ(Seite.Alter()->font().pointSize(), KeloAnzeige::Schriftgroesse(*Bilder));
    NichtsAbgeschnitten(Seite.Alter());
    NichtsAbgeschnitten(Seite.Stufen());
}

// A display size chosen while the page is open: after one round of events
// each table lies whole inside its box and its columns inside the table, at
// a usual width and a wide one. A box kept at the old font's width cuts the
// last column off although the chart beside it would leave the room.
TEST_P(ForderungsuebersichtGroesse, TablesLieWholeInsideTheirBoxes)
{
    KeloTest::FixedToday Heute;
    const int P = Patient(QStringLiteral("Berger"));
    const int R1 = Rechnung(P, QStringLiteral("R1"), QDate(2026, 6, 1));
    Position(R1, 1.0, 2579.16, 19.0);
    RechnungsbetragSpeichern(*Daten, R1);
    const int R2 = Rechnung(P, QStringLiteral("R2"), QDate(2026, 1, 1));
    Position(R2, 1.0, 2848.87, 19.0);
    RechnungsbetragSpeichern(*Daten, R2);

    TForderungsuebersicht Seite(*Daten);
    Seite.resize(760, 620);
    Seite.show();
    Anwenden(GetParam().Komponenten);
    for (const int Breite : {760, 1700}) {
        Seite.resize(Breite, 620);
        QApplication::processEvents();
        for (QTableWidget *T : {Seite.Alter(), Seite.Stufen()}) {
            const QWidget *Box = T->parentWidget();
            EXPECT_TRUE(Box->contentsRect().contains(T->geometry()))
                << T->objectName().toStdString() << " at " << Breite << ": table " << T->width() << " px in a box of "
                << Box->width() << " px";
            int Spalten = 0;
            for (int Spalte = 0; Spalte < T->columnCount(); ++Spalte)
                Spalten += T->columnWidth(Spalte);
            EXPECT_LE(Spalten, T->viewport()->width()) << T->objectName().toStdString() << " at " << Breite;
        }
    }
}

// As the accounting window holds it: a second tab, read only when the user
// turns to it, the invoices' amounts then far wider than the empty ones.
TEST_P(ForderungsuebersichtGroesse, TablesLieWholeInsideTheirBoxesWhenReadOnTurningToTheTab)
{
    KeloTest::FixedToday Heute;
    const int P = Patient(QStringLiteral("Berger"));
    for (int Nr = 0; Nr < 12; ++Nr) {
        const int R = Rechnung(P, QStringLiteral("R%1").arg(Nr), QDate(2026, 6, 1).addDays(-9 * Nr));
        Position(R, 1.0, 579.16 + Nr, 19.0);
        RechnungsbetragSpeichern(*Daten, R);
    }
    Anwenden(GetParam().Komponenten);
    QTabWidget Reiter;
    Reiter.addTab(new QWidget(&Reiter), QStringLiteral("&Verwaltung"));
    auto *Seite = new TForderungsuebersicht(*Daten, &Reiter, false);
    Reiter.addTab(Seite, QStringLiteral("&Forderungen"));
    QObject::connect(&Reiter, &QTabWidget::currentChanged, Seite, [&Reiter, Seite] {
        if (Reiter.currentWidget() == Seite)
            Seite->Aktualisieren();
    });
    // Beside other windows first, then maximised.
    Reiter.resize(300, 660);
    Reiter.show();
    QApplication::processEvents();
    Reiter.resize(780, 660);
    QApplication::processEvents();
    QTest::mouseClick(Reiter.tabBar(), Qt::LeftButton, Qt::NoModifier, Reiter.tabBar()->tabRect(1).center());
    // No round of events: the page is painted right away and must show whole.
    ASSERT_EQ(Reiter.currentWidget(), Seite);
    for (QTableWidget *T : {Seite->Alter(), Seite->Stufen()}) {
        const QWidget *Box = T->parentWidget();
        EXPECT_TRUE(Box->contentsRect().contains(T->geometry()))
            << T->objectName().toStdString() << ": table " << T->width() << " px in a box of " << Box->width() << " px";
        NichtsAbgeschnitten(T);
    }
}

INSTANTIATE_TEST_SUITE_P(Groessen, ForderungsuebersichtGroesse,
                         ::testing::Values(GroesseFall{1}, GroesseFall{2}, GroesseFall{3}), KeloTest::PrintedName());

} // namespace

namespace {

// The month names under the chart in every display size and at widths from
// the narrowest the page allows to a whole screen: no two run into each
// other or out of the chart, January is always named, and where there is
// room the names are the abbreviations.
struct BeschriftungFall
{
    int Komponenten;
    int Breite;  // of the chart, 0: its minimum
};

void PrintTo(const BeschriftungFall &Fall, std::ostream *Out)
{
    static const char *Namen[] = {"", "Klein", "Mittel", "Gross"};
    *Out << Namen[Fall.Komponenten] << '_';
    if (Fall.Breite)
        *Out << Fall.Breite << "px";
    else
        *Out << "Minimum";
}

class Monatsbeschriftung : public ::testing::TestWithParam<BeschriftungFall>
{
protected:
    QTemporaryDir BilderDir; // the settings file of the module the test makes
    KeloTest::Anzeigegroesse Anzeige;
    std::unique_ptr<TBilderModule> &Bilder = Anzeige.Bilder;
};

TEST_P(Monatsbeschriftung, NamesFitUnderTheirBarsWithoutTouching)
{
    {
        TStdRegistry Settings(BilderDir.filePath(QStringLiteral("Kelo.ini")));
        Bilder = std::make_unique<TBilderModule>(nullptr, Settings);
    }
    Bilder->SetDimension(static_cast<TDimension>(GetParam().Komponenten - 1));
    KeloAnzeige::Anwenden(*Bilder);
    TUmsatzdiagramm Diagramm;
    std::array<qint64, 12> Umsatz{};
    for (size_t M = 0; M < 12; ++M)
        Umsatz[M] = 123456789 + qint64(M);  // the widest amounts of a practice on the left
    Diagramm.SetUmsatz(Umsatz, QStringLiteral("#,##0.00"));
    const int Breite = GetParam().Breite ? GetParam().Breite : Diagramm.minimumSizeHint().width();
    Diagramm.resize(Breite, std::max(300, Diagramm.minimumSizeHint().height()));

    const QFontMetrics Metrik(Diagramm.font());
    const int Luecke = Metrik.horizontalAdvance(QLatin1Char(' '));
    const auto Namen = Diagramm.Monatsbeschriftungen();
    ASSERT_FALSE(Namen[0].Text.isEmpty()) << "January is always named";
    const TMonatsbeschriftung *Vorige = nullptr;
    int Ganze = 0;
    for (const TMonatsbeschriftung &Name : Namen) {
        if (Name.Text.isEmpty())
            continue;
        EXPECT_GE(Name.Rechteck.width(), Metrik.horizontalAdvance(Name.Text)) << Name.Text.toStdString();
        EXPECT_GE(Name.Rechteck.left(), 0.0) << Name.Text.toStdString();
        EXPECT_LE(Name.Rechteck.right(), Diagramm.width()) << Name.Text.toStdString();
        EXPECT_LE(Name.Rechteck.bottom(), Diagramm.height()) << Name.Text.toStdString();
        if (Vorige) {
            EXPECT_GE(Name.Rechteck.left() - Vorige->Rechteck.right(), Luecke)
                << Vorige->Text.toStdString() << " runs into " << Name.Text.toStdString() << " at " << Breite << " px";
        }
        Ganze += Name.Text.size() == 3;
        Vorige = &Name;
    }
    // A chart as wide as a large screen names every month in full.
    if (GetParam().Breite >= 1200) {
        EXPECT_EQ(Ganze, 12);
    }
    // At its minimum at least every second month is named.
    if (GetParam().Breite == 0) {
        for (size_t M = 0; M < 12; M += 2)
            EXPECT_FALSE(Namen[M].Text.isEmpty()) << "month " << M + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(GroessenUndBreiten, Monatsbeschriftung,
                         ::testing::Values(BeschriftungFall{1, 0}, BeschriftungFall{1, 200}, BeschriftungFall{1, 400},
                                           BeschriftungFall{1, 1200}, BeschriftungFall{2, 0}, BeschriftungFall{2, 300},
                                           BeschriftungFall{2, 500}, BeschriftungFall{2, 1200},
                                           BeschriftungFall{3, 0}, BeschriftungFall{3, 300}, BeschriftungFall{3, 450},
                                           BeschriftungFall{3, 700}, BeschriftungFall{3, 1200}),
                         KeloTest::PrintedName());

} // namespace
