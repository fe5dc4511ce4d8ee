// The module windows a practitioner left open come back at the next start of
// the program on the page and the record they showed, from the real settings
// file the first run wrote; a record gone since falls back to the first. And
// a module window never opens smaller than its controls need, at every
// display size.

#include "app/Programm.h"
#include "tests/app/ProgrammStart.h"
#include "tests/support/CaseNames.h"
#include "tests/support/DeliveredData.h"

#include "appointments/Termine.h"
#include "appointments/Terminplanung.h"
#include "billing/Forderungen.h"
#include "billing/Rechnungen.h"
#include "billing/Rechnungsbaum.h"
#include "billing/Rechnungswesen.h"
#include "clinical/Patienten.h"
#include "clinical/Patientendaten.h"
#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"
#include "framework/KeloComCtrls.h"
#include "framework/KeloDBDatum.h"
#include "framework/KeloToolWindows.h"
#include "knowledge/Katalog.h"
#include "knowledge/Seitenmodul.h"
#include "knowledge/TCMInformationen.h"
#include "knowledge/Tutorial.h"
#include "shell/Anwendung.h"
#include "tools/demodata/DemoCatalog.h"
#include "tools/demodata/DemoPracticeGenerator.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using KeloTest::DeliveredCopy;

// A practice with patients, appointments and invoices on a copy of the
// delivered databases, and the settings file beside it.
class TPraxis
{
public:
    TPraxis()
    {
        TADOConnection Daten, Sprache;
        Daten.Open(QDir(FCopy.Folder()).filePath(QStringLiteral("KeloData.db")));
        Sprache.Open(QDir(FCopy.Folder()).filePath(QStringLiteral("DEU/KeloLng.db")));
        TDemoOptions Optionen;
        Optionen.seed = 11;
        Optionen.patients = 30;
        Optionen.start = QDate::currentDate().addMonths(-11);
        TDemoPracticeGenerator(Daten, TDemoCatalog::read(Daten, Sprache), Optionen).run();
    }
    QString Settings() const { return QDir(FCopy.Folder()).filePath(QStringLiteral("Kelo.ini")); }
    QString Folder() const { return FCopy.Folder() + QLatin1Char('/'); }

private:
    DeliveredCopy FCopy;
};

// Shows the main window and waits until the catalogs are loaded and the
// windows that wait for them are open.
void Start(TProgramm &P)
{
    KeloTest::StartProgramm(P, {1280, 800}, TModul::Tutorial);
    QCoreApplication::processEvents();
}

// Ends the program as the user does: the main window closes.
void Quit(TProgramm &P)
{
    P.Hauptfenster().close();
    QCoreApplication::processEvents();
}

template <typename TForm>
TForm *Modul(TProgramm &P, TModul Modul)
{
    return qobject_cast<TForm *>(P.Hauptfenster().moduleInstance(Modul));
}

// The accounting tree builds a letter's patients and a patient's invoices
// when they are opened: the search opens them from the end.
QTreeWidgetItem *LastInvoiceBelow(QTreeWidgetItem *Item)
{
    if (Rechnungsbaum::Art(Item) == Rechnungsbaum::Rechnung)
        return Item;
    Item->setExpanded(true);
    for (int i = Item->childCount() - 1; i >= 0; --i)
        if (QTreeWidgetItem *Found = LastInvoiceBelow(Item->child(i)))
            return Found;
    return nullptr;
}

QTreeWidgetItem *LastInvoice(QTreeWidget *Tree)
{
    for (int i = Tree->topLevelItemCount() - 1; i >= 0; --i)
        if (QTreeWidgetItem *Found = LastInvoiceBelow(Tree->topLevelItem(i)))
            return Found;
    return nullptr;
}

// The key of a contents node that is not the first one.
int LaterNode(TfmSeitenmodul &Window)
{
    QTreeWidget *Tree = Window.Verzeichnis();
    QTreeWidgetItem *Last = nullptr;
    for (QTreeWidgetItemIterator It(Tree); *It; ++It)
        Last = *It;
    if (!Last || Last == Tree->topLevelItem(0))
        return 0;
    Window.Verzeichnis()->setCurrentItem(Last);
    return Window.SelectedKey();
}

struct TGezeigt
{
    int PatientenID = 0;
    int PatientenSeite = 0;
    int RechnungsID = 0;
    int RechnungswesenSeite = 0;
    TTermineStates Ansicht = vsInvalid;
    int Theorie = 0;
    int Hilfe = 0;
};

TEST(FensterWieder, ReopenAfterARestartOnTheirPageAndRecord)
{
    TPraxis Praxis;
    TGezeigt Vorher;
    {
        TProgramm P(Praxis.Settings(), Praxis.Folder());
        ASSERT_TRUE(P.Daten().Connected());
        Start(P);
        TfmAnwendung &Main = P.Hauptfenster();
        for (TModul M : {TModul::Patienten, TModul::Rechnungswesen, TModul::Terminkalender, TModul::Theorie, TModul::Hilfe})
            Main.OpenModul(M);
        QCoreApplication::processEvents();

        auto *Patienten = Modul<TfmPatienten>(P, TModul::Patienten);
        ASSERT_NE(Patienten, nullptr);
        QTreeWidget *Baum = Patienten->PatientenTree();
        ASSERT_GT(Baum->topLevelItemCount(), 2);
        QTreeWidgetItem *Letzte = Baum->topLevelItem(Baum->topLevelItemCount() - 1);
        ASSERT_GT(Letzte->childCount(), 0);
        QTreeWidgetItem *Knoten = Letzte->child(Letzte->childCount() - 1);
        const int ErsterPatient = Patienten->PatientenID();
        Baum->setCurrentItem(Knoten);
        QCoreApplication::processEvents();
        Vorher.PatientenID = Patienten->PatientenID();
        ASSERT_NE(Vorher.PatientenID, ErsterPatient) << "a patient other than the first is shown";
        Patienten->Seiten()->setCurrentIndex(2);
        Vorher.PatientenSeite = Patienten->Seiten()->currentIndex();

        auto *Rechnungswesen = Modul<TfmRechnungswesen>(P, TModul::Rechnungswesen);
        ASSERT_NE(Rechnungswesen, nullptr);
        Rechnungswesen->SetAuswahl(Rechnungsbaum::TAuswahl::Offene);
        QTreeWidgetItem *Rechnung = LastInvoice(Rechnungswesen->Baum());
        ASSERT_NE(Rechnung, nullptr) << "the practice has open invoices";
        Rechnungswesen->SelectTreeNode(Rechnung);
        Vorher.RechnungsID = Rechnungswesen->RechnungsID();
        Rechnungswesen->Seiten()->setCurrentIndex(Rechnungswesen->Seiten()->count() - 1);
        Vorher.RechnungswesenSeite = Rechnungswesen->Seiten()->currentIndex();

        auto *Terminplanung = Modul<TfmTerminplanung>(P, TModul::Terminkalender);
        ASSERT_NE(Terminplanung, nullptr);
        Terminplanung->Termine()->SetView(vsWeekly);
        Vorher.Ansicht = Terminplanung->Termine()->View();

        auto *Theorie = Modul<TfmSeitenmodul>(P, TModul::Theorie);
        auto *Hilfe = Modul<TfmSeitenmodul>(P, TModul::Hilfe);
        ASSERT_NE(Theorie, nullptr);
        ASSERT_NE(Hilfe, nullptr);
        Vorher.Theorie = LaterNode(*Theorie);
        Vorher.Hilfe = LaterNode(*Hilfe);
        Quit(P);
    }
    ASSERT_GT(Vorher.PatientenID, 0);
    ASSERT_EQ(Vorher.PatientenSeite, 2);
    ASSERT_GT(Vorher.RechnungsID, 0);
    ASSERT_GT(Vorher.RechnungswesenSeite, 0);
    ASSERT_GT(Vorher.Theorie, 0);
    ASSERT_GT(Vorher.Hilfe, 0);

    TProgramm P(Praxis.Settings(), Praxis.Folder());
    Start(P);
    auto *Patienten = Modul<TfmPatienten>(P, TModul::Patienten);
    auto *Rechnungswesen = Modul<TfmRechnungswesen>(P, TModul::Rechnungswesen);
    auto *Terminplanung = Modul<TfmTerminplanung>(P, TModul::Terminkalender);
    auto *Theorie = Modul<TfmSeitenmodul>(P, TModul::Theorie);
    auto *Hilfe = Modul<TfmSeitenmodul>(P, TModul::Hilfe);
    ASSERT_NE(Patienten, nullptr) << "the patient window was open at the end";
    ASSERT_NE(Rechnungswesen, nullptr);
    ASSERT_NE(Terminplanung, nullptr);
    ASSERT_NE(Theorie, nullptr);
    ASSERT_NE(Hilfe, nullptr);
    EXPECT_EQ(Patienten->PatientenID(), Vorher.PatientenID);
    EXPECT_EQ(Patienten->Seiten()->currentIndex(), Vorher.PatientenSeite);
    EXPECT_EQ(Rechnungswesen->Auswahl(), Rechnungsbaum::TAuswahl::Offene);
    EXPECT_EQ(Rechnungswesen->RechnungsID(), Vorher.RechnungsID);
    EXPECT_EQ(Rechnungsbaum::Schluessel(Rechnungswesen->Baum()->currentItem()), Vorher.RechnungsID);
    EXPECT_EQ(Rechnungswesen->Seiten()->currentIndex(), Vorher.RechnungswesenSeite);
    EXPECT_EQ(Terminplanung->Termine()->View(), vsWeekly);
    EXPECT_EQ(Theorie->SelectedKey(), Vorher.Theorie);
    EXPECT_EQ(Hilfe->SelectedKey(), Vorher.Hilfe);
}

