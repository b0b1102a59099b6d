// The dialog item kinds that the MENU command defines, as rows (SDialogKindTraits): found by
// kind number or by keyword, and joined with the makers of their controls, which the graph
// library registers. The Qt-free part of every row is here, so that the MENU command reads
// keywords, options, styles and defaults without the graph library.
//
// Threads: the rows are fixed; a maker is set once (the graph library, before it makes its
// first control) and may be read by any thread.
#pragma once

#include <array>
#include <atomic>
#include <span>
#include <string_view>

#include "base/text/KeywordTable.h"
#include "base/text/TextUtils.h"
#include "runtime/display/DialogItemInfo.h"

namespace qor {

class CItemHost;

// What a kind's option reader gets: the MENU command's words (words[0] the item's name) and
// options, and the definition read so far.
struct SDialogOptionCall {
    CItemHost& host;
    std::span<const tARGV_EX> words;
    std::span<const tARGV_EX> options;
    SDialogItemInfo& info;

    // Word k counted from 1 (the item name); empty when missing.
    std::wstring_view Word(int k) const;
    bool HasWord(int k) const { return k >= 1 && k <= static_cast<int>(words.size()); }
    const tARGV_EX* Option(std::wstring_view letters) const { return FindOption(options, letters); }
    bool Has(std::wstring_view letters) const { return HasOption(options, letters); }
    // Sets bits in the options when one of the letters is given.
    void Set(std::wstring_view letters, std::uint32_t bits) const
    {
        if (Has(letters))
            info.m_options |= bits;
    }
};

class CDialogItemKindRegistry {
public:
    CDialogItemKindRegistry();
    CDialogItemKindRegistry(const CDialogItemKindRegistry&) = delete;
    CDialogItemKindRegistry& operator=(const CDialogItemKindRegistry&) = delete;

    // The row of a kind number, or null.
    const SDialogKindTraits* Find(int kind) const;
    // The kind whose keyword the word selects (the shortest keyword of which it is a
    // case-insensitive prefix, as every keyword of a command), or -1.
    int FindKeyword(std::wstring_view word) const;
    std::span<const SDialogKindTraits> Rows() const;

    // Adds the maker of a kind's control; false (and nothing changes) for an unknown kind or
    // one that has a maker already.
    [[nodiscard]] bool SetMaker(int kind, const SDialogControlMaker* maker);
    // The maker of a kind's control, null while none is registered.
    const SDialogControlMaker* GetMaker(int kind) const;

private:
    std::array<const wchar_t*, kDialogItemKindCount + 1> m_keywords {};
    CKeywordTable m_table;
    std::array<std::atomic<const SDialogControlMaker*>, kDialogItemKindCount> m_makers {};
};

// The process-wide rows.
CDialogItemKindRegistry& DialogItemKindRegistry();

} // namespace qor
