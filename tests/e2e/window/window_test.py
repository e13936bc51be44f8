#!/usr/bin/env python3
"""The real window, end to end: the executable under its own Xvfb display
with openbox, XDG_DATA_HOME in a temporary folder and a free port. The
bridge and the link opener are driven through WebKitWebDriver; the window
is read with xprop/xwininfo and closed with wmctrl, as a person would.

    window_test.py --exe build/brovantelsima [--artifacts DIR]
"""
import argparse
import http.client
import json
import os
import re
import shutil
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

EXE = None
ARTIFACTS = None
DISPLAY = None
TITLE = "Brovan Telsima"
ICONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "app_config", "icons")
# The desk's colours that the print test looks for on the screen: the payment
# panel's button and its fields, the status badge of an order waiting for
# payment, and the button of the page's message box.
PAY_BUTTON = (0, 122, 85)
FIELD = (248, 250, 252)
WAITING_BADGE = (224, 231, 255)
BOX_BUTTON = (79, 57, 246)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(predicate, timeout=20.0, step=0.1, what="condition"):
    end = time.time() + timeout
    while time.time() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    raise AssertionError(f"timed out waiting for {what}")


def start_display(size="1600x1200"):
    """Our own Xvfb of `size` on a free display number, with openbox for the
    window manager's maximised state and closing."""
    for n in range(90, 190):
        if os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
            continue
        xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", f"{size}x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for(lambda: os.path.exists(f"/tmp/.X11-unix/X{n}") or xvfb.poll() is not None,
                     timeout=10, what="Xvfb")
        except AssertionError:
            xvfb.kill()
            continue
        if xvfb.poll() is not None:
            continue
        env = dict(os.environ, DISPLAY=f":{n}")
        wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        return f":{n}", [wm, xvfb]
    raise RuntimeError("no free X display")


