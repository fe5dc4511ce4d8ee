// The assistant of a new practice: the answers, typed in as a user types
// them, reach the options the letterhead reads; refused and cancelled
// answers store nothing; only a new practice is asked at the start; and a
// printed invoice carries the practice's letterhead.

#include "billing/rules/Rechnungssummen.h"
#include "clinical/Berichte.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Benutzer.h"
#include "core/KeloOptions.h"
#include "core/MessageDialog.h"
#include "core/StdRegistry.h"
#include "report/ReportOutput.h"
#include "shell/Anwendung.h"
#include "shell/Benutzerverwaltung.h"
#include "shell/Praxiseinrichtung.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/support/DeliveredData.h"
#include "tests/support/UserInput.h"

#include <memory>
#include <sqlite3.h>
#include <ostream>

namespace {

// Every option the assistant may write.
const char *const Geschrieben[] = {
    "Praxisname",   "Praxisinhaber", "Berufsbezeichnung", "PraxisStrasse", "PraxisPostleitzahl", "PraxisOrt",
    "PraxisTelefon", "PraxisTelefax", "PraxisEMail",      "PraxisInternet", "Steuerhinweis",     "Steuernummer",
    "Finanzamt",    "Kontoinhaber",  "Bankname",          "IBAN",          "BIC",                "Kurzabsender",
    "Absender",     "Links",         "Mitte",             "Rechts",        "Briefkopf"};

// Runs pdftotext on the given file and returns the text it prints. -layout keeps each printed
// line's columns on one text line, -enc UTF-8 keeps letters such as ß and ·, and "-" sends the
// text to standard output, which is read once the process ends. If the process cannot start or
// does not finish, the result is an empty string.
QString PdfText(const QString &FileName)
{
    QProcess Process;
    Process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), FileName,
                   QStringLiteral("-")});
    // The thirty-second limit ends a stuck conversion. The empty text then makes each
    // contains-check in the caller fail, rather than the test waiting forever.
    if (!Process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(Process.readAllStandardOutput());
}

// Each test gets its own copy of the delivered data in a fresh temporary directory. It also gets a
// data module and options opened on that copy, and a message handler that records dialog texts
// instead of showing them. So no test sees another test's writes.
class Praxiseinrichtung_ : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The temporary directory must exist before anything is copied or created in it.
        ASSERT_TRUE(Dir.isValid());
        // The German locale is set for the whole process, so locale-dependent formatting in stored
        // and printed texts does not depend on the machine running the tests.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Folder = Dir.filePath(QStringLiteral("Daten"));
        ASSERT_NO_FATAL_FAILURE(CopyDeliveredData(Folder));
        SetPlacementSettingsFile(QString());
        // Every message box is answered at once with OK, and its text is appended to Messages. No
        // modal dialog blocks the test, and tests can count and inspect refusals. The handler that
        // was installed before is kept in Previous for TearDown.
        Previous = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons, int) {
            Messages << Text;
            return int(mrOk);
        });
        // The ini file lives in the temporary directory, and the data folder is the fresh copy.
        // The module therefore never touches an installed configuration.
        Daten = std::make_unique<TADODatenModule>(Dir.filePath(QStringLiteral("Kelo.ini")), Folder);
        ASSERT_TRUE(Daten->Connected());
        // The options are built on the same data module, so every option read or written in a test
        // goes to the copied database.
        Options = std::make_unique<TdmKeloOptions>(*Daten);
    }
    void TearDown() override
    {
        // The picture chooser is a static hook. It is reset here because a test's lambda may
        // capture a local variable by reference. Options is destroyed before Daten, the reverse of
        // their construction, because Options was built on *Daten.
        TfmPraxiseinrichtung::SetBildWahl({});
        Options.reset();
        Daten.reset();
        // Puts back whatever message handler was active before this test.
        SetMessageDialogHandler(Previous);
    }

    // Reads one option's text. CRLF line ends become LF, so expectations can be written with \n
    // alone; for example "A\r\nB" is compared as "A\nB".
    QString Stored(const char *Name) const
    {
        QString Text;
        Options->OptionText(QString::fromLatin1(Name), Text);
        return Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    // Builds one "Name=Value" entry per option in Geschrieben, always in the same order. Two
    // snapshots compare equal only if no option the assistant may write was added, changed or
    // cleared in between.
    QStringList Snapshot() const
    {
        QStringList Werte;
        for (const char *Name : Geschrieben)
            Werte << QString::fromLatin1(Name) + QLatin1Char('=') + Stored(Name);
        return Werte;
    }
    // Inserts the patient "Muster, Anna" and returns the id the database gave it. A patient makes
    // the practice count as not new, and it is the recipient of the printed invoice.
    int Patient()
    {
        TADOQuery Query(&Daten->ADOCKeloDaten());
        Query.SetSQL(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES (:N, :V)"));
        Query.Parameters()[0].SetValue(QStringLiteral("Muster"));
        Query.Parameters()[1].SetValue(QStringLiteral("Anna"));
        Query.ExecSQL();
        return int(Query.LastInsertId());
    }
    // Binds the values by position: the i-th value goes to the i-th placeholder. An empty list
    // runs the statement as written, as for the trigger below.
    void Exec(const QString &Sql, const QVariantList &Values)
    {
        TADOQuery Query(&Daten->ADOCKeloDaten());
        Query.SetSQL(Sql);
        for (int i = 0; i < Values.size(); ++i)
            Query.Parameters()[i].SetValue(Values.at(i));
        Query.ExecSQL();
    }

    // Removed together with the fixture. It holds the ini file, the copied data, and any pictures
    // and PDFs a test writes.
    QTemporaryDir Dir;
    QString Folder;
    std::unique_ptr<TADODatenModule> Daten;
    std::unique_ptr<TdmKeloOptions> Options;
    // Filled by the message handler in the order the dialogs were raised.
    QStringList Messages;
    TMessageDialogHandler Previous;
};

// A user at the assistant: clicks into a field, selects what is there and
// types over it; clicks the wizard's buttons.
void Eintippen(TfmPraxiseinrichtung &W, const char *Name, const QString &Text)
{
    // Looks up the field by object name. The test stops if the field is missing or not visible, so
    // typing only reaches fields the current page actually shows.
    auto *Edit = W.findChild<QLineEdit *>(QString::fromLatin1(Name));
    ASSERT_NE(Edit, nullptr) << Name;
    ASSERT_TRUE(Edit->isVisible()) << Name;
    // The click gives the field focus, and Ctrl+A selects what it already holds. The typed text
    // then replaces stored or preset values instead of being appended to them.
    QTest::mouseClick(Edit, Qt::LeftButton);
    QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
    // Typing nothing would leave the selection in place, so an empty answer is made by deleting
    // the selected text.
    if (Text.isEmpty())
        KeloTest::PressKey(Edit, Qt::Key_Delete);
    else
        KeloTest::TypeText(Edit, Text);
    // The field must hold exactly the typed text afterwards. A field that rewrites input while it
    // is typed stops the test here, before any page check.
    ASSERT_EQ(Edit->text(), Text) << Name;
}

// Clicks a wizard button the way a user can: only if it is visible and enabled. Then it processes
// events, so page changes and refusal dialogs have happened before the caller checks anything.
void Knopf(TfmPraxiseinrichtung &W, QWizard::WizardButton Button)
{
    QAbstractButton *B = W.button(Button);
    ASSERT_TRUE(B && B->isVisible() && B->isEnabled()) << int(Button);
    QTest::mouseClick(B, Qt::LeftButton);
    QCoreApplication::processEvents();
}

void Waehlen(TfmPraxiseinrichtung &W, const char *Name)
{
    auto *Button = W.findChild<QRadioButton *>(QString::fromLatin1(Name));
    ASSERT_NE(Button, nullptr) << Name;
    // The click lands 5 pixels from the left edge at half the height, where a left-to-right radio
    // button draws its indicator. The check afterwards proves the click selected it.
    QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(5, Button->height() / 2));
    ASSERT_TRUE(Button->isChecked()) << Name;
}

