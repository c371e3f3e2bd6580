/*
 * Turns XML text into a tree of nodes and gives it out through views that carry either a node or
 * an error. Parse first scans the raw text for numbers, data, keys and depth, then lets libplist
 * build its own tree, and a Builder copies that tree while pairing each number or data node with
 * its raw text in document order. The counts must agree at the end, or the whole document is
 * refused. Views share ownership of the finished tree, which is no longer changed, and turn misuse
 * into error texts naming the path.
 */
#include "engine/platform/plist.h"

#include <plist/plist.h>

#include <charconv>
#include <cstdlib>
#include <limits>

#include "engine/platform/text_checks.h"

namespace engine {
namespace detail {
// The kind decides which of the other fields mean anything; the rest keep their defaults. Views
// hold plain pointers into the children vectors, so a tree must not be altered once Parse has
// stored it.
struct PlistNode {
    PlistKind kind = PlistKind::String;
    std::string text;  // string; data: the decoded bytes
    int64_t integer = 0;
    double real = 0;
    bool boolean = false;
    std::string badValue;            // why the raw text of a number or data is not one
    std::vector<std::string> keys;   // dictionary: one per child
    std::vector<PlistNode> children; // dictionary values or array elements
};
}  // namespace detail

using detail::PlistNode;

// The names carry their article because they are put straight into messages such as "is a string,
// not an integer".
const char* PlistKindName(PlistKind kind) {
    switch (kind) {
        case PlistKind::Dictionary: return "a dictionary";
        case PlistKind::Array: return "an array";
        case PlistKind::String: return "a string";
        case PlistKind::Integer: return "an integer";
        case PlistKind::Real: return "a real";
        case PlistKind::Boolean: return "a boolean";
        case PlistKind::Data: return "data";
        case PlistKind::Date: return "a date";
        case PlistKind::Uid: return "a UID";
    }
    // Reached when the value is none of the enumerators, for example after a cast.
    return "?";
}

namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The result points into the characters of s, so it is valid just as long as they are.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsXmlSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsXmlSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The raw text of the elements libplist does not check, in document order, so that each can
// be matched with the node libplist made of it.
struct RawScan {
    std::vector<std::string> integers, reals, datas;
    size_t keys = 0;
    int maxDepth = 0;
    std::string error;
};

// A light pass over the tags, with no tree and no check of well-formedness, which is left to
// libplist. It must record one entry for each integer, real and data element, even an empty one,
// because Builder pairs them by position.
RawScan ScanRaw(std::string_view xml) {
    RawScan scan;
    int depth = 0;
    size_t i = 0;
    auto skipPast = [&](std::string_view end) {
        size_t at = xml.find(end, i);
        i = at == std::string_view::npos ? xml.size() : at + end.size();
    };
    // Comments, CDATA sections and processing instructions are jumped over whole: something that
    // looks like an integer tag inside them makes no node, and counting it would shift every later
    // pairing.
    while ((i = xml.find('<', i)) != std::string_view::npos) {
        std::string_view rest = xml.substr(i);
        if (rest.starts_with("<!--")) { skipPast("-->"); continue; }
        if (rest.starts_with("<![CDATA[")) { skipPast("]]>"); continue; }
        if (rest.starts_with("<?")) { skipPast("?>"); continue; }
        if (rest.starts_with("<!")) {
            // A document type, perhaps with an internal subset in brackets.
            size_t close = rest.find_first_of("[>");
            // Declarations inside the brackets have '>' characters of their own, so the skip goes
            // to ']' first and then to the '>' that ends the document type.
            if (close != std::string_view::npos && rest[close] == '[') {
                i += close;
                skipPast("]");
            }
            skipPast(">");
            continue;
        }
        bool closing = rest.size() > 1 && rest[1] == '/';
        size_t nameStart = closing ? 2 : 1;
        size_t nameEnd = nameStart;
        while (nameEnd < rest.size() && !IsXmlSpace(rest[nameEnd]) && rest[nameEnd] != '>' &&
               rest[nameEnd] != '/')
            ++nameEnd;
        std::string_view name = rest.substr(nameStart, nameEnd - nameStart);
        size_t tagEnd = rest.find('>', nameEnd);
        if (tagEnd == std::string_view::npos) break;  // libplist reports the cut-off document
        bool selfClosing = rest[tagEnd - 1] == '/';
        i += tagEnd + 1;
        bool container = name == "dict" || name == "array";
        if (closing) {
            if (container) --depth;
            continue;
        }
        // Counts open containers from 1 for the outermost. A self-closing one holds nothing and
        // has no closing tag to lower the depth again, so it is left out.
        if (container && !selfClosing) scan.maxDepth = std::max(scan.maxDepth, ++depth);
        if (name == "key") ++scan.keys;
        std::vector<std::string>* into = name == "integer" ? &scan.integers
                                        : name == "real"  ? &scan.reals
                                        : name == "data"  ? &scan.datas
                                                          : nullptr;
        if (!into) continue;
        // An empty element still takes its place in the list. Its text is "", which the number
        // parsers refuse, so an empty integer becomes a bad value rather than 0.
        if (selfClosing) {
            into->emplace_back();
            continue;
        }
        // The '>' is left out of the search text so that a closing tag with white space before its
        // '>' is found too.
        std::string close = "</" + std::string(name);
        size_t end = xml.find(close, i);
        if (end == std::string_view::npos) break;
        std::string_view content = xml.substr(i, end - i);
        // Markup inside a number is never right; "<" keeps it from parsing as one below.
        into->emplace_back(content.find('<') != std::string_view::npos ? "<markup>" : std::string(content));
        // Stops at the closing tag, which the next round reads and passes over, since it is not a
        // container's.
        i = end;
    }
    return scan;
}

// Sign and 0x prefix are taken off by hand because from_chars accepts neither for an unsigned
// number: "-0x10" leaves "10" in base 16, magnitude 16, result -16. Nothing comes back for empty
// text or a value outside int64_t.
std::optional<int64_t> ParseInteger(std::string_view raw) {
    std::string_view s = Trim(raw);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return std::nullopt;
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    // The whole text has to be used up: "12abc" parses as 12 but stops at 'a', so it is refused.
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (!negative && magnitude > kMax) return std::nullopt;
    // The negative side reaches one further than the positive: 9223372036854775808 is refused, yet
    // with a minus sign it is the smallest int64_t. That one value is returned as a constant,
    // since its magnitude does not fit int64_t and so cannot be negated there.
    if (negative && magnitude > kMax + 1) return std::nullopt;
    if (negative) return magnitude == kMax + 1 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
    return static_cast<int64_t>(magnitude);
}

// from_chars ignores the locale, so the decimal sign is '.' everywhere and "1,5" is refused at the
// comma. It takes no leading '+', which is why that is removed first.
std::optional<double> ParseReal(std::string_view raw) {
    std::string_view s = Trim(raw);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Walks libplist's tree depth first, children in order, which is the order ScanRaw met the
// elements in. The counters are positions in the raw lists; Parse compares them with the list
// sizes afterwards to find elements that were never paired.
struct Builder {
    const RawScan& raw;
    size_t integers = 0, reals = 0, datas = 0, entries = 0;
    std::string error;

    // Hands out the next raw text and advances the caller's counter; null means the tree has more
    // such nodes than the text has elements.
    const std::string* Next(const std::vector<std::string>& list, size_t& at) {
        if (at >= list.size()) return nullptr;
        return &list[at++];
    }

    bool Build(plist_t from, PlistNode& to, int depth) {
        // The root is depth 0 here, while the scan counts containers from 1. A string inside 256
        // nested arrays is therefore at depth 256 and passes both checks.
        if (depth > PlistDocument::kMaxDepth) {
            error = "nested deeper than " + std::to_string(PlistDocument::kMaxDepth) + " levels";
            return false;
        }
        switch (plist_get_node_type(from)) {
            case PLIST_DICT: {
                to.kind = PlistKind::Dictionary;
                plist_dict_iter it = nullptr;
                plist_dict_new_iter(from, &it);
                bool ok = it != nullptr;
                while (ok) {
                    char* key = nullptr;
                    plist_t value = nullptr;
                    plist_dict_next_item(from, it, &key, &value);
                    // A null value marks the end of the dictionary; ok is still true then, so the
                    // loop ends as a success.
                    if (!value) {
                        std::free(key);
                        break;
                    }
                    // One key and one child are added per round, so keys[k] names children[k]. The
                    // key is a copy owned by the caller and is freed here; the value still belongs
                    // to libplist's tree.
                    to.keys.emplace_back(key ? key : "");
                    std::free(key);
                    ++entries;
                    to.children.emplace_back();
                    ok = Build(value, to.children.back(), depth + 1);
                }
                std::free(it);
                return ok;
            }
            case PLIST_ARRAY: {
                to.kind = PlistKind::Array;
                uint32_t n = plist_array_get_size(from);
                // Sized once before the loop, so the references passed to Build are not moved by
                // growth.
                to.children.resize(n);
                for (uint32_t k = 0; k < n; ++k)
                    if (!Build(plist_array_get_item(from, k), to.children[k], depth + 1)) return false;
                return true;
            }
            case PLIST_STRING: {
                to.kind = PlistKind::String;
                // By pointer and length: plist_get_string_val asserts (aborts the program) on
                // a string with a NUL in it, which any answer from the network can hold.
                uint64_t length = 0;
                // The pointer leads into libplist's node, so the bytes are copied before Parse
                // frees the tree.
                const char* s = plist_get_string_ptr(from, &length);
                to.text = s ? std::string(s, static_cast<size_t>(length)) : std::string();
                return true;
            }
            case PLIST_BOOLEAN: {
                to.kind = PlistKind::Boolean;
                uint8_t b = 0;
                plist_get_bool_val(from, &b);
                to.boolean = b != 0;
                return true;
            }
            case PLIST_UINT: {
                to.kind = PlistKind::Integer;
                // libplist's own number is not read at all; the value comes from the raw text. A
                // text that does not parse is noted in badValue and the document stays good, so
                // one bad number fails just when it is asked for.
                const std::string* text = Next(raw.integers, integers);
                if (!text) return Unmatched();
                if (auto v = ParseInteger(*text)) to.integer = *v;
                else to.badValue = "'" + LogSafe(Trim(*text)) + "' is not an integer";
                return true;
            }
            case PLIST_REAL: {
                to.kind = PlistKind::Real;
                const std::string* text = Next(raw.reals, reals);
                if (!text) return Unmatched();
                if (auto v = ParseReal(*text)) to.real = *v;
                else to.badValue = "'" + LogSafe(Trim(*text)) + "' is not a number";
                return true;
            }
            case PLIST_DATA: {
                to.kind = PlistKind::Data;
                const std::string* text = Next(raw.datas, datas);
                if (!text) return Unmatched();
                if (auto bytes = DecodeBase64(*text)) to.text = std::move(*bytes);
                else to.badValue = "the data is not valid base64";
                return true;
            }
            // Just the kind is kept: a date can be recognised but its value is not stored.
            case PLIST_DATE: to.kind = PlistKind::Date; return true;
            case PLIST_UID:
                // Made from a one-entry dictionary {CF$UID: integer}.
                to.kind = PlistKind::Uid;
                // The scan saw that dictionary's key and integer, but the tree shows a single UID
                // node. Both are counted here, or the totals in Parse would not agree.
                ++entries;
                if (!Next(raw.integers, integers)) return Unmatched();
                return true;
            default:
                error = "holds a value of an unknown kind";
                return false;
        }
    }

    // Returns false so that a caller can set the error and fail in one statement.
    bool Unmatched() {
        error = "its values could not be matched with its text";
        return false;
    }
};

}  // namespace

PlistDocument PlistDocument::Parse(std::string_view xml) {
    PlistDocument doc;
    // libplist takes the length as 32 bits; a longer text would be cut by the cast below.
    if (xml.size() > std::numeric_limits<uint32_t>::max()) {
        doc._error = "property list: too large";
        return doc;
    }
    RawScan raw = ScanRaw(xml);
    // Checked before libplist gets the text, so a document nested too deeply is turned away
    // without building its tree.
    if (raw.maxDepth > kMaxDepth) {
        doc._error = "property list: nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return doc;
    }
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    if (!root) {
        doc._error = "property list: not a well-formed XML property list";
        return doc;
    }
    auto node = std::make_shared<PlistNode>();
    Builder b{raw, 0, 0, 0, 0, {}};
    bool ok = b.Build(root, *node, 0);
    // Build has copied what it needs, so libplist's tree is freed on success and failure alike.
    plist_free(root);
    // With the keys a, b, a the scan counts three but the dictionary holds two entries, so the
    // document is refused instead of silently losing a value.
    if (ok && (b.integers != raw.integers.size() || b.reals != raw.reals.size() ||
               b.datas != raw.datas.size() || b.entries != raw.keys))
        ok = b.Unmatched();  // a repeated key, a key without a value, or the like
    if (!ok) {
        doc._error = "property list: " + b.error;
        return doc;
    }
    doc._root = std::move(node);
    return doc;
}

// A failed document gives a view with no node and the parse error, so a chain of lookups can start
// without checking Ok first.
PlistView PlistDocument::Root() const { return PlistView(_root, _root.get(), "root", _root ? "" : _error); }

// --- views --------------------------------------------------------------------------------

PlistView::PlistView(std::shared_ptr<const PlistNode> root, const PlistNode* node, std::string path,
                     std::string error)
    : _root(std::move(root)), _node(node), _path(std::move(path)), _error(std::move(error)) {}

// The node must belong to the tree of _root, because sharing _root is what keeps it alive.
PlistView PlistView::Child(const PlistNode* node, std::string path) const { return PlistView(_root, node, std::move(path), ""); }

PlistView PlistView::Fail(std::string path, std::string what) const {
    return PlistView(_root, nullptr, path, path + ": " + what);
}

// A failed view also answers String, so Is, which checks Ok first, is the way to test a kind.
PlistKind PlistView::Kind() const { return _node ? _node->kind : PlistKind::String; }

// The path grows at each step but the first error is passed on unchanged: if "a" is missing,
// root["a"]["b"] has the longer path and still reports root["a"] as missing. Keys are searched one
// by one, so the cost grows with the dictionary.
PlistView PlistView::operator[](std::string_view key) const {
    std::string path = _path + "[\"" + LogSafe(key) + "\"]";
    if (!_node) return PlistView(_root, nullptr, path, _error);
    if (_node->kind != PlistKind::Dictionary)
        return Fail(path, std::string(_path) + " is " + PlistKindName(_node->kind) + ", not a dictionary");
    for (size_t k = 0; k < _node->keys.size(); ++k)
        if (_node->keys[k] == key) return Child(&_node->children[k], path);
    return Fail(path, "missing");
}

// The int overload turns a negative index into SIZE_MAX. It is shown as "-" in the path and then
// fails the range check like any index that is too large.
PlistView PlistView::operator[](size_t index) const {
    std::string path = _path + "[" + (index == SIZE_MAX ? std::string("-") : std::to_string(index)) + "]";
    if (!_node) return PlistView(_root, nullptr, path, _error);
    if (_node->kind != PlistKind::Array)
        return Fail(path, std::string(_path) + " is " + PlistKindName(_node->kind) + ", not an array");
    if (index >= _node->children.size())
        return Fail(path, "out of range (the array has " + std::to_string(_node->children.size()) + ")");
    return Child(&_node->children[index], path);
}

// False for a failed view or another kind as well, so it does not tell a missing key from a wrong
// place.
bool PlistView::Has(std::string_view key) const {
    if (!Is(PlistKind::Dictionary)) return false;
    for (const std::string& k : _node->keys)
        if (k == key) return true;
    return false;
}

std::vector<std::string> PlistView::Keys() const { return Is(PlistKind::Dictionary) ? _node->keys : std::vector<std::string>{}; }

size_t PlistView::Size() const {
    return Is(PlistKind::Dictionary) || Is(PlistKind::Array) ? _node->children.size() : 0;
}

template <class T>
PlistValue<T> PlistView::Wrong(PlistKind wanted) const {
    // Three causes in order: an error from an earlier step, the right kind with unusable content,
    // and another kind. The node is null in the first case, so that test has to come before the
    // others.
    if (!_node) return PlistValue<T>::Failure(_error);
    if (_node->kind == wanted && !_node->badValue.empty())
        return PlistValue<T>::Failure(_path + ": " + _node->badValue);
    return PlistValue<T>::Failure(_path + ": is " + PlistKindName(_node->kind) + ", not " + PlistKindName(wanted));
}

PlistValue<std::string> PlistView::String() const {
    if (!Is(PlistKind::String)) return Wrong<std::string>(PlistKind::String);
    return _node->text;
}

PlistValue<int64_t> PlistView::Integer() const {
    if (!Is(PlistKind::Integer) || !_node->badValue.empty()) return Wrong<int64_t>(PlistKind::Integer);
    return _node->integer;
}

PlistValue<double> PlistView::Real() const {
    // Integers beyond 2^53 in size may be rounded, since a double cannot hold all of them exactly.
    if (Is(PlistKind::Integer) && _node->badValue.empty()) return static_cast<double>(_node->integer);
    if (!Is(PlistKind::Real) || !_node->badValue.empty()) return Wrong<double>(PlistKind::Real);
    return _node->real;
}

PlistValue<bool> PlistView::Boolean() const {
    if (!Is(PlistKind::Boolean)) return Wrong<bool>(PlistKind::Boolean);
    return _node->boolean;
}

PlistValue<std::string> PlistView::Data() const {
    if (!Is(PlistKind::Data) || !_node->badValue.empty()) return Wrong<std::string>(PlistKind::Data);
    return _node->text;
}

// Each element gets its own indexed path and a share of the tree, so it can be kept after this
// view is gone. An empty array gives an empty vector, not an error.
PlistValue<std::vector<PlistView>> PlistView::Array() const {
    if (!Is(PlistKind::Array)) return Wrong<std::vector<PlistView>>(PlistKind::Array);
    std::vector<PlistView> out;
    out.reserve(_node->children.size());
    for (size_t k = 0; k < _node->children.size(); ++k)
        out.push_back(Child(&_node->children[k], _path + "[" + std::to_string(k) + "]"));
    return out;
}

// --- base64 -------------------------------------------------------------------------------

std::optional<std::string> DecodeBase64(std::string_view text) {
    // Gives the six bits a character stands for, or -1 outside the alphabet, which includes '-'
    // and '_'.
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    uint32_t group = 0;
    int inGroup = 0;
    int padding = 0;
    for (char c : text) {
        if (IsXmlSpace(c)) continue;
        if (c == '=') {
            // Padding only completes a group of two or three characters, at the very end.
            if (inGroup < 2) return std::nullopt;
            // Counted together with the characters of the open group: "TWE=" makes 4 and passes,
            // "TWE==" makes 5 and is refused. After a full group inGroup is 0 again, so "TWFu="
            // already fails the check above.
            ++padding;
            if (inGroup + padding > 4) return std::nullopt;
            continue;
        }
        if (padding > 0) return std::nullopt;
        int v = value(c);
        if (v < 0) return std::nullopt;
        // Four characters fill 24 bits, which are three bytes: "TWFu" has the values 19, 22, 5 and
        // 46 and gives "Man".
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++inGroup == 4) {
            out += static_cast<char>((group >> 16) & 0xff);
            out += static_cast<char>((group >> 8) & 0xff);
            out += static_cast<char>(group & 0xff);
            group = 0;
            inGroup = 0;
        }
    }
    // Padding may be left out, but if present it must complete the group: "TQ" and "TQ==" are
    // accepted, "TQ=" is not.
    if (padding > 0 && inGroup + padding != 4) return std::nullopt;
    // A single leftover character holds six bits, too few for a byte.
    if (inGroup == 1) return std::nullopt;
    // Two characters hold 12 bits, one byte and four spare bits, so "TQ" gives "M". Three hold 18
    // bits, two bytes and two spare bits, so "TWE" gives "Ma". The shifts drop the spare bits.
    if (inGroup == 2) {
        out += static_cast<char>((group >> 4) & 0xff);
    } else if (inGroup == 3) {
        out += static_cast<char>((group >> 10) & 0xff);
        out += static_cast<char>((group >> 2) & 0xff);
    }
    return out;
}

}  // namespace engine
