#!/usr/bin/env python3
"""Stop signals at random moments of hvexport's life, counted by outcome.

Not part of the test suite: thousands of timing-dependent trials on a
release build. Each trial starts hvexport headless on a demo suite (handing
over to a stand-in MENU that notes it ran), sends SIGTERM, SIGINT, SIGHUP or
SIGQUIT after a delay drawn for one of four moments, and sorts what
happened:

  stopped     exit 128 + N, the stop's line on standard error, one report
              line with error 128 + N, the next program not run, every text
              file complete (the earlier one kept where a file was cut)
  next        every file exported, the next program ran and the signal
              ended it (the MENU notes that it ran, then sleeps 0.3 s)
  by-signal   ended by the signal's default action, the next program not
              seen to run: before the first file (a signal between execve
              and the program's first code, while the loader works) or
              after the last file (between the last look and execve, or
              in the next program's own start before it noted anything);
              counted apart as by-signal-start and by-signal-end
  other       anything else, printed: exit 0 among them, a signal lost

The moments: start (0 to 3 ms after the program was started), mid-export
(anywhere in a run's time), after the last file and during the hand-over
(around the time a run without a signal ends).

Usage: bench/signal_soak.py HVTOOL HVEXPORT [TRIALS] [RECORDS]
"""
import collections
import os
import random
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SIGNALS = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT]
FILES = ["HVDETAIL", "RATES", "METERS"]


def make_suite(tool, records):
    suite = tempfile.mkdtemp(prefix="hv-soak-")
    subprocess.run([tool, "demo", suite, "--records", str(records), "--seed", "5"]
                   + sum((["--only", f] for f in FILES), []),
                   check=True, stdout=subprocess.DEVNULL)
    os.mkdir(os.path.join(suite, "bin"))
    menu = os.path.join(suite, "bin", "MENU")
    with open(menu, "w") as f:
        f.write('#!/bin/sh\n: >"$MENU_NOTE"\nexec sleep 0.3\n')
    os.chmod(menu, 0o755)
    return suite


def environment(suite):
    env = {k: v for k, v in os.environ.items() if not k.startswith("HV_")}
    env.update(HV_SCREEN="headless", HV_HOME_DIR=suite, HV_RETURN_DIR=suite + "/bin/",
               HV_RETURN_PROGRAM="MENU", MENU_NOTE=suite + "/menu.note")
    return env


def start(exe, suite, env):
    err = open(os.path.join(suite, "err"), "wb")
    proc = subprocess.Popen([exe], cwd=suite, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=err, start_new_session=True,
                            preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))
    err.close()
    return proc


def reset(suite):
    for name in ("menu.note", "err", os.path.join("DATA", "VOKERROR.DAT")):
        try:
            os.remove(os.path.join(suite, name))
        except FileNotFoundError:
            pass


def text_files_complete(suite, lines):
    data = os.path.join(suite, "DATA")
    for name in FILES:
        try:
            with open(os.path.join(data, name + ".TXT"), "rb") as f:
                if f.read().count(b"\r\n") != lines:
                    return False
        except FileNotFoundError:
            return False
    return True


def report_lines(suite):
    try:
        with open(os.path.join(suite, "DATA", "VOKERROR.DAT"), "rb") as f:
            return f.read().split(b"\r\n")[:-1]
    except FileNotFoundError:
        return []


def classify(suite, status, sig, records):
    with open(os.path.join(suite, "err"), "rb") as f:
        err = f.read().decode("utf-8", "replace")
    menu_ran = os.path.exists(os.path.join(suite, "menu.note"))
    complete = text_files_complete(suite, records + 1)
    report = report_lines(suite)
    name = signal.Signals(sig).name
    if status == 128 + sig and ("hvexport: stopped by " + name) in err and len(report) == 1 \
            and b'" %d"' % (128 + sig) in report[0] and not menu_ran and complete:
        return "stopped", ""
    if status == -sig and menu_ran and complete and not report:
        return "next", ""
    summaries = err.count(" lines written to ")
    if status == -sig and not menu_ran and not report and summaries in (0, len(FILES)):
        return "by-signal-start" if summaries == 0 else "by-signal-end", ""
    return "other", "status %d: %s report=%r menu=%s complete=%s" % (
        status, err.strip()[-300:], report, menu_ran, complete)


def main():
    tool, exe = sys.argv[1], sys.argv[2]
    trials = int(sys.argv[3]) if len(sys.argv) > 3 else 1200
    records = int(sys.argv[4]) if len(sys.argv) > 4 else 20000
    suite = make_suite(tool, records)
    env = environment(suite)
    try:
        # How long a run without a signal takes, to place the moments.
        ends = []
        for _ in range(10):
            reset(suite)
            t0 = time.perf_counter()
            start(exe, suite, env).wait()
            ends.append(time.perf_counter() - t0 - 0.3)  # less the MENU's sleep
        end = statistics.median(ends)
        spread = max(0.002, statistics.pstdev(ends))
        print("a run without a signal: median %.1f ms, spread %.1f ms" % (end * 1e3, spread * 1e3))
        counts = collections.Counter()
        others = []
        moments = ["start", "mid-export", "after-last-file", "hand-over"]
        for trial in range(trials):
            moment = moments[trial % 4]
            if moment == "start":
                delay = random.uniform(0, 0.003)
            elif moment == "mid-export":
                delay = random.uniform(0, end)
            elif moment == "after-last-file":
                delay = random.uniform(end - 3 * spread, end)
            else:
                delay = random.uniform(end - spread, end + spread)
            sig = random.choice(SIGNALS)
            reset(suite)
            proc = start(exe, suite, env)
            time.sleep(max(0.0, delay))
            os.kill(proc.pid, sig)
            proc.wait()
            outcome, detail = classify(suite, proc.returncode, sig, records)
            counts[(moment, outcome)] += 1
            counts[("all", outcome)] += 1
            if detail:
                others.append("%s %s: %s" % (moment, signal.Signals(sig).name, detail))
        print("trials: %d, records per file: %d, nproc %d, load %.1f" % (
            trials, records, os.cpu_count(), os.getloadavg()[0]))
        for moment in moments + ["all"]:
            row = ", ".join("%s %d" % (o, counts[(moment, o)])
                            for o in ("stopped", "next", "by-signal-start", "by-signal-end", "other"))
            print("%-16s %s" % (moment, row))
        for line in others[:20]:
            print("  other:", line)
    finally:
        shutil.rmtree(suite, ignore_errors=True)


if __name__ == "__main__":
    main()
