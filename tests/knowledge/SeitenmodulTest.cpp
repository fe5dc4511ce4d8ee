#include "WissenFixture.h"

#include "core/MessageDialog.h"
#include "framework/Bilder.h"
#include "framework/KeloBaumbreite.h"
#include "framework/KeloItemData.h"
#include "framework/KeloToolWindows.h"
#include "framework/KeloVarAVLTree.h"
#include "knowledge/Hilfe.h"
#include "knowledge/Theorie.h"
#include "tests/support/Anzeigegroesse.h"
#include "tests/support/CaseNames.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSplitter>
#include <QStyle>
#include <QPointer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <ostream>

namespace {

// --- theory and help --------------------------------------------------------------------------

// Records what a window opened through the registry was told.
struct TOpened
{
    int Key = 0;
    int ID = -1;
    QString Context;
};

class TRecorder : public TKeloForm
{
public:
    TRecorder(QWidget *Owner, TOpened &Into) : TKeloForm(Owner), FInto(Into) {}
    LRESULT WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam) override
    {
        if (Msg == WM_DATAMESSAGE && MessageAction(WParam) == MA_SHOW) {
            FInto.Key = MessageKey(WParam);
            FInto.ID = ParamRecord<TInformationenData>(LParam)->ID;
            FInto.Context = ParamRecord<TInformationenData>(LParam)->Context;
        }
        return 1;
    }

private:
    TOpened &FInto;
};

TEST_F(Wissen, TheTheoryOffersTheFourBooksAndFollowsItsPages)
{
    TfmTheorie Theorie;
    QTreeWidget *Tree = Theorie.Verzeichnis();
    ASSERT_EQ(Tree->topLevelItemCount(), 4);
    for (int I = 0; I < 4; ++I)
        EXPECT_EQ(ItemDataKey(Tree->topLevelItem(I)).value_or(0), TfmTheorie::Buecher[I]);
    // The first node shows its page at creation.
    TfmSeitenfenster *Page = Theorie.PageWindow();
    EXPECT_EQ(Page->CurrentKey(), 2);
    EXPECT_TRUE(Page->Browser()->source().toLocalFile().endsWith(QStringLiteral("TCM-Theorie/Grundlagen/Uebersicht.html")))
        << Page->Browser()->source().toString().toStdString();

    // The navigator's notification opens a book.
    SendMessage(&Theorie, WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY), 411);
    EXPECT_EQ(Theorie.SelectedKey(), 411);
    EXPECT_EQ(Page->CurrentKey(), 411);
    EXPECT_FALSE(Page->Browser()->toPlainText().isEmpty());

    // A link to another page moves the contents tree along.
    Theorie.SelectNode(3);
    Page->LinkClicked(QUrl(QStringLiteral("Qi.html")));
    EXPECT_EQ(Page->CurrentKey(), 5);
    EXPECT_EQ(Theorie.SelectedKey(), 5);
    EXPECT_TRUE(Page->tbtnRueckwaerts->isEnabled());
    Page->Browser()->backward();
    EXPECT_EQ(Theorie.SelectedKey(), 3);

    // The navigator steps through the outline.
    Page->Navigate(2);
    EXPECT_EQ(Theorie.SelectedKey(), 4);
    Page->Navigate(3);
    EXPECT_EQ(Theorie.SelectedKey(), Page->Liste().Seiten().back().Key);

    // A key without a page keeps the page shown.
    SendMessage(Page, WM_DATAMESSAGE, MakeWParam(MK_THEORIESEITE, MA_SHOW), 99999);
    EXPECT_EQ(Page->CurrentKey(), Page->Liste().Seiten().back().Key);
}

