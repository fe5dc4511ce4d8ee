/*
 * Keeps the choice between local files and a PostgreSQL server in the settings file, stores the
 * server password in a libpq password file, checks what a server holds and builds a new practice
 * there. Pruefen opens a session of its own, lists the practice's schemas and reads each schema's
 * identification row. PraxisAnlegen calls Pruefen first and goes on only when the database holds
 * no practice. It then prepares the delivered files in a temporary folder and copies each one
 * through SchemaAusDatei, all inside one transaction. SchemaAusDatei reads a SQLite file table by
 * table and inserts its rows over the caller's connection.
 */
#include "core/Praxisserver.h"

#include "core/ADOConnection.h"
#include "core/DatabaseError.h"
#include "core/ErsterStart.h"
#include "core/PgSchema.h"
#include "core/SqliteStatement.h"
#include "core/StdRegistry.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Praxisserver {

namespace {

// A field of a password file line: ":" and "\" are escaped with "\".
QString PassField(const QString &value)
{
    // Backslashes are doubled first; escaping the colon first would add backslashes that the
    // second pass would then double again. Example: a:b\c becomes a\:b\\c.
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return escaped;
}

// The first four fields of a line, still escaped, to recognise our entry.
QString LineKey(const QString &line)
{
    // Counts unescaped colons only. A backslash makes the next character plain, so a ":" inside a
    // host, database or user name cannot shift the count. Example: "h:5432:kelo:anna:pw" gives
    // "h:5432:kelo:anna".
    int fields = 0;
    for (int i = 0; i < line.size(); ++i) {
        if (line.at(i) == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (line.at(i) == QLatin1Char(':') && ++fields == 4)
            return line.left(i);
    }
    // A line with fewer than four separators, such as a comment or a broken entry, gives an empty
    // key. That never equals a built key, so such lines are kept.
    return QString();
}

} // namespace

QString Abschnitt()
{
    return QStringLiteral("Voreinstellungen\\Datenbanken");
}

QString TextLokaleDateien()
{
    return QStringLiteral("Lokale Dateien");
}

QString TextPraxisserver()
{
    return QStringLiteral("Praxisserver (PostgreSQL)");
}

TEinstellungen Lesen(const QString &settingsFile)
{
    TEinstellungen e;
    TStdRegistry registry(settingsFile);
    // Without the section, the default-constructed TEinstellungen is returned, which chooses local
    // files.
    if (!registry.OpenKey(Abschnitt(), false))
        return e;
    // Only the exact text of the server choice selects the server; any other stored text, or none,
    // means local files.
    e.Quelle = registry.ReadStringDef(QStringLiteral("Datenquelle"), TextLokaleDateien()) == TextPraxisserver()
        ? TDatenquelle::Praxisserver
        : TDatenquelle::LokaleDateien;
    e.Server.host = registry.ReadStringDef(QStringLiteral("Server"), QString());
    // Defaults are 5432, PostgreSQL's standard port, and the database "kelo".
    e.Server.port = registry.ReadIntegerDef(QStringLiteral("Port"), 5432);
    e.Server.database = registry.ReadStringDef(QStringLiteral("Datenbank"), QStringLiteral("kelo"));
    e.Server.user = registry.ReadStringDef(QStringLiteral("Benutzer"), QString());
    e.Server.passFile = registry.ReadStringDef(QStringLiteral("Kennwortdatei"), QString());
    return e;
}

void Schreiben(const QString &settingsFile, const TEinstellungen &e)
{
    TStdRegistry registry(settingsFile);
    // Opened with creation, so the section comes into being on the first save.
    registry.OpenKey(Abschnitt(), true);
    registry.WriteString(QStringLiteral("Datenquelle"),
                         e.Quelle == TDatenquelle::Praxisserver ? TextPraxisserver() : TextLokaleDateien());
    registry.WriteString(QStringLiteral("Server"), e.Server.host);
    registry.WriteInteger(QStringLiteral("Port"), e.Server.port);
    registry.WriteString(QStringLiteral("Datenbank"), e.Server.database);
    registry.WriteString(QStringLiteral("Benutzer"), e.Server.user);
    registry.WriteString(QStringLiteral("Kennwortdatei"), e.Server.passFile);
}

QString StandardKennwortdatei()
{
    // The file lies in the per-application configuration folder that QStandardPaths reports for
    // the platform.
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/praxisserver.pgpass");
}

void KennwortSpeichern(const QString &passFile, const TServerSettings &server, const QString &kennwort)
{
    const auto fail = [&](const QString &why) {
        return EDatabaseError(QStringLiteral("Das Kennwort f\u00FCr den Praxisserver kann nicht in \u201E%1\u201C gespeichert "
                                             "werden: %2").arg(QDir::toNativeSeparators(passFile), why));
    };
    // Each entry is one line of the file. A line break in the password would end the entry early
    // and start a bogus one.
    if (kennwort.contains(QLatin1Char('\n')) || kennwort.contains(QLatin1Char('\r')))
        throw fail(QStringLiteral("Ein Kennwort darf keinen Zeilenumbruch enthalten."));
    // Built in the same escaped form that LineKey returns for a stored line. An earlier entry for
    // the same host, port, database and user therefore compares equal and is dropped.
    const QString key = PassField(server.host) + QLatin1Char(':') + QString::number(server.port) + QLatin1Char(':')
        + PassField(server.database) + QLatin1Char(':') + PassField(server.user);
    QStringList lines;
    QFile old(passFile);
    // A missing file just means there are no earlier entries. An existing file that cannot be read
    // aborts before anything is written, so the other entries are never lost.
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly))
            throw fail(old.errorString());
        // Empty lines are dropped rather than carried over, including the one after the final
        // newline.
        for (const QString &line : QString::fromUtf8(old.readAll()).split(QLatin1Char('\n')))
            if (!line.isEmpty() && LineKey(line) != key)
                lines << line;
    }
    lines << key + QLatin1Char(':') + PassField(kennwort);
    const QByteArray content = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();

    // The configuration folder may not exist yet on a first save.
    if (!QDir().mkpath(QFileInfo(passFile).absolutePath()))
        throw fail(QStringLiteral("Der Ordner kann nicht angelegt werden."));
    // Created with 0600 from the first byte on; QSaveFile would create it
    // with the umask's rights and narrow them only afterwards.
    const QByteArray temporary = QFile::encodeName(passFile + QStringLiteral(".neu"));
    ::unlink(temporary.constData());
    // O_EXCL makes open fail rather than reuse a file of that name. That is why a leftover from an
    // earlier failed attempt is removed just before.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw fail(QString::fromLocal8Bit(::strerror(errno)));
    qsizetype written = 0;
    // write may store fewer bytes than asked, and the loop goes on from where it stopped. A zero
    // or negative return ends the loop, and the size check below then treats the file as failed.
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + written, static_cast<size_t>(content.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    // fsync puts the content on disk before the rename gives it the real name. A crash therefore
    // cannot leave the password file partly written.
    const bool complete = written == content.size() && ::fsync(fd) == 0;
    ::close(fd);
    // rename replaces an existing password file in one step. On any failure the temporary file is
    // removed and the old file stays as it was.
    if (!complete || ::rename(temporary.constData(), QFile::encodeName(passFile).constData()) != 0) {
        ::unlink(temporary.constData());
        throw fail(QStringLiteral("Die Datei kann nicht geschrieben werden."));
    }
}

