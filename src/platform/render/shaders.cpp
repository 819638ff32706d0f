/*
 * Holds the GLSL ES 3.00 sources of the programs that draw a frame, from the sun's depth map to
 * the UI. The shadow pair fills the depth map that the mesh shader compares against; sky, lines,
 * particles and floating glyphs complete the scene, the edge filter reads the finished picture,
 * and the UI programs draw in UI coordinates. CHECKER, BOARD_SHADOWS and UI_FLAT select variants
 * of one source, and their defines must follow the #version line, which GLSL ES requires to come
 * first. Attribute locations are fixed in the text, so the vertex layouts must agree with them.
 * The effects and UI shaders output premultiplied colour, which needs blending with factors ONE
 * and ONE_MINUS_SRC_ALPHA.
 */
#include "platform/render/shaders.h"

namespace polyx::shaders {

// Locations 2 to 5 carry the columns of the model matrix and 6 to 8 those of a separate normal
// matrix, so normals stay right under uneven scaling if that matrix is the inverse transpose. The
// checker coordinate is the mesh's own x and z times the lengths of columns 0 and 2: at x = 0.5 on
// a mesh scaled by 2 it is 1.0, and moving or turning the mesh leaves its pattern in place. The
// shadow lookup moves along the normal by 0.5 uNormalOffset where the surface faces the sun and by
// 1.5 where it is edge-on.
const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec3 aNormal0;
layout(location = 7) in vec3 aNormal1;
layout(location = 8) in vec3 aNormal2;
layout(location = 9) in vec4 aColour;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uNormalOffset;
uniform vec3 uToLight;
uniform vec3 uEye;
out vec3 vToEye;  // from the surface to the eye, not normalised (it interpolates exactly)
out vec3 vNormal;
flat out vec4 vColour;  // one per instance
#ifdef CHECKER
out vec2 vChecker;
#endif
out vec3 vLight;  // where the sun's map is read: its texel coordinates and depth, 0 to 1
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vToEye = uEye - world.xyz;
    vNormal = normalize(mat3(aNormal0, aNormal1, aNormal2) * aNormal);
    vColour = aColour;
#ifdef CHECKER
    // Checker squares keep their world size however the mesh is scaled.
    vChecker = aPosition.xz * vec2(length(aModel0.xyz), length(aModel2.xyz));
#endif
    // Push the lookup off the surface, most where the sun grazes it, against shadow acne.
    float grazing = 1.0 - abs(dot(vNormal, uToLight));
    // The sun's view is orthographic (w = 1), so the map's coordinates are affine in the surface
    // point and can be interpolated as they are, with no division per pixel.
    vLight = (uLightViewProjection * vec4(world.xyz + vNormal * uNormalOffset * (0.5 + grazing), 1.0)).xyz * 0.5 + 0.5;
    gl_Position = uViewProjection * world;
}
)";

// CheckerMix gives 0 inside a square of uColourA and 1 inside one of uColourB: p = (0.5, 0.5)
// makes i = (1, 1) and so 0, while p = (1.5, 0.5) makes i.x = -1 and so 1. Points outside the
// shadow map count as sunlit. Five squarings make the 32nd power, and the step drops the highlight
// on faces turned from the sun. Shoulder and Unshoulder share their constants, so change them
// together: 1.0 is stored as about 0.928 and comes back as 1.0, but a stored 1.0 comes back as
// about 1.93, the most the inverse can return.
const char* const kMeshFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowsOn;
uniform vec3 uToLight;
uniform vec3 uLightColour;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec4 uColourA;
uniform vec4 uColourB;
uniform float uTileSize;
uniform float uShininess;
uniform float uSpecular;
in vec3 vToEye;
in vec3 vNormal;
flat in vec4 vColour;
#ifdef CHECKER
in vec2 vChecker;
#endif
in vec3 vLight;
out vec4 fragColour;

float Sunlit() {
    if (uShadowsOn < 0.5) return 1.0;
    vec3 p = vLight;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // One bilinear comparison. A texel of the map covers about a pixel of the board at 540 wide
    // (one and a half at 1080), so its rims are already smooth; a wider filter's extra taps would
    // be paid on every pixel of every mesh.
    return texture(uShadowMap, p);
}