TEST_F(Wissen, TheoryLinksOpenTheTermAndPointWindowsAndAskBeforeTheBrowser)
{
    TOpened Opened;
    RegisterCatalogWindow(MK_INFORMATIONENDATA, [&Opened](QWidget *Owner) -> QWidget * {
        return new TRecorder(Owner, Opened);
    });
    RegisterCatalogWindow(CW_PUNKTINFORMATIONEN, [&Opened](QWidget *Owner) -> QWidget * {
        auto *Window = new TRecorder(Owner, Opened);
        Window->setObjectName(QStringLiteral("Punkt"));
        return Window;
    });
    TfmTheorie Theorie;
    TfmSeitenfenster *Page = Theorie.PageWindow();
    const QUrl Before = Page->Browser()->source();

    Page->LinkClicked(QUrl(QStringLiteral("tcm:Leber-Qi-Stagnation")));
    EXPECT_EQ(Opened.Key, MK_INFORMATIONENDATA);
    EXPECT_EQ(Opened.ID, TermID(QStringLiteral("Leber-Qi-Stagnation")));
    EXPECT_EQ(Opened.Context, QStringLiteral("Leber-Qi-Stagnation"));

    Opened = {};
    Page->LinkClicked(QUrl(QStringLiteral("punkt:Ma%2036")));
    const int Ma36 = Number(Daten.ADOCKeloLng(),
                            QStringLiteral("SELECT PunktID FROM Akupunkturpunktangaben WHERE Kodierung='Ma 36'"));
    ASSERT_GT(Ma36, 0);
    EXPECT_EQ(Opened.ID, Ma36);
    EXPECT_EQ(Opened.Context, QStringLiteral("Ma 36"));
    QWidget *PointWindow = nullptr;
    for (QWidget *W : QApplication::topLevelWidgets())
        if (W->objectName() == QStringLiteral("Punkt"))
            PointWindow = W;
    EXPECT_NE(PointWindow, nullptr) << "the point link opens the point information, not the TCM one";

    // The original form never navigates the browser.
    Opened = {};
    Page->LinkClicked(QUrl(QStringLiteral("file:///C:/Kelo/KeloLng.mdb/Leber-Qi-Stagnation")));
    EXPECT_EQ(Opened.ID, TermID(QStringLiteral("Leber-Qi-Stagnation")));
    EXPECT_EQ(Page->Browser()->source(), Before);

    // An address outside: asked first; "Nein" opens nothing, "Ja" the browser.
    int Asked = 0;
    int Answer = mrNo;
    const TMessageDialogHandler Previous =
        SetMessageDialogHandler([&](const QString &, TMsgDlgType, TMsgDlgButtons, int) { ++Asked; return Answer; });
    QList<QUrl> Browsed;
    TfmSeitenfenster::SetUrlOpener([&Browsed](const QUrl &Url) { Browsed << Url; return true; });
    Page->LinkClicked(QUrl(QStringLiteral("https://www.who.int/")));
    EXPECT_EQ(Asked, 1);
    EXPECT_TRUE(Browsed.isEmpty());
    Answer = mrYes;
    Page->LinkClicked(QUrl(QStringLiteral("https://www.who.int/")));
    EXPECT_EQ(Asked, 2);
    EXPECT_EQ(Browsed, QList<QUrl>{QUrl(QStringLiteral("https://www.who.int/"))});
    EXPECT_EQ(Page->Browser()->source(), Before);
    TfmSeitenfenster::SetUrlOpener(nullptr);
    SetMessageDialogHandler(Previous);
    for (QWidget *W : QApplication::topLevelWidgets())
        if (dynamic_cast<TRecorder *>(W))
            delete W;
}

