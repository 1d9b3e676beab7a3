#!/usr/bin/env python3
"""The all-accounts .xlsx as a user runs it, against its CSV floor.

    bench/xlsx_whole_command.py [--build DIR] [--runs N] [--accounts 100,990]

For a 10,000-entry book of each number of accounts (torivo-generate, seed 1),
runs in turn, round after round:

  ours   torivo-report ledger BOOK --all --xls out.xlsx   (the whole process)
  floor  soffice --headless --convert-to xlsx of the same ledgers as CSV
         (torivo-report ledger BOOK --all --format csv), with a fresh
         profile each time, as the office's own .xlsx of those cells costs

and prints the medians of wall seconds and ours / floor. Every run must exit 0
and leave its file. The same figures by hand:

  hyperfine 'torivo-report ledger B.trvo --all --xls out.xlsx'
  hyperfine -p 'rm -rf /tmp/p' \\
    'soffice -env:UserInstallation=file:///tmp/p --headless --convert-to xlsx all.csv'
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile


def timed(cmd, out):
    start = time.perf_counter()
    p = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if p.returncode != 0 or not os.path.exists(out):
        sys.exit(f"{' '.join(cmd)} failed ({p.returncode}): {p.stderr.decode(errors='replace')}")
    os.remove(out)
    return elapsed


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(here, "..", "build"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--accounts", default="100,990")
    a = ap.parse_args()
    report = os.path.join(a.build, "src", "cli", "torivo-report")
    generate = os.path.join(a.build, "bench", "torivo-generate")
    soffice = shutil.which("soffice") or "/usr/lib/libreoffice/program/soffice"
    for tool in (report, generate):
        if not os.access(tool, os.X_OK):
            sys.exit(f"missing {tool} (build first)")
    if not os.access(soffice, os.X_OK):
        sys.exit("the floor needs LibreOffice (soffice)")
    print("| accounts | sheets | ours | CSV floor | ratio | file |")
    print("|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as tmp:
        for accounts in (int(n) for n in a.accounts.split(",")):
            book = os.path.join(tmp, f"b{accounts}.trvo")
            subprocess.run([generate, "--seed", "1", "--entries", "10000", "--accounts",
                            str(accounts), book], check=True, stdout=subprocess.DEVNULL)
            csv = os.path.join(tmp, "all.csv")
            with open(csv, "wb") as f:
                subprocess.run([report, "ledger", book, "--all", "--format", "csv"],
                               check=True, stdout=f)
            out = os.path.join(tmp, "out.xlsx")
            converted = os.path.join(tmp, "all.xlsx")
            # One run first for the file's size and sheets, and a sound archive.
            subprocess.run([report, "ledger", book, "--all", "--xls", out], check=True)
            size = os.path.getsize(out)
            with zipfile.ZipFile(out) as z:
                if z.testzip() is not None:
                    sys.exit("the workbook's archive is damaged")
                sheets = sum(1 for n in z.namelist() if n.startswith("xl/worksheets/sheet"))
            os.remove(out)
            ours, floor = [], []
            for run in range(a.runs):
                ours.append(timed([report, "ledger", book, "--all", "--xls", out], out))
                profile = os.path.join(tmp, f"profile{accounts}-{run}")
                floor.append(timed([soffice, f"-env:UserInstallation=file://{profile}",
                                    "--headless", "--norestore", "--convert-to", "xlsx",
                                    "--outdir", tmp, csv], converted))
                shutil.rmtree(profile, ignore_errors=True)
            o, f = statistics.median(ours), statistics.median(floor)
            print(f"| {accounts} | {sheets} | {o:.2f} s | {f:.2f} s | {o / f:.2f}× | "
                  f"{size / 1e6:.2f} MB |")


if __name__ == "__main__":
    main()
