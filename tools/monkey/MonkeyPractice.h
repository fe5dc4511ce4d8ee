#pragma once

#include <QString>

#include <memory>

class QObject;

// A scratch folder of the run, removed with everything in it at the end. Its
// name is made of digits only: the program shows paths in its messages, and
// a random name of letters could read like a type name (InternalText.h).
class TScratchFolder
{
public:
    TScratchFolder();
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder &) = delete;
    TScratchFolder &operator=(const TScratchFolder &) = delete;

    bool isValid() const { return !FPath.isEmpty(); }
    QString path() const { return FPath; }
    QString filePath(const QString &Name) const;

private:
    QString FPath;
};

// Where a monkey run works: a scratch folder that holds a copy of the
// practice's data folder and a settings file of its own, so the run changes
// neither the practice it was given nor anybody's settings.
//
//   QString error;
//   const QString demo = TMonkeyPractice::MakeDemo(scratch + "/Demo", 60, error);   // once
//   TMonkeyPractice practice(demo);              // a fresh copy for each window
//   TProgramm programm(practice.SettingsFile(), practice.DataFolder());
class TMonkeyPractice
{
public:
    // The demo practice's first day; "today" of the run is its reference
    // day (11 months later), so a seed gives the same practice on every day.
    static QDate DemoStart();
    static QDate DemoToday();

    // A copy of the delivered databases in Folder filled with a demo practice
    // of Patients patients (kelo-demodata's generator, seed 1). Returns the
    // data folder, or an empty text with Error set.
    static QString MakeDemo(const QString &Folder, int Patients, QString &Error);

    // A working copy of the data folder Source.
    explicit TMonkeyPractice(const QString &Source);
    bool Ready() const { return FReady; }
    QString Error() const { return FError; }
    QString DataFolder() const;    // with a trailing slash, as the program keeps it
    QString SettingsFile() const;
    QString Scratch() const { return FScratch.path(); }

private:
    TScratchFolder FScratch;
    bool FReady = false;
    QString FError;
};

// Copies a folder with everything below it; false when anything failed.
bool CopyFolder(const QString &Source, const QString &Target);

// The sandbox of the run, set before the application object is made: home,
// documents and the XDG folders lie in Folder, no program can be found on
// the PATH (no word processor, mail or browser starts), no printer is
// reachable, and it is the working folder. Files the program offers to save
// go there too.
void PrepareSandbox(const QString &Folder);

// After the application object is made: a web address, a mail or a document
// the program hands to the desktop is only counted, never opened. Lives until
// the returned object is destroyed.
std::unique_ptr<QObject> CatchDesktopRequests();
// How many requests the desktop would have had.
int DesktopRequests();
