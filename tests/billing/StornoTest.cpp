/*
 * Tests invoice cancellation end to end, and the billing rules around it, on the practice that
 * RechnungenFixture provides for each test. The Stornorunde fixture adds one patient with a
 * printed two-item invoice, RE-000406. Its tests open the invoice window, cancel through the UI
 * and through Stornieren, and restart the data modules. They then check that the window, the
 * accounting tree, the printed cancellation, reminders, receivables and the CSV export agree.
 * Parameterised suites list which invoices may be cancelled, which reminder fees are owed, how
 * IBAN and BIC are checked and printed, and which bank lines a letter footer keeps.
 */
#include "billing/Forderungen.h"
#include "billing/Mahnlauf.h"
#include "billing/Rechnungen.h"
#include "billing/Rechnungsbaum.h"
#include "billing/RechnungsExport.h"
#include "billing/rules/Bankverbindung.h"
#include "billing/rules/Mahngebuehren.h"
#include "billing/rules/Rechnungsbuchung.h"
#include "clinical/Berichte.h"
#include "core/KeloOptions.h"
#include "report/ReportOutput.h"
#include "tests/billing/RechnungenFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FixedToday.h"

#include <QAction>
#include <QCoreApplication>
#include <QTest>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace Rechnungsbuchung;

namespace {

// Returns the text of a PDF as pdftotext extracts it, or an empty string if the tool does not
// finish within 30 seconds.
QString PdfText(const QString &FileName)
{
    QProcess Process;
    // "-layout" keeps the printed line structure, which later checks such as "Rechnung\n" rely on.
    // The final "-" sends the text to standard output instead of to a file.
    Process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), FileName, QStringLiteral("-")});
    if (!Process.waitForFinished(30000))
        return QString();
    // Only standard output is read, so pdftotext's warnings on standard error never reach the
    // searched text.
    return QString::fromUtf8(Process.readAllStandardOutput());
}

// The rows of the export, by column name.
std::vector<QHash<QString, QString>> CsvLesen(const QString &Datei)
{
    // An unreadable file gives an empty vector, so callers that assert a row count fail there
    // rather than on a missing column.
    QFile F(Datei);
    if (!F.open(QIODevice::ReadOnly))
        return {};
    QString Text = QString::fromUtf8(F.readAll());
    // A leading byte-order mark is dropped so that the first header name matches its plain column
    // name.
    if (Text.startsWith(QChar(0xFEFF)))
        Text.remove(0, 1);
    // Rows end in CR LF. Empty lines, including the one after the final CR LF, are skipped.
    const QStringList Zeilen = Text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    std::vector<QHash<QString, QString>> Ergebnis;
    if (Zeilen.isEmpty())
        return Ergebnis;
    // The first line is the header. Each later line becomes one map from header name to field.
    const QStringList Kopf = Zeilen.first().split(QLatin1Char(';'));
    for (int i = 1; i < Zeilen.size(); ++i) {
        // Fields are split on every ';', regardless of any quoting in the file.
        const QStringList Felder = Zeilen[i].split(QLatin1Char(';'));
        QHash<QString, QString> Zeile;
        // A row with more fields than the header drops the extras. A shorter row simply lacks the
        // missing columns, and value() on them returns an empty string.
        for (int k = 0; k < Kopf.size() && k < Felder.size(); ++k)
            Zeile.insert(Kopf[k], Felder[k]);
        Ergebnis.push_back(Zeile);
    }
    return Ergebnis;
}

// A practice on the delivered data whose invoice RE-000406 went out in March.
class Stornorunde : public RechnungenFixture
{
protected:
    // Builds the starting state that every Stornorunde test shares: patient P and invoice R dated
    // 2026-03-01, with its amount stored and a print recorded for that day.
    void SetUp() override
    {
        RechnungenFixture::SetUp();
        P = Patient(QStringLiteral("Muster"), QStringLiteral("Anna"));
        R = Rechnung(P, QStringLiteral("RE-000406"), QDate(2026, 3, 1));
        Position(R, 1, 50.0, 19);
        Position(R, 2, 23.0, QVariant());
        // Stores the amount computed from the two positions. The first test reads it back as 96.0
        // to show that cancelling leaves the original untouched.
        RechnungsbetragSpeichern(*Daten, R);
        GedrucktVermerken(*Daten, R, QDate(2026, 3, 1));
    }

    void TearDown() override
    {
        // Destroys any open window before the fixture's own teardown runs.
        Fenster.reset();
        RechnungenFixture::TearDown();
    }

