// The data-access export of one patient: every table that refers to a
// patient is covered, and the written files hold the patient's rows and no
// one else's.

#include "clinical/Datenauskunft.h"
#include "clinical/Patienten.h"
#include "clinical/Patientendaten.h"
#include "core/KeloDateTime.h"
#include "core/KeloSchema.h"
#include "core/Zugriffsprotokoll.h"
#include "framework/KeloDBCtrls.h"
#include "knowledge/CatalogIDList.h"
#include "tests/core/DatenModulFixture.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The tables of the practice database that hold a patient's data, found by
// walking the reference columns: Patienten, then every table with a column
// named like the key of a table already found, until nothing is added.
QSet<QString> PatientenTabellenDesSchemas()
{
    using namespace KeloSchema;
    // Starts from the patient table and its key. Each pass adds every table with a non-AutoNumber
    // column named like a known key, and that table's AutoNumber columns become keys too. The
    // outer loop repeats until a pass adds nothing, which must happen because each adding pass
    // grows the set from a finite list of tables. For example, a table with a PatientenID column
    // joins in the first pass; if its AutoNumber is EinzelterminID, a table with an EinzelterminID
    // column joins in that pass or the next.
    QSet<QString> Gefunden{QStringLiteral("Patienten")};
    QSet<QString> Schluessel{QStringLiteral("PatientenID")};
    for (bool Neu = true; Neu;) {
        Neu = false;
        for (const TTableDef &Table : tables(TDatabaseKind::Data)) {
            if (Gefunden.contains(Table.name))
                continue;
            bool Verweist = false;
            for (const TColumnDef &Column : Table.columns)
                Verweist |= Column.type != TColumnType::AutoNumber && Schluessel.contains(Column.name);
            if (!Verweist)
                continue;
            Gefunden.insert(Table.name);
            for (const TColumnDef &Column : Table.columns)
                if (Column.type == TColumnType::AutoNumber)
                    Schluessel.insert(Column.name);
            Neu = true;
        }
    }
    return Gefunden;
}

// Checks both directions: every table the walk finds is exported, and every exported table is one
// the walk finds. Each exported table also needs a title and a condition other than "0=1", an SQL
// condition that selects no rows.
TEST(DatenauskunftSchemaTest, EveryTableReferringToAPatientIsPartOfTheExport)
{
    QSet<QString> Export;
    for (const TDatenauskunft::TTabelle &Tabelle : TDatenauskunft::Tabellen()) {
        Export.insert(Tabelle.Name);
        EXPECT_FALSE(Tabelle.Titel.isEmpty()) << Tabelle.Name.toStdString();
        EXPECT_NE(TDatenauskunft::Bedingung(Tabelle.Name), QStringLiteral("0=1")) << Tabelle.Name.toStdString();
    }
    const QSet<QString> Schema = PatientenTabellenDesSchemas();
    for (const QString &Name : Schema)
        EXPECT_TRUE(Export.contains(Name)) << Name.toStdString()
                                           << " refers to a patient but is missing from the data-access export";
    for (const QString &Name : Export)
        EXPECT_TRUE(Schema.contains(Name)) << Name.toStdString() << " is exported but refers to no patient";
    // The walk itself finds the patient's records, not the catalogs.
    EXPECT_TRUE(Schema.contains(QStringLiteral("Behandlungspunkte")));
    EXPECT_TRUE(Schema.contains(QStringLiteral("Rechnungspositionen")));
    EXPECT_FALSE(Schema.contains(QStringLiteral("Akupunkturpunkte")));
}

