/*
 * Fills a practice file with an invented practice inside one transaction. run checks the options,
 * then inserts each patient and lets one shared TPatientHistory write that patient's appointments,
 * interviews, findings, treatments, points and billing items. The items old enough to bill go to
 * the TDemoInvoicer. Practice meetings follow, and at the end the invoicer writes every invoice. A
 * single TDemoRandom seeded from the options drives every draw in a fixed order, so the same
 * options and catalog give the same data. TDemoSummary counts what was written. Any exception
 * rolls the transaction back and is rethrown.
 */
#include "tools/demodata/DemoPracticeGenerator.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "core/KeloDateTime.h"
#include "tools/demodata/DemoCatalog.h"
#include "tools/demodata/DemoDataError.h"
#include "tools/demodata/DemoInvoicer.h"
#include "tools/demodata/DemoNames.h"
#include "tools/demodata/DemoPatientFactory.h"
#include "tools/demodata/DemoRandom.h"
#include "tools/demodata/InsertStatement.h"
#include "tools/demodata/StoredSelection.h"

#include <QTime>
#include <algorithm>
#include <map>
#include <set>

namespace {

// Appointment bits (Einzeltermine.Flag) and attachment bits (Referenziert).
constexpr int FlagDiagnose = 1, FlagTherapie = 2, FlagRechnung = 4, FlagSonstiges = 8;
// Bits of Einzeltermine.Referenziert, set only when the record was really written, so a visit can
// carry a flag without its record.
constexpr int HasInterview = 1, HasTreatment = 2;
// The appointment assistant's default colour ("Terminfarbe").
constexpr int DefaultColour = 15780518;
// Colour of the practice meetings, which keeps them apart from patient visits drawn in
// DefaultColour.
constexpr int MeetingColour = 0x0080C0FF;
// Items of the last days before the reference day are not invoiced yet.
constexpr int DaysBeforeBilling = 10;
// The share of patients of a practice with a past of several years who come
// back for another course of treatment (again and again with this chance).
constexpr double ReturnChance = 0.3;

QVariant day(const QDate &date) { return KeloDateTime::fromDate(date); }
QVariant time(const QTime &time) { return KeloDateTime::fromTime(time); }
// Empty strings are stored as Null instead of empty text.
QVariant textOrNull(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// Moves a Saturday or Sunday forward to the next Monday; weekdays stay as they are.
QDate nextWeekday(QDate date)
{
    while (date.dayOfWeek() > 5)
        date = date.addDays(1);
    return date;
}

// The prepared statements of all rows a patient's history consists of.
struct TPracticeStatements
{
    // The column lists fix the order of values in every insert call on these statements; callers
    // must pass values in exactly this order.
    explicit TPracticeStatements(TADOConnection &data)
        : patients(data, QStringLiteral("Patienten"),
                   {"Anrede", "Vorname", "Zweitname", "Nachname", "Geburtsdatum", "Geschlecht", "Strasse", "Postleitzahl",
                    "Wohnort", "Bundesland", "Land", "TelefonPrivat", "TelefonMobil", "emailAdresse", "Briefanrede",
                    "Krankenkasse", "KrankenkasseVersNr", "Abrechnungsfaktor"}),
          appointments(data, QStringLiteral("Einzeltermine"),
                       {"PatientenID", "BeginnDatum", "BeginnUhrzeit", "EndDatum", "EndUhrzeit", "Farbe", "Flag", "Notiz",
                        "Referenziert"}),
          interviews(data, QStringLiteral("Befragungen"), {"EinzelterminID", "Beschreibung", "SymptomIDList"}),
          findings(data, QStringLiteral("Befragungsbefunde"), {"BefragungsID", "RubrikID", "Befund"}),
          treatments(data, QStringLiteral("Behandlungen"), {"EinzelterminID", "Beschreibung"}),
          treatmentNotes(data, QStringLiteral("Behandlungsinformationen"), {"BehandlungsID", "RubrikID", "Information"}),
          treatmentPoints(data, QStringLiteral("Behandlungspunkte"), {"BehandlungsID", "PunktID", "Status"}),
          items(data, QStringLiteral("Rechnungspositionen"),
                {"KostenartengliederungsID", "BefragungsID", "BehandlungsID", "EinzelterminID", "PatientenID", "Verweis",
                 "Datum", "Beschreibung", "Faktor", "Einheit", "Betrag", "MwSt"})
    {
    }

    TInsertStatement patients, appointments, interviews, findings, treatments, treatmentNotes, treatmentPoints, items;
};

// One patient's time in the practice: the visits, what was recorded at
// them and what was billed.
class TPatientHistory
{
public:
    // Holds only references: statements, catalog, options, random source, summary and booking map
    // must outlive it. One object serves every patient, and write resets the per-patient state.
    TPatientHistory(TPracticeStatements &statements, const TDemoCatalog &catalog, const TDemoOptions &options,
                    TDemoRandom &random, TDemoSummary &summary, std::map<QDate, std::vector<QTime>> &booked)
        : S(statements), FCatalog(catalog), FOptions(options), R(random), FSummary(summary), FBooked(booked)
    {
    }

    // Returns the items old enough to be invoiced.
    // Index: the patient's place in the order of joining (0 for the first).
    std::vector<TDemoInvoicer::TItem> write(qint64 patientenID, int index, const TDemoPatient &patient);

private:
    struct TVisit
    {
        QDate date;
        QTime begin, end;
        // Bits of FlagDiagnose, FlagTherapie, FlagRechnung or FlagSonstiges.
        int flag;
    };
    std::vector<TVisit> planVisits(int index);
    void planCourse(QDate date, std::vector<TVisit> &visits);
    QTime startTime(const QDate &date);
    void writeInterview(qint64 einzelterminID, const TVisit &visit, bool first);
    void writeTreatment(qint64 einzelterminID, const TVisit &visit);
    void bill(TDemoCatalog::TBilledKind kind, qint64 id, const QDate &date);

    TPracticeStatements &S;
    const TDemoCatalog &FCatalog;
    const TDemoOptions &FOptions;
    TDemoRandom &R;
    TDemoSummary &FSummary;
    // Start times already taken per day, shared by all patients, so a later patient's visit can
    // run beside an earlier one's.
    std::map<QDate, std::vector<QTime>> &FBooked;
    // The one or two catalog patterns this patient presents; their symptoms and points feed every
    // interview and treatment.
    std::vector<const TDemoCatalog::TPattern *> FPatterns;
    // The patient's billing factor, Null when the cost type's own factor applies.
    QVariant FFactor;
    // Items old enough to invoice, collected by bill and returned by write.
    std::vector<TDemoInvoicer::TItem> FBillable;
};

std::vector<TDemoInvoicer::TItem> TPatientHistory::write(qint64 patientenID, int index, const TDemoPatient &patient)
{
    // Reset here because the same history object is reused for every patient.
    FFactor = patient.abrechnungsfaktor;
    FBillable.clear();
    FPatterns.clear();
    const auto &patterns = FCatalog.patterns();
    // Two patterns with chance 0.3, else one; distinctIndexes keeps them apart.
    for (int index : R.distinctIndexes(static_cast<int>(patterns.size()), R.chance(0.3) ? 2 : 1))
        FPatterns.push_back(&patterns[static_cast<size_t>(index)]);

    const std::vector<TVisit> visits = planVisits(index);
    bool firstInterview = true;
    QDate lastPast;
    for (const TVisit &visit : visits) {
        // Visits after the reference day are booked appointments only: they get no interview, no
        // treatment and no bill.
        const bool past = visit.date <= FOptions.today();
        // Now and then a visit stays without its record (forgotten, or the
        // patient did not come): the flag is set, Referenziert is not.
        const bool interview = past && (visit.flag & FlagDiagnose) && R.chance(0.96);
        const bool treatment = past && (visit.flag & FlagTherapie) && R.chance(0.96);
        const int referenziert = (interview ? HasInterview : 0) | (treatment ? HasTreatment : 0);
        const qint64 einzelterminID =
            S.appointments.insert({patientenID, day(visit.date), time(visit.begin), day(visit.date), time(visit.end), DefaultColour,
                                   visit.flag, textOrNull(R.pick(DemoNames::appointmentNotes())), referenziert});
        ++FSummary.appointments;
        if (interview) {
            writeInterview(einzelterminID, visit, firstInterview);
            firstInterview = false;
        }
        if (treatment)
            writeTreatment(einzelterminID, visit);
        // Visits flagged Rechnung bill the appointment itself; any other past visit does so with
        // chance 0.04.
        if (past && ((visit.flag & FlagRechnung) || R.chance(0.04)))
            bill(TDemoCatalog::Appointment, einzelterminID, visit.date);
        if (past)
            lastPast = visit.date;
    }
    // With chance 0.15 one patient-level item dated on the last past visit; a patient with no past
    // visit gets none.
    if (lastPast.isValid() && R.chance(0.15))
        bill(TDemoCatalog::Patient, patientenID, lastPast);
    return FBillable;
}

std::vector<TPatientHistory::TVisit> TPatientHistory::planVisits(int index)
{
    const QDate end = FOptions.end();
    std::vector<TVisit> visits;
    // A one-year practice gets a single course per patient, starting on a weekday from start until
    // two weeks before the end, which leaves room for the first visits.
    if (FOptions.historyYears() == 1) {
        const QDate start = FOptions.start;
        const int span = static_cast<int>(start.daysTo(end));
        planCourse(nextWeekday(start.addDays(R.between(0, span - 14))), visits);
        return visits;
    }
    // Patients join in the order of their keys, evenly over the practice's
    // years, so that the key order is the order of the first visits as in a
    // practice that has grown.
    const QDate first = FOptions.first();
    // E.g. a span of 1000 days and 200 patients: patient 50 joins 1000 * 50 / 200 = 250 days after
    // the first day, plus 0 to 5 days.
    const qint64 span = first.daysTo(end) - 14, patients = FOptions.patients;
    const qint64 joined = span * index / patients + R.between(0, static_cast<int>(span / patients));
    planCourse(nextWeekday(first.addDays(joined)), visits);
    // Some come back, months or years later, for another course.
    while (!visits.empty() && R.chance(ReturnChance)) {
        const QDate again = nextWeekday(visits.back().date.addDays(R.between(120, 1500)));
        if (again > end)
            break;
        planCourse(again, visits);
    }
    return visits;
}

// A course of treatment: a first visit with an interview, then visits every
// one to three weeks.
void TPatientHistory::planCourse(QDate date, std::vector<TVisit> &visits)
{
    const QDate end = FOptions.end();
    // 1 to 4 visits, plus 0 to 7 more with chance 0.6, so 1 to 11; visits that would fall after
    // the end are dropped.
    const int count = 1 + R.between(0, 3) + (R.chance(0.6) ? R.between(0, 7) : 0);
    for (int i = 0; i < count && date <= end; ++i) {
        TVisit visit;
        visit.date = date;
        // The first visit always carries an interview; later ones are treatments, every fourth (i
        // = 4, 8) with an interview, and with chance 0.04 a visit of another kind.
        if (i == 0)
            visit.flag = R.chance(0.4) ? FlagDiagnose | FlagTherapie : FlagDiagnose;
        else if (R.chance(0.04))
            visit.flag = FlagSonstiges;
        else
            visit.flag = i % 4 == 0 ? FlagDiagnose | FlagTherapie : FlagTherapie;
        if (R.chance(0.05))
            visit.flag |= FlagRechnung;
        visit.begin = startTime(date);
        // Visits with an interview last 45 or 60 minutes, the others 30 or 45.
        const int minutes = (visit.flag & FlagDiagnose) ? R.between(3, 4) * 15 : R.between(2, 3) * 15;
        visit.end = visit.begin.addSecs(minutes * 60);
        visits.push_back(visit);
        // The next visit comes 5 to 21 days later, moved off the weekend.
        date = nextWeekday(date.addDays(R.between(5, 21)));
    }
}

QTime TPatientHistory::startTime(const QDate &date)
{
    // operator[] makes an empty list for a day not seen before.
    std::vector<QTime> &taken = FBooked[date];
    // Two treatment rooms: a visit often runs beside one already booked that day.
    QTime begin = !taken.empty() && R.chance(0.3) ? R.pick(taken) : QTime(R.between(8, 17), R.between(0, 3) * 15);
    taken.push_back(begin);
    return begin;
}

void TPatientHistory::writeInterview(qint64 einzelterminID, const TVisit &visit, bool first)
{
    const auto &descriptions = DemoNames::interviewDescriptions();
    // A patient's first interview always gets the first description; later ones draw from the
    // rest.
    const QString beschreibung = first ? descriptions.front() : descriptions[static_cast<size_t>(R.between(1, static_cast<int>(descriptions.size()) - 1))];
    std::set<int> symptoms;
    // With chance 0.04 no symptoms are recorded; an empty formatted list is then stored as Null.
    if (!R.chance(0.04)) {
        for (const TDemoCatalog::TPattern *pattern : FPatterns)
            for (int index : R.distinctIndexes(static_cast<int>(pattern->symptoms.size()), R.between(2, 6)))
                symptoms.insert(pattern->symptoms[static_cast<size_t>(index)]);
        if (R.chance(0.3))
            symptoms.insert(R.pick(FCatalog.symptoms()));
    }
    const QByteArray stored = StoredSelection::format({symptoms.begin(), symptoms.end()});
    const qint64 befragungsID =
        S.interviews.insert({einzelterminID, beschreibung, stored.isEmpty() ? QVariant() : QVariant(stored)});
    ++FSummary.interviews;

    // Each text goes into the rubric it describes; rubrics the language
    // database lacks get none.
    std::vector<const DemoNames::TRubricTexts *> rubrics;
    for (const DemoNames::TRubricTexts &entry : DemoNames::findings())
        if (std::find(FCatalog.findingRubrics().begin(), FCatalog.findingRubrics().end(), entry.rubrikID) !=
            FCatalog.findingRubrics().end())
            rubrics.push_back(&entry);
    // First interviews fill 3 or 4 rubrics, later ones 1 or 2, capped at the rubrics the catalog
    // has.
    const int count = std::min(first ? R.between(3, 4) : R.between(1, 2), static_cast<int>(rubrics.size()));
    for (int index : R.distinctIndexes(static_cast<int>(rubrics.size()), count)) {
        const DemoNames::TRubricTexts &entry = *rubrics[static_cast<size_t>(index)];
        S.findings.insert({befragungsID, entry.rubrikID, R.pick(entry.texts)});
        ++FSummary.findings;
    }
    // Every written interview produces one billing item.
    bill(TDemoCatalog::Questionnaire, befragungsID, visit.date);
}

void TPatientHistory::writeTreatment(qint64 einzelterminID, const TVisit &visit)
{
    const qint64 behandlungsID = S.treatments.insert({einzelterminID, R.pick(DemoNames::treatmentDescriptions())});
    ++FSummary.treatments;

    std::set<int> points;
    for (const TDemoCatalog::TPattern *pattern : FPatterns)
        for (int index : R.distinctIndexes(static_cast<int>(pattern->points.size()), R.between(3, 6)))
            points.insert(pattern->points[static_cast<size_t>(index)]);
    // A term without proposed points still gets a believable handful.
    const bool few = points.size() < 3;
    const int extra = R.between(few ? 3 : 0, few ? 5 : 2);
    for (int i = 0; i < extra; ++i)
        points.insert(R.pick(FCatalog.points()));
    for (int punktID : points) {
        // Null = needled without a method, 1 sedate, 2 tonify, 3 moxibustion.
        const double roll = R.unit();
        // Null with chance 0.55, 1 with 0.15, 2 with 0.2 and 3 with 0.1.
        const QVariant status = roll < 0.55 ? QVariant() : roll < 0.7 ? QVariant(1) : roll < 0.9 ? QVariant(2) : QVariant(3);
        S.treatmentPoints.insert({behandlungsID, punktID, status});
        ++FSummary.treatmentPoints;
    }

    const auto &rubrics = FCatalog.treatmentRubrics();
    const auto &texts = DemoNames::treatmentNotes();
    for (int index : R.distinctIndexes(static_cast<int>(rubrics.size()), R.between(1, 2))) {
        // Rubrics beyond the note lists reuse the last list.
        const auto &list = texts[std::min(static_cast<size_t>(index), texts.size() - 1)];
        S.treatmentNotes.insert({behandlungsID, rubrics[static_cast<size_t>(index)], R.pick(list)});
    }
    bill(TDemoCatalog::Treatment, behandlungsID, visit.date);
    // With chance 0.3 a treatment is billed twice, as two items.
    if (R.chance(0.3))
        bill(TDemoCatalog::Treatment, behandlungsID, visit.date);
}

void TPatientHistory::bill(TDemoCatalog::TBilledKind kind, qint64 id, const QDate &date)
{
    const TDemoCatalog::TCostType &cost = R.pick(FCatalog.costTypes(kind));
    // Exactly one link column names the billed object.
    QVariant links[4];
    // kind serves as the index, so the TBilledKind values must lie in 0 to 3; the columns of the
    // other kinds stay Null.
    links[kind] = id;
    // Priced as the billing window prices a new item: the patient's billing
    // factor multiplies fees, never the quantity of goods.
    const TPositionspreis preis =
        Positionspreis(cost.spalte, FFactor.isValid() ? FFactor.toDouble() : 0.0, cost.faktor, cost.betrag);
    const double faktor = preis.Faktor.toDouble(), betrag = preis.Betrag.toDouble();
    const qint64 positionsID =
        S.items.insert({cost.kostenartengliederungsID, links[TDemoCatalog::Questionnaire], links[TDemoCatalog::Treatment],
                        links[TDemoCatalog::Appointment], links[TDemoCatalog::Patient], cost.verweis, day(date), cost.beschreibung,
                        faktor, textOrNull(cost.einheit), betrag, cost.mwSt});
    ++FSummary.items;
    // Now and then an item waits for its invoice; one older than a year the
    // practice has almost always billed by now.
    const qint64 age = date.daysTo(FOptions.today());
    // Items under 10 days old are never invoiced yet; older ones are held back with chance 0.03,
    // after a year with 0.002.
    if (age >= DaysBeforeBilling && R.chance(age > 365 ? 0.998 : 0.97))
        FBillable.push_back({positionsID, date, cost.kostenartengliederungsID, faktor, betrag, cost.mwSt});
}

void writePracticeMeetings(TADOConnection &data, const TDemoOptions &options, TDemoRandom &random, TDemoSummary &summary)
{
    TInsertStatement meetings(data, QStringLiteral("Einzeltermine"),
                              {"PatientenID", "BeginnDatum", "BeginnUhrzeit", "EndDatum", "EndUhrzeit", "Farbe", "Flag", "Notiz",
                               "Referenziert"});
    // Every 28 days from a random day in the first week, moved off the weekend, 12:30 to 13:30,
    // with no patient and nothing referenced.
    for (QDate date = nextWeekday(options.first().addDays(random.between(0, 6))); date <= options.end();
         date = nextWeekday(date.addDays(28))) {
        const QTime begin(12, 30);
        meetings.insert({QVariant(), day(date), time(begin), day(date), time(begin.addSecs(3600)), MeetingColour, FlagSonstiges,
                         random.pick(DemoNames::practiceMeetings()), 0});
        ++summary.appointments;
    }
}

} // namespace

// German one-line report of everything run wrote.
QString TDemoSummary::text() const
{
    return QStringLiteral("%1 Patienten, %2 Termine, %3 Befragungen mit %4 Befunden, %5 Behandlungen mit %6 Punkten, "
                          "%7 Rechnungspositionen, %8 Rechnungen (%9 bezahlt, %10 offen, %11 gemahnt)")
        .arg(patients).arg(appointments).arg(interviews).arg(findings).arg(treatments).arg(treatmentPoints).arg(items)
        .arg(invoices).arg(paidInvoices).arg(openInvoices).arg(remindedInvoices);
}

TDemoPracticeGenerator::TDemoPracticeGenerator(TADOConnection &data, const TDemoCatalog &catalog, const TDemoOptions &options)
    : FData(data), FCatalog(catalog), FOptions(options)
{
}

// Counts the Patienten rows already in the file.
int TDemoPracticeGenerator::existingPatients(TADOConnection &data)
{
    TADOQuery query(&data);
    query.SetSQL(QStringLiteral("SELECT Count(*) FROM Patienten"), TSqlDialect::SQLite);
    query.Open();
    return query.Fields(0)->AsInteger();
}

TDemoSummary TDemoPracticeGenerator::run()
{
    // All checks run before BeginTrans, so invalid options leave the file untouched.
    if (FOptions.patients < MinPatients || FOptions.patients > MaxPatients)
        throw EDemoDataError(QStringLiteral("Die Zahl der Patienten muss zwischen %1 und %2 liegen, nicht %3.")
                                 .arg(MinPatients).arg(MaxPatients).arg(FOptions.patients));
    if (!FOptions.start.isValid())
        throw EDemoDataError(QStringLiteral("Der Anfangstag der Demo-Praxis fehlt."));
    if (FOptions.years < 0 || FOptions.years > TDemoOptions::MaxYears)
        throw EDemoDataError(QStringLiteral("Die Zahl der Jahre muss zwischen 1 und %1 liegen, nicht %2.")
                                 .arg(TDemoOptions::MaxYears).arg(FOptions.years));

    TDemoSummary summary;
    // Seeded once; every draw below depends on the order of the calls.
    TDemoRandom random(FOptions.seed);
    FData.BeginTrans();
    try {
        TPracticeStatements statements(FData);
        TDemoPatientFactory factory(FOptions.today());
        TDemoInvoicer invoicer(FData, FOptions.today());
        // Shared by all patients, so their visits can share rooms on the same day.
        std::map<QDate, std::vector<QTime>> booked;
        TPatientHistory history(statements, FCatalog, FOptions, random, summary, booked);
        // i is the order of joining that planVisits spreads the patients by; rows are inserted in
        // this same order.
        for (int i = 0; i < FOptions.patients; ++i) {
            const TDemoPatient p = factory.make(random);
            const qint64 patientenID = statements.patients.insert(
                {textOrNull(p.anrede), p.vorname, textOrNull(p.zweitname), p.nachname, day(p.geburtsdatum), p.geschlecht,
                 p.strasse, p.postleitzahl, p.wohnort, p.bundesland, p.land, p.telefonPrivat, textOrNull(p.telefonMobil),
                 textOrNull(p.emailAdresse), p.briefanrede, p.krankenkasse, p.krankenkasseVersNr, p.abrechnungsfaktor});
            ++summary.patients;
            invoicer.addPatient(patientenID, history.write(patientenID, i, p));
        }
        // Meetings and invoices come after all patients, so the invoicer can sort and number the
        // invoices of every patient together.
        writePracticeMeetings(FData, FOptions, random, summary);
        const TDemoInvoicer::TCounts counts = invoicer.write(random);
        summary.invoices = counts.invoices;
        summary.paidInvoices = counts.paid;
        summary.openInvoices = counts.open;
        summary.remindedInvoices = counts.reminded;
        FData.CommitTrans();
    } catch (...) {
        FData.RollbackTrans();
        throw;
    }
    return summary;
}
