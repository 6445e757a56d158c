// Streams that are not a MyLevelData record are rejected whole, with the offset and what was
// wrong, and damaged input never crashes the reader.

#include <gtest/gtest.h>

#include <ostream>

#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/persistence/MyLevelData.h"

using namespace playset::persistence;
namespace nrbf = playset::persistence::nrbf;
using nrbf::BinaryArrayType;
using nrbf::MemberType;
using nrbf::PrimitiveType;
using nrbf::Writer;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A valid one-object stream laid out like our writer's (arrays 3..14 after the root, the
// string 15, the entry 16), with hooks to change any part of it.
struct Tweaks {
    std::string rootName = "MyLevelData";
    // Goes into the stream header only, since the class record keeps object id 1. Setting 3
    // therefore makes the header name the first float array as root, and 99 names an object that
    // does not exist.
    std::int32_t rootId = 1;
    // Runs before the class record is written, and build() then writes one value per member of the
    // edited list. Removing a member thus removes its value too, and the rest of the stream stays
    // aligned.
    std::function<void(std::vector<nrbf::MemberDef>&)> members;  // edit the root's member list
    // Asked first for every member. Returning false without writing leaves the member to its
    // standard value; returning true after writing nothing would shift every later value.
    std::function<bool(Writer&, std::string_view)> value;        // write a member value (true: done)
    // Returning true without writing drops the array from the stream, which the dangling-reference
    // and cycle cases rely on.
    std::function<bool(Writer&, std::int32_t)> array;            // write array 3..14 (true: done)
    // Called only when array 14 gets its standard header, so an `array` hook that takes over id 14
    // also has to write the elements itself.
    std::function<bool(Writer&)> entry;                          // write the entry (true: done)
    // Writes after array 14 and just before MessageEnd, where the reader expects the start of a
    // new top-level record.
    std::function<void(Writer&)> beforeEnd;
};

// The types are matched to kMyLevelDataMembers by position, so both must keep the same order. The
// indices not named in the chain, 4, 8 and 10, fall through to Int32 arrays.
std::vector<nrbf::MemberDef> standardMembers() {
    std::vector<nrbf::MemberDef> m;
    for (std::size_t k = 0; k < 13; ++k) {
        MemberType t = k < 4                          ? MemberType::primitiveArrayOf(PrimitiveType::Single)
                       : k == 5                       ? MemberType::stringArray()
                       : k == 11                      ? MemberType::classOf("serializationInfo[]", 2)
                       : k == 12                      ? MemberType::primitiveOf(PrimitiveType::Single)
                       : (k == 6 || k == 7 || k == 9) ? MemberType::primitiveArrayOf(PrimitiveType::Boolean)
                                                      : MemberType::primitiveArrayOf(PrimitiveType::Int32);
        m.push_back({kMyLevelDataMembers[k], t});
    }
    return m;
}

// Object id 16 follows the string's 15. The two Int32 values come straight after the metadata in
// declaration order: childIndex 0, parentIndex -1.
void standardEntry(Writer& w) {
    const nrbf::MemberDef members[2] = {{"childIndex", MemberType::primitiveOf(PrimitiveType::Int32)},
                                        {"parentIndex", MemberType::primitiveOf(PrimitiveType::Int32)}};
    w.classWithMembersAndTypes(16, "serializationInfo", members, 2);
    w.i32(0);
    w.i32(-1);
}

// Writes the array's header and no elements, so the caller must follow it with exactly `length`
// entries. The lower bounds are empty because a Single array carries none.
void entriesHeader(Writer& w, std::int32_t length, std::string_view className = "serializationInfo") {
    const std::int32_t lengths[1] = {length};
    w.binaryArray(14, BinaryArrayType::Single, lengths, {}, MemberType::classOf(std::string(className), 2));
}

