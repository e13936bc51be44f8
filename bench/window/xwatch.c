/* The real window's side of the window bench: sends one X input event at a
 * time (XTest) and reports when the window's pixels change, from the X
 * server's damage events and grabs of the window (MIT-SHM).
 *
 * Commands, one a line on stdin; one answer line on stdout for each:
 *   window ID                    the window to watch (an X window id)
 *   ignore X Y W H               a box of the window whose changes are not counted
 *   region X Y W H               only changes inside this box count (the whole window at first)
 *   quiet MS                     how long the window must stay still to be "settled" (500)
 *   move X Y                     pointer to window coordinates, then waits until still
 *   click X Y SHOT               press and release of button 1 at X Y
 *   key KEYSYM SHOT              press and release of one key (an X keysym name)
 *   shot PATH                    the window now, as a PPM
 *   threads TID...               threads (up to 4) whose scheduler times are taken at each input
 * click and key answer "sent_us first_ms settled_ms": the input's wall-clock
 * time (CLOCK_REALTIME, microseconds, to compare with the page's own clock),
 * the first grab that differs from the frame before the input, and the last
 * change before the window stays still for the quiet time (-1 when it never
 * changed or never settled within the time-out). SHOT is a path prefix:
 * SHOT-first.ppm and SHOT-settled.ppm are the frames at those moments ("-"
 * for none). A change is counted when it is more than a caret: the differing
 * pixels' box is over 2 px wide. After those three, for each thread named by
 * `threads`, "run_ms/wait_ms": the time it ran on a CPU and the time it was
 * ready but waited for one (other programs' load), from the input to the
 * first change (/proc's schedstat, so it holds on a loaded machine). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

static Display *dpy;
static Window win;
static int damage_event;
static Damage damage;
static XImage *img;
static XShmSegmentInfo shm;
static int width, height;
static uint32_t *before, *last;
static int ign_x, ign_y, ign_w, ign_h;
static int reg_x, reg_y, reg_w = 1 << 30, reg_h = 1 << 30;
static long quiet_ms = 500, timeout_ms = 10000, still_ms = 10000;
static int tids[4], ntids;

/* A thread's time on a CPU and waiting for one so far, in ns (zeros when it is gone). */
static void sched_ns(int tid, double *run, double *wait) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/schedstat", tid);
  FILE *f = fopen(path, "r");
  *run = *wait = 0;
  if (!f) return;
  if (fscanf(f, "%lf %lf", run, wait) != 2) *run = *wait = 0;
  fclose(f);
}

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static long long wall_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

static void set_window(Window w) {
  XWindowAttributes a;
  win = w;
  XGetWindowAttributes(dpy, win, &a);
  if (img) {
    XShmDetach(dpy, &shm);
    XDestroyImage(img);
    shmdt(shm.shmaddr);
    free(before);
    free(last);
  }
  width = a.width;
  height = a.height;
  img = XShmCreateImage(dpy, a.visual, a.depth, ZPixmap, NULL, &shm, width, height);
  shm.shmid = shmget(IPC_PRIVATE, img->bytes_per_line * img->height, IPC_CREAT | 0600);
  shm.shmaddr = img->data = shmat(shm.shmid, NULL, 0);
  shm.readOnly = False;
  XShmAttach(dpy, &shm);
  XSync(dpy, False);
  shmctl(shm.shmid, IPC_RMID, NULL);
  before = malloc((size_t)width * height * 4);
  last = malloc((size_t)width * height * 4);
}

/* The window now, as 32-bit pixels in `out`. */
static void grab(uint32_t *out) {
  XShmGetImage(dpy, win, img, 0, 0, AllPlanes);
  for (int y = 0; y < height; y++)
    memcpy(out + (size_t)y * width, img->data + (size_t)y * img->bytes_per_line, (size_t)width * 4);
}

