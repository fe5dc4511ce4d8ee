/*
 * Tests the invoice letter in three layers: how the names of a catalogue entry's item template and
 * list are derived, the five text fields of one entry computed from grouped items, and whole
 * merges on the delivered templates. The merge fixture runs once per file format, "odt" and
 * "docx". It builds a patient with an address, adds an invoice and its items to the database, and
 * merges through Rechnungsbrief::Mischen. It then reads the result document back as plain text.
 * The document opener is replaced by a recorder in SetUp and must be reset in TearDown.
 */
#include "billing/Rechnungsbrief.h"

#include "billing/rules/Rechnungssummen.h"
#include "clinical/KeloOleServer.h"
#include "clinical/Seriendruck.h"
#include "tests/billing/RechnungenFixture.h"
#include "tests/support/CaseNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// --- the names of the position templates and lists -------------------------------------------

struct TNamensFall
{
    const char *Name;
    const char *Vorlage;
    // The catalogue entry whose number goes into the template name.
    int Eintrag;
    const char *Positionsvorlage;  // of entry Eintrag
    // The expected list name, derived from the computed template rather than from the input; empty
    // where no template can be derived.
    const char *Liste;
};

// Lets gtest print a case by its Name alone, found by argument-dependent lookup.
void PrintTo(const TNamensFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class Positionsnamen : public ::testing::TestWithParam<TNamensFall>
{
};

// The list name is derived from the computed template, so an error in the template also shows up
// in the list.
TEST_P(Positionsnamen, PutTheEntryBetweenTheFirstTwoUnderscoresAndDropTheLastPart)
{
    const TNamensFall &Fall = GetParam();
    const QString Vorlage = Rechnungsbrief::Positionsvorlage(QString::fromUtf8(Fall.Vorlage), Fall.Eintrag);
    EXPECT_EQ(Vorlage, QString::fromUtf8(Fall.Positionsvorlage));
    EXPECT_EQ(Rechnungsbrief::Positionsliste(Vorlage), QString::fromUtf8(Fall.Liste));
}

// For example, "Pos_1_A_B.docx" with entry 12 becomes "Pos_12_A_B.docx" because the part between
// the first two underscores of the file name is replaced. Dropping the last part "_B" gives the
// list "Pos_12_A.docx". Names with fewer than two underscores give empty strings.
INSTANTIATE_TEST_SUITE_P(
    Faelle, Positionsnamen,
    ::testing::Values(
        TNamensFall{"Geliefert", "/praxis/DEU/Templates/Rechnungspositionen_1_Vorlage.odt", 3,
                    "/praxis/DEU/Templates/Rechnungspositionen_3_Vorlage.odt",
                    "/praxis/DEU/Templates/Rechnungspositionen_3.odt"},
        TNamensFall{"ZweistelligUndMehrTeile", "Pos_1_A_B.docx", 12, "Pos_12_A_B.docx", "Pos_12_A.docx"},
        // Underscores of the folder do not count.
        TNamensFall{"OrdnerMitUnterstrich", "C:\\Vorlagen_alt\\Liste_1_x.doc", 2, "C:\\Vorlagen_alt\\Liste_2_x.doc",
                    "C:\\Vorlagen_alt\\Liste_2.doc"},
        TNamensFall{"EinsWirdErsetztNichtAngehaengt", "/v/Liste_7_x.odt", 1, "/v/Liste_1_x.odt", "/v/Liste_1.odt"},
        TNamensFall{"OhneUnterstrich", "/v/Rechnung.odt", 2, "", ""},
        TNamensFall{"NurEinUnterstrich", "/v/Ein_Teil.odt", 2, "", ""}),
    KeloTest::PrintedName());

// --- the five fields of a catalogue entry -----------------------------------------------------

TRechnungsposition Pos(int ID, const QDate &Datum, const char *Verweis, const QString &Beschreibung, double Faktor,
                       const char *Einheit, double Betrag, const QVariant &MwSt)
{
    // Only the fields the letter reads are set; MwSt is a QVariant so a test can pass a null rate.
    TRechnungsposition P;
    P.PositionsID = ID;
    P.Datum = Datum;
    P.Verweis = QString::fromUtf8(Verweis);
    P.Beschreibung = Beschreibung;
    P.Faktor = Faktor;
    P.Einheit = QString::fromUtf8(Einheit);
    P.Betrag = Betrag;
    P.MwSt = MwSt;
    return P;
}

QString Wert(const QList<Rechnungsbrief::TFeld> &Felder, const QString &Name)
{
    for (const Rechnungsbrief::TFeld &F : Felder)
        if (F.Name == Name)
            return F.Wert;
    // A marker that no real field holds, so a missing field fails the comparison instead of
    // matching an expected empty value.
    return QStringLiteral("<fehlt>");
}

TEST(Rechnungsbrief, TheFiveFieldsOfAnEntryAddUpToTheCent)
{
    // 80 characters, longer than the 75 the list row keeps.
    const QString Lang = QString(80, QLatin1Char('x'));
    const std::vector<TRechnungsgruppe> Gruppen = Rechnungsgruppen(
        {Pos(1, QDate(2026, 3, 2), "A1", QStringLiteral("Erstanamnese"), 2.3, "", 12.30, 19.0),
         Pos(2, QDate(2026, 3, 9), "B2", Lang, 1.0, "Std.", 30.0, 0.0),
         Pos(3, QDate(2026, 11, 23), "C3", QStringLiteral("Tee"), 1.5, "Pck.", 3.33, 7.0)});
    // Three items of one catalogue entry make a single group.
    ASSERT_EQ(Gruppen.size(), 1u);
    // Entry 1 with no number format gives fields named "Rechnungspositionen1" plus suffixes.
    const QList<Rechnungsbrief::TFeld> Felder = Rechnungsbrief::Eintragsfelder(1, &Gruppen.front(), QString());
    ASSERT_EQ(Felder.size(), 5);
    // Each row has number, date, code, text, factor, unit, unit amount, rate and line amount,
    // tab-separated, with CRLF between rows and none after the last. A 0 % rate shows an empty
    // column. Row 1 is 2.3 × 12,30 = 28,29.
    EXPECT_EQ(Wert(Felder, QStringLiteral("Rechnungspositionen1")),
              QStringLiteral("1\t02.03.2026\tA1\tErstanamnese\t2,3\t\t12,30\t19\t28,29\r\n"
                             "2\t09.03.2026\tB2\t") + Lang.left(75) + QStringLiteral("\t1\tStd.\t30,00\t\t30,00\r\n"
                             "3\t23.11.2026\tC3\tTee\t1,5\tPck.\t3,33\t7\t5,00"));
    // 28,29 + 30,00 + 5,00 (4,995 rounded once, half away from zero).
    EXPECT_EQ(Wert(Felder, QStringLiteral("Rechnungspositionen1_Nettosumme")), QStringLiteral("63,29"));
    // 7 % of 5,00 and 19 % of 28,29, each rounded once per rate.
    EXPECT_EQ(Wert(Felder, QStringLiteral("Rechnungspositionen1_MwStSummen")),
              QStringLiteral("7%: \t0,35\r\n19%: \t5,38"));
    // 63,29 net + 0,35 + 5,38 tax = 69,02.
    EXPECT_EQ(Wert(Felder, QStringLiteral("Rechnungspositionen1_Bruttosumme")), QStringLiteral("69,02"));
    // Month, day and two-digit year twice, then code and unit amount; one-digit months and days
    // are padded with a space.
    EXPECT_EQ(Wert(Felder, QStringLiteral("Rechnungspositionen1_CMS1500")),
              QStringLiteral("3 \t2 \t26\t3 \t2 \t26\tA1\t12,30\r\n"
                             "3 \t9 \t26\t3 \t9 \t26\tB2\t30,00\r\n"
                             "11\t23\t26\t11\t23\t26\tC3\t3,33"));
}

// An amount stored with more than two decimals is read as the cents it shows:
// the line is the factor times the unit amount the patient reads.
TEST(Rechnungsbrief, ALineIsTheFactorTimesTheUnitAmountItShows)
{
    const std::vector<TRechnungsgruppe> Gruppen =
        Rechnungsgruppen({Pos(1, QDate(2026, 3, 2), "K1", QStringLiteral("Kräuter"), 1.5, "g", 3.336, QVariant())});
    const QList<Rechnungsbrief::TFeld> Felder = Rechnungsbrief::Eintragsfelder(3, &Gruppen.front(), QString());
    EXPECT_EQ(Wert(Felder, QStringLiteral("Rechnungspositionen3")),
              QStringLiteral("1\t02.03.2026\tK1\tKräuter\t1,5\tg\t3,34\t\t5,01"));
    EXPECT_EQ(Wert(Felder, QStringLiteral("Rechnungspositionen3_Nettosumme")), QStringLiteral("5,01"));
}

TEST(Rechnungsbrief, AnEntryWithoutItemsHasEmptyListsAndZeroSums)
{
    // No group at all, with a format string that appends "EUR": the lists stay empty and the sums
    // are formatted zeros.
    const QList<Rechnungsbrief::TFeld> Felder =
        Rechnungsbrief::Eintragsfelder(4, nullptr, QStringLiteral("#,##0.00 \"EUR\""));
    EXPECT_EQ(Wert(Felder, QStringLiteral("Rechnungspositionen4")), QString());
    EXPECT_EQ(Wert(Felder, QStringLiteral("Rechnungspositionen4_Nettosumme")), QStringLiteral("0,00 EUR"));
    EXPECT_EQ(Wert(Felder, QStringLiteral("Rechnungspositionen4_MwStSummen")), QString());
    EXPECT_EQ(Wert(Felder, QStringLiteral("Rechnungspositionen4_Bruttosumme")), QStringLiteral("0,00 EUR"));
    EXPECT_EQ(Wert(Felder, QStringLiteral("Rechnungspositionen4_CMS1500")), QString());
}

// --- the whole letter on the delivered templates ------------------------------------------------

class RechnungsbriefMischen : public RechnungenFixture, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        RechnungenFixture::SetUp();
        // The recorder notes every path and reports success, so tests can check which document a
        // merge opened.
        TWordOLE::SetOpener([this](const QString &Pfad) {
            Geoeffnet << Pfad;
            return true;
        });
        Vorlagen = QDir(Dir.filePath(QStringLiteral("Daten/DEU/Templates")));
        P = Patient(QStringLiteral("Berger"), QStringLiteral("Anna"));
        Exec(QStringLiteral("UPDATE Patienten SET Strasse='Lindenweg 3', Postleitzahl='04109', Wohnort='Leipzig' "
                            "WHERE PatientenID=:P"),
             {P});
    }

    void TearDown() override
    {
        // The opener lambda captures this fixture, so it must not outlive the fixture.
        TWordOLE::SetOpener({});
        RechnungenFixture::TearDown();
    }

    QString Vorlage(const char *Name) const
    {
        // For example, "Rechnung" under the "docx" case gives ".../Templates/Rechnung.docx".
        return Vorlagen.filePath(QString::fromLatin1(Name) + QLatin1Char('.') + QString::fromLatin1(GetParam()));
    }

    int Posten(int R, int Eintrag, const QDate &Datum, const char *Verweis, const char *Text, double Faktor,
               double Betrag, const QVariant &MwSt)
    {
        // The catalogue entry number is stored as KostenartengliederungsID, which decides which
        // list the item lands in.
        return int(Exec(QStringLiteral("INSERT INTO Rechnungspositionen (RechnungsID, KostenartengliederungsID, Datum, "
                                       "Verweis, Beschreibung, Faktor, Betrag, MwSt, PatientenID) "
                                       "VALUES (:R, :K, :D, :V, :B, :F, :E, :M, :P)"),
                        {R, Eintrag, Datum, QString::fromUtf8(Verweis), QString::fromUtf8(Text), Faktor, Betrag, MwSt,
                         P}));
    }

    // Merges the invoice; the text of the letter.
    QString Brief(int R)
    {
        TWordOLE Word;
        const bool Ok = Rechnungsbrief::Mischen(Word, *Daten, P, R, Vorlage("Rechnung"),
                                                Vorlage("Rechnungspositionen_1_Vorlage"));
        EXPECT_TRUE(Ok) << Messages.join(QLatin1Char('\n')).toStdString();
        // Returns empty after a failed merge so later text checks fail plainly.
        if (!Ok || Geoeffnet.isEmpty())
            return QString();
        // The last document opened must be the merge result.
        EXPECT_EQ(Geoeffnet.last(), Word.ResultDocument());
        QString Fehler;
        const QString Text = Seriendruck::Klartext(Word.ResultDocument(), &Fehler);
        EXPECT_TRUE(Fehler.isEmpty()) << Fehler.toStdString();
        return Text;
    }

    QDir Vorlagen;
    QStringList Geoeffnet;
    int P = 0;
};

