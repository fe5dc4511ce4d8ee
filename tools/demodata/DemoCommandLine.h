#pragma once

#include "tools/demodata/DemoPracticeGenerator.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TADOConnection;

// The call of kelo-demodata, read from its arguments. Without --lng the
// language file is DEU/KeloLng.db beside the practice file; without --start
// the demo year begins on the first of the month eleven months before
// `today`, so that its reference day falls into the current month.
struct TDemoCommandLine
{
    TDemoOptions options;
    QString dataFile;
    QString languageFile;
    bool force = false;
    QString error;  // empty when the call is valid

    static TDemoCommandLine parse(const QStringList &arguments, const QDate &today);
    static QString usage();
    // Throws EDemoDataError when the files are not a practice file and a
    // language file of the program.
    static void checkFiles(TADOConnection &data, TADOConnection &lng);
};
