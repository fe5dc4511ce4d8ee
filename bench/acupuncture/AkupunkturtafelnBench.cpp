// The chart window on the delivered charts, on the screen (offscreen):
//   a slider step while dragging: mix the four layers, draw the points,
//   paint the shown picture (budget 16 ms);
//   paging to the next chart: read and decode its four layer pictures and
//   its points, mix, draw, re-create the labels and paint (budget 60 ms).
#include "acupuncture/Akupunkturtafeln.h"
#include "acupuncture/ScrollImage.h"
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A scratch copy of the delivered databases, so nothing the window writes
// (the shared point selection) reaches the build's files.
struct TPraxis
{
    QTemporaryDir Dir;
    TADOConnection Daten, Bilder, Sprache;

    TPraxis()
    {
        const QString Quelle = QStringLiteral(KELO_STANDARDDATEN_DIR);
        QDirIterator Dateien(Quelle, QDir::Files, QDirIterator::Subdirectories);
        while (Dateien.hasNext()) {
            const QString Datei = Dateien.next();
            const QString Kopie = Dir.path() + Datei.mid(Quelle.size());
            QDir().mkpath(QFileInfo(Kopie).path());
            QFile::copy(Datei, Kopie);
            QFile::setPermissions(Kopie, QFile::ReadOwner | QFile::WriteOwner);
        }
        Daten.Open(Dir.filePath(QStringLiteral("KeloData.db")));
        Bilder.Open(Dir.filePath(QStringLiteral("KeloPicture.db")));
        Sprache.Open(Dir.filePath(QStringLiteral("DEU/KeloLng.db")));
    }

    // Every point on a chart, so a selection of them lists every chart.
    QList<int> AllePunkte()
    {
        TADOQuery Query(&Daten);
        Query.SetSQL(QStringLiteral("SELECT DISTINCT Akupunkturtafelpunkte.PunktID FROM Akupunkturtafelpunkte"));
        Query.Open();
        QList<int> Result;
        for (Query.First(); !Query.Eof(); Query.Next())
            Result << Query.Fields(0)->AsInteger();
        return Result;
    }

    std::unique_ptr<TfmAkupunkturtafeln> Fenster(const QList<int> &Auswahl)
    {
        auto Window = std::make_unique<TfmAkupunkturtafeln>(nullptr, Daten, Bilder, &Sprache,
                                                            Dir.filePath(QStringLiteral("KeloProfessional.ini")));
        Window->setAttribute(Qt::WA_DeleteOnClose, false);
        Window->resize(460, 640);
        Window->show();
        TAkupunkturtafelData Data;
        Data.Context = QStringLiteral("Auswahl");
        Data.Tafel = TAkupunkturtafelTyp::atAuswahlPunkte;
        Data.Auswahl = Auswahl;
        SendMessage(Window.get(), WM_DATAMESSAGE, MakeWParam(MK_AKUPUNKTURTAFELDATA, MA_SHOW), RecordParam(&Data));
        QApplication::processEvents();
        return Window;
    }
};

TPraxis &Praxis()
{
    static TPraxis Instance;
    return Instance;
}

void BM_SliderStep(benchmark::State &State)
{
    auto Window = Praxis().Fenster(Praxis().AllePunkte());
    // The chart with the most points: chart 4 (82 points).
    while (Window->RecNo() < 4 && Window->RecNo() < Window->RecordCount())
        Window->dbnNavDBClick(TfmAkupunkturtafeln::nbNext);
    for (int Schicht = 0; Schicht < 4; ++Schicht)
        Window->scbLayer(Schicht)->setValue(Schicht == 0 ? 0 : 8);
    QScrollBar *Muskeln = Window->scbLayer(TfmAkupunkturtafeln::scMuskeln);
    // Dragging: the position is stored when the slider is let go.
    Muskeln->setSliderDown(true);
    int Position = 8;
    for (auto _ : State) {
        Position = Position == 8 ? 2 : 8;
        Muskeln->setValue(Position);
        Window->scimgAkupunkturtafel()->Image()->repaint();
    }
    Muskeln->setSliderDown(false);
    State.counters["Breite"] = Window->Chart().width();
    State.counters["Hoehe"] = Window->Chart().height();
    State.counters["Punkte"] = double(Window->Punkte().size());
}
BENCHMARK(BM_SliderStep)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_NextChart(benchmark::State &State)
{
    auto Window = Praxis().Fenster(Praxis().AllePunkte());
    for (auto _ : State) {
        if (Window->RecNo() < Window->RecordCount())
            Window->dbnNavDBClick(TfmAkupunkturtafeln::nbNext);
        else
            Window->dbnNavDBClick(TfmAkupunkturtafeln::nbFirst);
        Window->scimgAkupunkturtafel()->Image()->repaint();
    }
    State.counters["Tafeln"] = Window->RecordCount();
}
BENCHMARK(BM_NextChart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace
