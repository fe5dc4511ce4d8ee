// The symptom history of a patient with 60 interviews over 40 distinct
// symptoms of the delivered catalog: read, built and painted. Budget: 50 ms.
// Switching the findings window between two interviews of 30 symptoms each,
// on its diagnosis page (symptom tree and ranking rebuilt). Budget: 30 ms.

#include "clinical/Befundinformationen.h"
#include "clinical/Symptomverlauf.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/ErsterStart.h"
#include "framework/KeloTCMControls.h"
#include "knowledge/Catalog.h"
#include "knowledge/CatalogIDList.h"
#include "knowledge/Katalog.h"

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>
#include "bench/support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Sets up a practice from the standard data folder, loads the symptom catalog and adds two
// patients. It then times the symptom-history window and the findings window's interview switch
// against them. MachePraxis runs once and fills the shared Praxis. Exec and Wert work only after
// it, since both open queries on its connection. The catalog owned by Katalog reaches both windows
// through static setters, and each setter is reset to null before the catalog goes away.
struct TPraxis
{
    QTemporaryDir Dir;
    std::unique_ptr<TADODatenModule> Daten;
    std::unique_ptr<TfmKatalog> Katalog;
    int PatientenID = 0;
    // A second patient: one appointment with two interviews of 30 symptoms.
    int WechselPatient = 0;
    int WechselTermin = 0;
    int Befragungen[2] = {0, 0};
};

TPraxis *Praxis = nullptr;

// Binds Werte to the query's parameters by position, so the list must match the placeholders in
// order.
void Exec(const QString &Sql, const QVariantList &Werte)
{
    TADOQuery Q(&Praxis->Daten->ADOCKeloDaten());
    Q.SetSQL(Sql);
    for (int I = 0; I < Werte.size(); ++I)
        Q.Parameters()[I].SetValue(Werte[I]);
    Q.ExecSQL();
}

// Returns the first column of the first row, as used for the Max(...) lookups after each insert.
QVariant Wert(const QString &Sql)
{
    TADOQuery Q(&Praxis->Daten->ADOCKeloDaten());
    Q.SetSQL(Sql);
    Q.Open();
    return Q.Fields(0)->Value();
}

void MachePraxis()
{
    if (Praxis)
        return;
    Praxis = new TPraxis;
    const QString Ordner = Praxis->Dir.filePath(QStringLiteral("Daten")) + u'/';
    // Copies the delivered standard data into the new folder before the data module opens it.
    ErsterStart::PrepareDataFolder(Ordner, QStringLiteral(KELO_STANDARDDATEN_DIR));
    Praxis->Daten = std::make_unique<TADODatenModule>(Praxis->Dir.filePath(QStringLiteral("Kelo.ini")), Ordner);
    Praxis->Katalog = std::make_unique<TfmKatalog>(Praxis->Daten.get());
    Praxis->Katalog->LoadCatalogs();
    TCatalog &Symptome = Praxis->Katalog->GetKatalog(TCatalogState::csSymptome);
    // Waits until the catalog has loaded, so the CatalogNode lookups below see all of it.
    Symptome.WaitFor();
    TfmSymptomverlauf::SetSymptomkatalog(&Symptome);

    // 40 symptoms that are items of the catalog.
    std::vector<int> IDs;
    TADOQuery Q(&Praxis->Daten->ADOCKeloDaten());
    Q.SetSQL(QStringLiteral("SELECT SymptomgliederungsID FROM Symptomgliederung ORDER BY 1"));
    Q.Open();
    // Scans IDs in ascending order, keeps only catalog items and stops after 60.
    for (Q.First(); !Q.Eof() && IDs.size() < 60; Q.Next()) {
        const int ID = Q.Fields(0)->AsInteger();
        if (const TCatalogNodeData *R = CatalogNodeData(Symptome.CatalogNode(ID)); R && R->IsItem)
            IDs.push_back(ID);
    }
    Exec(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES (:N, :V)"),
         {QStringLiteral("Messung"), QStringLiteral("Eva")});
    Praxis->PatientenID = Wert(QStringLiteral("SELECT Max(PatientenID) FROM Patienten")).toInt();
    // Each interview names 8 of them, moving on by 3, so every one recurs.
    for (int B = 0; B < 60; ++B) {
        Exec(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, Flag) VALUES (:P, :D, 1)"),
             {Praxis->PatientenID, QDate(2024, 1, 1).addDays(7 * B)});
        const int Termin = Wert(QStringLiteral("SELECT Max(EinzelterminID) FROM Einzeltermine")).toInt();
        std::vector<int> Liste;
        for (int K = 0; K < 8; ++K)
            Liste.push_back(IDs[size_t((3 * B + K) % 40)]);
        Exec(QStringLiteral("INSERT INTO Befragungen (EinzelterminID, SymptomIDList) VALUES (:T, :L)"),
             {Termin, FormatCatalogIDList(Liste)});
    }

    Exec(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES (:N, :V)"),
         {QStringLiteral("Wechsel"), QStringLiteral("Jan")});
    Praxis->WechselPatient = Wert(QStringLiteral("SELECT Max(PatientenID) FROM Patienten")).toInt();
    Exec(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, Flag) VALUES (:P, :D, 1)"),
         {Praxis->WechselPatient, QDate(2026, 3, 2)});
    Praxis->WechselTermin = Wert(QStringLiteral("SELECT Max(EinzelterminID) FROM Einzeltermine")).toInt();
    // Two different lists of 30, overlapping in half of them.
    for (int B = 0; B < 2; ++B) {
        std::vector<int> Liste;
        for (int K = 0; K < 30; ++K)
            Liste.push_back(IDs[size_t((15 * B + K) % int(IDs.size()))]);
        Exec(QStringLiteral("INSERT INTO Befragungen (EinzelterminID, SymptomIDList) VALUES (:T, :L)"),
             {Praxis->WechselTermin, FormatCatalogIDList(Liste)});
        // Kept per interview, so the benchmark can alternate between the two.
        Praxis->Befragungen[B] = Wert(QStringLiteral("SELECT Max(BefragungsID) FROM Befragungen")).toInt();
    }
}

