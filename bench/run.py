#!/usr/bin/env python3
"""The game's figures beside a bare SDL2 program (the floor), interleaved run by run.

  bench/run.py BUILD_DIR

For each window size (1280x720, 2560x1440 and 3840x2160) the script starts an Xvfb screen of that
size of its own, then runs the floor and the game in turn (floor, game, floor, game ...), BENCH_RUNS
times each (7), and reports every figure as the median of the per-run ratios game / floor:

- start: time zero is taken here just before the program is started, on CLOCK_MONOTONIC; the first
  paint is read from the screen by bench/xwatch (the DAMAGE extension, grabs of the damaged parts
  only): the first moment at which 99 % of the window's pixels are as they are once the window has
  not changed for 500 ms. Each program's own report of its first present stands beside it. A first
  start runs on an empty data folder, a warm start on the folder of an earlier run.
- memory on the menu: resident size (VmRSS) and proportional size (Pss, smaps_rollup) read from
  /proc BENCH_MENU_WAIT (1.5) seconds after the window settled, the menu at rest.
- play: the same seeded autoplay (--start-scene GameScene --pack ships --item 0 --autoplay --seed N
  --frames BENCH_PLAY_FRAMES) for the game and the same wall time for the floor: CPU as percent of a
  core from the kernel's accounting of the finished process, peak resident size (VmHWM) and the
  largest Pss sampled from /proc, and the pacing from the per-frame log both programs write
  (the 50th, 99th and 99.9th percentile of the gaps between presents of frames that are not still,
  and the longest late frame).
- peak over BENCH_PEAK_FRAMES (9000: 2.5 minutes) of windowed play, and over BENCH_LONG_FRAMES
  (30000) headless frames, once per size.

BENCH_CPUS=2,3,4,5 pins the X server and the screen reader to the first processor and the programs
to the others; without it nothing is pinned. BENCH_SIZES=1280x720,... picks the sizes. No root is
needed. Speed figures live here and nowhere else.
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SIZES = os.environ.get("BENCH_SIZES", "1280x720,2560x1440,3840x2160").split(",")
RUNS = int(os.environ.get("BENCH_RUNS", "7"))
PLAY_FRAMES = int(os.environ.get("BENCH_PLAY_FRAMES", "1800"))
PEAK_FRAMES = int(os.environ.get("BENCH_PEAK_FRAMES", "9000"))
LONG_FRAMES = int(os.environ.get("BENCH_LONG_FRAMES", "30000"))
SEED = os.environ.get("BENCH_SEED", "7")
MENU_WAIT = float(os.environ.get("BENCH_MENU_WAIT", "1.5"))  # seconds after the window settled
CPUS = [int(c) for c in os.environ.get("BENCH_CPUS", "").split(",") if c.strip()]
PLAY = ["--start-scene", "GameScene", "--pack", "ships", "--item", "0", "--autoplay", "--seed", SEED]
FRAME_MS = 1000.0 / 60.0


def now_ms():
    return time.monotonic() * 1000.0


def pin(cpus):
    if not cpus:
        return None
    return lambda: os.sched_setaffinity(0, cpus)


def server_cpus():
    return CPUS[:1]


def program_cpus():
    return CPUS[1:] if len(CPUS) > 1 else CPUS


def stats_line(text):
    for line in text.splitlines():
        if line.startswith("stats "):
            return {k: float(v) for k, v in (kv.split("=", 1) for kv in line.split()[1:])}
    return {}


def watch_line(text):
    for line in text.splitlines():
        if line.startswith("watch "):
            return {k: float(v) if k != "window" else v for k, v in (kv.split("=", 1) for kv in line.split()[1:])}
    return {}


def proc_kib(pid, name, key):
    try:
        with open(f"/proc/{pid}/{name}") as f:
            for line in f:
                if line.startswith(key):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class Screen:
    """An Xvfb screen of one size, for one size's runs."""

    def __init__(self, size):
        self.size = size
        for n in range(90, 190):
            if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
                self.display = f":{n}"
                break
        else:
            sys.exit("bench: no free X display number")
        w, h = size.split("x")
        self.proc = subprocess.Popen(["Xvfb", self.display, "-screen", "0", f"{w}x{h}x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     preexec_fn=pin(server_cpus()))
        deadline = time.monotonic() + 10
        while not os.path.exists(f"/tmp/.X11-unix/X{self.display[1:]}"):
            if time.monotonic() > deadline or self.proc.poll() is not None:
                sys.exit(f"bench: Xvfb {self.display} did not start")
            time.sleep(0.05)
        time.sleep(0.2)
        self.env = dict(os.environ, DISPLAY=self.display)

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def start_run(screen, build, cmd, settle_then=None):
    """Starts `cmd` on the screen with a watcher; returns its figures once the window settled."""
    watcher = subprocess.Popen([os.path.join(build, "bench", "xwatch")], env=screen.env, text=True,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, preexec_fn=pin(server_cpus()))
    if watcher.stdout.readline().strip() != "ready":
        raise RuntimeError("xwatch did not start")
    t0 = now_ms()
    p = subprocess.Popen(cmd, env=screen.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                         preexec_fn=pin(program_cpus()))
    w = watch_line(watcher.communicate(timeout=60)[0])
    fig = {}
    if p.poll() is None:
        # At rest on its first screen (a program lets go of what it needs no more once its
        # screen has been still for a moment): what it holds there.
        time.sleep(MENU_WAIT)
        fig["rss_mib"] = proc_kib(p.pid, "status", "VmRSS:") / 1024
        fig["pss_mib"] = proc_kib(p.pid, "smaps_rollup", "Pss:") / 1024
        p.send_signal(signal.SIGTERM)
    out, _ = p.communicate(timeout=60)
    s = stats_line(out)
    if not w or w.get("first_paint_ms", -1) < 0:
        raise RuntimeError(f"no first paint seen for {' '.join(cmd)}: {w}")
    fig["paint_ms"] = w["first_paint_ms"] - t0
    fig["settled_ms"] = w["settled_ms"] - t0
    fig["self_ms"] = s["first_present_clock_ms"] - t0 if s.get("first_present_clock_ms", 0) > 0 else -1
    return fig


def gaps(log):
    """Gaps between presents of frames that are not still, and the longest late frame."""
    out, longest_late, prev, late_count = [], 0.0, None, 0
    try:
        lines = open(log).read().splitlines()
    except OSError:
        return [], 0.0, 0
    shown = False  # the frames before the first present are the start, measured on their own
    for line in lines:
        if line.startswith("#"):
            continue
        end, due, state = line.split()
        end, due = float(end), float(due)
        if not shown:
            shown = state != "still"
            prev = end if shown else None
            continue
        if state == "still":
            prev = None
            continue
        if prev is not None:
            out.append(end - prev)
        prev = end
        if state == "late":
            late_count += 1
            longest_late = max(longest_late, end - (due - FRAME_MS))
    return out, longest_late, late_count


def percentile(values, q):
    if not values:
        return 0.0
    v = sorted(values)
    return v[min(len(v) - 1, int(round(q / 100.0 * (len(v) - 1))))]


def play_run(env, cmd, log):
    """Runs to its end; CPU from the kernel's accounting, memory sampled from /proc."""
    t0 = now_ms()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                         preexec_fn=pin(program_cpus()))
    hwm, pss = 0, 0
    while p.poll() is None:
        hwm = max(hwm, proc_kib(p.pid, "status", "VmHWM:"))
        pss = max(pss, proc_kib(p.pid, "smaps_rollup", "Pss:"))
        time.sleep(0.25)
    out = p.stdout.read()
    wall = now_ms() - t0
    s = stats_line(out)
    if p.returncode != 0 or not s:
        raise RuntimeError(f"{' '.join(cmd)} ended with {p.returncode}")
    g, late, late_count = gaps(log)
    return {"wall_ms": wall, "cpu": None, "hwm_mib": max(hwm / 1024, s.get("peak_rss_mib", 0)), "pss_mib": pss / 1024,
            "p50": percentile(g, 50), "p99": percentile(g, 99), "p999": percentile(g, 99.9), "late_max": late,
            "late_count": late_count, "stats": s}


def timed_play(env, cmd, log):
    """play_run with the CPU time of the finished process (user + system) as percent of its wall time."""
    before = os.times()
    r = play_run(env, cmd, log)
    after = os.times()
    cpu_s = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    r["cpu"] = 100.0 * cpu_s * 1000.0 / r["wall_ms"]
    return r


def med(runs, key):
    vals = [r[key] for r in runs if r.get(key) is not None and r[key] >= 0]
    return statistics.median(vals) if vals else float("nan")


def ratio(pairs, key):
    vals = [g[key] / f[key] for f, g in pairs if f.get(key) and f[key] > 0 and g.get(key) is not None]
    return statistics.median(vals) if vals else float("nan")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    for tool in ("Xvfb",):
        if not shutil.which(tool):
            sys.exit(f"bench: {tool} is missing (apt-get install xvfb)")
    floor = os.path.join(build, "bench", "floor")
    game = os.path.join(build, "constructor")
    scratch = tempfile.mkdtemp(prefix="constructor-bench-")
    report = []
    print(f"bench: {RUNS} runs each, interleaved floor/game; play {PLAY_FRAMES} frames, peak {PEAK_FRAMES}, "
          f"headless {LONG_FRAMES}; cpus {CPUS or 'not pinned'}", flush=True)
    try:
        for size in SIZES:
            w, h = (int(v) for v in size.split("x"))
            screen_mib = w * h * 4 / (1 << 20)
            screen = Screen(size)
            try:
                def game_cmd(data, *extra):
                    return [game, "--stats", "--no-external", "--size", size, "--data-dir", data, *extra]

                warm = os.path.join(scratch, f"warm-{size}")
                os.makedirs(warm)
                start_run(screen, build, game_cmd(warm))  # makes the warm folder
                starts = []
                for i in range(RUNS):
                    fa = start_run(screen, build, [floor, "--size", size, "--seconds", "30"])
                    first = os.path.join(scratch, f"first-{size}-{i}")
                    os.makedirs(first)
                    gf = start_run(screen, build, game_cmd(first))
                    fb = start_run(screen, build, [floor, "--size", size, "--seconds", "30"])
                    gw = start_run(screen, build, game_cmd(warm))
                    starts.append((fa, gf, fb, gw))
                    shutil.rmtree(first, ignore_errors=True)
                    print(f"  {size} start {i + 1}/{RUNS}: floor {fa['paint_ms']:.0f}, first {gf['paint_ms']:.0f}, "
                          f"floor {fb['paint_ms']:.0f}, warm {gw['paint_ms']:.0f} ms", flush=True)
                first_pairs = [(fa, gf) for fa, gf, _, _ in starts]
                warm_pairs = [(fb, gw) for _, _, fb, gw in starts]
                floors = [fa for fa, _, _, _ in starts] + [fb for _, _, fb, _ in starts]

                plays = []
                for i in range(RUNS):
                    glog = os.path.join(warm, "presents.log")
                    g = timed_play(screen.env, game_cmd(warm, *PLAY, "--frames", str(PLAY_FRAMES)), glog)
                    flog = os.path.join(scratch, "floor-presents.log")
                    f = timed_play(screen.env, [floor, "--size", size, "--seconds", f"{g['wall_ms'] / 1000:.2f}",
                                                "--present-log", flog], flog)
                    plays.append((f, g))
                    print(f"  {size} play {i + 1}/{RUNS}: floor {f['cpu']:.2f} %, game {g['cpu']:.2f} % of a core; "
                          f"game p99.9 gap {g['p999']:.1f} ms", flush=True)
                glog = os.path.join(warm, "presents.log")
                peak_g = timed_play(screen.env, game_cmd(warm, *PLAY, "--frames", str(PEAK_FRAMES)), glog)
                peak_f = timed_play(screen.env, [floor, "--size", size, "--seconds", f"{peak_g['wall_ms'] / 1000:.2f}"],
                                    os.devnull)
                head_data = os.path.join(scratch, f"headless-{size}")
                os.makedirs(head_data)
                long_g = timed_play(os.environ, [game, "--stats", "--headless", "--size", size, "--data-dir", head_data,
                                                 "--autoplay", "--seed", SEED, "--frames", str(LONG_FRAMES)],
                                    os.path.join(head_data, "presents.log"))
                long_f = timed_play(os.environ, [floor, "--headless", "--size", size, "--frames", "600"], os.devnull)
            finally:
                screen.close()

            fr = med(floors, "rss_mib")
            rows = [
                ("warm start, first paint from the screen, ms", med([g for _, g in warm_pairs], "paint_ms"),
                 med([f for f, _ in warm_pairs], "paint_ms"), ratio(warm_pairs, "paint_ms"), "<= 2x",
                 ratio(warm_pairs, "paint_ms") <= 2),
                ("  the programs' own report, ms", med([g for _, g in warm_pairs], "self_ms"),
                 med([f for f, _ in warm_pairs], "self_ms"), ratio(warm_pairs, "self_ms"), "", None),
                ("first start (empty data folder), first paint, ms", med([g for _, g in first_pairs], "paint_ms"),
                 med([f for f, _ in first_pairs], "paint_ms"), ratio(first_pairs, "paint_ms"), "<= 3x",
                 ratio(first_pairs, "paint_ms") <= 3),
                ("  the programs' own report, ms", med([g for _, g in first_pairs], "self_ms"),
                 med([f for f, _ in first_pairs], "self_ms"), ratio(first_pairs, "self_ms"), "", None),
                ("resident on the menu (warm), MiB", med([g for _, g in warm_pairs], "rss_mib"), fr,
                 ratio(warm_pairs, "rss_mib"), f"<= floor + 26 + {screen_mib:.1f}",
                 med([g for _, g in warm_pairs], "rss_mib") <= fr + 26 + screen_mib),
                ("  proportional (Pss), MiB", med([g for _, g in warm_pairs], "pss_mib"), med(floors, "pss_mib"),
                 ratio(warm_pairs, "pss_mib"), "", None),
                ("resident on the menu (first start), MiB", med([g for _, g in first_pairs], "rss_mib"), fr,
                 ratio(first_pairs, "rss_mib"), f"<= floor + 26 + {screen_mib:.1f}",
                 med([g for _, g in first_pairs], "rss_mib") <= fr + 26 + screen_mib),
                ("CPU over the seeded autoplay, % of a core", med([g for _, g in plays], "cpu"),
                 med([f for f, _ in plays], "cpu"), ratio(plays, "cpu"), "<= 2x", ratio(plays, "cpu") <= 2),
                ("peak resident in play (VmHWM), MiB", med([g for _, g in plays], "hwm_mib"),
                 med([f for f, _ in plays], "hwm_mib"), ratio(plays, "hwm_mib"), "", None),
                ("  largest Pss sampled, MiB", med([g for _, g in plays], "pss_mib"), med([f for f, _ in plays], "pss_mib"),
                 ratio(plays, "pss_mib"), "", None),
                ("gaps between presents, p50, ms", med([g for _, g in plays], "p50"), med([f for f, _ in plays], "p50"),
                 ratio(plays, "p50"), "", None),
                ("gaps between presents, p99, ms", med([g for _, g in plays], "p99"), med([f for f, _ in plays], "p99"),
                 ratio(plays, "p99"), "", None),
                ("gaps between presents, p99.9, ms", med([g for _, g in plays], "p999"),
                 med([f for f, _ in plays], "p999"), ratio(plays, "p999"), "<= 25 ms",
                 med([g for _, g in plays], "p999") <= 25),
                ("longest late frame, ms", max(g["late_max"] for _, g in plays), max(f["late_max"] for f, _ in plays),
                 float("nan"), f"<= {2 * FRAME_MS:.1f} ms", max(g["late_max"] for _, g in plays) <= 2 * FRAME_MS),
                (f"peak resident, {PEAK_FRAMES} frames in a window, MiB", peak_g["hwm_mib"], peak_f["hwm_mib"],
                 peak_g["hwm_mib"] / peak_f["hwm_mib"], f"<= floor + 46 + {screen_mib:.1f}",
                 peak_g["hwm_mib"] <= peak_f["hwm_mib"] + 46 + screen_mib),
                (f"peak resident, {LONG_FRAMES} headless frames, MiB", long_g["hwm_mib"], long_f["hwm_mib"],
                 long_g["hwm_mib"] / long_f["hwm_mib"], f"<= floor + 46 + {screen_mib:.1f}",
                 long_g["hwm_mib"] <= long_f["hwm_mib"] + 46 + screen_mib),
            ]
            report.append((size, rows))
            print_size(size, rows)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("\n== summary")
    for size, rows in report:
        print_size(size, rows)


def print_size(size, rows):
    print(f"\n== {size}: the game against a bare SDL2 program ({RUNS} runs each, medians; ratio = median of per-run ratios)")
    print(f"{'figure':<52}{'game':>9}{'floor':>9}{'ratio':>8}  {'goal':<26}met")
    for name, g, f, r, goal, met in rows:
        rs = f"{r:7.2f}x" if r == r else "       -"
        ms = "" if met is None else ("yes" if met else "NO")
        print(f"{name:<52}{g:9.1f}{f:9.1f}{rs}  {goal:<26}{ms}")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
