#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class QByteArray;
class QImage;
class TADODatenModule;
class TADOQuery;
class TField;

// The options of the practice: one row of Optionen (practice database) per
// option, its value either there or, when the language database has a row of
// Optionsangaben for it, in that row. Every window reads and writes its
// options here, by the option's ID or by its name:
//
//   TdmKeloOptions *options = dmKeloOptions();
//   int rhythmus = options->Option("Rhythmus", 4).toInt();
//   ReadOption(*options, edit, "PatientendatenEMailBetreff");   // framework
//   QString stored;
//   options->SetOption(4, "15", stored);   // "Integer" 1..12: stored == "12"
//
// A key is an integer above 0 (OptionsID) or a non-empty text (Name); any
// other key finds nothing. Values of "TMemo" and "TPickList" options are in
// the Memo column of their source, all others in Value. Every operation
// opens the option, works and closes it again: nothing stays open between
// calls, and a write is in the file when the call returns.
//
// A value read is kept in memory and read again only when it may have
// changed: a window that shows an invoice reads the same few options for
// every invoice, and on the practice server each read is a round trip. What
// was kept is forgotten when this store writes any option, when a connection
// is closed or opened again, and on the practice server when another
// workstation announces a stored option (TServerAnnouncements::OptionChannel,
// which every write here sends). On the server values are kept only while
// someone hears those announcements (SetChangesHeard, the server bridge of
// the shell); nothing read inside an open transaction is kept, since it may
// still be rolled back.
class TdmKeloOptions : public QObject
{
    Q_OBJECT
public:
    // The options of the data module's connections; the first one created
    // becomes the program's (dmKeloOptions()).
    explicit TdmKeloOptions(TADODatenModule &Daten, QObject *parent = nullptr);
    ~TdmKeloOptions() override;

    TdmKeloOptions(const TdmKeloOptions &) = delete;
    TdmKeloOptions &operator=(const TdmKeloOptions &) = delete;

    // The value (a check box's state as an integer, else the text); Default
    // when the option does not exist.
    QVariant Option(const QVariant &Key);
    QVariant Option(const QVariant &Key, const QVariant &Default);

    // The value as it is stored; false (and Text unchanged) when the option
    // does not exist.
    bool OptionText(const QVariant &Key, QString &Text);

    // Puts the value into a destination; a missing option leaves it as it is.
    // Edits, memos, check boxes and radio buttons are filled by the
    // ReadOption functions of framework/OptionControls.h.
    void ReadOption(QStringList &Dest, const QVariant &Key);
    // The picture or the bytes of the file the value names (ResolvePictureFile);
    // left unchanged when there is no such file or it cannot be read.
    void ReadOption(QImage &Dest, const QVariant &Key);
    void ReadOption(QByteArray &Dest, const QVariant &Key);

    // Normalizes Value by the option's Format ("Integer": a whole number within
    // Min and Max, else Min, Max or empty; "Float": a number in the currency
    // format, else zero in it) and stores it, an empty result as Null. Result
    // is what was stored; for an unknown option nothing is stored, Result is
    // Value and the answer is false.
    bool SetOption(const QVariant &Key, const QString &Value, QString &Result);
    bool SetOption(const QVariant &Key, const QString &Value);
    // Stores the lines joined with CR LF, without normalizing.
    bool SetOption(const QVariant &Key, const QStringList &Lines);

    // Whether announcements of stored options reach ForgetValues (on the
    // practice server values are kept only then). Each listener says true
    // once when it starts hearing them and false once when it stops, so one
    // that stops never silences another; either way forgets.
    void SetChangesHeard(bool Heard);
    bool ChangesHeard() const { return FHearers > 0; }
    // Forgets every value kept, so that the next read asks the database.
    void ForgetValues();

    TADODatenModule &Daten() const { return FDaten; }

    // The option lookup open during an operation and the value field of its
    // source; nullptr between operations.
    TADOQuery *OptionQuery() const { return FOptionQuery; }
    TField *ValueField() const { return FValueField; }

    // A stored path P: P when that file exists, else the file name of P in the
    // program's "Images" folder when it exists there, else empty.
    static QString ResolvePictureFile(const QString &Path);

private:
    class TOptionScope;
    // An option as read: whether it exists, its Type and its value text.
    struct TKeptOption
    {
        bool Found = false;
        QString Type;
        QString Text;
    };
    TKeptOption Read(const QVariant &Key);
    bool Keeps() const;
    bool LocateOption(const QVariant &Key);
    void OptionAfterOpen(TADOQuery &Query);
    void OptionAfterClose();
    QString CurrencyFormat() const;
    QString Normalized(const QString &Value) const;
    void Store(const QString &Text);
    // The value text of the located option.
    QString ValueText() const;
    QString CurrentType() const;

    TADODatenModule &FDaten;
    TADOQuery *FselOptionByID;
    TADOQuery *FselOptionByName;
    TADOQuery *FselOptionsangabe;
    TADOQuery *FOptionQuery = nullptr;
    TField *FValueField = nullptr;
    QHash<qlonglong, TKeptOption> FKeptByID;
    QHash<QString, TKeptOption> FKeptByName;
    // The connections' generations the kept values were read under.
    quint64 FKeptDaten = 0;
    quint64 FKeptLng = 0;
    int FHearers = 0;
};

// The options of the running program, or nullptr while there are none.
TdmKeloOptions *dmKeloOptions();