// The first two pages, as a practice in Freiburg answers them.
void PraxisUndAnschrift(TfmPraxiseinrichtung &W)
{
    // Must start on the practice page. Each Next is followed by a check of the page it lands on,
    // so a refusal on either page stops the caller here. Fax and web address are left as the
    // wizard shows them.
    ASSERT_EQ(W.currentId(), TfmPraxiseinrichtung::SeitePraxis);
    Eintippen(W, "edtPraxisname", QStringLiteral("Praxis Sonnenhof"));
    Eintippen(W, "edtPraxisinhaber", QStringLiteral("Jana Wei\u00DF"));
    Eintippen(W, "edtBerufsbezeichnung", QStringLiteral("Heilpraktikerin"));
    Knopf(W, QWizard::NextButton);
    ASSERT_EQ(W.currentId(), TfmPraxiseinrichtung::SeiteAnschrift);
    Eintippen(W, "edtStrasse", QStringLiteral("Lindenweg 5"));
    Eintippen(W, "edtPostleitzahl", QStringLiteral("79098"));
    Eintippen(W, "edtOrt", QStringLiteral("Freiburg"));
    Eintippen(W, "edtTelefon", QStringLiteral("0761 123456"));
    Eintippen(W, "edtEMail", QStringLiteral("praxis@sonnenhof.example"));
    Knopf(W, QWizard::NextButton);
    ASSERT_EQ(W.currentId(), TfmPraxiseinrichtung::SeiteSteuerBank);
}

