#pragma once
// The one owner of the game's sound: the music of the current scene from a playlist, one-shot
// effects, looping ambient sounds and the single on/off switch, persisted under "soundState".
// Muting goes through the global listener volume: everything keeps playing, silently.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

class ListMusicConfig {
public:
    std::vector<std::shared_ptr<engine::AudioClip>> _audioClips;
    int _countRepeatedBeforeNext = 0;
    int _repeated = 0;
    int _current = 0;

    ListMusicConfig() = default;
    explicit ListMusicConfig(std::vector<std::shared_ptr<engine::AudioClip>> clips) : _audioClips(std::move(clips)) {}
    void Fields(engine::FieldVisitor& v);

    // The track to play when the playlist is (re)started; may move the position.
    std::shared_ptr<engine::AudioClip> Current();
    // The track after the current one, when one has finished.
    std::shared_ptr<engine::AudioClip> Next();
    // Every clip of this playlist is also in other's (by identity), with the same repeat count.
    bool Equals(const ListMusicConfig* other) const;
};

class AudioController : public engine::Component {
public:
    static constexpr const char* soundPref = "soundState";
    static inline engine::Ref<engine::SceneObject> _gameObject;
    static inline engine::Ref<engine::AudioSource> _music;
    static inline std::shared_ptr<ListMusicConfig> _currentList;
    static inline std::vector<std::shared_ptr<ListMusicConfig>> _lists;
    static inline std::vector<engine::Ref<engine::AudioSource>> _ambients;

    const char* TypeName() const override { return "AudioController"; }

    static bool soundOn();
    static void SetSoundOnPref(bool value);

    static void Init();
    static void PlayListMusic(const ListMusicConfig& list);
    static engine::AudioSource* PlaySound(const std::shared_ptr<engine::AudioClip>& clip, float volume);
    static void PlayAmbient(const std::shared_ptr<engine::AudioClip>& clip, float volume);
    static void StopAmbient(const std::shared_ptr<engine::AudioClip>& clip);
    static bool isSoundOn();
    static void setSoundOn(bool val);
    static void SetMusicVolume(float val);
    static void PlayMusic(const std::shared_ptr<engine::AudioClip>& clip);
    static void StopListMusic();
    static void setSoundVolume(float val);
    // Fades the listener volume one step per frame; the caller runs it.
    static engine::Routine SoundVolume(float from, float to, float speed);

    void Update() override;
};

// A scene's playlist: started when the scene starts.
class ListMusic : public engine::Component {
public:
    ListMusicConfig _data;
    const char* TypeName() const override { return "ListMusic"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
};

namespace AndroidSound {

// Short, latency-critical sounds on the low-latency pool, loaded by asset path and shared by
// use count.
class NativeSoundAndroid {
public:
    struct DataSound {
        int Id = 0;
        int _count = 0;
        void Inc() { ++_count; }
        void Dec() { _count = _count > 0 ? _count - 1 : 0; }
        void Clear() { _count = 0; }
        bool IsEmpty() const { return _count == 0; }
    };
    static inline std::map<std::string, DataSound> _loadedSound;

    static void Ini();
    static void Load(const std::string& fullName);
    static void Play(const std::string& fullName);
    static void Unload(const std::string& fullName);
    static void UnloadAll();
};

}  // namespace AndroidSound
