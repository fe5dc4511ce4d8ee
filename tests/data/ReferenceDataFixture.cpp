/*
 * Builds in-memory sets of reference data files, each keyed by its relative path, for tests to
 * write into a folder. minimal() returns a small catalog covering TCM terms, acupuncture points,
 * symptoms, options, texts, billing and rubrics. complete() extends it with three generic terms
 * and eight more symptoms. replace and append edit one file's bytes, and writeTo then stores every
 * file in the set on disk.
 */
#include "tests/data/ReferenceDataFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

TReferenceData TReferenceData::minimal()
{
    TReferenceData data;
    // In each outline row, the third column is 1 for a term and 0 for a group or organ row.
    QString terms = QStringLiteral("TCMBegriffsgliederungsID\tParentID\tTCMBegriff\tBedeutung\tText\tUrsachen\tTherapiehinweise\n"
                                   "1\t\t0\t0\tZang-Fu-Syndrome\t\t\n");
    // Fixed organ keys let rows 100 and 101 name Niere (70) and Herz (30) as their parents.
    const std::pair<int, const char *> organs[] = {{14, "Blase"}, {18, "Dickdarm"}, {23, "Dünndarm"}, {27, "Gallenblase"},
                                                   {30, "Herz"},  {39, "Leber"},    {47, "Lunge"},    {55, "Magen"},
                                                   {63, "Milz"},  {70, "Niere"}};
    for (const auto &[key, text] : organs)
        terms += QStringLiteral("%1\t1\t0\t0\t%2\t\t\n").arg(key).arg(QString::fromUtf8(text));
    // "\\n" puts a backslash and an n into the Ursachen cell, so the row stays on one line of the
    // file.
    terms += QStringLiteral("100\t70\t1\t1\tNieren-Yang-Mangel\tAlter\\nKälte\tNieren-Yang wärmen\n"
                            "101\t30\t1\t\tHerz-Feuer\tEmotionen\tHerz-Feuer klären\n");
    data.set("tcm/TCMBegriffsgliederung.tsv", terms.toUtf8());
    data.set("tcm/TCMBegriffsrelationen.tsv", "Zweig\tWurzel\nNieren-Yang-Mangel\tHerz-Feuer\n");
    data.set("tcm/TCMBegriffsbehandlungspunkte.tsv", "Begriff\tKodierung\nHerz-Feuer\tHe 7\nHerz-Feuer\tKS 6\n");

    QString points = QStringLiteral("PunktID\tParentID\tPunkt\tOverlayIndex\tImageIndex\tReihenfolge\tKodierung\tName\tLage\t"
                                    "Funktion\tIndikation\tQualifikation\tErlaeuterung\tNadelung\n");
    const char *channels[] = {"Lu", "Di", "Ma", "MP", "He", "Dü", "Bl", "Ni", "KS", "3E", "Gb", "Le", "LG", "KG"};
    // Channel rows take keys 1 to 14 in array order, with the point flag 0. That is why the three
    // points below name parents 1 (Lu), 5 (He) and 9 (KS).
    for (int i = 0; i < 14; ++i)
        points += QStringLiteral("%1\t\t0\t-1\t0\t%1\t%2\t%2-Leitbahn\t\t\t\t\t\t\n").arg(i + 1).arg(QString::fromUtf8(channels[i]));
    points += QStringLiteral("20\t1\t1\t0\t0\t1\tLu 1\tZhongfu\tBrust\tLunge\tHusten\tMu-Punkt\tText\t0,5 cun\n"
                             "21\t5\t1\t0\t0\t7\tHe 7\tShenmen\tHandgelenk\tGeist\tUnruhe\t\tText\t0,3 cun\n"
                             "22\t9\t1\t0\t0\t6\tKS 6\tNeiguan\tUnterarm\tHerz\tÜbelkeit\t\tText\t0,5 cun\n");
    data.set("points/Akupunkturpunkte.tsv", points.toUtf8());
    data.set("points/AkupunkturpunktTCMBegriffe.tsv", "Kodierung\tBegriff\nHe 7\tHerz-Feuer\nKS 6\tHerz-Feuer\n");

    // Symptom 1 is the group row. Symptom n stands on line n + 1 of the file.
    data.set("symptoms/Symptomgliederung.tsv", "SymptomgliederungsID\tParentID\tSymptom\tBedeutung\tWestlich\tText\n"
                                               "1\t\t0\t0\t0\tAllgemeinsymptome\n"
                                               "2\t1\t1\t0\t0\tKälteempfindlichkeit\n"
                                               "3\t1\t1\t1\t1\tHerzklopfen\n");
    data.set("symptoms/SymptomTCMBegriffe.tsv", "SymptomgliederungsID\tBegriff\n"
                                                "3\tNieren-Yang-Mangel\n"
                                                "2\tNieren-Yang-Mangel\n"
                                                "3\tHerz-Feuer\n");

    data.set("options/Optionsgliederung.tsv", "OptionsgliederungsID\tParentID\tOption\tText\n1\t\t1\tAllgemein\n");
    data.set("options/Optionen.tsv", "OptionsID\tOptionsgliederungsID\tName\tType\tFormat\tMin\tMax\tValue\tMemo\tBezeichnung\tHinweis\t"
                                     "Left\tTop\tWidth\tHeight\n"
                                     "1\t1\tWaehrung\tTEdit\t\t\t\tEUR\t\tWährung:\tWährungszeichen\t9\t24\t100\t21\n"
                                     "2\t1\tRhythmus\tTEdit\tInteger\t1\t12\t4\t\tRhythmus:\t\t9\t69\t100\t21\n");
    data.set("options/Optionsangaben.tsv", "OptionsID\tValue\tMemo\n2\t4\t\n");
    data.set("texts/Texte.tsv", "ResourceIdent\tText\tResourceString\tResourceType\n1\tAdresszusatz\tAdresszusatz\t0\n");
    data.set("texts/Komponenten.tsv", "Component\tCaption\tHint\tProgrammhinweis\n"
                                      "fmAnwendung\\\\tbtnBeenden\tBeenden\tBeenden|Beendet das Programm\t\n");
    data.set("billing/Kostenartenkategorien.tsv", "KategorieID\tDatum\tVerweisbezeichner\tBeschreibungsbezeichner\tFaktorbezeichner\t"
                                                  "Einheiten\tMwSt\n1\t1\tZiffer\tLeistung\tAnzahl\tkm, Std.\t0\n");
    data.set("billing/Kostenartengliederung.tsv", "KostenartengliederungsID\tParentID\tKategorieID\tText\n1\t\t1\tGebüH\n");
    data.set("billing/Kostenarten.tsv", "KostenartID\tKostenartengliederungsID\tKostenartTyp\tVerweis\tBeschreibung\tEinheit\tFaktor\t"
                                        "Betrag\tGeschuetzt\n1\t1\t1010\t1\tEingehende Untersuchung\t\t1\t20.50\t1\n");
    data.set("rubrics/Befunde.tsv", "RubrikID\tRubrik\n1\tHauptbeschwerde\n");
    data.set("rubrics/Informationen.tsv", "RubrikID\tRubrik\n1\tTherapieprinzip\n");
    return data;
}