// One way of answering the tax and bank page, and what must follow from it.
struct TAntwortFall
{
    const char *Name;
    bool Steuerbefreit;
    // The IBAN as typed; spaces between groups are allowed, as the first case shows.
    const char *IBAN;
    const char *BIC;
    const char *Fehler;  // part of the refusal; nullptr: stored
    // The IBAN expected in the options after finishing. Spaces are removed: "DE89 3704 0044 0532
    // 0130 00" is stored as "DE89370400440532013000". An empty value means no account was stored.
    const char *GespeicherteIBAN;
    // The object name of the field that must have focus after the refusal; only read when Fehler
    // is set.
    const char *FehlerFeld = nullptr;  // the field the refusal puts the cursor in
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const TAntwortFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class Antworten : public Praxiseinrichtung_, public ::testing::WithParamInterface<TAntwortFall>
{
};

// Answers the first two pages the same way for every case, then the tax and bank page as the case
// says. It checks either the refusal or every letterhead option written on Finish.
TEST_P(Antworten, ReachTheLetterheadOptionsOrAreRefusedWithNothingStored)
{
    const TAntwortFall &Fall = GetParam();
    // Taken before the wizard opens, so any write made while paging or by a refusal shows up as a
    // difference.
    const QStringList Vorher = Snapshot();
    // With false, the wizard's last page is SeiteBriefkopf. The wizards opened with true go on
    // from there to SeiteStart.
    TfmPraxiseinrichtung W(*Options, false);
    W.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&W));
    ASSERT_NO_FATAL_FAILURE(PraxisUndAnschrift(W));
    Waehlen(W, Fall.Steuerbefreit ? "rbSteuerbefreit" : "rbSteuerpflichtig");
    Eintippen(W, "edtSteuernummer", QStringLiteral("06/123/45678"));
    // The account holder is cleared on purpose. The stored holder then shows the fallback to the
    // practitioner checked below.
    Eintippen(W, "edtKontoinhaber", QString());
    Eintippen(W, "edtBankname", QStringLiteral("Sparkasse Freiburg"));
    Eintippen(W, "edtIBAN", QString::fromUtf8(Fall.IBAN));
    Eintippen(W, "edtBIC", QString::fromUtf8(Fall.BIC));
    // Next runs the tax and bank page's check. A refused answer keeps the wizard on this page.
    Knopf(W, QWizard::NextButton);
    // Refused: exactly one message containing the case's text, and the cursor in the field the
    // case names.
    if (Fall.Fehler) {
        EXPECT_EQ(W.currentId(), TfmPraxiseinrichtung::SeiteSteuerBank);
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].contains(QString::fromUtf8(Fall.Fehler))) << Messages[0].toStdString();
        ASSERT_NE(W.focusWidget(), nullptr);
        EXPECT_EQ(W.focusWidget()->objectName(), QString::fromLatin1(Fall.FehlerFeld));
        // Finishing by other means is refused the same way.
        QString Fehler;
        // The stored-answers path gives the same refusal with the same text as the dialog, and it
        // also writes nothing.
        EXPECT_FALSE(Praxiseinrichtung::Speichern(*Options, W.Angaben(), Fehler));
        EXPECT_EQ(Fehler, Messages[0]);
        EXPECT_EQ(Snapshot(), Vorher);
        return;
    }
    // Accepted answers lead on to the letterhead page.
    ASSERT_EQ(W.currentId(), TfmPraxiseinrichtung::SeiteBriefkopf);
    // Nothing is stored before "Fertigstellen".
    EXPECT_EQ(Snapshot(), Vorher);
    Knopf(W, QWizard::FinishButton);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(W.result(), QDialog::Accepted);

    EXPECT_EQ(Stored("Praxisname"), QStringLiteral("Praxis Sonnenhof"));
    EXPECT_EQ(Stored("Praxisinhaber"), QStringLiteral("Jana Wei\u00DF"));
    EXPECT_EQ(Stored("PraxisPostleitzahl"), QStringLiteral("79098"));
    // The short sender joins name, street and "postcode place" with middle dots, in this order.
    EXPECT_EQ(Stored("Kurzabsender"), QStringLiteral("Praxis Sonnenhof \u00B7 Lindenweg 5 \u00B7 79098 Freiburg"));
    // The sender block has one line each for name, holder, profession, street, "postcode place"
    // and telephone. The e-mail address goes only into the middle column.
    EXPECT_EQ(Stored("Absender"), QStringLiteral("Praxis Sonnenhof\nJana Wei\u00DF\nHeilpraktikerin\nLindenweg 5\n"
                                                 "79098 Freiburg\nTelefon 0761 123456"));
    EXPECT_EQ(Stored("Links"),
              QStringLiteral("Praxis Sonnenhof\nJana Wei\u00DF, Heilpraktikerin\nLindenweg 5, 79098 Freiburg"));
    EXPECT_EQ(Stored("Mitte"), QStringLiteral("Telefon 0761 123456\nE-Mail praxis@sonnenhof.example"));
    // The bank placeholders stay for the print; the invented tax number goes.
    EXPECT_EQ(Stored("Rechts"), QStringLiteral("<Bank>\nIBAN <IBAN>\nBIC <BIC>\nSteuernummer 06/123/45678"));
    // The exemption note is stored only for an exempt practice; a taxable one stores an empty
    // note.
    EXPECT_EQ(Stored("Steuerhinweis"),
              Fall.Steuerbefreit ? Praxiseinrichtung::Befreiungshinweis() : QString());
    EXPECT_EQ(Stored("IBAN"), QString::fromUtf8(Fall.GespeicherteIBAN));
    // True when the expected IBAN is non-empty, that is, when an account was given.
    const bool MitKonto = *Fall.GespeicherteIBAN;
    // Without a typed account holder the practitioner holds the account.
    EXPECT_EQ(Stored("Kontoinhaber"), MitKonto ? QStringLiteral("Jana Wei\u00DF") : QString());
    EXPECT_EQ(Stored("Bankname"), MitKonto ? QStringLiteral("Sparkasse Freiburg") : QString());
    // No written option may still contain "Muster". That catches any text with the same stem as
    // the placeholders the invoice test looks for.
    EXPECT_FALSE(Snapshot().join(QLatin1Char('\n')).contains(QStringLiteral("Muster")))
        << Snapshot().join(QLatin1Char('\n')).toStdString();
}

// Four cases are accepted: with and without an account, exempt or not. A lower-case BIC is
// accepted, and so is an empty BIC next to an IBAN. Four cases are refused: a wrong check digit,
// an IBAN that is too short, a seven-character BIC, and a BIC without an IBAN. The last one puts
// the cursor into the IBAN field, not the BIC field.
INSTANTIATE_TEST_SUITE_P(
    Faelle, Antworten,
    ::testing::Values(
        TAntwortFall{"BefreitMitBank", true, "DE89 3704 0044 0532 0130 00", "cobadeffxxx", nullptr,
                     "DE89370400440532013000"},
        TAntwortFall{"SteuerpflichtigMitBank", false, "DE89370400440532013000", "", nullptr, "DE89370400440532013000"},
        TAntwortFall{"BefreitOhneBank", true, "", "", nullptr, ""},
        TAntwortFall{"SteuerpflichtigOhneBank", false, "", "", nullptr, ""},
        TAntwortFall{"IbanTippfehler", true, "DE89 3704 0044 0532 0130 01", "", "Pr\u00FCfziffern", "", "edtIBAN"},
        TAntwortFall{"IbanZuKurz", true, "DE12 3456", "", "22 Zeichen", "", "edtIBAN"},
        TAntwortFall{"BicFalsch", true, "DE89370400440532013000", "COBADEF", "8 oder 11 Zeichen", "", "edtBIC"},
        TAntwortFall{"BicOhneIban", true, "", "COBADEFFXXX", "IBAN", "", "edtIBAN"}),
    KeloTest::PrintedName());

// Each page's explanation shows whole, in every line it needs, at each
// display size's font; the wizard's own subtitle kept the height of two lines
// and cut the third off at "Groß" ("Sie können sie später unter Extras ›").
struct TSchriftFall
{
    // The point size set as the application font for the whole test.
    int Punkte;
    const char *Name;
};

