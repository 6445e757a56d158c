// The one-pass reader for the usual layout: what it takes and what it leaves to the general
// reader, and that the save-file reader gives the same answer as the general one alone for
// damaged input (same record or same error).

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "game/persistence/MyLevelData.h"

using namespace playset::persistence;
namespace nrbf = playset::persistence::nrbf;
using nrbf::BinaryArrayType;
using nrbf::FieldKind;
using nrbf::MemberType;
using nrbf::PrimitiveType;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A small class with one field of each kind the direct reader knows.
constexpr std::string_view kPairMembers[2] = {"a", "b"};
// The order is that of the members in the stream; a stream that declares them in another order is
// declined. The tests below read the results by these indexes, 0 for x up to 4 for pairs.
const nrbf::FieldSpec kToy[5] = {
    {"x", FieldKind::Primitive, PrimitiveType::Single, {}, {}},
    {"ids", FieldKind::PrimitiveArray, PrimitiveType::Int32, {}, {}},
    {"flags", FieldKind::PrimitiveArray, PrimitiveType::Boolean, {}, {}},
    {"names", FieldKind::StringArray, PrimitiveType::Null, {}, {}},
    {"pairs", FieldKind::RecordArray, PrimitiveType::Null, "Pair", kPairMembers},
};

// How a case writes the Toy stream: by default as .NET does (root 1, library 2, arrays 3..6,
// strings and records counting up after them).
struct Layout {
    std::string name;
    // Two strings are written, with this id and the next, so 7 and 8 by default; the three records
    // then take 9, 10 and 11.
    std::int32_t firstStringId = 7;
    std::int32_t firstRecordId = 9;
    std::int32_t recordIdStep = 1;                     // -1: inline value records counting down
    // Kept apart from arrayIds so that a case can make a reference and the array it should meet
    // disagree.
    std::int32_t refs[4] = {3, 4, 5, 6};               // the root's references for ids, flags, names, pairs
    std::int32_t arrayIds[4] = {3, 4, 5, 6};           // ... and the ids the arrays carry
    bool arraysReversed = false;
    bool membersSwapped = false;                       // "ids" and "flags" declared the other way round
    std::uint8_t secondFlag = 1;
    bool secondLibrary = false;                        // another library record after the first
    bool stringAfterArray = false;                     // the shared string a top-level record after the arrays
    std::size_t budget = 1 << 20;
    // Whether the direct reader is expected to accept the stream; false means that it returns
    // nothing and leaves the stream to the general reader.
    bool taken = true;
};

// GoogleTest finds this by argument lookup and prints the case's name in failures instead of the
// raw bytes of the struct.
void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

// Writes one Toy object: header, library, the root with its references, the four arrays, then the
// end mark. The ids are taken from the layout unchecked, because many cases need clashing or
// dangling ones.
Bytes write(const Layout& l) {
    nrbf::Writer w;
    w.header(1);
    w.library(2, "Toys");
    if (l.secondLibrary) w.library(12, "More");
    std::vector<nrbf::MemberDef> members = {
        {"x", MemberType::primitiveOf(PrimitiveType::Single)},
        {"ids", MemberType::primitiveArrayOf(PrimitiveType::Int32)},
        {"flags", MemberType::primitiveArrayOf(PrimitiveType::Boolean)},
        {"names", MemberType::stringArray()},
        {"pairs", MemberType::classOf("Pair[]", 2)},
    };
    if (l.membersSwapped) std::swap(members[1], members[2]);
    // The root's id 1 is the one named in the header, and its last argument is the library id 2
    // written above.
    w.classWithMembersAndTypes(1, "Toy", members, 2);
    w.f32(2.5f);
    for (auto r : l.refs) w.memberReference(r);

    // Writes array 0 to 3, in the order ids, flags, names, pairs, under the id the layout gives
    // it, so the loop below can choose the order.
    auto array = [&](int a) {
        const std::int32_t id = l.arrayIds[a];
        switch (a) {
            case 0:
                w.arraySinglePrimitive(id, 3, PrimitiveType::Int32);
                w.i32(-1);
                w.i32(0);
                w.i32(70000);
                break;
            case 1:
                w.arraySinglePrimitive(id, 2, PrimitiveType::Boolean);
                w.u8(0);
                w.u8(l.secondFlag);
                break;
            case 2:
                w.arraySingleString(id, 5);
                w.objectString(l.firstStringId, "Default");
                // One record stands for two empty slots, so the five slots are filled by four
                // records.
                w.nulls(2);
                if (l.stringAfterArray) {
                    // Here the string is referred to before it has been written; its record
                    // follows after the arrays.
                    w.memberReference(l.firstStringId + 1);
                } else {
                    w.objectString(l.firstStringId + 1, "Drag_Layer");
                }
                // The last slot shares the first string by reference, so a reader has to remember
                // strings by id.
                w.memberReference(l.firstStringId);
                break;
            default: {
                const std::int32_t lengths[1] = {3};
                w.binaryArray(id, BinaryArrayType::Single, lengths, {}, MemberType::classOf("Pair", 2));
                const nrbf::MemberDef pair[2] = {{"a", MemberType::primitiveOf(PrimitiveType::Int32)},
                                                 {"b", MemberType::primitiveOf(PrimitiveType::Int32)}};
                // The first record carries the class description and the later ones name that
                // record's id to reuse it. The values are the pairs (0, -1), (1, 0) and (2, 1).
                for (std::int32_t i = 0; i < 3; ++i) {
                    const std::int32_t rid = l.firstRecordId + i * l.recordIdStep;
                    if (i == 0)
                        w.classWithMembersAndTypes(rid, "Pair", pair, 2);
                    else
                        w.classWithId(rid, l.firstRecordId);
                    w.i32(i);
                    w.i32(i - 1);
                }
            }
        }
    };
    // Reversed, this writes pairs, names, flags, ids, so the records come before the strings.
    for (int a = 0; a < 4; ++a) array(l.arraysReversed ? 3 - a : a);
    if (l.stringAfterArray) w.objectString(l.firstStringId + 1, "Drag_Layer");
    w.messageEnd();
    return w.take();
}

