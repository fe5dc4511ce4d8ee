/*
 * A point-information window. For one acupuncture point it shows the name, location and text tabs
 * from one connection, the function circles as organ panels, and an editable note stored through
 * another connection. ShowPunkt is the entry point: it saves any pending note, records the ID,
 * context and wanted tabs, and reloads the texts, the circles and the note. The note is written
 * after a pause in typing by a single-shot timer, and also before a tab or point change, on focus
 * loss, hide, close and destruction. FNotizGeaendert marks unsaved text, FLadend keeps loads from
 * counting as edits, and FSpeichernd blocks re-entry.
 */
#include "acupuncture/Punktinformationen.h"

#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/KeloMessages.h"
#include "core/MessageDialog.h"
#include "framework/Bilder.h"

#include <QCloseEvent>
#include <QScopeGuard>
#include <QFocusEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

struct TMemoDesign
{
    // Used both as the widget's object name and as the column name in LoadExterne's SELECT, so it
    // must match a table field.
    const char *Name;    // object name and data field
    const char *Tab;     // tab caption
    int SearchText;      // program text of the search field's caption
};

// One entry per tab, in tab order. The entries before TabNotiz name columns of
// Akupunkturpunktangaben; the note comes from the internal query instead.
constexpr std::array<TMemoDesign, TfmPunktinformationen::TabCount> MemoDesign{{
    {"Funktion", "Funktion", 36},
    {"Indikation", "Indikation", 38},
    {"Qualifikation", "Qualifikation", 79},
    {"Erlaeuterung", "Erläuterung", 27},
    {"Nadelung", "Nadelung", 65},
    {"Notiz", "Notiz", 69},
}};

// The organ of each function circle flag, in the order the flags are tested.
struct TKreisDesign
{
    const char *Flag;
    const char *Organ;
    TFunktionskreis Kreis;
};

// Each Flag must equal a column alias in FunktionskreiseSQL; LoadFunktionskreise tests the entries
// in this order.
constexpr std::array<TKreisDesign, FunktionskreisCount> KreisDesign{{
    {"FKHerz", "Herz", fkHerz},
    {"FKMilz", "Milz", fkMilz},
    {"FKLunge", "Lunge", fkLunge},
    {"FKNiere", "Niere", fkNiere},
    {"FKLeber", "Leber", fkLeber},
    {"FKDuenndarm", "Dünndarm", fkDuenndarm},
    {"FKMagen", "Magen", fkMagen},
    {"FKDickdarm", "Dickdarm", fkDickdarm},
    {"FKBlase", "Blase", fkBlase},
    {"FKGallenblase", "Gallenblase", fkGallenblase},
}};

const QString InterneSQL = QStringLiteral(
    "SELECT Akupunkturpunkte.PunktID, Akupunkturpunkte.Notiz FROM Akupunkturpunkte "
    "WHERE Akupunkturpunkte.PunktID=:PunktID");
const QString NotizSchreibenSQL = QStringLiteral(
    "UPDATE Akupunkturpunkte SET Notiz=:Notiz WHERE Akupunkturpunkte.PunktID=:PunktID");
// Each relation row gives ten boolean columns, at most one true, naming the circle its term ID
// matches; the IN clause keeps only rows of those ten terms.
const QString FunktionskreiseSQL = QStringLiteral(
    "SELECT TCMBegriffsID=30 AS FKHerz, TCMBegriffsID=63 AS FKMilz, TCMBegriffsID=47 AS FKLunge, "
    "TCMBegriffsID=70 AS FKNiere, TCMBegriffsID=39 AS FKLeber, TCMBegriffsID=23 AS FKDuenndarm, "
    "TCMBegriffsID=55 AS FKMagen, TCMBegriffsID=18 AS FKDickdarm, TCMBegriffsID=14 AS FKBlase, "
    "TCMBegriffsID=27 AS FKGallenblase FROM AkupunkturpunktTCMBegriffe "
    "WHERE AkupunkturpunktTCMBegriffe.TCMBegriffsID In (30, 63, 47, 70, 39, 23, 55, 18, 14, 27) "
    "AND AkupunkturpunktTCMBegriffe.PunktID=:PunktID");

// Without the pictures module the magnification is 1 and sizes stay as designed.
double Vergroesserung()
{
    const TBilderModule *Bilder = BilderModule();
    return Bilder ? Bilder->Magnification() : 1.0;
}

