// File items against their peers on the same files, in the same run: loading and saving a
// 50 MB XML document against `xmllint --noout` reading it, and saving then loading 100 MB
// of blocks in a binary data file against `cp` of that file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "base/number/qorNumber.h"
#include "platform/File.h"
#include "runtime/items/BinDataFile.h"
#include "runtime/items/ExtMarkup.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// The folder is made on the first call and shared by later ones. The process id in its name keeps
// runs at the same time apart.
fs::path Folder()
{
    static const fs::path folder = [] {
        fs::path made = fs::temp_directory_path() / ("qor_filebench_" + std::to_string(::getpid()));
        fs::create_directories(made);
        // The handler builds the path again because it cannot use the static: it is registered
        // before the static's initialisation ends, so at exit the static is destroyed first and
        // the handler runs after it.
        std::atexit([] {
            fs::remove_all(fs::temp_directory_path() / ("qor_filebench_" + std::to_string(::getpid())));
        });
        return made;
    }();
    return folder;
}

// About 50 MB of records with attributes, text, an entity and non-ASCII characters.
const fs::path& XmlFile()
{
    // The file is written once, on the first call. The stream closes when the lambda returns, so
    // the path is handed out only for a complete file.
    static const fs::path path = [] {
        const fs::path made = Folder() / "big.xml";
        std::ofstream out(made, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<corpus>\n";
        std::size_t size = 0;
        // Only the records count towards size, and the loop ends with the one that reaches
        // 50,000,000 bytes, so the file is slightly larger; the benchmarks ask for its real size.
        for (int i = 0; size < 50u * 1000 * 1000; ++i) {
            // Record 38 gets speaker s1 and start 9.500000. The literal is split before "e"
            // because e is a hex digit and would otherwise become part of the \x9F escape.
            const std::string record = "  <utterance id=\"u" + std::to_string(i) + "\" speaker=\"s"
                + std::to_string(i % 37) + "\" start=\"" + std::to_string(i * 0.25)
                + "\"><word pos=\"n\">Gr\xC3\xBC\xC3\x9F"
                  "e</word>"
                  "<word pos=\"v\">sagen &amp; h\xC3\xB6ren</word><!-- checked --></utterance>\n";
            out << record;
            size += record.size();
        }
        out << "</corpus>\n";
        return made;
    }();
    return path;
}

// Waits for the command to end; the measured time includes starting the shell and the program. A
// non-zero status marks the benchmark as failed.
void Run(const std::string& command, benchmark::State& state)
{
    if (std::system(command.c_str()) != 0)
        state.SkipWithError(("failed: " + command).c_str());
}

void BM_XmlLoad(benchmark::State& state)
{
    // Asking for the path before the loop keeps writing the file out of the time.
    const std::wstring path = XmlFile().wstring();
    for (auto _ : state) {
        // A new document for each pass, so the time includes building and freeing the whole tree.
        CExtMarkup doc(false);
        int code = 0;
        if (!doc.Load(path, code))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc.GetElementCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(XmlFile())));
}
BENCHMARK(BM_XmlLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_XmllintNoout(benchmark::State& state)
{
    const std::string command = "xmllint --noout " + XmlFile().string();
    for (auto _ : state)
        Run(command, state);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(XmlFile())));
}
// The parsing happens in a child process, whose work this process's CPU time would miss, so
// wall-clock time is used here and for its peers.
BENCHMARK(BM_XmllintNoout)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Loads once, untimed, and then saves over the same file in each pass. The rate is based on the
// size of the source file, not of the saved one.
void BM_XmlSave(benchmark::State& state)
{
    CExtMarkup doc(false);
    int code = 0;
    if (!doc.Load(XmlFile().wstring(), code)) {
        state.SkipWithError("load failed");
        return;
    }
    const std::wstring out = (Folder() / "saved.xml").wstring();
    for (auto _ : state)
        if (!doc.Save(out, code))
            state.SkipWithError("save failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(XmlFile())));
}
BENCHMARK(BM_XmlSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// 100 MB of float64 values: records of 1000 values.
constexpr int kValues = 1000;
// 12,500 records × 1000 values × 8 bytes = 100,000,000 bytes.
constexpr int kRecords = 12'500;

void BM_BlocksSaveThenLoad(benchmark::State& state)
{
    qorNumber number(kValues, kRecords);
    // Each column is one record: value 3 of record 10 is 10 × 0.5 + 3 = 8.
    for (int r = 0; r < kRecords; ++r)
        for (int v = 0; v < kValues; ++v)
            *number.GetElementPtr(v, r) = r * 0.5 + v;
    const std::wstring path = (Folder() / "blocks.bin").wstring();
    for (auto _ : state) {
        CFile file;
        // Each pass starts from an empty file, opened for both directions because the same handle
        // reads the blocks back. It is declared before data, so it outlives the object that works
        // on it.
        if (file.Open(path, O_RDWR | O_CREAT | O_TRUNC) != 0) {
            state.SkipWithError("open failed");
            break;
        }
        CBinDataFile data;
        data.AttachOpen(&file);
        if (!data.WriteHeader(CBinDataFile::ELEMENT_FLOAT64, kValues, kRecords, false)
            || !data.WriteFromData(number))
            state.SkipWithError("save failed");
        qorNumber back;
        // Writing left the position behind the last record, so reading has to go back to record 0
        // first.
        if (!data.SeekRecord(0) || !data.ReadIntoData(back))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(back.GetValue(kValues - 1, kRecords - 1));
    }
    // Counts the 100 MB once per pass, though they are written and read; cp also reads and writes
    // its file once per pass and is counted the same way.
    state.SetBytesProcessed(state.iterations() * std::int64_t { kValues } * kRecords * 8);
}
BENCHMARK(BM_BlocksSaveThenLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CpBlocks(benchmark::State& state)
{
    const fs::path source = Folder() / "blocks.bin";
    // The source is left behind by BM_BlocksSaveThenLoad, which is registered earlier and so runs
    // first; a filter that selects only this benchmark ends here.
    if (!fs::exists(source)) {
        state.SkipWithError("run BM_BlocksSaveThenLoad first");
        return;
    }
    const std::string command = "cp " + source.string() + " " + (Folder() / "copy.bin").string();
    for (auto _ : state)
        Run(command, state);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(source)));
}
BENCHMARK(BM_CpBlocks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
} // namespace qor
