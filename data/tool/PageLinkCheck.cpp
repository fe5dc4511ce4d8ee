/*
 * Checks the links of every HTML page below one page folder of the DEU language folder against the
 * file system and the catalog names, throwing EDataBuildError at the first bad link. run collects
 * and sorts the pages, and checkPage finds href and src attributes line by line and hands each to
 * checkLink. checkLink handles tcm: and punkt: links, relative file links with an optional anchor,
 * and refuses everything else. A second pass over the whole page compares each tcm: link's visible
 * text with its term. Anchor names are read once per target page and kept in FAnchors for later
 * links to the same page.
 */
#include "data/tool/PageLinkCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QUrl>

namespace {

// Suffixes are compared after toLower, so "Seite.HTML" counts as a page and "Zunge.SVG" as a
// picture.
const QStringList PageSuffixes{QStringLiteral("htm"), QStringLiteral("html")};
const QStringList PictureSuffixes{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                  QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("svg")};

// Reads the whole file as UTF-8; a page that cannot be opened ends the check with an error naming
// its path.
QString readPage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EDataBuildError(QStringLiteral("Die Seite \u201E%1\u201C ist nicht lesbar.").arg(path));
    return QString::fromUtf8(file.readAll());
}

// Undoes percent-encoding, so the link "punkt:Lu%207" is compared as "Lu 7".
QString decoded(const QString &text) { return QUrl::fromPercentEncoding(text.toUtf8()); }

} // namespace

void TPageLinkCheck::run(const QString &pageFolder)
{
    // Absolute and cleaned, so the prefix test in checkLink compares paths of the same form.
    const QString root = QDir::cleanPath(QDir(FDataDir).absoluteFilePath(QStringLiteral("DEU/") + pageFolder));
    if (!QFileInfo(root).isDir())
        return;
    QStringList pages;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (PageSuffixes.contains(QFileInfo(file).suffix().toLower()))
            pages << file;
    }
    pages.sort();  // the same first message on every machine
    for (const QString &page : pages)
        checkPage(root, page);
}