TEST_F(Wissen, ContextHelpShowsThePageOfTheContextOrTheFirstPage)
{
    QPointer<TfmKeloHilfe> Help = new TfmKeloHilfe(nullptr);
    EXPECT_TRUE(Help->Floating());
    SendMessage(Help, WM_DATAMESSAGE, MakeWParam(MK_GLIEDERUNGSKNOTEN, MA_SHOW), 241);
    EXPECT_EQ(Help->CurrentKey(), 241);
    EXPECT_TRUE(Help->Browser()->toPlainText().contains(QStringLiteral("TCM-Informationen")));
    SendMessage(Help, WM_DATAMESSAGE, MakeWParam(MK_GLIEDERUNGSKNOTEN, MA_SHOW), 77777);
    EXPECT_EQ(Help->CurrentKey(), 1);
    THilfeData Data{236, QStringLiteral("Theorie")};
    SendMessage(Help, WM_DATAMESSAGE, MakeWParam(MK_HILFEDATA, MA_SHOW), RecordParam(&Data));
    EXPECT_EQ(Help->CurrentKey(), 236);
    EXPECT_EQ(Help->windowTitle(), QStringLiteral("Kelo-Hilfe: Theorie"));
    Help->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Help.isNull()) << "a context help window frees itself when closed";
}

TEST_F(Wissen, TheFullTextSearchFindsTheoryAndHelpPagesAndOpensTheHit)
{
    TSeitenVolltext::Instanz().Verwerfen();
    TfmHilfe Hilfe;
    const std::vector<TVolltextTreffer> Treffer = Hilfe.Volltextsuche(QStringLiteral("uebelkeit"));
    ASSERT_FALSE(Treffer.empty());
    EXPECT_EQ(Hilfe.lvTreffer->topLevelItemCount(), static_cast<int>(Treffer.size()));
    for (const TVolltextTreffer &T : Treffer)
        EXPECT_TRUE(VolltextFaltung(T.Wort).startsWith(QStringLiteral("ubelkeit"))) << T.Wort.toStdString();
    // A help page: opened in the module itself at the hit.
    std::vector<TVolltextTreffer> Hilfeseiten = Hilfe.Volltextsuche(QStringLiteral("Lesezeichen"));
    auto It = std::find_if(Hilfeseiten.begin(), Hilfeseiten.end(),
                           [](const TVolltextTreffer &T) { return T.Buch == TSeitenVolltext::BuchHilfe; });
    ASSERT_NE(It, Hilfeseiten.end());
    Hilfe.OpenHit(*It);
    EXPECT_EQ(Hilfe.SelectedKey(), It->Key);
    EXPECT_EQ(Hilfe.PageWindow()->Browser()->textCursor().selectedText(), It->Wort);
}

// The point size of the first paragraph of body text.
double Textgroesse(const QTextBrowser &Seite)
{
    for (QTextBlock Block = Seite.document()->begin(); Block.isValid(); Block = Block.next())
        if (Block.blockFormat().headingLevel() == 0 && !Block.text().trimmed().isEmpty())
            return Block.begin().fragment().charFormat().fontPointSize();
    return 0;
}

// The pages give their sizes in points for the small display size: the body
// text (10 points there) grows with the application font of the display size
// (8, 11, 14 points), when the window opens and when the size changes while
// it is open.
class Seitenschrift : public Wissen, public ::testing::WithParamInterface<int>
{
protected:
    void TearDown() override
    {
        QApplication::setFont(FVorher);
        Wissen::TearDown();
    }
    static void Schrift(int Punkte)
    {
        QFont Font = QApplication::font();
        Font.setPointSize(Punkte);
        QApplication::setFont(Font);
        QApplication::processEvents();
    }
    QFont FVorher = QApplication::font();
};

