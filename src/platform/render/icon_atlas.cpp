/*
 * Draws icons from distance functions into one RGBA texture, a grid of equal cells eight wide.
 * Painters() is the single ordered list of names and painting functions; an icon's index in it
 * fixes its cell, and Names(), Find() and the constructor all rely on that order. The constructor
 * first tries a baked copy found under Id(), and only if that fails runs each painter on a fresh
 * Canvas and copies the result into its cell. Colours are premultiplied by alpha and rows run
 * bottom to top, from the Canvas to the finished pixels.
 */
#include "platform/render/icon_atlas.h"

#include "platform/render/palette.h"
#include "platform/render/sdf_2d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace polyx {
namespace {

using glm::vec2;
using glm::vec3;
using glm::vec4;
constexpr float kPi = 3.14159265358979f;

// One icon cell being drawn: premultiplied colour, layers composited front over back.
class Canvas {
public:
    Canvas() : texels_(IconAtlas::kCell * IconAtlas::kCell, vec4(0.0f)) {}

    // Paints the inside of `shape` (a distance function in icon units) with `colour(p)`
    // (straight alpha), anti-aliased over one texel.
    void Fill(const std::function<float(vec2)>& shape, const std::function<vec4(vec2)>& colour) {
        // Icon units run from -1 to 1 across the cell with y up, so one unit is half a cell.
        const float texelsPerUnit = IconAtlas::kCell * 0.5f;
        for (int y = 0; y < IconAtlas::kCell; ++y) {
            for (int x = 0; x < IconAtlas::kCell; ++x) {
                // Samples the texel's centre, which keeps the picture symmetrical: in a cell of 64
                // texels, x = 0 gives 0.5 / 32 - 1 = -0.984 and x = 63 gives +0.984.
                const vec2 p((x + 0.5f) / texelsPerUnit - 1.0f, (y + 0.5f) / texelsPerUnit - 1.0f);
                // Distances are negative inside, so coverage is 1 from half a texel inside the
                // edge, 0.5 on the edge and 0 from half a texel outside. A shape whose value grows
                // faster or slower than true distance gets a harder or softer edge.
                const float coverage = std::clamp(0.5f - shape(p) * texelsPerUnit, 0.0f, 1.0f);
                if (coverage <= 0.0f) continue;
                const vec4 c = colour(p);
                const float a = c.a * coverage;
                vec4& dst = texels_[y * IconAtlas::kCell + x];
                // Each Fill lies over the earlier ones, so call order is layer order. White at
                // alpha 0.75 over opaque red gives red 0.75 + 0.25 = 1, green and blue 0.75, alpha
                // 1.
                dst = vec4(vec3(c) * a, a) + dst * (1.0f - a);
            }
        }
    }
    void Fill(const std::function<float(vec2)>& shape, vec4 colour) {
        Fill(shape, [colour](vec2) { return colour; });
    }

