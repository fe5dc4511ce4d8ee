/*
 * Reads the option, text, billing and rubric TSV files of the data folder, checks keys, unique
 * texts and cross-file references, and writes each file into the data or the language database
 * through TTableWriter. build runs the four groups in a fixed order. Within a group, each file is
 * read, checked and written before the next is read, so a file that refers to another can be
 * checked against the keys of the file read before it. The first failing check throws
 * EDataBuildError with the row's position.
 */
#include "data/tool/ReferenceTablesBuilder.h"

#include "data/tool/FeeRange.h"
#include "data/tool/Outline.h"
#include "data/tool/TableWriter.h"
#include "data/tsv/TsvTable.h"

#include <set>

using KeloSchema::TDatabaseKind;

namespace {

// Refuses a row whose `column` names a key that `keys` does not hold.
void requireReference(const TTsvTable &table, const TTsvRow &row, const QString &column, const std::set<int> &keys,
                      const QString &what)
{
    // The referencing value must be an integer. The key set comes from the referenced file or
    // outline, so a message such as "Die Kategorie 7 gibt es nicht" names both the missing key and
    // the column.
    const int key = TTsvTable::requiredInteger(row, table.columnIndex(column), column);
    if (!keys.count(key))
        throw EDataBuildError(row.pos(), QStringLiteral("%1 %2 gibt es nicht (Spalte \u201E%3\u201C).").arg(what).arg(key).arg(column));
}

// Refuses a second row with the same text in `column` (compared without case,
// as the database and the program's look-ups do).
void requireUnique(const TTsvTable &table, const QString &column)
{
    const int field = table.columnIndex(column);
    // Maps each case-folded text to the line that first held it, so "Kopf" after "kopf" is refused
    // with the earlier line in the message.
    std::map<QString, int> seen;
    for (const TTsvRow &row : table.rows()) {
        const auto [it, inserted] = seen.emplace(row.text(field).toCaseFolded(), row.pos().line);
        if (!inserted)
            throw EDataBuildError(row.pos(), QStringLiteral("\u201E%1\u201C steht schon in Zeile %2 (Spalte \u201E%3\u201C ist eindeutig).")
                                                 .arg(row.text(field))
                                                 .arg(it->second)
                                                 .arg(column));
    }
}

// The keys of an outline's nodes, used for references into that outline.
std::set<int> keysOf(const TOutline &outline)
{
    std::set<int> keys;
    for (const auto &entry : outline.nodes())
        keys.insert(entry.first);
    return keys;
}

// Collects a table's integer keys and refuses a key seen twice. Callers that discard the set call
// it only for this duplicate check.
std::set<int> keysOf(const TTsvTable &table, const QString &column)
{
    std::set<int> keys;
    const int field = table.columnIndex(column);
    for (const TTsvRow &row : table.rows()) {
        const int key = TTsvTable::requiredInteger(row, field, column);
        if (!keys.insert(key).second)
            throw EDataBuildError(row.pos(), QStringLiteral("Der Schl\u00FCssel %1 steht doppelt.").arg(key));
    }
    return keys;
}

// Writes every row in file order, passing each row's position along with the values the writer
// picks from it.
void writeAll(TTableWriter &writer, const TTsvTable &table)
{
    for (const TTsvRow &row : table.rows())
        writer.insert(writer.valuesFrom(table, row), row.pos());
}

} // namespace

TReferenceTablesBuilder::TReferenceTablesBuilder(const QString &dataDir, TADOConnection &data, TADOConnection &lng)
    : FDataDir(dataDir), FData(data), FLng(lng)
{
}

// Options come first, then texts, billing and rubrics. Each step throws on its first bad row, so
// later groups are not built after a failure.
void TReferenceTablesBuilder::build()
{
    buildOptions();
    buildTexts();
    buildBilling();
    buildRubrics();
}

