#pragma once
// `playset content ...`: keep the content directory tidy and sound.
//
//   playset content fmt [--check] [DIR]   rewrites every JSON file of DIR (default: the built-in
//                                         content) in the canonical layout; with --check, rewrites
//                                         nothing and lists the files that are not canonical
//
// Exit codes: 0 all well, 1 (--check) files not canonical, 2 a file cannot be read or parsed, or a
// bad command line.
#include <iosfwd>
#include <string>
#include <vector>

namespace playset {

// `args` are the words after "content". Returns the exit code.
int runContentTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace playset
