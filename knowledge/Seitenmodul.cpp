/*
 * Holds the page window and the module window shared by the theory and the help, each set up by a
 * TSeitenArt, plus the full-text index over both kinds. The module builds its contents tree from
 * the page window's outline. Choosing a node posts a page-key host message that makes the page
 * window load the page's file. When the page window moves by link, history or navigator, it posts
 * the same message back. Each side ignores a key it already shows, so the exchange ends after one
 * round. The browser scales each page's font sizes, and TInhaltsbreite sizes the contents side.
 */
#include "knowledge/Seitenmodul.h"

#include "core/ADODaten.h"
#include "core/KeloMessages.h"
#include "core/MessageDialog.h"
#include "core/StdRegistry.h"
#include "framework/BMTabSet.h"
#include "framework/Bilder.h"
#include "framework/ComponentTexts.h"
#include "framework/KeloAnzeige.h"
#include "framework/KeloComCtrls.h"
#include "framework/KeloItemData.h"
#include "framework/KeloTCMControls.h"
#include "framework/KeloToolWindows.h"
#include "framework/KeloVarAVLTree.h"
#include "framework/KeloBaumbreite.h"
#include "framework/KeloZeilenfluss.h"
#include "framework/KeloZeilenumbruch.h"
#include "knowledge/Modulsuche.h"
#include "knowledge/Seitenverweise.h"
#include "knowledge/Wissensteile.h"
#include "search/ControlList.h"
#include "search/SearchEngine.h"
#include "search/SrchTrvEdit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringDecoder>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One opener hook for all page windows of the process. While it is empty, external links go to
// QDesktopServices.
std::function<bool(const QUrl &)> &UrlOpener()
{
    static std::function<bool(const QUrl &)> Opener;
    return Opener;
}

// The record of a contents node: its page key first, as every node record.
struct TSeitenKnoten
{
    // The module creates one per contents node, and FIdx's deletion handler frees it.
    int Key = 0;
};

// The hint is split at '|': the tooltip is the part before it, or the part after it when the first
// part is empty, and the status tip is the last part. "Drucken|Druckt das markierte Thema" gives
// the tooltip "Drucken". A hint without '|', such as "Erste Seite", serves as both.
QToolButton *Knopf(QToolBar *Bar, const QString &Name, const QString &Hint, const QString &Text)
{
    auto *Button = new QToolButton(Bar);
    Button->setObjectName(Name);
    Button->setToolTip(Hint.section(QLatin1Char('|'), 0, 0).isEmpty() ? Hint.section(QLatin1Char('|'), 1)
                                                                     : Hint.section(QLatin1Char('|'), 0, 0));
    Button->setStatusTip(Hint.section(QLatin1Char('|'), -1));
    Button->setText(Text);
    Button->setAutoRaise(true);
    Bar->addWidget(Button);
    return Button;
}


QString Meldungsseite(const QString &Text)
{
    // The text is HTML-escaped, so quotes and angle brackets in a caption or a path are shown as
    // written.
    return QStringLiteral("<html><body><p>%1</p></body></html>").arg(Text.toHtmlEscaped());
}

} // namespace

// --- page window ------------------------------------------------------------------------------

namespace {

// The pages give their sizes in points for the small display size (the
// application font of 8 points); they are shown in proportion to the font
// of the browser, so they grow with the display size and with the zoom.
constexpr qreal Seitengrundschrift = 8.0;

// A text browser that rescales each page's font-size declarations to its own font whenever a page
// is loaded or the font changes.
class TSeitenbrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int Type, const QUrl &Name) override
    {
        // Only HTML that arrives as raw bytes is rewritten. Images, style sheets and text already
        // decoded pass through unchanged.
        QVariant Inhalt = QTextBrowser::loadResource(Type, Name);
        if (Type != QTextDocument::HtmlResource || Inhalt.userType() != QMetaType::QByteArray)
            return Inhalt;
        const QByteArray Daten = Inhalt.toByteArray();
        // Uses the encoding the HTML declares, and UTF-8 when it declares none.
        QStringDecoder Dekodierer(QStringConverter::encodingForHtml(Daten).value_or(QStringConverter::Utf8));
        // A browser font of 11 points gives the factor 11 / 8 = 1.375, so a page's 9pt becomes
        // 12.4pt.
        return SeitenschriftSkaliert(Dekodierer.decode(Daten), font().pointSizeF() / Seitengrundschrift);
    }

protected:
    void changeEvent(QEvent *Event) override
    {
        QTextBrowser::changeEvent(Event);
        // Another display size or zoom: the page is read again in the new
        // sizes, at the same place.
        if (Event->type() == QEvent::FontChange && !source().isEmpty() && FGeladenBei != font().pointSizeF()) {
            // FGeladenBei starts at 0, so the first font change with a page loaded always reloads
            // it. The same size again does not.
            FGeladenBei = font().pointSizeF();
            // The place is kept as a fraction of the scroll range. Value 300 of maximum 1200 is
            // 0.25, which becomes 450 once the reloaded page's maximum is 1800. The max with 1
            // avoids dividing by zero on a page that does not scroll.
            const int Hoehe = std::max(1, verticalScrollBar()->maximum());
            const double Stelle = double(verticalScrollBar()->value()) / Hoehe;
            reload();
            verticalScrollBar()->setValue(qRound(Stelle * verticalScrollBar()->maximum()));
        }
    }

private:
    // Browser point size at which the current page was last rescaled.
    qreal FGeladenBei = 0;
};

} // namespace

