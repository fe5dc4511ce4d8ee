/*
 * Tests the billing-items window and its grid against a small database built by the fixture: one
 * patient with factor 2.3, one appointment on 2 March, and a treatment and an interview under that
 * appointment. A free function first decides which context is billed. The window tests then drive
 * the form with MA_SHOW data messages in patient, appointment and entry order. They check the
 * listed items, the defaults of a new item, number input, invoiced rows and the messages broadcast
 * for each stored change. The last group shows the window and sends real key events to the grid.
 */
#include "billing/Abrechnungen.h"
#include "billing/Kostenartentyp.h"
#include "billing/Kostenkatalog.h"
#include "billing/Positionengitter.h"
#include "core/KeloDateTime.h"
#include "tests/billing/KostenFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QPalette>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

// --- which context is billed ------------------------------------------------------------------

struct TKontextCase
{
    const char *Name;
    // The inputs passed to Abrechnungskontext, then the expected type and ID. An EintragID of 0 or
    // −1 means no interview or treatment is selected.
    int PatientenID, EinzelterminID, Key, EintragID;
    int Typ, ID;
};

void PrintTo(const TKontextCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class AbrechnungskontextTest : public ::testing::TestWithParam<TKontextCase>
{
};

TEST_P(AbrechnungskontextTest, BillsTheMostSpecificSelection)
{
    const TKontextCase &C = GetParam();
    // The most specific selection wins. No patient bills nothing. A patient without an appointment
    // bills the patient, even with an entry ID left over. An appointment without an entry bills
    // the appointment. A selected entry is billed as a diagnosis under MK_BEFRAGUNG and as a
    // therapy under MK_BEHANDLUNG.
    const TAbrechnungskontext K = Abrechnungskontext(C.PatientenID, C.EinzelterminID, C.Key, C.EintragID);
    EXPECT_EQ(K.Typ, C.Typ);
    EXPECT_EQ(K.ID, C.ID);
}

INSTANTIATE_TEST_SUITE_P(
    Auswahl, AbrechnungskontextTest,
    ::testing::Values(TKontextCase{"NoPatientBillsNothing", 0, 12, MK_BEHANDLUNG, 30, 0, 0},
                      TKontextCase{"PatientWithoutAppointmentBillsThePatient", 7, 0, MK_BEHANDLUNG, 0, abPatient, 7},
                      TKontextCase{"PatientWithoutAppointmentIgnoresAStrayTreatment", 7, 0, MK_BEHANDLUNG, 30,
                                   abPatient, 7},
                      TKontextCase{"AppointmentWithoutInterviewBillsTheAppointment", 7, 12, MK_BEFRAGUNG, 0, abTermin,
                                   12},
                      TKontextCase{"AppointmentWithoutTreatmentBillsTheAppointment", 7, 12, MK_BEHANDLUNG, -1,
                                   abTermin, 12},
                      TKontextCase{"InterviewIsBilled", 7, 12, MK_BEFRAGUNG, 40, abDiagnose, 40},
                      TKontextCase{"TreatmentIsBilled", 7, 12, MK_BEHANDLUNG, 30, abTherapie, 30}),
    KeloTest::PrintedName());

// --- the window on a small practice -------------------------------------------------------------

// A window that records the billing-item messages it hears.
class TZuhoerer : public TKeloForm
{
public:
    // Completed in the constructor, so the listener can receive data messages as soon as a test
    // creates it.
    TZuhoerer() : TKeloForm(nullptr) { FinishCreation(); }
    // Each WParam heard, in arrival order. Daten holds a copy of the record for every message that
    // carried one.
    QList<WPARAM> Meldungen;
    QList<TRechnungspositionsData> Daten;

protected:
    void Hoere(TMessage &M)
    {
        // Messages with other keys are ignored, so the counts and indices the tests check cover
        // billing items only.
        if (MessageKey(M.WParam) != MK_RECHNUNGSPOSITIONSDATA)
            return;
        Meldungen << M.WParam;
        if (auto *D = ParamRecord<TRechnungspositionsData>(M.LParam))
            Daten << *D;
    }
    // Delete, insert and change notifications all pass through Hoere, so one list keeps their
    // relative order.
    void DoDeleted(TMessage &M) override { Hoere(M); }
    void DoInserted(TMessage &M) override { Hoere(M); }
    void DoChanged(TMessage &M) override { Hoere(M); }
};

class AbrechnungenTest : public KostenFixture
{
protected:
    void SetUp() override
    {
        KostenFixture::SetUp();
        module->LoadResources();
        // Today is fixed to 20 March 2026. A new item billed to a patient without an appointment
        // gets this date.
        KeloDateTime::SetTodayFunction([] { return QDate(2026, 3, 20); });
        // The patient's billing factor 2.3 multiplies the fees in the pricing tests.
        Patient = insertPatient(QStringLiteral("Bäumer"), 2.3);
        // The appointment lies on 2 March, 9:00 to 10:00; :B is bound as both the begin and the
        // end date.
        execData(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, "
                                "EndUhrzeit, Flag) VALUES (:P, :B, :U, :B, :E, 3)"),
                 {Patient, QDate(2026, 3, 2), QTime(9, 0), QTime(10, 0)});
        // With one insert per table, the highest ID is the row just inserted.
        Termin = scalarData(QStringLiteral("SELECT Max(EinzelterminID) FROM Einzeltermine")).toInt();
        execData(QStringLiteral("INSERT INTO Behandlungen (EinzelterminID, Beschreibung) VALUES (:T, 'Akupunktur')"),
                 {Termin});
        Behandlung = scalarData(QStringLiteral("SELECT Max(BehandlungsID) FROM Behandlungen")).toInt();
        execData(QStringLiteral("INSERT INTO Befragungen (EinzelterminID, Beschreibung) VALUES (:T, 'Erstanamnese')"),
                 {Termin});
        Befragung = scalarData(QStringLiteral("SELECT Max(BefragungsID) FROM Befragungen")).toInt();
        // Every message box is captured instead of shown. Its text goes into messages, and Antwort
        // is returned as the user's answer, so confirmations succeed unless a test sets mrCancel.
        SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            messages << Msg;
            return int(Antwort);
        });
    }

    void TearDown() override
    {
        // Reset before the base teardown so the fixed date does not outlive this fixture.
        KeloDateTime::SetTodayFunction(nullptr);
        KostenFixture::TearDown();
    }

    void zeige(TfmAbrechnungen &Fenster, int Key, int ID)
    {
        // MA_SHOW with a key and an ID is how the window learns a selection; an ID of 0 deselects
        // that level, as the tests below use it.
        SendMessage(&Fenster, WM_DATAMESSAGE, MakeWParam(Key, MA_SHOW), ID);
    }

    // The therapy-page window on the treatment.
    std::unique_ptr<TfmAbrechnungen> therapie()
    {
        // Built for the therapy page, then given the patient, the appointment and the treatment in
        // that order.
        auto Fenster = std::make_unique<TfmAbrechnungen>(nullptr, nullptr, nullptr, MK_BEHANDLUNG);
        zeige(*Fenster, MK_PATIENT, Patient);
        zeige(*Fenster, MK_THERAPIETERMIN, Termin);
        zeige(*Fenster, MK_BEHANDLUNG, Behandlung);
        return Fenster;
    }

    // Inserts an item in category 1 with code '5', factor 1, VAT 0 and the given amount (20 by
    // default), linked through the named column to ID. These are the "before" values of the number
    // cases. Returns the new PositionsID.
    int insertItem(const QVariant &RechnungsID, const char *Spalte, int ID, double Betrag = 20)
    {
        execData(QStringLiteral("INSERT INTO Rechnungspositionen (RechnungsID, KostenartengliederungsID, %1, Verweis, "
                                "Beschreibung, Faktor, Betrag, MwSt) VALUES (:R, 1, :ID, '5', 'Beratung', 1, :B, 0)")
                     .arg(QString::fromLatin1(Spalte)),
                 {RechnungsID, ID, Betrag});
        return scalarData(QStringLiteral("SELECT Max(PositionsID) FROM Rechnungspositionen")).toInt();
    }

    int Patient = 0, Termin = 0, Behandlung = 0, Befragung = 0;
    // The answer the captured message boxes return; a test sets mrCancel to decline.
    TModalResult Antwort = mrOk;
};