    // Creates a window with no parent and shows patient P, then invoice R, in that order. The
    // returned reference belongs to Fenster, so the next Oeffnen or Neustart invalidates it.
    TfmRechnungen &Oeffnen()
    {
        Fenster = std::make_unique<TfmRechnungen>(nullptr);
        SendMessage(Fenster.get(), WM_DATAMESSAGE, MakeWParam(MK_PATIENT, MA_SHOW), P);
        SendMessage(Fenster.get(), WM_DATAMESSAGE, MakeWParam(MK_RECHNUNG, MA_SHOW), R);
        return *Fenster;
    }

    // Closes the windows and the databases and opens them again, as a new
    // start of the program does.
    void Neustart()
    {
        // The window goes first, then Options, which is built on *Daten, and only then the data
        // module. Options is rebuilt after the new module has connected.
        Fenster.reset();
        Options.reset();
        Daten.reset();
        Daten = std::make_unique<TADODatenModule>(Dir.filePath(QStringLiteral("Kelo.ini")), Dir.filePath(QStringLiteral("Daten")));
        // This assertion only leaves Neustart, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
        // to stop the test itself.
        ASSERT_TRUE(Daten->Connected());
        Options = std::make_unique<TdmKeloOptions>(*Daten);
    }

    // Text of the label that shows the cancellation link: "Storno zu …" on a cancellation,
    // "storniert durch …" on a cancelled invoice.
    QString Stand(TfmRechnungen &F) { return F.findChild<QLabel *>(QStringLiteral("laStornostand"))->text(); }
    QAction *StornoBefehl(TfmRechnungen &F) { return F.findChild<QAction *>(QStringLiteral("itmStorno")); }
    // A click on a tool button of the shown window, as the user makes it.
    void Klicken(TfmRechnungen &F, const char *Name)
    {
        auto *Knopf = F.findChild<QToolButton *>(QString::fromLatin1(Name));
        // Like Neustart, this stops only the helper, hence ASSERT_NO_FATAL_FAILURE at every call.
        ASSERT_NE(Knopf, nullptr) << Name;
        // A hidden button would take no real click, so visibility is required first. Zeigen
        // provides it.
        ASSERT_TRUE(Knopf->isVisible()) << Name;
        QTest::mouseClick(Knopf, Qt::LeftButton);
    }
    void Zeigen(TfmRechnungen &F)
    {
        // Gives the window a fixed size, shows it, and waits until it is exposed, so that tool
        // buttons are visible and clickable.
        F.resize(900, 600);
        F.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));
    }

    KeloTest::FixedToday Heute;
    std::unique_ptr<TfmRechnungen> Fenster;
    // Patient and invoice IDs created in SetUp.
    int P = 0;
    int R = 0;
};