void Symptomverlauf(benchmark::State &State)
{
    MachePraxis();
    TfmSymptomverlauf Fenster(nullptr);
    Fenster.resize(900, 600);
    // Shown at a fixed size, so grab() paints a real window on each run and painting falls inside
    // the timing.
    Fenster.show();
    for (auto _ : State) {
        Fenster.LoadSymptome(Praxis->PatientenID);
        benchmark::DoNotOptimize(Fenster.grab());
    }
    State.counters["Zeilen"] = Fenster.RowCount() - 1;
    State.counters["Spalten"] = Fenster.ColCount() - 1;
    Fenster.close();
}
BENCHMARK(Symptomverlauf)->Unit(benchmark::kMillisecond)->UseRealTime();

void InterviewSwitchWith30Symptoms(benchmark::State &State)
{
    MachePraxis();
    TfmBefundinformationen::SetSymptomkatalog(&Praxis->Katalog->GetKatalog(TCatalogState::csSymptome));
    TfmBefundinformationen Fenster(nullptr);
    // The window lives on the stack, so closing it must not delete it.
    Fenster.setAttribute(Qt::WA_DeleteOnClose, false);
    Fenster.resize(700, 600);
    Fenster.show();
    // Builds a show message for Key and ID and hands it to the window's data-message dispatch.
    auto Host = [&](int Key, int ID) {
        TMessage M{WM_HOSTMESSAGE, MakeWParam(Key, MA_SHOW), LPARAM(ID), 0};
        Fenster.DispatchDataMessage(M);
    };
    // Patient, then appointment, then the diagnosis tab, so all three are in place before the loop
    // switches interviews.
    Host(MK_PATIENT, Praxis->WechselPatient);
    Host(MK_DIAGNOSETERMIN, Praxis->WechselTermin);
    Fenster.Tabs()->setCurrentIndex(TfmBefundinformationen::TabDiagnostik);
    int Runde = 0;
    for (auto _ : State) {
        // ++Runde % 2 gives 1, 0, 1, …, so every run shows the other interview and rebuilds the
        // tree and the ranking.
        Host(MK_BEFRAGUNG, Praxis->Befragungen[++Runde % 2]);
        benchmark::DoNotOptimize(Fenster.lvTCMDiagnostik()->topLevelItemCount());
    }
    // Checked after the loop on the last interview shown: the ranking must be loaded and must hold
    // 30 symptoms.
    if (!Fenster.DiagnostikGeladen() || Fenster.SymptomIDs().size() != 30)
        State.SkipWithError("the interview was not shown with its ranking");
    State.counters["Diagnosen"] = Fenster.lvTCMDiagnostik()->topLevelItemCount();
    State.SetLabel("30 Symptome, Budget 30 ms");
    Fenster.close();
    // Cleared so the static pointer does not outlive this benchmark's use of the catalog.
    TfmBefundinformationen::SetSymptomkatalog(nullptr);
}
BENCHMARK(InterviewSwitchWith30Symptoms)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

static const TBenchSetup Setup({}, [] {
    // Cleared before the delete, since the catalog it points to belongs to Katalog inside Praxis.
    TfmSymptomverlauf::SetSymptomkatalog(nullptr);
    delete Praxis;
});
