/*
 * Shows link labels in groups; each opens a module registered for its target, optionally followed
 * by data messages. Link behaviour comes from a static table matched by label object name. Link
 * states depend on registered targets, a user right and database queries. Layout is done by hand
 * in Relayout: two columns side by side when floating, stacked and possibly scrolling when docked,
 * with GroupHeight and LayoutLinks sizing each group. The dock host is stored on close and
 * restored in FinishCreation, and one live instance is kept so that SetZiel can refresh its links.
 */
#include "framework/Navigator.h"

#include "core/Benutzer.h"

#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/KeloDateTime.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"
#include "framework/KeloDockSites.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextDocument>
#include <QTime>

#include <array>
#include <cmath>

namespace {

// Registered class per target, indexed by the enum's integer value. Entries stay null until
// SetZiel sets them, and a null entry keeps that target's links off.
std::array<const QMetaObject *, TfmNavigator::ZielAnzahl> &Ziele()
{
    static std::array<const QMetaObject *, TfmNavigator::ZielAnzahl> Klassen{};
    return Klassen;
}

// The navigator that SetZiel refreshes. As a QPointer it turns null when that window is destroyed;
// the destructor also clears it.
QPointer<TfmNavigator> &Instanz()
{
    static QPointer<TfmNavigator> Navigator;
    return Navigator;
}

const QColor LinkBlau(0, 0, 255);
const QColor LinkLila(128, 0, 128);

// What a link does when clicked.
enum class TAktion {
    Oeffnen,          // open the module, then the message (when one is given)
    NaechsteDiagnose, // open patients on the next diagnosis appointment
    NaechsteTherapie, // … on the next therapy appointment
    Kalender,         // open the calendar on today in the view LParam
};

// One row of the link table. Gruppe finds the group panel named "pnl" plus it, Name is the label's
// object name that DefOf matches, and WParam with LParam form the message sent after opening.
struct TLinkDef
{
    const char *Gruppe;
    const char *Name;
    const char *Caption;
    TfmNavigator::TZiel Ziel;
    TAktion Aktion;
    WPARAM WParam; // 0: no message after opening
    LPARAM LParam;
};

using Z = TfmNavigator::TZiel;
const WPARAM Notify = MakeWParam(MK_NONE, MA_NOTIFY);

// Within a group, links are added and laid out in table order; a row whose Gruppe matches no panel
// gets no label.
const TLinkDef LinkDefs[] = {
    {"TCMTheorie", "laTCMGrundlagen", "Grundlagen der TCM", Z::Theorie, TAktion::Oeffnen, Notify, 2},
    {"TCMTheorie", "laAusserordentlicheGefaesse", "Außerordentliche Gefäße", Z::Theorie, TAktion::Oeffnen, Notify, 240},
    {"TCMTheorie", "laGynaekologie", "chinesische Gynäkologie", Z::Theorie, TAktion::Oeffnen, Notify, 301},
    {"TCMTheorie", "laZungendiagnostik", "Zungendiagnostik", Z::Theorie, TAktion::Oeffnen, Notify, 411},
    {"TCMTutorial", "laTCMInformationen", "TCM-Informationen", Z::Tutorial, TAktion::Oeffnen, Notify, 1},
    {"TCMTutorial", "laPunktrecherche", "Punktrecherche", Z::Tutorial, TAktion::Oeffnen, Notify, 3},
    {"TCMTutorial", "laPunktinformationen", "Punktinformationen", Z::Tutorial, TAktion::Oeffnen, Notify, 4},
    {"TCMTutorial", "laAkupunkturtafeln", "Akupunkturtafeln", Z::Tutorial, TAktion::Oeffnen, Notify, 5},
    {"TCMTutorial", "laTCMDiagnostik", "TCM-Diagnostik", Z::Tutorial, TAktion::Oeffnen, Notify, 6},
    {"Patientenakte", "laPatientAnlegen", "Patient anlegen", Z::Patienten, TAktion::Oeffnen,
     MakeWParam(MK_PATIENTENDATA, MA_NEW), 0},
    {"Patientenakte", "laPatientenkartei", "Patientenkartei", Z::Patienten, TAktion::Oeffnen, 0, 0},
    {"Patientenakte", "laNaechsteDiagnose", "nächste Diagnose", Z::Patienten, TAktion::NaechsteDiagnose, 0, 0},
    {"Patientenakte", "laNaechsteTherapie", "nächste Therapie", Z::Patienten, TAktion::NaechsteTherapie, 0, 0},
    {"Terminkalender", "laHeute", "Heute", Z::Terminplanung, TAktion::Kalender, Notify, 1},
    {"Terminkalender", "la5TageWoche", "5-Tage-Woche", Z::Terminplanung, TAktion::Kalender, Notify, 2},
    {"Terminkalender", "la7TageWoche", "7-Tage-Woche", Z::Terminplanung, TAktion::Kalender, Notify, 3},
    {"Terminkalender", "laMonat", "Monat", Z::Terminplanung, TAktion::Kalender, Notify, 4},
    {"Rechnungswesen", "laAusgewaehltePatienten", "ausgewählte Patienten", Z::Rechnungswesen, TAktion::Oeffnen,
     Notify, 1},
    {"Rechnungswesen", "laAusstehendeRechnungspositionen", "Ausstehende Rechnungspositionen", Z::Rechnungswesen,
     TAktion::Oeffnen, Notify, 2},
    {"Rechnungswesen", "laOffeneRechnungen", "offene Rechnungen", Z::Rechnungswesen, TAktion::Oeffnen, Notify, 3},
    {"Sonstiges", "laOptionen", "Optionen", Z::Optionen, TAktion::Oeffnen, 0, 0},
    {"Sonstiges", "laHilfe", "Kelo-Hilfe", Z::Hilfe, TAktion::Oeffnen, 0, 0},
    {"Sonstiges", "laAbrechnungsziffern", "Abrechnungsziffern", Z::Kostenarten, TAktion::Oeffnen, 0, 0},
};

// Linear search by object name; also returns null for a null label or for a label not in the
// table.
const TLinkDef *DefOf(const QLabel *Label)
{
    for (const TLinkDef &Def : LinkDefs)
        if (Label && Label->objectName() == QLatin1String(Def.Name))
            return &Def;
    return nullptr;
}

// Blue or purple while the link is on; a disabled link keeps the greyed text.
void LinkFarbe(QLabel *Label, const QColor &Farbe)
{
    // Only the Active and Inactive groups are set, so the Disabled group keeps the style's colour.
    QPalette P = Label->palette();
    for (QPalette::ColorGroup Gruppe : {QPalette::Active, QPalette::Inactive})
        P.setColor(Gruppe, QPalette::WindowText, Farbe);
    Label->setPalette(P);
}

// Rounds up but tolerates floating-point noise: 8 × 1.25 computed as 10.0000000001 still gives 10,
// not 11.
int Aufgerundet(double Value) { return int(std::ceil(Value - 1e-9)); }

double Vergroesserung() { return BilderModule() ? BilderModule()->Magnification() : 1.0; }

// Null while the data module is missing or not connected, so every query is skipped and counts as
// 0.
TADOConnection *Datenverbindung()
{
    TADODatenModule *Daten = ADODatenModule();
    return Daten && Daten->Connected() ? &Daten->ADOCKeloDaten() : nullptr;
}

// Returns the integer in the first field of the first row. It returns 0 when there is no
// connection, no row, or a std::exception. Parameter binds values before Open.
int ErsteZahl(const QString &Sql, const std::function<void(TADOQuery &)> &Parameter = {})
{
    TADOConnection *Verbindung = Datenverbindung();
    if (!Verbindung)
        return 0;
    try {
        TADOQuery Query(Verbindung);
        Query.SetSQL(Sql);
        if (Parameter)
            Parameter(Query);
        Query.Open();
        return Query.IsEmpty() ? 0 : Query.Fields(0)->AsInteger();
    } catch (const std::exception &) {
        // A link state is no reason to stop the program: the link stays off.
        return 0;
    }
}

} // namespace

