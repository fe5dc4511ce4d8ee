// The six printed documents of a typical case of the demo practice, each laid
// out and written to PDF (budget 300 ms each), and an invoice of 90 positions
// over three pages (budget 500 ms). Google Benchmark reports wall and CPU time
// side by side; on a shared machine the CPU time is the steadier figure.

#include "bench/support/BenchSql.h"
#include "clinical/Berichte.h"
#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/KeloOptions.h"
#include "report/ReportOutput.h"
#include "tools/demodata/DemoCatalog.h"
#include "tools/demodata/DemoPracticeGenerator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include "bench/support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

struct TPraxis
{
    QTemporaryDir Ordner;
    std::unique_ptr<TADODatenModule> Daten;
    std::unique_ptr<TdmKeloOptions> Optionen;
    int Befragung = 0;
    int Behandlung = 0;
    int Rechnung = 0;
    int LangeRechnung = 0;  // 90 positions
    QImage Tafel;
    TRechercheGitter Gitter;
    std::vector<TRechercheKnoten> Baum;
};

TPraxis *Praxis = nullptr;

// The first column of every row.
QVariantList Spalte(TADOConnection &Verbindung, const QString &Text)
{
    TADOQuery Q(&Verbindung);
    Q.SetSQL(Text);
    Q.Open();
    QVariantList Werte;
    for (Q.First(); !Q.Eof(); Q.Next())
        Werte << Q.Fields(0)->Value();
    return Werte;
}

// The middle one of rows ordered by size: a typical case, neither the
// smallest nor the largest.
int Median(TADOConnection &Verbindung, const QString &Text)
{
    const QVariantList Werte = Spalte(Verbindung, Text);
    return Werte.isEmpty() ? 0 : Werte.at(Werte.size() / 2).toInt();
}

// A picture of the size the chart window hands over (A4 at 150 dpi).
QImage Tafelbild()
{
    QImage Bild(1240, 1754, QImage::Format_RGB32);
    Bild.fill(Qt::white);
    QPainter Maler(&Bild);
    Maler.setRenderHint(QPainter::Antialiasing);
    Maler.setPen(QPen(Qt::darkGray, 3));
    Maler.drawEllipse(QPointF(620, 220), 130, 160);
    Maler.drawRoundedRect(QRectF(420, 380, 400, 700), 120, 120);
    for (int I = 0; I < 60; ++I) {
        Maler.setBrush(I % 3 ? Qt::red : Qt::blue);
        Maler.drawEllipse(QPointF(440 + (I * 37) % 360, 420 + (I * 53) % 640), 9, 9);
        Maler.drawText(QPointF(460 + (I * 37) % 360, 425 + (I * 53) % 640), QStringLiteral("Pt %1").arg(I));
    }
    return Bild;
}

