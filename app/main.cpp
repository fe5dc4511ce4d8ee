#include "core/Anwendung.h"

#include <QApplication>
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

    TfmAnwendung mainWindow;
    mainWindow.show();
    return app.exec();
}
