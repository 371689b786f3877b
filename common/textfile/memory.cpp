/*
 * Finds how many bytes the process can still take by asking several sources and keeping the least
 * figure. Every source is read afresh on a call and gives -1 when it knows no limit, which
 * takeLeast() passes over, so a missing file or an unlimited cgroup never lowers the result.
 * probeMemory() is the entry that can be redirected: it calls the installed probe, or
 * availableMemory() with the default paths. That probe is the only state kept between calls, and a
 * mutex guards it.
 */
#include "common/textfile/memory.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <algorithm>
#include <limits>
#include <mutex>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace orv::textfile {

namespace {

constexpr qint64 kUnknown = -1;
// Figures at or above this are "no limit" (cgroup v1 writes the largest page-aligned number).
constexpr qint64 kNoLimit = qint64(1) << 60;

// A file that cannot be opened gives empty bytes, which the parsers below take as no figure, so
// callers need no check of their own.
QByteArray readSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(1 << 20);
}

// A number alone in a file ("max" and anything else give -1).
qint64 numberIn(const QString& path) {
    bool ok = false;
    const qint64 value = readSmallFile(path).trimmed().toLongLong(&ok);
    return ok && value >= 0 ? value : kUnknown;
}

// The value of "key value" in a memory.stat file, or 0.
qint64 statValue(const QString& path, QByteArrayView key) {
    for (const QByteArray& line : readSmallFile(path).split('\n')) {
        const qsizetype space = line.indexOf(' ');
        // The whole key is compared: "inactive_file" must not match the line
        // "total_inactive_file".
        if (space > 0 && QByteArrayView(line).first(space) == key)
            return std::max<qint64>(0, line.mid(space + 1).trimmed().toLongLong());
    }
    return 0;
}

// The first known value has to replace -1 outright, since std::min would keep the -1 for good.
void takeLeast(qint64& least, qint64 value) {
    if (value < 0)
        return;
    least = least < 0 ? value : std::min(least, value);
}

struct Hierarchy {
    QByteArray mountPoint;
    QByteArray mountRoot;
    bool v2 = false;
};

// The room left in one cgroup folder, or -1 without a limit there.
qint64 roomIn(const QString& folder, bool v2) {
    const qint64 limit = numberIn(folder + (v2 ? "/memory.max" : "/memory.limit_in_bytes"));
    if (limit < 0 || limit >= kNoLimit)
        return kUnknown;
    const qint64 used = numberIn(folder + (v2 ? "/memory.current" : "/memory.usage_in_bytes"));
    if (used < 0)
        return kUnknown;
    // In v1 the plain inactive_file line leaves out the cgroup's descendants, while the usage
    // figure includes them; the total_ line matches it.
    const qint64 droppable = statValue(folder + QStringLiteral("/memory.stat"),
                                       v2 ? "inactive_file" : "total_inactive_file");
    // With a limit of 1000, 900 used and 300 droppable, 400 are left. The inner bound keeps a
    // droppable figure above the usage from giving more than the limit, the outer one turns usage
    // beyond the limit into 0.
    return std::max<qint64>(0, limit - std::max<qint64>(0, used - droppable));
}

