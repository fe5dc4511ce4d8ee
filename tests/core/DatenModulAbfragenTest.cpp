/*
 * Runs the data module's query helpers against a small practice written into the database. They
 * cover lookups of patients, appointments, questionnaires and treatments, as well as reference
 * counts, invoice numbers and amounts. They also cover unlinking billing items and the placeholder
 * merge of letter templates. Abfragen opens the module and inserts one patient and two
 * appointments, the first with a questionnaire and a treatment, keeping their keys for the tests.
 * Merge adds an in-memory key/value table and the module's patient query bound to that patient,
 * and MergeFields fills templates from both. The expectations depend on the exact rows that SetUp
 * writes.
 */
#include "DatenModulFixture.h"

#include "core/DatabaseError.h"
#include "core/KeloDateTime.h"
#include "core/MemoryDataSet.h"

namespace {

// A small practice: patient 1 with an appointment that has a questionnaire
// and a treatment, a second appointment without either.
class Abfragen : public DatenModulFixture
{
protected:
    void SetUp() override
    {
        DatenModulFixture::SetUp();
        openModule();
        execData(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname, Strasse, Postleitzahl, Wohnort, "
                                "emailAdresse, Abrechnungsfaktor) VALUES (:N, :V, :S, :P, :W, :E, :F)"),
                 {QStringLiteral("Muster"), QStringLiteral("Anna"), QStringLiteral("Hauptstr. 1"),
                  QStringLiteral("12345"), QStringLiteral("Berlin"), QStringLiteral("anna@example.org"), 1.5});
        // The database assigns AutoNumber keys, so each key is read back as the Max of its column,
        // which holds because every insert here adds the newest row.
        patient = int(scalarData(QStringLiteral("SELECT Max(PatientenID) FROM Patienten")).toInt());
        termin = addTermin(patient, QDate(2026, 3, 5), QTime(9, 0), QTime(9, 30));
        zweiterTermin = addTermin(patient, QDate(2026, 3, 12), QTime(10, 0), QTime(10, 15));
        // Both the questionnaire and the treatment belong to the first appointment; the second
        // appointment has neither, which the reference and unlink tests rely on.
        execData(QStringLiteral("INSERT INTO Befragungen (EinzelterminID, Beschreibung) VALUES (:T, \"Erstbefund\")"),
                 {termin});
        befragung = int(scalarData(QStringLiteral("SELECT Max(BefragungsID) FROM Befragungen")).toInt());
        execData(QStringLiteral("INSERT INTO Behandlungen (EinzelterminID, Beschreibung) VALUES (:T, \"Nadelung\")"),
                 {termin});
        behandlung = int(scalarData(QStringLiteral("SELECT Max(BehandlungsID) FROM Behandlungen")).toInt());
    }

    // Inserts a one-day appointment with Flag 1, the note "Notiz" and Referenziert 0, and returns
    // its key. A null patient key gives an appointment without a patient.
    int addTermin(const QVariant &patientenId, const QDate &day, const QTime &from, const QTime &to)
    {
        execData(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, "
                                "EndUhrzeit, Flag, Notiz, Referenziert) VALUES (:P, :BD, :BU, :ED, :EU, 1, \"Notiz\", 0)"),
                 {patientenId, day, from, day, to});
        return scalarData(QStringLiteral("SELECT Max(EinzelterminID) FROM Einzeltermine")).toInt();
    }

    // Keys of the rows SetUp inserts; they stay zero until SetUp has run.
    int patient = 0;
    int termin = 0;
    int zweiterTermin = 0;
    int befragung = 0;
    int behandlung = 0;
};

// EinzelterminReferenziert gives 3 for an appointment with both a questionnaire and a treatment,
// and 0 for one with neither. UpdateEinzeltermin stores that value in the Referenziert column.
// After the questionnaire is deleted the stored value is 2, which fits the questionnaire adding 1
// and the treatment 2.
TEST_F(Abfragen, AnAppointmentWithQuestionnaireAndTreatmentIsReferencedAsThree)
{
    EXPECT_EQ(module->EinzelterminReferenziert(termin), 3);
    EXPECT_EQ(module->EinzelterminReferenziert(zweiterTermin), 0);
    module->UpdateEinzeltermin(termin);
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Referenziert FROM Einzeltermine WHERE EinzelterminID=:ID"), {termin})
                  .toInt(),
              3);
    execData(QStringLiteral("DELETE FROM Befragungen WHERE BefragungsID=:ID"), {befragung});
    module->UpdateEinzeltermin(termin);
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Referenziert FROM Einzeltermine WHERE EinzelterminID=:ID"), {termin})
                  .toInt(),
              2);
}

