/*
 * Books invoices in the practice database: creating one from open items, cancelling one by a
 * counter-invoice with negated amounts, releasing an invoice's items, and marking and testing the
 * print date that locks an invoice. Every new invoice comes from NeueRechnung inside a transaction
 * the caller opened; items are then moved or copied and RechnungsbetragSpeichern runs before the
 * commit. A cancellation is known only by its note, which starts with StornoPraefix and names the
 * cancelled number, so StornoNotiz, StornierteNummer and StornostaendeBis must agree on that text.
 */
#include "billing/rules/Rechnungsbuchung.h"

#include "billing/rules/Rechnungssummen.h"
#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/DatenHelfer.h"
#include "core/Field.h"
#include "core/KeloOptions.h"

#include <memory>
#include <stdexcept>

namespace Rechnungsbuchung {

namespace {

std::unique_ptr<TADOQuery> Statement(TADODatenModule &Daten, const QString &Sql)
{
    // The query runs on the practice connection; the returned pointer owns it.
    auto Query = std::make_unique<TADOQuery>(&Daten.ADOCKeloDaten());
    Query->SetSQL(Sql);
    return Query;
}

// Inserts an invoice under the next free number inside the caller's
// transaction; the key of this insert, not the largest key: another program
// on the same practice file may have inserted one in between. The number is
// read and taken under one lock, held to the commit: two workstations
// booking at the same moment take turns and never get the same number.
int NeueRechnung(TADODatenModule &Daten, const QVariant &PatientenID, const QDate &Datum, const QVariant &Notiz)
{
    Daten.ADOCKeloDaten().LockForTransaction(QStringLiteral("Rechnungsnummer"));
    auto Neu = Statement(Daten, QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer, "
                                               "Rechnungsdatum, Notiz) SELECT :PatientenID, :Rechnungsnummer, "
                                               ":Rechnungsdatum, :Notiz"));
    Neu->ParamByName("PatientenID").SetValue(PatientenID);
    Neu->ParamByName("Rechnungsnummer").SetValue(FreieNummer(Daten));
    Neu->ParamByName("Rechnungsdatum").SetValue(Datum);
    Neu->ParamByName("Notiz").SetValue(Notiz);
    Neu->ExecSQL();
    return int(Neu->LastInsertId());
}

} // namespace

bool NummerVergeben(TADODatenModule &Daten, const QString &Nummer, int AusserRechnungsID)
{
    // Surrounding spaces never count: the query compares trimmed numbers too, so " 17" and "17"
    // collide; a blank number is never taken.
    const QString Gesucht = Nummer.trimmed();
    if (Gesucht.isEmpty())
        return false;
    auto Query = Statement(Daten, QStringLiteral("SELECT Count(Rechnungen.RechnungsID) AS Anzahl FROM Rechnungen "
                                                 "WHERE Trim(Rechnungen.Rechnungsnummer)=:Rechnungsnummer "
                                                 "AND Rechnungen.RechnungsID<>:RechnungsID"));
    Query->ParamByName("Rechnungsnummer").SetValue(Gesucht);
    // The invoice being edited is left out, so saving its own unchanged number is no clash.
    Query->ParamByName("RechnungsID").SetValue(AusserRechnungsID);
    Query->Open();
    const bool Vergeben = !Query->Eof() && Query->Fields(0)->AsInteger() > 0;
    Query->Close();
    return Vergeben;
}

QString NummerVergebenText(const QString &Nummer)
{
    return QStringLiteral("Die Rechnungsnummer „%1“ ist bereits vergeben. Rechnungsnummern müssen eindeutig sein; "
                          "bitte geben Sie eine andere Nummer ein.")
        .arg(Nummer.trimmed());
}

QString FreieNummer(TADODatenModule &Daten)
{
    // Starting from the automatic sequence, each taken number is stepped on with
    // NaechsteRechnungsnummer until one is free; after the last try the number is returned even if
    // taken.
    QString Nummer = Daten.AutoRechnungsnummer();
    // Bounded: a practice with a thousand hand-typed numbers ahead of the
    // sequence gets the next one and the duplicate check on saving.
    for (int Versuch = 0; Versuch < 1000 && NummerVergeben(Daten, Nummer); ++Versuch)
        Nummer = NaechsteRechnungsnummer(Nummer);
    return Nummer;
}

