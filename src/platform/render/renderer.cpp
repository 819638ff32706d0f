#include "platform/render/renderer.h"

#include "platform/render/background_cover.h"

#include "platform/render/edge_tiles.h"
#include "platform/render/effects_batch.h"
#include "platform/render/gl_program.h"
#include "platform/render/gpu_mesh.h"
#include "platform/render/light_space.h"
#include "platform/render/palette.h"
#include "platform/render/procedural_meshes.h"
#include "platform/render/shaders.h"
#include "platform/render/ui_batch.h"
#include "platform/render/ui_cover.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace polyx {
namespace {

std::vector<Material> BuiltInMaterials() {
    std::vector<Material> m;
    auto checker = [](const char* name, glm::vec4 a, glm::vec4 b) {
        Material mat;
        mat.name = name;
        mat.kind = Material::Checker;
        mat.colour = a;
        mat.colour2 = b;
        mat.tileSize = 1.0f;
        mat.shininess = 24.0f;
        mat.specular = 0.12f;
        return mat;
    };
    auto solid = [](const char* name, glm::vec4 c, float shininess, float specular) {
        Material mat;
        mat.name = name;
        mat.colour = c;
        mat.shininess = shininess;
        mat.specular = specular;
        return mat;
    };
    // Board checkers are kept pale and low in contrast so the shapes' colours stay the loudest
    // thing on screen; "Classic" is the dark and light board.
    m.push_back(checker("CheckerBlue", palette::CheckerBlueA, palette::CheckerBlueB));
    m.push_back(checker("CheckerBrown", palette::CheckerBrownA, palette::CheckerBrownB));
    m.push_back(checker("CheckerClassic", palette::CheckerClassicA, palette::CheckerClassicB));
    m.push_back(solid("Default", glm::vec4(1.0f), 32.0f, 0.25f));
    m.push_back(solid("Glossy", glm::vec4(1.0f), 64.0f, 0.6f));
    m.push_back(solid("Frame", {0.98f, 0.96f, 0.93f, 1.0f}, 20.0f, 0.15f));
    m.push_back(solid("ShapeCube", palette::Cube, 40.0f, 0.35f));
    m.push_back(solid("ShapeCone", palette::Cone, 40.0f, 0.35f));
    m.push_back(solid("ShapeSphere", palette::Sphere, 60.0f, 0.45f));
    m.push_back(solid("ShapeCylinder", palette::Cylinder, 40.0f, 0.35f));
    m.push_back(solid("ShapeCapsule", palette::Capsule, 50.0f, 0.4f));
    m.push_back(solid("ShapeDiamond", palette::Diamond, 90.0f, 0.9f));
    return m;
}

// The next smaller mip level of `texels` (`channels` bytes a texel): each texel the mean of the
// 2 x 2 it covers, the last row or column repeated where a side is odd.
std::vector<std::uint8_t> HalveTexels(const std::vector<std::uint8_t>& texels, int width, int height, int channels,
                                      int& outWidth, int& outHeight) {
    outWidth = std::max(width / 2, 1);
    outHeight = std::max(height / 2, 1);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(outWidth) * outHeight * channels);
    for (int y = 0; y < outHeight; ++y) {
        const std::uint8_t* row0 = &texels[static_cast<std::size_t>(std::min(2 * y, height - 1)) * width * channels];
        const std::uint8_t* row1 = &texels[static_cast<std::size_t>(std::min(2 * y + 1, height - 1)) * width * channels];
        std::uint8_t* dst = &out[static_cast<std::size_t>(y) * outWidth * channels];
        for (int x = 0; x < outWidth; ++x) {
            const int x0 = std::min(2 * x, width - 1) * channels, x1 = std::min(2 * x + 1, width - 1) * channels;
            for (int c = 0; c < channels; ++c)
                dst[x * channels + c] =
                    static_cast<std::uint8_t>((row0[x0 + c] + row0[x1 + c] + row1[x0 + c] + row1[x1 + c] + 2) / 4);
        }
    }
    return out;
}

// The mip levels of `pixels` after the first, each half the one before, down to 1 x 1. They are
// made on the CPU: a software driver's own mipmap pass costs more than the rest of the renderer's
// set-up.
std::vector<RendererAssets::Level> MipLevels(const std::vector<std::uint8_t>& pixels, int width, int height, int channels) {
    std::vector<RendererAssets::Level> levels;
    const std::vector<std::uint8_t>* above = &pixels;
    while (width > 1 || height > 1) {
        RendererAssets::Level level;
        level.texels = HalveTexels(*above, width, height, channels, level.width, level.height);
        width = level.width;
        height = level.height;
        levels.push_back(std::move(level));
        above = &levels.back().texels;
    }
    return levels;
}

// Texture from CPU pixels and their smaller mip levels, so small UI icons and text stay smooth.
GLuint UploadTexture(GLenum internalFormat, GLenum format, int width, int height, const std::vector<std::uint8_t>& pixels,
                     const std::vector<RendererAssets::Level>& levels) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format, GL_UNSIGNED_BYTE,
                 pixels.data());
    for (std::size_t i = 0; i < levels.size(); ++i)
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i + 1), static_cast<GLint>(internalFormat), levels[i].width,
                     levels[i].height, 0, format, GL_UNSIGNED_BYTE, levels[i].texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return tex;
}

MeshInstance MakeInstance(const MeshDraw& draw) {
    MeshInstance inst;
    std::memcpy(inst.model, glm::value_ptr(draw.model), sizeof inst.model);
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(draw.model)));
    std::memcpy(inst.normal, glm::value_ptr(normal), sizeof inst.normal);
    std::memcpy(inst.colour, glm::value_ptr(draw.colour), sizeof inst.colour);
    return inst;
}

bool SameInstances(const std::vector<MeshInstance>& a, const std::vector<MeshInstance>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(MeshInstance)) == 0);
}

// What the board's kept pictures were drawn from: while all of it stays, the board looks the
// same but for the moving shapes' shadows.
struct BoardKey {
    glm::ivec2 size{0};
    CameraView camera;
    DirectionalLight light;
    bool shadows = false;                    // the sun's map is read
    glm::mat4 sun{1.0f};                     // the sun's view
    int mapSide = 0;                         // texels per side of the sun's maps
    std::vector<MeshDraw> meshes;            // the opaque board planes and frame walls
    std::vector<MeshInstance> fixedCasters;  // what the fixed casters' map holds
    bool operator==(const BoardKey& o) const {
        return size == o.size && camera == o.camera && light == o.light && shadows == o.shadows && sun == o.sun &&
               mapSide == o.mapSide && meshes == o.meshes && SameInstances(fixedCasters, o.fixedCasters);
    }
};

// A run of instances of one mesh with one material, drawn with one call.
struct DrawGroup {
    int mesh;        // index into meshes
    int material;    // index into materials, -1 = plain white
    bool blended;    // drawn after the opaque groups with blending
    int first = 0;   // first instance in the instance buffer
    int count = 0;   // > 0
    bool small = false;  // drawn with the small mesh (MeshDetail::Small)
};

// Casters as drawn into a depth map.
struct KeptCasters {
    bool valid = false;                 // the map holds these casters seen from `sun`
    glm::mat4 sun{1.0f};                // the sun's view the map was drawn with
    std::vector<DrawGroup> groups;      // the caster groups drawn
    std::vector<MeshInstance> casters;  // their instances, in group order
};

// A GL buffer that grows to fit what is streamed into it each frame.
struct StreamBuffer {
    GLuint id = 0;
    std::size_t capacity = 0;  // bytes allocated on the GPU
    void Upload(GLenum target, const void* data, std::size_t bytes) {
        glBindBuffer(target, id);
        if (bytes > capacity) {
            capacity = std::max(bytes, capacity * 2);
            glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        }
        if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    }
};

// Resting shapes still creep by a hundred-thousandth of a unit a frame while they settle. A
// picture (or shadow map) kept while a transform stays this close to the one it was drawn
// with is off by a twentieth of a pixel at most, and is drawn again before the drift shows:
// it is compared with the drawn transform, not the last frame's.
constexpr float kKeptTranslation = 1e-3f;  // world units
constexpr float kKeptLinear = 1e-4f;       // rotation and scale entries

// Side of the tiles of the screen, in pixels, in which the parts of the board shadows can reach
// are found.
constexpr int kBoardTile = 16;

bool NearlySameModel(const float* a, const float* b) {
    for (int i = 0; i < 16; ++i) {
        if (i % 4 == 3) {
            if (a[i] != b[i]) return false;  // the projective row: 0 0 0 1 in any model
        } else if (std::abs(a[i] - b[i]) > (i >= 12 ? kKeptTranslation : kKeptLinear)) {
            return false;
        }
    }
    return true;
}

// Mesh `i` of two lists of one length looks the same in both.
bool NearlySameMeshes(const std::vector<MeshDraw>& a, const std::vector<MeshDraw>& b, std::size_t i) {
    const MeshDraw &x = a[i], &y = b[i];
    return x.mesh == y.mesh && x.material == y.material && x.colour == y.colour && x.castShadow == y.castShadow &&
           NearlySameModel(glm::value_ptr(x.model), glm::value_ptr(y.model));
}

bool NearlySameMeshes(const std::vector<MeshDraw>& a, const std::vector<MeshDraw>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!NearlySameMeshes(a, b, i)) return false;
    return true;
}

// The scene's pictures are stored from the top row down, as a window's pixels are, so that the
// copy of the kept picture onto the window needs no flip: a software driver then copies memory
// instead of running a shader over every pixel. The scene is drawn through this flip of clip space.
const glm::mat4 kStoredFromTop = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, -1.0f, 1.0f));

bool HasExtension(std::string_view name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && name == e) return true;
    }
    return false;
}

}  // namespace

