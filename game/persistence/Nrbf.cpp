/*
 * Writes, decodes and checks MS-NRBF streams, the binary serialization format of .NET. Writer
 * appends one record at a time to a byte buffer and leaves ids, record order and matching values
 * to its caller. decode() runs Decoder, a recursive reader that builds a Stream of libraries,
 * class metadata and objects, and resolves ids only after the whole input is read, since
 * references may point forward. readDirect() runs DirectReader, which accepts one narrow layout in
 * a single pass, hands out views into the input and gives up without a reason on anything else.
 * Both readers leave by an internal exception that their entry point turns into a return value.
 */
#include "game/persistence/Nrbf.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace playset::persistence {

// Source and offset are put in front only when they are known: source "a", offset 12 and message
// "m" give "a: at byte 12: m". Offset 0 is a real position and is printed; kNoOffset alone
// suppresses it.
std::string Error::describe() const {
    std::string text = source.empty() ? std::string() : source + ": ";
    if (offset != kNoOffset) text += "at byte " + std::to_string(offset) + ": ";
    return text + message;
}

namespace nrbf {

// Names for error messages. The switch has no default, so a compiler that warns about unhandled
// enumerators points here when one is added; values without an enumerator fall through to the last
// return.
std::string_view toString(RecordType type) {
    switch (type) {
        case RecordType::SerializedStreamHeader: return "SerializationHeaderRecord";
        case RecordType::ClassWithId: return "ClassWithId";
        case RecordType::SystemClassWithMembers: return "SystemClassWithMembers";
        case RecordType::ClassWithMembers: return "ClassWithMembers";
        case RecordType::SystemClassWithMembersAndTypes: return "SystemClassWithMembersAndTypes";
        case RecordType::ClassWithMembersAndTypes: return "ClassWithMembersAndTypes";
        case RecordType::BinaryObjectString: return "BinaryObjectString";
        case RecordType::BinaryArray: return "BinaryArray";
        case RecordType::MemberPrimitiveTyped: return "MemberPrimitiveTyped";
        case RecordType::MemberReference: return "MemberReference";
        case RecordType::ObjectNull: return "ObjectNull";
        case RecordType::MessageEnd: return "MessageEnd";
        case RecordType::BinaryLibrary: return "BinaryLibrary";
        case RecordType::ObjectNullMultiple256: return "ObjectNullMultiple256";
        case RecordType::ObjectNullMultiple: return "ObjectNullMultiple";
        case RecordType::ArraySinglePrimitive: return "ArraySinglePrimitive";
        case RecordType::ArraySingleObject: return "ArraySingleObject";
        case RecordType::ArraySingleString: return "ArraySingleString";
        case RecordType::MethodCall: return "BinaryMethodCall";
        case RecordType::MethodReturn: return "BinaryMethodReturn";
    }
    return "unknown record";
}

std::string_view toString(BinaryType type) {
    switch (type) {
        case BinaryType::Primitive: return "Primitive";
        case BinaryType::String: return "String";
        case BinaryType::Object: return "Object";
        case BinaryType::SystemClass: return "SystemClass";
        case BinaryType::Class: return "Class";
        case BinaryType::ObjectArray: return "ObjectArray";
        case BinaryType::StringArray: return "StringArray";
        case BinaryType::PrimitiveArray: return "PrimitiveArray";
    }
    return "unknown";
}

std::string_view toString(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean: return "Boolean";
        case PrimitiveType::Byte: return "Byte";
        case PrimitiveType::Char: return "Char";
        case PrimitiveType::Decimal: return "Decimal";
        case PrimitiveType::Double: return "Double";
        case PrimitiveType::Int16: return "Int16";
        case PrimitiveType::Int32: return "Int32";
        case PrimitiveType::Int64: return "Int64";
        case PrimitiveType::SByte: return "SByte";
        case PrimitiveType::Single: return "Single";
        case PrimitiveType::TimeSpan: return "TimeSpan";
        case PrimitiveType::DateTime: return "DateTime";
        case PrimitiveType::UInt16: return "UInt16";
        case PrimitiveType::UInt32: return "UInt32";
        case PrimitiveType::UInt64: return "UInt64";
        case PrimitiveType::Null: return "Null";
        case PrimitiveType::String: return "String";
    }
    return "unknown";
}

// Bytes a value takes in the stream, or 0 where the type alone does not settle it: Char is one to
// four UTF-8 bytes, Decimal is a length-prefixed string, and Null and String are not stored as
// bare values. Code that divides by the result has to rule out 0 first, as both readers do for
// arrays.
std::size_t fixedSize(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte: return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16: return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single: return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime: return 8;
        case PrimitiveType::Char:
        case PrimitiveType::Decimal:
        case PrimitiveType::Null:
        case PrimitiveType::String: return 0;
    }
    return 0;
}

// Renders a declared type for messages, with the details that distinguish it: an Int32 array
// becomes "array of primitive Int32", a class also gets its library id.
std::string describe(const MemberType& type) {
    switch (type.binaryType) {
        case BinaryType::Primitive: return "primitive " + std::string(toString(type.primitive));
        case BinaryType::String: return "string";
        case BinaryType::Object: return "object";
        case BinaryType::SystemClass: return "system class '" + type.className + "'";
        case BinaryType::Class:
            return "class '" + type.className + "' (library " + std::to_string(type.libraryId) + ")";
        case BinaryType::ObjectArray: return "object array";
        case BinaryType::StringArray: return "string array";
        case BinaryType::PrimitiveArray: return "array of primitive " + std::string(toString(type.primitive));
    }
    return "unknown type";
}