// Registering a target refreshes the open navigator's links at once.
void TfmNavigator::SetZiel(TZiel Ziel, const QMetaObject *Klasse)
{
    Ziele()[static_cast<int>(Ziel)] = Klasse;
    if (TfmNavigator *Navigator = Instance())
        Navigator->UpdateLinkStates();
}

const QMetaObject *TfmNavigator::Ziel(TZiel Ziel) { return Ziele()[static_cast<int>(Ziel)]; }

TfmNavigator *TfmNavigator::Instance() { return Instanz(); }

// Only with an owner does it become a stay-on-top tool window. The instance pointer is set before
// the children exist, so SetZiel during construction reaches this object.
TfmNavigator::TfmNavigator(QWidget *Owner) : THostForm(Owner, QStringLiteral("Navigator"))
{
    setObjectName(QStringLiteral("fmNavigator"));
    if (Owner)
        setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    resize(DesignBreite, DesignHoehe);
    Instanz() = this;
    // Automatic dragging into the main window's side dock sites.
    new TDockDragger(this);

    // Docked at a large display size the groups are taller than the side:
    // the overview then scrolls instead of cutting the lower groups off.
    scrOverview = new QScrollArea(this);
    scrOverview->setObjectName(QStringLiteral("scrOverview"));
    scrOverview->setFrameShape(QFrame::NoFrame);
    scrOverview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not resizable by the scroll area: Relayout sizes pnlOverview itself and makes it taller than
    // the viewport when the docked columns need it.
    scrOverview->setWidgetResizable(false);
    pnlOverview = new QWidget;
    pnlOverview->setObjectName(QStringLiteral("pnlOverview"));
    scrOverview->setWidget(pnlOverview);
    pnlOverview->setAutoFillBackground(true);
    pnlTitle = new QLabel(QStringLiteral("Überblick über die 5 Arbeitsbereiche in KeloProfessional"), pnlOverview);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    pnlTitle->setAlignment(Qt::AlignCenter);
    pnlTitle->setWordWrap(true);

    pnlTheorie = new QWidget(pnlOverview);
    pnlTheorie->setObjectName(QStringLiteral("pnlTheorie"));
    pnlTheorieTitle = new QLabel(QStringLiteral("Theorie in KeloProfessional"), pnlTheorie);
    pnlTheorieTitle->setObjectName(QStringLiteral("pnlTheorieTitle"));
    pnlPraxis = new QWidget(pnlOverview);
    pnlPraxis->setObjectName(QStringLiteral("pnlPraxis"));
    pnlPraxisTitle = new QLabel(QStringLiteral("Praxis in KeloProfessional"), pnlPraxis);
    pnlPraxisTitle->setObjectName(QStringLiteral("pnlPraxisTitle"));
    for (QLabel *Title : {pnlTheorieTitle, pnlPraxisTitle})
        Title->setAlignment(Qt::AlignCenter);

    AddGroup(pnlTheorie, QStringLiteral("TCMTheorie"), QStringLiteral("TCM-Theorie"), 10,
             QStringLiteral("4 interaktive Bücher: Grundlagen der TCM, Außerordentliche Gefäße, chinesische "
                            "Gynäkologie, Zungendiagnostik mit Zungengalerie."));
    AddGroup(pnlTheorie, QStringLiteral("TCMTutorial"), QStringLiteral("TCM-Tutorial"), 9,
             QStringLiteral("Registerkarte TCM: TCM-Informationen (Ursache, Therapiehinweise etc. zu TCM-Diagnosen), "
                            "Punktrecherche.\n"
                            "Registerkarte Akupunktur: 401 Akupunkturpunkte nit Punktinformationen und "
                            "Akupunkturtafeln.\n"
                            "Registerkarte Symptome: Symptomkatalog mit über 4000 Symptomen und westlichen "
                            "Krankheitsbildern sowie deren TCM-Diagnostik."));
    AddGroup(pnlPraxis, QStringLiteral("Patientenakte"), QStringLiteral("Patientenakte"), 6,
             QStringLiteral("Patientenkartei, Patientendiagnostik und Akupunkturbehandlung."));
    AddGroup(pnlPraxis, QStringLiteral("Terminkalender"), QStringLiteral("Terminkalender"), 7,
             QStringLiteral("Terminvergabe für TCM-Diagnostik und Akupunktur."));
    AddGroup(pnlPraxis, QStringLiteral("Rechnungswesen"), QStringLiteral("Rechnungswesen"), 8,
             QStringLiteral("Verwaltung von offenen Rechnungspositionen, offenen Rechnungen, bezahlten Rechnungen "
                            "und Mahnwesen."));
    // Sonstiges has no icon (−1) and no description. Its panel is kept so that ApplyLook can show
    // it docked and hide it floating.
    FSonstiges = AddGroup(pnlPraxis, QStringLiteral("Sonstiges"), QStringLiteral("Sonstiges"), -1, QString());

    // Panels are named "pnl" plus the group name, so each table row finds its group by Gruppe.
    for (const TLinkDef &Def : LinkDefs)
        for (TGruppe *Gruppe : FGroups)
            if (Gruppe->Panel->objectName() == QStringLiteral("pnl") + QLatin1String(Def.Gruppe))
                AddLink(Gruppe, QLatin1String(Def.Name), QString::fromUtf8(Def.Caption));

    // Follows docking and undocking in any of the main window's sites.
    if (TSideDockSites *Sites = TSideDockSites::Find(this))
        for (TSideDockSite *Site : Sites->Sites()) {
            // Every site's docking signals arrive here; the lambdas pass on only those for this
            // form.
            connect(Site, &TSideDockSite::FormDocked, this, [this](QWidget *Form) {
                if (Form == this)
                    FollowDocking();
            });
            connect(Site, &TSideDockSite::FormUndocked, this, [this](QWidget *Form) {
                if (Form == this)
                    FollowDocking();
            });
        }

    // The guard in FinishCreation makes any later call do nothing.
    FinishCreation();
}

