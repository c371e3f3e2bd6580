#pragma once
// Textures, sprites and sprite atlases. A texture keeps its decoded picture; the render device
// uploads it on first use. A texture read from a file decodes when it is first drawn (a picture
// the scene never shows costs no decoding) and lets go of its pixels once the device has its own
// copy, decoding again should anyone ask for them.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/image.h"
#include "engine/render/prepared_pictures.h"

namespace engine {

class RenderDevice;

// Decodes pictures on worker threads. Jobs go in and results come out on the main thread
// only; a worker runs nothing but the job it was given (which must touch no shared state), so
// textures are never touched off the main thread.
class DecodeQueue {
public:
    using Job = std::function<std::optional<Bitmap>()>;
    explicit DecodeQueue(int workers);
    ~DecodeQueue();
    DecodeQueue(const DecodeQueue&) = delete;
    DecodeQueue& operator=(const DecodeQueue&) = delete;

    // A ticket (never 0) for the job's result.
    uint64_t Submit(Job job);
    bool Finished(uint64_t ticket);
    // The job's result, waiting for it if need be; a job no worker has started yet runs here
    // at once. A job that threw gives nothing. Each ticket is taken once.
    std::optional<Bitmap> Take(uint64_t ticket);
    // The result is not wanted: dropped when it comes.
    void Cancel(uint64_t ticket);
    // Results waiting and jobs queued or running (tests).
    size_t Outstanding();
    // Returns once no job is queued or running, or the time is up.
    void WaitIdle(std::chrono::milliseconds timeout);

    // The queue textures use (started on first use).
    static DecodeQueue& Shared();

private:
    void Work();
    static std::optional<Bitmap> Run(const Job& job);

    std::mutex _mutex;
    std::condition_variable _wake, _done;
    std::deque<std::pair<uint64_t, Job>> _jobs;
    std::unordered_set<uint64_t> _running, _cancelled;
    std::unordered_map<uint64_t, std::optional<Bitmap>> _results;
    uint64_t _next = 0;
    bool _stop = false;
    std::vector<std::thread> _workers;
};

class Texture {
public:
    explicit Texture(Bitmap image, std::string name = {});
    // A picture of a known size that `decode` makes when it is needed.
    Texture(int width, int height, std::function<std::optional<Bitmap>()> decode, std::string name);
    ~Texture();
    int Width() const { return _width; }
    int Height() const { return _height; }
    // Empty when a picture decoded on demand turns out unreadable (logged once). Always the
    // picture at its own size, Width() x Height().
    const Bitmap& GetImage() const;
    // The picture for the device to draw: a large picture kept in the data folder at the size
    // it is drawn on this screen comes back at that size, smaller than Width() x Height(), and
    // the device maps the texture's coordinates onto it.
    const Bitmap& DrawImage() const;
    // The size of the picture DrawImage last gave (Width() x Height() before it gave any).
    int PictureWidth() const { return _pictureW; }
    int PictureHeight() const { return _pictureH; }
    bool PictureKnown() const { return _pictureKnown; }
    bool PictureReduced() const { return _pictureKnown && (_pictureW != _width || _pictureH != _height); }
    // Drawn larger than its reduced picture: the picture at its own size decodes on a worker
    // and replaces it (as a new version) once it is there (PollFullPictures).
    void WantFullPicture() const;
    // Pictures asked for by WantFullPicture that have arrived take their place; true when any did.
    static bool PollFullPictures();
    // Where a large picture from a file comes from, so the device can keep it at its drawn size
    // for later runs; null for pictures made at run time or too small to be worth it.
    const PreparedPictures::Source* PreparedSource() const { return _source.get(); }
    // The device made the picture at the size it draws it on a screen of this size: kept in
    // the data folder for later runs when it is worth it and larger than what was kept so far.
    void KeepPrepared(Bitmap picture, bool argb, PreparedPictures::Screen screen) const;
    bool WouldKeepPrepared(int width, int height) const;
    // Held by the device at its own size while a picture at its drawn size has been kept since
    // (a first start): from now on it is drawn from the kept one, as a new version, so the
    // device can let go of the large one. False when that does not apply.
    bool SwitchToKeptPicture() const;
    // A large picture from a file, not decoded nor decoding, with none kept at its drawn size
    // for this screen: DecodeAtDrawnSize applies.
    bool MayDecodeAtDrawnSize() const;
    // Its first draw scales the whole picture to width x height on this screen: it decodes
    // straight to that size, a row at a time (never whole in memory), as it would be kept for
    // later runs, and is kept so. Ignored when the picture would not be kept at that size.
    void DecodeAtDrawnSize(int width, int height, PreparedPictures::Screen screen) const;
    // Its file is of rows ReadPngRows reads (ImageHeader::opaqueRows): DecodeAtDrawnSize applies.
    bool readableByRows = false;
    // Reads the picture prepared for this screen when there is one in the data folder.
    void UsePrepared(std::shared_ptr<const PreparedPictures::Source> source, PreparedPictures::Screen screen);
    // The device has its own copy: frees the pixels of a picture that can be decoded again
    // (others keep theirs).
    void ReleaseImage() const;
    // True when the picture is at hand for drawing (decoded, or released to the device);
    // otherwise its decode starts on a worker (once) and GetImage takes the result.
    bool Prefetch() const;
    // Prefetch for a picture the device let go of after taking it (it drew copies of it at
    // their drawn size alone) and needs once more: the decode starts again on a worker.
    bool PrefetchAgain() const;
    // Decoded from a file and not yet handed to the device (which releases the pixels).
    bool AwaitsDevice() const { return _decode && !_released; }
    const std::string& Name() const { return _name; }
    // Replaces the pixels (the device copy is refreshed on next use).
    void SetImage(Bitmap image);
    // Smooth (linear) or pixel-exact (nearest) sampling.
    bool smooth = true;
    // Device bookkeeping.
    mutable void* deviceHandle = nullptr;
    mutable unsigned version = 0;
    // The scene (its number in Scenes::LoadCount) that last drew the picture; 0: never drawn.
    mutable uint64_t drawnInScene = 0;
    // Pictures drawn before but not yet in this scene, and that can decode again, lose their
    // device copy: a long session holds the pictures of the scene it shows, not of every scene
    // it passed. Going back decodes them again (on the workers, behind the old screen). How
    // many went.
    static size_t ReleaseIdle(uint64_t scene, RenderDevice& device);
    // Until the first frame is on screen, pictures from files start decoding as they load: the
    // first scene's pictures decode while the rest of the start-up runs. The first present
    // ends that and drops the decodes of pictures it did not draw.
    static void EndDecodeOnLoad();
    static bool DecodingOnLoad();

private:
    // The job that makes the picture the device gets: the prepared one when there is one.
    std::function<std::optional<Bitmap>()> DrawJob() const;
    const Bitmap& Take(bool full) const;
    void DropPrepared() const;

