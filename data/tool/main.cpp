// kelo-databuild: builds the delivered database files from the reference data.
//
//   kelo-databuild [--pictures <folder>] <data folder> <output folder>
//
// Exit code 0 on success, 1 when the data break a rule (the message names the
// file and line), 2 for a wrong call. Besides the rows, the content as a
// whole is checked: every point on a chart, four equal layers per chart, a
// help page for every window's help context, every page link resolving.

#include "core/DatabaseError.h"
#include "data/tsv/BuildError.h"
#include "data/tool/DataBuilder.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

int usage()
{
    print(stderr, QStringLiteral("Aufruf: kelo-databuild [--pictures <Bilderordner>] <Datenordner> <Ausgabeordner>"));
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    TDataBuildOptions options;
    options.checkContent = true;
    const qsizetype pictures = arguments.indexOf(QStringLiteral("--pictures"));
    if (pictures >= 0) {
        if (pictures + 1 >= arguments.size())
            return usage();
        options.picturesDir = arguments.at(pictures + 1);
        arguments.remove(pictures, 2);
    }
    if (arguments.size() != 2)
        return usage();
    options.dataDir = arguments.at(0);
    options.outputDir = arguments.at(1);

    TDataBuilder builder(options);
    try {
        builder.run();
    } catch (const EDataBuildError &error) {
        print(stderr, QStringLiteral("kelo-databuild: ") + error.message());
        return 1;
    } catch (const EDatabaseError &error) {
        print(stderr, QStringLiteral("kelo-databuild: ") + error.message());
        return 1;
    }
    for (const QString &note : builder.notes())
        print(stdout, QStringLiteral("kelo-databuild: Hinweis: ") + note);
    print(stdout, QStringLiteral("kelo-databuild: KeloData.db, DEU/KeloLng.db und KeloPicture.db in \u201E%1\u201C geschrieben.")
                      .arg(options.outputDir));
    return 0;
}
