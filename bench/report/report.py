#!/usr/bin/env python3
"""Measures the side-by-side run of bench/report/run.sh and prints its table.

    report.py T0 END WORK NAME=PID,XVFB_PID [NAME=PID,XVFB_PID ...]

Until END (wall clock), every 5 s from T0: PSS of each process tree (summed smaps_rollup, as smem does)
and the CPU ticks of every process seen in it, so a process that ends during the run still counts.
XVFB_PID 0: the tree has no X server. Then reads WORK/samples-NAME.json (written by sampler.py), where
there is one, for the first paint and the centre of the screen, and prints the tables. The trees named
player, chromium, video (the player showing the clip alone), gst-decode and gst-show (GStreamer's own
pipelines on the clip) are compared with each other at the end.
"""
import json
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from proctree import TICKS, processes, tree, tree_pss_kb  # noqa: E402

PSS_PERIOD = 5.0
STEADY_FROM = 10.0  # the steady-state CPU leaves out start-up and the first download
# Every channel at most this: black (the darkest item here, the announcement card, reads about 12, 15, 22).
BLACK_MAX = 8
SETTLE_TOLERANCE = 12  # per channel
SETTLE_SECONDS = 0.5  # an item is shown for seconds; a frame held during a switch is not one
VIDEO_MARK = (0xFF, 0x00, 0xFF)  # the clip's centre is this colour, so it can be told from outside
VIDEO_TOLERANCE = 60


