#pragma once
// Where on screen the 3D scene can have stepped edges, as a few rectangles for the edge filter to
// visit: the filter is the costliest pass per pixel on a software driver, and most of a board's
// picture is flat (the board's squares are already filtered, shadows are already soft). CPU only.

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace polyx {

class EdgeTiles {
public:
    /// Side of a tile in pixels: rects are made of whole tiles (clipped at the screen's border).
    static constexpr int kTile = 4;
    /// Pixels of margin around each mesh's marks: the filter blends a pixel with others up to four
    /// and a half pixels away along the edge, and an edge's own stair steps reach a pixel beyond it.
    static constexpr float kMargin = 6.0f;

    /// Starts a screen of `size` pixels with no edges; `viewProjection` maps world to clip space.
    void Begin(glm::ivec2 size, const glm::mat4& viewProjection);
    /// A mesh that fits its model's unit box [-0.5, 0.5]^3: its edges lie anywhere inside the box's
    /// outline on screen.
    void AddSolid(const glm::mat4& model);
    /// A box or a flat plane filling its unit box: its silhouette and creases lie along the box's
    /// twelve edges, so only the pixels near them are marked, however large it is on screen.
    void AddBoxEdges(const glm::mat4& model);
    /// The shadow `model`'s unit box throws along `sunDirection` down to the ground at height
    /// `groundY`, where a shadow's rim can show a stair step on whatever it falls: the outline's
    /// box of the box and its shadow (`boxEdges` false), or the bands its twelve edges sweep on
    /// their way down (true). A sun too low to throw a short shadow marks everything.
    void AddShadow(const glm::mat4& model, glm::vec3 sunDirection, float groundY, bool boxEdges);
    /// Marks the whole screen.
    void AddEverything();

    /// Remembers the marks made since Begin, with its screen and view: the board and its frame
    /// mark the same tiles frame after frame while only the shapes on them move.
    void Keep();
    /// Starts a screen from the marks Keep remembered (none when it never ran), on its screen
    /// and view.
    void BeginFromKept();

    /// The marked tiles as rects (x, y, width, height in pixels, origin lower left), each row's
    /// runs of marked tiles merged with the identical runs of the rows above.
    const std::vector<glm::ivec4>& Rects();

private:
    void MarkBox(glm::vec2 lo, glm::vec2 hi);   // pixels, margin added here
    // World corners in the order of MeshBoxCorner(); `shadowed`, when given, where each one's shadow
    // meets the ground.
    void MarkEdges(const glm::vec3 corners[8], const glm::vec3* shadowed);
    void MarkOutline(const glm::vec3* corners, int count);
    bool Project(glm::vec3 world, glm::vec2& pixel) const;  // false when behind the eye

    glm::ivec2 size_{0};
    glm::ivec2 tiles_{0};                 // tiles across and up
    glm::mat4 viewProjection_{1.0f};
    std::vector<std::uint8_t> marked_;    // tiles_.x * tiles_.y, row by row from the bottom
    glm::ivec2 keptSize_{0};              // what Keep remembered: size_, viewProjection_, marked_
    glm::mat4 keptViewProjection_{1.0f};
    std::vector<std::uint8_t> kept_;
    std::vector<glm::ivec4> rects_;       // built by Rects()
    std::vector<glm::ivec4> open_;        // runs of the previous row still growing upward
    std::vector<glm::ivec4> row_, next_;  // Rects()'s scratch, kept for its capacity
};

}  // namespace polyx