void TReferenceTablesBuilder::buildOptions()
{
    // The option pages' outline goes to both databases: the structure with the Option column into
    // the data database and the captions into the language database.
    const TTsvTable pages = TTsvTable::read(FDataDir, QStringLiteral("options/Optionsgliederung.tsv"));
    const TOutline outline = TOutline::read(pages, QStringLiteral("OptionsgliederungsID"), QStringLiteral("ParentID"));
    TTableWriter pageStructure(FData, TDatabaseKind::Data, QStringLiteral("Optionsgliederung"), {"OptionsgliederungsID", "ParentID", "Option"});
    TTableWriter pageTexts(FLng, TDatabaseKind::Language, QStringLiteral("Optionsgliederungsangaben"), {"OptionsgliederungsID", "Text"});
    writeAll(pageStructure, pages);
    writeAll(pageTexts, pages);

    const TTsvTable options = TTsvTable::read(FDataDir, QStringLiteral("options/Optionen.tsv"));
    // The option keys are kept for the language values below, each of which must name one.
    const std::set<int> optionKeys = keysOf(options, QStringLiteral("OptionsID"));
    requireUnique(options, QStringLiteral("Name"));
    // Every option must sit on a page that the option outline holds.
    const std::set<int> pageKeys = keysOf(outline);
    for (const TTsvRow &row : options.rows())
        requireReference(options, row, QStringLiteral("OptionsgliederungsID"), pageKeys, QStringLiteral("Die Optionsseite"));
    TTableWriter optionWriter(FData, TDatabaseKind::Data, QStringLiteral("Optionen"),
                              {"OptionsID", "OptionsgliederungsID", "Name", "Type", "Format", "Min", "Max", "Value", "Memo",
                               "Bezeichnung", "Hinweis", "Left", "Top", "Width", "Height"});
    writeAll(optionWriter, options);

    const TTsvTable values = TTsvTable::read(FDataDir, QStringLiteral("options/Optionsangaben.tsv"));
    // This call only checks for duplicates; the references below are checked against the option
    // keys.
    keysOf(values, QStringLiteral("OptionsID"));
    for (const TTsvRow &row : values.rows())
        requireReference(values, row, QStringLiteral("OptionsID"), optionKeys, QStringLiteral("Die Option"));
    TTableWriter valueWriter(FLng, TDatabaseKind::Language, QStringLiteral("Optionsangaben"), {"OptionsID", "Value", "Memo"});
    writeAll(valueWriter, values);
}

void TReferenceTablesBuilder::buildTexts()
{
    // ResourceIdent must be unique without regard to case; both text tables go to the language
    // database.
    const TTsvTable texts = TTsvTable::read(FDataDir, QStringLiteral("texts/Texte.tsv"));
    requireUnique(texts, QStringLiteral("ResourceIdent"));
    TTableWriter textWriter(FLng, TDatabaseKind::Language, QStringLiteral("Texte"), {"ResourceIdent", "Text", "ResourceString", "ResourceType"});
    writeAll(textWriter, texts);

    const TTsvTable components = TTsvTable::read(FDataDir, QStringLiteral("texts/Komponenten.tsv"));
    requireUnique(components, QStringLiteral("Component"));
    TTableWriter componentWriter(FLng, TDatabaseKind::Language, QStringLiteral("Komponenten"), {"Component", "Caption", "Hint", "Programmhinweis"});
    writeAll(componentWriter, components);
}

