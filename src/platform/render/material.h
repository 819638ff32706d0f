#pragma once
// A named surface look. Materials are registered with the renderer once and then referred to by
// name from MeshDraw, so the scene can switch the board between its checker looks by name.

#include <glm/glm.hpp>

#include <string>

namespace polyx {

struct Material {
    enum Kind {
        Solid,    ///< one colour
        Checker,  ///< squares of colour and colour2 in the mesh's scaled object x-z plane
    };
    std::string name;                    ///< unique, non-empty
    Kind kind = Solid;                   ///< how colour and colour2 are used
    glm::vec4 colour{1.0f};              ///< Solid: the colour; Checker: the even squares
    glm::vec4 colour2{0.0f, 0.0f, 0.0f, 1.0f};  ///< Checker: the odd squares; unused for Solid
    float tileSize = 1.0f;               ///< Checker: side of one square in world units, > 0
    float shininess = 32.0f;             ///< specular exponent, > 0
    float specular = 0.25f;              ///< specular strength, 0..1
};

}  // namespace polyx