def rgb(value):
    return (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF


def distance(a, b):
    return max(abs(x - y) for x, y in zip(a, b))


def is_black(c):
    return max(c) <= BLACK_MAX


def is_video(c):
    return distance(c, VIDEO_MARK) <= VIDEO_TOLERANCE


class Tree:
    def __init__(self, name, pid, xvfb):
        self.name, self.pid, self.xvfb = name, pid, xvfb or None
        self.ticks = {}  # pid -> latest ticks seen, for the process tree
        self.x_ticks = 0
        self.ticks_at_steady = None
        self.pss = []  # (seconds, MB)

    def observe(self, table, seconds):
        members = tree(table, self.pid)
        for pid in members:
            self.ticks[pid] = table[pid][1]
        if self.xvfb in table:
            self.x_ticks = table[self.xvfb][1]
        if seconds is not None:
            self.pss.append((seconds, tree_pss_kb(members) / 1024))
        return members


def settled_from(samples, index):
    """Whether the centre stays within tolerance of samples[index] for SETTLE_SECONDS."""
    t, c = samples[index][0], samples[index][1]
    for t2, c2 in samples[index + 1:]:
        if t2 - t > SETTLE_SECONDS:
            return True
        if distance(c, c2) > SETTLE_TOLERANCE:
            return False
    return False


def switches(samples):
    """Every change between the clip and another item seen at the centre: (direction, start, duration,
    black samples). Into the clip: from the last settled sample of what was shown before to the first
    sample of the clip. Out of it: from its last sample to the first sample that has settled."""
    found = []
    video = [is_video(c) for _, c in samples]
    i = 1
    while i < len(samples):
        if video[i] and not video[i - 1]:
            # Back to the last sample of the previous item that had settled.
            j = i - 1
            while j > 0 and not settled_from(samples, j):
                j -= 1
            # Then on to the last sample still showing that settled picture.
            anchor = samples[j][1]
            while j + 1 < i and distance(samples[j + 1][1], anchor) <= SETTLE_TOLERANCE:
                j += 1
            black = sum(is_black(c) for _, c in samples[j + 1:i])
            if j > 0 or settled_from(samples, 0):
                found.append(("into the clip", samples[j][0], samples[i][0] - samples[j][0], black))
        elif video[i - 1] and not video[i]:
            j = i
            while j < len(samples) and not settled_from(samples, j):
                j += 1
            if j < len(samples):
                black = sum(is_black(c) for _, c in samples[i:j])
                found.append(("out of the clip", samples[i - 1][0], samples[j][0] - samples[i - 1][0], black))
        i += 1
    return found


def black_stretches(samples):
    """(first, last) times of each run of black samples."""
    stretches, start, last = [], None, None
    for t, c in samples:
        if is_black(c):
            start = t if start is None else start
            last = t
        elif start is not None:
            stretches.append((start, last))
            start = None
    if start is not None:
        stretches.append((start, last))
    return stretches


def main():
    t0, end, work = float(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
    trees = []
    for arg in sys.argv[4:]:
        name, pids = arg.split("=", 1)
        pid, xvfb = (int(p) for p in pids.split(","))
        trees.append(Tree(name, pid, xvfb))

    x_start = {}
    table = processes()
    for t in trees:
        x_start[t.name] = table[t.xvfb][1] if t.xvfb in table else 0
        t.observe(table, None)
    tick = 1
    while True:
        at = t0 + tick * PSS_PERIOD
        if at > end + 0.01:
            break
        time.sleep(max(0.0, at - time.time()))
        table = processes()
        for t in trees:
            t.observe(table, tick * PSS_PERIOD)
            if t.ticks_at_steady is None and tick * PSS_PERIOD >= STEADY_FROM:
                t.ticks_at_steady = sum(t.ticks.values())
        tick += 1
    elapsed = time.time() - t0

    # The samplers end at END too.
    samples = {}
    for t in trees:
        path = os.path.join(work, f"samples-{t.name}.json")
        for _ in range(200 if t.xvfb else 0):
            if os.path.exists(path):
                break
            time.sleep(0.1)
        try:
            with open(path) as f:
                samples[t.name] = json.load(f)
        except (OSError, ValueError):
            samples[t.name] = None

    names = [t.name for t in trees]
    width = max(12, max(len(n) for n in names) + 2)
    print(f"\nPSS of the process tree, MB (every {PSS_PERIOD:.0f} s)")
    print("| s | " + " | ".join(names) + " |")
    print("|---:|" + "---:|" * len(names))
    for row in range(len(trees[0].pss)):
        print(f"| {trees[0].pss[row][0]:.0f} | " + " | ".join(f"{t.pss[row][1]:.0f}" for t in trees) + " |")

    rates = ", ".join(f"{t.name} {len(samples[t.name]['samples']) / max(elapsed, 1):.0f}" for t in trees
                      if samples[t.name])
    print(f"\nSummary over {elapsed:.0f} s ({os.cpu_count()} cores; centre samples per second: {rates})")
    rows = {n: {} for n in names}
    steady = {}
    for t in trees:
        s = samples[t.name]
        r = rows[t.name]
        values = [mb for _, mb in t.pss]
        r["first paint"] = "-" if not s else f"{s['first_paint']:.2f} s" if s["first_paint"] is not None else "never"
        r["PSS median"] = f"{statistics.median(values):.0f} MB" if values else "-"
        r["PSS max"] = f"{max(values):.0f} MB" if values else "-"
        total = sum(t.ticks.values())
        r["CPU over the run"] = f"{total / TICKS / elapsed:.2f} cores"
        steady_ticks = total - (t.ticks_at_steady or 0)
        steady[t.name] = steady_ticks / TICKS / max(elapsed - STEADY_FROM, 1)
        r[f"CPU from {STEADY_FROM:.0f} s"] = f"{steady[t.name]:.3f} cores"
        r["its Xvfb's CPU"] = f"{(t.x_ticks - x_start[t.name]) / TICKS / elapsed:.2f} cores" if t.xvfb else "-"
        if not s:
            continue
        found = switches([(ts, rgb(c)) for ts, c in s["samples"]])
        for direction in ("into the clip", "out of the clip"):
            of = [f for f in found if f[0] == direction]
            if of:
                r[f"switches {direction}"] = str(len(of))
                r[f"  black samples {direction}"] = " / ".join(str(f[3]) for f in of)
                r[f"  duration {direction}"] = " / ".join(f"{f[2] * 1000:.0f} ms" for f in of)
            else:
                r[f"switches {direction}"] = "0"
        after_paint = [(ts, rgb(c)) for ts, c in s["samples"] if s["first_paint"] is not None and ts > s["first_paint"]]
        stretches = black_stretches(after_paint)
        r["black centre samples after first paint"] = (
            f"{sum(is_black(c) for _, c in after_paint)} of {len(after_paint)}"
            + "".join(f", {a:.1f}-{b:.1f} s" for a, b in stretches[:3]) + (", ..." if len(stretches) > 3 else ""))
        # Once the clip shows, a clip playing alone must go on showing it, its loop seam included.
        shown = next((i for i, (_, c) in enumerate(after_paint) if is_video(c)), None)
        if t.name == "video" and shown is not None:
            rest = after_paint[shown:]
            r["samples not the clip once it showed"] = f"{sum(not is_video(c) for _, c in rest)} of {len(rest)}"
    keys = list(dict.fromkeys(k for n in names for k in rows[n]))
    label = max(len(k) for k in keys)
    print("| " + " " * label + " | " + " | ".join(f"{n:>{width}}" for n in names) + " |")
    print("|" + "-" * (label + 2) + "|" + "|".join("-" * (width + 1) + ":" for _ in names) + "|")
    for k in keys:
        print(f"| {k:{label}} | " + " | ".join(f"{rows[n].get(k, '-'):>{width}}" for n in names) + " |")


    pss = {t.name: statistics.median([mb for _, mb in t.pss]) for t in trees if t.pss}
    if "player" in steady and "chromium" in steady and steady["chromium"] > 0:
        print(f"\nThe player against Chromium, same playlist, from {STEADY_FROM:.0f} s: CPU "
              f"{steady['player'] / steady['chromium']:.2f} x Chromium's, PSS (median) "
              f"{pss['player'] / pss['chromium']:.2f} x Chromium's")
    if "video" in steady:
        line = f"The clip alone, from {STEADY_FROM:.0f} s: the player {steady['video']:.3f} cores"
        for name, what in (("gst-show", "GStreamer decoding, converting and showing it"),
                           ("gst-decode", "GStreamer decoding it only")):
            if steady.get(name):
                line += f"; {steady['video'] / steady[name]:.2f} x {what} ({steady[name]:.3f})"
        print(line)


if __name__ == "__main__":
    main()
