#include "platform/storage/baked_file.h"

#include "platform/storage/atomic_file.h"
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace polyx {
namespace {

constexpr char kMagic[8] = {'P', 'O', 'L', 'Y', 'B', 'A', 'K', 'E'};
constexpr std::size_t kKindBytes = 32;
// A baked file far larger than anything the game makes is damage, not data.
constexpr std::size_t kMaxFileBytes = 256u << 20;

// magic, kind (zero padded), version, key, payload length; then the payload; then its checksum.
constexpr std::size_t kHeaderBytes = sizeof kMagic + kKindBytes + 4 + 8 + 8;
constexpr std::size_t kTrailerBytes = 8;

std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

template <typename T>
T Load(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::string ExecutableFolder() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    const std::string exe(buf, static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/'));
}

// The whole file, mapped read-only where it can be: baked files are megabytes read at every
// start, and a buffer of their size would be zeroed, faulted in page by page and copied into
// first (about 10 ms of CPU in a start, measured). Baked files are only ever replaced whole (by
// renaming a new one over them), so the mapped bytes stay as they were read. Where the file
// cannot be mapped, it is read in one go.
bool ReadWhole(const std::string& path, std::shared_ptr<const void>& owner, std::span<const std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= kMaxFileBytes;
    const auto size = static_cast<std::size_t>(ok ? st.st_size : 0);
    void* mapped = ok && size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    if (mapped != MAP_FAILED) {
        owner = std::shared_ptr<const void>(mapped, [size](const void* p) { ::munmap(const_cast<void*>(p), size); });
        bytes = {static_cast<const std::uint8_t*>(mapped), size};
    } else if (ok) {
        auto read = std::make_shared<std::vector<std::uint8_t>>(size);
        std::size_t done = 0;
        while (ok && done < read->size()) {
            const ssize_t n = ::read(fd, read->data() + done, read->size() - done);
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) done += static_cast<std::size_t>(n);
        }
        bytes = {read->data(), read->size()};
        owner = std::move(read);
    }
    ::close(fd);
    return ok;
}

}  // namespace

std::uint64_t HashBytes(std::span<const std::uint8_t> bytes, std::uint64_t seed) {
    // Word at a time: the sound payload is megabytes and is checked at every start.
    std::uint64_t h = Mix(seed ^ 0x9e3779b97f4a7c15ULL ^ bytes.size());
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w = Load<std::uint64_t>(p) * 0x87c37b91114253d5ULL;
        w ^= w >> 31;
        h = (h ^ w) * 0x4cf5ad432745937fULL;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p, n);
    // Widened first: size_t is 32 bits in the browser build, where a shift by 56 is undefined (the
    // page's keys came out as zero, so a stale file there would have passed as current).
    return Mix(h ^ tail ^ (static_cast<std::uint64_t>(n) << 56));
}

std::uint64_t HashText(std::string_view text, std::uint64_t seed) {
    return HashBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, seed);
}

std::vector<std::uint8_t> WrapBaked(const BakedId& id, std::span<const std::uint8_t> payload) {
    BakedWriter w;
    w.PutBytes(kMagic, sizeof kMagic);
    char kind[kKindBytes] = {};
    std::memcpy(kind, id.kind.data(), std::min(id.kind.size(), kKindBytes));
    w.PutBytes(kind, sizeof kind);
    w.Put(id.version);
    w.Put(id.key);
    w.Put(static_cast<std::uint64_t>(payload.size()));
    w.PutBytes(payload.data(), payload.size());
    w.Put(HashBytes(payload, id.key));
    return std::move(w.bytes());
}

std::optional<std::span<const std::uint8_t>> UnwrapBaked(const BakedId& id, std::span<const std::uint8_t> file,
                                                         std::string* why) {
    auto fail = [&](const char* reason) -> std::optional<std::span<const std::uint8_t>> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (file.size() < kHeaderBytes + kTrailerBytes) return fail("too short");
    const std::uint8_t* p = file.data();
    if (std::memcmp(p, kMagic, sizeof kMagic) != 0) return fail("not a baked file");
    p += sizeof kMagic;
    char kind[kKindBytes + 1] = {};
    std::memcpy(kind, p, kKindBytes);
    p += kKindBytes;
    if (id.kind.size() > kKindBytes || id.kind != kind) return fail("of another kind");
    if (Load<std::uint32_t>(p) != id.version) return fail("of another format version");
    p += 4;
    if (Load<std::uint64_t>(p) != id.key) return fail("made from other inputs");
    p += 8;
    const std::uint64_t length = Load<std::uint64_t>(p);
    if (length != file.size() - kHeaderBytes - kTrailerBytes) return fail("cut short or padded");
    const std::span<const std::uint8_t> payload = file.subspan(kHeaderBytes, static_cast<std::size_t>(length));
    if (HashBytes(payload, id.key) != Load<std::uint64_t>(file.data() + kHeaderBytes + length))
        return fail("damaged (checksum)");
    return payload;
}

BakedPlaces BakedPlaces::Default(const std::string& dataFolder) {
    BakedPlaces places;
    if (const std::string exe = ExecutableFolder(); !exe.empty()) places.readOnly.push_back(exe + "/baked");
#ifdef POLYX_BAKED_DIR
    if (places.readOnly.empty() || places.readOnly.front() != POLYX_BAKED_DIR) places.readOnly.push_back(POLYX_BAKED_DIR);
#endif
    if (!dataFolder.empty()) places.cache = dataFolder + "/cache";
    return places;
}

std::optional<BakedPayload> FindBaked(const BakedPlaces& places, const std::string& name, const BakedId& id) {
    std::vector<std::string> folders = places.readOnly;
    if (!places.cache.empty()) folders.push_back(places.cache);
    for (const std::string& folder : folders) {
        BakedPayload found;
        std::span<const std::uint8_t> file;
        if (!ReadWhole(folder + "/" + name, found.file, file)) continue;
        if (const auto payload = UnwrapBaked(id, file)) {
            found.bytes = *payload;
            return found;
        }
    }
    return std::nullopt;
}

bool StoreBaked(const std::string& folder, const std::string& name, const BakedId& id,
                std::span<const std::uint8_t> payload, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot make " + folder + ": " + ec.message();
        return false;
    }
    const FileResult r = WriteFileAtomically(folder + "/" + name, WrapBaked(id, payload));
    if (!r.ok) error = r.error;
    return r.ok;
}

void BakedWriter::PutBytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
}

void BakedWriter::PutText(std::string_view text) {
    Put(static_cast<std::uint32_t>(text.size()));
    PutBytes(text.data(), text.size());
}

bool BakedReader::GetBytes(void* data, std::size_t size) {
    if (!ok_ || bytes_.size() - at_ < size) return ok_ = false;
    std::memcpy(data, bytes_.data() + at_, size);
    at_ += size;
    return true;
}

const std::uint8_t* BakedReader::Take(std::size_t size) {
    if (!ok_ || bytes_.size() - at_ < size) {
        ok_ = false;
        return nullptr;
    }
    const std::uint8_t* p = bytes_.data() + at_;
    at_ += size;
    return p;
}

bool BakedReader::GetText(std::string& text) {
    std::uint32_t size = 0;
    if (!Get(size) || bytes_.size() - at_ < size) return ok_ = false;
    text.assign(reinterpret_cast<const char*>(bytes_.data() + at_), size);
    at_ += size;
    return true;
}

}  // namespace polyx
