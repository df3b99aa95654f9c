#!/usr/bin/env python3
"""Reads the centre samples of the screens of one bench/sync run and prints how far apart they changed.

    analyse.py FROM_SECONDS UNTIL_SECONDS SAMPLES_0.json SAMPLES_1.json ... [--restart-at SECONDS --restarted INDEX]

Each file is what bench/report/sampler.py writes: [seconds from T0, 0xRRGGBB] pairs. The playlist's
pictures have a coloured square at the centre with blue below 64; its videos a square whose red and green
count the frame (16 levels each, frame = red level + 16 * green level; the second video counts from 128)
and whose blue is 248. Every sample is classed (a picture by its nearest colour, a video and its frame,
black, or in between), runs of one class of 60 ms or more make the screen's states, and the change between two states is
placed where the channel that changes most is halfway between them (the cross-fade is linear). Each change
of the first screen is paired with the same change of every other screen within 2 s: the spread of one
switch is the latest screen's moment less the earliest's. While two screens play the same video, the
moments each first showed a frame are compared too (frame for frame).
"""
import json
import statistics
import sys

PICTURES = {"p1": (224, 32, 32), "p2": (32, 224, 32), "p3": (224, 224, 32), "p4": (224, 128, 32)}
# A state lasts at least this long: the colours a cross-fade passes through can look like another
# state (the blend of a video's square and a picture reads as another video) for a few milliseconds.
MIN_STATE_SECONDS = 0.06


def rgb(value):
    return (value >> 16) & 255, (value >> 8) & 255, value & 255


def classify(colour):
    r, g, b = colour
    if max(colour) < 24:
        return "black", None
    if b >= 210:
        frame = round((r - 8) / 16) + 16 * round((g - 8) / 16)
        return ("v2" if frame >= 128 else "v1"), frame
    if b < 64:
        name, distance = min(((n, sum((a - c) ** 2 for a, c in zip(colour, ref))) for n, ref in PICTURES.items()),
                             key=lambda item: item[1])
        if distance < 24 ** 2 * 3:
            return name, None
    return None, None


def states(samples):
    """Runs of one class lasting MIN_STATE_SECONDS or more: [label, first index, last index]."""
    runs, current = [], None
    for index, (_, value) in enumerate(samples):
        label, _ = classify(rgb(value))
        if label is None:
            current = None
            continue
        if current and current[0] == label and current[2] == index - 1:
            current[2] = index
        else:
            current = [label, index, index]
            runs.append(current)
    return [run for run in runs if samples[run[2]][0] - samples[run[1]][0] >= MIN_STATE_SECONDS]


def merged(runs):
    out = []
    for run in runs:
        if out and out[-1][0] == run[0]:
            out[-1][2] = run[2]
        else:
            out.append(list(run))
    return out


def switches(samples):
    """[(moment, from, to)] for each change between two states."""
    runs = merged(states(samples))
    result = []
    for before, after in zip(runs, runs[1:]):
        if "black" in (before[0], after[0]):
            result.append((samples[after[1]][0], before[0], after[0]))
            continue
        old = [rgb(samples[i][1]) for i in range(max(before[1], before[2] - 2), before[2] + 1)]
        new = [rgb(samples[i][1]) for i in range(after[1], min(after[2], after[1] + 2) + 1)]
        old_mean = [sum(c[k] for c in old) / len(old) for k in range(3)]
        new_mean = [sum(c[k] for c in new) / len(new) for k in range(3)]
        channel = max(range(3), key=lambda k: abs(new_mean[k] - old_mean[k]))
        span = new_mean[channel] - old_mean[channel]
        moment = samples[after[1]][0]
        previous = None
        for i in range(before[2], after[1] + 1):
            fraction = (rgb(samples[i][1])[channel] - old_mean[channel]) / span if span else 1.0
            if fraction >= 0.5:
                if previous is None:
                    moment = samples[i][0]
                else:
                    t0, f0 = previous
                    moment = t0 + (samples[i][0] - t0) * (0.5 - f0) / max(fraction - f0, 1e-9)
                break
            previous = (samples[i][0], fraction)
        result.append((moment, before[0], after[0]))
    return result


