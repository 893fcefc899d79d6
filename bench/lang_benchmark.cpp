// Loading the language and the update's lookups over a large host, against a plain read of the same bytes.
//
// The host has 25 language files of about 3,000 entries (about 200 KB) each, on disk, with the header
// entries and the update's message keys spread through them. Every lookup reads its file again from the
// start, so the figure to watch is the ratio to a plain sequential read of as many bytes through the same
// file calls: that is what re-reading without a cache costs at the least.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/shared_state.h"
#include "fake/fake_windows.h"
#include "lang/candidate_scan.h"
#include "lang/lang_unit.h"
#include "lang/line_reader.h"
#include "posix_files.h"

namespace tilo::bench {
namespace {

constexpr int kFiles = 25;
constexpr int kEntries = 3000;
const std::string kHostFolder = "C:\\Tilo\\";

// The header entries and the update's keys, each placed at its own share of the file.
const std::vector<std::pair<std::string, std::vector<std::string>>>& SpreadEntries(int file) {
    static std::map<int, std::vector<std::pair<std::string, std::vector<std::string>>>> made;
    auto& entries = made[file];
    if (!entries.empty()) return entries;
    const std::string code = file == 0 ? "1033" : file == 1 ? "1049" : file == 2 ? "1031" : std::to_string(4000 + file);
    entries = {
        {"progname", {"Caption of file " + std::to_string(file)}},
        {"ProgDescr0", {"Description of the program in language " + std::to_string(file)}},
        {"langcharset", {"0"}},
        {"langcode", {code, std::to_string(20000 + file)}},
        {"langname", {"Language " + std::to_string(file)}},
        {"langver", {"3"}},
        {"noright", {"You need administrator rights for this update.", "Please run it again as an administrator."}},
        {"filecantopen", {"Cannot open the file %1.", "Please close the program and try again."}},
        {"verificationfail", {"The updater cannot read its own file.", "Please download it again."}},
        {"badinstaller", {"The updater file is damaged.", "Please download it again."}},
        {"soundquest", {"Update question"}},
        {"olderfilever", {"The installed file %1 is newer.", "Replace it with the older one?"}},
        {"liveupdatecaption", {"Live update"}},
        {"installask", {"%1 will install %2.", "Continue?"}},
        {"installdone", {"%1 is complete."}},
        {"asktorun", {"Start the program now?"}},
        {"diduvud", {"Data package"}},
    };
    return entries;
}

std::string MakeLanguageFile(int file) {
    std::mt19937 random(1000 + file);
    const auto& spread = SpreadEntries(file);
    std::string text;
    std::size_t next = 0;
    for (int entry = 0; entry < kEntries; ++entry) {
        // Spread: entry i of the spread list sits at (i + 0.5) / n of the file.
        if (next < spread.size() && entry == static_cast<int>((next * 2 + 1) * kEntries / (2 * spread.size()))) {
            text += "[" + spread[next].first + "]\r\n";
            for (const auto& line : spread[next].second) text += line + "\r\n";
            text += "\r\n";
            ++next;
            continue;
        }
        // Keys of varied length and make, as a program's many dialogs and menus give them.
        static const char* const kWords[] = {"menu", "file", "open", "save", "error", "dialog", "caption", "hint",
                                             "button", "tab", "page", "option", "warn", "tool", "print", "view",
                                             "edit", "help", "about", "status", "sound", "track", "mix", "list"};
        std::string key;
        const int words = 1 + random() % 3;
        for (int word = 0; word < words; ++word) key += kWords[random() % std::size(kWords)];
        text += "[" + key + std::to_string(entry) + "]\r\n";
        const int lines = random() % 8 == 0 ? 2 : 1;
        for (int line = 0; line < lines; ++line) {
            std::string value = "Text of message " + std::to_string(entry);
            const int words = 2 + random() % 9;
            for (int word = 0; word < words; ++word) value += " word" + std::to_string(random() % 100);
            text += value + "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

class Host {
public:
    Host() {
        char pattern[] = "/tmp/tilo-lang-bench-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        root_ = pattern;
        std::filesystem::create_directories(root_ + "/Tilo/language");
        for (int file = 0; file < kFiles; ++file) {
            const std::string name = file == 0 ? "english.lng" : file == 1 ? "russian.lng" : file == 2 ? "german.lng"
                                                                                                 : "lang" + std::to_string(file) + ".lng";
            names_.push_back(name);
            std::ofstream(root_ + "/Tilo/language/" + name, std::ios::binary) << MakeLanguageFile(file);
            totalBytes_ += std::filesystem::file_size(root_ + "/Tilo/language/" + name);
        }
    }
    ~Host() { std::filesystem::remove_all(root_); }
    const std::string& Root() const { return root_; }
    const std::vector<std::string>& Names() const { return names_; }
    std::uint64_t TotalBytes() const { return totalBytes_; }

private:
    std::string root_;
    std::vector<std::string> names_;
    std::uint64_t totalBytes_ = 0;
};

Host& TheHost() {
    static Host host;
    return host;
}

// One run of the update's language work: loading, then every lookup the update can make, in its order.
struct RunFigures {
    std::uint64_t bytes = 0;
    std::uint64_t opens = 0;
};

RunFigures RunUpdateLookups(PosixFiles& files) {
    fake::FakeWindows windows;
    Platform platform{windows.registry, files, windows.dialogs, windows.processes, windows.hostSignals,
                      windows.system, windows.image, windows.digests, windows.session};
    SharedState state;
    state.HostName = "Tilo";
    state.HostFolder = kHostFolder;
    state.UserLocaleId = 1031;
    state.SharedRegistry.emplace(windows.registry, kKeyAllAccess);
    LangUnit lang(platform, state);
    const RunFigures before{files.bytesRead, files.opens};
    if (!lang.LoadLanguage()) std::abort();
    std::size_t sink = 0;
    sink += lang.LookupTextBlock("noright").size();
    sink += lang.LookupTextBlock("verificationfail").size();
    sink += lang.LookupTextBlock("badinstaller").size();
    sink += lang.FormatTextBlock("filecantopen", {kHostFolder + "mavu.3bs"}).size();
    sink += lang.LookupText("soundquest").size();
    sink += lang.FormatTextBlock("olderfilever", {"mavu.3bs"}).size();
    sink += lang.LookupText("soundquest").size();
    const std::string caption = lang.LookupText("liveupdatecaption");
    const std::string package = lang.LookupText("diduvud");
    sink += lang.FormatTextBlock("installask", {caption, package + " 1"}).size();
    sink += lang.LookupText("liveupdatecaption").size();
    sink += lang.LookupText("liveupdatecaption").size();
    sink += lang.LookupText("diduvud").size();
    sink += lang.FormatText("installdone", {caption + " (" + package + " 1)"}).size();
    sink += lang.LookupText("asktorun").size();
    benchmark::DoNotOptimize(sink);
    if (state.CaptionRussian != "Caption of file 2") std::abort();  // the German file, by its locale id
    return {files.bytesRead - before.bytes, files.opens - before.opens};
}

const RunFigures& PerRun() {
    static const RunFigures figures = [] {
        PosixFiles files(TheHost().Root());
        return RunUpdateLookups(files);
    }();
    return figures;
}

std::uint64_t BytesPerRun() { return PerRun().bytes; }

void BM_LoadLanguageAndLookups(benchmark::State& state) {
    PosixFiles files(TheHost().Root());
    for (auto _ : state) RunUpdateLookups(files);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BytesPerRun()));
    state.counters["bytes_per_run"] = static_cast<double>(BytesPerRun());
}

// The same number of bytes read front to back, file after file, in the reader's chunk size. With
// `reopens`, the bytes are spread over as many opens as one run of the lookups makes.
void SequentialRead(benchmark::State& state, bool reopens) {
    PosixFiles files(TheHost().Root());
    std::vector<char> buffer(LineReader::kDefaultChunk);
    const std::uint64_t target = BytesPerRun();
    const std::uint64_t perOpen = reopens ? target / PerRun().opens + 1 : target;
    for (auto _ : state) {
        std::uint64_t read = 0;
        for (std::size_t file = 0; read < target; file = (file + 1) % TheHost().Names().size()) {
            const FileHandle handle = files.Open(kHostFolder + "language\\" + TheHost().Names()[file], kGenericRead,
                                                 kFileShareRead, kOpenExisting, kFileAttributeNormal);
            if (handle == kNoFile) std::abort();
            std::uint32_t done = 0;
            std::uint64_t fromThisOpen = 0;
            while (read < target && fromThisOpen < perOpen &&
                   files.Read(handle, buffer.data(), static_cast<std::uint32_t>(buffer.size()), done) && done > 0) {
                read += done;
                fromThisOpen += done;
                benchmark::DoNotOptimize(buffer.data());
            }
            files.Close(handle);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * target));
}

void BM_SequentialReadOfTheSameBytes(benchmark::State& state) { SequentialRead(state, false); }
void BM_SequentialReadWithAsManyOpens(benchmark::State& state) { SequentialRead(state, true); }

// Repeated, and compared by their medians: the machine may be busy with other work meanwhile.
BENCHMARK(BM_LoadLanguageAndLookups)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7);
BENCHMARK(BM_SequentialReadOfTheSameBytes)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7);
BENCHMARK(BM_SequentialReadWithAsManyOpens)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7);

