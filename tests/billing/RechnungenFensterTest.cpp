/*
 * Tests the invoice window TfmRechnungen against a prepared practice database, some cases once on
 * SQLite and once on PostgreSQL. Each test builds patients, invoices and items through the fixture
 * helpers, then opens the window with the same WM_DATAMESSAGE a patient window sends. It drives
 * the window through its public methods, messages, mouse clicks and keys, and checks the list, the
 * stored rows, the messages shown and the state of fields and buttons. TZuhoerer stands beside the
 * window as a second form and records the messages it is sent. Only listeners created after the
 * window opens are compared, so their lists begin with what the tested step announces.
 */
#include "billing/Kostenkatalog.h"
#include "billing/Positionengitter.h"
#include "billing/Rechnungen.h"

#include "clinical/KeloOleServer.h"
#include "clinical/Seriendruck.h"

#include "billing/rules/Rechnungsbuchung.h"
#include "clinical/Berichte.h"
#include "core/KeloOptions.h"
#include "core/PatientImageFacts.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"
#include "framework/KeloDBCtrls.h"
#include "framework/KeloDBDatum.h"
#include "tests/billing/RechnungenFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FixedToday.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QCalendarWidget>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <vector>

namespace {

// Any other window of the program: records what it is told.
class TZuhoerer : public TKeloForm
{
public:
    // Tests create it only after the window under test is open, so messages sent while opening
    // never reach its list.
    TZuhoerer() : TKeloForm(nullptr, QStringLiteral("Zuhoerer")) { FinishCreation(); }

    // One received message; Betrag, MwSt and RechnungsID stay zero unless it carries invoice data.
    struct TEintrag
    {
        WPARAM WParam;
        LPARAM LParam;
        double Betrag;
        double MwSt;
        int RechnungsID;
    };
    // Kept in order of arrival, so back() is the latest message and index 0 the first.
    std::vector<TEintrag> Nachrichten;

    // Scans every recorded message and compares the whole WParam built from key and action. LParam
    // is ignored, so a message with any payload counts, and one match is enough.
    bool Erhalten(int Key, int Action) const
    {
        for (const TEintrag &E : Nachrichten)
            if (E.WParam == MakeWParam(Key, Action))
                return true;
        return false;
    }

protected:
    // Copies the numbers out of the record during the call, so the list holds only plain values
    // and never a pointer to the sender's data.
    void Merke(TMessage &M)
    {
        TEintrag E{M.WParam, M.LParam, 0, 0, 0};
        // The record is read only for invoice data with a nonzero LParam, so a message without a
        // record cannot be cast from zero.
        if (MessageKey(M.WParam) == MK_RECHNUNGSDATA && M.LParam) {
            const auto *Data = ParamRecord<TRechnungsData>(M.LParam);
            E.Betrag = Data->Betrag;
            E.MwSt = Data->MWSt;
            E.RechnungsID = Data->RechnungsID;
        }
        Nachrichten.push_back(E);
    }
    // All four handlers record the same way, so notifications, deletions, insertions and changes
    // share one list in their true order.
    void DoNotify(TMessage &M) override { Merke(M); }
    void DoDeleted(TMessage &M) override { Merke(M); }
    void DoInserted(TMessage &M) override { Merke(M); }
    void DoChanged(TMessage &M) override { Merke(M); }
};

class RechnungenFenster : public RechnungenFixture
{
protected:
    // Stops early when the base fixture skipped or failed, because Patient and Exec would then run
    // without a usable database. The street, postcode and town written here are what the address
    // tests look for later.
    void SetUp() override
    {
        RechnungenFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        P = Patient(QStringLiteral("Berger"), QStringLiteral("Anna"));
        Exec(QStringLiteral("UPDATE Patienten SET Strasse='Lindenweg 3', Postleitzahl='04109', Wohnort='Leipzig' "
                            "WHERE PatientenID=:P"),
             {P});
    }

    // The window is destroyed before the base fixture's teardown, so it never outlives the data
    // the fixture provides.
    void TearDown() override
    {
        Fenster.reset();
        RechnungenFixture::TearDown();
    }

    // Assigning a new window destroys any earlier one. The returned reference is valid until the
    // next call or TearDown.
    TfmRechnungen &Oeffnen(int PatientenID)
    {
        Fenster = std::make_unique<TfmRechnungen>(nullptr);
        // As the patient window's menu and the catalog-window hook send it.
        SendMessage(Fenster.get(), WM_DATAMESSAGE, MakeWParam(MK_PATIENT, MA_SHOW), PatientenID);
        return *Fenster;
    }

    // The payment date as the file holds it.
    QDate Zahlungsdatum(int R)
    {
        // Reads straight from the practice connection rather than through the window, so it shows
        // what was really stored. A missing row or a NULL gives an invalid QDate.
        TADOQuery Query(&Daten->ADOCKeloDaten());
        Query.SetSQL(QStringLiteral("SELECT Zahlungsdatum FROM Rechnungen WHERE RechnungsID=:R"));
        Query.ParamByName("R").SetValue(R);
        Query.Open();
        return Query.IsEmpty() || Query.Fields(0)->IsNull() ? QDate() : Query.Fields(0)->AsDate();
    }

    // Reads the current record only, so callers must first move the cursor to the invoice they
    // mean.
    QString Nummer(TfmRechnungen &F) const
    {
        return F.Rechnungen()->FieldByName(QStringLiteral("Rechnungsnummer"))->AsString();
    }

