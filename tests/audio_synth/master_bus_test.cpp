// The master bus: the game's busiest moments, mixed by SDL_mixer on the dummy driver (the same
// mixing path as on a phone, only the device discards the result), never go past -1 dBFS, and
// the limiter turns the whole mix down by one gain instead of clipping some samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "platform/audio/bus_limiter.h"
#include "platform/audio/recipe_reader.h"
#include "platform/audio/sdl_mixer_backend.h"
#include "platform/audio/synth.h"

namespace polyx {
namespace {

// Decibels to linear amplitude: -1 dB gives 10^(-1/20), about 0.891 of full scale.
const float kCeiling = static_cast<float>(std::pow(10.0, SdlMixerBackend::kBusCeilingDb / 20.0));

// Left and right alternate in the buffer, so frame i starts at index 2i: indices 0 to 199 are the
// quiet lead-in, 200 to 399 the burst, and 400 is the first left sample after it.
TEST(BusLimiter, PassesAQuietMixLimitsALoudOneAtOnceAndRecovers) {
    BusLimiter limiter(-1.0, 0.05, 1000);
    // Stereo frames: quiet, then a burst at twice full scale, then quiet for a second.
    std::vector<float> mix;
    for (int i = 0; i < 100; ++i) mix.insert(mix.end(), {0.5f, -0.25f});
    for (int i = 0; i < 100; ++i) mix.insert(mix.end(), {2.0f, -1.0f});
    for (int i = 0; i < 1000; ++i) mix.insert(mix.end(), {0.5f, -0.25f});
    const std::vector<float> in = mix;
    limiter.process(mix.data(), mix.size() / 2, 2);
    // Exact equality, up to the frame right before the burst: the gain must be exactly 1 there and
    // must not dip ahead of the loud part.
    for (std::size_t i = 0; i < 200; ++i) EXPECT_EQ(mix[i], in[i]) << "a mix under the ceiling passes untouched";
    // The burst peaks at 2.0, so the gain is about 0.891 / 2 = 0.446. The right side, at -1.0,
    // then comes out at -0.446, half the ceiling. The first burst frame is checked too, so the
    // limiter has no time to ease in.
    for (std::size_t i = 200; i < 400; i += 2) {
        EXPECT_NEAR(mix[i], kCeiling, 1e-6f) << "the loudest sample lands on the ceiling";
        EXPECT_NEAR(mix[i + 1], -kCeiling / 2, 1e-6f) << "one gain for both sides keeps the balance";
    }
    EXPECT_GT(limiter.gain(), 0.99f) << "the gain comes back once the mix is quiet";
    // A gain that jumped straight back to 1 would leave this sample at its input value of 0.5.
    EXPECT_LT(mix[400], in[400]) << "but gently, not at once";
}

// Collects the master bus from the audio thread.
class Recorder : public BusTap {
public:
    // `want_` counts frames, while the vectors hold two floats per frame, hence the factor of 2 in
    // the size checks.
    explicit Recorder(std::size_t frames) : want_(frames) {}
    // `sum` is the mix before the limiter and `out` the same frames after it. Both are appended
    // together, so equal indices in the two vectors belong to the same sample. Blocks are stored
    // whole, so a recording may run past `want_`; later blocks are dropped.
    void mixed(const float* sum, const float* out, std::size_t frames) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (out_.size() >= want_ * 2) return;
        sum_.insert(sum_.end(), sum, sum + frames * 2);
        out_.insert(out_.end(), out, out + frames * 2);
    }
    // Polled from the test thread while mixed() appends on the audio thread, so it needs the lock
    // as well.
    bool full() {
        std::lock_guard<std::mutex> lock(mutex_);
        return out_.size() >= want_ * 2;
    }
    // The tests read these directly, without the lock, after taking the tap off; once full() is
    // true, mixed() no longer changes them.
    std::vector<float> sum_, out_;

private:
    std::mutex mutex_;
    std::size_t want_;
};

// The clips are rendered once for the whole suite, while each test opens a mixer of its own.
class MasterBus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        auto recipes = RecipeReader::readFolder(std::filesystem::path(POLYX_SOURCE_ASSETS) / "sounds", error);
        ASSERT_TRUE(recipes) << error;
        clips_ = new std::map<std::string, AudioClip>;
        for (const SoundRecipe& r : *recipes)
            for (const char* name : {"gamestart", "inGameMusic", "disappear", "collide_0", "cashe", "winMusic"})
                if (r.name == name) (*clips_)[name] = Synth().render(r);
    }
    static void TearDownTestSuite() { delete clips_; }
    void SetUp() override {
        // Must come before open(), because SDL reads the variable when it starts its audio; the
        // last argument replaces a value already set.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        audio_ = SdlMixerBackend::open(error);
        if (!audio_) GTEST_SKIP() << "cannot open the mixer on the dummy driver: " << error;
    }

    /// Starts every clip of `moment` at once on its own channel and records `seconds` of the bus.
    std::unique_ptr<Recorder> Mix(const std::vector<std::string>& moment, double seconds) {
        // Seconds to frames at 44100 per second: 1.5 s asks for 66150 frames.
        auto rec = std::make_unique<Recorder>(static_cast<std::size_t>(seconds * 44100));
        std::vector<std::pair<AudioChannelId, AudioClipId>> plays;
        for (const std::string& name : moment) {
            std::string error;
            const auto clip = audio_->addClip(clips_->at(name), error);
            EXPECT_TRUE(clip) << error;
            // Each entry gets its own channel, even when a name repeats, so three "disappear"
            // entries sound on top of each other instead of restarting one channel. Music goes to
            // the channel without a group, everything else to "effects".
            if (clip) plays.emplace_back(audio_->openChannel(name == "inGameMusic" || name == "winMusic" ? "" : "effects"), *clip);
        }
        // The tap goes on before the first play, so the recording includes the attacks, where the
        // sounds pile up.
        audio_->setBusTap(rec.get());
        for (const auto& [channel, clip] : plays) audio_->play(channel, clip, 1.0f, false);
        // An upper limit on the wait, not its length: the loop ends as soon as the recorder is
        // full.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!rec->full() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Taken off before the recorder is handed out, since the caller will destroy it while the
        // mixer is still open.
        audio_->setBusTap(nullptr);
        EXPECT_TRUE(rec->full()) << "the dummy device mixed " << seconds << " s";
        return rec;
    }

    static std::map<std::string, AudioClip>* clips_;
    std::unique_ptr<SdlMixerBackend> audio_;
};

