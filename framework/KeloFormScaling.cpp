/*
 * Scales the registered containers of a form proportionally. AddContainer records each container's
 * reference size in a tree keyed by object name, and RegisterControls stores the design geometry
 * and font size of each named child in that container's own tree. An event filter on each
 * container turns Resize and Show into Realign. Realign derives X and Y factors from the current
 * size over the reference size, corrected for logical DPI, and sets every control's geometry and
 * font from its stored design values. SetControlGeometry, RefreshAutoSized and SetAutoscale change
 * the stored values or the mode, then realign.
 */
#include "framework/KeloFormScaling.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The marks are dynamic properties on the widgets themselves, so code that holds only the widget
// can set or read them.
const char *const AutoSizedProperty = "keloAutoSized";
const char *const PanelProperty = "keloPanel";

// Halves to even, as the geometry rules want.
int RoundHalfEven(double Value)
{
    // For example, 2.5 gives 2, 3.5 gives 4, 2.4 gives 2 and 2.6 gives 3.
    const double Floor = std::floor(Value);
    const double Fraction = Value - Floor;
    if (Fraction > 0.5)
        return static_cast<int>(Floor) + 1;
    if (Fraction < 0.5)
        return static_cast<int>(Floor);
    const int Lower = static_cast<int>(Floor);
    return Lower % 2 == 0 ? Lower : Lower + 1;
}

// Products like 1.2 × 50 come out a hair above the integer; they must not
// round up to the next pixel.
int CeilScaled(double Scale, int Size)
{
    // 1.2 × 50 gives 60.000000000000007, which stays 60 after the small subtraction; 1.2 × 51 =
    // 61.2 still rounds up to 62.
    return static_cast<int>(std::ceil(Scale * Size - 1e-9));
}

// Panels and group boxes follow the form's height even when autoscale is off.
bool IsPanel(const QWidget *Control)
{
    // The class must match exactly, so subclasses such as a QLabel (a QFrame subclass) do not
    // count as panels unless they are group boxes or carry the panel mark.
    const QMetaObject *Meta = Control->metaObject();
    return Meta == &QWidget::staticMetaObject || Meta == &QFrame::staticMetaObject
        || qobject_cast<const QGroupBox *>(Control) != nullptr || Control->property(PanelProperty).toBool();
}

bool IsImage(const QWidget *Control)
{
    const auto *Label = qobject_cast<const QLabel *>(Control);
    return Label && !Label->pixmap().isNull();
}

bool IsDataGrid(const QWidget *Control) { return Control->inherits("TKeloDBGrid"); }

double FontSizeOf(const QWidget *Control)
{
    const QFont Font = Control->font();
    // A font set in pixels reports a point size of -1, so the pixel size is used instead.
    return Font.pointSizeF() > 0 ? Font.pointSizeF() : Font.pixelSize();
}

void SetFontSize(QWidget *Control, int Size)
{
    // A scaled size that rounds to zero or below leaves the control's font unchanged.
    if (Size <= 0)
        return;
    QFont Font = Control->font();
    if (Font.pointSizeF() > 0)
        Font.setPointSize(Size);
    else
        Font.setPixelSize(Size);
    Control->setFont(Font);
}

} // namespace

void SetAutoSized(QWidget *Control, bool AutoSized) { Control->setProperty(AutoSizedProperty, AutoSized); }

bool IsAutoSized(const QWidget *Control) { return Control->property(AutoSizedProperty).toBool(); }

void SetScaledAsPanel(QWidget *Control) { Control->setProperty(PanelProperty, true); }

// Design values of one control. The QPointer becomes null when the control is deleted, and Realign
// then skips the record.
struct TFormScaler::TControlRecord
{
    int Left, Top, Height, Width;
    double FontSize;
    QPointer<QWidget> Control;
};

struct TFormScaler::TContainerRecord
{
    TContainerRecord()
    {
        // The tree owns the control records and frees each one when its node is removed.
        Controls.OnDeletion = [](TVarAVLTree *, void *Data) { delete static_cast<TControlRecord *>(Data); };
    }
    ~TContainerRecord() { Controls.Clear(); }

    int ReferenceHeight, ReferenceWidth;
    QPointer<QWidget> Container;
    TVarAVLTree Controls;
};

TFormScaler::TFormScaler(QWidget *Form) : QObject(Form) {}