int Skaliert(int Groesse)
{
    const TBilderModule *Bilder = BilderModule();
    return Bilder ? Bilder->Scaled(Groesse) : Groesse;
}

QPlainTextEdit *NewMemo(QWidget *Parent, const QString &Name, bool ReadOnly)
{
    auto *Memo = new QPlainTextEdit(Parent);
    Memo->setObjectName(Name);
    Memo->setReadOnly(ReadOnly);
    return Memo;
}

QLabel *NewBoldLabel(QWidget *Parent, const QString &Name, const QString &Caption)
{
    auto *Label = new QLabel(Caption, Parent);
    Label->setObjectName(Name);
    QFont Font = Label->font();
    Font.setBold(true);
    Label->setFont(Font);
    return Label;
}

} // namespace

TfmPunktinformationen::TfmPunktinformationen(QWidget *Owner) : TDockForm(Owner, QStringLiteral("Punktinformationen"))
{
    setObjectName(QStringLiteral("fmPunktinformationen"));
    setProperty("HelpContext", HelpContext);
    // Only a window with an owner becomes a tool window that stays on top and deletes itself on
    // close.
    if (Owner) {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowFlag(Qt::Tool);
        setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    resize(300, 420);
    TADODatenModule *Daten = ADODatenModule();
    // Without the data module the queries get no connection; the loaders check Connection() and
    // leave the fields empty.
    FExterne = std::make_unique<TADOQuery>(Daten ? &Daten->ADOCKeloLng() : nullptr);
    FExterne->setObjectName(QStringLiteral("ExterneInformationen"));
    FInterne = std::make_unique<TADOQuery>(Daten ? &Daten->ADOCKeloDaten() : nullptr);
    FInterne->setObjectName(QStringLiteral("InterneInformationen"));
    // FExterne gets no SQL here, because LoadExterne builds its field list from the wanted tabs on
    // each load.
    FInterne->SetSQL(InterneSQL);
    FFunktionskreise = std::make_unique<TADOQuery>(Daten ? &Daten->ADOCKeloDaten() : nullptr);
    FFunktionskreise->setObjectName(QStringLiteral("PunktTCMDiagnosen"));
    FFunktionskreise->SetSQL(FunktionskreiseSQL);

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(2, 2, 2, 2);
    Layout->setSpacing(2);

    FOben = new QWidget(this);
    FOben->setObjectName(QStringLiteral("pnlOben"));
    auto *ObenLayout = new QVBoxLayout(FOben);
    ObenLayout->setContentsMargins(0, 0, 0, 0);
    ObenLayout->setSpacing(0);
    const QColor Hell = palette().color(QPalette::Midlight);
    // The labels stand above their panels; the panels keep the design heights.
    auto AddTextPanel = [&](const QString &PanelName, const QString &LabelName, const QString &Caption,
                            const QString &MemoName, QPlainTextEdit *&Memo) {
        QLabel *Label = NewBoldLabel(FOben, LabelName, Caption);
        auto *Panel = new QWidget(FOben);
        Panel->setObjectName(PanelName);
        auto *PanelLayout = new QVBoxLayout(Panel);
        PanelLayout->setContentsMargins(0, 0, 0, 0);
        PanelLayout->setSpacing(0);
        Memo = NewMemo(Panel, MemoName, true);
        Memo->setFrameShape(QFrame::NoFrame);
        QPalette Farben = Memo->palette();
        Farben.setColor(QPalette::Base, Hell);
        Memo->setPalette(Farben);
        Label->setBuddy(Memo);
        PanelLayout->addWidget(Memo, 1);
        ObenLayout->addWidget(Label);
        ObenLayout->addWidget(Panel);
        return Panel;
    };
    // The lambda hands the memo out through its reference parameter and returns the panel, whose
    // height Relayout fixes.
    FNamePanel = AddTextPanel(QStringLiteral("pnlName"), QStringLiteral("laName"), QStringLiteral("&Name:"),
                              QStringLiteral("Name"), FName);
    FLagePanel = AddTextPanel(QStringLiteral("pnlLage"), QStringLiteral("laLage"), QStringLiteral("&Lage:"),
                              QStringLiteral("Lage"), FLage);
    QLabel *KreiseLabel = NewBoldLabel(FOben, QStringLiteral("laFunktionskreise"), QStringLiteral("Funktions&kreise:"));
    ObenLayout->addWidget(KreiseLabel);
    FOrgane = new TOrganPanels(FOben);
    FOrgane->setObjectName(QStringLiteral("pnlFunktionskreise"));
    KreiseLabel->setBuddy(FOrgane);
    for (const TKreisDesign &Kreis : KreisDesign)
        FOrgane->Panel(Kreis.Kreis)->setToolTip(QString::fromUtf8(Kreis.Organ));
    // Starts with no circle marked until a point is loaded.
    FOrgane->Paint(0);
    ObenLayout->addWidget(FOrgane);
    ObenLayout->addStretch(1);
    Layout->addWidget(FOben);

    FTabs = new QTabBar(this);
    FTabs->setObjectName(QStringLiteral("tabsPunktInformationen"));
    FTabs->setToolTip(QStringLiteral("Register zum Akupunkturpunkt"));
    FTabs->setExpanding(false);
    FSeiten = new QStackedWidget(this);
    FSeiten->setObjectName(QStringLiteral("pnlSeiten"));
    for (int i = 0; i < TabCount; ++i) {
        FTabs->addTab(QString::fromUtf8(MemoDesign[size_t(i)].Tab));
        // Only the note tab's memo is editable.
        QPlainTextEdit *Memo = NewMemo(FSeiten, QString::fromLatin1(MemoDesign[size_t(i)].Name), i != TabNotiz);
        // The tab of a memo in its highest byte, as the search fields expect.
        Memo->setProperty("Tag", i << 24);
        FMemos[size_t(i)] = Memo;
        FSeiten->addWidget(Memo);
    }
    Layout->addWidget(FTabs);
    Layout->addWidget(FSeiten, 1);
    // Every tab counts as wanted until the first ShowPunkt says otherwise.
    FWanted.fill(true);

    AddSearchItem(LoadResourceText(66), FName);
    AddSearchItem(LoadResourceText(43), FLage);
    for (int i = 0; i < TabCount; ++i)
        AddSearchItem(LoadResourceText(MemoDesign[size_t(i)].SearchText), FMemos[size_t(i)], FTabs, i);

    FNotizTimer = new QTimer(this);
    FNotizTimer->setObjectName(QStringLiteral("tmrNotiz"));
    FNotizTimer->setSingleShot(true);
    FNotizTimer->setInterval(NotizVerzoegerungMs);
    connect(FNotizTimer, &QTimer::timeout, this, [this] { SaveNotiz(); });
    // textChanged also fires for LoadNotiz's setPlainText; FLadend filters those, and without a
    // point there is nowhere to save.
    connect(Notiz(), &QPlainTextEdit::textChanged, this, [this] {
        if (FLadend || FPunktID <= 0)
            return;
        FNotizGeaendert = true;
        // Each keystroke restarts the timer, so saving waits for NotizVerzoegerungMs without
        // typing.
        FNotizTimer->start();
    });
    // The filter sees the memo's focus loss, which triggers a save in eventFilter.
    Notiz()->installEventFilter(this);
    connect(FTabs, &QTabBar::currentChanged, this, &TfmPunktinformationen::tabsPunktInformationenChange);

    Relayout();
    FinishCreation();
    ShowCaption();
}

TfmPunktinformationen::~TfmPunktinformationen()
{
    // Whatever way the window goes, a changed note goes to the database first.
    if (FNotizGeaendert)
        SaveNotiz();
}

void TfmPunktinformationen::Register()
{
    RegisterCatalogWindow(CW_PUNKTINFORMATIONEN, [](QWidget *Owner) -> QWidget * {
        return new TfmPunktinformationen(Owner);
    });
}

void TfmPunktinformationen::ShowCaption()
{
    // A docked window shows no title of its own, so only a floating one gets the caption.
    if (!Floating())
        return;
    setWindowTitle(FContext.isEmpty() ? BaseCaption() : BaseCaption() + QStringLiteral(": ") + FContext);
}

void TfmPunktinformationen::DoFloated()
{
    // Changing window flags hides a visible widget, so it is shown again afterwards.
    if (!windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        const bool Sichtbar = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint);
        if (Sichtbar)
            show();
    }
    ShowCaption();
}