TEST(FensterWieder, ARecordGoneSinceFallsBackToTheFirst)
{
    TPraxis Praxis;
    QString Patientenschluessel, Rechnungsschluessel, Theorieschluessel;
    int ErsterPatient = 0;
    {
        TProgramm P(Praxis.Settings(), Praxis.Folder());
        Start(P);
        for (TModul M : {TModul::Patienten, TModul::Rechnungswesen, TModul::Theorie})
            P.Hauptfenster().OpenModul(M);
        QCoreApplication::processEvents();
        auto *Patienten = Modul<TfmPatienten>(P, TModul::Patienten);
        ASSERT_NE(Patienten, nullptr);
        ErsterPatient = Patienten->PatientenID();
        Patientenschluessel = Patienten->SettingsKey();
        Rechnungsschluessel = Modul<TfmRechnungswesen>(P, TModul::Rechnungswesen)->SettingsKey();
        Theorieschluessel = Modul<TfmSeitenmodul>(P, TModul::Theorie)->SettingsKey();
        Quit(P);
    }
    ASSERT_GT(ErsterPatient, 0);
    {
        // Records deleted since the last run: the file names keys no longer there.
        TStdRegistry Registry(Praxis.Settings());
        for (const QString &Key : {Patientenschluessel, Rechnungsschluessel, Theorieschluessel}) {
            ASSERT_TRUE(Registry.OpenKey(Key, false)) << Key.toStdString();
            for (const char *Name : {"PatientenID", "RechnungsID", "Knoten"})
                Registry.WriteInteger(QString::fromLatin1(Name), 987654);
            Registry.WriteInteger(QStringLiteral("Seite"), 99);
        }
    }
    TProgramm P(Praxis.Settings(), Praxis.Folder());
    Start(P);
    auto *Patienten = Modul<TfmPatienten>(P, TModul::Patienten);
    auto *Rechnungswesen = Modul<TfmRechnungswesen>(P, TModul::Rechnungswesen);
    auto *Theorie = Modul<TfmSeitenmodul>(P, TModul::Theorie);
    ASSERT_NE(Patienten, nullptr);
    ASSERT_NE(Rechnungswesen, nullptr);
    ASSERT_NE(Theorie, nullptr);
    EXPECT_EQ(Patienten->PatientenID(), ErsterPatient);
    EXPECT_EQ(Patienten->Seiten()->currentIndex(), 0);
    ASSERT_GT(Rechnungswesen->Baum()->topLevelItemCount(), 0);
    EXPECT_EQ(Rechnungswesen->Baum()->currentItem(), Rechnungswesen->Baum()->topLevelItem(0));
    EXPECT_EQ(Rechnungswesen->Seiten()->currentIndex(), 0);
    EXPECT_EQ(Theorie->Verzeichnis()->currentItem(), Theorie->Verzeichnis()->topLevelItem(0));
}

// The main window reopens a module when its window wrote "Aktiv" at the end:
// it must look under the key the window writes.
TEST(FensterWieder, TheMainWindowReadsAktivWhereEachModuleWindowWritesIt)
{
    TPraxis Praxis;
    TProgramm P(Praxis.Settings(), Praxis.Folder());
    Start(P);
    TfmAnwendung &Main = P.Hauptfenster();
    for (TModul M : {TModul::Patienten, TModul::Terminkalender, TModul::Rechnungswesen, TModul::Tutorial,
                     TModul::Theorie, TModul::Hilfe, TModul::Navigator}) {
        Main.OpenModul(M);
        auto *Host = dynamic_cast<THostForm *>(Main.moduleInstance(M));
        ASSERT_NE(Host, nullptr) << TfmAnwendung::moduleCaption(M).toStdString();
        EXPECT_EQ(Host->SettingsKey(), TfmAnwendung::activeSettingsKey(M));
    }
}

// At its first opening every module window is at least as large as its
// controls need, at every display size.
class FensterGroesse : public ::testing::TestWithParam<int>
{
};

TEST_P(FensterGroesse, ModuleWindowsOpenNoSmallerThanTheirControlsNeed)
{
    TPraxis Praxis;
    {
        TStdRegistry Registry(Praxis.Settings());
        Registry.OpenKey(QStringLiteral("Voreinstellungen\\Tipps und Darstellung"), true);
        Registry.WriteInteger(QStringLiteral("Komponenten"), GetParam());
    }
    TProgramm P(Praxis.Settings(), Praxis.Folder());
    Start(P);
    TfmAnwendung &Main = P.Hauptfenster();
    for (TModul M : {TModul::Patienten, TModul::Terminkalender, TModul::Rechnungswesen, TModul::Tutorial,
                     TModul::Theorie, TModul::Hilfe}) {
        Main.OpenModul(M);
        QCoreApplication::processEvents();
        QWidget *Window = Main.moduleInstance(M);
        ASSERT_NE(Window, nullptr);
        auto *Frame = qobject_cast<QMdiSubWindow *>(Window->parentWidget());
        ASSERT_NE(Frame, nullptr);
        const QSize Need = Frame->minimumSizeHint();
        EXPECT_GE(Frame->width(), Need.width()) << TfmAnwendung::moduleCaption(M).toStdString();
        EXPECT_GE(Frame->height(), Need.height()) << TfmAnwendung::moduleCaption(M).toStdString();
        Window->close();
        QCoreApplication::processEvents();
    }
}

std::string GroessenName(const ::testing::TestParamInfo<int> &Info)
{
    static const char *Namen[] = {"", "Klein", "Mittel", "Gross"};
    return Namen[Info.param];
}

INSTANTIATE_TEST_SUITE_P(Anzeigegroessen, FensterGroesse, ::testing::Values(1, 2, 3), GroessenName);