qint64 cgroupRoom(const MemorySources& sources) {
    // The memory hierarchies that are mounted: cgroup2, and cgroup (v1) with the memory
    // controller.
    QList<Hierarchy> mounts;
    for (const QByteArray& line : readSmallFile(sources.mountinfo).split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The number of optional fields before "-" varies, so the type and the options are counted
        // from the dash. In "36 35 0:30 / /cg rw shared:9 - cgroup cgroup rw,memory" the dash is
        // field 7, the type field 8 and the options field 10; the root and the mount point stay at
        // 3 and 4.
        const qsizetype dash = fields.indexOf("-");
        if (dash < 5 || dash + 3 >= fields.size())
            continue;
        const QByteArray& type = fields[dash + 1];
        const bool memoryV1 = type == "cgroup" && fields[dash + 3].split(',').contains("memory");
        if (type == "cgroup2" || memoryV1)
            mounts.append({fields[4], fields[3], type == "cgroup2"});
    }
    qint64 least = kUnknown;
    for (const QByteArray& line : readSmallFile(sources.cgroups).split('\n')) {
        // "0::/path" for v2; "4:memory:/path" (controllers joined by commas) for v1.
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3)
            continue;
        const bool v2 = fields[0] == "0" && fields[1].isEmpty();
        if (!v2 && !fields[1].split(',').contains("memory"))
            continue;
        // Cut by length and not taken from fields[2], as a path may contain colons itself. For
        // "4:memory:/a" the path starts at 1 + 6 + 2 = 9.
        const QByteArray path = line.mid(fields[0].size() + fields[1].size() + 2);
        for (const Hierarchy& mount : mounts) {
            if (mount.v2 != v2 || !path.startsWith(mount.mountRoot))
                continue;
            // The part of the path that the mount shows: root "/box" and path "/box/job" give
            // "/job". A root of "/" cuts nothing, so that the leading slash stays.
            QByteArray relative = path.mid(mount.mountRoot == "/" ? 0 : mount.mountRoot.size());
            // From the process's own cgroup up to the hierarchy's root.
            for (;;) {
                const QString folder = sources.root + QString::fromUtf8(mount.mountPoint) +
                                       QString::fromUtf8(relative == "/" ? QByteArray() : relative);
                takeLeast(least, roomIn(folder, v2));
                if (relative.isEmpty() || relative == "/")
                    break;
                // "/a/b" becomes "/a", then the empty text, which is the mount point itself and
                // ends the loop after it is read. A parent's limit binds its children too, so each
                // level counts.
                relative.truncate(std::max<qsizetype>(relative.lastIndexOf('/'), 0));
            }
        }
    }
    return least;
}

qint64 addressSpaceRoom(const MemorySources& sources) {
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kUnknown;
    qint64 used = 0;
    for (const QByteArray& line : readSmallFile(sources.status).split('\n'))
        if (line.startsWith("VmSize:"))
            used = line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    return std::max<qint64>(0, qint64(limit.rlim_cur) - used);
#else
    Q_UNUSED(sources);
    return kUnknown;
#endif
}

std::mutex g_probeMutex;
std::function<qint64()> g_probe;

} // namespace

qint64 memAvailable(QByteArrayView meminfo) {
    for (const QByteArray& line : meminfo.toByteArray().split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        // simplified() turns the run of spaces before the number into one, so the number is part 0
        // and its unit part 1.
        const QList<QByteArray> parts = line.mid(13).simplified().split(' ');
        bool ok = false;
        const qint64 value = parts.value(0).toLongLong(&ok);
        if (!ok || value < 0)
            return kUnknown;
        return parts.value(1) == "kB" ? value * 1024 : value;
    }
    return kUnknown;
}

qint64 availableMemory(const MemorySources& sources) {
    qint64 least = kUnknown;
    takeLeast(least, memAvailable(readSmallFile(sources.meminfo)));
    takeLeast(least, cgroupRoom(sources));
    if (sources.addressLimit)
        takeLeast(least, addressSpaceRoom(sources));
    return least;
}

namespace detail {

void setMemoryProbe(std::function<qint64()> probe) {
    const std::lock_guard lock(g_probeMutex);
    g_probe = std::move(probe);
}

qint64 probeMemory() {
    std::function<qint64()> probe;
    {
        const std::lock_guard lock(g_probeMutex);
        // Copied under the lock and called after it is released: a probe may then call
        // setMemoryProbe() without a deadlock, and replacing it does not destroy the one that is
        // running.
        probe = g_probe;
    }
    return probe ? probe() : availableMemory();
}

} // namespace detail

} // namespace orv::textfile