TfmNavigator::~TfmNavigator()
{
    // The host is written once more on destruction, from FHostName as last recorded.
    RememberHost();
    if (Instanz() == this)
        Instanz() = nullptr;
}

void TfmNavigator::FinishCreation()
{
    if (CreationFinished())
        return;
    // Fonts and icons are applied before the base class finishes and before the stored docking is
    // restored, so later measurements use them.
    ApplyImagesAndFonts();
    THostForm::FinishCreation();
    // Docks where it was docked when it closed last.
    TStdRegistry Registry(PlacementSettingsFile());
    // Opened read-only. With no stored key or an empty Host the navigator stays floating.
    if (Registry.OpenKey(SettingsKey(), false)) {
        const QString Host = Registry.ReadStringDef(QStringLiteral("Host"), QString());
        if (TSideDockSites *Sites = Host.isEmpty() ? nullptr : TSideDockSites::Find(this))
            if (TSideDockSite *Site = Sites->SiteByName(Host); Site && Site->DockDrop(this)) {
                // The size stored at the end was the site's; torn off it takes its own.
                const double M = Vergroesserung();
                // The undocked size is the design size times the magnification, rounded up; at
                // 1.25 a 300-wide design becomes 375.
                Site->SetUndockedSize(this, QSize(Aufgerundet(DesignBreite * M), Aufgerundet(DesignHoehe * M)));
            }
    }
    // Taken from the actual site, so it is empty when docking failed and RememberHost stores what
    // really happened.
    FHostName = HostName();
    ApplyLook();
    UpdateLinkStates();
}