// The data record is filled from the appointment row and its patient. Teilnehmer is the joined
// patient name, and Enabled is expected to be false once UpdateEinzeltermin has stored 3 as
// Referenziert.
TEST_F(Abfragen, AppointmentRecordCarriesTheParticipantAndWhetherItMayMove)
{
    module->UpdateEinzeltermin(termin);
    TEinzelterminData data;
    ASSERT_TRUE(module->SetEinzelterminData(termin, &data));
    EXPECT_EQ(data.EinzelterminID, termin);
    EXPECT_EQ(data.PatientenID, patient);
    EXPECT_EQ(data.BeginnDatum, QDate(2026, 3, 5));
    EXPECT_EQ(data.BeginnUhrzeit, QTime(9, 0));
    EXPECT_EQ(data.EndUhrzeit, QTime(9, 30));
    EXPECT_EQ(data.Flag, 1);
    EXPECT_EQ(data.Notiz, QStringLiteral("Notiz"));
    EXPECT_FALSE(data.Enabled);
    EXPECT_EQ(data.Teilnehmer, QStringLiteral("Muster, Anna"));
    // No colour of its own: the default appointment colour.
    EXPECT_EQ(data.Farbe, 15780518);

    // For a key that has no row, SetEinzelterminData returns false and leaves the record as it
    // was, which shows in Notiz keeping its earlier value.
    TEinzelterminData untouched;
    untouched.Notiz = QStringLiteral("vorher");
    EXPECT_FALSE(module->SetEinzelterminData(9999, &untouched));
    EXPECT_EQ(untouched.Notiz, QStringLiteral("vorher"));
}

TEST_F(Abfragen, LookupsAnswerFromTheRowOrWithTheirDefaults)
{
    EXPECT_EQ(module->PatientName(patient), QStringLiteral("Muster, Anna"));
    // The address runs name, street, town, then postal code, each joined by a comma and a space.
    EXPECT_EQ(module->PatientAnschrift(patient), QStringLiteral("Muster, Anna, Hauptstr. 1, Berlin, 12345"));
    EXPECT_EQ(module->PatienteMailAdresse(patient), QStringLiteral("anna@example.org"));
    EXPECT_DOUBLE_EQ(module->PatientAbrechnungsfaktor(patient), 1.5);
    EXPECT_EQ(module->EinzelterminPatientenID(termin), patient);
    EXPECT_EQ(module->EinzelterminDatum(termin), QDate(2026, 3, 5));
    EXPECT_EQ(module->BefragungsDatum(befragung), QDate(2026, 3, 5));
    EXPECT_EQ(module->BehandlungsDatum(behandlung), QDate(2026, 3, 5));
    // The second argument chooses the table: 1 finds the questionnaire's text and 2 the
    // treatment's, while 3 with the appointment key gives an empty text.
    EXPECT_EQ(module->Beschreibung(befragung, 1), QStringLiteral("Erstbefund"));
    EXPECT_EQ(module->Beschreibung(behandlung, 2), QStringLiteral("Nadelung"));
    EXPECT_EQ(module->Beschreibung(termin, 3), QString());
    EXPECT_EQ(module->Einzelterminkennzeichnung(termin),
              QStringLiteral("05.03.2026, Muster, Anna"));

    // For a key with no row, each lookup returns an empty text, 0, 0.0 or the date 30.12.1899
    // instead of failing.
    EXPECT_EQ(module->PatientName(999), QString());
    EXPECT_EQ(module->PatientAnschrift(999), QString());
    EXPECT_EQ(module->EinzelterminDatum(999), QDate(1899, 12, 30));
    EXPECT_EQ(module->BefragungsDatum(999), QDate(1899, 12, 30));
    EXPECT_EQ(module->EinzelterminPatientenID(999), 0);
    EXPECT_EQ(module->Einzelterminkennzeichnung(999), QString());
    EXPECT_DOUBLE_EQ(module->PatientAbrechnungsfaktor(999), 0.0);
    // No helper leaves its query open; only the texts stay open for ResourceText.
    for (const QString &name : module->QueryNames())
        EXPECT_EQ(module->Query(name)->Active(), name == QLatin1String("Texte")) << name.toStdString();
}