void TfmPunktinformationen::DoShowObject(TMessage &Message)
{
    // Other keys and a missing record leave Result untouched; Result 1 tells the sender the object
    // was shown.
    if (MessageKey(Message.WParam) != MK_INFORMATIONENDATA)
        return;
    const auto *Data = ParamRecord<TInformationenData>(Message.LParam);
    if (!Data)
        return;
    ShowPunkt(Data->ID, Data->Context, Data->Indexes, Data->IndexCount);
    Message.Result = 1;
}

void TfmPunktinformationen::DoNotify(TMessage &Message)
{
    if (MessageKey(Message.WParam) == MK_NONE && Message.LParam == NC_DISPLAYCHANGED)
        Relayout();
}

void TfmPunktinformationen::ShowPunkt(int ID, const QString &Context, const int *Indexes, int IndexCount)
{
    // The note of the point shown so far belongs to that point: written first.
    if (FNotizGeaendert)
        SaveNotiz();
    FContext = Context;
    FPunktID = ID;
    for (int i = 0; i < TabCount; ++i) {
        // No index list means every tab is wanted. Example: Indexes {1, 5} with count 2 marks only
        // tabs 1 and 5.
        bool Wanted = IndexCount <= 0 || !Indexes;
        for (int k = 0; !Wanted && k < IndexCount; ++k)
            Wanted = Indexes[k] == i;
        FWanted[size_t(i)] = Wanted;
    }
    LoadExterne();
    LoadFunktionskreise();
    LoadNotiz();
    ShowCaption();
}

