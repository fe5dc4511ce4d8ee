#include "appointments/Terminplanung.h"

#include "appointments/TerminSuche.h"
#include "appointments/Termine.h"
#include "core/ADODaten.h"
#include "core/KeloDateTime.h"
#include "core/KeloMessages.h"
#include "core/StdRegistry.h"
#include "framework/BMTabSet.h"
#include "framework/Bilder.h"
#include "framework/ComponentTexts.h"
#include "framework/KeloComCtrls.h"
#include "search/SearchDialog.h"
#include "search/SearchDialogForm.h"
#include "search/SearchEngine.h"

#include <QAction>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QEvent>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TfmTerminplanung::TfmTerminplanung(QWidget *Owner, const QString &SettingsFile)
    : THostForm(Owner, QStringLiteral("Terminkalender"))
{
    setObjectName(QStringLiteral("fmTerminplanung"));
    setWindowTitle(QStringLiteral("Terminkalender"));
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    auto *Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("splTerminplanung"));
    Splitter->setChildrenCollapsible(false);
    Layout->addWidget(Splitter);

    auto *Panel = new QWidget(Splitter);
    Panel->setObjectName(QStringLiteral("pnlTerminplanung"));
    pnlTerminplanung = Panel;
    // Beside the appointments the month stands above the bookmarks; below
    // them (a narrow window) the bookmarks stand beside the month.
    FMonatLayout = new QBoxLayout(QBoxLayout::TopToBottom, Panel);
    FMonatLayout->setContentsMargins(2, 2, 2, 2);
    mcTerminkalender = new QCalendarWidget(Panel);
    mcTerminkalender->setObjectName(QStringLiteral("mcTerminkalender"));
    mcTerminkalender->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    mcTerminkalender->setFirstDayOfWeek(Qt::Monday);
    mcTerminkalender->setGridVisible(false);
    FMonatLayout->addWidget(mcTerminkalender);
    auto *Lesezeichen = new QWidget(Panel);
    pnlLesezeichen = Lesezeichen;
    Lesezeichen->setObjectName(QStringLiteral("pnlLesezeichen"));
    auto *LesezeichenLayout = new QVBoxLayout(Lesezeichen);
    LesezeichenLayout->setContentsMargins(0, 0, 0, 0);
    auto *Tools = new QToolBar(Lesezeichen);
    Tools->setObjectName(QStringLiteral("tbBMTerminplanung"));
    tbtnBMTerminplanung = Tools->addAction(QStringLiteral("Lesezeichen"));
    tbtnBMTerminplanung->setObjectName(QStringLiteral("tbtnBMTerminplanung"));
    tbtnBMTerminplanung->setToolTip(QStringLiteral("Lesezeichen setzen"));
    connect(tbtnBMTerminplanung, &QAction::triggered, this, &TfmTerminplanung::tbtnBMTerminplanungClick);
    LesezeichenLayout->addWidget(Tools);
    bmtsBMTerminkalender = new TBMTabSet(Lesezeichen);
    bmtsBMTerminkalender->setObjectName(QStringLiteral("bmtsBMTerminkalender"));
    bmtsBMTerminkalender->SetRegistryKey(QStringLiteral("Diagnosen"));
    bmtsBMTerminkalender->SetSettingsFile(SettingsFile);
    bmtsBMTerminkalender->OnGetTab = [](TBMTabSet *, int Key, QString &Tab, bool &) {
        Tab = KeloDateTime::formatShortDate(SchluesselDatum(Key));
    };
    connect(bmtsBMTerminkalender, &TBMTabSet::TabSelected, this, &TfmTerminplanung::bmtsBMTerminkalenderChange);
    LesezeichenLayout->addWidget(bmtsBMTerminkalender);
    LesezeichenLayout->addStretch(1);
    FMonatLayout->addWidget(Lesezeichen, 1);
    connect(mcTerminkalender, &QCalendarWidget::clicked, this, [this] { mcTerminkalenderClick(); });
    connect(mcTerminkalender, &QCalendarWidget::activated, this, [this] { mcTerminkalenderClick(); });

    Terminkalender = new THostPageControl(Splitter);
    Terminkalender->setObjectName(QStringLiteral("Terminkalender"));
    Terminkalender->setTabPosition(QTabWidget::East);
    // The appointment window's view tabs and hour column are its minimum.
    Terminkalender->SetKeepPageMinimumWidth(true);
    Splitter->addWidget(Panel);
    Splitter->addWidget(Terminkalender);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    splTerminplanung = Splitter;

    FDockForms = new TfmTermine(this, Terminkalender, Panel);
    FDockForms->installEventFilter(this);
    FDockForms->SetView(vsDaily);

    // Searching finds appointments by participant and note in the day views.
    EnsureTerminSearchersRegistered();
    FSearchEngine = new TSearchEngine(this);
    FSearchEngine->setObjectName(QStringLiteral("SearchEngine"));
    FSearchEngine->SetMessageBOF(LoadResourceText(84));
    FSearchEngine->SetMessageEOF(LoadResourceText(85));
    FSuchdialog = new TSearchDialog(this);
    FSuchdialog->setObjectName(QStringLiteral("SearchDialog"));
    FSuchdialog->SetSearchEngine(FSearchEngine);
    FSuchdialog->SetRegistryKey(QStringLiteral("Suchbegriffe\\Termine"));
    if (!SettingsFile.isEmpty())
        FSuchdialog->SetSettingsFile(SettingsFile);
    FSuchdialog->OnCreateDlg = [this](TfmSearchDlg *Form) { SearchDialogCreateDlg(Form); };
    FSuchbereich.Add(FDockForms);
    TSearchRegion *Region =
        FSuchdialog->AddSearchRegion(LoadResourceText(12), FDockForms->sgTerminuebersicht, &FSuchbereich);
    FSuchdialog->AddSearchField(Region, LoadResourceText(112), FDockForms->sgTerminuebersicht);
    for (const TFormSearchItem &Item : FDockForms->SearchItems())
        FSuchdialog->AddSearchField(Region, Item.Caption, Item.Control);
    SetSearchDialog(FSuchdialog);
    {
        const QSignalBlocker Blocker(mcTerminkalender);
        mcTerminkalender->setSelectedDate(KeloDateTime::Today());
    }
    bmtsBMTerminkalender->SetTabs();
    mcTerminkalenderClick();
    ShowBookmarkState();
    resize(1000, 650);
    FinishCreation();
}