// Folgetermine lists the patient's appointments from the given day on, each as its Terminzeitraum
// text, joined by CR LF. The appointment before the day and the one without a patient are left
// out, and a day after all of them gives an empty text.
TEST_F(Abfragen, FollowingAppointmentsListThePatientsPeriodsFromADayOn)
{
    addTermin(patient, QDate(2026, 3, 1), QTime(8, 0), QTime(8, 15));  // before the day
    addTermin(QVariant(), QDate(2026, 3, 6), QTime(8, 0), QTime(8, 15));  // no patient
    const QString expected = Terminzeitraum(QDate(2026, 3, 5), QTime(9, 0), QDate(2026, 3, 5), QTime(9, 30))
        + QStringLiteral("\r\n")
        + Terminzeitraum(QDate(2026, 3, 12), QTime(10, 0), QDate(2026, 3, 12), QTime(10, 15));
    EXPECT_EQ(module->Folgetermine(patient, QDate(2026, 3, 5)), expected);
    EXPECT_EQ(module->Folgetermine(patient, QDate(2026, 4, 1)), QString());
}

// With no invoice the number is "1"; after that it follows the row stored last. After "A99B" the
// next number is "A100B", even though "R2012-0042" sorts higher as text.
TEST_F(Abfragen, InvoiceNumbersFollowTheRowStoredLastNotTheHighest)
{
    EXPECT_EQ(module->AutoRechnungsnummer(), QStringLiteral("1"));
    execData(QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer) VALUES (:P, \"R2012-0041\")"),
             {patient});
    EXPECT_EQ(module->AutoRechnungsnummer(), QStringLiteral("R2012-0042"));
    execData(QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer) VALUES (:P, \"A99B\")"), {patient});
    EXPECT_EQ(module->AutoRechnungsnummer(), QStringLiteral("A100B"));
}

// Billing items: which ones lose their links when an object is deleted.
struct UnlinkCase
{
    const char *Name;
    int Kind;          // FremdIDTyp
    const char *Key;   // which key of the practice is passed
    // Items: 0 invoiced of the questionnaire, 1 open of the questionnaire,
    // 2 invoiced of the treatment, 3 invoiced of the appointment,
    // 4 invoiced of the other appointment, 5 invoiced of the patient.
    std::array<bool, 6> Unlinked;
};

// Adds the six billing items described in UnlinkCase on top of the Abfragen practice.
class Unlink : public Abfragen, public ::testing::WithParamInterface<UnlinkCase>
{
protected:
    // Inserts a billing item linked to one object through the named column; a null invoice key
    // gives an open item. The column name goes into the SQL text because a parameter cannot name a
    // column. The new item's key is returned.
    int addItem(const QVariant &rechnung, const char *column, int id)
    {
        execData(QStringLiteral("INSERT INTO Rechnungspositionen (RechnungsID, %1) VALUES (:R, :ID)")
                     .arg(QString::fromLatin1(column)),
                 {rechnung, id});
        return scalarData(QStringLiteral("SELECT Max(PositionsID) FROM Rechnungspositionen")).toInt();
    }
};

