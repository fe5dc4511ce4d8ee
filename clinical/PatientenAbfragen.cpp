/*
 * Runs the database reads behind the patient windows: the patient list in German name order, the
 * navigator's steps, the patient count, and, per page, the appointments with their interviews or
 * treatments. Most queries are prepared once in the constructor on one shared connection; the
 * navigator's four are built on first use. Each method binds its parameter, opens, reads and
 * closes its query, so no query holds rows between calls. When the file has stored order keys, the
 * list and the navigator read them; otherwise every patient is read, keyed with
 * Patientenordnung::Schluessel and sorted in memory with SchluesselVor.
 */
#include "clinical/PatientenAbfragen.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/DatenHelfer.h"
#include "core/Patientenordnung.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace {

// One collator, built on first use and shared by every comparison here: German locale,
// case-insensitive, so "müller" and "Müller" tie at this step and a later field, the code units or
// the id decides.
const QCollator &DeutscheOrdnung()
{
    static const QCollator Collator = [] {
        QCollator C{QLocale(QLocale::German, QLocale::Germany)};
        C.setCaseSensitivity(Qt::CaseInsensitive);
        return C;
    }();
    return Collator;
}

// The ORDER BY only sets the reading order: on the path that uses this query, Patienten sorts the
// rows again by their keys.
const char *const PatientenSql =
    "SELECT Patienten.PatientenID, Patienten.Vorname, Patienten.Nachname, Patienten.Geschlecht, "
    "Patienten.Postleitzahl, Patienten.Wohnort FROM Patienten ORDER BY Patienten.Nachname, Patienten.Vorname, "
    "Patienten.Postleitzahl";
// The navigator's steps, each one look into the key index.
const char *const OrdnungVonSql =
    "(SELECT O.Schluessel, O.PatientenID FROM Patientenordnung O WHERE O.PatientenID=:PatientenID)";
const char *const NamenSql = "SELECT Patienten.Nachname, Patienten.Vorname, Patienten.Postleitzahl FROM Patienten "
                             "WHERE Patienten.PatientenID=:PatientenID";
const char *const AnzahlSql = "SELECT Count(*) AS Anzahl FROM Patienten";
// Flag and Referenziert hold one bit per page; Int(x/1) Mod 2 picks bit 0 (diagnosis), and the
// therapy query divides by 2 for bit 1. Flag 3 passes both queries, Flag 2 only the therapy one.
// Idx is then 1 when the appointment is referenced on this page.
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
// The ID alias lets Eintraege read interviews and treatments through one field name.
const char *const BefragungenSql =
    "SELECT Befragungen.BefragungsID AS ID, Befragungen.EinzelterminID, Befragungen.Beschreibung, 1 AS Idx "
    "FROM Befragungen WHERE Befragungen.EinzelterminID=:EinzelterminID";
const char *const BehandlungenSql =
    "SELECT Behandlungen.BehandlungsID AS ID, Behandlungen.EinzelterminID, Behandlungen.Beschreibung, 2 AS Idx "
    "FROM Behandlungen WHERE Behandlungen.EinzelterminID=:EinzelterminID";
const char *const EinzelterminSql =
    "SELECT Einzeltermine.PatientenID FROM Einzeltermine WHERE Einzeltermine.EinzelterminID=:EinzelterminID";

// Unlike the page queries, this one returns the whole Flag and Referenziert, so Termin can report
// every page bit and pick the referenced bit itself.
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

// Dates and times sit in separate columns: the date part of each date column joins the time part
// of its time column to give the period text of the current row.
QString TerminText(TADOQuery &Q)
{
    return Terminzeitraum(Q.FieldByName(QStringLiteral("BeginnDatum"))->AsDateTime().date(),
                          Q.FieldByName(QStringLiteral("BeginnUhrzeit"))->AsDateTime().time(),
                          Q.FieldByName(QStringLiteral("EndDatum"))->AsDateTime().date(),
                          Q.FieldByName(QStringLiteral("EndUhrzeit"))->AsDateTime().time());
}

} // namespace

