/*
 * Parses two TrueType faces and provides their metrics and glyphs from one shared distance-field
 * atlas, and decodes UTF-8 into code points. The constructor loads the files, hashes everything
 * the atlas depends on, and takes a stored atlas under that key if one loads; otherwise it bakes
 * one and stores it. Both ways fill the same glyph tables, after which SetFallbacks must run
 * before Find can answer for a character that was not baked. Kerning still asks the parsed faces,
 * so the file bytes live as long as the font.
 */
#include "platform/render/font.h"

#include "platform/storage/resources.h"

#include <stb_truetype.h>

#include "platform/host/host.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace polyx {

struct Font::FaceData {
    // info points into these bytes, so they must not be changed or resized after stbtt_InitFont.
    std::vector<unsigned char> ttf;             // the file, kept alive for stbtt
    stbtt_fontinfo info{};                      // parsed from ttf
    float scale = 1.0f;                         // font units -> base pixels
    float ascent = 0, descent = 0, gap = 0;     // base pixels, descent positive
    std::unordered_map<char32_t, Glyph> glyphs; // every baked character
    // Points at an entry of the map. Adding glyphs leaves it valid, but clearing or replacing the
    // map does not, so SetFallbacks has to follow either.
    const Glyph* fallback = nullptr;            // '?' in glyphs
};

namespace {

std::vector<unsigned char> ReadFile(const std::string& path) {
    const std::optional<std::string> bytes = Resources::ReadFile(path);
    if (!bytes) throw std::runtime_error("font file cannot be read: " + path);
    return std::vector<unsigned char>(bytes->begin(), bytes->end());
}

// Gives 95 + 96 + 3 = 194 characters per face, leaving out the control codes 127 to 159. The list
// is part of the atlas key, so a change here leads to a new bake.
std::vector<char32_t> BakedCharacters() {
    std::vector<char32_t> chars;
    for (char32_t c = 32; c < 127; ++c) chars.push_back(c);
    for (char32_t c = 160; c < 256; ++c) chars.push_back(c);
    chars.push_back(0x2022);  // bullet
    chars.push_back(0x2013);  // en dash
    chars.push_back(0x2019);  // right quote
    return chars;
}

// One baked distance field before packing.
struct Bitmap {
    FontFace face;
    char32_t codepoint;
    int width = 0, height = 0, xoff = 0, yoff = 0;  // stbtt's top-left origin, y down
    unsigned char* pixels = nullptr;                // owned by stbtt, freed after packing
    float advance = 0;
};

}  // namespace

FontFiles FontFiles::Default() {
    const std::string folder = host::FontFolder();
    FontFiles files{folder + "/Comfortaa-Bold.ttf", folder + "/Comfortaa-Regular.ttf"};
    // Each variable replaces one file on its own; an empty value counts as unset.
    if (const char* bold = std::getenv("POLYX_FONT_BOLD"); bold && *bold) files.bold = bold;
    if (const char* regular = std::getenv("POLYX_FONT_REGULAR"); regular && *regular) files.regular = regular;
    return files;
}

Font::Font(const FontFiles& files, const BakedPlaces& places) {
    // A face is later looked up by the number of its FontFace value, so this order has to match
    // that enum.
    const std::string paths[2] = {files.bold, files.regular};
    for (const std::string& path : paths) {
        faces_.push_back(std::make_unique<FaceData>());
        FaceData* f = faces_.back().get();
        f->ttf = ReadFile(path);
        const int offset = stbtt_GetFontOffsetForIndex(f->ttf.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&f->info, f->ttf.data(), offset))
            throw std::runtime_error("not a TrueType font: " + path);
        f->scale = stbtt_ScaleForPixelHeight(&f->info, kBaseSize);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&f->info, &ascent, &descent, &gap);
        f->ascent = ascent * f->scale;
        // stbtt gives the descent as a negative height below the baseline; the sign is turned so
        // that LineHeight can add it.
        f->descent = -descent * f->scale;
        f->gap = gap * f->scale;
    }

    // The key: both faces' bytes and everything that shapes the baked fields.
    std::uint64_t key = HashText("sdf", static_cast<std::uint64_t>(kBaseSize * 1000.0f) * 1000 + kSpread);
    // Each hash carries on from the key so far, so a change in either file or in the character
    // list changes the final key.
    for (const auto& f : faces_) key = HashBytes(f->ttf, key);
    const std::vector<char32_t> chars = BakedCharacters();
    key = HashBytes({reinterpret_cast<const std::uint8_t*>(chars.data()), chars.size() * sizeof(char32_t)}, key);
    atlasId_ = {"font-atlas", 1, key};
    // A stored atlas that LoadAtlas rejects is treated like a missing one.
    if (const auto payload = FindBaked(places, kAtlasFile, atlasId_); payload && LoadAtlas(payload->bytes)) {
        atlasLoaded_ = true;
    } else {
        BakeAtlas();
        std::string error;
        // A failed store is not reported: the atlas is already in memory, and the next start just
        // has to bake again.
        if (!places.cache.empty()) StoreBaked(places.cache, kAtlasFile, atlasId_, AtlasPayload(), error);
    }
    SetFallbacks();
}