namespace {

const QString DataSchema = QStringLiteral("kelodata");
const QString PictureSchema = QStringLiteral("kelopicture");
const QString LanguagePrefix = QStringLiteral("kelolng_");

QString Schemaname(const QString &schema)
{
    // The name comes back quoted as an identifier, ready to be put into SQL text.
    return PgValue::quoteName(schema);
}

// A language folder whose name can be a schema name as it is.
bool TauglicherSprachordner(const QString &folder)
{
    // Only letters, digits and underscore, 1 to 40 characters, so the folder name can become part
    // of a schema name as it stands.
    static const QRegularExpression Name(QStringLiteral("^[A-Za-z0-9_]{1,40}$"));
    return Name.match(folder).hasMatch();
}

} // namespace

QString Kennung(KeloSchema::TDatabaseKind kind)
{
    switch (kind) {
    case KeloSchema::TDatabaseKind::Data: return QStringLiteral("KELODATA.DB");
    case KeloSchema::TDatabaseKind::Picture: return QStringLiteral("KELOPICTURE.DB");
    case KeloSchema::TDatabaseKind::Language: return QStringLiteral("KELOLNG.DB");
    }
    // Reached only for a value outside the enum's three members.
    return QString();
}

TPruefung Pruefen(const TServerSettings &server)
{
    TPruefung pruefung;
    TPgSession session;
    // A failed connection returns at once with the error text and the default result Fehler.
    try {
        session.open(server);
    } catch (const EDatabaseError &error) {
        pruefung.Meldung = error.message();
        return pruefung;
    }
    try {
        // A single query finds the data schema, the picture schema and every schema that begins
        // with the language prefix, sorted by name.
        const TPgResult schemas = session.exec(
            QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname IN ($1, $2) OR nspname LIKE $3 ORDER BY nspname"),
            {DataSchema, PictureSchema, LanguagePrefix + QStringLiteral("%")});
        QStringList found;
        for (const auto &row : schemas.rows) {
            const QString name = row[0].toString();
            found << name;
            // Language schemas are collected separately, since a practice may hold one per
            // language.
            if (name.startsWith(LanguagePrefix))
                pruefung.Sprachschemas << name;
        }
        // A database with no practice schema at all is the only state that PraxisAnlegen accepts.
        if (found.isEmpty()) {
            pruefung.Ergebnis = TPruefErgebnis::OhnePraxis;
            pruefung.Meldung = QStringLiteral("Die Verbindung zum Praxisserver \u201E%1\u201C steht, aber in der Datenbank ist "
                                              "noch keine Praxis angelegt.")
                                   .arg(server.description());
            return pruefung;
        }
        // Some schemas but not all are present. The message names each missing part, and Ergebnis
        // stays Fehler.
        QStringList missing;
        if (!found.contains(DataSchema))
            missing << QStringLiteral("Praxisdaten (%1)").arg(DataSchema);
        if (!found.contains(PictureSchema))
            missing << QStringLiteral("Bilder (%1)").arg(PictureSchema);
        if (pruefung.Sprachschemas.isEmpty())
            missing << QStringLiteral("Sprachdaten (%1\u2026)").arg(LanguagePrefix);
        if (!missing.isEmpty()) {
            pruefung.Meldung = QStringLiteral("Die Praxis auf dem Praxisserver \u201E%1\u201C ist unvollst\u00E4ndig: Es fehlen %2.")
                                   .arg(server.description(), missing.join(QStringLiteral(", ")));
            return pruefung;
        }
        // Reads the first row of the schema's identification table and accepts it only when both
        // version and name match. A schema without that table makes exec throw, and the loops
        // below count that as not identified.
        const auto identified = [&](const QString &schema, KeloSchema::TDatabaseKind kind) {
            // The schema name is one the server just listed; the values come back as data.
            const TPgResult row = session.exec(QStringLiteral("SELECT version, bezeichnung FROM %1.ebosysdb LIMIT 1").arg(Schemaname(schema)));
            // An empty identification table is not identified. Example: the data schema must hold
            // "3.1" and "KELODATA.DB".
            return !row.rows.empty() && row.rows[0][0].toString() == QStringLiteral("3.1")
                && row.rows[0][1].toString() == Kennung(kind);
        };
        QStringList foreign;
        for (const auto &[schema, kind] : {std::pair{DataSchema, KeloSchema::TDatabaseKind::Data},
                                           std::pair{PictureSchema, KeloSchema::TDatabaseKind::Picture}}) {
            bool ok = false;
            try {
                ok = identified(schema, kind);
            } catch (const EDatabaseError &) {
            }
            // Every schema that fails is gathered, so that the message names all of them at once
            // rather than only the first.
            if (!ok)
                foreign << schema;
        }
        for (const QString &schema : std::as_const(pruefung.Sprachschemas)) {
            bool ok = false;
            try {
                ok = identified(schema, KeloSchema::TDatabaseKind::Language);
            } catch (const EDatabaseError &) {
            }
            if (!ok)
                foreign << schema;
        }
        if (!foreign.isEmpty()) {
            pruefung.Meldung = QStringLiteral("Auf dem Praxisserver \u201E%1\u201C ist \u201E%2\u201C keine Datenbank von "
                                              "KeloProfessional oder hat eine falsche Version.")
                                   .arg(server.description(), foreign.join(QStringLiteral("\u201C, \u201E")));
            return pruefung;
        }
    } catch (const EDatabaseError &error) {
        pruefung.Meldung = error.message();
        return pruefung;
    }
    // Reached only after every schema found has been identified.
    pruefung.Ergebnis = TPruefErgebnis::Bereit;
    pruefung.Meldung = QStringLiteral("Die Verbindung zum Praxisserver \u201E%1\u201C steht; die Praxis ist bereit.")
                           .arg(server.description());
    return pruefung;
}