float CheckerMix(vec2 p) {
    // Box-filtered checker, so distant squares blend instead of shimmering.
    vec2 w = max(fwidth(p), vec2(1e-4));
    vec2 i = 2.0 * (abs(fract((p - 0.5 * w) * 0.5) - 0.5) - abs(fract((p + 0.5 * w) * 0.5) - 0.5)) / w;
    return 0.5 - 0.5 * i.x * i.y;
}

// Soft shoulder instead of clipping, so bright boards keep their squares: above 0.8 a colour
// goes to 1 as 0.8 + 0.2 (1 - exp(-t)), t = (c - 0.8) / 0.2. The ratio below follows that curve
// within 0.75/255 for every t, at a fraction of what three exponentials cost a software driver
// on every pixel.
vec3 Shoulder(vec3 colour) {
    vec3 t = max(colour - 0.8, 0.0) * 5.0;
    return min(colour, 0.8) + 0.2 * t * (1.0 + 0.4684 * t) / (1.0 + t * (0.8228 + 0.4684 * t));
}

#ifdef BOARD_SHADOWS
// The board where moving shapes can shade it: its pictures lit and in shade, kept while the
// camera and the sun stay, their pixels the screen's. The light is mixed before the shoulder,
// as the board's own program does, so a shadow's rim on a bright board keeps its shades.
uniform sampler2D uLitBoard;
uniform sampler2D uShadedBoard;
// Shoulder's inverse: its ratio solved for t.
vec3 Unshoulder(vec3 c) {
    vec3 y = max(c - 0.8, 0.0) * 5.0;
    vec3 b = 0.8228 * y - 1.0;
    vec3 t = 2.0 * y / (sqrt(max(b * b - 4.0 * 0.4684 * (y - 1.0) * y, 0.0)) - b);
    return min(c, 0.8) + 0.2 * t;
}
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 shaded = texelFetch(uShadedBoard, p, 0), lit = texelFetch(uLitBoard, p, 0);
    fragColour = vec4(Shoulder(mix(Unshoulder(shaded.rgb), Unshoulder(lit.rgb), Sunlit())), lit.a);
}
#else
void main() {
    vec3 n = normalize(vNormal);
#ifdef CHECKER
    vec4 albedo = mix(uColourA, uColourB, CheckerMix(vChecker / uTileSize)) * vColour;
#else
    vec4 albedo = uColourA * vColour;
#endif
    vec3 toEye = normalize(vToEye);
    float lit = Sunlit();
    float diffuse = max(dot(n, uToLight), 0.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 halfway = normalize(uToLight + toEye);
    // The highlight, x to the power of the shininess, as (1 - (1 - x) shininess / 32) to the 32nd:
    // within 1.3/255 of the power for every material here (0.5/255 for the shapes but the
    // diamond), where a power costs a software driver a logarithm and an exponential a pixel.
    float highlight = max(1.0 - (1.0 - max(dot(n, halfway), 0.0)) * (uShininess / 32.0), 0.0);
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    float specular = uSpecular * highlight * step(0.0, dot(n, uToLight));
    float edge = 1.0 - max(dot(n, toEye), 0.0);
    float rim = edge * edge * edge * 0.18;
    vec3 colour = albedo.rgb * (ambient + uLightColour * diffuse * lit) + uLightColour * specular * lit
                + rim * uAmbientSky;
    fragColour = vec4(Shoulder(colour) * albedo.a, albedo.a);
}
#endif
)";

// Reads the position and model columns from the same locations as the mesh vertex shader, so one
// instance layout can serve both passes. The matrix here must be the one the mesh pass uses to
// read this map, or shadows land away from their casters. Casters are drawn at their true
// position; the offset against acne is applied only when the map is read.
const char* const kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
}
)";

// The body is empty because the depth map needs no colour: the rasteriser writes each fragment's
// depth by itself. With no discard here, every covered texel casts a shadow, whatever the
// instance's alpha.
const char* const kShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Depth 1.0 puts the sky on the far plane, so against a buffer cleared to 1 a depth test of
// GL_LESS would reject it; it needs GL_LEQUAL or no test. The height is taken before the flip:
// with uFlipY = -1 the vertex at y = 1 keeps height 1 but lands at the bottom row, so the gradient
// turns with the picture. The flip also reverses the triangles' winding, which matters if face
// culling is on.
const char* const kBackgroundVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;  // clip space
uniform float uFlipY;                    // -1 into the scene's pictures, stored from the top row down
out float vHeight;
void main() {
    vHeight = aPosition.y * 0.5 + 0.5;
    gl_Position = vec4(aPosition.x, aPosition.y * uFlipY, 1.0, 1.0);
}
)";