void Font::BakeAtlas() {
    for (auto& f : faces_) f->glyphs.clear();
    // Distance fields are slow to compute one by one, so spread the characters over threads.
    const std::vector<char32_t> chars = BakedCharacters();
    std::vector<Bitmap> bitmaps;
    for (int fi = 0; fi < 2; ++fi)
        for (char32_t c : chars) bitmaps.push_back({static_cast<FontFace>(fi), c});
    // Each job writes only its own entry of bitmaps and only reads the faces, so the jobs need no
    // lock. The vector must not grow while they run.
    host::RunJobs(bitmaps.size(), 8, [&](std::size_t i) {
        Bitmap& b = bitmaps[i];
        const FaceData& f = *faces_[static_cast<int>(b.face)];
        const int glyph = stbtt_FindGlyphIndex(&f.info, static_cast<int>(b.codepoint));
        // '?' is baked even when the face has no glyph for it, because SetFallbacks demands one.
        if (glyph == 0 && b.codepoint != '?') return;  // the face lacks it: falls back to '?'
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&f.info, glyph, &advance, &bearing);
        b.advance = advance * f.scale;
        // The outline has the value 128, and it falls to 0 at kSpread pixels outside; halfway out
        // it is 64. The bitmap is padded by kSpread on each side to hold that slope.
        b.pixels = stbtt_GetGlyphSDF(&f.info, f.scale, glyph, kSpread, 128, 128.0f / kSpread, &b.width,
                                     &b.height, &b.xoff, &b.yoff);
        // A space has no picture but is still stored, since text needs its advance.
        if (!b.pixels) b.width = b.height = 0;
        // Code points end at 0x10FFFF, so the top bit is free: 'A' becomes 0x80000041. It is
        // masked off again when the glyph is stored.
        b.codepoint |= 0x80000000u;  // mark as present
    });

    // Shelf packing, tallest first, into a 1024-wide atlas with one texel of gutter.
    atlasWidth_ = 1024;
    std::vector<Bitmap*> order;
    for (Bitmap& b : bitmaps)
        if (b.codepoint & 0x80000000u) order.push_back(&b);
    // Similar heights side by side waste little of a shelf. The stable sort keeps glyphs of equal
    // height in baking order, so the layout is the same each time.
    std::stable_sort(order.begin(), order.end(), [](const Bitmap* a, const Bitmap* b) { return a->height > b->height; });
    struct Place { int x, y; };
    std::vector<Place> places(order.size());
    int x = 1, y = 1, shelf = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Bitmap& b = *order[i];
        // At x = 1000 a glyph 30 wide would need 1031 texels, so it opens a new shelf below the
        // tallest glyph of this one.
        if (x + b.width + 1 > atlasWidth_) { x = 1; y += shelf + 1; shelf = 0; }
        places[i] = {x, y};
        x += b.width + 1;
        shelf = std::max(shelf, b.height);
    }
    atlasHeight_ = y + shelf + 1;
    // Zero means far outside a shape, so the gutters read as empty.
    atlas_.assign(static_cast<std::size_t>(atlasWidth_) * atlasHeight_, 0);
    for (std::size_t i = 0; i < order.size(); ++i) {
        Bitmap& b = *order[i];
        const Place p = places[i];
        // Stored bottom row first, so texture v grows upward like the UI's y.
        for (int row = 0; row < b.height; ++row) {
            const int destRow = atlasHeight_ - 1 - (p.y + row);
            std::copy_n(b.pixels + row * b.width, b.width, atlas_.begin() + destRow * atlasWidth_ + p.x);
        }
        Glyph g;
        g.advance = b.advance;
        g.size = glm::vec2(b.width, b.height);
        // stbtt measures yoff down to the top edge, while the offset here is to the bottom edge
        // with y up: yoff -20 and height 25 give -5, five pixels below the baseline.
        g.offset = glm::vec2(b.xoff, -(b.yoff + b.height));
        const float u0 = static_cast<float>(p.x) / atlasWidth_;
        const float u1 = static_cast<float>(p.x + b.width) / atlasWidth_;
        // Matches the flipped rows: in an atlas 100 high, a glyph 20 high placed at y = 1 has v
        // from 0.79 to 0.99.
        const float vTop = static_cast<float>(atlasHeight_ - p.y) / atlasHeight_;
        const float vBottom = static_cast<float>(atlasHeight_ - p.y - b.height) / atlasHeight_;
        g.uvMin = glm::vec2(u0, vBottom);
        g.uvMax = glm::vec2(u1, vTop);
        faces_[static_cast<int>(b.face)]->glyphs[b.codepoint & 0x7fffffffu] = g;
        if (b.pixels) stbtt_FreeSDF(b.pixels, nullptr);
    }
}

