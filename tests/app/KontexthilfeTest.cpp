// F1 in the program as main() builds it: every window class that has a help
// page is opened, and F1 pressed on each of its controls opens a page of the
// help outline, its own page from its own controls.

#include "app/Programm.h"
#include "tests/app/ProgrammStart.h"
#include "tests/support/DeliveredData.h"

#include "appointments/ICalendarDialog.h"
#include "billing/Kostenarten.h"
#include "billing/Mahnlauf.h"
#include "billing/RechnungsExport.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "core/KeloWindowMessages.h"
#include "core/MessageDialog.h"
#include "framework/KeloForms.h"
#include "framework/KeloTCMControls.h"
#include "knowledge/Katalog.h"
#include "shell/Anwendung.h"
#include "search/VisibleSelection.h"
#include "shell/Datensicherungsdialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

using KeloTest::DeliveredCopy;
using KeloTest::FolderOf;
using KeloTest::SettingsOf;

// Stands in for the help page: records the page it is asked to show.
class THilfeZeuge : public TKeloForm
{
public:
    THilfeZeuge(QWidget *Owner, QList<int> &Seiten) : TKeloForm(Owner), FSeiten(Seiten) {}

protected:
    void DoShowObject(TMessage &M) override
    {
        if (M.Msg == WM_DATAMESSAGE && MessageKey(M.WParam) == MK_GLIEDERUNGSKNOTEN)
            FSeiten << static_cast<int>(M.LParam);
    }

private:
    QList<int> &FSeiten;
};

QSet<int> HelpOutline(TProgramm &P)
{
    TADOQuery Query(&P.Daten().ADOCKeloDaten());
    Query.SetSQL(QStringLiteral("SELECT HilfegliederungsID FROM Hilfegliederung"), TSqlDialect::SQLite);
    Query.Open();
    QSet<int> Keys;
    for (; !Query.Eof(); Query.Next())
        Keys << Query.Fields(0)->AsInteger();
    return Keys;
}

// The page a window names for itself, or its class's registered one.
int OwnPage(const QWidget *Window)
{
    const int Own = Window->property("HelpContext").toInt();
    return Own > 0 ? Own : TfmAnwendung::RegisteredHelpContext(Window->metaObject());
}

class Kontexthilfe : public ::testing::Test
{
protected:
    static void Start(TProgramm &P) { KeloTest::StartProgramm(P); }

    // Presses F1 on Control as the user does, with Control focused; the
    // pages asked for meanwhile, or nothing when Control takes no focus.
    static std::optional<QList<int>> PressF1(QWidget *Control, QList<int> &Seiten)
    {
        QApplication::setActiveWindow(Control->window());
        // A help page just closed may still be handing the activation back.
        QApplication::processEvents();
        Control->setFocus(Qt::OtherFocusReason);
        // A window may hand its focus on to a control inside it, as after a
        // click into it.
        QWidget *Fokus = QApplication::focusWidget();
        if (!Fokus || (Fokus != Control && !Control->isAncestorOf(Fokus)))
            return std::nullopt;
        const qsizetype Vorher = Seiten.size();
        QTest::keyClick(Fokus, Qt::Key_F1);
        return Seiten.mid(Vorher);
    }
};