    // Reminder due dates, the calendar's starting day and the date given to an undated invoice all
    // depend on this fixed day, so it lives as long as the test.
    KeloTest::FixedToday Heute;  // 15 June 2026
    // Key of the patient created in SetUp, whose invoices the window shows.
    int P = 0;
    std::unique_ptr<TfmRechnungen> Fenster;
};

// The invoice window's cases that create, change and delete, on the local
// files and on the practice server.
class RechnungenFensterBeide : public RechnungenFenster, public ::testing::WithParamInterface<TBackend>
{
protected:
    // Takes the backend from the test parameter, so the fixture connects to the database being
    // tested.
    TBackend backend() const override { return GetParam(); }
};

// Every TEST_P of this suite runs twice, once per backend, with the backend's name in the test
// name.
INSTANTIATE_TEST_SUITE_P(Backends, RechnungenFensterBeide, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         BackendName);

// Invoices are entered in the order R1, R3, R2, so the expected R3, R2, R1 can only come from
// sorting by date, newest first.
TEST_P(RechnungenFensterBeide, ShowsTheInvoicesOfThePatientNewestFirst)
{
    Rechnung(P, QStringLiteral("R1"), QDate(2026, 1, 10));
    Rechnung(P, QStringLiteral("R3"), QDate(2026, 5, 2));
    Rechnung(P, QStringLiteral("R2"), QDate(2026, 3, 7));
    // X1 has the newest date of all; it must still be missing, because the list holds only the
    // shown patient's invoices.
    Rechnung(Patient(QStringLiteral("Other")), QStringLiteral("X1"), QDate(2026, 6, 1));
    TfmRechnungen &F = Oeffnen(P);
    ASSERT_TRUE(F.Rechnungen()->Active());
    QStringList Reihenfolge;
    for (F.Rechnungen()->First(); !F.Rechnungen()->Eof(); F.Rechnungen()->Next())
        Reihenfolge << Nummer(F);
    EXPECT_EQ(Reihenfolge, QStringList({QStringLiteral("R3"), QStringLiteral("R2"), QStringLiteral("R1")}));
    // The loop above left the cursor at Eof; moving back to a row comes before reading the patient
    // key and the address.
    F.Rechnungen()->First();
    EXPECT_EQ(F.PatientenID(), P);
    EXPECT_TRUE(F.Anschrift().contains(QStringLiteral("Berger"))) << F.Anschrift().toStdString();
}

// The codes offered in the item grid read as a fee list prints them, each
// with its own description, the same on the files and on the server.
TEST_P(RechnungenFensterBeide, OffersTheCodesOfTheTabInTheOrderOfAFeeList)
{
    Rechnung(P, QStringLiteral("R1"), QDate(2026, 1, 10));
    TfmRechnungen &F = Oeffnen(P);
    // Key of the catalogue entry on the current tab; its codes are replaced below, so the grid's
    // list holds exactly the eight codes entered.
    const int Eintrag = F.Kostenarten()->Current().ID;
    ASSERT_GT(Eintrag, 0);
    TADOQuery Katalog(&Daten->ADOCKeloLng());
    // Removes the entry's existing codes so nothing else is mixed into the expected order.
    Katalog.SetSQL(QStringLiteral("DELETE FROM Kostenarten WHERE KostenartengliederungsID=:E"));
    Katalog.ParamByName("E").SetValue(Eintrag);
    Katalog.ExecSQL();
    Katalog.SetSQL(QStringLiteral("INSERT INTO Kostenarten (KostenartengliederungsID, KostenartTyp, Verweis, "
                                  "Beschreibung) VALUES (:E, '1111', :V, :B)"));
    // Entered out of order; "10.2" twice, the older first.
    for (const auto &[Verweis, Beschreibung] :
         std::vector<std::pair<const char *, const char *>>{{"10.10", "Zehn-zehn"},
                                                            {"TCM10", "Moxa"},
                                                            {"10.2", "Zehn-zwei"},
                                                            {"2", "Zwei"},
                                                            {"tcm2", "Schröpfen"},
                                                            {"10.2", "Zehn-zwei, zweite"},
                                                            {"9.1", "Neun-eins"},
                                                            {"1", "Eins"}}) {
        // All three parameters are set again on each pass before the same INSERT is run once more.
        Katalog.ParamByName("E").SetValue(Eintrag);
        Katalog.ParamByName("V").SetValue(QString::fromUtf8(Verweis));
        Katalog.ParamByName("B").SetValue(QString::fromUtf8(Beschreibung));
        Katalog.ExecSQL();
    }
    // Showing the patient again makes the window read the changed catalogue.
    SendMessage(&F, WM_DATAMESSAGE, MakeWParam(MK_PATIENT, MA_SHOW), P);
    const TPositionengitter &Gitter = *F.Positionengitter();
    const auto Liste = [&Gitter](int Spalte) { return Gitter.PickList(Spalte).join(QStringLiteral(" | ")).toStdString(); };
    // Numeric parts compare as numbers: 9.1 comes before 10.2, and 10.2 before 10.10. Plain
    // numbers come before codes with letters, "tcm2" comes before "TCM10" regardless of case, and
    // the two 10.2 rows keep their order of entry.
    EXPECT_EQ(Liste(psVerweis), "1 | 2 | 9.1 | 10.2 | 10.2 | 10.10 | tcm2 | TCM10");
    // The description list follows the same rows, so each code keeps its own text, including both
    // descriptions of 10.2.
    EXPECT_EQ(Liste(psBeschreibung),
              "Eins | Zwei | Neun-eins | Zehn-zwei | Zehn-zwei, zweite | Zehn-zehn | Schröpfen | Moxa");
}

TEST_F(RechnungenFenster, AnInvoiceRequestPositionsTheListAndZeroClosesIt)
{
    Rechnung(P, QStringLiteral("R1"), QDate(2026, 1, 10));
    const int R2 = Rechnung(P, QStringLiteral("R2"), QDate(2026, 3, 7));
    // The items give 2 × 50 + 1 × 30 = 130 net, and 19 % of the first 100 = 19 VAT, so the total
    // is 149, shown with a decimal comma.
    Position(R2, 2.0, 50.0, 19.0);
    Position(R2, 1.0, 30.0, 0.0);
    // The invoice's sums are stored before the window opens, so the totals shown come from the
    // file.
    RechnungsbetragSpeichern(*Daten, R2);
    TfmRechnungen &F = Oeffnen(P);
    // Moves to the requested invoice within the patient's list and loads its items.
    SendMessage(&F, WM_DATAMESSAGE, MakeWParam(MK_RECHNUNG, MA_SHOW), R2);
    EXPECT_EQ(F.RechnungsID(), R2);
    EXPECT_EQ(Nummer(F), QStringLiteral("R2"));
    EXPECT_EQ(F.Rechnungspositionen()->RecordCount(), 2);
    EXPECT_EQ(F.Summentext(), QStringLiteral("130,00"));
    EXPECT_EQ(F.MwSttext(), QStringLiteral("19,00"));
    EXPECT_EQ(F.Gesamtbetragtext(), QStringLiteral("149,00"));
    // A request for invoice 0 closes the invoice list instead of moving it.
    SendMessage(&F, WM_DATAMESSAGE, MakeWParam(MK_RECHNUNG, MA_SHOW), 0);
    EXPECT_FALSE(F.Rechnungen()->Active());
}

// The next number keeps the last one's prefix and zero padding: R2026-0009 is followed by
// R2026-0010.
TEST_P(RechnungenFensterBeide, ANewInvoiceTakesTheNextNumberAndIsBroadcast)
{
    Rechnung(P, QStringLiteral("R2026-0009"), QDate(2026, 1, 10));
    TfmRechnungen &F = Oeffnen(P);
    TZuhoerer Andere;
    ASSERT_TRUE(F.NeueRechnung());
    EXPECT_EQ(Nummer(F), QStringLiteral("R2026-0010"));
    ASSERT_TRUE(F.RechnungSpeichern());
    EXPECT_GT(F.RechnungsID(), 0);
    // Saving announces the new invoice to other windows, and the announcement carries the key it
    // got on insertion.
    EXPECT_TRUE(Andere.Erhalten(MK_RECHNUNGSDATA, MA_INSERTED));
    EXPECT_EQ(Andere.Nachrichten.back().RechnungsID, F.RechnungsID());
    // Saved without a date, an invoice is dated today.
    EXPECT_EQ(F.Rechnungen()->FieldByName(QStringLiteral("Rechnungsdatum"))->AsDate(), KeloTest::FixedDay());
}

// The key is cleared after NeueRechnung so the save must refuse. The record stays in insert state,
// so what was typed is kept, and no row reaches the table.
TEST_P(RechnungenFensterBeide, SavingWithoutPatientIsRefusedAndKeepsTheEdit)
{
    TfmRechnungen &F = Oeffnen(P);
    ASSERT_TRUE(F.NeueRechnung());
    F.Rechnungen()->FieldByName(QStringLiteral("PatientenID"))->SetValue(QVariant());
    EXPECT_FALSE(F.RechnungSpeichern());
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_EQ(Messages.last(), QStringLiteral("Der Rechnung muß ein Patient zugeordnet werden."));
    EXPECT_EQ(F.Rechnungen()->State(), TDataSetState::dsInsert);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungen")).toInt(), 0);
}

// A second invoice with the number R7 is refused with a message naming the number, and the table
// still holds only the first.
TEST_P(RechnungenFensterBeide, ADuplicateNumberIsRefused)
{
    Rechnung(P, QStringLiteral("R7"), QDate(2026, 1, 10));
    TfmRechnungen &F = Oeffnen(P);
    ASSERT_TRUE(F.NeueRechnung());
    F.Rechnungen()->FieldByName(QStringLiteral("Rechnungsnummer"))->SetAsString(QStringLiteral("R7"));
    EXPECT_FALSE(F.RechnungSpeichern());
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_TRUE(Messages.last().startsWith(QStringLiteral("Die Rechnungsnummer „R7“ ist bereits vergeben.")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungen")).toInt(), 1);
}

TEST_P(RechnungenFensterBeide, DeletingTheLastItemStoresZeroAndBroadcastsTheInvoice)
{
    const int R = Rechnung(P, QStringLiteral("R1"), QDate(2026, 3, 1));
    // One item of 2.3 × 12.30 = 28.29 net is the invoice's only item, so deleting it must bring
    // both sums to zero.
    Position(R, 2.3, 12.30, 19.0);
    RechnungsbetragSpeichern(*Daten, R);
    TfmRechnungen &F = Oeffnen(P);
    TZuhoerer Andere;
    // Answers the question before deleting with OK.
    Answer = mrOk;
    ASSERT_TRUE(F.PositionLoeschen());
    EXPECT_TRUE(Messages.contains(QStringLiteral("Rechnungsposition löschen?")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Betrag FROM Rechnungen WHERE RechnungsID=:R"), {R}).toDouble(), 0.0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT MwSt FROM Rechnungen WHERE RechnungsID=:R"), {R}).toDouble(), 0.0);
    EXPECT_TRUE(Andere.Erhalten(MK_RECHNUNGSPOSITIONSDATA, MA_DELETED));
    ASSERT_TRUE(Andere.Erhalten(MK_RECHNUNGSDATA, MA_CHANGED));
    // The invoice change is the last message, sent after the item deletion, and it carries the new
    // zero amount.
    EXPECT_EQ(Andere.Nachrichten.back().WParam, MakeWParam(MK_RECHNUNGSDATA, MA_CHANGED));
    EXPECT_EQ(Andere.Nachrichten.back().Betrag, 0.0);
    EXPECT_EQ(Andere.Nachrichten.back().RechnungsID, R);
}

// Declining the question leaves the deletion undone, and the method reports false.
TEST_F(RechnungenFenster, CancellingTheItemQuestionKeepsTheItem)
{
    const int R = Rechnung(P, QStringLiteral("R1"), QDate(2026, 3, 1));
    Position(R, 1.0, 10.0, 19.0);
    TfmRechnungen &F = Oeffnen(P);
    Answer = mrCancel;
    EXPECT_FALSE(F.PositionLoeschen());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungspositionen")).toInt(), 1);
}

// The window ties the new item to the current invoice. Its sums are rounded to the cent: 2.3 ×
// 12.30 = 28.29 net, 19 % of that is 5.3751, stored as 5.38, so the total shown is 33.67.
TEST_P(RechnungenFensterBeide, AnItemChangeStoresTheSumsToTheCent)
{
    const int R = Rechnung(P, QStringLiteral("R1"), QDate(2026, 3, 1));
    TfmRechnungen &F = Oeffnen(P);
    ASSERT_TRUE(F.NeuePosition());
    TADOQuery &Pos = *F.Rechnungspositionen();
    Pos.FieldByName(QStringLiteral("Verweis"))->SetAsString(QStringLiteral("1"));
    Pos.FieldByName(QStringLiteral("Faktor"))->SetAsFloat(2.3);
    Pos.FieldByName(QStringLiteral("Betrag"))->SetAsFloat(12.30);
    Pos.FieldByName(QStringLiteral("MwSt"))->SetAsFloat(19.0);
    ASSERT_TRUE(F.PositionSpeichern());
    EXPECT_EQ(Pos.FieldByName(QStringLiteral("RechnungsID"))->AsInteger(), R);
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT Betrag FROM Rechnungen WHERE RechnungsID=:R"), {R}).toDouble(), 28.29);
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT MwSt FROM Rechnungen WHERE RechnungsID=:R"), {R}).toDouble(), 5.38);
    EXPECT_EQ(F.Gesamtbetragtext(), QStringLiteral("33,67"));
}

// Deleting an invoice deletes its plain items, but the item made with the extra arguments stays,
// with its invoice key set to NULL. The count afterwards is one.
TEST_P(RechnungenFensterBeide, DeletingAnInvoiceGivesItsItemsBackUnbilled)
{
    const int R = Rechnung(P, QStringLiteral("R1"), QDate(2026, 3, 1));
    const int Verknuepft = Position(R, 1.0, 10.0, 19.0, 1, P);
    Position(R, 1.0, 20.0, 19.0);  // linked to nothing any more
    TfmRechnungen &F = Oeffnen(P);
    TZuhoerer Andere;
    ASSERT_TRUE(F.RechnungLoeschen());
    EXPECT_TRUE(Messages.contains(QStringLiteral("Rechnung löschen?")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungen")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungspositionen")).toInt(), 1);
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT RechnungsID FROM Rechnungspositionen WHERE PositionsID=:I"), {Verknuepft})
                    .isNull());
    EXPECT_TRUE(Andere.Erhalten(MK_RECHNUNGSDATA, MA_DELETED));
}

