// Writes backups of one data folder into one folder, one after the other,
// until it is killed. The backup kill test kills it at random moments.
//
//   backup_kill_child <Datenordner> <Zielordner> <Arbeitsordner> <Speichergrenze> <Kennwort>
//
// Speichergrenze -1 keeps every snapshot in memory, 0 sends every part
// through the private work folder. Each backup gets the next minute as its
// time, so that the files differ; the newest three are kept.
#include "core/Datensicherung.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "Aufruf: backup_kill_child <Datenordner> <Zielordner> <Arbeitsordner> <Speichergrenze> "
                             "<Kennwort>\n");
        return 2;
    }
    const QString daten = QString::fromLocal8Bit(argv[1]);
    const QString ziel = QString::fromLocal8Bit(argv[2]);
    Datensicherung::TSicherungsOptionen o;
    o.Arbeitsordner = QString::fromLocal8Bit(argv[3]);
    o.Speichergrenze = QString::fromLocal8Bit(argv[4]).toLongLong();
    o.Kennwort = QString::fromLocal8Bit(argv[5]);
    o.OpsLimit = Datensicherung::KennwortOpsLimitMinimum;
    o.MemLimit = Datensicherung::KennwortMemLimitMinimum;
    std::puts("bereit");
    std::fflush(stdout);
    const QDateTime start(QDate(2030, 1, 1), QTime(0, 0));
    for (int i = 0;; ++i) {
        o.Zeitpunkt = start.addSecs(60LL * i);
        try {
            Datensicherung::Sichern(daten, ziel, o);
            Datensicherung::Rotieren(ziel, 3);
        } catch (const Datensicherung::ESicherungsFehler &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
}