void Font::SetFallbacks() {
    for (auto& f : faces_) {
        auto it = f->glyphs.find(U'?');
        // Also reached when a stored atlas loaded well but holds no '?' for a face.
        if (it == f->glyphs.end()) throw std::runtime_error("font has no '?' glyph");
        f->fallback = &it->second;
    }
}

// LoadAtlas reads these fields back in the same order and types, so the two must change together.
std::vector<std::uint8_t> Font::AtlasPayload() const {
    BakedWriter w;
    w.Put(static_cast<std::int32_t>(atlasWidth_));
    w.Put(static_cast<std::int32_t>(atlasHeight_));
    w.PutBytes(atlas_.data(), atlas_.size());
    for (const auto& f : faces_) {
        // In code-point order, so the same atlas always gives the same bytes.
        std::vector<std::pair<char32_t, Glyph>> glyphs(f->glyphs.begin(), f->glyphs.end());
        std::sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        w.Put(static_cast<std::uint32_t>(glyphs.size()));
        for (const auto& [codepoint, g] : glyphs) {
            w.Put(static_cast<std::uint32_t>(codepoint));
            w.Put(g);
        }
    }
    return std::move(w.bytes());
}

// Reads into locals and moves them into the font only once the whole payload has passed, so a
// false return leaves the font as it was, ready for BakeAtlas.
bool Font::LoadAtlas(std::span<const std::uint8_t> payload) {
    BakedReader r(payload);
    std::int32_t width = 0, height = 0;
    // The limits are checked before the size is used to allocate: at most 8192 * 8192 bytes, 64
    // MiB.
    if (!r.Get(width) || !r.Get(height) || width <= 0 || height <= 0 || width > 8192 || height > 8192) return false;
    std::vector<std::uint8_t> atlas(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (!r.GetBytes(atlas.data(), atlas.size())) return false;
    std::vector<std::unordered_map<char32_t, Glyph>> glyphs(faces_.size());
    for (auto& face : glyphs) {
        std::uint32_t count = 0;
        if (!r.Get(count) || count > 0x10000) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t codepoint = 0;
            Glyph g;
            if (!r.Get(codepoint) || !r.Get(g)) return false;
            face[codepoint] = g;
        }
    }
    // Bytes left over mean the payload has another layout than the one read here.
    if (!r.Done()) return false;
    atlasWidth_ = width;
    atlasHeight_ = height;
    atlas_ = std::move(atlas);
    for (std::size_t i = 0; i < faces_.size(); ++i) faces_[i]->glyphs = std::move(glyphs[i]);
    return true;
}

Font::~Font() = default;

Font::FaceData& Font::face(FontFace f) const { return *faces_[static_cast<int>(f)]; }

const Font::Glyph& Font::Find(FontFace f, char32_t codepoint) const {
    const FaceData& d = face(f);
    const auto it = d.glyphs.find(codepoint);
    return it == d.glyphs.end() ? *d.fallback : it->second;
}

// Asks the face by code point rather than the baked glyphs, so a character drawn as '?' is still
// kerned as itself.
float Font::Kerning(FontFace f, char32_t left, char32_t right) const {
    const FaceData& d = face(f);
    return stbtt_GetCodepointKernAdvance(&d.info, static_cast<int>(left), static_cast<int>(right)) * d.scale;
}

float Font::Ascent(FontFace f) const { return face(f).ascent; }
float Font::Descent(FontFace f) const { return face(f).descent; }
float Font::LineHeight(FontFace f) const { return face(f).ascent + face(f).descent + face(f).gap; }

// The lead byte tells how many bytes follow, and each of those adds six bits: E2 80 A2 gives 2,
// then 0x80, then 0x2022.
std::u32string DecodeUtf8(const std::string& text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) { cp = c; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else { out.push_back(0xFFFD); ++i; continue; }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            // Text that ends in the middle of a sequence fails here just like a wrong byte.
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        // Only the lead byte is skipped, so the bytes after it are read afresh: E2 41 gives U+FFFD
        // and then 'A'.
        if (!ok) { out.push_back(0xFFFD); ++i; continue; }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace polyx
