/*
 * Turns the delivered TSV files of TCM terms, symptoms and acupuncture points into the catalog
 * tables of the two databases. read() loads the three outline files, registers their selectable
 * names in FIndex, and collects the symptom/term links and the symptom merges. write() then emits
 * each table through TTableWriter, with structure columns going to FData and text columns to FLng.
 * The relation, treatment and point/term files are opened only during write(), where their names
 * are resolved through the index that read() filled, so read() must run first. The symptom/term
 * links gathered by readSymptomLinks feed three outputs: SymptomTCMBegriffe and both ID list
 * columns.
 */
#include "data/tool/CatalogBuilder.h"

#include "acupuncture/Punktrecherche.h"

#include "data/tool/IdList.h"
#include "data/tool/SymptomTextCheck.h"
#include "data/tool/TableWriter.h"

#include <QFileInfo>

using KeloSchema::TDatabaseKind;

namespace {

const QString TermFile = QStringLiteral("tcm/TCMBegriffsgliederung.tsv");
const QString RelationFile = QStringLiteral("tcm/TCMBegriffsrelationen.tsv");
const QString TreatmentFile = QStringLiteral("tcm/TCMBegriffsbehandlungspunkte.tsv");
const QString PointFile = QStringLiteral("points/Akupunkturpunkte.tsv");
const QString PointTermFile = QStringLiteral("points/AkupunkturpunktTCMBegriffe.tsv");
const QString SymptomFile = QStringLiteral("symptoms/Symptomgliederung.tsv");
const QString SymptomTermFile = QStringLiteral("symptoms/SymptomTCMBegriffe.tsv");
// Optional file: readSymptomMerges returns early when it is absent.
const QString SymptomMergeFile = QStringLiteral("symptoms/Symptomzusammenfuehrungen.tsv");

// The point research keeps point keys in its bit sets; a larger key would
// silently drop out of every research.
constexpr int LargestPointKey = TBitBlockArray::BitCount;

} // namespace

// Fixed organ groups. Each termKey must be a non-selectable node of the term outline that carries
// exactly this text, which readTerms enforces. The static list is built on the first call and
// shared by every later call.
const std::vector<TCatalogBuilder::TOrgan> &TCatalogBuilder::organs()
{
    static const std::vector<TOrgan> list = {{14, "Blase"},  {18, "Dickdarm"}, {23, "D\u00FCnndarm"}, {27, "Gallenblase"},
                                             {30, "Herz"},   {39, "Leber"},    {47, "Lunge"},         {55, "Magen"},
                                             {63, "Milz"},   {70, "Niere"}};
    return list;
}

// Channel nodes of the point outline. organKey is the termKey of an organs() entry, e.g. Lu (1)
// maps to 47, Lunge. The value 0 marks KS, 3E, LG and KG, which get no derived organ links in
// writePointTerms.
const std::vector<TCatalogBuilder::TChannel> &TCatalogBuilder::channels()
{
    static const std::vector<TChannel> list = {{1, "Lu", 47}, {2, "Di", 18},      {3, "Ma", 55}, {4, "MP", 63}, {5, "He", 30},
                                               {6, "D\u00FC", 23}, {7, "Bl", 14}, {8, "Ni", 70}, {9, "KS", 0},  {10, "3E", 0},
                                               {11, "Gb", 27}, {12, "Le", 39},    {13, "LG", 0}, {14, "KG", 0}};
    return list;
}

TCatalogBuilder::TCatalogBuilder(const QString &dataDir, TADOConnection &data, TADOConnection &lng)
    : FDataDir(dataDir), FData(data), FLng(lng)
{
}

// Order matters. Terms and points must be indexed before readSymptomLinks resolves term names.
// readSymptoms fills both the symptom index and FSymptomOutline, which readSymptomLinks and
// readSymptomMerges then consult.
void TCatalogBuilder::read()
{
    readTerms();
    readPoints();
    readSymptoms();
    readSymptomLinks();
    readSymptomMerges();
}

// Needs a completed read(), because writeTerms and writeSymptoms take their ID lists from the maps
// read() built. The relation, treatment and point/term files are first read here, so a bad row in
// them throws after the earlier tables have already been written.
void TCatalogBuilder::write()
{
    writeTerms();
    writeSymptoms();
    writePoints();
    writeTermRelations();
    writeTreatmentPoints();
    writePointTerms();
    writeSymptomLinks();
    writeSymptomMerges();
}

