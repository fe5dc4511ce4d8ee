#pragma once

#include "framework/KeloDBCtrls.h"

#include <QDate>

class QAction;
class QCalendarWidget;
class QFrame;

// A date field of a dataset with a calendar to pick from: the edit shows the
// stored date (empty while the field is NULL) and takes typed dates like any
// TKeloDBEdit; the calendar button beside the text opens a month calendar on
// the stored date, or on today when the field is empty. Today is only where
// the calendar starts: nothing is stored until the user picks a day, so an
// empty payment date stays empty.
//
// Whatever way a date comes in — typed, picked or cleared with the clear
// button — it goes through the one input rule of the edit: an empty text
// stores NULL, a valid date is stored without time, anything else is refused
// with a German message and never stored.
//
// The calendar and the clear button are usable exactly when the edit is: a
// read-only edit (its own flag, a read-only dataset, a closed dataset) has
// both disabled. Alt+Down and F4 open the calendar from the keyboard.
class TKeloDBDateEdit : public TKeloDBEdit
{
    Q_OBJECT
public:
    explicit TKeloDBDateEdit(QWidget *parent = nullptr);
    ~TKeloDBDateEdit() override;

    // The day the calendar opens on: the stored date, else today.
    QDate PickerDate() const;
    // The calendar can be opened (the edit is editable).
    bool PickerEnabled() const;
    // Opens the calendar below the edit; nullptr when the edit is read-only.
    QCalendarWidget *ShowPicker();
    // The open calendar, or nullptr.
    QCalendarWidget *Picker() const;
    void ClosePicker();

    // What picking a day does: puts the dataset into edit state and stores
    // the date through the edit's input rule. False when refused (read-only,
    // or the dataset would not edit).
    bool PickDate(const QDate &date);
    // What the clear button does: the field becomes NULL.
    bool ClearDate();

    QAction *PickerAction() const { return FPickerAction; }
    QAction *ClearAction() const { return FClearAction; }

signals:
    // A day was picked and stored (the invoice date's change event hangs here).
    void DatePicked(const QDate &date);

protected:
    void FieldStateChanged() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool StoreText(const QString &text);
    void UpdateActions();

    QAction *FPickerAction = nullptr;
    QAction *FClearAction = nullptr;
    QFrame *FPopup = nullptr;
    QCalendarWidget *FCalendar = nullptr;
};
