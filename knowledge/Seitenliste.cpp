/*
 * Defines the two page kinds, theory and help, and builds the key-sorted outline of one kind. The
 * captions come from the language database and the outline rows from the data database, joined by
 * key in memory. The constructor sorts the pages by key and gives the folder a trailing '/'. Index
 * and Seite find a page by binary search, which relies on that sort. Datei, Adresse and IndexVon
 * map between a page and the file it names under that folder.
 */
#include "knowledge/Seitenliste.h"

#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/Field.h"
#include "core/KeloWindowMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

const TSeitenArt &TheorieArt()
{
    // Built once on first use and returned by reference. Every call yields the same object, so
    // callers may compare kinds by address.
    static const TSeitenArt Art = [] {
        TSeitenArt A;
        A.Name = QStringLiteral("Theorie");
        A.ModulCaption = QStringLiteral("Theorie");
        A.ModulHelp = 236;
        A.TabCaption = QStringLiteral("&TCM-Theorie");
        A.TabHelp = 237;
        A.Teil = QStringLiteral("TCMTheorie");
        A.VerzeichnisHint = QStringLiteral("Inhaltsverzeichnis zur TCM-Theorie");
        A.SuchHint = QStringLiteral("Suchbegriff für eine Suche innerhalb des Inhaltsverzeichnisses zur TCM-Theorie");
        A.Werkzeugleiste = QStringLiteral("Theorie");
        A.Lesezeichen = QStringLiteral("Theorie");
        A.Suchbegriffe = QStringLiteral("Suchbegriffe\\Theorie");
        A.Tabelle = QStringLiteral("TCMTheoriegliederung");
        A.Schluessel = QStringLiteral("TCMTheoriegliederungsID");
        A.Ordner = QStringLiteral("TCM-Theorie");
        A.RegionText = 105;
        A.SeitenText = 104;
        A.Seitenschluessel = MK_THEORIESEITE;
        A.Datenschluessel = MK_THEORIEDATA;
        A.SeitenName = QStringLiteral("fmTCMTheorie");
        A.SeitenCaption = QStringLiteral("TCM-Theorie");
        A.SeitenHelp = 236;
        A.Browser = QStringLiteral("wbTheorie");
        A.Katalogverweise = true;
        A.ErsteSeiteBeiUnbekannt = false;
        A.UeblicherTitel = QStringLiteral("Fünf Wandlungsphasen");
        return A;
    }();
    return Art;
}

const TSeitenArt &HilfeArt()
{
    static const TSeitenArt Art = [] {
        TSeitenArt A;
        A.Name = QStringLiteral("Hilfe");
        A.ModulCaption = QStringLiteral("Hilfe");
        A.ModulHelp = 318;
        A.TabCaption = QStringLiteral("&Kelo-Hilfe");
        A.TabHelp = 319;
        A.Teil = QStringLiteral("KeloHilfe");
        A.VerzeichnisHint = QStringLiteral("Inhaltsverzeichnis zur Kelo-Hilfe");
        A.SuchHint = QStringLiteral("Suchbegriff für eine Suche innerhalb des Inhaltsverzeichnisses zur KeloHilfe");
        A.Werkzeugleiste = QStringLiteral("Hilfe");
        A.Lesezeichen = QStringLiteral("Hilfe");
        A.Suchbegriffe = QStringLiteral("Suchbegriffe\\Hilfe");
        A.Tabelle = QStringLiteral("Hilfegliederung");
        A.Schluessel = QStringLiteral("HilfegliederungsID");
        A.Ordner = QStringLiteral("Kelo-Hilfe");
        A.RegionText = 86;
        A.SeitenText = 86;
        A.Seitenschluessel = MK_GLIEDERUNGSKNOTEN;
        A.Datenschluessel = MK_HILFEDATA;
        A.SeitenName = QStringLiteral("fmKeloHilfe");
        A.SeitenCaption = QStringLiteral("Kelo-Hilfe");
        A.SeitenHelp = 320;
        A.Browser = QStringLiteral("wbHilfe");
        A.Katalogverweise = false;
        A.ErsteSeiteBeiUnbekannt = true;
        A.UeblicherTitel = QStringLiteral("Bedienung allgemein");
        return A;
    }();
    return Art;
}

TSeitenliste::TSeitenliste(std::vector<TSeite> Seiten, QString Ordner) : FSeiten(std::move(Seiten)), FOrdner(std::move(Ordner))
{
    // Index's lower_bound needs ascending keys. stable_sort keeps the database order among equal
    // keys, so lower_bound finds the first of them.
    std::stable_sort(FSeiten.begin(), FSeiten.end(), [](const TSeite &A, const TSeite &B) { return A.Key < B.Key; });
    // For example, "L/Kelo-Hilfe" becomes "L/Kelo-Hilfe/". An empty folder stays empty, and Datei
    // then returns the stored path as is.
    if (!FOrdner.isEmpty() && !FOrdner.endsWith(QLatin1Char('/')))
        FOrdner += QLatin1Char('/');
}

