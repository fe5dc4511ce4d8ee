// Ear points in the therapy window, over the delivered point catalog: chosen
// like body points, stored with their needling method, and shown again under
// their group when the treatment is opened anew.
#include "clinical/Therapieinformationen.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/KeloMessages.h"
#include "framework/KeloVarAVLTree.h"
#include "knowledge/Katalog.h"
#include "tests/support/DeliveredData.h"

#include <QMap>
#include <QTabBar>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

class EarTherapy : public ::testing::Test
{
protected:
    // Members initialize in declaration order, Copy, Daten, Katalog, so the copied folder exists
    // before the data module opens its ini file, and the module exists before the catalog that
    // reads through it.
    EarTherapy()
        : Daten(Copy.Folder() + QStringLiteral("/KeloProfessional.ini"), Copy.Folder()), Katalog(&Daten)
    {
        Katalog.LoadCatalogs();
        // WaitFor blocks until the point catalog is loaded, before it is handed to the window
        // class for every therapy window.
        Katalog.GetKatalog(TCatalogState::csAkupunkturpunkte).WaitFor();
        TfmTherapieinformationen::SetPunktkatalog(&Katalog.GetKatalog(TCatalogState::csAkupunkturpunkte));
    }
    // The catalog is held by the window class, not by one window; clearing it keeps later tests
    // from reaching this fixture's destroyed catalog.
    ~EarTherapy() override { TfmTherapieinformationen::SetPunktkatalog(nullptr); }

    void SetUp() override
    {
        // Keys maps each point's coding, such as "TF4" or "He 7", to its PunktID, read through the
        // ADOCKeloLng connection rather than the practice data.
        TADOQuery Codes(&Daten.ADOCKeloLng());
        Codes.SetSQL(QStringLiteral("SELECT PunktID, Kodierung FROM Akupunkturpunktangaben"));
        Codes.Open();
        for (Codes.First(); !Codes.Eof(); Codes.Next())
            Keys.insert(Codes.Fields(1)->AsString(), Codes.Fields(0)->AsInteger());
        Exec(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES ('Ohrmann', 'Olga')"));
        Patient = Scalar(QStringLiteral("SELECT Max(PatientenID) FROM Patienten"));
        // The appointment runs 10:00 to 10:30 on 14.12.2026: the date columns hold the day at
        // midnight and the time columns hold the time on 30.12.1899.
        Exec(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, EndUhrzeit, "
                            "Flag, Referenziert) VALUES (:P, :BD, :BU, :ED, :EU, 2, 0)"),
             {Patient, QDateTime(QDate(2026, 12, 14), QTime(0, 0)), QDateTime(QDate(1899, 12, 30), QTime(10, 0)),
              QDateTime(QDate(2026, 12, 14), QTime(0, 0)), QDateTime(QDate(1899, 12, 30), QTime(10, 30))});
        Termin = Scalar(QStringLiteral("SELECT Max(EinzelterminID) FROM Einzeltermine"));
    }

    // Values bind to the query's parameters by position, so their order must follow the
    // placeholders in Sql.
    void Exec(const QString &Sql, const QVariantList &Values = {})
    {
        TADOQuery Q(&Daten.ADOCKeloDaten());
        Q.SetSQL(Sql);
        for (int I = 0; I < Values.size(); ++I)
            Q.Parameters()[I].SetValue(Values.at(I));
        Q.ExecSQL();
    }
    // Returns the first column of the first row; with Max(...) this is the id just inserted.
    int Scalar(const QString &Sql)
    {
        TADOQuery Q(&Daten.ADOCKeloDaten());
        Q.SetSQL(Sql);
        Q.Open();
        return Q.Fields(0)->AsInteger();
    }

