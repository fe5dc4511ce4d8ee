/*
 * Tests the reminder run. FaelligeMahnungen decides from invoice lines and a given day which
 * reminder level is due and since when. StornosZuordnen links cancellations to the invoices they
 * cancel. MahnungenErstellen writes the chosen reminders into the database, the archive folder and
 * one combined PDF. The cases fix the rule: the first reminder is due 29 days after the invoice
 * date, the second 15 days after the first, and the third 8 days after the second. The
 * MahnungenSchreiben fixture builds one patient with three invoices, lists what is due, runs
 * MahnungenErstellen and checks dates, print marks, files and change messages, and that a failed
 * or cancelled run leaves nothing behind.
 */
#include "billing/Mahnlauf.h"

#include "billing/rules/Rechnungsbuchung.h"
#include "billing/rules/Rechnungssummen.h"
#include "clinical/Berichte.h"
#include "core/KeloMessages.h"
#include "framework/KeloForms.h"
#include "tests/billing/RechnungenFixture.h"
#include "tests/support/CaseNames.h"

#include <QDir>
#include <QFileInfo>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// --- which invoices are due ------------------------------------------------------------------

struct FaelligFall
{
    const char *Name;
    // The day the run is made for.
    QDate Heute;
    // Dates of the first, second and third reminder. An invalid QDate means that level was not
    // sent.
    std::array<QDate, 3> Mahnungen;
    QDate Zahlungsdatum;
    // Subtracted from the gross 14900 cents of the line built by Zeile.
    qint64 AnzahlungCent;
    int Stufe;  // 0: not due
    // Compared only when Stufe is not 0.
    QDate FaelligSeit;
};

