#include "framework/KeloZeilenumbruch.h"
#include "tests/support/CaseNames.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A table of contents with a long sub-chapter title at several widths of the
// view: the title shows whole in as many lines as it needs, never cut off
// with "…" and never wider than the view; a short title stays one line; a
// wider view takes the lines back.
struct TBreitenFall
{
    int Breite;
};

void PrintTo(const TBreitenFall &Fall, std::ostream *Out) { *Out << Fall.Breite << "px"; }

class Zeilenumbruch : public ::testing::TestWithParam<TBreitenFall>
{
protected:
    static void Settle()
    {
        for (int Round = 0; Round < 3; ++Round)
            QApplication::processEvents();
    }
};

const QString Lang = QStringLiteral("Die Diagnostik der Zunge nach Farbe, Form, Belag und Feuchtigkeit des Zungenkörpers");

TEST_P(Zeilenumbruch, ALongTitleShowsWholeInAsManyLinesAsItNeeds)
{
    QTreeWidget Baum;
    Baum.setHeaderHidden(true);
    auto *Kapitel = new QTreeWidgetItem(&Baum, QStringList(QStringLiteral("Zungendiagnostik")));
    auto *Unterkapitel = new QTreeWidgetItem(Kapitel, QStringList(Lang));
    auto *Kurz = new QTreeWidgetItem(Kapitel, QStringList(QStringLiteral("Farbe")));
    Baum.expandAll();
    TUmbruchDelegate *Delegate = KeloZeilenumbruch::Einrichten(&Baum);
    Baum.resize(GetParam().Breite, 400);
    Baum.show();
    Settle();

    EXPECT_EQ(Baum.textElideMode(), Qt::ElideNone);
    const QModelIndex Index = Baum.indexFromItem(Unterkapitel);
    const QRect Zeile = Baum.visualRect(Index);
    const int Textbreite = Delegate->Textbreite(Index);
    EXPECT_LE(Baum.indentation() + Textbreite, Baum.viewport()->width());
    // The lines the text needs at the width it has, each no wider than that width.
    const QFontMetrics Metrik(Baum.font());
    const QRect Bedarf = Metrik.boundingRect(QRect(0, 0, Textbreite - 8, 10000), Qt::TextWordWrap, Lang);
    EXPECT_GE(Zeile.height(), Bedarf.height()) << "the title is cut below at " << GetParam().Breite << " px";
    EXPECT_LE(Zeile.right(), Baum.viewport()->width()) << "the title runs past the view";
    EXPECT_EQ(Baum.visualRect(Baum.indexFromItem(Kurz)).height(), Baum.visualRect(Baum.indexFromItem(Kapitel)).height())
        << "a short title stays one line";

    // Made wide enough for one line, the row is one line high again.
    Baum.resize(Metrik.horizontalAdvance(Lang) + 3 * Baum.indentation() + 40, 400);
    Settle();
    EXPECT_EQ(Baum.visualRect(Index).height(), Baum.visualRect(Baum.indexFromItem(Kurz)).height());
}

INSTANTIATE_TEST_SUITE_P(Breiten, Zeilenumbruch,
                         ::testing::Values(TBreitenFall{140}, TBreitenFall{220}, TBreitenFall{320}),
                         KeloTest::PrintedName());

} // namespace
