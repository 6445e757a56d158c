#pragma once
// A small MS-NRBF (.NET Remoting Binary Format) codec: a record-by-record writer, a strict
// decoder into a flat object table, and a one-pass reader for the usual layout of a class of
// arrays. It knows nothing of game types; MyLevelData maps its record onto it.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace playset::persistence {

// What went wrong, and where in the input when the input is a byte stream.
struct Error {
    static constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);

    Error() = default;
    Error(std::size_t offset_, std::string message_, std::string source_ = {})
        : offset(offset_), message(std::move(message_)), source(std::move(source_)) {}

    std::size_t offset = kNoOffset;
    std::string message;
    std::string source;  // the file the input came from, when known

    // "source: at byte 123: message", each prefix present only when known.
    std::string describe() const;
};

struct Done {};

// Either a value or an Error; never both, never neither.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

namespace nrbf {

// [MS-NRBF] 2.1.2.1 RecordTypeEnumeration.
enum class RecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

// [MS-NRBF] 2.1.2.2 BinaryTypeEnumeration.
enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

// [MS-NRBF] 2.1.2.3 PrimitiveTypeEnumeration (4 is unused).
enum class PrimitiveType : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

// [MS-NRBF] 2.4.1.1 BinaryArrayTypeEnumeration.
enum class BinaryArrayType : std::uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

std::string_view toString(RecordType type);
std::string_view toString(BinaryType type);
std::string_view toString(PrimitiveType type);

// Size in bytes of a fixed-size primitive; 0 for Char, Decimal, Null and String.
std::size_t fixedSize(PrimitiveType type);

// A member's or an array element's type: BinaryTypeEnumeration plus its additional info.
struct MemberType {
    BinaryType binaryType = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::Null;  // Primitive, PrimitiveArray
    std::string className;                          // SystemClass, Class
    std::int32_t libraryId = 0;                     // Class

    static MemberType primitiveOf(PrimitiveType p) { return {BinaryType::Primitive, p, {}, 0}; }
    static MemberType primitiveArrayOf(PrimitiveType p) { return {BinaryType::PrimitiveArray, p, {}, 0}; }
    static MemberType string() { return {BinaryType::String, PrimitiveType::Null, {}, 0}; }
    static MemberType stringArray() { return {BinaryType::StringArray, PrimitiveType::Null, {}, 0}; }
    static MemberType classOf(std::string name, std::int32_t library) {
        return {BinaryType::Class, PrimitiveType::Null, std::move(name), library};
    }
    friend bool operator==(const MemberType&, const MemberType&) = default;
};

// Human-readable, for error messages: "array of primitive Single", "class 'X' (library 2)".
std::string describe(const MemberType& type);

// ---------------------------------------------------------------------------------------------
// Writer: appends records in the order asked. It checks nothing about the graph; the caller
// lays the stream out.

struct MemberDef {
    std::string_view name;
    MemberType type;
};

class Writer {
public:
    // `expectedBytes` is room made up front; the buffer still grows past it when needed.
    explicit Writer(std::size_t expectedBytes = 0) { bytes_.resize(expectedBytes); }

    void header(std::int32_t rootId, std::int32_t headerId = -1);
    void library(std::int32_t libraryId, std::string_view name);
    void classWithMembersAndTypes(std::int32_t objectId, std::string_view name,
                                  std::span<const MemberDef> members, std::int32_t libraryId);
    void systemClassWithMembersAndTypes(std::int32_t objectId, std::string_view name,
                                        std::span<const MemberDef> members);
    void classWithMembers(std::int32_t objectId, std::string_view name,
                          std::span<const std::string_view> memberNames, std::int32_t libraryId);
    void systemClassWithMembers(std::int32_t objectId, std::string_view name,
                                std::span<const std::string_view> memberNames);
    void classWithId(std::int32_t objectId, std::int32_t metadataId) {
        std::uint8_t* p = grow(9);
        p[0] = static_cast<std::uint8_t>(RecordType::ClassWithId);
        put32(p + 1, static_cast<std::uint32_t>(objectId));
        put32(p + 5, static_cast<std::uint32_t>(metadataId));
    }
    void objectString(std::int32_t objectId, std::string_view value);
    void memberReference(std::int32_t idRef) {
        std::uint8_t* p = grow(5);
        p[0] = static_cast<std::uint8_t>(RecordType::MemberReference);
        put32(p + 1, static_cast<std::uint32_t>(idRef));
    }
    void objectNull();
    // Writes `count` (>= 1) consecutive null array elements the way .NET does: one ObjectNull,
    // an ObjectNullMultiple256 below 256, an ObjectNullMultiple from 256 on.
    void nulls(std::int32_t count);
    void objectNullMultiple256(std::uint8_t count);
    void objectNullMultiple(std::int32_t count);
    // Array headers; the elements follow with the raw writers below or as records.
    void arraySinglePrimitive(std::int32_t objectId, std::int32_t length, PrimitiveType type);
    void arraySingleString(std::int32_t objectId, std::int32_t length);
    void arraySingleObject(std::int32_t objectId, std::int32_t length);
    void binaryArray(std::int32_t objectId, BinaryArrayType arrayType, std::span<const std::int32_t> lengths,
                     std::span<const std::int32_t> lowerBounds, const MemberType& elementType);
    void memberPrimitiveTyped(PrimitiveType type, std::uint64_t bits);
    void messageEnd();

