#include "clinical/PatientenAbfragen.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatenHelfer.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace {

const QCollator &DeutscheOrdnung()
{
    static const QCollator Collator = [] {
        QCollator C{QLocale(QLocale::German, QLocale::Germany)};
        C.setCaseSensitivity(Qt::CaseInsensitive);
        return C;
    }();
    return Collator;
}

const char *const PatientenSql =
    "SELECT Patienten.PatientenID, Patienten.Vorname, Patienten.Nachname, Patienten.Geschlecht, "
    "Patienten.Postleitzahl, Patienten.Wohnort FROM Patienten ORDER BY Patienten.Nachname, Patienten.Vorname, "
    "Patienten.Postleitzahl";
const char *const DiagnosenSql =
    "SELECT Einzeltermine.EinzelterminID, Einzeltermine.PatientenID, Einzeltermine.BeginnUhrzeit, "
    "Einzeltermine.BeginnDatum, Einzeltermine.EndUhrzeit, Einzeltermine.EndDatum, "
    "(Int(Einzeltermine.Referenziert/1) Mod 2) AS Idx FROM Einzeltermine WHERE Int(Einzeltermine.Flag/1) Mod 2<>0 "
    "AND Einzeltermine.PatientenID=:PatientenID ORDER BY Einzeltermine.BeginnDatum, Einzeltermine.BeginnUhrzeit";
const char *const TherapienSql =
    "SELECT Einzeltermine.EinzelterminID, Einzeltermine.PatientenID, Einzeltermine.BeginnUhrzeit, "
    "Einzeltermine.BeginnDatum, Einzeltermine.EndUhrzeit, Einzeltermine.EndDatum, "
    "(Int(Einzeltermine.Referenziert/2) Mod 2) AS Idx FROM Einzeltermine WHERE Int(Einzeltermine.Flag/2) Mod 2<>0 "
    "AND Einzeltermine.PatientenID=:PatientenID ORDER BY Einzeltermine.BeginnDatum, Einzeltermine.BeginnUhrzeit";
const char *const BefragungenSql =
    "SELECT Befragungen.BefragungsID AS ID, Befragungen.EinzelterminID, Befragungen.Beschreibung, 1 AS Idx "
    "FROM Befragungen WHERE Befragungen.EinzelterminID=:EinzelterminID";
const char *const BehandlungenSql =
    "SELECT Behandlungen.BehandlungsID AS ID, Behandlungen.EinzelterminID, Behandlungen.Beschreibung, 2 AS Idx "
    "FROM Behandlungen WHERE Behandlungen.EinzelterminID=:EinzelterminID";
const char *const EinzelterminSql =
    "SELECT Einzeltermine.PatientenID FROM Einzeltermine WHERE Einzeltermine.EinzelterminID=:EinzelterminID";

const char *const TerminSql =
    "SELECT Einzeltermine.EinzelterminID, Einzeltermine.PatientenID, Einzeltermine.BeginnUhrzeit, "
    "Einzeltermine.BeginnDatum, Einzeltermine.EndUhrzeit, Einzeltermine.EndDatum, Einzeltermine.Flag, "
    "Einzeltermine.Referenziert FROM Einzeltermine WHERE Einzeltermine.EinzelterminID=:EinzelterminID";
const char *const BefragungSql =
    "SELECT Befragungen.EinzelterminID, Befragungen.Beschreibung FROM Befragungen "
    "WHERE Befragungen.BefragungsID=:ID";
const char *const BehandlungSql =
    "SELECT Behandlungen.EinzelterminID, Behandlungen.Beschreibung FROM Behandlungen "
    "WHERE Behandlungen.BehandlungsID=:ID";

QString TerminText(TADOQuery &Q)
{
    return Terminzeitraum(Q.FieldByName(QStringLiteral("BeginnDatum"))->AsDateTime().date(),
                          Q.FieldByName(QStringLiteral("BeginnUhrzeit"))->AsDateTime().time(),
                          Q.FieldByName(QStringLiteral("EndDatum"))->AsDateTime().date(),
                          Q.FieldByName(QStringLiteral("EndUhrzeit"))->AsDateTime().time());
}

} // namespace

