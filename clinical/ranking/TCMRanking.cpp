/*
 * Builds the ranking of TCM terms for a choice of symptoms. TRankingDatabase reads both catalogs
 * into hashes and serves them through TRankingCatalogs, and TDatabaseTermRelations answers each
 * term's parents and children. TTCMRanking counts each term that a symptom's list names through
 * AddItem, reading a term's relation sets only when it first enters, and tells the relations a
 * filling has begun so they can answer from one cached read. UpdateItems then ends that filling,
 * derives organ bits and root and branch counts, and sorts. Callers must run Clear, SetSortOrder,
 * the AddSymptomID calls and then UpdateItems, in that order, as Rank does.
 */
#include "clinical/ranking/TCMRanking.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/Field.h"

#include <QDir>
#include <QFileInfo>

#include <QSet>

#include <algorithm>
#include <cmath>

// Only these ten group IDs map to an organ; any other parent ID gives -1, so UpdateItems sets no
// bit for that item.
int FunktionskreisOfGroup(int GroupID)
{
    switch (GroupID) {
    case 14: return fkBlase;
    case 18: return fkDickdarm;
    case 23: return fkDuenndarm;
    case 27: return fkGallenblase;
    case 30: return fkHerz;
    case 39: return fkLeber;
    case 47: return fkLunge;
    case 55: return fkMagen;
    case 63: return fkMilz;
    case 70: return fkNiere;
    default: return -1;
    }
}

// ---------------------------------------------------------------------------

const char *const TDatabaseTermRelations::ParentsSQL =
    "SELECT TCMBegriffsgliederung.TCMBegriffsgliederungsID FROM TCMBegriffsgliederung INNER JOIN "
    "TCMBegriffsrelationen ON TCMBegriffsgliederung.TCMBegriffsgliederungsID=TCMBegriffsrelationen.ParentID "
    "WHERE TCMBegriffsrelationen.TCMBegriffsgliederungsID=:ID";
// The mirror of ParentsSQL: the inner join keeps only children that are rows of
// TCMBegriffsgliederung.
const char *const TDatabaseTermRelations::ChildrenSQL =
    "SELECT TCMBegriffsgliederung.TCMBegriffsgliederungsID FROM TCMBegriffsgliederung INNER JOIN "
    "TCMBegriffsrelationen ON TCMBegriffsgliederung.TCMBegriffsgliederungsID="
    "TCMBegriffsrelationen.TCMBegriffsgliederungsID WHERE TCMBegriffsrelationen.ParentID=:ID";

// The LEFT JOINs keep every relation row; the third column is null when the parent is no catalog
// row, the fourth when the term is none, which lets BeginFilling reproduce the inner joins of the
// two per-term statements.
const char *const TDatabaseTermRelations::AllSQL =
    "SELECT TCMBegriffsrelationen.TCMBegriffsgliederungsID, TCMBegriffsrelationen.ParentID, "
    "Eltern.TCMBegriffsgliederungsID, Kind.TCMBegriffsgliederungsID FROM (TCMBegriffsrelationen "
    "LEFT JOIN TCMBegriffsgliederung AS Eltern ON Eltern.TCMBegriffsgliederungsID=TCMBegriffsrelationen.ParentID) "
    "LEFT JOIN TCMBegriffsgliederung AS Kind ON Kind.TCMBegriffsgliederungsID=TCMBegriffsrelationen.TCMBegriffsgliederungsID";

// All three statements get their SQL once here; Read and BeginFilling only bind, open and close
// them.
TDatabaseTermRelations::TDatabaseTermRelations(TADOConnection &Connection)
    : FParents(std::make_unique<TADOQuery>(&Connection)), FChildren(std::make_unique<TADOQuery>(&Connection)),
      FAll(std::make_unique<TADOQuery>(&Connection))
{
    FParents->SetSQL(QString::fromLatin1(ParentsSQL));
    FChildren->SetSQL(QString::fromLatin1(ChildrenSQL));
    FAll->SetSQL(QString::fromLatin1(AllSQL));
}

