#pragma once

#include <QDate>
#include <QString>
#include <algorithm>

class TADOConnection;
class TDemoCatalog;

// Fills a practice database with a believable, fully synthetic practice:
// patients with their appointments over its years, interviews with symptoms
// and findings, treatments with points and notes, billing items from the
// cost types, and invoices paid, open and reminded. The same seed and start
// day give the same practice, row for row.
//
//   TADOConnection daten;  daten.Open(".../KeloData.db");
//   TADOConnection lng;    lng.Open(".../DEU/KeloLng.db");
//   TDemoPracticeGenerator generator(daten, TDemoCatalog::read(daten, lng), {42, 500, QDate(2026, 1, 1)});
//   TDemoSummary summary = generator.run();   // one transaction: all or nothing
//
// The last year runs from `start`; its reference day ("today" of the demo) is
// 11 months later: appointments up to then have their records and bills,
// later ones are still planned. Invoices are numbered on from the file's last
// one. A larger practice has a longer past, as a real one has: about
// NewPatientsPerYear patients join each year, up to MaxYears, so that the
// appointments, treatments and invoices of a large practice lie over many
// years (a practice of 100,000 patients looks back on twenty), each patient's
// along the time after joining.
struct TDemoOptions
{
    static constexpr int NewPatientsPerYear = 5000;
    static constexpr int MaxYears = 30;

    quint64 seed = 1;
    int patients = 100;
    QDate start;
    int years = 0;  // 0: from the number of patients

    int historyYears() const
    {
        if (years > 0)
            return years;
        return std::clamp((patients + NewPatientsPerYear - 1) / NewPatientsPerYear, 1, 20);
    }
    QDate first() const { return start.addYears(1 - historyYears()); }
    QDate today() const { return start.addMonths(11); }
    QDate end() const { return start.addYears(1).addDays(-1); }
};

struct TDemoSummary
{
    int patients = 0, appointments = 0, interviews = 0, findings = 0, treatments = 0, treatmentPoints = 0, items = 0;
    int invoices = 0, paidInvoices = 0, openInvoices = 0, remindedInvoices = 0;

    QString text() const;  // one German line per kind of row
};

class TDemoPracticeGenerator
{
public:
    static constexpr int MinPatients = 10;
    static constexpr int MaxPatients = 100000;

    TDemoPracticeGenerator(TADOConnection &data, const TDemoCatalog &catalog, const TDemoOptions &options);

    TDemoSummary run();

    // The number of patients a file holds already (the tool refuses to add a
    // demo practice to real patients unless told to).
    static int existingPatients(TADOConnection &data);

private:
    TADOConnection &FData;
    const TDemoCatalog &FCatalog;
    TDemoOptions FOptions;
};
