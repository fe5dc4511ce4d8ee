#include "appointments/ICalendar.h"

#include "appointments/TerminAbfragen.h"

#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/KeloDateTime.h"
#include "core/KeloMessages.h"
#include "core/StdRegistry.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUuid>

#include <libical/ical.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace {

constexpr int DefaultTerminfarbe = 15780518;
constexpr int NotizLaenge = 255;
// The work one file may cost in expanding its rules: candidate days and
// times looked at. A real calendar needs a small part of it; a rule that
// would walk every second of years is refused when it is used up.
constexpr qint64 KalenderAufwand = 20000000;
// Components nest three deep in what calendar programs write (a calendar, an
// event, its alarm); libical frees and prints them recursively.
constexpr int HoechsteTiefe = 10;
// Dates of events outside these years are no appointments of a practice, and
// far outside them libical's and the system's arithmetic of times gives out.
constexpr int ErstesJahr = 1583;  // the first whole year of the Gregorian calendar
constexpr int LetztesJahr = 2199;
// More zones than any calendar program writes into one file.
constexpr int HoechstensZonen = 100;

const char *const PraxisZone = "Europe/Berlin";

// The current European rules (since 1996). Written out rather than taken
// from the system's zone files, so that every export carries the same short
// definition that calendar programs themselves write.
const char *const PraxisZoneText =
    "BEGIN:VTIMEZONE\r\n"
    "TZID:Europe/Berlin\r\n"
    "X-LIC-LOCATION:Europe/Berlin\r\n"
    "BEGIN:DAYLIGHT\r\n"
    "TZNAME:CEST\r\n"
    "TZOFFSETFROM:+0100\r\n"
    "TZOFFSETTO:+0200\r\n"
    "DTSTART:19700329T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
    "END:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\n"
    "TZNAME:CET\r\n"
    "TZOFFSETFROM:+0200\r\n"
    "TZOFFSETTO:+0100\r\n"
    "DTSTART:19701025T030000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
    "END:STANDARD\r\n"
    "END:VTIMEZONE\r\n";

struct TComponentFree
{
    void operator()(icalcomponent *C) const { icalcomponent_free(C); }
};
using TComponentPtr = std::unique_ptr<icalcomponent, TComponentFree>;

icalcomponent *PraxisZoneComponent()
{
    static icalcomponent *const Component = [] {
        icalerror_set_errors_are_fatal(0);
        return icalparser_parse_string(PraxisZoneText);
    }();
    return Component;
}

icaltimezone *PraxisZeitzone()
{
    static icaltimezone *const Zone = [] {
        icaltimezone *Z = icaltimezone_new();
        icaltimezone_set_component(Z, icalcomponent_new_clone(PraxisZoneComponent()));
        return Z;
    }();
    return Zone;
}

QString Text(const char *Utf8)
{
    return Utf8 ? QString::fromUtf8(Utf8) : QString();
}

// --- writing ---------------------------------------------------------------------------------

icaltimetype WandZeit(const QDate &Datum, const QTime &Uhrzeit)
{
    icaltimetype T = icaltime_null_time();
    T.year = Datum.year();
    T.month = Datum.month();
    T.day = Datum.day();
    T.hour = Uhrzeit.hour();
    T.minute = Uhrzeit.minute();
    T.second = Uhrzeit.second();
    T.is_date = 0;
    return T;
}

icaltimetype Tag(const QDate &Datum)
{
    icaltimetype T = icaltime_null_date();
    T.year = Datum.year();
    T.month = Datum.month();
    T.day = Datum.day();
    T.is_date = 1;
    return T;
}

icalproperty *MitPraxisZone(icalproperty *P)
{
    icalproperty_add_parameter(P, icalparameter_new_tzid(PraxisZone));
    return P;
}

// The practice marks a whole day by an appointment from 00:00 to 23:59 (an
// imported all-day event is stored so); seconds do not count.
bool IstGanztaegig(const TEinzelterminData &T)
{
    return T.BeginnUhrzeit.isValid() && T.EndUhrzeit.isValid() && T.BeginnUhrzeit == QTime(0, 0)
           && T.EndUhrzeit.hour() == 23 && T.EndUhrzeit.minute() == 59 && T.EndDatum >= T.BeginnDatum;
}

QString Zweck(int Flag)
{
    static const char *const Namen[] = {"Diagnose", "Therapie", "Rechnung", "Sonstiges"};
    QStringList Liste;
    for (int Bit = 0; Bit < 4; ++Bit)
        if (Flag & (1 << Bit))
            Liste << QString::fromUtf8(Namen[Bit]);
    return Liste.join(QLatin1Char(','));
}

icalcomponent *Ereignis(const TKalenderExport &E, bool DiagnoseUndNotiz, const icaltimetype &Stamp,
                        const QString &Kennung, bool &BrauchtZone)
{
    const TEinzelterminData &T = E.Termin;
    icalcomponent *Ev = icalcomponent_new_vevent();
    icalcomponent_add_property(Ev, icalproperty_new_uid(TerminUID(T.EinzelterminID, Kennung).toUtf8().constData()));
    icalcomponent_add_property(Ev, icalproperty_new_dtstamp(Stamp));

    const QTime Beginn = T.BeginnUhrzeit.isValid() ? T.BeginnUhrzeit : QTime(0, 0);
    QDate EndDatum = T.EndDatum.isValid() ? T.EndDatum : T.BeginnDatum;
    QTime Ende = T.EndUhrzeit.isValid() ? T.EndUhrzeit : Beginn;
    // A stored end before the begin would make the event invalid for every
    // reader; it leaves as the zero-length appointment the calendar shows.
    if (QDateTime(EndDatum, Ende, Qt::UTC) < QDateTime(T.BeginnDatum, Beginn, Qt::UTC)) {
        EndDatum = T.BeginnDatum;
        Ende = Beginn;
    }
    if (IstGanztaegig(T)) {
        icalcomponent_add_property(Ev, icalproperty_new_dtstart(Tag(T.BeginnDatum)));
        icalcomponent_add_property(Ev, icalproperty_new_dtend(Tag(EndDatum.addDays(1))));
    } else {
        BrauchtZone = true;
        icalcomponent_add_property(Ev, MitPraxisZone(icalproperty_new_dtstart(WandZeit(T.BeginnDatum, Beginn))));
        icalcomponent_add_property(Ev, MitPraxisZone(icalproperty_new_dtend(WandZeit(EndDatum, Ende))));
    }

    const QString Teilnehmer = T.Teilnehmer.isEmpty() ? LoadResourceText(40) : T.Teilnehmer;
    icalcomponent_add_property(Ev, icalproperty_new_summary(Teilnehmer.toUtf8().constData()));
    // Shared calendars show a private event as busy time only.
    icalcomponent_add_property(Ev, icalproperty_new_class(ICAL_CLASS_PRIVATE));

    if (DiagnoseUndNotiz) {
        QStringList Zeilen;
        if (!T.Notiz.isEmpty())
            Zeilen << T.Notiz;
        for (const QString &Diagnose : E.Diagnosen)
            if (!Diagnose.isEmpty())
                Zeilen << QStringLiteral("Diagnose: ") + Diagnose;
        if (!Zeilen.isEmpty())
            icalcomponent_add_property(
                Ev, icalproperty_new_description(Zeilen.join(QLatin1Char('\n')).toUtf8().constData()));
        const QString Kategorien = Zweck(T.Flag);
        if (!Kategorien.isEmpty())
            for (const QString &K : Kategorien.split(QLatin1Char(',')))
                icalcomponent_add_property(Ev, icalproperty_new_categories(K.toUtf8().constData()));
    }
    return Ev;
}

// --- expanding a recurrence rule -------------------------------------------------------------

// The rules are expanded here rather than by libical's iterator: that
// iterator cannot be stopped from outside, and a rule whose filters never or
// seldom meet ("every second in the 30th of February") keeps it searching
// for minutes in a single call; it also moves every later occurrence of a
// series whose time falls into the hour skipped in spring. Expanding the
// periods of RFC 5545 3.3.10 on wall-clock seconds gives the same
// occurrences, stops at the end of the shown days and is bounded by the work
// the whole file may cost (the caller's budget).

constexpr qint64 TagSekunden = 86400;

qint64 WandVon(const QDate &Tag, int Sekunde)
{
    return Tag.toJulianDay() * TagSekunden + Sekunde;
}

QDate TagVon(qint64 Wand)
{
    return QDate::fromJulianDay(Wand >= 0 ? Wand / TagSekunden : -((-Wand + TagSekunden - 1) / TagSekunden));
}

int SekundeVon(qint64 Wand)
{
    return int(Wand - TagVon(Wand).toJulianDay() * TagSekunden);
}

QDateTime WandZeitVon(qint64 Wand)
{
    return QDateTime(TagVon(Wand), QTime(0, 0).addSecs(SekundeVon(Wand)), Qt::UTC);
}

qint64 WandVon(const QDateTime &T)
{
    return WandVon(T.date(), T.time().msecsSinceStartOfDay() / 1000);
}

enum TFrequenz { fSekunde, fMinute, fStunde, fTag, fWoche, fMonat, fJahr };

struct TRegel
{
    TFrequenz Frequenz = fTag;
    qint64 Intervall = 1;
    int Anzahl = 0;  // COUNT; 0 = none
    std::vector<int> Sekunden, Minuten, Stunden, Monatstage, Jahrestage, Wochen, Monate, Positionen;
    int Wochentage = 0;                         // bit n: weekday n (1 = Monday … 7 = Sunday) on any position
    std::vector<std::pair<int, int>> NterTag;  // (position, weekday): "2TU", "-1SU"
    int Wochenbeginn = 1;
};

bool Enthaelt(const std::vector<int> &Liste, int Wert)
{
    return std::find(Liste.begin(), Liste.end(), Wert) != Liste.end();
}

