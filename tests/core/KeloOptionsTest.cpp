/*
 * Tests TdmKeloOptions on a fresh copy of the delivered databases. It covers reading options by ID
 * or name with a fallback, and storing them with SetOption, which normalizes by type and bounds.
 * It also covers where values live: in Optionen in the practice database, or in Optionsangaben in
 * the language database when that table has a row for the option. Finally it checks that
 * ReadOption fills widgets, line lists and pictures. The fixture copies the data to a temporary
 * folder, opens a TADODatenModule on it and builds the options module over that. Message dialogs
 * go to a list that must stay empty. Helper queries read and change the tables directly, bypassing
 * the options module, to check what was really stored.
 */
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/KeloOptions.h"
#include "core/MessageDialog.h"
#include "framework/OptionControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/DeliveredData.h"

#include <memory>

namespace {

// Option IDs of the delivered options (data/options/Optionen.tsv).
constexpr int WaehrungID = 1;
// Check box option; its value reads back as an int.
constexpr int AssistenzID = 3;
constexpr int RhythmusID = 4;          // "Integer" 1..12, value in Optionen
constexpr int TermineBetreffID = 6;    // TEdit, value in Optionsangaben
constexpr int TermineEMailID = 7;      // TMemo, value in Optionsangaben
constexpr int AnredeID = 8;            // TPickList, value in Optionsangaben
constexpr int MahngebuehrID = 40;      // "Float", value in Optionsangaben

// A copy of the delivered databases, with the data module and the options
// over them; messages are recorded instead of shown.
class KeloOptionsTest : public ::testing::Test
{
protected:
    // The default locale is fixed to German, so the results do not depend on the machine's
    // settings.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString target = dir.filePath(QStringLiteral("Daten"));
        ASSERT_NO_FATAL_FAILURE(CopyDeliveredData(target));
        // Any message the code under test would show is answered with OK and recorded. TearDown
        // fails the test if anything was recorded.
        previous = SetMessageDialogHandler([this](const QString &msg, TMsgDlgType, TMsgDlgButtons, int) {
            messages << msg;
            return int(mrOk);
        });
        daten = std::make_unique<TADODatenModule>(dir.filePath(QStringLiteral("Kelo.ini")), target);
        // Both connections must be open before the options module is built on them.
        ASSERT_TRUE(daten->ADOCKeloDaten().Connected());
        ASSERT_TRUE(daten->ADOCKeloLng().Connected());
        options = std::make_unique<TdmKeloOptions>(*daten);
    }

    void TearDown() override
    {
        // The options module goes before the data module it was built on. The old message handler
        // is restored before the check, so later tests are not recorded here.
        options.reset();
        daten.reset();
        SetMessageDialogHandler(previous);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    }

    // Runs a query with one parameter and returns the first column of the first row. When no row
    // matches it returns a marker text, so a missing row differs from a NULL value.
    QVariant Scalar(TADOConnection &connection, const QString &sql, int id)
    {
        TADOQuery query(&connection);
        query.SetSQL(sql);
        query.Parameters()[0].SetValue(id);
        query.Open();
        return query.IsEmpty() ? QVariant(QStringLiteral("<keine Zeile>")) : query.Fields(0)->Value();
    }
    // field is pasted into the SQL text, so it must be a column name; the ID is passed as a
    // parameter.
    QVariant StoredInOptionen(int id, const char *field = "Value")
    {
        return Scalar(daten->ADOCKeloDaten(),
                      QStringLiteral("SELECT %1 FROM Optionen WHERE OptionsID=:ID").arg(QLatin1String(field)), id);
    }
    QVariant StoredInOptionsangaben(int id, const char *field = "Value")
    {
        return Scalar(daten->ADOCKeloLng(),
                      QStringLiteral("SELECT %1 FROM Optionsangaben WHERE OptionsID=:ID").arg(QLatin1String(field)), id);
    }
    // Like Scalar, but for a statement that returns no rows.
    void Exec(TADOConnection &connection, const QString &sql, int id)
    {
        TADOQuery query(&connection);
        query.SetSQL(sql);
        query.Parameters()[0].SetValue(id);
        query.ExecSQL();
    }

    QTemporaryDir dir;
    QStringList messages;
    TMessageDialogHandler previous;
    std::unique_ptr<TADODatenModule> daten;
    std::unique_ptr<TdmKeloOptions> options;
};