    const std::vector<vec4>& Texels() const { return texels_; }

private:
    std::vector<vec4> texels_;  // kCell * kCell, bottom row first
};

const vec4 kWhite(1.0f);

// Turns the sample point clockwise, which makes the shape evaluated at the result appear turned
// anticlockwise by `angle`. With a quarter turn, p = (0, 1) becomes (1, 0), so what the shape has
// on its right shows up at the top.
vec2 Rotate(vec2 p, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return vec2(c * p.x + s * p.y, -s * p.x + c * p.y);
}

// The clamp lets callers pass gradients that run past 0 or 1; they flatten out instead of
// producing colours beyond the two ends.
vec4 Mix(vec4 a, vec4 b, float t) { return glm::mix(a, b, std::clamp(t, 0.0f, 1.0f)); }
vec4 Shade(vec4 c, float k) { return vec4(vec3(c) * k, c.a); }
// The white end takes the alpha of `c`, so a tint changes brightness but not opacity.
vec4 Tint(vec4 c, float towardWhite) { return Mix(c, vec4(1.0f, 1.0f, 1.0f, c.a), towardWhite); }

// A stroke along an arc with an arrowhead at its `to` end, pointing anticlockwise.
float ArcArrow(vec2 p, vec2 centre, float radius, float halfWidth, float from, float to, float head) {
    const float arc = sdf::Arc(p, centre, radius, halfWidth, from, to);
    const vec2 radial(std::cos(to), std::sin(to));
    // The radial direction turned a quarter anticlockwise, so the head points towards growing
    // angles, onward from the end of the arc.
    const vec2 tangent(-radial.y, radial.x);
    const vec2 end = centre + radial * radius;
    // The tip lies 1.1 heads ahead of the arc's end and the base spans one head to either side of
    // the stroke's middle. Subtracting from a distance grows the shape, here by 0.03, and rounds
    // its corners.
    const float tip = sdf::Polygon(p, {end + tangent * head * 1.1f, end - radial * head, end + radial * head}) - 0.03f;
    return sdf::Union(arc, tip);
}

float MusicNote(vec2 p) {
    float d = sdf::Ellipse(Rotate(p - vec2(-0.40f, -0.52f), 0.35f), vec2(0.0f), vec2(0.25f, 0.18f));
    d = sdf::Union(d, sdf::Ellipse(Rotate(p - vec2(0.44f, -0.36f), 0.35f), vec2(0.0f), vec2(0.25f, 0.18f)));
    d = sdf::Union(d, sdf::Box(p, vec2(-0.205f, 0.02f), vec2(0.06f, 0.56f)));
    d = sdf::Union(d, sdf::Box(p, vec2(0.635f, 0.16f), vec2(0.06f, 0.52f)));
    // The beam's ends follow from the stems' outer edges: -0.205 - 0.06 = -0.265 and 0.635 + 0.06
    // = 0.695. A stem that is moved or widened needs these corners moved with it.
    d = sdf::Union(d, sdf::Polygon(p, {{-0.265f, 0.36f}, {0.695f, 0.48f}, {0.695f, 0.72f}, {-0.265f, 0.60f}}));
    return d;
}

float Speaker(vec2 p) {
    float d = sdf::Box(p, vec2(-0.58f, 0.0f), vec2(0.16f, 0.23f), 0.05f);
    // The cone begins at x = -0.48, inside the box, which reaches to -0.42, so that no seam shows
    // between the two.
    d = sdf::Union(d, sdf::Polygon(p, {{-0.48f, -0.23f}, {-0.08f, -0.58f}, {-0.08f, 0.58f}, {-0.48f, 0.23f}}) - 0.04f);
    return d;
}

float Slash(vec2 p, float halfWidth) { return sdf::Segment(p, vec2(-0.72f, 0.72f), vec2(0.72f, -0.72f), halfWidth); }

float Padlock(vec2 p, vec2 at, float scale, bool open) {
    // The lock is described at unit scale around its own origin. The distance is multiplied by
    // `scale` again at the end, since Fill expects icon units; otherwise the smoothed edge would
    // change width with the lock's size.
    const vec2 q = (p - at) / scale;
    float body = sdf::Box(q, vec2(0.0f, -0.25f), vec2(0.5f, 0.38f), 0.1f);
    const float keyhole = sdf::Union(sdf::Circle(q, vec2(0.0f, -0.18f), 0.11f), sdf::Box(q, vec2(0.0f, -0.36f), vec2(0.045f, 0.13f)));
    body = sdf::Subtract(body, keyhole);
    // Opening raises the arc by 0.22 and leaves out the left leg. The right leg still ends at y =
    // 0.1, inside the body, so the shackle hangs on one side.
    const float lift = open ? 0.22f : 0.0f;
    float shackle = sdf::Arc(q, vec2(0.0f, 0.35f + lift), 0.3f, 0.09f, 0.0f, kPi);
    shackle = sdf::Union(shackle, sdf::Segment(q, vec2(0.3f, 0.35f + lift), vec2(0.3f, 0.1f), 0.09f));
    if (!open) shackle = sdf::Union(shackle, sdf::Segment(q, vec2(-0.3f, 0.35f), vec2(-0.3f, 0.1f), 0.09f));
    return sdf::Union(body, shackle) * scale;
}

float RotationArrow(vec2 p) {
    // The top of the circle is at half pi. The arc starts 0.5 radians past it and stops 1.1 short
    // of a full turn, which is 0.6 before the top; the gap leaves room for the arrowhead.
    const float from = 0.5f * kPi + 0.5f;
    return ArcArrow(p, vec2(0.0f), 0.74f, 0.075f, from, from + 2.0f * kPi - 1.1f, 0.2f);
}

float Arrow(vec2 p) {
    return sdf::Union(sdf::Segment(p, vec2(-0.6f, 0.0f), vec2(0.3f, 0.0f), 0.12f),
                      sdf::Polygon(p, {{0.0f, -0.5f}, {0.68f, 0.0f}, {0.0f, 0.5f}}) - 0.06f);
}

std::vector<vec2> StarPoints(float outer, float inner, vec2 centre) {
    std::vector<vec2> pts;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, starting straight up, with outer and inner radius in turn:
        // i = 0 is an outer point at 90 degrees, i = 1 an inner one at 126.
        const float a = 0.5f * kPi + kPi * static_cast<float>(i) / 5.0f;
        const float r = (i % 2 == 0) ? outer : inner;
        pts.push_back(centre + r * vec2(std::cos(a), std::sin(a)));
    }
    return pts;
}

