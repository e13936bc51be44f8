"""A free loopback port and an Xvfb display of their own for the Python benches."""

import os
import socket
import subprocess
import sys
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_xvfb(first, screen):
    """Starts Xvfb on the first free display from `first` on; returns (display, process)."""
    for n in range(first, first + 100):
        if os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        p = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", screen, "-nolisten", "tcp"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                return f":{n}", p
            if p.poll() is not None:
                break
            time.sleep(0.05)
        p.kill()
    sys.exit("no free X display")