// With default tweaks this gives the valid baseline. The hooks act in stream order: member list,
// member values, arrays, then whatever goes before the end, so a case can break one part and leave
// its surroundings intact.
Bytes build(const Tweaks& t = {}) {
    Writer w;
    w.header(t.rootId);
    w.library(2, "Assembly-CSharp");
    auto members = standardMembers();
    if (t.members) t.members(members);
    w.classWithMembersAndTypes(1, t.rootName, members, 2);
    // Values are chosen by member name, not position, so retyping a member does not alter what is
    // written for it. A name the code does not know gets no value at all unless the `value` hook
    // supplies one.
    for (const auto& m : members) {
        if (t.value && t.value(w, m.name)) continue;
        // Member k refers to array 3 + k, for example arrayOfSortingLayerName at index 5 to array
        // 8. The loop stops at 12 because CameraX, the last member, is stored in place instead of
        // by reference.
        for (std::size_t k = 0; k < 12; ++k)
            if (kMyLevelDataMembers[k] == m.name) w.memberReference(3 + static_cast<std::int32_t>(k));
        if (m.name == "CameraX") w.f32(1.0f);
    }
    // The arrays follow the root that refers to them, so the references in the class record all
    // point forward and can be resolved only once later records have been read.
    for (std::int32_t id = 3; id <= 14; ++id) {
        if (t.array && t.array(w, id)) continue;
        switch (id) {
            case 3: case 4: case 5: case 6:
                w.arraySinglePrimitive(id, 1, PrimitiveType::Single);
                w.f32(0.5f);
                break;
            case 7: case 11: case 13:
                w.arraySinglePrimitive(id, 1, PrimitiveType::Int32);
                w.i32(1);
                break;
            case 8:
                // The string is written inside the array as its single element, yet it has its own
                // id 15, so other records can refer to it.
                w.arraySingleString(8, 1);
                w.objectString(15, "Default");
                break;
            case 9: case 10: case 12:
                w.arraySinglePrimitive(id, 1, PrimitiveType::Boolean);
                w.boolean(true);
                break;
            case 14:
                entriesHeader(w, 1);
                // The header above promises one element, so whatever the hook writes has to fill
                // exactly that slot. Returning false falls back to the standard entry.
                if (!(t.entry && t.entry(w))) standardEntry(w);
                break;
        }
    }
    if (t.beforeEnd) t.beforeEnd(w);
    w.messageEnd();
    return w.take();
}

// Replaces the member `name`'s type.
std::function<void(std::vector<nrbf::MemberDef>&)> retype(std::string_view name, MemberType type) {
    // Changes the declaration only; the value and the array behind it stay standard, which is how
    // a case sets the two at odds. The hook holds a view of `name`, not a copy, so the text must
    // outlive it, as string literals do.
    return [name, type](std::vector<nrbf::MemberDef>& ms) {
        for (auto& m : ms)
            if (m.name == name) m.type = type;
    };
}

std::function<bool(Writer&, std::string_view)> valueOf(std::string_view name, std::function<void(Writer&)> write) {
    // Replaces the value of one member and declines all others, which keep their standard values.
    return [name, write](Writer& w, std::string_view m) {
        if (m != name) return false;
        write(w);
        return true;
    };
}

std::function<bool(Writer&, std::int32_t)> arrayOf(std::int32_t id, std::function<void(Writer&)> write) {
    // Reports the array as done even if `write` wrote nothing, so an empty `write` removes that
    // array from the stream.
    return [id, write](Writer& w, std::int32_t i) {
        if (i != id) return false;
        write(w);
        return true;
    };
}

// Takes the bytes by value, so the shared baseline stays unchanged for the cases after it. An
// offset past the end throws from at().
Bytes withByte(Bytes b, std::size_t at, std::uint8_t v) {
    b.at(at) = v;
    return b;
}

Bytes append(Bytes b, std::initializer_list<int> tail) {
    for (int x : tail) b.push_back(static_cast<std::uint8_t>(x));
    return b;
}

// Offset of the first occurrence of `needle`.
std::size_t find(const Bytes& hay, const Bytes& needle) {
    // A missing needle records a failure but does not stop the caller, which then receives
    // hay.size() as the offset.
    auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end());
    EXPECT_NE(it, hay.end());
    return static_cast<std::size_t>(it - hay.begin());
}

// Gives the characters without a length prefix. An offset found with it is that of the first
// character, and for short strings the one-byte length sits just before it.
Bytes str(std::string_view s) { return Bytes(s.begin(), s.end()); }

// One damaged stream and the reason it must be refused for. The name becomes part of a GoogleTest
// test name, so it has to be unique and made of letters and digits.
struct Case {
    std::string name;
    Bytes bytes;
    std::string expected;  // a fragment of the message
};

// The standard stream with arrayOfOutfits appended as a 14th member whose value `value` writes;
// `array`, when given, is written as array 20 of three elements of that type.
Tweaks withOutfits(MemberType declared, std::function<void(Writer&)> value, std::optional<PrimitiveType> array) {
    Tweaks t;
    // Appended last, so its value comes after CameraX in the class record and the first thirteen
    // members keep their places.
    t.members = [declared](std::vector<nrbf::MemberDef>& ms) { ms.push_back({kMyLevelDataOutfitsMember, declared}); };
    t.value = valueOf(kMyLevelDataOutfitsMember, std::move(value));
    if (array)
        t.beforeEnd = [type = *array](Writer& w) {
            // Id 20 is clear of the ids 1 to 16 that the standard stream uses. Nothing refers to
            // this array unless `value` does so.
            w.arraySinglePrimitive(20, 3, type);
            // primitive() is given the raw bits of a value: 0x3F800000 is 1.0 as a Single, while
            // other types get the number 2.
            for (int i = 0; i < 3; ++i) w.primitive(type, type == PrimitiveType::Single ? 0x3F800000u : 2u);
        };
    return t;
}

