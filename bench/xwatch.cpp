// Watches the first window that appears on an X screen and tells, from outside the program that
// drew it, when its picture was first there. It follows the window with the DAMAGE extension and
// grabs only what was damaged, through shared memory (a whole 4K grab costs the X server some
// 3 ms, which would slow the program it measures). When the window has not changed for the
// settle time it compares every moment of the history with that settled picture: "first paint"
// is the first moment at which at least 99 % of the window's pixels are as they are at the end.
//
//   xwatch [--settle-ms 500] [--timeout-ms 20000] [--min-side 64] [--max-mib 4096]
//
// It prints "ready" once it listens, then, when done, one line of key=value figures; every time
// is CLOCK_MONOTONIC in milliseconds, so the caller can subtract the moment it started the
// program. Exit status 0 when a window was seen and settled, 1 when it only timed out (the
// figures it has are printed all the same; so does a history
// past --max-mib), 2 when it cannot watch at all.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <sys/ipc.h>
#include <sys/select.h>
#include <sys/shm.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Patch {
    double at;
    int x, y, w, h;
    size_t offset;  // into the pixel store
};

struct Rect {
    int x0, y0, x1, y1;
};

int gXError = 0;
int OnXError(Display*, XErrorEvent* e) {
    gXError = e->error_code;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    double settleMs = 500, timeoutMs = 20000;
    int minSide = 64;
    double maxBytes = 4.0 * (1 << 30);  // what the history may hold
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--settle-ms")) settleMs = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--timeout-ms")) timeoutMs = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--min-side")) minSide = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--max-mib")) maxBytes = std::atof(argv[i + 1]) * (1 << 20);
        else {
            std::fprintf(stderr, "xwatch: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "xwatch: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(OnXError);
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError) || !XShmQueryExtension(dpy)) {
        std::fprintf(stderr, "xwatch: the X server has no DAMAGE or MIT-SHM extension\n");
        return 2;
    }
    const int scr = DefaultScreen(dpy);
    const Window root = RootWindow(dpy, scr);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);
    const double begin = NowMs();
    std::printf("ready\n");
    std::fflush(stdout);

    Window win = 0;
    int ww = 0, wh = 0;
    double mappedAt = -1;
    Damage damage = 0;
    XShmSegmentInfo shm{};
    Visual* visual = DefaultVisual(dpy, scr);
    int depth = DefaultDepth(dpy, scr);
    std::vector<uint32_t> image;   // what the window shows now, as far as the grabs tell
    std::vector<uint32_t> pixels;  // every grab, in order
    std::vector<Patch> patches;
    std::vector<Rect> pending;
    double lastChange = -1, firstDamage = -1;
    bool gone = false, settled = false;
    const int fd = ConnectionNumber(dpy);

    auto grab = [&](double at) {
        Rect b{ww, wh, 0, 0};
        for (const Rect& r : pending) {
            b.x0 = std::min(b.x0, std::max(0, r.x0));
            b.y0 = std::min(b.y0, std::max(0, r.y0));
            b.x1 = std::max(b.x1, std::min(ww, r.x1));
            b.y1 = std::max(b.y1, std::min(wh, r.y1));
        }
        pending.clear();
        if (b.x1 <= b.x0 || b.y1 <= b.y0) return;
        const int w = b.x1 - b.x0, h = b.y1 - b.y0;
        XImage* img = XShmCreateImage(dpy, visual, depth, ZPixmap, shm.shmaddr, &shm, w, h);
        if (!img) return;
        gXError = 0;
        const bool ok = XShmGetImage(dpy, win, img, b.x0, b.y0, AllPlanes) && gXError == 0;
        if (ok) {
            Patch p{at, b.x0, b.y0, w, h, pixels.size()};
            pixels.resize(pixels.size() + static_cast<size_t>(w) * h);
            bool changed = false;
            for (int y = 0; y < h; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(img->data + static_cast<size_t>(y) * img->bytes_per_line);
                uint32_t* out = pixels.data() + p.offset + static_cast<size_t>(y) * w;
                uint32_t* now = image.data() + static_cast<size_t>(b.y0 + y) * ww + b.x0;
                for (int x = 0; x < w; ++x) {
                    const uint32_t v = row[x] & 0x00FFFFFFu;
                    changed |= now[x] != v;
                    out[x] = now[x] = v;
                }
            }
            // The same pixels drawn again (a program that presents every frame) change nothing.
            if (changed) {
                patches.push_back(p);
                lastChange = at;
            } else {
                pixels.resize(p.offset);
            }
        }
        img->data = nullptr;
        XDestroyImage(img);
    };

    while (!settled && !gone) {
        const double now = NowMs();
        if (now - begin > timeoutMs || pixels.size() * 4 > maxBytes) break;
        if (lastChange >= 0 && now - lastChange >= settleMs) {
            settled = true;
            break;
        }
        if (!XPending(dpy)) {
            if (!pending.empty()) {
                grab(NowMs());
                continue;
            }
            double wait = timeoutMs - (now - begin);
            if (lastChange >= 0) wait = std::min(wait, settleMs - (now - lastChange));
            timeval tv{};
            tv.tv_sec = static_cast<long>(wait / 1000);
            tv.tv_usec = static_cast<long>((wait - tv.tv_sec * 1000.0) * 1000);
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            select(fd + 1, &set, nullptr, nullptr, &tv);
            continue;
        }
        XEvent e;
        XNextEvent(dpy, &e);
        const double at = NowMs();
        if (e.type == MapNotify && !win) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(dpy, e.xmap.window, &a) || a.c_class != InputOutput || a.override_redirect ||
                a.width < minSide || a.height < minSide)
                continue;
            win = e.xmap.window;
            mappedAt = at;
            // Room for the largest the window can be: the screen.
            ww = a.width;
            wh = a.height;
            const int sw = DisplayWidth(dpy, scr), sh = DisplayHeight(dpy, scr);
            shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(std::max(sw, ww)) * std::max(sh, wh) * 4,
                               IPC_CREAT | 0600);
            shm.shmaddr = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
            shm.readOnly = False;
            XShmAttach(dpy, &shm);
            shmctl(shm.shmid, IPC_RMID, nullptr);  // gone once both sides detach
            image.assign(static_cast<size_t>(ww) * wh, 0);
            damage = XDamageCreate(dpy, win, XDamageReportRawRectangles);
            // What it may have drawn before the damage object existed.
            pending.push_back({0, 0, ww, wh});
            XSync(dpy, False);
        } else if (win && e.type == damageEvent + XDamageNotify) {
            const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
            if (firstDamage < 0) firstDamage = at;
            pending.push_back({d.area.x, d.area.y, d.area.x + d.area.width, d.area.y + d.area.height});
        } else if (win && e.type == DestroyNotify && e.xdestroywindow.window == win) {
            gone = true;
        }
    }
    if (!pending.empty() && !gone) grab(NowMs());

    // Replay the grabs against the settled picture.
    double firstPaint = -1, ninety = -1;
    if (!patches.empty()) {
        const std::vector<uint32_t>& last = image;
        std::vector<uint32_t> replay(last.size(), 0);
        size_t matched = 0;
        for (size_t i = 0; i < last.size(); ++i) matched += replay[i] == last[i];
        const size_t total = last.size();
        for (const Patch& p : patches) {
            for (int y = 0; y < p.h; ++y) {
                const size_t at = static_cast<size_t>(p.y + y) * ww + p.x;
                const uint32_t* in = pixels.data() + p.offset + static_cast<size_t>(y) * p.w;
                for (int x = 0; x < p.w; ++x) {
                    const bool before = replay[at + x] == last[at + x];
                    replay[at + x] = in[x];
                    const bool after = in[x] == last[at + x];
                    matched += after;
                    matched -= before;
                }
            }
            if (ninety < 0 && matched * 10 >= total * 9) ninety = p.at;
            if (firstPaint < 0 && matched * 100 >= total * 99) firstPaint = p.at;
        }
    }
    size_t grabbedPixels = pixels.size();
    std::printf("watch mapped_ms=%.2f first_damage_ms=%.2f first_paint90_ms=%.2f first_paint_ms=%.2f "
                "settled_ms=%.2f grabs=%zu grabbed_pixels=%zu window=%dx%d settled=%d\n",
                mappedAt, firstDamage, ninety, firstPaint, lastChange, patches.size(), grabbedPixels, ww, wh,
                settled ? 1 : 0);
    std::fflush(stdout);
    if (damage && !gone) XDamageDestroy(dpy, damage);
    if (shm.shmaddr) {
        XShmDetach(dpy, &shm);
        shmdt(shm.shmaddr);
    }
    XCloseDisplay(dpy);
    return settled ? 0 : 1;
}
