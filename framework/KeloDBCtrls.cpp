/*
 * Converts between field values and the German text shown in edit controls, and binds QLineEdit
 * and QPlainTextEdit widgets to one field of a dataset. FieldEditText::Format and Parse do the
 * conversion. TFieldDataLink listens to the dataset's signals and talks to its widget only through
 * TFieldTextControl, showing text and, in UpdateRecord, parsing the typed text into the field. The
 * widgets call Modified when the user types, UpdateRecord when focus leaves for another control,
 * and Reset on Escape; the dataset's updateRecord signal also runs UpdateRecord and rejects the
 * record update when it fails. Parse failures travel as EFieldTextError and end in an error
 * dialog.
 */
#include "framework/KeloDBCtrls.h"

#include "core/DataSet.h"
#include "core/DatabaseError.h"
#include "core/Field.h"
#include "core/KeloDateTime.h"
#include "framework/KeloDialogs.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>

#include <limits>

// Keeps the message twice: as UTF-8 for what() and as the unchanged QString for message().
EFieldTextError::EFieldTextError(const QString &message)
    : std::runtime_error(message.toStdString()), FMessage(message)
{
}

namespace {

QLocale germanNumbers()
{
    // Without group separators 1234.5 becomes "1234,5", not "1.234,5", the form Parse reads back.
    QLocale locale(QLocale::German, QLocale::Germany);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QString quoted(const QString &text)
{
    return QStringLiteral("\u201E%1\u201C").arg(text);
}

// Birth dates lie in the past; every other date follows the window of
// KeloDateTime (mostly past, some years ahead).
KeloDateTime::TYearRule yearRule(const TField &field)
{
    // Only a field named Geburtsdatum, in any letter case, gets NotInFuture.
    return field.FieldName().compare(QLatin1String("Geburtsdatum"), Qt::CaseInsensitive) == 0
               ? KeloDateTime::TYearRule::NotInFuture
               : KeloDateTime::TYearRule::Window;
}

QVariant parseDateTime(const TField &field, const QString &text)
{
    // The first non-blank run is the date, optionally followed by blanks and h:mm or h:mm:ss.
    // Example: "1.2.24 9:05" gives date "1.2.24", hour "9", minute "05" and an empty seconds
    // group. "1.2. 24" does not match at all and gets the format message.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\S+?)(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    QDateTime value;
    bool inFuture = false;
    if (match.hasMatch()) {
        const QDate date = KeloDateTime::parseShortDate(match.captured(1), yearRule(field));
        // An empty seconds group gives toInt() == 0, so "9:05" means 09:05:00. Without any time
        // the value is midnight.
        const QTime time = match.capturedLength(2) > 0
                               ? QTime(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt())
                               : QTime(0, 0);
        if (date.isValid() && time.isValid())
            value = QDateTime(date, time);
        // A real day that the rule refuses lies ahead.
        inFuture = !date.isValid() && time.isValid() && KeloDateTime::parseShortDate(match.captured(1)).isValid();
    }
    if (!value.isValid()) {
        // A time such as "25:00" leaves value invalid with inFuture false, so the format message
        // is shown, not the future one.
        if (inFuture)
            throw EFieldTextError(QStringLiteral("%1 liegt in der Zukunft und kann kein Wert f\u00FCr das Feld %2 sein.")
                                      .arg(quoted(text), quoted(field.DisplayLabel())));
        throw EFieldTextError(QStringLiteral("%1 ist kein g\u00FCltiges Datum f\u00FCr das Feld %2. "
                                             "Bitte als TT.MM.JJJJ (mit Uhrzeit: TT.MM.JJJJ hh:mm) eingeben.")
                                  .arg(quoted(text), quoted(field.DisplayLabel())));
    }
    return value;
}

QVariant parseInteger(const TField &field, const QString &text, qint64 minimum, qint64 maximum)
{
    bool ok = false;
    // The range check runs on a 64-bit value, so "40000" in a smallint field parses and is then
    // refused as outside -32768 to 32767.
    const qint64 value = QLocale(QLocale::German, QLocale::Germany).toLongLong(text, &ok);
    if (!ok)
        throw EFieldTextError(QStringLiteral("%1 ist keine g\u00FCltige ganze Zahl f\u00FCr das Feld %2.")
                                  .arg(quoted(text), quoted(field.DisplayLabel())));
    if (value < minimum || value > maximum)
        throw EFieldTextError(QStringLiteral("%1 liegt au\u00DFerhalb des erlaubten Bereichs (%2 bis %3) f\u00FCr das Feld %4.")
                                  .arg(quoted(text))
                                  .arg(minimum)
                                  .arg(maximum)
                                  .arg(quoted(field.DisplayLabel())));
    // The variant is qlonglong whatever the field's integer width.
    return QVariant(qlonglong(value));
}

QVariant parseFloat(const TField &field, const QString &text)
{
    bool ok = false;
    const double value = QLocale(QLocale::German, QLocale::Germany).toDouble(text, &ok);
    if (!ok)
        throw EFieldTextError(QStringLiteral("%1 ist keine g\u00FCltige Zahl f\u00FCr das Feld %2.")
                                  .arg(quoted(text), quoted(field.DisplayLabel())));
    return QVariant(value);
}

QVariant parseBoolean(const TField &field, const QString &text)
{
    static const QStringList yes{QStringLiteral("ja"), QStringLiteral("wahr"), QStringLiteral("true"), QStringLiteral("1"),
                                 QStringLiteral("-1")};
    static const QStringList no{QStringLiteral("nein"), QStringLiteral("falsch"), QStringLiteral("false"), QStringLiteral("0")};
    // Text arrives trimmed from Parse. Matching ignores case, and "-1" counts as yes.
    if (yes.contains(text, Qt::CaseInsensitive))
        return QVariant(true);
    if (no.contains(text, Qt::CaseInsensitive))
        return QVariant(false);
    throw EFieldTextError(QStringLiteral("%1 ist kein g\u00FCltiger Wert f\u00FCr das Feld %2: bitte \u201EJa\u201C oder \u201ENein\u201C eingeben.")
                              .arg(quoted(text), quoted(field.DisplayLabel())));
}

QString formatNumber(const QVariant &value)
{
    // Only LongLong or Double reach here (see isNumber); doubles keep up to 15 significant digits.
    if (value.typeId() == QMetaType::Double)
        return germanNumbers().toString(value.toDouble(), 'g', 15);
    return QString::number(value.toLongLong());
}

bool isNumber(const QVariant &value)
{
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
}

} // namespace

namespace FieldEditText {

QString Format(const TField &field)
{
    const QVariant value = field.Value();
    // Null shows as empty text, and Parse maps empty text back to Null, so an untouched empty edit
    // writes nothing new.
    if (value.isNull())
        return QString();
    switch (field.DataType()) {
    case TFieldType::ftDateTime: {
        const QDateTime dateTime = field.AsDateTime();
        // A value that is not a valid date-time falls back to the field's own string form.
        if (!dateTime.isValid())
            return field.AsString();
        const QTime time = dateTime.time();
        // Example: 01.02.2024 00:00 shows as the date alone, 09:05:00 as the short date-time,
        // 09:05:30 as the date plus " 09:05:30". Milliseconds are never shown.
        if (time.msecsSinceStartOfDay() == 0)
            return KeloDateTime::formatShortDate(dateTime.date());
        if (time.second() == 0 && time.msec() == 0)
            return KeloDateTime::formatShortDateTime(dateTime);
        return KeloDateTime::formatShortDate(dateTime.date()) + dateTime.toString(QStringLiteral(" HH:mm:ss"));
    }
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint:
        return QString::number(field.AsLargeInt());
    case TFieldType::ftFloat:
        return germanNumbers().toString(field.AsFloat(), 'g', 15);
    case TFieldType::ftBoolean:
        return field.AsBoolean() ? QStringLiteral("Ja") : QStringLiteral("Nein");
    default:
        // Other types show numbers in German notation when the variant holds one, else the field's
        // string.
        return isNumber(value) ? formatNumber(value) : field.AsString();
    }
}

QVariant Parse(const TField &field, const QString &text)
{
    const QString trimmed = text.trimmed();
    // Blank text becomes Null for every type, before any type check, so emptying the edit clears
    // the field.
    if (trimmed.isEmpty())
        return QVariant();
    switch (field.DataType()) {
    case TFieldType::ftDateTime:
        return parseDateTime(field, trimmed);
    case TFieldType::ftInteger:
        // ftInteger takes the 32-bit range, ftSmallint the 16-bit one.
        return parseInteger(field, trimmed, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case TFieldType::ftSmallint:
        return parseInteger(field, trimmed, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    case TFieldType::ftFloat:
        return parseFloat(field, trimmed);
    case TFieldType::ftBoolean:
        return parseBoolean(field, trimmed);
    case TFieldType::ftString:
        // A size of 0 or less means no limit. Strings keep their blanks: the length check and the
        // stored value use the text as typed.
        if (field.Size() > 0 && text.size() > field.Size())
            throw EFieldTextError(QStringLiteral("Der Text f\u00FCr das Feld %1 ist zu lang: h\u00F6chstens %2 Zeichen.")
                                      .arg(quoted(field.DisplayLabel()))
                                      .arg(field.Size()));
        return QVariant(text);
    default:
        return QVariant(text);
    }
}

} // namespace FieldEditText

// ---------------------------------------------------------------------------

namespace {

// Every error reported by the link and by EnterTodayIntoDateField goes through this one dialog.
void showError(const QString &message)
{
    MessageDialog(message, mtError, mbOK, 0);
}

} // namespace

TFieldDataLink::TFieldDataLink(TFieldTextControl &control, QObject *parent)
    : QObject(parent), FControl(control)
{
}

void TFieldDataLink::SetDataSet(TDataSet *dataSet)
{
    // Rebinding to the same dataset keeps pending text; a new one drops it through refresh(false).
    if (FDataSet == dataSet)
        return;
    if (FDataSet)
        disconnect(FDataSet, nullptr, this, nullptr);
    FDataSet = dataSet;
    connectDataSet();
    refresh(false);
}

void TFieldDataLink::connectDataSet()
{
    if (!FDataSet)
        return;
    connect(FDataSet, &TDataSet::dataSetChanged, this, &TFieldDataLink::dataSetChanged);
    connect(FDataSet, &TDataSet::recordChanged, this, &TFieldDataLink::recordChanged);
    // A failed write is reported back through RejectRecordUpdate, and the typed text stays in the
    // control. The null check covers a dataset already destroyed.
    connect(FDataSet, &TDataSet::updateRecord, this, [this] {
        if (!UpdateRecord() && FDataSet)
            FDataSet->RejectRecordUpdate();
    });
    // The pointer is already cleared when this arrives: the control empties.
    connect(FDataSet, &QObject::destroyed, this, [this] { refresh(false); });
}

void TFieldDataLink::SetFieldName(const QString &fieldName)
{
    if (FFieldName == fieldName)
        return;
    FFieldName = fieldName;
    refresh(false);
}

TField *TFieldDataLink::Field() const
{
    // FindField may still give nullptr for a name the open dataset lacks.
    if (!FDataSet || !FDataSet->Active() || FFieldName.isEmpty())
        return nullptr;
    return FDataSet->FindField(FFieldName);
}

void TFieldDataLink::SetReadOnly(bool readOnly)
{
    if (FReadOnly == readOnly)
        return;
    FReadOnly = readOnly;
    FControl.FieldStateChanged();
}

bool TFieldDataLink::CanModify() const
{
    // CanModifyField lets the dataset refuse single fields even when the link is writable.
    const TField *field = Field();
    // A blob has no text form an edit could give back.
    return !FReadOnly && field && field->DataType() != TFieldType::ftBlob && FDataSet->CanModifyField(*field);
}

bool TFieldDataLink::Editing() const
{
    return FDataSet && (FDataSet->State() == TDataSetState::dsEdit || FDataSet->State() == TDataSetState::dsInsert);
}

bool TFieldDataLink::Edit()
{
    if (!CanModify())
        return false;
    if (Editing())
        return true;
    FStartingEdit = true;
    try {
        // EAbort is swallowed without a message and other failures show theirs; in each caught
        // case the answer comes from the state the dataset ended in.
        FDataSet->Edit();
    } catch (const EAbort &) {
    } catch (const EDatabaseError &error) {
        showError(error.message());
    } catch (const std::exception &error) {
        showError(QString::fromUtf8(error.what()));
    }
    FStartingEdit = false;
    // Edit state can change read-only state, so the control re-reads it after each attempt.
    FControl.FieldStateChanged();
    return Editing();
}

void TFieldDataLink::Modified()
{
    // Runs on each keystroke; once the dataset is editing, Edit returns at once.
    if (!Edit())
        Reset();  // the dataset refused: the control must not pretend otherwise
}

bool TFieldDataLink::UpdateRecord()
{
    // With nothing typed, or no writable field, there is nothing to refuse, so a Post is not
    // blocked.
    if (!FControl.TextModified())
        return true;
    TField *field = Field();
    if (!field || !CanModify())
        return true;
    if (!Edit())
        return false;
    try {
        // Parse throws EFieldTextError and SetValue may throw EAbort or EDatabaseError. In each
        // case the text and its modified flag stay, so the user can correct it.
        field->SetValue(FieldEditText::Parse(*field, FControl.EditText()));
    } catch (const EFieldTextError &error) {
        showError(error.message());
        return false;
    } catch (const EAbort &) {
        return false;
    } catch (const EDatabaseError &error) {
        showError(error.message());
        return false;
    }
    // Show the value as stored, in the field's own notation ("1.2.24" → "01.02.2024").
    Reset();
    return true;
}

void TFieldDataLink::Reset()
{
    refresh(false);
}

void TFieldDataLink::dataSetChanged()
{
    if (FStartingEdit)
        return;  // the text the user is typing is the point of the edit
    refresh(true);
}

void TFieldDataLink::recordChanged()
{
    refresh(true);
}

void TFieldDataLink::refresh(bool keepPendingText)
{
    // Read-only state, and for the edit its maximum length, are brought up to date on every
    // refresh, whether or not the text is replaced.
    FControl.FieldStateChanged();
    const TField *field = Field();
    const QVariant value = field ? field->Value() : QVariant();
    // Another field of the edited row changed (or the dataset's read-only
    // flag): text still being typed into this one stays.
    if (keepPendingText && FControl.TextModified() && Editing() && field && value == FShownValue)
        return;
    // FShownValue is what the pending-text check compares against. Example: typing in Name while
    // another field of the row changes keeps the typing, but a change to Name itself replaces it.
    FShownValue = value;
    FControl.ShowFieldText(field ? FieldEditText::Format(*field) : QString());
}

// ---------------------------------------------------------------------------

namespace {

// Focus leaving for another control of the window writes the text; a popup
// (the edit menu) or another window taking over does not.
bool leavesForAnotherControl(const QFocusEvent *event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

bool isEscape(const QKeyEvent *event)
{
    // Escape with Shift or Ctrl held is left to the widget.
    return event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
}

} // namespace

TKeloDBEdit::TKeloDBEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // textEdited fires only for user input, not for setText, so ShowFieldText never counts as
    // typing.
    connect(this, &QLineEdit::textEdited, this, [this] { FDataLink.Modified(); });
    // With no dataset bound yet, CanModify is false and the edit starts read-only.
    FieldStateChanged();
}

void TKeloDBEdit::ShowFieldText(const QString &text)
{
    setText(text);
    // From here on, TextModified reports only what the user typed.
    setModified(false);
}

void TKeloDBEdit::FieldStateChanged()
{
    setReadOnly(!FDataLink.CanModify());
    const TField *field = FDataLink.Field();
    const int size = field && field->DataType() == TFieldType::ftString ? field->Size() : 0;
    // Setting the length, even to the same value, clears the modified flag.
    const int maximum = size > 0 ? size : 32767;
    if (maxLength() != maximum)
        setMaxLength(maximum);
}

void TKeloDBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // The base handler runs first; text is written only when focus goes to another control of the
    // window.
    if (leavesForAnotherControl(event) && !FDataLink.UpdateRecord()) {
        // Back to the text that needs correcting, once the focus change is over.
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        });
    }
}

