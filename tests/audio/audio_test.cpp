/*
 * Checks sound from stored bytes to what is heard: clips are encoded in memory, mounted in the
 * ResourceStore, loaded, and played through an AudioSource or the NativeSoundPool on the current
 * Audio backend. Most timing tests use the silent backend, whose clock moves when the TestRunner
 * runs frames; those on SDL's dummy driver wait in real time. The backend and the listener volume
 * are global, so the fixtures set them before a test and shut audio down after it. The last tests
 * open backends themselves, to check how a device that cannot be opened is reported.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/native_sound_pool.h"
#include "engine/audio/sdl_mixer_backend.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/resource_store.h"
#include "engine/data/template.h"
#include "engine/testing/test_runner.h"
#include "tools/sounds/sound_files.h"

using namespace engine;

namespace {

// A soft 440 Hz tone, interleaved.
std::vector<float> Tone(double seconds, int channels, int rate, float level = 0.5f) {
    // Rounding keeps a product that lands just below a whole number from losing a frame: 0.3 s at
    // 48000 Hz is 14400 frames, or 28800 floats in stereo. Channels carry the same value, so left
    // and right are equally loud.
    size_t frames = size_t(std::llround(seconds * rate));
    std::vector<float> s(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * size_t(channels) + size_t(c)] =
                level * float(std::sin(2 * 3.14159265 * 440 * double(i) / rate));
    return s;
}

// Samples take two bytes: 0.5 s of mono at 22050 Hz is 11025 frames and 22050 bytes of sound,
// which the truncation test counts on.
std::string Wav(double seconds, int channels = 1, int rate = 44100, float level = 0.5f) {
    return sounds::EncodeWav(Tone(seconds, channels, rate, level), channels, rate);
}

// Vorbis is lossy, so the tests compare an Ogg clip with another decoding of it and not with the
// Tone it was made from.
std::string Ogg(double seconds, int channels = 1, int rate = 44100) {
    return sounds::EncodeVorbis(Tone(seconds, channels, rate), channels, rate, 0.3f, 7).value();
}

// An 8-bit unsigned mono WAV, written by hand: SDL converts it on loading.
std::string Wav8(size_t frames, int rate) {
    // WAV numbers are little-endian, so the lowest byte goes first whatever the machine's own
    // order.
    auto u32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto u16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
    // The RIFF size leaves out its own first 8 bytes: 44 of header less 8 is 36, plus one byte a
    // frame, so 8000 frames give 8036. Format 1 is PCM, and with one channel of one byte the byte
    // rate equals the sample rate.
    std::string s = "RIFF" + u32(36 + uint32_t(frames)) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
                    u32(uint32_t(rate)) + u32(uint32_t(rate)) + u16(1) + u16(8) + "data" +
                    u32(uint32_t(frames));
    // Unsigned 8-bit sound has its silence at 128, so this wave swings between 68 and 188 and does
    // not wrap.
    for (size_t i = 0; i < frames; ++i) s += char(128 + int(60 * std::sin(double(i) * 0.1)));
    return s;
}

// Base of the fixtures here. Derived ones replace SetUp to open another backend and still rely on
// this TearDown to close it.
class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Audio::Init(AudioOptions::Silent());
        // The listener volume is shared by the whole program; a test that turned it down must not
        // quieten the next one.
        AudioListener::SetVolume(1);
    }
    void TearDown() override { Audio::Shutdown(); }

    // Gives back a source set up but not started; the caller calls Play. The clip must be mounted
    // first, under the same path.
    AudioSource* MakeSource(const std::string& clipPath, bool loop, float volume = 1) {
        auto* s = SceneObject::Create("speaker")->AddComponent<AudioSource>();
        s->SetClip(ResourceStore::Load<AudioClip>(clipPath));
        s->SetLoop(loop);
        s->SetVolume(volume);
        return s;
    }

    // Built before SetUp and destroyed after TearDown, so audio shuts down while the runner is
    // still there.
    TestRunner runner;
};

// --- clips --------------------------------------------------------------------------------

TEST_F(AudioTest, ClipsDecodeOnceAndKnowTheirLength) {
    // The seconds column is what Length must tell; for the hand-written WAV it is 8000 frames /
    // 16000 Hz = 0.5.
    struct Case {
        const char* kind;
        std::string bytes;
        int channels, rate;
        double seconds;
    } cases[] = {
        {"wav", Wav(0.25, 1, 22050), 1, 22050, 0.25}, {"wav", Wav(1.0, 2, 44100), 2, 44100, 1.0},
        {"wav", Wav8(8000, 16000), 1, 16000, 0.5},    {"ogg", Ogg(0.5, 1, 44100), 1, 44100, 0.5},
        {"ogg", Ogg(0.3, 2, 48000), 2, 48000, 0.3},
    };
    // A path of its own for each case keeps the cache from handing back the clip of the case
    // before.
    int n = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.channels) + " ch " +
                     std::to_string(c.rate));
        std::string path = "Sounds/case" + std::to_string(n++);
        ResourceStore::Mount(path, c.kind, c.bytes);
        auto clip = ResourceStore::Load<AudioClip>(path);
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip->Length(), c.seconds, 1e-3);
        EXPECT_EQ(clip->Channels(), c.channels);
        EXPECT_EQ(clip->Frequency(), c.rate);
        EXPECT_EQ(clip->Name(), path);
        EXPECT_EQ(ResourceStore::Load<AudioClip>(path), clip);  // the same clip while cached
    }
}

TEST_F(AudioTest, ClipFromAFileInTheStore) {
    auto root = runner.DataDir() / "store";
    std::filesystem::create_directories(root / "Sounds");
    // The unnamed streams are destroyed at the end of their statements, so both files are written
    // out and closed before SetRoot reads the manifest.
    std::ofstream(root / "Sounds" / "boop.ogg", std::ios::binary) << Ogg(0.75);
    std::ofstream(root / "manifest.json") << R"({"resources":[
        {"path":"Sounds/boop","file":"Sounds/boop.ogg","kind":"ogg"}]})";
    ASSERT_TRUE(ResourceStore::SetRoot(root));
    auto clip = ResourceStore::Load<AudioClip>("Sounds/boop");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->Length(), 0.75, 1e-3);
    // Unload drops the clip from the cache, so the next Load makes a new one. The old clip is
    // still held here, so the two cannot share an address and look equal.
    ResourceStore::Unload(clip.get());
    EXPECT_NE(ResourceStore::Load<AudioClip>("Sounds/boop"), clip);
}

// An Ogg clip from the store reads its header on load and decodes when first played: the
// length it tells before and the samples after agree with decoding it outright.
TEST_F(AudioTest, OggClipsDecodeOnFirstUseToTheSameSamples) {
    std::string ogg = Ogg(0.4, 2, 48000);
    ResourceStore::Mount("Sounds/lazy", "ogg", ogg);
    auto clip = ResourceStore::Load<AudioClip>("Sounds/lazy");
    ASSERT_TRUE(clip);
    // Frames and Length must be asked before Samples, which sets off the decoding; afterwards they
    // would no longer show what the header alone told.
    size_t frames = clip->Frames();
    float length = clip->Length();
    auto eager = AudioClip::Decode(ogg, "ogg", "eager");
    ASSERT_TRUE(eager);
    EXPECT_EQ(clip->Samples(), eager->Samples());
    EXPECT_EQ(frames, eager->Frames());
    EXPECT_EQ(clip->Frames(), frames);
    EXPECT_FLOAT_EQ(length, eager->Length());
}

// A reader gives an Ogg clip piece by piece in the same samples as decoding it whole, again
// after a rewind; one over a file cut short gives what is there and then ends.
TEST_F(AudioTest, OggReadersGiveTheDecodedSamplesPieceByPiece) {
    std::string ogg = Ogg(0.6, 2, 44100);
    ResourceStore::Mount("Sounds/long", "ogg", ogg);
    auto clip = ResourceStore::Load<AudioClip>("Sounds/long");
    ASSERT_TRUE(clip && clip->CanStream());
    auto whole = AudioClip::Decode(ogg, "ogg", "whole");
    ASSERT_TRUE(whole);
    auto reader = clip->OpenReader();
    ASSERT_TRUE(reader);
    // Read counts frames and the buffer counts samples, hence the factor 2 for stereo; 0 frames
    // ends the loop. Vorbis blocks are powers of two in size, so pieces of 333 frames run across
    // their edges.
    auto readAll = [&](AudioClipReader& r) {
        std::vector<int16_t> all, piece(333 * 2);
        while (size_t n = r.Read(piece.data(), 333)) all.insert(all.end(), piece.begin(), piece.begin() + std::ptrdiff_t(n * 2));
        return all;
    };
    EXPECT_EQ(readAll(*reader), whole->Samples());
    // The first pass left the reader at its end; without the rewind the second would give nothing.
    ASSERT_TRUE(reader->Rewind());
    EXPECT_EQ(readAll(*reader), whole->Samples());
    EXPECT_EQ(clip->HeldBytes(), 0u);  // reading decoded nothing into the clip

    // Cut after the headers: the probe still reads the format, the reader ends early.
    ResourceStore::Mount("Sounds/cut", "ogg", ogg.substr(0, ogg.size() / 2));
    // The early end is checked where the half file still loads as a clip that can stream;
    // otherwise there is no reader to ask.
    if (auto cut = ResourceStore::Load<AudioClip>("Sounds/cut"); cut && cut->CanStream()) {
        auto r = cut->OpenReader();
        ASSERT_TRUE(r);
        EXPECT_LT(readAll(*r).size(), whole->Samples().size());
    }
    ResourceStore::Mount("Sounds/junk", "ogg", std::string(4000, 'x'));
    EXPECT_FALSE(ResourceStore::Load<AudioClip>("Sounds/junk"));
}

TEST_F(AudioTest, UnreadableSoundsAreLoggedNulls) {
    std::string wav = Wav(0.1);
    std::string ogg = Ogg(0.1);
    // The two shortened rows stop inside their headers: 40 bytes is less than the 58-byte first
    // page of a Vorbis stream, and 30 less than the 44-byte header of a plain WAV.
    struct Case {
        const char* kind;
        std::string bytes;
    } cases[] = {
        {"ogg", "this is not a sound"},
        {"ogg", ogg.substr(0, 40)},
        {"wav", ""},
        {"wav", wav.substr(0, 30)},
        {"wav", "RIFF\x10\0\0\0WAVEjunkjunkjunk"},
    };
    int n = 0;
    for (auto& c : cases) {
        std::string path = "Sounds/bad" + std::to_string(n++);
        SCOPED_TRACE(path);
        // A capture for each case, in place before Load, so the path found in the log comes from
        // this load.
        LogCapture log;
        ResourceStore::Mount(path, c.kind, c.bytes);
        EXPECT_FALSE(ResourceStore::Load<AudioClip>(path));
        EXPECT_TRUE(log.Contains(path));
    }
}

// A WAV cut off inside its sound plays what is there, and says so once a run.
TEST_F(AudioTest, ATruncatedWavPlaysWhatIsThereAndSaysSoOnce) {
    const std::string whole = Wav(0.5, 1, 22050);  // 22050 bytes of sound
    // 11025 of the 22050 bytes stay, an odd number: 5512 whole samples and half of one, or 0.24998
    // s. The tolerance below takes that in.
    const std::string cut = whole.substr(0, whole.size() - 11025);
    LogCapture log;
    ResourceStore::Mount("Sounds/cut", "wav", cut);
    auto clip = ResourceStore::Load<AudioClip>("Sounds/cut");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->Length(), 0.25, 0.01);
    // Unloading makes the second Load read the bytes again, so a count of 1 shows that the message
    // is held back for a sound already reported, and not just saved by the cache.
    ResourceStore::Unload("Sounds/cut");
    ASSERT_TRUE(ResourceStore::Load<AudioClip>("Sounds/cut"));
    EXPECT_EQ(log.Count("Sound 'Sounds/cut' is cut short: 11025 of its 22050 bytes of sound are there"), 1);
    // The uncut file shows that the message depends on missing bytes and does not come with each
    // WAV.
    ResourceStore::Mount("Sounds/whole", "wav", whole);
    ASSERT_TRUE(ResourceStore::Load<AudioClip>("Sounds/whole"));
    EXPECT_FALSE(log.Contains("Sounds/whole"));
}

// --- sources and the listener, on the silent backend's clock ------------------------------

TEST_F(AudioTest, OneShotEndsAfterItsLengthLoopPlaysOn) {
    ResourceStore::Mount("Sounds/half", "wav", Wav(0.5));
    AudioSource* once = MakeSource("Sounds/half", false);
    AudioSource* loop = MakeSource("Sounds/half", true);
    once->Play();
    loop->Play();
    Time::SetTimeScale(0);  // sound keeps real time, as it does with speakers
    // Checks on both sides of the 0.5 s length: at 0.45 s both sources play, at 0.55 s the
    // one-shot is over. Ten seconds more take the loop through another twenty rounds.
    runner.RunFor(0.45f);
    EXPECT_TRUE(once->IsPlaying());
    EXPECT_TRUE(loop->IsPlaying());
    runner.RunFor(0.1f);
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_TRUE(loop->IsPlaying());
    runner.RunFor(10);
    EXPECT_TRUE(loop->IsPlaying());
    loop->Stop();
    EXPECT_FALSE(loop->IsPlaying());
}

TEST_F(AudioTest, PlayRestartsFromTheBeginning) {
    ResourceStore::Mount("Sounds/half", "wav", Wav(0.5));
    AudioSource* s = MakeSource("Sounds/half", false);
    s->Play();
    runner.RunFor(0.4f);
    // Played again at 0.4 s. By 0.8 s the first run would have been over, so still playing means
    // the clip began anew; 0.55 s into the second run it has ended.
    s->Play();
    runner.RunFor(0.4f);
    EXPECT_TRUE(s->IsPlaying());
    runner.RunFor(0.15f);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioTest, SourcesFollowTheirComponentsLifeCycle) {
    ResourceStore::Mount("Sounds/hum", "wav", Wav(0.5));
    // The template leaves playOnAwake out, so this also checks that a source starts by itself
    // unless told otherwise.
    auto tpl = Template::Parse(R"({"$type": "Template", "root": {"name": "Radio", "components": [
        {"type": "AudioSource", "clip": "Sounds/hum", "loop": true, "volume": 0.7}]}})",
                               "Radio");
    ASSERT_TRUE(tpl);
    SceneObject* radio = Instantiate(*tpl);
    auto* s = radio->GetComponent<AudioSource>();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->IsPlaying());  // playOnAwake
    EXPECT_FLOAT_EQ(s->Volume(), 0.7f);
    runner.Frame();

    // Switching off the object or just the component stops the sound, and switching either back on
    // starts it again without a call to Play.
    radio->SetActive(false);
    EXPECT_FALSE(s->IsPlaying());
    {
        LogCapture log;
        s->Play();  // a disabled source stays quiet
        EXPECT_FALSE(s->IsPlaying());
        EXPECT_TRUE(log.Contains("disabled"));
    }
    radio->SetActive(true);
    EXPECT_TRUE(s->IsPlaying());
    s->SetEnabled(false);
    EXPECT_FALSE(s->IsPlaying());
    s->SetEnabled(true);
    EXPECT_TRUE(s->IsPlaying());

    // Destroy takes effect at the end of the frame. After that s points to a component that is
    // gone, so the backend is asked for its count instead.
    Destroy(radio);
    EXPECT_EQ(Audio::Backend().PlayingCount(), 1);  // until the end of the frame
    runner.Frame();
    EXPECT_EQ(Audio::Backend().PlayingCount(), 0);
}

TEST_F(AudioTest, WithoutPlayOnAwakeASourceWaitsAndANewClipStopsTheOld) {
    ResourceStore::Mount("Sounds/a", "wav", Wav(0.5));
    ResourceStore::Mount("Sounds/b", "wav", Wav(0.5));
    auto tpl = Template::Parse(R"({"$type": "Template", "root": {"name": "Quiet", "components": [
        {"type": "AudioSource", "clip": "Sounds/a", "playOnAwake": false}]}})",
                               "Quiet");
    ASSERT_TRUE(tpl);
    auto* s = Instantiate(*tpl)->GetComponent<AudioSource>();
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    // The cache gives back the same clip object, so nothing changes for the source. A different
    // clip stops the old sound and waits for Play, as the check on Sounds/b shows.
    s->SetClip(ResourceStore::Load<AudioClip>("Sounds/a"));  // the same clip: plays on
    EXPECT_TRUE(s->IsPlaying());
    s->SetClip(ResourceStore::Load<AudioClip>("Sounds/b"));
    EXPECT_FALSE(s->IsPlaying());
}

// --- the sound pool on the silent backend -------------------------------------------------

TEST_F(AudioTest, PoolStreamsLastTheirLengthAtTheirRate) {
    ResourceStore::Mount("Android Native Audio/btn", "ogg", Ogg(0.5));
    int id = NativeSoundPool::Load("Android Native Audio/btn.ogg");
    ASSERT_GT(id, 0);
    // The arguments after the id are left volume, right volume (-1: same as left), priority,
    // repeats (-1: endless) and rate. From 0.5 s of sound, normal lasts 0.5 s, fast 0.25 s at
    // double rate and twice 1 s with one repeat; the checks fall at 0.3, 0.6 and 1.1 s.
    int normal = NativeSoundPool::Play(id);
    int fast = NativeSoundPool::Play(id, 1, -1, 1, 0, 2.0f);
    int twice = NativeSoundPool::Play(id, 1, -1, 1, 1);
    int forever = NativeSoundPool::Play(id, 1, -1, 1, -1);
    for (int s : {normal, fast, twice, forever}) EXPECT_GT(s, 0);
    runner.RunFor(0.3f);
    EXPECT_FALSE(NativeSoundPool::IsPlaying(fast));
    EXPECT_TRUE(NativeSoundPool::IsPlaying(normal));
    runner.RunFor(0.3f);
    EXPECT_FALSE(NativeSoundPool::IsPlaying(normal));
    EXPECT_TRUE(NativeSoundPool::IsPlaying(twice));
    runner.RunFor(0.5f);
    EXPECT_FALSE(NativeSoundPool::IsPlaying(twice));
    EXPECT_TRUE(NativeSoundPool::IsPlaying(forever));
    NativeSoundPool::Stop(forever);
    EXPECT_FALSE(NativeSoundPool::IsPlaying(forever));
}

TEST_F(AudioTest, BusyPoolGivesWayByPriorityThenAge) {
    ResourceStore::Mount("Sounds/long", "wav", Wav(5));
    int id = NativeSoundPool::Load("Sounds/long");
    std::vector<int> streams;
    // Fills the pool with streams of priority 1, except number 5 with priority 0. The frame
    // between two plays gives them different ages, which the choice of the oldest below needs.
    for (int i = 0; i < NativeSoundPool::kStreams; ++i) {
        streams.push_back(NativeSoundPool::Play(id, 1, -1, i == 5 ? 0 : 1));
        runner.Frame();
    }
    EXPECT_EQ(NativeSoundPool::Play(id, 1, -1, -1), 0);  // lower than everything playing

    // With stream 5 replaced, the streams are equal in priority, so the next play goes by age and
    // takes stream 0. The count at the end stays at kStreams: a newcomer takes a place and adds
    // none.
    int a = NativeSoundPool::Play(id, 1, -1, 1);  // replaces the lowest (priority 0)
    EXPECT_GT(a, 0);
    EXPECT_FALSE(NativeSoundPool::IsPlaying(streams[5]));
    int b = NativeSoundPool::Play(id, 1, -1, 1);  // then the oldest of the equals
    EXPECT_GT(b, 0);
    EXPECT_FALSE(NativeSoundPool::IsPlaying(streams[0]));
    EXPECT_TRUE(NativeSoundPool::IsPlaying(streams[1]));
    EXPECT_EQ(Audio::Backend().PlayingCount(), NativeSoundPool::kStreams);
}

// --- what both backends must do alike ------------------------------------------------------

class EveryBackend : public AudioTest, public ::testing::WithParamInterface<AudioBackendKind> {
  protected:
    // Runs in place of the base SetUp. For the device, Init must return true: a fall back to
    // silence returns false and stops the test, which would otherwise check the silent backend
    // twice.
    void SetUp() override {
        if (GetParam() == AudioBackendKind::Device) {
            ASSERT_TRUE(Audio::Init(AudioOptions::Drivers("dummy", "")));
        } else {
            Audio::Init(AudioOptions::Silent());
        }
        AudioListener::SetVolume(1);
    }
};

// A source is heard at listener volume times its own: 0.5 * 0.5 = 0.25. Pool streams keep the
// volumes they were played with, whatever the listener is set to.
TEST_P(EveryBackend, ListenerVolumeScalesSourcesWithoutStoppingThemButNotThePool) {
    ResourceStore::Mount("Sounds/hum", "wav", Wav(3));
    AudioSource* s = MakeSource("Sounds/hum", true, 0.5f);
    s->Play();
    int hum = NativeSoundPool::Load("Sounds/hum.wav");
    int centred = NativeSoundPool::Play(hum, 0.75f, -1, 1, -1);
    int panned = NativeSoundPool::Play(hum, 0.25f, 1.0f, 1, -1);
    ASSERT_GT(centred, 0);
    ASSERT_GT(panned, 0);

    // Zero stands in the middle so that the last step shows the source was still playing and comes
    // back at 1.0 * 0.5 = 0.5.
    struct Step {
        float listener;
        float heard;
    } steps[] = {{0.5f, 0.25f}, {0.0f, 0.0f}, {1.0f, 0.5f}};
    for (auto& st : steps) {
        SCOPED_TRACE(st.listener);
        AudioListener::SetVolume(st.listener);
        ASSERT_TRUE(s->IsPlaying());
        VoiceGain g = Audio::Backend().Gain(s->Voice());
        EXPECT_NEAR(g.left, st.heard, 0.01);
        EXPECT_NEAR(g.right, st.heard, 0.01);
        VoiceGain c = Audio::Backend().Gain(NativeSoundPool::Voice(centred));
        EXPECT_NEAR(c.left, 0.75f, 0.01);
        EXPECT_NEAR(c.right, 0.75f, 0.01);
        VoiceGain p = Audio::Backend().Gain(NativeSoundPool::Voice(panned));
        EXPECT_NEAR(p.left, 0.25f, 0.01);
        EXPECT_NEAR(p.right, 1.0f, 0.01);
        // The source and the two pool streams: a voice dropped at volume 0 would show here.
        EXPECT_EQ(Audio::Backend().PlayingCount(), 3);
    }
    AudioListener::SetVolume(0.5f);
    s->SetVolume(1.0f);  // reaches the sound while it plays
    EXPECT_NEAR(Audio::Backend().Gain(s->Voice()).left, 0.5f, 0.01);
}

TEST_P(EveryBackend, PoolIdsArePositiveDistinctAndFreedByUnload) {
    ResourceStore::Mount("Android Native Audio/btn", "ogg", Ogg(2));
    ResourceStore::Mount("Sounds/knock", "wav", Wav(2));
    int btn = NativeSoundPool::Load("Android Native Audio/btn.ogg");
    int knock = NativeSoundPool::Load("Sounds/knock.wav");
    EXPECT_GT(btn, 0);
    EXPECT_GT(knock, 0);
    EXPECT_NE(btn, knock);
    // This gives the same id but counts as a second load, so it takes two calls to Unload further
    // down to free the sound.
    EXPECT_EQ(NativeSoundPool::Load("Sounds/knock"), knock);  // the store path names it too
    {
        LogCapture log;
        // A known path with the wrong extension is refused too: btn is mounted as ogg and knock as
        // wav. A failed load gives 0, which is no valid id.
        for (const char* missing : {"Android Native Audio/none.ogg", "Android Native Audio/btn.wav",
                                    "Sounds/knock.mp3", ""})
            EXPECT_EQ(NativeSoundPool::Load(missing), 0) << missing;
        EXPECT_TRUE(log.Contains("none.ogg"));
    }
    // Both ids are positive, so this sum is larger than either and belongs to no loaded sound.
    EXPECT_EQ(NativeSoundPool::Play(knock + btn + 100), 0);

    int stream = NativeSoundPool::Play(knock);
    EXPECT_GT(stream, 0);
    EXPECT_NE(NativeSoundPool::Play(btn), stream);
    EXPECT_TRUE(NativeSoundPool::Unload(knock));  // loaded twice: still there
    EXPECT_TRUE(NativeSoundPool::IsPlaying(stream));
    EXPECT_TRUE(NativeSoundPool::Unload(knock));  // the last one frees it and stops it
    EXPECT_FALSE(NativeSoundPool::IsPlaying(stream));
    EXPECT_EQ(NativeSoundPool::Play(knock), 0);
    EXPECT_FALSE(NativeSoundPool::Unload(knock));
    int again = NativeSoundPool::Load("Sounds/knock.wav");
    EXPECT_GT(again, 0);
    EXPECT_NE(again, knock);  // ids are never reused
}

// Runs the EveryBackend tests once on each backend. The lambda makes the suffix of the test name,
// where gtest takes letters, digits and underscores but not the slash in sdl_mixer/dummy.
INSTANTIATE_TEST_SUITE_P(Backends, EveryBackend,
                         ::testing::Values(AudioBackendKind::Silent, AudioBackendKind::Device),
                         [](const auto& backend) {
                             return backend.param == AudioBackendKind::Silent ? "Silent"
                                                                              : "SdlMixerDummy";
                         });

// --- the SDL_mixer backend on SDL's dummy driver ------------------------------------------

class SdlMixerOnDummy : public AudioTest {
  protected:
    void SetUp() override {
        // Must be set before Init, as SDL reads the variable when it opens the audio device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(Audio::Init());
        AudioListener::SetVolume(1);
        // The cast gives null if Init ended up with another backend, and the ASSERT then stops the
        // test before mixer is used.
        mixer = dynamic_cast<SdlMixerBackend*>(&Audio::Backend());
        ASSERT_TRUE(mixer);
    }
    // The dummy driver mixes in real time: listen for a moment.
    float Listen() {
        // The first wait lets sound mixed before the last change run out, and the first
        // TakeOutputPeak throws its peak away. What is returned covers the 150 ms after that;
        // without this, the checks for exactly 0 could still see the old sound.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        mixer->TakeOutputPeak();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return mixer->TakeOutputPeak();
    }
    SdlMixerBackend* mixer = nullptr;
};

TEST_F(SdlMixerOnDummy, OpensAndPlaysInRealTime) {
    EXPECT_EQ(Audio::BackendName(), "sdl_mixer/dummy");
    ResourceStore::Mount("Sounds/tick", "wav", Wav(0.1, 1, 22050));
    AudioSource* s = MakeSource("Sounds/tick", false);
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    // No frames are run here, as the device keeps its own time. The 5 s limit turns a sound that
    // does not end into a failed check instead of a test that hangs.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (s->IsPlaying() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(SdlMixerOnDummy, ThePoolIsHeardWhenTheListenerIsSilent) {
    ResourceStore::Mount("Sounds/loud", "wav", Wav(2, 1, 44100, 0.8f));
    AudioSource* s = MakeSource("Sounds/loud", true);
    s->Play();
    EXPECT_GT(Listen(), 0.5f);
    AudioListener::SetVolume(0);
    // Exactly 0, not just quiet, and the source must go on playing through it.
    EXPECT_EQ(Listen(), 0.0f);
    EXPECT_TRUE(s->IsPlaying());

    int id = NativeSoundPool::Load("Sounds/loud");
    // The tone's level of 0.8 at volume 0.5 peaks near 0.4, between the two limits below; mixed in
    // twice it would reach 0.8. The silent listener keeps the source out of this peak.
    int stream = NativeSoundPool::Play(id, 0.5f, -1, 1, -1, 1.5f);
    ASSERT_GT(stream, 0);
    float heard = Listen();
    EXPECT_GT(heard, 0.3f);
    EXPECT_LT(heard, 0.5f);  // at its own volume, and only once
}

// Music plays from its reader: heard, never decoded or converted whole, and a one-shot stream
// ends by itself. A short clip is converted once and the clip lets go of its own samples.
TEST_F(SdlMixerOnDummy, LongClipsStreamAndShortOnesAreHeldOnce) {
    // Lowers the length from which clips are streamed: those of 1.5 s and 0.6 s below stream from
    // a reader, the one of 0.2 s is converted whole.
    mixer->streamSeconds = 0.5f;
    ResourceStore::Mount("Sounds/music", "ogg", Ogg(1.5, 2, 22050));
    auto music = ResourceStore::Load<AudioClip>("Sounds/music");
    AudioSource* s = MakeSource("Sounds/music", true);
    s->Play();
    EXPECT_EQ(mixer->StreamingCount(), 1);
    EXPECT_GT(Listen(), 0.3f);
    EXPECT_TRUE(s->IsPlaying());
    // Zero in both places shows that the looping music was neither decoded into the clip nor
    // converted for the device, though it was heard.
    EXPECT_EQ(music->HeldBytes(), 0u);
    EXPECT_EQ(mixer->ConvertedCount(), 0u);
    s->Stop();
    // Stop must let go of the stream at once; the one-shot below has to do the same when it
    // reaches its end.
    EXPECT_EQ(mixer->StreamingCount(), 0);
    EXPECT_EQ(Listen(), 0.0f);

    ResourceStore::Mount("Sounds/jingle", "ogg", Ogg(0.6, 1, 44100));
    AudioSource* once = MakeSource("Sounds/jingle", false);
    once->Play();
    EXPECT_EQ(mixer->StreamingCount(), 1);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (once->IsPlaying() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_EQ(mixer->StreamingCount(), 0);

    ResourceStore::Mount("Sounds/blip", "ogg", Ogg(0.2, 1, 44100));
    auto blip = ResourceStore::Load<AudioClip>("Sounds/blip");
    int id = NativeSoundPool::Load("Sounds/blip");
    ASSERT_GT(NativeSoundPool::Play(id, 1, 1, 1, 0, 1), 0);
    EXPECT_EQ(mixer->ConvertedCount(), 1u);
    EXPECT_EQ(blip->HeldBytes(), 0u);  // the device copy is the only one
    // The clip gave up its samples to the device copy, yet asking for them must still bring back
    // the full length.
    EXPECT_EQ(blip->Samples().size(), AudioClip::Decode(Ogg(0.2, 1, 44100), "ogg", "b")->Samples().size());
}

// Where ALSA finds no sound card it has its own say; that goes into the open's error, not onto
// the terminal. Machines with a card open the device and have nothing to show here.
TEST(AudioInit, ALSAsOwnComplaintsGoIntoTheErrorNotOntoTheTerminal) {
    std::string error;
    ::testing::internal::CaptureStderr();
    auto backend = SdlMixerBackend::Open("alsa", 44100, 512, error);
    // Taken before the skips below, which leave the test: the capture has to end on each path, or
    // stderr would stay redirected.
    const std::string printed = ::testing::internal::GetCapturedStderr();
    if (backend) GTEST_SKIP() << "this machine has a sound card";
    // Without ALSA the open fails for another reason, and there is no complaint whose place could
    // be checked.
    if (error.find("ALSA") == std::string::npos) GTEST_SKIP() << "no ALSA here: " << error;
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
}

// The wanted driver does not exist in these cases, so the fallback decides. Init returns true when
// the dummy device opens and false when it ends in silence, but a usable backend is there either
// way.
TEST(AudioInit, FallsBackToTheDummyDriverThenToSilenceAndSaysSoOnce) {
    struct Case {
        const char* fallback;
        bool opened;
        const char* backend;
        const char* said;
    } cases[] = {
        {"dummy", true, "sdl_mixer/dummy", "'dummy' driver instead"},
        {"no-such-driver-either", false, "silent", "running silent"},
        {"", false, "silent", "running silent"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.fallback);
        // Made anew for each case, as this test has no fixture. Audio::Shutdown at the end of the
        // loop body stands in for TearDown and runs before the runner goes.
        TestRunner runner;
        LogCapture log;
        EXPECT_EQ(Audio::Init(AudioOptions::Drivers("no-such-driver", c.fallback)), c.opened);
        EXPECT_EQ(Audio::BackendName(), c.backend);
        // Once for each Init, also where both the wanted driver and the fallback fail.
        EXPECT_EQ(log.Count("no sound device"), 1);
        EXPECT_TRUE(log.Contains(c.said));

        ResourceStore::Mount("Sounds/x", "wav", Wav(1));
        auto* s = SceneObject::Create("s")->AddComponent<AudioSource>();
        s->SetClip(ResourceStore::Load<AudioClip>("Sounds/x"));
        s->Play();
        EXPECT_TRUE(s->IsPlaying());  // silent or not, sources keep time
        Audio::Shutdown();
    }
}

}  // namespace
