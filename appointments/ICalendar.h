#pragma once

#include "core/KeloMessages.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class TADODatenModule;

// Appointments as iCalendar files (RFC 5545), read and written through
// libical, so that the practice's calendar can be seen in other calendar
// programs and holidays or absences kept elsewhere can be brought in.
//
//   TKalenderAustausch Austausch(Daten);
//   QByteArray Ics = Austausch.ZeitraumText(Von, Bis, /*DiagnoseUndNotiz=*/false);
//   SpeichereKalenderdatei(Datei, Ics);                    // EKalenderFehler on failure
//   TKalenderImport Neu = Austausch.Importieren(Datei, Von, Bis, Rueckfrage);
//   if (!Neu.Abgelehnt)
//       for (TEinzelterminData &Termin : Neu.Termine) ... broadcast 0x1220 ...
//
// What leaves the practice: the time of the appointment and its participant's
// name, marked CLASS:PRIVATE. The note, the descriptions of the interviews
// held at the appointment (the diagnosis) and its purpose go out only when
// the user ticks "Diagnose und Notiz mitgeben": a calendar entry is often
// synchronised to servers and phones the practice does not control.
//
// Times are written as the practice's wall-clock times with TZID
// Europe/Berlin and a VTIMEZONE of the current European rules. Every common
// calendar program (Thunderbird, Outlook, Apple, Google) reads that, a reader
// in another zone still gets the right instant, and the stored time comes
// back exactly, even one that falls into the hour the clocks skip in spring
// (converting to UTC would have to move it). An appointment from 00:00 to
// 23:59 is written as an all-day event, which is how such a day is imported.
//
// Importing: the events of a file that touch the given days become
// appointments without participant; recurring events are expanded to single
// appointments within those days only. Which event and which occurrence an
// appointment came from is kept in the practice file (table
// "Kalenderimporte"), so importing the same file again adds nothing twice.
// Times of other zones are read as RFC 5545 reads them (a time the clocks
// pass twice is the first, one they skip has the offset before the gap);
// zones named the Windows way ("W. Europe Standard Time") are known without
// their description.
//
// A file comes from outside and must not hurt: it is read whole and checked
// before the first row is written (in one transaction), and a file whose
// events or zones cannot be read whole, or which would cost more than any
// calendar may, is refused with a German message naming it; nothing is
// stored. What is never imported (alarms, to-dos, an empty location) may be
// unreadable. The file's size, the nesting of its parts, its dates, the
// rules of its zones and the work and number of occurrences of its
// recurrence rules are all bounded before libical or the expansion could run
// away; an import that would bring unusually many appointments asks first.

// No import ever stores more appointments than this: a file whose events
// give more for the shown days is refused while it is read, before the
// occurrences beyond are even made.
constexpr int KalenderHoechstzahl = 20000;
// An import that would add more appointments than this, or more than
// KalenderTagesGrenze to one day, asks first (TKalenderRueckfrage); such a
// number is rarely meant and most often a rule gone wrong ("every minute").
constexpr int KalenderImportGrenze = 5000;
constexpr int KalenderTagesGrenze = 100;
// Asks the user whether to import anyway; the question (German) names the
// file, the number and the day. True imports, false stores nothing.
using TKalenderRueckfrage = std::function<bool(const QString &Frage)>;
// A larger file is refused before it is read: libical needs about ten times
// its size in memory. Calendars a practice imports are a small part of it.
constexpr qint64 KalenderHoechstgroesse = 10 * 1024 * 1024;

// Refusal of a file, or a file that could not be written: the text is for the user.
class EKalenderFehler : public std::runtime_error
{
public:
    explicit EKalenderFehler(const QString &Meldung);
    QString Meldung() const { return FMeldung; }

private:
    QString FMeldung;
};

// One appointment as it leaves the practice.
struct TKalenderExport
{
    TEinzelterminData Termin;  // Teilnehmer = the participant's name, empty without one
    QStringList Diagnosen;     // descriptions of the interviews held at the appointment
};

// One occurrence read from a file, in the practice's local time.
struct TKalenderVorkommen
{
    QString UID;        // the event's UID (a made-up stable one when the file has none)
    QString Vorkommen;  // which occurrence of a recurring event: its original start; empty for a single event
    QDate BeginnDatum;
    QTime BeginnUhrzeit;
    QDate EndDatum;
    QTime EndUhrzeit;
    QString Notiz;  // the event's summary (its description when it has none), at most 255 characters
    bool Ganztaegig = false;
};