// Anna with a complete history, Bernd with records of his own that must not
// appear in Anna's export.
class DatenauskunftTest : public DatenModulFixture
{
protected:
    // Both patients get the same chain of records, each text ending in the patient's first name,
    // so any exported text tells whose row it is.
    void SetUp() override
    {
        DatenModulFixture::SetUp();
        openModule();
        // Anna has a birth date and a street with an umlaut, checked later as an ISO date and as
        // unchanged text. Bernd has only his names.
        Anna = neu(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname, Geschlecht, Strasse, Geburtsdatum) "
                                  "VALUES ('Meier', 'Anna', 1, 'Öschweg 7', :G)"),
                   {QDateTime(QDate(1968, 5, 4), QTime(0, 0))}, QStringLiteral("Patienten"), QStringLiteral("PatientenID"));
        Bernd = neu(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES ('Schulz', 'Bernd')"), {},
                    QStringLiteral("Patienten"), QStringLiteral("PatientenID"));
        for (const int P : {Anna, Bernd}) {
            const QString Wer = P == Anna ? QStringLiteral("Anna") : QStringLiteral("Bernd");
            // The clock times sit in their own columns on a fixed day. The PDF is expected to show
            // "12.03.2026, 09:00 - 09:30", the day of BeginnDatum together with both clock times.
            // Flag 3 is expected in the export as the kind "Diagnose, Therapie", and Flag itself
            // must not appear.
            const int Termin = neu(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, "
                                                  "EndDatum, EndUhrzeit, Flag) VALUES (:P, :BD, :BU, :BD2, :EU, 3)"),
                                   {P, QDateTime(QDate(2026, 3, 12), QTime(0, 0)), QDateTime(QDate(1899, 12, 30), QTime(9, 0)),
                                    QDateTime(QDate(2026, 3, 12), QTime(0, 0)), QDateTime(QDate(1899, 12, 30), QTime(9, 30))},
                                   QStringLiteral("Einzeltermine"), QStringLiteral("EinzelterminID"));
            // The symptom list is stored two ways: for Anna through FormatCatalogIDList, for Bernd
            // as the text "12\r34\r". The symptom test reads both and expects the IDs 12 and 34
            // from each.
            const int Befragung =
                neu(QStringLiteral("INSERT INTO Befragungen (EinzelterminID, Beschreibung, SymptomIDList) VALUES (:T, :B, :S)"),
                    {Termin, QStringLiteral("Kopfschmerz ") + Wer,
                     P == Anna ? QVariant(FormatCatalogIDList({12, 34})) : QVariant(QStringLiteral("12\r34\r"))},
                    QStringLiteral("Befragungen"), QStringLiteral("BefragungsID"));
            // Rubric 3 is expected in the PDF as "Rubrik Nr. 3".
            execData(QStringLiteral("INSERT INTO Befragungsbefunde (BefragungsID, RubrikID, Befund) VALUES (:B, 3, :T)"),
                     {Befragung, QStringLiteral("Zunge blass ") + Wer});
            const int Behandlung =
                neu(QStringLiteral("INSERT INTO Behandlungen (EinzelterminID, Beschreibung) VALUES (:T, :B)"),
                    {Termin, QStringLiteral("Akupunktur ") + Wer}, QStringLiteral("Behandlungen"),
                    QStringLiteral("BehandlungsID"));
            execData(QStringLiteral("INSERT INTO Behandlungsinformationen (BehandlungsID, RubrikID, Information) "
                                    "VALUES (:B, 1, :I)"),
                     {Behandlung, QStringLiteral("Nadeln 20 Minuten ") + Wer});
            // Two points per treatment. The catalog below names only 36, so 41 shows up as an
            // unknown entry.
            for (const int Punkt : {36, 41})
                execData(QStringLiteral("INSERT INTO Behandlungspunkte (BehandlungsID, PunktID, Status) VALUES (:B, :P, 1)"),
                         {Behandlung, Punkt});
            // The amount 90 is expected printed as "90,00 EUR" in the money test; the numbers R-1
            // and R-2 tell the two invoices apart.
            const int Rechnung = neu(QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer, Betrag) "
                                                    "VALUES (:P, :N, 90)"),
                                     {P, P == Anna ? QStringLiteral("R-1") : QStringLiteral("R-2")},
                                     QStringLiteral("Rechnungen"), QStringLiteral("RechnungsID"));
            // One item for the interview only, one for the patient only, one
            // tied to the invoice only: each is the patient's.
            execData(QStringLiteral("INSERT INTO Rechnungspositionen (BefragungsID, Beschreibung, Betrag) VALUES (:B, :T, 30)"),
                     {Befragung, QStringLiteral("Anamnese ") + Wer});
            execData(QStringLiteral("INSERT INTO Rechnungspositionen (PatientenID, Beschreibung, Betrag) VALUES (:P, :T, 30)"),
                     {P, QStringLiteral("Beratung ") + Wer});
            execData(QStringLiteral("INSERT INTO Rechnungspositionen (RechnungsID, Beschreibung, Betrag) VALUES (:R, :T, 30)"),
                     {Rechnung, QStringLiteral("Kräuter ") + Wer});
            execData(QStringLiteral("INSERT INTO Patientenauswahlen (Auswahl, PatientenID) VALUES (1, :P)"), {P});
            // Each patient gets one printed-sheet entry in the access log. For Anna this is the
            // single log row the parameterised test expects.
            Zugriffsprotokoll::Eintragen(module->ADOCKeloDaten(), P, Zugriffsprotokoll::Gedruckt,
                                         QStringLiteral("Therapiebogen ") + Wer);
        }
        // A login entry with patient 0 belongs to nobody and must not appear in either export.
        Zugriffsprotokoll::Eintragen(module->ADOCKeloDaten(), 0, Zugriffsprotokoll::Angemeldet);
        // The catalog names one of the two symptoms and one point.
        TADOQuery Sprache(&module->ADOCKeloLng());
        Sprache.SetSQL(QStringLiteral("INSERT INTO Symptomgliederungsangaben (SymptomgliederungsID, Text) VALUES (12, "
                                      "'Kopfschmerz seitlich')"));
        Sprache.ExecSQL();
        Sprache.SetSQL(QStringLiteral("INSERT INTO Akupunkturpunktangaben (PunktID, Kodierung, Name) VALUES (36, 'Ma 36', "
                                      "'Zusanli')"));
        Sprache.ExecSQL();
        // Single digits of the stored list name other symptoms: a reader
        // that takes every digit for an ID would find these.
        for (const char *Sql : {"INSERT INTO Symptomgliederungsangaben (SymptomgliederungsID, Text) VALUES (1, 'Allgemeinsymptome')",
                                "INSERT INTO Symptomgliederungsangaben (SymptomgliederungsID, Text) VALUES (2, 'Fieber')",
                                "INSERT INTO Symptomgliederungsangaben (SymptomgliederungsID, Text) VALUES (3, 'Frösteln')",
                                "INSERT INTO Symptomgliederungsangaben (SymptomgliederungsID, Text) VALUES (4, 'Schwitzen')"}) {
            // The PDF test checks that the texts of these entries stay out of Anna's export.
            Sprache.SetSQL(QString::fromUtf8(Sql));
            Sprache.ExecSQL();
        }
    }

    // Runs the insert and returns the table's largest key as the new row's. This holds as long as
    // keys only grow, since the insert itself returns no ID.
    int neu(const QString &Sql, const QVariantList &Werte, const QString &Tabelle, const QString &Schluessel)
    {
        execData(Sql, Werte);
        return scalarData(QStringLiteral("SELECT Max(%1) FROM %2").arg(Schluessel, Tabelle)).toInt();
    }

    // A failed read is a non-fatal failure; the export's JSON is still returned, and the caller's
    // own checks then fail on it.
    QJsonObject gelesen(int Patient)
    {
        TDatenauskunft Auskunft(&module->ADOCKeloDaten(), &module->ADOCKeloLng());
        EXPECT_TRUE(Auskunft.Lesen(Patient));
        return Auskunft.Json().object();
    }

    int Anna = 0;
    int Bernd = 0;
};