// Kind and reward icons get a darker rim so they read on any background.
void Sticker(Canvas& c, const std::function<float(vec2)>& shape, vec4 rim) {
    // Paints the shape grown by 0.07 in one flat colour. It has to come before the icon's own
    // fills, which then cover all but the rim.
    c.Fill([&](vec2 p) { return shape(p) - 0.07f; }, rim);
}

const vec4 kGold(1.0f, 0.78f, 0.22f, 1.0f);
const vec4 kGoldDeep(0.86f, 0.52f, 0.08f, 1.0f);
const vec4 kGoldRim(0.62f, 0.36f, 0.05f, 1.0f);

// Brightens upwards and slightly to the left. At (-0.5, 0.5) the weight is 0.5 + 0.3 + 0.1 = 0.9;
// near the top it passes 1 and Mix holds it there.
vec4 GoldGradient(vec2 p) { return Mix(kGoldDeep, Tint(kGold, 0.25f), 0.5f + 0.6f * p.y - 0.2f * p.x); }

void DrawKindCube(Canvas& c) {
    const vec4 base = palette::Cube;
    const vec2 T(0.0f, 0.72f), UL(-0.64f, 0.37f), UR(0.64f, 0.37f), C(0.0f, 0.02f), LL(-0.64f, -0.4f),
        LR(0.64f, -0.4f), B(0.0f, -0.75f);
    // The outline leaves out C, the inner corner where the three visible faces meet.
    Sticker(c, [&](vec2 p) { return sdf::Polygon(p, {T, UR, LR, B, LL, UL}); }, Shade(base, 0.5f));
    const float inset = 0.025f;
    c.Fill([&](vec2 p) { return sdf::Polygon(p, {T, UR, C, UL}) + inset; }, Tint(base, 0.45f));
    c.Fill([&](vec2 p) { return sdf::Polygon(p, {UL, C, B, LL}) + inset; }, Tint(base, 0.1f));
    c.Fill([&](vec2 p) { return sdf::Polygon(p, {C, UR, LR, B}) + inset; }, Shade(base, 0.78f));
}

void DrawKindSphere(Canvas& c) {
    const vec4 base = palette::Sphere;
    Sticker(c, [](vec2 p) { return sdf::Circle(p, vec2(0.0f), 0.7f); }, Shade(base, 0.55f));
    c.Fill([](vec2 p) { return sdf::Circle(p, vec2(0.0f), 0.7f); }, [&](vec2 p) {
        // Rebuilds the sphere's surface normal from the flat position: 0.49 is the radius 0.7
        // squared, and the root gives the height towards the viewer. Smoothed edge texels can lie
        // just outside the circle, where max() keeps the root real. The light comes from the upper
        // left; at the centre `lit` is 0.7 / 1.049 = 0.67, and Mix turns negative values on the
        // far side into the darkest tone.
        const float lit = glm::dot(glm::normalize(vec3(p, std::sqrt(std::max(0.0f, 0.49f - glm::dot(p, p))) + 1e-3f)),
                                   glm::normalize(vec3(-0.5f, 0.6f, 0.7f)));
        return Mix(Shade(base, 0.7f), Tint(base, 0.25f), lit);
    });
    c.Fill([](vec2 p) { return sdf::Ellipse(Rotate(p - vec2(-0.26f, 0.3f), -0.6f), vec2(0.0f), vec2(0.2f, 0.12f)); },
           vec4(1.0f, 1.0f, 1.0f, 0.75f));
}

vec4 SideShade(vec4 base, vec2 p, float halfWidth) {
    const float t = (p.x / halfWidth) * 0.5f + 0.5f;  // 0 at the lit left side
    return Mix(Tint(base, 0.3f), Shade(base, 0.72f), t);
}

void DrawKindCone(Canvas& c) {
    const vec4 base = palette::Cone;
    auto shape = [](vec2 p) {
        return sdf::Union(sdf::Polygon(p, {{0.0f, 0.76f}, {-0.62f, -0.5f}, {0.62f, -0.5f}}),
                          sdf::Ellipse(p, vec2(0.0f, -0.5f), vec2(0.62f, 0.2f)));
    };
    Sticker(c, shape, Shade(base, 0.52f));
    // The shading depends on x alone, measured against the base's half width, so the narrow tip
    // stays near the middle tone instead of running from light to dark.
    c.Fill(shape, [&](vec2 p) { return SideShade(base, p, 0.62f); });
}

