#include "core/ADODaten.h"
#include "core/Anwendung.h"
#include "core/DatabaseError.h"
#include "core/ErsterStart.h"
#include "core/KeloPaths.h"
#include "framework/KeloDialogs.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KeloProfessional"));
    QApplication::setOrganizationName(QStringLiteral("KeloProfessional"));

    // The practice works in German whatever the desktop's language is, and
    // Qt's own dialogs and buttons should say so too.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    // On the first start the data folder is made from the delivered
    // databases (or empty ones), so that the program always has a working one.
    try {
        ErsterStart::PrepareDataFolder(KeloPaths::defaultDataFolder(),
                                       QDir(KeloPaths::programFolder()).filePath(QStringLiteral("Standarddaten")));
    } catch (const EDatabaseError &error) {
        MessageDialog(error.message(), mtError, mbOK, 0);
    }
    // Connects the databases, chooses the language and loads the texts;
    // every connection problem is shown as it occurs.
    TADODatenModule datenModule;

    TfmAnwendung mainWindow;
    mainWindow.show();
    return app.exec();
}
