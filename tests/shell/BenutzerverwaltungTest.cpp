/*
 * Tests the user administration window, the recovery key dialog and the access log view against a
 * fresh SQLite data database in a temporary folder. The fixture swaps the key display and the
 * message dialog for recorders, so a test can read which key was shown and which texts appeared.
 * After each test it puts back the old handler, an owner session with ID 0 and no authorizer.
 * Tests find widgets by object name, type and click into them, and then check the outcome through
 * the Benutzer and Zugriffsprotokoll functions. The log filter and the CSV export are checked on
 * their own, without the database.
 */
#include "shell/Benutzerverwaltung.h"
#include "shell/Wiederherstellungsschluessel.h"
#include "shell/Zugriffsprotokollfenster.h"

#include "core/ADOConnection.h"
#include "core/Benutzer.h"
#include "core/KeloSchema.h"
#include "core/MessageDialog.h"
#include "core/SqliteStatement.h"
#include "core/Zugriffsprotokoll.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

using Benutzer::TRolle;

// Every TEST_F using this fixture gets its own temporary folder, data database and recorders, so
// no test sees another's users or log.
class BenutzerFenster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops the test before any file is created if the temporary folder could not be made.
        ASSERT_TRUE(Ordner.isValid());
        // The schema is written to disk first, and then that same file is opened as the connection
        // every test passes to the windows.
        KeloSchema::createDataDatabase(Ordner.filePath(QStringLiteral("KeloData.db")));
        Daten.Open(Ordner.filePath(QStringLiteral("KeloData.db")));
        // Each key the window would display is recorded as (owner, key) instead, so a test can
        // count how often one appeared and use the key later.
        Benutzerverwaltung::SetSchluesselAnzeige([this](QWidget *, const QString &Inhaber, const QString &Schluessel) {
            Gezeigt.push_back({Inhaber, Schluessel});
        });
        // Every message is recorded and answered Yes; the handler that was active before is kept
        // so TearDown can restore it.
        Vorher = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons, int) {
            Meldungen << Text;
            return int(mrYes);
        });
    }

    void TearDown() override
    {
        // Global hooks and the signed-in user are reset so that the next test starts from the same
        // state whatever this one changed.
        SetMessageDialogHandler(Vorher);
        Benutzerverwaltung::SetSchluesselAnzeige({});
        Benutzer::SetzeAngemeldet({0, QStringLiteral("Praxisinhaber"), TRolle::Praxisinhaber});
        // Removes any SQLite authorizer left on this connection's handle before the connection is
        // destroyed with the fixture.
        sqlite3_set_authorizer(Daten.Handle(), nullptr, nullptr);
    }

    // Clears the named line edit and types into it key by key, so the widget reacts as it would to
    // a user. A failed ASSERT here returns only from this helper, not from the test.
    static void Tippen(QWidget &D, const char *Feld, const QString &Text)
    {
        auto *E = D.findChild<QLineEdit *>(QString::fromLatin1(Feld));
        ASSERT_NE(E, nullptr) << Feld;
        E->clear();
        QTest::keyClicks(E, Text);
    }

    // Presses the named button with a real mouse click, so its clicked signal runs the window's
    // handler.
    static void Klicken(QWidget &D, const char *Knopf)
    {
        auto *K = D.findChild<QPushButton *>(QString::fromLatin1(Knopf));
        ASSERT_NE(K, nullptr) << Knopf;
        QTest::mouseClick(K, Qt::LeftButton);
    }

    // Switches sign-in on with the same password typed twice; the default is the password later
    // steps use to sign in as the owner.
    void Einschalten(TfmBenutzerverwaltung &D, const QString &Passwort = QStringLiteral("geheim-123"))
    {
        Tippen(D, "edtInhaberPasswort", Passwort);
        Tippen(D, "edtInhaberWiederholung", Passwort);
        Klicken(D, "btnEinschalten");
    }

    // Holds the test's database files; it and everything in it are deleted when the fixture is
    // destroyed.
    QTemporaryDir Ordner;
    TADOConnection Daten;
    // Keys recorded by the display hook, in the order they were shown.
    std::vector<std::pair<QString, QString>> Gezeigt;
    QStringList Meldungen;
    TMessageDialogHandler Vorher;
};