std::map<std::string, AudioClip>* MasterBus::clips_ = nullptr;

// Largest absolute sample value; an empty recording gives 0.
float Peak(const std::vector<float>& s) {
    float p = 0.0f;
    for (const float x : s) p = std::max(p, std::abs(x));
    return p;
}

TEST_F(MasterBus, TheBusiestMomentsStayAtOrBelowMinusOneDbfsWithTheirBalanceKept) {
    struct Moment {
        const char* what;
        std::vector<std::string> clips;
    };
    const std::vector<Moment> moments = {
        {"the level-start sound over the level music", {"gamestart", "inGameMusic"}},
        {"clears meeting the win music",
         {"disappear", "disappear", "disappear", "collide_0", "collide_0", "cashe", "winMusic"}},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        const auto rec = Mix(m.clips, 1.5);
        const float sumPeak = Peak(rec->sum_), outPeak = Peak(rec->out_);
        EXPECT_GT(sumPeak, kCeiling) << "the sources add up past the ceiling: the moment is busy enough to show the limiter";
        EXPECT_LE(outPeak, kCeiling + 1e-6f) << "peak " << 20.0 * std::log10(outPeak) << " dBFS";
        // The lower bound is about 0.80, so a limiter that keeps the level down by making
        // everything far too quiet fails as well.
        EXPECT_GT(outPeak, kCeiling * 0.9f) << "the limiter turns down only what is too loud";
        // One gain for both sides: where both carry sound, left and right keep their ratio.
        for (std::size_t i = 0; i + 1 < rec->out_.size(); i += 2) {
            const float l = rec->sum_[i], r = rec->sum_[i + 1];
            // Very small sums would magnify rounding in the divisions below, and zero could not be
            // divided by at all.
            if (std::abs(l) < 0.05f || std::abs(r) < 0.05f) continue;
            // Output over input is the gain applied to that side, and both sides must agree within
            // 0.001. ASSERT stops at the first bad frame instead of reporting thousands.
            ASSERT_NEAR(rec->out_[i] / l, rec->out_[i + 1] / r, 1e-3f) << "frame " << i / 2;
        }
    }
}

TEST_F(MasterBus, SourcesAtNoGainMixToSilence) {
    // The game's stored "off" switches: music at volume 0, effects through a group at -80 dB.
    std::string error;
    const auto music = audio_->addClip(clips_->at("inGameMusic"), error);
    const auto start = audio_->addClip(clips_->at("gamestart"), error);
    ASSERT_TRUE(music && start) << error;
    const AudioChannelId m = audio_->openChannel("");
    const AudioChannelId fx = audio_->openChannel("effects");
    // Plain conversion of -80 dB would leave a gain of 0.0001; the exact zero expected below means
    // this level has to act as fully off.
    audio_->setGroupGainDb("effects", -80.0f);
    Recorder rec(44100 / 2);
    audio_->setBusTap(&rec);
    // Music loops, so it is still running at the end; the start sound plays once and must outlast
    // the half second recorded for the isPlaying check to hold.
    audio_->play(m, *music, 0.0f, true);
    audio_->play(fx, *start, 1.0f, false);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!rec.full() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The recorder lives on the stack, so the tap has to come off before the ASSERT below, which
    // may leave the test early.
    audio_->setBusTap(nullptr);
    ASSERT_TRUE(rec.full());
    EXPECT_TRUE(audio_->isPlaying(m) && audio_->isPlaying(fx)) << "muted sources keep playing";
    EXPECT_EQ(Peak(rec.out_), 0.0f);
}

} // namespace
} // namespace polyx