TDatabaseTermRelations::~TDatabaseTermRelations() = default;

namespace {

// Target is cleared first, so a term without rows yields an empty vector; the query is closed
// again so it can be reopened with the next ID.
void ReadIDs(TADOQuery &Query, int ID, std::vector<int> &Target)
{
    Target.clear();
    Query.ParamByName("ID").SetValue(ID);
    Query.Open();
    for (; !Query.Eof(); Query.Next())
        Target.push_back(Query.Fields(0)->AsInteger());
    Query.Close();
}

// An empty list gives no tree at all, and RelationMark and UpdateItems treat a null set as
// containing nothing; only the keys matter, the node payload is null.
std::unique_ptr<TIDSet> IDSet(const std::vector<int> &IDs)
{
    if (IDs.empty())
        return nullptr;
    auto Set = std::make_unique<TIDSet>();
    for (const int ID : IDs)
        Set->Add(ID, nullptr);
    return Set;
}

} // namespace

void TDatabaseTermRelations::Read(int ID, std::vector<int> &Parents, std::vector<int> &Children)
{
    // QHash::value of an ID that has no entry returns an empty vector, so an unrelated term reads
    // as having no parents and no children.
    if (FFilling) {
        // As the two statements give them: a parent that is a catalog term,
        // a child that is one.
        Parents = FParentsOf.value(ID);
        Children = FChildrenOf.value(ID);
        return;
    }
    ReadIDs(*FParents, ID, Parents);
    ReadIDs(*FChildren, ID, Children);
}

// Example: a row (term 5, parent 9) where both are catalog rows puts 9 into FParentsOf[5] and 5
// into FChildrenOf[9]; if 9 is no catalog row, only the second entry is made.
void TDatabaseTermRelations::BeginFilling()
{
    // Clearing first means a second BeginFilling without an EndFilling rereads rather than
    // appending duplicates.
    FParentsOf.clear();
    FChildrenOf.clear();
    FAll->Open();
    for (; !FAll->Eof(); FAll->Next()) {
        // A relation without its term or its parent relates nothing.
        if (FAll->Fields(0)->IsNull() || FAll->Fields(1)->IsNull())
            continue;
        const int ID = FAll->Fields(0)->AsInteger();
        const int ParentID = FAll->Fields(1)->AsInteger();
        if (!FAll->Fields(2)->IsNull())
            FParentsOf[ID].push_back(ParentID);
        if (!FAll->Fields(3)->IsNull())
            FChildrenOf[ParentID].push_back(ID);
    }
    FAll->Close();
    // Set only after the whole table is read, so Read switches to the caches once they are
    // complete.
    FFilling = true;
}

void TDatabaseTermRelations::EndFilling()
{
    // The caches are dropped so the next filling reads the table again and sees any changes.
    FFilling = false;
    FParentsOf.clear();
    FChildrenOf.clear();
}

// ---------------------------------------------------------------------------

QString TDiagnostikItemData::Caption() const
{
    // Haeufigkeit 3 and text "Qi" give "3x Qi"; Compare uses this as its last tie-break.
    return QString::number(Haeufigkeit) + QStringLiteral("x ") + Text;
}

// S in X's parent set makes X a branch of S; S in X's child set makes X a root of S; both give 7.
int RelationMark(const TDiagnostikItemData &X, int SelectedID)
{
    const bool Branch = X.ParentIdx && X.ParentIdx->Contains(SelectedID);
    const bool Root = X.ChildIdx && X.ChildIdx->Contains(SelectedID);
    if (Branch)
        return Root ? 7 : 6;
    return Root ? 5 : -1;
}

TTCMRanking::TTCMRanking(const TRankingCatalogs &Catalogs, TTermRelations &Relations)
    : FCatalogs(Catalogs), FRelations(Relations)
{
}