// "meier" gives "M", "äbi" gives "Ä"; an empty name gives an empty group.
QString PatientenGruppe(const QString &Nachname)
{
    return Nachname.left(1).toUpper();
}

// compare("A", "Ä") is 0 under the collator, so the code units decide: 'A' (65) is below 'Ä'
// (196), so "A" sorts first, and distinct groups never tie.
bool GruppeVor(const QString &A, const QString &B)
{
    const int Result = DeutscheOrdnung().compare(A, B);
    // "A" and "Ä" are equal to the collation at the first level; the plain
    // letter comes first so that each group keeps one fixed place.
    return Result != 0 ? Result < 0 : A < B;
}

// Keys compare bytewise; two patients with equal names and postcode share a key, and the lower id
// then comes first, so the order is total.
bool SchluesselVor(const TPatientenZeile &A, const TPatientenZeile &B)
{
    if (const int R = A.Schluessel.compare(B.Schluessel))
        return R < 0;
    return A.PatientenID < B.PatientenID;
}

// Each field is compared with the collator and the first non-zero result decides; "Meier, Hans"
// and "meier, Hans" with one postcode tie on all three, and the lower id comes first.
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

// A missing or Null value gives 2; 0 gives 3, 1 gives 4; any other number, such as 7, gives 2.
int PatientenBild(const QVariant &Geschlecht)
{
    if (!Geschlecht.isValid() || Geschlecht.isNull())
        return 2;
    const int G = Geschlecht.toInt();
    return G == 0 || G == 1 ? G + 3 : 2;
}

// Every query is created on the same connection; FNachbar stays empty until Nachbar needs a step.
TPatientenAbfragen::TPatientenAbfragen(TADOConnection *Connection)
    : FAnzahl(NeueAbfrage(Connection, AnzahlSql)),
      FNamen(NeueAbfrage(Connection, NamenSql)),
      FPatienten(NeueAbfrage(Connection, PatientenSql)),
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

// All queries share one connection, so asking FPatienten's is enough; a null connection counts as
// not connected. Most reads check this first and return an empty result instead of querying.
bool TPatientenAbfragen::Verbunden() const
{
    return FPatienten->Connection() && FPatienten->Connection()->Connected();
}

// Runs on every Patienten and Nachbar call, so each call first brings the stored keys up to date;
// false sends the caller to the in-memory sort.
bool TPatientenAbfragen::Geordnet()
{
    TADOConnection *Connection = FPatienten->Connection();
    if (!Patientenordnung::Vorhanden(*Connection))
        return false;
    // Patients stored or renamed since (by this or another program) get
    // their keys first; without a writable file the list sorts itself.
    try {
        Patientenordnung::Nachtragen(*Connection);
    } catch (const EDatabaseError &) {
        return false;
    }
    return true;
}

// Moving out of the handed row is fine: the reader fills it anew before the next call.
std::vector<TPatientenZeile> TPatientenAbfragen::Patienten()
{
    std::vector<TPatientenZeile> Result;
    Patienten([&Result](TPatientenZeile &Zeile) { Result.push_back(std::move(Zeile)); });
    return Result;
}