void GedrucktVermerken(TADODatenModule &Daten, int RechnungsID, const QDate &Datum)
{
    // Only a first print sets the date: the Is Null condition keeps it, so printing again never
    // moves the date from which the invoice is locked.
    auto Query = Statement(Daten, QStringLiteral("UPDATE Rechnungen SET Rechnungen.Druckdatum=:Druckdatum "
                                                 "WHERE Rechnungen.RechnungsID=:RechnungsID "
                                                 "AND Rechnungen.Druckdatum Is Null"));
    Query->ParamByName("Druckdatum").SetValue(Datum);
    Query->ParamByName("RechnungsID").SetValue(RechnungsID);
    Query->ExecSQL();
}

bool Gedruckt(TADODatenModule &Daten, int RechnungsID)
{
    auto Query = Statement(Daten, QStringLiteral("SELECT Rechnungen.Druckdatum FROM Rechnungen "
                                                 "WHERE Rechnungen.RechnungsID=:RechnungsID"));
    Query->ParamByName("RechnungsID").SetValue(RechnungsID);
    Query->Open();
    // An invoice that no longer exists counts as not printed.
    const bool Result = !Query->Eof() && !Query->Fields(0)->IsNull();
    Query->Close();
    return Result;
}

bool SperreAktiv(TdmKeloOptions *Options)
{
    // Without options the lock holds; with them it holds unless the option is set to 0, its
    // default being 1.
    if (!Options)
        return true;
    return Options->Option(SperrOption(), 1).toInt() != 0;
}

bool Gesperrt(TADODatenModule &Daten, TdmKeloOptions *Options, int RechnungsID)
{
    // A new, unsaved invoice (ID 0 or less) is never locked, and the print date is only queried
    // when the lock is on.
    return RechnungsID > 0 && SperreAktiv(Options) && Gedruckt(Daten, RechnungsID);
}

QString GesperrtFrage(const QString &Rechnungsnummer)
{
    return QStringLiteral("Die Rechnung %1 wurde bereits gedruckt oder archiviert. Ihre Positionen, Beträge, "
                          "ihr Datum und ihre Nummer dürfen nicht mehr geändert werden.\n\n"
                          "Soll die Rechnung storniert werden? Dabei entsteht eine neue Rechnung mit denselben "
                          "Positionen und negativen Beträgen, die auf die Rechnung %1 verweist.")
        .arg(Rechnungsnummer.trimmed());
}

// One text ties StornoNotiz, StornierteNummer and the Like pattern together; a changed prefix
// would no longer find the cancellations already stored.
QString StornoPraefix() { return QStringLiteral("Storno der Rechnung "); }

QString StornoNotiz(const QString &Rechnungsnummer, const QDate &Rechnungsdatum)
{
    // Example: number " 2024-17 " dated 3 May 2024 gives "Storno der Rechnung 2024-17 vom
    // 03.05.2024"; without a date the " vom …" part is left out.
    if (Rechnungsdatum.isValid())
        return StornoPraefix() + QStringLiteral("%1 vom %2").arg(Rechnungsnummer.trimmed(),
                                                                 Rechnungsdatum.toString(QStringLiteral("dd.MM.yyyy")));
    return StornoPraefix() + Rechnungsnummer.trimmed();
}

QString StornierteNummer(const QString &Notiz)
{
    // The prefix must match exactly, case included; any other note names no cancelled invoice.
    if (!Notiz.startsWith(StornoPraefix()))
        return QString();
    QString Rest = Notiz.mid(StornoPraefix().size());
    // Only the first line is read and cut at " vom ", so the note above yields "2024-17"; text
    // added on later lines does not disturb it.
    Rest = Rest.section(QLatin1Char('\n'), 0, 0);
    const int Vom = Rest.indexOf(QStringLiteral(" vom "));
    if (Vom >= 0)
        Rest.truncate(Vom);
    return Rest.trimmed();
}