TEST_P(Seitenschrift, TheBodyTextGrowsWithTheDisplaySize)
{
    const int Punkte = GetParam();
    Schrift(Punkte);
    TfmTheorie Theorie;
    QTextBrowser *Seite = Theorie.PageWindow()->Browser();
    ASSERT_FALSE(Seite->document()->isEmpty());
    EXPECT_NEAR(Textgroesse(*Seite), 10.0 * Punkte / 8.0, 0.1);
    // Back to the small size while the page is open.
    Schrift(8);
    EXPECT_NEAR(Textgroesse(*Seite), 10.0, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Anzeigegroessen, Seitenschrift, ::testing::Values(8, 11, 14),
                         [](const ::testing::TestParamInfo<int> &Info) {
                             return std::string(Info.param == 8 ? "Klein" : Info.param == 11 ? "Mittel" : "Gross");
                         });

// The contents side of the theory in every display size: in a wide window
// the books and their chapters stand on one line each and the full-text
// hint shows whole; in a narrow one the page keeps two thirds and the hint
// is there as a tip; a width the user dragged stays when the window grows.
class TheorieSeitenbreite : public Wissen, public ::testing::WithParamInterface<int>
{
protected:
    void TearDown() override
    {
        Anzeige.Zurueck();
        Wissen::TearDown();
    }
    static void Warten()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    static QSplitter *Teilung(TfmTheorie &Theorie)
    {
        for (QSplitter *S : Theorie.findChildren<QSplitter *>())
            if (S->orientation() == Qt::Horizontal && S->isAncestorOf(Theorie.Verzeichnis()))
                return S;
        return nullptr;
    }
    static int Hinweisplatz(const QLineEdit *Feld)
    {
        QStyle *Stil = Feld->style();
        return Feld->fontMetrics().horizontalAdvance(Feld->placeholderText()) +
               2 * Stil->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Feld) + 4 +
               Stil->pixelMetric(QStyle::PM_LineEditIconSize, nullptr, Feld) + 6 +
               Stil->pixelMetric(QStyle::PM_LineEditIconMargin, nullptr, Feld);
    }
    KeloTest::Anzeigegroesse Anzeige;
};

TEST_P(TheorieSeitenbreite, ChaptersOnOneLineAndTheWholeHintWhereTheWindowIsWide)
{
    TfmTheorie Theorie;
    Theorie.resize(820, 560);
    Theorie.show();
    Anzeige.WaehleKomponenten(GetParam());
    Theorie.resize(1900, 1000);
    // One round of events, as before the window is first painted at its new width.
    QApplication::processEvents();
    QTreeWidget *Baum = Theorie.Verzeichnis();
    QSplitter *Splitter = Teilung(Theorie);
    ASSERT_NE(Splitter, nullptr);
    ASSERT_GT(Baum->topLevelItemCount(), 0);
    for (int Buch = 0; Buch < Baum->topLevelItemCount(); ++Buch) {
        const QTreeWidgetItem *Knoten = Baum->topLevelItem(Buch);
        EXPECT_GE(Baum->width(), KeloBaumbreite::Breite(Baum, Knoten->text(0), 0)) << Knoten->text(0).toStdString();
        for (int Kapitel = 0; Kapitel < Knoten->childCount(); ++Kapitel) {
            const QString Titel = Knoten->child(Kapitel)->text(0);
            EXPECT_GE(Baum->width(), KeloBaumbreite::Breite(Baum, Titel, 1)) << Titel.toStdString();
        }
    }
    EXPECT_GE(Theorie.edtVolltext->width(), Hinweisplatz(Theorie.edtVolltext));
    EXPECT_GE(Splitter->sizes().at(1), 2 * Splitter->sizes().at(0)) << "the page keeps two thirds";

    // Narrow: the page keeps its two thirds, the hint is read as a tip.
    Theorie.resize(820, 560);
    Warten();
    EXPECT_LE(Splitter->sizes().at(0),
              std::max(Splitter->widget(0)->minimumSizeHint().width(), Splitter->width() / 3));
    EXPECT_EQ(Theorie.edtVolltext->toolTip(), Theorie.edtVolltext->placeholderText());

    // The user narrows the side by its divider in the wide window: a new
    // window size keeps that width.
    Theorie.resize(1900, 1000);
    Warten();
    QSplitterHandle *Griff = Splitter->handle(1);
    const int Vorher = Splitter->sizes().at(0);
    // The handle's events as a drag delivers them (it follows the global position).
    const auto Maus = [Griff](QEvent::Type Art, const QPoint &Ort, Qt::MouseButtons Knoepfe) {
        QMouseEvent Ereignis(Art, QPointF(Ort), QPointF(Griff->mapToGlobal(Ort)), Qt::LeftButton, Knoepfe,
                             Qt::NoModifier);
        QApplication::sendEvent(Griff, &Ereignis);
    };
    const QPoint Mitte = Griff->rect().center();
    Maus(QEvent::MouseButtonPress, Mitte, Qt::LeftButton);
    Maus(QEvent::MouseMove, Mitte - QPoint(30, 0), Qt::LeftButton);
    Maus(QEvent::MouseButtonRelease, Mitte - QPoint(30, 0), Qt::NoButton);
    Warten();
    const int Gezogen = Splitter->sizes().at(0);
    ASSERT_LT(Gezogen, Vorher) << "the drag did not move the divider";
    Theorie.resize(1500, 900);
    Warten();
    EXPECT_EQ(Splitter->sizes().at(0), Gezogen);
}

