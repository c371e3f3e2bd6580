#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/data/json_value.h"
#include "engine/core/log.h"
#include "engine/data/resource_store.h"
#include "engine/render/render_device.h"
#include "engine/render/screen.h"
#include "engine/render/soft_blit.h"

namespace engine {

namespace {
// Every texture alive (main thread only), for ReleaseIdle. Never destroyed: textures that
// other statics hold (the resource store's cache) go after it at exit.
std::unordered_set<const Texture*>& LiveTextures() {
    static auto* live = new std::unordered_set<const Texture*>;
    return *live;
}

// Textures waiting for their picture at its own size (main thread only).
std::vector<const Texture*>& PendingFull() {
    static auto* pending = new std::vector<const Texture*>;
    return *pending;
}
}  // namespace

// A texture made from ready pixels has no decode function, so ReleaseImage and ReleaseIdle leave
// it alone: its pixels could not be made again.
Texture::Texture(Bitmap image, std::string name)
    : _image(std::move(image)), _width(_image.width), _height(_image.height), _pictureW(_width),
      _pictureH(_height), _name(std::move(name)) {
    LiveTextures().insert(this);
}

// The size is what the caller promises before anything is decoded. If the full picture turns out
// different, Take logs a warning and these numbers stay.
Texture::Texture(int width, int height, std::function<std::optional<Bitmap>()> decode, std::string name)
    : _decode(std::move(decode)), _width(width), _height(height), _pictureW(width), _pictureH(height),
      _name(std::move(name)) {
    LiveTextures().insert(this);
}

DecodeQueue::DecodeQueue(int workers) {
    for (int i = 0; i < std::max(workers, 1); ++i) _workers.emplace_back([this] { Work(); });
}

DecodeQueue::~DecodeQueue() {
    {
        // Jobs still queued are dropped. A job already running is finished first, because its
        // worker looks at _stop only when it is back at the wait, and join waits for that.
        std::lock_guard lock(_mutex);
        _stop = true;
        _jobs.clear();
    }
    _wake.notify_all();
    for (auto& t : _workers) t.join();
}

// Turns an exception into an empty result. On a worker an exception leaving the thread would end
// the program, and Take also runs jobs through here on its caller's thread.
std::optional<Bitmap> DecodeQueue::Run(const Job& job) {
    try {
        return job();
    } catch (const std::exception& e) {
        Log::Error("A picture decode failed: ", e.what());
        return std::nullopt;
    }
}

void DecodeQueue::Work() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stop || !_jobs.empty(); });
        if (_stop) return;
        auto [ticket, job] = std::move(_jobs.front());
        _jobs.pop_front();
        // Entered before the lock is let go, so a ticket is always found as queued, running or
        // finished, and Take does not mistake a job under way for an unknown one.
        _running.insert(ticket);
        lock.unlock();
        std::optional<Bitmap> result = Run(job);
        // Frees what the job captured while the lock is still open, so other threads do not wait
        // for it.
        job = nullptr;
        lock.lock();
        _running.erase(ticket);
        // erase returns 1 when Cancel marked this ticket during the run, and the result is then
        // dropped. A failed decode is stored too, as an empty result, so whoever waits for it is
        // released.
        if (_cancelled.erase(ticket) == 0) _results.emplace(ticket, std::move(result));
        // Waiters look for different tickets, or for an idle queue, so all of them have to check
        // again.
        _done.notify_all();
    }
}

// Each request gets a new number from a rising count. Textures store 0 for no request.
uint64_t DecodeQueue::Submit(Job job) {
    uint64_t ticket;
    {
        std::lock_guard lock(_mutex);
        ticket = ++_next;
        _jobs.emplace_back(ticket, std::move(job));
    }
    _wake.notify_one();
    return ticket;
}

// A failed decode counts as finished. Once Take has removed the result, the answer is false again.
bool DecodeQueue::Finished(uint64_t ticket) {
    std::lock_guard lock(_mutex);
    return _results.count(ticket) > 0;
}

