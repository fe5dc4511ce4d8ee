/*
 * Reads and writes practice options through three queries: one finds the Optionen row by ID, one
 * by name, and a third fetches the matching Optionsangaben row from the language connection.
 * Opening either lookup fires OptionAfterOpen, which records the open query, opens the
 * Optionsangaben row and picks the Memo or Value field of whichever source holds the value;
 * closing the lookup clears that state again. Every read goes through Read, which may answer from
 * two hashes (by ID, by name) tied to the connections' generation counters. Writes locate the row,
 * normalize the text by its Format, store it and then forget every kept value.
 */
#include "core/KeloOptions.h"

#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/KeloCurrency.h"
#include "core/ServerAnnouncements.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The first instance constructed; the destructor clears it only when it is that instance.
TdmKeloOptions *GlobalInstance = nullptr;

enum class TKeyKind { None, ID, Name };

// Integer types give an ID only above zero (0 or -3 give None, though ID is still written); a
// non-empty string is a Name even when it holds digits, so "4" is looked up by name. Any other
// type, a double included, finds nothing.
TKeyKind KindOf(const QVariant &Key, qlonglong &ID)
{
    switch (Key.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        ID = Key.toLongLong();
        return ID > 0 ? TKeyKind::ID : TKeyKind::None;
    case QMetaType::QString:
        return Key.toString().isEmpty() ? TKeyKind::None : TKeyKind::Name;
    default:
        return TKeyKind::None;
    }
}

