#pragma once

#include <QString>
#include <vector>

// Every help context number a window of the program asks for must be a page
// of the help outline (help/Hilfegliederung.tsv) with a URL, or the help key
// of that window would open nothing. Nothing to check while the help
// outline is not there yet.
class THelpContextCheck
{
public:
    explicit THelpContextCheck(const QString &dataDir) : FDataDir(dataDir) {}

    // The context numbers of the windows, tabs and catalogs.
    static const std::vector<int> &windowContexts();

    void run() const;  // throws EDataBuildError

private:
    QString FDataDir;
};
