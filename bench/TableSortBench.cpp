// Sorting and searching a table item of 1,000,000 entries: a NUMBER field of random values, a
// STRING field of random words (some with umlauts and capitals) and an INTEGER field that holds
// a random permutation, by which the table is shuffled again between timed sorts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cwctype>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "runtime/items/ShellTable.h"

namespace qor {
namespace {

constexpr int kEntries = 1'000'000;
constexpr int kNumberField = 0;
constexpr int kTextField = 1;
constexpr int kShuffleField = 2;

std::wstring RandomWord(std::mt19937& random)
{
    static const std::wstring letters = L"abcdefghijklmnopqrstuvwxyzäöüß";
    std::wstring word(3 + random() % 8, L'a');
    for (wchar_t& c : word)
        c = letters[random() % letters.size()];
    if (random() % 4 == 0)
        word[0] = static_cast<wchar_t>(std::towupper(word[0]));
    return word;
}

CShellTable& BigTable()
{
    static CShellTablePtr table = [] {
        CShellTablePtr made(new CShellTable(nullptr, 3, 0, kEntries, kEntries));
        made->DefineField(false, nullptr, kNumberField, TFIELD_NUMBER, L"value");
        made->DefineField(false, nullptr, kTextField, TFIELD_STRING, L"word");
        made->DefineField(false, nullptr, kShuffleField, TFIELD_INTEGER, L"shuffle");
        made->AppendEntries(nullptr, kEntries);
        std::mt19937 random(2024);
        std::uniform_real_distribution<double> values(-1e6, 1e6);
        std::vector<int> permutation(kEntries);
        std::iota(permutation.begin(), permutation.end(), 0);
        std::shuffle(permutation.begin(), permutation.end(), random);
        for (int e = 0; e < kEntries; ++e) {
            made->SetNumber(e, kNumberField, values(random));
            made->SetCell(e, kTextField, RandomWord(random));
            made->SetNumber(e, kShuffleField, permutation[static_cast<std::size_t>(e)]);
        }
        return made;
    }();
    return *table;
}

void Shuffle(CShellTable& table)
{
    const int field = kShuffleField;
    const int ascending = 0;
    table.Sort(1, &field, &ascending, false);
}

void SortBench(benchmark::State& state, int field, bool caseSensitive)
{
    CShellTable& table = BigTable();
    const int ascending = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Shuffle(table);
        state.ResumeTiming();
        benchmark::DoNotOptimize(table.Sort(1, &field, &ascending, caseSensitive));
    }
}

void BM_TableSortNumbers(benchmark::State& state)
{
    SortBench(state, kNumberField, false);
}

void BM_TableSortTexts(benchmark::State& state)
{
    SortBench(state, kTextField, false);
}

// The FIND command's search: a case-insensitive wildcard pattern for one value. No word has
// more than ten letters, so the search passes every entry, the worst case.
void BM_TableFindOneValue(benchmark::State& state)
{
    CShellTable& table = BigTable();
    for (auto _ : state) {
        int entry = -1;
        benchmark::DoNotOptimize(
            table.FindEntry(entry, false, kTextField, L"QUINTESSENZ*", false, CShellTable::MATCH_WILDCARD));
        benchmark::DoNotOptimize(entry);
    }
}

BENCHMARK(BM_TableSortNumbers)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TableSortTexts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TableFindOneValue)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace qor
