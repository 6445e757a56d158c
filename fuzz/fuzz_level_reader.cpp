// libFuzzer target for the save-file reader: any bytes either fail with an error that points
// inside the input, or decode to a record that survives every conversion we offer for it.
//
// Seeds: fuzz/corpus/level/ (records our writer makes and the other layouts a conforming
// writer may choose). Run: ./build-fuzz/fuzz/fuzz_level_reader -max_total_time=180 fuzz/corpus/level

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "app/LevelTool.h"
#include "game/persistence/MyLevelData.h"

namespace {

[[noreturn]] void broken(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "fuzz_level_reader: %s %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace playset::persistence;
    const std::span<const std::uint8_t> input(data, size);

    auto record = fromNrbf(input);
    // The one-pass reader of the usual layout only ever stands in for the general one.
    auto general = fromNrbfGeneral(input);
    if (record.ok() != general.ok()) broken("the two readers disagree on whether the input is a record");
    if (record.ok() && !sameBits(record.value(), general.value())) broken("the two readers read different records");
    if (!record.ok() && record.error().describe() != general.error().describe())
        broken("the two readers word the error differently:", record.error().describe());
    if (!record) {
        const Error& e = record.error();
        if (e.message.empty()) broken("an error without a message");
        if (e.offset != Error::kNoOffset && e.offset > size) broken("an error past the input:", e.describe());
        return 0;
    }

    // Accepted: our writer must encode it, and that stream must read back bit for bit and be
    // the one our writer makes for the decoded record (writing is a function of the record).
    auto bytes = toNrbf(record.value());
    if (!bytes) broken("an accepted record the writer refuses:", bytes.error().describe());
    auto back = fromNrbf(bytes.value());
    if (!back) broken("our own stream is rejected:", back.error().describe());
    if (!sameBits(back.value(), record.value())) broken("the record changed through our writer");
    auto again = toNrbf(back.value());
    if (!again || again.value() != bytes.value()) broken("the writer is not deterministic");

    // And the save-file tool's JSON keeps every bit.
    auto json = playset::levelFromJson(playset::levelToJson(record.value()));
    if (!json) broken("the tool cannot read its own dump:", json.error().describe());
    if (!sameBits(json.value(), record.value())) broken("the record changed through JSON");
    return 0;
}
