#pragma once

#include "core/Field.h"

#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;  // an or-combination of TLocateOption

struct TFieldDef
{
    QString name;
    TFieldType type = TFieldType::ftUnknown;
    int size = 0;
};

using TRecord = std::vector<QVariant>;

// A dataset: rows of named fields with a cursor, in the manner of the VCL's
// TDataSet, so that windows, the chart renderer and the report engine can
// take any dataset. The rows are held in memory (a static snapshot taken at
// Open); a subclass supplies them (InternalOpen) and writes changes back
// (InternalPost, InternalDelete). TADOQuery is the database subclass,
// TMemoryDataSet a dataset filled by code.
//
// Cursor: after Open the cursor is on the first row, Bof() is true and Eof()
// is true only for an empty dataset. Next() on the last row sets Eof()
// without moving; Prior() on the first row sets Bof().
//
//   query.Open();
//   for (query.First(); !query.Eof(); query.Next())
//       list << query.FieldByName("Nachname")->AsString();
//
// Editing: Edit() (or Insert()/Append() for a new row), set field values,
// Post() writes the row, Cancel() forgets the changes. Moving the cursor or
// inserting while a changed row is being edited posts it first (an
// unchanged one is cancelled); Close() cancels. A failing Post leaves the
// dataset in edit/insert state with the values entered, so nothing the user
// typed is lost; the exception tells why.
//
// Events are std::function members called with the dataset; a before-event
// stops the operation by throwing (EAbort to stop silently). OnCalcFields
// runs for the current row whenever it changes, after the lookup fields
// are filled; it sets the calculated fields.
//
// Data-aware widgets listen to the signals; DisableControls/EnableControls
// nest and silence them while code walks the rows. Before a Post, and before
// a move that would post or cancel the edited row, the dataset asks its
// controls for text typed but not yet written (updateRecord); a control
// whose text does not fit its field calls RejectRecordUpdate, and the
// operation then stops with EAbort, the row and the typed text kept.
//
// A ReadOnly dataset refuses Edit, Insert, Append and Delete.
class TDataSet : public QObject
{
    Q_OBJECT
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet &)>;

    explicit TDataSet(QObject *parent = nullptr);
    ~TDataSet() override;

    void Open();
    void Close();
    bool Active() const { return FState != TDataSetState::dsInactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    // Close and open again, staying on the same row number where possible.
    void Requery();
    TDataSetState State() const { return FState; }

    // Cursor.
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    bool IsEmpty() const { return FRecords.empty(); }
    int RecordCount() const { return static_cast<int>(FRecords.size()); }
    int RecNo() const { return FRecNo + 1; }  // 1-based; 0 when empty
    void SetRecNo(int recNo);
    // Moves to the first row whose fields (names separated by ";") equal the
    // values; false (cursor unchanged) when there is none.
    bool Locate(const QString &keyFields, const QVariantList &values, TLocateOptions options = 0);
    bool Locate(const QString &keyField, const QVariant &value, TLocateOptions options = 0);
    // The value of `resultField` in the first matching row, without moving; Null when none.
    QVariant Lookup(const QString &keyFields, const QVariantList &values, const QString &resultField) const;

    // Fields: the data fields of the open dataset in column order, then the
    // calculated and lookup fields in the order they were added.
    int FieldCount() const;
    TField *Fields(int index) const;
    TField *FindField(const QString &name) const;  // nullptr when absent
    TField *FieldByName(const QString &name) const;  // throws when absent
    QStringList FieldNames() const;
    TField *AddCalculatedField(const QString &name, TFieldType type = TFieldType::ftUnknown, int size = 0);
    TField *AddLookupField(const QString &name, const QString &keyFields, TDataSet *lookupDataSet,
                           const QString &lookupKeyFields, const QString &lookupResultField,
                           TFieldType type = TFieldType::ftUnknown);

    // Editing.
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Posts a changed row in edit/insert state, cancels an unchanged one.
    void CheckBrowseMode();
    // Cancels the pending edit or insert of the data set whose handler (a
    // before- or after-hook) failed last with anything but EAbort, so that
    // no half row stays behind an error the user is shown. The application's
    // exception handler calls it; nothing happens when no handler failed.
    static void CancelFailedEdit();
    bool Modified() const { return FModified; }

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);
    // Whether rows can be changed at all: open and not read-only.
    virtual bool CanModify() const;
    // Whether `field` can take a value typed by the user: a data field of a
    // dataset that can be modified (calculated and lookup fields cannot).
    virtual bool CanModifyField(const TField &field) const;
    // Called by a control from its updateRecord handler when its pending text
    // cannot be written (it has told the user why).
    void RejectRecordUpdate() { FUpdateRejected = true; }

    // Controls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;

signals:
    // The rows or the state changed (open, close, post, delete, cancel, insert, edit).
    void dataSetChanged();
    // The cursor moved to another row, or a field of the edited row changed.
    void recordChanged();
    // About to post or leave the edited row: controls write their pending
    // text into their fields now (even while controls are disabled, since
    // nothing typed may be lost).
    void updateRecord();

protected:
    // Fills the field definitions and the rows (each row one value per definition).
    virtual void InternalOpen(std::vector<TFieldDef> &fieldDefs, std::vector<TRecord> &records) = 0;
    // Called while the rows are still there (Records()), an unposted edit already dropped.
    virtual void InternalClose() {}
    // Writes `record`: a new row when `original` is null, otherwise a change
    // of `original`. May update `record` with what the store made of it (a
    // new key, converted values). Throws to refuse; nothing is stored then.
    virtual void InternalPost(TRecord &record, const TRecord *original) = 0;
    virtual void InternalDelete(const TRecord &record) = 0;

    int DataFieldCount() const { return static_cast<int>(FDataFields.size()); }
    const std::vector<TRecord> &Records() const { return FRecords; }
    // Drops the pending edit of the current row and shows `record` in its
    // place: the row as the store holds it now. Callable from InternalPost
    // and InternalDelete only when they throw right after it (their
    // arguments then refer to the replaced row).
    void ShowStoredRecord(const TRecord &record);

private:
    friend class TField;
    QVariant fieldValue(const TField &field) const;
    void setFieldValue(TField &field, const QVariant &value);
    void checkActive() const;
    void checkEditing() const;
    void checkWritable() const;
    void updateRecordFromControls();
    void startInsert(bool append);
    void calculateFields();
    void moveTo(int index);
    void fire(const TDataSetNotifyEvent &event);
    void notifyData();
    void notifyRecord();
    int findRecord(const QString &keyFields, const QVariantList &values, TLocateOptions options) const;
    void reindexFields();

    std::vector<std::unique_ptr<TField>> FDataFields;
    std::vector<std::unique_ptr<TField>> FExtraFields;  // calculated and lookup
    std::vector<TRecord> FRecords;
    TRecord FBuffer;                 // the row being edited or inserted
    std::vector<QVariant> FCalcValues;  // calculated/lookup values of the current row
    TDataSetState FState = TDataSetState::dsInactive;
    int FRecNo = -1;
    int FInsertPos = 0;
    bool FBof = true;
    bool FEof = true;
    bool FModified = false;
    bool FReadOnly = false;
    bool FUpdateRejected = false;
    int FDisableCount = 0;
};
