/*
 * Converts a MyLevelData record to and from the .NET binary format. toNrbf checks sizes and text,
 * then writes the root record followed by the arrays it refers to by id. fromNrbf first tries
 * readUsualLayout, a direct pass over the expected layout, and falls back to fromNrbfGeneral,
 * which decodes the whole object graph and lets Mapper check and copy it. The writer and both
 * readers depend on one member order, shared through kMyLevelDataMembers and kKinds, so a change
 * to a member has to reach all three.
 */
#include "game/persistence/MyLevelData.h"

#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace playset::persistence {

namespace {

// Runs inside the constructor's initialiser list, so a negative count is reported by name before
// it can turn into a huge unsigned length.
std::size_t checkedSize(std::int32_t n, const char* name) {
    if (n < 0) throw std::invalid_argument(std::string("MyLevelData: ") + name + " is negative");
    return static_cast<std::size_t>(n);
}

// Compares bit patterns instead of values: a NaN equals a NaN with the same bits, which == would
// deny, while 0.0 and -0.0 count as different, which == would not notice.
bool sameFloats(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return false;
    return true;
}

using nrbf::BinaryArrayType;
using nrbf::BinaryType;
using nrbf::MemberType;
using nrbf::Object;
using nrbf::PrimitiveType;
using nrbf::RecordType;
using nrbf::Slot;

constexpr std::string_view kRootClass = "MyLevelData";
constexpr std::string_view kEntryClass = "serializationInfo";
constexpr std::string_view kEntryArrayClass = "serializationInfo[]";

// The shapes a member can have. The general reader picks its check and its copy routine by this,
// and usualLayout its field specification.
enum class Kind { Floats, Ints, Bools, Strings, Entries, Float };

// Parallel to the first 13 names of kMyLevelDataMembers, so position matters: index 4 is the base
// sorting order (Ints), 11 the structure (Entries) and 12 CameraX (Float). The optional outfits
// array is not listed, because it is handled apart wherever the table is used.
constexpr std::array<Kind, 13> kKinds = {
    Kind::Floats, Kind::Floats, Kind::Floats,  Kind::Floats, Kind::Ints,    Kind::Strings, Kind::Bools,
    Kind::Bools,  Kind::Ints,   Kind::Bools,   Kind::Ints,   Kind::Entries, Kind::Float,
};

// ---------------------------------------------------------------------------------------------
// Writing

constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kFirstArrayId = 3;  // arrays 3..14 in member order
// Twelve arrays take ids 3 to 14, so the first free id is 15. The outfits array takes 15 when
// present, and strings and structure entries then start at 16.
constexpr std::int32_t kFirstFreeId = kFirstArrayId + 12;
constexpr std::int32_t kOutfitsId = kFirstFreeId;  // only when the record has arrayOfOutfits

bool fitsInt32(std::size_t n) { return n <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()); }

// A vector<bool> has no plain array of bools behind it that could be copied as a block, so each
// value is expanded to one byte, 1 or 0.
void writeBools(nrbf::Writer& w, std::int32_t id, const std::vector<bool>& values) {
    w.arraySinglePrimitive(id, static_cast<std::int32_t>(values.size()), PrimitiveType::Boolean);
    std::uint8_t* out = w.extend(values.size());
    for (bool v : values) *out++ = v ? 1 : 0;
}

}  // namespace

// Only the first use of size is checked; the plain casts after it rely on that check having run.
// Members are initialised in the order the class declares them, whatever the order here, so
// arrayOfPositionsX must stay declared ahead of the others sized by it.
MyLevelData::MyLevelData(std::int32_t size, std::int32_t allObjectSize, std::int32_t generatorSize,
                         std::int32_t switcherSize, std::int32_t StateChangerSize)
    : arrayOfPositionsX(checkedSize(size, "size")),
      arrayOfPositionsY(static_cast<std::size_t>(size)),
      arrayOfPositionsZ(static_cast<std::size_t>(size)),
      arrayOfLocalScaleX(static_cast<std::size_t>(size)),
      arrayOfBaseSortingOrder(static_cast<std::size_t>(size)),
      arrayOfSortingLayerName(static_cast<std::size_t>(size)),
      arrayOfIsAllowToDrag(static_cast<std::size_t>(size)),
      arrayOfActiveStatus(static_cast<std::size_t>(size)),
      arrayOfGeneratorObjectUsed(checkedSize(generatorSize, "generatorSize")),
      arrayOfSwitcherObjectsUsed(checkedSize(switcherSize, "switcherSize")),
      arrayOfStateChangerObjectsUsed(checkedSize(StateChangerSize, "StateChangerSize")),
      arrayOfStructure(checkedSize(allObjectSize, "allObjectSize")) {}

