#pragma once
// Data the game could make at every start but makes once instead: the glyph atlas and the
// synthesised sounds. Each is kept as one file that says what it is (its kind and format
// version), what it was made from (a key: a hash of every input), and a checksum of its payload;
// a reader takes it only when all three match, so a stale, damaged or foreign file is made
// again rather than trusted. Such a file is made at build time into the build folder's "baked"
// folder, or, where that is missing or stale, at the first start into the data folder's
// "cache" folder. Payloads are little-endian, as on every machine the game runs on.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace polyx {

/// A 64-bit hash of bytes, chained through `seed` (hash several inputs by passing each result on).
std::uint64_t HashBytes(std::span<const std::uint8_t> bytes, std::uint64_t seed = 0);
/// HashBytes of a string's bytes.
std::uint64_t HashText(std::string_view text, std::uint64_t seed = 0);

/// What a baked file is: its kind ("font-atlas", "sounds"), the payload's format version and
/// the key of its inputs.
struct BakedId {
    std::string kind;           ///< non-empty, at most 32 bytes
    std::uint32_t version = 1;  ///< raise when the payload's layout or the maker's output changes
    std::uint64_t key = 0;      ///< hash of everything the payload was made from
};

/// The whole file of `payload` as `id` (header, payload, checksum).
std::vector<std::uint8_t> WrapBaked(const BakedId& id, std::span<const std::uint8_t> payload);
/// The payload inside a whole baked file, or nothing (and why) when the file is not `id`'s or
/// is damaged: wrong magic, kind, version or key, wrong length, or a checksum that does not match.
std::optional<std::span<const std::uint8_t>> UnwrapBaked(const BakedId& id, std::span<const std::uint8_t> file,
                                                         std::string* why = nullptr);

/// A baked file read whole, and where its payload lies in it.
struct BakedPayload {
    std::shared_ptr<const void> file;     ///< keeps the whole file's bytes (mapped, else read) while held
    std::span<const std::uint8_t> bytes;  ///< the payload, inside `file`
};

/// Where baked files are looked for and kept.
struct BakedPlaces {
    std::vector<std::string> readOnly;  ///< folders searched first, in order (the build's "baked" folder)
    std::string cache;                  ///< read next, and where a made file is written; empty: none

    /// The build's baked folders (next to the executable, then the build tree's) and
    /// `dataFolder` + "/cache" (none when `dataFolder` is empty).
    static BakedPlaces Default(const std::string& dataFolder);
};

/// The payload of `name` as `id` from the first of `places` that holds it whole; nothing when
/// none does.
std::optional<BakedPayload> FindBaked(const BakedPlaces& places, const std::string& name, const BakedId& id);
/// Writes `payload` as `id` to the folder `folder` (created when missing) as `name`, atomically.
/// False with `error` when it cannot be written; the game then simply makes it again next time.
bool StoreBaked(const std::string& folder, const std::string& name, const BakedId& id,
                std::span<const std::uint8_t> payload, std::string& error);

/// Appends plain values to a payload, and reads them back in the same order.
class BakedWriter {
public:
    template <typename T>
    void Put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        PutBytes(&value, sizeof value);
    }
    void PutBytes(const void* data, std::size_t size);
    void PutText(std::string_view text);
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

class BakedReader {
public:
    explicit BakedReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    /// False, and every later read false too, once a read runs past the end.
    template <typename T>
    bool Get(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        return GetBytes(&value, sizeof value);
    }
    bool GetBytes(void* data, std::size_t size);
    bool GetText(std::string& text);
    /// The next `size` bytes where they lie, or null (and every later read false) past the end.
    const std::uint8_t* Take(std::size_t size);
    /// True when every byte was read and no read failed.
    bool Done() const { return ok_ && at_ == bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace polyx
