/*
 * Maps between clipboard format numbers, their names and the item's format indexes. Numbers 1 to
 * 13 come from a fixed table; other names go through one shared registry, which numbers them as
 * they first appear and does not remove them. The index table ties both together: an index leads
 * either to a predefined number or to a name that is registered on demand.
 */
#include "ipc/dde/DdeFormats.h"

#include <array>
#include <mutex>
#include <vector>

#include "base/shell/IdList.h"

namespace qor {

namespace {

// Names of the predefined formats 1 to 13.
constexpr std::array<const wchar_t*, 13> kPredefinedFormats = { L"TEXT", L"BITMAP", L"METAFILEPICT", L"SYLK",
    L"DIF", L"TIFF", L"OEMTEXT", L"DIB", L"PALETTE", L"PENDATA", L"RIFF", L"WAVE", L"UNICODETEXT" };

struct SFormatIndexRow {
    const wchar_t* registeredName; // null: a predefined format
    std::uint16_t predefined;
    const wchar_t* keyword;
};

// By format index: 0 TEXT, 1 XlTable, 2 CSV, 3 UNICODETEXT.
constexpr std::array<SFormatIndexRow, kDdeFormatCount> kFormatIndexes = { {
    { nullptr, CF_TEXT, L"TEXT" },
    { L"XlTable", 0, L"XLTABLE" },
    { L"CSV", 0, L"CSV" },
    { nullptr, CF_UNICODETEXT, L"UNICODETEXT" },
} };

class CFormatRegistry {
public:
    std::uint16_t Register(std::wstring_view name)
    {
        if (name.empty() || name.size() > kMaxFormatNameLength)
            return 0;
        // Search and append happen under one lock, so two threads registering the same new name
        // get the same number.
        std::lock_guard<std::mutex> hold(m_lock);
        for (std::size_t i = 0; i < m_names.size(); ++i)
            if (EqualIdNames(m_names[i], name))
                return static_cast<std::uint16_t>(kFirstRegisteredFormat + i);
        // Keeps the numbers within 16 bits: the last of 0x3FFF names gets 0xC000 + 0x3FFE =
        // 0xFFFE.
        if (m_names.size() >= 0x3FFF)
            return 0;
        m_names.emplace_back(name);
        return static_cast<std::uint16_t>(kFirstRegisteredFormat + m_names.size() - 1);
    }

    std::wstring Name(std::uint16_t format)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // For a format below 0xC000 this wraps to a huge index, so the range test must come before
        // the access.
        const std::size_t i = static_cast<std::size_t>(format - kFirstRegisteredFormat);
        return format >= kFirstRegisteredFormat && i < m_names.size() ? m_names[i] : std::wstring();
    }

private:
    std::mutex m_lock;
    // Position i holds format 0xC000 + i; removing or reordering entries would change numbers
    // already given out.
    std::vector<std::wstring> m_names;
};

CFormatRegistry& Registry()
{
    static CFormatRegistry registry;
    return registry;
}

} // namespace

std::uint16_t RegisterClipboardFormat(std::wstring_view name)
{
    return Registry().Register(name);
}

std::wstring GetClipboardFormatText(std::uint16_t format)
{
    if (format >= 1 && format <= kPredefinedFormats.size())
        return kPredefinedFormats[format - 1];
    return Registry().Name(format);
}

std::uint16_t ClipboardFormatFromName(std::wstring_view name)
{
    // Predefined names are tried first, so TEXT from a peer becomes 1 and is not registered anew.
    for (std::size_t i = 0; i < kPredefinedFormats.size(); ++i)
        if (name == kPredefinedFormats[i])
            return static_cast<std::uint16_t>(i + 1);
    return RegisterClipboardFormat(name);
}

std::uint16_t GetDdeFormat(int index)
{
    if (index < 0 || index >= kDdeFormatCount)
        return 0;
    const SFormatIndexRow& row = kFormatIndexes[static_cast<std::size_t>(index)];
    return row.registeredName ? RegisterClipboardFormat(row.registeredName) : row.predefined;
}

const wchar_t* GetDdeFormatKeyword(int index)
{
    if (index < 0 || index >= kDdeFormatCount)
        return L"";
    return kFormatIndexes[static_cast<std::size_t>(index)].keyword;
}

} // namespace qor
