#!/usr/bin/env python3
"""Times program starts to the main window's map on the X server, paired rounds against the
bare Qt window (bench_barewindow), and prints both medians and their ratio. Run by
bench/startup.sh under a private X server; `xev -root` reports each map as it happens."""
import os
import statistics
import subprocess
import sys
import tempfile
import time

program, bare, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
watcher = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"],
                           stdout=subprocess.PIPE, text=True, bufsize=1)
time.sleep(0.5)


def wait_for_map():
    for line in watcher.stdout:
        if line.startswith("MapNotify"):
            return time.monotonic()
    raise SystemExit("xev ended")


def one_start(command, env):
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    mapped = wait_for_map()
    process.terminate()
    process.wait()
    return mapped - start


with tempfile.TemporaryDirectory() as home:
    config = os.path.join(home, "config")
    os.makedirs(config)
    # No splash: it would only add its own seconds.
    with open(os.path.join(config, "Tallowick.conf"), "w") as settings:
        settings.write("[Quenlide]\nShowAgain=1\n")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config, TMPDIR=home,
               QT_QPA_PLATFORM="xcb")
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    # A first start of each warms the caches; it is not counted.
    one_start([program], env)
    one_start([bare], env)
    times = {"quenlide": [], "bare": []}
    for _ in range(rounds):
        times["quenlide"].append(one_start([program], env))
        times["bare"].append(one_start([bare], env))
watcher.terminate()

q, b = statistics.median(times["quenlide"]), statistics.median(times["bare"])
ratios = sorted(x / y for x, y in zip(times["quenlide"], times["bare"]))
print(f"start-up to the mapped window, median of {rounds} paired rounds:")
print(f"  quenlide {q:.4f} s   bare Qt window {b:.4f} s   ratio {q / b:.2f} "
      f"(per-round ratios {ratios[0]:.2f} .. {ratios[-1]:.2f}, median "
      f"{statistics.median(ratios):.2f})")
