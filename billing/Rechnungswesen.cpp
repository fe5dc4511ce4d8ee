#include "billing/Rechnungswesen.h"

#include "billing/Forderungen.h"
#include "billing/Mahnlauf.h"
#include "billing/Rechnungen.h"
#include "billing/RechnungsExport.h"
#include "billing/rules/Rechnungsbuchung.h"
#include "clinical/PatientenDlg.h"
#include "clinical/Werkzeugfluss.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/AnzeigeEinstellungen.h"
#include "core/Field.h"
#include "core/KeloDateTime.h"
#include "core/KeloOptions.h"
#include "core/MessageDialog.h"
#include "core/StdRegistry.h"
#include "framework/BMTabSet.h"
#include "framework/Bilder.h"
#include "framework/ComponentTexts.h"
#include "framework/KeloComCtrls.h"
#include "search/SearchDialog.h"
#include "search/SearchDialogForm.h"
#include "search/SearchEngine.h"
#include "search/SrchTrvEdit.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace Rechnungsbaum;

namespace {

// The management panel's narrowest width: the tree still shows a patient's
// name, and the tool bars put what does not fit behind "»". A docked invoice
// beside it needs the rest of a small window at a large display size.
constexpr int KleinsteBreite = 180;
// Between the tool bars of one row.
constexpr int FlussAbstand = 6;

// Function-local static holding the last constructed form; the destructor clears it only while it
// still points to that form, so destroying an older form does not unregister a newer one.
TfmRechnungswesen *&InstanceRef()
{
    static TfmRechnungswesen *Instance = nullptr;
    return Instance;
}

// Replaceable patient picker shared by all forms; while it is empty, the "Hinzufügen" action falls
// back to the modal TfmPatientenDlg.
TfmRechnungswesen::TPatientenwahl &PatientenwahlRef()
{
    static TfmRechnungswesen::TPatientenwahl Wahl;
    return Wahl;
}

// Both overloads put the same text in the tool tip and the status tip, the status tip prefixed
// with '|'; the widget overload also hands the text back.
QString Hint(QWidget *W, const QString &Text)
{
    W->setToolTip(Text);
    W->setStatusTip(QLatin1Char('|') + Text);
    return Text;
}

void Hint(QAction *A, const QString &Text)
{
    A->setToolTip(Text);
    A->setStatusTip(QLatin1Char('|') + Text);
}

// The hourglass while every branch of a large selection is built.
struct TSanduhr
{
    // Sets the wait cursor on construction and restores it on destruction, so an early return or
    // exception inside AllesAufbauen still restores it; copying is deleted so the restore happens
    // once per set.
    TSanduhr() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TSanduhr() { QGuiApplication::restoreOverrideCursor(); }
    TSanduhr(const TSanduhr &) = delete;
    TSanduhr &operator=(const TSanduhr &) = delete;
};

} // namespace

TfmRechnungswesen::TfmRechnungswesen(QWidget *Owner) : THostForm(Owner, QStringLiteral("Rechnungswesen"))
{
    setObjectName(QStringLiteral("fmRechnungswesen"));
    InstanceRef() = this;
    BuildWidgets();
    // TBaum wraps trvRechnungswesen, so it can only be made after BuildWidgets has created the
    // tree widget.
    FBaum = std::make_unique<TBaum>(trvRechnungswesen);
    // The tree asks for a node's icon by image index; without an image module the node simply
    // keeps no icon.
    FBaum->OnBild = [](QTreeWidgetItem *Knoten, int Index) {
        if (TBilderModule *Bilder = BilderModule())
            Knoten->setIcon(0, Bilder->PatientImages().Icon(Index));
    };
    // Without an image module every patient item gets image index 0.
    FBaum->OnPatientenpositionsBild = [](int Index, int PatientenID) {
        TBilderModule *Bilder = BilderModule();
        return Bilder ? Bilder->PatientImageIndex(Index, PatientenID, 4) : 0;
    };
    // The currency and its format are copied once here and copied again when DoNotify receives
    // NC_CURRENCYCHANGED.
    FBaum->Waehrung = AnzeigeEinstellungen().Waehrung;
    FBaum->Waehrungsformat = AnzeigeEinstellungen().Waehrungsformat;

    // The page data owns the control list the search region walks; FControlList points into it and
    // stays valid until ClearData frees the page data through FreePageData.
    auto *Seite = new TPageData;
    Seite->ControlList.Add(tabsVerwaltung);
    FControlList = &Seite->ControlList;
    AddData(0, Seite);

    // The invoice window is watched for ParentChange (torn off or docked back) and the management
    // page for Resize, both handled in eventFilter.
    FRechnungen = new TfmRechnungen(this, FVerwaltung, pnlVerwaltung);
    FRechnungen->installEventFilter(this);
    tabsVerwaltung->installEventFilter(this);
    // BuildSearch reads FRechnungen's search items and FControlList, so it must follow both.
    BuildSearch();

    // At creation "Ausgewählte" without the filter message: the invoice
    // window starts unfiltered anyway.
    WaehleAuswahl(TAuswahl::Ausgewaehlte, false);
    bmtsBMRechnungswesen->SetTabs();
    // Runs after the first selection so the selection button gets the icon of the selection just
    // chosen and the loaded nodes get theirs.
    ApplyImages();
    FinishCreation();
}

// The event filters are removed before the watched widgets go, so no event reaches a
// half-destroyed form.
TfmRechnungswesen::~TfmRechnungswesen()
{
    if (FRechnungen)
        FRechnungen->removeEventFilter(this);
    if (tabsVerwaltung)
        tabsVerwaltung->removeEventFilter(this);
    if (InstanceRef() == this)
        InstanceRef() = nullptr;
    // The tree wrapper is released before ClearData frees the page data and its control list.
    FBaum.reset();
    ClearData();
}

// Null while no form exists or after the registered form was destroyed.
TfmRechnungswesen *TfmRechnungswesen::Instance() { return InstanceRef(); }

// Affects every form at once, since the picker is stored statically; an empty picker restores the
// dialog.
void TfmRechnungswesen::SetPatientenwahl(TPatientenwahl Wahl) { PatientenwahlRef() = std::move(Wahl); }

// The pointer handed to AddData in the constructor, so it is always a TPageData here.
void TfmRechnungswesen::FreePageData(void *Data) { delete static_cast<TPageData *>(Data); }

// --- building ------------------------------------------------------------------------------------

// The reminder run and the tax adviser's export on the tool bar, the
// receivables summary as a page of its own, renewed whenever it is shown.
// The reminder run tells every window of each invoice it changed, so the
// tree follows by its notifications.
// The management panel as wide as both tool rows (a tool in the overflow is a
// tool nobody finds); again whenever the selection button changes its text.
void TfmRechnungswesen::PanelBreiteAnpassen()
{
    // Returns while the tool bars are not all built yet; dcbAuswertungen is among the last ones
    // BuildWidgets creates.
    if (!dcbAuswertungen)
        return;
    // Where the room allows, the selection's bars stand in one row and the
    // evaluations' in another; where not, they wrap to further rows.
    const auto Zeile = [](std::initializer_list<QToolBar *> Leisten) {
        // ensurePolished makes the size hint use the style's final metrics. Example: bars of 90,
        // 60 and 70 pixels give 90+6 + 60+6 + 70+6 = 238.
        int Summe = 0;
        for (QToolBar *Leiste : Leisten) {
            Leiste->ensurePolished();
            Summe += Leiste->sizeHint().width() + FlussAbstand;
        }
        return Summe;
    };
    // The wider of the two rows plus 4; with rows of 238 and 200 pixels, Breite is 242.
    int Breite = std::max(Zeile({dcbRechnungswesen, dcbPatientenauswahl, dcbPatientenliste}),
                          Zeile({dcbAuswertungen, dcbLaeufe, dcbExport})) + 4;
    // Yet the docked invoice beside the panel keeps the room its labels need
    // (in a large display size in a narrow window): there the last tools go
    // behind "»" rather than the invoice form losing its labels.
    if (FRechnungen && !FRechnungen->Floating() && FVerwaltung && tabsVerwaltung->width() > 0) {
        const auto *Splitter = qobject_cast<const QSplitter *>(pnlVerwaltung->parentWidget());
        const int Griff = Splitter ? Splitter->handleWidth() : 0;
        // The part of FVerwaltung the invoice window does not fill, i.e. its tab strip on the east
        // side.
        const int Reiter = std::max(0, FVerwaltung->width() - FRechnungen->width());
        // The room is what the document area gives the window, not the
        // window's width, which this very minimum may have widened.
        int Raum = tabsVerwaltung->width();
        if (const auto *Rahmen = qobject_cast<const QMdiSubWindow *>(parentWidget()))
            if (const QMdiArea *Bereich = Rahmen->mdiArea())
                Raum = std::min(Raum, Bereich->viewport()->width() - (Rahmen->width() - tabsVerwaltung->width()));
        // Example: Raum 990, handle 5, tab strip 25 and an invoice minimum of 600 give Rest 360,
        // so Breite stays 242.
        const int Rest = Raum - Griff - Reiter - FRechnungen->MindestBreite();
        Breite = std::min(Breite, Rest);
        // A panel placed wider (the default of a large font) gives way.
        auto *Teiler = qobject_cast<QSplitter *>(pnlVerwaltung->parentWidget());
        // Rest may be small or negative; the panel is still allowed KleinsteBreite, so a Rest of
        // 120 gives Erlaubt 180.
        const int Erlaubt = std::max(Rest, KleinsteBreite);
        // Only a two-part splitter is resized; the panel's new size is taken from the invoice part
        // so the total stays. Example: sizes 300 and 640 with Erlaubt 250 become 250 and 690.
        if (Teiler && Teiler->count() == 2 && pnlVerwaltung->width() > Erlaubt) {
            const QList<int> Teile = Teiler->sizes();
            Teiler->setSizes({Erlaubt, Teile[0] + Teile[1] - Erlaubt});
        }
    }
    // Never narrower than the widest single bar: that one would hide tools
    // behind "»" again.
    int Leiste = 0;
    for (QToolBar *Teil : {dcbRechnungswesen, dcbPatientenauswahl, dcbPatientenliste, dcbAuswertungen, dcbLaeufe, dcbExport})
        Leiste = std::max(Leiste, Teil->sizeHint().width() + 4);
    // The largest of the row width, the widest single bar plus 4 and KleinsteBreite, so a negative
    // Rest can never push the panel below 180.
    pnlVerwaltung->setMinimumWidth(std::max({Breite, Leiste, KleinsteBreite}));
}