void TCatalogBuilder::readTerms()
{
    FTerms = TTsvTable::read(FDataDir, TermFile);
    FTermOutline = TOutline::read(FTerms, QStringLiteral("TCMBegriffsgliederungsID"), QStringLiteral("ParentID"));
    const int key = FTerms.columnIndex(QStringLiteral("TCMBegriffsgliederungsID"));
    const int selectable = FTerms.columnIndex(QStringLiteral("TCMBegriff"));
    const int text = FTerms.columnIndex(QStringLiteral("Text"));
    // Points into rows of FTerms, which this method does not change after reading.
    std::map<int, const TTsvRow *> rowsByKey;
    for (const TTsvRow &row : FTerms.rows()) {
        rowsByKey[row.text(key).toInt()] = &row;
        // Only selectable terms enter the index, in file order, so a repeated text is reported at
        // its second row.
        if (TTsvTable::flag(row, selectable, QStringLiteral("TCMBegriff")))
            FIndex.addTerm(row.text(text), row.text(key).toInt(), row.pos());
    }
    for (const TOrgan &organ : organs()) {
        const auto it = rowsByKey.find(organ.termKey);
        const QString expected = QString::fromUtf8(organ.text);
        if (it == rowsByKey.end())
            throw EDataBuildError(TSourcePos{TermFile, 0}, QStringLiteral("Die Organgruppe %1 \u201E%2\u201C fehlt.").arg(organ.termKey).arg(expected));
        const TTsvRow &row = *it->second;
        if (TTsvTable::flag(row, selectable, QStringLiteral("TCMBegriff")) || row.text(text) != expected)
            throw EDataBuildError(row.pos(), QStringLiteral("Der Schl\u00FCssel %1 ist der Organgruppe \u201E%2\u201C vorbehalten "
                                                            "(Gliederungsknoten mit TCMBegriff 0 und diesem Text).")
                                                 .arg(organ.termKey)
                                                 .arg(expected));
    }
}

void TCatalogBuilder::readPoints()
{
    FPoints = TTsvTable::read(FDataDir, PointFile);
    FPointOutline = TOutline::read(FPoints, QStringLiteral("PunktID"), QStringLiteral("ParentID"));
    const int key = FPoints.columnIndex(QStringLiteral("PunktID"));
    const int selectable = FPoints.columnIndex(QStringLiteral("Punkt"));
    const int code = FPoints.columnIndex(QStringLiteral("Kodierung"));
    std::map<int, const TTsvRow *> rowsByKey;
    for (const TTsvRow &row : FPoints.rows()) {
        const int id = row.text(key).toInt();
        // Keys above LargestPointKey are refused here, before any relation can refer to them.
        if (id > LargestPointKey)
            throw EDataBuildError(row.pos(), QStringLiteral("Der Punktschl\u00FCssel %1 liegt nicht zwischen 1 und %2.").arg(id).arg(LargestPointKey));
        rowsByKey[id] = &row;
        // Every row's code is registered, selectable or not, so non-selectable nodes still reserve
        // their code for the uniqueness check. Only selectable rows become resolvable by point().
        FIndex.addPointCode(row.text(code), id, TTsvTable::flag(row, selectable, QStringLiteral("Punkt")), row.pos());
    }
    // Same rule as for the organs: each channel key must be a non-selectable node whose Kodierung
    // equals the fixed code, e.g. key 8 must carry Ni.
    for (const TChannel &channel : channels()) {
        const auto it = rowsByKey.find(channel.pointKey);
        const QString expected = QString::fromUtf8(channel.code);
        if (it == rowsByKey.end())
            throw EDataBuildError(TSourcePos{PointFile, 0}, QStringLiteral("Die Leitbahn %1 \u201E%2\u201C fehlt.").arg(channel.pointKey).arg(expected));
        const TTsvRow &row = *it->second;
        if (TTsvTable::flag(row, selectable, QStringLiteral("Punkt")) || row.text(code) != expected)
            throw EDataBuildError(row.pos(), QStringLiteral("Der Schl\u00FCssel %1 ist der Leitbahn \u201E%2\u201C vorbehalten "
                                                            "(Gliederungsknoten mit Punkt 0 und dieser Kodierung).")
                                                 .arg(channel.pointKey)
                                                 .arg(expected));
    }
}