// Strict check: overlong forms, surrogates and code points past U+10FFFF are refused, not just
// malformed byte sequences. Empty text is valid.
bool isValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // The number of continuation bytes that follow the lead byte, so the whole sequence is n +
        // 1 long.
        std::size_t n;
        std::uint32_t cp;
        // C0 and C1 could only begin overlong two-byte forms, so the range starts at C2 and the
        // range check after decoding needs no case for n == 1.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The distance counts the lead byte too, so it has to exceed n. E2 82 at the very end has
        // distance 2 and n = 2, and is refused before p[2] is touched.
        if (static_cast<std::size_t>(end - p) <= n) return false;
        for (std::size_t i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // The smallest code point for each length rules out overlong forms: E0 80 80 decodes to 0,
        // below 0x800. ED A0 80 decodes to 0xD800, a surrogate, which UTF-8 may not encode.
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += n + 1;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Writer

void Writer::expand(std::size_t n) {
    // size_ is the number of bytes in use, bytes_.size() the room available. Doubling keeps many
    // small appends cheap, and the maximum covers one append larger than that as well as an empty
    // buffer, whose double is still 0. The resize may move the buffer, so pointers into it taken
    // earlier do not survive.
    std::size_t want = size_ + n;
    bytes_.resize(std::max(want, 2 * bytes_.size()));
}

// Appends the low fixedSize(type) bytes of the bit pattern, lowest first, whatever the host's byte
// order. The Single 1.0 is passed as 0x3F800000 and comes out as 00 00 80 3F. A type whose
// fixedSize is 0 adds no bytes.
void Writer::primitive(PrimitiveType type, std::uint64_t bits) {
    std::size_t n = fixedSize(type);
    std::uint8_t* p = grow(n);
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// On a little-endian host the floats already lie in memory as the stream wants them, so one copy
// does, and it keeps NaN payloads intact. The empty case is skipped because an empty span's data
// pointer may be null, which memcpy does not allow even for zero bytes.
void Writer::f32s(std::span<const float> values) {
    if constexpr (std::endian::native == std::endian::little) {
        if (!values.empty()) std::memcpy(grow(values.size() * 4), values.data(), values.size() * 4);
    } else {
        for (float v : values) f32(v);
    }
}

// Same scheme as f32s: a block copy where the byte order matches, value by value otherwise.
void Writer::i32s(std::span<const std::int32_t> values) {
    if constexpr (std::endian::native == std::endian::little) {
        if (!values.empty()) std::memcpy(grow(values.size() * 4), values.data(), values.size() * 4);
    } else {
        for (std::int32_t v : values) i32(v);
    }
}

void Writer::lengthPrefixedString(std::string_view s) {
    // 7-bit variable-length prefix: low groups first, high bit set on all but the last byte.
    auto n = static_cast<std::uint32_t>(s.size());
    // The loop body runs at least once, so an empty string still gets its single 0 byte. A size of
    // 300 leaves 0x2C in the low seven bits and 2 above them, giving AC 02. The prefix counts
    // bytes, not characters, and has to stay below 2^31, the limit both readers enforce on the
    // fifth prefix byte.
    do {
        std::uint8_t b = n & 0x7F;
        n >>= 7;
        if (n != 0) b |= 0x80;
        u8(b);
    } while (n != 0);
    raw({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

// Has to come first in the stream. rootId must be the id of an object written later: decode()
// looks it up at the end, while readDirect() wants it on the class record right after the library.
// Neither reader restricts headerId.
void Writer::header(std::int32_t rootId, std::int32_t headerId) {
    u8(static_cast<std::uint8_t>(RecordType::SerializedStreamHeader));
    i32(rootId);
    i32(headerId);
    i32(1);  // MajorVersion
    i32(0);  // MinorVersion
}

// Defines the id that class records and Class-typed members name as their library. decode()
// accepts the definition before or after its uses; readDirect() expects it directly after the
// header.
void Writer::library(std::int32_t libraryId, std::string_view name) {
    u8(static_cast<std::uint8_t>(RecordType::BinaryLibrary));
    i32(libraryId);
    lengthPrefixedString(name);
}

// The part the four class records with their own metadata share. The order of the names fixes the
// order in which the member values have to follow.
void Writer::classInfo(std::int32_t objectId, std::string_view name, std::span<const std::string_view> names) {
    i32(objectId);
    lengthPrefixedString(name);
    i32(static_cast<std::int32_t>(names.size()));
    for (auto n : names) lengthPrefixedString(n);
}

// The detail that completes a type byte. String, Object, ObjectArray and StringArray need none, so
// nothing is appended for them and a reader expects nothing.
void Writer::typeInfo(const MemberType& type) {
    switch (type.binaryType) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: u8(static_cast<std::uint8_t>(type.primitive)); break;
        case BinaryType::SystemClass: lengthPrefixedString(type.className); break;
        case BinaryType::Class:
            lengthPrefixedString(type.className);
            i32(type.libraryId);
            break;
        default: break;
    }
}

// Two passes, because the format puts the type bytes of the whole class before the first detail.
// For an Int32 and a string member the stream holds Primitive, String, Int32; interleaving would
// make a reader take Int32 for the second member's type.
void Writer::memberTypeInfo(std::span<const MemberDef> members) {
    for (const auto& m : members) u8(static_cast<std::uint8_t>(m.type.binaryType));
    for (const auto& m : members) typeInfo(m.type);
}

namespace {
// Collects the names in the form classInfo takes; the list is used only within the call that
// builds it.
std::vector<std::string_view> namesOf(std::span<const MemberDef> members) {
    std::vector<std::string_view> names;
    names.reserve(members.size());
    for (const auto& m : members) names.push_back(m.name);
    return names;
}
}  // namespace

// Writes the head of an object, not its values. The caller goes on with one value per member in
// the order of `members`: bare bytes for a member of type Primitive, a record for any other type.
void Writer::classWithMembersAndTypes(std::int32_t objectId, std::string_view name,
                                      std::span<const MemberDef> members, std::int32_t libraryId) {
    u8(static_cast<std::uint8_t>(RecordType::ClassWithMembersAndTypes));
    classInfo(objectId, name, namesOf(members));
    memberTypeInfo(members);
    i32(libraryId);
}

// As classWithMembersAndTypes but without a library id, which a reader does not expect after a
// system class record.
void Writer::systemClassWithMembersAndTypes(std::int32_t objectId, std::string_view name,
                                            std::span<const MemberDef> members) {
    u8(static_cast<std::uint8_t>(RecordType::SystemClassWithMembersAndTypes));
    classInfo(objectId, name, namesOf(members));
    memberTypeInfo(members);
}

// No types are recorded, so a reader cannot know which members are primitive and reads each value
// as a record. Primitive values therefore have to follow as memberPrimitiveTyped, not as bare
// bytes.
void Writer::classWithMembers(std::int32_t objectId, std::string_view name,
                              std::span<const std::string_view> memberNames, std::int32_t libraryId) {
    u8(static_cast<std::uint8_t>(RecordType::ClassWithMembers));
    classInfo(objectId, name, memberNames);
    i32(libraryId);
}

// The shortest self-describing head: neither member types nor a library id. Its values follow as
// records, as for classWithMembers.
void Writer::systemClassWithMembers(std::int32_t objectId, std::string_view name,
                                    std::span<const std::string_view> memberNames) {
    u8(static_cast<std::uint8_t>(RecordType::SystemClassWithMembers));
    classInfo(objectId, name, memberNames);
}

// Defines the string under its id. Later uses of the same text can be a reference to that id,
// which costs five bytes whatever the length.
void Writer::objectString(std::int32_t objectId, std::string_view value) {
    u8(static_cast<std::uint8_t>(RecordType::BinaryObjectString));
    i32(objectId);
    lengthPrefixedString(value);
}

void Writer::objectNull() { u8(static_cast<std::uint8_t>(RecordType::ObjectNull)); }

// The count has to be 1 to 255; both readers refuse a run of 0.
void Writer::objectNullMultiple256(std::uint8_t count) {
    u8(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256));
    u8(count);
}

void Writer::objectNullMultiple(std::int32_t count) {
    u8(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple));
    i32(count);
}

// Picks the shortest record: one byte for a single null, two bytes for 2 to 255, five from 256 on.
// Zero or less writes nothing, which lets a caller flush an empty run without a test. Runs are for
// array elements only: Decoder refuses one as a class member.
void Writer::nulls(std::int32_t count) {
    if (count <= 0) return;
    if (count == 1)
        objectNull();
    else if (count < 256)
        objectNullMultiple256(static_cast<std::uint8_t>(count));
    else
        objectNullMultiple(count);
}

// Writes the head only. Exactly `length` values have to follow as bare bytes with no record kinds
// between them, for instance from i32s or f32s.
void Writer::arraySinglePrimitive(std::int32_t objectId, std::int32_t length, PrimitiveType type) {
    u8(static_cast<std::uint8_t>(RecordType::ArraySinglePrimitive));
    i32(objectId);
    i32(length);
    u8(static_cast<std::uint8_t>(type));
}

// The elements follow as records: strings, references or nulls. A run of nulls counts for as many
// elements as it stands for, and the sum has to come to `length`.
void Writer::arraySingleString(std::int32_t objectId, std::int32_t length) {
    u8(static_cast<std::uint8_t>(RecordType::ArraySingleString));
    i32(objectId);
    i32(length);
}

void Writer::arraySingleObject(std::int32_t objectId, std::int32_t length) {
    u8(static_cast<std::uint8_t>(RecordType::ArraySingleObject));
    i32(objectId);
    i32(length);
}

// The rank is the number of lengths given. Lower bounds belong only to the offset array types; for
// others the span has to be empty, or a reader would take the first bound for the element type.
// Both readers accept rank 1 alone.
void Writer::binaryArray(std::int32_t objectId, BinaryArrayType arrayType, std::span<const std::int32_t> lengths,
                         std::span<const std::int32_t> lowerBounds, const MemberType& elementType) {
    u8(static_cast<std::uint8_t>(RecordType::BinaryArray));
    i32(objectId);
    u8(static_cast<std::uint8_t>(arrayType));
    i32(static_cast<std::int32_t>(lengths.size()));
    for (auto l : lengths) i32(l);
    for (auto b : lowerBounds) i32(b);
    u8(static_cast<std::uint8_t>(elementType.binaryType));
    typeInfo(elementType);
}

// A primitive that brings its own type byte, for places where no type has been declared, such as
// the elements of an object array or the members of a class written without types.
void Writer::memberPrimitiveTyped(PrimitiveType type, std::uint64_t bits) {
    u8(static_cast<std::uint8_t>(RecordType::MemberPrimitiveTyped));
    u8(static_cast<std::uint8_t>(type));
    primitive(type, bits);
}

// Closes the stream. Both readers refuse any byte after it.
void Writer::messageEnd() { u8(static_cast<std::uint8_t>(RecordType::MessageEnd)); }

namespace {
// Equality for the short names a record repeats, without a library call for each.
// Up to 16 bytes are compared as two (possibly overlapping) words from each end.
bool sameText(std::string_view a, std::string_view b) {
    // The length test comes first because the word reads below take both texts to be n bytes long.
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    // The second parameter only gives the word's type; its value is overwritten. Copying the bytes
    // avoids a misaligned read, since names may begin at any address.
    auto word = [](const char* p, auto w) {
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    // For n = 11 the two words cover bytes 0 to 7 and 3 to 10. The overlap does no harm, and no
    // byte outside the text is read.
    if (n >= 8 && n <= 16)
        return word(a.data(), std::uint64_t{}) == word(b.data(), std::uint64_t{}) &&
               word(a.data() + n - 8, std::uint64_t{}) == word(b.data() + n - 8, std::uint64_t{});
    // The same with four-byte words: n = 5 is covered by bytes 0 to 3 and 1 to 4. Texts shorter
    // than 4 or longer than 16 bytes fall through to the plain comparison.
    if (n >= 4 && n < 8)
        return word(a.data(), std::uint32_t{}) == word(b.data(), std::uint32_t{}) &&
               word(a.data() + n - 4, std::uint32_t{}) == word(b.data() + n - 4, std::uint32_t{});
    return a == b;
}
}  // namespace

// Returns the id the value goes by and whether it is new. On true the caller's id has been taken
// and the string has to be written under it; on false the value is already known under the
// returned id and the offered one is still free.
std::pair<std::int32_t, bool> StringIds::insert(std::string_view value, std::int32_t id) {
    for (const auto& [s, known] : few_)
        if (sameText(s, value)) return {known, false};
    // The first kFew distinct values are kept in a list that is scanned, which suits a handful of
    // strings. Once it is full, new values go to the map, and since the list is searched first a
    // value does not end up in both.
    if (few_.size() < kFew) {
        few_.emplace_back(value, id);
        return {id, true};
    }
    // try_emplace leaves an existing entry alone, so it->second is the old id for a repeat and the
    // new id otherwise.
    auto [it, fresh] = many_.try_emplace(value, id);
    return {it->second, fresh};
}

// ---------------------------------------------------------------------------------------------
// Stream

const Object* Stream::findObject(std::int32_t id) const {
    auto it = objectById.find(id);
    // The map holds positions, not pointers, so it stays right while the vector grows. The pointer
    // returned here does not: adding an object may invalidate it. An unknown id gives null.
    return it == objectById.end() ? nullptr : &objects[it->second];
}

const Library* Stream::findLibrary(std::int32_t id) const {
    auto it = libraryById.find(id);
    return it == libraryById.end() ? nullptr : &libraries[it->second];
}

// ---------------------------------------------------------------------------------------------
// Decoder

namespace {

// Inline records nest (a class inside an array inside a class...); no conforming stream of a
// plain record nests deeply, and a bound keeps the recursion off the end of the stack.
constexpr int kMaxNesting = 64;

// Carries a decoding error from any depth of the recursion up to decode(), which turns it into an
// Error. The offset is the byte the message is about, usually the start of the offending item.
struct Failure {
    std::size_t offset;
    std::string message;
};

[[noreturn]] void fail(std::size_t offset, std::string message) { throw Failure{offset, std::move(message)}; }

std::string quote(std::string_view s) { return "'" + std::string(s) + "'"; }

// Record kinds 18 to 20 are not assigned in the format. Testing here before the cast means the
// resulting RecordType has an enumerator.
bool isKnownRecord(std::uint8_t b) { return b <= 17 || b == 21 || b == 22; }

std::string recordName(std::uint8_t b) {
    if (!isKnownRecord(b)) return "unknown record kind " + std::to_string(b);
    return std::string(toString(static_cast<RecordType>(b)));
}

// Where a record was found. It settles the object's nested flag, the wording of an error and
// whether a run of nulls is allowed.
enum class Position { TopLevel, Member, Element };

// One pass over the input with pos_ moving forward only. Tables in s_ grow as records are met and
// are linked by index; ids used by references and libraries stay unresolved until checkGraph. An
// instance serves one run, which moves its tables out.
class Decoder {
public:
    explicit Decoder(std::span<const std::uint8_t> in) : in_(in) {}

    Stream run() {
        readHeader();
        for (;;) {
            // The position of the kind byte, read before it is consumed, so that objects,
            // libraries and errors refer to the start of the record.
            std::size_t at = pos_;
            if (pos_ == in_.size()) fail(at, "the stream ends without a MessageEnd record");
            std::uint8_t b = u8("record kind");
            if (b == static_cast<std::uint8_t>(RecordType::MessageEnd)) break;
            if (b == static_cast<std::uint8_t>(RecordType::BinaryLibrary)) {
                readLibrary(at);
                continue;
            }
            // The index is not needed at the top level, because the object can be found by its id.
            readObjectRecord(b, at, Position::TopLevel);
        }
        if (pos_ != in_.size())
            fail(pos_, std::to_string(in_.size() - pos_) + " bytes follow the MessageEnd record");
        // Has to wait for the end of the stream: a reference or library id may come before the
        // record it names.
        checkGraph();
        // Returning a member would copy it; the move hands over the tables instead.
        return std::move(s_);
    }

private:
    // -- raw reads ---------------------------------------------------------------------------
    std::size_t left() const { return in_.size() - pos_; }

    // pos_ stays within the input, so left() cannot wrap, and comparing n with it avoids the
    // overflow that pos_ + n could have.
    void need(std::size_t n, const char* what) {
        if (n > left())
            fail(pos_, "the input ends inside " + std::string(what) + ": " + std::to_string(n) + " bytes needed, " +
                           std::to_string(left()) + " left");
    }

    std::uint8_t u8(const char* what) {
        need(1, what);
        return in_[pos_++];
    }

    // Assembles n bytes, at most 8, lowest first, independently of the host's byte order: 2C 01 00
    // 00 gives 300.
    std::uint64_t uintN(std::size_t n, const char* what) {
        need(n, what);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(in_[pos_ + i]) << (8 * i);
        pos_ += n;
        return v;
    }

    std::int32_t i32(const char* what) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(uintN(4, what))); }

    // A non-negative number. The position is kept so that the error points at the number and not
    // past it.
    std::int32_t count(const char* what) {
        std::size_t at = pos_;
        std::int32_t n = i32(what);
        if (n < 0) fail(at, std::string(what) + " is negative (" + std::to_string(n) + ")");
        return n;
    }

    std::string lengthPrefixedString(const char* what) {
        std::size_t at = pos_;
        std::uint32_t len = 0;
        for (int i = 0;; ++i) {
            std::uint8_t b = u8(what);
            // Four bytes have supplied 28 bits, so the fifth may add three. The mask also covers
            // the continuation bit, which ends the loop after five bytes and keeps the shift at 28
            // or less.
            if (i == 4 && (b & 0xF8) != 0) fail(at, "the length prefix of " + std::string(what) + " exceeds 31 bits");
            len |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) break;
        }
        // Tested before the string is built, so a short input that claims a huge length allocates
        // nothing for it.
        if (len > left())
            fail(at, "the input ends inside " + std::string(what) + ": it claims " + std::to_string(len) +
                         " bytes, " + std::to_string(left()) + " left");
        std::string s(reinterpret_cast<const char*>(in_.data() + pos_), len);
        if (!isValidUtf8(s)) fail(pos_, std::string(what) + " is not valid UTF-8");
        pos_ += len;
        return s;
    }

    PrimitiveType primitiveType(const char* what) {
        std::size_t at = pos_;
        std::uint8_t b = u8(what);
        // 0 and 4 are unassigned in the format. Null and String pass here because they are real
        // types; the places that need a value of the type refuse them.
        if (b == 0 || b == 4 || b > 18) fail(at, std::string(what) + " has unknown primitive type " + std::to_string(b));
        return static_cast<PrimitiveType>(b);
    }

    // A value of a primitive type as it stands in the stream, without a record header.
    Slot primitiveValue(PrimitiveType type) {
        // slot.value receives the bit pattern, lowest byte first in the stream; the cases below
        // are the types that need more than reading fixedSize bytes.
        Slot slot;
        slot.kind = Slot::Kind::Primitive;
        slot.primitive = type;
        slot.offset = pos_;
        switch (type) {
            case PrimitiveType::Boolean: {
                std::uint8_t b = u8("a Boolean value");
                if (b > 1) fail(slot.offset, "Boolean value " + std::to_string(b) + " is neither 0 nor 1");
                slot.value = b;
                break;
            }
            case PrimitiveType::Char: {
                std::uint8_t lead = u8("a Char value");
                // A first guess at the number of bytes after the lead. Impossible leads such as
                // 0x80 or 0xFF get a number too and are left to isValidUtf8.
                std::size_t n = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
                need(n, "a Char value");
                std::string_view ch(reinterpret_cast<const char*>(in_.data() + slot.offset), n + 1);
                if (!isValidUtf8(ch)) fail(slot.offset, "Char value is not a valid UTF-8 character");
                // The UTF-8 bytes are packed as they stand, not decoded to a code point: C3 A9 is
                // stored as 0xA9C3. The lead byte was already consumed, so pos_ moves by n only.
                for (std::size_t i = 0; i <= n; ++i)
                    slot.value |= static_cast<std::uint64_t>(in_[slot.offset + i]) << (8 * i);
                pos_ += n;
                break;
            }
            case PrimitiveType::Decimal:
                // A Decimal is text in the stream and does not fit the slot, so the slot holds its
                // index in s_.decimals. The size is taken before the push, when it equals the
                // index the new text will get.
                slot.value = s_.decimals.size();
                s_.decimals.push_back(lengthPrefixedString("a Decimal value"));
                break;
            // These types have no bytes to read as a bare value, so a slot of this kind could not
            // be filled.
            case PrimitiveType::Null:
            case PrimitiveType::String:
                fail(slot.offset, "primitive type " + std::string(toString(type)) + " cannot hold a value here");
            default: slot.value = uintN(fixedSize(type), "a primitive value"); break;
        }
        return slot;
    }

    // BinaryTypeEnumeration byte; its additional info is read separately (it follows all the
    // type bytes of a class record).
    BinaryType binaryType(const char* what) {
        // The values 0 to 7 are all assigned, so an upper bound is the whole test.
        std::size_t at = pos_;
        std::uint8_t b = u8(what);
        if (b > 7) fail(at, std::string(what) + " has unknown binary type " + std::to_string(b));
        return static_cast<BinaryType>(b);
    }

    void additionalInfo(MemberType& type, const char* what) {
        switch (type.binaryType) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: {
                std::size_t at = pos_;
                type.primitive = primitiveType(what);
                // A member or array declared with one of these types would have no value to read,
                // so the declaration itself is refused.
                if (type.primitive == PrimitiveType::Null || type.primitive == PrimitiveType::String)
                    fail(at, std::string(what) + " cannot be of primitive type " + std::string(toString(type.primitive)));
                break;
            }
            case BinaryType::SystemClass: type.className = lengthPrefixedString("a class name"); break;
            case BinaryType::Class:
                type.className = lengthPrefixedString("a class name");
                type.libraryId = i32("a library id");
                // The library may be defined later in the stream, so the use is only noted here,
                // with the position of the id just read, and is checked in checkGraph.
                libraryUses_.push_back({type.libraryId, pos_ - 4});
                break;
            default: break;
        }
    }

    // -- records -----------------------------------------------------------------------------
    void readHeader() {
        // A wrong first byte is reported as another format at offset 0, which tells a foreign file
        // from a damaged one.
        std::uint8_t b = u8("the serialization header");
        if (b != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader))
            fail(0, "not an MS-NRBF stream: it starts with " + recordName(b) + ", not a serialization header");
        s_.rootId = i32("the serialization header");
        s_.headerId = i32("the serialization header");
        // The version starts at byte 9, after the kind byte and two four-byte ids, and the error
        // refers to that place.
        std::size_t at = pos_;
        std::int32_t major = i32("the serialization header");
        std::int32_t minor = i32("the serialization header");
        if (major != 1 || minor != 0)
            fail(at, "format version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");
    }

    // Reached from the top level and from recordValue, since a library may be defined just before
    // the nested value that uses it.
    void readLibrary(std::size_t at) {
        Library lib;
        lib.offset = at;
        lib.id = i32("a BinaryLibrary record");
        lib.name = lengthPrefixedString("a library name");
        // The map entry is made first, while the table's size is still the index the library is
        // about to get. A failed insertion means the id is taken.
        if (!s_.libraryById.emplace(lib.id, s_.libraries.size()).second)
            fail(at, "library id " + std::to_string(lib.id) + " is defined twice");
        s_.libraries.push_back(std::move(lib));
    }

    // Registers the object and returns its index, which stays valid because objects are only
    // appended. References into s_.objects do not stay valid across this call.
    std::size_t addObject(Object obj) {
        if (!s_.objectById.emplace(obj.id, s_.objects.size()).second)
            fail(obj.offset, "object id " + std::to_string(obj.id) + " is used twice");
        s_.objects.push_back(std::move(obj));
        return s_.objects.size() - 1;
    }

    // A record that is an object: class, string or array. Returns its object index.
    std::size_t readObjectRecord(std::uint8_t b, std::size_t at, Position where) {
        if (!isKnownRecord(b)) fail(at, "unknown record kind " + std::to_string(b));
        auto type = static_cast<RecordType>(b);
        // Nested values come back here through recordValue, so this counter bounds the whole
        // recursion. It is not restored when fail throws, since the decoder is given up then.
        if (++depth_ > kMaxNesting) fail(at, "records nest more than " + std::to_string(kMaxNesting) + " deep");
        std::size_t index;
        switch (type) {
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes: index = readClass(type, at, where); break;
            case RecordType::BinaryObjectString: {
                Object obj;
                obj.kind = Object::Kind::String;
                obj.record = type;
                // Marks a string written in place inside a class or array, as against one that
                // stands by itself and can be reached only through its id.
                obj.nested = where != Position::TopLevel;
                obj.offset = at;
                obj.id = i32("a BinaryObjectString record");
                obj.text = lengthPrefixedString("a string value");
                index = addObject(std::move(obj));
                break;
            }
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
            case RecordType::BinaryArray: index = readArray(type, at, where); break;
            case RecordType::MethodCall:
            case RecordType::MethodReturn:
                fail(at, std::string(toString(type)) + " records (remoting calls) are not supported");
            // Known kinds that are not objects land here: at the top level a null, a reference or
            // a second header, for example. Nested values have nulls, references and typed
            // primitives taken out by recordValue before this point.
            default:
                fail(at, "a " + std::string(toString(type)) + " record cannot stand " +
                             (where == Position::TopLevel ? "at the top level of the stream"
                              : where == Position::Member ? "as a class member value"
                                                          : "as an array element"));
        }
        --depth_;
        return index;
    }

    // Reads the class layout, registers the object and then reads its values. The layout goes into
    // s_.metadata and the object keeps an index, so objects written as ClassWithId share one
    // entry.
    std::size_t readClass(RecordType type, std::size_t at, Position where) {
        Object obj;
        obj.kind = Object::Kind::Class;
        obj.record = type;
        obj.nested = where != Position::TopLevel;
        obj.offset = at;
        obj.id = i32("a class record");
        if (type == RecordType::ClassWithId) {
            std::size_t metaAt = pos_;
            std::int32_t metadataId = i32("a ClassWithId record");
            // Only objects registered so far are found, so the id has to belong to an earlier
            // record; this object itself is not in the table yet and cannot name itself. The
            // pointer is used before anything is added to the table.
            const Object* source = s_.findObject(metadataId);
            if (source == nullptr || source->kind != Object::Kind::Class)
                fail(metaAt, "ClassWithId takes its metadata from object " + std::to_string(metadataId) +
                                 ", which is not an earlier class record");
            obj.metadata = source->metadata;
        } else {
            ClassMetadata meta;
            meta.record = type;
            meta.offset = at;
            meta.name = lengthPrefixedString("a class name");
            std::size_t countAt = pos_;
            std::int32_t n = count("a member count");
            // Every name takes at least its one-byte length prefix, so a count above the bytes
            // left cannot be met. Checking first keeps the reservations below in proportion to the
            // input.
            if (static_cast<std::size_t>(n) > left())
                fail(countAt, "member count " + std::to_string(n) + " does not fit the " + std::to_string(left()) +
                                  " bytes left");
            meta.memberNames.reserve(static_cast<std::size_t>(n));
            // A hash set rather than a scan of the names so far: a class of many short
            // distinct names would otherwise cost time quadratic in the input.
            std::unordered_set<std::string_view> seen;
            seen.reserve(static_cast<std::size_t>(n));
            for (std::int32_t i = 0; i < n; ++i) {
                std::size_t nameAt = pos_;
                std::string name = lengthPrefixedString("a member name");
                // The view points into the input, which outlives this record.
                std::string_view inInput(reinterpret_cast<const char*>(in_.data()) + (pos_ - name.size()), name.size());
                if (!seen.insert(inInput).second)
                    fail(nameAt, "member " + quote(name) + " of class " + quote(meta.name) + " is named twice");
                meta.memberNames.push_back(std::move(name));
            }
            meta.hasMemberTypes = type == RecordType::ClassWithMembersAndTypes ||
                                  type == RecordType::SystemClassWithMembersAndTypes;
            if (meta.hasMemberTypes) {
                meta.memberTypes.resize(static_cast<std::size_t>(n));
                // The type bytes of the whole class come first and their details after, so two
                // loops are needed, matching Writer::memberTypeInfo.
                for (auto& t : meta.memberTypes) t.binaryType = binaryType("a member type");
                for (auto& t : meta.memberTypes) additionalInfo(t, "a member type");
            }
            meta.system = type == RecordType::SystemClassWithMembers ||
                          type == RecordType::SystemClassWithMembersAndTypes;
            if (!meta.system) {
                meta.libraryId = i32("a library id");
                libraryUses_.push_back({meta.libraryId, pos_ - 4});
            }
            obj.metadata = s_.metadata.size();
            s_.metadata.push_back(std::move(meta));
        }
        // The object is registered before its values are read, so it precedes the objects nested
        // in it and its id is already taken when theirs are checked.
        std::size_t index = addObject(std::move(obj));
        // Members may hold nested records that grow the tables; work on copies of what we need.
        std::size_t metaIndex = s_.objects[index].metadata;
        std::size_t members = s_.metadata[metaIndex].memberNames.size();
        std::vector<Slot> slots;
        slots.reserve(members);
        for (std::size_t i = 0; i < members; ++i) {
            // Looked up anew for every member, because a nested class may have grown s_.metadata
            // and moved the entry.
            const ClassMetadata& meta = s_.metadata[metaIndex];
            // Only a member declared Primitive has bare bytes. Without declared types every value
            // is a record, so a primitive then arrives as MemberPrimitiveTyped.
            if (meta.hasMemberTypes && meta.memberTypes[i].binaryType == BinaryType::Primitive) {
                PrimitiveType p = meta.memberTypes[i].primitive;
                slots.push_back(primitiveValue(p));
            } else {
                // The room of 0 is not used for members: a run of nulls is refused before it would
                // be compared.
                slots.push_back(recordValue(Position::Member, 0));
            }
        }
        s_.objects[index].slots = std::move(slots);
        return index;
    }

    // A member value or array element that is a record. `room` is the number of array
    // elements still to fill (null runs may not pass it).
    Slot recordValue(Position where, std::int64_t room) {
        // The loop is there for libraries alone: one is read and skipped over, then the value is
        // looked for again. Every other kind returns or fails.
        for (;;) {
            std::size_t at = pos_;
            std::uint8_t b = u8(where == Position::Member ? "a member value" : "an array element");
            Slot slot;
            slot.offset = at;
            switch (b) {
                case static_cast<std::uint8_t>(RecordType::BinaryLibrary): readLibrary(at); continue;
                case static_cast<std::uint8_t>(RecordType::ObjectNull): slot.kind = Slot::Kind::Null; return slot;
                case static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256):
                case static_cast<std::uint8_t>(RecordType::ObjectNullMultiple): {
                    if (where != Position::Element) fail(at, "a run of nulls cannot stand for a class member");
                    std::int64_t n = b == static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256)
                                         ? u8("an ObjectNullMultiple256 record")
                                         : i32("an ObjectNullMultiple record");
                    // An empty run would fill nothing and a negative one makes no sense. The upper
                    // bound that follows keeps a run inside its array, which readArray relies on
                    // when it inserts the nulls.
                    if (n < 1) fail(at, "a run of " + std::to_string(n) + " nulls");
                    if (n > room)
                        fail(at, "a run of " + std::to_string(n) + " nulls overruns the array, which has " +
                                     std::to_string(room) + " elements left");
                    slot.kind = Slot::Kind::Null;
                    slot.value = static_cast<std::uint64_t>(n);  // run length, unpacked by the caller
                    return slot;
                }
                case static_cast<std::uint8_t>(RecordType::MemberReference):
                    slot.kind = Slot::Kind::Reference;
                    // Ids may be negative. Going through 32 unsigned bits stores -3 as 0xFFFFFFFD
                    // instead of spreading the sign over the 64-bit value.
                    slot.value = static_cast<std::uint32_t>(i32("a MemberReference record"));
                    return slot;
                case static_cast<std::uint8_t>(RecordType::MemberPrimitiveTyped): {
                    PrimitiveType p = primitiveType("a MemberPrimitiveTyped record");
                    slot = primitiveValue(p);
                    // primitiveValue set the offset to the value; this moves it back to the
                    // record's kind byte, as for the other records.
                    slot.offset = at;
                    return slot;
                }
                default:
                    slot.kind = Slot::Kind::Object;
                    // For a value written in place the slot holds the object's index in the table,
                    // whereas a Reference slot holds an id that still has to be looked up.
                    slot.value = readObjectRecord(b, at, where);
                    return slot;
            }
        }
    }

    // Reads the head in whichever of the four forms it has, then the elements: a primitive array
    // becomes one block of raw bytes, any other a list of slots, one per element.
    std::size_t readArray(RecordType type, std::size_t at, Position where) {
        Object obj;
        obj.kind = Object::Kind::Array;
        obj.record = type;
        obj.nested = where != Position::TopLevel;
        obj.offset = at;
        obj.id = i32("an array record");
        std::size_t lengthAt = pos_;
        switch (type) {
            case RecordType::ArraySinglePrimitive:
                obj.length = count("an array length");
                obj.elementType = MemberType::primitiveOf(primitiveType("an array element type"));
                break;
            case RecordType::ArraySingleString:
                obj.length = count("an array length");
                obj.elementType = MemberType::string();
                break;
            case RecordType::ArraySingleObject:
                obj.length = count("an array length");
                obj.elementType = {};
                break;
            default: {  // BinaryArray
                std::size_t typeAt = pos_;
                std::uint8_t arrayType = u8("a BinaryArray record");
                if (arrayType > 5) fail(typeAt, "unknown binary array type " + std::to_string(arrayType));
                obj.arrayType = static_cast<BinaryArrayType>(arrayType);
                std::size_t rankAt = pos_;
                std::int32_t rank = i32("an array rank");
                if (rank != 1)
                    fail(rankAt, "array rank " + std::to_string(rank) +
                                     ": only single-dimensional arrays are supported");
                lengthAt = pos_;
                obj.length = count("an array length");
                // Only these array types store a lower bound. Reading one for the others would
                // swallow the element type and what follows it.
                bool offsetType = obj.arrayType == BinaryArrayType::SingleOffset ||
                                  obj.arrayType == BinaryArrayType::JaggedOffset ||
                                  obj.arrayType == BinaryArrayType::RectangularOffset;
                if (offsetType) obj.lowerBound = i32("an array lower bound");
                obj.elementType.binaryType = binaryType("an array element type");
                additionalInfo(obj.elementType, "an array element type");
                break;
            }
        }
        auto length = static_cast<std::size_t>(obj.length);
        if (obj.elementType.binaryType == BinaryType::Primitive) {
            std::size_t size = fixedSize(obj.elementType.primitive);
            // Char and Decimal elements vary in width, so the array's byte length could not be
            // worked out from its count. This also guards the division below.
            if (size == 0)
                fail(lengthAt, "arrays of " + std::string(toString(obj.elementType.primitive)) + " are not supported");
            // Dividing the bytes left avoids the overflow that length * size could have. With 10
            // bytes left, an Int32 array may have 2 elements at most.
            if (length > left() / size)
                fail(lengthAt, "array length " + std::to_string(length) + " of " +
                                   std::string(toString(obj.elementType.primitive)) + " does not fit the " +
                                   std::to_string(left()) + " bytes left");
            std::size_t bytes = length * size;
            // The bytes are stored unexamined otherwise, so this is where a Boolean array is held
            // to the same 0 or 1 rule as a single value.
            if (obj.elementType.primitive == PrimitiveType::Boolean) {
                for (std::size_t i = 0; i < bytes; ++i)
                    if (in_[pos_ + i] > 1)
                        fail(pos_ + i, "Boolean value " + std::to_string(in_[pos_ + i]) + " is neither 0 nor 1");
            }
            // The object takes its own copy of the bytes in stream order.
            obj.raw.assign(in_.begin() + static_cast<std::ptrdiff_t>(pos_),
                           in_.begin() + static_cast<std::ptrdiff_t>(pos_ + bytes));
            pos_ += bytes;
            return addObject(std::move(obj));
        }
        // Elements are records. Null runs let few bytes stand for many elements, so the total
        // of such arrays is bounded by the input size to keep memory proportional to it.
        referenceElements_ += length;
        // Five bytes of ObjectNullMultiple can claim over two billion elements. The sum runs over
        // the whole stream, so many arrays cannot add up to more either, and the test comes before
        // the reservation.
        if (referenceElements_ > in_.size())
            fail(lengthAt, "array length " + std::to_string(length) +
                               ": the arrays would hold more elements than the input has bytes");
        // As in readClass, the array is registered before its elements, and the slots are gathered
        // locally because nested objects may move the table.
        std::size_t index = addObject(std::move(obj));
        std::vector<Slot> slots;
        slots.reserve(length);
        while (slots.size() < length) {
            // The remaining element count goes along so that a run of nulls cannot overfill the
            // array.
            Slot slot = recordValue(Position::Element, static_cast<std::int64_t>(length - slots.size()));
            if (slot.kind == Slot::Kind::Null) {
                // recordValue leaves 0 for a single null and the count for a run. The count is
                // cleared before the copies are made, so a null from a run looks like any other,
                // save that the whole run shares one offset.
                std::size_t run = slot.value == 0 ? 1 : static_cast<std::size_t>(slot.value);
                slot.value = 0;
                slots.insert(slots.end(), run, slot);
            } else {
                slots.push_back(slot);
            }
        }
        s_.objects[index].slots = std::move(slots);
        return index;
    }

    // -- whole-stream checks -----------------------------------------------------------------
    void checkGraph() {
        // Checks existence only: library ids, then references, then the root. What kind of object
        // a reference leads to, and whether references form a circle, is not looked at here.
        for (const auto& use : libraryUses_)
            if (s_.findLibrary(use.id) == nullptr)
                fail(use.offset, "library id " + std::to_string(use.id) + " is not defined by any BinaryLibrary record");
        for (const auto& obj : s_.objects)
            for (const auto& slot : obj.slots)
                if (slot.kind == Slot::Kind::Reference && s_.findObject(slot.referenceId()) == nullptr)
                    fail(slot.offset, "reference to object " + std::to_string(slot.referenceId()) +
                                          ", which the stream does not hold");
        // The root id is the four-byte number after the header's kind byte, hence offset 1.
        if (s_.findObject(s_.rootId) == nullptr)
            fail(1, "the root object " + std::to_string(s_.rootId) + " is not in the stream");
    }

    // A library id that was used, with the position of the use, so that an undefined one is
    // reported where it is named.
    struct LibraryUse {
        std::int32_t id;
        std::size_t offset;
    };

    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    // Running total of declared elements over the non-primitive arrays of the stream.
    std::size_t referenceElements_ = 0;
    std::vector<LibraryUse> libraryUses_;
    Stream s_;
};

}  // namespace