// gtest uses this overload to show only the case name in failure output.
void PrintTo(const FaelligFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

// Every FaelligFall line is dated 1 March 2026, so day 29 is 30 March.
const QDate Rechnungsdatum(2026, 3, 1);

// Net 13000 plus VAT 1900 gives 14900 cents gross. Only the reminder dates, the payment date and
// the down payment vary per case.
TRechnungszeile Zeile(const FaelligFall &Fall)
{
    TRechnungszeile Z;
    Z.RechnungsID = 1;
    Z.PatientenID = 1;
    Z.Rechnungsnummer = QStringLiteral("R1");
    Z.Rechnungsdatum = Rechnungsdatum;
    Z.NettoCent = 13000;
    Z.MwStCent = 1900;
    Z.AnzahlungCent = Fall.AnzahlungCent;
    Z.Mahnungen = Fall.Mahnungen;
    Z.Zahlungsdatum = Fall.Zahlungsdatum;
    return Z;
}

class MahnlaufFaellig : public ::testing::TestWithParam<FaelligFall>
{
};

TEST_P(MahnlaufFaellig, ChoosesTheNextLevelOnTheDay)
{
    const FaelligFall &Fall = GetParam();
    // A single-line list, so the result has at most one entry.
    const std::vector<TMahnfall> Faelle = FaelligeMahnungen({Zeile(Fall)}, Fall.Heute);
    if (Fall.Stufe == 0) {
        EXPECT_TRUE(Faelle.empty());
        return;
    }
    ASSERT_EQ(Faelle.size(), 1u);
    EXPECT_EQ(Faelle[0].Stufe, Fall.Stufe);
    EXPECT_EQ(Faelle[0].FaelligSeit, Fall.FaelligSeit);
    // Worked example: a down payment of 4900 leaves 10000 cents open.
    EXPECT_EQ(Faelle[0].OffenCent, 14900 - Fall.AnzahlungCent);
}

const QDate Erste(2026, 4, 1);
const QDate Zweite(2026, 4, 20);
const QDate Dritte(2026, 4, 30);

// Dates left out stay invalid, so M(Erste) means only the first reminder was sent.
std::array<QDate, 3> M(const QDate &A = {}, const QDate &B = {}, const QDate &C = {}) { return {A, B, C}; }

// A payment date ends reminding whatever reminders were sent. With only the third date set, the
// level already counts as 3 and nothing further is due.
INSTANTIATE_TEST_SUITE_P(
    Tage, MahnlaufFaellig,
    ::testing::Values(
        FaelligFall{"day 28 after the invoice: not yet", QDate(2026, 3, 29), {}, {}, 0, 0, {}},
        FaelligFall{"day 29 after the invoice: first due", QDate(2026, 3, 30), {}, {}, 0, 1, QDate(2026, 3, 30)},
        FaelligFall{"long overdue: first due since day 29", QDate(2026, 6, 15), {}, {}, 0, 1, QDate(2026, 3, 30)},
        FaelligFall{"paid: never", QDate(2026, 6, 15), {}, QDate(2026, 3, 10), 0, 0, {}},
        FaelligFall{"down payment covers all: never", QDate(2026, 6, 15), {}, {}, 14900, 0, {}},
        FaelligFall{"down payment leaves a rest: due", QDate(2026, 6, 15), {}, {}, 4900, 1, QDate(2026, 3, 30)},
        FaelligFall{"14 days after the first: not yet", QDate(2026, 4, 15), M(Erste), {}, 0, 0, {}},
        FaelligFall{"15 days after the first: second due", QDate(2026, 4, 16), M(Erste), {}, 0, 2,
                    QDate(2026, 4, 16)},
        FaelligFall{"7 days after the second: not yet", QDate(2026, 4, 27), M(Erste, Zweite), {}, 0, 0, {}},
        FaelligFall{"8 days after the second: third due", QDate(2026, 4, 28), M(Erste, Zweite), {}, 0, 3,
                    QDate(2026, 4, 28)},
        FaelligFall{"third reached: never again", QDate(2026, 12, 31), M(Erste, Zweite, Dritte), {}, 0, 0, {}},
        FaelligFall{"only the third set: level 3, never again", QDate(2026, 12, 31), M({}, {}, Dritte), {}, 0, 0, {}},
        FaelligFall{"paid after the second: never", QDate(2026, 12, 31), M(Erste, Zweite), QDate(2026, 5, 2), 0,
                    0, {}}),
    KeloTest::PrintedName());

// R-17 at patient 7 is cancelled by R-18. The same number at patient 8 stays open, and R-19 has no
// date. On 15 June only invoice 3 is due.
TEST(Mahnlauf, NeitherACancelledInvoiceNorItsCancellationNorAnUndatedOneIsDue)
{
    TRechnungszeile Alt;
    Alt.RechnungsID = 1;
    Alt.PatientenID = 7;
    Alt.Rechnungsnummer = QStringLiteral("R-17");
    Alt.Rechnungsdatum = Rechnungsdatum;
    Alt.NettoCent = 10000;
    TRechnungszeile Storno = Alt;
    Storno.RechnungsID = 2;
    Storno.Rechnungsnummer = QStringLiteral("R-18");
    Storno.NettoCent = -10000;
    Storno.Notiz = Rechnungsbuchung::StornoNotiz(QStringLiteral("R-17"), Rechnungsdatum);
    // StornoVon is taken from the note text. StornosZuordnen then marks the invoice with that
    // number at the same patient as cancelled.
    Storno.StornoVon = StornierteNummer(Storno.Notiz);
    TRechnungszeile AndererPatient = Alt;  // the same number at another patient is not the one cancelled
    AndererPatient.RechnungsID = 3;
    AndererPatient.PatientenID = 8;
    TRechnungszeile Entwurf = Alt;
    Entwurf.RechnungsID = 4;
    Entwurf.Rechnungsnummer = QStringLiteral("R-19");
    Entwurf.Rechnungsdatum = QDate();
    std::vector<TRechnungszeile> Zeilen{Alt, Storno, AndererPatient, Entwurf};
    StornosZuordnen(Zeilen);
    EXPECT_EQ(Zeilen[1].StornoVon, QStringLiteral("R-17"));
    EXPECT_TRUE(Zeilen[0].Storniert);
    EXPECT_FALSE(Zeilen[2].Storniert);
    // Skipped here are the cancelled invoice, the negative cancellation and the undated draft.
    const std::vector<TMahnfall> Faelle = FaelligeMahnungen(Zeilen, QDate(2026, 6, 15));
    ASSERT_EQ(Faelle.size(), 1u);
    EXPECT_EQ(Faelle[0].RechnungsID, 3);
}

TEST(Mahnlauf, TheCancellationNoteNamesTheNumberWithOrWithoutADate)
{
    // Surrounding spaces are trimmed from the number.
    EXPECT_EQ(StornierteNummer(Rechnungsbuchung::StornoNotiz(QStringLiteral(" RE 0042 "), QDate(2026, 3, 1))),
              QStringLiteral("RE 0042"));
    EXPECT_EQ(StornierteNummer(Rechnungsbuchung::StornoNotiz(QStringLiteral("RE-7"), QDate())), QStringLiteral("RE-7"));
    // A note not written by StornoNotiz names no number.
    EXPECT_EQ(StornierteNummer(QStringLiteral("Zahlt in Raten")), QString());
}

// Worked example: Alt (1 Feb) has its first level due on 2 March. Gemahnt, with its first reminder
// on 1 March, has its second level due on 16 March. Neu (1 May) has its first level due on 30 May.
// The sort order is therefore 2, 3, 1.
TEST(Mahnlauf, TheLongestDueComeFirst)
{
    // A blank template: stock amounts, no reminders, unpaid.
    FaelligFall Fall{"", {}, {}, {}, 0, 0, {}};
    TRechnungszeile Neu = Zeile(Fall);
    Neu.RechnungsID = 1;
    Neu.Rechnungsdatum = QDate(2026, 5, 1);
    TRechnungszeile Alt = Zeile(Fall);
    Alt.RechnungsID = 2;
    Alt.Rechnungsdatum = QDate(2026, 2, 1);
    TRechnungszeile Gemahnt = Zeile(Fall);  // first reminder 1 March: second due since 16 March
    Gemahnt.RechnungsID = 3;
    Gemahnt.Rechnungsdatum = QDate(2026, 1, 2);
    Gemahnt.Mahnungen[0] = QDate(2026, 3, 1);
    const std::vector<TMahnfall> Faelle = FaelligeMahnungen({Neu, Alt, Gemahnt}, QDate(2026, 6, 15));
    ASSERT_EQ(Faelle.size(), 3u);
    EXPECT_EQ(Faelle[0].RechnungsID, 2);
    EXPECT_EQ(Faelle[1].RechnungsID, 3);
    EXPECT_EQ(Faelle[1].Stufe, 2);
    EXPECT_EQ(Faelle[1].FaelligSeit, QDate(2026, 3, 16));
    EXPECT_EQ(Faelle[2].RechnungsID, 1);
}

// --- writing the reminders ---------------------------------------------------------------------

// Any other window of the program: records the invoices it is told about.
class TRechnungsZuhoerer : public TKeloForm
{
public:
    // Stands for another open window. It only collects RechnungsIDs from change messages.
    TRechnungsZuhoerer() : TKeloForm(nullptr, QStringLiteral("Zuhoerer")) { FinishCreation(); }
    std::vector<int> Geaendert;

protected:
    void DoChanged(TMessage &M) override
    {
        // MK_RECHNUNGSDATA messages without a record in LParam are ignored.
        if (MessageKey(M.WParam) == MK_RECHNUNGSDATA && M.LParam)
            Geaendert.push_back(ParamRecord<TRechnungsData>(M.LParam)->RechnungsID);
    }
};

class MahnungenSchreiben : public RechnungenFixture
{
protected:
    // Invoices R1 to R3 are dated 1 to 3 March. Each has one position of 50, 100 or 150 at 19 %
    // VAT, so R1 is 59,50 gross.
    void SetUp() override
    {
        RechnungenFixture::SetUp();
        Berichte = dmBerichte();
        ASSERT_TRUE(Berichte);
        Archiv = Dir.filePath(QStringLiteral("Archiv"));
        Berichte->SetArchivordner(Archiv);
        const int P = Patient(QStringLiteral("Berger"), QStringLiteral("Anna"));
        for (int i = 1; i <= 3; ++i) {
            const int R = Rechnung(P, QStringLiteral("R%1").arg(i), QDate(2026, 3, i));
            Position(R, 1.0, 50.0 * i, 19.0);
            // The stored total comes from the position just added. The dialog test expects 59,50
            // for R1.
            RechnungsbetragSpeichern(*Daten, R);
            IDs.push_back(R);
        }
    }

    std::vector<TMahnfall> Faellig() { return FaelligeMahnungen(*Daten, Heute); }

    // Reads the date column that MahndatumSpalte gives for the level. A missing row or a null
    // column yields an invalid QDate.
    QDate Mahndatum(int RechnungsID, int Stufe)
    {
        TADOQuery Query(&Daten->ADOCKeloDaten());
        Query.SetSQL(QStringLiteral("SELECT %1 FROM Rechnungen WHERE RechnungsID=:R").arg(MahndatumSpalte(Stufe)));
        Query.Parameters()[0].SetValue(RechnungsID);
        Query.Open();
        return Query.IsEmpty() || Query.Fields(0)->IsNull() ? QDate() : Query.Fields(0)->AsDate();
    }

    // Counts rows with a first-reminder date or a print date. The abort tests expect 0, so neither
    // was written.
    int EingetrageneMahnungen()
    {
        return Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungen WHERE DatumErsteMahnung Is Not Null "
                                     "OR Druckdatum Is Not Null"))
            .toInt();
    }

    // Lists file names in the 2026 year folder under Rechnungen, where the reminder PDFs are
    // expected.
    QStringList Archivdateien()
    {
        QStringList Dateien;
        const QDir Jahr(QDir(Archiv).filePath(QStringLiteral("Rechnungen/2026")));
        for (const QString &Name : Jahr.entryList(QDir::Files))
            Dateien << Name;
        return Dateien;
    }

    // 15 June is past day 29 for all three invoices, so level 1 is due for each.
    const QDate Heute = QDate(2026, 6, 15);
    TdmBerichte *Berichte = nullptr;
    QString Archiv;
    std::vector<int> IDs;
};