struct Renderer::Impl {
    Impl(const RendererOptions& options, std::unique_ptr<RendererAssets> given)
        : assets(given ? std::move(given) : std::make_unique<RendererAssets>(options)),
          font(assets->font),
          icons(assets->icons),
          uiBatch(font, icons),
          effectsBatch(font),
          meshProgram("mesh", shaders::kMeshVertex, shaders::kMeshFragment),
          checkerProgram("checker mesh", shaders::kMeshVertex, shaders::kMeshFragment, "#define CHECKER 1\n"),
          shadowProgram("shadow", shaders::kShadowVertex, shaders::kShadowFragment),
          backgroundProgram("background", shaders::kBackgroundVertex, shaders::kBackgroundFragment),
          effectsProgram("effects", shaders::kEffectsVertex, shaders::kEffectsFragment),
          effectsGlyphProgram("effects text", shaders::kEffectsVertex, shaders::kEffectsGlyphFragment),
          uiShapeProgram("ui shapes", shaders::kUiVertex, shaders::kUiShapeFragment),
          uiFlatProgram("ui flat insides", shaders::kUiVertex, shaders::kUiShapeFragment, "#define UI_FLAT\n"),
          uiIconProgram("ui icons", shaders::kUiVertex, shaders::kUiIconFragment),
          uiGlyphProgram("ui text", shaders::kUiVertex, shaders::kUiGlyphFragment),
          uiLayerProgram("ui layer", shaders::kUiLayerVertex, shaders::kUiLayerFragment),
          edgeProgram("edge filter", shaders::kEdgeFilterVertex, shaders::kEdgeFilterFragment),
          boardShadowsProgram("board shadows", shaders::kMeshVertex, shaders::kMeshFragment, "#define BOARD_SHADOWS 1\n"),
          shadowLimit(std::max(options.shadowMapSize, 64)),
          msaaSamples(options.edgeFilter ? 0 : options.msaaSamples),
          edgeFilter(options.edgeFilter),
          windowOrderPictures(HasExtension("GL_EXT_texture_format_BGRA8888")) {
        for (const std::string& name : ProceduralMeshNames()) {
            meshIndex[name] = static_cast<int>(meshes.size());
            const bool doubleSided = name == "Plane" || name == "Quad";
            meshes.push_back(std::make_unique<GpuMesh>(BuildProceduralMesh(name), doubleSided));
            smallMeshes.push_back(std::make_unique<GpuMesh>(BuildProceduralMesh(name, MeshDetail::Small), doubleSided));
            shadowMeshes.push_back(std::make_unique<GpuMesh>(BuildProceduralMesh(name, MeshDetail::Coarse), doubleSided));
        }
        boardMesh = meshIndex.at("Plane");
        wallMesh = meshIndex.at("Box");
        quadMesh = meshIndex.at("Quad");
        for (const Material& m : BuiltInMaterials()) Register(m);
        fontTexture = UploadTexture(GL_R8, GL_RED, font.AtlasWidth(), font.AtlasHeight(), font.AtlasPixels(), assets->fontLevels);
        iconTexture = UploadTexture(GL_RGBA8, GL_RGBA, icons.Width(), icons.Height(), icons.Pixels(), assets->iconLevels);
        assets->fontLevels = {};  // the GL has its copy
        assets->iconLevels = {};
        glGenBuffers(1, &instanceBuffer.id);
        glGenBuffers(1, &boardInstanceBuffer.id);
        glGenBuffers(1, &effectsVertices.id);
        glGenBuffers(1, &effectsIndices.id);
        glGenBuffers(1, &uiVertices.id);
        glGenBuffers(1, &uiIndices.id);
        CreatePointsVao(backgroundVertices, backgroundVao);
        CreatePointsVao(edgeVertices, edgeVao);
        CreatePointsVao(uiLayerVertices, uiLayerVao);
        CreateEffectsVao();
        CreateUiVao();
        // Every frame draws the UI: its programs are compiled now, so a driver that cannot
        // compile them stops the start with its reason.
        for (const GlProgram* p : {&uiShapeProgram, &uiFlatProgram, &uiIconProgram, &uiGlyphProgram}) p->Id();
        if (glGetError() != GL_NO_ERROR) throw std::runtime_error("renderer set-up raised a GL error");
    }

    ~Impl() {
        DeleteSceneTargets();
        glDeleteVertexArrays(1, &uiVao);
        glDeleteVertexArrays(1, &effectsVao);
        glDeleteVertexArrays(1, &edgeVao);
        glDeleteVertexArrays(1, &uiLayerVao);
        glDeleteBuffers(1, &uiLayerVertices.id);
        DeleteUiLayer();
        glDeleteVertexArrays(1, &backgroundVao);
        for (GLuint b : {instanceBuffer.id, boardInstanceBuffer.id, edgeVertices.id, backgroundVertices.id, effectsVertices.id, effectsIndices.id, uiVertices.id, uiIndices.id})
            glDeleteBuffers(1, &b);
        DeleteShadowMaps();
        glDeleteTextures(1, &fontTexture);
        glDeleteTextures(1, &iconTexture);
    }

    void Register(const Material& m) {
        if (m.name.empty()) return;
        sceneValid = false;  // the kept picture may show the material's old colours
        boardPicturesValid = false;  // and the board's
        boardSeen.size = glm::ivec2(0);
        const auto it = materialIndex.find(m.name);
        if (it != materialIndex.end()) {
            materials[static_cast<std::size_t>(it->second)] = m;
        } else {
            materialIndex[m.name] = static_cast<int>(materials.size());
            materials.push_back(m);
        }
    }