// A mismatched repeat must leave sign-in off and show no key; only the matching pair switches it
// on and shows exactly one key.
TEST_F(BenutzerFenster, SwitchingOnNeedsThePasswordTwiceAndShowsTheKeyOnce)
{
    TfmBenutzerverwaltung D(Daten, QStringLiteral("Dr. Weiß"));
    D.show();
    EXPECT_EQ(D.findChild<QLineEdit *>(QStringLiteral("edtInhaber"))->text(), QStringLiteral("Dr. Weiß"));
    Tippen(D, "edtInhaberPasswort", QStringLiteral("geheim-123"));
    Tippen(D, "edtInhaberWiederholung", QStringLiteral("geheim-124"));
    Klicken(D, "btnEinschalten");
    // The refusal appears as a hint in the window, not as a message dialog.
    EXPECT_TRUE(D.Hinweis().contains(QStringLiteral("stimmen nicht")));
    EXPECT_FALSE(Benutzer::AnmeldungEingeschaltet(Daten));
    EXPECT_TRUE(Gezeigt.empty());

    Einschalten(D);
    ASSERT_TRUE(Benutzer::AnmeldungEingeschaltet(Daten));
    // Exactly one key: it is shown when sign-in is switched on, not again.
    ASSERT_EQ(Gezeigt.size(), 1u);
    EXPECT_EQ(Gezeigt[0].first, QStringLiteral("Dr. Weiß"));
    // The session is the new owner, so that users can be added at once.
    EXPECT_EQ(Benutzer::Angemeldet().Name, QStringLiteral("Dr. Weiß"));
    EXPECT_GT(Benutzer::Angemeldet().ID, 0);
    // The key shown is the one that resets the owner's password.
    EXPECT_TRUE(Benutzer::MitSchluesselZuruecksetzen(Daten, Gezeigt[0].second, QStringLiteral("neu-geheim-9")));
    // No password lands anywhere in the clear.
    TSqliteStatement Zeilen(Daten.Handle(), QStringLiteral("SELECT Passwort FROM Benutzer"));
    // Only the first row is read; at this point the owner is the only user in the table.
    ASSERT_TRUE(Zeilen.step());
    EXPECT_FALSE(Zeilen.column(0).toString().contains(QStringLiteral("geheim")));
}