void SchemaAusDatei(TADOConnection &server, KeloSchema::TDatabaseKind kind, const QString &schema, const QString &file)
{
    TADOConnection source;
    source.OpenReadOnly(file);
    // The file is only read. Its raw SQLite handle serves the table-info and row queries below.
    sqlite3 *db = source.Handle();
    TPgSession &session = server.Server();
    const QString target = Schemaname(schema);

    // Creating the schema, clearing the identification and inserting every row commit together or
    // roll back together.
    server.BeginTrans();
    try {
        PgSchema::createDatabase(server, kind, schema, Kennung(kind));
        // The file's own identification (a language's id, name and translators).
        session.exec(QStringLiteral("DELETE FROM %1.ebosysdb").arg(target));
        for (const KeloSchema::TTableDef &table : KeloSchema::tables(kind)) {
            // Only the columns both know: a file of an earlier version lacks some.
            QStringList inFile;
            {
                // Lists the columns of the file's table, lower-cased so that the comparison below
                // ignores case.
                TSqliteStatement info(db, QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
                info.bind(1, table.name);
                while (info.step())
                    inFile << info.column(0).toString().toLower();
            }
            // A table the file lacks entirely stays empty on the server.
            if (inFile.isEmpty())
                continue;
            QStringList columns, quotedColumns, placeholders;
            QString identity;
            // Columns follow the schema's order. Placeholders are numbered by position among the
            // kept columns, so $1…$n line up with the select list of the file query.
            for (const KeloSchema::TColumnDef &column : table.columns) {
                if (!inFile.contains(column.name.toLower()))
                    continue;
                // For the file query the name is quoted by hand with double quotes; for the server
                // it goes through quoteName.
                columns << QLatin1Char('"') + column.name + QLatin1Char('"');
                quotedColumns << PgValue::quoteName(column.name);
                placeholders << QStringLiteral("$%1").arg(columns.size());
                // The AutoNumber column is remembered so that its sequence can be moved past the
                // copied keys.
                if (column.type == KeloSchema::TColumnType::AutoNumber)
                    identity = column.name;
            }
            TSqliteStatement rows(db, QStringLiteral("SELECT %1 FROM \"%2\"").arg(columns.join(QLatin1Char(',')), table.name));
            const QString insert = QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                                       .arg(target, PgValue::quoteName(table.name), quotedColumns.join(QLatin1Char(',')),
                                            placeholders.join(QLatin1Char(',')));
            // One buffer of values, refilled for each row.
            std::vector<QVariant> values(static_cast<size_t>(columns.size()));
            while (rows.step()) {
                for (int i = 0; i < columns.size(); ++i)
                    values[static_cast<size_t>(i)] = rows.column(i);
                // One INSERT per row, inside the transaction.
                session.exec(insert, values);
            }
            // Example: a largest key of 41 gives setval(…, 42, false), so the next inserted row
            // gets 42, and an empty table starts at 1. pg_get_serial_sequence is given the table's
            // qualified name and the lower-cased column name.
            if (!identity.isEmpty()) {
                const QString qualified = target + QLatin1Char('.') + PgValue::quoteName(table.name);
                session.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence($1, $2), COALESCE(MAX(%1), 0) + 1, false) FROM %2")
                                 .arg(PgValue::quoteName(identity), qualified),
                             {qualified, identity.toLower()});
            }
        }
        server.CommitTrans();
    } catch (...) {
        // The transaction is undone and the error goes on unchanged to the caller.
        server.RollbackTrans();
        throw;
    }
}

