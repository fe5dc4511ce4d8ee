// kelo-praxisumzug: copies a practice (practice data, pictures, language
// database) from its local files onto the practice server or back into new
// local files, and prints every table with its rows and checksum.
//
//   kelo-praxisumzug --nach-server <Server> <Port> <Datenbank> <Benutzer> [--ordner <Praxisordner>]
//   kelo-praxisumzug --in-dateien <Ordner> [--server <Server> <Port> <Datenbank> <Benutzer>]
//   kelo-praxisumzug --vergleichen <Praxisordner> <Praxisordner>
//
// Without --ordner the program's own data folder is copied; without --server
// the server of the program's settings is read. The password comes from the
// password file (the program's own, else ~/.pgpass or PGPASSFILE) or from
// PGPASSWORD, never from the command line, where every user could read it.
//
// Exit code 0 on success, 1 when the copy was refused or failed (nothing was
// changed then; the message says why), 2 for a wrong call.

#include "core/ADOConnection.h"
#include "core/DatabaseError.h"
#include "core/KeloPaths.h"
#include "core/Praxisserver.h"
#include "core/Praxisumzug.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Uses the local 8-bit encoding and flushes each line, so progress on stderr and the report on
// stdout appear as they are written.
void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

QString usage()
{
    return QStringLiteral(
        "Aufruf:\n"
        "  kelo-praxisumzug --nach-server <Server> <Port> <Datenbank> <Benutzer> [--ordner <Praxisordner>]\n"
        "  kelo-praxisumzug --in-dateien <Ordner> [--server <Server> <Port> <Datenbank> <Benutzer>]\n"
        "  kelo-praxisumzug --vergleichen <Praxisordner> <Praxisordner>\n"
        "Das Kennwort kommt aus der Kennwortdatei (~/.pgpass) oder aus PGPASSWORD.");
}

// Ordner depends on Art: the source for NachServer (from --ordner), the target for InDateien, and
// the first practice for Vergleichen, with Zweiter as the second; Server stays empty unless a
// server was given.
struct TAufruf
{
    enum class TArt { Keine, NachServer, InDateien, Vergleichen } Art = TArt::Keine;
    std::optional<TServerSettings> Server;
    QString Ordner;
    QString Zweiter;
    QString Fehler;
};

// i points at the option and needs four values after it; on success i ends on the user, so the
// caller's ++i goes on after it. Example: "--nach-server host 5432 kelo anna" at i 0 passes 4 < 5
// and leaves i at 4.
bool serverLesen(const QStringList &args, qsizetype &i, TAufruf &aufruf)
{
    if (i + 4 >= args.size()) {
        aufruf.Fehler = QStringLiteral("%1 braucht Server, Port, Datenbank und Benutzer.").arg(args[i]);
        return false;
    }
    TServerSettings server;
    server.host = args[i + 1];
    bool zahl = false;
    server.port = args[i + 2].toInt(&zahl);
    // Only ports 1 to 65535 are accepted; a failed conversion counts as wrong too.
    if (!zahl || server.port <= 0 || server.port > 65535) {
        aufruf.Fehler = QStringLiteral("\u201E%1\u201C ist kein Port (1 bis 65535).").arg(args[i + 2]);
        return false;
    }
    server.database = args[i + 3];
    server.user = args[i + 4];
    aufruf.Server = server;
    i += 4;
    return true;
}

// Every argument that matches no accepted case ends the parse with an error: a second mode,
// --server once a server is set, --ordner once a folder is set, or an option whose values are
// missing.
TAufruf lesen(const QStringList &args)
{
    TAufruf aufruf;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--nach-server") && aufruf.Art == TAufruf::TArt::Keine) {
            aufruf.Art = TAufruf::TArt::NachServer;
            if (!serverLesen(args, i, aufruf))
                return aufruf;
        } else if (a == QLatin1String("--server") && !aufruf.Server) {
            if (!serverLesen(args, i, aufruf))
                return aufruf;
        } else if (a == QLatin1String("--in-dateien") && aufruf.Art == TAufruf::TArt::Keine && i + 1 < args.size()) {
            aufruf.Art = TAufruf::TArt::InDateien;
            aufruf.Ordner = args[++i];
        } else if (a == QLatin1String("--ordner") && aufruf.Ordner.isEmpty() && i + 1 < args.size()) {
            aufruf.Ordner = args[++i];
        } else if (a == QLatin1String("--vergleichen") && aufruf.Art == TAufruf::TArt::Keine && i + 2 < args.size()) {
            aufruf.Art = TAufruf::TArt::Vergleichen;
            aufruf.Ordner = args[++i];
            aufruf.Zweiter = args[++i];
        } else {
            aufruf.Fehler = QStringLiteral("\u201E%1\u201C wird hier nicht verstanden.").arg(a);
            return aufruf;
        }
    }
    // A server or folder alone is not a call; one of the three modes is required.
    if (aufruf.Art == TAufruf::TArt::Keine)
        aufruf.Fehler = QStringLiteral("Es fehlt, wohin die Praxis soll.");
    return aufruf;
}

// Throws instead of returning an empty server; main turns this into exit code 1.
TServerSettings serverDerEinstellungen()
{
    const Praxisserver::TEinstellungen e = Praxisserver::Lesen(KeloPaths::settingsFile());
    if (e.Server.isEmpty())
        throw EDatabaseError(QStringLiteral("In den Einstellungen ist kein Praxisserver eingetragen; bitte mit --server angeben."));
    return e.Server;
}