// The .ics text of the appointments, UTF-8 with CRLF and folded lines.
// Stamp is the DTSTAMP (the moment of the export); Kennung makes the UIDs of
// this practice unique (KalenderKennung).
QByteArray KalenderText(const std::vector<TKalenderExport> &Termine, bool DiagnoseUndNotiz, const QDateTime &Stamp,
                        const QString &Kennung);
// The UID of an appointment: the same for every export of it.
QString TerminUID(int EinzelterminID, const QString &Kennung);

// Every occurrence of the file's events that touches the days Von … Bis,
// ordered by begin. Throws EKalenderFehler for a file that is not a whole,
// readable calendar, or one that would cost more than any calendar may (its
// size, its nesting, dates before 1583 or after 2199, rules of its zones or
// events that would take unbounded work); the message names the file
// (Dateiname, its name without folder) and the reason.
std::vector<TKalenderVorkommen> LeseKalender(const QByteArray &Text, const QDate &Von, const QDate &Bis,
                                             const QString &Dateiname = QString());
// The message for a refused file: "Die Kalenderdatei „…“ wurde nicht eingelesen. <Grund>".
QString KalenderdateiAbgelehnt(const QString &Dateiname, const QString &Grund);

// The Windows zone names Outlook and Exchange write, each with the zone it
// stands for; an event in such a zone is read in it even when the file does
// not describe the zone.
const std::vector<std::pair<QString, QString>> &WindowsZonen();

// The occurrences of a recurrence rule (RFC 5545 3.3.10, "FREQ=WEEKLY;…")
// after its start, in order. Times are wall-clock times of the start's zone,
// given as QDateTime in Qt::UTC. Only occurrences from Ab to Ende are passed
// to Nimm, but a COUNT counts every one since the start (the start being the
// first). Aufwand is the work still allowed (candidate days and times looked
// at); the walk stops with ZuAufwendig when it is used up, so no rule runs
// unbounded, whatever its parts.
struct TRegelLauf
{
    QDateTime Beginn;               // DTSTART
    bool NurTag = false;            // DTSTART is a day without time
    std::optional<QDateTime> Bis;   // UNTIL on the same clock, inclusive
    QDateTime Ab;
    QDateTime Ende;
};
enum class TRegelErgebnis { Fertig, Unlesbar, ZuAufwendig };
TRegelErgebnis KalenderRegel(const QString &Regel, const TRegelLauf &Lauf, qint64 &Aufwand,
                             const std::function<void(const QDateTime &)> &Nimm);

// Writes the file under a temporary name and renames it, so that a failed or
// interrupted export never leaves half a file or destroys an older one.
void SpeichereKalenderdatei(const QString &FileName, const QByteArray &Text);

struct TKalenderImport
{
    std::vector<TEinzelterminData> Termine;  // the appointments stored, with their new keys
    int Vorhanden = 0;  // occurrences skipped because an earlier import stored them already
    bool Abgelehnt = false;  // the user answered the question with No: nothing was stored
};

// The appointments of the practice file as iCalendar, and a file's events
// into it. All SQL with bound parameters.
class TKalenderAustausch
{
public:
    explicit TKalenderAustausch(TADODatenModule &Daten);

    // The appointments that touch the days Von … Bis, ordered by begin.
    std::vector<TKalenderExport> Zeitraum(const QDate &Von, const QDate &Bis);
    // One appointment; empty when it does not exist.
    std::vector<TKalenderExport> Termin(int EinzelterminID);

    QByteArray ZeitraumText(const QDate &Von, const QDate &Bis, bool DiagnoseUndNotiz);
    QByteArray TerminText(int EinzelterminID, bool DiagnoseUndNotiz);

    // The practice's UID part, made once and kept in the practice file.
    QString KalenderKennung();

    // Reads the file and stores its occurrences within Von … Bis as new
    // appointments without participant, in the colour "Terminfarbe". Throws
    // EKalenderFehler (nothing stored) for an unreadable file. An import
    // beyond KalenderImportGrenze or KalenderTagesGrenze asks Rueckfrage
    // first; without one it is refused.
    TKalenderImport Importieren(const QString &FileName, const QDate &Von, const QDate &Bis,
                                const TKalenderRueckfrage &Rueckfrage = {});
    TKalenderImport ImportiereText(const QByteArray &Text, const QDate &Von, const QDate &Bis,
                                   const QString &Dateiname = QString(), const TKalenderRueckfrage &Rueckfrage = {});

private:
    std::vector<TKalenderExport> Lade(const QString &Sql, const std::vector<std::pair<QString, QVariant>> &Werte);
    void ErzeugeTabellen();

    TADODatenModule &FDaten;
};
