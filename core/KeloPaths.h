#pragma once

#include <QString>

// Where the program keeps its settings file and its data folder: beside the
// program while the program's folder is writable (a build tree, a portable
// install), otherwise in the user's application-data folder.
namespace KeloPaths {

QString programFolder();
bool programFolderWritable();

// The program's path with the extension ".ini" (or the same file name in the
// application-data folder).
QString settingsFile();

// "Daten/" beside the program (or in the application-data folder), with a
// trailing slash.
QString defaultDataFolder();

} // namespace KeloPaths
