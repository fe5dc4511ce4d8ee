/*
 * Tests the change history window in two parts: the static word comparison that turns an old and a
 * new text into HTML, and the table the window builds from stored versions plus the current
 * content. The comparison cases are table-driven; each expected result is written with short
 * bracket markers that the test expands into the exact highlight and strike tags before comparing
 * strings. The window test builds the dialog directly, reaches its table through Tabelle() and
 * reads each cell's label back as plain text, so header wording, column order and the visible diff
 * are checked without any rendering.
 */
#include "framework/Aenderungsverlaufsdialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

namespace {

// One comparison case: Name labels it in output, Vorher and Nachher are the two texts, and Html is
// the expected result in bracket notation.
struct TVergleichsfall
{
    const char *Name;
    const char *Vorher;
    const char *Nachher;
    const char *Html;
};

void PrintTo(const TVergleichsfall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class Vergleich : public ::testing::TestWithParam<TVergleichsfall>
{
};

// The exact opening tags the comparison emits; the check compares whole strings, so a changed
// colour or attribute order fails every case with a change.
const char *const Neu = "<span style=\"background-color:#c6efce\">";
const char *const Weg = "<s style=\"color:#9c0006\">";

TEST_P(Vergleich, MarksAddedWordsAndStrikesRemovedOnes)
{
    QString Erwartet = QString::fromUtf8(GetParam().Html);
    // "[+...+]" becomes the highlight span and "[-...-]" the strike tag, e.g. "Zunge blass
    // [+feucht+]" expands to "Zunge blass " followed by the Neu tag, "feucht" and "</span>".
    Erwartet.replace(QStringLiteral("[+"), QString::fromLatin1(Neu)).replace(QStringLiteral("+]"), QStringLiteral("</span>"));
    Erwartet.replace(QStringLiteral("[-"), QString::fromLatin1(Weg)).replace(QStringLiteral("-]"), QStringLiteral("</s>"));
    EXPECT_EQ(TfmAenderungsverlauf::Vergleich(QString::fromUtf8(GetParam().Vorher), QString::fromUtf8(GetParam().Nachher))
                  .toStdString(),
              Erwartet.toStdString());
}

// In WortWeg the space after the removed word falls inside the struck run, in WortErsetzt the
// removed word comes before the added one, and Zeilen expects a line break as "<br>".
INSTANTIATE_TEST_SUITE_P(
    Faelle, Vergleich,
    ::testing::Values(TVergleichsfall{"Gleich", "Zunge blass", "Zunge blass", "Zunge blass"},
                      TVergleichsfall{"WortHinzu", "Zunge blass", "Zunge blass feucht", "Zunge blass [+feucht+]"},
                      TVergleichsfall{"WortWeg", "Zunge blass feucht", "Zunge feucht", "Zunge [-blass -]feucht"},
                      TVergleichsfall{"WortErsetzt", "Puls schwach", "Puls kräftig", "Puls [-schwach-][+kräftig+]"},
                      TVergleichsfall{"AusLeer", "", "neu", "[+neu+]"},
                      TVergleichsfall{"ZuLeer", "alt", "", "[-alt-]"},
                      // Typed text is shown, never run as markup.
                      TVergleichsfall{"Markup", "a", "a <b>&", "a [+&lt;b&gt;&amp;+]"},
                      TVergleichsfall{"Zeilen", "a\nb", "a\nc", "a<br>[-b-][+c+]"}),
    KeloTest::PrintedName());

// Builds one stored version whose content holds a single "Befund" field; the dialog maps that
// field to its row label.
Aenderungsverlauf::TVersion Version(const char *Aktion, const char *Benutzer, const QDateTime &Zeitpunkt, const char *Text)
{
    Aenderungsverlauf::TVersion V;
    V.Aktion = QString::fromUtf8(Aktion);
    V.Benutzer = QString::fromUtf8(Benutzer);
    V.Zeitpunkt = Zeitpunkt;
    V.Inhalt = QJsonObject{{QStringLiteral("Befund"), QString::fromUtf8(Text)}};
    return V;
}

// Each cell holds a QLabel with rich text; parsing row 0's HTML through QTextDocument gives the
// visible words with the highlight and strike tags gone.
QString Klartext(const QTableWidget &Tabelle, int Spalte)
{
    QTextDocument Dokument;
    Dokument.setHtml(static_cast<QLabel *>(Tabelle.cellWidget(0, Spalte))->text());
    return Dokument.toPlainText();
}

// The versions in order, each headed by when it ended and who ended it; the
// current text last. A text the window replaced (deleted and written anew)
// reads as changed; only the last deletion of an entry that is gone reads
// as deleted.
TEST(Aenderungsverlaufsdialog, ShowsEveryVersionInOrderWithTheCurrentTextLast)
{
    const QDateTime T1(QDate(2026, 12, 1), QTime(9, 5)), T2(QDate(2026, 12, 8), QTime(17, 30));
    {
        // The field map pairs the JSON key "Befund" with the row label "Zunge"; two versions plus
        // the current content give three columns.
        TfmAenderungsverlauf Dialog(nullptr, QStringLiteral("Befund \u201EZunge\u201C"),
                                    {Version("Gel\u00F6scht", "Anna", T1, "blass"), Version("Ge\u00E4ndert", "Ben", T2, "blass feucht")},
                                    {{QStringLiteral("Befund"), QStringLiteral("Zunge")}},
                                    QJsonObject{{QStringLiteral("Befund"), QStringLiteral("rot feucht")}});
        const QTableWidget &T = *Dialog.Tabelle();
        ASSERT_EQ(T.columnCount(), 3);
        EXPECT_EQ(T.horizontalHeaderItem(0)->text(), QStringLiteral("bis 01.12.2026 09:05\nge\u00E4ndert von Anna"));
        EXPECT_EQ(T.horizontalHeaderItem(1)->text(), QStringLiteral("bis 08.12.2026 17:30\nge\u00E4ndert von Ben"));
        EXPECT_EQ(T.horizontalHeaderItem(2)->text(), QStringLiteral("jetzt"));
        EXPECT_EQ(T.verticalHeaderItem(0)->text(), QStringLiteral("Zunge"));
        EXPECT_EQ(Klartext(T, 0), QStringLiteral("blass"));
        EXPECT_EQ(Klartext(T, 1), QStringLiteral("blass feucht"));
        EXPECT_EQ(Klartext(T, 2), QStringLiteral("blass rot feucht"));  // "blass" struck through, "rot" added
    }
    // With an empty current object the last column reports the entry as deleted instead of showing
    // a diff.
    TfmAenderungsverlauf Weg(nullptr, QStringLiteral("Befund"), {Version("Gel\u00F6scht", "Clara", T2, "blass")},
                             {{QStringLiteral("Befund"), QStringLiteral("Zunge")}}, QJsonObject());
    ASSERT_EQ(Weg.Tabelle()->columnCount(), 2);
    EXPECT_EQ(Weg.Tabelle()->horizontalHeaderItem(0)->text(), QStringLiteral("bis 08.12.2026 17:30\ngel\u00F6scht von Clara"));
    EXPECT_EQ(Weg.Tabelle()->horizontalHeaderItem(1)->text(), QStringLiteral("jetzt\ngel\u00F6scht"));
    EXPECT_EQ(Klartext(*Weg.Tabelle(), 1), QStringLiteral("gel\u00F6scht"));
}

} // namespace
