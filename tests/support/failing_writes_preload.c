/* Fails one chosen write or flush of one file: a library preloaded
 * (LD_PRELOAD) into a program under test, so a test can check what the
 * program does when its disk refuses one piece of work, call by call.
 *
 * Settings (environment of the program under test):
 *   FAILING_WRITES_PATH   the file whose calls count, as /proc/self/fd names
 *                         it (its real path)
 *   FAILING_WRITES_CALL   "write" (pwrite, pwrite64, write, pwritev) or
 *                         "flush" (fsync, fdatasync)
 *   FAILING_WRITES_AT     the number (from 1) of that call on the file that
 *                         fails with EIO; 0 or unset fails none
 *   FAILING_WRITES_COUNT  a file that gets "WRITES FLUSHES\n" at exit: how
 *                         many of each the program made on the file
 * Calls on every other file pass through untouched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static unsigned long g_writes;
static unsigned long g_flushes;

/* Whether fd is the file under test. */
static int IsWatched(int fd) {
  const char* watched = getenv("FAILING_WRITES_PATH");
  if (watched == NULL || watched[0] == '\0') return 0;
  char link[64];
  char target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return 0;
  target[n] = '\0';
  return strcmp(target, watched) == 0;
}

/* Counts a call of kind ("write" or "flush") on fd; 1 when it is the one
 * to fail. */
static int ShouldFail(int fd, const char* kind, unsigned long* counter) {
  if (!IsWatched(fd)) return 0;
  const unsigned long number = __atomic_add_fetch(counter, 1, __ATOMIC_SEQ_CST);
  const char* call = getenv("FAILING_WRITES_CALL");
  const char* at = getenv("FAILING_WRITES_AT");
  if (call == NULL || at == NULL || strcmp(call, kind) != 0) return 0;
  return strtoul(at, NULL, 10) == number;
}

#define NEXT(name) ((__typeof__(&(name)))dlsym(RTLD_NEXT, #name))

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
  if (ShouldFail(fd, "write", &g_writes)) {
    errno = EIO;
    return -1;
  }
  return NEXT(pwrite)(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off64_t offset) {
  if (ShouldFail(fd, "write", &g_writes)) {
    errno = EIO;
    return -1;
  }
  return NEXT(pwrite64)(fd, buf, count, offset);
}

ssize_t write(int fd, const void* buf, size_t count) {
  if (ShouldFail(fd, "write", &g_writes)) {
    errno = EIO;
    return -1;
  }
  return NEXT(write)(fd, buf, count);
}

ssize_t pwritev(int fd, const struct iovec* iov, int iovcnt, off_t offset) {
  if (ShouldFail(fd, "write", &g_writes)) {
    errno = EIO;
    return -1;
  }
  return NEXT(pwritev)(fd, iov, iovcnt, offset);
}

int fsync(int fd) {
  if (ShouldFail(fd, "flush", &g_flushes)) {
    errno = EIO;
    return -1;
  }
  return NEXT(fsync)(fd);
}

int fdatasync(int fd) {
  if (ShouldFail(fd, "flush", &g_flushes)) {
    errno = EIO;
    return -1;
  }
  return NEXT(fdatasync)(fd);
}

__attribute__((destructor)) static void WriteCounts(void) {
  const char* path = getenv("FAILING_WRITES_COUNT");
  if (path == NULL || path[0] == '\0') return;
  FILE* out = fopen(path, "w");
  if (out == NULL) return;
  fprintf(out, "%lu %lu\n", g_writes, g_flushes);
  fclose(out);
}
