/* A disk that keeps only what was synced, for the power-cut tests. Preloaded (LD_PRELOAD) into
 * one process, it watches a few folders and keeps a model of what their disk would hold after a
 * power cut: for each file, its bytes as of its last fsync or fdatasync; for each folder, its
 * names (each name with the file it points at) as of the folder's last fsync. The files and
 * names there when the process starts count as synced.
 *
 * The model lies in a side folder: data/<id> (a file's synced bytes; no such file: never
 * synced, so empty) and names-<k> (one "<id>\t<name>" line a name, "dir\t<name>" for a
 * folder in it, for the k-th folder; none: the folder was never synced, so it is empty).
 * powercut_driver rebuilds a folder from it.
 *
 * Every write, fsync, fdatasync, rename, link and unlink in a watched folder is a step. At step
 * POWERCUT_STEP the power goes: the process ends at once (_exit(86)), before that call.
 *
 * Environment:
 *   POWERCUT_FOLDERS   the watched folders, ':' between them
 *   POWERCUT_MODEL     the side folder (made; must be empty or missing)
 *   POWERCUT_STEP      the step at which the power goes (none: it stays on)
 *   POWERCUT_EIO       "data" or "folder": while the file POWERCUT_MODEL/eio exists, an fsync
 *                      or fdatasync of a watched file (data) or folder (folder) fails with EIO
 *                      and syncs nothing, as on a failing disk
 *   POWERCUT_NO_EXCHANGE  set: renameat2's RENAME_EXCHANGE is refused (EINVAL), as on FAT
 *   POWERCUT_IGNORE    names (':' between them) left out of the model, such as the program
 *                      itself in its own folder
 * POWERCUT_MODEL/steps holds the number of steps taken so far. Processes the watched one
 * starts are not watched. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

enum { MaxFolders = 4, MaxFds = 4096, MaxFiles = 65536, CutExitCode = 86 };
/* Room for a path made of a folder's path and a name. */
enum { PathRoom = 2 * PATH_MAX + 64 };

static pthread_mutex_t lock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
static int active;
static int folderCount;
static char folders[MaxFolders][PATH_MAX];
static char model[PATH_MAX];
static long cutAt;
static long steps;
static int eioData, eioFolder, noExchange;

/* What each descriptor is: 0 nothing watched, k + 1 a file in folder k, -(k + 1) folder k. */
static int fdKind[MaxFds];

/* The model's name for each file (inode) met: a new file gets a new id even where the file
 * system hands out an inode number again. */
static struct {
    ino_t ino;
    int id;
} files[MaxFiles];
static int fileCount;
static int nextId = 1;

static int (*real_open)(const char *, int, ...);
static int (*real_openat)(int, const char *, int, ...);
static ssize_t (*real_write)(int, const void *, size_t);
static ssize_t (*real_pwrite)(int, const void *, size_t, off_t);
static ssize_t (*real_writev)(int, const struct iovec *, int);
static int (*real_fsync)(int);
static int (*real_fdatasync)(int);
static int (*real_close)(int);
static int (*real_rename)(const char *, const char *);
static int (*real_renameat)(int, const char *, int, const char *);
static int (*real_renameat2)(int, const char *, int, const char *, unsigned);
static int (*real_link)(const char *, const char *);
static int (*real_linkat)(int, const char *, int, const char *, int);
static int (*real_unlink)(const char *);
static int (*real_unlinkat)(int, const char *, int);

static void resolve(void)
{
#define RESOLVE(name) *(void **)&real_##name = dlsym(RTLD_NEXT, #name)
    RESOLVE(open);
    RESOLVE(openat);
    RESOLVE(write);
    RESOLVE(pwrite);
    RESOLVE(writev);
    RESOLVE(fsync);
    RESOLVE(fdatasync);
    RESOLVE(close);
    RESOLVE(rename);
    RESOLVE(renameat);
    RESOLVE(renameat2);
    RESOLVE(link);
    RESOLVE(linkat);
    RESOLVE(unlink);
    RESOLVE(unlinkat);
#undef RESOLVE
}

