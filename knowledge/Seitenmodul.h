#pragma once

#include "framework/KeloForms.h"
#include "knowledge/Seitenliste.h"
#include "knowledge/Volltextsuche.h"

#include <QUrl>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TBMTabSet;
class TControlList;
class TExpandTreeViewButton;
class TLeseschrift;
class TModulsuche;
class TSrchAVLTrvEdit;
class TTreeIndex;

// The page window of the theory and of the help: one page of an outline, an
// HTML file of the current language, shown in a text browser with back,
// forward, print, zoom and the outline's navigator. Links to other pages are
// followed inside the window (and the contents tree of the module follows);
// theory pages also link to catalog terms ("tcm:") and points ("punkt:"),
// which open the TCM and the point information; any other address opens in
// the desktop's browser only after the user agreed.
// A page's HTML with every size given in points ("font-size: 10pt")
// multiplied by Faktor, the rest as it is.
QString SeitenschriftSkaliert(const QString &Html, qreal Faktor);

class TfmSeitenfenster : public TDockForm
{
    Q_OBJECT
public:
    // Without a dock host the window floats on its own (context help) and
    // frees itself when closed.
    TfmSeitenfenster(QWidget *Owner, const TSeitenArt &Art, THostPageControl *DockHost = nullptr,
                     QWidget *ControlPanel = nullptr);
    ~TfmSeitenfenster() override;

    const TSeitenArt &Art() const { return FArt; }
    const TSeitenliste &Liste() const { return FListe; }
    QTextBrowser *Browser() const { return wbSeite; }
    // The key of the page shown, 0 when none.
    int CurrentKey() const;
    QString CurrentURL() const { return FCurrentURL; }
    QString Context() const { return FContext; }

    // Shows the page of Key; an unknown key keeps the page shown (theory) or
    // shows the first page (help).
    void ShowPage(int Key);
    // Shows the page and marks the text at Position (a hit of the full-text search).
    void ShowHit(int Key, int Position, int Laenge, const QString &Wort = QString());
    // A link of the page was chosen.
    void LinkClicked(const QUrl &Link);
    // The navigator: first, prior, next, last page of the outline.
    void Navigate(int Schritt);
    void Print();
    void RefreshData() override;

    // How an address outside the program is opened (QDesktopServices unless
    // set); answers whether a browser took it.
    static void SetUrlOpener(std::function<bool(const QUrl &)> Opener);

    QToolButton *tbtnDrucken = nullptr;
    QToolButton *tbtnRueckwaerts = nullptr;
    QToolButton *tbtnVorwaerts = nullptr;
    QToolButton *tbtnGroesser = nullptr;
    QToolButton *tbtnKleiner = nullptr;
    QLabel *laRecordCount = nullptr;
    QLabel *laHint = nullptr;

protected:
    void DoShowObject(TMessage &Message) override;
    void DoNotify(TMessage &Message) override;
    void DoFloated() override;

private:
    void LoadRow(int Index);
    void FollowBrowser(const QUrl &Url);
    void TellHost();
    void ShowCaption();

    const TSeitenArt &FArt;
    TSeitenliste FListe;
    int FRow = -1;
    QString FContext;
    QString FCurrentURL;
    TLeseschrift *FSchrift = nullptr;
    QTextBrowser *wbSeite = nullptr;
    QToolButton *FNavigator[4] = {};
};

// The module window of the theory and of the help: the contents tree with
// its search edit, bookmarks and the full-text search over all theory and
// help pages on the left, the docked page window on the right.
class TfmSeitenmodul : public THostForm
{
    Q_OBJECT
public:
    using TSeitenfensterFactory =
        std::function<TfmSeitenfenster *(QWidget *Owner, THostPageControl *DockHost, QWidget *ControlPanel)>;
    TfmSeitenmodul(QWidget *Owner, const TSeitenArt &Art, const TSeitenfensterFactory &Seitenfenster);
    ~TfmSeitenmodul() override;

    const TSeitenArt &Art() const { return FArt; }
    TfmSeitenfenster *PageWindow() const { return FDockForms; }
    QTreeWidget *Verzeichnis() const { return trvVerzeichnis; }
    TTreeIndex *Index() const { return FIdx.get(); }
    TModulsuche *Suche() const { return FSuche; }
    // The control list of the page: the tab sheet and, while it floats, the page window.
    TControlList *ControlList() const { return FControlList; }
    // Selects the contents node of Key, which shows its page; false when there is none.
    bool SelectNode(int Key);
    // The key of the selected contents node, 0 when none.
    int SelectedKey() const;

    // Full-text search over theory and help; shows the hits in the list below the tree.
    std::vector<TVolltextTreffer> Volltextsuche(const QString &Anfrage);
    // Opens a hit: in this module when it is one of its pages, else in a
    // floating page window of the other kind.
    void OpenHit(const TVolltextTreffer &Treffer);

    void ToggleBookmark();
    void RefreshData() override;

    QTabWidget *pgcForm = nullptr;
    QTreeWidget *trvVerzeichnis = nullptr;
    TSrchAVLTrvEdit *SrchVerzeichnis = nullptr;
    TExpandTreeViewButton *tbtnAnsicht = nullptr;
    QToolButton *tbtnBM = nullptr;
    TBMTabSet *bmtsBM = nullptr;
    QLineEdit *edtVolltext = nullptr;
    QTreeWidget *lvTreffer = nullptr;

protected:
    void DoShowObject(TMessage &Message) override;
    void DoNotify(TMessage &Message) override;
    void FreePageData(void *Data) override;
    void SaveShownState(TStdRegistry &Registry) override;
    void LoadShownState(const TStdRegistry &Registry) override;

private:
    struct TPageData;
    void LoadContents();
    void NodeChosen(QTreeWidgetItem *Node);
    void BookmarkChosen(int Index);

    const TSeitenArt &FArt;
    TfmSeitenfenster *FDockForms = nullptr;
    std::unique_ptr<TTreeIndex> FIdx;
    TControlList *FControlList = nullptr;
    TModulsuche *FSuche = nullptr;
    std::vector<TVolltextTreffer> FTreffer;
};

// The index over the theory and help pages of the language in use, built on
// the first search and again after the language (its folder) changed.
class TSeitenVolltext
{
public:
    static constexpr int BuchTheorie = 0;
    static constexpr int BuchHilfe = 1;

    static TSeitenVolltext &Instanz();
    // The index of the connected data module's pages (built when needed).
    const TVolltextIndex &Index();
    // Builds the index from the outlines given (book number, outline).
    void Aufbauen(const std::vector<std::pair<int, const TSeitenliste *>> &Listen);
    bool Aufgebaut() const { return FAufgebaut; }
    void Verwerfen();
    // The plain text of an HTML page as the text browser lays it out, so that
    // positions in it are positions in the browser's document.
    static QString SeitenText(const QString &Datei);

private:
    TVolltextIndex FIndex;
    QString FOrdner;
    bool FAufgebaut = false;
};
