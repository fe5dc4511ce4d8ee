#pragma once

#include "core/AnzeigeEinstellungen.h"

#include <QString>

class TADODatenModule;
class TdmKeloOptions;

// The steps the main window takes once the databases are connected, apart
// from its own menus: the display settings (core/AnzeigeEinstellungen.h), the
// once-only import and the repair of template paths.

// Runs the import program once: when it exists and "AutoImport" (section
// "Software", default true) is set, it is started with the settings file and
// waited for; "AutoImport" is false afterwards in any case. Returns whether
// it ran.
bool RunAutoImport(const QString &ImportProgram, const QString &SettingsFile);
// The import program's place: "KeloImport" next to the program.
QString ImportProgramPath();

// File options whose file is gone point to the delivered template of the
// same name in TemplateFolder, when there is one. Returns how many changed.
// A practice on the server is left as it is: its options are shared by all
// workstations, and the path is this workstation's alone.
int RepairFileOptions(TADODatenModule &Daten, TdmKeloOptions &Optionen, const QString &TemplateFolder);