std::vector<Layout> layouts() {
    std::vector<Layout> ls;
    // Each case starts from the default layout and changes just what its name says, so a declined
    // case points to a single cause.
    auto add = [&](std::string name, bool taken, auto tweak) {
        Layout l;
        l.name = std::move(name);
        l.taken = taken;
        tweak(l);
        ls.push_back(l);
    };
    add("AsDotNetWritesIt", true, [](Layout&) {});
    add("InlineRecordsCountingDown", true, [](Layout& l) {
        l.firstRecordId = -1;
        l.recordIdStep = -1;
    });
    add("ArraysInAnotherOrder", true, [](Layout& l) {
        l.arraysReversed = true;
        l.firstStringId = 30;  // still above the records' ids, which now come first
    });
    add("BudgetJustEnough", true, [](Layout& l) {
        // The memory the decoded arrays need: 12 bytes of ids, 2 flags, five string slots, the
        // texts of 7, 10 and again 7 characters, and 24 bytes of pairs. The shared "Default" is
        // counted twice, since each slot holds its own copy.
        l.budget = 3 * 4 + 2 + 5 * sizeof(std::optional<std::string>) + 7 + 10 + 7 + 3 * 2 * 4;
    });
    add("BudgetOneByteShort", false, [](Layout& l) {
        // One byte below the case above, so the two together pin the limit exactly.
        l.budget = 3 * 4 + 2 + 5 * sizeof(std::optional<std::string>) + 7 + 10 + 7 + 3 * 2 * 4 - 1;
    });
    // The strings get ids 5 and 6, which the names and pairs arrays already use.
    add("StringIdOfAnArray", false, [](Layout& l) { l.firstStringId = 5; });
    // The records get 1, 0 and -1, and the first of them repeats the root's id.
    add("RecordIdOfTheRoot", false, [](Layout& l) {
        l.firstRecordId = 1;
        l.recordIdStep = -1;
    });
    // The records get 8, 7 and 6, running back over both strings and the pairs array itself.
    add("RecordIdOfAString", false, [](Layout& l) {
        l.firstRecordId = 8;
        l.recordIdStep = -1;
    });
    // Unique, but 15 lies between ids before it: left to the general reader, which takes it.
    add("UniqueIdsOutOfOrder", false, [](Layout& l) {
        l.firstRecordId = 20;
        l.recordIdStep = -5;
    });
    // Both ids and flags refer to array 3, while the flags array is written under 30, which no
    // member names.
    add("TwoMembersShareAnArray", false, [](Layout& l) {
        l.refs[1] = 3;
        l.arrayIds[1] = 30;
    });
    // The pairs member still refers to 6, so the array is left without an owner and the reference
    // without a target.
    add("ArrayNobodyRefersTo", false, [](Layout& l) { l.arrayIds[3] = 31; });
    add("MemberRefersToTheRoot", false, [](Layout& l) { l.refs[3] = 1; });
    // Flags are handed out as raw bytes, so a value other than 0 or 1 has to be turned away while
    // reading.
    add("BooleanOfTwo", false, [](Layout& l) { l.secondFlag = 2; });
    add("MembersInAnotherOrder", false, [](Layout& l) { l.membersSwapped = true; });
    add("SecondLibrary", false, [](Layout& l) { l.secondLibrary = true; });
    add("StringWrittenAfterItsUse", false, [](Layout& l) { l.stringAfterArray = true; });
    return ls;
}