INSTANTIATE_TEST_SUITE_P(Anzeigegroessen, TheorieSeitenbreite, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int> &Info) {
                             return std::string(Info.param == 1 ? "Klein" : Info.param == 2 ? "Mittel" : "Gross");
                         });

// The help page after A+ or A− and then a display size: the size applies to
// it again, exactly as to a help page opened anew at that size, and the
// steps taken before are gone.
struct THilfeSchriftFall
{
    const char *Name;
    int Vorher;  // display size at which the page opens (1 Klein … 3 Groß)
    int Klicks;  // on A+ (positive) or A− (negative)
    int Nachher; // display size chosen then
};

void PrintTo(const THilfeSchriftFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class HilfeSchrift : public Wissen, public ::testing::WithParamInterface<THilfeSchriftFall>
{
protected:
    void SetUp() override
    {
        Wissen::SetUp();
        SetPlacementSettingsFile(Ordner.filePath(QStringLiteral("Platzierung.ini")));
        Anzeige.Anlegen();
    }
    void TearDown() override
    {
        Anzeige.Zurueck();
        SetPlacementSettingsFile(QString());
        Wissen::TearDown();
    }
    // As the main window does it: the application first, then every window is told.
    void Waehle(int Komponenten, const QList<QWidget *> &Offen)
    {
        Anzeige.WaehleKomponenten(Komponenten);
        for (QWidget *W : Offen)
            SendMessage(W, WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY), NC_DISPLAYCHANGED);
        QApplication::processEvents();
    }
    static std::unique_ptr<TfmKeloHilfe> Hilfeseite()
    {
        auto Hilfe = std::make_unique<TfmKeloHilfe>(nullptr);
        Hilfe->setAttribute(Qt::WA_DeleteOnClose, false);
        SendMessage(Hilfe.get(), WM_DATAMESSAGE, MakeWParam(MK_GLIEDERUNGSKNOTEN, MA_SHOW), 241);
        Hilfe->show();
        QApplication::processEvents();
        return Hilfe;
    }

    QTemporaryDir Ordner;
    KeloTest::Anzeigegroesse Anzeige;
    std::unique_ptr<TBilderModule> &Bilder = Anzeige.Bilder;
};

TEST_P(HilfeSchrift, ADisplaySizeChosenAfterAZoomAppliesToTheHelpPageAgain)
{
    const THilfeSchriftFall &Fall = GetParam();
    Waehle(Fall.Vorher, {});
    const auto Hilfe = Hilfeseite();
    QTextBrowser *Seite = Hilfe->Browser();
    const qreal Anfang = Seite->font().pointSizeF();
    EXPECT_EQ(Anfang, QApplication::font().pointSizeF()) << "a page opens in the display size's font";
    QToolButton *Knopf = Fall.Klicks > 0 ? Hilfe->tbtnGroesser : Hilfe->tbtnKleiner;
    for (int I = 0; I < std::abs(Fall.Klicks); ++I)
        QTest::mouseClick(Knopf, Qt::LeftButton);
    EXPECT_EQ(Seite->font().pointSizeF(), Anfang + Fall.Klicks) << "A+ and A- take one point per click";

    Waehle(Fall.Nachher, {Hilfe.get()});
    const auto Neu = Hilfeseite();
    EXPECT_EQ(Seite->font().pointSizeF(), Neu->Browser()->font().pointSizeF());
    EXPECT_EQ(Seite->font().pointSizeF(), QApplication::font().pointSizeF());
    EXPECT_NEAR(Textgroesse(*Seite), Textgroesse(*Neu->Browser()), 0.05) << "the page's text in the new size";
    // And A+ goes on from the new size.
    QTest::mouseClick(Hilfe->tbtnGroesser, Qt::LeftButton);
    EXPECT_EQ(Seite->font().pointSizeF(), QApplication::font().pointSizeF() + 1);
}

