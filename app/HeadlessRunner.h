#pragma once
// The headless run, callable in-process (tests) with its output streams.
#include <ostream>

#include "app/Options.h"

namespace playset {

// --script, --seconds / --frames, --keep-running, --screenshot at fixed 1/60 s frames.
// Exit codes: 0 ran; 1 could not run (a scene that will not load, a file that cannot be written);
// 2 a bad flag or a bad script line; 3 an expectation of the script failed.
int runHeadless(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace playset