void TfmRechnungswesen::BuildAuswertungen()
{
    // Both actions do nothing while no data module exists.
    QAction *Mahnlauf = dcbLaeufe->addAction(QStringLiteral("Mahnlauf …"));
    Mahnlauf->setObjectName(QStringLiteral("tbtnMahnlauf"));
    Hint(Mahnlauf, QStringLiteral("Mahnungen aller fälligen Rechnungen erstellen"));
    connect(Mahnlauf, &QAction::triggered, this, [this] {
        if (TADODatenModule *Daten = ADODatenModule())
            MahnlaufAusfuehren(this, *Daten);
    });
    QAction *Export = dcbExport->addAction(QStringLiteral("CSV-Export …"));
    Export->setObjectName(QStringLiteral("tbtnRechnungsExport"));
    Hint(Export, QStringLiteral("Rechnungen und Zahlungen eines Zeitraums für den Steuerberater exportieren"));
    connect(Export, &QAction::triggered, this, [this] {
        if (TADODatenModule *Daten = ADODatenModule())
            RechnungsExportAusfuehren(this, *Daten);
    });

    // The two new actions widened dcbLaeufe and dcbExport, so the panel's minimum is computed
    // again.
    PanelBreiteAnpassen();

    // Without a data module no receivables page is added and FForderungen stays unset.
    TADODatenModule *Daten = ADODatenModule();
    if (!Daten)
        return;
    // Read when chosen: every invoice of the practice is summed for it, and
    // the window opens on the management page.
    FForderungen = new TForderungsuebersicht(*Daten, tabsRechnungswesen, false);
    FForderungen->setObjectName(QStringLiteral("tabsForderungen"));
    tabsRechnungswesen->addTab(FForderungen, QStringLiteral("&Forderungen"));
    connect(tabsRechnungswesen, &QTabWidget::currentChanged, this, [this](int) {
        if (tabsRechnungswesen->currentWidget() == FForderungen)
            FForderungen->Aktualisieren();
    });
}

