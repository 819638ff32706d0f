/*
 * Exercises the audio backend that makes no sound but keeps the state of each channel. Its clock
 * moves only through advance(), so the tests choose every moment themselves and can check
 * positions almost exactly, without waiting. The fixture adds a clip of half a second and one of
 * two seconds, and opens one channel without a group and one in "effects"; the tests then play,
 * pause and advance these and read back state, position and gain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/audio/null_audio_backend.h"

namespace polyx {
namespace {

// Sets a frame count but no samples, which is all this backend needs. Rounding rather than
// truncating keeps a length such as 0.1 s, inexact in binary, from losing a frame.
AudioClip timingOnly(double seconds) {
    AudioClip clip;
    clip.name = "c";
    clip.frames = static_cast<std::size_t>(std::llround(seconds * kAudioSampleRate));
    return clip;
}

class NullBackend : public ::testing::Test {
protected:
    // Runs before each test on a new backend, so the two clips take ids 0 and 1 every time.
    void SetUp() override {
        std::string error;
        shortClip_ = *audio_.addClip(timingOnly(0.5), error);
        longClip_ = *audio_.addClip(timingOnly(2.0), error);
        music_ = audio_.openChannel("");
        effect_ = audio_.openChannel("effects");
    }
    NullAudioBackend audio_;
    AudioClipId shortClip_ = -1;
    AudioClipId longClip_ = -1;
    AudioChannelId music_ = -1;
    AudioChannelId effect_ = -1;
};

TEST_F(NullBackend, NeedsNoSamplesButRefusesEmptyClips) {
    EXPECT_FALSE(audio_.needsSamples());
    std::string error;
    EXPECT_FALSE(audio_.addClip(AudioClip{}, error));
    EXPECT_NE(error.find("empty"), std::string::npos) << error;
    // The third id is 2, so the refused clip above used none up.
    EXPECT_EQ(audio_.addClip(timingOnly(0.1), error), 2) << "ids count up in the order clips are added";
}

TEST_F(NullBackend, OneShotPlaysForItsLengthThenStops) {
    EXPECT_FALSE(audio_.isPlaying(effect_));
    ASSERT_TRUE(audio_.play(effect_, shortClip_, 1.0f, false));
    EXPECT_TRUE(audio_.isPlaying(effect_));
    audio_.advance(0.3);
    EXPECT_TRUE(audio_.isPlaying(effect_));
    EXPECT_NEAR(audio_.position(effect_), 0.3, 1e-12);
    // 0.3 + 0.2 reaches the 0.5 s length exactly, and reaching it already counts as the end. The
    // position returns to 0, but the channel still remembers its clip.
    audio_.advance(0.2);
    EXPECT_FALSE(audio_.isPlaying(effect_)) << "ends exactly at its length";
    EXPECT_EQ(audio_.position(effect_), 0.0);
    EXPECT_EQ(audio_.clipOf(effect_), shortClip_);
}

TEST_F(NullBackend, LoopWrapsAndNeverEnds) {
    audio_.play(music_, shortClip_, 1.0f, true);
    audio_.advance(0.4);
    audio_.advance(0.4);
    EXPECT_TRUE(audio_.isPlaying(music_));
    // 0.8 s into a loop of 0.5 s is 0.3 s into the second round.
    EXPECT_NEAR(audio_.position(music_), 0.3, 1e-12);
    // One step may cross many rounds: 0.3 + 100.05 = 100.35 s is 200 whole loops and 0.35 s. The
    // tolerance is wider because rounding errors grow with the larger numbers.
    audio_.advance(100.05);
    EXPECT_TRUE(audio_.isPlaying(music_));
    EXPECT_NEAR(audio_.position(music_), 0.35, 1e-9);
}

TEST_F(NullBackend, PauseHoldsThePlaceAndResumeGoesOnFromIt) {
    audio_.play(music_, longClip_, 1.0f, false);
    audio_.advance(0.5);
    audio_.pause(music_);
    EXPECT_FALSE(audio_.isPlaying(music_)) << "a paused source is not playing";
    EXPECT_TRUE(audio_.isPaused(music_));
    audio_.advance(10.0);
    EXPECT_NEAR(audio_.position(music_), 0.5, 1e-12) << "time does not run while paused";
    audio_.resume(music_);
    EXPECT_TRUE(audio_.isPlaying(music_));
    EXPECT_FALSE(audio_.isPaused(music_));
    // Continues from 0.5 s: 1.9 s is still inside the 2 s clip, and the next 0.1 s ends it. Had
    // the 10 s of pause counted, the clip would be over already.
    audio_.advance(1.4);
    EXPECT_TRUE(audio_.isPlaying(music_));
    audio_.advance(0.1);
    EXPECT_FALSE(audio_.isPlaying(music_));
}

TEST_F(NullBackend, PlayRestartsFromTheTopWhetherPlayingOrPaused) {
    audio_.play(music_, longClip_, 1.0f, false);
    audio_.advance(1.0);
    audio_.play(music_, longClip_, 1.0f, false);
    EXPECT_EQ(audio_.position(music_), 0.0);
    audio_.advance(1.0);
    audio_.pause(music_);
    // Playing on a paused channel clears the pause and swaps the clip; no stop is needed first.
    audio_.play(music_, shortClip_, 1.0f, false);
    EXPECT_TRUE(audio_.isPlaying(music_));
    EXPECT_FALSE(audio_.isPaused(music_));
    EXPECT_EQ(audio_.position(music_), 0.0);
    EXPECT_EQ(audio_.clipOf(music_), shortClip_);
}

TEST_F(NullBackend, StopEndsPlayingAndPausedAlikeAndIdleCallsChangeNothing) {
    // On an idle channel neither call may start anything or leave a pause mark behind.
    audio_.resume(music_);
    audio_.pause(music_);
    EXPECT_FALSE(audio_.isPaused(music_)) << "a stopped channel cannot be paused";
    EXPECT_FALSE(audio_.isPlaying(music_));

    audio_.play(music_, longClip_, 1.0f, false);
    audio_.stop(music_);
    EXPECT_FALSE(audio_.isPlaying(music_));
    audio_.play(music_, longClip_, 1.0f, false);
    audio_.pause(music_);
    audio_.stop(music_);
    EXPECT_FALSE(audio_.isPaused(music_));
    audio_.resume(music_);
    EXPECT_FALSE(audio_.isPlaying(music_)) << "resume after stop does not bring it back";
}

TEST_F(NullBackend, ChannelsRunIndependently) {
    audio_.play(music_, longClip_, 1.0f, true);
    audio_.play(effect_, shortClip_, 1.0f, false);
    audio_.pause(music_);
    // 0.6 s outlasts the short clip, while the paused music must stay paused.
    audio_.advance(0.6);
    EXPECT_FALSE(audio_.isPlaying(effect_));
    EXPECT_TRUE(audio_.isPaused(music_));
}

TEST_F(NullBackend, VolumesClampAndGroupGainActsInDecibels) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float set;
        float expected;
    } volumes[] = {{0.25f, 0.25f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {nan, 0.0f}, {1.0f, 1.0f}};
    for (const auto& v : volumes) {
        audio_.setVolume(effect_, v.set);
        EXPECT_EQ(audio_.volume(effect_), v.expected) << v.set;
    }
    EXPECT_TRUE(audio_.play(effect_, shortClip_, 7.0f, false));
    EXPECT_EQ(audio_.volume(effect_), 1.0f) << "play clamps its volume too";

    EXPECT_EQ(audio_.groupGainDb("effects"), 0.0f) << "a group starts at full level";
    // The volume is 1 here, so the effective gain is the group's alone: -6 dB gives 10^(-6/20) =
    // 0.50119. Stored levels are held between -80 and 20 dB, with -80 meaning zero gain. 30 dB is
    // stored as 20, yet the gain stops at 1.
    const struct {
        float db;
        float storedDb;
        float gain;
    } gains[] = {{-6.0f, -6.0f, 0.50119f}, {-80.0f, -80.0f, 0.0f}, {-200.0f, -80.0f, 0.0f},
                 {nan, -80.0f, 0.0f},      {0.0f, 0.0f, 1.0f},      {30.0f, 20.0f, 1.0f}};
    for (const auto& g : gains) {
        audio_.setGroupGainDb("effects", g.db);
        EXPECT_EQ(audio_.groupGainDb("effects"), g.storedDb) << g.db;
        EXPECT_NEAR(audio_.effectiveGain(effect_), g.gain, 1e-4) << g.db;
        EXPECT_EQ(audio_.effectiveGain(music_), 1.0f) << "other groups are untouched";
    }

    audio_.setGroupGainDb("effects", -80.0f);
    EXPECT_TRUE(audio_.play(effect_, shortClip_, 1.0f, false));
    EXPECT_TRUE(audio_.isPlaying(effect_)) << "a muted group still plays, silently";
    audio_.setGroupGainDb("effects", -6.0f);
    audio_.setVolume(effect_, 0.5f);
    // Channel volume and group gain multiply: 0.5 * 0.50119 is about 0.25.
    EXPECT_NEAR(audio_.effectiveGain(effect_), 0.5f * 0.50119f, 1e-4);
}

// Calls with unknown ids must do nothing, and queries must give neutral answers. The refused plays
// also leave the valid channel without a clip, as the last check shows.
TEST_F(NullBackend, UnknownIdsAreIgnored) {
    EXPECT_FALSE(audio_.play(7, shortClip_, 1.0f, false));
    EXPECT_FALSE(audio_.play(music_, 9, 1.0f, false));
    EXPECT_FALSE(audio_.play(music_, -1, 1.0f, false));
    EXPECT_FALSE(audio_.isPlaying(music_));
    audio_.stop(-3);
    audio_.pause(42);
    audio_.setVolume(42, 0.5f);
    EXPECT_FALSE(audio_.isPlaying(42));
    EXPECT_EQ(audio_.volume(42), 0.0f);
    EXPECT_EQ(audio_.effectiveGain(42), 0.0f);
    EXPECT_FALSE(audio_.clipOf(music_)) << "never played";
}

TEST_F(NullBackend, TimeGoesOnlyForward) {
    audio_.play(effect_, shortClip_, 1.0f, false);
    audio_.advance(0.2);
    // Negative, NaN and infinite steps are ignored whole; an infinite step taken at its word would
    // finish the half-second clip.
    audio_.advance(-5.0);
    audio_.advance(std::numeric_limits<double>::quiet_NaN());
    audio_.advance(std::numeric_limits<double>::infinity());
    EXPECT_NEAR(audio_.position(effect_), 0.2, 1e-12);
    EXPECT_TRUE(audio_.isPlaying(effect_));
}

} // namespace
} // namespace polyx
