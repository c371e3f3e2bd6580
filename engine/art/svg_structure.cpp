/*
 * Turns the bytes of an SVG document into a list of its parts plus a rewritten copy in which each
 * part carries a usable id, or into a sentence saying why it was refused. Read does the work in a
 * fixed order: cheap checks on the raw bytes, parsing by libxml2, a walk over the whole tree, the
 * viewBox, the search for the parts, their ids, and last the dump back to text. The walk also
 * counts the ids in the document, and the naming of parts depends on those counts. The small
 * predicates at the top decide what counts as drawn, and any step can stop the reading by throwing
 * a Refusal, which ReadSvgStructure turns into the error text.
 */
#include "engine/art/svg_structure.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlstring.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace engine::art {

namespace {

constexpr const char* kSvgNs = "http://www.w3.org/2000/svg";

// Thrown from any depth of the reading and caught only in ReadSvgStructure, so it does not reach
// callers. The text is shown as it stands and has to make sense on its own.
struct Refusal {
    std::string why;
};

// Works byte by byte and keeps the length, so an offset found in the result also fits the
// original; UrlsInside relies on that. The cast matters because tolower is undefined for the
// negative values that bytes above 0x7F have where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns a view into the caller's text, not a copy, so that text must outlive the result.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Well-formed UTF-8 with no NUL: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view s) {
    size_t i = 0, n = s.size();
    while (i < n) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c == 0) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        uint32_t cp;
        // 0xC0 and 0xC1 could only start overlong forms and 0xF5 upwards would pass U+10FFFF, so
        // they fall through to false, as does a stray continuation byte. Example: E2 82 AC starts
        // with cp = 2, becomes 0x82, then 0x20AC.
        if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
        else return false;
        // A sequence cut off by the end of the text fails here, before the loop could read past
        // it.
        if (i + len > n) return false;
        for (int k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Two-byte forms need no check, since a lead of 0xC2 already gives at least 0x80. E0 80 80
        // decodes to 0 and fails as overlong; ED A0 80 decodes to 0xD800 and fails as a surrogate.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::string_view Name(const xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

// An element with no name space passes as SVG here; the root is held to a stricter test in Read.
bool InSvgNamespace(const xmlNode* n) {
    return !n->ns || !n->ns->href || xmlStrEqual(n->ns->href, BAD_CAST kSvgNs);
}

std::optional<std::string> Attr(const xmlNode* n, const char* name) {
    // Attributes of no name space only: an editor's own attributes (inkscape:label) are not ours.
    xmlChar* v = xmlGetNoNsProp(n, BAD_CAST name);
    if (!v) return std::nullopt;
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

// The value of one property in a style attribute ("fill:red; display:none").
std::optional<std::string> StyleProperty(std::string_view style, std::string_view prop) {
    // A later declaration overwrites an earlier one, as in CSS: "opacity:0; opacity:1" gives "1".
    // The name is lowered before the comparison, so prop must be passed in lower case.
    std::optional<std::string> found;
    while (!style.empty()) {
        size_t semi = style.find(';');
        std::string_view decl = style.substr(0, semi);
        // The npos case needs its own branch: npos + 1 wraps to 0, so substr would return the
        // whole text again and the loop would never end.
        style = semi == std::string_view::npos ? std::string_view{} : style.substr(semi + 1);
        size_t colon = decl.find(':');
        if (colon == std::string_view::npos) continue;
        if (Lower(Trim(decl.substr(0, colon))) == prop) found = Lower(Trim(decl.substr(colon + 1)));
    }
    return found;
}

// The number must fill the whole value. "0", "0.0", "0%" and "-1" count as zero; "0.5", "0px" and
// an empty value do not.
bool IsZeroOpacity(std::string_view v) {
    v = Trim(v);
    bool percent = !v.empty() && v.back() == '%';
    if (percent) v.remove_suffix(1);
    double d = 1;
    auto r = std::from_chars(v.data(), v.data() + v.size(), d);
    return r.ec == std::errc{} && r.ptr == v.data() + v.size() && std::isfinite(d) && d <= 0;
}

bool IsHidden(const xmlNode* n) {
    auto check = [](const std::string& prop, const std::string& value) {
        std::string v = Lower(Trim(value));
        if (prop == "display") return v == "none";
        if (prop == "visibility") return v == "hidden" || v == "collapse";
        return IsZeroOpacity(v);
    };
    std::optional<std::string> style = Attr(n, "style");
    // A property set in the style attribute beats the attribute of the same name, which is read
    // only when the style leaves it out. So style="display:inline" with display="none" is not
    // hidden.
    for (const char* prop : {"display", "visibility", "opacity"}) {
        std::optional<std::string> v = style ? StyleProperty(*style, prop) : std::nullopt;
        if (!v) v = Attr(n, prop);
        if (v && check(prop, *v)) return true;
    }
    return false;
}

bool IsShape(std::string_view name) {
    static const std::set<std::string_view> kShapes = {"path", "rect",    "circle", "ellipse", "line",
                                                       "polyline", "polygon", "text", "use"};
    return kShapes.count(name) > 0;
}

bool IsGroup(std::string_view name) { return name == "g" || name == "a" || name == "switch"; }

// The hidden test comes before the descent, so a hidden group takes everything below it out. A
// group counts only if something inside it would draw, however deep.
bool Drawable(const xmlNode* n) {
    if (n->type != XML_ELEMENT_NODE || !InSvgNamespace(n) || IsHidden(n)) return false;
    std::string_view name = Name(n);
    if (IsShape(name)) return true;
    if (!IsGroup(name)) return false;  // defs, metadata, title, desc, style, symbol, ...
    for (const xmlNode* c = n->children; c; c = c->next)
        if (Drawable(c)) return true;
    return false;  // an empty group draws nothing
}

// Direct children only, in document order. The pointers belong to the document and die with it.
std::vector<xmlNode*> DrawableChildren(xmlNode* n) {
    std::vector<xmlNode*> out;
    for (xmlNode* c = n->children; c; c = c->next)
        if (Drawable(c)) out.push_back(c);
    return out;
}

// Every url(...) in a value points inside the document.
bool UrlsInside(std::string_view v) {
    std::string low = Lower(v);
    // The search runs on the lowered copy so that "URL(" is found too, while the target is read
    // from the original at the same offset. For "url( '#a' )" the blank and the quote are dropped
    // and '#' is left; a "url(" with nothing after it is refused.
    for (size_t at = low.find("url("); at != std::string::npos; at = low.find("url(", at + 4)) {
        std::string_view rest = Trim(std::string_view(v).substr(at + 4));
        if (!rest.empty() && (rest.front() == '"' || rest.front() == '\'')) rest = Trim(rest.substr(1));
        if (rest.empty() || rest.front() != '#') return false;
    }
    return true;
}

void CheckStyleText(std::string_view text, const std::string& where) {
    if (Lower(text).find("@import") != std::string::npos)
        throw Refusal{where + " imports another style sheet (@import)"};
    if (!UrlsInside(text)) throw Refusal{where + " refers to a file or address outside the drawing (url)"};
}

std::string ElementWhere(const xmlNode* n) {
    return "<" + std::string(Name(n)) + "> on line " + std::to_string(xmlGetLineNo(n));
}

// One pass over the whole tree: counts the elements and refuses whatever could make the
// drawing read another file or address, or blow up while it is drawn.
size_t CheckTree(xmlDoc* doc, std::map<std::string, int>& ids) {
    size_t elements = 0;
    // An explicit stack instead of recursion. Children are pushed in reverse so that nodes come
    // off in document order, and the refusal names the first offender in the file.
    std::vector<xmlNode*> stack;
    for (xmlNode* c = doc->children; c; c = c->next) stack.push_back(c);
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        xmlNode* n = stack.back();
        stack.pop_back();
        if (n->type == XML_PI_NODE && Name(n) == "xml-stylesheet")
            throw Refusal{"the drawing asks for a style sheet of its own (xml-stylesheet)"};
        if (n->type == XML_ENTITY_REF_NODE) throw Refusal{"the drawing uses entities"};
        if (n->type != XML_ELEMENT_NODE) continue;
        if (++elements > kMaxSvgElements)
            throw Refusal{"the drawing has more than " + std::to_string(kMaxSvgElements) + " elements"};
        // This is the local name without its prefix, so an image element of any name space is
        // refused, not just SVG's own.
        std::string_view name = Name(n);
        if (name == "image") throw Refusal{"the drawing holds a picture (" + ElementWhere(n) + ")"};
        if (name == "foreignObject") throw Refusal{"the drawing holds foreign content (" + ElementWhere(n) + ")"};
        for (xmlAttr* a = n->properties; a; a = a->next) {
            // A null result becomes an empty value, and an empty href is then refused because it
            // does not start with '#'.
            xmlChar* raw = xmlNodeListGetString(doc, a->children, 1);
            std::string value = raw ? reinterpret_cast<const char*>(raw) : "";
            xmlFree(raw);
            std::string_view an = reinterpret_cast<const char*>(a->name);
            // The local name matches both href and xlink:href.
            if (an == "href" && !Trim(value).starts_with("#"))
                throw Refusal{"the drawing refers to a file or address outside it (" + ElementWhere(n) + ")"};
            if (an == "style") CheckStyleText(value, "a style on " + ElementWhere(n));
            else if (!UrlsInside(value))
                throw Refusal{"the drawing refers to a file or address outside it (" + ElementWhere(n) + ")"};
            // Counts the same attribute that Attr(k, "id") reads later; a count above 1 tells Read
            // that the id is shared.
            if (an == "id" && !a->ns) ++ids[value];
        }
        if (name == "style") {
            xmlChar* text = xmlNodeGetContent(n);
            std::string t = text ? reinterpret_cast<const char*>(text) : "";
            xmlFree(text);
            CheckStyleText(t, "the style sheet " + ElementWhere(n));
        }
        std::vector<xmlNode*> kids;
        for (xmlNode* c = n->children; c; c = c->next) kids.push_back(c);
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
    return elements;
}

// Eats the number from the front of s, so repeated calls walk along a list: from "0, 0 64 32" the
// first call leaves ", 0 64 32". The plus sign is dropped by hand because from_chars does not
// accept one.
bool ParseNumber(std::string_view& s, double& out) {
    while (!s.empty() && (std::isspace(static_cast<unsigned char>(s.front())) || s.front() == ',')) s.remove_prefix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    if (r.ec != std::errc{}) return false;
    s.remove_prefix(static_cast<size_t>(r.ptr - s.data()));
    return true;
}

// These deleters let unique_ptr release libxml2's objects when a Refusal leaves Read halfway.
struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct CtxtFree {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

// General and parameter entities sit in separate tables, so both are looked at. A document type
// that declares neither is let through.
bool HasEntityDeclarations(xmlDoc* doc) {
    for (xmlDtd* dtd : {doc->intSubset, doc->extSubset}) {
        if (!dtd) continue;
        if (dtd->entities && xmlHashSize(static_cast<xmlHashTablePtr>(dtd->entities)) > 0) return true;
        if (dtd->pentities && xmlHashSize(static_cast<xmlHashTablePtr>(dtd->pentities)) > 0) return true;
    }
    return false;
}

SvgStructure Read(std::string_view bytes) {
    // Comes first so that nothing scans an oversized input; it also keeps the size within int for
    // the parser call below.
    if (bytes.size() > kMaxSvgBytes)
        throw Refusal{"the file is larger than " + std::to_string(kMaxSvgBytes >> 20) + " MB"};
    if (bytes.empty()) throw Refusal{"the file is empty"};
    std::string_view body = bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
    if (!IsUtf8(body)) throw Refusal{"the file is not UTF-8 text"};

    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt) throw Refusal{"out of memory"};
    // No network, no external DTD, no entity substitution, libxml2's own limits on sizes and
    // depth (no XML_PARSE_HUGE); errors come back here instead of going to stderr.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options));
    if (!doc) {
        const xmlError* e = xmlCtxtGetLastError(ctxt.get());
        std::string msg = e && e->message ? std::string(Trim(e->message)) : "unknown error";
        int line = e ? e->line : 0;
        throw Refusal{"the file is not well-formed XML (line " + std::to_string(line) + ": " + msg + ")"};
    }
    if (doc->encoding) {
        std::string enc = Lower(reinterpret_cast<const char*>(doc->encoding));
        if (enc != "utf-8" && enc != "utf8") throw Refusal{"the file is not UTF-8 XML (it says " + enc + ")"};
    }
    // Stands before CheckTree because reading attribute values there would expand declared
    // entities.
    if (HasEntityDeclarations(doc.get())) throw Refusal{"the drawing declares entities"};
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || Name(root) != "svg" || !root->ns || !xmlStrEqual(root->ns->href, BAD_CAST kSvgNs))
        throw Refusal{"the file is not an SVG drawing"};

    SvgStructure out;
    std::map<std::string, int> ids;
    out.elements = CheckTree(doc.get(), ids);

    std::optional<std::string> vb = Attr(root, "viewBox");
    if (!vb) throw Refusal{"the drawing has no viewBox"};
    {
        std::string_view s = *vb;
        double v[4];
        for (double& d : v)
            if (!ParseNumber(s, d)) throw Refusal{"the drawing's viewBox is not four numbers"};
        // Anything left after the fourth number is an error too, such as "0 0 10 10 5".
        if (!Trim(s).empty()) throw Refusal{"the drawing's viewBox is not four numbers"};
        // from_chars accepts "inf" and "nan", and a NaN would slip through the range comparisons
        // below, since each of them is false for it.
        for (double d : v)
            if (!std::isfinite(d)) throw Refusal{"the drawing's viewBox is not finite"};
        if (v[2] <= 0 || v[3] <= 0) throw Refusal{"the drawing's viewBox is empty"};
        if (v[2] > kMaxSvgViewBox || v[3] > kMaxSvgViewBox)
            throw Refusal{"the drawing's viewBox is larger than " + std::to_string(static_cast<int>(kMaxSvgViewBox)) +
                          " units a side"};
        if (std::abs(v[0]) > 1e9 || std::abs(v[1]) > 1e9) throw Refusal{"the drawing's viewBox lies too far out"};
        out.viewX = v[0], out.viewY = v[1], out.viewWidth = v[2], out.viewHeight = v[3];
    }

    // The drawing's own size becomes its viewBox's, in plain units: librsvg measures parts in
    // the document's own size, and the fit works in the viewBox's units.
    {
        char buf[64];
        // Seventeen significant digits bring a double back unchanged when it is read again.
        std::snprintf(buf, sizeof buf, "%.17g", out.viewWidth);
        xmlSetProp(root, BAD_CAST "width", BAD_CAST buf);
        std::snprintf(buf, sizeof buf, "%.17g", out.viewHeight);
        xmlSetProp(root, BAD_CAST "height", BAD_CAST buf);
    }

    xmlNode* level = root;
    std::vector<xmlNode*> kids = DrawableChildren(level);
    // Only a g is unwrapped; a lone a or switch stays a single part and is refused below. Root > g
    // > (path, g, rect) gives three parts. A drawable g has at least one drawable child, so only
    // the root can leave kids empty.
    while (kids.size() == 1 && Name(kids[0]) == "g") {
        level = kids[0];
        kids = DrawableChildren(level);
    }
    if (kids.empty()) throw Refusal{"the drawing draws nothing"};
    if (kids.size() == 1) throw Refusal{"the drawing has only one part: put each part into a group of its own"};
    if (kids.size() > kMaxSvgCandidates)
        throw Refusal{"the drawing has " + std::to_string(kids.size()) + " parts side by side, more than " +
                      std::to_string(kMaxSvgCandidates)};

    int next = 0;
    // Skips every id counted in the document, not just those of parts: if part-1 is taken
    // anywhere, the first new id is part-2. The new id is recorded so that it is not handed out
    // twice.
    auto freshId = [&] {
        std::string id;
        do id = "part-" + std::to_string(++next);
        while (ids.count(id));
        ids[id] = 1;
        return id;
    };
    for (xmlNode* k : kids) {
        std::optional<std::string> id = Attr(k, "id");
        // An id is kept only if it is present, not empty, used once and free of white space.
        // Counts are not lowered after a renaming, so two parts that share an id both get new
        // ones.
        bool usable = id && !id->empty() && ids[*id] == 1 &&
                      std::none_of(id->begin(), id->end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
        if (!usable) {
            id = freshId();
            xmlSetProp(k, BAD_CAST "id", BAD_CAST id->c_str());
        }
        out.parts.push_back({*id, std::string(Name(k))});
    }

    xmlChar* mem = nullptr;
    int len = 0;
    // Has to come after the size and the ids are set on the tree, as these bytes are what carries
    // them to the drawing step. The buffer is ours to free once copied.
    xmlDocDumpMemoryEnc(doc.get(), &mem, &len, "UTF-8");
    if (!mem) throw Refusal{"out of memory"};
    out.bytes.assign(reinterpret_cast<const char*>(mem), static_cast<size_t>(len));
    xmlFree(mem);
    return out;
}

}  // namespace

void InitSvgReader() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// Either drawing is set or error is, not both: the drawing is assigned only once Read has
// returned.
SvgReadResult ReadSvgStructure(std::string_view bytes) {
    InitSvgReader();
    SvgReadResult r;
    try {
        r.drawing = Read(bytes);
    } catch (const Refusal& e) {
        r.error = e.why;
    } catch (const std::bad_alloc&) {
        r.error = "out of memory";
    }
    return r;
}

}  // namespace engine::art
