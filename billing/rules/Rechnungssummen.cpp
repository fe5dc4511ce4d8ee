/*
 * Turns an invoice's stored positions into whole-cent sums and writes them back to the invoice.
 * RechnungspositionenLesen reads the positions through the data module's shared query.
 * Rechnungsgruppen buckets them by cost type, sorts each bucket and works out each position's net
 * and each rate's VAT in integer cents. Rechnungssumme adds the groups, and
 * RechnungsbetragSpeichern chains all three and updates the invoice row. Doubles become integers
 * only in the Cent helpers, and every later step stays in qint64.
 */
#include "billing/rules/Rechnungssummen.h"

#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"

#include <algorithm>
#include <cmath>
#include <map>



namespace Cent {

qint64 FromAmount(double Amount)
{
    // std::llround rounds halves away from zero, so 19.99 becomes 1999 and a negated amount maps
    // to exactly the negated cents.
    return std::llround(Amount * 100.0);
}

qint64 Thousandths(double Value)
{
    return std::llround(Value * 1000.0);
}

qint64 MulDivRound(qint64 A, qint64 B, qint64 Divisor)
{
    // The divisor is positive at every call here (1000 or 100000). The product must fit in qint64.
    const qint64 Product = A * B;
    // Integer division truncates toward zero. The check below then adds one unit away from zero
    // when the dropped part is at least half the divisor. Example: 1050 × 19000 / 100000 gives
    // product 19 950 000, quotient 199 and remainder 50 000; 2 × 50 000 ≥ 100 000, so the result
    // is 200. With −1050 the result is −200, so a cancellation's VAT mirrors the original exactly.
    qint64 Quotient = Product / Divisor;
    const qint64 Remainder = Product % Divisor;
    if (2 * (Remainder < 0 ? -Remainder : Remainder) >= Divisor)
        Quotient += Product < 0 ? -1 : 1;
    return Quotient;
}

double ToAmount(qint64 Cents)
{
    return double(Cents) / 100.0;
}

} // namespace Cent

qint64 TRechnungsposition::GesamtCent() const
{
    // Betrag in cents times the factor in thousandths, divided by 1000. Example: 35,00 at factor
    // 2,3 gives 3500 × 2300 / 1000 = 8050 cents.
    return Cent::MulDivRound(Cent::FromAmount(Betrag), Cent::Thousandths(Faktor), 1000);
}

std::vector<TRechnungsgruppe> Rechnungsgruppen(const std::vector<TRechnungsposition> &Positionen)
{
    // std::map keeps cost types in ascending id, which becomes the order of the returned groups.
    std::map<int, TRechnungsgruppe> Groups;
    for (const TRechnungsposition &Position : Positionen) {
        // operator[] creates an empty group on the first position of a cost type. The id is then
        // copied in because the default is 1.
        TRechnungsgruppe &Group = Groups[Position.KostenartengliederungsID];
        Group.KostenartengliederungsID = Position.KostenartengliederungsID;
        Group.Positionen.push_back(Position);
    }
    std::vector<TRechnungsgruppe> Result;
    for (auto &[ID, Group] : Groups) {
        std::stable_sort(Group.Positionen.begin(), Group.Positionen.end(),
                         [](const TRechnungsposition &A, const TRechnungsposition &B) {
                             // Positions without a date sort before every dated one. Positions on
                             // the same date, or with no date at all, sort by PositionsID.
                             if (A.Datum != B.Datum)
                                 return !A.Datum.isValid() || (B.Datum.isValid() && A.Datum < B.Datum);
                             return A.PositionsID < B.PositionsID;
                         });
        // Keyed by rate in thousandths, so the subtotal lines come out in ascending rate.
        std::map<qint64, qint64> NetByRate;
        for (const TRechnungsposition &Position : Group.Positionen) {
            const qint64 Net = Position.GesamtCent();
            Group.NettoCent += Net;
            // A null MwSt and a stored 0 both give rate 0. Either way the net still counts toward
            // the group's NettoCent.
            const qint64 Rate = Position.MwSt.isNull() ? 0 : Cent::Thousandths(Position.MwSt.toDouble());
            // Items without VAT carry no subtotal line.
            if (Rate != 0)
                NetByRate[Rate] += Net;
        }
        for (const auto &[Rate, Net] : NetByRate) {
            // The rate is in thousandths of a percent (19 % is 19000), so dividing by 100000
            // applies it as a fraction. VAT is rounded once per rate, not once per position.
            const qint64 Vat = Cent::MulDivRound(Net, Rate, 100000);
            Group.Zwischensummen.push_back({Rate, Net, Vat});
            Group.MwStCent += Vat;
        }
        // The group is moved out because the map is not used again.
        Result.push_back(std::move(Group));
    }
    return Result;
}