TEST_P(RechnungsbriefMischen, FillsThePositionListAndTheSumsToTheCent)
{
    ASSERT_TRUE(QFileInfo::exists(Vorlage("Rechnung")));
    ASSERT_TRUE(QFileInfo::exists(Vorlage("Rechnungspositionen_1")));
    const int R = Rechnung(P, QStringLiteral("R2026-0042"), QDate(2026, 3, 31));
    Posten(R, 1, QDate(2026, 3, 2), "A1", "Erstanamnese", 2.3, 12.30, 19.0);
    Posten(R, 1, QDate(2026, 3, 9), "B2", "Akupunktur", 1.0, 30.0, 0.0);
    Posten(R, 1, QDate(2026, 3, 16), "C3", "Tee", 1.5, 3.33, 7.0);
    RechnungsbetragSpeichern(*Daten, R);

    const QString Text = Brief(R);
    EXPECT_FALSE(Text.contains(QChar(0x00AB))) << Text.toStdString();  // no «Feld» left
    EXPECT_TRUE(Text.contains(QStringLiteral("Rechnung Nr. R2026-0042"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("Berger"))) << Text.toStdString();
    // The list, taken in at its field: the header once, then one row per item in date order.
    EXPECT_TRUE(Text.contains(QStringLiteral("Pos.\tDatum\tZiffer\tLeistung\tAnzahl\tEinzelbetrag\tMwSt %\tBetrag\n"
                                             "1\t02.03.2026\tA1\tErstanamnese\t2,3\t12,30\t19\t28,29\n"
                                             "2\t09.03.2026\tB2\tAkupunktur\t1\t30,00\t0\t30,00\n"
                                             "3\t16.03.2026\tC3\tTee\t1,5\t3,33\t7\t5,00\n")))
        << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("Nettosumme: 63,29"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("7%: \t0,35\n19%: \t5,38"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("Rechnungsbetrag: 69,02"))) << Text.toStdString();
    // The stored invoice says the same.
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT Betrag + MwSt FROM Rechnungen WHERE RechnungsID=:R"), {R}).toDouble(),
                     69.02);
}

