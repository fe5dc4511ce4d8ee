/*
 * Checks the mail hand-over functions through recording hooks. MailToText builds the mailto text
 * and ShellMailTo opens it through the desktop. SendMapiMail runs xdg-email, or falls back to a
 * mailto address when the finder returns an empty path. TMailDialog builds and opens its own URL.
 * MailFixture swaps the URL opener, program runner, program finder and message dialog for lambdas
 * that record each call and answer from its fields, and restores the previous hooks afterwards.
 * Tests steer outcomes by changing openSucceeds, exitCode or xdgEmail before a call, then read
 * back opened, runs, messages and types.
 */
#include "framework/KeloDialogs.h"
#include "framework/KeloMail.h"

#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// One row of the MailToText table: Name only labels the generated test, the three inputs are read
// as UTF-8, and Expected is the exact string that must come back.
struct MailToCase
{
    const char *Name;
    const char *Subject;
    const char *Body;
    const char *Address;
    const char *Expected;
};

class MailToText_ : public ::testing::TestWithParam<MailToCase>
{
};

TEST_P(MailToText_, EncodesEveryPartOfTheAddress)
{
    const MailToCase &c = GetParam();
    // The whole string is compared, so the order subject then body is part of what is checked. So
    // is the empty "subject=" or "body=" kept when a part is empty.
    EXPECT_EQ(MailToText(QString::fromUtf8(c.Subject), QString::fromUtf8(c.Body), QString::fromUtf8(c.Address)),
              QString::fromUtf8(c.Expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MailToText_,
    ::testing::Values(
        MailToCase{"TwoLines", "Termin", "A\r\nB", "anna@example.org", "mailto:anna@example.org?subject=Termin&body=A%0D%0AB"},
        MailToCase{"LoneLineFeedsToo", "", "A\nB\rC", "a@example.org", "mailto:a@example.org?subject=&body=A%0D%0AB%0D%0AC"},
        MailToCase{"Quotes", "Ihr \"Termin\"", "", "a@example.org", "mailto:a@example.org?subject=Ihr%20%22Termin%22&body="},
        MailToCase{"Umlauts", "Gr\u00FC\u00DFe", "", "a@example.org", "mailto:a@example.org?subject=Gr%C3%BC%C3%9Fe&body="},
        MailToCase{"SubjectCannotAddHeaders", "x&bcc=b@example.org", "", "a@example.org",
                   "mailto:a@example.org?subject=x%26bcc%3Db%40example.org&body="},
        MailToCase{"AddressCannotAddHeaders", "S", "", "a@example.org?bcc=b@example.org",
                   "mailto:a@example.org%3Fbcc%3Db@example.org?subject=S&body="},
        MailToCase{"PercentStaysText", "100%", "", "a@example.org", "mailto:a@example.org?subject=100%25&body="}),
    [](const auto &info) { return std::string(info.param.Name); });

// Records the platform hand-overs instead of starting a mail program.
class MailFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each Set call returns the hook it replaced, which TearDown needs to put back. The opener
        // reads openSucceeds at call time, so a test can flip it between two calls.
        previousOpener = SetMailUrlOpener([this](const QUrl &url) {
            opened << url;
            return openSucceeds;
        });
        // Program and arguments are stored as one list, so a test compares the complete command
        // line in a single check.
        previousRunner = SetMailProgramRunner([this](const QString &program, const QStringList &arguments) {
            runs << (QStringList{program} + arguments);
            return exitCode;
        });
        // The name asked for is ignored; clearing xdgEmail makes the finder report no program,
        // which sends SendMapiMail down the mailto path.
        previousFinder = SetMailProgramFinder([this](const QString &) { return xdgEmail; });
        // Any dialog offering more than OK fails the test; the handler always answers mrOk and
        // records text and type separately.
        previousDialog = SetMessageDialogHandler([this](const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int) {
            messages << msg;
            EXPECT_EQ(buttons, TMsgDlgButtons(mbOK));
            types << type;
            return int(mrOk);
        });
    }

    // Restoring every hook keeps one test's recorders from answering in the next test.
    void TearDown() override
    {
        SetMailUrlOpener(previousOpener);
        SetMailProgramRunner(previousRunner);
        SetMailProgramFinder(previousFinder);
        SetMessageDialogHandler(previousDialog);
    }

    QList<QUrl> opened;
    QList<QStringList> runs;
    QStringList messages;
    QList<TMsgDlgType> types;
    // The defaults describe success: the desktop accepts the URL, xdg-email exits with 0, and it
    // is found at the path below.
    bool openSucceeds = true;
    int exitCode = 0;
    QString xdgEmail = QStringLiteral("/usr/bin/xdg-email");
    TUrlOpener previousOpener;
    TProgramRunner previousRunner;
    TProgramFinder previousFinder;
    TMessageDialogHandler previousDialog;
};

