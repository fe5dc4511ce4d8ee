#pragma once

#include "billing/rules/Rechnungssummen.h"

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

class TADOConnection;
class TDemoRandom;
class TInsertStatement;
class TADOQuery;

// Gathers a patient's billed items into invoices, one per quarter, and at
// the end writes all invoices in the order of their dates, numbered on from
// the last invoice of the file in the practice's numbering scheme. Betrag
// and MwSt of an invoice are the sums of its items by the program's one money
// rule (billing/rules/Rechnungssummen.h), to the cent, as the invoice window
// stores them; whether it is paid, still open or reminded follows from its
// age on the demo's reference day.
class TDemoInvoicer
{
public:
    struct TItem
    {
        qint64 positionsID;
        QDate datum;
        int kostenartengliederungsID;
        double faktor, betrag, mwSt;
    };
    struct TCounts
    {
        int invoices = 0, paid = 0, open = 0, reminded = 0;
    };

    TDemoInvoicer(TADOConnection &data, QDate today);
    ~TDemoInvoicer();

    // The items of one patient that are old enough to be billed.
    void addPatient(qint64 patientenID, const std::vector<TItem> &items);
    // Writes the invoices (and marks the patients with reminders for the
    // accounting overview).
    TCounts write(TDemoRandom &random);

private:
    struct TPlan
    {
        qint64 patientenID;
        QDate datum;
        std::vector<TRechnungsposition> items;
    };
    QString lastInvoiceNumber() const;

    TADOConnection &FData;
    QDate FToday;
    std::vector<TPlan> FPlans;
};