void TPageLinkCheck::checkPage(const QString &root, const QString &page)
{
    static const QRegularExpression attribute(QStringLiteral("\\b(href|src)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Positions in messages name the page relative to the data folder and count lines from 1.
    const QString relative = QDir(FDataDir).relativeFilePath(page);
    const QString content = readPage(page);
    // Attributes are sought one line at a time, which gives each link its line number i + 1.
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        auto matches = attribute.globalMatch(lines.at(i));
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // Group 2 holds a double-quoted value and group 3 a single-quoted one. The unmatched
            // group is null, so an empty quoted value is still taken from the right group.
            const QString link = match.captured(2).isNull() ? match.captured(3) : match.captured(2);
            checkLink(root, page, match.captured(1).toLower(), link, TSourcePos{relative, static_cast<int>(i + 1)});
        }
    }

    // The theory window opens a term by the link's text: it must be the
    // term's exact catalog text, whatever markup or entities it is written with.
    static const QRegularExpression termLink(
        QStringLiteral("<a\\b[^>]*\\bhref\\s*=\\s*[\"']tcm:([^\"']*)[\"'][^>]*>(.*?)</a\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // This pass runs over the whole content because a link's text may span lines. The line of an
    // offending link is found by counting the newlines before the match.
    auto terms = termLink.globalMatch(content);
    while (terms.hasNext()) {
        const QRegularExpressionMatch match = terms.next();
        const QString term = decoded(match.captured(1));
        // Markup is dropped, entities are resolved and white space is collapsed, so
        // "Herz-<b>Feuer</b>" becomes "Herz-Feuer" before the comparison.
        const QString text = QTextDocumentFragment::fromHtml(match.captured(2)).toPlainText().simplified();
        if (text != term)
            throw EDataBuildError(TSourcePos{relative, static_cast<int>(content.left(match.capturedStart()).count(QLatin1Char('\n')) + 1)},
                                  QStringLiteral("Der Verweistext \u201E%1\u201C ist nicht der genaue Text des TCM-Begriffs \u201E%2\u201C.")
                                      .arg(text, term));
    }
}

void TPageLinkCheck::checkLink(const QString &root, const QString &page, const QString &attribute, const QString &link,
                               const TSourcePos &pos)
{
    // tcm: and punkt: links are checked only against the catalog names: the part after the scheme,
    // once decoded, must be present exactly.
    if (link.startsWith(QLatin1String("tcm:"))) {
        if (!FNames.terms.contains(decoded(link.mid(4))))
            throw EDataBuildError(pos, QStringLiteral("Der Verweis \u201E%1\u201C nennt keinen TCM-Begriff des Katalogs "
                                                      "(gesucht: \u201E%2\u201C, der genaue Text des Begriffs, URL-kodiert).")
                                           .arg(link, decoded(link.mid(4))));
        return;
    }
    if (link.startsWith(QLatin1String("punkt:"))) {
        if (!FNames.points.contains(decoded(link.mid(6))))
            throw EDataBuildError(pos, QStringLiteral("Der Verweis \u201E%1\u201C nennt keinen Akupunkturpunkt des Katalogs "
                                                      "(gesucht: \u201E%2\u201C, die genaue Kodierung, URL-kodiert).")
                                           .arg(link, decoded(link.mid(6))));
        return;
    }
    // An empty link, a link with a scheme (QUrl not relative) or one with a leading slash is
    // refused before any path is resolved.
    if (link.isEmpty() || QUrl(link).isRelative() == false || link.startsWith(QLatin1Char('/')))
        throw EDataBuildError(pos, QStringLiteral("Der Verweis \u201E%1\u201C f\u00FChrt nicht zu einer Seite, einem Bild, "
                                                  "einem TCM-Begriff (tcm:) oder einem Punkt (punkt:).")
                                       .arg(link));

    const QString path = decoded(link.section(QLatin1Char('#'), 0, 0));
    const QString anchor = link.contains(QLatin1Char('#')) ? decoded(link.section(QLatin1Char('#'), 1)) : QString();
    // A link that is only an anchor, such as "#Anker", has an empty path and points at the page
    // itself. Any other path is resolved from the page's own folder.
    const QString target = path.isEmpty() ? page : QDir::cleanPath(QFileInfo(page).absolutePath() + QLatin1Char('/') + path);
    // The trailing slash keeps a sibling folder with the same prefix, such as "TCM-Theorie2", from
    // passing as inside root.
    if (!target.startsWith(root + QLatin1Char('/')))
        throw EDataBuildError(pos, QStringLiteral("Der Verweis \u201E%1\u201C f\u00FChrt aus dem Seitenordner hinaus.").arg(link));
    if (!QFileInfo(target).isFile())
        throw EDataBuildError(pos, QStringLiteral("Der Verweis \u201E%1\u201C f\u00FChrt zu keiner vorhandenen Datei.").arg(link));
    const QString suffix = QFileInfo(target).suffix().toLower();
    const bool picture = PictureSuffixes.contains(suffix);
    const bool isPage = PageSuffixes.contains(suffix);
    // src must name a picture; href may name a page or a picture.
    if (attribute == QLatin1String("src") ? !picture : !(picture || isPage))
        throw EDataBuildError(pos, QStringLiteral("Der Verweis \u201E%1\u201C f\u00FChrt zu \u201E%2\u201C, das ist %3.")
                                       .arg(link, QFileInfo(target).fileName(),
                                            attribute == QLatin1String("src") ? QStringLiteral("kein Bild")
                                                                              : QStringLiteral("weder eine Seite noch ein Bild")));
    // Anchors are checked only on page targets; an anchor on a link to a picture is not looked at.
    if (!anchor.isEmpty() && isPage && !anchors(target).contains(anchor))
        throw EDataBuildError(pos, QStringLiteral("Der Verweis \u201E%1\u201C nennt einen Anker, den es in \u201E%2\u201C nicht gibt.")
                                       .arg(link, QFileInfo(target).fileName()));
}

// Returns the id and name values of a page. The page is read only on the first request, and later
// requests are served from FAnchors.
const QSet<QString> &TPageLinkCheck::anchors(const QString &page)
{
    auto found = FAnchors.find(page);
    if (found != FAnchors.end())
        return *found;
    static const QRegularExpression anchor(QStringLiteral("\\b(?:id|name)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"),
                                           QRegularExpression::CaseInsensitiveOption);
    QSet<QString> names;
    auto matches = anchor.globalMatch(readPage(page));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        names.insert(match.captured(1).isNull() ? match.captured(2) : match.captured(1));
    }
    return *FAnchors.insert(page, names);
}
