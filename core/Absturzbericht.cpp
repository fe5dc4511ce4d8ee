/*
 * Writes a crash report when the process dies from a fatal signal or an uncaught exception, and at
 * the next start finds that report and checks the databases. Einrichten fills fixed buffers with
 * the report and mark paths in advance, so OnFatalSignal only has to open, write and close files.
 * OnTerminate keeps the exception's text in TerminateText and aborts, which reaches the same
 * signal handler through SIGABRT. The handler leaves a mark file holding the report's path;
 * OffenerBericht reads and deletes it, and NachAbsturzMelden shows it together with the lines from
 * DatenbankenPruefen. Separate run marks named after the process id let LaufBeginnen tell whether
 * an earlier run ended without LaufBeenden.
 */
#include "core/Absturzbericht.h"

#include "core/ADOConnection.h"
#include "core/DatabaseError.h"
#include "core/MessageDialog.h"
#include "core/SqliteStatement.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Everything the handlers need is prepared at installation: in a signal
// handler only a few system calls are safe, no allocation, no Qt.
char ReportPath[4096];
// The mark file ("Absturz.offen") that the handler fills with ReportPath; OffenerBericht looks for
// this file at the next start.
char MarkPath[4096];
// Filled only by OnTerminate just before it aborts. An empty first byte means the signal came from
// somewhere else, and Einrichten clears it so that a report never carries text from an earlier
// setup.
char TerminateText[1024];
// The buffer handed to sigaltstack: the handler's frames, including the 128-entry frame array, run
// here and not on the faulting thread's stack.
alignas(16) char AlternateStack[64 * 1024];

// The signals Einrichten routes to OnFatalSignal. SIGABRT is among them, so the std::abort in
// OnTerminate also produces a report.
constexpr int FatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

const QString MarkName = QStringLiteral("Absturz.offen");

void Write(int Fd, const char *Text)
{
    // The result is dropped: a handler has nothing useful to do when a write fails, and a short
    // write only makes the report shorter.
    ssize_t Ignored = ::write(Fd, Text, std::strlen(Text));
    (void)Ignored;
}

const char *SignalName(int Signal)
{
    switch (Signal) {
    case SIGSEGV: return "SIGSEGV (Speicherzugriffsfehler)";
    case SIGABRT: return "SIGABRT (Programmabbruch)";
    case SIGBUS: return "SIGBUS (Busfehler)";
    case SIGFPE: return "SIGFPE (Rechenfehler)";
    case SIGILL: return "SIGILL (ung\xC3\xBCltiger Befehl)";
    default: return "unbekanntes Signal";
    }
}