TEST_F(RechnungenFenster, ShowsTheReminderStateOfTheCurrentInvoice)
{
    // Only the second and third reminder dates are set, yet the stage is 3, so the stage follows
    // the highest reminder present.
    const int R = Rechnung(P, QStringLiteral("R1"), QDate(2026, 3, 1));
    Exec(QStringLiteral("UPDATE Rechnungen SET DatumZweiteMahnung=:M2, DatumDritteMahnung=:M3 WHERE RechnungsID=:R"),
         {QDate(2026, 4, 20), QDate(2026, 4, 28), R});
    TfmRechnungen &F = Oeffnen(P);
    EXPECT_EQ(F.Mahnstufe(), 3);
    auto *Dritte = F.findChild<TKeloDBEdit *>(QStringLiteral("edtDatumDritteMahnung"));
    auto *Erste = F.findChild<TKeloDBEdit *>(QStringLiteral("edtDatumErsteMahnung"));
    ASSERT_TRUE(Dritte && Erste);
    // A filled third reminder date is read-only, while the empty first one stays editable because
    // the invoice, dated 1 March, is overdue on 15 June.
    EXPECT_TRUE(Dritte->isReadOnly());
    EXPECT_FALSE(Erste->isReadOnly());  // no first reminder, and the invoice is long overdue
    auto *Mahnung = F.findChild<QAction *>(QStringLiteral("itmDruckenMahnung"));
    ASSERT_TRUE(Mahnung);
    EXPECT_TRUE(Mahnung->isEnabled());
}

// Setting the payment date while editing changes the window's state at once, before anything is
// saved: the remainder is hidden and of the fields checked only the payment date stays editable.
TEST_F(RechnungenFenster, PayingHidesTheRemainderAndLeavesOnlyThePaymentDate)
{
    Rechnung(P, QStringLiteral("R1"), QDate(2026, 3, 1));
    TfmRechnungen &F = Oeffnen(P);
    EXPECT_TRUE(F.Zustand().RestbetragSichtbar);
    F.Rechnungen()->Edit();
    F.Rechnungen()->FieldByName(QStringLiteral("Zahlungsdatum"))->SetAsDate(QDate(2026, 6, 1));
    EXPECT_FALSE(F.Zustand().RestbetragSichtbar);
    EXPECT_TRUE(F.Zustand().ZahlungsdatumEditierbar);
    EXPECT_FALSE(F.Zustand().AnzahlungEditierbar);
    EXPECT_FALSE(F.Zustand().RechnungsdatumEditierbar);
}