TRechnungssumme Rechnungssumme(const std::vector<TRechnungsgruppe> &Gruppen)
{
    // Invoice VAT is the sum of each group's rounded VAT, not VAT worked out on the whole net. An
    // empty group list gives 0 and 0.
    TRechnungssumme Summe;
    for (const TRechnungsgruppe &Gruppe : Gruppen) {
        Summe.NettoCent += Gruppe.NettoCent;
        Summe.MwStCent += Gruppe.MwStCent;
    }
    return Summe;
}

std::vector<TRechnungsposition> RechnungspositionenLesen(TADODatenModule &Daten, int RechnungsID)
{
    std::vector<TRechnungsposition> Positionen;
    TADOQuery *Pos = Daten.Query(QStringLiteral("Rechnungspositionen"));
    // The query object belongs to the data module and may still be open from another caller, so it
    // is closed before its parameters change and closed again after reading.
    Pos->Close();
    Pos->ParamByName("RechnungsID").SetValue(RechnungsID);
    Pos->ParamByName("KostenartengliederungsID").SetValue(QVariant());
    Pos->Open();
    for (Pos->First(); !Pos->Eof(); Pos->Next()) {
        TRechnungsposition P;
        P.PositionsID = Pos->FieldByName(QStringLiteral("PositionsID"))->AsInteger();
        P.RechnungsID = RechnungsID;
        const QVariant Kostenart = Pos->FieldByName(QStringLiteral("KostenartengliederungsID"))->Value();
        // A null cost type is read as 1, the same default the struct carries.
        P.KostenartengliederungsID = Kostenart.isNull() ? 1 : Kostenart.toInt();
        const TField *Datum = Pos->FieldByName(QStringLiteral("Datum"));
        // A null date stays an invalid QDate, which Rechnungsgruppen sorts first.
        P.Datum = Datum->IsNull() ? QDate() : Datum->AsDate();
        P.Verweis = Pos->FieldByName(QStringLiteral("Verweis"))->AsString();
        P.Beschreibung = Pos->FieldByName(QStringLiteral("Beschreibung"))->AsString();
        P.Faktor = Pos->FieldByName(QStringLiteral("Faktor"))->AsFloat();
        P.Einheit = Pos->FieldByName(QStringLiteral("Einheit"))->AsString();
        P.Betrag = Pos->FieldByName(QStringLiteral("Betrag"))->AsFloat();
        P.MwSt = Pos->FieldByName(QStringLiteral("MwSt"))->Value();
        Positionen.push_back(P);
    }
    Pos->Close();
    return Positionen;
}

TRechnungssumme RechnungsbetragSpeichern(TADODatenModule &Daten, int RechnungsID)
{
    const TRechnungssumme Summe = Rechnungssumme(RechnungspositionenLesen(Daten, RechnungsID));
    // Stored to the cent, not as the unrounded sum of products: the stored
    // amount is what the printed invoice and the accounting sums read back.
    TADOQuery Update(&Daten.ADOCKeloDaten());
    // A separate query on the module's connection, so the shared positions query is left
    // untouched.
    Update.SetSQL(QStringLiteral("UPDATE Rechnungen SET Rechnungen.Betrag=:Betrag, Rechnungen.MwSt=:MwSt "
                                 "WHERE Rechnungen.RechnungsID=:RechnungsID"));
    Update.ParamByName("Betrag").SetValue(Cent::ToAmount(Summe.NettoCent));
    Update.ParamByName("MwSt").SetValue(Cent::ToAmount(Summe.MwStCent));
    Update.ParamByName("RechnungsID").SetValue(RechnungsID);
    Update.ExecSQL();
    return Summe;
}