std::optional<Bitmap> DecodeQueue::Take(uint64_t ticket) {
    std::unique_lock lock(_mutex);
    // A job no worker has begun is pulled out and run on the calling thread, with the lock open.
    // With tickets 7, 8 and 9 queued, Take(9) runs 9 at once and does not wait for 7 and 8.
    for (auto it = _jobs.begin(); it != _jobs.end(); ++it)
        if (it->first == ticket) {
            Job job = std::move(it->second);
            _jobs.erase(it);
            lock.unlock();
            return Run(job);
        }
    // The second condition ends the wait for a ticket that is neither running nor finished;
    // without it an unknown or already taken ticket would wait forever.
    _done.wait(lock, [&] { return _results.count(ticket) > 0 || _running.count(ticket) == 0; });
    auto it = _results.find(ticket);
    if (it == _results.end()) return std::nullopt;  // an unknown ticket
    auto node = _results.extract(it);
    return std::move(node.mapped());
}

void DecodeQueue::Cancel(uint64_t ticket) {
    std::lock_guard lock(_mutex);
    for (auto it = _jobs.begin(); it != _jobs.end(); ++it)
        if (it->first == ticket) {
            _jobs.erase(it);
            return;
        }
    // A running job cannot be stopped. Its ticket is marked, and Work throws the result away when
    // the job returns.
    if (_running.count(ticket)) _cancelled.insert(ticket);
    _results.erase(ticket);
}

// Finished results that nobody has taken are counted as well, since they still hold their pixels.
size_t DecodeQueue::Outstanding() {
    std::lock_guard lock(_mutex);
    return _jobs.size() + _running.size() + _results.size();
}

void DecodeQueue::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(_mutex);
    // Results not yet taken do not count as work. At the timeout this returns even if jobs are
    // still going.
    _done.wait_for(lock, timeout, [this] { return _jobs.empty() && _running.empty(); });
}

// hardware_concurrency may report 0, hence the lower bound: 0 to 2 cores give one worker, 4 give
// three, and 5 or more give four.
DecodeQueue& DecodeQueue::Shared() {
    // A few workers: pictures decode side by side, and the machine keeps cores for the game.
    // Never destroyed, like LiveTextures: a texture going at exit may still cancel its decode.
    static auto* queue =
        new DecodeQueue(static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 5u)) - 1);
    return *queue;
}

namespace {
// Starts on. EndDecodeOnLoad turns it off, and nothing here turns it on again.
bool& DecodeOnLoad() {
    static bool on = true;
    return on;
}
}  // namespace

bool Texture::DecodingOnLoad() { return DecodeOnLoad(); }

void Texture::EndDecodeOnLoad() {
    if (!DecodeOnLoad()) return;
    DecodeOnLoad() = false;
    // Decodes begun ahead for textures not drawn yet are given up. Their decode function stays, so
    // a later Prefetch or draw starts afresh.
    for (const Texture* t : LiveTextures())
        if (t->_ticket && t->drawnInScene == 0) {
            DecodeQueue::Shared().Cancel(t->_ticket);
            t->_ticket = 0;
        }
}

size_t Texture::ReleaseIdle(uint64_t scene, RenderDevice& device) {
    std::vector<const Texture*> idle;
    // With scene 5, a texture last drawn in scene 3 is released and one drawn in scene 5 stays. A
    // value of 0 means not drawn since loading or since the last release, and is passed over.
    for (const Texture* t : LiveTextures())
        if (t->_decode && t->drawnInScene > 0 && t->drawnInScene < scene) idle.push_back(t);
    for (const Texture* t : idle) {
        device.Forget(t);
        t->_image = Bitmap{};
        // Left true, this would make Prefetch call the picture ready although the device has just
        // dropped its copy.
        t->_released = false;
        t->_pictureKnown = false;
        // Keeps the next call from releasing and counting this texture again before it has been
        // drawn.
        t->drawnInScene = 0;
    }
    return idle.size();
}

bool Texture::Prefetch() const { return _released || PrefetchAgain(); }

