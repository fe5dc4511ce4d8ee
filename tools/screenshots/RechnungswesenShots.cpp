// The accounting window on a copy of the demo practice: the "Offene"
// selection with the open invoice of the patient with the most open invoices
// shown in the docked invoice window, and the "Ausgewählte" selection with
// that patient's unbilled items.

#include "billing/Rechnungen.h"
#include "billing/Rechnungswesen.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/AnzeigeEinstellungen.h"
#include "core/Field.h"
#include "core/KeloOptions.h"
#include "core/PatientImageFacts.h"
#include "core/ui/Bilder.h"
#include "framework/KeloForms.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

namespace {

bool Save(QWidget &Window, const QDir &Target, const QString &Name, const QString &What)
{
    QApplication::processEvents();
    const QString Datei = Target.filePath(Name);
    const bool Saved = Window.grab().save(Datei);
    QTextStream(stdout) << (Saved ? "geschrieben: " : "FEHLER: ") << Datei << " (" << What << ")" << Qt::endl;
    return Saved;
}

} // namespace

bool SaveRechnungswesenShots(const QDir &Target, const QString &DataFolder)
{
    QTemporaryDir Work;
    const QString Daten = Work.filePath(QStringLiteral("Daten"));
    QDir().mkpath(Daten + QStringLiteral("/DEU"));
    for (const char *Name : {"KeloData.db", "KeloPicture.db", "DEU/KeloLng.db"})
        QFile::copy(QDir(DataFolder).filePath(QLatin1String(Name)), Daten + u'/' + QLatin1String(Name));
    const QString Settings = Work.filePath(QStringLiteral("KeloProfessional.ini"));
    SetPlacementSettingsFile(Settings);
    TADODatenModule Datenmodul(Settings, Daten + u'/');
    TdmKeloOptions Optionen(Datenmodul);
    LeseAnzeigeEinstellungen(Optionen, Datenmodul);
    TDatabasePatientImageFacts Facts(&Datenmodul.ADOCKeloDaten());
    TBilderModule Bilder(&Facts);

    // The patient with the most open invoices joins the selection, as a
    // practice would choose the patients it works on.
    TADOQuery Meiste(&Datenmodul.ADOCKeloDaten());
    Meiste.SetSQL(QStringLiteral("SELECT Rechnungen.PatientenID, Max(Rechnungen.RechnungsID) AS RechnungsID, "
                                 "Count(*) AS Anzahl FROM Rechnungen WHERE Rechnungen.Zahlungsdatum Is Null "
                                 "GROUP BY Rechnungen.PatientenID ORDER BY 3 DESC, 1"));
    Meiste.Open();
    const int PatientenID = Meiste.IsEmpty() ? 0 : Meiste.Fields(0)->AsInteger();
    const int RechnungsID = Meiste.IsEmpty() ? 0 : Meiste.Fields(1)->AsInteger();
    Meiste.Close();

    TfmRechnungswesen Fenster;
    Fenster.setAttribute(Qt::WA_DeleteOnClose, false);
    Fenster.resize(1280, 640);
    Fenster.show();
    // The full display: the demo practice's invoices reach back years.
    if (!Fenster.VollstaendigeAnzeige())
        Fenster.VollstaendigeAnzeigeUmschalten();
    Fenster.SetAuswahl(Rechnungsbaum::TAuswahl::Offene);
    bool Ok = RechnungsID > 0;
    if (QTreeWidgetItem *Knoten = Fenster.Knoten().RechnungsKnoten(RechnungsID))
        Fenster.SelectTreeNode(Knoten);
    Ok &= Save(Fenster, Target, QStringLiteral("rechnungswesen-offene.png"),
               QStringLiteral("Offene: %1 Patienten, Rechnung %2").arg(Fenster.Baum()->topLevelItemCount()).arg(RechnungsID));
    if (PatientenID > 0) {
        SendMessage(&Fenster, WM_DATAMESSAGE, MakeWParam(MK_PATIENT, MA_SHOW), PatientenID);
        if (QTreeWidgetItem *Patient = Fenster.Knoten().PatientKnoten(PatientenID))
            Patient->setExpanded(true);
        Ok &= Save(Fenster, Target, QStringLiteral("rechnungswesen-ausgewaehlte.png"),
                   QStringLiteral("Ausgewählte mit Patient %1").arg(PatientenID));
    }
    Fenster.hide();
    SetPlacementSettingsFile(QString());
    return Ok;
}
