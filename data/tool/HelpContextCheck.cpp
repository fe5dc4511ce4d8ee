#include "data/tool/HelpContextCheck.h"

#include "data/tsv/TsvTable.h"

#include <QFileInfo>
#include <map>

namespace {
const QString HelpFile = QStringLiteral("help/Hilfegliederung.tsv");
}

const std::vector<int> &THelpContextCheck::windowContexts()
{
    // Options 127, patients 139, catalog window 231 with its catalogs 232-234,
    // theory 236, TCM information 237, outline 239, navigator tabs 240/265/268,
    // findings 241, therapy 266/267, calendar 288, appointment assistant 305,
    // help 318-320.
    // The pages registered for the other windows by the program's start:
    // main window 4, navigator 5, backup 9, patients 10-15, calendar 20,
    // accounting 30-34, outline 42, point research 51.
    static const std::vector<int> contexts{4,   5,   9,   10,  11,  12,  13,  14,  15,  20,  30,  31,  32,  33,
                                           34,  42,  51,  127, 139, 231, 232, 233, 234, 236, 237, 239, 240, 241,
                                           265, 266, 267, 268, 288, 305, 318, 319, 320};
    return contexts;
}

void THelpContextCheck::run() const
{
    if (!QFileInfo(FDataDir + QLatin1Char('/') + HelpFile).isFile())
        return;
    const TTsvTable outline = TTsvTable::read(FDataDir, HelpFile);
    const int key = outline.columnIndex(QStringLiteral("HilfegliederungsID"));
    const int url = outline.columnIndex(QStringLiteral("URL"));
    std::map<int, const TTsvRow *> pages;
    for (const TTsvRow &row : outline.rows())
        pages[TTsvTable::requiredInteger(row, key, QStringLiteral("HilfegliederungsID"))] = &row;
    for (int context : windowContexts()) {
        const auto page = pages.find(context);
        if (page == pages.end())
            throw EDataBuildError(TSourcePos{HelpFile, 0},
                                  QStringLiteral("Der Hilfekontext %1 fehlt: ein Fenster des Programms ruft diese Hilfeseite auf.").arg(context));
        if (page->second->isEmpty(url))
            throw EDataBuildError(page->second->pos(), QStringLiteral("Der Hilfekontext %1 hat keine Seite (URL ist leer).").arg(context));
    }
}