/* Whether `a` and `b` differ by more than a caret outside the ignored box. */
static int changed(const uint32_t *a, const uint32_t *b) {
  int x0 = width, x1 = -1;
  for (int y = 0; y < height; y++) {
    const uint32_t *ra = a + (size_t)y * width, *rb = b + (size_t)y * width;
    if (memcmp(ra, rb, (size_t)width * 4) == 0) continue;
    for (int x = 0; x < width; x++) {
      if (ra[x] == rb[x]) continue;
      if (x >= ign_x && x < ign_x + ign_w && y >= ign_y && y < ign_y + ign_h) continue;
      if (x < reg_x || x >= reg_x + reg_w || y < reg_y || y >= reg_y + reg_h) continue;
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
    }
    if (x1 - x0 > 2) return 1;
  }
  return x1 - x0 > 2;
}

static void write_ppm(const char *path, const uint32_t *p) {
  FILE *f = fopen(path, "wb");
  if (!f) return;
  fprintf(f, "P6\n%d %d\n255\n", width, height);
  for (size_t i = 0; i < (size_t)width * height; i++) {
    unsigned char rgb[3] = {(p[i] >> 16) & 255, (p[i] >> 8) & 255, p[i] & 255};
    fwrite(rgb, 1, 3, f);
  }
  fclose(f);
}

/* Waits up to `ms` for damage; drains what came. Returns whether any did. */
static int wait_damage(double ms) {
  int got = 0;
  XFlush(dpy);
  for (;;) {
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == damage_event + XDamageNotify) got = 1;
    }
    /* Non-empty reports come again only once the region is emptied. */
    if (got) XDamageSubtract(dpy, damage, None, None);
    if (got || ms <= 0) return got;
    struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
    double t0 = now_ms();
    if (poll(&p, 1, (int)(ms + 0.999)) <= 0) return 0;
    ms -= now_ms() - t0;
    if (ms <= 0) ms = 0.001;
  }
}

/* Until the window has not changed for the quiet time (or the time-out). */
static void wait_still(void) {
  double start = now_ms(), since = start;
  grab(last);
  while (now_ms() - since < quiet_ms && now_ms() - start < still_ms) {
    if (!wait_damage(quiet_ms - (now_ms() - since))) continue;
    grab(before);
    if (changed(before, last)) {
      since = now_ms();
      memcpy(last, before, (size_t)width * height * 4);
    }
  }
}

static void absolute(int x, int y, int *ax, int *ay) {
  Window child;
  XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), x, y, ax, ay, &child);
}

/* After an input sent at `t0`: when the first change came, when the last. */
static void measure(double t0, long long sent, const char *shot, const double *run0, const double *wait0) {
  double first = -1, settled = -1, since = t0;
  double run1[4] = {0}, wait1[4] = {0};
  uint32_t *frame = malloc((size_t)width * height * 4);
  char path[4096];
  memcpy(last, before, (size_t)width * height * 4);
  /* Before the first change only the time-out ends the wait. */
  while ((first < 0 || now_ms() - since < quiet_ms) && now_ms() - t0 < timeout_ms) {
    if (!wait_damage(first < 0 ? 50 : quiet_ms - (now_ms() - since))) continue;
    double t = now_ms();
    grab(frame);
    if (!changed(frame, last)) continue;
    if (first < 0) {
      first = t - t0;
      for (int i = 0; i < ntids; i++) sched_ns(tids[i], &run1[i], &wait1[i]);
      if (strcmp(shot, "-") != 0) {
        snprintf(path, sizeof path, "%s-first.ppm", shot);
        write_ppm(path, frame);
      }
    }
    settled = t - t0;
    since = t;
    memcpy(last, frame, (size_t)width * height * 4);
  }
  if (now_ms() - since < quiet_ms) settled = -1; /* never still */
  if (settled >= 0 && strcmp(shot, "-") != 0) {
    snprintf(path, sizeof path, "%s-settled.ppm", shot);
    write_ppm(path, last);
  }
  free(frame);
  printf("%lld %.1f %.1f", sent, first, settled);
  for (int i = 0; i < ntids; i++)
    printf(" %.1f/%.1f", first < 0 ? -1 : (run1[i] - run0[i]) / 1e6, first < 0 ? -1 : (wait1[i] - wait0[i]) / 1e6);
  printf("\n");
  fflush(stdout);
}