TReferenceData TReferenceData::complete()
{
    TReferenceData data = minimal();
    // Appends the group with key 2, followed by terms 120 to 122 under it.
    data.append("tcm/TCMBegriffsgliederung.tsv", "2\t\t0\t0\tAcht Leitkriterien\t\t");
    const char *generic[] = {"Leere-K\u00E4lte", "Yang-Mangel", "Qi-Mangel"};
    for (int i = 0; i < 3; ++i)
        data.append("tcm/TCMBegriffsgliederung.tsv", QStringLiteral("%1\t2\t1\t0\t%2\t\t").arg(120 + i).arg(QString::fromUtf8(generic[i])));
    // Each of symptoms 4 to 11 gets all five terms. Nieren-Yang-Mangel then has ten symptoms,
    // Herz-Feuer nine, and each generic term eight.
    for (int symptom = 4; symptom <= 11; ++symptom) {
        data.append("symptoms/Symptomgliederung.tsv", QStringLiteral("%1\t1\t1\t0\t0\tSymptom %1").arg(symptom));
        for (const char *term : {"Nieren-Yang-Mangel", "Herz-Feuer", "Leere-K\u00E4lte", "Yang-Mangel", "Qi-Mangel"})
            data.append("symptoms/SymptomTCMBegriffe.tsv", QStringLiteral("%1\t%2").arg(symptom).arg(QString::fromUtf8(term)));
    }
    return data;
}

// Changes only the first occurrence. When the text is missing, this throws instead of leaving the
// file unchanged, so a test built on stale fixture text fails rather than passing on unaltered
// data.
void TReferenceData::replace(const QString &file, const QString &from, const QString &to)
{
    QByteArray &content = FFiles.at(file);
    const qsizetype at = content.indexOf(from.toUtf8());
    if (at < 0)
        throw std::logic_error(("fixture has no '" + from + "' in " + file).toStdString());
    content.replace(at, from.toUtf8().size(), to.toUtf8());
}

void TReferenceData::append(const QString &file, const QString &line)
{
    // Every file in minimal() ends with a newline, so each appended row starts on a line of its
    // own.
    FFiles[file] += line.toUtf8() + '\n';
}

// Creates parent folders for nested paths such as DEU/Kelo-Hilfe/Bedienung. A failed open or a
// short write throws, naming the path. Files already in the folder that are not in the set stay as
// they are.
void TReferenceData::writeTo(const QString &dir) const
{
    for (const auto &[name, content] : FFiles) {
        const QString path = dir + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            throw std::runtime_error(("cannot write " + path).toStdString());
    }
}
