/*
 * Supplies the numbered user-interface texts: a fixed table of German texts for numbers 1 to
 * BuiltInResourceTextCount, and a lookup that prefers the data module's text for a number and
 * falls back to the table. LoadResourceText is the general entry point; BuiltInResourceText reads
 * the table alone and needs no data module. The table is built on first use and then shared by
 * each later call.
 */
#include "core/KeloMessages.h"

#include "core/ADODaten.h"

#include <array>

namespace {

// The text for number n sits at index n-1, and the trailing comment on each line is that number;
// inserting a text in the middle would shift the numbers of all texts after it.
const std::array<QString, BuiltInResourceTextCount> &builtInTexts()
{
    // A function-local static is initialized on the first call only, and C++ makes that happen
    // once even with several threads. A list longer than BuiltInResourceTextCount does not
    // compile; a shorter one leaves the remaining entries empty, so BuiltInResourceText would
    // return an empty text for those numbers.
    static const std::array<QString, BuiltInResourceTextCount> texts = {
        QStringLiteral("Adresszusatz"),  // 1
        QStringLiteral("Akupunktur"),  // 2
        QStringLiteral("Akupunktur-Katalog"),  // 3
        QStringLiteral("Anschrift"),  // 4
        QStringLiteral("Anzahl der Abrechnungen"),  // 5
        QStringLiteral("Anzahl der Diagnosetermine"),  // 6
        QStringLiteral("Anzahl der Rechnungen"),  // 7
        QStringLiteral("Anzahl der Rechnungspositionen"),  // 8
        QStringLiteral("Anzahl der Therapietermine"),  // 9
        QStringLiteral("Es wurde kein Termin vereinbart. Soll der Termin automatisch angelegt werden?"),  // 10
        QStringLiteral("Befragungen"),  // 11
        QStringLiteral("Termine"),  // 12
        QStringLiteral("Bruttosumme"),  // 13
        QStringLiteral("Bundesland"),  // 14
        QStringLiteral("Abrechnung löschen?"),  // 15
        QStringLiteral("Abrechnungsziffer löschen?"),  // 16
        QStringLiteral("Befragung löschen?"),  // 17
        QStringLiteral("Behandlung löschen?"),  // 18
        QStringLiteral("Patient löschen?"),  // 19
        QStringLiteral("Rechnung löschen?"),  // 20
        QStringLiteral("Rechnungsposition löschen?"),  // 21
        QStringLiteral("Diagnose-Abrechnungen"),  // 22
        QStringLiteral("Diagnosen"),  // 23
        QStringLiteral("Diagnostik"),  // 24
        QStringLiteral("Einzelrechnung erstellen"),  // 25
        QStringLiteral("Einzeltermine"),  // 26
        QStringLiteral("Erläuterung"),  // 27
        QStringLiteral("Diese Ziffer wird bereits verwendet. Geben Sie eine andere Ziffer ein oder wählen Sie Abbrechen."),  // 28
        QStringLiteral("Es ist keine Abrechnungsziffer angegeben!"),  // 29
        QStringLiteral("Es ist kein gültiges Hauptdokument angegeben!"),  // 30
        QStringLiteral("Es ist kein gültiges Quelldokument angegeben!"),  // 31
        QStringLiteral("Kein Patient angelegt!"),  // 32
        QStringLiteral("Bitte geben Sie einen Nachnamen an oder wählen Sie Abbrechen!"),  // 33
        QStringLiteral("Der Rechnung muß ein Patient zugeordnet werden."),  // 34
        QStringLiteral("Fälligkeitsdatum"),  // 35
        QStringLiteral("Funktion"),  // 36
        QStringLiteral("Geburtsdatum"),  // 37
        QStringLiteral("Indikation"),  // 38
        QStringLiteral("Informationen"),  // 39
        QStringLiteral("Termin"),  // 40
        QStringLiteral("Kontakt"),  // 41
        QStringLiteral("Krankenkasse"),  // 42
        QStringLiteral("Lage"),  // 43
        QStringLiteral("Land"),  // 44
        QStringLiteral("Am Laden"),  // 45
        QStringLiteral("&Abbrechen"),  // 46
        QStringLiteral("&Alle"),  // 47
        QStringLiteral("Abbrechen"),  // 48
        QStringLiteral("Bestätigung"),  // 49
        QStringLiteral("Fehler"),  // 50
        QStringLiteral("&Hilfe"),  // 51
        QStringLiteral("Hilfe"),  // 52
        QStringLiteral("Keine Hilfe verfügbar"),  // 53
        QStringLiteral("&Ignorieren"),  // 54
        QStringLiteral("Information"),  // 55
        QStringLiteral("&Nein"),  // 56
        QStringLiteral("&Alle Nein"),  // 57
        QStringLiteral("OK"),  // 58
        QStringLiteral("&Wiederholen"),  // 59
        QStringLiteral("Warnung"),  // 60
        QStringLiteral("&Ja"),  // 61
        QStringLiteral("A&lle Ja"),  // 62
        QStringLiteral("MwStSummen"),  // 63
        QStringLiteral("Nachname"),  // 64
        QStringLiteral("Nadelung"),  // 65
        QStringLiteral("Name"),  // 66
        QStringLiteral("Nettosumme"),  // 67
        QStringLiteral("Neue Therapie?"),  // 68
        QStringLiteral("Notiz"),  // 69
        QStringLiteral("Öffnen"),  // 70
        QStringLiteral("Optionen"),  // 71
        QStringLiteral("Datenbanken"),  // 72
        QStringLiteral("Tipps und Darstellung"),  // 73
        QStringLiteral("Voreinstellungen"),  // 74
        QStringLiteral("Patienten"),  // 75
        QStringLiteral("Position"),  // 76
        QStringLiteral("Postleitzahl"),  // 77
        QStringLiteral("Punktkombination"),  // 78
        QStringLiteral("Qualifikation"),  // 79
        QStringLiteral("Rechnungen"),  // 80
        QStringLiteral("Rechnungspositionen"),  // 81
        QStringLiteral("Rechnungswesen"),  // 82
        QStringLiteral("Sammelrechnung erstellen"),  // 83
        QStringLiteral("Der Anfang der Suche ist erreicht. Vom Ende an weitersuchen?"),  // 84
        QStringLiteral("Das Ende der Suche ist erreicht. Vom Anfang an weitersuchen?"),  // 85
        QStringLiteral("Kelo-Hilfe"),  // 86
        QStringLiteral("Sonstiges"),  // 87
        QStringLiteral("Status der Abrechnung"),  // 88
        QStringLiteral("Status des Befundes"),  // 89
        QStringLiteral("Status des Diagnosetermines"),  // 90
        QStringLiteral("Status der Information"),  // 91
        QStringLiteral("Status der Rechnung"),  // 92
        QStringLiteral("Status der Rechnungsposition"),  // 93
        QStringLiteral("Status des Therapietermines"),  // 94
        QStringLiteral("Strasse"),  // 95
        QStringLiteral("Symptom"),  // 96
        QStringLiteral("Symptome"),  // 97
        QStringLiteral("Symptome der vorangehenden Befragung übernehmen?"),  // 98
        QStringLiteral("Symptom-Katalog"),  // 99
        QStringLiteral("Symptom-&Zugehörigkeit"),  // 100
        QStringLiteral("TCM"),  // 101
        QStringLiteral("TCM-Auswahl"),  // 102
        QStringLiteral("TCM-Katalog"),  // 103
        QStringLiteral("TCM-Theorie"),  // 104
        QStringLiteral("TCM-Theorie"),  // 105
        QStringLiteral("TCM-&Zugehörigkeit"),  // 106
        QStringLiteral("Termin löschen?"),  // 107
        QStringLiteral("Termin vom"),  // 108
        QStringLiteral("Therapie-Abrechnungen"),  // 109
        QStringLiteral("Therapiehinweise"),  // 110
        QStringLiteral("Therapien"),  // 111
        QStringLiteral("Übersicht"),  // 112
        QStringLiteral("Ursachen"),  // 113
        QStringLiteral("Verknüpfte Punkte"),  // 114
        QStringLiteral("Vorname"),  // 115
        QStringLiteral("Wohnort"),  // 116
        QStringLiteral("Wurzel und Zweig"),  // 117
    };
    // Returned by reference, so callers read the shared table without copying the array.
    return texts;
}

} // namespace

QString BuiltInResourceText(int Id)
{
    // Numbers are 1-based: 0, negative numbers and anything above BuiltInResourceTextCount give an
    // empty text instead of an index outside the array.
    if (Id < 1 || Id > BuiltInResourceTextCount)
        return QString();
    // left(255) caps the result at 255 characters; a shorter text is returned whole.
    return builtInTexts()[static_cast<size_t>(Id - 1)].left(255);
}

QString LoadResourceText(int Id)
{
    // The number's decimal text is the key the data module is asked with, so 46 is looked up as
    // "46".
    const QString ident = QString::number(Id);
    // When ADODatenModule() returns null, the lookup skips straight to the built-in text.
    if (TADODatenModule *module = ADODatenModule()) {
        const QString text = module->ResourceText(ident);
        // A reply equal to the key itself counts as no text for that number; any other reply, an
        // empty one included, is returned as it stands without consulting the built-in table.
        if (text != ident)
            return text;
    }
    // Reached with no data module or no text from it; for numbers outside 1 to
    // BuiltInResourceTextCount this is empty.
    return BuiltInResourceText(Id);
}