void TCatalogBuilder::readSymptoms()
{
    FSymptoms = TTsvTable::read(FDataDir, SymptomFile);
    FSymptomOutline = TOutline::read(FSymptoms, QStringLiteral("SymptomgliederungsID"), QStringLiteral("ParentID"));
    TSymptomTextCheck::run(FSymptoms);
    const int key = FSymptoms.columnIndex(QStringLiteral("SymptomgliederungsID"));
    const int selectable = FSymptoms.columnIndex(QStringLiteral("Symptom"));
    // Only rows flagged Symptom become resolvable. Outline nodes without the flag cannot be linked
    // or used as merge targets.
    for (const TTsvRow &row : FSymptoms.rows())
        if (TTsvTable::flag(row, selectable, QStringLiteral("Symptom")))
            FIndex.addSymptom(row.text(key).toInt());
}

void TCatalogBuilder::readSymptomLinks()
{
    const TTsvTable links = TTsvTable::read(FDataDir, SymptomTermFile);
    const int symptom = links.columnIndex(QStringLiteral("SymptomgliederungsID"));
    const int term = links.columnIndex(QStringLiteral("Begriff"));
    for (const TTsvRow &row : links.rows()) {
        // Both sides are resolved through the index, so an unknown or non-selectable symptom key,
        // or an unknown term text, throws with this row's position.
        const std::pair<int, int> link{FIndex.symptom(row, symptom), FIndex.term(row, term)};
        // The set rejects a repeated pair. Only after that are the two lookup maps filled, so they
        // hold no duplicates either.
        if (!FSymptomTerms.insert(link).second)
            throw EDataBuildError(row.pos(), QStringLiteral("Die Zuordnung von Symptom %1 zu \u201E%2\u201C steht doppelt.").arg(link.first).arg(row.text(term)));
        // The same link is recorded in both directions: FTermsOfSymptom feeds
        // Symptomgliederung.TCMIDList and FSymptomsOfTerm feeds
        // TCMBegriffsgliederung.SymptomIDList.
        FTermsOfSymptom[link.first].insert(link.second);
        FSymptomsOfTerm[link.second].insert(link.first);
    }
}

void TCatalogBuilder::writeTerms()
{
    TTableWriter structure(FData, TDatabaseKind::Data, QStringLiteral("TCMBegriffsgliederung"),
                           {"TCMBegriffsgliederungsID", "ParentID", "TCMBegriff", "Bedeutung", "SymptomIDList"});
    TTableWriter texts(FLng, TDatabaseKind::Language, QStringLiteral("TCMBegriffsgliederungsangaben"),
                       {"TCMBegriffsgliederungsID", "Text", "Ursachen", "Therapiehinweise"});
    const int key = FTerms.columnIndex(QStringLiteral("TCMBegriffsgliederungsID"));
    for (const TTsvRow &row : FTerms.rows()) {
        // SymptomIDList is left out of the copied values and filled below; index 4 is its place in
        // the structure column list above.
        QVariantList values = structure.valuesFrom(FTerms, row, {QStringLiteral("SymptomIDList")});
        const auto symptoms = FSymptomsOfTerm.find(row.text(key).toInt());
        // Null for a term that no symptom links to. Otherwise the set supplies ascending keys:
        // links from symptoms 9 and 3 are formatted from {3, 9}.
        values[4] = symptoms == FSymptomsOfTerm.end() ? QVariant() : IdList::format(symptoms->second);
        structure.insert(values, row.pos());
        // Texts go to the language database under the same key in the same loop, so both tables of
        // the outline hold the same keys.
        texts.insert(texts.valuesFrom(FTerms, row), row.pos());
    }
}

