/*
 * Checks the texts of the symptom outline. A selectable symptom may not repeat another symptom's
 * words anywhere in the catalog, a symptom and a group with the same words may not sit under the
 * same parent, and a symptom's qualifier after the first comma must fit the symptom. run walks the
 * rows in file order and throws EDataBuildError at the first offence. folded gives the
 * word-order-free form used for the text comparisons, and contradiction judges the qualifier.
 */
#include "data/tool/SymptomTextCheck.h"

#include "data/tsv/BuildError.h"
#include "data/tsv/TsvTable.h"

#include <QHash>
#include <QRegularExpression>
#include <map>

namespace {

// Qualifiers that only fit certain symptoms. `symptom` is matched against the
// whole text, case-insensitively; `allowed` says whether the qualifier is
// allowed only where it matches (a pain quality needs a pain) or refused
// where it matches (a wish has no course).
struct TQualifierRule
{
    // Substring searched for in the qualifier, without regard to case.
    const char *qualifier;
    // Regular expression tried against the whole symptom text.
    const char *symptom;
    bool allowed;
    const char *reason;
};

// Rules are tried in order, and the first rule whose qualifier occurs and whose test fails gives
// the reason. For "Kinderwunsch, stechend" the first "stechend" rule already fails, because the
// text names no pain; the later "stechend" rule decides only where a pain is named.
const TQualifierRule QualifierRules[] = {
    {"stechend", "schmerz|\\bstechen\\b", true, "beschreibt die Art eines Schmerzes, das Symptom nennt aber keinen Schmerz"},
    {"an fester Stelle", "schmerz|\\bstechen\\b|schwellung|knoten|taubheit", true,
     "beschreibt den Ort eines Schmerzes, das Symptom nennt aber keinen Schmerz"},
    {"krampfartig", "schmerz|krampf", true, "beschreibt die Art eines Schmerzes, das Symptom nennt aber keinen Schmerz"},
    {"schlimmer bei", "^kinderwunsch", false, "passt nicht, denn ein Wunsch wird nicht schlimmer oder besser"},
    {"besser durch", "^kinderwunsch", false, "passt nicht, denn ein Wunsch wird nicht schlimmer oder besser"},
    {"stechend", "^kinderwunsch", false, "passt nicht, denn ein Wunsch hat keine Schmerzqualit\u00E4t"},
};

// Text before the first comma, trimmed, so "Kopfschmerz, stechend" gives "Kopfschmerz"; without a
// comma it is the whole text.
QString head(const QString &text)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    return (comma < 0 ? text : text.left(comma)).trimmed();
}

// Text after the first comma, trimmed, so "Kopfschmerz, stechend" gives "stechend"; without a
// comma it is empty.
QString qualifierOf(const QString &text)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    return comma < 0 ? QString() : text.mid(comma + 1).trimmed();
}

} // namespace

