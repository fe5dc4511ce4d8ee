// The invoice letter takes in its position lists: every list at every place
// its field stands, whatever else the letter holds. (Taking in a list once
// removed its name from the very list of fields being walked, which read
// freed memory and skipped the field after it.)
#include "clinical/Briefdatenquelle.h"
#include "clinical/KeloOleServer.h"
#include "clinical/Seriendruck.h"
#include "core/MessageDialog.h"
#include "tests/clinical/BriefTest.h"
#include "tests/clinical/VorlagenPakete.h"
#include "tests/support/CaseNames.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace KeloVorlagen;

// Each case runs once per format, because Faelle pairs every paragraph layout with both "odt" and
// "docx". Endung is the file suffix that Pfad and Docx read.
struct TBriefFall {
    const char *Name;
    const char *Endung;
    // The letter's paragraphs: "{X}" a merge field, anything else text.
    QStringList Absaetze;
    QString Erwartet;  // the letter's text
};

// Prints the layout name together with the suffix, so that the odt and docx runs of one layout can
// be told apart in failure output.
void PrintTo(const TBriefFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name << " " << Fall.Endung;
}

// Dir, Meldungen and Geoeffnet come from TBriefTest. Each test writes its templates and data
// sources into Dir.
class Positionslisten : public TBriefTest<::testing::TestWithParam<TBriefFall>>
{
protected:
    // Every file lands in Dir with the case's suffix. For example, "Rechnung" in a docx case
    // becomes Dir/Rechnung.docx.
    QString Pfad(const QString &Name) const { return Dir.filePath(Name + QLatin1Char('.') + QLatin1String(GetParam().Endung)); }
    // Tells the template builders (Tabelle, Feld, Lauf, Absatz) which document format to write.
    bool Docx() const { return QLatin1String(GetParam().Endung) == QLatin1String("docx"); }

    // The list of catalogue entry K, merged in directory mode as the invoice letter does.
    void Liste(TWordOLE &Word, int K, const QList<QStringList> &Posten)
    {
        // The directory document is named "Rechnungspositionen_K", which is the same name the
        // letter uses as a merge field, e.g. "{Rechnungspositionen_1}". The table has a header row
        // of fixed text and one row of the merge fields Position, Ziffer and Betrag.
        const QString Vorlage = Pfad(QStringLiteral("Rechnungspositionen_%1_Vorlage").arg(K));
        SchreibeVorlage(Vorlage, Tabelle({QStringLiteral("Pos."), QStringLiteral("Ziffer"), QStringLiteral("Betrag")},
                                         {QStringLiteral("Position"), QStringLiteral("Ziffer"), QStringLiteral("Betrag")},
                                         Docx()));
        // The data source beside the template holds one row per position. Its column names must
        // match the field names in the table row.
        ASSERT_TRUE(Briefdatenquelle::Write(Briefdatenquelle::SourceDocumentPath(Vorlage),
                                            {QStringLiteral("Position"), QStringLiteral("Ziffer"), QStringLiteral("Betrag")},
                                            Posten));
        // The merge runs in directory mode, so all rows end up in one document at
        // Pfad("Rechnungspositionen_K") instead of one document per row.
        Word.SetMainDocument(Vorlage);
        Word.SetDirectoryDocument(Pfad(QStringLiteral("Rechnungspositionen_%1").arg(K)));
        ASSERT_TRUE(Word.Execute()) << Meldungen.join(QLatin1Char('\n')).toStdString();
        // The same Word object later merges the letter, so the directory path is cleared here;
        // otherwise that merge would also run in directory mode.
        Word.SetDirectoryDocument(QString());
    }
};

