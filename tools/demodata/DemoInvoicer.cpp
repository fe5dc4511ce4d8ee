/*
 * Collects each patient's billable items into one invoice plan per calendar quarter, then writes
 * all plans as rows of Rechnungen and links every item to its invoice. addPatient is called once
 * per patient and only adds to FPlans. write then sorts FPlans by invoice date and numbers the
 * invoices on from the table's last number. It draws each invoice's paid, reminded or open state
 * from its age on FToday, and clears the plans. Patients with a reminded, unpaid invoice get a row
 * in Patientenauswahlen.
 */
#include "tools/demodata/DemoInvoicer.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "core/KeloDateTime.h"
#include "tools/demodata/DemoNames.h"
#include "tools/demodata/DemoRandom.h"
#include "tools/demodata/InsertStatement.h"
#include "tools/demodata/InvoiceNumber.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// A practice that starts numbering sets its first number by hand; this is
// the number before the demo practice's first one.
const QString NumberBeforeFirst = QStringLiteral("RE-000000");
// Auswahl value under which write stores every patient who got a reminded, unpaid invoice.
constexpr int AccountingSelection = 2;

// The days after the invoice date on which the reminders go out.
constexpr int FirstReminder = 30, SecondReminder = 51, ThirdReminder = 72;

QVariant day(const QDate &date) { return KeloDateTime::fromDate(date); }

} // namespace

// today is the reference day: invoice dates are capped at it and every invoice's age is counted up
// to it.
TDemoInvoicer::TDemoInvoicer(TADOConnection &data, QDate today) : FData(data), FToday(today) {}

TDemoInvoicer::~TDemoInvoicer() = default;

void TDemoInvoicer::addPatient(qint64 patientenID, const std::vector<TItem> &items)
{
    // Keyed by year * 4 + quarter index, so items of one quarter share a plan and the map runs in
    // calendar order; e.g. 10 May 2023 gives 2023 * 4 + 1 = 8093.
    std::map<int, TPlan> quarters;
    for (const TItem &item : items) {
        TPlan &plan = quarters[item.datum.year() * 4 + (item.datum.month() - 1) / 3];
        plan.patientenID = patientenID;
        TRechnungsposition position;
        position.PositionsID = static_cast<int>(item.positionsID);
        position.KostenartengliederungsID = item.kostenartengliederungsID;
        position.Datum = item.datum;
        position.Faktor = item.faktor;
        position.Betrag = item.betrag;
        position.MwSt = item.mwSt;
        plan.items.push_back(position);
        // A default QDate is invalid and compares below every valid date, so the first item sets
        // the plan date and later items can only raise it to the last treated day.
        plan.datum = std::max(plan.datum, item.datum);
    }
    for (auto &[quarter, plan] : quarters) {
        // The invoice is dated a week after the last item but never after today; e.g. last item on
        // 3 March with today 6 March gives 6 March.
        plan.datum = std::min(plan.datum.addDays(7), FToday);
        FPlans.push_back(std::move(plan));
    }
}

QString TDemoInvoicer::lastInvoiceNumber() const
{
    // The number of the row that comes last in the table, as the program reads it.
    TADOQuery query(&FData);
    query.SetSQL(QStringLiteral("SELECT Rechnungsnummer FROM Rechnungen ORDER BY RechnungsID DESC LIMIT 1"), TSqlDialect::SQLite);
    query.Open();
    // With no invoice yet, numbering starts from NumberBeforeFirst, so the first demo invoice gets
    // whatever InvoiceNumber::next makes of it.
    return query.Eof() ? NumberBeforeFirst : query.Fields(0)->AsString();
}

TDemoInvoicer::TCounts TDemoInvoicer::write(TDemoRandom &random)
{
    // stable_sort keeps the join order of patients among invoices of the same day, so numbers rise
    // with the date and a seed always yields the same numbering.
    std::stable_sort(FPlans.begin(), FPlans.end(), [](const TPlan &a, const TPlan &b) { return a.datum < b.datum; });
    TInsertStatement invoices(FData, QStringLiteral("Rechnungen"),
                              {"PatientenID", "Rechnungsnummer", "Rechnungsdatum", "Zahlungsdatum", "Zahlungsart", "Betrag",
                               "MwSt", "Anzahlung", "DatumErsteMahnung", "DatumZweiteMahnung", "DatumDritteMahnung"});
    // Prepared once and run for every item: it stores the new invoice's key in each of its
    // positions.
    TADOQuery link(&FData);
    link.SetSQL(QStringLiteral("UPDATE Rechnungspositionen SET RechnungsID=:RechnungsID WHERE PositionsID=:PositionsID"),
                TSqlDialect::SQLite);
    link.Prepare();

    TCounts counts;
    // A set, so a patient with several reminded invoices is selected only once.
    std::set<qint64> remindedPatients;
    QString number = lastInvoiceNumber();
    for (const TPlan &plan : FPlans) {
        number = InvoiceNumber::next(number);
        const int age = static_cast<int>(plan.datum.daysTo(FToday));
        // What a practice has not been paid within a year it has mostly
        // written off or collected: old years keep only a rare open invoice.
        const double paidChance = age > 365 ? 0.995 : age > 60 ? 0.92 : age > 21 ? 0.7 : 0.25;
        QVariant paidOn, paidBy, reminders[3];
        // Invoices up to two days old stay unpaid. Payment falls 2 to min(age, 60) days after the
        // invoice date, so it is never after today. E.g. age 40 allows 2..40, and a draw of 35
        // sets only the first reminder, on day 30.
        if (age > 2 && random.chance(paidChance)) {
            const int after = random.between(2, std::min(age, 60));
            paidOn = day(plan.datum.addDays(after));
            paidBy = random.pick(DemoNames::paymentKinds());
            if (after > FirstReminder)
                reminders[0] = day(plan.datum.addDays(FirstReminder));
            if (after > SecondReminder)
                reminders[1] = day(plan.datum.addDays(SecondReminder));
            ++counts.paid;
        } else if (age > FirstReminder && random.chance(0.85)) {
            reminders[0] = day(plan.datum.addDays(FirstReminder));
            if (age > SecondReminder)
                reminders[1] = day(plan.datum.addDays(SecondReminder));
            if (age > ThirdReminder)
                reminders[2] = day(plan.datum.addDays(ThirdReminder));
            remindedPatients.insert(plan.patientenID);
            ++counts.reminded;
        } else {
            ++counts.open;
        }
        // Netto and MwSt are summed in cents by the shared rule and turned back into amounts for
        // the columns; the down payment is always 0.
        const TRechnungssumme sum = Rechnungssumme(plan.items);
        const qint64 rechnungsID =
            invoices.insert({plan.patientenID, number, day(plan.datum), paidOn, paidBy, Cent::ToAmount(sum.NettoCent),
                             Cent::ToAmount(sum.MwStCent), 0.0, reminders[0], reminders[1], reminders[2]});
        for (const TRechnungsposition &item : plan.items) {
            link.Parameters().SetValues(QStringLiteral("RechnungsID"), rechnungsID);
            link.Parameters().SetValues(QStringLiteral("PositionsID"), item.PositionsID);
            link.ExecSQL();
        }
        ++counts.invoices;
    }

    TInsertStatement selection(FData, QStringLiteral("Patientenauswahlen"), {"Auswahl", "PatientenID"});
    for (qint64 patient : remindedPatients)
        selection.insert({AccountingSelection, patient});
    // Clearing lets the invoicer be filled and written again without writing old plans a second
    // time.
    FPlans.clear();
    return counts;
}
