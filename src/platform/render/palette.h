#pragma once
// The game's colours. The six shape kinds are chosen so that players with the common
// colour-vision deficiencies (protanopia, deuteranopia, tritanopia) can still tell every kind
// apart, and every kind from every board: each hue sits at its own lightness, so a kind that
// loses its hue to a deficiency keeps its brightness. The board, the icons, the tutorial and the
// menu backdrop all draw the kinds in these colours.

#include <glm/glm.hpp>

#include <string_view>

namespace polyx::palette {

inline constexpr glm::vec4 Cube{0.00f, 0.36f, 0.84f, 1.0f};       // blue
inline constexpr glm::vec4 Cone{0.90f, 0.05f, 0.10f, 1.0f};       // red
inline constexpr glm::vec4 Sphere{0.92f, 0.66f, 0.14f, 1.0f};     // amber
inline constexpr glm::vec4 Cylinder{0.10f, 0.59f, 0.22f, 1.0f};   // green
inline constexpr glm::vec4 Capsule{0.75f, 0.40f, 0.77f, 1.0f};    // orchid
inline constexpr glm::vec4 Diamond{0.35f, 0.15f, 0.55f, 1.0f};    // deep violet
inline constexpr glm::vec4 Vermillion{0.835f, 0.369f, 0.00f, 1.0f};  // warnings

/// The two squares of each board material ("CheckerBlue", "CheckerBrown", "CheckerClassic").
inline constexpr glm::vec4 CheckerBlueA{0.80f, 0.87f, 0.95f, 1.0f}, CheckerBlueB{0.66f, 0.76f, 0.89f, 1.0f};
inline constexpr glm::vec4 CheckerBrownA{0.91f, 0.82f, 0.69f, 1.0f}, CheckerBrownB{0.78f, 0.64f, 0.48f, 1.0f};
inline constexpr glm::vec4 CheckerClassicA{0.90f, 0.89f, 0.86f, 1.0f}, CheckerClassicB{0.36f, 0.38f, 0.43f, 1.0f};

/// Colour of a shape kind by its mesh or kind name ("Cube" ... "Diamond"; the first three letters
/// decide, as in level files). Unknown names give white.
glm::vec4 KindColour(std::string_view kind);

}  // namespace polyx::palette
