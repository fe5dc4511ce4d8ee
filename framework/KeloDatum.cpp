/*
 * Draws a calendar icon from palette colors and provides TKeloDateEdit, a line edit holding one
 * valid date within a minimum and maximum. Typed text is taken back by Uebernehmen on Enter or
 * when the focus leaves. It parses the text and checks the range; on failure it shows the old date
 * again and reports the reason in a dialog. The popup calendar offers the same range and sets the
 * date through setDate. Textfeldbreite measures the width a line edit needs for a text, action
 * buttons and frame included. DatumGanzZeigen attaches a helper that keeps an edit's minimum width
 * at that of a sample date, recomputing on font, style or action changes.
 */
#include "framework/KeloDatum.h"

#include "core/MessageDialog.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

QIcon KalenderSymbol(const QPalette &Palette)
{
    QPixmap Bild(16, 16);
    // Transparent background; every color comes from the palette, so the icon follows the theme.
    Bild.fill(Qt::transparent);
    QPainter Maler(&Bild);
    const QColor Tinte = Palette.color(QPalette::Text);
    Maler.setPen(Tinte);
    Maler.setBrush(Palette.color(QPalette::Base));
    Maler.drawRect(1, 2, 13, 12);
    // An outlined page with a highlight-colored band along its top.
    Maler.fillRect(2, 3, 12, 3, Palette.color(QPalette::Highlight));
    for (int Zeile = 0; Zeile < 3; ++Zeile)
        for (int Spalte = 0; Spalte < 4; ++Spalte)
            Maler.fillRect(3 + Spalte * 3, 7 + Zeile * 2 + Zeile, 2, 2, Tinte);
    return QIcon(Bild);
}

TKeloDateEdit::TKeloDateEdit(QWidget *Parent) : TKeloDateEdit(KeloDateTime::Today(), Parent) {}

TKeloDateEdit::TKeloDateEdit(const QDate &Date, QWidget *Parent) : QLineEdit(Parent), FDate(Date)
{
    // An invalid start date becomes today, so FDate is valid from the start.
    if (!FDate.isValid())
        FDate = KeloDateTime::Today();
    // Ten characters, the length of dd.MM.yyyy.
    setMaxLength(10);
    FPickerAction = addAction(KalenderSymbol(palette()), QLineEdit::TrailingPosition);
    FPickerAction->setObjectName(QStringLiteral("actKalender"));
    FPickerAction->setToolTip(QStringLiteral("Kalender (Alt+Pfeil nach unten)"));
    connect(FPickerAction, &QAction::triggered, this, [this] { ShowPicker(); });
    // Enter commits the typed text.
    connect(this, &QLineEdit::returnPressed, this, [this] { Uebernehmen(); });
    ZeigeDatum();
    DatumGanzZeigen(this);
}

TKeloDateEdit::~TKeloDateEdit() = default;

void TKeloDateEdit::ZeigeDatum()
{
    setText(KeloDateTime::formatShortDate(FDate));
    // The shown text counts as unchanged.
    setModified(false);
}

void TKeloDateEdit::setDate(const QDate &Date)
{
    // Invalid or out-of-range dates are ignored: FDate and the text stay as they are.
    if (!Date.isValid() || Date < FMinimum || Date > FMaximum)
        return;
    const bool Anders = Date != FDate;
    FDate = Date;
    ZeigeDatum();
    // The text is refreshed every time, but dateChanged fires only on a real change.
    if (Anders)
        emit dateChanged(FDate);
}

void TKeloDateEdit::setMinimumDate(const QDate &Date)
{
    if (!Date.isValid())
        return;
    FMinimum = Date;
    // Raising the minimum above the maximum pulls the maximum up with it: a maximum of 1.1.2020
    // and a new minimum of 1.3.2020 leave both at 1.3.2020.
    if (FMaximum < FMinimum)
        FMaximum = FMinimum;
    // A date now below the range is moved to the minimum, which emits dateChanged.
    if (FDate < FMinimum)
        setDate(FMinimum);
}

