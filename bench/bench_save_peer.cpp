// Our save file code against the writer of the stored files, .NET's BinaryFormatter (on Mono),
// on the same 10,000-object record, in one run. The peer (bench/SavePeer.cs, compiled by
// `make bench` next to this program) runs first and hands over its stream, so both sides
// decode the same bytes to a full record; both encode the same record to bytes. Figures are
// medians of warm rounds, plus our first calls in this process and medians with the caches
// flushed before each round.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "SaveRecord.h"

using namespace playset::persistence;

namespace {

double onceUs(const std::function<void()>& f) {
    const auto a = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count();
}

// `flush`: run before each round, untimed.
double medianUs(int rounds, const std::function<void()>& f, const std::function<void()>& flush = {}) {
    std::vector<double> t;
    for (int r = 0; r < rounds; ++r) {
        if (flush) flush();
        t.push_back(onceUs(f));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

struct Peer {
    double encode = 0, decode = 0, firstEncode = 0, firstDecode = 0;
    long size = 0;
    std::vector<std::uint8_t> bytes;
};

// Runs the peer; false (with the reason printed) when it cannot.
bool runPeer(Peer& peer) {
    const auto self = std::filesystem::canonical("/proc/self/exe");
    const auto exe = self.parent_path() / "SavePeer.exe";
    if (!std::filesystem::exists(exe) || std::system("command -v mono >/dev/null 2>&1") != 0) {
        std::printf("  BinaryFormatter: skipped (needs mono and %s; `make bench` makes both)\n", exe.c_str());
        return false;
    }
    const auto stream = std::filesystem::temp_directory_path() / ("playset-peer-" + std::to_string(::getpid()) + ".dat");
    FILE* p = popen(("mono '" + exe.string() + "' '" + stream.string() + "'").c_str(), "r");
    char line[256];
    while (p && std::fgets(line, sizeof line, p)) {
        std::sscanf(line, "bytes %ld", &peer.size);
        std::sscanf(line, "encode_us %lf", &peer.encode);
        std::sscanf(line, "decode_us %lf", &peer.decode);
        std::sscanf(line, "first_encode_us %lf", &peer.firstEncode);
        std::sscanf(line, "first_decode_us %lf", &peer.firstDecode);
    }
    if (p) pclose(p);
    std::ifstream in(stream, std::ios::binary);
    peer.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::error_code ec;
    std::filesystem::remove(stream, ec);
    if (peer.encode <= 0 || peer.decode <= 0 || peer.bytes.empty()) {
        std::printf("  BinaryFormatter: the peer printed no figures or wrote no stream\n");
        return false;
    }
    return true;
}

}  // namespace

int main() {
    const MyLevelData record = bench::bigRecord();
    Peer peer;
    const bool havePeer = runPeer(peer);

    // First calls in this process: nothing of ours is in the caches or mapped yet.
    std::vector<std::uint8_t> bytes;
    const double firstEnc = onceUs([&] { bytes = toNrbf(record).value(); });
    const std::vector<std::uint8_t>& decoded = havePeer ? peer.bytes : bytes;
    const double firstDec = onceUs([&] {
        if (!fromNrbf(decoded)) std::abort();
    });
    auto check = fromNrbf(decoded);
    if (!check || !sameBits(check.value(), record)) {
        std::printf("  the stream does not decode to the record: %s\n",
                    check ? "different values" : check.error().describe().c_str());
        return 1;
    }

    for (int i = 0; i < 5; ++i) (void)fromNrbf(decoded);
    const double enc = medianUs(101, [&] { (void)toNrbf(record); });
    const double dec = medianUs(101, [&] {
        if (!fromNrbf(decoded)) std::abort();
    });
    const double decOurs = medianUs(101, [&] {
        if (!fromNrbf(bytes)) std::abort();
    });
    // Caches flushed before each round: 64 MB written over, more than any last-level cache here.
    std::vector<std::uint8_t> scratch(64u << 20);
    std::uint8_t salt = 0;
    auto flush = [&] { std::fill(scratch.begin(), scratch.end(), ++salt); };
    const double encCold = medianUs(31, [&] { (void)toNrbf(record); }, flush);
    const double decCold = medianUs(31, [&] {
        if (!fromNrbf(decoded)) std::abort();
    }, flush);

    std::printf("Save record, %zu bytes (ours), medians of 101 warm rounds\n", bytes.size());
    std::printf("  ours    encode %10.1f us   decode %10.1f us (%s stream; ours: %.1f us)\n", enc, dec,
                havePeer ? "BinaryFormatter's" : "our", decOurs);
    std::printf("  ours, first call:        encode %10.1f us   decode %10.1f us\n", firstEnc, firstDec);
    std::printf("  ours, caches flushed:    encode %10.1f us   decode %10.1f us (median of 31)\n", encCold, decCold);
    if (!havePeer) return 0;
    std::printf("  BinaryFormatter (Mono), %ld bytes: encode %10.1f us   decode %10.1f us (median of 31)\n", peer.size,
                peer.encode, peer.decode);
    std::printf("  BinaryFormatter, first call (with the JIT): encode %10.1f us   decode %10.1f us\n", peer.firstEncode,
                peer.firstDecode);
    std::printf("  encode: ours %.1fx faster (goal >= 40)\n", peer.encode / enc);
    std::printf("  decode: ours %.1fx faster (goal >= 20)\n", peer.decode / dec);
    return 0;
}
