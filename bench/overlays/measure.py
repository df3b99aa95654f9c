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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from proctree import TICKS, cpu_ticks, processes, tree, tree_pss_kb  # noqa: E402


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
        ticks = cpu_ticks(after, members, before)
        results[name] = {
            "cpu_cores": round(ticks / TICKS / elapsed, 3),
            "pss_mb": round(tree_pss_kb(members) / 1024, 1),
            "processes": len(members),
        }
        print(f"{name:48s} cpu {results[name]['cpu_cores']:6.3f} cores   pss {results[name]['pss_mb']:7.1f} MB"
              f"   ({results[name]['processes']} processes)")
    print(json.dumps(results))


if __name__ == "__main__":
    main()
