// The six kind colours stay apart from one another and from every board square for players
// with normal vision and with each of the common colour-vision deficiencies, simulated as
// Machado, Oliveira and Fernandes (2009) do at full severity, and compared in CIELAB.
#include "platform/render/palette.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace polyx {
namespace {

using Mat = std::array<std::array<double, 3>, 3>;

struct Vision {
    const char* name;
    Mat m;  ///< acts on linear RGB
};

const std::array<Vision, 4> kVisions = {{
    {"normal vision", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia", {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia", {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia", {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
}};

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// CIELAB (D65) of an sRGB colour as `v` sees it.
std::array<double, 3> Lab(const glm::vec4& srgb, const Vision& v) {
    const double l[3] = {Linear(srgb.r), Linear(srgb.g), Linear(srgb.b)};
    double s[3];
    for (int i = 0; i < 3; ++i) s[i] = std::clamp(v.m[i][0] * l[0] + v.m[i][1] * l[1] + v.m[i][2] * l[2], 0.0, 1.0);
    const double x = (0.4124 * s[0] + 0.3576 * s[1] + 0.1805 * s[2]) / 0.95047;
    const double y = 0.2126 * s[0] + 0.7152 * s[1] + 0.0722 * s[2];
    const double z = (0.0193 * s[0] + 0.1192 * s[1] + 0.9505 * s[2]) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

double DeltaE(const glm::vec4& a, const glm::vec4& b, const Vision& v) {
    const auto p = Lab(a, v), q = Lab(b, v);
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

struct Named {
    const char* name;
    glm::vec4 colour;
};
const std::array<Named, 6> kKinds = {{{"cube", palette::Cube}, {"cone", palette::Cone}, {"sphere", palette::Sphere},
                                      {"cylinder", palette::Cylinder}, {"capsule", palette::Capsule},
                                      {"diamond", palette::Diamond}}};
const std::array<Named, 6> kBoards = {{{"blue board, light", palette::CheckerBlueA},
                                       {"blue board, dark", palette::CheckerBlueB},
                                       {"brown board, light", palette::CheckerBrownA},
                                       {"brown board, dark", palette::CheckerBrownB},
                                       {"classic board, light", palette::CheckerClassicA},
                                       {"classic board, dark", palette::CheckerClassicB}}};

// A difference of 20 in CIELAB is plain at a glance even on small icons; a shape stands out
// from its board by its shading and shadow as well, so 18 is asked there.
constexpr double kBetweenKinds = 20.0;
constexpr double kAgainstBoards = 18.0;

TEST(KindColours, EveryPairOfKindsStaysApartUnderEachColourVision) {
    for (const Vision& v : kVisions)
        for (size_t i = 0; i < kKinds.size(); ++i)
            for (size_t j = i + 1; j < kKinds.size(); ++j)
                EXPECT_GE(DeltaE(kKinds[i].colour, kKinds[j].colour, v), kBetweenKinds)
                    << kKinds[i].name << " vs " << kKinds[j].name << " with " << v.name;
}

TEST(KindColours, EveryKindStandsOutFromEveryBoardUnderEachColourVision) {
    for (const Vision& v : kVisions)
        for (const Named& k : kKinds)
            for (const Named& b : kBoards)
                EXPECT_GE(DeltaE(k.colour, b.colour, v), kAgainstBoards) << k.name << " on the " << b.name << " with " << v.name;
}

TEST(KindColours, TheSimulationSeesTheKnownConfusions) {
    // Red and green that normal vision tells apart at once merge for a red-green deficiency.
    const glm::vec4 red{0.8f, 0.3f, 0.2f, 1.f}, green{0.45f, 0.5f, 0.15f, 1.f};
    EXPECT_GT(DeltaE(red, green, kVisions[0]), 30.0);
    EXPECT_LT(DeltaE(red, green, kVisions[2]), 15.0);
}

}  // namespace
}  // namespace polyx
