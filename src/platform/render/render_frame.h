#pragma once
// Everything the renderer draws in one frame, as plain data. The scene fills a RenderFrame each
// frame and hands it to Renderer::Render; nothing here refers to scene objects, so the scene and
// the renderer stay independent (and headless runs never need this file at all).

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace polyx {

/// The eye of the 3D pass.
struct CameraView {
    glm::mat4 view{1.0f};                                    ///< world -> eye
    glm::mat4 projection{1.0f};                              ///< eye -> clip (GL conventions, depth -1..1)
    glm::vec3 position{0.0f};                                ///< eye position in world space (specular, billboards)
    glm::vec4 clearColour{0.80f, 0.90f, 0.97f, 1.0f};        ///< background at the top of the screen
    glm::vec4 clearColourBottom{0.98f, 0.93f, 0.86f, 1.0f};  ///< background at the bottom; used only when gradientBackground
    bool gradientBackground = true;                          ///< false: the whole background is clearColour

    bool operator==(const CameraView&) const = default;
};

/// The one sun of the scene.
struct DirectionalLight {
    glm::vec3 direction{-0.5f, -1.0f, -0.75f};   ///< direction the light travels (need not be unit length, must not be zero)
    glm::vec3 colour{1.0f, 0.97f, 0.92f};        ///< colour of the direct light
    float intensity = 0.85f;                     ///< multiplier of colour, >= 0
    glm::vec3 ambient{0.40f, 0.44f, 0.52f};      ///< sky ambient; the ground ambient is a darker warm share of it
    bool shadows = true;                         ///< cast shadows from meshes with castShadow onto every mesh

    bool operator==(const DirectionalLight&) const = default;
};

/// One mesh instance. Mesh names are the procedural meshes of MeshLibrary ("Cube", "Cone", "Sphere",
/// "Cylinder", "Capsule", "Diamond", "Plane", "Box", "Marker", "Quad"); an unknown name draws nothing.
struct MeshDraw {
    std::string mesh;                   ///< procedural mesh name
    glm::mat4 model{1.0f};              ///< object -> world
    std::string material;               ///< registered material name; "" or unknown = plain solid with `colour`
    glm::vec4 colour{1.0f};             ///< multiplies the material's colours; alpha < 1 draws it see-through
    bool castShadow = true;             ///< false: the mesh receives shadows but casts none

    bool operator==(const MeshDraw&) const = default;
};

/// A flat two-point line (the aim line), drawn as a camera-facing strip.
struct LineDraw {
    glm::vec3 start{0.0f};              ///< near end, world space
    glm::vec3 end{0.0f};                ///< far end, world space
    glm::vec4 startColour{1.0f};        ///< colour at start, blended along the line
    glm::vec4 endColour{1.0f};          ///< colour at end
    float width = 0.15f;                ///< full width in world units, > 0

    bool operator==(const LineDraw&) const = default;
};

/// Floating text in the 3D scene (the score pop-ups), drawn on top of the scene.
struct Text3DDraw {
    std::string text;                   ///< UTF-8, '\n' breaks lines; centred on the model's origin
    glm::mat4 model{1.0f};              ///< placement; with billboard only its translation and scale are used
    float size = 0.6f;                  ///< height of one line in world units (before the model's scale)
    glm::vec4 colour{1.0f};             ///< fill colour
    glm::vec4 outlineColour{0.0f, 0.0f, 0.0f, 0.55f};  ///< outline colour; alpha 0 = no outline
    bool billboard = true;              ///< true: faces the camera; false: lies in the model's x-y plane

    bool operator==(const Text3DDraw&) const = default;
};

/// One particle of an effect: a camera-facing soft disc.
struct ParticleDraw {
    glm::vec3 position{0.0f};           ///< centre, world space
    float size = 0.2f;                  ///< diameter in world units
    glm::vec4 colour{1.0f};             ///< colour and opacity

    bool operator==(const ParticleDraw&) const = default;
};

/// One run of UI text with its own size (the `<size=N>` markup is parsed by the caller).
struct TextRun {
    std::string text;                   ///< UTF-8, may contain '\n'
    float size = 24.0f;                 ///< font size in UI pixels (cap-to-descender line size), > 0
};

/// Horizontal placement of text inside its rect.
enum class TextAlignH { Left, Centre, Right };
/// Vertical placement of text inside its rect.
enum class TextAlignV { Top, Middle, Bottom };

/// One UI element, in UI pixels with the origin at the lower left of the screen.
struct UiDraw {
    enum Kind {
        Panel,   ///< rounded rectangle in `colour`, optional border and soft shadow
        Image,   ///< icon `sprite` tinted by `colour`; empty or unknown sprite draws like Panel
        Text,    ///< `runs` (or `text` at `fontSize`) in `colour`, aligned inside `rect`
        Button,  ///< raised rounded button in `colour` with its label (`text`) and/or icon (`sprite`)
    };
    Kind kind = Panel;                  ///< what to draw
    glm::vec4 rect{0.0f};               ///< x, y (lower-left corner), width, height in UI pixels; w, h >= 0
    glm::vec4 colour{1.0f};             ///< fill (Panel, Button), tint (Image), text colour (Text)
    float cornerRadius = 0.0f;          ///< rounding in pixels, clamped to half the smaller side
    float rotationDeg = 0.0f;           ///< anticlockwise rotation about the pivot
    glm::vec2 pivot{0.5f};              ///< rotation centre as a fraction of rect (0.5, 0.5 = centre)
    std::string sprite;                 ///< icon name (IconAtlas::Names()); Image and Button
    std::string text;                   ///< text for Text (when runs is empty) and the Button label
    float fontSize = 24.0f;             ///< size of `text`, UI pixels
    std::vector<TextRun> runs;          ///< Text: when not empty, drawn instead of text/fontSize
    TextAlignH alignH = TextAlignH::Centre;  ///< Text: horizontal alignment
    TextAlignV alignV = TextAlignV::Middle;  ///< Text: vertical alignment
    bool bold = true;                   ///< Text, Button label: Comfortaa Bold (true) or Regular
    glm::vec4 textColour{1.0f};         ///< Button: label and icon colour
    glm::vec4 outlineColour{0.0f};      ///< Text: outline colour; alpha 0 = none
    float outlineWidth = 0.0f;          ///< Text: outline width in pixels
    float borderWidth = 0.0f;           ///< Panel, Button: inner border width in pixels; 0 = none
    glm::vec4 borderColour{1.0f};       ///< Panel, Button: border colour
    float shadow = 0.0f;                ///< Panel, Button, Image: soft drop-shadow blur in pixels; 0 = none
    glm::vec2 shadowOffset{0.0f, -4.0f};     ///< drop-shadow offset in pixels
    glm::vec4 shadowColour{0.0f, 0.0f, 0.0f, 0.25f};  ///< drop-shadow colour
    bool pressed = false;               ///< Button: pushed-in look
    bool disabled = false;              ///< Button: greyed, flat look (wins over pressed)
};

/// What the renderer's output covers.
struct FrameTarget {
    glm::ivec2 framebufferSize{540, 960};  ///< drawable size in real pixels (Window::DrawableSize), > 0
    glm::vec2 uiSize{540.0f, 960.0f};      ///< UI coordinate space mapped onto the whole framebuffer (Window::Size), > 0
};

/// One frame to draw.
struct RenderFrame {
    FrameTarget target;                 ///< output size and UI scale
    CameraView camera;                  ///< eye of the 3D pass
    DirectionalLight light;             ///< the sun
    std::vector<MeshDraw> meshes;       ///< 3D meshes, any order (the renderer batches them)
    std::vector<LineDraw> lines;        ///< aim lines
    std::vector<ParticleDraw> particles;///< effect particles
    std::vector<Text3DDraw> texts3D;    ///< floating 3D text, drawn above the scene
    std::vector<UiDraw> ui;             ///< UI on top, in draw order (later draws cover earlier ones)
};

}  // namespace polyx