TEST_F(AbrechnungenTest, FollowsPatientAppointmentAndTreatment)
{
    TfmAbrechnungen Fenster(nullptr, nullptr, nullptr, MK_BEHANDLUNG);
    zeige(Fenster, MK_PATIENT, Patient);
    // Treatment 0 after a patient leaves only the patient to bill.
    zeige(Fenster, MK_BEHANDLUNG, 0);
    EXPECT_EQ(Fenster.FremdIDTyp(), abPatient);
    EXPECT_EQ(Fenster.BezugText(), module->PatientName(Patient));
    EXPECT_TRUE(Fenster.Abrechnungen()->Active());

    zeige(Fenster, MK_THERAPIETERMIN, Termin);
    zeige(Fenster, MK_BEHANDLUNG, 0);
    EXPECT_EQ(Fenster.FremdIDTyp(), abTermin);
    EXPECT_EQ(Fenster.BezugText(), module->Einzelterminkennzeichnung(Termin));

    zeige(Fenster, MK_BEHANDLUNG, Behandlung);
    EXPECT_EQ(Fenster.FremdIDTyp(), abTherapie);
    EXPECT_EQ(Fenster.FremdID(), Behandlung);
    // With a treatment, the reference text puts the treatment's description before the patient's
    // name, and the caption shows the description alone.
    EXPECT_EQ(Fenster.BezugText(), QStringLiteral("Akupunktur, ") + module->PatientName(Patient));
    EXPECT_EQ(Fenster.Caption(), QStringLiteral("Abrechnungen: Akupunktur"));

    // The diagnosis page's messages do not reach the therapy window.
    zeige(Fenster, MK_DIAGNOSETERMIN, 999);
    // Neither diagnosis appointment 999 nor the interview changes the therapy window: it keeps its
    // treatment context and its appointment.
    zeige(Fenster, MK_BEFRAGUNG, Befragung);
    EXPECT_EQ(Fenster.FremdIDTyp(), abTherapie);
    EXPECT_EQ(Fenster.EinzelterminID(), Termin);

    // Clearing the patient and then the treatment empties the context, closes the list and blanks
    // the reference text.
    zeige(Fenster, MK_PATIENT, 0);
    zeige(Fenster, MK_BEHANDLUNG, 0);
    EXPECT_EQ(Fenster.FremdIDTyp(), 0);
    EXPECT_FALSE(Fenster.Abrechnungen()->Active());
    EXPECT_TRUE(Fenster.BezugText().isEmpty());
}

