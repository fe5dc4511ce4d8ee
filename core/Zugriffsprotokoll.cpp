/*
 * Writes rows to the "Zugriffsprotokoll" table and reads them back. Eintragen takes the user from
 * Aenderungsverlauf, while EintragenAls takes the user as given; both normalise the values into
 * one INSERT. Eintraege reads the rows of one patient, or of all patients, ordered by ProtokollID.
 * On a guarded PostgreSQL server, a user without the Zugriffsprotokoll right reads inside a
 * transaction under the owner's server role, which TAuskunftsrolle opens before the query and
 * closes after it.
 */
#include "core/Zugriffsprotokoll.h"

#include "core/ADOConnection.h"
#include "core/Aenderungsverlauf.h"
#include "core/Benutzer.h"
#include "core/DatabaseError.h"
#include "core/KeloDateTime.h"
#include "core/ADOQuery.h"

namespace Zugriffsprotokoll {

void Eintragen(TADOConnection &Daten, int PatientenID, const QString &Aktion, const QString &Angabe)
{
    EintragenAls(Daten, Aenderungsverlauf::Benutzer(), PatientenID, Aktion, Angabe);
}

void EintragenAls(TADOConnection &Daten, const QString &Benutzer, int PatientenID, const QString &Aktion,
                  const QString &Angabe)
{
    TADOQuery Einfuegen(&Daten);
    Einfuegen.SetSQL(QStringLiteral("INSERT INTO Zugriffsprotokoll (Zeitpunkt, Benutzer, PatientenID, Aktion, Angabe) "
                                    "VALUES (:Zeitpunkt, :Benutzer, :PatientenID, :Aktion, :Angabe)"),
                     TSqlDialect::SQLite);
    // Each entry is stamped with the current time as it is written, so the caller cannot pass a
    // time.
    Einfuegen.ParamByName(QStringLiteral("Zeitpunkt")).SetValue(KeloDateTime::fromDateTime(QDateTime::currentDateTime()));
    // Names longer than 100 characters are cut to their first 100.
    Einfuegen.ParamByName(QStringLiteral("Benutzer")).SetValue(Benutzer.left(100));
    // Zero or a negative ID is stored as null: that is an entry about no patient, such as a
    // sign-in.
    Einfuegen.ParamByName(QStringLiteral("PatientenID")).SetValue(PatientenID > 0 ? QVariant(PatientenID) : QVariant());
    Einfuegen.ParamByName(QStringLiteral("Aktion")).SetValue(Aktion);
    // An empty detail is stored as null rather than as an empty string.
    Einfuegen.ParamByName(QStringLiteral("Angabe")).SetValue(Angabe.isEmpty() ? QVariant() : QVariant(Angabe));
    Einfuegen.ExecSQL();
}

namespace {

// On the server the export reads the patient's entries with the owner's
// server role for the length of one transaction; the session's own role
// is back when it ends (SET LOCAL), and at once after the reading.
class TAuskunftsrolle
{
public:
    explicit TAuskunftsrolle(TADOConnection &Daten)
        : FDaten(Daten)
    {
        // The role is switched only when all four conditions hold; in every other case the
        // constructor and destructor do nothing, and the query runs under the session's own role.
        FAktiv = Daten.Backend() == TDatabaseBackend::PostgreSQL && Benutzer::AuskunftLiestProtokoll()
                 && !Benutzer::Darf(Benutzer::TRecht::Zugriffsprotokoll) && Daten.Server().guarded();
        if (!FAktiv)
            return;
        Daten.BeginTrans();
        Daten.ExecuteScript(QStringLiteral("SET LOCAL ROLE ") + Benutzer::Serverrolle(Benutzer::TRolle::Praxisinhaber));
    }
    ~TAuskunftsrolle()
    {
        if (!FAktiv)
            return;
        try {
            // The role is set back before the commit, so the owner's role does not outlast the
            // reading. A database error in either step leads to a rollback instead, and the
            // destructor lets no EDatabaseError escape.
            FDaten.ExecuteScript(QStringLiteral("SET LOCAL ROLE ") + Benutzer::Serverrolle(Benutzer::Angemeldet().Rolle));
            FDaten.CommitTrans();
        } catch (const EDatabaseError &) {
            try {
                FDaten.RollbackTrans();
            } catch (const EDatabaseError &) {
                // The connection is gone; its transaction with it.
            }
        }
    }
    TAuskunftsrolle(const TAuskunftsrolle &) = delete;
    TAuskunftsrolle &operator=(const TAuskunftsrolle &) = delete;

private:
    TADOConnection &FDaten;
    bool FAktiv = false;
};

} // namespace

std::vector<TEintrag> Eintraege(TADOConnection &Daten, int PatientenID)
{
    // Declared before the query, so the query runs inside the transaction. Destruction runs in
    // reverse order, so the query is destroyed before the role is reset and the transaction
    // committed.
    const TAuskunftsrolle Rolle(Daten);
    TADOQuery Abfrage(&Daten);
    // With PatientenID 0, ":Alle=0" is true and every row matches. With PatientenID 5, only rows
    // whose PatientenID is 5 match, so sign-ins stored with a null ID are left out.
    Abfrage.SetSQL(QStringLiteral("SELECT ProtokollID, Zeitpunkt, Benutzer, PatientenID, Aktion, Angabe FROM "
                                  "Zugriffsprotokoll WHERE :Alle=0 OR PatientenID=:PatientenID ORDER BY ProtokollID"),
                   TSqlDialect::SQLite);
    Abfrage.ParamByName(QStringLiteral("Alle")).SetValue(PatientenID);
    Abfrage.ParamByName(QStringLiteral("PatientenID")).SetValue(PatientenID);
    Abfrage.Open();
    std::vector<TEintrag> Liste;
    for (; !Abfrage.Eof(); Abfrage.Next()) {
        TEintrag E;
        E.ProtokollID = Abfrage.Fields(0)->AsLargeInt();
        E.Zeitpunkt = Abfrage.Fields(1)->AsDateTime();
        E.Benutzer = Abfrage.Fields(2)->AsString();
        E.PatientenID = Abfrage.Fields(3)->AsInteger();
        E.Aktion = Abfrage.Fields(4)->AsString();
        E.Angabe = Abfrage.Fields(5)->AsString();
        Liste.push_back(std::move(E));
    }
    return Liste;
}

} // namespace Zugriffsprotokoll