TfmNavigator::TGruppe *TfmNavigator::AddGroup(QWidget *Column, const QString &Name, const QString &Caption, int Icon,
                                              const QString &Description)
{
    // Widget names are fixed prefixes plus Name (pnl, pnlTitle, img, la…Title, mem, pnlItems); the
    // constructor finds groups by the pnl name.
    auto *G = new TGruppe;
    G->Panel = new QWidget(Column);
    G->Panel->setObjectName(QStringLiteral("pnl") + Name);
    G->Title = new QWidget(G->Panel);
    G->Title->setObjectName(QStringLiteral("pnlTitle") + Name);
    G->Picture = new QLabel(G->Title);
    G->Picture->setObjectName(QStringLiteral("img") + Name);
    // The icon index is kept as a property and read back in ApplyImagesAndFonts on every display
    // size change.
    G->Picture->setProperty("KeloIcon", Icon);
    G->Caption = new QLabel(Caption, G->Title);
    G->Caption->setObjectName(QStringLiteral("la") + Name + QStringLiteral("Title"));
    if (!Description.isEmpty()) {
        // A read-only, frameless, transparent text edit without focus serves as a wrapping label.
        G->Description = new QPlainTextEdit(G->Panel);
        G->Description->setObjectName(QStringLiteral("mem") + Name);
        G->Description->setPlainText(Description);
        G->Description->setReadOnly(true);
        G->Description->setFrameShape(QFrame::NoFrame);
        G->Description->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // Lines break between words only; the column is made wide enough for
        // the longest word (Spaltenbreite).
        G->Description->setWordWrapMode(QTextOption::WordWrap);
        G->Description->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        G->Description->setFocusPolicy(Qt::NoFocus);
        G->Description->viewport()->setAutoFillBackground(false);
        G->Description->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    }
    G->Items = new QWidget(G->Panel);
    G->Items->setObjectName(QStringLiteral("pnlItems") + Name);
    // Mouse tracking and the filter on the items panel let a move over the gaps between links
    // clear the highlight.
    G->Items->setMouseTracking(true);
    G->Items->installEventFilter(this);
    FGroups.append(G);
    return G;
}

QLabel *TfmNavigator::AddLink(TGruppe *Group, const QString &Name, const QString &Caption)
{
    // Each link goes into its group's list, used for layout, and into FLinks, used for lookup,
    // states and events.
    auto *Label = new QLabel(Caption, Group->Items);
    Label->setObjectName(Name);
    Label->setMouseTracking(true);
    Label->setCursor(Qt::PointingHandCursor);
    Label->installEventFilter(this);
    LinkFarbe(Label, LinkBlau);
    Group->Links.append(Label);
    FLinks.append(Label);
    return Label;
}

QLabel *TfmNavigator::Link(const QString &Name) const
{
    for (QLabel *Label : FLinks)
        if (Label->objectName() == Name)
            return Label;
    return nullptr;
}

QLabel *TfmNavigator::SelectedLabel() const { return FSelectedLabel.data(); }

// Docked means some side dock site reports this form as its own.
bool TfmNavigator::Docked() const { return TSideDockSite::SiteOf(this) != nullptr; }

QString TfmNavigator::HostName() const
{
    const TSideDockSite *Site = TSideDockSite::SiteOf(this);
    return Site ? Site->objectName() : QString();
}

// At most one link is highlighted: the old one goes back to blue without underline, and the new
// one turns purple and underlined. Passing null only clears the highlight.
void TfmNavigator::Select(QLabel *Label)
{
    if (Label == FSelectedLabel)
        return;
    if (FSelectedLabel) {
        LinkFarbe(FSelectedLabel, LinkBlau);
        QFont F = FSelectedLabel->font();
        F.setUnderline(false);
        FSelectedLabel->setFont(F);
    }
    FSelectedLabel = Label;
    if (Label) {
        LinkFarbe(Label, LinkLila);
        QFont F = Label->font();
        F.setUnderline(true);
        Label->setFont(F);
    }
}

bool TfmNavigator::eventFilter(QObject *Watched, QEvent *Event)
{
    // Events from the items panels arrive here too; FLinks tells them apart from links.
    auto *Label = qobject_cast<QLabel *>(Watched);
    const bool IstLink = Label && FLinks.contains(Label);
    switch (Event->type()) {
    case QEvent::MouseMove:
        if (IstLink) {
            // Hovering a disabled link clears the highlight instead of selecting it.
            Select(Label->isEnabled() ? Label : nullptr);
            // Not on to the items panel below, which would take it away again.
            return true;
        }
        Select(nullptr); // an items panel outside the links
        break;
    case QEvent::MouseButtonPress:
        // A press on a link is the link's: it must not start dragging the window.
        if (IstLink && static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton)
            return true;
        break;
    case QEvent::MouseButtonRelease:
        // A click fires only when the left button is released inside the label, so a press dragged
        // off the link does nothing.
        if (IstLink && static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton
            && Label->rect().contains(static_cast<QMouseEvent *>(Event)->position().toPoint())) {
            ClickLink(Label);
            return true;
        }
        break;
    default:
        break;
    }
    return THostForm::eventFilter(Watched, Event);
}

void TfmNavigator::OpenWith(TZiel Ziel, const QList<TMessage> &Messages)
{
    const QMetaObject *Klasse = TfmNavigator::Ziel(Ziel);
    // Nothing is sent when the target is not registered or the module does not open.
    if (!Klasse || !OpenModule(Klasse))
        return;
    if (Messages.isEmpty())
        return;
    // Messages go, in list order, to the first framework form whose exact class is the target's; a
    // subclass does not match.
    for (TKeloForm *Form : FrameworkForms())
        if (Form->metaObject() == Klasse) {
            for (const TMessage &M : Messages)
                SendMessage(Form, M.Msg, M.WParam, M.LParam);
            return;
        }
}

