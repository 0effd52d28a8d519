// Starts a program on the X display in $DISPLAY and reports, on standard output:
//   start_ms N        wall clock (ms since the epoch) just before the program was started
//   visible_ms N      from then until the X server mapped a top-level window of that process
//   cpu_ms N          CPU time the process and its descendants had used by then (other work
//                     on the machine stretches visible_ms but hardly this)
//   pss_kib N         total PSS of the process and all its descendants, --settle-ms after that
//   uss_kib N         their total private memory (PSS also depends on what else maps the
//                     same libraries on the machine; this does not)
//   proc PID NAME PSS USS   each of those processes, in KiB
// Then it ends the program and waits until every descendant is gone, so the next run
// starts from nothing. The program's own output goes to standard error.
//
//   start_probe [--settle-ms N] [--timeout-ms N] -- PROGRAM [ARGS...]
//
// The same probe times every program, so their figures compare directly.
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(clockid_t clock) {
    struct timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

static void die(const char* what) {
    fprintf(stderr, "start_probe: %s\n", what);
    exit(2);
}

static long window_pid(Display* dpy, Window w, Atom net_wm_pid) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = NULL;
    long pid = -1;
    if (XGetWindowProperty(dpy, w, net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) ==
            Success &&
        data && n == 1 && format == 32)
        pid = (long)*(unsigned long*)data;
    if (data) XFree(data);
    return pid;
}

// Parent of a process, from /proc/PID/stat (the name may hold spaces and parentheses);
// `cpu_ticks`, when given, gets its user + system time.
static int parent_of(int pid, char* name, size_t name_size, long* cpu_ticks) {
    char path[64], buf[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    char* open = strchr(buf, '(');
    char* close = strrchr(buf, ')');
    if (!open || !close || close < open) return -1;
    if (name) {
        size_t len = (size_t)(close - open - 1);
        if (len >= name_size) len = name_size - 1;
        memcpy(name, open + 1, len);
        name[len] = 0;
    }
    char state;
    int ppid;
    unsigned long utime = 0, stime = 0;
    int got = sscanf(close + 2, "%c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &state, &ppid, &utime, &stime);
    if (got < 2) return -1;
    if (cpu_ticks) *cpu_ticks = got == 4 ? (long)(utime + stime) : 0;
    return ppid;
}

// PSS and private (clean + dirty) memory of a process in KiB; false when it is gone.
static int memory_kib(int pid, long* pss, long* uss) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/smaps_rollup", pid);
    FILE* f = fopen(path, "r");
    if (!f) return 0;
    long v;
    *pss = -1;
    *uss = 0;
    while (fgets(line, sizeof line, f)) {
        if (sscanf(line, "Pss: %ld kB", &v) == 1) *pss = v;
        else if (sscanf(line, "Private_Clean: %ld kB", &v) == 1 || sscanf(line, "Private_Dirty: %ld kB", &v) == 1)
            *uss += v;
    }
    fclose(f);
    return *pss >= 0;
}

enum { kMaxProcs = 4096 };

// The process and all its descendants, found by walking /proc until no new child turns up.
static int tree(int root, int* out) {
    int pids[kMaxProcs], parents[kMaxProcs], n = 0;
    DIR* d = opendir("/proc");
    if (!d) die("cannot read /proc");
    struct dirent* e;
    while ((e = readdir(d)) && n < kMaxProcs) {
        int pid = atoi(e->d_name);
        if (pid <= 0) continue;
        int ppid = parent_of(pid, NULL, 0, NULL);
        if (ppid < 0) continue;
        pids[n] = pid;
        parents[n++] = ppid;
    }
    closedir(d);
    int count = 0;
    out[count++] = root;
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < n; ++j)
            if (parents[j] == out[i] && count < kMaxProcs) out[count++] = pids[j];
    return count;
}