TTCMRanking::~TTCMRanking()
{
    // Ends a filling this ranking began, so the relations are not left answering from their cache.
    endFilling();
}

void TTCMRanking::endFilling()
{
    // Forwarded only when this ranking began the filling, so a repeated call is harmless.
    if (FFilling)
        FRelations.EndFilling();
    FFilling = false;
}

void TTCMRanking::Clear()
{
    endFilling();
    // FIdx holds raw pointers into FItems, so both are emptied together.
    FIdx.clear();
    FItems.clear();
    FFunktionskreise = 0;
    // The catalog may have been reloaded since the last filling.
    FSelectableTerms = -1;
}

TDiagnostikItemData *TTCMRanking::Find(int ID) const
{
    return FIdx.value(ID, nullptr);
}

// Example: a term added with relevance 0 and weight 500000, then again with relevance 1 and weight
// 200000, ends with Bedeutung 1, Haeufigkeit 2, Spezifitaet 700000; its relation sets are read
// only on the first call.
TDiagnostikItemData *TTCMRanking::AddItem(int ID, int Relevance, std::int64_t Weight)
{
    const TCatalogNodeData *Term = FCatalogs.Term(ID);
    // A term missing from the catalog is neither counted nor listed.
    if (!Term)
        return nullptr;
    if (TDiagnostikItemData *Item = Find(ID)) {
        if (Relevance > Item->Bedeutung)
            Item->Bedeutung = Relevance;
        ++Item->Haeufigkeit;
        Item->Spezifitaet += Weight;
        return Item;
    }
    auto Item = std::make_unique<TDiagnostikItemData>();
    Item->ID = ID;
    Item->Node = Term;
    Item->Bedeutung = Relevance;
    Item->Haeufigkeit = 1;
    Item->Spezifitaet = Weight;
    Item->Text = FCatalogs.TermText(ID);
    // The filling starts with the first new term, so a choice that names no known term never reads
    // the relation table.
    if (!FFilling) {
        FRelations.BeginFilling();
        FFilling = true;
    }
    std::vector<int> Parents, Children;
    FRelations.Read(ID, Parents, Children);
    Item->ParentIdx = IDSet(Parents);
    Item->ChildIdx = IDSet(Children);
    // The pointer is taken before the move; the item lives on the heap, so the FIdx entry stays
    // valid when FItems reallocates.
    TDiagnostikItemData *Added = Item.get();
    FItems.push_back(std::move(Item));
    FIdx.insert(ID, Added);
    return Added;
}

// Example: "12\r34\rx\r56" gives 12 and 34; "x" fails to parse and "56" has no closing U+000D; an
// empty piece from "\r\r" is skipped too.
std::vector<int> IndicatedTermIDs(const QString &IDList)
{
    std::vector<int> IDs;
    qsizetype Start = 0;
    for (qsizetype i = 0; i < IDList.size(); ++i) {
        if (IDList[i] != QChar(0x000D))
            continue;
        bool Ok = false;
        const int ID = QStringView(IDList).mid(Start, i - Start).toInt(&Ok, 10);
        // A damaged piece costs only itself, never the rest of the list.
        if (Ok)
            IDs.push_back(ID);
        Start = i + 1;
    }
    return IDs;
}

std::int64_t SpecificityWeight(int SelectableTerms, int LinkedTerms)
{
    if (LinkedTerms <= 0 || SelectableTerms <= LinkedTerms)
        return 0;
    // Example: 400 selectable terms and 4 linked give ln(100) × 1e6, rounded to 4605170; the guard
    // above keeps the ratio above 1, so a weight is never negative.
    return std::llround(std::log(double(SelectableTerms) / double(LinkedTerms)) * 1e6);
}

int LinkedTermCount(const QString &IDList)
{
    const std::vector<int> IDs = IndicatedTermIDs(IDList);
    // A list naming a term twice is not thereby more generic.
    return int(QSet<int>(IDs.begin(), IDs.end()).size());
}

