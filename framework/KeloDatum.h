#pragma once

#include "core/KeloDateTime.h"

#include <QDate>
#include <QIcon>
#include <QLineEdit>

class QAction;
class QCalendarWidget;
class QFrame;

// A date field that is not bound to a dataset (a period to export, an
// appointment's days, a birth date shown beside its data field), in place of
// QDateEdit. QDateEdit takes a date section by section and corrects each
// step on its own: typing "31.12.2026" over 30.11.2026 makes the day 30
// (November has no 31st) before the month becomes 12, and the user gets the
// 30th of December. This field reads the typed text as a whole when it is
// left or Enter is pressed (KeloDateTime::parseShortDate, "d.M.yy" or
// "dd.MM.yyyy"): a valid date is taken as typed, anything else (a day the
// month has not, a date outside the allowed range, an empty text) is refused
// with a German message and the previous date shown again.
//
// The calendar button and Alt+Down or F4 open a month calendar; a picked day
// is taken at once. The field always holds a date.
//
//   auto *Bis = new TKeloDateEdit(QDate(2026, 11, 30), Parent);
//   connect(Bis, &TKeloDateEdit::dateChanged, …);   // typed, picked or set
class TKeloDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TKeloDateEdit(QWidget *Parent = nullptr);
    TKeloDateEdit(const QDate &Date, QWidget *Parent = nullptr);
    ~TKeloDateEdit() override;

    QDate date() const { return FDate; }
    // Shows the date; dateChanged when it differs. An invalid or out-of-range
    // date is ignored.
    void setDate(const QDate &Date);

    QDate minimumDate() const { return FMinimum; }
    QDate maximumDate() const { return FMaximum; }
    void setMinimumDate(const QDate &Date);
    void setMaximumDate(const QDate &Date);
    // How a two-digit year is completed (a birth date is never in the future).
    void setYearRule(KeloDateTime::TYearRule Rule) { FYearRule = Rule; }

    // Takes the text as typed: true when it became the date (or was it).
    // Otherwise the message is shown, the previous date comes back and false.
    bool Uebernehmen();

    QCalendarWidget *ShowPicker();
    QCalendarWidget *Picker() const;
    QAction *PickerAction() const { return FPickerAction; }

signals:
    void dateChanged(const QDate &Date);

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;

private:
    void ZeigeDatum();

    QDate FDate;
    QDate FMinimum = QDate(1800, 1, 1);
    QDate FMaximum = QDate(9999, 12, 31);
    KeloDateTime::TYearRule FYearRule = KeloDateTime::TYearRule::Window;
    bool FMeldet = false;
    QAction *FPickerAction = nullptr;
    QFrame *FPopup = nullptr;
    QCalendarWidget *FCalendar = nullptr;
};

// The small calendar sheet of the date fields' calendar buttons (the styles
// have no icon for a date).
QIcon KalenderSymbol(const QPalette &Palette);

// The width a line edit needs to show Text whole: the text in the edit's
// font, the edit's inner and text margins, the buttons of its actions (a
// date field's calendar) and the style's frame.
int Textfeldbreite(const QLineEdit &Edit, const QString &Text);

// Keeps Edit at least as wide as a date ("00.00.0000") needs in its current
// font, now and after every change of font or style (a display size), so
// that a field squeezed by its row never cuts the date.
void DatumGanzZeigen(QLineEdit *Edit);
