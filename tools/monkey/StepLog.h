#pragma once

#include <QString>
#include <QStringList>

// The last input steps of a monkey run, for the report of a finding and for
// the last words of a crash. Each line is also kept as UTF-8 in fixed memory,
// so that a signal handler can write the lines without allocating anything:
// after a crash the steps that led to it are on the error output.
//
//   TStepLog log;
//   log.Begin("Patienten", 42);         // heads the crash report
//   log.Add(17, "Klick auf QPushButton „Speichern“");
//   QStringList last = log.Last();       // the last Kept lines, oldest first
class TStepLog
{
public:
    static constexpr int Kept = 30;

    TStepLog();
    ~TStepLog();
    TStepLog(const TStepLog &) = delete;
    TStepLog &operator=(const TStepLog &) = delete;

    // A new run: forgets the lines and names window and seed for a crash.
    void Begin(const QString &Window, quint64 Seed);
    // Step 0 stands for a line between steps (a message, an exception).
    void Add(int Step, const QString &Text);
    QStringList Last() const;
    int CurrentStep() const { return FStep; }

    // Writes the crash report of the log in use to the error output when the
    // program dies of a signal or of an exception nobody caught, then lets it
    // die as it would have. Installed once per process.
    static void InstallCrashReport();

private:
    QString FHeader;
    QStringList FLines;
    int FStep = 0;
};