void TPatientenAbfragen::Patienten(const std::function<void(TPatientenZeile &)> &Zeile)
{
    if (!Verbunden())
        return;
    // Stored-key path: rows arrive already in order in one reused row, so nothing is held; the
    // postcode is not filled on this path.
    if (Geordnet()) {
        TPatientenZeile Z;
        Patientenordnung::Lesen(*FPatienten->Connection(), [&Z, &Zeile](Patientenordnung::TListenPatient &P) {
            Z.PatientenID = P.PatientenID;
            // Swapped, not moved: the reader fills the next names and key
            // into the buffers handed back.
            Z.Nachname.swap(P.Nachname);
            Z.Vorname.swap(P.Vorname);
            // A negative value from the reader means unknown and becomes a Null variant, which
            // PatientenBild maps to 2.
            Z.Geschlecht = P.Geschlecht < 0 ? QVariant() : QVariant(P.Geschlecht);
            Z.Schluessel.swap(P.Schluessel);
            Zeile(Z);
        });
        return;
    }
    // A file without stored keys: every patient read, keyed and sorted here.
    std::vector<TPatientenZeile> Result;
    TADOQuery &Q = *FPatienten;
    Q.Open();
    Result.reserve(static_cast<size_t>(Q.RecordCount()));
    TField *ID = Q.FieldByName(QStringLiteral("PatientenID"));
    TField *Vorname = Q.FieldByName(QStringLiteral("Vorname"));
    TField *Nachname = Q.FieldByName(QStringLiteral("Nachname"));
    TField *Postleitzahl = Q.FieldByName(QStringLiteral("Postleitzahl"));
    TField *G = Q.FieldByName(QStringLiteral("Geschlecht"));
    for (Q.First(); !Q.Eof(); Q.Next()) {
        TPatientenZeile Z;
        Z.PatientenID = ID->AsInteger();
        Z.Vorname = Vorname->AsString();
        Z.Nachname = Nachname->AsString();
        Z.Postleitzahl = Postleitzahl->AsString();
        // A Null column leaves Geschlecht an invalid variant, which PatientenBild also maps to 2.
        if (!G->IsNull())
            Z.Geschlecht = G->AsInteger();
        // The key comes from the same function and the same three fields Schluessel uses, so both
        // paths give one order.
        Z.Schluessel = Patientenordnung::Schluessel(Z.Nachname, Z.Vorname, Z.Postleitzahl);
        Result.push_back(std::move(Z));
    }
    Q.Close();
    // Only this path holds the whole list in memory before the callback sees a row.
    std::sort(Result.begin(), Result.end(), SchluesselVor);
    for (TPatientenZeile &Z : Result)
        Zeile(Z);
}

// Without stored keys, each call reads and sorts the whole list and searches it. For the order 7,
// 3, 9: Vorheriger of 3 gives 7, Naechster of 9 gives 0, and an id not in the list gives 0 for
// those two steps while Erster and Letzter still give 7 and 9.
int TPatientenAbfragen::Nachbar(int PatientenID, TPatientenSchritt Schritt)
{
    if (!Verbunden())
        return 0;
    if (!Geordnet()) {
        const std::vector<TPatientenZeile> Alle = Patienten();
        if (Alle.empty())
            return 0;
        const auto Hier = std::find_if(Alle.begin(), Alle.end(),
                                       [PatientenID](const TPatientenZeile &Z) { return Z.PatientenID == PatientenID; });
        switch (Schritt) {
        case TPatientenSchritt::Erster: return Alle.front().PatientenID;
        case TPatientenSchritt::Letzter: return Alle.back().PatientenID;
        case TPatientenSchritt::Vorheriger:
            return Hier != Alle.end() && Hier != Alle.begin() ? std::prev(Hier)->PatientenID : 0;
        case TPatientenSchritt::Naechster:
            return Hier != Alle.end() && std::next(Hier) != Alle.end() ? std::next(Hier)->PatientenID : 0;
        }
        return 0;
    }
    // The step's enum value (Erster 0 to Letzter 3) indexes FNachbar, so each step keeps its own
    // query, built once.
    const int Art = static_cast<int>(Schritt);
    if (!FNachbar[Art]) {
        const QString Von = QString::fromLatin1(OrdnungVonSql);
        QString Sql = QStringLiteral("SELECT P.PatientenID FROM Patientenordnung P ");
        switch (Schritt) {
        case TPatientenSchritt::Erster: Sql += QStringLiteral("ORDER BY P.Schluessel, P.PatientenID"); break;
        case TPatientenSchritt::Letzter: Sql += QStringLiteral("ORDER BY P.Schluessel DESC, P.PatientenID DESC"); break;
        case TPatientenSchritt::Vorheriger:
            // The row values compare lexicographically against the given patient's own key and id
            // from the subquery; descending order with LIMIT 1 gives the nearest row before it. An
            // id with no row in Patientenordnung makes the subquery empty, and the step finds
            // nothing.
            Sql += QStringLiteral("WHERE (P.Schluessel, P.PatientenID) < %1 ORDER BY P.Schluessel DESC, P.PatientenID DESC")
                       .arg(Von);
            break;
        case TPatientenSchritt::Naechster:
            Sql += QStringLiteral("WHERE (P.Schluessel, P.PatientenID) > %1 ORDER BY P.Schluessel, P.PatientenID").arg(Von);
            break;
        }
        Sql += QStringLiteral(" LIMIT 1");
        FNachbar[Art] = std::make_unique<TADOQuery>(FPatienten->Connection());
        // The text uses row values and LIMIT, hence the SQLite dialect.
        FNachbar[Art]->SetSQL(Sql, TSqlDialect::SQLite);
    }
    TADOQuery &Q = *FNachbar[Art];
    Q.Parameters().SetValues(QStringLiteral("PatientenID"), PatientenID);
    Q.Open();
    // No row means no neighbour: the first patient has no previous one, the last no next one.
    const int Result = Q.Eof() ? 0 : Q.Fields(0)->AsInteger();
    Q.Close();
    return Result;
}

