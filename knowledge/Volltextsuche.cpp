/*
 * Builds and queries an in-memory full-text index of pages. Each page's words are found with
 * VolltextWoerter, folded with VolltextFaltung and filed under the folded form with their place on
 * the page. A query is split and folded the same way, and each query word is looked up as a prefix
 * of the index's words. Only pages that hold every query word are returned, ranked by weight,
 * rarity and title hits. Because index and query share one folding, spelling differences disappear
 * on both sides alike.
 */
#include "knowledge/Volltextsuche.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <tuple>

// Works in two passes: first per character (ß to "ss", compatibility decomposition, dropping
// combining marks, lower case), then collapsing "ae", "oe" and "ue" to their first letter.
QString VolltextFaltung(QStringView Wort)
{
    QString Basis;
    Basis.reserve(Wort.size() + 2);
    for (const QChar C : Wort) {
        switch (C.unicode()) {
        case 0x00DF: // ß
        case 0x1E9E: // capital ß
            Basis += QLatin1String("ss");
            continue;
        default:
            break;
        }
        // NFKD splits "Ü" into "U" plus a combining diaeresis; the diaeresis is a non-spacing mark
        // and is dropped, so "Übelkeit" becomes "ubelkeit".
        const QString Zerlegt = QString(C).normalized(QString::NormalizationForm_KD);
        for (const QChar Teil : Zerlegt)
            if (Teil.category() != QChar::Mark_NonSpacing)
                Basis += Teil.toLower();
    }
    // Spelled-out umlauts become their base letter too, so "uebelkeit" meets
    // "Übelkeit" (now "ubelkeit"); the same folding on both sides keeps the
    // rare real "ue" words findable.
    QString Ergebnis;
    Ergebnis.reserve(Basis.size());
    for (int I = 0; I < Basis.size(); ++I) {
        const QChar C = Basis.at(I);
        if (I + 1 < Basis.size() && Basis.at(I + 1) == QLatin1Char('e') &&
            (C == QLatin1Char('a') || C == QLatin1Char('o') || C == QLatin1Char('u'))) {
            Ergebnis += C;
            ++I;
            continue;
        }
        Ergebnis += C;
    }
    return Ergebnis;
}

// A word is a maximal run of letters or digits; everything else, hyphens and apostrophes included,
// separates words.
std::vector<TVolltextWort> VolltextWoerter(const QString &Text)
{
    std::vector<TVolltextWort> Woerter;
    int Beginn = -1;
    // The loop runs one step past the end, where Teil is false, so a word reaching the end of Text
    // is still closed and stored.
    for (int I = 0; I <= Text.size(); ++I) {
        const bool Teil = I < Text.size() && Text.at(I).isLetterOrNumber();
        if (Teil && Beginn < 0)
            Beginn = I;
        else if (!Teil && Beginn >= 0) {
            Woerter.push_back({Text.mid(Beginn, I - Beginn), Beginn, I - Beginn});
            Beginn = -1;
        }
    }
    return Woerter;
}

void TVolltextIndex::Leeren()
{
    FSeiten.clear();
    FWoerter.clear();
}

void TVolltextIndex::Hinzufuegen(TVolltextSeite Seite)
{
    // The page's number is its index in FSeiten before the push, which is what each TFundstelle
    // stores and what Suchen later indexes with.
    const int Nummer = static_cast<int>(FSeiten.size());
    for (const TVolltextWort &Wort : VolltextWoerter(Seite.Text))
        FWoerter[VolltextFaltung(Wort.Wort)].push_back({Nummer, Wort.Position, Wort.Laenge});
    // The folded title becomes " w1 w2 ", each word led by a blank, so a search for " " + term
    // matches only at a word start.
    QString TitelGefaltet;
    for (const TVolltextWort &Wort : VolltextWoerter(Seite.Titel))
        TitelGefaltet += QLatin1Char(' ') + VolltextFaltung(Wort.Wort);
    FSeiten.push_back({std::move(Seite), TitelGefaltet + QLatin1Char(' ')});
}

QString TVolltextIndex::Ausschnitt(const QString &Text, int Position, int Laenge) const
{
    // Little before the hit and more after it, so that a short line still shows the word.
    constexpr int Davor = 30;
    constexpr int Danach = 50;
    // The window is 30 characters before and 50 after the hit, clamped to the text. Von is then
    // pushed right past any word it cuts into, but never beyond the hit. For a hit at 100 of
    // length 8, the window starts as 70 to 158.
    int Von = qMax(0, Position - Davor);
    int Bis = qMin(static_cast<int>(Text.size()), Position + Laenge + Danach);
    // Cut between words, never inside one.
    while (Von > 0 && Von < Position && Text.at(Von - 1).isLetterOrNumber())
        ++Von;
    // Bis is pulled back left while it would split a word, but not into the hit itself.
    while (Bis < Text.size() && Bis > Position + Laenge && Text.at(Bis).isLetterOrNumber())
        --Bis;
    QString Stueck = Text.mid(Von, Bis - Von);
    // Paragraph breaks and pictures of the page read as blanks here.
    for (QChar &C : Stueck)
        if (!C.isPrint() || C == QChar::ObjectReplacementCharacter)
            C = QLatin1Char(' ');
    Stueck = Stueck.simplified();
    // The ellipses mark only cuts that actually dropped text at either end.
    if (Von > 0)
        Stueck.prepend(QStringLiteral("… "));
    if (Bis < Text.size())
        Stueck.append(QStringLiteral(" …"));
    return Stueck;
}