// The smoothstep flattens the gradient at both ends and leaves the middle an even mix: a quarter
// of the way up, the weight of uTop is 0.156 rather than 0.25.
const char* const kBackgroundFragment = R"(#version 300 es
precision mediump float;
uniform vec4 uTop;
uniform vec4 uBottom;
in float vHeight;
out vec4 fragColour;
void main() {
    fragColour = mix(uBottom, uTop, smoothstep(0.0, 1.0, vHeight));
}
)";

// No texture coordinates are passed on, because the filter finds its texel from gl_FragCoord; the
// scene picture and the target must therefore share one pixel grid with the same origin. The rects
// must leave out the outermost pixels, since the filter fetches all eight neighbours and
// texelFetch does not clamp: in a picture 540 wide, x runs from 1 to 538. The target must already
// hold the scene, as flat pixels are discarded. A pixel counts as flat below a contrast of 0.03,
// or of 8% of the brightest value once that exceeds 0.375.
const char* const kEdgeFilterVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
void main() {
    // Rects of the screen where edges can be, in clip space.
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// Finds where brightness steps between neighbours, estimates the edge's direction from the four
// diagonal neighbours and blends along it: stair-stepped silhouettes and shadow rims come out
// smooth, flat areas and the board's squares (already filtered) keep their pixels.
const char* const kEdgeFilterFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColour;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
// The filter's rects keep a pixel inside the picture: every read here is in it.
vec3 At(ivec2 p) { return texelFetch(uScene, p, 0).rgb; }
void main() {
    // The 3 x 3 pixels around, each read once as stored (a software driver pays several times
    // more for a filtered read); the diagonal values are the means of the 2 x 2 blocks that meet
    // at each corner of this pixel.
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 c00 = At(p + ivec2(-1, -1)), c10 = At(p + ivec2(0, -1)), c20 = At(p + ivec2(1, -1));
    vec3 c01 = At(p + ivec2(-1, 0)), c11 = At(p), c21 = At(p + ivec2(1, 0));
    vec3 c02 = At(p + ivec2(-1, 1)), c12 = At(p + ivec2(0, 1)), c22 = At(p + ivec2(1, 1));
    float l00 = Luma(c00), l10 = Luma(c10), l20 = Luma(c20);
    float l01 = Luma(c01), lM = Luma(c11), l21 = Luma(c21);
    float l02 = Luma(c02), l12 = Luma(c12), l22 = Luma(c22);
    float lNW = 0.25 * ((l01 + lM) + (l02 + l12));
    float lNE = 0.25 * ((lM + l21) + (l12 + l22));
    float lSW = 0.25 * ((l00 + l10) + (l01 + lM));
    float lSE = 0.25 * ((l10 + l20) + (lM + l21));
    float lo = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float hi = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    // The picture already holds the drawn pixel: a flat one is left as it is. (The software
    // driver still runs the rest for it: it runs every instruction on every pixel a rect covers,
    // and skips a block only when the depth or stencil test fails for all of it.)
    if (hi - lo < max(0.03, hi * 0.08)) discard;
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-8.0), vec2(8.0));  // pixels
    // The near pair of taps, a sixth of the way along each side, read from the 3 x 3 already at
    // hand: the mean of two bilinear reads at +d and -d is the middle pixel, the means of the
    // opposite neighbours across and up, and of one diagonal pair, weighted by d. A software
    // driver pays more for one filtered read than for all of this. Beyond a pixel (the longest
    // edges, d up to 1.33) the taps stop at the neighbours.
    vec2 w = min(abs(dir) / 6.0, vec2(1.0));
    vec3 diagonal = dir.x * dir.y >= 0.0 ? c00 + c22 : c20 + c02;
    vec3 a = (1.0 - w.x) * (1.0 - w.y) * c11
           + 0.5 * (w.x * (1.0 - w.y) * (c01 + c21) + (1.0 - w.x) * w.y * (c10 + c12) + w.x * w.y * diagonal);
    // The pixel's centre in texture coordinates from its window position: one varying fewer to
    // interpolate on every pixel.
    vec2 uv = gl_FragCoord.xy * uTexel, far = dir * uTexel * 0.5;
    vec3 b = 0.5 * a + 0.25 * (texture(uScene, uv - far).rgb + texture(uScene, uv + far).rgb);
    float lB = Luma(b);
    fragColour = vec4((lB < lo || lB > hi) ? a : b, 1.0);
}
)";