namespace {

QDate StornierteDatum(const QString &Notiz)
{
    const QString Zeile = Notiz.section(QLatin1Char('\n'), 0, 0).trimmed();
    const int Vom = Zeile.indexOf(QStringLiteral(" vom "));
    // An invalid QDate when the first line has no " vom " or its date is not in dd.MM.yyyy form;
    // the + 5 skips " vom ".
    return Vom < 0 ? QDate() : QDate::fromString(Zeile.mid(Vom + 5).trimmed(), QStringLiteral("dd.MM.yyyy"));
}

} // namespace

QString TStornostand::Text() const
{
    // Being cancelled is shown before being a cancellation.
    if (Storniert())
        return QStringLiteral("storniert durch %1").arg(StorniertDurch.trimmed());
    if (Storno())
        return QStringLiteral("Storno zu %1").arg(StornoZu.trimmed());
    return QString();
}

namespace {

// The cancellations of the practice, or with `RechnungsID` only those that
// can touch that invoice: a cancellation names an invoice of its own patient,
// so the invoice itself and its patient's cancellations are all there is.
// That reads a patient's few invoices by their index instead of every note
// of the practice, each time an invoice is shown.
QHash<int, TStornostand> StornostaendeBis(TADOConnection &Verbindung, int RechnungsID)
{
    QHash<int, TStornostand> Staende;
    TADOQuery Stornos(&Verbindung);
    const QString Felder = QStringLiteral("SELECT Rechnungen.RechnungsID, Rechnungen.PatientenID, Rechnungen.Rechnungsnummer, "
                                          "Rechnungen.Notiz FROM Rechnungen ");
    // The OR keeps the shown invoice itself even where its PatientenID is Null, since Null never
    // equals Null in SQL.
    if (RechnungsID > 0) {
        // A join rather than "IN (subquery)": the server then looks the
        // patient's invoices up by their index instead of testing the note
        // of every invoice.
        Stornos.SetSQL(Felder
                       + QStringLiteral("INNER JOIN Rechnungen AS Gezeigt ON (Rechnungen.PatientenID=Gezeigt.PatientenID "
                                        "OR Rechnungen.RechnungsID=Gezeigt.RechnungsID) "
                                        "WHERE Gezeigt.RechnungsID=:RechnungsID AND Rechnungen.Notiz Like :Storno "
                                        "ORDER BY Rechnungen.RechnungsID"));
        Stornos.ParamByName("RechnungsID").SetValue(RechnungsID);
    } else {
        Stornos.SetSQL(Felder + QStringLiteral("WHERE Rechnungen.Notiz Like :Storno ORDER BY Rechnungen.RechnungsID"));
    }
    // The prefix plus % matches any note that starts with it; StornierteNummer checks each note
    // again and drops those naming no number.
    Stornos.ParamByName("Storno").SetValue(StornoPraefix() + QLatin1Char('%'));
    Stornos.Open();
    struct TStorno
    {
        int ID, PatientenID;
        QString Nummer, Zu;
        QDate ZuDatum;
    };
    std::vector<TStorno> Liste;
    // All matches are collected first, so this query is closed before the lookups per cancellation
    // run on the same connection.
    for (Stornos.First(); !Stornos.Eof(); Stornos.Next()) {
        const QString Notiz = Stornos.Fields(3)->AsString();
        const QString Zu = StornierteNummer(Notiz);
        if (!Zu.isEmpty())
            Liste.push_back({Stornos.Fields(0)->AsInteger(), Stornos.Fields(1)->AsInteger(),
                             Stornos.Fields(2)->AsString().trimmed(), Zu, StornierteDatum(Notiz)});
    }
    Stornos.Close();
    if (Liste.empty())
        return Staende;
    TADOQuery Original(&Verbindung);
    // The cancelled invoice is the same patient's invoice with the named number, compared trimmed,
    // other than the cancellation itself; ordered by key, the oldest such invoice comes first.
    Original.SetSQL(QStringLiteral("SELECT Rechnungen.RechnungsID, Rechnungen.Rechnungsdatum FROM Rechnungen "
                                   "WHERE Rechnungen.PatientenID=:PatientenID "
                                   "AND Trim(Rechnungen.Rechnungsnummer)=:Rechnungsnummer "
                                   "AND Rechnungen.RechnungsID<>:RechnungsID ORDER BY Rechnungen.RechnungsID"));
    for (const TStorno &S : Liste) {
        // Example: invoice 17 numbered 2024-5 and cancellation 30 whose note names 2024-5: entry
        // 30 gets StornoZu "2024-5" and StornoZuID 17, entry 17 gets StorniertDurchID 30 and the
        // number of invoice 30.
        TStornostand &Stand = Staende[S.ID];
        Stand.StornoZu = S.Zu;
        Stand.StornoZuDatum = S.ZuDatum;
        Original.ParamByName("PatientenID").SetValue(S.PatientenID);
        Original.ParamByName("Rechnungsnummer").SetValue(S.Zu);
        Original.ParamByName("RechnungsID").SetValue(S.ID);
        Original.Open();
        for (Original.First(); !Original.Eof(); Original.Next()) {
            const int ID = Original.Fields(0)->AsInteger();
            // Operator[] inserts a default entry for an original not yet in the hash.
            TStornostand &Alt = Staende[ID];
            // The first cancellation counts; a second one an older program
            // version let through changes nothing about the first.
            if (Alt.StorniertDurchID == 0) {
                Alt.StorniertDurchID = S.ID;
                Alt.StorniertDurch = S.Nummer;
            }
            // Looked up again rather than through Stand: inserting the original's entry above may
            // reallocate the hash and leave that reference dangling. Only the first, lowest-keyed
            // original is named by the cancellation.
            if (Staende[S.ID].StornoZuID == 0) {
                Staende[S.ID].StornoZuID = ID;
                // The stored invoice date, when set, replaces the date read from the note.
                if (!Original.Fields(1)->IsNull())
                    Staende[S.ID].StornoZuDatum = Original.Fields(1)->AsDate();
            }
        }
        Original.Close();
    }
    return Staende;
}

} // namespace