void DrawKindCylinder(Canvas& c) {
    const vec4 base = palette::Cylinder;
    auto shape = [](vec2 p) {
        float d = sdf::Box(p, vec2(0.0f, -0.05f), vec2(0.52f, 0.55f));
        // The ellipses sit on the box's lower and upper edges, y = -0.05 - 0.55 = -0.6 and -0.05 +
        // 0.55 = 0.5, and share its half width, so the outline is continuous.
        d = sdf::Union(d, sdf::Ellipse(p, vec2(0.0f, -0.6f), vec2(0.52f, 0.17f)));
        return sdf::Union(d, sdf::Ellipse(p, vec2(0.0f, 0.5f), vec2(0.52f, 0.17f)));
    };
    Sticker(c, shape, Shade(base, 0.5f));
    c.Fill(shape, [&](vec2 p) { return SideShade(base, p, 0.52f); });
    // The lid is 0.03 narrower than the body on each side, which leaves a thin strip of side
    // colour around it.
    c.Fill([](vec2 p) { return sdf::Ellipse(p, vec2(0.0f, 0.5f), vec2(0.49f, 0.15f)); }, Tint(base, 0.45f));
}

void DrawKindCapsule(Canvas& c) {
    const vec4 base = palette::Capsule;
    auto shape = [](vec2 p) { return sdf::Segment(p, vec2(0.0f, -0.42f), vec2(0.0f, 0.42f), 0.36f); };
    Sticker(c, shape, Shade(base, 0.52f));
    c.Fill(shape, [&](vec2 p) { return SideShade(base, p, 0.36f); });
    c.Fill([](vec2 p) { return sdf::Segment(p, vec2(-0.16f, -0.25f), vec2(-0.16f, 0.45f), 0.06f); },
           vec4(1.0f, 1.0f, 1.0f, 0.55f));
}

void DrawKindDiamond(Canvas& c) {
    const vec4 base = palette::Diamond;
    const vec2 tl(-0.42f, 0.45f), tml(-0.14f, 0.45f), tmr(0.14f, 0.45f), tr(0.42f, 0.45f);
    const vec2 gl(-0.78f, 0.1f), gml(-0.3f, 0.1f), gmr(0.3f, 0.1f), gr(0.78f, 0.1f), tip(0.0f, -0.8f);
    // Five corners are enough for the outline, because tml and tmr lie on the straight edge from
    // tl to tr.
    Sticker(c, [&](vec2 p) { return sdf::Polygon(p, {tl, tr, gr, tip, gl}); }, Shade(base, 0.5f));
    const float inset = 0.02f;
    auto facet = [&](std::vector<vec2> pts, vec4 col) {
        c.Fill([pts, inset](vec2 p) { return sdf::Polygon(p, pts) + inset; }, col);
    };
    facet({tl, tml, gml, gl}, Tint(base, 0.3f));
    facet({tml, tmr, gmr, gml}, Tint(base, 0.5f));
    facet({tmr, tr, gr, gmr}, base);
    facet({gl, gml, tip}, Shade(base, 0.85f));
    facet({gml, gmr, tip}, Tint(base, 0.3f));
    facet({gmr, gr, tip}, Shade(base, 0.68f));
}

void DrawStar(Canvas& c) {
    const std::vector<vec2> pts = StarPoints(0.86f, 0.38f, vec2(0.0f, -0.05f));
    // The star is drawn 0.04 inside its points, so the rim added by Sticker ends only 0.07 - 0.04
    // = 0.03 outside them.
    auto shape = [&](vec2 p) { return sdf::Polygon(p, pts) + 0.04f; };
    Sticker(c, shape, kGoldRim);
    c.Fill(shape, GoldGradient);
    const std::vector<vec2> inner = StarPoints(0.42f, 0.19f, vec2(-0.02f, 0.02f));
    c.Fill([&](vec2 p) { return sdf::Polygon(p, inner); }, vec4(1.0f, 0.95f, 0.7f, 0.45f));
}

