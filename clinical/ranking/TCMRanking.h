#pragma once

// The ranking of TCM diagnoses for a choice of symptoms, without any widget:
// every TCM term that a chosen symptom indicates, with how often it is
// indicated, the highest relevance of its symptoms and how the listed terms
// relate as root (parent) and branch (child). The diagnosis list of the
// windows shows exactly these rows; tools and tests rank straight from a
// practice database:
//
//   TRankingDatabase Praxis(DataFolder + "/KeloData.db");       // texts from DEU/KeloLng.db beside it
//   for (const TRankedDiagnosis &Row : Praxis.Rank({1022, 1027}, soHaeufigkeit))
//       qDebug() << Row.Haeufigkeit << Row.Text << Row.Wurzeln << Row.Zweige;
//
// or in one call: RankDiagnoses(PracticeFile, SymptomIDs).

#include "core/CatalogNodeData.h"
#include "core/VarAVLTree.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TADOConnection;
class TADOQuery;

// The orders of the diagnosis list. The values are stored in the settings:
// a new order only ever goes at the end.
enum TSortOrder : int { soHaeufigkeit, soBedeutung, soWurzel, soZweig, soSpezifitaet };
inline constexpr TSortOrder LastSortOrder = soSpezifitaet;

// The ten organ function circles, in their order; a set of them is a bit
// mask in 16 bits (bit n for the value n).
enum TFunktionskreis : int {
    fkHerz,
    fkMilz,
    fkLunge,
    fkNiere,
    fkLeber,
    fkDuenndarm,
    fkMagen,
    fkDickdarm,
    fkBlase,
    fkGallenblase
};
inline constexpr int FunktionskreisCount = 10;
using TFunktionskreise = std::uint16_t;
inline constexpr TFunktionskreise FunktionskreisBit(TFunktionskreis Kreis) { return TFunktionskreise(1u << Kreis); }
inline constexpr bool HasFunktionskreis(TFunktionskreise Set, TFunktionskreis Kreis)
{
    return (Set & FunktionskreisBit(Kreis)) != 0;
}
// The organ whose group row of the TCM catalog has this ID, or -1: only the
// direct parent of a term names its organ.
int FunktionskreisOfGroup(int GroupID);

// The term IDs a symptom's list names, in order: every run of characters
// that a U+000D ends (what follows the last U+000D is ignored); a piece that
// is no decimal number is skipped.
std::vector<int> IndicatedTermIDs(const QString &IDList);

// What the ranking needs of the two catalogs. Records are borrowed: they
// must outlive the ranking's items.
class TRankingCatalogs
{
public:
    virtual ~TRankingCatalogs() = default;
    // The TCM catalog's record of a term, or nullptr.
    virtual const TCatalogNodeData *Term(int ID) const = 0;
    // The term's text as its tree shows it.
    virtual QString TermText(int ID) const = 0;
    // The symptom catalog's record of a symptom, or nullptr.
    virtual const TCatalogNodeData *Symptom(int ID) const = 0;
    // How many selectable terms the TCM catalog holds (grouping rows not
    // counted): the measure of how specific a symptom's list is.
    virtual int SelectableTermCount() const = 0;
};

// The weight a symptom gives each of its terms in the order by specificity,
// in millionths: log(SelectableTerms / LinkedTerms), so a sign that points to
// few patterns counts more than one that points to many. Whole millionths
// keep sums of equal weights exactly equal, whatever order they came in.
// Zero when the symptom links no term or the catalog is unknown.
std::int64_t SpecificityWeight(int SelectableTerms, int LinkedTerms);
// The number of different term IDs a symptom's list names.
int LinkedTermCount(const QString &IDList);

// The relations of a term as the table TCMBegriffsrelationen holds them.
class TTermRelations
{
public:
    virtual ~TTermRelations() = default;
    // The IDs of the term's parents (its roots) and children (its branches).
    virtual void Read(int ID, std::vector<int> &Parents, std::vector<int> &Children) = 0;
    // A filling of the ranking starts (its first new term) and ends (its
    // order made, or the list cleared): between them the relations may be
    // answered from one reading taken at the start.
    virtual void BeginFilling() {}
    virtual void EndFilling() {}
};

// Reads the relations from the practice database. Outside a filling each
// term's own, the term ID bound as a parameter (two statements prepared once
// and re-run per term); during a filling all relations of the catalog are
// read at its start in one statement (the catalog holds a few hundred), so
// that a ranking of a hundred terms is not a hundred round trips to a
// practice server.
class TDatabaseTermRelations : public TTermRelations
{
public:
    explicit TDatabaseTermRelations(TADOConnection &Connection);
    ~TDatabaseTermRelations() override;
    void Read(int ID, std::vector<int> &Parents, std::vector<int> &Children) override;
    void BeginFilling() override;
    void EndFilling() override;

    static const char *const ParentsSQL;
    static const char *const ChildrenSQL;
    // Every relation with whether its parent and its child are catalog terms.
    static const char *const AllSQL;

private:
    std::unique_ptr<TADOQuery> FParents;
    std::unique_ptr<TADOQuery> FChildren;
    std::unique_ptr<TADOQuery> FAll;
    bool FFilling = false;
    QHash<int, std::vector<int>> FParentsOf;
    QHash<int, std::vector<int>> FChildrenOf;
};

// A set of term IDs (the relation sets of an item).
class TIDSet : public TVarAVLTree
{
public:
    bool Contains(int ID) const { return GetAVLNode(ID) != nullptr; }
};

