#pragma once
// The game's window: an SDL2 window with an OpenGL ES 3.0 context, portrait by default,
// resizable and high-DPI aware. It does not run the event loop: the app polls events through it
// and hands them on to input; the window only reacts to its own (resizes, F11 for fullscreen).

#include "platform/window/image.h"

#include <SDL.h>
#include <glm/glm.hpp>

#include <optional>
#include <string>

namespace polyx {

struct WindowOptions {
    std::string title = "Polyx";  ///< window caption
    int width = 540;              ///< client width in screen coordinates, > 0
    int height = 960;             ///< client height in screen coordinates, > 0
    bool resizable = true;        ///< the user may resize the window
    bool highDpi = true;          ///< ask for a full-resolution drawable on high-DPI screens
    bool vsync = true;            ///< swap in step with the display (falls back silently when unsupported)
    bool fullscreen = false;      ///< start on the whole desktop
    bool hidden = false;          ///< create the window unmapped (tests, benchmarks)
    int msaaSamples = 0;          ///< multisampling of the default framebuffer; 0 = none (falls back to 0)
};

/// How many raster threads the software GL driver should get when the environment does not say
/// (`current` is the LP_NUM_THREADS value found, or null): at most 4, however many cores there
/// are. The driver otherwise starts one per core, and at this game's sizes the extra ones only
/// wake, wait and hand work on: with 15 of them a frame costs about half as much CPU again as with
/// 4, for no frame that 4 cannot finish in time. Nothing when the environment already sets it
/// or the number of cores is unknown (0).
std::optional<int> DriverThreadsToSet(const char* current, unsigned cores);

class Window {
public:
    /// Caps the software GL driver's raster threads (see DriverThreadsToSet) unless the
    /// environment sets their number. It edits the environment, so it must run before the
    /// program starts other threads; the constructor calls it too, for programs that open a
    /// window first thing.
    static void LimitDriverThreads();

    /// Opens the window and makes its GL ES 3.0 context current on this thread. Throws
    /// std::runtime_error with SDL's reason when no window or context can be had (no display,
    /// no GLES driver).
    explicit Window(const WindowOptions& options = {});
    /// Destroys the context and the window, and releases SDL's video subsystem.
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Takes the next pending SDL event after the window has reacted to it (see HandleEvent);
    /// false when the queue is empty. Every event is still returned to the caller.
    bool PollEvent(SDL_Event& event);
    /// Lets the window react to an event the app polled itself: F11 toggles fullscreen, size
    /// changes refresh Size() and DrawableSize(). Returns true when the event was F11.
    bool HandleEvent(const SDL_Event& event);

    /// Client size in screen coordinates (the coordinates of SDL mouse and touch events).
    glm::ivec2 Size() const;
    /// Size of the GL drawable in real pixels (larger than Size() on high-DPI screens).
    glm::ivec2 DrawableSize() const;
    /// Drawable pixels per screen coordinate (1 on ordinary screens).
    float PixelScale() const;
    /// Drawable pixels per inch of the display the window is on; 0 when SDL cannot tell.
    float DisplayDpi() const;

    /// Switches between a window and the whole desktop.
    void SetFullscreen(bool on);
    /// SetFullscreen(!IsFullscreen()): what F11 does.
    void ToggleFullscreen();
    bool IsFullscreen() const;

    /// Shows the drawn frame. Afterwards the back buffer's content is undefined.
    void Swap();
    /// The back buffer as drawn so far: call after Renderer::Render and before Swap.
    Image ReadPixels() const;
    /// ReadPixels() written as PNG to `path`; false (and `error`) when it cannot be written.
    bool SavePng(const std::string& path, std::string* error = nullptr) const;

    /// Starts SDL text input (SDL_TEXTINPUT events, on-screen keyboard on phones) for an edit
    /// field; `area` is the field's rect in screen coordinates, origin lower left, so an IME can
    /// avoid covering it.
    void StartTextInput(glm::ivec4 area = glm::ivec4(0));
    /// Ends text input.
    void StopTextInput();
    bool TextInputActive() const;

    /// The SDL window, for the app's own needs (title, icon).
    SDL_Window* Handle() const { return window_; }
    /// "OpenGL ES 3.2 Mesa ..." and the renderer string, for logs.
    std::string GlDescription() const;

private:
    SDL_Window* window_ = nullptr;      // owned, valid for the whole life of the object
    SDL_GLContext context_ = nullptr;   // owned, current on the creating thread
};

}  // namespace polyx
