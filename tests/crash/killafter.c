/* A library that a test preloads (LD_PRELOAD) into a program to end it with SIGKILL at a
 * chosen moment of its writing: before the Nth call that changes a file or a folder under the
 * given folders. The program is not changed and cannot tell.
 *
 *   ORV_KILL_FOLDERS  folders, separated by ':' (absolute, links resolved)
 *   ORV_KILL_AT       N: the Nth such call is not made, the process is killed instead (0: never)
 *   ORV_KILL_LOG      a file to which each such call is appended as one line, "N name path"
 *
 * The calls: opening for writing (opening a folder is only remembered), write, pwrite, writev,
 * ftruncate, fallocate, posix_fallocate, copy_file_range, sendfile, fsync, fdatasync and close
 * of a file so opened, and rename, link, unlink, remove and mkdir of a path under the folders.
 * glibc's own internal calls (of stdio, say) are not seen. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#define MAX_FDS 65536
#define MAX_FOLDERS 8

/* The entries point into the one copy of ORV_KILL_FOLDERS made in setUp, so that copy has to live
   as long as the process. */
static char* folders[MAX_FOLDERS];
static int folderCount;
static long killAt;
/* -1 means that no log is wanted or that it could not be opened; count then only counts. */
static int logFd = -1;
static long counted;
/* Each entry is a heap string owned by the table, NULL for a descriptor that was not opened under
   the folders. Entries are read, replaced and freed only while mutex is held. */
static char* fdPath[MAX_FDS]; /* the path of a file or folder opened under the folders */
static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_once_t once = PTHREAD_ONCE_INIT;

/* Runs once, through pthread_once, before the first call is looked up or counted. After that
   folders, killAt and logFd are only read, so they need no lock. */
static void setUp(void) {
    const char* all = getenv("ORV_KILL_FOLDERS");
    if (all) {
        /* strtok writes into the string it splits. Splitting the value from getenv itself would
           change the environment that the program, and the programs it starts, see. */
        char* copy = strdup(all);
        for (char* part = strtok(copy, ":"); part && folderCount < MAX_FOLDERS;
             part = strtok(NULL, ":"))
            folders[folderCount++] = part;
    }
    const char* at = getenv("ORV_KILL_AT");
    killAt = at ? atol(at) : 0;
    const char* log = getenv("ORV_KILL_LOG");
    /* A raw system call, since open() here would come to this library's own open, which waits in
       real() for the setUp that is still running. It also leaves the log without an entry in
       fdPath, so writing it is never counted. */
    if (log)
        logFd = (int)syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                             0600);
}

/* RTLD_NEXT finds the next definition after this library, normally glibc's. A plain lookup by name
   could give the wrapper back and make it call itself without end. */
static void* real(const char* name) {
    pthread_once(&once, setUp);
    return dlsym(RTLD_NEXT, name);
}

/* The absolute path of path from dirfd, in a buffer of PATH_MAX; empty when unknown. */
static void absolute(int dirfd, const char* path, char* out, size_t size) {
    out[0] = 0;
    if (!path)
        return;
    /* An absolute path stands by itself; dirfd is ignored, as openat does. A relative one is
       joined as text: dirfd opened as /t/a with path "b" gives /t/a/b. */
    if (path[0] == '/') {
        snprintf(out, size, "%s", path);
        return;
    }
    char base[4096] = "";
    if (dirfd == AT_FDCWD) {
        if (!getcwd(base, sizeof base))
            return;
    } else if (dirfd >= 0 && dirfd < MAX_FDS) {
        /* The string is copied while the lock is held, because a close in another thread may free
           it as soon as the lock is released. */
        pthread_mutex_lock(&mutex);
        if (fdPath[dirfd])
            snprintf(base, sizeof base, "%s", fdPath[dirfd]);
        pthread_mutex_unlock(&mutex);
    }
    if (base[0])
        snprintf(out, size, "%s/%s", base, path);
}

static int under(const char* path) {
    for (int i = 0; i < folderCount; ++i) {
        /* The character after the prefix must end the path or begin a new part. With the folder
           /t/a, both /t/a and /t/a/x match, but /t/ab does not. */
        const size_t n = strlen(folders[i]);
        if (strncmp(path, folders[i], n) == 0 && (path[n] == 0 || path[n] == '/'))
            return 1;
    }
    return 0;
}