std::vector<Case> cases() {
    std::vector<Case> cs;
    const Bytes good = build();
    // The immediately called lambdas below build their bytes while the argument list is evaluated,
    // so each case starts from fresh Tweaks and cannot leak an edit into the next.
    auto add = [&](std::string name, Bytes bytes, std::string expected) {
        cs.push_back({std::move(name), std::move(bytes), std::move(expected)});
    };

    // Not a stream at all, or the wrong kind of one.
    add("Empty", {}, "the input ends inside the serialization header");
    add("JsonText", str("{\"CameraX\": 1}"), "not an MS-NRBF stream");
    // Offset 9 is the low byte of the major version: one byte of record kind, four of root id and
    // four of header id come before it.
    add("FormatVersion2", withByte(good, 9, 2), "format version 2.0 is not 1.0");
    add("UnknownRecordKind", [&] {
        Tweaks t;
        t.beforeEnd = [](Writer& w) { w.u8(19); };
        return build(t);
    }(), "unknown record kind 19");
    add("RecordKind255", [&] {
        Tweaks t;
        t.beforeEnd = [](Writer& w) { w.u8(255); };
        return build(t);
    }(), "unknown record kind 255");
    // Kind 21 is a record the format does define, so the reader has to refuse it with a reason of
    // its own and not as an unknown kind.
    add("MethodCallRecord", [&] {
        Tweaks t;
        t.beforeEnd = [](Writer& w) { w.u8(21); };
        return build(t);
    }(), "remoting calls");
    // Array 3 exists, so the reference itself resolves; only its place outside a member or array
    // element is wrong.
    add("TopLevelMemberReference", [&] {
        Tweaks t;
        t.beforeEnd = [](Writer& w) { w.memberReference(3); };
        return build(t);
    }(), "cannot stand at the top level");
    add("BytesAfterMessageEnd", append(good, {0x00}), "1 bytes follow the MessageEnd record");
    // MessageEnd is a single byte, so dropping the last byte removes that record and leaves all
    // before it complete.
    add("NoMessageEnd", Bytes(good.begin(), good.end() - 1), "ends without a MessageEnd");

    // Truncated at several points: inside the header, the library, the class record, its
    // member values, an array, a string, the entry.
    const std::size_t classAt = find(good, str("MyLevelData")) - 6;
    // classAt is the class record's kind byte: kind, a four-byte id and a length byte precede the
    // name, hence the 6. From there, 3 cuts the object id and 40 stops after the second member
    // name's length byte. The 7 leaves two bytes of array 3's length. After "childIndex", 30
    // covers the remaining metadata (10 + 12 + 2 + 2 + 4 bytes), so the entry ends before its
    // first value.
    for (std::size_t cut : {std::size_t{3}, std::size_t{20}, classAt + 3, classAt + 40, find(good, str("serializationInfo[]")) + 4,
                            find(good, {0x0F, 0x03, 0, 0, 0}) + 7, find(good, str("Default")) + 3,
                            find(good, str("childIndex")) + 30})
        add("TruncatedAt" + std::to_string(cut), Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)),
            "the input ends inside");

    // The root.
    add("RootOfAnotherClass", [&] {
        Tweaks t;
        t.rootName = "MyLevelData2";
        return build(t);
    }(), "the root object is a 'MyLevelData2' record, not MyLevelData");
    add("RootIsAnArray", [&] {
        Tweaks t;
        t.rootId = 3;
        return build(t);
    }(), "the root object is an array of primitive Single");
    add("RootNotInStream", [&] {
        Tweaks t;
        t.rootId = 99;
        return build(t);
    }(), "the root object 99 is not in the stream");
    add("RootAsSystemClass", [&] {
        // The same class record as SystemClassWithMembersAndTypes: kind 4 and no LibraryId.
        Bytes b = good;
        b[classAt] = 0x04;
        // The pattern is the end of the class metadata: 0x0B is CameraX's type, then come
        // LibraryId 2 and the first member value, a reference to array 3. Adding 1 steps over the
        // 0x0B, so the four bytes erased are the LibraryId.
        std::size_t lib = find(b, {0x0B, 0x02, 0, 0, 0, 0x09, 0x03, 0, 0, 0}) + 1;
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(lib), b.begin() + static_cast<std::ptrdiff_t>(lib) + 4);
        return b;
    }(), "MyLevelData is written as a system class");

    // Members.
    add("MissingMember", [&] {
        Tweaks t;
        t.members = [](std::vector<nrbf::MemberDef>& ms) { ms.pop_back(); };
        return build(t);
    }(), "MyLevelData has no member 'CameraX'");
    add("ExtraMember", [&] {
        Tweaks t;
        t.members = [](std::vector<nrbf::MemberDef>& ms) {
            ms.push_back({"extra", MemberType::primitiveOf(PrimitiveType::Int32)});
        };
        t.value = valueOf("extra", [](Writer& w) { w.i32(5); });
        return build(t);
    }(), "MyLevelData has an unexpected member 'extra'");
    add("MemberNamedTwice", [&] {
        Tweaks t;
        // Both members then write a reference to array 3, since values are looked up by name.
        t.members = [](std::vector<nrbf::MemberDef>& ms) { ms[1].name = ms[0].name; };
        return build(t);
    }(), "member 'arrayOfPositionsX' of class 'MyLevelData' is named twice");
    add("FloatArrayDeclaredAsDoubles", [&] {
        Tweaks t;
        // The reference and array 3 itself remain Single, so the complaint has to come from the
        // declared type.
        t.members = retype("arrayOfPositionsX", MemberType::primitiveArrayOf(PrimitiveType::Double));
        return build(t);
    }(), "member 'arrayOfPositionsX' is declared as array of primitive Double, expected array of primitive Single");
    add("CameraXDeclaredAsInt32", [&] {
        Tweaks t;
        t.members = retype("CameraX", MemberType::primitiveOf(PrimitiveType::Int32));
        return build(t);
    }(), "member 'CameraX' is declared as primitive Int32, expected primitive Single");
    add("StringsDeclaredAsObject", [&] {
        Tweaks t;
        t.members = retype("arrayOfSortingLayerName", MemberType{});
        return build(t);
    }(), "member 'arrayOfSortingLayerName' is declared as object, expected string array");
    add("StructureDeclaredAsOtherClass", [&] {
        Tweaks t;
        t.members = retype("arrayOfStructure", MemberType::classOf("Other[]", 2));
        return build(t);
    }(), "member 'arrayOfStructure' is declared as class 'Other[]' (library 2)");
    add("FloatMemberPointsAtInts", [&] {
        Tweaks t;
        t.value = valueOf("arrayOfPositionsX", [](Writer& w) { w.memberReference(7); });
        return build(t);
    }(), "arrayOfPositionsX refers to an array of primitive Int32, expected array of primitive Single");
    add("BoolMemberPointsAtString", [&] {
        Tweaks t;
        t.value = valueOf("arrayOfActiveStatus", [](Writer& w) { w.memberReference(15); });
        // Nothing would refer to array 10 any more. It is dropped so that the wrong reference is
        // the only defect and no stray object is left behind.
        t.array = arrayOf(10, [](Writer&) {});
        return build(t);
    }(), "arrayOfActiveStatus refers to a string");
    add("NullArray", [&] {
        Tweaks t;
        t.value = valueOf("arrayOfPositionsZ", [](Writer& w) { w.objectNull(); });
        t.array = arrayOf(5, [](Writer&) {});
        return build(t);
    }(), "arrayOfPositionsZ is null");
    add("NullRunAsMember", [&] {
        Tweaks t;
        t.value = valueOf("arrayOfPositionsZ", [](Writer& w) { w.objectNullMultiple256(2); });
        return build(t);
    }(), "a run of nulls cannot stand for a class member");

    // Lengths that do not fit the input.
    add("OversizeFloatArray", [&] {
        Tweaks t;
        // The length is claimed without any elements behind it: 2147483647 Singles would need
        // about 8 GB, so the reader has to weigh the length against the bytes that remain.
        t.array = arrayOf(3, [](Writer& w) { w.arraySinglePrimitive(3, 0x7FFFFFFF, PrimitiveType::Single); });
        return build(t);
    }(), "array length 2147483647 of Single does not fit");
    add("OversizeStringArray", [&] {
        Tweaks t;
        t.array = arrayOf(8, [](Writer& w) {
            w.arraySingleString(8, 0x7FFFFFFF);
            // A five-byte null run can fill the whole array, so unlike the float case the data
            // does match the length. The refusal rests on a limit for the total number of
            // elements.
            w.objectNullMultiple(0x7FFFFFFF);
        });
        return build(t);
    }(), "the arrays would hold more elements than the input has bytes");
    add("NegativeLength", [&] {
        Tweaks t;
        t.array = arrayOf(7, [](Writer& w) { w.arraySinglePrimitive(7, -1, PrimitiveType::Int32); });
        return build(t);
    }(), "an array length is negative");
    add("OversizeMemberCount", [&] {
        Bytes b = good;
        // The name is 11 bytes long, so this is the little-endian member count, 13. Setting its
        // top byte to 0x7F gives 0x7F00000D, which is 2130706445.
        std::size_t at = find(b, str("MyLevelData")) + 11;
        b[at + 3] = 0x7F;
        return b;
    }(), "member count 2130706445 does not fit");
    add("OversizeStringLength", [&] {
        Bytes b = good;
        std::size_t at = find(b, str("Default")) - 1;  // its one-byte length, 7
        b[at] = 0xFF;
        // Each prefix byte carries seven bits, low group first, and its top bit says that another
        // follows. Four 0xFF bytes give 28 one bits and 0x07 adds three: 2147483647, the largest
        // length allowed.
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(at) + 1, {0xFF, 0xFF, 0xFF, 0x07});
        return b;
    }(), "the input ends inside a string value: it claims 2147483647 bytes");
    add("LengthPrefixPast31Bits", [&] {
        Bytes b = good;
        std::size_t at = find(b, str("Default")) - 1;
        b[at] = 0xFF;
        // The last byte is 0x0F here, not 0x07, which adds a 32nd bit to the length.
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(at) + 1, {0xFF, 0xFF, 0xFF, 0x0F});
        return b;
    }(), "exceeds 31 bits");
    add("OneStringReferencedTooOften", [&] {
        // 100 KB of text shared by 2000 elements would decode to 200 MB of copies.
        Tweaks t;
        t.array = arrayOf(8, [](Writer& w) {
            w.arraySingleString(8, 2000);
            w.objectString(15, std::string(100000, 'x'));
            // Starts at 1 because the string itself is element 0. Each reference takes five bytes,
            // so the input stays near 110 KB and its 2000 elements pass the element limit; only
            // the size after copying is excessive.
            for (int i = 1; i < 2000; ++i) w.memberReference(15);
        });
        return build(t);
    }(), "shared objects would be copied into more memory than the input could describe");
    add("NullRunPastArrayEnd", [&] {
        Tweaks t;
        t.array = arrayOf(8, [](Writer& w) {
            w.arraySingleString(8, 2);
            w.objectNullMultiple256(3);
        });
        return build(t);
    }(), "a run of 3 nulls overruns the array, which has 2 elements left");

    // References.
    add("DanglingReference", [&] {
        Tweaks t;
        t.value = valueOf("arrayOfPositionsY", [](Writer& w) { w.memberReference(999); });
        // Array 4 has lost its only reference, so it is left out to keep the dangling one as the
        // sole fault.
        t.array = arrayOf(4, [](Writer&) {});
        return build(t);
    }(), "reference to object 999, which the stream does not hold");
    add("DanglingStringReference", [&] {
        Tweaks t;
        t.array = arrayOf(8, [](Writer& w) {
            w.arraySingleString(8, 1);
            // Id 15 normally belongs to the string written in this slot. Here that string is never
            // written, so the reference has no target.
            w.memberReference(15);
        });
        return build(t);
    }(), "reference to object 15, which the stream does not hold");
    add("RootRefersToItself", [&] {
        Tweaks t;
        t.value = valueOf("arrayOfPositionsX", [](Writer& w) { w.memberReference(1); });
        t.array = arrayOf(3, [](Writer&) {});
        return build(t);
    }(), "reference cycle: arrayOfPositionsX refers to object 1, which contains it");
    add("EntryRefersToItsArray", [&] {
        Tweaks t;
        t.entry = [](Writer& w) {
            w.memberReference(14);
            return true;
        };
        return build(t);
    }(), "reference cycle: arrayOfStructure[0] refers to object 14, which contains it");
    add("StringArrayContainsItself", [&] {
        Tweaks t;
        t.array = arrayOf(8, [](Writer& w) {
            w.arraySingleString(8, 2);
            w.objectString(15, "Default");
            w.memberReference(8);
        });
        return build(t);
    }(), "reference cycle: arrayOfSortingLayerName[1] refers to object 8");
    add("IdUsedTwice", [&] {
        Tweaks t;
        t.array = arrayOf(8, [](Writer& w) {
            w.arraySingleString(8, 1);
            // Id 7 was already taken by the Int32 array of base sorting orders, written just
            // before this one.
            w.objectString(7, "Default");
        });
        return build(t);
    }(), "object id 7 is used twice");
    add("UndefinedLibrary", [&] {
        Tweaks t;
        t.members = retype("arrayOfStructure", MemberType::classOf("serializationInfo[]", 40));
        return build(t);
    }(), "library id 40 is not defined by any BinaryLibrary record");
    add("LibraryDefinedTwice", [&] {
        Tweaks t;
        t.beforeEnd = [](Writer& w) { w.library(2, "Again"); };
        return build(t);
    }(), "library id 2 is defined twice");
    add("ClassWithIdWithoutMetadata", [&] {
        Tweaks t;
        t.entry = [](Writer& w) {
            // A ClassWithId record borrows its member list from an earlier class record. No object
            // 50 exists, so the reader cannot know how to read the two values that follow.
            w.classWithId(16, 50);
            w.i32(0);
            w.i32(-1);
            return true;
        };
        return build(t);
    }(), "ClassWithId takes its metadata from object 50, which is not an earlier class record");
    add("ObjectOutsideTheRecord", [&] {
        Tweaks t;
        t.beforeEnd = [](Writer& w) { w.objectString(40, "stray"); };
        return build(t);
    }(), "object 40 (a string) is not part of the MyLevelData record");

    // Values.
    add("BooleanTwo", [&] {
        Tweaks t;
        t.array = arrayOf(9, [](Writer& w) {
            w.arraySinglePrimitive(9, 1, PrimitiveType::Boolean);
            w.u8(2);
        });
        return build(t);
    }(), "Boolean value 2 is neither 0 nor 1");
    add("StringNotUtf8", [&] {
        Tweaks t;
        t.array = arrayOf(8, [](Writer& w) {
            w.arraySingleString(8, 1);
            // 0xC0 0xAF is an overlong two-byte form of '/', which UTF-8 forbids. The lead and
            // continuation bits look right, so a check of those alone would accept it.
            w.objectString(15, "\xC0\xAF");
        });
        return build(t);
    }(), "a string value is not valid UTF-8");
    add("StringArrayHoldsAnArray", [&] {
        Tweaks t;
        t.array = arrayOf(8, [](Writer& w) {
            w.arraySingleString(8, 1);
            w.arraySinglePrimitive(15, 0, PrimitiveType::Int32);
        });
        return build(t);
    }(), "arrayOfSortingLayerName[0] is an array of primitive Int32, not a string");
    add("ArrayOfDecimals", [&] {
        Tweaks t;
        t.array = arrayOf(3, [](Writer& w) { w.arraySinglePrimitive(3, 1, PrimitiveType::Decimal); });
        return build(t);
    }(), "arrays of Decimal are not supported");

    // The entries.
    add("NullEntry", [&] {
        Tweaks t;
        t.entry = [](Writer& w) {
            w.objectNull();
            return true;
        };
        return build(t);
    }(), "arrayOfStructure[0] is null");
    add("EntryOfAnotherClass", [&] {
        Tweaks t;
        t.entry = [](Writer& w) {
            const nrbf::MemberDef members[2] = {{"childIndex", MemberType::primitiveOf(PrimitiveType::Int32)},
                                                {"parentIndex", MemberType::primitiveOf(PrimitiveType::Int32)}};
            w.classWithMembersAndTypes(16, "Other", members, 2);
            w.i32(0);
            w.i32(0);
            return true;
        };
        return build(t);
    }(), "arrayOfStructure[0] is a class record 'Other', not a serializationInfo record");
    add("EntryMemberIsInt64", [&] {
        Tweaks t;
        t.entry = [](Writer& w) {
            const nrbf::MemberDef members[2] = {{"childIndex", MemberType::primitiveOf(PrimitiveType::Int32)},
                                                {"parentIndex", MemberType::primitiveOf(PrimitiveType::Int64)}};
            w.classWithMembersAndTypes(16, "serializationInfo", members, 2);
            w.i32(0);
            // Written as eight bytes to agree with the declared Int64, so the stream stays aligned
            // and only the type is wrong.
            w.primitive(PrimitiveType::Int64, 0);
            return true;
        };
        return build(t);
    }(), "member 'arrayOfStructure[0].parentIndex' is declared as primitive Int64, expected primitive Int32");
    add("EntryMissingParentIndex", [&] {
        Tweaks t;
        t.entry = [](Writer& w) {
            const nrbf::MemberDef members[1] = {{"childIndex", MemberType::primitiveOf(PrimitiveType::Int32)}};
            w.classWithMembersAndTypes(16, "serializationInfo", members, 2);
            w.i32(0);
            return true;
        };
        return build(t);
    }(), "arrayOfStructure[0] has no member 'parentIndex'");
    add("EntryOfAnotherLibrary", [&] {
        Tweaks t;
        t.entry = [](Writer& w) {
            // The library is defined between the array header and its element. The entry has the
            // right class name and members, so only the library tells it apart from a valid one.
            w.library(30, "Elsewhere");
            const nrbf::MemberDef members[2] = {{"childIndex", MemberType::primitiveOf(PrimitiveType::Int32)},
                                                {"parentIndex", MemberType::primitiveOf(PrimitiveType::Int32)}};
            w.classWithMembersAndTypes(16, "serializationInfo", members, 30);
            w.i32(0);
            w.i32(0);
            return true;
        };
        return build(t);
    }(), "library 'Elsewhere', but the array's is 'Assembly-CSharp'");
    add("EntriesOfAnotherElementClass", [&] {
        Tweaks t;
        // With length 0 there are no entries to inspect, so the wrong class can be noticed only in
        // the array's own element type.
        t.array = arrayOf(14, [](Writer& w) { entriesHeader(w, 0, "Other"); });
        return build(t);
    }(), "arrayOfStructure is an array of class 'Other' (library 2), expected class 'serializationInfo'");
    add("TwoDimensionalEntries", [&] {
        Tweaks t;
        t.array = arrayOf(14, [](Writer& w) {
            const std::int32_t lengths[2] = {0, 0};
            w.binaryArray(14, BinaryArrayType::Rectangular, lengths, {}, MemberType::classOf("serializationInfo", 2));
        });
        return build(t);
    }(), "array rank 2: only single-dimensional arrays are supported");
    add("LowerBoundNotZero", [&] {
        Tweaks t;
        t.array = arrayOf(3, [](Writer& w) {
            // An empty array needs no elements, which leaves the lower bound of 5 as the one thing
            // to object to.
            const std::int32_t lengths[1] = {0};
            const std::int32_t bounds[1] = {5};
            w.binaryArray(3, BinaryArrayType::SingleOffset, lengths, bounds, MemberType::primitiveOf(PrimitiveType::Single));
        });
        return build(t);
    }(), "arrayOfPositionsX is an array with lower bound 5, not 0");
    add("DeepNesting", [&] {
        Tweaks t;
        t.beforeEnd = [](Writer& w) {
            // Each one-element array holds the next as its element, so 100 of them open 100 levels
            // before the null fills the innermost, well past the limit of 64.
            for (int i = 0; i < 100; ++i) w.arraySingleObject(100 + i, 1);
            w.objectNull();
        };
        return build(t);
    }(), "records nest more than 64 deep");

    // The outfits a later build adds: optional, but when there an array of Int32.
    add("OutfitsDeclaredAsSingles", build(withOutfits(MemberType::primitiveArrayOf(PrimitiveType::Single),
                                                       [](Writer& w) { w.memberReference(20); },
                                                       PrimitiveType::Single)),
        "member 'arrayOfOutfits' is declared as array of primitive Single, expected array of primitive Int32");
    add("OutfitsNull", build(withOutfits(MemberType::primitiveArrayOf(PrimitiveType::Int32),
                                          [](Writer& w) { w.objectNull(); }, std::nullopt)),
        "arrayOfOutfits is null");
    // Points at the string array the record already uses, so no array 20 is written and no stray
    // object arises.
    add("OutfitsAreTheLayerNames", build(withOutfits(MemberType::primitiveArrayOf(PrimitiveType::Int32),
                                                      [](Writer& w) { w.memberReference(8); }, std::nullopt)),
        "arrayOfOutfits refers to");
    // The declaration is right and only array 20 has the wrong element type, so the mismatch shows
    // only when the reference is followed.
    add("OutfitsArrayOfSingles", build(withOutfits(MemberType::primitiveArrayOf(PrimitiveType::Int32),
                                                    [](Writer& w) { w.memberReference(20); },
                                                    PrimitiveType::Single)),
        "arrayOfOutfits refers to an array of primitive Single");
    return cs;
}