TfmTerminplanung::~TfmTerminplanung() = default;

QSize TfmTerminplanung::Bedarf(bool Daneben) const
{
    // The month and the bookmarks whole, the splitter's handle, and all the
    // appointment window asks (its view tabs in full, the grid's columns).
    const QMargins Rand = FMonatLayout->contentsMargins();
    const int Abstand = std::max(0, FMonatLayout->spacing());
    const QSize Monat = mcTerminkalender->minimumSizeHint();
    const QSize Marken = pnlLesezeichen->minimumSizeHint();
    QSize Seite = Terminkalender->minimumSizeHint();
    // Beside the month the days should still show their short names; where
    // they would not, the month rather goes below.
    if (Daneben && Terminkalender->indexOf(FDockForms) >= 0)
        Seite.rwidth() += std::max(0, FDockForms->Wunschbreite() - FDockForms->minimumSizeHint().width());
    // The page control asks for no height of its own; the docked window's
    // tool bar, grid and view tabs need theirs.
    if (Terminkalender->indexOf(FDockForms) >= 0)
        Seite.setHeight(std::max(Seite.height(), FDockForms->minimumSizeHint().height()));
    const int Griff = splTerminplanung->handleWidth();
    if (Daneben) {
        const QSize Panel(std::max(Monat.width(), Marken.width()) + Rand.left() + Rand.right(),
                          Monat.height() + Abstand + Marken.height() + Rand.top() + Rand.bottom());
        return {Panel.width() + Griff + Seite.width(), std::max(Panel.height(), Seite.height())};
    }
    const QSize Panel(Monat.width() + Abstand + Marken.width() + Rand.left() + Rand.right(),
                      std::max(Monat.height(), Marken.height()) + Rand.top() + Rand.bottom());
    return {std::max(Panel.width(), Seite.width()), Panel.height() + Griff + Seite.height()};
}

