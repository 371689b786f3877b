#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#ifdef __linux__
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

// Runs scenario in a child process that sees a tmpfs of its own, of the given size, mounted on
// folder (an empty folder): a disk that fills up after a few KiB. As root the child takes a
// mount namespace of its own; otherwise a user namespace as well, where one may be made. The
// mount goes with the child. What the scenario returns comes back; skipped says why there was
// no such disk.
struct SmallDiskRun {
    QByteArray output;
    QString skipped; // empty when the scenario ran
};

namespace smalldisk {

#ifdef __linux__
inline bool writeFile(const char* path, const QByteArray& bytes) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return ok;
}

inline QByteArray enterNamespaceAndMount(const QString& folder, qint64 size) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            return "unshare(CLONE_NEWNS): " + QByteArray(std::strerror(errno));
    } else {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return "not root, and no user namespace: " + QByteArray(std::strerror(errno));
        if (!writeFile("/proc/self/setgroups", "deny") ||
            !writeFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
            !writeFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
            return "cannot map the user into its namespace";
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "cannot make the mounts private: " + QByteArray(std::strerror(errno));
    const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0755";
    if (::mount("tmpfs", folder.toUtf8().constData(), "tmpfs", 0, options.constData()) != 0)
        return "cannot mount a tmpfs: " + QByteArray(std::strerror(errno));
    return QByteArray();
}
#endif

// Fills the disk that holds folder with one file, up to its last byte.
inline void fill(const QString& folder) {
#ifdef __linux__
    const int fd = ::open((folder + QStringLiteral("/filler")).toUtf8().constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    while (::write(fd, block.constData(), 1) > 0) {
    }
    ::close(fd);
#else
    Q_UNUSED(folder);
#endif
}

// Takes the power to pass over permissions away from the process (as root or in its user
// namespace): a folder without write permission then refuses new files.
inline bool dropOverride() {
#ifdef __linux__
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    data[0].effective &=
        ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    return ::syscall(SYS_capset, &header, data) == 0;
#else
    return false;
#endif
}

inline SmallDiskRun run(const QString& folder, qint64 size,
                        const std::function<QByteArray(const QString&)>& scenario) {
#ifdef __linux__
    int fds[2];
    if (::pipe(fds) != 0)
        return {{}, QStringLiteral("no pipe")};
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const QByteArray problem = enterNamespaceAndMount(folder, size);
        const QByteArray out = problem.isEmpty() ? "R" + scenario(folder) : "S" + problem;
        qsizetype done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(fds[1], out.constData() + done, size_t(out.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray got;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        got.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (got.isEmpty())
        return {}; // the scenario died: nothing to compare, the test fails
    if (got.startsWith('S'))
        return {{}, QString::fromUtf8(got.mid(1))};
    return {got.mid(1), {}};
#else
    Q_UNUSED(folder);
    Q_UNUSED(size);
    Q_UNUSED(scenario);
    return {{}, QStringLiteral("a tmpfs of a given size is a Linux matter")};
#endif
}

} // namespace smalldisk