// In the smallest main window a practice uses (1024 × 720) beside the docked
// navigator, every module window, maximised, fits the document area at every
// display size: its controls need no more than the area gives, so nothing
// scrolls sideways and nothing is cut at the window's edge.
class KleinerArbeitsbereich : public ::testing::TestWithParam<int>
{
protected:
    void Oeffnen(TProgramm &P)
    {
        KeloTest::StartProgramm(P, {1024, 720}, TModul::Tutorial);
        P.Hauptfenster().SetDisplaySize(GetParam(), true);
        QCoreApplication::processEvents();
    }
    // Opens the module maximised in the document area; its frame.
    QMdiSubWindow *Maximiert(TProgramm &P, TModul M)
    {
        TfmAnwendung &Main = P.Hauptfenster();
        Main.OpenModul(M);
        QCoreApplication::processEvents();
        QWidget *Window = Main.moduleInstance(M);
        auto *Frame = Window ? qobject_cast<QMdiSubWindow *>(Window->parentWidget()) : nullptr;
        if (Frame) {
            Frame->showMaximized();
            QCoreApplication::processEvents();
        }
        return Frame;
    }
    // Opens the program in the size and the patient window maximised in it.
    TfmPatienten *Patientenfenster(TProgramm &P)
    {
        Oeffnen(P);
        QMdiSubWindow *Frame = Maximiert(P, TModul::Patienten);
        auto *Fenster = Frame ? qobject_cast<TfmPatienten *>(Frame->widget()) : nullptr;
        if (!Fenster)
            ADD_FAILURE() << "the patient window did not open maximised";
        return Fenster;
    }
    TPraxis Praxis;
};

TEST_P(KleinerArbeitsbereich, EveryModuleWindowNeedsNoMoreThanTheDocumentArea)
{
    TProgramm P(Praxis.Settings(), Praxis.Folder());
    Oeffnen(P);
    TfmAnwendung &Main = P.Hauptfenster();
    for (TModul M : {TModul::Patienten, TModul::Terminkalender, TModul::Rechnungswesen, TModul::Tutorial,
                     TModul::Theorie, TModul::Hilfe}) {
        QMdiSubWindow *Frame = Maximiert(P, M);
        ASSERT_NE(Frame, nullptr) << TfmAnwendung::moduleCaption(M).toStdString();
        const QSize Raum = Main.mdiArea()->viewport()->size();
        const QSize Need = Frame->minimumSizeHint();
        EXPECT_LE(Need.width(), Raum.width()) << TfmAnwendung::moduleCaption(M).toStdString();
        EXPECT_LE(Need.height(), Raum.height()) << TfmAnwendung::moduleCaption(M).toStdString();
        EXPECT_FALSE(Main.mdiArea()->horizontalScrollBar()->isVisible()) << TfmAnwendung::moduleCaption(M).toStdString();
    }
}

// The accounting on either page: nothing scrolls sideways, the docked
// invoice keeps the room its labels need beside the narrowed tree panel, and
// where the chart does not fit beside the tables it stands below them.
TEST_P(KleinerArbeitsbereich, TheAccountingScrollsNeverSidewaysOnEitherPage)
{
    TProgramm P(Praxis.Settings(), Praxis.Folder());
    Oeffnen(P);
    TfmAnwendung &Main = P.Hauptfenster();
    QMdiSubWindow *Frame = Maximiert(P, TModul::Rechnungswesen);
    ASSERT_NE(Frame, nullptr);
    auto *Fenster = qobject_cast<TfmRechnungswesen *>(Frame->widget());
    ASSERT_NE(Fenster, nullptr);
    auto *Rechnung = Fenster->findChild<TfmRechnungen *>();
    ASSERT_NE(Rechnung, nullptr);
    EXPECT_GE(Rechnung->width(), Rechnung->MindestBreite()) << "the invoice form is cut";
    // Every date of the invoice (the reminders' too) shows whole beside its
    // clear and calendar buttons, whether a date is there or not yet.
    for (TKeloDBDateEdit *Feld : Rechnung->findChildren<TKeloDBDateEdit *>()) {
        int Knopf = 0;
        for (const QToolButton *B : Feld->findChildren<QToolButton *>())
            Knopf = std::max(Knopf, B->width());
        const int Rahmen = 2 * Feld->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Feld);
        const int Noetig = QFontMetrics(Feld->font()).horizontalAdvance(QStringLiteral("28.12.2000")) +
                           int(Feld->actions().size()) * Knopf + Rahmen + 4;
        EXPECT_GE(Feld->width(), Noetig) << Feld->objectName().toStdString() << " cuts its date";
    }
    for (int Seite = 0; Seite < Fenster->Seiten()->count(); ++Seite) {
        Fenster->Seiten()->setCurrentIndex(Seite);
        QCoreApplication::processEvents();
        EXPECT_FALSE(Main.mdiArea()->horizontalScrollBar()->isVisible()) << "page " << Seite;
        EXPECT_LE(Frame->width(), Main.mdiArea()->viewport()->width()) << "page " << Seite;
    }
    auto *Forderungen = Fenster->findChild<TForderungsuebersicht *>();
    ASSERT_NE(Forderungen, nullptr);
    for (QWidget *Teil : {static_cast<QWidget *>(Forderungen->Alter()), static_cast<QWidget *>(Forderungen->Stufen()),
                          static_cast<QWidget *>(Forderungen->Diagramm())}) {
        const QRect Platz(Teil->mapTo(Forderungen, QPoint(0, 0)), Teil->size());
        EXPECT_LE(Platz.right(), Forderungen->width()) << Teil->objectName().toStdString() << " is cut at the right";
        EXPECT_GE(Teil->width(), Teil->minimumSizeHint().width()) << Teil->objectName().toStdString();
    }
    const QRect Tabellen(Forderungen->Alter()->mapTo(Forderungen, QPoint(0, 0)), Forderungen->Alter()->size());
    const QRect Diagramm(Forderungen->Diagramm()->mapTo(Forderungen, QPoint(0, 0)), Forderungen->Diagramm()->size());
    if (Forderungen->DiagrammDaneben())
        EXPECT_GT(Diagramm.left(), Tabellen.right());
    else
        EXPECT_GT(Diagramm.top(), Tabellen.bottom());
}

// The patient's record beside the tree: the birth date and the gender show
// their whole text in the font of the display size, and the record's tab row
// shows every tab.
TEST_P(KleinerArbeitsbereich, ThePatientRecordShowsItsBirthDateAndGenderWhole)
{
    TProgramm P(Praxis.Settings(), Praxis.Folder());
    TfmPatienten *Fenster = Patientenfenster(P);
    ASSERT_NE(Fenster, nullptr);
    TfmPatientendaten *Daten = Fenster->GetPatientendaten();
    ASSERT_NE(Daten, nullptr);
    for (const char *Name : {"Geburtsdatum", "dtpGeburtsdatum"}) {
        auto *Feld = Daten->findChild<QLineEdit *>(QString::fromLatin1(Name));
        ASSERT_NE(Feld, nullptr) << Name;
        ASSERT_FALSE(Feld->text().isEmpty()) << Name;
        // The text's own advance, the side buttons (the calendar) and the frame.
        int Knoepfe = 0;
        for (QToolButton *Knopf : Feld->findChildren<QToolButton *>())
            if (Knopf->isVisible())
                Knoepfe += Knopf->width();
        const int Rahmen = 2 * Feld->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Feld);
        EXPECT_GE(Feld->width(), QFontMetrics(Feld->font()).horizontalAdvance(Feld->text()) + Knoepfe + Rahmen + 4)
            << Name << " \"" << Feld->text().toStdString() << "\" is cut";
    }
    for (const char *Name : {"rbmaennlich", "rbweiblich"}) {
        auto *Knopf = Daten->findChild<QRadioButton *>(QString::fromLatin1(Name));
        ASSERT_NE(Knopf, nullptr) << Name;
        const QString Text = QString(Knopf->text()).remove(QLatin1Char('&'));
        EXPECT_GE(Knopf->width(), Knopf->sizeHint().width()) << Name << " is cut";
        EXPECT_GT(Knopf->width(), QFontMetrics(Knopf->font()).horizontalAdvance(Text)) << Name << " is cut";
    }
    auto *Reiter = Daten->findChild<QTabWidget *>(QStringLiteral("tabsPatientendaten"));
    ASSERT_NE(Reiter, nullptr);
    QTabBar *Leiste = Reiter->tabBar();
    const QRect Letzter = Leiste->tabRect(Leiste->count() - 1);
    EXPECT_LE(Letzter.right(), Leiste->width()) << "the last tab lies behind the scroll buttons";
    QWidget *Frame = Fenster->parentWidget();
    EXPECT_LE(Daten->mapTo(Frame, QPoint(Daten->width(), 0)).x(), Frame->width()) << "the record reaches past the window";
}

