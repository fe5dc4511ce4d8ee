/*
 * Reads chart lists, chart points, layer pictures and point codes from three ADO connections, and
 * turns the layer pictures into a chart's layers. Each chart kind maps through Index to one of
 * five TTafelabfrage entries. The list SQL of that entry feeds Tafelliste, and its point SQL feeds
 * a query that PunkteQuery creates once and keeps. BindeTafel passes each chart row back into the
 * point query by parameter name. Schichtbilder sorts the picture rows into layer slots, and
 * LadeSchichten decodes them, puts grey pictures in for absent ones and drops layers of another
 * size, recording each layer's state for Hinweis.
 */
#include "acupuncture/AkupunkturtafelnDaten.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/Field.h"

#include <QBuffer>
#include <QImageReader>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

// What every point query selects.
const QString PunktSpalten = QStringLiteral(
    "SELECT Akupunkturtafelpunkte.PunktID as ID, Akupunkturtafelpunkte.TextX, Akupunkturtafelpunkte.TextY, "
    "Akupunkturtafelpunkte.PunktX, Akupunkturtafelpunkte.PunktY, Akupunkturtafelpunkte.PunktCol");

// The charts of the list in a stable order, so paging always meets them alike.
const QString Tafelordnung = QStringLiteral(" ORDER BY Akupunkturtafelpunkte.AkupunkturtafelID");

// Chart list for a term through the link table Verknuepfung, which fills every %1. The list also
// returns TCMBegriffsID, so BindeTafel can hand it on to the :TCMBegriffsID of TermPunkte.
QString TermTafeln(const QString &Verknuepfung)
{
    return QStringLiteral(
               "SELECT DISTINCT Akupunkturtafeln.BildID, Akupunkturtafelpunkte.AkupunkturtafelID, %1.TCMBegriffsID "
               "FROM (Akupunkturtafeln INNER JOIN Akupunkturtafelpunkte "
               "ON Akupunkturtafeln.AkupunkturtafelID=Akupunkturtafelpunkte.AkupunkturtafelID) "
               "INNER JOIN %1 ON Akupunkturtafelpunkte.PunktID=%1.PunktID "
               "WHERE %1.TCMBegriffsID=:TCMBegriffsgliederungsID")
               .arg(Verknuepfung)
           + Tafelordnung;
}

// Points of one chart that the same link table ties to the term; both parameter names match TTafel
// fields, so BindeTafel fills them.
QString TermPunkte(const QString &Verknuepfung)
{
    return PunktSpalten
           + QStringLiteral(" FROM Akupunkturtafelpunkte INNER JOIN %1 ON Akupunkturtafelpunkte.PunktID=%1.PunktID "
                            "WHERE Akupunkturtafelpunkte.AkupunkturtafelID=:AkupunkturtafelID "
                            "AND %1.TCMBegriffsID=:TCMBegriffsID")
                 .arg(Verknuepfung);
}

// Charts that hold a point. Selecting PunktID makes each TTafel carry the point, which the point
// queries of this kind bind.
const QString PunktTafeln = QStringLiteral(
    "SELECT DISTINCT Akupunkturtafeln.BildID, Akupunkturtafelpunkte.AkupunkturtafelID, Akupunkturtafelpunkte.PunktID "
    "FROM Akupunkturtafeln INNER JOIN Akupunkturtafelpunkte "
    "ON Akupunkturtafeln.AkupunkturtafelID=Akupunkturtafelpunkte.AkupunkturtafelID "
    "WHERE Akupunkturtafelpunkte.PunktID=:PunktID") + Tafelordnung;

// Every point of a chart.
const QString AllePunkte = PunktSpalten + QStringLiteral(
    " FROM Akupunkturtafelpunkte WHERE Akupunkturtafelpunkte.AkupunkturtafelID=:AkupunkturtafelID");

