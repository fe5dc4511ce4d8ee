#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Where a link in a theory or help page leads.
enum class TVerweisArt {
    vaSeite,      // another page (or a place in one) of the same folder: shown in the page window
    vaTCMBegriff, // "tcm:<term text>": the TCM information of that term
    vaPunkt,      // "punkt:<point code>": the point information of that point
    vaMdb,        // the original form: a target containing "mdb" whose last part names a term
    vaExtern,     // anything else (web, mail): the desktop's browser, after asking
};

struct TVerweis
{
    TVerweisArt Art = TVerweisArt::vaExtern;
    // The term text or point code named by the link, decoded.
    QString Name;
    // For pages and external links: the target, resolved against the page shown.
    QUrl Ziel;
};

// Classifies a link as the page shows it (Link may be relative to Seite).
// The catalog forms come first: a term whose text happens to contain "mdb"
// is still a "tcm:" link.
TVerweis VerweisArt(const QUrl &Link, const QUrl &Seite = QUrl());

// How a catalog link is answered: the window registered under FactoryKey is
// opened and told MessageKey (action 2) with ID and Context.
struct TVerweisZiel
{
    int FactoryKey = 0;
    int MessageKey = 0;
    int ID = 0;
    QString Context;
};

// What a term text and a point code stand for in the catalogs: the key and
// the text to show; ID 0 when nothing matches.
struct TKatalogNachschlag
{
    std::function<int(const QString &Text, QString &Context)> Begriff;
    std::function<int(const QString &Kodierung, QString &Context)> Punkt;
};
// The nachschlag through the language database of the data module (bound
// parameters; exact texts).
TKatalogNachschlag DatenbankNachschlag();

// The window a catalog link opens; FactoryKey 0 for pages and external links.
TVerweisZiel VerweisZiel(const TVerweis &Verweis, const TKatalogNachschlag &Nachschlag);
