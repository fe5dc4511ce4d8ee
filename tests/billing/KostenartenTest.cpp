/*
 * Tests TfmKostenarten against the catalogue from KostenFixture: one tab per outline entry, the
 * kind mask, the rules for saving and deleting, the VAT rate of a category, the modal use, and
 * typing into the grid. Every message dialog is replaced by a handler that records the text and
 * answers with Antwort, so tests choose the user's reply in advance. Parameterised suites list the
 * saving rules, the rate range and the typed amounts as cases. The grid tests show and activate a
 * real window, then drive it with simulated clicks and keys.
 */
#include "billing/Kostenarten.h"
#include "billing/Kostenartentyp.h"
#include "billing/Kostenkatalog.h"
#include "billing/Positionengitter.h"
#include "tests/billing/KostenFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

class KostenartenTest : public KostenFixture
{
protected:
    void SetUp() override
    {
        KostenFixture::SetUp();
        // Resources are loaded so that LoadResourceText gives the same texts the window puts into
        // its messages.
        module->LoadResources();
        // Each dialog is recorded into messages instead of being shown. The returned Antwort
        // stands for the button the user pressed.
        SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            messages << Msg;
            return int(Antwort);
        });
    }

    QString typ(const QString &Verweis)
    {
        // Returns an empty string when no row has this code.
        return scalarLng(QStringLiteral("SELECT KostenartTyp FROM Kostenarten WHERE Verweis=:V"), {Verweis}).toString();
    }

    bool gehe(TfmKostenarten &Fenster, const QString &Verweis)
    {
        // Moves the window's dataset to the row with that code. The result lets tests assert that
        // the row exists.
        return Fenster.Kostenarten()->Locate(QStringLiteral("Verweis"), Verweis);
    }

    // The reply to every message. Tests set it before the action that may ask.
    TModalResult Antwort = mrOk;
};

TEST_F(KostenartenTest, OpensOnTheFirstTabWithItsCategory)
{
    TfmKostenarten Fenster;
    // Three tabs, one for each outline entry, including the entry without a category.
    ASSERT_EQ(Fenster.tcKostenarten()->count(), 3);
    EXPECT_EQ(Fenster.KategorieID(), 1);
    ASSERT_TRUE(Fenster.Kostenarten()->Active());
    EXPECT_EQ(Fenster.Kostenarten()->RecordCount(), 3);
    EXPECT_EQ(Fenster.Spaltentitel(ksVerweis), QStringLiteral("Ziffer"));
    EXPECT_EQ(Fenster.Spaltentitel(ksBeschreibung), QStringLiteral("Leistung nach GebüH"));
    EXPECT_EQ(Fenster.Spaltentitel(ksFaktor), QStringLiteral("Anzahl"));
    EXPECT_FALSE(Fenster.Kostenartenuebersicht()->isColumnHidden(ksEinheit));
    // The stored ' km ,, Std. ' gives two units: the parts are trimmed and the empty part is
    // dropped.
    EXPECT_EQ(Fenster.Einheiten(), (QStringList{QStringLiteral("km"), QStringLiteral("Std.")}));
    // The rate is shown with a decimal comma and one decimal, so 0 becomes "0,0".
    EXPECT_EQ(Fenster.MWSt()->text(), QStringLiteral("0,0"));
    EXPECT_EQ(Fenster.laRecordCount()->text(), QStringLiteral("3"));

    // Switching the tab reloads the list and the column titles. Category 2 has no units, so the
    // unit column is hidden.
    Fenster.tcKostenarten()->setCurrentIndex(1);
    EXPECT_TRUE(Fenster.Kostenartenuebersicht()->isColumnHidden(ksEinheit));
    EXPECT_EQ(Fenster.Spaltentitel(ksBeschreibung), QStringLiteral("Artikel"));
    EXPECT_EQ(Fenster.MWSt()->text(), QStringLiteral("19,0"));

    // A tab without a category shows an empty, closed list.
    Fenster.tcKostenarten()->setCurrentIndex(2);
    EXPECT_FALSE(Fenster.Kostenarten()->Active());
    EXPECT_FALSE(Fenster.MWSt()->isEnabled());
}

