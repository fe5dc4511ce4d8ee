/*
 * Fills the single shared settings object from stored options, falling back field by field to the
 * struct's defaults when a value is missing, unparsable or out of range, then passes the checked
 * currency format to the data module.
 */
#include "core/AnzeigeEinstellungen.h"

#include "core/ADODaten.h"
#include "core/KeloCurrency.h"
#include "core/KeloOptions.h"

TAnzeigeEinstellungen &AnzeigeEinstellungen()
{
    // Function-local static: every caller shares one instance, built on first use.
    static TAnzeigeEinstellungen Einstellungen;
    return Einstellungen;
}

void LeseAnzeigeEinstellungen(TdmKeloOptions &Optionen, TADODatenModule &Daten)
{
    TAnzeigeEinstellungen &E = AnzeigeEinstellungen();
    // Default-constructed, it supplies both lookup defaults and fallbacks.
    const TAnzeigeEinstellungen Standard;
    bool Ok = false;
    E.Rhythmus = Optionen.Option(QStringLiteral("Rhythmus"), Standard.Rhythmus).toInt(&Ok);
    // A stored "0" or unparsable text gives 4.
    if (!Ok || E.Rhythmus <= 0)
        E.Rhythmus = Standard.Rhythmus;
    E.Tagesanfang = Optionen.Option(QStringLiteral("Tagesanfang"), Standard.Tagesanfang).toInt(&Ok);
    // Only hours 0 to 23 are kept; 24 gives 8.
    if (!Ok || E.Tagesanfang < 0 || E.Tagesanfang > 23)
        E.Tagesanfang = Standard.Tagesanfang;
    E.Waehrung = Optionen.Option(QStringLiteral("Waehrung"), Standard.Waehrung).toString();
    E.Waehrungsformat = Optionen.Option(QStringLiteral("Waehrungsformat"), Standard.Waehrungsformat).toString();
    // A format stored before formats were checked ("abc") would write every
    // amount as its letters: such a one counts as not chosen.
    if (E.Waehrungsformat.isEmpty() || !KeloCurrency::FormatError(E.Waehrungsformat).isEmpty())
        E.Waehrungsformat = Standard.Waehrungsformat;
    // Runs after the check, so the data module never receives an empty or rejected format.
    Daten.SetCurrencyFormat(E.Waehrungsformat);
}
