/*
 * Opens an SDL window with an OpenGL ES context and passes events, sizes, fullscreen changes,
 * screenshots and text input through it. The constructor works in a fixed order: driver thread
 * limit, SDL video, context attributes, window, context; the destructor releases the last of these
 * in reverse. Sizes and the fullscreen state are asked of SDL on each call, so the object holds no
 * copy that could go stale. Pixel capture reads the default framebuffer through the current
 * context.
 */
#include "platform/window/window.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace polyx {
namespace {

// SDL applies these attributes when it creates the window and the context, so they must be set
// before both. The reset clears whatever an earlier attempt or other code had asked for.
void SetContextAttributes(int msaaSamples) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, msaaSamples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, msaaSamples > 0 ? msaaSamples : 0);
}

}  // namespace

std::optional<int> DriverThreadsToSet(const char* current, unsigned cores) {
    if (current != nullptr || cores == 0) return std::nullopt;  // set by the user, or no count to go by
    // 2 cores give 2 threads, 16 give 4.
    return static_cast<int>(std::min(cores, 4u));
}

void Window::LimitDriverThreads() {
    // The final 0 tells setenv to keep a value that already exists.
    if (const std::optional<int> n = DriverThreadsToSet(std::getenv("LP_NUM_THREADS"), std::thread::hardware_concurrency()))
        ::setenv("LP_NUM_THREADS", std::to_string(*n).c_str(), 0);
}

Window::Window(const WindowOptions& options) {
    LimitDriverThreads();
    // SDL counts subsystem starts, so this success must be matched by exactly one quit, either on
    // the failure path below or in the destructor.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

    // Multisampling is a nicety: without it the window still opens.
    for (const int samples : {options.msaaSamples, 0}) {
        SetContextAttributes(samples);
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, flags);
        if (window_) {
            context_ = SDL_GL_CreateContext(window_);
            if (context_) break;
            // The window was created for this sample count, so it is discarded with the failed
            // attempt and the next pass makes a new one.
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        // With msaaSamples at 4 the passes try 4, then 0. With 0 requested, this stops the loop
        // from repeating the same failed attempt.
        if (samples == 0) break;
    }
    if (!window_ || !context_) {
        // The reason is copied before SDL is shut down, which could change the message. A throwing
        // constructor never reaches the destructor, so the subsystem is released here.
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("cannot open an OpenGL ES 3.0 window: " + why);
    }
    SDL_GL_MakeCurrent(window_, context_);
    if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync) SDL_GL_SetSwapInterval(0);
}

Window::~Window() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Window::PollEvent(SDL_Event& event) {
    if (!SDL_PollEvent(&event)) return false;
    HandleEvent(event);
    return true;
}

bool Window::HandleEvent(const SDL_Event& event) {
    // A held key sends repeated key-down events; without the repeat test, holding F11 would keep
    // flipping the mode.
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && event.key.repeat == 0) {
        ToggleFullscreen();
        return true;
    }
    return false;  // sizes are read live from SDL, so resizes need nothing here
}

glm::ivec2 Window::Size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

float Window::PixelScale() const {
    const glm::ivec2 size = Size();
    // A 540-wide window with a 1080-wide drawable gives 2. The width test avoids dividing by zero.
    return size.x > 0 ? static_cast<float>(DrawableSize().x) / static_cast<float>(size.x) : 1.0f;
}

float Window::DisplayDpi() const {
    float diagonal = 0.0f;
    const int display = SDL_GetWindowDisplayIndex(window_);
    // The negated comparison also turns a NaN into the "unknown" result 0.
    if (display < 0 || SDL_GetDisplayDPI(display, &diagonal, nullptr, nullptr) != 0 || !(diagonal > 0.0f)) return 0.0f;
    return diagonal;
}

void Window::SetFullscreen(bool on) { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

void Window::ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }

// The desktop flag includes SDL's plain fullscreen bit, so a nonzero result covers both fullscreen
// modes.
bool Window::IsFullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Window::Swap() { SDL_GL_SwapWindow(window_); }

Image Window::ReadPixels() const {
    const glm::ivec2 size = DrawableSize();
    Image image;
    image.width = size.x;
    image.height = size.y;
    image.rgba.resize(static_cast<std::size_t>(size.x) * size.y * 4);
    // Rendering may have left an offscreen target bound. The default framebuffer stays bound after
    // this call.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Rows must follow each other without padding, because image.rgba has room for width * 4 bytes
    // per row; an alignment of 8 would pad rows of odd width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // The window shows no alpha; keep screenshots opaque whatever the blending left there.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

bool Window::SavePng(const std::string& path, std::string* error) const { return polyx::SavePng(ReadPixels(), path, error); }

void Window::StartTextInput(glm::ivec4 area) {
    // An empty area, the default, leaves SDL's earlier rectangle in place but still starts input.
    // The y flip subtracts the field's height too: in a window 960 high, a field at y 100 and 40
    // high gets the top edge 960 - 100 - 40 = 820.
    if (area.z > 0 && area.w > 0) {
        // SDL wants the rect with its origin at the top left.
        SDL_Rect rect{area.x, Size().y - area.y - area.w, area.z, area.w};
        SDL_SetTextInputRect(&rect);
    }
    SDL_StartTextInput();
}

void Window::StopTextInput() { SDL_StopTextInput(); }

bool Window::TextInputActive() const { return SDL_IsTextInputActive() == SDL_TRUE; }

std::string Window::GlDescription() const {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString returns null on an error, and building a string from null is undefined, hence
    // the "?" fallbacks.
    return std::string(version ? version : "?") + " / " + (renderer ? renderer : "?");
}

}  // namespace polyx
