// The symptom history of the demo patient with the most interviews, floating
// as the user tears it off the patient window's diagnosis page.

#include "clinical/Symptomverlauf.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/KeloOptions.h"
#include "core/PatientImageFacts.h"
#include "framework/Bilder.h"
#include "framework/KeloForms.h"
#include "framework/KeloMenues.h"
#include "knowledge/Catalog.h"
#include "knowledge/Katalog.h"
#include "tools/screenshots/Szene.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

// Loads the symptom catalog and hands it to TfmSymptomverlauf through a static setter. It then
// picks the patient with the most interviews, floats the window with that patient and saves a grab
// of it. The catalog lives in the local Katalog, so the setter is reset to nullptr before
// returning.
bool SaveSymptomverlauf(const QDir &Target, const QString &DataFolder)
{
    TSzene Szene(DataFolder);
    TADODatenModule &Daten = Szene.Daten();
    TfmKatalog Katalog(&Daten);
    Katalog.LoadCatalogs();
    TCatalog &Symptome = Katalog.GetKatalog(TCatalogState::csSymptome);
    Symptome.WaitFor();
    TfmSymptomverlauf::SetSymptomkatalog(&Symptome);

    // Counts interviews per patient by joining them to their single appointments. ORDER BY 2 DESC,
    // 1 puts the highest count first, and the lowest patient ID among ties. For example, counts of
    // 7 for patient 12 and 7 for patient 5 pick patient 5.
    TADOQuery Meiste(&Daten.ADOCKeloDaten());
    Meiste.SetSQL(QStringLiteral("SELECT Einzeltermine.PatientenID, Count(*) AS Anzahl FROM Einzeltermine, Befragungen "
                                 "WHERE Befragungen.EinzelterminID=Einzeltermine.EinzelterminID "
                                 "GROUP BY Einzeltermine.PatientenID ORDER BY 2 DESC, 1"));
    Meiste.Open();
    // An empty result gives 0, which makes Ok false. The window is still shown and saved.
    const int PatientenID = Meiste.IsEmpty() ? 0 : Meiste.Fields(0)->AsInteger();
    Meiste.Close();

    bool Ok = PatientenID > 0;
    {
        TfmSymptomverlauf Verlauf(nullptr);
        // The window is a stack object, so deleting it on close would destroy it a second time.
        Verlauf.setAttribute(Qt::WA_DeleteOnClose, false);
        Verlauf.ManualFloat(QRect(40, 40, 760, 520));
        Verlauf.SetPatient(PatientenID);
        // Lets pending layout and paint events run before the grab.
        QApplication::processEvents();
        const QString Datei = Target.filePath(QStringLiteral("symptomverlauf.png"));
        const bool Saved = Verlauf.grab().save(Datei);
        // One is taken off each count before printing. For example, 13 rows print as 12 Symptome.
        QTextStream(stdout) << (Saved ? "geschrieben: " : "FEHLER: ") << Datei << " (" << Verlauf.windowTitle()
                            << ", " << Verlauf.RowCount() - 1 << " Symptome, " << Verlauf.ColCount() - 1
                            << " Befragungen)" << Qt::endl;
        Ok &= Saved;
    }
    TfmSymptomverlauf::SetSymptomkatalog(nullptr);
    return Ok;
}

static const TPraxisSzene SymptomverlaufSzene("symptomverlauf", SaveSymptomverlauf);