// Every cancellation and every invoice it cancelled, keyed by invoice ID; invoices in neither role
// have no entry.
QHash<int, TStornostand> Stornostaende(TADOConnection &Verbindung)
{
    return StornostaendeBis(Verbindung, 0);
}

TStornostand Stornostand(TADOConnection &Verbindung, int RechnungsID)
{
    if (RechnungsID <= 0)
        return TStornostand();
    // An invoice without an entry yields an empty stand: neither cancelled nor a cancellation.
    return StornostaendeBis(Verbindung, RechnungsID).value(RechnungsID);
}

QString StornoFrage(const QString &Rechnungsnummer)
{
    return QStringLiteral("Soll die Rechnung %1 storniert werden?\n\nDabei entsteht eine Stornorechnung mit denselben "
                          "Positionen und negativen Beträgen, die auf die Rechnung %1 verweist. Die Rechnung selbst "
                          "bleibt unverändert; beide gelten danach als erledigt. Ein Storno kann nicht "
                          "zurückgenommen werden.")
        .arg(Rechnungsnummer.trimmed());
}

QString NichtStornierbarText(const QString &Rechnungsnummer, const TStornostand &Stand)
{
    // Already cancelled is reported before being a cancellation; an empty text means the invoice
    // may be cancelled.
    if (Stand.Storniert())
        return QStringLiteral("Die Rechnung %1 wurde bereits durch die Stornorechnung %2 storniert und kann nicht "
                              "noch einmal storniert werden.")
            .arg(Rechnungsnummer.trimmed(), Stand.StorniertDurch.trimmed());
    if (Stand.Storno())
        return QStringLiteral("Die Rechnung %1 ist eine Stornorechnung (Storno zu %2) und kann nicht storniert werden.")
            .arg(Rechnungsnummer.trimmed(), Stand.StornoZu.trimmed());
    return QString();
}

