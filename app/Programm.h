#pragma once

#include <QString>

#include <memory>

class TADODatenModule;
class TdmKeloOptions;
class TfmAnwendung;
class TfmKatalog;

// The program as it stands once its data folder is ready: the data module on
// the practice's files (it connects at once), the options, the images, the
// edit menu and the program's cursors, the catalog window that loads the
// three catalogs in the background, and the main window with every module
// window, catalog window and extras dialog registered. main() builds it
// between the welcome window and the event loop; a tool that drives the
// program in-process (the monkey test) builds the same on a practice and a
// settings file of its own.
//
//   TProgramm programm(settingsFile, dataFolder);
//   programm.Hauptfenster().show();   // connects, starts the catalog loads, reopens what was open
//   return app.exec();
//
// One program at a time: the windows reach the data module, the images and
// the catalogs through the program-wide instances these parts install.
class TProgramm
{
public:
    // Connect false: the data folder must not be touched (KeloPaths names a
    // problem with it); the main window then offers only the options.
    TProgramm(const QString &SettingsFile, const QString &DataFolder, bool Connect = true);
    ~TProgramm();

    TProgramm(const TProgramm &) = delete;
    TProgramm &operator=(const TProgramm &) = delete;

    TADODatenModule &Daten();
    TdmKeloOptions &Optionen();
    TfmAnwendung &Hauptfenster();
    TfmKatalog &Katalog();

private:
    struct TTeile;
    std::unique_ptr<TTeile> F;
};
