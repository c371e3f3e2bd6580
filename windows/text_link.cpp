#include "windows/text_link.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/platform/services.h"
#include "engine/platform/url_opener.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/render/text_layout.h"

namespace {

// Characters, not bytes: the positions must agree with the laid-out text, whose quads count
// characters (Cyrillic letters take two bytes each).
int CharCount(std::string_view utf8) {
    int n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The characters the text layout draws no quad for: spaces, line breaks, controls and
// format characters.
bool HasNoQuad(char32_t c) {
    const bool space = c == ' ' || c == '\t' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
                       c == 0x202F || c == 0x205F || c == 0x3000;
    const bool lineBreak = c == '\n' || c == 0x2028 || c == 0x2029;
    const bool invisible = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x00AD || (c >= 0x200B && c <= 0x200F) ||
                           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
                           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
    return space || lineBreak || invisible;
}

constexpr const char* kStyleOpen = "<b><color=#8AD402>";
constexpr const char* kStyleClose = "</color></b>";
// What the styling adds around every label: the positions of later labels leave it out.
constexpr int kStyleLength = 30;

}  // namespace

// --- ClickableText -------------------------------------------------------------------------

void ClickableText::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_text", _text);
    engine::Field(v, "_canvasScale", _canvasScale);
    engine::Field(v, "_offset", _offset);
    engine::Field(v, "_drowCicle", _drowCicle);
}

std::string ClickableText::StripTags(std::string_view text) {
    // Every "<" with a ">" after it on the same line starts a tag that ends at the first ">".
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            const size_t end = text.find_first_of(">\n\r", i + 1);
            if (end != std::string_view::npos && text[end] == '>') {
                i = end + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

void ClickableText::Start() {
    if (const engine::Text* t = _text.Get()) _notRichtext = StripTags(t->text);
    deltaSize = GetDeltaSize();
    _deltaGeneration = engine::Screen::Generation();
}

void ClickableText::RefreshDeltaSize() {
    if (_deltaGeneration == engine::Screen::Generation()) return;
    deltaSize = GetDeltaSize();
    _deltaGeneration = engine::Screen::Generation();
}

engine::Vector2 ClickableText::GetDeltaSize() const {
    const engine::CanvasScaler* scaler = _canvasScale.Get();
    const float reference = scaler ? scaler->referenceResolution.y : 0.0f;
    if (!(reference > 0)) return {1, 1};
    const float k = static_cast<float>(engine::Screen::Height()) / reference;
    return {k, k};
}

void ClickableText::OnPointerDown(engine::PointerEventData& e) {
    // Worked out once at start, the factor went stale when the window changed shape, and a tap
    // on a link found no character.
    RefreshDeltaSize();
    const int k = GetIndexOfClick(e.position);
    engine::Log::Info("index:", k);
    if (k == -1) return;
    auto [word, richIndex] = GetWordAtIndex(k);
    engine::Log::Info("word:", word);
    ClickText.Raise(richIndex);
}

int ClickableText::GetIndexOfClick(engine::Vector2 mousePos) const {
    const engine::Text* text = _text.Get();
    if (!text) return -1;
    const engine::Transform& tr = text->GetTransform();

    engine::Vector3 local;
    engine::Canvas* canvas = engine::FindCanvas(tr);
    engine::Canvas* root = canvas ? canvas->RootCanvas() : nullptr;
    engine::Camera* cam = engine::Camera::Main();
    if (root && root->renderMode != engine::Canvas::RenderMode::ScreenSpaceOverlay && cam) {
        engine::Ray ray = cam->ScreenPointToRay({mousePos.x, mousePos.y, 0});
        engine::Vector3 o = tr.InverseTransformPoint(ray.origin);
        engine::Vector3 d = tr.InverseTransformVector(ray.direction);
        const float planeZ = tr.LocalPosition().z;
        const float t = d.z != 0 ? (planeZ - o.z) / d.z : 0.0f;
        local = o + d * t;
        local.y -= 12;
    } else {
        local = tr.InverseTransformPoint({mousePos.x, mousePos.y, 0});
    }
    engine::Log::Info("localClickPos:", "(", local.x, ", ", local.y, ", ", local.z, ")");

    const std::vector<engine::TextVertex> verts = text->Vertices();
    const float dx = deltaSize.x != 0 ? deltaSize.x : 1.0f;
    const float dy = deltaSize.y != 0 ? deltaSize.y : 1.0f;
    int best = -1;
    float bestDist = 0;
    // Every character has exactly its own four vertices here, the last one included.
    for (size_t v = 0; v + 4 <= verts.size(); v += 4) {
        const float left = verts[v].position.x / dx;
        const float right = verts[v + 2].position.x / dx;
        const float top = verts[v].position.y / dy;
        const float bottom = verts[v + 2].position.y / dy;
        const float h = std::fabs(bottom - top) / 2;
        if (!(left <= local.x && local.x <= right && bottom - h <= local.y && local.y <= top + h)) continue;
        const engine::Vector2 centre{(left + right) / 2, (top + bottom) / 2};
        const float dist = engine::Vector2::Distance(centre, {local.x, local.y});
        if (best < 0 || dist < bestDist) {
            best = static_cast<int>(v / 4);
            bestDist = dist;
        }
    }
    return best;
}

std::pair<std::string, int> ClickableText::GetWordAtIndex(int index) const {
    const std::u32string chars = engine::DecodeUtf8(_notRichtext);
    int richIndex = -1;
    for (size_t j = 0; j < chars.size(); ++j) {
        // Characters without a quad are not counted by the quad index: step over them.
        if (HasNoQuad(chars[j])) ++index;
        if (static_cast<int>(j) == index) {
            richIndex = static_cast<int>(j);
            break;
        }
    }
    if (richIndex < 0) richIndex = index;
    engine::Log::Info("richIndex:", richIndex);

    std::u32string word;
    if (richIndex >= 0 && static_cast<size_t>(richIndex) < chars.size()) {
        size_t from = static_cast<size_t>(richIndex), to = from + 1;
        while (from > 0 && !HasNoQuad(chars[from - 1])) --from;
        while (to < chars.size() && !HasNoQuad(chars[to])) ++to;
        word = chars.substr(from, to - from);
    }
    return {engine::EncodeUtf8(word), richIndex};
}

// --- TextLink ------------------------------------------------------------------------------

void TextLink::Link::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "start", start);
    engine::Field(v, "finish", finish);
    engine::Field(v, "url", url);
}