QString SeitenschriftSkaliert(const QString &Html, qreal Faktor)
{
    // A factor of zero or below, or one close to 1, returns the HTML unchanged.
    if (Faktor <= 0 || qFuzzyCompare(Faktor, 1.0))
        return Html;
    // Matches "font-size", optional spaces, a colon and a decimal number of points in any letter
    // case. Only the number, capture group 2, is replaced.
    static const QRegularExpression Groesse(QStringLiteral("(font-size\\s*:\\s*)([0-9]+(?:\\.[0-9]+)?)pt"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString Ergebnis;
    Ergebnis.reserve(Html.size());
    qsizetype Bis = 0;
    for (auto Treffer = Groesse.globalMatch(Html); Treffer.hasNext();) {
        const QRegularExpressionMatch T = Treffer.next();
        // Copies everything from the end of the previous number up to the start of this one, so
        // "font-size:" and "pt" stay as they were.
        Ergebnis += QStringView(Html).mid(Bis, T.capturedStart(2) - Bis);
        // The result is written with one decimal, so 12.375 becomes "12.4".
        Ergebnis += QString::number(T.captured(2).toDouble() * Faktor, 'f', 1);
        Bis = T.capturedEnd(2);
    }
    // The text after the last number is copied unchanged. Without any match, this copies the whole
    // page.
    Ergebnis += QStringView(Html).mid(Bis);
    return Ergebnis;
}

// Builds the browser, the page toolbar and the navigator bar, loads the outline of its kind and
// registers the browser with the module's search.
TfmSeitenfenster::TfmSeitenfenster(QWidget *Owner, const TSeitenArt &Art, THostPageControl *DockHost,
                                   QWidget *ControlPanel)
    : TDockForm(Owner, Art.SeitenCaption, DockHost, ControlPanel), FArt(Art)
{
    setObjectName(Art.SeitenName);
    setProperty("HelpContext", Art.SeitenHelp);
    // Without a dock host, the window is a top-level window of its own and is deleted when closed.
    // OpenHit relies on this for the windows it opens.
    if (!DockHost) {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowFlag(Qt::Window);
    }
    resize(560, 460);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    auto *Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("pnltabs%1en").arg(Art.Teil));
    auto *PanelLayout = new QVBoxLayout(Panel);
    PanelLayout->setContentsMargins(1, 1, 1, 1);
    wbSeite = new TSeitenbrowser(Panel);
    wbSeite->setObjectName(Art.Browser);
    wbSeite->setStatusTip(Art.SeitenCaption);
    // The browser follows no link itself. Every click goes through LinkClicked, which decides by
    // link kind.
    wbSeite->setOpenLinks(false);
    wbSeite->setOpenExternalLinks(false);
    wbSeite->setFrameShape(QFrame::Box);
    PanelLayout->addWidget(wbSeite);
    Layout->addWidget(Panel, 1);

    auto *Bar = new QToolBar(Art.SeitenCaption, this);
    Bar->setObjectName(QStringLiteral("dcb%1").arg(Art.Teil));
    tbtnDrucken = Knopf(Bar, QStringLiteral("tbtnDrucken"), QStringLiteral("Drucken|Druckt das markierte Thema"),
                        QStringLiteral("Drucken"));
    Bar->addSeparator();
    tbtnRueckwaerts = Knopf(Bar, QStringLiteral("tbtnRueckwaerts"), QStringLiteral("|Rückwärts blättern"),
                            QStringLiteral("Zurück"));
    tbtnVorwaerts =
        Knopf(Bar, QStringLiteral("tbtnVorwaerts"), QStringLiteral("|Vorwärts blättern"), QStringLiteral("Vor"));
    tbtnRueckwaerts->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    tbtnVorwaerts->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    Bar->addSeparator();
    tbtnKleiner = Knopf(Bar, QStringLiteral("tbtnKleiner"), QStringLiteral("|Schrift verkleinern"), QStringLiteral("A−"));
    tbtnGroesser =
        Knopf(Bar, QStringLiteral("tbtnGroesser"), QStringLiteral("|Schrift vergrößern"), QStringLiteral("A+"));
    if (TBilderModule *Bilder = BilderModule())
        tbtnDrucken->setIcon(Bilder->ApplicationImages().Icon(8));
    // The page, the zoom and the navigator each a bar that shows all its
    // tools; the navigator's stands below the other where the window is
    // narrow (beside the contents at the large display size).
    auto *Leisten = new QWidget(this);
    Leisten->setObjectName(QStringLiteral("pnlLeisten"));
    auto *Zeile = new TZeilenfluss(Leisten);
    Zeile->setSpacing(0);
    auto *NavBar = new QToolBar(Art.SeitenCaption, Leisten);
    NavBar->setObjectName(QStringLiteral("dcb%1Navigator").arg(Art.Teil));
    for (QToolBar *Leiste : {Bar, NavBar})
        Leiste->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto *Info = new QWidget(NavBar);
    Info->setObjectName(QStringLiteral("pnlDBInf"));
    auto *InfoLayout = new QHBoxLayout(Info);
    InfoLayout->setContentsMargins(4, 0, 4, 0);
    laRecordCount = new QLabel(Info);
    laRecordCount->setObjectName(QStringLiteral("laRecordCount"));
    laHint = new QLabel(Info);
    laHint->setObjectName(QStringLiteral("laHint"));
    InfoLayout->addWidget(laRecordCount);
    InfoLayout->addWidget(laHint, 1);
    // The record count and hint take the spare width, pushing the four navigator buttons to the
    // bar's end.
    Info->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    NavBar->addWidget(Info);
    const QString Namen[4] = {QStringLiteral("Erste Seite"), QStringLiteral("Vorherige Seite"),
                              QStringLiteral("Nächste Seite"), QStringLiteral("Letzte Seite")};
    const QStyle::StandardPixmap Bilder[4] = {QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                                               QStyle::SP_MediaSeekForward, QStyle::SP_MediaSkipForward};
    for (int I = 0; I < 4; ++I) {
        FNavigator[I] = Knopf(NavBar, QStringLiteral("dbnNavDB%1").arg(I), Namen[I], Namen[I]);
        FNavigator[I]->setIcon(style()->standardIcon(Bilder[I]));
        connect(FNavigator[I], &QToolButton::clicked, this, [this, I] { Navigate(I); });
    }
    Zeile->addWidget(Bar);
    Zeile->addWidget(NavBar);
    Layout->addWidget(Leisten);
    // Printing is enabled only once LoadRow finds the page's file. Back and forward follow the
    // browser's history signals.
    tbtnDrucken->setEnabled(false);
    tbtnRueckwaerts->setEnabled(false);
    tbtnVorwaerts->setEnabled(false);

    connect(wbSeite, &QTextBrowser::anchorClicked, this, [this](const QUrl &Link) { LinkClicked(Link); });
    connect(wbSeite, &QTextBrowser::backwardAvailable, tbtnRueckwaerts, &QToolButton::setEnabled);
    connect(wbSeite, &QTextBrowser::forwardAvailable, tbtnVorwaerts, &QToolButton::setEnabled);
    // Every source change, whether from a link, back or forward, goes through FollowBrowser to
    // keep the row and the module's node in step.
    connect(wbSeite, &QTextBrowser::sourceChanged, this, [this](const QUrl &Url) { FollowBrowser(Url); });
    connect(tbtnRueckwaerts, &QToolButton::clicked, wbSeite, &QTextBrowser::backward);
    connect(tbtnVorwaerts, &QToolButton::clicked, wbSeite, &QTextBrowser::forward);
    connect(tbtnDrucken, &QToolButton::clicked, this, [this] { Print(); });
    FSchrift = new TLeseschrift(wbSeite);
    // The A+ and A− buttons step the font of the reading text by one level up or down.
    connect(tbtnGroesser, &QToolButton::clicked, FSchrift, [this] { FSchrift->Schritt(+1); });
    connect(tbtnKleiner, &QToolButton::clicked, FSchrift, [this] { FSchrift->Schritt(-1); });

    // What the search dialog of the module offers for this window.
    AddSearchItem(LoadResourceText(Art.SeitenText), wbSeite);
    // The outline is read once here, and again only in RefreshData. Without a data module, the
    // list stays empty.
    if (TADODatenModule *Daten = ADODatenModule())
        FListe = TSeitenliste::Laden(*Daten, Art);
    // The context help's own window grows with the display size like the
    // other tool windows; docked, the module window gives the size.
    if (!DockHost)
        KeloToolWindows::FollowDisplaySize(this, QSize(560, 460));
    FinishCreation();
    ShowCaption();
}

TfmSeitenfenster::~TfmSeitenfenster() = default;

// The opener is static, so setting it affects every page window. An empty function restores
// QDesktopServices.
void TfmSeitenfenster::SetUrlOpener(std::function<bool(const QUrl &)> Opener)
{
    UrlOpener() = std::move(Opener);
}

int TfmSeitenfenster::CurrentKey() const
{
    // Gives 0 while no row is shown. FRow is -1 until the first page loads, and after RefreshData.
    return FRow >= 0 && FRow < FListe.Anzahl() ? FListe.Seiten()[static_cast<size_t>(FRow)].Key : 0;
}

void TfmSeitenfenster::DoShowObject(TMessage &Message)
{
    // A page-key message carries the page key in LParam itself. A data message carries a pointer
    // to a page record, and a zero LParam is ignored.
    const int Key = MessageKey(Message.WParam);
    if (Key == FArt.Seitenschluessel) {
        FContext.clear();
        ShowPage(static_cast<int>(Message.LParam));
    } else if (Key == FArt.Datenschluessel && Message.LParam) {
        // Both page records have the same shape.
        const TTheorieData &Data = *ParamRecord<TTheorieData>(Message.LParam);
        // The context only appears in the caption while the window floats; see ShowCaption.
        FContext = Data.Context;
        ShowPage(Data.ID);
    }
    ShowCaption();
}

void TfmSeitenfenster::DoNotify(TMessage &Message)
{
    // The display size's font already grows the text (8, 11, 14 points); a
    // zoom by the size's level on top would grow it twice. A size chosen
    // again shows its own text size, without the steps taken before.
    if (Message.LParam == NC_DISPLAYCHANGED)
        FSchrift->SetStufe(0);
}

void TfmSeitenfenster::ShowPage(int Key)
{
    int Row = FListe.Index(Key);
    if (Row < 0)
        Row = FArt.ErsteSeiteBeiUnbekannt || FRow < 0 ? (FListe.Leer() ? -1 : 0) : FRow;
    if (Row < 0) {
        wbSeite->setHtml(Meldungsseite(QStringLiteral("Es sind keine Seiten vorhanden.")));
        return;
    }
    LoadRow(Row);
}

void TfmSeitenfenster::LoadRow(int Index)
{
    // FRow is set before setSource. FollowBrowser, which the source change triggers, then sees its
    // own row and neither recomputes nor tells the host again. Index must lie within the list.
    FRow = Index;
    const TSeite &Seite = FListe.Seiten()[static_cast<size_t>(Index)];
    FCurrentURL = FListe.Datei(Seite);
    laRecordCount->setText(QString());
    for (int I = 0; I < 4; ++I)
        FNavigator[I]->setEnabled(I < 2 ? Index > 0 : Index + 1 < FListe.Anzahl());
    // A page whose file is missing shows the caption and the native path instead. FRow still
    // points at it, so the navigator works from there.
    if (!QFileInfo(FCurrentURL).isFile()) {
        wbSeite->setHtml(Meldungsseite(QStringLiteral("Die Seite „%1“ wurde nicht gefunden:\n%2")
                                           .arg(Seite.Text, QDir::toNativeSeparators(FCurrentURL))));
        tbtnDrucken->setEnabled(false);
        return;
    }
    // The same file is not loaded again: that would add a history entry and
    // lose the place the user scrolled to.
    const QUrl Adresse = FListe.Adresse(Seite);
    if (wbSeite->source().adjusted(QUrl::RemoveFragment) != Adresse)
        wbSeite->setSource(Adresse);
    tbtnDrucken->setEnabled(true);
}

void TfmSeitenfenster::ShowHit(int Key, int Position, int Laenge, const QString &Wort)
{
    // A key without a page falls back as in ShowPage. The check below then leaves the selection
    // alone rather than marking text on another page.
    ShowPage(Key);
    if (CurrentKey() != Key)
        return;
    QTextDocument *Document = wbSeite->document();
    QTextCursor Cursor(Document);
    // Both ends are clamped to the document. characterCount counts the final paragraph separator,
    // so the last valid position is one less.
    Cursor.setPosition(qBound(0, Position, Document->characterCount() - 1));
    Cursor.setPosition(qBound(0, Position + Laenge, Document->characterCount() - 1), QTextCursor::KeepAnchor);
    // Should the layout differ from the indexed text, the word is looked up instead.
    if (!Wort.isEmpty() && Cursor.selectedText().compare(Wort, Qt::CaseInsensitive) != 0) {
        const QTextCursor Found = Document->find(Wort);
        if (!Found.isNull())
            Cursor = Found;
    }
    // Setting the cursor selects the hit in the browser, and ensureCursorVisible scrolls it into
    // view.
    wbSeite->setTextCursor(Cursor);
    wbSeite->ensureCursorVisible();
}

void TfmSeitenfenster::LinkClicked(const QUrl &Link)
{
    // The link is classified against the current source, so relative page links resolve from the
    // page being shown.
    const TVerweis Verweis = VerweisArt(Link, wbSeite->source());
    // Links of kind vaMdb do nothing in a kind without catalog links.
    if (Verweis.Art == TVerweisArt::vaMdb && !FArt.Katalogverweise)
        return;
    switch (Verweis.Art) {
    case TVerweisArt::vaSeite:
        // A page link loads in the browser, and FollowBrowser then moves the row and the module's
        // node along.
        wbSeite->setSource(Verweis.Ziel);
        return;
    case TVerweisArt::vaExtern: {
        const QString Adresse = Verweis.Ziel.toDisplayString();
        if (MessageDialog(QStringLiteral("Diese Seite verweist auf eine Adresse außerhalb des Programms:\n%1\n\n"
                                         "Soll sie im Browser geöffnet werden?")
                              .arg(Adresse),
                          mtConfirmation, mbYes | mbNo, 0) != mrYes)
            return;
        // The hook, when set, decides the result. A false result from either path only brings up
        // the notice.
        const bool Offen = UrlOpener() ? UrlOpener()(Verweis.Ziel) : QDesktopServices::openUrl(Verweis.Ziel);
        if (!Offen)
            MessageDialog(QStringLiteral("Die Adresse %1 konnte nicht im Browser geöffnet werden.").arg(Adresse),
                          mtInformation, mbOK, 0);
        return;
    }
    case TVerweisArt::vaTCMBegriff:
    case TVerweisArt::vaPunkt:
    case TVerweisArt::vaMdb: {
        // The catalog target, its window factory and its message are resolved through a database
        // lookup. The record goes out with the target's ID and context.
        const TVerweisZiel Ziel = VerweisZiel(Verweis, DatenbankNachschlag());
        TInformationenData Data;
        Data.ID = Ziel.ID;
        Data.Context = Ziel.Context;
        // The catalog window is opened for the module form while docked, and for the page window
        // itself while free.
        QWidget *Owner = HostForm() ? static_cast<QWidget *>(HostForm()) : this;
        if (!OpenCatalogWindow(Owner, Ziel.FactoryKey, Ziel.MessageKey, RecordParam(&Data)))
            MessageDialog(QStringLiteral("Zu „%1“ kann hier kein Informationsfenster geöffnet werden.").arg(Verweis.Name),
                          mtInformation, mbOK, 0);
        return;
    }
    }
}

void TfmSeitenfenster::FollowBrowser(const QUrl &Url)
{
    // A file outside the outline, such as a page reached through an outside link, or the row
    // already shown, changes nothing.
    const int Row = FListe.IndexVon(Url.adjusted(QUrl::RemoveFragment));
    if (Row < 0 || Row == FRow)
        return;
    FRow = Row;
    FCurrentURL = FListe.Datei(FListe.Seiten()[static_cast<size_t>(Row)]);
    for (int I = 0; I < 4; ++I)
        FNavigator[I]->setEnabled(I < 2 ? Row > 0 : Row + 1 < FListe.Anzahl());
    // Unlike LoadRow, this does not load anything. The browser already shows the file, so only the
    // row, the navigator and the host are updated.
    TellHost();
}

void TfmSeitenfenster::TellHost()
{
    // No message is sent while no row is shown, since key 0 names no page. The module's
    // DoShowObject then selects the node, and its NodeChosen sees the key already shown, so
    // nothing comes back.
    if (const int Key = CurrentKey())
        SendMessage(this, WM_HOSTMESSAGE, MakeWParam(FArt.Seitenschluessel, MA_SHOW), Key);
}

void TfmSeitenfenster::Navigate(int Schritt)
{
    if (FListe.Leer())
        return;
    // From row -1, "previous" and "next" both give row 0, through the qMax and qMin bounds.
    int Row = FRow;
    switch (Schritt) {
    case 0: Row = 0; break;
    case 1: Row = qMax(0, FRow - 1); break;
    case 2: Row = qMin(FListe.Anzahl() - 1, FRow + 1); break;
    default: Row = FListe.Anzahl() - 1; break;
    }
    LoadRow(Row);
    // Called explicitly because LoadRow's source change reaches FollowBrowser with FRow already
    // set, so that path does not tell the host.
    TellHost();
}

void TfmSeitenfenster::Print()
{
    // Prints the page as the browser lays it out, after the user confirms the print dialog.
    QPrinter Printer(QPrinter::HighResolution);
    QPrintDialog Dialog(&Printer, this);
    Dialog.setWindowTitle(QStringLiteral("Drucken"));
    if (Dialog.exec() == QDialog::Accepted)
        wbSeite->print(&Printer);
}

void TfmSeitenfenster::RefreshData()
{
    // The key is taken before the list is replaced, so the same page can be found again in the new
    // outline.
    const int Key = CurrentKey();
    if (TADODatenModule *Daten = ADODatenModule())
        FListe = TSeitenliste::Laden(*Daten, FArt);
    // With FRow at -1, ShowPage falls back to the first page for an unknown key in either kind.
    FRow = -1;
    wbSeite->clearHistory();
    // Emptying the source makes LoadRow's same-file check fail, so the page file is read again
    // even when its path is unchanged.
    wbSeite->setSource(QUrl());
    ShowPage(Key);
    TellHost();
}

void TfmSeitenfenster::DoFloated()
{
    ShowCaption();
}

void TfmSeitenfenster::ShowCaption()
{
    // The context from a data message appears only while the window floats. When docked, the
    // module window's caption applies.
    const QString Caption = BaseCaption().isEmpty() ? DesignCaption() : BaseCaption();
    setWindowTitle(Floating() && !FContext.isEmpty() ? Caption + QStringLiteral(": ") + FContext : Caption);
}

namespace {

// The room a line edit needs to show its hint whole: the frame, Qt's text
// margins and the clear button's place.
int HinweisBreite(const QLineEdit *Feld)
{
    QStyle *Stil = Feld->style();
    // The frame width is counted on both sides.
    const int Rahmen = 2 * Stil->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Feld);
    const QMargins Text = Feld->textMargins();
    int Knopf = 0;
    // The clear button's room is the icon size plus 6 plus the icon margin, counted only while the
    // button is enabled.
    if (Feld->isClearButtonEnabled())
        Knopf = Stil->pixelMetric(QStyle::PM_LineEditIconSize, nullptr, Feld) + 6 +
                Stil->pixelMetric(QStyle::PM_LineEditIconMargin, nullptr, Feld);
    // Text width of the placeholder, plus the frame, 2 px of inner padding per side, the text
    // margins, the button room and 2 px of slack.
    return Feld->fontMetrics().horizontalAdvance(Feld->placeholderText()) + Rahmen + 2 * 2 + Text.left() +
           Text.right() + Knopf + 2;
}

// The contents side as wide as its usual entries (the books and their
// chapters) and the full-text hint need, as long as that leaves the page at
// least two thirds of the window: a side kept at its first width breaks a
// chapter title over two lines in a large font while the page beside it has
// room to spare. Once the user has dragged the divider, the width is theirs.
class TInhaltsbreite : public QObject
{
public:
    // Parented to the splitter, so it lives as long as the splitter and needs no separate owner.
    TInhaltsbreite(QSplitter *Splitter, QWidget *Seite, QTreeWidget *Baum, QLineEdit *Suche)
        : QObject(Splitter), FSplitter(Splitter), FSeite(Seite), FBaum(Baum), FSuche(Suche)
    {
        Splitter->installEventFilter(this);
        // splitterMoved is taken as the user dragging the divider. From then on, Anpassen leaves
        // the width alone.
        connect(Splitter, &QSplitter::splitterMoved, this, [this] { FGezogen = true; });
    }

    void Anpassen()
    {
        // Runs only while the splitter holds two widgets and the contents side is still the first
        // of them.
        if (FGezogen || FSplitter->count() < 2 || FSplitter->widget(0) != FSeite)
            return;
        // The room of both sides, without the handle. A splitter not yet laid out has none, and
        // nothing is done.
        const int Gesamt = FSplitter->width() - FSplitter->handleWidth();
        if (Gesamt <= 0)
            return;
        const QMargins Rand = FSeite->layout() ? FSeite->layout()->contentsMargins() : QMargins();
        const int Raender = Rand.left() + Rand.right();
        // The wish starts at the full-text hint's width, then grows to the widest book at depth 0
        // and chapter at depth 1. Deeper titles may break.
        int Wunsch = HinweisBreite(FSuche);
        for (int Buch = 0; Buch < FBaum->topLevelItemCount(); ++Buch) {
            const QTreeWidgetItem *Knoten = FBaum->topLevelItem(Buch);
            Wunsch = std::max(Wunsch, KeloBaumbreite::Breite(FBaum, Knoten->text(0), 0));
            for (int Kapitel = 0; Kapitel < Knoten->childCount(); ++Kapitel)
                Wunsch = std::max(Wunsch, KeloBaumbreite::Breite(FBaum, Knoten->child(Kapitel)->text(0), 1));
        }
        const int Mindest = FSeite->minimumSizeHint().width();
        // With 900 px of room, a wish of 340 px including margins and a minimum of 150 px, the
        // side gets clamp(340, 150, 300) = 300 px and the page 600 px. The minimum wins whenever a
        // third is less.
        const int Breite = std::clamp(Wunsch + Raender, Mindest, std::max(Mindest, Gesamt / 3));
        const QList<int> Jetzt = FSplitter->sizes();
        // Sizes are only set when the side's width differs, so a resize that keeps the width does
        // not set them again.
        if (!Jetzt.isEmpty() && Jetzt.first() != Breite)
            FSplitter->setSizes({Breite, Gesamt - Breite});
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        switch (Event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            // At once: the window is first painted at its new width, and a new
            // font has reached the tree and the search field before the
            // splitter hears of it.
            Anpassen();
            break;
        default:
            break;
        }
        // Events are observed, never consumed.
        return QObject::eventFilter(Watched, Event);
    }

private:
    QSplitter *FSplitter;
    QWidget *FSeite;
    QTreeWidget *FBaum;
    QLineEdit *FSuche;
    // Set by the first divider drag and never reset.
    bool FGezogen = false;
};

} // namespace