void TfmNavigator::ClickLink(QLabel *Label)
{
    // A disabled link is ignored even if a release reaches it.
    const TLinkDef *Def = DefOf(Label);
    if (!Def || !Label->isEnabled())
        return;
    // The label may go with a reconnection the opened window causes.
    const QPointer<TfmNavigator> Self(this);
    switch (Def->Aktion) {
    case TAktion::Oeffnen:
        // A WParam of 0 marks a link that only opens its module.
        if (Def->WParam)
            OpenWith(Def->Ziel, {TMessage{WM_DATAMESSAGE, Def->WParam, Def->LParam, 0}});
        else
            OpenWith(Def->Ziel, {});
        break;
    case TAktion::NaechsteDiagnose:
    case TAktion::NaechsteTherapie: {
        const bool Therapie = Def->Aktion == TAktion::NaechsteTherapie;
        // An ID below 1 means there is no later appointment, and nothing opens.
        const int ID = NaechsterTermin(Therapie);
        if (ID >= 1)
            OpenWith(Def->Ziel, {TMessage{WM_DATAMESSAGE,
                                          MakeWParam(Therapie ? MK_THERAPIETERMIN : MK_DIAGNOSETERMIN, MA_SHOW), ID,
                                          0}});
        break;
    }
    case TAktion::Kalender: {
        // Valid only for the call: the calendar copies the day.
        const QDate Heute = KeloDateTime::Today();
        // The day message comes first in the list, before the message with the link's own WParam
        // and LParam.
        OpenWith(Def->Ziel, {TMessage{WM_DATAMESSAGE, MakeWParam(MK_TAG, MA_SHOW), RecordParam(&Heute), 0},
                             TMessage{WM_DATAMESSAGE, Def->WParam, Def->LParam, 0}});
        break;
    }
    }
    // Opening may have destroyed the navigator; then none of its members may be touched.
    if (!Self)
        return;
    // A floating navigator moves out of the way of the window it opened.
    if (!Docked())
        if (TSideDockSites *Sites = TSideDockSites::Find(this))
            Sites->Site(TDockEdge::Left)->DockDrop(this);
    FollowDocking();
}

void TfmNavigator::FollowDocking()
{
    // Host name and look both come from the current site, so undocking clears the name and brings
    // back the floating look.
    FHostName = HostName();
    ApplyLook();
}

void TfmNavigator::RememberHost()
{
    // Settings write errors are caught, so neither closing nor the destructor throws from here.
    try {
        TStdRegistry Registry(PlacementSettingsFile());
        Registry.OpenKey(SettingsKey(), true);
        Registry.WriteString(QStringLiteral("Host"), FHostName);
    } catch (const ESettingsWriteError &) {
        // The navigator then floats at the next start.
    }
}

void TfmNavigator::SavePlacement()
{
    // The base placement is saved first. Docked, the width and height are then overwritten with
    // the site's remembered undocked size, when it is valid.
    THostForm::SavePlacement();
    if (!Docked())
        return;
    // Docked it has the site's size; the stored size is the floating one.
    try {
        TStdRegistry Registry(PlacementSettingsFile());
        Registry.OpenKey(SettingsKey(), true);
        const QSize Groesse = TSideDockSite::SiteOf(this)->UndockedSize(this);
        if (Groesse.isValid()) {
            Registry.WriteInteger(QStringLiteral("Breite"), Groesse.width());
            Registry.WriteInteger(QStringLiteral("Hoehe"), Groesse.height());
        }
    } catch (const ESettingsWriteError &) {
    }
}

bool TfmNavigator::event(QEvent *Event)
{
    // The base handler runs first, so the host is stored only for an accepted close; a vetoed
    // close stores nothing.
    const bool Result = THostForm::event(Event);
    if (Event->type() == QEvent::Close && Event->isAccepted())
        RememberHost();
    return Result;
}

int TfmNavigator::NaechsterTermin(bool Therapie)
{
    return NaechsterTermin(Therapie, KeloDateTime::Today(), QTime::currentTime());
}

int TfmNavigator::NaechsterTermin(bool Therapie, const QDate &Tag, const QTime &Zeit)
{
    // Picks the flag bit to test: (Int(Flag / 1) mod 2) tests bit 0 and (Int(Flag / 2) mod 2)
    // tests bit 1. A Flag of 3 matches both, a Flag of 2 only the therapy query.
    const QString Teiler = Therapie ? QStringLiteral("2") : QStringLiteral("1");
    // Finds the earliest appointment with a patient after the given time on that day, or on any
    // later day, ordered by date and then time. Returns its ID, or 0 when there is none.
    return ErsteZahl(
        QStringLiteral("SELECT TOP 1 Einzeltermine.EinzelterminID FROM Einzeltermine WHERE (Int(Einzeltermine.Flag / %1) "
                       "mod 2) <> 0 AND Einzeltermine.PatientenID > 0 AND (Einzeltermine.BeginnDatum=:BeginnDatum AND "
                       "Einzeltermine.BeginnUhrzeit>:BeginnUhrzeit OR Einzeltermine.BeginnDatum>:BeginnDatum) ORDER BY "
                       "Einzeltermine.BeginnDatum, Einzeltermine.BeginnUhrzeit")
            .arg(Teiler),
        [&](TADOQuery &Query) {
            Query.ParamByName("BeginnDatum").SetValue(Tag);
            Query.ParamByName("BeginnUhrzeit").SetValue(Zeit);
        });
}

int TfmNavigator::ErstePatientenauswahl()
{
    // The first patient ID with Auswahl 2, or 0 when there is none or no connection.
    return ErsteZahl(QStringLiteral("SELECT TOP 1 Patientenauswahlen.PatientenID FROM Patientenauswahlen WHERE "
                                    "Patientenauswahlen.Auswahl=2"));
}

