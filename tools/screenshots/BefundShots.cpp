// The findings and the therapy window docked in the patient window of a demo
// patient, each on the interview or treatment of the patient's latest
// appointment of its side, once per tab; the tongue pick list open on the
// findings page; the therapy window's point page with the docked point
// information after a click on a point.

#include "clinical/Befundauswahl.h"
#include "clinical/Befundinformationen.h"
#include "clinical/Patienten.h"
#include "clinical/Therapieinformationen.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/KeloOptions.h"
#include "core/PatientImageFacts.h"
#include "framework/Bilder.h"
#include "framework/KeloComCtrls.h"
#include "framework/KeloForms.h"
#include "framework/KeloMenues.h"
#include "framework/KeloTCMControls.h"
#include "knowledge/Katalog.h"
#include "shell/Anwendung.h"
#include "tools/screenshots/Szene.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

namespace {

// The patient with the most records of the table, and that patient's latest
// appointment holding one (that fulfils Bedingung).
std::pair<int, int> Patient(TADODatenModule &Daten, const QString &Tabelle, const QString &Bedingung)
{
    // Joins appointments with Tabelle on EinzelterminID and groups by patient. Rows are ordered by
    // the count descending, then by PatientenID, so ties go to the lowest patient. The highest
    // EinzelterminID of that patient is returned as the appointment.
    TADOQuery Q(&Daten.ADOCKeloDaten());
    // Bedingung is pasted as text right after the join condition, so it must begin with " AND" or
    // be empty, e.g. " AND Befragungen.SymptomIDList IS NOT NULL".
    Q.SetSQL(QStringLiteral("SELECT Einzeltermine.PatientenID, Max(Einzeltermine.EinzelterminID), Count(*) "
                            "FROM Einzeltermine, %1 WHERE %1.EinzelterminID=Einzeltermine.EinzelterminID%2 "
                            "GROUP BY Einzeltermine.PatientenID ORDER BY 3 DESC, 1")
                 .arg(Tabelle, Bedingung));
    Q.Open();
    // When no row matches, the result is {0, 0}, which the caller treats as failure by testing
    // PatientenID <= 0.
    return Q.IsEmpty() ? std::pair{0, 0} : std::pair{Q.Fields(0)->AsInteger(), Q.Fields(1)->AsInteger()};
}

// Stands in for the point information of the acupuncture windows when the
// program has none registered, so the docked area shows what it receives.
class TPunktinfoVorschau : public TKeloForm
{
public:
    // The form title and the first label text are the same string; the label keeps it until a
    // point is received.
    explicit TPunktinfoVorschau(QWidget *Owner) : TKeloForm(Owner, QStringLiteral("Punktinformationen"))
    {
        auto *L = new QVBoxLayout(this);
        FText = new QLabel(QStringLiteral("Punktinformationen"), this);
        FText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        FText->setWordWrap(true);
        L->addWidget(FText);
        setAutoFillBackground(true);
    }

protected:
    void DoShowObject(TMessage &M) override
    {
        // If LParam carries no TInformationenData record, the text stays as it is. Context is
        // HTML-escaped because it is placed inside the bold markup of a rich-text label.
        if (const auto *Data = ParamRecord<TInformationenData>(M.LParam))
            FText->setText(QStringLiteral("<b>%1</b><br>Punktinformationen zu Punkt %2 (Vorschau ohne das Fenster "
                                          "der Akupunktur)")
                               .arg(Data->Context.toHtmlEscaped())
                               .arg(Data->ID));
    }

private:
    // Owned by the form through Qt parenting; created once in the constructor.
    QLabel *FText = nullptr;
};

// The window with its open pop-up menus painted where they show.
bool SpeichereMitMenues(QWidget &Window, const QList<QMenu *> &Menues, const QString &FileName, const QString &Info)
{
    // Pending events are processed first, so the menus are laid out and placed before anything is
    // grabbed.
    QApplication::processEvents();
    // grab() does not capture popup menus, which are separate top-level windows. Each visible menu
    // is grabbed on its own and painted at its global position mapped into window coordinates.
    QPixmap Bild = Window.grab();
    QPainter Maler(&Bild);
    // Menus are painted in list order, so a submenu that comes later in the list lies over its
    // parent.
    for (QMenu *Menu : Menues)
        if (Menu->isVisible())
            Maler.drawPixmap(Window.mapFromGlobal(Menu->pos()), Menu->grab());
    Maler.end();
    // The menus are hidden after the grab so they do not stay open over later shots.
    for (QMenu *Menu : Menues)
        Menu->hide();
    const bool Saved = Bild.save(FileName);
    QTextStream(stdout) << (Saved ? "geschrieben: " : "FEHLER: ") << FileName << " (" << Info << ")" << Qt::endl;
    return Saved;
}

} // namespace

