#!/usr/bin/env python3
"""Signals and a second run while outputs are written, counted by outcome.

Not part of the test suite: thousands of timing-dependent trials on a
release build, on a demo suite whose HVDETAIL.TXT (and hvtool's SQL file and
database) were written completely once. Each trial is one of four kinds,
drawn in turn, with a delay drawn between 0 and 1.3 times a plain run's
time:

  two-exports  hvexport A, then after a delay hvexport B, then after another
               delay SIGTERM, SIGINT or SIGHUP to one of them. Each run ends
               complete (0), stopped (128 + N) or refused (1, "another
               export of DATA/ is running"), or by-signal-at-start (the
               signal came while the loader still worked, before the
               program's first code caught it); the pair is counted.
  tool-sql     hvtool export --format sql stopped by a signal: stopped
               (128 + N, its line), complete (0, the signal came after), or
               by-signal-at-start (ended by the signal's default action before
               hvtool's main caught it, nothing written yet).
  tool-sqlite  the same into a new SQLite database.
  kill-9       hvexport killed outright, then run again: the leftover
               temporary file is removed by the second run.

After every trial the invariants are checked, and a breach is counted as
"broken" and printed: HVDETAIL.TXT and the SQL file are whole and the same
as the complete ones, a new database is absent or holds every record, and
no temporary file, journal or partial output is left once every run ended.

Usage: bench/outputs_soak.py HVTOOL HVEXPORT [TRIALS] [RECORDS]
"""
import collections
import glob
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

SIGNALS = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP]
ENV = dict(os.environ, HV_SCREEN="headless")
for name in ["HV_HOME_DIR", "HV_RETURN_DIR", "HV_RETURN_PROGRAM", "HV_LOCK_WAIT"]:
    ENV.pop(name, None)


