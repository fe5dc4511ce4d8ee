#include "appointments/TerminAbfragen.h"

#include "appointments/TerminLayout.h"
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/DatenHelfer.h"
#include "core/KeloSchema.h"
#include "core/StdRegistry.h"

#include <QDateTime>

namespace {

// Every appointment that ends on or after the first day and begins on or
// before the last. The third condition follows from the first and changes
// nothing in the result: an appointment ending on or after the first day
// began at most the longest stored length (end day minus begin day) before
// it. It gives the begin index a lower bound, so a day costs the same after
// twenty years of history as in the first week; the longest length is read
// from the end of the index over it, never by a walk through the table.
const char *const TermineSql =
    "SELECT Einzeltermine.*, Patienten.Nachname, Patienten.Vorname FROM Einzeltermine LEFT JOIN Patienten ON "
    "Einzeltermine.PatientenID=Patienten.PatientenID WHERE Einzeltermine.Enddatum>=:Beginndatum AND "
    "Einzeltermine.Beginndatum<=:Enddatum AND Einzeltermine.BeginnDatum>=:Beginndatum-"
    "(SELECT Max(Laengste.EndDatum-Laengste.BeginnDatum) FROM Einzeltermine AS Laengste) "
    "ORDER BY Einzeltermine.BeginnDatum, Einzeltermine.BeginnUhrzeit";
const char *const TerminSql =
    "SELECT Einzeltermine.*, Patienten.Nachname, Patienten.Vorname FROM Einzeltermine LEFT JOIN Patienten ON "
    "Einzeltermine.PatientenID=Patienten.PatientenID WHERE Einzeltermine.EinzelterminID=:EinzelterminID";
const char *const InsSql =
    "INSERT INTO Einzeltermine (BeginnDatum, BeginnUhrzeit, EndDatum, EndUhrzeit, Farbe) "
    "VALUES (:BeginnDatum, :BeginnUhrzeit, :EndDatum, :EndUhrzeit, :Farbe)";
const char *const UpdSql =
    "UPDATE Einzeltermine SET Einzeltermine.BeginnDatum=:BeginnDatum, Einzeltermine.BeginnUhrzeit=:BeginnUhrzeit, "
    "Einzeltermine.EndDatum=:EndDatum, Einzeltermine.EndUhrzeit=:EndUhrzeit "
    "WHERE Einzeltermine.EinzelterminID=:EinzelterminID";
const char *const DelSql = "DELETE FROM Einzeltermine WHERE Einzeltermine.EinzelterminID=:EinzelterminID";
const char *const SpeichernSql =
    "UPDATE Einzeltermine SET Einzeltermine.PatientenID=:PatientenID, Einzeltermine.BeginnDatum=:BeginnDatum, "
    "Einzeltermine.BeginnUhrzeit=:BeginnUhrzeit, Einzeltermine.EndDatum=:EndDatum, "
    "Einzeltermine.EndUhrzeit=:EndUhrzeit, Einzeltermine.Farbe=:Farbe, Einzeltermine.Flag=:Flag, "
    "Einzeltermine.Notiz=:Notiz WHERE Einzeltermine.EinzelterminID=:EinzelterminID";
const char *const AnlegenSql =
    "INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, EndUhrzeit, Farbe, Flag, Notiz) "
    "VALUES (:PatientenID, :BeginnDatum, :BeginnUhrzeit, :EndDatum, :EndUhrzeit, :Farbe, :Flag, :Notiz)";

QVariant Patient(int PatientenID)
{
    return PatientenID > 0 ? QVariant(PatientenID) : QVariant();
}

} // namespace

void TerminIndizesAnlegen(TADOConnection &Connection)
{
    const KeloSchema::TTableDef *Tabelle = KeloSchema::findTable(KeloSchema::TDatabaseKind::Data, QStringLiteral("Einzeltermine"));
    if (!Tabelle || !Connection.Connected())
        return;
    try {
        for (const QString &Statement : KeloSchema::expressionIndexStatements(*Tabelle))
            Connection.ExecuteScript(Statement);
    } catch (const EDatabaseError &) {
        // A file opened for reading only (or locked by a writer just now)
        // keeps its old indexes: the queries give the same rows without the
        // index, only more slowly, so the calendar opens all the same.
    }
}

