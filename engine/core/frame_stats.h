#pragma once
// Figures of a run, for the benchmarks and the log: when the first picture reached the screen,
// CPU spent per drawn frame, the longest frame and the memory in use. They are taken on the
// real clock and the process's own rusage, whatever clock the game runs on.

#include <cstdint>
#include <string>

namespace engine {

class FrameStats {
public:
    // Frames before `warmup`, or the first two seconds if they end sooner (start-up and the
    // first scene), are left out of the per-frame figures, so they describe the steady state.
    static void Begin(uint64_t warmup);
    static void FrameStart();
    // `drawn`: the frame rasterised and presented a new picture (false when it was skipped
    // because nothing changed or nobody sees the window).
    static void FrameEnd(bool drawn);
    static void MarkFirstPresent();
    // The frame was drawn and shown only where it changed, over this many pixels.
    static void MarkPartial(int64_t pixels);
    // Writes a line for every frame from now on, for the benchmark's pacing figures: the
    // frame's end and due time (its start plus a sixtieth of a second), ms on CLOCK_MONOTONIC,
    // and whether it presented in time ("drawn"), presented after its due time ("late") or
    // showed nothing new ("still"). False when the file cannot be written.
    static bool LogPresents(const std::string& path);
    // Milliseconds since this frame's FrameStart (0 when frames are not timed).
    static double FrameElapsedMs();
    // One line of key=value figures (ms, MiB, %).
    static std::string Summary();
    // Milliseconds since Begin; the first present, or -1 before it.
    static double FirstPresentMs();
    // Resident and peak resident memory of the process, MiB (0 where /proc is missing).
    static double ResidentMiB();
    static double PeakResidentMiB();
};

}  // namespace engine