// One case of the parameterised test: the table, the number of rows Anna's export must hold, and a
// column whose text must name Anna and not Bernd. An empty column skips that text check, for
// tables without such text.
struct TTabellenFall
{
    const char *Tabelle;
    int Zeilen;
    const char *Spalte;      // a column whose texts tell whose row it is
};

// gtest names a failing case by its table.
void PrintTo(const TTabellenFall &Fall, std::ostream *Out)
{
    *Out << Fall.Tabelle;
}

class DatenauskunftTabellenTest : public DatenauskunftTest, public ::testing::WithParamInterface<TTabellenFall>
{
};

// Only Anna's export is read. The row count catches a missing join, and the text check catches
// Bernd's rows leaking in.
TEST_P(DatenauskunftTabellenTest, HoldsEveryRowOfThePatientAndNoneOfAnother)
{
    const QJsonObject Json = gelesen(Anna);
    const QJsonArray Zeilen = Json.value(QStringLiteral("Tabellen")).toObject().value(QString::fromLatin1(GetParam().Tabelle)).toArray();
    EXPECT_EQ(Zeilen.size(), GetParam().Zeilen);
    // An empty column name, seen by its first character, ends the case after the count.
    if (!*GetParam().Spalte)
        return;
    for (const QJsonValue &Zeile : Zeilen) {
        const QString Text = Zeile.toObject().value(QString::fromLatin1(GetParam().Spalte)).toString();
        EXPECT_FALSE(Text.contains(QStringLiteral("Bernd"))) << Text.toStdString();
        EXPECT_TRUE(Text.contains(QStringLiteral("Anna"))) << Text.toStdString();
    }
}

