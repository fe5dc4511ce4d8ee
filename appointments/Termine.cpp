/*
 * Shows the appointment overview window: a tool bar, a timer grid, view tabs and a context menu
 * over two sets of view objects that draw on the same grid, TDVObjects for the day and week views
 * and TMVObjects for the month view. FActiveObjects points at whichever set SetView chose; SetView
 * also rewires the grid's mouse handlers and reloads. Rows come from TTerminAbfragen for the
 * active date range, and every stored change is broadcast as a data message. Incoming messages
 * (DoChanged, DoDeleted, DoNotify) update the grid in place or reload it. Menu commands first
 * rerun the menu check, so shortcuts obey the same rules as the menu.
 */
#include "appointments/Termine.h"

#include "appointments/ICalendarDialog.h"

#include "appointments/TerminAbfragen.h"
#include "appointments/Terminassistent.h"
#include "clinical/Briefdatenquelle.h"
#include "clinical/Patienten.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Benutzer.h"
#include "core/KeloDateTime.h"
#include "core/KeloMessages.h"
#include "core/KeloOptions.h"
#include "core/MessageDialog.h"
#include "framework/Bilder.h"
#include "framework/KeloCursors.h"
#include "framework/KeloMail.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Holds the accounting window's meta-object in a function-local static, null until
// SetRechnungswesenKlasse assigns it through the returned reference. Every billing path checks for
// null, so without it the billing item stays disabled and the billing glyph does nothing.
const QMetaObject *&RechnungswesenKlasse()
{
    static const QMetaObject *Klasse = nullptr;
    return Klasse;
}

} // namespace

// Process-wide: one registration serves every TfmTermine instance and is read by OpenAction and
// popmnuTerminuebersichtPopup.
void TfmTermine::SetRechnungswesenKlasse(const QMetaObject *Klasse)
{
    RechnungswesenKlasse() = Klasse;
}

using namespace TerminRaster;

// Docks into the given host page control; both constructors build the same window through Build.
TfmTermine::TfmTermine(QWidget *Owner, THostPageControl *DockHost, QWidget *ControlPanel)
    : TDockForm(Owner, QStringLiteral("Termine"), DockHost, ControlPanel)
{
    Build();
}

TfmTermine::TfmTermine(QWidget *Owner) : TDockForm(Owner, QStringLiteral("Termine"))
{
    Build();
}

TfmTermine::~TfmTermine()
{
    // The view objects unhook the grid before it goes, and tell nobody.
    FActiveObjects = nullptr;
    // The callbacks capture this and touch tbtnWord, tbtnemail and laHint, so they are cleared
    // before the objects are reset and nothing can call back into the window while it is being
    // torn down.
    FDVObjects->OnChange = nullptr;
    FDVObjects->OnHint = nullptr;
    FDVObjects.reset();
    FMVObjects.reset();
}