// Turns a thrown Failure into an Error value. Other exceptions, such as running out of memory, are
// not caught and reach the caller.
Result<Stream> decode(std::span<const std::uint8_t> bytes) {
    try {
        return Decoder(bytes).run();
    } catch (Failure& f) {
        return Error{f.offset, std::move(f.message)};
    }
}

// ---------------------------------------------------------------------------------------------
// Direct reader

namespace {

// Thrown when the input is not the layout DirectReader handles. It carries no reason, because
// declining does not say whether the stream is malformed or merely laid out differently.
struct Declined {};

[[noreturn]] void decline() { throw Declined{}; }

// Reads the layout in which one library, one root class and its arrays follow one another. Its
// checks have to be at least as strict as Decoder's: declining only costs another pass, while
// accepting what Decoder refuses would make the two disagree. Results borrow from the input, which
// has to outlive them.
class DirectReader {
public:
    DirectReader(std::span<const std::uint8_t> in, std::size_t budget) : in_(in), budget_(budget) {}

    std::vector<DirectField> run(std::string_view rootClass, std::span<const FieldSpec> fields) {
        // Header, then the one library, then the root.
        if (u8() != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader)) decline();
        const std::int32_t rootId = i32();
        (void)i32();  // header id: any
        if (i32() != 1 || i32() != 0) decline();
        if (u8() != static_cast<std::uint8_t>(RecordType::BinaryLibrary)) decline();
        library_ = i32();
        (void)text();
        if (u8() != static_cast<std::uint8_t>(RecordType::ClassWithMembersAndTypes)) decline();
        const std::int32_t root = i32();
        // The first object has to be the root named in the header; a root further on is declined.
        if (root != rootId) decline();
        name(rootClass);
        // The members in the order of `fields`, optional ones possibly left out.
        const std::int32_t members = i32();
        if (members < 0 || static_cast<std::size_t>(members) > fields.size()) decline();
        // One entry per field spec, in the same order, whether or not the stream has that member.
        std::vector<DirectField> out(fields.size());
        std::size_t next = 0;
        for (std::int32_t i = 0; i < members; ++i) {
            // stringLength has already made sure the bytes are there, so the name can be viewed in
            // place without a copy.
            const std::size_t len = stringLength();
            const std::string_view got(reinterpret_cast<const char*>(in_.data() + pos_), len);
            pos_ += len;
            // Moves past optional specs until the name fits. With specs A, optional B and C and a
            // stream naming A and C, reading C marks B absent and then matches. As `next` only
            // advances, a repeated or reordered name finds no match and is declined.
            while (next < fields.size() && got != fields[next].name) {
                if (!fields[next].optional) decline();
                out[next++].present = false;
            }
            if (next == fields.size()) decline();
            ++next;
        }
        // Specs left over after the last name have to be optional ones.
        for (; next < fields.size(); ++next) {
            if (!fields[next].optional) decline();
            out[next].present = false;
        }
        // The type bytes for the whole class, then the details in the loop after, as the format
        // orders them. Absent fields have neither.
        for (std::size_t k = 0; k < fields.size(); ++k) {
            if (!out[k].present) continue;
            const FieldSpec& f = fields[k];
            BinaryType t = f.kind == FieldKind::Primitive        ? BinaryType::Primitive
                           : f.kind == FieldKind::PrimitiveArray ? BinaryType::PrimitiveArray
                           : f.kind == FieldKind::StringArray    ? BinaryType::StringArray
                                                                 : BinaryType::Class;
            if (u8() != static_cast<std::uint8_t>(t)) decline();
        }
        for (std::size_t k = 0; k < fields.size(); ++k) {
            if (!out[k].present) continue;
            const FieldSpec& f = fields[k];
            if (f.kind == FieldKind::Primitive || f.kind == FieldKind::PrimitiveArray) {
                if (u8() != static_cast<std::uint8_t>(f.primitive)) decline();
            } else if (f.kind == FieldKind::RecordArray) {
                // The member is declared as an array, so its class name is the element's name with
                // "[]" appended.
                name(f.elementClass, "[]");
                if (i32() != library_) decline();
            }
        }
        // The class record ends with its own library id. Since one library is read, that one has
        // to be used throughout.
        if (i32() != library_) decline();

