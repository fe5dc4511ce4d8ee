#pragma once

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"

#include <QString>
#include <QVariantList>

// Runs one statement with its values bound in order; the benchmarks use it to
// shape a generated demo practice into the case they measure.
inline void Sql(TADOConnection &Verbindung, const QString &Text, const QVariantList &Werte = {})
{
    TADOQuery Q(&Verbindung);
    Q.SetSQL(Text);
    for (int I = 0; I < Werte.size(); ++I)
        Q.Parameters()[I].SetValue(Werte.at(I));
    Q.ExecSQL();
}
