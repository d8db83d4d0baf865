#pragma once

#include "tests/preview/testdisplay.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

// Runs a test on a private X server of its own, made before the application
// so that Qt and the programs the test starts connect to it.
template <class Test, class Application = QApplication>
int execOnPrivateDisplay(bool withWindowManager, int argc, char **argv)
{
    TestDisplay display;
    std::string error;
    if (!display.start(withWindowManager, error)) {
        std::fprintf(stderr, "cannot set up the X server: %s\n", error.c_str());
        return 1;
    }
    Application application(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