void DrawTrophy(Canvas& c) {
    auto shape = [](vec2 p) {
        // The bowl is a circle cut off flat at y = 0.72. The box added next ends at the same
        // height and widens the bowl to its full width up to the brim.
        float cup = sdf::Intersect(sdf::Circle(p, vec2(0.0f, 0.28f), 0.5f), p.y - 0.72f);
        cup = sdf::Union(cup, sdf::Box(p, vec2(0.0f, 0.55f), vec2(0.5f, 0.17f), 0.02f));
        float handles = sdf::Union(sdf::Ring(p, vec2(-0.5f, 0.42f), 0.2f, 0.06f), sdf::Ring(p, vec2(0.5f, 0.42f), 0.2f, 0.06f));
        // This bound is negative only where |x| exceeds 0.5, so just the outer halves of the rings
        // remain as handles and nothing of them shows within the cup's width.
        handles = sdf::Intersect(handles, 0.5f - std::abs(p.x));
        float d = sdf::Union(cup, handles);
        d = sdf::Union(d, sdf::Box(p, vec2(0.0f, -0.33f), vec2(0.09f, 0.22f)));
        d = sdf::Union(d, sdf::Box(p, vec2(0.0f, -0.52f), vec2(0.24f, 0.06f), 0.03f));
        d = sdf::Union(d, sdf::Box(p, vec2(0.0f, -0.7f), vec2(0.4f, 0.1f), 0.04f));
        return d;
    };
    Sticker(c, shape, kGoldRim);
    c.Fill(shape, GoldGradient);
    const std::vector<vec2> star = StarPoints(0.2f, 0.09f, vec2(0.0f, 0.4f));
    c.Fill([&](vec2 p) { return sdf::Polygon(p, star); }, vec4(1.0f, 0.96f, 0.75f, 0.85f));
}

void DrawCoin(Canvas& c) {
    auto shape = [](vec2 p) { return sdf::Circle(p, vec2(0.0f), 0.76f); };
    Sticker(c, shape, kGoldRim);
    c.Fill(shape, GoldGradient);
    c.Fill([](vec2 p) { return sdf::Ring(p, vec2(0.0f), 0.56f, 0.045f); }, Shade(kGoldDeep, 0.9f));
    const std::vector<vec2> star = StarPoints(0.34f, 0.15f, vec2(0.0f, -0.02f));
    c.Fill([&](vec2 p) { return sdf::Polygon(p, star); }, kGoldDeep);
    // A glint from 1.9 to 2.9 radians, about 109 to 166 degrees, which puts it at the upper left,
    // on the light side of the gradient.
    c.Fill([](vec2 p) { return sdf::Arc(p, vec2(0.0f), 0.66f, 0.03f, 1.9f, 2.9f); }, vec4(1.0f, 1.0f, 0.9f, 0.7f));
}

void DrawChecker(Canvas& c) {
    c.Fill([](vec2 p) { return sdf::Box(p, vec2(0.0f), vec2(0.72f), 0.14f); }, [](vec2 p) {
        // The board is 1.44 wide, so squares of 0.48 make three by three, with the corners and the
        // centre opaque. Edge texels just outside can give an index of -1; the remainder is then
        // -1 or 0, and the test against 0 still alternates correctly.
        const int ix = static_cast<int>(std::floor((p.x + 0.72f) / 0.48f));
        const int iy = static_cast<int>(std::floor((p.y + 0.72f) / 0.48f));
        return ((ix + iy) % 2 == 0) ? kWhite : vec4(1.0f, 1.0f, 1.0f, 0.38f);
    });
}

float Knight(vec2 p) {
    float d = sdf::Box(p, vec2(0.0f, -0.72f), vec2(0.56f, 0.1f), 0.05f);
    d = sdf::Union(d, sdf::Polygon(p, {{-0.38f, -0.62f}, {0.46f, -0.62f}, {0.48f, -0.1f}, {0.36f, 0.36f},
                                       {0.12f, 0.66f}, {0.02f, 0.86f}, {-0.08f, 0.64f}, {-0.32f, 0.56f},
                                       {-0.6f, 0.22f}, {-0.72f, 0.0f}, {-0.62f, -0.14f}, {-0.44f, -0.1f},
                                       {-0.24f, 0.04f}, {-0.1f, -0.02f}, {-0.36f, -0.36f}}) - 0.02f);
    // The eye is a hole, not a painted dot, so the background shows through it.
    return sdf::Subtract(d, sdf::Circle(p, vec2(-0.14f, 0.38f), 0.07f));
}

using Painter = std::function<void(Canvas&)>;

// A white icon is one shape filled white.
Painter White(std::function<float(vec2)> shape) {
    // The shape is captured by value because the painter is kept in the static list long after the
    // argument is gone.
    return [shape](Canvas& c) { c.Fill(shape, kWhite); };
}