TEST_F(KeloOptionsTest, ReadsByIdAndByNameAndGivesTheDefaultForEveryOtherKey)
{
    EXPECT_EQ(options->Option(WaehrungID), QVariant(QStringLiteral("EUR")));
    EXPECT_EQ(options->Option(QStringLiteral("Waehrung")), QVariant(QStringLiteral("EUR")));
    EXPECT_EQ(options->Option("Waehrungsformat"), QVariant(QStringLiteral("#,##0.00")));
    // Rhythmus has a stored value, so the fallback 9 is ignored and "4" is returned.
    EXPECT_EQ(options->Option("Rhythmus", 9).toString(), QStringLiteral("4"));
    // A check box's value is its state as a number.
    EXPECT_EQ(options->Option(AssistenzID).typeId(), QMetaType::Int);
    EXPECT_EQ(options->Option(QStringLiteral("Lage")), QVariant(1));

    const QVariant fallback(QStringLiteral("Vorgabe"));
    // Keys of the wrong type (double, bool, null), IDs of zero or below, unknown IDs and unknown
    // names all give the fallback. Without a fallback an unknown name gives 0.
    for (const QVariant &key : {QVariant(0), QVariant(-4), QVariant(QString()), QVariant(1.0), QVariant(true),
                                QVariant(), QVariant(99999), QVariant(QStringLiteral("GibtEsNicht"))})
        EXPECT_EQ(options->Option(key, fallback), fallback) << key.toString().toStdString();
    EXPECT_EQ(options->Option(QStringLiteral("GibtEsNicht")), QVariant(0));
    // After reading, neither an option query nor a value field is left behind.
    EXPECT_EQ(options->OptionQuery(), nullptr);
    EXPECT_EQ(options->ValueField(), nullptr);
}

TEST_F(KeloOptionsTest, TheOptionsangabenRowWinsUntilItIsDeleted)
{
    EXPECT_EQ(options->Option(TermineBetreffID).toString(), QStringLiteral("Ihre Termine in unserer Praxis"));
    QString result;
    // For an option with an Optionsangaben row, SetOption writes into that row and leaves
    // Optionen's value NULL.
    ASSERT_TRUE(options->SetOption(TermineBetreffID, QStringLiteral("Ihr Termin"), result));
    EXPECT_EQ(StoredInOptionsangaben(TermineBetreffID), QVariant(QStringLiteral("Ihr Termin")));
    EXPECT_TRUE(StoredInOptionen(TermineBetreffID).isNull());

    // Once the row is deleted, the option reads as an empty string, taken from Optionen's NULL
    // value, not as the fallback. The next store then goes to Optionen and does not create the row
    // again.
    Exec(daten->ADOCKeloLng(), QStringLiteral("DELETE FROM Optionsangaben WHERE OptionsID=:ID"), TermineBetreffID);
    EXPECT_EQ(options->Option(TermineBetreffID, QStringLiteral("x")).toString(), QString());
    ASSERT_TRUE(options->SetOption(TermineBetreffID, QStringLiteral("Termine"), result));
    EXPECT_EQ(StoredInOptionen(TermineBetreffID), QVariant(QStringLiteral("Termine")));
    EXPECT_EQ(options->Option("TermineEMailBetreff").toString(), QStringLiteral("Termine"));
    EXPECT_EQ(StoredInOptionsangaben(TermineBetreffID), QVariant(QStringLiteral("<keine Zeile>")));
}

TEST_F(KeloOptionsTest, MemoAndPickListValuesAreInTheMemoColumn)
{
    EXPECT_TRUE(options->Option(TermineEMailID).toString().startsWith(QStringLiteral("Guten Tag <Vorname>")));
    ASSERT_TRUE(options->SetOption(AnredeID, QStringList{QStringLiteral("Frau"), QStringLiteral("Herr")}));
    // A line list is stored joined with CR LF in the Memo column while Value stays NULL.
    // ReadOption splits it back into the same lines.
    EXPECT_EQ(StoredInOptionsangaben(AnredeID, "Memo"), QVariant(QStringLiteral("Frau\r\nHerr")));
    EXPECT_TRUE(StoredInOptionsangaben(AnredeID, "Value").isNull());
    QStringList lines;
    options->ReadOption(lines, AnredeID);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Frau"), QStringLiteral("Herr")}));
}

struct NormalizeCase
{
    const char *Name;
    int OptionsID;
    // "none" clears Min and Max and "max" clears only Min, both before storing.
    const char *Bounds;  // "" = as delivered; "none", "max" = SQL applied first
    const char *Input;
    const char *Result;  // also what is stored; "" = Null
};

class OptionNormalization : public KeloOptionsTest, public ::testing::WithParamInterface<NormalizeCase>
{
};

