#pragma once
// Draws one RenderFrame with OpenGL ES 3.0: a gradient sky, lit and shadowed meshes, aim lines,
// particles, floating 3D text, then the UI on top. Created only once a window with a GL context
// exists; headless runs never make one.

#include "platform/render/font.h"
#include "platform/render/icon_atlas.h"
#include "platform/render/material.h"
#include "platform/render/render_frame.h"
#include "platform/render/text_layout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace polyx {

struct RendererOptions {
    FontFiles fonts = FontFiles::Default();  ///< the UI and 3D text faces
    BakedPlaces baked = BakedPlaces::Default({});  ///< where the glyph atlas's baked file is found and kept
    int shadowMapSize = 1024;                ///< most texels per side of the sun's depth map, >= 64 (fewer on a narrow screen)
    /// Smooth the 3D scene's edges with one filter pass over a single-sampled picture: on a
    /// software driver it costs a fraction of multisampling's fill and smooths shadow rims too.
    bool edgeFilter = true;
    int msaaSamples = 4;                     ///< without the edge filter: samples of the scene's edges (0 = none; capped by the driver)
};

/// What the last Render call cost.
struct RenderStats {
    int drawCalls = 0;  ///< glDraw* calls, all passes
    int triangles = 0;  ///< triangles submitted, all passes
    int instances = 0;  ///< mesh instances drawn in the main pass
    int shadowMapDraws = 0;  ///< 1 when the sun's shadow map was drawn again, 0 when the last one still held
    int shadowMapTexels = 0; ///< texels of the map drawn again: all of them, or the part moving casters touch
    int fixedShadowMapDraws = 0; ///< 1 when the map of the board's fixed casters (board, frame) was drawn again
    int sceneDraws = 0;      ///< 1 when the 3D scene was drawn again, 0 when the last one still held
    int scenePixels = 0;     ///< pixels of the scene drawn again: all of them, or the part that changed
    int edgePixels = 0;      ///< pixels of the screen where the edge filter may smooth edges (before clipping to the drawn part)
    int boardFromPictures = 0; ///< 1 when the board was copied from its kept pictures, only its moving shadows drawn
    int boardPictureDraws = 0; ///< 1 when those pictures (lit, shaded, as the fixed casters shade it) were drawn again
    /// 1 when a UI panel over the whole screen hid the scene and it was drawn unseen, at a few
    /// pixels, to have the driver ready for it (once, over the second and third hidden frames);
    /// the hidden scene is otherwise not drawn at all, and sceneDraws stays 0.
    int scenePrepared = 0;
};

/// What a renderer is made from that needs no GL context: the font with its glyph atlas, the
/// icon atlas, and the smaller mip levels of both textures. It can be made on any thread, so a
/// start makes it while the window and its GL context open.
struct RendererAssets {
    /// Reads (or bakes) the atlases `options` name and makes their mip levels. Throws
    /// std::runtime_error when a font cannot be read.
    explicit RendererAssets(const RendererOptions& options = {});

    struct Level {
        int width = 0, height = 0;
        std::vector<std::uint8_t> texels;
    };
    Font font;
    IconAtlas icons;
    std::vector<Level> fontLevels;  ///< the glyph atlas's levels after the first, halving down to 1 x 1
    std::vector<Level> iconLevels;  ///< the icon atlas's, likewise
};

class Renderer {
public:
    /// Builds meshes and textures and registers the built-in materials (see
    /// BuiltInMaterialNames), with `assets` when given (made from the same `options`), else
    /// making them. Needs a current OpenGL ES 3.0 context on this thread, for the whole life of
    /// the renderer. Throws std::runtime_error when a font cannot be read or a UI shader does not
    /// compile. The 3D scene's programs are compiled when a frame first draws the scene (the
    /// first frame of a start, under its welcome panel, needs only the UI's), and one that does
    /// not compile throws std::runtime_error from that Render.
    explicit Renderer(const RendererOptions& options = {}, std::unique_ptr<RendererAssets> assets = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Adds a material, or replaces the one with the same name. Names must be non-empty.
    void RegisterMaterial(const Material& material);
    /// The registered material of that name, or null.
    const Material* FindMaterial(std::string_view name) const;
    /// Names of the materials registered at construction: "CheckerBlue", "CheckerBrown",
    /// "CheckerClassic", "Default", "Glossy", "Frame", and one per shape kind, "ShapeCube" ...
    /// "ShapeDiamond", in the kind's palette colour.
    static const std::vector<std::string>& BuiltInMaterialNames();

    /// Draws `frame` into the current default framebuffer (the caller swaps). The 3D scene is
    /// drawn, multisampled, into a picture of its own and copied onto the framebuffer, then the
    /// UI is drawn over it; a frame whose 3D part (camera, sun, meshes, lines, particles, 3D
    /// texts) equals the last one's copies the kept picture instead of drawing the scene again.
    /// The GL state it leaves is its own; callers that draw with GL themselves must set theirs.
    void Render(const RenderFrame& frame);

    /// The font the UI and 3D text use, for measuring text in layout.
    const Font& GetFont() const;
    /// The icon atlas the UI images use.
    const IconAtlas& Icons() const;
    /// Width in UI pixels of the widest line of `text` at `size`.
    float MeasureTextWidth(const std::string& text, float size, bool bold = true) const;
    /// Extent of `runs` laid out as UiDraw::Text would lay them out.
    TextExtent MeasureText(const std::vector<TextRun>& runs, bool bold = true) const;
    /// Counters of the last Render call.
    RenderStats LastStats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;  // never null
};

}  // namespace polyx