// Built once, on the first call. Entry i serves the kind whose value is i. The two point kinds
// share PunktTafeln but differ in their points: one shows only the point itself, the other every
// point of the chart.
const std::array<TTafelabfrage, 5> &Abfragen()
{
    static const std::array<TTafelabfrage, 5> Alle{{
        {QStringLiteral("TCMAkupunkturtafeln"), TermTafeln(QStringLiteral("AkupunkturpunktTCMBegriffe")),
         QStringLiteral("TCMBegriffsgliederungsID"), QStringLiteral("TCMPunkte"),
         TermPunkte(QStringLiteral("AkupunkturpunktTCMBegriffe"))},
        {QStringLiteral("PunktkombinationAkupunkturtafeln"), TermTafeln(QStringLiteral("TCMBegriffsbehandlungspunkte")),
         QStringLiteral("TCMBegriffsgliederungsID"), QStringLiteral("PunktkombinationPunkte"),
         TermPunkte(QStringLiteral("TCMBegriffsbehandlungspunkte"))},
        // The point on this chart only: a point on several charts sits
        // elsewhere on each, and its place on one chart means nothing on another.
        {QStringLiteral("PunktAkupunkturtafel"), PunktTafeln, QStringLiteral("PunktID"),
         QStringLiteral("Akupunkturpunkt"),
         PunktSpalten + QStringLiteral(" FROM Akupunkturtafelpunkte WHERE Akupunkturtafelpunkte.PunktID=:PunktID "
                                       "AND Akupunkturtafelpunkte.AkupunkturtafelID=:AkupunkturtafelID")},
        {QStringLiteral("PunktAkupunkturtafel"), PunktTafeln, QStringLiteral("PunktID"),
         QStringLiteral("AkupunkturpunktPunkte"), AllePunkte},
        {QStringLiteral("AuswahlAkupunkturtafeln"),
         QStringLiteral("SELECT DISTINCT Akupunkturtafeln.BildID, Akupunkturtafelpunkte.AkupunkturtafelID "
                        "FROM (Akupunkturtafeln INNER JOIN Akupunkturtafelpunkte "
                        "ON Akupunkturtafeln.AkupunkturtafelID=Akupunkturtafelpunkte.AkupunkturtafelID) "
                        "INNER JOIN Akupunkturpunktauswahl "
                        "ON Akupunkturtafelpunkte.PunktID=Akupunkturpunktauswahl.PunktID")
             + Tafelordnung,
         QString(), QStringLiteral("AuswahlPunkte"),
         PunktSpalten + QStringLiteral(" FROM Akupunkturtafelpunkte INNER JOIN Akupunkturpunktauswahl "
                                       "ON Akupunkturtafelpunkte.PunktID=Akupunkturpunktauswahl.PunktID "
                                       "WHERE Akupunkturtafelpunkte.AkupunkturtafelID=:AkupunkturtafelID")},
    }};
    return Alle;
}

// Values outside 0..4 are clamped, e.g. 7 uses entry 4 and -1 uses entry 0, so the array index
// always stays in range.
int Index(TAkupunkturtafelTyp Typ) { return std::clamp(int(Typ), 0, 4); }

// Gives each parameter of Query the chart row's value of the same name.
void BindeTafel(TADOQuery &Query, const TTafel &Tafel)
{
    // Used for every kind, so all three values come from TTafel whatever the point SQL needs; a
    // TTafel from a list without the term or point column carries 0 there.
    Query.Parameters().SetValues(QStringLiteral("AkupunkturtafelID"), Tafel.AkupunkturtafelID);
    Query.Parameters().SetValues(QStringLiteral("TCMBegriffsID"), Tafel.TCMBegriffsID);
    Query.Parameters().SetValues(QStringLiteral("PunktID"), Tafel.PunktID);
}

// Opens the already bound query, reads every row, and closes the query again so it can be bound
// for the next chart. The fields are looked up once, before the loop. Coordinates are narrowed to
// qint16 and the colour to quint32; Caption stays empty for Punkte to fill.
TTafelpunkte LiesPunkte(TADOQuery &Query)
{
    TTafelpunkte Result;
    Query.Open();
    const TField *ID = Query.FieldByName(QStringLiteral("ID"));
    const TField *TextX = Query.FieldByName(QStringLiteral("TextX"));
    const TField *TextY = Query.FieldByName(QStringLiteral("TextY"));
    const TField *PunktX = Query.FieldByName(QStringLiteral("PunktX"));
    const TField *PunktY = Query.FieldByName(QStringLiteral("PunktY"));
    const TField *PunktCol = Query.FieldByName(QStringLiteral("PunktCol"));
    for (Query.First(); !Query.Eof(); Query.Next())
        Result.append(TTafelpunkt{ID->AsInteger(), qint16(TextX->AsInteger()), qint16(TextY->AsInteger()),
                                  qint16(PunktX->AsInteger()), qint16(PunktY->AsInteger()),
                                  quint32(PunktCol->AsLargeInt()), QString()});
    Query.Close();
    return Result;
}

