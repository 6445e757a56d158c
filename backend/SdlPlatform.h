#pragma once
#include "engine/services/Services.h"

namespace playset::backend {

// The desktop platform: links open in the system browser; quitting is asked of the main loop
// (the recorded flag, which the session reads).
class SdlPlatform : public RecordingPlatform {
public:
    void openUrl(const std::string& url) override;
};

}  // namespace playset::backend
