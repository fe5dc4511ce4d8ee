/*
 * Tests the drop target that TAblageZiel::Einrichten installs on a tree with two callbacks: one
 * that says whether the window can take the drag, and one that takes the drop. For each drag event
 * type, a case checks how often the first callback is asked, whether the event ends accepted,
 * whether the drop callback runs, and that the tree's own drop handling never runs.
 */
#include "framework/KeloAblage.h"
#include "tests/support/CaseNames.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A tree that would move its own items on a drop: the drop target must never
// let it.
class TEigeneAblage : public QTreeWidget
{
public:
    // Counts calls to the tree's own drop handling; every case expects zero.
    int EigeneAblagen = 0;

protected:
    void dropEvent(QDropEvent *Event) override
    {
        ++EigeneAblagen;
        QTreeWidget::dropEvent(Event);
    }
};

struct AblageFall
{
    const char *Name;
    // The event under test: enter, move or drop.
    QEvent::Type Art;
    // The answer the first callback gives for the event under test.
    bool Moeglich;
    // The acceptance the event must end with.
    bool Angenommen;
    // How many times the drop callback must run.
    int Ablagen;
};

void PrintTo(const AblageFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class AblageZiel : public ::testing::TestWithParam<AblageFall>
{
};

TEST_P(AblageZiel, AsksTheWindowAndDropsOnlyWhatItTakes)
{
    const AblageFall &Fall = GetParam();
    TEigeneAblage Baum;
    int Gefragt = 0;
    int Abgelegt = 0;
    TAblageZiel::Einrichten(
        &Baum,
        [&](QObject *) {
            // Qt delivers moves and the drop only to a widget that took the
            // enter; the case's answer holds from the event under test on.
            ++Gefragt;
            return Fall.Art == QEvent::DragEnter || Gefragt > 1 ? Fall.Moeglich : true;
        },
        [&](QObject *) { ++Abgelegt; });
    // Installing the target turns on drops for the tree's viewport, where Qt delivers drag events.
    EXPECT_TRUE(Baum.viewport()->acceptDrops());

    QMimeData Daten;
    Daten.setText(QStringLiteral("Husten"));
    const QPoint Innen(5, 5);
    std::unique_ptr<QDropEvent> Ereignis;
    // For a move or a drop, an enter is sent first and must be taken, since the callback answers
    // true on its first call in these cases.
    if (Fall.Art != QEvent::DragEnter) {
        QDragEnterEvent Eintritt(Innen, Qt::CopyAction, &Daten, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Baum.viewport(), &Eintritt);
        ASSERT_TRUE(Eintritt.isAccepted());
    }
    if (Fall.Art == QEvent::DragEnter)
        Ereignis = std::make_unique<QDragEnterEvent>(Innen, Qt::CopyAction, &Daten, Qt::LeftButton, Qt::NoModifier);
    else if (Fall.Art == QEvent::DragMove)
        Ereignis = std::make_unique<QDragMoveEvent>(Innen, Qt::CopyAction, &Daten, Qt::LeftButton, Qt::NoModifier);
    else
        Ereignis = std::make_unique<QDropEvent>(QPointF(Innen), Qt::CopyAction, &Daten, Qt::LeftButton, Qt::NoModifier);
    // The event starts with the opposite of the expected acceptance, so the check below only
    // passes if the target set it.
    Ereignis->setAccepted(!Fall.Angenommen);
    QCoreApplication::sendEvent(Baum.viewport(), Ereignis.get());

    // Asked once for an enter alone, twice when an enter went before.
    EXPECT_EQ(Gefragt, Fall.Art == QEvent::DragEnter ? 1 : 2);
    EXPECT_EQ(Ereignis->isAccepted(), Fall.Angenommen);
    EXPECT_EQ(Abgelegt, Fall.Ablagen);
    EXPECT_EQ(Baum.EigeneAblagen, 0);
}

// Only an accepted drop calls the drop callback, once; an enter or a move never does.
INSTANTIATE_TEST_SUITE_P(Ereignisse, AblageZiel,
                         ::testing::Values(AblageFall{"enter_taken", QEvent::DragEnter, true, true, 0},
                                           AblageFall{"enter_refused", QEvent::DragEnter, false, false, 0},
                                           AblageFall{"move_taken", QEvent::DragMove, true, true, 0},
                                           AblageFall{"move_refused", QEvent::DragMove, false, false, 0},
                                           AblageFall{"drop_taken", QEvent::Drop, true, true, 1},
                                           AblageFall{"drop_refused", QEvent::Drop, false, false, 0}),
                         KeloTest::PrintedName());

} // namespace
