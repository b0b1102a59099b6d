// CCollator on QCollator with the German locale. The collator object carries the locale, so
// the process locale stays as it is.
#include "platform/Collation.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <exception>
#include <numeric>
#include <thread>

namespace qor {

namespace {

// Below this many texts the ranks are made on the calling thread alone.
constexpr std::size_t kParallelMinimum = 1 << 16;
constexpr unsigned kMaxWorkers = 8;

QCollator MakeCollator(bool caseSensitive)
{
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    return collator;
}

// Wide text (code points) into a UTF-16 buffer that is reused from text to text.
void ToQString(std::wstring_view text, QString& out)
{
    static_assert(sizeof(wchar_t) == sizeof(char32_t), "wide texts hold code points");
    out.resize(0);
    for (wchar_t c : text) {
        const auto code = static_cast<char32_t>(c);
        if (code < 0x10000) {
            out.append(QChar(static_cast<char16_t>(code)));
        } else {
            const char32_t one[1] = { code };
            out.append(QString::fromUcs4(one, 1));
        }
    }
}

// The collation keys of one run of texts, and their positions sorted by key.
struct SKeyRun {
    std::size_t first = 0;
    std::vector<QCollatorSortKey> keys;
    std::vector<std::uint32_t> order;
    std::exception_ptr failure; // what a worker threw, for the caller to rethrow
};

// Each run has a collator of its own: a QCollator serves one thread at a time.
void MakeRun(std::span<const std::wstring_view> texts, bool caseSensitive, SKeyRun& run)
{
    const QCollator collator = MakeCollator(caseSensitive);
    QString buffer;
    run.keys.reserve(texts.size());
    for (std::wstring_view text : texts) {
        ToQString(text, buffer);
        run.keys.push_back(collator.sortKey(buffer));
    }
    run.order.resize(texts.size());
    std::iota(run.order.begin(), run.order.end(), static_cast<std::uint32_t>(run.first));
    const std::vector<QCollatorSortKey>& keys = run.keys;
    const std::size_t first = run.first;
    std::sort(run.order.begin(), run.order.end(), [&keys, first](std::uint32_t a, std::uint32_t b) {
        return keys[a - first].compare(keys[b - first]) < 0;
    });
}

} // namespace

struct CCollator::Impl {
    QCollator collator;
};

CCollator::CCollator(bool caseSensitive)
    : m_impl(std::make_unique<Impl>(Impl { MakeCollator(caseSensitive) }))
    , m_caseSensitive(caseSensitive)
{
}

CCollator::~CCollator() = default;

int CCollator::Compare(std::wstring_view a, std::wstring_view b) const
{
    QString first;
    QString second;
    ToQString(a, first);
    ToQString(b, second);
    return m_impl->collator.compare(first, second);
}

std::vector<std::uint32_t> CCollator::Ranks(std::span<const std::wstring_view> texts) const
{
    // Keys and the sort of their runs are spread over worker threads for long lists; the
    // sorted runs are then merged here.
    const std::size_t count = texts.size();
    unsigned workers = 1;
    if (count >= kParallelMinimum)
        workers = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkers);
    const std::size_t runLength = (count + workers - 1) / std::max(workers, 1u);
    std::vector<SKeyRun> runs(workers);
    {
        std::vector<std::jthread> threads;
        for (unsigned w = 0; w < workers; ++w) {
            SKeyRun& run = runs[w];
            run.first = std::min(count, w * runLength);
            const std::span<const std::wstring_view> part
                = texts.subspan(run.first, std::min(runLength, count - run.first));
            if (w + 1 == workers) {
                MakeRun(part, m_caseSensitive, run);
                continue;
            }
            threads.emplace_back([part, caseSensitive = m_caseSensitive, &run] {
                try {
                    MakeRun(part, caseSensitive, run);
                } catch (...) {
                    run.failure = std::current_exception();
                }
            });
        }
    }
    for (const SKeyRun& run : runs)
        if (run.failure)
            std::rethrow_exception(run.failure);
    auto keyOf = [&runs, runLength](std::uint32_t index) -> const QCollatorSortKey& {
        const SKeyRun& run = runs[index / runLength];
        return run.keys[index - run.first];
    };
    auto less = [&keyOf](std::uint32_t a, std::uint32_t b) { return keyOf(a).compare(keyOf(b)) < 0; };
    std::vector<std::uint32_t> order;
    order.reserve(count);
    std::vector<std::size_t> bounds { 0 };
    for (const SKeyRun& run : runs) {
        order.insert(order.end(), run.order.begin(), run.order.end());
        bounds.push_back(order.size());
    }
    // Pairwise merges of neighbouring runs until one is left.
    while (bounds.size() > 2) {
        std::vector<std::size_t> merged { 0 };
        for (std::size_t b = 0; b + 2 < bounds.size(); b += 2) {
            std::inplace_merge(order.begin() + static_cast<std::ptrdiff_t>(bounds[b]),
                order.begin() + static_cast<std::ptrdiff_t>(bounds[b + 1]),
                order.begin() + static_cast<std::ptrdiff_t>(bounds[b + 2]), less);
            merged.push_back(bounds[b + 2]);
        }
        if (bounds.size() % 2 == 0)
            merged.push_back(bounds.back());
        bounds = std::move(merged);
    }
    std::vector<std::uint32_t> ranks(count);
    std::uint32_t rank = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0 && keyOf(order[k - 1]).compare(keyOf(order[k])) != 0)
            ++rank;
        ranks[order[k]] = rank;
    }
    return ranks;
}

} // namespace qor