static int idOf(ino_t ino, int fresh)
{
    for (int i = 0; i < fileCount; ++i) {
        if (files[i].ino == ino) {
            if (fresh)
                files[i].id = nextId++;
            return files[i].id;
        }
    }
    if (fileCount == MaxFiles)
        return 0;
    files[fileCount].ino = ino;
    files[fileCount].id = nextId++;
    return files[fileCount++].id;
}

static void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = real_write(fd, data, size);
        if (written <= 0)
            return;
        data += written;
        size -= (size_t)written;
    }
}

/* Puts `size` bytes at `name` in the model, whole (the model itself needs no sync). */
static void putModelFile(const char *name, const char *data, size_t size)
{
    char path[PathRoom], temporary[PathRoom + 8];
    snprintf(path, sizeof path, "%s/%s", model, name);
    snprintf(temporary, sizeof temporary, "%s.new", path);
    const int fd = real_open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    writeAll(fd, data, size);
    real_close(fd);
    real_rename(temporary, path);
}

/* The file's bytes now, read from its descriptor (or a path) into the model as file `id`'s. */
static void keepData(int id, const char *source)
{
    const int fd = real_open(source, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    size_t size = 0, room = 1 << 16;
    char *bytes = malloc(room);
    for (;;) {
        if (size == room)
            bytes = realloc(bytes, room *= 2);
        const ssize_t got = read(fd, bytes + size, room - size);
        if (got <= 0)
            break;
        size += (size_t)got;
    }
    real_close(fd);
    char name[64];
    snprintf(name, sizeof name, "data/%d", id);
    putModelFile(name, bytes, size);
    free(bytes);
}

static int ignored(const char *name)
{
    const char *list = getenv("POWERCUT_IGNORE");
    const size_t length = strlen(name);
    for (const char *part = list; part && *part;) {
        const char *end = strchr(part, ':');
        const size_t partLength = end ? (size_t)(end - part) : strlen(part);
        if (partLength == length && strncmp(part, name, length) == 0)
            return 1;
        part = end ? end + 1 : NULL;
    }
    return 0;
}

/* The folder's names now, with the file each points at, as the model's names of folder k. */
static void keepNames(int k, int baseline)
{
    DIR *dir = opendir(folders[k]);
    if (!dir)
        return;
    size_t size = 0, room = 1 << 12;
    char *list = malloc(room);
    struct dirent *entry;
    while ((entry = readdir(dir))) {
        struct stat st;
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0
            || ignored(entry->d_name) || strcmp(entry->d_name, ".") == 0
            || strcmp(entry->d_name, "..") == 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const size_t need = strlen(entry->d_name) + 16;
            if (size + need > room)
                list = realloc(list, room = (size + need) * 2);
            size += (size_t)snprintf(list + size, room - size, "dir\t%s\n", entry->d_name);
            continue;
        }
        if (!S_ISREG(st.st_mode))
            continue;
        const int id = idOf(st.st_ino, 0);
        if (baseline) {
            char path[PathRoom];
            snprintf(path, sizeof path, "%s/%s", folders[k], entry->d_name);
            keepData(id, path);
        }
        const size_t need = strlen(entry->d_name) + 16;
        if (size + need > room)
            list = realloc(list, room = (size + need) * 2);
        size += (size_t)snprintf(list + size, room - size, "%d\t%s\n", id, entry->d_name);
    }
    closedir(dir);
    char name[32];
    snprintf(name, sizeof name, "names-%d", k);
    putModelFile(name, list, size);
    free(list);
}

static int folderIndex(const char *path)
{
    char resolved[PATH_MAX];
    if (!realpath(path, resolved))
        return -1;
    for (int k = 0; k < folderCount; ++k) {
        if (strcmp(resolved, folders[k]) == 0)
            return k;
    }
    return -1;
}