QSize TfmTerminplanung::minimumSizeHint() const
{
    // The narrow arrangement's width: a narrower window puts the month below.
    // Its height holds either arrangement.
    if (!FMonatLayout)
        return THostForm::minimumSizeHint();
    const QSize Daneben = Bedarf(true), Unten = Bedarf(false);
    return {Unten.width(), std::max(Daneben.height(), Unten.height())};
}

bool TfmTerminplanung::MonatDaneben() const
{
    return splTerminplanung->orientation() == Qt::Horizontal;
}

void TfmTerminplanung::MonatAnordnen()
{
    const bool Daneben = width() >= Bedarf(true).width();
    if (Daneben == MonatDaneben())
        return;
    if (Daneben) {
        splTerminplanung->setOrientation(Qt::Horizontal);
        splTerminplanung->insertWidget(0, pnlTerminplanung);
        FMonatLayout->setDirection(QBoxLayout::TopToBottom);
        // Beside the appointments the panel takes its width from the page
        // control again, at the display size's design width.
        Terminkalender->SetControlPanel(pnlTerminplanung);
        TBilderModule *Bilder = BilderModule();
        Terminkalender->SetControlPanelWidth(Bilder ? Bilder->Scaled(205) : 205);
    } else {
        // The appointments keep the whole width; the month goes below them,
        // no higher than it needs. The page control sizes widths only, so it
        // lets go of the panel meanwhile.
        Terminkalender->SetControlPanel(nullptr);
        splTerminplanung->setOrientation(Qt::Vertical);
        splTerminplanung->insertWidget(0, Terminkalender);
        FMonatLayout->setDirection(QBoxLayout::LeftToRight);
        const int Monat = pnlTerminplanung->minimumSizeHint().height();
        splTerminplanung->setSizes({std::max(0, height() - Monat), Monat});
    }
    splTerminplanung->setStretchFactor(0, Daneben ? 0 : 1);
    splTerminplanung->setStretchFactor(1, Daneben ? 1 : 0);
}

void TfmTerminplanung::resizeEvent(QResizeEvent *Event)
{
    THostForm::resizeEvent(Event);
    MonatAnordnen();
}

bool TfmTerminplanung::event(QEvent *Event)
{
    const bool Result = THostForm::event(Event);
    // A new display size changes what the parts need without a resize.
    if (Event->type() == QEvent::LayoutRequest)
        MonatAnordnen();
    return Result;
}

bool TfmTerminplanung::eventFilter(QObject *Watched, QEvent *Event)
{
    // Another view asks the appointment window for other room (the week's
    // seven headers); the splitter does not always pass that on.
    // Its own layout settles first, so the choice waits for the events in hand.
    if (Watched == FDockForms && Event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &TfmTerminplanung::MonatAnordnen, Qt::QueuedConnection);
    return THostForm::eventFilter(Watched, Event);
}

int TfmTerminplanung::DatumsSchluessel(const QDate &Date)
{
    return int(std::floor(KeloDateTime::fromDate(Date)));
}

QDate TfmTerminplanung::SchluesselDatum(int Key)
{
    return KeloDateTime::toDate(double(Key));
}

void TfmTerminplanung::SaveShownState(TStdRegistry &Registry)
{
    if (FDockForms)
        Registry.WriteInteger(QStringLiteral("Ansicht"), int(FDockForms->View()));
}