// The calendar in every view: the view tabs show every tab without scroll
// arrows, the month panel stands whole beside or below the appointments
// without overlapping them, the grid draws in the display size's font and
// every day header fits its column; nothing scrolls sideways.
TEST_P(KleinerArbeitsbereich, TheCalendarShowsItsTabsMonthAndHeadersWhole)
{
    TProgramm P(Praxis.Settings(), Praxis.Folder());
    Oeffnen(P);
    TfmAnwendung &Main = P.Hauptfenster();
    QMdiSubWindow *Frame = Maximiert(P, TModul::Terminkalender);
    ASSERT_NE(Frame, nullptr);
    auto *Planung = qobject_cast<TfmTerminplanung *>(Frame->widget());
    ASSERT_NE(Planung, nullptr);
    TfmTermine *Termine = Planung->Termine();
    ASSERT_NE(Termine, nullptr);
    QTabBar *Reiter = Termine->tabsAnsicht;
    static const int Punkte[] = {0, 8, 11, 14};
    for (int Ansicht = 0; Ansicht < Reiter->count(); ++Ansicht) {
        const std::string Name = Reiter->tabText(Ansicht).toStdString();
        Reiter->setCurrentIndex(Ansicht);
        QCoreApplication::processEvents();
        EXPECT_FALSE(Main.mdiArea()->horizontalScrollBar()->isVisible()) << Name;
        EXPECT_LE(Frame->width(), Main.mdiArea()->viewport()->width()) << Name;
        for (QToolButton *Pfeil : Reiter->findChildren<QToolButton *>())
            EXPECT_FALSE(Pfeil->isVisible()) << Name << ": the view tabs scroll";
        EXPECT_LE(Reiter->tabRect(Reiter->count() - 1).right(), Reiter->width()) << Name << ": the last tab is cut";
        for (int I = 0; I < Reiter->count(); ++I)
            EXPECT_GE(Reiter->tabRect(I).width(), Reiter->fontMetrics().horizontalAdvance(Reiter->tabText(I)))
                << Name << ": \"" << Reiter->tabText(I).toStdString() << "\" is cut";
        // The month panel: whole, inside the window, clear of the appointments.
        QWidget *Monat = Planung->Monatsbereich();
        const QRect MonatRect(Monat->mapTo(Planung, QPoint(0, 0)), Monat->size());
        const QRect TermineRect(Termine->mapTo(Planung, QPoint(0, 0)), Termine->size());
        EXPECT_TRUE(Planung->rect().contains(MonatRect)) << Name << ": the month panel reaches past the window";
        EXPECT_FALSE(MonatRect.intersects(TermineRect)) << Name;
        QWidget *Kalender = Planung->Kalender();
        EXPECT_GE(Kalender->width(), Kalender->minimumSizeHint().width()) << Name << ": the month is cut";
        EXPECT_GE(Kalender->height(), Kalender->minimumSizeHint().height()) << Name << ": the month is cut";
        EXPECT_GE(Termine->width(), Termine->minimumSizeHint().width()) << Name;
        TTimerGrid *Grid = Termine->sgTerminuebersicht;
        EXPECT_EQ(Grid->font().pointSize(), Punkte[GetParam()]) << Name << ": the grid's font";
        EXPECT_GT(Grid->minimumHeight(), 0) << Name;
        EXPECT_GE(Grid->height(), Grid->minimumHeight()) << Name << ": the grid is squeezed below the headers and the first slots";
        if (TDVObjects *DV = Termine->View() == vsMonthly ? nullptr : Termine->DVObjects()) {
            const QFontMetrics Masse(Grid->font());
            for (int Col = 1; Col <= DV->DayColumns(); ++Col) {
                const QString Kopf = DV->Tageskopf(Col);
                EXPECT_LE(Masse.horizontalAdvance(Kopf), Grid->ColWidth(Col) - 2)
                    << Name << ": \"" << Kopf.toStdString() << "\" is cut";
            }
            // Beside the month the days keep at least their short names.
            if (Planung->MonatDaneben()) {
                EXPECT_LE(DV->Kopfform(), 1) << Name << ": \"" << DV->Tageskopf(1).toStdString() << "\" beside the month";
            }
        }
    }
}

// Every tool bar in sight inside the window shows all its tools: a bar too
// narrow for them shows its extension button "»" and hides the rest.
void ExpectNoToolBehindTheOverflow(QWidget *Fenster, const std::string &Wo)
{
    for (QToolBar *Leiste : Fenster->findChildren<QToolBar *>()) {
        if (!Leiste->isVisible())
            continue;
        const auto *Weiter = Leiste->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        EXPECT_FALSE(Weiter && Weiter->isVisible())
            << Wo << ": " << Leiste->objectName().toStdString() << " hides tools behind \"»\"";
        const QRect Platz(Leiste->mapTo(Fenster, QPoint(0, 0)), Leiste->size());
        EXPECT_TRUE(Fenster->rect().contains(Platz)) << Wo << ": " << Leiste->objectName().toStdString() << " is cut";
    }
}

// The record's navigator and edit buttons all in sight, and the patient
// tree beside the record wide enough for a usual "Nachname, Vorname".
TEST_P(KleinerArbeitsbereich, ThePatientWindowShowsEveryToolAndWholeNames)
{
    TProgramm P(Praxis.Settings(), Praxis.Folder());
    TfmPatienten *Fenster = Patientenfenster(P);
    ASSERT_NE(Fenster, nullptr);
    ExpectNoToolBehindTheOverflow(Fenster, "Patienten");
    TfmPatientendaten *Daten = Fenster->GetPatientendaten();
    ASSERT_NE(Daten, nullptr);
    for (const char *Name : {"btnErster", "btnVorheriger", "btnNaechster", "btnLetzter", "btnEinfuegen", "btnSpeichern",
                             "btnAbbrechen", "btnLoeschen"}) {
        auto *Aktion = Daten->findChild<QAction *>(QString::fromLatin1(Name));
        ASSERT_NE(Aktion, nullptr) << Name;
        QWidget *Knopf = nullptr;
        for (QObject *Teil : Aktion->associatedObjects())
            if (auto *W = qobject_cast<QToolButton *>(Teil))
                Knopf = W;
        ASSERT_NE(Knopf, nullptr) << Name;
        EXPECT_TRUE(Knopf->isVisible()) << Name << " is out of sight";
        const QRect Platz(Knopf->mapTo(Fenster, QPoint(0, 0)), Knopf->size());
        EXPECT_TRUE(Fenster->rect().contains(Platz)) << Name << " is cut at the window's edge";
    }
    auto *Baum = Fenster->findChild<QTreeWidget *>(QStringLiteral("trvPatienten"));
    ASSERT_NE(Baum, nullptr);
    ASSERT_GT(Baum->topLevelItemCount(), 0);
    QTreeWidgetItem *Gruppe = Baum->topLevelItem(0);
    Gruppe->setExpanded(true);
    QCoreApplication::processEvents();
    ASSERT_GT(Gruppe->childCount(), 0);
    const QFontMetrics Masse(Baum->font());
    const int Bild = Baum->iconSize().isValid() ? Baum->iconSize().width()
                                                : Baum->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, Baum);
    // A usual name as the practice's own patients show it, and the longest
    // of theirs that is no longer than it.
    QStringList Namen{QStringLiteral("Hoffmann, Katharina")};
    for (int I = 0; I < Gruppe->childCount(); ++I)
        if (Gruppe->child(I)->text(0).size() <= Namen.first().size())
            Namen << Gruppe->child(I)->text(0);
    // Where the document area has no room for a usual name beside the
    // record, the record keeps no more than its minimum and the tree has
    // all the rest. So also with the divider pushed as far left as it goes.
    auto *Akte = Fenster->findChild<QWidget *>(QStringLiteral("Daten_1"));
    ASSERT_NE(Akte, nullptr);
    auto *Teiler = qobject_cast<QSplitter *>(Akte->parentWidget());
    ASSERT_NE(Teiler, nullptr);
    for (const char *Wann : {"as opened", "with the divider pushed left"}) {
        if (std::string(Wann) != "as opened") {
            const QList<int> Teile = Teiler->sizes();
            Teiler->setSizes({1, Teile[0] + Teile[1] - 1});
            QCoreApplication::processEvents();
        }
        const bool AkteAmMinimum = Akte->width() <= Akte->minimumSizeHint().width();
        const int Links = Baum->visualItemRect(Gruppe->child(0)).left();
        for (const QString &Name : Namen)
            EXPECT_TRUE(Links + Bild + Masse.horizontalAdvance(Name) <= Baum->viewport()->width() || AkteAmMinimum)
                << Wann << ": \"" << Name.toStdString() << "\" is cut short in the patient tree beside a record "
                << Akte->width() << " px wide, needing " << Akte->minimumSizeHint().width();
    }
}