// Answers true when there is nothing to wait for: the pixels are here, or there is no decode
// function, as after a failed decode. The first call otherwise queues the job and answers false,
// and later calls ask the queue.
bool Texture::PrefetchAgain() const {
    if (!_image.Empty() || !_decode) return true;
    if (_ticket) return DecodeQueue::Shared().Finished(_ticket);
    _ticket = DecodeQueue::Shared().Submit(DrawJob());
    return false;
}

namespace {
// The file's picture scaled to width x height as the device scales it for keeping, read a row
// at a time; nothing when the file is not of opaque rows (it then decodes whole).
std::optional<Bitmap> DecodeScaled(const PreparedPictures::Source& source, int width, int height) {
    const std::optional<std::string> data = ResourceStore::ReadFile(source.file);
    if (!data || data->empty()) return std::nullopt;
    Bitmap picture;
    std::unique_ptr<softblit::RowScaler> scaler;
    const PngRows read = ReadPngRows(
        *data, source.path,
        [&](int w, int h) {
            // The file is read again here, so its size is checked against the one the source was
            // described with.
            if (w != source.width || h != source.height) return false;
            picture.width = width;
            picture.height = height;
            // The buffer gets its final size before the scaler is given its address; resizing it
            // later would leave the scaler writing to freed memory.
            picture.rgba.resize(static_cast<size_t>(width) * height * 4);
            scaler = std::make_unique<softblit::RowScaler>(w, h, width, height, picture.rgba.data(), width * 4);
            return true;
        },
        [&](const uint8_t* row) { scaler->Add(row); });
    // A file that ends early would leave the lower rows unfilled, so nothing less than a complete
    // picture is returned.
    if (read != PngRows::Done || !scaler || !scaler->Done()) return std::nullopt;
    return picture;
}
}  // namespace

// The job captures copies and not the texture itself, which may change or be destroyed while a
// worker runs it. Changes to the prepared size after submission therefore do not reach a job
// already queued.
std::function<std::optional<Bitmap>()> Texture::DrawJob() const {
    if (_prepared.width <= 0 || !_source || !smooth) return _decode;
    // Runs on a worker: the kept picture, or the file when the kept one is unusable (logged).
    // One to be made at its drawn size from the file, and not kept (yet), reads the file a row
    // at a time into that size.
    return [source = _source, screen = _screen, decode = _decode, scale = _scaleFromFile,
            size = _prepared]() -> std::optional<Bitmap> {
        if (auto picture = PreparedPictures::Read(*source, screen)) return picture;
        if (scale)
            if (auto picture = DecodeScaled(*source, size.width, size.height)) return picture;
        // This gives the picture at its own size, by which Take can tell that the prepared one was
        // not used.
        return decode();
    };
}

bool Texture::MayDecodeAtDrawnSize() const {
    // Holds only while nothing has been decoded, queued or drawn and no prepared size is set, so
    // the size can still be chosen freely.
    return readableByRows && _source && _source->smooth && smooth && _decode && _prepared.width <= 0 && !_ticket &&
           !_fullTicket && _image.Empty() && !_released && !_pictureKnown;
}

// Only records the wanted size; DrawJob reads it, so this has to come before Prefetch. Both sides
// must shrink: a 4000x3000 picture drawn at 4000x1500 is still decoded whole.
void Texture::DecodeAtDrawnSize(int width, int height, PreparedPictures::Screen screen) const {
    if (!MayDecodeAtDrawnSize() || width <= 0 || height <= 0 || width >= _width || height >= _height ||
        !PreparedPictures::Worth(*_source, width, height) || !PreparedPictures::IsOpen())
        return;
    _prepared = {width, height};
    _screen = screen;
    _scaleFromFile = true;
}

void Texture::UsePrepared(std::shared_ptr<const PreparedPictures::Source> source, PreparedPictures::Screen screen) {
    _source = std::move(source);
    _screen = screen;
    _prepared = {};
    _scaleFromFile = false;
    // With a source but no kept picture found, the source stays set, so that KeepPrepared can
    // store one later.
    if (!_source) return;
    if (auto found = PreparedPictures::Find(*_source, screen)) {
        _prepared = *found;
        // The size of the kept picture is the mark a new one has to beat in WouldKeepPrepared.
        _keptPixels = static_cast<int64_t>(found->width) * found->height;
    }
}