TEST_F(MailFixture, ShellMailToOpensTheAddressWithTheDesktop)
{
    EXPECT_EQ(ShellMailTo(QStringLiteral("Termin"), QStringLiteral("A\r\nB"), QStringLiteral("anna@example.org")), 0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(opened.first().path(), QStringLiteral("anna@example.org"));
    // Decoding the query value shows the CRLF body survives the round trip through the URL
    // unchanged.
    const QUrlQuery query(opened.first());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("A\r\nB"));
    openSucceeds = false;
    // A refused URL gives -1, and ShellMailTo shows no message for it, unlike SendMapiMail.
    EXPECT_EQ(ShellMailTo(QStringLiteral("x"), QString(), QStringLiteral("a@example.org")), -1);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MailFixture, SendMapiMailHandsEverythingToXdgEmail)
{
    // Sender and recipient names are not passed on. The CRLF body arrives with plain "\n", the
    // path with a space stays one argument, and the address goes last as a mailto URL.
    EXPECT_EQ(SendMapiMail(QStringLiteral("Rechnung"), QStringLiteral("Zeile 1\r\nZeile 2"), QStringLiteral("/tmp/R 1.pdf"),
                           QStringLiteral("Praxis"), QStringLiteral("praxis@example.org"), QStringLiteral("Anna"),
                           QStringLiteral("anna@example.org")),
              0);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.first(), (QStringList{QStringLiteral("/usr/bin/xdg-email"), QStringLiteral("--utf8"),
                                         QStringLiteral("--subject"), QStringLiteral("Rechnung"), QStringLiteral("--body"),
                                         QStringLiteral("Zeile 1\nZeile 2"), QStringLiteral("--attach"),
                                         QStringLiteral("/tmp/R 1.pdf"), QStringLiteral("mailto:anna@example.org")}));
    // The successful xdg-email path neither opens a URL nor shows a dialog.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MailFixture, ARecipientCannotBecomeAnOptionOfXdgEmail)
{
    // Only the argument list matters here, so the return value is ignored.
    SendMapiMail(QString(), QString(), QString(), QString(), QString(), QString(), QStringLiteral("--attach=/etc/passwd"));
    ASSERT_EQ(runs.size(), 1);
    // The whole recipient is percent-encoded after "mailto:", so the last argument can never begin
    // with "--".
    EXPECT_EQ(runs.first().last(), QStringLiteral("mailto:--attach%3D%2Fetc%2Fpasswd"));
}

TEST_F(MailFixture, AFailureShowsTheErrorBoxWithTheCode)
{
    // A non-zero exit code is returned unchanged and appears in the first line of a single error
    // box.
    exitCode = 3;
    EXPECT_EQ(SendMapiMail(QStringLiteral("S"), QString(), QString(), QString(), QString(), QString(),
                           QStringLiteral("a@example.org")),
              3);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(
        QStringLiteral("Die E-Mail konnte nicht an Ihr E-Mail-Programm \u00FCbergeben werden (Fehler 3).\n")))
        << messages.first().toStdString();
    EXPECT_EQ(types, QList<TMsgDlgType>{mtError});
}

// Why a mail could not be handed over: what the user is told for each
// answer of xdg-email (or of the desktop, without it).
struct MailFailureCase
{
    // Labels the case in test output through PrintTo and the name generator.
    const char *Name;
    // False clears the program path, so the mail goes as a mailto address.
    bool XdgEmail;
    // The xdg-email exit code, or -1 when xdg-email could not run or the desktop refused the
    // address.
    int Code;
    // Empty means no attachment is passed.
    const char *Attachment;
    const char *Reason;  // a part of the message that says what is wrong and what to do
};

// Without this, gtest would print the struct's bytes in failure output instead of the case name.
void PrintTo(const MailFailureCase &c, std::ostream *os)
{
    *os << c.Name;
}

// Combines the recording hooks with a parameter so each failure case runs against fresh recorders.
class MailFailure : public MailFixture, public ::testing::WithParamInterface<MailFailureCase>
{
};

TEST_P(MailFailure, IsToldInGermanWithTheCauseAndWhatToDo)
{
    const MailFailureCase &c = GetParam();
    if (!c.XdgEmail)
        xdgEmail.clear();
    exitCode = c.Code;
    // The desktop fallback fails too, so the case without xdg-email ends with -1.
    openSucceeds = false;
    const int result = SendMapiMail(QStringLiteral("Rechnung"), QStringLiteral("Text"), QString::fromUtf8(c.Attachment),
                                    QString(), QString(), QString(), QStringLiteral("anna@example.org"));
    EXPECT_EQ(result, c.Code);
    ASSERT_EQ(messages.size(), 1);
    const QString message = messages.first();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Die E-Mail konnte nicht an Ihr E-Mail-Programm \u00FCbergeben "
                                                  "werden (Fehler %1).\n")
                                       .arg(c.Code)))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.Reason))) << message.toStdString();
    // Every message must tell the user what to do ("Bitte") and must not fall back to English
    // "Error".
    EXPECT_TRUE(message.contains(QStringLiteral("Bitte"))) << "says what to do: " << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("Error"))) << message.toStdString();
    EXPECT_EQ(types, QList<TMsgDlgType>{mtError});
}

