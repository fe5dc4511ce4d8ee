#pragma once

#include <QString>
#include <QUrl>

#include <vector>

class TADODatenModule;

// What tells the theory and the help apart: their tables, folders, message
// keys, captions and help contexts. The module and page windows of both are
// one pair of classes set up by one of these.
struct TSeitenArt
{
    QString Name;             // "Theorie", "Hilfe": names of the components and the settings
    QString ModulCaption;     // "Theorie", "Hilfe"
    int ModulHelp = 0;        // 236, 318
    QString TabCaption;       // "&TCM-Theorie", "&Kelo-Hilfe"
    int TabHelp = 0;          // 237, 319
    QString Teil;             // "TCMTheorie", "KeloHilfe": the middle of the component names
    QString VerzeichnisHint;  // hint of the contents tree
    QString SuchHint;         // hint of the search edit below it
    QString Werkzeugleiste;   // "Theorie", "Hilfe"
    QString Lesezeichen;      // settings section of the bookmarks
    QString Suchbegriffe;     // settings section of the search dialog's history
    QString Tabelle;          // "TCMTheoriegliederung", "Hilfegliederung"
    QString Schluessel;       // "TCMTheoriegliederungsID", "HilfegliederungsID"
    QString Ordner;           // "TCM-Theorie", "Kelo-Hilfe": the pages below the language folder
    int RegionText = 0;       // 105, 86
    int SeitenText = 0;       // 104, 86
    int Seitenschluessel = 0; // message key of a page key: 13, 14
    int Datenschluessel = 0;  // message key of a page record: 31, 32
    QString SeitenName;       // "fmTCMTheorie", "fmKeloHilfe"
    QString SeitenCaption;    // "TCM-Theorie", "Kelo-Hilfe"
    int SeitenHelp = 0;       // 236, 320
    QString Browser;          // "wbTheorie", "wbHilfe"
    // Theory pages link to catalog terms and points; help pages only to pages.
    bool Katalogverweise = false;
    // A help request for a key without a page shows the first page; the theory keeps its page.
    bool ErsteSeiteBeiUnbekannt = false;
    // A usual chapter title below a book: the contents tree keeps its width.
    QString UeblicherTitel;
};

const TSeitenArt &TheorieArt();
const TSeitenArt &HilfeArt();

// One page of an outline: key, parent key (0 for a top-level page), the
// file relative to the pages' folder as stored ("\Grundlagen\Qi.html") and
// the caption in the current language.
struct TSeite
{
    int Key = 0;
    int ParentKey = 0;
    QString URL;
    QString Text;
};

// The outline of one kind of pages in key order, with the folder its files
// lie in, so that a page's file and a file's page are found without asking
// the database again.
class TSeitenliste
{
public:
    TSeitenliste() = default;
    TSeitenliste(std::vector<TSeite> Seiten, QString Ordner);

    // Reads the outline and its captions (matched by key, so that a missing
    // caption does not shift the others) and the pages' folder of the
    // current language. Empty without a connection.
    static TSeitenliste Laden(TADODatenModule &Daten, const TSeitenArt &Art);
    // The folder of the language database's files: the language path, or,
    // before a language was chosen, the folder of the connected language
    // database (so that pages are found on a first start too).
    static QString Sprachordner(TADODatenModule &Daten);

    const std::vector<TSeite> &Seiten() const { return FSeiten; }
    bool Leer() const { return FSeiten.empty(); }
    int Anzahl() const { return static_cast<int>(FSeiten.size()); }
    // The folder the URLs are relative to (with a trailing "/"), empty when unknown.
    QString Ordner() const { return FOrdner; }

    // Position of the page with that key, -1 when none.
    int Index(int Key) const;
    const TSeite *Seite(int Key) const;
    // The file of a page, with the separators of this system.
    QString Datei(const TSeite &Seite) const;
    QUrl Adresse(const TSeite &Seite) const;
    // The page whose file Url names (ignoring case and the fragment), -1 when none.
    int IndexVon(const QUrl &Url) const;

private:
    std::vector<TSeite> FSeiten;
    QString FOrdner;
};
