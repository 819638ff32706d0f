#pragma once
// The game's colours. The six shape kinds use the Okabe-Ito palette, chosen so that players with
// the common colour-vision deficiencies can still tell every kind apart.

#include <glm/glm.hpp>

#include <string_view>

namespace polyx::palette {

inline constexpr glm::vec4 Cube{0.00f, 0.447f, 0.698f, 1.0f};        // blue
inline constexpr glm::vec4 Cone{0.902f, 0.624f, 0.00f, 1.0f};        // orange
inline constexpr glm::vec4 Sphere{0.941f, 0.894f, 0.259f, 1.0f};     // yellow
inline constexpr glm::vec4 Cylinder{0.00f, 0.620f, 0.451f, 1.0f};    // bluish green
inline constexpr glm::vec4 Capsule{0.800f, 0.475f, 0.655f, 1.0f};    // reddish purple
inline constexpr glm::vec4 Diamond{0.663f, 0.851f, 0.965f, 1.0f};    // sky blue, lightened toward white
inline constexpr glm::vec4 Vermillion{0.835f, 0.369f, 0.00f, 1.0f};  // warnings, the aim line at full force

/// Colour of a shape kind by its mesh or kind name ("Cube" ... "Diamond"; the first three letters
/// decide, as in level files). Unknown names give white.
glm::vec4 KindColour(std::string_view kind);

}  // namespace polyx::palette
