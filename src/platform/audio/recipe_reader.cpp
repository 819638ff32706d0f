/*
 * Turns JSON text into a checked `SoundRecipe`, stopping at the first problem. `readFolder` calls
 * `readFile` for each file, which calls `parse`, which walks the document through `readRecipe` and
 * the smaller readers below it. These readers wrap each JSON object in `Fields`, which checks
 * types and ranges and knows the object's path for messages. Errors travel up as exceptions and
 * become an error string in `parse`. Order matters inside the readers: duration is read before
 * voices, and bars and beats before tracks, because the later parts are checked against them.
 * `readFile` shares a small locked store of parsed recipes between threads.
 */
#include "platform/audio/recipe_reader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace polyx {

namespace {

using nlohmann::json;

constexpr double kMaxClipSeconds = 120.0;
constexpr double kMaxFrequencyHz = 20000.0;
constexpr std::uintmax_t kMaxRecipeBytes = 1u << 20;
// Slack in seconds when a clip's duration is compared with its music, since recipes give durations
// as rounded decimals.
constexpr double kTimeTolerance = 1e-3;
constexpr double kShortestNoteBeats = 1.0 / 64.0;
/// Seconds of sounding voices one recipe may ask for (each note counts its gate and release):
/// ten times what the longest tune of the game needs, so a runaway recipe is refused instead of
/// stalling start-up.
constexpr double kMaxVoiceSeconds = 3600.0;

/// A recipe error, thrown inside the reader and turned into the caller's error message.
struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A JSON object together with its place in the recipe, for messages like "voices[2].gain".
class Fields {
public:
    // Only a reference to the object is kept, so the parsed document must outlive every `Fields`
    // made from it.
    Fields(const json& object, std::string where) : object_(object), where_(std::move(where)) {
        if (!object_.is_object()) fail("must be an object");
    }

    /// Fails when the object has a key outside `known`.
    void allowOnly(std::initializer_list<std::string_view> known) const {
        for (const auto& item : object_.items()) {
            if (std::find(known.begin(), known.end(), item.key()) == known.end())
                throw RecipeError(path(item.key()) + ": unknown field");
        }
    }

    bool has(const char* key) const { return object_.contains(key); }

    // The fallback is returned without a range check. The filter cutoffs rely on this: their
    // fallback of 0 lies outside the allowed 1 to 20000 Hz and so can only mean that the field was
    // absent.
    double number(const char* key, double fallback, double low, double high) const {
        if (!has(key)) return fallback;
        return requiredNumber(key, low, high);
    }

    double requiredNumber(const char* key, double low, double high) const {
        if (!has(key)) throw RecipeError(path(key) + ": missing");
        const json& v = object_.at(key);
        if (!v.is_number()) throw RecipeError(path(key) + ": must be a number");
        const double x = v.get<double>();
        // NaN would slip through both range comparisons, hence the separate test for finite
        // values.
        if (!std::isfinite(x) || x < low || x > high) {
            std::ostringstream msg;
            msg << path(key) << ": " << x << " is outside " << low << " .. " << high;
            throw RecipeError(msg.str());
        }
        return x;
    }

    int integer(const char* key, int fallback, int low, int high) const {
        if (!has(key)) return fallback;
        const json& v = object_.at(key);
        // A number written as 2.0 is stored as floating point by the JSON library and is refused
        // here, even though its value is whole.
        if (!v.is_number_integer()) throw RecipeError(path(key) + ": must be a whole number");
        // Read in a wide type so that a value too large for int is caught by the range check
        // instead of being cut down first.
        const auto x = v.get<long long>();
        if (x < low || x > high) {
            throw RecipeError(path(key) + ": " + std::to_string(x) + " is outside " + std::to_string(low) +
                              " .. " + std::to_string(high));
        }
        return static_cast<int>(x);
    }

    bool boolean(const char* key, bool fallback) const {
        if (!has(key)) return fallback;
        const json& v = object_.at(key);
        if (!v.is_boolean()) throw RecipeError(path(key) + ": must be true or false");
        return v.get<bool>();
    }

    std::string text(const char* key) const {
        if (!has(key)) throw RecipeError(path(key) + ": missing");
        const json& v = object_.at(key);
        if (!v.is_string()) throw RecipeError(path(key) + ": must be a string");
        return v.get<std::string>();
    }

