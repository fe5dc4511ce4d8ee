// The cost-type window on the delivered GebüH catalogue, and the billing
// items docked on a demo patient's therapy page (one item invoiced, grey).
// The practice is copied first: the pictures never change the user's data.

#include "billing/Abrechnungen.h"
#include "billing/Kostenarten.h"
#include "billing/Kostenkatalog.h"
#include "billing/Positionengitter.h"
#include "clinical/Patienten.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/KeloOptions.h"
#include "core/PatientImageFacts.h"
#include "framework/Bilder.h"
#include "framework/KeloComCtrls.h"
#include "framework/KeloForms.h"
#include "framework/KeloMenues.h"
#include "shell/Anwendung.h"
#include "tools/screenshots/Szene.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

namespace {

// Binds Werte to the query's parameters in order and returns the first column of the first row, or
// an invalid QVariant when there is no row; toInt then gives 0.
QVariant Wert(TADODatenModule &Daten, const QString &Sql, const QVariantList &Werte = {})
{
    TADOQuery Abfrage(&Daten.ADOCKeloDaten());
    Abfrage.SetSQL(Sql);
    for (int I = 0; I < Werte.size(); ++I)
        Abfrage.Parameters()[I].SetValue(Werte.at(I));
    Abfrage.Open();
    return Abfrage.IsEmpty() ? QVariant() : Abfrage.Fields(0)->Value();
}

// Same parameter binding as Wert, but runs the statement without reading a result.
void Fuehre(TADODatenModule &Daten, const QString &Sql, const QVariantList &Werte = {})
{
    TADOQuery Abfrage(&Daten.ADOCKeloDaten());
    Abfrage.SetSQL(Sql);
    for (int I = 0; I < Werte.size(); ++I)
        Abfrage.Parameters()[I].SetValue(Werte.at(I));
    Abfrage.ExecSQL();
}

} // namespace