// Failures and test lists show the case's name, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LevelReject : public ::testing::TestWithParam<Case> {};

// Checking the message as well as the failure keeps a case from passing because the stream was
// refused for some other reason.
TEST_P(LevelReject, IsRejectedWithItsReason) {
    const Case& c = GetParam();
    auto r = fromNrbf(c.bytes);
    ASSERT_FALSE(r.ok()) << "accepted";
    const Error& e = r.error();
    EXPECT_NE(e.message.find(c.expected), std::string::npos) << e.describe();
    // The offset may equal the size, since running out of input is reported at its end.
    EXPECT_LE(e.offset, c.bytes.size()) << e.describe();
    // rfind with position 0 can match only at the start, so this tests that the description begins
    // with the prefix.
    EXPECT_EQ(e.describe().rfind("at byte ", 0), 0u) << e.describe();
}

INSTANTIATE_TEST_SUITE_P(Malformed, LevelReject, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// Guards the whole table: if the baseline were refused, a case could fail for a defect it did not
// introduce.
TEST(LevelRejectAll, TheStandardStreamIsAccepted) {
    // The cases above are edits of this stream, which itself is fine.
    auto r = fromNrbf(build());
    ASSERT_TRUE(r.ok()) << r.error().describe();
    EXPECT_EQ(r.value().arrayOfSortingLayerName[0], "Default");
    EXPECT_EQ(r.value().arrayOfStructure[0], (serializationInfo{0, -1}));
}

TEST(LevelRejectAll, AStreamWithOutfitsIsAcceptedAndOneWithoutHasNone) {
    auto with = fromNrbf(build(withOutfits(MemberType::primitiveArrayOf(PrimitiveType::Int32),
                                           [](Writer& w) { w.memberReference(20); }, PrimitiveType::Int32)));
    ASSERT_TRUE(with.ok()) << with.error().describe();
    // withOutfits fills array 20 with three elements of 2 for any type but Single.
    EXPECT_EQ(with.value().arrayOfOutfits, (std::vector<std::int32_t>{2, 2, 2}));
    auto without = fromNrbf(build());
    ASSERT_TRUE(without.ok());
    EXPECT_FALSE(without.value().arrayOfOutfits);
}

TEST(LevelRejectAll, EveryTruncationIsRejected) {
    MyLevelData d(3, 2, 1, 1, 1);
    d.arrayOfSortingLayerName = {"Default", std::nullopt, "Default"};
    d.arrayOfStructure = {{0, -1}, {1, 0}};
    // The order matters: outfits are set on the same record in the second pass and not cleared
    // again, so the pass without them has to come first.
    for (bool outfits : {false, true}) {
        if (outfits) d.arrayOfOutfits = std::vector<std::int32_t>(9, 1);
        const Bytes full = toNrbf(d).value();
        // Stops before full.size(), since the complete stream is valid. The empty prefix is
        // included.
        for (std::size_t n = 0; n < full.size(); ++n) {
            auto r = fromNrbf(std::span(full.data(), n));
            ASSERT_FALSE(r.ok()) << "prefix of " << n << " bytes accepted (outfits " << outfits << ")";
            EXPECT_LE(r.error().offset, n);
        }
    }
}

TEST(LevelRejectAll, SingleByteChangesNeverCrash) {
    // Each byte of a small stream set to a handful of values: every result is either an error
    // or a record that encodes and decodes to itself.
    MyLevelData d(2, 2, 1, 1, 1);
    d.arrayOfSortingLayerName = {"Default", "Default"};
    d.arrayOfStructure = {{0, -1}, {1, 0}};
    const Bytes full = toNrbf(d).value();
    int accepted = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        // The values aim at different fields: the small ones are valid record kinds or type codes,
        // 0x7F in a top byte makes a length huge, and 0x80 and 0xFF turn it negative or make a
        // one-byte string prefix run on into the next byte.
        for (int v : {0x00, 0x01, 0x02, 0x07, 0x09, 0x0B, 0x11, 0x7F, 0x80, 0xFF}) {
            Bytes b = full;
            b[i] = static_cast<std::uint8_t>(v);
            auto r = fromNrbf(b);
            if (!r.ok()) continue;
            ++accepted;
            // Whatever the reader accepts, the writer must be able to encode. A reader that let
            // through a string of invalid UTF-8, for instance, would fail here because the writer
            // refuses it.
            auto again = toNrbf(r.value());
            ASSERT_TRUE(again.ok());
            auto back = fromNrbf(again.value());
            ASSERT_TRUE(back.ok());
            // Plain equality is too weak for floats: 0x80 in the top byte of a zero makes it -0,
            // which compares equal to 0 although its bytes differ.
            EXPECT_TRUE(sameBits(back.value(), r.value()));
        }
    }
    EXPECT_GT(accepted, 0);  // value bytes may change freely
}

}  // namespace
