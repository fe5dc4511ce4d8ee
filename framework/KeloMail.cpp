/*
 * Hands mails to the desktop's mail program. A "mailto:" address built from percent-encoded parts
 * goes to a URL opener, while SendMapiMail prefers to run xdg-email with the subject, body,
 * attachment and recipient as arguments, and falls back to the "mailto:" route when xdg-email is
 * not found. The opener, runner and finder are function-local statics that start empty, and an
 * empty one means QDesktopServices, QProcess or QStandardPaths does the work. Any nonzero result
 * of SendMapiMail shows MailFehlerText in an error box before it is returned.
 */
#include "framework/KeloMail.h"

#include "framework/KeloDialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <utility>

namespace {

// The static lasts for the whole program. SetMailUrlOpener writes into it, so every later OpenUrl
// call uses the replacement.
TUrlOpener &InstalledOpener()
{
    static TUrlOpener opener;
    return opener;
}

TProgramRunner &InstalledRunner()
{
    static TProgramRunner runner;
    return runner;
}

TProgramFinder &InstalledFinder()
{
    static TProgramFinder finder;
    return finder;
}

bool OpenUrl(const QUrl &Url)
{
    // An empty std::function tests false, so the desktop's own handling is used until a function
    // is installed.
    if (const TUrlOpener &opener = InstalledOpener())
        return opener(Url);
    return QDesktopServices::openUrl(Url);
}

int RunProgram(const QString &Program, const QStringList &Arguments)
{
    if (const TProgramRunner &runner = InstalledRunner())
        return runner(Program, Arguments);
    QProcess process;
    process.start(Program, Arguments);
    // -1 means the process never started. MailFehlerText reports this as xdg-email that could not
    // be run.
    if (!process.waitForStarted())
        return -1;
    // xdg-email returns once the mail program has the mail; a mail program
    // that keeps it waiting must not freeze the practice program for long.
    if (!process.waitForFinished(60000))
        return 0;
    // A crashed process also counts as -1. Otherwise the exit code is returned, and 0 means the
    // mail was handed over.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString FindProgram(const QString &Name)
{
    if (const TProgramFinder &finder = InstalledFinder())
        return finder(Name);
    return QStandardPaths::findExecutable(Name);
}

// Line breaks of any kind become the CR LF a mail body has.
QString MailLines(const QString &Text)
{
    QString text = Text;
    // The alternation tries "\r\n" first, so a pair is not doubled. For example, "a\nb\r\nc\rd"
    // becomes "a\r\nb\r\nc\r\nd".
    text.replace(QRegularExpression(QStringLiteral("\r\n|\r|\n")), QStringLiteral("\r\n"));
    return text;
}

// One part of a "mailto:" address: everything but the unreserved characters
// (and "@" in an address) percent-encoded.
QString Encoded(const QString &Text, const QByteArray &Keep = QByteArray())
{
    // Keep lists bytes left literal besides the unreserved ones. Everything else, including
    // non-ASCII text as UTF-8, becomes %XX.
    return QString::fromLatin1(QUrl::toPercentEncoding(MailLines(Text), Keep));
}

QString EncodedAddress(const QString &Address)
{
    return Encoded(Address.trimmed(), QByteArrayLiteral("@+"));
}

} // namespace

QString MailToText(const QString &Subject, const QString &Body, const QString &Address)
{
    // Unlike TMailDialog::Url, the subject and body keys are always present, even when the texts
    // are empty.
    return QStringLiteral("mailto:") + EncodedAddress(Address) + QStringLiteral("?subject=") + Encoded(Subject) +
           QStringLiteral("&body=") + Encoded(Body);
}

int ShellMailTo(const QString &Subject, const QString &Body, const QString &Address)
{
    // After encoding, the text is plain ASCII, so toLatin1 loses nothing, and StrictMode takes the
    // percent escapes as they are.
    const QUrl url = QUrl::fromEncoded(MailToText(Subject, Body, Address).toLatin1(), QUrl::StrictMode);
    // The bool is mapped onto the 0/-1 codes that SendMapiMail and MailFehlerText share.
    return OpenUrl(url) ? 0 : -1;
}

int SendMapiMail(const QString &Subject, const QString &Body, const QString &Attachment, const QString &FromName,
                 const QString &FromAddress, const QString &ToName, const QString &ToAddress)
{
    // The mail program sends from its own account.
    Q_UNUSED(FromName);
    Q_UNUSED(FromAddress);
    Q_UNUSED(ToName);
    int result = 0;
    const QString xdgEmail = FindProgram(QStringLiteral("xdg-email"));
    // An empty path means the finder did not find xdg-email.
    if (!xdgEmail.isEmpty()) {
        QStringList arguments{QStringLiteral("--utf8")};
        if (!Subject.isEmpty())
            arguments << QStringLiteral("--subject") << Subject;
        if (!Body.isEmpty())
            arguments << QStringLiteral("--body") << MailLines(Body).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (!Attachment.isEmpty())
            arguments << QStringLiteral("--attach") << Attachment;
        // A recipient goes in as a mailto: address, so that no text of it is
        // read as an option of xdg-email.
        if (!ToAddress.trimmed().isEmpty())
            arguments << QStringLiteral("mailto:") + EncodedAddress(ToAddress);
        result = RunProgram(xdgEmail, arguments);
    } else {
        // On this route the attachment is dropped, because a "mailto:" address cannot carry it.
        result = ShellMailTo(Subject, Body, ToAddress);
    }
    if (result != 0)
        MessageDialog(MailFehlerText(result, Attachment, !xdgEmail.isEmpty()), mtError, mbOK, 0);
    return result;
}

QString MailFehlerText(int Code, const QString &Attachment, bool XdgEmail)
{
    const QString datei = QStringLiteral("\u201E%1\u201C").arg(QDir::toNativeSeparators(Attachment));
    QString grund;
    // xdg-email's exit codes: 2 a file it was given is missing, 3 no mail
    // program (or tool) found, 5 a file may not be read; 1 and 4 mean the
    // hand-over itself failed; -1 that it could not be run at all.
    if (XdgEmail && Code == 2 && !Attachment.isEmpty()) {
        grund = QStringLiteral("Der Anhang %1 wurde nicht gefunden. Bitte pr\u00FCfen Sie, ob die Datei noch an "
                               "dieser Stelle liegt, und versuchen Sie es erneut.")
                    .arg(datei);
    } else if (XdgEmail && Code == 5 && !Attachment.isEmpty()) {
        grund = QStringLiteral("Der Anhang %1 darf nicht gelesen werden. Bitte geben Sie Ihrem Benutzer Leserechte "
                               "f\u00FCr diese Datei und versuchen Sie es erneut.")
                    .arg(datei);
    } else if (XdgEmail && Code == -1) {
        grund = QStringLiteral("Das Hilfsprogramm \u201Exdg-email\u201C, das E-Mails an Ihr E-Mail-Programm "
                               "\u00FCbergibt, lie\u00DF sich nicht ausf\u00FChren. Bitte pr\u00FCfen Sie die "
                               "Installation des Pakets \u201Exdg-utils\u201C und versuchen Sie es erneut.");
    } else if (Code == -1 || (XdgEmail && Code == 3)) {
        grund = QStringLiteral("Es ist kein E-Mail-Programm eingerichtet, das die E-Mail \u00FCbernehmen kann. Bitte "
                               "richten Sie ein E-Mail-Programm ein, w\u00E4hlen Sie es in den Einstellungen Ihres "
                               "Desktops als Standard f\u00FCr E-Mails und versuchen Sie es erneut.");
    } else {
        grund = QStringLiteral("Das E-Mail-Programm hat die E-Mail nicht angenommen. Bitte starten Sie Ihr "
                               "E-Mail-Programm, pr\u00FCfen Sie, ob es ein Konto zum Senden hat, und versuchen Sie es "
                               "erneut.");
    }
    return QStringLiteral("Die E-Mail konnte nicht an Ihr E-Mail-Programm \u00FCbergeben werden (Fehler %1).\n")
               .arg(Code) +
           grund;
}

QString TMailDialog::Url() const
{
    QString url = QStringLiteral("mailto:") + EncodedAddress(MailTo);
    auto append = [&url](const char *Name, const QString &Value) {
        if (Value.isEmpty())
            return;
        url += url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
        url += QLatin1String(Name) + QLatin1Char('=') + Value;
    };
    append("cc", MailCC.isEmpty() ? QString() : EncodedAddress(MailCC));
    append("subject", Subject.isEmpty() ? QString() : Encoded(Subject));
    append("body", Body.isEmpty() ? QString() : Encoded(Body));
    return url;
}

bool TMailDialog::Execute() const
{
    // An address made only of spaces also counts as missing, and no URL is opened.
    if (MailTo.trimmed().isEmpty()) {
        MessageDialog(QStringLiteral("Fehlender Adressat"), mtCustom, mbOK, 0);
        return false;
    }
    return OpenUrl(QUrl::fromEncoded(Url().toLatin1(), QUrl::StrictMode));
}

TUrlOpener SetMailUrlOpener(TUrlOpener Opener)
{
    // std::exchange stores the new function and returns the old one, so a test can restore the
    // previous opener by passing the result back.
    return std::exchange(InstalledOpener(), std::move(Opener));
}

TProgramRunner SetMailProgramRunner(TProgramRunner Runner)
{
    return std::exchange(InstalledRunner(), std::move(Runner));
}

TProgramFinder SetMailProgramFinder(TProgramFinder Finder)
{
    return std::exchange(InstalledFinder(), std::move(Finder));
}