QString PatientenGruppe(const QString &Nachname)
{
    return Nachname.left(1).toUpper();
}

bool GruppeVor(const QString &A, const QString &B)
{
    const int Result = DeutscheOrdnung().compare(A, B);
    // "A" and "Ä" are equal to the collation at the first level; the plain
    // letter comes first so that each group keeps one fixed place.
    return Result != 0 ? Result < 0 : A < B;
}

bool PatientVor(const TPatientenZeile &A, const TPatientenZeile &B)
{
    const QCollator &C = DeutscheOrdnung();
    if (const int R = C.compare(A.Nachname, B.Nachname))
        return R < 0;
    if (const int R = C.compare(A.Vorname, B.Vorname))
        return R < 0;
    if (const int R = C.compare(A.Postleitzahl, B.Postleitzahl))
        return R < 0;
    return A.PatientenID < B.PatientenID;
}

int PatientenBild(const QVariant &Geschlecht)
{
    if (!Geschlecht.isValid() || Geschlecht.isNull())
        return 2;
    const int G = Geschlecht.toInt();
    return G == 0 || G == 1 ? G + 3 : 2;
}

TPatientenAbfragen::TPatientenAbfragen(TADOConnection *Connection)
    : FPatienten(NeueAbfrage(Connection, PatientenSql)),
      FDiagnosen(NeueAbfrage(Connection, DiagnosenSql)),
      FTherapien(NeueAbfrage(Connection, TherapienSql)),
      FBefragungen(NeueAbfrage(Connection, BefragungenSql)),
      FBehandlungen(NeueAbfrage(Connection, BehandlungenSql)),
      FEinzeltermin(NeueAbfrage(Connection, EinzelterminSql)),
      FTermin(NeueAbfrage(Connection, TerminSql)),
      FBefragung(NeueAbfrage(Connection, BefragungSql)),
      FBehandlung(NeueAbfrage(Connection, BehandlungSql))
{
}

TPatientenAbfragen::~TPatientenAbfragen() = default;

bool TPatientenAbfragen::Verbunden() const
{
    return FPatienten->Connection() && FPatienten->Connection()->Connected();
}

std::vector<TPatientenZeile> TPatientenAbfragen::Patienten()
{
    std::vector<TPatientenZeile> Result;
    if (!Verbunden())
        return Result;
    FPatienten->Open();
    for (FPatienten->First(); !FPatienten->Eof(); FPatienten->Next()) {
        TPatientenZeile Zeile;
        Zeile.PatientenID = FPatienten->FieldByName(QStringLiteral("PatientenID"))->AsInteger();
        Zeile.Vorname = FPatienten->FieldByName(QStringLiteral("Vorname"))->AsString();
        Zeile.Nachname = FPatienten->FieldByName(QStringLiteral("Nachname"))->AsString();
        Zeile.Postleitzahl = FPatienten->FieldByName(QStringLiteral("Postleitzahl"))->AsString();
        TField *G = FPatienten->FieldByName(QStringLiteral("Geschlecht"));
        if (!G->IsNull())
            Zeile.Geschlecht = G->AsInteger();
        Result.push_back(Zeile);
    }
    FPatienten->Close();
    std::stable_sort(Result.begin(), Result.end(), PatientVor);
    return Result;
}

std::vector<TEintragZeile> TPatientenAbfragen::Eintraege(int EinzelterminID, int Seite)
{
    std::vector<TEintragZeile> Result;
    TADOQuery &Q = Seite == 1 ? *FBefragungen : *FBehandlungen;
    Q.ParamByName("EinzelterminID").SetValue(EinzelterminID);
    Q.Open();
    for (Q.First(); !Q.Eof(); Q.Next())
        Result.push_back({Q.FieldByName(QStringLiteral("ID"))->AsInteger(),
                          Q.FieldByName(QStringLiteral("Beschreibung"))->AsString()});
    Q.Close();
    std::sort(Result.begin(), Result.end(), [](const TEintragZeile &A, const TEintragZeile &B) { return A.ID < B.ID; });
    return Result;
}