        // pending holds the id an array member refers to, filled says that no array is awaited for
        // a field, and open counts those still awaited. Primitive and absent fields start out
        // filled and stay so.
        std::vector<std::int32_t> pending(fields.size(), 0);
        std::vector<bool> filled(fields.size(), true);
        std::size_t open = 0;
        for (std::size_t k = 0; k < fields.size(); ++k) {
            if (!out[k].present) continue;
            if (fields[k].kind == FieldKind::Primitive) {
                out[k].bits = primitive(fields[k].primitive);
                continue;
            }
            // An array written in place or a null is declined here: only references to arrays that
            // follow are handled.
            if (u8() != static_cast<std::uint8_t>(RecordType::MemberReference)) decline();
            pending[k] = i32();
            // The root is a class, so a member that refers to it cannot be one of the arrays.
            if (pending[k] == root) decline();
            for (std::size_t j = 0; j < k; ++j)
                if (!filled[j] && pending[j] == pending[k]) decline();  // shared: the general reader copes
            filled[k] = false;
            ++open;
        }
        // The root and the arrays have ids known from here on (each array is matched to one
        // reference and then filled); every other object's id must differ from them.
        declared_.push_back(root);
        for (std::size_t k = 0; k < fields.size(); ++k)
            if (!filled[k]) declared_.push_back(pending[k]);
        // The bounds let newId dismiss most ids with two comparisons before it searches the list.
        declaredMin_ = *std::min_element(declared_.begin(), declared_.end());
        declaredMax_ = *std::max_element(declared_.begin(), declared_.end());