// Ja means decoded, Leer means no bytes, and Fehler means bytes that give no image of at least
// 1×1; LadeSchichten maps these to layer states.
enum class TDekodiert { Ja, Leer, Fehler };

TDekodiert Dekodiere(const QByteArray &Encoded, QImage &Picture)
{
    if (Encoded.isEmpty())
        return TDekodiert::Leer;
    // Copied because QBuffer takes a pointer to a non-const QByteArray.
    QByteArray Data = Encoded;
    QBuffer Buffer(&Data);
    Buffer.open(QIODevice::ReadOnly);
    QImageReader Reader(&Buffer);
    // On failure Picture may still hold a partial result, which LadeSchichten clears when it gets
    // Fehler.
    if (!Reader.read(&Picture) || Picture.isNull() || Picture.width() < 1 || Picture.height() < 1)
        return TDekodiert::Fehler;
    return TDekodiert::Ja;
}

QImage Grau(QSize Size)
{
    QImage Picture(Size, QImage::Format_RGB32);
    Picture.fill(QColor(192, 192, 192));
    return Picture;
}

// Joins names the German way: {"a"} gives "a" and {"a","b","c"} gives "a, b und c"; an empty list
// gives an empty string through value(0).
QString Aufzaehlung(const QStringList &Namen)
{
    if (Namen.size() < 2)
        return Namen.value(0);
    return QStringList(Namen.mid(0, Namen.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" und ")
           + Namen.last();
}

} // namespace

const TTafelabfrage &Tafelabfrage(TAkupunkturtafelTyp Typ) { return Abfragen()[std::size_t(Index(Typ))]; }

// Only the list, all-points and picture queries are made here; the point query of each kind comes
// later from PunkteQuery. The picture query finds the skin by BildID and its layers by ParentID,
// ordered by BildID.
TAkupunkturtafelnDaten::TAkupunkturtafelnDaten(TADOConnection &Praxis, TADOConnection &Bilder, TADOConnection *Sprache)
    : FPraxis(Praxis), FBilder(Bilder), FSprache(Sprache)
{
    FListe = std::make_unique<TADOQuery>(&FPraxis);
    FAllePunkte = std::make_unique<TADOQuery>(&FPraxis);
    FAllePunkte->SetSQL(AllePunkte);
    FBild = std::make_unique<TADOQuery>(&FBilder);
    FBild->SetSQL(QStringLiteral("SELECT Bilder.BildID, Bilder.Bild FROM Bilder "
                                 "WHERE Bilder.BildID=:BildID OR Bilder.ParentID=:BildID ORDER BY Bilder.BildID"));
}

TAkupunkturtafelnDaten::~TAkupunkturtafelnDaten() = default;

TTafeln TAkupunkturtafelnDaten::Tafelliste(const TAkupunkturtafelData &Anfrage)
{
    // A selection request that brings points rewrites the shared selection table before the list
    // is read, because the selection list SQL joins that table.
    if (Anfrage.Tafel == TAkupunkturtafelTyp::atAuswahlPunkte && !Anfrage.Auswahl.isEmpty())
        SetSelection(Anfrage.Auswahl);
    return Tafelliste(Anfrage.Tafel, Anfrage.ID);
}

TTafeln TAkupunkturtafelnDaten::Tafelliste(TAkupunkturtafelTyp Typ, int ID)
{
    const TTafelabfrage &Abfrage = Tafelabfrage(Typ);
    // The SQL is set again only when the kind changes from the last call.
    if (FListe->SQL() != Abfrage.Tafelliste)
        FListe->SetSQL(Abfrage.Tafelliste);
    // The selection list has no parameter, so ID is ignored for it.
    if (!Abfrage.Parameter.isEmpty())
        FListe->ParamByName(Abfrage.Parameter).SetValue(ID);
    FListe->Open();
    TTafeln Result;
    const TField *BildID = FListe->FieldByName(QStringLiteral("BildID"));
    const TField *TafelID = FListe->FieldByName(QStringLiteral("AkupunkturtafelID"));
    // FindField is used because these columns exist only in some lists; when one is absent, TTafel
    // gets 0 in its place.
    const TField *Begriff = FListe->FindField(QStringLiteral("TCMBegriffsID"));
    const TField *Punkt = FListe->FindField(QStringLiteral("PunktID"));
    for (FListe->First(); !FListe->Eof(); FListe->Next())
        Result.append(TTafel{BildID->AsInteger(), TafelID->AsInteger(), Begriff ? Begriff->AsInteger() : 0,
                             Punkt ? Punkt->AsInteger() : 0});
    FListe->Close();
    return Result;
}

