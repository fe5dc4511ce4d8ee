/*
 * Builds the program's message dialog by hand on top of QMessageBox. The constructor measures the
 * message font, derives margins, spacing and button sizes from dialog units, wraps the text at
 * half the screen width, and places icon, message and a centred button row at fixed coordinates,
 * mirrored for right-to-left layouts. The box's own children are hidden, and event, showEvent and
 * resizeEvent keep QMessageBox's sizing from replacing the laid-out size. Buttons close the dialog
 * through done with their modal result, Escape and the close box go through reject to the cancel
 * result, and Help calls the handler set by SetMessageHelpHandler.
 */
#include "framework/KeloDialogs.h"

#include "core/KeloMessages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace {

// One row of the button table: the flag tested against the caller's button set, the push button's
// object name, the resource text of its caption and the value done() returns for it.
struct TButtonSpec
{
    TMsgDlgBtn Button;
    const char *Name;  // object name of the push button
    int TextId;        // caption; 0 = none
    int ModalResult;
};

// In the order the dialog shows them.
constexpr std::array<TButtonSpec, 12> ButtonSpecs = {{
    {mbYes, "Yes", 61, mrYes},
    {mbNo, "No", 56, mrNo},
    {mbOK, "OK", 58, mrOk},
    {mbCancel, "Cancel", 48, mrCancel},
    {mbAbort, "Abort", 46, mrAbort},
    {mbRetry, "Retry", 59, mrRetry},
    {mbIgnore, "Ignore", 54, mrIgnore},
    {mbAll, "All", 47, mrAll},
    {mbNoToAll, "NoToAll", 57, mrNoToAll},
    {mbYesToAll, "YesToAll", 62, mrYesToAll},
    {mbHelp, "Help", 51, mrNone},
    {mbClose, "Close", 0, mrNone},
}};

// A mask of the low bits, one per table row (twelve rows give 4095); a button set with none of
// these bits set is treated as empty and becomes OK.
constexpr TMsgDlgButtons AllButtons = (1u << ButtonSpecs.size()) - 1;
constexpr int IconSize = 32;

// A function-local static, so the handler exists on first use; SetMessageHelpHandler swaps it and
// HelpButtonClick reads it.
TMessageHelpHandler &InstalledHelpHandler()
{
    static TMessageHelpHandler handler;
    return handler;
}

int MulDiv(int A, int B, int C)
{
    // Computes A*B/C rounded to nearest in 64-bit arithmetic: MulDiv(50, 7, 4) = (700 + 4) / 8 =
    // 88, where plain integer division would give 87.
    return static_cast<int>((static_cast<long long>(A) * B * 2 + C) / (2LL * C));
}

// Caption widths are measured once per caption and font and kept.
int CaptionWidth(const QFontMetrics &Metrics, const QString &Caption)
{
    static QHash<QString, int> widths;
    // The cache key joins the caption with the font's height and average character width, so the
    // same caption in another font size is measured again.
    const QString key = Caption + QChar(0) + QString::number(Metrics.height()) + QChar(0) +
                        QString::number(Metrics.averageCharWidth());
    auto found = widths.constFind(key);
    if (found != widths.constEnd())
        return *found;
    QString plain = Caption;
    // The ampersand marks a mnemonic and is not drawn, so it must not count towards the width.
    plain.remove(QLatin1Char('&'));
    const int width = Metrics.horizontalAdvance(plain);
    widths.insert(key, width);
    return width;
}

// HasIcon reports whether the type has a symbol; for mtCustom it is false and the returned pixmap
// is not used.
QStyle::StandardPixmap IconOf(TMsgDlgType DlgType, bool &HasIcon)
{
    HasIcon = true;
    switch (DlgType) {
    case mtWarning: return QStyle::SP_MessageBoxWarning;
    case mtError: return QStyle::SP_MessageBoxCritical;
    case mtInformation: return QStyle::SP_MessageBoxInformation;
    case mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    case mtCustom: break;
    }
    HasIcon = false;
    return QStyle::SP_MessageBoxInformation;
}

// Returns the first candidate present in Buttons, in the order given; with none present it returns
// 0, so no created button takes that role.
TMsgDlgBtn FirstOf(TMsgDlgButtons Buttons, std::initializer_list<TMsgDlgBtn> Candidates)
{
    for (TMsgDlgBtn candidate : Candidates)
        if (Buttons & candidate)
            return candidate;
    return TMsgDlgBtn(0);
}

