/* A preloaded library that interrupts a program at one chosen write or flush
 * of one chosen file, to show what a run cut short there leaves behind.
 *
 * It counts every call that changes or flushes the file named by
 * ZT_FAULT_TARGET (pwrite, write, fallocate, the block device zeroing and
 * discard commands, fsync, fdatasync, BLKFLSBUF, sync_file_range), made
 * through any descriptor open on it. When ZT_FAULT_AT names the call's
 * number (from 1), the call does not happen: with ZT_FAULT_MODE=kill the
 * process is killed with SIGKILL, as by a power cut or the OOM killer;
 * with ZT_FAULT_MODE=fail the call fails with EIO. ZT_FAULT_LOG, when set,
 * gets one line per counted call ("write" or "flush"), so a run without a
 * fault tells how many there are. Nothing else is changed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

static char g_target[PATH_MAX];
static long g_faultAt;
static int g_kill;
static long g_count;
static int g_ready;

static void Init(void) {
  if (g_ready) return;
  g_ready = 1;
  const char* target = getenv("ZT_FAULT_TARGET");
  if (target == NULL || realpath(target, g_target) == NULL) g_target[0] = '\0';
  const char* at = getenv("ZT_FAULT_AT");
  g_faultAt = at != NULL ? strtol(at, NULL, 10) : 0;
  const char* mode = getenv("ZT_FAULT_MODE");
  g_kill = mode != NULL && strcmp(mode, "kill") == 0;
}

static int IsTarget(int fd) {
  Init();
  if (g_target[0] == '\0' || fd < 0) return 0;
  char link[64];
  char path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  /* readlink through the raw system call, so that no wrapped call of ours
   * is reached from here. */
  const long n = syscall(SYS_readlink, link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  return strcmp(path, g_target) == 0;
}

static void Log(const char* kind) {
  const char* log = getenv("ZT_FAULT_LOG");
  if (log == NULL) return;
  const int fd = (int)syscall(SYS_open, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  char line[32];
  const int len = snprintf(line, sizeof line, "%s\n", kind);
  if (syscall(SYS_write, fd, line, (size_t)len) < 0) {
    /* The count is lost; the run itself goes on unchanged. */
  }
  syscall(SYS_close, fd);
}

/* 1 when the call must not happen (errno set for a failure); kills the
 * process in kill mode. */
static int Intercept(int fd, const char* kind) {
  if (!IsTarget(fd)) return 0;
  ++g_count;
  Log(kind);
  if (g_faultAt <= 0 || g_count != g_faultAt) return 0;
  if (g_kill) {
    kill(getpid(), SIGKILL);
    for (;;) pause();
  }
  errno = EIO;
  return 1;
}

#define NEXT(name) ((__typeof__(&(name)))dlsym(RTLD_NEXT, #name))

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
  if (Intercept(fd, "write")) return -1;
  return NEXT(pwrite)(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset) {
  if (Intercept(fd, "write")) return -1;
  return NEXT(pwrite64)(fd, buf, count, offset);
}

ssize_t write(int fd, const void* buf, size_t count) {
  if (Intercept(fd, "write")) return -1;
  return NEXT(write)(fd, buf, count);
}

int fallocate(int fd, int mode, off_t offset, off_t len) {
  if (Intercept(fd, "write")) return -1;
  return NEXT(fallocate)(fd, mode, offset, len);
}

int fallocate64(int fd, int mode, off_t offset, off_t len) {
  if (Intercept(fd, "write")) return -1;
  return NEXT(fallocate64)(fd, mode, offset, len);
}

int fsync(int fd) {
  if (Intercept(fd, "flush")) return -1;
  return NEXT(fsync)(fd);
}

int fdatasync(int fd) {
  if (Intercept(fd, "flush")) return -1;
  return NEXT(fdatasync)(fd);
}

int sync_file_range(int fd, off_t offset, off_t nbytes, unsigned int flags) {
  if (Intercept(fd, "flush")) return -1;
  return NEXT(sync_file_range)(fd, offset, nbytes, flags);
}

int ioctl(int fd, unsigned long request, ...) {
  va_list ap;
  va_start(ap, request);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  if (request == BLKZEROOUT || request == BLKDISCARD) {
    if (Intercept(fd, "write")) return -1;
  } else if (request == BLKFLSBUF) {
    if (Intercept(fd, "flush")) return -1;
  }
  return NEXT(ioctl)(fd, request, arg);
}