// The layout nests tabsRechnungswesen, its management page tabsVerwaltung, and on that page a
// splitter with pnlVerwaltung left and FVerwaltung right, the bookmark tab set below.
void TfmRechnungswesen::BuildWidgets()
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    tabsRechnungswesen = new QTabWidget(this);
    tabsRechnungswesen->setObjectName(QStringLiteral("tabsRechnungswesen"));
    Layout->addWidget(tabsRechnungswesen, 1);

    tabsVerwaltung = new QWidget(tabsRechnungswesen);
    tabsVerwaltung->setObjectName(QStringLiteral("tabsVerwaltung"));
    auto *TabLayout = new QVBoxLayout(tabsVerwaltung);
    TabLayout->setContentsMargins(0, 0, 0, 0);
    TabLayout->setSpacing(0);
    auto *Splitter = new QSplitter(Qt::Horizontal, tabsVerwaltung);
    Splitter->setObjectName(QStringLiteral("splVerwaltung"));
    // Neither side collapses, so the panel's minimum width from PanelBreiteAnpassen holds when the
    // splitter is dragged.
    Splitter->setChildrenCollapsible(false);
    TabLayout->addWidget(Splitter, 1);

    pnlVerwaltung = new QWidget(Splitter);
    pnlVerwaltung->setObjectName(QStringLiteral("pnlVerwaltung"));
    // The "Tag" property records whether the panel is to be shown while the invoice window is
    // docked; DoNotify sets it and eventFilter reads it when the window docks back.
    pnlVerwaltung->setProperty("Tag", 1);
    // Wide enough for the whole tool bar and the invoice texts.
    pnlVerwaltung->setMinimumWidth(KleinsteBreite);
    auto *PanelLayout = new QVBoxLayout(pnlVerwaltung);
    PanelLayout->setContentsMargins(2, 2, 2, 2);
    PanelLayout->setSpacing(2);

    // The tools in small bars that wrap as the panel narrows: a tool behind
    // a bar's "»" is a tool nobody finds.
    dcbRechnungswesen = TWerkzeugfluss::NeueLeiste(pnlVerwaltung, QStringLiteral("dcbRechnungswesen"));
    dcbRechnungswesen->setWindowTitle(QStringLiteral("Verwaltung"));
    dcbPatientenauswahl = TWerkzeugfluss::NeueLeiste(pnlVerwaltung, QStringLiteral("dcbPatientenauswahl"));
    dcbPatientenliste = TWerkzeugfluss::NeueLeiste(pnlVerwaltung, QStringLiteral("dcbPatientenliste"));
    trvRechnungswesen = new QTreeWidget(pnlVerwaltung);
    trvRechnungswesen->setObjectName(QStringLiteral("trvRechnungswesen"));
    trvRechnungswesen->setHeaderHidden(true);
    trvRechnungswesen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    trvRechnungswesen->setIconSize(QSize(16, 16));
    Hint(trvRechnungswesen, QStringLiteral("Rechnungen ausgewählter Patienten"));

    tbtnAnsichtRechnungswesen = new TExpandTreeViewButton(dcbRechnungswesen);
    tbtnAnsichtRechnungswesen->setObjectName(QStringLiteral("tbtnAnsichtRechnungswesen"));
    tbtnAnsichtRechnungswesen->SetControl(trvRechnungswesen);
    tbtnAnsichtRechnungswesen->setText(QStringLiteral("±"));
    Hint(tbtnAnsichtRechnungswesen, QStringLiteral("Ansicht umschalten"));
    // Pressed comes before the click that opens every node: the branches
    // not built yet are there by then.
    connect(tbtnAnsichtRechnungswesen, &QToolButton::pressed, this, [this] {
        // Only before expanding: the expand-all needs every branch built, a collapse does not.
        if (!tbtnAnsichtRechnungswesen->Expanded())
            AllesAufbauen();
    });
    dcbRechnungswesen->addWidget(tbtnAnsichtRechnungswesen);

    tbtnBMRechnungswesen = dcbRechnungswesen->addAction(QStringLiteral("Lesezeichen"));
    tbtnBMRechnungswesen->setObjectName(QStringLiteral("tbtnBMRechnungswesen"));
    Hint(tbtnBMRechnungswesen, QStringLiteral("Lesezeichen setzen"));
    // Stays disabled until LesezeichenZeigen finds an invoice node in the "Ausgewählte" selection.
    tbtnBMRechnungswesen->setEnabled(false);
    connect(tbtnBMRechnungswesen, &QAction::triggered, this, [this] { LesezeichenUmschalten(); });

    tbtnAuswahlRechnungen = new QToolButton(dcbPatientenauswahl);
    tbtnAuswahlRechnungen->setObjectName(QStringLiteral("tbtnAuswahlRechnungen"));
    // The arrow opens the menu of the three selections, while a click on the button itself steps
    // to the next one through NaechsteAuswahl.
    tbtnAuswahlRechnungen->setPopupMode(QToolButton::MenuButtonPopup);
    tbtnAuswahlRechnungen->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Hint(tbtnAuswahlRechnungen, QStringLiteral("Rechnungen ausgewählter Patienten"));
    popmnuAuswahl = new QMenu(tbtnAuswahlRechnungen);
    popmnuAuswahl->setObjectName(QStringLiteral("popmnuAuswahl"));
    // Each menu entry is checkable and chooses its selection with the filter sent; WaehleAuswahl
    // sets the three check marks itself, as the actions belong to no exclusive group.
    auto Auswahlpunkt = [this](const char *Name, const QString &Text, const QString &Tip, TAuswahl Auswahl) {
        QAction *A = popmnuAuswahl->addAction(Text);
        A->setObjectName(QString::fromLatin1(Name));
        A->setCheckable(true);
        Hint(A, Tip);
        connect(A, &QAction::triggered, this, [this, Auswahl] { WaehleAuswahl(Auswahl, true); });
        return A;
    };
    itmAusgewaehlte = Auswahlpunkt("itmAusgewaehlte", QStringLiteral("Ausge&wählte"),
                                   QStringLiteral("Rechnungen ausgewählter Patienten"), TAuswahl::Ausgewaehlte);
    itmAusstehende = Auswahlpunkt("itmAusstehende", QStringLiteral("&Ausstehende"), QStringLiteral("Ausstehende Rechnungen"),
                                  TAuswahl::Ausstehende);
    itmOffene = Auswahlpunkt("itmOffene", QStringLiteral("&Offene"), QStringLiteral("Offene Rechnungen"), TAuswahl::Offene);
    tbtnAuswahlRechnungen->setMenu(popmnuAuswahl);
    connect(tbtnAuswahlRechnungen, &QToolButton::clicked, this, [this] { NaechsteAuswahl(); });
    dcbPatientenauswahl->addWidget(tbtnAuswahlRechnungen);

    tbtnRechnungenHinzufuegen = dcbPatientenliste->addAction(QStringLiteral("Hinzufügen"));
    tbtnRechnungenHinzufuegen->setObjectName(QStringLiteral("tbtnRechnungenHinzufuegen"));
    Hint(tbtnRechnungenHinzufuegen, QStringLiteral("Rechnungen eines Patienten hinzufügen"));
    connect(tbtnRechnungenHinzufuegen, &QAction::triggered, this, [this] {
        // The ID stays 0 unless the picker or dialog fills it; a patient is added only on mrOk
        // with a positive ID.
        int ID = 0;
        const int Ergebnis = PatientenwahlRef() ? PatientenwahlRef()(this, ID) : [this, &ID] {
            TfmPatientenDlg Dialog(this);
            return Dialog.ShowModal(ID);
        }();
        if (Ergebnis == mrOk && ID > 0)
            PatientHinzufuegen(ID);
    });
    tbtnRechnungenEntfernen = dcbPatientenliste->addAction(QStringLiteral("Entfernen"));
    tbtnRechnungenEntfernen->setObjectName(QStringLiteral("tbtnRechnungenEntfernen"));
    Hint(tbtnRechnungenEntfernen, QStringLiteral("Rechnungen eines Patienten entfernen"));
    connect(tbtnRechnungenEntfernen, &QAction::triggered, this, [this] { PatientEntfernen(); });
    dcbAuswertungen = TWerkzeugfluss::NeueLeiste(pnlVerwaltung, QStringLiteral("dcbAuswertungen"));
    dcbLaeufe = TWerkzeugfluss::NeueLeiste(pnlVerwaltung, QStringLiteral("dcbLaeufe"));
    dcbExport = TWerkzeugfluss::NeueLeiste(pnlVerwaltung, QStringLiteral("dcbExport"));
    // The five later bars take the first bar's icon size and button style, so all six look alike
    // in the flow.
    for (QToolBar *Leiste : {dcbPatientenauswahl, dcbPatientenliste, dcbAuswertungen, dcbLaeufe, dcbExport}) {
        Leiste->setIconSize(dcbRechnungswesen->iconSize());
        Leiste->setToolButtonStyle(dcbRechnungswesen->toolButtonStyle());
    }
    tbtnRechnungErstellen = dcbAuswertungen->addAction(QStringLiteral("Rechnung erstellen"));
    tbtnRechnungErstellen->setObjectName(QStringLiteral("tbtnRechnungErstellen"));
    Hint(tbtnRechnungErstellen, QStringLiteral("Rechnung eines Patienten erstellen"));
    // Enabled by UpdateErstellen, which also sets FErstellen to the kind of invoice the current
    // node allows.
    tbtnRechnungErstellen->setEnabled(false);
    connect(tbtnRechnungErstellen, &QAction::triggered, this, [this] {
        if (FErstellen == TErstellen::Einzelrechnung)
            Einzelrechnung();
        else if (FErstellen == TErstellen::Sammelrechnung)
            Sammelrechnung();
    });

    SrchRechnungen = new TSrchAVLTrvEdit(pnlVerwaltung);
    SrchRechnungen->setObjectName(QStringLiteral("SrchRechnungen"));
    Hint(SrchRechnungen, QStringLiteral("Suchbegriff für eine Suche innerhalb der Rechnungen ausgewählter Patienten"));
    // The search box searches trvRechnungswesen; its key presses reach eventFilter and its pop-up
    // builds the whole tree before it shows.
    SrchRechnungen->SetSearchTreeView(trvRechnungswesen);
    // The search walks every level of the tree: before it starts, the
    // branches not built yet are built.
    SrchRechnungen->installEventFilter(this);
    connect(SrchRechnungen->Popup(), &QMenu::aboutToShow, this, [this] { AllesAufbauen(); });

    auto *Werkzeuge = new TWerkzeugfluss;
    Werkzeuge->setSpacing(FlussAbstand);
    for (QToolBar *Leiste : {dcbRechnungswesen, dcbPatientenauswahl, dcbPatientenliste, dcbAuswertungen, dcbLaeufe, dcbExport})
        Werkzeuge->addWidget(Leiste);
    PanelLayout->addLayout(Werkzeuge);
    PanelLayout->addWidget(trvRechnungswesen, 1);
    PanelLayout->addWidget(SrchRechnungen);

    // Hosts the invoice window; its east tab strip is the width PanelBreiteAnpassen subtracts as
    // Reiter.
    FVerwaltung = new THostPageControl(Splitter);
    FVerwaltung->setObjectName(QStringLiteral("Verwaltung"));
    FVerwaltung->setTabPosition(QTabWidget::East);
    Splitter->addWidget(pnlVerwaltung);
    Splitter->addWidget(FVerwaltung);
    // A change of window width goes to the invoice side, the panel keeps its width; the first
    // split is 300 to 640.
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({300, 640});

    // Bookmarks are stored under "Verwaltung" in the placement settings file.
    bmtsBMRechnungswesen = new TBMTabSet(tabsVerwaltung);
    bmtsBMRechnungswesen->setObjectName(QStringLiteral("bmtsBMRechnungswesen"));
    bmtsBMRechnungswesen->SetRegistryKey(QStringLiteral("Verwaltung"));
    bmtsBMRechnungswesen->SetSettingsFile(PlacementSettingsFile());
    TabLayout->addWidget(bmtsBMRechnungswesen);
    tabsRechnungswesen->addTab(tabsVerwaltung, QStringLiteral("&Verwaltung"));
    BuildAuswertungen();

    bmtsBMRechnungswesen->OnGetTab = [this](TBMTabSet *, int Key, QString &Tab, bool &Cancel) {
        // A tab is named "P - R" from the patient node's text P and the invoice node's text R; a
        // key whose invoice or patient is not in the tree cancels the tab.
        QTreeWidgetItem *Rechnung = FBaum ? FBaum->RechnungsKnoten(Key) : nullptr;
        QTreeWidgetItem *Patient = Rechnung ? FBaum->PatientKnoten(PatientenID(Rechnung)) : nullptr;
        if (Rechnung && Patient)
            Tab = Patient->text(0) + QStringLiteral(" - ") + Rechnung->text(0);
        else
            Cancel = true;
    };
    connect(bmtsBMRechnungswesen, &TBMTabSet::TabSelected, this, [this](int Index) {
        // Picking a bookmark clears the bookmark button's icon and selects the invoice unless it
        // is already current; a key with no invoice node selects nothing.
        const int Key = bmtsBMRechnungswesen->Key(Index);
        tbtnBMRechnungswesen->setIcon(QIcon());
        if (QTreeWidgetItem *Knoten = FBaum->RechnungsKnoten(Key); Knoten && Knoten != trvRechnungswesen->currentItem())
            SelectTreeNode(Knoten);
    });

    // The tree pop-up.
    popmnuRechnungswesen = new QMenu(this);
    popmnuRechnungswesen->setObjectName(QStringLiteral("popmnuRechnungswesen"));
    itmSammelrechnung = popmnuRechnungswesen->addAction(QStringLiteral("&Sammelrechnung"));
    itmSammelrechnung->setObjectName(QStringLiteral("itmSammelrechnung"));
    itmEinzelrechnung = popmnuRechnungswesen->addAction(QStringLiteral("&Einzelrechnung"));
    itmEinzelrechnung->setObjectName(QStringLiteral("itmEinzelrechnung"));
    popmnuRechnungswesen->addSeparator();
    itmVollstaendigeAnzeige = popmnuRechnungswesen->addAction(QStringLiteral("Vollständige &Anzeige"));
    itmVollstaendigeAnzeige->setObjectName(QStringLiteral("itmVollstaendigeAnzeige"));
    itmVollstaendigeAnzeige->setCheckable(true);
    connect(itmSammelrechnung, &QAction::triggered, this, [this] { Sammelrechnung(); });
    connect(itmEinzelrechnung, &QAction::triggered, this, [this] { Einzelrechnung(); });
    connect(itmVollstaendigeAnzeige, &QAction::triggered, this, [this] { VollstaendigeAnzeigeUmschalten(); });
    // The entries' enabled and checked states are set anew each time the menu opens.
    connect(popmnuRechnungswesen, &QMenu::aboutToShow, this, [this] { popmnuRechnungswesenPopup(); });
    trvRechnungswesen->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(trvRechnungswesen, &QWidget::customContextMenuRequested, this, [this](const QPoint &At) {
        popmnuRechnungswesen->popup(trvRechnungswesen->viewport()->mapToGlobal(At));
    });

    // Clicks and changes of the current item both end in trvRechnungswesenClick; code that sets
    // the current item itself blocks these signals and calls the handler once.
    connect(trvRechnungswesen, &QTreeWidget::itemClicked, this, [this] { trvRechnungswesenClick(); });
    connect(trvRechnungswesen, &QTreeWidget::currentItemChanged, this, [this] { trvRechnungswesenClick(); });
    // The tree's filter turns Return, Enter and Space into the click handler.
    trvRechnungswesen->installEventFilter(this);
}