TEST_F(AbrechnungenTest, ListsOnlyTheItemsOfTheContextAndTab)
{
    // Three items are inserted: the treatment's own; one linked to an interview whose ID equals
    // the treatment's; and one on the patient. Only the first matches both the link column and the
    // ID.
    const int Eigen = insertItem(QVariant(), "BehandlungsID", Behandlung);
    insertItem(QVariant(), "BefragungsID", Behandlung);  // same number, other kind
    insertItem(QVariant(), "PatientenID", Patient);
    auto Fenster = therapie();
    ASSERT_TRUE(Fenster->Abrechnungen()->Active());
    ASSERT_EQ(Fenster->Abrechnungen()->RecordCount(), 1);
    EXPECT_EQ(Fenster->Abrechnungen()->FieldByName(QStringLiteral("PositionsID"))->AsInteger(), Eigen);
    // The goods tab holds none of them.
    Fenster->tcKostenarten()->setCurrentIndex(1);
    // All three items are in category 1, and tab i shows category i + 1 (see the new-item cases),
    // so tab 1 lists none.
    EXPECT_EQ(Fenster->Abrechnungen()->RecordCount(), 0);
    // A tab without a category shows a closed list.
    Fenster->tcKostenarten()->setCurrentIndex(2);
    EXPECT_FALSE(Fenster->Abrechnungen()->Active());
}

// --- a new item -------------------------------------------------------------------------------

struct TDatumCase
{
    const char *Name;
    int Seite;         // MK_BEFRAGUNG or MK_BEHANDLUNG
    bool MitEintrag;   // interview/treatment selected, else only the appointment
    bool MitTermin;    // appointment selected
    int Tab;           // 0 dated category, 1 undated
    QDate Erwartet;    // invalid: no date
};