// Adding needs matching passwords; the last owner cannot be deactivated, while another user can.
TEST_F(BenutzerFenster, UsersAreAddedDeactivatedButNeverTheLastOwner)
{
    TfmBenutzerverwaltung D(Daten, QStringLiteral("Dr. Weiß"));
    D.show();
    Einschalten(D);
    // The first attempt has differing passwords, so it must add nobody.
    Tippen(D, "edtNeuName", QStringLiteral("Eva"));
    D.findChild<QComboBox *>(QStringLiteral("cbRolle"))->setCurrentText(QStringLiteral("Empfang"));
    Tippen(D, "edtNeuPasswort", QStringLiteral("termine-26"));
    Tippen(D, "edtNeuWiederholung", QStringLiteral("termine-27"));
    Klicken(D, "btnHinzufuegen");
    // Still one user: the owner alone, the refused attempt wrote nothing.
    EXPECT_EQ(Benutzer::Liste(Daten).size(), 1u);
    // The name field still holds "Eva" from before; only the two password fields are typed again.
    Tippen(D, "edtNeuPasswort", QStringLiteral("termine-26"));
    Tippen(D, "edtNeuWiederholung", QStringLiteral("termine-26"));
    Klicken(D, "btnHinzufuegen");
    auto *Liste = D.findChild<QTableWidget *>(QStringLiteral("lvBenutzer"));
    // The table now lists both the owner and Eva.
    ASSERT_EQ(Liste->rowCount(), 2);
    const auto Eva = Benutzer::Anmelden(Daten, QStringLiteral("Eva"), QStringLiteral("termine-26"));
    ASSERT_TRUE(Eva);
    EXPECT_EQ(Eva->Rolle, TRolle::Empfang);

    // Looks up a row by the name in column 0 and returns -1 if the name is absent, so the test
    // does not depend on the table's sort order.
    auto ZeileVon = [&](const QString &Name) {
        for (int Z = 0; Z < Liste->rowCount(); ++Z)
            if (Liste->item(Z, 0)->text() == Name)
                return Z;
        return -1;
    };
    // Deactivating the only owner must be refused with a hint, and sign-in must stay switched on.
    Liste->selectRow(ZeileVon(QStringLiteral("Dr. Weiß")));
    Klicken(D, "btnDeaktivieren");
    EXPECT_TRUE(D.Hinweis().contains(QStringLiteral("letzte Praxisinhaber"))) << D.Hinweis().toStdString();
    EXPECT_TRUE(Benutzer::AnmeldungEingeschaltet(Daten));

    // Deactivating Eva removes her row from the table and makes her sign-in fail.
    Liste->selectRow(ZeileVon(QStringLiteral("Eva")));
    Klicken(D, "btnDeaktivieren");
    EXPECT_EQ(Liste->rowCount(), 1);
    EXPECT_FALSE(Benutzer::Anmelden(Daten, QStringLiteral("Eva"), QStringLiteral("termine-26")));
}

// Changing one's own password needs the current one; a wrong old password changes nothing.
TEST_F(BenutzerFenster, TheOwnPasswordNeedsTheOldOne)
{
    TfmBenutzerverwaltung D(Daten, QStringLiteral("Dr. Weiß"));
    D.show();
    Einschalten(D);
    // The new password and its repeat match, so only the wrong old password can cause the refusal.
    Tippen(D, "edtAlt", QStringLiteral("falsch-1234"));
    Tippen(D, "edtNeu", QStringLiteral("neu-geheim-1"));
    Tippen(D, "edtNeuBestaetigt", QStringLiteral("neu-geheim-1"));
    Klicken(D, "btnPasswortAendern");
    EXPECT_TRUE(D.Hinweis().contains(QStringLiteral("bisherige Passwort")));
    Tippen(D, "edtAlt", QStringLiteral("geheim-123"));
    Tippen(D, "edtNeu", QStringLiteral("neu-geheim-1"));
    Tippen(D, "edtNeuBestaetigt", QStringLiteral("neu-geheim-1"));
    Klicken(D, "btnPasswortAendern");
    // After the change only the new password signs the owner in; the old one fails.
    EXPECT_TRUE(Benutzer::Anmelden(Daten, QStringLiteral("Dr. Weiß"), QStringLiteral("neu-geheim-1")));
    EXPECT_FALSE(Benutzer::Anmelden(Daten, QStringLiteral("Dr. Weiß"), QStringLiteral("geheim-123")));
}

// The key dialog cannot be dismissed with Escape or closed before the key has been printed.
TEST_F(BenutzerFenster, TheKeyDialogClosesOnlyOnceTheKeyWasKept)
{
    QStringList Gedruckt;
    // Printing is replaced by a recorder that keeps the printed lines and reports success.
    TfmWiederherstellungsschluessel::SetDrucken([&](QWidget *, const QStringList &Zeilen) {
        Gedruckt = Zeilen;
        return true;
    });
    TfmWiederherstellungsschluessel D(QStringLiteral("Dr. Weiß"), QStringLiteral("ABCD-EFGH-JKLM-NPQR-STUV"));
    D.show();
    // Escape leaves the dialog open and shows one message; the close button stays disabled.
    QTest::keyClick(&D, Qt::Key_Escape);
    EXPECT_TRUE(D.isVisible());
    EXPECT_EQ(Meldungen.size(), 1);
    EXPECT_FALSE(D.findChild<QPushButton *>(QStringLiteral("btnSchliessen"))->isEnabled());
    // After printing, the key and the owner's name appear in the printed lines, and closing works.
    Klicken(D, "btnDrucken");
    EXPECT_TRUE(Gedruckt.contains(QStringLiteral("ABCD-EFGH-JKLM-NPQR-STUV")));
    EXPECT_TRUE(Gedruckt.join(QLatin1Char(' ')).contains(QStringLiteral("Dr. Weiß")));
    Klicken(D, "btnSchliessen");
    EXPECT_FALSE(D.isVisible());
    // Removes the print hook so later tests do not use this lambda, which refers to a local
    // variable.
    TfmWiederherstellungsschluessel::SetDrucken({});
}

