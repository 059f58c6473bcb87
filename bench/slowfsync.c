/* A disk whose fsync takes a second, for the benchmark of typing during a save: preloaded
 * (LD_PRELOAD), it delays every fsync and fdatasync by a second, then passes it on. (The memo's
 * files are written unnamed, O_TMPFILE, until their rename, so they cannot be told apart by
 * name; a folder's fsync after a rename is delayed as well.) */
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