void PrintTo(const TSchriftFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

// Runs the page walk once per display size, with the application font changed for that test only.
class Erklaerungen : public Praxiseinrichtung_, public ::testing::WithParamInterface<TSchriftFall>
{
protected:
    void SetUp() override
    {
        Praxiseinrichtung_::SetUp();
        // QApplication::setFont applies to the whole process, so the old font is kept. Otherwise
        // later tests would run at this size.
        Vorher = QApplication::font();
        QFont Schrift = Vorher;
        Schrift.setPointSize(GetParam().Punkte);
        QApplication::setFont(Schrift);
    }
    void TearDown() override
    {
        // Restored before the base TearDown, the reverse of SetUp's order.
        QApplication::setFont(Vorher);
        Praxiseinrichtung_::TearDown();
    }
    QFont Vorher;
};

// Walks every page of a first-start wizard. Each page's explanation must be shown by a visible
// label tall enough for all of its wrapped lines at its current width.
TEST_P(Erklaerungen, ShowEveryLineOnEveryPage)
{
    TfmPraxiseinrichtung W(*Options, true);
    W.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&W));
    // The practice page refuses Next without name and holder, so both are filled before the walk
    // starts.
    Eintippen(W, "edtPraxisname", QStringLiteral("Praxis Sonnenhof"));
    Eintippen(W, "edtPraxisinhaber", QStringLiteral("Jana Wei\u00DF"));
    int Seiten = 0;
    // The loop ends when a pass leaves the page id unchanged. That happens on the last page, where
    // Next is hidden and not clicked. Seiten counts every page visited, the last one included.
    for (int Zuvor = -1; W.currentId() != Zuvor; ++Seiten) {
        Zuvor = W.currentId();
        // Pages with an empty wizard subtitle carry their explanation in the "Erklaerung" property
        // instead.
        const QString Text = W.currentPage()->subTitle().isEmpty() ? W.currentPage()->property("Erklaerung").toString()
                                                                   : W.currentPage()->subTitle();
        ASSERT_FALSE(Text.isEmpty()) << "Seite " << Zuvor;
        const QLabel *Zeile = nullptr;
        // Every visible label is compared by exact text; if several match, the last one found is
        // checked.
        for (const QLabel *Label : W.findChildren<QLabel *>())
            if (Label->isVisible() && Label->text() == Text)
                Zeile = Label;
        ASSERT_NE(Zeile, nullptr) << Text.toStdString();
        // heightForWidth gives the height the wrapped text needs at this width. A smaller real
        // height means the bottom lines are cut off.
        EXPECT_GE(Zeile->height(), Zeile->heightForWidth(Zeile->width()))
            << Text.toStdString() << " " << Zeile->width() << "x" << Zeile->height();
        // The address page refuses Next without street, postcode and place, so they are typed here
        // to reach the next page.
        if (W.currentId() == TfmPraxiseinrichtung::SeiteAnschrift) {
            Eintippen(W, "edtStrasse", QStringLiteral("Hauptstra\u00DFe 1"));
            Eintippen(W, "edtPostleitzahl", QStringLiteral("79098"));
            Eintippen(W, "edtOrt", QStringLiteral("Freiburg"));
        }
        if (W.button(QWizard::NextButton)->isVisible())
            Knopf(W, QWizard::NextButton);
    }
    // Five pages for a first start: practice, address, tax and bank, letterhead and start.
    EXPECT_EQ(Seiten, 5);
}

INSTANTIATE_TEST_SUITE_P(Anzeigegroessen, Erklaerungen,
                         ::testing::Values(TSchriftFall{8, "Klein"}, TSchriftFall{11, "Mittel"},
                                           TSchriftFall{14, "Gross"}),
                         KeloTest::PrintedName());

// Each required field left empty is refused with one message, and the cursor is moved into that
// field, even when another field had focus.
TEST_F(Praxiseinrichtung_, AMissingNameOrAddressKeepsTheUserOnHisPage)
{
    TfmPraxiseinrichtung W(*Options, false);
    W.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&W));
    // The empty field is not the one typed last: the refusal moves the cursor.
    Eintippen(W, "edtPraxisinhaber", QString());
    Eintippen(W, "edtPraxisname", QStringLiteral("Praxis Sonnenhof"));
    Knopf(W, QWizard::NextButton);
    EXPECT_EQ(W.currentId(), TfmPraxiseinrichtung::SeitePraxis);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("Behandler"))) << Messages[0].toStdString();
    ASSERT_NE(W.focusWidget(), nullptr);
    EXPECT_EQ(W.focusWidget()->objectName(), QStringLiteral("edtPraxisinhaber"));
    Eintippen(W, "edtPraxisinhaber", QStringLiteral("Jana Wei\u00DF"));
    Knopf(W, QWizard::NextButton);
    ASSERT_EQ(W.currentId(), TfmPraxiseinrichtung::SeiteAnschrift);
    // The same pattern on the address page: the place is cleared first and other fields are typed
    // after it, so focus is elsewhere when Next is pressed.
    Eintippen(W, "edtOrt", QString());
    Eintippen(W, "edtStrasse", QStringLiteral("Lindenweg 5"));
    Eintippen(W, "edtPostleitzahl", QStringLiteral("79098"));
    Knopf(W, QWizard::NextButton);
    EXPECT_EQ(W.currentId(), TfmPraxiseinrichtung::SeiteAnschrift);
    // The second refusal adds the second message; the first is still in Messages.
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_TRUE(Messages[1].contains(QStringLiteral("Ort"))) << Messages[1].toStdString();
    ASSERT_NE(W.focusWidget(), nullptr);
    EXPECT_EQ(W.focusWidget()->objectName(), QStringLiteral("edtOrt"));
}

