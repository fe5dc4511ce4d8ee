#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Mail through the desktop's own mail program.
//
//   ShellMailTo(subject, body, PatienteMailAdresse(id));      // compose window
//   SendMapiMail(subject, body, pdf, {}, {}, name, address);  // with attachment
//
// Every text put into a "mailto:" address is percent-encoded (RFC 6068), so
// a name, subject or body can never change the address or add a header:
// line breaks become %0D%0A, a double quote %22, "?" and "&" %3F and %26.

// "mailto:" + Address + "?subject=" + Subject + "&body=" + Body, each part encoded.
QString MailToText(const QString &Subject, const QString &Body, const QString &Address);

// Opens MailToText with the desktop; 0 when the desktop took it, -1 when it
// has no program for "mailto:".
int ShellMailTo(const QString &Subject, const QString &Body, const QString &Address);

// Hands a mail to the mail program, which shows it for sending: through
// "xdg-email" (subject, body, recipient and attachment) when it is installed,
// else as a "mailto:" address without the attachment. The sender is the mail
// program's own account (FromName and FromAddress cannot be handed over).
// 0 = handed over; otherwise the error code ("xdg-email"'s exit code, -1
// when no mail program could be started) after an error box with
// MailFehlerText was shown.
int SendMapiMail(const QString &Subject, const QString &Body, const QString &Attachment, const QString &FromName,
                 const QString &FromAddress, const QString &ToName, const QString &ToAddress);

// What went wrong when a mail could not be handed over, in German, with the
// code for the support, the attachment named where it is the cause, and what
// to do. XdgEmail: Code is an exit code of "xdg-email" (else the result of
// opening a "mailto:" address).
QString MailFehlerText(int Code, const QString &Attachment, bool XdgEmail);

// The mail address a window composes to, in the form a "mailto:" link has.
class TMailDialog
{
public:
    QString MailTo;
    QString MailCC;
    QString Subject;
    QString Body;

    // Without MailTo: the message "Fehlender Adressat" and false. Otherwise
    // opens the address (Url()) with the desktop; false when that failed.
    bool Execute() const;
    // "mailto:" + MailTo, then "?cc=", "subject=" and "body=" for the parts
    // that are not empty, joined by "?" first and "&" after.
    QString Url() const;
};

// The platform side, replaceable so that tests and a program without a
// desktop can take the hand-over: open a URL (true when opened) and run a
// program with arguments (its exit code, -1 when it could not be started).
// An empty function restores the desktop's; each answers the one it replaces.
using TUrlOpener = std::function<bool(const QUrl &Url)>;
using TProgramRunner = std::function<int(const QString &Program, const QStringList &Arguments)>;
TUrlOpener SetMailUrlOpener(TUrlOpener Opener);
TProgramRunner SetMailProgramRunner(TProgramRunner Runner);
// Where "xdg-email" is, empty when it is not installed; replaceable like the above.
using TProgramFinder = std::function<QString(const QString &Name)>;
TProgramFinder SetMailProgramFinder(TProgramFinder Finder);