// Sets up queries on the data module's connection (null when there is no data module), the default
// assistant opener, the widgets, and both view-object sets at today's date. No view is active
// until SetView is called, so Load does nothing before then.
void TfmTermine::Build()
{
    setObjectName(QStringLiteral("fmTermine"));
    TADODatenModule *Daten = ADODatenModule();
    FAbfragen = std::make_unique<TTerminAbfragen>(Daten ? &Daten->ADOCKeloDaten() : nullptr);
    // Default opener, a replaceable member that every caller checks for null. The show message
    // goes before ShowModal so the dialog has loaded the appointment when it appears. The dialog
    // is released with deleteLater once the modal run returns.
    OpenAssistant = [](TfmTermine *Sender, int EinzelterminID) {
        auto *Dlg = new TfmTerminassistentDlg(Sender);
        SendMessage(Dlg, WM_DATAMESSAGE, MakeWParam(MK_EINZELTERMIN, MA_SHOW), EinzelterminID);
        Dlg->ShowModal();
        Dlg->deleteLater();
    };

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    hcbTermine = new QToolBar(this);
    hcbTermine->setObjectName(QStringLiteral("hcbTermine"));
    // Every tool button starts disabled; Word and e-mail are enabled only by FDVObjects->OnChange
    // when an appointment is selected.
    auto Tool = [this](const char *Name, const QString &Text, const QString &Hint, auto Slot) {
        QAction *A = hcbTermine->addAction(Text);
        A->setObjectName(QString::fromLatin1(Name));
        A->setToolTip(Hint);
        A->setEnabled(false);
        connect(A, &QAction::triggered, this, Slot);
        return A;
    };
    tbtnWord = Tool("tbtnWord", QStringLiteral("Brief"), QStringLiteral("Mit MS Word veröffentlichen"), &TfmTermine::tbtnWordClick);
    tbtnemail = Tool("tbtnemail", QStringLiteral("E-Mail"), QStringLiteral("Mit e-mail veröffentlichen"), &TfmTermine::tbtnemailClick);
    // Calendar files (import and export of iCalendar) join the tool bar and
    // the pop-up menu after this separator.
    hcbTermine->addSeparator()->setObjectName(QStringLiteral("sepKalenderdateien"));
    tbtnKalenderExport = Tool("tbtnKalenderExport", QStringLiteral("Exportieren"),
                              QStringLiteral("Termine als Kalenderdatei (iCalendar) speichern"),
                              &TfmTermine::tbtnKalenderExportClick);
    tbtnKalenderImport = Tool("tbtnKalenderImport", QStringLiteral("Importieren"),
                              QStringLiteral("Termine aus einer Kalenderdatei (iCalendar) übernehmen"),
                              &TfmTermine::tbtnKalenderImportClick);
    // Export and import stay enabled; their click handlers return on their own when there is no
    // data module or no active view.
    tbtnKalenderExport->setEnabled(true);
    tbtnKalenderImport->setEnabled(true);
    // The status panel: a key field of its own width, then the participant
    // under the pointer.
    pnlStatusKey = new QWidget(hcbTermine);
    pnlStatusKey->setObjectName(QStringLiteral("pnlStatusKey"));
    hcbTermine->addWidget(pnlStatusKey);
    laHint = new QLabel(hcbTermine);
    laHint->setObjectName(QStringLiteral("laHint"));
    // Expanding, so the hint label takes up the tool bar width left over after the key field.
    laHint->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    hcbTermine->addWidget(laHint);
    Layout->addWidget(hcbTermine);

    pnlTermine = new QWidget(this);
    pnlTermine->setObjectName(QStringLiteral("pnlTermine"));
    auto *PanelLayout = new QVBoxLayout(pnlTermine);
    PanelLayout->setContentsMargins(0, 0, 0, 0);
    sgTerminuebersicht = new TTimerGrid(pnlTermine);
    sgTerminuebersicht->setObjectName(QStringLiteral("sgTerminuebersicht"));
    sgTerminuebersicht->SetDefaultColWidth(60);
    sgTerminuebersicht->SetDefaultRowHeight(18);
    sgTerminuebersicht->setContextMenuPolicy(Qt::CustomContextMenu);
    PanelLayout->addWidget(sgTerminuebersicht);
    // Through eventFilter, every resize of the panel lays the active view out again via
    // PanelResize.
    pnlTermine->installEventFilter(this);
    Layout->addWidget(pnlTermine, 1);

    tabsAnsicht = new QTabBar(this);
    tabsAnsicht->setObjectName(QStringLiteral("tabsAnsicht"));
    tabsAnsicht->setToolTip(QStringLiteral("Register zu Terminen"));
    tabsAnsicht->setShape(QTabBar::RoundedSouth);
    // The four views are few: every tab shows its whole caption at every
    // display size, and the window asks for the room the row needs instead
    // of hiding tabs behind scroll arrows.
    tabsAnsicht->setUsesScrollButtons(false);
    tabsAnsicht->setElideMode(Qt::ElideNone);
    for (const char *Text : {"Tag", "Arbeitswoche", "Kalenderwoche", "Monat"})
        tabsAnsicht->addTab(QString::fromUtf8(Text));
    connect(tabsAnsicht, &QTabBar::currentChanged, this, &TfmTermine::tabsAnsichtChange);
    Layout->addWidget(tabsAnsicht);

    popmnuTerminuebersicht = new QMenu(this);
    popmnuTerminuebersicht->setObjectName(QStringLiteral("popmnuTerminuebersicht"));
    // Each item is also added to the window, so its shortcut works while the menu is closed.
    // WidgetWithChildrenShortcut limits it to this window and its children.
    auto Item = [this](const char *Name, const QString &Text, const QKeySequence &Key, auto Slot) {
        QAction *A = popmnuTerminuebersicht->addAction(Text);
        A->setObjectName(QString::fromLatin1(Name));
        A->setShortcut(Key);
        A->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(A);
        connect(A, &QAction::triggered, this, Slot);
        return A;
    };
    itmAusschneiden = Item("itmAusschneiden", QStringLiteral("&Ausschneiden"), QKeySequence(QStringLiteral("Ctrl+X")),
                           &TfmTermine::itmAusschneidenClick);
    itmKopieren = Item("itmKopieren", QStringLiteral("&Kopieren"), QKeySequence(QStringLiteral("Ctrl+C")),
                       &TfmTermine::itmKopierenClick);
    itmEinfuegen = Item("itmEinfuegen", QStringLiteral("&Einfügen"), QKeySequence(QStringLiteral("Ctrl+V")),
                        &TfmTermine::itmEinfuegenClick);
    itmLoeschen = Item("itmLoeschen", QStringLiteral("&Löschen"), QKeySequence(Qt::Key_Delete), &TfmTermine::itmLoeschenClick);
    popmnuTerminuebersicht->addSeparator();
    itmTerminassistent = Item("itmTerminassistent", QStringLiteral("Termin&assistent"), QKeySequence(),
                              &TfmTermine::itmTerminassistentClick);
    itmDiagnose = Item("itmDiagnose", QStringLiteral("&Diagnose"), QKeySequence(), &TfmTermine::itmDiagnoseClick);
    itmTherapie = Item("itmTherapie", QStringLiteral("&Therapie"), QKeySequence(), &TfmTermine::itmTherapieClick);
    itmRechnungswesen = Item("itmRechnungswesen", QStringLiteral("&Rechnungswesen"), QKeySequence(),
                             &TfmTermine::itmRechnungswesenClick);
    // Hidden until popmnuTerminuebersichtPopup shows them for a selected appointment.
    for (QAction *A : {itmTerminassistent, itmDiagnose, itmTherapie, itmRechnungswesen})
        A->setVisible(false);
    // Calendar files (iCalendar) add their items after this separator.
    popmnuTerminuebersicht->addSeparator()->setObjectName(QStringLiteral("sepKalenderdateienMenue"));
    // The same QAction objects as the tool buttons, so enabling one enables both places.
    popmnuTerminuebersicht->addAction(tbtnKalenderExport);
    popmnuTerminuebersicht->addAction(tbtnKalenderImport);
    // The shortcuts act on what the menu would offer at this moment.
    connect(popmnuTerminuebersicht, &QMenu::aboutToShow, this, &TfmTermine::popmnuTerminuebersichtPopup);
    // Opens the menu at the click point, mapped from grid to screen coordinates.
    connect(sgTerminuebersicht, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &At) { popmnuTerminuebersicht->popup(sgTerminuebersicht->mapToGlobal(At)); });

    // Both sets share the grid. Only the one that FActiveObjects points to is given a view;
    // SetView sets the other to vsInvalid.
    FDVObjects = std::make_unique<TDVObjects>(sgTerminuebersicht);
    FMVObjects = std::make_unique<TMVObjects>(sgTerminuebersicht);
    FDVObjects->OnChange = [this](QObject *) {
        const bool Gewaehlt = FDVObjects->SelectedData() != nullptr;
        tbtnWord->setEnabled(Gewaehlt);
        tbtnemail->setEnabled(Gewaehlt);
    };
    FDVObjects->OnHint = [this](QObject *, const QString &Hint) { laHint->setText(Hint); };
    // Both sets start on today, so a view change keeps the date shown.
    const QDate Heute = KeloDateTime::Today();
    FDVObjects->SetDate(Heute);
    FMVObjects->SetDate(Heute);
    resize(700, 500);
    ApplyImages();
    FinishCreation();
}

