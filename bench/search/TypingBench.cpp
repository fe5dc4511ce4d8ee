// Searching as the user types in a symptom-sized tree (about 1,000 nodes, as
// delivered) and in a synthetic tree ten times that size. One iteration is one
// keystroke: the edit's text changes and the walk runs from the top. Only the
// last node fits the typed text, so every keystroke walks the whole tree, the
// worst case a user meets. Budget: under 10 ms per keystroke for the delivered
// size, under 30 ms for the tenfold tree.

#include "search/SrchTrvEdit.h"

#include <QApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

const char16_t *const Words[] = {u"Schmerz", u"Druck", u"Hitze", u"Kälte", u"im", u"der", u"Brust", u"Kopf",
                                 u"Rücken", u"Bauch", u"stechend", u"dumpf", u"nachts", u"morgens", u"Schwindel",
                                 u"Übelkeit", u"Durst", u"Schweiß", u"Husten", u"Müdigkeit"};

// Groups of 25 symptoms below group nodes, collapsed, as the symptom catalog
// shows them; the last symptom alone holds the typed word.
void FillTree(QTreeWidget &Tree, int Nodes)
{
    std::uint32_t Seed = 7;
    auto Next = [&Seed] {
        Seed = Seed * 1664525u + 1013904223u;
        return Seed >> 8;
    };
    constexpr int WordCount = int(sizeof(Words) / sizeof(Words[0]));
    QTreeWidgetItem *Group = nullptr;
    for (int Index = 0; Index < Nodes - 1; ++Index) {
        QString Text;
        for (int Word = 0; Word < 3 + int(Next() % 4); ++Word)
            Text += (Text.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromUtf16(Words[Next() % WordCount]);
        if (Index % 26 == 0)
            Group = new QTreeWidgetItem(&Tree, {Text});
        else
            new QTreeWidgetItem(Group, {Text});
    }
    new QTreeWidgetItem(Group, {QStringLiteral("Zungenbelag gelb")});
}

void Keystroke(benchmark::State &State)
{
    QTreeWidget Tree;
    FillTree(Tree, int(State.range(0)));
    TSrchAVLTrvEdit Edit;
    Edit.SetSearchTreeView(&Tree);
    // The typed word and one more letter, in turn, so each iteration is a change.
    const QString Typed[] = {QStringLiteral("zungenbel"), QStringLiteral("zungenbela")};
    int Keys = 0;
    for (auto _ : State)
        Edit.setText(Typed[Keys++ % 2]);
    if (!Tree.currentItem() || Tree.currentItem()->text(0) != QStringLiteral("Zungenbelag gelb"))
        State.SkipWithError("the typed word must select the last node");
    State.counters["nodes"] = double(State.range(0));
}

} // namespace

BENCHMARK(Keystroke)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
