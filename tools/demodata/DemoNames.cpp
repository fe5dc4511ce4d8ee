/*
 * Supplies the fixed German word lists from which the demo practice is put together: names,
 * streets, towns, insurers, payment kinds and the texts of appointments, interviews, findings and
 * treatments. Each function holds its list in a function-local static, built on the first call and
 * then shared. The returned references therefore stay valid for the rest of the run, and every
 * caller sees the same order. The generator and the patient factory draw from these lists through
 * TDemoRandom, so the order of entries is part of what a given seed produces. Reordering, adding
 * or removing entries changes every demo practice made from the same seed.
 */
#include "tools/demodata/DemoNames.h"

namespace DemoNames {

// Used for patients drawn as female, and for half of those of unknown sex; the factory may draw a
// second first name from the same list.
const std::vector<QString> &femaleFirstNames()
{
    static const std::vector<QString> names{
        "Anna", "Maria", "Ursula", "Monika", "Petra", "Elisabeth", "Sabine", "Renate", "Helga", "Karin",
        "Brigitte", "Ingrid", "Erika", "Andrea", "Gisela", "Claudia", "Susanne", "Gabriele", "Christa", "Christine",
        "Hildegard", "Anja", "Birgit", "Barbara", "Stefanie", "Julia", "Katharina", "Laura", "Lena", "Sarah",
        "Lisa", "Hannah", "Lea", "Sophie", "Marie", "Johanna", "Franziska", "Nicole", "Tanja", "Silke",
        "Jutta", "Heike", "Martina", "Doris", "Margarete", "Irmgard", "Bärbel", "Ilse", "Charlotte", "Emilia"};
    return names;
}

// Counterpart for men and for the other half of patients of unknown sex; a second first name comes
// from this list as well.
const std::vector<QString> &maleFirstNames()
{
    static const std::vector<QString> names{
        "Peter", "Michael", "Thomas", "Andreas", "Wolfgang", "Klaus", "Jürgen", "Günter", "Stefan", "Christian",
        "Uwe", "Werner", "Horst", "Frank", "Dieter", "Manfred", "Gerhard", "Hans", "Bernd", "Torsten",
        "Matthias", "Markus", "Martin", "Helmut", "Walter", "Jörg", "Ralf", "Sven", "Alexander", "Daniel",
        "Jan", "Tobias", "Florian", "Sebastian", "Lukas", "Felix", "Jonas", "Leon", "Paul", "Maximilian",
        "Heinz", "Karl", "Rolf", "Dirk", "Holger", "Volker", "Reinhard", "Norbert", "Björn", "Moritz"};
    return names;
}

// Also the source of the second half of hyphenated double names. Umlauts and ß here are turned
// into ASCII by the factory before they go into mail addresses, e.g. "Weiß" into "weiss".
const std::vector<QString> &surnames()
{
    static const std::vector<QString> names{
        "Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker", "Schulz", "Hoffmann",
        "Schäfer", "Koch", "Bauer", "Richter", "Klein", "Wolf", "Schröder", "Neumann", "Schwarz", "Zimmermann",
        "Braun", "Krüger", "Hofmann", "Hartmann", "Lange", "Schmitt", "Werner", "Schmitz", "Krause", "Meier",
        "Lehmann", "Schmid", "Schulze", "Maier", "Köhler", "Herrmann", "König", "Walter", "Mayer", "Huber",
        "Kaiser", "Fuchs", "Peters", "Lang", "Scholz", "Möller", "Weiß", "Jung", "Hahn", "Schubert",
        "Vogel", "Friedrich", "Keller", "Günther", "Frank", "Berger", "Winkler", "Roth", "Beck", "Lorenz",
        "Baumann", "Franke", "Albrecht", "Schuster", "Simon", "Ludwig", "Böhm", "Winter", "Kraus", "Martin",
        "Schumacher", "Krämer", "Vogt", "Stein", "Jäger", "Otto", "Sommer", "Groß", "Seidel", "Heinrich",
        "Brandt", "Haas", "Schreiber", "Graf", "Schulte", "Dietrich", "Ziegler", "Kuhn", "Kühn", "Pohl",
        "Engel", "Horn", "Busch", "Bergmann", "Thomas", "Voigt", "Sauer", "Arnold", "Wolff", "Pfeiffer"};
    return names;
}

// The factory appends a space and a house number from 1 to 120, sometimes with a letter a to c, so
// names with spaces such as "Am Markt" stay readable.
const std::vector<QString> &streets()
{
    static const std::vector<QString> names{
        "Hauptstraße", "Schulstraße", "Gartenstraße", "Bahnhofstraße", "Dorfstraße", "Bergstraße", "Birkenweg",
        "Lindenstraße", "Kirchstraße", "Waldstraße", "Ringstraße", "Schillerstraße", "Goethestraße", "Wiesenweg",
        "Mühlenweg", "Am Sportplatz", "Buchenweg", "Eichenweg", "Rosenstraße", "Feldstraße", "Ahornweg",
        "Talstraße", "Mozartstraße", "Friedhofstraße", "Am Markt", "Kastanienallee", "Sonnenstraße", "Lessingstraße",
        "Blumenstraße", "Brunnenstraße", "Parkstraße", "Uhlandstraße", "Tannenweg", "Industriestraße",
        "Jahnstraße", "Mittelweg", "Wilhelmstraße", "Erlenweg", "Beethovenstraße", "Am Mühlbach"};
    return names;
}

// Each entry keeps postcode prefix, town, state and area code together, so one pick gives a
// consistent address. The factory appends three digits to the two-digit prefix, e.g. "20" becomes
// "20xxx", and puts the area code before the private telephone number.
const std::vector<TTown> &towns()
{
    static const std::vector<TTown> list{
        {"20", "Hamburg", "Hamburg", "040"},           {"10", "Berlin", "Berlin", "030"},
        {"80", "München", "Bayern", "089"},            {"50", "Köln", "Nordrhein-Westfalen", "0221"},
        {"60", "Frankfurt am Main", "Hessen", "069"},  {"70", "Stuttgart", "Baden-Württemberg", "0711"},
        {"40", "Düsseldorf", "Nordrhein-Westfalen", "0211"}, {"04", "Leipzig", "Sachsen", "0341"},
        {"44", "Dortmund", "Nordrhein-Westfalen", "0231"}, {"45", "Essen", "Nordrhein-Westfalen", "0201"},
        {"28", "Bremen", "Bremen", "0421"},            {"01", "Dresden", "Sachsen", "0351"},
        {"30", "Hannover", "Niedersachsen", "0511"},   {"90", "Nürnberg", "Bayern", "0911"},
        {"79", "Freiburg im Breisgau", "Baden-Württemberg", "0761"}, {"69", "Heidelberg", "Baden-Württemberg", "06221"},
        {"24", "Kiel", "Schleswig-Holstein", "0431"},  {"18", "Rostock", "Mecklenburg-Vorpommern", "0381"},
        {"99", "Erfurt", "Thüringen", "0361"},         {"39", "Magdeburg", "Sachsen-Anhalt", "0391"},
        {"14", "Potsdam", "Brandenburg", "0331"},      {"55", "Mainz", "Rheinland-Pfalz", "06131"},
        {"66", "Saarbrücken", "Saarland", "0681"},     {"93", "Regensburg", "Bayern", "0941"},
        {"48", "Münster", "Nordrhein-Westfalen", "0251"}, {"37", "Göttingen", "Niedersachsen", "0551"},
        {"72", "Tübingen", "Baden-Württemberg", "07071"}, {"86", "Augsburg", "Bayern", "0821"},
        {"34", "Kassel", "Hessen", "0561"},            {"26", "Oldenburg", "Niedersachsen", "0441"}};
    return list;
}

// One entry per patient goes into Krankenkasse; the list includes a self-payer entry alongside the
// insurers.
const std::vector<QString> &insurers()
{
    static const std::vector<QString> names{
        "Privatpatient (Selbstzahler)", "Private Krankenversicherung Nord", "Süddeutsche Privatkasse",
        "Beihilfe und Privatversicherung", "Heilpraktiker-Zusatzversicherung West", "Mitteldeutsche Krankenversicherung"};
    return names;
}

// "Überweisung" is listed twice, so in a draw over the entries it counts twice against "Bar" and
// "EC-Karte". Used only for paid invoices.
const std::vector<QString> &paymentKinds()
{
    static const std::vector<QString> kinds{"Überweisung", "Überweisung", "Bar", "EC-Karte"};
    return kinds;
}

// Each entry belongs to one findings rubric by its RubrikID. The generator keeps only the entries
// whose rubric the catalog's findings rubrics contain, so texts for a rubric missing from the
// language file are never written.
const std::vector<TRubricTexts> &findings()
{
    static const std::vector<TRubricTexts> lists{
        {1,
         {"Kopfschmerzen seit mehreren Monaten, vor allem nachmittags", "Schlafstörungen mit häufigem Erwachen gegen 3 Uhr",
          "Rückenschmerzen im Lendenbereich, schlechter bei Kälte", "Erschöpfung und Konzentrationsschwäche",
          "Verdauungsbeschwerden mit Völlegefühl nach dem Essen", "Regelschmerzen, krampfartig, besser durch Wärme",
          "Heuschnupfen im Frühjahr, Augenjucken", "Innere Unruhe und Herzklopfen bei Belastung",
          "Schulter-Nacken-Verspannung, Schwindel beim Aufstehen", "Wiederkehrende Blasenentzündungen"}},
        {2,
         {"Beschwerden seit dem Frühjahr zunehmend, bisher keine Therapie", "Verlauf wechselnd, besser im Urlaub",
          "Seit der letzten Behandlung deutlich gebessert", "Unverändert, Schmerzmittel bei Bedarf",
          "Nach Infekt im Winter verschlechtert", "Schubweise, Stress als Auslöser"}},
        {3,
         {"Keine wesentlichen Vorerkrankungen", "Appendektomie in der Kindheit", "Bluthochdruck, medikamentös eingestellt",
          "Bandscheibenvorfall L4/L5 vor fünf Jahren", "Schilddrüsenunterfunktion", "Allergie gegen Hausstaub"}},
        {7,
         {"Kalte Hände und Füße, blasse Gesichtsfarbe", "Hitzegefühl am Nachmittag, wärmt sich ungern",
          "Fröstelt leicht, bevorzugt warme Getränke", "Hitzewallungen am Abend"}},
        {22,
         {"blass, dünner weißer Belag", "rot, gelber Belag", "geschwollen, Zahneindrücke, feuchter Belag",
          "rote Zungenspitze, dünner Belag", "violett, gestaute Unterzungenvenen", "rot, Risse, fehlender Belag"}},
        {23,
         {"schwach", "schnell, voll", "schlüpfrig", "saitenförmig", "rau", "tief, langsam", "fadenförmig, schnell"}}};
    return lists;
}

// Lists by position, not by rubric ID: the generator pairs the n-th treatment rubric of the
// catalog with the n-th list here. Rubrics beyond the fourth all draw from the last list.
const std::vector<std::vector<QString>> &treatmentNotes()
{
    static const std::vector<std::vector<QString>> lists{
        {"Qi bewegen, Leber-Qi regulieren", "Milz stärken, Feuchtigkeit umwandeln", "Nieren-Yang wärmen und stärken",
         "Hitze klären, Yin nähren", "Blut nähren, Shen beruhigen", "Wind vertreiben, Leitbahnen durchgängig machen"},
        {"Nadelung ohne Komplikationen, De-Qi an allen Punkten", "Nadeln 20 Minuten belassen, zweimal stimuliert",
         "Patient entspannt, leichte Müdigkeit nach der Sitzung", "Ohrakupunktur ergänzt"},
        {"Moxazigarre an den Rückenpunkten", "Moxa auf Ingwer am Bauch", "Keine Moxibustion wegen Hitzezeichen"},
        {"Schröpfen am oberen Rücken, gut vertragen", "Gua Sha im Nackenbereich", "Kräuterrezeptur angepasst"}};
    return lists;
}

// The first text is reserved for a patient's first interview; later interviews draw only from the
// remaining entries, so the list needs at least two.
const std::vector<QString> &interviewDescriptions()
{
    static const std::vector<QString> texts{"Erstanamnese", "Verlaufskontrolle", "Zwischenbefragung", "Abschlussbefragung",
                                            "Befragung nach Therapiepause"};
    return texts;
}

const std::vector<QString> &treatmentDescriptions()
{
    static const std::vector<QString> texts{"Akupunktur", "Akupunktur und Moxibustion", "Akupunktur mit Schröpfen",
                                            "Körper- und Ohrakupunktur", "Akupunktur, Kräuterberatung"};
    return texts;
}

// Three of the eight entries are empty; the generator writes an empty note as Null, so many
// appointments carry no note.
const std::vector<QString> &appointmentNotes()
{
    static const std::vector<QString> texts{"", "", "", "Bitte Befunde mitbringen", "Rückruf erbeten", "Kommt mit Begleitung",
                                            "Termin verschoben", "Erinnerung per Telefon"};
    return texts;
}

// Notes of the monthly meetings, which have no patient and no record attached.
const std::vector<QString> &practiceMeetings()
{
    static const std::vector<QString> texts{"Praxisbesprechung", "Fortbildung", "Abrechnung vorbereiten", "Materialbestellung"};
    return texts;
}

} // namespace DemoNames
