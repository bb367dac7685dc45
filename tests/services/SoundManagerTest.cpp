/*
 * Tests the sound manager on a fake output that records calls instead of playing, then the
 * preference switches, the synthesized clips and the SDL output. Effects go either to preloaded
 * low-latency samples, which become ready over a few frames of the loop, or to an ordinary player
 * when the caller asks for it; music has a player of its own. The manager keeps its instance
 * pointer and its sound and music flags in statics, so tests share them, and a manager has to be
 * destroyed before another can take its place.
 */
#include "services/SoundManager.h"
#include "services/SdlAudioOutput.h"
#include "services/SynthesizedSounds.h"

#include "ServiceTestSupport.h"

#include "engine/MainLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <unistd.h>

namespace idlerig {
namespace {

using test::LogCapture;

// Records what the manager asks of its players.
struct FakeOutput : IAudioOutput {
    struct Source : IAudioSource {
        std::shared_ptr<const AudioClip> clip;
        bool loop = false, playing = false;
        int plays = 0;
        void SetClip(std::shared_ptr<const AudioClip> c) override {
            // A different clip ends playback, while setting the same one again leaves it running.
            // The comparison is by pointer, so an equal copy counts as different.
            if (c != clip)
                playing = false;
            clip = std::move(c);
        }
        std::shared_ptr<const AudioClip> Clip() const override { return clip; }
        void SetLoop(bool l) override { loop = l; }
        bool Loop() const override { return loop; }
        void Play() override {
            playing = true;
            // Counted apart from `playing`, because a needless restart would leave that flag
            // unchanged.
            ++plays;
        }
        void Stop() override { playing = false; }
        bool IsPlaying() const override { return playing; }
    };
    struct Samples : ILowLatencyAudio {
        bool initialized = false;
        // Just enough for the five effects; a test lowers it to make a load fail.
        int slots = 5;
        std::vector<std::string> loaded;
        std::vector<std::string> played;
        void Initialize() override { initialized = true; }
        std::optional<int> Load(const AudioClip& clip) override {
            // Refuses loads before Initialize() as well as loads beyond the slots, so a manager
            // that gets the order wrong ends up with no samples.
            if (!initialized || static_cast<int>(loaded.size()) >= slots)
                return std::nullopt;
            loaded.push_back(clip.name);
            // The handle is the index into `loaded`: the first clip gets 0, the fifth gets 4.
            return static_cast<int>(loaded.size()) - 1;
        }
        // at() throws on a handle that Load() never gave out.
        void Play(int sample) override { played.push_back(loaded.at(sample)); }
    };

    std::unique_ptr<IAudioSource> CreateSource() override {
        auto source = std::make_unique<Source>();
        // Only a raw pointer is kept, as the caller owns the source. It is valid no longer than
        // the manager that holds the source.
        sources.push_back(source.get());
        return source;
    }
    ILowLatencyAudio& LowLatency() override { return lowLatency; }

    std::vector<Source*> sources; // [0] effects, [1] music
    Samples lowLatency;
};

std::shared_ptr<const AudioClip> Clip(std::string name) {
    return std::make_shared<const AudioClip>(
        AudioClip{std::move(name), 8000, std::vector<std::int16_t>(80, 100)});
}

// The order is that of the fields of SoundClips. The names repeat those of the Audio values, so
// the tests can tell which clip was played.
SoundClips TestClips() {
    return {Clip("click"),    Clip("buy_rig"),      Clip("buy_rig_new"),
            Clip("exchange"), Clip("menu_clicked"), Clip("music")};
}

class SoundManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<SoundManager> Make(bool sound = true, bool music = true) {
        auto manager = std::make_unique<SoundManager>(
            loop, output, TestClips(), SoundSwitches{[sound] { return sound; }, [music] { return music; }});
        // Awake() makes this manager the shared instance. The flags take their start values from
        // the switches given here, so a change made by an earlier test does not leak in.
        manager->Awake();
        return manager;
    }
    // The index relies on the manager creating its effect player before its music player; at()
    // throws if there are fewer.
    FakeOutput::Source& MusicSource() { return *output->sources.at(1); }
    FakeOutput::Source& EffectSource() { return *output->sources.at(0); }

