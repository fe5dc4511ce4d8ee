#pragma once

#include <QDate>
#include <QString>

#include <array>

class TdmKeloOptions;

// The reminder fees: one rule for the reminder letter, its payment code and
// the accounts. Each reminder level has its fee (options "Mahngebuehr1" …
// "Mahngebuehr3", delivered as 0,00); a fee is owed once the reminder of its
// level was sent, that is once its date is set, so an invoice owes the fees
// of every level whose date it carries.
//
//   const TMahngebuehren gebuehren = Mahngebuehren(dmKeloOptions());
//   qint64 offen = brutto - anzahlung + gebuehren.BisStufe(rechnung.Mahnungen, 3);
//
// A practice file from before the per-level fees has only the option
// "Mahngebuehr", described as the fee "ab der zweiten Mahnung" and printed by
// its second reminder: there it is the fee of levels 2 and 3, so that what
// those letters ask for is owed as well.
struct TMahngebuehren
{
    std::array<qint64, 3> Cent{};  // level 1 … 3

    qint64 Stufe(int Stufe) const { return Stufe >= 1 && Stufe <= 3 ? Cent[size_t(Stufe - 1)] : 0; }
    // The fees of the levels up to BisStufe whose reminder date is set.
    qint64 BisStufe(const std::array<QDate, 3> &Mahnungen, int BisStufe = 3) const;
};

// The option of a level's fee.
QString MahngebuehrOption(int Stufe);

// The fees the options ask for; none without options. A value that is not an
// amount or below zero counts as no fee.
TMahngebuehren Mahngebuehren(TdmKeloOptions *Options);

// An amount as typed in the options ("5", "5,00", "1.234,50") in cents; false
// when it is none or negative.
bool GebuehrLesen(const QString &Text, qint64 &Cent);
