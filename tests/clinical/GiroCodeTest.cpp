/*
 * Checks that GiroCode::Text turns a payee, an amount in cents and a reference into the eleven
 * newline-separated fields of a credit-transfer code, or into an empty text when no code may be
 * printed. It also checks that GiroCode::Bild draws that text as a square picture that zbarimg
 * reads back byte for byte. Each table row is one TTextCase or TBildCase run through a
 * parameterized suite, and it is named by its Name field through PrintTo and the name lambda. The
 * picture cases build their text first, so Bild is only given text that Text produced. The
 * read-back step is skipped where zbarimg is not installed, but the size and margin checks still
 * run.
 */
#include "clinical/GiroCode.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// --- the text of the code -------------------------------------------------------------------

struct TTextCase
{
    // Also becomes the test's name through the lambda closing INSTANTIATE_TEST_SUITE_P, so it must
    // be unique in the table and hold only letters, digits and underscores.
    const char *Name;
    TZahlungsempfaenger Empfaenger;
    // The amount in cents: 12345 must come out as "EUR123.45", always with a point and two
    // decimals.
    qint64 Cent;
    const char *Referenz;
    // The eleven fields; empty when no code may be printed.
    QStringList Felder;
};

void PrintTo(const TTextCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

// Builds the expected lines in their fixed order: four constant header fields, then BIC, name,
// IBAN and amount, two empty fields, and the reference. Because the reference is the eleventh and
// last element, a trailing newline in the text would add a twelfth, empty element and fail the
// comparison.
QStringList Felder(const char *Bic, const char *Name, const char *Iban, const char *Betrag, const char *Referenz)
{
    return {QStringLiteral("BCD"), QStringLiteral("002"), QStringLiteral("1"), QStringLiteral("SCT"),
            QString::fromUtf8(Bic), QString::fromUtf8(Name), QString::fromUtf8(Iban), QString::fromUtf8(Betrag),
            QString(), QString(), QString::fromUtf8(Referenz)};
}

// The arguments go into the payee's brace initializer in the order name, IBAN, BIC, which is how
// every table row passes them.
TZahlungsempfaenger Empfaenger(const char *Name, const char *Iban, const char *Bic)
{
    return {QString::fromUtf8(Name), QString::fromUtf8(Iban), QString::fromUtf8(Bic)};
}

// Muster carries the grouping spaces a payee may type; MusterKompakt is the same IBAN as every
// expected text holds it, with the spaces removed.
const char *const Muster = "DE89 3704 0044 0532 0130 00";
const char *const MusterKompakt = "DE89370400440532013000";

class GiroCodeText : public ::testing::TestWithParam<TTextCase>
{
};

TEST_P(GiroCodeText, HoldsTheFieldsOfACreditTransfer)
{
    const TTextCase &Case = GetParam();
    const QByteArray Text = GiroCode::Text(Case.Empfaenger, Case.Cent, QString::fromUtf8(Case.Referenz));
    // An empty Felder list marks a row where Text must refuse; if it does not, the bytes it
    // produced are printed.
    if (Case.Felder.isEmpty()) {
        EXPECT_TRUE(Text.isEmpty()) << Text.toStdString();
        return;
    }
    // The text is split on '\n' only, so a '\r' left by CRLF separators would stick to the fields;
    // it is also ruled out on its own below.
    EXPECT_EQ(QString::fromUtf8(Text).split(QLatin1Char('\n')), Case.Felder);
    EXPECT_FALSE(Text.contains('\r'));
    // The limit is counted on the UTF-8 bytes, so each umlaut in a name or reference takes two of
    // the 331.
    EXPECT_LE(Text.size(), 331);
}

// Worked amounts: 5000 cents gives EUR50.00, 1 gives EUR0.01 and 113767 gives EUR1137.67 with no
// thousands separator. 99999999999 gives EUR999999999.99, the highest; one cent more, zero or a
// credit gives no code. The BIC "COBA" is dropped, and "coba de ff" is upper-cased with its spaces
// removed to COBADEFF. A blank name refuses the code, and a newline in a name becomes a space. The
// long name is cut to its first 70 characters, ending "Erika Mu", where ü counts as one character
// though it is two bytes.
INSTANTIATE_TEST_SUITE_P(
    GiroCode, GiroCodeText,
    ::testing::Values(
        TTextCase{"BetragMitCent", Empfaenger("Erika Mustermann", Muster, "COBADEFFXXX"), 12345, "2026-17",
                  Felder("COBADEFFXXX", "Erika Mustermann", MusterKompakt, "EUR123.45", "2026-17")},
        TTextCase{"GanzeEuro", Empfaenger("Erika Mustermann", Muster, "COBADEFF"), 5000, "1",
                  Felder("COBADEFF", "Erika Mustermann", MusterKompakt, "EUR50.00", "1")},
        TTextCase{"EinCent", Empfaenger("Erika Mustermann", Muster, ""), 1, "R-1",
                  Felder("", "Erika Mustermann", MusterKompakt, "EUR0.01", "R-1")},
        TTextCase{"TausenderOhneTrennzeichen", Empfaenger("Erika Mustermann", Muster, ""), 113767, "2026-0815",
                  Felder("", "Erika Mustermann", MusterKompakt, "EUR1137.67", "2026-0815")},
        TTextCase{"Hoechstbetrag", Empfaenger("Erika Mustermann", Muster, ""), 99999999999, "9",
                  Felder("", "Erika Mustermann", MusterKompakt, "EUR999999999.99", "9")},
        TTextCase{"UeberDemHoechstbetragKeinCode", Empfaenger("Erika Mustermann", Muster, ""), 100000000000, "9", {}},
        TTextCase{"NichtsZuZahlenKeinCode", Empfaenger("Erika Mustermann", Muster, ""), 0, "9", {}},
        TTextCase{"GuthabenKeinCode", Empfaenger("Erika Mustermann", Muster, ""), -500, "9", {}},
        TTextCase{"UmlauteImNamen", Empfaenger("Jürgen Weiß-Öztürk", Muster, "COBADEFFXXX"), 4250, "2026-3",
                  Felder("COBADEFFXXX", "Jürgen Weiß-Öztürk", MusterKompakt, "EUR42.50", "2026-3")},
        TTextCase{"OhneBICErlaubt", Empfaenger("Praxis Weiß", Muster, ""), 999, "17",
                  Felder("", "Praxis Weiß", MusterKompakt, "EUR9.99", "17")},
        TTextCase{"UngueltigeBICWeggelassen", Empfaenger("Praxis Weiß", Muster, "COBA"), 999, "17",
                  Felder("", "Praxis Weiß", MusterKompakt, "EUR9.99", "17")},
        TTextCase{"BICMitLeerzeichenKlein", Empfaenger("Praxis Weiß", Muster, "coba de ff"), 999, "17",
                  Felder("COBADEFF", "Praxis Weiß", MusterKompakt, "EUR9.99", "17")},
        TTextCase{"OhneIBANKeinCode", Empfaenger("Erika Mustermann", "", "COBADEFFXXX"), 12345, "1", {}},
        TTextCase{"FalschePruefzifferKeinCode", Empfaenger("Erika Mustermann", "DE88 3704 0044 0532 0130 00", ""),
                  12345, "1", {}},
        TTextCase{"VertauschteZiffernKeinCode", Empfaenger("Erika Mustermann", "DE89 3704 0044 0532 0103 00", ""),
                  12345, "1", {}},
        TTextCase{"PlatzhalterDerAuslieferungKeinCode",
                  Empfaenger("Erika Mustermann", "DE00 0000 0000 0000 0000 00", "MUSTDEXXXXX"), 12345, "1", {}},
        TTextCase{"IBANKleingeschrieben", Empfaenger("Erika Mustermann", "de89370400440532013000", ""), 100, "1",
                  Felder("", "Erika Mustermann", MusterKompakt, "EUR1.00", "1")},
        TTextCase{"OesterreichischeIBAN", Empfaenger("Erika Mustermann", "AT61 1904 3002 3457 3201", ""), 100, "1",
                  Felder("", "Erika Mustermann", "AT611904300234573201", "EUR1.00", "1")},
        TTextCase{"OhneNameKeinCode", Empfaenger("  ", Muster, ""), 100, "1", {}},
        TTextCase{"ZeilenumbruchImNamen", Empfaenger("Praxis Weiß\nHeilpraktikerin", Muster, ""), 100, "1",
                  Felder("", "Praxis Weiß Heilpraktikerin", MusterKompakt, "EUR1.00", "1")},
        TTextCase{"LangerNameGekuerzt",
                  Empfaenger("Gemeinschaftspraxis für Traditionelle Chinesische Medizin Dr. Erika Mustermann-Lüdenscheid",
                             Muster, ""),
                  100, "1",
                  Felder("", "Gemeinschaftspraxis für Traditionelle Chinesische Medizin Dr. Erika Mu", MusterKompakt,
                         "EUR1.00", "1")}),
    [](const ::testing::TestParamInfo<TTextCase> &Info) { return std::string(Info.param.Name); });

// --- the picture read back -------------------------------------------------------------------

// The text of every code zbarimg finds in the picture file, as raw bytes.
QByteArray Gelesen(const QString &Datei)
{
    // --raw prints only the decoded data and -Sbinary asks for its bytes without text conversion,
    // so umlauts come back exactly as encoded.
    QProcess Process;
    Process.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"),
                                              QStringLiteral("-Sbinary"), Datei});
    // After 60 seconds without an exit the read gives up with an empty array, which fails the
    // comparison instead of hanging the test.
    if (!Process.waitForFinished(60000))
        return QByteArray();
    return Process.readAllStandardOutput();
}