// Exact equality of two records. Absence counts as a value of its own: a null layer name differs
// from an empty one, and a record without outfits differs from one whose outfits array is empty.
bool sameBits(const MyLevelData& a, const MyLevelData& b) {
    return sameFloats(a.arrayOfPositionsX, b.arrayOfPositionsX) && sameFloats(a.arrayOfPositionsY, b.arrayOfPositionsY) &&
           sameFloats(a.arrayOfPositionsZ, b.arrayOfPositionsZ) &&
           sameFloats(a.arrayOfLocalScaleX, b.arrayOfLocalScaleX) &&
           a.arrayOfBaseSortingOrder == b.arrayOfBaseSortingOrder &&
           a.arrayOfSortingLayerName == b.arrayOfSortingLayerName && a.arrayOfIsAllowToDrag == b.arrayOfIsAllowToDrag &&
           a.arrayOfActiveStatus == b.arrayOfActiveStatus &&
           a.arrayOfGeneratorObjectUsed == b.arrayOfGeneratorObjectUsed &&
           a.arrayOfSwitcherObjectsUsed == b.arrayOfSwitcherObjectsUsed &&
           a.arrayOfStateChangerObjectsUsed == b.arrayOfStateChangerObjectsUsed &&
           a.arrayOfStructure == b.arrayOfStructure &&
           std::bit_cast<std::uint32_t>(a.CameraX) == std::bit_cast<std::uint32_t>(b.CameraX) &&
           a.arrayOfOutfits == b.arrayOfOutfits;
}