/* Each watched thread's scheduler times now. */
static void sample_threads(double *run, double *wait) {
  for (int i = 0; i < ntids; i++) sched_ns(tids[i], &run[i], &wait[i]);
}

int main(void) {
  int ev, err, maj, min;
  dpy = XOpenDisplay(NULL);
  if (!dpy || !XDamageQueryExtension(dpy, &damage_event, &err) || !XShmQueryExtension(dpy) ||
      !XTestQueryExtension(dpy, &ev, &err, &maj, &min)) {
    fprintf(stderr, "xwatch: no display, or it lacks DAMAGE, MIT-SHM or XTEST\n");
    return 2;
  }
  /* The root window's damage covers every window drawn on it (no compositor). */
  damage = XDamageCreate(dpy, DefaultRootWindow(dpy), XDamageReportNonEmpty);
  char line[4096], arg[4096], name[256];
  while (fgets(line, sizeof line, stdin)) {
    unsigned long id;
    int x, y, w, h, ax, ay;
    if (sscanf(line, "window %lx", &id) == 1) {
      set_window((Window)id);
      printf("ok %d %d\n", width, height);
    } else if (sscanf(line, "ignore %d %d %d %d", &x, &y, &w, &h) == 4) {
      ign_x = x, ign_y = y, ign_w = w, ign_h = h;
      printf("ok\n");
    } else if (sscanf(line, "quiet %d", &x) == 1) {
      quiet_ms = x;
      printf("ok\n");
    } else if (sscanf(line, "region %d %d %d %d", &x, &y, &w, &h) == 4) {
      reg_x = x, reg_y = y, reg_w = w, reg_h = h;
      printf("ok\n");
    } else if (strncmp(line, "threads", 7) == 0) {
      ntids = sscanf(line + 7, "%d %d %d %d", &tids[0], &tids[1], &tids[2], &tids[3]);
      if (ntids < 0) ntids = 0;
      printf("ok\n");
    } else if (sscanf(line, "move %d %d", &x, &y) == 2) {
      absolute(x, y, &ax, &ay);
      XTestFakeMotionEvent(dpy, -1, ax, ay, CurrentTime);
      wait_still();
      printf("ok\n");
    } else if (sscanf(line, "click %d %d %4095s", &x, &y, arg) == 3) {
      absolute(x, y, &ax, &ay);
      XTestFakeMotionEvent(dpy, -1, ax, ay, CurrentTime);
      wait_still();
      grab(before);
      wait_damage(0);
      double run0[4], wait0[4];
      sample_threads(run0, wait0);
      double t0 = now_ms();
      long long sent = wall_us();
      XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
      XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
      XFlush(dpy);
      measure(t0, sent, arg, run0, wait0);
    } else if (sscanf(line, "key %255s %4095s", name, arg) == 2) {
      KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(name));
      if (!code) {
        printf("error no key %s\n", name);
      } else {
        wait_still();
        grab(before);
        wait_damage(0);
        double run0[4], wait0[4];
        sample_threads(run0, wait0);
        double t0 = now_ms();
        long long sent = wall_us();
        XTestFakeKeyEvent(dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy, code, False, CurrentTime);
        XFlush(dpy);
        measure(t0, sent, arg, run0, wait0);
      }
    } else if (sscanf(line, "shot %4095s", arg) == 1) {
      grab(last);
      write_ppm(arg, last);
      printf("ok\n");
    } else {
      printf("error %s", line);
    }
    fflush(stdout);
  }
  return 0;
}