    MainLoop loop{std::make_shared<ManualClock>()};
    std::shared_ptr<FakeOutput> output = std::make_shared<FakeOutput>();
};

TEST_F(SoundManagerTest, EffectsAskedForBeforeTheyAreLoadedAreSkipped) {
    auto manager = Make();
    manager->PlaySound(Audio::click);
    EXPECT_TRUE(output->lowLatency.played.empty());
    EXPECT_TRUE(manager->audioDataList().empty());

    // Loading takes frames: after two of them the five effects are listed. Music is not among
    // them, since it is not a low-latency sample.
    loop.StepFrame(1.0 / 60);
    loop.StepFrame(1.0 / 60);
    EXPECT_EQ(manager->audioDataList().size(), 5u);
    manager->PlaySound(Audio::buy_rig);
    manager->PlaySound(Audio::buy_rig_new);
    // The exact list also shows that the early click was dropped and not queued until loading was
    // done.
    EXPECT_EQ(output->lowLatency.played, (std::vector<std::string>{"buy_rig", "buy_rig_new"}));
}

TEST_F(SoundManagerTest, PlayersFollowTheSwitchesAndTheCallersChoice) {
    auto manager = Make();
    loop.StepFrames(2, 1.0 / 60);

    // With these arguments the effect goes to the ordinary player, so the list of low-latency
    // samples stays empty.
    manager->PlaySound(Audio::exchange, true, 1);
    EXPECT_EQ(EffectSource().clip->name, "exchange");
    EXPECT_TRUE(EffectSource().playing);
    EXPECT_TRUE(output->lowLatency.played.empty());

    // The flag is looked at on each call, so changing it needs no new manager.
    SoundManager::IsSoundEnabled = false;
    manager->PlaySound(Audio::menu_clicked);
    manager->PlaySound(Audio::click, true, 1);
    EXPECT_TRUE(output->lowLatency.played.empty());
    // Still the one play of "exchange"; the click asked for while sound was off added none.
    EXPECT_EQ(EffectSource().plays, 1);
    manager->PlaySound(false, 1); // the message form does nothing
    SoundManager::IsSoundEnabled = true;
    manager->PlaySound(Audio::menu_clicked);
    EXPECT_EQ(output->lowLatency.played, std::vector<std::string>{"menu_clicked"});
}

TEST_F(SoundManagerTest, MusicOffPreparesThePlayerAndSwitchingOnStartsItOnce) {
    auto manager = Make(true, false);
    EXPECT_FALSE(SoundManager::IsMusicEnabled);
    // With music off this still sets the clip and the loop flag, and only leaves out the start.
    manager->PlayMainMusic();
    EXPECT_EQ(MusicSource().clip->name, "music");
    EXPECT_TRUE(MusicSource().loop);
    EXPECT_FALSE(MusicSource().playing);

    SoundManager::IsMusicEnabled = true; // what the settings popup does
    // Setting the flag starts nothing by itself; this call does.
    manager->PlayMainMusic();
    EXPECT_TRUE(MusicSource().playing);
    manager->PlayMainMusic(); // already playing: not restarted
    EXPECT_EQ(MusicSource().plays, 1);

    SoundManager::IsMusicEnabled = false;
    manager->StopMainMusic();
    EXPECT_FALSE(MusicSource().playing);
}

TEST_F(SoundManagerTest, ALaterSoundManagerRemovesItselfAndTheFirstKeepsPlaying) {
    auto first = Make();
    first->PlayMainMusic();
    {
        // It gets an output of its own, so nothing it does could disturb the players checked
        // below.
        auto second = std::make_unique<SoundManager>(loop, std::make_shared<FakeOutput>(), TestClips(),
                                                     SoundSwitches{});
        EXPECT_FALSE(second->Awake());
        EXPECT_TRUE(second->IsRemoved());
        EXPECT_EQ(SoundManager::instance, first.get());
    }
    // The second manager has been destroyed by now, and its end must not clear a pointer that
    // belongs to the first.
    EXPECT_EQ(SoundManager::instance, first.get());
    EXPECT_TRUE(MusicSource().playing);
    // The owner's end does clear the pointer, which lets the next manager take the place.
    first.reset();
    EXPECT_EQ(SoundManager::instance, nullptr);
}

TEST_F(SoundManagerTest, AnEffectThatFindsNoSampleSlotIsLoggedAndStaysSilent) {
    // Set before the manager loads anything: five effects meet four slots, so one load returns
    // nullopt.
    output->lowLatency.slots = 4;
    LogCapture log;
    auto manager = Make();
    loop.StepFrames(2, 1.0 / 60);
    EXPECT_TRUE(log.Contains("could not be loaded"));
    for (Audio audio :
         {Audio::click, Audio::buy_rig, Audio::buy_rig_new, Audio::exchange, Audio::menu_clicked})
        manager->PlaySound(audio);
    // Five effects were asked for and four were heard; the one without a sample is skipped without
    // an exception.
    EXPECT_EQ(output->lowLatency.played.size(), 4u);
}

TEST(SoundSwitchesTest, ReadThePreferenceKeysOnlyOneMeansOn) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("idlerig-sound-prefs-" + std::to_string(::getpid()) + ".json");
    std::filesystem::remove(file);
    {
        PreferencesStore store(file);
        // Made once, before the values change, so the checks below also show that the switches
        // read the store at each call.
        auto switches = SoundSwitches::FromPreferences(store);
        // Nothing is stored yet, and a missing key counts as on.
        EXPECT_TRUE(switches.isSoundEnabled());
        EXPECT_TRUE(switches.isMusicEnabled());
        const std::pair<int, bool> cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
        for (auto [value, on] : cases) {
            store.SetInt("sound_enabled_key", value);
            store.SetInt("music_enabled_key", value);
            EXPECT_EQ(switches.isSoundEnabled(), on) << value;
            EXPECT_EQ(switches.isMusicEnabled(), on) << value;
        }
    } // the store writes its file until it ends
    std::filesystem::remove(file);
}

