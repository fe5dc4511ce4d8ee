// Prints invoices and runs reminder runs on a practice until it is killed.
// The reminder kill test kills it at arbitrary moments and checks that the
// archive holds exactly what the database records as sent, and that the
// database is whole.
//
//   mahnlauf_kill_child <data folder> <first round> <steps>
//
// It starts as the program does, sorting out what the run before it left in
// the archive (ArchivAufraeumen). Round n, on the day Heute(n) (5 January
// 2026 plus 4n days):
//   1. the invoice "K<n>", dated 29 days before, with one item (one
//      transaction; left as it is when a killed round made it already),
//   2. the invoice K<n> printed (its archive copy, its print mark),
//   3. the reminder run of the day over every due invoice: K<n> gets its
//      first reminder, older invoices their second and third; the combined
//      file goes to <data folder>/../Druck/Mahnungen-<n>.pdf,
// then the round's number is written to stdout.
//
// With steps > 0 it kills itself (SIGKILL) at that step: the start of each
// part of a round, every reminder of a run (inside its transaction, with its
// archive copy written) and every archive copy about to take its name (after
// the commit) are steps, so the test places kills inside a run and between a
// commit and the filing without relying on timing; with 0 it runs until it is
// killed from outside.
#include "billing/Mahnlauf.h"
#include "billing/rules/Rechnungssummen.h"
#include "clinical/Berichte.h"
#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/Field.h"
#include "core/KeloOptions.h"
#include "core/MessageDialog.h"
#include "report/ReportError.h"

#include <QApplication>
#include <QDate>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

int StepsLeft = 0;

void Step()
{
    if (StepsLeft > 0 && --StepsLeft == 0)
        ::raise(SIGKILL);
}

bool Versteckt(const char *Pfad)
{
    const char *Name = std::strrchr(Pfad, '/');
    return (Name ? Name[1] : Pfad[0]) == '.';
}

} // namespace

// The archive files a copy by renaming it from its hidden temporary name,
// after the commit. This program's rename() stands in for the C library's
// (the archive and Qt call it through the dynamic linker), so that this
// moment is a step too.
extern "C" int rename(const char *Alt, const char *Neu)
{
    using TRename = int (*)(const char *, const char *);
    static const TRename Echt = reinterpret_cast<TRename>(dlsym(RTLD_NEXT, "rename"));
    if (std::strstr(Alt, "/.kelo-") && !Versteckt(Neu))
        Step();
    return Echt(Alt, Neu);
}

namespace {

void Acknowledge(int Round)
{
    // Straight to the pipe: what write() has handed over survives the kill.
    char Line[32];
    const int Length = std::snprintf(Line, sizeof Line, "%d\n", Round);
    if (::write(STDOUT_FILENO, Line, size_t(Length)) != Length)
        std::_Exit(3);
}

QVariant Scalar(TADODatenModule &Daten, const QString &Sql, const QVariantList &Values = {})
{
    TADOQuery Query(&Daten.ADOCKeloDaten());
    Query.SetSQL(Sql);
    for (int I = 0; I < Values.size(); ++I)
        Query.Parameters()[I].SetValue(Values.at(I));
    Query.Open();
    return Query.IsEmpty() ? QVariant() : Query.Fields(0)->Value();
}

void Exec(TADODatenModule &Daten, const QString &Sql, const QVariantList &Values)
{
    TADOQuery Query(&Daten.ADOCKeloDaten());
    Query.SetSQL(Sql);
    for (int I = 0; I < Values.size(); ++I)
        Query.Parameters()[I].SetValue(Values.at(I));
    Query.ExecSQL();
}

// The invoice of round n, made once.
int Rechnung(TADODatenModule &Daten, int Round, const QDate &Heute)
{
    const QString Nummer = QStringLiteral("K%1").arg(Round);
    const QVariant Vorhanden =
        Scalar(Daten, QStringLiteral("SELECT RechnungsID FROM Rechnungen WHERE Rechnungsnummer=:N"), {Nummer});
    if (Vorhanden.isValid())
        return Vorhanden.toInt();
    TADOConnection &Connection = Daten.ADOCKeloDaten();
    Connection.BeginTrans();
    const int Patient = Scalar(Daten, QStringLiteral("SELECT Max(PatientenID) FROM Patienten")).toInt();
    Exec(Daten, QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer, Rechnungsdatum) VALUES (:P, :N, :D)"),
         {Patient, Nummer, Heute.addDays(-29)});
    const int ID = Scalar(Daten, QStringLiteral("SELECT RechnungsID FROM Rechnungen WHERE Rechnungsnummer=:N"), {Nummer}).toInt();
    Exec(Daten,
         QStringLiteral("INSERT INTO Rechnungspositionen (RechnungsID, KostenartengliederungsID, Verweis, Beschreibung, "
                        "Faktor, Betrag, MwSt) VALUES (:R, 1, '1', 'Beratung', 1, :B, 19)"),
         {ID, 20.0 + Round});
    RechnungsbetragSpeichern(Daten, ID);
    Connection.CommitTrans();
    return ID;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "Aufruf: mahnlauf_kill_child <Datenordner> <erste Runde> <Schritte>\n");
        return 2;
    }
    const QString Datenordner = QString::fromLocal8Bit(argv[1]);
    StepsLeft = std::atoi(argv[3]);
    SetMessageDialogHandler([](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
        std::fprintf(stderr, "Meldung: %s\n", Msg.toLocal8Bit().constData());
        return int(mrOk);
    });
    const QDir Druck(QDir(Datenordner).absoluteFilePath(QStringLiteral("../Druck")));
    Druck.mkpath(QStringLiteral("."));
    try {
        TADODatenModule Daten(QDir(Datenordner).absoluteFilePath(QStringLiteral("../KillChild.ini")), Datenordner);
        if (!Daten.Connected()) {
            std::fprintf(stderr, "Die Praxisdaten lassen sich nicht öffnen.\n");
            return 1;
        }
        TdmKeloOptions Optionen(Daten);
        ArchivAufraeumen(Daten);
        TdmBerichte Berichte(Daten, &Optionen);
        Berichte.SetParams();
        for (int Round = std::atoi(argv[2]);; ++Round) {
            const QDate Heute = QDate(2026, 1, 5).addDays(4 * Round);
            Step();
            const int ID = Rechnung(Daten, Round, Heute);
            Step();
            if (!Berichte.Render([ID](TdmBerichte &B) { B.ExecuteRechnung(ID); })) {
                std::fprintf(stderr, "Die Rechnung K%d wurde nicht gedruckt.\n", Round);
                return 1;
            }
            Step();
            const TMahnlaufErgebnis Ergebnis =
                MahnungenErstellen(Daten, Berichte, FaelligeMahnungen(Daten, Heute), Heute,
                                   Druck.filePath(QStringLiteral("Mahnungen-%1.pdf").arg(Round)), [](int, int) {
                                       Step();
                                       return true;
                                   });
            if (!Ergebnis.Erfolg || !Ergebnis.Hinweis.isEmpty()) {
                std::fprintf(stderr, "Runde %d: %s%s\n", Round, Ergebnis.Fehler.toLocal8Bit().constData(),
                             Ergebnis.Hinweis.toLocal8Bit().constData());
                return 1;
            }
            Acknowledge(Round);
        }
    } catch (const EDatabaseError &Error) {
        std::fprintf(stderr, "%s\n", Error.message().toLocal8Bit().constData());
        return 1;
    } catch (const EReportError &Error) {
        std::fprintf(stderr, "%s\n", Error.message().toLocal8Bit().constData());
        return 1;
    }
}