TEST_P(RechnungsbriefMischen, TheNextInvoiceNeverShowsTheItemsOfTheLastOne)
{
    const int R1 = Rechnung(P, QStringLiteral("R1"), QDate(2026, 3, 31));
    Posten(R1, 1, QDate(2026, 3, 2), "A1", "Erstanamnese", 1.0, 40.0, 19.0);
    RechnungsbetragSpeichern(*Daten, R1);
    // The second invoice has nothing in catalogue 1.
    const int R2 = Rechnung(P, QStringLiteral("R2"), QDate(2026, 4, 30));
    // R2 has no item in catalogue 1, so list 1 must be emptied rather than keep R1's rows.
    Posten(R2, 2, QDate(2026, 4, 2), "T9", "Moxibustion", 1.0, 25.0, 19.0);
    RechnungsbetragSpeichern(*Daten, R2);

    EXPECT_TRUE(Brief(R1).contains(QStringLiteral("Erstanamnese")));
    const QString Zweiter = Brief(R2);
    EXPECT_FALSE(Zweiter.contains(QStringLiteral("Erstanamnese"))) << Zweiter.toStdString();
    EXPECT_TRUE(Zweiter.contains(QStringLiteral("Rechnung Nr. R2"))) << Zweiter.toStdString();
    EXPECT_TRUE(Zweiter.contains(QStringLiteral("Nettosumme: 0,00"))) << Zweiter.toStdString();
    EXPECT_FALSE(Zweiter.contains(QChar(0x00AB))) << Zweiter.toStdString();
    // One document opened per merge.
    EXPECT_EQ(Geoeffnet.size(), 2);
}

