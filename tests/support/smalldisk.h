#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#ifdef __linux__
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/loop.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

// Runs scenario in a child process that sees a small disk of its own, of the given size, mounted
// on folder (an empty folder): a disk that fills up after a few KiB. As root the child takes a
// mount namespace of its own; otherwise a user namespace as well, where one may be made. The
// mount goes with the child. What the scenario returns comes back; skipped says why there was
// no such disk.
//
// The disk is a tmpfs, or a real ext4 file system (which keeps what a failed reservation did,
// where tmpfs undoes it) made with mkfs.ext4 in an image file and mounted through a free loop
// device. That needs root; the loop device is set to detach itself once its last user has gone
// and the image is removed as soon as the device holds it, so that when the child ends, however
// it ends, its mount namespace and with it the mount, the device and the image go.
struct SmallDiskRun {
    QByteArray output;
    QString skipped; // empty when the scenario ran
};

namespace smalldisk {

enum class Kind { Tmpfs, Ext4 };

inline const char* kindName(Kind kind) {
    return kind == Kind::Ext4 ? "ext4" : "tmpfs";
}

#ifdef __linux__
inline bool writeFile(const char* path, const QByteArray& bytes) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return ok;
}

inline QByteArray failure(const char* what) {
    return QByteArray(what) + ": " + std::strerror(errno);
}

// mkfs.ext4 on the image; empty when it made the file system.
inline QByteArray makeExt4(const QByteArray& image) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0)
            ::dup2(null, 1);
        // No room kept for root: the test fills the whole disk.
        ::execlp("mkfs.ext4", "mkfs.ext4", "-q", "-F", "-m", "0", image.constData(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return failure("cannot run mkfs.ext4");
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return "mkfs.ext4 is missing (package e2fsprogs)";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "mkfs.ext4 failed";
    return QByteArray();
}

// Attaches the image to a free loop device that detaches itself when its last user goes and
// mounts it on folder; the image file is removed once the device holds it.
inline QByteArray mountExt4(const QString& folder, qint64 size) {
    const QByteArray image = folder.toUtf8() + "/.ext4-image";
    const int file = ::open(image.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0)
        return failure("cannot make the image file");
    if (::ftruncate(file, off_t(size)) != 0) {
        ::close(file);
        ::unlink(image.constData());
        return failure("cannot size the image file");
    }
    if (const QByteArray problem = makeExt4(image); !problem.isEmpty()) {
        ::close(file);
        ::unlink(image.constData());
        return problem;
    }
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0) {
        ::close(file);
        ::unlink(image.constData());
        return failure("no loop devices (/dev/loop-control)");
    }
    int loop = -1;
    QByteArray device;
    QByteArray problem;
    // Another test may take the same free device at the same moment: then it is busy here.
    for (int attempt = 0; attempt < 50 && loop < 0; ++attempt) {
        const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0) {
            problem = failure("no free loop device");
            break;
        }
        device = "/dev/loop" + QByteArray::number(number);
        loop = ::open(device.constData(), O_RDWR | O_CLOEXEC);
        if (loop < 0) {
            problem = failure("cannot open " + device);
            break;
        }
        loop_config config{};
        config.fd = __u32(file);
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        if (::ioctl(loop, LOOP_CONFIGURE, &config) == 0)
            break;
        problem = failure("cannot attach the image to " + device);
        ::close(loop);
        loop = -1;
        if (errno != EBUSY)
            break;
    }
    ::close(control);
    ::close(file);
    ::unlink(image.constData());
    if (loop < 0)
        return problem;
    const bool mounted =
        ::mount(device.constData(), folder.toUtf8().constData(), "ext4", 0, nullptr) == 0;
    const QByteArray notMounted = mounted ? QByteArray() : failure("cannot mount " + device);
    // The mount holds the device now; without a mount, this was its last user.
    ::close(loop);
    return notMounted;
}

inline QByteArray enterNamespaceAndMount(const QString& folder, qint64 size, Kind kind) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (kind == Kind::Ext4 && uid != 0)
        return "an ext4 image is mounted through a loop device, which needs root";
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
    if (kind == Kind::Ext4) {
        if (const QByteArray problem = mountExt4(folder, size); !problem.isEmpty())
            return problem;
    } else {
        const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0755";
        if (::mount("tmpfs", folder.toUtf8().constData(), "tmpfs", 0, options.constData()) != 0)
            return "cannot mount a tmpfs: " + QByteArray(std::strerror(errno));
    }
    // What the scenario writes on is the disk it asked for.
    struct statfs fs {};
    if (::statfs(folder.toUtf8().constData(), &fs) != 0 ||
        fs.f_type != (kind == Kind::Ext4 ? 0xEF53 : 0x01021994))
        return "the folder is not on the disk just mounted";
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
                        const std::function<QByteArray(const QString&)>& scenario,
                        Kind kind = Kind::Tmpfs) {
#ifdef __linux__
    int fds[2];
    if (::pipe(fds) != 0)
        return {{}, QStringLiteral("no pipe")};
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const QByteArray problem = enterNamespaceAndMount(folder, size, kind);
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
    Q_UNUSED(kind);
    return {{}, QStringLiteral("a small disk of its own is a Linux matter")};
#endif
}

} // namespace smalldisk
