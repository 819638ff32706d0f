// The device backend against SDL's dummy audio driver, which plays in real time into nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <thread>

#include "platform/audio/null_audio_backend.h"
#include "platform/audio/recipe_reader.h"
#include "platform/audio/sdl_mixer_backend.h"
#include "platform/audio/synth.h"

namespace polyx {
namespace {

// Makes a clip of the given length by the normal path, recipe to parser to synth. The voice's
// length is only 0.01 s whatever the clip's duration, so a 5 s clip is mostly silence, which is
// enough for tests that watch play state and not sound.
AudioClip tone(double seconds, int channels) {
    std::string error;
    const auto recipe = RecipeReader::parse(R"({ "name": "tone", "duration": )" + std::to_string(seconds) +
                                                R"(, "channels": )" + std::to_string(channels) +
                                                R"(, "voices": [{ "wave": "sine", "freq": 440, "length": 0.01 }] })",
                                            error);
    EXPECT_TRUE(recipe) << error;
    return Synth().render(*recipe);
}

class SdlMixer : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before open, since SDL reads the variable when its audio starts. The dummy
        // driver lets the tests run on machines without a sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        audio_ = SdlMixerBackend::open(error);
        // A skip in SetUp also keeps the test body from running, so the tests can use audio_
        // without checking it for null.
        if (!audio_) GTEST_SKIP() << "cannot open the mixer on the dummy driver: " << error;
    }
    // Owns the open device. It goes away with the fixture after each test, which matters because a
    // second open is refused while one is held.
    std::unique_ptr<SdlMixerBackend> audio_;
};

// Polls every 5 ms until the condition holds or the limit passes. The steady clock keeps a change
// of system time from stretching or cutting the wait.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asks once more after the deadline, so a condition that came true during the last sleep still
    // counts.
    return done();
}

TEST_F(SdlMixer, PlaysAOneShotToItsEndAndStopsOnDemand) {
    std::string error;
    const auto shortClip = audio_->addClip(tone(0.05, 1), error);
    const auto longClip = audio_->addClip(tone(5.0, 2), error);
    ASSERT_TRUE(shortClip && longClip) << error;
    const AudioChannelId a = audio_->openChannel("effects");
    const AudioChannelId b = audio_->openChannel("");

    ASSERT_TRUE(audio_->play(a, *shortClip, 1.0f, false));
    EXPECT_TRUE(audio_->isPlaying(a));
    // The device's own thread plays the clip; on a loaded machine it may wait long for a core,
    // so the bound is generous: the wait ends as soon as the clip has ended.
    EXPECT_TRUE(waitUntil([&] { return !audio_->isPlaying(a); }, std::chrono::seconds(60)))
        << "the device finishes a 50 ms clip by itself";

    // Looped, so the sound cannot end by itself and only stop can explain the silence checked
    // below.
    ASSERT_TRUE(audio_->play(b, *longClip, 1.0f, true));
    EXPECT_TRUE(audio_->isPlaying(b));
    audio_->stop(b);
    EXPECT_FALSE(audio_->isPlaying(b));
    EXPECT_FALSE(audio_->isPaused(b));
}

// A channel is playing, paused or neither, and never reports playing and paused together here. The
// 5 s clip leaves ample time for the checks before it could end.
TEST_F(SdlMixer, PauseIsNotPlayingAndPlayAfterPauseStartsAgain) {
    std::string error;
    const auto clip = audio_->addClip(tone(5.0, 2), error);
    ASSERT_TRUE(clip) << error;
    const AudioChannelId ch = audio_->openChannel("");
    audio_->play(ch, *clip, 1.0f, false);
    audio_->pause(ch);
    EXPECT_FALSE(audio_->isPlaying(ch));
    EXPECT_TRUE(audio_->isPaused(ch));
    audio_->resume(ch);
    EXPECT_TRUE(audio_->isPlaying(ch));
    audio_->pause(ch);
    // Plays on a channel that is still paused. The new sound must clear the pause, or it would be
    // started but stay silent.
    ASSERT_TRUE(audio_->play(ch, *clip, 1.0f, false));
    EXPECT_TRUE(audio_->isPlaying(ch));
    EXPECT_FALSE(audio_->isPaused(ch));
}

TEST_F(SdlMixer, VolumeTimesGroupGainReachesTheDevice) {
    std::string error;
    const auto clip = audio_->addClip(tone(1.0, 1), error);
    ASSERT_TRUE(clip) << error;
    const AudioChannelId fx = audio_->openChannel("effects");
    const AudioChannelId music = audio_->openChannel("");
    // A channel starts at full volume, which SDL_mixer counts as 128 on its scale of 0 to 128.
    EXPECT_EQ(audio_->deviceVolume(fx), 128);
    audio_->play(fx, *clip, 0.5f, true);
    // 0.5 × 128 = 64 while the group's gain is still 0 dB.
    EXPECT_EQ(audio_->deviceVolume(fx), 64);
    audio_->setGroupGainDb("effects", -80.0f);
    // -80 dB is a factor of 0.0001, so 64 shrinks to 0.0064, which is 0 in whole device steps.
    EXPECT_EQ(audio_->deviceVolume(fx), 0);
    EXPECT_TRUE(audio_->isPlaying(fx)) << "muting the group does not stop its sounds";
    // This channel was not opened in the effects group, so the group's gain leaves it alone.
    EXPECT_EQ(audio_->deviceVolume(music), 128);
    audio_->setGroupGainDb("effects", 0.0f);
    // A volume above 1 is clamped: the device gets 128, not 256, and volume reports 1.
    audio_->setVolume(fx, 2.0f);
    EXPECT_EQ(audio_->deviceVolume(fx), 128);
    EXPECT_EQ(audio_->volume(fx), 1.0f);
}

TEST_F(SdlMixer, RefusesTimingOnlyClipsAndASecondDevice) {
    EXPECT_TRUE(audio_->needsSamples());
    std::string error;
    // Has a length but no samples, the kind of clip that carries timing only. This backend needs
    // real samples and refuses it.
    AudioClip timing;
    timing.name = "t";
    timing.frames = 100;
    EXPECT_FALSE(audio_->addClip(timing, error));
    EXPECT_NE(error.find("no samples"), std::string::npos) << error;
    // The fixture's device is still open here, which is what makes this second open fail.
    EXPECT_FALSE(SdlMixerBackend::open(error));
    EXPECT_NE(error.find("already open"), std::string::npos) << error;
}

// Stands outside the fixture because that would already hold a device, and open would then fail
// for another reason than the missing driver.
TEST(SdlMixerFallback, NoDeviceGivesAnErrorAndTheNullBackendCarriesOn) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    // Held by the base type, so the null backend can take the same place when the device fails.
    std::unique_ptr<AudioBackend> audio = SdlMixerBackend::open(error);
    // Put back at once, before any check, so the second open below and later tests in this process
    // see the dummy driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(audio);
    EXPECT_FALSE(error.empty());
    if (!audio) audio = std::make_unique<NullAudioBackend>();
    EXPECT_EQ(audio->name(), "null");
    // And once the failed attempt is over, a real device can still be opened.
    std::unique_ptr<SdlMixerBackend> again = SdlMixerBackend::open(error);
    if (!again) GTEST_SKIP() << "dummy driver unavailable: " << error;
    EXPECT_EQ(again->name(), "sdl-mixer");
}

} // namespace
} // namespace polyx