const std::vector<std::pair<std::string, Painter>>& Painters() {
    // The position in this list is the icon's place in the atlas, counted from the bottom left.
    // Inserting a name moves the later icons to other cells; the names also enter the key in Id(),
    // so an atlas baked from the old list no longer matches.
    static const std::vector<std::pair<std::string, Painter>> painters = {
        {"music_on", White(MusicNote)},
        {"music_off", White([](vec2 p) { return sdf::Union(sdf::Subtract(MusicNote(p), Slash(p, 0.17f)), Slash(p, 0.075f)); })},
        {"sound_on", White([](vec2 p) {
             float d = Speaker(p);
             // The waves are arcs around (-0.08, 0), the middle of the cone's mouth in Speaker(),
             // so they seem to spread from it.
             d = sdf::Union(d, sdf::Arc(p, vec2(-0.08f, 0.0f), 0.36f, 0.075f, -0.8f, 0.8f));
             return sdf::Union(d, sdf::Arc(p, vec2(-0.08f, 0.0f), 0.66f, 0.075f, -0.85f, 0.85f));
         })},
        {"sound_off", White([](vec2 p) {
             float d = Speaker(p);
             d = sdf::Union(d, sdf::Segment(p, vec2(0.22f, -0.24f), vec2(0.7f, 0.24f), 0.08f));
             return sdf::Union(d, sdf::Segment(p, vec2(0.22f, 0.24f), vec2(0.7f, -0.24f), 0.08f));
         })},
        {"rotate_unlocked", White([](vec2 p) { return sdf::Union(RotationArrow(p), Padlock(p, vec2(0.0f, 0.02f), 0.6f, true)); })},
        {"rotate_locked", White([](vec2 p) { return sdf::Union(RotationArrow(p), Padlock(p, vec2(0.0f, 0.02f), 0.6f, false)); })},
        {"pause", White([](vec2 p) {
             return sdf::Union(sdf::Box(p, vec2(-0.27f, 0.0f), vec2(0.15f, 0.58f), 0.08f),
                               sdf::Box(p, vec2(0.27f, 0.0f), vec2(0.15f, 0.58f), 0.08f));
         })},
        {"play", White([](vec2 p) { return sdf::Polygon(p, {{-0.36f, -0.58f}, {0.62f, 0.0f}, {-0.36f, 0.58f}}) - 0.08f; })},
        {"restart", White([](vec2 p) {
             const float from = 0.5f * kPi + 0.3f;
             // The arc stops 1.25 radians short of a full turn, a wider gap than in RotationArrow
             // because the head is larger and the circle smaller.
             return ArcArrow(Rotate(p, 0.0f), vec2(0.0f), 0.56f, 0.12f, from, from + 2.0f * kPi - 1.25f, 0.26f);
         })},
        {"next", White(Arrow)},
        {"back", White([](vec2 p) { return Arrow(vec2(-p.x, p.y)); })},
        {"share", White([](vec2 p) {
             const vec2 a(0.45f, 0.5f), b(-0.45f, 0.0f), c(0.45f, -0.5f);
             float d = sdf::Union(sdf::Circle(p, a, 0.22f), sdf::Circle(p, b, 0.22f));
             d = sdf::Union(d, sdf::Circle(p, c, 0.22f));
             d = sdf::Union(d, sdf::Segment(p, a, b, 0.07f));
             return sdf::Union(d, sdf::Segment(p, b, c, 0.07f));
         })},
        {"kind_cube", DrawKindCube},
        {"kind_cone", DrawKindCone},
        {"kind_sphere", DrawKindSphere},
        {"kind_cylinder", DrawKindCylinder},
        {"kind_capsule", DrawKindCapsule},
        {"kind_diamond", DrawKindDiamond},
        {"star", DrawStar},
        {"star_outline", White([](vec2 p) {
             // Static so that the ten points are computed once and not again for every texel Fill
             // samples.
             static const std::vector<vec2> pts = StarPoints(0.82f, 0.36f, vec2(0.0f, -0.05f));
             // The absolute value makes the distance smallest on the edge itself, which turns the
             // filled star into an outline 0.12 wide, half of it on each side of the edge.
             return std::abs(sdf::Polygon(p, pts)) - 0.06f;
         })},
        {"trophy", DrawTrophy},
        {"coin", DrawCoin},
        {"lock", White([](vec2 p) { return Padlock(p, vec2(0.0f, 0.05f), 1.15f, false); })},
        {"close", White([](vec2 p) {
             return sdf::Union(sdf::Segment(p, vec2(-0.5f, -0.5f), vec2(0.5f, 0.5f), 0.13f),
                               sdf::Segment(p, vec2(-0.5f, 0.5f), vec2(0.5f, -0.5f), 0.13f));
         })},
        {"check", White([](vec2 p) {
             return sdf::Union(sdf::Segment(p, vec2(-0.58f, 0.02f), vec2(-0.16f, -0.42f), 0.13f),
                               sdf::Segment(p, vec2(-0.16f, -0.42f), vec2(0.6f, 0.46f), 0.13f));
         })},
        {"home", White([](vec2 p) {
             float d = sdf::Polygon(p, {{-0.72f, 0.04f}, {0.0f, 0.7f}, {0.72f, 0.04f}}) - 0.06f;
             d = sdf::Union(d, sdf::Box(p, vec2(0.0f, -0.34f), vec2(0.48f, 0.4f), 0.06f));
             // The doorway reaches down to -0.5 - 0.26 = -0.76, past the wall's lower edge at
             // -0.74, so it is open at the bottom.
             return sdf::Subtract(d, sdf::Box(p, vec2(0.0f, -0.5f), vec2(0.14f, 0.26f), 0.05f));
         })},
        {"info", White([](vec2 p) {
             const float i = sdf::Union(sdf::Circle(p, vec2(0.0f, 0.38f), 0.12f), sdf::Box(p, vec2(0.0f, -0.16f), vec2(0.1f, 0.32f), 0.05f));
             return sdf::Subtract(sdf::Circle(p, vec2(0.0f), 0.8f), i);
         })},
        {"video", White([](vec2 p) {
             const float screen = sdf::Box(p, vec2(0.0f), vec2(0.78f, 0.54f), 0.16f);
             return sdf::Subtract(screen, sdf::Polygon(p, {{-0.2f, -0.3f}, {0.34f, 0.0f}, {-0.2f, 0.3f}}) - 0.05f);
         })},
        {"clock", White([](vec2 p) {
             float d = sdf::Ring(p, vec2(0.0f), 0.74f, 0.08f);
             for (int i = 0; i < 12; ++i) {
                 const float a = kPi * 2.0f * static_cast<float>(i) / 12.0f;
                 const vec2 dir(std::cos(a), std::sin(a));
                 // Every third mark is twice as long, at 0, 90, 180 and 270 degrees. All start at
                 // radius 0.58 and run inwards, to 0.44 or 0.51.
                 const float len = (i % 3 == 0) ? 0.14f : 0.07f;
                 d = sdf::Union(d, sdf::Segment(p, dir * 0.58f, dir * (0.58f - len), 0.035f));
             }
             return sdf::Union(d, sdf::Circle(p, vec2(0.0f), 0.08f));
         })},
        {"checker", DrawChecker},
        {"knight", White(Knight)},
        {"circle", White([](vec2 p) { return sdf::Circle(p, vec2(0.0f), 0.9f); })},
        // A hand pointing up: the fingertip is at the top centre, where the touch lands.
        {"hand", White([](vec2 p) {
             // The stroke's rounded end puts the fingertip at 0.72 + 0.15 = 0.87, just below the
             // cell's top edge at 1.
             float d = sdf::Segment(p, vec2(0.0f, 0.1f), vec2(0.0f, 0.72f), 0.15f);            // index finger
             d = sdf::Union(d, sdf::Box(p, vec2(0.1f, -0.3f), vec2(0.42f, 0.36f), 0.16f));      // palm and fist
             d = sdf::Union(d, sdf::Segment(p, vec2(-0.32f, -0.1f), vec2(-0.58f, 0.18f), 0.12f));  // thumb
             return d;
         })},
    };
    return painters;
}