void TfmNavigator::UpdateLinkStates()
{
    for (QLabel *Label : FLinks) {
        const TLinkDef *Def = DefOf(Label);
        // A link is on only when its target is registered; the cases below can then turn it off.
        bool An = Def && Ziel(Def->Ziel);
        // The next diagnosis or therapy opens a patient's clinical pages.
        if (An && (Def->Aktion == TAktion::NaechsteDiagnose || Def->Aktion == TAktion::NaechsteTherapie)
            && !Benutzer::Darf(Benutzer::TRecht::KlinischeDaten))
            An = false;
        else if (An && Def->Aktion == TAktion::NaechsteDiagnose)
            An = NaechsterTermin(false) >= 1;
        else if (An && Def->Aktion == TAktion::NaechsteTherapie)
            An = NaechsterTermin(true) >= 1;
        else if (An && Label->objectName() == QLatin1String("laAusgewaehltePatienten"))
            An = ErstePatientenauswahl() >= 1;
        // Setting the state also greys the text, since LinkFarbe leaves the Disabled palette group
        // alone.
        Label->setEnabled(An);
        // A link that is turned off also loses the highlight.
        if (!An && Label == FSelectedLabel)
            Select(nullptr);
    }
}

void TfmNavigator::Stored(const TMessage &Message)
{
    const int Key = MessageKey(Message.WParam);
    // Only stores of patients, single appointments and patient selections can change a link state;
    // other stores are ignored.
    if (Key == MK_PATIENTENDATA || Key == MK_EINZELTERMINDATA || Key == MK_PATIENTENAUSWAHL)
        UpdateLinkStates();
}

void TfmNavigator::DoNotify(TMessage &Message)
{
    // Reacts only to a display change. The window is hidden while fonts and sizes change and shown
    // again only if it was visible before.
    if (Message.LParam != NC_DISPLAYCHANGED)
        return;
    const bool Sichtbar = isVisible();
    hide();
    ApplyImagesAndFonts();
    Relayout();
    if (Sichtbar)
        show();
}

void TfmNavigator::ApplyImagesAndFonts()
{
    const double M = Vergroesserung();
    if (BilderModule()) {
        BilderModule()->SetComponents(this, 8);
        // The walk gives every module window the module size; the navigator
        // is smaller.
        if (isWindow())
            resize(Aufgerundet(DesignBreite * M), Aufgerundet(DesignHoehe * M));
    }
    // The icon size follows the application image list, or 16 without the image module.
    const int IconSize = BilderModule() ? BilderModule()->ApplicationImages().Width() : 16;
    for (TGruppe *G : FGroups) {
        const int Icon = G->Picture->property("KeloIcon").toInt();
        if (Icon >= 0 && BilderModule())
            G->Picture->setPixmap(BilderModule()->ApplicationImages().Icon(Icon).pixmap(IconSize, IconSize));
        // "Sonstiges" has no picture but keeps the column.
        G->Picture->setFixedSize(IconSize, IconSize);
    }
    QFont Titel = font();
    Titel.setBold(true);
    // Titles are 10 points and text 8 points, each times the magnification and rounded up: at 1.5
    // they become 15 and 12.
    Titel.setPointSize(Aufgerundet(10 * M));
    for (QLabel *L : {pnlTitle, pnlTheorieTitle, pnlPraxisTitle})
        L->setFont(Titel);
    for (TGruppe *G : FGroups)
        G->Caption->setFont(Titel);
    QFont Text = font();
    Text.setPointSize(Aufgerundet(8 * M));
    for (TGruppe *G : FGroups)
        if (G->Description)
            G->Description->setFont(Text);
    for (QLabel *L : FLinks) {
        QFont F = Text;
        // Fonts are replaced wholesale, so the selected link's underline is set again here.
        F.setUnderline(L == FSelectedLabel);
        L->setFont(F);
    }
}

void TfmNavigator::ApplyLook()
{
    // FDockedLook fixes the look Relayout uses. Docked means the button colour, hidden titles and
    // a visible Sonstiges; floating is the reverse.
    FDockedLook = Docked();
    QPalette P = pnlOverview->palette();
    P.setColor(QPalette::Window, FDockedLook ? QApplication::palette().color(QPalette::Button)
                                             : QApplication::palette().color(QPalette::Base));
    pnlOverview->setPalette(P);
    for (QLabel *Title : {pnlTitle, pnlTheorieTitle, pnlPraxisTitle})
        Title->setVisible(!FDockedLook);
    FSonstiges->Panel->setVisible(FDockedLook);
    Relayout();
}

namespace {

// A link's size on one line, whether or not it is broken now.
QSize EinzeiligeGroesse(QLabel *Link)
{
    // Wrapping is switched off only for the measurement and then restored.
    if (!Link->wordWrap())
        return Link->sizeHint();
    Link->setWordWrap(false);
    const QSize Groesse = Link->sizeHint();
    Link->setWordWrap(true);
    return Groesse;
}

} // namespace

// Flows the links left to right and starts a new line when the next link plus gap would pass
// Width; the first link always stays on the first line. Sets and returns the items panel's height.
int TfmNavigator::LayoutLinks(TGruppe &Group, int Width)
{
    const double M = Vergroesserung();
    const int HGap = Aufgerundet(8 * M);
    // At magnification 1.0 the gaps are 8 and 2 pixels; at 1.5 they are 12 and 3.
    const int VGap = Aufgerundet(2 * M);
    Group.Items->resize(Width, Group.Items->height());
    int X = 0, Y = 0, ZeilenHoehe = 0;
    bool Erster = true;
    for (QLabel *L : Group.Links) {
        QSize S = EinzeiligeGroesse(L);
        // A link wider than its column (docked at a side bounded to its
        // share of the main window) breaks between its words instead of
        // being cut.
        const bool Umbrechen = S.width() > Width;
        L->setWordWrap(Umbrechen);
        if (Umbrechen)
            S = QSize(Width, L->heightForWidth(Width));
        // Worked case: with Width 200, HGap 8 and links 120 and 90 wide, X is 128 after the first,
        // and 128 + 90 + 8 = 226 > 200, so the second starts a new line.
        if (!Erster && X + S.width() + HGap > Width) {
            X = 0;
            Y += ZeilenHoehe + VGap;
            ZeilenHoehe = 0;
        }
        L->setGeometry(X, Y, S.width(), S.height());
        X += S.width() + HGap;
        ZeilenHoehe = std::max(ZeilenHoehe, S.height());
        Erster = false;
    }
    // Two vertical gaps are added below the last line.
    const int Hoehe = Y + ZeilenHoehe + 2 * VGap;
    Group.Items->resize(Width, Hoehe);
    return Hoehe;
}