// Both tool rows of the accounting's management pane and the bars of every
// page docked beside it show every tool.
TEST_P(KleinerArbeitsbereich, TheAccountingShowsEveryToolOnEveryPage)
{
    TProgramm P(Praxis.Settings(), Praxis.Folder());
    Oeffnen(P);
    QMdiSubWindow *Frame = Maximiert(P, TModul::Rechnungswesen);
    ASSERT_NE(Frame, nullptr);
    auto *Fenster = qobject_cast<TfmRechnungswesen *>(Frame->widget());
    ASSERT_NE(Fenster, nullptr);
    // An open invoice in the form, so that its tools are all there.
    Fenster->SetAuswahl(Rechnungsbaum::TAuswahl::Offene);
    QTreeWidgetItem *Rechnung = LastInvoice(Fenster->Baum());
    ASSERT_NE(Rechnung, nullptr) << "the practice has open invoices";
    Fenster->SelectTreeNode(Rechnung);
    QCoreApplication::processEvents();
    for (int Seite = 0; Seite < Fenster->Seiten()->count(); ++Seite) {
        Fenster->Seiten()->setCurrentIndex(Seite);
        QCoreApplication::processEvents();
        const std::string Name = Fenster->Seiten()->tabText(Seite).toStdString();
        ExpectNoToolBehindTheOverflow(Fenster, Name);
        if (Fenster->Seiten()->currentWidget() != Fenster->Verwaltung()->parentWidget()->parentWidget())
            continue;
        // Each page docked beside the tree and each page of the invoice form.
        QList<QTabWidget *> Reiter{Fenster->Verwaltung()};
        Reiter << Fenster->Verwaltung()->findChildren<QTabWidget *>();
        for (QTabWidget *Seiten : Reiter)
            for (int Teil = 0; Teil < Seiten->count(); ++Teil) {
                Seiten->setCurrentIndex(Teil);
                QCoreApplication::processEvents();
                ExpectNoToolBehindTheOverflow(Fenster, Name + " › " + Seiten->tabText(Teil).toStdString());
            }
    }
    // The invoice's items: every column's title whole, the grid scrolls
    // sideways rather than cutting one.
    auto *Gitter = Fenster->findChild<QTableView *>(QStringLiteral("Positionen"));
    ASSERT_NE(Gitter, nullptr);
    Fenster->Seiten()->setCurrentIndex(0);
    for (QWidget *Teil = Gitter; Teil && Teil != Fenster; Teil = Teil->parentWidget())
        if (auto *Seiten = qobject_cast<QTabWidget *>(Teil->parentWidget() ? Teil->parentWidget()->parentWidget() : nullptr))
            if (Seiten->indexOf(Teil) >= 0)
                Seiten->setCurrentWidget(Teil);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Gitter->isVisible()) << "the items page is not in front";
    QHeaderView *Kopf = Gitter->horizontalHeader();
    for (int Spalte = 0; Spalte < Gitter->model()->columnCount(); ++Spalte) {
        if (Gitter->isColumnHidden(Spalte))
            continue;
        const QString Titel = Gitter->model()->headerData(Spalte, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_GE(Kopf->sectionSize(Spalte), Kopf->fontMetrics().horizontalAdvance(Titel))
            << "the items' column \"" << Titel.toStdString() << "\" is cut";
    }
}

// Whether a row of tabs shows every tab: no scroll arrows and the last tab
// inside the row; a tab narrower than its caption says its whole caption
// in its tip.
void ExpectEveryTabShown(const QTabBar *Reiter, const QStringList &Ganz, const std::string &Wo)
{
    for (const QToolButton *Pfeil : Reiter->findChildren<QToolButton *>())
        EXPECT_FALSE(Pfeil->isVisible()) << Wo << ": the tabs scroll";
    EXPECT_LE(Reiter->tabRect(Reiter->count() - 1).right(), Reiter->width() - 1) << Wo << ": the last tab is cut";
    for (int I = 0; I < Reiter->count(); ++I)
        if (Reiter->tabRect(I).width() < Reiter->fontMetrics().horizontalAdvance(Reiter->tabText(I))) {
            EXPECT_EQ(Reiter->tabToolTip(I), Ganz.value(I)) << Wo << ": \"" << Reiter->tabText(I).toStdString()
                                                             << "\" is cut and does not say its whole caption";
        }
}

// How wide a tree's viewport must be for Text in a row of the level of
// Item: from the row's left edge (the branch marks and indents before it),
// the picture and the text in the tree's font.
int NoetigeBreite(const QTreeWidget *Baum, const QTreeWidgetItem *Item, const QString &Text)
{
    const int Bild = Baum->iconSize().isValid() ? Baum->iconSize().width()
                                                : Baum->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, Baum);
    return Baum->visualItemRect(Item).left() + Bild + 8 + QFontMetrics(Baum->font()).horizontalAdvance(Text);
}