    // Raw values (untyped primitives, parts of records).
    void u8(std::uint8_t v) { *grow(1) = v; }
    void i32(std::int32_t v) { put32(grow(4), static_cast<std::uint32_t>(v)); }
    void f32(float v) { put32(grow(4), std::bit_cast<std::uint32_t>(v)); }
    void boolean(bool v) { *grow(1) = v ? 1 : 0; }
    void primitive(PrimitiveType type, std::uint64_t bits);  // fixed-size types only
    void lengthPrefixedString(std::string_view s);
    void raw(std::span<const std::uint8_t> data) {
        if (!data.empty()) std::memcpy(grow(data.size()), data.data(), data.size());
    }
    void f32s(std::span<const float> values);
    void i32s(std::span<const std::int32_t> values);
    // Room for `n` raw bytes, to be filled by the caller before the next write.
    std::uint8_t* extend(std::size_t n) { return grow(n); }

    std::size_t size() const { return size_; }
    std::span<const std::uint8_t> bytes() const { return {bytes_.data(), size_}; }
    std::vector<std::uint8_t> take() {
        bytes_.resize(size_);
        size_ = 0;
        return std::move(bytes_);
    }

    // A little-endian 32-bit value, for filling room made by extend().
    static void put32(std::uint8_t* p, std::uint32_t v) {
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v >> 16);
        p[3] = static_cast<std::uint8_t>(v >> 24);
    }

private:
    // The buffer is kept at its full allocated length and `size_` marks the end of what is
    // written, so each write is one bounds check and a store.
    std::uint8_t* grow(std::size_t n) {
        if (n > bytes_.size() - size_) expand(n);
        std::uint8_t* p = bytes_.data() + size_;
        size_ += n;
        return p;
    }
    void expand(std::size_t n);
    void classInfo(std::int32_t objectId, std::string_view name, std::span<const std::string_view> names);
    void memberTypeInfo(std::span<const MemberDef> members);
    void typeInfo(const MemberType& type);  // additional info only
    std::vector<std::uint8_t> bytes_;
    std::size_t size_ = 0;
};

// The ids under which a writer has written strings, so each distinct value is written once
// and referenced after. A short list answers for the few values a record usually repeats
// (layer names); a map takes over past it. The views must outlive the table.
class StringIds {
public:
    // The id `value` was first given, and whether that is now (then it is `id`).
    std::pair<std::int32_t, bool> insert(std::string_view value, std::int32_t id);

private:
    static constexpr std::size_t kFew = 16;
    std::vector<std::pair<std::string_view, std::int32_t>> few_;
    std::unordered_map<std::string_view, std::int32_t> many_;
};

// ---------------------------------------------------------------------------------------------
// Decoded stream: every object record (class, string, array; top level or nested) in stream
// order, addressed by index; member values and elements are slots that hold a primitive, a
// null, a reference by object id (resolved by the caller) or a nested object by index.

struct Slot {
    enum class Kind : std::uint8_t { Null, Primitive, Reference, Object };
    Kind kind = Kind::Null;
    PrimitiveType primitive = PrimitiveType::Null;  // Primitive
    // Primitive: the value's bits (little-endian order, zero-extended; Char: its UTF-8 bytes;
    // Decimal: index into Stream::decimals). Reference: the target id. Object: object index.
    std::uint64_t value = 0;
    std::size_t offset = 0;  // where the value or its record starts

    std::int32_t referenceId() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }
    std::size_t objectIndex() const { return static_cast<std::size_t>(value); }
};

struct ClassMetadata {
    RecordType record = RecordType::ClassWithMembersAndTypes;  // the record that carried it
    std::size_t offset = 0;
    std::string name;
    std::vector<std::string> memberNames;
    bool hasMemberTypes = false;
    std::vector<MemberType> memberTypes;  // parallel to memberNames when hasMemberTypes
    bool system = false;                  // no library: a SystemClass* record
    std::int32_t libraryId = 0;
};