// Behandlungspunkte expects 2 for the two points. Rechnungspositionen expects 3 for the items tied
// by interview, patient and invoice. Zugriffsprotokoll expects 1 for her printed sheet, without
// the login entry. Each instance is named by its table.
INSTANTIATE_TEST_SUITE_P(Datenauskunft, DatenauskunftTabellenTest,
                         ::testing::Values(TTabellenFall{"Patienten", 1, "Vorname"},
                                           TTabellenFall{"Patientenauswahlen", 1, ""},
                                           TTabellenFall{"Einzeltermine", 1, ""},
                                           TTabellenFall{"Befragungen", 1, "Beschreibung"},
                                           TTabellenFall{"Befragungsbefunde", 1, "Befund"},
                                           TTabellenFall{"Behandlungen", 1, "Beschreibung"},
                                           TTabellenFall{"Behandlungsinformationen", 1, "Information"},
                                           TTabellenFall{"Behandlungspunkte", 2, ""},
                                           TTabellenFall{"Rechnungspositionen", 3, "Beschreibung"},
                                           TTabellenFall{"Rechnungen", 1, ""},
                                           TTabellenFall{"Zugriffsprotokoll", 1, "Angabe"}),
                         [](const ::testing::TestParamInfo<TTabellenFall> &Info) {
                             return std::string(Info.param.Tabelle);
                         });