// The screen of the active window, else the primary screen, else a 1024x768 rectangle when there
// is no screen at all.
QRect ScreenRect()
{
    QScreen *screen = nullptr;
    if (QWidget *active = QApplication::activeWindow())
        screen = active->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

TMessageForm::TMessageForm(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, QWidget *parent)
    : QMessageBox(parent)
{
    setObjectName(QStringLiteral("MessageDialog"));
    setTextFormat(Qt::PlainText);
    setText(Msg);
    // The message box's own label, icon and button row give way to ours.
    for (QWidget *own : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        own->hide();
    QDialogButtonBox *buttonRow = findChild<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly);
    // The message-box font is set before the metrics below are taken, so all sizes follow it.
    setFont(QApplication::font("QMessageBox"));
    setLayoutDirection(QApplication::layoutDirection());
    if ((Buttons & AllButtons) == 0)
        Buttons = mbOK;

    // Dialog units from the average letter of the message font.
    const QFontMetrics metrics(font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Average letter width: the advance of the 52 letters divided by 52; horizontal dialog units
    // are quarters of it, vertical ones eighths of the line height.
    const int cx = metrics.horizontalAdvance(letters) / 52;
    const int cy = metrics.height();
    const int horizontalMargin = MulDiv(8, cx, 4);
    const int verticalMargin = MulDiv(8, cy, 8);
    const int horizontalSpacing = MulDiv(10, cx, 4);
    const int verticalSpacing = MulDiv(10, cy, 8);
    // The button width starts at 50 dialog units and grows below to the widest caption plus 8
    // pixels, so every button in the row gets the same width.
    int buttonWidth = MulDiv(50, cx, 4);
    const int buttonHeight = MulDiv(14, cy, 8);
    const int buttonSpacing = MulDiv(4, cx, 4);

    int buttonCount = 0;
    for (const TButtonSpec &spec : ButtonSpecs)
        if (Buttons & spec.Button) {
            ++buttonCount;
            buttonWidth = std::max(buttonWidth, CaptionWidth(metrics, MessageDialogButtonCaption(spec.Button)) + 8);
        }

    const QRect screen = ScreenRect();
    const int textFlags = Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignTop;
    // Wrapping width is half the screen; the height follows from how many lines the message then
    // needs.
    const QRect textRect = metrics.boundingRect(QRect(0, 0, screen.width() / 2, 0), textFlags, Msg);
    bool hasIcon = false;
    const QStyle::StandardPixmap icon = IconOf(DlgType, hasIcon);
    int iconTextWidth = textRect.width();
    int iconTextHeight = textRect.height();
    if (hasIcon) {
        iconTextWidth += horizontalSpacing + IconSize;
        iconTextHeight = std::max(iconTextHeight, IconSize);
    }
    // Example: three buttons 88 wide with a spacing of 7 give 3*88 + 2*7 = 278 pixels.
    FButtonGroupWidth = buttonCount > 0 ? buttonCount * buttonWidth + (buttonCount - 1) * buttonSpacing : 0;
    FHorizontalMargin = horizontalMargin;
    // The dialog is as wide as the wider of icon-plus-text and button row, plus a margin on each
    // side; the height stacks text block, spacing and one button row.
    const int clientWidth = std::max(iconTextWidth, FButtonGroupWidth) + 2 * horizontalMargin;
    const int clientHeight = iconTextHeight + buttonHeight + verticalSpacing + 2 * verticalMargin;
    FLaidOutSize = QSize(clientWidth, clientHeight);
    // A fixed size keeps the window from being resized by the user and gives the guards in
    // showEvent and resizeEvent a size to restore.
    setFixedSize(FLaidOutSize);
    move(screen.left() + screen.width() / 2 - clientWidth / 2, screen.top() + screen.height() / 2 - clientHeight / 2);

    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    auto place = [&](QWidget *Widget, int Left, int Top, int Width, int Height) {
        // In right-to-left layouts the left edge is mirrored across the client width, so the icon
        // ends up on the right.
        Widget->setGeometry(mirrored ? clientWidth - Left - Width : Left, Top, Width, Height);
    };

    setWindowTitle(MessageDialogTitle(DlgType));
    if (hasIcon) {
        FImage = new QLabel(this);
        FImage->setObjectName(QStringLiteral("Image"));
        FImage->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(IconSize, IconSize));
        place(FImage, horizontalMargin, verticalMargin, IconSize, IconSize);
    }
    FMessage = new QLabel(this);
    FMessage->setObjectName(QStringLiteral("Message"));
    FMessage->setTextFormat(Qt::PlainText);
    FMessage->setWordWrap(true);
    FMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FMessage->setContentsMargins(0, 0, 0, 0);
    FMessage->setMargin(0);
    FMessage->setText(Msg);
    FMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // With an icon the text starts after margin, icon and spacing; without one iconTextWidth
    // equals the text width and the text starts at the margin.
    place(FMessage, iconTextWidth - textRect.width() + horizontalMargin, verticalMargin, textRect.width(),
          textRect.height());

    const TMsgDlgBtn defaultButton = FirstOf(Buttons, {mbOK, mbYes, mbRetry});
    const TMsgDlgBtn cancelButton = FirstOf(Buttons, {mbCancel, mbNo, mbOK});
    // The row is centred: x starts at half the space the button group leaves free.
    int x = (clientWidth - FButtonGroupWidth) / 2;
    const int y = iconTextHeight + verticalMargin + verticalSpacing;
    for (const TButtonSpec &spec : ButtonSpecs) {
        if (!(Buttons & spec.Button))
            continue;
        auto *button = new QPushButton(MessageDialogButtonCaption(spec.Button), this);
        // Known to the message box (buttons(), clickedButton()), but placed by
        // us (below). Help does not close the dialog, so the box never sees it.
        if (spec.Button != mbHelp && buttonRow)
            addButton(button, QMessageBox::ActionRole);
        button->setObjectName(QString::fromLatin1(spec.Name));
        button->setProperty("ModalResult", spec.ModalResult);
        // Without auto-default, focus moving to another button does not make it the default, so
        // Enter keeps pressing the default button.
        button->setAutoDefault(false);
        FButtons.insert(spec.Button, button);
        place(button, x, y, buttonWidth, buttonHeight);
        x += buttonWidth + buttonSpacing;
        if (spec.Button == mbHelp) {
            connect(button, &QPushButton::clicked, this, &TMessageForm::HelpButtonClick);
        } else {
            const int result = spec.ModalResult;
            // Each closing button returns its table modal result through done, not QMessageBox's
            // own standard-button result.
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        }
        if (spec.Button == defaultButton) {
            FDefaultButton = button;
            button->setDefault(true);
            button->setFocus();
        }
        if (spec.Button == cancelButton) {
            FCancelButton = button;
            // Escape and the close box return this value through reject; without a cancel
            // candidate the header's initial value stays.
            FCancelResult = spec.ModalResult;
        }
    }
    // The box's button row takes every button it is given into its own
    // layout; they come back to our places once all are added.
    for (QPushButton *button : std::as_const(FButtons)) {
        // Geometry is read before reparenting and set again after it, so the button keeps the
        // place set above, now relative to the dialog.
        if (button->parentWidget() != this) {
            const QRect place = button->geometry();
            button->setParent(this);
            button->setGeometry(place);
        }
        button->show();
    }
    if (FDefaultButton)
        setDefaultButton(FDefaultButton);
    if (FCancelButton)
        setEscapeButton(FCancelButton);
}

// Other events still take QMessageBox's handling.
bool TMessageForm::event(QEvent *Event)
{
    // QMessageBox answers a layout request (posted when it is shown and after
    // every change of its children) by fitting itself to its own label and
    // button row, which we hide: the dialog would shrink to its title. Our
    // widgets are placed by hand, so the request needs no answer.
    if (Event->type() == QEvent::LayoutRequest)
        return QDialog::event(Event);
    return QMessageBox::event(Event);
}

void TMessageForm::showEvent(QShowEvent *Event)
{
    // The message box would size itself by its own layout.
    QDialog::showEvent(Event);
    // Restores the constructor's size in case the shown box was resized on the way.
    if (size() != FLaidOutSize)
        setFixedSize(FLaidOutSize);
}

void TMessageForm::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    // Whatever resized the box (its own sizing called directly, a style
    // change), the laid-out size holds.
    if (!FLaidOutSize.isEmpty() && size() != FLaidOutSize)
        setFixedSize(FLaidOutSize);
}