void Texture::DropPrepared() const {
    if (_prepared.width <= 0 && !PictureReduced()) return;
    // The queued job would deliver the reduced picture, so it is dropped and Take decodes anew.
    if (_ticket) DecodeQueue::Shared().Cancel(_ticket);
    _ticket = 0;
    _prepared = {};
    _scaleFromFile = false;
    // The second test catches a reduced picture that is decoded but not drawn, whose size
    // DrawImage has not yet put in _pictureW and _pictureH.
    if (PictureReduced() || (!_image.Empty() && (_image.width != _width || _image.height != _height))) {
        // The device holds the reduced picture under this version: a new one makes it take the
        // picture at its own size.
        _image = Bitmap{};
        _released = false;
        _pictureKnown = false;
        _pictureW = _width;
        _pictureH = _height;
        ++version;
    }
}

// The shared path of GetImage and DrawImage. It decodes only when no pixels are held, and waits if
// a worker is already on the job. The reference is to _image itself, so a later release or
// SetImage changes what it shows.
const Bitmap& Texture::Take(bool full) const {
    if (full) DropPrepared();
    if (_image.Empty() && _decode) {
        std::optional<Bitmap> img;
        if (_ticket) {
            img = DecodeQueue::Shared().Take(_ticket);
            _ticket = 0;
        } else {
            img = full ? _decode() : DrawJob()();
        }
        if (!img || img->Empty()) {
            Log::Error("Picture ", _name, " could not be decoded; it is not drawn");
            // Without a decode function the picture is not tried again, so a broken file costs one
            // decode and one log line and not one per draw.
            _decode = nullptr;
        } else {
            // The size tells which picture came back. With 800x600 prepared, an 800x600 result is
            // the reduced one, while 3200x2400 means the job fell back to the full decode.
            const bool prepared = _prepared.width == img->width && _prepared.height == img->height;
            if (!prepared && _prepared.width > 0) {
                // The kept picture was unusable (logged, and gone): the one made from this
                // decode may take its place.
                _prepared = {};
                _scaleFromFile = false;
                // At 0, WouldKeepPrepared no longer turns down a picture for being no larger than
                // the one that is gone.
                _keptPixels = 0;
            }
            if (!prepared && (img->width != _width || img->height != _height))
                Log::Warning("Picture ", _name, " is ", img->width, "x", img->height, ", its header said ",
                             _width, "x", _height);
            _image = std::move(*img);
            // Made at its drawn size from the file: kept for later runs as the device would keep it.
            if (prepared && _scaleFromFile && WouldKeepPrepared(_image.width, _image.height))
                KeepPrepared(_image, false, _screen);
        }
    }
    return _image;
}

const Bitmap& Texture::GetImage() const { return Take(true); }

const Bitmap& Texture::DrawImage() const {
    const Bitmap& img = Take(false);
    // The drawn size is noted apart from _image, because it is still needed after ReleaseImage has
    // emptied the pixels.
    if (!img.Empty()) {
        _pictureW = img.width;
        _pictureH = img.height;
        _pictureKnown = true;
    }
    return img;
}

// The reduced picture stays in use until PollFullPictures swaps in the full one. The _fullTicket
// test keeps a texture from being queued twice.
void Texture::WantFullPicture() const {
    if (_fullTicket || !PictureReduced() || !_decode) return;
    // The plain decode function is submitted and not DrawJob, which could return the reduced
    // picture again.
    _fullTicket = DecodeQueue::Shared().Submit(_decode);
    PendingFull().push_back(this);
}