// Takes icons 11 and 12 from the image module's action images. Icons are 7 by 6 pixels smaller
// than a button: a 30 by 28 button gives 23 by 22 icons. Without the image module only the key
// field width is set, to an unscaled 26.
void TfmTermine::ApplyImages()
{
    TBilderModule *Bilder = BilderModule();
    if (Bilder) {
        tbtnWord->setIcon(Bilder->ActionImages().Icon(11));
        tbtnemail->setIcon(Bilder->ActionImages().Icon(12));
        hcbTermine->setIconSize(QSize(Bilder->ButtonWidth(), Bilder->ButtonHeight()) - QSize(7, 6));
    }
    pnlStatusKey->setFixedWidth(Bilder ? Bilder->Scaled(26) : 26);
}

// In the day and week views this is the wider of the window's minimum width and what the view
// objects ask for. In the month view, or with no view, it is just the minimum width.
int TfmTermine::Wunschbreite() const
{
    // The grid fills the window's width.
    const int Mindest = minimumSizeHint().width();
    return FActiveObjects == FDVObjects.get() ? std::max(Mindest, FDVObjects->Wunschbreite()) : Mindest;
}

TTermineStates TfmTermine::View() const
{
    return FActiveObjects ? FActiveObjects->View() : vsInvalid;
}

// Returns early when nothing changes, including vsInvalid with no active view. The mouse handlers
// are cleared first so the old view's handlers never run against the new objects. The set that is
// not used is put to vsInvalid before the other is activated.
void TfmTermine::SetView(TTermineStates Value)
{
    if (FActiveObjects ? FActiveObjects->View() == Value : Value == vsInvalid)
        return;
    sgTerminuebersicht->OnMouseDown = nullptr;
    sgTerminuebersicht->OnMouseUp = nullptr;
    if (Value == vsInvalid) {
        FActiveObjects = nullptr;
        FDVObjects->SetView(vsInvalid);
        FMVObjects->SetView(vsInvalid);
    } else if (Value == vsMonthly) {
        FDVObjects->SetView(vsInvalid);
        FActiveObjects = FMVObjects.get();
        FMVObjects->SetView(vsMonthly);
        sgTerminuebersicht->OnMouseDown = [this](TTimerGrid *, Qt::MouseButton B, Qt::KeyboardModifiers S, bool D, int X,
                                                 int Y) { MVMouseDown(B, S, D, X, Y); };
        sgTerminuebersicht->OnMouseUp = [this](TTimerGrid *, Qt::MouseButton B, Qt::KeyboardModifiers S, bool, int X,
                                               int Y) { MVMouseUp(B, S, X, Y); };
    } else {
        FMVObjects->SetView(vsInvalid);
        FActiveObjects = FDVObjects.get();
        FDVObjects->SetView(Value);
        sgTerminuebersicht->OnMouseDown = [this](TTimerGrid *, Qt::MouseButton B, Qt::KeyboardModifiers S, bool D, int X,
                                                 int Y) { DVMouseDown(B, S, D, X, Y); };
        sgTerminuebersicht->OnMouseUp = [this](TTimerGrid *, Qt::MouseButton B, Qt::KeyboardModifiers S, bool, int X,
                                               int Y) { DVMouseUp(B, S, X, Y); };
    }
    // The blocker keeps currentChanged from calling back into SetView through tabsAnsichtChange
    // while this call is still running.
    if (Value != vsInvalid && tabsAnsicht->currentIndex() != int(Value) - 1) {
        const QSignalBlocker Blocker(tabsAnsicht);
        tabsAnsicht->setCurrentIndex(int(Value) - 1);
    }
    // Rows are loaded for the new view's date range before the columns are fitted to the panel.
    Load();
    PanelResize();
    // What the view asks for (the week's seven headers) counts at once in
    // this window's minimum, so the host arranges around it before it paints.
    pnlTermine->layout()->activate();
}