TEST_P(RechnungsbriefMischen, EachEntryWithATemplateGetsItsOwnList)
{
    // The practice made a list for catalogue 2 from the delivered one.
    ASSERT_TRUE(QFile::copy(Vorlage("Rechnungspositionen_1_Vorlage"), Vorlage("Rechnungspositionen_2_Vorlage")));
    ASSERT_TRUE(QFile::copy(Vorlage("Rechnungspositionen_1"), Vorlage("Rechnungspositionen_2")));
    const int R = Rechnung(P, QStringLiteral("R7"), QDate(2026, 3, 31));
    Posten(R, 1, QDate(2026, 3, 2), "A1", "Erstanamnese", 1.0, 40.0, 19.0);
    Posten(R, 2, QDate(2026, 3, 3), "T9", "Moxibustion", 2.0, 12.5, 19.0);
    Posten(R, 2, QDate(2026, 3, 4), "T7", "Schröpfen", 1.0, 20.0, 19.0);
    Brief(R);
    // The list files are read after the merge to see what it wrote into them.
    const QString Liste1 = Seriendruck::Klartext(Vorlage("Rechnungspositionen_1"));
    const QString Liste2 = Seriendruck::Klartext(Vorlage("Rechnungspositionen_2"));
    EXPECT_TRUE(Liste1.contains(QStringLiteral("1\t02.03.2026\tA1\tErstanamnese"))) << Liste1.toStdString();
    EXPECT_FALSE(Liste1.contains(QStringLiteral("Moxibustion"))) << Liste1.toStdString();
    // Numbered from 1 again in each list.
    EXPECT_TRUE(Liste2.contains(QStringLiteral("1\t03.03.2026\tT9\tMoxibustion\t2\t12,50\t19\t25,00\n"
                                               "2\t04.03.2026\tT7\tSchröpfen\t1\t20,00\t19\t20,00")))
        << Liste2.toStdString();
    EXPECT_FALSE(Liste2.contains(QStringLiteral("Erstanamnese"))) << Liste2.toStdString();
}

