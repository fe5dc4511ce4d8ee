// The patient record's four tabs and the patient chooser, on the practice the
// patient window shows.

#include "clinical/Patienten.h"
#include "clinical/PatientenDlg.h"
#include "clinical/Patientendaten.h"
#include "tools/screenshots/Szene.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTextStream>

// Switches the patient window to its first page and saves each of the four tabs of its patient
// data. It then opens the chooser on the window's current patient and saves that. It returns false
// at once if the tab widget is not found by its object name.
bool SavePatientRecordAndChooser(const QDir &Target, TfmPatienten &Window)
{
    bool Ok = true;
    Window.Seiten()->setCurrentIndex(0);
    TfmPatientendaten *Daten = Window.GetPatientendaten();
    auto *Tabs = Daten->findChild<QTabWidget *>(QStringLiteral("tabsPatientendaten"));
    if (!Tabs)
        return false;
    const char *Names[] = {"patientendaten-anschrift.png", "patientendaten-kontakt.png",
                           "patientendaten-krankenkasse.png", "patientendaten-sonstiges.png"};
    // The bound 4 has to match the four entries of Names.
    for (int Tab = 0; Tab < 4; ++Tab) {
        Tabs->setCurrentIndex(Tab);
        Ok &= SpeichereBild(*Daten, Target.filePath(QString::fromLatin1(Names[Tab])));
    }
    // Leaves the patient data on its first tab once the pictures are taken.
    Tabs->setCurrentIndex(0);

    TfmPatientenDlg Dlg;
    // Preselects the window's own patient, so the chooser shows the same record as the tabs.
    Dlg.SelectPatient(Window.PatientenID());
    Dlg.resize(900, 560);
    Dlg.show();
    Ok &= SpeichereBild(Dlg, Target.filePath(QStringLiteral("patient-auswahl.png")));
    Dlg.hide();
    return Ok;
}