// Rebuilds the active view from the database: clear, prepare the columns, add every row between
// FirstDate and LastDate, arrange overlaps, repaint.
void TfmTermine::Load()
{
    if (!FActiveObjects)
        return;
    FActiveObjects->ClearTermine();
    FActiveObjects->PrepareColumns();
    for (const TEinzelterminData &Row : FAbfragen->Termine(FActiveObjects->FirstDate(), FActiveObjects->LastDate())) {
        TTerminData Data;
        // Copies only the TEinzelterminData part of each row; the other TTerminData members keep
        // their defaults.
        static_cast<TEinzelterminData &>(Data) = Row;
        FActiveObjects->AddTerminData(Data);
    }
    FActiveObjects->ArrangeTermine();
    Neuzeichnen();
}

// update() schedules a repaint instead of painting at once, so several calls in one event cost one
// paint.
void TfmTermine::Neuzeichnen()
{
    sgTerminuebersicht->update();
}

void TfmTermine::PanelResize()
{
    if (FActiveObjects)
        FActiveObjects->PanelResize(pnlTermine);
}

// Only observes: every event still goes on to the base filter.
bool TfmTermine::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == pnlTermine && Event->type() == QEvent::Resize)
        PanelResize();
    return TDockForm::eventFilter(Watched, Event);
}

// Invalid dates are ignored. Wechsel is worked out before SetDate, because afterwards FirstDate
// and LastDate already describe the new range. For example, a date in the week shown only
// repaints, while a date in the next week reloads. Both sets move so a later view change starts
// there too.
void TfmTermine::ShowDate(const QDate &Date)
{
    if (!Date.isValid())
        return;
    const bool Wechsel =
        FActiveObjects && (Date < FActiveObjects->FirstDate() || Date > FActiveObjects->LastDate());
    FDVObjects->SetDate(Date);
    FMVObjects->SetDate(Date);
    if (Wechsel)
        Load();
    if (FActiveObjects)
        Neuzeichnen();
}

// Tab index 0 ("Tag") becomes state 1; see the tab loop in Build.
void TfmTermine::tabsAnsichtChange(int Index)
{
    SetView(TTermineStates(Index + 1));
}

// Empty for no patient (ID 0 or less) or when there is no data module.
QString TfmTermine::Teilnehmer(int PatientenID) const
{
    TADODatenModule *Daten = ADODatenModule();
    return PatientenID > 0 && Daten ? Daten->PatientName(PatientenID) : QString();
}

// Passes the record by pointer; IncludeSelf decides whether this window gets its own message
// through DoChanged or DoDeleted.
void TfmTermine::Broadcast(int WParam, TEinzelterminData *Data, bool IncludeSelf)
{
    BroadcastMessage(WM_DATAMESSAGE, WPARAM(WParam), RecordParam(Data), IncludeSelf);
}

// Creates an appointment one slot long in the clicked day column. It begins at the row's slot time
// and ends at the next slot's time, in the colour from the settings file. The row is read back
// after the insert so the broadcast carries the stored values. A failed insert or read stops
// before the broadcast and the assistant.
void TfmTermine::CreateAt(int Col, int Row)
{
    const int R = FDVObjects->Rhythmus();
    const int S = FDVObjects->RowToSlot(Row);
    FEinzelterminData = TEinzelterminData();
    FEinzelterminData.BeginnDatum = FEinzelterminData.EndDatum = FDVObjects->ColumnDate(Col);
    FEinzelterminData.BeginnUhrzeit = Uhrzeit(SlotToTime(S, R));
    FEinzelterminData.EndUhrzeit = Uhrzeit(SlotToTime(S + 1, R));
    TADODatenModule *Daten = ADODatenModule();
    FEinzelterminData.Farbe = Terminfarbe(Daten ? Daten->SettingsFile() : QString());
    const int ID = FAbfragen->Einfuegen(FEinzelterminData);
    if (ID <= 0 || !FAbfragen->Lesen(ID, FEinzelterminData))
        return;
    FEinzelterminData.Teilnehmer = Teilnehmer(FEinzelterminData.PatientenID);
    FParam = 0x1220;
    // Includes self, so DoInserted adds the new box to this grid before the assistant opens on its
    // ID.
    Broadcast(FParam, &FEinzelterminData, true);
    if (OpenAssistant)
        OpenAssistant(this, ID);
}

// OpenModule first, so the patient window exists. Only a form of exactly that class matches, and
// only the first one found gets the show message.
void TfmTermine::OpenPatientPage(int Key, int EinzelterminID)
{
    OpenModule(&TfmPatienten::staticMetaObject);
    for (TKeloForm *Form : FrameworkForms())
        if (Form->metaObject() == &TfmPatienten::staticMetaObject) {
            SendMessage(Form, WM_DATAMESSAGE, MakeWParam(Key, MA_SHOW), EinzelterminID);
            return;
        }
}

