// One rendered play-field frame at 540 x 960 with the scene's edges smoothed, as the game's window
// draws it: the board, its frame, 0 to 120 shapes of the six kinds with shadows, aim lines, a burst,
// floating scores and the in-game UI. glFinish closes each frame so the time is the GPU's
// (llvmpipe's) work, not just the submission; process_cpu_ms is the CPU of every thread of the
// process per frame (the software driver shades on its own threads), the figure the goal is set
// in (MSAA=4 in the environment measures 4x multisampling in place of the edge filter, MSAA=0 no
// smoothing at all).
// "Still" frames repeat one layout (nothing in the scene moves, as between launches: the kept
// picture of the scene is copied and only the UI drawn);
// "Launch" frames move three shapes a little each frame (a launched shape and two it hits);
// "Moving" frames move every shape; "Turning" frames turn the camera a little about the board (as
// while a level swings into view), so the whole scene is drawn again every frame. Needs a DISPLAY
// (run it under xvfb-run).

#include "platform/render/camera_math.h"
#include "platform/render/renderer.h"
#include "platform/window/window.h"
#include "support/goal.h"
#include "support/process_cpu.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace polyx;

RenderFrame BusyFrame(glm::ivec2 size, int shapes, bool shadows) {
    RenderFrame f;
    f.target.framebufferSize = size;
    f.target.uiSize = glm::vec2(size);
    f.camera = MakeBoardCamera(glm::vec2(size));
    f.light.shadows = shadows;
    f.meshes.push_back({"Plane", glm::scale(glm::mat4(1.0f), glm::vec3(10.0f, 1.0f, 14.0f)), "CheckerBrown", glm::vec4(1.0f), false});
    const glm::vec3 walls[4][2] = {{{0, 0.3f, -7.2f}, {10.8f, 0.6f, 0.4f}}, {{0, 0.3f, 7.2f}, {10.8f, 0.6f, 0.4f}},
                                   {{-5.2f, 0.3f, 0}, {0.4f, 0.6f, 14.0f}}, {{5.2f, 0.3f, 0}, {0.4f, 0.6f, 14.0f}}};
    for (const auto& w : walls)
        f.meshes.push_back({"Box", glm::scale(glm::translate(glm::mat4(1.0f), w[0]), w[1]), "Frame", glm::vec4(1.0f), true});
    const char* kinds[6] = {"Cube", "Cone", "Sphere", "Cylinder", "Capsule", "Diamond"};
    for (int i = 0; i < shapes; ++i) {
        const float x = -4.4f + 0.8f * static_cast<float>(i % 12);
        const float z = -6.3f + 1.3f * static_cast<float>(i / 12);
        glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.5f, z));
        m = glm::rotate(m, 0.37f * static_cast<float>(i), glm::vec3(0, 1, 0));
        m = glm::scale(m, glm::vec3(0.7f));
        f.meshes.push_back({kinds[i % 6], m, std::string("Shape") + kinds[i % 6], glm::vec4(1.0f), true});
    }
    for (int i = 0; i < 3; ++i)
        f.lines.push_back({{-3.0f + 3.0f * i, 0.5f, 2.0f}, {-2.0f + 3.0f * i, 0.5f, 5.0f}, {1, 0.92f, 0.02f, 1}, {1, 0, 0, 1}, 0.18f});
    for (int i = 0; i < 40; ++i)
        f.particles.push_back({{std::cos(i * 0.5f) * 1.5f, 1.0f + 0.02f * i, std::sin(i * 0.5f) * 1.5f}, 0.25f, {1, 0.6f, 0.1f, 0.8f}});
    for (int i = 0; i < 4; ++i)
        f.texts3D.push_back({"+" + std::to_string(40 * (i + 1)), glm::translate(glm::mat4(1.0f), glm::vec3(-3.0f + 2.0f * i, 2.0f, 0.0f)), 0.7f});
    UiDraw panel;
    panel.rect = glm::vec4(16.0f, size.y - 140.0f, size.x - 32.0f, 124.0f);
    panel.cornerRadius = 26.0f;
    panel.shadow = 10.0f;
    panel.colour = glm::vec4(1.0f, 1.0f, 1.0f, 0.92f);
    f.ui.push_back(panel);
    UiDraw text;
    text.kind = UiDraw::Text;
    text.rect = panel.rect;
    text.colour = glm::vec4(0.2f, 0.27f, 0.4f, 1.0f);
    text.runs = {{"LEVEL 12\n", 40.0f}, {"HISCORE: 0\nGAME SCORE: 431", 22.0f}};
    f.ui.push_back(text);
    for (int i = 0; i < 6; ++i) {
        UiDraw icon;
        icon.kind = UiDraw::Image;
        icon.sprite = std::string("kind_") + (i == 0 ? "cube" : i == 1 ? "cone" : i == 2 ? "sphere" : i == 3 ? "cylinder" : i == 4 ? "capsule" : "diamond");
        icon.rect = glm::vec4(20.0f + 86.0f * i, 120.0f, 56.0f, 56.0f);
        f.ui.push_back(icon);
    }
    UiDraw pause;
    pause.kind = UiDraw::Button;
    pause.rect = glm::vec4(20.0f, 20.0f, 90.0f, 80.0f);
    pause.sprite = "pause";
    pause.cornerRadius = 22.0f;
    pause.colour = glm::vec4(0.35f, 0.6f, 0.95f, 1.0f);
    f.ui.push_back(pause);
    return f;
}