    // A depth map of the sun's view and its framebuffer: `compared` for the lookups of the main
    // pass (bilinear, compared with the reference depth), else a plain store to copy from.
    void CreateDepthMap(GLuint& texture, GLuint& fbo, bool compared) const {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        const GLint filter = compared ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (compared) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) throw std::runtime_error("shadow map framebuffer is incomplete");
    }

    // The side of the sun's maps for a screen `width` pixels wide: a texel of the map about a
    // pixel of the board (a level's frame spans some 18 units across the sun's view, the board's
    // middle some 40 pixels a unit at 540 wide), and no more than the options allow. Texels finer
    // than the pixels they fall on are paid for on every redraw of the moving casters and show
    // nothing; at 540 wide a finer map even beats against the pixels along a wall's shadow.
    int ShadowMapSideFor(int width) const {
        constexpr float kTexelsPerPixel = 1.42f;  // 768 texels at 540 pixels wide
        const int side = (static_cast<int>(std::ceil(static_cast<float>(width) * kTexelsPerPixel)) + 63) / 64 * 64;
        return std::clamp(side, 64, shadowLimit);
    }

    // Makes the sun's maps for a screen `width` pixels wide, or makes them anew when their side
    // no longer fits it (what they held is lost).
    void SizeShadowMaps(int width) {
        const int side = ShadowMapSideFor(width);
        if (shadowFbo != 0 && side == shadowSize) return;
        DeleteShadowMaps();
        shadowSize = side;
        CreateDepthMap(shadowTexture, shadowFbo, true);
        CreateDepthMap(fixedShadowTexture, fixedShadowFbo, true);  // the board's pictures are shaded by it
    }

    void DeleteShadowMaps() {
        for (GLuint* fbo : {&shadowFbo, &fixedShadowFbo})
            if (*fbo != 0) glDeleteFramebuffers(1, fbo), *fbo = 0;
        for (GLuint* tex : {&shadowTexture, &fixedShadowTexture})
            if (*tex != 0) glDeleteTextures(1, tex), *tex = 0;
        fixedMap.valid = shadowMap.valid = false;
    }

    // A buffer of 2D points (clip space) and the vertex array that reads it as attribute 0.
    static void CreatePointsVao(StreamBuffer& points, GLuint& vao) {
        glGenBuffers(1, &points.id);
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, points.id);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
        glBindVertexArray(0);
    }

    void CreateEffectsVao() {
        glGenVertexArrays(1, &effectsVao);
        glBindVertexArray(effectsVao);
        glBindBuffer(GL_ARRAY_BUFFER, effectsVertices.id);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, effectsIndices.id);
        const GLsizei stride = sizeof(EffectVertex);
        auto attrib = [&](GLuint loc, GLint size, std::size_t offset) {
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        };
        attrib(0, 3, offsetof(EffectVertex, position));
        attrib(1, 2, offsetof(EffectVertex, uv));
        attrib(2, 4, offsetof(EffectVertex, colour));
        attrib(3, 4, offsetof(EffectVertex, outline));
        attrib(4, 1, offsetof(EffectVertex, mode));
        glBindVertexArray(0);
    }

    void CreateUiVao() {
        glGenVertexArrays(1, &uiVao);
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVertices.id);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndices.id);
        const GLsizei stride = sizeof(UiVertex);
        auto attrib = [&](GLuint loc, GLint size, std::size_t offset) {
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        };
        attrib(0, 2, offsetof(UiVertex, position));
        attrib(1, 2, offsetof(UiVertex, local));
        attrib(2, 2, offsetof(UiVertex, half));
        attrib(3, 4, offsetof(UiVertex, shape));
        attrib(4, 2, offsetof(UiVertex, uv));
        attrib(5, 4, offsetof(UiVertex, colour));
        attrib(6, 4, offsetof(UiVertex, colour2));
        glBindVertexArray(0);
    }

    // Draw order of a mesh among the opaque ones: the walls just before the board, which
    // stays last; every other mesh in its own order.
    int DrawRank(int mesh) const {
        const int n = static_cast<int>(meshes.size());
        return mesh == boardMesh ? 2 * n + 1 : mesh == wallMesh ? 2 * n : mesh;
    }

    // Sorts the frame's meshes into groups of one mesh and one material and gathers their
    // instances: the main pass's groups first, then the shadow casters grouped by mesh.
    void PrepareInstances(const RenderFrame& frame) {
        groups.clear();
        shadowGroups.clear();
        instances.clear();
        keyed.clear();
        for (const MeshDraw& d : frame.meshes) {
            const auto m = meshIndex.find(d.mesh);
            if (m == meshIndex.end()) continue;
            const auto mat = materialIndex.find(d.material);
            const int material = mat == materialIndex.end() ? -1 : mat->second;
            const float alpha = d.colour.a * (material >= 0 ? materials[static_cast<std::size_t>(material)].colour.a : 1.0f);
            if (alpha <= 0.0f) continue;
            keyed.push_back({m->second, material, alpha < 0.999f, &d, SmallOnScreen(d.model, frame)});
        }
        // Opaque first; among them the shapes before the walls before the board (mesh order
        // puts the shapes first, and the walls are moved ahead of the board), so the board's
        // costly pixels behind a shape or a wall fail the depth test before they are shaded.
        std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
            if (a.blended != b.blended) return !a.blended;
            if (a.mesh != b.mesh) return DrawRank(a.mesh) < DrawRank(b.mesh);
            if (a.small != b.small) return a.small;
            return a.material < b.material;
        });
        for (const Keyed& k : keyed) {
            if (groups.empty() || groups.back().mesh != k.mesh || groups.back().material != k.material ||
                groups.back().blended != k.blended || groups.back().small != k.small)
                groups.push_back({k.mesh, k.material, k.blended, static_cast<int>(instances.size()), 0, k.small});
            instances.push_back(MakeInstance(*k.draw));
            ++groups.back().count;
        }
        // Casters: opaque enough to darken the board, grouped by mesh only, the board's fixed
        // parts first.
        std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
            if (FixedCaster(a.mesh) != FixedCaster(b.mesh)) return FixedCaster(a.mesh);
            return a.mesh < b.mesh;
        });
        for (const Keyed& k : keyed) {
            if (!k.draw->castShadow || k.draw->colour.a < 0.5f) continue;
            if (shadowGroups.empty() || shadowGroups.back().mesh != k.mesh)
                shadowGroups.push_back({k.mesh, -1, false, static_cast<int>(instances.size()), 0});
            instances.push_back(MakeInstance(*k.draw));
            ++shadowGroups.back().count;
        }
        fixedCasterGroups = static_cast<std::size_t>(
            std::count_if(shadowGroups.begin(), shadowGroups.end(), [&](const DrawGroup& g) { return FixedCaster(g.mesh); }));
    }

    // A mesh `model` places is at most kSmallMeshPixels across on this frame's screen, judged by
    // its longest axis at the depth of its centre.
    static bool SmallOnScreen(const glm::mat4& model, const RenderFrame& frame) {
        const float longest = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                        glm::length(glm::vec3(model[2]))});
        const glm::vec4 centre = frame.camera.view * model[3];
        const glm::mat4& p = frame.camera.projection;
        // Clip w of the centre: its distance for a perspective view, 1 for an orthographic one.
        const float w = p[0][3] * centre.x + p[1][3] * centre.y + p[2][3] * centre.z + p[3][3] * centre.w;
        if (w <= 1e-4f) return false;
        const float pixelsAcross = longest * std::abs(p[1][1]) * 0.5f * static_cast<float>(frame.target.framebufferSize.y) / w;
        return pixelsAcross <= kSmallMeshPixels;
    }

    // The board, its frame and flat quads stay put while the shapes on them roll: their shadows
    // are kept in a map of their own, copied under the shapes' whenever those are drawn again.
    bool FixedCaster(int mesh) const { return mesh == boardMesh || mesh == wallMesh || mesh == quadMesh; }

    // Keeps, in the main pass's groups, only the instances whose unit box reaches `part` (x, y,
    // width, height in pixels) on screen: the others would be scissored away after all their
    // vertices and triangles had been processed, which the driver does on one thread.
    void KeepInstancesReaching(const glm::mat4& viewProjection, glm::vec2 size, const glm::ivec4& part) {
        const glm::vec2 lo(part.x, part.y), hi(part.x + part.z, part.y + part.w);
        auto reaches = [&](const MeshInstance& inst) {
            const glm::mat4 toClip = viewProjection * glm::make_mat4(inst.model);
            glm::vec2 a(std::numeric_limits<float>::max()), b(-std::numeric_limits<float>::max());
            for (int c = 0; c < 8; ++c) {
                const glm::vec4 q = toClip * glm::vec4(MeshBoxCorner(c), 1.0f);
                if (q.w <= 1e-4f) return true;  // reaches behind the eye: keep it
                const glm::vec2 px = (glm::vec2(q) / q.w * 0.5f + 0.5f) * size;
                a = glm::min(a, px);
                b = glm::max(b, px);
            }
            return b.x + 1.0f >= lo.x && a.x - 1.0f <= hi.x && b.y + 1.0f >= lo.y && a.y - 1.0f <= hi.y;
        };
        for (DrawGroup& g : groups) {
            int kept = 0;
            for (int i = 0; i < g.count; ++i)
                if (reaches(instances[static_cast<std::size_t>(g.first + i)]))
                    instances[static_cast<std::size_t>(g.first + kept++)] = instances[static_cast<std::size_t>(g.first + i)];
            g.count = kept;
        }
        groups.erase(std::remove_if(groups.begin(), groups.end(), [](const DrawGroup& g) { return g.count == 0; }), groups.end());
    }

    // Groups [begin, end) of this frame's casters are the ones `map` holds, seen from `sun`
    // (same meshes, counts and order), when it holds any.
    bool SameCasterList(const KeptCasters& map, const glm::mat4& sun, std::size_t begin, std::size_t end) const {
        if (!map.valid || sun != map.sun || end - begin != map.groups.size()) return false;
        for (std::size_t i = begin; i < end; ++i)
            if (shadowGroups[i].mesh != map.groups[i - begin].mesh || shadowGroups[i].count != map.groups[i - begin].count)
                return false;
        return true;
    }

    // The instances of caster groups [begin, end): first index into instances, and count.
    std::pair<std::size_t, std::size_t> CasterInstances(std::size_t begin, std::size_t end) const {
        if (begin >= end) return {0, 0};
        const std::size_t first = static_cast<std::size_t>(shadowGroups[begin].first);
        return {first, static_cast<std::size_t>(shadowGroups[end - 1].first + shadowGroups[end - 1].count) - first};
    }

    // `map` holds groups [begin, end) of this frame's casters where they stand now (within a
    // hair's breadth).
    bool SameCasters(const KeptCasters& map, const glm::mat4& sun, std::size_t begin, std::size_t end) const {
        if (!SameCasterList(map, sun, begin, end)) return false;
        const auto [first, count] = CasterInstances(begin, end);
        for (std::size_t i = 0; i < count; ++i)
            if (!NearlySameModel(instances[first + i].model, map.casters[i].model)) return false;
        return true;
    }

    // The texels of the map that groups [begin, end) of this frame's casters changed against
    // `map` (x, y, width, height), when it holds the same casters in the same order seen from the
    // same sun and only some of them moved; false when the whole map must be drawn again.
    bool ChangedTexels(const KeptCasters& map, const glm::mat4& sun, std::size_t begin, std::size_t end, glm::ivec4& rect) const {
        if (!SameCasterList(map, sun, begin, end)) return false;
        const auto [first, count] = CasterInstances(begin, end);
        glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (std::size_t i = 0; i < count; ++i) {
            if (NearlySameModel(instances[first + i].model, map.casters[i].model)) continue;
            for (const float* model : {instances[first + i].model, map.casters[i].model}) {
                const glm::mat4 toMap = sun * glm::make_mat4(model);
                for (int c = 0; c < 8; ++c) {
                    const glm::vec4 q = toMap * glm::vec4(MeshBoxCorner(c), 1.0f);
                    const glm::vec2 texel = (glm::vec2(q) / q.w * 0.5f + 0.5f) * static_cast<float>(shadowSize);
                    lo = glm::min(lo, texel);
                    hi = glm::max(hi, texel);
                }
            }
        }
        // Two texels of margin for the filter's reach.
        const glm::ivec2 a = glm::clamp(glm::ivec2(glm::floor(lo)) - 2, glm::ivec2(0), glm::ivec2(shadowSize));
        const glm::ivec2 b = glm::clamp(glm::ivec2(glm::ceil(hi)) + 2, glm::ivec2(0), glm::ivec2(shadowSize));
        rect = glm::ivec4(a, glm::max(b - a, glm::ivec2(0)));
        return true;
    }

    void KeepCasters(KeptCasters& map, const glm::mat4& sun, std::size_t begin, std::size_t end) const {
        map.valid = true;
        map.sun = sun;
        map.groups.assign(shadowGroups.begin() + static_cast<std::ptrdiff_t>(begin), shadowGroups.begin() + static_cast<std::ptrdiff_t>(end));
        const auto [first, count] = CasterInstances(begin, end);
        map.casters.assign(instances.begin() + static_cast<std::ptrdiff_t>(first),
                           instances.begin() + static_cast<std::ptrdiff_t>(first + count));
    }

    // Draws caster groups [begin, end) into the bound depth map.
    void DrawCasters(std::size_t begin, std::size_t end) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.0f, 4.0f);
        // The sun sees a closed caster's faces turned towards it; those turned away lie behind
        // them. Culling them halves the map's fill.
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        shadowProgram.Use();
        glUniformMatrix4fv(shadowProgram.Uniform("uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(lightViewProjection));
        for (std::size_t i = begin; i < end; ++i) {
            const DrawGroup& g = shadowGroups[i];
            const GpuMesh& mesh = *shadowMeshes[static_cast<std::size_t>(g.mesh)];
            if (mesh.DoubleSided()) glDisable(GL_CULL_FACE); else glEnable(GL_CULL_FACE);
            Count(mesh.DrawInstanced(instanceBuffer.id, g.first, g.count));
        }
        glDisable(GL_CULL_FACE);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // The map the main pass reads is the fixed casters' map with the others drawn over it. Between
    // launches nothing that casts moves: the map drawn then still holds. During one, only the
    // texels the moving shapes left and reach are copied from the fixed map and drawn again; the
    // fixed map itself is drawn again only when one of its casters or the sun moved.
    void DrawShadowPass(const RenderFrame& frame) {
        shadowsOn = frame.light.shadows && !shadowGroups.empty();
        if (!shadowsOn) return;
        lightViewProjection = FitLightViewProjection(frame.meshes, frame.light.direction, shadowSize, shadowTexelWorld);
        const std::size_t split = fixedCasterGroups, all = shadowGroups.size();
        const bool fixedHolds = SameCasters(fixedMap, lightViewProjection, 0, split);
        if (fixedHolds && SameCasters(shadowMap, lightViewProjection, split, all)) return;
        glm::ivec4 part(0, 0, shadowSize, shadowSize);
        const bool partial = fixedHolds && ChangedTexels(shadowMap, lightViewProjection, split, all, part);
        ++stats.shadowMapDraws;
        stats.shadowMapTexels = part.z * part.w;
        glViewport(0, 0, shadowSize, shadowSize);
        glDisable(GL_SCISSOR_TEST);
        if (!fixedHolds) {
            KeepCasters(fixedMap, lightViewProjection, 0, split);
            ++stats.fixedShadowMapDraws;
            glBindFramebuffer(GL_FRAMEBUFFER, fixedShadowFbo);
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            DrawCasters(0, split);
        }
        KeepCasters(shadowMap, lightViewProjection, split, all);
        // A copy of stored depths of one format costs the driver a memory copy, where clearing a
        // part of a map costs it a drawing.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fixedShadowFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo);
        glBlitFramebuffer(part.x, part.y, part.x + part.z, part.y + part.w, part.x, part.y, part.x + part.z, part.y + part.w,
                          GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        if (partial) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(part.x, part.y, part.z, part.w);
        }
        DrawCasters(split, all);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void Clear(const RenderFrame& frame) {
        const CameraView& c = frame.camera;
        glClearColor(c.clearColour.r, c.clearColour.g, c.clearColour.b, 1.0f);
        glDepthMask(GL_TRUE);
        glClear(c.gradientBackground ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The outline on screen (pixels) of the largest opaque board plane of this frame's meshes, all
    // of it in front of the eye; false when there is none.
    bool BoardOutline(const RenderFrame& frame, std::array<glm::vec2, 4>& outline) const {
        const glm::mat4 viewProjection = frame.camera.projection * frame.camera.view;
        const glm::vec2 size(frame.target.framebufferSize);
        float best = 0.0f;
        for (const Keyed& k : keyed) {
            if (k.mesh != boardMesh || k.blended) continue;
            const glm::mat4 toClip = viewProjection * k.draw->model;
            std::array<glm::vec2, 4> px;
            bool inFront = true;
            const glm::vec2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
            for (std::size_t i = 0; i < 4; ++i) {
                const glm::vec4 q = toClip * glm::vec4(corners[i].x, 0.0f, corners[i].y, 1.0f);
                if (q.w <= 1e-4f) { inFront = false; break; }
                px[i] = (glm::vec2(q) / q.w * 0.5f + 0.5f) * size;
            }
            if (!inFront) continue;
            float area = 0.0f;
            for (std::size_t i = 0; i < 4; ++i) area += px[i].x * px[(i + 1) % 4].y - px[i].y * px[(i + 1) % 4].x;
            if (std::abs(area) > best) best = std::abs(area), outline = px;
        }
        return best > 0.0f;
    }

    // Drawn first, in place of clearing the colour, with no depth test: a software rasteriser pays
    // more for testing every sample of a screen-wide triangle against the meshes' depth than for
    // shading the gradient. Where an opaque board will cover the screen (`meshesDrawn`, the
    // scene's frame), only the screen around it is shaded: the pixels inside its outline would be
    // painted twice.
    void DrawBackground(const RenderFrame& frame, bool meshesDrawn) {
        const CameraView& c = frame.camera;
        if (!c.gradientBackground) return;
        const glm::vec2 size = glm::max(glm::vec2(frame.target.framebufferSize), glm::vec2(1.0f));
        backgroundCorners.clear();
        std::array<glm::vec2, 4> outline;
        // Pulled in by a pixel and a half: the rim's pixels get the gradient too, whichever way
        // the board's own triangles round them.
        if (meshesDrawn && BoardOutline(frame, outline)) backgroundCorners = CoverOutside(outline, size, 1.5f);
        if (backgroundCorners.empty()) {
            backgroundCorners = {{-1.0f, -1.0f}, {3.0f, -1.0f}, {-1.0f, 3.0f}};  // one triangle over the screen
        } else {
            for (glm::vec2& p : backgroundCorners) p = p / size * 2.0f - 1.0f;
        }
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        backgroundProgram.Use();
        glUniform1f(backgroundProgram.Uniform("uFlipY"), meshesDrawn ? -1.0f : 1.0f);
        glUniform4fv(backgroundProgram.Uniform("uTop"), 1, glm::value_ptr(c.clearColour));
        glUniform4fv(backgroundProgram.Uniform("uBottom"), 1, glm::value_ptr(c.clearColourBottom));
        backgroundVertices.Upload(GL_ARRAY_BUFFER, backgroundCorners.data(), backgroundCorners.size() * sizeof(glm::vec2));
        glBindVertexArray(backgroundVao);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(backgroundCorners.size()));
        Count(static_cast<int>(backgroundCorners.size() / 3));
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
    }

    // Sets the frame's uniforms of a mesh program (the sun, the sky, the eye, the shadow map) and
    // makes it current.
    void UseMeshProgram(const GlProgram& p, const RenderFrame& frame) {
        const glm::mat4 viewProjection = kStoredFromTop * frame.camera.projection * frame.camera.view;
        const DirectionalLight& light = frame.light;
        p.Use();
        glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniformMatrix4fv(p.Uniform("uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(lightViewProjection));
        glUniform1f(p.Uniform("uNormalOffset"), shadowTexelWorld * 2.5f);
        glUniform1f(p.Uniform("uShadowsOn"), shadowsOn ? 1.0f : 0.0f);
        const glm::vec3 toLight = -glm::normalize(light.direction);
        glUniform3fv(p.Uniform("uToLight"), 1, glm::value_ptr(toLight));
        const glm::vec3 sun = light.colour * std::max(light.intensity, 0.0f);
        glUniform3fv(p.Uniform("uLightColour"), 1, glm::value_ptr(sun));
        glUniform3fv(p.Uniform("uAmbientSky"), 1, glm::value_ptr(light.ambient));
        const glm::vec3 ground = light.ambient * glm::vec3(0.62f, 0.56f, 0.52f);
        glUniform3fv(p.Uniform("uAmbientGround"), 1, glm::value_ptr(ground));
        glUniform3fv(p.Uniform("uEye"), 1, glm::value_ptr(frame.camera.position));
        glUniform1i(p.Uniform("uShadowMap"), 0);
    }

    void DrawMeshes(const RenderFrame& frame, bool blendedGroups) {
        const bool any = std::any_of(groups.begin(), groups.end(), [&](const DrawGroup& g) { return g.blended == blendedGroups; });
        if (!any) return;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);  // the flip to the stored rows turns every triangle over
        if (blendedGroups) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        // The checkered board has a program of its own: a software driver would run the checker's
        // filter on every pixel of every shape too.
        MeshProgramsInUse inUse;
        for (const DrawGroup& g : groups) {
            if (g.blended != blendedGroups) continue;
            if (boardPictures && !g.blended && KeptInPictures(g.mesh)) continue;  // copied from its picture
            UseMaterial(g.material, frame, inUse);
            const GpuMesh& mesh = *(g.small ? smallMeshes : meshes)[static_cast<std::size_t>(g.mesh)];
            if (mesh.DoubleSided()) glDisable(GL_CULL_FACE); else glEnable(GL_CULL_FACE);
            Count(mesh.DrawInstanced(instanceBuffer.id, g.first, g.count));
            stats.instances += g.count;
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
    }

    // Which of the two mesh programs a pass has set up for the frame, and which one is in use.
    struct MeshProgramsInUse {
        bool checkerReady = false, plainReady = false;
        const GlProgram* current = nullptr;
    };

    // Makes current the program that draws material `index` (-1: plain), the checkered board's or
    // the plain one, sets it up for the frame the first time a pass uses it, and gives it the
    // material.
    const GlProgram& UseMaterial(int index, const RenderFrame& frame, MeshProgramsInUse& inUse) {
        static const Material plain = [] { Material m; m.name = "plain"; return m; }();
        const Material& m = index >= 0 ? materials[static_cast<std::size_t>(index)] : plain;
        const bool checker = m.kind == Material::Checker;
        const GlProgram& p = checker ? checkerProgram : meshProgram;
        bool& ready = checker ? inUse.checkerReady : inUse.plainReady;
        if (!ready) UseMeshProgram(p, frame), ready = true;
        else if (inUse.current != &p) p.Use();
        inUse.current = &p;
        SetMaterial(p, m, checker);
        return p;
    }

    // The board and its frame are drawn from kept pictures while they stand (see
    // PrepareBoardPictures).
    bool KeptInPictures(int mesh) const { return mesh == boardMesh || mesh == wallMesh; }

    // The board, its checker filtered and lit by the sun, and its frame cost the software driver
    // more per pixel than the shapes, and they stay put: only the moving shapes' shadows on them
    // change. While the camera, the sun, the screen's size, the board and frame and the fixed
    // casters' map stay as they were, they are kept in three pictures: as drawn with the fixed
    // casters' shadows (with the sky around), all lit, and all in shade. A frame copies the first
    // with its depth, and draws them again only in the tiles of the screen the moving shapes'
    // shadows can reach, mixing the other two by the sun's map: the same colours where the sun's
    // map reads all lit or all shaded, within two steps of 255 on the rims of shadows. The
    // pictures are made on the second frame of a view, so that a turning camera pays nothing
    // for them: a frame that draws no scene (`still`, nothing moved) makes them, or else the
    // next one drawn. False when the board and frame are drawn as before this frame.
    bool PrepareBoardPictures(const RenderFrame& frame, bool still = false) {
        if (sceneSamples > 0) return false;  // a picture cannot be copied into multisampled buffers
        BoardKey& now = boardNow;
        now.size = frame.target.framebufferSize;
        now.camera = frame.camera;
        now.light = frame.light;
        now.shadows = shadowsOn;
        now.sun = shadowsOn ? lightViewProjection : glm::mat4(1.0f);
        now.mapSide = shadowSize;
        // In the order the main pass draws them, the frame before the board.
        keptKeyed.clear();
        for (const Keyed& k : keyed)
            if (KeptInPictures(k.mesh) && !k.blended) keptKeyed.push_back(k);
        std::stable_sort(keptKeyed.begin(), keptKeyed.end(), [&](const Keyed& a, const Keyed& b) {
            if (a.mesh != b.mesh) return DrawRank(a.mesh) < DrawRank(b.mesh);
            if (a.small != b.small) return a.small;
            return a.material < b.material;
        });
        now.meshes.clear();
        for (const Keyed& k : keptKeyed) now.meshes.push_back(*k.draw);
        if (now.meshes.empty()) return false;
        if (shadowsOn) now.fixedCasters = fixedMap.casters; else now.fixedCasters.clear();
        const bool kept = boardPicturesValid && now == boardKept;
        if (!kept && !(now == boardSeen)) {
            std::swap(boardSeen, now);  // first frame of this view: drawn as they are
            return false;
        }
        if (still && kept) return true;
        boardInstances.clear();
        for (const Keyed& k : keptKeyed) boardInstances.push_back(MakeInstance(*k.draw));
        if (still) {
            boardInstanceBuffer.Upload(GL_ARRAY_BUFFER, boardInstances.data(), boardInstances.size() * sizeof(MeshInstance));
            DrawBoardPictures(frame);
            std::swap(boardKept, now);
            boardPicturesValid = true;
            return true;
        }
        stats.boardFromPictures = 1;
        if (shadowsOn) FindBoardShadowRects(frame); else boardShadowRects.clear();
        // Each kept mesh's outline's box on screen (x0, y0, x1, y1 in pixels, a pixel of margin).
        keptOutlines.clear();
        const glm::mat4 viewProjection = frame.camera.projection * frame.camera.view;
        for (const Keyed& k : keptKeyed) {
            glm::vec4 box(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::max());
            for (int c = 0; c < 8; ++c) {
                const glm::vec4 q = viewProjection * k.draw->model * glm::vec4(MeshBoxCorner(c), 1.0f);
                if (q.w <= 1e-4f) {  // reaches behind the eye: anywhere
                    box = glm::vec4(-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                                    std::numeric_limits<float>::max());
                    break;
                }
                const glm::vec2 px = (glm::vec2(q) / q.w * 0.5f + 0.5f) * glm::vec2(frame.target.framebufferSize);
                box = glm::vec4(glm::min(glm::vec2(box), px - 1.0f), glm::max(glm::vec2(box.z, box.w), px + 1.0f));
            }
            keptOutlines.push_back(box);
        }
        boardInstanceBuffer.Upload(GL_ARRAY_BUFFER, boardInstances.data(), boardInstances.size() * sizeof(MeshInstance));
        if (!kept) {
            DrawBoardPictures(frame);
            std::swap(boardKept, now);
            boardPicturesValid = true;
        }
        return true;
    }

    // The rects of the screen (x, y, width, height, in kBoardTile tiles' pixels) where the moving
    // casters' shadows can reach the board or its frame, into boardShadowRects: the outline of
    // each caster and of its shadow on the board's planes, every point of a shadow on the frame
    // lying between them.
    void FindBoardShadowRects(const RenderFrame& frame) {
        boardShadowRects.clear();
        const auto [first, count] = CasterInstances(fixedCasterGroups, shadowGroups.size());
        if (count == 0) return;
        const glm::ivec2 size = frame.target.framebufferSize;
        const glm::ivec2 tiles = (size + kBoardTile - 1) / kBoardTile;
        boardTiles.assign(static_cast<std::size_t>(tiles.x) * tiles.y, 0);
        const glm::mat4 viewProjection = frame.camera.projection * frame.camera.view;
        const glm::vec3 d = glm::normalize(frame.light.direction);
        // Shadows' rims reach past the casters' outlines by the bilinear lookup's texel and the
        // lookup's push off the surface (at most 3.75 texels), which slides sideways on a plane as
        // the sun leans (by at most twice as much again, for the planes taken below).
        const float reach = shadowTexelWorld * (2.0f + 3.75f * 3.0f);
        planes.clear();
        wallBoxes.clear();
        bool anywhere = false;  // a grazing sun, or no plane: shadows can fall anywhere
        for (const Keyed& k : keptKeyed) {
            if (k.mesh != boardMesh) {
                glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
                for (int c = 0; c < 8; ++c) {
                    const glm::vec3 p(k.draw->model * glm::vec4(MeshBoxCorner(c), 1.0f));
                    lo = glm::min(lo, p);
                    hi = glm::max(hi, p);
                }
                wallBoxes.push_back({lo, hi});
                continue;
            }
            const glm::vec3 normal = glm::normalize(glm::transpose(glm::inverse(glm::mat3(k.draw->model))) * glm::vec3(0.0f, 1.0f, 0.0f));
            const float facing = glm::dot(d, normal);
            if (std::abs(facing) < 0.45f) anywhere = true;  // steeper than 63 degrees off the normal
            planes.push_back({glm::vec3(k.draw->model[3]), normal, facing});
        }
        anywhere = anywhere || planes.empty();
        for (std::size_t i = 0; i < count && !anywhere; ++i) {
            const glm::mat4 caster = glm::make_mat4(instances[first + i].model);
            glm::vec2 a(std::numeric_limits<float>::max()), b(-std::numeric_limits<float>::max());
            auto add = [&](const glm::vec3& p) {
                const glm::vec4 q = viewProjection * glm::vec4(p, 1.0f);
                if (q.w <= 1e-4f) { anywhere = true; return; }
                const glm::vec2 px = (glm::vec2(q) / q.w * 0.5f + 0.5f) * glm::vec2(size);
                a = glm::min(a, px);
                b = glm::max(b, px);
            };
            // Its shadows on the board's planes; the room between it and them, where its shadow
            // can fall on a wall, only when a wall stands there.
            glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
            for (int c = 0; c < 8; ++c) {
                const glm::vec3 corner(caster * glm::vec4(MeshBoxCorner(c), 1.0f));
                for (int e = 0; e < 8; ++e) {
                    const glm::vec3 p = corner + reach * glm::vec3((e & 1) ? 1.0f : -1.0f, (e & 2) ? 1.0f : -1.0f, (e & 4) ? 1.0f : -1.0f);
                    lo = glm::min(lo, p);
                    hi = glm::max(hi, p);
                    for (const Plane& plane : planes) {
                        const glm::vec3 q = p + d * (glm::dot(plane.origin - p, plane.normal) / plane.facing);
                        add(q);
                        lo = glm::min(lo, q);
                        hi = glm::max(hi, q);
                    }
                }
            }
            const bool nearWall = std::any_of(wallBoxes.begin(), wallBoxes.end(), [&](const std::pair<glm::vec3, glm::vec3>& w) {
                return glm::all(glm::lessThanEqual(lo, w.second)) && glm::all(glm::lessThanEqual(w.first, hi));
            });
            if (nearWall)
                for (int c = 0; c < 8; ++c)
                    add(glm::vec3(caster * glm::vec4(MeshBoxCorner(c), 1.0f)) +
                        reach * glm::vec3((c & 1) ? 1.0f : -1.0f, (c & 2) ? 1.0f : -1.0f, (c & 4) ? 1.0f : -1.0f));
            if (anywhere) break;
            // A pixel of margin: the outline's pixels are the ones whose centres it holds.
            const glm::ivec2 t0 = glm::clamp(glm::ivec2(glm::floor((a - 1.0f) / static_cast<float>(kBoardTile))), glm::ivec2(0), tiles);
            const glm::ivec2 t1 = glm::clamp(glm::ivec2(glm::floor((b + 1.0f) / static_cast<float>(kBoardTile))) + 1, glm::ivec2(0), tiles);
            for (int y = t0.y; y < t1.y; ++y)
                for (int x = t0.x; x < t1.x; ++x) boardTiles[static_cast<std::size_t>(y) * tiles.x + x] = 1;
        }
        if (anywhere) {
            boardShadowRects.push_back({0, 0, size});
            return;
        }
        // Runs of marked tiles along each row, a run joined to the same run of the row before:
        // few rects, none overlapping.
        openRects.clear();
        for (int y = 0; y <= tiles.y; ++y) {
            rowRuns.clear();
            for (int x = 0; y < tiles.y && x < tiles.x;) {
                if (!boardTiles[static_cast<std::size_t>(y) * tiles.x + x]) { ++x; continue; }
                const int start = x;
                while (x < tiles.x && boardTiles[static_cast<std::size_t>(y) * tiles.x + x]) ++x;
                rowRuns.push_back({start, x});
            }
            std::size_t stillOpen = 0;
            for (const glm::ivec4& r : openRects) {  // x0, x1, y0 in tiles
                const auto same = std::find(rowRuns.begin(), rowRuns.end(), glm::ivec2(r.x, r.y));
                if (same != rowRuns.end()) {
                    openRects[stillOpen++] = r;
                    same->x = -1;  // taken
                } else {
                    const glm::ivec2 a = glm::ivec2(r.x, r.z) * kBoardTile, b = glm::min(glm::ivec2(r.y, y) * kBoardTile, size);
                    boardShadowRects.push_back({a, b - a});
                }
            }
            openRects.resize(stillOpen);
            for (const glm::ivec2& run : rowRuns)
                if (run.x >= 0) openRects.push_back({run.x, run.y, y, 0});
        }
    }

    // Sets a mesh program's material uniforms.
    static void SetMaterial(const GlProgram& p, const Material& m, bool checker) {
        glUniform4fv(p.Uniform("uColourA"), 1, glm::value_ptr(m.colour));
        if (checker) {
            glUniform4fv(p.Uniform("uColourB"), 1, glm::value_ptr(m.colour2));
            glUniform1f(p.Uniform("uTileSize"), std::max(m.tileSize, 1e-3f));
        }
        glUniform1f(p.Uniform("uShininess"), std::max(m.shininess, 1.0f));
        glUniform1f(p.Uniform("uSpecular"), m.specular);
    }

    // Draws `count` of the kept meshes from keptKeyed[first] on, all of them mesh `index` (small
    // or not); returns the triangles.
    int DrawKept(int index, bool small, int first, int count) {
        const GpuMesh& mesh = *(small ? smallMeshes : meshes)[static_cast<std::size_t>(index)];
        if (mesh.DoubleSided()) glDisable(GL_CULL_FACE); else glEnable(GL_CULL_FACE);
        return mesh.DrawInstanced(boardInstanceBuffer.id, first, count);
    }

    // Draws the three pictures (see PrepareBoardPictures) of keptKeyed, whose instances are
    // boardInstanceBuffer's.
    void DrawBoardPictures(const RenderFrame& frame) {
        ++stats.boardPictureDraws;
        const glm::ivec2 size = frame.target.framebufferSize;
        if (boardFbos[0] == 0) CreateBoardPictures(size);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, size.x, size.y);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // All lit, all in shade (a map nearer the sun than anything), then as the fixed casters
        // shade it, last so that its depth is the one kept.
        for (int picture : {1, 2, 0}) {
            if (picture > 0 && !shadowsOn) continue;  // no shadows to mix
            glBindFramebuffer(GL_FRAMEBUFFER, boardFbos[picture]);
            glClearColor(frame.camera.clearColour.r, frame.camera.clearColour.g, frame.camera.clearColour.b, 1.0f);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            if (picture == 0) DrawBackground(frame, true);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, picture == 0 ? fixedShadowTexture : nearestShadowTexture);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            glDisable(GL_BLEND);
            glCullFace(GL_BACK);
            glFrontFace(GL_CW);  // the flip to the stored rows turns every triangle over
            BoardDepthOffset(true);
            MeshProgramsInUse inUse;
            for (std::size_t i = 0; i < keptKeyed.size(); ++i) {
                const Keyed& k = keptKeyed[i];
                const GlProgram& p = UseMaterial(k.material, frame, inUse);
                glUniform1f(p.Uniform("uShadowsOn"), picture == 1 || !shadowsOn ? 0.0f : 1.0f);
                Count(DrawKept(k.mesh, k.small, static_cast<int>(i), 1));
            }
            BoardDepthOffset(false);
            glDisable(GL_CULL_FACE);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The board's kept depth lies two steps of the depth buffer behind the board: a mesh
    // touching it still wins where their depths tie, as when the board is drawn after the
    // meshes, and the board's shadowed parts, drawn the same way, find their pixels by equal
    // depth, not those of a mesh over them.
    static void BoardDepthOffset(bool on) {
        if (on) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(0.0f, 2.0f);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }

    void CreateBoardPictures(glm::ivec2 size) {
        glGenRenderbuffers(1, &boardDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, boardDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glGenFramebuffers(3, boardFbos);
        for (int i = 0; i < 3; ++i) {
            // Of the drawn scene's format, so that the copy is one of memory.
            boardPictures_[i] = PictureTexture(size, windowOrderPictures);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, boardFbos[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, boardPictures_[i], 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, boardDepth);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                throw std::runtime_error("the board's picture framebuffer is incomplete");
        }
        // One texel of depth nearer the sun than anything: every lookup in it reads shade.
        GLuint fbo = 0;
        glGenTextures(1, &nearestShadowTexture);
        glBindTexture(GL_TEXTURE_2D, nearestShadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, nearestShadowTexture, 0);
        glClearDepthf(0.0f);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepthf(1.0f);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
    }

    void DeleteBoardPictures() {
        if (boardFbos[0]) glDeleteFramebuffers(3, boardFbos);
        for (GLuint& t : boardPictures_)
            if (t) glDeleteTextures(1, &t), t = 0;
        if (boardDepth) glDeleteRenderbuffers(1, &boardDepth);
        if (nearestShadowTexture) glDeleteTextures(1, &nearestShadowTexture);
        boardFbos[0] = boardFbos[1] = boardFbos[2] = boardDepth = nearestShadowTexture = 0;
        boardPicturesValid = false;
    }

    // The board as the fixed casters shade it, with the sky around it, and its depth, into the
    // bound scene buffers over `stored` (x, y, width, height of the stored rows).
    void CopyBoardPicture(const glm::ivec4& stored) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, boardFbos[0]);
        glBlitFramebuffer(stored.x, stored.y, stored.x + stored.z, stored.y + stored.w, stored.x, stored.y, stored.x + stored.z,
                          stored.y + stored.w, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbos[0]);
    }

    // The parts of the board the moving shapes' shadows can reach, from its lit and shaded
    // pictures, where the meshes drawn over the copied board leave it seen. The whole board is
    // drawn through each part's scissor, so that its depth is the copied one to the bit.
    void DrawBoardShadows(const RenderFrame& frame, const glm::ivec4& stored) {
        if (!shadowsOn || boardShadowRects.empty()) return;
        UseMeshProgram(boardShadowsProgram, frame);
        glUniform1i(boardShadowsProgram.Uniform("uLitBoard"), 1);
        glUniform1i(boardShadowsProgram.Uniform("uShadedBoard"), 2);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, boardPictures_[1]);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, boardPictures_[2]);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_EQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glEnable(GL_SCISSOR_TEST);
        BoardDepthOffset(true);
        for (const glm::ivec4& screen : boardShadowRects) {
            const glm::ivec4 r = Stored(screen);
            const glm::ivec2 a = glm::max(glm::ivec2(r.x, r.y), glm::ivec2(stored.x, stored.y));
            const glm::ivec2 b = glm::min(glm::ivec2(r.x + r.z, r.y + r.w), glm::ivec2(stored.x + stored.z, stored.y + stored.w));
            if (a.x >= b.x || a.y >= b.y) continue;
            glScissor(a.x, a.y, b.x - a.x, b.y - a.y);
            // Runs of one mesh reaching the rect: a wall far from it is not set up again.
            auto reaches = [&](std::size_t i) {
                const glm::vec4& o = keptOutlines[i];
                return o.z >= static_cast<float>(screen.x) && o.x <= static_cast<float>(screen.x + screen.z) &&
                       o.w >= static_cast<float>(screen.y) && o.y <= static_cast<float>(screen.y + screen.w);
            };
            for (std::size_t i = 0; i < keptKeyed.size();) {
                if (!reaches(i)) { ++i; continue; }
                std::size_t end = i + 1;
                while (end < keptKeyed.size() && keptKeyed[end].mesh == keptKeyed[i].mesh && keptKeyed[end].small == keptKeyed[i].small &&
                       reaches(end))
                    ++end;
                Count(DrawKept(keptKeyed[i].mesh, keptKeyed[i].small, static_cast<int>(i), static_cast<int>(end - i)));
                i = end;
            }
        }
        BoardDepthOffset(false);
        glDisable(GL_CULL_FACE);
        glScissor(stored.x, stored.y, stored.z, stored.w);
        if (stored == glm::ivec4(0, 0, sceneSize)) glDisable(GL_SCISSOR_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
    }

    void DrawEffects(const RenderFrame& frame) {
        effectsBatch.Build(frame);
        const auto& idx = effectsBatch.Indices();
        if (idx.empty()) return;
        effectsVertices.Upload(GL_ARRAY_BUFFER, effectsBatch.Vertices().data(),
                               effectsBatch.Vertices().size() * sizeof(EffectVertex));
        glBindVertexArray(effectsVao);
        effectsIndices.Upload(GL_ELEMENT_ARRAY_BUFFER, idx.data(), idx.size() * sizeof(std::uint32_t));
        const glm::mat4 viewProjection = kStoredFromTop * frame.camera.projection * frame.camera.view;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, fontTexture);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        const std::size_t textStart = effectsBatch.TextStart();
        if (textStart > 0) {
            effectsProgram.Use();
            glUniformMatrix4fv(effectsProgram.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
            glEnable(GL_DEPTH_TEST);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(textStart), GL_UNSIGNED_INT, nullptr);
            Count(static_cast<int>(textStart / 3));
        }
        if (idx.size() > textStart) {
            // Floating scores must never hide behind a shape.
            effectsGlyphProgram.Use();
            glUniformMatrix4fv(effectsGlyphProgram.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
            glUniform1i(effectsGlyphProgram.Uniform("uFont"), 0);
            glDisable(GL_DEPTH_TEST);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(idx.size() - textStart), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(textStart * sizeof(std::uint32_t)));
            Count(static_cast<int>((idx.size() - textStart) / 3));
        }
        glDepthMask(GL_TRUE);
    }

    void DrawUi(const RenderFrame& frame) {
        const glm::vec2 uiSize = glm::max(frame.target.uiSize, glm::vec2(1.0f));
        const float pixelScale = static_cast<float>(frame.target.framebufferSize.x) / uiSize.x;
        uiBatch.Build(frame.ui, pixelScale);
        const glm::ivec2 size = frame.target.framebufferSize;
        const std::vector<UiVertex>& vertices = uiBatch.Vertices();
        const bool same = size == uiLayerSize && uiSize == keptUiSize && vertices.size() == keptUiVertices.size() &&
                          std::equal(vertices.begin(), vertices.end(), keptUiVertices.begin(), [](const UiVertex& a, const UiVertex& b) {
                              return std::memcmp(&a, &b, sizeof(UiVertex)) == 0;
                          });
        if (vertices.empty()) return;
        // The UI is drawn into a picture of its own, kept while its quads stay the same (between
        // launches, and while shapes roll, it does not change for many frames): a frame only
        // lays that picture over the tiles it covers, one cheap pass in place of every panel's,
        // shadow's, icon's and glyph's shading.
        if (!same) {
            keptUiVertices = vertices;
            keptUiSize = uiSize;
            uiLayerValid = false;
            SizeUiLayer(size);
        }
        if (!uiLayerValid) {
            glBindFramebuffer(GL_FRAMEBUFFER, uiLayerFbo);
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            DrawUiQuads(uiSize, pixelScale);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            CoverUiLayer(size, glm::vec2(size) / uiSize);
            uiLayerValid = true;
        }
        uiLayerProgram.Use();
        glUniform1i(uiLayerProgram.Uniform("uLayer"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, uiLayerTexture);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(uiLayerVao);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(uiLayerCorners.size()));
        Count(static_cast<int>(uiLayerCorners.size() / 3));
    }

    // The kept UI picture, premultiplied over nothing, of the framebuffer's size.
    void SizeUiLayer(glm::ivec2 size) {
        if (size == uiLayerSize) return;
        DeleteUiLayer();
        uiLayerSize = size;
        glGenTextures(1, &uiLayerTexture);
        glBindTexture(GL_TEXTURE_2D, uiLayerTexture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size.x, size.y);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &uiLayerFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, uiLayerFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, uiLayerTexture, 0);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) throw std::runtime_error("the UI's framebuffer is incomplete");
    }

    void DeleteUiLayer() {
        if (uiLayerFbo) glDeleteFramebuffers(1, &uiLayerFbo);
        if (uiLayerTexture) glDeleteTextures(1, &uiLayerTexture);
        uiLayerFbo = uiLayerTexture = 0;
        uiLayerSize = glm::ivec2(0);
        uiLayerValid = false;
    }

    // Where the kept UI picture can hold anything: the tiles its quads touch, as rects of whole
    // tiles in clip space, a run of tiles along a row grown down the rows below that have the
    // same run, so that no pixel is laid twice and few triangles are set up.
    void CoverUiLayer(glm::ivec2 size, glm::vec2 scale) {
        constexpr int kTile = 8;
        const glm::ivec2 tiles = (size + kTile - 1) / kTile;
        std::vector<std::uint8_t> touched(static_cast<std::size_t>(tiles.x) * tiles.y, 0);
        const std::vector<UiVertex>& vertices = uiBatch.Vertices();
        for (std::size_t q = 0; q + 3 < vertices.size(); q += 4) {
            glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
            for (std::size_t i = q; i < q + 4; ++i) {
                lo = glm::min(lo, vertices[i].position * scale);
                hi = glm::max(hi, vertices[i].position * scale);
            }
            // A pixel more each side: a pixel is drawn when its centre is inside.
            const glm::ivec2 a = glm::clamp(glm::ivec2(glm::floor(lo - 1.0f)) / kTile, glm::ivec2(0), tiles - 1);
            const glm::ivec2 b = glm::clamp(glm::ivec2(glm::ceil(hi + 1.0f)) / kTile, glm::ivec2(0), tiles - 1);
            if (hi.x < 0.0f || hi.y < 0.0f || lo.x > static_cast<float>(size.x) || lo.y > static_cast<float>(size.y)) continue;
            for (int y = a.y; y <= b.y; ++y)
                for (int x = a.x; x <= b.x; ++x) touched[static_cast<std::size_t>(y) * tiles.x + x] = 1;
        }
        std::vector<glm::ivec4> rects;  // first and past-last tile, x and y
        for (int y = 0; y < tiles.y; ++y)
            for (int x = 0; x < tiles.x;) {
                if (!touched[static_cast<std::size_t>(y) * tiles.x + x]) { ++x; continue; }
                int end = x;
                while (end < tiles.x && touched[static_cast<std::size_t>(y) * tiles.x + end]) ++end;
                const auto above = std::find_if(rects.begin(), rects.end(),
                                                [&](const glm::ivec4& r) { return r.x == x && r.z == end && r.w == y; });
                if (above != rects.end()) ++above->w;
                else rects.push_back({x, y, end, y + 1});
                x = end;
            }
        uiLayerCorners.clear();
        const glm::vec2 toClip = 2.0f / glm::vec2(size);
        for (const glm::ivec4& r : rects) {
            const glm::vec2 lo = glm::vec2(r.x * kTile, r.y * kTile) * toClip - 1.0f;
            const glm::vec2 hi = glm::min(glm::vec2(r.z * kTile, r.w * kTile), glm::vec2(size)) * toClip - 1.0f;
            for (const glm::vec2 c : {lo, glm::vec2(hi.x, lo.y), hi, lo, hi, glm::vec2(lo.x, hi.y)}) uiLayerCorners.push_back(c);
        }
        uiLayerVertices.Upload(GL_ARRAY_BUFFER, uiLayerCorners.data(), uiLayerCorners.size() * sizeof(glm::vec2));
    }

    // The batch's quads over the bound framebuffer.
    void DrawUiQuads(glm::vec2 uiSize, float pixelScale) {
        const auto& idx = uiBatch.Indices();
        uiVertices.Upload(GL_ARRAY_BUFFER, uiBatch.Vertices().data(), uiBatch.Vertices().size() * sizeof(UiVertex));
        glBindVertexArray(uiVao);
        uiIndices.Upload(GL_ELEMENT_ARRAY_BUFFER, idx.data(), idx.size() * sizeof(std::uint32_t));
        for (const GlProgram* p : {&uiShapeProgram, &uiFlatProgram, &uiIconProgram, &uiGlyphProgram}) {
            p->Use();
            glUniform2fv(p->Uniform("uUiSize"), 1, glm::value_ptr(uiSize));
            glUniform1f(p->Uniform("uPixelScale"), pixelScale);
            glUniform1i(p->Uniform("uIcons"), 0);
            glUniform1i(p->Uniform("uFont"), 1);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, iconTexture);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, fontTexture);
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Runs of quads of one kind, in the draws' order, each drawn with its kind's program.
        const std::vector<UiVertex>& vertices = uiBatch.Vertices();
        auto programOf = [&](std::size_t quad) -> const GlProgram* {
            const int mode = static_cast<int>(vertices[quad * 4].shape.x + 0.5f);
            switch (mode) {
                case UiBatch::kIcon: return &uiIconProgram;
                case UiBatch::kGlyph: return &uiGlyphProgram;
                case UiBatch::kFlat: return &uiFlatProgram;
                default: return &uiShapeProgram;
            }
        };
        const std::size_t quads = idx.size() / 6;
        for (std::size_t first = 0; first < quads;) {
            const GlProgram* program = programOf(first);
            std::size_t end = first + 1;
            while (end < quads && programOf(end) == program) ++end;
            program->Use();
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - first) * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(first * 6 * sizeof(std::uint32_t)));
            Count(static_cast<int>((end - first) * 2));
            first = end;
        }
    }

    // A rect of the screen (x, y, width, height, origin lower left) in the scene's pictures, whose
    // rows run from the top.
    glm::ivec4 Stored(const glm::ivec4& r) const { return {r.x, sceneSize.y - r.y - r.w, r.z, r.w}; }

    void Count(int triangles) {
        ++stats.drawCalls;
        stats.triangles += triangles;
    }

    // The 3D part of `frame` is the one the kept picture shows (meshes within a hair's breadth).
    bool SameSceneAsKept(const RenderFrame& frame) const {
        return sceneValid && frame.target.framebufferSize == kept.target.framebufferSize && frame.camera == kept.camera &&
               frame.light == kept.light && NearlySameMeshes(frame.meshes, kept.meshes) && frame.lines == kept.lines &&
               frame.particles == kept.particles && frame.texts3D == kept.texts3D;
    }

    // (Re)makes the scene's framebuffers for `size`: multisampled colour and depth to draw into,
    // and the single-sampled picture they resolve into.
    void SizeSceneTargets(glm::ivec2 size) {
        if (size == sceneSize) return;
        DeleteSceneTargets();
        sceneSize = size;
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        const int samples = std::clamp(msaaSamples, 0, std::max(maxSamples, 0));
        sceneSamples = edgeFilter ? 0 : samples;
        glGenRenderbuffers(2, sceneBuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneBuffers[0]);
        if (!edgeFilter) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneBuffers[1]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
        glGenFramebuffers(2, sceneFbos);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbos[0]);
        if (edgeFilter) {
            // The filter reads the drawn scene as a texture.
            sceneDrawn = PictureTexture(size, windowOrderPictures);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneDrawn, 0);
        } else {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneBuffers[0]);
        }
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneBuffers[1]);
        const GLenum drawn = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        // A multisampled picture resolves only into one of its own format.
        scenePicture = PictureTexture(size, windowOrderPictures && edgeFilter);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbos[1]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scenePicture, 0);
        // With the edge filter the effects are drawn into the picture itself, behind the meshes
        // the single-sampled depth holds.
        if (edgeFilter) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneBuffers[1]);
        const GLenum resolved = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (drawn != GL_FRAMEBUFFER_COMPLETE || resolved != GL_FRAMEBUFFER_COMPLETE) {
            if (windowOrderPictures) {
                // A driver that reads these textures but cannot draw into them: the usual order.
                windowOrderPictures = false;
                DeleteSceneTargets();
                return SizeSceneTargets(size);
            }
            throw std::runtime_error("the scene's framebuffers are incomplete");
        }
    }

    // A texture of one level for a picture of the scene, bound: in the window's byte order (blue
    // first) when `windowOrder`, so that the copy onto the window converts nothing.
    static GLuint PictureTexture(glm::ivec2 size, bool windowOrder) {
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        if (windowOrder) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, size.x, size.y, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        } else {
            glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size.x, size.y);
        }
        return tex;
    }

    void DeleteSceneTargets() {
        if (sceneFbos[0]) glDeleteFramebuffers(2, sceneFbos);
        if (sceneBuffers[0]) glDeleteRenderbuffers(2, sceneBuffers);
        if (scenePicture) glDeleteTextures(1, &scenePicture);
        if (sceneDrawn) glDeleteTextures(1, &sceneDrawn);
        sceneFbos[0] = sceneFbos[1] = sceneBuffers[0] = sceneBuffers[1] = scenePicture = sceneDrawn = 0;
        sceneSize = glm::ivec2(0);
        sceneValid = false;
        DeleteBoardPictures();
    }

    // The part of the screen a frame changed against the kept picture, as x, y, width, height in
    // pixels: where the meshes that moved (or changed colour) stood and stand, and, for casters,
    // the ground their shadows can reach. False when the whole scene must be drawn again: no
    // kept picture, another camera, sun or sun's view (every shadow shifts), other effects, or
    // meshes added or removed.
    bool ChangedRect(const RenderFrame& frame, const glm::mat4& sun, glm::ivec4& rect) const {
        if (!sceneValid || frame.target.framebufferSize != kept.target.framebufferSize || !(frame.camera == kept.camera) ||
            !(frame.light == kept.light) || sun != keptSun || frame.meshes.size() != kept.meshes.size() ||
            !(frame.lines == kept.lines) || !(frame.particles == kept.particles) || !(frame.texts3D == kept.texts3D))
            return false;
        const glm::vec3 d = glm::normalize(frame.light.direction);
        if (d.y > -0.05f) return false;  // a grazing sun throws shadows across the whole board
        auto corners = [](const glm::mat4& model, auto&& visit) {
            for (int c = 0; c < 8; ++c)
                visit(glm::vec3(model * glm::vec4(MeshBoxCorner(c), 1.0f)));
        };
        float ground = std::numeric_limits<float>::max();  // lowest point of any mesh: where shadows end
        for (const MeshDraw& m : frame.meshes) corners(m.model, [&](glm::vec3 p) { ground = std::min(ground, p.y); });
        const glm::mat4 viewProjection = frame.camera.projection * frame.camera.view;
        const glm::vec2 size(frame.target.framebufferSize);
        glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        bool any = false, behind = false;
        auto add = [&](glm::vec3 p) {
            const glm::vec4 clip = viewProjection * glm::vec4(p, 1.0f);
            if (clip.w <= 1e-4f) { behind = true; return; }
            const glm::vec2 px = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * size;
            lo = glm::min(lo, px);
            hi = glm::max(hi, px);
        };
        for (std::size_t i = 0; i < frame.meshes.size(); ++i) {
            const MeshDraw &now = frame.meshes[i], &was = kept.meshes[i];
            if (NearlySameMeshes(frame.meshes, kept.meshes, i)) continue;
            any = true;
            for (const MeshDraw* m : {&now, &was}) {
                const bool casts = now.castShadow || was.castShadow;
                corners(m->model, [&](glm::vec3 p) {
                    add(p);
                    if (casts) add(p + d * ((ground - p.y) / d.y));
                });
            }
        }
        if (!any || behind) return any ? false : (rect = glm::ivec4(0), true);
        // Two pixels of margin for the edges' samples and the shadows' soft rims, and five more
        // for the edge filter, which blends a pixel with others up to four and a half away.
        // (Which tiles the filter visits may change outside this rect when a mesh moves, but
        // every edge lies in the tiles of the mesh or shadow that makes it, and the filter
        // leaves a pixel with no edge near it as it is.)
        const float margin = edgeFilter ? 7.0f : 2.0f;
        const glm::vec2 from = lo - margin, to = hi + margin;
        const glm::ivec2 a = glm::clamp(glm::ivec2(glm::floor(from)), glm::ivec2(0), frame.target.framebufferSize);
        const glm::ivec2 b = glm::clamp(glm::ivec2(glm::ceil(to)), glm::ivec2(0), frame.target.framebufferSize);
        rect = glm::ivec4(a, b - a);
        // Most of the screen: drawing it all costs no more and keeps no seams to think about.
        return static_cast<float>(rect.z) * static_cast<float>(rect.w) < 0.6f * size.x * size.y;
    }

    // Draws the scene into its multisampled buffers and resolves them into the kept picture:
    // all of it, or only `part` (x, y, width, height) when the rest of the picture still holds.
    // The sun's maps are sized for a screen `screenWidth` pixels wide.
    void DrawScene(const RenderFrame& frame, int screenWidth) {
        // Made with the first scene drawn: making them costs the software driver about 3 ms,
        // which the first frame of a start (the welcome panel, hiding the scene) need not wait for.
        SizeShadowMaps(screenWidth);
        PrepareInstances(frame);
        const glm::mat4 sun = frame.light.shadows && !shadowGroups.empty()
                                  ? FitLightViewProjection(frame.meshes, frame.light.direction, shadowSize, shadowTexelWorld)
                                  : glm::mat4(1.0f);
        glm::ivec4 part(0);
        const bool partial = ChangedRect(frame, sun, part);
        if (partial && (part.z <= 0 || part.w <= 0)) return;  // nothing visible changed
        const glm::ivec2 size = frame.target.framebufferSize;
        if (partial) KeepInstancesReaching(frame.camera.projection * frame.camera.view, glm::vec2(size), part);
        instanceBuffer.Upload(GL_ARRAY_BUFFER, instances.data(), instances.size() * sizeof(MeshInstance));
        DrawShadowPass(frame);
        boardPictures = PrepareBoardPictures(frame);
        if (!partial) part = glm::ivec4(0, 0, size);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbos[0]);
        glViewport(0, 0, size.x, size.y);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        const glm::ivec4 stored = Stored(part);
        if (partial) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(stored.x, stored.y, stored.z, stored.w);
        }
        if (boardPictures) {
            CopyBoardPicture(stored);
        } else {
            Clear(frame);
            DrawBackground(frame, true);
        }
        DrawMeshes(frame, false);
        if (boardPictures) DrawBoardShadows(frame, stored);
        DrawMeshes(frame, true);
        if (!edgeFilter) DrawEffects(frame);
        // The drawn part goes into the kept picture as it is (its samples resolved when
        // multisampled); the edge filter then smooths its edges into it over the rects where
        // meshes can make them, reading the pixels around, which still hold what the picture
        // shows. The effects (aim lines, particles, floating scores) smooth their own edges, so
        // they go on after it: the filter would only blur them.
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbos[0]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFbos[1]);
        glBlitFramebuffer(stored.x, stored.y, stored.x + stored.z, stored.y + stored.w, stored.x, stored.y,
                          stored.x + stored.z, stored.y + stored.w, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (edgeFilter) {
            glBindFramebuffer(GL_FRAMEBUFFER, sceneFbos[1]);
            if (partial) glEnable(GL_SCISSOR_TEST);
            DrawEdgeFilter(frame);
            DrawEffects(frame);
            glDisable(GL_SCISSOR_TEST);
        }
        stats.sceneDraws = 1;
        stats.scenePixels = part.z * part.w;
        if (partial) {
            // Only the meshes that moved are kept anew: the others are still compared with the
            // transform the rest of the picture shows.
            for (std::size_t i = 0; i < frame.meshes.size(); ++i)
                if (!NearlySameMeshes(frame.meshes, kept.meshes, i)) kept.meshes[i] = frame.meshes[i];
            return;
        }
        sceneValid = true;
        keptSun = sun;
        kept.target = frame.target;
        kept.camera = frame.camera;
        kept.light = frame.light;
        kept.meshes = frame.meshes;
        kept.lines = frame.lines;
        kept.particles = frame.particles;
        kept.texts3D = frame.texts3D;
    }

    // Smooths the scene's edges from the drawn picture into the kept one, over the rects around
    // this frame's meshes and their shadows on the board: compact meshes anywhere on their
    // outline's box, boxes and planes (the frame and the board, large on screen) only along their
    // edges.
    void DrawEdgeFilter(const RenderFrame& frame) {
        const glm::ivec2 size = frame.target.framebufferSize;
        const glm::mat4 viewProjection = frame.camera.projection * frame.camera.view;
        // Shadows end on the lowest point of any mesh (the board), and their rims are sharp
        // enough there to show steps.
        float ground = std::numeric_limits<float>::max();
        for (const Keyed& k : keyed)
            for (int c = 0; c < 8; ++c)
                ground = std::min(ground, (k.draw->model * glm::vec4(MeshBoxCorner(c), 1.0f)).y);
        auto casts = [&](const Keyed& k) { return shadowsOn && k.draw->castShadow && k.draw->colour.a >= 0.5f; };
        // The board and its frame mark the same tiles, along their many edges and the bands their
        // shadows sweep, until the screen, the camera, the sun or they themselves move: their
        // marks are kept from the frame that made them, and only the shapes' are made anew.
        fixedEdgesKey.clear();
        auto put = [&](const float* values, int n) { fixedEdgesKey.insert(fixedEdgesKey.end(), values, values + n); };
        const glm::vec2 sizeAsFloats(size);
        put(glm::value_ptr(sizeAsFloats), 2);
        put(glm::value_ptr(viewProjection), 16);
        put(glm::value_ptr(frame.light.direction), 3);
        fixedEdgesKey.push_back(ground);
        for (const Keyed& k : keyed) {
            if (!FixedCaster(k.mesh)) continue;
            put(glm::value_ptr(k.draw->model), 16);
            fixedEdgesKey.push_back(casts(k) ? 1.0f : 0.0f);
        }
        if (fixedEdgesKey == keptFixedEdgesKey) {
            edgeTiles.BeginFromKept();
        } else {
            edgeTiles.Begin(size, viewProjection);
            for (const Keyed& k : keyed) {
                if (!FixedCaster(k.mesh)) continue;
                edgeTiles.AddBoxEdges(k.draw->model);
                if (casts(k)) edgeTiles.AddShadow(k.draw->model, frame.light.direction, ground, true);
            }
            edgeTiles.Keep();
            keptFixedEdgesKey = fixedEdgesKey;
        }
        for (const Keyed& k : keyed) {
            if (FixedCaster(k.mesh)) continue;
            edgeTiles.AddSolid(k.draw->model);
            if (casts(k)) edgeTiles.AddShadow(k.draw->model, frame.light.direction, ground, false);
        }
        edgeCorners.clear();
        const glm::vec2 toClip = 2.0f / glm::vec2(size);
        // The rects stay a pixel inside the screen, so that every pixel the filter reads around
        // one it smooths is in the picture and the shader clamps none of its nine reads; the
        // outermost rows and columns, at the screen's border, keep their pixels.
        const glm::ivec2 inLo(1), inHi = glm::max(size - 1, inLo);
        for (const glm::ivec4& screen : edgeTiles.Rects()) {
            const glm::ivec4 s = Stored(screen);
            const glm::ivec2 a = glm::clamp(glm::ivec2(s.x, s.y), inLo, inHi), b = glm::clamp(glm::ivec2(s.x + s.z, s.y + s.w), inLo, inHi);
            if (b.x <= a.x || b.y <= a.y) continue;
            const glm::vec2 lo = glm::vec2(a) * toClip - 1.0f, hi = glm::vec2(b) * toClip - 1.0f;
            for (const glm::vec2 c : {lo, glm::vec2(hi.x, lo.y), hi, lo, hi, glm::vec2(lo.x, hi.y)}) edgeCorners.push_back(c);
        }
        stats.edgePixels = 0;
        for (const glm::ivec4& r : edgeTiles.Rects()) stats.edgePixels += r.z * r.w;
        if (edgeCorners.empty()) return;
        edgeVertices.Upload(GL_ARRAY_BUFFER, edgeCorners.data(), edgeCorners.size() * sizeof(glm::vec2));
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        edgeProgram.Use();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sceneDrawn);
        glUniform1i(edgeProgram.Uniform("uScene"), 0);
        glUniform2f(edgeProgram.Uniform("uTexel"), 1.0f / static_cast<float>(size.x), 1.0f / static_cast<float>(size.y));
        glBindVertexArray(edgeVao);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(edgeCorners.size()));
        Count(static_cast<int>(edgeCorners.size() / 3));
        glDepthMask(GL_TRUE);
    }

    void Render(const RenderFrame& frame) {
        stats = {};
        // A minimised window has no pixels to draw into.
        if (frame.target.framebufferSize.x <= 0 || frame.target.framebufferSize.y <= 0) return;
        const glm::ivec2 size = frame.target.framebufferSize;
        if (frame.meshes.empty() && frame.lines.empty() && frame.particles.empty() && frame.texts3D.empty()) {
            // Only the sky behind the UI (the splash, menus over no board): it has no edges to
            // smooth, so it is drawn straight onto the framebuffer.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, size.x, size.y);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            Clear(frame);
            DrawBackground(frame, false);
        } else if (UiHidesScene(frame)) {
            // A panel over the whole screen (the welcome panel) hides the scene: only the UI is
            // drawn. On the second and third such frames the scene is drawn once, unseen, so that
            // the driver's first use of the scene's programs is over before the panel goes away.
            if (!scenePrepared && hiddenFrames++ > 0) PrepareScene(frame);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, size.x, size.y);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthMask(GL_TRUE);
            glClearColor(frame.camera.clearColour.r, frame.camera.clearColour.g, frame.camera.clearColour.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            SizeSceneTargets(size);
            scenePrepared = true;
            // Between launches nothing in the scene moves: only the UI over it changes. Such a
            // frame makes the board's pictures when the view has stood for a frame.
            if (!SameSceneAsKept(frame)) DrawScene(frame, size.x);
            else PrepareInstances(frame), PrepareBoardPictures(frame, true);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbos[1]);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, size.y, size.x, 0, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, size.x, size.y);
        }
        // The UI's edges are smoothed by its own distance fields: it needs no samples.
        DrawUi(frame);
        glBindVertexArray(0);
    }

    // The software driver builds the shading code of each program and pipeline state on the
    // first draw that uses them, the scene's costing more than a whole frame of drawing. The
    // frame's scene drawn once into a picture of a few pixels builds them at a fraction of a
    // full scene's fill; the next full drawing finds them ready (and the shadow map drawn). The
    // copy of the picture onto the window has shading code of its own, built on the next frame
    // so that no one frame pays for both.
    void PrepareScene(const RenderFrame& frame) {
        constexpr int kSide = 8;
        stats.scenePrepared = 1;
        if (!preparedPicture) {
            RenderFrame unseen;
            unseen.target.framebufferSize = glm::ivec2(kSide);
            unseen.target.uiSize = frame.target.uiSize;
            unseen.camera = frame.camera;
            unseen.light = frame.light;
            unseen.meshes = frame.meshes;
            unseen.lines = frame.lines;
            unseen.particles = frame.particles;
            unseen.texts3D = frame.texts3D;
            SizeSceneTargets(unseen.target.framebufferSize);
            DrawScene(unseen, frame.target.framebufferSize.x);  // the maps the next frames need
            // Seen a second time, the scene's board and frame go into their pictures, and the
            // shadows drawn over those have their shading code built too.
            sceneValid = false;
            DrawScene(unseen, frame.target.framebufferSize.x);
            stats.sceneDraws = 0;
            stats.scenePixels = 0;
            stats.boardFromPictures = stats.boardPictureDraws = 0;
            preparedPicture = true;
            return;
        }
        // Onto the window, where the frame's clear covers it.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbos[1]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, kSide, kSide, 0, 0, 0, kSide, kSide, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        scenePrepared = true;
    }

    std::unique_ptr<RendererAssets> assets;              // never null
    Font& font;                                          // assets->font
    IconAtlas& icons;                                    // assets->icons
    UiBatch uiBatch;
    EffectsBatch effectsBatch;
    GlProgram meshProgram, checkerProgram, shadowProgram, backgroundProgram, effectsProgram, effectsGlyphProgram;
    GlProgram uiShapeProgram, uiFlatProgram, uiIconProgram, uiGlyphProgram;  // by UiBatch::Mode: rects and shadows, their flat insides, icons, glyphs
    GlProgram uiLayerProgram;                            // lays the kept UI picture over the frame
    std::vector<UiVertex> keptUiVertices;                // the last frame's UI quads
    glm::vec2 keptUiSize{0.0f};                          // and the UI space they were laid out in
    glm::ivec2 uiLayerSize{0};                           // of uiLayerTexture, 0 = none yet
    GLuint uiLayerTexture = 0, uiLayerFbo = 0;           // the kept UI picture, premultiplied, owned
    bool uiLayerValid = false;                           // uiLayerTexture shows keptUiVertices
    std::vector<glm::vec2> uiLayerCorners;               // the rects it is laid over, clip space
    StreamBuffer uiLayerVertices;                        // uiLayerCorners on the GPU
    GLuint uiLayerVao = 0;                               // owned
    GlProgram edgeProgram;
    GlProgram boardShadowsProgram;                       // the board's shadowed parts from its pictures
    std::vector<std::unique_ptr<GpuMesh>> meshes;        // ProceduralMeshNames() order
    std::vector<std::unique_ptr<GpuMesh>> smallMeshes;   // the same with fewer segments, for shapes small on screen
    std::vector<std::unique_ptr<GpuMesh>> shadowMeshes;  // the coarse casters, same order
    std::unordered_map<std::string, int> meshIndex;      // name -> index into meshes
    std::vector<Material> materials;                     // registered, never shrinks
    std::unordered_map<std::string, int> materialIndex;  // name -> index into materials
    GLuint fontTexture = 0, iconTexture = 0;             // atlases, owned
    int shadowLimit;                                     // most texels per side of the shadow maps
    int shadowSize = 0;                                  // texels per side of the shadow maps, 0 = none yet
    GLuint shadowTexture = 0, shadowFbo = 0;             // the sun's depth map the main pass reads, owned
    GLuint fixedShadowTexture = 0, fixedShadowFbo = 0;   // the same of the fixed casters only, owned
    GLuint effectsVao = 0, uiVao = 0;                    // owned
    StreamBuffer instanceBuffer, effectsVertices, effectsIndices, uiVertices, uiIndices;
    std::vector<DrawGroup> groups;                       // this frame's main-pass groups
    std::vector<DrawGroup> shadowGroups;                 // this frame's caster groups
    std::vector<MeshInstance> instances;                 // both group lists index into this
    struct Keyed { int mesh, material; bool blended; const MeshDraw* draw; bool small; };
    std::vector<Keyed> keyed;                            // this frame's drawable meshes, kept for its capacity
    int boardMesh = -1, wallMesh = -1, quadMesh = -1;    // "Plane", "Box" and "Quad" in meshes
    EdgeTiles edgeTiles;                                 // where this frame's edges can be
    std::vector<float> fixedEdgesKey, keptFixedEdgesKey;  // what the board's and frame's marks depend on: this frame's, and the kept marks'
    std::vector<glm::vec2> edgeCorners;                  // their rects as triangles, kept for its capacity
    StreamBuffer edgeVertices;                           // edgeCorners on the GPU
    std::vector<glm::vec2> backgroundCorners;            // the gradient's triangles, clip space, kept for its capacity
    StreamBuffer backgroundVertices;                     // backgroundCorners on the GPU
    GLuint backgroundVao = 0;                            // owned
    GLuint edgeVao = 0;                                  // owned
    std::size_t fixedCasterGroups = 0;                   // the leading groups of shadowGroups: FixedCaster meshes
    KeptCasters fixedMap;                                // what fixedShadowTexture holds
    KeptCasters shadowMap;                               // the other casters shadowTexture holds over it
    glm::mat4 lightViewProjection{1.0f};                 // this frame's sun view
    float shadowTexelWorld = 0.0f;                       // world size of a shadow texel
    bool shadowsOn = false;                              // the shadow map holds this frame's casters
    RenderStats stats;                                   // of the last Render
    int msaaSamples;                                     // asked-for samples of the scene's edges
    bool edgeFilter;                                     // one sample, edges smoothed by edgeProgram
    bool windowOrderPictures;                            // the scene's pictures are stored blue first
    GLuint sceneDrawn = 0;                               // the scene as drawn, read by the edge filter, owned
    glm::ivec2 sceneSize{0};                             // size of the scene's framebuffers, 0 = none yet
    GLuint sceneBuffers[2] = {0, 0};                     // multisampled colour and depth, owned
    GLuint sceneFbos[2] = {0, 0};                        // drawn into (the buffers), resolved into (the picture)
    GLuint scenePicture = 0;                             // the resolved scene, owned
    bool sceneValid = false;                             // scenePicture shows `kept`
    bool scenePrepared = false;                          // the scene's programs have drawn once
    bool preparedPicture = false;                        // PrepareScene has drawn its small picture
    int hiddenFrames = 0;                                // frames whose UI hid a scene not yet prepared
    RenderFrame kept;                                    // the 3D part of the frame scenePicture shows (no UI)
    glm::mat4 keptSun{1.0f};                             // the sun's view its shadows were drawn with
    int sceneSamples = 0;                                // samples of the scene's drawn buffers
    bool boardPictures = false;                          // this frame's board comes from its pictures
    bool boardPicturesValid = false;                     // the pictures show boardKept
    BoardKey boardKept, boardSeen, boardNow;             // what they show, the last view seen, this frame's
    GLuint boardFbos[3] = {0, 0, 0};                     // as the fixed casters shade it, lit, in shade; owned
    GLuint boardPictures_[3] = {0, 0, 0};                // their colour, owned
    GLuint boardDepth = 0;                               // their depth, owned
    GLuint nearestShadowTexture = 0;                     // a sun's map that shades everything, owned
    StreamBuffer boardInstanceBuffer;                    // the boards
    std::vector<MeshInstance> boardInstances;            // boardInstanceBuffer's contents
    std::vector<glm::ivec4> boardShadowRects;            // where moving shadows can reach them, screen pixels
    std::vector<std::uint8_t> boardTiles;                // tiles of the screen such a shadow may reach
    std::vector<Keyed> keptKeyed;                        // this frame's meshes kept in the pictures, drawing order
    std::vector<glm::vec4> keptOutlines;                 // their boxes on screen, pixels (x0, y0, x1, y1)
    struct Plane { glm::vec3 origin, normal; float facing; };
    std::vector<Plane> planes;                           // the board's planes, for the shadows on them
    std::vector<std::pair<glm::vec3, glm::vec3>> wallBoxes;  // the walls' boxes in the world, for those on them
    std::vector<glm::ivec2> rowRuns;                     // runs of such tiles in a row
    std::vector<glm::ivec4> openRects;                   // rects of cells still growing
};

