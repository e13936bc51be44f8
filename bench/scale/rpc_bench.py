#!/usr/bin/env python3
"""The fifth year through /api/rpc: the real executable (under its own Xvfb)
on a copy of a scale_gen file, beside the floor.

    bench/scale/rpc_bench.py --exe build/brovantelsima --db FILE [--runs 3] [PARTS...]

PARTS (default all):
  lists    every list and report command: median ms through HTTP (the whole
           body read) beside the floor: the same SQL run by python3's
           sqlite3 on the same file, its rows serialised as JSON objects
           (json.dumps); also the SQL alone. The app's own SQL functions
           (wrapping_sum, wrapping_add) are SQLite's sum and + in the floor.
  deletes  delete_customer, delete_service, delete_user of a fresh row, on
           this file and on a fresh database.
  backup   backup_database of the file with a get_services every 20 ms:
           the backup's time and the worst get_services.
  readers  300 connections ask for a large reply (get_customers) and read it
           slowly, then close: RSS before, at the peak, and 15 s after; a
           get_services every 20 ms meanwhile, worst.
"""
import argparse
import http.client
import json
import os
import shutil
import socket
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from xserver import free_port, start_xvfb  # noqa: E402

IDENT = "com.pelmor.brovantelsima"

# command, payload, the SQL the command runs (the floor's statements)
LISTS = [
    ("get_customers", {}, ["SELECT id, name, phone, address, notes FROM customers"]),
    ("get_services", {}, ["SELECT id, name, price FROM services"]),
    ("get_users", {}, ["SELECT id, username, role, base_salary, telegram_id FROM users"]),
    ("get_active_orders", {}, [
        "SELECT o.id, c.name, o.total_amount, o.paid_amount, o.debt_amount, o.status, o.created_at, "
        "o.designer_id, o.task_description, o.deadline, o.currency\n"
        "FROM orders o\nJOIN customers c ON o.customer_id = c.id\n"
        "WHERE COALESCE(o.is_archived, 0) = 0\nORDER BY o.created_at DESC"]),
    ("get_debts", {}, [
        "SELECT d.id, d.order_id, c.name, c.phone, d.amount, d.deadline, d.created_at, d.status, "
        "d.notes\nFROM debts d\nJOIN customers c ON d.customer_id = c.id\nORDER BY d.created_at DESC"]),
    ("get_expenses", {"role": "admin"}, [
        "SELECT id, amount, reason, COALESCE(type, 'chiqim'), user_id, created_at FROM expenses "
        "ORDER BY id DESC"]),
    ("get_employee_payments", {"userId": 3}, [
        "SELECT id, user_id, amount, payment_type, description, created_at FROM employee_payments "
        "WHERE user_id = 3 ORDER BY id DESC"]),
    ("get_audit_logs", {}, [
        "SELECT a.id, a.user_id, u.username, a.action, a.details, a.created_at\n"
        "FROM audit_logs a\nLEFT JOIN users u ON a.user_id = u.id\nORDER BY a.created_at DESC"]),
    ("get_materials", {}, [
        "SELECT\nm.id, m.name, m.unit,\n"
        "COALESCE((SELECT SUM(quantity) FROM inventory_transactions WHERE material_id = m.id AND "
        "type = 'kirim'), 0) -\n"
        "COALESCE((SELECT SUM(quantity) FROM inventory_transactions WHERE material_id = m.id AND "
        "type = 'chiqim'), 0) as stock\nFROM materials m"]),
    ("get_devices", {}, ["SELECT id, device_id, user_agent, last_seen FROM devices ORDER BY last_seen DESC"]),
    ("get_financial_report", {}, [
        "SELECT COALESCE((SELECT sum(amount) FROM payments), 0) + COALESCE((SELECT sum(amount) "
        "FROM expenses WHERE type = 'kirim'), 0)",
        "SELECT COALESCE(sum(amount), 0) FROM expenses WHERE type = 'chiqim'"]),
    ("get_payments_summary", {}, [
        "SELECT COALESCE(payment_type, 'Noma''lum'), sum(amount) FROM payments GROUP BY payment_type"]),
    ("get_financial_chart_data", {}, [
        "SELECT dt, sum(inc) as income, sum(exp) as expenses FROM (\n"
        "    SELECT date(created_at) as dt, sum(amount) as inc, 0 as exp\n    FROM payments\n"
        "    WHERE created_at >= date('now', '-30 days')\n    GROUP BY date(created_at)\n"
        "    UNION ALL\n    SELECT date(created_at) as dt, sum(amount) as inc, 0 as exp\n"
        "    FROM expenses\n    WHERE type = 'kirim' AND created_at >= date('now', '-30 days')\n"
        "    GROUP BY date(created_at)\n    UNION ALL\n"
        "    SELECT date(created_at) as dt, 0 as inc, sum(amount) as exp\n    FROM expenses\n"
        "    WHERE type = 'chiqim' AND created_at >= date('now', '-30 days')\n"
        "    GROUP BY date(created_at)\n)\nGROUP BY dt\nORDER BY dt ASC"]),
    ("get_designer_stats", {"designerId": 3}, [
        "SELECT COUNT(*) FROM orders WHERE designer_id = 3 AND created_at >= date('now', '-30 days')"]),
]




