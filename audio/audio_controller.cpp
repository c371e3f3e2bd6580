/*
 * Keeps the sound state in static members, so callers need no instance; the one component that
 * Init creates is there to receive Update each frame. PlayListMusic chooses a playlist and starts
 * a track, and Update moves to the next one when the music source falls silent. Each effect gets a
 * source of its own that is destroyed after the clip's length, while ambient loops stay listed
 * until they are stopped. Init has to run first, as the sources are attached to the object it
 * makes. The native sounds at the end are separate: they are counted per path and played from the
 * engine's pool.
 */
#include "audio/audio_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/audio/native_sound_pool.h"
#include "engine/core/log.h"
#include "engine/data/fields.h"
#include "engine/data/preferences.h"

// --- playlists ---------------------------------------------------------------------------

void ListMusicConfig::Fields(engine::FieldVisitor& v) {
    // Only the settings are visited. _repeated and _current are the running position and stay out
    // of the data.
    engine::Field(v, "_audioClips", _audioClips);
    engine::Field(v, "_countRepeatedBeforeNext", _countRepeatedBeforeNext);
}

// Counts this start first, then moves on once the count exceeds the limit. With three tracks and a
// limit of 1, successive starts give indexes 0, 1, 1, 2, 2, 0. With the default limit of 0 every
// start moves, so the first gives index 1.
std::shared_ptr<engine::AudioClip> ListMusicConfig::Current() {
    if (_audioClips.empty()) return nullptr;
    ++_repeated;
    if (_repeated > _countRepeatedBeforeNext) {
        _repeated = 0;
        _current = (_current + 1) % static_cast<int>(_audioClips.size());
    }
    return _audioClips[static_cast<size_t>(_current)];
}

// Leaves _repeated alone: a track that follows another is not a restart. A list of one track wraps
// to itself and so repeats.
std::shared_ptr<engine::AudioClip> ListMusicConfig::Next() {
    if (_audioClips.empty()) return nullptr;
    _current = (_current + 1) % static_cast<int>(_audioClips.size());
    return _audioClips[static_cast<size_t>(_current)];
}

// The test runs one way: {A} equals {A, B}, but {A, B} does not equal {A}. Order is ignored. A
// null other is unequal, which lets PlayListMusic pass its current list before any has been set.
bool ListMusicConfig::Equals(const ListMusicConfig* other) const {
    if (!other) return false;
    for (auto& clip : _audioClips)
        if (std::find(other->_audioClips.begin(), other->_audioClips.end(), clip) == other->_audioClips.end())
            return false;
    return _countRepeatedBeforeNext == other->_countRepeatedBeforeNext;
}

// --- the controller ----------------------------------------------------------------------

bool AudioController::soundOn() { return engine::Preferences::GetInt(soundPref, 1) != 0; }
void AudioController::SetSoundOnPref(bool value) { engine::Preferences::SetInt(soundPref, value ? 1 : 0); }

// The host object is kept across scene loads, so the music source and the sounds attached to it
// outlive the scene that started them.
void AudioController::Init() {
    engine::Log::Info("AudioController invoke");
    engine::SceneObject* obj = engine::SceneObject::Create("AudioController");
    _gameObject = obj;
    engine::KeepAcrossLoads(obj);
    engine::AudioSource* music = obj->AddComponent<engine::AudioSource>();
    music->SetPlayOnAwake(false);
    _music = music;
    obj->AddComponent<AudioController>();
    // Brings the listener volume in line with the stored switch, which counts as on when nothing
    // has been stored yet.
    setSoundOn(soundOn());
}

void AudioController::PlayListMusic(const ListMusicConfig& list) {
    if (list._audioClips.empty()) {
        engine::Log::Warning("A playlist without tracks was asked to play; the music stays as it is");
        return;
    }
    // Asking for the list that is already current does not restart the track, so music can run on
    // from one scene to the next.
    if (list.Equals(_currentList.get())) return;
    std::shared_ptr<ListMusicConfig> found;
    for (auto& l : _lists)
        if (l->Equals(&list)) {
            found = l;
            break;
        }
    // The controller keeps its own copy, with its position and repeat count. Coming back to a
    // playlist later therefore carries on from there, and the caller's list is never changed.
    if (!found) {
        found = std::make_shared<ListMusicConfig>(list);
        _lists.push_back(found);
    }
    _currentList = found;
    if (engine::AudioSource* m = _music.Get()) {
        m->SetClip(_currentList->Current());
        m->Play();
    }
}

// Every call adds a new source, so effects can overlap, even of the same clip. The result is null
// without a clip or host object; otherwise it points to a source that goes away after the clip's
// length, so hold it in a Ref if it must be kept.
engine::AudioSource* AudioController::PlaySound(const std::shared_ptr<engine::AudioClip>& clip, float volume) {
    if (!clip) {
        engine::Log::Warning("Try play null sound.");
        return nullptr;
    }
    engine::SceneObject* obj = _gameObject.Get();
    if (!obj) return nullptr;
    auto* s = obj->AddComponent<engine::AudioSource>();
    s->SetPlayOnAwake(false);
    s->SetClip(clip);
    s->SetVolume(volume);
    s->Play();
    engine::Destroy(s, clip->Length());
    return s;
}

