// The chart window on a practice's data folder (a demo practice): a TCM
// term's charts at two slider settings with the pointer on a label, the
// needled points of a treatment highlighted, and a point without any chart.
#include "acupuncture/Akupunkturtafeln.h"
#include "acupuncture/ScrollImage.h"
#include "acupuncture/TafelLabels.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "tools/screenshots/Szene.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Runs Sql on Connection and copies the first Columns fields of every row into plain QVariant
// lists, so callers keep the values after the query object is gone. A query with no rows gives an
// empty list, and each caller checks isEmpty() before using first().
QList<QVariantList> Rows(TADOConnection &Connection, const QString &Sql, int Columns)
{
    TADOQuery Query(&Connection);
    Query.SetSQL(Sql);
    Query.Open();
    QList<QVariantList> Result;
    // First/Eof/Next walk the result set in the order of the SQL's ORDER BY, so the callers'
    // tie-breaking columns decide which row comes first.
    for (Query.First(); !Query.Eof(); Query.Next()) {
        QVariantList Row;
        for (int I = 0; I < Columns; ++I)
            Row << Query.Fields(I)->Value();
        Result << Row;
    }
    return Result;
}

void Send(TfmAkupunkturtafeln &Window, TAkupunkturtafelData Data)
{
    // Delivers Data to the window as the MA_SHOW data message of kind MK_AKUPUNKTURTAFELDATA, then
    // processes pending events so the window has reacted and repainted before any screenshot is
    // taken.
    SendMessage(&Window, WM_DATAMESSAGE, MakeWParam(MK_AKUPUNKTURTAFELDATA, MA_SHOW), RecordParam(&Data));
    QApplication::processEvents();
}

void Sliders(TfmAkupunkturtafeln &Window, std::array<int, 4> Positionen)
{
    // Sets the four layer scroll bars scbLayer(0) to scbLayer(3) from Positionen in order, so
    // index 0 of the array goes to scbLayer(0).
    for (int Schicht = 0; Schicht < 4; ++Schicht)
        Window.scbLayer(Schicht)->setValue(Positionen[std::size_t(Schicht)]);
}

// The pointer on the label of the first point, as the user points at it.
void PointAtFirstLabel(TfmAkupunkturtafeln &Window)
{
    // The labels are found as TTafelLabel children of the scroll image's canvas. With no label on
    // the chart nothing is sent, and the shot shows no hover state.
    const QList<TTafelLabel *> Labels = Window.scimgAkupunkturtafel()->Canvas()->findChildren<TTafelLabel *>();
    if (Labels.isEmpty())
        return;
    // The position (2,2) is local to the label and the global position is mapped from the same
    // point, so the label sees the pointer just inside its top-left corner with no button held.
    QMouseEvent Move(QEvent::MouseMove, QPointF(2, 2), Labels.first()->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Labels.first(), &Move);
}

} // namespace