void TfmRechnungswesen::BuildSearch()
{
    // The texts shown at the start and end of the search come from resources 84 and 85.
    FSearchEngine = new TSearchEngine(this);
    FSearchEngine->setObjectName(QStringLiteral("SearchEngine"));
    FSearchEngine->SetMessageBOF(LoadResourceText(84));
    FSearchEngine->SetMessageEOF(LoadResourceText(85));
    // The node the search stops at is shown in the invoice window as a click
    // would show it.
    FSearchEngine->SetOnSelectObject([this](const TSearchItem &) {
        // Announced only while the management page is the current page.
        if (tabsRechnungswesen->currentIndex() == 0)
            Ankuendigen(trvRechnungswesen->currentItem());
    });
    // Before the engine walks the children of a node, the invoice window
    // shows that node's patient and invoice, so its fields are searched for
    // the node the search stands on.
    FSearchEngine->SetOnBeforeScroll([this](const TSearchItem &Sender, TScrollAction Action) {
        // Only the first and last scroll actions announce the node; other actions leave the
        // invoice window as it is.
        if (Action == saFirst || Action == saLast)
            if (auto *Knoten = Sender.As<QTreeWidgetItem>())
                Ankuendigen(Knoten);
    });
    FSearchEngine->SetOnBeforeSearch([this](const TSearchItem &) { AllesAufbauen(); });
    FSearchDialog = new TSearchDialog(this);
    FSearchDialog->setObjectName(QStringLiteral("SearchDialog"));
    // Each search dialog form gets the data module's components when created; without a data
    // module it gets none.
    FSearchDialog->OnCreateDlg = [](TfmSearchDlg *Form) {
        if (TADODatenModule *Daten = ADODatenModule())
            SetComponents(*Daten, Form);
    };
    FSearchDialog->SetSearchEngine(FSearchEngine);
    FSearchDialog->SetRegistryKey(QStringLiteral("Suchbegriffe\\Verwaltung"));
    FSearchDialog->SetSettingsFile(PlacementSettingsFile());
    // One search region over the tree and the page's control list, with the tree itself and every
    // search field of the invoice window as its fields.
    TSearchRegion *Region = FSearchDialog->AddSearchRegion(LoadResourceText(82), trvRechnungswesen, FControlList);
    FSearchDialog->AddSearchField(Region, LoadResourceText(112), trvRechnungswesen);
    for (const TFormSearchItem &Item : FRechnungen->SearchItems())
        FSearchDialog->AddSearchField(Region, Item.Caption, Item.Control);
    SetSearchDialog(FSearchDialog);
}

void TfmRechnungswesen::ApplyImages()
{
    // Without an image module the icons stay as they are.
    TBilderModule *Bilder = BilderModule();
    if (!Bilder)
        return;
    const auto &Images = Bilder->PatientImages();
    // The selection button shows the image Bild gives for the current selection.
    tbtnAuswahlRechnungen->setIcon(Images.Icon(Bild(FAuswahl)));
    itmAusgewaehlte->setIcon(Images.Icon(19));
    itmAusstehende->setIcon(Images.Icon(20));
    itmOffene->setIcon(Images.Icon(21));
    // Visits every node present in the tree, expanded or not, and gives it the image
    // Rechnungsbaum::Bild picks for that node.
    for (QTreeWidgetItemIterator It(trvRechnungswesen); *It; ++It)
        (*It)->setIcon(0, Images.Icon(Rechnungsbaum::Bild(*It)));
}

int TfmRechnungswesen::Bild(TAuswahl Auswahl) const
{
    // "Ausstehende" and "Offene" have their own images; "Ausgewählte" and any other value fall to
    // the default image 19.
    switch (Auswahl) {
    case TAuswahl::Ausstehende: return 20;
    case TAuswahl::Offene: return 21;
    default: return 19;
    }
}

// --- selections ----------------------------------------------------------------------------------

bool TfmRechnungswesen::VollstaendigeAnzeige() const
{
    // Read from the "Parameter" key of the data module's settings file, or of the placement
    // settings file without a data module; a missing key or value gives false, and nothing is
    // cached.
    TADODatenModule *Daten = ADODatenModule();
    TStdRegistry Registry(Daten ? Daten->SettingsFile() : PlacementSettingsFile());
    if (!Registry.OpenKey(QStringLiteral("Parameter"), false))
        return false;
    return Registry.ReadBoolDef(QStringLiteral("VollstaendigeAnzeige"), false);
}

void TfmRechnungswesen::VollstaendigeAnzeigeUmschalten()
{
    // The new value is the inverse of what is stored now; the key is created if missing.
    const bool Neu = !VollstaendigeAnzeige();
    TADODatenModule *Daten = ADODatenModule();
    TStdRegistry Registry(Daten ? Daten->SettingsFile() : PlacementSettingsFile());
    if (Registry.OpenKey(QStringLiteral("Parameter"), true))
        Registry.WriteBool(QStringLiteral("VollstaendigeAnzeige"), Neu);
    itmVollstaendigeAnzeige->setChecked(Neu);
    // The date limit depends on the flag, so the whole selection is read again and its first node
    // selected, the old current node having been freed.
    LadeAuswahl();
    SelectFirst();
}

TAbfrage TfmRechnungswesen::Abfrage(int PatientenID) const
{
    // Carries the current selection, so a branch reload reads the same kind of rows the selection
    // shows.
    TAbfrage A;
    A.Auswahl = FAuswahl;
    QVariant Tage;
    if (TdmKeloOptions *Options = dmKeloOptions())
        Tage = Options->Option(QStringLiteral("AngezeigteTage"), QVariant());
    // Without an options module the option is an empty variant; Datumsgrenze combines it with the
    // flag and today's date.
    A.Datum = Datumsgrenze(VollstaendigeAnzeige(), Tage, KeloDateTime::Today());
    // The lower bound for "Ausstehende", set when that selection was chosen.
    A.RechnungsID = FAusstehendAb;
    A.PatientenID = PatientenID;
    return A;
}

void TfmRechnungswesen::LadeAuswahl()
{
    TADODatenModule *Daten = ADODatenModule();
    // Set even when disconnected, so ZweigNeuLaden works from the first load onwards.
    FGeladen = true;
    if (!Daten || !Daten->ADOCKeloDaten().Connected()) {
        FBaum->Leeren();
        return;
    }
    // Called with no patient ID, so the query covers the whole selection; the tree's contents are
    // replaced.
    FBaum->Laden(Lesen(Daten->ADOCKeloDaten(), Abfrage()), true);
    // The engine's position may point at freed nodes, so it starts over.
    FSearchEngine->Reset();
}

void TfmRechnungswesen::SetAuswahl(TAuswahl Auswahl) { WaehleAuswahl(Auswahl, true); }

void TfmRechnungswesen::NaechsteAuswahl()
{
    // Cycles Ausgewählte → Ausstehende → Offene → Ausgewählte; any other value goes to
    // Ausgewählte.
    switch (FAuswahl) {
    case TAuswahl::Ausgewaehlte: WaehleAuswahl(TAuswahl::Ausstehende, true); break;
    case TAuswahl::Ausstehende: WaehleAuswahl(TAuswahl::Offene, true); break;
    default: WaehleAuswahl(TAuswahl::Ausgewaehlte, true); break;
    }
}

void TfmRechnungswesen::WaehleAuswahl(TAuswahl Auswahl, bool Filtern)
{
    // FAuswahl is set first: Abfrage, LadeAuswahl and the tool states below all read it.
    FAuswahl = Auswahl;
    itmAusgewaehlte->setChecked(Auswahl == TAuswahl::Ausgewaehlte);
    itmAusstehende->setChecked(Auswahl == TAuswahl::Ausstehende);
    itmOffene->setChecked(Auswahl == TAuswahl::Offene);
    const bool Ausgewaehlte = Auswahl == TAuswahl::Ausgewaehlte;
    tbtnAuswahlRechnungen->setText(Auswahl == TAuswahl::Ausgewaehlte   ? QStringLiteral("Ausgewählte")
                                   : Auswahl == TAuswahl::Ausstehende ? QStringLiteral("Ausstehende")
                                                                      : QStringLiteral("Offene"));
    if (TBilderModule *Bilder = BilderModule())
        tbtnAuswahlRechnungen->setIcon(Bilder->PatientImages().Icon(Bild(Auswahl)));
    // The button's text changed, which can change the width the tool rows need.
    PanelBreiteAnpassen();
    // Patients can be added or removed only in "Ausgewählte", the one selection whose patients are
    // chosen by hand.
    tbtnRechnungenHinzufuegen->setEnabled(Ausgewaehlte);
    tbtnRechnungenEntfernen->setEnabled(Ausgewaehlte);
    if (!Ausgewaehlte) {
        tbtnBMRechnungswesen->setEnabled(false);
        tbtnBMRechnungswesen->setIcon(QIcon());
    }
    // Hidden bookmarks also make LesezeichenZeigen return at once.
    bmtsBMRechnungswesen->setVisible(Ausgewaehlte);
    QString Filter;
    if (Auswahl == TAuswahl::Ausstehende) {
        TADODatenModule *Daten = ADODatenModule();
        // The last invoice ID at the moment of choosing, e.g. 1200, gives the filter
        // "RechnungsID>1200": only invoices made afterwards. Disconnected, the bound is 0 and the
        // filter "RechnungsID>0".
        FAusstehendAb = Daten && Daten->ADOCKeloDaten().Connected() ? LetzteRechnungsID(Daten->ADOCKeloDaten()) : 0;
        Filter = QStringLiteral("RechnungsID>") + QString::number(FAusstehendAb);
    } else if (Auswahl == TAuswahl::Offene) {
        // "Ausgewählte" leaves the filter empty, so the invoice window is unfiltered.
        Filter = QStringLiteral("Zahlungsdatum=NULL");
    }
    LadeAuswahl();
    if (Ausgewaehlte)
        bmtsBMRechnungswesen->SetTabs();
    // The filter is sent only when asked; the constructor passes false.
    if (Filtern)
        SendFilter(Filter);
    SelectFirst();
}

