// A host form's splitter without a stored position: the tree on its left
// shows the entries whole in every display size, not just in the small one.

#include "DemoHostForm.h"

#include "framework/Bilder.h"
#include "framework/KeloAnzeige.h"
#include "tests/support/Anzeigegroesse.h"
#include "tests/support/CaseNames.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

struct TGroesse
{
    int Komponenten;
};

void PrintTo(const TGroesse &Fall, std::ostream *Out)
{
    static const char *Namen[] = {"", "Klein", "Mittel", "Gross"};
    *Out << Namen[Fall.Komponenten];
}

class SplitterBreite : public ::testing::TestWithParam<TGroesse>
{
protected:
    void SetUp() override
    {
        SetPlacementSettingsFile(Dir.filePath(QStringLiteral("Platzierung.ini")));
        Anzeige.Anlegen();
    }
    void TearDown() override
    {
        Anzeige.Zurueck();
        SetPlacementSettingsFile(QString());
    }

    QTemporaryDir Dir;
    KeloTest::Anzeigegroesse Anzeige;
    std::unique_ptr<TBilderModule> &Bilder = Anzeige.Bilder;

    static std::unique_ptr<TDemoHostForm> Gezeigt()
    {
        auto Host = std::make_unique<TDemoHostForm>();
        Host->setAttribute(Qt::WA_DeleteOnClose, false);
        Host->resize(1200, 700);
        Host->show();
        QApplication::processEvents();
        return Host;
    }

    // The entries the tour showed cut in the large size, a patient and a
    // chapter of the theory, each one level below a group: whole in the tree.
    static void EintraegeGanz(TDemoHostForm &Host, const char *Wann)
    {
        QTreeWidget *Baum = Host.Tree;
        const QStringList Texte{QStringLiteral("Albrecht, Friederike"), QStringLiteral("Grundlagen der Diagnostik")};
        auto *Gruppe = new QTreeWidgetItem(Baum, {QStringLiteral("A")});
        for (const QString &Text : Texte)
            new QTreeWidgetItem(Gruppe, {Text});
        Gruppe->setExpanded(true);
        QApplication::processEvents();
        // Room for the text: the tree's visible width less two indentation
        // steps (the group's and the entry's), the icon and the item's margins.
        const int Rand = 2 * (Baum->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Baum) + 1);
        const int Platz = Baum->viewport()->width() - 2 * Baum->indentation() - Baum->iconSize().width() - Rand;
        const QFontMetrics Metrik(Baum->font());
        for (const QString &Text : Texte)
            EXPECT_GE(Platz, Metrik.horizontalAdvance(Text))
                << Wann << ": " << Text.toStdString() << " is elided: panel " << Host.ControlPanel->width()
                << " px, font " << Baum->font().pointSize() << " pt";
    }
};

TEST_P(SplitterBreite, TreeEntriesFitTheDefaultPanelInAWindowOpenedInTheSize)
{
    Bilder->SetDimension(static_cast<TDimension>(GetParam().Komponenten - 1));
    KeloAnzeige::Anwenden(*Bilder);
    auto Host = Gezeigt();
    EintraegeGanz(*Host, "opened in the size");
    // The small size keeps the panel of its design.
    if (GetParam().Komponenten == 1) {
        EXPECT_EQ(GetSplitterPosition(Host->Splitter), 205);
    }
}

TEST_P(SplitterBreite, TreeEntriesFitAfterTheSizeIsChosenWithTheWindowOpen)
{
    KeloAnzeige::Anwenden(*Bilder);
    auto Host = Gezeigt();
    ASSERT_EQ(GetSplitterPosition(Host->Splitter), 205);
    Bilder->SetDimension(static_cast<TDimension>(GetParam().Komponenten - 1));
    KeloAnzeige::Anwenden(*Bilder);
    QApplication::processEvents();
    EintraegeGanz(*Host, "size chosen while open");
    // And back: the small size's panel again.
    Bilder->SetDimension(dn16x16);
    KeloAnzeige::Anwenden(*Bilder);
    QApplication::processEvents();
    EXPECT_NEAR(GetSplitterPosition(Host->Splitter), 205, 2);
}

INSTANTIATE_TEST_SUITE_P(Groessen, SplitterBreite, ::testing::Values(TGroesse{1}, TGroesse{2}, TGroesse{3}),
                         KeloTest::PrintedName());

} // namespace