// Positions are already in world space, so there is no model matrix. What aUv means depends on the
// quad: y runs from -1 to 1 across a line, a particle's disc has its centre at (0, 0) and its rim
// at length 1, and a glyph has atlas coordinates. aMode is flat, so all vertices of a quad must
// carry the same value: below 0.5 is a line, anything else a particle. The line and particle
// shader does not read the outline, and the glyph shader does not read the mode.
const char* const kEffectsVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in float aMode;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColour;
out vec4 vOutline;
flat out float vMode;
void main() {
    vUv = aUv;
    vColour = aColour;
    vOutline = aOutline;
    vMode = aMode;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Lines and particles; the floating scores' glyphs have a program of their own (a software
// driver runs every branch of a shader on every pixel).
const char* const kEffectsFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColour;
flat in float vMode;
out vec4 fragColour;
void main() {
    vec4 c = vColour;
    if (vMode < 0.5) {
        // Line: soft edges across its width (v runs from -1 to 1).
        c.a *= 1.0 - smoothstep(0.55, 1.0, abs(vUv.y));
        fragColour = vec4(c.rgb * c.a, c.a);
    } else {
        // Particle: a soft disc with a brighter core.
        float r = length(vUv);
        c.a *= 1.0 - smoothstep(0.35, 1.0, r);
        c.rgb = mix(c.rgb, vec3(1.0), 0.35 * (1.0 - smoothstep(0.0, 0.45, r)));
        fragColour = vec4(c.rgb * c.a, c.a);
    }
}
)";

// A field value of 0.5 is the glyph's edge, and dividing by fwidth turns the distance from it into
// screen pixels, so edges stay about a pixel soft at any text size. The floor on w avoids a
// division by zero where the field is flat. With opaque colours, dist = 0 gives half fill over
// half outline, dist = -1 gives outline alone, and the outline fades to half at dist = -2. An
// outline alpha of 0 turns it off.
const char* const kEffectsGlyphFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uFont;
in vec2 vUv;
in vec4 vColour;
in vec4 vOutline;
out vec4 fragColour;
void main() {
    // Distance-field glyph with an optional outline two pixels wide.
    vec4 c = vColour;
    float v = texture(uFont, vUv).r;
    float w = max(fwidth(v), 1e-4);
    float dist = (v - 0.5) / w;
    float fill = clamp(dist + 0.5, 0.0, 1.0) * c.a;
    float outline = clamp(dist + 2.5, 0.0, 1.0) * vOutline.a;
    vec4 o = vec4(vOutline.rgb * outline, outline);
    fragColour = vec4(c.rgb * fill, fill) + o * (1.0 - fill);
}
)";

