/*
 * Shows the about dialog: the program's icon and title, then the translators' names from the
 * settings file and the data, settings and delivered folders in use. The paths come from the
 * running data module when there is one, otherwise from the KeloPaths defaults, so the dialog also
 * works before the databases are open.
 */
#include "shell/Info.h"

#include "core/ADODaten.h"
#include "core/KeloPaths.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Empty when the "Parameter" key cannot be opened or holds no "Uebersetzer" value, so the
// translation line is then left out.
QString Translators(const QString &SettingsFile)
{
    TStdRegistry Registry(SettingsFile);
    if (!Registry.OpenKey(QStringLiteral("Parameter"), false))
        return QString();
    return Registry.ReadStringDef(QStringLiteral("Uebersetzer"), QString());
}

} // namespace

TfmInfo::TfmInfo(QWidget *Parent)
    : QDialog(Parent)
    , FTitle(new QLabel(this))
    , FDetails(new QLabel(this))
{
    setObjectName(QStringLiteral("fmInfo"));
    setWindowTitle(QStringLiteral("Info über KeloProfessional"));
    auto *Picture = new QLabel(this);
    Picture->setObjectName(QStringLiteral("imgProgramm"));
    // Without an image module the label stays empty and the dialog shows no icon.
    if (BilderModule())
        Picture->setPixmap(BilderModule()->Images(TImageFamily::Application, dn32x32).Pixmap(0));
    Picture->setAlignment(Qt::AlignTop);

    FTitle->setObjectName(QStringLiteral("lblTitel"));
    FTitle->setText(QStringLiteral("<b style='font-size:14pt'>KeloProfessional 3.1</b><br>"
                                   "Programm für die Praxis der Traditionellen Chinesischen Medizin"));
    const TADODatenModule *Daten = ADODatenModule();
    // Settings taken from the same source as the data folder below, so both lines describe the
    // same configuration.
    const QString Settings = Daten ? Daten->SettingsFile() : KeloPaths::settingsFile();
    QStringList Lines;
    // The lines are joined with <br> and shown as rich text, so names and paths are HTML-escaped
    // to keep characters like < or & from being read as markup.
    if (const QString Names = Translators(Settings); !Names.isEmpty())
        Lines << QStringLiteral("Übersetzung: ") + Names.toHtmlEscaped();
    Lines << QStringLiteral("Daten: ") + (Daten ? Daten->DataFolder() : KeloPaths::defaultDataFolder()).toHtmlEscaped();
    Lines << QStringLiteral("Einstellungen: ") + Settings.toHtmlEscaped();
    Lines << QStringLiteral("Mitgelieferte Daten: ") + QDir::toNativeSeparators(KeloPaths::deliveredFolder()).toHtmlEscaped();
    Lines << QStringLiteral("Erstellt mit Qt %1 und SQLite").arg(QString::fromLatin1(qVersion()));
    FDetails->setObjectName(QStringLiteral("lblDetails"));
    FDetails->setText(Lines.join(QStringLiteral("<br>")));
    FDetails->setWordWrap(true);
    // Selectable so the paths can be copied, but not editable.
    FDetails->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *Texts = new QVBoxLayout;
    Texts->addWidget(FTitle);
    Texts->addSpacing(8);
    Texts->addWidget(FDetails);
    Texts->addStretch(1);
    auto *Top = new QHBoxLayout;
    Top->addWidget(Picture);
    Top->addSpacing(12);
    Top->addLayout(Texts, 1);
    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *Layout = new QVBoxLayout(this);
    Layout->addLayout(Top, 1);
    Layout->addWidget(Buttons);
    setMinimumWidth(460);
}