// At every display size the patient tree beside the record shows a usual
// "Nachname, Vorname" whole: the record gives way by setting its birth
// dates under each other and narrowing its tab row, and still cuts nothing
// (every label, both dates, both genders; a narrowed tab names its page
// whole in its tip).
TEST_P(KleinerArbeitsbereich, ThePatientTreeShowsAUsualNameBesideAWholeRecord)
{
    TProgramm P(Praxis.Settings(), Praxis.Folder());
    TfmPatienten *Fenster = Patientenfenster(P);
    ASSERT_NE(Fenster, nullptr);
    auto *Baum = Fenster->findChild<QTreeWidget *>(QStringLiteral("trvPatienten"));
    ASSERT_NE(Baum, nullptr);
    ASSERT_GT(Baum->topLevelItemCount(), 0);
    QTreeWidgetItem *Gruppe = Baum->topLevelItem(0);
    Gruppe->setExpanded(true);
    QCoreApplication::processEvents();
    ASSERT_GT(Gruppe->childCount(), 0);
    TfmPatientendaten *Daten = Fenster->GetPatientendaten();
    ASSERT_NE(Daten, nullptr);
    const QString Name = QStringLiteral("Hoffmann, Katharina");
    auto *Reiter = Daten->findChild<QTabWidget *>(QStringLiteral("tabsPatientendaten"));
    ASSERT_NE(Reiter, nullptr);
    auto *Akte = Fenster->findChild<QWidget *>(QStringLiteral("Daten_1"));
    ASSERT_NE(Akte, nullptr);
    auto *Teiler = qobject_cast<QSplitter *>(Akte->parentWidget());
    ASSERT_NE(Teiler, nullptr);
    // As opened, and with the record as narrow as the user can drag it.
    for (const std::string Wann : {"as opened: ", "with the divider pushed right: "}) {
        if (Wann != "as opened: ") {
            const QList<int> Teile = Teiler->sizes();
            Teiler->setSizes({Teile[0] + Teile[1] - 1, 1});
            QCoreApplication::processEvents();
        }
        EXPECT_GE(Baum->viewport()->width(), NoetigeBreite(Baum, Gruppe->child(0), Name))
            << Wann << "\"" << Name.toStdString() << "\" is cut short beside a record needing "
            << Daten->minimumSizeHint().width();
        EXPECT_GE(Daten->width(), Daten->minimumSizeHint().width()) << Wann << "the record is squeezed";
        const QStringList Ganz{QStringLiteral("Anschrift"), QStringLiteral("Kontakt"), QStringLiteral("Krankenkasse"),
                               QStringLiteral("Sonstiges")};
        ExpectEveryTabShown(Reiter->tabBar(), Ganz, Wann + "record");
        // Where the record has the room, the whole captions.
        if (Wann == "as opened: " && GetParam() == 1)
            for (int I = 0; I < Reiter->count(); ++I) {
                EXPECT_EQ(Reiter->tabText(I), Ganz.value(I)) << "shortened in a record " << Reiter->width() << " px wide";
            }
        // At the larger sizes the tree gives up what a usual name leaves
        // over, so that each tab reads whole or in its short form, never
        // cut off to "Ansc…".
        if (Wann == "as opened: ") {
            const QStringList Kurz{QStringLiteral("Anschrift"), QStringLiteral("Kontakt"), QStringLiteral("Kasse"),
                                   QStringLiteral("Sonst.")};
            QTabBar *Leiste = Reiter->tabBar();
            const int Raum = Leiste->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, Leiste);
            for (int I = 0; I < Leiste->count(); ++I) {
                const QString Text = Leiste->tabText(I);
                EXPECT_TRUE(Text == Ganz.value(I) || Text == Kurz.value(I))
                    << "tab " << I << " reads \"" << Text.toStdString() << "\"";
                EXPECT_GE(Leiste->tabRect(I).width(), Leiste->fontMetrics().horizontalAdvance(Text) + Raum)
                    << "\"" << Text.toStdString() << "\" is cut short in a record " << Reiter->width()
                    << " px wide beside a tree " << Baum->width() << " px wide needing "
                    << Baum->minimumSizeHint().width();
            }
        }
        for (int Seite = 0; Seite < Reiter->count(); ++Seite) {
            Reiter->setCurrentIndex(Seite);
            QCoreApplication::processEvents();
            const std::string Wo = Wann + "page " + std::to_string(Seite) + ": ";
            QWidget *Blatt = Reiter->currentWidget();
            for (const QLabel *Beschriftung : Blatt->findChildren<QLabel *>())
                if (Beschriftung->isVisible()) {
                    EXPECT_GE(Beschriftung->width(), Beschriftung->sizeHint().width())
                        << Wo << "\"" << Beschriftung->text().toStdString() << "\" is cut";
                }
            for (const QRadioButton *Knopf : Blatt->findChildren<QRadioButton *>())
                if (Knopf->isVisible()) {
                    EXPECT_GE(Knopf->width(), Knopf->sizeHint().width()) << Wo << Knopf->objectName().toStdString() << " is cut";
                }
            for (QWidget *Feld : Blatt->findChildren<QWidget *>()) {
                if (!Feld->isVisible())
                    continue;
                const QRect Platz(Feld->mapTo(Blatt, QPoint(0, 0)), Feld->size());
                EXPECT_LE(Platz.right(), Blatt->width() - 1) << Wo << Feld->objectName().toStdString() << " reaches past the page";
            }
        }
        Reiter->setCurrentIndex(0);
        QCoreApplication::processEvents();
        // Both dates whole beside their buttons, neither over the other.
        QRect Vorher;
        for (const char *Feldname : {"Geburtsdatum", "dtpGeburtsdatum"}) {
            auto *Feld = Daten->findChild<QLineEdit *>(QString::fromLatin1(Feldname));
            ASSERT_NE(Feld, nullptr) << Feldname;
            int Knoepfe = 0;
            for (QToolButton *Knopf : Feld->findChildren<QToolButton *>())
                if (Knopf->isVisible())
                    Knoepfe += Knopf->width();
            const int Rahmen = 2 * Feld->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Feld);
            EXPECT_GE(Feld->width(), QFontMetrics(Feld->font()).horizontalAdvance(QStringLiteral("28.12.2000")) +
                                         Knoepfe + Rahmen + 4)
                << Wann << Feldname << " is cut";
            EXPECT_GE(Feld->height(), Feld->minimumSizeHint().height()) << Wann << Feldname << " is squeezed in height";
            const QRect Platz(Feld->mapTo(Daten, QPoint(0, 0)), Feld->size());
            EXPECT_FALSE(Platz.intersects(Vorher)) << Wann << Feldname << " lies over the other date";
            Vorher = Platz;
        }
        // The row of the dates is as high as they stand: the street below clear of them.
        auto *Strasse = Daten->findChild<QLineEdit *>(QStringLiteral("Strasse"));
        ASSERT_NE(Strasse, nullptr);
        EXPECT_GT(Strasse->mapTo(Daten, QPoint(0, 0)).y(), Vorher.bottom()) << Wann << "the street lies over the dates";
    }
}

// Dragged to any width, the record shows both gender buttons whole: beside
// their label where the row has room, else under it. Just above the width
// where the row went under its label, "männlich" lost up to the form's
// spacing at its end.
TEST_P(KleinerArbeitsbereich, TheGenderButtonsStayWholeAtEveryWidthOfTheRecord)
{
    TProgramm P(Praxis.Settings(), Praxis.Folder());
    TfmPatienten *Fenster = Patientenfenster(P);
    ASSERT_NE(Fenster, nullptr);
    TfmPatientendaten *Daten = Fenster->GetPatientendaten();
    ASSERT_NE(Daten, nullptr);
    auto *Akte = Fenster->findChild<QWidget *>(QStringLiteral("Daten_1"));
    ASSERT_NE(Akte, nullptr);
    auto *Teiler = qobject_cast<QSplitter *>(Akte->parentWidget());
    ASSERT_NE(Teiler, nullptr);
    QList<QRadioButton *> Knoepfe;
    for (const char *Name : {"rbmaennlich", "rbweiblich"}) {
        auto *Knopf = Daten->findChild<QRadioButton *>(QString::fromLatin1(Name));
        ASSERT_NE(Knopf, nullptr) << Name;
        Knoepfe << Knopf;
    }
    // From the record's least width on, pixel by pixel, as far as a
    // usual divider drag goes.
    const int Gesamt = Teiler->sizes().value(0) + Teiler->sizes().value(1);
    const int Ab = Akte->minimumSizeHint().width();
    for (int Breite = Ab; Breite <= std::min(Gesamt, Ab + 160); ++Breite) {
        Teiler->setSizes({Gesamt - Breite, Breite});
        QCoreApplication::processEvents();
        for (const QRadioButton *Knopf : Knoepfe)
            if (Knopf->width() < Knopf->sizeHint().width()) {
                ADD_FAILURE() << Knopf->text().toStdString() << " is cut to " << Knopf->width() << " of "
                              << Knopf->sizeHint().width() << " px in a record " << Akte->width() << " px wide";
                return;
            }
    }
}