// One source per clip: a repeated request changes nothing, not even the volume. Requests are not
// counted, so a single StopAmbient ends the loop for everyone who asked for it.
void AudioController::PlayAmbient(const std::shared_ptr<engine::AudioClip>& clip, float volume) {
    if (!clip) return;
    for (auto& a : _ambients)
        if (a && a->Clip() == clip) return;
    engine::SceneObject* obj = _gameObject.Get();
    if (!obj) return;
    auto* s = obj->AddComponent<engine::AudioSource>();
    s->SetPlayOnAwake(false);
    s->SetLoop(true);
    s->SetVolume(std::clamp(volume, 0.0f, 1.0f));
    s->SetClip(clip);
    s->Play();
    _ambients.emplace_back(s);
}

void AudioController::StopAmbient(const std::shared_ptr<engine::AudioClip>& clip) {
    // References to sources destroyed elsewhere go first, because the loop below dereferences each
    // entry without a test.
    std::erase_if(_ambients, [](const engine::Ref<engine::AudioSource>& a) { return !a; });
    for (auto it = _ambients.begin(); it != _ambients.end(); ++it) {
        if ((*it)->Clip() != clip) continue;
        // The pointer is taken before erase invalidates the iterator, and the function returns
        // without touching the iterator again.
        engine::AudioSource* s = it->Get();
        _ambients.erase(it);
        s->Stop();
        engine::Destroy(s);
        return;
    }
}

bool AudioController::isSoundOn() { return soundOn(); }

void AudioController::setSoundOn(bool val) {
    engine::AudioListener::SetVolume(val ? 1.0f : 0.0f);
    SetSoundOnPref(val);
}

void AudioController::SetMusicVolume(float val) {
    if (engine::AudioSource* m = _music.Get()) m->SetVolume(val);
}

// Wraps the clip in a list of one, so it repeats until other music is chosen or StopListMusic is
// called.
void AudioController::PlayMusic(const std::shared_ptr<engine::AudioClip>& clip) {
    PlayListMusic(ListMusicConfig({clip}));
}

void AudioController::StopListMusic() {
    if (engine::AudioSource* m = _music.Get()) {
        m->Stop();
        // Without this, Update would see a silent source with a list and start the next track. It
        // also lets the same playlist be started again.
        _currentList.reset();
    }
}

// Changes only what is heard now. The stored switch stays, so isSoundOn may report true at volume
// 0.
void AudioController::setSoundVolume(float val) { engine::AudioListener::SetVolume(val); }

engine::Routine AudioController::SoundVolume(float from, float to, float speed) {
    float v = from;
    // speed is the step per frame, given as a positive size; a falling fade turns it round, so 1
    // to 0 by 0.25 steps by -0.25.
    if (to < from) speed = -speed;
    if (speed == 0) co_return;  // would never reach the end
    // Compared against one step rather than for equality, since repeated float additions may never
    // land exactly on the target.
    while (std::fabs(v - to) >= std::fabs(speed)) {
        engine::AudioListener::SetVolume(v);
        co_await engine::NextFrame{};
        v += speed;
    }
}

void AudioController::Update() {
    engine::AudioSource* m = _music.Get();
    if (!_currentList || !m || m->IsPlaying()) return;
    m->SetClip(_currentList->Next());
    m->Play();
}

void ListMusic::Fields(engine::FieldVisitor& v) { engine::Field(v, "_data", _data); }
void ListMusic::Start() { AudioController::PlayListMusic(_data); }

// --- the low-latency sounds ----------------------------------------------------------------

namespace AndroidSound {

void NativeSoundAndroid::Ini() {
    // The pool holds 16 streams of its own; nothing more to ask for on this platform.
    engine::Log::Info("Native sound pool ready (", engine::NativeSoundPool::kStreams, " streams)");
}

// Two users of one path make one pool entry with a count of 2, and the second Unload releases it.
// A load that yields no positive id is not recorded, so Play and Unload ignore the path and a
// later Load tries again.
void NativeSoundAndroid::Load(const std::string& fullName) {
    auto it = _loadedSound.find(fullName);
    if (it != _loadedSound.end()) {
        it->second.Inc();
        return;
    }
    int id = engine::NativeSoundPool::Load(fullName);
    if (id > 0) _loadedSound[fullName] = DataSound{id, 1};
}

void NativeSoundAndroid::Play(const std::string& fullName) {
    auto it = _loadedSound.find(fullName);
    if (it == _loadedSound.end()) return;
    engine::NativeSoundPool::Play(it->second.Id, 1, -1, 1, 0, 1);
}

void NativeSoundAndroid::Unload(const std::string& fullName) {
    auto it = _loadedSound.find(fullName);
    if (it == _loadedSound.end()) return;
    it->second.Dec();
    if (!it->second.IsEmpty()) return;
    engine::NativeSoundPool::Unload(it->second.Id);
    _loadedSound.erase(it);
}

// Disregards the use counts. Holders that call Unload afterwards find no entry and return.
void NativeSoundAndroid::UnloadAll() {
    for (auto& [name, d] : _loadedSound) engine::NativeSoundPool::Unload(d.Id);
    _loadedSound.clear();
}

}  // namespace AndroidSound