    // The key must exist, so callers test `has` first. Otherwise `at` throws a JSON library
    // exception, which `parse` would report as invalid JSON instead of naming the field.
    Fields child(const char* key) const { return Fields(object_.at(key), path(key)); }

    const json& raw(const char* key) const { return object_.at(key); }

    const std::string& where() const { return where_; }

    // The top-level object has an empty place, so its keys appear without a leading dot.
    std::string path(std::string_view key) const {
        return where_.empty() ? std::string(key) : where_ + "." + std::string(key);
    }

    [[noreturn]] void fail(const std::string& message) const {
        throw RecipeError((where_.empty() ? std::string("recipe") : where_) + ": " + message);
    }

private:
    const json& object_;
    std::string where_;
};

// Compares character ranges directly instead of using the locale-dependent character functions, so
// the same names pass on every machine.
bool isClipName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

Waveform readWave(const Fields& f) {
    const std::string name = f.text("wave");
    if (name == "sine") return Waveform::Sine;
    if (name == "triangle") return Waveform::Triangle;
    if (name == "square") return Waveform::Square;
    if (name == "saw") return Waveform::Saw;
    if (name == "noise") return Waveform::Noise;
    throw RecipeError(f.path("wave") + ": \"" + name + "\" is not sine, triangle, square, saw or noise");
}

double noteFrequency(const Fields& f, const char* key) {
    const std::string name = f.text(key);
    const std::optional<int> midi = midiFromNoteName(name);
    if (!midi) throw RecipeError(f.path(key) + ": \"" + name + "\" is not a note name like \"A4\" or \"F#3\"");
    return midiToFrequency(*midi);
}

/// Reads the sound of a voice or of a track's instrument: everything except its timing.
void readTimbre(const Fields& f, VoiceRecipe& v, bool pitchRequired) {
    v.wave = readWave(f);
    // A missing pitch is an error only for a voice that is not noise. A track may leave it out,
    // because its notes bring their own; `readTrack` checks later whether a hit needs it.
    if (f.has("freq") && f.has("note")) f.fail("give either freq or note, not both");
    if (f.has("freq")) v.frequency = f.requiredNumber("freq", 1.0, kMaxFrequencyHz);
    else if (f.has("note")) v.frequency = noteFrequency(f, "note");
    else if (pitchRequired && v.wave != Waveform::Noise) f.fail("needs freq or note");
    if (f.has("freq_end") && f.has("note_end")) f.fail("give either freq_end or note_end, not both");
    // Without an end pitch the end equals the start, so the voice holds its frequency whatever the
    // sweep curve.
    if (f.has("freq_end")) v.frequencyEnd = f.requiredNumber("freq_end", 1.0, kMaxFrequencyHz);
    else if (f.has("note_end")) v.frequencyEnd = noteFrequency(f, "note_end");
    else v.frequencyEnd = v.frequency;
    if (f.has("sweep")) {
        const std::string curve = f.text("sweep");
        if (curve == "exp") v.sweep = SweepCurve::Exponential;
        else if (curve == "linear") v.sweep = SweepCurve::Linear;
        else throw RecipeError(f.path("sweep") + ": must be \"exp\" or \"linear\"");
    }
    v.duty = f.number("duty", 0.5, 0.05, 0.95);
    v.gain = f.number("gain", 1.0, 0.0, 4.0);
    v.pan = f.number("pan", 0.0, -1.0, 1.0);
    if (f.has("envelope")) {
        const Fields e = f.child("envelope");
        e.allowOnly({"attack", "decay", "sustain", "release"});
        // Each fallback is the value already in the recipe, so an envelope that gives only
        // "release" keeps the default attack, decay and sustain.
        v.envelope.attack = e.number("attack", v.envelope.attack, 0.0, 10.0);
        v.envelope.decay = e.number("decay", v.envelope.decay, 0.0, 10.0);
        v.envelope.sustain = e.number("sustain", v.envelope.sustain, 0.0, 1.0);
        v.envelope.release = e.number("release", v.envelope.release, 0.0, 10.0);
    }
    v.lowpassHz = f.number("lowpass", 0.0, 1.0, kMaxFrequencyHz);
    // Falls back to the start cutoff, which means no sweep, or to 0 when there is no low-pass at
    // all. An end without a start would sweep from 0, so the next line refuses it.
    v.lowpassEndHz = f.number("lowpass_end", v.lowpassHz, 1.0, kMaxFrequencyHz);
    if (f.has("lowpass_end") && !f.has("lowpass")) f.fail("lowpass_end needs lowpass");
    v.highpassHz = f.number("highpass", 0.0, 1.0, kMaxFrequencyHz);
    v.highpassEndHz = f.number("highpass_end", v.highpassHz, 1.0, kMaxFrequencyHz);
    if (f.has("highpass_end") && !f.has("highpass")) f.fail("highpass_end needs highpass");
    v.filterPoles = f.integer("poles", 1, 1, 4);
    if (f.has("vibrato")) {
        const Fields vib = f.child("vibrato");
        vib.allowOnly({"rate", "cents"});
        v.vibratoHz = vib.requiredNumber("rate", 0.0, 20.0);
        v.vibratoCents = vib.requiredNumber("cents", 0.0, 100.0);
    }
    // Starts at 1 because the noise generator replaces a zero seed with 1, which would make two
    // different seeds sound alike.
    v.seed = static_cast<std::uint32_t>(f.integer("seed", 1, 1, 1 << 30));
}

// `recipe.duration` must already be set, since the voice's start is checked against it.
VoiceRecipe readVoice(const Fields& f, const SoundRecipe& recipe) {
    f.allowOnly({"wave", "start", "length", "freq", "note", "freq_end", "note_end", "sweep", "duty", "gain", "pan",
                 "envelope", "lowpass", "lowpass_end", "highpass", "highpass_end", "poles", "vibrato", "seed"});
    VoiceRecipe v;
    readTimbre(f, v, true);
    v.start = f.number("start", 0.0, 0.0, kMaxClipSeconds);
    v.length = f.requiredNumber("length", 1e-4, kMaxClipSeconds);
    // Only the start is tested against the clip. A voice may begin inside it and have a length
    // that reaches past its end.
    if (v.start >= recipe.duration) f.fail("starts at or after the clip's end");
    return v;
}

/// Parses one note token: "E5:1", "C4+E4+G4:2@0.7", "r:0.5" (rest) or "x:0.25" (hit).
/// Returns false for a rest, which still advances `beat`.
bool readNoteToken(const std::string& token, const std::string& where, NoteEvent& event) {
    const std::size_t colon = token.find(':');
    if (colon == std::string::npos || colon == 0) throw RecipeError(where + ": \"" + token + "\" needs the form NOTE:BEATS");
    const std::string pitches = token.substr(0, colon);
    std::string length = token.substr(colon + 1);
    event.velocity = 1.0;
    const std::size_t at = length.find('@');
    // `std::stod` throws `invalid_argument` for text that is no number and `out_of_range` for one
    // too large. Both derive from `logic_error`, so one handler covers them and the checks thrown
    // here.
    try {
        if (at != std::string::npos) {
            std::size_t used = 0;
            const std::string vel = length.substr(at + 1);
            event.velocity = std::stod(vel, &used);
            if (used != vel.size() || event.velocity < 0.0 || event.velocity > 1.0) throw std::invalid_argument("");
            length = length.substr(0, at);
        }
        std::size_t used = 0;
        event.beats = std::stod(length, &used);
        // Comparing `used` with the size refuses trailing characters such as "2x", which
        // `std::stod` alone would read as 2. The negated comparison also refuses NaN, which would
        // otherwise spoil the running beat in `readTrack`.
        if (used != length.size() || !(event.beats >= kShortestNoteBeats) || event.beats > 64.0)
            throw std::invalid_argument("");
    } catch (const std::logic_error&) {
        throw RecipeError(where + ": \"" + token + "\" has a bad length or velocity");
    }
    // A hit returns with this list empty. `readTrack` and `readRecipe` take an empty list on a
    // sounding event to mean one note at the instrument's own pitch.
    event.midiNotes.clear();
    if (pitches == "r") return false;
    if (pitches == "x") return true;
    std::size_t begin = 0;
    // With no further plus sign the name runs to the end and `begin` lands one past the size,
    // ending the loop. The `<=` lets a trailing plus, as in "C4+", yield an empty last name that
    // is looked up like the others instead of being dropped.
    while (begin <= pitches.size()) {
        const std::size_t plus = std::min(pitches.find('+', begin), pitches.size());
        const std::string name = pitches.substr(begin, plus - begin);
        const std::optional<int> midi = midiFromNoteName(name);
        if (!midi) throw RecipeError(where + ": \"" + name + "\" in \"" + token + "\" is not a note name");
        event.midiNotes.push_back(*midi);
        begin = plus + 1;
    }
    return true;
}

std::vector<std::string> noteTokens(const Fields& f) {
    std::string all;
    const json& notes = f.raw("notes");
    if (notes.is_string()) {
        all = notes.get<std::string>();
    } else if (notes.is_array()) {
        for (const json& line : notes) {
            if (!line.is_string()) throw RecipeError(f.path("notes") + ": must be strings");
            // The added space keeps the last token of one line from merging with the first of the
            // next.
            all += line.get<std::string>() + " ";
        }
    } else {
        throw RecipeError(f.path("notes") + ": must be a string or an array of strings");
    }
    std::istringstream in(all);
    std::vector<std::string> tokens;
    for (std::string t; in >> t;) tokens.push_back(t);
    return tokens;
}

// The bars and beats per bar of `music` must be set before this call. They fix where bar lines may
// stand and how long the track has to be.
MusicTrack readTrack(const Fields& f, const MusicArrangement& music) {
    f.allowOnly({"name", "wave", "freq", "note", "freq_end", "note_end", "sweep", "duty", "gain", "pan", "envelope",
                 "lowpass", "lowpass_end", "highpass", "highpass_end", "poles", "vibrato", "seed", "gate", "repeat",
                 "notes"});
    MusicTrack track;
    // An unnamed track takes its place in the recipe as its name, such as "music.tracks[0]".
    track.name = f.has("name") ? f.text("name") : f.where();
    readTimbre(f, track.instrument, false);
    track.gate = f.number("gate", 0.9, 0.01, 1.0);
    const int repeat = f.integer("repeat", 1, 1, 256);
    if (!f.has("notes")) f.fail("needs notes");
    const std::vector<std::string> tokens = noteTokens(f);
    // Repeats count towards this total: with 4 bars of 4 beats the track must fill 16 beats, so
    // notes lasting 4 beats need a repeat of 4.
    const double loopBeats = static_cast<double>(music.bars) * music.beatsPerBar;
    const bool hasPitch = f.has("freq") || f.has("note") || track.instrument.wave == Waveform::Noise;
    double beat = 0.0;
    // The beat runs on across repeats, so bar lines are checked again at their new positions in
    // each pass.
    for (int r = 0; r < repeat; ++r) {
        for (const std::string& token : tokens) {
            if (token == "|") {
                // Sums of fractional beats may land just short of a boundary: at beat 3.9999999 in
                // 4/4 the remainder is 3.9999999, not 0. Both ends of the bar therefore count as
                // on the line.
                const double inBar = std::fmod(beat, music.beatsPerBar);
                if (std::abs(inBar) > 1e-6 && std::abs(inBar - music.beatsPerBar) > 1e-6) {
                    std::ostringstream msg;
                    msg << f.path("notes") << ": bar line at beat " << beat << " is not on a bar boundary";
                    throw RecipeError(msg.str());
                }
                continue;
            }
            NoteEvent event;
            const bool sounds = readNoteToken(token, f.path("notes"), event);
            event.beat = beat;
            // Moves on before rests are skipped, so a rest leaves a gap of its own length before
            // the next note.
            beat += event.beats;
            if (!sounds) continue;
            if (event.midiNotes.empty() && !hasPitch) f.fail("a hit \"x\" needs the track's freq or note");
            track.events.push_back(std::move(event));
        }
    }
    // A shorter or longer track would drift against the others when the music repeats. The small
    // tolerance absorbs rounding in the summed beats.
    if (std::abs(beat - loopBeats) > 1e-6) {
        std::ostringstream msg;
        msg << f.path("notes") << ": lasts " << beat << " beats but the music has " << loopBeats;
        throw RecipeError(msg.str());
    }
    return track;
}

MusicArrangement readMusic(const Fields& f) {
    f.allowOnly({"tempo", "beats_per_bar", "bars", "key", "scale", "tracks"});
    MusicArrangement m;
    m.tempo = f.requiredNumber("tempo", 20.0, 1000.0);
    m.beatsPerBar = f.integer("beats_per_bar", 4, 1, 16);
    m.bars = f.integer("bars", 1, 1, 256);
    m.keyName = f.text("key");
    m.modeName = f.text("scale");
    const std::optional<MusicScale> scale = MusicScale::fromNames(m.keyName, m.modeName);
    if (!scale) f.fail("key \"" + m.keyName + "\" with scale \"" + m.modeName + "\" is not a known key");
    m.scale = *scale;
    // The `has` test must come first, because `raw` throws a JSON library exception for a missing
    // key.
    if (!f.has("tracks") || !f.raw("tracks").is_array() || f.raw("tracks").empty())
        f.fail("needs a non-empty tracks array");
    const json& tracks = f.raw("tracks");
    for (std::size_t i = 0; i < tracks.size(); ++i)
        m.tracks.push_back(readTrack(Fields(tracks[i], f.path("tracks[" + std::to_string(i) + "]")), m));
    return m;
}

SoundRecipe readRecipe(const json& doc) {
    const Fields f(doc, "");
    f.allowOnly({"name", "duration", "channels", "loop", "peak_db", "echo", "voices", "music", "comment"});
    SoundRecipe r;
    r.name = f.text("name");
    if (!isClipName(r.name)) f.fail("name \"" + r.name + "\" must be 1 to 64 letters, digits or '_'");
    r.duration = f.requiredNumber("duration", 0.001, kMaxClipSeconds);
    r.channels = f.integer("channels", 1, 1, 2);
    r.loop = f.boolean("loop", false);
    r.peakDb = f.number("peak_db", -3.0, -40.0, 0.0);
    if (f.has("echo")) {
        const Fields e = f.child("echo");
        e.allowOnly({"time", "feedback", "mix"});
        // The echo delay can be at most 2 s and never longer than the clip: a 0.5 s clip allows up
        // to 0.5 s. The duration is at least 0.001, so the range is never empty.
        r.echoSeconds = e.requiredNumber("time", 0.001, std::min(2.0, r.duration));
        r.echoFeedback = e.number("feedback", 0.3, 0.05, 0.9);
        r.echoMix = e.number("mix", 0.3, 0.0, 1.0);
    }
    if (f.has("voices")) {
        const json& voices = f.raw("voices");
        if (!voices.is_array()) f.fail("voices must be an array");
        for (std::size_t i = 0; i < voices.size(); ++i)
            r.voices.push_back(readVoice(Fields(voices[i], "voices[" + std::to_string(i) + "]"), r));
    }
    if (f.has("music")) {
        r.music = readMusic(f.child("music"));
        const double length = r.music->lengthSeconds();
        // A looping clip must match in both directions, since extra time would be heard as a gap
        // at each turn and missing time would cut the music off.
        if (r.loop && std::abs(length - r.duration) > kTimeTolerance) {
            std::ostringstream msg;
            msg << "a looping clip must last exactly as long as its music (" << length << " s)";
            f.fail(msg.str());
        }
        // A clip that plays once may outlast its music, which leaves room for releases and echo to
        // fade. For 16 s of music a duration of 15.9995 s still passes, but 15.99 s does not.
        if (!r.loop && r.duration + kTimeTolerance < length) {
            std::ostringstream msg;
            msg << "the clip ends before its music does (" << length << " s)";
            f.fail(msg.str());
        }
    }
    if (r.voices.empty() && !r.music) f.fail("needs voices or music");
    // Adds up the work a recipe asks for before anything is rendered. A three-note chord of 2
    // beats at tempo 120 with gate 0.9 and release 0.1 s counts 3 * (2 * 0.5 * 0.9 + 0.1) = 3 s.
    double voiceSeconds = 0.0;
    for (const VoiceRecipe& v : r.voices) voiceSeconds += v.length + v.envelope.release;
    if (r.music) {
        const double secondsPerBeat = 60.0 / r.music->tempo;
        for (const MusicTrack& t : r.music->tracks) {
            for (const NoteEvent& e : t.events) {
                const double notes = e.midiNotes.empty() ? 1.0 : static_cast<double>(e.midiNotes.size());
                voiceSeconds += notes * (e.beats * secondsPerBeat * t.gate + t.instrument.envelope.release);
            }
        }
    }
    if (voiceSeconds > kMaxVoiceSeconds) {
        std::ostringstream msg;
        msg << "asks for " << voiceSeconds << " s of sounding voices, more than " << kMaxVoiceSeconds;
        f.fail(msg.str());
    }
    return r;
}

} // namespace