// Returns false when the scene is not ready or the database has no usable treatment; otherwise the
// result is true only if every picture was saved and the billing window was found.
bool SaveAbrechnungShots(const QDir &Target, const QString &DataFolder)
{
    TSzene Szene(DataFolder, TSzene::TArt::Kopie);
    if (!Szene.Bereit())
        return false;
    TADODatenModule &Daten = Szene.Daten();
    bool Ok = true;
    {
        TfmKostenarten Kostenarten;
        Kostenarten.show();
        Ok &= SpeichereBild(Kostenarten, Target.filePath(QStringLiteral("abrechnungsziffern.png")),
                        QStringLiteral("%1 Ziffern auf \u201E%2\u201C")
                            .arg(Kostenarten.Kostenarten()->RecordCount())
                            .arg(Kostenarten.tcKostenarten()->tabText(Kostenarten.tcKostenarten()->currentIndex())));
        Kostenarten.hide();
    }

    // The demo patient with a treatment, three items on it, the first invoiced.
    const int Behandlung = Wert(Daten, QStringLiteral("SELECT Min(BehandlungsID) FROM Behandlungen")).toInt();
    const int Termin =
        Wert(Daten, QStringLiteral("SELECT EinzelterminID FROM Behandlungen WHERE BehandlungsID=:B"), {Behandlung}).toInt();
    const int Patient =
        Wert(Daten, QStringLiteral("SELECT PatientenID FROM Einzeltermine WHERE EinzelterminID=:T"), {Termin}).toInt();
    if (Behandlung <= 0 || Patient <= 0)
        return false;
    const QDate Datum = Daten.BehandlungsDatum(Behandlung);
    // Removes the items already on that treatment, so the picture shows exactly the three added
    // here.
    Fuehre(Daten, QStringLiteral("DELETE FROM Rechnungspositionen WHERE BehandlungsID=:B"), {Behandlung});
    Fuehre(Daten, QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer, Rechnungsdatum) VALUES (:P, "
                                 "'2026-0042', :D)"),
           {Patient, Datum});
    // Takes the highest invoice id as the invoice just inserted.
    const int Rechnung = Wert(Daten, QStringLiteral("SELECT Max(RechnungsID) FROM Rechnungen")).toInt();
    // Only the first item carries the invoice id, so it alone shows as invoiced; the others have a
    // null invoice id.
    const struct
    {
        QVariant RechnungsID;
        const char *Verweis, *Beschreibung;
        double Betrag;
    } Positionen[] = {{Rechnung, "5", "Beratung, auch telefonisch, ggf. mit kurzer Untersuchung", 20.5},
                      {QVariant(), "21.2", "Akupunktur mit mehreren Nadeln", 25.0},
                      {QVariant(), "26.2", "Moxibustion", 15.0}};
    // Every item uses breakdown id 1, factor 1 and no VAT, dated at midnight of the treatment day.
    for (const auto &P : Positionen)
        Fuehre(Daten,
               QStringLiteral("INSERT INTO Rechnungspositionen (RechnungsID, KostenartengliederungsID, BehandlungsID, "
                              "Datum, Verweis, Beschreibung, Faktor, Betrag, MwSt) VALUES (:R, 1, :B, :D, :V, :T, 1, "
                              ":A, 0)"),
               {P.RechnungsID, Behandlung, QDateTime(Datum, QTime(0, 0)), QString::fromLatin1(P.Verweis),
                QString::fromUtf8(P.Beschreibung), P.Betrag});

    // Page 1 gets the billing window for the interview, every other page the one for treatment;
    // the factory is reset before returning.
    TfmPatienten::SetAbrechnungenFabrik([](TfmPatienten *Owner, THostPageControl *Host, QWidget *Panel, int Seite) {
        return static_cast<TDockForm *>(new TfmAbrechnungen(Owner, Host, Panel, Seite == 1 ? MK_BEFRAGUNG : MK_BEHANDLUNG));
    });
    TfmAnwendung Haupt(Daten.Connected());
    Haupt.RegisterModule(TModul::Patienten, &TfmPatienten::staticMetaObject, [](TfmAnwendung &Main) -> QWidget * {
        auto *Window = new TfmPatienten;
        Main.mdiArea()->addSubWindow(Window)->showMaximized();
        return Window;
    });
    // A fixed size, so the pictures always have the same dimensions.
    Haupt.resize(1280, 800);
    Haupt.show();
    Haupt.OpenModul(TModul::Patienten);
    auto *Patienten = qobject_cast<TfmPatienten *>(Haupt.moduleInstance(TModul::Patienten));
    if (!Patienten)
        return false;
    Patienten->SelectPatient(Patient);
    Patienten->Seiten()->setCurrentIndex(2);
    // Lets pending events run before the tree on the therapy page is searched.
    QApplication::processEvents();
    QTreeWidget *Baum = Patienten->SeitenTree(2);
    QTreeWidgetItem *Knoten = nullptr;
    // Looks only at items with a parent and a grandparent whose UserRole+1 value equals the
    // treatment id, and stops at the first match.
    for (QTreeWidgetItemIterator It(Baum); *It && !Knoten; ++It)
        if ((*It)->parent() && (*It)->parent()->parent() && (*It)->data(0, Qt::UserRole + 1).toInt() == Behandlung)
            Knoten = *It;
    if (Knoten) {
        Baum->setCurrentItem(Knoten);
        // Setting the current item does not emit itemClicked, so the signal is emitted by hand to
        // open that treatment's page.
        emit Baum->itemClicked(Knoten, 0);
    }
    auto *Abrechnung = Patienten->findChild<TfmAbrechnungen *>(QStringLiteral("fmAbrechnungenTherapie"));
    if (Abrechnung && Patienten->TreeData(2).Host)
        Patienten->TreeData(2).Host->setCurrentWidget(Abrechnung);
    Ok &= Abrechnung != nullptr;
    // The count is -1 when the billing dataset is not open.
    Ok &= SpeichereBild(Haupt, Target.filePath(QStringLiteral("abrechnungen.png")),
                    Abrechnung ? QStringLiteral("%1: %2 Positionen")
                                     .arg(Abrechnung->BezugText())
                                     .arg(Abrechnung->Abrechnungen()->Active() ? Abrechnung->Abrechnungen()->RecordCount() : -1)
                               : QStringLiteral("kein Abrechnungsfenster"));
    Haupt.close();
    // Resets the factory, so later scenes do not get the billing window installed here.
    TfmPatienten::SetAbrechnungenFabrik({});
    return Ok;
}

// Registers the scene under "abrechnung" during static initialisation.
static const TPraxisSzene AbrechnungSzene("abrechnung", SaveAbrechnungShots);