std::vector<TTerminZeile> TPatientenAbfragen::Termine(int PatientenID, int Seite)
{
    std::vector<TTerminZeile> Result;
    if (!Verbunden())
        return Result;
    TADOQuery &Q = Seite == 1 ? *FDiagnosen : *FTherapien;
    Q.ParamByName("PatientenID").SetValue(PatientenID);
    Q.Open();
    for (Q.First(); !Q.Eof(); Q.Next()) {
        TTerminZeile Zeile;
        Zeile.EinzelterminID = Q.FieldByName(QStringLiteral("EinzelterminID"))->AsInteger();
        Zeile.PatientenID = PatientenID;
        Zeile.Flag = 1 << (Seite - 1);
        Zeile.Text = TerminText(Q);
        Zeile.Datum = Q.FieldByName(QStringLiteral("BeginnDatum"))->AsDateTime().date();
        Zeile.Referenziert = Q.FieldByName(QStringLiteral("Idx"))->AsInteger() != 0;
        Result.push_back(Zeile);
    }
    Q.Close();
    for (TTerminZeile &Zeile : Result)
        Zeile.Eintraege = Eintraege(Zeile.EinzelterminID, Seite);
    return Result;
}

int TPatientenAbfragen::EinzelterminPatient(int EinzelterminID)
{
    if (!Verbunden())
        return 0;
    FEinzeltermin->ParamByName("EinzelterminID").SetValue(EinzelterminID);
    FEinzeltermin->Open();
    const int Result = FEinzeltermin->Eof() ? 0 : FEinzeltermin->FieldByName(QStringLiteral("PatientenID"))->AsInteger();
    FEinzeltermin->Close();
    return Result;
}

bool TPatientenAbfragen::Termin(int EinzelterminID, int Seite, TTerminZeile &Zeile)
{
    if (!Verbunden())
        return false;
    FTermin->ParamByName("EinzelterminID").SetValue(EinzelterminID);
    FTermin->Open();
    const bool Found = !FTermin->Eof();
    if (Found) {
        Zeile = TTerminZeile();
        Zeile.EinzelterminID = EinzelterminID;
        Zeile.PatientenID = FTermin->FieldByName(QStringLiteral("PatientenID"))->AsInteger();
        Zeile.Flag = FTermin->FieldByName(QStringLiteral("Flag"))->AsInteger();
        Zeile.Text = TerminText(*FTermin);
        Zeile.Datum = FTermin->FieldByName(QStringLiteral("BeginnDatum"))->AsDateTime().date();
        Zeile.Referenziert = (FTermin->FieldByName(QStringLiteral("Referenziert"))->AsInteger() >> (Seite - 1)) & 1;
    }
    FTermin->Close();
    return Found;
}

bool TPatientenAbfragen::Eintrag(int ID, int Seite, int &EinzelterminID, QString &Beschreibung)
{
    if (!Verbunden())
        return false;
    TADOQuery &Q = Seite == 1 ? *FBefragung : *FBehandlung;
    Q.ParamByName("ID").SetValue(ID);
    Q.Open();
    const bool Found = !Q.Eof();
    if (Found) {
        EinzelterminID = Q.FieldByName(QStringLiteral("EinzelterminID"))->AsInteger();
        Beschreibung = Q.FieldByName(QStringLiteral("Beschreibung"))->AsString();
    }
    Q.Close();
    return Found;
}

QString PatientendatenSql()
{
    return QStringLiteral(
        "SELECT Patienten.* FROM Patienten ORDER BY Patienten.Nachname, Patienten.Vorname, Patienten.Postleitzahl");
}
