// Records survive encoding and decoding bit for bit, and the reader accepts the other layouts
// a conforming MS-NRBF writer may choose for the same record.

#include <gtest/gtest.h>

#include <ostream>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "game/persistence/MyLevelData.h"

using namespace playset::persistence;
namespace nrbf = playset::persistence::nrbf;

namespace {

// The five constructor arguments are the lengths of the per-object lists (3), arrayOfStructure
// (4), the generator list (2), the switcher list (2) and the state changer list (3). The literals
// below keep those lengths. arrayOfOutfits stays absent, which the outfit test and writeVariant,
// which never writes that member, both depend on.
MyLevelData filledRecord() {
    MyLevelData d(3, 4, 2, 2, 3);
    // 1e-45f rounds to the smallest subnormal, bit pattern 0x00000001, so a path that flushes
    // subnormals to zero would show up.
    d.arrayOfPositionsX = {1.5f, -3.25f, 1e-45f};
    // -0.0f compares equal to 0.0f, so a lost sign is visible only when bits are compared.
    d.arrayOfPositionsY = {0.1f, std::numeric_limits<float>::max(), -0.0f};
    d.arrayOfPositionsZ = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           std::bit_cast<float>(0x7FA00001u)};  // a signalling NaN with a payload
    d.arrayOfLocalScaleX = {1.0f, 0.75f, std::bit_cast<float>(0xFFC00000u)};
    d.arrayOfBaseSortingOrder = {-5, 0, std::numeric_limits<std::int32_t>::max()};
    // The middle name is absent, which is a different value from an empty string, and it sits
    // between two present ones so that a null has to be placed correctly within the array.
    d.arrayOfSortingLayerName = {"Default", std::nullopt, "Character_Layer"};
    d.arrayOfIsAllowToDrag = {true, false, true};
    d.arrayOfActiveStatus = {false, true, true};
    d.arrayOfGeneratorObjectUsed = {0, 4};
    d.arrayOfSwitcherObjectsUsed = {true, false};
    d.arrayOfStateChangerObjectsUsed = {0, 3, std::numeric_limits<std::int32_t>::min()};
    d.arrayOfStructure = {{0, -1}, {1, 0}, {2, 1}, {1, -1}};
    d.CameraX = -7.125f;
    return d;
}

// Encodes, decodes, compares, then encodes the decoded record again and expects identical bytes.
// The second pass shows that the encoding depends only on what the record holds. A failing ASSERT
// leaves just this helper, so the calling test carries on after it.
void expectRoundTrip(const MyLevelData& d) {
    auto bytes = toNrbf(d);
    ASSERT_TRUE(bytes.ok()) << bytes.error().describe();
    auto back = fromNrbf(bytes.value());
    ASSERT_TRUE(back.ok()) << back.error().describe();
    // Ordinary float comparison would not do here: a NaN is unequal to itself, and 0.0 equals
    // -0.0.
    EXPECT_TRUE(sameBits(back.value(), d));
    auto again = toNrbf(back.value());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), bytes.value());
}

// Five different lengths are used so that two swapped constructor arguments cannot go unnoticed: 3
// goes to the per-object lists, 4 to the structure, 5 to generators, 6 to switchers and 7 to state
// changers.
TEST(LevelRoundTrip, ConstructorSizesTheArrays) {
    MyLevelData d(3, 4, 5, 6, 7);
    EXPECT_EQ(d.arrayOfPositionsX.size(), 3u);
    EXPECT_EQ(d.arrayOfActiveStatus.size(), 3u);
    EXPECT_EQ(d.arrayOfSortingLayerName.size(), 3u);
    EXPECT_FALSE(d.arrayOfSortingLayerName[2].has_value());
    EXPECT_EQ(d.arrayOfStructure.size(), 4u);
    EXPECT_EQ(d.arrayOfGeneratorObjectUsed.size(), 5u);
    EXPECT_EQ(d.arrayOfSwitcherObjectsUsed.size(), 6u);
    EXPECT_EQ(d.arrayOfStateChangerObjectsUsed.size(), 7u);
    EXPECT_EQ(d.CameraX, 0.0f);
    // A negative length has to be refused, since -1 converted to std::size_t would be a huge
    // count.
    EXPECT_THROW(MyLevelData(-1, 0, 0, 0, 0), std::invalid_argument);
}