// Reads each patient's export. Anna's stored list and Bernd's text form must both resolve to 12
// and 34, in that order: 12 with its catalog text, 34 with the placeholder for an ID the catalog
// lacks. The raw list column stays out of the JSON.
TEST_F(DatenauskunftTest, NamesTheSymptomsAndPointsTheCatalogKnowsWithTheirKeys)
{
    for (const int Patient : {Anna, Bernd}) {
        SCOPED_TRACE(Patient == Anna ? "list stored as UTF-16 bytes" : "list stored as text");
        const QJsonObject Tabellen = gelesen(Patient).value(QStringLiteral("Tabellen")).toObject();
        const QJsonObject Befragung = Tabellen.value(QStringLiteral("Befragungen")).toArray().at(0).toObject();
        const QJsonArray Symptome = Befragung.value(QStringLiteral("Symptome")).toArray();
        ASSERT_EQ(Symptome.size(), 2) << QJsonDocument(Befragung).toJson().toStdString();
        EXPECT_EQ(Symptome.at(0).toObject().value(QStringLiteral("ID")).toInt(), 12);
        EXPECT_EQ(Symptome.at(0).toObject().value(QStringLiteral("Text")).toString(), QStringLiteral("Kopfschmerz seitlich"));
        EXPECT_EQ(Symptome.at(1).toObject().value(QStringLiteral("ID")).toInt(), 34);
        EXPECT_EQ(Symptome.at(1).toObject().value(QStringLiteral("Text")).toString(), QStringLiteral("unbekannter Eintrag (ID 34)"));
        EXPECT_FALSE(Befragung.contains(QStringLiteral("SymptomIDList")));
    }
    // Anna's points come in the order inserted: 36 first, with its code and name joined by a
    // space, then 41 with the placeholder. The status 1 inserted for each point is expected as the
    // needle technique "Sedieren".
    const QJsonObject Tabellen = gelesen(Anna).value(QStringLiteral("Tabellen")).toObject();
    const QJsonArray Punkte = Tabellen.value(QStringLiteral("Behandlungspunkte")).toArray();
    ASSERT_EQ(Punkte.size(), 2);
    const QJsonObject Punkt = Punkte.at(0).toObject().value(QStringLiteral("Punkt")).toObject();
    EXPECT_EQ(Punkt.value(QStringLiteral("ID")).toInt(), 36);
    EXPECT_EQ(Punkt.value(QStringLiteral("Text")).toString(), QStringLiteral("Ma 36 Zusanli"));
    EXPECT_EQ(Punkte.at(0).toObject().value(QStringLiteral("Nadeltechnik")).toObject().value(QStringLiteral("Text")).toString(),
              QStringLiteral("Sedieren"));
    EXPECT_EQ(Punkte.at(1).toObject().value(QStringLiteral("Punkt")).toObject().value(QStringLiteral("Text")).toString(),
              QStringLiteral("unbekannter Eintrag (ID 41)"));
    // Dates as the standard writes them; no keys, colours or flags of the program.
    const QJsonObject Patient = Tabellen.value(QStringLiteral("Patienten")).toArray().at(0).toObject();
    // The birth date, stored as a date-time, comes out as the ISO date alone. A column never set,
    // such as Zweitname, is null in the JSON.
    EXPECT_EQ(Patient.value(QStringLiteral("Geburtsdatum")).toString(), QStringLiteral("1968-05-04"));
    EXPECT_EQ(Patient.value(QStringLiteral("Strasse")).toString(), QStringLiteral("Öschweg 7"));
    EXPECT_EQ(Patient.value(QStringLiteral("ID")).toInt(), Anna);
    EXPECT_TRUE(Patient.value(QStringLiteral("Zweitname")).isNull());
    const QJsonObject Termin = Tabellen.value(QStringLiteral("Einzeltermine")).toArray().at(0).toObject();
    EXPECT_EQ(Termin.value(QStringLiteral("Art")).toString(), QStringLiteral("Diagnose, Therapie"));
    // None of these appointment columns may appear in the JSON.
    for (const char *Intern : {"Farbe", "Flag", "Referenziert", "PatientenID", "BeginnUhrzeit"})
        EXPECT_FALSE(Termin.contains(QString::fromLatin1(Intern))) << Intern;
    // The captions the windows use travel with the file.
    const QJsonObject Bezeichnungen = gelesen(Anna).value(QStringLiteral("Bezeichnungen")).toObject();
    EXPECT_EQ(Bezeichnungen.value(QStringLiteral("Patienten")).toObject().value(QStringLiteral("Felder")).toObject().value(
                  QStringLiteral("emailAdresse")),
              QStringLiteral("E-Mail"));
}

// Gives one item factor 1.5, VAT 19 and a date, and sets the format "#,##0.00" and the symbol
// before reading. Expected: factor "1,5"; amount 30 as "30,00 EUR"; total 30 × 1.5 = 45 as "45,00
// EUR"; VAT "19,0 %"; date "12.03.2026".
TEST_F(DatenauskunftTest, MoneyAndFactorsAreWrittenAsTheBillingWindowWritesThem)
{
    execData(QStringLiteral("UPDATE Rechnungspositionen SET Faktor=1.5, MwSt=19, Datum=:D WHERE Beschreibung='Beratung Anna'"),
             {QDateTime(QDate(2026, 3, 12), QTime(0, 0))});
    TDatenauskunft Auskunft(&module->ADOCKeloDaten(), &module->ADOCKeloLng());
    Auskunft.SetWaehrung(QStringLiteral("#,##0.00"), QStringLiteral("EUR"));
    ASSERT_TRUE(Auskunft.Lesen(Anna));
    const TDatenauskunft::TAbschnitt *Positionen = Auskunft.Abschnitt(QStringLiteral("Rechnungspositionen"));
    ASSERT_NE(Positionen, nullptr);
    // The item is found by its printed description. Without a match, the assertion ends the test
    // before anything is dereferenced.
    const TDatenauskunft::TDatensatz *Beratung = nullptr;
    for (const TDatenauskunft::TDatensatz &Satz : Positionen->Datensaetze)
        if (Satz.Feld(QStringLiteral("Beschreibung"))->Text == QLatin1String("Beratung Anna"))
            Beratung = &Satz;
    ASSERT_NE(Beratung, nullptr);
    EXPECT_EQ(Beratung->Feld(QStringLiteral("Faktor"))->Text, QStringLiteral("1,5"));
    EXPECT_EQ(Beratung->Feld(QStringLiteral("Betrag"))->Text, QStringLiteral("30,00 EUR"));
    EXPECT_EQ(Beratung->Feld(QStringLiteral("Gesamtbetrag"))->Text, QStringLiteral("45,00 EUR"));
    EXPECT_EQ(Beratung->Feld(QStringLiteral("MwSt"))->Text, QStringLiteral("19,0 %"));
    EXPECT_EQ(Beratung->Feld(QStringLiteral("Datum"))->Text, QStringLiteral("12.03.2026"));
    const TDatenauskunft::TAbschnitt *Rechnungen = Auskunft.Abschnitt(QStringLiteral("Rechnungen"));
    // Anna has one invoice, and its amount 90 reads "90,00 EUR".
    ASSERT_EQ(Rechnungen->Datensaetze.size(), 1u);
    EXPECT_EQ(Rechnungen->Datensaetze.front().Feld(QStringLiteral("Betrag"))->Text, QStringLiteral("90,00 EUR"));
    // The item tied to the invoice names it by its number.
    bool Genannt = false;
    // Only items tied to an invoice carry a Rechnung field, so Feld may return null here and is
    // checked before use.
    for (const TDatenauskunft::TDatensatz &Satz : Positionen->Datensaetze)
        if (const TDatenauskunft::TFeld *Rechnung = Satz.Feld(QStringLiteral("Rechnung")))
            Genannt |= Rechnung->Text == QLatin1String("R-1");
    EXPECT_TRUE(Genannt);
}

