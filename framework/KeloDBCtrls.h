#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QString>
#include <QVariant>

#include <stdexcept>

class TDataSet;
class TField;

// Data-aware edit controls: an edit or memo that shows one field of a
// dataset's current row and writes what the user types back into it.
//
//   auto *geburtsdatum = new TKeloDBEdit(this);
//   geburtsdatum->SetDataSet(&patienten);        // a TADOQuery, TMemoryDataSet …
//   geburtsdatum->SetDataField("Geburtsdatum");
//   …
//   patienten.Post();   // writes what is still being typed, then the row
//
// Typing puts the dataset into edit state; the text goes into the field when
// the control loses focus to another control and whenever the dataset posts
// or leaves the row. Text that does not fit the field ("31.02.2024" in a
// date field, letters in a number field) is reported in a German message,
// stays in the control, and stops the Post (EAbort) so that no half-value is
// written. Escape gives up the pending text and shows the field again.

// Text that cannot become a value of its field; message() is the German
// sentence the user sees.
class EFieldTextError : public std::runtime_error
{
public:
    explicit EFieldTextError(const QString &message);
    QString message() const { return FMessage; }

private:
    QString FMessage;
};

// The text of a field in an edit and back: dates as dd.MM.yyyy, date-times
// with the time (hh:mm, or hh:mm:ss when there are seconds), numbers in the
// German notation without thousands separators, Null as an empty text.
namespace FieldEditText {

QString Format(const TField &field);
// The value for `text`: Null for an empty (or blank) text; throws
// EFieldTextError when the text does not fit the field's type or size.
QVariant Parse(const TField &field, const QString &text);

} // namespace FieldEditText

// What a data link needs from its control: the text to show and the text
// typed, and whether the user changed it since it was last shown.
class TFieldTextControl
{
public:
    virtual ~TFieldTextControl() = default;
    virtual QString EditText() const = 0;
    // Shows `text` as the unchanged value (clears the modified flag).
    virtual void ShowFieldText(const QString &text) = 0;
    virtual bool TextModified() const = 0;
    // Called whenever the link's field or its modifiability may have changed.
    virtual void FieldStateChanged() = 0;
};

// Binds one control to one field (by name) of a dataset: follows the
// dataset to show the field of the current row, puts it into edit state when
// the user starts typing, and writes the typed text into the field.
class TFieldDataLink : public QObject
{
    Q_OBJECT
public:
    explicit TFieldDataLink(TFieldTextControl &control, QObject *parent = nullptr);

    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *dataSet);
    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString &fieldName);
    // The field while the dataset is open and has it; nullptr otherwise.
    TField *Field() const;

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);
    // The link is not read-only and its field can take typed values.
    bool CanModify() const;
    // The dataset is in edit or insert state.
    bool Editing() const;

    // Puts the dataset into edit state unless it is editing or inserting
    // already; false (after telling the user why, unless aborted silently)
    // when it cannot.
    bool Edit();
    // The control's text was changed by the user.
    void Modified();
    // Writes pending text into the field; false (message shown, text kept)
    // when it does not fit. True when nothing was pending.
    bool UpdateRecord();
    // Forgets pending text and shows the field's value.
    void Reset();

private:
    void connectDataSet();
    void dataSetChanged();
    void recordChanged();
    void refresh(bool keepPendingText);

    TFieldTextControl &FControl;
    QPointer<TDataSet> FDataSet;
    QString FFieldName;
    bool FReadOnly = false;
    bool FStartingEdit = false;  // our own Edit() must not overwrite what was just typed
    bool FWriting = false;
    QVariant FShownValue;
};

// What every data-aware control offers: the dataset and field it shows,
// read-only, and the link that keeps it in step with the dataset.
class TDataAwareControl : public TFieldTextControl
{
public:
    TDataSet *DataSet() const { return FDataLink.DataSet(); }
    void SetDataSet(TDataSet *dataSet) { FDataLink.SetDataSet(dataSet); }
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString &fieldName) { FDataLink.SetFieldName(fieldName); }
    TField *Field() const { return FDataLink.Field(); }
    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool readOnly) { FDataLink.SetReadOnly(readOnly); }
    TFieldDataLink &DataLink() { return FDataLink; }

protected:
    TDataAwareControl() : FDataLink(*this) {}

    TFieldDataLink FDataLink;
};

// An edit bound to a field. Read-only while the field cannot be modified, so
// that the edit menu treats it as such.
class TKeloDBEdit : public QLineEdit, public TDataAwareControl
{
    Q_OBJECT
public:
    explicit TKeloDBEdit(QWidget *parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Controls built on the edit (the date edit) follow its read-only state here.
    void FieldStateChanged() override;

private:
    QString EditText() const override { return text(); }
    void ShowFieldText(const QString &text) override;
    bool TextModified() const override { return isModified(); }
};

// A memo bound to a (memo) field; otherwise as TKeloDBEdit.
class TKeloDBMemo : public QPlainTextEdit, public TDataAwareControl
{
    Q_OBJECT
public:
    explicit TKeloDBMemo(QWidget *parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString EditText() const override { return toPlainText(); }
    void ShowFieldText(const QString &text) override;
    bool TextModified() const override { return document()->isModified(); }
    void FieldStateChanged() override;

    bool FShowing = false;
};

// F5 in the main window: when `Focused` is a data edit bound to a date-time
// field that can be modified, puts its dataset into edit state (unless it is
// editing or inserting), sets the field to today (date only), shows it and
// answers true. Otherwise nothing changes and the answer is false.
bool EnterTodayIntoDateField(QWidget *Focused);