class DirectReader : public ::testing::TestWithParam<Layout> {};

TEST_P(DirectReader, TakesOnlyTheUsualLayout) {
    const Layout& l = GetParam();
    const Bytes bytes = write(l);
    auto fields = nrbf::readDirect(bytes, "Toy", kToy, l.budget);
    // An assertion, because the fields below exist only when the stream was taken; a declined case
    // ends at the next line.
    ASSERT_EQ(fields.has_value(), l.taken);
    if (!fields) return;
    const auto& f = *fields;
    // A single primitive comes back as a bit pattern, so the low 32 bits are reinterpreted as a
    // float and not converted.
    EXPECT_EQ(std::bit_cast<float>(static_cast<std::uint32_t>(f[0].bits)), 2.5f);
    // Numeric arrays come back as the little-endian bytes of the stream: -1 is four times FF, and
    // 70000 is 0x00011170, so 70 11 01 00.
    EXPECT_EQ(Bytes(f[1].raw.begin(), f[1].raw.end()),
              (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x70, 0x11, 0x01, 0}));
    EXPECT_EQ(Bytes(f[2].raw.begin(), f[2].raw.end()), (Bytes{0, 1}));
    // The run of two nulls is spread over two slots, and the closing reference is resolved to the
    // text of the first string.
    EXPECT_EQ(f[3].strings, (std::vector<std::optional<std::string>>{"Default", std::nullopt, std::nullopt,
                                                                      "Drag_Layer", "Default"}));
    ASSERT_EQ(f[4].count, 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f[4].member(i, 0), static_cast<std::int32_t>(i));
        EXPECT_EQ(f[4].member(i, 1), static_cast<std::int32_t>(i) - 1);
    }
}

// Results keep the position of their specification even when a member is missing, so a caller can
// index them by a fixed number.
TEST(DirectReader, OptionalMembersMayBeLeftOut) {
    // An optional member before "ids" and one after the last: both left out of the stream.
    const nrbf::FieldSpec withOptional[7] = {
        kToy[0],
        {"before", FieldKind::PrimitiveArray, PrimitiveType::Int32, {}, {}, true},
        kToy[1], kToy[2], kToy[3], kToy[4],
        {"after", FieldKind::PrimitiveArray, PrimitiveType::Int32, {}, {}, true},
    };
    const Bytes bytes = write(Layout{});
    auto fields = nrbf::readDirect(bytes, "Toy", withOptional, 1 << 20);
    ASSERT_TRUE(fields.has_value());
    // Indexes 1 and 6 are the two optional members that the default stream does not contain.
    for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ((*fields)[k].present, k != 1 && k != 6) << k;
    // Names sits at index 4 here instead of 3, because the missing member before ids still takes a
    // place.
    EXPECT_EQ((*fields)[4].strings.size(), 5u);
    // Left out when required: declined.
    nrbf::FieldSpec required[7];
    std::copy(std::begin(withOptional), std::end(withOptional), required);
    // Now the last member is demanded, and the same bytes that were accepted above have to be
    // declined.
    required[6].optional = false;
    EXPECT_FALSE(nrbf::readDirect(bytes, "Toy", required, 1 << 20).has_value());
}

// Runs from no bytes at all up to the stream without its last byte, so even a missing end mark is
// noticed after the data has been read in full.
TEST(DirectReader, DeclinesEveryTruncation) {
    const Bytes full = write(Layout{});
    for (std::size_t n = 0; n < full.size(); ++n)
        ASSERT_FALSE(nrbf::readDirect(std::span(full.data(), n), "Toy", kToy, 1 << 20)) << n << " bytes";
}

// GoogleTest needs test names that are unique and made of letters, digits and underscores, which
// is why the cases are named without spaces.
INSTANTIATE_TEST_SUITE_P(Layouts, DirectReader, ::testing::ValuesIn(layouts()),
                         [](const auto& info) { return info.param.name; });

// The save-file reader against the general reader alone, on one input.
void expectSameAnswer(std::span<const std::uint8_t> bytes, const std::string& what) {
    // The fast path may decline but must not change an outcome, so success, the record and the
    // error text are all compared.
    auto fast = fromNrbf(bytes);
    auto general = fromNrbfGeneral(bytes);
    // When the two disagree, the message describes the error of whichever reader failed.
    ASSERT_EQ(fast.ok(), general.ok()) << what << ": " << (fast.ok() ? general : fast).error().describe();
    if (fast.ok()) {
        EXPECT_TRUE(sameBits(fast.value(), general.value())) << what;
    } else {
        EXPECT_EQ(fast.error().describe(), general.error().describe()) << what;
    }
}

