#include "core/ADODaten.h"
#include "core/KeloOptions.h"
#include "framework/ComponentTexts.h"
#include "framework/KeloDialogs.h"
#include "shell/Anwendung.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/DeliveredData.h"

#include <memory>

// The delivered databases, whose file options name templates that do not
// exist on this machine.
class AnwendungDateien : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString target = dir.filePath(QStringLiteral("Daten"));
        ASSERT_NO_FATAL_FAILURE(CopyDeliveredData(target));
        previous = SetMessageDialogHandler([](const QString &, TMsgDlgType, TMsgDlgButtons, int) { return int(mrOk); });
        daten = std::make_unique<TADODatenModule>(dir.filePath(QStringLiteral("Kelo.ini")), target);
        options = std::make_unique<TdmKeloOptions>(*daten);
        templates = dir.filePath(QStringLiteral("Templates"));
        QDir().mkpath(templates);
    }
    void TearDown() override
    {
        options.reset();
        daten.reset();
        SetMessageDialogHandler(previous);
    }

    QTemporaryDir dir;
    QString templates;
    std::unique_ptr<TADODatenModule> daten;
    std::unique_ptr<TdmKeloOptions> options;
    TMessageDialogHandler previous;
};

TEST_F(AnwendungDateien, MissingFilesPointToTheTemplateOfTheSameNameWhenThereIsOne)
{
    QFile Template(QDir(templates).filePath(QStringLiteral("Patientenbrief.doc")));
    ASSERT_TRUE(Template.open(QIODevice::WriteOnly));
    Template.close();
    const QString Rundbrief = options->Option(QStringLiteral("Rundbrief")).toString();

    EXPECT_EQ(RepairFileOptions(*daten, *options, templates), 1);
    EXPECT_EQ(options->Option(QStringLiteral("PatientendatenMSWord")).toString(), Template.fileName());
    EXPECT_EQ(options->Option(QStringLiteral("Rundbrief")).toString(), Rundbrief);
    // Nothing is left to repair the second time.
    EXPECT_EQ(RepairFileOptions(*daten, *options, templates), 0);
}

namespace {

// The accelerator letter of a caption ("&Beenden" → 'b'), 0 without one.
QChar Accelerator(const QString &Caption)
{
    for (qsizetype i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption.at(i) != QLatin1Char('&'))
            continue;
        if (Caption.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return Caption.at(i + 1).toLower();
    }
    return QChar();
}

} // namespace

// The main window shows what the language database says, not what the code
// wrote before translating: every named component whose texts the delivered
// database holds (the tool buttons) carries exactly its caption and hints.
TEST_F(AnwendungDateien, ComponentsShowTheCaptionsAndHintsOfTheLanguageDatabase)
{
    TfmAnwendung frame(daten->Connected());
    int Checked = 0;
    for (QObject *Component : frame.findChildren<QObject *>()) {
        const TComponentData *Texts = ComponentTexts::FindComponent(*daten, Component);
        if (!Texts)
            continue;
        const std::string Name = Component->objectName().toStdString();
        if (auto *Action = qobject_cast<QAction *>(Component)) {
            ++Checked;
            EXPECT_EQ(Action->text(), Texts->Caption) << Name;
            EXPECT_EQ(Action->statusTip(), ComponentTexts::LongHint(Texts->Hint)) << Name;
        } else if (auto *Widget = qobject_cast<QWidget *>(Component); Widget && !Texts->Hint.isEmpty()) {
            ++Checked;
            EXPECT_EQ(Widget->toolTip(), ComponentTexts::ShortHint(Texts->Hint)) << Name;
            EXPECT_EQ(Widget->statusTip(), ComponentTexts::LongHint(Texts->Hint)) << Name;
        }
    }
    // Every tool button of the main window has its texts in the database.
    EXPECT_GE(Checked, frame.toolBar()->findChildren<QToolButton *>(QRegularExpression(QStringLiteral("^tbtn"))).size());
    EXPECT_GT(Checked, 0);
}

// Two items of one menu with the same underlined letter cannot both be
// reached from the keyboard.
TEST_F(AnwendungDateien, EveryMenuGivesEachAcceleratorToOneItemOnly)
{
    TfmAnwendung frame(daten->Connected());
    for (QMenu *Menu : frame.menuBar()->findChildren<QMenu *>()) {
        QHash<QChar, QString> Seen;
        for (QAction *Action : Menu->actions()) {
            const QChar Letter = Accelerator(Action->text());
            if (Letter.isNull())
                continue;
            EXPECT_FALSE(Seen.contains(Letter))
                << Menu->objectName().toStdString() << ": " << Action->text().toStdString() << " and "
                << Seen.value(Letter).toStdString();
            Seen.insert(Letter, Action->text());
        }
    }
}