TEST_F(KostenartenTest, DoubleClickTogglesTheKindAndBack)
{
    TfmKostenarten Fenster;
    ASSERT_TRUE(gehe(Fenster, QStringLiteral("1")));
    // The kind string has one character per kind column. Going by the checks read below, "1010"
    // sets ksDiagnose and ksTermin, so the positions are Diagnose, Therapie, Termin, Patient.
    ASSERT_EQ(typ(QStringLiteral("1")), QStringLiteral("1010"));
    // The double-click flips the Therapie position: "1010" becomes "1110", and a second
    // double-click gives "1010" again. Speichern is needed each time, because typ reads the stored
    // row.
    Fenster.KostenartenuebersichtDblClick(ksTherapie);
    ASSERT_TRUE(Fenster.Speichern());
    EXPECT_EQ(typ(QStringLiteral("1")), QStringLiteral("1110"));
    Fenster.KostenartenuebersichtDblClick(ksTherapie);
    ASSERT_TRUE(Fenster.Speichern());
    EXPECT_EQ(typ(QStringLiteral("1")), QStringLiteral("1010"));
    // The grid draws the check in exactly the columns of the kinds.
    const int Zeile = Fenster.Kostenarten()->RecNo() - 1;
    QAbstractItemModel *M = Fenster.Kostenartenuebersicht()->model();
    EXPECT_TRUE(M->data(M->index(Zeile, ksDiagnose), Qt::UserRole).toBool());
    EXPECT_FALSE(M->data(M->index(Zeile, ksTherapie), Qt::UserRole).toBool());
    EXPECT_TRUE(M->data(M->index(Zeile, ksTermin), Qt::UserRole).toBool());
    EXPECT_FALSE(M->data(M->index(Zeile, ksPatient), Qt::UserRole).toBool());
    // The kind cells are not editable, so only the double-click changes them.
    EXPECT_FALSE(M->flags(M->index(Zeile, ksTherapie)) & Qt::ItemIsEditable);
}

TEST_F(KostenartenTest, NewCostTypeTakesTheKindMaskAndTheTab)
{
    TfmKostenarten Fenster;
    Fenster.tcKostenarten()->setCurrentIndex(1);
    // With the position order above, abTherapie | abPatient is stored as "0101".
    Fenster.SetKostenartTyp(abTherapie | abPatient);
    ASSERT_TRUE(Fenster.NeueKostenart());
    ASSERT_TRUE(Fenster.SetText(ksVerweis, QStringLiteral("W2")));
    ASSERT_TRUE(Fenster.SetText(ksBetrag, QStringLiteral("4,50")));
    ASSERT_TRUE(Fenster.Speichern());
    // No description is set, and saving still succeeds.
    EXPECT_EQ(typ(QStringLiteral("W2")), QStringLiteral("0101"));
    // The new row belongs to the outline entry of the current tab: index 1 is entry 2.
    EXPECT_EQ(scalarLng(QStringLiteral("SELECT KostenartengliederungsID FROM Kostenarten WHERE Verweis='W2'")).toInt(), 2);
    EXPECT_DOUBLE_EQ(scalarLng(QStringLiteral("SELECT Betrag FROM Kostenarten WHERE Verweis='W2'")).toDouble(), 4.5);
}

// --- the saving rules -----------------------------------------------------------------------------

struct TSpeichernCase
{
    // The case's name, printed by PrintTo for the test's label.
    const char *Name;
    bool Neu;             // a new cost type, else the code of "21.2" is changed
    const char *Verweis;  // the code typed
    TModalResult Antwort; // to the message
    int Text;             // the message's number, 0 for none
    // The result Speichern must give.
    bool Gespeichert;
};