struct TBildCase
{
    const char *Name;
    TZahlungsempfaenger Empfaenger;
    qint64 Cent;
    const char *Referenz;
    // The edge of one module in pixels; the margin and first-module checks below scale with it.
    int ModulPixel;
};

void PrintTo(const TBildCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class GiroCodeBild : public ::testing::TestWithParam<TBildCase>
{
};

TEST_P(GiroCodeBild, ReadsBackToItsText)
{
    const TBildCase &Case = GetParam();
    const QByteArray Text = GiroCode::Text(Case.Empfaenger, Case.Cent, QString::fromUtf8(Case.Referenz));
    ASSERT_FALSE(Text.isEmpty());
    // Bild is only reached with a non-empty text; an empty one gives a null image, as
    // NoTextNoPicture shows.
    const QImage Bild = GiroCode::Bild(Text, Case.ModulPixel);
    ASSERT_FALSE(Bild.isNull());
    EXPECT_EQ(Bild.width(), Bild.height());
    // Four white modules around the code.
    EXPECT_EQ(Bild.pixelColor(4 * Case.ModulPixel - 1, 4 * Case.ModulPixel - 1), QColor(Qt::white));
    // With ModulPixel 4 the margin covers pixels 0 to 15, so (15,15) must be white and (16,16),
    // the code's top-left module, black.
    EXPECT_EQ(Bild.pixelColor(4 * Case.ModulPixel, 4 * Case.ModulPixel), QColor(Qt::black));
    // The size and margin checks above do not need zbarimg; only the read-back below is skipped
    // without it.
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed: the code is not read back";
    // The folder and the picture in it are removed when Ordner goes out of scope.
    QTemporaryDir Ordner;
    const QString Datei = Ordner.filePath(QStringLiteral("girocode.png"));
    ASSERT_TRUE(Bild.save(Datei));
    QByteArray Ergebnis = Gelesen(Datei);
    // zbarimg ends its output with a newline; one is chopped only when the text itself does not
    // end in '\n'.
    if (Ergebnis.endsWith('\n') && !Text.endsWith('\n'))
        Ergebnis.chop(1);
    // The texts are compared as lists of lines, so a mismatch is reported field by field.
    EXPECT_EQ(QString::fromUtf8(Ergebnis).split(QLatin1Char('\n')), QString::fromUtf8(Text).split(QLatin1Char('\n')));
}

// LangeAngaben puts the highest amount, a long name, an Austrian IBAN, a BIC and a long reference
// with umlauts into one picture at 2 pixels per module, the densest picture read back.
INSTANTIATE_TEST_SUITE_P(
    GiroCode, GiroCodeBild,
    ::testing::Values(TBildCase{"MitBIC", Empfaenger("Erika Mustermann", Muster, "COBADEFFXXX"), 12345, "2026-17", 4},
                      TBildCase{"UmlauteOhneBIC", Empfaenger("Jürgen Weiß-Öztürk", Muster, ""), 113767, "2026-0815", 3},
                      TBildCase{"LangeAngaben",
                                Empfaenger("Gemeinschaftspraxis für Traditionelle Chinesische Medizin Dr. Erika",
                                           "AT61 1904 3002 3457 3201", "BKAUATWWXXX"),
                                99999999999, "Rechnung 2026-0815 vom 01.12.2026, Patientin Käthe Bäumer", 2}),
    [](const ::testing::TestParamInfo<TBildCase> &Info) { return std::string(Info.param.Name); });

TEST(GiroCodeBildTest, NoTextNoPicture)
{
    // Called with Bild's default module size; an empty text must give a null QImage rather than an
    // empty code.
    EXPECT_TRUE(GiroCode::Bild(QByteArray()).isNull());
}

} // namespace
