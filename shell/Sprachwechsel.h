#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QActionGroup;
class QMainWindow;
class QMenu;

// A step of re-translating the program after a language change that lies
// outside the windows (the catalog trees, the assistant's texts): Count()
// steps, Step(k) for k = 0 … Count() − 1.
struct TSprachPhase
{
    std::function<int()> Count;
    std::function<void(int)> Step;
    // Optional: run before the language database is exchanged (to stop what
    // reads it) and after the switch, whether the language changed or not.
    std::function<void()> Before;
    std::function<void()> After;
};

// The language menu of the main window and the switch of the user-interface
// language: one radio item per language database, and on a change the
// re-translation of the whole program with a progress panel in place of the
// status bar.
class TSprachwechsel : public QObject
{
    Q_OBJECT
public:
    TSprachwechsel(QMainWindow &Main, QMenu &Menu);

    // One radio item per language of the data module, in the language
    // index's post-order; the language in use is checked.
    void BuildMenu();
    // Switches and re-translates; false when the language stays.
    bool Switch(int LanguageID);
    // Steps outside the windows, run first and in the order added.
    void AddPhase(TSprachPhase Phase) { FPhases.append(std::move(Phase)); }

private:
    void Retranslate();

    QMainWindow &FMain;
    QMenu &FMenu;
    QActionGroup *FGroup;
    QList<TSprachPhase> FPhases;
};