void PrintTo(const TSpeichernCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class KostenartSpeichernTest : public KostenartenTest, public ::testing::WithParamInterface<TSpeichernCase>
{
};

TEST_P(KostenartSpeichernTest, ChecksTheCodeOnlyWhereItMust)
{
    const TSpeichernCase &C = GetParam();
    TfmKostenarten Fenster;
    // The reply is set before editing, since the message comes during Speichern.
    Antwort = C.Antwort;
    const int Vorher = scalarLng(QStringLiteral("SELECT Count(*) FROM Kostenarten")).toInt();
    if (C.Neu) {
        ASSERT_TRUE(Fenster.NeueKostenart());
        Fenster.SetText(ksBeschreibung, QStringLiteral("Neue Leistung"));
    } else {
        ASSERT_TRUE(gehe(Fenster, QStringLiteral("21.2")));
    }
    Fenster.SetText(ksVerweis, QString::fromUtf8(C.Verweis));
    // For an empty code the field is cleared directly, so that it is really empty. SetText is not
    // relied on for empty text; it refuses empty text for Faktor further below.
    if (QString::fromUtf8(C.Verweis).isEmpty())
        Fenster.Kostenarten()->FieldByName(QStringLiteral("Verweis"))->Clear();
    EXPECT_EQ(Fenster.Speichern(), C.Gespeichert);
    if (C.Text) {
        EXPECT_EQ(messages, QStringList{LoadResourceText(C.Text)});
    } else {
        EXPECT_TRUE(messages.isEmpty());
    }
    const int Nachher = scalarLng(QStringLiteral("SELECT Count(*) FROM Kostenarten")).toInt();
    // Only a new row that was saved adds one row. An edit never changes the count.
    EXPECT_EQ(Nachher - Vorher, C.Neu && C.Gespeichert ? 1 : 0);
    // OK keeps the edit for a correction, Cancel drops it.
    if (!C.Gespeichert) {
        // After OK the dataset stays in insert or edit mode so the user can correct the code.
        // After Cancel it is back in browse mode.
        EXPECT_EQ(Fenster.Kostenarten()->State() != TDataSetState::dsBrowse, C.Antwort == mrOk);
    }
}

// The duplicate check covers only new rows and spans all tabs: W1 belongs to tab 2 while the
// window shows tab 1. Changing an existing code to W1 saves without a message. An empty code is
// refused both for new rows and for edits, with message 29.
INSTANTIATE_TEST_SUITE_P(
    Regeln, KostenartSpeichernTest,
    ::testing::Values(TSpeichernCase{"NewWithFreeCode", true, "22", mrOk, 0, true},
                      TSpeichernCase{"NewWithCodeOfThisTab", true, "21.2", mrOk, 28, false},
                      TSpeichernCase{"NewWithCodeOfAnotherTab", true, "W1", mrOk, 28, false},
                      TSpeichernCase{"NewDuplicateCancelled", true, "W1", mrCancel, 28, false},
                      TSpeichernCase{"NewWithoutCode", true, "", mrOk, 29, false},
                      TSpeichernCase{"EditToDuplicateIsAccepted", false, "W1", mrOk, 0, true},
                      TSpeichernCase{"EditToEmptyCodeRefused", false, "", mrCancel, 29, false}),
    KeloTest::PrintedName());

TEST_F(KostenartenTest, AnUnsavableCostTypeKeepsItsTab)
{
    TfmKostenarten Fenster;
    ASSERT_TRUE(Fenster.NeueKostenart());
    Fenster.SetText(ksBeschreibung, QStringLiteral("Ohne Ziffer"));
    Fenster.tcKostenarten()->setCurrentIndex(1);
    // Leaving the tab is refused because the new row cannot be saved without a code. The tab index
    // stays 0, the row stays in insert mode and its typed description is kept.
    EXPECT_EQ(Fenster.tcKostenarten()->currentIndex(), 0);
    EXPECT_EQ(messages, QStringList{LoadResourceText(29)});
    EXPECT_EQ(Fenster.Kostenarten()->State(), TDataSetState::dsInsert);
    EXPECT_EQ(Fenster.Kostenarten()->FieldByName(QStringLiteral("Beschreibung"))->AsString(), QStringLiteral("Ohne Ziffer"));
}

TEST_F(KostenartenTest, DeleteAsksFirst)
{
    TfmKostenarten Fenster;
    ASSERT_TRUE(gehe(Fenster, QStringLiteral("21.2")));
    // With Cancel the deletion does not happen and the row stays.
    Antwort = mrCancel;
    EXPECT_FALSE(Fenster.LoescheKostenart());
    // Deleting asks first, with message 16.
    EXPECT_EQ(messages, QStringList{LoadResourceText(16)});
    EXPECT_EQ(scalarLng(QStringLiteral("SELECT Count(*) FROM Kostenarten WHERE Verweis='21.2'")).toInt(), 1);
    Antwort = mrOk;
    EXPECT_TRUE(Fenster.LoescheKostenart());
    EXPECT_EQ(scalarLng(QStringLiteral("SELECT Count(*) FROM Kostenarten WHERE Verweis='21.2'")).toInt(), 0);
}

TEST_F(KostenartenTest, LettersInTheAmountLeaveTheOldAmount)
{
    TfmKostenarten Fenster;
    ASSERT_TRUE(gehe(Fenster, QStringLiteral("21.2")));
    // Text that is no number is refused for the amount, and empty text is refused for the factor.
    // Both calls return false.
    EXPECT_FALSE(Fenster.SetText(ksBetrag, QStringLiteral("fünfzig")));
    EXPECT_FALSE(Fenster.SetText(ksFaktor, QString()));
    ASSERT_TRUE(Fenster.Speichern());
    // The save keeps the old 25 and 1. The two refusals together leave exactly one message.
    EXPECT_DOUBLE_EQ(scalarLng(QStringLiteral("SELECT Betrag FROM Kostenarten WHERE Verweis='21.2'")).toDouble(), 25);
    EXPECT_DOUBLE_EQ(scalarLng(QStringLiteral("SELECT Faktor FROM Kostenarten WHERE Verweis='21.2'")).toDouble(), 1);
    EXPECT_EQ(messages.size(), 1);
}

struct TMwStCase
{
    const char *Name;
    const char *Text;
    bool Angenommen;
    double Danach;  // the category's rate; 19 before
};

void PrintTo(const TMwStCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class KategorieMwStTest : public KostenartenTest, public ::testing::WithParamInterface<TMwStCase>
{
};

// Category 3 has the same rate of 19, so the rate must be updated by category ID and not by the
// old value.
TEST_P(KategorieMwStTest, StoresOnlyARateFromZeroToHundredForItsOwnCategory)
{
    // Two categories with the same rate: only the tab's own may change.
    execLng(QStringLiteral("INSERT INTO Kostenartenkategorien (KategorieID, Datum, Verweisbezeichner, "
                           "Beschreibungsbezeichner, Faktorbezeichner, Einheiten, MwSt) VALUES "
                           "(3, 0, 'Nr.', 'Sonstiges', 'Menge', '', 19)"));
    TfmKostenarten Fenster;
    // Tab index 1 shows category 2.
    Fenster.tcKostenarten()->setCurrentIndex(1);
    Fenster.MWSt()->setText(QString::fromUtf8(GetParam().Text));
    // setText alone does not mark a QLineEdit as modified, so the flag is set as typing would set
    // it.
    Fenster.MWSt()->setModified(true);
    EXPECT_EQ(Fenster.MWStExit(), GetParam().Angenommen);
    EXPECT_DOUBLE_EQ(scalarLng(QStringLiteral("SELECT MwSt FROM Kostenartenkategorien WHERE KategorieID=2")).toDouble(),
                     GetParam().Danach);
    EXPECT_DOUBLE_EQ(scalarLng(QStringLiteral("SELECT MwSt FROM Kostenartenkategorien WHERE KategorieID=3")).toDouble(),
                     19);
    // An accepted rate gives no message. A refused rate gives at least one and leaves 19 stored.
    EXPECT_EQ(messages.isEmpty(), GetParam().Angenommen);
}

// Accepted values run from 0 up to 100, and a decimal comma is read: "7,5" gives 7.5. Negative
// values, values above 100, letters and empty text are refused.
INSTANTIATE_TEST_SUITE_P(Kategorien, KategorieMwStTest,
                         ::testing::Values(TMwStCase{"Seven", "7", true, 7}, TMwStCase{"DecimalComma", "7,5", true, 7.5},
                                           TMwStCase{"Zero", "0", true, 0}, TMwStCase{"Negative", "-7", false, 19},
                                           TMwStCase{"AboveHundred", "119", false, 19},
                                           TMwStCase{"Letters", "neunzehn", false, 19},
                                           TMwStCase{"Empty", "", false, 19}),
                         KeloTest::PrintedName());

TEST_F(KostenartenTest, ShowModalGivesTheChosenCostTypeOnOk)
{
    const int W1 = scalarLng(QStringLiteral("SELECT KostenartID FROM Kostenarten WHERE Verweis='W1'")).toInt();
    TfmKostenarten Fenster;
    int KostenartID = W1;
    // A zero-delay timer fires only once ShowModal's event loop is running. So this check and Done
    // run while the window is shown.
    QTimer::singleShot(0, &Fenster, [&Fenster] {
        EXPECT_EQ(Fenster.KostenartTyp(), abPatient);
        Fenster.Done(mrOk);
    });
    // ShowModal opens on the tab of the row passed in, W1 on tab 1, and keeps the kind filter only
    // while the window is shown. After OK the ID is the chosen row, and the kind is 0 again.
    EXPECT_EQ(Fenster.ShowModal(KostenartID, abPatient), int(mrOk));
    EXPECT_EQ(KostenartID, W1);
    EXPECT_EQ(Fenster.tcKostenarten()->currentIndex(), 1);
    EXPECT_EQ(Fenster.KostenartTyp(), 0);

    QTimer::singleShot(0, &Fenster, [&Fenster] { Fenster.Done(mrCancel); });
    EXPECT_EQ(Fenster.ShowModal(KostenartID, 0), int(mrCancel));
    // On Cancel the ID passed by reference is set to 0.
    EXPECT_EQ(KostenartID, 0);
}

TEST_F(KostenartenTest, CancelDropsThePendingEdit)
{
    TfmKostenarten Fenster;
    ASSERT_TRUE(gehe(Fenster, QStringLiteral("21.2")));
    int KostenartID = 0;
    // The amount is changed inside the modal loop, and Cancel must drop it before anything is
    // stored. The stored value stays 25.
    QTimer::singleShot(0, &Fenster, [&Fenster] {
        Fenster.SetText(ksBetrag, QStringLiteral("99"));
        Fenster.Done(mrCancel);
    });
    Fenster.ShowModal(KostenartID, 0);
    EXPECT_DOUBLE_EQ(scalarLng(QStringLiteral("SELECT Betrag FROM Kostenarten WHERE Verweis='21.2'")).toDouble(), 25);
}

} // namespace

namespace {

// Typing into the grid as a user does: click a cell, type, Enter.
class KostenartenGitterTest : public KostenartenTest
{
protected:
    // Simulated clicks and keys need a shown and active window. The size keeps all columns in
    // view.
    void SetUp() override
    {
        KostenartenTest::SetUp();
        Fenster = std::make_unique<TfmKostenarten>();
        Fenster->resize(700, 400);
        Fenster->show();
        QApplication::setActiveWindow(Fenster.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Fenster.get()));
    }
    void TearDown() override
    {
        // The window is released before the base teardown, reversing SetUp's order.
        Fenster.reset();
        KostenartenTest::TearDown();
    }

    QTableView *Gitter() { return Fenster->Kostenartenuebersicht(); }

    void Klicke(const QString &Verweis, int Spalte)
    {
        int Zeile = -1;
        // Rows are matched by the code's edit text, and the last match wins. An empty Verweis
        // finds a new row that has no code yet.
        for (int i = 0; i < Gitter()->model()->rowCount(); ++i)
            if (Gitter()->model()->index(i, ksVerweis).data(Qt::EditRole).toString() == Verweis)
                Zeile = i;
        ASSERT_GE(Zeile, 0) << Verweis.toStdString();
        KeloTest::ClickCell(Gitter(), Zeile, Spalte);
    }

    void Tippe(const QString &Text) { KeloTest::TypeText(Gitter(), Text); }
    void Taste(Qt::Key Key) { KeloTest::PressKey(Gitter(), Key); }

    // A toolbar button of the record navigator, by its name.
    void Knopf(const char *Name)
    {
        // The action is found by its object name. processEvents lets the effects of the trigger
        // run before the test goes on.
        auto *Aktion = Fenster->findChild<QAction *>(QString::fromLatin1(Name));
        ASSERT_NE(Aktion, nullptr) << Name;
        Aktion->trigger();
        QCoreApplication::processEvents();
    }

    // Display text of the current row, formatted as the grid shows it: 0.5 appears as "0,50".
    QString Gezeigt(int Spalte) { return Gitter()->currentIndex().siblingAtColumn(Spalte).data().toString(); }

    QVariant Gespeichert(const char *Feld, const QString &Verweis)
    {
        // The column name is put into the SQL text, and the code is bound as a parameter.
        return scalarLng(QStringLiteral("SELECT %1 FROM Kostenarten WHERE Verweis=:V").arg(QLatin1String(Feld)), {Verweis});
    }

    std::unique_ptr<TfmKostenarten> Fenster;
};

TEST_F(KostenartenGitterTest, TypingIntoACellAndEnterStoresTheRow)
{
    // The amount: click, type, Enter (the program ended here once).
    Klicke(QStringLiteral("10.1"), ksBetrag);
    // Typing into a chosen cell and pressing Enter writes the value and posts the row.
    Tippe(QStringLiteral("1,00"));
    Taste(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Gespeichert("Betrag", QStringLiteral("10.1")).toDouble(), 1);
    // The description: F2 opens the editor on the cell's text.
    Klicke(QStringLiteral("21.2"), ksBeschreibung);
    // F2 opens the editor with the cell's text, so the typed text is appended to it.
    Taste(Qt::Key_F2);
    Tippe(QStringLiteral(" (Körper)"));
    Taste(Qt::Key_Return);
    EXPECT_EQ(Gespeichert("Beschreibung", QStringLiteral("21.2")).toString(), QStringLiteral("Akupunktur (Körper)"));
    // Typing into a chosen cell replaces its text.
    Klicke(QStringLiteral("21.2"), ksVerweis);
    // Without F2 the typed text replaces the code. The lookup by the new code 21.3 then proves
    // that both this edit and the description were posted.
    Tippe(QStringLiteral("21.3"));
    Taste(Qt::Key_Return);
    EXPECT_EQ(Gespeichert("Beschreibung", QStringLiteral("21.3")).toString(), QStringLiteral("Akupunktur (Körper)"));
    EXPECT_EQ(Fenster->Kostenarten()->State(), TDataSetState::dsBrowse);
    // Changing the code of an existing row causes no duplicate check and no message.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(KostenartenGitterTest, ARowJustAddedTakesWhatIsTypedIntoIt)
{
    // The navigator's insert button leaves the dataset in insert mode with an empty row.
    Knopf("dbnEinfuegen");
    ASSERT_EQ(Fenster->Kostenarten()->State(), TDataSetState::dsInsert);
    Klicke(QString(), ksVerweis);
    Tippe(QStringLiteral("99.9"));
    // Tab takes the code and moves on to the description cell.
    Taste(Qt::Key_Tab);
    Tippe(QStringLiteral("Moxibustion"));
    Taste(Qt::Key_Return);
    EXPECT_EQ(Gespeichert("Beschreibung", QStringLiteral("99.9")).toString(), QStringLiteral("Moxibustion"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(KostenartenGitterTest, EscapeDropsTheTypedChange)
{
    Klicke(QStringLiteral("10.1"), ksBetrag);
    // The first Escape closes the cell editor, so the 7 never reaches the dataset.
    Tippe(QStringLiteral("7"));
    Taste(Qt::Key_Escape);
    Klicke(QStringLiteral("21.2"), ksBeschreibung);
    Taste(Qt::Key_F2);
    Tippe(QStringLiteral("x"));
    Taste(Qt::Key_Tab);  // the cell is taken, the row is still in edit mode …
    ASSERT_EQ(Fenster->Kostenarten()->State(), TDataSetState::dsEdit);
    Taste(Qt::Key_Escape);  // … and Escape on the grid drops the row's change
    EXPECT_EQ(Fenster->Kostenarten()->State(), TDataSetState::dsBrowse);
    // Moving to another row would post a pending edit. The unchanged values read afterwards show
    // that nothing was left pending.
    Knopf("dbnLetzte");
    EXPECT_DOUBLE_EQ(Gespeichert("Betrag", QStringLiteral("10.1")).toDouble(), 0.5);
    EXPECT_EQ(Gespeichert("Beschreibung", QStringLiteral("21.2")).toString(), QStringLiteral("Akupunktur"));
}

TEST_F(KostenartenGitterTest, ARefusedNumberKeepsTheOldValueAndSaysWhy)
{
    Klicke(QStringLiteral("10.1"), ksBetrag);
    Tippe(QStringLiteral("zehn"));
    Taste(Qt::Key_Return);
    ASSERT_EQ(messages.size(), 1);
    // The message quotes the refused text.
    EXPECT_TRUE(messages[0].contains(QStringLiteral("zehn"))) << messages[0].toStdString();
    // The cell shows the old amount again, formatted with two decimals.
    EXPECT_EQ(Gezeigt(ksBetrag), QStringLiteral("0,50"));
    EXPECT_DOUBLE_EQ(Gespeichert("Betrag", QStringLiteral("10.1")).toDouble(), 0.5);
}

// An amount typed into the grid: stored exactly as the grid then shows it,
// or refused with a message and the old amount (0,50) kept.
struct TBetragTippCase
{
    const char *Name;
    const char *Text;
    const char *Gezeigt;  // what the cell shows afterwards
    double Gespeichert;
    const char *Meldung;  // part of the message; "" none
};

void PrintTo(const TBetragTippCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class KostenartBetragTippenTest : public KostenartenGitterTest, public ::testing::WithParamInterface<TBetragTippCase>
{
};

TEST_P(KostenartBetragTippenTest, StoresWhatItShowsOrRefusesWithAMessage)
{
    const TBetragTippCase &C = GetParam();
    Klicke(QStringLiteral("10.1"), ksBetrag);
    Tippe(QString::fromUtf8(C.Text));
    Taste(Qt::Key_Return);
    if (*C.Meldung) {
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(C.Meldung))) << messages[0].toStdString();
    } else {
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    }
    // The second Return posts the row, or leaves it unchanged after a refusal.
    Taste(Qt::Key_Return);  // the row is posted (or stays as it was)
    EXPECT_EQ(Gezeigt(ksBetrag), QString::fromUtf8(C.Gezeigt));
    EXPECT_DOUBLE_EQ(Gespeichert("Betrag", QStringLiteral("10.1")).toDouble(), C.Gespeichert);
}

// At most two decimals are accepted and the amount must not be negative. Zero is allowed and is
// shown as "0,00".
INSTANTIATE_TEST_SUITE_P(
    Betraege, KostenartBetragTippenTest,
    ::testing::Values(TBetragTippCase{"EurosAndCents", "12,34", "12,34", 12.34, ""},
                      TBetragTippCase{"ZeroForActualCosts", "0", "0,00", 0, ""},
                      TBetragTippCase{"ThreeDecimalsRefused", "12,345", "0,50", 0.5, "Nachkommastellen"},
                      TBetragTippCase{"NegativeRefused", "-5", "0,50", 0.5, "nicht kleiner als 0"}),
    KeloTest::PrintedName());

TEST_F(KostenartenTest, AnAmountStoredWithMoreDecimalsShowsThemAll)
{
    // The amount is written directly, bypassing the two-decimal rule for typing.
    execLng(QStringLiteral("UPDATE Kostenarten SET Betrag=12.345 WHERE Verweis='10.1'"));
    TfmKostenarten Fenster;
    ASSERT_TRUE(gehe(Fenster, QStringLiteral("10.1")));
    const QModelIndex Zelle =
        Fenster.Kostenartenuebersicht()->model()->index(Fenster.Kostenarten()->RecNo() - 1, ksBetrag);
    // The cell shows all three stored decimals instead of rounding to two.
    EXPECT_EQ(Zelle.data().toString(), QStringLiteral("12,345"));
}

TEST_F(KostenartenTest, CodesAreListedInNaturalOrder)
{
    addKostenart(1, QStringLiteral("0110"), QStringLiteral("2"), QStringLiteral("Zwei"), QString(), 1, 1);
    addKostenart(1, QStringLiteral("0110"), QStringLiteral("9.1"), QStringLiteral("Neun"), QString(), 1, 1);
    addKostenart(2, QStringLiteral("0101"), QStringLiteral("W10"), QStringLiteral("Zehn"), QString(), 1, 1);
    addKostenart(2, QStringLiteral("0101"), QStringLiteral("W2"), QStringLiteral("Zweitens"), QString(), 1, 1);
    TfmKostenarten Fenster;
    const auto Codes = [&Fenster] {
        QStringList C;
        const QAbstractItemModel *M = Fenster.Kostenartenuebersicht()->model();
        for (int i = 0; i < M->rowCount(); ++i)
            C << M->index(i, ksVerweis).data().toString();
        return C.join(QLatin1Char(' '));
    };
    // Numeric parts are compared as numbers, so 2 < 9.1 < 10.1 and W2 < W10. A plain string sort
    // would put "10.1" before "2".
    EXPECT_EQ(Codes(), QStringLiteral("1 2 9.1 10.1 21.2"));
    Fenster.tcKostenarten()->setCurrentIndex(1);
    EXPECT_EQ(Codes(), QStringLiteral("W1 W2 W10"));
}

TEST_F(KostenartenGitterTest, TheNavigatorMovesTheChosenRow)
{
    // Rows in code order: 1, 10.1, 21.2.
    Knopf("dbnErste");
    // The buttons move the grid's current row in the same natural code order.
    EXPECT_EQ(Gezeigt(ksVerweis), QStringLiteral("1"));
    Knopf("dbnNaechste");
    EXPECT_EQ(Gezeigt(ksVerweis), QStringLiteral("10.1"));
    Knopf("dbnLetzte");
    EXPECT_EQ(Gezeigt(ksVerweis), QStringLiteral("21.2"));
    Knopf("dbnVorherige");
    EXPECT_EQ(Gezeigt(ksVerweis), QStringLiteral("10.1"));
}

} // namespace

namespace {

// The window as the main window shows it: modal, "Abbrechen", shown again;
// then a description double-clicked, its text replaced twice, Enter.
TEST_F(KostenartenTest, ADescriptionReplacedTwiceAfterReopeningIsStored)
{
    // Each call builds a fresh window, activates it from inside the modal loop and runs the given
    // input. It returns ShowModal's result.
    const auto Modal = [](const std::function<void(TfmKostenarten &)> &Eingabe) {
        TfmKostenarten Fenster;
        Fenster.resize(700, 400);
        QTimer::singleShot(0, &Fenster, [&] {
            QApplication::setActiveWindow(&Fenster);
            Eingabe(Fenster);
        });
        int KostenartID = 0;
        return Fenster.ShowModal(KostenartID, 0);
    };
    EXPECT_EQ(Modal([](TfmKostenarten &F) {
                  // The first opening is ended by clicking the cancel button.
                  auto *Abbrechen = F.findChild<QPushButton *>(QStringLiteral("btnAbbrechen"));
                  QTest::mouseClick(Abbrechen, Qt::LeftButton);
              }),
              int(mrCancel));
    Modal([this](TfmKostenarten &F) {
        QTableView *Gitter = F.Kostenartenuebersicht();
        // Row 2 is code 21.2, the third code in natural order on the first tab.
        const QPoint P = Gitter->visualRect(Gitter->model()->index(2, ksBeschreibung)).center();
        // A press and release followed by a double-click and another release, as a real mouse
        // gives them. The double-click opens the cell's editor.
        QTest::mousePress(Gitter->viewport(), Qt::LeftButton, {}, P);
        QTest::mouseRelease(Gitter->viewport(), Qt::LeftButton, {}, P);
        QTest::mouseDClick(Gitter->viewport(), Qt::LeftButton, {}, P);
        QTest::mouseRelease(Gitter->viewport(), Qt::LeftButton, {}, P);
        for (const QString &Text : {QStringLiteral("ÄÖÜ 15.06.2026 Jürgen"), QStringLiteral("31.12.2025 Öl")}) {
            // Ctrl+A selects the editor's whole text, so each typed text replaces the one before.
            QTest::keyClick(KeloTest::FocusOr(Gitter), Qt::Key_A, Qt::ControlModifier);
            KeloTest::TypeText(Gitter, Text);
        }
        KeloTest::PressKey(Gitter, Qt::Key_Return);
        QTest::mouseClick(F.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    // Only the second text is stored, and no message was shown.
    EXPECT_EQ(scalarLng(QStringLiteral("SELECT Beschreibung FROM Kostenarten WHERE Verweis='21.2'")).toString(),
              QStringLiteral("31.12.2025 Öl"));
}

} // namespace