TEST_P(Positionslisten, EveryListStandsAtEveryPlaceOfItsField)
{
    // One TWordOLE builds both lists and then the letter.
    TWordOLE Word;
    Liste(Word, 1, {{QStringLiteral("1"), QStringLiteral("A1"), QStringLiteral("20,00")},
                    {QStringLiteral("2"), QStringLiteral("B2"), QStringLiteral("5,50")}});
    Liste(Word, 2, {{QStringLiteral("1"), QStringLiteral("T9"), QStringLiteral("12,50")}});

    // A paragraph that starts with "{" becomes a merge field with both braces cut off, so
    // "{Summe}" becomes field "Summe". Every other paragraph becomes a plain text run.
    QString Koerper;
    for (const QString &Absatz : GetParam().Absaetze) {
        const bool IstFeld = Absatz.startsWith(QLatin1Char('{'));
        Koerper += KeloVorlagen::Absatz(IstFeld ? Feld(Absatz.mid(1, Absatz.size() - 2), Docx()) : Lauf(Absatz, Docx()),
                                        Docx());
    }
    const QString Brief = Pfad(QStringLiteral("Rechnung"));
    SchreibeVorlage(Brief, Koerper);
    // The letter's own data source holds one record, so exactly one result document is expected.
    ASSERT_TRUE(Briefdatenquelle::Write(Briefdatenquelle::SourceDocumentPath(Brief),
                                        {QStringLiteral("Patient"), QStringLiteral("Summe")},
                                        {{QStringLiteral("Anna Meier"), QStringLiteral("38,00")}}));
    Word.SetMainDocument(Brief);
    ASSERT_TRUE(Word.Execute()) << Meldungen.join(QLatin1Char('\n')).toStdString();
    // Only the merged letter may have been opened; the list documents written earlier must not
    // appear here.
    ASSERT_EQ(Geoeffnet, QStringList{Word.ResultDocument()});
    // Klartext joins the paragraphs with newlines and table cells with tabs, which is the form
    // Liste1 and Liste2 are written in.
    EXPECT_EQ(Seriendruck::Klartext(Word.ResultDocument()), GetParam().Erwartet);
    EXPECT_TRUE(Meldungen.isEmpty()) << Meldungen.join(QLatin1Char('\n')).toStdString();
}

// Expected text of list 1: the header row, then positions 1 and 2, with tab-separated cells and
// newline-separated rows.
const QString Liste1 = QStringLiteral("Pos.\tZiffer\tBetrag\n1\tA1\t20,00\n2\tB2\t5,50");
const QString Liste2 = QStringLiteral("Pos.\tZiffer\tBetrag\n1\tT9\t12,50");

// Three layouts times two formats gives six cases.
std::vector<TBriefFall> Faelle()
{
    std::vector<TBriefFall> Alle;
    for (const char *Endung : {"odt", "docx"}) {
        Alle.push_back({"two lists one after the other", Endung,
                        {QStringLiteral("{Patient}"), QStringLiteral("{Rechnungspositionen_1}"),
                         QStringLiteral("{Rechnungspositionen_2}"), QStringLiteral("Summe:"), QStringLiteral("{Summe}")},
                        QStringLiteral("Anna Meier\n") + Liste1 + QLatin1Char('\n') + Liste2
                            + QStringLiteral("\nSumme:\n38,00")});
        // The list field is the final paragraph, so nothing follows it in the letter.
        Alle.push_back({"a list as the last field", Endung,
                        {QStringLiteral("{Summe}"), QStringLiteral("{Rechnungspositionen_1}")},
                        QStringLiteral("38,00\n") + Liste1});
        // List 2 appears at two places and must be taken in at both of them.
        Alle.push_back({"the same list twice", Endung,
                        {QStringLiteral("{Rechnungspositionen_2}"), QStringLiteral("{Patient}"),
                         QStringLiteral("{Rechnungspositionen_2}"), QStringLiteral("{Summe}")},
                        Liste2 + QStringLiteral("\nAnna Meier\n") + Liste2 + QStringLiteral("\n38,00")});
    }
    return Alle;
}

INSTANTIATE_TEST_SUITE_P(Briefe, Positionslisten, ::testing::ValuesIn(Faelle()), KeloTest::PrintedName());

} // namespace