TADOQuery &TAkupunkturtafelnDaten::PunkteQuery(TAkupunkturtafelTyp Typ)
{
    // One query per kind, created on first use with that kind's point SQL and kept for later
    // calls.
    std::unique_ptr<TADOQuery> &Query = FPunkte[std::size_t(Index(Typ))];
    if (!Query) {
        Query = std::make_unique<TADOQuery>(&FPraxis);
        Query->SetSQL(Tafelabfrage(Typ).Punkte);
    }
    return *Query;
}

TTafelpunkte TAkupunkturtafelnDaten::Punkte(TAkupunkturtafelTyp Typ, const TTafel &Tafel,
                                            const QList<int> &Hervorgehoben)
{
    TADOQuery &Query = PunkteQuery(Typ);
    BindeTafel(Query, Tafel);
    TTafelpunkte Result = LiesPunkte(Query);
    // Highlighted IDs missing from the kind's result are looked up among all points of the chart
    // and appended. E.g. a result of {3, 5} with {5, 9} highlighted leaves {9}, and 9 is added
    // only if the chart holds it.
    if (!Hervorgehoben.isEmpty()) {
        QSet<int> Gezeigt;
        for (const TTafelpunkt &Punkt : Result)
            Gezeigt.insert(Punkt.ID);
        QSet<int> Gesucht(Hervorgehoben.begin(), Hervorgehoben.end());
        if (!Gesucht.subtract(Gezeigt).isEmpty()) {
            BindeTafel(*FAllePunkte, Tafel);
            for (const TTafelpunkt &Punkt : LiesPunkte(*FAllePunkte))
                if (Gesucht.contains(Punkt.ID))
                    Result.append(Punkt);
        }
    }
    // Captions are filled last, so appended highlighted points get their codes too.
    for (TTafelpunkt &Punkt : Result)
        Punkt.Caption = Kodierung(Punkt.ID);
    return Result;
}

// The row whose BildID equals the argument becomes the skin. Every other row fills the next layer
// from Muskeln on, in BildID order, and rows past the last layer are dropped. A NULL picture
// leaves its slot empty, which Dekodiere then reports as Leer.
TSchichtbilder TAkupunkturtafelnDaten::Schichtbilder(int BildID)
{
    TSchichtbilder Result;
    FBild->ParamByName("BildID").SetValue(BildID);
    FBild->Open();
    // Taken by position, in the order of the SELECT: BildID first, then Bild.
    const TField *ID = FBild->Fields(0);
    const TField *Bild = FBild->Fields(1);
    int Naechste = TAkupunkturtafel::Muskeln;
    for (FBild->First(); !FBild->Eof(); FBild->Next()) {
        if (ID->AsInteger() == BildID)
            Result[TAkupunkturtafel::Haut] = Bild->IsNull() ? QByteArray() : Bild->AsBytes();
        else if (Naechste < TAkupunkturtafel::LayerCount)
            Result[std::size_t(Naechste++)] = Bild->IsNull() ? QByteArray() : Bild->AsBytes();
    }
    FBild->Close();
    return Result;
}

void TAkupunkturtafelnDaten::DeleteSelection()
{
    TADOQuery Query(&FPraxis);
    Query.SetSQL(QStringLiteral("DELETE FROM Akupunkturpunktauswahl"));
    Query.ExecSQL();
}

void TAkupunkturtafelnDaten::AddToSelection(int PunktID)
{
    TADOQuery Query(&FPraxis);
    Query.SetSQL(QStringLiteral("INSERT INTO Akupunkturpunktauswahl (PunktID) SELECT :PunktID"));
    Query.ParamByName("PunktID").SetValue(PunktID);
    Query.ExecSQL();
}

void TAkupunkturtafelnDaten::SetSelection(const QList<int> &PunktIDs)
{
    // The delete and all inserts run under one savepoint, which is released only after the last
    // insert.
    TSavepoint Savepoint(FPraxis);
    DeleteSelection();
    QSet<int> Eingetragen;
    // Duplicates are skipped, e.g. {4, 2, 4} inserts 4 and then 2.
    for (const int PunktID : PunktIDs)
        if (!Eingetragen.contains(PunktID)) {
            Eingetragen.insert(PunktID);
            AddToSelection(PunktID);
        }
    Savepoint.Release();
}