// All lengths are zero, so the only content left to carry is CameraX, set to a nonzero value to
// tell it from a default.
TEST(LevelRoundTrip, EmptyLists) {
    MyLevelData d(0, 0, 0, 0, 0);
    d.CameraX = 3.5f;
    expectRoundTrip(d);
}

// The layer names of a fresh record are all absent, so the string array here consists of five
// nulls and no string at all.
TEST(LevelRoundTrip, FreshRecordWithAbsentStrings) { expectRoundTrip(MyLevelData(5, 5, 1, 1, 1)); }

TEST(LevelRoundTrip, FilledListsKeepEveryBit) { expectRoundTrip(filledRecord()); }

TEST(LevelRoundTrip, ListsOfDifferentLengthsAreKept) {
    // The record has no length check: arrays of one record need not agree.
    MyLevelData d(2, 0, 0, 0, 0);
    // The lists now disagree on purpose: X keeps 2 elements, Y grows to 5 with three new values of
    // 2.0f, the names drop to 0 and the active flags to 1. Each length must come back as it was.
    d.arrayOfPositionsY.resize(5, 2.0f);
    d.arrayOfSortingLayerName.clear();
    d.arrayOfActiveStatus.resize(1);
    expectRoundTrip(d);
}

// Goes through the three states of the optional list: absent, present with values, and present
// with no values.
TEST(LevelRoundTrip, OutfitsAreKeptAndAFileWithoutThemReadsWithout) {
    MyLevelData d = filledRecord();
    ASSERT_FALSE(d.arrayOfOutfits);
    auto plain = fromNrbf(toNrbf(d).value());
    ASSERT_TRUE(plain.ok());
    EXPECT_FALSE(plain.value().arrayOfOutfits) << "absent stays absent";

    d.arrayOfOutfits = std::vector<std::int32_t>{1, 0, 2, -1, -1, -1, 3, 1, -1};
    expectRoundTrip(d);
    d.arrayOfOutfits->clear();  // present but empty is not the same as absent
    expectRoundTrip(d);
    // At this point d differs from a new filledRecord only in having an empty outfit list instead
    // of none, so this shows that sameBits itself tells the two apart.
    EXPECT_FALSE(sameBits(d, filledRecord()));
}

TEST(LevelRoundTrip, RandomRecords) {
    // The fixed seed gives the same records on each run of one build, so the round number is
    // enough to find a failing record again.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 200; ++round) {
        // The upper bound is included: n(40) takes rng() % 41 and yields 0 to 40, so empty lists
        // turn up as well.
        auto n = [&](int max) { return static_cast<std::int32_t>(rng() % static_cast<unsigned>(max + 1)); };
        MyLevelData d(n(40), n(40), n(5), n(5), n(5));
        // Takes raw 32-bit patterns rather than random numbers in a range, so NaNs with payloads,
        // infinities and subnormals can all occur.
        auto bits = [&] { return std::bit_cast<float>(static_cast<std::uint32_t>(rng())); };
        for (auto* v : {&d.arrayOfPositionsX, &d.arrayOfPositionsY, &d.arrayOfPositionsZ, &d.arrayOfLocalScaleX})
            for (auto& f : *v) f = bits();
        for (auto& i : d.arrayOfBaseSortingOrder) i = static_cast<std::int32_t>(rng());
        const char* layers[] = {"Default", "Drag_Layer", "Character_Layer", "", "Ünïcödé 层"};
        // About one name in four keeps the absent value from the constructor. The table also holds
        // an empty string and non-ASCII text, so absent, empty and multi-byte names are mixed in
        // one array.
        for (auto& s : d.arrayOfSortingLayerName)
            if (rng() % 4 != 0) s = layers[rng() % 5];
        // The flags are set by index because std::vector<bool> hands out proxy objects, to which a
        // plain auto& loop variable cannot bind.
        for (std::size_t i = 0; i < d.arrayOfIsAllowToDrag.size(); ++i) d.arrayOfIsAllowToDrag[i] = rng() % 2;
        for (std::size_t i = 0; i < d.arrayOfActiveStatus.size(); ++i) d.arrayOfActiveStatus[i] = rng() % 2;
        for (auto& i : d.arrayOfGeneratorObjectUsed) i = static_cast<std::int32_t>(rng() % 10);
        for (std::size_t i = 0; i < d.arrayOfSwitcherObjectsUsed.size(); ++i) d.arrayOfSwitcherObjectsUsed[i] = rng() % 2;
        for (auto& i : d.arrayOfStateChangerObjectsUsed) i = static_cast<std::int32_t>(rng() % 4);
        // The second value lies between -1 and i - 1. For i = 3, rng() % 4 gives 0 to 3, and
        // subtracting 1 gives -1 to 2, so an entry refers to none or to an earlier one.
        for (std::size_t i = 0; i < d.arrayOfStructure.size(); ++i)
            d.arrayOfStructure[i] = {static_cast<std::int32_t>(i), static_cast<std::int32_t>(rng() % (i + 1)) - 1};
        d.CameraX = bits();
        // Odd rounds carry an outfit list and even rounds leave it absent. Its length may be 0,
        // which again is present but empty.
        if (round % 2 == 1) {
            d.arrayOfOutfits.emplace(static_cast<std::size_t>(n(60)));
            for (auto& i : *d.arrayOfOutfits) i = static_cast<std::int32_t>(rng());
        }
        SCOPED_TRACE(round);
        expectRoundTrip(d);
    }
}