/* Counts one call; at the chosen one the process ends here, before the call is made. */
static void count(const char* name, const char* what) {
    pthread_once(&once, setUp);
    /* The atomic addition gives each call its own number, starting at 1, even when threads write
       at the same time. So exactly one call can be equal to killAt. */
    const long n = __atomic_add_fetch(&counted, 1, __ATOMIC_SEQ_CST);
    /* The line is logged before the kill, so after a kill the log's last line from this thread
       names the call that was not made. One write to a file opened with O_APPEND keeps the lines
       of several threads apart. */
    if (logFd >= 0) {
        char line[4200];
        const int length = snprintf(line, sizeof line, "%ld %s %s\n", n, name, what);
        if (length > 0)
            (void)syscall(SYS_write, logFd, line, (size_t)length);
    }
    /* SIGKILL cannot be caught, so no handler, destructor or flush of buffers runs. The raw call
       does not return to the wrapper, which would go on to make the real call. */
    if (killAt > 0 && n == killAt)
        syscall(SYS_kill, getpid(), SIGKILL);
}

/* Counts a call on a descriptor only if opened() remembered a path for it; pipes, sockets and
   files elsewhere pass uncounted. */
static void countFd(const char* name, int fd) {
    if (fd < 0 || fd >= MAX_FDS)
        return;
    char path[4096] = "";
    pthread_mutex_lock(&mutex);
    if (fdPath[fd])
        snprintf(path, sizeof path, "%s", fdPath[fd]);
    /* The lock is released before count, which may write to the log or end the process; other
       threads need not wait for that. */
    pthread_mutex_unlock(&mutex);
    if (path[0])
        count(name, path);
}

/* For calls that name their target by path. The path is judged before the call is made, so a call
   that then fails is counted too. */
static void countPath(const char* name, int dirfd, const char* path) {
    char full[4096];
    absolute(dirfd, path, full, sizeof full);
    if (full[0] && under(full))
        count(name, full);
}

static int writes(int flags) {
    /* O_CREAT and O_TRUNC can change a folder or a file even with O_RDONLY. O_TMPFILE contains the
       bit of O_DIRECTORY, so it has to be compared whole: a test for any bit would take the plain
       opening of a folder for a write. */
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) ||
           (flags & O_TMPFILE) == O_TMPFILE;
}

/* Variadic like openat itself, so that the mode is passed in the way the real function expects it. */
typedef int (*OpenAt)(int, const char*, int, ...);

/* All the opening wrappers end here. A writing open is counted before it is made; then any
   descriptor under the folders is remembered, a read-only one too. That is what lets the fsync of
   a folder be counted and a path relative to that folder be resolved. */
static int opened(const char* name, const char* realName, int dirfd, const char* path, int flags,
                  mode_t mode) {
    OpenAt call;
    *(void**)&call = real(realName); /* the POSIX way to a function from dlsym */
    char full[4096];
    absolute(dirfd, path, full, sizeof full);
    const int ours = full[0] && under(full);
    if (ours && writes(flags))
        count(name, full);
    const int fd = call(dirfd, path, flags, mode);
    if (ours && fd >= 0 && fd < MAX_FDS) {
        char* copy = strdup(full);
        pthread_mutex_lock(&mutex);
        /* The slot may still hold an old path if the descriptor was closed past this library's
           close, as by fclose inside glibc. */
        free(fdPath[fd]);
        fdPath[fd] = copy;
        pthread_mutex_unlock(&mutex);
    }
    return fd;
}

/* Declares mode in the wrapper's body and reads the variadic argument only when the flags say that
   the caller passed one; reading an absent argument is undefined. */
#define MODE(flags)                                                                            \
    mode_t mode = 0;                                                                           \
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {                               \
        va_list args;                                                                          \
        va_start(args, flags);                                                                 \
        mode = (mode_t)va_arg(args, int);                                                      \
        va_end(args);                                                                          \
    }

int open(const char* path, int flags, ...) {
    MODE(flags)
    return opened("open", "openat", AT_FDCWD, path, flags, mode);
}

/* The 64-bit names are separate symbols, so each needs its own wrapper. They share the label of
   the plain call, which keeps the log the same whichever one a program is linked to. */