QList<int> TAkupunkturtafelnDaten::Selection()
{
    TADOQuery Query(&FPraxis);
    // Ordered by PunktID, so the result is sorted whatever the order of insertion was.
    Query.SetSQL(QStringLiteral("SELECT Akupunkturpunktauswahl.PunktID FROM Akupunkturpunktauswahl "
                                "ORDER BY Akupunkturpunktauswahl.PunktID"));
    Query.Open();
    QList<int> Result;
    for (Query.First(); !Query.Eof(); Query.Next())
        Result.append(Query.Fields(0)->AsInteger());
    return Result;
}

void TAkupunkturtafelnDaten::LadeKodierungen()
{
    // The flag is set before the check, so a missing or closed language connection is not tried
    // again on each call, and the codes then stay empty.
    FKodierungenGeladen = true;
    if (!FSprache || !FSprache->Connected())
        return;
    // All codes at once: a few hundred short rows, read once per window.
    TADOQuery Query(FSprache);
    Query.SetSQL(QStringLiteral("SELECT Akupunkturpunktangaben.PunktID, Akupunkturpunktangaben.Kodierung "
                                "FROM Akupunkturpunktangaben"));
    Query.Open();
    for (Query.First(); !Query.Eof(); Query.Next())
        FKodierungen.insert(Query.Fields(0)->AsInteger(), Query.Fields(1)->AsString().left(8));
}

QString TAkupunkturtafelnDaten::Kodierung(int PunktID)
{
    if (!FKodierungenGeladen)
        LadeKodierungen();
    return FKodierungen.value(PunktID);
}

// --- Layers ---------------------------------------------------------------------------

QString Schichtname(int Layer)
{
    static const std::array<QString, TAkupunkturtafel::LayerCount> Namen{
        QStringLiteral("Haut"), QStringLiteral("Muskeln"), QStringLiteral("Knochen"), QStringLiteral("Organe")};
    // Layer numbers out of range are clamped to the first or the last layer.
    return Namen.at(std::size_t(std::clamp(Layer, 0, TAkupunkturtafel::LayerCount - 1)));
}

bool TSchichtladung::Vollstaendig() const
{
    return std::all_of(Zustand.begin(), Zustand.end(),
                       [](TSchichtzustand Z) { return Z == TSchichtzustand::Vorhanden; });
}

QString TSchichtladung::Hinweis() const
{
    // NurPunkte replaces every per-layer detail with one sentence.
    if (NurPunkte)
        return QStringLiteral("Die Bilder dieser Tafel fehlen oder sind beschädigt; gezeigt werden nur die Punkte.");
    if (Vollstaendig())
        return QString();
    QStringList Fehlend, Beschaedigt, Abweichend;
    for (int Layer = 0; Layer < TAkupunkturtafel::LayerCount; ++Layer) {
        const QString Name = QStringLiteral("„%1“").arg(Schichtname(Layer));
        switch (Zustand[std::size_t(Layer)]) {
        case TSchichtzustand::Fehlt:
            Fehlend << Name;
            break;
        case TSchichtzustand::Beschaedigt:
            Beschaedigt << Name;
            break;
        case TSchichtzustand::Abweichend:
            Abweichend << Name;
            break;
        case TSchichtzustand::Vorhanden:
            break;
        }
    }
    // Gives one sentence per group, singular or plural by its count, joined by spaces. E.g.
    // missing Knochen and Organe give "Die Bilder der Schichten „Knochen“ und „Organe“ fehlen."
    QStringList Saetze;
    if (Fehlend.size() == 1)
        Saetze << QStringLiteral("Das Bild der Schicht %1 fehlt.").arg(Fehlend.first());
    else if (!Fehlend.isEmpty())
        Saetze << QStringLiteral("Die Bilder der Schichten %1 fehlen.").arg(Aufzaehlung(Fehlend));
    if (Beschaedigt.size() == 1)
        Saetze << QStringLiteral("Das Bild der Schicht %1 ist beschädigt und kann nicht gelesen werden.")
                      .arg(Beschaedigt.first());
    else if (!Beschaedigt.isEmpty())
        Saetze << QStringLiteral("Die Bilder der Schichten %1 sind beschädigt und können nicht gelesen werden.")
                      .arg(Aufzaehlung(Beschaedigt));
    if (Abweichend.size() == 1)
        Saetze << QStringLiteral("Das Bild der Schicht %1 hat eine andere Größe als die Tafel und wird nicht eingemischt.")
                      .arg(Abweichend.first());
    else if (!Abweichend.isEmpty())
        Saetze << QStringLiteral("Die Bilder der Schichten %1 haben eine andere Größe als die Tafel und werden nicht "
                                 "eingemischt.")
                      .arg(Aufzaehlung(Abweichend));
    // Added after the layer sentences, which already name the skin's own state.
    if (HautErsetzt)
        Saetze << QStringLiteral("Statt der Haut wird eine graue Fläche gezeigt.");
    return Saetze.join(QLatin1Char(' '));
}

