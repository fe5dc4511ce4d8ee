#pragma once

#include "report/ReportProject.h"

#include <QString>

// An invoice on the letter paper "Briefbogen", built the way the invoice
// layout is meant to be: letterhead picture and three footer memos, a title
// block, cost-type groups with their positions, VAT subtotals and gross lines,
// totals, a long closing memo and a picture. Shared by the tests and the
// benchmark.
namespace ReportDemo {

struct Options
{
    int Groups = 3;
    int PositionsPerGroup = 40;
    int MemoCharacters = 2000;
};

void install(TReportProject &project, const Options &options = {});

// The texts the demo prints, for checking the output.
QString positionDescription(int group, int position);
QString memoText(int characters);
QString groupName(int group);

} // namespace ReportDemo