/* The watched folder that holds the name `path` (relative to `dirfd`), or -1. */
static int folderOfName(int dirfd, const char *path)
{
    if (!active || !path)
        return -1;
    char full[PathRoom];
    if (path[0] == '/') {
        snprintf(full, sizeof full, "%s", path);
    } else {
        char base[PATH_MAX];
        if (dirfd == AT_FDCWD) {
            if (!getcwd(base, sizeof base))
                return -1;
        } else {
            char self[64];
            snprintf(self, sizeof self, "/proc/self/fd/%d", dirfd);
            const ssize_t length = readlink(self, base, sizeof base - 1);
            if (length <= 0)
                return -1;
            base[length] = 0;
        }
        snprintf(full, sizeof full, "%s/%s", base, path);
    }
    size_t length = strlen(full);
    while (length > 1 && full[length - 1] == '/')
        full[--length] = 0;
    char *slash = strrchr(full, '/');
    if (!slash)
        return -1;
    if (slash == full)
        slash[1] = 0;
    else
        *slash = 0;
    return folderIndex(full);
}

/* One more step; the power goes at the chosen one. The count so far is kept in the model, as
 * a process may end without running its destructors. */
static void step(void)
{
    pthread_mutex_lock(&lock);
    if (++steps == cutAt)
        _exit(CutExitCode);
    char count[32];
    const int length = snprintf(count, sizeof count, "%ld\n", steps);
    putModelFile("steps", count, (size_t)length);
    pthread_mutex_unlock(&lock);
}

/* A call before this library's constructor ran (from another library's) still finds the real
 * functions. */
static void ready(void)
{
    if (!real_close)
        resolve();
}

static int kindOf(int fd)
{
    ready();
    return active && fd >= 0 && fd < MaxFds ? fdKind[fd] : 0;
}

static int eioNow(int enabled)
{
    char path[PathRoom];
    snprintf(path, sizeof path, "%s/eio", model);
    return enabled && access(path, F_OK) == 0;
}

__attribute__((constructor)) static void start(void)
{
    resolve();
    const char *list = getenv("POWERCUT_FOLDERS");
    const char *side = getenv("POWERCUT_MODEL");
    const char *owner = getenv("POWERCUT_OWNER");
    char self[32];
    snprintf(self, sizeof self, "%d", (int)getpid());
    if (!list || !side || (owner && strcmp(owner, self) != 0))
        return;
    setenv("POWERCUT_OWNER", self, 1);
    char copy[PATH_MAX * MaxFolders];
    snprintf(copy, sizeof copy, "%s", list);
    for (char *saved, *part = strtok_r(copy, ":", &saved); part && folderCount < MaxFolders;
         part = strtok_r(NULL, ":", &saved)) {
        /* A folder the process makes is named as given (an absolute path with no links). */
        if (!realpath(part, folders[folderCount]))
            snprintf(folders[folderCount], sizeof folders[folderCount], "%s", part);
        ++folderCount;
    }
    snprintf(model, sizeof model, "%s", side);
    char data[PathRoom];
    mkdir(model, 0755);
    snprintf(data, sizeof data, "%s/data", model);
    mkdir(data, 0755);
    const char *cut = getenv("POWERCUT_STEP");
    cutAt = cut ? atol(cut) : 0;
    const char *eio = getenv("POWERCUT_EIO");
    eioData = eio && strcmp(eio, "data") == 0;
    eioFolder = eio && strcmp(eio, "folder") == 0;
    noExchange = getenv("POWERCUT_NO_EXCHANGE") != NULL;
    for (int k = 0; k < folderCount; ++k)
        keepNames(k, 1);
    active = 1;
}

/* Notes what a descriptor just opened is. */
static void opened(int fd, int dirfd, const char *path, int flags, int existed)
{
    if (!active || fd < 0 || fd >= MaxFds)
        return;
    struct stat st;
    if (fstat(fd, &st) != 0)
        return;
    pthread_mutex_lock(&lock);
    if (S_ISDIR(st.st_mode)) {
        char full[PATH_MAX];
        snprintf(full, sizeof full, "/proc/self/fd/%d", fd);
        const int k = folderIndex(full);
        fdKind[fd] = k >= 0 ? -(k + 1) : 0;
    } else if (S_ISREG(st.st_mode)) {
        const int tmpfile = (flags & O_TMPFILE) == O_TMPFILE;
        int k = -1;
        if (tmpfile) {
            char full[PathRoom];
            if (dirfd == AT_FDCWD || path[0] == '/')
                snprintf(full, sizeof full, "%s", path);
            else
                snprintf(full, sizeof full, "/proc/self/fd/%d/%s", dirfd, path);
            k = folderIndex(full);
        } else {
            k = folderOfName(dirfd, path);
        }
        fdKind[fd] = k >= 0 ? k + 1 : 0;
        if (k >= 0)
            idOf(st.st_ino, tmpfile || !existed);
    } else {
        fdKind[fd] = 0;
    }
    pthread_mutex_unlock(&lock);
}