QString TfmPunktinformationen::ExterneSQL() const { return FExterne->SQL(); }

void TfmPunktinformationen::LoadExterne()
{
    FExterne->Close();
    QString Felder;
    // Example: with only tab 1 wanted, the query selects PunktID, Kodierung, Name, Lage,
    // Indikation.
    for (int i = 0; i < TfmPunktinformationen::TabNotiz; ++i)
        if (FWanted[size_t(i)])
            Felder += QStringLiteral(", ") + QString::fromLatin1(MemoDesign[size_t(i)].Name);
    FExterne->SetSQL(QStringLiteral("SELECT PunktID, Kodierung, Name, Lage") + Felder +
                     QStringLiteral(" FROM Akupunkturpunktangaben") +
                     QStringLiteral(" WHERE Akupunkturpunktangaben.PunktID=:PunktID"));
    FExterne->ParamByName("PunktID").SetValue(FPunktID);
    QString Name, Lage;
    std::array<QString, TabNotiz> Texte;
    try {
        // Without a connection, or on failure, the empty strings below clear the previous point's
        // texts.
        if (FExterne->Connection()) {
            FExterne->Open();
            if (!FExterne->IsEmpty()) {
                Name = FExterne->FieldByName(QStringLiteral("Name"))->AsString();
                Lage = FExterne->FieldByName(QStringLiteral("Lage"))->AsString();
                for (int i = 0; i < TabNotiz; ++i)
                    if (FWanted[size_t(i)])
                        Texte[size_t(i)] =
                            FExterne->FieldByName(QString::fromLatin1(MemoDesign[size_t(i)].Name))->AsString();
            }
        }
    } catch (const std::exception &Fehler) {
        MessageDialog(QStringLiteral("Die Angaben zum Akupunkturpunkt konnten nicht gelesen werden:\n%1")
                          .arg(QString::fromUtf8(Fehler.what())),
                      mtError, mbOK, 0);
    }
    // Unwanted tabs get empty text.
    FName->setPlainText(Name);
    FLage->setPlainText(Lage);
    for (int i = 0; i < TabNotiz; ++i)
        FMemos[size_t(i)]->setPlainText(Texte[size_t(i)]);
}

void TfmPunktinformationen::LoadFunktionskreise()
{
    TFunktionskreise Kreise = 0;
    try {
        if (FFunktionskreise->Connection()) {
            FFunktionskreise->ParamByName("PunktID").SetValue(FPunktID);
            FFunktionskreise->Open();
            // One row per related term. The break stops at the first true flag, since a row
            // matches at most one circle.
            for (FFunktionskreise->First(); !FFunktionskreise->Eof(); FFunktionskreise->Next())
                for (const TKreisDesign &Kreis : KreisDesign)
                    if (FFunktionskreise->FieldByName(QString::fromLatin1(Kreis.Flag))->AsInteger() != 0) {
                        Kreise |= FunktionskreisBit(Kreis.Kreis);
                        break;
                    }
            FFunktionskreise->Close();
        }
    } catch (const std::exception &) {
        // Without the relations the circles stay grey; the texts still show.
        FFunktionskreise->Close();
    }
    FOrgane->Paint(Kreise);
}

