#pragma once
// XML property lists (libplist), read into a checked tree.
//
//   engine::PlistDocument doc = engine::PlistDocument::Parse(body);
//   if (!doc.Ok()) { log doc.Error(); ... }
//   engine::PlistValue<int64_t> n = doc.Root()["ads"][0]["count"].Integer();
//   if (n.Ok()) use(*n); else log n.Error();   // e.g. root["ads"][0]["count"]: is a string
//
// Nothing here throws or crashes on bad input: a missing key, a wrong kind or an index out of
// range gives a view that carries the error on, and every accessor returns a PlistValue that
// is either a value or an error text naming the path. libplist reads some bad content
// without complaint (<integer>abc</integer> as 0, broken base64 as garbage bytes, a key
// without a value), so the raw text of integers, reals and data is checked here, and a
// number that is not one, or data that is not base64, is an error value of its own.
// Malformed structure makes the whole document an error.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class PlistKind { Dictionary, Array, String, Integer, Real, Boolean, Data, Date, Uid };
const char* PlistKindName(PlistKind kind);

template <class T>
class PlistValue {
public:
    PlistValue(T value) : _value(std::move(value)) {}  // NOLINT
    static PlistValue Failure(std::string error) {
        PlistValue v;
        v._error = std::move(error);
        return v;
    }
    bool Ok() const { return _value.has_value(); }
    explicit operator bool() const { return Ok(); }
    // Only when Ok.
    const T& operator*() const { return *_value; }
    const T* operator->() const { return &*_value; }
    T ValueOr(T fallback) const { return _value ? *_value : std::move(fallback); }
    const std::string& Error() const { return _error; }

private:
    PlistValue() = default;
    std::optional<T> _value;
    std::string _error;
};

namespace detail {
struct PlistNode;
}

// A place in a document: a node, or the error met on the way there. Views keep their
// document alive, so they may outlive the PlistDocument they came from.
class PlistView {
public:
    bool Ok() const { return _node != nullptr; }
    // The error met on the way (only when !Ok).
    const std::string& Error() const { return _error; }
    // Where this is, for messages: root["a"][2].
    const std::string& Path() const { return _path; }
    // Only when Ok.
    PlistKind Kind() const;
    bool Is(PlistKind kind) const { return Ok() && Kind() == kind; }

    // The value under a key of a dictionary.
    PlistView operator[](std::string_view key) const;
    // An element of an array.
    PlistView operator[](size_t index) const;
    PlistView operator[](int index) const { return (*this)[static_cast<size_t>(index < 0 ? SIZE_MAX : index)]; }
    bool Has(std::string_view key) const;
    // Keys of a dictionary in document order (empty for anything else).
    std::vector<std::string> Keys() const;
    // Entries of a dictionary or elements of an array; 0 for anything else.
    size_t Size() const;

    PlistValue<std::string> String() const;
    PlistValue<int64_t> Integer() const;
    PlistValue<double> Real() const;  // an integer is read as a real too
    PlistValue<bool> Boolean() const;
    // The decoded bytes of a <data> element.
    PlistValue<std::string> Data() const;
    // The elements of an array.
    PlistValue<std::vector<PlistView>> Array() const;

private:
    friend class PlistDocument;
    PlistView(std::shared_ptr<const detail::PlistNode> root, const detail::PlistNode* node,
              std::string path, std::string error);
    PlistView Child(const detail::PlistNode* node, std::string path) const;
    PlistView Fail(std::string path, std::string what) const;
    template <class T>
    PlistValue<T> Wrong(PlistKind wanted) const;

    std::shared_ptr<const detail::PlistNode> _root;
    const detail::PlistNode* _node = nullptr;
    std::string _path;
    std::string _error;
};

class PlistDocument {
public:
    // Reads an XML property list. A document nested deeper than kMaxDepth is refused.
    static PlistDocument Parse(std::string_view xml);
    static constexpr int kMaxDepth = 256;

    bool Ok() const { return _root != nullptr; }
    const std::string& Error() const { return _error; }
    // The top value; a failed view carrying Error() when the document did not parse.
    PlistView Root() const;

private:
    std::shared_ptr<const detail::PlistNode> _root;
    std::string _error;
};

// Strict base64 (RFC 4648 alphabet; white space between groups allowed; padding optional but
// never in the middle): the bytes, or nothing when the text is not base64.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace engine