// A first-start wizard taken to its last page and then cancelled returns Rejected and writes no
// option. It raises no message either, so cancelling asks nothing through the dialog handler.
TEST_F(Praxiseinrichtung_, CancelOnTheLastPageStoresNothing)
{
    const QStringList Vorher = Snapshot();
    TfmPraxiseinrichtung W(*Options, true);
    W.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&W));
    ASSERT_NO_FATAL_FAILURE(PraxisUndAnschrift(W));
    Eintippen(W, "edtIBAN", QStringLiteral("DE89370400440532013000"));
    // Two Next clicks: the tax and bank page with a valid IBAN, then the letterhead page left as
    // it is.
    Knopf(W, QWizard::NextButton);
    Knopf(W, QWizard::NextButton);
    ASSERT_EQ(W.currentId(), TfmPraxiseinrichtung::SeiteStart);
    Knopf(W, QWizard::CancelButton);
    EXPECT_EQ(W.result(), QDialog::Rejected);
    EXPECT_EQ(Snapshot(), Vorher);
    EXPECT_TRUE(Messages.isEmpty());
}

// A real 40x20 PNG is written and chosen through the picture hook. After Finish, the option must
// hold its path, and reading the option as an image must load a picture of that size.
TEST_F(Praxiseinrichtung_, TheLetterheadPictureChosenIsStoredAndReadBack)
{
    const QString Bild = Dir.filePath(QStringLiteral("Logo.png"));
    QImage Logo(40, 20, QImage::Format_RGB32);
    Logo.fill(Qt::darkGreen);
    ASSERT_TRUE(Logo.save(Bild));
    // Replaces the file dialog with a lambda that returns the test picture's path. The lambda
    // captures Bild by reference, which is why TearDown resets the hook.
    TfmPraxiseinrichtung::SetBildWahl([&](QWidget *, const QString &) { return Bild; });
    TfmPraxiseinrichtung W(*Options, false);
    W.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&W));
    ASSERT_NO_FATAL_FAILURE(PraxisUndAnschrift(W));
    // The tax and bank page passes with what the wizard shows by default.
    Knopf(W, QWizard::NextButton);
    ASSERT_EQ(W.currentId(), TfmPraxiseinrichtung::SeiteBriefkopf);
    // The button opens the picture chooser, which here is the lambda above.
    QTest::mouseClick(W.findChild<QAbstractButton *>(QStringLiteral("btnBriefkopf")), Qt::LeftButton);
    Knopf(W, QWizard::FinishButton);
    EXPECT_EQ(Stored("Briefkopf"), Bild);
    QImage Gelesen;
    Options->ReadOption(Gelesen, QStringLiteral("Briefkopf"));
    EXPECT_EQ(Gelesen.size(), QSize(40, 20));
}

TEST_F(Praxiseinrichtung_, OpenedAgainItShowsTheStoredAnswersNotThePlaceholders)
{
    {
        // On the delivered data, the wizard opens with an empty holder and street and with
        // exemption chosen. Whatever the delivered options hold is not offered as an answer. The
        // block destroys this wizard before anything is saved.
        TfmPraxiseinrichtung W(*Options, true);
        EXPECT_TRUE(W.Angaben().Praxisinhaber.isEmpty());
        EXPECT_TRUE(W.Angaben().Strasse.isEmpty());
        EXPECT_TRUE(W.Angaben().Steuerbefreit);
    }
    TPraxisangaben A;
    A.Praxisname = QStringLiteral("Praxis Sonnenhof");
    A.Praxisinhaber = QStringLiteral("Jana Wei\u00DF");
    A.Strasse = QStringLiteral("Lindenweg 5");
    A.Postleitzahl = QStringLiteral("79098");
    A.Ort = QStringLiteral("Freiburg");
    A.Steuerbefreit = false;
    A.IBAN = QStringLiteral("DE89370400440532013000");
    QString Fehler;
    // Saved directly, without a wizard, so the second wizard must read the answers back from the
    // options.
    ASSERT_TRUE(Praxiseinrichtung::Speichern(*Options, A, Fehler)) << Fehler.toStdString();
    TfmPraxiseinrichtung W(*Options, false);
    EXPECT_EQ(W.Angaben().Strasse, QStringLiteral("Lindenweg 5"));
    // The stored IBAN is shown in groups of four: 22 characters become five groups of four plus a
    // final "00".
    EXPECT_EQ(W.Angaben().IBAN, QStringLiteral("DE89 3704 0044 0532 0130 00"));
    EXPECT_FALSE(W.Angaben().Steuerbefreit);
    // Opened from the menu it offers no demo practice.
    EXPECT_EQ(W.findChild<QRadioButton *>(QStringLiteral("rbDemo")), nullptr);
    // Exempt again: the delivered note comes back.
    A.Steuerbefreit = true;
    ASSERT_TRUE(Praxiseinrichtung::Speichern(*Options, A, Fehler));
    EXPECT_EQ(Stored("Steuerhinweis"), Praxiseinrichtung::Befreiungshinweis());
}

// A trigger makes the database abort any update of the option "Links". Saving must fail with a
// message, leave every option as it was before, and leave no transaction open.
TEST_F(Praxiseinrichtung_, AnOptionThatCannotBeWrittenUndoesTheAnswersWrittenBeforeIt)
{
    // The sender block, written late, is refused by the database.
    Exec(QStringLiteral("CREATE TRIGGER Gesperrt BEFORE UPDATE ON Optionen WHEN NEW.Name = 'Links' "
                        "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"),
         {});
    const QStringList Vorher = Snapshot();
    TPraxisangaben A;
    A.Praxisname = QStringLiteral("Praxis Sonnenhof");
    A.Praxisinhaber = QStringLiteral("Jana Wei\u00DF");
    A.Strasse = QStringLiteral("Lindenweg 5");
    A.Postleitzahl = QStringLiteral("79098");
    A.Ort = QStringLiteral("Freiburg");
    A.Steuerbefreit = false;
    QString Fehler;
    EXPECT_FALSE(Praxiseinrichtung::Speichern(*Options, A, Fehler));
    EXPECT_TRUE(Fehler.contains(QStringLiteral("nicht gespeichert"))) << Fehler.toStdString();
    // The options written before "Links" are undone as well, so the snapshot matches the one taken
    // before the save.
    EXPECT_EQ(Snapshot(), Vorher);
    // Both connections are checked, so a failed save leaves neither of them inside a transaction.
    EXPECT_FALSE(Daten->ADOCKeloDaten().InTransaction());
    EXPECT_FALSE(Daten->ADOCKeloLng().InTransaction());
}

