#pragma once

#include <QString>
#include <QTest>

// Tests that cannot run on this machine for want of something it lacks (a package, a program,
// root, a loop device, a cgroup): they are counted, never passed over in silence. Under CI=true
// such a test fails, so that CI always runs the whole suite; elsewhere it is skipped with its
// reason and the program is reported to CTest as skipped, unless something else failed.
namespace orv::testsupport {

// Whether every test must run here: CI=true.
bool mustRun();

namespace detail {
// Notes that the running test function was skipped for want of `reason`.
void noteMissing(const QString& reason);
// Whether the program's main reports such skips (ORV_TEST_MAIN and its kin).
bool reportsMissing();
// The program's exit status from QTest::qExec's: when nothing failed but something was
// missing, the reasons are printed after the marker that orv_add_test gives CTest as the
// test's SKIP_REGULAR_EXPRESSION, so that CTest counts the test as skipped.
int exitStatus(int failures);
// Called by ORV_TEST_MAIN: this program reports its skips.
void reportMissing();
} // namespace detail

} // namespace orv::testsupport

// Skips the running test function for want of something this machine lacks; fails it under
// CI=true. The program's main must be ORV_TEST_MAIN, ORV_TEST_GUILESS_MAIN or
// ORV_TEST_APPLESS_MAIN, which say the skip to CTest.
#define ORV_SKIP_MISSING(reason)                                                                   \
    do {                                                                                           \
        const QString orvMissing_ = (reason);                                                      \
        if (!::orv::testsupport::detail::reportsMissing())                                         \
            QFAIL("ORV_SKIP_MISSING needs the program's main to be ORV_TEST_MAIN or its kin");     \
        if (::orv::testsupport::mustRun())                                                         \
            QFAIL(qPrintable(orvMissing_ + QStringLiteral(" (CI=true: every test must run)")));    \
        ::orv::testsupport::detail::noteMissing(orvMissing_);                                      \
        QSKIP(qPrintable(orvMissing_));                                                            \
    } while (false)

// QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN for a program that may skip with
// ORV_SKIP_MISSING. The application and the test object are gone before the exit status is told.
#define ORV_TEST_MAIN_WITH(TestObject, ...)                                                        \
    int main(int argc, char* argv[]) {                                                             \
        ::orv::testsupport::detail::reportMissing();                                               \
        int failures = 0;                                                                          \
        {                                                                                          \
            __VA_ARGS__                                                                            \
            TestObject test;                                                                       \
            failures = QTest::qExec(&test, argc, argv);                                            \
        }                                                                                          \
        return ::orv::testsupport::detail::exitStatus(failures);                                   \
    }
#define ORV_TEST_APPLESS_MAIN(TestObject) ORV_TEST_MAIN_WITH(TestObject, )
#define ORV_TEST_GUILESS_MAIN(TestObject)                                                          \
    ORV_TEST_MAIN_WITH(TestObject, QCoreApplication app(argc, argv);)
#define ORV_TEST_MAIN(TestObject)                                                                  \
    ORV_TEST_MAIN_WITH(TestObject, QApplication app(argc, argv);                                   \
                       app.setAttribute(Qt::AA_Use96Dpi, true);)