void TReferenceTablesBuilder::buildBilling()
{
    const TTsvTable categories = TTsvTable::read(FDataDir, QStringLiteral("billing/Kostenartenkategorien.tsv"));
    // Categories are written to the language database, like the other billing tables here.
    const std::set<int> categoryKeys = keysOf(categories, QStringLiteral("KategorieID"));
    TTableWriter categoryWriter(FLng, TDatabaseKind::Language, QStringLiteral("Kostenartenkategorien"),
                                {"KategorieID", "Datum", "Verweisbezeichner", "Beschreibungsbezeichner", "Faktorbezeichner",
                                 "Einheiten", "MwSt"});
    writeAll(categoryWriter, categories);

    const TTsvTable entries = TTsvTable::read(FDataDir, QStringLiteral("billing/Kostenartengliederung.tsv"));
    // Read as an outline so that cost types can be checked against its node keys; each entry must
    // also name an existing category.
    const TOutline outline = TOutline::read(entries, QStringLiteral("KostenartengliederungsID"), QStringLiteral("ParentID"));
    for (const TTsvRow &row : entries.rows())
        requireReference(entries, row, QStringLiteral("KategorieID"), categoryKeys, QStringLiteral("Die Kategorie"));
    TTableWriter entryWriter(FLng, TDatabaseKind::Language, QStringLiteral("Kostenartengliederung"),
                             {"KostenartengliederungsID", "ParentID", "KategorieID", "Text"});
    writeAll(entryWriter, entries);

    const TTsvTable costTypes = TTsvTable::read(FDataDir, QStringLiteral("billing/Kostenarten.tsv"));
    // Refuses a cost type key that appears twice.
    keysOf(costTypes, QStringLiteral("KostenartID"));
    // The cost-type window refuses a code that exists in any catalogue entry.
    requireUnique(costTypes, QStringLiteral("Verweis"));
    // A billing item keeps the code in ten characters.
    const int code = costTypes.columnIndex(QStringLiteral("Verweis"));
    // The code must be present and at most 10 characters long, so "A1234567890" (11 characters) is
    // refused.
    for (const TTsvRow &row : costTypes.rows())
        if (row.text(code).isEmpty() || row.text(code).size() > 10)
            throw EDataBuildError(row.pos(), QStringLiteral("Die Ziffer \u201E%1\u201C ist leer oder l\u00E4nger als 10 Zeichen.").arg(row.text(code)));
    const std::set<int> entryKeys = keysOf(outline);
    for (const TTsvRow &row : costTypes.rows())
        requireReference(costTypes, row, QStringLiteral("KostenartengliederungsID"), entryKeys, QStringLiteral("Der Katalogeintrag"));
    // The delivered rate of a fee-list position is the practice's starting
    // point within the list's range; a range typed the wrong way round or a
    // rate outside it would mislead every invoice written with it.
    const int description = costTypes.columnIndex(QStringLiteral("Beschreibung"));
    const int amount = costTypes.columnIndex(QStringLiteral("Betrag"));
    // CheckFeeRange returns an empty text when description and amount agree; otherwise it returns
    // the reason, which becomes the error message.
    for (const TTsvRow &row : costTypes.rows())
        if (const QString reason = CheckFeeRange(row.text(description), row.text(amount)); !reason.isEmpty())
            throw EDataBuildError(row.pos(), reason);
    TTableWriter costTypeWriter(FLng, TDatabaseKind::Language, QStringLiteral("Kostenarten"),
                                {"KostenartID", "KostenartengliederungsID", "KostenartTyp", "Verweis", "Beschreibung", "Einheit",
                                 "Faktor", "Betrag", "Geschuetzt"});
    writeAll(costTypeWriter, costTypes);
}

void TReferenceTablesBuilder::buildRubrics()
{
    // Both tables share the same rubric layout: "rubrics/Befunde.tsv" fills the table "Befunde"
    // and "rubrics/Informationen.tsv" fills "Informationen".
    for (const QString &table : {QStringLiteral("Befunde"), QStringLiteral("Informationen")}) {
        const TTsvTable rubrics = TTsvTable::read(FDataDir, QStringLiteral("rubrics/%1.tsv").arg(table));
        // Only refuses a repeated RubrikID; the key set is not needed afterwards.
        keysOf(rubrics, QStringLiteral("RubrikID"));
        TTableWriter writer(FLng, TDatabaseKind::Language, table, {"RubrikID", "Rubrik"});
        writeAll(writer, rubrics);
    }
}