// One listed term.
struct TDiagnostikItemData
{
    int ID = 0;
    const TCatalogNodeData *Node = nullptr;
    int Bedeutung = 0;     // highest relevance among the symptoms that indicate the term
    int Haeufigkeit = 0;   // indications counted
    int Wurzeln = 0;       // other listed terms of which this one is a parent
    int Zweige = 0;        // other listed terms of which this one is a child
    std::int64_t Spezifitaet = 0;  // sum of the specificity weights of its symptoms (millionths)
    std::unique_ptr<TIDSet> ParentIdx;  // none when the term has no parent
    std::unique_ptr<TIDSet> ChildIdx;   // none when the term has no child
    QString Text;          // the term's text when it was added or last refreshed

    // "3x Term"
    QString Caption() const;
    // The image of the row: 4 for important, 17 for very important.
    int ImageIndex() const { return 4 + 13 * Bedeutung; }
};

// The relation of a listed term X to the selected term S, as a state image:
// 6 when X is a branch of S (7 when it is also a root of S), 5 when X is a
// root of S, else -1.
int RelationMark(const TDiagnostikItemData &X, int SelectedID);

// The ranking itself. Items stay in the order they were added until
// UpdateItems sorts them; relation sets are read when a term first enters.
class TTCMRanking
{
public:
    TTCMRanking(const TRankingCatalogs &Catalogs, TTermRelations &Relations);
    ~TTCMRanking();

    void Clear();
    // Counts one indication of term ID with the symptom's relevance and
    // specificity weight. Returns the item, or nullptr for a term the TCM
    // catalog does not hold.
    TDiagnostikItemData *AddItem(int ID, int Relevance, std::int64_t Weight = 0);
    // The specificity weight of a symptom's list against this catalog.
    std::int64_t SymptomWeight(const QString &IDList);
    // Counts the indications of one symptom record: every ID of its list
    // that a U+000D ends. Grouping rows (no item) count nothing; a piece
    // that is no number is skipped.
    void AddSymptom(const TCatalogNodeData *Symptom);
    // The same by symptom ID; unknown IDs are skipped.
    void AddSymptomID(int SymptomID);
    // Organs, roots and branches, then the order.
    void UpdateItems();
    // Orders the items by the current sort order.
    void Sort();
    // Three-way comparison by the current order: negative when A comes first.
    int Compare(const TDiagnostikItemData &A, const TDiagnostikItemData &B) const;
    // Takes the term texts from the catalog again.
    void RefreshTexts();

    TSortOrder SortOrder() const { return FSortOrder; }
    void SetSortOrder(TSortOrder Value) { FSortOrder = Value; }
    TFunktionskreise Funktionskreise() const { return FFunktionskreise; }

    int Count() const { return int(FItems.size()); }
    TDiagnostikItemData *Item(int Index) const { return FItems[size_t(Index)].get(); }
    TDiagnostikItemData *Find(int ID) const;

private:
    void endFilling();

    const TRankingCatalogs &FCatalogs;
    TTermRelations &FRelations;
    std::vector<std::unique_ptr<TDiagnostikItemData>> FItems;
    QHash<int, TDiagnostikItemData *> FIdx;
    TSortOrder FSortOrder = soHaeufigkeit;
    TFunktionskreise FFunktionskreise = 0;
    int FSelectableTerms = -1;  // asked of the catalog once per filling
    bool FFilling = false;      // the relations were told a filling started
};

// One row of a ranking, for callers without a list.
struct TRankedDiagnosis
{
    int ID = 0;
    QString Text;
    int Haeufigkeit = 0;
    int Bedeutung = 0;
    int Wurzeln = 0;
    int Zweige = 0;
    std::int64_t Spezifitaet = 0;  // millionths
};

// The symptom and TCM catalogs of a practice database read into memory,
// with the term texts of a language database, for ranking without windows.
class TRankingDatabase : public TRankingCatalogs
{
public:
    // Opens both files read-only; an empty LanguageFile means DEU/KeloLng.db
    // beside the practice file. A missing language file leaves texts empty.
    // Throws EDatabaseError when the practice file cannot be read.
    explicit TRankingDatabase(const QString &PracticeFile, const QString &LanguageFile = QString());
    ~TRankingDatabase() override;

    const TCatalogNodeData *Term(int ID) const override;
    QString TermText(int ID) const override;
    const TCatalogNodeData *Symptom(int ID) const override;
    int SelectableTermCount() const override;
    QString SymptomText(int ID) const;

    // The ID of the symptom (or term) with exactly this text, or 0; a
    // selectable entry before a grouping row of the same text.
    int SymptomID(const QString &Text) const;
    int TermID(const QString &Text) const;

    // Ranks a choice of symptoms (relations read from the practice file).
    std::vector<TRankedDiagnosis> Rank(const QList<int> &SymptomIDs, TSortOrder Order = soHaeufigkeit);
    // The ranking object behind Rank, for callers that want the items.
    TTCMRanking &Ranking() { return *FRanking; }

private:
    struct TEntry
    {
        TCatalogNodeData Record;
        QString Text;
    };
    static void ReadCatalog(TADOConnection &Practice, TADOConnection *Language, const QString &StructureSQL,
                            const QString &TextSQL, QHash<int, TEntry> &Target);

    std::unique_ptr<TADOConnection> FPractice;
    QHash<int, TEntry> FTerms;
    QHash<int, TEntry> FSymptoms;
    std::unique_ptr<TDatabaseTermRelations> FRelations;
    std::unique_ptr<TTCMRanking> FRanking;
};

// Ranks a choice of symptoms straight from a practice file.
std::vector<TRankedDiagnosis> RankDiagnoses(const QString &PracticeFile, const QList<int> &SymptomIDs,
                                            TSortOrder Order = soHaeufigkeit, const QString &LanguageFile = QString());