        // The arrays, in any order.
        for (;;) {
            const std::uint8_t b = u8();
            if (b == static_cast<std::uint8_t>(RecordType::MessageEnd)) break;
            // The array records accepted below all continue with their id, so it can be read
            // before the kind is judged. The id selects the field, and the field then says which
            // kind is required.
            const std::int32_t id = i32();
            std::size_t k = 0;
            while (k < fields.size() && (filled[k] || pending[k] != id)) ++k;
            if (k == fields.size()) decline();
            const FieldSpec& f = fields[k];
            switch (f.kind) {
                case FieldKind::PrimitiveArray:
                    if (b != static_cast<std::uint8_t>(RecordType::ArraySinglePrimitive)) decline();
                    out[k].raw = primitives(f.primitive);
                    break;
                case FieldKind::StringArray:
                    if (b != static_cast<std::uint8_t>(RecordType::ArraySingleString)) decline();
                    strings(out[k].strings);
                    break;
                case FieldKind::RecordArray:
                    if (b != static_cast<std::uint8_t>(RecordType::BinaryArray)) decline();
                    records(f, out[k]);
                    break;
                case FieldKind::Primitive: decline();
            }
            // From here on a second array with this id matches no field and is declined, which
            // rules out duplicate ids among the arrays.
            filled[k] = true;
            --open;
        }
        // The stream has to end with MessageEnd, and every reference has to have met its array.
        if (pos_ != in_.size() || open != 0) decline();
        return out;
    }

private:
    std::size_t left() const { return in_.size() - pos_; }
    void need(std::size_t n) const {
        if (n > left()) decline();
    }
    std::uint8_t u8() {
        need(1);
        return in_[pos_++];
    }
    // Reads without a bounds check: the caller has to know that four bytes are there.
    std::uint32_t raw32(std::size_t at) const {
        return static_cast<std::uint32_t>(in_[at]) | static_cast<std::uint32_t>(in_[at + 1]) << 8 |
               static_cast<std::uint32_t>(in_[at + 2]) << 16 | static_cast<std::uint32_t>(in_[at + 3]) << 24;
    }
    std::int32_t i32() {
        need(4);
        auto v = static_cast<std::int32_t>(raw32(pos_));
        pos_ += 4;
        return v;
    }
    std::size_t count() {
        std::int32_t n = i32();
        if (n < 0) decline();
        return static_cast<std::size_t>(n);
    }

