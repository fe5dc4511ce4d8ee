/*
 * An in-memory data set: InternalOpen supplies column definitions and all rows, and FRecords keeps
 * them for navigation, editing and lookups. Data fields come first and calculated or lookup fields
 * after them, numbered in one sequence. The extra fields' values live in FCalcValues, which
 * calculateFields refreshes after every move or change. Edits go to FBuffer and reach the rows and
 * InternalPost only through Post. Each handler runs through fire, which remembers the data set
 * whose handler failed so CancelFailedEdit can drop its edit; controls hear of changes by signals
 * unless DisableControls is in force.
 */
#include "core/DataSet.h"

#include "core/DatabaseError.h"
#include "core/SqliteValue.h"

#include <QPointer>

#include <algorithm>

namespace {

// Restores the dataset state on every way out of OnCalcFields.
class StateGuard
{
public:
    // Saves the current state and switches to the temporary one; the destructor puts the saved
    // state back even when the handler throws.
    StateGuard(TDataSetState &state, TDataSetState temporary)
        : FState(state), FSaved(state)
    {
        FState = temporary;
    }
    ~StateGuard() { FState = FSaved; }

private:
    TDataSetState &FState;
    TDataSetState FSaved;
};

bool isNumber(const QVariant &v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
}

// Null matches only null. Two integers compare exactly, and any other pair of numbers compares as
// double, so 2 matches 2.0. Byte arrays compare byte for byte and everything else as text, where
// loPartialKey makes a prefix match (stored "Meier" matches "Me") and loCaseInsensitive ignores
// case.
bool valuesMatch(const QVariant &stored, const QVariant &wanted, TLocateOptions options)
{
    // Only the wanted value is normalized here; the stored one is compared as it sits in the row.
    const QVariant key = SqliteValue::normalized(wanted);
    if (stored.isNull() || key.isNull())
        return stored.isNull() && key.isNull();
    if (isNumber(stored) && isNumber(key)) {
        if (stored.typeId() == QMetaType::LongLong && key.typeId() == QMetaType::LongLong)
            return stored.toLongLong() == key.toLongLong();
        return stored.toDouble() == key.toDouble();
    }
    if (stored.typeId() == QMetaType::QByteArray || key.typeId() == QMetaType::QByteArray)
        return stored.toByteArray() == key.toByteArray();
    const QString text = stored.toString();
    const QString wantedText = key.toString();
    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (options & loPartialKey)
        return text.startsWith(wantedText, cs);
    return text.compare(wantedText, cs) == 0;
}

// "Name; Vorname" gives ["Name", "Vorname"]; empty parts, such as after a trailing ";", are
// skipped.
QStringList splitNames(const QString &names)
{
    QStringList result;
    for (const QString &part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        result << part.trimmed();
    return result;
}

} // namespace

TDataSet::TDataSet(QObject *parent)
    : QObject(parent)
{
}

TDataSet::~TDataSet() = default;

namespace {

// The data set whose handler failed last with an error the user is shown.
QPointer<TDataSet> &FailedDataSet()
{
    // The QPointer turns null when that data set is destroyed, so CancelFailedEdit never touches a
    // deleted object.
    static QPointer<TDataSet> dataSet;
    return dataSet;
}

} // namespace

void TDataSet::fire(const TDataSetNotifyEvent &event)
{
    if (!event)
        return;
    try {
        event(*this);
    } catch (const EAbort &) {
        // A refusal the user has been told of: the pending edit stays for
        // the user to correct.
        throw;
    } catch (...) {
        // Any other exception marks this data set, so CancelFailedEdit can later drop its pending
        // edit; the exception still propagates.
        FailedDataSet() = this;
        throw;
    }
}

void TDataSet::CancelFailedEdit()
{
    // The mark is taken and cleared first, so a second call, or a call when nothing failed, does
    // nothing.
    QPointer<TDataSet> dataSet = FailedDataSet();
    FailedDataSet() = nullptr;
    if (!dataSet || (dataSet->FState != TDataSetState::dsEdit && dataSet->FState != TDataSetState::dsInsert))
        return;
    try {
        dataSet->Cancel();
    } catch (...) {
        // A cancel handler that fails too must not hide the first error;
        // the row is dropped without it.
        dataSet->FBuffer.clear();
        dataSet->FState = TDataSetState::dsBrowse;
        dataSet->FModified = false;
        dataSet->notifyData();
    }
}

// Both notifiers stay silent while DisableControls is in force; the last EnableControls emits one
// dataSetChanged instead.
void TDataSet::notifyData()
{
    if (FDisableCount == 0)
        emit dataSetChanged();
}

void TDataSet::notifyRecord()
{
    if (FDisableCount == 0)
        emit recordChanged();
}

void TDataSet::checkActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Die Datenmenge \u201E%1\u201C ist nicht ge\u00F6ffnet.").arg(objectName()));
}