// A file that cannot be opened gives an empty vector and no error, so callers check for that
// before they read it.
Bytes fixture(const char* name) {
    std::ifstream in(std::string(PLAYSET_TEST_DIR) + "/fixtures/saves/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The records in tests/fixtures/saves, written by .NET's own serializer (Mono) from
// bench/SavePeer.cs: `mcs -out:Assembly-CSharp.exe bench/SavePeer.cs` and
// `mono Assembly-CSharp.exe --fixtures tests/fixtures/saves`.
MyLevelData dotNetSmall() {
    // The counts size the lists that follow: four toys, three structure entries, two generators
    // and one each of the last two kinds.
    MyLevelData d(4, 3, 2, 1, 1);
    d.arrayOfPositionsX = {1.5f, -2.25f, 0.0f, 100.125f};
    // Negative zero equals zero under ==, so it takes a comparison of bits to notice a lost sign;
    // the largest float tests the end of the range.
    d.arrayOfPositionsY = {-0.5f, 3.0f, -0.0f, std::numeric_limits<float>::max()};
    d.arrayOfLocalScaleX = {1.0f, -1.0f, 0.75f, 1.0f};
    d.arrayOfBaseSortingOrder = {12, -3, 0, std::numeric_limits<std::int32_t>::max()};
    // An absent name is a null in the stream and must not come back as an empty string.
    d.arrayOfSortingLayerName = {"Default", std::nullopt, "Drag_Layer", "Default"};
    d.arrayOfIsAllowToDrag = {true, false, true, true};
    d.arrayOfActiveStatus = {true, true, false, true};
    d.arrayOfGeneratorObjectUsed = {2, 0};
    d.arrayOfSwitcherObjectsUsed = {true};
    d.arrayOfStateChangerObjectsUsed = {3};
    d.arrayOfStructure = {{0, -1}, {1, 0}, {2, -1}};
    d.CameraX = 4.5f;
    return d;
}

// Arrays of length zero are still written as arrays, and the camera value shows that reading went
// on to the scalar.
MyLevelData dotNetEmpty() {
    MyLevelData d(0, 0, 0, 0, 0);
    d.CameraX = -1.0f;
    return d;
}

TEST(LevelDirect, FilesWrittenByDotNetReadToTheirRecords) {
    const std::pair<const char*, MyLevelData> files[] = {{"dotnet_small.dat", dotNetSmall()},
                                                         {"dotnet_empty.dat", dotNetEmpty()}};
    for (const auto& [name, expected] : files) {
        const Bytes bytes = fixture(name);
        ASSERT_FALSE(bytes.empty()) << name;
        // Both readers are held to the hand-written record and not just to each other, since they
        // could agree on a wrong answer.
        auto r = fromNrbf(bytes);
        ASSERT_TRUE(r.ok()) << name << ": " << r.error().describe();
        EXPECT_TRUE(sameBits(r.value(), expected)) << name;
        auto general = fromNrbfGeneral(bytes);
        ASSERT_TRUE(general.ok()) << name << ": " << general.error().describe();
        EXPECT_TRUE(sameBits(general.value(), expected)) << name;
    }
}

TEST(LevelDirect, DamagedStreamsGetTheGeneralReadersAnswer) {
    // Every truncation and every byte set to a handful of values, in our layout and in .NET's:
    // the same record or the same error, word for word.
    MyLevelData dressed = dotNetSmall();
    // The plain record leaves this member unset; with a value the stream gains one more array, so
    // both shapes are damaged.
    dressed.arrayOfOutfits = std::vector<std::int32_t>{0, -1, 2, 1, 1, -1};
    for (const Bytes& full : {toNrbf(dotNetSmall()).value(), toNrbf(dressed).value(), fixture("dotnet_small.dat")}) {
        ASSERT_FALSE(full.empty());
        // The upper bound is included, so the undamaged stream is compared as well.
        for (std::size_t n = 0; n <= full.size(); ++n) expectSameAnswer(std::span(full.data(), n), "prefix");
        for (std::size_t i = 0; i < full.size(); ++i) {
            for (int v : {0x00, 0x01, 0x02, 0x05, 0x09, 0x0B, 0x0E, 0x7F, 0x80, 0xFF}) {
                // A fresh copy each time keeps the damage to a single byte.
                Bytes b = full;
                b[i] = static_cast<std::uint8_t>(v);
                expectSameAnswer(b, "byte " + std::to_string(i) + " = " + std::to_string(v));
                // An ASSERT inside the helper leaves just the helper, so the loop has to stop
                // itself; otherwise one fault would be reported for thousands of variants.
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
}

}  // namespace
