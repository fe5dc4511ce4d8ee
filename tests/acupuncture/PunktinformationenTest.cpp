// The point information window on the delivered reference texts: what it
// shows of a point, and that the user's note is written at once and kept.

#include "acupuncture/Punktinformationen.h"
#include "tests/acupuncture/PunktFixture.h"
#include "tests/support/CaseNames.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

namespace {

// IDs of two delivered points. Using two lets a test check that a note written for one never
// reaches the other.
constexpr int Di4 = 30;   // Hegu
constexpr int Le3 = 313;  // Taichong

class PointInformation : public KeloTest::PunktFixture
{
protected:
    // Sends the show request synchronously and hands the window to the caller; destroying the
    // returned pointer frees the window, which one note case relies on.
    std::unique_ptr<TfmPunktinformationen> Open(int ID, const QString &Context, std::vector<int> Indexes = {})
    {
        auto Window = std::make_unique<TfmPunktinformationen>(nullptr);
        TInformationenData Data;
        Data.ID = ID;
        Data.Context = Context;
        // An empty list is sent as a null pointer with count 0; the tests show that this reads
        // every tab. Data.Indexes points into the by-value parameter, so it is valid only until
        // Open returns.
        Data.Indexes = Indexes.empty() ? nullptr : Indexes.data();
        Data.IndexCount = int(Indexes.size());
        SendMessage(Window.get(), WM_DATAMESSAGE, MakeWParam(MK_INFORMATIONENDATA, MA_SHOW), RecordParam(&Data));
        return Window;
    }
    // Makes the note tab current, then replaces the note's text as typing would; 330 shows this
    // marks the note as changed.
    static void Type(TfmPunktinformationen &Window, const QString &Text)
    {
        Window.tabsPunktInformationen()->setCurrentIndex(TfmPunktinformationen::TabNotiz);
        Window.Notiz()->setPlainText(Text);
    }
};

TEST_F(PointInformation, ShowsTheReferenceTextsOfADeliveredPoint)
{
    auto Window = Open(Di4, QStringLiteral("Di 4"));
    EXPECT_EQ(Window->Name()->toPlainText(), QStringLiteral("Hegu – Geschlossenes Tal"));
    EXPECT_TRUE(Window->Lage()->toPlainText().startsWith(QStringLiteral("Auf dem Handrücken zwischen Os metacarpale I und II")));
    EXPECT_TRUE(Window->Memo(0)->toPlainText().startsWith(QStringLiteral("Vertreibt Wind und öffnet die Oberfläche")));
    for (int Tab = 1; Tab < TfmPunktinformationen::TabNotiz; ++Tab) {
        // Every reference tab reads its own column of the point's row.
        TADOQuery Query(&Daten.ADOCKeloLng());
        // The column is named by each memo's objectName, so each reference memo's object name must
        // match a column of Akupunkturpunktangaben.
        Query.SetSQL(QStringLiteral("SELECT %1 FROM Akupunkturpunktangaben WHERE PunktID=:ID")
                         .arg(Window->Memo(Tab)->objectName()),
                     TSqlDialect::SQLite);
        Query.ParamByName("ID").SetValue(Di4);
        Query.Open();
        EXPECT_EQ(Window->Memo(Tab)->toPlainText(), Query.Fields(0)->AsString()) << Tab;
    }
    // Reference texts are read-only and only the note can be edited.
    EXPECT_TRUE(Window->Memo(0)->isReadOnly());
    EXPECT_FALSE(Window->Notiz()->isReadOnly());
    EXPECT_EQ(Window->PunktID(), Di4);
    EXPECT_EQ(Window->property("HelpContext").toInt(), 266);
    // Showing a delivered point must raise no message; Meldungen collects any message that
    // appears.
    EXPECT_TRUE(Meldungen.isEmpty()) << Meldungen.join('\n').toStdString();
}

TEST_F(PointInformation, TabsShowTheirOwnMemo)
{
    auto Window = Open(Di4, QStringLiteral("Di 4"));
    QTabBar *Tabs = Window->tabsPunktInformationen();
    ASSERT_EQ(Tabs->count(), 6);
    EXPECT_EQ(Tabs->tabText(3), QStringLiteral("Erläuterung"));
    // isVisible is false for every child of a hidden window, so the window must be shown before
    // visibility can tell the tabs apart.
    Window->show();
    for (int Tab : {2, 5, 0}) {
        Tabs->setCurrentIndex(Tab);
        // For each chosen tab, exactly one memo is visible: the one with the same index.
        for (int Other = 0; Other < TfmPunktinformationen::TabCount; ++Other)
            EXPECT_EQ(Window->Memo(Other)->isVisible(), Other == Tab) << Tab << " " << Other;
    }
}

TEST_F(PointInformation, IndexesChooseTheTabsThatAreRead)
{
    // Gives the point a stored note first, so that reading the note can be told apart from leaving
    // it empty.
    Exec(QStringLiteral("UPDATE Akupunkturpunkte SET Notiz='Vorsicht' WHERE PunktID=:ID"), {Di4});
    // With indexes {0, 5}, only the first memo and the note are filled; 252 to 254 show memos 1 up
    // to TabNotiz - 1 stay empty.
    auto Window = Open(Di4, QStringLiteral("Di 4"), {0, 5});
    EXPECT_FALSE(Window->Memo(0)->toPlainText().isEmpty());
    for (int Tab = 1; Tab < TfmPunktinformationen::TabNotiz; ++Tab)
        EXPECT_TRUE(Window->Memo(Tab)->toPlainText().isEmpty()) << Tab;
    EXPECT_EQ(Window->Notiz()->toPlainText(), QStringLiteral("Vorsicht"));
    // The query built for the selection ends its column list with Funktion and leaves out
    // Indikation.
    EXPECT_TRUE(Window->ExterneSQL().contains(QStringLiteral(", Funktion FROM")));
    EXPECT_FALSE(Window->ExterneSQL().contains(QStringLiteral("Indikation")));

    // Without the note's tab the note is neither read nor editable.
    auto Ohne = Open(Di4, QStringLiteral("Di 4"), {1});
    EXPECT_TRUE(Ohne->Notiz()->toPlainText().isEmpty());
    EXPECT_TRUE(Ohne->Notiz()->isReadOnly());
    EXPECT_FALSE(Ohne->Memo(1)->toPlainText().isEmpty());
}

// --- Function circles -------------------------------------------------------------

struct CircleCase
{
    const char *Name;
    std::vector<int> TCMIDs;  // the point's links to organ terms
    std::vector<TFunktionskreis> Coloured;
};

// Google Test prints a parameter through this overload, so failure output names the case.
void PrintTo(const CircleCase &Case, std::ostream *Out) { *Out << Case.Name; }

class FunctionCircles : public PointInformation, public ::testing::WithParamInterface<CircleCase>
{
};

// For every function circle, the panel must be shown, and its text black, exactly when the case
// lists that circle.
TEST_P(FunctionCircles, ColourTheOrgansThePointIsLinkedTo)
{
    const CircleCase &Case = GetParam();
    // Clears the point's delivered links first, so its links are exactly the case's list.
    Exec(QStringLiteral("DELETE FROM AkupunkturpunktTCMBegriffe WHERE PunktID=:ID"), {Di4});
    for (int TCMID : Case.TCMIDs)
        Exec(QStringLiteral("INSERT INTO AkupunkturpunktTCMBegriffe (PunktID, TCMBegriffsID) VALUES (:P, :T)"),
             {Di4, TCMID});
    auto Window = Open(Di4, QStringLiteral("Di 4"));
    for (int k = 0; k < FunktionskreisCount; ++k) {
        const auto Kreis = TFunktionskreis(k);
        const bool Expected = std::find(Case.Coloured.begin(), Case.Coloured.end(), Kreis) != Case.Coloured.end();
        EXPECT_EQ(Window->pnlFunktionskreise()->Shown(Kreis), Expected) << k;
        const QColor Text = Window->pnlFunktionskreise()->Panel(Kreis)->palette().color(QPalette::WindowText);
        // Black window text is the colouring; every unlisted circle must have some other text
        // colour.
        EXPECT_EQ(Text == QColor(Qt::black), Expected) << k;
    }
}

// In the last case, term 31 adds no circle, so only fkGallenblase is expected even though two
// links exist.
INSTANTIATE_TEST_SUITE_P(
    Links, FunctionCircles,
    ::testing::Values(CircleCase{"no organ", {}, {}}, CircleCase{"heart and stomach", {30, 55}, {fkHerz, fkMagen}},
                      CircleCase{"all ten", {30, 63, 47, 70, 39, 23, 55, 18, 14, 27},
                                 {fkHerz, fkMilz, fkLunge, fkNiere, fkLeber, fkDuenndarm, fkMagen, fkDickdarm, fkBlase,
                                  fkGallenblase}},
                      CircleCase{"gall bladder and a term of no organ", {27, 31}, {fkGallenblase}}),
    KeloTest::PrintedName());

// --- The note ---------------------------------------------------------------------

// What ends an edit of the note, and must have written it by then.
struct NoteCase
{
    const char *Name;
    // Takes the owning pointer by reference so the "window freed" case can destroy the window
    // itself.
    std::function<void(std::unique_ptr<TfmPunktinformationen> &Window)> End;
};

void PrintTo(const NoteCase &Case, std::ostream *Out) { *Out << Case.Name; }

class NoteStorage : public PointInformation, public ::testing::WithParamInterface<NoteCase>
{
};

TEST_P(NoteStorage, WritesTheNoteWhenTheEditEnds)
{
    // Quotes, a statement separator and a comment: only a bound value keeps them as text.
    const QString Text = QStringLiteral("O'Neil sagt: \"drücken\"; DROP TABLE Akupunkturpunkte; --\nzweite Zeile");
    // The catalog as delivered: the statement in the note must leave every row of it.
    const int Punkte = Ints(QStringLiteral("SELECT COUNT(*) FROM Akupunkturpunkte")).value(0);
    // Makes sure the delivered catalog is really there, so an unchanged count at 334 shows that no
    // row was lost.
    ASSERT_GT(Punkte, 400);
    auto Window = Open(Di4, QStringLiteral("Di 4"));
    Type(*Window, Text);
    EXPECT_TRUE(Window->NotizGeaendert());
    // Typing alone stores nothing; the stored value stays NULL until one of the case's ending
    // events.
    EXPECT_EQ(StoredNotiz(Di4), QStringLiteral("<null>")) << "nothing is written while typing goes on";
    GetParam().End(Window);
    // The stored note must equal the typed text character for character, quotes, semicolon,
    // comment marks and newline included.
    EXPECT_EQ(StoredNotiz(Di4), Text);
    EXPECT_EQ(Ints(QStringLiteral("SELECT COUNT(*) FROM Akupunkturpunkte")).value(0), Punkte);
    EXPECT_EQ(StoredNotiz(Le3), QStringLiteral("<null>")) << "no other point got the note";
    EXPECT_TRUE(Meldungen.isEmpty()) << Meldungen.join('\n').toStdString();

    // Opened again, the window shows the note.
    auto Wieder = Open(Di4, QStringLiteral("Di 4"));
    EXPECT_EQ(Wieder->Notiz()->toPlainText(), Text);
    // A freshly opened window does not count the loaded note as changed, so opening alone never
    // writes it back.
    EXPECT_FALSE(Wieder->NotizGeaendert());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, NoteStorage,
    ::testing::Values(
        NoteCase{"another point shown",
                 [](std::unique_ptr<TfmPunktinformationen> &W) { W->ShowPunkt(Le3, QStringLiteral("Le 3")); }},
        NoteCase{"another tab", [](std::unique_ptr<TfmPunktinformationen> &W) {
                     // Leaving the note tab for tab 0 ends the edit.
                     W->tabsPunktInformationen()->setCurrentIndex(0);
                 }},
        NoteCase{"focus leaves the memo",
                 [](std::unique_ptr<TfmPunktinformationen> &W) {
                     QFocusEvent Out(QEvent::FocusOut, Qt::TabFocusReason);
                     // The focus-out event is sent straight to the memo, so no real keyboard focus
                     // is needed.
                     QApplication::sendEvent(W->Notiz(), &Out);
                 }},
        NoteCase{"typing pauses",
                 [](std::unique_ptr<TfmPunktinformationen> &W) {
                     // The pause timer's own slot, without waiting for the clock.
                     auto *Timer = W->findChild<QTimer *>(QStringLiteral("tmrNotiz"));
                     ASSERT_NE(Timer, nullptr);
                     // Typing must have started the pause timer; if it were idle, no write would
                     // be due.
                     ASSERT_TRUE(Timer->isActive());
                     QTimerEvent Due(Timer->timerId());
                     // A timer event carrying the timer's own ID makes QTimer emit timeout, just
                     // as the clock would.
                     QApplication::sendEvent(Timer, &Due);
                 }},
        NoteCase{"window closed",
                 [](std::unique_ptr<TfmPunktinformationen> &W) {
                     W->show();
                     // The window is shown first so that close acts on a visible window.
                     W->close();
                 }},
        NoteCase{"window freed", [](std::unique_ptr<TfmPunktinformationen> &W) { W.reset(); }}),
    KeloTest::PrintedName());

// Each point keeps its own note across switches: switching away saves the current note, and
// switching back loads that point's stored note.
TEST_F(PointInformation, NoteOfTheFirstPointStaysWithIt)
{
    auto Window = Open(Di4, QStringLiteral("Di 4"));
    Type(*Window, QStringLiteral("für Hegu"));
    Window->ShowPunkt(Le3, QStringLiteral("Le 3"));
    // Le 3 has no stored note, so the memo empties when Le 3 is shown.
    EXPECT_TRUE(Window->Notiz()->toPlainText().isEmpty());
    Type(*Window, QStringLiteral("für Taichong"));
    Window->ShowPunkt(Di4, QStringLiteral("Di 4"));
    EXPECT_EQ(Window->Notiz()->toPlainText(), QStringLiteral("für Hegu"));
    EXPECT_EQ(StoredNotiz(Le3), QStringLiteral("für Taichong"));
    // Emptying a note removes it.
    Type(*Window, QString());
    Window->ShowPunkt(Le3, QStringLiteral("Le 3"));
    EXPECT_EQ(StoredNotiz(Di4), QStringLiteral("<null>"));
}

TEST_F(PointInformation, ShowingAPointWritesNothing)
{
    auto Window = Open(Di4, QStringLiteral("Di 4"));
    Window->ShowPunkt(Le3, QStringLiteral("Le 3"));
    Window.reset();
    // Counts every non-NULL note in the table, which presumes the delivered data stores none.
    EXPECT_EQ(Ints(QStringLiteral("SELECT COUNT(*) FROM Akupunkturpunkte WHERE Notiz IS NOT NULL")).value(0), 0);
}

TEST_F(PointInformation, ANoteThatCannotBeWrittenIsReportedAndKept)
{
    auto Window = Open(Di4, QStringLiteral("Di 4"));
    // The point's row went away behind the window's back.
    Exec(QStringLiteral("DELETE FROM Akupunkturpunkte WHERE PunktID=:ID"), {Di4});
    Type(*Window, QStringLiteral("wichtig"));
    // SaveNotiz reports the failure through its result and through exactly one message naming the
    // point's context.
    EXPECT_FALSE(Window->SaveNotiz());
    ASSERT_EQ(Meldungen.size(), 1);
    EXPECT_TRUE(Meldungen[0].contains(QStringLiteral("konnte nicht gespeichert werden"))) << Meldungen[0].toStdString();
    EXPECT_TRUE(Meldungen[0].contains(QStringLiteral("Di 4")));
    EXPECT_EQ(Window->Notiz()->toPlainText(), QStringLiteral("wichtig"));
    // The text and the changed flag are both kept, so a later save can still write the note.
    EXPECT_TRUE(Window->NotizGeaendert());
}

TEST_F(PointInformation, FloatingWindowStaysOnTopAndNamesThePoint)
{
    QWidget Owner;
    // QPointer turns null when the window is destroyed, which lets 423 observe the deletion.
    QPointer<TfmPunktinformationen> Window = new TfmPunktinformationen(&Owner);
    EXPECT_TRUE(Window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Aggregate initialisation fills ID and Context only.
    TInformationenData Data{Di4, QStringLiteral("Di 4")};
    SendMessage(Window, WM_DATAMESSAGE, MakeWParam(MK_INFORMATIONENDATA, MA_SHOW), RecordParam(&Data));
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Punktinformationen: Di 4"));
    Window->show();
    Window->close();
    // Closing destroys the window through a deferred delete; flushing DeferredDelete events makes
    // that happen before the check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Window.isNull()) << "closing frees the window";
}

TEST_F(PointInformation, PointTreesOpenItThroughTheRegistry)
{
    // Registers the window's factory under CW_PUNKTINFORMATIONEN, which OpenCatalogWindow looks
    // up.
    TfmPunktinformationen::Register();
    QWidget Owner;
    TInformationenData Data{Le3, QStringLiteral("Le 3")};
    QPointer<QWidget> Window = OpenCatalogWindow(&Owner, CW_PUNKTINFORMATIONEN, MK_INFORMATIONENDATA, RecordParam(&Data));
    // Unregisters right away, so the registration does not carry over into later tests.
    RegisterCatalogWindow(CW_PUNKTINFORMATIONEN, nullptr);
    auto *Info = qobject_cast<TfmPunktinformationen *>(Window.data());
    ASSERT_NE(Info, nullptr);
    EXPECT_EQ(Info->PunktID(), Le3);
    EXPECT_TRUE(Info->Name()->toPlainText().startsWith(QStringLiteral("Taichong")));
    // The window is freed explicitly before the stack-held Owner goes away.
    delete Window.data();
}

} // namespace
