/*
 * Sorts a link found on a page into one of five kinds: a catalog term, a point, the older "mdb"
 * form, a page, or an external target. For the catalog kinds, it works out the window key, message
 * key, ID and context that answer the link. VerweisArt only classifies the link. VerweisZiel takes
 * that result together with a pair of lookup functions, and DatenbankNachschlag supplies the pair
 * as parameterized queries on the language connection. A lookup that finds nothing, or throws a
 * database error, yields ID 0.
 */
#include "knowledge/Seitenverweise.h"

#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/Field.h"
#include "core/KeloWindowMessages.h"
#include "framework/KeloTCMControls.h"

namespace {

// Percent-decodes through UTF-8 and trims the result, so "Qi%20Mangel " becomes "Qi Mangel".
QString Dekodiert(const QString &Text)
{
    return QUrl::fromPercentEncoding(Text.toUtf8()).trimmed();
}

// The text after the last separator of the original link form.
QString LetzterTeil(const QString &Text)
{
    // Position starts at -1, so text without any separator comes back whole through mid(0).
    // Otherwise the rightmost backslash, colon or slash wins: "db.mdb:Leere" has ':' at 6 and
    // yields "Leere".
    int Position = -1;
    for (const QChar Trenner : {QLatin1Char('\\'), QLatin1Char(':'), QLatin1Char('/')})
        Position = qMax(Position, static_cast<int>(Text.lastIndexOf(Trenner)));
    return Text.mid(Position + 1);
}

// Column 0 of the first row becomes the ID and column 1 the Context. With no row the result is 0
// and Context is left as it was. Errors from Open are not caught here; both callers catch
// EDatabaseError.
int ErsteZahl(TADOQuery &Query, QString &Context)
{
    Query.Open();
    int ID = 0;
    if (!Query.Eof()) {
        ID = Query.Fields(0)->AsInteger();
        Context = Query.Fields(1)->AsString();
    }
    Query.Close();
    return ID;
}

} // namespace

TVerweis VerweisArt(const QUrl &Link, const QUrl &Seite)
{
    TVerweis Verweis;
    // The scheme is lowercased so that "TCM:" and "Punkt:" match as well.
    const QString Scheme = Link.scheme().toLower();
    const QString Text = Link.toString(QUrl::FullyEncoded);
    if (Scheme == QLatin1String("tcm") || Scheme == QLatin1String("punkt")) {
        Verweis.Art = Scheme == QLatin1String("tcm") ? TVerweisArt::vaTCMBegriff : TVerweisArt::vaPunkt;
        // Skips the scheme and its colon in the encoded form before decoding, e.g. "punkt:Lu%207"
        // gives "Lu 7".
        Verweis.Name = Dekodiert(Text.mid(Scheme.size() + 1));
        return Verweis;
    }
    const QString Lesbar = Link.toString(QUrl::PrettyDecoded);
    // The "mdb" test looks at the decoded text and runs only after the tcm/punkt check, so a term
    // text containing "mdb" stays a catalog link.
    if (Lesbar.contains(QLatin1String("mdb"))) {
        Verweis.Art = TVerweisArt::vaMdb;
        Verweis.Name = Dekodiert(LetzterTeil(Lesbar));
        return Verweis;
    }
    // A relative link is resolved only when a valid page is given; otherwise the link is kept as
    // it stands.
    const QUrl Ziel = Seite.isValid() && Link.isRelative() ? Seite.resolved(Link) : Link;
    Verweis.Ziel = Ziel;
    // The link counts as a page when the target is a local file, or has no scheme but a path, or
    // the original link is a bare fragment such as "#Abschnitt". Everything else is external.
    Verweis.Art = Ziel.isLocalFile() || (Ziel.scheme().isEmpty() && !Ziel.path().isEmpty()) ||
                          (Link.scheme().isEmpty() && Link.path().isEmpty() && Link.hasFragment())
                      ? TVerweisArt::vaSeite
                      : TVerweisArt::vaExtern;
    return Verweis;
}

TVerweisZiel VerweisZiel(const TVerweis &Verweis, const TKatalogNachschlag &Nachschlag)
{
    TVerweisZiel Ziel;
    switch (Verweis.Art) {
    case TVerweisArt::vaTCMBegriff:
    case TVerweisArt::vaMdb:
        // Terms and the mdb form open the same window under MK_INFORMATIONENDATA.
        Ziel.FactoryKey = MK_INFORMATIONENDATA;
        Ziel.MessageKey = MK_INFORMATIONENDATA;
        // Without a lookup function, ID stays 0 and the context is cleared below.
        if (Nachschlag.Begriff)
            Ziel.ID = Nachschlag.Begriff(Verweis.Name, Ziel.Context);
        break;
    case TVerweisArt::vaPunkt:
        // Points open a different window but are still told MK_INFORMATIONENDATA.
        Ziel.FactoryKey = CW_PUNKTINFORMATIONEN;
        Ziel.MessageKey = MK_INFORMATIONENDATA;
        if (Nachschlag.Punkt)
            Ziel.ID = Nachschlag.Punkt(Verweis.Name, Ziel.Context);
        break;
    case TVerweisArt::vaSeite:
    case TVerweisArt::vaExtern:
        // Pages and external links leave all keys at 0.
        break;
    }
    // A failed match never carries text left behind by the lookup.
    if (Ziel.ID == 0)
        Ziel.Context.clear();
    return Ziel;
}

TKatalogNachschlag DatenbankNachschlag()
{
    TKatalogNachschlag Nachschlag;
    Nachschlag.Begriff = [](const QString &Text, QString &Context) {
        TADODatenModule *Daten = ADODatenModule();
        // Returns 0 without a query when there is no connected module or the text is empty.
        if (!Daten || !Daten->Connected() || Text.isEmpty())
            return 0;
        try {
            // The exact Text is matched on the language connection, and the first matching row
            // wins.
            TADOQuery Query(&Daten->ADOCKeloLng());
            Query.SetSQL(QStringLiteral("SELECT TCMBegriffsgliederungsangaben.TCMBegriffsgliederungsID, "
                                        "TCMBegriffsgliederungsangaben.Text FROM TCMBegriffsgliederungsangaben WHERE "
                                        "TCMBegriffsgliederungsangaben.Text=:Text"));
            Query.ParamByName("Text").SetValue(Text);
            return ErsteZahl(Query, Context);
        } catch (const EDatabaseError &) {
            return 0;
        }
    };
    Nachschlag.Punkt = [](const QString &Kodierung, QString &Context) {
        TADODatenModule *Daten = ADODatenModule();
        // Same guards as the term lookup; the point is matched by its exact Kodierung.
        if (!Daten || !Daten->Connected() || Kodierung.isEmpty())
            return 0;
        try {
            TADOQuery Query(&Daten->ADOCKeloLng());
            Query.SetSQL(QStringLiteral("SELECT Akupunkturpunktangaben.PunktID, Akupunkturpunktangaben.Kodierung FROM "
                                        "Akupunkturpunktangaben WHERE Akupunkturpunktangaben.Kodierung=:Kodierung"));
            Query.ParamByName("Kodierung").SetValue(Kodierung);
            return ErsteZahl(Query, Context);
        } catch (const EDatabaseError &) {
            return 0;
        }
    };
    return Nachschlag;
}
