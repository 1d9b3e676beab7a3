#!/usr/bin/env python3
"""Whole-process figures of torivo-report on real book files.

    bench/whole_process.py [--build DIR] [--runs N] BOOK.trvo ...

For each book, runs in turn (round after round, so a drifting machine affects
all commands alike) and prints the medians:

  read      dd of the file to /dev/null: its bytes from the page cache
  floor     bench's streaming_floor: the book read in blocks and summed
  start     torivo-report info on a one-entry book: start-up and teardown
  info      torivo-report info BOOK: start-up, load, teardown
  bs        torivo-report bs BOOK

Wall seconds, peak RSS (the kernel's accounting of the finished process), and
for info and bs the split into load (first output, less start's) and teardown
(from the last output to the process's end). Ratios: bs / floor and bs peak
RSS / file size. Every run is checked to exit 0.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run(cmd):
    """(wall seconds, seconds to the last output byte, peak RSS bytes)."""
    start = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    last = start
    while True:
        chunk = p.stdout.read1(1 << 16)
        if not chunk:
            break
        last = time.perf_counter()
    _, status, usage = os.wait4(p.pid, 0)
    end = time.perf_counter()
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.exit(f"{' '.join(cmd)} exited {p.returncode}")
    return end - start, last - start, usage.ru_maxrss * 1024


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(here, "..", "build"))
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("books", nargs="+")
    a = ap.parse_args()
    report = os.path.join(a.build, "src", "cli", "torivo-report")
    floor = os.path.join(a.build, "bench", "streaming_floor")
    generate = os.path.join(a.build, "bench", "torivo-generate")
    for tool in (report, floor, generate):
        if not os.access(tool, os.X_OK):
            sys.exit(f"missing {tool} (build first)")
    with tempfile.TemporaryDirectory() as tmp:
        tiny = os.path.join(tmp, "tiny.trvo")
        subprocess.run([generate, "--entries", "1", tiny], check=True)
        for book in a.books:
            commands = {
                "read": ["dd", f"if={book}", "of=/dev/null", "bs=4M"],
                "floor": [floor, book],
                "start": [report, "info", tiny],
                "info": [report, "info", book],
                "bs": [report, "bs", book],
            }
            figures = {name: [] for name in commands}
            for name, cmd in commands.items():  # warm-up: page cache, loader
                run(cmd)
            for _ in range(a.runs):
                for name, cmd in commands.items():
                    figures[name].append(run(cmd))

            def med(name, i):
                return statistics.median(f[i] for f in figures[name])

            size = os.path.getsize(book)
            print(f"{book}: {size / 2**20:.0f} MiB, medians of {a.runs} alternating runs")
            print(f"  {'':6} {'wall s':>8} {'load s':>8} {'teardown s':>10} {'peak MiB':>9}")
            for name in commands:
                load = med(name, 1) - med("start", 1) if name in ("info", "bs") else None
                teardown = med(name, 0) - med(name, 1) if name in ("start", "info", "bs") else None
                print(f"  {name:6} {med(name, 0):8.3f} "
                      f"{'' if load is None else f'{load:8.3f}':>8} "
                      f"{'' if teardown is None else f'{teardown:10.3f}':>10} "
                      f"{med(name, 2) / 2**20:9.1f}")
            print(f"  bs / floor {med('bs', 0) / med('floor', 0):.2f}x, "
                  f"bs peak RSS / file {med('bs', 2) / size:.2f}")


if __name__ == "__main__":
    main()
