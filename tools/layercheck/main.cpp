// kelo-layercheck [<source root>]: lists every include that crosses the
// program's layers upward (docs/layers.md); exit code 1 when there is one.
#include "tools/layercheck/LayerRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Only the first argument counts as the source root; without one the working folder is used,
    // and further arguments are ignored.
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QFile table(QDir(root).filePath(QStringLiteral("docs/layers.md")));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "%s: cannot read docs/layers.md\n", qPrintable(root));
        return 2;
    }
    try {
        // The table is read as UTF-8 text; an ELayerTable thrown while parsing it or while
        // checking the tree ends the same way as a missing table.
        const TLayerRules rules = TLayerRules::FromMarkdown(QString::fromUtf8(table.readAll()));
        const auto violations = CheckSourceTree(rules, root);
        for (const TLayerViolation &violation : violations)
            std::fprintf(stderr, "%s\n", qPrintable(violation.Describe()));
        // Every violation is printed before the exit code is chosen, so one run lists them all.
        return violations.empty() ? 0 : 1;
    } catch (const ELayerTable &error) {
        std::fprintf(stderr, "docs/layers.md: %s\n", error.what());
        return 2;
    }
}