void TfmRechnungswesen::SendFilter(const QString &Filter)
{
    // Text lives on this method's stack, so the receiver can use the record only during this call.
    FFilter = Filter;
    TTextData Text{Filter};
    SendHost(MakeWParam(MK_ABRECHNUNGSTEXT, MA_SHOW), RecordParam(&Text));
}

void TfmRechnungswesen::SaveShownState(TStdRegistry &Registry)
{
    // Stores the page, the selection, the current invoice ID (0 if no invoice is chosen) and the
    // current node's patient (0 with no node).
    Registry.WriteInteger(QStringLiteral("Seite"), tabsRechnungswesen->currentIndex());
    Registry.WriteInteger(QStringLiteral("Auswahl"), int(FAuswahl));
    const QTreeWidgetItem *Knoten = trvRechnungswesen->currentItem();
    Registry.WriteInteger(QStringLiteral("RechnungsID"), FRechnungsID);
    Registry.WriteInteger(QStringLiteral("PatientenID"), Knoten ? Rechnungsbaum::PatientenID(Knoten) : 0);
}

void TfmRechnungswesen::LoadShownState(const TStdRegistry &Registry)
{
    // "Ausstehende" means the invoices made from now on, which a new start
    // begins afresh; the other two selections come back as they were.
    if (Registry.ReadIntegerDef(QStringLiteral("Auswahl"), 0) == int(TAuswahl::Offene) && FAuswahl != TAuswahl::Offene)
        WaehleAuswahl(TAuswahl::Offene, true);
    const int RechnungsID = Registry.ReadIntegerDef(QStringLiteral("RechnungsID"), 0);
    const int PatientenID = Registry.ReadIntegerDef(QStringLiteral("PatientenID"), 0);
    // The invoice wins over the patient; with RechnungsID 0 and PatientenID 42 the patient node 42
    // is looked up.
    QTreeWidgetItem *Knoten = RechnungsID > 0 ? FBaum->RechnungsKnoten(RechnungsID)
                              : PatientenID > 0 ? FBaum->PatientKnoten(PatientenID)
                                                : nullptr;
    // An invoice or patient gone since leaves the first node selected.
    if (Knoten && Knoten != trvRechnungswesen->currentItem())
        SelectTreeNode(Knoten);
    // Page 0 is already shown; an index outside the page count is ignored.
    const int Seite = Registry.ReadIntegerDef(QStringLiteral("Seite"), 0);
    if (Seite > 0 && Seite < tabsRechnungswesen->count())
        tabsRechnungswesen->setCurrentIndex(Seite);
}

void TfmRechnungswesen::SelectFirst()
{
    // With an empty tree the click handler still runs, so the buttons and the host are reset to
    // "nothing chosen".
    if (trvRechnungswesen->topLevelItemCount() > 0)
        SelectTreeNode(trvRechnungswesen->topLevelItem(0));
    else
        trvRechnungswesenClick();
}

void TfmRechnungswesen::RefreshData()
{
    // The tree stays as it is; only the search starts over.
    FSearchEngine->Reset();
}

// --- the selected node ---------------------------------------------------------------------------

void TfmRechnungswesen::SendHost(WPARAM WParam, LPARAM LParam)
{
    // Calls the base class directly, past this class's override, so an invoice announcement from
    // here is not handled again by WindowMessage below.
    THostForm::WindowMessage(WM_HOSTMESSAGE, WParam, LParam);
}

void TfmRechnungswesen::Ankuendigen(QTreeWidgetItem *Knoten)
{
    // Nodes without a record announce nothing.
    if (!HatDatensatz(Knoten))
        return;
    // The node is read before anything is sent: showing the patient stores
    // what the invoice window holds, and the change that announces may read
    // the node's branch again and free the node.
    const int Patient = PatientenID(Knoten);
    const int Typ = Art(Knoten);
    const int ID = Schluessel(Knoten);
    SendHost(MakeWParam(MK_PATIENT, MA_SHOW), Patient);
    // Nodes of type Rechnung and above also announce an invoice: the invoice's own ID for an
    // invoice node, 0 for the others.
    if (Typ >= Rechnung)
        SendHost(MakeWParam(MK_RECHNUNG, MA_SHOW), Typ == Rechnung ? ID : 0);
}

QTreeWidgetItem *TfmRechnungswesen::KnotenDesDatensatzes(int Typ, int ID, int PatientenID) const
{
    // Used after a branch reload to find a record's new node; item types from Befragungsposition
    // up are found by their ID, other types give null.
    switch (Typ) {
    case Patient: return FBaum->PatientKnoten(PatientenID);
    case Rechnung: return FBaum->RechnungsKnoten(ID);
    case Termingruppe: return FBaum->TerminKnoten(ID);
    default: return Typ >= Befragungsposition ? FBaum->PositionsKnoten(ID) : nullptr;
    }
}

void TfmRechnungswesen::SelectTreeNode(QTreeWidgetItem *Knoten)
{
    // A null node is ignored and the handler does not run.
    if (!Knoten)
        return;
    {
        // Expanding and changing the current item are done silently, so the handler below runs
        // once rather than once per signal.
        const QSignalBlocker Blocker(trvRechnungswesen);
        for (QTreeWidgetItem *P = Knoten->parent(); P; P = P->parent())
            P->setExpanded(true);
        trvRechnungswesen->setCurrentItem(Knoten);
    }
    trvRechnungswesen->scrollToItem(Knoten);
    trvRechnungswesenClick();
}

void TfmRechnungswesen::LesezeichenZeigen(QTreeWidgetItem *Knoten)
{
    // Returns while the bookmark tab set is hidden, i.e. outside "Ausgewählte".
    if (!bmtsBMRechnungswesen->isVisibleTo(this))
        return;
    const bool Rechnungsknoten = Art(Knoten) == Rechnung;
    tbtnBMRechnungswesen->setEnabled(Rechnungsknoten);
    // A non-invoice node or an invoice without a bookmark gives index -1, i.e. no tab chosen.
    bmtsBMRechnungswesen->SetTabIndex(Rechnungsknoten ? bmtsBMRechnungswesen->Index(Schluessel(Knoten)) : -1);
}

void TfmRechnungswesen::trvRechnungswesenClick()
{
    QTreeWidgetItem *Knoten = trvRechnungswesen->currentItem();
    LesezeichenZeigen(Knoten);
    if (HatDatensatz(Knoten)) {
        // Removing is possible only in "Ausgewählte" and only with a record node chosen.
        tbtnRechnungenEntfernen->setEnabled(FAuswahl == TAuswahl::Ausgewaehlte);
        const int Typ = Art(Knoten);
        const int ID = Schluessel(Knoten);
        const int Patient = PatientenID(Knoten);
        // Set before announcing, so whatever the announcement triggers sees the invoice just
        // chosen.
        FRechnungsID = Typ == Rechnung ? ID : 0;
        Ankuendigen(Knoten);
        // Showing the patient may have read the node's branch again (see
        // Ankuendigen): the record the user chose stays chosen.
        if (Knoten != trvRechnungswesen->currentItem()) {
            Knoten = KnotenDesDatensatzes(Typ, ID, Patient);
            if (Knoten) {
                const QSignalBlocker Blocker(trvRechnungswesen);
                trvRechnungswesen->setCurrentItem(Knoten);
                FRechnungsID = Typ == Rechnung ? ID : 0;
            } else {
                Knoten = trvRechnungswesen->currentItem();
            }
            LesezeichenZeigen(Knoten);
        }
    } else {
        tbtnRechnungenEntfernen->setEnabled(false);
        FRechnungsID = 0;
        // With no node at all the host is told patient 0; a node without a record leaves the host
        // as it was.
        if (!Knoten)
            SendHost(MakeWParam(MK_PATIENT, MA_SHOW), 0);
    }
    // The creation button and the pop-up menu follow the node finally current.
    UpdateErstellen(Knoten);
    popmnuRechnungswesenPopup();
}

void TfmRechnungswesen::UpdateErstellen(QTreeWidgetItem *Knoten)
{
    // An item node allows a single invoice; a record node with items allows a collective one; e.g.
    // a patient node with unbilled items gives Sammelrechnung.
    if (IstPosition(Knoten)) {
        FErstellen = TErstellen::Einzelrechnung;
        Hint(tbtnRechnungErstellen, LoadResourceText(25));
    } else if (HatDatensatz(Knoten) && HatPosition(Knoten)) {
        FErstellen = TErstellen::Sammelrechnung;
        Hint(tbtnRechnungErstellen, LoadResourceText(83));
    } else {
        FErstellen = TErstellen::Keine;
        Hint(tbtnRechnungErstellen, QString());
    }
    tbtnRechnungErstellen->setEnabled(FErstellen != TErstellen::Keine);
}

void TfmRechnungswesen::popmnuRechnungswesenPopup()
{
    QTreeWidgetItem *Knoten = trvRechnungswesen->currentItem();
    itmEinzelrechnung->setEnabled(IstPosition(Knoten));
    // Sammelrechnung is enabled only when Einzelrechnung is not, so an item node offers just the
    // single invoice.
    itmSammelrechnung->setEnabled(!itmEinzelrechnung->isEnabled() && HatDatensatz(Knoten) && HatPosition(Knoten));
    itmVollstaendigeAnzeige->setChecked(VollstaendigeAnzeige());
}

