#pragma once
// GLSL ES 3.00 sources of the renderer's programs, kept in the binary so a windowed run needs no
// shader files next to it.

namespace polyx::shaders {

extern const char* const kMeshVertex;        ///< lit meshes: instanced model, normal matrix, colour
extern const char* const kMeshFragment;      ///< sun + sky/ground ambient + specular, PCF shadow; the board's checker with CHECKER defined
extern const char* const kShadowVertex;      ///< depth-only pass from the sun
extern const char* const kShadowFragment;
extern const char* const kBackgroundVertex;  ///< full-screen vertical gradient
extern const char* const kBackgroundFragment;
extern const char* const kEdgeFilterVertex;    ///< screen rects (clip space)
extern const char* const kEdgeFilterFragment;  ///< smooths the scene's stepped edges along their direction
extern const char* const kEffectsVertex;     ///< lines, particles and 3D text in world space
extern const char* const kEffectsFragment;
extern const char* const kEffectsGlyphFragment;  ///< floating scores' distance-field glyphs
extern const char* const kUiVertex;          ///< UI quads in UI pixels
extern const char* const kUiShapeFragment;   ///< UI rounded rects and soft shadows; with UI_FLAT their flat insides
extern const char* const kUiLayerVertex;     ///< screen rects (clip space) of the kept UI picture
extern const char* const kUiLayerFragment;   ///< the kept UI picture, premultiplied, pixel for pixel
extern const char* const kUiIconFragment;    ///< UI icons from the icon atlas
extern const char* const kUiGlyphFragment;   ///< UI distance-field text

}  // namespace polyx::shaders