namespace {

// The height that shows the whole description wrapped at Breite.
int Beschreibungshoehe(const QPlainTextEdit &Beschreibung, int Breite)
{
    const QTextDocument *Dokument = Beschreibung.document();
    // Lays out each paragraph with QTextLayout at the width the edit wraps in and adds up the line
    // heights. Then it adds both document margins, the frame and one pixel.
    const qreal Rand = Dokument->documentMargin();
    const int Rahmen = 2 * Beschreibung.frameWidth();
    // The width the text wraps in: the edit less its frame, the document's
    // margins, the cursor's pixel and, measured on the safe side, the scroll
    // bar (were the lines one too many for the field, the bar would come and
    // narrow them into more).
    const int Rollbalken = Beschreibung.verticalScrollBar()->sizeHint().width();
    // For example, Breite 200, frame 0, margin 4 and a 16-pixel bar give 200 − 0 − 8 − 1 − 16 =
    // 175 pixels per line.
    const qreal Zeilenbreite = std::max<qreal>(1, Breite - Rahmen - 2 * Rand - 1 - Rollbalken);
    QTextOption Umbruch;
    Umbruch.setWrapMode(QTextOption::WordWrap);
    qreal Hoehe = 0;
    // Split at newlines because each paragraph wraps on its own, as in the edit.
    for (const QString &Absatz : Beschreibung.toPlainText().split(QLatin1Char('\n'))) {
        QTextLayout Satz(Absatz, Beschreibung.font());
        Satz.setTextOption(Umbruch);
        Satz.beginLayout();
        for (QTextLine Zeile = Satz.createLine(); Zeile.isValid(); Zeile = Satz.createLine()) {
            Zeile.setLineWidth(Zeilenbreite);
            Hoehe += Zeile.height();
        }
        Satz.endLayout();
    }
    return int(std::ceil(Hoehe + 2 * Rand)) + Rahmen + 1;
}

} // namespace

int TfmNavigator::GroupHeight(TGruppe &Group, int Width)
{
    const double M = Vergroesserung();
    // The title is at least 22 scaled pixels tall, and four more than the picture so the icon fits
    // with room to spare.
    const int TitleHoehe = std::max(Aufgerundet(22 * M), Group.Picture->height() + 4);
    const int Gap = Aufgerundet(4 * M);
    // Description and links stand right of the picture column.
    const int Einzug = Group.Picture->width() + Gap;
    const int Rest = std::max(1, Width - Einzug);
    Group.Title->setGeometry(0, 0, Width, TitleHoehe);
    Group.Picture->move(0, (TitleHoehe - Group.Picture->height()) / 2);
    Group.Caption->setGeometry(Einzug, 0, Rest, TitleHoehe);
    int Y = TitleHoehe;
    // The description shows at least three lines (two titles' height), and
    // as many as its text takes at this width, so that a large font that
    // wraps it into more lines never makes it scroll; "Sonstiges" has none.
    if (Group.Description) {
        // With a title 22 high, the description is never lower than 44.
        const int Hoehe = std::max(2 * TitleHoehe, Beschreibungshoehe(*Group.Description, Rest));
        Group.Description->setGeometry(Einzug, Y, Rest, Hoehe);
        Y += Hoehe;
    }
    Group.Items->move(Einzug, Y);
    // The items panel is laid out at the remaining width, and its height is added below the
    // description.
    const int Hoehe = Y + LayoutLinks(Group, Rest);
    Group.Panel->resize(Width, Hoehe);
    return Hoehe;
}

// The narrowest column that breaks nothing inside a word. Per group it takes the widest of the
// caption, the longest description word plus the edit's margins and bar, and any link on one line,
// then adds the picture indent. The result is the largest over all groups.
int TfmNavigator::Spaltenbreite() const
{
    int Breite = 0;
    for (const TGruppe *G : FGroups) {
        int Inhalt = QFontMetrics(G->Caption->font()).horizontalAdvance(G->Caption->text());
        if (G->Description) {
            const QFontMetrics Schrift(G->Description->font());
            // Split at whitespace, since word wrap may break only there.
            const QStringList Woerter = G->Description->toPlainText().split(QRegularExpression(QStringLiteral("\\s+")),
                                                                            Qt::SkipEmptyParts);
            int Wort = 0;
            for (const QString &W : Woerter)
                Wort = std::max(Wort, Schrift.horizontalAdvance(W));
            // The text's margins on both sides, the cursor's pixel and the
            // scroll bar the description shows when it has more lines.
            const int Raender = int(std::ceil(2 * G->Description->document()->documentMargin())) + 2
                                + G->Description->verticalScrollBar()->sizeHint().width();
            Inhalt = std::max(Inhalt, Wort + Raender);
        }
        for (QLabel *L : G->Links)
            Inhalt = std::max(Inhalt, EinzeiligeGroesse(L).width());
        const int Einzug = G->Picture->width() + Aufgerundet(4 * Vergroesserung());
        Breite = std::max(Breite, Einzug + Inhalt);
    }
    return Breite;
}

