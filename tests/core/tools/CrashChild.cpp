// Installs the crash report in the folder given and ends as told: "segv"
// by a write through a null pointer, "ausnahme" by an exception nobody
// catches, "normal" without a fault.
#include "core/Absturzbericht.h"

#include <QCoreApplication>

#include <cstring>
#include <stdexcept>

namespace {

// Not inlined, so that the report's backtrace has a frame of this program;
// and not stopped by the sanitizers' null check, so that under
// tools/sanitize.sh too the write reaches the processor and crashes.
[[gnu::noinline, gnu::no_sanitize("null")]] void SchreibeDurchNullzeiger(volatile int *Ziel)
{
    *Ziel = 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    Absturzbericht::Einrichten(QString::fromLocal8Bit(argv[1]));
    if (std::strcmp(argv[2], "segv") == 0)
        SchreibeDurchNullzeiger(nullptr);
    if (std::strcmp(argv[2], "ausnahme") == 0)
        throw std::runtime_error("Die Datei „Praxis.db“ fehlt.");
    return 0;
}
