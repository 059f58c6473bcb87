/* A disk whose fsync takes a second, for the benchmark of typing during a save: preloaded
 * (LD_PRELOAD), it delays every fsync and fdatasync by a second, then passes it on. (Qt's
 * QSaveFile writes an unnamed O_TMPFILE file on Linux, so the memo's files cannot be told
 * apart by name.) */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

static void slow_disk(void)
{
    const struct timespec second = {1, 0};
    nanosleep(&second, NULL);
}

int fsync(int fd)
{
    static int (*real)(int);
    if (!real)
        *(void **)&real = dlsym(RTLD_NEXT, "fsync");
    slow_disk();
    return real(fd);
}

int fdatasync(int fd)
{
    static int (*real)(int);
    if (!real)
        *(void **)&real = dlsym(RTLD_NEXT, "fdatasync");
    slow_disk();
    return real(fd);
}
