// libFuzzer target for the save-file tool's JSON reader: any text either fails with a
// message, or gives a record our writer encodes and whose dump reads back to the same bits.
//
// Seeds: fuzz/corpus/level_json/. Run: ./build-fuzz/fuzz/fuzz_level_json -max_total_time=120 fuzz/corpus/level_json

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/LevelTool.h"
#include "game/persistence/MyLevelData.h"

namespace {

[[noreturn]] void broken(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "fuzz_level_json: %s %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace playset::persistence;
    auto record = playset::levelFromJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!record) {
        if (record.error().message.empty()) broken("an error without a message");
        return 0;
    }
    auto bytes = toNrbf(record.value());
    if (!bytes) broken("a record read from JSON the writer refuses:", bytes.error().describe());
    auto back = fromNrbf(bytes.value());
    if (!back || !sameBits(back.value(), record.value())) broken("the record changed through the stream");

    const std::string dump = playset::levelToJson(record.value());
    auto again = playset::levelFromJson(dump);
    if (!again) broken("the tool cannot read its own dump:", again.error().describe());
    if (!sameBits(again.value(), record.value())) broken("the record changed through the dump");
    if (playset::levelToJson(again.value()) != dump) broken("the dump is not stable");
    return 0;
}