TPraxis &MachePraxis()
{
    if (Praxis)
        return *Praxis;
    Praxis = new TPraxis;
    const QString Daten = Praxis->Ordner.filePath(QStringLiteral("Daten"));
    {
        TADOConnection Data;
        ErzeugeDemoPraxis(Daten, 300, Data);
        Praxis->Befragung = Median(Data, QStringLiteral("SELECT BefragungsID FROM Befragungen WHERE SymptomIDList IS NOT "
                                                        "NULL ORDER BY length(SymptomIDList), BefragungsID"));
        Praxis->Behandlung = Median(Data, QStringLiteral("SELECT BehandlungsID FROM Behandlungspunkte GROUP BY BehandlungsID "
                                                         "ORDER BY count(*), BehandlungsID"));
        Praxis->Rechnung = Median(Data, QStringLiteral("SELECT RechnungsID FROM Rechnungspositionen WHERE RechnungsID IS "
                                                       "NOT NULL GROUP BY RechnungsID ORDER BY count(*), RechnungsID"));

        // The long invoice: 90 positions of the demo practice's kinds over its cost types.
        const QVariantList Kostenarten = Spalte(Data, QStringLiteral("SELECT DISTINCT KostenartengliederungsID FROM "
                                                                     "Rechnungspositionen WHERE KostenartengliederungsID "
                                                                     "IS NOT NULL ORDER BY 1"));
        const int Patient = Median(Data, QStringLiteral("SELECT PatientenID FROM Patienten ORDER BY PatientenID"));
        Sql(Data,
            QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer, Rechnungsdatum, Betrag, MwSt, Anzahlung) "
                           "VALUES (:P, '2026-9999', :D, 3690.00, 0, 0)"),
            {Patient, QDateTime(QDate(2026, 12, 1), QTime(0, 0))});
        Praxis->LangeRechnung = Median(Data, QStringLiteral("SELECT Max(RechnungsID) FROM Rechnungen"));
        Data.BeginTrans();
        for (int I = 0; I < 90; ++I)
            Sql(Data,
                QStringLiteral("INSERT INTO Rechnungspositionen (RechnungsID, PatientenID, KostenartengliederungsID, "
                               "Verweis, Datum, Beschreibung, Faktor, Einheit, Betrag, MwSt) "
                               "VALUES (:R, :P, :K, :V, :D, :B, 1.0, 'Sitzung', 41.00, 0)"),
                {Praxis->LangeRechnung, Patient, Kostenarten.isEmpty() ? QVariant() : Kostenarten.at(I % Kostenarten.size()),
                 QStringLiteral("%1.%2").arg(1 + I % 9).arg(1 + I % 4),
                 QDateTime(QDate(2026, 1, 5).addDays(I * 3), QTime(0, 0)),
                 QStringLiteral("Akupunktur mit Moxibustion, Sitzung %1").arg(I + 1)});
        Data.CommitTrans();

        // The research: twelve points of the catalog under their meridians,
        // found by three symptoms.
        Praxis->Gitter = {{{QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                           {QStringLiteral("Kopfschmerz"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")},
                           {QStringLiteral("Schlafstörung"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0")},
                           {QStringLiteral("Verdauung"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")}}};
        const QVariantList Punkte =
            Spalte(Data, QStringLiteral("SELECT PunktID FROM Akupunkturpunkte WHERE Punkt <> 0 ORDER BY PunktID LIMIT 12"));
        for (int I = 0; I < Punkte.size(); ++I) {
            if (I % 4 == 0)
                Praxis->Baum.push_back({0, QStringLiteral("Leitbahn %1").arg(I / 4 + 1), 0, -1, -1});
            Praxis->Baum.push_back({Punkte.at(I).toInt(), QStringLiteral("Punkt %1").arg(Punkte.at(I).toInt()), 1, 3, 1});
        }
    }
    const QString Einstellungen = Praxis->Ordner.filePath(QStringLiteral("Kelo.ini"));
    Praxis->Daten = std::make_unique<TADODatenModule>(Einstellungen, Daten + u'/');
    Praxis->Daten->LoadResources();
    Praxis->Optionen = std::make_unique<TdmKeloOptions>(*Praxis->Daten);
    Praxis->Tafel = Tafelbild();
    return *Praxis;
}

using TDruck = std::function<void(TdmBerichte &, TPraxis &)>;

// Reads the case, lays the document out and writes it as PDF, as "save as
// PDF" of the output dialog does. The output reports "not sent", so nothing is
// archived: that is measured on its own below.
void DokumentAlsPdf(benchmark::State &State, const TDruck &Druck)
{
    TPraxis &P = MachePraxis();
    TdmBerichte Berichte(*P.Daten, P.Optionen.get());
    Berichte.SetParams();
    const QString Datei = P.Ordner.filePath(QStringLiteral("bericht.pdf"));
    int Seiten = 0;
    Berichte.SetAusgabe([&](const TReportProject &Project) {
        const auto Dokument = Project.render();
        if (Dokument) {
            TReportPdfExport::save(*Dokument, Datei);
            Seiten = Dokument->pageCount();
        }
        return false;
    });
    for (auto _ : State) {
        Seiten = 0;
        Druck(Berichte, P);
        if (Seiten == 0) {
            State.SkipWithError("Der Bericht hat nichts gedruckt.");
            break;
        }
    }
    State.counters["Seiten"] = Seiten;
    State.counters["Bytes"] = double(QFileInfo(Datei).size());
}

void Akupunkturtafel(benchmark::State &State)
{
    DokumentAlsPdf(State, [](TdmBerichte &B, TPraxis &P) { B.ExecuteAkupunkturtafel(P.Tafel); });
    State.SetLabel("Budget 300 ms");
}
BENCHMARK(Akupunkturtafel)->Unit(benchmark::kMillisecond);

void Diagnose(benchmark::State &State)
{
    DokumentAlsPdf(State, [](TdmBerichte &B, TPraxis &P) { B.ExecuteDiagnose(P.Befragung); });
    State.SetLabel("Budget 300 ms");
}
BENCHMARK(Diagnose)->Unit(benchmark::kMillisecond);

void Therapie(benchmark::State &State)
{
    DokumentAlsPdf(State, [](TdmBerichte &B, TPraxis &P) { B.ExecuteTherapie(P.Behandlung); });
    State.SetLabel("Budget 300 ms");
}
BENCHMARK(Therapie)->Unit(benchmark::kMillisecond);

void Recherche(benchmark::State &State)
{
    DokumentAlsPdf(State, [](TdmBerichte &B, TPraxis &P) { B.ExecuteRecherche(P.Gitter, P.Baum); });
    State.SetLabel("Budget 300 ms");
}
BENCHMARK(Recherche)->Unit(benchmark::kMillisecond);

void Rechnung(benchmark::State &State)
{
    DokumentAlsPdf(State, [](TdmBerichte &B, TPraxis &P) { B.ExecuteRechnung(P.Rechnung); });
    State.SetLabel("Budget 300 ms");
}
BENCHMARK(Rechnung)->Unit(benchmark::kMillisecond);

void Mahnung(benchmark::State &State)
{
    DokumentAlsPdf(State, [](TdmBerichte &B, TPraxis &P) { B.ExecuteMahnung(P.Rechnung, 2); });
    State.SetLabel("Budget 300 ms");
}
BENCHMARK(Mahnung)->Unit(benchmark::kMillisecond);

void RechnungMit90Positionen(benchmark::State &State)
{
    DokumentAlsPdf(State, [](TdmBerichte &B, TPraxis &P) { B.ExecuteRechnung(P.LangeRechnung); });
    State.SetLabel("Budget 500 ms");
}
BENCHMARK(RechnungMit90Positionen)->Unit(benchmark::kMillisecond);

// The invoice once the practice's bank details are set: the payment code is
// encoded and drawn as well.
void RechnungMitGiroCode(benchmark::State &State)
{
    TPraxis &P = MachePraxis();
    P.Optionen->SetOption(QStringLiteral("Kontoinhaber"), QStringLiteral("Erika Mustermann"));
    P.Optionen->SetOption(QStringLiteral("IBAN"), QStringLiteral("DE89 3704 0044 0532 0130 00"));
    P.Optionen->SetOption(QStringLiteral("BIC"), QStringLiteral("COBADEFFXXX"));
    DokumentAlsPdf(State, [](TdmBerichte &B, TPraxis &P) { B.ExecuteRechnung(P.Rechnung); });
    // The delivered placeholder again: no code for the benchmarks after this one.
    P.Optionen->SetOption(QStringLiteral("IBAN"), QStringLiteral("DE00 0000 0000 0000 0000 00"));
    State.SetLabel("Budget 300 ms");
}
BENCHMARK(RechnungMitGiroCode)->Unit(benchmark::kMillisecond);

// A printed invoice as the practice pays for it: laid out, written as PDF
// and kept as PDF/A in the archive.
void RechnungMitArchiv(benchmark::State &State)
{
    TPraxis &P = MachePraxis();
    TdmBerichte Berichte(*P.Daten, P.Optionen.get());
    Berichte.SetParams();
    Berichte.SetArchivordner(P.Ordner.filePath(QStringLiteral("Archiv")));
    const QString Datei = P.Ordner.filePath(QStringLiteral("rechnung.pdf"));
    for (auto _ : State) {
        const auto Dokument = Berichte.Render([&](TdmBerichte &B) { B.ExecuteRechnung(P.Rechnung); });
        if (!Dokument || Berichte.LetzteArchivdatei().isEmpty()) {
            State.SkipWithError("Die Rechnung wurde nicht gedruckt oder nicht archiviert.");
            break;
        }
        TReportPdfExport::save(*Dokument, Datei);
    }
    State.SetLabel("mit PDF/A im Archiv");
}
BENCHMARK(RechnungMitArchiv)->Unit(benchmark::kMillisecond);

} // namespace

static const TBenchSetup Setup({}, [] {
    delete Praxis;
});