TFormScaler::~TFormScaler()
{
    // Clearing runs the deletion callback, which removes the filter from every container that
    // still exists before freeing its record.
    if (FContainers) {
        FContainers->Clear();
        delete FContainers;
    }
}

QString TFormScaler::DuplicateMessage(const QString &Name)
{
    return QStringLiteral("TKeloForm.SetAutoAlign: Steuerelement <%1> bereits vorhanden").arg(Name);
}

void TFormScaler::AddContainer(int Width, int Height, QWidget *Container, bool Recurs, bool Clear)
{
    if (!Container)
        return;
    if (FContainers) {
        // Forgetting first lets a container that was registered before be registered again without
        // raising.
        if (Clear)
            FContainers->Clear();
        if (FContainers->GetAVLNode(Container->objectName()))
            throw EAutoAlignError(DuplicateMessage(Container->objectName()));
    } else {
        FContainers = new TVarAVLTree;
        // Removing the filter stops a forgotten container from still sending its resize and show
        // events here.
        FContainers->OnDeletion = [this](TVarAVLTree *, void *Data) {
            auto *Record = static_cast<TContainerRecord *>(Data);
            if (Record->Container)
                Record->Container->removeEventFilter(this);
            delete Record;
        };
    }
    auto *Record = new TContainerRecord;
    Record->ReferenceWidth = Width;
    Record->ReferenceHeight = Height;
    Record->Container = Container;
    FContainers->Add(Container->objectName(), Record);
    Container->installEventFilter(this);
    // A duplicate raised here leaves the container record and the controls registered before it in
    // place.
    RegisterControls(Record, Container, Recurs);
}

void TFormScaler::RegisterControls(TContainerRecord *Record, QWidget *Parent, bool Recurs)
{
    const QList<QWidget *> Children = Parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *Control : Children) {
        // Another form inside the container (a docked page) scales itself.
        if (Control->isWindow() || Control->inherits("TKeloForm"))
            continue;
        // The inner parts of a composite control (a view's viewport, a spin
        // box's edit) move with the control itself.
        if (Control->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // An unnamed control is not recorded, but with Recurs its children are still visited.
        if (!Control->objectName().isEmpty()) {
            // Names must be unique within one container; the same name may appear in different
            // containers.
            if (Record->Controls.GetAVLNode(Control->objectName()))
                throw EAutoAlignError(DuplicateMessage(Control->objectName()));
            const QRect Geometry = Control->geometry();
            Record->Controls.Add(Control->objectName(),
                                 new TControlRecord{Geometry.left(), Geometry.top(), Geometry.height(),
                                                    Geometry.width(), FontSizeOf(Control), Control});
        }
        // The contents of a scroll area are never registered; only the scroll area itself, when
        // named, is scaled.
        if (Recurs && !qobject_cast<QAbstractScrollArea *>(Control))
            RegisterControls(Record, Control, Recurs);
    }
}

TFormScaler::TContainerRecord *TFormScaler::FindContainer(const QWidget *Container) const
{
    if (!FContainers || !Container)
        return nullptr;
    TVarAVLNode *Node = FContainers->GetAVLNode(Container->objectName());
    auto *Record = Node ? static_cast<TContainerRecord *>(Node->Data()) : nullptr;
    // The record must refer to this very widget, not just to one with the same name, and a
    // destroyed container yields null.
    return Record && Record->Container == Container ? Record : nullptr;
}

TFormScaler::TControlRecord *TFormScaler::FindControl(const QWidget *Control) const
{
    TControlRecord *Found = nullptr;
    if (!FContainers || !Control)
        return nullptr;
    // Searches every container by name; when several records match, the last one visited wins.
    FContainers->ForEach([&](TVarAVLNode *Node) {
        auto *Container = static_cast<TContainerRecord *>(Node->Data());
        if (TVarAVLNode *ControlNode = Container->Controls.GetAVLNode(Control->objectName())) {
            auto *Record = static_cast<TControlRecord *>(ControlNode->Data());
            if (Record->Control == Control)
                Found = Record;
        }
    });
    return Found;
}

void TFormScaler::SetControlGeometry(int Left, int Top, int Width, int Height, QWidget *Control)
{
    // For a control that is not registered, the call only realigns.
    if (TControlRecord *Record = FindControl(Control)) {
        Record->Left = Left;
        Record->Top = Top;
        Record->Width = Width;
        Record->Height = Height;
    }
    RealignAll();
}