// --- module window ----------------------------------------------------------------------------

struct TfmSeitenmodul::TPageData
{
    // The page's control list, which leads with the tab sheet. The search region and the docked
    // lists walk it.
    TControlList ControlList;
};

// Builds one tab with a splitter: on the left, the contents tree with its search edit and toolbar,
// above the full-text edit and the hit list; on the right, the dock host. It then creates the page
// window through the factory, sets up the search, connects the signals, and fills the tree and the
// bookmarks.
TfmSeitenmodul::TfmSeitenmodul(QWidget *Owner, const TSeitenArt &Art, const TSeitenfensterFactory &Seitenfenster)
    : THostForm(Owner, Art.ModulCaption), FArt(Art)
{
    setObjectName(QStringLiteral("fm%1").arg(Art.Name));
    setProperty("HelpContext", Art.ModulHelp);
    setWindowTitle(Art.ModulCaption);
    resize(820, 560);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    pgcForm = new QTabWidget(this);
    pgcForm->setObjectName(QStringLiteral("pgcForm"));
    Layout->addWidget(pgcForm, 1);
    auto *Tab = new QWidget(pgcForm);
    Tab->setObjectName(QStringLiteral("tabs%1").arg(Art.Teil));
    Tab->setProperty("HelpContext", Art.TabHelp);
    auto *TabLayout = new QVBoxLayout(Tab);
    TabLayout->setContentsMargins(0, 0, 0, 0);
    TabLayout->setSpacing(0);
    auto *Splitter = new QSplitter(Qt::Horizontal, Tab);
    Splitter->setObjectName(QStringLiteral("spl%1").arg(Art.Teil));
    Splitter->setChildrenCollapsible(false);
    TabLayout->addWidget(Splitter, 1);
    auto *Left = new QWidget(Splitter);
    Left->setObjectName(QStringLiteral("pnl%1").arg(Art.Teil));
    auto *LeftLayout = new QVBoxLayout(Left);
    LeftLayout->setContentsMargins(2, 2, 2, 2);
    LeftLayout->setSpacing(2);
    auto *Inhalt = new QSplitter(Qt::Vertical, Left);
    Inhalt->setObjectName(QStringLiteral("splVolltext"));
    auto *Oben = new QWidget(Inhalt);
    auto *ObenLayout = new QVBoxLayout(Oben);
    ObenLayout->setContentsMargins(0, 0, 0, 0);
    ObenLayout->setSpacing(2);
    trvVerzeichnis = new QTreeWidget(Oben);
    trvVerzeichnis->setObjectName(QStringLiteral("trv%1Verzeichnis").arg(Art.Teil));
    trvVerzeichnis->setHeaderHidden(true);
    trvVerzeichnis->setStatusTip(Art.VerzeichnisHint);
    trvVerzeichnis->setAutoExpandDelay(50);
    // A long chapter title shows whole, in as many lines as it needs.
    KeloZeilenumbruch::Einrichten(trvVerzeichnis);
    // Only a title longer than usual breaks; a narrow window (cascaded
    // beside others) would otherwise break every title a word per line.
    KeloBaumbreite::Mindestens(trvVerzeichnis, Art.UeblicherTitel, 1);
    // The search edit searches the contents tree named next.
    SrchVerzeichnis = new TSrchAVLTrvEdit(Oben);
    SrchVerzeichnis->setObjectName(QStringLiteral("Srch%1Verzeichnis").arg(Art.Teil));
    SrchVerzeichnis->setStatusTip(Art.SuchHint);
    SrchVerzeichnis->SetSearchTreeView(trvVerzeichnis);
    auto *Bar = new QToolBar(Art.Werkzeugleiste, Oben);
    Bar->setObjectName(QStringLiteral("dcb%1Verzeichnis").arg(Art.Teil));
    tbtnAnsicht = new TExpandTreeViewButton(Bar);
    tbtnAnsicht->setObjectName(QStringLiteral("tbtnAnsicht%1").arg(Art.Teil));
    tbtnAnsicht->setToolTip(QStringLiteral("Ansicht umschalten"));
    tbtnAnsicht->SetControl(trvVerzeichnis);
    SetExpandImages(tbtnAnsicht);
    Bar->addWidget(tbtnAnsicht);
    Bar->addSeparator();
    tbtnBM = new QToolButton(Bar);
    tbtnBM->setObjectName(QStringLiteral("tbtnBM%1").arg(Art.Teil));
    tbtnBM->setText(QStringLiteral("+"));
    tbtnBM->setToolTip(QStringLiteral("Lesezeichen setzen"));
    // Enabled only by NodeChosen, once a node with a page key is current.
    tbtnBM->setEnabled(false);
    Bar->addWidget(tbtnBM);
    ObenLayout->addWidget(trvVerzeichnis, 1);
    ObenLayout->addWidget(SrchVerzeichnis);
    ObenLayout->addWidget(Bar);
    auto *Unten = new QWidget(Inhalt);
    auto *UntenLayout = new QVBoxLayout(Unten);
    UntenLayout->setContentsMargins(0, 0, 0, 0);
    UntenLayout->setSpacing(2);
    edtVolltext = new QLineEdit(Unten);
    edtVolltext->setObjectName(QStringLiteral("edtVolltext"));
    edtVolltext->setPlaceholderText(QStringLiteral("Volltextsuche in Theorie und Hilfe"));
    edtVolltext->setStatusTip(QStringLiteral("Suchbegriffe für eine Suche im Text aller Theorie- und Hilfeseiten"));
    edtVolltext->setClearButtonEnabled(true);
    // Where the side is too narrow for the hint, it is read whole here.
    edtVolltext->setToolTip(edtVolltext->placeholderText());
    lvTreffer = new QTreeWidget(Unten);
    lvTreffer->setObjectName(QStringLiteral("lvTreffer"));
    lvTreffer->setHeaderHidden(true);
    lvTreffer->setRootIsDecorated(false);
    lvTreffer->setAlternatingRowColors(true);
    // Long excerpts wrap within the list's width instead of scrolling sideways.
    lvTreffer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvTreffer->setWordWrap(true);
    lvTreffer->setStatusTip(QStringLiteral("Seiten, die alle Suchbegriffe enthalten, die besten zuerst"));
    UntenLayout->addWidget(edtVolltext);
    UntenLayout->addWidget(lvTreffer, 1);
    Inhalt->addWidget(Oben);
    Inhalt->addWidget(Unten);
    Inhalt->setStretchFactor(0, 3);
    Inhalt->setStretchFactor(1, 1);
    LeftLayout->addWidget(Inhalt, 1);
    auto *Host = new THostPageControl(Splitter);
    Host->setObjectName(Art.Teil);
    Splitter->addWidget(Left);
    Splitter->addWidget(Host);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    // Starting widths, which hold until TInhaltsbreite adjusts the side on show and resize.
    Splitter->setSizes({220, 600});
    new TInhaltsbreite(Splitter, Left, trvVerzeichnis, edtVolltext);
    bmtsBM = new TBMTabSet(Tab);
    bmtsBM->setObjectName(QStringLiteral("bmtsBM%1").arg(Art.Teil));
    bmtsBM->SetRegistryKey(Art.Lesezeichen);
    bmtsBM->SetSettingsFile(PlacementSettingsFile());
    TabLayout->addWidget(bmtsBM);
    pgcForm->addTab(Tab, Art.TabCaption);

    FIdx = std::make_unique<TTreeIndex>(trvVerzeichnis);
    // Each node record is a TSeitenKnoten and is freed through this handler.
    FIdx->OnDeletion = [](TVarAVLTree *, void *Data) { delete static_cast<TSeitenKnoten *>(Data); };
    auto *Page = new TPageData;
    Page->ControlList.Add(Tab);
    FControlList = &Page->ControlList;
    // The page data is registered under page 0, and FControlList points into it until FreePageData
    // frees it.
    AddData(0, Page);
    // The factory gets the dock host and the contents side and returns the docked page window.
    // LoadContents reads its outline.
    FDockForms = Seitenfenster(this, Host, Left);

    FSuche = new TModulsuche(this, pgcForm, Art.Suchbegriffe);
    // The region covers the contents tree over the tab's control list. The page window's fields
    // then join the same region.
    TSearchRegion *Region = FSuche->AddRegion(Art.RegionText, 112, trvVerzeichnis, FControlList);
    FSuche->AddDockForm(Region, FDockForms, FControlList);

    // Both signals lead to NodeChosen. A click also covers the node that is already current, for
    // which currentItemChanged stays silent.
    connect(trvVerzeichnis, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *Node) { NodeChosen(Node); });
    connect(trvVerzeichnis, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *Node) { NodeChosen(Node); });
    new TChooseKeys(trvVerzeichnis, [this] { NodeChosen(trvVerzeichnis->currentItem()); });
    // A bookmark tab is captioned with its node's title. A key with no node in the tree cancels
    // the tab.
    bmtsBM->OnGetTab = [this](TBMTabSet *, int Key, QString &Tab, bool &Cancel) {
        if (QTreeWidgetItem *Node = FIdx->GetTreeNode(Key))
            Tab = Node->text(0);
        else
            Cancel = true;
    };
    connect(bmtsBM, &TBMTabSet::TabSelected, this, [this](int Index) { BookmarkChosen(Index); });
    connect(tbtnBM, &QToolButton::clicked, this, [this] { ToggleBookmark(); });
    connect(edtVolltext, &QLineEdit::returnPressed, this, [this] { Volltextsuche(edtVolltext->text()); });
    connect(lvTreffer, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *Item) {
        const int I = lvTreffer->indexOfTopLevelItem(Item);
        // The rows map one to one onto FTreffer. The lone "no page" row exists only when FTreffer
        // is empty, so this bounds check rejects it.
        if (I >= 0 && I < static_cast<int>(FTreffer.size()))
            OpenHit(FTreffer[static_cast<size_t>(I)]);
    });
    connect(lvTreffer, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *Item) {
        // A single click opens a hit too, by passing through the activation handler.
        emit lvTreffer->itemActivated(Item, 0);
    });

    // The tree is filled before the bookmark tabs, because OnGetTab looks up each key's node in
    // FIdx.
    LoadContents();
    bmtsBM->SetTabs();
    // Without a stored choice, the first book becomes current. This goes through NodeChosen and
    // shows its page.
    if (!trvVerzeichnis->currentItem() && trvVerzeichnis->topLevelItemCount() > 0)
        trvVerzeichnis->setCurrentItem(trvVerzeichnis->topLevelItem(0));
    if (TADODatenModule *Daten = ADODatenModule())
        SetComponents(*Daten, this);
    FinishCreation();
}