void TDataSet::checkEditing() const
{
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("Die Datenmenge \u201E%1\u201C ist nicht im Bearbeitungs- oder Einf\u00FCgemodus.")
                                 .arg(objectName()));
}

void TDataSet::checkWritable() const
{
    if (FReadOnly)
        throw EDatabaseError(QStringLiteral("Die Datenmenge \u201E%1\u201C ist schreibgesch\u00FCtzt.").arg(objectName()));
}

void TDataSet::SetReadOnly(bool readOnly)
{
    if (FReadOnly == readOnly)
        return;
    FReadOnly = readOnly;
    // Controls follow: their edits become read-only or writable.
    notifyData();
}

bool TDataSet::CanModify() const
{
    return Active() && !FReadOnly;
}

// Only data fields of this data set qualify; calculated and lookup fields are set only in
// OnCalcFields.
bool TDataSet::CanModifyField(const TField &field) const
{
    return field.DataSet() == this && field.FieldKind() == TFieldKind::fkData && CanModify();
}

// Asks connected controls to write pending text into the buffer. If FUpdateRejected is set during
// that emission, the flag is reset and EAbort is thrown, which stops the calling operation.
void TDataSet::updateRecordFromControls()
{
    FUpdateRejected = false;
    emit updateRecord();
    if (FUpdateRejected) {
        FUpdateRejected = false;
        throw EAbort();
    }
}

// Data fields get 0 to n-1 and extra fields n onwards. fieldValue and setFieldValue subtract
// FDataFields.size() to find an extra field's slot in FCalcValues: with 3 data fields, the second
// calculated field has index 4 and slot 1.
void TDataSet::reindexFields()
{
    int index = 0;
    for (auto &field : FDataFields)
        field->FIndex = index++;
    for (auto &field : FExtraFields)
        field->FIndex = index++;
}

void TDataSet::Open()
{
    if (Active())
        return;
    fire(BeforeOpen);
    std::vector<TFieldDef> defs;
    std::vector<TRecord> records;
    InternalOpen(defs, records);

    // Keep the field objects of columns that are still there, so that
    // pointers taken before a re-open stay valid.
    std::vector<std::unique_ptr<TField>> fields;
    fields.reserve(defs.size());
    for (const TFieldDef &def : defs) {
        std::unique_ptr<TField> field;
        // Fields are matched by case-insensitive name. A moved-from entry is null, hence the
        // check, and fields of vanished columns are destroyed with the old vector at the
        // assignment below.
        for (auto &old : FDataFields) {
            if (old && old->FName.compare(def.name, Qt::CaseInsensitive) == 0) {
                field = std::move(old);
                break;
            }
        }
        if (!field)
            field = std::make_unique<TField>(this, def.name, TFieldKind::fkData, def.type, def.size);
        field->FName = def.name;
        field->FType = def.type;
        field->FSize = def.size;
        fields.push_back(std::move(field));
    }
    FDataFields = std::move(fields);
    reindexFields();

    FRecords = std::move(records);
    FState = TDataSetState::dsBrowse;
    // FRecNo is 0-based, and -1 means no row; an empty result is at Bof and Eof at once.
    FRecNo = FRecords.empty() ? -1 : 0;
    FBof = true;
    FEof = FRecords.empty();
    FModified = false;
    // Runs before AfterOpen, so handlers already see the first row's calculated and lookup values.
    calculateFields();
    fire(AfterOpen);
    fire(AfterScroll);
    notifyData();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    fire(BeforeClose);
    // A pending edit is dropped without Post, Cancel or their handlers.
    FBuffer.clear();
    FState = TDataSetState::dsBrowse;
    InternalClose();
    FRecords.clear();
    FCalcValues.clear();
    FState = TDataSetState::dsInactive;
    FRecNo = -1;
    FBof = FEof = true;
    FModified = false;
    fire(AfterClose);
    notifyData();
}

