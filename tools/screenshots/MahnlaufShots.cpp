// The reminder run with the invoices due, the receivables summary with its
// bar chart and the export dialog, on a copy of a demo practice: "today" is
// a month after its last invoice, so reminders of every level are due.

#include "billing/Forderungen.h"
#include "billing/Mahnlauf.h"
#include "billing/RechnungsExport.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "core/KeloDateTime.h"
#include "core/KeloOptions.h"
#include "framework/KeloForms.h"
#include "tools/screenshots/Szene.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QDate &MahnlaufHeute()
{
    static QDate Tag;
    return Tag;
}

QDate MahnlaufTag() { return MahnlaufHeute(); }

} // namespace

bool SaveMahnlaufShots(const QDir &Target, const QString &DataFolder)
{
    TSzene Szene(DataFolder, TSzene::TArt::Kopie);
    TADODatenModule &Datenmodul = Szene.Daten();

    TADOQuery Letzte(&Datenmodul.ADOCKeloDaten());
    Letzte.SetSQL(QStringLiteral("SELECT Max(Rechnungen.Rechnungsdatum) FROM Rechnungen"));
    Letzte.Open();
    MahnlaufHeute() = Letzte.IsEmpty() || Letzte.Fields(0)->IsNull() ? QDate(2026, 6, 15)
                                                                      : Letzte.Fields(0)->AsDate().addDays(30);
    Letzte.Close();
    KeloDateTime::SetTodayFunction(&MahnlaufTag);

    bool Ok = true;
    std::vector<TMahnfall> Faelle = FaelligeMahnungen(Datenmodul, MahnlaufHeute());
    const size_t Anzahl = Faelle.size();
    {
        TfmMahnlauf Dialog(Datenmodul, std::move(Faelle));
        // One unticked, as a user leaves out a patient who promised to pay.
        if (Dialog.Liste()->rowCount() > 1)
            Dialog.Liste()->item(1, 0)->setCheckState(Qt::Unchecked);
        Dialog.resize(780, 460);
        Dialog.show();
        Ok &= SpeichereBild(Dialog, Target.filePath(QStringLiteral("mahnlauf.png")),
                        QStringLiteral("%1 fällige Mahnungen am %2").arg(Anzahl).arg(MahnlaufHeute().toString(QStringLiteral("dd.MM.yyyy"))));
        Dialog.hide();
    }
    {
        TForderungsuebersicht Seite(Datenmodul);
        Seite.JahrFeld()->setValue(MahnlaufHeute().year() - (MahnlaufHeute().month() == 1 ? 1 : 0));
        Seite.resize(760, 600);
        Seite.show();
        Ok &= SpeichereBild(Seite, Target.filePath(QStringLiteral("forderungen.png")),
                        QStringLiteral("offen %1 Rechnungen").arg(Seite.Werte().Gesamt.Anzahl));
        Seite.hide();
    }
    {
        TfmRechnungsExport Dialog(Datenmodul);
        Dialog.show();
        Ok &= SpeichereBild(Dialog, Target.filePath(QStringLiteral("rechnungsexport.png")), QStringLiteral("Zeitraum des Exports"));
        Dialog.hide();
    }
    KeloDateTime::SetTodayFunction(nullptr);
    return Ok;
}

static const TPraxisSzene MahnlaufSzene("mahnlauf", SaveMahnlaufShots);