// Entered on the alternate stack with SA_RESETHAND, so the disposition is already back to default;
// a second fault of the same signal inside the handler ends the process instead of re-entering it.
void OnFatalSignal(int Signal)
{
    const int Report = ::open(ReportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (Report >= 0) {
        Write(Report, "KeloProfessional " KELO_PROGRAMMVERSION " wurde unerwartet beendet.\nSignal: ");
        Write(Report, SignalName(Signal));
        Write(Report, "\n");
        // Only the terminate path fills this text; for a plain segmentation fault it is empty and
        // the line is left out.
        if (TerminateText[0]) {
            Write(Report, TerminateText);
            Write(Report, "\n");
        }
        // Frames without a name are found with addr2line -f -C -e <program> <+offset>.
        Write(Report, "\nAufrufstapel:\n");
        void *Frames[128];
        const int Count = backtrace(Frames, 128);
        // backtrace fills at most 128 frames, and backtrace_symbols_fd writes their names straight
        // to the descriptor instead of building strings in memory as backtrace_symbols does.
        backtrace_symbols_fd(Frames, Count, Report);
        ::fsync(Report);
        ::close(Report);
    }
    // Written after the report and holds nothing but ReportPath, which OffenerBericht reads back
    // at the next start.
    const int Mark = ::open(MarkPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (Mark >= 0) {
        Write(Mark, ReportPath);
        ::fsync(Mark);
        ::close(Mark);
    }
    // End as the signal would have without us (exit status, core dump).
    std::signal(Signal, SIG_DFL);
    // With SIG_DFL in place, raising the same signal again lets the default action end the
    // process.
    std::raise(Signal);
}

// Installed with std::set_terminate. It can also run with no active exception, when std::terminate
// is called directly; then only the fixed text is kept.
void OnTerminate()
{
    // What the uncaught exception said goes into the report of the abort.
    const char *Text = "Nicht abgefangene Ausnahme";
    std::string What;
    if (const std::exception_ptr Error = std::current_exception()) {
        try {
            std::rethrow_exception(Error);
        } catch (const EDatabaseError &E) {
            What = E.message().toStdString();
        } catch (const std::exception &E) {
            What = E.what();
        } catch (...) {
        }
    }
    // Example: an uncaught std::runtime_error("x") gives "Nicht abgefangene Ausnahme: x". snprintf
    // cuts longer texts to 1023 bytes plus the terminator.
    std::snprintf(TerminateText, sizeof TerminateText, "%s%s%s", Text, What.empty() ? "" : ": ", What.c_str());
    // abort raises SIGABRT, and OnFatalSignal then writes TerminateText into the report.
    std::abort();
}

void CopyPath(char *Target, size_t Size, const QString &Path)
{
    // Converted to the local file-name encoding now, because the handler passes these raw bytes to
    // open. A path longer than Size-1 bytes is cut.
    const QByteArray Local = QFile::encodeName(QDir::toNativeSeparators(Path));
    std::snprintf(Target, Size, "%s", Local.constData());
}

} // namespace

namespace Absturzbericht {

QString Ordner(const QString &SettingsFile)
{
    return QFileInfo(SettingsFile).absoluteDir().filePath(QStringLiteral("Absturzberichte"));
}

// Everything that allocates or touches Qt happens here, outside signal context: building the
// names, creating the folder, priming the unwinder and installing the handlers.
void Einrichten(const QString &Folder)
{
    QDir().mkpath(Folder);
    // The start time to the second and the process id name the report, so consecutive runs write
    // to different files.
    const QString Name = QStringLiteral("Absturz-%1-%2.txt")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                             .arg(QCoreApplication::applicationPid());
    CopyPath(ReportPath, sizeof ReportPath, QDir(Folder).filePath(Name));
    CopyPath(MarkPath, sizeof MarkPath, QDir(Folder).filePath(MarkName));
    TerminateText[0] = '\0';
    // The first backtrace loads the unwinder; in the handler it must be there.
    void *Frame[1];
    backtrace(Frame, 1);
    // A stack overflow leaves no stack for the handler: it gets its own.
    stack_t Stack{};
    Stack.ss_sp = AlternateStack;
    Stack.ss_size = sizeof AlternateStack;
    // sigaltstack applies only to the calling thread; a fault in another thread runs the handler
    // on that thread's own stack.
    sigaltstack(&Stack, nullptr);
    struct sigaction Action{};
    Action.sa_handler = OnFatalSignal;
    // SA_RESETHAND restores the default action on entry, and the empty mask blocks no other
    // signals while the handler runs.
    Action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&Action.sa_mask);
    for (int Signal : FatalSignals)
        sigaction(Signal, &Action, nullptr);
    std::set_terminate(OnTerminate);
}

static QString LaufMarke(qint64 Pid)
{
    return QStringLiteral("Lauf-%1").arg(Pid);
}

bool LaufBeginnen(const QString &Folder)
{
    QDir().mkpath(Folder);
    const qint64 Eigene = QCoreApplication::applicationPid();
    bool Unterbrochen = false;
    for (const QString &Name : QDir(Folder).entryList({QStringLiteral("Lauf-*")}, QDir::Files)) {
        bool Zahl = false;
        // Name.mid(5) skips "Lauf-". For example "Lauf-4711" gives 4711, while "Lauf-x" fails to
        // parse, is treated as not running and is removed.
        const qint64 Pid = Name.mid(5).toLongLong(&Zahl);
        // A mark with this run's number is older than this run: the number
        // was given again after the other ended.
        const bool LaeuftNoch = Zahl && Pid > 0 && Pid != Eigene && (::kill(pid_t(Pid), 0) == 0 || errno == EPERM);
        // kill with signal 0 only tests that the process exists. EPERM means it exists but belongs
        // to another user, so its mark stays.
        if (LaeuftNoch)
            continue;
        // Removing any mark means an earlier run ended without LaufBeenden.
        Unterbrochen = true;
        QFile::remove(QDir(Folder).filePath(Name));
    }
    QFile Marke(QDir(Folder).filePath(LaufMarke(Eigene)));
    if (Marke.open(QIODevice::WriteOnly))
        Marke.write(QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8());
    return Unterbrochen;
}

void LaufBeenden(const QString &Folder)
{
    QFile::remove(QDir(Folder).filePath(LaufMarke(QCoreApplication::applicationPid())));
}

QString OffenerBericht(const QString &Folder)
{
    QFile Mark(QDir(Folder).filePath(MarkName));
    if (!Mark.open(QIODevice::ReadOnly))
        return {};
    const QString Report = QFile::decodeName(Mark.readAll().trimmed());
    Mark.close();
    // Reading removes the mark, so each crash is reported once even when the dialog is dismissed
    // without reading it.
    Mark.remove();
    return Report;
}

QStringList DatenbankenPruefen(const QList<TADOConnection *> &Connections)
{
    QStringList Lines;
    for (TADOConnection *Connection : Connections) {
        // Null and disconnected connections get no line at all.
        if (!Connection || !Connection->Connected())
            continue;
        QStringList Problems;
        if (Connection->Backend() == TDatabaseBackend::PostgreSQL) {
            // The server keeps its own pages whole (its write-ahead log); what
            // a workstation can check is that the schema answers and is ours.
            const QString Name = Connection->Schema() + QStringLiteral(" (Praxisserver)");
            try {
                const TPgResult Row = Connection->Server().exec(QStringLiteral("SELECT version FROM ebosysdb LIMIT 1"));
                // Only the first row's version column is compared; an empty table counts as not
                // matching.
                if (Row.rows.empty() || Row.rows[0][0].toString() != QStringLiteral("3.1"))
                    Problems << QStringLiteral("keine Kennung der Version 3.1");
            } catch (const EDatabaseError &Error) {
                Problems << Error.message();
            }
            // Server lines say "nicht lesbar" and never "beschädigt", so NachAbsturzMelden's
            // damage test can only be triggered by SQLite files.
            Lines << (Problems.isEmpty() ? QStringLiteral("%1: in Ordnung").arg(Name)
                                         : QStringLiteral("%1: nicht lesbar (%2)").arg(Name, Problems.join(QStringLiteral("; "))));
            continue;
        }
        const QString Name = QFileInfo(Connection->FileName()).fileName();
        try {
            // integrity_check(10) stops after ten problems; a sound file returns a single row,
            // "ok".
            TSqliteStatement Check(Connection->Handle(), QStringLiteral("PRAGMA integrity_check(10)"));
            while (Check.step()) {
                const QString Row = Check.column(0).toString();
                if (Row != QStringLiteral("ok"))
                    Problems << Row;
            }
        } catch (const EDatabaseError &Error) {
            Problems << Error.message();
        }
        Lines << (Problems.isEmpty() ? QStringLiteral("%1: in Ordnung").arg(Name)
                                     : QStringLiteral("%1: beschädigt (%2)").arg(Name, Problems.join(QStringLiteral("; "))));
    }
    return Lines;
}

bool NachAbsturzMelden(const QString &Folder, const QList<TADOConnection *> &Connections)
{
    const QString Report = OffenerBericht(Folder);
    if (Report.isEmpty())
        return false;
    const QStringList Check = DatenbankenPruefen(Connections);
    // Damage is found by searching the joined text for ": beschädigt", which only the SQLite
    // branch writes.
    const bool Damaged = Check.join(QLatin1Char('\n')).contains(QStringLiteral(": beschädigt"));
    QString Text = QStringLiteral("KeloProfessional wurde beim letzten Mal unerwartet beendet.\n\n"
                                  "Ein Bericht darüber liegt in:\n%1\n\n"
                                  "Die Datenbanken wurden geprüft:\n%2")
                       .arg(QDir::toNativeSeparators(Report),
                            Check.isEmpty() ? QStringLiteral("keine verbunden") : Check.join(QLatin1Char('\n')));
    if (Damaged)
        Text += QStringLiteral("\n\nBitte stellen Sie die beschädigte Datenbank aus einer Datensicherung wieder her "
                               "(Datei › Wiederherstellen …).");
    // A warning when a file is damaged, plain information otherwise; the function always returns
    // true once a report was found.
    MessageDialog(Text, Damaged ? mtWarning : mtInformation, mbOK, 0);
    return true;
}

} // namespace Absturzbericht
