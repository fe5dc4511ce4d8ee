// The display size for the whole application: windows open before the change
// and windows made after it take the size's font and icon sizes alike.

#include "framework/KeloAnzeige.h"

#include "core/DataSet.h"
#include "framework/Bilder.h"
#include "framework/KeloDBDatum.h"
#include "framework/KeloDatum.h"
#include "tests/support/Anzeigegroesse.h"
#include "tests/support/CaseNames.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

struct TAnzeigeFall
{
    int Komponenten;
    int Punkte;
    int Symbol;
};

void PrintTo(const TAnzeigeFall &Fall, std::ostream *Out)
{
    static const char *Namen[] = {"", "Klein", "Mittel", "Gross"};
    *Out << Namen[Fall.Komponenten];
}

class KeloAnzeige_ : public ::testing::TestWithParam<TAnzeigeFall>
{
protected:
    void SetUp() override { Anzeige.Anlegen(); }

    // A window as a page of the program builds it, without fonts of its own.
    static std::unique_ptr<QWidget> Fenster()
    {
        auto W = std::make_unique<QWidget>();
        auto *Layout = new QVBoxLayout(W.get());
        auto *Leiste = new QToolBar(W.get());
        Leiste->setObjectName(QStringLiteral("Leiste"));
        Leiste->addAction(QIcon(), QStringLiteral("Rechnung erstellen"));
        Layout->addWidget(Leiste);
        auto *Knopf = new QPushButton(QStringLiteral("Drucken"), W.get());
        Knopf->setObjectName(QStringLiteral("Knopf"));
        Layout->addWidget(Knopf);
        auto *Text = new QLabel(QStringLiteral("Forderungen"), W.get());
        Text->setObjectName(QStringLiteral("Text"));
        Layout->addWidget(Text);
        auto *Baum = new QTreeWidget(W.get());
        Baum->setObjectName(QStringLiteral("Baum"));
        Layout->addWidget(Baum);
        W->show();
        return W;
    }

    static void Pruefen(QWidget &W, const TAnzeigeFall &Fall, const char *Wann)
    {
        QApplication::processEvents();
        EXPECT_EQ(W.findChild<QLabel *>(QStringLiteral("Text"))->font().pointSize(), Fall.Punkte) << Wann;
        EXPECT_EQ(W.findChild<QTreeWidget *>(QStringLiteral("Baum"))->font().pointSize(), Fall.Punkte) << Wann;
        EXPECT_EQ(W.findChild<QToolBar *>(QStringLiteral("Leiste"))->iconSize(), QSize(Fall.Symbol, Fall.Symbol))
            << Wann;
        EXPECT_EQ(W.findChild<QPushButton *>(QStringLiteral("Knopf"))->iconSize(), QSize(Fall.Symbol, Fall.Symbol))
            << Wann;
        EXPECT_EQ(W.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &W), Fall.Symbol) << Wann;
    }

    KeloTest::Anzeigegroesse Anzeige;
    std::unique_ptr<TBilderModule> &Bilder = Anzeige.Bilder;
};

TEST_P(KeloAnzeige_, OpenWindowsAndLaterOnesTakeTheSizesFontAndIcons)
{
    const TAnzeigeFall &Fall = GetParam();
    // First the small size, then the chosen one while the window is open.
    KeloAnzeige::Anwenden(*Bilder);
    std::unique_ptr<QWidget> Offen = Fenster();
    Bilder->SetDimension(static_cast<TDimension>(Fall.Komponenten - 1));
    KeloAnzeige::Anwenden(*Bilder);
    EXPECT_EQ(KeloAnzeige::Schriftgroesse(*Bilder), Fall.Punkte);
    Pruefen(*Offen, Fall, "open during the change");
    std::unique_ptr<QWidget> Spaeter = Fenster();
    Pruefen(*Spaeter, Fall, "made after the change");
    // Back to the small size: everything follows again.
    Bilder->SetDimension(dn16x16);
    KeloAnzeige::Anwenden(*Bilder);
    Pruefen(*Offen, TAnzeigeFall{1, 8, 16}, "back to Klein");
}