std::int64_t TTCMRanking::SymptomWeight(const QString &IDList)
{
    // Clear resets the cache to -1, so the catalog is counted again on the first symptom after it
    // and reused for the rest.
    if (FSelectableTerms < 0)
        FSelectableTerms = FCatalogs.SelectableTermCount();
    return SpecificityWeight(FSelectableTerms, LinkedTermCount(IDList));
}

void TTCMRanking::AddSymptom(const TCatalogNodeData *Symptom)
{
    if (!Symptom || !Symptom->IsItem || Symptom->IDList.isEmpty())
        return;
    // One weight per symptom, given to every term of its list; a term the list names twice is
    // counted twice.
    const std::int64_t Weight = SymptomWeight(Symptom->IDList);
    for (const int ID : IndicatedTermIDs(Symptom->IDList))
        AddItem(ID, Symptom->Bedeutung, Weight);
}

void TTCMRanking::AddSymptomID(int SymptomID)
{
    AddSymptom(FCatalogs.Symptom(SymptomID));
}

void TTCMRanking::UpdateItems()
{
    // Terms added after this read the relations as they are then.
    endFilling();
    // Counts and bits are reset first, so calling UpdateItems again does not add to the previous
    // results.
    FFunktionskreise = 0;
    for (const auto &Item : FItems) {
        Item->Wurzeln = 0;
        Item->Zweige = 0;
        // Only the direct parent row of a term's record names its organ.
        const int Kreis = FunktionskreisOfGroup(Item->Node->ParentID);
        if (Kreis >= 0)
            FFunktionskreise |= FunktionskreisBit(TFunktionskreis(Kreis));
    }
    // Each item Y adds one to the roots of every other listed parent and to
    // the branches of every other listed child; the sets hold an ID once, so
    // this counts exactly the items whose sets contain X.
    for (const auto &Y : FItems) {
        if (Y->ParentIdx)
            Y->ParentIdx->ForEach([&](TVarAVLNode *Node) {
                // Keys are stored as 64-bit values by IDSet and narrowed back to the int term ID
                // here.
                const int ID = int(Node->Key().Int64());
                if (ID == Y->ID)
                    return;
                if (TDiagnostikItemData *X = Find(ID))
                    ++X->Wurzeln;
            });
        if (Y->ChildIdx)
            Y->ChildIdx->ForEach([&](TVarAVLNode *Node) {
                const int ID = int(Node->Key().Int64());
                if (ID == Y->ID)
                    return;
                if (TDiagnostikItemData *X = Find(ID))
                    ++X->Zweige;
            });
    }
    // Sorting comes after the counts because soWurzel and soZweig order by them.
    Sort();
}

int TTCMRanking::Compare(const TDiagnostikItemData &A, const TDiagnostikItemData &B) const
{
    int First = 0, Second = 0;
    switch (FSortOrder) {
    case soHaeufigkeit:
        // Example: A with Haeufigkeit 3 and B with 5 give 2, so B comes first; equal counts fall
        // to Bedeutung, then to the caption compared without case.
        First = B.Haeufigkeit - A.Haeufigkeit;
        Second = B.Bedeutung - A.Bedeutung;
        break;
    case soBedeutung:
        First = B.Bedeutung - A.Bedeutung;
        Second = B.Haeufigkeit - A.Haeufigkeit;
        break;
    case soWurzel:
        First = B.Wurzeln - A.Wurzeln;
        Second = B.Haeufigkeit - A.Haeufigkeit;
        break;
    case soZweig:
        First = B.Zweige - A.Zweige;
        Second = B.Haeufigkeit - A.Haeufigkeit;
        break;
    case soSpezifitaet:
        // Sums of millionths can exceed an int: compare, never subtract.
        First = A.Spezifitaet == B.Spezifitaet ? 0 : (A.Spezifitaet > B.Spezifitaet ? -1 : 1);
        Second = B.Bedeutung - A.Bedeutung;
        break;
    }
    if (First != 0)
        return First;
    if (Second != 0)
        return Second;
    return QString::compare(A.Caption(), B.Caption(), Qt::CaseInsensitive);
}

