#pragma once

#include <QByteArray>
#include <QFile>

namespace KeloBench {

// The resident memory of this process in megabytes (Linux: "VmRSS" of
// /proc/self/status); 0 where it cannot be read.
inline double ResidentMB()
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &Zeile : Status.readAll().split('\n'))
        if (Zeile.startsWith("VmRSS:"))
            return Zeile.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace KeloBench
