#include "framework/KeloMail.h"

#include "framework/KeloDialogs.h"

#include <QDesktopServices>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <utility>

namespace {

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
    if (!process.waitForStarted())
        return -1;
    // xdg-email returns once the mail program has the mail; a mail program
    // that keeps it waiting must not freeze the practice program for long.
    if (!process.waitForFinished(60000))
        return 0;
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
    text.replace(QRegularExpression(QStringLiteral("\r\n|\r|\n")), QStringLiteral("\r\n"));
    return text;
}

// One part of a "mailto:" address: everything but the unreserved characters
// (and "@" in an address) percent-encoded.
QString Encoded(const QString &Text, const QByteArray &Keep = QByteArray())
{
    return QString::fromLatin1(QUrl::toPercentEncoding(MailLines(Text), Keep));
}

QString EncodedAddress(const QString &Address)
{
    return Encoded(Address.trimmed(), QByteArrayLiteral("@+"));
}

} // namespace

QString MailToText(const QString &Subject, const QString &Body, const QString &Address)
{
    return QStringLiteral("mailto:") + EncodedAddress(Address) + QStringLiteral("?subject=") + Encoded(Subject) +
           QStringLiteral("&body=") + Encoded(Body);
}

int ShellMailTo(const QString &Subject, const QString &Body, const QString &Address)
{
    const QUrl url = QUrl::fromEncoded(MailToText(Subject, Body, Address).toLatin1(), QUrl::StrictMode);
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
        result = ShellMailTo(Subject, Body, ToAddress);
    }
    if (result != 0)
        MessageDialog(QStringLiteral("Error sending mail (") + QString::number(result) + QStringLiteral(")."), mtError,
                      mbOK, 0);
    return result;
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
    if (MailTo.trimmed().isEmpty()) {
        MessageDialog(QStringLiteral("Fehlender Adressat"), mtCustom, mbOK, 0);
        return false;
    }
    return OpenUrl(QUrl::fromEncoded(Url().toLatin1(), QUrl::StrictMode));
}

TUrlOpener SetMailUrlOpener(TUrlOpener Opener)
{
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