// Passes straight to QDialog, leaving out QMessageBox's own handling of change events.
void TMessageForm::changeEvent(QEvent *Event)
{
    QDialog::changeEvent(Event);
}

void TMessageForm::keyPressEvent(QKeyEvent *Event)
{
    // QKeySequence::Cancel is Escape on the common platforms; it is routed to reject so the cancel
    // result is returned instead of QMessageBox's own escape handling.
    if (Event->matches(QKeySequence::Cancel)) {
        reject();
        return;
    }
    QMessageBox::keyPressEvent(Event);
}

// Passes straight to QDialog, whose close handling ends in reject and so in the cancel result.
void TMessageForm::closeEvent(QCloseEvent *Event)
{
    QDialog::closeEvent(Event);
}

QPushButton *TMessageForm::Button(TMsgDlgBtn Button) const
{
    // nullptr for a button the dialog was not built with.
    return FButtons.value(Button, nullptr);
}

void TMessageForm::reject()
{
    // Escape and the close box answer as the cancel button would.
    done(FCancelResult);
}

void TMessageForm::HelpButtonClick()
{
    // Does nothing while no handler is installed; the dialog stays open either way.
    if (const TMessageHelpHandler &handler = InstalledHelpHandler())
        handler(FHelpContext, FHelpFile);
}

