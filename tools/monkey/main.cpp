// kelo-monkey: starts the program in-process on a demo practice, opens its
// windows one after another and feeds each random input with a fixed seed.
//
//   kelo-monkey [--seed S] [--seconds N] [--schritte N] [--fenster NAME|alle]
//               [--praxis <Datenordner>] [--patienten N] [--pruefen N] [--weiter]
//               [--protokoll] [--liste]
//
// --seconds is the time of the whole call, shared by the windows; --schritte
// ends each window after so many input steps (the way to repeat a finding:
// the report names seed, window and step). Without --praxis the tool makes a
// demo practice of its own; a given data folder is copied and never changed.
// Settings, documents and everything else the program writes go to a scratch
// folder that is removed at the end. Exit code 0 without findings, 1 with
// findings, 2 for a wrong call.

#include "framework/KeloApplication.h"
#include "framework/KeloDialogs.h"
#include "tools/monkey/MonkeyPractice.h"
#include "tools/monkey/MonkeyRun.h"
#include "tools/monkey/MonkeyWindows.h"
#include "tools/monkey/StepLog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcess>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>

namespace {

// Holds the handler that was installed before QtMessage, as qInstallMessageHandler returns it, so
// that every message QtMessage does not drop still reaches it.
QtMessageHandler gQtMessages = nullptr;

// The headless platform says for every window what it cannot do (raise it,
// grab the keyboard), and the test keyboard and mouse say when a control had
// no use for an input; neither is news about the program.
void QtMessage(QtMsgType Type, const QMessageLogContext &Context, const QString &Message)
{
    // Matching is only by prefix or suffix of the text, whatever the message type; every other
    // message, warnings and errors included, is passed on unchanged.
    if (Message.startsWith(QLatin1String("This plugin does not support"))
        || Message.endsWith(QLatin1String("not accepted by receiving widget")))
        return;
    if (gQtMessages)
        gQtMessages(Type, Context, Message);
}

// Flushes after each line, so a line printed before a crash is not lost in a buffer, and the lines
// keep their order next to child processes writing to the same forwarded channels.
void Print(const QString &Text, FILE *Stream = stdout)
{
    std::fputs(Text.toUtf8().constData(), Stream);
    std::fputc('\n', Stream);
    std::fflush(Stream);
}

// The defaults shown in parentheses are the initial values of TCall's fields.
QString Usage()
{
    return QStringLiteral(
        "Aufruf: kelo-monkey [--seed S] [--seconds N] [--schritte N] [--fenster NAME|alle]\n"
        "                    [--praxis <Datenordner>] [--patienten N] [--pruefen N] [--weiter]\n"
        "                    [--protokoll] [--liste] [--help]\n"
        "  --seed S        Startwert der Zufallseingaben (ohne: aus der Uhrzeit, wird ausgegeben)\n"
        "  --seconds N     Laufzeit des ganzen Aufrufs in Sekunden, auf die Fenster verteilt (60)\n"
        "  --schritte N    h\u00F6chstens so viele Eingabeschritte je Fenster\n"
        "  --fenster NAME  nur dieses Fenster, oder alle (alle)\n"
        "  --praxis ORDNER eine Kopie dieses Datenordners statt einer Demo-Praxis\n"
        "  --patienten N   Patienten der Demo-Praxis (60)\n"
        "  --pruefen N     die Datenbanken auch alle N Schritte pr\u00FCfen (200; 0: nur am Ende)\n"
        "  --weiter        nach einem Befund weitermachen (jeder Befund einmal)\n"
        "  --protokoll     jeden Schritt ausgeben\n"
        "  --liste         die Fenster nennen");
}

// What Parse read from the command line; a non-empty Error means the call is wrong, and the other
// fields may then be only partly filled.
struct TCall
{
    // 0 is a valid seed, so SeedGiven, not the value, tells whether the seed comes from the call
    // or from the clock.
    quint64 Seed = 0;
    bool SeedGiven = false;
    // 0 means no time limit; Parse sets it only for a call that limits steps and gives no seconds.
    double Seconds = 60;
    // 0 means no step limit; Parse accepts only positive values.
    int Steps = 0;
    QString Window = QStringLiteral("alle");
    QString Practice;
    int Patients = 60;
    int CheckEvery = 200;
    bool List = false;
    bool Help = false;
    bool ShowSteps = false;
    bool GoOn = false;
    QString Error;
};

// Reads the arguments once, left to right; a later option overwrites an earlier one of the same
// name, and the first error returns at once with Error set.
TCall Parse(const QStringList &Arguments)
{
    TCall Call;
    // Example: "--schritte 500" alone ends with Seconds 0, so the run stops only after 500 steps;
    // "--schritte 500 --seconds 30" keeps the 30 seconds.
    bool StepsOnly = false;
    for (int i = 0; i < Arguments.size(); ++i) {
        const QString &A = Arguments.at(i);
        // Moves i onto the value, so the loop's ++i goes on after it; when the value is missing,
        // it sets Error and leaves Target unchanged.
        auto Value = [&](QString &Target) {
            if (i + 1 >= Arguments.size()) {
                Call.Error = QStringLiteral("%1 braucht einen Wert.").arg(A);
                return false;
            }
            Target = Arguments.at(++i);
            return true;
        };
        QString V;
        // Becomes false when a conversion or a range check fails; an error already set by Value
        // wins over the generic text because Error is only filled while empty.
        bool Ok = true;
        if (A == QLatin1String("--help") || A == QLatin1String("-h") || A == QLatin1String("--hilfe")) {
            Call.Help = true;
        } else if (A == QLatin1String("--liste")) {
            Call.List = true;
        } else if (A == QLatin1String("--protokoll")) {
            Call.ShowSteps = true;
        } else if (A == QLatin1String("--weiter")) {
            Call.GoOn = true;
        } else if (A == QLatin1String("--seed")) {
            if (Value(V)) {
                // With "--seed abc", SeedGiven stays false and the check below still turns the
                // failed conversion into an error.
                Call.Seed = V.toULongLong(&Ok);
                Call.SeedGiven = Ok;
            }
        } else if (A == QLatin1String("--seconds") || A == QLatin1String("--sekunden")) {
            if (Value(V))
                Call.Seconds = V.toDouble(&Ok);
            Ok = Ok && Call.Seconds > 0;
        } else if (A == QLatin1String("--schritte")) {
            if (Value(V))
                Call.Steps = V.toInt(&Ok);
            Ok = Ok && Call.Steps > 0;
            StepsOnly = true;
        } else if (A == QLatin1String("--fenster")) {
            // Any text is taken here; main checks the window name and the practice folder.
            Value(Call.Window);
        } else if (A == QLatin1String("--praxis")) {
            Value(Call.Practice);
        } else if (A == QLatin1String("--patienten")) {
            if (Value(V))
                Call.Patients = V.toInt(&Ok);
            // A demo practice needs between 10 and 100000 patients.
            Ok = Ok && Call.Patients >= 10 && Call.Patients <= 100000;
        } else if (A == QLatin1String("--pruefen")) {
            if (Value(V))
                Call.CheckEvery = V.toInt(&Ok);
            Ok = Ok && Call.CheckEvery >= 0;
        } else {
            Call.Error = QStringLiteral("Unbekannte Angabe \u201E%1\u201C.").arg(A);
        }
        if (!Ok && Call.Error.isEmpty())
            Call.Error = QStringLiteral("Der Wert von %1 passt nicht.").arg(A);
        if (!Call.Error.isEmpty())
            return Call;
    }
    // A repetition by steps runs until its steps are done.
    if (StepsOnly && !Arguments.contains(QStringLiteral("--seconds")) && !Arguments.contains(QStringLiteral("--sekunden")))
        Call.Seconds = 0;
    return Call;
}

} // namespace