// Each tab change sends exactly one notification to other windows, naming the page now shown; two
// changes give exactly two messages.
TEST_F(RechnungenFenster, TheItemTabIsAnnouncedToTheOthers)
{
    Rechnung(P, QStringLiteral("R1"), QDate(2026, 3, 1));
    TfmRechnungen &F = Oeffnen(P);
    TZuhoerer Andere;
    auto *Tabs = F.findChild<QTabWidget *>(QStringLiteral("tabsRechnungen"));
    ASSERT_TRUE(Tabs);
    Tabs->setCurrentIndex(1);
    Tabs->setCurrentIndex(0);
    ASSERT_EQ(Andere.Nachrichten.size(), 2u);
    EXPECT_EQ(Andere.Nachrichten[0].LParam, NC_INVOICEITEMPAGE);
    EXPECT_EQ(Andere.Nachrichten[1].LParam, NC_INVOICEPAGE);
}

// The item navigator as a user meets it: the tab clicked, then every button.
struct TNavigatorFall
{
    // Case name, printed by PrintTo as the test's name.
    const char *Name;
    bool Rechnung;  // the patient has an invoice …
    bool Position;  // … with an item
    bool OhneKategorie;  // the items of a catalogue entry without category are shown
    // |<  <  >  >|  +  −  ✓  ✗
    bool Aktiv[8];
};

// Gives Google Test the case name instead of a byte dump of the struct.
void PrintTo(const TNavigatorFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class PositionsNavigator : public RechnungenFenster, public ::testing::WithParamInterface<TNavigatorFall>
{
};

// Checks every button's enabled state and then clicks all of them. The only message allowed is the
// declined delete question, and the number of items must not change.
TEST_P(PositionsNavigator, RestsWhereThereIsNothingToMoveToAndNeverShowsAnInternalText)
{
    const TNavigatorFall &Fall = GetParam();
    if (Fall.Rechnung) {
        const int R = Rechnung(P, QStringLiteral("R1"), QDate(2026, 3, 1));
        if (Fall.Position)
            Position(R, 1.0, 10.0, 19.0, 1, P);
    }
    // Adds catalogue entry 99, whose category key is 0, as a new tab.
    if (Fall.OhneKategorie) {
        TADOQuery Eintrag(&Daten->ADOCKeloLng());
        Eintrag.SetSQL(QStringLiteral("INSERT INTO Kostenartengliederung (KostenartengliederungsID, ParentID, "
                                      "KategorieID, Text) VALUES (99, NULL, 0, 'Ohne Kategorie')"));
        Eintrag.ExecSQL();
    }
    TfmRechnungen &F = Oeffnen(P);
    // The window must be shown and active, or the mouse clicks below do not reach its widgets.
    F.resize(900, 600);
    F.show();
    QApplication::setActiveWindow(&F);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
    auto *Tabs = F.findChild<QTabWidget *>(QStringLiteral("tabsRechnungen"));
    ASSERT_TRUE(Tabs);
    // Clicks the second tab's centre, as a user would, rather than setting the index.
    QTest::mouseClick(Tabs->tabBar(), Qt::LeftButton, {}, Tabs->tabBar()->tabRect(1).center());
    ASSERT_EQ(Tabs->currentIndex(), 1);
    if (Fall.OhneKategorie) {
        TKostenartenTabs *Eintraege = F.Kostenarten();
        // The added entry is expected as the last tab; the assertion after the click confirms that
        // it was really chosen.
        const int Letzter = Eintraege->count() - 1;
        QTest::mouseClick(Eintraege, Qt::LeftButton, {}, Eintraege->tabRect(Letzter).center());
        ASSERT_EQ(Eintraege->Current().ID, 99);
    }
    QToolButton *Knoepfe[8];
    for (int i = 0; i < 8; ++i) {
        // Buttons are found by name with suffixes 0 to 7, matching the positions in Aktiv.
        Knoepfe[i] = F.findChild<QToolButton *>(QStringLiteral("dbnRechnungspositionen_%1").arg(i));
        ASSERT_TRUE(Knoepfe[i]) << i;
        EXPECT_EQ(Knoepfe[i]->isEnabled(), Fall.Aktiv[i]) << Knoepfe[i]->text().toStdString();
    }
    // "+" last: a row it adds is still pending when the items are counted.
    Answer = mrCancel;
    for (int i : {0, 1, 2, 3, 5, 6, 7, 4}) {
        QTest::mouseClick(Knoepfe[i], Qt::LeftButton);
        // Lets queued events run after each click, so each button acts before the next is clicked.
        QCoreApplication::processEvents();
    }
    // At most the question before deleting an item, which was declined.
    Messages.removeAll(QStringLiteral("Rechnungsposition löschen?"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
    // One item where one was made, otherwise none; the row begun by "+" was never saved.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungspositionen")).toInt(), Fall.Position ? 1 : 0);
}

// An invoice without items enables add, save and cancel but nothing to move to or delete; with one
// item all eight buttons are enabled; the entry without category disables all eight even though
// the invoice has an item.
INSTANTIATE_TEST_SUITE_P(
    Rechnungen, PositionsNavigator,
    ::testing::Values(
        // No invoice: the item list is closed (the monkey met "ist nicht geöffnet" here).
        TNavigatorFall{"OhneRechnung", false, false, false, {false, false, false, false, false, false, false, false}},
        // An invoice without items: nothing to move to or delete, but one can be added.
        TNavigatorFall{"RechnungOhnePosition", true, false, false, {false, false, false, false, true, false, true, true}},
        TNavigatorFall{"RechnungMitPosition", true, true, false, {true, true, true, true, true, true, true, true}},
        // A catalogue entry without category has no items and takes none.
        TNavigatorFall{"EintragOhneKategorie", true, true, true, {false, false, false, false, false, false, false, false}}),
    KeloTest::PrintedName());

// An invoice of 2 × 50 = 100 net with 19 VAT, recorded as printed on 1 March, which the tests
// below expect to lock it.
class GesperrteRechnung : public RechnungenFenster
{
protected:
    void SetUp() override
    {
        RechnungenFenster::SetUp();
        // The number is chosen so the cancellation must take R2026-0008.
        R = Rechnung(P, QStringLiteral("R2026-0007"), QDate(2026, 3, 1));
        Position(R, 2.0, 50.0, 19.0, 1, P);
        RechnungsbetragSpeichern(*Daten, R);
        Rechnungsbuchung::GedrucktVermerken(*Daten, R, QDate(2026, 3, 1));
    }
    int R = 0;
};

// Adding an item is refused and the user is asked whether to cancel the invoice; No leaves both
// tables as they were.
TEST_F(GesperrteRechnung, RefusesNewItemsAndOffersACancellation)
{
    TfmRechnungen &F = Oeffnen(P);
    ASSERT_TRUE(F.Gesperrt());
    Answer = mrNo;
    EXPECT_FALSE(F.NeuePosition());
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_TRUE(Messages.last().contains(QStringLiteral("storniert"))) << Messages.last().toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungspositionen")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungen")).toInt(), 1);
}

// With No to any question, neither the item nor the invoice is deleted.
TEST_F(GesperrteRechnung, RefusesDeletingAnItemOrTheInvoice)
{
    TfmRechnungen &F = Oeffnen(P);
    Answer = mrNo;
    EXPECT_FALSE(F.PositionLoeschen());
    EXPECT_FALSE(F.RechnungLoeschen());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungspositionen")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungen")).toInt(), 1);
}

// A new number on a locked invoice is refused. Cancel discards that edit, so the next edit starts
// from the stored row and only the payment date is saved; the number stays R2026-0007.
TEST_F(GesperrteRechnung, RefusesANewNumberButTakesThePayment)
{
    TfmRechnungen &F = Oeffnen(P);
    Answer = mrNo;
    F.Rechnungen()->Edit();
    F.Rechnungen()->FieldByName(QStringLiteral("Rechnungsnummer"))->SetAsString(QStringLiteral("X"));
    EXPECT_FALSE(F.RechnungSpeichern());
    F.Rechnungen()->Cancel();
    F.Rechnungen()->Edit();
    F.Rechnungen()->FieldByName(QStringLiteral("Zahlungsdatum"))->SetAsDate(QDate(2026, 6, 10));
    EXPECT_TRUE(F.RechnungSpeichern());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Rechnungsnummer FROM Rechnungen WHERE RechnungsID=:R"), {R}).toString(),
              QStringLiteral("R2026-0007"));
}

