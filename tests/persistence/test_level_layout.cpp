// The exact stream our writer produces for small records, checked against byte sequences
// written out by hand from [MS-NRBF] (not from the writer).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "game/persistence/MyLevelData.h"

using namespace playset::persistence;

namespace {

// Hand assembly: raw bytes, little-endian Int32s and length-prefixed strings.
struct Bytes {
    std::vector<std::uint8_t> v;
    Bytes& b(std::initializer_list<int> xs) {
        for (int x : xs) v.push_back(static_cast<std::uint8_t>(x));
        return *this;
    }
    Bytes& i32(std::int32_t x) {
        auto u = static_cast<std::uint32_t>(x);
        return b({int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF), int(u >> 24)});
    }
    Bytes& str(std::string_view s) {  // all names here are shorter than 128 bytes: one length byte
        v.push_back(static_cast<std::uint8_t>(s.size()));
        v.insert(v.end(), s.begin(), s.end());
        return *this;
    }
};

// Everything up to and including the root's references to arrays 3..14, identical for every
// record without outfits; with them the class record has arrayOfOutfits as a 14th member.
Bytes prologue(bool outfits = false) {
    Bytes e;
    // SerializationHeaderRecord: RootId 1, HeaderId -1, version 1.0
    e.b({0x00}).i32(1).i32(-1).i32(1).i32(0);
    // BinaryLibrary 2
    e.b({0x0C}).i32(2).str("Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    // ClassWithMembersAndTypes: ObjectId 1, "MyLevelData", 13 members
    e.b({0x05}).i32(1).str("MyLevelData").i32(outfits ? 14 : 13);
    for (auto n : {"arrayOfPositionsX", "arrayOfPositionsY", "arrayOfPositionsZ", "arrayOfLocalScaleX",
                   "arrayOfBaseSortingOrder", "arrayOfSortingLayerName", "arrayOfIsAllowToDrag",
                   "arrayOfActiveStatus", "arrayOfGeneratorObjectUsed", "arrayOfSwitcherObjectsUsed",
                   "arrayOfStateChangerObjectsUsed", "arrayOfStructure", "CameraX"})
        e.str(n);
    if (outfits) e.str("arrayOfOutfits");
    // BinaryTypeEnums: PrimitiveArray x5, StringArray, PrimitiveArray x5, Class, Primitive
    e.b({0x07, 0x07, 0x07, 0x07, 0x07, 0x06, 0x07, 0x07, 0x07, 0x07, 0x07, 0x04, 0x00});
    if (outfits) e.b({0x07});  // PrimitiveArray
    // AdditionalInfos: Single x4, Int32, (string array: none), Boolean x2, Int32, Boolean, Int32,
    // ClassTypeInfo("serializationInfo[]", library 2), Single
    e.b({0x0B, 0x0B, 0x0B, 0x0B, 0x08, 0x01, 0x01, 0x08, 0x01, 0x08});
    e.str("serializationInfo[]").i32(2);
    e.b({0x0B});
    if (outfits) e.b({0x08});  // Int32
    e.i32(2);  // LibraryId
    // Member values: MemberReference 3..14
    for (int id = 3; id <= 14; ++id) e.b({0x09}).i32(id);
    return e;
}

Bytes& primitiveArray(Bytes& e, int id, std::int32_t length, int type) { return e.b({0x0F}).i32(id).i32(length).b({type}); }

TEST(LevelLayout, SmallRecordMatchesHandAnnotatedStream) {
    MyLevelData d(1, 1, 1, 1, 1);
    d.arrayOfPositionsX = {1.5f};
    d.arrayOfPositionsY = {-2.0f};
    d.arrayOfPositionsZ = {0.0f};
    d.arrayOfLocalScaleX = {1.0f};
    d.arrayOfBaseSortingOrder = {7};
    d.arrayOfSortingLayerName = {"Default"};
    d.arrayOfIsAllowToDrag = {true};
    d.arrayOfActiveStatus = {false};
    d.arrayOfGeneratorObjectUsed = {3};
    d.arrayOfSwitcherObjectsUsed = {true};
    d.arrayOfStateChangerObjectsUsed = {2};
    d.arrayOfStructure = {{0, -1}};
    d.CameraX = 0.5f;

    Bytes e = prologue();
    e.b({0x00, 0x00, 0x00, 0x3F});                               // CameraX 0.5
    primitiveArray(e, 3, 1, 0x0B).b({0x00, 0x00, 0xC0, 0x3F});  // X: 1.5
    primitiveArray(e, 4, 1, 0x0B).b({0x00, 0x00, 0x00, 0xC0});  // Y: -2
    primitiveArray(e, 5, 1, 0x0B).b({0x00, 0x00, 0x00, 0x00});  // Z: 0
    primitiveArray(e, 6, 1, 0x0B).b({0x00, 0x00, 0x80, 0x3F});  // scale: 1
    primitiveArray(e, 7, 1, 0x08).i32(7);                       // base sorting order
    e.b({0x11}).i32(8).i32(1);                                  // ArraySingleString 8, length 1
    e.b({0x06}).i32(15).str("Default");                         //   BinaryObjectString 15
    primitiveArray(e, 9, 1, 0x01).b({0x01});                    // drag: true
    primitiveArray(e, 10, 1, 0x01).b({0x00});                   // active: false
    primitiveArray(e, 11, 1, 0x08).i32(3);                      // generators
    primitiveArray(e, 12, 1, 0x01).b({0x01});                   // switchers
    primitiveArray(e, 13, 1, 0x08).i32(2);                      // state changers
    // BinaryArray 14: Single, rank 1, length 1, Class "serializationInfo" of library 2
    e.b({0x07}).i32(14).b({0x00}).i32(1).i32(1).b({0x04}).str("serializationInfo").i32(2);
    //   ClassWithMembersAndTypes 16: childIndex, parentIndex: Primitive Int32 x2, library 2
    e.b({0x05}).i32(16).str("serializationInfo").i32(2).str("childIndex").str("parentIndex");
    e.b({0x00, 0x00, 0x08, 0x08}).i32(2);
    e.i32(0).i32(-1);
    e.b({0x0B});  // MessageEnd

    auto bytes = toNrbf(d);
    ASSERT_TRUE(bytes.ok()) << bytes.error().describe();
    EXPECT_EQ(bytes.value(), e.v);
}

TEST(LevelLayout, SharedStringsNullRunsAndLaterEntries) {
    MyLevelData d(4, 3, 0, 0, 0);
    d.arrayOfSortingLayerName = {"Default", std::nullopt, std::nullopt, "Default"};
    d.arrayOfStructure = {{0, -1}, {1, 0}, {2, 0}};
    d.CameraX = -0.0f;

    Bytes e = prologue();
    e.b({0x00, 0x00, 0x00, 0x80});  // CameraX -0
    for (int id = 3; id <= 6; ++id) {
        primitiveArray(e, id, 4, 0x0B);
        for (int k = 0; k < 4; ++k) e.i32(0);
    }
    primitiveArray(e, 7, 4, 0x08).i32(0).i32(0).i32(0).i32(0);
    e.b({0x11}).i32(8).i32(4);
    e.b({0x06}).i32(15).str("Default");  // first use: the string itself
    e.b({0x0D, 0x02});                   // ObjectNullMultiple256: 2 nulls
    e.b({0x09}).i32(15);                 // later use: a reference to string 15
    primitiveArray(e, 9, 4, 0x01).b({0, 0, 0, 0});
    primitiveArray(e, 10, 4, 0x01).b({0, 0, 0, 0});
    primitiveArray(e, 11, 0, 0x08);
    primitiveArray(e, 12, 0, 0x01);
    primitiveArray(e, 13, 0, 0x08);
    e.b({0x07}).i32(14).b({0x00}).i32(1).i32(3).b({0x04}).str("serializationInfo").i32(2);
    e.b({0x05}).i32(16).str("serializationInfo").i32(2).str("childIndex").str("parentIndex");
    e.b({0x00, 0x00, 0x08, 0x08}).i32(2).i32(0).i32(-1);
    e.b({0x01}).i32(17).i32(16).i32(1).i32(0);  // ClassWithId 17, metadata of 16
    e.b({0x01}).i32(18).i32(16).i32(2).i32(0);  // ClassWithId 18
    e.b({0x0B});

    auto bytes = toNrbf(d);
    ASSERT_TRUE(bytes.ok()) << bytes.error().describe();
    EXPECT_EQ(bytes.value(), e.v);
}

TEST(LevelLayout, EmptyRecordHasTwelveEmptyArrays) {
    MyLevelData d(0, 0, 0, 0, 0);
    d.CameraX = 12.25f;
    Bytes e = prologue();
    e.b({0x00, 0x00, 0x44, 0x41});  // 12.25
    const int types[11] = {0x0B, 0x0B, 0x0B, 0x0B, 0x08, 0, 0x01, 0x01, 0x08, 0x01, 0x08};
    for (int id = 3; id <= 13; ++id) {
        if (id == 8)
            e.b({0x11}).i32(8).i32(0);
        else
            primitiveArray(e, id, 0, types[id - 3]);
    }
    e.b({0x07}).i32(14).b({0x00}).i32(1).i32(0).b({0x04}).str("serializationInfo").i32(2);
    e.b({0x0B});
    auto bytes = toNrbf(d);
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(bytes.value(), e.v);
}

TEST(LevelLayout, LongNullRunsAndLongStrings) {
    // 300 nulls take an ObjectNullMultiple with an Int32 count; a 200-byte string a two-byte
    // length prefix (0xC8 0x01).
    MyLevelData d(301, 0, 0, 0, 0);
    d.arrayOfSortingLayerName[300] = std::string(200, 'x');
    auto bytes = toNrbf(d);
    ASSERT_TRUE(bytes.ok());
    Bytes run;
    run.b({0x11}).i32(8).i32(301).b({0x0E}).i32(300).b({0x06}).i32(15).b({0xC8, 0x01});
    auto& v = bytes.value();
    auto it = std::search(v.begin(), v.end(), run.v.begin(), run.v.end());
    ASSERT_NE(it, v.end());
    auto back = fromNrbf(v);
    ASSERT_TRUE(back.ok()) << back.error().describe();
    EXPECT_EQ(back.value(), d);
}

TEST(LevelLayout, OtherLibraryNameIsRecorded) {
    MyLevelData d(0, 0, 0, 0, 0);
    auto bytes = toNrbf(d, "Playset");
    ASSERT_TRUE(bytes.ok());
    Bytes lib;
    lib.b({0x0C}).i32(2).str("Playset");
    EXPECT_TRUE(std::equal(lib.v.begin(), lib.v.end(), bytes.value().begin() + 17));
    EXPECT_TRUE(fromNrbf(bytes.value()).ok());
}

TEST(LevelLayout, WriterRefusesStringsThatAreNotUtf8) {
    MyLevelData d(1, 0, 0, 0, 0);
    d.arrayOfSortingLayerName[0] = std::string("\xC3\x28");
    auto bytes = toNrbf(d);
    ASSERT_FALSE(bytes.ok());
    EXPECT_NE(bytes.error().message.find("arrayOfSortingLayerName[0]"), std::string::npos);
}

TEST(LevelLayout, OutfitsFollowAsAFourteenthMemberAndArray) {
    // The thirteen members stay as they were; arrayOfOutfits is referenced after CameraX, its
    // array (id 15) follows the entries, and strings and entries move on to 16 and 17.
    MyLevelData d(1, 1, 0, 0, 0);
    d.arrayOfSortingLayerName = {"Default"};
    d.arrayOfStructure = {{0, -1}};
    d.arrayOfOutfits = std::vector<std::int32_t>{2, -1, 0};

    Bytes e = prologue(true);
    e.b({0x00, 0x00, 0x00, 0x00});  // CameraX 0
    e.b({0x09}).i32(15);            // arrayOfOutfits: MemberReference 15
    for (int id = 3; id <= 6; ++id) primitiveArray(e, id, 1, 0x0B).i32(0);
    primitiveArray(e, 7, 1, 0x08).i32(0);
    e.b({0x11}).i32(8).i32(1);
    e.b({0x06}).i32(16).str("Default");
    primitiveArray(e, 9, 1, 0x01).b({0});
    primitiveArray(e, 10, 1, 0x01).b({0});
    primitiveArray(e, 11, 0, 0x08);
    primitiveArray(e, 12, 0, 0x01);
    primitiveArray(e, 13, 0, 0x08);
    e.b({0x07}).i32(14).b({0x00}).i32(1).i32(1).b({0x04}).str("serializationInfo").i32(2);
    e.b({0x05}).i32(17).str("serializationInfo").i32(2).str("childIndex").str("parentIndex");
    e.b({0x00, 0x00, 0x08, 0x08}).i32(2).i32(0).i32(-1);
    primitiveArray(e, 15, 3, 0x08).i32(2).i32(-1).i32(0);
    e.b({0x0B});

    auto bytes = toNrbf(d);
    ASSERT_TRUE(bytes.ok()) << bytes.error().describe();
    EXPECT_EQ(bytes.value(), e.v);
}

}  // namespace
