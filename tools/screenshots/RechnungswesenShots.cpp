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
#include "framework/Bilder.h"
#include "framework/KeloForms.h"
#include "tools/screenshots/Szene.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

bool SaveRechnungswesenShots(const QDir &Target, const QString &DataFolder)
{
    TSzene Szene(DataFolder, TSzene::TArt::Kopie);
    TADODatenModule &Datenmodul = Szene.Daten();
    LeseAnzeigeEinstellungen(Szene.Optionen(), Datenmodul);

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
    Ok &= SpeichereBild(Fenster, Target.filePath(QStringLiteral("rechnungswesen-offene.png")),
               QStringLiteral("Offene: %1 Patienten, Rechnung %2").arg(Fenster.Baum()->topLevelItemCount()).arg(RechnungsID));
    if (PatientenID > 0) {
        SendMessage(&Fenster, WM_DATAMESSAGE, MakeWParam(MK_PATIENT, MA_SHOW), PatientenID);
        if (QTreeWidgetItem *Patient = Fenster.Knoten().PatientKnoten(PatientenID))
            Patient->setExpanded(true);
        Ok &= SpeichereBild(Fenster, Target.filePath(QStringLiteral("rechnungswesen-ausgewaehlte.png")),
                   QStringLiteral("Ausgewählte mit Patient %1").arg(PatientenID));
    }
    Fenster.hide();
    return Ok;
}

static const TPraxisSzene RechnungswesenSzene("rechnungswesen", SaveRechnungswesenShots);