int Stornieren(TADODatenModule &Daten, int RechnungsID, const QDate &Datum, QString &Fehler)
{
    Fehler.clear();
    auto Alt = Statement(Daten, QStringLiteral("SELECT Rechnungen.PatientenID, Rechnungen.Rechnungsnummer, "
                                               "Rechnungen.Rechnungsdatum FROM Rechnungen "
                                               "WHERE Rechnungen.RechnungsID=:RechnungsID"));
    Alt->ParamByName("RechnungsID").SetValue(RechnungsID);
    Alt->Open();
    // The original is read before the transaction; only its patient, number and date are needed.
    if (Alt->Eof()) {
        Fehler = QStringLiteral("Die Rechnung, die storniert werden soll, gibt es nicht mehr.");
        return 0;
    }
    const QVariant PatientenID = Alt->FieldByName(QStringLiteral("PatientenID"))->Value();
    const QString Nummer = Alt->FieldByName(QStringLiteral("Rechnungsnummer"))->AsString();
    const TField *AltDatum = Alt->FieldByName(QStringLiteral("Rechnungsdatum"));
    const QDate Rechnungsdatum = AltDatum->IsNull() ? QDate() : AltDatum->AsDate();
    Alt->Close();

    TADOConnection &Connection = Daten.ADOCKeloDaten();
    Connection.BeginTrans();
    try {
        // Asked inside the transaction: another workstation may have
        // cancelled the same invoice a moment ago.
        const QString Nein = NichtStornierbarText(Nummer, Stornostand(Connection, RechnungsID));
        if (!Nein.isEmpty()) {
            Connection.RollbackTrans();
            Fehler = Nein;
            return 0;
        }
        // The cancellation belongs to the same patient, carries the given date and a note naming
        // the original's number and date, which is how StornostaendeBis later links the two.
        const int StornoID = NeueRechnung(Daten, PatientenID, Datum, StornoNotiz(Nummer, Rechnungsdatum));

        // Betrag is negated, not Faktor: the factor stays the one the
        // practice billed, and net = Faktor × Betrag turns negative with it.
        auto Positionen = Statement(
            Daten, QStringLiteral("INSERT INTO Rechnungspositionen (RechnungsID, KostenartengliederungsID, Verweis, "
                                  "Datum, Beschreibung, Faktor, Einheit, Betrag, MwSt) "
                                  "SELECT :StornoID, Rechnungspositionen.KostenartengliederungsID, "
                                  "Rechnungspositionen.Verweis, Rechnungspositionen.Datum, "
                                  "Rechnungspositionen.Beschreibung, Rechnungspositionen.Faktor, "
                                  "Rechnungspositionen.Einheit, -Rechnungspositionen.Betrag, Rechnungspositionen.MwSt "
                                  "FROM Rechnungspositionen WHERE Rechnungspositionen.RechnungsID=:RechnungsID "
                                  "ORDER BY Rechnungspositionen.PositionsID"));
        // The copied columns leave out BefragungsID, BehandlungsID, EinzelterminID and
        // PatientenID: the copies link to no record, so PositionenFreigeben would delete rather
        // than release them.
        Positionen->ParamByName("StornoID").SetValue(StornoID);
        Positionen->ParamByName("RechnungsID").SetValue(RechnungsID);
        Positionen->ExecSQL();
        // Inside the transaction, so the cancellation and its total are committed together.
        RechnungsbetragSpeichern(Daten, StornoID);
        Connection.CommitTrans();
        return StornoID;
    } catch (const std::exception &Error) {
        Connection.RollbackTrans();
        Fehler = QStringLiteral("Die Stornorechnung konnte nicht angelegt werden:\n%1").arg(QString::fromUtf8(Error.what()));
        return 0;
    }
}

