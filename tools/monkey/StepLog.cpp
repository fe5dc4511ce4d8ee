/*
 * Keeps the last Kept steps of a monkey run twice: as a QStringList for normal reporting, and as
 * fixed char buffers that a signal handler can print with write alone. Begin resets both and
 * stores the window and seed. Add appends a line, trims the list, fills the next ring slot and
 * refreshes the header with the step number. InstallCrashReport hooks four signals and
 * std::terminate so that a crash prints the header and the kept lines once.
 */
#include "tools/monkey/StepLog.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <unistd.h>

namespace {

constexpr std::size_t LineBytes = 480;

// What the crash report writes: filled while the run goes on, read only by
// the signal handler.
char gHeader[LineBytes];
char gLines[TStepLog::Kept][LineBytes];
int gNext = 0;
int gCount = 0;
// This flag makes a second signal or terminate call skip the report once it has been written.
volatile std::sig_atomic_t gReported = 0;

// Cuts the text to LineBytes-2 bytes so a newline and a terminator still fit. It then steps back
// over UTF-8 continuation bytes (10xxxxxx), so the cut lands at the start of a character.
void Store(char *Target, const QString &Text)
{
    const QByteArray Bytes = Text.toUtf8();
    std::size_t Length = std::min<std::size_t>(std::size_t(Bytes.size()), LineBytes - 2);
    // Never cut a character in half.
    while (Length > 0 && Length < std::size_t(Bytes.size()) && (Bytes[qsizetype(Length)] & 0xC0) == 0x80)
        --Length;
    std::memcpy(Target, Bytes.constData(), Length);
    Target[Length] = '\n';
    Target[Length + 1] = '\0';
}

// Uses write rather than stdio, since stdio is not async-signal-safe. The loop finishes partial
// writes and gives up silently on an error.
void WriteRaw(const char *Text)
{
    std::size_t Left = std::strlen(Text);
    while (Left > 0) {
        const ssize_t Written = ::write(STDERR_FILENO, Text, Left);
        if (Written <= 0)
            return;
        Text += Written;
        Left -= std::size_t(Written);
    }
}

void WriteReport(const char *Cause)
{
    if (gReported)
        return;
    gReported = 1;
    WriteRaw("\nkelo-monkey: ABSTURZ (");
    WriteRaw(Cause);
    WriteRaw(")\n");
    WriteRaw(gHeader);
    WriteRaw("Die letzten Schritte:\n");
    // Until the ring is full, the oldest line is in slot 0. After it wraps, the oldest line is in
    // slot gNext. For example, with gNext 3 the lines print from slot 3 round to slot 2.
    const int First = gCount < TStepLog::Kept ? 0 : gNext;
    for (int i = 0; i < gCount; ++i) {
        WriteRaw("  ");
        WriteRaw(gLines[(First + i) % TStepLog::Kept]);
    }
}

void OnSignal(int Signal)
{
    const char *Cause = Signal == SIGSEGV ? "Speicherzugriffsfehler, SIGSEGV"
                        : Signal == SIGABRT ? "abgebrochen, SIGABRT"
                        : Signal == SIGFPE  ? "Rechenfehler, SIGFPE"
                        : Signal == SIGBUS  ? "Busfehler, SIGBUS"
                                            : "Signal";
    WriteReport(Cause);
    // Restores the default action and raises the signal again, so the process still ends by the
    // original signal.
    std::signal(Signal, SIG_DFL);
    std::raise(Signal);
}

void OnTerminate()
{
    WriteReport("eine Ausnahme, die niemand gefangen hat");
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

} // namespace

TStepLog::TStepLog() = default;

TStepLog::~TStepLog() = default;

void TStepLog::Begin(const QString &Window, quint64 Seed)
{
    FLines.clear();
    FStep = 0;
    gNext = 0;
    gCount = 0;
    FHeader = QStringLiteral("Fenster %1, Startwert %2").arg(Window).arg(Seed);
    Store(gHeader, FHeader);
}

void TStepLog::Add(int Step, const QString &Text)
{
    if (Step > 0)
        FStep = Step;
    // A Step of 0 or below adds an indented follow-up line without a number, and FStep keeps the
    // last positive step for the header.
    const QString Line = Step > 0 ? QStringLiteral("#%1 %2").arg(Step).arg(Text) : QStringLiteral("     %1").arg(Text);
    FLines.append(Line);
    while (FLines.size() > Kept)
        FLines.removeFirst();
    Store(gLines[gNext], Line);
    gNext = (gNext + 1) % Kept;
    gCount = std::min(gCount + 1, Kept);
    Store(gHeader, FHeader + QStringLiteral(", Schritt %1").arg(FStep));
}

QStringList TStepLog::Last() const
{
    return FLines;
}

void TStepLog::InstallCrashReport()
{
    for (int Signal : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS})
        std::signal(Signal, OnSignal);
    std::set_terminate(OnTerminate);
}