class Run:
    """One start of the executable in a fresh data folder."""

    def __init__(self, data_home=None, env_extra=None, display=True):
        self.tmp = tempfile.mkdtemp(prefix="brovan-e2e-")
        self.data_home = data_home or os.path.join(self.tmp, "data")
        self.port = free_port()
        self.env = dict(os.environ)
        self.env.pop("DISPLAY", None)
        # On a session bus of their own only when a test gives them one:
        # otherwise each start is on its own, as the tests' parallel runs need.
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        if display:
            self.env["DISPLAY"] = DISPLAY
        self.env.update({
            "XDG_DATA_HOME": self.data_home,
            "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),
            "XDG_CACHE_HOME": os.path.join(self.tmp, "cache"),
            "BROVAN_COMMAND_SERVICE_PORT": str(self.port),
            "BROVAN_INITIAL_ADMIN_PASSWORD": "tulip482",
        })
        self.env.update(env_extra or {})
        self.port = int(self.env["BROVAN_COMMAND_SERVICE_PORT"])
        self.proc = None

    @property
    def db_path(self):
        return os.path.join(self.data_home, "com.pelmor.brovantelsima", "brovantelsima.sqlite")

    def device_registered(self):
        """Whether the page has registered its device: its first command."""
        try:
            with sqlite3.connect(self.db_path) as db:
                return db.execute("SELECT COUNT(*) FROM devices").fetchone()[0] == 1
        except sqlite3.OperationalError:  # the schema is still being made
            return False

    def start(self):
        # From its own folder: GTK's "Print to File" writes there.
        self.proc = subprocess.Popen([EXE], env=self.env, cwd=self.tmp, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        return self

    def wait(self, timeout=30):
        out, err = self.proc.communicate(timeout=timeout)
        return self.proc.returncode, err

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.communicate()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def rpc(self, command, payload=None):
        body = {"command": command, "companyId": "COMP-TEST"}
        if payload is not None:
            body["payload"] = payload
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        try:
            conn.request("POST", "/api/rpc", json.dumps(body),
                         {"Content-Type": "application/json", "x-company-id": "COMP-TEST"})
            r = conn.getresponse()
            return r.status, json.loads(r.read())
        finally:
            conn.close()


def words(path):
    with open(path) as f:
        return f.read().split()


def x(*cmd):
    return subprocess.run(cmd, env=dict(os.environ, DISPLAY=DISPLAY), capture_output=True,
                          text=True).stdout


def window_id():
    for line in x("wmctrl", "-l").splitlines():
        parts = line.split(None, 3)
        if len(parts) == 4 and parts[3] == TITLE:
            return parts[0]
    return None


def transient_windows(owner):
    """The windows the window manager lists as transient for `owner`."""
    found = []
    for line in x("wmctrl", "-l").splitlines():
        wid = line.split(None, 1)[0]
        if wid != owner and f"window id # {int(owner, 16):#x}" in x("xprop", "-id", wid,
                                                                   "WM_TRANSIENT_FOR"):
            found.append(wid)
    return found


class Screen:
    """One grab of the whole display, 8-bit RGB."""

    def __init__(self):
        ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                             env=dict(os.environ, DISPLAY=DISPLAY), capture_output=True).stdout
        magic, size, depth, self.data = ppm.split(b"\n", 3)
        assert (magic, depth) == (b"P6", b"255"), ppm[:20]
        self.width, self.height = map(int, size.split())

    def pixel(self, px, py):
        i = (py * self.width + px) * 3
        return tuple(self.data[i:i + 3])

    def rows_with_run(self, rgb, min_run):
        """[(row, first column)] of the rows that hold `min_run` pixels of one colour in a row."""
        run = bytes(rgb) * min_run
        stride = self.width * 3
        rows = []
        for py in range(self.height):
            at = self.data.find(run, py * stride, (py + 1) * stride)
            while at >= 0 and (at - py * stride) % 3:
                at = self.data.find(run, at + 1, (py + 1) * stride)
            if at >= 0:
                rows.append((py, (at - py * stride) // 3))
        return rows

    def column_spans(self, px, top, bottom, rgb):
        """[(first row, last row)] of the stretches of `rgb` in column `px`."""
        spans, start = [], None
        for py in range(top, bottom):
            if self.pixel(px, py) == rgb:
                start = py if start is None else start
            elif start is not None:
                spans.append((start, py - 1))
                start = None
        return spans


def keys(*names):
    x("xdotool", "key", "--delay", "120", *names)


def type_text(text):
    x("xdotool", "type", "--delay", "60", text)


def click(px, py):
    x("xdotool", "mousemove", str(px), str(py), "click", "1")
    time.sleep(0.6)  # the focus reaches the page before the next key
    x("xdotool", "mousemove", "5", "5")


class WebDriver:
    """The few WebDriver endpoints the tests use, over plain HTTP."""

    def __init__(self, run):
        self.port = free_port()
        self.proc = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], env=run.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(self._up, timeout=10, what="WebKitWebDriver")
        caps = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": EXE, "args": []}}}}
        self.session = self.req("POST", "/session", caps)["sessionId"]

    def _up(self):
        try:
            self.req("GET", "/status")
            return True
        except OSError:
            return False

    def req(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        r = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data,
                                   method=method, headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(r, timeout=60) as f:
            return json.loads(f.read())["value"]

    def s(self, method, path, body=None):
        return self.req(method, f"/session/{self.session}{path}", body)

    def script(self, source, *args):
        return self.s("POST", "/execute/sync", {"script": source, "args": list(args)})

    def invoke(self, name, args_js="undefined"):
        """Calls window.__BROVAN__.invoke and reports {ok: value} or {err: reason}."""
        src = ("const done = arguments[arguments.length - 1];"
               f"window.__BROVAN__.invoke({json.dumps(name)}, {args_js})"
               ".then(v => done({ok: v === undefined ? null : v}), e => done({err: e}));")
        return self.s("POST", "/execute/async", {"script": src, "args": []})

    def find(self, css):
        v = self.s("POST", "/element", {"using": "css selector", "value": css})
        return next(iter(v.values()))

    def close(self):
        try:
            self.req("DELETE", f"/session/{self.session}")
        except OSError:
            pass
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


class OwnDisplay:
    """A display of its own size for the tests inside the block: the helpers
    above (x, Screen, Run) draw on it while it is open."""

    def __init__(self, size):
        self.size = size

    def __enter__(self):
        global DISPLAY
        self.kept = DISPLAY
        DISPLAY, self.procs = start_display(self.size)
        return self

    def __exit__(self, *exc):
        global DISPLAY
        for proc in self.procs:
            proc.terminate()
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
        DISPLAY = self.kept


class Probe:
    """A start of the executable under WebDriver in a data folder that a
    plain start then uses. It signs in and sets the theme in the pages'
    storage, and counts the Tab keys from a sidebar entry to an element: a
    plain start (where window.print() opens GTK's dialog, which it does not
    under automation) is then driven by X clicks and keys alone."""

    def __init__(self, data_home, port, theme, seed):
        self.run = Run(data_home=data_home,
                       env_extra={"BROVAN_ALLOW_AUTOMATION": "1",
                                  "BROVAN_COMMAND_SERVICE_PORT": str(port)})
        self.wd = WebDriver(self.run)
        wait_for(lambda: self.wd.script("return document.readyState") == "complete",
                 what="the page")
        self.seeded = seed(self.run)
        user = self.run.rpc("login_user", {"username": "admin", "passwordHash": "tulip482"})
        self.wd.script("localStorage.setItem('currentUser', arguments[0]);"
                       "localStorage.setItem('theme', arguments[1]); location.reload();",
                       json.dumps(user[1]["data"]), theme)
        wait_for(lambda: self.wd.script("return !!document.querySelector('nav [data-tab]')"),
                 what="the signed-in shell")
        self.origin = view_origin(self.wd)
        time.sleep(3)  # what loads after the shell (notices, lists) is in

    def centre(self, css):
        """The X screen point at the centre of the first element `css` names."""
        left, top, right, bottom = screen_box(self.wd, self.origin, css)
        return (left + right) // 2, (top + bottom) // 2

    def tabs_to(self, tab, ready_css, target_js):
        """(the sidebar entry's point, how many Tab keys then reach the
        element for which `target_js`, given `el`, is true)."""
        at = self.centre(f'nav [data-tab="{tab}"]')
        click(*at)
        wait_for(lambda: self.wd.script("return !!document.querySelector(arguments[0])",
                                        ready_css), what=ready_css)
        time.sleep(2.5)  # as long as the plain start waits: the desk drawn whole
        for n in range(1, 300):
            x("xdotool", "key", "Tab")
            if self.wd.script(f"const el = document.activeElement; return !!({target_js});"):
                return at, n
        raise AssertionError(f"no Tab reaches {target_js}")

    def close(self):
        """Ends the session, which ends the executable WebDriver started."""
        self.wd.close()
        wait_for(lambda: window_id() is None, what="the probed window to close")
        shutil.rmtree(self.run.tmp, ignore_errors=True)


def view_origin(wd):
    """Where the web view's top left corner lies on the X screen."""
    wd.script("const d = document.createElement('div'); d.id = 'probe-corner';"
              "d.style = 'position:fixed;left:0;top:0;width:60px;height:6px;"
              "z-index:2147483647;background:rgb(1,254,3)';"
              "document.body.appendChild(d);")
    top, left = wait_for(lambda: (Screen().rows_with_run((1, 254, 3), 60) or [None])[0],
                         what="the view's corner")
    wd.script("document.getElementById('probe-corner').remove()")
    return left, top


def screen_box(wd, origin, css):
    """(left, top, right, bottom) on the X screen of the first element `css` names."""
    r = wd.script("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                  "return [r.left, r.top, r.right, r.bottom];", css)
    return (int(origin[0] + r[0]), int(origin[1] + r[1]), int(origin[0] + r[2]),
            int(origin[1] + r[3]))


def tab_keys(n):
    if n > 0:
        x("xdotool", "key", "--delay", "40", *["Tab"] * n)


def distinct_colours(screen, box, step=3):
    """How many colours the screen shows inside box (left, top, right, bottom), sampled."""
    seen = set()
    for py in range(box[1], box[3], step):
        for px in range(box[0], box[2], step):
            seen.add(screen.pixel(px, py))
    return len(seen)


def window_geometry(wid):
    geo = x("xwininfo", "-id", wid)
    val = lambda k: int(re.search(rf"{k}:\s+(-?\d+)", geo).group(1))
    return val("Absolute upper-left X"), val("Absolute upper-left Y"), val("Width"), val("Height")


class WindowTest(unittest.TestCase):
    def test_window_opens_maximised_and_closing_it_exits_0(self):
        run = Run().start()
        try:
            wid = wait_for(window_id, what="the window")
            wait_for(lambda: os.path.exists(run.db_path), what="the database file")
            state = x("xprop", "-id", wid, "_NET_WM_STATE", "WM_NAME")
            self.assertIn("_NET_WM_STATE_MAXIMIZED_VERT", state)
            self.assertIn("_NET_WM_STATE_MAXIMIZED_HORZ", state)
            self.assertIn(f'WM_NAME(STRING) = "{TITLE}"', state)
            # The window's icon is the application's, at 16 x 16: the
            # property holds width, height, then one ARGB word per pixel.
            icon = x("xprop", "-id", wid, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON")
            words = [int(v) for v in icon.split("=", 1)[1].split(",")]
            self.assertEqual(words[:2], [16, 16])
            rgba = subprocess.run(["convert", os.path.join(ICONS, "16x16.png"), "rgba:-"],
                                  capture_output=True, check=True).stdout
            expected = [(rgba[i + 3] << 24) | (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]
                        for i in range(0, len(rgba), 4)]
            self.assertEqual(words[2:], expected)

            # The pages' first command (device registration, sent before
            # anyone signs in) found the database ready; their keys
            # device_id/user_agent were mapped.
            wait_for(run.device_registered, what="the page's register_device")
            if ARTIFACTS and shutil.which("import"):  # ImageMagick, optional
                x("import", "-window", "root", os.path.join(ARTIFACTS, "window.png"))

            # Restored, the window takes its 1024 x 768 inner size.
            x("wmctrl", "-i", "-r", wid, "-b", "remove,maximized_vert,maximized_horz")
            def restored_size():
                geo = x("xwininfo", "-id", wid)
                w = [l for l in geo.splitlines() if "Width:" in l]
                h = [l for l in geo.splitlines() if "Height:" in l]
                return (w and h and w[0].split()[-1] == "1024" and h[0].split()[-1] == "768")
            wait_for(restored_size, timeout=10, what="the restored 1024 x 768 size")

            x("wmctrl", "-i", "-c", wid)
            code, err = run.wait()
            self.assertEqual(code, 0, err)
            with sqlite3.connect(run.db_path) as db:
                self.assertEqual(db.execute("PRAGMA integrity_check").fetchone()[0], "ok")
        finally:
            run.stop()

    def test_unwritable_data_folder_exits_101(self):
        # A regular file where the data folder should be: nothing can be
        # created below it, even by root.
        tmp = tempfile.mkdtemp(prefix="brovan-e2e-")
        try:
            blocker = os.path.join(tmp, "not-a-folder")
            open(blocker, "w").close()
            run = Run(data_home=os.path.join(blocker, "data")).start()
            code, err = run.wait()
            run.stop()
            self.assertEqual(code, 101)
            self.assertIn("Failed to initialize database: ", err)
            self.assertIn("unable to open database file", err)
        finally:
            shutil.rmtree(tmp, ignore_errors=True)

    def test_no_display_exits_101(self):
        run = Run(display=False).start()
        code, err = run.wait()
        run.stop()
        self.assertEqual(code, 101)
        self.assertIn("error while running application: cannot open display", err)

    def test_port_taken_shows_a_dialog_and_exits_101(self):
        with socket.socket() as s:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            s.bind(("127.0.0.1", 0))
            s.listen()
            run = Run(env_extra={"BROVAN_COMMAND_SERVICE_PORT": str(s.getsockname()[1])}).start()
            try:
                # The reason is shown before the process ends; nobody reads its stderr.
                wid = wait_for(window_id, what="the dialog")
                self.assertIn("_NET_WM_WINDOW_TYPE_DIALOG", x("xprop", "-id", wid,
                                                               "_NET_WM_WINDOW_TYPE"))
                self.assertIsNone(run.proc.poll())
                if ARTIFACTS:
                    x("import", "-window", "root", os.path.join(ARTIFACTS, "port-dialog.png"))
                x("wmctrl", "-i", "-c", wid)
                code, err = run.wait()
            finally:
                run.stop()
        self.assertEqual(code, 101)
        self.assertIn("error while running application: cannot listen on 127.0.0.1:", err)

    def test_second_start_raises_the_first_window_and_exits_0(self):
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, text=True)
        address = bus.stdout.readline().strip()
        first = Run(env_extra={"DBUS_SESSION_BUS_ADDRESS": address}).start()
        try:
            wid = wait_for(window_id, what="the window")
            x("xdotool", "windowminimize", str(int(wid, 16)))
            wait_for(lambda: "_NET_WM_STATE_HIDDEN" in x("xprop", "-id", wid, "_NET_WM_STATE"),
                     what="the window minimised")
            second = Run(data_home=first.data_home,
                         env_extra={"DBUS_SESSION_BUS_ADDRESS": address}).start()
            code, err = second.wait(timeout=20)
            second.stop()
            self.assertEqual(code, 0, err)
            wait_for(lambda: "_NET_WM_STATE_HIDDEN" not in x("xprop", "-id", wid,
                                                             "_NET_WM_STATE"),
                     timeout=10, what="the window restored")
            wait_for(lambda: x("xdotool", "getactivewindow").strip() == str(int(wid, 16)),
                     timeout=10, what="the window focused")
            self.assertEqual([l for l in x("wmctrl", "-l").splitlines() if TITLE in l],
                             [l for l in x("wmctrl", "-l").splitlines() if l.startswith(wid)])
            self.assertIsNone(first.proc.poll())
        finally:
            first.stop()
            bus.terminate()
            bus.wait(5)

    def test_two_accounts_start_at_once_each_on_its_own_database(self):
        if os.geteuid() != 0:
            self.skipTest("a second account needs root")
        name = f"brovane2e{os.getpid()}"
        if subprocess.run(["useradd", "--system", "--no-create-home", "--shell",
                           "/usr/sbin/nologin", name]).returncode != 0:
            self.skipTest("cannot create a test user")
        try:
            import pwd
            user = pwd.getpwnam(name)

            def as_user():
                os.setgid(user.pw_gid)
                os.setuid(user.pw_uid)

            runs = []
            for owner in (None, user):
                # No port named: each account finds one of its own (3000 when free).
                run = Run()
                run.env.pop("BROVAN_COMMAND_SERVICE_PORT")
                if owner:
                    os.chmod(run.tmp, 0o755)
                    os.makedirs(run.data_home)
                    for d in (run.tmp, run.data_home):
                        os.chown(d, owner.pw_uid, owner.pw_gid)
                    run.env["HOME"] = run.tmp
                    run.proc = subprocess.Popen([EXE], env=run.env, cwd=run.tmp,
                                                preexec_fn=as_user, stdout=subprocess.PIPE,
                                                stderr=subprocess.PIPE, text=True)
                else:
                    run.start()
                runs.append(run)
            try:
                port_files = [os.path.join(r.data_home, "com.pelmor.brovantelsima", "service-port")
                              for r in runs]
                def kept(path):
                    if not os.path.exists(path):
                        return None
                    with open(path) as f:
                        return f.read().strip()

                ports = [int(wait_for(lambda f=f: kept(f), what="the kept port"))
                         for f in port_files]
                self.assertNotEqual(ports[0], ports[1])
                for run, port, owner in zip(runs, ports, (None, user)):
                    # Each account asks its own service, which serves only it.
                    script = ("import http.client,json,sys\n"
                              "c=http.client.HTTPConnection('127.0.0.1',int(sys.argv[1]),timeout=30)\n"
                              "c.request('POST','/api/rpc',json.dumps({'command':'create_customer',"
                              "'payload':{'name':sys.argv[2],'phone':'1'}}),"
                              "{'Content-Type':'application/json'})\n"
                              "print(c.getresponse().read().decode())\n")
                    label = "egasi" if owner is None else "boshqa"

                    def created():
                        out = subprocess.run(["/usr/bin/python3", "-c", script, str(port), label],
                                             capture_output=True, text=True,
                                             preexec_fn=as_user if owner else None)
                        return out.returncode == 0 and '"success":true' in out.stdout

                    wait_for(created, timeout=30, what=f"the {label} account's service")
                for run, label in zip(runs, ("egasi", "boshqa")):
                    with sqlite3.connect(run.db_path) as db:
                        self.assertEqual(db.execute("SELECT name FROM customers").fetchall(),
                                         [(label,)])
                self.assertEqual(len([l for l in x("wmctrl", "-l").splitlines() if TITLE in l]), 2)
            finally:
                for run in runs:
                    run.stop()
        finally:
            subprocess.run(["userdel", name])

    def test_killed_web_process_comes_back_signed_in(self):
        run = Run().start()
        try:
            wid = wait_for(window_id, what="the window")

            def web_process():
                out = subprocess.run(["ps", "-o", "pid=,comm=", "--ppid", str(run.proc.pid)],
                                     capture_output=True, text=True).stdout
                pids = [int(l.split()[0]) for l in out.splitlines() if "WebKitWebProces" in l]
                return pids[0] if pids else None

            def serving():
                try:
                    return run.rpc("get_customers")[1]["success"]
                except OSError:
                    return False

            wait_for(serving, what="the service")
            customer = run.rpc("create_customer", {"name": "Qayta Mijoz", "phone": "+998901110033",
                                                   "address": "", "notes": ""})[1]["data"]
            run.rpc("create_order", {"customerId": customer, "paymentType": "nasiya",
                                     "initialPayment": 0,
                                     "items": [{"service_id": 1, "quantity": 1, "price": 1000}]})

            def desk_shown():
                return bool(Screen().rows_with_run(WAITING_BADGE, 40))

            wait_for(run.device_registered, what="the login page")
            keys("Tab", "Tab", "Tab")
            type_text("admin")
            keys("Tab")
            type_text("tulip482")
            keys("Return")
            wait_for(desk_shown, timeout=30, what="the signed-in desk")

            # Killed, the pages load again and find the user signed in.
            for round in range(2):
                old = web_process()
                os.kill(old, 9)
                wait_for(lambda: web_process() not in (None, old), timeout=20,
                         what="a new web process")
                start = time.time()
                wait_for(desk_shown, timeout=10, what="the desk back, signed in")
                print(f"pages back {time.time() - start:.1f} s after the new web process",
                      file=sys.stderr)
                self.assertEqual(transient_windows(wid), [])

            # A third end within the minute is a loop: a message instead.
            os.kill(web_process(), 9)
            dialog = wait_for(lambda: transient_windows(wid), timeout=10, what="the message")[0]
            if ARTIFACTS:
                x("import", "-window", "root", os.path.join(ARTIFACTS, "crash-loop.png"))
            x("wmctrl", "-i", "-c", dialog)
            wait_for(desk_shown, timeout=15, what="the pages after the message")
        finally:
            run.stop()

    def test_data_folder_database_and_backups_are_the_users_alone(self):
        def mode(path):
            return oct(os.stat(path).st_mode & 0o777)

        def answering(r):
            try:
                return r.rpc("get_users")[1].get("success")
            except OSError:
                return False
        run = Run().start()
        try:
            folder = os.path.dirname(run.db_path)
            wait_for(lambda: answering(run), what="the service")
            self.assertEqual((mode(folder), mode(run.db_path)), ("0o700", "0o600"))
            status, backup = run.rpc("backup_database", {"targetFolder": "C:\\backups"})
            self.assertTrue(backup["success"], backup)
            self.assertEqual(os.path.dirname(backup["data"]), os.path.join(folder, "backups"))
            self.assertEqual(mode(backup["data"]), "0o600")
            self.assertEqual(mode(os.path.join(folder, "backups")), "0o700")
            run.proc.kill()
            run.proc.communicate()

            # A folder an earlier version left open to everyone is closed at start.
            os.chmod(folder, 0o755)
            os.chmod(run.db_path, 0o644)
            again = Run(data_home=run.data_home).start()
            try:
                wait_for(lambda: answering(again), what="the service")
                self.assertEqual((mode(folder), mode(run.db_path)), ("0o700", "0o600"))
            finally:
                again.proc.kill()
                again.proc.communicate()
                shutil.rmtree(again.tmp, ignore_errors=True)
        finally:
            run.stop()

    def test_local_command_service_over_http(self):
        run = Run().start()
        try:
            wait_for(window_id, what="the window")
            self.assertEqual(run.rpc("greet", {"name": "Ali"}),
                             (200, {"success": True,
                                    "data": "Hello, Ali! You've been greeted from the back end."}))
            status, users = run.rpc("get_users")
            self.assertTrue(users["success"], users)
            self.assertEqual(users["data"][0]["username"], "admin")
            self.assertEqual(run.rpc("delete_order", {}), (200, {
                "success": False,
                "error": "invalid args `id` for command `delete_order`: "
                         "command delete_order missing required key id"}))
            self.assertEqual(run.rpc("nope", {}),
                             (200, {"success": False, "error": "Command nope not found"}))
            # A foreign origin is refused before anything runs.
            conn = http.client.HTTPConnection("127.0.0.1", run.port, timeout=10)
            conn.request("POST", "/api/rpc", json.dumps({"command": "greet"}),
                         {"Content-Type": "application/json", "Origin": "http://evil.example"})
            r = conn.getresponse()
            self.assertEqual(r.status, 403)
            self.assertFalse(json.loads(r.read())["success"])
            conn.close()
        finally:
            run.stop()

    def test_admin_signs_in_with_the_initial_password_from_the_first_answer(self):
        # The password's hash is made beside the window's start. A sign-in
        # sent from the moment the port listens must find it, and after a
        # start with another initial password only that one works.
        data_home = tempfile.mkdtemp(prefix="brovan-e2e-")
        try:
            for password, old in (("tulip482", None), ("kalit734", "tulip482")):
                run = Run(data_home=data_home,
                          env_extra={"BROVAN_INITIAL_ADMIN_PASSWORD": password}).start()
                try:
                    def sign_in(text):
                        return run.rpc("login_user", {"username": "admin", "passwordHash": text})

                    def first_answer():
                        try:
                            return sign_in(password)
                        except OSError:  # not listening yet
                            return None

                    status, reply = wait_for(first_answer, step=0.005, what="the first answer")
                    self.assertEqual(status, 200)
                    self.assertTrue(reply["success"], reply)
                    self.assertEqual((reply["data"]["username"], reply["data"]["role"]),
                                     ("admin", "admin"))
                    if old:
                        self.assertEqual(sign_in(old), (200, {
                            "success": False, "error": "Noto'g'ri login yoki parol"}))
                    with sqlite3.connect(run.db_path) as db:
                        stored = db.execute("SELECT password_hash FROM users "
                                            "WHERE username = 'admin'").fetchone()[0]
                    self.assertTrue(stored.startswith("$argon2id$"), stored)
                    self.assertNotIn(password, stored)
                finally:
                    run.stop()
        finally:
            shutil.rmtree(data_home, ignore_errors=True)

    def test_print_dialog_over_the_window(self):
        """A payment at the desk prints its receipt: 500 ms later the page calls
        window.print(), which must open GTK's print dialog, modal on the window,
        and leave the window drawing and answering. Run without WebDriver (under
        automation WebKit raises no print), with keys and clicks as at the
        counter."""
        run = Run().start()
        try:
            wid = wait_for(window_id, what="the window")

            def serving():
                try:
                    return run.rpc("get_users")[1].get("success")
                except OSError:
                    return False

            def ok(command, payload):
                reply = run.rpc(command, payload)[1]
                self.assertTrue(reply["success"], reply)
                return reply["data"]

            def payments():
                with sqlite3.connect(run.db_path) as db:
                    return db.execute("SELECT amount FROM payments ORDER BY id").fetchall()


            def shot(name):
                if ARTIFACTS:
                    x("import", "-window", "root", os.path.join(ARTIFACTS, name))

            wait_for(serving, what="the service")
            customer = ok("create_customer", {"name": "Chop Mijoz", "phone": "+998901110022",
                                              "address": "", "notes": ""})
            order = ok("create_order", {"customerId": customer, "paymentType": "nasiya",
                                        "initialPayment": 0,
                                        "items": [{"service_id": 1, "quantity": 2,
                                                   "price": 50000}]})
            # Longer contracts, each still on one sheet.
            longer = {n: ok("create_order", {
                "customerId": customer, "paymentType": "nasiya", "initialPayment": 0,
                "items": [{"service_id": 1, "quantity": i + 1, "price": 1000 * (i + 1)}
                          for i in range(n)]})
                for n in (3, 12)}
            wait_for(run.device_registered, what="the login page")  # its first command
            keys("Tab", "Tab", "Tab")  # the two mode tabs, then the login field
            type_text("admin")
            keys("Tab")
            type_text("tulip482")
            keys("Return")
            # A receipt is printed only for an order the desk has loaded.
            wait_for(lambda: Screen().rows_with_run(WAITING_BADGE, 40),
                     what="the order in the desk's active list")

            def pay_button():
                rows = Screen().rows_with_run(PAY_BUTTON, 100)
                return rows[0] if rows else None

            def pay(amount, order=order):
                # Keys typed into a busy window can miss the field they were
                # meant for; then nothing is sent, and the form is filled again.
                before = len(payments())
                for _ in range(3):
                    fill_payment(amount, order)
                    try:
                        wait_for(lambda: len(payments()) > before, timeout=10,
                                 what="the payment")
                        return
                    except AssertionError:
                        pass
                self.fail(f"no payment of {amount} arrived")

            def fill_payment(amount, order=order):
                top, left = wait_for(pay_button, what="the desk's payment button")
                # Above the button: the order number, the amount and the payment
                # type, each a field box; 150 px in, the column misses their texts.
                fields = [(a, b) for a, b in Screen().column_spans(left + 150, 0, top, FIELD)
                          if b - a > 20]
                self.assertGreaterEqual(len(fields), 3, fields)
                number = fields[-3]
                click(left + 150, (number[0] + number[1]) // 2)
                keys("ctrl+a")  # a retry types over what the last try left
                type_text(str(order))
                keys("Tab", "ctrl+a")
                type_text(str(amount))  # typed as the cashier does, blanks included
                keys("Tab", "Tab", "Return")

            def dialog_up():
                try:
                    dialog = wait_for(lambda: transient_windows(wid), timeout=15,
                                      what="the print dialog")
                except AssertionError:
                    shot("print-failure.png")
                    raise
                self.assertEqual(len(dialog), 1, dialog)
                props = x("xprop", "-id", dialog[0], "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE",
                          "WM_NAME")
                self.assertIn("_NET_WM_STATE_MODAL", props)
                self.assertIn("_NET_WM_WINDOW_TYPE_DIALOG", props)
                self.assertIn('"Print"', props)
                return dialog[0]

            def box_dismissed():
                # The page's message box dims the desk; only its button keeps its colour.
                wait_for(lambda: pay_button() is None, what="the payment message box")
                rows = wait_for(lambda: Screen().rows_with_run(BOX_BUTTON, 100),
                                what="the message box's button")
                click(rows[0][1] + 50, (rows[0][0] + rows[-1][0]) // 2)
                wait_for(pay_button, what="the desk without the message box")

            # WebKitGTK's own typing: a fraction of a so'm is refused where it
            # stands and sends nothing; grouped digits are read as shown.
            fill_payment("12.5")
            time.sleep(2)
            shot("payment-refused.png")
            self.assertEqual(payments(), [])
            self.assertEqual(transient_windows(wid), [])

            # Cancelled: the dialog goes, the page takes keys and redraws.
            pay("1 000 so'm")
            dialog_up()
            self.assertEqual(payments(), [(1000,)])
            with sqlite3.connect(run.db_path) as db:
                self.assertEqual(db.execute("SELECT payment_type FROM payments").fetchall(),
                                 [("Naqd",)])  # what the untouched select shows
            shot("print-dialog.png")
            keys("Escape")
            wait_for(lambda: not transient_windows(wid), what="the dialog to close")
            box_dismissed()
            shot("print-cancelled.png")

            # Printed to a file: the receipt alone, on A4.
            pay(500)
            dialog_up()
            self.assertEqual(payments(), [(1000,), (500,)])
            keys("Down", "Return")
            pdf = os.path.join(run.tmp, "output.pdf")
            wait_for(lambda: not transient_windows(wid) and os.path.exists(pdf),
                     what="the printed file")
            box_dismissed()
            shot("print-done.png")

            def printed():  # pdfinfo fails on a file still being written
                out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True)
                return out.returncode == 0 and out.stdout
            info = wait_for(printed, what="the whole printed file")
            if ARTIFACTS:
                shutil.copy(pdf, os.path.join(ARTIFACTS, "print-receipt.pdf"))
                subprocess.run(["pdftoppm", "-png", "-r", "50", pdf,
                                os.path.join(ARTIFACTS, "print-receipt")])
            self.assertIn("Page size:       595 x 842 pts (A4)", info)
            self.assertIn("Pages:           1\n", info)  # no blank second sheet
            text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True,
                                  text=True).stdout
            for line in ("XIZMAT KO`RSATISH SHARTNOMASI", "Chop Mijoz", "+998901110022",
                         "JAMI SUMMA:"):
                self.assertIn(line, text)
            self.assertRegex(text, r"TO'LANDI:\s+1\D?500 so'm")
            self.assertRegex(text, r"QOLDIQ:\s+98\D?500 so'm")
            for screen_only in ("To'lov qabul qilish", "Faol Buyurtmalar", "Yangi Buyurtma"):
                self.assertNotIn(screen_only, text)
            # The contract keeps its own 20 mm side margin (57 pt): no paper margin on top.
            words = subprocess.run(["pdftotext", "-bbox", "-f", "1", "-l", "1", pdf, "-"],
                                   capture_output=True, text=True).stdout
            left = float(re.search(r'xMin="([\d.]+)"[^>]*>Toshkent<', words).group(1))
            self.assertTrue(50 < left < 68, f"the city line starts {left} pt from the edge")

            for n, long_order in longer.items():
                os.remove(pdf)  # else GTK asks before writing over it
                pay(500, long_order)
                dialog_up()
                keys("Down", "Return")
                wait_for(lambda: not transient_windows(wid) and os.path.exists(pdf),
                         what=f"the printed {n}-item contract")
                box_dismissed()
                info = wait_for(printed, what=f"the whole {n}-item contract")
                if ARTIFACTS:
                    shutil.copy(pdf, os.path.join(ARTIFACTS, f"print-{n}-items.pdf"))
                self.assertIn("Page size:       595 x 842 pts (A4)", info)
                self.assertIn("Pages:           1\n", info, f"{n} items")
                text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True,
                                      text=True).stdout
                # The total under the last line made it onto the sheet.
                total = sum((i + 1) * 1000 * (i + 1) for i in range(n))
                self.assertRegex(text, rf"JAMI SUMMA:\s+{total // 1000}\D?000 so'm")

            x("wmctrl", "-i", "-c", wid)
            code, err = run.wait()
            self.assertEqual(code, 0, err)
        finally:
            run.stop()

    def test_deadline_typed_in_part_is_refused_and_a_whole_one_is_kept(self):
        """The desk's "Muddat" typed with X keys: empty it draws no date; only
        the day typed, the save is refused with the message under the field and
        no order is stored; typed whole, the order keeps it and the field is
        empty again for the next order."""
        # The desk's one date field while the payment is "Naqd": day, month, year,
        # hour and minute are its parts, each moving on to the next when full.
        field = '[role="group"]:has([role="spinbutton"])'
        day = '[role="spinbutton"]'
        for theme in ("light", "dark"):
            with self.subTest(theme=theme):
                run = Run(env_extra={"BROVAN_ALLOW_AUTOMATION": "1"})
                wd = WebDriver(run)
                try:
                    wait_for(lambda: wd.script("return document.readyState") == "complete",
                             what="the page")
                    customer = run.rpc("create_customer", {"name": "Muddat Mijoz",
                                                           "phone": "+998901117788",
                                                           "address": "", "notes": ""})[1]["data"]
                    user = run.rpc("login_user", {"username": "admin",
                                                  "passwordHash": "tulip482"})[1]["data"]
                    wd.script("localStorage.setItem('currentUser', arguments[0]);"
                              "localStorage.setItem('theme', arguments[1]); location.reload();",
                              json.dumps(user), theme)
                    wait_for(lambda: wd.script("return !!document.querySelector(arguments[0])",
                                               day), what="the desk's deadline field")
                    origin = view_origin(wd)

                    def orders():
                        with sqlite3.connect(run.db_path) as db:
                            return db.execute("SELECT customer_id, deadline FROM orders "
                                              "ORDER BY id").fetchall()

                    def field_colours():
                        left, top, right, bottom = screen_box(wd, origin, field)
                        return distinct_colours(Screen(), (left + 6, top + 6, right - 6,
                                                           bottom - 6), step=1)

                    def focus(css):
                        wd.script("document.querySelector(arguments[0]).focus()", css)
                        time.sleep(0.3)

                    def fill_order():
                        picked = ("return document.querySelector('[aria-label=\"Mijozni tanlang\"]')"
                                  ".value === 'Muddat Mijoz (+998901117788)'")
                        for _ in range(3):  # keys typed into a busy window can miss the list
                            focus('[aria-label="' + "Mijozni tanlang" + '"]')
                            type_text("7788")
                            time.sleep(1)
                            keys("Down", "Return")
                            time.sleep(0.5)
                            if wd.script(picked):
                                break
                            keys("Escape")
                        focus('[aria-label="Xizmat nomi"]')
                        type_text("A4 Oq-qora nusxa")
                        keys("Return")
                        try:
                            wait_for(lambda: wd.script(
                                "return document.querySelector('[aria-label=\"Mijozni tanlang\"]')"
                                ".value === 'Muddat Mijoz (+998901117788)' && !document.body"
                                ".innerText.includes(\"Savatcha bo'sh\")"),
                                what="the customer and the line")
                        except AssertionError:
                            if ARTIFACTS:
                                x("import", "-window", "root",
                                  os.path.join(ARTIFACTS, f"deadline-order-{theme}.png"))
                            raise

                    def save():
                        wd.script("[...document.querySelectorAll('button')].find(b => b.textContent"
                                  ".includes('Buyurtmani Tasdiqlash')).dataset.saveButton = '1'")
                        left, top, right, bottom = screen_box(wd, origin, "[data-save-button]")
                        click((left + right) // 2, (top + bottom) // 2)

                    def state():
                        """The parts as drawn, whether the field counts as empty, its message."""
                        return wd.script(
                            "const parts = [...document.querySelectorAll(arguments[0])];"
                            "return [parts.map(p => p.getAttribute('aria-valuenow') ?? '').join(' '),"
                            " !!document.querySelector('[data-empty]'),"
                            " document.querySelector('[data-testid=deadline-problem]')?.textContent ?? null];",
                            day)

                    def toast_gone():
                        wait_for(lambda: wd.script("return !document.querySelector('[role=status]')"),
                                 timeout=15, what="the result card to close itself")
                        wait_for(lambda: wd.script(
                            "return ![...document.querySelectorAll('body *')]"
                            ".some(e => getComputedStyle(e).filter.includes('blur'))"),
                            timeout=15, what="the desk without the card's blur")
                        time.sleep(0.5)

                    message = ("Muddat to'liq kiritilmagan: sanani va vaqtni to'liq yozing "
                               "yoki maydonni tozalang.")
                    time.sleep(1)
                    # Empty, the field is a blank box: no faint date and time in it.
                    self.assertLessEqual(field_colours(), 4)
                    fill_order()
                    focus(day)
                    type_text("20")
                    # Leaving the field shows its message (and moves what is below it),
                    # then the save is clicked.
                    focus('[aria-label="Xizmat nomi"]')
                    wait_for(lambda: state()[2] is not None, what="the deadline's message")
                    time.sleep(0.5)
                    save()
                    self.assertEqual(state()[1:], [False, message])
                    self.assertIn(message, wd.script("return document.body.innerText"))
                    # The refusal's card stays until it is dismissed.
                    error_card = "return !!document.querySelector('[data-testid=result-toast][data-tone=error]')"
                    wait_for(lambda: wd.script(error_card), what="the refusal's card")
                    keys("Escape")
                    wait_for(lambda: not wd.script(error_card), what="the error card to go on Esc")
                    toast_gone()
                    if ARTIFACTS:
                        x("import", "-window", "root",
                          os.path.join(ARTIFACTS, f"deadline-refused-{theme}.png"))
                    self.assertEqual(orders(), [])
                    self.assertGreater(field_colours(), 4)  # what was typed stays shown

                    # Typed whole, digits only: day, month, year, hours, minutes.
                    focus(day)
                    type_text("201220261445")
                    try:
                        wait_for(lambda: state()[0] == "20 12 2026 14 45" and state()[2] is None,
                                 timeout=5, what=f"the whole deadline, not {state()}")
                    finally:
                        if ARTIFACTS:
                            x("import", "-window", "root",
                              os.path.join(ARTIFACTS, f"deadline-whole-{theme}.png"))
                    save()
                    wait_for(lambda: len(orders()) == 1, what="the order")
                    self.assertEqual(orders(), [(customer, "2026-12-20T14:45")])
                    wait_for(lambda: state()[1:] == [True, None],
                             what=f"the emptied field, not {state()}")
                    # (The desk stays blurred after this card for now, so the field is read
                    # from the page: its parts are drawn transparent, as at the start.)
                    self.assertEqual(wd.script("return getComputedStyle(document.querySelector("
                                               "arguments[0])).color", day), "rgba(0, 0, 0, 0)")

                finally:
                    wd.close()
                    run.stop()

    def test_every_printed_form_is_one_a4_sheet_with_its_signatures(self):
        """Counter contracts of 1, 3 and 12 lines, the corporate contract of 12
        lines, the corporate and dealer receipts of a row payment and the
        counter receipt of a payment panel payment, for a 300-character customer
        name and a 10,000-character one with
        markup and emoji, in both themes, at 1024 x 768 and 1920 x 1080:
        printed through GTK's dialog with X keys, each is one A4 sheet that
        holds its signature blocks. While the dialog is open the window
        behind it goes on drawing the desk."""
        long_name = ("Toshkent Reklama Bosmaxonasi " * 11)[:300]
        bad_name = ("<b>Qalin</b> <i>yotiq</i> &amp; 🎨🖨️✅ Mijoz_nomi_uzun " * 250)[:10000]
        pos_signs = ("Rahbar / Imzo:", "Buyurtmachi Imzosi:", "IJROCHI", "BUYURTMACHI")
        dealer_signs = ("Bajaruvchi:", "(imzo, M.O')", "(imzo)")

        def seed(run):
            def ok(command, payload):
                reply = run.rpc(command, payload)[1]
                self.assertTrue(reply["success"], reply)
                return reply["data"]
            wait_for(lambda: run.rpc("get_users")[1].get("success"), what="the service")
            names = {"long": ok("create_customer", {"name": long_name, "phone": "+998901110022",
                                                    "address": "", "notes": ""}),
                     "bad": ok("create_customer", {"name": bad_name, "phone": "+998901110033",
                                                   "address": "", "notes": ""})}
            orders = {}
            for key, who, lines in (("one", "long", 1), ("three", "long", 3),
                                    ("twelve", "long", 12), ("bad", "bad", 3)):
                orders[key] = ok("create_order", {
                    "customerId": names[who], "paymentType": "nasiya", "initialPayment": 0,
                    "items": [{"service_id": 1, "quantity": i + 1, "price": 1000 * (i + 1)}
                              for i in range(lines)]})
                # Paid a little already: the payments below leave each row as it is.
                ok("add_payment", {"orderId": orders[key], "amount": 1, "paymentType": "Naqd"})
            return orders

        row_print = "el.closest('[data-order-id=\"{}\"]') && el.title === 'Shartnomani Pechat Qilish'"
        row_pay = "el.closest('[data-order-id=\"{}\"]') && el.textContent.trim() === \"To'lov\""
        panel = "el.placeholder === 'Masalan: 1024'"
        # (desk, order, what is pressed, amount paid, signature texts, the desk's own text)
        plan = [
            ("orders", "one", row_print, None, pos_signs, "TO'LANDI:"),
            ("orders", "three", row_print, None, pos_signs, "TO'LANDI:"),
            ("orders", "twelve", row_print, None, pos_signs, "TO'LANDI:"),
            ("orders", "bad", row_print, None, pos_signs, "TO'LANDI:"),
            ("corporate", "twelve", row_print, None, pos_signs, "JAMI SUMMA:"),
            ("corporate", "bad", row_print, None, pos_signs, "JAMI SUMMA:"),
            ("corporate", "three", row_pay, 500, pos_signs, "JAMI SUMMA:"),
            ("dealers", "one", row_pay, 300, dealer_signs, "Xizmatlar Ro'yxati:"),
            ("dealers", "bad", row_pay, 700, dealer_signs, "Xizmatlar Ro'yxati:"),
            # Last: the payment panel's message box stays on the desk.
            ("orders", "three", panel, 1000, pos_signs, "QOLDIQ:"),
        ]
        sizes = os.environ.get("PRINT_TEST_SIZES", "1024x768 1920x1080").split()
        for size in sizes:
            with OwnDisplay(size):
                for theme in os.environ.get("PRINT_TEST_THEMES", "light dark").split():
                    with self.subTest(size=size, theme=theme):
                        self.print_plan(size, theme, seed, plan)

    def print_plan(self, size, theme, seed, plan):
        home = tempfile.mkdtemp(prefix="brovan-e2e-print-")
        port = free_port()
        try:
            probe = Probe(home, port, theme, seed)
            orders = probe.seeded
            steps = []
            try:
                for desk, key, target, amount, signs, own in plan:
                    ready = f'[data-order-id="{orders[key]}"]'
                    at, n = probe.tabs_to(desk, ready, target.format(orders[key]))
                    steps.append((desk, key, at, n, amount, signs, own))
            finally:
                probe.close()

            run = Run(data_home=home, env_extra={"BROVAN_COMMAND_SERVICE_PORT": str(port)}).start()
            try:
                wid = wait_for(window_id, what="the window")
                wait_for(lambda: run.rpc("get_users")[1].get("success"), what="the service")
                time.sleep(6)  # the signed-in desk, drawn
                pdf = os.path.join(run.tmp, "output.pdf")
                for i, (desk, key, at, n, amount, signs, own) in enumerate(steps):
                    what = f"{size} {theme} {desk} #{orders[key]} ({key})"
                    click(*at)
                    time.sleep(2.5)
                    tab_keys(n)
                    if amount is not None and desk == "orders":
                        type_text(str(orders[key]))
                        keys("Tab", "ctrl+a")
                        type_text(str(amount))
                        keys("Tab", "Tab", "Return")
                    else:
                        keys("Return")
                        if amount is not None:
                            time.sleep(1.0)  # the payment dialog, its amount field focused
                            type_text(str(amount))
                            keys("Return")
                    try:
                        dialog = wait_for(lambda: transient_windows(wid), timeout=20,
                                          what=f"the print dialog for {what}")[0]
                    except AssertionError:
                        if ARTIFACTS:
                            x("import", "-window", "root",
                              os.path.join(ARTIFACTS, f"print-missing-{size}-{theme}-{i}.png"))
                        raise
                    time.sleep(1.5)
                    during = Screen()
                    if ARTIFACTS and i in (0, len(steps) - 1):
                        x("import", "-window", "root",
                          os.path.join(ARTIFACTS, f"print-dialog-{size}-{theme}-{i}.png"))
                    # Beside the dialog the window still shows the desk, not a blank.
                    dx, dy, dw, dh = window_geometry(dialog)
                    side = (0, 40, max(dx - 10, 60), during.height - 10)
                    self.assertGreater(distinct_colours(during, side), 20,
                                       f"{what}: the window behind the print dialog is blank")
                    keys("Down", "Return")
                    wait_for(lambda: not transient_windows(wid) and os.path.exists(pdf),
                             what=f"the printed file of {what}")

                    def printed():  # pdfinfo fails on a file still being written
                        out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True)
                        return out.returncode == 0 and out.stdout
                    info = wait_for(printed, what=f"the whole printed file of {what}")
                    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True,
                                          text=True).stdout
                    if ARTIFACTS:
                        name = f"print-{size}-{theme}-{i}-{desk}-{key}"
                        shutil.copy(pdf, os.path.join(ARTIFACTS, name + ".pdf"))
                    os.remove(pdf)  # else GTK asks before writing over it
                    self.assertIn("Page size:       595 x 842 pts (A4)", info, what)
                    self.assertIn("Pages:           1\n", info, what)
                    for sign in signs + (own,):
                        self.assertIn(sign, text, f"{what}: {sign!r} on the sheet")
                    if amount is not None:
                        with sqlite3.connect(run.db_path) as db:
                            paid = db.execute("SELECT amount FROM payments WHERE order_id = ? "
                                              "ORDER BY id DESC LIMIT 1", (orders[key],)).fetchone()
                        self.assertEqual(paid, (amount,), what)
            finally:
                run.stop()
        finally:
            shutil.rmtree(home, ignore_errors=True)

    def test_bridge_and_link_opener_in_the_real_window(self):
        run = Run(env_extra={"BROVAN_ALLOW_AUTOMATION": "1"})
        # The system's default handler for web links is a test program that
        # writes down what it was asked to open.
        opened = os.path.join(run.tmp, "opened.txt")
        apps = os.path.join(run.data_home, "applications")
        os.makedirs(apps)
        os.makedirs(run.env["XDG_CONFIG_HOME"])
        handler = os.path.join(run.tmp, "record-url")
        with open(handler, "w") as f:
            f.write(f'#!/bin/sh\necho "$1" >> "{opened}"\n')
        os.chmod(handler, 0o755)
        with open(os.path.join(apps, "brovan-test-opener.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Test opener\n"
                    f"Exec={handler} %u\n"
                    "MimeType=x-scheme-handler/http;x-scheme-handler/https;"
                    "x-scheme-handler/mailto;\n")
        with open(os.path.join(run.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\n"
                    "x-scheme-handler/http=brovan-test-opener.desktop\n"
                    "x-scheme-handler/https=brovan-test-opener.desktop\n"
                    "x-scheme-handler/mailto=brovan-test-opener.desktop\n")

        wd = WebDriver(run)
        try:
            wait_for(lambda: wd.script("return document.readyState") == "complete",
                     what="the page")
            self.assertEqual(wd.s("GET", "/url"), f"http://127.0.0.1:{run.port}/")
            self.assertEqual(wd.script("return document.title"), TITLE)

            self.assertEqual(wd.invoke("greet", '{name: "Ali"}'),
                             {"ok": "Hello, Ali! You've been greeted from the back end."})
            # A message nested past the bound is refused before it is
            # parsed; the window goes on answering.
            deep = wd.s("POST", "/execute/async", {"script": """
                const done = arguments[arguments.length - 1];
                const text = '{"cmd":"greet","args":{"name":' + '['.repeat(100000) +
                             ']'.repeat(100000) + '}}';
                window.webkit.messageHandlers.brovan.postMessage(text)
                  .then(t => done(JSON.parse(t)), e => done({thrown: String(e)}));""", "args": []})
            self.assertEqual(deep, {"ok": False,
                                    "error": "the message is nested deeper than 512 levels"})
            self.assertEqual(wd.invoke("greet", '{name: "Vali"}'),
                             {"ok": "Hello, Vali! You've been greeted from the back end."})
            users = wd.invoke("get_users")
            self.assertEqual(users["ok"][0]["username"], "admin", users)
            created = wd.invoke("create_customer", '{name: "Ali", phone: "+998901234567"}')
            self.assertIsInstance(created.get("ok"), int, created)
            self.assertEqual(wd.invoke("Get_users"), {"err": "Command Get_users not found"})
            self.assertEqual(wd.invoke("delete_order", "new Uint8Array([1, 2])"), {
                "err": "invalid args `id` for command `delete_order`: command delete_order "
                       "expected a value for key id but the IPC call used a bytes payload"})
            self.assertTrue(wd.invoke("assign_to_designer", '{orderId: "7", designerId: 1}')
                            ["err"].startswith("invalid args `orderId` for command "
                                               "`assign_to_designer`: "))
            for name in ("plugin:updater|check", "plugin:window|close"):
                self.assertEqual(wd.invoke(name, "{}"),
                                 {"err": f'{name} not allowed on window "main"'})
            self.assertEqual(wd.invoke("plugin:window|is_maximized", "{}"), {"ok": True})
            # The X screen, as a person sees it: WebDriver's own screenshot
            # never answers while the view paints without compositing.
            if ARTIFACTS:
                x("import", "-window", "root", os.path.join(ARTIFACTS, "webdriver.png"))

            # A "_blank" https link goes to the default handler; the view
            # stays where it is.
            wd.script("""
                const add = (id, href, target) => {
                  const a = document.createElement('a');
                  a.id = id; a.href = href; a.textContent = id;
                  if (target) a.target = target;
                  a.style = 'position:fixed;left:10px;z-index:99999;display:block;padding:8px;background:#fff';
                  a.style.top = (10 + 40 * document.querySelectorAll('a[id^=t-]').length) + 'px';
                  document.body.appendChild(a);
                };
                add('t-blank', 'https://example.com/help?x=1', '_blank');
                add('t-file', 'file:///etc/hostname', '_blank');
                add('t-mail', 'mailto:desk@example.com', '');
                add('t-plain', '/plain-target', '');
            """)
            wd.s("POST", f"/element/{wd.find('#t-blank')}/click", {})
            wait_for(lambda: os.path.exists(opened), what="the default handler")
            self.assertEqual(words(opened), ["https://example.com/help?x=1"])
            self.assertEqual(wd.s("GET", "/url"), f"http://127.0.0.1:{run.port}/")

            # The rule's buttons and keys. (WebKit's automation reports a
            # middle-button click as button 0, so these clicks are dispatched
            # in the page.)
            clicks = wd.script("""
                const fire = (id, init) => {
                  const e = new MouseEvent('click', Object.assign(
                      {bubbles: true, cancelable: true, composed: true}, init));
                  document.getElementById(id).dispatchEvent(e);
                  return e.defaultPrevented;
                };
                return [fire('t-blank', {button: 1}), fire('t-blank', {button: 0, altKey: true}),
                        fire('t-blank', {button: 0, metaKey: true}),
                        fire('t-mail', {button: 0, ctrlKey: true})];
            """)
            self.assertEqual(clicks, [False, False, False, True])
            wait_for(lambda: len(words(opened)) == 2, what="the Ctrl-click")
            self.assertEqual(words(opened),
                             ["https://example.com/help?x=1", "mailto:desk@example.com"])
            # Out of the rule's schemes: left to the web view, not opened.
            wd.s("POST", f"/element/{wd.find('#t-file')}/click", {})
            time.sleep(1.0)
            self.assertEqual(len(words(opened)), 2)

            # A plain click on a link without a target stays in the view.
            wd.s("POST", f"/element/{wd.find('#t-plain')}/click", {})
            wait_for(lambda: wd.s("GET", "/url").endswith("/plain-target"),
                     what="the in-view navigation")
            self.assertEqual(len(words(opened)), 2)

            # A page of another origin gets neither the glue nor the bridge.
            wd.s("POST", "/url", {"url": f"http://localhost:{run.port}/elsewhere"})
            self.assertEqual(wd.script("return typeof window.__BROVAN__"), "undefined")
            direct = wd.s("POST", "/execute/async", {"script": """
                const done = arguments[arguments.length - 1];
                window.webkit.messageHandlers.brovan
                  .postMessage(JSON.stringify({cmd: 'get_users', args: {}}))
                  .then(t => done(JSON.parse(t)), e => done({thrown: String(e)}));""", "args": []})
            self.assertEqual(direct, {"ok": False, "error":
                                      "the command bridge serves only the application's own pages"})
        finally:
            wd.close()
            run.stop()


def main():
    global EXE, ARTIFACTS, DISPLAY
    p = argparse.ArgumentParser()
    p.add_argument("--exe", required=True)
    p.add_argument("--artifacts")
    a, rest = p.parse_known_args()
    EXE = os.path.abspath(a.exe)
    if a.artifacts:
        ARTIFACTS = a.artifacts
        os.makedirs(ARTIFACTS, exist_ok=True)
    DISPLAY, procs = start_display(os.environ.get("WINDOW_TEST_SCREEN", "1600x1200"))
    try:
        prog = unittest.main(argv=[sys.argv[0], "-v"] + rest, exit=False)
        ok = prog.result.wasSuccessful()
    finally:
        for proc in procs:
            proc.terminate()
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