// The text a control of the patient data window shows.
QString Angezeigt(QWidget *Control)
{
    // Tries the widget kinds in order: combo box, line edit, plain-text edit, rich-text edit (read
    // as plain text). Then it takes the checked radio button among the children, with the
    // shortcut's '&' removed, and then the first line edit inside the control. Anything else gives
    // an empty string.
    if (auto *Combo = qobject_cast<QComboBox *>(Control))
        return Combo->currentText();
    if (auto *Edit = qobject_cast<QLineEdit *>(Control))
        return Edit->text();
    if (auto *Memo = qobject_cast<QPlainTextEdit *>(Control))
        return Memo->toPlainText();
    if (auto *Memo = qobject_cast<QTextEdit *>(Control))
        return Memo->toPlainText();
    for (QRadioButton *Button : Control->findChildren<QRadioButton *>())
        if (Button->isChecked())
            return Button->text().remove(QLatin1Char('&'));
    // A field with a button beside it (the birth date's calendar).
    if (auto *Edit = Control->findChild<QLineEdit *>())
        return Edit->text();
    return QString();
}

// Fills an email, a billing factor and two free-text fields. Then compares every captioned row on
// every page of the patient data window with the export field of the same caption. The final count
// requires that the export holds no field the window lacks.
TEST_F(DatenauskunftTest, ThePatientSectionHoldsWhatThePatientWindowShowsFieldByField)
{
    execData(QStringLiteral("UPDATE Patienten SET emailAdresse='anna@example.org', Abrechnungsfaktor=1.15, "
                            "KrankenkasseTextfeld1='Beihilfe', SonstigesTextfeld1='Allergie: Pflaster' WHERE PatientenID=:P"),
             {Anna});
    // The window keeps its bookmarks in a file inside the test's temporary folder.
    TfmPatienten Window(nullptr, dir.filePath(QStringLiteral("Lesezeichen.ini")));
    ASSERT_TRUE(Window.SelectPatient(Anna));
    TDatenauskunft Auskunft(&module->ADOCKeloDaten(), &module->ADOCKeloLng());
    ASSERT_TRUE(Auskunft.Lesen(Anna));
    const TDatenauskunft::TAbschnitt *Stamm = Auskunft.Abschnitt(QStringLiteral("Patienten"));
    ASSERT_NE(Stamm, nullptr);
    ASSERT_EQ(Stamm->Datensaetze.size(), 1u);
    const TDatenauskunft::TDatensatz &Satz = Stamm->Datensaetze.front();

    auto *Seiten = Window.GetPatientendaten()->findChild<QTabWidget *>(QStringLiteral("tabsPatientendaten"));
    ASSERT_NE(Seiten, nullptr);
    int Verglichen = 0;
    for (int Seite = 0; Seite < Seiten->count(); ++Seite) {
        // The page's form, inside the scroll area that holds it in a low window.
        auto *Form = Seiten->widget(Seite)->findChild<QFormLayout *>();
        ASSERT_NE(Form, nullptr);
        for (int Zeile = 0; Zeile < Form->rowCount(); ++Zeile) {
            auto *Label = qobject_cast<QLabel *>(Form->itemAt(Zeile, QFormLayout::LabelRole)
                                                     ? Form->itemAt(Zeile, QFormLayout::LabelRole)->widget()
                                                     : nullptr);
            QLayoutItem *Feld = Form->itemAt(Zeile, QFormLayout::FieldRole);
            // Rows without a label, or whose field is not a single widget, are skipped and not
            // counted.
            if (!Label || !Feld || !Feld->widget())
                continue;
            QString Titel = Label->text();
            Titel.remove(QLatin1Char('&'));
            // "&Straße:" becomes "Straße", the form the export's titles are matched in.
            Titel.chop(Titel.endsWith(QLatin1Char(':')) ? 1 : 0);
            // Captions the pages share are named with their page.
            const TDatenauskunft::TFeld *Gefunden = nullptr;
            // The last field whose title matches wins. A title prefixed by the page's tab text, as
            // "Tab, Caption", matches too.
            for (const TDatenauskunft::TFeld &F : Satz.Felder)
                if (F.Titel == Titel || F.Titel == Seiten->tabText(Seite) + QStringLiteral(", ") + Titel)
                    Gefunden = &F;
            ASSERT_NE(Gefunden, nullptr) << "no field for the window's caption " << Titel.toStdString();
            EXPECT_EQ(Gefunden->Text, Angezeigt(Feld->widget())) << Titel.toStdString();
            ++Verglichen;
        }
    }
    // Every compared row found a field, so equal counts mean no export field is left without a row
    // in the window.
    EXPECT_EQ(Verglichen, int(Satz.Felder.size())) << "every field of the export is one the window shows";
}