bool SaveAkupunkturtafelnShots(const QDir &Target, const QString &DataFolder)
{
    TSzene Szene(DataFolder);
    TADODatenModule &Daten = Szene.Daten();
    // Without a connection there is nothing to query, so the scene fails before any window is
    // built.
    if (!Daten.Connected())
        return false;
    TADOConnection &Praxis = Daten.ADOCKeloDaten();
    TfmAkupunkturtafeln Window(nullptr, Praxis, Daten.ADOCKeloBilder(), &Daten.ADOCKeloLng(), Szene.Einstellungen());
    // Window lives on the stack. Qt's delete-on-close would delete it a second time, so the
    // attribute is cleared before close() is called at the end.
    Window.setAttribute(Qt::WA_DeleteOnClose, false);
    Window.resize(520, 700);
    Window.show();
    // Ok collects every save result with &=. One failed image makes the scene fail, but the later
    // images are still written.
    bool Ok = true;

    // The term whose points lie on the most charts.
    const QList<QVariantList> Begriffe = Rows(
        Praxis,
        QStringLiteral("SELECT AkupunkturpunktTCMBegriffe.TCMBegriffsID, Count(*) FROM AkupunkturpunktTCMBegriffe "
                       "INNER JOIN Akupunkturtafelpunkte ON AkupunkturpunktTCMBegriffe.PunktID=Akupunkturtafelpunkte.PunktID "
                       "GROUP BY AkupunkturpunktTCMBegriffe.TCMBegriffsID ORDER BY Count(*) DESC, "
                       "AkupunkturpunktTCMBegriffe.TCMBegriffsID"),
        2);
    // The first row is the term with the most chart points, and ties go to the lowest
    // TCMBegriffsID. An empty result skips both term shots.
    if (!Begriffe.isEmpty()) {
        TAkupunkturtafelData Data;
        Data.ID = Begriffe.first().value(0).toInt();
        TADOQuery Text(&Daten.ADOCKeloLng());
        Text.SetSQL(QStringLiteral("SELECT TCMBegriffsgliederungsangaben.Text FROM TCMBegriffsgliederungsangaben "
                                   "WHERE TCMBegriffsgliederungsangaben.TCMBegriffsgliederungsID=:ID"));
        Text.ParamByName("ID").SetValue(Data.ID);
        Text.Open();
        // Looks up the term's text in the language database by the same ID. When no row matches,
        // the caption falls back to the number, e.g. "TCM-Begriff 42" for ID 42.
        Data.Context = Text.IsEmpty() ? QStringLiteral("TCM-Begriff %1").arg(Data.ID) : Text.Fields(0)->AsString();
        Data.Tafel = TAkupunkturtafelTyp::atTCMPunkte;
        // The sliders are set before Send, so the charts are drawn at these layer positions when
        // the data arrives.
        Sliders(Window, {0, 15, 15, 15});
        Send(Window, Data);
        PointAtFirstLabel(Window);
        Ok &= SpeichereBild(Window, Target.filePath(QStringLiteral("akupunkturtafeln-haut.png")));
        // The second shot only moves the sliders. The term, the chart on show and the label hover
        // all stay as they were.
        Sliders(Window, {9, 0, 7, 15});
        Ok &= SpeichereBild(Window, Target.filePath(QStringLiteral("akupunkturtafeln-muskeln-knochen.png")));
    }

    // The treatment with the most needled points, as the therapy window sends it.
    const QList<QVariantList> Behandlung = Rows(
        Praxis,
        QStringLiteral("SELECT Behandlungspunkte.BehandlungsID FROM Behandlungspunkte GROUP BY "
                       "Behandlungspunkte.BehandlungsID ORDER BY Count(*) DESC, Behandlungspunkte.BehandlungsID"),
        1);
    // Behandlung holds one BehandlungsID: the treatment with the most rows in Behandlungspunkte,
    // with ties going to the lowest ID. Without treatments, both the therapy shot and the handout
    // are skipped.
    if (!Behandlung.isEmpty()) {
        TADOQuery Punkte(&Praxis);
        Punkte.SetSQL(QStringLiteral("SELECT Behandlungspunkte.PunktID FROM Behandlungspunkte "
                                     "WHERE Behandlungspunkte.BehandlungsID=:BehandlungsID"));
        Punkte.ParamByName("BehandlungsID").SetValue(Behandlung.first().value(0));
        Punkte.Open();
        TAkupunkturtafelData Data;
        Data.Context = QStringLiteral("Therapierte Punkte");
        Data.Tafel = TAkupunkturtafelTyp::atAuswahlPunkte;
        for (Punkte.First(); !Punkte.Eof(); Punkte.Next())
            Data.Auswahl << Punkte.Fields(0)->AsInteger();
        // The same list of needled points serves both as the selection and as the highlighted set.
        Data.Hervorgehoben = Data.Auswahl;
        Sliders(Window, {0, 15, 15, 15});
        Send(Window, Data);
        // The chart with the most of them.
        int Beste = 1, Meiste = 0;
        // Steps through every record with the navigator and reads Punkte() for the current chart
        // before moving on. The strict > keeps the earliest chart on a tie, e.g. counts 2, 5, 5
        // give Beste 2.
        for (int Tafel = 1; Tafel <= Window.RecordCount(); ++Tafel) {
            if (int(Window.Punkte().size()) > Meiste) {
                Meiste = int(Window.Punkte().size());
                Beste = Tafel;
            }
            Window.dbnNavDBClick(TfmAkupunkturtafeln::nbNext);
        }
        // Goes back to the first record and moves forward until RecNo reaches Beste, because only
        // first and next navigation are used here.
        Window.dbnNavDBClick(TfmAkupunkturtafeln::nbFirst);
        while (Window.RecNo() < Beste)
            Window.dbnNavDBClick(TfmAkupunkturtafeln::nbNext);
        PointAtFirstLabel(Window);
        Ok &= SpeichereBild(Window, Target.filePath(QStringLiteral("akupunkturtafeln-therapie.png")));
        // The handout "Als PNG speichern …" writes for this chart.
        const QString Merkblatt = Target.filePath(QStringLiteral("akupunkturtafeln-merkblatt.png"));
        // SpeichereAlsPng writes the chart on show now, so the handout matches the therapy shot
        // just taken.
        const bool Gespeichert = Window.SpeichereAlsPng(Merkblatt);
        QTextStream(stdout) << (Gespeichert ? "geschrieben: " : "FEHLER: ") << Merkblatt << Qt::endl;
        Ok &= Gespeichert;
    }

    // An entry of the point tree that is on no chart (in the delivered data
    // only the channels themselves are).
    const QList<QVariantList> OhneTafel = Rows(
        Daten.ADOCKeloLng(),
        QStringLiteral("SELECT Akupunkturpunktangaben.PunktID, Akupunkturpunktangaben.Kodierung FROM "
                       "Akupunkturpunktangaben ORDER BY Akupunkturpunktangaben.PunktID"),
        2);
    // Collects the PunktID of each point that lies on at least one chart. These are then matched
    // against the point list of the language database.
    const QList<QVariantList> AufTafeln =
        Rows(Praxis, QStringLiteral("SELECT DISTINCT Akupunkturtafelpunkte.PunktID FROM Akupunkturtafelpunkte"), 1);
    QSet<int> Gezeichnet;
    for (const QVariantList &Row : AufTafeln)
        Gezeichnet.insert(Row.value(0).toInt());
    // The rows arrive in PunktID order, so the first point missing from Gezeichnet is taken, and
    // the break limits the scene to one such shot. If every point is drawn, no image is written
    // and Ok stays as it was.
    for (const QVariantList &Row : OhneTafel)
        if (!Gezeichnet.contains(Row.value(0).toInt())) {
            TAkupunkturtafelData Data;
            Data.ID = Row.value(0).toInt();
            Data.Context = Row.value(1).toString();
            Data.Tafel = TAkupunkturtafelTyp::atAkupunkturpunkt;
            Send(Window, Data);
            Ok &= SpeichereBild(Window, Target.filePath(QStringLiteral("akupunkturtafeln-ohne-tafel.png")));
            break;
        }
    // The window is closed here while still in scope; the stack object itself is destroyed when
    // the function returns.
    Window.close();
    return Ok;
}

static const TPraxisSzene AkupunkturtafelnSzene("akupunkturtafeln", SaveAkupunkturtafelnShots);
