#pragma once
// `playset content ...`: keep the content directory tidy and sound.
//
//   playset content fmt [--check] [DIR]   rewrites every JSON file of DIR (default: the built-in
//                                         content) in the canonical layout; with --check, rewrites
//                                         nothing and lists the files that are not canonical
//   playset content check [DIR]           loads every scene, template, clip, controller, sprite
//                                         setting and project.json and prints every problem, one a
//                                         line: FILE:LINE:COLUMN: NODE PATH: FIELD: what was expected
//
// Exit codes: fmt 0 all well, 1 (--check) files not canonical, 2 a file cannot be read or parsed;
// check 0 no problems, 2 any; 2 for a bad command line.
#include <iosfwd>
#include <string>
#include <vector>

namespace playset {

// `args` are the words after "content". Returns the exit code.
int runContentTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace playset
