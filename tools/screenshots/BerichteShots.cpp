// The six printed documents on a practice's data folder (a demo practice):
// each written as PDF and its pages as PNG, so they can be looked at without
// a printer. The windows that start them come later; this picks a typical
// interview, treatment and invoice of the practice itself.

#include "acupuncture/Akupunkturtafel.h"
#include "clinical/Berichte.h"
#include "clinical/Datenauskunft.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "core/KeloOptions.h"
#include "core/PatientImageFacts.h"
#include "framework/Bilder.h"
#include "report/ReportOutput.h"
#include "tools/screenshots/Szene.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Binds Values to the query's parameters by position and ignores any values beyond the parameter
// count. Returns the first field of the first row, or a null QVariant when no row comes back;
// toInt() on a null value gives 0.
QVariant First(TADOConnection &Connection, const QString &Sql, const QVariantList &Values = {})
{
    TADOQuery Query(&Connection);
    Query.SetSQL(Sql);
    for (int I = 0; I < Values.size() && I < Query.Parameters().Count(); ++I)
        Query.Parameters()[I].SetValue(Values.at(I));
    Query.Open();
    return Query.IsEmpty() ? QVariant() : Query.Fields(0)->Value();
}

bool Write(const std::optional<TReportDocument> &Document, const QDir &Target, const QString &Name)
{
    QTextStream Out(stdout);
    // A document that was not produced counts as failure, and nothing is written for it.
    if (!Document) {
        Out << "FEHLER: " << Name << " wurde nicht gedruckt" << Qt::endl;
        return false;
    }
    const QString Pdf = Target.filePath(Name + QStringLiteral(".pdf"));
    TReportPdfExport::save(*Document, Pdf);
    Out << "geschrieben: " << Pdf << Qt::endl;
    bool Ok = true;
    // Pages are written as Name-1.png, Name-2.png and so on, each after the PDF. Each failed save
    // clears Ok, but the loop goes on.
    for (int Page = 0; Page < Document->pageCount(); ++Page) {
        constexpr double Dpi = 110.0;
        const QSizeF Paper = Document->paperSize();
        // The pixel size is the paper size divided by 720 and scaled by Dpi, truncated to int;
        // e.g. a paper width of 7200 gives 7200 / 720 * 110 = 1100 pixels.
        QImage Image(int(Paper.width() / 720.0 * Dpi), int(Paper.height() / 720.0 * Dpi), QImage::Format_RGB32);
        // A new QImage has undefined contents, so the page is painted onto a white background.
        Image.fill(Qt::white);
        QPainter Painter(&Image);
        Painter.setRenderHint(QPainter::Antialiasing);
        Painter.setRenderHint(QPainter::TextAntialiasing);
        // Dpi is passed for both axes, matching the scale used for the image size above.
        Document->paintPage(Painter, Page, Dpi, Dpi);
        Painter.end();
        const QString Png = Target.filePath(QStringLiteral("%1-%2.png").arg(Name).arg(Page + 1));
        const bool Saved = Image.save(Png);
        Out << (Saved ? "geschrieben: " : "FEHLER: ") << Png << Qt::endl;
        Ok &= Saved;
    }
    return Ok;
}

// The first chart of the practice, its skin and muscle layers mixed.
QImage Tafel(TADODatenModule &Daten)
{
    // Takes the chart with the lowest AkupunkturtafelID; with no charts a null QImage is returned.
    const QVariant BildID = First(Daten.ADOCKeloDaten(),
                                  QStringLiteral("SELECT Akupunkturtafeln.BildID FROM Akupunkturtafeln "
                                                 "ORDER BY Akupunkturtafeln.AkupunkturtafelID"));
    if (BildID.isNull())
        return QImage();
    TADOQuery Bilder(&Daten.ADOCKeloBilder());
    // Selects the chart's own image and every image whose ParentID is that image, ordered by
    // BildID. The same ID is bound under two parameter names.
    Bilder.SetSQL(QStringLiteral("SELECT Bilder.Bild FROM Bilder WHERE Bilder.BildID=:BildID OR Bilder.ParentID=:BildID2 "
                                 "ORDER BY Bilder.BildID"));
    Bilder.ParamByName("BildID").SetValue(BildID);
    Bilder.ParamByName("BildID2").SetValue(BildID);
    TAkupunkturtafel Renderer;
    // The query is handed to LoadLayer without calling Open() here. The layers come back as
    // encoded image bytes, and QImage::fromData gives a null image if the bytes cannot be read.
    Renderer.LoadLayer(&Bilder);
    QByteArray Bmp;
    Renderer.LayerToStream(Bmp, 255, 80, 0, 0);
    return QImage::fromData(Bmp);
}

} // namespace