int Terminfarbe(const QString &SettingsFile)
{
    TStdRegistry Registry(SettingsFile);
    if (!Registry.OpenKey(QStringLiteral("Parameter"), false))
        return StandardTerminfarbe;
    return Registry.ReadIntegerDef(QStringLiteral("Terminfarbe"), StandardTerminfarbe);
}

void SetTerminfarbe(const QString &SettingsFile, int Farbe)
{
    TStdRegistry Registry(SettingsFile);
    Registry.OpenKey(QStringLiteral("Parameter"), true);
    Registry.WriteInteger(QStringLiteral("Terminfarbe"), Farbe);
}

TTerminAbfragen::TTerminAbfragen(TADOConnection *Connection)
    : FConnection(Connection),
      FTermine(NeueAbfrage(Connection, TermineSql)),
      FTermin(NeueAbfrage(Connection, TerminSql)),
      FIns(NeueAbfrage(Connection, InsSql)),
      FUpd(NeueAbfrage(Connection, UpdSql)),
      FDel(NeueAbfrage(Connection, DelSql)),
      FSpeichern(NeueAbfrage(Connection, SpeichernSql)),
      FAnlegen(NeueAbfrage(Connection, AnlegenSql))
{
    if (Connection)
        TerminIndizesAnlegen(*Connection);
}

TTerminAbfragen::~TTerminAbfragen() = default;

bool TTerminAbfragen::Verbunden() const
{
    return FConnection && FConnection->Connected();
}

void TTerminAbfragen::Fuellen(TADOQuery &Q, TEinzelterminData &Data)
{
    Data.EinzelterminID = Q.FieldByName(QStringLiteral("EinzelterminID"))->AsInteger();
    Data.PatientenID = Q.FieldByName(QStringLiteral("PatientenID"))->AsInteger();
    Data.BeginnDatum = Q.FieldByName(QStringLiteral("BeginnDatum"))->AsDate();
    Data.BeginnUhrzeit = Q.FieldByName(QStringLiteral("BeginnUhrzeit"))->AsTime();
    Data.EndDatum = Q.FieldByName(QStringLiteral("EndDatum"))->AsDate();
    Data.EndUhrzeit = Q.FieldByName(QStringLiteral("EndUhrzeit"))->AsTime();
    Data.Farbe = Q.FieldByName(QStringLiteral("Farbe"))->AsInteger();
    Data.Flag = Q.FieldByName(QStringLiteral("Flag"))->AsInteger();
    Data.Notiz = Q.FieldByName(QStringLiteral("Notiz"))->AsString();
    Data.Enabled = Q.FieldByName(QStringLiteral("Referenziert"))->AsInteger() == 0;
    Data.Teilnehmer = Data.PatientenID > 0 ? JoinNames(Q.FieldByName(QStringLiteral("Nachname"))->AsString(),
                                                      Q.FieldByName(QStringLiteral("Vorname"))->AsString())
                                           : QString();
}

std::vector<TEinzelterminData> TTerminAbfragen::Termine(const QDate &Von, const QDate &Bis)
{
    std::vector<TEinzelterminData> Result;
    if (!Verbunden())
        return Result;
    TADOQuery &Q = *FTermine;
    Q.ParamByName("Beginndatum").SetValue(Von);
    Q.ParamByName("Enddatum").SetValue(Bis);
    Q.Open();
    for (Q.First(); !Q.Eof(); Q.Next()) {
        TEinzelterminData Data;
        Fuellen(Q, Data);
        Result.push_back(std::move(Data));
    }
    Q.Close();
    return Result;
}

bool TTerminAbfragen::Lesen(int EinzelterminID, TEinzelterminData &Data, int *Referenziert)
{
    if (!Verbunden())
        return false;
    TADOQuery &Q = *FTermin;
    Q.ParamByName("EinzelterminID").SetValue(EinzelterminID);
    Q.Open();
    const bool Found = !Q.Eof();
    if (Found) {
        Fuellen(Q, Data);
        if (Referenziert)
            *Referenziert = Q.FieldByName(QStringLiteral("Referenziert"))->AsInteger();
    }
    Q.Close();
    return Found;
}