int TPatientenAbfragen::Anzahl()
{
    if (!Verbunden())
        return 0;
    FAnzahl->Open();
    const int Result = FAnzahl->Eof() ? 0 : FAnzahl->FieldByName(QStringLiteral("Anzahl"))->AsInteger();
    FAnzahl->Close();
    return Result;
}

// Recomputes the key from the names as stored now; fields 0 to 2 are last name, first name and
// postcode, the order Patientenordnung::Schluessel takes them in.
QByteArray TPatientenAbfragen::Schluessel(int PatientenID)
{
    if (!Verbunden())
        return QByteArray();
    FNamen->ParamByName("PatientenID").SetValue(PatientenID);
    FNamen->Open();
    const QByteArray Result = FNamen->Eof() ? QByteArray()
                                            : Patientenordnung::Schluessel(FNamen->Fields(0)->AsString(),
                                                                           FNamen->Fields(1)->AsString(),
                                                                           FNamen->Fields(2)->AsString());
    FNamen->Close();
    return Result;
}

// Seite 1 reads interviews, any other value treatments; the entries come back in ascending id
// order, whatever order the database returns.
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
        // Only this page's bit is set (Seite 1 gives 1, Seite 2 gives 2), not the appointment's
        // full flags as Termin gives them.
        Zeile.Flag = 1 << (Seite - 1);
        Zeile.Text = TerminText(Q);
        Zeile.Datum = Q.FieldByName(QStringLiteral("BeginnDatum"))->AsDateTime().date();
        Zeile.Referenziert = Q.FieldByName(QStringLiteral("Idx"))->AsInteger() != 0;
        Result.push_back(Zeile);
    }
    Q.Close();
    // Entries are read in a second pass after the appointment query is closed, one entries query
    // per appointment.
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
        // Reset so that nothing from an earlier use, such as old entries, stays in the caller's
        // row.
        Zeile = TTerminZeile();
        Zeile.EinzelterminID = EinzelterminID;
        Zeile.PatientenID = FTermin->FieldByName(QStringLiteral("PatientenID"))->AsInteger();
        Zeile.Flag = FTermin->FieldByName(QStringLiteral("Flag"))->AsInteger();
        Zeile.Text = TerminText(*FTermin);
        Zeile.Datum = FTermin->FieldByName(QStringLiteral("BeginnDatum"))->AsDateTime().date();
        // Referenziert 3 on Seite 2: 3 >> 1 is 1, and 1 & 1 is 1, so true; Referenziert 1 on Seite
        // 2 gives 0, false.
        Zeile.Referenziert = (FTermin->FieldByName(QStringLiteral("Referenziert"))->AsInteger() >> (Seite - 1)) & 1;
    }
    FTermin->Close();
    return Found;
}

bool TPatientenAbfragen::Eintrag(int ID, int Seite, int &EinzelterminID, QString &Beschreibung)
{
    if (!Verbunden())
        return false;
    // Seite 1 reads an interview, any other value a treatment; when nothing is found the outputs
    // stay as they were.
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

// The caller binds PatientenID before opening.
QString PatientendatenSql()
{
    return QStringLiteral("SELECT Patienten.* FROM Patienten WHERE Patienten.PatientenID=:PatientenID");
}