constexpr int kColumns = 8;

}  // namespace

const std::vector<std::string>& IconAtlas::Names() {
    // Taken from Painters() in order, so an index into the names is also an index into the
    // painters.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [name, painter] : Painters()) n.push_back(name);
        return n;
    }();
    return names;
}

BakedId IconAtlas::Id() {
    // Raise when an icon is drawn differently: the key sees only names, cell and palette.
    constexpr std::uint32_t kDrawingRevision = 1;
    // Cell size and column count share one number, as a cell of 64 with 8 columns would give
    // 64008. The gold tones and other colours written in the painters are not hashed, so changing
    // them calls for a new revision.
    std::uint64_t key = HashText("icons", kCell * 1000 + kColumns);
    for (const std::string& name : Names()) key = HashText(name, key);
    const glm::vec4 colours[] = {palette::Cube,     palette::Cone,    palette::Sphere,    palette::Cylinder,
                                 palette::Capsule,  palette::Diamond, palette::Vermillion};
    key = HashBytes({reinterpret_cast<const std::uint8_t*>(colours), sizeof colours}, key);
    return {"icon-atlas", kDrawingRevision, key};
}

std::vector<std::uint8_t> IconAtlas::Payload() const {
    // The constructor reads these fields back in the same order: width, height, then the pixels
    // without a length, since both sizes already determine it.
    BakedWriter w;
    w.Put(static_cast<std::int32_t>(width_));
    w.Put(static_cast<std::int32_t>(height_));
    w.PutBytes(pixels_.data(), pixels_.size());
    return std::move(w.bytes());
}

