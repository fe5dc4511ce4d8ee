// The invoice window on a demo patient's invoice that was reminded three
// times, on both tabs, and with the calendar of the empty payment date open. It works on a copy of the practice: the reminder dates
// it sets never reach the practice the pictures come from.

#include "billing/Positionengitter.h"
#include "billing/Rechnungen.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "core/KeloDateTime.h"
#include "core/KeloOptions.h"
#include "core/PatientImageFacts.h"
#include "framework/Bilder.h"
#include "framework/KeloDBDatum.h"
#include "framework/KeloForms.h"
#include "tools/screenshots/Szene.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QPainter>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Today for the pictures: two weeks after the third reminder.
QDate &Heute()
{
    static QDate Tag;
    return Tag;
}

QDate ScreenshotDay()
{
    return Heute();
}

} // namespace

bool SaveRechnungShots(const QDir &Target, const QString &DataFolder)
{
    KeloDateTime::SetTodayFunction(&ScreenshotDay);
    TSzene Szene(DataFolder, TSzene::TArt::Kopie);
    TADODatenModule &Datenmodul = Szene.Daten();

    // The invoice with the most items; it becomes unpaid and reminded three times.
    TADOQuery Meiste(&Datenmodul.ADOCKeloDaten());
    Meiste.SetSQL(QStringLiteral("SELECT Rechnungen.RechnungsID, Rechnungen.PatientenID, Count(*) AS Anzahl, "
                                 "Max(Rechnungen.Rechnungsdatum) AS Datum "
                                 "FROM Rechnungen, Rechnungspositionen "
                                 "WHERE Rechnungspositionen.RechnungsID=Rechnungen.RechnungsID "
                                 "GROUP BY Rechnungen.RechnungsID, Rechnungen.PatientenID ORDER BY 3 DESC, 1"));
    Meiste.Open();
    const int RechnungsID = Meiste.IsEmpty() ? 0 : Meiste.Fields(0)->AsInteger();
    const int PatientenID = Meiste.IsEmpty() ? 0 : Meiste.Fields(1)->AsInteger();
    const QDate Datum = Meiste.IsEmpty() || Meiste.Fields(3)->IsNull() ? QDate(2026, 3, 2) : Meiste.Fields(3)->AsDate();
    Meiste.Close();
    bool Ok = RechnungsID > 0;
    if (Ok) {
        TADOQuery Mahnen(&Datenmodul.ADOCKeloDaten());
        Mahnen.SetSQL(QStringLiteral("UPDATE Rechnungen SET Zahlungsdatum=Null, Anzahlung=20, "
                                     "DatumErsteMahnung=:M1, DatumZweiteMahnung=:M2, DatumDritteMahnung=:M3 "
                                     "WHERE RechnungsID=:R"));
        // Each reminder a little after its deadline: 28, 14 and 7 days.
        Mahnen.ParamByName("M1").SetValue(Datum.addDays(35));
        Mahnen.ParamByName("M2").SetValue(Datum.addDays(35 + 20));
        Mahnen.ParamByName("M3").SetValue(Datum.addDays(35 + 20 + 10));
        Heute() = Datum.addDays(35 + 20 + 10 + 14);
        Mahnen.ParamByName("R").SetValue(RechnungsID);
        Mahnen.ExecSQL();
        TfmRechnungen Fenster(nullptr);
        Fenster.setAttribute(Qt::WA_DeleteOnClose, false);
        Fenster.resize(720, 520);
        Fenster.SetPatient(PatientenID);
        Fenster.SelectRechnung(RechnungsID);
        Fenster.show();
        const QString Was = QStringLiteral("Rechnung %1, %2. Mahnstufe")
                                .arg(Fenster.Rechnungen()->FieldByName(QStringLiteral("Rechnungsnummer"))->AsString())
                                .arg(Fenster.Mahnstufe());
        Ok &= SpeichereBild(Fenster, Target.filePath(QStringLiteral("rechnungen.png")), Was);
        // The calendar is a window of its own: drawn onto the invoice window where it opens.
        auto *Zahlung = Fenster.findChild<TKeloDBDateEdit *>(QStringLiteral("edtZahlungsdatum"));
        if (QCalendarWidget *Kalender = Zahlung ? Zahlung->ShowPicker() : nullptr) {
            QApplication::processEvents();
            QWidget *Popup = Kalender->window();
            QPixmap Bild = Fenster.grab();
            {
                QPainter Maler(&Bild);
                Maler.drawPixmap(Popup->mapToGlobal(QPoint(0, 0)) - Fenster.mapToGlobal(QPoint(0, 0)), Popup->grab());
            }
            const QString Datei = Target.filePath(QStringLiteral("rechnungen-kalender.png"));
            const bool Saved = Bild.save(Datei);
            QTextStream(stdout) << (Saved ? "geschrieben: " : "FEHLER: ") << Datei << " (Kalender des Zahlungsdatums, "
                                << Kalender->selectedDate().toString(QStringLiteral("dd.MM.yyyy")) << ")" << Qt::endl;
            Ok &= Saved;
            Zahlung->ClosePicker();
        }
        if (auto *Tabs = Fenster.findChild<QTabWidget *>(QStringLiteral("tabsRechnungen")))
            Tabs->setCurrentIndex(1);
        Ok &= SpeichereBild(Fenster, Target.filePath(QStringLiteral("rechnungspositionen.png")),
                   QStringLiteral("%1 Positionen").arg(Fenster.Rechnungspositionen()->RecordCount()));
        Fenster.hide();
    }
    KeloDateTime::SetTodayFunction(nullptr);
    return Ok;
}

static const TPraxisSzene RechnungenSzene("rechnungen", SaveRechnungShots);
