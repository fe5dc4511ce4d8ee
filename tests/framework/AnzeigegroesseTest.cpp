// The display size a test chooses ends with the test: the tests after it in
// the same program measure their windows in the application as it was, with
// its font and the small icons, whichever size came before.

#include "tests/support/Anzeigegroesse.h"

#include "tests/support/CaseNames.h"

#include <QApplication>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

struct TZurueckFall
{
    const char *Name;
    int Komponenten;
    bool EigenesModul; // the test makes the module itself, from a settings file of its own
};

void PrintTo(const TZurueckFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class AnzeigegroesseImTest : public ::testing::TestWithParam<TZurueckFall>
{
protected:
    void SetUp() override
    {
        // Not the font of any display size, so that what comes back is the one before.
        Vorher = QApplication::font();
        QFont Schrift = Vorher;
        Schrift.setPointSize(10);
        QApplication::setFont(Schrift);
    }
    void TearDown() override { QApplication::setFont(Vorher); }

    static int Symbolgroesse()
    {
        QToolBar Leiste;
        return Leiste.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &Leiste);
    }

    QFont Vorher;
};

TEST_P(AnzeigegroesseImTest, GivesTheApplicationBackAtItsEnd)
{
    const TZurueckFall &Fall = GetParam();
    QTemporaryDir Ordner;
    {
        KeloTest::Anzeigegroesse Anzeige;
        if (Fall.EigenesModul) {
            TStdRegistry Settings(Ordner.filePath(QStringLiteral("Kelo.ini")));
            Anzeige.Bilder = std::make_unique<TBilderModule>(nullptr, Settings);
        }
        Anzeige.WaehleKomponenten(Fall.Komponenten);
        ASSERT_EQ(QApplication::font().pointSize(), 8 + 3 * (Fall.Komponenten - 1));
        ASSERT_EQ(Symbolgroesse(), 8 + 8 * Fall.Komponenten);
    }
    EXPECT_EQ(QApplication::font().pointSize(), 10);
    EXPECT_EQ(Symbolgroesse(), 16);
    QToolBar Spaeter;
    EXPECT_EQ(Spaeter.iconSize(), QSize(16, 16)) << "a tool bar made afterwards";
}

INSTANTIATE_TEST_SUITE_P(Faelle, AnzeigegroesseImTest,
                         ::testing::Values(TZurueckFall{"Klein", 1, false}, TZurueckFall{"Mittel", 2, false},
                                           TZurueckFall{"Gross", 3, false},
                                           TZurueckFall{"Gross_EigenesModul", 3, true}),
                         KeloTest::PrintedName());

} // namespace