// An ID above every patient's and the ID 0 both make Lesen return false, with no language database
// passed.
TEST_F(DatenauskunftTest, AnUnknownPatientHasNoExport)
{
    TDatenauskunft Auskunft(&module->ADOCKeloDaten(), nullptr);
    EXPECT_FALSE(Auskunft.Lesen(Bernd + 100));
    EXPECT_FALSE(Auskunft.Lesen(0));
}

// Runs pdftotext with UTF-8 output to standard output and returns that text once the process has
// finished or timed out.
QString PdfText(const QString &Datei)
{
    QProcess Process;
    Process.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), Datei, QStringLiteral("-")});
    Process.waitForFinished();
    return QString::fromUtf8(Process.readAllStandardOutput());
}

// Saves through the patient data window into a fresh folder. Then checks the message, the two file
// names, the JSON's header and table count, the access log, and the PDF's text.
TEST_F(DatenauskunftTest, TheRecordWindowWritesThePdfAndTheJsonIntoTheChosenFolder)
{
    TfmPatienten Window(nullptr, dir.filePath(QStringLiteral("Lesezeichen.ini")));
    ASSERT_TRUE(Window.SelectPatient(Anna));
    const QString Ordner = dir.filePath(QStringLiteral("Auskunft"));
    ASSERT_TRUE(QDir().mkpath(Ordner));
    // Cleared so that only the export's own message is counted.
    messages.clear();
    ASSERT_TRUE(Window.GetPatientendaten()->Datenauskunft(Ordner));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Die Datenauskunft für Meier, Anna wurde gespeichert")));
    // Sorted by name, the JSON file comes before the PDF. Both carry the patient's name and
    // today's ISO date.
    const QStringList Dateien = QDir(Ordner).entryList(QDir::Files, QDir::Name);
    const QString Tag = QDate::currentDate().toString(Qt::ISODate);
    ASSERT_EQ(Dateien, (QStringList{QStringLiteral("Datenauskunft Meier Anna %1.json").arg(Tag),
                                    QStringLiteral("Datenauskunft Meier Anna %1.pdf").arg(Tag)}));

    QFile Json(QDir(Ordner).filePath(Dateien.at(0)));
    ASSERT_TRUE(Json.open(QIODevice::ReadOnly));
    const QJsonObject Inhalt = QJsonDocument::fromJson(Json.readAll()).object();
    EXPECT_EQ(Inhalt.value(QStringLiteral("Datenauskunft")).toObject().value(QStringLiteral("PatientenID")).toInt(), Anna);
    // The JSON holds exactly one key per exported table.
    EXPECT_EQ(Inhalt.value(QStringLiteral("Tabellen")).toObject().keys().size(), int(TDatenauskunft::Tabellen().size()));
    // The export itself is an access to the patient's data; the next export
    // shows it. Selecting her opened her findings and therapy pages (two
    // more accesses, beside the therapy sheet printed before).
    const auto Protokoll = Zugriffsprotokoll::Eintraege(module->ADOCKeloDaten(), Anna);
    ASSERT_FALSE(Protokoll.empty());
    EXPECT_EQ(Protokoll.back().Aktion, Zugriffsprotokoll::Exportiert);
    EXPECT_EQ(Protokoll.back().Angabe, QStringLiteral("Datenauskunft"));

    // Files and log are checked first, so without pdftotext only the PDF's text goes unchecked.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString Text = PdfText(QDir(Ordner).filePath(Dateien.at(1)));
    // The bracketed counts follow from SetUp: one interview, two points, three items. The log
    // count is three: the printed sheet plus the two accesses from selecting her.
    for (const QString &Erwartet :
         {QStringLiteral("Datenauskunft"), QStringLiteral("nach Art. 15 DSGVO"), QStringLiteral("Patient: Meier, Anna"),
          QStringLiteral("Ausgestellt am ") + KeloDateTime::formatShortDate(QDate::currentDate()),
          QStringLiteral("Befragungen (1)"), QStringLiteral("Kopfschmerz Anna"), QStringLiteral("Straße:"),
          QStringLiteral("Öschweg 7"), QStringLiteral("Geschlecht:"), QStringLiteral("weiblich"),
          QStringLiteral("Kopfschmerz seitlich; unbekannter Eintrag (ID 34)"), QStringLiteral("Akupunkturpunkte der Therapien (2)"),
          QStringLiteral("Ma 36 Zusanli"), QStringLiteral("Sedieren"), QStringLiteral("Abrechnungspositionen (3)"),
          QStringLiteral("Kräuter Anna"), QStringLiteral("12.03.2026, 09:00 - 09:30"), QStringLiteral("Rubrik Nr. 3"),
          QStringLiteral("Seite 1 von"), QStringLiteral("Zugriffe auf die Daten (3)"), QStringLiteral("Therapiebogen Anna"),
          QStringLiteral("Akte ge\u00F6ffnet")})
        EXPECT_TRUE(Text.contains(Erwartet)) << Erwartet.toStdString() << "\n" << Text.toStdString();
    // Nothing of the program's bookkeeping.
    for (const QString &Intern : {QStringLiteral("Bernd"), QStringLiteral("Farbe"), QStringLiteral("Flag"),
                                  QStringLiteral("Referenziert"), QStringLiteral("emailAdresse"), QStringLiteral("PatientenID"),
                                  QStringLiteral("SymptomIDList"), QStringLiteral("Allgemeinsymptome"), QStringLiteral("Fieber"),
                                  QStringLiteral("#")})
        EXPECT_FALSE(Text.contains(Intern)) << Intern.toStdString();
}

// A folder that does not exist makes Datenauskunft return false with one message saying so, and
// the folder is not created.
TEST_F(DatenauskunftTest, AMissingFolderIsToldAndNothingIsWritten)
{
    TfmPatienten Window(nullptr, dir.filePath(QStringLiteral("Lesezeichen.ini")));
    ASSERT_TRUE(Window.SelectPatient(Anna));
    messages.clear();
    EXPECT_FALSE(Window.GetPatientendaten()->Datenauskunft(dir.filePath(QStringLiteral("gibt es nicht"))));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("existiert nicht"))) << messages.first().toStdString();
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("gibt es nicht"))).exists());
}

} // namespace