void TCatalogBuilder::writeSymptoms()
{
    TTableWriter structure(FData, TDatabaseKind::Data, QStringLiteral("Symptomgliederung"),
                           {"SymptomgliederungsID", "ParentID", "Symptom", "Bedeutung", "Westlich", "TCMIDList"});
    TTableWriter texts(FLng, TDatabaseKind::Language, QStringLiteral("Symptomgliederungsangaben"), {"SymptomgliederungsID", "Text"});
    const int key = FSymptoms.columnIndex(QStringLiteral("SymptomgliederungsID"));
    for (const TTsvRow &row : FSymptoms.rows()) {
        // TCMIDList is left out of the copied values; index 5 is its place in the column list
        // above.
        QVariantList values = structure.valuesFrom(FSymptoms, row, {QStringLiteral("TCMIDList")});
        const auto terms = FTermsOfSymptom.find(row.text(key).toInt());
        // Null when the symptom has no term links, otherwise its term keys in ascending order.
        values[5] = terms == FTermsOfSymptom.end() ? QVariant() : IdList::format(terms->second);
        structure.insert(values, row.pos());
        texts.insert(texts.valuesFrom(FSymptoms, row), row.pos());
    }
}

void TCatalogBuilder::writePoints()
{
    TTableWriter structure(FData, TDatabaseKind::Data, QStringLiteral("Akupunkturpunkte"),
                           {"PunktID", "ParentID", "Punkt", "OverlayIndex", "ImageIndex", "Reihenfolge"});
    TTableWriter texts(FLng, TDatabaseKind::Language, QStringLiteral("Akupunkturpunktangaben"),
                       {"PunktID", "Kodierung", "Name", "Lage", "Funktion", "Indikation", "Qualifikation", "Erlaeuterung",
                        "Nadelung"});
    for (const TTsvRow &row : FPoints.rows()) {
        // Every point row, selectable or not, is copied unchanged into both tables.
        structure.insert(structure.valuesFrom(FPoints, row), row.pos());
        texts.insert(texts.valuesFrom(FPoints, row), row.pos());
    }
}

void TCatalogBuilder::writeTermRelations()
{
    const TTsvTable relations = TTsvTable::read(FDataDir, RelationFile);
    const int branch = relations.columnIndex(QStringLiteral("Zweig"));
    const int root = relations.columnIndex(QStringLiteral("Wurzel"));
    TTableWriter writer(FData, TDatabaseKind::Data, QStringLiteral("TCMBegriffsrelationen"), {"TCMBegriffsgliederungsID", "ParentID"});
    std::set<std::pair<int, int>> seen;
    for (const TTsvRow &row : relations.rows()) {
        // Both ends are named by term text and must be selectable terms.
        const std::pair<int, int> relation{FIndex.term(row, branch), FIndex.term(row, root)};
        // A term cannot be its own root, and the set refuses the same (branch, root) pair twice.
        // Rows are written in file order.
        if (relation.first == relation.second)
            throw EDataBuildError(row.pos(), QStringLiteral("\u201E%1\u201C ist als Wurzel seiner selbst angegeben.").arg(row.text(branch)));
        if (!seen.insert(relation).second)
            throw EDataBuildError(row.pos(), QStringLiteral("Die Beziehung steht doppelt."));
        writer.insert({relation.first, relation.second}, row.pos());
    }
}

void TCatalogBuilder::writeTreatmentPoints()
{
    const TTsvTable treatment = TTsvTable::read(FDataDir, TreatmentFile);
    const int term = treatment.columnIndex(QStringLiteral("Begriff"));
    const int point = treatment.columnIndex(QStringLiteral("Kodierung"));
    TTableWriter writer(FData, TDatabaseKind::Data, QStringLiteral("TCMBegriffsbehandlungspunkte"), {"TCMBegriffsID", "PunktID"});
    std::set<std::pair<int, int>> seen;
    for (const TTsvRow &row : treatment.rows()) {
        // The term is resolved by text and the point by exact code; the same term/point pair twice
        // is refused.
        const std::pair<int, int> link{FIndex.term(row, term), FIndex.point(row, point)};
        if (!seen.insert(link).second)
            throw EDataBuildError(row.pos(), QStringLiteral("Der Punkt \u201E%1\u201C steht doppelt in der Punktkombination.").arg(row.text(point)));
        writer.insert({link.first, link.second}, row.pos());
    }
}