void TfmRechnungswesen::AllesAufbauen()
{
    // No tree or a fully built tree returns at once, without the wait cursor.
    if (!FBaum)
        return;
    if (FBaum->AllesGebaut())
        return;
    const TSanduhr Sanduhr;
    // Building adds many nodes; blocked signals keep the click handler and its host messages from
    // running for them.
    const QSignalBlocker Blocker(trvRechnungswesen);
    FBaum->AllesAufbauen();
}

bool TfmRechnungswesen::eventFilter(QObject *Watched, QEvent *Event)
{
    // Builds the whole tree before the typed text is searched; the key press itself still goes on
    // to the search box.
    if (Watched == SrchRechnungen && Event->type() == QEvent::KeyPress)
        AllesAufbauen();
    if (Watched == trvRechnungswesen && Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent *>(Event)->key();
        // These keys act like a click and are consumed, so the tree does not handle them itself.
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Space) {
            trvRechnungswesenClick();
            return true;
        }
    }
    if (Watched == tabsVerwaltung && Event->type() == QEvent::Resize)
        PanelBreiteAnpassen();
    if (Watched == FRechnungen && Event->type() == QEvent::ParentChange) {
        // Torn off, the invoice window is searched with the page; docked
        // back, the tab sheet holds it already and the panel follows its tag.
        const int At = FControlList->IndexOf(FRechnungen);
        // The index check keeps the invoice window from being added twice or removed when absent.
        if (FRechnungen->Floating() && At < 0) {
            FControlList->Add(FRechnungen);
            pnlVerwaltung->setVisible(true);
        } else if (!FRechnungen->Floating() && At >= 0) {
            FControlList->Remove(FRechnungen);
            // Docked back, the panel shows only if "Tag" is non-zero.
            pnlVerwaltung->setVisible(pnlVerwaltung->property("Tag").toInt() != 0);
        }
        // The searched control list changed, so the search starts over.
        FSearchEngine->Reset();
    }
    return THostForm::eventFilter(Watched, Event);
}

// --- creating invoices ---------------------------------------------------------------------------

bool TfmRechnungswesen::Einzelrechnung()
{
    // Returns false without doing anything unless the current node is an item.
    if (!IstPosition(trvRechnungswesen->currentItem()))
        return false;
    return Erstellen(false);
}

bool TfmRechnungswesen::Sammelrechnung()
{
    QTreeWidgetItem *Knoten = trvRechnungswesen->currentItem();
    // Returns false unless the current node has a record and items.
    if (!HatDatensatz(Knoten) || !HatPosition(Knoten))
        return false;
    return Erstellen(true);
}

bool TfmRechnungswesen::Erstellen(bool Sammel)
{
    QTreeWidgetItem *Knoten = trvRechnungswesen->currentItem();
    TADODatenModule *Daten = ADODatenModule();
    // Without a current node or a data module nothing is created and false is returned.
    if (!Knoten || !Daten)
        return false;
    const int Patient = PatientenID(Knoten);
    // A collective invoice takes every item of the branch, built or not yet.
    FBaum->Aufbauen(Knoten);
    // A single invoice bills just the current item's key; a collective one bills the item keys
    // Positionen gathers from the branch.
    const std::vector<int> IDs = Sammel ? Positionen(Knoten) : std::vector<int>{Schluessel(Knoten)};
    QString Fehler;
    // Returns the new invoice's ID, or a value of 0 or less with the reason in Fehler.
    const int RechnungsID = Rechnungsbuchung::RechnungErstellen(*Daten, Patient, IDs, KeloDateTime::Today(), Fehler);
    if (RechnungsID <= 0) {
        MessageDialog(Fehler, mtError, mbOK, 0);
        // Whatever changed meanwhile shows now.
        ZweigNeuLaden(Patient);
        return false;
    }
    ZweigNeuLaden(Patient);
    // Items changed are announced here only for a single invoice.
    if (!Sammel)
        BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_RECHNUNGSPOSITIONSDATA, MA_INSERTED), 0);
    TRechnungsData Data;
    Data.RechnungsID = RechnungsID;
    Data.PatientenID = Patient;
    // Image index 3 is given to the new invoice's record unchanged.
    Data.ImageIndex = 3;
    {
        // Reads the new invoice's number, date, amount and VAT so the broadcast carries them; with
        // no row found the record keeps its defaults.
        TADOQuery Q(&Daten->ADOCKeloDaten());
        Q.SetSQL(QStringLiteral("SELECT Rechnungen.Rechnungsnummer, Rechnungen.Rechnungsdatum, Rechnungen.Betrag, "
                                "Rechnungen.MwSt FROM Rechnungen WHERE Rechnungen.RechnungsID=:RechnungsID"));
        Q.ParamByName("RechnungsID").SetValue(RechnungsID);
        Q.Open();
        if (!Q.Eof()) {
            Data.Rechnungsnummer = Q.Fields(0)->AsString();
            Data.Rechnungsdatum = Q.Fields(1)->AsDate();
            Data.Betrag = Q.Fields(2)->AsFloat();
            Data.MWSt = float(Q.Fields(3)->AsFloat());
        }
        Q.Close();
    }
    BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_RECHNUNGSDATA, MA_INSERTED), RecordParam(&Data));
    // Chooses the new invoice node, else its patient, else the first node, and announces it
    // through SelectTreeNode.
    if (QTreeWidgetItem *Neu = FBaum->RechnungsKnoten(RechnungsID))
        SelectTreeNode(Neu);
    else if (QTreeWidgetItem *P = FBaum->PatientKnoten(Patient))
        SelectTreeNode(P);
    else
        SelectFirst();
    return true;
}

// --- patients and branches -----------------------------------------------------------------------

void TfmRechnungswesen::ZweigNeuLaden(int ID)
{
    QTreeWidgetItem *Patient = FBaum->PatientKnoten(ID);
    TADODatenModule *Daten = ADODatenModule();
    // Does nothing before the first load, for a patient not in the tree or without a data module.
    if (!FGeladen || !Patient || !Daten)
        return;
    const QSignalBlocker Blocker(trvRechnungswesen);
    // The patient node itself stays; its children are removed and read again with this patient's
    // query, then bookmarks of vanished invoices and the search position are cleared. Callers take
    // care of the selection.
    FBaum->KinderEntfernen(Patient);
    FBaum->Laden(Lesen(Daten->ADOCKeloDaten(), Abfrage(ID)), false);
    LesezeichenBereinigen();
    FSearchEngine->Reset();
}

void TfmRechnungswesen::ZweigNachlesen(int ID)
{
    // For a patient not in the tree, the other selections read the patient's rows of their own
    // query; "Ausgewählte" adds no patient here.
    QTreeWidgetItem *Patient = FBaum->PatientKnoten(ID);
    if (!Patient) {
        // "Ausgewählte" shows the patients chosen here, whatever happens elsewhere.
        if (FAuswahl != TAuswahl::Ausgewaehlte)
            PatientZweigLaden(ID);
        return;
    }
    // Type, key and patient of the chosen node are read before the reload frees it.
    const QTreeWidgetItem *Gewaehlt = trvRechnungswesen->currentItem();
    const int Typ = Art(Gewaehlt);
    const int Schluessel = Rechnungsbaum::Schluessel(Gewaehlt);
    const int GewaehlterPatient = PatientenID(Gewaehlt);
    // True only for a node below this patient; the patient node itself survives the reload and
    // needs no finding again.
    const bool ImZweig = Gewaehlt && GewaehlterPatient == ID && Gewaehlt != Patient;
    ZweigNeuLaden(ID);
    Patient = FBaum->PatientKnoten(ID);
    // Outside "Ausgewählte" a patient left without children goes, unless FBaum->Wartet reports it
    // waiting.
    if (Patient && FAuswahl != TAuswahl::Ausgewaehlte && Patient->childCount() == 0 && !FBaum->Wartet(Patient))
        FBaum->PatientEntfernen(ID);
    // Callers hold the tree's signals blocked and run Nachgefuehrt afterwards, which announces the
    // node if it changed.
    if (ImZweig)
        if (QTreeWidgetItem *Wieder = KnotenDesDatensatzes(Typ, Schluessel, GewaehlterPatient))
            trvRechnungswesen->setCurrentItem(Wieder);
}

void TfmRechnungswesen::PatientLaden(int ID)
{
    TADODatenModule *Daten = ADODatenModule();
    if (!Daten)
        return;
    TAbfrage A = Abfrage(ID);
    // One patient's rows by the patient query kind; the date limit and other fields come from
    // Abfrage(ID).
    A.Auswahl = TAuswahl::Patient;
    const QSignalBlocker Blocker(trvRechnungswesen);
    FBaum->Laden(Lesen(Daten->ADOCKeloDaten(), A), false);
    FSearchEngine->Reset();
}

void TfmRechnungswesen::AuswahlZeileSchreiben(int ID, bool Einfuegen)
{
    TADODatenModule *Daten = ADODatenModule();
    if (!Daten)
        return;
    // Writes or deletes the row of selection key 2 for this patient, the same key sent in TIDPair
    // by PatientHinzufuegen and PatientEntfernen.
    TADOQuery Q(&Daten->ADOCKeloDaten());
    if (Einfuegen) {
        // One row per patient: a second insert would show the patient twice
        // in every other list of selected patients.
        Q.SetSQL(QStringLiteral("INSERT INTO Patientenauswahlen (Auswahl, PatientenID) SELECT :Auswahl, :PatientenID "
                                "WHERE NOT EXISTS (SELECT 1 FROM Patientenauswahlen WHERE Auswahl=:Auswahl AND "
                                "PatientenID=:PatientenID)"),
                 TSqlDialect::SQLite);
    } else {
        Q.SetSQL(QStringLiteral("DELETE FROM Patientenauswahlen WHERE Patientenauswahlen.Auswahl=:Auswahl and "
                                "Patientenauswahlen.PatientenID=:PatientenID"));
    }
    Q.ParamByName("Auswahl").SetValue(2);
    Q.ParamByName("PatientenID").SetValue(ID);
    Q.ExecSQL();
}