// `error` is written only on failure, so callers should go by the returned optional and not by
// whether the string is empty.
std::optional<SoundRecipe> RecipeReader::parse(std::string_view jsonText, std::string& error) {
    try {
        const json doc = json::parse(jsonText.begin(), jsonText.end());
        return readRecipe(doc);
    } catch (const json::exception& e) {
        error = std::string("not valid JSON: ") + e.what();
    } catch (const RecipeError& e) {
        error = e.what();
    }
    return std::nullopt;
}

std::optional<SoundRecipe> RecipeReader::readFile(const std::filesystem::path& file, std::string& error) {
    // The size is checked before the content is read, so an oversized file is never loaded into
    // memory. The overload with an error code reports a missing file without throwing.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = file.string() + ": cannot read: " + ec.message();
        return std::nullopt;
    }
    if (size > kMaxRecipeBytes) {
        error = file.string() + ": larger than 1 MiB, not a sound recipe";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // This catches a file that could not be opened. An empty file sets the fail bit on `text` and
    // not on `in`, so it goes on to `parse` and is reported as invalid JSON.
    if (!in) {
        error = file.string() + ": cannot read";
        return std::nullopt;
    }
    // The same files are read by every app a process makes (the tests, the fuzzer): the last
    // few recipes read are kept, matched by their whole text, so an edited file is parsed anew.
    static std::mutex mutex;
    static std::vector<std::pair<std::string, SoundRecipe>> kept;  // oldest first
    constexpr std::size_t kKept = 64;
    const std::string content = text.str();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // The recipe is copied into the return value while the lock is still held, so another
        // thread cannot erase the entry in the middle of the copy.
        for (const auto& [t, r] : kept)
            if (t == content) return r;
    }
    // Parsing runs without the lock so that other threads need not wait. Two threads may then
    // parse and store the same text, which only costs a slot, as the lookup takes the first match.
    std::string why;
    std::optional<SoundRecipe> recipe = parse(content, why);
    if (!recipe) {
        // Failures are not kept, so a bad file is parsed again on each call.
        error = file.string() + ": " + why;
        return recipe;
    }
    const std::lock_guard<std::mutex> lock(mutex);
    // Drops the entry stored first. A hit does not move an entry, so even a recipe in frequent use
    // leaves after 64 newer ones.
    if (kept.size() == kKept) kept.erase(kept.begin());
    kept.emplace_back(content, *recipe);
    return recipe;
}

std::optional<std::vector<SoundRecipe>> RecipeReader::readFolder(const std::filesystem::path& folder,
                                                                 std::string& error) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // Advancing with `increment(ec)` reports a listing error through `ec` where `++` would throw.
    // The loop then stops, and the check below keeps a partial list from being used.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    }
    if (ec) {
        error = folder.string() + ": cannot list: " + ec.message();
        return std::nullopt;
    }
    if (files.empty()) {
        error = folder.string() + ": holds no sound recipe (*.json)";
        return std::nullopt;
    }
    // Directory order is unspecified; sorting fixes both the order of the result and which bad
    // file is reported first.
    std::sort(files.begin(), files.end());
    std::vector<SoundRecipe> recipes;
    for (const std::filesystem::path& file : files) {
        std::optional<SoundRecipe> recipe = readFile(file, error);
        if (!recipe) return std::nullopt;
        // Compared exactly, including case, so "Jump.json" cannot hold a recipe named "jump".
        if (recipe->name != file.stem().string()) {
            error = file.string() + ": recipe name \"" + recipe->name + "\" differs from the file name";
            return std::nullopt;
        }
        recipes.push_back(std::move(*recipe));
    }
    return recipes;
}

} // namespace polyx