static int openedAt(int dirfd, const char *path, int flags, mode_t mode)
{
    ready();
    struct stat before;
    const int existed = active && fstatat(dirfd, path, &before, 0) == 0;
    const int fd = real_openat(dirfd, path, flags, mode);
    opened(fd, dirfd, path, flags, existed);
    return fd;
}

static mode_t modeOf(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openedAt(AT_FDCWD, path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openedAt(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openedAt(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openedAt(dirfd, path, flags, mode);
}

int close(int fd)
{
    if (kindOf(fd)) {
        pthread_mutex_lock(&lock);
        fdKind[fd] = 0;
        pthread_mutex_unlock(&lock);
    }
    return real_close(fd);
}

ssize_t write(int fd, const void *data, size_t size)
{
    if (kindOf(fd))
        step();
    return real_write(fd, data, size);
}

ssize_t pwrite(int fd, const void *data, size_t size, off_t offset)
{
    if (kindOf(fd))
        step();
    return real_pwrite(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void *data, size_t size, off_t offset)
{
    return pwrite(fd, data, size, offset);
}

ssize_t writev(int fd, const struct iovec *parts, int count)
{
    if (kindOf(fd))
        step();
    return real_writev(fd, parts, count);
}

/* A sync that reached the disk: the file's bytes or the folder's names are kept. */
static int synced(int fd, int (*sync)(int))
{
    const int kind = kindOf(fd);
    if (!kind)
        return sync(fd);
    step();
    if (eioNow(kind > 0 ? eioData : eioFolder)) {
        errno = EIO;
        return -1;
    }
    const int result = sync(fd);
    if (result != 0)
        return result;
    pthread_mutex_lock(&lock);
    if (kind < 0) {
        keepNames(-kind - 1, 0);
    } else {
        struct stat st;
        if (fstat(fd, &st) == 0) {
            char self[64];
            snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
            keepData(idOf(st.st_ino, 0), self);
        }
    }
    pthread_mutex_unlock(&lock);
    return result;
}

int fsync(int fd)
{
    ready();
    return synced(fd, real_fsync);
}

int fdatasync(int fd)
{
    ready();
    return synced(fd, real_fdatasync);
}

static void stepIfWatched(int dirfd1, const char *name1, int dirfd2, const char *name2)
{
    ready();
    if (folderOfName(dirfd1, name1) >= 0 || folderOfName(dirfd2, name2) >= 0)
        step();
}

int rename(const char *from, const char *to)
{
    stepIfWatched(AT_FDCWD, from, AT_FDCWD, to);
    return real_rename(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    stepIfWatched(fromDir, from, toDir, to);
    return real_renameat(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned flags)
{
    stepIfWatched(fromDir, from, toDir, to);
    if (noExchange && (flags & RENAME_EXCHANGE) && folderOfName(toDir, to) >= 0) {
        errno = EINVAL;
        return -1;
    }
    return real_renameat2(fromDir, from, toDir, to, flags);
}

int link(const char *from, const char *to)
{
    stepIfWatched(AT_FDCWD, to, AT_FDCWD, NULL);
    return real_link(from, to);
}

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    stepIfWatched(toDir, to, AT_FDCWD, NULL);
    return real_linkat(fromDir, from, toDir, to, flags);
}

int unlink(const char *path)
{
    stepIfWatched(AT_FDCWD, path, AT_FDCWD, NULL);
    return real_unlink(path);
}

int unlinkat(int dirfd, const char *path, int flags)
{
    stepIfWatched(dirfd, path, AT_FDCWD, NULL);
    return real_unlinkat(dirfd, path, flags);
}
