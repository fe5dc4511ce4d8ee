// The findings and the therapy window docked in the patient window of a demo
// patient, each on the interview or treatment of the patient's latest
// appointment of its side, once per tab.

#include "clinical/Befundinformationen.h"
#include "clinical/Patienten.h"
#include "clinical/Therapieinformationen.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/KeloOptions.h"
#include "core/PatientImageFacts.h"
#include "core/shell/Anwendung.h"
#include "core/ui/Bilder.h"
#include "framework/KeloComCtrls.h"
#include "framework/KeloForms.h"
#include "framework/KeloMenues.h"
#include "knowledge/Katalog.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

namespace {

bool Speichere(QWidget &Window, const QString &FileName, const QString &Info)
{
    QApplication::processEvents();
    const bool Saved = Window.grab().save(FileName);
    QTextStream(stdout) << (Saved ? "geschrieben: " : "FEHLER: ") << FileName << " (" << Info << ")" << Qt::endl;
    return Saved;
}

// The patient with the most records of the table, and that patient's latest
// appointment holding one (that fulfils Bedingung).
std::pair<int, int> Patient(TADODatenModule &Daten, const QString &Tabelle, const QString &Bedingung)
{
    TADOQuery Q(&Daten.ADOCKeloDaten());
    Q.SetSQL(QStringLiteral("SELECT Einzeltermine.PatientenID, Max(Einzeltermine.EinzelterminID), Count(*) "
                            "FROM Einzeltermine, %1 WHERE %1.EinzelterminID=Einzeltermine.EinzelterminID%2 "
                            "GROUP BY Einzeltermine.PatientenID ORDER BY 3 DESC, 1")
                 .arg(Tabelle, Bedingung));
    Q.Open();
    return Q.IsEmpty() ? std::pair{0, 0} : std::pair{Q.Fields(0)->AsInteger(), Q.Fields(1)->AsInteger()};
}

} // namespace

bool SaveBefundShots(const QDir &Target, const QString &DataFolder)
{
    QTemporaryDir Work;
    const QString Settings = Work.filePath(QStringLiteral("KeloProfessional.ini"));
    SetPlacementSettingsFile(Settings);
    TADODatenModule Daten(Settings, DataFolder);
    TdmKeloOptions Optionen(Daten);
    TDatabasePatientImageFacts Facts(&Daten.ADOCKeloDaten());
    TBilderModule Bilder(&Facts);
    TdmMenues Menues;
    TfmKatalog Katalog(&Daten);
    Katalog.LoadCatalogs();
    for (int K = 0; K < CatalogStateCount; ++K)
        Katalog.GetKatalog(static_cast<TCatalogState>(K)).WaitFor();
    TfmAnwendung Haupt(Daten.Connected());
    Haupt.RegisterModule(TModul::Patienten, &TfmPatienten::staticMetaObject, [](TfmAnwendung &Main) -> QWidget * {
        auto *Window = new TfmPatienten;
        Main.mdiArea()->addSubWindow(Window)->showMaximized();
        return Window;
    });
    Haupt.resize(1280, 860);
    Haupt.show();
    Haupt.OpenModul(TModul::Patienten);
    auto *Patienten = qobject_cast<TfmPatienten *>(Haupt.moduleInstance(TModul::Patienten));
    if (!Patienten)
        return false;
    bool Ok = true;
    for (int Seite = 1; Seite <= 2; ++Seite) {
        // The findings side shows an interview with symptoms, so that its
        // symptom and diagnosis pages have something to show.
        const auto [PatientenID, TerminID] =
            Seite == 1 ? Patient(Daten, QStringLiteral("Befragungen"),
                                 QStringLiteral(" AND Befragungen.SymptomIDList IS NOT NULL"))
                       : Patient(Daten, QStringLiteral("Behandlungen"), QString());
        if (PatientenID <= 0)
            return false;
        Patienten->SelectPatient(PatientenID);
        Patienten->Seiten()->setCurrentIndex(Seite);
        QApplication::processEvents();
        // Click the appointment's first record in the page tree, as the user does.
        QTreeWidget *Tree = Patienten->SeitenTree(Seite);
        if (QTreeWidgetItem *Termin = Patienten->TreeData(Seite).EinzelterminIdx.value(TerminID)) {
            QTreeWidgetItem *Knoten = Termin->childCount() > 0 ? Termin->child(0) : Termin;
            Tree->expandItem(Termin);
            Tree->setCurrentItem(Knoten);
            emit Tree->itemClicked(Knoten, 0);
        }
        TTermineintragsfenster *Fenster = nullptr;
        if (Seite == 1)
            Fenster = Patienten->findChild<TfmBefundinformationen *>();
        else
            Fenster = Patienten->findChild<TfmTherapieinformationen *>();
        if (!Fenster)
            return false;
        Patienten->TreeData(Seite).Host->setCurrentWidget(Fenster);
        const QString Art = Seite == 1 ? QStringLiteral("befund") : QStringLiteral("therapie");
        for (int Tab = 0; Tab < Fenster->Tabs()->count(); ++Tab) {
            Fenster->Tabs()->setCurrentIndex(Tab);
            Ok &= Speichere(Haupt, Target.filePath(QStringLiteral("patienten-%1-%2.png").arg(Art).arg(Tab)),
                            QStringLiteral("Patient %1, Termin %2, Eintrag %3")
                                .arg(PatientenID)
                                .arg(Fenster->EinzelterminID())
                                .arg(Fenster->EintragID()));
        }
    }
    Haupt.close();
    return Ok;
}
