#pragma once

// The program's built-in German texts 1 to 117; the delivered numbered texts must equal them.
inline constexpr const char *BuiltInTexts[117]  = {
    "Adresszusatz", // 1
    "Akupunktur", // 2
    "Akupunktur-Katalog", // 3
    "Anschrift", // 4
    "Anzahl der Abrechnungen", // 5
    "Anzahl der Diagnosetermine", // 6
    "Anzahl der Rechnungen", // 7
    "Anzahl der Rechnungspositionen", // 8
    "Anzahl der Therapietermine", // 9
    "Es wurde kein Termin vereinbart. Soll der Termin automatisch angelegt werden?", // 10
    "Befragungen", // 11
    "Termine", // 12
    "Bruttosumme", // 13
    "Bundesland", // 14
    "Abrechnung löschen?", // 15
    "Abrechnungsziffer löschen?", // 16
    "Befragung löschen?", // 17
    "Behandlung löschen?", // 18
    "Patient löschen?", // 19
    "Rechnung löschen?", // 20
    "Rechnungsposition löschen?", // 21
    "Diagnose-Abrechnungen", // 22
    "Diagnosen", // 23
    "Diagnostik", // 24
    "Einzelrechnung erstellen", // 25
    "Einzeltermine", // 26
    "Erläuterung", // 27
    "Diese Ziffer wird bereits verwendet. Geben Sie eine andere Ziffer ein oder wählen Sie Abbrechen.", // 28
    "Es ist keine Abrechnungsziffer angegeben!", // 29
    "Es ist kein gültiges Hauptdokument angegeben!", // 30
    "Es ist kein gültiges Quelldokument angegeben!", // 31
    "Kein Patient angelegt!", // 32
    "Bitte geben Sie einen Nachnamen an oder wählen Sie Abbrechen!", // 33
    "Der Rechnung muß ein Patient zugeordnet werden.", // 34
    "Fälligkeitsdatum", // 35
    "Funktion", // 36
    "Geburtsdatum", // 37
    "Indikation", // 38
    "Informationen", // 39
    "Termin", // 40
    "Kontakt", // 41
    "Krankenkasse", // 42
    "Lage", // 43
    "Land", // 44
    "Am Laden", // 45
    "&Abbrechen", // 46
    "&Alle", // 47
    "Abbrechen", // 48
    "Bestätigung", // 49
    "Fehler", // 50
    "&Hilfe", // 51
    "Hilfe", // 52
    "Keine Hilfe verfügbar", // 53
    "&Ignorieren", // 54
    "Information", // 55
    "&Nein", // 56
    "&Alle Nein", // 57
    "OK", // 58
    "&Wiederholen", // 59
    "Warnung", // 60
    "&Ja", // 61
    "A&lle Ja", // 62
    "MwStSummen", // 63
    "Nachname", // 64
    "Nadelung", // 65
    "Name", // 66
    "Nettosumme", // 67
    "Neue Therapie?", // 68
    "Notiz", // 69
    "Öffnen", // 70
    "Optionen", // 71
    "Datenbanken", // 72
    "Tipps und Darstellung", // 73
    "Voreinstellungen", // 74
    "Patienten", // 75
    "Position", // 76
    "Postleitzahl", // 77
    "Punktkombination", // 78
    "Qualifikation", // 79
    "Rechnungen", // 80
    "Rechnungspositionen", // 81
    "Rechnungswesen", // 82
    "Sammelrechnung erstellen", // 83
    "Der Anfang der Suche ist erreicht. Vom Ende an weitersuchen?", // 84
    "Das Ende der Suche ist erreicht. Vom Anfang an weitersuchen?", // 85
    "Kelo-Hilfe", // 86
    "Sonstiges", // 87
    "Status der Abrechnung", // 88
    "Status des Befundes", // 89
    "Status des Diagnosetermines", // 90
    "Status der Information", // 91
    "Status der Rechnung", // 92
    "Status der Rechnungsposition", // 93
    "Status des Therapietermines", // 94
    "Strasse", // 95
    "Symptom", // 96
    "Symptome", // 97
    "Symptome der vorangehenden Befragung übernehmen?", // 98
    "Symptom-Katalog", // 99
    "Symptom-&Zugehörigkeit", // 100
    "TCM", // 101
    "TCM-Auswahl", // 102
    "TCM-Katalog", // 103
    "TCM-Theorie", // 104
    "TCM-Theorie", // 105
    "TCM-&Zugehörigkeit", // 106
    "Termin löschen?", // 107
    "Termin vom", // 108
    "Therapie-Abrechnungen", // 109
    "Therapiehinweise", // 110
    "Therapien", // 111
    "Übersicht", // 112
    "Ursachen", // 113
    "Verknüpfte Punkte", // 114
    "Vorname", // 115
    "Wohnort", // 116
    "Wurzel und Zweig", // 117
};
