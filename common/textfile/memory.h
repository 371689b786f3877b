#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

// How much memory the process can still take before the system refuses it or ends the process:
// a file whose text would need more is refused before it is read, since an allocation that
// succeeds is no promise (the kernel hands out pages only when they are first written, and kills
// a process that touches more than its cgroup or the machine has).
namespace orv::textfile {

// Where the figures are read (tests give folders of their own).
struct MemorySources {
    QString meminfo = QStringLiteral("/proc/meminfo");
    QString cgroups = QStringLiteral("/proc/self/cgroup");
    QString mountinfo = QStringLiteral("/proc/self/mountinfo");
    QString status = QStringLiteral("/proc/self/status");
    QString root;             // prefixed to every mount point found (tests)
    bool addressLimit = true; // the process's own RLIMIT_AS counts
};

// The bytes available: the least of the system's MemAvailable, the room left in each memory
// cgroup the process is in, from its own up to the root (cgroup v2 memory.max less
// memory.current, v1 memory.limit_in_bytes less memory.usage_in_bytes, each less the file
// pages that can be dropped, inactive_file), and the address space limit less what is used.
// -1 when none of them is known.
qint64 availableMemory(const MemorySources& sources = {});

// The MemAvailable figure of a /proc/meminfo text, in bytes; -1 without one.
qint64 memAvailable(QByteArrayView meminfo);

namespace detail {
// Replaces availableMemory() for ReadTextFile (tests); an empty function restores it.
void setMemoryProbe(std::function<qint64()> probe);
qint64 probeMemory();
} // namespace detail

} // namespace orv::textfile
