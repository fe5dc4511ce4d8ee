#include "core/Praxisserver.h"

#include "core/DatabaseError.h"
#include "core/StdRegistry.h"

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
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return escaped;
}

// The first four fields of a line, still escaped, to recognise our entry.
QString LineKey(const QString &line)
{
    int fields = 0;
    for (int i = 0; i < line.size(); ++i) {
        if (line.at(i) == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (line.at(i) == QLatin1Char(':') && ++fields == 4)
            return line.left(i);
    }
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
    if (!registry.OpenKey(Abschnitt(), false))
        return e;
    e.Quelle = registry.ReadStringDef(QStringLiteral("Datenquelle"), TextLokaleDateien()) == TextPraxisserver()
        ? TDatenquelle::Praxisserver
        : TDatenquelle::LokaleDateien;
    e.Server.host = registry.ReadStringDef(QStringLiteral("Server"), QString());
    e.Server.port = registry.ReadIntegerDef(QStringLiteral("Port"), 5432);
    e.Server.database = registry.ReadStringDef(QStringLiteral("Datenbank"), QStringLiteral("kelo"));
    e.Server.user = registry.ReadStringDef(QStringLiteral("Benutzer"), QString());
    e.Server.passFile = registry.ReadStringDef(QStringLiteral("Kennwortdatei"), QString());
    return e;
}

void Schreiben(const QString &settingsFile, const TEinstellungen &e)
{
    TStdRegistry registry(settingsFile);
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
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/praxisserver.pgpass");
}

void KennwortSpeichern(const QString &passFile, const TServerSettings &server, const QString &kennwort)
{
    const auto fail = [&](const QString &why) {
        return EDatabaseError(QStringLiteral("Das Kennwort f\u00FCr den Praxisserver kann nicht in \u201E%1\u201C gespeichert "
                                             "werden: %2").arg(QDir::toNativeSeparators(passFile), why));
    };
    if (kennwort.contains(QLatin1Char('\n')) || kennwort.contains(QLatin1Char('\r')))
        throw fail(QStringLiteral("Ein Kennwort darf keinen Zeilenumbruch enthalten."));
    const QString key = PassField(server.host) + QLatin1Char(':') + QString::number(server.port) + QLatin1Char(':')
        + PassField(server.database) + QLatin1Char(':') + PassField(server.user);
    QStringList lines;
    QFile old(passFile);
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly))
            throw fail(old.errorString());
        for (const QString &line : QString::fromUtf8(old.readAll()).split(QLatin1Char('\n')))
            if (!line.isEmpty() && LineKey(line) != key)
                lines << line;
    }
    lines << key + QLatin1Char(':') + PassField(kennwort);
    const QByteArray content = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();

    if (!QDir().mkpath(QFileInfo(passFile).absolutePath()))
        throw fail(QStringLiteral("Der Ordner kann nicht angelegt werden."));
    // Created with 0600 from the first byte on; QSaveFile would create it
    // with the umask's rights and narrow them only afterwards.
    const QByteArray temporary = QFile::encodeName(passFile + QStringLiteral(".neu"));
    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw fail(QString::fromLocal8Bit(::strerror(errno)));
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + written, static_cast<size_t>(content.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    const bool complete = written == content.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!complete || ::rename(temporary.constData(), QFile::encodeName(passFile).constData()) != 0) {
        ::unlink(temporary.constData());
        throw fail(QStringLiteral("Die Datei kann nicht geschrieben werden."));
    }
}

} // namespace Praxisserver
