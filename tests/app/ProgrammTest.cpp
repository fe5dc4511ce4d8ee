// The program as main() builds it, on a copy of the delivered databases: it
// starts with every module registered, and it ends cleanly whatever windows
// are open, also twice in one process (as the monkey tool runs it).

#include "app/Programm.h"
#include "tests/app/ProgrammStart.h"
#include "tests/support/DeliveredData.h"

#include "acupuncture/PunktrechercheFenster.h"
#include "clinical/TCMDiagnostik.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "core/KeloWindowMessages.h"
#include "framework/KeloForms.h"
#include "framework/KeloTCMControls.h"
#include "knowledge/Katalog.h"
#include "shell/Anwendung.h"
#include "shell/Praxiseinrichtung.h"
#include "core/KeloOptions.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

#include <malloc.h>

namespace {

using KeloTest::DeliveredCopy;
using KeloTest::FolderOf;
using KeloTest::SettingsOf;

class Programm : public ::testing::Test
{
protected:
    static void Start(TProgramm &P) { KeloTest::StartProgramm(P); }

    // A TCM term with acupuncture points, and its name.
    static TTCMBegriffData TermWithPoints(TProgramm &P)
    {
        TADOQuery Query(&P.Daten().ADOCKeloDaten());
        Query.SetSQL(QStringLiteral("SELECT TCMBegriffsID FROM AkupunkturpunktTCMBegriffe ORDER BY 1 LIMIT 1"),
                     TSqlDialect::SQLite);
        Query.Open();
        TTCMBegriffData Data;
        Data.ID = Query.Eof() ? 0 : Query.Fields(0)->AsInteger();
        Data.Context = QStringLiteral("Begriff");
        return Data;
    }
};

TEST_F(Programm, StartsWithEveryModuleWindowRegistered)
{
    DeliveredCopy Copy;
    TProgramm P(SettingsOf(Copy), FolderOf(Copy));
    ASSERT_TRUE(P.Daten().Connected());
    Start(P);
    TfmAnwendung &Main = P.Hauptfenster();
    for (TModul Modul : {TModul::Patienten, TModul::Terminkalender, TModul::Rechnungswesen, TModul::Tutorial,
                         TModul::Theorie, TModul::Hilfe, TModul::Navigator}) {
        EXPECT_TRUE(Main.moduleAction(Modul)->isEnabled()) << TfmAnwendung::moduleCaption(Modul).toStdString();
        Main.OpenModul(Modul);
        EXPECT_NE(Main.moduleInstance(Modul), nullptr) << TfmAnwendung::moduleCaption(Modul).toStdString();
    }
    for (const char *Extra : {"actKostenarten", "actOptionen", "actTCMDiagnostik"}) {
        QAction *Action = Main.findChild<QAction *>(QString::fromLatin1(Extra));
        ASSERT_NE(Action, nullptr) << Extra;
        EXPECT_TRUE(Action->isEnabled()) << Extra;
    }
    for (int Key : {MK_TCMDIAGNOSTIKDATA, CW_PUNKTINFORMATIONEN, MK_TCMBEGRIFFDATA, MK_INFORMATIONENDATA, MK_GLIEDERUNGDATA,
                    MK_AKUPUNKTURTAFELDATA})
        EXPECT_TRUE(CatalogWindowRegistered(Key)) << Key;
    EXPECT_EQ(TfmKatalog::Instance(), &P.Katalog());
}

// A point research keeps the catalog's nodes of the terms in its grid, and a
// diagnosis window the symptoms it shows, until they are freed themselves:
// the program must not free the catalogs before them. Freed memory is
// overwritten here, so a window that read a freed node would fail at once.
TEST_F(Programm, EndsWithCatalogWindowsOpenThatHoldCatalogNodes)
{
    mallopt(M_PERTURB, 0xA5);
    const auto Restore = qScopeGuard([] { mallopt(M_PERTURB, 0); });
    DeliveredCopy Copy;
    QPointer<QWidget> Recherche, Tutorial;
    {
        TProgramm P(SettingsOf(Copy), FolderOf(Copy));
        Start(P);
        TTCMBegriffData Data = TermWithPoints(P);
        ASSERT_GT(Data.ID, 0);
        Recherche = OpenCatalogWindow(&P.Hauptfenster(), MK_TCMBEGRIFFDATA, RecordParam(&Data));
        ASSERT_NE(qobject_cast<TfmPunktrecherche *>(Recherche.data()), nullptr);
        EXPECT_GE(static_cast<TfmPunktrecherche *>(Recherche.data())->Gitter().RowCount(), 2)
            << "the term stands in the grid";
        P.Hauptfenster().OpenModul(TModul::Tutorial);
        Tutorial = P.Hauptfenster().moduleInstance(TModul::Tutorial);
        ASSERT_NE(Tutorial, nullptr);
    }
    EXPECT_TRUE(Recherche.isNull());
    EXPECT_TRUE(Tutorial.isNull());
}

TEST_F(Programm, StartsAgainAfterAnotherProgramEndedInTheSameProcess)
{
    DeliveredCopy First, Second;
    {
        TProgramm P(SettingsOf(First), FolderOf(First));
        Start(P);
        P.Hauptfenster().OpenModul(TModul::Patienten);
    }
    TProgramm P(SettingsOf(Second), FolderOf(Second));
    Start(P);
    EXPECT_EQ(TfmKatalog::Instance(), &P.Katalog());
    EXPECT_EQ(ADODatenModule(), &P.Daten());
    EXPECT_EQ(P.Daten().DataFolder(), FolderOf(Second));
    P.Hauptfenster().OpenModul(TModul::Patienten);
    EXPECT_NE(P.Hauptfenster().moduleInstance(TModul::Patienten), nullptr);
    TTCMBegriffData Data = TermWithPoints(P);
    EXPECT_NE(OpenCatalogWindow(&P.Hauptfenster(), MK_TCMBEGRIFFDATA, RecordParam(&Data)), nullptr);
}

} // namespace

// A new practice meets the assistant once the main window stands, without
// the start waiting for it; cancelling it leaves the letterhead as it was.
TEST_F(Programm, ANewPracticeMeetsTheAssistantOverTheMainWindow)
{
    DeliveredCopy Copy;
    TProgramm P(SettingsOf(Copy), FolderOf(Copy));
    Start(P);
    QPointer<TfmPraxiseinrichtung> Assistent;
    QTest::qWaitFor([&] { return bool(Assistent = P.Hauptfenster().findChild<TfmPraxiseinrichtung *>()); }, 5000);
    ASSERT_NE(Assistent, nullptr);
    EXPECT_TRUE(Assistent->isVisible());
    EXPECT_EQ(Assistent->windowModality(), Qt::WindowModal);
    EXPECT_NE(Assistent->findChild<QRadioButton *>(QStringLiteral("rbDemo")), nullptr);
    QString Absender;
    dmKeloOptions()->OptionText(QStringLiteral("Absender"), Absender);
    Assistent->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Assistent.isNull());
    QString Danach;
    dmKeloOptions()->OptionText(QStringLiteral("Absender"), Danach);
    EXPECT_EQ(Danach, Absender);
}