// Returns an Error for data the format cannot hold; a half-written buffer is then simply dropped
// with the writer. Object ids are fixed for the arrays and counted up from nextId for strings and
// structure entries.
Result<std::vector<std::uint8_t>> toNrbf(const MyLevelData& d, std::string_view libraryName) {
    const std::size_t sizes[12] = {
        d.arrayOfPositionsX.size(),          d.arrayOfPositionsY.size(),          d.arrayOfPositionsZ.size(),
        d.arrayOfLocalScaleX.size(),         d.arrayOfBaseSortingOrder.size(),    d.arrayOfSortingLayerName.size(),
        d.arrayOfIsAllowToDrag.size(),       d.arrayOfActiveStatus.size(),        d.arrayOfGeneratorObjectUsed.size(),
        d.arrayOfSwitcherObjectsUsed.size(), d.arrayOfStateChangerObjectsUsed.size(), d.arrayOfStructure.size(),
    };
    // Bytes per entry as written (a string counted as a reference to an earlier one), so the
    // buffer is sized once for the usual record.
    constexpr std::size_t kEntryBytes[12] = {4, 4, 4, 4, 4, 5, 1, 1, 4, 1, 4, 17};
    // This is a starting size and not a limit. For example, 100 x positions add 400 bytes and 100
    // structure entries add 1700, while a layer name written for the first time takes more than
    // the 5 bytes counted for it.
    std::size_t estimate = 4096 + libraryName.size();
    for (std::size_t i = 0; i < 12; ++i) {
        // Lengths are written as signed 32-bit numbers, and the casts further down have no check
        // of their own, so each array has to pass here first.
        if (!fitsInt32(sizes[i]))
            return Error{Error::kNoOffset, "MyLevelData: " + std::string(kMyLevelDataMembers[i]) + " has more than 2^31 - 1 entries"};
        estimate += sizes[i] * kEntryBytes[i];
    }
    if (d.arrayOfOutfits) {
        if (!fitsInt32(d.arrayOfOutfits->size()))
            return Error{Error::kNoOffset, "MyLevelData: arrayOfOutfits has more than 2^31 - 1 entries"};
        estimate += d.arrayOfOutfits->size() * 4 + 64;
    }
    if (!nrbf::isValidUtf8(libraryName) || !fitsInt32(libraryName.size()))
        return Error{Error::kNoOffset, "the library name is not valid UTF-8"};

    nrbf::Writer w(estimate);
    w.header(kRootId);
    w.library(kLibraryId, libraryName);

    const MemberType floats = MemberType::primitiveArrayOf(PrimitiveType::Single);
    const MemberType ints = MemberType::primitiveArrayOf(PrimitiveType::Int32);
    const MemberType bools = MemberType::primitiveArrayOf(PrimitiveType::Boolean);
    const nrbf::MemberDef members[14] = {
        {kMyLevelDataMembers[0], floats},
        {kMyLevelDataMembers[1], floats},
        {kMyLevelDataMembers[2], floats},
        {kMyLevelDataMembers[3], floats},
        {kMyLevelDataMembers[4], ints},
        {kMyLevelDataMembers[5], MemberType::stringArray()},
        {kMyLevelDataMembers[6], bools},
        {kMyLevelDataMembers[7], bools},
        {kMyLevelDataMembers[8], ints},
        {kMyLevelDataMembers[9], bools},
        {kMyLevelDataMembers[10], ints},
        {kMyLevelDataMembers[11], MemberType::classOf(std::string(kEntryArrayClass), kLibraryId)},
        {kMyLevelDataMembers[12], MemberType::primitiveOf(PrimitiveType::Single)},
        {kMyLevelDataOutfitsMember, ints},
    };
    // Without outfits the class is declared with 13 members, not with a null fourteenth, so a
    // reader can tell a missing array from an empty one.
    const bool outfits = d.arrayOfOutfits.has_value();
    w.classWithMembersAndTypes(kRootId, kRootClass, std::span(members, outfits ? 14 : 13), kLibraryId);
    // The values must follow in the order the members were declared. The first twelve are
    // references to arrays written further down: member 0 points to id 3 and member 11 to id 14.
    // CameraX is stored in place, and the outfits reference comes last.
    for (std::int32_t i = 0; i < 12; ++i) w.memberReference(kFirstArrayId + i);
    w.f32(d.CameraX);
    if (outfits) w.memberReference(kOutfitsId);

    auto floatArray = [&](std::int32_t id, const std::vector<float>& v) {
        w.arraySinglePrimitive(id, static_cast<std::int32_t>(v.size()), PrimitiveType::Single);
        w.f32s(v);
    };
    auto intArray = [&](std::int32_t id, const std::vector<std::int32_t>& v) {
        w.arraySinglePrimitive(id, static_cast<std::int32_t>(v.size()), PrimitiveType::Int32);
        w.i32s(v);
    };
    // The outfits array is written at the very end, but its id was already used in the root
    // record, so the counter has to start past it.
    std::int32_t nextId = outfits ? kOutfitsId + 1 : kFirstFreeId;

    floatArray(3, d.arrayOfPositionsX);
    floatArray(4, d.arrayOfPositionsY);
    floatArray(5, d.arrayOfPositionsZ);
    floatArray(6, d.arrayOfLocalScaleX);
    intArray(7, d.arrayOfBaseSortingOrder);

    // Equal strings are written once and referenced after, as .NET does for a shared string.
    w.arraySingleString(8, static_cast<std::int32_t>(d.arrayOfSortingLayerName.size()));
    // Each distinct value is checked once, when first written: its first use is also the first
    // entry that holds it.
    nrbf::StringIds written;
    // Nulls are counted until a string or the end of the list comes up, then written as one run.
    // The list null, null, "A", null becomes a run of 2, the string, and a run of 1, which is why
    // the count is flushed once more after the loop.
    std::int32_t pendingNulls = 0;
    for (std::size_t i = 0; i < d.arrayOfSortingLayerName.size(); ++i) {
        const auto& s = d.arrayOfSortingLayerName[i];
        if (!s) {
            ++pendingNulls;
            continue;
        }
        w.nulls(pendingNulls);
        pendingNulls = 0;
        // nextId is only offered here: a known string gives back the id it was first written with,
        // and the counter moves on only when a new one is written. With ids starting at 15, the
        // list "A", "B", "A" writes strings 15 and 16 and then a reference to 15.
        auto [id, fresh] = written.insert(*s, nextId);
        if (!fresh) {
            w.memberReference(id);
            continue;
        }
        if (!nrbf::isValidUtf8(*s) || !fitsInt32(s->size()))
            return Error{Error::kNoOffset, "MyLevelData: arrayOfSortingLayerName[" + std::to_string(i) +
                                               "] is not a valid UTF-8 string"};
        w.objectString(nextId++, *s);
    }
    w.nulls(pendingNulls);

    writeBools(w, 9, d.arrayOfIsAllowToDrag);
    writeBools(w, 10, d.arrayOfActiveStatus);
    intArray(11, d.arrayOfGeneratorObjectUsed);
    writeBools(w, 12, d.arrayOfSwitcherObjectsUsed);
    intArray(13, d.arrayOfStateChangerObjectsUsed);

    const std::int32_t lengths[1] = {static_cast<std::int32_t>(d.arrayOfStructure.size())};
    w.binaryArray(14, BinaryArrayType::Single, lengths, {}, MemberType::classOf(std::string(kEntryClass), kLibraryId));
    const nrbf::MemberDef entryMembers[2] = {
        {"childIndex", MemberType::primitiveOf(PrimitiveType::Int32)},
        {"parentIndex", MemberType::primitiveOf(PrimitiveType::Int32)},
    };
    // An empty array has no first entry to carry the class description, and size() - 1 below would
    // wrap round to a huge number.
    if (!d.arrayOfStructure.empty()) {
        // Kept before the counter moves on, because each later entry names this id as the source
        // of its class description.
        const std::int32_t entryMetadataId = nextId;
        w.classWithMembersAndTypes(nextId++, kEntryClass, entryMembers, kLibraryId);
        w.i32(d.arrayOfStructure[0].childIndex);
        w.i32(d.arrayOfStructure[0].parentIndex);
        // The rest refer to the first one's class: records of 17 bytes, written in one run.
        std::uint8_t* p = w.extend(17 * (d.arrayOfStructure.size() - 1));
        for (std::size_t i = 1; i < d.arrayOfStructure.size(); ++i, p += 17) {
            // The 17 bytes are the record type (1), the entry's own id (4), the id of the first
            // entry (4), childIndex (4) and parentIndex (4), hence the offsets 0, 1, 5, 9 and 13.
            p[0] = static_cast<std::uint8_t>(RecordType::ClassWithId);
            nrbf::Writer::put32(p + 1, static_cast<std::uint32_t>(nextId++));
            nrbf::Writer::put32(p + 5, static_cast<std::uint32_t>(entryMetadataId));
            nrbf::Writer::put32(p + 9, static_cast<std::uint32_t>(d.arrayOfStructure[i].childIndex));
            nrbf::Writer::put32(p + 13, static_cast<std::uint32_t>(d.arrayOfStructure[i].parentIndex));
        }
    }
    if (outfits) intArray(kOutfitsId, *d.arrayOfOutfits);
    w.messageEnd();
    return w.take();
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// Thrown by reject from any depth of Mapper and turned into an Error by fromNrbfGeneral, so the
// mapping code needs no error returns. The offset says where in the input the trouble lies.
struct Rejection {
    std::size_t offset;
    std::string message;
};

[[noreturn]] void reject(std::size_t offset, std::string message) { throw Rejection{offset, std::move(message)}; }

std::string quote(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string describeObject(const nrbf::Stream& s, const Object& o) {
    switch (o.kind) {
        case Object::Kind::Class: return "a class record " + quote(s.metadata[o.metadata].name);
        case Object::Kind::String: return "a string";
        case Object::Kind::Array: return "an array of " + nrbf::describe(o.elementType);
    }
    return "an object";
}

// Names a member or an element for error messages; the text is only built when one is needed,
// which keeps large arrays cheap to read.
struct Where {
    // Left implicit so that a plain member name can be passed wherever a Where is expected. The
    // struct holds views only, so the names must outlive it.
    Where(std::string_view base_) : base(base_) {}
    Where(std::string_view base_, std::size_t index_, std::string_view member_ = {})
        : base(base_), index(index_), member(member_) {}

    // Gives "arrayOfStructure[3].childIndex" for a base, index 3 and a member, and just the base
    // when neither of the others was set.
    std::string text() const {
        std::string s(base);
        if (index != kNone) s += "[" + std::to_string(index) + "]";
        if (!member.empty()) s += "." + std::string(member);
        return s;
    }

    // The largest size_t stands for no index, so that index 0 is still printed as "[0]".
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::string_view base;
    std::size_t index = kNone;
    std::string_view member;
};

std::string describeSlot(const Slot& slot) {
    switch (slot.kind) {
        case Slot::Kind::Null: return "null";
        case Slot::Kind::Primitive: return "a primitive " + std::string(nrbf::toString(slot.primitive));
        case Slot::Kind::Reference: return "a reference";
        case Slot::Kind::Object: return "an object";
    }
    return "a value";
}

// Lengths of the serialized arrays have been checked against the input, but shared targets
// are copied once per use and shared strings once per reference; the budget keeps those copies
// within a fixed multiple of the input.
constexpr std::size_t kCopyFactor = 16;
// The fixed part gives small inputs room: 1000 bytes of input allow 16,000 + 1,048,576 = 1,064,576
// bytes of copies.
constexpr std::size_t kCopySlack = std::size_t{1} << 20;

// Walks the decoded graph from the root, copies it into a MyLevelData and throws Rejection at the
// first thing that does not fit. state_ holds one mark for each decoded object and budget_ the
// copying still allowed. Both are used up by a run, so each stream needs a fresh Mapper.
class Mapper {
public:
    Mapper(const nrbf::Stream& s, std::size_t inputSize)
        : s_(s), state_(s.objects.size(), kUnseen), budget_(inputSize * kCopyFactor + kCopySlack) {}

    MyLevelData run() {
        std::size_t rootIndex = s_.objectById.at(s_.rootId);
        const Object& root = s_.objects[rootIndex];
        if (root.kind != Object::Kind::Class)
            reject(root.offset, "the root object is " + describeObject(s_, root) + ", not a MyLevelData record");
        const auto& meta = s_.metadata[root.metadata];
        if (meta.name != kRootClass)
            reject(root.offset, "the root object is a " + quote(meta.name) + " record, not MyLevelData");
        if (meta.system) reject(root.offset, "MyLevelData is written as a system class; it belongs to a library");
        // Marked open before any member is followed, so a member that refers back to the root is
        // refused as a cycle.
        state_[rootIndex] = kOpen;

        // Members are matched by name, so the stream may list them in any order. at[k] is the
        // stream position of our member k: if CameraX came first, at[12] would be 0.
        std::array<std::size_t, 13> at{};
        at.fill(kMissing);
        std::size_t outfitsAt = kMissing;
        for (std::size_t i = 0; i < meta.memberNames.size(); ++i) {
            // The outfits member is optional, so it is noted apart and escapes the check for
            // missing members below.
            if (meta.memberNames[i] == kMyLevelDataOutfitsMember) {
                outfitsAt = i;
                continue;
            }
            std::size_t k = memberIndex(meta.memberNames[i]);
            if (k == kMissing)
                reject(root.offset, "MyLevelData has an unexpected member " + quote(meta.memberNames[i]));
            at[k] = i;
        }
        for (std::size_t k = 0; k < 13; ++k)
            if (at[k] == kMissing) reject(root.offset, "MyLevelData has no member " + quote(kMyLevelDataMembers[k]));

        MyLevelData d(0, 0, 0, 0, 0);
        for (std::size_t k = 0; k < 13; ++k) {
            const std::string_view name = kMyLevelDataMembers[k];
            const std::size_t i = at[k];
            const Slot& slot = root.slots[i];
            // Declared types are checked when the stream carries them. The copy routines below
            // check the actual values in either case, so a stream without declarations is not
            // taken on trust.
            if (meta.hasMemberTypes) checkDeclared(root, meta.memberTypes[i], kKinds[k], name);
            switch (kKinds[k]) {
                // The slot holds raw bits in a wider integer; the low 32 bits are reinterpreted as
                // a float, not converted from a number.
                case Kind::Float: d.CameraX = std::bit_cast<float>(static_cast<std::uint32_t>(primitive(slot, PrimitiveType::Single, name))); break;
                case Kind::Floats:
                    // The last branch takes whatever index is left, here 3. Another Floats member
                    // in kKinds would land in arrayOfLocalScaleX unless this chain grew with it;
                    // the Ints and Bools cases work the same way.
                    floats(slot, name, k == 0 ? d.arrayOfPositionsX : k == 1 ? d.arrayOfPositionsY
                                                                : k == 2 ? d.arrayOfPositionsZ
                                                                         : d.arrayOfLocalScaleX);
                    break;
                case Kind::Ints:
                    ints(slot, name, k == 4 ? d.arrayOfBaseSortingOrder : k == 8 ? d.arrayOfGeneratorObjectUsed
                                                                               : d.arrayOfStateChangerObjectsUsed);
                    break;
                case Kind::Bools:
                    bools(slot, name, k == 6 ? d.arrayOfIsAllowToDrag : k == 7 ? d.arrayOfActiveStatus
                                                                            : d.arrayOfSwitcherObjectsUsed);
                    break;
                case Kind::Strings: strings(slot, name, d.arrayOfSortingLayerName); break;
                case Kind::Entries: {
                    std::string library = entries(slot, name, d.arrayOfStructure);
                    // The root's member declaration and the array each name a library. They are
                    // compared by library name, so differing ids for the same name would still
                    // match.
                    if (meta.hasMemberTypes) {
                        const auto* lib = s_.findLibrary(meta.memberTypes[i].libraryId);
                        if (lib->name != library)
                            reject(root.offset, "member 'arrayOfStructure' is declared in library " + quote(lib->name) +
                                                    " but its entries are in library " + quote(library));
                    }
                    break;
                }
            }
        }
        if (outfitsAt != kMissing) {
            if (meta.hasMemberTypes)
                checkDeclared(root, meta.memberTypes[outfitsAt], Kind::Ints, kMyLevelDataOutfitsMember);
            // emplace creates the vector even when the stored array is empty, which keeps a
            // present but empty list distinct from a missing one.
            ints(root.slots[outfitsAt], kMyLevelDataOutfitsMember, d.arrayOfOutfits.emplace());
        }
        state_[rootIndex] = kDone;

        // Runs only after all members have been followed: an object still unseen is one that
        // nothing in the record reaches. It is reported as an error instead of being silently lost
        // on the next save.
        for (std::size_t i = 0; i < s_.objects.size(); ++i)
            if (state_[i] == kUnseen)
                reject(s_.objects[i].offset, "object " + std::to_string(s_.objects[i].id) + " (" +
                                                 describeObject(s_, s_.objects[i]) +
                                                 ") is not part of the MyLevelData record");
        return d;
    }

private:
    // Unseen means not reached yet, open means its contents are being read right now, and done
    // means finished. Meeting an open object again is a cycle; meeting a done one is ordinary
    // sharing.
    static constexpr std::uint8_t kUnseen = 0, kOpen = 1, kDone = 2;
    static constexpr std::size_t kMissing = static_cast<std::size_t>(-1);

    static std::size_t memberIndex(std::string_view name) {
        for (std::size_t k = 0; k < kMyLevelDataMembers.size(); ++k)
            if (kMyLevelDataMembers[k] == name) return k;
        return kMissing;
    }

    // Compares what the class description promises with the shape that kKinds asks for. It looks
    // at the declaration alone; the stored value is examined later by the routine that copies it.
    void checkDeclared(const Object& root, const MemberType& t, Kind kind, std::string_view name) {
        bool ok = false;
        std::string expected;
        switch (kind) {
            case Kind::Float:
                ok = t.binaryType == BinaryType::Primitive && t.primitive == PrimitiveType::Single;
                expected = "primitive Single";
                break;
            case Kind::Floats:
            case Kind::Ints:
            case Kind::Bools: {
                PrimitiveType p = kind == Kind::Floats ? PrimitiveType::Single
                                  : kind == Kind::Ints ? PrimitiveType::Int32
                                                       : PrimitiveType::Boolean;
                ok = t.binaryType == BinaryType::PrimitiveArray && t.primitive == p;
                expected = nrbf::describe(MemberType::primitiveArrayOf(p));
                break;
            }
            case Kind::Strings:
                ok = t.binaryType == BinaryType::StringArray;
                expected = "string array";
                break;
            case Kind::Entries:
                ok = t.binaryType == BinaryType::Class && t.className == kEntryArrayClass;
                expected = "class 'serializationInfo[]'";
                break;
        }
        if (!ok)
            reject(root.offset, "member " + quote(name) + " is declared as " + nrbf::describe(t) + ", expected " + expected);
    }

    // Returns the value's raw bits, leaving it to the caller to narrow and reinterpret them as the
    // type that was just checked.
    std::uint64_t primitive(const Slot& slot, PrimitiveType type, const Where& what) {
        if (slot.kind != Slot::Kind::Primitive || slot.primitive != type)
            reject(slot.offset, what.text() + " holds " + describeSlot(slot) + ", expected a primitive " +
                                    std::string(nrbf::toString(type)));
        return slot.value;
    }

    // Follows a slot to the object it names, refusing nulls, primitives and cycles.
    std::size_t follow(const Slot& slot, const Where& what) {
        if (slot.kind == Slot::Kind::Null)
            reject(slot.offset, what.text() + " is null");
        if (slot.kind == Slot::Kind::Primitive)
            reject(slot.offset, what.text() + " holds " + describeSlot(slot) + ", not an object");
        // A reference is looked up by object id, while an object written in place already carries
        // its index. Either way the result is a position in s_.objects, and so in state_ too.
        std::size_t index = slot.kind == Slot::Kind::Reference ? s_.objectById.at(slot.referenceId()) : slot.objectIndex();
        if (state_[index] == kOpen)
            reject(slot.offset, "reference cycle: " + what.text() + " refers to object " +
                                    std::to_string(s_.objects[index].id) + ", which contains it");
        return index;
    }

    // Compares before subtracting, since the budget is unsigned and would otherwise wrap round to
    // a huge allowance: with 100 left, a request for 120 is refused.
    void spend(std::size_t bytes, std::size_t offset) {
        if (bytes > budget_)
            reject(offset, "shared objects would be copied into more memory than the input could describe");
        budget_ -= bytes;
    }

    // Follows a slot to a single-dimensional, zero-based array of `element`s; returns its index.
    std::size_t array(const Slot& slot, std::string_view what, BinaryType element, PrimitiveType primitive,
                      std::string_view expected) {
        std::size_t index = follow(slot, what);
        const Object& o = s_.objects[index];
        // The primitive type counts only for arrays of primitives. For string and class arrays the
        // callers pass Null, which is never looked at.
        bool ok = o.kind == Object::Kind::Array && o.elementType.binaryType == element &&
                  (element != BinaryType::Primitive || o.elementType.primitive == primitive) &&
                  (o.arrayType == BinaryArrayType::Single || o.arrayType == BinaryArrayType::SingleOffset);
        if (!ok)
            reject(slot.offset, std::string(what) + " refers to " + describeObject(s_, o) + ", expected " +
                                    std::string(expected));
        // An array written with an explicit lower bound is accepted as long as that bound is 0,
        // because the vectors it is copied into start at 0.
        if (o.lowerBound != 0)
            reject(o.offset, std::string(what) + " is an array with lower bound " + std::to_string(o.lowerBound) +
                                 ", not 0");
        return index;
    }

    const Object& primitiveArray(const Slot& slot, std::string_view what, PrimitiveType p) {
        std::size_t index = array(slot, what, BinaryType::Primitive, p, nrbf::describe(MemberType::primitiveArrayOf(p)));
        // Primitive arrays refer to nothing else, so they go straight to done without being open
        // in between.
        state_[index] = kDone;
        const Object& o = s_.objects[index];
        // Charged on each use and not once per array: two members that share one array of 1000
        // bytes cost 2000, because each gets its own copy.
        spend(o.raw.size(), slot.offset);
        return o;
    }

    void floats(const Slot& slot, std::string_view what, std::vector<float>& out) {
        const Object& o = primitiveArray(slot, what, PrimitiveType::Single);
        out.resize(static_cast<std::size_t>(o.length));
        // The format stores little-endian values, so on such machines the bytes can be copied as
        // they are. The copy takes its size from raw, so raw must hold exactly 4 bytes for each of
        // the length elements. The test for empty keeps a possibly null data pointer away from
        // memcpy.
        if constexpr (std::endian::native == std::endian::little) {
            if (!out.empty()) std::memcpy(out.data(), o.raw.data(), o.raw.size());
        } else {
            for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::bit_cast<float>(le32(o.raw, i));
        }
    }

    void ints(const Slot& slot, std::string_view what, std::vector<std::int32_t>& out) {
        const Object& o = primitiveArray(slot, what, PrimitiveType::Int32);
        out.resize(static_cast<std::size_t>(o.length));
        if constexpr (std::endian::native == std::endian::little) {
            if (!out.empty()) std::memcpy(out.data(), o.raw.data(), o.raw.size());
        } else {
            for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::int32_t>(le32(o.raw, i));
        }
    }

    void bools(const Slot& slot, std::string_view what, std::vector<bool>& out) {
        const Object& o = primitiveArray(slot, what, PrimitiveType::Boolean);
        // Each byte becomes one bool; the target is a vector<bool>, so a block copy as in floats
        // and ints is not possible.
        out.assign(o.raw.begin(), o.raw.end());  // the decoder has checked each is 0 or 1
    }

    // Builds element i from its four bytes, lowest first, whatever the machine's own byte order:
    // 01 02 00 00 gives 1 + 2 * 256 = 513.
    static std::uint32_t le32(const std::vector<std::uint8_t>& raw, std::size_t i) {
        return static_cast<std::uint32_t>(raw[4 * i]) | static_cast<std::uint32_t>(raw[4 * i + 1]) << 8 |
               static_cast<std::uint32_t>(raw[4 * i + 2]) << 16 | static_cast<std::uint32_t>(raw[4 * i + 3]) << 24;
    }

    void strings(const Slot& slot, std::string_view what, std::vector<std::optional<std::string>>& out) {
        std::size_t index = array(slot, what, BinaryType::String, PrimitiveType::Null, "a string array");
        const Object& o = s_.objects[index];
        // Open while its elements are followed, so an element that refers to the array itself is
        // reported as a cycle.
        state_[index] = kOpen;
        // The slots are paid for before memory is reserved, and the text of each string separately
        // in the loop, once for each element that refers to it.
        spend(o.slots.size() * sizeof(std::optional<std::string>), slot.offset);
        out.clear();
        out.reserve(o.slots.size());
        for (std::size_t i = 0; i < o.slots.size(); ++i) {
            const Slot& e = o.slots[i];
            if (e.kind == Slot::Kind::Null) {
                // A null element is kept as an empty optional so that positions still line up with
                // the other per-object arrays.
                out.emplace_back();
                continue;
            }
            const Where element(what, i);
            std::size_t target = follow(e, element);
            const Object& str = s_.objects[target];
            if (str.kind != Object::Kind::String)
                reject(e.offset, element.text() + " is " + describeObject(s_, str) + ", not a string");
            spend(str.text.size(), e.offset);
            state_[target] = kDone;
            out.emplace_back(str.text);
        }
        state_[index] = kDone;
    }

    // Returns the name of the library the entries' class belongs to.
    std::string entries(const Slot& slot, std::string_view what, std::vector<serializationInfo>& out) {
        std::size_t index =
            array(slot, what, BinaryType::Class, PrimitiveType::Null, "an array of class 'serializationInfo'");
        const Object& o = s_.objects[index];
        if (o.elementType.className != kEntryClass)
            reject(o.offset, std::string(what) + " is an array of " + nrbf::describe(o.elementType) +
                                 ", expected class 'serializationInfo'");
        // Taken from the array's element type; each entry is held to this name below, and run
        // compares it with the root's declaration.
        std::string library = s_.findLibrary(o.elementType.libraryId)->name;
        state_[index] = kOpen;
        spend(o.slots.size() * sizeof(serializationInfo), slot.offset);
        out.clear();
        out.reserve(o.slots.size());
        for (std::size_t i = 0; i < o.slots.size(); ++i) {
            const Slot& e = o.slots[i];
            const Where element(what, i);
            std::size_t target = follow(e, element);
            const Object& entry = s_.objects[target];
            if (entry.kind != Object::Kind::Class || s_.metadata[entry.metadata].name != kEntryClass)
                reject(e.offset, element.text() + " is " + describeObject(s_, entry) + ", not a serializationInfo record");
            const auto& meta = s_.metadata[entry.metadata];
            // Entries may carry class descriptions of their own, so the library is checked for
            // each one and not just for the array.
            if (meta.system || s_.findLibrary(meta.libraryId)->name != library)
                reject(entry.offset, element.text() + " is a serializationInfo record of library " +
                                         (meta.system ? std::string("(system)") : quote(s_.findLibrary(meta.libraryId)->name)) +
                                         ", but the array's is " + quote(library));
            state_[target] = kOpen;
            serializationInfo value;
            // Index 0 is childIndex and 1 is parentIndex. The two may come in either order, and
            // the check after the loop insists that both were there.
            bool seen[2] = {false, false};
            for (std::size_t m = 0; m < meta.memberNames.size(); ++m) {
                const std::string& name = meta.memberNames[m];
                int field = name == "childIndex" ? 0 : name == "parentIndex" ? 1 : -1;
                if (field < 0) reject(entry.offset, element.text() + " has an unexpected member " + quote(name));
                const Where member(what, i, name);
                if (meta.hasMemberTypes) {
                    const MemberType& t = meta.memberTypes[m];
                    if (t.binaryType != BinaryType::Primitive || t.primitive != PrimitiveType::Int32)
                        reject(entry.offset, "member " + quote(member.text()) + " is declared as " + nrbf::describe(t) +
                                                 ", expected primitive Int32");
                }
                // Narrowing to 32 unsigned bits first and then casting to signed restores negative
                // numbers: the bits FFFFFFFF become -1.
                auto v = static_cast<std::int32_t>(
                    static_cast<std::uint32_t>(primitive(entry.slots[m], PrimitiveType::Int32, member)));
                (field == 0 ? value.childIndex : value.parentIndex) = v;
                seen[field] = true;
            }
            for (int f = 0; f < 2; ++f)
                if (!seen[f])
                    reject(entry.offset, element.text() + " has no member " + quote(f == 0 ? "childIndex" : "parentIndex"));
            // Done, not open, once its two numbers are read, so several elements may refer to one
            // entry and each gets its own copy.
            state_[target] = kDone;
            out.push_back(value);
        }
        state_[index] = kDone;
        return library;
    }

    // Borrowed: the decoded stream has to outlive the Mapper.
    const nrbf::Stream& s_;
    std::vector<std::uint8_t> state_;
    std::size_t budget_;
};

}  // namespace

namespace {

// The order is used as an index: readUsualLayout reads childIndex as member 0 and parentIndex as
// member 1.
constexpr std::string_view kEntryMembers[2] = {"childIndex", "parentIndex"};

// Describes the expected record to nrbf::readDirect. Names and kinds come from the same tables the
// general reader uses, which keeps the two paths in agreement on the 13 required members.
std::array<nrbf::FieldSpec, 14> usualLayout() {
    std::array<nrbf::FieldSpec, 14> specs;
    for (std::size_t k = 0; k < 13; ++k) {
        nrbf::FieldSpec& f = specs[k];
        f.name = kMyLevelDataMembers[k];
        switch (kKinds[k]) {
            case Kind::Float:
                f.kind = nrbf::FieldKind::Primitive;
                f.primitive = PrimitiveType::Single;
                break;
            case Kind::Floats:
            case Kind::Ints:
            case Kind::Bools:
                f.kind = nrbf::FieldKind::PrimitiveArray;
                f.primitive = kKinds[k] == Kind::Floats ? PrimitiveType::Single
                              : kKinds[k] == Kind::Ints ? PrimitiveType::Int32
                                                        : PrimitiveType::Boolean;
                break;
            case Kind::Strings: f.kind = nrbf::FieldKind::StringArray; break;
            case Kind::Entries:
                f.kind = nrbf::FieldKind::RecordArray;
                f.elementClass = kEntryClass;
                f.elementMembers = kEntryMembers;
                break;
        }
    }
    // The outfits entry is written out by hand, as kKinds does not cover it; readUsualLayout looks
    // at its present flag before using it.
    specs[13] = {kMyLevelDataOutfitsMember, nrbf::FieldKind::PrimitiveArray, PrimitiveType::Int32, {}, {}, true};
    return specs;
}

template <class T>
void fromLittleEndian(std::span<const std::uint8_t> raw, std::vector<T>& out) {
    // The element count follows from the byte count: 12 bytes give 3 values. T has to be a 4-byte
    // type, since the other branch assembles 32 bits at a time.
    out.resize(raw.size() / sizeof(T));
    if constexpr (std::endian::native == std::endian::little) {
        if (!out.empty()) std::memcpy(out.data(), raw.data(), raw.size());
    } else {
        for (std::size_t i = 0; i < out.size(); ++i) {
            std::uint32_t v = static_cast<std::uint32_t>(raw[4 * i]) | static_cast<std::uint32_t>(raw[4 * i + 1]) << 8 |
                              static_cast<std::uint32_t>(raw[4 * i + 2]) << 16 |
                              static_cast<std::uint32_t>(raw[4 * i + 3]) << 24;
            out[i] = std::bit_cast<T>(v);
        }
    }
}

// The layout our writer and .NET's give the record, read in one pass straight into it;
// nothing when the stream needs the general reader (which also words any error).
std::optional<MyLevelData> readUsualLayout(std::span<const std::uint8_t> bytes) {
    // Built on the first call and reused by later ones.
    static const std::array<nrbf::FieldSpec, 14> specs = usualLayout();
    // The copying allowance is worked out as in Mapper, so a stream gets the same limit on either
    // path.
    auto fields = nrbf::readDirect(bytes, kRootClass, specs, bytes.size() * kCopyFactor + kCopySlack);
    if (!fields) return std::nullopt;
    auto& f = *fields;
    // Sizes of zero suffice, because each array below is resized, assigned or replaced. The field
    // numbers are those of kMyLevelDataMembers and must change along with it.
    MyLevelData d(0, 0, 0, 0, 0);
    fromLittleEndian(f[0].raw, d.arrayOfPositionsX);
    fromLittleEndian(f[1].raw, d.arrayOfPositionsY);
    fromLittleEndian(f[2].raw, d.arrayOfPositionsZ);
    fromLittleEndian(f[3].raw, d.arrayOfLocalScaleX);
    fromLittleEndian(f[4].raw, d.arrayOfBaseSortingOrder);
    // The strings are moved because fields is local and not read again; the other arrays are still
    // raw bytes and have to be converted.
    d.arrayOfSortingLayerName = std::move(f[5].strings);
    d.arrayOfIsAllowToDrag.assign(f[6].raw.begin(), f[6].raw.end());
    d.arrayOfActiveStatus.assign(f[7].raw.begin(), f[7].raw.end());
    fromLittleEndian(f[8].raw, d.arrayOfGeneratorObjectUsed);
    d.arrayOfSwitcherObjectsUsed.assign(f[9].raw.begin(), f[9].raw.end());
    fromLittleEndian(f[10].raw, d.arrayOfStateChangerObjectsUsed);
    d.arrayOfStructure.resize(f[11].count);
    for (std::size_t i = 0; i < f[11].count; ++i) d.arrayOfStructure[i] = {f[11].member(i, 0), f[11].member(i, 1)};
    d.CameraX = std::bit_cast<float>(static_cast<std::uint32_t>(f[12].bits));
    // Touching the optional only when the member was present leaves it unset for a record without
    // outfits, as Mapper does.
    if (f[13].present) fromLittleEndian(f[13].raw, d.arrayOfOutfits.emplace());
    return d;
}

}  // namespace

// A failed direct pass is not an error in itself: the general reader starts again from the first
// byte and decides whether the stream is valid. Usual files therefore cost one pass, and unusual
// ones pay for both.
Result<MyLevelData> fromNrbf(std::span<const std::uint8_t> bytes) {
    if (auto d = readUsualLayout(bytes)) return std::move(*d);
    return fromNrbfGeneral(bytes);
}

// Reports two sorts of failure in one form: bytes that do not decode come back as the decoder's
// own error, and a graph that decodes but is not a MyLevelData record as a Rejection turned into
// an Error with its offset.
Result<MyLevelData> fromNrbfGeneral(std::span<const std::uint8_t> bytes) {
    auto stream = nrbf::decode(bytes);
    if (!stream) return stream.error();
    try {
        return Mapper(stream.value(), bytes.size()).run();
    } catch (Rejection& r) {
        return Error{r.offset, std::move(r.message)};
    }
}

}  // namespace playset::persistence