int main(int argc, char** argv) {
    long settle_ms = 1500, timeout_ms = 30000;
    int i = 1;
    for (; i < argc; ++i) {
        if (strcmp(argv[i], "--settle-ms") == 0 && i + 1 < argc) settle_ms = atol(argv[++i]);
        else if (strcmp(argv[i], "--timeout-ms") == 0 && i + 1 < argc) timeout_ms = atol(argv[++i]);
        else if (strcmp(argv[i], "--") == 0) { ++i; break; }
        else die("usage: start_probe [--settle-ms N] [--timeout-ms N] -- PROGRAM [ARGS...]");
    }
    if (i >= argc) die("no program given");

    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) die("cannot open the X display");
    Atom net_wm_pid = XInternAtom(dpy, "_NET_WM_PID", False);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);
    // Orphaned descendants (the sandboxed web processes) come back to us, so we can wait for them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    fflush(stdout);

    double start_wall = now_ms(CLOCK_REALTIME), start = now_ms(CLOCK_MONOTONIC);
    pid_t child = fork();
    if (child < 0) die("fork failed");
    if (child == 0) {
        close(ConnectionNumber(dpy));
        dup2(2, 1);
        execvp(argv[i], argv + i);
        perror("start_probe: exec");
        _exit(127);
    }

    double visible = -1;
    long cpu_ticks = 0;
    int fd = ConnectionNumber(dpy);
    while (visible < 0) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify && !ev.xmap.override_redirect &&
                window_pid(dpy, ev.xmap.window, net_wm_pid) == child) {
                visible = now_ms(CLOCK_MONOTONIC) - start;
                int pids[kMaxProcs];
                int n = tree(child, pids);
                for (int k = 0; k < n; ++k) {
                    long ticks = 0;
                    if (parent_of(pids[k], NULL, 0, &ticks) >= 0) cpu_ticks += ticks;
                }
                break;
            }
        }
        if (visible >= 0) break;
        double left = timeout_ms - (now_ms(CLOCK_MONOTONIC) - start);
        int status;
        if (left <= 0 || waitpid(child, &status, WNOHANG) == child) break;
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        struct timeval tv = {0, 20000};
        select(fd + 1, &set, NULL, NULL, &tv);
    }

    int rc = 0;
    printf("start_ms %.0f\n", start_wall);
    if (visible < 0) {
        fprintf(stderr, "start_probe: %s showed no window\n", argv[i]);
        rc = 1;
    } else {
        printf("visible_ms %.1f\ncpu_ms %.0f\n", visible, cpu_ticks * 1000.0 / sysconf(_SC_CLK_TCK));
        fflush(stdout);
        usleep((useconds_t)settle_ms * 1000);
        int pids[kMaxProcs];
        int n = tree(child, pids);
        long total_pss = 0, total_uss = 0;
        for (int k = 0; k < n; ++k) {
            char name[64] = "?";
            parent_of(pids[k], name, sizeof name, NULL);
            long pss, uss;
            if (!memory_kib(pids[k], &pss, &uss)) continue;
            total_pss += pss;
            total_uss += uss;
            // Names with spaces would break the line's fields.
            for (char* c = name; *c; ++c)
                if (*c == ' ') *c = '_';
            printf("proc %d %s %ld %ld\n", pids[k], name, pss, uss);
        }
        printf("pss_kib %ld\nuss_kib %ld\n", total_pss, total_uss);
    }
    fflush(stdout);

    // End the program, then everything it started; wait for all of them.
    kill(child, SIGTERM);
    double deadline = now_ms(CLOCK_MONOTONIC) + 5000;
    for (;;) {
        int status;
        pid_t got = waitpid(-1, &status, WNOHANG);
        if (got < 0 && errno == ECHILD) break;
        if (got > 0) continue;
        if (now_ms(CLOCK_MONOTONIC) > deadline) {
            // Everything still below us is what the program left behind.
            int pids[kMaxProcs];
            int n = tree(getpid(), pids);
            for (int k = 1; k < n; ++k) kill(pids[k], SIGKILL);
            deadline = now_ms(CLOCK_MONOTONIC) + 5000;
        }
        usleep(10000);
    }
    XCloseDisplay(dpy);
    return rc;
}