void TKeloDateEdit::setMaximumDate(const QDate &Date)
{
    if (!Date.isValid())
        return;
    FMaximum = Date;
    // Lowering the maximum below the minimum pulls the minimum down with it.
    if (FMinimum > FMaximum)
        FMinimum = FMaximum;
    if (FDate > FMaximum)
        setDate(FMaximum);
}

bool TKeloDateEdit::Uebernehmen()
{
    const QString Text = text().trimmed();
    // Text matching the current date is accepted without parsing, so leaving an untouched field
    // never shows a message.
    if (Text == KeloDateTime::formatShortDate(FDate))
        return true;
    const QDate Datum = KeloDateTime::parseShortDate(Text, FYearRule);
    QString Meldung;
    // The checks apply in order: unparsable text, then before the minimum, then after the maximum.
    // The first one that fails gives the message.
    if (!Datum.isValid())
        Meldung = QStringLiteral("\u201E%1\u201C ist kein g\u00FCltiges Datum. Bitte geben Sie es als TT.MM.JJJJ ein, "
                                 "z. B. %2; das bisherige Datum bleibt.")
                      .arg(Text, KeloDateTime::formatShortDate(FDate));
    else if (Datum < FMinimum)
        Meldung = QStringLiteral("Der %1 liegt vor dem fr\u00FChesten m\u00F6glichen Datum, dem %2; das bisherige Datum bleibt.")
                      .arg(KeloDateTime::formatShortDate(Datum), KeloDateTime::formatShortDate(FMinimum));
    else if (Datum > FMaximum)
        Meldung = QStringLiteral("Der %1 liegt nach dem sp\u00E4testen m\u00F6glichen Datum, dem %2; das bisherige Datum bleibt.")
                      .arg(KeloDateTime::formatShortDate(Datum), KeloDateTime::formatShortDate(FMaximum));
    if (Meldung.isEmpty()) {
        // setDate checks the range again and emits dateChanged only if the date differs.
        setDate(Datum);
        return true;
    }
    // The date shows again before the message, so that the focus the message
    // box takes finds nothing left to take over.
    ZeigeDatum();
    // While the dialog is open, losing the focus calls Uebernehmen again; the flag keeps a second
    // dialog from opening over the first.
    if (!FMeldet) {
        FMeldet = true;
        MessageDialog(Meldung, mtError, mbOK, 0);
        FMeldet = false;
    }
    return false;
}

QCalendarWidget *TKeloDateEdit::ShowPicker()
{
    // A read-only or disabled edit opens no calendar.
    if (isReadOnly() || !isEnabled())
        return nullptr;
    if (!FPopup) {
        FPopup = new QFrame(this, Qt::Popup);
        FPopup->setObjectName(QStringLiteral("pnlKalender"));
        FPopup->setFrameShape(QFrame::StyledPanel);
        auto *Layout = new QVBoxLayout(FPopup);
        Layout->setContentsMargins(1, 1, 1, 1);
        FCalendar = new QCalendarWidget(FPopup);
        FCalendar->setObjectName(QStringLiteral("calKalender"));
        FCalendar->setFirstDayOfWeek(Qt::Monday);
        FCalendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
        Layout->addWidget(FCalendar);
        // Both ways of choosing a day close the popup and go through setDate, which enforces the
        // range.
        const auto Gewaehlt = [this](const QDate &Datum) {
            FPopup->hide();
            setDate(Datum);
        };
        connect(FCalendar, &QCalendarWidget::clicked, this, Gewaehlt);
        connect(FCalendar, &QCalendarWidget::activated, this, Gewaehlt);
    }
    // The range is refreshed on each opening, because the minimum and maximum may have changed
    // since the last one.
    FCalendar->setDateRange(FMinimum, FMaximum);
    FCalendar->setSelectedDate(FDate);
    FCalendar->setCurrentPage(FDate.year(), FDate.month());
    FPopup->adjustSize();
    // Placed directly below the edit, in global coordinates, as the popup is a top-level window.
    FPopup->move(mapToGlobal(QPoint(0, height())));
    FPopup->show();
    FCalendar->setFocus(Qt::PopupFocusReason);
    return FCalendar;
}

