/* A disk whose fsync takes a second, for the benchmark of typing during a save: preloaded
 * (LD_PRELOAD), it delays fsync and fdatasync of the memo's files (memo.txt and the
 * temporary files beside it) and passes every other call straight on. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int is_memo(int fd)
{
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n < 0)
        return 0;
    path[n] = '\0';
    return strstr(path, "memo.txt") != NULL;
}

static void slow_disk(int fd)
{
    if (is_memo(fd)) {
        const struct timespec second = {1, 0};
        nanosleep(&second, NULL);
    }
}

int fsync(int fd)
{
    static int (*real)(int);
    if (!real)
        *(void **)&real = dlsym(RTLD_NEXT, "fsync");
    slow_disk(fd);
    return real(fd);
}

int fdatasync(int fd)
{
    static int (*real)(int);
    if (!real)
        *(void **)&real = dlsym(RTLD_NEXT, "fdatasync");
    slow_disk(fd);
    return real(fd);
}