TEST_P(Unlink, DetachesOnlyInvoicedItemsOfTheDeletedObjectAndKeepsThemInTheirInvoice)
{
    const UnlinkCase &c = GetParam();
    // No Rechnungen row is inserted for 77; the items just carry the key, and the test checks that
    // they keep it.
    const int rechnung = 77;
    std::array<int, 6> items = {
        addItem(rechnung, "BefragungsID", befragung),
        addItem(QVariant(), "BefragungsID", befragung),
        addItem(rechnung, "BehandlungsID", behandlung),
        addItem(rechnung, "EinzelterminID", termin),
        addItem(rechnung, "EinzelterminID", zweiterTermin),
        addItem(rechnung, "PatientenID", patient),
    };
    const QString key = QString::fromLatin1(c.Key);
    // In the Position case the key passed is the open item's own key, which is how kind 0 refers
    // to an item directly.
    const int id = key == QLatin1String("Befragung") ? befragung
        : key == QLatin1String("Behandlung")         ? behandlung
        : key == QLatin1String("Termin")             ? termin
        : key == QLatin1String("Patient")            ? patient
                                                     : items[1];
    // Before anything is unlinked, both items of the questionnaire count as references, the
    // invoiced one and the open one.
    EXPECT_EQ(module->References(befragung, 1), 2);
    module->UnlinkAbgerechnetePositionen(id, c.Kind);

    // An item counts as unlinked when none of its four link columns is set any more. Whatever was
    // unlinked, every item except the open one must still carry its invoice key.
    for (size_t i = 0; i < items.size(); ++i) {
        const QVariant links = scalarData(
            QStringLiteral("SELECT Count(*) FROM Rechnungspositionen WHERE PositionsID=:ID AND (BefragungsID Is Not Null "
                           "OR BehandlungsID Is Not Null OR EinzelterminID Is Not Null OR PatientenID Is Not Null)"),
            {items[i]});
        EXPECT_EQ(links.toInt() == 0, c.Unlinked[i]) << "item " << i;
        const QVariant invoice =
            scalarData(QStringLiteral("SELECT RechnungsID FROM Rechnungspositionen WHERE PositionsID=:ID"), {items[i]});
        EXPECT_EQ(invoice.isNull(), i == 1) << "item " << i << " keeps its invoice";
    }
}

// Deleting the appointment unlinks the invoiced items of its questionnaire and its treatment as
// well as its own, but not those of the other appointment. The patient case reaches only the item
// linked directly to the patient. The open item is unlinked only when it is passed itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, Unlink,
    ::testing::Values(UnlinkCase{"Questionnaire", 1, "Befragung", {true, false, false, false, false, false}},
                      UnlinkCase{"Treatment", 2, "Behandlung", {false, false, true, false, false, false}},
                      UnlinkCase{"Appointment", 4, "Termin", {true, false, true, true, false, false}},
                      UnlinkCase{"Patient", 8, "Patient", {false, false, false, false, false, true}},
                      UnlinkCase{"TheItemItself", 0, "Position", {false, true, false, false, false, false}}),
    [](const auto &info) { return std::string(info.param.Name); });

// Key 5 has one questionnaire item and two treatment items, so kind 1 counts 1 and kind 2 counts
// 2, while kinds 3 and 9 count none.
TEST_F(Abfragen, ReferencesCountTheBillingItemsOfOneKindOfObjectOnly)
{
    // Keys of different kinds that happen to be equal must not count for each other.
    execData(QStringLiteral("INSERT INTO Rechnungspositionen (BefragungsID) VALUES (:ID)"), {5});
    execData(QStringLiteral("INSERT INTO Rechnungspositionen (BehandlungsID) VALUES (:ID)"), {5});
    execData(QStringLiteral("INSERT INTO Rechnungspositionen (BehandlungsID) VALUES (:ID)"), {5});
    EXPECT_EQ(module->References(5, 1), 1);
    EXPECT_EQ(module->References(5, 2), 2);
    EXPECT_EQ(module->References(5, 3), 0);
    EXPECT_EQ(module->References(5, 9), 0);
}

// SetKeyParams with kind 4 sets EinzelterminID to the key and nulls the other key parameters,
// which clears the BefragungsID set just before. SetParamValues finds PatientenID even though the
// name is passed in lower case.
TEST_F(Abfragen, KeyParametersSetEveryOccurrenceOfTheNameAndNullTheOthers)
{
    TADOQuery &query = *module->Query(QStringLiteral("selAnzahlAbrechnungen"));
    query.Parameters().SetValues(QStringLiteral("BefragungsID"), 3);
    module->SetKeyParams(query, 12, 4);
    EXPECT_TRUE(query.ParamByName(QStringLiteral("BefragungsID")).IsNull());
    EXPECT_EQ(query.ParamByName(QStringLiteral("EinzelterminID")).Value().toInt(), 12);
    module->SetParamValues(query, QStringLiteral("patientenid"), 8);
    EXPECT_EQ(query.ParamByName(QStringLiteral("PatientenID")).Value().toInt(), 8);
}