class App:
    """The executable on a copy of `db` in a data folder of its own."""

    def __init__(self, exe, db, display):
        self.dir = tempfile.mkdtemp(prefix="scale-bench-")
        data = os.path.join(self.dir, IDENT)
        os.makedirs(data)
        self.file = os.path.join(data, "brovantelsima.sqlite")
        if db:
            shutil.copyfile(db, self.file)
        self.port = free_port()
        self.local = threading.local()
        env = dict(os.environ, XDG_DATA_HOME=self.dir, DISPLAY=display,
                   BROVAN_COMMAND_SERVICE_PORT=str(self.port), HOME=self.dir)
        self.proc = subprocess.Popen([exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 120
        while time.time() < deadline:
            try:
                if self.call("greet", {"name": "x"})[0] == 200:
                    return
            except OSError:
                pass
            time.sleep(0.1)
        self.stop()
        sys.exit("the command service did not answer")

    def call(self, command, payload=None, timeout=600):
        try:
            return self.call_once(command, payload, timeout)
        except (OSError, http.client.HTTPException):
            # The server ends a connection idle for 30 s (while a floor ran).
            return self.call_once(command, payload, timeout)

    def call_once(self, command, payload, timeout):
        # One kept-alive connection per thread, as the pages' fetches have.
        c = getattr(self.local, "conn", None)
        if c is None:
            c = self.local.conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        body = json.dumps({"command": command, "payload": payload or {}})
        try:
            c.request("POST", "/api/rpc", body, {"Content-Type": "application/json"})
            r = c.getresponse()
            data = r.read()
        except (OSError, http.client.HTTPException):
            self.local.conn = None
            c.close()
            raise
        return r.status, data

    def timed(self, command, payload=None):
        t = time.perf_counter()
        status, data = self.call(command, payload)
        ms = (time.perf_counter() - t) * 1000
        reply = json.loads(data)
        if status != 200 or not reply.get("success"):
            sys.exit(f"{command}: {data[:300]!r}")
        return ms, len(data), reply["data"]

    def rss_kib(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


def floor(file, statements):
    """(SQL + JSON ms, SQL ms) of the statements on a fresh connection."""
    conn = sqlite3.connect(file)
    t = time.perf_counter()
    blobs = []
    sql_ms = 0.0
    for sql in statements:
        s = time.perf_counter()
        cur = conn.execute(sql)
        names = [d[0] for d in cur.description]
        rows = cur.fetchall()
        sql_ms += (time.perf_counter() - s) * 1000
        blobs.append(json.dumps([dict(zip(names, r)) for r in rows], ensure_ascii=False))
    total = (time.perf_counter() - t) * 1000
    conn.close()
    return total, sql_ms


def part_lists(app, runs):
    # What any command costs over loopback HTTP, whatever it does.
    trip = statistics.median(app.timed("greet", {"name": "x"})[0] for _ in range(20))
    print(f"round trip of greet: {trip:.2f} ms\n")
    print("| command | rows | reply MiB | ours ms | floor ms | SQL alone ms | ours / floor | (ours - trip) / floor |")
    print("|---|---|---|---|---|---|---|---|")
    worst = 0.0
    for command, payload, statements in LISTS:
        ours, size, rows = [], 0, 0
        # Small replies take a few ms, where a loaded machine's scheduling
        # shows: more runs for them.
        n = runs
        while len(ours) < n:
            ms, size, data = app.timed(command, payload)
            ours.append(ms)
            rows = len(data) if isinstance(data, list) else 1
            if size < 2**20:
                n = max(runs, 15)
        floors = [floor(app.file, statements) for _ in range(n)]
        o = statistics.median(ours)
        f = statistics.median(x[0] for x in floors)
        q = statistics.median(x[1] for x in floors)
        ratio = o / f if f > 0 else 0
        worst = max(worst, ratio)
        print(f"| {command} | {rows} | {size / 2**20:.1f} | {o:.1f} | {f:.1f} | {q:.1f} | {ratio:.2f} | "
              f"{max(0.0, o - trip) / f:.2f} |")
    print(f"\nworst ours / floor: {worst:.2f}")


def part_deletes(app, exe, display, runs):
    def times(a):
        out = {}
        for command, create, payload in [
            ("delete_customer", ("create_customer", {"name": "O'chiriladi", "phone": "+998"}), None),
            ("delete_service", ("create_service", {"name": "O'chiriladi", "price": 1}), None),
            ("delete_user", ("create_user", {"username": "ochiriladi", "passwordHash": "x",
                                             "role": "kassir", "baseSalary": 0}), None),
        ]:
            ms = []
            for i in range(runs * 3):
                p = dict(create[1])
                if "username" in p:
                    p["username"] += str(i) + str(time.time_ns())
                _, _, new_id = a.timed(*create[:1], p)
                if not isinstance(new_id, int):  # create_user answers null
                    _, _, users = a.timed("get_users")
                    new_id = max(u["id"] for u in users)
                m, _, _ = a.timed(command, {"id": new_id})
                ms.append(m)
            out[command] = statistics.median(ms)
        return out

    big = times(app)
    fresh_app = App(exe, None, display)
    try:
        fresh = times(fresh_app)
    finally:
        fresh_app.stop()
    print("| command | fresh ms | fifth year ms | ratio |")
    print("|---|---|---|---|")
    for k in big:
        print(f"| {k} | {fresh[k]:.2f} | {big[k]:.2f} | {big[k] / fresh[k]:.2f} |")


def poll_services(app, stop, samples, at=None):
    while not stop.is_set():
        t = time.perf_counter()
        app.timed("get_services")
        samples.append((time.perf_counter() - t) * 1000)
        if at is not None:
            at.append(t)
        time.sleep(0.02)


def part_backup(app):
    target = os.path.join(app.dir, "backups-out")
    stop, samples = threading.Event(), []
    th = threading.Thread(target=poll_services, args=(app, stop, samples))
    th.start()
    time.sleep(0.3)
    before = len(samples)
    t = time.perf_counter()
    app.timed("backup_database", {"targetFolder": target})
    took = (time.perf_counter() - t) * 1000
    during = samples[before:]
    stop.set()
    th.join()
    print("| backup ms | get_services during | median ms | worst ms |")
    print("|---|---|---|---|")
    print(f"| {took:.0f} | {len(during)} | {statistics.median(during):.1f} | {max(during):.1f} |")


def part_readers(app, count=300):
    command = "get_customers"
    for _ in range(3):  # warm, as after a few screens
        app.timed(command)
    time.sleep(1)
    before = app.rss_kib()
    body = json.dumps({"command": command, "payload": {}}).encode()
    request = (f"POST /api/rpc HTTP/1.1\r\nHost: 127.0.0.1:{app.port}\r\n"
               f"Content-Type: application/json\r\nContent-Length: {len(body)}\r\n\r\n").encode() + body
    socks = []
    for _ in range(count):
        s = socket.socket()
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        s.connect(("127.0.0.1", app.port))
        s.sendall(request)
        socks.append(s)
    stop, samples, at = threading.Event(), [], []
    th = threading.Thread(target=poll_services, args=(app, stop, samples, at))
    started = time.perf_counter()
    th.start()
    peak = before
    end = time.time() + 10
    while time.time() < end:  # slow readers: a little from each now and then
        for s in socks:
            s.setblocking(False)
            try:
                s.recv(1024)
            except BlockingIOError:
                pass
        peak = max(peak, app.rss_kib())
        time.sleep(0.2)
    for s in socks:
        s.close()
    closed = time.time()
    after = None
    while time.time() - closed < 15:
        time.sleep(0.5)
        after = app.rss_kib()
        if after <= before * 1.3:
            break
    back_in = time.time() - closed
    stop.set()
    th.join()
    print("| RSS before MiB | peak MiB | after MiB | after / before | back in s | get_services n | worst ms |")
    print("|---|---|---|---|---|---|---|")
    print(f"| {before / 1024:.0f} | {peak / 1024:.0f} | {after / 1024:.0f} | {after / before:.2f} | "
          f"{back_in:.1f} | {len(samples)} | {max(samples):.1f} |")
    slowest = sorted(zip(samples, at), reverse=True)[:5]
    print("\nslowest get_services (ms at s after the requests; closed at 10 s): " +
          ", ".join(f"{ms:.0f} at {t - started:.1f}" for ms, t in slowest))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--db", required=True)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("parts", nargs="*", default=["lists", "deletes", "backup", "readers"])
    args = ap.parse_args()
    display, xvfb = start_xvfb(300, "1024x768x24")
    app = App(os.path.abspath(args.exe), args.db, display)
    try:
        with open("/proc/loadavg") as f:
            print(f"load average at start: {f.read().split()[0]}; file {os.path.getsize(app.file) / 2**20:.0f} MiB\n")
        for part in args.parts:
            print(f"## {part}\n")
            if part == "lists":
                part_lists(app, args.runs)
            elif part == "deletes":
                part_deletes(app, os.path.abspath(args.exe), display, args.runs)
            elif part == "backup":
                part_backup(app)
            elif part == "readers":
                part_readers(app)
            print()
    finally:
        app.stop()
        xvfb.kill()


if __name__ == "__main__":
    main()
