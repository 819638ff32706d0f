/*
 * Maps a kind name to its palette colour by a case-sensitive three-letter prefix.
 */
#include "platform/render/palette.h"

namespace polyx::palette {

glm::vec4 KindColour(std::string_view kind) {
    // substr stops at the end, so short or empty names reach the fallback.
    const std::string_view prefix = kind.substr(0, 3);
    if (prefix == "Cub") return Cube;
    if (prefix == "Con") return Cone;
    if (prefix == "Sph") return Sphere;
    if (prefix == "Cyl") return Cylinder;
    if (prefix == "Cap") return Capsule;
    if (prefix == "Dia") return Diamond;
    return glm::vec4(1.0f);
}

}  // namespace polyx::palette
