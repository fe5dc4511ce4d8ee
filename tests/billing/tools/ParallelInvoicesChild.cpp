// One workstation booking invoices on a server practice as fast as it can,
// for the test that runs two of it at once against the same practice.
//
//   parallel_invoices_child <host> <port> <database> <user> <schema> <count> <seed>
//
// Each round picks a random patient that still has unbilled items and books
// one to three of them (random, among the patient's first few, so that the
// two workstations often reach for the same ones) with the program's own
// booking (Rechnungsbuchung::RechnungErstellen). A booking refused because
// the other workstation billed an item first is normal and only retried; any
// other refusal ends the program with exit code 2 and the reason on stderr.
// It stops after <count> invoices, or with exit code 3 when no unbilled item
// is left. For every invoice it prints a line "<RechnungsID>:<PositionsID>,…"
// naming the items the booking reported as billed.
#include "billing/rules/Rechnungsbuchung.h"
#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/Field.h"
#include "core/PgSession.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <random>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 8) {
        std::fprintf(stderr, "usage: parallel_invoices_child <host> <port> <database> <user> <schema> <count> <seed>\n");
        return 1;
    }
    TServerSettings settings;
    settings.host = args[1];
    settings.port = args[2].toInt();
    settings.database = args[3];
    settings.user = args[4];
    const QString schema = args[5];
    const int count = args[6].toInt();
    std::mt19937 random(args[7].toUInt());

    QTemporaryDir folder;
    try {
        TADODatenModule daten(folder.filePath(QStringLiteral("Kelo.ini")), folder.path(), false);
        daten.ADOCKeloDaten().OpenServer(settings, schema);
        TADOQuery unbilled(&daten.ADOCKeloDaten());
        unbilled.SetSQL(QStringLiteral("SELECT Rechnungspositionen.PatientenID, Rechnungspositionen.PositionsID "
                                       "FROM Rechnungspositionen WHERE Rechnungspositionen.RechnungsID Is Null "
                                       "ORDER BY Rechnungspositionen.PatientenID, Rechnungspositionen.PositionsID"));
        // The unbilled items as last read; read again only after the other
        // workstation was faster, so that the rounds cost the booking and not
        // the reading.
        std::map<int, std::vector<int>> byPatient;
        auto readUnbilled = [&] {
            byPatient.clear();
            unbilled.Open();
            for (; !unbilled.Eof(); unbilled.Next())
                byPatient[unbilled.Fields(0)->AsInteger()].push_back(unbilled.Fields(1)->AsInteger());
            unbilled.Close();
        };
        readUnbilled();
        int created = 0;
        while (created < count) {
            if (byPatient.empty())
                return 3;
            auto patient = byPatient.begin();
            std::advance(patient, std::uniform_int_distribution<size_t>(0, byPatient.size() - 1)(random));
            std::vector<int> &items = patient->second;
            const size_t few = std::min<size_t>(items.size(), 4);
            std::shuffle(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(few), random);
            const size_t take = std::uniform_int_distribution<size_t>(1, std::min<size_t>(few, 3))(random);
            const std::vector<int> chosen(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(take));
            QString error;
            const int id = Rechnungsbuchung::RechnungErstellen(daten, patient->first, chosen, QDate(2026, 12, 14), error);
            if (id > 0) {
                QStringList positions;
                for (const int position : chosen)
                    positions << QString::number(position);
                std::printf("%d:%s\n", id, positions.join(QLatin1Char(',')).toUtf8().constData());
                ++created;
                items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(take));
                if (items.empty())
                    byPatient.erase(patient);
                continue;
            }
            if (!error.contains(QStringLiteral("inzwischen abgerechnet"))) {
                std::fprintf(stderr, "%s\n", error.toUtf8().constData());
                return 2;
            }
            readUnbilled();
        }
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
}
