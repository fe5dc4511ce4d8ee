/*
 * Holds the fixed pick lists for the tongue and pulse findings, and the rule for placing a chosen
 * phrase into free text. Befundauswahl returns references to function-local statics, built once on
 * first use and alive until the program ends, so a caller may keep the reference. AuswahlEinfuegen
 * is a pure string function: it works out the separators on both sides of the insert and the caret
 * position that follows it.
 */
#include "clinical/Befundauswahl.h"

#include <algorithm>

const std::vector<TAuswahlgruppe> &Befundauswahl(int RubrikID)
{
    static const std::vector<TAuswahlgruppe> Zunge{
        {QStringLiteral("Farbe des Zungenkörpers"),
         {QStringLiteral("blassrot"), QStringLiteral("blass"), QStringLiteral("rot"), QStringLiteral("dunkelrot"),
          QStringLiteral("violett"), QStringLiteral("bläulich-violett"), QStringLiteral("rote Zungenspitze"),
          QStringLiteral("rote Zungenränder"), QStringLiteral("rote Punkte"), QStringLiteral("Stauungsflecken")}},
        {QStringLiteral("Form des Zungenkörpers"),
         {QStringLiteral("geschwollen"), QStringLiteral("dünn"), QStringLiteral("Zahneindrücke"),
          QStringLiteral("Risse"), QStringLiteral("Mittelriss"), QStringLiteral("steif"), QStringLiteral("schlaff"),
          QStringLiteral("zitternd"), QStringLiteral("abweichend"), QStringLiteral("verkürzt"),
          QStringLiteral("gestaute Unterzungenvenen")}},
        {QStringLiteral("Zungenbelag"),
         {QStringLiteral("dünner Belag"), QStringLiteral("dicker Belag"), QStringLiteral("weißer Belag"),
          QStringLiteral("gelber Belag"), QStringLiteral("grauer Belag"), QStringLiteral("schwarzer Belag"),
          QStringLiteral("feuchter Belag"), QStringLiteral("trockener Belag"), QStringLiteral("schmieriger Belag"),
          QStringLiteral("teilweise abgeschälter Belag"), QStringLiteral("fehlender Belag"),
          QStringLiteral("wurzelloser Belag")}}};
    // The 28 classical pulse qualities.
    static const std::vector<TAuswahlgruppe> Puls{
        {QStringLiteral("Pulsqualitäten"),
         {QStringLiteral("oberflächlich"), QStringLiteral("tief"),         QStringLiteral("langsam"),
          QStringLiteral("schnell"),       QStringLiteral("leer"),         QStringLiteral("voll"),
          QStringLiteral("schlüpfrig"),    QStringLiteral("rau"),          QStringLiteral("lang"),
          QStringLiteral("kurz"),          QStringLiteral("überflutend"),  QStringLiteral("winzig"),
          QStringLiteral("fadenförmig"),   QStringLiteral("zerstreut"),    QStringLiteral("hohl"),
          QStringLiteral("saitenförmig"),  QStringLiteral("gespannt"),     QStringLiteral("lederartig"),
          QStringLiteral("fest"),          QStringLiteral("weich"),        QStringLiteral("schwach"),
          QStringLiteral("verborgen"),     QStringLiteral("bewegt"),       QStringLiteral("hastig"),
          QStringLiteral("stockend"),      QStringLiteral("aussetzend"),   QStringLiteral("rasend"),
          QStringLiteral("verlangsamt")}}};
    // An unknown rubric gets a reference to this empty static, never to a temporary.
    static const std::vector<TAuswahlgruppe> Keine;
    switch (RubrikID) {
    case RubrikZunge: return Zunge;
    case RubrikPuls: return Puls;
    default: return Keine;
    }
}

std::pair<QString, int> AuswahlEinfuegen(const QString &Text, int Position, const QString &Eintrag)
{
    // A negative position inserts at the start and one past the end inserts at the end.
    Position = std::clamp(Position, 0, int(Text.size()));
    QString Vorne = Text.left(Position);
    const QString Hinten = Text.mid(Position);
    qsizetype Ende = Vorne.size();
    // Blanks before the caret are dropped so that the separator added next is not preceded by
    // extra spaces.
    while (Ende > 0 && Vorne.at(Ende - 1) == QLatin1Char(' '))
        --Ende;
    Vorne.truncate(Ende);
    // Example: "blass  " with the caret at the end trims to "blass". Its last character is 's', so
    // ", " is added, and inserting "rot" gives "blass, rot" with Cursor 10. After ',', ';' or ':'
    // only a blank is added. At the start or after a line break nothing is added.
    if (!Vorne.isEmpty() && !Vorne.endsWith(QLatin1Char('\n'))) {
        const QChar Letztes = Vorne.back();
        Vorne += (Letztes == QLatin1Char(',') || Letztes == QLatin1Char(';') || Letztes == QLatin1Char(':'))
                     ? QStringLiteral(" ")
                     : QStringLiteral(", ");
    }
    Vorne += Eintrag;
    // Cursor is taken before any separator is added after the entry, so the caret lands directly
    // behind the inserted phrase.
    const int Cursor = int(Vorne.size());
    // Example: "rot dünn" at position 4 gives "rot, blass". Hinten "dünn" starts with none of , ;
    // . : or a line break, so ", " follows, giving "rot, blass, dünn". When Hinten starts with a
    // blank, only "," is added.
    const bool Getrennt = Hinten.isEmpty() || QStringLiteral(",;.:\n").contains(Hinten.front());
    if (!Getrennt)
        Vorne += Hinten.front() == QLatin1Char(' ') ? QStringLiteral(",") : QStringLiteral(", ");
    return {Vorne + Hinten, Cursor};
}
