// A child prints invoices and runs reminder runs and is killed (SIGKILL) at
// random moments, as a user's machine may lose power or a program may be
// ended by force. After every kill: the database is whole; the archive
// holds no document whose send the database does not record; after the start
// has sorted out what the kill left (ArchivAufraeumen), it holds exactly one
// file for every invoice printed and every reminder entered, nothing more;
// and the next run, which repeats the killed one, files nothing twice.
//
// A handful of kills run in the suite; MAHNLAUF_KILLS=30 runs more by hand:
//   MAHNLAUF_KILLS=30 build/tests/billing/billing_tests --gtest_filter='MahnlaufKill.*'
#include "clinical/Berichte.h"
#include "clinical/BerichteArchiv.h"
#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "core/MessageDialog.h"
#include "core/SqliteStatement.h"
#include "tests/support/DeliveredData.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <random>

namespace {

QString Relativ(const QDir &Basis, const QString &Pfad)
{
    return Basis.relativeFilePath(Pfad);
}

// What the database records as sent, as the archive must hold it:
// "<year>/<number>.pdf" for a printed invoice, "<year>/<number>-Mahnung<n>.pdf"
// for each reminder entered; and the rounds whose reminder run was committed.
struct TVerbucht
{
    QString Integritaet;
    QSet<QString> Dateien;
    QSet<int> Runden;
    QStringList Widersprueche;
};

TVerbucht Lesen(TADODatenModule &Daten)
{
    TVerbucht V;
    TADOConnection &C = Daten.ADOCKeloDaten();
    {
        TSqliteStatement Pruefung(C.Handle(), QStringLiteral("PRAGMA integrity_check"));
        QStringList Zeilen;
        while (Pruefung.step())
            Zeilen << Pruefung.column(0).toString();
        V.Integritaet = Zeilen.join(QLatin1Char('\n'));
    }
    TADOQuery Q(&C);
    Q.SetSQL(QStringLiteral("SELECT Rechnungsnummer, Rechnungsdatum, Druckdatum, DatumErsteMahnung, "
                            "DatumZweiteMahnung, DatumDritteMahnung FROM Rechnungen WHERE Rechnungsnummer Like 'K%'"));
    Q.Open();
    for (Q.First(); !Q.Eof(); Q.Next()) {
        const QString Nummer = Q.Fields(0)->AsString();
        const QString Jahr = QString::number(Q.Fields(1)->AsDate().year());
        if (!Q.Fields(2)->IsNull())
            V.Dateien << Jahr + QLatin1Char('/') + Nummer + QStringLiteral(".pdf");
        bool Vorige = true;
        for (int Stufe = 1; Stufe <= 3; ++Stufe) {
            const bool Gesetzt = !Q.Fields(2 + Stufe)->IsNull();
            if (!Gesetzt) {
                Vorige = false;
                continue;
            }
            if (!Vorige)
                V.Widersprueche << QStringLiteral("%1: Mahnung %2 ohne die vorige").arg(Nummer).arg(Stufe);
            if (Q.Fields(2)->IsNull())
                V.Widersprueche << QStringLiteral("%1: gemahnt, aber nicht als gedruckt vermerkt").arg(Nummer);
            V.Dateien << Jahr + QLatin1Char('/') + Nummer + QStringLiteral("-Mahnung%1.pdf").arg(Stufe);
            // Round n's run gives K<n> its first reminder.
            if (Stufe == 1)
                V.Runden << Nummer.mid(1).toInt();
        }
    }
    return V;
}

struct TOrdner
{
    QSet<QString> Sichtbar;  // relative to the archive's "Rechnungen"
    QStringList Temporaer;
    QStringList Unvollstaendig;  // visible files that are not a whole PDF
};

TOrdner Archiv(const QString &Archivordner)
{
    TOrdner O;
    const QDir Rechnungen(QDir(Archivordner).filePath(QStringLiteral("Rechnungen")));
    QDirIterator It(Rechnungen.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        It.next();
        if (It.fileName().startsWith(QLatin1Char('.'))) {
            O.Temporaer << Relativ(Rechnungen, It.filePath());
            continue;
        }
        O.Sichtbar << Relativ(Rechnungen, It.filePath());
        QFile F(It.filePath());
        const QByteArray Bytes = F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
        if (!Bytes.startsWith("%PDF-") || !Bytes.trimmed().endsWith("%%EOF") || !Bytes.contains("pdfaid:part"))
            O.Unvollstaendig << Relativ(Rechnungen, It.filePath());
    }
    return O;
}

// The names in order, one string, so that a difference reads plainly.
std::string Sortiert(const QSet<QString> &Menge)
{
    QStringList Liste(Menge.begin(), Menge.end());
    Liste.sort();
    return Liste.join(u' ').toStdString();
}

int Kills()
{
    const int Gewuenscht = qEnvironmentVariableIntValue("MAHNLAUF_KILLS");
    return Gewuenscht > 0 ? Gewuenscht : 6;
}

TEST(MahnlaufKill, TheArchiveHoldsExactlyWhatTheDatabaseRecordsAsSentAfterEveryKill)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Daten = Dir.filePath(QStringLiteral("Daten"));
    ASSERT_NO_FATAL_FAILURE(CopyDeliveredData(Daten));
    const QString ArchivOrdner = Dir.filePath(QStringLiteral("Archiv"));
    const QDir Druck(Dir.filePath(QStringLiteral("Druck")));
    QStringList Meldungen;
    const TMessageDialogHandler Vorher =
        SetMessageDialogHandler([&Meldungen](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            Meldungen << Msg;
            return int(mrOk);
        });
    {
        TADODatenModule Modul(Dir.filePath(QStringLiteral("Test.ini")), Daten);
        ASSERT_TRUE(Modul.Connected());
        TADOQuery Q(&Modul.ADOCKeloDaten());
        Q.SetSQL(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES ('Kaiser', 'Karla')"));
        Q.ExecSQL();
    }

    // Half the kills the child deals itself at a random step (the start of a
    // part of a round, or a reminder inside the open run), so that every place
    // inside a run is reached whatever the machine's speed. The other half come
    // from here after a random number of finished rounds and a random pause,
    // and so land anywhere, the commits and the filing after them included.
    std::mt19937 Zufall(20260316);
    std::uniform_int_distribution<int> SchritteBisKill(1, 24);
    std::uniform_int_distribution<int> RundenBisKill(1, 3);
    std::uniform_int_distribution<int> PauseMikrosekunden(0, 250000);
    int Runde = 0;
    int Abgelegt = 0, Entfernt = 0, TemporaereGesehen = 0, ImArchiv = 0;
    const int Anzahl = Kills();
    for (int Kill = 0; Kill < Anzahl; ++Kill) {
        SCOPED_TRACE("kill " + std::to_string(Kill) + ", first round " + std::to_string(Runde));
        const bool VonInnen = Kill % 2 == 0;
        QProcess Kind;
        Kind.setProcessChannelMode(QProcess::SeparateChannels);
        Kind.start(QStringLiteral(MAHNLAUF_KILL_CHILD),
                   {Daten, QString::number(Runde), QString::number(VonInnen ? SchritteBisKill(Zufall) : 0)});
        ASSERT_TRUE(Kind.waitForStarted());
        QByteArray Ausgabe;
        if (VonInnen) {
            ASSERT_TRUE(Kind.waitForFinished(120000));
        } else {
            const int Gewollt = RundenBisKill(Zufall);
            while (Ausgabe.count('\n') < Gewollt) {
                ASSERT_TRUE(Kind.state() == QProcess::Running || Kind.bytesAvailable() > 0)
                    << "the child stopped: " << Kind.readAllStandardError().toStdString();
                Kind.waitForReadyRead(120000);
                Ausgabe += Kind.readAllStandardOutput();
            }
            QThread::usleep(static_cast<unsigned long>(PauseMikrosekunden(Zufall)));
            Kind.kill();
            ASSERT_TRUE(Kind.waitForFinished(60000));
        }
        ASSERT_EQ(Kind.exitStatus(), QProcess::CrashExit) << Kind.readAllStandardError().toStdString();

        // As the killed program left it: nothing unsent has a name.
        TADODatenModule Modul(Dir.filePath(QStringLiteral("Test.ini")), Daten);
        ASSERT_TRUE(Modul.Connected());
        TVerbucht Verbucht = Lesen(Modul);
        EXPECT_EQ(Verbucht.Integritaet, QStringLiteral("ok"));
        EXPECT_TRUE(Verbucht.Widersprueche.isEmpty()) << Verbucht.Widersprueche.join(QLatin1Char('\n')).toStdString();
        TOrdner Vorgefunden = Archiv(ArchivOrdner);
        TemporaereGesehen += int(Vorgefunden.Temporaer.size());
        const QSet<QString> Ungesendet = Vorgefunden.Sichtbar - Verbucht.Dateien;
        EXPECT_TRUE(Ungesendet.isEmpty()) << "unsent in the archive: " << Sortiert(Ungesendet);
        EXPECT_TRUE(Vorgefunden.Unvollstaendig.isEmpty()) << Vorgefunden.Unvollstaendig.join(u' ').toStdString();
        for (const QString &Name : Druck.entryList({QStringLiteral("Mahnungen-*.pdf")}, QDir::Files)) {
            const int Nummer = Name.mid(10, Name.size() - 14).toInt();
            EXPECT_TRUE(Verbucht.Runden.contains(Nummer)) << "combined file of an unsent run: " << Name.toStdString();
        }

        // The start sorts out what the kill left: exactly what was sent is there.
        const Berichtsarchiv::TAufraeumen Aufgeraeumt = ArchivAufraeumen(Modul);
        EXPECT_EQ(Aufgeraeumt.Offen, 0) << Aufgeraeumt.Fehler.join(u'\n').toStdString();
        Abgelegt += Aufgeraeumt.Abgelegt;
        Entfernt += Aufgeraeumt.Entfernt;
        const TOrdner Danach = Archiv(ArchivOrdner);
        ImArchiv = int(Danach.Sichtbar.size());
        EXPECT_TRUE(Danach.Temporaer.isEmpty()) << Danach.Temporaer.join(u' ').toStdString();
        EXPECT_EQ(Sortiert(Danach.Sichtbar), Sortiert(Verbucht.Dateien));
        EXPECT_TRUE(Danach.Unvollstaendig.isEmpty()) << Danach.Unvollstaendig.join(u' ').toStdString();
        // The database is as the kill left it.
        EXPECT_EQ(Sortiert(Lesen(Modul).Dateien), Sortiert(Verbucht.Dateien));

        // The next child repeats the round that was killed.
        int Letzte = -1;
        for (int R : std::as_const(Verbucht.Runden))
            Letzte = std::max(Letzte, R);
        Runde = Letzte + 1;
    }
    EXPECT_TRUE(Meldungen.isEmpty()) << Meldungen.join(u'\n').toStdString();
    SetMessageDialogHandler(Vorher);
    std::cout << "[ Mahnlauf ] " << Anzahl << " kills, " << Runde << " rounds committed; the kills left "
              << TemporaereGesehen << " hidden copies: " << Entfernt << " unsent removed, " << Abgelegt
              << " sent filed at the start; " << ImArchiv << " documents in the archive, each once\n";
}

} // namespace