TEST_F(Abfragen, InvoiceQueriesComputeTheirAmounts)
{
    // The invoice head has an amount of 100, a rate of 19 and a down payment of 50.
    execData(QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer, Betrag, MwSt, Anzahlung) "
                            "VALUES (:P, \"1\", 100, 19, 50)"),
             {patient});
    const int rechnung = scalarData(QStringLiteral("SELECT Max(RechnungsID) FROM Rechnungen")).toInt();
    execData(QStringLiteral("INSERT INTO Rechnungspositionen (RechnungsID, KostenartengliederungsID, Faktor, Betrag, MwSt) "
                            "VALUES (:R, Null, 2, 10, 19)"),
             {rechnung});
    execData(QStringLiteral("INSERT INTO Rechnungspositionen (RechnungsID, KostenartengliederungsID, Faktor, Betrag, MwSt) "
                            "VALUES (:R, 2, 1, 30, 7)"),
             {rechnung});

    TADOQuery &kopf = *module->Query(QStringLiteral("Rechnung"));
    kopf.ParamByName(QStringLiteral("RechnungsID")).SetValue(rechnung);
    kopf.Open();
    // 100 plus 19 % gives 119.
    EXPECT_DOUBLE_EQ(kopf.FieldByName(QStringLiteral("Gesamtbetrag"))->AsFloat(), 119.0);
    // 119 less the down payment of 50 leaves 69.
    EXPECT_DOUBLE_EQ(kopf.FieldByName(QStringLiteral("Restbetrag"))->AsFloat(), 69.0);
    kopf.Close();

    TADOQuery &positionen = *module->Query(QStringLiteral("Rechnungspositionen"));
    positionen.ParamByName(QStringLiteral("RechnungsID")).SetValue(rechnung);
    positionen.ParamByName(QStringLiteral("KostenartengliederungsID")).SetValue(1);
    positionen.Open();
    ASSERT_EQ(positionen.RecordCount(), 1);  // the item without category counts as category 1
    // Factor 2 times 10 gives 20, and with 19 % added that is 23.8.
    EXPECT_DOUBLE_EQ(positionen.FieldByName(QStringLiteral("Bruttobetrag"))->AsFloat(), 23.8);
    positionen.Close();
    // With the category parameter cleared, items of every category are selected.
    positionen.ParamByName(QStringLiteral("KostenartengliederungsID")).Clear();
    positionen.Open();
    EXPECT_EQ(positionen.RecordCount(), 2);
    positionen.Close();

    TADOQuery &summen = *module->Query(QStringLiteral("RechnungsZwischensummen"));
    summen.ParamByName(QStringLiteral("RechnungsID")).SetValue(rechnung);
    summen.ParamByName(QStringLiteral("KostenartengliederungsID")).SetValue(2);
    summen.Open();
    // Category 2 holds only the item of 30 at 7 %, so the net amount is 30 and the gross amount is
    // 30 × 1.07 = 32.1.
    EXPECT_DOUBLE_EQ(summen.FieldByName(QStringLiteral("Nettobetrag"))->AsFloat(), 30.0);
    EXPECT_NEAR(summen.FieldByName(QStringLiteral("Bruttobetrag"))->AsFloat(), 32.1, 1e-9);
    summen.Close();
}

// ---------------------------------------------------------------------------
// Template merge

class Merge : public Abfragen
{
protected:
    // praxis is an in-memory table of Name/Value rows, in which Leer has an empty value. The
    // patient query only gets its PatientenID parameter here.
    void SetUp() override
    {
        Abfragen::SetUp();
        praxis.AddFieldDef(QStringLiteral("Name"), TFieldType::ftString, 50);
        praxis.AddFieldDef(QStringLiteral("Value"), TFieldType::ftString, 255);
        praxis.AppendRecord({QStringLiteral("PraxisName"), QStringLiteral("Praxis Ost")});
        praxis.AppendRecord({QStringLiteral("Leer"), QString()});
        patientQuery = module->Query(QStringLiteral("Patient"));
        patientQuery->ParamByName(QStringLiteral("PatientenID")).SetValue(patient);
    }

    // Merges with praxis paired with flag 0 and the patient query with flag 1, and expects
    // success. The result starts as "unchanged", so a merge that writes nothing would show.
    QString merge(const QString &text, const TMergeFieldEvent &onField = nullptr)
    {
        QString result = QStringLiteral("unchanged");
        EXPECT_TRUE(module->MergeFields({&praxis, patientQuery}, {0, 1}, text, onField, result));
        return result;
    }

    // Key/value rows answering placeholders by their Name column.
    TMemoryDataSet praxis;
    TADOQuery *patientQuery = nullptr;
};