// Lower-cases the text, splits it on runs of non-word characters and sorts the words, so "Schmerz,
// Kopf" and "kopf schmerz" both give "kopf schmerz".
QString TSymptomTextCheck::folded(const QString &text)
{
    static const QRegularExpression notWord(QStringLiteral("[^\\w]+"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList words = text.toLower().split(notWord, Qt::SkipEmptyParts);
    words.sort();
    return words.join(QLatin1Char(' '));
}

// Returns an empty string for a text that fits; otherwise it returns the reason phrase that run
// puts into its message.
QString TSymptomTextCheck::contradiction(const QString &text)
{
    const QString qualifier = qualifierOf(text);
    if (qualifier.isEmpty())
        return {};
    for (const TQualifierRule &rule : QualifierRules) {
        if (!qualifier.contains(QString::fromUtf8(rule.qualifier), Qt::CaseInsensitive))
            continue;
        const QRegularExpression symptom(QString::fromUtf8(rule.symptom),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        // With allowed set, the symptom text must match; with allowed cleared, it must not.
        if (symptom.match(text).hasMatch() != rule.allowed)
            return QStringLiteral("der Zusatz \u201E%1\u201C %2").arg(QString::fromUtf8(rule.qualifier), QString::fromUtf8(rule.reason));
    }
    // "Nachtschweiß, mit Hitzegefühl am Abend und Nachtschweiß": the symptom
    // named again inside its own qualifier.
    const QString symptomWords = folded(head(text));
    // The head is escaped and must stand between non-word characters or the ends of the text, so
    // "Schweiß" does not hit "Nachtschweiß".
    const QRegularExpression again(QStringLiteral("(^|\\W)%1($|\\W)").arg(QRegularExpression::escape(head(text))),
                                   QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // A head without any word would make the pattern match nearly anything, so such texts skip
    // this test.
    if (!symptomWords.isEmpty() && again.match(qualifier).hasMatch())
        return QStringLiteral("der Zusatz nennt das Symptom \u201E%1\u201C noch einmal").arg(head(text));
    return {};
}

void TSymptomTextCheck::run(const TTsvTable &symptoms)
{
    const int key = symptoms.columnIndex(QStringLiteral("SymptomgliederungsID"));
    const int parent = symptoms.columnIndex(QStringLiteral("ParentID"));
    const int selectable = symptoms.columnIndex(QStringLiteral("Symptom"));
    const int textColumn = symptoms.columnIndex(QStringLiteral("Text"));

    struct TSeen
    {
        QString key;
        QString text;
        TSourcePos pos;
    };
    // Selectable symptoms keyed by folded text across the whole catalog, whatever their parent.
    QHash<QString, TSeen> symptomByText;
    // (parent, folded text) of the groups and of the symptoms, to find a
    // symptom and a group of the same text side by side in either order.
    std::map<std::pair<QString, QString>, TSeen> groups, symptomsBeside;

    // Groups (rows not flagged Symptom) are compared only with symptoms under the same raw
    // ParentID text, while each symptom is also compared with every earlier symptom. Both maps are
    // filled as the rows pass, so a clashing pair is found in either order and reported at the
    // later row.
    for (const TTsvRow &row : symptoms.rows()) {
        const QString text = row.text(textColumn);
        const QString fold = folded(text);
        const TSeen seen{row.text(key), text, row.pos()};
        const std::pair<QString, QString> place{row.text(parent), fold};
        if (!TTsvTable::flag(row, selectable, QStringLiteral("Symptom"))) {
            const auto symptom = symptomsBeside.find(place);
            if (symptom != symptomsBeside.end())
                throw EDataBuildError(row.pos(), QStringLiteral("Die Gruppe %1 \u201E%2\u201C steht neben dem gleichnamigen Symptom %3 (%4); "
                                                                "das Symptom geh\u00F6rt in die Gruppe.")
                                                     .arg(seen.key, text, symptom->second.key, symptom->second.pos.where()));
            groups.emplace(place, seen);
            continue;
        }
        const auto twin = symptomByText.constFind(fold);
        if (twin != symptomByText.constEnd())
            throw EDataBuildError(row.pos(), QStringLiteral("Das Symptom %1 \u201E%2\u201C gleicht dem Symptom %3 \u201E%4\u201C (%5); "
                                                            "jede Beschwerde steht nur einmal im Katalog.")
                                                 .arg(seen.key, text, twin->key, twin->text, twin->pos.where()));
        symptomByText.insert(fold, seen);
        const auto group = groups.find(place);
        if (group != groups.end())
            throw EDataBuildError(row.pos(), QStringLiteral("Das Symptom %1 \u201E%2\u201C steht neben der gleichnamigen Gruppe %3 (%4); "
                                                            "es geh\u00F6rt in die Gruppe.")
                                                 .arg(seen.key, text, group->second.key, group->second.pos.where()));
        symptomsBeside.emplace(place, seen);
        // The qualifier check runs last, after the row has been recorded in both maps.
        const QString why = contradiction(text);
        if (!why.isEmpty())
            throw EDataBuildError(row.pos(), QStringLiteral("Das Symptom %1 \u201E%2\u201C widerspricht sich: %3.").arg(seen.key, text, why));
    }
}
