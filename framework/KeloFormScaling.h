#pragma once

#include "core/VarAVLTree.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <stdexcept>

class QWidget;

// Raised when a container or control name is registered twice for scaling.
class EAutoAlignError : public std::runtime_error
{
public:
    explicit EAutoAlignError(const QString &Message)
        : std::runtime_error(Message.toStdString()), FMessage(Message) {}
    QString message() const { return FMessage; }

private:
    QString FMessage;
};

// Marks a control that sizes itself (a label that fits its text): scaling
// moves it but leaves its height to the control.
void SetAutoSized(QWidget *Control, bool AutoSized = true);
bool IsAutoSized(const QWidget *Control);

// Marks a composite control of its own class whose parts are placed by
// geometry inside it: it follows the container's height like a panel, or its
// scaled parts would move out of it.
void SetScaledAsPanel(QWidget *Control);

// Proportional scaling of a form's registered containers: every named control
// inside a container keeps its design geometry and font size, and whenever the
// container is resized or shown they are recomputed from the ratio of the
// container's size to its reference size, never below the minimum scale.
// Containers registered here place their controls by geometry, not by layout.
class TFormScaler : public QObject
{
    Q_OBJECT
public:
    // Form: the form whose controls are registered (controls of other forms
    // inside a container, such as docked pages, are left alone).
    explicit TFormScaler(QWidget *Form);
    ~TFormScaler() override;

    // Registers Container with its reference size; Recurs takes controls at
    // any depth, else only direct children. Clear forgets every container
    // first. A name registered twice raises EAutoAlignError; the registration
    // stops at that control.
    void AddContainer(int Width, int Height, QWidget *Container, bool Recurs, bool Clear);
    bool HasContainers() const { return FContainers && !FContainers->IsEmpty(); }
    // Replaces the design geometry of a registered control and realigns.
    void SetControlGeometry(int Left, int Top, int Width, int Height, QWidget *Control);
    // Auto-sized controls take their current size as design size.
    void RefreshAutoSized();
    void RealignAll();

    bool Autoscale() const { return FAutoscale; }
    void SetAutoscale(bool Value);
    double MinimumScale() const { return FMinimumScale; }
    void SetMinimumScale(double Value) { FMinimumScale = Value; }
    double XScale() const { return FXScale; }
    double YScale() const { return FYScale; }

    static QString DuplicateMessage(const QString &Name);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    struct TControlRecord;
    struct TContainerRecord;

    void RegisterControls(TContainerRecord *Record, QWidget *Parent, bool Recurs);
    void Realign(TContainerRecord *Record);
    TContainerRecord *FindContainer(const QWidget *Container) const;
    TControlRecord *FindControl(const QWidget *Control) const;

    TVarAVLTree *FContainers = nullptr;
    bool FAutoscale = false;
    double FXScale = 1.0;
    double FYScale = 1.0;
    double FMinimumScale = 1.0;
    int FAlignLevel = 0;
};