// The tutorial on each of its pages, with each docked window in front: the
// window keeps the width its controls need (the chart's tool row stands
// whole instead of its buttons running into each other) and the tree panel
// gives way; the TCM information shows all its tabs, shortened where the
// whole captions do not fit; nothing scrolls sideways.
TEST_P(KleinerArbeitsbereich, TheTutorialKeepsEveryDockedWindowWhole)
{
    TProgramm P(Praxis.Settings(), Praxis.Folder());
    Oeffnen(P);
    TfmAnwendung &Main = P.Hauptfenster();
    QMdiSubWindow *Frame = Maximiert(P, TModul::Tutorial);
    ASSERT_NE(Frame, nullptr);
    auto *Tutorial = qobject_cast<TfmTutorial *>(Frame->widget());
    ASSERT_NE(Tutorial, nullptr);
    int Geprueft = 0;
    auto Pruefen = [&](const std::string &Wann) {
        for (int Index = TfmTutorial::DiTCMInformationen; Index <= TfmTutorial::DiTCMDiagnostik; ++Index) {
            TDockForm *Dock = Tutorial->DockForm(Index);
            if (!Dock)
                continue;
            auto *Host = qobject_cast<THostPageControl *>(Dock->DockHost());
            ASSERT_NE(Host, nullptr);
            const std::string Name = Dock->BaseCaption().toStdString();
            for (int Seite = 0; Seite < Tutorial->pgcForm->count(); ++Seite)
                if (Tutorial->pgcForm->widget(Seite)->isAncestorOf(Host))
                    Tutorial->pgcForm->setCurrentIndex(Seite);
            Host->setCurrentWidget(Dock);
            QCoreApplication::processEvents();
            ++Geprueft;
            EXPECT_FALSE(Main.mdiArea()->horizontalScrollBar()->isVisible()) << Wann << Name;
            EXPECT_LE(Frame->width(), Main.mdiArea()->viewport()->width()) << Wann << Name;
            EXPECT_GE(Dock->width(), Dock->minimumSizeHint().width()) << Wann << Name << " is squeezed below what its controls need";
            // The tree panel gives way only as far as the docked window needs.
            if (auto *Teiler = qobject_cast<QSplitter *>(Host->parentWidget())) {
                const QWidget *Baum = Teiler->widget(1 - Teiler->indexOf(Host));
                const int Rest = Teiler->width() - Teiler->handleWidth() - Host->minimumSizeHint().width();
                EXPECT_GE(Baum->width(), std::min(Host->PanelWidth(), Rest) - 1)
                    << Wann << Name << ": the tree panel is narrower than the docked window needs";
            }
            // The catalog buttons' pictures in the display size's icon size.
            const QSize Symbol = BilderModule()->ApplicationImages().IconSize();
            for (const QToolButton *Knopf : Dock->findChildren<QToolButton *>())
                if (Knopf->objectName().startsWith(QLatin1String("tbtnLK")))
                    if (auto *Leiste = qobject_cast<const QToolBar *>(Knopf->parentWidget())) {
                        EXPECT_EQ(Knopf->icon().actualSize(Leiste->iconSize()), Symbol)
                            << Wann << Name << ": " << Knopf->objectName().toStdString();
                    }
            // The row naming the docked windows narrows its tabs instead of
            // scrolling; a cut tab names its window whole in its tip.
            THostTabBar *Reihe = Host->HostTabBar();
            const QRect Letzter = Reihe->tabRect(Reihe->count() - 1);
            EXPECT_LE(Letzter.right(), Reihe->width()) << Wann << Name << ": the docked windows' tabs scroll";
            for (int I = 0; I < Reihe->count(); ++I)
                if (Reihe->ShownText(I) != Reihe->tabText(I)) {
                    EXPECT_EQ(Reihe->tabToolTip(I), Reihe->tabText(I))
                        << Wann << Name << ": \"" << Reihe->tabText(I).toStdString() << "\" is cut without a tip";
                }
            if (auto *Informationen = qobject_cast<TfmTCMInformationen *>(Dock))
                ExpectEveryTabShown(Informationen->tabsTCMInformationen,
                                    {QStringLiteral("Symptome"), QStringLiteral("Ursachen"),
                                     QStringLiteral("Therapiehinweise"), QStringLiteral("Wurzel und Zweig"),
                                     QStringLiteral("Punktkombination"), QStringLiteral("Notiz")},
                                    Wann + Name);
        }
    };
    Pruefen("opened: ");
    // Opened at another size and switched to this one while open, as the
    // user does: the window follows.
    Main.SetDisplaySize(GetParam() == 1 ? 3 : 1, true);
    QCoreApplication::processEvents();
    Main.SetDisplaySize(GetParam(), true);
    QCoreApplication::processEvents();
    Pruefen("switched: ");
    // Opened at another size, switched before its other pages were ever shown.
    Tutorial->close();
    QCoreApplication::processEvents();
    Main.SetDisplaySize(GetParam() == 1 ? 3 : 1, true);
    QCoreApplication::processEvents();
    Frame = Maximiert(P, TModul::Tutorial);
    ASSERT_NE(Frame, nullptr);
    Tutorial = qobject_cast<TfmTutorial *>(Frame->widget());
    ASSERT_NE(Tutorial, nullptr);
    Main.SetDisplaySize(GetParam(), true);
    QCoreApplication::processEvents();
    Pruefen("opened at another size: ");
    EXPECT_GE(Geprueft, 9);
}

// The tutorial's trees, open while the display size changes, take the
// pictures of the new size, as every other tree does.
TEST_P(KleinerArbeitsbereich, TheTutorialTreesFollowTheDisplaySize)
{
    TProgramm P(Praxis.Settings(), Praxis.Folder());
    Oeffnen(P);
    TfmAnwendung &Main = P.Hauptfenster();
    QMdiSubWindow *Frame = Maximiert(P, TModul::Tutorial);
    ASSERT_NE(Frame, nullptr);
    auto *Tutorial = qobject_cast<TfmTutorial *>(Frame->widget());
    ASSERT_NE(Tutorial, nullptr);
    for (int Groesse : {GetParam() == 3 ? 1 : 3, GetParam()}) {
        Main.SetDisplaySize(Groesse, true);
        QCoreApplication::processEvents();
        const QSize Symbol = BilderModule()->ViewImages().IconSize();
        for (int Seite = 0; Seite < 3; ++Seite) {
            TAVLTreeView *Baum = Tutorial->Tree(Seite);
            const std::string Name = Baum->objectName().toStdString();
            EXPECT_EQ(Baum->iconSize().width(), Symbol.width()) << Name << " after the change to size " << Groesse;
            ASSERT_GT(Baum->topLevelItemCount(), 0) << Name;
            // The pictures themselves, not only the room for them.
            const QIcon Bild = Baum->topLevelItem(0)->icon(0);
            ASSERT_FALSE(Bild.isNull()) << Name;
            EXPECT_EQ(Bild.actualSize(QSize(256, 256)).width(), Symbol.width())
                << Name << ": its nodes' pictures after the change to size " << Groesse;
        }
    }
}

// The tutorial's TCM catalog beside each of its docked windows shows a
// usual entry whole: the docked windows give way down to what their
// controls need, the tree keeps the room of a usual term.
TEST_P(KleinerArbeitsbereich, TheTutorialTreeShowsAUsualTermBesideEachDockedWindow)
{
    TProgramm P(Praxis.Settings(), Praxis.Folder());
    Oeffnen(P);
    QMdiSubWindow *Frame = Maximiert(P, TModul::Tutorial);
    ASSERT_NE(Frame, nullptr);
    auto *Tutorial = qobject_cast<TfmTutorial *>(Frame->widget());
    ASSERT_NE(Tutorial, nullptr);
    Tutorial->pgcForm->setCurrentIndex(0);
    TAVLTreeView *Baum = Tutorial->Tree(0);
    ASSERT_GT(Baum->topLevelItemCount(), 0);
    QTreeWidgetItem *Gruppe = Baum->topLevelItem(0);
    Gruppe->setExpanded(true);
    QCoreApplication::processEvents();
    ASSERT_GT(Gruppe->childCount(), 0);
    const QString Begriff = QStringLiteral("Blut-Mangel");
    for (int Index : {TfmTutorial::DiTCMInformationen, TfmTutorial::DiTCMTafel, TfmTutorial::DiPunktrecherche}) {
        TDockForm *Dock = Tutorial->DockForm(Index);
        ASSERT_NE(Dock, nullptr);
        auto *Host = qobject_cast<THostPageControl *>(Dock->DockHost());
        ASSERT_NE(Host, nullptr);
        Host->setCurrentWidget(Dock);
        QCoreApplication::processEvents();
        const std::string Name = Dock->BaseCaption().toStdString();
        EXPECT_GE(Baum->viewport()->width(), NoetigeBreite(Baum, Gruppe->child(0), Begriff))
            << Name << ": \"" << Begriff.toStdString() << "\" is cut beside a docked window needing "
            << Host->minimumSizeHint().width();
        // Nor can the user drag the divider over it.
        if (auto *Teiler = qobject_cast<QSplitter *>(Host->parentWidget())) {
            const QList<int> Vorher = Teiler->sizes();
            const int Baumseite = 1 - Teiler->indexOf(Host);
            QList<int> Geschoben = Vorher;
            Geschoben[Baumseite] = 1;
            Geschoben[1 - Baumseite] = Vorher[0] + Vorher[1] - 1;
            Teiler->setSizes(Geschoben);
            QCoreApplication::processEvents();
            EXPECT_GE(Baum->viewport()->width(), NoetigeBreite(Baum, Gruppe->child(0), Begriff))
                << Name << ": \"" << Begriff.toStdString() << "\" is cut with the divider pushed to the tree";
            Teiler->setSizes(Vorher);
            QCoreApplication::processEvents();
        }
        EXPECT_GE(Dock->width(), Dock->minimumSizeHint().width()) << Name << " is squeezed below what its controls need";
        EXPECT_LE(Frame->width(), P.Hauptfenster().mdiArea()->viewport()->width()) << Name;
        ExpectNoToolBehindTheOverflow(Dock, Name);
    }
}

