#include "core/Zugriffsprotokoll.h"

#include "core/ADOConnection.h"
#include "core/Aenderungsverlauf.h"
#include "core/KeloDateTime.h"
#include "core/SqliteStatement.h"

namespace Zugriffsprotokoll {

void Eintragen(TADOConnection &Daten, int PatientenID, const QString &Aktion, const QString &Angabe)
{
    EintragenAls(Daten, Aenderungsverlauf::Benutzer(), PatientenID, Aktion, Angabe);
}

void EintragenAls(TADOConnection &Daten, const QString &Benutzer, int PatientenID, const QString &Aktion,
                  const QString &Angabe)
{
    TSqliteStatement Einfuegen(Daten.Handle(),
                               QStringLiteral("INSERT INTO Zugriffsprotokoll (Zeitpunkt, Benutzer, PatientenID, Aktion, "
                                              "Angabe) VALUES (?, ?, ?, ?, ?)"));
    Einfuegen.bind(1, KeloDateTime::fromDateTime(QDateTime::currentDateTime()));
    Einfuegen.bind(2, Benutzer.left(100));
    Einfuegen.bind(3, PatientenID > 0 ? QVariant(PatientenID) : QVariant());
    Einfuegen.bind(4, Aktion);
    Einfuegen.bind(5, Angabe.isEmpty() ? QVariant() : QVariant(Angabe));
    Einfuegen.execute();
}

std::vector<TEintrag> Eintraege(TADOConnection &Daten, int PatientenID)
{
    TSqliteStatement Abfrage(Daten.Handle(),
                             QStringLiteral("SELECT ProtokollID, Zeitpunkt, Benutzer, PatientenID, Aktion, Angabe FROM "
                                            "Zugriffsprotokoll WHERE ?=0 OR PatientenID=? ORDER BY ProtokollID"));
    Abfrage.bind(1, PatientenID);
    Abfrage.bind(2, PatientenID);
    std::vector<TEintrag> Liste;
    while (Abfrage.step()) {
        TEintrag E;
        E.ProtokollID = Abfrage.column(0).toLongLong();
        E.Zeitpunkt = KeloDateTime::toDateTime(Abfrage.column(1).toDouble());
        E.Benutzer = Abfrage.column(2).toString();
        E.PatientenID = Abfrage.column(3).toInt();
        E.Aktion = Abfrage.column(4).toString();
        E.Angabe = Abfrage.column(5).toString();
        Liste.push_back(std::move(E));
    }
    return Liste;
}

} // namespace Zugriffsprotokoll