// Yes creates the cancellation and makes it current. NeuePosition still returns false, since no
// item was added. The cancellation takes the next number, names the original invoice and its date,
// carries −100, the original's net amount negated, is not locked itself and is announced as
// inserted.
TEST_F(GesperrteRechnung, AcceptingTheOfferCreatesTheCancellationAndShowsIt)
{
    TfmRechnungen &F = Oeffnen(P);
    TZuhoerer Andere;
    Answer = mrYes;
    EXPECT_FALSE(F.NeuePosition());
    ASSERT_NE(F.RechnungsID(), R);
    EXPECT_EQ(Nummer(F), QStringLiteral("R2026-0008"));
    EXPECT_EQ(F.Rechnungen()->FieldByName(QStringLiteral("Notiz"))->AsString(),
              QStringLiteral("Storno der Rechnung R2026-0007 vom 01.03.2026"));
    EXPECT_DOUBLE_EQ(F.Rechnungen()->FieldByName(QStringLiteral("Betrag"))->AsFloat(), -100.0);
    EXPECT_FALSE(F.Gesperrt());
    EXPECT_TRUE(Andere.Erhalten(MK_RECHNUNGSDATA, MA_INSERTED));
}

// With the locking option set to "0", the printed invoice stays open: an item of 1 × 30 is added
// to the 100 already there, giving 130.
TEST_F(GesperrteRechnung, WithTheOptionOffTheInvoiceStaysEditable)
{
    QString Stored;
    // The value passed back in Stored is not used here.
    ASSERT_TRUE(Options->SetOption(Rechnungsbuchung::SperrOption(), QStringLiteral("0"), Stored));
    TfmRechnungen &F = Oeffnen(P);
    EXPECT_FALSE(F.Gesperrt());
    ASSERT_TRUE(F.NeuePosition());
    F.Rechnungspositionen()->FieldByName(QStringLiteral("Faktor"))->SetAsFloat(1.0);
    F.Rechnungspositionen()->FieldByName(QStringLiteral("Betrag"))->SetAsFloat(30.0);
    ASSERT_TRUE(F.PositionSpeichern());
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT Betrag FROM Rechnungen WHERE RechnungsID=:R"), {R}).toDouble(), 130.0);
}

// Printing through the report module marks the invoice as printed and locks it in the open window.
// The archive folder lies in the test directory, and the output callback reports success without
// printing anything.
TEST_F(RechnungenFenster, PrintingAnInvoiceLocksIt)
{
    const int R = Rechnung(P, QStringLiteral("R1"), QDate(2026, 3, 1));
    Position(R, 1.0, 10.0, 19.0);
    RechnungsbetragSpeichern(*Daten, R);
    TfmRechnungen &F = Oeffnen(P);
    ASSERT_FALSE(F.Gesperrt());
    TdmBerichte *Berichte = dmBerichte();
    ASSERT_TRUE(Berichte);
    Berichte->SetArchivordner(Dir.filePath(QStringLiteral("Archiv")));
    Berichte->SetAusgabe([](const TReportProject &) { return true; });
    F.RechnungDrucken();
    EXPECT_TRUE(Rechnungsbuchung::Gedruckt(*Daten, R));
    EXPECT_TRUE(F.Gesperrt());
}

// --- date pickers -------------------------------------------------------------------------------

TKeloDBDateEdit *Datumsfeld(TfmRechnungen &F, const char *Name)
{
    // Returns null when no date field has that name; every caller asserts on the result.
    return F.findChild<TKeloDBDateEdit *>(QString::fromLatin1(Name));
}

struct TPickerFall
{
    const char *Name;
    // An invalid date is written as NULL, which makes the invoice unpaid.
    QDate Zahlungsdatum;  // invalid: unpaid
    QDate ErsteMahnung;
    // Which of invoice date, payment date, 1st, 2nd and 3rd reminder offer their calendar.
    bool Offen[5];
};

