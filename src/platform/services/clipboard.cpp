/*
 * Keeps a local copy first, then tries SDL only if video is initialised, so a failed system copy
 * loses nothing.
 */
#include "platform/services/clipboard.h"

#include <SDL.h>

namespace polyx {

void Clipboard::SetText(const std::string& text) {
  text_ = text;
  reachedSystem_ = SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(text.c_str()) == 0;
}

}  // namespace polyx
