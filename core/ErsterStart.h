#pragma once

#include <QString>

// The first start on an empty data folder: the program makes itself a
// working data folder before the data module connects.
//
//   ErsterStart::PrepareDataFolder(KeloPaths::defaultDataFolder(),
//                                  KeloPaths::deliveredFolder());
//
// The folder is built completely in a temporary folder beside it and only
// then moved into place, so an interrupted first start never leaves half a
// data folder behind. A folder that already holds a database is never touched.
// Failures raise EDatabaseError with a German message.
namespace ErsterStart {

enum class TErgebnis {
    Vorhanden,  // the folder already held databases: nothing done
    Kopiert,    // copied from the delivered databases
    Neu,        // created empty from the schema, with the built-in texts
};

// Whether Folder (or any folder below it) holds KeloData.db, KeloPicture.db or KeloLng.db.
bool HasDatabases(const QString &Folder);

// Makes DataFolder a working data folder when it holds no databases: a copy
// of the whole DeliveredFolder tree when that holds the delivered databases,
// otherwise empty databases (KeloData.db, KeloPicture.db, DEU/KeloLng.db for
// German with the built-in texts).
TErgebnis PrepareDataFolder(const QString &DataFolder, const QString &DeliveredFolder);

// Writes the empty databases into Folder (which must not hold them yet).
void CreateEmptyDatabases(const QString &Folder);

} // namespace ErsterStart
