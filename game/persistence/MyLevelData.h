#pragma once
// The per-scene save record and its MS-NRBF encoding.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/persistence/Nrbf.h"

namespace playset::persistence {

// One hierarchy entry: positions in the saver's hierarchy list.
struct serializationInfo {
    std::int32_t childIndex = 0;
    std::int32_t parentIndex = 0;

    friend bool operator==(const serializationInfo&, const serializationInfo&) = default;
};

// Every entry is matched to a scene object by its position in one of the saver's lists.
// Absent strings (the C# null) are std::nullopt.
class MyLevelData {
public:
    // Throws std::invalid_argument for a negative size, as the C# array creation would throw.
    MyLevelData(std::int32_t size, std::int32_t allObjectSize, std::int32_t generatorSize,
                std::int32_t switcherSize, std::int32_t StateChangerSize);

    std::vector<float> arrayOfPositionsX;
    std::vector<float> arrayOfPositionsY;
    std::vector<float> arrayOfPositionsZ;
    std::vector<float> arrayOfLocalScaleX;
    std::vector<std::int32_t> arrayOfBaseSortingOrder;
    std::vector<std::optional<std::string>> arrayOfSortingLayerName;
    std::vector<bool> arrayOfIsAllowToDrag;
    std::vector<bool> arrayOfActiveStatus;
    std::vector<std::int32_t> arrayOfGeneratorObjectUsed;
    std::vector<bool> arrayOfSwitcherObjectsUsed;
    std::vector<std::int32_t> arrayOfStateChangerObjectsUsed;
    std::vector<serializationInfo> arrayOfStructure;
    float CameraX = 0.0f;
    // Added after the thirteen, so older files have none: kOutfitNumbersPerObject numbers per
    // tracked object (what it wears or shows; -1 where nothing is kept). Absent, nothing of the
    // kind is restored.
    std::optional<std::vector<std::int32_t>> arrayOfOutfits;

    // Value equality (floats compare as floats: NaN != NaN; see sameBits).
    friend bool operator==(const MyLevelData&, const MyLevelData&) = default;
};

// Equality with floats compared by their bits, so NaN payloads and -0 count.
bool sameBits(const MyLevelData& a, const MyLevelData& b);

// The thirteen members in declaration order, which is also their order in the stream.
inline constexpr std::array<std::string_view, 13> kMyLevelDataMembers = {
    "arrayOfPositionsX",          "arrayOfPositionsY",          "arrayOfPositionsZ",
    "arrayOfLocalScaleX",         "arrayOfBaseSortingOrder",    "arrayOfSortingLayerName",
    "arrayOfIsAllowToDrag",       "arrayOfActiveStatus",        "arrayOfGeneratorObjectUsed",
    "arrayOfSwitcherObjectsUsed", "arrayOfStateChangerObjectsUsed", "arrayOfStructure",
    "CameraX",
};

// The optional member that follows the thirteen when present (a 14th member of the class
// record, a primitive array of Int32); readers tell by its name whether a file has it.
inline constexpr std::string_view kMyLevelDataOutfitsMember = "arrayOfOutfits";
inline constexpr std::size_t kOutfitNumbersPerObject = 3;

// The library (assembly) name our writer records: the one Unity gives game scripts, so the
// stream reads like one from the original build. The reader accepts any name.
inline constexpr std::string_view kDefaultLibraryName =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Encodes the record as one MS-NRBF stream: header; the library; the MyLevelData class record
// (object 1) with its thirteen typed members, arrays as references 3..14; the twelve arrays
// in member order (strings deduplicated by value, nulls in runs, the serializationInfo
// entries inline in their BinaryArray: the first as a class record, the rest ClassWithId);
// MessageEnd. With arrayOfOutfits, the class record has it as a 14th member whose array, id 15,
// follows arrayOfStructure (strings and entries then start at 16); without, the stream is
// exactly the thirteen-member one. Fails only for strings that are not UTF-8 or arrays past 2^31 - 1 entries.
Result<std::vector<std::uint8_t>> toNrbf(const MyLevelData& data, std::string_view libraryName = kDefaultLibraryName);

// Decodes a stream whose root is a MyLevelData record. Accepts any conforming layout (record
// kinds a writer may choose for each member type, references before or after their targets,
// shared targets, inline or top-level objects, null strings, any library name, members in
// any order) and rejects everything else with the offset and what was wrong: another root,
// missing, extra or mistyped members, null arrays, objects outside the record, reference
// cycles, and everything nrbf::decode rejects. arrayOfOutfits may be there or not; when it is
// it must be an Int32 array (its length is for the scene to judge).
// The usual layout (ours and .NET's) is read in one pass straight into the record; any other
// goes through fromNrbfGeneral, with the same result.
Result<MyLevelData> fromNrbf(std::span<const std::uint8_t> bytes);

// The general reader alone (object table, then mapping); tests hold fromNrbf to it.
Result<MyLevelData> fromNrbfGeneral(std::span<const std::uint8_t> bytes);

}  // namespace playset::persistence
