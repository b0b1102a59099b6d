// Working texts and word lists of the statements a shell runs, kept from one statement to
// the next so that their storage is reused instead of allocated anew for every statement.
// Statements nest (sub-commands, calls whose result is wanted), so each running statement
// leases a set of its own, which goes back to the pool when the statement ends. One pool per
// shell, used by the shell's thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/TextUtils.h"

namespace qor {

struct SStatementScratch {
    std::wstring target; // expanded assignment target
    std::wstring command; // expanded command text
    std::wstring result; // a result nobody else receives
    std::wstring marked; // marked text before its markers are expanded
    std::vector<tARGV_EX> words;
    std::vector<std::wstring> spareTexts; // storage of words a shorter line did not need
    std::vector<std::wstring> parts; // index parts of an item's bracket form
    std::wstring attribute; // an attribute read by a bracket form

    // SplitArguments into words.
    std::vector<tARGV_EX>& Split(std::wstring_view text)
    {
        SplitArguments(text, words, nullptr, &spareTexts);
        return words;
    }

    // The word list made count words long, its texts' storage kept as Split keeps it.
    std::vector<tARGV_EX>& Words(std::size_t count)
    {
        while (words.size() > count) {
            spareTexts.push_back(std::move(words.back().text));
            words.pop_back();
        }
        while (words.size() < count) {
            tARGV_EX& added = words.emplace_back();
            if (!spareTexts.empty()) {
                added.text = std::move(spareTexts.back());
                spareTexts.pop_back();
            }
        }
        return words;
    }
};

class CStatementScratchPool {
public:
    CStatementScratchPool() = default;
    CStatementScratchPool(const CStatementScratchPool&) = delete;
    CStatementScratchPool& operator=(const CStatementScratchPool&) = delete;

    // A set for the lifetime of the lease; leases end in the reverse order of their start.
    class CLease {
    public:
        explicit CLease(CStatementScratchPool& pool)
            : m_pool(pool)
            , m_scratch(pool.Acquire())
        {
        }
        ~CLease() { m_pool.Release(); }
        CLease(const CLease&) = delete;
        CLease& operator=(const CLease&) = delete;

        SStatementScratch& operator*() const { return m_scratch; }
        SStatementScratch* operator->() const { return &m_scratch; }

    private:
        CStatementScratchPool& m_pool;
        SStatementScratch& m_scratch;
    };

    // The sets the pool holds, leased or free.
    std::size_t SetCount() const { return m_sets.size(); }

private:
    // Storage above these sizes is given back, so that one huge text or word list does not
    // stay with the shell for good. The sets not leased are looked at every so many releases:
    // a huge text stays for a few statements at most, and a release costs next to nothing.
    // Each set is looked at once after it was last leased, and free sets beyond a few are
    // dropped, so that unwinding a deep recursion costs time and keeps memory in proportion
    // to its depth, not to its square.
    static constexpr std::size_t kKeptTextChars = 4096;
    static constexpr std::size_t kKeptWords = 64;
    static constexpr unsigned kTrimInterval = 64;
    static constexpr std::size_t kKeptFreeSets = 16;

    SStatementScratch& Acquire()
    {
        if (m_used == m_sets.size())
            m_sets.push_back(std::make_unique<SStatementScratch>());
        if (m_used >= m_untrimmedEnd)
            m_untrimmedEnd = m_used + 1;
        return *m_sets[m_used++];
    }

    void Release()
    {
        --m_used;
        if (++m_releases % kTrimInterval == 0)
            TrimFreeSets();
    }

    static void Trim(std::wstring& text)
    {
        if (text.capacity() > kKeptTextChars)
            std::wstring().swap(text);
    }

    void TrimFreeSets()
    {
        if (m_sets.size() > m_used + kKeptFreeSets)
            m_sets.resize(m_used + kKeptFreeSets);
        const std::size_t end = std::min(m_untrimmedEnd, m_sets.size());
        m_untrimmedEnd = m_used;
        for (std::size_t i = m_used; i < end; ++i) {
            SStatementScratch& scratch = *m_sets[i];
            Trim(scratch.target);
            Trim(scratch.command);
            Trim(scratch.result);
            Trim(scratch.marked);
            Trim(scratch.attribute);
            if (scratch.parts.size() > kKeptWords)
                std::vector<std::wstring>().swap(scratch.parts);
            for (std::wstring& part : scratch.parts)
                Trim(part);
            if (scratch.words.capacity() > kKeptWords || scratch.spareTexts.size() > kKeptWords) {
                std::vector<tARGV_EX>().swap(scratch.words);
                std::vector<std::wstring>().swap(scratch.spareTexts);
            }
            for (tARGV_EX& word : scratch.words)
                Trim(word.text);
            for (std::wstring& text : scratch.spareTexts)
                Trim(text);
        }
    }

    std::vector<std::unique_ptr<SStatementScratch>> m_sets;
    std::size_t m_used = 0;
    std::size_t m_untrimmedEnd = 0; // sets from here on were trimmed and not leased since
    unsigned m_releases = 0;
};

} // namespace qor
