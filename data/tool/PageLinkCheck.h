#pragma once

#include "data/tool/CatalogNames.h"

#include <QHash>
#include <QSet>
#include <QString>

// Every link of the delivered theory and help pages must lead somewhere:
//   href="Seite.html", "../Ordner/Seite.html#Anker", "#Anker"   a page of the same page folder (and its anchor)
//   src="Bilder/Zunge.svg", href="Bild.png"                      a picture of the same page folder
//   href="tcm:Herz-Feuer" (URL-encoded)                           the exact text of a catalog term
//   href="punkt:Lu%207" (URL-encoded)                             the exact code of a catalog point
// Anything else (another scheme, a path out of the page folder, a missing
// file or anchor) is refused with the page's file and line. The text of a
// term link must be the term's exact catalog text (markup and entities aside).
class TPageLinkCheck
{
public:
    TPageLinkCheck(const QString &dataDir, const TCatalogNames &names) : FDataDir(dataDir), FNames(names) {}

    // Checks every .htm/.html page below DEU/<pageFolder>; nothing when the folder is not there.
    void run(const QString &pageFolder);  // throws EDataBuildError

private:
    void checkPage(const QString &root, const QString &page);
    void checkLink(const QString &root, const QString &page, const QString &attribute, const QString &link, const TSourcePos &pos);
    const QSet<QString> &anchors(const QString &page);

    QString FDataDir;
    const TCatalogNames &FNames;
    QHash<QString, QSet<QString>> FAnchors;  // page path → its anchor names
};