// One template case: the instance name, the template and the text expected after the merge.
struct MergeCase
{
    const char *Name;
    const char *Template;
    const char *Expected;
};

void PrintTo(const MergeCase &c, std::ostream *os)
{
    *os << c.Name << " \"" << c.Template << '"';
}

class MergeTable : public Merge, public ::testing::WithParamInterface<MergeCase>
{
};

TEST_P(MergeTable, FillsThePlaceholders)
{
    EXPECT_EQ(merge(QString::fromUtf8(GetParam().Template)), QString::fromUtf8(GetParam().Expected));
}

// A placeholder with an empty or unknown value also removes the one template character before it,
// so "Frau <Zweitname> Muster" loses a space. A '<' with no closing '>' ends the merge and leaves
// the rest as it is. '<' or '>' that do not enclose a placeholder stay as plain characters. A
// money field follows the currency format, so 1.5 gives "1,50".
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTable,
    ::testing::Values(
        MergeCase{"KeyValueRows", "Ihre <PraxisName>", "Ihre Praxis Ost"},
        MergeCase{"CurrentRowColumns", "Liebe <Vorname> <Nachname>,", "Liebe Anna Muster,"},
        MergeCase{"EveryOccurrence", "<Vorname>, <Vorname>!", "Anna, Anna!"},
        MergeCase{"EmptyValueTakesTheCharacterBefore", "Frau <Zweitname> Muster", "Frau Muster"},
        MergeCase{"EmptyKeyValueRow", "Gruss <Leer>!", "Gruss!"},
        MergeCase{"UnknownFieldIsEmpty", "A <Gibtsnicht>B", "AB"},
        MergeCase{"OpenWithoutCloseEndsTheMerge", "<Vorname> und <Nachname", "Anna und <Nachname"},
        MergeCase{"NoPlaceholder", "Nur Text", "Nur Text"},
        MergeCase{"MoneyInTheCurrencyFormat", "Faktor <Abrechnungsfaktor>", "Faktor 1,50"},
        // "<" and ">" as plain characters of a letter
        MergeCase{"LessThanBeforeAPlaceholder", "Rabatt bei Betrag < 50: <Vorname>", "Rabatt bei Betrag < 50: Anna"},
        MergeCase{"GreaterThanBeforeAPlaceholder", "Betrag > 50: <Vorname>", "Betrag > 50: Anna"},
        MergeCase{"PlaceholderInAngleBrackets", "<<Vorname>>", "<Anna>"},
        MergeCase{"LessThanWithoutPlaceholder", "a < b und <Nachname", "a < b und <Nachname"},
        // an empty value takes a character of the template, never one of a value
        MergeCase{"EmptyRightAfterAValue", "<Vorname><Zweitname>", "Anna"},
        MergeCase{"EmptyRightAfterAValueThenText", "<Vorname><Zweitname> <Nachname>", "Anna Muster"},
        MergeCase{"TwoEmptyInARow", "Frau <Zweitname> <Leer> Muster", "Frau Muster"},
        MergeCase{"EmptyAtTheStart", "<Zweitname>Anna", "Anna"}),
    [](const auto &info) { return std::string(info.param.Name); });

// Values are inserted as text and the scan goes on after them, so a value that looks like a
// placeholder is not filled a second time.
TEST_F(Merge, AValueHoldingItsOwnPlaceholderIsInsertedOnceAndNotExpandedAgain)
{
    execData(QStringLiteral("UPDATE Patienten SET Nachname=\"<Nachname>\", Vorname=\"<Strasse>\" WHERE PatientenID=:ID"),
             {patient});
    EXPECT_EQ(merge(QStringLiteral("Herr <Nachname> (<Nachname>), <Vorname>")),
              QStringLiteral("Herr <Nachname> (<Nachname>), <Strasse>"));
}

TEST_F(Merge, MoneyFollowsEveryCurrencyFormatOfTheOptions)
{
    // 1234.5 is formatted once with each currency format set through SetCurrencyFormat; every
    // expected text uses '.' for grouping and ',' before the decimals.
    execData(QStringLiteral("UPDATE Patienten SET Abrechnungsfaktor=1234.5 WHERE PatientenID=:ID"), {patient});
    const std::pair<const char *, const char *> cases[] = {
        {"#,##0.00", "1.234,50"}, {"0.,00", "1.234,50"}, {"#,##0.0", "1.234,5"}};
    for (const auto &[format, expected] : cases) {
        module->SetCurrencyFormat(QString::fromLatin1(format));
        EXPECT_EQ(merge(QStringLiteral("<Abrechnungsfaktor>")), QString::fromUtf8(expected)) << format;
    }
}