// maLocate opens the assistant. Actions with no case, and rights or registrations that are
// missing, do nothing.
void TfmTermine::OpenAction(TMouseActionStates Action, const TTerminData &Entry)
{
    switch (Action) {
    case maLocate:
        if (OpenAssistant)
            OpenAssistant(this, Entry.EinzelterminID);
        break;
    // The glyphs of an appointment lead to its clinical pages, which a role
    // without clinical data does not reach.
    case maDiagnosis:
        if (Benutzer::Darf(Benutzer::TRecht::KlinischeDaten))
            OpenPatientPage(MK_DIAGNOSETERMIN, Entry.EinzelterminID);
        break;
    case maTreatment:
        if (Benutzer::Darf(Benutzer::TRecht::KlinischeDaten))
            OpenPatientPage(MK_THERAPIETERMIN, Entry.EinzelterminID);
        break;
    case maBilling:
        // The accounting window shows the appointment's patient.
        if (RechnungswesenKlasse() && Entry.PatientenID > 0 && OpenModule(RechnungswesenKlasse()))
            for (TKeloForm *Form : FrameworkForms())
                if (Form->metaObject() == RechnungswesenKlasse()) {
                    SendMessage(Form, WM_DATAMESSAGE, MakeWParam(MK_PATIENT, MA_SHOW), Entry.PatientenID);
                    break;
                }
        break;
    default: break;
    }
}

// The hint is switched off on any press. A double-click creates an appointment in a free slot or
// carries out the box action. A left click selects a box, and a right click selects and sets the
// cursor.
void TfmTermine::DVMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, bool Double, int X, int Y)
{
    TTimerGrid &G = *sgTerminuebersicht;
    TDVObjects &DV = *FDVObjects;
    G.SetShowHint(false);
    int Col = -1, Row = -1;
    G.MouseToCell(X, Y, Col, Row);
    if (Double) {
        const TMouseActionStates Action = DV.Action();
        PTerminData Entry = DV.TerminAt(X, Y);
        if (Action == maNone || !Entry) {
            // A free slot of a day column; the time column has no date.
            if (!Entry && Col >= 1 && Col <= DV.DayColumns() && Row >= G.FixedRows())
                CreateAt(Col, Row);
            return;
        }
        // Double-clicking a box's resize edge does nothing.
        if (Action == maSizeBegin || Action == maSizeEnd)
            return;
        // A copy: the assistant's broadcast may replace the entries.
        const TTerminData Copy = *Entry;
        OpenAction(Action, Copy);
        return;
    }
    if (Button == Qt::LeftButton) {
        if (Col < 1 || Col > DV.DayColumns())
            return;
        const QDate D = DV.ColumnDate(Col);
        const PTerminData Alt = DV.SelectedData();
        // Boxes that lie on top of each other (more lanes than the column
        // can show) are reached one after the other by clicking again.
        const std::vector<PTerminData> Hits = DV.TermineAt(X, Y);
        // Example of cycling: with hits [A, B, C] and B selected, C is chosen. With C selected no
        // pair matches, so it wraps back to A. A selection not among the hits also gets A.
        PTerminData Neu = Hits.empty() ? nullptr : Hits.front();
        for (size_t I = 0; I + 1 < Hits.size(); ++I)
            if (Hits[I] == Alt)
                Neu = Hits[I + 1];
        // HitTest runs again for the chosen box when it is not the topmost one, so what follows
        // refers to that box.
        if (Neu != (Hits.empty() ? nullptr : Hits.front()))
            DV.HitTest(X, Y, Neu);
        DV.SetSelectedData(Neu);
        // The cell selection is shown only when no box is selected.
        DV.SetShowSelection(Neu == nullptr);
        // A new column date or a new selection repaints; a click on the same box on the same date
        // does not.
        if (D != DV.Date()) {
            DV.SetDate(D);
            Neuzeichnen();
        } else if (Alt != Neu) {
            Neuzeichnen();
        }
        // Records how many slots the box's begin lies from the clicked row; for example, begin
        // slot 10 clicked on slot 12 gives -2. Not done for disabled boxes or while resizing.
        if (Neu && Neu->Enabled && DV.Action() != maSizeBegin && DV.Action() != maSizeEnd)
            DV.SetRowOffSet(DV.TimeToSlot(Tageszeit(Neu->BeginnUhrzeit)) - DV.RowToSlot(Row));
        return;
    }
    if (Button == Qt::RightButton) {
        PTerminData Entry = DV.TerminAt(X, Y);
        const int Cursor = DV.HitTest(X, Y, Entry);
        // HitTest's -7 gets Qt's vertical size cursor; any other value picks a Kelo cursor.
        G.setCursor(Cursor == -7 ? QCursor(Qt::SizeVerCursor) : KeloCursors::Cursor(Cursor));
        if (Entry != DV.SelectedData()) {
            DV.SetSelectedData(Entry);
            DV.SetShowSelection(Entry == nullptr);
            Neuzeichnen();
        }
    }
}

// A drag that changed a box is stored with Verschieben and broadcast without self, since this grid
// already shows it. The drag state and action are reset in every case, and the cursor follows what
// now lies under the pointer.
void TfmTermine::DVMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    TDVObjects &DV = *FDVObjects;
    TTimerGrid &G = *sgTerminuebersicht;
    if (DV.DataChanged() && DV.ChangedData()) {
        G.SetShowHint(false);
        FParam = 0x1230;
        // Copied into the member because Broadcast sends a pointer that must stay valid, and the
        // participant name is filled in for the receivers.
        FEinzelterminData = *DV.ChangedData();
        FEinzelterminData.Teilnehmer = Teilnehmer(FEinzelterminData.PatientenID);
        FAbfragen->Verschieben(FEinzelterminData);
        Broadcast(FParam, &FEinzelterminData, false);
        DV.SetDataChanged(false);
    }
    DV.SetChangedData(nullptr);
    DV.SetDataChanged(false);
    DV.SetAction(maNone);
    const int Cursor = DV.HitTest(X, Y, DV.TerminAt(X, Y));
    G.setCursor(Cursor == -7 ? QCursor(Qt::SizeVerCursor) : KeloCursors::Cursor(Cursor));
}