// ---------------------------------------------------------------------------------------------
// Other conforming layouts of the same record, written record by record.

struct Variant {
    // Also becomes the suffix of the parameterized test's name, so it must be unique and made of
    // characters GoogleTest accepts there, such as letters and digits.
    std::string name;
    // Used both in the stream header and as the id of the root class record; the two must agree
    // for the root to be found.
    std::int32_t rootId = 1;
    std::int32_t libraryId = 2;
    std::string libraryName = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    // The twelve arrays take consecutive ids from here, 3 to 14 by default. The range must stay
    // clear of rootId and of the ids from 5000 upwards that writeVariant gives to strings and
    // entries.
    std::int32_t firstArrayId = 3;
    bool arraysBeforeRoot = false;   // references point backwards
    bool binaryArrays = false;       // BinaryArray records instead of ArraySingle*
    bool offsetArrays = false;       // ... of kind SingleOffset with lower bound 0
    bool untyped = false;            // ClassWithMembers: no member types, MemberPrimitiveTyped values
    bool inlineArrays = false;       // arrays nested in the member values
    bool reverseMembers = false;     // members in another order (they are matched by name)
    bool entriesTopLevel = false;    // entries as top-level records, referenced from the array
    bool negativeEntryIds = false;   // inline value-type records with negative ids, as .NET writes
    bool fullEntryRecords = false;   // every entry with its own class record, no ClassWithId
    bool stringsTopLevel = false;    // strings as top-level records, referenced from the array
    bool singleNulls = false;        // one ObjectNull per null instead of runs
    bool libraryInsideArray = false; // library records mid-stream: before the root, between elements
    bool entryLibrary = false;       // serializationInfo in a second library record of the same name
};

