// The invoice window on a demo practice with 10,000 patients. Budgets:
// opening the window's invoice list for a patient with 30 invoices and 300
// items in under 50 ms; summing a 90-item invoice by the money rule in under
// 1 ms. The accounting window's tree filled for "Offene" and for every
// patient's unbilled items ("Ausstehende") in under 300 ms each; finding
// the invoices due for a reminder among all the practice's invoices when
// 1,000 are due in under 200 ms (run last: it pays and reopens invoices).

#include "bench/support/BenchSql.h"
#include "billing/Forderungen.h"
#include "billing/Mahnlauf.h"
#include "billing/Rechnungen.h"
#include "billing/Rechnungsbaum.h"
#include "billing/rules/Rechnungssummen.h"
#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/KeloOptions.h"
#include "tools/demodata/DemoCatalog.h"
#include "tools/demodata/DemoPracticeGenerator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeWidget>
#include "bench/support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct TPraxis
{
    QTemporaryDir Ordner;
    std::unique_ptr<TADODatenModule> Daten;
    std::unique_ptr<TdmKeloOptions> Optionen;
    int Viele = 0;     // the patient with 30 invoices of 10 items each
    int Grosse = 0;    // an invoice with 90 items
};

TPraxis *Praxis = nullptr;

TPraxis &MachePraxis()
{
    if (Praxis)
        return *Praxis;
    Praxis = new TPraxis;
    const QString Daten = Praxis->Ordner.filePath(QStringLiteral("Daten"));
    {
        TADOConnection Data;
        ErzeugeDemoPraxis(Daten, 10000, Data);
        Sql(Data, QStringLiteral("INSERT INTO Patienten (Nachname, Vorname, Geschlecht) VALUES ('Aachen', 'Viola', 1)"));
        Praxis->Viele = SqlZahl(Data, QStringLiteral("SELECT Max(PatientenID) FROM Patienten"));
        Data.BeginTrans();
        auto Rechnung = [&Data](int Patient, const QString &Nummer, const QDate &Tag) {
            Sql(Data,
                QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer, Rechnungsdatum) VALUES (:P, :N, :D)"),
                {Patient, Nummer, Tag});
            return SqlZahl(Data, QStringLiteral("SELECT Max(RechnungsID) FROM Rechnungen"));
        };
        auto Position = [&Data](int RechnungsID, int I) {
            Sql(Data,
                QStringLiteral("INSERT INTO Rechnungspositionen (RechnungsID, KostenartengliederungsID, Verweis, "
                               "Beschreibung, Faktor, Betrag, MwSt) VALUES (:R, :K, :V, 'Leistung', :F, :B, :M)"),
                {RechnungsID, 1 + I % 2, QString::number(I), I % 3 == 0 ? 2.3 : 1.0, 8.99 + I, I % 4 == 0 ? 7.0 : 19.0});
        };
        for (int R = 0; R < 30; ++R) {
            const int ID = Rechnung(Praxis->Viele, QStringLiteral("B%1").arg(R), QDate(2025, 1, 1).addDays(R * 10));
            for (int I = 0; I < 10; ++I)
                Position(ID, I);
        }
        Praxis->Grosse = Rechnung(Praxis->Viele, QStringLiteral("B90"), QDate(2025, 12, 1));
        for (int I = 0; I < 90; ++I)
            Position(Praxis->Grosse, I);
        Data.CommitTrans();
    }
    Praxis->Daten = std::make_unique<TADODatenModule>(Praxis->Ordner.filePath(QStringLiteral("Kelo.ini")), Daten + u'/');
    Praxis->Optionen = std::make_unique<TdmKeloOptions>(*Praxis->Daten);
    return *Praxis;
}

void OpeningTheWindowForAPatientWith30Invoices(benchmark::State &State)
{
    TPraxis &P = MachePraxis();
    TfmRechnungen Fenster(nullptr);
    for (auto _ : State) {
        State.PauseTiming();
        Fenster.SetPatient(0);
        State.ResumeTiming();
        Fenster.SetPatient(P.Viele);
        benchmark::DoNotOptimize(Fenster.Rechnungen()->RecordCount());
    }
    State.SetLabel("31 Rechnungen, 390 Positionen, Budget 50 ms");
}
BENCHMARK(OpeningTheWindowForAPatientWith30Invoices)->Unit(benchmark::kMillisecond)->UseRealTime();