void TfmPunktinformationen::LoadNotiz()
{
    FLadend = true;
    FInterne->Close();
    QString Text;
    if (FWanted[TabNotiz] && FInterne->Connection()) {
        try {
            FInterne->ParamByName("PunktID").SetValue(FPunktID);
            FInterne->Open();
            if (!FInterne->IsEmpty())
                Text = FInterne->FieldByName(QStringLiteral("Notiz"))->AsString();
        } catch (const std::exception &Fehler) {
            MessageDialog(QStringLiteral("Die Notiz zum Akupunkturpunkt konnte nicht gelesen werden:\n%1")
                              .arg(QString::fromUtf8(Fehler.what())),
                          mtError, mbOK, 0);
        }
    }
    Notiz()->setPlainText(Text);
    // The note is read-only when its tab is not wanted or no point is shown.
    Notiz()->setReadOnly(!FWanted[TabNotiz] || FPunktID <= 0);
    // The text just loaded counts as unchanged.
    FNotizGeaendert = false;
    FLadend = false;
}

bool TfmPunktinformationen::SaveNotiz()
{
    // Stopping the timer first keeps a pending timeout from starting a second save.
    FNotizTimer->stop();
    if (!FNotizGeaendert)
        return true;
    // The message about a failed write takes the focus from the memo, which
    // would try again behind it.
    if (FSpeichernd)
        return false;
    FSpeichernd = true;
    const auto Ende = qScopeGuard([this] { FSpeichernd = false; });
    TADODatenModule *Daten = ADODatenModule();
    // Returning here leaves FNotizGeaendert set, so the text stays marked as unsaved.
    if (!Daten || FPunktID <= 0)
        return false;
    const QString Text = Notiz()->toPlainText();
    try {
        // The write query is local to this call and uses the same data connection as FInterne.
        TADOQuery Schreiben(&Daten->ADOCKeloDaten());
        Schreiben.SetSQL(NotizSchreibenSQL);
        // An emptied note is no note: stored as Null like one never written.
        Schreiben.ParamByName("Notiz").SetValue(Text.isEmpty() ? QVariant() : QVariant(Text));
        Schreiben.ParamByName("PunktID").SetValue(FPunktID);
        // Any row count other than 1 means the point was not found and takes the error path.
        if (Schreiben.ExecSQL() != 1)
            throw EDatabaseError(QStringLiteral("Den Akupunkturpunkt gibt es in der Datenbank nicht."));
    } catch (const std::exception &Fehler) {
        MessageDialog(QStringLiteral("Die Notiz zum Akupunkturpunkt „%1“ konnte nicht gespeichert werden:\n%2\n"
                                     "Der Text bleibt im Fenster stehen.")
                          .arg(FContext.isEmpty() ? QString::number(FPunktID) : FContext,
                               QString::fromUtf8(Fehler.what())),
                      mtError, mbOK, 0);
        // The flag stays set, so the next trigger tries again.
        return false;
    }
    FNotizGeaendert = false;
    return true;
}

void TfmPunktinformationen::tabsPunktInformationenChange(int Index)
{
    if (Index < 0 || Index >= TabCount)
        return;
    // Switching tabs saves first, so the note is stored before its memo leaves view.
    if (FNotizGeaendert)
        SaveNotiz();
    FSeiten->setCurrentIndex(Index);
}

void TfmPunktinformationen::RefreshData()
{
    // Only the texts are reloaded; the note and the circles stay as they are.
    if (FPunktID > 0)
        LoadExterne();
}

void TfmPunktinformationen::Relayout()
{
    // Design heights are scaled through the pictures module; the organ row uses 34 ×
    // magnification, rounded up.
    FOben->setFixedHeight(Skaliert(163));
    FNamePanel->setFixedHeight(Skaliert(41));
    FLagePanel->setFixedHeight(Skaliert(41));
    FOrgane->setFixedHeight(int(std::ceil(34 * Vergroesserung())));
}

void TfmPunktinformationen::closeEvent(QCloseEvent *Event)
{
    if (FNotizGeaendert)
        SaveNotiz();
    TDockForm::closeEvent(Event);
}

void TfmPunktinformationen::hideEvent(QHideEvent *Event)
{
    if (FNotizGeaendert)
        SaveNotiz();
    TDockForm::hideEvent(Event);
}

bool TfmPunktinformationen::eventFilter(QObject *Watched, QEvent *Event)
{
    // The event is passed on to the base filter and never consumed here.
    if (Watched == Notiz() && Event->type() == QEvent::FocusOut && FNotizGeaendert)
        SaveNotiz();
    return TDockForm::eventFilter(Watched, Event);
}
