/*
 * Keeps one process-wide list of skip reasons: main calls reportMissing first, skipping tests add
 * to the list, and exitStatus prints it after the run.
 */
#include "tests/support/skips.h"

#include <QStringList>

#include <cstdio>

namespace orv::testsupport {

namespace {

bool gReports = false;
QStringList gMissing;

} // namespace

bool mustRun() {
    // The match is exact: CI=1 or CI=TRUE still lets tests skip.
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

namespace detail {

void noteMissing(const QString& reason) {
    if (!gMissing.contains(reason))
        gMissing << reason;
}

bool reportsMissing() {
    return gReports;
}

void reportMissing() {
    gReports = true;
}

int exitStatus(int failures) {
    // After a failure, no marker is printed that could turn it into a skip.
    if (failures == 0 && !gMissing.isEmpty()) {
        // The marker is what CTest looks for (cmake/OrvTesting.cmake).
        for (const QString& reason : std::as_const(gMissing))
            std::printf("ORV-TEST-SKIPPED: %s\n", reason.toLocal8Bit().constData());
        std::fflush(stdout);
    }
    return failures;
}

} // namespace detail

} // namespace orv::testsupport