QString TSeitenliste::Sprachordner(TADODatenModule &Daten)
{
    QString Ordner = Daten.GetLanguagePath();
    // The fallback only applies while the language database is connected and has a file name. A
    // database file D/x.mdb gives the folder D/ with the slash appended.
    if (Ordner.isEmpty() && Daten.ADOCKeloLng().Connected()) {
        const QString Datei = Daten.ADOCKeloLng().FileName();
        if (!Datei.isEmpty())
            Ordner = QFileInfo(Datei).absolutePath() + QLatin1Char('/');
    }
    return Ordner;
}

TSeitenliste TSeitenliste::Laden(TADODatenModule &Daten, const TSeitenArt &Art)
{
    // Without a connection, the list has no pages and an empty folder.
    if (!Daten.Connected())
        return {};
    std::vector<TSeite> Seiten;
    try {
        QHash<int, QString> Texte;
        TADOQuery Angaben(&Daten.ADOCKeloLng());
        // With Tabelle "Hilfegliederung" and Schluessel "HilfegliederungsID", this reads
        // HilfegliederungsID and Text from the table "Hilfegliederungsangaben" of the language
        // database.
        Angaben.SetSQL(QStringLiteral("SELECT %1sangaben.%2, %1sangaben.Text FROM %1sangaben ORDER BY 1")
                           .arg(Art.Tabelle, Art.Schluessel));
        Angaben.Open();
        for (Angaben.First(); !Angaben.Eof(); Angaben.Next())
            Texte.insert(Angaben.Fields(0)->AsInteger(), Angaben.Fields(1)->AsString());
        Angaben.Close();
        // The outline itself comes from the data database, a different connection from the one the
        // captions come from.
        TADOQuery Gliederung(&Daten.ADOCKeloDaten());
        Gliederung.SetSQL(QStringLiteral("SELECT %1.%2, %1.ParentID, %1.URL FROM %1 ORDER BY 1")
                              .arg(Art.Tabelle, Art.Schluessel));
        Gliederung.Open();
        for (Gliederung.First(); !Gliederung.Eof(); Gliederung.Next()) {
            TSeite Seite;
            Seite.Key = Gliederung.Fields(0)->AsInteger();
            Seite.ParentKey = Gliederung.Fields(1)->AsInteger();
            Seite.URL = Gliederung.Fields(2)->AsString();
            // A key without a caption row gets an empty text, and the rows after it keep their own
            // captions.
            Seite.Text = Texte.value(Seite.Key);
            Seiten.push_back(std::move(Seite));
        }
        Gliederung.Close();
    } catch (const EDatabaseError &) {
        // A language or practice database without these tables has no pages.
        return {};
    }
    const QString Sprache = Sprachordner(Daten);
    // The language folder and the kind's folder are joined directly, so the language folder must
    // already end with a separator. An empty language folder leaves the list without a folder.
    return TSeitenliste(std::move(Seiten), Sprache.isEmpty() ? QString() : Sprache + Art.Ordner);
}

int TSeitenliste::Index(int Key) const
{
    // With keys 3, 5 and 9, key 5 gives index 1. Key 6 lands on 9, which does not match, so the
    // result is -1.
    const auto It = std::lower_bound(FSeiten.begin(), FSeiten.end(), Key,
                                     [](const TSeite &Seite, int K) { return Seite.Key < K; });
    return It != FSeiten.end() && It->Key == Key ? static_cast<int>(It - FSeiten.begin()) : -1;
}

const TSeite *TSeitenliste::Seite(int Key) const
{
    const int I = Index(Key);
    return I < 0 ? nullptr : &FSeiten[static_cast<size_t>(I)];
}

QString TSeitenliste::Datei(const TSeite &Seite) const
{
    // "\Grundlagen\Qi.html" becomes "Grundlagen/Qi.html" and is joined to the folder. Without
    // stripping the leading slashes, the path would read as absolute or hold a doubled slash.
    QString Relativ = Seite.URL;
    Relativ.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (Relativ.startsWith(QLatin1Char('/')))
        Relativ.remove(0, 1);
    return FOrdner + Relativ;
}

QUrl TSeitenliste::Adresse(const TSeite &Seite) const
{
    return QUrl::fromLocalFile(Datei(Seite));
}

int TSeitenliste::IndexVon(const QUrl &Url) const
{
    // Only local files can be pages. The scan is linear and compares cleaned paths without regard
    // to case, so "a/./B.html" finds the page of "a/b.html".
    if (!Url.isLocalFile())
        return -1;
    const QString Datei = QDir::cleanPath(Url.toLocalFile());
    for (size_t I = 0; I < FSeiten.size(); ++I)
        if (QDir::cleanPath(this->Datei(FSeiten[I])).compare(Datei, Qt::CaseInsensitive) == 0)
            return static_cast<int>(I);
    return -1;
}
