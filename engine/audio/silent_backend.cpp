/*
 * Keeps a table of voices, each with an end time and two gains, and produces no sound. The end is
 * worked out once, when a voice starts; nothing ticks afterwards, and later calls compare it with
 * the clock. Ended voices stay in the table until a Prune, so finding an id does not prove that it
 * still plays.
 */
#include "engine/audio/silent_backend.h"

#include <algorithm>
#include <limits>

#include "engine/audio/audio_clip.h"
#include "engine/core/time.h"

namespace engine {

double SilentBackend::Now() {
    return Time::GetClock().RealSeconds();
}

void SilentBackend::Prune() {
    double now = Now();
    std::erase_if(_voices, [now](const auto& kv) { return kv.second.end <= now; });
}

VoiceId SilentBackend::PlaySource(const std::shared_ptr<const AudioClip>& clip, float volume,
                                  bool loop) {
    if (!clip || clip->Frames() == 0) return 0;
    // Ended voices go first, or they would still count against the source limit below.
    Prune();
    int sources = 0;
    for (auto& [id, v] : _voices) sources += v.pooled ? 0 : 1;
    if (sources >= kSourceChannels) return 0;  // as many as the device has channels for
    Voice v;
    v.end = loop ? std::numeric_limits<double>::infinity() : Now() + clip->Length();
    v.left = v.right = volume;
    VoiceId id = NextSerial();
    _voices.emplace(id, v);
    return id;
}

void SilentBackend::SetSourceVolume(VoiceId voice, float volume) {
    if (auto it = _voices.find(voice); it != _voices.end() && !it->second.pooled)
        it->second.left = it->second.right = volume;
}

VoiceId SilentBackend::PlayPooled(int slot, const std::shared_ptr<const AudioClip>& clip,
                                  float left, float right, int loops, float rate) {
    if (slot < 0 || slot >= kPoolChannels || !clip || clip->Frames() == 0 || rate <= 0) return 0;
    Stop(_slots[size_t(slot)]);
    Voice v;
    v.pooled = true;
    v.left = left;
    v.right = right;
    // `loops` counts repeats after the first pass: a 2 s clip at rate 2 with loops 1 lasts 2 / 2 *
    // 2 = 2 s.
    v.end = loops < 0 ? std::numeric_limits<double>::infinity()
                      : Now() + double(clip->Length()) / rate * (loops + 1);
    VoiceId id = NextSerial();
    _voices.emplace(id, v);
    _slots[size_t(slot)] = id;
    return id;
}

void SilentBackend::Stop(VoiceId voice) {
    _voices.erase(voice);
}

void SilentBackend::StopAll() {
    _voices.clear();
    _slots.fill(0);
}

bool SilentBackend::IsPlaying(VoiceId voice) {
    auto it = _voices.find(voice);
    return it != _voices.end() && Now() < it->second.end;
}

VoiceGain SilentBackend::Gain(VoiceId voice) {
    // Covers ended voices not yet pruned, and keeps at() from throwing on an unknown id.
    if (!IsPlaying(voice)) return {};
    const Voice& v = _voices.at(voice);
    // Applied on reading, so a new listener volume reaches sources already playing.
    float scale = v.pooled ? 1.0f : _listener;
    return {v.left * scale, v.right * scale};
}

int SilentBackend::PlayingCount() {
    Prune();
    return int(_voices.size());
}

}  // namespace engine