    // The ids of strings and records inside the arrays are unique when each lies above or
    // below all such ids before it, as they do in streams from .NET (counting up, inline value
    // records counting down) and from our writer, and is none of the declared ones.
    void newId(std::int32_t id) {
        // The range test is only a shortcut; an id between the bounds is still compared with each
        // declared one.
        if (id >= declaredMin_ && id <= declaredMax_ &&
            std::find(declared_.begin(), declared_.end(), id) != declared_.end())
            decline();
        // Uniqueness is shown with two numbers instead of a set. The ids 16, 17, -1, -2 pass, as
        // each one widens the range; 16, 18, 17 is declined although no id repeats, since 17 lies
        // inside.
        if (!anyId_) {
            anyId_ = true;
            minId_ = maxId_ = id;
        } else if (id > maxId_) {
            maxId_ = id;
        } else if (id < minId_) {
            minId_ = id;
        } else {
            decline();
        }
    }

    // Takes from the allowance given to the reader. Testing before subtracting keeps the unsigned
    // budget from wrapping.
    void spend(std::size_t bytes) {
        if (bytes > budget_) decline();
        budget_ -= bytes;
    }

    // Non-primitive arrays together may not have more elements than the input has bytes (as
    // decode() demands, since runs of nulls let few bytes stand for many elements).
    void elements(std::size_t n) {
        // Called with a length before anything is reserved for it, so the bound takes effect ahead
        // of the allocation.
        referenceElements_ += n;
        if (referenceElements_ > in_.size()) decline();
    }

