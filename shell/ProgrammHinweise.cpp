#include "shell/ProgrammHinweise.h"

#include "core/ADODaten.h"
#include "framework/ComponentTexts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <exception>

namespace {

constexpr int HintMargin = 3;
// Where a tool tip appears relative to the cursor, so that it does not cover
// what the mouse points at.
constexpr QPoint CursorOffset(2, 16);

} // namespace

TProgramHintWindow::TProgramHintWindow(QWidget *Parent)
    : QLabel(Parent, Qt::ToolTip | Qt::BypassGraphicsProxyWidget)
{
    setObjectName(QStringLiteral("ProgramHintWindow"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFont(QToolTip::font());
    setMargin(HintMargin);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setMaximumWidth(MaximumWidth);
    setAutoFillBackground(true);
    QPalette colours = QToolTip::palette();
    colours.setColor(QPalette::Window, Colour());
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    FHideTimer.setSingleShot(true);
    connect(&FHideTimer, &QTimer::timeout, this, &TProgramHintWindow::HideHint);
}

QSize TProgramHintWindow::HintSize(const QString &Text) const
{
    const int chrome = 2 * (HintMargin + frameWidth());
    const int textWidth = MaximumWidth - chrome;
    const QFontMetrics metrics(font());
    const QRect bounds = metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap | Qt::AlignLeft, Text);
    // Short texts keep their own width; long ones wrap at the maximum.
    return {std::min(bounds.width(), textWidth) + chrome, bounds.height() + chrome};
}

void TProgramHintWindow::PlaceAt(const QPoint &GlobalPos)
{
    QPoint place = GlobalPos + CursorOffset;
    QScreen *screen = QGuiApplication::screenAt(GlobalPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Near the right or bottom edge the hint turns to the other side of the cursor.
        if (place.x() + width() > area.right())
            place.setX(std::max(area.left(), area.right() - width()));
        if (place.y() + height() > area.bottom())
            place.setY(std::max(area.top(), GlobalPos.y() - height() - 4));
    }
    move(place);
}

void TProgramHintWindow::ShowHint(const QString &Text, const QPoint &GlobalPos, int DurationMs)
{
    setText(Text);
    resize(HintSize(Text));
    PlaceAt(GlobalPos);
    show();
    FHideTimer.start(DurationMs);
}

void TProgramHintWindow::HideHint()
{
    FHideTimer.stop();
    hide();
}

TProgramHints::TProgramHints(TADODatenModule &Daten, QObject *Parent)
    : QObject(Parent), FDaten(Daten), FHintWindow(new TProgramHintWindow)
{
    qApp->installEventFilter(this);
}

TProgramHints::~TProgramHints()
{
    qApp->removeEventFilter(this);
    delete FHintWindow;
}

void TProgramHints::SetHintsShown(bool Value)
{
    FHintsShown = Value;
    if (!Value) {
        HideHint();
        QToolTip::hideText();
    }
}

void TProgramHints::SetProgramHintsActive(bool Value)
{
    FProgramHintsActive = Value;
    if (!Value)
        HideHint();
    // After a reconnection the first control pointed at gets its hint again.
    FLastPath.clear();
}

int TProgramHints::DisplayTime(const QString &Text)
{
    return static_cast<int>(Text.length()) * 20 + 5000;
}

QWidget *TProgramHints::HintControl(QWidget *Watched, const QPoint &Pos)
{
    QWidget *control = Watched->childAt(Pos);
    if (!control)
        control = Watched;
    while (control && control->objectName().isEmpty())
        control = control->parentWidget();
    return control;
}

void TProgramHints::HideHint()
{
    if (FHintWindow && FHintWindow->isVisible())
        FHintWindow->HideHint();
    FHoverWidget = nullptr;
    FHintControl = nullptr;
}

QString TProgramHints::LookUp(const QString &Path)
{
    if (!FDaten.ADOCKeloLng().Connected())
        return {};
    TADOQuery *query = FDaten.Query(QStringLiteral("KomponentenInfo"));
    if (!query)
        return {};
    // A failing look-up only costs this hint: a message at every rest of the
    // mouse would make the program unusable.
    try {
        query->Close();
        query->ParamByName("Component").SetValue(Path);
        // Closed however the reading ends, so the next look-up opens it
        // afresh with its new parameter.
        const auto closer = qScopeGuard([query] {
            try {
                query->Close();
            } catch (...) {
            }
        });
        query->Open();
        return query->IsEmpty() ? QString() : query->Fields(0)->AsString();
    } catch (const std::exception &) {
        return {};
    }
}

bool TProgramHints::ToolTip(QWidget *Watched, QHelpEvent *Event)
{
    if (!FHintsShown) {
        Event->accept();
        return true;
    }
    if (!FProgramHintsActive || Watched->window() == FHintWindow)
        return false;
    QWidget *control = HintControl(Watched, Event->pos());
    // Resting again on the control whose program hint still shows keeps that
    // hint rather than laying the ordinary tool tip over it.
    if (control && control == FHintControl && FHintWindow->isVisible()) {
        Event->accept();
        return true;
    }
    const QString path = control ? ComponentTexts::Path(control) : QString();
    if (path == FLastPath)
        return false;
    FLastPath = path;
    const QString text = path.isEmpty() ? QString() : LookUp(path);
    if (text.isEmpty())
        return false;

    const int duration = DisplayTime(text);
    if (OnOfferToAssistant && OnOfferToAssistant(text, duration)) {
        HideHint();
        return false;
    }
    QToolTip::hideText();
    QWidget *hovered = Watched->childAt(Event->pos());
    FHoverWidget = hovered ? hovered : Watched;
    FHintControl = control;
    FHintWindow->ShowHint(text, Event->globalPos(), duration);
    Event->accept();
    return true;
}

bool TProgramHints::eventFilter(QObject *Watched, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::ToolTip:
        if (Watched->isWidgetType())
            return ToolTip(static_cast<QWidget *>(Watched), static_cast<QHelpEvent *>(Event));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        HideHint();
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        if (Watched == FHoverWidget)
            HideHint();
        break;
    default:
        break;
    }
    return QObject::eventFilter(Watched, Event);
}
