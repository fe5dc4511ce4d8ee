#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

class TADOConnection;

// Who looked at, printed or passed on which patient's data, and every
// sign-in: one row each in the practice file's "Zugriffsprotokoll", which
// only grows (its triggers refuse every change, see Aenderungsverlauf).
//
//   Zugriffsprotokoll::Eintragen(daten, patientenId, Zugriffsprotokoll::Gedruckt, "Therapiebogen");
//
// The user is the one the history names (Aenderungsverlauf::Benutzer).
namespace Zugriffsprotokoll {

inline const QString Geoeffnet = QStringLiteral("Akte ge\u00F6ffnet");
inline const QString Gedruckt = QStringLiteral("Gedruckt");
inline const QString Exportiert = QStringLiteral("Exportiert");
inline const QString Angemeldet = QStringLiteral("Angemeldet");
inline const QString AnmeldungAbgelehnt = QStringLiteral("Anmeldung abgelehnt");

// PatientenID 0: an entry about no patient (a sign-in). Throws EDatabaseError.
void Eintragen(TADOConnection &Daten, int PatientenID, const QString &Aktion, const QString &Angabe = QString());
// The same for a named user (a sign-in before anyone is signed in).
void EintragenAls(TADOConnection &Daten, const QString &Benutzer, int PatientenID, const QString &Aktion,
                  const QString &Angabe = QString());

struct TEintrag
{
    qint64 ProtokollID = 0;
    QDateTime Zeitpunkt;
    QString Benutzer;
    int PatientenID = 0;
    QString Aktion;
    QString Angabe;
};

// The entries about one patient (PatientenID > 0) or all (0), oldest first.
std::vector<TEintrag> Eintraege(TADOConnection &Daten, int PatientenID = 0);

} // namespace Zugriffsprotokoll
