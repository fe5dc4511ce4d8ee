#pragma once

#include "app/Programm.h"
#include "knowledge/Katalog.h"
#include "shell/Anwendung.h"
#include "tests/support/DeliveredData.h"

#include <QCoreApplication>
#include <QDir>

// The program on a copy of the delivered data, as the program tests start it.
namespace KeloTest {

inline QString SettingsOf(const DeliveredCopy &Copy)
{
    return QDir(Copy.Folder()).filePath(QStringLiteral("Kelo.ini"));
}

inline QString FolderOf(const DeliveredCopy &Copy)
{
    return Copy.Folder() + QLatin1Char('/');
}

// Shows the main window at Size and waits until the catalogs are loaded and
// the module WaitFor (whose action waits for them) is enabled.
inline void StartProgramm(TProgramm &P, QSize Size = {1024, 700}, TModul WaitFor = TModul::Patienten)
{
    TfmAnwendung &Main = P.Hauptfenster();
    Main.resize(Size);
    Main.show();
    for (int K = 0; K < CatalogStateCount; ++K)
        P.Katalog().GetKatalog(static_cast<TCatalogState>(K)).WaitFor();
    for (int Round = 0; Round < 500 && !Main.moduleAction(WaitFor)->isEnabled(); ++Round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace KeloTest