// Builds the stream with nrbf::Writer directly instead of calling toNrbf, so that each switch of
// the variant can change the layout while the content stays equal to d. The order is header,
// libraries, arrays and root in either order, then strings and entries that were only referenced,
// then the end record.
std::vector<std::uint8_t> writeVariant(const MyLevelData& d, const Variant& v) {
    using nrbf::BinaryArrayType;
    using nrbf::MemberType;
    using nrbf::PrimitiveType;
    nrbf::Writer w;
    const std::int32_t lib = v.libraryId;
    // With the default library id 2 the second library gets 1002. Without the switch both names
    // stand for the same id.
    const std::int32_t entryLib = v.entryLibrary ? lib + 1000 : lib;
    // Starts well above the array ids, which reach 311 in the variant with the highest ones, so
    // strings and entries never reuse an array's id.
    std::int32_t nextId = 5000;
    // Both lists collect objects for which only a reference has been written so far. They are
    // emptied after the root and the arrays, so those references point forward.
    std::vector<std::pair<std::int32_t, std::string>> pendingStrings;
    std::vector<std::pair<std::int32_t, serializationInfo>> pendingEntries;

    w.header(v.rootId);
    w.library(lib, v.libraryName);
    if (v.entryLibrary) w.library(entryLib, v.libraryName);
    // The entries' own class records may name another library record of the same name.
    const std::int32_t entryRecordLib = v.libraryInsideArray ? lib + 700 : entryLib;

    auto arrayId = [&](std::size_t k) { return v.firstArrayId + static_cast<std::int32_t>(k); };
    // Chooses the record type that opens a primitive or string array; the caller writes the
    // elements straight after it. offsetArrays takes precedence over binaryArrays when both are
    // set.
    auto header = [&](std::int32_t id, std::int32_t length, MemberType element, bool isString) {
        if (v.binaryArrays || v.offsetArrays) {
            const std::int32_t lengths[1] = {length};
            const std::int32_t bounds[1] = {0};
            if (v.offsetArrays)
                w.binaryArray(id, BinaryArrayType::SingleOffset, lengths, bounds, element);
            else
                w.binaryArray(id, BinaryArrayType::Single, lengths, {}, element);
        } else if (isString) {
            w.arraySingleString(id, length);
        } else {
            w.arraySinglePrimitive(id, length, element.primitive);
        }
    };
    auto entryMembers = [&](bool reversed) {
        std::vector<nrbf::MemberDef> m = {{"childIndex", MemberType::primitiveOf(PrimitiveType::Int32)},
                                          {"parentIndex", MemberType::primitiveOf(PrimitiveType::Int32)}};
        if (reversed) std::swap(m[0], m[1]);
        return m;
    };
    // Id of the entry whose class record later entries can refer to; 0 means there is none yet.
    std::int32_t entryMetadata = 0;
    auto writeEntry = [&](std::int32_t id, const serializationInfo& e, bool allowClassWithId) {
        auto members = entryMembers(v.reverseMembers);
        if (v.untyped) {
            std::vector<std::string_view> names = {members[0].name, members[1].name};
            // Untyped entries repeat their class record each time and leave entryMetadata at 0, so
            // the ClassWithId branch is not reached for them.
            w.classWithMembers(id, "serializationInfo", names, entryRecordLib);
        } else if (allowClassWithId && entryMetadata != 0) {
            // Names the earlier record that holds the member names and types instead of repeating
            // them. In the plain layout of filledRecord the two strings take ids 5000 and 5001,
            // entry 5002 carries the full class record, and 5003 to 5005 refer back to it.
            w.classWithId(id, entryMetadata);
        } else {
            w.classWithMembersAndTypes(id, "serializationInfo", members, entryRecordLib);
            // Leaving the id at 0 makes the next entry come back to this branch and write a full
            // class record of its own.
            if (!v.fullEntryRecords) entryMetadata = id;
        }
        std::int32_t values[2] = {e.childIndex, e.parentIndex};
        // The values must be swapped together with the names above, because values are matched to
        // members by their position in the class record.
        if (v.reverseMembers) std::swap(values[0], values[1]);
        for (auto x : values) {
            if (v.untyped)
                w.memberPrimitiveTyped(PrimitiveType::Int32, static_cast<std::uint32_t>(x));
            else
                w.i32(x);
        }
    };
    // Writes the array for member k, where k is the position in kMyLevelDataMembers. Only 0 to 11
    // are arrays; 12 is CameraX, which writeRoot handles.
    auto writeArray = [&](std::size_t k) {
        const std::int32_t id = arrayId(k);
        auto floats = [&](const std::vector<float>& xs) {
            header(id, static_cast<std::int32_t>(xs.size()), MemberType::primitiveOf(PrimitiveType::Single), false);
            w.f32s(xs);
        };
        auto ints = [&](const std::vector<std::int32_t>& xs) {
            header(id, static_cast<std::int32_t>(xs.size()), MemberType::primitiveOf(PrimitiveType::Int32), false);
            w.i32s(xs);
        };
        auto bools = [&](const std::vector<bool>& xs) {
            header(id, static_cast<std::int32_t>(xs.size()), MemberType::primitiveOf(PrimitiveType::Boolean), false);
            for (bool b : xs) w.boolean(b);
        };
        switch (k) {
            case 0: floats(d.arrayOfPositionsX); break;
            case 1: floats(d.arrayOfPositionsY); break;
            case 2: floats(d.arrayOfPositionsZ); break;
            case 3: floats(d.arrayOfLocalScaleX); break;
            case 4: ints(d.arrayOfBaseSortingOrder); break;
            case 5: {
                header(id, static_cast<std::int32_t>(d.arrayOfSortingLayerName.size()), MemberType::string(), true);
                // Counts absent names not yet written. They are flushed as one run before the next
                // string and once more after the loop. For {"Default", absent, "Character_Layer"}
                // the calls are nulls(0), string, nulls(1), string, nulls(0).
                std::int32_t nulls = 0;
                for (const auto& s : d.arrayOfSortingLayerName) {
                    if (!s) {
                        if (v.singleNulls)
                            w.objectNull();
                        else
                            ++nulls;
                        continue;
                    }
                    w.nulls(nulls);
                    nulls = 0;
                    if (v.stringsTopLevel) {
                        // The reference must be written before nextId moves on, so that it and the
                        // pending string carry the same id.
                        w.memberReference(nextId);
                        pendingStrings.emplace_back(nextId++, *s);
                    } else {
                        w.objectString(nextId++, *s);
                    }
                }
                // Without this last flush, names absent at the end would be missing and the array
                // would hold fewer elements than its header announces.
                w.nulls(nulls);
                break;
            }
            case 6: bools(d.arrayOfIsAllowToDrag); break;
            case 7: bools(d.arrayOfActiveStatus); break;
            case 8: ints(d.arrayOfGeneratorObjectUsed); break;
            case 9: bools(d.arrayOfSwitcherObjectsUsed); break;
            case 10: ints(d.arrayOfStateChangerObjectsUsed); break;
            case 11: {
                // This array does not go through header(): its elements are of a class type, which
                // the ArraySingle records for primitives and strings cannot describe, so a
                // BinaryArray is needed in all layouts.
                const std::int32_t lengths[1] = {static_cast<std::int32_t>(d.arrayOfStructure.size())};
                const std::int32_t bounds[1] = {0};
                MemberType element = MemberType::classOf("serializationInfo", entryLib);
                if (v.offsetArrays)
                    w.binaryArray(id, BinaryArrayType::SingleOffset, lengths, bounds, element);
                else
                    w.binaryArray(id, BinaryArrayType::Single, lengths, {}, element);
                bool first = true;
                for (const auto& e : d.arrayOfStructure) {
                    // The library record goes in front of the first entry, whose class record
                    // already names it. An empty array writes none, and then no entry needs it.
                    if (first && v.libraryInsideArray) w.library(lib + 700, v.libraryName);
                    first = false;
                    if (v.entriesTopLevel) {
                        w.memberReference(nextId);
                        pendingEntries.emplace_back(nextId++, e);
                    } else {
                        std::int32_t eid = v.negativeEntryIds ? -(nextId++) : nextId++;
                        writeEntry(eid, e, true);
                    }
                }
                break;
            }
        }
    };

    std::vector<std::size_t> order;
    // One order serves both the member list and the values that follow it. Reversed, it runs from
    // 12 down to 0, which puts CameraX first.
    for (std::size_t k = 0; k < 13; ++k) order.push_back(v.reverseMembers ? 12 - k : k);

    auto writeRoot = [&] {
        // Indexed by member number and not by position in the stream; order picks the right type
        // when members are reversed.
        const MemberType types[13] = {
            MemberType::primitiveArrayOf(PrimitiveType::Single), MemberType::primitiveArrayOf(PrimitiveType::Single),
            MemberType::primitiveArrayOf(PrimitiveType::Single), MemberType::primitiveArrayOf(PrimitiveType::Single),
            MemberType::primitiveArrayOf(PrimitiveType::Int32),  MemberType::stringArray(),
            MemberType::primitiveArrayOf(PrimitiveType::Boolean), MemberType::primitiveArrayOf(PrimitiveType::Boolean),
            MemberType::primitiveArrayOf(PrimitiveType::Int32),  MemberType::primitiveArrayOf(PrimitiveType::Boolean),
            MemberType::primitiveArrayOf(PrimitiveType::Int32),  MemberType::classOf("serializationInfo[]", entryLib),
            MemberType::primitiveOf(PrimitiveType::Single),
        };
        if (v.untyped) {
            std::vector<std::string_view> names;
            for (auto k : order) names.push_back(kMyLevelDataMembers[k]);
            // The library record has to come before the class record that names its id.
            if (v.libraryInsideArray) w.library(lib + 500, v.libraryName);  // class library of the root
            w.classWithMembers(v.rootId, "MyLevelData", names, v.libraryInsideArray ? lib + 500 : lib);
        } else {
            std::vector<nrbf::MemberDef> members;
            for (auto k : order) members.push_back({kMyLevelDataMembers[k], types[k]});
            if (v.libraryInsideArray) w.library(lib + 500, v.libraryName);
            w.classWithMembersAndTypes(v.rootId, "MyLevelData", members, v.libraryInsideArray ? lib + 500 : lib);
        }
        for (auto k : order) {
            // CameraX is a primitive, so its value stands in the member slot itself and is never a
            // reference. In the untyped form the class record gives no type, so the value has to
            // bring its own.
            if (k == 12) {
                if (v.untyped)
                    w.memberPrimitiveTyped(PrimitiveType::Single, std::bit_cast<std::uint32_t>(d.CameraX));
                else
                    w.f32(d.CameraX);
            } else if (v.inlineArrays) {
                writeArray(k);
            } else {
                w.memberReference(arrayId(k));
            }
        }
    };

    // inlineArrays wins over arraysBeforeRoot: arrays nested in the root are not written a second
    // time at top level.
    if (v.arraysBeforeRoot && !v.inlineArrays)
        for (std::size_t k = 0; k < 12; ++k) writeArray(k);
    writeRoot();
    if (!v.arraysBeforeRoot && !v.inlineArrays)
        for (std::size_t k = 0; k < 12; ++k) writeArray(k);
    for (const auto& [id, s] : pendingStrings) w.objectString(id, s);
    entryMetadata = 0;
    for (const auto& [id, e] : pendingEntries) writeEntry(id, e, true);
    w.messageEnd();
    return w.take();
}