// One filter case: Patient is the search text, Tag a day in December 2026 or 0 for none, and
// Zeilen the indexes into the three fixed rows expected in that order.
struct TFilterfall
{
    const char *Name;
    const char *Patient;
    int Tag;  // 0: every day
    std::vector<int> Zeilen;
    friend void PrintTo(const TFilterfall &F, std::ostream *Aus) { *Aus << F.Name; }
};

class Protokollfilter : public ::testing::TestWithParam<TFilterfall>
{
};

// Filtering keeps only the rows whose patient contains the text and whose date is the chosen day.
TEST_P(Protokollfilter, KeepsTheRowsOfThePatientAndDay)
{
    // Row 0 is on the 14th for "Weiß, Anna", row 1 on the 13th at 23:59 for "Schwarz, Ben", and
    // row 2 on the 13th with no patient.
    const std::vector<TProtokollzeile> Zeilen = {
        {QDateTime(QDate(2026, 12, 14), QTime(9, 0)), QStringLiteral("Eva"), QStringLiteral("Weiß, Anna"), QStringLiteral("Akte geöffnet"), {}},
        {QDateTime(QDate(2026, 12, 13), QTime(23, 59)), QStringLiteral("Eva"), QStringLiteral("Schwarz, Ben"), QStringLiteral("Gedruckt"), {}},
        {QDateTime(QDate(2026, 12, 13), QTime(8, 0)), QStringLiteral("Dr. Weiß"), QString(), QStringLiteral("Angemeldet"), {}},
    };
    const TFilterfall &F = GetParam();
    // A Tag of 0 passes no day at all. For example, Tag 13 gives QDate(2026, 12, 13), and the
    // expected result {1, 2} includes the row at 23:59.
    const auto Ergebnis = Protokollansicht::Filtern(Zeilen, QString::fromUtf8(F.Patient),
                                                    F.Tag ? std::optional<QDate>(QDate(2026, 12, F.Tag)) : std::nullopt);
    // Each result is mapped back to its index by timestamp; the three timestamps differ, so every
    // result matches exactly one index and the result order is kept.
    std::vector<int> Gefunden;
    for (const auto &Z : Ergebnis)
        for (size_t i = 0; i < Zeilen.size(); ++i)
            if (Zeilen[i].Zeitpunkt == Z.Zeitpunkt)
                Gefunden.push_back(int(i));
    EXPECT_EQ(Gefunden, F.Zeilen);
}

