/*
 * A data-aware date edit adds two trailing actions to a TKeloDBEdit: a clear button, and a
 * calendar button that opens a popup month calendar built on first use. Picking a day or clearing
 * writes text into the edit and then pushes it through the data link (Edit, then UpdateRecord),
 * the same route typed text takes, so the field's own parsing rule decides what is stored.
 * UpdateActions keeps both actions in step with the read-only state and the text. It runs on every
 * text change and every field-state change, and it closes an open popup once the edit turns
 * read-only.
 */
#include "framework/KeloDBDatum.h"

#include "core/DataSet.h"
#include "core/Field.h"
#include "core/KeloDateTime.h"
#include "framework/KeloDatum.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

TKeloDBDateEdit::TKeloDBDateEdit(QWidget *parent)
    : TKeloDBEdit(parent)
{
    FClearAction = addAction(style()->standardIcon(QStyle::SP_LineEditClearButton), QLineEdit::TrailingPosition);
    FClearAction->setObjectName(QStringLiteral("actDatumLeeren"));
    FClearAction->setToolTip(QStringLiteral("Datum löschen"));
    FPickerAction = addAction(KalenderSymbol(palette()), QLineEdit::TrailingPosition);
    FPickerAction->setObjectName(QStringLiteral("actKalender"));
    FPickerAction->setToolTip(QStringLiteral("Kalender (Alt+Pfeil nach unten)"));
    connect(FClearAction, &QAction::triggered, this, [this] { ClearDate(); });
    connect(FPickerAction, &QAction::triggered, this, [this] { ShowPicker(); });
    // The clear button is shown only while there is text, so each keystroke rechecks its
    // visibility.
    connect(this, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
    // Both actions exist by now, so the null guard in UpdateActions passes and the initial state
    // is set before any text arrives.
    UpdateActions();
    // Sets the minimum width only after both actions are added, because every action counts
    // towards the width.
    DatumGanzZeigen(this);
}

TKeloDBDateEdit::~TKeloDBDateEdit() = default;

QDate TKeloDBDateEdit::PickerDate() const
{
    const TField *field = Field();
    // A missing field or a NULL field falls back to today.
    if (field && !field->IsNull()) {
        const QDate stored = field->AsDate();
        // An invalid stored date also falls back to today rather than opening the calendar on an
        // invalid page.
        if (stored.isValid())
            return stored;
    }
    return KeloDateTime::Today();
}

bool TKeloDBDateEdit::PickerEnabled() const
{
    return !isReadOnly() && isEnabled();
}

QCalendarWidget *TKeloDBDateEdit::ShowPicker()
{
    if (!PickerEnabled())
        return nullptr;
    // The popup is built once and reused; as a child of the edit it is deleted with it.
    if (!FPopup) {
        FPopup = new QFrame(this, Qt::Popup);
        FPopup->setObjectName(QStringLiteral("pnlKalender"));
        FPopup->setFrameShape(QFrame::StyledPanel);
        auto *layout = new QVBoxLayout(FPopup);
        layout->setContentsMargins(1, 1, 1, 1);
        FCalendar = new QCalendarWidget(FPopup);
        FCalendar->setObjectName(QStringLiteral("calKalender"));
        FCalendar->setFirstDayOfWeek(Qt::Monday);
        FCalendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
        layout->addWidget(FCalendar);
        // A mouse click and Enter or a double-click (activated) take the same path: close the
        // popup, then store the day.
        connect(FCalendar, &QCalendarWidget::clicked, this, [this](const QDate &date) {
            ClosePicker();
            PickDate(date);
        });
        connect(FCalendar, &QCalendarWidget::activated, this, [this](const QDate &date) {
            ClosePicker();
            PickDate(date);
        });
    }
    // The stored date, or today as the place to start from; nothing is stored by opening.
    const QDate start = PickerDate();
    FCalendar->setSelectedDate(start);
    FCalendar->setCurrentPage(start.year(), start.month());
    FPopup->adjustSize();
    // A Qt::Popup is a top-level window, so the edit's bottom-left corner is mapped to global
    // coordinates to place it directly below.
    FPopup->move(mapToGlobal(QPoint(0, height())));
    FPopup->show();
    FCalendar->setFocus(Qt::PopupFocusReason);
    return FCalendar;
}

QCalendarWidget *TKeloDBDateEdit::Picker() const
{
    return FPopup && FPopup->isVisible() ? FCalendar : nullptr;
}

void TKeloDBDateEdit::ClosePicker()
{
    if (FPopup)
        FPopup->hide();
}

bool TKeloDBDateEdit::PickDate(const QDate &date)
{
    // An invalid date is refused before the edit's text is touched; DatePicked fires only after
    // UpdateRecord succeeded.
    if (!date.isValid() || !StoreText(KeloDateTime::formatShortDate(date)))
        return false;
    emit DatePicked(date);
    return true;
}

bool TKeloDBDateEdit::ClearDate()
{
    // An empty text goes to the link like a blanked-out field typed by the user.
    return StoreText(QString());
}

bool TKeloDBDateEdit::StoreText(const QString &text)
{
    if (!PickerEnabled())
        return false;
    // Through the same path as typed text: the link parses it by the field's rule.
    setText(text);
    // Marks the text as changed, just as typing would.
    setModified(true);
    // When the dataset will not enter edit state, the link is reset and false is returned, so
    // nothing reaches the field.
    if (!FDataLink.Edit()) {
        FDataLink.Reset();
        return false;
    }
    return FDataLink.UpdateRecord();
}

void TKeloDBDateEdit::FieldStateChanged()
{
    // The base handler runs first; UpdateActions then reads isReadOnly as it stands after it.
    TKeloDBEdit::FieldStateChanged();
    UpdateActions();
}

void TKeloDBDateEdit::UpdateActions()
{
    if (!FPickerAction || !FClearAction)
        return;
    const bool editable = !isReadOnly();
    FPickerAction->setEnabled(editable);
    FClearAction->setEnabled(editable);
    // The clear button is disabled and hidden when read-only; when editable it is hidden only
    // while the text is empty.
    FClearAction->setVisible(editable && !text().isEmpty());
    if (!editable)
        ClosePicker();
}

void TKeloDBDateEdit::keyPressEvent(QKeyEvent *event)
{
    const bool altDown = event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier;
    // Only Alt+Down or F4 with no modifier opens the calendar; on a read-only edit, or with any
    // other modifiers, the key goes to the base handler.
    if ((altDown || (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)) && PickerEnabled()) {
        ShowPicker();
        event->accept();
        return;
    }
    TKeloDBEdit::keyPressEvent(event);
}