void PrintTo(const TDatumCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class NeuePositionDatumTest : public AbrechnungenTest, public ::testing::WithParamInterface<TDatumCase>
{
};

TEST_P(NeuePositionDatumTest, TakesTheDateOfWhatItBills)
{
    const TDatumCase &C = GetParam();
    // The interview's and treatment's date is their appointment's.
    execData(QStringLiteral("UPDATE Einzeltermine SET BeginnDatum=:D"), {QDate(2026, 3, 2)});
    // The window is built for the page under test, and the appointment key follows the page:
    // MK_DIAGNOSETERMIN for interviews, MK_THERAPIETERMIN for treatments.
    TfmAbrechnungen Fenster(nullptr, nullptr, nullptr, C.Seite);
    zeige(Fenster, MK_PATIENT, Patient);
    if (C.MitTermin)
        zeige(Fenster, C.Seite == MK_BEFRAGUNG ? MK_DIAGNOSETERMIN : MK_THERAPIETERMIN, Termin);
    // The tab is set before the last MA_SHOW. That call selects the entry, or with ID 0 leaves the
    // appointment or the patient as the context.
    Fenster.tcKostenarten()->setCurrentIndex(C.Tab);
    zeige(Fenster, C.Seite, C.MitEintrag ? (C.Seite == MK_BEFRAGUNG ? Befragung : Behandlung) : 0);
    ASSERT_TRUE(Fenster.NeuePosition());
    TDataSet &D = *Fenster.Abrechnungen();
    if (C.Erwartet.isValid()) {
        EXPECT_EQ(D.FieldByName(QStringLiteral("Datum"))->AsDate(), C.Erwartet);
    } else {
        EXPECT_TRUE(D.FieldByName(QStringLiteral("Datum"))->IsNull());
    }
    // Exactly one link, that of the context; the tab's entry and its VAT rate.
    const TAbrechnungskontext K{Fenster.FremdIDTyp(), Fenster.FremdID()};
    int Links = 0;
    for (const char *Spalte : {"BefragungsID", "BehandlungsID", "EinzelterminID", "PatientenID"})
        Links += D.FieldByName(QString::fromLatin1(Spalte))->IsNull() ? 0 : 1;
    EXPECT_EQ(Links, 1);
    // Tab 0 gives category 1 with VAT 0; tab 1 gives category 2 with VAT 19.
    EXPECT_EQ(D.FieldByName(QStringLiteral("KostenartengliederungsID"))->AsInteger(), C.Tab + 1);
    EXPECT_DOUBLE_EQ(D.FieldByName(QStringLiteral("MwSt"))->AsFloat(), C.Tab == 0 ? 0.0 : 19.0);
    EXPECT_GT(K.ID, 0);
}

// On the dated tab an entry or appointment gives its date, 2 March, and a patient alone gives the
// fixed today, 20 March. The undated tab leaves the date null even with an entry selected.
INSTANTIATE_TEST_SUITE_P(
    Datum, NeuePositionDatumTest,
    ::testing::Values(TDatumCase{"InterviewGetsItsDate", MK_BEFRAGUNG, true, true, 0, QDate(2026, 3, 2)},
                      TDatumCase{"TreatmentGetsItsDate", MK_BEHANDLUNG, true, true, 0, QDate(2026, 3, 2)},
                      TDatumCase{"AppointmentGetsItsDate", MK_BEHANDLUNG, false, true, 0, QDate(2026, 3, 2)},
                      TDatumCase{"PatientGetsToday", MK_BEHANDLUNG, false, false, 0, QDate(2026, 3, 20)},
                      TDatumCase{"UndatedCategoryLeavesTheDateEmpty", MK_BEFRAGUNG, true, true, 1, QDate()}),
    KeloTest::PrintedName());

TEST_F(AbrechnungenTest, PickingACodeFillsTheItemWithThePatientsFactor)
{
    // The GebüH tab counts ("Anzahl"): the count stays the cost type's, the
    // patient's factor 2,3 multiplies the fee.
    auto Fenster = therapie();
    ASSERT_TRUE(Fenster->NeuePosition());
    TPositionengitter &Gitter = *Fenster->Positionen();
    // Setting code 21.2 fills description, count and amount from the cost type. The count stays 1,
    // and the fee of 25.00 becomes 25 × 2.3 = 57.5.
    ASSERT_TRUE(Gitter.SetText(psVerweis, QStringLiteral("21.2")));
    TDataSet &D = *Fenster->Abrechnungen();
    EXPECT_EQ(D.FieldByName(QStringLiteral("Beschreibung"))->AsString(), QStringLiteral("Akupunktur"));
    EXPECT_DOUBLE_EQ(D.FieldByName(QStringLiteral("Faktor"))->AsFloat(), 1.0);
    EXPECT_DOUBLE_EQ(D.FieldByName(QStringLiteral("Betrag"))->AsFloat(), 57.5);
    // The total cell shows the amount with a decimal comma.
    EXPECT_EQ(Gitter.CellText(0, psGesamtbetrag), QStringLiteral("57,50"));
    // A description that matches no cost type changes nothing else.
    ASSERT_TRUE(Gitter.SetText(psBeschreibung, QStringLiteral("Freitext")));
    EXPECT_EQ(D.FieldByName(QStringLiteral("Verweis"))->AsString(), QStringLiteral("21.2"));
    EXPECT_DOUBLE_EQ(D.FieldByName(QStringLiteral("Betrag"))->AsFloat(), 57.5);
    // A description that matches fills the code, unit and amount.
    ASSERT_TRUE(Gitter.SetText(psBeschreibung, QStringLiteral("Wegegeld")));
    // Wegegeld brings its own code 10.1 and unit km, replacing 21.2, and the amount 1.15.
    EXPECT_EQ(D.FieldByName(QStringLiteral("Verweis"))->AsString(), QStringLiteral("10.1"));
    EXPECT_EQ(D.FieldByName(QStringLiteral("Einheit"))->AsString(), QStringLiteral("km"));
    EXPECT_DOUBLE_EQ(D.FieldByName(QStringLiteral("Betrag"))->AsFloat(), 1.15);
}

TEST_F(AbrechnungenTest, GridFollowsTheCategory)
{
    auto Fenster = therapie();
    TPositionengitter &Gitter = *Fenster->Positionen();
    // On tab 0 the date and unit columns are shown and VAT is hidden; tab 1 reverses all three.
    EXPECT_FALSE(Gitter.isColumnHidden(psDatum));
    EXPECT_FALSE(Gitter.isColumnHidden(psEinheit));
    EXPECT_TRUE(Gitter.isColumnHidden(psMwSt));
    EXPECT_EQ(Gitter.model()->headerData(psVerweis, Qt::Horizontal).toString(), QStringLiteral("Ziffer"));
    EXPECT_EQ(Gitter.model()->headerData(psFaktor, Qt::Horizontal).toString(), QStringLiteral("Anzahl"));
    EXPECT_EQ(Gitter.PickList(psEinheit), (QStringList{QStringLiteral("km"), QStringLiteral("Std.")}));
    // Only cost types usable for treatments ("_1__"): 21.2 (0110), not 1 (1010) or 10.1 (0011).
    EXPECT_EQ(Gitter.PickList(psVerweis), (QStringList{QStringLiteral("21.2")}));
    Fenster->tcKostenarten()->setCurrentIndex(1);
    EXPECT_TRUE(Gitter.isColumnHidden(psDatum));
    EXPECT_TRUE(Gitter.isColumnHidden(psEinheit));
    EXPECT_FALSE(Gitter.isColumnHidden(psMwSt));
    EXPECT_EQ(Gitter.PickList(psVerweis), (QStringList{QStringLiteral("W1")}));
    EXPECT_EQ(Gitter.model()->headerData(psBeschreibung, Qt::Horizontal).toString(), QStringLiteral("Artikel"));

    // The description takes the room the other columns leave.
    Gitter.PasseBeschreibungAn(600);
    // Given 600 pixels, the description gets what is left after 28 pixels and the widths of the
    // other visible columns.
    int Andere = 0;
    for (int S = 0; S < psSpaltenanzahl; ++S)
        if (S != psBeschreibung && !Gitter.isColumnHidden(S))
            Andere += Gitter.columnWidth(S);
    EXPECT_EQ(Gitter.columnWidth(psBeschreibung), 600 - 28 - Andere);
    const int Vorher = Gitter.columnWidth(psBeschreibung);
    Gitter.PasseBeschreibungAn(28 + Andere + 72);  // exactly 72 left: unchanged
    EXPECT_EQ(Gitter.columnWidth(psBeschreibung), Vorher);
}

// --- numbers typed into the grid --------------------------------------------------------------

struct TGitterZahlCase
{
    const char *Name;
    int Spalte;
    const char *Text;
    bool Angenommen;
    double Danach;  // Betrag/Faktor/MwSt afterwards (20 / 1 / 0 before)
};

void PrintTo(const TGitterZahlCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class GitterZahlTest : public AbrechnungenTest, public ::testing::WithParamInterface<TGitterZahlCase>
{
};

TEST_P(GitterZahlTest, RefusesWhatIsNoNumberWithAMessage)
{
    const TGitterZahlCase &C = GetParam();
    insertItem(QVariant(), "BehandlungsID", Behandlung);
    auto Fenster = therapie();
    ASSERT_EQ(Fenster->Abrechnungen()->RecordCount(), 1);
    // SetText reports whether the text was taken. A refused text leaves the value that insertItem
    // stored.
    EXPECT_EQ(Fenster->Positionen()->SetText(C.Spalte, QString::fromUtf8(C.Text)), C.Angenommen);
    // Speichern writes the row, so the database holds what the grid accepted, never a null.
    Fenster->Speichern();
    const QVariant Gespeichert = scalarData(QStringLiteral("SELECT %1 FROM Rechnungspositionen")
                                                .arg(PositionsFeldname(C.Spalte)));
    EXPECT_DOUBLE_EQ(Gespeichert.toDouble(), C.Danach);
    EXPECT_FALSE(Gespeichert.isNull());
    // A message box appears exactly when the text is refused.
    EXPECT_EQ(messages.isEmpty(), C.Angenommen);
}

// Amounts and factors take a decimal comma and refuse letters or a trailing unit. VAT 7 is taken,
// while −7 and 190 are refused, so the stored rate stays 0.
INSTANTIATE_TEST_SUITE_P(
    Eingaben, GitterZahlTest,
    ::testing::Values(TGitterZahlCase{"AmountGerman", psBetrag, "12,30", true, 12.3},
                      TGitterZahlCase{"AmountLetters", psBetrag, "zwölf", false, 20},
                      TGitterZahlCase{"FactorWithUnit", psFaktor, "2,3x", false, 1},
                      TGitterZahlCase{"FactorGerman", psFaktor, "2,3", true, 2.3},
                      TGitterZahlCase{"VatSeven", psMwSt, "7", true, 7},
                      TGitterZahlCase{"VatNegative", psMwSt, "-7", false, 0},
                      TGitterZahlCase{"VatAboveHundred", psMwSt, "190", false, 0}),
    KeloTest::PrintedName());

// --- invoiced items -----------------------------------------------------------------------------

TEST_F(AbrechnungenTest, InvoicedItemsAreReadOnlyAndGrey)
{
    // An invoice for the patient: one item is put on it, and a second is left without an invoice.
    execData(QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer) VALUES (:P, 'R-1')"), {Patient});
    const int Rechnung = scalarData(QStringLiteral("SELECT Max(RechnungsID) FROM Rechnungen")).toInt();
    insertItem(Rechnung, "BehandlungsID", Behandlung);
    insertItem(QVariant(), "BehandlungsID", Behandlung);
    auto Fenster = therapie();
    TPositionengitter &Gitter = *Fenster->Positionen();
    ASSERT_EQ(Fenster->Abrechnungen()->RecordCount(), 2);
    // The test does not fix the order of the two rows, so the invoiced row's index is found first,
    // and the other row is 1 minus it.
    const int Abgerechnet = Gitter.Abgerechnet(0) ? 0 : 1;
    ASSERT_TRUE(Gitter.Abgerechnet(Abgerechnet));
    ASSERT_FALSE(Gitter.Abgerechnet(1 - Abgerechnet));
    const QModelIndex Grau = Gitter.model()->index(Abgerechnet, psBetrag);
    EXPECT_FALSE(Gitter.model()->flags(Grau) & Qt::ItemIsEditable);
    EXPECT_TRUE(Gitter.model()->flags(Gitter.model()->index(1 - Abgerechnet, psBetrag)) & Qt::ItemIsEditable);
    // The invoiced row is not editable and is drawn in the palette's disabled text colour; the
    // open row stays editable.
    EXPECT_EQ(Gitter.model()->data(Grau, Qt::ForegroundRole).value<QBrush>().color(),
              QApplication::palette().color(QPalette::Disabled, QPalette::Text));

    // SetRecNo counts from 1, so row r is record r + 1. On the invoiced record the delete button
    // is disabled, a typed amount is refused, and the dataset stays in browse state.
    Fenster->Abrechnungen()->SetRecNo(Abgerechnet + 1);
    EXPECT_FALSE(Fenster->dbnLoeschen()->isEnabled());
    EXPECT_FALSE(Gitter.SetText(psBetrag, QStringLiteral("99")));
    EXPECT_EQ(Fenster->Abrechnungen()->State(), TDataSetState::dsBrowse);
    Fenster->Abrechnungen()->SetRecNo(2 - Abgerechnet);
    EXPECT_TRUE(Fenster->dbnLoeschen()->isEnabled());
}

TEST_F(AbrechnungenTest, DeletingAnInvoicedItemKeepsItOnItsInvoice)
{
    execData(QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer) VALUES (:P, 'R-1')"), {Patient});
    const int Rechnung = scalarData(QStringLiteral("SELECT Max(RechnungsID) FROM Rechnungen")).toInt();
    const int Position = insertItem(Rechnung, "BehandlungsID", Behandlung, 45);
    auto Fenster = therapie();
    TZuhoerer Zuhoerer;
    ASSERT_EQ(Fenster->Abrechnungen()->RecordCount(), 1);
    // Deleting the invoiced item shows resource text 15 once through the captured message box,
    // which the default answer accepts.
    ASSERT_TRUE(Fenster->LoeschePosition());
    EXPECT_EQ(messages, QStringList{LoadResourceText(15)});
    // Gone from what it billed, still on the invoice with its amount.
    EXPECT_EQ(Fenster->Abrechnungen()->RecordCount(), 0);
    EXPECT_EQ(scalarData(QStringLiteral("SELECT RechnungsID FROM Rechnungspositionen WHERE PositionsID=:P"), {Position})
                  .toInt(),
              Rechnung);
    EXPECT_DOUBLE_EQ(
        scalarData(QStringLiteral("SELECT Betrag FROM Rechnungspositionen WHERE PositionsID=:P"), {Position}).toDouble(),
        45);
    // Only the treatment link is cleared.
    EXPECT_TRUE(scalarData(QStringLiteral("SELECT BehandlungsID FROM Rechnungspositionen WHERE PositionsID=:P"),
                           {Position})
                    .isNull());
    // The others learn that the treatment lost its item.
    ASSERT_EQ(Zuhoerer.Meldungen, (QList<WPARAM>{0x1830}));
    // The broadcast record still carries the treatment's ID, although the stored row no longer has
    // it.
    EXPECT_EQ(Zuhoerer.Daten.at(0).BehandlungsID, Behandlung);
}

TEST_F(AbrechnungenTest, DeclinedDeleteKeepsTheItem)
{
    insertItem(QVariant(), "BehandlungsID", Behandlung);
    auto Fenster = therapie();
    TZuhoerer Zuhoerer;
    // The captured box now answers Cancel, so LoeschePosition returns false, and neither the list,
    // the table nor the listener sees a change.
    Antwort = mrCancel;
    EXPECT_FALSE(Fenster->LoeschePosition());
    EXPECT_EQ(Fenster->Abrechnungen()->RecordCount(), 1);
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Count(*) FROM Rechnungspositionen")).toInt(), 1);
    EXPECT_TRUE(Zuhoerer.Meldungen.isEmpty());
}

TEST_F(AbrechnungenTest, EveryStoredChangeIsBroadcast)
{
    auto Fenster = therapie();
    TZuhoerer Zuhoerer;
    // A new item gets its code and is saved. The listener hears one message whose record already
    // carries the new PositionsID, the treatment link and the code.
    ASSERT_TRUE(Fenster->NeuePosition());
    ASSERT_TRUE(Fenster->Positionen()->SetText(psVerweis, QStringLiteral("21.2")));
    Fenster->Speichern();
    ASSERT_EQ(Zuhoerer.Meldungen, (QList<WPARAM>{0x1820}));
    // LetzteMeldung holds the word of the window's latest broadcast.
    EXPECT_EQ(Fenster->LetzteMeldung(), WPARAM(0x1820));
    const int Position = scalarData(QStringLiteral("SELECT Max(PositionsID) FROM Rechnungspositionen")).toInt();
    EXPECT_EQ(Zuhoerer.Daten.at(0).PositionsID, Position);
    EXPECT_EQ(Zuhoerer.Daten.at(0).BehandlungsID, Behandlung);
    EXPECT_EQ(Zuhoerer.Daten.at(0).Verweis, QStringLiteral("21.2"));

    // Changing the amount of the stored item and saving again sends a different word, with the new
    // amount in its record.
    ASSERT_TRUE(Fenster->Positionen()->SetText(psBetrag, QStringLiteral("30")));
    Fenster->Speichern();
    ASSERT_EQ(Zuhoerer.Meldungen.size(), 2);
    EXPECT_EQ(Zuhoerer.Meldungen.at(1), WPARAM(0x1830));
    EXPECT_DOUBLE_EQ(Zuhoerer.Daten.at(1).Betrag.toDouble(), 30);

    // Deleting the item, which has no invoice, removes the row from the table and sends a third
    // word with its PositionsID.
    ASSERT_TRUE(Fenster->LoeschePosition());
    ASSERT_EQ(Zuhoerer.Meldungen.size(), 3);
    EXPECT_EQ(Zuhoerer.Meldungen.at(2), WPARAM(0x1810));
    EXPECT_EQ(Zuhoerer.Daten.at(2).PositionsID, Position);
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Count(*) FROM Rechnungspositionen")).toInt(), 0);
}

TEST_F(AbrechnungenTest, ADeletedContextClosesTheList)
{
    auto Fenster = therapie();
    ASSERT_TRUE(Fenster->Abrechnungen()->Active());
    // A deletion built with the appointment and a treatment ID that is not this window's leaves
    // the list open.
    TBehandlungsData Andere{Termin, Behandlung + 100};
    SendMessage(Fenster.get(), WM_DATAMESSAGE, MakeWParam(MK_BEHANDLUNGSDATA, MA_DELETED), RecordParam(&Andere));
    EXPECT_TRUE(Fenster->Abrechnungen()->Active());
    TBehandlungsData Diese{Termin, Behandlung};
    // The deletion of the window's own treatment closes the list and drops the context.
    SendMessage(Fenster.get(), WM_DATAMESSAGE, MakeWParam(MK_BEHANDLUNGSDATA, MA_DELETED), RecordParam(&Diese));
    EXPECT_FALSE(Fenster->Abrechnungen()->Active());
    EXPECT_EQ(Fenster->FremdIDTyp(), 0);
    EXPECT_TRUE(Fenster->BezugText().isEmpty());
}

TEST_F(AbrechnungenTest, AnotherWindowsItemRefreshesTheList)
{
    auto Fenster = therapie();
    ASSERT_EQ(Fenster->Abrechnungen()->RecordCount(), 0);
    // Inserted straight into the table after the window opened, so the list does not show it yet.
    const int Position = insertItem(QVariant(), "BehandlungsID", Behandlung);
    TRechnungspositionsData Daten;
    Daten.PositionsID = Position;
    Daten.BehandlungsID = Behandlung;
    // A billing-item message naming this treatment makes the window read its list again.
    SendMessage(Fenster.get(), WM_DATAMESSAGE, 0x1820, RecordParam(&Daten));
    EXPECT_EQ(Fenster->Abrechnungen()->RecordCount(), 1);
}

} // namespace

namespace {

// The therapy window shown, typed into as a user does.
class AbrechnungenGitterTest : public AbrechnungenTest
{
protected:
    void SetUp() override
    {
        AbrechnungenTest::SetUp();
        // The window is shown and made active so that key events reach the grid. The ASSERT stops
        // the test if the window never becomes active.
        Fenster = therapie();
        Fenster->resize(700, 300);
        Fenster->show();
        QApplication::setActiveWindow(Fenster.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Fenster.get()));
    }
    void TearDown() override
    {
        // The window is destroyed first, before the base fixture tears down its state.
        Fenster.reset();
        AbrechnungenTest::TearDown();
    }

    TPositionengitter *Gitter() { return Fenster->Positionen(); }
    // Tippe and Taste send key events to the grid the way typing does.
    void Tippe(const QString &Text) { KeloTest::TypeText(Gitter(), Text); }
    void Taste(Qt::Key Key) { KeloTest::PressKey(Gitter(), Key); }

    // Reads one stored column of one item straight from the table, bypassing the window.
    QVariant Gespeichert(const char *Feld, int PositionsID)
    {
        return scalarData(QStringLiteral("SELECT %1 FROM Rechnungspositionen WHERE PositionsID=:ID").arg(QLatin1String(Feld)),
                          {PositionsID});
    }

    std::unique_ptr<TfmAbrechnungen> Fenster;
};

TEST_F(AbrechnungenGitterTest, ACodeTypedOverAnItemsCodeTakesTheCostType)
{
    const int Position = insertItem(QVariant(), "BehandlungsID", Behandlung);
    // The item was inserted after therapie() opened the list, so the list is read again before the
    // click.
    Fenster->Abrechnungen()->Requery();
    // Clicking row 0's code cell, typing and pressing Return edits and stores the item; no message
    // box may appear.
    KeloTest::ClickCell(Gitter(), 0, psVerweis);
    Tippe(QStringLiteral("21.2"));
    Taste(Qt::Key_Return);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Gespeichert("Verweis", Position).toString(), QStringLiteral("21.2"));
    EXPECT_EQ(Gespeichert("Beschreibung", Position).toString(), QStringLiteral("Akupunktur"));
    EXPECT_DOUBLE_EQ(Gespeichert("Faktor", Position).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(Gespeichert("Betrag", Position).toDouble(), 57.5);
}

// A new item typed on a tab for a patient with the billing factor 2,3:
// goods keep their quantity and price, a counted fee its count with the
// fee multiplied, and a fee outside the GebüH range of its description is
// marked in the grid.
struct TNeuePositionCase
{
    const char *Name;
    int Tab;  // 0 GebüH ("Anzahl"), 1 goods ("Menge")
    const char *Verweis;
    double Faktor, Betrag;
    bool Hinweis;
};

void PrintTo(const TNeuePositionCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class NeuePositionPreisTest : public AbrechnungenGitterTest, public ::testing::WithParamInterface<TNeuePositionCase>
{
};

TEST_P(NeuePositionPreisTest, ThePatientsFactorMultipliesFeesNeverQuantities)
{
    const TNeuePositionCase &C = GetParam();
    // Two GebüH cost types whose descriptions carry a price range: code 4 at 22.00 with
    // 16,40–22,00, and code 3 at 8.00 with "bis 20,00".
    addKostenart(1, QStringLiteral("0110"), QStringLiteral("4"), QStringLiteral("Beratung (16,40–22,00 €)"), QString(),
                 1, 22.0);
    addKostenart(1, QStringLiteral("0110"), QStringLiteral("3"), QStringLiteral("Auskunft (bis 20,00 €)"), QString(), 1,
                 8.0);
    Fenster->tcKostenarten()->setCurrentIndex(C.Tab);
    // dbnEinfuegen is the window's insert action. Triggering it starts a new row, and the code is
    // typed into it and stored with Return.
    auto *Plus = Fenster->findChild<QAction *>(QStringLiteral("dbnEinfuegen"));
    ASSERT_NE(Plus, nullptr);
    Plus->trigger();
    Tippe(QString::fromUtf8(C.Verweis));
    Taste(Qt::Key_Return);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    const int Position = scalarData(QStringLiteral("SELECT Max(PositionsID) FROM Rechnungspositionen")).toInt();
    EXPECT_DOUBLE_EQ(Gespeichert("Faktor", Position).toDouble(), C.Faktor);
    EXPECT_DOUBLE_EQ(Gespeichert("Betrag", Position).toDouble(), C.Betrag);
    const QModelIndex Gesamt = Gitter()->model()->index(0, psGesamtbetrag);
    // The hint text, the total cell's decoration and its tooltip agree: with a hint, both the icon
    // and the tooltip show; without one, neither does.
    EXPECT_EQ(!Gitter()->Hinweis(0).isEmpty(), C.Hinweis) << Gitter()->Hinweis(0).toStdString();
    EXPECT_EQ(Gesamt.data(Qt::DecorationRole).isValid(), C.Hinweis);
    EXPECT_EQ(Gesamt.data(Qt::ToolTipRole).toString(), Gitter()->Hinweis(0));
}

INSTANTIATE_TEST_SUITE_P(
    Positionen, NeuePositionPreisTest,
    ::testing::Values(
        // 8,90 a pack, two packs: what the article costs, whoever buys it.
        TNeuePositionCase{"GoodsKeepQuantityAndPrice", 1, "W1", 2, 8.9, false},
        // 22,00 × 2,3 = 50,60, above the range 16,40–22,00.
        TNeuePositionCase{"FeeAboveItsRangeIsMarked", 0, "4", 1, 50.6, true},
        // 8,00 × 2,3 = 18,40, within "bis 20,00".
        TNeuePositionCase{"FeeWithinItsRange", 0, "3", 1, 18.4, false},
        // 25,00 × 2,3: no range in the description, nothing to mark.
        TNeuePositionCase{"FeeWithoutRange", 0, "21.2", 1, 57.5, false}),
    KeloTest::PrintedName());

TEST_F(AbrechnungenGitterTest, TheMarkGoesWhenTheFeeIsBroughtIntoTheRange)
{
    addKostenart(1, QStringLiteral("0110"), QStringLiteral("4"), QStringLiteral("Beratung (16,40–22,00 €)"), QString(),
                 1, 22.0);
    Fenster->findChild<QAction *>(QStringLiteral("dbnEinfuegen"))->trigger();
    Tippe(QStringLiteral("4"));
    Taste(Qt::Key_Return);
    ASSERT_FALSE(Gitter()->Hinweis(0).isEmpty());
    // The hint names the range and the fee per service, 22.00 × 2.3 = 50.60.
    EXPECT_EQ(Gitter()->Hinweis(0), QStringLiteral("Über dem GebüH-Rahmen 16,40–22,00 €: 50,60 € je Leistung"));
    KeloTest::ClickCell(Gitter(), 0, psBetrag);
    // Typing 22,00 as the amount brings the fee into the range, and the mark goes with it.
    Tippe(QStringLiteral("22,00"));
    Taste(Qt::Key_Return);
    EXPECT_TRUE(Gitter()->Hinweis(0).isEmpty()) << Gitter()->Hinweis(0).toStdString();
    EXPECT_FALSE(Gitter()->model()->index(0, psGesamtbetrag).data(Qt::DecorationRole).isValid());
}

TEST_F(AbrechnungenGitterTest, PlusTakesTheTypedCodeIntoTheNewRow)
{
    auto *Plus = Fenster->findChild<QAction *>(QStringLiteral("dbnEinfuegen"));
    ASSERT_NE(Plus, nullptr);
    Plus->trigger();
    // After the action the dataset is in insert state, so the typed code goes into the new row
    // rather than an existing one.
    ASSERT_EQ(Fenster->Abrechnungen()->State(), TDataSetState::dsInsert);
    Tippe(QStringLiteral("21.2"));
    Taste(Qt::Key_Return);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    // Exactly one row has the code, the cost type's description and the treatment link, and the
    // next check shows the table holds no other row.
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Count(*) FROM Rechnungspositionen WHERE BehandlungsID=:B AND "
                                        "Verweis='21.2' AND Beschreibung='Akupunktur'"),
                         {Behandlung})
                  .toInt(),
              1);
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Count(*) FROM Rechnungspositionen")).toInt(), 1);
}

} // namespace