void TKeloDBEdit::keyPressEvent(QKeyEvent *event)
{
    // Escape with nothing modified goes on to QLineEdit unchanged.
    if (isEscape(event) && isModified()) {
        FDataLink.Reset();
        selectAll();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

TKeloDBMemo::TKeloDBMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    // textChanged also fires for setPlainText, hence the FShowing guard set in ShowFieldText.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!FShowing)
            FDataLink.Modified();
    });
    FieldStateChanged();
}

void TKeloDBMemo::ShowFieldText(const QString &text)
{
    FShowing = true;
    setPlainText(text);
    document()->setModified(false);
    FShowing = false;
}

void TKeloDBMemo::FieldStateChanged()
{
    setReadOnly(!FDataLink.CanModify());
}

void TKeloDBMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // Unlike the edit, the memo only takes focus back and keeps its cursor, without selecting all.
    if (leavesForAnotherControl(event) && !FDataLink.UpdateRecord())
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

void TKeloDBMemo::keyPressEvent(QKeyEvent *event)
{
    // Escape drops pending memo text only when there is some; otherwise it goes on to
    // QPlainTextEdit.
    if (isEscape(event) && document()->isModified()) {
        FDataLink.Reset();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------------------

bool EnterTodayIntoDateField(QWidget *Focused)
{
    // A null focus widget, or any widget other than a TKeloDBEdit or one of its subclasses, gives
    // false.
    auto *edit = qobject_cast<TKeloDBEdit *>(Focused);
    if (!edit)
        return false;
    TFieldDataLink &link = edit->DataLink();
    TField *field = link.Field();
    if (!field || field->DataType() != TFieldType::ftDateTime || !link.CanModify())
        return false;
    // Edit runs before the value is set so that an EAbort or error leaves the field untouched.
    if (!link.Edit())
        return false;
    try {
        field->SetAsDate(KeloDateTime::Today());
    } catch (const EDatabaseError &error) {
        showError(error.message());
        return false;
    }
    // Reset replaces any text still being typed with today's date as stored.
    link.Reset();
    return true;
}