TfmSeitenmodul::~TfmSeitenmodul()
{
    // Signals from the tree and the bookmarks could otherwise reach NodeChosen while the parts
    // they touch are being torn down.
    disconnect(trvVerzeichnis, nullptr, this, nullptr);
    disconnect(bmtsBM, nullptr, this, nullptr);
    // Before the page data: the search follows the page's control list.
    delete FSuche;
    FSuche = nullptr;
    // The tree index, with its node records, goes before the page data.
    FIdx->Clear();
    ClearData();
}

void TfmSeitenmodul::FreePageData(void *Data)
{
    auto *Page = static_cast<TPageData *>(Data);
    if (!Page)
        return;
    // FControlList is cleared when it points into the page being freed, so no pointer into freed
    // data is left.
    if (FControlList == &Page->ControlList)
        FControlList = nullptr;
    delete Page;
}

void TfmSeitenmodul::LoadContents()
{
    // With signals blocked, building the tree does not call NodeChosen for each new node.
    const QSignalBlocker Blocker(trvVerzeichnis);
    trvVerzeichnis->setUpdatesEnabled(false);
    FIdx->Clear();
    trvVerzeichnis->clear();
    const TSeitenliste &Liste = FDockForms->Liste();
    for (const TSeite &Seite : Liste.Seiten()) {
        // A parent is only found once its key has been indexed. Rows come in key order, so a page
        // whose parent has a higher key, or an unknown one, lands at the top level.
        QTreeWidgetItem *Parent = Seite.ParentKey ? FIdx->GetTreeNode(Seite.ParentKey) : nullptr;
        auto *Node = Parent ? new QTreeWidgetItem(Parent, QStringList(Seite.Text))
                            : new QTreeWidgetItem(trvVerzeichnis, QStringList(Seite.Text));
        // Only the first node of a key gets a record and enters the index.
        if (FIdx->GetTreeNode(Seite.Key))
            continue;
        SetItemData(Node, new TSeitenKnoten{Seite.Key});
        FIdx->Add(Seite.Key, Node);
    }
    // Only the books at the top level are opened.
    trvVerzeichnis->expandToDepth(0);
    trvVerzeichnis->setUpdatesEnabled(true);
}