// Prints the medians of the repetitions, then the figures side by side and their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> medians;
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
            medians.push_back(run);
        }
        if (!medians.empty()) ConsoleReporter::ReportRuns(medians);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double lookups = Median("BM_LoadLanguageAndLookups");
        const double plain = Median("BM_SequentialReadOfTheSameBytes");
        const double reopened = Median("BM_SequentialReadWithAsManyOpens");
        if (lookups <= 0 || plain <= 0) return;
        std::printf("\nHost: %d language files, %llu bytes in all. One run opens %llu files and reads %llu bytes.\n",
                    kFiles, static_cast<unsigned long long>(TheHost().TotalBytes()),
                    static_cast<unsigned long long>(PerRun().opens), static_cast<unsigned long long>(BytesPerRun()));
        std::printf("LoadLanguage + the update's lookups:         %.3f ms per run (median of 7)\n", lookups);
        std::printf("Plain sequential read of the same bytes:     %.3f ms\n", plain);
        if (reopened > 0) std::printf("The same read, opening as many files:       %.3f ms\n", reopened);
        static const char* const kWidthNames[] = {"bytes", "SSE2", "AVX2"};
        std::printf("The header search scanned with %s, as the exe does on this processor.\n",
                    kWidthNames[static_cast<int>(ReaderScanWidth())]);
        std::printf("Ratio to the plain read: %.2f (aim: at most 2)\n", lookups / plain);
    }

private:
    double Median(const std::string& name) const {
        const auto found = medians_.find(name);
        return found == medians_.end() ? 0 : found->second;
    }
    std::map<std::string, double> medians_;
};

}  // namespace
}  // namespace tilo::bench

int main(int argc, char** argv) {
    // The repetitions of the three benchmarks take turns, so that a busy spell of a shared machine falls on all
    // of them alike rather than on one (a flag given on the command line still wins).
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments(argv, argv + argc);
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    tilo::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
