/*
 * Bookkeeping for device handles, kept per texture in one entry that holds a source, its copies
 * and the sizes recently asked for. A draw looks for a copy with Find, asks Wanted on a miss and
 * hands a new copy over with Add. Calls that take a version, except the read-only WouldWant, go
 * through At, which empties an outdated entry. EndFrame must run once per drawn frame, since ages
 * are measured with the counter it advances.
 */
#include "engine/render/drawn_copies.h"

#include <algorithm>
#include <tuple>

namespace engine {

DrawnCopies::DrawnCopies(std::function<void(void*)> destroy, size_t budgetBytes, uint64_t idleFrames)
    : _destroy(std::move(destroy)), _budget(budgetBytes), _idle(idleFrames) {}

// Calls the destroy callback for every handle still held, so whatever the callback uses must
// outlive this object.
DrawnCopies::~DrawnCopies() {
    for (auto& [t, e] : _entries) {
        DropCopies(e);
        DropSource(e);
    }
}

// Both flips are packed into two bits, so a copy mirrored both ways mixes in 3. A collision only
// costs time, because the map still compares whole keys.
size_t DrawnCopies::KeyHash::operator()(const Key& k) const {
    size_t h = 1469598103934665603ull;
    for (int v : {k.sx, k.sy, k.sw, k.sh, k.dw, k.dh, (k.flipX ? 1 : 0) | (k.flipY ? 2 : 0), k.vx, k.vy, k.vw, k.vh})
        h = (h ^ static_cast<size_t>(static_cast<unsigned>(v))) * 1099511628211ull;
    return h;
}

size_t DrawnCopies::CopyCount() const {
    size_t n = 0;
    for (auto& [t, e] : _entries) n += e.copies.size();
    return n;
}

// Creates the entry if there is none. Any differing version, lower ones too, drops what is held
// and forgets the noted sizes, so the next size asked for counts as the first again.
DrawnCopies::Entry& DrawnCopies::At(const Texture* t, unsigned version) {
    Entry& e = _entries[t];
    if (e.version != version) {
        DropCopies(e);
        DropSource(e);
        e.seen.clear();
        e.version = version;
    }
    return e;
}

void DrawnCopies::DropCopies(Entry& e) {
    for (auto& [k, h] : e.copies) {
        _copyBytes -= h.copy.bytes;
        _freed += h.copy.bytes;
        _destroy(h.copy.handle);
    }
    e.copies.clear();
}

void DrawnCopies::DropSource(Entry& e) {
    if (!e.source) return;
    _sourceBytes -= e.sourceBytes;
    _freed += e.sourceBytes;
    _destroy(e.source);
    e.source = nullptr;
    e.sourceBytes = 0;
}

void* DrawnCopies::Source(const Texture* t, unsigned version) {
    Entry& e = At(t, version);
    if (e.source) e.sourceUsed = _frame;
    return e.source;
}

// Takes over the handle. A source already held is destroyed first, so the same handle must not be
// passed in again.
void DrawnCopies::SetSource(const Texture* t, unsigned version, void* handle, size_t bytes, bool cheap) {
    Entry& e = At(t, version);
    DropSource(e);
    e.source = handle;
    e.sourceBytes = bytes;
    e.cheap = cheap;
    e.sourceUsed = _frame;
    _sourceBytes += bytes;
}

const DrawnCopies::Copy* DrawnCopies::Find(const Texture* t, unsigned version, const Key& key) {
    Entry& e = At(t, version);
    auto it = e.copies.find(key);
    if (it == e.copies.end()) return nullptr;
    it->second.used = _frame;
    return &it->second.copy;
}

bool DrawnCopies::Wanted(const Texture* t, unsigned version, const Key& key) {
    Entry& e = At(t, version);
    // The first size a picture is drawn at is copied at once: a new scene's pictures are then
    // scaled once, not by the renderer in their first frame and again for their copies in the
    // next. A zoom costs one copy at most, which goes once idle.
    if (e.copies.empty() && e.seen.empty()) return true;
    for (auto& [k, when] : e.seen)
        if (k == key) {
            // A size noted in frame 7 is granted in frame 7 or 8; asked for next in frame 9, it is
            // noted afresh and refused.
            if (when + 1 >= _frame) return true;
            when = _frame;
            return false;
        }
    e.seen.emplace_back(key, _frame);
    return false;
}

bool DrawnCopies::WouldWant(const Texture* t, unsigned version, const Key& key) const {
    auto it = _entries.find(t);
    // Wanted would start from an emptied entry here and grant the first size, hence true.
    if (it == _entries.end() || it->second.version != version) return true;
    const Entry& e = it->second;
    if (e.copies.empty() && e.seen.empty()) return true;
    for (auto& [k, when] : e.seen)
        if (k == key) return when + 1 >= _frame;
    return false;
}

void DrawnCopies::Add(const Texture* t, unsigned version, const Key& key, Copy copy) {
    Entry& e = At(t, version);
    std::erase_if(e.seen, [&](const auto& s) { return s.first == key; });
    auto [it, fresh] = e.copies.try_emplace(key);
    // A copy already held under this key is destroyed and its bytes taken off before the new one
    // is counted.
    if (!fresh) {
        _copyBytes -= it->second.copy.bytes;
        _freed += it->second.copy.bytes;
        _destroy(it->second.copy.handle);
    }
    it->second = {copy, _frame};
    _copyBytes += copy.bytes;
}

// Entries are keyed by address, so a texture must be forgotten before another one can be created
// at the same address.
void DrawnCopies::Forget(const Texture* t) {
    auto it = _entries.find(t);
    if (it == _entries.end()) return;
    DropCopies(it->second);
    DropSource(it->second);
    _entries.erase(it);
}

void DrawnCopies::DropCheapSources() {
    for (auto& [t, e] : _entries)
        if (e.source && e.cheap && !e.copies.empty()) DropSource(e);
}

void DrawnCopies::DropSourcesDrawnFromCopies() {
    // The counter has already moved on after EndFrame: with it at 10, a source used in frame 9
    // stays and one used in frame 8 goes.
    for (auto& [t, e] : _entries)
        if (e.source && !e.copies.empty() && e.sourceUsed + 1 < _frame) DropSource(e);
}

std::vector<const Texture*> DrawnCopies::CostlySources() const {
    std::vector<const Texture*> out;
    for (auto& [t, e] : _entries)
        if (e.source && !e.cheap) out.push_back(t);
    return out;
}

void DrawnCopies::EndFrame() {
    const uint64_t now = _frame;
    auto idle = [&](uint64_t used) { return used + _idle < now; };
    for (auto it = _entries.begin(); it != _entries.end();) {
        Entry& e = it->second;
        bool drawn = false;  // a copy of it was drawn lately
        for (auto c = e.copies.begin(); c != e.copies.end();) {
            if (idle(c->second.used)) {
                _copyBytes -= c->second.copy.bytes;
                _freed += c->second.copy.bytes;
                _destroy(c->second.copy.handle);
                c = e.copies.erase(c);
            } else {
                drawn = true;
                ++c;
            }
        }
        // A source goes only if a copy survived the loop above; a texture drawn straight from its
        // source keeps it. A cheap one last used in frame 10 goes at the end of frame 41.
        if (e.source && drawn && (idle(e.sourceUsed) || (e.cheap && e.sourceUsed + kCheapIdleFrames < now)))
            DropSource(e);
        std::erase_if(e.seen, [&](const auto& s) { return s.second + 1 < now; });
        if (!e.source && e.copies.empty() && e.seen.empty())
            it = _entries.erase(it);
        else
            ++it;
    }
    // Only copies count towards the budget, not sources. An entry emptied here stays in the map
    // until a later EndFrame removes it.
    if (_copyBytes > _budget) {
        // Oldest first; the ones drawn this very frame go last.
        std::vector<std::tuple<uint64_t, const Texture*, Key>> all;
        for (auto& [t, e] : _entries)
            for (auto& [k, h] : e.copies) all.emplace_back(h.used, t, k);
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
        for (auto& [used, t, k] : all) {
            if (_copyBytes <= _budget) break;
            Entry& e = _entries[t];
            auto c = e.copies.find(k);
            _copyBytes -= c->second.copy.bytes;
            _freed += c->second.copy.bytes;
            _destroy(c->second.copy.handle);
            e.copies.erase(c);
        }
    }
    // Advanced last, so that all the ages above are measured against the frame just drawn.
    ++_frame;
}

}  // namespace engine