void TfmRechnungswesen::PatientHinzufuegen(int ID)
{
    if (ID <= 0)
        return;
    // A patient already in the tree is only selected: no second load, row or broadcast.
    if (!FBaum->PatientKnoten(ID)) {
        PatientLaden(ID);
        AuswahlZeileSchreiben(ID, true);
        // The tree is loaded before the row is written and the broadcast sent, so the node exists
        // when other windows react.
        TIDPair Paar{2, ID};
        BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_PATIENTENAUSWAHL, MA_INSERTED), RecordParam(&Paar));
    }
    SelectTreeNode(FBaum->PatientKnoten(ID));
}

void TfmRechnungswesen::PatientEntfernen()
{
    // The patient of any node in the branch, so an invoice or item node removes its whole patient;
    // 0 or less does nothing.
    const int ID = PatientenID(trvRechnungswesen->currentItem());
    if (ID <= 0)
        return;
    {
        const QSignalBlocker Blocker(trvRechnungswesen);
        FBaum->PatientEntfernen(ID);
    }
    AuswahlZeileSchreiben(ID, false);
    TIDPair Paar{2, ID};
    BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_PATIENTENAUSWAHL, MA_DELETED), RecordParam(&Paar));
    LesezeichenBereinigen();
    FSearchEngine->Reset();
    // With a node left current the click handler announces it; otherwise the buttons, the invoice
    // ID and the host are reset to no patient.
    if (trvRechnungswesen->currentItem()) {
        trvRechnungswesenClick();
    } else {
        tbtnRechnungenEntfernen->setEnabled(false);
        FRechnungsID = 0;
        SendHost(MakeWParam(MK_PATIENT, MA_SHOW), 0);
        UpdateErstellen(nullptr);
    }
}

// --- bookmarks -----------------------------------------------------------------------------------

void TfmRechnungswesen::LesezeichenUmschalten()
{
    // Only invoice nodes can be bookmarked.
    QTreeWidgetItem *Knoten = trvRechnungswesen->currentItem();
    if (Art(Knoten) != Rechnung)
        return;
    const int Key = Schluessel(Knoten);
    // An unbookmarked invoice gets a tab that is selected at once; a bookmarked one loses its tab.
    if (bmtsBMRechnungswesen->Index(Key) < 0) {
        const int Index = bmtsBMRechnungswesen->AddKey(Key);
        bmtsBMRechnungswesen->SetTabIndex(Index);
    } else {
        bmtsBMRechnungswesen->DeleteKey(Key);
    }
}

void TfmRechnungswesen::LesezeichenBereinigen()
{
    for (int I = bmtsBMRechnungswesen->count() - 1; I >= 0; --I) {
        const int Key = bmtsBMRechnungswesen->Key(I);
        if (!FBaum->RechnungsKnoten(Key))
            bmtsBMRechnungswesen->removeTab(I);
    }
}

// --- messages ------------------------------------------------------------------------------------

LRESULT TfmRechnungswesen::WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam)
{
    // An invoice show message from the host is handled here by DoShowObject; every other message
    // goes to the base class.
    if (Msg == WM_HOSTMESSAGE && WParam == MakeWParam(MK_RECHNUNG, MA_SHOW)) {
        TMessage Message{WM_DATAMESSAGE, WParam, LParam, 0};
        DoShowObject(Message);
        return 0;
    }
    return THostForm::WindowMessage(Msg, WParam, LParam);
}

int TfmRechnungswesen::AssistanceID()
{
    // Disconnected or without a data module, 0.
    TADODatenModule *Daten = ADODatenModule();
    if (!Daten || !Daten->ADOCKeloDaten().Connected())
        return 0;
    TADOQuery Q(&Daten->ADOCKeloDaten());
    Q.SetSQL(QStringLiteral("SELECT Count(Patienten.PatientenID) AS Anzahl FROM Patienten"));
    Q.Open();
    const int Anzahl = Q.Eof() ? 0 : Q.Fields(0)->AsInteger();
    Q.Close();
    // No patient in the database at all gives 2.
    if (Anzahl == 0)
        return 2;
    // An empty "Ausgewählte" tree gives 3; otherwise 0.
    if (FAuswahl == TAuswahl::Ausgewaehlte && trvRechnungswesen->topLevelItemCount() == 0)
        return 3;
    return 0;
}

void TfmRechnungswesen::DoNotify(TMessage &Message)
{
    // Only notifications without a message key are handled here.
    if (MessageKey(Message.WParam) != MK_NONE)
        return;
    switch (Message.LParam) {
    // The notification values 1, 2 and 3 choose a selection with its filter sent.
    case 1: WaehleAuswahl(TAuswahl::Ausgewaehlte, true); break;
    case 2: WaehleAuswahl(TAuswahl::Ausstehende, true); break;
    case 3: WaehleAuswahl(TAuswahl::Offene, true); break;
    case NC_DISPLAYCHANGED: ApplyImages(); break;
    case NC_CURRENCYCHANGED:
        FBaum->Waehrung = AnzeigeEinstellungen().Waehrung;
        FBaum->Waehrungsformat = AnzeigeEinstellungen().Waehrungsformat;
        // The same rows with the new amount texts; "Ausstehende" keeps the
        // invoices created since it was chosen.
        FBaum->BetraegeErneuern();
        break;
    case NC_INVOICEITEMPAGE:
    case NC_INVOICEPAGE:
        // NC_INVOICEPAGE stores 1 and NC_INVOICEITEMPAGE stores 0; while the invoice window floats
        // only the tag changes, applied when it docks back.
        pnlVerwaltung->setProperty("Tag", Message.LParam == NC_INVOICEPAGE ? 1 : 0);
        if (FRechnungen && !FRechnungen->Floating())
            pnlVerwaltung->setVisible(Message.LParam == NC_INVOICEPAGE);
        break;
    default: break;
    }
}

void TfmRechnungswesen::DoShowObject(TMessage &Message)
{
    const int Key = MessageKey(Message.WParam);
    if (Key == MK_PATIENT) {
        const int ID = int(Message.LParam);
        if (ID <= 0)
            return;
        // Showing a patient switches to "Ausgewählte" first, reloading the tree, because only that
        // selection lists patients chosen by hand.
        if (FAuswahl != TAuswahl::Ausgewaehlte)
            WaehleAuswahl(TAuswahl::Ausgewaehlte, true);
        // A missing patient is loaded and given its selection row, without the broadcast
        // PatientHinzufuegen sends.
        if (!FBaum->PatientKnoten(ID)) {
            PatientLaden(ID);
            AuswahlZeileSchreiben(ID, true);
        }
        SelectTreeNode(FBaum->PatientKnoten(ID));
    } else if (Key == MK_RECHNUNG) {
        const int ID = int(Message.LParam);
        // The bookmark tab follows; -1 when the invoice has no bookmark.
        bmtsBMRechnungswesen->SetTabIndex(bmtsBMRechnungswesen->Index(ID));
        // Selected silently and without the click handler, so the choice is not announced back to
        // the host it came from.
        if (QTreeWidgetItem *Knoten = FBaum->RechnungsKnoten(ID); Knoten && Knoten != trvRechnungswesen->currentItem()) {
            const QSignalBlocker Blocker(trvRechnungswesen);
            trvRechnungswesen->setCurrentItem(Knoten);
            trvRechnungswesen->scrollToItem(Knoten);
            FRechnungsID = ID;
        }
    }
}

void TfmRechnungswesen::Nachgefuehrt(QTreeWidgetItem *Vorher)
{
    // Called after a change has been applied: bookmarks of vanished invoices go and the search
    // starts over.
    LesezeichenBereinigen();
    FSearchEngine->Reset();
    QTreeWidgetItem *Jetzt = trvRechnungswesen->currentItem();
    // Vorher is only compared, never used; a new current node is announced, an unchanged one only
    // updates the creation button.
    if (Jetzt != Vorher)
        trvRechnungswesenClick();
    else
        UpdateErstellen(Jetzt);
}

void TfmRechnungswesen::PatientZweigLaden(int ID)
{
    // A patient already in the tree is left as it is.
    if (FBaum->PatientKnoten(ID))
        return;
    // In "Ausgewählte" the patient is added to the selection, row included.
    if (FAuswahl == TAuswahl::Ausgewaehlte) {
        PatientLaden(ID);
        AuswahlZeileSchreiben(ID, true);
    } else if (TADODatenModule *Daten = ADODatenModule()) {
        // The other selections show the patient's rows of their own query,
        // not the patient's paid or older invoices.
        const QSignalBlocker Blocker(trvRechnungswesen);
        FBaum->Laden(Lesen(Daten->ADOCKeloDaten(), Abfrage(ID)), false);
    }
}

