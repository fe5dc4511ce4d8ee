/*
 * Holds every named SQL statement of the data module in one static table and hands it out as a
 * read-only span. Each entry pairs a name with a Jet-dialect text and a flag that picks one of two
 * connections. Outside values appear only as :Name markers, never spliced into the text. Several
 * statements reach their rows through subqueries over Befragungen, Behandlungen and Einzeltermine.
 * The patient deletions therefore only find their rows while those parent rows still exist: items
 * and findings must go before interviews and treatments, and those before the appointments. The
 * table lists them in an order that keeps this.
 */
#include "core/ADODatenAbfragen.h"

namespace {

// In the subtotal statements, an item without a Kostenartengliederung counts as group 1 and a
// missing MwSt counts as 0. For example, Faktor 2, Betrag 10 and MwSt 19 give Nettobetrag 20,
// MwStBetrag 3.8 and Bruttobetrag 23.8. The per-rate subtotal drops rows with MwSt 0 or Null,
// since Null<>0 is never true. In Rechnungspositionen, a Null KostenartengliederungsID parameter
// returns every item of the invoice. selEinzelterminReferenzen yields 1 or 0 from Befragungen and
// 2 or 0 from Behandlungen. UNION merges equal rows, so an appointment with no references at all
// returns a single row holding 0.
const TNamedQueryText QueryTexts[] = {
    {true, "Komponenten", "SELECT Komponenten.Component, Komponenten.Caption, Komponenten.Hint FROM Komponenten"},
    {true, "KomponentenInfo",
     "SELECT Komponenten.Programmhinweis FROM Komponenten WHERE Komponenten.Component=:Component"},
    {true, "Texte", "SELECT Texte.* FROM Texte"},
    {true, "Optionsangaben", "SELECT * FROM Optionsangaben"},
    {true, "Kostenartengliederung",
     "SELECT Kostenartengliederung.* FROM Kostenartengliederung ORDER BY Kostenartengliederung.KostenartengliederungsID"},
    {true, "selKostenartenkategorien",
     "SELECT Kostenartenkategorien.* FROM Kostenartenkategorien WHERE Kostenartenkategorien.KategorieID=:KategorieID"},
    {true, "EboSysDBKeloLng", "SELECT EboSysDB.* FROM EboSysDB"},

    {false, "Praxis",
     "SELECT Optionen.Name, Optionen.Value FROM Optionen INNER JOIN Optionsgliederung "
     "ON Optionen.OptionsgliederungsID=Optionsgliederung.OptionsgliederungsID WHERE Optionsgliederung.ParentID=20"},
    {false, "Serienbriefe",
     "SELECT Optionen.OptionsID, Optionen.Name, Optionen.Value FROM Optionen INNER JOIN Optionsgliederung "
     "ON Optionen.OptionsgliederungsID=Optionsgliederung.OptionsgliederungsID WHERE Optionsgliederung.ParentID=25"},
    {false, "Sonstiges",
     "SELECT Optionen.OptionsID, Optionen.Name FROM Optionen WHERE Optionen.OptionsgliederungsID=14"},
    {false, "Dateien", "SELECT Optionen.Name, Optionen.Value FROM Optionen WHERE Optionen.Type=\"TFileName\""},
    {false, "Patient", "SELECT Patienten.* FROM Patienten WHERE Patienten.PatientenID=:PatientenID"},
    {false, "Patienten",
     "SELECT Patienten.* FROM Patienten ORDER BY Patienten.Nachname, Patienten.Vorname, Patienten.Postleitzahl"},
    {false, "selPatientName",
     "SELECT Patienten.Nachname, Patienten.Vorname FROM Patienten WHERE Patienten.PatientenID=:PatientenID"},
    {false, "selPatientAnschrift",
     "SELECT Patienten.Nachname, Patienten.Vorname, Patienten.Strasse, Patienten.Wohnort, Patienten.Postleitzahl, "
     "Patienten.Land FROM Patienten WHERE Patienten.PatientenID=:PatientenID"},
    {false, "selPatientemailAdresse",
     "SELECT Patienten.emailAdresse FROM Patienten WHERE Patienten.PatientenID=:PatientenID"},
    {false, "selPatientAbrechnungsfaktor",
     "SELECT Patienten.Abrechnungsfaktor FROM Patienten WHERE Patienten.PatientenID=:PatientenID"},
    {false, "selPatientGeschlecht",
     "SELECT Patienten.Geschlecht FROM Patienten WHERE Patienten.PatientenID=:PatientenID"},
    {false, "selEinzeltermin",
     "SELECT Einzeltermine.* FROM Einzeltermine WHERE Einzeltermine.EinzelterminID=:EinzelterminID"},
    {false, "selEinzelterminDatum",
     "SELECT Einzeltermine.BeginnDatum FROM Einzeltermine WHERE Einzeltermine.EinzelterminID=:EinzelterminID"},
    {false, "selEinzelterminPatientenID",
     "SELECT Einzeltermine.PatientenID FROM Einzeltermine WHERE Einzeltermine.EinzelterminID=:EinzelterminID"},
    {false, "selEinzelterminkennzeichnung",
     "SELECT Patienten.Vorname, Patienten.Nachname, Einzeltermine.BeginnDatum AS Datum FROM Einzeltermine "
     "INNER JOIN Patienten ON Einzeltermine.PatientenID=Patienten.PatientenID "
     "WHERE Einzeltermine.EinzelterminID=:EinzelterminID"},
    {false, "selEinzelterminReferenzen",
     "SELECT Abs(Count(Befragungen.EinzelterminID) > 0) * 1 AS Referenziert FROM Befragungen "
     "WHERE Befragungen.EinzelterminID=:EinzelterminID UNION SELECT Abs(Count(Behandlungen.EinzelterminID) > 0) * 2 "
     "AS Referenziert FROM Behandlungen WHERE Behandlungen.EinzelterminID=:EinzelterminID"},
    {false, "updEinzeltermin",
     "UPDATE Einzeltermine SET Einzeltermine.Referenziert=:Referenziert "
     "WHERE Einzeltermine.EinzelterminID=:EinzelterminID"},
    {false, "selPatientEinzeltermine",
     "SELECT Einzeltermine.* FROM Einzeltermine WHERE Einzeltermine.PatientenID=:PatientenID "
     "AND Einzeltermine.BeginnDatum>=:Beginndatum ORDER BY Einzeltermine.BeginnDatum, Einzeltermine.BeginnUhrzeit"},
    {false, "selBefragungsDatum",
     "SELECT Einzeltermine.BeginnDatum FROM Befragungen INNER JOIN Einzeltermine "
     "ON Befragungen.EinzelterminID=Einzeltermine.EinzelterminID WHERE Befragungen.BefragungsID=:BefragungsID"},
    {false, "selBehandlungsDatum",
     "SELECT Einzeltermine.BeginnDatum FROM Behandlungen INNER JOIN Einzeltermine "
     "ON Behandlungen.EinzelterminID=Einzeltermine.EinzelterminID WHERE Behandlungen.BehandlungsID=:BehandlungsID"},
    {false, "selBefragung",
     "SELECT Befragungen.Beschreibung FROM Befragungen WHERE Befragungen.BefragungsID=:BefragungsID"},
    {false, "selBehandlung",
     "SELECT Behandlungen.Beschreibung FROM Behandlungen WHERE Behandlungen.BehandlungsID=:BehandlungsID"},
    {false, "selAnzahlAbrechnungen",
     "SELECT Count(Rechnungspositionen.PositionsID) AS AnzahlAbrechnungen FROM Rechnungspositionen "
     "WHERE Rechnungspositionen.BefragungsID=:BefragungsID OR Rechnungspositionen.BehandlungsID=:BehandlungsID "
     "OR Rechnungspositionen.EinzelterminID=:EinzelterminID OR Rechnungspositionen.PatientenID=:PatientenID"},
    {false, "selRechnungsposition",
     "SELECT Rechnungspositionen.* FROM Rechnungspositionen "
     "WHERE Rechnungspositionen.BefragungsID=:BefragungsID OR Rechnungspositionen.BehandlungsID=:BehandlungsID "
     "OR Rechnungspositionen.EinzelterminID=:EinzelterminID OR Rechnungspositionen.PatientenID=:PatientenID"},
    {false, "selRechnungspositionsReferenz",
     "SELECT Befragungen.Beschreibung AS Beschreibung, Einzeltermine.BeginnDatum, Einzeltermine.BeginnUhrzeit, "
     "Einzeltermine.EndDatum, Einzeltermine.EndUhrzeit, 256 AS Typ FROM (Rechnungspositionen INNER JOIN Befragungen "
     "ON Rechnungspositionen.BefragungsID=Befragungen.BefragungsID) INNER JOIN Einzeltermine "
     "ON Befragungen.EinzelterminID=Einzeltermine.EinzelterminID WHERE Rechnungspositionen.PositionsID=:PositionsID "
     "UNION SELECT Behandlungen.Beschreibung, Einzeltermine.BeginnDatum, Einzeltermine.BeginnUhrzeit, "
     "Einzeltermine.EndDatum, Einzeltermine.EndUhrzeit, 257 FROM (Rechnungspositionen INNER JOIN Behandlungen "
     "ON Rechnungspositionen.BehandlungsID=Behandlungen.BehandlungsID) INNER JOIN Einzeltermine "
     "ON Behandlungen.EinzelterminID=Einzeltermine.EinzelterminID WHERE Rechnungspositionen.PositionsID=:PositionsID "
     "UNION SELECT Einzeltermine.Notiz, Einzeltermine.BeginnDatum, Einzeltermine.BeginnUhrzeit, "
     "Einzeltermine.EndDatum, Einzeltermine.EndUhrzeit, 258 FROM Rechnungspositionen INNER JOIN Einzeltermine "
     "ON Rechnungspositionen.EinzelterminID=Einzeltermine.EinzelterminID "
     "WHERE Rechnungspositionen.PositionsID=:PositionsID "
     "UNION SELECT Patienten.Nachname, Null, Null, Null, Null, 259 FROM Rechnungspositionen INNER JOIN Patienten "
     "ON Rechnungspositionen.PatientenID=Patienten.PatientenID WHERE Rechnungspositionen.PositionsID=:PositionsID"},
    // Invoiced items lose their links but stay in their invoice. The patient
    // branch makes deleting a patient keep invoices intact as well.
    {false, "UnlinkAbgerechnetePosition",
     "UPDATE Rechnungspositionen SET Rechnungspositionen.BehandlungsID=Null, Rechnungspositionen.BefragungsID=Null, "
     "Rechnungspositionen.EinzelterminID=Null, Rechnungspositionen.PatientenID=Null "
     "WHERE Rechnungspositionen.PositionsID=:PositionsID OR (Rechnungspositionen.RechnungsID Is Not Null AND ("
     "Rechnungspositionen.BefragungsID=:BefragungsID "
     "OR Rechnungspositionen.BefragungsID IN (SELECT Befragungen.BefragungsID FROM Befragungen "
     "WHERE Befragungen.EinzelterminID=:EinzelterminID) "
     "OR Rechnungspositionen.BehandlungsID=:BehandlungsID "
     "OR Rechnungspositionen.BehandlungsID IN (SELECT Behandlungen.BehandlungsID FROM Behandlungen "
     "WHERE Behandlungen.EinzelterminID=:EinzelterminID) "
     "OR Rechnungspositionen.EinzelterminID=:EinzelterminID "
     "OR Rechnungspositionen.PatientenID=:PatientenID))"},
    // Deleting a patient takes what belongs to the patient alone: the
    // appointments with their interviews (and findings), treatments (and
    // notes and points), the items not yet invoiced, the places in the
    // selections. Items on an invoice lose every link to them first and stay.
    {false, "delPatientAbgerechnetePositionen",
     "UPDATE Rechnungspositionen SET Rechnungspositionen.BehandlungsID=Null, Rechnungspositionen.BefragungsID=Null, "
     "Rechnungspositionen.EinzelterminID=Null, Rechnungspositionen.PatientenID=Null "
     "WHERE Rechnungspositionen.RechnungsID Is Not Null AND (Rechnungspositionen.PatientenID=:PatientenID "
     "OR Rechnungspositionen.EinzelterminID IN (SELECT Einzeltermine.EinzelterminID FROM Einzeltermine "
     "WHERE Einzeltermine.PatientenID=:PatientenID) "
     "OR Rechnungspositionen.BefragungsID IN (SELECT Befragungen.BefragungsID FROM Befragungen INNER JOIN Einzeltermine "
     "ON Befragungen.EinzelterminID=Einzeltermine.EinzelterminID WHERE Einzeltermine.PatientenID=:PatientenID) "
     "OR Rechnungspositionen.BehandlungsID IN (SELECT Behandlungen.BehandlungsID FROM Behandlungen INNER JOIN Einzeltermine "
     "ON Behandlungen.EinzelterminID=Einzeltermine.EinzelterminID WHERE Einzeltermine.PatientenID=:PatientenID))"},
    {false, "delPatientPositionen",
     "DELETE FROM Rechnungspositionen WHERE Rechnungspositionen.RechnungsID Is Null AND "
     "(Rechnungspositionen.PatientenID=:PatientenID "
     "OR Rechnungspositionen.EinzelterminID IN (SELECT Einzeltermine.EinzelterminID FROM Einzeltermine "
     "WHERE Einzeltermine.PatientenID=:PatientenID) "
     "OR Rechnungspositionen.BefragungsID IN (SELECT Befragungen.BefragungsID FROM Befragungen INNER JOIN Einzeltermine "
     "ON Befragungen.EinzelterminID=Einzeltermine.EinzelterminID WHERE Einzeltermine.PatientenID=:PatientenID) "
     "OR Rechnungspositionen.BehandlungsID IN (SELECT Behandlungen.BehandlungsID FROM Behandlungen INNER JOIN Einzeltermine "
     "ON Behandlungen.EinzelterminID=Einzeltermine.EinzelterminID WHERE Einzeltermine.PatientenID=:PatientenID))"},
    {false, "delPatientBefunde",
     "DELETE FROM Befragungsbefunde WHERE Befragungsbefunde.BefragungsID IN (SELECT Befragungen.BefragungsID "
     "FROM Befragungen INNER JOIN Einzeltermine ON Befragungen.EinzelterminID=Einzeltermine.EinzelterminID "
     "WHERE Einzeltermine.PatientenID=:PatientenID)"},
    {false, "delPatientBehandlungsinformationen",
     "DELETE FROM Behandlungsinformationen WHERE Behandlungsinformationen.BehandlungsID IN (SELECT "
     "Behandlungen.BehandlungsID FROM Behandlungen INNER JOIN Einzeltermine "
     "ON Behandlungen.EinzelterminID=Einzeltermine.EinzelterminID WHERE Einzeltermine.PatientenID=:PatientenID)"},
    {false, "delPatientBehandlungspunkte",
     "DELETE FROM Behandlungspunkte WHERE Behandlungspunkte.BehandlungsID IN (SELECT Behandlungen.BehandlungsID "
     "FROM Behandlungen INNER JOIN Einzeltermine ON Behandlungen.EinzelterminID=Einzeltermine.EinzelterminID "
     "WHERE Einzeltermine.PatientenID=:PatientenID)"},
    {false, "delPatientBefragungen",
     "DELETE FROM Befragungen WHERE Befragungen.EinzelterminID IN (SELECT Einzeltermine.EinzelterminID "
     "FROM Einzeltermine WHERE Einzeltermine.PatientenID=:PatientenID)"},
    {false, "delPatientBehandlungen",
     "DELETE FROM Behandlungen WHERE Behandlungen.EinzelterminID IN (SELECT Einzeltermine.EinzelterminID "
     "FROM Einzeltermine WHERE Einzeltermine.PatientenID=:PatientenID)"},
    {false, "delPatientEinzeltermine", "DELETE FROM Einzeltermine WHERE Einzeltermine.PatientenID=:PatientenID"},
    {false, "delPatientAuswahlen", "DELETE FROM Patientenauswahlen WHERE Patientenauswahlen.PatientenID=:PatientenID"},
    {false, "lkRechnungsnummer", "SELECT Last(Rechnungen.Rechnungsnummer) AS LastRechnungsnummer FROM Rechnungen"},
    {false, "Rechnung", "SELECT Rechnungen.* FROM Rechnungen WHERE Rechnungen.RechnungsID=:RechnungsID"},
    {false, "Rechnungspositionen",
     "SELECT Rechnungspositionen.* FROM Rechnungspositionen WHERE Rechnungspositionen.RechnungsID=:RechnungsID "
     "AND (:KostenartengliederungsID Is Null OR IIf(IsNull(Rechnungspositionen.KostenartengliederungsID),1,"
     "Rechnungspositionen.KostenartengliederungsID)=:KostenartengliederungsID) "
     "ORDER BY Rechnungspositionen.KostenartengliederungsID, Rechnungspositionen.Datum, Rechnungspositionen.PositionsID"},
    {false, "RechnungsZwischensummen",
     "SELECT Sum(Rechnungspositionen.Faktor * Rechnungspositionen.Betrag) AS Nettobetrag, "
     "Sum(Rechnungspositionen.Faktor * Rechnungspositionen.Betrag * IIf(IsNull(Rechnungspositionen.MwSt),0,"
     "Rechnungspositionen.MwSt) / 100) AS MwStBetrag, "
     "Sum(Rechnungspositionen.Faktor * Rechnungspositionen.Betrag * (100 + IIf(IsNull(Rechnungspositionen.MwSt),0,"
     "Rechnungspositionen.MwSt)) / 100) AS Bruttobetrag FROM Rechnungspositionen "
     "WHERE Rechnungspositionen.RechnungsID=:RechnungsID AND IIf(IsNull(Rechnungspositionen.KostenartengliederungsID),"
     "1,Rechnungspositionen.KostenartengliederungsID)=:KostenartengliederungsID"},
    {false, "RechnungsMWStZwischensummen",
     "SELECT Rechnungspositionen.MwSt, Sum(Rechnungspositionen.Faktor * Rechnungspositionen.Betrag) AS Nettobetrag, "
     "Sum(Rechnungspositionen.Faktor * Rechnungspositionen.Betrag * Rechnungspositionen.MwSt / 100) AS MwStBetrag "
     "FROM Rechnungspositionen WHERE Rechnungspositionen.RechnungsID=:RechnungsID "
     "AND IIf(IsNull(Rechnungspositionen.KostenartengliederungsID),1,"
     "Rechnungspositionen.KostenartengliederungsID)=:KostenartengliederungsID AND Rechnungspositionen.MwSt<>0 "
     "GROUP BY Rechnungspositionen.MwSt"},

    // The three catalogs: structure on the practice file, texts on the
    // language file, both in ID order, matched row by row.
    {false, "TCMGliederung",
     "SELECT TCMBegriffsgliederung.TCMBegriffsgliederungsID, TCMBegriffsgliederung.ParentID, \"\" AS Information, "
     "TCMBegriffsgliederung.TCMBegriff, TCMBegriffsgliederung.Bedeutung, TCMBegriffsgliederung.SymptomIDList, "
     "0 AS ImageIndex FROM TCMBegriffsgliederung ORDER BY 1"},
    {true, "TCMAngaben",
     "SELECT TCMBegriffsgliederungsangaben.TCMBegriffsgliederungsID, TCMBegriffsgliederungsangaben.Text "
     "FROM TCMBegriffsgliederungsangaben ORDER BY 1"},
    {false, "Symptomgliederung",
     "SELECT Symptomgliederung.SymptomgliederungsID, Symptomgliederung.ParentID, \"\" AS Information, "
     "Symptomgliederung.Symptom, Symptomgliederung.Bedeutung, Symptomgliederung.TCMIDList, "
     "Symptomgliederung.Westlich AS ImageIndex FROM Symptomgliederung ORDER BY 1"},
    {true, "Symptomangaben",
     "SELECT Symptomgliederungsangaben.SymptomgliederungsID, Symptomgliederungsangaben.Text "
     "FROM Symptomgliederungsangaben ORDER BY 1"},
    {false, "Akupunkturpunktliste",
     "SELECT Akupunkturpunkte.PunktID, Akupunkturpunkte.ParentID, \"\" AS Information, Akupunkturpunkte.Punkt, "
     "Akupunkturpunkte.OverlayIndex + 1 AS Bedeutung, 0 AS IDList, Akupunkturpunkte.ImageIndex, "
     "Akupunkturpunkte.Reihenfolge FROM Akupunkturpunkte ORDER BY 1"},
    {true, "Akupunkturpunktangaben",
     "SELECT Akupunkturpunktangaben.PunktID, Akupunkturpunktangaben.Kodierung FROM Akupunkturpunktangaben ORDER BY 1"},
};

} // namespace

// Returns a view over the static table, whose storage lasts for the whole program, so the span and
// the char pointers it holds stay valid for every caller.
std::span<const TNamedQueryText> NamedQueryTexts()
{
    // The array converts to a span of its full length, so adding an entry needs no count kept
    // anywhere else.
    return QueryTexts;
}