// The first-start rule: which practice counts as new.
struct TNeuFall
{
    const char *Name;
    const char *Option;  // changed to a practice's own value; nullptr: none
    bool MitPatient;
    bool Neu;
};

void PrintTo(const TNeuFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class ErsterStartRegel : public Praxiseinrichtung_, public ::testing::WithParamInterface<TNeuFall>
{
};

// Changes at most one thing on the delivered data. Either a patient is added or one sender option
// gets another practice's text. Each change alone makes the practice count as not new.
TEST_P(ErsterStartRegel, OnlyAnUntouchedPracticeWithoutPatientsIsNew)
{
    const TNeuFall &Fall = GetParam();
    if (Fall.Option)
        Options->SetOption(QString::fromLatin1(Fall.Option),
                           QStringLiteral("Praxis Lotus \u00B7 Hauptstra\u00DFe 2 \u00B7 10115 Berlin"));
    if (Fall.MitPatient)
        Patient();
    // The rule reads both the options and the data module.
    EXPECT_EQ(Praxiseinrichtung::IstNeuePraxis(*Options, *Daten), Fall.Neu);
}

INSTANTIATE_TEST_SUITE_P(Faelle, ErsterStartRegel,
                         ::testing::Values(TNeuFall{"Ausgeliefert", nullptr, false, true},
                                           TNeuFall{"MitPatient", nullptr, true, false},
                                           TNeuFall{"InhaberGeaendert", "Praxisinhaber", false, false},
                                           TNeuFall{"AbsenderGeaendert", "Absender", false, false},
                                           TNeuFall{"KurzabsenderGeaendert", "Kurzabsender", false, false}),
                         KeloTest::PrintedName());

// The main window at its start: whom it asks, and its menu item.
class HauptfensterStart : public Praxiseinrichtung_
{
protected:
    // Shows a main window with the assistant registered and answers how
    // often and how it was shown.
    QList<bool> Starten()
    {
        // One entry per call of the registered assistant, holding its first-start flag.
        QList<bool> Aufrufe;
        TfmAnwendung Frame(true);
        // Registers a recorder in place of the real wizard, so starting the window opens no
        // dialog.
        Frame.RegisterPraxiseinrichtung([&](QWidget *, bool ErsterStart) { Aufrufe << ErsterStart; });
        Frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Frame));
        // Two rounds of event processing let work the window queued after showing run. A
        // first-start call is therefore recorded before the menu's call below.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // The menu entry must exist, be enabled and sit in the Extras menu. Triggering it adds one
        // call with the flag false.
        QAction *Eintrag = Frame.action(QStringLiteral("actPraxisEinrichten"));
        EXPECT_TRUE(Eintrag && Eintrag->isEnabled());
        EXPECT_TRUE(Frame.menuBar()->findChild<QMenu *>(QStringLiteral("mnuExtras"))->actions().contains(Eintrag));
        if (Eintrag)
            Eintrag->trigger();
        return Aufrufe;
    }
};

TEST_F(HauptfensterStart, ANewPracticeIsAskedOnceTheWindowStands)
{
    // A new practice is asked once at start with true, and then once more through the menu with
    // false.
    EXPECT_EQ(Starten(), (QList<bool>{true, false}));
}

TEST_F(HauptfensterStart, AnExistingPracticeIsNeverAskedOnlyFromTheMenu)
{
    // One patient makes the practice existing, so only the menu's call is recorded.
    Patient();
    EXPECT_EQ(Starten(), (QList<bool>{false}));
}

TEST_F(HauptfensterStart, APracticeThatWroteItsOwnSenderIsNotAsked)
{
    // A sender written as a list of lines counts as the practice's own sender.
    Options->SetOption(QStringLiteral("Absender"), QStringList{QStringLiteral("Praxis Lotus"), QStringLiteral("Berlin")});
    EXPECT_EQ(Starten(), (QList<bool>{false}));
}

// The demo tool fills the practice. The window stays connected, and the fixture's own connection
// then sees 300 patients and the demo practice name. The title marks the demo, and a second fill
// is refused with a message naming patients.
TEST_F(HauptfensterStart, TheDemoPracticeIsWrittenIntoTheReconnectedDatabasesAndMarked)
{
    TfmAnwendung Frame(true);
    // KELO_DEMODATA is the tool's path as given to the build.
    Frame.SetDemoTool(QStringLiteral(KELO_DEMODATA));
    Frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    ASSERT_TRUE(Frame.WriteDemoPractice()) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Frame.connected());
    // Counted through the fixture's connection, not the window's, so the check shows the data
    // really reached the database file.
    TADOQuery Anzahl(&Daten->ADOCKeloDaten());
    Anzahl.SetSQL(QStringLiteral("SELECT Count(*) AS N FROM Patienten"));
    Anzahl.Open();
    EXPECT_EQ(Anzahl.FieldByName(QStringLiteral("N"))->AsInteger(), 300);
    Anzahl.Close();
    EXPECT_EQ(Stored("Praxisname"), Praxiseinrichtung::DemoPraxisname());
    EXPECT_TRUE(Frame.windowTitle().contains(QStringLiteral("Demo-Praxis (erfundene Daten)")))
        << Frame.windowTitle().toStdString();
    // A practice with patients is never filled twice: the tool refuses.
    EXPECT_FALSE(Frame.WriteDemoPractice());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("Patienten"))) << Messages[0].toStdString();
    EXPECT_TRUE(Frame.connected());
}

// With a tool path under a folder that does not exist, the fill is refused with a message naming
// the tool. Options, connection and title stay as they were.
TEST_F(HauptfensterStart, WithoutTheToolTheDemoIsRefusedAndThePracticeStaysAsItWas)
{
    TfmAnwendung Frame(true);
    Frame.SetDemoTool(Dir.filePath(QStringLiteral("fehlt/kelo-demodata")));
    Frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    const QStringList Vorher = Snapshot();
    EXPECT_FALSE(Frame.WriteDemoPractice());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("kelo-demodata"))) << Messages[0].toStdString();
    EXPECT_EQ(Snapshot(), Vorher);
    EXPECT_TRUE(Frame.connected());
    EXPECT_FALSE(Frame.windowTitle().contains(QStringLiteral("Demo")));
}

