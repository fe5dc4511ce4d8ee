// Restores two backups into one data folder, one after the other, until it is
// killed. The restore kill test kills it at random moments.
//
//   restore_kill_child <Sicherung A> <Sicherung B> <Kennwort> <Datenordner> [<ausgelieferte Daten>]
#include "core/Datensicherung.h"

#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "Aufruf: restore_kill_child <Sicherung A> <Sicherung B> <Kennwort> <Datenordner> "
                             "[<ausgelieferte Daten>]\n");
        return 2;
    }
    const QString a = QString::fromLocal8Bit(argv[1]);
    const QString b = QString::fromLocal8Bit(argv[2]);
    const QString kennwort = QString::fromLocal8Bit(argv[3]);
    const QString daten = QString::fromLocal8Bit(argv[4]);
    const QString ausgeliefert = argc == 6 ? QString::fromLocal8Bit(argv[5]) : QString();
    std::puts("bereit");
    std::fflush(stdout);
    for (int i = 0;; ++i) {
        try {
            Datensicherung::Wiederherstellen(i % 2 ? b : a, kennwort, daten, {}, ausgeliefert);
        } catch (const Datensicherung::ESicherungsFehler &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
}