    std::size_t stringLength() {
        std::uint32_t len = 0;
        for (int i = 0;; ++i) {
            std::uint8_t b = u8();
            // The same 31-bit limit as in Decoder: the fifth byte may hold three bits and no
            // continuation.
            if (i == 4 && (b & 0xF8) != 0) decline();
            len |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) break;
        }
        // On return the text is known to be present in full, but pos_ still stands at its first
        // byte; the caller advances it.
        need(len);
        return len;
    }

    // Returns a view into the input, checked to be UTF-8 because Decoder would refuse it
    // otherwise.
    std::string_view text() {
        std::size_t len = stringLength();
        std::string_view s(reinterpret_cast<const char*>(in_.data() + pos_), len);
        if (!isValidUtf8(s)) decline();
        pos_ += len;
        return s;
    }

    // A length-prefixed string that must read `expected` followed by `suffix`; compared in place.
    void name(std::string_view expected, std::string_view suffix = {}) {
        // The length is compared first, which also keeps both substr calls in range. No UTF-8
        // check is made, since the bytes have to equal the expected name.
        std::size_t len = stringLength();
        if (len != expected.size() + suffix.size()) decline();
        const std::string_view got(reinterpret_cast<const char*>(in_.data() + pos_), len);
        if (got.substr(0, expected.size()) != expected || got.substr(expected.size()) != suffix) decline();
        pos_ += len;
    }

    std::uint64_t primitive(PrimitiveType type) {
        std::size_t n = fixedSize(type);
        // Char, Decimal, Null and String have no fixed width and are left to Decoder.
        if (n == 0) decline();
        need(n);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(in_[pos_ + i]) << (8 * i);
        if (type == PrimitiveType::Boolean && v > 1) decline();
        pos_ += n;
        return v;
    }

    // Returns the values as raw little-endian bytes in place. The array repeats its element type,
    // which has to agree with the one in the field spec.
    std::span<const std::uint8_t> primitives(PrimitiveType type) {
        const std::size_t length = count();
        if (u8() != static_cast<std::uint8_t>(type)) decline();
        const std::size_t size = fixedSize(type);
        if (size == 0 || length > left() / size) decline();
        const std::size_t bytes = length * size;
        if (type == PrimitiveType::Boolean) {
            for (std::size_t i = 0; i < bytes; ++i)
                if (in_[pos_ + i] > 1) decline();
        }
        // Counts against the budget although this step only takes a view.
        spend(bytes);
        std::span<const std::uint8_t> values = in_.subspan(pos_, bytes);
        pos_ += bytes;
        return values;
    }

    // Index of the string read under `id`.
    std::size_t knownString(std::int32_t id) const {
        // A scan is enough, as the table holds at most kMaxStrings entries.
        for (std::size_t i = 0; i < strings_.size(); ++i)
            if (strings_[i].first == id) return i;
        decline();  // a later or non-string target (or a truncated one): the general reader sorts it out
    }

    void strings(std::vector<std::optional<std::string>>& out) {
        const std::size_t length = count();
        // Has to come before the next line: it caps length by the input size, so the product there
        // cannot overflow and the reservation stays bounded.
        elements(length);
        spend(length * sizeof(std::optional<std::string>));
        out.reserve(length);
        std::size_t last = 0;  // the string last referred to, tried first
        while (out.size() < length) {
            // The common element first: a reference to a string already read.
            if (left() >= 5 && in_[pos_] == static_cast<std::uint8_t>(RecordType::MemberReference)) {
                // Five bytes are known to be left, one kind byte and four for the id, so the
                // unchecked read is in range.
                const auto id = static_cast<std::int32_t>(raw32(pos_ + 1));
                pos_ += 5;
                // Neighbouring elements often name the same string, so the last one is tried
                // before the search. The size test covers the case where no string has been read
                // yet.
                if (last >= strings_.size() || strings_[last].first != id) last = knownString(id);
                const std::string_view s = strings_[last].second;
                // Every reference is charged with the full text because it is copied for each
                // element. A string of 1000 bytes referred to 100 times costs 100000, though the
                // references take only 500 bytes of input.
                spend(s.size());
                out.emplace_back(std::in_place, s);
                continue;
            }
            const std::size_t room = length - out.size();
            // A reference arrives here only when fewer than five bytes are left; it has no case of
            // its own and is declined by the default.
            switch (u8()) {
                case static_cast<std::uint8_t>(RecordType::BinaryObjectString): {
                    const std::int32_t id = i32();
                    newId(id);
                    std::string_view s = text();
                    // Scenes share a handful of layer names; many distinct ones go the general way.
                    if (strings_.size() == kMaxStrings) decline();
                    // The table belongs to the reader, not to this array, so a later string array
                    // can refer to strings defined in an earlier one.
                    strings_.emplace_back(id, s);
                    spend(s.size());
                    out.emplace_back(std::in_place, s);
                    break;
                }
                case static_cast<std::uint8_t>(RecordType::ObjectNull): out.emplace_back(); break;
                case static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256): {
                    std::size_t n = u8();
                    if (n < 1 || n > room) decline();
                    // The added elements are empty optionals, which stand for null. The test
                    // against room keeps the array from growing past its length.
                    out.resize(out.size() + n);
                    break;
                }
                case static_cast<std::uint8_t>(RecordType::ObjectNullMultiple): {
                    std::int32_t n = i32();
                    if (n < 1 || static_cast<std::size_t>(n) > room) decline();
                    out.resize(out.size() + static_cast<std::size_t>(n));
                    break;
                }
                default: decline();
            }
        }
    }

    // Accepts an array of one class whose members are all Int32, so that the elements lie at equal
    // distances and can be read in place through out.raw and out.stride.
    void records(const FieldSpec& f, DirectField& out) {
        // Only the plain single-dimensional type is taken; it has no lower bound, so none is read
        // after the length.
        if (u8() != static_cast<std::uint8_t>(BinaryArrayType::Single)) decline();
        if (i32() != 1) decline();  // rank
        const std::size_t length = count();
        if (u8() != static_cast<std::uint8_t>(BinaryType::Class)) decline();
        name(f.elementClass);
        if (i32() != library_) decline();
        elements(length);
        const std::size_t members = f.elementMembers.size();
        spend(length * members * 4);
        out.count = length;
        // ClassWithId, its id and the metadata id come between one element's values and the next's.
        out.stride = 9 + 4 * members;
        // Without a first element there is no class record to check, and raw keeps its initial
        // value.
        if (length == 0) return;
        if (u8() != static_cast<std::uint8_t>(RecordType::ClassWithMembersAndTypes)) decline();
        // The first element's object id doubles as the metadata id the later elements refer to.
        const std::int32_t metadataId = i32();
        newId(metadataId);
        name(f.elementClass);
        if (i32() != static_cast<std::int32_t>(members)) decline();
        for (auto m : f.elementMembers) name(m);
        for (std::size_t m = 0; m < members; ++m)
            if (u8() != static_cast<std::uint8_t>(BinaryType::Primitive)) decline();
        // Int32 for every member is what makes an element 4 * members bytes wide; a different
        // primitive would upset the offsets.
        for (std::size_t m = 0; m < members; ++m)
            if (u8() != static_cast<std::uint8_t>(PrimitiveType::Int32)) decline();
        if (i32() != library_) decline();
        // raw starts at the first element's values, after its much longer class record, so that
        // the stride holds from element 0 on.
        const std::size_t first = pos_;
        const std::size_t valueBytes = 4 * members;
        need(valueBytes);
        pos_ += valueBytes;
        // The rest each as ClassWithId: checked here, their values read by the caller in place.
        if ((length - 1) > left() / out.stride) decline();
        // The test above has shown that (length - 1) * stride bytes are left, so the unchecked
        // reads in this loop stay inside the input.
        for (std::size_t i = 1; i < length; ++i) {
            if (in_[pos_] != static_cast<std::uint8_t>(RecordType::ClassWithId)) decline();
            // Within an element the kind byte is at 0, the object id at 1, the metadata id at 5
            // and the values at 9. A different metadata id would mean another class or layout,
            // which the stride could not describe.
            newId(static_cast<std::int32_t>(raw32(pos_ + 1)));
            if (static_cast<std::int32_t>(raw32(pos_ + 5)) != metadataId) decline();
            pos_ += out.stride;
        }
        // Ends right after the last element's values. Three elements of two members give 8 + 2 *
        // 17 = 42 bytes, not 3 * 17, since no record head precedes the first values in the view.
        out.raw = in_.subspan(first, pos_ - first);
    }

    // Keeps the linear search in knownString short; a stream with more distinct strings is
    // declined.
    static constexpr std::size_t kMaxStrings = 64;

    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
    std::size_t budget_;
    std::size_t referenceElements_ = 0;
    // The id of the single library read after the header, compared with each library id that
    // follows.
    std::int32_t library_ = 0;
    // Range of the string and record ids seen so far. The bounds mean nothing until anyId_ is set,
    // which spares a reserved id value for "none yet".
    bool anyId_ = false;
    std::int32_t minId_ = 0, maxId_ = 0;
    std::vector<std::pair<std::int32_t, std::string_view>> strings_;
    // The ids of the root and the referenced arrays, with their smallest and largest. They are set
    // before the first array is read, because newId consults them from then on.
    std::vector<std::int32_t> declared_;
    std::int32_t declaredMin_ = 0, declaredMax_ = 0;
};

}  // namespace

// An empty result means only that the direct way does not apply or that copyBudget ran out; it is
// no verdict on the stream, and decode() is what gives an offset and a message. On success the raw
// spans point into `bytes`, so that memory has to stay alive and unchanged while they are in use.
std::optional<std::vector<DirectField>> readDirect(std::span<const std::uint8_t> bytes, std::string_view rootClass,
                                                   std::span<const FieldSpec> fields, std::size_t copyBudget) {
    try {
        return DirectReader(bytes, copyBudget).run(rootClass, fields);
    } catch (Declined&) {
        return std::nullopt;
    }
}

}  // namespace nrbf
}  // namespace playset::persistence
