// kelo-demodata: fills a copy of the delivered practice database with a
// synthetic demo practice.
//
//   kelo-demodata [--seed S] [--patients N] [--start JJJJ-MM-TT] [--jahre J] [--lng <KeloLng.db>] [--force] <KeloData.db>
//
// Exit code 0 on success, 1 when the practice cannot be made (the message
// says why), 2 for a wrong call.

#include "core/ADOConnection.h"
#include "core/DatabaseError.h"
#include "tools/demodata/DemoCatalog.h"
#include "tools/demodata/DemoCommandLine.h"
#include "tools/demodata/DemoDataError.h"
#include "tools/demodata/DemoPracticeGenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Text goes out in the local 8-bit encoding, one line per call.
void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // The program name is dropped from the arguments, and the current date is handed to the
    // parser.
    const TDemoCommandLine call = TDemoCommandLine::parse(QCoreApplication::arguments().mid(1), QDate::currentDate());
    // A call the parser rejects prints the reason and the usage text and exits with 2, before any
    // file is opened.
    if (!call.error.isEmpty()) {
        print(stderr, QStringLiteral("kelo-demodata: ") + call.error);
        print(stderr, TDemoCommandLine::usage());
        return 2;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        TADOConnection data, lng;
        // Both files are opened and checked first, so a wrong path or file fails before anything
        // is written.
        data.Open(call.dataFile);
        lng.Open(call.languageFile);
        TDemoCommandLine::checkFiles(data, lng);
        const int existing = TDemoPracticeGenerator::existingPatients(data);
        // Any existing patient stops the run unless --force was given. The message names the file
        // and the count.
        if (existing > 0 && !call.force)
            throw EDemoDataError(QStringLiteral("\u201E%1\u201C enth\u00E4lt schon %2 Patienten. Die Demo-Praxis wird nur in eine "
                                                "Kopie der Standarddaten geschrieben (oder mit --force dazu).")
                                     .arg(call.dataFile).arg(existing));
        const TDemoCatalog catalog = TDemoCatalog::read(data, lng);
        // The catalog is read before generation starts, from both the data file and the language
        // file.
        const TDemoSummary summary = TDemoPracticeGenerator(data, catalog, call.options).run();
        // Reports the years actually used. With --jahre omitted, this is derived from the patient
        // count.
        const int years = call.options.historyYears();
        print(stdout, QStringLiteral("kelo-demodata: %1 in %2 s geschrieben (Startwert %3, %4 ab %5).")
                          .arg(summary.text())
                          .arg(static_cast<double>(timer.elapsed()) / 1000.0, 0, 'f', 1)
                          .arg(call.options.seed)
                          .arg(years == 1 ? QStringLiteral("ein Jahr") : QStringLiteral("%1 Jahre").arg(years))
                          .arg(call.options.first().toString(Qt::ISODate)));
    } catch (const EDemoDataError &error) {
        print(stderr, QStringLiteral("kelo-demodata: ") + error.message());
        return 1;
    } catch (const EDatabaseError &error) {
        print(stderr, QStringLiteral("kelo-demodata: ") + error.message());
        return 1;
    }
    return 0;
}