std::vector<Variant> variants() {
    std::vector<Variant> vs;
    // Each variant starts from the defaults and changes only what its tweak sets, so a failing
    // case points at one layout feature. The parameter is auto because each lambda has a type of
    // its own.
    auto add = [&](std::string name, auto tweak) {
        Variant v;
        v.name = std::move(name);
        tweak(v);
        vs.push_back(v);
    };
    add("Plain", [](Variant&) {});
    add("OtherIdsAndLibraryName", [](Variant& v) {
        v.rootId = 77;
        v.libraryId = 9;
        v.firstArrayId = 300;
        v.libraryName = "Game.Scripts, Version=2.1.0.0, Culture=neutral, PublicKeyToken=null";
    });
    add("EmptyLibraryName", [](Variant& v) { v.libraryName = ""; });
    add("ArraysBeforeRoot", [](Variant& v) { v.arraysBeforeRoot = true; });
    add("BinaryArrays", [](Variant& v) { v.binaryArrays = true; });
    add("SingleOffsetArraysWithLowerBoundZero", [](Variant& v) { v.offsetArrays = true; });
    add("UntypedClassRecords", [](Variant& v) { v.untyped = true; });
    add("InlineArrays", [](Variant& v) { v.inlineArrays = true; });
    add("MembersInOtherOrder", [](Variant& v) { v.reverseMembers = true; });
    add("EntriesAsTopLevelRecords", [](Variant& v) { v.entriesTopLevel = true; });
    add("NegativeIdsForInlineEntries", [](Variant& v) { v.negativeEntryIds = true; });
    add("EveryEntryWithItsOwnClassRecord", [](Variant& v) { v.fullEntryRecords = true; });
    add("StringsAsTopLevelRecords", [](Variant& v) { v.stringsTopLevel = true; });
    add("OneObjectNullPerNull", [](Variant& v) { v.singleNulls = true; });
    add("LibraryRecordsInsideTheStream", [](Variant& v) { v.libraryInsideArray = true; });
    add("SecondLibraryRecordOfTheSameName", [](Variant& v) { v.entryLibrary = true; });
    // Turns on seven switches that can act together. Others would cancel out: inlineArrays would
    // disable arraysBeforeRoot, and negativeEntryIds has an effect only on entries written inline.
    add("Everything", [](Variant& v) {
        v.arraysBeforeRoot = true;
        v.binaryArrays = true;
        v.untyped = true;
        v.reverseMembers = true;
        v.entriesTopLevel = true;
        v.stringsTopLevel = true;
        v.singleNulls = true;
    });
    return vs;
}

