#pragma once

// Input as a user gives it, for window tests: a click into a grid cell,
// text typed key by key into whatever has the focus (umlauts too, which
// QTest's own key functions refuse), single keys with the events they queue
// handled afterwards (a cell editor commits Enter through a queued call).

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

namespace KeloTest {

inline QWidget *FocusOr(QWidget *Fallback)
{
    return QApplication::focusWidget() ? QApplication::focusWidget() : Fallback;
}

inline void ClickCell(QAbstractItemView *View, int Row, int Column)
{
    const QModelIndex Cell = View->model()->index(Row, Column);
    View->scrollTo(Cell);
    QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, View->visualRect(Cell).center());
}

inline void TypeText(QWidget *Fallback, const QString &Text)
{
    for (const QChar Character : Text)
        QTest::sendKeyEvent(QTest::Click, FocusOr(Fallback), Qt::Key_unknown, QString(Character), Qt::NoModifier);
}

inline void PressKey(QWidget *Fallback, Qt::Key Key)
{
    QTest::keyClick(FocusOr(Fallback), Key);
    QCoreApplication::processEvents();
}

} // namespace KeloTest