void TextLink::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_links", _links);
    engine::Field(v, "_clicable", _clicable);
}

void TextLink::Start() {
    if (ClickableText* c = _clicable.Get()) c->ClickText += engine::Handler<&TextLink::OnClickText>(this);
}

void TextLink::OnDestroy() {
    if (ClickableText* c = _clicable.Get()) c->ClickText -= engine::Handler<&TextLink::OnClickText>(this);
}

std::string TextLink::ChangeStyle(std::string text) {
    // The links of this text only: positions count the links found before in the same text.
    _links.clear();
    for (;;) {
        const size_t s = text.find("<a");
        if (s == std::string::npos) return text;
        size_t close = text.find("</a>", s);
        size_t closeLength = 4;
        if (close == std::string::npos) {
            close = text.find("< / a>", s);
            closeLength = 6;
        }
        if (close == std::string::npos) return text;
        const size_t href = text.find("href='", s);
        if (href == std::string::npos) return text;
        const size_t urlFrom = href + 6;
        const size_t urlTo = text.find('\'', urlFrom);
        const size_t gt = text.find('>', s);
        // Markup whose pieces do not line up ends the conversion here, like missing pieces.
        if (urlTo == std::string::npos || gt == std::string::npos || gt >= close) return text;

        const std::string url = text.substr(urlFrom, urlTo - urlFrom);
        const std::string label = text.substr(gt + 1, close - gt - 1);
        Link link;
        link.url = url;
        link.start = CharCount(std::string_view(text).substr(0, s)) - kStyleLength * static_cast<int>(_links.size());
        link.finish = link.start + CharCount(label);
        _links.push_back(std::move(link));
        // One occurrence at a time, so that a link written twice is found twice and the
        // positions of the links after it stay right.
        text.replace(s, close + closeLength - s, kStyleOpen + label + kStyleClose);
    }
}

void TextLink::OnClickText(int clickIndex) {
    const std::vector<Link> links = _links;
    for (const Link& l : links)
        if (l.start <= clickIndex && clickIndex <= l.finish) engine::Services::UrlOpener().Open(l.url);
}