// Failures and test lists show the case's name, not its bytes.
void PrintTo(const Variant& c, std::ostream* os) { *os << c.name; }

class LevelVariant : public ::testing::TestWithParam<Variant> {};

TEST_P(LevelVariant, DecodesToTheSameRecord) {
    // Covers mixed content, empty arrays and a long run of nulls. The last record has 300 absent
    // names in a row, more than the one-byte count of an ObjectNullMultiple256 record can express.
    for (const MyLevelData& d : {filledRecord(), MyLevelData(0, 0, 0, 0, 0), MyLevelData(300, 2, 0, 0, 0)}) {
        auto bytes = writeVariant(d, GetParam());
        auto back = fromNrbf(bytes);
        ASSERT_TRUE(back.ok()) << back.error().describe();
        EXPECT_TRUE(sameBits(back.value(), d));
        // The same bytes also go through the general reader, which must arrive at the same record
        // as fromNrbf.
        auto general = fromNrbfGeneral(bytes);
        ASSERT_TRUE(general.ok()) << general.error().describe();
        EXPECT_TRUE(sameBits(general.value(), d));
    }
}

INSTANTIATE_TEST_SUITE_P(Conforming, LevelVariant, ::testing::ValuesIn(variants()),
                         [](const auto& info) { return info.param.name; });