// "wei" matches "Weiß, Anna" in any case but not "Schwarz". "Dr." finds nothing because only the
// patient is searched, not the user.
INSTANTIATE_TEST_SUITE_P(Faelle, Protokollfilter,
                         ::testing::Values(TFilterfall{"NothingFilteredKeepsAll", "", 0, {0, 1, 2}},
                                           TFilterfall{"PartOfANameAnyCase", "wei", 0, {0}},
                                           TFilterfall{"DayOnlyIncludingLateEvening", "", 13, {1, 2}},
                                           TFilterfall{"NameAndDayBoth", "schwarz", 14, {}},
                                           TFilterfall{"SignInsHaveNoPatient", "Dr.", 0, {}}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// A field with a separator, a quote, a leading '=' or a line break is quoted, with inner quotes
// doubled. A leading '=' also gets an apostrophe.
TEST(ProtokollCsv, QuotesSeparatorsAndKeepsFormulasAsText)
{
    const QByteArray Csv = Protokollansicht::Csv({
        {QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)), QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("Weiß; Anna"),
         QStringLiteral("Anmeldung abgelehnt"), QStringLiteral("zwei\nZeilen")},
    });
    // Lines are split on CRLF only, so the newline inside the quoted last field does not start a
    // new line.
    const QStringList Zeilen = QString::fromUtf8(Csv).split(QStringLiteral("\r\n"));
    ASSERT_GE(Zeilen.size(), 2);
    EXPECT_EQ(Zeilen[0], QStringLiteral("Zeitpunkt;Benutzer;Patient;Aktion;Angabe"));
    EXPECT_EQ(Zeilen[1], QStringLiteral("14.12.2026 09:05:07;\"'=HYPERLINK(\"\"x\"\")\";\"Weiß; Anna\";Anmeldung abgelehnt;"
                                        "\"zwei\nZeilen\""));
}

// The log view lists entries newest first, applies the patient filter, exports only the filtered
// rows and logs the export itself.
TEST_F(BenutzerFenster, TheLogIsShownNewestFirstAndItsExportIsLogged)
{
    // Patient 7 exists so that the log entries for ID 7 show the name "Weiß, Anna".
    TSqliteStatement(Daten.Handle(), QStringLiteral("INSERT INTO Patienten (PatientenID, Nachname, Vorname) VALUES (7, 'Weiß', 'Anna')"))
        .execute();
    Zugriffsprotokoll::EintragenAls(Daten, QStringLiteral("Eva"), 7, Zugriffsprotokoll::Geoeffnet);
    Zugriffsprotokoll::EintragenAls(Daten, QStringLiteral("Eva"), 7, Zugriffsprotokoll::Gedruckt, QStringLiteral("Therapiebogen"));
    // Patient 0 stands for no patient, as for a refused sign-in.
    Zugriffsprotokoll::EintragenAls(Daten, QStringLiteral("Tom"), 0, Zugriffsprotokoll::AnmeldungAbgelehnt);
    const QString Datei = Ordner.filePath(QStringLiteral("protokoll.csv"));
    // The file dialog is replaced by a function that returns a path inside the temporary folder.
    TfmZugriffsprotokoll::SetDateiWahl([&](QWidget *) { return Datei; });
    TfmZugriffsprotokoll D(Daten);
    D.show();
    ASSERT_EQ(D.Angezeigt().size(), 3u);
    // The last entry written is shown first, and the first one written is shown last.
    EXPECT_EQ(D.Angezeigt()[0].Aktion, Zugriffsprotokoll::AnmeldungAbgelehnt);
    EXPECT_EQ(D.Angezeigt()[2].Patient, QStringLiteral("Weiß, Anna"));
    // Filtering by "anna" leaves Eva's two entries and drops the refused sign-in.
    Tippen(D, "edtPatient", QStringLiteral("anna"));
    EXPECT_EQ(D.Angezeigt().size(), 2u);
    Klicken(D, "btnExportieren");
    TfmZugriffsprotokoll::SetDateiWahl({});

    QFile Csv(Datei);
    ASSERT_TRUE(Csv.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after the final CRLF, so there is a header plus the two
    // filtered rows.
    const QStringList Zeilen = QString::fromUtf8(Csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(Zeilen.size(), 3);
    // The first data row is the newest filtered entry, the printing with its detail.
    EXPECT_TRUE(Zeilen[1].endsWith(QStringLiteral(";Eva;Weiß, Anna;Gedruckt;Therapiebogen")));
    const auto Eintraege = Zugriffsprotokoll::Eintraege(Daten);
    // Four entries: the three written above and, last, the export.
    ASSERT_EQ(Eintraege.size(), 4u);
    EXPECT_EQ(Eintraege.back().Aktion, Zugriffsprotokoll::Exportiert);
}

} // namespace
