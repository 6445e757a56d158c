#pragma once
// `playset level ...`: look into and make per-scene save files.
//
//   playset level dump FILE.dat              prints the record as JSON
//   playset level write FILE.json FILE.dat   writes a record from such JSON
//
// The JSON is one object with the thirteen members of MyLevelData by name, and arrayOfOutfits
// (a flat list of Int32, three per tracked object) when the record has it (any order, no
// others). Floats are printed in the shortest form that reads back to the same bits, always
// with a '.' or an exponent ("1.0", "-0.0", "1e-45"); the values JSON cannot hold are strings:
// "Infinity", "-Infinity", "NaN" (the quiet NaN 0x7FC00000) and "NaN(0xXXXXXXXX)" for any other
// NaN bit pattern. When reading, integers are accepted for floats, and floats are parsed from
// their text straight to 32 bits (no rounding through double). Absent strings are null;
// arrayOfStructure entries are {"childIndex": c, "parentIndex": p}.
//
// Errors go to `err` with exit code 2; nothing is written on failure (the .dat file is
// replaced only by a complete new one).

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "game/persistence/MyLevelData.h"

namespace playset {

// `args` are the words after "level", e.g. {"dump", "x.dat"}. Returns the exit code.
int runLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The JSON text of a record, as `level dump` prints it (ends with a newline).
std::string levelToJson(const persistence::MyLevelData& data);

// A record from JSON text of the form above; the error names the member and entry.
persistence::Result<persistence::MyLevelData> levelFromJson(std::string_view text);

}  // namespace playset