void TFormScaler::RefreshAutoSized()
{
    if (!FContainers)
        return;
    FContainers->ForEach([](TVarAVLNode *Node) {
        static_cast<TContainerRecord *>(Node->Data())->Controls.ForEach([](TVarAVLNode *ControlNode) {
            auto *Record = static_cast<TControlRecord *>(ControlNode->Data());
            // Auto-sized controls take their current size, after fitting, as the new design size.
            if (Record->Control && IsAutoSized(Record->Control)) {
                Record->Control->adjustSize();
                Record->Height = Record->Control->height();
                Record->Width = Record->Control->width();
            }
        });
    });
}

void TFormScaler::SetAutoscale(bool Value)
{
    if (FAutoscale == Value)
        return;
    FAutoscale = Value;
    RealignAll();
}

void TFormScaler::RealignAll()
{
    if (!FContainers)
        return;
    FContainers->ForEach([this](TVarAVLNode *Node) { Realign(static_cast<TContainerRecord *>(Node->Data())); });
}

void TFormScaler::Realign(TContainerRecord *Record)
{
    QWidget *Container = Record->Container;
    // Hidden containers are skipped until their Show event. The level guard ignores a nested
    // Realign, which resizing children inside another registered container can trigger.
    if (!Container || !Container->isVisible() || FAlignLevel > 0)
        return;
    ++FAlignLevel;
    const double DpiX = Container->logicalDpiX() > 0 ? Container->logicalDpiX() : 96.0;
    const double DpiY = Container->logicalDpiY() > 0 ? Container->logicalDpiY() : 96.0;
    // Example: width 800, reference 640, minimum scale 1, DPI 120 gives max(1.25, 1) × 96 / 120 =
    // 1.0. A reference of zero counts as 1.
    FXScale = std::max(double(Container->width()) / std::max(Record->ReferenceWidth, 1), FMinimumScale) * 96.0 / DpiX;
    FYScale = std::max(double(Container->height()) / std::max(Record->ReferenceHeight, 1), FMinimumScale) * 96.0 / DpiY;
    Record->Controls.ForEach([this](TVarAVLNode *Node) {
        const auto *Control = static_cast<TControlRecord *>(Node->Data());
        QWidget *Widget = Control->Control;
        if (!Widget)
            return;
        double Sx = FXScale;
        double Sy = FYScale;
        // With autoscale off, only panels follow the height, and images keep their width at the
        // minimum scale as well.
        if (!FAutoscale) {
            if (!IsPanel(Widget))
                Sy = FMinimumScale;
            if (IsImage(Widget))
                Sx = FMinimumScale;
        } else if (IsImage(Widget)) {
            // Images take the smaller factor on both axes so that they keep their aspect ratio.
            Sx = Sy = std::min(Sx, Sy);
        }
        // Positions always use the full factors, even when sizes do not.
        const int Left = RoundHalfEven(Control->Left * FXScale);
        const int Top = RoundHalfEven(Control->Top * FYScale);
        if (IsAutoSized(Widget)) {
            Widget->move(Left, Top);
        } else {
            Widget->setGeometry(Left, Top, CeilScaled(Sx, Control->Width), CeilScaled(Sy, Control->Height));
        }
        // Fonts use the smaller factor: size 8 with Sx 1.5 and Sy 1.25 becomes 10. Data grids keep
        // their font.
        if (!IsDataGrid(Widget) && Control->FontSize > 0)
            SetFontSize(Widget, RoundHalfEven(Control->FontSize * std::min(Sx, Sy)));
        // Letters do not grow in step with the scale (hinting rounds each
        // size its own way): a label sized to its design text would cut the
        // last letters in the larger font. It fits its text again instead.
        if (IsAutoSized(Widget))
            Widget->adjustSize();
    });
    --FAlignLevel;
}

bool TFormScaler::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::Resize || Event->type() == QEvent::Show) {
        if (TContainerRecord *Record = FindContainer(qobject_cast<QWidget *>(Watched)))
            Realign(Record);
    }
    // Only watched events are inspected, and none is consumed, so the container still handles its
    // own resize and show.
    return QObject::eventFilter(Watched, Event);
}