bool Texture::PollFullPictures() {
    bool any = false;
    auto& pending = PendingFull();
    for (size_t i = 0; i < pending.size();) {
        const Texture* t = pending[i];
        // Only finished decodes are taken, so this does not block; the others are looked at again
        // on the next call.
        if (!DecodeQueue::Shared().Finished(t->_fullTicket)) {
            ++i;
            continue;
        }
        // The index stays where it is, because the following entry has moved into this place.
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        std::optional<Bitmap> img = DecodeQueue::Shared().Take(t->_fullTicket);
        t->_fullTicket = 0;
        if (!img || img->Empty()) continue;  // logged by the decoder; the reduced one stays
        // A decode still queued for drawing could bring the reduced picture back later.
        if (t->_ticket) DecodeQueue::Shared().Cancel(t->_ticket);
        t->_ticket = 0;
        t->_prepared = {};
        t->_scaleFromFile = false;
        t->_image = std::move(*img);
        t->_released = false;
        t->_pictureKnown = false;
        t->_pictureW = t->_width;
        t->_pictureH = t->_height;
        // Tells the device that its copy is out of date.
        ++t->version;
        any = true;
    }
    return any;
}

bool Texture::WouldKeepPrepared(int width, int height) const {
    // Only a picture with more pixels replaces the kept one. After 800x600 (480000 pixels),
    // 1000x500 (500000) is accepted and a second 800x600 is not.
    return _source && static_cast<int64_t>(width) * height > _keptPixels &&
           PreparedPictures::Worth(*_source, width, height) && PreparedPictures::IsOpen();
}

void Texture::KeepPrepared(Bitmap picture, bool argb, PreparedPictures::Screen screen) const {
    if (!WouldKeepPrepared(picture.width, picture.height)) return;
    // Set at once and not when the write is done, so the same size is not stored again in the
    // meantime.
    _keptPixels = static_cast<int64_t>(picture.width) * picture.height;
    // Read before the move below gives the pixels away.
    const PreparedPictures::Screen size{picture.width, picture.height};
    PreparedPictures::Store(*_source, screen, std::move(picture), argb);
    // Decoded again later in this run (the scene comes back), it is read at this size. Should
    // the write not have landed by then, the file serves as before.
    _prepared = size;
    _screen = screen;
}

// Swaps a full-size picture that has been drawn for the kept, smaller one: the pixels are emptied
// and version rises, so the next draw goes through DrawJob. It refuses when nothing has been drawn
// yet, when the drawn picture is already reduced, or when the full one has been asked for.
bool Texture::SwitchToKeptPicture() const {
    if (!_decode || _prepared.width <= 0 || !_pictureKnown || PictureReduced() || _fullTicket) return false;
    if (_ticket) DecodeQueue::Shared().Cancel(_ticket);
    _ticket = 0;
    _image = Bitmap{};
    _released = false;
    _pictureKnown = false;
    ++version;
    return true;
}

void Texture::ReleaseImage() const {
    // Pixels that no function can make again are kept.
    if (!_decode) return;
    _image = Bitmap{};
    // Makes Prefetch answer true without a new decode. A later GetImage or DrawImage still decodes
    // if the pixels are wanted.
    _released = true;
}

Texture::~Texture() {
    LiveTextures().erase(this);
    if (_ticket) DecodeQueue::Shared().Cancel(_ticket);
    if (_fullTicket) {
        DecodeQueue::Shared().Cancel(_fullTicket);
        // PollFullPictures follows the pointers in this list, so a destroyed texture must not stay
        // in it.
        std::erase(PendingFull(), this);
    }
    if (RenderDevice* d = CurrentDevice()) d->Forget(this);
}

void Texture::SetImage(Bitmap image) {
    // A decode still under way belongs to the old picture and must not arrive after the new one.
    if (_ticket) DecodeQueue::Shared().Cancel(_ticket);
    _ticket = 0;
    if (_fullTicket) {
        DecodeQueue::Shared().Cancel(_fullTicket);
        std::erase(PendingFull(), this);
        _fullTicket = 0;
    }
    _image = std::move(image);
    // From here on the given pixels are the only copy, so the release functions leave them in
    // place.
    _decode = nullptr;
    _source.reset();
    _prepared = {};
    _scaleFromFile = false;
    _width = _pictureW = _image.width;
    _height = _pictureH = _image.height;
    _pictureKnown = false;
    ++version;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->_texture = std::move(texture);
    s->_rect = rect;
    s->_pivot = pivot;
    // NaN fails the comparison too and gives 100.
    s->_ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    s->_name = std::move(name);
    return s;
}