TEST(SynthesizedSoundsTest, AreShortDistinctAndNeitherSilentNorClipped) {
    const SoundClips clips = MakeSynthesizedSoundClips();
    // Equal sample lists collapse into one entry, so five entries mean that no two effects are the
    // same.
    std::set<std::vector<std::int16_t>> distinct;
    for (const auto& clip :
         {clips.click, clips.buyRig, clips.buyRigNew, clips.exchange, clips.menu_clicked}) {
        EXPECT_GT(clip->LengthSeconds(), 0.02) << clip->name;
        EXPECT_LT(clip->LengthSeconds(), 1.0) << clip->name;
        distinct.insert(clip->samples);
    }
    EXPECT_EQ(distinct.size(), 5u);
    for (const auto& clip :
         {clips.click, clips.buyRig, clips.buyRigNew, clips.exchange, clips.menu_clicked, clips.MainMusic}) {
        // The largest distance from zero. Samples are widened to int first, because the positive
        // counterpart of -32768 does not fit in 16 bits.
        int peak = 0;
        for (auto s : clip->samples)
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 8000) << clip->name;
        EXPECT_LT(peak, 32000) << clip->name;
    }
    EXPECT_GE(clips.MainMusic->LengthSeconds(), 8.0);
    // The loop joins without a jump: its last and first samples are close.
    EXPECT_LT(std::abs(clips.MainMusic->samples.front() - clips.MainMusic->samples.back()), 2000);
}

// With the dummy driver (as in CI) the mixer opens; with an unknown driver there is no device and
// the output runs silent. Either way the players keep their state and nothing fails.
TEST(SdlAudioOutputTest, PlaysOrRunsSilentWithoutErrors) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // Copied right away, since the setenv calls below may invalidate the pointer that getenv
    // returned. Afterwards `saved` only tells whether the variable was set.
    const std::string restore = saved ? saved : "";
    for (const char* driver : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driver);
        ::setenv("SDL_AUDIODRIVER", driver, 1);
        // Declared outside the inner block, so it also hears what the output logs while it closes.
        LogCapture log;
        {
            SdlAudioOutput output;
            EXPECT_EQ(output.IsSilent(), std::string(driver) != "dummy");
            auto music = output.CreateSource();
            auto effects = output.CreateSource();
            const auto tune = std::make_shared<const AudioClip>(SynthesizeBuyRigNew());
            const AudioClip exchange = SynthesizeExchange();
            music->SetClip(tune);
            music->SetLoop(true);
            music->Play();
            // Must hold without a device too, as callers ask this to decide whether to start the
            // music.
            EXPECT_TRUE(music->IsPlaying());
            effects->SetClip(std::make_shared<const AudioClip>(SynthesizeClick()));
            effects->Play();
            output.LowLatency().Initialize();
            auto sample = output.LowLatency().Load(exchange);
            ASSERT_TRUE(sample);
            output.LowLatency().Play(*sample);
            music->Stop();
            EXPECT_FALSE(music->IsPlaying());
        }
        // Only errors count as a failure; a lower level is allowed, for instance to report the
        // missing device.
        for (const auto& [level, text] : log.lines)
            EXPECT_NE(level, LogLevel::Error) << text;
    }
    // A variable that was not set is removed again and not left empty, since the two are different
    // states.
    if (saved)
        ::setenv("SDL_AUDIODRIVER", restore.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
}

} // namespace
} // namespace idlerig