// The sign-in password is checked when Finish is pressed on the last page. A mismatch keeps the
// wizard open with one message and nothing stored. A matching pair is accepted and returned.
TEST_F(Praxiseinrichtung_, ThePasswordForSignInIsCheckedOnTheLastPageBeforeAnythingIsStored)
{
    const QStringList Vorher = Snapshot();
    TfmPraxiseinrichtung W(*Options, true);
    W.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&W));
    ASSERT_NO_FATAL_FAILURE(PraxisUndAnschrift(W));
    Knopf(W, QWizard::NextButton);
    Knopf(W, QWizard::NextButton);
    ASSERT_EQ(W.currentId(), TfmPraxiseinrichtung::SeiteStart);
    // The optional holds no value until the group asking for a password is checked.
    EXPECT_FALSE(W.ZugangsPasswort()) << "off unless asked for";
    W.findChild<QGroupBox *>(QStringLiteral("gbZugang"))->setChecked(true);
    Eintippen(W, "edtZugangPasswort", QStringLiteral("geheim-123"));
    Eintippen(W, "edtZugangWiederholung", QStringLiteral("geheim-124"));
    // Finish is refused, so the wizard stays visible instead of closing.
    Knopf(W, QWizard::FinishButton);
    EXPECT_TRUE(W.isVisible());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("stimmen nicht"))) << Messages[0].toStdString();
    EXPECT_EQ(Snapshot(), Vorher);
    Eintippen(W, "edtZugangWiederholung", QStringLiteral("geheim-123"));
    Knopf(W, QWizard::FinishButton);
    EXPECT_EQ(W.result(), QDialog::Accepted);
    EXPECT_EQ(W.ZugangsPasswort(), std::optional<QString>(QStringLiteral("geheim-123")));
}

// After the wizard with demo and sign-in chosen, the window fills the demo practice and shows
// exactly one key. Sign-in is switched on, and the chosen name and password then sign in.
TEST_F(HauptfensterStart, SignInChosenWithTheDemoLandsInTheDemoPractice)
{
    std::vector<QString> Schluessel;
    // Records the third argument of each key display instead of showing a dialog.
    Benutzerverwaltung::SetSchluesselAnzeige([&](QWidget *, const QString &, const QString &S) { Schluessel.push_back(S); });
    TfmAnwendung Frame(true);
    Frame.SetDemoTool(QStringLiteral(KELO_DEMODATA));
    Frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    Frame.NachPraxiseinrichtung(true, QStringLiteral("Jana Weiß"), QStringLiteral("geheim-123"));
    // The hook is reset right after the only call that may show a key, because its lambda captures
    // the local vector.
    Benutzerverwaltung::SetSchluesselAnzeige({});
    EXPECT_EQ(Schluessel.size(), 1u);
    TADOQuery Anzahl(&Daten->ADOCKeloDaten());
    Anzahl.SetSQL(QStringLiteral("SELECT Count(*) AS N FROM Patienten"));
    Anzahl.Open();
    EXPECT_EQ(Anzahl.FieldByName(QStringLiteral("N"))->AsInteger(), 300);
    Anzahl.Close();
    EXPECT_TRUE(Benutzer::AnmeldungEingeschaltet(Daten->ADOCKeloDaten()));
    EXPECT_TRUE(Benutzer::Anmelden(Daten->ADOCKeloDaten(), QStringLiteral("Jana Weiß"), QStringLiteral("geheim-123")));
    // The signed-in user is process-wide state, so it is set back to the holder with id 0, as the
    // role-menu tests also do.
    Benutzer::SetzeAngemeldet({0, QStringLiteral("Praxisinhaber"), Benutzer::TRolle::Praxisinhaber});
    // A null callback removes any authorizer from the connection's SQLite handle, so later
    // statements on it run without one.
    sqlite3_set_authorizer(Daten->ADOCKeloDaten().Handle(), nullptr, nullptr);
}

struct TRollenMenue
{
    const char *Name;
    Benutzer::TRolle Rolle;
    // Whether the users item in Extras must be visible.
    bool Benutzer;
    // Whether the access-log item in Extras must be visible.
    bool Protokoll;
    friend void PrintTo(const TRollenMenue &F, std::ostream *Aus) { *Aus << F.Name; }
};

class RollenMenue : public HauptfensterStart, public ::testing::WithParamInterface<TRollenMenue>
{
protected:
    // Sets the signed-in user back to the holder with id 0, because SetzeAngemeldet lasts beyond
    // this test.
    void TearDown() override
    {
        Benutzer::SetzeAngemeldet({0, QStringLiteral("Praxisinhaber"), Benutzer::TRolle::Praxisinhaber});
        HauptfensterStart::TearDown();
    }
};

TEST_P(RollenMenue, ShowsTheUsersAndTheLogOnlyToWhoMayUseThem)
{
    const TRollenMenue &F = GetParam();
    // Signs in a user of the case's role. Id 0 is chosen only for a holder case that expects no
    // users item; each listed case gets id 3.
    Benutzer::SetzeAngemeldet({F.Rolle == Benutzer::TRolle::Praxisinhaber && !F.Benutzer ? 0 : 3, QStringLiteral("Test"), F.Rolle});
    TfmAnwendung Frame(true);
    Frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    QMenu *Extras = Frame.menuBar()->findChild<QMenu *>(QStringLiteral("mnuExtras"));
    // The Extras menu is opened before the checks, so any visibility set when the menu shows is
    // already in place.
    Extras->popup(Frame.mapToGlobal(QPoint(10, 10)));
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame.action(QStringLiteral("actBenutzer"))->isVisible(), F.Benutzer);
    EXPECT_EQ(Frame.action(QStringLiteral("actZugriffsprotokoll"))->isVisible(), F.Protokoll);
    Extras->hide();
}

