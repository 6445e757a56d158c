#include "backend/SdlPlatform.h"

#include <SDL.h>

namespace playset::backend {

void SdlPlatform::openUrl(const std::string& url) {
    RecordingPlatform::openUrl(url);
    // Only web links: the address comes from content, and a file: or custom scheme could start
    // anything on the player's machine.
    if (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0) SDL_OpenURL(url.c_str());
}

}  // namespace playset::backend