// Reads the parts of a rule libical parsed; false for a value outside its range.
bool Regelteile(const icalrecurrencetype &R, TRegel &Regel)
{
    switch (R.freq) {
    case ICAL_SECONDLY_RECURRENCE: Regel.Frequenz = fSekunde; break;
    case ICAL_MINUTELY_RECURRENCE: Regel.Frequenz = fMinute; break;
    case ICAL_HOURLY_RECURRENCE: Regel.Frequenz = fStunde; break;
    case ICAL_DAILY_RECURRENCE: Regel.Frequenz = fTag; break;
    case ICAL_WEEKLY_RECURRENCE: Regel.Frequenz = fWoche; break;
    case ICAL_MONTHLY_RECURRENCE: Regel.Frequenz = fMonat; break;
    case ICAL_YEARLY_RECURRENCE: Regel.Frequenz = fJahr; break;
    default: return false;
    }
    if (R.rscale && QByteArray(R.rscale).toUpper() != "GREGORIAN")
        return false;
    Regel.Intervall = qMax(1, int(R.interval));
    Regel.Anzahl = qMax(0, R.count);
    const auto Liste = [](const short *Werte, int Groesse, int Kleinster, int Groesster, bool OhneNull,
                          std::vector<int> &Ziel) {
        for (int i = 0; i < Groesse && Werte[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
            const int W = Werte[i];
            if (W < Kleinster || W > Groesster || (OhneNull && W == 0))
                return false;
            if (!Enthaelt(Ziel, W))
                Ziel.push_back(W);
        }
        std::sort(Ziel.begin(), Ziel.end());
        return true;
    };
    // A leap second (60) is no moment of the practice's clock; 59 stands for it.
    std::vector<int> Sekunden;
    if (!Liste(R.by_second, ICAL_BY_SECOND_SIZE, 0, 60, false, Sekunden)
        || !Liste(R.by_minute, ICAL_BY_MINUTE_SIZE, 0, 59, false, Regel.Minuten)
        || !Liste(R.by_hour, ICAL_BY_HOUR_SIZE, 0, 23, false, Regel.Stunden)
        || !Liste(R.by_month_day, ICAL_BY_MONTHDAY_SIZE, -31, 31, true, Regel.Monatstage)
        || !Liste(R.by_year_day, ICAL_BY_YEARDAY_SIZE, -366, 366, true, Regel.Jahrestage)
        || !Liste(R.by_week_no, ICAL_BY_WEEKNO_SIZE, -53, 53, true, Regel.Wochen)
        || !Liste(R.by_set_pos, ICAL_BY_SETPOS_SIZE, -366, 366, true, Regel.Positionen))
        return false;
    for (int S : Sekunden)
        if (!Enthaelt(Regel.Sekunden, qMin(S, 59)))
            Regel.Sekunden.push_back(qMin(S, 59));
    for (int i = 0; i < ICAL_BY_MONTH_SIZE && R.by_month[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const int M = icalrecurrencetype_month_month(R.by_month[i]);
        if (icalrecurrencetype_month_is_leap(R.by_month[i]) || M < 1 || M > 12)
            return false;
        if (!Enthaelt(Regel.Monate, M))
            Regel.Monate.push_back(M);
    }
    std::sort(Regel.Monate.begin(), Regel.Monate.end());
    // libical counts weekdays from Sunday (1) to Saturday (7).
    const auto Wochentag = [](int Ical) { return (Ical + 5) % 7 + 1; };
    for (int i = 0; i < ICAL_BY_DAY_SIZE && R.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const int Tag = icalrecurrencetype_day_day_of_week(R.by_day[i]);
        const int Position = icalrecurrencetype_day_position(R.by_day[i]);
        if (Tag < 1 || Tag > 7 || Position < -53 || Position > 53)
            return false;
        if (Position == 0)
            Regel.Wochentage |= 1 << Wochentag(Tag);
        else
            Regel.NterTag.emplace_back(Position, Wochentag(Tag));
    }
    if (R.week_start != ICAL_NO_WEEKDAY)
        Regel.Wochenbeginn = Wochentag(R.week_start);
    return true;
}

// The first day of week 1 of a year: weeks begin on the rule's first
// weekday, and week 1 is the first with at least four days in the year.
QDate WocheEins(int Jahr, int Wochenbeginn)
{
    const QDate Vierter(Jahr, 1, 4);
    return Vierter.addDays(-((Vierter.dayOfWeek() - Wochenbeginn + 7) % 7));
}

bool InWoche(const TRegel &R, const QDate &Tag)
{
    int Jahr = Tag.year();
    QDate Eins = WocheEins(Jahr, R.Wochenbeginn);
    if (Tag < Eins) {
        --Jahr;
        Eins = WocheEins(Jahr, R.Wochenbeginn);
    } else if (const QDate Naechste = WocheEins(Jahr + 1, R.Wochenbeginn); Tag >= Naechste) {
        ++Jahr;
        Eins = Naechste;
    }
    const int Nummer = int(Eins.daysTo(Tag) / 7) + 1;
    const int Wochen = int(Eins.daysTo(WocheEins(Jahr + 1, R.Wochenbeginn)) / 7);
    return Enthaelt(R.Wochen, Nummer) || Enthaelt(R.Wochen, Nummer - Wochen - 1);
}

// Whether a day passes the rule's day parts. Each part either widens the
// period's days or narrows them (RFC 5545 3.3.10); taking every day of the
// period and keeping those that pass every given part does both.
bool TagPasst(const TRegel &R, const QDate &Tag)
{
    if (!R.Monate.empty() && !Enthaelt(R.Monate, Tag.month()))
        return false;
    if (!R.Wochen.empty() && !InWoche(R, Tag))
        return false;
    if (!R.Jahrestage.empty() && !Enthaelt(R.Jahrestage, Tag.dayOfYear())
        && !Enthaelt(R.Jahrestage, Tag.dayOfYear() - Tag.daysInYear() - 1))
        return false;
    if (!R.Monatstage.empty() && !Enthaelt(R.Monatstage, Tag.day())
        && !Enthaelt(R.Monatstage, Tag.day() - Tag.daysInMonth() - 1))
        return false;
    if (R.Wochentage == 0 && R.NterTag.empty())
        return true;
    const int Wochentag = Tag.dayOfWeek();
    if (R.Wochentage & (1 << Wochentag))
        return true;
    for (const auto &[Position, Nter] : R.NterTag) {
        if (Nter != Wochentag)
            continue;
        // "2TU" counts within the month for a monthly rule or a yearly one
        // with months given, else within the year; other rules know no positions.
        QDate Erster, Letzter;
        if (R.Frequenz == fMonat || (R.Frequenz == fJahr && !R.Monate.empty())) {
            Erster = QDate(Tag.year(), Tag.month(), 1);
            Letzter = QDate(Tag.year(), Tag.month(), Tag.daysInMonth());
        } else if (R.Frequenz == fJahr) {
            Erster = QDate(Tag.year(), 1, 1);
            Letzter = QDate(Tag.year(), 12, 31);
        } else {
            return true;
        }
        if (Position == int(Erster.daysTo(Tag) / 7) + 1 || Position == -(int(Tag.daysTo(Letzter) / 7) + 1))
            return true;
    }
    return false;
}

// One walk over the periods of a rule.
class TRegelGang
{
public:
    TRegelGang(const TRegel &R, const TRegelLauf &L, qint64 &Aufwand, const std::function<void(const QDateTime &)> &Nimm)
        : Start(WandVon(L.Beginn)), Ab(WandVon(L.Ab)), Ende(WandVon(L.Ende)), NurTag(L.NurTag),
          Aufwand(Aufwand), Nimm(Nimm)
    {
        if (L.Bis)
            Bis = WandVon(*L.Bis);
        const QDate Tag0 = TagVon(Start);
        const int S0 = SekundeVon(Start);
        Regel = R;
        // Without day parts a rule repeats the start's day of the year, month or week.
        if (Regel.Wochen.empty() && Regel.Jahrestage.empty() && Regel.Monatstage.empty() && Regel.Wochentage == 0
            && Regel.NterTag.empty()) {
            if (Regel.Frequenz == fJahr) {
                if (Regel.Monate.empty())
                    Regel.Monate = {Tag0.month()};
                Regel.Monatstage = {Tag0.day()};
            } else if (Regel.Frequenz == fMonat) {
                Regel.Monatstage = {Tag0.day()};
            } else if (Regel.Frequenz == fWoche) {
                Regel.Wochentage = 1 << Tag0.dayOfWeek();
            }
        }
        // Below its own unit a rule repeats the start's hour, minute and second.
        if (Regel.Stunden.empty() && Regel.Frequenz > fStunde)
            Regel.Stunden = {S0 / 3600};
        if (Regel.Minuten.empty() && Regel.Frequenz > fMinute)
            Regel.Minuten = {S0 / 60 % 60};
        if (Regel.Sekunden.empty() && Regel.Frequenz > fSekunde)
            Regel.Sekunden = {S0 % 60};
    }

    TRegelErgebnis Gehe()
    {
        try {
            if (Regel.Frequenz >= fTag)
                GeheTage();
            else
                GeheZeiten();
        } catch (const TErschoepft &) {
            return TRegelErgebnis::ZuAufwendig;
        }
        return TRegelErgebnis::Fertig;
    }

private:
    struct TErschoepft
    {
    };
    struct TAmEnde
    {
    };

    void Koste(qint64 Einheiten)
    {
        Aufwand -= Einheiten;
        if (Aufwand < 0)
            throw TErschoepft();
    }

    // The last moment a period may begin at to matter.
    qint64 Schluss() const { return Bis ? qMin(*Bis, Ende) : Ende; }

    // Every candidate in order; throws TAmEnde once nothing later can count.
    void Kandidat(qint64 T)
    {
        if (T <= Start)
            return;  // the start itself is the first occurrence and counts as such
        if (Bis && T > *Bis)
            throw TAmEnde();
        if (Regel.Anzahl > 0) {
            if (Gezaehlt >= Regel.Anzahl)
                throw TAmEnde();
            ++Gezaehlt;
        }
        if (T > Ende)
            throw TAmEnde();
        if (T >= Ab)
            Nimm(WandZeitVon(T));
    }

    std::vector<int> Uhrzeiten() const
    {
        if (NurTag)
            return {0};
        std::vector<int> Liste;
        for (int H : Regel.Stunden)
            for (int M : Regel.Minuten)
                for (int S : Regel.Sekunden)
                    Liste.push_back(H * 3600 + M * 60 + S);
        return Liste;
    }

    // The candidates of one period: its days, each at every time, cut down
    // to the given positions (BYSETPOS) if any.
    void Periode(const std::vector<QDate> &Tage, const std::vector<int> &Zeiten)
    {
        Koste(qint64(Tage.size()) * qint64(Zeiten.size()));
        if (Regel.Positionen.empty()) {
            for (const QDate &Tag : Tage)
                for (int Z : Zeiten)
                    Kandidat(WandVon(Tag, Z));
            return;
        }
        const qint64 Anzahl = qint64(Tage.size()) * qint64(Zeiten.size());
        std::vector<qint64> Gewaehlt;
        for (int P : Regel.Positionen) {
            const qint64 Index = P > 0 ? P - 1 : Anzahl + P;
            if (Index < 0 || Index >= Anzahl)
                continue;
            Gewaehlt.push_back(WandVon(Tage[size_t(Index / qint64(Zeiten.size()))],
                                       Zeiten[size_t(Index % qint64(Zeiten.size()))]));
        }
        std::sort(Gewaehlt.begin(), Gewaehlt.end());
        Gewaehlt.erase(std::unique(Gewaehlt.begin(), Gewaehlt.end()), Gewaehlt.end());
        for (qint64 T : Gewaehlt)
            Kandidat(T);
    }

    // Yearly, monthly, weekly and daily rules: periods of whole days.
    void GeheTage()
    {
        const QDate Tag0 = TagVon(Start);
        const QDate Erster = TagVon(Ab);
        const std::vector<int> Zeiten = Uhrzeiten();
        const bool Springen = Regel.Anzahl == 0;  // with a count every period from the start counts
        std::vector<QDate> Tage;
        const auto Pruefe = [&](const QDate &Tag) {
            if (TagPasst(Regel, Tag))
                Tage.push_back(Tag);
        };
        try {
            switch (Regel.Frequenz) {
            case fJahr: {
                qint64 Jahr = Tag0.year();
                if (Springen && Erster.year() > Jahr)
                    Jahr += (Erster.year() - Jahr) / Regel.Intervall * Regel.Intervall;
                for (; Jahr <= 9999 && WandVon(QDate(int(Jahr), 1, 1), 0) <= Schluss(); Jahr += Regel.Intervall) {
                    Tage.clear();
                    const int J = int(Jahr);
                    if (!Regel.Monate.empty()) {
                        for (int M : Regel.Monate) {
                            const int Laenge = QDate(J, M, 1).daysInMonth();
                            Koste(Laenge);
                            for (int T = 1; T <= Laenge; ++T)
                                Pruefe(QDate(J, M, T));
                        }
                    } else {
                        const QDate Neujahr(J, 1, 1);
                        Koste(Neujahr.daysInYear());
                        for (int T = 0; T < Neujahr.daysInYear(); ++T)
                            Pruefe(Neujahr.addDays(T));
                    }
                    Periode(Tage, Zeiten);
                }
                break;
            }
            case fMonat: {
                qint64 Monat = qint64(Tag0.year()) * 12 + Tag0.month() - 1;
                const qint64 Ziel = qint64(Erster.year()) * 12 + Erster.month() - 1;
                if (Springen && Ziel > Monat)
                    Monat += (Ziel - Monat) / Regel.Intervall * Regel.Intervall;
                for (; Monat / 12 <= 9999; Monat += Regel.Intervall) {
                    const QDate Erste(int(Monat / 12), int(Monat % 12) + 1, 1);
                    if (WandVon(Erste, 0) > Schluss())
                        break;
                    Tage.clear();
                    Koste(Erste.daysInMonth());
                    for (int T = 0; T < Erste.daysInMonth(); ++T)
                        Pruefe(Erste.addDays(T));
                    Periode(Tage, Zeiten);
                }
                break;
            }
            case fWoche:
            case fTag: {
                const int Laenge = Regel.Frequenz == fWoche ? 7 : 1;
                const qint64 Schritt = qint64(Laenge) * Regel.Intervall;
                QDate Beginn = Regel.Frequenz == fWoche
                                   ? Tag0.addDays(-((Tag0.dayOfWeek() - Regel.Wochenbeginn + 7) % 7))
                                   : Tag0;
                if (Springen && Beginn.daysTo(Erster) > Laenge)
                    Beginn = Beginn.addDays((Beginn.daysTo(Erster) - Laenge) / Schritt * Schritt);
                for (; Beginn.isValid() && Beginn.year() <= 9999 && WandVon(Beginn, 0) <= Schluss();
                     Beginn = Beginn.addDays(Schritt)) {
                    Tage.clear();
                    Koste(Laenge);
                    for (int T = 0; T < Laenge; ++T)
                        Pruefe(Beginn.addDays(T));
                    Periode(Tage, Zeiten);
                }
                break;
            }
            default:
                break;
            }
        } catch (const TAmEnde &) {
        }
    }

    // Hourly, minutely and secondly rules: periods of one hour, minute or
    // second, stepped on the wall clock. A day, hour or minute the rule's
    // parts exclude is passed over whole.
    void GeheZeiten()
    {
        const qint64 Einheit = Regel.Frequenz == fStunde ? 3600 : Regel.Frequenz == fMinute ? 60 : 1;
        const qint64 Schritt = Einheit * Regel.Intervall;
        const qint64 Erste = Start - (Start % TagSekunden + TagSekunden) % TagSekunden % Einheit;
        // The first period that begins at or after the moment T.
        const auto Naechste = [&](qint64 T) {
            if (T <= Erste)
                return Erste;
            return Erste + (T - Erste + Schritt - 1) / Schritt * Schritt;
        };
        qint64 P = Erste;
        if (Regel.Anzahl == 0 && Ab - Einheit > Erste)
            P = Naechste(Ab - Einheit);
        try {
            while (P <= Schluss()) {
                Koste(1);
                const QDate Tag = TagVon(P);
                const int Sekunde = SekundeVon(P);
                if (!TagPasst(Regel, Tag)) {
                    P = Naechste(WandVon(Tag.addDays(1), 0));
                    continue;
                }
                if (!Regel.Stunden.empty() && !Enthaelt(Regel.Stunden, Sekunde / 3600)) {
                    P = Naechste(P - Sekunde % 3600 + 3600);
                    continue;
                }
                if (Regel.Frequenz <= fMinute && !Regel.Minuten.empty() && !Enthaelt(Regel.Minuten, Sekunde / 60 % 60)) {
                    P = Naechste(P - Sekunde % 60 + 60);
                    continue;
                }
                if (Regel.Frequenz == fSekunde && !Regel.Sekunden.empty() && !Enthaelt(Regel.Sekunden, Sekunde % 60)) {
                    P += Schritt;
                    continue;
                }
                std::vector<int> Zeiten;
                const int Beginn = Sekunde - Sekunde % int(Einheit);
                if (Regel.Frequenz == fStunde) {
                    for (int M : Regel.Minuten)
                        for (int S : Regel.Sekunden)
                            Zeiten.push_back(Beginn + M * 60 + S);
                } else if (Regel.Frequenz == fMinute) {
                    for (int S : Regel.Sekunden)
                        Zeiten.push_back(Beginn + S);
                } else {
                    Zeiten.push_back(Sekunde);
                }
                Periode({Tag}, Zeiten);
                P += Schritt;
            }
        } catch (const TAmEnde &) {
        }
    }

    TRegel Regel;
    qint64 Start, Ab, Ende;
    std::optional<qint64> Bis;
    bool NurTag;
    qint64 &Aufwand;
    const std::function<void(const QDateTime &)> &Nimm;
    int Gezaehlt = 1;
};

TRegelErgebnis Wiederhole(const icalrecurrencetype &Ical, const TRegelLauf &Lauf, qint64 &Aufwand,
                          const std::function<void(const QDateTime &)> &Nimm)
{
    TRegel R;
    if (!Regelteile(Ical, R))
        return TRegelErgebnis::Unlesbar;
    return TRegelGang(R, Lauf, Aufwand, Nimm).Gehe();
}

// --- reading ---------------------------------------------------------------------------------

[[noreturn]] void Refuse(const QString &Meldung)
{
    throw EKalenderFehler(Meldung);
}

QString Bezeichnung(icalcomponent *Ev)
{
    const QString Summary = Text(icalcomponent_get_summary(Ev));
    return Summary.isEmpty() ? QStringLiteral("ohne Titel") : Summary;
}

// --- what the file says before libical reads it ----------------------------------------------

// libical drops a property it cannot read and leaves only a note
// (X-LIC-ERROR) in its place. Most notes are harmless: an empty LOCATION as
// Google writes it, an alarm or a to-do that is never imported. A dropped
// start, end, rule or exception is not: the event would come in as another
// one than the file's. So the file's own lines are counted for the
// properties the import relies on and compared with what libical kept.
struct TRohKomponente
{
    QByteArray Art;                                // BEGIN:<Art>, upper case
    std::map<QByteArray, int> Angaben;             // relied-on property -> number of values
    std::map<QByteArray, QString> ErsteZeile;      // relied-on property -> its first line, for the message
    QString Unlesbar;                              // a line libical would misread without a word
    std::vector<TRohKomponente> Teile;
};

struct TAngabe
{
    QByteArray Name;
    icalproperty_kind Art;
};

// The relied-on properties of each compared component, with libical's kinds
// looked up once (each look-up compares the name with every kind it knows).
const std::map<QByteArray, std::vector<TAngabe>> &ReliedOn()
{
    static const std::map<QByteArray, std::vector<TAngabe>> Liste = [] {
        const std::map<QByteArray, std::vector<QByteArray>> Namen = {
            {"VEVENT", {"DTSTART", "DTEND", "DURATION", "RRULE", "RDATE", "EXDATE", "RECURRENCE-ID", "STATUS"}},
            {"VTIMEZONE", {"TZID"}},
            {"STANDARD", {"DTSTART", "TZOFFSETFROM", "TZOFFSETTO", "RRULE", "RDATE"}},
            {"DAYLIGHT", {"DTSTART", "TZOFFSETFROM", "TZOFFSETTO", "RRULE", "RDATE"}},
        };
        std::map<QByteArray, std::vector<TAngabe>> Ergebnis;
        for (const auto &[Komponente, Angaben] : Namen)
            for (const QByteArray &Name : Angaben)
                Ergebnis[Komponente].push_back({Name, icalproperty_string_to_kind(Name.constData())});
        return Ergebnis;
    }();
    return Liste;
}

// The components of the text as its BEGIN and END lines nest them, with the
// relied-on properties counted; only the components compared later are
// kept. Folded lines are joined first (RFC 5545 3.1). Runs before libical
// reads the text, so that nesting too deep for it is refused first.
TRohKomponente RohStruktur(const QString &Inhalt)
{
    static const std::map<QByteArray, std::vector<QByteArray>> Verglichen = {
        {"", {"VCALENDAR"}}, {"VCALENDAR", {"VEVENT", "VTIMEZONE"}}, {"VTIMEZONE", {"STANDARD", "DAYLIGHT"}}};
    // libical reads any text as an offset ("eins" as +0000, "+99" as +0139).
    static const QRegularExpression Versatz(QStringLiteral("^[+-]([01][0-9]|2[0-3])[0-5][0-9]([0-5][0-9])?$"));
    TRohKomponente Wurzel;
    // The open components, outermost first; nullptr for one not kept.
    std::vector<TRohKomponente *> Stapel{&Wurzel};
    const auto Zeile = [&](QStringView L) {
        qsizetype Ende = 0;
        while (Ende < L.size() && L.at(Ende) != u':' && L.at(Ende) != u';')
            ++Ende;
        const QStringView Name = L.left(Ende).trimmed();
        const qsizetype Doppelpunkt = L.indexOf(u':', Ende);
        const QStringView Wert = Doppelpunkt < 0 ? QStringView() : L.mid(Doppelpunkt + 1).trimmed();
        if (Name.compare(u"BEGIN", Qt::CaseInsensitive) == 0) {
            if (int(Stapel.size()) > HoechsteTiefe)
                Refuse(QStringLiteral("Ihre Teile sind zu tief ineinander verschachtelt (mehr als %1 Ebenen).")
                           .arg(HoechsteTiefe));
            TRohKomponente *Oben = Stapel.back();
            const auto Teile = Oben ? Verglichen.find(Oben->Art) : Verglichen.end();
            const QByteArray Art = Teile != Verglichen.end() ? Wert.toString().toUpper().toLatin1() : QByteArray();
            if (Teile != Verglichen.end() && std::find(Teile->second.begin(), Teile->second.end(), Art) != Teile->second.end()) {
                Oben->Teile.push_back(TRohKomponente{Art, {}, {}, {}, {}});
                Stapel.push_back(&Oben->Teile.back());
            } else {
                Stapel.push_back(nullptr);
            }
            return;
        }
        if (Name.compare(u"END", Qt::CaseInsensitive) == 0) {
            if (Stapel.size() > 1)
                Stapel.pop_back();
            return;
        }
        if (!Stapel.back() || Wert.isEmpty())
            return;
        TRohKomponente &K = *Stapel.back();
        const auto Art = ReliedOn().find(K.Art);
        if (Art == ReliedOn().end())
            return;
        const QByteArray Gross = Name.toString().toUpper().toLatin1();
        if (std::none_of(Art->second.begin(), Art->second.end(), [&Gross](const TAngabe &A) { return A.Name == Gross; }))
            return;
        int Werte = 1;
        if (Gross == "RDATE" || Gross == "EXDATE") {
            Werte = 0;
            for (const QStringView Teil : Wert.split(u','))
                Werte += Teil.trimmed().isEmpty() ? 0 : 1;
        }
        if ((Gross == "TZOFFSETFROM" || Gross == "TZOFFSETTO") && !Versatz.match(Wert).hasMatch() && K.Unlesbar.isEmpty())
            K.Unlesbar = L.left(80).toString();
        K.Angaben[Gross] += Werte;
        if (!K.ErsteZeile.count(Gross))
            K.ErsteZeile[Gross] = L.left(80).toString();
    };
    // Physical lines are looked at in place; only a folded one is joined.
    QString Verbunden;
    QStringView Aktuell;
    bool Gefaltet = false;
    const auto Fertig = [&]() {
        if (Gefaltet)
            Zeile(Verbunden);
        else if (!Aktuell.isEmpty())
            Zeile(Aktuell);
    };
    for (qsizetype Anfang = 0; Anfang < Inhalt.size();) {
        qsizetype Ende = Inhalt.indexOf(u'\n', Anfang);
        if (Ende < 0)
            Ende = Inhalt.size();
        QStringView Physisch(Inhalt.constData() + Anfang, Ende - Anfang);
        Anfang = Ende + 1;
        if (Physisch.endsWith(u'\r'))
            Physisch.chop(1);
        if (!Physisch.isEmpty() && (Physisch.at(0) == u' ' || Physisch.at(0) == u'\t')) {
            if (!Gefaltet) {
                Verbunden = Aktuell.toString();
                Gefaltet = true;
            }
            Verbunden += Physisch.mid(1);
            continue;
        }
        Fertig();
        Aktuell = Physisch;
        Gefaltet = false;
    }
    Fertig();
    return Wurzel;
}

// libical's parser looks through the rest of a physical line again for each
// of its parts: a line of megabytes takes it minutes. Folding (RFC 5545 3.1)
// changes nothing of what the file says, so long lines are folded before
// libical reads them, between whole characters.
QString Gefaltet(const QString &Inhalt)
{
    constexpr qsizetype Laenge = 1000;
    QString Ergebnis;
    Ergebnis.reserve(Inhalt.size() + Inhalt.size() / Laenge * 3);
    for (qsizetype Anfang = 0; Anfang < Inhalt.size();) {
        qsizetype Ende = Inhalt.indexOf(u'\n', Anfang);
        Ende = Ende < 0 ? Inhalt.size() : Ende + 1;
        QStringView Zeile(Inhalt.constData() + Anfang, Ende - Anfang);
        Anfang = Ende;
        QStringView Schluss;
        if (Zeile.endsWith(u"\r\n"))
            Schluss = Zeile.right(2);
        else if (Zeile.endsWith(u'\n'))
            Schluss = Zeile.right(1);
        Zeile.chop(Schluss.size());
        while (Zeile.size() > Laenge) {
            qsizetype Schnitt = Laenge;
            if (Zeile.at(Schnitt - 1).isHighSurrogate())
                --Schnitt;
            Ergebnis += Zeile.left(Schnitt);
            Ergebnis += u"\r\n ";
            Zeile = Zeile.mid(Schnitt);
        }
        Ergebnis += Zeile;
        Ergebnis += Schluss;
    }
    return Ergebnis;
}

// Compares what libical kept of a component with what the file says; the
// components that matter are matched in the order the file gives them.
void PruefeKomponente(icalcomponent *C, const TRohKomponente &Roh)
{
    if (!Roh.Unlesbar.isEmpty())
        Refuse(QStringLiteral("Eine Zeitzone der Datei ist fehlerhaft: Die Angabe „%1“ ist nicht lesbar.").arg(Roh.Unlesbar));
    const auto Art = ReliedOn().find(Roh.Art);
    if (Art != ReliedOn().end()) {
        for (const TAngabe &Angabe : Art->second) {
            const QByteArray &Name = Angabe.Name;
            const auto Genannt = Roh.Angaben.find(Name);
            const int ImText = Genannt == Roh.Angaben.end() ? 0 : Genannt->second;
            if (icalcomponent_count_properties(C, Angabe.Art) == ImText)
                continue;
            const QString Zeile = Roh.ErsteZeile.count(Name) ? Roh.ErsteZeile.at(Name) : QString::fromLatin1(Name);
            if (icalcomponent_isa(C) == ICAL_VEVENT_COMPONENT)
                Refuse(QStringLiteral("Der Termin „%1“ ist fehlerhaft: Die Angabe „%2“ ist nicht lesbar.")
                           .arg(Bezeichnung(C), Zeile));
            Refuse(QStringLiteral("Eine Zeitzone der Datei ist fehlerhaft: Die Angabe „%1“ ist nicht lesbar.").arg(Zeile));
        }
    }
    static const std::pair<const char *, icalcomponent_kind> Teile[] = {{"VEVENT", ICAL_VEVENT_COMPONENT},
                                                                        {"VTIMEZONE", ICAL_VTIMEZONE_COMPONENT},
                                                                        {"STANDARD", ICAL_XSTANDARD_COMPONENT},
                                                                        {"DAYLIGHT", ICAL_XDAYLIGHT_COMPONENT}};
    if (Roh.Teile.empty() && icalcomponent_count_components(C, ICAL_ANY_COMPONENT) == 0)
        return;
    for (const auto &[Teil, Kind] : Teile) {
        std::vector<const TRohKomponente *> ImText;
        for (const TRohKomponente &R : Roh.Teile)
            if (R.Art == Teil)
                ImText.push_back(&R);
        std::vector<icalcomponent *> Gelesen;
        for (icalcomponent *K = icalcomponent_get_first_component(C, Kind); K; K = icalcomponent_get_next_component(C, Kind))
            Gelesen.push_back(K);
        if (Gelesen.size() != ImText.size())
            Refuse(QStringLiteral("Ein Teil von ihr ist nicht lesbar (%1).").arg(QString::fromLatin1(Teil)));
        for (size_t i = 0; i < Gelesen.size(); ++i)
            PruefeKomponente(Gelesen[i], *ImText[i]);
    }
}

// The calendars of the file: libical's root is the one calendar itself, or
// a frame around several.
void PruefeVollstaendig(const std::vector<icalcomponent *> &Kalender, const TRohKomponente &Roh)
{
    std::vector<const TRohKomponente *> ImText;
    for (const TRohKomponente &R : Roh.Teile)
        if (R.Art == "VCALENDAR")
            ImText.push_back(&R);
    if (ImText.size() != Kalender.size())
        Refuse(QStringLiteral("Ein Teil von ihr ist nicht lesbar (VCALENDAR)."));
    for (size_t i = 0; i < Kalender.size(); ++i)
        PruefeKomponente(Kalender[i], *ImText[i]);
}

// The zone a date-time of the property is meant in: nullptr for a floating
// time or a date, the UTC zone for a time ending in "Z".
icaltimezone *ZoneVon(icalproperty *P, const icaltimetype &T, icalcomponent *Kalender, icalcomponent *Ev)
{
    if (T.is_date)
        return nullptr;
    if (icaltime_is_utc(T))
        return icaltimezone_get_utc_timezone();
    icalparameter *Tzid = icalproperty_get_first_parameter(P, ICAL_TZID_PARAMETER);
    if (!Tzid)
        return nullptr;
    const char *Name = icalparameter_get_tzid(Tzid);
    icaltimezone *Zone = icalcomponent_get_timezone(Kalender, Name);
    if (!Zone)
        Zone = icaltimezone_get_builtin_timezone(Name);
    if (!Zone)
        for (const auto &[Windows, Iana] : WindowsZonen())
            if (Windows.compare(QString::fromUtf8(Name), Qt::CaseInsensitive) == 0)
                Zone = icaltimezone_get_builtin_timezone(Iana.toUtf8().constData());
    if (!Zone && QByteArray(Name).contains('/')) {
        // "/freeassociation.sourceforge.net/Europe/Berlin" and the like: the location is the end.
        const QList<QByteArray> Teile = QByteArray(Name).split('/');
        if (Teile.size() >= 2)
            Zone = icaltimezone_get_builtin_timezone((Teile.at(Teile.size() - 2) + '/' + Teile.last()).constData());
    }
    if (!Zone)
        Refuse(QStringLiteral("Der Termin „%1“ nennt die Zeitzone „%2“, die weder in der Datei beschrieben noch "
                              "bekannt ist.")
                   .arg(Bezeichnung(Ev), Text(Name)));
    return Zone;
}

// Is the zone the practice's own, so that its wall-clock times are taken as written?
bool IstPraxisZone(icaltimezone *Zone)
{
    if (!Zone)
        return true;  // floating times are read as the practice's local times
    if (Zone == PraxisZeitzone())
        return true;
    const QString Tzid = Text(icaltimezone_get_tzid(Zone));
    const QString Ort = Text(icaltimezone_get_location(Zone));
    return Tzid == QLatin1String(PraxisZone) || Tzid.endsWith(QStringLiteral("/Europe/Berlin"))
           || Ort == QLatin1String(PraxisZone);
}

struct TZeit
{
    icaltimetype Wert = icaltime_null_time();  // as written, in Zone
    icaltimezone *Zone = nullptr;
};

TZeit Zeit(icalproperty *P, const icaltimetype &T, icalcomponent *Kalender, icalcomponent *Ev)
{
    // The parser takes any digits; a 45th of the 13th month would be moved silently into another year.
    if (!QDate::isValid(T.year, T.month, T.day) || (!T.is_date && !QTime::isValid(T.hour, T.minute, qMin(T.second, 59))))
        Refuse(QStringLiteral("Der Termin „%1“ enthält ein ungültiges Datum (%2).")
                   .arg(Bezeichnung(Ev), Text(icalproperty_get_property_name(P))));
    if (T.year < ErstesJahr || T.year > LetztesJahr)
        Refuse(QStringLiteral("Der Termin „%1“ nennt ein Datum im Jahr %2 (%3). Daten vor %4 oder nach %5 nimmt der "
                              "Terminkalender nicht an.")
                   .arg(Bezeichnung(Ev))
                   .arg(T.year)
                   .arg(Text(icalproperty_get_property_name(P)))
                   .arg(ErstesJahr)
                   .arg(LetztesJahr));
    TZeit Z;
    Z.Wert = T;
    Z.Zone = ZoneVon(P, T, Kalender, Ev);
    Z.Wert.zone = Z.Zone;
    return Z;
}

QDateTime Naiv(const icaltimetype &T)
{
    return QDateTime(QDate(T.year, T.month, T.day), QTime(T.hour, T.minute, T.second), Qt::UTC);
}

// The moment (seconds since 1970, UTC) of a wall-clock time in a zone; no
// zone means the practice's own. A time the clocks pass twice in autumn is
// the first of the two, a time they skip in spring is read with the offset
// before the gap (RFC 5545 3.3.5). libical takes the second 02:30 of the
// autumn night, so an exception written in UTC for the first one would miss.
qint64 Moment(const icaltimetype &T, icaltimezone *Zone)
{
    const qint64 Naiv = QDateTime(QDate(T.year, T.month, T.day), QTime(T.hour, T.minute, qMin(T.second, 59)), Qt::UTC)
                            .toSecsSinceEpoch();
    icaltimezone *Utc = icaltimezone_get_utc_timezone();
    if (!Zone)
        Zone = PraxisZeitzone();
    if (Zone == Utc)
        return Naiv;
    const auto Versatz = [Zone, Utc](qint64 Sekunde) {
        icaltimetype U = icaltime_from_timet_with_zone(time_t(Sekunde), 0, Utc);
        int Sommer = 0;
        return qint64(icaltimezone_get_utc_offset_of_utc_time(Zone, &U, &Sommer));
    };
    // A zone's offset changes at most once within the two days around a time.
    const qint64 Vorher = Versatz(Naiv - 86400), Nachher = Versatz(Naiv + 86400);
    std::optional<qint64> Erster;
    for (const qint64 V : {Vorher, Nachher}) {
        const qint64 Kandidat = Naiv - V;
        if (Versatz(Kandidat) == V && (!Erster || Kandidat < *Erster))
            Erster = Kandidat;
    }
    return Erster ? *Erster : Naiv - Vorher;
}

// The practice's wall-clock time of a moment.
QDateTime PraxisZeit(qint64 Sekunde)
{
    return Naiv(icaltime_from_timet_with_zone(time_t(Sekunde), 0, PraxisZeitzone()));
}

QDateTime Lokal(const TZeit &Z)
{
    if (IstPraxisZone(Z.Zone))
        return Naiv(Z.Wert);
    return PraxisZeit(Moment(Z.Wert, Z.Zone));
}

// The identity of one occurrence: the moment it was planned for, as an
// iCalendar text (in UTC when a zone is known), so that a RECURRENCE-ID and an
// EXDATE written in another zone still name the same occurrence.
QString Schluessel(const TZeit &Z)
{
    // The text as stored in "Kalenderimporte": YYYYMMDD, YYYYMMDDTHHMMSS or YYYYMMDDTHHMMSSZ.
    const auto Text = [](int Jahr, int Monat, int Tag, int Stunde, int Minute, int Sekunde, bool MitZeit, bool Utc) {
        char Puffer[16];
        int N = 0;
        const auto Ziffern = [&](int Wert, int Stellen) {
            for (int i = Stellen - 1; i >= 0; --i, Wert /= 10)
                Puffer[N + i] = char('0' + Wert % 10);
            N += Stellen;
        };
        Ziffern(Jahr, 4);
        Ziffern(Monat, 2);
        Ziffern(Tag, 2);
        if (MitZeit) {
            Puffer[N++] = 'T';
            Ziffern(Stunde, 2);
            Ziffern(Minute, 2);
            Ziffern(Sekunde, 2);
            if (Utc)
                Puffer[N++] = 'Z';
        }
        return QString::fromLatin1(Puffer, N);
    };
    const icaltimetype &T = Z.Wert;
    if (T.is_date)
        return Text(T.year, T.month, T.day, 0, 0, 0, false, false);
    if (!Z.Zone)
        return Text(T.year, T.month, T.day, T.hour, T.minute, T.second, true, false);
    const qint64 Sekunde = Moment(T, Z.Zone);
    const qint64 Tage = Sekunde >= 0 ? Sekunde / 86400 : -((-Sekunde + 86399) / 86400);
    const QDate Tag = QDate(1970, 1, 1).addDays(Tage);
    const int Rest = int(Sekunde - Tage * 86400);
    return Text(Tag.year(), Tag.month(), Tag.day(), Rest / 3600, Rest / 60 % 60, Rest % 60, true, true);
}

// A duration in seconds; libical's own sum is an int that large values overflow.
qint64 Sekunden(const icaldurationtype &D)
{
    return (((qint64(D.weeks) * 7 + D.days) * 24 + D.hours) * 60 + D.minutes) * 60 + D.seconds;
}

struct TDauer
{
    bool Ganztaegig = false;
    int Tage = 0;      // all-day events
    qint64 Sekunden = 0;  // timed events
};

struct TEreignis
{
    icalcomponent *Ev = nullptr;
    QString UID;
    TZeit Beginn;
    TDauer Dauer;
    QString Notiz;
};

QString NotizVon(icalcomponent *Ev)
{
    QString Notiz = Text(icalcomponent_get_summary(Ev)).trimmed();
    if (Notiz.isEmpty())
        Notiz = Text(icalcomponent_get_description(Ev)).trimmed();
    Notiz.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (Notiz.size() > NotizLaenge) {
        Notiz.truncate(NotizLaenge);
        if (Notiz.at(Notiz.size() - 1).isHighSurrogate())
            Notiz.chop(1);
    }
    return Notiz;
}

QString UIDVon(icalcomponent *Ev)
{
    const QString Uid = Text(icalcomponent_get_uid(Ev));
    // The UID is stored with every occurrence; one longer than any calendar
    // program writes (Exchange's run to some hundred characters) is kept as
    // its hash, the same at every import.
    if (Uid.size() > 512)
        return QStringLiteral("lange-UID-")
               + QString::fromLatin1(QCryptographicHash::hash(Uid.toUtf8(), QCryptographicHash::Sha256).toHex());
    if (!Uid.isEmpty())
        return Uid;
    // An event without UID is known by its content; the same file read again gives the same one.
    char *Roh = icalcomponent_as_ical_string_r(Ev);
    const QByteArray Inhalt(Roh);
    icalmemory_free_buffer(Roh);
    return QStringLiteral("ohne-UID-")
           + QString::fromLatin1(QCryptographicHash::hash(Inhalt, QCryptographicHash::Sha1).toHex());
}

TEreignis Lies(icalcomponent *Ev, icalcomponent *Kalender)
{
    TEreignis E;
    E.Ev = Ev;
    E.UID = UIDVon(Ev);
    E.Notiz = NotizVon(Ev);
    icalproperty *Start = icalcomponent_get_first_property(Ev, ICAL_DTSTART_PROPERTY);
    if (!Start)
        Refuse(QStringLiteral("Der Termin „%1“ hat keinen Beginn (DTSTART).")
                   .arg(Bezeichnung(Ev)));
    const icaltimetype Beginn = icalproperty_get_dtstart(Start);
    if (icaltime_is_null_time(Beginn))
        Refuse(QStringLiteral("Der Beginn des Termins „%1“ ist kein gültiges Datum.").arg(Bezeichnung(Ev)));
    E.Beginn = Zeit(Start, Beginn, Kalender, Ev);
    if (!icaltime_is_valid_time(Beginn))
        Refuse(QStringLiteral("Der Beginn des Termins „%1“ ist kein gültiges Datum.").arg(Bezeichnung(Ev)));
    E.Dauer.Ganztaegig = Beginn.is_date;

    icalproperty *EndP = icalcomponent_get_first_property(Ev, ICAL_DTEND_PROPERTY);
    icalproperty *DauerP = icalcomponent_get_first_property(Ev, ICAL_DURATION_PROPERTY);
    const auto EndeFalsch = [Ev]() { return QStringLiteral("Der Termin „%1“ endet vor seinem Beginn.").arg(Bezeichnung(Ev)); };
    if (EndP) {
        const icaltimetype EndeWert = icalproperty_get_dtend(EndP);
        if (icaltime_is_null_time(EndeWert))
            Refuse(QStringLiteral("Das Ende des Termins „%1“ ist kein gültiges Datum.").arg(Bezeichnung(Ev)));
        if (bool(EndeWert.is_date) != bool(Beginn.is_date))
            Refuse(QStringLiteral("Beginn und Ende des Termins „%1“ sind verschieden angegeben (einmal als Tag, einmal "
                                  "mit Uhrzeit).")
                       .arg(Bezeichnung(Ev)));
        const TZeit Ende = Zeit(EndP, EndeWert, Kalender, Ev);
        if (!icaltime_is_valid_time(EndeWert))
            Refuse(QStringLiteral("Das Ende des Termins „%1“ ist kein gültiges Datum.").arg(Bezeichnung(Ev)));
        if (Beginn.is_date) {
            E.Dauer.Tage = int(Naiv(Beginn).daysTo(Naiv(EndeWert)));
            if (E.Dauer.Tage < 0)
                Refuse(EndeFalsch());
        } else if (IstPraxisZone(E.Beginn.Zone) && IstPraxisZone(Ende.Zone)) {
            E.Dauer.Sekunden = Naiv(Beginn).secsTo(Naiv(EndeWert));
        } else {
            E.Dauer.Sekunden = Moment(Ende.Wert, IstPraxisZone(Ende.Zone) ? PraxisZeitzone() : Ende.Zone)
                               - Moment(E.Beginn.Wert, IstPraxisZone(E.Beginn.Zone) ? PraxisZeitzone() : E.Beginn.Zone);
        }
        if (E.Dauer.Sekunden < 0)
            Refuse(EndeFalsch());
    } else if (DauerP) {
        const icaldurationtype D = icalproperty_get_duration(DauerP);
        if (icaldurationtype_is_bad_duration(D))
            Refuse(QStringLiteral("Die Dauer des Termins „%1“ ist nicht lesbar.")
                       .arg(Bezeichnung(Ev)));
        if (D.is_neg)
            Refuse(EndeFalsch());
        const qint64 Lang = Sekunden(D);
        if (Lang / 86400 > qint64(LetztesJahr - ErstesJahr + 1) * 366)
            Refuse(QStringLiteral("Der Termin „%1“ dauert bis nach dem Jahr %2.").arg(Bezeichnung(Ev)).arg(LetztesJahr));
        if (Beginn.is_date)
            E.Dauer.Tage = int(Lang / 86400);
        else
            E.Dauer.Sekunden = Lang;
    } else if (Beginn.is_date) {
        E.Dauer.Tage = 1;  // a date alone is that one day
    }
    // "From Monday to Monday" of a whole day is read as the one day meant.
    if (E.Dauer.Ganztaegig && E.Dauer.Tage < 1)
        E.Dauer.Tage = 1;
    const QDateTime Ende = E.Dauer.Ganztaegig ? Naiv(Beginn).addDays(E.Dauer.Tage) : Naiv(Beginn).addSecs(E.Dauer.Sekunden);
    if (!Ende.isValid() || Ende.date().year() > LetztesJahr)
        Refuse(QStringLiteral("Der Termin „%1“ dauert bis nach dem Jahr %2.").arg(Bezeichnung(Ev)).arg(LetztesJahr));
    return E;
}

// One occurrence that starts at Start (in the event's zone).
TKalenderVorkommen Vorkommen(const TEreignis &E, const TZeit &Start, const QString &Schl)
{
    TKalenderVorkommen V;
    V.UID = E.UID;
    V.Vorkommen = Schl;
    V.Notiz = E.Notiz;
    if (E.Dauer.Ganztaegig) {
        const QDate Tag(Start.Wert.year, Start.Wert.month, Start.Wert.day);
        V.Ganztaegig = true;
        V.BeginnDatum = Tag;
        V.BeginnUhrzeit = QTime(0, 0);
        V.EndDatum = Tag.addDays(E.Dauer.Tage - 1);
        V.EndUhrzeit = QTime(23, 59);
        return V;
    }
    QDateTime Beginn, Ende;
    if (IstPraxisZone(Start.Zone)) {
        Beginn = Naiv(Start.Wert);
        Ende = Beginn.addSecs(E.Dauer.Sekunden);
    } else {
        const qint64 Sekunde = Moment(Start.Wert, Start.Zone);
        Beginn = PraxisZeit(Sekunde);
        Ende = PraxisZeit(Sekunde + E.Dauer.Sekunden);
    }
    V.BeginnDatum = Beginn.date();
    V.BeginnUhrzeit = Beginn.time();
    V.EndDatum = Ende.date();
    V.EndUhrzeit = Ende.time();
    return V;
}

bool Beruehrt(const TKalenderVorkommen &V, const QDate &Von, const QDate &Bis)
{
    return V.BeginnDatum <= Bis && V.EndDatum >= Von;
}

// Takes an occurrence of the shown days. However a file asks, it never holds
// more than the import may ever store: the file is refused at the first one
// beyond.
void Aufnehmen(std::vector<TKalenderVorkommen> &Ergebnis, TKalenderVorkommen V, icalcomponent *Ev)
{
    if (Ergebnis.size() >= size_t(KalenderHoechstzahl))
        Refuse(QStringLiteral("Sie ergibt für die gezeigten Tage mehr als %1 Termine, zu viele Termine für einen "
                              "Import (zuletzt „%2“). Meist ist eine Wiederholungsregel fehlerhaft, etwa „jede "
                              "Minute“.")
                   .arg(QLocale(QLocale::German).toString(KalenderHoechstzahl), Bezeichnung(Ev)));
    Ergebnis.push_back(std::move(V));
}

template <typename Getter>
std::vector<TZeit> Zeiten(icalcomponent *Ev, icalcomponent *Kalender, icalproperty_kind Kind, Getter Get)
{
    std::vector<TZeit> Liste;
    for (icalproperty *P = icalcomponent_get_first_property(Ev, Kind); P;
         P = icalcomponent_get_next_property(Ev, Kind))
        Liste.push_back(Zeit(P, Get(P), Kalender, Ev));
    return Liste;
}

// The end of a rule (UNTIL) on the wall clock of the event's start. A day
// counts whole. A moment in UTC is taken in the start's zone, for a start
// without zone (a day, a floating time) in the practice's: an all-day series
// whose end is written as midnight UTC+2 still has its last day.
std::optional<QDateTime> RegelEnde(const icalrecurrencetype &Regel, const TEreignis &E)
{
    icaltimetype U = Regel.until;
    if (icaltime_is_null_time(U))
        return std::nullopt;
    if (!QDate::isValid(U.year, U.month, U.day) || (!U.is_date && !QTime::isValid(U.hour, U.minute, qMin(U.second, 59))))
        Refuse(QStringLiteral("Die Wiederholungsregel des Termins „%1“ nennt ein ungültiges Ende (UNTIL).")
                   .arg(Bezeichnung(E.Ev)));
    if (U.is_date)
        return QDateTime(QDate(U.year, U.month, U.day), QTime(23, 59, 59), Qt::UTC);
    if (icaltime_is_utc(U)) {
        icaltimezone *Zone = E.Beginn.Zone && !E.Beginn.Wert.is_date ? E.Beginn.Zone : PraxisZeitzone();
        if (Zone != icaltimezone_get_utc_timezone()) {
            U.zone = icaltimezone_get_utc_timezone();
            U = icaltime_convert_to_zone(U, Zone);
        }
    }
    U.is_date = 0;
    return Naiv(U);
}

// The occurrences of a recurring event, each with its key, in order.
void Erweitere(const TEreignis &E, icalcomponent *Kalender, const QDate &Von, const QDate &Bis,
               const QSet<QString> &Ersetzt, qint64 &Aufwand, std::vector<TKalenderVorkommen> &Ergebnis)
{
    icalcomponent *Ev = E.Ev;
    // Excluded occurrences: by their moment, or, written as a day, every occurrence on that day.
    QSet<QString> Ausgenommen;
    QSet<QDate> AusgenommeneTage;
    for (const TZeit &Z : Zeiten(Ev, Kalender, ICAL_EXDATE_PROPERTY, icalproperty_get_exdate)) {
        if (Z.Wert.is_date && !E.Dauer.Ganztaegig)
            AusgenommeneTage.insert(QDate(Z.Wert.year, Z.Wert.month, Z.Wert.day));
        else
            Ausgenommen.insert(Schluessel(Z));
    }

    QSet<QString> Gesehen;
    auto Nimm = [&](const TZeit &Start, qint64 EigeneSekunden, int EigeneTage) {
        const QString Schl = Schluessel(Start);
        if (Gesehen.contains(Schl) || Ausgenommen.contains(Schl) || Ersetzt.contains(Schl))
            return;
        if (!Start.Wert.is_date && AusgenommeneTage.contains(QDate(Start.Wert.year, Start.Wert.month, Start.Wert.day)))
            return;
        Gesehen.insert(Schl);
        TEreignis Eigen = E;
        if (EigeneSekunden >= 0)
            Eigen.Dauer.Sekunden = EigeneSekunden;
        if (EigeneTage >= 1)
            Eigen.Dauer.Tage = EigeneTage;
        TKalenderVorkommen V = Vorkommen(Eigen, Start, Schl);
        if (Beruehrt(V, Von, Bis))
            Aufnehmen(Ergebnis, std::move(V), Ev);
    };

    // The first occurrence is DTSTART itself, whether or not the rule would produce it.
    Nimm(E.Beginn, -1, -1);

    // Rules are expanded on the wall clock of DTSTART's zone; a day of
    // margin either side covers any zone's distance from the practice.
    const qint64 Spanne = E.Dauer.Ganztaegig ? qint64(E.Dauer.Tage) * 86400 : E.Dauer.Sekunden;
    TRegelLauf Lauf;
    Lauf.Beginn = Naiv(E.Beginn.Wert);
    Lauf.NurTag = E.Beginn.Wert.is_date;
    Lauf.Ab = QDateTime(Von.addDays(-2), QTime(0, 0), Qt::UTC).addSecs(-Spanne);
    Lauf.Ende = QDateTime(Bis.addDays(2), QTime(0, 0), Qt::UTC);
    for (icalproperty *P = icalcomponent_get_first_property(Ev, ICAL_RRULE_PROPERTY); P;
         P = icalcomponent_get_next_property(Ev, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype Regel = icalproperty_get_rrule(P);
        Lauf.Bis = RegelEnde(Regel, E);
        const TRegelErgebnis Ergebnis = Wiederhole(Regel, Lauf, Aufwand, [&](const QDateTime &T) {
            TZeit Start = E.Beginn;
            Start.Wert.year = T.date().year();
            Start.Wert.month = T.date().month();
            Start.Wert.day = T.date().day();
            Start.Wert.hour = T.time().hour();
            Start.Wert.minute = T.time().minute();
            Start.Wert.second = T.time().second();
            Nimm(Start, -1, -1);
        });
        if (Ergebnis == TRegelErgebnis::Unlesbar)
            Refuse(QStringLiteral("Die Wiederholungsregel des Termins „%1“ ist nicht lesbar.").arg(Bezeichnung(Ev)));
        if (Ergebnis == TRegelErgebnis::ZuAufwendig)
            Refuse(QStringLiteral("Die Wiederholungsregel des Termins „%1“ ergibt zu viele Termine.").arg(Bezeichnung(Ev)));
    }

    for (icalproperty *P = icalcomponent_get_first_property(Ev, ICAL_RDATE_PROPERTY); P;
         P = icalcomponent_get_next_property(Ev, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype R = icalproperty_get_rdate(P);
        if (!icaltime_is_null_time(R.time)) {
            Nimm(Zeit(P, R.time, Kalender, Ev), -1, -1);
            continue;
        }
        const TZeit Start = Zeit(P, R.period.start, Kalender, Ev);
        qint64 Lang = 0;
        if (!icaltime_is_null_time(R.period.end)) {
            Lang = Lokal(Start).secsTo(Lokal(Zeit(P, R.period.end, Kalender, Ev)));
        } else {
            Lang = Sekunden(R.period.duration);
            if (R.period.duration.is_neg)
                Lang = -Lang;
        }
        if (Lang < 0)
            Refuse(QStringLiteral("Ein Zusatztermin von „%1“ endet vor seinem Beginn.").arg(Bezeichnung(Ev)));
        if (!Lokal(Start).addSecs(Lang).isValid() || Lokal(Start).addSecs(Lang).date().year() > LetztesJahr)
            Refuse(QStringLiteral("Ein Zusatztermin von „%1“ dauert bis nach dem Jahr %2.").arg(Bezeichnung(Ev)).arg(LetztesJahr));
        Nimm(Start, Lang, -1);
    }
}

// libical expands a zone the file describes at its first use, from each
// rule's start up to 2037. Every zone a calendar program writes changes by
// yearly rules ("the last Sunday in March"); any other rule could make that
// expansion endless, and libical takes its time over a yearly rule that
// never meets. So each rule of a zone is checked before any time is read.
void PruefeZonen(icalcomponent *Kalender, qint64 &Aufwand)
{
    int Anzahl = 0;
    for (icalcomponent *Z = icalcomponent_get_first_component(Kalender, ICAL_VTIMEZONE_COMPONENT); Z;
         Z = icalcomponent_get_next_component(Kalender, ICAL_VTIMEZONE_COMPONENT)) {
        if (++Anzahl > HoechstensZonen)
            Refuse(QStringLiteral("Sie beschreibt mehr als %1 Zeitzonen.").arg(HoechstensZonen));
        icalproperty *Tzid = icalcomponent_get_first_property(Z, ICAL_TZID_PROPERTY);
        const QString Name = Tzid ? Text(icalproperty_get_tzid(Tzid)) : QString();
        const auto Falsch = [&Name](const QString &Grund) {
            Refuse(QStringLiteral("Die Zeitzone „%1“ der Datei ist fehlerhaft beschrieben: %2").arg(Name, Grund));
        };
        int Wechsel = 0;
        for (icalcomponent *W = icalcomponent_get_first_component(Z, ICAL_ANY_COMPONENT); W;
             W = icalcomponent_get_next_component(Z, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind Art = icalcomponent_isa(W);
            if (Art != ICAL_XSTANDARD_COMPONENT && Art != ICAL_XDAYLIGHT_COMPONENT)
                continue;
            ++Wechsel;
            icalproperty *Start = icalcomponent_get_first_property(W, ICAL_DTSTART_PROPERTY);
            const icaltimetype Beginn = Start ? icalproperty_get_dtstart(Start) : icaltime_null_time();
            if (!Start || !QDate::isValid(Beginn.year, Beginn.month, Beginn.day)
                || !QTime::isValid(Beginn.hour, Beginn.minute, qMin(Beginn.second, 59)) || Beginn.year > LetztesJahr)
                Falsch(QStringLiteral("Ein Wechsel hat keinen gültigen Beginn (DTSTART)."));
            for (icalproperty *P = icalcomponent_get_first_property(W, ICAL_RRULE_PROPERTY); P;
                 P = icalcomponent_get_next_property(W, ICAL_RRULE_PROPERTY)) {
                icalrecurrencetype R = icalproperty_get_rrule(P);
                char *RegelText = icalproperty_as_ical_string_r(P);
                const QString Regel = Text(RegelText).trimmed();
                icalmemory_free_buffer(RegelText);
                if (R.freq != ICAL_YEARLY_RECURRENCE || R.by_second[0] != ICAL_RECURRENCE_ARRAY_MAX
                    || R.by_minute[0] != ICAL_RECURRENCE_ARRAY_MAX || R.by_hour[0] != ICAL_RECURRENCE_ARRAY_MAX
                    || R.by_week_no[0] != ICAL_RECURRENCE_ARRAY_MAX || R.by_set_pos[0] != ICAL_RECURRENCE_ARRAY_MAX)
                    Falsch(QStringLiteral("„%1“ ist keine jährliche Umstellung.").arg(Regel));
                // Whether the rule meets at all, looked for over two cycles of weekdays and leap years.
                R.count = 0;
                R.until = icaltime_null_time();
                TRegelLauf Lauf;
                Lauf.Beginn = Naiv(Beginn);
                Lauf.Ab = Lauf.Beginn;
                Lauf.Ende = Lauf.Beginn.addYears(56);
                struct TGetroffen
                {
                };
                bool Trifft = false;
                try {
                    const TRegelErgebnis Ergebnis = Wiederhole(R, Lauf, Aufwand, [](const QDateTime &) { throw TGetroffen(); });
                    if (Ergebnis == TRegelErgebnis::Unlesbar)
                        Falsch(QStringLiteral("„%1“ ist nicht lesbar.").arg(Regel));
                    if (Ergebnis == TRegelErgebnis::ZuAufwendig)
                        Refuse(QStringLiteral("Ihre Zeitzonen sind zu aufwendig beschrieben."));
                } catch (const TGetroffen &) {
                    Trifft = true;
                }
                if (!Trifft)
                    Falsch(QStringLiteral("„%1“ trifft auf keinen Tag.").arg(Regel));
            }
        }
        if (Wechsel == 0)
            Falsch(QStringLiteral("Sie nennt weder Normal- noch Sommerzeit."));
    }
}

bool Abgesagt(icalcomponent *Ev)
{
    return icalcomponent_get_status(Ev) == ICAL_STATUS_CANCELLED;
}

void LiesKalender(icalcomponent *Kalender, const QDate &Von, const QDate &Bis, qint64 &Aufwand,
                  std::vector<TKalenderVorkommen> &Ergebnis)
{
    PruefeZonen(Kalender, Aufwand);
    // Occurrences a single event of the same UID replaces (RECURRENCE-ID).
    std::map<QString, QSet<QString>> Ersetzt;
    std::vector<TEreignis> Einzelne, Serien;
    for (icalcomponent *Ev = icalcomponent_get_first_component(Kalender, ICAL_VEVENT_COMPONENT); Ev;
         Ev = icalcomponent_get_next_component(Kalender, ICAL_VEVENT_COMPONENT)) {
        TEreignis E = Lies(Ev, Kalender);
        if (icalproperty *Rid = icalcomponent_get_first_property(Ev, ICAL_RECURRENCEID_PROPERTY)) {
            const QString Schl = Schluessel(Zeit(Rid, icalproperty_get_recurrenceid(Rid), Kalender, Ev));
            Ersetzt[E.UID].insert(Schl);
            if (!Abgesagt(Ev)) {
                TKalenderVorkommen V = Vorkommen(E, E.Beginn, Schl);
                if (Beruehrt(V, Von, Bis))
                    Aufnehmen(Ergebnis, std::move(V), Ev);
            }
            continue;
        }
        if (Abgesagt(Ev))
            continue;
        const bool Serie = icalcomponent_get_first_property(Ev, ICAL_RRULE_PROPERTY)
                           || icalcomponent_get_first_property(Ev, ICAL_RDATE_PROPERTY);
        (Serie ? Serien : Einzelne).push_back(E);
    }
    for (const TEreignis &E : Einzelne) {
        TKalenderVorkommen V = Vorkommen(E, E.Beginn, QString());
        if (Beruehrt(V, Von, Bis))
            Aufnehmen(Ergebnis, std::move(V), E.Ev);
    }
    for (const TEreignis &E : Serien)
        Erweitere(E, Kalender, Von, Bis, Ersetzt[E.UID], Aufwand, Ergebnis);
}

// The first and the last line that is not blank, trimmed; found from either
// end without splitting the text.
QStringView ErsteZeile(const QString &T)
{
    for (qsizetype Anfang = 0; Anfang < T.size();) {
        qsizetype Ende = T.indexOf(u'\n', Anfang);
        if (Ende < 0)
            Ende = T.size();
        const QStringView Zeile = QStringView(T).mid(Anfang, Ende - Anfang).trimmed();
        if (!Zeile.isEmpty())
            return Zeile;
        Anfang = Ende + 1;
    }
    return {};
}

QStringView LetzteZeile(const QString &T)
{
    for (qsizetype Ende = T.size(); Ende > 0;) {
        const qsizetype Anfang = T.lastIndexOf(u'\n', Ende - 1) + 1;
        const QStringView Zeile = QStringView(T).mid(Anfang, Ende - Anfang).trimmed();
        if (!Zeile.isEmpty())
            return Zeile;
        Ende = Anfang - 1;
    }
    return {};
}

} // namespace

EKalenderFehler::EKalenderFehler(const QString &Meldung) : std::runtime_error(Meldung.toStdString()), FMeldung(Meldung) {}

TRegelErgebnis KalenderRegel(const QString &Regel, const TRegelLauf &Lauf, qint64 &Aufwand,
                             const std::function<void(const QDateTime &)> &Nimm)
{
    PraxisZoneComponent();  // sets the parser's error mode once
    const icalrecurrencetype R = icalrecurrencetype_from_string(Regel.toUtf8().constData());
    TRegelLauf Gang = Lauf;
    // An UNTIL of the text is taken on the start's clock unless the caller placed it.
    if (!Gang.Bis && !icaltime_is_null_time(R.until))
        Gang.Bis = QDateTime(QDate(R.until.year, R.until.month, R.until.day),
                             R.until.is_date ? QTime(23, 59, 59) : QTime(R.until.hour, R.until.minute, R.until.second),
                             Qt::UTC);
    return Wiederhole(R, Gang, Aufwand, Nimm);
}

QString TerminUID(int EinzelterminID, const QString &Kennung)
{
    return QStringLiteral("einzeltermin-%1-%2@keloprofessional").arg(EinzelterminID).arg(Kennung);
}

QByteArray KalenderText(const std::vector<TKalenderExport> &Termine, bool DiagnoseUndNotiz, const QDateTime &Stamp,
                        const QString &Kennung)
{
    PraxisZoneComponent();  // sets the parser's error mode once
    TComponentPtr Kalender(icalcomponent_new_vcalendar());
    icalcomponent_add_property(Kalender.get(), icalproperty_new_prodid("-//KeloProfessional//Terminkalender//DE"));
    icalcomponent_add_property(Kalender.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(Kalender.get(), icalproperty_new_calscale("GREGORIAN"));
    icalcomponent_add_property(Kalender.get(), icalproperty_new_method(ICAL_METHOD_PUBLISH));

    const QDateTime Utc = Stamp.toUTC();
    icaltimetype StampZeit = WandZeit(Utc.date(), Utc.time());
    StampZeit.zone = icaltimezone_get_utc_timezone();

    bool BrauchtZone = false;
    std::vector<icalcomponent *> Ereignisse;
    for (const TKalenderExport &E : Termine)
        if (E.Termin.BeginnDatum.isValid())
            Ereignisse.push_back(Ereignis(E, DiagnoseUndNotiz, StampZeit, Kennung, BrauchtZone));
    if (BrauchtZone)
        icalcomponent_add_component(Kalender.get(), icalcomponent_new_clone(PraxisZoneComponent()));
    for (icalcomponent *Ev : Ereignisse)
        icalcomponent_add_component(Kalender.get(), Ev);

    char *Roh = icalcomponent_as_ical_string_r(Kalender.get());
    QByteArray Ergebnis(Roh);
    icalmemory_free_buffer(Roh);
    return Ergebnis;
}

namespace {

std::vector<TKalenderVorkommen> LeseKalenderText(const QByteArray &Roh, const QDate &Von, const QDate &Bis)
{
    PraxisZoneComponent();
    if (Roh.size() > KalenderHoechstgroesse)
        Refuse(QStringLiteral("Sie ist größer als %1 MB. Exportieren Sie im Programm, aus dem sie stammt, nur die Zeit, "
                              "die Sie brauchen.")
                   .arg(KalenderHoechstgroesse / (1024 * 1024)));
    QStringDecoder Utf8(QStringDecoder::Utf8);
    QString Inhalt = Utf8.decode(Roh);
    if (Utf8.hasError())
        Refuse(QStringLiteral("Sie ist nicht in UTF-8 geschrieben. Speichern Sie sie im Programm, aus dem sie stammt, "
                              "als UTF-8 oder exportieren Sie sie dort neu."));
    // libical reads a C string: whatever follows a zero byte would be lost without a word.
    if (Inhalt.contains(QChar(0)))
        Refuse(QStringLiteral("Sie enthält Nullzeichen und ist damit keine Textdatei."));
    if (Inhalt.startsWith(QChar(0xFEFF)))
        Inhalt.remove(0, 1);
    if (ErsteZeile(Inhalt).compare(QStringLiteral("BEGIN:VCALENDAR"), Qt::CaseInsensitive) != 0)
        Refuse(QStringLiteral("Sie ist keine iCalendar-Datei (sie beginnt nicht mit „BEGIN:VCALENDAR“)."));
    // A file cut off in transfer still parses as far as it goes; only its
    // closing line shows that nothing is missing.
    if (LetzteZeile(Inhalt).compare(QStringLiteral("END:VCALENDAR"), Qt::CaseInsensitive) != 0)
        Refuse(QStringLiteral("Sie ist unvollständig (das abschließende „END:VCALENDAR“ fehlt)."));
    const TRohKomponente Struktur = RohStruktur(Inhalt);

    const QByteArray Text = Gefaltet(Inhalt).toUtf8();
    Inhalt.clear();
    TComponentPtr Wurzel(icalparser_parse_string(Text.constData()));
    if (!Wurzel)
        Refuse(QStringLiteral("Sie ist nicht lesbar."));
    std::vector<icalcomponent *> Kalender;
    const icalcomponent_kind Art = icalcomponent_isa(Wurzel.get());
    if (Art == ICAL_VCALENDAR_COMPONENT) {
        Kalender.push_back(Wurzel.get());
    } else if (Art == ICAL_XROOT_COMPONENT) {
        for (icalcomponent *K = icalcomponent_get_first_component(Wurzel.get(), ICAL_VCALENDAR_COMPONENT); K;
             K = icalcomponent_get_next_component(Wurzel.get(), ICAL_VCALENDAR_COMPONENT))
            Kalender.push_back(K);
    }
    if (Kalender.empty())
        Refuse(QStringLiteral("Sie ist keine iCalendar-Datei (sie enthält keinen Kalender)."));
    PruefeVollstaendig(Kalender, Struktur);

    std::vector<TKalenderVorkommen> Ergebnis;
    qint64 Aufwand = KalenderAufwand;
    for (icalcomponent *K : Kalender)
        LiesKalender(K, Von, Bis, Aufwand, Ergebnis);
    std::stable_sort(Ergebnis.begin(), Ergebnis.end(), [](const TKalenderVorkommen &A, const TKalenderVorkommen &B) {
        return std::tie(A.BeginnDatum, A.BeginnUhrzeit) < std::tie(B.BeginnDatum, B.BeginnUhrzeit);
    });
    return Ergebnis;
}

} // namespace

std::vector<TKalenderVorkommen> LeseKalender(const QByteArray &Roh, const QDate &Von, const QDate &Bis,
                                             const QString &Dateiname)
{
    try {
        return LeseKalenderText(Roh, Von, Bis);
    } catch (const EKalenderFehler &Fehler) {
        throw EKalenderFehler(KalenderdateiAbgelehnt(Dateiname, Fehler.Meldung()));
    }
}

QString KalenderdateiAbgelehnt(const QString &Dateiname, const QString &Grund)
{
    if (Dateiname.isEmpty())
        return QStringLiteral("Die Kalenderdatei wurde nicht eingelesen. %1").arg(Grund);
    return QStringLiteral("Die Kalenderdatei „%1“ wurde nicht eingelesen. %2").arg(Dateiname, Grund);
}

void SpeichereKalenderdatei(const QString &FileName, const QByteArray &Text)
{
    QSaveFile Datei(FileName);
    if (!Datei.open(QIODevice::WriteOnly) || Datei.write(Text) != Text.size() || !Datei.commit())
        Refuse(QStringLiteral("Die Kalenderdatei „%1“ konnte nicht geschrieben werden: %2")
                   .arg(QFileInfo(FileName).fileName(), Datei.errorString()));
}

// Outlook and Exchange name a zone by its Windows name and do not always
// describe it in the file (an invitation sent by an Exchange server, a booking
// portal writing in Outlook's manner). The zone each stands for, as the
// Unicode CLDR maps them (territory "001").
const std::vector<std::pair<QString, QString>> &WindowsZonen()
{
    static const std::vector<std::pair<QString, QString>> Liste = {
        {QStringLiteral("Dateline Standard Time"), QStringLiteral("Etc/GMT+12")},
        {QStringLiteral("UTC-11"), QStringLiteral("Etc/GMT+11")},
        {QStringLiteral("Aleutian Standard Time"), QStringLiteral("America/Adak")},
        {QStringLiteral("Hawaiian Standard Time"), QStringLiteral("Pacific/Honolulu")},
        {QStringLiteral("Marquesas Standard Time"), QStringLiteral("Pacific/Marquesas")},
        {QStringLiteral("Alaskan Standard Time"), QStringLiteral("America/Anchorage")},
        {QStringLiteral("UTC-09"), QStringLiteral("Etc/GMT+9")},
        {QStringLiteral("Pacific Standard Time (Mexico)"), QStringLiteral("America/Tijuana")},
        {QStringLiteral("UTC-08"), QStringLiteral("Etc/GMT+8")},
        {QStringLiteral("Pacific Standard Time"), QStringLiteral("America/Los_Angeles")},
        {QStringLiteral("US Mountain Standard Time"), QStringLiteral("America/Phoenix")},
        {QStringLiteral("Mountain Standard Time (Mexico)"), QStringLiteral("America/Mazatlan")},
        {QStringLiteral("Mountain Standard Time"), QStringLiteral("America/Denver")},
        {QStringLiteral("Central America Standard Time"), QStringLiteral("America/Guatemala")},
        {QStringLiteral("Central Standard Time"), QStringLiteral("America/Chicago")},
        {QStringLiteral("Easter Island Standard Time"), QStringLiteral("Pacific/Easter")},
        {QStringLiteral("Central Standard Time (Mexico)"), QStringLiteral("America/Mexico_City")},
        {QStringLiteral("Canada Central Standard Time"), QStringLiteral("America/Regina")},
        {QStringLiteral("SA Pacific Standard Time"), QStringLiteral("America/Bogota")},
        {QStringLiteral("Eastern Standard Time (Mexico)"), QStringLiteral("America/Cancun")},
        {QStringLiteral("Eastern Standard Time"), QStringLiteral("America/New_York")},
        {QStringLiteral("Haiti Standard Time"), QStringLiteral("America/Port-au-Prince")},
        {QStringLiteral("Cuba Standard Time"), QStringLiteral("America/Havana")},
        {QStringLiteral("US Eastern Standard Time"), QStringLiteral("America/Indiana/Indianapolis")},
        {QStringLiteral("Turks And Caicos Standard Time"), QStringLiteral("America/Grand_Turk")},
        {QStringLiteral("Paraguay Standard Time"), QStringLiteral("America/Asuncion")},
        {QStringLiteral("Atlantic Standard Time"), QStringLiteral("America/Halifax")},
        {QStringLiteral("Venezuela Standard Time"), QStringLiteral("America/Caracas")},
        {QStringLiteral("Central Brazilian Standard Time"), QStringLiteral("America/Cuiaba")},
        {QStringLiteral("SA Western Standard Time"), QStringLiteral("America/La_Paz")},
        {QStringLiteral("Pacific SA Standard Time"), QStringLiteral("America/Santiago")},
        {QStringLiteral("Newfoundland Standard Time"), QStringLiteral("America/St_Johns")},
        {QStringLiteral("Tocantins Standard Time"), QStringLiteral("America/Araguaina")},
        {QStringLiteral("E. South America Standard Time"), QStringLiteral("America/Sao_Paulo")},
        {QStringLiteral("SA Eastern Standard Time"), QStringLiteral("America/Cayenne")},
        {QStringLiteral("Argentina Standard Time"), QStringLiteral("America/Argentina/Buenos_Aires")},
        {QStringLiteral("Greenland Standard Time"), QStringLiteral("America/Nuuk")},
        {QStringLiteral("Montevideo Standard Time"), QStringLiteral("America/Montevideo")},
        {QStringLiteral("Magallanes Standard Time"), QStringLiteral("America/Punta_Arenas")},
        {QStringLiteral("Saint Pierre Standard Time"), QStringLiteral("America/Miquelon")},
        {QStringLiteral("Bahia Standard Time"), QStringLiteral("America/Bahia")},
        {QStringLiteral("UTC-02"), QStringLiteral("Etc/GMT+2")},
        {QStringLiteral("Mid-Atlantic Standard Time"), QStringLiteral("Etc/GMT+2")},
        {QStringLiteral("Azores Standard Time"), QStringLiteral("Atlantic/Azores")},
        {QStringLiteral("Cape Verde Standard Time"), QStringLiteral("Atlantic/Cape_Verde")},
        {QStringLiteral("UTC"), QStringLiteral("Etc/UTC")},
        {QStringLiteral("GMT Standard Time"), QStringLiteral("Europe/London")},
        {QStringLiteral("Greenwich Standard Time"), QStringLiteral("Atlantic/Reykjavik")},
        {QStringLiteral("Sao Tome Standard Time"), QStringLiteral("Africa/Sao_Tome")},
        {QStringLiteral("Morocco Standard Time"), QStringLiteral("Africa/Casablanca")},
        {QStringLiteral("W. Europe Standard Time"), QStringLiteral("Europe/Berlin")},
        {QStringLiteral("Central Europe Standard Time"), QStringLiteral("Europe/Budapest")},
        {QStringLiteral("Romance Standard Time"), QStringLiteral("Europe/Paris")},
        {QStringLiteral("Central European Standard Time"), QStringLiteral("Europe/Warsaw")},
        {QStringLiteral("W. Central Africa Standard Time"), QStringLiteral("Africa/Lagos")},
        {QStringLiteral("Jordan Standard Time"), QStringLiteral("Asia/Amman")},
        {QStringLiteral("GTB Standard Time"), QStringLiteral("Europe/Bucharest")},
        {QStringLiteral("Middle East Standard Time"), QStringLiteral("Asia/Beirut")},
        {QStringLiteral("Egypt Standard Time"), QStringLiteral("Africa/Cairo")},
        {QStringLiteral("E. Europe Standard Time"), QStringLiteral("Europe/Chisinau")},
        {QStringLiteral("Syria Standard Time"), QStringLiteral("Asia/Damascus")},
        {QStringLiteral("West Bank Standard Time"), QStringLiteral("Asia/Hebron")},
        {QStringLiteral("South Africa Standard Time"), QStringLiteral("Africa/Johannesburg")},
        {QStringLiteral("FLE Standard Time"), QStringLiteral("Europe/Kyiv")},
        {QStringLiteral("Israel Standard Time"), QStringLiteral("Asia/Jerusalem")},
        {QStringLiteral("South Sudan Standard Time"), QStringLiteral("Africa/Juba")},
        {QStringLiteral("Kaliningrad Standard Time"), QStringLiteral("Europe/Kaliningrad")},
        {QStringLiteral("Sudan Standard Time"), QStringLiteral("Africa/Khartoum")},
        {QStringLiteral("Libya Standard Time"), QStringLiteral("Africa/Tripoli")},
        {QStringLiteral("Namibia Standard Time"), QStringLiteral("Africa/Windhoek")},
        {QStringLiteral("Arabic Standard Time"), QStringLiteral("Asia/Baghdad")},
        {QStringLiteral("Turkey Standard Time"), QStringLiteral("Europe/Istanbul")},
        {QStringLiteral("Arab Standard Time"), QStringLiteral("Asia/Riyadh")},
        {QStringLiteral("Belarus Standard Time"), QStringLiteral("Europe/Minsk")},
        {QStringLiteral("Russian Standard Time"), QStringLiteral("Europe/Moscow")},
        {QStringLiteral("E. Africa Standard Time"), QStringLiteral("Africa/Nairobi")},
        {QStringLiteral("Volgograd Standard Time"), QStringLiteral("Europe/Volgograd")},
        {QStringLiteral("Iran Standard Time"), QStringLiteral("Asia/Tehran")},
        {QStringLiteral("Arabian Standard Time"), QStringLiteral("Asia/Dubai")},
        {QStringLiteral("Astrakhan Standard Time"), QStringLiteral("Europe/Astrakhan")},
        {QStringLiteral("Azerbaijan Standard Time"), QStringLiteral("Asia/Baku")},
        {QStringLiteral("Russia Time Zone 3"), QStringLiteral("Europe/Samara")},
        {QStringLiteral("Mauritius Standard Time"), QStringLiteral("Indian/Mauritius")},
        {QStringLiteral("Saratov Standard Time"), QStringLiteral("Europe/Saratov")},
        {QStringLiteral("Georgian Standard Time"), QStringLiteral("Asia/Tbilisi")},
        {QStringLiteral("Caucasus Standard Time"), QStringLiteral("Asia/Yerevan")},
        {QStringLiteral("Afghanistan Standard Time"), QStringLiteral("Asia/Kabul")},
        {QStringLiteral("West Asia Standard Time"), QStringLiteral("Asia/Tashkent")},
        {QStringLiteral("Ekaterinburg Standard Time"), QStringLiteral("Asia/Yekaterinburg")},
        {QStringLiteral("Pakistan Standard Time"), QStringLiteral("Asia/Karachi")},
        {QStringLiteral("Qyzylorda Standard Time"), QStringLiteral("Asia/Qyzylorda")},
        {QStringLiteral("India Standard Time"), QStringLiteral("Asia/Kolkata")},
        {QStringLiteral("Sri Lanka Standard Time"), QStringLiteral("Asia/Colombo")},
        {QStringLiteral("Nepal Standard Time"), QStringLiteral("Asia/Kathmandu")},
        {QStringLiteral("Central Asia Standard Time"), QStringLiteral("Asia/Almaty")},
        {QStringLiteral("Bangladesh Standard Time"), QStringLiteral("Asia/Dhaka")},
        {QStringLiteral("Omsk Standard Time"), QStringLiteral("Asia/Omsk")},
        {QStringLiteral("Myanmar Standard Time"), QStringLiteral("Asia/Yangon")},
        {QStringLiteral("SE Asia Standard Time"), QStringLiteral("Asia/Bangkok")},
        {QStringLiteral("Altai Standard Time"), QStringLiteral("Asia/Barnaul")},
        {QStringLiteral("W. Mongolia Standard Time"), QStringLiteral("Asia/Hovd")},
        {QStringLiteral("North Asia Standard Time"), QStringLiteral("Asia/Krasnoyarsk")},
        {QStringLiteral("N. Central Asia Standard Time"), QStringLiteral("Asia/Novosibirsk")},
        {QStringLiteral("Tomsk Standard Time"), QStringLiteral("Asia/Tomsk")},
        {QStringLiteral("China Standard Time"), QStringLiteral("Asia/Shanghai")},
        {QStringLiteral("North Asia East Standard Time"), QStringLiteral("Asia/Irkutsk")},
        {QStringLiteral("Singapore Standard Time"), QStringLiteral("Asia/Singapore")},
        {QStringLiteral("W. Australia Standard Time"), QStringLiteral("Australia/Perth")},
        {QStringLiteral("Taipei Standard Time"), QStringLiteral("Asia/Taipei")},
        {QStringLiteral("Ulaanbaatar Standard Time"), QStringLiteral("Asia/Ulaanbaatar")},
        {QStringLiteral("Aus Central W. Standard Time"), QStringLiteral("Australia/Eucla")},
        {QStringLiteral("Transbaikal Standard Time"), QStringLiteral("Asia/Chita")},
        {QStringLiteral("Tokyo Standard Time"), QStringLiteral("Asia/Tokyo")},
        {QStringLiteral("North Korea Standard Time"), QStringLiteral("Asia/Pyongyang")},
        {QStringLiteral("Korea Standard Time"), QStringLiteral("Asia/Seoul")},
        {QStringLiteral("Yakutsk Standard Time"), QStringLiteral("Asia/Yakutsk")},
        {QStringLiteral("Cen. Australia Standard Time"), QStringLiteral("Australia/Adelaide")},
        {QStringLiteral("AUS Central Standard Time"), QStringLiteral("Australia/Darwin")},
        {QStringLiteral("E. Australia Standard Time"), QStringLiteral("Australia/Brisbane")},
        {QStringLiteral("AUS Eastern Standard Time"), QStringLiteral("Australia/Sydney")},
        {QStringLiteral("West Pacific Standard Time"), QStringLiteral("Pacific/Port_Moresby")},
        {QStringLiteral("Tasmania Standard Time"), QStringLiteral("Australia/Hobart")},
        {QStringLiteral("Vladivostok Standard Time"), QStringLiteral("Asia/Vladivostok")},
        {QStringLiteral("Lord Howe Standard Time"), QStringLiteral("Australia/Lord_Howe")},
        {QStringLiteral("Bougainville Standard Time"), QStringLiteral("Pacific/Bougainville")},
        {QStringLiteral("Russia Time Zone 10"), QStringLiteral("Asia/Srednekolymsk")},
        {QStringLiteral("Magadan Standard Time"), QStringLiteral("Asia/Magadan")},
        {QStringLiteral("Norfolk Standard Time"), QStringLiteral("Pacific/Norfolk")},
        {QStringLiteral("Sakhalin Standard Time"), QStringLiteral("Asia/Sakhalin")},
        {QStringLiteral("Central Pacific Standard Time"), QStringLiteral("Pacific/Guadalcanal")},
        {QStringLiteral("Russia Time Zone 11"), QStringLiteral("Asia/Kamchatka")},
        {QStringLiteral("New Zealand Standard Time"), QStringLiteral("Pacific/Auckland")},
        {QStringLiteral("UTC+12"), QStringLiteral("Etc/GMT-12")},
        {QStringLiteral("Fiji Standard Time"), QStringLiteral("Pacific/Fiji")},
        {QStringLiteral("Chatham Islands Standard Time"), QStringLiteral("Pacific/Chatham")},
        {QStringLiteral("UTC+13"), QStringLiteral("Etc/GMT-13")},
        {QStringLiteral("Tonga Standard Time"), QStringLiteral("Pacific/Tongatapu")},
        {QStringLiteral("Samoa Standard Time"), QStringLiteral("Pacific/Apia")},
        {QStringLiteral("Line Islands Standard Time"), QStringLiteral("Pacific/Kiritimati")},
    };
    return Liste;
}

// --- the practice file -----------------------------------------------------------------------

namespace {

const char *const TermineSpalten =
    "SELECT Einzeltermine.EinzelterminID, Einzeltermine.PatientenID, Einzeltermine.BeginnDatum, "
    "Einzeltermine.BeginnUhrzeit, Einzeltermine.EndDatum, Einzeltermine.EndUhrzeit, Einzeltermine.Farbe, "
    "Einzeltermine.Flag, Einzeltermine.Notiz, Einzeltermine.Referenziert FROM Einzeltermine ";
// An appointment whose stored end lies before its begin still belongs to the day it begins on.
// The last condition changes nothing in the result (an appointment reaching
// into the period began at most the longest stored length before it, and
// one beginning inside it passes as the length is never taken below 0); it
// lets the begin index start near the period instead of at the first
// appointment ever.
const char *const ZeitraumBedingung =
    "WHERE Einzeltermine.BeginnDatum<=:Bis AND (Einzeltermine.EndDatum>=:Von OR Einzeltermine.BeginnDatum>=:Von) "
    "AND Einzeltermine.BeginnDatum>=:Von-Max(0, Coalesce((SELECT Max(Laengste.EndDatum-Laengste.BeginnDatum) "
    "FROM Einzeltermine AS Laengste), 0)) "
    "ORDER BY Einzeltermine.BeginnDatum, Einzeltermine.BeginnUhrzeit, Einzeltermine.EinzelterminID";
const char *const TerminBedingung = "WHERE Einzeltermine.EinzelterminID=:EinzelterminID";
const char *const DiagnosenSql =
    "SELECT Befragungen.Beschreibung FROM Befragungen WHERE Befragungen.EinzelterminID=:EinzelterminID "
    "ORDER BY Befragungen.BefragungsID";

// Kept beside the practice's tables, made by the first import or export.
const char *const TabellenSql =
    "CREATE TABLE IF NOT EXISTS Kalenderimporte (EinzelterminID INTEGER NOT NULL, UID TEXT NOT NULL, "
    "Vorkommen TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS Kalenderimporte_UID ON Kalenderimporte (UID, Vorkommen);"
    "CREATE TABLE IF NOT EXISTS Kalenderkennung (Kennung TEXT NOT NULL);";

const char *const VorhandenSql =
    "SELECT Kalenderimporte.EinzelterminID FROM Kalenderimporte INNER JOIN Einzeltermine ON "
    "Einzeltermine.EinzelterminID=Kalenderimporte.EinzelterminID WHERE Kalenderimporte.UID=:UID AND "
    "Kalenderimporte.Vorkommen=:Vorkommen";
const char *const VergessenSql = "DELETE FROM Kalenderimporte WHERE Kalenderimporte.UID=:UID AND "
                                 "Kalenderimporte.Vorkommen=:Vorkommen";
const char *const TerminEinfuegenSql =
    "INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, EndUhrzeit, Farbe, Flag, Notiz, "
    "Referenziert) VALUES (Null, :BeginnDatum, :BeginnUhrzeit, :EndDatum, :EndUhrzeit, :Farbe, 0, :Notiz, 0)";
const char *const MerkenSql =
    "INSERT INTO Kalenderimporte (EinzelterminID, UID, Vorkommen) VALUES (:EinzelterminID, :UID, :Vorkommen)";

TEinzelterminData Zeile(TADOQuery &Q)
{
    TEinzelterminData T;
    T.EinzelterminID = Q.FieldByName(QStringLiteral("EinzelterminID"))->AsInteger();
    T.PatientenID = Q.FieldByName(QStringLiteral("PatientenID"))->AsInteger();
    const auto Datum = [&Q](const char *Name) {
        TField *F = Q.FieldByName(QString::fromLatin1(Name));
        return F->IsNull() ? QDate() : F->AsDateTime().date();
    };
    const auto Uhrzeit = [&Q](const char *Name) {
        TField *F = Q.FieldByName(QString::fromLatin1(Name));
        return F->IsNull() ? QTime() : F->AsDateTime().time();
    };
    T.BeginnDatum = Datum("BeginnDatum");
    T.BeginnUhrzeit = Uhrzeit("BeginnUhrzeit");
    T.EndDatum = Datum("EndDatum");
    T.EndUhrzeit = Uhrzeit("EndUhrzeit");
    T.Farbe = Q.FieldByName(QStringLiteral("Farbe"))->AsInteger();
    T.Flag = Q.FieldByName(QStringLiteral("Flag"))->AsInteger();
    T.Notiz = Q.FieldByName(QStringLiteral("Notiz"))->AsString();
    T.Enabled = Q.FieldByName(QStringLiteral("Referenziert"))->AsInteger() == 0;
    return T;
}

} // namespace

TKalenderAustausch::TKalenderAustausch(TADODatenModule &Daten) : FDaten(Daten) {}

std::vector<TKalenderExport> TKalenderAustausch::Lade(const QString &Sql,
                                                      const std::vector<std::pair<QString, QVariant>> &Werte)
{
    std::vector<TKalenderExport> Ergebnis;
    TADOQuery Q(&FDaten.ADOCKeloDaten());
    Q.SetSQL(Sql);
    for (const auto &[Name, Wert] : Werte)
        Q.ParamByName(Name).SetValue(Wert);
    Q.Open();
    for (Q.First(); !Q.Eof(); Q.Next()) {
        TKalenderExport E;
        E.Termin = Zeile(Q);
        Ergebnis.push_back(E);
    }
    Q.Close();

    TADOQuery Diagnosen(&FDaten.ADOCKeloDaten());
    Diagnosen.SetSQL(QString::fromUtf8(DiagnosenSql));
    for (TKalenderExport &E : Ergebnis) {
        if (E.Termin.PatientenID > 0)
            E.Termin.Teilnehmer = FDaten.PatientName(E.Termin.PatientenID);
        Diagnosen.ParamByName("EinzelterminID").SetValue(E.Termin.EinzelterminID);
        Diagnosen.Open();
        for (Diagnosen.First(); !Diagnosen.Eof(); Diagnosen.Next())
            E.Diagnosen << Diagnosen.FieldByName(QStringLiteral("Beschreibung"))->AsString();
        Diagnosen.Close();
    }
    return Ergebnis;
}

std::vector<TKalenderExport> TKalenderAustausch::Zeitraum(const QDate &Von, const QDate &Bis)
{
    TerminIndizesAnlegen(FDaten.ADOCKeloDaten());
    return Lade(QString::fromUtf8(TermineSpalten) + QString::fromUtf8(ZeitraumBedingung),
                {{QStringLiteral("Von"), Von}, {QStringLiteral("Bis"), Bis}});
}

std::vector<TKalenderExport> TKalenderAustausch::Termin(int EinzelterminID)
{
    return Lade(QString::fromUtf8(TermineSpalten) + QString::fromUtf8(TerminBedingung),
                {{QStringLiteral("EinzelterminID"), EinzelterminID}});
}

QByteArray TKalenderAustausch::ZeitraumText(const QDate &Von, const QDate &Bis, bool DiagnoseUndNotiz)
{
    return KalenderText(Zeitraum(Von, Bis), DiagnoseUndNotiz, QDateTime::currentDateTimeUtc(), KalenderKennung());
}

QByteArray TKalenderAustausch::TerminText(int EinzelterminID, bool DiagnoseUndNotiz)
{
    return KalenderText(Termin(EinzelterminID), DiagnoseUndNotiz, QDateTime::currentDateTimeUtc(), KalenderKennung());
}

void TKalenderAustausch::ErzeugeTabellen()
{
    FDaten.ADOCKeloDaten().ExecuteScript(QString::fromUtf8(TabellenSql));
}

QString TKalenderAustausch::KalenderKennung()
{
    TADOConnection &C = FDaten.ADOCKeloDaten();
    TSavepoint Schritt(C);
    ErzeugeTabellen();
    TADOQuery Q(&C);
    Q.SetSQL(QStringLiteral("SELECT Kalenderkennung.Kennung FROM Kalenderkennung"));
    Q.Open();
    QString Kennung = Q.Eof() ? QString() : Q.FieldByName(QStringLiteral("Kennung"))->AsString();
    Q.Close();
    if (Kennung.isEmpty()) {
        // Random, so that two practices exporting into one calendar never share a UID.
        Kennung = QUuid::createUuid().toString(QUuid::WithoutBraces);
        TADOQuery Neu(&C);
        Neu.SetSQL(QStringLiteral("INSERT INTO Kalenderkennung (Kennung) VALUES (:Kennung)"));
        Neu.ParamByName("Kennung").SetValue(Kennung);
        Neu.ExecSQL();
    }
    Schritt.Release();
    return Kennung;
}

TKalenderImport TKalenderAustausch::Importieren(const QString &FileName, const QDate &Von, const QDate &Bis,
                                                const TKalenderRueckfrage &Rueckfrage)
{
    const QString Name = QFileInfo(FileName).fileName();
    QFile Datei(FileName);
    if (!Datei.open(QIODevice::ReadOnly))
        Refuse(QStringLiteral("Die Kalenderdatei „%1“ konnte nicht geöffnet werden: %2").arg(Name, Datei.errorString()));
    // At most one byte more than a calendar may have: a huge file, or a
    // device that never ends, is refused without being read whole.
    const QByteArray Inhalt = Datei.read(KalenderHoechstgroesse + 1);
    if (Datei.error() != QFileDevice::NoError)
        Refuse(QStringLiteral("Die Kalenderdatei „%1“ konnte nicht gelesen werden: %2").arg(Name, Datei.errorString()));
    return ImportiereText(Inhalt, Von, Bis, Name, Rueckfrage);
}

namespace {

QString Zeitraum(const QDate &Von, const QDate &Bis)
{
    if (Von == Bis)
        return KeloDateTime::formatShortDate(Von);
    return KeloDateTime::formatShortDate(Von) + QStringLiteral(" – ") + KeloDateTime::formatShortDate(Bis);
}

// What is unusual about an import: "insgesamt 14.400 Termine für die Zeit …
// (mehr als 5.000 für einen Import); am 09.03.2026 allein 1.440 Termine (mehr
// als 100 an einem Tag), an 6 weiteren Tagen ebenso". Empty when nothing is.
QString Ungewoehnlich(int Anzahl, const std::map<QDate, int> &JeTag, const QDate &Von, const QDate &Bis)
{
    const QLocale Deutsch(QLocale::German);
    QStringList Teile;
    if (Anzahl > KalenderImportGrenze)
        Teile << QStringLiteral("insgesamt %1 Termine für die Zeit %2 (mehr als %3 für einen Import)")
                     .arg(Deutsch.toString(Anzahl), Zeitraum(Von, Bis), Deutsch.toString(KalenderImportGrenze));
    QDate Voll;
    int Meiste = 0, Volle = 0;
    for (const auto &[Tag, Termine] : JeTag) {
        if (Termine <= KalenderTagesGrenze)
            continue;
        ++Volle;
        if (Termine > Meiste) {
            Meiste = Termine;
            Voll = Tag;
        }
    }
    if (Volle > 0) {
        QString Tag = QStringLiteral("am %1 allein %2 Termine (mehr als %3 an einem Tag)")
                          .arg(KeloDateTime::formatShortDate(Voll), Deutsch.toString(Meiste),
                               Deutsch.toString(KalenderTagesGrenze));
        if (Volle == 2)
            Tag += QStringLiteral(", an einem weiteren Tag ebenso");
        else if (Volle > 2)
            Tag += QStringLiteral(", an %1 weiteren Tagen ebenso").arg(Deutsch.toString(Volle - 1));
        Teile << Tag;
    }
    return Teile.join(QStringLiteral("; "));
}

} // namespace

TKalenderImport TKalenderAustausch::ImportiereText(const QByteArray &Text, const QDate &Von, const QDate &Bis,
                                                   const QString &Dateiname, const TKalenderRueckfrage &Rueckfrage)
{
    // The whole file is read and checked before the first row is written.
    const std::vector<TKalenderVorkommen> Liste = LeseKalender(Text, Von, Bis, Dateiname);

    // What the import would add, in all and per day, before anything is
    // written: a file that brings unusually many asks first (or is refused
    // when nobody can be asked), and "No" stores nothing.
    {
        TSavepoint Schritt(FDaten.ADOCKeloDaten());
        ErzeugeTabellen();
        Schritt.Release();
    }
    int Anzahl = 0;
    std::map<QDate, int> JeTag;
    {
        TADOQuery Vorhanden(&FDaten.ADOCKeloDaten());
        Vorhanden.SetSQL(QString::fromUtf8(VorhandenSql));
        for (const TKalenderVorkommen &V : Liste) {
            Vorhanden.ParamByName("UID").SetValue(V.UID);
            Vorhanden.ParamByName("Vorkommen").SetValue(V.Vorkommen);
            Vorhanden.Open();
            const bool Schon = !Vorhanden.Eof();
            Vorhanden.Close();
            if (!Schon) {
                ++Anzahl;
                ++JeTag[V.BeginnDatum];
            }
        }
    }
    if (const QString Grund = Ungewoehnlich(Anzahl, JeTag, Von, Bis); !Grund.isEmpty()) {
        const QString Name = Dateiname.isEmpty() ? QString() : QStringLiteral(" „%1“").arg(Dateiname);
        if (!Rueckfrage)
            Refuse(QStringLiteral("Die Kalenderdatei%1 wurde nicht eingelesen. Sie bringt ungewöhnlich viele Termine: "
                                  "%2. Meist ist dann eine Wiederholungsregel fehlerhaft.")
                       .arg(Name, Grund));
        if (!Rueckfrage(QStringLiteral("Die Kalenderdatei%1 bringt ungewöhnlich viele Termine: %2. Meist ist dann eine "
                                       "Wiederholungsregel fehlerhaft.\n\nSollen die Termine trotzdem eingelesen "
                                       "werden? Bei „Nein“ wird nichts eingelesen.")
                            .arg(Name, Grund))) {
            TKalenderImport Abgelehnt;
            Abgelehnt.Abgelehnt = true;
            return Abgelehnt;
        }
    }

    int Farbe = DefaultTerminfarbe;
    {
        TStdRegistry Registry(FDaten.SettingsFile());
        if (Registry.OpenKey(QStringLiteral("Parameter"), false))
            Farbe = Registry.ReadIntegerDef(QStringLiteral("Terminfarbe"), DefaultTerminfarbe);
    }

    TKalenderImport Ergebnis;
    TADOConnection &C = FDaten.ADOCKeloDaten();
    TSavepoint Alles(C);
    ErzeugeTabellen();
    TADOQuery Vorhanden(&C), Vergessen(&C), Einfuegen(&C), Merken(&C);
    Vorhanden.SetSQL(QString::fromUtf8(VorhandenSql));
    Vergessen.SetSQL(QString::fromUtf8(VergessenSql));
    Einfuegen.SetSQL(QString::fromUtf8(TerminEinfuegenSql));
    Merken.SetSQL(QString::fromUtf8(MerkenSql));
    for (const TKalenderVorkommen &V : Liste) {
        Vorhanden.ParamByName("UID").SetValue(V.UID);
        Vorhanden.ParamByName("Vorkommen").SetValue(V.Vorkommen);
        Vorhanden.Open();
        const bool Schon = !Vorhanden.Eof();
        Vorhanden.Close();
        if (Schon) {
            ++Ergebnis.Vorhanden;
            continue;
        }
        // The appointment of an earlier import was deleted since: this import brings it back.
        Vergessen.ParamByName("UID").SetValue(V.UID);
        Vergessen.ParamByName("Vorkommen").SetValue(V.Vorkommen);
        Vergessen.ExecSQL();

        Einfuegen.ParamByName("BeginnDatum").SetValue(V.BeginnDatum);
        Einfuegen.ParamByName("BeginnUhrzeit").SetValue(V.BeginnUhrzeit);
        Einfuegen.ParamByName("EndDatum").SetValue(V.EndDatum);
        Einfuegen.ParamByName("EndUhrzeit").SetValue(V.EndUhrzeit);
        Einfuegen.ParamByName("Farbe").SetValue(Farbe);
        Einfuegen.ParamByName("Notiz").SetValue(V.Notiz);
        Einfuegen.ExecSQL();
        const int ID = int(Einfuegen.LastInsertId());

        Merken.ParamByName("EinzelterminID").SetValue(ID);
        Merken.ParamByName("UID").SetValue(V.UID);
        Merken.ParamByName("Vorkommen").SetValue(V.Vorkommen);
        Merken.ExecSQL();

        TEinzelterminData T;
        T.EinzelterminID = ID;
        T.BeginnDatum = V.BeginnDatum;
        T.BeginnUhrzeit = V.BeginnUhrzeit;
        T.EndDatum = V.EndDatum;
        T.EndUhrzeit = V.EndUhrzeit;
        T.Farbe = Farbe;
        T.Notiz = V.Notiz;
        Ergebnis.Termine.push_back(T);
    }
    Alles.Release();
    return Ergebnis;
}
