#pragma once
// Included before every test file of a folder's program (see
// scrivet_add_test_folder): the file's QTEST_MAIN becomes a function
// registered under the file's name, tst_<unit>.cpp, and the program's own
// main (TestUnit.cpp) runs the one its first argument names. The shared
// metatype declarations come first too, since a declaration after a use in
// the same translation unit does not compile.
#include "SharedMetaTypes.h"

#include <QtTest/qtest.h>

namespace scrivet::testing {

using TestUnitRun = int (*)(int, char **);

// Registers a test file's main; returns true so a static can hold the call.
bool registerTestUnit(const char *file, TestUnitRun run);

} // namespace scrivet::testing

#define SCRIVET_TEST_UNIT_MAIN_(id, TestObject, ...)                                                                   \
    static int scrivetTestUnitRun##id(int argc, char *argv[])                                                          \
    {                                                                                                                  \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        __VA_ARGS__                                                                                                    \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }                                                                                                                  \
    [[maybe_unused]] static const bool scrivetTestUnitRegistered##id =                                                 \
        scrivet::testing::registerTestUnit(__FILE__, scrivetTestUnitRun##id);
#define SCRIVET_TEST_UNIT_MAIN(id, TestObject, ...) SCRIVET_TEST_UNIT_MAIN_(id, TestObject, __VA_ARGS__)

// A test file with a main of its own writes SCRIVET_TEST_MAIN(argc, argv) { ... }
// in its place.
#define SCRIVET_TEST_MAIN_(id, argc, argv)                                                                             \
    static int scrivetTestUnitRun##id(int argc, char **argv);                                                          \
    [[maybe_unused]] static const bool scrivetTestUnitRegistered##id =                                                 \
        scrivet::testing::registerTestUnit(__FILE__, scrivetTestUnitRun##id);                                          \
    static int scrivetTestUnitRun##id(int argc, char **argv)
#define SCRIVET_TEST_MAIN_ID(id, argc, argv) SCRIVET_TEST_MAIN_(id, argc, argv)
#define SCRIVET_TEST_MAIN(argc, argv) SCRIVET_TEST_MAIN_ID(__COUNTER__, argc, argv)

// QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN all expand through this.
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...) SCRIVET_TEST_UNIT_MAIN(__COUNTER__, TestObject, __VA_ARGS__)
