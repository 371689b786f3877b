// A tiny program for the resource-limit tests: it starts as both programs start, puts itself
// under one real limit of the system and runs one file or process operation of the programs,
// then writes what came back on standard output ("ok" or the failure's reason) and ends
// normally. A limit that kills it shows as its death, not as an answer.
//
//   orv_limited_child [--keep-signal] LIMIT VALUE ACTION PATH [CHARS]
//     LIMIT   fsize (bytes), nofile (descriptors), as (bytes above what it uses now),
//             nproc (processes, as user 65534 when root) or cgroup (a memory cgroup folder
//             that the child joins; VALUE unused)
//     ACTION  read PATH, write PATH CHARS (a text of CHARS characters), start PATH (a program),
//             unsaved PATH CHARS (the editor's unsaved copy of such a text, two bytes a
//             character, its state folder PATH), lines PATH (the file read and its lines found,
//             as the editor's Open does), save PATH CHARS (such a text in lines of 64
//             characters written as the editor's Save writes it, its size checked)
//     --keep-signal  leaves SIGXFSZ as it came, as a program that does not ignore it
#include "common/platform/program.h"
#include "common/textfile/textfile.h"
#include "editor/document/linebuffer.h"
#include "editor/keep/safetynet.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

qint64 usedAddressSpace() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

bool setLimit(int resource, rlim_t value) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0)
        return false;
    limit.rlim_cur = value;
    return ::setrlimit(resource, &limit) == 0;
}

int answer(const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    return ::write(1, bytes.constData(), size_t(bytes.size())) == bytes.size() ? 0 : 3;
}

QString outcome(const orv::core::Status& status) {
    return status.ok() ? QStringLiteral("ok") : status.failure().reason;
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    const bool keepSignal = argc > 1 && std::strcmp(argv[1], "--keep-signal") == 0;
    if (keepSignal)
        ++first;
    else
        orv::textfile::ignoreFileSizeSignal();
    if (argc - first < 4)
        return 2;
    const QByteArray limit = argv[first];
    const qint64 value = QByteArray(argv[first + 1]).toLongLong();
    const QByteArray action = argv[first + 2];
    const QString path = QString::fromLocal8Bit(argv[first + 3]);
    const qint64 chars = argc - first > 4 ? QByteArray(argv[first + 4]).toLongLong() : 0;
    // Everything the operation needs besides what it allocates is made before the limit.
    QString text(qsizetype(chars), QChar(u'\u3042'));
    for (qsizetype at = 63; action == "save" && at < text.size(); at += 64)
        text[at] = u'\n';

    bool limited = false;
    if (limit == "fsize") {
        limited = setLimit(RLIMIT_FSIZE, rlim_t(value));
    } else if (limit == "nofile") {
        limited = setLimit(RLIMIT_NOFILE, rlim_t(value));
    } else if (limit == "as") {
        limited = setLimit(RLIMIT_AS, rlim_t(usedAddressSpace() + value));
    } else if (limit == "nproc") {
        // Root is not held to the limit: the limit is tried as a user.
        limited = (::geteuid() != 0 || (::setresgid(65534, 65534, 65534) == 0 &&
                                        ::setresuid(65534, 65534, 65534) == 0)) &&
                  setLimit(RLIMIT_NPROC, rlim_t(value));
    } else if (limit == "cgroup") {
        QFile procs(path.section(QLatin1Char('|'), 0, 0) + QStringLiteral("/cgroup.procs"));
        limited =
            procs.open(QIODevice::WriteOnly) && procs.write(QByteArray::number(::getpid())) > 0;
        procs.close();
    }
    if (!limited)
        return answer(QStringLiteral("no limit: ") + QString::fromLocal8Bit(std::strerror(errno)));

    const QString target = limit == "cgroup" ? path.section(QLatin1Char('|'), 1) : path;
    if (action == "read") {
        const orv::core::Result<QString> read = orv::textfile::ReadTextFile(target);
        return answer(read.ok() ? QStringLiteral("ok %1").arg(read.value().size())
                                : read.failure().reason);
    }
    if (action == "write")
        return answer(outcome(orv::textfile::WriteTextFile(target, text)));
    if (action == "save") {
        const orv::editor::document::LineBuffer buffer(text);
        const orv::core::Status written = orv::textfile::WriteTextFile(
            target, orv::editor::document::LineBufferText(buffer), {true});
        const qint64 size = 2 * chars - chars / 64 + 2;
        return answer(!written.ok()                  ? written.failure().reason
                      : QFile(target).size() == size ? QStringLiteral("ok")
                                                     : QStringLiteral("not the text's size"));
    }
    if (action == "lines") {
        const orv::core::Result<QString> read = orv::textfile::ReadTextFile(target);
        if (!read.ok())
            return answer(read.failure().reason);
        const orv::editor::document::LineBuffer buffer(read.value());
        return answer(QStringLiteral("ok %1").arg(buffer.lineCount()));
    }
    if (action == "unsaved") {
        orv::editor::keep::SafetyNet net([&] { return text; }, [] { return QString(); });
        net.setFolder(target);
        net.setClean(QString());
        net.noteEdit();
        net.writeUnsaved();
        net.waitForWrites();
        const QString copy = net.unsavedPath();
        return answer(!copy.isEmpty() && QFile(copy).size() == 2 * chars + 2
                          ? QStringLiteral("ok")
                          : QStringLiteral("no unsaved copy"));
    }
    if (action == "start")
        return answer(outcome(orv::platform::startProgramMinimized(target)));
    return 2;
}
