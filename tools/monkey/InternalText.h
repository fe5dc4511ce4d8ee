#pragma once

#include <QString>

// Whether a text the user is shown (a message box, or the message of an
// exception the application handler caught) is one of the program's internal
// texts: a text meant for its developers that reached the user because a
// window let a failure of the layers below through instead of checking first
// or saying in German what went wrong.
//
// A text is internal when it
//   1. is empty (an exception without a message);
//   2. names the data layer's machinery: "Datenmenge", "Bearbeitungs- oder
//      Einfügemodus", "berechnete Feld", "OnCalcFields", "ExecSQL", a query
//      by name ("Abfrage „…“"), "keine Transaktion", "Datenbankverbindung ist
//      nicht geöffnet", "Feld „…“ nicht gefunden", "Parameter „…“ nicht
//      gefunden", "Suchwerte", "kein Feld Nummer";
//   3. speaks SQL or of the engine: the word "SQL" (as in "Fehler im
//      SQL-Text"), "sqlite" in any case, an SQL statement ("SELECT …",
//      "INSERT INTO", "UPDATE … SET", "DELETE FROM"), or the engine's English
//      for a broken statement or constraint ("constraint failed", "no such
//      table", "no such column", "syntax error", "datatype mismatch");
//   4. speaks C++: "std::", "terminate", "what()", "::" (a qualified name),
//      "nullptr", "bad_alloc", "out of range", "out_of_range", "Assertion",
//      the application handler's "Unbekannter Fehler" for an exception that
//      is no std::exception, or a type or component name of the program or
//      of Qt: a word of letters that starts with T, E or Q and a second capital
//      and holds a small letter (TDataSet, EDatabaseError, QString), a form or
//      data module class (TfmPatienten, TdmKeloOptions), a component name with
//      its prefix (fmPatienten, actBeenden, btnOk, dbgPositionen), or a key
//      column (PatientenID).
//
// The German explanations the data layer gives for a busy, read-only, full or
// damaged database are user texts, even though the engine's own words follow
// them in parentheses for the support: they say what happened and what to
// do. The monkey's typed text never holds words that these rules catch.
namespace InternalText {

// Empty when the text reads as a message for the user; otherwise which rule
// it breaks, in German, for the report.
QString Reason(const QString &Text);

} // namespace InternalText
