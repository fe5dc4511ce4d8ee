// One QApplication for the whole test program: widgets, fonts, pictures and
// the event loop are there for every test, as in the running program.
#ifdef KELO_TEST_MESSAGE_BOX
#include "framework/KeloApplication.h"
#include "framework/KeloDialogs.h"
#endif

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery) needs no Qt at all.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    // The tests are headless by design: without a platform chosen, a test
    // program started by hand or by a bare `ctest` would abort on a machine
    // without a display, or open windows on one that has.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The build's own folders, so that a bare run writes nowhere else.
#ifdef KELO_TEST_RUNTIME_DIR
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", KELO_TEST_RUNTIME_DIR);
#endif
#ifdef KELO_TEST_TMP_DIR
    if (qEnvironmentVariableIsEmpty("KELO_TEST_TMP"))
        qputenv("KELO_TEST_TMP", KELO_TEST_TMP_DIR);
#endif
#ifdef KELO_TEST_MESSAGE_BOX
    // Window tests run under the program's own application object, so an
    // exception that leaves a handler is shown and survived as in the program.
    TKeloApplication app(argc, argv);
#else
    QApplication app(argc, argv);
#endif
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
#ifdef KELO_TEST_MESSAGE_BOX
    InstallMessageBox();
#endif
    return RUN_ALL_TESTS();
}
