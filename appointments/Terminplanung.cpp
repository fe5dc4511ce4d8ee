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
#include <QCalendarWidget>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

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
    auto *PanelLayout = new QVBoxLayout(Panel);
    PanelLayout->setContentsMargins(2, 2, 2, 2);
    mcTerminkalender = new QCalendarWidget(Panel);
    mcTerminkalender->setObjectName(QStringLiteral("mcTerminkalender"));
    mcTerminkalender->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    mcTerminkalender->setFirstDayOfWeek(Qt::Monday);
    mcTerminkalender->setGridVisible(false);
    PanelLayout->addWidget(mcTerminkalender);
    auto *Tools = new QToolBar(Panel);
    Tools->setObjectName(QStringLiteral("tbBMTerminplanung"));
    tbtnBMTerminplanung = Tools->addAction(QStringLiteral("Lesezeichen"));
    tbtnBMTerminplanung->setObjectName(QStringLiteral("tbtnBMTerminplanung"));
    tbtnBMTerminplanung->setToolTip(QStringLiteral("Lesezeichen setzen"));
    connect(tbtnBMTerminplanung, &QAction::triggered, this, &TfmTerminplanung::tbtnBMTerminplanungClick);
    PanelLayout->addWidget(Tools);
    bmtsBMTerminkalender = new TBMTabSet(Panel);
    bmtsBMTerminkalender->setObjectName(QStringLiteral("bmtsBMTerminkalender"));
    bmtsBMTerminkalender->SetRegistryKey(QStringLiteral("Diagnosen"));
    bmtsBMTerminkalender->SetSettingsFile(SettingsFile);
    bmtsBMTerminkalender->OnGetTab = [](TBMTabSet *, int Key, QString &Tab, bool &) {
        Tab = KeloDateTime::formatShortDate(SchluesselDatum(Key));
    };
    connect(bmtsBMTerminkalender, &TBMTabSet::TabSelected, this, &TfmTerminplanung::bmtsBMTerminkalenderChange);
    PanelLayout->addWidget(bmtsBMTerminkalender);
    PanelLayout->addStretch(1);
    connect(mcTerminkalender, &QCalendarWidget::clicked, this, [this] { mcTerminkalenderClick(); });
    connect(mcTerminkalender, &QCalendarWidget::activated, this, [this] { mcTerminkalenderClick(); });

    Terminkalender = new THostPageControl(Splitter);
    Terminkalender->setObjectName(QStringLiteral("Terminkalender"));
    Terminkalender->setTabPosition(QTabWidget::East);
    Splitter->addWidget(Panel);
    Splitter->addWidget(Terminkalender);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);

    FDockForms = new TfmTermine(this, Terminkalender, Panel);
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