int TTerminAbfragen::Einfuegen(const TEinzelterminData &Data)
{
    if (!Verbunden())
        return 0;
    TADOQuery &Q = *FIns;
    Q.ParamByName("BeginnDatum").SetValue(Data.BeginnDatum);
    Q.ParamByName("BeginnUhrzeit").SetValue(Data.BeginnUhrzeit);
    Q.ParamByName("EndDatum").SetValue(Data.EndDatum);
    Q.ParamByName("EndUhrzeit").SetValue(Data.EndUhrzeit);
    Q.ParamByName("Farbe").SetValue(Data.Farbe);
    Q.ExecSQL();
    return int(Q.LastInsertId());
}

void TTerminAbfragen::Verschieben(const TEinzelterminData &Data)
{
    if (!Verbunden())
        return;
    TADOQuery &Q = *FUpd;
    Q.ParamByName("BeginnDatum").SetValue(Data.BeginnDatum);
    Q.ParamByName("BeginnUhrzeit").SetValue(Data.BeginnUhrzeit);
    Q.ParamByName("EndDatum").SetValue(Data.EndDatum);
    Q.ParamByName("EndUhrzeit").SetValue(Data.EndUhrzeit);
    Q.ParamByName("EinzelterminID").SetValue(Data.EinzelterminID);
    Q.ExecSQL();
}

void TTerminAbfragen::Loeschen(int EinzelterminID)
{
    if (!Verbunden())
        return;
    FDel->ParamByName("EinzelterminID").SetValue(EinzelterminID);
    FDel->ExecSQL();
}

int TTerminAbfragen::Kopieren(int EinzelterminID, const QDate &Datum, const QTime &Uhrzeit)
{
    TEinzelterminData Alt;
    if (!Lesen(EinzelterminID, Alt))
        return 0;
    TerminRaster::Normalisiere(Alt);
    // The length of the original as a span of milliseconds, so that a copy
    // placed late in the day ends on the next day instead of at a time of
    // day beyond midnight.
    // UTC: a change of summer time must not stretch or shorten the copy.
    const QDateTime AltBeginn(Alt.BeginnDatum, Alt.BeginnUhrzeit, Qt::UTC), AltEnde(Alt.EndDatum, Alt.EndUhrzeit, Qt::UTC);
    const qint64 Dauer = AltBeginn.msecsTo(AltEnde);
    const QDateTime Beginn(Datum, Uhrzeit, Qt::UTC), Ende = Beginn.addMSecs(Dauer);
    TEinzelterminData Neu = Alt;
    Neu.EinzelterminID = 0;
    Neu.BeginnDatum = Beginn.date();
    Neu.BeginnUhrzeit = Beginn.time();
    Neu.EndDatum = Ende.date();
    Neu.EndUhrzeit = Ende.time();
    Speichern(Neu);
    return Neu.EinzelterminID;
}

void TTerminAbfragen::Speichern(TEinzelterminData &Data)
{
    if (!Verbunden())
        return;
    TADOQuery &Q = Data.EinzelterminID > 0 ? *FSpeichern : *FAnlegen;
    Q.ParamByName("PatientenID").SetValue(Patient(Data.PatientenID));
    Q.ParamByName("BeginnDatum").SetValue(Data.BeginnDatum);
    Q.ParamByName("BeginnUhrzeit").SetValue(Data.BeginnUhrzeit);
    Q.ParamByName("EndDatum").SetValue(Data.EndDatum);
    Q.ParamByName("EndUhrzeit").SetValue(Data.EndUhrzeit);
    Q.ParamByName("Farbe").SetValue(Data.Farbe);
    Q.ParamByName("Flag").SetValue(Data.Flag);
    Q.ParamByName("Notiz").SetValue(Data.Notiz);
    if (Data.EinzelterminID > 0)
        Q.ParamByName("EinzelterminID").SetValue(Data.EinzelterminID);
    Q.ExecSQL();
    if (Data.EinzelterminID <= 0)
        Data.EinzelterminID = int(Q.LastInsertId());
}