bool SaveBefundShots(const QDir &Target, const QString &DataFolder)
{
    TSzene Szene(DataFolder);
    TADODatenModule &Daten = Szene.Daten();
    // Every catalog is loaded and waited for, so the loading has finished before any window reads
    // the catalogs.
    TfmKatalog Katalog(&Daten);
    Katalog.LoadCatalogs();
    for (int K = 0; K < CatalogStateCount; ++K)
        Katalog.GetKatalog(static_cast<TCatalogState>(K)).WaitFor();
    // Vorschau is true only when nothing is registered for CW_PUNKTINFORMATIONEN. Only then is
    // TPunktinfoVorschau registered, and it is removed again at the end, so an existing
    // registration is left untouched.
    const bool Vorschau = !CatalogWindowRegistered(CW_PUNKTINFORMATIONEN);
    if (Vorschau)
        RegisterCatalogWindow(CW_PUNKTINFORMATIONEN, [](QWidget *Owner) -> QWidget * { return new TPunktinfoVorschau(Owner); });
    TfmAnwendung Haupt(Daten.Connected());
    // The patient module's factory adds TfmPatienten to the MDI area as a maximized subwindow, so
    // its docked windows fill the main window in the shots.
    Haupt.RegisterModule(TModul::Patienten, &TfmPatienten::staticMetaObject, [](TfmAnwendung &Main) -> QWidget * {
        auto *Window = new TfmPatienten;
        Main.mdiArea()->addSubWindow(Window)->showMaximized();
        return Window;
    });
    Haupt.resize(1280, 860);
    Haupt.show();
    Haupt.OpenModul(TModul::Patienten);
    // The cast yields null if the module did not open, and the scene then fails without any shots.
    auto *Patienten = qobject_cast<TfmPatienten *>(Haupt.moduleInstance(TModul::Patienten));
    if (!Patienten)
        return false;
    bool Ok = true;
    // Seite 1 is the findings side and Seite 2 the therapy side. The same index selects the page,
    // the tree and its TreeData.
    for (int Seite = 1; Seite <= 2; ++Seite) {
        // The findings side shows an interview with symptoms, so that its
        // symptom and diagnosis pages have something to show.
        const auto [PatientenID, TerminID] =
            Seite == 1 ? Patient(Daten, QStringLiteral("Befragungen"),
                                 QStringLiteral(" AND Befragungen.SymptomIDList IS NOT NULL"))
                       : Patient(Daten, QStringLiteral("Behandlungen"), QString());
        // A side without any matching appointment ends the whole scene with false, even if side 1
        // has already saved images.
        if (PatientenID <= 0)
            return false;
        Patienten->SelectPatient(PatientenID);
        Patienten->Seiten()->setCurrentIndex(Seite);
        QApplication::processEvents();
        // Click the appointment's first record in the page tree, as the user does.
        QTreeWidget *Tree = Patienten->SeitenTree(Seite);
        // EinzelterminIdx maps an appointment ID to its tree item. If the appointment is not in
        // the tree, no click is sent.
        if (QTreeWidgetItem *Termin = Patienten->TreeData(Seite).EinzelterminIdx.value(TerminID)) {
            // The first child is the appointment's first record; an appointment without children
            // is clicked itself.
            QTreeWidgetItem *Knoten = Termin->childCount() > 0 ? Termin->child(0) : Termin;
            Tree->expandItem(Termin);
            Tree->setCurrentItem(Knoten);
            // setCurrentItem does not emit itemClicked, so the signal is emitted directly, and the
            // slots connected to it run as they would for a user's click.
            emit Tree->itemClicked(Knoten, 0);
        }
        TTermineintragsfenster *Fenster = nullptr;
        if (Seite == 1)
            Fenster = Patienten->findChild<TfmBefundinformationen *>();
        else
            Fenster = Patienten->findChild<TfmTherapieinformationen *>();
        if (!Fenster)
            return false;
        // Host is switched to the found window before the tab loop, so that window is the page on
        // view.
        Patienten->TreeData(Seite).Host->setCurrentWidget(Fenster);
        const QString Art = Seite == 1 ? QStringLiteral("befund") : QStringLiteral("therapie");
        // One image per tab, named with Art and a tab index counted from 0, e.g.
        // patienten-befund-0.png. The info text names the patient, the appointment and the entry.
        for (int Tab = 0; Tab < Fenster->Tabs()->count(); ++Tab) {
            Fenster->Tabs()->setCurrentIndex(Tab);
            Ok &= SpeichereBild(Haupt, Target.filePath(QStringLiteral("patienten-%1-%2.png").arg(Art).arg(Tab)),
                            QStringLiteral("Patient %1, Termin %2, Eintrag %3")
                                .arg(PatientenID)
                                .arg(Fenster->EinzelterminID())
                                .arg(Fenster->EintragID()));
        }
        if (auto *Befund = qobject_cast<TfmBefundinformationen *>(Fenster)) {
            // The tongue rubric in view, its pick list open on the coating.
            Befund->Tabs()->setCurrentIndex(TfmBefundinformationen::TabBefragungen);
            QPlainTextEdit *Memo = Befund->RubrikMemo(RubrikZunge);
            QToolButton *Knopf = Befund->tbtnAuswahl(RubrikZunge);
            if (!Memo || !Knopf)
                return false;
            QApplication::processEvents();
            // Walks up from the memo's parent to the nearest QScrollArea and scrolls until the top
            // of the memo's parent sits at the top of the view.
            for (QWidget *W = Memo->parentWidget(); W; W = W->parentWidget())
                if (auto *Scroll = qobject_cast<QScrollArea *>(W)) {
                    // The rubric at the top, room below for the list.
                    Scroll->verticalScrollBar()->setValue(Memo->parentWidget()->y());
                    break;
                }
            QApplication::processEvents();
            QMenu *Liste = Knopf->menu();
            // popup() opens the list just below the button's bottom-left corner, given in global
            // coordinates, and returns at once, unlike exec().
            Liste->popup(Knopf->mapToGlobal(QPoint(0, Knopf->height())));
            QApplication::processEvents();
            // value(2) gives the third action, or null when the list has fewer than three actions.
            // A submenu opens only if that action has one.
            QAction *Belag = Liste->actions().value(2);
            QMenu *Unter = Belag ? Belag->menu() : nullptr;
            if (Unter) {
                // The row is marked active and its submenu is placed at the row's top-right
                // corner, as hovering would show it.
                Liste->setActiveAction(Belag);
                const QRect Zeile = Liste->actionGeometry(Belag);
                Unter->popup(Liste->mapToGlobal(Zeile.topRight()));
                QApplication::processEvents();
            }
            Ok &= SpeichereMitMenues(Haupt, {Liste, Unter}, Target.filePath(QStringLiteral("patienten-befund-zunge.png")),
                                     QStringLiteral("Auswahlliste der Rubrik Zunge"));
        } else if (auto *Therapie = qobject_cast<TfmTherapieinformationen *>(Fenster)) {
            Therapie->Tabs()->setCurrentIndex(TfmTherapieinformationen::TabAkupunktur);
            QApplication::processEvents();
            QTreeWidget *Punkte = Therapie->trvAkupunkturpunkte();
            // topLevelItem(0) is null when the tree is empty. A first top-level item that has
            // children is replaced by its first child.
            QTreeWidgetItem *Erster = Punkte->topLevelItem(0);
            if (Erster && Erster->childCount() > 0)
                Erster = Erster->child(0);
            if (Erster) {
                Punkte->setCurrentItem(Erster);
                // The click handler is called directly after making the item current, so the
                // docked point information shows the point as it would after a user's click.
                Therapie->trvAkupunkturpunkteClick(Erster);
            }
            Ok &= SpeichereBild(Haupt, Target.filePath(QStringLiteral("patienten-therapie-punktinformationen.png")),
                            QStringLiteral("Punktinformationen angedockt, Punkt %1")
                                .arg(Erster ? Erster->text(0) : QString()));
        }
    }
    Haupt.close();
    // The preview is unregistered only if this scene registered it.
    if (Vorschau)
        RegisterCatalogWindow(CW_PUNKTINFORMATIONEN, nullptr);
    return Ok;
}

static const TPraxisSzene BefundSzene("befund", SaveBefundShots);
