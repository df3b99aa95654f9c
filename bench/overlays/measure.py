#!/usr/bin/env python3
"""CPU share and PSS of process trees over a window of time, from /proc.

    measure.py SECONDS NAME=PID [NAME=PID ...]

For each named root: the CPU time (user + system) that it and its descendants spent during the window,
as a share of one core, and their summed PSS at its end. Prints one line per name and a JSON line.
"""
import json
import os
import sys
import time

TICKS = os.sysconf("SC_CLK_TCK")


def processes():
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The command name may hold blanks and brackets: the fields follow the last ')'.
        fields = stat[stat.rfind(")") + 2:].split()
        table[int(entry)] = (int(fields[1]), int(fields[11]) + int(fields[12]))
    return table


def tree(table, root):
    members, todo = set(), [root]
    while todo:
        pid = todo.pop()
        if pid in members or pid not in table:
            continue
        members.add(pid)
        todo.extend(child for child, (parent, _) in table.items() if parent == pid)
    return members


def pss_kb(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def main():
    seconds = float(sys.argv[1])
    # The name may hold "=" itself (an environment): the pid follows the last one.
    roots = dict((name, int(pid)) for name, pid in (arg.rsplit("=", 1) for arg in sys.argv[2:]))
    before = processes()
    start = time.monotonic()
    time.sleep(seconds)
    after = processes()
    elapsed = time.monotonic() - start
    results = {}
    for name, root in roots.items():
        members = tree(after, root)
        # A process born during the window counts from zero.
        ticks = sum(after[pid][1] - (before[pid][1] if pid in before else 0) for pid in members)
        results[name] = {
            "cpu_cores": round(ticks / TICKS / elapsed, 3),
            "pss_mb": round(sum(pss_kb(pid) for pid in members) / 1024, 1),
            "processes": len(members),
        }
        print(f"{name:48s} cpu {results[name]['cpu_cores']:6.3f} cores   pss {results[name]['pss_mb']:7.1f} MB"
              f"   ({results[name]['processes']} processes)")
    print(json.dumps(results))


if __name__ == "__main__":
    main()
