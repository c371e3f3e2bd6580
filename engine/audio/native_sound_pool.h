#pragma once
// The low-latency sound pool: 16 streams on mixer channels of their own, for short sounds
// the game fires often (button clicks). Sounds are addressed by asset path: the store path
// with its file extension, as the game names its files ("Android Native Audio/btn.ogg" is
// the store path "Android Native Audio/btn" of kind "ogg"); a path without an extension
// takes whichever sound the store has there.
//
//   int id = engine::NativeSoundPool::Load("Android Native Audio/btn.ogg");
//   if (soundOn) engine::NativeSoundPool::Play(id);      // callers check the sound switch
//   engine::NativeSoundPool::Unload(id);
//
// Loading a sound that is already loaded (by either form of its path) gives the same id and
// counts once more; the sound
// is freed when every Load has had its Unload. Ids are never reused. The pool is not scaled
// by the listener volume.

#include <cstdint>
#include <string_view>

namespace engine {

class NativeSoundPool {
  public:
    static constexpr int kStreams = 16;

    // A positive sound id, or 0 (logged) when the path names no readable sound.
    static int Load(std::string_view assetPath);
    // Plays a loaded sound; returns a positive stream id, or 0 when the id is unknown or all
    // 16 streams play sounds of higher priority. A right volume below 0 means "as the left".
    // loop: 0 once, n extra times, -1 for ever. rate: 1 is normal speed, 0.5 .. 2.
    // When every stream is busy the new sound takes the stream of the lowest priority that
    // is not above its own (the oldest among equals).
    static int Play(int soundId, float leftVolume = 1, float rightVolume = -1, int priority = 1,
                    int loop = 0, float rate = 1);
    static void Stop(int streamId);
    static bool IsPlaying(int streamId);
    // The backend's voice of a stream (0: none); for diagnostics and tests.
    static uint64_t Voice(int streamId);
    // Stops the sound's streams when this was its last Load. False for an unknown id.
    static bool Unload(int soundId);
    // Stops and unloads everything.
    static void Reset();
};

}  // namespace engine
