/*
 * Turns the demo generator's arguments into a TDemoCommandLine holding the options, the --force
 * flag, the data file and the language file. Problems are not thrown: the first one is stored in
 * `error` and parsing stops there. Once the databases are opened, checkFiles reads each file's
 * identification from EboSysDB and throws EDemoDataError if it is not the expected kind.
 */
#include "tools/demodata/DemoCommandLine.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/Field.h"
#include "tools/demodata/DemoDataError.h"

#include <QFileInfo>

TDemoCommandLine TDemoCommandLine::parse(const QStringList &arguments, const QDate &today)
{
    TDemoCommandLine call;
    const QDate month(today.year(), today.month(), 1);
    // The default start is the first day of the month eleven months back, so any day in December
    // gives the first of January of the same year. An explicit --start replaces it.
    call.options.start = month.addMonths(-11);
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // These options always consume the next argument, even one beginning with "--".
        const bool takesValue = argument == QLatin1String("--seed") || argument == QLatin1String("--patients") ||
                                argument == QLatin1String("--start") || argument == QLatin1String("--lng") ||
                                argument == QLatin1String("--jahre");
        if (argument == QLatin1String("--force")) {
            call.force = true;
            continue;
        }
        if (!takesValue) {
            // Any other "--" word is an error. Everything else is taken as a database file.
            if (argument.startsWith(QLatin1String("--"))) {
                call.error = QStringLiteral("Unbekannte Option \u201E%1\u201C.").arg(argument);
                return call;
            }
            files << argument;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            call.error = QStringLiteral("Nach \u201E%1\u201C fehlt der Wert.").arg(argument);
            return call;
        }
        const QString value = arguments.at(++i);
        bool ok = true;
        if (argument == QLatin1String("--seed")) {
            // A negative or non-numeric seed fails conversion.
            call.options.seed = value.toULongLong(&ok);
        } else if (argument == QLatin1String("--patients")) {
            call.options.patients = value.toInt(&ok);
            // Out-of-range counts are reported with the same message as non-numeric ones.
            ok = ok && call.options.patients >= TDemoPracticeGenerator::MinPatients &&
                 call.options.patients <= TDemoPracticeGenerator::MaxPatients;
        } else if (argument == QLatin1String("--start")) {
            // Expects an ISO date, YYYY-MM-DD.
            call.options.start = QDate::fromString(value, Qt::ISODate);
            ok = call.options.start.isValid();
        } else if (argument == QLatin1String("--jahre")) {
            call.options.years = value.toInt(&ok);
            ok = ok && call.options.years >= 1 && call.options.years <= TDemoOptions::MaxYears;
        } else {
            // The only option left to reach this branch is --lng.
            call.languageFile = value;
        }
        if (!ok) {
            call.error = argument == QLatin1String("--patients")
                             ? QStringLiteral("Die Zahl der Patienten muss zwischen %1 und %2 liegen, nicht \u201E%3\u201C.")
                                   .arg(TDemoPracticeGenerator::MinPatients).arg(TDemoPracticeGenerator::MaxPatients).arg(value)
                         : argument == QLatin1String("--jahre")
                             ? QStringLiteral("Die Zahl der Jahre muss zwischen 1 und %1 liegen, nicht \u201E%2\u201C.")
                                   .arg(TDemoOptions::MaxYears).arg(value)
                             : QStringLiteral("\u201E%1\u201C ist kein g\u00FCltiger Wert f\u00FCr %2.").arg(value, argument);
            return call;
        }
    }
    // Exactly one positional argument is allowed, with a separate message for none and for too
    // many.
    if (files.size() != 1) {
        call.error = files.isEmpty() ? QStringLiteral("Die Praxisdatenbank (KeloData.db) fehlt.")
                                     : QStringLiteral("Nur eine Praxisdatenbank angeben.");
        return call;
    }
    call.dataFile = files.front();
    if (call.languageFile.isEmpty())
        call.languageFile = QFileInfo(call.dataFile).absolutePath() + QStringLiteral("/DEU/KeloLng.db");
    return call;
}

QString TDemoCommandLine::usage()
{
    return QStringLiteral("Aufruf: kelo-demodata [--seed S] [--patients N] [--start JJJJ-MM-TT] [--jahre J] [--lng <KeloLng.db>] [--force] <KeloData.db>");
}

namespace {

// Returns Bezeichnung from the first row, or an empty string when the table is empty or the query
// fails. A foreign file therefore fails the comparison instead of raising a database error.
QString identification(TADOConnection &connection)
{
    try {
        TADOQuery query(&connection);
        query.SetSQL(QStringLiteral("SELECT Bezeichnung FROM EboSysDB"), TSqlDialect::SQLite);
        query.Open();
        return query.Eof() ? QString() : query.Fields(0)->AsString();
    } catch (const EDatabaseError &) {
        return QString();  // not a database of the program at all
    }
}

} // namespace

void TDemoCommandLine::checkFiles(TADOConnection &data, TADOConnection &lng)
{
    // The identification is compared without regard to case.
    if (identification(data).compare(QLatin1String("KELODATA.DB"), Qt::CaseInsensitive) != 0)
        throw EDemoDataError(QStringLiteral("\u201E%1\u201C ist keine Praxisdatenbank (KeloData.db).").arg(data.FileName()));
    if (identification(lng).compare(QLatin1String("KELOLNG.DB"), Qt::CaseInsensitive) != 0)
        throw EDemoDataError(QStringLiteral("\u201E%1\u201C ist keine Sprachdatenbank (KeloLng.db).").arg(lng.FileName()));
}
