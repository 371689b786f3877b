// Runs one of the programs' writes, as the programs run it, on files that a test prepared, so
// that the test can trace its system calls:
//   crashwriter save FOLDER NAME CHARS      the editor's Save of a text of CHARS characters
//   crashwriter unsaved CHARS               the editor's unsaved copy of such a text, in the state
//                                           folder ($XDG_STATE_HOME/kardo)
//   crashwriter report FOLDER QUIZ          the player's grade report of the quiz FOLDER/QUIZ,
//                                           every question answered "x"; a report that
//                                           cannot be written but is kept in the state
//                                           folder counts as written
//   crashwriter --skip file-sync|folder-sync save ...
//                                           the same Save with the sync of its new file before
//                                           it is named, or the sync of the folder, left out
// Once the write has returned, "crashwriter: written" goes to standard output in one write():
// from there on the write has said that it is done. The exit status is 0 when it succeeded.
#include "common/textfile/fileio.h"
#include "common/textfile/originals.h"
#include "editor/document/document.h"
#include "editor/keep/keeprules.h"
#include "editor/keep/safetynet.h"
#include "player/testrun/testrun.h"
#include "tests/support/fakedocumenthost.h"
#include "tests/support/faketesthost.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// A text of about `chars` characters in lines of Japanese and ASCII, different for each seed.
QString textOf(qsizetype chars, int seed) {
    QString text;
    text.reserve(chars + 64);
    for (int line = 0; text.size() < chars; ++line)
        text += QStringLiteral("%1行目：表示の検査ｶﾀｶﾅ abc %2\r\n").arg(line).arg(seed);
    text.truncate(chars);
    return text;
}

int written(const QString& failure) {
    const char marker[] = "crashwriter: written\n";
    if (::write(1, marker, sizeof marker - 1) != ssize_t(sizeof marker - 1))
        return 2;
    if (failure.isEmpty())
        return 0;
    std::fprintf(stderr, "crashwriter: %s\n", failure.toLocal8Bit().constData());
    return 1;
}

QString reason(const orv::core::Status& status) {
    return status ? QString() : status.failure().what + QLatin1Char(' ') + status.failure().reason;
}

} // namespace

// Leaves out one sync of every write, through the file layer's test hook.
void skipSync(const QString& which) {
    using orv::textfile::detail::Step;
    auto named = std::make_shared<bool>(false);
    orv::textfile::detail::setStepHook([which, named](const orv::textfile::detail::StepCall& call) {
        if (call.step == Step::Link || call.step == Step::Rename)
            *named = true;
        if (which == QLatin1String("file-sync") && call.step == Step::SyncFile && !*named)
            return orv::textfile::detail::kSkipStep;
        if (which == QLatin1String("folder-sync") && call.step == Step::SyncFolder)
            return orv::textfile::detail::kSkipStep;
        return 0;
    });
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() > 2 && args[1] == QLatin1String("--skip")) {
        skipSync(args[2]);
        args.remove(1, 2);
    }
    if (args.size() == 5 && args[1] == QLatin1String("save")) {
        orv::testsupport::FakeDocumentHost host;
        host.dir = args[2];
        host.name = args[3];
        host.doc = textOf(args[4].toLongLong(), 2);
        // Where the editor keeps the old bytes of a file it writes in place.
        orv::textfile::setOriginalsFolder(orv::editor::keep::stateFolder() +
                                          QStringLiteral("/inplace"));
        return written(reason(orv::editor::document::saveDocument(host)));
    }
    if (args.size() == 3 && args[1] == QLatin1String("unsaved")) {
        const QString text = textOf(args[2].toLongLong(), 3);
        orv::editor::keep::SafetyNet net([&] { return text; }, [] { return QString(); });
        net.setClean(QString());
        net.noteEdit();
        net.writeUnsaved();
        net.waitForWrites();
        // The net reports its own failures on standard error; the copy is there or it is not.
        return written(QString());
    }
    if (args.size() == 4 && args[1] == QLatin1String("report")) {
        orv::testsupport::FakeTestHost host;
        host.folder = args[2];
        host.file = args[3];
        orv::textfile::setOriginalsFolder(orv::player::testrun::keptReportsFolder());
        orv::player::testrun::loadQuiz(host);
        orv::player::testrun::startTest(host);
        while (host.ends == 0 && host.failures.isEmpty()) {
            host.typed = QStringLiteral("x");
            orv::player::testrun::answer(host);
        }
        const QString failure = host.lastFailure();
        // A report that could not be written and was kept in the state folder is written too.
        if (failure.contains(QStringLiteral("成績表の控えを「")))
            std::fprintf(stderr, "crashwriter: %s\n", failure.toLocal8Bit().constData());
        return written(failure.contains(QStringLiteral("成績表の控えを「")) ? QString() : failure);
    }
    std::fprintf(stderr, "usage: crashwriter save FOLDER NAME CHARS | unsaved CHARS | "
                         "report FOLDER QUIZ\n");
    return 2;
}
