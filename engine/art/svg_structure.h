#pragma once
// Reading the structure of an SVG drawing made by someone outside the project (a parent's own
// drawing), before anything draws it: which elements are its parts, and whether it is safe and
// small enough to draw at all.
//
// The parts are found by unwrapping: starting at the root element, while the level holds
// exactly one drawable child and that child is a group (an editor's layer is a group), go into
// it; the drawable children of the first level that holds more than one are the parts, in
// document order. Elements that draw nothing (definitions, metadata, titles, style sheets,
// editor settings, elements of other name spaces, empty groups) and hidden ones (display:none,
// visibility:hidden, opacity 0) do not count. Every part gets an id of its own, added where
// missing, and the document is written out again with them: those bytes are what gets drawn.
//
// Refused (with the reason): more than kMaxBytes; not UTF-8 XML; a document type with entity
// declarations; any <image> or <foreignObject>; any href that does not point inside the
// document (starts with '#'), a url(...) that does not either, an @import in a style sheet or
// a style attribute, an xml-stylesheet instruction; more than kMaxElements elements; a viewBox
// that is missing, not finite, zero or negative, or over kMaxViewBox units a side; fewer than
// two parts, or more than kMaxCandidates. libxml2 reads the bytes from memory with no network,
// no external DTD, no entity substitution and its default size and depth limits.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::art {

struct SvgPartInfo {
    std::string id;       // unique in the document
    std::string element;  // the element's local name: "g", "path", "rect", "text", ...
};

struct SvgStructure {
    std::string bytes;  // the document again, every part with its id
    double viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;  // the root's viewBox
    std::vector<SvgPartInfo> parts;  // in document order, details included
    size_t elements = 0;
};

struct SvgReadResult {
    std::optional<SvgStructure> drawing;
    std::string error;  // why it was refused, for a parent to read
};

constexpr size_t kMaxSvgBytes = 5u << 20;
constexpr size_t kMaxSvgElements = 20000;
constexpr double kMaxSvgViewBox = 100000;
// Parts and details together at the parts' level: each is drawn on its own.
constexpr size_t kMaxSvgCandidates = 100;

SvgReadResult ReadSvgStructure(std::string_view bytes);

// libxml2's global set-up; call once on the main thread before any worker reads a drawing
// (ReadSvgStructure calls it too).
void InitSvgReader();

}  // namespace engine::art