// The theory's contents, in the window cascaded with three others and
// maximised, show a usual chapter title on one line instead of a word per
// line: the window is never narrower than that needs.
TEST_P(KleinerArbeitsbereich, TheTheoryContentsShowAUsualTitleOnOneLine)
{
    TProgramm P(Praxis.Settings(), Praxis.Folder());
    Oeffnen(P);
    TfmAnwendung &Main = P.Hauptfenster();
    for (TModul M : {TModul::Patienten, TModul::Terminkalender, TModul::Rechnungswesen, TModul::Theorie})
        Main.OpenModul(M);
    QCoreApplication::processEvents();
    auto *Theorie = qobject_cast<TfmSeitenmodul *>(Main.moduleInstance(TModul::Theorie));
    ASSERT_NE(Theorie, nullptr);
    auto *Frame = qobject_cast<QMdiSubWindow *>(Theorie->parentWidget());
    ASSERT_NE(Frame, nullptr);
    QTreeWidget *Baum = Theorie->Verzeichnis();
    ASSERT_GT(Baum->topLevelItemCount(), 0);
    QTreeWidgetItem *Buch = Baum->topLevelItem(0);
    Buch->setExpanded(true);
    const QString Titel = QStringLiteral("Fünf Wandlungsphasen");
    for (const char *Wie : {"actUeberlappend", "maximised"}) {
        if (std::string(Wie) == "maximised")
            Frame->showMaximized();
        else
            Main.action(QString::fromLatin1(Wie))->trigger();
        QCoreApplication::processEvents();
        ASSERT_GT(Buch->childCount(), 0);
        EXPECT_GE(Baum->viewport()->width(), NoetigeBreite(Baum, Buch->child(0), Titel))
            << Wie << ": \"" << Titel.toStdString() << "\" wraps in a window " << Frame->width() << " px wide, its page needing "
            << Theorie->PageWindow()->minimumSizeHint().width();
        EXPECT_GE(Frame->width(), Frame->minimumSizeHint().width()) << Wie;
        EXPECT_LE(Frame->geometry().right(), Main.mdiArea()->viewport()->width() - 1) << Wie;
        // The page beside it gives way without hiding its tools.
        ExpectNoToolBehindTheOverflow(Theorie, Wie);
    }
}

// The catalog window, opened for each catalog as the tool windows' catalog
// buttons open it: it lies inside the main window's work area (its trees
// scroll) and is never smaller than its controls need.
TEST_P(KleinerArbeitsbereich, TheCatalogWindowFitsTheWorkArea)
{
    TProgramm P(Praxis.Settings(), Praxis.Folder());
    Oeffnen(P);
    TfmKatalog &Katalog = P.Katalog();
    const QRect Bereich = KeloToolWindows::WorkArea(&P.Hauptfenster());
    for (TCatalogState State : {TCatalogState::csTCMDiagnosen, TCatalogState::csSymptome,
                                TCatalogState::csAkupunkturpunkte}) {
        Katalog.PrepareModal(State, nullptr);
        Katalog.show();
        QCoreApplication::processEvents();
        const std::string Name = std::to_string(static_cast<int>(State));
        EXPECT_TRUE(Bereich.contains(Katalog.frameGeometry()))
            << "catalog " << Name << " at " << Katalog.frameGeometry().top() << ".." << Katalog.frameGeometry().bottom()
            << " outside the work area " << Bereich.top() << ".." << Bereich.bottom();
        EXPECT_GE(Katalog.width(), Katalog.minimumSizeHint().width()) << Name;
        EXPECT_GE(Katalog.height(), Katalog.minimumSizeHint().height()) << Name;
        Katalog.hide();
        QCoreApplication::processEvents();
    }
}

INSTANTIATE_TEST_SUITE_P(Anzeigegroessen, KleinerArbeitsbereich, ::testing::Values(1, 2, 3), GroessenName);

// "Fenster › Nebeneinander", "Untereinander" and "Überlappend" with four
// module windows open, in the smallest main window a practice uses and in a
// full HD one, at every display size: every window's frame lies inside the
// document area's visible part, none smaller than its controls need, and the
// area never scrolls.
struct TAnordnenFall
{
    QSize Hauptfenster;
    int Komponenten;
};

void PrintTo(const TAnordnenFall &Fall, std::ostream *Out)
{
    static const char *Namen[] = {"", "Klein", "Mittel", "Gross"};
    *Out << Fall.Hauptfenster.width() << "x" << Fall.Hauptfenster.height() << " " << Namen[Fall.Komponenten];
}

class Anordnen : public ::testing::TestWithParam<TAnordnenFall>
{
protected:
    TPraxis Praxis;
};

TEST_P(Anordnen, EveryWindowStaysInsideTheDocumentArea)
{
    const TAnordnenFall &Fall = GetParam();
    TProgramm P(Praxis.Settings(), Praxis.Folder());
    KeloTest::StartProgramm(P, Fall.Hauptfenster, TModul::Tutorial);
    TfmAnwendung &Main = P.Hauptfenster();
    Main.SetDisplaySize(Fall.Komponenten, true);
    for (TModul M : {TModul::Patienten, TModul::Terminkalender, TModul::Rechnungswesen, TModul::Theorie})
        Main.OpenModul(M);
    QCoreApplication::processEvents();
    QMdiArea *Bereich = Main.mdiArea();
    for (const char *Befehl : {"actNebeneinander", "actUntereinander", "actUeberlappend"}) {
        Main.action(QString::fromLatin1(Befehl))->trigger();
        QCoreApplication::processEvents();
        const QRect Sichtbar = Bereich->viewport()->rect();
        int Gezeigt = 0;
        for (QMdiSubWindow *Rahmen : Bereich->subWindowList()) {
            if (!Rahmen->isVisible() || Rahmen->isMinimized())
                continue;
            ++Gezeigt;
            const std::string Name = Rahmen->windowTitle().toStdString();
            EXPECT_TRUE(Sichtbar.contains(Rahmen->geometry()))
                << Befehl << ": " << Name << " reaches outside the document area";
            EXPECT_GE(Rahmen->width(), Rahmen->minimumSizeHint().width()) << Befehl << ": " << Name;
            EXPECT_GE(Rahmen->height(), Rahmen->minimumSizeHint().height()) << Befehl << ": " << Name;
        }
        EXPECT_GE(Gezeigt, 4) << Befehl;
        EXPECT_FALSE(Bereich->horizontalScrollBar()->isVisible()) << Befehl;
        EXPECT_FALSE(Bereich->verticalScrollBar()->isVisible()) << Befehl;
    }
    Main.close();
    QCoreApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(Hauptfenster, Anordnen,
                         ::testing::Values(TAnordnenFall{{1024, 720}, 1}, TAnordnenFall{{1024, 720}, 2},
                                           TAnordnenFall{{1024, 720}, 3}, TAnordnenFall{{1920, 1080}, 1},
                                           TAnordnenFall{{1920, 1080}, 2}, TAnordnenFall{{1920, 1080}, 3}),
                         KeloTest::PrintedName());

} // namespace