// settings is taken by value, so the default password file is filled in only for this connection;
// a password file already named in the settings wins.
void oeffnen(TADOConnection &server, TServerSettings settings)
{
    if (settings.passFile.isEmpty() && QFileInfo::exists(Praxisserver::StandardKennwortdatei()))
        settings.passFile = Praxisserver::StandardKennwortdatei();
    server.OpenServer(settings, QString());
}

// Prints one line each time the database/table pair changes, not on every progress call; the last
// name sits in a shared_ptr so every copy of the returned function shares it. Returns true on
// every call.
Praxisumzug::TFortschritt fortschritt()
{
    auto letzte = std::make_shared<QString>();
    return [letzte](const Praxisumzug::TFortschrittStand &stand) {
        const QString jetzt = stand.Datenbank + QLatin1Char('/') + stand.Tabelle;
        if (jetzt != *letzte) {
            *letzte = jetzt;
            print(stderr, QStringLiteral("  %1 \u203A %2 (%3 von %4 Zeilen)")
                              .arg(stand.Datenbank, stand.Tabelle)
                              .arg(stand.Zeilen)
                              .arg(stand.ZeilenGesamt));
        }
        return true;
    };
}

// For each practice file, opens both copies read-only and compares row count and checksum table by
// table, pairing the tables by their position in the first copy's list; the row total counts the
// first practice only. Returns 0 when every table matches, else 1.
int vergleichen(const QString &erster, const QString &zweiter)
{
    bool gleich = true;
    std::int64_t zeilen = 0;
    int tabellen = 0;
    for (const Praxisumzug::TPraxisdatei &d : Praxisumzug::Praxisdateien()) {
        TADOConnection a, b;
        a.OpenReadOnly(QDir(erster).filePath(d.Datei));
        b.OpenReadOnly(QDir(zweiter).filePath(d.Datei));
        const auto links = Praxisumzug::Pruefsummen(a, QString(), d.Art);
        const auto rechts = Praxisumzug::Pruefsummen(b, QString(), d.Art);
        for (size_t i = 0; i < links.size(); ++i) {
            const bool same = links[i].ZeilenQuelle == rechts[i].ZeilenQuelle && links[i].PruefsummeQuelle == rechts[i].PruefsummeQuelle;
            gleich = gleich && same;
            zeilen += links[i].ZeilenQuelle;
            ++tabellen;
            print(stdout, QStringLiteral("  %1 \u203A %2: %3 / %4 Zeilen, %5 / %6 %7")
                              .arg(d.Datei, links[i].Tabelle)
                              .arg(links[i].ZeilenQuelle)
                              .arg(rechts[i].ZeilenQuelle)
                              .arg(Praxisumzug::Kurzform(links[i].PruefsummeQuelle), Praxisumzug::Kurzform(rechts[i].PruefsummeQuelle),
                                   same ? QStringLiteral("gleich") : QStringLiteral("ABWEICHEND")));
        }
    }
    print(stdout, QStringLiteral("%1 Tabellen, %2 Zeilen: %3.")
                      .arg(tabellen)
                      .arg(zeilen)
                      .arg(gleich ? QStringLiteral("jede Zeile gleich") : QStringLiteral("die Praxen unterscheiden sich")));
    return gleich ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    // Help is recognised only as the sole argument; mixed with others, it is an unknown option.
    if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        print(stdout, QStringLiteral("Kopiert eine Praxis aus ihren lokalen Dateien auf den Praxisserver (PostgreSQL) oder "
                                     "zur\u00FCck und pr\u00FCft jede Tabelle nach Zeilenzahl und Pr\u00FCfsumme.\n")
                          + usage());
        return 0;
    }
    const TAufruf aufruf = lesen(args);
    if (!aufruf.Fehler.isEmpty()) {
        print(stderr, QStringLiteral("kelo-praxisumzug: ") + aufruf.Fehler);
        print(stderr, usage());
        return 2;
    }
    // Opening or copying errors end up in one of the two handlers and give exit code 1; a
    // comparison returns early, without the duration line.
    try {
        QElapsedTimer uhr;
        uhr.start();
        Praxisumzug::TPraxisbericht bericht;
        if (aufruf.Art == TAufruf::TArt::Vergleichen)
            return vergleichen(aufruf.Ordner, aufruf.Zweiter);
        TADOConnection server;
        if (aufruf.Art == TAufruf::TArt::NachServer) {
            const QString ordner = aufruf.Ordner.isEmpty() ? KeloPaths::defaultDataFolder() : aufruf.Ordner;
            // A NachServer call has a server here, since lesen returns an error whenever
            // serverLesen fails.
            oeffnen(server, *aufruf.Server);
            bericht = Praxisumzug::PraxisZuServer(ordner, server, fortschritt());
        } else {
            // For InDateien, a server from --server wins over the one in the settings.
            oeffnen(server, aufruf.Server ? *aufruf.Server : serverDerEinstellungen());
            bericht = Praxisumzug::PraxisInDateien(server, aufruf.Ordner, fortschritt());
        }
        print(stdout, bericht.Text());
        print(stdout, QStringLiteral("Dauer: %1 s.").arg(static_cast<double>(uhr.elapsed()) / 1000.0, 0, 'f', 1));
        return 0;
    } catch (const EDatabaseError &error) {
        print(stderr, QStringLiteral("kelo-praxisumzug: ") + error.message());
        return 1;
    } catch (const std::exception &error) {
        print(stderr, QStringLiteral("kelo-praxisumzug: ") + QString::fromLocal8Bit(error.what()));
        return 1;
    }
}