TEST_P(RechnungsbriefMischen, TheDataSourceHoldsTheFiveFieldsOfEveryEntry)
{
    const int R = Rechnung(P, QStringLiteral("R8"), QDate(2026, 3, 31));
    // 2 × 9,99 = 19,98 net; 19 % of that is 3,7962, rounded to 3,80; 19,98 + 3,80 = 23,78 gross.
    Posten(R, 3, QDate(2026, 3, 2), "W1", "Kräutermischung", 2.0, 9.99, 19.0);
    Brief(R);
    Seriendruck::TDaten Quelle;
    QString Fehler;
    // The merge's data source is written next to the letter template as "Rechnung.TXT", holding
    // one record.
    ASSERT_TRUE(Seriendruck::LeseDatenquelle(
        QFileInfo(Vorlage("Rechnung")).dir().filePath(QStringLiteral("Rechnung.TXT")), Quelle, &Fehler))
        << Fehler.toStdString();
    ASSERT_EQ(Quelle.Zeilen.size(), 1);
    auto Spalte = [&Quelle](const QString &Name) {
        const qsizetype I = Quelle.Namen.indexOf(Name);
        return I < 0 ? QStringLiteral("<fehlt>") : Quelle.Zeilen.first().value(I);
    };
    // Entries 1 to 4 each carry all five columns, including entries without items.
    for (int K = 1; K <= 4; ++K)
        for (const char *Teil : {"", "_Nettosumme", "_MwStSummen", "_Bruttosumme", "_CMS1500"})
            EXPECT_TRUE(Quelle.Namen.contains(QStringLiteral("Rechnungspositionen%1%2").arg(K).arg(QLatin1String(Teil))))
                << K << Teil;
    EXPECT_EQ(Spalte(QStringLiteral("Rechnungspositionen3_Nettosumme")), QStringLiteral("19,98"));
    EXPECT_EQ(Spalte(QStringLiteral("Rechnungspositionen3_MwStSummen")), QStringLiteral("19%: \t3,80"));
    EXPECT_EQ(Spalte(QStringLiteral("Rechnungspositionen3_Bruttosumme")), QStringLiteral("23,78"));
    // An entry without items still holds a zero sum, not an empty column.
    EXPECT_EQ(Spalte(QStringLiteral("Rechnungspositionen1_Nettosumme")), QStringLiteral("0,00"));
    // The invoice's own amounts in their display format.
    EXPECT_EQ(Spalte(QStringLiteral("Rechnung_Rechnungsnummer")), QStringLiteral("R8"));
}

// Every merge test runs once per file format.
INSTANTIATE_TEST_SUITE_P(Formate, RechnungsbriefMischen, ::testing::Values("odt", "docx"));

} // namespace