TEST_F(Kontexthilfe, F1OpensAHelpPageInEveryControlOfEveryWindowWithOneAndItsOwnPageFromItsOwnControls)
{
    DeliveredCopy Copy;
    TProgramm P(SettingsOf(Copy), FolderOf(Copy));
    ASSERT_TRUE(P.Daten().Connected());
    Start(P);
    TfmAnwendung &Main = P.Hauptfenster();
    // Leaving a field may ask something (a record to store, an appointment
    // to make); the walk declines.
    const TMessageDialogHandler Vorher =
        SetMessageDialogHandler([](const QString &, TMsgDlgType, TMsgDlgButtons, int) { return int(mrNo); });
    const auto Zurueck = qScopeGuard([Vorher] { SetMessageDialogHandler(Vorher); });
    QList<int> Seiten;
    std::vector<QPointer<QWidget>> Hilfeseiten;
    Main.SetHelpPageFactory([&](QWidget *Owner) -> QWidget * {
        auto *Seite = new THilfeZeuge(Owner, Seiten);
        Seite->setWindowFlag(Qt::Tool);
        Hilfeseiten.emplace_back(Seite);
        return Seite;
    });
    const QSet<int> Umriss = HelpOutline(P);
    ASSERT_FALSE(Umriss.isEmpty());

    // A patient, so that the patient window shows its pages with their windows.
    {
        TADOQuery Patient(&P.Daten().ADOCKeloDaten());
        Patient.SetSQL(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES ('Meier', 'Anna')"),
                       TSqlDialect::SQLite);
        Patient.ExecSQL();
    }
    // Every module, the windows the catalog trees open, and the dialogs.
    for (TModul Modul : {TModul::Patienten, TModul::Terminkalender, TModul::Rechnungswesen, TModul::Tutorial,
                         TModul::Theorie, TModul::Hilfe, TModul::Navigator})
        Main.OpenModul(Modul);
    TADOQuery Begriff(&P.Daten().ADOCKeloDaten());
    Begriff.SetSQL(QStringLiteral("SELECT TCMBegriffsID FROM AkupunkturpunktTCMBegriffe ORDER BY 1 LIMIT 1"), TSqlDialect::SQLite);
    Begriff.Open();
    TTCMBegriffData Data;
    Data.ID = Begriff.Fields(0)->AsInteger();
    Data.Context = QStringLiteral("Begriff");
    OpenCatalogWindow(&Main, MK_TCMBEGRIFFDATA, RecordParam(&Data));
    TGliederungData Gliederung;
    Gliederung.Params = &Data.ID;
    Gliederung.ParamCount = 1;
    Gliederung.Context = Data.Context;
    OpenCatalogWindow(&Main, MK_GLIEDERUNGDATA, RecordParam(&Gliederung));
    if (QAction *Diagnostik = Main.findChild<QAction *>(QStringLiteral("actTCMDiagnostik")))
        Diagnostik->trigger();
    std::vector<std::unique_ptr<QWidget>> Dialoge;
    Dialoge.emplace_back(new TfmKostenarten(&Main));
    Dialoge.emplace_back(new TfmRechnungsExport(P.Daten(), &Main));
    Dialoge.emplace_back(new TfmMahnlauf(P.Daten(), {}, &Main));
    Dialoge.emplace_back(new TfmKalenderExportDlg(&Main, QDate::currentDate(), QDate::currentDate(), 0));
    Dialoge.emplace_back(new TfmDatensicherung(P.Daten().DataFolder(), SettingsOf(Copy), &Main));
    for (const auto &Dialog : Dialoge)
        Dialog->show();
    P.Katalog().show();
    QApplication::processEvents();

    QSet<const QMetaObject *> Gesehen;
    QSet<QWidget *> Gewandert;
    int Gedrueckt = 0;
    // The windows with a page that show now and were not walked yet: F1 on
    // each of their controls.
    const auto Wandern = [&] {
        QList<QWidget *> Fenster;
        for (QWidget *Widget : QApplication::allWidgets()) {
            if (!Widget->isVisible() || dynamic_cast<THilfeZeuge *>(Widget) || Gewandert.contains(Widget))
                continue;
            const bool Klasse = TfmAnwendung::RegisteredHelpContext(Widget->metaObject()) > 0;
            if (Klasse || (Widget->isWindow() && Widget->property("HelpContext").toInt() > 0) ||
                (qobject_cast<TKeloForm *>(Widget) && OwnPage(Widget) > 0))
                Fenster << Widget;
        }
        for (QWidget *Window : std::as_const(Fenster)) {
            Gewandert << Window;
            for (const QMetaObject *Meta = Window->metaObject(); Meta; Meta = Meta->superClass())
                Gesehen << Meta;
            // The main window's controls are those of the windows inside it.
            if (Window == &Main)
                continue;
            const int Eigene = OwnPage(Window);
            bool EigeneGesehen = false;
            for (QWidget *Control : Window->findChildren<QWidget *>()) {
                if (!Control->isVisible() || !Control->isEnabled() || !(Control->focusPolicy() & Qt::TabFocus))
                    continue;
                const std::optional<QList<int>> Geoeffnet = PressF1(Control, Seiten);
                if (!Geoeffnet)
                    continue;
                ++Gedrueckt;
                ASSERT_EQ(Geoeffnet->size(), 1) << "F1 on " << Control->metaObject()->className() << " "
                                                << Control->objectName().toStdString() << " in "
                                                << Window->metaObject()->className();
                EXPECT_TRUE(Umriss.contains(Geoeffnet->first())) << Geoeffnet->first();
                EigeneGesehen = EigeneGesehen || Geoeffnet->first() == Eigene;
                for (const QPointer<QWidget> &Seite : Hilfeseiten)
                    delete Seite.data();
                Hilfeseiten.clear();
            }
            // A window without a control to focus (the navigator's links, an
            // invoice window with nothing to edit): F1 with the window itself
            // focused, as after a click into it.
            if (!EigeneGesehen) {
                const Qt::FocusPolicy Eigen = Window->focusPolicy();
                Window->setFocusPolicy(Qt::StrongFocus);
                // The activation handed back by the help page just closed
                // may take the focus once more: a second try.
                std::optional<QList<int>> Geoeffnet = PressF1(Window, Seiten);
                if (!Geoeffnet)
                    Geoeffnet = PressF1(Window, Seiten);
                if (Geoeffnet)
                    EigeneGesehen = *Geoeffnet == QList<int>{Eigene};
                Window->setFocusPolicy(Eigen);
                for (const QPointer<QWidget> &Seite : Hilfeseiten)
                    delete Seite.data();
                Hilfeseiten.clear();
            }
            EXPECT_TRUE(EigeneGesehen) << Window->metaObject()->className() << " "
                                       << Window->objectName().toStdString() << ": page " << Eigene
                                       << " not opened from any of its controls";
        }
    };
    Wandern();
    // The windows on the other pages of the module windows.
    // Every page of every page control, the pages it lies on in front.
    for (QTabWidget *Reiter : Main.findChildren<QTabWidget *>())
        for (int Seite = 0; Seite < Reiter->count(); ++Seite)
            if (Reiter->isTabVisible(Seite) && Reiter->isTabEnabled(Seite)) {
                ShowSearchedControl(Reiter->widget(Seite));
                QApplication::processEvents();
                Wandern();
            }
    for (const auto &[Klasse, Seite] : TfmAnwendung::RegisteredHelpContexts()) {
        EXPECT_TRUE(Umriss.contains(Seite)) << Klasse->className() << " names page " << Seite;
        EXPECT_TRUE(Gesehen.contains(Klasse)) << Klasse->className() << " was not opened here";
    }
    EXPECT_GT(Gedrueckt, 50);
}