// A bound of an "Integer" option: set when the column holds a whole number.
std::optional<int> IntegerBound(const TField *Field)
{
    // A missing column (null pointer) or a Null value gives no bound, so that side stays open.
    if (!Field || Field->IsNull())
        return std::nullopt;
    bool ok = false;
    const double value = Field->Value().toDouble(&ok);
    // 12.0 gives 12; 12.5 or a value beyond the int range gives no bound.
    if (!ok || std::trunc(value) != value || std::fabs(value) > 2147483647.0)
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<int> ParseInteger(const QString &Text)
{
    // Surrounding blanks and one sign are allowed: " +7 " gives 7, "7.0" gives nothing, and
    // "99999999999" matches the pattern but fails toInt, so it gives nothing too.
    static const QRegularExpression integer(QStringLiteral("^[+-]?\\d+$"));
    const QString trimmed = Text.trimmed();
    if (!integer.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Any transaction, also one a savepoint opened without the connection's
// nesting (TSavepoint): what is read inside it may yet be rolled back.
bool InsideTransaction(TADOConnection &Connection)
{
    // The wrapper's own nesting is checked first; a closed connection has no transaction. On
    // SQLite, autocommit being off also reveals a transaction opened by plain SQL.
    if (Connection.InTransaction())
        return true;
    if (!Connection.Connected())
        return false;
    if (Connection.Backend() == TDatabaseBackend::PostgreSQL)
        return Connection.Server().inTransaction();
    return sqlite3_get_autocommit(Connection.Handle()) == 0;
}

bool IsMemoType(const QString &Type)
{
    return Type == QLatin1String("TMemo") || Type == QLatin1String("TPickList");
}

} // namespace

// Closes the option lookup when an operation ends, however it ends.
class TdmKeloOptions::TOptionScope
{
public:
    // Closes whichever lookup is current when the scope ends, not the one current when it began;
    // that close runs OptionAfterClose, which clears FOptionQuery and FValueField.
    explicit TOptionScope(TdmKeloOptions &Options) : FOptions(Options) {}
    ~TOptionScope()
    {
        if (TADOQuery *query = FOptions.FOptionQuery)
            query->Close();
    }
    TOptionScope(const TOptionScope &) = delete;
    TOptionScope &operator=(const TOptionScope &) = delete;

private:
    TdmKeloOptions &FOptions;
};

TdmKeloOptions *dmKeloOptions()
{
    return GlobalInstance;
}

// The lookups run on the practice connection and Optionsangaben on the language connection; all
// three queries are children of this object, so Qt deletes them with it.
TdmKeloOptions::TdmKeloOptions(TADODatenModule &Daten, QObject *parent)
    : QObject(parent),
      FDaten(Daten),
      FselOptionByID(new TADOQuery(&Daten.ADOCKeloDaten(), this)),
      FselOptionByName(new TADOQuery(&Daten.ADOCKeloDaten(), this)),
      FselOptionsangabe(new TADOQuery(&Daten.ADOCKeloLng(), this))
{
    setObjectName(QStringLiteral("dmKeloOptions"));
    FselOptionByID->setObjectName(QStringLiteral("selOptionByID"));
    FselOptionByID->SetSQL(QStringLiteral("SELECT * FROM Optionen WHERE Optionen.OptionsID=:ID"));
    FselOptionByName->setObjectName(QStringLiteral("selOptionByName"));
    FselOptionByName->SetSQL(QStringLiteral("SELECT * FROM Optionen WHERE Optionen.Name=:Name"));
    FselOptionsangabe->setObjectName(QStringLiteral("selOptionsangabe"));
    FselOptionsangabe->SetSQL(QStringLiteral("SELECT * FROM Optionsangaben WHERE Optionsangaben.OptionsID=:ID"));
    // Only the two lookups get handlers; closing FselOptionsangabe alone leaves FOptionQuery and
    // FValueField as they are.
    for (TADOQuery *query : {FselOptionByID, FselOptionByName}) {
        query->AfterOpen = [this](TDataSet &DataSet) { OptionAfterOpen(static_cast<TADOQuery &>(DataSet)); };
        query->AfterClose = [this](TDataSet &) { OptionAfterClose(); };
    }
    if (!GlobalInstance)
        GlobalInstance = this;
}

TdmKeloOptions::~TdmKeloOptions()
{
    // The child queries are deleted by QObject's destructor after this body, so their handlers
    // must already be gone when they close.
    if (GlobalInstance == this)
        GlobalInstance = nullptr;
    // No handler may run on a half-destroyed object when the queries close.
    for (TADOQuery *query : {FselOptionByID, FselOptionByName}) {
        query->AfterOpen = nullptr;
        query->AfterClose = nullptr;
    }
}

// Nothing is kept while either connection is inside a transaction; otherwise values are kept on
// SQLite always and on the server only while at least one listener hears announcements.
bool TdmKeloOptions::Keeps() const
{
    TADOConnection &Daten = FDaten.ADOCKeloDaten();
    TADOConnection &Lng = FDaten.ADOCKeloLng();
    if (InsideTransaction(Daten) || InsideTransaction(Lng))
        return false;
    // Local files are this program's alone; on the server another
    // workstation may store an option at any time.
    return Daten.Backend() == TDatabaseBackend::SQLite || FHearers > 0;
}

void TdmKeloOptions::SetChangesHeard(bool Heard)
{
    // Counts listeners and never drops below zero: true, true gives 2, and a later false leaves 1,
    // so values are still kept.
    FHearers = Heard ? FHearers + 1 : std::max(FHearers - 1, 0);
    ForgetValues();
}

void TdmKeloOptions::ForgetValues()
{
    FKeptByID.clear();
    FKeptByName.clear();
}

// A changed generation on either connection drops all kept values before looking. A missing option
// is kept too (Found false), so it stays missing until forgotten; the same option read by ID and
// by name is kept twice, separately.
TdmKeloOptions::TKeptOption TdmKeloOptions::Read(const QVariant &Key)
{
    qlonglong id = 0;
    const TKeyKind kind = KindOf(Key, id);
    if (kind == TKeyKind::None)
        return {};
    const bool keeps = Keeps();
    if (keeps) {
        const quint64 daten = FDaten.ADOCKeloDaten().Generation();
        const quint64 lng = FDaten.ADOCKeloLng().Generation();
        if (daten != FKeptDaten || lng != FKeptLng) {
            ForgetValues();
            FKeptDaten = daten;
            FKeptLng = lng;
        }
        if (kind == TKeyKind::ID) {
            if (const auto kept = FKeptByID.constFind(id); kept != FKeptByID.cend())
                return *kept;
        } else if (const auto kept = FKeptByName.constFind(Key.toString()); kept != FKeptByName.cend()) {
            return *kept;
        }
    }
    TKeptOption option;
    {
        // The inner block lets the scope close the lookup before the result is kept and returned.
        TOptionScope scope(*this);
        option.Found = LocateOption(Key);
        if (option.Found) {
            option.Type = CurrentType();
            option.Text = ValueText();
        }
    }
    // Uses the decision made before the read, so a value read inside a transaction is never kept.
    if (keeps) {
        if (kind == TKeyKind::ID)
            FKeptByID.insert(id, option);
        else
            FKeptByName.insert(Key.toString(), option);
    }
    return option;
}

// Close before Open so the new parameter is used and OptionAfterOpen runs anew. A found row stays
// open and the caller's TOptionScope must close it; an empty result is closed here so no state
// lingers.
bool TdmKeloOptions::LocateOption(const QVariant &Key)
{
    qlonglong id = 0;
    TADOQuery *query = nullptr;
    switch (KindOf(Key, id)) {
    case TKeyKind::ID:
        query = FselOptionByID;
        query->ParamByName("ID").SetValue(id);
        break;
    case TKeyKind::Name:
        query = FselOptionByName;
        query->ParamByName("Name").SetValue(Key.toString());
        break;
    case TKeyKind::None:
        return false;
    }
    query->Close();
    query->Open();
    if (!query->IsEmpty())
        return true;
    query->Close();
    return false;
}

void TdmKeloOptions::OptionAfterOpen(TADOQuery &Query)
{
    // Set before CurrentType below, which reads the type through FOptionQuery; an empty result
    // still sets it until LocateOption closes the query.
    FOptionQuery = &Query;
    if (Query.IsEmpty())
        return;
    FselOptionsangabe->Close();
    FselOptionsangabe->ParamByName("ID").SetValue(Query.FieldByName(QStringLiteral("OptionsID"))->Value());
    FselOptionsangabe->Open();
    TDataSet *source = &Query;
    // The value comes from the Optionsangaben row when one exists, otherwise from the Optionen
    // row; the type always comes from Optionen.
    if (FselOptionsangabe->IsEmpty())
        FselOptionsangabe->Close();
    else
        source = FselOptionsangabe;
    FValueField = source->FieldByName(IsMemoType(CurrentType()) ? QStringLiteral("Memo") : QStringLiteral("Value"));
}

void TdmKeloOptions::OptionAfterClose()
{
    FOptionQuery = nullptr;
    FselOptionsangabe->Close();
    FValueField = nullptr;
}

QString TdmKeloOptions::CurrentType() const
{
    // Only valid while a lookup is open, as FOptionQuery is dereferenced.
    return FOptionQuery->FieldByName(QStringLiteral("Type"))->AsString();
}

QString TdmKeloOptions::ValueText() const
{
    return FValueField ? FValueField->AsString() : QString();
}

QVariant TdmKeloOptions::Option(const QVariant &Key)
{
    // 0 is the default, so a missing option reads as 0.
    return Option(Key, 0);
}

QVariant TdmKeloOptions::Option(const QVariant &Key, const QVariant &Default)
{
    const TKeptOption option = Read(Key);
    if (!option.Found)
        return Default;
    // A check box value "1" gives 1; an empty or non-numeric text gives 0.
    if (option.Type == QLatin1String("TCheckBox"))
        return option.Text.trimmed().toInt();
    return option.Text;
}

bool TdmKeloOptions::OptionText(const QVariant &Key, QString &Text)
{
    const TKeptOption option = Read(Key);
    if (!option.Found)
        return false;
    Text = option.Text;
    return true;
}

void TdmKeloOptions::ReadOption(QStringList &Dest, const QVariant &Key)
{
    const TKeptOption option = Read(Key);
    if (!option.Found)
        return;
    const QString &text = option.Text;
    // A string list's text: one entry per line, whatever the line ends are.
    Dest = text.isEmpty() ? QStringList() : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!Dest.isEmpty() && Dest.last().isEmpty())
        Dest.removeLast();
}

void TdmKeloOptions::ReadOption(QImage &Dest, const QVariant &Key)
{
    const TKeptOption option = Read(Key);
    if (!option.Found)
        return;
    const QString file = ResolvePictureFile(option.Text);
    // Loaded into a temporary so that a failed load leaves Dest untouched.
    QImage picture;
    if (!file.isEmpty() && picture.load(file))
        Dest = picture;
}

void TdmKeloOptions::ReadOption(QByteArray &Dest, const QVariant &Key)
{
    const TKeptOption option = Read(Key);
    if (!option.Found)
        return;
    const QString path = ResolvePictureFile(option.Text);
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
        Dest = file.readAll();
}

// A path such as "C:\Praxis\logo.png" that does not exist here is tried as Images/logo.png in the
// program folder; a path ending in a separator has no file name and gives empty.
QString TdmKeloOptions::ResolvePictureFile(const QString &Path)
{
    if (Path.isEmpty())
        return QString();
    if (QFileInfo(Path).isFile())
        return Path;
    // Paths written on another computer may use either separator.
    const QString name = Path.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    if (name.isEmpty())
        return QString();
    const QString candidate = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Images/") + name);
    return QFileInfo(candidate).isFile() ? candidate : QString();
}

QString TdmKeloOptions::CurrencyFormat() const
{
    // The data module's format, or the default one when that is empty.
    const QString format = FDaten.CurrencyFormat();
    return format.isEmpty() ? KeloCurrency::DefaultCurrencyFormat() : format;
}

// Needs the lookup open. With Min 1 and Max 12 an "Integer" value "15" becomes "12", "abc" becomes
// "1", and with no bounds "abc" becomes empty; a "Float" text that cannot be parsed becomes 0 in
// the currency format. Other formats pass through unchanged.
QString TdmKeloOptions::Normalized(const QString &Value) const
{
    const QString format = FOptionQuery->FieldByName(QStringLiteral("Format"))->AsString();
    if (format == QLatin1String("Float")) {
        double number = 0;
        if (!KeloCurrency::TryParseNumber(Value, number))
            number = 0;
        return KeloCurrency::FormatNumber(CurrencyFormat(), number);
    }
    if (format == QLatin1String("Integer")) {
        const std::optional<int> min = IntegerBound(FOptionQuery->FindField(QStringLiteral("Min")));
        const std::optional<int> max = IntegerBound(FOptionQuery->FindField(QStringLiteral("Max")));
        if (std::optional<int> number = ParseInteger(Value)) {
            int c = *number;
            if (min && c < *min)
                c = *min;
            if (max && c > *max)
                c = *max;
            return QString::number(c);
        }
        if (min)
            return QString::number(*min);
        if (max)
            return QString::number(*max);
        return QString();
    }
    return Value;
}

void TdmKeloOptions::Store(const QString &Text)
{
    // Writes to the same source FValueField was taken from: the Optionsangaben row when it is
    // open, else the Optionen row, and uses that source's connection.
    TADOQuery *source = FselOptionsangabe->Active() ? FselOptionsangabe : FOptionQuery;
    TADOConnection &connection = *source->Connection();
    // On the server the other workstations hear of the new value in the
    // same transaction that stores it: never without it, never before it.
    const bool announce = connection.Backend() == TDatabaseBackend::PostgreSQL;
    // Read before the edit, to name the option in the announcement.
    const QString optionsID = FOptionQuery->FieldByName(QStringLiteral("OptionsID"))->AsString();
    if (announce)
        connection.BeginTrans();
    try {
        source->Edit();
        try {
            // An empty text is stored as Null.
            FValueField->SetValue(Text.isEmpty() ? QVariant() : QVariant(Text));
            source->Post();
        } catch (...) {
            source->Cancel();
            throw;
        }
        if (announce) {
            TServerAnnouncements::Announce(connection, TServerAnnouncements::OptionChannel(), optionsID);
            connection.CommitTrans();
        }
    } catch (...) {
        // Rolls back only while the transaction begun here is still open; SQLite writes get no
        // transaction from this method.
        if (announce && connection.InTransaction())
            connection.RollbackTrans();
        throw;
    }
}

bool TdmKeloOptions::SetOption(const QVariant &Key, const QString &Value, QString &Result)
{
    // Set first, so an unknown option leaves Result equal to Value.
    Result = Value;
    // Declared before the scope, so it runs after the lookup is closed and forgets kept values on
    // every exit, exceptions included.
    const auto forget = qScopeGuard([this] { ForgetValues(); });
    TOptionScope scope(*this);
    if (!LocateOption(Key))
        return false;
    // Normalized needs the lookup that LocateOption left open.
    Result = Normalized(Value);
    Store(Result);
    return true;
}

bool TdmKeloOptions::SetOption(const QVariant &Key, const QString &Value)
{
    QString result;
    return SetOption(Key, Value, result);
}

bool TdmKeloOptions::SetOption(const QVariant &Key, const QStringList &Lines)
{
    const auto forget = qScopeGuard([this] { ForgetValues(); });
    TOptionScope scope(*this);
    if (!LocateOption(Key))
        return false;
    // Joined with CR LF; the string list ReadOption splits on any line end, so the lines read back
    // as stored.
    Store(Lines.join(QStringLiteral("\r\n")));
    return true;
}