TEST_F(MahnungenSchreiben, EntersTheDatesArchivesEachReminderAndCombinesThemForPrinting)
{
    TRechnungsZuhoerer Andere;
    const std::vector<TMahnfall> Faelle = Faellig();
    ASSERT_EQ(Faelle.size(), 3u);
    const QString Sammeldatei = Dir.filePath(QStringLiteral("Mahnungen.pdf"));
    std::vector<int> Fortschritt;
    // The callback receives the done and total counts. Returning true lets the run go on.
    const TMahnlaufErgebnis E = MahnungenErstellen(*Daten, *Berichte, Faelle, Heute, Sammeldatei, [&](int Erledigt, int Gesamt) {
        Fortschritt.push_back(Erledigt);
        EXPECT_EQ(Gesamt, 3);
        return true;
    });
    ASSERT_TRUE(E.Erfolg) << E.Fehler.toStdString();
    // The callback is called once after each reminder.
    EXPECT_EQ(Fortschritt, (std::vector<int>{1, 2, 3}));
    for (int R : IDs) {
        EXPECT_EQ(Mahndatum(R, 1), Heute);
        // Besides the date, the run sets the print mark.
        EXPECT_TRUE(Rechnungsbuchung::Gedruckt(*Daten, R));
    }
    EXPECT_EQ(Archivdateien(), (QStringList{QStringLiteral("R1-Mahnung1.pdf"), QStringLiteral("R2-Mahnung1.pdf"),
                                             QStringLiteral("R3-Mahnung1.pdf")}));
    ASSERT_TRUE(QFileInfo::exists(Sammeldatei));
    QFile Pdf(Sammeldatei);
    ASSERT_TRUE(Pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Pdf.read(5).startsWith("%PDF"));
    // Each written invoice is announced to other windows, in the order of IDs.
    EXPECT_EQ(Andere.Geaendert, IDs);
    // Entered today, none of them is due again today.
    EXPECT_TRUE(Faellig().empty());
}