void TfmNavigator::resizeEvent(QResizeEvent *Event)
{
    THostForm::resizeEvent(Event);
    // Any size change repositions the children by hand.
    Relayout();
}

void TfmNavigator::Relayout()
{
    // FLayingOut blocks re-entry, since geometry changes below can raise resize events that call
    // back here.
    if (FLayingOut || !pnlOverview)
        return;
    FLayingOut = true;
    const double M = Vergroesserung();
    const int Rand = 5;
    // The scroll area fills the window and the overview starts at window size; docked, it may
    // later grow taller than that.
    scrOverview->setGeometry(rect());
    pnlOverview->resize(size());
    const int Rollbalken = scrOverview->verticalScrollBar()->sizeHint().width();
    int W = std::max(1, width() - 2 * Rand);
    const int TitelHoehe = Aufgerundet(46 * M);

    // Lays out one column: an optional title on top, then each visible group of that column under
    // the previous one. Returns the column's height.
    const auto Spalte = [&](QWidget *Column, QLabel *Title, int Breite, int TitleHoehe) {
        int Y = Title->isVisibleTo(this) ? TitleHoehe : 0;
        if (Title->isVisibleTo(this))
            Title->setGeometry(0, 0, Breite, TitleHoehe);
        for (TGruppe *G : FGroups) {
            if (G->Panel->parentWidget() != Column || !G->Panel->isVisibleTo(this))
                continue;
            const int H = GroupHeight(*G, Breite);
            G->Panel->move(0, Y);
            Y += H;
        }
        Column->resize(Breite, Y);
        return Y;
    };

    if (!FDockedLook) {
        // Floating, the theory column gets the left half rounded down and practice the rest.
        const int TheorieBreite = W / 2;
        // Measure the practice column first: the free space decides the titles' heights.
        int Praxis = 0, Theorie = 0;
        // Both columns are measured first at their final widths, to derive the minimum height and
        // the free space.
        for (TGruppe *G : FGroups) {
            if (!G->Panel->isVisibleTo(this))
                continue;
            if (G->Panel->parentWidget() == pnlPraxis)
                Praxis += GroupHeight(*G, W - TheorieBreite);
            else
                Theorie += GroupHeight(*G, TheorieBreite);
        }
        // Our fonts run wider than the design's: the window is never lower
        // than its links need. At that height the free space J is 10 and the
        // titles take J + 49 and J + 45 with the borders, so the height stays put.
        const int Mindesthoehe = std::max(Praxis, Theorie) + 94 + 3 * 10;
        // For example, columns 500 and 420 tall give a minimum height of 500 + 94 + 30 = 624.
        setMinimumHeight(Mindesthoehe);
        // Each column needs Spaltenbreite, so the window needs twice that plus the margins.
        setMinimumWidth(2 * Spaltenbreite() + 2 * Rand);
        // The taller column decides: a description that wraps into more
        // lines may make the theory column the taller one.
        const int J = (height() - std::max(Praxis, Theorie) - 94) / 3;
        const int Haupttitel = J >= 1 ? J + 49 : TitelHoehe;
        const int Spaltentitel = J >= 1 ? J + 45 : TitelHoehe;
        pnlTitle->setGeometry(Rand, Rand, W, Haupttitel);
        // The columns start under the main title.
        const int Y = Rand + Haupttitel;
        Spalte(pnlTheorie, pnlTheorieTitle, TheorieBreite, Spaltentitel);
        Spalte(pnlPraxis, pnlPraxisTitle, W - TheorieBreite, Spaltentitel);
        pnlTheorie->move(Rand, Y);
        pnlPraxis->move(Rand + TheorieBreite, Y);
    } else {
        setMinimumHeight(0);
        // Docked, the side it asks for is bounded: the document area beside
        // it comes first, a description wraps into more lines instead.
        setMinimumWidth(TSideDockSite::BoundedMinimum(this, Spaltenbreite() + 2 * Rand + Rollbalken));
        int Theorie = Spalte(pnlTheorie, pnlTheorieTitle, W, TitelHoehe);
        int Praxis = Spalte(pnlPraxis, pnlPraxisTitle, W, TitelHoehe);
        // When the docked columns are taller than the window, they are laid out again narrower by
        // the scroll bar's width. The overview grows to their full height so the scroll area can
        // scroll it.
        if (2 * Rand + Theorie + Praxis > height()) {
            // Taller than the side: laid out again beside the scroll bar.
            W = std::max(1, width() - 2 * Rand - Rollbalken);
            Theorie = Spalte(pnlTheorie, pnlTheorieTitle, W, TitelHoehe);
            Praxis = Spalte(pnlPraxis, pnlPraxisTitle, W, TitelHoehe);
            pnlOverview->resize(width() - Rollbalken, 2 * Rand + Theorie + Praxis);
        }
        pnlTheorie->move(Rand, Rand);
        pnlPraxis->move(Rand, Rand + Theorie);
    }
    // Cleared before Fit, so a resize that Fit causes can lay out again.
    FLayingOut = false;
    // Docked, the side takes the width the columns need.
    if (TSideDockSite *Site = TSideDockSite::SiteOf(this))
        Site->Fit();
}
