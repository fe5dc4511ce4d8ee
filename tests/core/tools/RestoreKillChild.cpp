// Restores two backups into one data folder, one after the other, until it is
// killed. The restore kill test kills it at random moments.
#include "core/Datensicherung.h"

#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "Aufruf: restore_kill_child <Sicherung A> <Sicherung B> <Kennwort> <Datenordner>\n");
        return 2;
    }
    const QString a = QString::fromLocal8Bit(argv[1]);
    const QString b = QString::fromLocal8Bit(argv[2]);
    const QString kennwort = QString::fromLocal8Bit(argv[3]);
    const QString daten = QString::fromLocal8Bit(argv[4]);
    std::puts("bereit");
    std::fflush(stdout);
    for (int i = 0;; ++i) {
        try {
            Datensicherung::Wiederherstellen(i % 2 ? b : a, kennwort, daten);
        } catch (const Datensicherung::ESicherungsFehler &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
}