// UI coordinates start at the lower left corner with y up: with uUiSize (540, 960), the point
// (270, 960) becomes (0, 1), the middle of the top edge. aHalf, aShape and aColour2 are flat and
// must be equal on all vertices of a quad, while aColour is interpolated and may form a gradient.
// aLocal is the offset from the shape's centre in the units of aHalf. A shadow fades to nothing
// only at a distance of its blur outside the box, so its quad must reach beyond aHalf by that much
// or the fade is cut off.
const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalf;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec2 aUv;
layout(location = 5) in vec4 aColour;
layout(location = 6) in vec4 aColour2;
uniform vec2 uUiSize;
out vec2 vLocal;
flat out vec2 vHalf;
flat out vec4 vShape;
out vec2 vUv;
out vec4 vColour;
flat out vec4 vColour2;
void main() {
    vLocal = aLocal;
    vHalf = aHalf;
    vShape = aShape;
    vUv = aUv;
    vColour = aColour;
    vColour2 = aColour2;
    gl_Position = vec4(aPosition / uUiSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// vShape: x = mode (0 rounded rect, 1 soft shadow, 2 icon, 3 glyph, 4 flat), y = corner radius,
// z = border width / shadow blur / outline width, w = vertical shading amount. Each kind of quad
// has a program of its own: a software driver runs every branch of a shader for every pixel, so
// one program for all four would pay two atlas lookups on every pixel of every panel.
const char* const kUiShapeFragment = R"(#version 300 es
precision highp float;
uniform float uPixelScale;
in vec2 vLocal;
flat in vec2 vHalf;
flat in vec4 vShape;
in vec4 vColour;
flat in vec4 vColour2;
out vec4 fragColour;

float RoundBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + vec2(r);
    return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
}

vec4 Premultiply(vec4 c) { return vec4(c.rgb * c.a, c.a); }

void main() {
#ifdef UI_FLAT
    // The inside of a large rect or shadow: the colour either gives a pixel that deep inside.
    fragColour = Premultiply(vColour);
#else
    float box = RoundBox(vLocal, vHalf, vShape.y);
    if (vShape.x < 0.5) {
        // Rounded rect, optionally bordered and shaded top to bottom.
        float d = box * uPixelScale;
        float inside = clamp(0.5 - d, 0.0, 1.0);
        vec4 fill = vColour;
        fill.rgb *= 1.0 + vShape.w * (vLocal.y / max(vHalf.y, 1.0));
        float border = vShape.z * uPixelScale;
        if (border > 0.0) fill = mix(fill, vColour2, clamp(d + border + 0.5, 0.0, 1.0));
        fragColour = Premultiply(fill) * inside;
    } else {
        // Soft shadow.
        float blur = max(vShape.z, 0.5);
        float a = 1.0 - smoothstep(-blur, blur, box);
        fragColour = Premultiply(vColour) * a;
    }
#endif
}
)";

// The kept picture of a UI that stayed the same, laid over the frame pixel for pixel.
// A plain textured quad: a software driver copies such a one along rows instead of shading it.
const char* const kUiLayerVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;  // clip space
out vec2 vUv;
void main() {
    vUv = aPosition * 0.5 + 0.5;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// The texel passes through unchanged because its colour is already multiplied by alpha;
// multiplying again would darken soft edges. Empty texels of (0, 0, 0, 0) leave the frame beneath
// as it was. If layer and viewport differed in size, the coordinates would miss the texel centres
// and the text would blur or lose rows.
const char* const kUiLayerFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uLayer;  // premultiplied, the framebuffer's size, read texel for texel
in vec2 vUv;
out vec4 fragColour;
void main() { fragColour = texture(uLayer, vUv); }
)";

// The atlas texel is taken as premultiplied, so its colour is scaled by the tint's colour and
// alpha but not by its own alpha. A half-covered white texel (0.5, 0.5, 0.5, 0.5) under a red tint
// of alpha 0.5 gives (0.25, 0, 0, 0.25). An opaque white tint leaves the icon as it is.
const char* const kUiIconFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uIcons;
in vec2 vUv;
in vec4 vColour;
out vec4 fragColour;
void main() {
    vec4 t = texture(uIcons, vUv);
    fragColour = vec4(t.rgb * vColour.rgb * vColour.a, t.a * vColour.a);
}
)";

// The outline width is in UI units and uPixelScale turns it into screen pixels: a width of 2 at
// scale 1.5 is 3 pixels, with half coverage at dist = -3. To draw no outline, set the alpha of
// vColour2 to 0; a width of 0 is not enough, since at dist = 0 fill and outline both cover half
// and a quarter of the outline's colour still shows. Where the field is flat at 0, the floor on w
// makes dist -5000, so the rest of the quad stays clear.
const char* const kUiGlyphFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uFont;
uniform float uPixelScale;
flat in vec4 vShape;
in vec2 vUv;
in vec4 vColour;
flat in vec4 vColour2;
out vec4 fragColour;
void main() {
    // Distance-field glyph with an optional outline vShape.z pixels wide.
    float v = texture(uFont, vUv).r;
    float w = max(fwidth(v), 1e-4);
    float dist = (v - 0.5) / w;
    float fill = clamp(dist + 0.5, 0.0, 1.0) * vColour.a;
    float outline = clamp(dist + vShape.z * uPixelScale + 0.5, 0.0, 1.0) * vColour2.a;
    vec4 o = vec4(vColour2.rgb * outline, outline);
    fragColour = vec4(vColour.rgb * fill, fill) + o * (1.0 - fill);
}
)";

}  // namespace polyx::shaders