void TfmRechnungswesen::DoDeleted(TMessage &Message)
{
    // Remembered before anything is removed, for Nachgefuehrt to compare with.
    QTreeWidgetItem *Vorher = trvRechnungswesen->currentItem();
    {
        const QSignalBlocker Blocker(trvRechnungswesen);
        switch (MessageKey(Message.WParam)) {
        case MK_PATIENTENDATA:
            if (auto *Data = ParamRecord<TPatientenData>(Message.LParam))
                FBaum->PatientEntfernen(Data->PatientenID);
            break;
        case MK_EINZELTERMINDATA:
            // A deleted appointment reloads its patient's branch.
            if (auto *Data = ParamRecord<TEinzelterminData>(Message.LParam))
                ZweigNeuLaden(Data->PatientenID);
            break;
        case MK_BEFRAGUNGSDATA:
        case MK_BEHANDLUNGSDATA:
            // Both records start with the appointment's key.
            if (auto *Data = ParamRecord<TBefragungsData>(Message.LParam))
                if (TADODatenModule *Daten = ADODatenModule())
                    ZweigNeuLaden(Daten->EinzelterminPatientenID(Data->EinzelterminID));
            break;
        case MK_RECHNUNGSPOSITIONSDATA:
            // Only unbilled items are removed; a billed item is no node of its own.
            if (auto *Data = ParamRecord<TRechnungspositionsData>(Message.LParam); Data && Data->RechnungsID <= 0)
                FBaum->Entfernen(FBaum->PositionsKnoten(Data->PositionsID));
            break;
        case MK_RECHNUNGSDATA:
            if (auto *Data = ParamRecord<TRechnungsData>(Message.LParam)) {
                // The bookmark goes before the node, then the patient's branch is read again.
                bmtsBMRechnungswesen->DeleteKey(Data->RechnungsID);
                FBaum->Entfernen(FBaum->RechnungsKnoten(Data->RechnungsID));
                // The deleted invoice's items are unbilled again and wait
                // for their next invoice; in "Offene" a patient without any
                // open invoice left goes.
                ZweigNachlesen(Data->PatientenID);
            }
            break;
        // Other keys leave the tree untouched and skip Nachgefuehrt.
        default: return;
        }
    }
    Nachgefuehrt(Vorher);
}

// An insertion is handled as a change; the change handlers add records not in the tree yet.
void TfmRechnungswesen::DoInserted(TMessage &Message) { DoChanged(Message); }

void TfmRechnungswesen::DoChanged(TMessage &Message)
{
    const int Key = MessageKey(Message.WParam);
    // Only patient, appointment, item and invoice records concern the tree.
    if (Key != MK_PATIENTENDATA && Key != MK_EINZELTERMINDATA && Key != MK_RECHNUNGSPOSITIONSDATA &&
        Key != MK_RECHNUNGSDATA)
        return;
    // Dispatched with signals blocked, so the handlers can move the current node without
    // announcing it; Nachgefuehrt announces once afterwards.
    QTreeWidgetItem *Vorher = trvRechnungswesen->currentItem();
    {
        const QSignalBlocker Blocker(trvRechnungswesen);
        if (Key == MK_PATIENTENDATA)
            PatientGeaendert(ParamRecord<TPatientenData>(Message.LParam));
        else if (Key == MK_EINZELTERMINDATA)
            TerminGeaendert(ParamRecord<TEinzelterminData>(Message.LParam));
        else if (Key == MK_RECHNUNGSPOSITIONSDATA)
            PositionGeaendert(ParamRecord<TRechnungspositionsData>(Message.LParam));
        else
            RechnungGeaendert(ParamRecord<TRechnungsData>(Message.LParam));
    }
    Nachgefuehrt(Vorher);
}

void TfmRechnungswesen::PatientGeaendert(const TPatientenData *Data)
{
    // Patients not in the tree are ignored.
    if (!Data || !FBaum->PatientKnoten(Data->PatientenID))
        return;
    FBaum->PatientAendern(Data->PatientenID, Data->Nachname, Data->Vorname, Data->ImageIndex);
    const QString Name = FBaum->PatientKnoten(Data->PatientenID)->text(0);
    // Bookmarks of this patient's invoices are renamed in the same "patient - invoice" form
    // OnGetTab uses.
    for (int I = 0; I < bmtsBMRechnungswesen->count(); ++I)
        if (QTreeWidgetItem *R = FBaum->RechnungsKnoten(bmtsBMRechnungswesen->Key(I));
            R && PatientenID(R) == Data->PatientenID)
            bmtsBMRechnungswesen->SetText(I, Name + QStringLiteral(" - ") + R->text(0));
    FBaum->Sortieren();
}

void TfmRechnungswesen::TerminGeaendert(const TEinzelterminData *Data)
{
    // Appointments not in the tree are ignored.
    QTreeWidgetItem *Gruppe = Data ? FBaum->TerminKnoten(Data->EinzelterminID) : nullptr;
    if (!Gruppe)
        return;
    // The group moves under its patient with the new start date; if that patient is not in the
    // tree, the group is removed.
    if (QTreeWidgetItem *Patient = FBaum->PatientKnoten(Data->PatientenID))
        FBaum->TerminVerschieben(Gruppe, Patient, Data->BeginnDatum);
    else
        FBaum->Entfernen(Gruppe);
    FBaum->Sortieren();
}

void TfmRechnungswesen::PositionGeaendert(const TRechnungspositionsData *Data)
{
    // Billed items, a missing data module and "Offene" change nothing.
    TADODatenModule *Daten = ADODatenModule();
    // Billed items and the "Offene" selection show no items.
    if (!Data || Data->RechnungsID > 0 || !Daten || FAuswahl == TAuswahl::Offene)
        return;
    // A known item is updated in place and the tree resorted.
    if (QTreeWidgetItem *Knoten = FBaum->PositionsKnoten(Data->PositionsID)) {
        FBaum->PositionAendern(Knoten, Data->Verweis, Data->Faktor, Data->Betrag, Data->MWSt);
        FBaum->Sortieren();
        return;
    }
    TZeile Zeile;
    // An item the database does not return is not added.
    if (!PositionLesen(Daten->ADOCKeloDaten(), Data->PositionsID, Zeile))
        return;
    // The patient's branch is ensured first; in "Ausgewählte" this adds a missing patient to the
    // selection, row included.
    PatientZweigLaden(Zeile.PatientenID);
    if (QTreeWidgetItem *Neu = FBaum->Hinzufuegen(Zeile)) {
        FBaum->Sortieren();
        trvRechnungswesen->scrollToItem(Neu);
    }
}

void TfmRechnungswesen::RechnungGeaendert(const TRechnungsData *Data)
{
    if (!Data)
        return;
    // A change stored at another workstation reloads the patient's rows without moving the user's
    // choice.
    if (DeliveringArrivedChange()) {
        // Stored by another workstation: what it billed, paid or cancelled
        // there is in the patient's rows, read afresh; the user's choice
        // here is not moved to it.
        ZweigNachlesen(Data->PatientenID);
        return;
    }
    TADODatenModule *Daten = ADODatenModule();
    // Empty without a data module or without a cancellation state.
    const QString Stornostand =
        Daten ? Rechnungsbuchung::Stornostand(Daten->ADOCKeloDaten(), Data->RechnungsID).Text() : QString();
    // Paid for image index 8, for any index but 7 with a valid payment date, or with a
    // cancellation state. Example: index 7, a valid payment date and no cancellation give not
    // paid.
    const bool Bezahlt = Data->ImageIndex == 8 || (Data->ImageIndex != 7 && Data->Zahlungsdatum.isValid())
                         || !Stornostand.isEmpty();
    if (QTreeWidgetItem *Knoten = FBaum->RechnungsKnoten(Data->RechnungsID)) {
        // In "Offene" the branch is read again rather than edited; elsewhere the node is updated
        // in place.
        if (FAuswahl == TAuswahl::Offene) {
            // A paid invoice leaves the list; so does a patient without any.
            ZweigNeuLaden(Data->PatientenID);
            // After the reload a patient without any child left is removed.
            if (QTreeWidgetItem *Patient = FBaum->PatientKnoten(Data->PatientenID); Patient && Patient->childCount() == 0)
                FBaum->PatientEntfernen(Data->PatientenID);
        } else {
            FBaum->RechnungAendern(Knoten, Data->Rechnungsdatum, Data->Rechnungsnummer, Data->Betrag, double(Data->MWSt),
                                   Bezahlt, Stornostand);
            FBaum->Sortieren();
        }
        return;
    }
    // New invoices are added only for patients in the tree, and in "Offene" only unpaid ones.
    if (!FBaum->PatientKnoten(Data->PatientenID) || (FAuswahl == TAuswahl::Offene && Bezahlt))
        return;
    TZeile Zeile;
    Zeile.PatientenID = Data->PatientenID;
    Zeile.ID = Data->RechnungsID;
    Zeile.Datum = Data->Rechnungsdatum;
    Zeile.Betrag = Data->Betrag;
    Zeile.MwSt = double(Data->MWSt);
    // A paid invoice without a payment date gets today's date.
    Zeile.Zahlungsdatum = Bezahlt && !Data->Zahlungsdatum.isValid() ? KeloDateTime::Today() : Data->Zahlungsdatum;
    Zeile.Verweis = Data->Rechnungsnummer;
    Zeile.Typ = Rechnung;
    Zeile.Stornostand = Stornostand;
    // Runs inside DoChanged's blocked signals, so making the new node current is announced
    // afterwards by Nachgefuehrt.
    if (QTreeWidgetItem *Neu = FBaum->Hinzufuegen(Zeile)) {
        FBaum->Sortieren();
        trvRechnungswesen->scrollToItem(Neu);
        trvRechnungswesen->setCurrentItem(Neu);
    }
}
