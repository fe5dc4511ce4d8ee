/*
 * Prepares every SQL text the program issues, one parameterised test per text, against a single
 * connection. That connection has the data file open and the language and picture files attached.
 * The three files are built once per suite in a temporary directory and shared by all cases. A
 * case never executes its statement; it only hands the text to the layer and prepares it. Any
 * EDatabaseError fails the case, and the report shows the error message together with the query's
 * EngineSQL text. Adding a text to the array adds a case, with no other change.
 */
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/KeloSchema.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

// Every complete SQL text the program's windows and data module use, as
// written there in the Jet dialect: each one must be accepted by the layer
// against the three schema files (attached together, so that a name
// resolves in whichever file holds its table).
namespace {

// Raw string literals with the sql delimiter keep quotes, brackets and parentheses unescaped. Each
// entry is one complete statement. Together they cover colon parameters, including one name used
// several times (EinzelterminID in the UNION, BeginnDatum, BildID). They also cover bracketed
// names, IIf, IsNull, Int, Mod, Last, TOP and DISTINCT TOP, comparisons used as column values,
// ORDER BY ordinals, INSERT ... SELECT without FROM, and nested or comma joins. Names differ in
// case from one text to another, for example BehandlungsInformationen and
// Behandlungsinformationen, or Enddatum and EndDatum, so these cases pass only if name lookup
// ignores case.
const char *const ProgramStatements[] = {
    R"sql(SELECT Max(Einzeltermine.EinzelterminID) as EinzelterminID FROM Einzeltermine)sql",
    R"sql(UPDATE Befunde SET Befunde.Befund=Null)sql",
    R"sql(SELECT Komponenten.Component, Komponenten.Caption, Komponenten.Hint FROM Komponenten)sql",
    R"sql(SELECT Texte.* FROM Texte)sql",
    R"sql(SELECT * FROM Optionsangaben)sql",
    R"sql(SELECT Abs(Count(Befragungen.EinzelterminID) > 0) * 1 AS Referenziert FROM Befragungen WHERE Befragungen.EinzelterminID=:EinzelterminID UNION SELECT Abs(Count(Behandlungen.EinzelterminID) > 0) * 2 AS Referenziert FROM Behandlungen WHERE Behandlungen.EinzelterminID=:EinzelterminID)sql",
    R"sql(SELECT Count(Rechnungspositionen.PositionsID) AS AnzahlAbrechnungen FROM Rechnungspositionen WHERE Rechnungspositionen.BefragungsID=:BefragungsID OR Rechnungspositionen.BehandlungsID=:BehandlungsID OR Rechnungspositionen.EinzelterminID=:EinzelterminID OR Rechnungspositionen.PatientenID=:PatientenID)sql",
    R"sql(SELECT Last(Rechnungen.Rechnungsnummer) AS LastRechnungsnummer FROM Rechnungen)sql",
    R"sql(SELECT EboSysDB.* FROM EboSysDB)sql",
    R"sql(SELECT * FROM Optionen WHERE Optionen.OptionsID=:ID)sql",
    R"sql(SELECT * FROM Optionen WHERE Optionen.Name=:Name)sql",
    R"sql(SELECT * FROM Optionsangaben WHERE Optionsangaben.OptionsID=:ID)sql",
    R"sql(SELECT Patienten.Geschlecht FROM Patienten WHERE Patienten.PatientenID=:PatientenID)sql",
    R"sql(SELECT Optionsgliederung.OptionsgliederungsID, Optionsgliederung.ParentID, Optionsgliederung.Option FROM Optionsgliederung ORDER BY 1)sql",
    R"sql(SELECT Optionsgliederungsangaben.OptionsgliederungsID, Optionsgliederungsangaben.Text FROM Optionsgliederungsangaben ORDER BY 1)sql",
    R"sql(SELECT * FROM Optionen WHERE Optionen.OptionsgliederungsID=:OptionsgliederungsID)sql",
    R"sql(SELECT TOP 1 Einzeltermine.EinzelterminID FROM Einzeltermine WHERE (Int(Einzeltermine.Flag / 1) mod 2) <> 0 AND Einzeltermine.PatientenID > 0 AND (Einzeltermine.BeginnDatum=:BeginnDatum AND Einzeltermine.BeginnUhrzeit>:BeginnUhrzeit OR Einzeltermine.BeginnDatum>:BeginnDatum) ORDER BY Einzeltermine.BeginnDatum, Einzeltermine.BeginnUhrzeit)sql",
    R"sql(SELECT TOP 1 Patientenauswahlen.PatientenID FROM Patientenauswahlen WHERE Patientenauswahlen.Auswahl=2)sql",
    R"sql(SELECT Patienten.PatientenID, Patienten.Vorname, Patienten.Nachname, Patienten.Geschlecht, Patienten.Postleitzahl, Patienten.Wohnort FROM Patienten ORDER BY Patienten.Nachname, Patienten.Vorname, Patienten.Postleitzahl)sql",
    R"sql(SELECT Einzeltermine.EinzelterminID, Einzeltermine.PatientenID, Einzeltermine.BeginnUhrzeit, Einzeltermine.BeginnDatum, Einzeltermine.EndUhrzeit, Einzeltermine.EndDatum, (Int(Einzeltermine.Referenziert/1) Mod 2) AS Idx FROM Einzeltermine WHERE Int(Einzeltermine.Flag/1) Mod 2<>0 AND Einzeltermine.PatientenID=:PatientenID ORDER BY Einzeltermine.BeginnDatum, Einzeltermine.BeginnUhrzeit)sql",
    R"sql(SELECT Befragungen.BefragungsID AS ID, Befragungen.EinzelterminID, Befragungen.Beschreibung, 1 AS Idx FROM Befragungen WHERE Befragungen.EinzelterminID=:EinzelterminID)sql",
    R"sql(SELECT Behandlungen.BehandlungsID AS ID, Behandlungen.EinzelterminID, Behandlungen.Beschreibung, 2 AS Idx FROM Behandlungen WHERE Behandlungen.EinzelterminID=:EinzelterminID)sql",
    R"sql(SELECT Einzeltermine.PatientenID FROM Einzeltermine WHERE Einzeltermine.EinzelterminID=:EinzelterminID)sql",
    R"sql(SELECT Optionen.OptionsID, Optionen.Name, Optionen.Value FROM Optionsgliederung INNER JOIN Optionen ON Optionsgliederung.OptionsgliederungsID=Optionen.OptionsgliederungsID WHERE Optionsgliederung.ParentID=25)sql",
    R"sql(SELECT Patienten.* FROM Patienten ORDER BY Patienten.Nachname, Patienten.Vorname, Patienten.Postleitzahl)sql",
    R"sql(SELECT Befragungen.* FROM Befragungen WHERE Befragungen.EinzelterminID=:EinzelterminID)sql",
    R"sql(DELETE FROM Befragungsbefunde WHERE Befragungsbefunde.BefragungsID=:BefragungsID and Befragungsbefunde.RubrikID=:RubrikID)sql",
    R"sql(INSERT INTO Befragungsbefunde (BefragungsID, RubrikID, Befund) SELECT :BefragungsID, :RubrikID, :Befund)sql",
    R"sql(INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, EndUhrzeit, Farbe, Flag) SELECT :PatientenID, :BeginnDatum, :BeginnUhrzeit, :EndDatum, :EndUhrzeit, :Farbe, :Flag)sql",
    R"sql(SELECT TOP 1 Befragungen.SymptomIDList FROM Einzeltermine INNER JOIN Befragungen ON Einzeltermine.EinzelterminID=Befragungen.EinzelterminID WHERE Einzeltermine.PatientenID= (SELECT Einzeltermine.PatientenID FROM Einzeltermine WHERE Einzeltermine.EinzelterminID=:EinzelterminID) AND NOT IsNull(Befragungen.SymptomIDList) ORDER BY Einzeltermine.BeginnDatum DESC, Einzeltermine.BeginnUhrzeit DESC)sql",
    R"sql(UPDATE Befunde SET Befunde.Befund=Null WHERE Befunde.RubrikID=:RubrikID)sql",
    R"sql(SELECT Einzeltermine.EinzelterminID, Einzeltermine.BeginnDatum AS Datum, Befragungen.BefragungsID, Befragungen.SymptomIDList FROM Einzeltermine, Befragungen WHERE Befragungen.EinzelterminID=Einzeltermine.EinzelterminID AND Einzeltermine.PatientenID=:PatientenID ORDER BY 2, 3)sql",
    R"sql(SELECT Behandlungen.* FROM Behandlungen WHERE Behandlungen.EinzelterminID=:EinzelterminID)sql",
    R"sql(SELECT * FROM Behandlungspunkte WHERE Behandlungspunkte.BehandlungsID=:BehandlungsID)sql",
    R"sql(DELETE FROM BehandlungsInformationen WHERE BehandlungsInformationen.BehandlungsID=:BehandlungsID and BehandlungsInformationen.RubrikID=:RubrikID)sql",
    R"sql(INSERT INTO BehandlungsInformationen (BehandlungsID, RubrikID, Information) SELECT :BehandlungsID, :RubrikID, :Information)sql",
    R"sql(UPDATE Informationen SET Informationen.Information=Null WHERE Informationen.RubrikID=:RubrikID)sql",
    R"sql(DELETE FROM Behandlungspunkte WHERE Behandlungspunkte.BehandlungsID = :BehandlungsID)sql",
    R"sql(UPDATE Behandlungspunkte SET Behandlungspunkte.Status=:Status WHERE Behandlungspunkte.BehandlungsID=:BehandlungsID and Behandlungspunkte.PunktID=:PunktID)sql",
    R"sql(INSERT INTO Behandlungspunkte (BehandlungsID, PunktID, Status) SELECT :BehandlungsID, :PunktID, :Status)sql",
    R"sql(UPDATE Informationen SET Informationen.Information=Null)sql",
    R"sql(SELECT Patienten.Anrede, Patienten.Vorname, Patienten.Nachname, Patienten.Strasse, Patienten.Postleitzahl, Patienten.Wohnort, Patienten.Land, Einzeltermine.BeginnDatum, Einzeltermine.BeginnUhrzeit, Einzeltermine.EndDatum, Einzeltermine.EndUhrzeit, Befragungen.* FROM (Patienten INNER JOIN Einzeltermine ON Patienten.PatientenID = Einzeltermine.PatientenID) INNER JOIN Befragungen ON Einzeltermine.EinzelterminID = Befragungen.EinzelterminID WHERE Befragungen.BefragungsID=:BefragungsID)sql",
    R"sql(SELECT Befragungsbefunde.RubrikID, Befragungsbefunde.Befund FROM Befragungsbefunde WHERE Befragungsbefunde.BefragungsID=:BefragungsID)sql",
    R"sql(SELECT Befunde.RubrikID, Befunde.Rubrik FROM Befunde)sql",
    R"sql(SELECT Behandlungsinformationen.RubrikID, Behandlungsinformationen.Information FROM Behandlungsinformationen WHERE Behandlungsinformationen.BehandlungsID=:BehandlungsID)sql",
    R"sql(SELECT Informationen.RubrikID, Informationen.Rubrik FROM Informationen)sql",
    R"sql(SELECT Akupunkturpunktangaben.PunktID, Akupunkturpunktangaben.Name, Akupunkturpunktangaben.Lage, Akupunkturpunktangaben.Indikation, Akupunkturpunktangaben.Funktion, Akupunkturpunktangaben.Qualifikation, Akupunkturpunktangaben.Erlaeuterung, Akupunkturpunktangaben.Nadelung FROM Akupunkturpunktangaben)sql",
    R"sql(SELECT Akupunkturpunkte.PunktID, Akupunkturpunkte.Notiz FROM Akupunkturpunkte)sql",
    R"sql(SELECT Rechnungen.RechnungsID, Rechnungen.Rechnungsnummer, Rechnungen.Rechnungsdatum, Rechnungen.DatumErsteMahnung, Rechnungen.DatumZweiteMahnung, Rechnungen.DatumDritteMahnung, Rechnungen.Betrag, Rechnungen.MwSt, Rechnungen.Anzahlung, Patienten.PatientenID, Patienten.Anrede, Patienten.Vorname, Patienten.Zweitname, Patienten.Nachname, Patienten.Geburtsdatum, Patienten.Strasse, Patienten.Postleitzahl, Patienten.Wohnort, Patienten.Adresszusatz, Patienten.Bundesland, Patienten.Land, Patienten.KrankenkasseNotizen FROM Patienten INNER JOIN Rechnungen ON Patienten.PatientenID=Rechnungen.PatientenID WHERE Rechnungen.RechnungsID=:RechnungsID)sql",
    R"sql(SELECT Rechnungspositionen.KostenartengliederungsID, Sum([Faktor]*[Betrag]) AS Nettosumme, Sum([Faktor]*[Betrag]*[Rechnungspositionen].[MwSt]/100) AS MwStSumme, Sum([Faktor]*[Betrag]*(100+IIf([Rechnungspositionen].[MwSt] Is Null,0,[Rechnungspositionen].[MwSt]))/100) AS Bruttosumme FROM Rechnungspositionen WHERE Rechnungspositionen.RechnungsID=:RechnungsID GROUP BY Rechnungspositionen.KostenartengliederungsID)sql",
    R"sql(SELECT Kostenartengliederung.KostenartengliederungsID, Kostenartengliederung.Text AS Kategorie, Kostenartenkategorien.Datum, Kostenartenkategorien.Verweisbezeichner, Kostenartenkategorien.Beschreibungsbezeichner, Kostenartenkategorien.Faktorbezeichner, Kostenartenkategorien.Einheiten, Kostenartenkategorien.MwSt FROM Kostenartengliederung INNER JOIN Kostenartenkategorien ON Kostenartengliederung.KategorieID = Kostenartenkategorien.KategorieID WHERE Kostenartengliederung.KostenartengliederungsID=:KostenartengliederungsID ORDER BY Kostenartengliederung.KostenartengliederungsID)sql",
    R"sql(SELECT Texte.* FROM Texte WHERE Texte.ResourceType = 1)sql",
    R"sql(SELECT Einzeltermine.* FROM Einzeltermine WHERE Einzeltermine.Enddatum>=:Beginndatum AND Einzeltermine.Beginndatum<=:Enddatum ORDER BY Einzeltermine.BeginnDatum, Einzeltermine.BeginnUhrzeit)sql",
    R"sql(UPDATE Einzeltermine SET Einzeltermine.BeginnDatum=:BeginnDatum, Einzeltermine.BeginnUhrzeit=:BeginnUhrzeit, Einzeltermine.EndDatum=:EndDatum, Einzeltermine.EndUhrzeit=:EndUhrzeit WHERE Einzeltermine.EinzelterminID=:EinzelterminID)sql",
    R"sql(DELETE FROM Einzeltermine WHERE Einzeltermine.EinzelterminID=:EinzelterminID)sql",
    R"sql(INSERT INTO Einzeltermine (BeginnDatum, BeginnUhrzeit, EndDatum, EndUhrzeit, Farbe) SELECT :BeginnDatum, :BeginnUhrzeit, :EndDatum, :EndUhrzeit, :Farbe)sql",
    R"sql(SELECT Einzeltermine.EinzelterminID, Einzeltermine.PatientenID, Einzeltermine.EndDatum, Einzeltermine.EndUhrzeit, Einzeltermine.Farbe, Einzeltermine.Flag, Einzeltermine.Notiz, Einzeltermine.Referenziert FROM Einzeltermine WHERE Einzeltermine.EinzelterminID= (SELECT Max(Einzeltermine.EinzelterminID) as EinzelterminID FROM Einzeltermine))sql",
    R"sql(SELECT Einzeltermine.* FROM Einzeltermine ORDER BY Einzeltermine.BeginnDatum, Einzeltermine.BeginnUhrzeit)sql",
    R"sql(SELECT Kostenarten.* FROM Kostenarten WHERE Kostenarten.KostenartengliederungsID=:KostenartengliederungsID ORDER BY Verweis)sql",
    R"sql(SELECT Count(*) AS Anzahl FROM Kostenarten WHERE Verweis=:Verweis)sql",
    R"sql(SELECT Kostenartenkategorien.MwSt FROM Kostenartengliederung INNER JOIN Kostenartenkategorien ON Kostenartengliederung.KategorieID = Kostenartenkategorien.KategorieID WHERE Kostenartengliederung.KostenartengliederungsID=:KostenartengliederungsID)sql",
    R"sql(SELECT Kostenartengliederung.KostenartengliederungsID, Kostenartengliederung.ParentID, Kostenartengliederung.KategorieID, Kostenartengliederung.Text FROM Kostenartengliederung ORDER BY 1)sql",
    R"sql(SELECT Rechnungspositionen.* FROM Rechnungspositionen WHERE ((not IsNull(Rechnungspositionen.BehandlungsID) AND Rechnungspositionen.BehandlungsID=:BehandlungsID) OR (not IsNull(Rechnungspositionen.BefragungsID) AND Rechnungspositionen.BefragungsID=:BefragungsID) OR (not IsNull(Rechnungspositionen.EinzelterminID) AND Rechnungspositionen.EinzelterminID=:EinzelterminID) OR (not IsNull(Rechnungspositionen.PatientenID) AND Rechnungspositionen.PatientenID=:PatientenID)) AND IIf(IsNull(Rechnungspositionen.KostenartengliederungsID),1,Rechnungspositionen.KostenartengliederungsID)=:KostenartengliederungsID)sql",
    R"sql(SELECT KostenartID, Verweis, Beschreibung FROM Kostenarten WHERE KostenartTyp LIKE :KostenartTyp AND Kostenarten.KostenartengliederungsID=:KostenartengliederungsID ORDER BY Verweis)sql",
    R"sql(SELECT Rechnungen.* FROM Rechnungen WHERE Rechnungen.PatientenID=:PatientenID ORDER BY Rechnungen.Rechnungsdatum DESC, Rechnungen.RechnungsID DESC)sql",
    R"sql(SELECT Rechnungspositionen.* FROM Rechnungspositionen WHERE not IsNull(Rechnungspositionen.RechnungsID) AND Rechnungspositionen.RechnungsID=:RechnungsID AND IIf(IsNull(Rechnungspositionen.KostenartengliederungsID),1,Rechnungspositionen.KostenartengliederungsID)=:KostenartengliederungsID ORDER BY Rechnungspositionen.Datum, Rechnungspositionen.PositionsID)sql",
    R"sql(SELECT SUM(Rechnungspositionen.Faktor*Rechnungspositionen.Betrag) as Betrag, SUM(Rechnungspositionen.Faktor*Rechnungspositionen.Betrag*Rechnungspositionen.MwSt/100) as MwSt FROM Rechnungspositionen WHERE Rechnungspositionen.RechnungsID=:RechnungsID)sql",
    R"sql(UPDATE Rechnungen SET Rechnungen.Betrag=:Betrag, Rechnungen.MwSt=:MwSt WHERE Rechnungen.RechnungsID=:RechnungsID)sql",
    R"sql(SELECT Verweis, Beschreibung FROM Kostenarten WHERE Kostenarten.KostenartengliederungsID=:KostenartengliederungsID ORDER BY Verweis)sql",
    R"sql(INSERT INTO Rechnungen (PatientenID, Rechnungsnummer, Rechnungsdatum) SELECT :PatientenID, :Rechnungsnummer, :Rechnungsdatum)sql",
    R"sql(SELECT Max(Rechnungen.RechnungsID) as RechnungsID FROM Rechnungen)sql",
    R"sql(UPDATE Rechnungspositionen SET RechnungsID=:RechnungsID WHERE Rechnungspositionen.PositionsID=:PositionsID)sql",
    R"sql(SELECT Patienten.Vorname, Patienten.Nachname, Patienten.Geschlecht FROM Patienten WHERE Patienten.PatientenID=:PatientenID)sql",
    R"sql(INSERT INTO Patientenauswahlen (Auswahl, PatientenID) SELECT :Auswahl, :PatientenID)sql",
    R"sql(DELETE FROM Patientenauswahlen WHERE Patientenauswahlen.Auswahl=:Auswahl and Patientenauswahlen.PatientenID=:PatientenID)sql",
    R"sql(SELECT Count(Patienten.PatientenID) AS Anzahl FROM Patienten)sql",
    R"sql(SELECT TCMBegriffsgliederungsangaben.TCMBegriffsgliederungsID, TCMBegriffsgliederungsangaben.Text FROM TCMBegriffsgliederungsangaben ORDER BY 1)sql",
    R"sql(SELECT Symptomgliederungsangaben.SymptomgliederungsID, Symptomgliederungsangaben.Text FROM Symptomgliederungsangaben ORDER BY 1)sql",
    R"sql(SELECT Akupunkturpunktangaben.PunktID, Akupunkturpunktangaben.Kodierung FROM Akupunkturpunktangaben ORDER BY 1)sql",
    R"sql(SELECT SymptomTCMBegriffe.SymptomID FROM SymptomTCMBegriffe WHERE SymptomTCMBegriffe.TCMBegriffsID=:TCMBegriffsgliederungsID)sql",
    R"sql(SELECT TCMBegriffsgliederungsangaben.TCMBegriffsgliederungsID, TCMBegriffsgliederungsangaben.Ursachen, TCMBegriffsgliederungsangaben.Therapiehinweise FROM TCMBegriffsgliederungsangaben WHERE TCMBegriffsgliederungsangaben.TCMBegriffsgliederungsID=:TCMBegriffsgliederungsID)sql",
    R"sql(SELECT TCMBegriffsgliederung.TCMBegriffsgliederungsID FROM TCMBegriffsgliederung INNER JOIN TCMBegriffsrelationen ON TCMBegriffsgliederung.TCMBegriffsgliederungsID=TCMBegriffsrelationen.ParentID WHERE TCMBegriffsrelationen.TCMBegriffsgliederungsID=:TCMBegriffsgliederungsID)sql",
    R"sql(SELECT TCMBegriffsgliederung.TCMBegriffsgliederungsID FROM TCMBegriffsgliederung INNER JOIN TCMBegriffsrelationen ON TCMBegriffsgliederung.TCMBegriffsgliederungsID=TCMBegriffsrelationen.TCMBegriffsgliederungsID WHERE TCMBegriffsrelationen.ParentID=:TCMBegriffsgliederungsID)sql",
    R"sql(SELECT TCMBegriffsbehandlungspunkte.PunktID FROM TCMBegriffsbehandlungspunkte WHERE TCMBegriffsbehandlungspunkte.TCMBegriffsID = :TCMBegriffsgliederungsID)sql",
    R"sql(DELETE FROM TCMBegriffsbehandlungspunkte WHERE TCMBegriffsbehandlungspunkte.TCMBegriffsID = :TCMBegriffsgliederungsID)sql",
    R"sql(INSERT INTO TCMBegriffsbehandlungspunkte (TCMBegriffsID, PunktID) SELECT :TCMBegriffsgliederungsID, :PunktID)sql",
    R"sql(SELECT TCMBegriffsgliederung.TCMBegriffsgliederungsID, TCMBegriffsgliederung.Notiz FROM TCMBegriffsgliederung WHERE TCMBegriffsgliederung.TCMBegriffsgliederungsID=:TCMBegriffsgliederungsID)sql",
    R"sql(SELECT SymptomTCMBegriffe.TCMBegriffsID FROM SymptomTCMBegriffe WHERE SymptomTCMBegriffe.SymptomID=:SymptomID)sql",
    R"sql(SELECT AkupunkturpunktTCMBegriffe.TCMBegriffsID FROM AkupunkturpunktTCMBegriffe WHERE AkupunkturpunktTCMBegriffe.PunktID=:PunktID)sql",
    R"sql(SELECT TCMTheoriegliederung.TCMTheoriegliederungsID, TCMTheoriegliederung.URL FROM TCMTheoriegliederung)sql",
    R"sql(SELECT TCMBegriffsgliederungsangaben.TCMBegriffsgliederungsID, TCMBegriffsgliederungsangaben.Text FROM TCMBegriffsgliederungsangaben WHERE TCMBegriffsgliederungsangaben.Text=:Text)sql",
    R"sql(SELECT TCMTheoriegliederung.TCMTheoriegliederungsID, TCMTheoriegliederung.ParentID FROM TCMTheoriegliederung ORDER BY 1)sql",
    R"sql(SELECT TCMTheoriegliederungsangaben.TCMTheoriegliederungsID, TCMTheoriegliederungsangaben.Text FROM TCMTheoriegliederungsangaben ORDER BY 1)sql",
    R"sql(SELECT Hilfegliederung.HilfegliederungsID, Hilfegliederung.ParentID FROM Hilfegliederung ORDER BY 1)sql",
    R"sql(SELECT Hilfegliederungsangaben.HilfegliederungsID, Hilfegliederungsangaben.Text FROM Hilfegliederungsangaben ORDER BY 1)sql",
    R"sql(SELECT Hilfegliederung.HilfegliederungsID, Hilfegliederung.URL FROM Hilfegliederung)sql",
    R"sql(SELECT DISTINCT TOP 1 SymptomTCMBegriffe.SymptomID FROM SymptomTCMBegriffe WHERE SymptomTCMBegriffe.TCMBegriffsID=:TCMBegriffsgliederungsID)sql",
    R"sql(SELECT Bilder.Bild FROM Bilder WHERE Bilder.BildID=:BildID OR Bilder.ParentID=:BildID)sql",
    R"sql(SELECT DISTINCT Akupunkturtafeln.BildID, Akupunkturtafelpunkte.AkupunkturtafelID, AkupunkturpunktTCMBegriffe.TCMBegriffsID FROM (Akupunkturtafeln INNER JOIN Akupunkturtafelpunkte ON Akupunkturtafeln.AkupunkturtafelID=Akupunkturtafelpunkte.AkupunkturtafelID) INNER JOIN AkupunkturpunktTCMBegriffe ON Akupunkturtafelpunkte.PunktID=AkupunkturpunktTCMBegriffe.PunktID WHERE AkupunkturpunktTCMBegriffe.TCMBegriffsID=:TCMBegriffsgliederungsID)sql",
    R"sql(SELECT DISTINCT Akupunkturtafeln.BildID, Akupunkturtafelpunkte.AkupunkturtafelID, Akupunkturtafelpunkte.PunktID FROM Akupunkturtafeln INNER JOIN Akupunkturtafelpunkte ON Akupunkturtafeln.AkupunkturtafelID=Akupunkturtafelpunkte.AkupunkturtafelID WHERE Akupunkturtafelpunkte.PunktID=:PunktID)sql",
    R"sql(SELECT DISTINCT Akupunkturtafeln.BildID, Akupunkturtafelpunkte.AkupunkturtafelID FROM (Akupunkturtafeln INNER JOIN Akupunkturtafelpunkte ON Akupunkturtafeln.AkupunkturtafelID=Akupunkturtafelpunkte.AkupunkturtafelID) INNER JOIN Akupunkturpunktauswahl ON Akupunkturtafelpunkte.PunktID=Akupunkturpunktauswahl.PunktID)sql",
    R"sql(DELETE FROM Akupunkturpunktauswahl)sql",
    R"sql(INSERT INTO Akupunkturpunktauswahl (PunktID) SELECT :PunktID)sql",
    R"sql(SELECT PunktID, Kodierung, Name, Lage, Funktion, Indikation, Qualifikation, Erlaeuterung FROM Akupunkturpunktangaben WHERE Akupunkturpunktangaben.PunktID=:PunktID)sql",
    R"sql(SELECT Akupunkturpunkte.PunktID, Akupunkturpunkte.Notiz FROM Akupunkturpunkte WHERE Akupunkturpunkte.PunktID=:PunktID)sql",
    R"sql(SELECT TCMBegriffsID=30 AS FKHerz, TCMBegriffsID=63 AS FKMilz, TCMBegriffsID=47 AS FKLunge, TCMBegriffsID=70 AS FKNiere, TCMBegriffsID=39 AS FKLeber, TCMBegriffsID=23 AS FKDuenndarm, TCMBegriffsID=55 AS FKMagen, TCMBegriffsID=18 AS FKDickdarm, TCMBegriffsID=14 AS FKBlase, TCMBegriffsID=27 AS FKGallenblase FROM AkupunkturpunktTCMBegriffe WHERE AkupunkturpunktTCMBegriffe.TCMBegriffsID In (30, 63, 47, 70, 39, 23, 55, 18, 14, 27) AND AkupunkturpunktTCMBegriffe.PunktID=:PunktID)sql",
};

// The parameter is a pointer into the static array, so it stays valid for the whole run. The
// fixture itself holds only the shared directory and connection.
class ProgramStatement : public ::testing::TestWithParam<const char *>
{
protected:
    // gtest calls this once before the first case of the suite, so the three files are created a
    // single time. Every case then prepares against the same schema. This is enough because no
    // case calls Open or ExecSQL, so no case changes the files.
    static void SetUpTestSuite()
    {
        // The directory is allocated here, not held as a static object, so that its lifetime runs
        // from suite setup to suite teardown.
        dir = new QTemporaryDir;
        // The data file is the one later opened as the main database, so it must exist before
        // Open.
        KeloSchema::createDataDatabase(dir->filePath("KeloData.db"));
        // The language file gets its two extra arguments exactly as shown. Only its tables matter
        // here, not its contents.
        KeloSchema::createLanguageDatabase(dir->filePath("KeloLng.db"), 1031, "Deutsch");
        // The picture file supplies the remaining tables some texts name.
        KeloSchema::createPictureDatabase(dir->filePath("KeloPicture.db"));
        // The connection lives on the heap for the same reason as the directory: it must outlive
        // single cases but end in TearDownTestSuite.
        connection = new TADOConnection;
        // Opening the data file first makes it the main database; the other two are attached to
        // this connection afterwards.
        connection->Open(dir->filePath("KeloData.db"));
        // The texts name tables without any file prefix. A statement that uses a language table
        // therefore prepares only if the layer finds it through this attachment.
        connection->AttachDatabase(dir->filePath("KeloLng.db"));
        // The picture file is attached last. It must be attached before any case runs, so a text
        // reading its tables can be resolved.
        connection->AttachDatabase(dir->filePath("KeloPicture.db"));
    }

