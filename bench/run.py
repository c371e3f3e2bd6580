#!/usr/bin/env python3
"""The game's figures beside a bare SDL2 program (the floor) measured in the same run.

Every figure comes from the programs' own --stats line (getrusage and /proc/self/status inside
each process); the start is timed from the moment this script starts the process to its first
presented frame on the same monotonic clock. Windowed runs need an X display: without DISPLAY
this script runs itself again under xvfb-run.

  bench/run.py BUILD_DIR   (BENCH_RUNS=5 runs each, BENCH_LONG_FRAMES=30000 for the long play)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SIZES = ["1280x720", "2340x1080"]


def parse(out):
    for line in out.splitlines():
        if line.startswith("stats "):
            return {k: float(v) for k, v in (kv.split("=") for kv in line.split()[1:])}
    raise RuntimeError("no stats line in:\n" + out[-2000:])


def run(cmd):
    start = time.monotonic() * 1000
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=3600)
    if p.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)} ended with {p.returncode}")
    s = parse(p.stdout)
    s["start_ms"] = s["first_present_clock_ms"] - start
    # CPU for each sixtieth of a second the program ran: a frame's share whether or not the
    # program drew it (a program at rest draws nothing and spends nearly nothing).
    s["cpu_ms_per_60th"] = s["cpu_percent"] / 100 * 1000 / 60
    return s


def median(cmd, runs, before=None):
    results = []
    for _ in range(runs):
        if before:
            before()
        results.append(run(cmd))
    return {k: statistics.median(r[k] for r in results) for k in results[0]}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            sys.exit("bench: no DISPLAY and no xvfb-run (apt-get install xvfb)")
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 2560x1440x24", sys.executable] + sys.argv)
    runs = int(os.environ.get("BENCH_RUNS", "5"))
    long_frames = os.environ.get("BENCH_LONG_FRAMES", "30000")
    floor = [os.path.join(build, "bench", "floor")]
    data = tempfile.mkdtemp(prefix="constructor-bench-")
    game = [os.path.join(build, "constructor"), "--stats", "--no-external", "--seed", "1", "--data-dir", data]
    env_note = f"{runs} runs each, medians; DISPLAY={os.environ.get('DISPLAY')}"
    try:
        # First start: the data folder is made, files come into the cache, pictures are kept.
        run(game + ["--size", "1280x720", "--frames", "60"])
        fig = {}
        for size in SIZES:
            fig[f"floor {size}"] = median(floor + ["--size", size, "--frames", "600"], runs)
        fig["floor headless"] = median(floor + ["--headless", "--frames", "600"], runs)
        # At rest the game ticks ten times a second: 80 frames are some eight seconds.
        fig["menu 1280x720"] = median(game + ["--size", "1280x720", "--frames", "80"], runs)
        # The same start without the pictures kept at their drawn size (a first start, or one
        # after the pictures or the window size changed): they decode from their files.
        prepared = os.path.join(data, "prepared-pictures")
        fig["menu cold"] = median(game + ["--size", "1280x720", "--frames", "80"], runs,
                                  before=lambda: shutil.rmtree(prepared, ignore_errors=True))
        run(game + ["--size", "1280x720", "--frames", "60"])  # kept again for the runs below
        fig["menu headless"] = median(game + ["--headless", "--frames", "600"], runs)
        for size in SIZES:
            fig[f"play {size}"] = median(game + ["--autoplay", "--size", size, "--frames", "1800"], runs)
            fig[f"play headless {size}"] = median(game + ["--headless", "--autoplay", "--size", size,
                                                         "--frames", "3600"], runs)
        fig["long play"] = run(game + ["--headless", "--autoplay", "--frames", long_frames])
    finally:
        shutil.rmtree(data, ignore_errors=True)

    f720, f1080 = fig["floor 1280x720"], fig["floor 2340x1080"]
    rows = [
        ("start to the first painted menu, ms", fig["menu 1280x720"]["start_ms"], f720["start_ms"]),
        ("start to the menu, no prepared pictures kept, ms", fig["menu cold"]["start_ms"], f720["start_ms"]),
        ("resident memory on the menu, MiB", fig["menu 1280x720"]["rss_end_mib"], f720["rss_end_mib"]),
        ("resident memory on the menu, no prepared pictures kept, MiB", fig["menu cold"]["rss_end_mib"],
         f720["rss_end_mib"]),
        ("resident memory on the menu headless, MiB", fig["menu headless"]["rss_end_mib"],
         fig["floor headless"]["rss_end_mib"]),
        ("peak resident memory, play 1280x720, MiB", fig["play 1280x720"]["peak_rss_mib"], f720["peak_rss_mib"]),
        (f"peak resident memory, {long_frames} frames of autoplay, MiB", fig["long play"]["peak_rss_mib"],
         fig["floor headless"]["peak_rss_mib"]),
        ("CPU a frame on the idle menu, 1280x720, ms", fig["menu 1280x720"]["cpu_ms_per_60th"],
         f720["cpu_ms_per_60th"]),
        ("CPU a frame in play, 1280x720, ms", fig["play 1280x720"]["cpu_ms_per_60th"], f720["cpu_ms_per_60th"]),
        ("CPU a frame in play, 2340x1080, ms", fig["play 2340x1080"]["cpu_ms_per_60th"], f1080["cpu_ms_per_60th"]),
        ("CPU a frame in play headless, 1280x720, ms", fig["play headless 1280x720"]["cpu_ms_per_frame"],
         fig["floor headless"]["cpu_ms_per_frame"]),
        ("CPU a frame in play headless, 2340x1080, ms", fig["play headless 2340x1080"]["cpu_ms_per_frame"],
         fig["floor headless"]["cpu_ms_per_frame"]),
        ("longest frame in play, 1280x720, ms", fig["play 1280x720"]["longest_frame_ms"], f720["longest_frame_ms"]),
        (f"longest frame, {long_frames} frames of autoplay headless, ms", fig["long play"]["longest_frame_ms"],
         fig["floor headless"]["longest_frame_ms"]),
    ]
    print(f"== the game against a bare SDL2 program ({env_note})")
    print(f"{'figure':<62}{'game':>10}{'floor':>10}{'ratio':>9}")
    for name, g, f in rows:
        ratio = f"{g / f:8.1f}x" if f > 0 else "       -"
        print(f"{name:<62}{g:10.2f}{f:10.2f}{ratio}")
    lp = fig["long play"]
    print(f"long play: resident {lp['rss_warm_mib']:.1f} MiB after warm-up, {lp['rss_max_mib']:.1f} at most, "
          f"{lp['rss_end_mib']:.1f} at the end (frame {int(lp['frames'])}); longest frame at {int(lp['longest_at'])}")


if __name__ == "__main__":
    main()
