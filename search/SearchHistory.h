#pragma once

// The patterns a search dialog was used with, newest first, kept in the
// settings store in the section named by the dialog's registry key (for
// example "Suchbegriffe\Hilfe").

#include <QString>
#include <QStringList>

namespace SearchHistory {

// The entries of the section, in the order the settings file lists them;
// empty without a key or a readable section.
QStringList Load(const QString &SettingsFile, const QString &RegistryKey);
// Writes the entries as the values "1", "2", … of the section; numbered
// values beyond the list are removed, so a shorter list does not grow back
// from older entries at the next load.
void Save(const QString &SettingsFile, const QString &RegistryKey, const QStringList &Entries);
// Pattern moved (or put) to the top; the oldest entries beyond MaxCount dropped.
QStringList MoveToTop(QStringList Entries, const QString &Pattern, int MaxCount);

} // namespace SearchHistory