TMessageForm *CreateMessageForm(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons)
{
    // The active window becomes the parent, so the dialog belongs to the window it is shown over.
    return new TMessageForm(Msg, DlgType, Buttons, QApplication::activeWindow());
}

QString MessageDialogTitle(TMsgDlgType DlgType)
{
    switch (DlgType) {
    case mtWarning: return LoadResourceText(60);
    case mtError: return LoadResourceText(50);
    case mtInformation: return LoadResourceText(55);
    case mtConfirmation: return LoadResourceText(49);
    case mtCustom: break;
    }
    // mtCustom has no title text of its own and takes the application's display name.
    return QApplication::applicationDisplayName();
}

QString MessageDialogButtonCaption(TMsgDlgBtn Button)
{
    for (const TButtonSpec &spec : ButtonSpecs)
        if (spec.Button == Button)
            return spec.TextId > 0 ? LoadResourceText(spec.TextId) : QString();
    return QString();
}

int ShowMessageBox(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X, int Y,
                   const QString &HelpFileName)
{
    // The form is owned here and deleted once exec returns.
    std::unique_ptr<TMessageForm> form(CreateMessageForm(Msg, DlgType, Buttons));
    form->SetHelpContext(HelpCtx);
    form->SetHelpFile(HelpFileName);
    // A negative coordinate keeps the centred value, so X = 100, Y = -1 moves only the left edge
    // to 100.
    if (X >= 0 || Y >= 0)
        form->move(X >= 0 ? X : form->x(), Y >= 0 ? Y : form->y());
    // exec returns the value passed to done, which is a button's modal result or the cancel
    // result.
    return form->exec();
}

int ShowMessageBox(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx)
{
    return ShowMessageBox(Msg, DlgType, Buttons, HelpCtx, -1, -1, QString());
}

int MessageDialogPos(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X, int Y,
                     const QString &HelpFileName)
{
    // The installed handler receives no position and no help file name; both apply only to the
    // dialog shown here.
    if (MessageDialogHandlerInstalled())
        return MessageDialog(Msg, DlgType, Buttons, HelpCtx);
    return ShowMessageBox(Msg, DlgType, Buttons, HelpCtx, X, Y, HelpFileName);
}

void InstallMessageBox()
{
    // The presenter calls the four-argument ShowMessageBox, so dialogs shown through it are
    // centred and carry no help file.
    SetMessagePresenter([](const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
        return ShowMessageBox(Msg, DlgType, Buttons, HelpCtx);
    });
}

TMessageHelpHandler SetMessageHelpHandler(TMessageHelpHandler Handler)
{
    // Installs Handler and returns the one it replaces, so a caller can put the previous one back.
    return std::exchange(InstalledHelpHandler(), std::move(Handler));
}
