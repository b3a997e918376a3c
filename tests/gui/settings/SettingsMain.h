#pragma once
// main() of a settings test binary: offscreen Qt, a program folder of its
// own, then the Qt Test class.
#include <QApplication>
#include <QTest>

#include "tests/gui/settings/SettingsTestSupport.h"

#define ZZ_SETTINGS_TEST_MAIN(TestClass)                    \
    int main(int argc, char** argv) {                       \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) \
            qputenv("QT_QPA_PLATFORM", "offscreen");        \
        zz::test::TempHome home;                            \
        QApplication app(argc, argv);                       \
        TestClass test(home);                               \
        return QTest::qExec(&test, argc, argv);             \
    }
