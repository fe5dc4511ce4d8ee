#pragma once

#include <QDate>
#include <QString>

class TADOConnection;
class TDemoCatalog;

// Fills a practice database with a believable, fully synthetic practice:
// patients with their appointments over one year, interviews with symptoms
// and findings, treatments with points and notes, billing items from the
// cost types, and invoices paid, open and reminded. The same seed and start
// day give the same practice, row for row.
//
//   TADOConnection daten;  daten.Open(".../KeloData.db");
//   TADOConnection lng;    lng.Open(".../DEU/KeloLng.db");
//   TDemoPracticeGenerator generator(daten, TDemoCatalog::read(daten, lng), {42, 500, QDate(2026, 1, 1)});
//   TDemoSummary summary = generator.run();   // one transaction: all or nothing
//
// The year runs from `start`; its reference day ("today" of the demo) is 11
// months later: appointments up to then have their records and bills, later
// ones are still planned. Invoices are numbered on from the file's last one.
struct TDemoOptions
{
    quint64 seed = 1;
    int patients = 100;
    QDate start;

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