// Close and Open run under DisableControls, so controls get one dataSetChanged at the end instead
// of one per step, even if Open throws.
void TDataSet::Requery()
{
    const int recNo = RecNo();
    DisableControls();
    try {
        Close();
        Open();
        // Open already stands on the first row, so only a later position is restored, by its
        // 1-based number. SetRecNo clamps it when fewer rows come back: row 9 of now 5 rows
        // becomes row 5.
        if (recNo > 1)
            SetRecNo(recNo);
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

// The one way the current row changes: it recalculates the extra fields between BeforeScroll and
// AfterScroll and tells the controls the record changed.
void TDataSet::moveTo(int index)
{
    fire(BeforeScroll);
    FRecNo = index;
    calculateFields();
    fire(AfterScroll);
    notifyRecord();
}

void TDataSet::First()
{
    checkActive();
    CheckBrowseMode();
    // On an empty set the position becomes -1, and both Bof and Eof hold.
    moveTo(FRecords.empty() ? -1 : 0);
    FBof = true;
    FEof = FRecords.empty();
}

void TDataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    moveTo(static_cast<int>(FRecords.size()) - 1);
    // Eof is set while the last row is current.
    FEof = true;
    FBof = FRecords.empty();
}

void TDataSet::Next()
{
    checkActive();
    CheckBrowseMode();
    // At the last row, Next only sets Eof; the position stays and no scroll events fire.
    if (FRecNo + 1 >= static_cast<int>(FRecords.size())) {
        FEof = true;
        return;
    }
    moveTo(FRecNo + 1);
    FBof = false;
    FEof = false;
}

void TDataSet::Prior()
{
    checkActive();
    CheckBrowseMode();
    if (FRecNo <= 0) {
        FBof = true;
        return;
    }
    moveTo(FRecNo - 1);
    FBof = false;
    FEof = false;
}

void TDataSet::SetRecNo(int recNo)
{
    checkActive();
    CheckBrowseMode();
    if (FRecords.empty())
        return;
    // recNo is 1-based and clamped: with 5 rows, SetRecNo(9) goes to index 4 and SetRecNo(0) to
    // index 0. Staying on the same row fires no scroll events.
    const int index = std::clamp(recNo - 1, 0, static_cast<int>(FRecords.size()) - 1);
    if (index == FRecNo)
        return;
    moveTo(index);
    FBof = false;
    FEof = false;
}

// Returns the 0-based index of the first row whose key fields all match, or -1, by a linear scan.
// Names and values pair up one by one, and FieldByName throws for an unknown name.
int TDataSet::findRecord(const QString &keyFields, const QVariantList &values, TLocateOptions options) const
{
    const QStringList names = splitNames(keyFields);
    if (names.size() != values.size())
        throw EDatabaseError(QStringLiteral("Die Anzahl der Suchwerte passt nicht zu den Feldern \u201E%1\u201C.").arg(keyFields));
    std::vector<int> columns;
    for (const QString &name : names) {
        const TField *field = FieldByName(name);
        // Calculated and lookup values are not stored in FRecords, so they cannot be searched.
        if (field->FieldKind() != TFieldKind::fkData)
            throw EDatabaseError(QStringLiteral("Nach dem berechneten Feld \u201E%1\u201C kann nicht gesucht werden.").arg(name));
        columns.push_back(field->Index());
    }
    for (int row = 0; row < static_cast<int>(FRecords.size()); ++row) {
        bool match = true;
        for (size_t k = 0; k < columns.size() && match; ++k)
            match = valuesMatch(FRecords[row][columns[k]], values[static_cast<int>(k)], options);
        if (match)
            return row;
    }
    return -1;
}

bool TDataSet::Locate(const QString &keyFields, const QVariantList &values, TLocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    const int row = findRecord(keyFields, values, options);
    if (row < 0)
        return false;
    moveTo(row);
    FBof = false;
    FEof = false;
    return true;
}

bool TDataSet::Locate(const QString &keyField, const QVariant &value, TLocateOptions options)
{
    return Locate(keyField, QVariantList{value}, options);
}

// Gives null for an inactive set, for no match, or for a result field that is not a data field; an
// unknown result field throws. It searches with exact, case-sensitive matching and does not move
// the current row.
QVariant TDataSet::Lookup(const QString &keyFields, const QVariantList &values, const QString &resultField) const
{
    if (!Active())
        return QVariant();
    const int row = findRecord(keyFields, values, 0);
    if (row < 0)
        return QVariant();
    const TField *result = FieldByName(resultField);
    if (result->FieldKind() != TFieldKind::fkData)
        return QVariant();
    return FRecords[row][result->Index()];
}

int TDataSet::FieldCount() const
{
    return static_cast<int>(FDataFields.size() + FExtraFields.size());
}

// One index range covers both lists: data fields first, then the calculated and lookup fields.
TField *TDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(QStringLiteral("Die Datenmenge \u201E%1\u201C hat kein Feld Nummer %2.").arg(objectName(), QString::number(index)));
    if (index < static_cast<int>(FDataFields.size()))
        return FDataFields[index].get();
    return FExtraFields[index - FDataFields.size()].get();
}