void PositionenFreigeben(TADODatenModule &Daten, int RechnungsID)
{
    if (RechnungsID <= 0)
        return;
    // An item linked to a questionnaire, treatment, single appointment or patient is set back to
    // unbilled; the release must run before the delete, which removes every item still on the
    // invoice.
    const QString Verknuepft = QStringLiteral(
        "(Rechnungspositionen.BefragungsID Is Not Null OR Rechnungspositionen.BehandlungsID Is Not Null "
        "OR Rechnungspositionen.EinzelterminID Is Not Null OR Rechnungspositionen.PatientenID Is Not Null)");
    TADOConnection &Connection = Daten.ADOCKeloDaten();
    Connection.BeginTrans();
    try {
        auto Frei = Statement(Daten, QStringLiteral("UPDATE Rechnungspositionen SET Rechnungspositionen.RechnungsID=Null "
                                                    "WHERE Rechnungspositionen.RechnungsID=:RechnungsID AND ")
                                         + Verknuepft);
        Frei->ParamByName("RechnungsID").SetValue(RechnungsID);
        Frei->ExecSQL();
        auto Weg = Statement(Daten, QStringLiteral("DELETE FROM Rechnungspositionen "
                                                   "WHERE Rechnungspositionen.RechnungsID=:RechnungsID"));
        Weg->ParamByName("RechnungsID").SetValue(RechnungsID);
        Weg->ExecSQL();
        Connection.CommitTrans();
    } catch (...) {
        Connection.RollbackTrans();
        // The error is passed on after the rollback; the invoice row itself is not touched here.
        throw;
    }
}

int PatientDerRechnung(TADODatenModule &Daten, int RechnungsID)
{
    auto Query = Statement(Daten, QStringLiteral("SELECT Rechnungen.PatientenID FROM Rechnungen "
                                                 "WHERE Rechnungen.RechnungsID=:RechnungsID"));
    Query->ParamByName("RechnungsID").SetValue(RechnungsID);
    Query->Open();
    // 0 when the invoice does not exist.
    const int Result = Query->Eof() ? 0 : Query->Fields(0)->AsInteger();
    Query->Close();
    return Result;
}

int RechnungErstellen(TADODatenModule &Daten, int PatientenID, const std::vector<int> &PositionsIDs,
                      const QDate &Datum, QString &Fehler)
{
    Fehler.clear();
    // Both checks come before any write, so a refused call leaves the database unchanged.
    if (PatientenID <= 0) {
        Fehler = QStringLiteral("Der Rechnung muß ein Patient zugeordnet werden.");
        return 0;
    }
    if (PositionsIDs.empty()) {
        Fehler = QStringLiteral("Es gibt keine offenen Rechnungspositionen, aus denen eine Rechnung erstellt werden kann.");
        return 0;
    }
    TADOConnection &Connection = Daten.ADOCKeloDaten();
    Connection.BeginTrans();
    try {
        const int RechnungsID = NeueRechnung(Daten, PatientenID, Datum, QVariant());
        // A key of 0 or less counts as a failed insert and is undone through the catch below.
        if (RechnungsID <= 0)
            throw std::runtime_error("no key for the new invoice");

        // Only an unbilled item joins: one billed elsewhere in the meantime
        // stays on its invoice, and the whole invoice is not created.
        auto Position = Statement(Daten, QStringLiteral("UPDATE Rechnungspositionen SET RechnungsID=:RechnungsID "
                                                        "WHERE Rechnungspositionen.PositionsID=:PositionsID "
                                                        "AND Rechnungspositionen.RechnungsID Is Null"));
        for (const int PositionsID : PositionsIDs) {
            Position->ParamByName("RechnungsID").SetValue(RechnungsID);
            Position->ParamByName("PositionsID").SetValue(PositionsID);
            // The count must be 1: 0 means the item is gone, already billed, or listed twice in
            // PositionsIDs, its first update having set the invoice already.
            if (Position->ExecSQL() != 1) {
                // Rolling back here also removes the invoice row just inserted.
                Connection.RollbackTrans();
                Fehler = QStringLiteral("Die Rechnung wurde nicht erstellt: eine der Rechnungspositionen gibt es nicht "
                                        "mehr, oder sie wurde inzwischen abgerechnet. Bitte prüfen Sie die Übersicht.");
                return 0;
            }
        }
        RechnungsbetragSpeichern(Daten, RechnungsID);
        Connection.CommitTrans();
        return RechnungsID;
    } catch (const std::exception &Error) {
        Connection.RollbackTrans();
        Fehler = QStringLiteral("Die Rechnung konnte nicht erstellt werden:\n%1").arg(QString::fromUtf8(Error.what()));
        return 0;
    }
}

} // namespace Rechnungsbuchung
