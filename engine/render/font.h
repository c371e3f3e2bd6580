#pragma once
// Fonts for text: DejaVu Sans (regular and bold) through SDL_ttf, one face per (style, pixel
// size), each with its own glyph atlas. Glyphs are rasterised white, so a vertex colour tints
// them; they are packed on shelves into one texture per face, so all the glyphs of a text of
// one size and style draw from one texture and batch.
//
// Faces are sized by the pixels the text really covers on screen, so text is crisp at every
// window size. A bounded number of faces is kept cached; a face stays alive while a layout
// still uses it.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/texture.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

enum class FontStyle { Normal = 0, Bold = 1 };

// One glyph of a face. Pixels, y up from the baseline, x right from the pen position.
struct GlyphInfo {
    int advance = 0;
    // The inked rectangle relative to the pen on the baseline (empty for blank glyphs).
    int left = 0, top = 0, width = 0, height = 0;
    // Where it sits in the atlas: pixels from the atlas's top-left corner.
    int atlasX = 0, atlasY = 0;
    bool HasInk() const { return width > 0 && height > 0; }
};

class FontFace {
  public:
    // Faces larger than this are not rasterised: bigger text draws the glyphs of this size
    // scaled up (an atlas of huge glyphs would hold only a handful of them).
    static constexpr int kMaxPixelSize = 160;
    static constexpr int kMaxAtlasSize = 2048;

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    int PixelSize() const { return _pixelSize; }
    FontStyle Style() const { return _style; }
    int Ascent() const { return _ascent; }    // above the baseline, positive
    int Descent() const { return _descent; }  // below the baseline, negative
    int LineSkip() const { return _lineSkip; }

    // The glyph of a code point, rasterised into the atlas on first use.
    const GlyphInfo& Glyph(char32_t codePoint);
    // Horizontal adjustment between two neighbouring code points (pixels, usually <= 0).
    int Kerning(char32_t left, char32_t right);
    // Uploads glyphs added since the last call into the atlas texture (the device copies it
    // again on next use). Layouts call it once they have asked for all their glyphs.
    void Commit();
    const std::shared_ptr<Texture>& Atlas() const { return _atlas; }
    size_t GlyphCount() const { return _glyphs.size(); }

  private:
    friend class Fonts;
    FontFace(TTF_Font* font, FontStyle style, int pixelSize);
    bool Place(int w, int h, int& x, int& y);
    bool Grow();

    struct Pending {
        int x, y, w, h;
        std::vector<uint8_t> alpha;
    };

    TTF_Font* _font;
    FontStyle _style;
    int _pixelSize;
    int _ascent = 0, _descent = 0, _lineSkip = 0;
    std::unordered_map<char32_t, GlyphInfo> _glyphs;
    std::shared_ptr<Texture> _atlas;
    int _atlasWidth = 0, _atlasHeight = 0;
    // Shelf packing: rows of glyphs; a new row opens below the last one when a glyph fits no row.
    struct Shelf {
        int y, height, x;
    };
    std::vector<Shelf> _shelves;
    std::vector<Pending> _pending;
    bool _resized = false;
    bool _fullReported = false;
};

class Fonts {
  public:
    // How many faces the cache keeps (faces still used by a layout live on beyond it).
    static constexpr size_t kMaxCachedFaces = 16;

    // The face of a style at a pixel size (clamped to 1..FontFace::kMaxPixelSize), or null
    // when no font file could be opened; text then draws nothing.
    static std::shared_ptr<FontFace> Get(FontStyle style, int pixelSize);

    // Where fonts come from: the regular and bold files, and the folders searched (with their
    // subfolders) for any DejaVu font when a file is missing. Drops the cached faces.
    struct Sources {
        std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        std::vector<std::string> searchFolders{"/usr/share/fonts", "/usr/local/share/fonts"};
    };
    static void SetSources(Sources sources);
    // The file each style is drawn from (empty when none was found); resolves on first call.
    static std::string FileOf(FontStyle style);
    // Bumped whenever the sources change, so that cached layouts can tell they are stale.
    static unsigned Generation();
    static size_t CachedFaceCount();
    static void ClearCache();
};

}  // namespace engine