TEST(LevelRoundTrip, MembersSharingOneArrayAreEachFilled) {
    // A graph may point two members at one array object; each member gets its values.
    nrbf::Writer w;
    w.header(1);
    w.library(2, "L");
    std::vector<nrbf::MemberDef> members;
    using nrbf::MemberType;
    using nrbf::PrimitiveType;
    // The member types follow the order of kMyLevelDataMembers, so the index conditions must
    // change together with that list.
    for (std::size_t k = 0; k < 13; ++k) {
        MemberType t = k < 4    ? MemberType::primitiveArrayOf(PrimitiveType::Single)
                       : k == 5 ? MemberType::stringArray()
                       : k == 11 ? MemberType::classOf("serializationInfo[]", 2)
                       : k == 12 ? MemberType::primitiveOf(PrimitiveType::Single)
                       : (k == 6 || k == 7 || k == 9) ? MemberType::primitiveArrayOf(PrimitiveType::Boolean)
                                                      : MemberType::primitiveArrayOf(PrimitiveType::Int32);
        members.push_back({kMyLevelDataMembers[k], t});
    }
    w.classWithMembersAndTypes(1, "MyLevelData", members, 2);
    // One reference per array member, in member order. The four float lists share array 3, members
    // 4, 8 and 10 share the integers of array 7, and members 6, 7 and 9 share the flags of array
    // 9. Sharing works only between members of the same element type.
    const std::int32_t refs[12] = {3, 3, 3, 3, 7, 8, 9, 9, 7, 9, 7, 14};
    for (auto r : refs) w.memberReference(r);
    // CameraX is the thirteenth member, so its value must follow the twelve references directly,
    // before any array record begins.
    w.f32(2.0f);
    w.arraySinglePrimitive(3, 2, PrimitiveType::Single);
    w.f32(1.0f);
    w.f32(-1.0f);
    w.arraySinglePrimitive(7, 1, PrimitiveType::Int32);
    w.i32(42);
    w.arraySingleString(8, 2);
    w.objectString(20, "Default");
    // The second element refers back to the string of the first, so sharing is tried within an
    // array as well as between members.
    w.memberReference(20);
    w.arraySinglePrimitive(9, 1, PrimitiveType::Boolean);
    w.boolean(true);
    // With no elements, the array needs no class record for its entries.
    const std::int32_t len[1] = {0};
    w.binaryArray(14, nrbf::BinaryArrayType::Single, len, {}, MemberType::classOf("serializationInfo", 2));
    w.messageEnd();
    auto back = fromNrbf(w.bytes());
    ASSERT_TRUE(back.ok()) << back.error().describe();
    const auto& r = back.value();
    EXPECT_EQ(r.arrayOfPositionsX, (std::vector<float>{1.0f, -1.0f}));
    EXPECT_EQ(r.arrayOfLocalScaleX, r.arrayOfPositionsX);
    EXPECT_EQ(r.arrayOfGeneratorObjectUsed, std::vector<std::int32_t>{42});
    EXPECT_EQ(r.arrayOfStateChangerObjectsUsed, std::vector<std::int32_t>{42});
    EXPECT_EQ(r.arrayOfSwitcherObjectsUsed, std::vector<bool>{true});
    ASSERT_EQ(r.arrayOfSortingLayerName.size(), 2u);
    EXPECT_EQ(r.arrayOfSortingLayerName[1], "Default");
    EXPECT_EQ(r.CameraX, 2.0f);
}

}  // namespace
