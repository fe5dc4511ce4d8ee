// Precompiled for the test programs: the window set and GoogleTest. QTest
// stays out: Qt defines QT_TESTCASE_BUILDDIR differently for every test
// program, which would make one shared set unusable for all of them.
#include "KeloPchWidgets.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