int open64(const char* path, int flags, ...) {
    MODE(flags)
    return opened("open", "openat64", AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    MODE(flags)
    return opened("openat", "openat", dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    MODE(flags)
    return opened("openat", "openat64", dirfd, path, flags, mode);
}

/* creat is by definition an open with these three flags, so it always counts as a write. */
int creat(const char* path, mode_t mode) {
    return opened("creat", "openat", AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

int creat64(const char* path, mode_t mode) {
    return opened("creat", "openat64", AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

/* Defines a wrapper that finds the real function, counts, and only then passes the call on; the
   kill thus comes before any effect. The argument fd names the parameter whose file is changed,
   which for copy_file_range and sendfile is out, not in. */
#define PASS_FD(type, name, label, fd, params, args)                                           \
    type name params {                                                                         \
        type(*call) params;                                                                    \
        *(void**)&call = real(#name);                                                          \
        countFd(label, fd);                                                                    \
        return call args;                                                                      \
    }

PASS_FD(ssize_t, write, "write", fd, (int fd, const void* data, size_t size), (fd, data, size))
PASS_FD(ssize_t, pwrite, "pwrite", fd, (int fd, const void* data, size_t size, off_t offset),
        (fd, data, size, offset))
PASS_FD(ssize_t, pwrite64, "pwrite", fd,
        (int fd, const void* data, size_t size, off64_t offset), (fd, data, size, offset))
PASS_FD(ssize_t, writev, "writev", fd, (int fd, const struct iovec* iov, int n), (fd, iov, n))
PASS_FD(int, ftruncate, "ftruncate", fd, (int fd, off_t size), (fd, size))
PASS_FD(int, ftruncate64, "ftruncate", fd, (int fd, off64_t size), (fd, size))
PASS_FD(int, fallocate, "fallocate", fd, (int fd, int mode, off_t offset, off_t size),
        (fd, mode, offset, size))
PASS_FD(int, fallocate64, "fallocate", fd, (int fd, int mode, off64_t offset, off64_t size),
        (fd, mode, offset, size))
PASS_FD(int, posix_fallocate, "posix_fallocate", fd, (int fd, off_t offset, off_t size),
        (fd, offset, size))
PASS_FD(int, posix_fallocate64, "posix_fallocate", fd, (int fd, off64_t offset, off64_t size),
        (fd, offset, size))
PASS_FD(ssize_t, copy_file_range, "copy_file_range", out,
        (int in, off64_t* inOffset, int out, off64_t* outOffset, size_t size, unsigned flags),
        (in, inOffset, out, outOffset, size, flags))
PASS_FD(ssize_t, sendfile, "sendfile", out, (int out, int in, off_t* offset, size_t size),
        (out, in, offset, size))
PASS_FD(ssize_t, sendfile64, "sendfile", out, (int out, int in, off64_t* offset, size_t size),
        (out, in, offset, size))
PASS_FD(int, fsync, "fsync", fd, (int fd), (fd))
PASS_FD(int, fdatasync, "fdatasync", fd, (int fd), (fd))

int close(int fd) {
    int (*call)(int);
    *(void**)&call = real("close");
    if (fd >= 0 && fd < MAX_FDS) {
        /* Counted while the path is still in the table; once the entry is cleared countFd would
           find nothing. */
        countFd("close", fd);
        /* The entry is cleared before the real close. Afterwards the kernel may give the same
           number to an open in another thread, and clearing then would wipe out the new file's
           path. */
        pthread_mutex_lock(&mutex);
        free(fdPath[fd]);
        fdPath[fd] = NULL;
        pthread_mutex_unlock(&mutex);
    }
    return call(fd);
}

/* Like PASS_FD, for calls that take a path. For rename and link the path judged is the new name,
   so it is the destination that has to lie under the folders. */
#define PASS_PATH(name, label, dir, path, params, args)                                        \
    int name params {                                                                          \
        int(*call) params;                                                                     \
        *(void**)&call = real(#name);                                                          \
        countPath(label, dir, path);                                                           \
        return call args;                                                                      \
    }

/* A rename leaves fdPath alone: a descriptor still open goes on being logged under the path it was
   opened by. */
PASS_PATH(rename, "rename", AT_FDCWD, to, (const char* from, const char* to), (from, to))
PASS_PATH(renameat, "rename", toDir, to, (int fromDir, const char* from, int toDir, const char* to),
          (fromDir, from, toDir, to))
PASS_PATH(renameat2, "rename", toDir, to,
          (int fromDir, const char* from, int toDir, const char* to, unsigned flags),
          (fromDir, from, toDir, to, flags))
PASS_PATH(link, "link", AT_FDCWD, to, (const char* from, const char* to), (from, to))
PASS_PATH(linkat, "link", toDir, to,
          (int fromDir, const char* from, int toDir, const char* to, int flags),
          (fromDir, from, toDir, to, flags))
PASS_PATH(unlink, "unlink", AT_FDCWD, path, (const char* path), (path))
PASS_PATH(unlinkat, "unlink", dir, path, (int dir, const char* path, int flags),
          (dir, path, flags))
PASS_PATH(remove, "remove", AT_FDCWD, path, (const char* path), (path))
PASS_PATH(mkdir, "mkdir", AT_FDCWD, path, (const char* path, mode_t mode), (path, mode))
PASS_PATH(mkdirat, "mkdir", dir, path, (int dir, const char* path, mode_t mode),
          (dir, path, mode))