TEST_P(OptionNormalization, StoresTheNormalizedValue)
{
    const NormalizeCase &c = GetParam();
    if (QByteArray(c.Bounds) == "none")
        Exec(daten->ADOCKeloDaten(), QStringLiteral("UPDATE Optionen SET Min=NULL, Max=NULL WHERE OptionsID=:ID"), c.OptionsID);
    if (QByteArray(c.Bounds) == "max")
        Exec(daten->ADOCKeloDaten(), QStringLiteral("UPDATE Optionen SET Min=NULL WHERE OptionsID=:ID"), c.OptionsID);
    // result starts with a marker, so the test sees that SetOption overwrote it.
    QString result = QStringLiteral("unverändert");
    ASSERT_TRUE(options->SetOption(c.OptionsID, QString::fromUtf8(c.Input), result));
    EXPECT_EQ(result, QString::fromUtf8(c.Result));
    // Mahngebuehr's value lives in Optionsangaben, the other options' in Optionen.
    const QVariant stored = c.OptionsID == MahngebuehrID ? StoredInOptionsangaben(c.OptionsID) : StoredInOptionen(c.OptionsID);
    if (*c.Result) {
        EXPECT_EQ(stored.toString(), QString::fromUtf8(c.Result));
    } else {
        EXPECT_TRUE(stored.isNull()) << stored.toString().toStdString();
    }
    EXPECT_EQ(options->OptionQuery(), nullptr);
}