IconAtlas::IconAtlas(const BakedPlaces& places) {
    const auto& painters = Painters();
    // Rounds up so that a partly filled last row still gets its space: 33 icons in 8 columns need
    // (33 + 7) / 8 = 5 rows.
    const int rows = (static_cast<int>(painters.size()) + kColumns - 1) / kColumns;
    width_ = kColumns * kCell;
    height_ = rows * kCell;
    // Passes on places.readOnly alone. Whatever else the caller set in `places` plays no part
    // here, and icons drawn below are not stored.
    const BakedPlaces built{places.readOnly, {}};
    if (const auto baked = FindBaked(built, kAtlasFile, Id())) {
        BakedReader r(baked->bytes);
        std::int32_t w = 0, h = 0;
        pixels_.resize(static_cast<std::size_t>(width_) * height_ * 4);
        // The sizes are compared before the pixels are read, and a failure at any step falls
        // through to drawing.
        if (r.Get(w) && r.Get(h) && w == width_ && h == height_ && r.GetBytes(pixels_.data(), pixels_.size()) && r.Done()) {
            loaded_ = true;
            return;
        }
    }
    // Resets every byte, because a failed read may have left part of a payload behind and unused
    // cells must be transparent.
    pixels_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
    for (std::size_t i = 0; i < painters.size(); ++i) {
        Canvas canvas;
        painters[i].second(canvas);
        // Remainder and quotient are taken before the multiplication: icon 18 lands in column 2,
        // row 2, with row 0 at the bottom.
        const int cx = static_cast<int>(i) % kColumns * kCell;
        const int cy = static_cast<int>(i) / kColumns * kCell;
        const std::vector<vec4>& texels = canvas.Texels();
        for (int y = 0; y < kCell; ++y) {
            for (int x = 0; x < kCell; ++x) {
                // Keeps rounding errors from the layering within 0 to 1, as a value above 255
                // would wrap round in a byte.
                const vec4 c = glm::clamp(texels[y * kCell + x], 0.0f, 1.0f);
                std::uint8_t* dst = &pixels_[(static_cast<std::size_t>(cy + y) * width_ + cx + x) * 4];
                for (int k = 0; k < 4; ++k) dst[k] = static_cast<std::uint8_t>(std::lround(c[k] * 255.0f));
            }
        }
    }
}

bool IconAtlas::Find(std::string_view name, glm::vec4& uv) const {
    const auto& names = Names();
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return false;
    const int i = static_cast<int>(it - names.begin());
    const float x = static_cast<float>(i % kColumns * kCell), y = static_cast<float>(i / kColumns * kCell);
    // Lower-left corner in x and y, upper-right corner in z and w. An unknown name returns false
    // and leaves `uv` untouched.
    uv = glm::vec4(x / width_, y / height_, (x + kCell) / width_, (y + kCell) / height_);
    return true;
}

std::vector<std::uint8_t> IconAtlas::IconPixels(std::string_view name) const {
    glm::vec4 uv;
    if (!Find(name, uv)) return {};
    // Turns the coordinates back into texels. Rounding matters because dividing and multiplying
    // floats can land just below the whole number, and truncation would then pick the neighbouring
    // texel.
    const int x0 = static_cast<int>(std::lround(uv.x * width_)), y0 = static_cast<int>(std::lround(uv.y * height_));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kCell) * kCell * 4);
    for (int y = 0; y < kCell; ++y)
        std::copy_n(&pixels_[(static_cast<std::size_t>(y0 + y) * width_ + x0) * 4], kCell * 4, &out[static_cast<std::size_t>(y) * kCell * 4]);
    return out;
}

}  // namespace polyx