// The marks of check boxes and radio buttons keep their proportion to the
// text beside them: at "Groß" a box the platform drew for 8 points looked
// lost beside 14-point captions. Measured on real buttons, open while the
// size changes, against the height of the letters they stand beside.
TEST_P(KeloAnzeige_, CheckMarksGrowWithTheLettersBesideThem)
{
    const TAnzeigeFall &Fall = GetParam();
    KeloAnzeige::Anwenden(*Bilder);
    QWidget W;
    auto *Layout = new QVBoxLayout(&W);
    auto *Kaestchen = new QCheckBox(QStringLiteral("Rechnung drucken"), &W);
    auto *Auswahl = new QRadioButton(QStringLiteral("Barzahlung"), &W);
    Layout->addWidget(Kaestchen);
    Layout->addWidget(Auswahl);
    W.show();
    QApplication::processEvents();
    const auto Verhaeltnis = [](const QWidget *Knopf, QStyle::PixelMetric Metrik) {
        return double(Knopf->style()->pixelMetric(Metrik, nullptr, Knopf)) / Knopf->fontMetrics().height();
    };
    const double KastenKlein = Verhaeltnis(Kaestchen, QStyle::PM_IndicatorHeight);
    const double KreisKlein = Verhaeltnis(Auswahl, QStyle::PM_ExclusiveIndicatorHeight);

    Anzeige.WaehleKomponenten(Fall.Komponenten);
    QApplication::processEvents();
    ASSERT_EQ(Kaestchen->font().pointSize(), Fall.Punkte);
    EXPECT_NEAR(Verhaeltnis(Kaestchen, QStyle::PM_IndicatorHeight), KastenKlein, 0.15 * KastenKlein);
    EXPECT_NEAR(Verhaeltnis(Kaestchen, QStyle::PM_IndicatorWidth), KastenKlein, 0.15 * KastenKlein);
    EXPECT_NEAR(Verhaeltnis(Auswahl, QStyle::PM_ExclusiveIndicatorHeight), KreisKlein, 0.15 * KreisKlein);
    EXPECT_NEAR(Verhaeltnis(Auswahl, QStyle::PM_ExclusiveIndicatorWidth), KreisKlein, 0.15 * KreisKlein);
    // The buttons make room for the larger mark: none is drawn cut.
    const int Kasten = Kaestchen->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, Kaestchen);
    EXPECT_GE(Kaestchen->sizeHint().height(), Kasten);
    EXPECT_GE(Kaestchen->height(), Kasten);
    EXPECT_GE(Kaestchen->sizeHint().width(),
              Kasten + Kaestchen->fontMetrics().horizontalAdvance(Kaestchen->text()));
    const int Kreis = Auswahl->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, Auswahl);
    EXPECT_GE(Auswahl->height(), Kreis);
}

INSTANTIATE_TEST_SUITE_P(Groessen, KeloAnzeige_,
                         ::testing::Values(TAnzeigeFall{1, 8, 16}, TAnzeigeFall{2, 11, 24}, TAnzeigeFall{3, 14, 32}),
                         KeloTest::PrintedName());

// A date field squeezed to its least width shows the whole date beside its
// buttons at every display size: measured where the edit really puts the
// text (its cursor at the first and the last character once painted) and
// where its buttons stand, against the width the font needs for the date.
struct TDatumsfeldFall
{
    const char *Name;
    int Komponenten;
    bool MitLeeren; // the data field's clear button beside the calendar
};

