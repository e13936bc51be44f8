#!/usr/bin/env python3
"""Start-up benchmark: process start to the device registered (the pages'
first command), for brovantelsima and for a bare WebKitGTK window
(bare_window.c) loading a tiny page (the floor: a web process and one
request) and loading the same pages, under one Xvfb, alternating, in one
run.

The usual start (an existing data folder) is held to the target; the
first start, which also creates the schema and seeds the rows, is shown
beside it.

"Registered" is the pages' first command (register_device) done: for
brovantelsima its start-up trace (BROVAN_STARTUP_TRACE) marks the device
row written, and the trace's other marks give the phases on the way; for
the bare window it is the first POST /api/rpc to the small server that
serves it. Times are from just before the exec.

    bench/startup/run.py --exe build/brovantelsima [--dist ui/dist] [--runs 7]
                         [--compare OTHER_BUILD]
--compare also times another build (an earlier commit's) in the same
alternation, its usual start beside ours.
Target: median(brovantelsima, usual start) <= 1.3 x median(bare window,
tiny page).
"""
import argparse
import http.server
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from xserver import free_port, start_xvfb  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))




def build_bare(out_dir):
    exe = os.path.join(out_dir, "bare_window")
    flags = subprocess.check_output(["pkg-config", "--cflags", "--libs", "webkit2gtk-4.1",
                                     "gtk+-3.0"], text=True).split()
    subprocess.check_call(["cc", "-O2", os.path.join(HERE, "bare_window.c"), "-o", exe] + flags)
    return exe


class PageServer(http.server.ThreadingHTTPServer):
    """ui/dist for the bare window, with the pages' fallback to index.html
    and an /api/rpc that notes when the first command arrives."""

    TINY = (b"<!doctype html><title>tiny</title><script>fetch('/api/rpc', "
            b"{method: 'POST', body: '{}'})</script>")

    def __init__(self, dist, tiny=False):
        self.dist = dist
        self.tiny = tiny
        self.first_rpc = None
        self.first_get = None
        self.event = threading.Event()
        super().__init__(("127.0.0.1", 0), Handler)


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.server.first_get is None:
            self.server.first_get = time.monotonic()
        if self.server.tiny:
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(PageServer.TINY)))
            self.end_headers()
            self.wfile.write(PageServer.TINY)
            return
        path = self.path.split("?")[0]
        f = os.path.join(self.server.dist, path.lstrip("/"))
        if not os.path.isfile(f):
            f = os.path.join(self.server.dist, "index.html")
        with open(f, "rb") as fh:
            body = fh.read()
        types = {".html": "text/html", ".js": "text/javascript", ".css": "text/css",
                 ".png": "image/png", ".svg": "image/svg+xml"}
        self.send_response(200)
        self.send_header("Content-Type", types.get(os.path.splitext(f)[1], "application/octet-stream"))
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if self.server.first_rpc is None:
            self.server.first_rpc = time.monotonic()
            self.server.event.set()
        body = b'{"success":true,"data":null}'
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def read_trace(p, t0, phases, done=None):
    """The start-up trace's marks on `p`'s standard error, as seconds from t0."""
    for line in p.stderr:
        f = line.split()
        if len(f) == 3 and f[0] == "startup-trace":
            phases.setdefault(f[1], float(f[2]) - t0)
            if done and f[1] == "device-registered":
                done.set()


def time_brovan(exe, env, data_home=None):
    """One start; with `data_home` an existing data folder (a usual start),
    else a fresh one (the first start: schema, seeds). Returns the start-up
    trace's phases, in seconds from the exec; "device-registered" is the
    end."""
    tmp = data_home or tempfile.mkdtemp(prefix="brovan-bench-")
    try:
        e = dict(env, XDG_DATA_HOME=tmp, BROVAN_COMMAND_SERVICE_PORT=str(free_port()),
                 BROVAN_STARTUP_TRACE="1")
        db = os.path.join(tmp, "com.pelmor.brovantelsima", "brovantelsima.sqlite")
        if os.path.exists(db):
            with sqlite3.connect(db) as c:
                c.execute("DELETE FROM devices")
        phases = {}
        done = threading.Event()
        t0 = time.monotonic()
        p = subprocess.Popen([exe], env=e, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             text=True)

        reader = threading.Thread(target=read_trace, args=(p, t0, phases, done), daemon=True)
        reader.start()
        try:
            if not done.wait(60):
                raise RuntimeError("brovantelsima did not register its device")
        finally:
            p.kill()
            p.wait()
            reader.join(5)
        with sqlite3.connect(db) as c:
            if not c.execute("SELECT COUNT(*) FROM devices").fetchone()[0]:
                raise RuntimeError("the trace says registered, the database has no device")
        return phases
    finally:
        if data_home is None:
            shutil.rmtree(tmp, ignore_errors=True)