std::vector<TVolltextTreffer> TVolltextIndex::Suchen(const QString &Anfrage, int Hoechstens) const
{
    // Duplicate query words are dropped after folding, so "Leber leber" counts as one word and
    // cannot double a page's rank.
    std::vector<QString> Begriffe;
    for (const TVolltextWort &Wort : VolltextWoerter(Anfrage)) {
        const QString Gefaltet = VolltextFaltung(Wort.Wort);
        if (!Gefaltet.isEmpty() && std::find(Begriffe.begin(), Begriffe.end(), Gefaltet) == Begriffe.end())
            Begriffe.push_back(Gefaltet);
    }
    // An empty query, a query of punctuation only, or an empty index yields no hits.
    if (Begriffe.empty() || FSeiten.empty())
        return {};
    struct TStand
    {
        double Rang = 0;
        int Begriffe = 0;
        const TFundstelle *Erste = nullptr;
    };
    QHash<int, TStand> Stand;
    const double Gesamt = static_cast<double>(FSeiten.size());
    for (size_t B = 0; B < Begriffe.size(); ++B) {
        const QString &Begriff = Begriffe[B];
        // Every page's score for this word: whole words weigh twice a beginning.
        QHash<int, double> Gewicht;
        QHash<int, const TFundstelle *> Erste;
        // Map keys are sorted, so every indexed word that begins with Begriff lies in one run
        // starting at lower_bound. The loop stops at the first key without that prefix.
        for (auto It = FWoerter.lower_bound(Begriff); It != FWoerter.end() && It->first.startsWith(Begriff); ++It) {
            // A whole-word occurrence adds 2 to the page's weight, and an occurrence of a longer
            // word only 1.
            const double Art = It->first.size() == Begriff.size() ? 2.0 : 1.0;
            for (const TFundstelle &Stelle : It->second) {
                Gewicht[Stelle.Seite] += Art;
                const TFundstelle *&Bisher = Erste[Stelle.Seite];
                // Only the earliest occurrence on each page is kept; it becomes the snippet when
                // this is the first query word.
                if (!Bisher || Stelle.Position < Bisher->Position)
                    Bisher = &Stelle;
            }
        }
        // Rarity is log(1 + pages / pages matching). With 100 pages and a word on 4 of them, this
        // is log 26 ≈ 3.26, while a word on every page gives only log 2.
        const double Seltenheit = std::log(1.0 + Gesamt / qMax<qsizetype>(1, Gewicht.size()));
        for (auto It = Gewicht.cbegin(); It != Gewicht.cend(); ++It) {
            TStand &S = Stand[It.key()];
            // S.Begriffe counts the earlier query words this page matched, so it equals B only if
            // the page held all of them. Pages missing an earlier word fall behind for good and
            // are dropped below.
            if (S.Begriffe != static_cast<int>(B))
                continue; // a page without an earlier word is out
            ++S.Begriffe;
            // The logarithm damps frequency: a weight of 2 (one whole word) gives 1 + log 2 ≈ 1.69
            // times the rarity, and a weight of 8 only about 3.08 times.
            S.Rang += (1.0 + std::log(It.value())) * Seltenheit;
            const QString &Titel = FSeiten[static_cast<size_t>(It.key())].TitelGefaltet;
            // A title hit adds ten times the rarity, which usually outweighs any frequency in the
            // body.
            if (Titel.contains(QLatin1Char(' ') + Begriff))
                S.Rang += 10.0 * Seltenheit;
            if (B == 0)
                S.Erste = Erste.value(It.key());
        }
    }
    std::vector<TVolltextTreffer> Treffer;
    for (auto It = Stand.cbegin(); It != Stand.cend(); ++It) {
        // Pages that lack some query word never reached the full count and are skipped here.
        if (It.value().Begriffe != static_cast<int>(Begriffe.size()))
            continue;
        const TVolltextSeite &Seite = FSeiten[static_cast<size_t>(It.key())].Seite;
        TVolltextTreffer T;
        T.Buch = Seite.Buch;
        T.Key = Seite.Key;
        T.Titel = Seite.Titel;
        T.Rang = It.value().Rang;
        if (const TFundstelle *Stelle = It.value().Erste) {
            T.Position = Stelle->Position;
            T.Laenge = Stelle->Laenge;
            T.Wort = Seite.Text.mid(Stelle->Position, Stelle->Laenge);
            T.Ausschnitt = Ausschnitt(Seite.Text, Stelle->Position, Stelle->Laenge);
        }
        Treffer.push_back(std::move(T));
    }
    // The order is higher rank first, then title by locale, then book and key. This makes the
    // order total, so equal titles always come out the same way.
    std::sort(Treffer.begin(), Treffer.end(), [](const TVolltextTreffer &A, const TVolltextTreffer &B) {
        if (A.Rang != B.Rang)
            return A.Rang > B.Rang;
        const int Titel = QString::localeAwareCompare(A.Titel, B.Titel);
        if (Titel != 0)
            return Titel < 0;
        return std::tie(A.Buch, A.Key) < std::tie(B.Buch, B.Key);
    });
    // A Hoechstens of zero or below means no limit.
    if (Hoechstens > 0 && static_cast<int>(Treffer.size()) > Hoechstens)
        Treffer.resize(static_cast<size_t>(Hoechstens));
    return Treffer;
}