QCalendarWidget *TKeloDateEdit::Picker() const
{
    return FPopup && FPopup->isVisible() ? FCalendar : nullptr;
}

void TKeloDateEdit::keyPressEvent(QKeyEvent *Event)
{
    const bool AltRunter = Event->key() == Qt::Key_Down && Event->modifiers() == Qt::AltModifier;
    // The key is consumed even when ShowPicker refuses for a read-only edit.
    if (AltRunter || (Event->key() == Qt::Key_F4 && Event->modifiers() == Qt::NoModifier)) {
        ShowPicker();
        Event->accept();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void TKeloDateEdit::focusOutEvent(QFocusEvent *Event)
{
    // The base runs first. Opening the calendar moves the focus with PopupFocusReason, which must
    // not commit half-typed text.
    QLineEdit::focusOutEvent(Event);
    // The calendar taking the focus is no leaving of the field.
    if (Event->reason() != Qt::PopupFocusReason)
        Uebernehmen();
}

int Textfeldbreite(const QLineEdit &Edit, const QString &Text)
{
    const QFontMetrics Metrik(Edit.font());
    const QMargins Rand = Edit.textMargins();
    // QLineEdit keeps two pixels each side of the text and one for the cursor.
    int Breite = Metrik.horizontalAdvance(Text) + 2 * 2 + 1 + Rand.left() + Rand.right();
    // The action buttons stand inside the frame beside the text: QLineEdit
    // makes each six pixels wider than its line-edit icon and keeps its
    // line-edit margin beside it. Hidden ones count too (the clear button
    // shows only over a date), so the field keeps its width while typing.
    const int Symbol = Edit.style()->pixelMetric(QStyle::PM_LineEditIconSize, nullptr, &Edit);
    const int Abstand = Edit.style()->pixelMetric(QStyle::PM_LineEditIconMargin, nullptr, &Edit);
    // Each action adds icon + 6 + margin; with a 16-pixel icon and a 4-pixel margin, two actions
    // add 52 pixels.
    Breite += int(Edit.actions().size()) * (Symbol + 6 + Abstand);
    QStyleOptionFrame Option;
    Option.initFrom(&Edit);
    Option.lineWidth = Edit.hasFrame() ? Edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &Option, &Edit) : 0;
    Option.midLineWidth = 0;
    Option.state |= QStyle::State_Sunken;
    // The style adds its frame around the content size, so the result is the full widget width.
    return Edit.style()->sizeFromContents(QStyle::CT_LineEdit, &Option, QSize(Breite, Metrik.height()), &Edit).width();
}

namespace {

class TDatumsbreite : public QObject
{
public:
    // As a child of the edit it is deleted with it. The object name is how DatumGanzZeigen finds
    // it, and the width is applied at once.
    explicit TDatumsbreite(QLineEdit *Edit) : QObject(Edit), FEdit(Edit)
    {
        setObjectName(QStringLiteral("KeloDatumsbreite"));
        Edit->installEventFilter(this);
        Anpassen();
    }

    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // Font, style and action changes all alter the needed width.
        if (Watched == FEdit && (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange ||
                                 Event->type() == QEvent::ActionAdded || Event->type() == QEvent::ActionChanged))
            Anpassen();
        // Events are only watched, never consumed.
        return false;
    }

private:
    void Anpassen()
    {
        // The sample is formatted with the German locale as dd.MM.yyyy.
        const QString Probe = QLocale(QLocale::German).toString(QDate(2000, 12, 28), QStringLiteral("dd.MM.yyyy"));
        // Only the minimum is set, so layouts may still widen the edit.
        FEdit->setMinimumWidth(Textfeldbreite(*FEdit, Probe));
    }

    QLineEdit *FEdit;
};

} // namespace

void DatumGanzZeigen(QLineEdit *Edit)
{
    // At most one helper per edit: repeated calls do nothing, and a null edit is ignored.
    if (Edit && !Edit->findChild<QObject *>(QStringLiteral("KeloDatumsbreite"), Qt::FindDirectChildrenOnly))
        new TDatumsbreite(Edit);
}