// Traced meanings of the codes: 2 means the quoted attachment is not found, 5 that it may not be
// read, 3 that no mail program is set up, and 4 that the program refused the mail. A -1 with
// xdg-email names "xdg-email". Without xdg-email, -1 gives the same no-program reason as code 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, MailFailure,
    ::testing::Values(
        MailFailureCase{"AttachmentMissing", true, 2, "/tmp/Rechnung 7.pdf",
                        "Der Anhang \u201E/tmp/Rechnung 7.pdf\u201C wurde nicht gefunden."},
        MailFailureCase{"AttachmentUnreadable", true, 5, "/tmp/Rechnung 7.pdf",
                        "Der Anhang \u201E/tmp/Rechnung 7.pdf\u201C darf nicht gelesen werden."},
        MailFailureCase{"NoMailProgramForXdgEmail", true, 3, "/tmp/Rechnung 7.pdf",
                        "Es ist kein E-Mail-Programm eingerichtet"},
        MailFailureCase{"HandOverFailed", true, 4, "", "Das E-Mail-Programm hat die E-Mail nicht angenommen."},
        MailFailureCase{"XdgEmailCouldNotRun", true, -1, "", "\u201Exdg-email\u201C"},
        // Without xdg-email the code is the desktop's answer to the mailto: address.
        MailFailureCase{"NoMailProgramForMailto", false, -1, "/tmp/Rechnung 7.pdf",
                        "Es ist kein E-Mail-Programm eingerichtet"}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(MailFixture, WithoutXdgEmailTheMailGoesAsMailtoAddress)
{
    xdgEmail.clear();
    EXPECT_EQ(SendMapiMail(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("/tmp/a.pdf"), QString(), QString(),
                           QString(), QStringLiteral("a@example.org")),
              0);
    ASSERT_EQ(opened.size(), 1);
    // The attachment is dropped from the mailto address; only subject and body remain.
    EXPECT_EQ(opened.first().toString(QUrl::FullyEncoded), QStringLiteral("mailto:a@example.org?subject=S&body=B"));
    openSucceeds = false;
    // Here the refused address does produce a message, carrying "(Fehler -1)".
    EXPECT_EQ(SendMapiMail(QStringLiteral("S"), QString(), QString(), QString(), QString(), QString(),
                           QStringLiteral("a@example.org")),
              -1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("(Fehler -1)"))) << messages.first().toStdString();
}

struct MailDialogCase
{
    const char *Name;
    const char *CC;
    const char *Subject;
    const char *Body;
    const char *Expected;
};

class MailDialogUrl : public ::testing::TestWithParam<MailDialogCase>
{
};

// Url leaves out empty parts. The first present part gets "?" and later ones "&", in the order cc,
// subject, body.
TEST_P(MailDialogUrl, JoinsThePresentPartsWithQuestionMarkThenAmpersand)
{
    const MailDialogCase &c = GetParam();
    TMailDialog dialog;
    dialog.MailTo = QStringLiteral("anna@example.org");
    dialog.MailCC = QString::fromUtf8(c.CC);
    dialog.Subject = QString::fromUtf8(c.Subject);
    dialog.Body = QString::fromUtf8(c.Body);
    EXPECT_EQ(dialog.Url(), QString::fromUtf8(c.Expected));
}

// Address alone gives no "?" at all. "Hallo Welt" becomes Hallo%20Welt, CRLF becomes %0D%0A, and
// the "@" in cc stays unencoded.
INSTANTIATE_TEST_SUITE_P(
    Cases, MailDialogUrl,
    ::testing::Values(MailDialogCase{"AddressOnly", "", "", "", "mailto:anna@example.org"},
                      MailDialogCase{"Everything", "b@example.org", "Hallo", "Text",
                                     "mailto:anna@example.org?cc=b@example.org&subject=Hallo&body=Text"},
                      MailDialogCase{"SubjectFirst", "", "Hallo Welt", "", "mailto:anna@example.org?subject=Hallo%20Welt"},
                      MailDialogCase{"BodyOnly", "", "", "1\r\n2", "mailto:anna@example.org?body=1%0D%0A2"}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(MailFixture, TheMailDialogNeedsAnAddressee)
{
    TMailDialog dialog;
    dialog.Subject = QStringLiteral("Hallo");
    // With no MailTo, Execute shows "Fehlender Adressat", opens nothing and returns false.
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Fehlender Adressat")});
    EXPECT_TRUE(opened.isEmpty());
    dialog.MailTo = QStringLiteral("anna@example.org");
    // With an address, Execute opens its Url and returns true; a refused URL makes it return
    // false.
    EXPECT_TRUE(dialog.Execute());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toString(QUrl::FullyEncoded), QStringLiteral("mailto:anna@example.org?subject=Hallo"));
    openSucceeds = false;
    EXPECT_FALSE(dialog.Execute());
}

} // namespace