// Rhythmus with bounds 1..12: "0" gives 1, "15" gives 12, and a non-number or "2,5" falls to Min
// 1. Without bounds a non-number is stored as NULL, and with only Max it gives 12. A float is
// written in the currency format, so "1234,5" becomes "1.234,50", and that text stays the same
// when stored again. Other types are stored as given, leading blank included, and empty text
// becomes NULL.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionNormalization,
    ::testing::Values(NormalizeCase{"BelowMin", RhythmusID, "", "0", "1"},
                      NormalizeCase{"AboveMax", RhythmusID, "", "15", "12"},
                      NormalizeCase{"NotANumberGivesMin", RhythmusID, "", "abc", "1"},
                      NormalizeCase{"InRange", RhythmusID, "", "7", "7"},
                      NormalizeCase{"BlanksAround", RhythmusID, "", " 6 ", "6"},
                      NormalizeCase{"NegativeBelowMin", RhythmusID, "", "-3", "1"},
                      NormalizeCase{"FractionIsNoInteger", RhythmusID, "", "2,5", "1"},
                      NormalizeCase{"NoBoundsNotANumberIsNull", RhythmusID, "none", "abc", ""},
                      NormalizeCase{"NoBoundsKeepsNumber", RhythmusID, "none", "15", "15"},
                      NormalizeCase{"OnlyMaxNotANumberGivesMax", RhythmusID, "max", "abc", "12"},
                      NormalizeCase{"FloatInCurrencyFormat", MahngebuehrID, "", "3,5", "3,50"},
                      NormalizeCase{"FloatNotANumberIsZero", MahngebuehrID, "", "x", "0,00"},
                      NormalizeCase{"FloatGrouped", MahngebuehrID, "", "1234,5", "1.234,50"},
                      NormalizeCase{"FloatFormattedAgainStaysTheSame", MahngebuehrID, "", "1.234,50", "1.234,50"},
                      NormalizeCase{"OtherFormatUnchanged", WaehrungID, "", " CHF", " CHF"},
                      NormalizeCase{"EmptyTextIsNull", WaehrungID, "", "", ""}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(KeloOptionsTest, FloatOptionsFollowTheCurrencyFormatOfTheDataModule)
{
    // The data module's currency format, here one decimal, decides the float text: 2,25 is rounded
    // to "2,3".
    daten->SetCurrencyFormat(QStringLiteral("0.0"));
    QString result;
    options->SetOption(QStringLiteral("Mahngebuehr"), QStringLiteral("2,25"), result);
    EXPECT_EQ(result, QStringLiteral("2,3"));
}

TEST_F(KeloOptionsTest, AnUnknownOptionStoresNothingAndGivesTheValueBack)
{
    QString result;
    // For an unknown name SetOption returns false and puts the input back unchanged into result.
    // ID 0 is refused as well, and stored options are untouched.
    EXPECT_FALSE(options->SetOption(QStringLiteral("GibtEsNicht"), QStringLiteral("abc"), result));
    EXPECT_EQ(result, QStringLiteral("abc"));
    EXPECT_FALSE(options->SetOption(0, QStringList{QStringLiteral("x")}));
    EXPECT_EQ(options->Option(RhythmusID).toString(), QStringLiteral("4"));
}

TEST_F(KeloOptionsTest, ReadOptionFillsEachKindOfDestination)
{
    QLineEdit edit;
    ReadOption(*options, &edit, QStringLiteral("Waehrung"));
    EXPECT_EQ(edit.text(), QStringLiteral("EUR"));
    QPlainTextEdit memo;
    ReadOption(*options, &memo, TermineEMailID);
    EXPECT_TRUE(memo.toPlainText().contains(QStringLiteral("<Termine>")));

    QCheckBox check;
    check.setCheckState(Qt::Checked);
    // The check box's state follows the stored number: 0 clears a box that was checked, and after
    // storing 2 it shows partially checked.
    ReadOption(*options, &check, AssistenzID);
    EXPECT_EQ(check.checkState(), Qt::Unchecked);
    options->SetOption(AssistenzID, QStringLiteral("2"));
    ReadOption(*options, &check, AssistenzID);
    EXPECT_EQ(check.checkState(), Qt::PartiallyChecked);

    QRadioButton radio;
    // Lage holds 1, which checks the radio button.
    ReadOption(*options, &radio, QStringLiteral("Lage"));
    EXPECT_TRUE(radio.isChecked());

    // A missing option leaves every destination as it was.
    edit.setText(QStringLiteral("bleibt"));
    ReadOption(*options, &edit, QStringLiteral("GibtEsNicht"));
    EXPECT_EQ(edit.text(), QStringLiteral("bleibt"));
    QStringList lines{QStringLiteral("bleibt")};
    // -1 is no option ID, so the list keeps its content.
    options->ReadOption(lines, -1);
    EXPECT_EQ(lines, QStringList{QStringLiteral("bleibt")});
}

TEST_F(KeloOptionsTest, APickListGetsTheLinesAndKeepsTheTextShown)
{
    ASSERT_TRUE(options->SetOption(AnredeID, QStringList{QStringLiteral("Frau"), QStringLiteral("Herr")}));
    QComboBox pick;
    pick.setEditable(true);
    // The editable combo box's own text must survive the replacing of its items.
    pick.setEditText(QStringLiteral("Frau Dr."));
    ReadOption(*options, &pick, QStringLiteral("PatientendatenAnrede"));
    ASSERT_EQ(pick.count(), 2);
    EXPECT_EQ(pick.itemText(0), QStringLiteral("Frau"));
    EXPECT_EQ(pick.itemText(1), QStringLiteral("Herr"));
    EXPECT_EQ(pick.currentText(), QStringLiteral("Frau Dr.")) << "free text stays";
    ReadOption(*options, &pick, QStringLiteral("GibtEsNicht"));
    EXPECT_EQ(pick.count(), 2) << "a missing option leaves the list";
}

TEST_F(KeloOptionsTest, PicturesAreFoundByTheirStoredPath)
{
    // A small picture is saved in the temporary folder, so its stored path points at a real file.
    const QString picture = dir.filePath(QStringLiteral("Kopf.png"));
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    ASSERT_TRUE(options->SetOption(QStringLiteral("Briefkopf"), picture));

    QImage loaded;
    options->ReadOption(loaded, QStringLiteral("Briefkopf"));
    EXPECT_EQ(loaded.size(), QSize(4, 3));
    QByteArray bytes;
    // Reading into a byte array gives the file's raw bytes, not a decoded image.
    options->ReadOption(bytes, QStringLiteral("Briefkopf"));
    EXPECT_TRUE(bytes.startsWith("\x89PNG"));

    // A path that exists nowhere leaves the picture as it was.
    ASSERT_TRUE(options->SetOption(QStringLiteral("Briefkopf"), dir.filePath(QStringLiteral("fehlt/Nirgends.png"))));
    // The new path leads nowhere, so the image keeps its earlier size.
    options->ReadOption(loaded, QStringLiteral("Briefkopf"));
    EXPECT_EQ(loaded.size(), QSize(4, 3));
    // ResolvePictureFile returns an empty string when no file is found for the path, and an
    // existing file's path unchanged.
    EXPECT_EQ(TdmKeloOptions::ResolvePictureFile(QStringLiteral("C:\\Praxis\\Nirgends.bmp")), QString());
    EXPECT_EQ(TdmKeloOptions::ResolvePictureFile(picture), picture);
}

TEST_F(KeloOptionsTest, TheFirstOptionsModuleIsTheProgramsUntilItGoes)
{
    // dmKeloOptions gives the first options module created, and null once that module is
    // destroyed.
    EXPECT_EQ(dmKeloOptions(), options.get());
    options.reset();
    EXPECT_EQ(dmKeloOptions(), nullptr);
}

} // namespace
