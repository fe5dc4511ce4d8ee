/*
 * Checks RepairFileOptions on copies of the delivered standard databases. The fixture copies the
 * databases into a temporary folder, opens the data module and the options on that copy, and
 * creates an empty template folder. A file option whose file is missing is pointed at a template
 * of the same file name when one exists, and the call returns how many options it changed.
 */
#include "core/ADODaten.h"
#include "core/shell/Anwendung.h"
#include "core/KeloOptions.h"
#include "framework/KeloDialogs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
        const QString source = QStringLiteral(KELO_STANDARDDATEN_DIR);
        const QString target = dir.filePath(QStringLiteral("Daten"));
        QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            // Keeps each file's path below the source folder, so subfolders are rebuilt under
            // Daten.
            const QString copy = target + file.mid(source.size());
            QDir().mkpath(QFileInfo(copy).path());
            ASSERT_TRUE(QFile::copy(file, copy)) << file.toStdString();
            // Gives the owner write access, so the copy stays writable even when the delivered
            // file is read-only.
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        }
        // Answers every message box with OK. The previous handler is kept so TearDown can restore
        // it.
        previous = SetMessageDialogHandler([](const QString &, TMsgDlgType, TMsgDlgButtons, int) { return int(mrOk); });
        daten = std::make_unique<TADODatenModule>(dir.filePath(QStringLiteral("Kelo.ini")), target);
        options = std::make_unique<TdmKeloOptions>(*daten);
        templates = dir.filePath(QStringLiteral("Templates"));
        QDir().mkpath(templates);
    }
    void TearDown() override
    {
        // The options are released before the data module they were built on.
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

// Only Patientenbrief.doc exists as a template, so exactly one option is redirected. Rundbrief has
// no template of its name and keeps its old value.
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
