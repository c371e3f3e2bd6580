/*
 * Keeps a table of loaded sounds and a fixed array of streams, both in one static state. Load
 * resolves a path to a store entry and decodes it once; Play turns a sound id into a voice on a
 * chosen slot and hands out a stream id. Stop, IsPlaying and Voice find the slot again by that id,
 * so an id whose slot was taken over simply matches nothing.
 */
#include "engine/audio/native_sound_pool.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/data/resource_store.h"

namespace engine {
namespace {

// Slot indexes go straight to PlayPooled as its channel slot, so both counts must agree.
static_assert(NativeSoundPool::kStreams == AudioBackend::kPoolChannels);

constexpr float kMinRate = 0.5f;
constexpr float kMaxRate = 2.0f;

struct Sound {
    std::string path;  // the store entry it came from
    std::string kind;
    std::shared_ptr<const AudioClip> clip;
    // Starts at 1 with the first Load; the sound is erased when Unload brings it to 0.
    int loads = 0;
};

struct Stream {
    // 0 marks an empty slot. A sound that ran out keeps its id here until the slot is reused, so a
    // nonzero id alone does not mean it is playing.
    int id = 0;
    int sound = 0;
    int priority = 0;
    uint64_t order = 0;  // when it started: the oldest gives way first
    VoiceId voice = 0;
};

struct PoolState {
    std::map<int, Sound> sounds;
    std::array<Stream, NativeSoundPool::kStreams> streams{};
    int nextSound = 0;
    int nextStream = 0;
    uint64_t order = 0;
};
PoolState& P() {
    static PoolState p;
    return p;
}

bool Playing(const Stream& s) {
    return s.id && Audio::Backend().IsPlaying(s.voice);
}

float Volume01(float v) {
    return v > 0 ? std::min(v, 1.0f) : 0.0f;
}

// The store entry an asset path names: "dir/name.ogg" is "dir/name" of kind "ogg".
const ResourceEntry* FindEntry(std::string_view assetPath) {
    size_t slash = assetPath.rfind('/');
    size_t dot = assetPath.rfind('.');
    // Only a dot after the last slash starts an extension: in "ui.v2/btn" the dot belongs to the
    // directory, so the whole path is looked up.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        std::string kind(assetPath.substr(dot + 1));
        std::transform(kind.begin(), kind.end(), kind.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (kind == "ogg" || kind == "wav")
            return ResourceStore::Find(assetPath.substr(0, dot), kind);
    }
    // Also reached with an unknown extension: "btn.v2" is tried whole, as ogg first and then as
    // wav.
    for (const char* kind : {"ogg", "wav"})
        if (const ResourceEntry* e = ResourceStore::Find(assetPath, kind)) return e;
    return nullptr;
}

}  // namespace

int NativeSoundPool::Load(std::string_view assetPath) {
    PoolState& p = P();
    const ResourceEntry* entry = FindEntry(assetPath);
    if (!entry) {
        Log::Error("Sound pool: no sound at '", assetPath, "'");
        return 0;
    }
    // Compares the resolved entry, not the text asked for, so "btn" and "btn.ogg" share an id when
    // they lead to the same entry. It runs before the read, so a repeated Load decodes nothing.
    for (auto& [id, s] : p.sounds)
        if (s.path == entry->path && s.kind == entry->kind) {
            ++s.loads;
            return id;
        }
    auto bytes = ResourceStore::ReadBytes(*entry);
    if (!bytes) {
        Log::Error("Sound pool: '", assetPath, "' could not be read");
        return 0;
    }
    std::shared_ptr<const AudioClip> clip = AudioClip::Decode(*bytes, entry->kind, entry->path);
    if (!clip) return 0;  // the decoder said why
    int id = ++p.nextSound;
    p.sounds.emplace(id, Sound{entry->path, entry->kind, std::move(clip), 1});
    return id;
}

int NativeSoundPool::Play(int soundId, float leftVolume, float rightVolume, int priority, int loop,
                          float rate) {
    PoolState& p = P();
    auto it = p.sounds.find(soundId);
    if (it == p.sounds.end()) {
        Log::Warning("Sound pool: no loaded sound ", soundId);
        return 0;
    }
    float left = Volume01(leftVolume);
    // The sign is tested before clamping, since Volume01 would turn -1 into silence. With left 0.5
    // and right -1, both sides get 0.5.
    float right = rightVolume < 0 ? left : Volume01(rightVolume);
    // 3 becomes 2 and 0.1 becomes 0.5, but 0 or a negative rate becomes 1.
    rate = rate > 0 ? std::clamp(rate, kMinRate, kMaxRate) : 1.0f;  // NaN plays at normal speed
    loop = std::max(loop, -1);

    // A free stream, else the lowest priority (oldest first) that this one may replace.
    int slot = -1;
    for (int i = 0; i < kStreams && slot < 0; ++i)
        if (!Playing(p.streams[size_t(i)])) slot = i;
    if (slot < 0) {
        for (int i = 0; i < kStreams; ++i) {
            const Stream& s = p.streams[size_t(i)];
            if (s.priority > priority) continue;
            // With streams of priority 1, 0, 0 and orders 5, 9, 7, a new sound of priority 1 first
            // picks order 5, then 9 for its lower priority, then 7 as the older equal.
            if (slot < 0 || s.priority < p.streams[size_t(slot)].priority ||
                (s.priority == p.streams[size_t(slot)].priority &&
                 s.order < p.streams[size_t(slot)].order))
                slot = i;
        }
        if (slot < 0) return 0;
    }
    VoiceId voice = Audio::Backend().PlayPooled(slot, it->second.clip, left, right, loop, rate);
    if (!voice) {
        p.streams[size_t(slot)] = Stream{};
        return 0;
    }
    Stream& s = p.streams[size_t(slot)];
    // Overwriting the slot retires the previous stream's id, so a late Stop with it cannot cut off
    // the new sound.
    s = Stream{++p.nextStream, soundId, priority, ++p.order, voice};
    return s.id;
}

void NativeSoundPool::Stop(int streamId) {
    if (streamId <= 0) return;
    for (auto& s : P().streams)
        if (s.id == streamId) {
            Audio::Backend().Stop(s.voice);
            s = Stream{};
        }
}

bool NativeSoundPool::IsPlaying(int streamId) {
    if (streamId <= 0) return false;
    for (auto& s : P().streams)
        if (s.id == streamId) return Playing(s);
    return false;
}

uint64_t NativeSoundPool::Voice(int streamId) {
    if (streamId <= 0) return 0;
    for (auto& s : P().streams)
        if (s.id == streamId) return s.voice;
    return 0;
}

bool NativeSoundPool::Unload(int soundId) {
    PoolState& p = P();
    auto it = p.sounds.find(soundId);
    if (it == p.sounds.end()) return false;
    // After two Loads the first Unload returns here, leaving the sound loaded and its streams
    // playing.
    if (--it->second.loads > 0) return true;
    for (auto& s : p.streams)
        if (s.id && s.sound == soundId) {
            Audio::Backend().Stop(s.voice);
            s = Stream{};
        }
    p.sounds.erase(it);
    return true;
}

void NativeSoundPool::Reset() {
    PoolState& p = P();
    for (auto& s : p.streams)
        if (s.id) Audio::Backend().Stop(s.voice);
    // Only streams and sounds are cleared; the id counters run on. If the last sound was 3, the
    // next new one is 4, and ids from before the reset stay unknown.
    p.streams.fill(Stream{});
    p.sounds.clear();
}

}  // namespace engine
