/*
 * Turns projected geometry into a flag per screen tile, then the flags into few rectangles. The
 * Add methods project box corners with the view given to Begin and hand pixel boxes to MarkBox,
 * the one place that sets single tiles; Rects reads the flags at the end. Begin or BeginFromKept
 * has to run first, since they size the grid and set the view. When a corner cannot be projected
 * the whole screen is marked, so doubt costs time rather than a missed edge.
 */
#include "platform/render/edge_tiles.h"

#include "platform/render/procedural_meshes.h"

#include <algorithm>
#include <cmath>

namespace polyx {
void EdgeTiles::Begin(glm::ivec2 size, const glm::mat4& viewProjection) {
    size_ = glm::max(size, glm::ivec2(0));
    // Rounds up, so a border that cuts through a tile still has one: 1081 pixels give (1081 + 3) /
    // 4 = 271 tiles. Rects cuts off the part beyond the screen.
    tiles_ = (size_ + kTile - 1) / kTile;
    viewProjection_ = viewProjection;
    marked_.assign(static_cast<std::size_t>(tiles_.x) * static_cast<std::size_t>(tiles_.y), 0);
}

void EdgeTiles::Keep() {
    keptSize_ = size_;
    keptViewProjection_ = viewProjection_;
    kept_ = marked_;
}

void EdgeTiles::BeginFromKept() {
    Begin(keptSize_, keptViewProjection_);
    // Begin has just sized and cleared the marks; the copy runs only when the kept grid matches.
    // Before any Keep both are empty and nothing is copied.
    if (kept_.size() == marked_.size()) std::copy(kept_.begin(), kept_.end(), marked_.begin());
}

bool EdgeTiles::Project(glm::vec3 world, glm::vec2& pixel) const {
    const glm::vec4 clip = viewProjection_ * glm::vec4(world, 1.0f);
    // At or behind the eye the division by w would mirror the point or throw it far away, so the
    // caller is told instead.
    if (clip.w <= 1e-4f) return false;
    pixel = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * glm::vec2(size_);
    return true;
}

void EdgeTiles::MarkBox(glm::vec2 lo, glm::vec2 hi) {
    if (tiles_.x <= 0 || tiles_.y <= 0) return;
    // With the margin of 6, a box from x = 10 to 13 spans 4 to 19, which is tiles 1 to 4.
    const glm::vec2 a = glm::floor((lo - kMargin) / static_cast<float>(kTile));
    const glm::vec2 b = glm::floor((hi + kMargin) / static_cast<float>(kTile));
    // A box wholly off the screen marks nothing; one that straddles the border is cut to the grid
    // below.
    if (b.x < 0.0f || b.y < 0.0f || a.x >= static_cast<float>(tiles_.x) || a.y >= static_cast<float>(tiles_.y)) return;
    const int x0 = std::max(static_cast<int>(a.x), 0), y0 = std::max(static_cast<int>(a.y), 0);
    const int x1 = std::min(static_cast<int>(b.x), tiles_.x - 1), y1 = std::min(static_cast<int>(b.y), tiles_.y - 1);
    for (int y = y0; y <= y1; ++y)
        std::fill_n(marked_.begin() + static_cast<std::ptrdiff_t>(y) * tiles_.x + x0, x1 - x0 + 1, std::uint8_t{1});
}

void EdgeTiles::AddEverything() { std::fill(marked_.begin(), marked_.end(), std::uint8_t{1}); }

void EdgeTiles::MarkOutline(const glm::vec3* corners, int count) {
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (int c = 0; c < count; ++c) {
        glm::vec2 p;
        if (!Project(corners[c], p)) return AddEverything();
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    MarkBox(lo, hi);
}

void EdgeTiles::MarkEdges(const glm::vec3 corners[8], const glm::vec3* shadowed) {
    glm::vec2 corner[8], cast[8];
    for (int c = 0; c < 8; ++c) {
        if (!Project(corners[c], corner[c])) return AddEverything();
        if (shadowed && !Project(shadowed[c], cast[c])) return AddEverything();
    }
    // The twelve edges join corners that differ in one coordinate; each is marked in pieces no
    // longer than a tile, so a long slanted edge marks a band along itself, not its bounding box.
    // An edge's shadow sweeps from the edge to where it meets the ground: a receiver at any height
    // between holds its rim somewhere on that band.
    for (int c = 0; c < 8; ++c)
        for (const int axis : {1, 2, 4}) {
            // Each bit of a corner's index stands for one coordinate. Starting only from the end
            // whose bit is clear visits each edge once: 8 * 3 / 2 = 12.
            if (c & axis) continue;
            const int k = c | axis;
            const float length = glm::length(corner[k] - corner[c]) + (shadowed ? glm::length(cast[k] - cast[c]) : 0.0f);
            // An edge of 10 pixels gives 2 + 1 = 3 pieces. The shadow's length is added in so its
            // pieces stay short too. The cap bounds the loop; past it the pieces grow longer but
            // still cover the edge.
            const int pieces = std::clamp(static_cast<int>(length / kTile) + 1, 1, 4096);
            for (int i = 0; i < pieces; ++i) {
                const float t0 = static_cast<float>(i) / pieces, t1 = static_cast<float>(i + 1) / pieces;
                const glm::vec2 s = glm::mix(corner[c], corner[k], t0), e = glm::mix(corner[c], corner[k], t1);
                glm::vec2 lo = glm::min(s, e), hi = glm::max(s, e);
                if (shadowed) {
                    const glm::vec2 s2 = glm::mix(cast[c], cast[k], t0), e2 = glm::mix(cast[c], cast[k], t1);
                    lo = glm::min(lo, glm::min(s2, e2));
                    hi = glm::max(hi, glm::max(s2, e2));
                }
                MarkBox(lo, hi);
            }
        }
}

void EdgeTiles::AddSolid(const glm::mat4& model) {
    glm::vec3 corners[8];
    for (int c = 0; c < 8; ++c) corners[c] = glm::vec3(model * glm::vec4(MeshBoxCorner(c), 1.0f));
    MarkOutline(corners, 8);
}

void EdgeTiles::AddBoxEdges(const glm::mat4& model) {
    glm::vec3 corners[8];
    for (int c = 0; c < 8; ++c) corners[c] = glm::vec3(model * glm::vec4(MeshBoxCorner(c), 1.0f));
    MarkEdges(corners, nullptr);
}

void EdgeTiles::AddShadow(const glm::mat4& model, glm::vec3 sunDirection, float groundY, bool boxEdges) {
    const glm::vec3 d = glm::normalize(sunDirection);
    // The division by d.y below needs a sun that clearly shines downward. At the limit of -0.05, a
    // corner 1 above the ground already casts its shadow 20 units along the ray.
    if (d.y > -0.05f) return AddEverything();
    glm::vec3 corners[16];  // the box's corners, then where their shadows meet the ground
    for (int c = 0; c < 8; ++c) {
        corners[c] = glm::vec3(model * glm::vec4(MeshBoxCorner(c), 1.0f));
        corners[8 + c] = corners[c] + d * ((groundY - corners[c].y) / d.y);
    }
    if (boxEdges) MarkEdges(corners, corners + 8); else MarkOutline(corners, 16);
}

// The result is a member that the next call overwrites. Rows are swept from the bottom, with open_
// holding the rectangles that end at the row just below the current one.
const std::vector<glm::ivec4>& EdgeTiles::Rects() {
    rects_.clear();
    open_.clear();
    std::vector<glm::ivec4>& row = row_;  // this row's runs, in tiles: x, y, width, height
    std::vector<glm::ivec4>& still = next_;
    for (int y = 0; y < tiles_.y; ++y) {
        row.clear();
        const std::uint8_t* m = &marked_[static_cast<std::size_t>(y) * static_cast<std::size_t>(tiles_.x)];
        for (int x = 0; x < tiles_.x;) {
            if (!m[x]) { ++x; continue; }
            int end = x + 1;
            while (end < tiles_.x && m[end]) ++end;
            row.push_back({x, y, end - x, 1});
            x = end;
        }
        // A run that the row above repeats exactly grows upward; the others are finished.
        still.clear();
        for (glm::ivec4& r : row) {
            // Both start and width must match. Runs {2, 0, 3, 1} and {2, 1, 3, 1} join into {2, 0,
            // 3, 2}; a run of width 4 in the next row starts afresh and the joined one is
            // finished.
            const auto same = std::find_if(open_.begin(), open_.end(), [&](const glm::ivec4& o) { return o.x == r.x && o.z == r.z; });
            if (same != open_.end()) {
                r = *same;
                ++r.w;
                // No run has width 0, so a taken entry matches nothing more and the loop that
                // collects finished rectangles skips it.
                same->z = 0;  // taken
            }
            still.push_back(r);
        }
        for (const glm::ivec4& o : open_)
            if (o.z > 0) rects_.push_back(o);
        open_.swap(still);
    }
    // Runs that reach the top row have no later row to finish them.
    for (const glm::ivec4& o : open_) rects_.push_back(o);
    for (glm::ivec4& r : rects_) {
        const glm::ivec2 lo = glm::ivec2(r.x, r.y) * kTile;
        // On a screen 10 pixels wide the third tile spans 8 to 12 and is cut to 8 to 10.
        const glm::ivec2 hi = glm::min(glm::ivec2(r.x + r.z, r.y + r.w) * kTile, size_);
        r = glm::ivec4(lo, hi - lo);
    }
    return rects_;
}

}  // namespace polyx