void TfmSeitenmodul::SaveShownState(TStdRegistry &Registry)
{
    // Stores the current tab and the selected page key. LoadShownState reads both back.
    Registry.WriteInteger(QStringLiteral("Seite"), pgcForm->currentIndex());
    Registry.WriteInteger(QStringLiteral("Knoten"), SelectedKey());
}

void TfmSeitenmodul::LoadShownState(const TStdRegistry &Registry)
{
    // A page no longer in the outline leaves the first page shown.
    if (const int Key = Registry.ReadIntegerDef(QStringLiteral("Knoten"), 0); Key > 0 && Key != SelectedKey())
        SelectNode(Key);
    const int Seite = Registry.ReadIntegerDef(QStringLiteral("Seite"), 0);
    // Tab 0 is already current, and an index beyond the tab count is ignored.
    if (Seite > 0 && Seite < pgcForm->count())
        pgcForm->setCurrentIndex(Seite);
}

int TfmSeitenmodul::SelectedKey() const
{
    // Gives 0 when no node is current or the node has no record.
    return ItemDataKey(trvVerzeichnis->currentItem()).value_or(0);
}

bool TfmSeitenmodul::SelectNode(int Key)
{
    QTreeWidgetItem *Node = FIdx->GetTreeNode(Key);
    if (!Node)
        return false;
    // When the node is already current, setCurrentItem would emit nothing, so NodeChosen is called
    // directly and the page is still shown.
    if (trvVerzeichnis->currentItem() == Node)
        NodeChosen(Node);
    else
        trvVerzeichnis->setCurrentItem(Node);
    trvVerzeichnis->scrollToItem(Node);
    return true;
}

