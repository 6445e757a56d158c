#include "app/Runners.h"

namespace playset {

// Until the window exists, playing runs the headless loop.
int runDesktop(const Options& options) {
    Options o = options;
    o.headless = true;
    if (!o.seconds && !o.frames) o.seconds = 5.0;
    return runHeadless(o);
}

}  // namespace playset