// Only the holder sees both the users item and the access log; therapist and reception see
// neither.
INSTANTIATE_TEST_SUITE_P(Faelle, RollenMenue,
                         ::testing::Values(TRollenMenue{"Praxisinhaber", Benutzer::TRolle::Praxisinhaber, true, true},
                                           TRollenMenue{"Therapeut", Benutzer::TRolle::Therapeut, false, false},
                                           TRollenMenue{"Empfang", Benutzer::TRolle::Empfang, false, false}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// Creates one invoice and saves the practice's answers, then prints the invoice to PDF twice. The
// exempt print must show name, sender, account and exemption note with no placeholder left. The
// taxable print without an account must show neither note nor bank line.
TEST_F(Praxiseinrichtung_, ThePrintedInvoiceCarriesTheAnswers)
{
    const int P = Patient();
    Exec(QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer, Rechnungsdatum) VALUES (:P, :N, :D)"),
         {P, QStringLiteral("RE-000101"), QDate(2026, 3, 1)});
    // The highest id is the invoice just inserted, because each test works on its own fresh copy.
    TADOQuery Id(&Daten->ADOCKeloDaten());
    Id.SetSQL(QStringLiteral("SELECT Max(RechnungsID) AS R FROM Rechnungen"));
    Id.Open();
    const int R = Id.FieldByName(QStringLiteral("R"))->AsInteger();
    Id.Close();
    // One position of 50 without VAT; RechnungsbetragSpeichern then stores the invoice total from
    // its positions.
    Exec(QStringLiteral("INSERT INTO Rechnungspositionen (RechnungsID, KostenartengliederungsID, Verweis, "
                        "Beschreibung, Faktor, Betrag, MwSt) VALUES (:R, 1, '1', 'Beratung', 1, 50, NULL)"),
         {R});
    RechnungsbetragSpeichern(*Daten, R);

    TPraxisangaben A;
    A.Praxisname = QStringLiteral("Praxis Sonnenhof");
    A.Praxisinhaber = QStringLiteral("Jana Wei\u00DF");
    A.Berufsbezeichnung = QStringLiteral("Heilpraktikerin");
    A.Strasse = QStringLiteral("Lindenweg 5");
    A.Postleitzahl = QStringLiteral("79098");
    A.Ort = QStringLiteral("Freiburg");
    A.Telefon = QStringLiteral("0761 123456");
    A.Steuerbefreit = true;
    A.Steuernummer = QStringLiteral("06/123/45678");
    A.Bankname = QStringLiteral("Sparkasse Freiburg");
    A.IBAN = QStringLiteral("DE89370400440532013000");
    A.BIC = QStringLiteral("COBADEFFXXX");
    QString Fehler;
    ASSERT_TRUE(Praxiseinrichtung::Speichern(*Options, A, Fehler)) << Fehler.toStdString();

    // A new report module for each print, so it reads the options as they were last saved. The
    // archive goes into the temporary directory.
    auto Drucken = [&](const QString &Name) {
        TdmBerichte Berichte(*Daten, Options.get());
        Berichte.SetParams();
        Berichte.SetArchivordner(Dir.filePath(QStringLiteral("Archiv")));
        const auto Dokument = Berichte.Render([&](TdmBerichte &B) { B.ExecuteRechnung(R); });
        EXPECT_TRUE(Dokument.has_value());
        const QString Pdf = Dir.filePath(Name);
        if (Dokument)
            TReportPdfExport::save(*Dokument, Pdf);
        return PdfText(Pdf);
    };
    // The check is made after the data is prepared but before anything is printed. Without
    // pdftotext, no printed text could be read.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString Text = Drucken(QStringLiteral("Befreit.pdf"));
    // The IBAN is printed grouped in fours, and the exemption note's legal reference appears
    // because the practice is exempt.
    for (const QString &Teil : {QStringLiteral("Praxis Sonnenhof \u00B7 Lindenweg 5 \u00B7 79098 Freiburg"),
                                QStringLiteral("Jana Wei\u00DF"), QStringLiteral("Telefon 0761 123456"),
                                QStringLiteral("Sparkasse Freiburg"), QStringLiteral("IBAN DE89 3704 0044 0532 0130 00"),
                                QStringLiteral("Steuernummer 06/123/45678"), QStringLiteral("\u00A7 4 Nr. 14 UStG")})
        EXPECT_TRUE(Text.contains(Teil)) << Teil.toStdString() << "\n" << Text.toStdString();
    // None of these may remain on the invoice once the answers replace them.
    for (const QString &Platzhalter : {QStringLiteral("Mustermann"), QStringLiteral("Musterstra\u00DFe"),
                                       QStringLiteral("Musterbank"), QStringLiteral("123/456/78901")})
        EXPECT_FALSE(Text.contains(Platzhalter)) << Platzhalter.toStdString() << "\n" << Text.toStdString();

    // Not exempt, without an account: neither the note nor a bank line.
    A.Steuerbefreit = false;
    // Clearing IBAN and BIC removes the account, so the print must carry no IBAN line. The tax
    // number stays, because it does not depend on exemption.
    A.IBAN.clear();
    A.BIC.clear();
    ASSERT_TRUE(Praxiseinrichtung::Speichern(*Options, A, Fehler)) << Fehler.toStdString();
    const QString Ohne = Drucken(QStringLiteral("Steuerpflichtig.pdf"));
    EXPECT_TRUE(Ohne.contains(QStringLiteral("Praxis Sonnenhof"))) << Ohne.toStdString();
    EXPECT_FALSE(Ohne.contains(QStringLiteral("UStG"))) << Ohne.toStdString();
    EXPECT_FALSE(Ohne.contains(QStringLiteral("IBAN"))) << Ohne.toStdString();
    EXPECT_TRUE(Ohne.contains(QStringLiteral("Steuernummer 06/123/45678"))) << Ohne.toStdString();
}

} // namespace
