#pragma once

#include "tools/monkey/PracticeInvariants.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

struct TMonkeyWindow;

// The text the monkey types: German words with umlauts and ß, numbers the
// German way, dates, times, and signs that mean something to a search or to
// SQL. None of it reads as an internal text (InternalText.h), so a message
// that quotes it is still judged by the program's own words.
const std::vector<QString> &MonkeyWords();

// How long a run goes on (whichever limit comes first) and what it shows.
struct TMonkeyLimits
{
    int Steps = 0;             // input steps; 0: no limit
    qint64 Milliseconds = 0;   // 0: no limit
    int CheckEvery = 0;        // also check the practice's databases every so many steps (0: only at the end)
    bool ShowSteps = false;    // every step to the output as it is made
    bool GoOn = false;         // go on after a finding (each finding is kept once)
};

struct TMonkeyFinding
{
    QString Kind;     // "Interner Text", "Datenbank"
    QString Text;
    int Step = 0;     // the step after which it was seen
    QStringList LastSteps;
    QString Key;      // of damage in the databases (TInvariantViolation::Key)
};

struct TMonkeyResult
{
    QString Window;
    quint64 Seed = 0;
    int Steps = 0;
    bool WentOn = false;  // the run went on after findings
    int Messages = 0;     // messages the program asked the user
    int Exceptions = 0;   // of them, exceptions the application handler showed
    qint64 Milliseconds = 0;
    std::vector<TMonkeyFinding> Findings;
    // Damage in the practice's databases before the run; it does not count.
    std::vector<TInvariantViolation> OldDamage;
    // Damage seen between steps that was gone once the program had closed.
    QStringList Passing;
    // Why the run could not start (the practice, the program); empty when it ran.
    QString Error;

    bool Ok() const { return Error.isEmpty() && Findings.empty(); }
    // The findings as the report prints them: window, seed, step, text and
    // the last input steps, so that the run can be repeated.
    QString Report() const;
};

// One monkey run: the program (app/Programm) on a fresh copy of a practice's
// data folder with a settings file of its own, one window opened the way the
// program opens it and fed random input with a fixed seed: clicks on visible,
// enabled controls, keys, German text with umlauts and digits, menu and
// context-menu commands, answers to messages and dialogs (file dialogs are
// always cancelled). A window that closes is opened again. The same seed on
// the same practice gives the same input sequence: every choice comes from
// one generator, and the controls are offered in the order the window made
// them.
//
// The run stops at its limit or at its first finding (unless told to go on):
// a message or an exception with an internal text (InternalText.h), or damage
// in the practice's databases afterwards (PracticeInvariants.h). A crash ends
// the process with the last steps on the error output (StepLog.h).
//
//   TMonkeyResult r = TMonkey(*FindMonkeyWindow("Patienten"), 7, {300}).Run(demoFolder, TMonkeyPractice::DemoToday());
//   if (!r.Ok()) std::puts(qPrintable(r.Report()));
class TMonkey
{
public:
    using TOutput = std::function<void(const QString &Line)>;

    TMonkey(const TMonkeyWindow &Window, quint64 Seed, const TMonkeyLimits &Limits, TOutput Output = {});
    ~TMonkey();

    // Source: the data folder copied for the run. Today: the day the program
    // calls today (a demo practice's reference day); invalid: the real day.
    TMonkeyResult Run(const QString &Source, const QDate &Today = QDate());

private:
    struct TRun;
    const TMonkeyWindow &FWindow;
    quint64 FSeed;
    TMonkeyLimits FLimits;
    TOutput FOutput;
};
