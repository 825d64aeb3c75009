#!/usr/bin/env python3
"""Processor time of every process of a bench_logon.exe run, read from /proc while it runs.

Wine cannot give one process the processor time of another, so this runs beside the benchmark on the
Unix side: every 100 ms it reads utime + stime of each Q_S40IC.EXE, bench_minimal_tray.exe and
bench_samelibs_tray.exe process and of the prefix's wineserver. At the end (SIGTERM or Ctrl-C) it prints
per side the median processor time of one instance (its last reading, so up to 100 ms early) and the
wineserver's processor time while only that side's processes ran (the sides run one after the other).

    python3 bench/win/logon_cpu.py "$WINEPREFIX" & sampler=$!
    wine build/win64/bench/bench_logon.exe 20 5 11
    kill $sampler; wait $sampler
"""
import collections
import os
import signal
import statistics
import sys
import time

SIDES = {'q_s40ic.exe': 'logon', 'bench_minimal_tray': 'yardstick', 'bench_samelibs_tray': 'same libs'}
TICK_MS = 1000 / os.sysconf('SC_CLK_TCK')


def command_of(pid):
    try:
        with open(f'/proc/{pid}/cmdline', 'rb') as f:
            return f.read().split(b'\0')[0].decode('utf-8', 'replace').lower()
    except OSError:
        return None


def ticks_of(pid):
    try:
        with open(f'/proc/{pid}/stat') as f:
            fields = f.read().rsplit(')', 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except (OSError, IndexError, ValueError):
        return None


def wineserver_of(prefix):
    """The wineserver whose working folder is named after the prefix's device and inode."""
    st = os.stat(prefix)
    suffix = f'-{st.st_dev:x}-{st.st_ino:x}'
    for pid in filter(str.isdigit, os.listdir('/proc')):
        command = command_of(pid)
        try:
            if command and 'wineserver' in command and os.readlink(f'/proc/{pid}/cwd').endswith(suffix):
                return pid
        except OSError:
            pass
    return None


def main():
    server = wineserver_of(sys.argv[1])
    before = set(filter(str.isdigit, os.listdir('/proc')))
    side_of, tries, last = {}, collections.Counter(), {}
    server_ms = collections.Counter()
    previous = None
    signal.signal(signal.SIGTERM, lambda *_: (_ for _ in ()).throw(KeyboardInterrupt()))
    try:
        while True:
            running = set()
            for pid in filter(str.isdigit, os.listdir('/proc')):
                if pid in before:
                    continue
                # Wine names the process after its image only once it runs: look a few times.
                if side_of.get(pid) is None and tries[pid] < 5:
                    tries[pid] += 1
                    command = command_of(pid) or ''
                    side_of[pid] = next((s for key, s in SIDES.items() if key in command), None)
                side = side_of.get(pid)
                ticks = ticks_of(pid) if side else None
                if ticks is not None:
                    last[pid] = (side, ticks)
                    running.add(side)
            now = ticks_of(server) if server else None
            if now is not None and previous is not None and len(running) == 1:
                server_ms[running.pop()] += (now - previous) * TICK_MS
            previous = now
            time.sleep(0.1)
    except KeyboardInterrupt:
        pass
    print('processor time per instance (median) and wineserver time while only that side ran:')
    for side in SIDES.values():
        times = [ticks * TICK_MS for s, ticks in last.values() if s == side]
        if times:
            print(f'  {side:10} {statistics.median(times):6.0f} ms over {len(times)} instances, '
                  f'wineserver {server_ms[side]:8.0f} ms' + ('' if server else ' (wineserver not found)'))


if __name__ == '__main__':
    main()
