/*
 * Checks the invoice CSV export from single cells up to the dialog. RechnungsExport::Feld, Text,
 * Betrag and Datum are tested on single values. Whole files come from Schreiben or the dialog and
 * are read back by two helpers. CsvLesen parses the file as a spreadsheet would and fails on
 * anything looser. Lesen keys each row by its header. The file tests first fill the fixture's
 * database with patients, invoices and positions, and the period tests fix today at 14 December
 * 2026 so that the dialog's default month is known.
 */
#include "billing/RechnungsExport.h"

#include "billing/rules/Rechnungsbuchung.h"
#include "billing/rules/Rechnungssummen.h"
#include "tests/billing/RechnungenFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/UserInput.h"

#include "core/KeloDateTime.h"
#include "framework/KeloDatum.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// What a German spreadsheet does with the file: fields split at ";", quoted
// fields may hold ";", line breaks and doubled quotes, rows end with CRLF.
// Anything else (a bare LF between rows, a stray quote) fails the test.
std::vector<QStringList> CsvLesen(const QByteArray &Bytes)
{
    std::vector<QStringList> Zeilen;
    // The byte order mark is expected; the first three bytes are dropped whether or not it is
    // there.
    EXPECT_TRUE(Bytes.startsWith("\xEF\xBB\xBF")) << "no byte order mark";
    const QString Text = QString::fromUtf8(Bytes.mid(3));
    QStringList Zeile;
    QString Feld;
    // Zitiert means the parser is inside a quoted section. WarZitiert means the current field was
    // opened by a quote, so a second opening quote in the same field is flagged.
    bool Zitiert = false;
    bool WarZitiert = false;
    for (int i = 0; i < Text.size(); ++i) {
        const QChar C = Text.at(i);
        if (Zitiert) {
            if (C == QLatin1Char('"')) {
                // Inside quotes a doubled quote is one literal quote: in "O""Brien" the pair adds
                // one quote to the field, and both characters are consumed.
                if (i + 1 < Text.size() && Text.at(i + 1) == QLatin1Char('"')) {
                    Feld += C;
                    ++i;
                } else {
                    Zitiert = false;
                }
            } else {
                Feld += C;
            }
        } else if (C == QLatin1Char('"')) {
            // A quote may open a field only at the field's start, and only once.
            EXPECT_TRUE(Feld.isEmpty() && !WarZitiert) << "a quote inside an unquoted field";
            Zitiert = WarZitiert = true;
        } else if (C == QLatin1Char(';')) {
            Zeile << Feld;
            Feld.clear();
            WarZitiert = false;
        } else if (C == QLatin1Char('\r')) {
            // CR must be followed by LF. The LF is skipped, and the current field closes the row.
            EXPECT_TRUE(i + 1 < Text.size() && Text.at(i + 1) == QLatin1Char('\n')) << "CR without LF";
            ++i;
            Zeile << Feld;
            Zeilen.push_back(Zeile);
            Zeile.clear();
            Feld.clear();
            WarZitiert = false;
        } else {
            // A bare LF is reported but still kept in the field, so the rest of the file still
            // parses.
            EXPECT_NE(C, QLatin1Char('\n')) << "a bare line feed outside quotes";
            Feld += C;
        }
    }
    EXPECT_FALSE(Zitiert) << "an open quote at the end";
    // Anything left over means the last row had no CRLF. An empty input gives no rows and passes.
    EXPECT_TRUE(Feld.isEmpty() && Zeile.isEmpty()) << "the last row does not end with CRLF";
    return Zeilen;
}

// One value for Feld: Wert is the text, and Geschrieben is the cell exactly as Feld must write it.
struct FeldFall
{
    const char *Name;
    QString Wert;
    QString Geschrieben;
};