void TfmSeitenmodul::NodeChosen(QTreeWidgetItem *Node)
{
    // Reached with null when the tree loses its current item, which is ignored.
    if (!Node)
        return;
    const std::optional<int> Key = ItemDataKey(Node);
    // Bookmarks apply only to nodes with a page key. The tab bar marks the node's bookmark or
    // none, and the button shows "−" for a bookmarked node and "+" otherwise.
    tbtnBM->setEnabled(Key.has_value());
    bmtsBM->SetTabIndex(Key ? bmtsBM->Index(*Key) : -1);
    tbtnBM->setText(Key && bmtsBM->Index(*Key) >= 0 ? QStringLiteral("−") : QStringLiteral("+"));
    // The show message goes out only when the page window shows another key. A selection that came
    // from the page window through DoShowObject therefore does not bounce back.
    if (Key && FDockForms->CurrentKey() != *Key)
        SendMessage(this, WM_HOSTMESSAGE, MakeWParam(FArt.Seitenschluessel, MA_SHOW), *Key);
}

void TfmSeitenmodul::DoShowObject(TMessage &Message)
{
    // The page window went to another page through a link or its navigator.
    if (MessageKey(Message.WParam) == FArt.Seitenschluessel)
        SelectNode(static_cast<int>(Message.LParam));
}