void TfmTerminplanung::LoadShownState(const TStdRegistry &Registry)
{
    // The view (day, working week, week, month) comes back; the date is
    // today's, as at every opening.
    const int Ansicht = Registry.ReadIntegerDef(QStringLiteral("Ansicht"), int(vsDaily));
    if (FDockForms && Ansicht >= int(vsDaily) && Ansicht <= int(vsMonthly))
        FDockForms->SetView(TTermineStates(Ansicht));
}

void TfmTerminplanung::mcTerminkalenderClick()
{
    QDate D = mcTerminkalender->selectedDate();
    const int Tab = bmtsBMTerminkalender->Index(DatumsSchluessel(D));
    if (Tab >= 0 && Tab != bmtsBMTerminkalender->TabIndex()) {
        const QSignalBlocker Blocker(bmtsBMTerminkalender);
        bmtsBMTerminkalender->setCurrentIndex(Tab);
    }
    ShowBookmarkState();
    SendMessage(this, WM_HOSTMESSAGE, MakeWParam(MK_TAG, MA_SHOW), RecordParam(&D));
}

void TfmTerminplanung::tbtnBMTerminplanungClick()
{
    const int Key = DatumsSchluessel(mcTerminkalender->selectedDate());
    if (bmtsBMTerminkalender->Index(Key) < 0) {
        const int Tab = bmtsBMTerminkalender->AddKey(Key);
        if (Tab >= 0) {
            const QSignalBlocker Blocker(bmtsBMTerminkalender);
            bmtsBMTerminkalender->setCurrentIndex(Tab);
        }
    } else {
        bmtsBMTerminkalender->DeleteKey(Key);
    }
    ShowBookmarkState();
}

void TfmTerminplanung::ShowBookmarkState()
{
    // The button shows whether the calendar's date is bookmarked: a click
    // then takes the bookmark away.
    const bool Gesetzt = bmtsBMTerminkalender->Index(DatumsSchluessel(mcTerminkalender->selectedDate())) >= 0;
    if (TBilderModule *Bilder = BilderModule())
        tbtnBMTerminplanung->setIcon(Bilder->ActionImages().Icon(Gesetzt ? 14 : 13));
    tbtnBMTerminplanung->setCheckable(true);
    tbtnBMTerminplanung->setChecked(Gesetzt);
}

void TfmTerminplanung::bmtsBMTerminkalenderChange(int Index)
{
    const int Key = bmtsBMTerminkalender->Key(Index);
    if (Key >= 0) {
        const QDate D = SchluesselDatum(Key);
        if (D != mcTerminkalender->selectedDate()) {
            const QSignalBlocker Blocker(mcTerminkalender);
            mcTerminkalender->setSelectedDate(D);
        }
        mcTerminkalenderClick();
    }
    ShowBookmarkState();
}

void TfmTerminplanung::SearchDialogCreateDlg(TfmSearchDlg *Form)
{
    if (TADODatenModule *Daten = ADODatenModule())
        SetComponents(*Daten, Form);
}

void TfmTerminplanung::DoNotify(TMessage &Message)
{
    // The navigator's calendar entries: 1 day … 4 month, 0 no view.
    if (Message.LParam >= 0 && Message.LParam <= 4 && FDockForms) {
        if (Message.LParam == 0)
            FDockForms->SetView(vsInvalid);
        else
            FDockForms->SetView(TTermineStates(Message.LParam));
    }
}

void TfmTerminplanung::DoShowObject(TMessage &Message)
{
    if (MessageKey(Message.WParam) != MK_TAG || !Message.LParam)
        return;
    const QDate D = *ParamRecord<QDate>(Message.LParam);
    if (D.isValid() && D != mcTerminkalender->selectedDate()) {
        {
            const QSignalBlocker Blocker(mcTerminkalender);
            mcTerminkalender->setSelectedDate(D);
        }
        mcTerminkalenderClick();
    }
}