    mutable Bitmap _image;
    mutable std::function<std::optional<Bitmap>()> _decode;
    mutable uint64_t _ticket = 0;  // a decode on the shared queue
    mutable bool _released = false;
    int _width = 0, _height = 0;
    mutable int _pictureW = 0, _pictureH = 0;
    mutable bool _pictureKnown = false;
    std::shared_ptr<const PreparedPictures::Source> _source;
    mutable PreparedPictures::Screen _screen;  // the screen the prepared picture was drawn on
    mutable PreparedPictures::Screen _prepared;  // its size (0 x 0: none to read)
    mutable int64_t _keptPixels = 0;         // the largest picture offered for keeping this run
    mutable bool _scaleFromFile = false;     // _prepared is made from the file when not kept (yet)
    mutable uint64_t _fullTicket = 0;        // the picture at its own size, asked for
    std::string _name;
};

class Sprite {
public:
    // rect in pixels from the texture's top-left corner; pivot normalised from the rect's
    // bottom-left corner.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100, std::string name = {});
    // A sprite made of a whole picture.
    static std::shared_ptr<Sprite> FromImage(Bitmap image, Vector2 pivot = {0.5f, 0.5f},
                                             float pixelsPerUnit = 100, std::string name = {});

    const std::shared_ptr<Texture>& GetTexture() const { return _texture; }
    Rect GetRect() const { return _rect; }          // pixels, top-left origin in the texture
    Vector2 PivotNormalized() const { return _pivot; }
    Vector2 Pivot() const { return {_pivot.x * _rect.width, _pivot.y * _rect.height}; }  // pixels
    float PixelsPerUnit() const { return _ppu; }
    const std::string& Name() const { return _name; }
    void SetName(std::string n) { _name = std::move(n); }
    Vector2 WorldSize() const { return {_rect.width / _ppu, _rect.height / _ppu}; }
    // Nine-slice border in pixels.
    struct Border {
        float left = 0, bottom = 0, right = 0, top = 0;
        bool Any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
    } border;

private:
    std::shared_ptr<Texture> _texture;
    Rect _rect;
    Vector2 _pivot{0.5f, 0.5f};
    float _ppu = 100;
    std::string _name;
};

class SpriteAtlas {
public:
    std::vector<std::shared_ptr<Sprite>> sprites;
    const std::vector<std::shared_ptr<Sprite>>& GetSprites() const { return sprites; }
    std::shared_ptr<Sprite> Find(const std::string& name) const;
};

// Gives every fully transparent pixel that touches a visible one the average colour of its
// visible neighbours, alpha left at 0. Smooth sampling blends an edge pixel with its
// transparent neighbours; were those black, every light picture would get a dark seam along
// its edges when drawn scaled. Pictures loaded from files and made at run time get this.
void FillTransparentRim(Bitmap& image);

// Texture, Sprite and SpriteAtlas loaders for the resource store.
void RegisterTextureLoaders();

}  // namespace engine