// Data fields are searched first, so a data field hides an extra field of the same name; case is
// ignored.
TField *TDataSet::FindField(const QString &name) const
{
    for (const auto &field : FDataFields)
        if (field->FName.compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    for (const auto &field : FExtraFields)
        if (field->FName.compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &name) const
{
    TField *field = FindField(name);
    if (!field)
        throw EDatabaseError(QStringLiteral("Feld \u201E%1\u201C nicht gefunden.").arg(name));
    return field;
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (int i = 0; i < FieldCount(); ++i)
        names << Fields(i)->FieldName();
    return names;
}

TField *TDataSet::AddCalculatedField(const QString &name, TFieldType type, int size)
{
    FExtraFields.push_back(std::make_unique<TField>(this, name, TFieldKind::fkCalculated, type, size));
    reindexFields();
    FCalcValues.resize(FExtraFields.size());
    return FExtraFields.back().get();
}

// The lookup value is filled in calculateFields: the values of keyFields in this set are searched
// in lookupKeyFields of lookupDataSet, and lookupResultField is returned.
TField *TDataSet::AddLookupField(const QString &name, const QString &keyFields, TDataSet *lookupDataSet,
                                 const QString &lookupKeyFields, const QString &lookupResultField, TFieldType type)
{
    auto field = std::make_unique<TField>(this, name, TFieldKind::fkLookup, type, 0);
    field->KeyFields = keyFields;
    field->LookupDataSet = lookupDataSet;
    field->LookupKeyFields = lookupKeyFields;
    field->LookupResultField = lookupResultField;
    FExtraFields.push_back(std::move(field));
    reindexFields();
    FCalcValues.resize(FExtraFields.size());
    return FExtraFields.back().get();
}

void TDataSet::calculateFields()
{
    if (FExtraFields.empty())
        return;
    // Every extra value starts as null each time, so a calculated field that the handler does not
    // set reads as null.
    FCalcValues.assign(FExtraFields.size(), QVariant());
    // In edit or insert mode there is a buffer to read from, even without a current row.
    const bool hasRow = FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert || FRecNo >= 0;
    if (!hasRow)
        return;
    for (size_t i = 0; i < FExtraFields.size(); ++i) {
        const TField &field = *FExtraFields[i];
        if (field.FKind != TFieldKind::fkLookup || !field.LookupDataSet)
            continue;
        QVariantList keys;
        for (const QString &name : splitNames(field.KeyFields))
            keys << FieldByName(name)->Value();
        FCalcValues[i] = field.LookupDataSet->Lookup(field.LookupKeyFields, keys, field.LookupResultField);
    }
    // Lookups are filled first, so OnCalcFields may read them. dsCalcFields lets the handler set
    // calculated fields through setFieldValue.
    if (OnCalcFields) {
        StateGuard guard(FState, TDataSetState::dsCalcFields);
        OnCalcFields(*this);
    }
}

QVariant TDataSet::fieldValue(const TField &field) const
{
    checkActive();
    if (field.FKind != TFieldKind::fkData) {
        // The slot is the index minus the number of data fields; a slot beyond FCalcValues, such
        // as after Close cleared it, reads as null.
        const size_t extra = static_cast<size_t>(field.FIndex) - FDataFields.size();
        return extra < FCalcValues.size() ? FCalcValues[extra] : QVariant();
    }
    // While OnCalcFields runs, the row it calculates is the edit buffer when
    // there is one (the saved state is hidden behind dsCalcFields).
    if (!FBuffer.empty())
        return FBuffer[field.FIndex];
    if (FRecNo < 0)
        return QVariant();
    return FRecords[FRecNo][field.FIndex];
}

void TDataSet::setFieldValue(TField &field, const QVariant &value)
{
    checkActive();
    if (field.FKind != TFieldKind::fkData) {
        if (FState != TDataSetState::dsCalcFields)
            throw EDatabaseError(QStringLiteral("Das berechnete Feld \u201E%1\u201C wird nur in OnCalcFields gesetzt.").arg(field.FName));
        FCalcValues[static_cast<size_t>(field.FIndex) - FDataFields.size()] = SqliteValue::normalized(value);
        return;
    }
    // Data fields change only in edit or insert mode, and the value goes to the buffer, not the
    // row.
    checkEditing();
    QVariant stored = SqliteValue::normalized(value);
    // A Boolean column holds -1 or 0 whatever number is written, as in Jet.
    if (field.FType == TFieldType::ftBoolean && (stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Double))
        stored = QVariant(qlonglong(stored.toDouble() != 0.0 ? -1 : 0));
    FBuffer[field.FIndex] = stored;
    FModified = true;
    // Recalculated at once, so calculated and lookup fields follow every value written through a
    // field.
    calculateFields();
    notifyRecord();
}

void TDataSet::CheckBrowseMode()
{
    checkActive();
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        return;
    // Text still in a control counts as a change: without this an edit
    // whose only change is still being typed would be cancelled.
    updateRecordFromControls();
    // Either call can throw, and then the operation that called CheckBrowseMode does not go on.
    if (FModified)
        Post();
    else
        Cancel();
}

void TDataSet::Edit()
{
    checkActive();
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert)
        return;
    checkWritable();
    // Editing an empty set starts an insert instead, since there is no row to copy.
    if (FRecords.empty()) {
        Insert();
        return;
    }
    fire(BeforeEdit);
    FBuffer = FRecords[FRecNo];
    FModified = false;
    FState = TDataSetState::dsEdit;
    fire(AfterEdit);
    notifyData();
}

void TDataSet::startInsert(bool append)
{
    checkActive();
    checkWritable();
    CheckBrowseMode();
    fire(BeforeInsert);
    // Insert puts the new row before the current one; Append, or any insert into an empty set,
    // puts it at the end. With 3 rows and current index 1, the inserted row becomes index 1 and
    // the old one moves to 2.
    FInsertPos = append || FRecords.empty() ? static_cast<int>(FRecords.size()) : FRecNo;
    FBuffer.assign(FDataFields.size(), QVariant());
    FModified = false;
    FState = TDataSetState::dsInsert;
    try {
        fire(OnNewRecord);
        calculateFields();
    } catch (...) {
        FBuffer.clear();
        FState = TDataSetState::dsBrowse;
        calculateFields();
        throw;
    }
    fire(AfterInsert);
    fire(AfterScroll);
    notifyData();
}

void TDataSet::Insert()
{
    startInsert(false);
}

void TDataSet::Append()
{
    startInsert(true);
}

void TDataSet::Post()
{
    checkActive();
    checkEditing();
    // Text still in controls is taken first; a refusal throws EAbort and leaves the edit pending.
    updateRecordFromControls();
    fire(BeforePost);
    const bool inserting = FState == TDataSetState::dsInsert;
    // The old stored row is passed for an edit and nullptr for an insert. If InternalPost throws,
    // the buffer and the edit state remain.
    InternalPost(FBuffer, inserting ? nullptr : &FRecords[FRecNo]);
    if (inserting) {
        FRecords.insert(FRecords.begin() + FInsertPos, std::move(FBuffer));
        FRecNo = FInsertPos;
    } else {
        FRecords[FRecNo] = std::move(FBuffer);
    }
    FBuffer.clear();
    FState = TDataSetState::dsBrowse;
    FModified = false;
    FBof = FEof = false;
    calculateFields();
    fire(AfterPost);
    notifyData();
}

void TDataSet::Cancel()
{
    checkActive();
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        return;
    fire(BeforeCancel);
    const bool inserting = FState == TDataSetState::dsInsert;
    FBuffer.clear();
    FState = TDataSetState::dsBrowse;
    FModified = false;
    calculateFields();
    fire(AfterCancel);
    // After an insert, the shown row changes from the new buffer back to a stored one, hence the
    // scroll event.
    if (inserting)
        fire(AfterScroll);
    notifyData();
}

// Replaces the current row with record and leaves any edit without Post, Cancel or their handlers;
// without a current row it does nothing.
void TDataSet::ShowStoredRecord(const TRecord &record)
{
    if (FRecNo < 0 || FRecNo >= static_cast<int>(FRecords.size()))
        return;
    FRecords[FRecNo] = record;
    FBuffer.clear();
    FState = TDataSetState::dsBrowse;
    FModified = false;
    calculateFields();
    notifyData();
    notifyRecord();
}

void TDataSet::Delete()
{
    checkActive();
    // Deleting an unsaved inserted row only cancels it.
    if (FState == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    checkWritable();
    if (FRecords.empty())
        throw EDatabaseError(QStringLiteral("Die Datenmenge \u201E%1\u201C ist leer: es gibt nichts zu l\u00F6schen.").arg(objectName()));
    fire(BeforeDelete);
    // The row is removed from the backing store first; if that throws, the row stays in FRecords.
    InternalDelete(FRecords[FRecNo]);
    FBuffer.clear();
    FState = TDataSetState::dsBrowse;
    FModified = false;
    FRecords.erase(FRecords.begin() + FRecNo);
    // Deleting the last row moves to the new last one: with 3 rows, deleting index 2 leaves index
    // 1 current. Deleting the only row leaves -1, with Bof and Eof both set.
    if (FRecNo >= static_cast<int>(FRecords.size()))
        FRecNo = static_cast<int>(FRecords.size()) - 1;
    FBof = FRecNo <= 0;
    FEof = FRecords.empty();
    calculateFields();
    fire(AfterDelete);
    fire(AfterScroll);
    notifyData();
}

void TDataSet::DisableControls()
{
    ++FDisableCount;
}

// A call at zero is ignored; only the call that brings the count back to zero emits, and only
// once.
void TDataSet::EnableControls()
{
    if (FDisableCount == 0)
        return;
    if (--FDisableCount == 0)
        emit dataSetChanged();
}
