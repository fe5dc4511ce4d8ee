#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// The full-text search over the theory and help pages. The index is built
// once, on the first search, from the pages' plain text; words are compared
// in a folded form so that "Übelkeit", "uebelkeit" and "UBELKEIT" are one
// word, as are "Hitze" and "HITZE" or "Fuß" and "Fuss".
//
//   TVolltextIndex Index;
//   Index.Hinzufuegen({Buch, Key, Titel, Text});     // once per page
//   for (const TVolltextTreffer &T : Index.Suchen("Übelkeit Leber")) ...

// A word as the index compares it: lower case, umlauts and accents on their
// base letter, "ß" as "ss", and the spelled-out umlauts "ae", "oe", "ue"
// folded the same way.
QString VolltextFaltung(QStringView Wort);

// The words of a text with their positions (characters from the start).
struct TVolltextWort
{
    QString Wort;
    int Position = 0;
    int Laenge = 0;
};
std::vector<TVolltextWort> VolltextWoerter(const QString &Text);

// One page as the index takes it.
struct TVolltextSeite
{
    int Buch = 0;   // which kind of page (theory 0, help 1)
    int Key = 0;    // the page's key in its outline
    QString Titel;
    QString Text;   // plain text; positions of hits refer to it
};

struct TVolltextTreffer
{
    int Buch = 0;
    int Key = 0;
    QString Titel;
    // A short piece of the text around the first hit, with "…" where it was cut.
    QString Ausschnitt;
    // Where the first hit begins in the page's text, and its length.
    int Position = 0;
    int Laenge = 0;
    // The word found there, as the page writes it.
    QString Wort;
    double Rang = 0;
};

class TVolltextIndex
{
public:
    void Hinzufuegen(TVolltextSeite Seite);
    void Leeren();
    int Seiten() const { return static_cast<int>(FSeiten.size()); }
    int Woerter() const { return static_cast<int>(FWoerter.size()); }

    // Every page that holds all words of Anfrage (each word also as the
    // beginning of a longer word), best first: words in the title count most,
    // then whole words before beginnings, then how often and how rare they
    // are. Ties go by title.
    std::vector<TVolltextTreffer> Suchen(const QString &Anfrage, int Hoechstens = 50) const;

private:
    struct TFundstelle
    {
        int Seite;
        int Position;
        int Laenge;
    };
    struct TSeiteIntern
    {
        TVolltextSeite Seite;
        QString TitelGefaltet;
    };
    QString Ausschnitt(const QString &Text, int Position, int Laenge) const;

    std::vector<TSeiteIntern> FSeiten;
    // Folded word → every place it stands, in page order.
    std::map<QString, std::vector<TFundstelle>> FWoerter;
};