// A first run on 1 May enters level 1. 16 May is 15 days later, so level 2 is due for all three
// invoices, but only the first is written.
TEST_F(MahnungenSchreiben, TheNextRunWritesTheSecondLevel)
{
    ASSERT_TRUE(MahnungenErstellen(*Daten, *Berichte, Faellig(), QDate(2026, 5, 1), QString()).Erfolg);
    const std::vector<TMahnfall> Faelle = FaelligeMahnungen(*Daten, QDate(2026, 5, 16));
    ASSERT_EQ(Faelle.size(), 3u);
    EXPECT_EQ(Faelle[0].Stufe, 2);
    const TMahnlaufErgebnis E = MahnungenErstellen(*Daten, *Berichte, {Faelle[0]}, QDate(2026, 5, 16), QString());
    ASSERT_TRUE(E.Erfolg) << E.Fehler.toStdString();
    EXPECT_EQ(Mahndatum(Faelle[0].RechnungsID, 2), QDate(2026, 5, 16));
    EXPECT_EQ(Mahndatum(Faelle[0].RechnungsID, 1), QDate(2026, 5, 1));
    ASSERT_EQ(E.Archivdateien.size(), 1);
    EXPECT_TRUE(E.Archivdateien[0].endsWith(QStringLiteral("-Mahnung2.pdf")));
}