TEST_F(Stornorunde, CancelRestartTryAgainPrintRemindReceivablesAndExportAllSeeOneSettledPair)
{
    // A valid bank account: the cancellation must still carry no payment code.
    Options->SetOption(QStringLiteral("IBAN"), QStringLiteral("DE89 3704 0044 0532 0130 00"));

    // Asked first; "Nein" leaves everything as it was.
    TfmRechnungen &F = Oeffnen();
    // The window must be shown before Klicken, which asserts that the button is visible.
    ASSERT_NO_FATAL_FAILURE(Zeigen(F));
    ASSERT_EQ(F.RechnungsID(), R);
    ASSERT_TRUE(StornoBefehl(F)->isEnabled());
    // Answer is the reply the next confirmation receives. Messages collects what the UI showed.
    Answer = mrNo;
    ASSERT_NO_FATAL_FAILURE(Klicken(F, "tbtnStorno"));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("Soll die Rechnung RE-000406 storniert werden?")))
        << Messages[0].toStdString();
    // After "Nein" the practice still holds only the one invoice.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungen")).toInt(), 1);

    Answer = mrYes;
    ASSERT_NO_FATAL_FAILURE(Klicken(F, "tbtnStorno"));
    // After "Ja" the window moves to the new cancellation, so its ID differs from R.
    const int S = F.RechnungsID();
    ASSERT_NE(S, R);
    // The cancellation's number is generated, so it is read back here and used in the later
    // expected texts.
    const QString Nummer = Scalar(QStringLiteral("SELECT Rechnungsnummer FROM Rechnungen WHERE RechnungsID=:S"), {S}).toString();
    EXPECT_EQ(Stand(F), QStringLiteral("Storno zu RE-000406"));
    // A cancellation cannot itself be cancelled, so the command is disabled at once.
    EXPECT_FALSE(StornoBefehl(F)->isEnabled());
    // The original is as it was sent.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT Notiz FROM Rechnungen WHERE RechnungsID=:R"), {R}).toString().isEmpty());
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT Betrag FROM Rechnungen WHERE RechnungsID=:R"), {R}).toDouble(), 96.0);

    // After a restart both still know each other.
    ASSERT_NO_FATAL_FAILURE(Neustart());
    TfmRechnungen &G = Oeffnen();
    ASSERT_EQ(G.RechnungsID(), R);
    // Reopened after the restart, the original names its cancellation. The link therefore comes
    // from the stored data, not from window state.
    EXPECT_EQ(Stand(G), QStringLiteral("storniert durch %1").arg(Nummer));
    EXPECT_FALSE(StornoBefehl(G)->isEnabled());
    // The cancelled invoice owes nothing, so it must not be shown in reminder red despite its
    // March date.
    EXPECT_EQ(G.Restbetragtext(), QStringLiteral("0,00"));
    EXPECT_FALSE(G.Zustand().MahnungRot[0]) << "long overdue, but settled";

    // Trying again: the window refuses, and so does the data layer, for both.
    Messages.clear();
    // The window's own Stornieren refuses with 0 and explains the refusal in one message.
    EXPECT_EQ(G.Stornieren(), 0);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("bereits durch die Stornorechnung %1").arg(Nummer)))
        << Messages[0].toStdString();
    // The navigator's "–" on the locked, cancelled invoice, answered "Ja":
    // no offer of a second cancellation, nothing deleted.
    ASSERT_NO_FATAL_FAILURE(Zeigen(G));
    Messages.clear();
    ASSERT_NO_FATAL_FAILURE(Klicken(G, "dbnRechnungen_5"));
    // Lets queued events run, so that the messages of the delete attempt are recorded before they
    // are checked.
    QCoreApplication::processEvents();
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_FALSE(Messages[0].contains(QStringLiteral("Soll die Rechnung"))) << Messages[0].toStdString();
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("storniert durch %1").arg(Nummer))) << Messages[0].toStdString();
    QString Fehler;
    // The data layer refuses too, returning 0 and a reason in Fehler, for the original and for the
    // cancellation alike.
    EXPECT_EQ(Stornieren(*Daten, R, QDate(2026, 6, 15), Fehler), 0);
    EXPECT_TRUE(Fehler.contains(QStringLiteral("bereits"))) << Fehler.toStdString();
    EXPECT_EQ(Stornieren(*Daten, S, QDate(2026, 6, 15), Fehler), 0);
    EXPECT_TRUE(Fehler.contains(QStringLiteral("Stornorechnung (Storno zu RE-000406)"))) << Fehler.toStdString();
    // Neither refusal created or deleted a row: original and cancellation remain.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungen")).toInt(), 2);

    // The accounting tree: neither is open, both are named settled.
    Rechnungsbaum::TAbfrage Offene;
    Offene.Auswahl = Rechnungsbaum::TAuswahl::Offene;
    // With the two offsetting each other, the "open" selection finds no invoice at all.
    EXPECT_TRUE(Rechnungsbaum::Lesen(Daten->ADOCKeloDaten(), Offene).empty());
    Rechnungsbaum::TAbfrage Einer;
    Einer.Auswahl = Rechnungsbaum::TAuswahl::Patient;
    Einer.PatientenID = P;
    QStringList Staende;
    for (const Rechnungsbaum::TZeile &Z : Rechnungsbaum::Lesen(Daten->ADOCKeloDaten(), Einer))
        Staende << Z.Stornostand;
    // The per-patient reading lists the original first, then the cancellation, each with its own
    // status text.
    EXPECT_EQ(Staende, (QStringList{QStringLiteral("storniert durch %1").arg(Nummer), QStringLiteral("Storno zu RE-000406")}));

    // The printed cancellation.
    TdmBerichte Berichte(*Daten, Options.get());
    Berichte.SetParams();
    Berichte.SetArchivordner(Dir.filePath(QStringLiteral("Archiv")));
    // Renders the cancellation as the report for invoice S. The title must call it a
    // Stornorechnung with the generated number.
    const auto Dokument = Berichte.Render([&](TdmBerichte &B) { B.ExecuteRechnung(S); });
    ASSERT_TRUE(Dokument.has_value());
    EXPECT_EQ(Dokument->title(), QStringLiteral("Stornorechnung %1").arg(Nummer));
    const QString Pdf = Dir.filePath(QStringLiteral("Storno.pdf"));
    TReportPdfExport::save(*Dokument, Pdf);
    // Kept for a look at it when KELO_TEST_PDF_DIR names a folder.
    if (const QString Ordner = qEnvironmentVariable("KELO_TEST_PDF_DIR"); !Ordner.isEmpty())
        TReportPdfExport::save(*Dokument, QDir(Ordner).filePath(QStringLiteral("Stornorechnung.pdf")));
    // Everything before this point has already been checked; without pdftotext only the text
    // checks are skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString Text = PdfText(Pdf);
    EXPECT_TRUE(Text.contains(QStringLiteral("Stornorechnung"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("zu Rechnung RE-000406 vom 01.03.2026"))) << Text.toStdString();
    // The expected texts include the negative line amount -46,00 and the negative total -105,50.
    EXPECT_TRUE(Text.contains(QStringLiteral("-46,00"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("-105,50"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("Es ist kein Betrag zu zahlen"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("Stornobetrag"))) << Text.toStdString();
    // A cancellation asks for no payment: no amount to pay, no transfer request and no payment
    // code, even though a valid IBAN is set.
    EXPECT_FALSE(Text.contains(QStringLiteral("Zu zahlender Betrag"))) << Text.toStdString();
    EXPECT_FALSE(Text.contains(QStringLiteral("überweisen"))) << Text.toStdString();
    EXPECT_FALSE(Text.contains(QStringLiteral("GiroCode"))) << Text.toStdString();
    // Case-sensitive, so the line "Stornorechnung" does not match. Only a line ending in a
    // capitalised "Rechnung" would.
    EXPECT_FALSE(Text.contains(QStringLiteral("Rechnung\n"))) << "titled as an invoice";

    // Reminder run, receivables, turnover and the export.
    EXPECT_TRUE(FaelligeMahnungen(*Daten, QDate(2026, 12, 31)).empty());
    const TForderungen Ford = Forderungen(RechnungszeilenLesen(*Daten), QDate(2026, 12, 31), 2026);
    EXPECT_EQ(Ford.Gesamt.OffenCent, 0);
    // Each month's turnover in 2026 nets to zero between original and cancellation.
    for (qint64 Monat : Ford.UmsatzCent)
        EXPECT_EQ(Monat, 0);
    const QString Csv = Dir.filePath(QStringLiteral("export.csv"));
    // The export returns its row count: one row each for original and cancellation.
    ASSERT_EQ(RechnungsExport::Schreiben(*Daten, QDate(2026, 1, 1), QDate(2026, 12, 31), Csv, Fehler), 2)
        << Fehler.toStdString();
    const auto Zeilen = CsvLesen(Csv);
    ASSERT_EQ(Zeilen.size(), 2u);
    for (const auto &Z : Zeilen)
        EXPECT_EQ(Z.value(QStringLiteral("Offen")), QStringLiteral("0,00")) << Z.value(QStringLiteral("Rechnungsnummer")).toStdString();
    // Row 1 is the cancellation and points back to RE-000406; row 0 is the original, marked
    // cancelled.
    EXPECT_EQ(Zeilen[1].value(QStringLiteral("Storno zu Rechnung")), QStringLiteral("RE-000406"));
    EXPECT_EQ(Zeilen[0].value(QStringLiteral("Storniert")), QStringLiteral("ja"));
}

// The invoice window's remainder owes the fees of the reminders sent, as the
// reminder's payment code and the receivables do.
// The status of one invoice, as the invoice window reads it, is the one the
// whole practice's reading gives it, also where numbers repeat across
// patients, an invoice was cancelled twice by an older version, and a
// cancellation has lost its patient.
TEST_F(Stornorunde, OneInvoicesStatusIsTheOneThePracticeWideReadingGivesIt)
{
    // Writes a note straight into the table, bypassing Stornieren, to build links that the data
    // layer would not create itself.
    const auto Notiz = [this](int ID, const QString &Text) {
        Exec(QStringLiteral("UPDATE Rechnungen SET Notiz=:N WHERE RechnungsID=:ID"), {Text, ID});
    };
    // R (RE-000406 of Anna Muster) cancelled twice; Bert has his own RE-000406, never cancelled.
    const int Erstes = Rechnung(P, QStringLiteral("RE-000501"), QDate(2026, 4, 1));
    // The note that StornoNotiz builds is what marks an invoice as the cancellation of a number.
    // The second note carries no date.
    Notiz(Erstes, StornoNotiz(QStringLiteral("RE-000406"), QDate(2026, 3, 1)));
    const int Zweites = Rechnung(P, QStringLiteral("RE-000502"), QDate(2026, 4, 2));
    Notiz(Zweites, StornoNotiz(QStringLiteral("RE-000406"), QDate()));
    const int Bert = Patient(QStringLiteral("Beispiel"), QStringLiteral("Bert"));
    // Bert's RE-000406 repeats Anna's number. Stornostand must not link it to her cancellations.
    const int BertsGleicheNummer = Rechnung(Bert, QStringLiteral("RE-000406"), QDate(2026, 3, 5));
    const int BertsAndere = Rechnung(Bert, QStringLiteral("RE-000407"), QDate(2026, 3, 6));
    const int BertsStorno = Rechnung(Bert, QStringLiteral("RE-000503"), QDate(2026, 4, 3));
    Notiz(BertsStorno, StornoNotiz(QStringLiteral("RE-000407"), QDate(2026, 3, 6)));
    const int OhnePatient = Rechnung(Bert, QStringLiteral("RE-000504"), QDate(2026, 4, 4));
    Notiz(OhnePatient, StornoNotiz(QStringLiteral("RE-000499"), QDate(2026, 2, 1)));
    // Removes the patient from this cancellation after its note is written, leaving a link to
    // RE-000499 with no patient.
    Exec(QStringLiteral("UPDATE Rechnungen SET PatientenID=Null WHERE RechnungsID=:ID"), {OhnePatient});
    const int NurNotiz = Rechnung(Bert, QStringLiteral("RE-000505"), QDate(2026, 4, 5));
    // Free text that merely mentions a cancellation must not count as one.
    Notiz(NurNotiz, QStringLiteral("Bitte Storno der Rechnung RE-000407 pr\u00FCfen"));

    // Reads every invoice's status in one pass. Each case below must give the same answer when
    // read singly.
    const QHash<int, TStornostand> Alle = Stornostaende(Daten->ADOCKeloDaten());
    const struct
    {
        const char *Name;
        int ID;
        QString Erwartet;
    } Faelle[] = {
        {"cancelled twice: the first cancellation counts", R, QStringLiteral("storniert durch RE-000501")},
        {"the first cancellation", Erstes, QStringLiteral("Storno zu RE-000406")},
        {"the second cancellation", Zweites, QStringLiteral("Storno zu RE-000406")},
        {"the same number at another patient", BertsGleicheNummer, QString()},
        {"another patient's cancelled invoice", BertsAndere, QStringLiteral("storniert durch RE-000503")},
        {"another patient's cancellation", BertsStorno, QStringLiteral("Storno zu RE-000407")},
        {"a cancellation without patient", OhnePatient, QStringLiteral("Storno zu RE-000499")},
        {"a note that only mentions a cancellation", NurNotiz, QString()},
    };
    for (const auto &Fall : Faelle) {
        SCOPED_TRACE(Fall.Name);
        const TStornostand Einzeln = Stornostand(Daten->ADOCKeloDaten(), Fall.ID);
        const TStornostand Praxis = Alle.value(Fall.ID);
        // The single reading must match the expected text. Every field must also equal the
        // practice-wide reading for the same ID.
        EXPECT_EQ(Einzeln.Text(), Fall.Erwartet);
        EXPECT_EQ(Einzeln.Text(), Praxis.Text());
        EXPECT_EQ(Einzeln.StornoZuID, Praxis.StornoZuID);
        EXPECT_EQ(Einzeln.StornoZuDatum, Praxis.StornoZuDatum);
        EXPECT_EQ(Einzeln.StorniertDurchID, Praxis.StorniertDurchID);
    }
    // The link is by ID, so RE-000501 points to Anna's R and not to Bert's invoice with the same
    // number.
    EXPECT_EQ(Stornostand(Daten->ADOCKeloDaten(), Erstes).StornoZuID, R);
    EXPECT_EQ(Stornostand(Daten->ADOCKeloDaten(), BertsAndere).StorniertDurchID, BertsStorno);
}

TEST_F(Stornorunde, TheInvoiceWindowsRemainderHoldsTheFeesOfTheRemindersSent)
{
    // Sets only the old "Mahngebuehr" option. Per the case
    // OldOptionIsTheFeeOfTheSecondAndThirdLevel, that is the fee of levels two and three.
    Options->SetOption(QStringLiteral("Mahngebuehr"), QStringLiteral("5,00"));
    // Two reminders sent, so only the second-level fee of 5,00 is owed.
    Exec(QStringLiteral("UPDATE Rechnungen SET DatumErsteMahnung=:A, DatumZweiteMahnung=:B WHERE RechnungsID=:R"),
         {QDate(2026, 4, 1), QDate(2026, 4, 20), R});
    TfmRechnungen &F = Oeffnen();
    // The remainder is the 105,50 of the invoice plus the 5,00 fee, giving 110,50. Receivables
    // show the same sum as 11050 cents.
    EXPECT_EQ(F.Restbetragtext(), QStringLiteral("110,50 (mit Mahngebühren 5,00)"));
    EXPECT_EQ(RechnungszeilenLesen(*Daten).front().OffenCent(), 11050);
}

// --- which invoices may be cancelled ---------------------------------------------------------

struct TStornierbarCase
{
    const char *Name;
    int Welche;        // 0 the invoice, 1 its cancellation, 2 another invoice of the patient
    bool VorherStorniert;
    bool Erlaubt;
    // Text that the refusal message must contain when Erlaubt is false.
    const char *Grund;
};

// Lets gtest print a case by its name in failure output.
void PrintTo(const TStornierbarCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class Stornierbar : public RechnungenFixture, public ::testing::WithParamInterface<TStornierbarCase>
{
};

TEST_P(Stornierbar, OnlyAnInvoiceThatIsNeitherCancelledNorACancellationIsCancelled)
{
    const TStornierbarCase &C = GetParam();
    const int P = Patient(QStringLiteral("Muster"));
    const int R = Rechnung(P, QStringLiteral("R1"));
    Position(R, 1, 40.0, QVariant());
    // R11 starts with "R1", so a number lookup by prefix would wrongly treat it as cancelled too.
    const int Andere = Rechnung(P, QStringLiteral("R11"));  // a number that begins like R1's
    Position(Andere, 1, 10.0, QVariant());
    QString Fehler;
    int S = 0;
    if (C.VorherStorniert) {
        S = Stornieren(*Daten, R, QDate(2026, 4, 1), Fehler);
        ASSERT_GT(S, 0) << Fehler.toStdString();
    }
    // Welche picks the target: 0 is R, 1 is its cancellation S, 2 is Andere. Every case with
    // Welche 1 sets VorherStorniert, so S is never 0 here.
    const int Ziel = C.Welche == 0 ? R : C.Welche == 1 ? S : Andere;
    const int Vorher = Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungen")).toInt();
    const int Neu = Stornieren(*Daten, Ziel, QDate(2026, 4, 2), Fehler);
    EXPECT_EQ(Neu > 0, C.Erlaubt) << Fehler.toStdString();
    // An allowed cancellation adds exactly one invoice; a refused one adds none.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungen")).toInt(), Vorher + (C.Erlaubt ? 1 : 0));
    if (!C.Erlaubt) {
        EXPECT_TRUE(Fehler.contains(QString::fromUtf8(C.Grund))) << Fehler.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, Stornierbar,
    ::testing::Values(TStornierbarCase{"AnOpenInvoice", 0, false, true, ""},
                      TStornierbarCase{"TheCancelledInvoiceAgain", 0, true, false, "bereits durch die Stornorechnung"},
                      TStornierbarCase{"TheCancellationItself", 1, true, false, "ist eine Stornorechnung"},
                      TStornierbarCase{"AnotherInvoiceOfThePatient", 2, true, true, ""}),
    KeloTest::PrintedName());

// --- reminder fees -----------------------------------------------------------------------------

struct TGebuehrCase
{
    const char *Name;
    const char *Stufe1, *Stufe2, *Stufe3;  // option values, nullptr: the option is missing
    bool AlteOption;                       // only the old "Mahngebuehr" of older practice files
    int Mahnungen;                         // reminder dates set
    qint64 Erwartet;                       // fees owed in cents
};

void PrintTo(const TGebuehrCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class Mahngebuehr : public RechnungenFixture, public ::testing::WithParamInterface<TGebuehrCase>
{
};

TEST_P(Mahngebuehr, TheFeesOfTheRemindersSentAreOwedInTheReceivablesAndTheExport)
{
    const TGebuehrCase &C = GetParam();
    // Removes every fee option, so each case starts with exactly the options that Setze inserts.
    Exec(QStringLiteral("DELETE FROM Optionen WHERE Name Like 'Mahngebuehr%'"));
    // A null value leaves the option missing, as an older practice file would.
    auto Setze = [this](const QString &Name, const char *Wert) {
        if (Wert)
            Exec(QStringLiteral("INSERT INTO Optionen (OptionsgliederungsID, Name, Type, Format, Value) "
                                "VALUES (14, :N, 'TEdit', 'Float', :V)"),
                 {Name, QString::fromUtf8(Wert)});
    };
    Setze(QStringLiteral("Mahngebuehr1"), C.Stufe1);
    // With AlteOption set, Stufe2's value is written under the old name "Mahngebuehr" instead of
    // "Mahngebuehr2".
    Setze(C.AlteOption ? QStringLiteral("Mahngebuehr") : QStringLiteral("Mahngebuehr2"), C.Stufe2);
    Setze(QStringLiteral("Mahngebuehr3"), C.Stufe3);
    const int P = Patient(QStringLiteral("Muster"));
    const int R = Rechnung(P, QStringLiteral("R1"), QDate(2026, 1, 2));
    Position(R, 1, 100.0, QVariant());
    RechnungsbetragSpeichern(*Daten, R);
    const char *Spalten[] = {"DatumErsteMahnung", "DatumZweiteMahnung", "DatumDritteMahnung"};
    for (int i = 0; i < C.Mahnungen; ++i)
        Exec(QStringLiteral("UPDATE Rechnungen SET %1=:D").arg(QString::fromLatin1(Spalten[i])), {QDate(2026, 2, 1 + i * 10)});

    // Passes the same dates straight to the fee rule. An empty QDate is a reminder not sent.
    EXPECT_EQ(Mahngebuehren(Options.get()).BisStufe({C.Mahnungen > 0 ? QDate(2026, 2, 1) : QDate(),
                                                     C.Mahnungen > 1 ? QDate(2026, 2, 11) : QDate(),
                                                     C.Mahnungen > 2 ? QDate(2026, 2, 21) : QDate()}),
              C.Erwartet);
    const std::vector<TRechnungszeile> Zeilen = RechnungszeilenLesen(*Daten);
    ASSERT_EQ(Zeilen.size(), 1u);
    // The open amount is the 10000 cents of the invoice plus the fees, both per invoice line and
    // in the year's receivables.
    EXPECT_EQ(Zeilen[0].OffenCent(), 10000 + C.Erwartet);
    EXPECT_EQ(Forderungen(Zeilen, QDate(2026, 6, 1), 2026).Gesamt.OffenCent, 10000 + C.Erwartet);
    QString Fehler;
    const QString Csv = Dir.filePath(QStringLiteral("export.csv"));
    ASSERT_EQ(RechnungsExport::Schreiben(*Daten, QDate(2026, 1, 1), QDate(2026, 12, 31), Csv, Fehler), 1);
    const auto Export = CsvLesen(Csv);
    ASSERT_EQ(Export.size(), 1u);
    // Builds the expected field from cents, for example 1400 as "14" + "," + "00", and 500 as
    // "5,00".
    EXPECT_EQ(Export[0].value(QStringLiteral("Mahngebühren")), QString::number(C.Erwartet / 100) + QStringLiteral(",")
                                                                  + QStringLiteral("%1").arg(C.Erwartet % 100, 2, 10, QLatin1Char('0')));
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, Mahngebuehr,
    ::testing::Values(TGebuehrCase{"DeliveredZeroCostsNothing", "0,00", "0,00", "0,00", false, 3, 0},
                      TGebuehrCase{"SecondLevelFeeOwedOnceSent", "0,00", "5,00", "0,00", false, 2, 500},
                      TGebuehrCase{"SecondLevelFeeNotBeforeItsReminder", "0,00", "5,00", "0,00", false, 1, 0},
                      TGebuehrCase{"FeesOfAllLevelsSentAddUp", "1,50", "5,00", "7,50", false, 3, 1400},
                      TGebuehrCase{"OldOptionIsTheFeeOfTheSecondAndThirdLevel", nullptr, "5,00", nullptr, true, 3, 1000},
                      TGebuehrCase{"NoOptionsNoFee", nullptr, nullptr, nullptr, false, 3, 0},
                      TGebuehrCase{"NotAnAmountIsNoFee", "fünf", "-3", "2", false, 3, 200}),
    KeloTest::PrintedName());

// --- bank details as typed into the options ----------------------------------------------------

struct TBankeingabeCase
{
    const char *Name;
    const char *Text;
    bool Iban;        // else a BIC
    const char *Fehler;  // part of the message, "" when accepted
    const char *Gedruckt;  // how letters print it
};

void PrintTo(const TBankeingabeCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class Bankeingabe : public ::testing::TestWithParam<TBankeingabeCase>
{
};

TEST_P(Bankeingabe, IbanAndBicAreCheckedAsTypedAndPrintedInOneForm)
{
    const TBankeingabeCase &C = GetParam();
    const QString Text = QString::fromUtf8(C.Text);
    // An empty message means the entry is accepted.
    const QString Fehler = C.Iban ? Bankverbindung::IbanFehler(Text) : Bankverbindung::BicFehler(Text);
    if (*C.Fehler) {
        EXPECT_TRUE(Fehler.contains(QString::fromUtf8(C.Fehler))) << Fehler.toStdString();
    } else {
        EXPECT_EQ(Fehler, QString());
    }
    // IbanLesbar and Bic give the form in which letters print the entry. Rejected entries print as
    // an empty string.
    EXPECT_EQ(C.Iban ? Bankverbindung::IbanLesbar(Text) : Bankverbindung::Bic(Text), QString::fromUtf8(C.Gedruckt));
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, Bankeingabe,
    ::testing::Values(TBankeingabeCase{"IbanRichtig", "DE89 3704 0044 0532 0130 00", true, "", "DE89 3704 0044 0532 0130 00"},
                      TBankeingabeCase{"IbanKleinUndOhneLuecken", "de89370400440532013000", true, "",
                                       "DE89 3704 0044 0532 0130 00"},
                      TBankeingabeCase{"IbanZuKurz", "DE12 3456", true, "22 Zeichen, diese hat 8", ""},
                      TBankeingabeCase{"IbanTippfehler", "DE89 3704 0044 0532 0130 01", true, "Prüfziffern", ""},
                      TBankeingabeCase{"IbanPlatzhalter", "DE00 0000 0000 0000 0000 00", true, "Prüfziffern", ""},
                      TBankeingabeCase{"IbanOhneLand", "8937 0400 4405 3201 3000", true, "Länderkennzeichen", ""},
                      TBankeingabeCase{"IbanLeerIstErlaubt", "", true, "", ""},
                      TBankeingabeCase{"BicElf", "COBADEFFXXX", false, "", "COBADEFFXXX"},
                      TBankeingabeCase{"BicAcht", "cobadeff", false, "", "COBADEFF"},
                      TBankeingabeCase{"BicSieben", "COBADEF", false, "8 oder 11 Zeichen", ""},
                      TBankeingabeCase{"BicZifferImLand", "COBA1EFF", false, "8 oder 11 Zeichen", ""}),
    KeloTest::PrintedName());

// One letter footer case: the IBAN and BIC as stored, and the lines Einsetzen must return.
struct TFussCase
{
    const char *Name;
    const char *IBAN;
    const char *BIC;
    QStringList Erwartet;
};

void PrintTo(const TFussCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class Brieffuss : public ::testing::TestWithParam<TFussCase>
{
};

TEST_P(Brieffuss, TheBankLinesComeFromTheOptionsOrAreLeftOut)
{
    const TFussCase &C = GetParam();
    const TBankverbindung Bank{QStringLiteral("Erika Weiß"), QStringLiteral("Sparkasse"), QString::fromUtf8(C.IBAN),
                               QString::fromUtf8(C.BIC)};
    // Einsetzen fills the placeholders from Bank. Lines whose value is missing are dropped; the
    // tax line has no placeholder and is always kept.
    EXPECT_EQ(Bankverbindung::Einsetzen({QStringLiteral("<Bank>"), QStringLiteral("IBAN <IBAN>"), QStringLiteral("BIC <BIC>"),
                                         QStringLiteral("Kto.-Inh. <Kontoinhaber>"), QStringLiteral("Steuernummer 1/2/3")},
                                        Bank),
              C.Erwartet);
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, Brieffuss,
    ::testing::Values(TFussCase{"Vollstaendig", "DE89370400440532013000", "COBADEFFXXX",
                                {"Sparkasse", "IBAN DE89 3704 0044 0532 0130 00", "BIC COBADEFFXXX", "Kto.-Inh. Erika Weiß",
                                 "Steuernummer 1/2/3"}},
                      TFussCase{"OhneBic", "DE89370400440532013000", "",
                                {"Sparkasse", "IBAN DE89 3704 0044 0532 0130 00", "Kto.-Inh. Erika Weiß", "Steuernummer 1/2/3"}},
                      TFussCase{"OhneIban", "", "COBADEFFXXX", {"Steuernummer 1/2/3"}},
                      TFussCase{"UngueltigeIban", "DE12 3456", "COBADEFFXXX", {"Steuernummer 1/2/3"}}),
    KeloTest::PrintedName());

} // namespace