struct Object {
    enum class Kind : std::uint8_t { Class, String, Array };
    Kind kind = Kind::Class;
    RecordType record = RecordType::ClassWithMembersAndTypes;
    bool nested = false;  // inside another record rather than at the top level
    std::int32_t id = 0;
    std::size_t offset = 0;

    std::size_t metadata = 0;  // Class: index into Stream::metadata
    std::vector<Slot> slots;   // Class: member values in member order. Array: non-primitive elements.
    std::string text;          // String

    // Array. ArraySinglePrimitive/String/Object are described as Single arrays of
    // primitive/String/Object elements.
    BinaryArrayType arrayType = BinaryArrayType::Single;
    std::int32_t length = 0;
    std::int32_t lowerBound = 0;
    MemberType elementType;
    std::vector<std::uint8_t> raw;  // primitive elements: length * fixedSize bytes, little-endian
};

struct Library {
    std::int32_t id = 0;
    std::string name;
    std::size_t offset = 0;
};

struct Stream {
    std::int32_t rootId = 0;
    std::int32_t headerId = 0;
    std::vector<Library> libraries;
    std::vector<ClassMetadata> metadata;
    std::vector<Object> objects;
    std::vector<std::string> decimals;
    std::unordered_map<std::int32_t, std::size_t> objectById;
    std::unordered_map<std::int32_t, std::size_t> libraryById;

    const Object* findObject(std::int32_t id) const;
    const Library* findLibrary(std::int32_t id) const;
};

// Decodes one whole stream: header, records, MessageEnd, nothing after. Checks the syntax of
// every record, that every length fits what is left of the input, that ids are unique, that
// every reference and library id names something in the stream and that the root exists.
// Remoting method records and multi-dimensional arrays are refused. Allocation stays within a
// small multiple of the input size: arrays of records may not declare more elements, all
// together, than the input has bytes.
Result<Stream> decode(std::span<const std::uint8_t> bytes);

// ---------------------------------------------------------------------------------------------
// Direct reader: one pass over the layout that .NET's BinaryFormatter (and our writer) give a
// class record of arrays, straight into the values, with no object table. It takes only that
// layout: one library before the root; the root class record first, with typed members in
// the expected order (optional ones may be left out) and its arrays as references; the arrays after it at the top level, each
// referenced once; strings inline or referring to strings before them; record elements inline,
// one typed class record and ClassWithId records after it. Ids are checked unique without a
// table: the arrays' ids are the root's distinct references, and each string or record inside
// them must lie above or below all such ids before it (as .NET counts: up, and down for inline
// value records) and be neither the root's nor an array's. Anything else, and everything
// decode() would reject, it declines; the caller then reads the stream the general way, which
// also words the error.

enum class FieldKind : std::uint8_t { Primitive, PrimitiveArray, StringArray, RecordArray };

struct FieldSpec {
    std::string_view name;
    FieldKind kind = FieldKind::Primitive;
    PrimitiveType primitive = PrimitiveType::Null;  // Primitive, PrimitiveArray: a fixed-size type
    // RecordArray: the elements' class (the member is declared as that name plus "[]") and
    // their members, all Int32, in order.
    std::string_view elementClass;
    std::span<const std::string_view> elementMembers;
    bool optional = false;  // the class record may leave the member out
};

struct DirectField {
    bool present = true;                              // false for an optional member left out
    std::uint64_t bits = 0;                           // Primitive: the value's bits
    // PrimitiveArray: the elements as stored, little-endian. RecordArray: the stretch of input
    // from the first element's values to the last's, element i's member m at i * stride + 4 * m.
    std::span<const std::uint8_t> raw;
    std::size_t count = 0;                            // RecordArray: elements
    std::size_t stride = 0;
    std::vector<std::optional<std::string>> strings;  // StringArray: nulls are std::nullopt

    std::int32_t member(std::size_t i, std::size_t m) const {
        const std::uint8_t* p = raw.data() + i * stride + 4 * m;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                         static_cast<std::uint32_t>(p[2]) << 16 |
                                         static_cast<std::uint32_t>(p[3]) << 24);
    }
};

// The fields in the order of `fields`, or nothing when declined; they point into `bytes`.
// `copyBudget` bounds what the caller's copy of the values may take (primitive arrays as
// stored, sizeof(std::optional<std::string>) per string element plus each string's length,
// 4 bytes per record member): past it the reader declines.
std::optional<std::vector<DirectField>> readDirect(std::span<const std::uint8_t> bytes, std::string_view rootClass,
                                                   std::span<const FieldSpec> fields, std::size_t copyBudget);

// True when `s` is well-formed UTF-8 (no overlongs, surrogates or code points past U+10FFFF).
bool isValidUtf8(std::string_view s);

}  // namespace nrbf
}  // namespace playset::persistence