void PraxisAnlegen(const TServerSettings &server, const QString &deliveredFolder,
                   const std::function<void(const QString &Schritt)> &Schritt)
{
    // Pruefen never throws. Any result other than OhnePraxis refuses: Bereit with its own message,
    // Fehler with Pruefen's reason.
    const TPruefung vorher = Pruefen(server);
    if (vorher.Ergebnis != TPruefErgebnis::OhnePraxis)
        throw EDatabaseError(vorher.Ergebnis == TPruefErgebnis::Bereit
                                 ? QStringLiteral("Auf dem Praxisserver \u201E%1\u201C gibt es bereits eine Praxis; sie wird "
                                                  "nicht \u00FCberschrieben.")
                                       .arg(server.description())
                                 : vorher.Meldung);
    // A new practice starts as a new local one does: from the delivered
    // files, or from empty databases with the built-in texts.
    QTemporaryDir folder;
    // QTemporaryDir removes the folder and its content when it goes out of scope, so the prepared
    // copies do not outlive this call.
    if (!folder.isValid())
        throw EDatabaseError(QStringLiteral("F\u00FCr die neue Praxis kann kein tempor\u00E4rer Ordner angelegt werden."));
    const QString quelle = folder.filePath(QStringLiteral("Praxis"));
    // Fills the temporary folder the way a new local practice folder is filled.
    ErsterStart::PrepareDataFolder(quelle, deliveredFolder);

    QStringList sprachen;
    // Each subfolder with a usable name that holds a KeloLng.db counts as a language; entryList
    // returns them sorted by name.
    for (const QString &sub : QDir(quelle).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (TauglicherSprachordner(sub) && QFileInfo(QDir(quelle).filePath(sub + QStringLiteral("/KeloLng.db"))).isFile())
            sprachen << sub;
    // Pruefen treats a practice without a language schema as incomplete, so nothing is created
    // without one.
    if (sprachen.isEmpty())
        throw EDatabaseError(QStringLiteral("Unter den mitgelieferten Dateien ist keine Sprachdatenbank; die Praxis wird "
                                            "nicht angelegt."));

    TADOConnection verbindung;
    verbindung.OpenServer(server, QString());
    PgSchema::createSupport(verbindung);
    // The progress callback is optional; melden does nothing when none was given.
    const auto melden = [&](const QString &was) {
        if (Schritt)
            Schritt(was);
    };
    // One transaction around all copies: if any language fails, the data and picture schemas are
    // removed with it.
    verbindung.BeginTrans();
    try {
        melden(QStringLiteral("Praxisdaten"));
        SchemaAusDatei(verbindung, KeloSchema::TDatabaseKind::Data, DataSchema, QDir(quelle).filePath(QStringLiteral("KeloData.db")));
        melden(QStringLiteral("Bilder"));
        SchemaAusDatei(verbindung, KeloSchema::TDatabaseKind::Picture, PictureSchema,
                       QDir(quelle).filePath(QStringLiteral("KeloPicture.db")));
        for (const QString &sprache : std::as_const(sprachen)) {
            melden(QStringLiteral("Sprache %1").arg(sprache));
            SchemaAusDatei(verbindung, KeloSchema::TDatabaseKind::Language,
                           PgSchema::schemaName(KeloSchema::TDatabaseKind::Language, sprache),
                           QDir(quelle).filePath(sprache + QStringLiteral("/KeloLng.db")));
        }
        verbindung.CommitTrans();
    } catch (...) {
        // Everything copied so far is undone and the error goes on to the caller.
        verbindung.RollbackTrans();
        throw;
    }
}

} // namespace Praxisserver
