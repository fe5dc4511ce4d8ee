#pragma once

#include <QString>

class TADODatenModule;
class TdmKeloOptions;

// The display settings every part of the program shares, read from the
// options when the databases are connected: the appointment grid's rhythm and
// first hour, the currency and its format (the one a money text is written
// with, on the screen and on paper).
struct TAnzeigeEinstellungen
{
    int Rhythmus = 4;     // minutes per row of the appointment grid
    int Tagesanfang = 8;  // first hour shown
    QString Waehrung = QStringLiteral("EUR");
    QString Waehrungsformat = QStringLiteral("#,##0.00");
};
TAnzeigeEinstellungen &AnzeigeEinstellungen();
// Reads the four options (defaults when missing) and hands the currency
// format to the data module.
void LeseAnzeigeEinstellungen(TdmKeloOptions &Optionen, TADODatenModule &Daten);