def start(args, cwd):
    return subprocess.Popen(args, cwd=cwd, env=ENV, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def ended(process):
    _, err = process.communicate()
    return process.returncode, err.decode(errors="replace")


def timed(args, cwd):
    began = time.monotonic()
    status, err = ended(start(args, cwd))
    if status != 0:
        sys.exit(f"the plain run failed: {args}: {err}")
    return time.monotonic() - began


def sort_export(status, err):
    if status == 0:
        return "complete"
    if status == 1 and "another export of DATA/ is running" in err:
        return "refused"
    if status in (128 + s for s in SIGNALS) and "hvexport: stopped by" in err:
        return "stopped"
    if status in (-s for s in SIGNALS) and not err:
        # Between execve and the program's first code, where the loader
        # works: nothing was written yet.
        return "by-signal-at-start"
    return f"other({status})"


def leftovers(suite):
    left = [p for p in glob.glob(os.path.join(suite, "DATA", "*"))
            if ".new-" in p or p.endswith(("-journal", "-wal", "-shm"))]
    left += [p for p in glob.glob(os.path.join(suite, "out", "*"))
             if not p.endswith(("HVDETAIL.SQL", "old.sqlite"))]
    return left


class Soak:
    def __init__(self, tool, exe, records):
        self.tool, self.exe = tool, exe
        self.suite = tempfile.mkdtemp(prefix="hv-outputs-soak-")
        subprocess.run([tool, "demo", self.suite, "--records", str(records), "--seed", "5",
                        "--only", "HVDETAIL"], check=True, stdout=subprocess.DEVNULL)
        os.mkdir(os.path.join(self.suite, "out"))
        self.export = [exe]
        self.sql = [tool, "export", "DATA/HVDETAIL.DAT", "--format", "sql", "--output", "out"]
        self.sqlite = [tool, "export", "DATA/HVDETAIL.DAT", "--format", "sqlite", "--output",
                       "out/new.sqlite"]
        self.export_time = timed(self.export, self.suite)
        self.sql_time = timed(self.sql, self.suite)
        self.sqlite_time = timed(self.sqlite, self.suite)
        os.remove(os.path.join(self.suite, "out", "new.sqlite"))
        self.text = self.read("DATA/HVDETAIL.TXT")
        self.sql_text = self.read("out/HVDETAIL.SQL")
        self.records = records
        self.counts = collections.Counter()
        self.broken = []

    def read(self, name):
        with open(os.path.join(self.suite, name), "rb") as f:
            return f.read()

    def check(self, kind):
        why = []
        if self.read("DATA/HVDETAIL.TXT") != self.text:
            why.append("HVDETAIL.TXT is not the whole text")
        if self.read("out/HVDETAIL.SQL") != self.sql_text:
            why.append("HVDETAIL.SQL is not the whole file")
        new = os.path.join(self.suite, "out", "new.sqlite")
        if os.path.exists(new):
            with sqlite3.connect(new) as db:
                n = db.execute("SELECT count(*) FROM hvdetail").fetchone()[0]
            if n != self.records:
                why.append(f"new.sqlite holds {n} records")
            os.remove(new)
        left = leftovers(self.suite)
        if left:
            why.append(f"left behind: {left}")
            for p in left:
                os.remove(p)
        report = os.path.join(self.suite, "DATA", "VOKERROR.DAT")
        if os.path.exists(report):
            with open(report, "rb") as f:
                lines = f.read().split(b"\r\n")
            stops = [f'," {128 + s}",'.encode() for s in SIGNALS]
            if any(line and not any(stop in line for stop in stops) for line in lines):
                why.append(f"a report line other than a stop's: {lines}")
            os.remove(report)
        if why:
            self.counts[(kind, "broken")] += 1
            self.broken.append((kind, why))
            print(kind, why, flush=True)

    def two_exports(self):
        a = start(self.export, self.suite)
        time.sleep(random.uniform(0, 0.5 * self.export_time))
        b = start(self.export, self.suite)
        time.sleep(random.uniform(0, 0.8 * self.export_time))
        target = random.choice([a, b])
        try:
            target.send_signal(random.choice(SIGNALS))
        except ProcessLookupError:
            pass
        outcome = (sort_export(*ended(a)), sort_export(*ended(b)))
        self.counts[("two-exports", "A " + outcome[0] + ", B " + outcome[1] +
                     (", signal to A" if target is a else ", signal to B"))] += 1

    def tool_stop(self, kind, args, took):
        p = start(args, self.suite)
        time.sleep(random.uniform(0, 1.3 * took))
        sig = random.choice(SIGNALS)
        try:
            p.send_signal(sig)
        except ProcessLookupError:
            pass
        status, err = ended(p)
        if status == 0:
            outcome = "complete"
        elif status == 128 + sig and "stopped by" in err:
            outcome = "stopped"
        elif status == -sig and not err:
            # Before hvtool's main caught the signals: nothing was written yet.
            outcome = "by-signal-at-start"
        else:
            outcome = f"other({status}): {err.strip()[:200]}"
        self.counts[(kind, outcome)] += 1

    def kill_9(self):
        p = start(self.export, self.suite)
        time.sleep(random.uniform(0, 1.3 * self.export_time))
        p.kill()
        ended(p)
        left = glob.glob(os.path.join(self.suite, "DATA", "HVDETAIL.TXT.new-*"))
        status, err = ended(start(self.export, self.suite))
        still = [x for x in left if os.path.exists(x)]
        if status != 0:
            outcome = f"rerun other({status})"
        elif still:
            outcome = "leftover kept"
        else:
            outcome = "leftover removed" if left else "nothing left by the kill"
        self.counts[("kill-9", outcome)] += 1

    def trial(self, n):
        kind = ["two-exports", "tool-sql", "tool-sqlite", "kill-9"][n % 4]
        if kind == "two-exports":
            self.two_exports()
        elif kind == "tool-sql":
            self.tool_stop(kind, self.sql, self.sql_time)
        elif kind == "tool-sqlite":
            self.tool_stop(kind, self.sqlite, self.sqlite_time)
        else:
            self.kill_9()
        self.check(kind)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    trials = int(sys.argv[3]) if len(sys.argv) > 3 else 1200
    records = int(sys.argv[4]) if len(sys.argv) > 4 else 100000
    soak = Soak(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), records)
    print(f"plain runs: hvexport {soak.export_time * 1000:.0f} ms, sql "
          f"{soak.sql_time * 1000:.0f} ms, sqlite {soak.sqlite_time * 1000:.0f} ms; "
          f"nproc {os.cpu_count()}, load {os.getloadavg()[0]:.1f}", flush=True)
    for n in range(trials):
        soak.trial(n)
    for (kind, outcome), count in sorted(soak.counts.items()):
        print(f"{kind:12} {outcome:60} {count}")
    print(f"trials {trials}, broken {len(soak.broken)}")
    shutil.rmtree(soak.suite)
    sys.exit(1 if soak.broken else 0)


if __name__ == "__main__":
    main()