bool SaveBerichte(const QDir &Target, const QString &DataFolder)
{
    TSzene Szene(DataFolder);
    TADODatenModule &Daten = Szene.Daten();
    // Without a connection, no document is produced.
    if (!Daten.Connected())
        return false;
    TdmBerichte Berichte(Daten, &Szene.Optionen());
    // SetParams runs once, before any Render call.
    Berichte.SetParams();
    TADOConnection &Praxis = Daten.ADOCKeloDaten();

    // An interview with many symptoms and findings, a treatment with many
    // points, the invoice with the most positions.
    const QVariant Befragung = First(Praxis, QStringLiteral(
        "SELECT Befragungen.BefragungsID FROM Befragungen INNER JOIN Befragungsbefunde "
        "ON Befragungen.BefragungsID=Befragungsbefunde.BefragungsID WHERE Befragungen.SymptomIDList Is Not Null "
        "GROUP BY Befragungen.BefragungsID ORDER BY Count(*) DESC, Befragungen.BefragungsID"));
    // As with the interview, ties on the count go to the lowest ID.
    const QVariant Behandlung = First(Praxis, QStringLiteral(
        "SELECT Behandlungspunkte.BehandlungsID FROM Behandlungspunkte GROUP BY Behandlungspunkte.BehandlungsID "
        "ORDER BY Count(*) DESC, Behandlungspunkte.BehandlungsID"));
    const QVariant Rechnung = First(Praxis, QStringLiteral(
        "SELECT Rechnungspositionen.RechnungsID FROM Rechnungspositionen WHERE Rechnungspositionen.RechnungsID Is Not Null "
        "GROUP BY Rechnungspositionen.RechnungsID ORDER BY Count(*) DESC, Rechnungspositionen.RechnungsID"));

    // A reminded invoice for the reminder, so its due date is set.
    QVariant Gemahnt = First(Praxis, QStringLiteral(
        "SELECT Rechnungen.RechnungsID FROM Rechnungen WHERE Rechnungen.DatumZweiteMahnung Is Not Null "
        "ORDER BY Rechnungen.RechnungsID"));
    // If no invoice has a second reminder date, the invoice with the most positions is used
    // instead. If there are no invoices at all, both values are null and toInt() gives 0.
    if (Gemahnt.isNull())
        Gemahnt = Rechnung;

    // A research for two indications: points with both, or with the second.
    TRechercheGitter Gitter{{{QString(), QStringLiteral("1"), QStringLiteral("2"), QString()},
                             {QStringLiteral("Kopfschmerzen"), QStringLiteral("1"), QStringLiteral("0"), QString()},
                             {QStringLiteral("Schwindel"), QStringLiteral("1"), QStringLiteral("1"), QString()}}};
    std::vector<TRechercheKnoten> Baum;
    {
        TADOQuery Punkte(&Daten.ADOCKeloLng());
        Punkte.SetSQL(QStringLiteral("SELECT Akupunkturpunktangaben.PunktID, Akupunkturpunktangaben.Kodierung "
                                     "FROM Akupunkturpunktangaben WHERE Akupunkturpunktangaben.Indikation LIKE :Muster "
                                     "ORDER BY Akupunkturpunktangaben.PunktID"));
        Punkte.ParamByName("Muster").SetValue(QStringLiteral("%Schwindel%"));
        Punkte.Open();
        // The first node is the root, "Ergebnis"; the matching points follow it.
        Baum.push_back({0, QStringLiteral("Ergebnis"), 0, -1, -1});
        // The loop stops at six nodes in all, so at most five points follow the root; e.g. with
        // eight matches, only the first five by PunktID are kept.
        for (Punkte.First(); !Punkte.Eof() && Baum.size() < 6; Punkte.Next())
            Baum.push_back({Punkte.Fields(0)->AsInteger(), Punkte.Fields(1)->AsString(), 1, 3, 1});
    }

    bool Ok = true;
    // The patient of the chosen interview, bound by position to :B. It names the chart report and
    // selects whose data the export reads.
    const QVariant Patient = First(Praxis, QStringLiteral(
        "SELECT Einzeltermine.PatientenID FROM Einzeltermine INNER JOIN Befragungen "
        "ON Einzeltermine.EinzelterminID=Befragungen.EinzelterminID WHERE Befragungen.BefragungsID=:B"), {Befragung});
    // Render runs the lambda on Berichte and returns an optional document, which Write treats as
    // failure when empty. The chart image is built inside the lambda.
    Ok &= Write(Berichte.Render([&](TdmBerichte &B) {
                    B.ExecuteAkupunkturtafel(Tafel(Daten), Daten.PatientName(Patient.toInt()));
                }),
                Target, QStringLiteral("bericht-akupunkturtafel"));
    // The data-access export of the interview's patient.
    {
        TDatenauskunft Auskunft(&Daten.ADOCKeloDaten(), &Daten.ADOCKeloLng());
        // Both the export PDF and the JSON are written only if Lesen succeeds for the patient.
        // Otherwise nothing is written and Ok is unchanged.
        if (Auskunft.Lesen(Patient.toInt())) {
            Ok &= Write(Auskunft.Bericht(), Target, QStringLiteral("datenauskunft"));
            QFile Json(Target.filePath(QStringLiteral("datenauskunft.json")));
            // The JSON counts as written only if the file opened and write() returned more than
            // zero bytes.
            Ok &= Json.open(QIODevice::WriteOnly) && Json.write(Auskunft.Json().toJson()) > 0;
        }
    }
    Ok &= Write(Berichte.Render([&](TdmBerichte &B) { B.ExecuteDiagnose(Befragung.toInt()); }), Target,
                QStringLiteral("bericht-diagnose"));
    Ok &= Write(Berichte.Render([&](TdmBerichte &B) { B.ExecuteTherapie(Behandlung.toInt()); }), Target,
                QStringLiteral("bericht-therapie"));
    Ok &= Write(Berichte.Render([&](TdmBerichte &B) { B.ExecuteRecherche(Gitter, Baum); }), Target,
                QStringLiteral("bericht-recherche"));
    Ok &= Write(Berichte.Render([&](TdmBerichte &B) { B.ExecuteRechnung(Rechnung.toInt()); }), Target,
                QStringLiteral("bericht-rechnung"));
    Ok &= Write(Berichte.Render([&](TdmBerichte &B) { B.ExecuteMahnung(Gemahnt.toInt(), 2); }), Target,
                QStringLiteral("bericht-mahnung"));
    return Ok;
}

static const TPraxisSzene BerichteSzene("berichte", SaveBerichte);