void TTCMRanking::Sort()
{
    // Items that Compare finds equal keep the order in which they were added.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [this](const auto &A, const auto &B) { return Compare(*A, *B) < 0; });
}

void TTCMRanking::RefreshTexts()
{
    // Text is stored per item, so captions and their tie-break show the old text until this runs;
    // the order is not rebuilt here.
    for (const auto &Item : FItems)
        Item->Text = FCatalogs.TermText(Item->ID);
}

// ---------------------------------------------------------------------------

TRankingDatabase::TRankingDatabase(const QString &PracticeFile, const QString &LanguageFile)
    : FPractice(std::make_unique<TADOConnection>())
{
    FPractice->OpenReadOnly(PracticeFile);
    QString LanguagePath = LanguageFile;
    // Without an explicit language file, DEU/KeloLng.db in the practice file's folder is used;
    // when it does not exist, ReadCatalog skips the texts and every text stays empty.
    if (LanguagePath.isEmpty())
        LanguagePath = QFileInfo(PracticeFile).dir().filePath(QStringLiteral("DEU/KeloLng.db"));
    std::unique_ptr<TADOConnection> Language;
    if (QFileInfo::exists(LanguagePath)) {
        Language = std::make_unique<TADOConnection>();
        Language->OpenReadOnly(LanguagePath);
    }
    ReadCatalog(*FPractice, Language.get(),
                QStringLiteral("SELECT TCMBegriffsgliederungsID, ParentID, TCMBegriff, Bedeutung, SymptomIDList "
                               "FROM TCMBegriffsgliederung"),
                QStringLiteral("SELECT TCMBegriffsgliederungsID, Text FROM TCMBegriffsgliederungsangaben"), FTerms);
    ReadCatalog(*FPractice, Language.get(),
                QStringLiteral("SELECT SymptomgliederungsID, ParentID, Symptom, Bedeutung, TCMIDList "
                               "FROM Symptomgliederung"),
                QStringLiteral("SELECT SymptomgliederungsID, Text FROM Symptomgliederungsangaben"), FSymptoms);
    // Built after the catalogs because the ranking keeps references to this object and to the
    // relations.
    FRelations = std::make_unique<TDatabaseTermRelations>(*FPractice);
    FRanking = std::make_unique<TTCMRanking>(*this, *FRelations);
}

TRankingDatabase::~TRankingDatabase()
{
    // The ranking goes first because its destructor still calls the relations; both go before
    // FPractice, on whose connection the relation queries run.
    FRanking.reset();
    FRelations.reset();
}

// Structure rows are read first and texts then matched by ID; a text row for an ID without a
// structure row is dropped, and a repeated ID replaces the earlier entry.
void TRankingDatabase::ReadCatalog(TADOConnection &Practice, TADOConnection *Language, const QString &StructureSQL,
                                   const QString &TextSQL, QHash<int, TEntry> &Target)
{
    TADOQuery Structure(&Practice);
    Structure.SetSQL(StructureSQL, TSqlDialect::SQLite);
    Structure.Open();
    for (; !Structure.Eof(); Structure.Next()) {
        TEntry Entry;
        Entry.Record.ID = Structure.Fields(0)->AsInteger();
        Entry.Record.ParentID = Structure.Fields(1)->AsInteger();
        // The third column is read as a number, and any nonzero value marks a selectable entry
        // rather than a grouping row.
        Entry.Record.IsItem = Structure.Fields(2)->AsInteger() != 0;
        Entry.Record.Bedeutung = Structure.Fields(3)->AsInteger();
        Entry.Record.IDList = CatalogIDListText(Structure.Fields(4));
        Target.insert(Entry.Record.ID, Entry);
    }
    if (!Language)
        return;
    TADOQuery Texts(Language);
    Texts.SetSQL(TextSQL, TSqlDialect::SQLite);
    Texts.Open();
    for (; !Texts.Eof(); Texts.Next()) {
        auto It = Target.find(Texts.Fields(0)->AsInteger());
        if (It != Target.end())
            It->Text = Texts.Fields(1)->AsString();
    }
}

