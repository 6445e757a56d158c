// Our save file code against the writer of the stored files, .NET's BinaryFormatter (on Mono),
// on the same 10,000-object record, in one run: our encode and decode medians, then the peer's
// (bench/SavePeer.cs, compiled by `make bench` next to this program), and the ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SaveRecord.h"

using namespace playset::persistence;

namespace {

double medianUs(int rounds, const std::function<void()>& f) {
    std::vector<double> t;
    for (int r = 0; r < rounds; ++r) {
        const auto a = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main() {
    const MyLevelData record = bench::bigRecord();
    const auto bytes = toNrbf(record).value();
    for (int i = 0; i < 5; ++i) (void)fromNrbf(bytes);
    const double enc = medianUs(101, [&] { (void)toNrbf(record); });
    const double dec = medianUs(101, [&] {
        if (!fromNrbf(bytes)) std::abort();
    });
    std::printf("Save record, %zu bytes (median of 101)\n", bytes.size());
    std::printf("  ours    encode %10.1f us   decode %10.1f us\n", enc, dec);

    const auto self = std::filesystem::canonical("/proc/self/exe");
    const auto exe = self.parent_path() / "SavePeer.exe";
    if (!std::filesystem::exists(exe) || std::system("command -v mono >/dev/null 2>&1") != 0) {
        std::printf("  BinaryFormatter: skipped (needs mono and %s; `make bench` makes both)\n", exe.c_str());
        return 0;
    }
    FILE* p = popen(("mono '" + exe.string() + "'").c_str(), "r");
    double penc = 0, pdec = 0;
    long pbytes = 0;
    char line[256];
    while (p && std::fgets(line, sizeof line, p)) {
        std::sscanf(line, "bytes %ld", &pbytes);
        std::sscanf(line, "encode_us %lf", &penc);
        std::sscanf(line, "decode_us %lf", &pdec);
    }
    if (p) pclose(p);
    if (penc <= 0 || pdec <= 0) {
        std::printf("  BinaryFormatter: the peer printed no figures\n");
        return 0;
    }
    std::printf("  BinaryFormatter (Mono), %ld bytes: encode %10.1f us   decode %10.1f us\n", pbytes, penc, pdec);
    std::printf("  encode: ours %.1fx faster (goal >= 40)\n", penc / enc);
    std::printf("  decode: ours %.1fx faster (goal >= 20)\n", pdec / dec);
    return 0;
}
