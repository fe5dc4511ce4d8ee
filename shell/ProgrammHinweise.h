#pragma once

#include <QColor>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QHelpEvent;
class TADODatenModule;

// The window a program hint is shown in: a tool-tip-like label in the
// program's own hint colour, word-wrapped to at most 250 pixels, that hides
// itself after the time it was shown for.
class TProgramHintWindow : public QLabel
{
    Q_OBJECT
public:
    static constexpr int MaximumWidth = 250;
    static QColor Colour() { return QColor(241, 239, 248); }

    explicit TProgramHintWindow(QWidget *Parent = nullptr);

    // Shows Text near GlobalPos (below right of the cursor, kept on the
    // screen) and hides it after DurationMs.
    void ShowHint(const QString &Text, const QPoint &GlobalPos, int DurationMs);
    void HideHint();
    // How long the current (or last) hint is shown, in milliseconds.
    int DisplayTime() const { return FHideTimer.interval(); }

private:
    QSize HintSize(const QString &Text) const;
    void PlaceAt(const QPoint &GlobalPos);

    QTimer FHideTimer;
};

// The program's hint handling, installed once on the application by the main
// window:
//  - with hints switched off ("Screentipps") no tool tip shows anywhere;
//  - with hints on, while program hints are active (connected to the
//    databases), resting the mouse on a control shows its longer explanation
//    from the language database (Komponenten.Programmhinweis, looked up by
//    component path) instead of the ordinary tool tip, once per control: the
//    same control again shows its ordinary tool tip.
//
//   auto *hints = new TProgramHints(*ADODatenModule(), this);
//   hints->SetHintsShown(settings.ReadBool("Screentipps", true));
//   hints->SetProgramHintsActive(daten.Connected());
//   hints->OnOfferToAssistant = [](const QString &Text, int Ms) { return actor.Speak(Text, Ms); };
//
// A control without a name (the buttons of a tool bar or of a data
// navigator) stands for its nearest named container. A look-up that fails
// (language database gone) shows no program hint and no message.
class TProgramHints : public QObject
{
    Q_OBJECT
public:
    // Offered the text first; true when the assistant speaks it, so that no
    // hint window is shown.
    using TAssistantOffer = std::function<bool(const QString &Text, int DurationMs)>;

    explicit TProgramHints(TADODatenModule &Daten, QObject *Parent = nullptr);
    ~TProgramHints() override;

    TProgramHints(const TProgramHints &) = delete;
    TProgramHints &operator=(const TProgramHints &) = delete;

    // "Screentipps": off swallows every tool tip of the program. On by default.
    void SetHintsShown(bool Value);
    bool HintsShown() const { return FHintsShown; }
    // Program hints exist only while the databases are connected. Off by default.
    void SetProgramHintsActive(bool Value);
    bool ProgramHintsActive() const { return FProgramHintsActive; }

    // How long a program hint stays: 20 ms per character plus 5 seconds.
    static int DisplayTime(const QString &Text);
    // The named control whose hint is shown when the mouse rests at Pos
    // (relative to Watched): the deepest widget there, or for an unnamed one
    // its nearest named ancestor; nullptr when none has a name.
    static QWidget *HintControl(QWidget *Watched, const QPoint &Pos);

    TProgramHintWindow *HintWindow() const { return FHintWindow; }
    // The component path of the last look-up (empty before the first).
    QString LastPath() const { return FLastPath; }

    TAssistantOffer OnOfferToAssistant;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // True when the event is consumed (no ordinary tool tip).
    bool ToolTip(QWidget *Watched, QHelpEvent *Event);
    QString LookUp(const QString &Path);
    void HideHint();

    TADODatenModule &FDaten;
    QPointer<TProgramHintWindow> FHintWindow;
    // The widget under the mouse when the shown hint appeared; leaving it hides the hint.
    QPointer<QWidget> FHoverWidget;
    QPointer<QWidget> FHintControl;
    QString FLastPath;
    bool FHintsShown = true;
    bool FProgramHintsActive = false;
};