// Only values from 1 up to below NC_DISPLAYCHANGED count as page keys. Display-change
// notifications and zero select nothing.
void TfmSeitenmodul::DoNotify(TMessage &Message)
{
    // The navigator opens a book with the page key as notification.
    if (Message.LParam > 0 && Message.LParam < NC_DISPLAYCHANGED)
        SelectNode(static_cast<int>(Message.LParam));
}

void TfmSeitenmodul::ToggleBookmark()
{
    const int Key = SelectedKey();
    // No page selected means nothing to bookmark.
    if (Key <= 0)
        return;
    if (bmtsBM->Index(Key) < 0) {
        // A newly added bookmark becomes the current tab when AddKey reports its index.
        const int Index = bmtsBM->AddKey(Key);
        if (Index >= 0)
            bmtsBM->SetTabIndex(Index);
    } else {
        bmtsBM->DeleteKey(Key);
    }
    // Read again after the change, so the button shows what the tab bar now holds.
    tbtnBM->setText(bmtsBM->Index(Key) >= 0 ? QStringLiteral("−") : QStringLiteral("+"));
}

void TfmSeitenmodul::BookmarkChosen(int Index)
{
    const int Key = bmtsBM->Key(Index);
    // A negative key, or the page already selected, changes nothing.
    if (Key >= 0 && Key != SelectedKey())
        SelectNode(Key);
}