QSize Ersatzgroesse(const TTafelpunkte &Punkte)
{
    // Starts at 400 × 560 and grows to 40 pixels past the furthest dot or label, e.g. a label at
    // TextX 420 widens it to 460.
    int Breite = 400, Hoehe = 560;
    for (const TTafelpunkt &Punkt : Punkte) {
        Breite = std::max({Breite, Punkt.PunktX + 40, Punkt.TextX + 40});
        Hoehe = std::max({Hoehe, Punkt.PunktY + 40, Punkt.TextY + 40});
    }
    return {Breite, Hoehe};
}

TSchichtladung LadeSchichten(TAkupunkturtafel &Tafel, const TSchichtbilder &Bilder, const TTafelpunkte &Punkte)
{
    TSchichtladung Ladung;
    std::array<QImage, TAkupunkturtafel::LayerCount> Schichten;
    for (int Layer = 0; Layer < TAkupunkturtafel::LayerCount; ++Layer) {
        switch (Dekodiere(Bilder[std::size_t(Layer)], Schichten[std::size_t(Layer)])) {
        case TDekodiert::Ja:
            Ladung.Zustand[std::size_t(Layer)] = TSchichtzustand::Vorhanden;
            break;
        case TDekodiert::Leer:
            Ladung.Zustand[std::size_t(Layer)] = TSchichtzustand::Fehlt;
            break;
        case TDekodiert::Fehler:
            Ladung.Zustand[std::size_t(Layer)] = TSchichtzustand::Beschaedigt;
            // Cleared so that a partly read image is not taken as usable by the size checks below.
            Schichten[std::size_t(Layer)] = QImage();
            break;
        }
    }
    // The picture every other layer must match: the skin, or the first
    // layer there is when the skin cannot be read.
    QSize Groesse;
    // The first non-null layer, in the order skin, muscles, bones, organs, sets the size.
    for (const QImage &Schicht : Schichten)
        if (!Schicht.isNull()) {
            Groesse = Schicht.size();
            break;
        }
    // With no usable layer, NurPunkte is set and the skin becomes grey at a size that holds the
    // points. With an unusable skin alone, the skin becomes grey at the size found above.
    if (!Groesse.isValid()) {
        Ladung.NurPunkte = true;
        Schichten[TAkupunkturtafel::Haut] = Grau(Ersatzgroesse(Punkte));
    } else if (Schichten[TAkupunkturtafel::Haut].isNull()) {
        Ladung.HautErsetzt = true;
        Schichten[TAkupunkturtafel::Haut] = Grau(Groesse);
    }
    // The skin is non-null after the steps above, so each other layer is compared with it. A layer
    // of another size, e.g. bones at 400×500 on an 800×1000 skin, is cleared and marked
    // Abweichend.
    for (int Layer = TAkupunkturtafel::Muskeln; Layer < TAkupunkturtafel::LayerCount; ++Layer) {
        QImage &Schicht = Schichten[std::size_t(Layer)];
        if (!Schicht.isNull() && Schicht.size() != Schichten[TAkupunkturtafel::Haut].size()) {
            Ladung.Zustand[std::size_t(Layer)] = TSchichtzustand::Abweichend;
            Schicht = QImage();
        }
    }
    // Every layer slot is passed to Tafel, the null ones too.
    for (int Layer = 0; Layer < TAkupunkturtafel::LayerCount; ++Layer)
        Tafel.SetLayer(Layer, Schichten[std::size_t(Layer)]);
    return Ladung;
}