// What goes wrong during a run, and where.
struct AbbruchFall
{
    const char *Name;
    // A non-zero value is matched by the callback against Erledigt. Since Erledigt runs 1, 2, 3,
    // the value 0 never matches.
    int AbbrechenNach;     // 0: never cancelled
    int GeloeschtIndex;    // -1: no invoice deleted before the run
    // The combined PDF path lies in a folder that does not exist, so writing it fails.
    bool SammeldateiUngueltig;
};

void PrintTo(const AbbruchFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class MahnlaufAbbruch : public MahnungenSchreiben, public ::testing::WithParamInterface<AbbruchFall>
{
};

// Even "cancelled after the last", refused only after the third reminder, must leave no trace.
TEST_P(MahnlaufAbbruch, LeavesNoReminderDateNoPrintMarkAndNoFile)
{
    const AbbruchFall &Fall = GetParam();
    TRechnungsZuhoerer Andere;
    const std::vector<TMahnfall> Faelle = Faellig();
    ASSERT_EQ(Faelle.size(), 3u);
    if (Fall.GeloeschtIndex >= 0)
        Exec(QStringLiteral("DELETE FROM Rechnungen WHERE RechnungsID=:R"), {Faelle[size_t(Fall.GeloeschtIndex)].RechnungsID});
    const QString Sammeldatei = Fall.SammeldateiUngueltig
                                    ? Dir.filePath(QStringLiteral("gibt-es-nicht/Mahnungen.pdf"))
                                    : Dir.filePath(QStringLiteral("Mahnungen.pdf"));
    const TMahnlaufErgebnis E = MahnungenErstellen(*Daten, *Berichte, Faelle, Heute, Sammeldatei,
                                                   [&](int Erledigt, int) { return Erledigt != Fall.AbbrechenNach; });
    EXPECT_FALSE(E.Erfolg);
    // Only a cancellation by the callback sets Abgebrochen, and it comes with an empty Fehler.
    // Failures carry a message.
    EXPECT_EQ(E.Abgebrochen, Fall.AbbrechenNach > 0);
    EXPECT_EQ(E.Fehler.isEmpty(), Fall.AbbrechenNach > 0);
    EXPECT_EQ(EingetrageneMahnungen(), 0);
    EXPECT_TRUE(Archivdateien().isEmpty()) << Archivdateien().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(Sammeldatei));
    EXPECT_TRUE(E.RechnungsIDs.empty());
    EXPECT_TRUE(Andere.Geaendert.empty());
    // Every case must end with no transaction left open.
    EXPECT_FALSE(Daten->ADOCKeloDaten().InTransaction());
    // Nothing half done stands in the way of the next run.
    if (Fall.GeloeschtIndex < 0) {
        // Checked only when nothing was deleted, since otherwise two invoices remain.
        EXPECT_EQ(Faellig().size(), 3u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, MahnlaufAbbruch,
    ::testing::Values(AbbruchFall{"cancelled after the first", 1, -1, false},
                      AbbruchFall{"cancelled after the last", 3, -1, false},
                      AbbruchFall{"second invoice deleted meanwhile", 0, 1, false},
                      AbbruchFall{"combined file cannot be written", 0, -1, true}),
    KeloTest::PrintedName());

TEST_F(MahnungenSchreiben, AnInvoiceCancelledByAPaidCancellationIsNotDue)
{
    QString Fehler;
    // Books a cancellation dated 1 April for R1 and returns its ID, or 0 or less with Fehler set.
    const int Storno = Rechnungsbuchung::Stornieren(*Daten, IDs[0], QDate(2026, 4, 1), Fehler);
    ASSERT_GT(Storno, 0) << Fehler.toStdString();
    // Someone entered a payment date on the credit note as well.
    Exec(QStringLiteral("UPDATE Rechnungen SET Zahlungsdatum=:D WHERE RechnungsID=:R"), {QDate(2026, 4, 2), Storno});
    std::vector<int> Faellig;
    for (const TMahnfall &F : FaelligeMahnungen(*Daten, Heute))
        Faellig.push_back(F.RechnungsID);
    EXPECT_EQ(Faellig, (std::vector<int>{IDs[1], IDs[2]}));
}

// Paying the third invoice after the due list was made makes the run fail. Its message names that
// invoice and nothing is entered.
TEST_F(MahnungenSchreiben, TheMessageOfAnInvoiceChangedMeanwhileNamesIt)
{
    const std::vector<TMahnfall> Faelle = Faellig();
    Exec(QStringLiteral("UPDATE Rechnungen SET Zahlungsdatum=:D WHERE RechnungsID=:R"),
         {QDate(2026, 6, 1), Faelle[2].RechnungsID});
    const TMahnlaufErgebnis E = MahnungenErstellen(*Daten, *Berichte, Faelle, Heute, QString());
    EXPECT_FALSE(E.Erfolg);
    EXPECT_TRUE(E.Fehler.contains(Faelle[2].Rechnungsnummer)) << E.Fehler.toStdString();
    EXPECT_EQ(EingetrageneMahnungen(), 0);
}

// Columns: patient, number, invoice date, gross amount, level caption, and due-since date (1 March
// + 29 days = 30 March).
TEST_F(MahnungenSchreiben, TheDialogListsEveryDueInvoiceTickedAndWritesOnlyTheTickedOnes)
{
    TfmMahnlauf Dialog(*Daten, Faellig());
    QTableWidget *Liste = Dialog.Liste();
    ASSERT_EQ(Liste->rowCount(), 3);
    EXPECT_EQ(Liste->item(0, 0)->text(), QStringLiteral("Berger, Anna"));
    EXPECT_EQ(Liste->item(0, 1)->text(), QStringLiteral("R1"));
    EXPECT_EQ(Liste->item(0, 2)->text(), QStringLiteral("01.03.2026"));
    EXPECT_EQ(Liste->item(0, 3)->text(), QStringLiteral("59,50"));
    // The level's caption of the delivered texts ("Zahlungserinnerung" for the first).
    EXPECT_EQ(Liste->item(0, 4)->text(), Daten->ResourceText(QStringLiteral("1. Mahnung")));
    EXPECT_FALSE(Liste->item(0, 4)->text().isEmpty());
    EXPECT_EQ(Liste->item(0, 5)->text(), QStringLiteral("30.03.2026"));
    for (int Zeile = 0; Zeile < 3; ++Zeile)
        EXPECT_EQ(Liste->item(Zeile, 0)->checkState(), Qt::Checked);
    // Unticking the second row leaves R1 and R3 to be written.
    Liste->item(1, 0)->setCheckState(Qt::Unchecked);
    ASSERT_EQ(Dialog.Ausgewaehlt().size(), 2u);
    ASSERT_TRUE(Dialog.Erstellen(Dir.filePath(QStringLiteral("Mahnungen.pdf"))));
    EXPECT_TRUE(Dialog.Eingetragen());
    EXPECT_TRUE(Mahndatum(IDs[0], 1).isValid());
    EXPECT_FALSE(Mahndatum(IDs[1], 1).isValid());
    EXPECT_TRUE(Mahndatum(IDs[2], 1).isValid());
    // The final message counts the reminders written.
    EXPECT_TRUE(Messages.last().contains(QStringLiteral("2 Mahnungen"))) << Messages.last().toStdString();
}

TEST_F(MahnungenSchreiben, WithNothingDueTheRunSaysSoAndEntersNothing)
{
    // All invoices paid on 20 March. MahnlaufAusfuehren, with no parent window, returns false and
    // only shows a message.
    Exec(QStringLiteral("UPDATE Rechnungen SET Zahlungsdatum=:D"), {QDate(2026, 3, 20)});
    EXPECT_FALSE(MahnlaufAusfuehren(nullptr, *Daten));
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_EQ(Messages.last(), QStringLiteral("Heute ist keine Mahnung fällig."));
}

} // namespace