// A double-click switches to the first tab (the day view) through tabsAnsichtChange. A left click
// on a cell with another valid date tells the host, then moves both sets to that date.
void TfmTermine::MVMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, bool Double, int X, int Y)
{
    if (Double) {
        tabsAnsicht->setCurrentIndex(0);
        return;
    }
    if (Button != Qt::LeftButton)
        return;
    int Col = -1, Row = -1;
    sgTerminuebersicht->MouseToCell(X, Y, Col, Row);
    QDate D = FMVObjects->CellDate(Col, Row);
    if (!D.isValid() || D == FMVObjects->Date())
        return;
    if (THostForm *Host = HostForm())
        SendMessage(Host, WM_HOSTMESSAGE, MakeWParam(MK_TAG, MA_SHOW), RecordParam(&D));
    FMVObjects->SetDate(D);
    FDVObjects->SetDate(D);
    Neuzeichnen();
}

// Works out the menu state from the current selection and grid cell, and also runs before every
// command so shortcuts follow the same rules. Only the day view has a selection. Cut needs an
// enabled box, and paste needs a clipped ID and a current cell in a day column below the headers.
// Flag bits 1, 2 and 4 gate diagnosis, therapy and billing. Billing is shown but disabled when no
// accounting class is registered.
void TfmTermine::popmnuTerminuebersichtPopup()
{
    const bool DayView = FActiveObjects == FDVObjects.get();
    const PTerminData Sel = DayView ? FDVObjects->SelectedData() : nullptr;
    itmAusschneiden->setEnabled(Sel != nullptr && Sel->Enabled);
    itmKopieren->setEnabled(Sel != nullptr);
    itmLoeschen->setEnabled(Sel != nullptr);
    const TTimerGrid &G = *sgTerminuebersicht;
    itmEinfuegen->setEnabled(DayView && FDVObjects->ClippedID() > 0 && G.Col() >= 1 &&
                             G.Col() <= FDVObjects->DayColumns() && G.Row() >= G.FixedRows());
    itmTerminassistent->setVisible(Sel != nullptr);
    const bool Klinisch = Benutzer::Darf(Benutzer::TRecht::KlinischeDaten);
    itmDiagnose->setVisible(Klinisch && Sel && (Sel->Flag & 1));
    itmTherapie->setVisible(Klinisch && Sel && (Sel->Flag & 2));
    itmRechnungswesen->setVisible(Sel && (Sel->Flag & 4) && Sel->PatientenID > 0);
    itmRechnungswesen->setEnabled(RechnungswesenKlasse() != nullptr);
}

// Only marks the clipped appointment as cut; nothing is stored until paste.
void TfmTermine::itmAusschneidenClick()
{
    popmnuTerminuebersichtPopup();
    if (!itmAusschneiden->isEnabled())
        return;
    FDVObjects->SetClippedID(FDVObjects->SelectedData()->EinzelterminID);
    FDVObjects->SetDataCut(true);
    Neuzeichnen();
}

// Clears a pending cut, so a later paste copies instead of moving.
void TfmTermine::itmKopierenClick()
{
    popmnuTerminuebersichtPopup();
    if (!itmKopieren->isEnabled())
        return;
    FDVObjects->SetClippedID(FDVObjects->SelectedData()->EinzelterminID);
    if (FDVObjects->DataCut()) {
        FDVObjects->SetDataCut(false);
        Neuzeichnen();
    }
}

// Copies the clipped appointment to the current cell's date and slot time. A result of 0 or less
// means it no longer exists, and the clipboard is emptied. For a cut, the original is deleted only
// after the copy succeeded, and the delete is broadcast before the insert.
void TfmTermine::itmEinfuegenClick()
{
    popmnuTerminuebersichtPopup();
    if (!itmEinfuegen->isEnabled())
        return;
    TDVObjects &DV = *FDVObjects;
    const TTimerGrid &G = *sgTerminuebersicht;
    const int Alt = DV.ClippedID();
    const QDate D = DV.ColumnDate(G.Col());
    const QTime T = Uhrzeit(DV.SlotToTime(DV.RowToSlot(G.Row())));
    const int Neu = FAbfragen->Kopieren(Alt, D, T);
    if (Neu <= 0) {
        MessageDialog(QStringLiteral("Der Termin in der Zwischenablage ist nicht mehr vorhanden."), mtInformation, mbOK, 0);
        DV.SetClippedID(0);
        DV.SetDataCut(false);
        return;
    }
    FAbfragen->Lesen(Neu, FEinzelterminData);
    if (DV.DataCut()) {
        TEinzelterminData AltData;
        // The original is read before deletion so the delete broadcast carries the full record. If
        // the read fails, the original stays, but the clipboard is still emptied.
        if (FAbfragen->Lesen(Alt, AltData)) {
            // A cut appointment moves: its invoiced items let go of it as
            // when it is deleted.
            if (TADODatenModule *Daten = ADODatenModule())
                Daten->UnlinkAbgerechnetePositionen(Alt, 4);
            FAbfragen->Loeschen(Alt);
            FParam = 0x1210;
            Broadcast(FParam, &AltData, true);
        }
        DV.SetClippedID(0);
        DV.SetDataCut(false);
    }
    FParam = 0x1220;
    Broadcast(FParam, &FEinzelterminData, true);
}