std::shared_ptr<Sprite> Sprite::FromImage(Bitmap image, Vector2 pivot, float pixelsPerUnit,
                                          std::string name) {
    FillTransparentRim(image);
    // The size is read before the image is moved into the texture on the next line.
    float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
    auto tex = std::make_shared<Texture>(std::move(image), name);
    return Create(std::move(tex), {0, 0, w, h}, pivot, pixelsPerUnit, std::move(name));
}

// Gives clear pixels that touch a visible one the average colour of their visible neighbours, and
// leaves their alpha at 0. Smooth scaling mixes the colours of neighbouring pixels, so a black
// clear pixel would otherwise put a dark line around the shape.
void FillTransparentRim(Bitmap& image) {
    const int w = image.width, h = image.height;
    if (image.Empty() || image.rgba.size() < static_cast<size_t>(w) * h * 4) return;
    // A picture with no clear pixel (a background) has no rim: one look at each alpha.
    bool anyClear = false;
    for (size_t i = 3; i < image.rgba.size() && !anyClear; i += 4) anyClear = image.rgba[i] == 0;
    if (!anyClear) return;
    // Found on the picture as it came and written afterwards, so one ring of pixels is coloured.
    struct Fill {
        size_t at;
        uint8_t r, g, b;
    };
    std::vector<Fill> fills;
    // near[i]: pixel i or one beside it in its row is visible; most clear pixels are far from
    // anything and are passed over on that alone.
    std::vector<uint8_t> near(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = near.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            if (image.Pixel(x, y)[3] != 0) {
                row[x] = 1;
                if (x > 0) row[x - 1] = 1;
                if (x + 1 < w) row[x + 1] = 1;
            }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (image.Pixel(x, y)[3] != 0) continue;
            const size_t i = static_cast<size_t>(y) * w + x;
            // near already covers left and right, so looking at the same column one row up and one
            // row down covers all eight neighbours.
            if (!near[i] && !(y > 0 && near[i - w]) && !(y + 1 < h && near[i + w])) continue;
            // Eight neighbours at full value sum to at most 8 * 255 * 255 = 520200, which fits
            // easily.
            uint32_t r = 0, g = 0, b = 0, weight = 0;
            for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
                    const uint8_t* q = image.Pixel(nx, ny);
                    r += q[0] * q[3];
                    g += q[1] * q[3];
                    b += q[2] * q[3];
                    weight += q[3];
                }
            if (weight == 0) continue;
            // Weighted by alpha and rounded to nearest. Red 200 at alpha 255 and red 100 at alpha
            // 85 sum to 59500 over a weight of 340, which gives 175, closer to the more solid
            // pixel.
            auto avg = [weight](uint32_t sum) { return static_cast<uint8_t>((sum + weight / 2) / weight); };
            fills.push_back({i * 4, avg(r), avg(g), avg(b)});
        }
    }
    for (const Fill& f : fills) {
        image.rgba[f.at] = f.r;
        image.rgba[f.at + 1] = f.g;
        image.rgba[f.at + 2] = f.b;
    }
}

// Looks through the sprites in order, so of two with the same name the first is returned.
std::shared_ptr<Sprite> SpriteAtlas::Find(const std::string& name) const {
    for (auto& s : sprites)
        if (s && s->Name() == name) return s;
    return nullptr;
}

namespace {

using json = nlohmann::ordered_json;

std::string LastSegment(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the slash, so a file name can be appended directly: "ui/icons/a" gives "ui/icons/", and a
// path without a folder gives an empty string.
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash + 1);
}

std::shared_ptr<Texture> LoadTextureFile(const std::string& storePath, const std::string& file) {
    // The texture a sprite description names is a file next to it; through the store so that
    // it is shared and cached.
    std::string p = FolderOf(storePath) + file;
    // Store paths carry no extension, so "ui/" and "panel.png" become "ui/panel".
    size_t dot = p.rfind('.');
    if (dot != std::string::npos) p.resize(dot);
    return ResourceStore::Load<Texture>(p);
}