void PrintTo(const TPickerFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class RechnungsPicker : public RechnungenFenster, public ::testing::WithParamInterface<TPickerFall>
{
};

// For each date field the picker flag, the picker action and read-only must agree: editable
// exactly where the calendar is offered.
TEST_P(RechnungsPicker, OfferTheirCalendarExactlyWhereTheFieldIsEditable)
{
    const TPickerFall &Fall = GetParam();
    const int R = Rechnung(P, QStringLiteral("R1"), QDate(2026, 3, 1));
    // Invalid dates become a NULL QVariant, so the columns are really empty rather than holding an
    // invalid date.
    Exec(QStringLiteral("UPDATE Rechnungen SET Zahlungsdatum=:Z, DatumErsteMahnung=:M WHERE RechnungsID=:R"),
         {Fall.Zahlungsdatum.isValid() ? QVariant(Fall.Zahlungsdatum) : QVariant(),
          Fall.ErsteMahnung.isValid() ? QVariant(Fall.ErsteMahnung) : QVariant(), R});
    TfmRechnungen &F = Oeffnen(P);
    const char *Namen[5] = {"edtRechnungsdatum", "edtZahlungsdatum", "edtDatumErsteMahnung", "edtDatumZweiteMahnung",
                            "edtDatumDritteMahnung"};
    for (int i = 0; i < 5; ++i) {
        TKeloDBDateEdit *Feld = Datumsfeld(F, Namen[i]);
        ASSERT_TRUE(Feld) << Namen[i];
        EXPECT_EQ(Feld->PickerEnabled(), Fall.Offen[i]) << Namen[i];
        EXPECT_EQ(Feld->PickerAction()->isEnabled(), Fall.Offen[i]) << Namen[i];
        EXPECT_EQ(Feld->isReadOnly(), !Fall.Offen[i]) << Namen[i];
    }
}

// Once the first reminder exists, the invoice date is locked. Ten June plus 15 days gives 25 June,
// after today, so the second reminder is still closed. A paid invoice offers only its payment
// date.
INSTANTIATE_TEST_SUITE_P(
    Zustaende, RechnungsPicker,
    ::testing::Values(
        // Dated 1 March, today 15 June: long overdue, the first reminder is due.
        TPickerFall{"OffenUeberfaellig", QDate(), QDate(), {true, true, true, false, false}},
        // First reminder on 10 June: the second is not due before 25 June.
        TPickerFall{"ErsteMahnungGesendet", QDate(), QDate(2026, 6, 10), {false, true, true, false, false}},
        TPickerFall{"Bezahlt", QDate(2026, 6, 1), QDate(2026, 4, 1), {false, true, false, false, false}}),
    KeloTest::PrintedName());

// Opening and closing the calendar leaves the record in browse state. Saving another field later
// still stores no payment date, and the remainder stays visible.
TEST_F(RechnungenFenster, AnEmptyPaymentDateStaysEmptyUntilADayIsPicked)
{
    const int R = Rechnung(P, QStringLiteral("R1"), QDate(2026, 3, 1));
    TfmRechnungen &F = Oeffnen(P);
    TKeloDBDateEdit *Zahlung = Datumsfeld(F, "edtZahlungsdatum");
    ASSERT_TRUE(Zahlung);
    EXPECT_EQ(Zahlung->text(), QString());
    // The calendar starts on today, but looking at it records no payment.
    QCalendarWidget *Kalender = Zahlung->ShowPicker();
    ASSERT_TRUE(Kalender);
    EXPECT_EQ(Kalender->selectedDate(), KeloTest::FixedDay());
    Zahlung->ClosePicker();
    EXPECT_EQ(F.Rechnungen()->State(), TDataSetState::dsBrowse);
    // Another field saved: the payment date is still empty in the file.
    F.Rechnungen()->Edit();
    F.Rechnungen()->FieldByName(QStringLiteral("Notiz"))->SetAsString(QStringLiteral("angerufen"));
    ASSERT_TRUE(F.RechnungSpeichern());
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT Zahlungsdatum FROM Rechnungen WHERE RechnungsID=:R"), {R}).isNull());
    EXPECT_TRUE(F.Zustand().RestbetragSichtbar);
}

// The calendar's click takes the record into edit state at once, and the other date pickers close
// before anything is saved; the payment picker stays open so the date can still be changed.
TEST_F(RechnungenFenster, PickingThePaymentDateLocksTheOtherFieldsAtOnce)
{
    const int R = Rechnung(P, QStringLiteral("R1"), QDate(2026, 3, 1));
    TfmRechnungen &F = Oeffnen(P);
    TKeloDBDateEdit *Zahlung = Datumsfeld(F, "edtZahlungsdatum");
    ASSERT_TRUE(Zahlung);
    QCalendarWidget *Kalender = Zahlung->ShowPicker();
    ASSERT_TRUE(Kalender);
    emit Kalender->clicked(QDate(2026, 6, 12));
    EXPECT_EQ(F.Rechnungen()->State(), TDataSetState::dsEdit);
    EXPECT_FALSE(F.Zustand().RestbetragSichtbar);
    EXPECT_FALSE(Datumsfeld(F, "edtRechnungsdatum")->PickerEnabled());
    EXPECT_FALSE(Datumsfeld(F, "edtDatumErsteMahnung")->PickerEnabled());
    EXPECT_TRUE(Zahlung->PickerEnabled());
    ASSERT_TRUE(F.RechnungSpeichern());
    EXPECT_EQ(Zahlungsdatum(R), QDate(2026, 6, 12));
}

// Text, modified flag and data-link notice together act like a typed entry. 30 February is no
// date, so saving is refused with a message. After Cancel the column is still NULL.
TEST_F(RechnungenFenster, AWrongDateIsRefusedAndNeverStored)
{
    const int R = Rechnung(P, QStringLiteral("R1"), QDate(2026, 3, 1));
    TfmRechnungen &F = Oeffnen(P);
    TKeloDBDateEdit *Mahnung = Datumsfeld(F, "edtDatumErsteMahnung");
    ASSERT_TRUE(Mahnung && Mahnung->PickerEnabled());
    // 30 February does not exist, so this text cannot become a date.
    Mahnung->setText(QStringLiteral("30.02.2026"));
    Mahnung->setModified(true);
    Mahnung->DataLink().Modified();
    EXPECT_FALSE(F.RechnungSpeichern());
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_TRUE(Messages.last().contains(QStringLiteral("kein gültiges Datum"))) << Messages.last().toStdString();
    F.Rechnungen()->Cancel();
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT DatumErsteMahnung FROM Rechnungen WHERE RechnungsID=:R"), {R}).isNull());
}

// Even on a locked invoice the payment date can be picked and saved.
TEST_F(GesperrteRechnung, KeepsTheInvoiceDateLockedButThePaymentDateOpen)
{
    TfmRechnungen &F = Oeffnen(P);
    ASSERT_TRUE(F.Gesperrt());
    TKeloDBDateEdit *Zahlung = Datumsfeld(F, "edtZahlungsdatum");
    ASSERT_TRUE(Zahlung);
    EXPECT_TRUE(Zahlung->PickDate(QDate(2026, 6, 10)));
    EXPECT_TRUE(F.RechnungSpeichern());
    EXPECT_EQ(Zahlungsdatum(R), QDate(2026, 6, 10));
}

// --- the accounting window's filter ----------------------------------------------------------

struct TFilterFall
{
    const char *Name;
    // The filter text from the keys of the patient, the other patient and the three invoices.
    QString (*Text)(int P, int Q, const int *R);
    // Whether Rechnungsfilter is expected to accept the text.
    bool Bekannt;
    const char *Nummern;  // the list afterwards, newest first
};

void PrintTo(const TFilterFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

// R2 is the only paid invoice, so "Zahlungsdatum=NULL" leaves R3 and R1, and RechnungsID>R1's key
// leaves R3 and R2. Another patient's key empties the list, because the window's own patient still
// applies. Every unaccepted text leaves all three invoices shown.
const TFilterFall FilterFaelle[] = {
    {"Leer", [](int, int, const int *) { return QString(); }, true, "R3 R2 R1"},
    {"NachRechnung", [](int, int, const int *R) { return QStringLiteral("RechnungsID>%1").arg(R[0]); }, true, "R3 R2"},
    {"Unbezahlt", [](int, int, const int *) { return QStringLiteral("Zahlungsdatum=NULL"); }, true, "R3 R1"},
    {"DesPatienten", [](int P, int, const int *) { return QStringLiteral("PatientenID=%1").arg(P); }, true, "R3 R2 R1"},
    {"AndererPatient", [](int, int Q, const int *) { return QStringLiteral("PatientenID=%1").arg(Q); }, true, ""},
    // Everything else is no filter of the accounting window: never executed.
    {"AngehaengteBedingung", [](int, int, const int *) { return QStringLiteral("RechnungsID>0 OR 1=1"); }, false,
     "R3 R2 R1"},
    {"Anweisung", [](int, int, const int *) { return QStringLiteral("1=1; DELETE FROM Rechnungen"); }, false,
     "R3 R2 R1"},
    {"Unterabfrage",
     [](int, int, const int *) { return QStringLiteral("PatientenID=(SELECT Max(PatientenID) FROM Patienten)"); }, false,
     "R3 R2 R1"},
    {"Anfuehrung", [](int, int, const int *) { return QStringLiteral("Zahlungsdatum='NULL'"); }, false, "R3 R2 R1"},
};

class RechnungsFilter : public RechnungenFenster, public ::testing::WithParamInterface<TFilterFall>
{
protected:
    // Gives an empty string when the list is closed, and otherwise the numbers in list order,
    // separated by spaces.
    QString Liste(TfmRechnungen &F)
    {
        QStringList Nummern;
        if (F.Rechnungen()->Active())
            for (F.Rechnungen()->First(); !F.Rechnungen()->Eof(); F.Rechnungen()->Next())
                Nummern << Nummer(F);
        return Nummern.join(QLatin1Char(' '));
    }
};

// Checks Rechnungsfilter's verdict and then what the window does with the same text. Unknown texts
// leave Filter() empty and change nothing, and the table still holds three rows afterwards.
TEST_P(RechnungsFilter, KnownFormsFilterTheListAndOthersAreIgnored)
{
    const TFilterFall &Fall = GetParam();
    const int Q = Patient(QStringLiteral("Other"));
    const int R[3] = {Rechnung(P, QStringLiteral("R1"), QDate(2026, 1, 10)),
                      Rechnung(P, QStringLiteral("R2"), QDate(2026, 3, 7)),
                      Rechnung(P, QStringLiteral("R3"), QDate(2026, 5, 2))};
    // Only R2 is paid, on 1 April.
    Exec(QStringLiteral("UPDATE Rechnungen SET Zahlungsdatum=:Z WHERE RechnungsID=:R"), {QDate(2026, 4, 1), R[1]});
    const QString Text = Fall.Text(P, Q, R);
    EXPECT_EQ(Rechnungsfilter(Text).Bekannt, Fall.Bekannt) << Text.toStdString();

    TfmRechnungen &F = Oeffnen(P);
    TTextData Filter{Text};
    // As the accounting window passes it on to its docked pages.
    SendMessage(&F, WM_DATAMESSAGE, MakeWParam(MK_ABRECHNUNGSTEXT, MA_SHOW), RecordParam(&Filter));
    EXPECT_EQ(Liste(F), QString::fromLatin1(Fall.Nummern));
    EXPECT_EQ(F.Filter(), Fall.Bekannt ? Text : QString());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungen")).toInt(), 3);
    // The filter stays when the list is read again for another reason.
    SendMessage(&F, WM_DATAMESSAGE, MakeWParam(MK_PATIENT, MA_SHOW), P);
    EXPECT_EQ(Liste(F), QString::fromLatin1(Fall.Nummern));
}

INSTANTIATE_TEST_SUITE_P(Texte, RechnungsFilter, ::testing::ValuesIn(FilterFaelle), KeloTest::PrintedName());

// SetFilter keeps the current invoice while it still passes. When it is filtered out, the list
// goes to its first row, and clearing the filter keeps that row current.
TEST_F(RechnungenFenster, AFilterKeepsTheCurrentInvoiceWhileItPassesAndAnEmptyOneShowsAllAgain)
{
    const int R1 = Rechnung(P, QStringLiteral("R1"), QDate(2026, 1, 10));
    const int R2 = Rechnung(P, QStringLiteral("R2"), QDate(2026, 3, 7));
    Exec(QStringLiteral("UPDATE Rechnungen SET Zahlungsdatum=:Z WHERE RechnungsID=:R"), {QDate(2026, 4, 1), R2});
    TfmRechnungen &F = Oeffnen(P);
    // R1 is unpaid, so it passes the first filter and stays current with one row in the list.
    F.SelectRechnung(R1);
    F.SetFilter(QStringLiteral("Zahlungsdatum=NULL"));
    EXPECT_EQ(F.RechnungsID(), R1);
    EXPECT_EQ(F.Rechnungen()->RecordCount(), 1);
    // Filtered away: the list goes to its first invoice.
    F.SetFilter(QStringLiteral("RechnungsID>%1").arg(R1));
    // RechnungsID>R1 removes R1, leaving R2 as the only and therefore current invoice.
    EXPECT_EQ(F.RechnungsID(), R2);
    F.SetFilter(QString());
    EXPECT_EQ(F.Rechnungen()->RecordCount(), 2);
    EXPECT_EQ(F.RechnungsID(), R2);
}

// A floating window's caption starts with "Rechnungen: " and names the patient.
TEST_F(RechnungenFenster, FloatingItsCaptionNamesThePatient)
{
    TfmRechnungen &F = Oeffnen(P);
    ASSERT_TRUE(F.Floating());
    EXPECT_TRUE(F.windowTitle().startsWith(QStringLiteral("Rechnungen: "))) << F.windowTitle().toStdString();
    EXPECT_TRUE(F.windowTitle().contains(QStringLiteral("Berger"))) << F.windowTitle().toStdString();
}

// The header of the window with the image module of the program: address
// line, patient picture and (floating) caption all show the patient's row.
class RechnungenFensterKopf : public RechnungenFenster
{
protected:
    // The image module is given a raw pointer to the image facts, which is why TearDown releases
    // the window first, then the module and then the facts.
    void SetUp() override
    {
        RechnungenFenster::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Fakten = std::make_unique<TDatabasePatientImageFacts>(&Daten->ADOCKeloDaten());
        // The image settings file lies in the test directory.
        TStdRegistry Settings(Dir.filePath(QStringLiteral("Bilder.ini")));
        Bilder = std::make_unique<TBilderModule>(Fakten.get(), Settings);
    }
    void TearDown() override
    {
        Fenster.reset();
        Bilder.reset();
        Fakten.reset();
        RechnungenFenster::TearDown();
    }

    // The picture the header shows, and the one of the patient image `Index`.
    QImage Bild(TfmRechnungen &F) const
    {
        // The header picture is read back from the label's pixmap so it can be compared as an
        // image.
        return F.findChild<QLabel *>(QStringLiteral("imgPatient"))->pixmap().toImage();
    }
    QImage Erwartet(int Index) const
    {
        // Expected edge length is the module's scaled 16 pixels, the same scaling the header is
        // compared with.
        const int Kante = Bilder->Scaled(16);
        return Bilder->PatientImages().Icon(Index).pixmap(Kante, Kante).toImage();
    }

    // Counts the statements SQLite runs on the practice file that read the patient's row.
    struct TZeilenZaehler
    {
        // Registers a trace callback that runs at the start of every statement on this connection;
        // the destructor removes it by passing mask 0.
        explicit TZeilenZaehler(sqlite3 *Db) : Handle(Db)
        {
            sqlite3_trace_v2(Handle, SQLITE_TRACE_STMT, &Gelesen, this);
        }
        ~TZeilenZaehler() { sqlite3_trace_v2(Handle, 0, nullptr, nullptr); }
        // Counts statements whose SQL text contains "FROM Patienten WHERE"; returning 0 is what
        // the trace interface expects.
        static int Gelesen(unsigned, void *Self, void *Statement, void *)
        {
            const char *Text = sqlite3_sql(static_cast<sqlite3_stmt *>(Statement));
            if (Text && QByteArray(Text).contains("FROM Patienten WHERE"))
                ++static_cast<TZeilenZaehler *>(Self)->Patientenzeilen;
            return 0;
        }
        sqlite3 *Handle;
        int Patientenzeilen = 0;
    };

    std::unique_ptr<TDatabasePatientImageFacts> Fakten;
    std::unique_ptr<TBilderModule> Bilder;
};

// The window first shows another patient, and the counter starts only after that, so it sees just
// the switch to P. One read must serve address, caption and picture. Gender 1 is expected to give
// the female picture.
TEST_F(RechnungenFensterKopf, ShowingAPatientReadsTheRowOnceForAddressPictureAndCaption)
{
    Exec(QStringLiteral("UPDATE Patienten SET Geschlecht=1 WHERE PatientenID=:P"), {P});
    Rechnung(P, QStringLiteral("R1"), QDate(2026, 1, 10));
    TfmRechnungen &F = Oeffnen(Patient(QStringLiteral("Other")));
    ASSERT_TRUE(F.Floating());
    TZeilenZaehler Zaehler(Daten->ADOCKeloDaten().Handle());
    F.SetPatient(P);
    EXPECT_EQ(Zaehler.Patientenzeilen, 1);
    EXPECT_TRUE(F.Anschrift().contains(QStringLiteral("Lindenweg 3"))) << F.Anschrift().toStdString();
    EXPECT_TRUE(F.windowTitle().contains(QStringLiteral("Berger, Anna"))) << F.windowTitle().toStdString();
    EXPECT_EQ(Bild(F), Erwartet(PatientImage::PatientWeiblich));
    // A display change draws the picture again from what was read.
    SendMessage(&F, WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY), NC_DISPLAYCHANGED);
    EXPECT_EQ(Zaehler.Patientenzeilen, 1);
    EXPECT_EQ(Bild(F), Erwartet(PatientImage::PatientWeiblich));
}

// The row is kept between patient changes, never past one: each change
// announced (by a window here or from another workstation) is read afresh.
TEST_F(RechnungenFensterKopf, AChangedPatientShowsAtOnceInAddressPictureAndCaption)
{
    // Gender, name and street are changed in the file behind the window. The change message makes
    // the window read the row again, and the reload notice does the same for later changes. A NULL
    // gender is expected to give the unknown picture.
    Exec(QStringLiteral("UPDATE Patienten SET Geschlecht=1 WHERE PatientenID=:P"), {P});
    TfmRechnungen &F = Oeffnen(P);
    ASSERT_EQ(Bild(F), Erwartet(PatientImage::PatientWeiblich));
    Exec(QStringLiteral("UPDATE Patienten SET Nachname='Bergmann', Geschlecht=0, Strasse='Am Ring 9' "
                        "WHERE PatientenID=:P"),
         {P});
    TPatientenData Geaendert;
    Geaendert.PatientenID = P;
    SendMessage(&F, WM_DATAMESSAGE, MakeWParam(MK_PATIENTENDATA, MA_CHANGED), RecordParam(&Geaendert));
    EXPECT_TRUE(F.Anschrift().contains(QStringLiteral("Am Ring 9"))) << F.Anschrift().toStdString();
    EXPECT_TRUE(F.windowTitle().contains(QStringLiteral("Bergmann, Anna"))) << F.windowTitle().toStdString();
    EXPECT_EQ(Bild(F), Erwartet(PatientImage::PatientMaennlich));

    // After an outage of the practice server the windows are told to show
    // their data afresh: what changed meanwhile shows too.
    Exec(QStringLiteral("UPDATE Patienten SET Strasse='Hafenstr. 1', Geschlecht=NULL WHERE PatientenID=:P"), {P});
    SendMessage(&F, WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY), NC_DATARELOADED);
    EXPECT_TRUE(F.Anschrift().contains(QStringLiteral("Hafenstr. 1"))) << F.Anschrift().toStdString();
    EXPECT_EQ(Bild(F), Erwartet(PatientImage::PatientUnbekannt));
}