struct Context {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
};

Context& Gl() {
    static Context context = [] {
        Context c;
        WindowOptions options;
        options.vsync = false;

        c.window = std::make_unique<Window>(options);
        RendererOptions ro;
        if (const char* samples = std::getenv("MSAA")) ro.edgeFilter = false, ro.msaaSamples = std::atoi(samples);
        c.renderer = std::make_unique<Renderer>(ro);
        std::fprintf(stderr, "GL: %s, scene edges: %s\n", c.window->GlDescription().c_str(),
                     ro.edgeFilter ? "edge filter" : ("MSAA x" + std::to_string(ro.msaaSamples)).c_str());
        return c;
    }();
    return context;
}

// How many shapes move each frame: none, a launched shape and the two it hits, or all of them; or
// the camera turns and nothing else moves.
enum class Motion { Still, Launch, All, Camera };

void RenderFrameBench(benchmark::State& state, bool shadows, Motion motion) {
    Context& gl = Gl();
    RenderFrame frame = BusyFrame(gl.window->DrawableSize(), static_cast<int>(state.range(0)), shadows);
    const RenderFrame start = frame;
    for (int warm = 0; warm < 3; ++warm) gl.renderer->Render(frame), glFinish();
    int step = 0;
    const double cpu0 = polyx::bench::ProcessCpuSeconds();
    for (auto _ : state) {
        if (motion == Motion::Camera) {
            ++step;
            const float turn = 0.02f * std::sin(0.1f * static_cast<float>(step));
            frame.camera.view = glm::rotate(start.camera.view, turn, glm::vec3(0, 1, 0));
        } else if (motion != Motion::Still) {
            // Shapes slide and turn a little, as they do while a launch plays out.
            ++step;
            const std::size_t moved = motion == Motion::All ? frame.meshes.size() : std::min<std::size_t>(frame.meshes.size(), 5 + 3);
            for (std::size_t i = 5; i < moved; ++i) {
                const float t = 0.05f * static_cast<float>(step) + static_cast<float>(i);
                frame.meshes[i].model = glm::rotate(glm::translate(start.meshes[i].model, glm::vec3(0.3f * std::sin(t), 0.0f, 0.3f * std::cos(t))),
                                                    0.1f * static_cast<float>(step), glm::vec3(0, 1, 0));
            }
        }
        gl.renderer->Render(frame);
        glFinish();
    }
    state.counters["process_cpu_ms"] =
        benchmark::Counter((polyx::bench::ProcessCpuSeconds() - cpu0) * 1e3, benchmark::Counter::kAvgIterations);
    const RenderStats stats = gl.renderer->LastStats();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["sceneDraws"] = stats.sceneDraws;
    state.counters["scenePixels"] = stats.scenePixels;
    state.counters["edgePixels"] = stats.edgePixels;
    state.counters["triangles"] = stats.triangles;
    gl.window->Swap();
}

void BM_RenderFrameStill(benchmark::State& state) {
    if (state.range(0) == 60)
        polyx::bench::SetGoal(state, "<=", 20, "ms", "CPU per drawn frame, 540x960, edge filter, shadows, 60 shapes standing", "process_cpu_ms");
    RenderFrameBench(state, true, Motion::Still);
}
void BM_RenderFrameLaunch(benchmark::State& state) {
    if (state.range(0) == 60)
        polyx::bench::SetGoal(state, "<=", 20, "ms", "CPU per drawn frame, 540x960, edge filter, shadows, 60 shapes, 3 moving", "process_cpu_ms");
    RenderFrameBench(state, true, Motion::Launch);
}
void BM_RenderFrameMoving(benchmark::State& state) {
    if (state.range(0) == 60)
        polyx::bench::SetGoal(state, "<=", 20, "ms", "CPU per drawn frame, 540x960, edge filter, shadows, 60 shapes, all moving", "process_cpu_ms");
    RenderFrameBench(state, true, Motion::All);
}
void BM_RenderFrameNoShadows(benchmark::State& state) { RenderFrameBench(state, false, Motion::Still); }
void BM_RenderFrameTurning(benchmark::State& state) { RenderFrameBench(state, true, Motion::Camera); }

}  // namespace

BENCHMARK(BM_RenderFrameStill)->Arg(0)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderFrameLaunch)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderFrameMoving)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderFrameNoShadows)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderFrameTurning)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();
