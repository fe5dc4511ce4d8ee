// One QApplication for the whole test program: widgets, fonts, pictures and
// the event loop are there for every test, as in the running program.
#ifdef KELO_TEST_MESSAGE_BOX
#include "framework/KeloDialogs.h"
#endif

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
#ifdef KELO_TEST_MESSAGE_BOX
    InstallMessageBox();
#endif
    return RUN_ALL_TESTS();
}