// A template may use a translated field name. After LoadResources, "Surname" from the language
// database's Texte maps back to its ResourceIdent "Nachname" and is answered from the patient row.
TEST_F(Merge, TranslatedFieldNamesAreMappedBackThroughResourceIdent)
{
    execOn(languagePath(), QStringLiteral("INSERT INTO Texte (ResourceIdent, Text) VALUES (\"Nachname\", \"Surname\")"));
    module->LoadResources();
    EXPECT_EQ(merge(QStringLiteral("Dear <Surname>")), QStringLiteral("Dear Muster"));
}

// Placeholders that no dataset answers are passed to the event by name. Each name is asked only
// once even when it occurs twice. A name the event leaves empty, such as Unbekannt, is removed
// together with the space before it.
TEST_F(Merge, UnansweredPlaceholdersAreAskedOnceEach)
{
    QStringList asked;
    const QString result = merge(QStringLiteral("<Termine>: <Termine> <Unbekannt>."), [&](QString &value, const QString &ident) {
        asked << ident;
        if (ident == QLatin1String("Termine"))
            value = QStringLiteral("morgen");
    });
    EXPECT_EQ(result, QStringLiteral("morgen: morgen."));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Termine"), QStringLiteral("Unbekannt")}));
}

// When a dataset cannot be opened, MergeFields returns false, leaves result untouched and records
// exactly one message.
TEST_F(Merge, ADatasetThatCannotBeOpenedAbortsWithAMessage)
{
    TADOQuery broken(&module->ADOCKeloDaten());
    broken.SetSQL(QStringLiteral("SELECT * FROM GibtEsNicht"));
    QString result = QStringLiteral("unchanged");
    EXPECT_FALSE(module->MergeFields({&broken}, {1}, QStringLiteral("<Vorname>"), nullptr, result));
    EXPECT_EQ(result, QStringLiteral("unchanged"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Cannot open Dataset")});
}

} // namespace

namespace {

// The report module's merge: practice options as key/value rows, the
// miscellaneous texts with their value from the language database, the patient.
TEST_F(Merge, PracticeOptionsAndMiscellaneousTextsAnswerAsKeyValueRows)
{
    // Praxisort is answered from its Value. For Gruss, the Value "ignored" is not used; its text
    // comes from the language database's Optionsangaben row with the same OptionsID.
    execData(QStringLiteral("INSERT INTO Optionsgliederung (OptionsgliederungsID, ParentID, Option) VALUES (21, 20, -1)"));
    execData(QStringLiteral("INSERT INTO Optionsgliederung (OptionsgliederungsID, ParentID, Option) VALUES (14, 0, -1)"));
    execData(QStringLiteral("INSERT INTO Optionen (OptionsgliederungsID, Name, Value) VALUES (21, \"Praxisort\", \"Leipzig\")"));
    execData(QStringLiteral("INSERT INTO Optionen (OptionsgliederungsID, Name, Value) VALUES (14, \"Gruss\", \"ignored\")"));
    const int gruss = scalarData(QStringLiteral("SELECT OptionsID FROM Optionen WHERE Name=\"Gruss\"")).toInt();
    execOn(languagePath(), QStringLiteral("INSERT INTO Optionsangaben (OptionsID, Value) VALUES (:ID, \"Mit freundlichen Gr\u00FC\u00DFen\")"),
           {gruss});

    TADOQuery *praxisQuery = module->Query(QStringLiteral("Praxis"));
    TADOQuery *sonstiges = module->Query(QStringLiteral("Sonstiges"));
    QString result;
    // Praxis and Sonstiges are read as key/value rows and the patient query by column, all in one
    // pass.
    ASSERT_TRUE(module->MergeFields({praxisQuery, sonstiges, patientQuery}, {0, 0, 1},
                                    QStringLiteral("<Praxisort>: <Gruss>, <Vorname>"), nullptr, result));
    EXPECT_EQ(result, QStringLiteral("Leipzig: Mit freundlichen Gr\u00FC\u00DFen, Anna"));

    // Closing the miscellaneous texts also closes their language values.
    EXPECT_TRUE(module->Query(QStringLiteral("Optionsangaben"))->Active());
    sonstiges->Close();
    EXPECT_FALSE(module->Query(QStringLiteral("Optionsangaben"))->Active());
}

} // namespace

namespace {

// Every named query runs on the real schema (statements that change rows are prepared, selects opened).
TEST_F(Abfragen, EveryNamedQueryRunsOnTheSchema)
{
    // Checks first that every query the module is expected to hold is present by name, and then
    // that each query runs.
    const QStringList names = module->QueryNames();
    for (const char *required :
         {"Komponenten", "Texte", "Optionsangaben", "Kostenartengliederung", "selKostenartenkategorien",
          "EboSysDBKeloLng", "Praxis", "Serienbriefe", "Sonstiges", "Dateien", "Patient", "Patienten",
          "selPatientName", "selPatientemailAdresse", "selPatientAbrechnungsfaktor", "selPatientGeschlecht",
          "selEinzeltermin", "selEinzelterminDatum", "selEinzelterminPatientenID", "selEinzelterminkennzeichnung",
          "selEinzelterminReferenzen", "updEinzeltermin", "selPatientEinzeltermine", "selBefragungsDatum",
          "selBehandlungsDatum", "selBefragung", "selBehandlung", "selAnzahlAbrechnungen", "selRechnungsposition",
          "selRechnungspositionsReferenz", "UnlinkAbgerechnetePosition", "lkRechnungsnummer", "Rechnung",
          "Rechnungspositionen", "RechnungsZwischensummen", "RechnungsMWStZwischensummen"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(required))) << required;
    for (const QString &name : names) {
        TADOQuery &query = *module->Query(name);
        const bool wasActive = query.Active();
        try {
            // Statements that change rows are only prepared, so the check leaves the practice's
            // rows as they are.
            if (query.SQL().startsWith(QLatin1String("UPDATE")) || query.SQL().startsWith(QLatin1String("DELETE"))) {
                query.Prepare();
            } else {
                query.Open();
                // A query that was already open before, such as Texte, is left open.
                if (!wasActive)
                    query.Close();
            }
        } catch (const EDatabaseError &error) {
            // A failure is recorded for the one query and the loop goes on with the rest.
            ADD_FAILURE() << name.toStdString() << ": " << error.message().toStdString();
        }
    }
}

// selRechnungspositionsReferenz names the object an item refers to. For the treatment item it
// gives Typ 257, the treatment's text and the date of its appointment. For the patient item it
// gives Typ 259 and no date.
TEST_F(Abfragen, ABillingItemNamesItsObjectAndKind)
{
    execData(QStringLiteral("INSERT INTO Rechnungspositionen (BehandlungsID) VALUES (:ID)"), {behandlung});
    const int position = scalarData(QStringLiteral("SELECT Max(PositionsID) FROM Rechnungspositionen")).toInt();
    execData(QStringLiteral("INSERT INTO Rechnungspositionen (PatientenID) VALUES (:ID)"), {patient});
    const int patientPosition = scalarData(QStringLiteral("SELECT Max(PositionsID) FROM Rechnungspositionen")).toInt();

    TADOQuery &query = *module->Query(QStringLiteral("selRechnungspositionsReferenz"));
    query.ParamByName(QStringLiteral("PositionsID")).SetValue(position);
    query.Open();
    ASSERT_EQ(query.RecordCount(), 1);
    EXPECT_EQ(query.FieldByName(QStringLiteral("Typ"))->AsInteger(), 257);
    EXPECT_EQ(query.FieldByName(QStringLiteral("Beschreibung"))->AsString(), QStringLiteral("Nadelung"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("BeginnDatum"))->AsDate(), QDate(2026, 3, 5));
    query.Close();
    query.ParamByName(QStringLiteral("PositionsID")).SetValue(patientPosition);
    query.Open();
    ASSERT_EQ(query.RecordCount(), 1);
    EXPECT_EQ(query.FieldByName(QStringLiteral("Typ"))->AsInteger(), 259);
    EXPECT_TRUE(query.FieldByName(QStringLiteral("BeginnDatum"))->IsNull());
    query.Close();
}

} // namespace
