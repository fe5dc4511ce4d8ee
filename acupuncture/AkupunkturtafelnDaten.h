#pragma once

// What the chart window shows, read from the databases without any widget:
// the charts a request asks for, the points drawn on one of them, and its
// four layer pictures loaded so that a missing or damaged one never leaves
// the window empty.
//
//   TAkupunkturtafelnDaten Daten(Praxis, Bilder, &Sprache);
//   const TTafeln Tafeln = Daten.Tafelliste(Anfrage);        // in chart order
//   const TTafelpunkte Punkte = Daten.Punkte(Anfrage.Tafel, Tafeln[0], Anfrage.Hervorgehoben);
//   TAkupunkturtafel Tafel;
//   const TSchichtladung Ladung = LadeSchichten(Tafel, Daten.Schichtbilder(Tafeln[0].BildID), Punkte);
//   laMeldung->setText(Ladung.Hinweis());                     // empty when all four were fine

#include "acupuncture/Akupunkturtafel.h"
#include "acupuncture/Tafelpunkt.h"
#include "core/KeloWindowMessages.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <memory>

class TADOConnection;
class TADOQuery;

// The two queries of a kind of chart request: the chart list and the points
// drawn on each chart, by the names the window gives them.
struct TTafelabfrage
{
    QString ListenName;  // "TCMAkupunkturtafeln" …
    QString Tafelliste;  // SQL of the chart list
    // The chart list's parameter that takes the request's ID; empty when the
    // list takes none (the free selection).
    QString Parameter;
    QString PunkteName;  // "TCMPunkte" …
    QString Punkte;      // SQL of the points; parameters named as chart list columns
};
const TTafelabfrage &Tafelabfrage(TAkupunkturtafelTyp Typ);

// One row of a chart list: the chart, its picture and the subject it was
// found for (the term or the point; 0 when the kind has none).
struct TTafel
{
    int BildID = 0;
    int AkupunkturtafelID = 0;
    int TCMBegriffsID = 0;
    int PunktID = 0;
    friend bool operator==(const TTafel &, const TTafel &) = default;
};
using TTafeln = QList<TTafel>;

// The encoded pictures of a chart's layers in the order skin, muscles,
// bones, organs; a null array where the database holds no picture.
using TSchichtbilder = std::array<QByteArray, TAkupunkturtafel::LayerCount>;

class TAkupunkturtafelnDaten
{
public:
    // Charts and points come from the practice database, the pictures from
    // the picture database, the point codes from the language database
    // (without one the labels stay empty).
    TAkupunkturtafelnDaten(TADOConnection &Praxis, TADOConnection &Bilder, TADOConnection *Sprache);
    ~TAkupunkturtafelnDaten();
    TAkupunkturtafelnDaten(const TAkupunkturtafelnDaten &) = delete;
    TAkupunkturtafelnDaten &operator=(const TAkupunkturtafelnDaten &) = delete;

    // The charts of a request in the order of their chart number. A request
    // for the free selection that brings its own points makes them the
    // shared selection first; without points it shows the shared selection
    // as it stands.
    TTafeln Tafelliste(const TAkupunkturtafelData &Anfrage);
    // The chart list of a kind for the term or point ID (unused for the selection).
    TTafeln Tafelliste(TAkupunkturtafelTyp Typ, int ID);

    // The points of the kind drawn on Tafel, with their codes. Points of
    // Hervorgehoben that the chart shows but the kind does not select are
    // added, so a highlighted point is never missing from a chart it is on.
    TTafelpunkte Punkte(TAkupunkturtafelTyp Typ, const TTafel &Tafel, const QList<int> &Hervorgehoben = {});

    // The layer pictures of a chart: the picture BildID itself is the skin,
    // the pictures whose parent it is follow in the order of their number.
    TSchichtbilder Schichtbilder(int BildID);

    // The shared point selection of every chart window.
    void DeleteSelection();
    void AddToSelection(int PunktID);
    // Replaces the selection by these points (each once), all or nothing.
    void SetSelection(const QList<int> &PunktIDs);
    QList<int> Selection();

    // The code of a point (up to 8 characters), empty when unknown.
    QString Kodierung(int PunktID);

private:
    TADOQuery &PunkteQuery(TAkupunkturtafelTyp Typ);
    void LadeKodierungen();

    TADOConnection &FPraxis;
    TADOConnection &FBilder;
    TADOConnection *FSprache;
    std::unique_ptr<TADOQuery> FListe;
    std::array<std::unique_ptr<TADOQuery>, 5> FPunkte;
    std::unique_ptr<TADOQuery> FAllePunkte;
    std::unique_ptr<TADOQuery> FBild;
    QHash<int, QString> FKodierungen;
    bool FKodierungenGeladen = false;
};

// How each layer of a chart could be loaded.
enum class TSchichtzustand { Vorhanden, Fehlt, Beschaedigt, Abweichend };

struct TSchichtladung
{
    std::array<TSchichtzustand, TAkupunkturtafel::LayerCount> Zustand{};
    // No picture at all could be read: the chart shows its points on grey.
    bool NurPunkte = false;
    // The skin is missing or unreadable and a grey picture stands in for it.
    bool HautErsetzt = false;

    bool Vollstaendig() const;
    // The German note for the window; empty when every layer was loaded.
    QString Hinweis() const;
};

// The German name of a layer ("Haut", "Muskeln", "Knochen", "Organe").
QString Schichtname(int Layer);

// Loads the layers into Tafel one by one: a missing or undecodable picture
// empties only its own layer, a layer of another size than the skin takes
// no part in the mix. Without a usable skin a light grey picture of the
// first usable layer's size stands in for it; without any usable layer a
// light grey picture large enough for the points, so the chart still shows
// where its points are. Never throws for a picture.
TSchichtladung LadeSchichten(TAkupunkturtafel &Tafel, const TSchichtbilder &Bilder, const TTafelpunkte &Punkte);

// The size of the grey picture for a chart without any layer: room for every
// dot and label with a margin, at least 400 × 560.
QSize Ersatzgroesse(const TTafelpunkte &Punkte);
