#include <fstream>
#include <iostream>

#include "app/Runners.h"
#include "app/Session.h"

namespace playset {

int runHeadless(const Options& options) {
    Session session(options, std::cout, std::cerr);
    if (!session.ok()) return session.exitCode();
    const double seconds = options.seconds.value_or(0.0);
    long long frames = options.frames.value_or(static_cast<long long>(seconds * 60.0 + 0.5));
    for (long long i = 0; i < frames && !session.quitRequested(); ++i) session.step(1.0f / 60.0f);
    return 0;
}

}  // namespace playset