def time_bare(exe, dist, env, tiny=False):
    server = PageServer(dist, tiny)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        url = f"http://127.0.0.1:{server.server_address[1]}/"
        t0 = time.monotonic()
        p = subprocess.Popen([exe, url], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True)
        phases = {}
        reader = threading.Thread(target=read_trace, args=(p, t0, phases), daemon=True)
        reader.start()
        try:
            if not server.event.wait(60):
                raise RuntimeError("the bare window did not load its page")
            phases["first-page-request"] = server.first_get - t0
            phases["first-command"] = server.first_rpc - t0
            return server.first_rpc - t0, phases
        finally:
            p.kill()
            p.wait()
    finally:
        server.shutdown()
        server.server_close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--dist", default=os.path.join(HERE, "..", "..", "ui", "dist"))
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--compare", help="another brovantelsima, timed in the same alternation")
    a = ap.parse_args()
    display, xvfb = start_xvfb(200, "1600x1200x24")
    work = tempfile.mkdtemp(prefix="brovan-bench-bin-")
    try:
        bare = build_bare(work)
        env = dict(os.environ, DISPLAY=display, XDG_CACHE_HOME=os.path.join(work, "cache"))
        exe = os.path.abspath(a.exe)
        usual_home = os.path.join(work, "data")
        # One unmeasured start of each warms the file cache and leaves the
        # data folder of the usual starts.
        time_brovan(exe, env, usual_home)
        time_bare(bare, a.dist, env)
        time_bare(bare, a.dist, env, tiny=True)
        other = os.path.abspath(a.compare) if a.compare else None
        other_home = os.path.join(work, "other-data")
        if other:
            time_brovan(other, env, other_home)
        usual, first, base, tiny, others = [], [], [], [], []
        for _ in range(a.runs):
            if other:
                others.append(time_brovan(other, env, other_home))
            usual.append(time_brovan(exe, env, usual_home))
            first.append(time_brovan(exe, env))
            base.append(time_bare(bare, a.dist, env))
            tiny.append(time_bare(bare, a.dist, env, tiny=True))
        mb = statistics.median(t for t, _ in base)
        mt = statistics.median(t for t, _ in tiny)
        ms = lambda ts: [round(t * 1000) for t in ts]
        print(f"load average at the end: {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
        for label, runs, m in (("bare window, tiny page: ", tiny, mt),
                               ("bare window, same pages:", base, mb)):
            print(f"{label}    median {m * 1000:.0f} ms  {ms(t for t, _ in runs)}  "
                  f"vs tiny {m / mt:.2f}")
        for label, runs in (("brovantelsima, usual start", usual),
                            ("brovantelsima, first start", first)):
            ts = [r["device-registered"] for r in runs]
            m = statistics.median(ts)
            print(f"{label}: median {m * 1000:.0f} ms  {ms(ts)}  vs tiny {m / mt:.2f}  "
                  f"vs same pages {m / mb:.2f}")
        columns = [usual, first] + ([others] if other else []) + [[p for _, p in tiny]]
        if other:
            ts = [r["device-registered"] for r in others]
            m = statistics.median(ts)
            print(f"--compare, usual start:     median {m * 1000:.0f} ms  {ms(ts)}  "
                  f"vs tiny {m / mt:.2f}  vs same pages {m / mb:.2f}")
        print("phases, median ms from the exec (usual start | first start"
              f"{' | --compare usual start' if other else ''} | bare window, tiny page):")
        names = sorted({n for runs in columns for r in runs for n in r},
                       key=lambda n: statistics.median([r[n] for r in usual if n in r] or [1e9]))
        for n in names:
            cols = []
            for runs in columns:
                v = [r[n] for r in runs if n in r]
                cols.append(f"{statistics.median(v) * 1000:6.0f}" if v else "     -")
            print(f"  {n:22s} " + " | ".join(cols))
        ratio = statistics.median([r["device-registered"] for r in usual]) / mt
        ok = ratio <= 1.3
        print(f"usual start / bare window (tiny page) = {ratio:.2f} (target <= 1.3): "
              f"{'ok' if ok else 'OVER'}")
        return 0 if ok else 1
    finally:
        xvfb.terminate()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