int main(int argc, char *argv[])
{
    // A practice folder given relative to where the tool was started.
    const QString StartFolder = QDir::currentPath();
    // Nothing of the run may reach the user's files, programs or printers.
    TScratchFolder Scratch;
    // Exit code 1, not 2: the call was right, the run could not start.
    if (!Scratch.isValid()) {
        Print(QStringLiteral("kelo-monkey: Es l\u00E4sst sich kein Arbeitsordner anlegen."), stderr);
        return 1;
    }
    // The sandbox lies inside the scratch folder and goes away with it at the end.
    PrepareSandbox(Scratch.filePath(QStringLiteral("Benutzer")));
    // Set only when the variable is empty, so a caller can choose another platform; it must be set
    // before the application object is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The runtime folder is created with owner-only permissions, as that folder's convention asks
    // of it.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString Runtime = Scratch.filePath(QStringLiteral("runtime"));
        QDir().mkpath(Runtime);
        QFile::setPermissions(Runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Runtime));
    }
    // Installed before the application exists, so a crash during setup is reported as well.
    TStepLog::InstallCrashReport();
    gQtMessages = qInstallMessageHandler(QtMessage);

    TKeloApplication App(argc, argv);
    // German number and date formats, used among others for the seconds in the summary line.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTranslator QtTexts;
    // If no Qt translation is found, Qt's own texts simply stay untranslated.
    if (QtTexts.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        App.installTranslator(&QtTexts);
    InstallMessageBox();

    // Read after the application object exists, as QCoreApplication::arguments needs it; mid(1)
    // drops the program's own name.
    const TCall Call = Parse(QCoreApplication::arguments().mid(1));
    if (!Call.Error.isEmpty()) {
        Print(QStringLiteral("kelo-monkey: ") + Call.Error, stderr);
        Print(Usage(), stderr);
        return 2;
    }
    // Help and list come after the error check, so "--liste --foo" is still a wrong call.
    if (Call.Help) {
        Print(Usage());
        return 0;
    }
    if (Call.List) {
        for (const TMonkeyWindow &Window : MonkeyWindows())
            Print(Window.Name);
        return 0;
    }
    std::vector<const TMonkeyWindow *> Windows;
    // "alle" is matched without regard to case; any other name must be a known window.
    if (Call.Window.compare(QLatin1String("alle"), Qt::CaseInsensitive) == 0) {
        for (const TMonkeyWindow &Window : MonkeyWindows())
            Windows.push_back(&Window);
    } else if (const TMonkeyWindow *Window = FindMonkeyWindow(Call.Window)) {
        Windows.push_back(Window);
    } else {
        Print(QStringLiteral("kelo-monkey: Ein Fenster \u201E%1\u201C gibt es nicht (--liste nennt sie).").arg(Call.Window), stderr);
        return 2;
    }
    // A clock seed is the millisecond time modulo 1000000, e.g. 1700000123456 gives 123456: at
    // most six digits, easy to retype from the printed line.
    const quint64 Seed = Call.SeedGiven ? Call.Seed : quint64(QDateTime::currentMSecsSinceEpoch() % 1000000);
    // Resolved against the folder captured at start, so a relative --praxis means the folder the
    // tool was called from.
    const QString Practice = Call.Practice.isEmpty() ? QString() : QDir(StartFolder).absoluteFilePath(Call.Practice);
    if (!Practice.isEmpty() && !QFileInfo(QDir(Practice).filePath(QStringLiteral("KeloData.db"))).isFile()) {
        Print(QStringLiteral("kelo-monkey: In \u201E%1\u201C liegt keine KeloData.db.").arg(Practice), stderr);
        return 2;
    }
    Print(QStringLiteral("kelo-monkey: Startwert %1, %2 Fenster, %3").arg(Seed).arg(Windows.size())
              .arg(Practice.isEmpty() ? QStringLiteral("Demo-Praxis mit %1 Patienten").arg(Call.Patients)
                                      : QStringLiteral("Kopie von %1").arg(Practice)));
    // The time is split evenly: --seconds 60 over 7 windows gives 8.571 s each; 0 stays 0, so
    // there is no time limit.
    const double Seconds = Call.Seconds > 0 ? Call.Seconds / double(Windows.size()) : 0;

    // Several windows: each in a process of its own, so that a crash in one
    // window ends only that window's run and the others still get theirs.
    if (Windows.size() > 1) {
        // A child's crash and a nonzero exit code are counted apart; exit code 2 for a wrong call
        // also counts as a finding.
        int WithFindings = 0, Crashed = 0;
        for (const TMonkeyWindow *Window : Windows) {
            // Each child gets the same seed and exactly one window, so it takes the single-window
            // path below with the already divided time.
            QStringList Arguments = {QStringLiteral("--seed"), QString::number(Seed), QStringLiteral("--fenster"), Window->Name,
                                     QStringLiteral("--patienten"), QString::number(Call.Patients), QStringLiteral("--pruefen"),
                                     QString::number(Call.CheckEvery)};
            // Without --seconds, a child given --schritte sets its own time to 0 in Parse, so its
            // steps alone end it.
            if (Seconds > 0)
                Arguments << QStringLiteral("--seconds") << QString::number(Seconds, 'f', 3);
            if (Call.Steps > 0)
                Arguments << QStringLiteral("--schritte") << QString::number(Call.Steps);
            if (!Practice.isEmpty())
                Arguments << QStringLiteral("--praxis") << Practice;
            if (Call.GoOn)
                Arguments << QStringLiteral("--weiter");
            if (Call.ShowSteps)
                Arguments << QStringLiteral("--protokoll");
            // The child writes straight to this process's outputs, and it is waited for without a
            // timeout, so the windows run one after another.
            QProcess Child;
            Child.setProcessChannelMode(QProcess::ForwardedChannels);
            Child.start(QCoreApplication::applicationFilePath(), Arguments);
            Child.waitForFinished(-1);
            if (Child.exitStatus() == QProcess::CrashExit) {
                // The repeat command rounds the seconds to whole ones, e.g. 8.571 becomes 9.
                Print(QStringLiteral("%1: ABSTURZ \u2013 wiederholen mit: kelo-monkey --seed %2 --fenster %1%3")
                          .arg(Window->Name)
                          .arg(Seed)
                          .arg(Seconds > 0 ? QStringLiteral(" --seconds %1").arg(Seconds, 0, 'f', 0) : QString()));
                ++Crashed;
            } else if (Child.exitCode() != 0) {
                ++WithFindings;
            }
        }
        Print(QStringLiteral("kelo-monkey: Startwert %1, %2 von %3 Fenstern mit Befund, %4 abgestürzt")
                  .arg(Seed)
                  .arg(WithFindings)
                  .arg(Windows.size())
                  .arg(Crashed));
        return WithFindings + Crashed > 0 ? 1 : 0;
    }

    // Single window: the run happens in this process; Today stays a null date when a copied
    // practice is used.
    QString Source = Practice;
    QDate Today;
    if (Source.isEmpty()) {
        QString Error;
        // MakeDemo returns an empty path on failure and puts the reason into Error.
        Source = TMonkeyPractice::MakeDemo(Scratch.filePath(QStringLiteral("Demo")), Call.Patients, Error);
        if (Source.isEmpty()) {
            Print(QStringLiteral("kelo-monkey: ") + Error, stderr);
            return 1;
        }
        // The demo practice's "today", so that a seed gives the same run on every day.
        Today = TMonkeyPractice::DemoToday();
    }

    TMonkeyLimits Limits;
    Limits.Steps = Call.Steps;
    // Example: 8.571 s becomes 8571 ms.
    Limits.Milliseconds = qint64(Seconds * 1000.0);
    Limits.CheckEvery = Call.CheckEvery;
    Limits.ShowSteps = Call.ShowSteps;
    Limits.GoOn = Call.GoOn;
    int WithFindings = 0;
    for (const TMonkeyWindow *Window : Windows) {
        const TMonkeyResult Result = TMonkey(*Window, Seed, Limits, [](const QString &Line) { Print(Line); }).Run(Source, Today);
        // A run that could not be done counts as a finding, so the exit code becomes 1.
        if (!Result.Error.isEmpty()) {
            Print(QStringLiteral("kelo-monkey: %1: %2").arg(Window->Name, Result.Error), stderr);
            ++WithFindings;
            continue;
        }
        // Damage found before the run and passing states are printed, but do not count as
        // findings.
        for (const TInvariantViolation &Old : Result.OldDamage)
            Print(QStringLiteral("  schon vor dem Lauf: %1: %2").arg(Old.Rule, Old.Text));
        for (const QString &Passing : Result.Passing)
            Print(QStringLiteral("  vor\u00FCbergehend (nach dem Schlie\u00DFen nicht mehr): %1").arg(Passing));
        Print(QStringLiteral("%1: %2 Schritte in %3 s, %4 Meldungen, davon %5 Ausnahmen \u2013 %6")
                  .arg(Window->Name)
                  .arg(Result.Steps)
                  .arg(QLocale().toString(double(Result.Milliseconds) / 1000.0, 'f', 1))
                  .arg(Result.Messages)
                  .arg(Result.Exceptions)
                  .arg(Result.Findings.empty() ? QStringLiteral("ok")
                                               : QStringLiteral("%1 Befund(e)").arg(Result.Findings.size())));
        if (!Result.Findings.empty()) {
            ++WithFindings;
            Print(Result.Report());
        }
    }
    // DesktopRequests is printed after all windows, whatever their findings.
    Print(QStringLiteral("kelo-monkey: Startwert %1, %2, Programmaufrufe an den Desktop: %3")
              .arg(Seed)
              .arg(WithFindings > 0 ? QStringLiteral("Befund") : QStringLiteral("ohne Befund"))
              .arg(DesktopRequests()));
    return WithFindings > 0 ? 1 : 0;
}