void SummingA90ItemInvoice(benchmark::State &State)
{
    TPraxis &P = MachePraxis();
    const std::vector<TRechnungsposition> Positionen = RechnungspositionenLesen(*P.Daten, P.Grosse);
    for (auto _ : State)
        benchmark::DoNotOptimize(Rechnungssumme(Positionen).MwStCent);
    State.SetLabel("90 Positionen, Budget 1 ms");
}
BENCHMARK(SummingA90ItemInvoice)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reading the items from the database as well, as after every item change.
void ReadingAndStoringTheSumsOfA90ItemInvoice(benchmark::State &State)
{
    TPraxis &P = MachePraxis();
    for (auto _ : State)
        benchmark::DoNotOptimize(RechnungsbetragSpeichern(*P.Daten, P.Grosse).NettoCent);
    State.SetLabel("lesen, rechnen, speichern");
}
BENCHMARK(ReadingAndStoringTheSumsOfA90ItemInvoice)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading the rows of a selection and building the tree from them, as
// choosing the selection does (the full display: every invoice). The tree
// opens collapsed and builds a branch when it is opened; Ganz builds every
// branch as well, as opening every node with the view button does.
void FillingTheAccountingTree(benchmark::State &State, Rechnungsbaum::TAuswahl Auswahl, bool Ganz)
{
    TPraxis &P = MachePraxis();
    QTreeWidget Tree;
    Rechnungsbaum::TBaum Baum(&Tree);
    Rechnungsbaum::TAbfrage Abfrage;
    Abfrage.Auswahl = Auswahl;
    size_t Zeilen = 0;
    QSet<int> Patienten;
    for (auto _ : State) {
        const std::vector<Rechnungsbaum::TZeile> Rows = Rechnungsbaum::Lesen(P.Daten->ADOCKeloDaten(), Abfrage);
        Baum.Laden(Rows, true);
        if (Ganz)
            Baum.AllesAufbauen();
        Zeilen = Rows.size();
        benchmark::DoNotOptimize(Tree.topLevelItemCount());
        State.PauseTiming();
        Patienten.clear();
        for (const Rechnungsbaum::TZeile &Z : Rows)
            Patienten.insert(Z.PatientenID);
        State.ResumeTiming();
    }
    State.SetLabel(QStringLiteral("%1 Zeilen, %2 Patienten, Budget 300 ms").arg(Zeilen).arg(Patienten.size()).toStdString());
}
BENCHMARK_CAPTURE(FillingTheAccountingTree, Offene, Rechnungsbaum::TAuswahl::Offene, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FillingTheAccountingTree, Ausstehende, Rechnungsbaum::TAuswahl::Ausstehende, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FillingTheAccountingTree, AusstehendeGanz, Rechnungsbaum::TAuswahl::Ausstehende, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The rows alone, to tell the database's share from the tree's.
void ReadingTheAccountingRows(benchmark::State &State, Rechnungsbaum::TAuswahl Auswahl)
{
    TPraxis &P = MachePraxis();
    Rechnungsbaum::TAbfrage Abfrage;
    Abfrage.Auswahl = Auswahl;
    for (auto _ : State)
        benchmark::DoNotOptimize(Rechnungsbaum::Lesen(P.Daten->ADOCKeloDaten(), Abfrage).size());
}
BENCHMARK_CAPTURE(ReadingTheAccountingRows, Ausstehende, Rechnungsbaum::TAuswahl::Ausstehende)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The reminder run's choice: all invoices read and judged, 1,000 of them due.
// The demo practice pays most of its invoices, so every invoice is paid first
// and then the first 1,000 with an amount, old enough for a first reminder,
// become unpaid and unreminded again.
const QDate MahnlaufTag(2026, 6, 15);

void MacheMahnlauf(TPraxis &P)
{
    static bool Fertig = false;
    if (Fertig)
        return;
    Fertig = true;
    TADOConnection &Data = P.Daten->ADOCKeloDaten();
    Data.BeginTrans();
    Sql(Data, QStringLiteral("UPDATE Rechnungen SET Zahlungsdatum=Rechnungsdatum WHERE Zahlungsdatum Is Null"));
    TADOQuery Offen(&Data);
    Offen.SetSQL(QStringLiteral("UPDATE Rechnungen SET Zahlungsdatum=Null, Anzahlung=Null, DatumErsteMahnung=Null, "
                                "DatumZweiteMahnung=Null, DatumDritteMahnung=Null WHERE RechnungsID IN "
                                "(SELECT RechnungsID FROM Rechnungen WHERE Rechnungsdatum<:Tag AND Betrag>0 "
                                "AND (Notiz IS NULL OR Notiz NOT LIKE 'Storno%') ORDER BY RechnungsID LIMIT 1000)"),
                 TSqlDialect::SQLite);
    Offen.ParamByName("Tag").SetValue(MahnlaufTag.addDays(-29));
    Offen.ExecSQL();
    Data.CommitTrans();
}

void ChoosingTheDueRemindersAmongAllInvoices(benchmark::State &State)
{
    TPraxis &P = MachePraxis();
    MacheMahnlauf(P);
    size_t Faellig = 0;
    for (auto _ : State) {
        const std::vector<TMahnfall> Faelle = FaelligeMahnungen(*P.Daten, MahnlaufTag);
        Faellig = Faelle.size();
        benchmark::DoNotOptimize(Faelle.data());
    }
    if (Faellig != 1000)
        State.SkipWithError("not 1,000 invoices due");
    State.counters["Rechnungen"] = double(SqlZahl(P.Daten->ADOCKeloDaten(), QStringLiteral("SELECT Count(*) FROM Rechnungen")));
    State.SetLabel("1.000 fällig, Budget 200 ms");
}
BENCHMARK(ChoosingTheDueRemindersAmongAllInvoices)->Unit(benchmark::kMillisecond)->UseRealTime();

// The receivables summary over the same invoices (read, bands, levels, months).
void SummingTheReceivables(benchmark::State &State)
{
    TPraxis &P = MachePraxis();
    MacheMahnlauf(P);
    for (auto _ : State)
        benchmark::DoNotOptimize(Forderungen(RechnungszeilenLesen(*P.Daten), MahnlaufTag, 2026).Gesamt.OffenCent);
    State.SetLabel("alle Rechnungen");
}
BENCHMARK(SummingTheReceivables)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

static const TBenchSetup Setup({}, [] {
    delete Praxis;
});