// After a display change, the header is one row of the scaled image size, 19 when there is no
// image module, plus a frame at top and bottom. The address text stays the same.
TEST_F(RechnungenFenster, ADisplayChangeSizesTheHeaderAndKeepsTheAddress)
{
    TfmRechnungen &F = Oeffnen(P);
    const QString Vorher = F.Anschrift();
    SendMessage(&F, WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY), NC_DISPLAYCHANGED);
    auto *Kopf = F.findChild<QLabel *>(QStringLiteral("hcbRechnungen"));
    ASSERT_TRUE(Kopf);
    // One row of the current image size.
    const int Zeile = BilderModule() ? BilderModule()->Scaled(19) : 19;
    EXPECT_EQ(Kopf->minimumHeight(), Zeile + 2 * Kopf->frameWidth());
    EXPECT_EQ(Kopf->maximumHeight(), Zeile + 2 * Kopf->frameWidth());
    EXPECT_EQ(F.Anschrift(), Vorher);
    EXPECT_FALSE(Vorher.isEmpty());
}

// Both option values name the templates under the test directory. The opener records each path
// instead of opening it.
TEST_F(RechnungenFenster, WordMergesTheInvoiceLetterWithItsPositionsFromTheDeliveredTemplates)
{
    const int R = Rechnung(P, QStringLiteral("R2026-0050"), QDate(2026, 3, 31));
    Position(R, 2.3, 12.30, 19.0);
    RechnungsbetragSpeichern(*Daten, R);
    // The practice's options name the delivered templates.
    const QDir Vorlagen(Dir.filePath(QStringLiteral("Daten/DEU/Templates")));
    const QString Haupt = Vorlagen.filePath(QStringLiteral("Rechnung.odt"));
    const QString Liste = Vorlagen.filePath(QStringLiteral("Rechnungspositionen_1_Vorlage.odt"));
    ASSERT_TRUE(QFileInfo::exists(Haupt) && QFileInfo::exists(Liste));
    QString Gespeichert;
    ASSERT_TRUE(Options->SetOption(QStringLiteral("RechnungMSWord"), Haupt, Gespeichert));
    ASSERT_TRUE(Options->SetOption(QStringLiteral("RechnungspositionenMSWord"), Liste, Gespeichert));
    QStringList Geoeffnet;
    TWordOLE::SetOpener([&Geoeffnet](const QString &Pfad) {
        Geoeffnet << Pfad;
        return true;
    });
    TfmRechnungen &F = Oeffnen(P);
    auto *Word = F.findChild<QAction *>(QStringLiteral("itmWordRechnung"));
    ASSERT_TRUE(Word && Word->isEnabled());
    Word->trigger();
    // The opener is reset before any assertion that could return early, so a lambda referring to
    // the local list is never left installed.
    TWordOLE::SetOpener({});
    ASSERT_EQ(Geoeffnet.size(), 1) << Messages.join(QLatin1Char('\n')).toStdString();
    const QString Text = Seriendruck::Klartext(Geoeffnet.first());
    // One item of 2.3 × 12.30 = 28.29, at 19 % VAT 5.38, gives the letter's total of 33.67.
    EXPECT_TRUE(Text.contains(QStringLiteral("1\t\t1\tBeratung\t2,3\t12,30\t19\t28,29"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("Rechnungsbetrag: 33,67"))) << Text.toStdString();
    // The merged text must not contain a « character anywhere.
    EXPECT_FALSE(Text.contains(QChar(0x00AB))) << Text.toStdString();
}

} // namespace