void TCatalogBuilder::writePointTerms()
{
    const TTsvTable links = TTsvTable::read(FDataDir, PointTermFile);
    const int point = links.columnIndex(QStringLiteral("Kodierung"));
    const int term = links.columnIndex(QStringLiteral("Begriff"));
    std::map<std::pair<int, int>, TSourcePos> rows;  // (PunktID, TCMBegriffsID), kept in key order
    for (const TTsvRow &row : links.rows()) {
        // Delivered links go into the ordered map first, so duplicates are caught and derived
        // links can be merged in before anything is written.
        const std::pair<int, int> link{FIndex.point(row, point), FIndex.term(row, term)};
        if (!rows.emplace(link, row.pos()).second)
            throw EDataBuildError(row.pos(), QStringLiteral("Die Zuordnung steht doppelt."));
    }
    // Every point of a channel belongs to the organ of that channel.
    std::map<int, int> organOfChannel;
    for (const TChannel &channel : channels())
        if (channel.organKey)
            organOfChannel[channel.pointKey] = channel.organKey;
    // Derives organ links: a node whose direct parent is a channel with an organ is linked to that
    // organ's term. For example, a point under channel node 1 (Lu) gets term 47. Only direct
    // children of the channel key qualify.
    for (const auto &[key, node] : FPointOutline.nodes()) {
        if (!node.parent)
            continue;
        const auto organ = organOfChannel.find(*node.parent);
        if (organ != organOfChannel.end())
            rows.emplace(std::pair<int, int>{key, organ->second}, node.pos);
    }
    TTableWriter writer(FData, TDatabaseKind::Data, QStringLiteral("AkupunkturpunktTCMBegriffe"), {"PunktID", "TCMBegriffsID"});
    // Written in ascending (PunktID, TCMBegriffsID) order, with delivered and derived rows mixed.
    for (const auto &[link, pos] : rows)
        writer.insert({link.first, link.second}, pos);
}

void TCatalogBuilder::writeSymptomLinks()
{
    TTableWriter writer(FData, TDatabaseKind::Data, QStringLiteral("SymptomTCMBegriffe"), {"SymptomID", "TCMBegriffsID"});
    const TSourcePos pos{SymptomTermFile, 0};
    // Ascending by symptom, then by term.
    for (const auto &[symptom, term] : FSymptomTerms)
        writer.insert({symptom, term}, pos);
}

void TCatalogBuilder::readSymptomMerges()
{
    // Without the file, FSymptomMerges stays empty and writeSymptomMerges writes no rows.
    if (!QFileInfo::exists(FDataDir + QLatin1Char('/') + SymptomMergeFile))
        return;
    const TTsvTable merges = TTsvTable::read(FDataDir, SymptomMergeFile);
    const int oldKey = merges.columnIndex(QStringLiteral("AlteSymptomID"));
    const int kept = merges.columnIndex(QStringLiteral("SymptomgliederungsID"));
    for (const TTsvRow &row : merges.rows()) {
        const int old = TTsvTable::requiredInteger(row, oldKey, QStringLiteral("AlteSymptomID"));
        // A key still in the outline would be read as another entry than
        // the one it names; a stored selection must keep its meaning.
        if (const TOutlineNode *node = FSymptomOutline.find(old))
            throw EDataBuildError(row.pos(), QStringLiteral("Das Symptom %1 steht noch im Katalog (%2); umgeleitet wird nur ein entfernter Schl\u00FCssel.")
                                                 .arg(old)
                                                 .arg(node->pos.where()));
        // The kept key must be a selectable symptom.
        const int target = FIndex.symptom(row, kept);
        // Each old key may be redirected only once; the error names the line of the first
        // redirection.
        const auto [at, added] = FSymptomMerges.emplace(old, std::pair<int, TSourcePos>{target, row.pos()});
        if (!added)
            throw EDataBuildError(row.pos(), QStringLiteral("Das Symptom %1 ist schon in Zeile %2 umgeleitet.").arg(old).arg(at->second.second.line));
    }
}

void TCatalogBuilder::writeSymptomMerges()
{
    TTableWriter writer(FData, TDatabaseKind::Data, QStringLiteral("Symptomzusammenfuehrungen"), {"AlteSymptomID", "SymptomgliederungsID"});
    // Rows go out in ascending old-key order, each reported at its own source row.
    for (const auto &[old, target] : FSymptomMerges)
        writer.insert({old, target.first}, target.second);
}