RendererAssets::RendererAssets(const RendererOptions& options)
    : font(options.fonts, options.baked),
      icons(options.baked),
      fontLevels(MipLevels(font.AtlasPixels(), font.AtlasWidth(), font.AtlasHeight(), 1)),
      iconLevels(MipLevels(icons.Pixels(), icons.Width(), icons.Height(), 4)) {}

Renderer::Renderer(const RendererOptions& options, std::unique_ptr<RendererAssets> assets)
    : impl_(std::make_unique<Impl>(options, std::move(assets))) {}
Renderer::~Renderer() = default;

void Renderer::RegisterMaterial(const Material& material) { impl_->Register(material); }

const Material* Renderer::FindMaterial(std::string_view name) const {
    const auto it = impl_->materialIndex.find(std::string(name));
    return it == impl_->materialIndex.end() ? nullptr : &impl_->materials[static_cast<std::size_t>(it->second)];
}

const std::vector<std::string>& Renderer::BuiltInMaterialNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Material& m : BuiltInMaterials()) n.push_back(m.name);
        return n;
    }();
    return names;
}

void Renderer::Render(const RenderFrame& frame) { impl_->Render(frame); }
const Font& Renderer::GetFont() const { return impl_->font; }
const IconAtlas& Renderer::Icons() const { return impl_->icons; }

float Renderer::MeasureTextWidth(const std::string& text, float size, bool bold) const {
    return polyx::MeasureTextWidth(impl_->font, text, size, bold ? FontFace::Bold : FontFace::Regular);
}

TextExtent Renderer::MeasureText(const std::vector<TextRun>& runs, bool bold) const {
    return polyx::MeasureText(impl_->font, runs, bold ? FontFace::Bold : FontFace::Regular);
}

RenderStats Renderer::LastStats() const { return impl_->stats; }

}  // namespace polyx