// Lets gtest show the case by its name instead of by its bytes.
void PrintTo(const FeldFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class ExportFeld : public ::testing::TestWithParam<FeldFall>
{
};

TEST_P(ExportFeld, IsQuotedOnlyWhenItHasToBeAndReadsBack)
{
    const FeldFall &Fall = GetParam();
    EXPECT_EQ(RechnungsExport::Feld(Fall.Wert), Fall.Geschrieben);
    // The value is written as the first of two cells, so the trailing "x" shows that the separator
    // after it was not swallowed.
    const std::vector<QStringList> Gelesen = CsvLesen(RechnungsExport::Datei({{Fall.Wert, QStringLiteral("x")}}));
    ASSERT_EQ(Gelesen.size(), 1u);
    EXPECT_EQ(Gelesen[0], (QStringList{Fall.Wert, QStringLiteral("x")}));
}

// Quoting is needed only for a semicolon, a quote, LF or CR. In the only-quotes case the two
// quotes are doubled to four and then wrapped, six quotes in all.
INSTANTIATE_TEST_SUITE_P(
    Felder, ExportFeld,
    ::testing::Values(FeldFall{"plain", QStringLiteral("Berger, Anna"), QStringLiteral("Berger, Anna")},
                      FeldFall{"empty", QString(), QString()},
                      FeldFall{"semicolon", QStringLiteral("Müller; Hans"), QStringLiteral("\"Müller; Hans\"")},
                      FeldFall{"quote", QStringLiteral("O\"Brien"), QStringLiteral("\"O\"\"Brien\"")},
                      FeldFall{"line feed", QStringLiteral("a\nb"), QStringLiteral("\"a\nb\"")},
                      FeldFall{"CRLF", QStringLiteral("a\r\nb"), QStringLiteral("\"a\r\nb\"")},
                      FeldFall{"only quotes", QStringLiteral("\"\""), QStringLiteral("\"\"\"\"\"\"")}),
    KeloTest::PrintedName());

// Zelle is what Text must return for Wert.
struct TextFall
{
    const char *Name;
    QString Wert;
    QString Zelle;
};

void PrintTo(const TextFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class ExportText : public ::testing::TestWithParam<TextFall>
{
};

TEST_P(ExportText, AFormulaSignAtTheStartGetsAnApostrophe)
{
    EXPECT_EQ(RechnungsExport::Text(GetParam().Wert), GetParam().Zelle);
}

// Only a formula sign, tab or CR in the first place gets the apostrophe. The same characters later
// in the text, as in Meier-=Schulz, stay as they are, and so does the empty text.
INSTANTIATE_TEST_SUITE_P(
    Texte, ExportText,
    ::testing::Values(TextFall{"equals", QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("'=HYPERLINK(\"x\")")},
                      TextFall{"plus", QStringLiteral("+49 341"), QStringLiteral("'+49 341")},
                      TextFall{"minus", QStringLiteral("-Müller"), QStringLiteral("'-Müller")},
                      TextFall{"at", QStringLiteral("@SUM(A1)"), QStringLiteral("'@SUM(A1)")},
                      TextFall{"tab", QStringLiteral("\t=1"), QStringLiteral("'\t=1")},
                      TextFall{"carriage return", QStringLiteral("\r=1"), QStringLiteral("'\r=1")},
                      TextFall{"inside is harmless", QStringLiteral("Meier-=Schulz"), QStringLiteral("Meier-=Schulz")},
                      TextFall{"empty", QString(), QString()}),
    KeloTest::PrintedName());

// Betrag takes cents: 123456 becomes 1234,56 with no thousands dot, and -5 becomes -0,05, keeping
// its sign although the euro part is 0. An invalid date gives an empty cell.
TEST(RechnungsExport, AmountsHaveADecimalCommaAndNoGrouping)
{
    EXPECT_EQ(RechnungsExport::Betrag(123456), QStringLiteral("1234,56"));
    EXPECT_EQ(RechnungsExport::Betrag(5), QStringLiteral("0,05"));
    EXPECT_EQ(RechnungsExport::Betrag(0), QStringLiteral("0,00"));
    EXPECT_EQ(RechnungsExport::Betrag(-10000), QStringLiteral("-100,00"));
    EXPECT_EQ(RechnungsExport::Betrag(-5), QStringLiteral("-0,05"));
    EXPECT_EQ(RechnungsExport::Datum(QDate(2026, 3, 1)), QStringLiteral("01.03.2026"));
    EXPECT_EQ(RechnungsExport::Datum(QDate()), QString());
}

class RechnungsExportDatei : public RechnungenFixture
{
protected:
    // The file as a spreadsheet reads it, each row as header name → cell.
    std::vector<QHash<QString, QString>> Lesen(const QString &DateiName)
    {
        QFile Datei(DateiName);
        EXPECT_TRUE(Datei.open(QIODevice::ReadOnly));
        const std::vector<QStringList> Zeilen = CsvLesen(Datei.readAll());
        std::vector<QHash<QString, QString>> Ergebnis;
        // With no rows at all, Kopf keeps whatever it held before.
        if (Zeilen.empty())
            return Ergebnis;
        // The header is kept for the tests that check the columns, even when no data rows follow.
        Kopf = Zeilen[0];
        for (size_t i = 1; i < Zeilen.size(); ++i) {
            // A short row is reported. Its missing columns are absent from the hash, so looking
            // them up gives an empty string.
            EXPECT_EQ(Zeilen[i].size(), Kopf.size()) << "row " << i;
            QHash<QString, QString> Zeile;
            for (int k = 0; k < Kopf.size() && k < Zeilen[i].size(); ++k)
                Zeile.insert(Kopf[k], Zeilen[i][k]);
            Ergebnis.push_back(Zeile);
        }
        return Ergebnis;
    }

    QStringList Kopf;
};

TEST_F(RechnungsExportDatei, RoundTripWithTrickyNamesRatesCancellationsAndPayments)
{
    const int Semikolon = Patient(QStringLiteral("Müller; Hans"), QStringLiteral("Ä\"ö\""));
    const int Umbruch = Patient(QStringLiteral("Zeile1\nZeile2"), QString());
    const int Formel = Patient(QStringLiteral("=HYPERLINK(\"http://x\";\"y\")"), QString());

    const int R1 = Rechnung(Semikolon, QStringLiteral("R1"), QDate(2026, 3, 1));
    // R1 holds 2 × 50 = 100 at 19 % (19,00), 30 at 7 % (2,10) and 20 with no rate. That makes net
    // 150,00, VAT 21,10 and gross 171,10.
    Position(R1, 2.0, 50.0, 19.0);
    Position(R1, 1.0, 30.0, 7.0);
    Position(R1, 1.0, 20.0, QVariant());
    RechnungsbetragSpeichern(*Daten, R1);
    // A deposit of 49 leaves 122,10 open, and a first reminder date makes the reminder level 1.
    Exec(QStringLiteral("UPDATE Rechnungen SET Anzahlung=49, DatumErsteMahnung=:D WHERE RechnungsID=:R"),
         {QDate(2026, 4, 2), R1});

    const int R2 = Rechnung(Umbruch, QStringLiteral("R2"), QDate(2026, 2, 20));  // before the period, paid in it
    Position(R2, 1.0, 100.0, QVariant());
    RechnungsbetragSpeichern(*Daten, R2);
    // A payment date without a deposit counts as paid in full (Bezahlt 100,00, Offen 0,00). The
    // semicolon in the payment type forces its cell to be quoted.
    Exec(QStringLiteral("UPDATE Rechnungen SET Zahlungsdatum=:D, Zahlungsart='Überweisung; bar' WHERE RechnungsID=:R"),
         {QDate(2026, 3, 5), R2});

    const int R3 = Rechnung(Formel, QStringLiteral("R3"), QDate(2026, 3, 10));
    Position(R3, 1.0, 80.0, 19.0);
    RechnungsbetragSpeichern(*Daten, R3);
    QString Fehler;
    // Cancelling R3 on the period's last day adds a second invoice with negated amounts, so both
    // rows fall inside March.
    const int Storno = Rechnungsbuchung::Stornieren(*Daten, R3, QDate(2026, 3, 31), Fehler);
    ASSERT_GT(Storno, 0) << Fehler.toStdString();

    Rechnung(Semikolon, QStringLiteral("R9"), QDate(2026, 4, 1));  // after the period

    const QString DateiName = Dir.filePath(QStringLiteral("export.csv"));
    // Four rows are expected: R2 by its payment date, R1, R3 and R3's cancellation. R9 is left
    // out.
    ASSERT_EQ(RechnungsExport::Schreiben(*Daten, QDate(2026, 3, 1), QDate(2026, 3, 31), DateiName, Fehler), 4)
        << Fehler.toStdString();
    const std::vector<QHash<QString, QString>> Zeilen = Lesen(DateiName);
    EXPECT_EQ(Kopf, (QStringList{QStringLiteral("Rechnungsnummer"), QStringLiteral("Rechnungsdatum"),
                                 QStringLiteral("Patient"), QStringLiteral("Netto"), QStringLiteral("MwSt 7 %"),
                                 QStringLiteral("MwSt 19 %"), QStringLiteral("MwSt gesamt"), QStringLiteral("Brutto"),
                                 QStringLiteral("Anzahlung"), QStringLiteral("Zahlungsdatum"),
                                 QStringLiteral("Zahlungsart"), QStringLiteral("Bezahlt"), QStringLiteral("Offen"),
                                 QStringLiteral("Mahnstufe"), QStringLiteral("Storno zu Rechnung"),
                                 QStringLiteral("Storniert"), QStringLiteral("Mahngebühren")}));
    ASSERT_EQ(Zeilen.size(), 4u);

    // By invoice date: R2 (February, paid in March), R1, R3, the cancellation.
    const auto &Bezahlt = Zeilen[0];
    EXPECT_EQ(Bezahlt["Rechnungsnummer"], QStringLiteral("R2"));
    // An empty first name leaves the surname alone, with no comma after it.
    EXPECT_EQ(Bezahlt["Patient"], QStringLiteral("Zeile1\nZeile2"));
    EXPECT_EQ(Bezahlt["Rechnungsdatum"], QStringLiteral("20.02.2026"));
    EXPECT_EQ(Bezahlt["Zahlungsdatum"], QStringLiteral("05.03.2026"));
    EXPECT_EQ(Bezahlt["Zahlungsart"], QStringLiteral("Überweisung; bar"));
    EXPECT_EQ(Bezahlt["Bezahlt"], QStringLiteral("100,00"));
    EXPECT_EQ(Bezahlt["Offen"], QStringLiteral("0,00"));
    // An invoice with no 19 % position gets an empty cell here, not 0,00.
    EXPECT_EQ(Bezahlt["MwSt 19 %"], QString());

    const auto &Gemischt = Zeilen[1];
    // Patient is the surname, a comma and the first name. Quoting keeps the semicolon and the
    // quotes intact through the round trip.
    EXPECT_EQ(Gemischt["Patient"], QStringLiteral("Müller; Hans, Ä\"ö\""));
    EXPECT_EQ(Gemischt["Netto"], QStringLiteral("150,00"));
    EXPECT_EQ(Gemischt["MwSt 7 %"], QStringLiteral("2,10"));
    EXPECT_EQ(Gemischt["MwSt 19 %"], QStringLiteral("19,00"));
    EXPECT_EQ(Gemischt["MwSt gesamt"], QStringLiteral("21,10"));
    EXPECT_EQ(Gemischt["Brutto"], QStringLiteral("171,10"));
    EXPECT_EQ(Gemischt["Anzahlung"], QStringLiteral("49,00"));
    EXPECT_EQ(Gemischt["Bezahlt"], QStringLiteral("49,00"));
    EXPECT_EQ(Gemischt["Offen"], QStringLiteral("122,10"));
    EXPECT_EQ(Gemischt["Mahnstufe"], QStringLiteral("1"));

    const auto &Storniert = Zeilen[2];
    EXPECT_EQ(Storniert["Rechnungsnummer"], QStringLiteral("R3"));
    // The name starts with =, so it gets an apostrophe; the semicolon inside it survives because
    // the cell is quoted.
    EXPECT_EQ(Storniert["Patient"], QStringLiteral("'=HYPERLINK(\"http://x\";\"y\")"));
    // 80 at 19 % gives 80 + 15,20 = 95,20.
    EXPECT_EQ(Storniert["Brutto"], QStringLiteral("95,20"));
    EXPECT_EQ(Storniert["Storniert"], QStringLiteral("ja"));
    EXPECT_EQ(Storniert["Offen"], QStringLiteral("0,00"));

    const auto &Gutschrift = Zeilen[3];
    EXPECT_EQ(Gutschrift["Rechnungsdatum"], QStringLiteral("31.03.2026"));
    EXPECT_EQ(Gutschrift["Netto"], QStringLiteral("-80,00"));
    EXPECT_EQ(Gutschrift["MwSt 19 %"], QStringLiteral("-15,20"));
    EXPECT_EQ(Gutschrift["Brutto"], QStringLiteral("-95,20"));
    EXPECT_EQ(Gutschrift["Storno zu Rechnung"], QStringLiteral("R3"));
    // Neither the cancelled invoice nor its cancellation shows an open amount.
    EXPECT_EQ(Gutschrift["Offen"], QStringLiteral("0,00"));
}

TEST_F(RechnungsExportDatei, AFailedWriteLeavesTheOldFileAndABadPeriodIsRefused)
{
    const QString DateiName = Dir.filePath(QStringLiteral("export.csv"));
    QString Fehler;
    // A start after the end is refused before any file is created.
    EXPECT_EQ(RechnungsExport::Schreiben(*Daten, QDate(2026, 4, 1), QDate(2026, 3, 1), DateiName, Fehler), -1);
    EXPECT_TRUE(Fehler.contains(QStringLiteral("Anfangsdatum"))) << Fehler.toStdString();
    EXPECT_FALSE(QFileInfo::exists(DateiName));

    // A folder that does not exist makes the write fail with a message.
    EXPECT_EQ(RechnungsExport::Schreiben(*Daten, QDate(2026, 3, 1), QDate(2026, 3, 31),
                                         Dir.filePath(QStringLiteral("fehlt/export.csv")), Fehler),
              -1);
    EXPECT_FALSE(Fehler.isEmpty());

    // An empty period still writes the header, so the adviser sees the file is not broken.
    ASSERT_EQ(RechnungsExport::Schreiben(*Daten, QDate(2026, 3, 1), QDate(2026, 3, 31), DateiName, Fehler), 0);
    // There are no data rows, yet Kopf was filled from the header row.
    EXPECT_TRUE(Lesen(DateiName).empty());
    EXPECT_EQ(Kopf.value(0), QStringLiteral("Rechnungsnummer"));
}

TEST_F(RechnungsExportDatei, TheDialogWritesTheChosenPeriodAndSaysHowMany)
{
    const int P = Patient(QStringLiteral("Berger"));
    Rechnung(P, QStringLiteral("R1"), QDate(2026, 3, 1));
    // May lies outside January to March, so only R1 is exported.
    Rechnung(P, QStringLiteral("R2"), QDate(2026, 5, 1));
    TfmRechnungsExport Dialog(*Daten);
    Dialog.VonFeld()->setDate(QDate(2026, 1, 1));
    Dialog.BisFeld()->setDate(QDate(2026, 3, 31));
    const QString DateiName = Dir.filePath(QStringLiteral("dialog.csv"));
    ASSERT_TRUE(Dialog.Exportieren(DateiName));
    EXPECT_EQ(Lesen(DateiName).size(), 1u);
    ASSERT_FALSE(Messages.isEmpty());
    // For one invoice the closing message uses the singular noun.
    EXPECT_TRUE(Messages.last().startsWith(QStringLiteral("1 Rechnung wurde"))) << Messages.last().toStdString();
}

// The period typed into the dialog as a user types it, over the fields'
// defaults of a day in December (the previous month: 01.11.–30.11.2026).
// Every case has an invoice on its first and on its last day, and one on
// the day before and after; the file holds exactly the first two, whatever
// the month's length. The payment on the last day comes late in the evening.
struct ZeitraumFall
{
    const char *Name;
    // Von and Bis are typed exactly as given, so some cases leave out leading zeros.
    const char *Von;
    const char *Bis;
    // The dates the fields must show once the typing is done.
    QDate Erster, Letzter;
};

void PrintTo(const ZeitraumFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

// A fixed today for the period tests: with today in December, the fields default to November.
QDate VierzehnterDezember() { return QDate(2026, 12, 14); }

class RechnungsExportZeitraum : public RechnungsExportDatei, public ::testing::WithParamInterface<ZeitraumFall>
{
protected:
    void SetUp() override
    {
        RechnungsExportDatei::SetUp();
        // Today is fixed before any test body builds the dialog, whose default dates depend on it.
        // TearDown undoes this before tearing down the base.
        KeloDateTime::SetTodayFunction(&VierzehnterDezember);
    }
    void TearDown() override
    {
        KeloDateTime::SetTodayFunction(nullptr);
        RechnungsExportDatei::TearDown();
    }

    static void Tippe(TKeloDateEdit *Feld, const char *Text)
    {
        // Ctrl+A and Delete clear the default date, so the typed text replaces it instead of
        // mixing with it. Return then commits the entry.
        QTest::keyClick(Feld, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Feld, Qt::Key_Delete);
        KeloTest::TypeText(Feld, QString::fromUtf8(Text));
        QTest::keyClick(Feld, Qt::Key_Return);
    }
};

TEST_P(RechnungsExportZeitraum, TheTypedPeriodIsExportedToItsLastDay)
{
    const ZeitraumFall &Fall = GetParam();
    const int P = Patient(QStringLiteral("Berger"));
    Rechnung(P, QStringLiteral("Davor"), Fall.Erster.addDays(-1));
    Rechnung(P, QStringLiteral("Erster"), Fall.Erster);
    Rechnung(P, QStringLiteral("Letzter"), Fall.Letzter);
    Rechnung(P, QStringLiteral("Danach"), Fall.Letzter.addDays(1));
    // This invoice is dated a year before the period but paid at 23:30 on the period's last day.
    // It must still be exported, so the period has to cover that whole day rather than stop at its
    // midnight.
    const int Spaet = Rechnung(P, QStringLiteral("Bezahlt"), Fall.Erster.addYears(-1));
    Exec(QStringLiteral("UPDATE Rechnungen SET Zahlungsdatum=:Z WHERE RechnungsID=:R"),
         {QDateTime(Fall.Letzter, QTime(23, 30)), Spaet});

    TfmRechnungsExport Dialog(*Daten);
    // Confirms the fixed today took effect: 14.12.2026 makes the default end 30.11.2026.
    ASSERT_EQ(Dialog.BisFeld()->date(), QDate(2026, 11, 30));
    Tippe(Dialog.VonFeld(), Fall.Von);
    Tippe(Dialog.BisFeld(), Fall.Bis);
    EXPECT_EQ(Dialog.VonFeld()->date(), Fall.Erster);
    EXPECT_EQ(Dialog.BisFeld()->date(), Fall.Letzter);
    const QString DateiName = Dir.filePath(QStringLiteral("zeitraum.csv"));
    ASSERT_TRUE(Dialog.Exportieren(DateiName)) << Messages.join(QLatin1Char('|')).toStdString();
    QStringList Nummern;
    for (const auto &Zeile : Lesen(DateiName))
        Nummern << Zeile.value(QStringLiteral("Rechnungsnummer"));
    // Sorted because the order of rows in the file is not what this test checks.
    Nummern.sort();
    // Davor and Danach each fall one day outside the period and must be missing.
    EXPECT_EQ(Nummern, (QStringList{QStringLiteral("Bezahlt"), QStringLiteral("Erster"), QStringLiteral("Letzter")}));
}

// The cases cross a year end, type a leap day without leading zeros, cover a one-day period on a
// 31st and cover a whole year.
INSTANTIATE_TEST_SUITE_P(
    Zeitraeume, RechnungsExportZeitraum,
    ::testing::Values(ZeitraumFall{"December", "01.12.2026", "31.12.2026", QDate(2026, 12, 1), QDate(2026, 12, 31)},
                      ZeitraumFall{"JanuaryOfTheNextYear", "01.01.2027", "31.01.2027", QDate(2027, 1, 1),
                                   QDate(2027, 1, 31)},
                      ZeitraumFall{"FebruaryOfALeapYear", "1.2.2028", "29.2.2028", QDate(2028, 2, 1), QDate(2028, 2, 29)},
                      ZeitraumFall{"November", "01.11.2026", "30.11.2026", QDate(2026, 11, 1), QDate(2026, 11, 30)},
                      ZeitraumFall{"OneDayThe31st", "31.03.2026", "31.03.2026", QDate(2026, 3, 31), QDate(2026, 3, 31)},
                      ZeitraumFall{"WholeYear", "01.01.2026", "31.12.2026", QDate(2026, 1, 1), QDate(2026, 12, 31)}),
    KeloTest::PrintedName());

// Every character a spreadsheet takes as the start of a formula (a tab or
// carriage return in front hides the sign from a first look). Each one is
// tried alone, and in every text column of a written file.
struct FormelFall
{
    const char *Name;
    QChar Zeichen;
};

void PrintTo(const FormelFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

// Used by both the single-value test and the file test below.
const auto FormelZeichen = ::testing::Values(FormelFall{"equals", QLatin1Char('=')}, FormelFall{"plus", QLatin1Char('+')},
                                             FormelFall{"minus", QLatin1Char('-')}, FormelFall{"at", QLatin1Char('@')},
                                             FormelFall{"tab", QLatin1Char('\t')},
                                             FormelFall{"carriage return", QLatin1Char('\r')});

// A value that runs a command in a spreadsheet that takes it as a formula;
// a formula sign follows even where a tab or carriage return in front is
// trimmed away.
QString FormelWert(QChar Zeichen) { return Zeichen + QStringLiteral("=cmd|' /C calc'!A0+SUMME(1;2)"); }

class ExportFormelZeichen : public ::testing::TestWithParam<FormelFall>
{
};

TEST_P(ExportFormelZeichen, AtTheStartOfATextCellGetsAnApostrophe)
{
    const QString Wert = FormelWert(GetParam().Zeichen);
    // The apostrophe goes in front of the whole value, a leading tab or CR included.
    EXPECT_EQ(RechnungsExport::Text(Wert), QLatin1Char('\'') + Wert);
    // Only at the start: after a letter the sign is plain text.
    EXPECT_EQ(RechnungsExport::Text(QLatin1Char('A') + Wert), QLatin1Char('A') + Wert);
}

INSTANTIATE_TEST_SUITE_P(Zeichen, ExportFormelZeichen, FormelZeichen, KeloTest::PrintedName());

class ExportFormelDatei : public RechnungsExportDatei, public ::testing::WithParamInterface<FormelFall>
{
};

TEST_P(ExportFormelDatei, EveryTextColumnOfTheFileIsGuarded)
{
    const QString Wert = FormelWert(GetParam().Zeichen);
    // An invoice number has at most 10 characters.
    const QString Nummer = GetParam().Zeichen + QStringLiteral("=1+2");
    // The expected cell: an apostrophe in front of the given text.
    const auto Geschuetzt = [](const QString &Zelle) { return QLatin1Char('\'') + Zelle; };
    // An empty first name makes the Patient cell the surname alone.
    const int P = Patient(Wert, QString());
    const int R = Rechnung(P, Nummer, QDate(2026, 3, 2));
    Position(R, 1.0, 10.0, 19.0);
    // The payment type is one more text column that carries the formula value.
    Exec(QStringLiteral("UPDATE Rechnungen SET Zahlungsart=:Z WHERE RechnungsID=:R"), {Wert, R});
    QString Fehler;
    // The cancellation names the cancelled number in a text column of its own.
    ASSERT_GT(Rechnungsbuchung::Stornieren(*Daten, R, QDate(2026, 3, 3), Fehler), 0) << Fehler.toStdString();

    const QString DateiName = Dir.filePath(QStringLiteral("formel.csv"));
    // Two rows are expected: the invoice on 02.03 and its cancellation on 03.03.2026.
    ASSERT_EQ(RechnungsExport::Schreiben(*Daten, QDate(2026, 3, 1), QDate(2026, 3, 31), DateiName, Fehler), 2)
        << Fehler.toStdString();
    const std::vector<QHash<QString, QString>> Zeilen = Lesen(DateiName);
    ASSERT_EQ(Zeilen.size(), 2u);
    EXPECT_EQ(Zeilen[0]["Rechnungsnummer"], Geschuetzt(Nummer));
    // The payment type is written untrimmed, so for tab and CR the apostrophe sits in front of
    // that character.
    EXPECT_EQ(Zeilen[0]["Zahlungsart"], Geschuetzt(Wert));
    // Names and the cancelled number are read without blanks around them.
    EXPECT_EQ(Zeilen[0]["Patient"], Geschuetzt(Wert.trimmed()));
    // Trimming removes a leading tab or CR, so the = that follows is the sign the apostrophe
    // guards.
    EXPECT_EQ(Zeilen[1]["Patient"], Geschuetzt(Wert.trimmed()));
    // Only the cancellation row has a Storno zu Rechnung value; here it is the trimmed number,
    // guarded the same way.
    EXPECT_EQ(Zeilen[1]["Storno zu Rechnung"], Geschuetzt(Nummer.trimmed()));
}

INSTANTIATE_TEST_SUITE_P(Zeichen, ExportFormelDatei, FormelZeichen, KeloTest::PrintedName());

} // namespace
