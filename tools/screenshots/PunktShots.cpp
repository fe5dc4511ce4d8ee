// The point information for Di 4 (Hegu) with a note, and a point research
// over the four TCM terms with the most linked points: its grid and its result.

#include "acupuncture/Punktinformationen.h"
#include "acupuncture/PunktrechercheFenster.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "framework/KeloDruckauftraege.h"
#include "knowledge/Katalog.h"
#include "tools/screenshots/Szene.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextStream>

bool SavePunktShots(const QDir &Target, TADODatenModule &Daten, QWidget *Owner)
{
    TfmKatalog Katalog(&Daten, Owner);
    Katalog.LoadCatalogs();
    for (int K = 0; K < CatalogStateCount; ++K)
        Katalog.GetKatalog(static_cast<TCatalogState>(K)).WaitFor();
    bool Ok = true;

    auto *Info = new TfmPunktinformationen(Owner);
    TInformationenData Data{30, QStringLiteral("Di 4")};
    SendMessage(Info, WM_DATAMESSAGE, MakeWParam(MK_INFORMATIONENDATA, MA_SHOW), RecordParam(&Data));
    Info->resize(440, 540);
    Info->show();
    Ok &= SpeichereBild(*Info, Target.filePath(QStringLiteral("punktinformationen.png")));
    Info->tabsPunktInformationen()->setCurrentIndex(TfmPunktinformationen::TabNotiz);
    Info->Notiz()->setPlainText(QStringLiteral("In der Schwangerschaft nicht nadeln.\nBei Kopfschmerz mit Le 3 kombinieren."));
    Ok &= SpeichereBild(*Info, Target.filePath(QStringLiteral("punktinformationen-notiz.png")));
    delete Info;

    TADOQuery Begriffe(&Daten.ADOCKeloDaten());
    Begriffe.SetSQL(QStringLiteral("SELECT TCMBegriffsID FROM AkupunkturpunktTCMBegriffe GROUP BY TCMBegriffsID "
                                   "ORDER BY COUNT(*) DESC, TCMBegriffsID LIMIT 4"),
                    TSqlDialect::SQLite);
    Begriffe.Open();
    QList<int> IDs;
    for (Begriffe.First(); !Begriffe.Eof(); Begriffe.Next())
        IDs << Begriffe.Fields(0)->AsInteger();
    if (IDs.size() < 4) {
        QTextStream(stdout) << "FEHLER: zu wenige TCM-Begriffe mit Akupunkturpunkten" << Qt::endl;
        return false;
    }
    // The program prints through the report module; here the print command
    // only needs to be there to show as it does in the program.
    const auto Drucken = Druckauftraege().Recherche;
    if (!Drucken)
        Druckauftraege().Recherche = [](const TRechercheGitter &, const std::vector<TRechercheKnoten> &) {};
    auto *Recherche = new TfmPunktrecherche(Owner);
    TTCMBegriffData Begriff{IDs[0], Katalog.GetKatalog(TCatalogState::csTCMDiagnosen).Text(IDs[0])};
    SendMessage(Recherche, WM_DATAMESSAGE, MakeWParam(MK_TCMBEGRIFFDATA, MA_SHOW), RecordParam(&Begriff));
    for (int ID : IDs.mid(1))
        Recherche->AddToHeaderCol(ID);
    // Each term in a column of its own; the first column also wants the
    // second term, the fourth the first term not.
    Recherche->tbtnVereinigungsmengeClick();
    Recherche->sgVerknuepfungClick(1, 2);
    Recherche->sgVerknuepfungClick(4, 1);
    Recherche->sgVerknuepfungClick(4, 1);
    Recherche->resize(640, 460);
    Recherche->show();
    Ok &= SpeichereBild(*Recherche, Target.filePath(QStringLiteral("punktrecherche-verknuepfung.png")));
    Recherche->tabsPunktrecherche()->setCurrentIndex(TfmPunktrecherche::TabErgebnis);
    Ok &= SpeichereBild(*Recherche, Target.filePath(QStringLiteral("punktrecherche-ergebnis.png")));
    delete Recherche;
    Druckauftraege().Recherche = Drucken;
    return Ok;
}

static const TFensterSzene PunktSzene("punkt", SavePunktShots);
