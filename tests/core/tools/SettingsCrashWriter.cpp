// Writes settings values in a loop until it is killed; the settings tests kill
// it at an arbitrary moment and check that the file is still whole.
#include "core/StdRegistry.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    TStdRegistry registry(QString::fromLocal8Bit(argv[1]));
    registry.OpenKey(QStringLiteral("Absturz\\Test"), true);
    const QString payload(4000, QChar(0x00E4));
    for (int i = 0;; ++i) {
        registry.WriteString(QStringLiteral("n%1").arg(i), payload + QString::number(i));
        if (i == 3) {
            std::puts("writing");
            std::fflush(stdout);
        }
    }
}
