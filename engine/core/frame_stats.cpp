/*
 * Gathers the timing, CPU and memory figures of a run in one process-wide state and formats them
 * as a single line. Begin resets that state; after it, FrameStart and FrameEnd bracket a frame.
 * The frame that ends the warm-up stores CPU and wall-clock baselines, and Summary works out the
 * averages against them. The state has no lock, so callers must not enter it from several threads
 * at once.
 */
#include "engine/core/frame_stats.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/core/log.h"

namespace engine {
namespace {

double MonotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// User plus system time of the whole process, all threads together, so it can grow faster than the
// wall clock.
double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// `key` includes its colon; atof skips the padding and stops at the unit, so "VmRSS: 204800 kB"
// gives 200. An unreadable file or an absent key gives 0.
double StatusMiB(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    size_t n = std::strlen(key);
    while (std::getline(f, line))
        if (line.compare(0, n, key) == 0) return std::atof(line.c_str() + n) / 1024.0;  // kB
    return 0;
}

struct StatsState {
    double begin = 0;
    double firstPresent = -1;
    double firstPresentClock = 0;
    uint64_t warmup = 0;
    uint64_t frames = 0;
    uint64_t drawn = 0;        // after the warm-up
    uint64_t counted = 0;      // frames after the warm-up
    double frameStart = 0;
    double longest = 0;
    uint64_t longestFrame = 0;
    double cpuAtWarmup = 0;
    double wallAtWarmup = 0;
    double rssAtWarmup = 0;
    double rssMax = 0;
    std::FILE* presents = nullptr;
    uint64_t partial = 0;  // drawn frames shown only where they changed (after the warm-up)
    double partialPixels = 0;
};
StatsState& S() {
    static StatsState s;
    return s;
}

}  // namespace

void FrameStats::Begin(uint64_t warmup) {
    // The assignment also drops the frame log handle, so LogPresents belongs after Begin.
    S() = StatsState{};
    S().begin = MonotonicMs();
    S().warmup = warmup;
}

void FrameStats::FrameStart() { S().frameStart = MonotonicMs(); }

bool FrameStats::LogPresents(const std::string& path) {
    StatsState& s = S();
    if (s.presents) std::fclose(s.presents);
    s.presents = std::fopen(path.c_str(), "we");
    if (!s.presents) {
        Log::Error("The frame log ", path, " cannot be written: ", std::strerror(errno));
        return false;
    }
    // Kept in memory until exit: a line a frame must not cost a write a frame.
    std::setvbuf(s.presents, nullptr, _IOFBF, 1 << 20);
    // Written after setvbuf, which has to come before the first output on the stream.
    std::fputs("# end_ms due_ms state\n", s.presents);
    return true;
}

double FrameStats::FrameElapsedMs() { return S().frameStart > 0 ? MonotonicMs() - S().frameStart : 0; }

void FrameStats::FrameEnd(bool drawn) {
    StatsState& s = S();
    double now = MonotonicMs();
    ++s.frames;
    if (s.presents) {
        // With a start at 1000 ms the due time is 1016.667: a picture finished at 1020 is "late",
        // while an undrawn frame is "still" however long it took.
        const double due = s.frameStart + 1000.0 / 60.0;
        std::fprintf(s.presents, "%.3f %.3f %s\n", now, due, !drawn ? "still" : now > due ? "late" : "drawn");
    }
    // A loop at rest ticks slowly: warm-up also ends two seconds in.
    if (s.frames < s.warmup && now - s.begin >= 2000) s.warmup = s.frames;
    // This frame sets the baselines and is itself not counted: with a warm-up of 3, frame 4 is the
    // first one counted. An early end just above makes this test succeed in the same call.
    if (s.frames == s.warmup) {
        s.cpuAtWarmup = CpuMs();
        s.wallAtWarmup = now;
        s.rssAtWarmup = ResidentMiB();
        return;
    }
    if (s.frames < s.warmup) return;
    ++s.counted;
    if (drawn) ++s.drawn;
    double spent = now - s.frameStart;
    if (spent > s.longest) {
        s.longest = spent;
        s.longestFrame = s.frames;
    }
    // Sampled, not every frame: reading /proc costs more than a still frame.
    if (s.counted % 600 == 0) s.rssMax = std::max(s.rssMax, ResidentMiB());
}

void FrameStats::MarkPartial(int64_t pixels) {
    StatsState& s = S();
    // `frames` counts ended frames, so a call made during frame 4, before its FrameEnd, sees 3;
    // with a warm-up of 3 it is counted, as that frame will be.
    if (s.frames < s.warmup) return;
    ++s.partial;
    s.partialPixels += static_cast<double>(pixels);
}

void FrameStats::MarkFirstPresent() {
    StatsState& s = S();
    if (s.firstPresent >= 0) return;
    s.firstPresentClock = MonotonicMs();
    s.firstPresent = s.firstPresentClock - s.begin;
    Log::Info("First frame presented ", static_cast<int>(s.firstPresent + 0.5), " ms after start");
}

double FrameStats::FirstPresentMs() { return S().firstPresent; }

double FrameStats::ResidentMiB() { return StatusMiB("VmRSS:"); }
double FrameStats::PeakResidentMiB() { return StatusMiB("VmHWM:"); }

std::string FrameStats::Summary() {
    StatsState& s = S();
    if (s.presents) std::fflush(s.presents);
    double cpu = s.counted ? CpuMs() - s.cpuAtWarmup : 0;
    double wall = s.counted ? MonotonicMs() - s.wallAtWarmup : 0;
    double rss = ResidentMiB();
    char buf[640];
    // Both CPU quotients include the time of still frames: 300 ms over 600 counted frames, 150 of
    // them drawn, gives 0.500 and 2.000. The resident maximum takes in the current reading, as
    // samples lie 600 frames apart.
    std::snprintf(buf, sizeof buf,
                  "stats first_present_ms=%.1f first_present_clock_ms=%.1f frames=%llu counted=%llu drawn=%llu "
                  "cpu_ms_per_frame=%.3f cpu_ms_per_drawn=%.3f cpu_percent=%.2f longest_frame_ms=%.2f "
                  "longest_at=%llu rss_warm_mib=%.1f rss_max_mib=%.1f rss_end_mib=%.1f peak_rss_mib=%.1f "
                  "partial=%llu partial_mpix=%.2f",
                  s.firstPresent, s.firstPresentClock, static_cast<unsigned long long>(s.frames),
                  static_cast<unsigned long long>(s.counted), static_cast<unsigned long long>(s.drawn),
                  s.counted ? cpu / s.counted : 0.0, s.drawn ? cpu / s.drawn : 0.0,
                  wall > 0 ? 100.0 * cpu / wall : 0.0, s.longest, static_cast<unsigned long long>(s.longestFrame),
                  s.rssAtWarmup, std::max(s.rssMax, rss), rss, PeakResidentMiB(),
                  static_cast<unsigned long long>(s.partial), s.partial ? s.partialPixels / s.partial / 1e6 : 0.0);
    return buf;
}

}  // namespace engine