    // gtest calls this once after the last case of the suite, mirroring SetUpTestSuite.
    static void TearDownTestSuite()
    {
        // The connection goes first, so the database files are no longer held open when the
        // directory below is removed.
        delete connection;
        // QTemporaryDir removes its directory and the three files when destroyed.
        delete dir;
    }

    // Static, so every parameter instance sees the same directory. It is null before
    // SetUpTestSuite and a dangling pointer after TearDownTestSuite.
    static QTemporaryDir *dir;
    // The one connection all cases share. Each case builds its own TADOQuery on it.
    static TADOConnection *connection;
};

// Out-of-class definitions give the static members storage. They start as null until suite setup
// assigns them.
QTemporaryDir *ProgramStatement::dir = nullptr;
// Same as dir: null until SetUpTestSuite creates the connection.
TADOConnection *ProgramStatement::connection = nullptr;

// Runs once per entry of ProgramStatements, with GetParam returning that entry.
TEST_P(ProgramStatement, IsAcceptedAgainstTheSchema)
{
    // A fresh query per case, so no prepared state carries over from the previous text.
    TADOQuery query(connection);
    // SetSQL sits inside the try together with Prepare, so an error raised while setting the text
    // is reported the same way as one from preparing. Exceptions other than EDatabaseError are not
    // caught here; gtest reports them as uncaught.
    try {
        // The literals are UTF-8 source text, so they are converted with fromUtf8 to keep any
        // non-ASCII characters intact.
        query.SetSQL(QString::fromUtf8(GetParam()));
        // Prepare is what checks the text against the schema. A table or column that does not
        // resolve, or syntax the layer does not accept, should surface here as an EDatabaseError.
        query.Prepare();
    } catch (const EDatabaseError &error) {
        // Printing EngineSQL next to the message shows the text the query holds for the engine,
        // which helps tell a translation problem from a schema problem. FAIL returns from the test
        // body, and the case is marked failed.
        FAIL() << error.message().toStdString() << "\n" << query.EngineSQL().toStdString();
    }
}

// ValuesIn walks the whole C array, so its element count is taken from the array itself and needs
// no separate length. AllTexts is the instantiation prefix in the reported test names.
// KeloTest::PrintedName supplies the name for each instance.
INSTANTIATE_TEST_SUITE_P(AllTexts, ProgramStatement, ::testing::ValuesIn(ProgramStatements), KeloTest::PrintedName());

} // namespace