const TCatalogNodeData *TRankingDatabase::Term(int ID) const
{
    auto It = FTerms.constFind(ID);
    // The pointer refers into FTerms, which only the constructor fills, so it stays valid for the
    // object's life.
    return It == FTerms.constEnd() ? nullptr : &It->Record;
}

QString TRankingDatabase::TermText(int ID) const
{
    // An unknown ID yields a default entry and thus an empty text.
    return FTerms.value(ID).Text;
}

const TCatalogNodeData *TRankingDatabase::Symptom(int ID) const
{
    auto It = FSymptoms.constFind(ID);
    return It == FSymptoms.constEnd() ? nullptr : &It->Record;
}

int TRankingDatabase::SelectableTermCount() const
{
    int Count = 0;
    for (const TEntry &Entry : FTerms)
        if (Entry.Record.IsItem)
            ++Count;
    return Count;
}

QString TRankingDatabase::SymptomText(int ID) const
{
    return FSymptoms.value(ID).Text;
}

namespace {

template <typename THash>
int IDOfText(const THash &Entries, const QString &Text)
{
    // A selectable entry wins over a grouping row of the same text (a group
    // "Übelkeit" above the symptom "Übelkeit" indicates nothing); among
    // equals the smallest ID, so the answer never depends on the hash order.
    int Found = 0;
    bool FoundItem = false;
    for (auto It = Entries.constBegin(); It != Entries.constEnd(); ++It) {
        if (It->Text != Text)
            continue;
        const bool Item = It->Record.IsItem;
        // Example: a grouping row 10 and a selectable entry 40 with the same text give 40; two
        // selectable entries 40 and 25 give 25; no match leaves 0.
        if (Found == 0 || (Item && !FoundItem) || (Item == FoundItem && It.key() < Found)) {
            Found = It.key();
            FoundItem = Item;
        }
    }
    return Found;
}

} // namespace

int TRankingDatabase::SymptomID(const QString &Text) const
{
    return IDOfText(FSymptoms, Text);
}

int TRankingDatabase::TermID(const QString &Text) const
{
    return IDOfText(FTerms, Text);
}

std::vector<TRankedDiagnosis> TRankingDatabase::Rank(const QList<int> &SymptomIDs, TSortOrder Order)
{
    FRanking->Clear();
    FRanking->SetSortOrder(Order);
    for (const int ID : SymptomIDs)
        FRanking->AddSymptomID(ID);
    FRanking->UpdateItems();
    std::vector<TRankedDiagnosis> Rows;
    // Each row copies the item's values, so the result stays valid after the next Rank clears the
    // items.
    Rows.reserve(size_t(FRanking->Count()));
    for (int i = 0; i < FRanking->Count(); ++i) {
        const TDiagnostikItemData &Item = *FRanking->Item(i);
        Rows.push_back({Item.ID, Item.Text, Item.Haeufigkeit, Item.Bedeutung, Item.Wurzeln, Item.Zweige,
                        Item.Spezifitaet});
    }
    return Rows;
}

std::vector<TRankedDiagnosis> RankDiagnoses(const QString &PracticeFile, const QList<int> &SymptomIDs,
                                            TSortOrder Order, const QString &LanguageFile)
{
    // Each call opens the files and reads both catalogs again; for repeated rankings, keep one
    // TRankingDatabase.
    TRankingDatabase Database(PracticeFile, LanguageFile);
    return Database.Rank(SymptomIDs, Order);
}