// The rectangle is written only once all four values have proved to be numbers, so on failure the
// caller's default stands. ReadVec2 keeps the same rule.
bool ReadRect(const json& j, Rect& r) {
    if (!j.is_array() || j.size() != 4) return false;
    for (auto& v : j)
        if (!v.is_number()) return false;
    r = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    return true;
}
bool ReadVec2(const json& j, Vector2& v) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    v = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

// A sprite's rectangle must lie inside its texture, and its scale be a sane number.
bool InsideTexture(const Rect& r, const Texture& tex) {
    // The right and bottom edges have half a pixel of slack: in a texture 100 wide, x + width may
    // reach 100.5. NaN fails these comparisons and is turned down.
    return r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= tex.Width() + 0.5f &&
           r.y + r.height <= tex.Height() + 0.5f;
}
float SanePixelsPerUnit(float ppu, const std::string& where) {
    if (std::isfinite(ppu) && ppu >= 0.01f && ppu <= 100000.0f) return ppu;
    Log::Warning(where, ": pixelsPerUnit ", ppu, " is out of bounds; 100 is used");
    return 100.0f;
}

std::optional<json> ReadJson(const ResourceEntry& e, const char* type) {
    auto bytes = ResourceStore::ReadBytes(e);
    if (!bytes) return std::nullopt;
    // With exceptions off, broken text gives a discarded value, which is tested on the next line.
    json doc = json::parse(*bytes, nullptr, false);
    // Sprites and atlases share the json kind, so "$type" decides: a file of one type asked for as
    // the other gives nothing.
    if (doc.is_discarded() || !doc.is_object() || detail::ValueOr(doc, "$type", "") != type) return std::nullopt;
    return doc;
}

}  // namespace

