#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <memory>

class TADOConnection;
class TADOQuery;

// Small rules shared by the data module, the appointment and the report
// windows.

// A query on Connection with its SQL text set, not yet opened: the named
// statements a data class prepares once and keeps.
std::unique_ptr<TADOQuery> NeueAbfrage(TADOConnection *Connection, const char *Sql);

// The period of an appointment in the practice's short date and time
// formats (KeloDateTime, "12.03.2026, 09:00 - 09:30"):
//   same day, same times                 "date"
//   same day, start before end           "date, start - end"
//   start day before end day, times differ   "start date, start - end date, end"
//   start day before end day, same times     "start date - end date"
//   anything else (end before start)     ""
QString Terminzeitraum(const QDate &BeginnDatum, const QTime &BeginnUhrzeit, const QDate &EndDatum,
                       const QTime &EndUhrzeit);

// The invoice number that follows `Last`: the last run of digits counts up,
// keeping at least its width and everything around it (R2012-0041 →
// R2012-0042, 2012/9 → 2012/10, A99B → A100B); "1" when `Last` has no digit.
QString NaechsteRechnungsnummer(const QString &Last);

// A and B joined with Separator when both are non-empty, else the one present.
QString JoinNames(const QString &A, const QString &B, const QString &Separator = QStringLiteral(", "));

// A number in a display format of the kind "#,##0.00" (grouping when the
// format has ",", as many decimals as digits after "."), with the separators
// of the current locale.
