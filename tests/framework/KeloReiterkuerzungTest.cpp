// The row of tabs in short form: the width it claims is the width the bar
// really takes once it shows the short forms, at every display size, so a
// pane given that much shows every short caption whole.

#include "framework/KeloReiterkuerzung.h"

#include "tests/support/Anzeigegroesse.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

class Reiterkuerzung : public ::testing::TestWithParam<int>
{
protected:
    KeloTest::Anzeigegroesse Anzeige;
};

TEST_P(Reiterkuerzung, AWidgetAsWideAsTheShortRowShowsEveryShortCaptionWhole)
{
    Anzeige.WaehleKomponenten(GetParam());
    QTabWidget Seiten;
    for (const char *Caption : {"Anschrift", "Kontakt", "Krankenkasse", "Sonstiges"})
        Seiten.addTab(new QLabel(QStringLiteral("Seite")), QString::fromUtf8(Caption));
    auto *Kuerzung = new TReiterKuerzung(Seiten.tabBar(), {{QStringLiteral("Krankenkasse"), QStringLiteral("Kasse")},
                                                           {QStringLiteral("Sonstiges"), QStringLiteral("Sonst.")}});
    Seiten.show();
    QApplication::processEvents();
    const int Kurz = Kuerzung->KurzeBreite();
    QTabBar *Leiste = Seiten.tabBar();
    // Whole captions need more than the short ones.
    ASSERT_GT(Leiste->sizeHint().width(), Kurz);

    const int Rahmen = 2 * Seiten.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &Seiten);
    Seiten.resize(Kurz + Rahmen, 200);
    QApplication::processEvents();
    EXPECT_EQ(Leiste->tabText(2), QStringLiteral("Kasse"));
    EXPECT_EQ(Leiste->tabText(3), QStringLiteral("Sonst."));
    // The bar showing the short forms is exactly as wide as claimed.
    EXPECT_EQ(Leiste->sizeHint().width(), Kurz);
    const int Raum = Leiste->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, Leiste);
    for (int I = 0; I < Leiste->count(); ++I)
        EXPECT_GE(Leiste->tabRect(I).width(), Leiste->fontMetrics().horizontalAdvance(Leiste->tabText(I)) + Raum)
            << "\"" << Leiste->tabText(I).toStdString() << "\" is cut";
    // Asked again while the short forms stand, the claim stays the same.
    EXPECT_EQ(Kuerzung->KurzeBreite(), Kurz);
}

std::string GroessenName(const ::testing::TestParamInfo<int> &Info)
{
    static const char *Namen[] = {"", "Klein", "Mittel", "Gross"};
    return Namen[Info.param];
}

INSTANTIATE_TEST_SUITE_P(Groessen, Reiterkuerzung, ::testing::Values(1, 2, 3), GroessenName);

} // namespace