void RegisterTextureLoaders() {
    ResourceStore::RegisterLoader<Texture>({"png", "webp", "jpg"}, [](const ResourceEntry& e) -> std::shared_ptr<Texture> {
        auto bytes = ResourceStore::ReadBytes(e);
        if (!bytes) return nullptr;
        // A PNG or WebP is decoded when first drawn; its header says its size now.
        auto header = e.kind == "png" || e.kind == "webp" ? ReadImageHeader(*bytes) : std::nullopt;
        if (header && (header->format == ImageHeader::Format::Png || header->format == ImageHeader::Format::Webp) &&
            header->width > 0 && header->height > 0 &&
            header->width <= 65535 && header->height <= 65535) {
            // Runs on a decode worker: it reads the file itself, not through the store.
            std::shared_ptr<const std::string> memory = e.memory;
            std::filesystem::path file = ResourceStore::FullPath(e);
            std::string name = e.path;
            auto tex = std::make_shared<Texture>(
                static_cast<int>(header->width), static_cast<int>(header->height),
                [memory, file, name]() -> std::optional<Bitmap> {
                    std::optional<Bitmap> img;
                    if (memory) {
                        img = DecodeImage(*memory, name);
                    } else {
                        auto data = ResourceStore::ReadFile(file);
                        if (data && !data->empty()) img = DecodeImage(*data, name);
                    }
                    if (img) FillTransparentRim(*img);
                    return img;
                },
                LastSegment(e.path));
            // A large picture from a file may be kept in the data folder at its drawn size.
            const size_t pixels = static_cast<size_t>(header->width) * header->height;
            tex->readableByRows = header->opaqueRows;
            if (!memory && pixels >= PreparedPictures::kMinSourcePixels && PreparedPictures::IsOpen())
                if (auto source = PreparedPictures::Describe(e.path, file, tex->Width(), tex->Height(), tex->smooth))
                    tex->UsePrepared(std::make_shared<const PreparedPictures::Source>(std::move(*source)),
                                     {Screen::Width(), Screen::Height()});
            if (Texture::DecodingOnLoad()) tex->Prefetch();
            return tex;
        }
        auto img = DecodeImage(*bytes, e.path);
        if (!img) return nullptr;
        FillTransparentRim(*img);
        return std::make_shared<Texture>(std::move(*img), LastSegment(e.path));
    });

    ResourceStore::RegisterLoader<Sprite>({"json", "png", "webp", "jpg"}, [](const ResourceEntry& e) -> std::shared_ptr<Sprite> {
        if (e.kind != "json") {
            auto tex = ResourceStore::Load<Texture>(e.path);
            if (!tex) return nullptr;
            float w = static_cast<float>(tex->Width()), h = static_cast<float>(tex->Height());
            return Sprite::Create(tex, {0, 0, w, h}, {0.5f, 0.5f}, 100, LastSegment(e.path));
        }
        auto doc = ReadJson(e, "Sprite");
        if (!doc) return nullptr;
        auto tex = LoadTextureFile(e.path, detail::ValueOr(*doc, "texture", LastSegment(e.path) + ".png"));
        if (!tex) return nullptr;
        Rect rect{0, 0, float(tex->Width()), float(tex->Height())};
        Vector2 pivot{0.5f, 0.5f};
        if (doc->contains("rect") && !ReadRect((*doc)["rect"], rect))
            Log::ErrorOnce(e.path + " rect", e.path, ": sprite rect is not [x, y, w, h]; the whole texture is used");
        if (!InsideTexture(rect, *tex)) {
            Log::ErrorOnce(e.path + " rect", e.path, ": sprite rect lies outside its texture; the whole texture is used");
            rect = {0, 0, float(tex->Width()), float(tex->Height())};
        }
        if (doc->contains("pivot") && !ReadVec2((*doc)["pivot"], pivot))
            Log::Warning(e.path, ": sprite pivot is not [x, y]");
        float ppu = SanePixelsPerUnit(detail::ValueOr(*doc, "pixelsPerUnit", 100.0f), e.path);
        auto s = Sprite::Create(tex, rect, pivot, ppu, detail::ValueOr(*doc, "name", LastSegment(e.path)));
        Rect b;
        if (doc->contains("border") && ReadRect((*doc)["border"], b))
            s->border = {b.x, b.y, b.width, b.height};
        return s;
    });

    ResourceStore::RegisterLoader<SpriteAtlas>({"json"}, [](const ResourceEntry& e) -> std::shared_ptr<SpriteAtlas> {
        auto doc = ReadJson(e, "SpriteAtlas");
        if (!doc) return nullptr;
        auto tex = LoadTextureFile(e.path, detail::ValueOr(*doc, "texture", LastSegment(e.path) + ".png"));
        if (!tex) return nullptr;
        float ppu = SanePixelsPerUnit(detail::ValueOr(*doc, "pixelsPerUnit", 100.0f), e.path);
        auto atlas = std::make_shared<SpriteAtlas>();
        if (auto it = doc->find("sprites"); it != doc->end() && it->is_array()) {
            std::vector<std::string> skipped;
            for (auto& s : *it) {
                Rect rect;
                Vector2 pivot{0.5f, 0.5f};
                if (!s.is_object() || !s.contains("rect") || !ReadRect(s["rect"], rect) ||
                    !InsideTexture(rect, *tex)) {
                    skipped.push_back(s.is_object() ? detail::ValueOr(s, "name", std::string("(unnamed)")) : "(not an entry)");
                    continue;
                }
                if (s.contains("pivot")) ReadVec2(s["pivot"], pivot);
                auto sp = Sprite::Create(tex, rect, pivot, SanePixelsPerUnit(detail::ValueOr(s, "pixelsPerUnit", ppu), e.path),
                                         detail::ValueOr(s, "name", std::string{}));
                Rect b;
                if (s.contains("border") && ReadRect(s["border"], b))
                    sp->border = {b.x, b.y, b.width, b.height};
                atlas->sprites.push_back(std::move(sp));
            }
            if (!skipped.empty()) {
                std::string names;
                for (const std::string& n : skipped) names += (names.empty() ? "" : ", ") + n;
                Log::ErrorOnce(e.path + " atlas", e.path, ": ", skipped.size(),
                               skipped.size() == 1 ? " atlas entry has" : " atlas entries have",
                               " no rect inside its texture and ", skipped.size() == 1 ? "is" : "are",
                               " left out (", names, ")");
            }
        }
        return atlas;
    });
}

}  // namespace engine
