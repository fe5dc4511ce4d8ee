#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

// Raised when the settings file cannot be written; the file on disk is then
// still the complete previous version.
class ESettingsWriteError : public std::runtime_error
{
public:
    explicit ESettingsWriteError(const QString &message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    QString message() const { return FMessage; }

private:
    QString FMessage;
};

// The program's settings store: an INI file in UTF-16 little-endian with a
// byte-order mark. A "key" is a section (its name may contain backslashes), a
// "value" a name=value line in it. Every user creates a store, opens one key,
// reads or writes and frees it again; nothing is cached, every call sees the
// file as it is on disk now.
//
// Section and value names are matched without regard to case, and the first of
// duplicate names wins, as profile files have always been read. Lines the
// store does not understand are kept as they are. Every write replaces the
// whole file atomically (temporary file, then rename), so a crash or a full
// disk never leaves half a file; a failed write raises ESettingsWriteError.
// So does a name the file could not give back (one holding "=" or a line
// break, or starting with "[" or ";", or a section name holding "]"): it is
// refused before anything is written.
class TStdRegistry
{
public:
    // The settings file of this program (see KeloPaths::settingsFile()).
    TStdRegistry();
    explicit TStdRegistry(const QString &fileName);

    QString fileName() const { return FFileName; }
    QString currentKey() const { return FCurrentKey; }

    bool OpenKey(const QString &key, bool canCreate);

    int ReadIntegerDef(const QString &name, int defaultValue) const;
    QString ReadStringDef(const QString &name, const QString &defaultValue) const;
    bool ReadBoolDef(const QString &name, bool defaultValue) const;
    bool ValueExists(const QString &name) const;

    void WriteBool(const QString &name, bool value);
    void WriteInteger(const QString &name, int value);
    void WriteString(const QString &name, const QString &value);

    bool DeleteKey(const QString &name);
    void GetValueNames(QStringList &names) const;
    QStringList GetValueNames() const;

    // Decodes a settings file's bytes as well as they can be read: UTF-16 with
    // or without a byte-order mark, UTF-8 written by an editor, or Latin-1.
    static QString decode(const QByteArray &bytes);

private:
    QStringList readLines() const;
    void writeLines(const QStringList &lines);
    bool sectionExists(const QStringList &lines, const QString &section) const;
    bool findValue(const QString &name, QString *value) const;

    QString FFileName;
    QString FCurrentKey;
};