void PrintTo(const TDatumsfeldFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class DatumsfeldBreite : public ::testing::TestWithParam<TDatumsfeldFall>
{
protected:
    void SetUp() override { Anzeige.Anlegen(); }

    KeloTest::Anzeigegroesse Anzeige;
    std::unique_ptr<TBilderModule> &Bilder = Anzeige.Bilder;
};

TEST_P(DatumsfeldBreite, ShowsTheWholeDateBesideItsButtons)
{
    const TDatumsfeldFall Fall = GetParam();
    Bilder->SetDimension(static_cast<TDimension>(Fall.Komponenten - 1));
    KeloAnzeige::Anwenden(*Bilder);
    std::unique_ptr<QLineEdit> Feld;
    if (Fall.MitLeeren)
        Feld = std::make_unique<TKeloDBDateEdit>();
    else
        Feld = std::make_unique<TKeloDateEdit>();
    // Editable, as over a record: the clear button shows beside a date.
    Feld->setReadOnly(false);
    const QString Datum = QStringLiteral("28.08.2008");
    Feld->setText(Datum);
    Feld->show();
    QApplication::processEvents();
    Feld->resize(Feld->minimumWidth(), Feld->sizeHint().height());
    QApplication::processEvents();

    int Knoepfe = 0;
    int KnoepfeLinks = Feld->width();
    for (const QToolButton *Knopf : Feld->findChildren<QToolButton *>())
        if (Knopf->isVisibleTo(Feld.get())) {
            ++Knoepfe;
            KnoepfeLinks = std::min(KnoepfeLinks, Knopf->geometry().left());
        }
    ASSERT_EQ(Knoepfe, Fall.MitLeeren ? 2 : 1);

    Feld->setCursorPosition(int(Datum.size()));
    Feld->grab();
    const int Ende = Feld->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    Feld->setCursorPosition(0);
    Feld->grab();
    const int Anfang = Feld->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    const int Noetig = QFontMetrics(Feld->font()).horizontalAdvance(Datum);
    EXPECT_GE(Ende - Anfang, Noetig) << "the date is cut at its start";
    EXPECT_LE(Ende, KnoepfeLinks) << "the date runs under the buttons";
    EXPECT_GE(Anfang, 0);
}

INSTANTIATE_TEST_SUITE_P(Faelle, DatumsfeldBreite,
                         ::testing::Values(TDatumsfeldFall{"Klein_Kalender", 1, false},
                                           TDatumsfeldFall{"Mittel_Kalender", 2, false},
                                           TDatumsfeldFall{"Gross_Kalender", 3, false},
                                           TDatumsfeldFall{"Klein_LeerenUndKalender", 1, true},
                                           TDatumsfeldFall{"Mittel_LeerenUndKalender", 2, true},
                                           TDatumsfeldFall{"Gross_LeerenUndKalender", 3, true}),
                         KeloTest::PrintedName());

// A reading view's own steps stay on top of the application font while that
// changes under it (a font set on the widget alone would hold its size), and
// never take the text below four points.
struct TLeseFall
{
    const char *Name;
    int Stufe;
    int Anwendung; // application font in points, then
    qreal Punkte;  // what the view shows
};

void PrintTo(const TLeseFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class Leseschrift : public ::testing::TestWithParam<TLeseFall>
{
protected:
    void TearDown() override { QApplication::setFont(Vorher); }
    static void Schrift(int Punkte)
    {
        QFont F = QApplication::font();
        F.setPointSize(Punkte);
        QApplication::setFont(F);
    }
    QFont Vorher = QApplication::font();
};

TEST_P(Leseschrift, StepsStayOnTopOfTheApplicationFont)
{
    const TLeseFall &Fall = GetParam();
    Schrift(8);
    QTextBrowser Ansicht;
    auto *Lese = new TLeseschrift(&Ansicht);
    Lese->SetStufe(Fall.Stufe);
    Schrift(Fall.Anwendung);
    EXPECT_EQ(Ansicht.font().pointSizeF(), Fall.Punkte);
    Lese->SetStufe(0);
    EXPECT_EQ(Ansicht.font().pointSizeF(), Fall.Anwendung) << "without steps the application's size";
}

INSTANTIATE_TEST_SUITE_P(Faelle, Leseschrift,
                         ::testing::Values(TLeseFall{"TwoUpFollowsToGross", 2, 14, 16},
                                           TLeseFall{"OneDownFollowsToMittel", -1, 11, 10},
                                           TLeseFall{"NoStepIsTheApplicationsSize", 0, 11, 11},
                                           TLeseFall{"FarUpStopsAtTwelveSteps", 30, 8, 20},
                                           TLeseFall{"FarDownStopsAtFourPoints", -30, 8, 4}),
                         KeloTest::PrintedName());

} // namespace