    // A therapy window following the patient and her appointment, as the patient window tells it.
    std::unique_ptr<TfmTherapieinformationen> Open()
    {
        auto F = std::make_unique<TfmTherapieinformationen>(nullptr);
        F->setAttribute(Qt::WA_DeleteOnClose, false);
        // The patient is sent first, then the appointment, both as host messages with MA_SHOW; the
        // appointment goes under the key the window's Art() names.
        for (const auto &[Key, ID] : {std::pair{int(MK_PATIENT), Patient}, std::pair{F->Art().TerminKey, Termin}}) {
            TMessage M{WM_HOSTMESSAGE, MakeWParam(Key, MA_SHOW), LPARAM(ID), 0};
            F->DispatchDataMessage(M);
        }
        return F;
    }

    // A NULL Status, a point stored without a needling method, is recorded as -1 so the whole
    // table fits a std::map<int, int>.
    std::map<int, int> Stored()
    {
        std::map<int, int> Result;
        TADOQuery Q(&Daten.ADOCKeloDaten());
        Q.SetSQL(QStringLiteral("SELECT PunktID, Status FROM Behandlungspunkte"));
        Q.Open();
        for (Q.First(); !Q.Eof(); Q.Next())
            Result[Q.Fields(0)->AsInteger()] = Q.Fields(1)->IsNull() ? -1 : Q.Fields(1)->AsInteger();
        return Result;
    }

    KeloTest::DeliveredCopy Copy;
    TADODatenModule Daten;
    TfmKatalog Katalog;
    QMap<QString, int> Keys;
    int Patient = 0;
    int Termin = 0;
};

TEST_F(EarTherapy, NadaPointsAreStoredWithTheirMethodAndShownUnderTheEarGroupWhenReopened)
{
    const int ShenMen = Keys.value(QStringLiteral("TF4"));
    const int Niere = Keys.value(QStringLiteral("CO10"));
    std::vector<int> Nada;
    for (const char *Code : {"AH6a", "TF4", "CO10", "CO12", "CO14"}) {
        ASSERT_TRUE(Keys.contains(QString::fromLatin1(Code))) << Code;
        Nada.push_back(Keys.value(QString::fromLatin1(Code)));
    }
    // A body point beside them, as a practitioner combines them.
    const int He7 = Keys.value(QStringLiteral("He 7"));
    ASSERT_GT(He7, 0);
    {
        auto F = Open();
        std::vector<int> Choice = Nada;
        Choice.push_back(He7);
        ASSERT_TRUE(F->SetPunkte(Choice));
        ASSERT_TRUE(F->SetMethode(ShenMen, 1));
        ASSERT_TRUE(F->SetMethode(Niere, 2));
    }
    // The five NADA points and He 7 carry no method (-1), except TF4 with method 1 and CO10 with
    // method 2.
    std::map<int, int> Expected;
    for (int ID : Nada)
        Expected[ID] = -1;
    Expected[ShenMen] = 1;
    Expected[Niere] = 2;
    Expected[He7] = -1;
    EXPECT_EQ(Stored(), Expected);

    auto F = Open();
    F->Tabs()->setCurrentIndex(TfmTherapieinformationen::TabAkupunktur);
    for (const char *Code : {"AH6a", "TF4", "CO10", "CO12", "CO14"}) {
        // Each ear point's node shows its coding in column 0 and hangs under the group node "Ohr".
        QTreeWidgetItem *Node = F->PunktNode(Keys.value(QString::fromLatin1(Code)));
        ASSERT_NE(Node, nullptr) << Code;
        EXPECT_EQ(Node->text(0), QString::fromLatin1(Code));
        ASSERT_NE(Node->parent(), nullptr) << Code;
        EXPECT_EQ(Node->parent()->text(0), QStringLiteral("Ohr")) << Code;
    }
    // The node's state index shows the stored method, the same 1 and 2 that were set.
    EXPECT_EQ(TAVLTreeView::NodeStateIndex(F->PunktNode(ShenMen)), 1);
    EXPECT_EQ(TAVLTreeView::NodeStateIndex(F->PunktNode(Niere)), 2);
    ASSERT_NE(F->PunktNode(He7), nullptr);
    // He 7 also sits under a group, but not under the ear's.
    EXPECT_NE(F->PunktNode(He7)->parent()->text(0), QStringLiteral("Ohr"));
}

} // namespace