def frame_moments(samples):
    """[(moment, label, frame)] for each frame a screen showed first (its first sample)."""
    out, last = [], None
    for t, value in samples:
        label, frame = classify(rgb(value))
        if frame is None:
            last = None
            continue
        if (label, frame) != last:
            out.append((t, label, frame))
            last = (label, frame)
    return out


def figures(values):
    values = sorted(abs(v) for v in values)
    if not values:
        return "none"
    p95 = values[min(len(values) - 1, int(round(0.95 * (len(values) - 1))))]
    return (f"median {statistics.median(values) * 1000:.1f} ms, p95 {p95 * 1000:.1f} ms, "
            f"worst {values[-1] * 1000:.1f} ms over {len(values)}")


def main():
    args = sys.argv[1:]
    restart_at = restarted = None
    if "--restart-at" in args:
        i = args.index("--restart-at")
        restart_at = float(args[i + 1])
        del args[i:i + 2]
    if "--restarted" in args:
        i = args.index("--restarted")
        restarted = int(args[i + 1])
        del args[i:i + 2]
    start, until = float(args[0]), float(args[1])
    screens = []
    for path in args[2:]:
        with open(path) as f:
            screens.append([s for s in json.load(f)["samples"]])
    changes = [switches(samples) for samples in screens]

    spreads = {"picture": [], "video": []}
    missed = 0
    counted = []
    for moment, before, after in changes[0]:
        if not start <= moment <= until or "black" in (before, after):
            continue
        moments = [moment]
        for other in changes[1:]:
            near = [m for m, b, a in other if (b, a) == (before, after) and abs(m - moment) < 2.0]
            if not near:
                break
            moments.append(min(near, key=lambda m: abs(m - moment)))
        if len(moments) < len(changes):
            missed += 1
            continue
        kind = "picture" if before.startswith("p") and after.startswith("p") else "video"
        spread = max(moments) - min(moments)
        spreads[kind].append(spread)
        counted.append((moment, before, after, [m - moment for m in moments[1:]]))
    print(f"[sync] switches from {start:.0f} s to {until:.0f} s, {len(changes)} screens "
          f"({sum(len(v) for v in spreads.values())} seen on every screen, {missed} not)")
    print(f"[sync]   pictures (picture to picture): {figures(spreads['picture'])}")
    print(f"[sync]   video (into or out of a video): {figures(spreads['video'])}")
    print(f"[sync]   all: {figures(spreads['picture'] + spreads['video'])}")
    if counted:
        worst = max(counted, key=lambda c: max(abs(d) for d in c[3]))
        print(f"[sync]   the worst: {worst[1]} to {worst[2]} at {worst[0]:.1f} s")

    # Frame for frame: the moment each screen first showed a frame of the same video, near each other.
    frames = [frame_moments(samples) for samples in screens]
    offsets = []
    for t, label, frame in frames[0]:
        if not start <= t <= until:
            continue
        for other in frames[1:]:
            near = [m for m, l, f in other if l == label and f == frame and abs(m - t) < 0.5]
            if near:
                offsets.append(min(near, key=lambda m: abs(m - t)) - t)
    print(f"[sync]   video frames, first shown: {figures(offsets)}")

    if restart_at is not None and restarted is not None:
        # The first state the restarted screen shows, and what the first screen showed then.
        after = [c for c in changes[restarted] if c[0] > restart_at and c[1] == "black"]
        if after:
            moment, _, label = after[0]
            reference = [s for s in states(screens[0]) if screens[0][s[1]][0] <= moment + 0.3]
            shown = reference[-1][0] if reference else "?"
            print(f"[sync] restarted screen {restarted}: dark from {restart_at:.1f} s, first picture at "
                  f"{moment:.1f} s: {label} (screen 0 showed {shown} then)")
            later = [c for c in counted if c[0] > moment]
            worst = max((max(abs(d) for d in c[3]) for c in later), default=0.0)
            print(f"[sync] after it joined: {len(later)} switches, worst {worst * 1000:.1f} ms apart")
        else:
            print(f"[sync] restarted screen {restarted}: never came back after {restart_at:.1f} s")


if __name__ == "__main__":
    main()