void TfmSeitenmodul::RefreshData()
{
    // The page window reloads its outline first, because LoadContents builds the tree from it.
    FDockForms->RefreshData();
    // The key is taken before LoadContents clears the tree, and selected again afterwards.
    // SelectNode ignores a key the new outline lacks.
    const int Key = SelectedKey();
    LoadContents();
    // Bookmark captions follow the new titles for the keys still present.
    for (int I = 0; I < bmtsBM->count(); ++I)
        if (QTreeWidgetItem *Node = FIdx->GetTreeNode(bmtsBM->Key(I)))
            bmtsBM->SetText(I, Node->text(0));
    SelectNode(Key);
    // The engine's position and the full-text index both refer to the old pages, so both are
    // dropped. The index is rebuilt on the next full-text search.
    FSuche->Engine()->Reset();
    TSeitenVolltext::Instanz().Verwerfen();
}

std::vector<TVolltextTreffer> TfmSeitenmodul::Volltextsuche(const QString &Anfrage)
{
    // The search may build the index first, which reads every page file of both kinds. The wait
    // cursor covers that time.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FTreffer = TSeitenVolltext::Instanz().Index().Suchen(Anfrage);
    QApplication::restoreOverrideCursor();
    lvTreffer->clear();
    for (const TVolltextTreffer &T : FTreffer) {
        const QString Buch = T.Buch == TSeitenVolltext::BuchTheorie ? QStringLiteral("Theorie") : QStringLiteral("Hilfe");
        // Each hit shows its title and excerpt on two lines, and the tooltip adds the kind.
        auto *Item = new QTreeWidgetItem(lvTreffer, {T.Titel + QLatin1Char('\n') + T.Ausschnitt});
        Item->setToolTip(0, QStringLiteral("%1: %2\n%3").arg(Buch, T.Titel, T.Ausschnitt));
    }
    // A blank query only empties the list. A query without hits gets one message row.
    if (FTreffer.empty() && !Anfrage.trimmed().isEmpty())
        new QTreeWidgetItem(lvTreffer, {QStringLiteral("Keine Seite enthält „%1“.").arg(Anfrage.trimmed())});
    return FTreffer;
}

void TfmSeitenmodul::OpenHit(const TVolltextTreffer &Treffer)
{
    // The hit belongs to this module when both are theory or both are help. The module's kind is
    // told by comparing FArt's address with the object TheorieArt() returns.
    const bool Eigene = (Treffer.Buch == TSeitenVolltext::BuchTheorie) == (&FArt == &TheorieArt());
    TfmSeitenfenster *Fenster = FDockForms;
    if (Eigene) {
        // A hit of this module's kind is shown through the tree, so the docked page window and the
        // node stay in step.
        SelectNode(Treffer.Key);
    } else {
        // A hit of the other kind opens a free page window of that kind, which is deleted when
        // closed.
        Fenster = new TfmSeitenfenster(this, Treffer.Buch == TSeitenVolltext::BuchTheorie ? TheorieArt() : HilfeArt());
        Fenster->show();
    }
    // The marked hit lands in whichever window now shows its page.
    Fenster->ShowHit(Treffer.Key, Treffer.Position, Treffer.Laenge, Treffer.Wort);
}

// --- the index over all pages -----------------------------------------------------------------

TSeitenVolltext &TSeitenVolltext::Instanz()
{
    // One index for the process, shared by the theory and help modules.
    static TSeitenVolltext Instanz;
    return Instanz;
}

void TSeitenVolltext::Verwerfen()
{
    FIndex.Leeren();
    // Marks the index as not built, so Index rebuilds it on the next call.
    FAufgebaut = false;
}

QString TSeitenVolltext::SeitenText(const QString &Datei)
{
    // An unreadable file yields empty text, and its page can only be found by its title.
    QFile File(Datei);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    QTextDocument Document;
    // The file is read as UTF-8 and stripped to plain text. Hit positions refer to this text,
    // which ShowHit checks against the laid-out page.
    Document.setHtml(QString::fromUtf8(File.readAll()));
    return Document.toRawText();
}

void TSeitenVolltext::Aufbauen(const std::vector<std::pair<int, const TSeitenliste *>> &Listen)
{
    // The index is cleared before it is filled again.
    FIndex.Leeren();
    FOrdner.clear();
    for (const auto &[Buch, Liste] : Listen) {
        // The folders of all lists are joined. Index later checks that the result still begins
        // with the current language folder.
        FOrdner += Liste->Ordner();
        for (const TSeite &Seite : Liste->Seiten())
            FIndex.Hinzufuegen({Buch, Seite.Key, Seite.Text, SeitenText(Liste->Datei(Seite))});
    }
    FAufgebaut = true;
}

const TVolltextIndex &TSeitenVolltext::Index()
{
    TADODatenModule *Daten = ADODatenModule();
    // Without a connected data module, the index is returned as it stands, possibly empty.
    if (!Daten || !Daten->Connected())
        return FIndex;
    const QString Ordner = TSeitenliste::Sprachordner(*Daten);
    // The index is rebuilt when it was never built or was discarded, when the language folder is
    // unknown, or when the stored folders do not begin with the current language folder, as after
    // a change of language.
    if (!FAufgebaut || !FOrdner.startsWith(Ordner) || Ordner.isEmpty()) {
        const TSeitenliste Theorie = TSeitenliste::Laden(*Daten, TheorieArt());
        const TSeitenliste Hilfe = TSeitenliste::Laden(*Daten, HilfeArt());
        // The theory and the help are indexed together, each entry tagged with its kind.
        Aufbauen({{BuchTheorie, &Theorie}, {BuchHilfe, &Hilfe}});
    }
    return FIndex;
}
