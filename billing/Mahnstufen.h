#pragma once

#include <QDate>

#include <array>

// The field states and the reminder level of an invoice on the tab
// "Rechnung", worked out from the invoice and today alone so that the window
// only applies them. The reminder deadlines: a first reminder once today is
// later than the invoice date + 28 days, a second 14 days after the first, a
// third 7 days after the second.
//
//   TMahnzustand z = Mahnzustand(rechnung, KeloDateTime::Today());
//   edtDatumErsteMahnung->setReadOnly(!z.MahnungEditierbar[0]);

struct TMahnrechnung
{
    bool Offen = false;        // an invoice is current (the list is open and not empty)
    bool Gesperrt = false;     // printed under the bookkeeping lock: date and number stay
    QDate Rechnungsdatum;
    QDate Zahlungsdatum;       // set: paid
    bool Storniert = false;    // cancelled, or itself a cancellation: settled, nothing to remind
    std::array<QDate, 3> Mahnungen;  // DatumErsteMahnung … DatumDritteMahnung
};

struct TMahnzustand
{
    int Mahnstufe = 0;  // 0 … 3: the highest reminder date set
    bool RechnungsdatumEditierbar = false;
    bool ZahlungsdatumEditierbar = false;
    bool AnzahlungEditierbar = false;
    bool RestbetragSichtbar = false;
    std::array<bool, 3> MahnungEditierbar{};
    std::array<bool, 3> MahnungRot{};  // the label of a reminder that is due
};

// 3 if the third reminder date is set, else 2 if the second is, else 1 if
// the first is, else 0: the dates set, not their order, decide.
int Mahnstufe(const std::array<QDate, 3> &Mahnungen);

// The days each reminder level waits after the date it counts from (the
// invoice date for the first, the reminder before for the others).
inline constexpr std::array<int, 3> MahnfristTage{28, 14, 7};

// The first day the reminder of level Stufe (1 … 3) is due when the date it
// counts from is Basis: the day after the waiting time.
QDate MahnungFaelligAb(int Stufe, const QDate &Basis);

TMahnzustand Mahnzustand(const TMahnrechnung &Rechnung, const QDate &Heute);