// A cancelled invoice is settled by its cancellation: although long overdue,
// neither it nor the cancellation asks for a reminder.
TEST_F(GesperrteRechnung, NeitherTheCancelledInvoiceNorItsCancellationIsDueForAReminder)
{
    // Before the cancellation, the first reminder of the invoice dated 1 March is marked as due.
    TfmRechnungen &F = Oeffnen(P);
    EXPECT_TRUE(F.Zustand().MahnungRot[0]) << "long overdue before the cancellation";
    Answer = mrYes;
    // With Yes, Stornieren creates the cancellation, returns its key and makes it current.
    const int Storno = F.Stornieren();
    ASSERT_GT(Storno, 0);
    EXPECT_FALSE(F.Zustand().MahnungRot[0]) << "the cancellation";
    EXPECT_FALSE(F.Zustand().MahnungEditierbar[0]);
    // Back on the cancelled invoice: no reminder is due or editable there either, while its
    // payment date still is.
    F.SelectRechnung(R);
    ASSERT_EQ(F.RechnungsID(), R);
    EXPECT_FALSE(F.Zustand().MahnungRot[0]) << "the cancelled invoice";
    EXPECT_FALSE(F.Zustand().MahnungEditierbar[0]);
    EXPECT_TRUE(F.Zustand().ZahlungsdatumEditierbar);
}

namespace {

// A value typed into the only item of a printed invoice is not stored. The user is asked whether
// to cancel the invoice, and after No the item returns to browse state with its factor still 2.0.
// The question is the only message, and no cancellation is created.
TEST_F(GesperrteRechnung, ANumberTypedIntoAPrintedInvoicesItemAndDeclinedLeavesAllAsItWas)
{
    TfmRechnungen &F = Oeffnen(P);
    F.resize(900, 600);
    F.show();
    QApplication::setActiveWindow(&F);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
    auto *Tabs = F.findChild<QTabWidget *>(QStringLiteral("tabsRechnungen"));
    ASSERT_TRUE(Tabs);
    Tabs->setCurrentIndex(1);
    TPositionengitter *Gitter = F.Positionengitter();
    ASSERT_EQ(Gitter->model()->rowCount(), 1);
    Answer = mrNo;
    // Clicks the factor cell of the first row, as a user would before typing into it.
    KeloTest::ClickCell(Gitter, 0, psFaktor);
    KeloTest::TypeText(Gitter, QStringLiteral("3"));
    KeloTest::PressKey(Gitter, Qt::Key_Return);
    // Only the question whether to cancel the invoice, no error.
    ASSERT_EQ(Messages.size(), 1) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("storniert"))) << Messages[0].toStdString();
    EXPECT_EQ(F.Rechnungspositionen()->State(), TDataSetState::dsBrowse);
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT Faktor FROM Rechnungspositionen")).toDouble(), 2.0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungen")).toInt(), 1);
}

} // namespace
