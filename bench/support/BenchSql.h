#pragma once

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "tools/demodata/DemoCatalog.h"
#include "tools/demodata/DemoPracticeGenerator.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// The first column of a query's first row as a number (the key just inserted).
inline int SqlZahl(TADOConnection &Verbindung, const QString &Text)
{
    TADOQuery Q(&Verbindung);
    Q.SetSQL(Text);
    Q.Open();
    return Q.Fields(0)->AsInteger();
}

// Copies the delivered databases into the folder Daten (with its "DEU" part)
// and fills the practice file with the demo practice of seed 7 and the given
// number of patients. Data stays open on the practice file for shaping it
// into the case a benchmark measures.
inline void ErzeugeDemoPraxis(const QString &Daten, int Patienten, TADOConnection &Data)
{
    const QString Quelle = QStringLiteral(KELO_STANDARDDATEN_DIR);
    QDir().mkpath(Daten + QStringLiteral("/DEU"));
    for (const char *Name : {"KeloData.db", "KeloPicture.db", "DEU/KeloLng.db"})
        QFile::copy(Quelle + u'/' + QLatin1String(Name), Daten + u'/' + QLatin1String(Name));
    Data.Open(Daten + QStringLiteral("/KeloData.db"));
    TADOConnection Lng;
    Lng.Open(Daten + QStringLiteral("/DEU/KeloLng.db"));
    TDemoPracticeGenerator(Data, TDemoCatalog::read(Data, Lng), {7, Patienten, QDate(2026, 1, 1)}).run();
}

// A large demo practice (seed 7) copied into the folder Daten. Generating
// 100,000 patients takes minutes, so the practice is made once and kept:
// the folder named by the environment variable KELO_BENCH_PRAXIS_<N> (a data
// folder such as tools/demodata/demo.sh makes), else bench-praxen/<N> beside
// the benchmark programs, made on first use.
inline void KopiereGrossePraxis(const QString &Daten, int Patienten)
{
    QString Quelle = qEnvironmentVariable(QStringLiteral("KELO_BENCH_PRAXIS_%1").arg(Patienten).toLatin1().constData());
    if (Quelle.isEmpty()) {
        Quelle = QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-praxen/%1").arg(Patienten);
        if (!QFileInfo::exists(Quelle + QStringLiteral("/KeloData.db"))) {
            const QString Neu = Quelle + QStringLiteral(".neu");
            QDir(Neu).removeRecursively();
            {
                TADOConnection Data;
                ErzeugeDemoPraxis(Neu, Patienten, Data);
            }
            QDir().rename(Neu, Quelle);
        }
    }
    QDir().mkpath(Daten + QStringLiteral("/DEU"));
    for (const char *Name : {"KeloData.db", "KeloPicture.db", "DEU/KeloLng.db"})
        QFile::copy(Quelle + u'/' + QLatin1String(Name), Daten + u'/' + QLatin1String(Name));
}
