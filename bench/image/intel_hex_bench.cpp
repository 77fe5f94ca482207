// HEX reader throughput in MB/s of HEX text, beside srec_cat turning the same
// files into binary, measured in the same run; the ratios are printed at the end.
// ParseIntelHex starts from text in memory; ReadAndParse also reads the file, as a
// load does and as srec_cat must. Two sizes (the largest part's flash and 16 MiB)
// show whether time grows linearly with the file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "host/image/image_file.h"
#include "host/image/intel_hex.h"
#include "hex_file_maker.h"

namespace {

struct Size {
    const char* name;
    std::size_t dataBytes;
};

const Size kSizes[] = {{"full_flash", 0x20800}, {"16MiB", 16u << 20}};

class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelpie-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    bool Ok() const { return !path_.empty(); }

private:
    std::string path_;
};

// Converts text already in memory, with the flash limit lifted.
void ParseText(benchmark::State& state, const std::string& text) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::vector<uint8_t> image;
    for (auto _ : state) {
        if (kelpie::ParseIntelHex(bytes, kelpie::kNoSpanLimit, image) != kelpie::HexResult::Ok) {
            state.SkipWithError("refused");
            return;
        }
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Reads the file and converts it, as a load does, with the flash limit lifted.
// One untimed load first: otherwise a size measured over a single iteration
// counts the first touch of its memory, which the smaller size spreads over a
// thousand, and the ratio of the two says nothing about the reader.
void ReadAndParse(benchmark::State& state, const std::string& path) {
    std::vector<uint8_t> content;
    std::size_t textBytes = 0;
    if (kelpie::ReadWholeFile(path, SIZE_MAX, content) == kelpie::FileReadResult::Ok)
        kelpie::ParseIntelHex(content, kelpie::kNoSpanLimit);
    for (auto _ : state) {
        if (kelpie::ReadWholeFile(path, SIZE_MAX, content) != kelpie::FileReadResult::Ok) {
            state.SkipWithError("cannot read the HEX file");
            return;
        }
        textBytes = content.size();
        if (kelpie::ParseIntelHex(content, kelpie::kNoSpanLimit) != kelpie::HexResult::Ok) {
            state.SkipWithError("refused");
            return;
        }
        benchmark::DoNotOptimize(content.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * textBytes));
}

void SrecCat(benchmark::State& state, const std::string& path, std::size_t textBytes) {
    const std::string command = "srec_cat '" + path + "' -Intel -o '" + path + ".bin' -Binary >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("srec_cat not available or failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * textBytes));
}

// Keeps each benchmark's real time per iteration, so the run can end with ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime() * 1e-9;
        }
    }
    void PrintRatios() const {
        std::printf("\nsrec_cat's time over ours (higher is better for us):\n");
        for (const char* ours : {"ParseIntelHex", "ReadAndParse"}) {
            for (const Size& size : kSizes) {
                const double* mine = Seconds(ours, size.name);
                const double* theirs = Seconds("srec_cat", size.name);
                if (mine && theirs) std::printf("  %-14s %-10s %6.1f\n", ours, size.name, *theirs / *mine);
            }
        }
        std::printf("time per text byte, 16MiB over full_flash (1.00 is linear):\n");
        for (const char* name : {"ParseIntelHex", "ReadAndParse", "srec_cat"}) {
            const double* small = Seconds(name, kSizes[0].name);
            const double* large = Seconds(name, kSizes[1].name);
            if (small && large) {
                const double sizeRatio = double(kSizes[1].dataBytes) / double(kSizes[0].dataBytes);
                std::printf("  %-14s %.2f\n", name, (*large / sizeRatio) / *small);
            }
        }
    }

private:
    const double* Seconds(const std::string& benchmark, const std::string& size) const {
        const auto it = seconds_.find(benchmark + "/" + size + "/real_time");
        return it == seconds_.end() ? nullptr : &it->second;
    }

    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    BenchFolder folder;
    if (!folder.Ok()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    for (const Size& size : kSizes) {
        const std::string path = folder.File(std::string(size.name) + ".hex");
        const std::string text = imagebench::MakeHexText(size.dataBytes);
        std::ofstream(path, std::ios::binary) << text;
        benchmark::RegisterBenchmark((std::string("ParseIntelHex/") + size.name).c_str(),
                                     [text](benchmark::State& s) { ParseText(s, text); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("ReadAndParse/") + size.name).c_str(),
                                     [path](benchmark::State& s) { ReadAndParse(s, path); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("srec_cat/") + size.name).c_str(),
                                     [path, bytes = text.size()](benchmark::State& s) { SrecCat(s, path, bytes); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