// A click into the empty area of a document window focuses none of its
// controls; F1 still helps with that window.
TEST_F(Kontexthilfe, F1WithNothingFocusedInTheActiveDocumentWindowOpensItsPage)
{
    DeliveredCopy Copy;
    TProgramm P(SettingsOf(Copy), FolderOf(Copy));
    Start(P);
    TfmAnwendung &Main = P.Hauptfenster();
    QList<int> Seiten;
    Main.SetHelpPageFactory([&](QWidget *Owner) -> QWidget * { return new THilfeZeuge(Owner, Seiten); });
    Main.OpenModul(TModul::Patienten);
    QWidget *Patienten = Main.moduleInstance(TModul::Patienten);
    ASSERT_NE(Patienten, nullptr);
    auto *Rahmen = qobject_cast<QMdiSubWindow *>(Patienten->parentWidget());
    ASSERT_NE(Rahmen, nullptr);
    Main.mdiArea()->setActiveSubWindow(Rahmen);
    QApplication::setActiveWindow(&Main);
    Main.setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &Main, Qt::Key_F1);
    EXPECT_EQ(Seiten, QList<int>{10});
    Rahmen->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Rahmen, Qt::Key_F1);
    EXPECT_EQ(Seiten, (QList<int>{10, 10}));
}

} // namespace