void TfmTermine::itmLoeschenClick()
{
    popmnuTerminuebersichtPopup();
    if (!itmLoeschen->isEnabled())
        return;
    if (MessageDialog(LoadResourceText(107), mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    // The selected entry is copied first: the self-included broadcast runs DoDeleted, which
    // removes that entry from the grid.
    FEinzelterminData = *FDVObjects->SelectedData();
    if (TADODatenModule *Daten = ADODatenModule())
        Daten->UnlinkAbgerechnetePositionen(FEinzelterminData.EinzelterminID, 4);
    FAbfragen->Loeschen(FEinzelterminData.EinzelterminID);
    // A clipboard pointing at the deleted appointment is emptied so a paste cannot refer to it.
    if (FDVObjects->ClippedID() == FEinzelterminData.EinzelterminID) {
        FDVObjects->SetClippedID(0);
        FDVObjects->SetDataCut(false);
    }
    FParam = 0x1210;
    Broadcast(FParam, &FEinzelterminData, true);
}

// Exports the active view's date range, offering the selected appointment's ID, or 0 in the month
// view or with no selection.
void TfmTermine::tbtnKalenderExportClick()
{
    TADODatenModule *Daten = ADODatenModule();
    if (!Daten || !FActiveObjects)
        return;
    // The selected appointment is offered as the single one to export.
    const PTerminData Sel = FActiveObjects == FDVObjects.get() ? FDVObjects->SelectedData() : nullptr;
    KalenderExportieren(this, *Daten, FActiveObjects->FirstDate(), FActiveObjects->LastDate(),
                        Sel ? Sel->EinzelterminID : 0);
}

void TfmTermine::tbtnKalenderImportClick()
{
    TADODatenModule *Daten = ADODatenModule();
    if (!Daten || !FActiveObjects)
        return;
    // Each imported appointment is broadcast as an insert including self, so this grid picks it up
    // through DoChanged.
    for (TEinzelterminData &Termin :
         KalenderImportieren(this, *Daten, FActiveObjects->FirstDate(), FActiveObjects->LastDate())) {
        FEinzelterminData = Termin;
        FParam = 0x1220;
        Broadcast(FParam, &FEinzelterminData, true);
    }
}

// Use the day-view selection; in the month view it is empty and nothing happens. OpenAction itself
// still checks clinical rights.
void TfmTermine::itmTerminassistentClick()
{
    if (PTerminData Sel = FDVObjects->SelectedData(); Sel && OpenAssistant)
        OpenAssistant(this, Sel->EinzelterminID);
}

void TfmTermine::itmDiagnoseClick()
{
    if (PTerminData Sel = FDVObjects->SelectedData())
        OpenAction(maDiagnosis, *Sel);
}

void TfmTermine::itmTherapieClick()
{
    if (PTerminData Sel = FDVObjects->SelectedData())
        OpenAction(maTreatment, *Sel);
}

void TfmTermine::itmRechnungswesenClick()
{
    if (PTerminData Sel = FDVObjects->SelectedData())
        OpenAction(maBilling, *Sel);
}

// Images are refreshed only for a display change sent with MK_NONE. A row or display change
// rebuilds and reloads the active view whatever the key.
void TfmTermine::DoNotify(TMessage &Message)
{
    if (MessageKey(Message.WParam) == MK_NONE && Message.LParam == NC_DISPLAYCHANGED)
        ApplyImages();
    // The grid's font, the hour column and the rows take the display size's measures.
    if ((Message.LParam == NC_GRIDROWSCHANGED || Message.LParam == NC_DISPLAYCHANGED) && FActiveObjects) {
        FActiveObjects->Rebuild();
        Load();
        PanelResize();
    }
}

// The month view simply reloads. The day view removes either all boxes of the deleted patient or
// the one appointment; an ID it does not hold changes nothing.
void TfmTermine::DoDeleted(TMessage &Message)
{
    const int Key = MessageKey(Message.WParam);
    if (FActiveObjects == FMVObjects.get()) {
        if (Key == MK_EINZELTERMINDATA || Key == MK_PATIENTENDATA)
            Load();
        return;
    }
    if (Key == MK_PATIENTENDATA) {
        if (const auto *Patient = ParamRecord<TPatientenData>(Message.LParam)) {
            FDVObjects->RemovePatientTermine(Patient->PatientenID);
            FDVObjects->ArrangeTermine();
            Neuzeichnen();
        }
    } else if (Key == MK_EINZELTERMINDATA) {
        const auto *Data = ParamRecord<TEinzelterminData>(Message.LParam);
        if (Data && FDVObjects->FindTermin(Data->EinzelterminID)) {
            FDVObjects->RemoveTermin(Data->EinzelterminID);
            FDVObjects->ArrangeTermine();
            Neuzeichnen();
        }
    }
}

void TfmTermine::DoInserted(TMessage &Message)
{
    DoChanged(Message);
}

// Inserts come here too. The month view reloads for appointment changes and ignores patient
// changes. The day view renames a patient's boxes, or replaces the appointment's box and keeps it
// selected.
void TfmTermine::DoChanged(TMessage &Message)
{
    const int Key = MessageKey(Message.WParam);
    if (!FActiveObjects)
        return;
    if (FActiveObjects == FMVObjects.get()) {
        if (Key == MK_EINZELTERMINDATA)
            Load();
        return;
    }
    if (Key == MK_PATIENTENDATA) {
        if (const auto *Patient = ParamRecord<TPatientenData>(Message.LParam)) {
            FDVObjects->RenamePatient(*Patient);
            Neuzeichnen();
        }
        return;
    }
    if (Key != MK_EINZELTERMINDATA)
        return;
    const auto *Data = ParamRecord<TEinzelterminData>(Message.LParam);
    if (!Data)
        return;
    TDVObjects &DV = *FDVObjects;
    const bool WarGewaehlt = DV.SelectedData() && DV.SelectedData()->EinzelterminID == Data->EinzelterminID;
    if (DV.FindTermin(Data->EinzelterminID))
        DV.RemoveTermin(Data->EinzelterminID);
    // Kept unless it ends before the first date or begins after the last. For example, an
    // appointment spanning the whole range is kept, and one moved to the next week is only
    // removed.
    if (!(Data->EndDatum < DV.FirstDate()) && !(Data->BeginnDatum > DV.LastDate())) {
        TTerminData Entry;
        static_cast<TEinzelterminData &>(Entry) = *Data;
        DV.AddTerminData(Entry);
    }
    DV.ArrangeTermine();
    if (WarGewaehlt)
        DV.SetSelectedData(DV.FindTermin(Data->EinzelterminID));
    Neuzeichnen();
}

// Only MK_TAG with a non-null date record moves the view.
void TfmTermine::DoShowObject(TMessage &Message)
{
    if (MessageKey(Message.WParam) == MK_TAG && Message.LParam)
        ShowDate(*ParamRecord<QDate>(Message.LParam));
}

// Builds one header row and one value row for the main document: practice fields when the practice
// query is connected, the patient's fields, and the patient's follow-up appointments under
// resource text 12. These are written as the document's data source, then merged. An empty
// document name means the user cancelled.
void TfmTermine::tbtnWordClick()
{
    const PTerminData Sel = FDVObjects->SelectedData();
    TADODatenModule *Daten = ADODatenModule();
    if (!Sel || !Daten)
        return;
    const QString Hauptdokument = Patientenbriefe::MainDocument(this, QStringLiteral("TermineMSWord"));
    if (Hauptdokument.isEmpty())
        return;
    if (!QFileInfo::exists(Hauptdokument)) {
        MessageDialog(LoadResourceText(30), mtError, mbOK, 0);
        return;
    }
    QStringList Kopf, Werte;
    if (TADOQuery *Praxis = Daten->Query(QStringLiteral("Praxis")); Praxis && Praxis->Connection() &&
                                                                   Praxis->Connection()->Connected()) {
        Praxis->Open();
        Kopf += Briefdatenquelle::FieldNames(*Praxis, 0, QStringLiteral("Praxis"));
        Werte += Briefdatenquelle::FieldValues(*Praxis, 0);
        Praxis->Close();
    }
    if (TADOQuery *Patient = Daten->Query(QStringLiteral("Patient"))) {
        Patient->ParamByName("PatientenID").SetValue(Sel->PatientenID);
        Patient->Open();
        Kopf += Briefdatenquelle::FieldNames(*Patient, 1, QStringLiteral("Patienten"));
        Werte += Briefdatenquelle::FieldValues(*Patient, 1);
        Patient->Close();
    }
    Kopf << LoadResourceText(12);
    Werte << Daten->Folgetermine(Sel->PatientenID, Sel->BeginnDatum);
    const QString Quelle = Briefdatenquelle::SourceDocumentPath(Hauptdokument);
    QString Fehler;
    if (!Briefdatenquelle::Write(Quelle, Kopf, {Werte}, &Fehler)) {
        MessageDialog(QStringLiteral("Die Datenquelle „%1“ kann nicht geschrieben werden: %2")
                          .arg(QDir::toNativeSeparators(Quelle), Fehler),
                      mtError, mbOK, 0);
        return;
    }
    Patientenbriefe::Merge(Hauptdokument);
}

// Subject and template come from the options and are empty without them. The patient's fields are
// merged into the template, and the field named by resource text 12 or "Termine" gets the
// follow-up appointments. Without a patient query the template goes out unmerged.
void TfmTermine::tbtnemailClick()
{
    const PTerminData Sel = FDVObjects->SelectedData();
    TADODatenModule *Daten = ADODatenModule();
    if (!Sel || !Daten)
        return;
    TdmKeloOptions *Optionen = dmKeloOptions();
    const QString Betreff =
        Optionen ? Optionen->Option(QStringLiteral("TermineEMailBetreff"), QString()).toString() : QString();
    const QString Vorlage = Optionen ? Optionen->Option(QStringLiteral("TermineEMail"), QString()).toString() : QString();
    const QString Termine = Daten->Folgetermine(Sel->PatientenID, Sel->BeginnDatum);
    const QString TermineFeld = LoadResourceText(12);
    QString Text = Vorlage;
    if (TADOQuery *Patient = Daten->Query(QStringLiteral("Patient"))) {
        Patient->ParamByName("PatientenID").SetValue(Sel->PatientenID);
        Daten->MergeFields({Patient}, {1}, Vorlage,
                           [&](QString &Value, const QString &Ident) {
                               if (Ident == TermineFeld || Ident == QStringLiteral("Termine"))
                                   Value = Termine;
                           },
                           Text);
        // Closed only when the merge left the query open.
        if (Patient->Active())
            Patient->Close();
    }
    ShellMailTo(Betreff, Text, Daten->PatienteMailAdresse(Sel->PatientenID));
}