// The context help's window opens at its design size times the display
// size's magnification, and follows a change of the size while open.
TEST_P(HilfeSchrift, TheHelpWindowGrowsWithTheDisplaySize)
{
    const THilfeSchriftFall &Fall = GetParam();
    Waehle(Fall.Vorher, {});
    const auto Hilfe = Hilfeseite();
    EXPECT_GE(Hilfe->width(), KeloToolWindows::ScaledSize({560, 460}, Bilder->Magnification()).width());
    EXPECT_GE(Hilfe->height(), KeloToolWindows::ScaledSize({560, 460}, Bilder->Magnification()).height());
    const double Vorher = Bilder->Magnification();
    const QSize Gegeben = Hilfe->size();
    Waehle(Fall.Nachher, {Hilfe.get()});
    QApplication::processEvents();
    const double Verhaeltnis = Bilder->Magnification() / Vorher;
    EXPECT_NEAR(Hilfe->width(), Gegeben.width() * Verhaeltnis, 1.0);
    EXPECT_NEAR(Hilfe->height(), Gegeben.height() * Verhaeltnis, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, HilfeSchrift,
    ::testing::Values(THilfeSchriftFall{"KleinTwiceAPlusThenGross", 1, 2, 3},
                      THilfeSchriftFall{"GrossOnceAMinusThenKlein", 3, -1, 1},
                      THilfeSchriftFall{"KleinOnceAPlusThenMittel", 1, 1, 2},
                      THilfeSchriftFall{"MittelThreeTimesAPlusThenMittelAgain", 2, 3, 2}),
    KeloTest::PrintedName());

struct TSkalierFall
{
    const char *Name;
    const char *Html;
    double Faktor;
    const char *Erwartet;
};

void PrintTo(const TSkalierFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class SeitenschriftSkalieren : public ::testing::TestWithParam<TSkalierFall>
{
};

TEST_P(SeitenschriftSkalieren, MultipliesEveryPointSizeAndLeavesTheRest)
{
    const TSkalierFall &Fall = GetParam();
    EXPECT_EQ(SeitenschriftSkaliert(QString::fromUtf8(Fall.Html), Fall.Faktor), QString::fromUtf8(Fall.Erwartet));
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, SeitenschriftSkalieren,
    ::testing::Values(
        TSkalierFall{"EverySizeOfTheStyle", "body { font-size: 10pt; } h1 { font-size:16pt }", 1.75,
                     "body { font-size: 17.5pt; } h1 { font-size:28.0pt }"},
        TSkalierFall{"DecimalsAndCapitals", "<p style=\"FONT-SIZE: 9.5pt\">Qi</p>", 2.0,
                     "<p style=\"FONT-SIZE: 19.0pt\">Qi</p>"},
        TSkalierFall{"PixelsAndTextStayAsTheyAre", "p { font-size: 12px } <p>font-size: 10 pt</p>", 1.5,
                     "p { font-size: 12px } <p>font-size: 10 pt</p>"},
        TSkalierFall{"TheSmallSizeChangesNothing", "body { font-size: 10pt; }", 1.0, "body { font-size: 10pt; }"}),
    [](const ::testing::TestParamInfo<TSkalierFall> &Info) { return std::string(Info.param.Name); });

} // namespace
