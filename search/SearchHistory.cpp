/*
 * Reads and writes a search dialog's pattern history in the settings file, under "Software", then
 * the application's title, then the dialog's registry key. Load returns the section's values in
 * the order they are listed. Save deletes the section and writes the entries again as "1", "2" and
 * so on. MoveToTop only reorders and trims a list in memory.
 */
#include "search/SearchHistory.h"

#include "core/StdRegistry.h"

#include <QCoreApplication>

namespace SearchHistory {

namespace {

// The history's section is reached through "Software" and the program's
// title; opening a section replaces the current one, so these two only have
// to succeed.
bool OpenApplicationKey(TStdRegistry &Registry)
{
    QString Title = QCoreApplication::applicationName();
    // An application with no name set still gets a fixed section title.
    if (Title.isEmpty())
        Title = QStringLiteral("KeloProfessional");
    return Registry.OpenKey(QStringLiteral("Software"), true) && Registry.OpenKey(Title, true);
}

} // namespace

QStringList Load(const QString &SettingsFile, const QString &RegistryKey)
{
    QStringList Entries;
    if (RegistryKey.isEmpty())
        return Entries;
    TStdRegistry Registry(SettingsFile);
    // The section is opened here with false, where Save passes true, so a section that is absent
    // gives an empty list.
    if (!OpenApplicationKey(Registry) || !Registry.OpenKey(RegistryKey, false))
        return Entries;
    for (const QString &Name : Registry.GetValueNames())
        Entries << Registry.ReadStringDef(Name, QString());
    return Entries;
}

void Save(const QString &SettingsFile, const QString &RegistryKey, const QStringList &Entries)
{
    if (RegistryKey.isEmpty())
        return;
    TStdRegistry Registry(SettingsFile);
    // The section is deleted before it is reopened, so values left from earlier saves do not
    // survive. If any step fails, nothing is written.
    if (!OpenApplicationKey(Registry) || !Registry.DeleteKey(RegistryKey) || !Registry.OpenKey(RegistryKey, true))
        return;
    for (int Index = 0; Index < Entries.size(); ++Index)
        Registry.WriteString(QString::number(Index + 1), Entries.at(Index));
    for (const QString &Name : Registry.GetValueNames()) {
        bool Numbered = false;
        const int Number = Name.toInt(&Numbered);
        // With two entries, the values "1" and "2" stay and a value "3" is removed. Names that are
        // not numbers are left alone.
        if (Numbered && Number > Entries.size())
            Registry.DeleteKey(Name);
    }
}

QStringList MoveToTop(QStringList Entries, const QString &Pattern, int MaxCount)
{
    Entries.removeOne(Pattern);
    Entries.prepend(Pattern);
    // Example: ["a","b","c"], pattern "b", MaxCount 2 gives [b,a,c] and then [b,a]. Because of
    // qMax, a MaxCount of 0 or less still keeps the pattern itself.
    while (Entries.size() > qMax(1, MaxCount))
        Entries.removeLast();
    return Entries;
}

} // namespace SearchHistory
