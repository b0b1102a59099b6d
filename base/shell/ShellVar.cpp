#include "base/shell/ShellVar.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>

#include "base/number/SimpleEval.h"
#include "base/text/TextUtils.h"

namespace qor {

CShellVar::~CShellVar()
{
    const auto hold = Hold();
    for (SIdNode* node = m_list.GetHead(); node; node = node->next)
        delete static_cast<std::wstring*>(node->data);
    m_cache = {};
    m_list.RemoveAll();
}

namespace {

// Whether the node has the name (without regard to case). The list owns its names, so their
// length is stored in the node; a name written as it was stored needs no case folding.
[[gnu::always_inline]] inline bool HasName(const SIdNode* node, std::wstring_view name)
{
    if (static_cast<std::size_t>(node->length) != name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (node->name[i] != name[i] && LowerChar(node->name[i]) != LowerChar(name[i]))
            return false;
    return true;
}

// Writes value over a variable's text. Values are mostly short and fit the room the text
// kept from an earlier value, often of the same length: the library's general replace then
// costs more than the copy.
[[gnu::always_inline]] inline void WriteText(std::wstring& text, std::wstring_view value)
{
    constexpr std::size_t kShortText = 32;
    const std::size_t size = value.size();
    const std::size_t old = text.size();
    wchar_t* out = text.data();
    // (A value that is part of the text itself takes the general path.)
    if (size > kShortText || size > text.capacity() || (value.data() >= out && value.data() <= out + old)) {
        text.assign(value);
        return;
    }
    const std::size_t common = size < old ? size : old;
    for (std::size_t i = 0; i < common; ++i)
        out[i] = value[i];
    if (size > old)
        text.append(value.data() + old, size - old);
    else if (size < old)
        text.resize(size);
}

// A whole number of the 32-bit range kept in a node's number field, biased so that 0 stands
// for none: the lowest number is not kept.
constexpr std::uint32_t kKeptNumberBias = 0x80000000u;

std::uint32_t KeepNumber(std::int32_t number)
{
    return static_cast<std::uint32_t>(number) ^ kKeptNumberBias;
}

std::int32_t KeptNumber(std::uint32_t kept)
{
    return static_cast<std::int32_t>(kept ^ kKeptNumberBias);
}

// Writes the decimal digits of number (as "%d" prints it) into digits, from the end; returns
// where they begin.
std::size_t WriteDigits(std::int32_t number, wchar_t (&digits)[12])
{
    std::size_t first = std::size(digits);
    // The sign counted in unsigned arithmetic.
    auto magnitude
        = number < 0 ? 0u - static_cast<std::uint32_t>(number) : static_cast<std::uint32_t>(number);
    do {
        digits[--first] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0)
        digits[--first] = L'-';
    return first;
}

} // namespace

void CShellVar::AppendKeptNumber(std::uint32_t kept, std::wstring& text)
{
    wchar_t digits[12];
    const std::size_t first = WriteDigits(KeptNumber(kept), digits);
    text.append(digits + first, std::size(digits) - first);
}

SIdNode* CShellVar::Find(std::wstring_view name) const
{
    const std::size_t slot = SlotOf(name);
    SIdNode* node = m_cache[slot];
    if (!node || !HasName(node, name)) {
        node = m_list.FindN(name, 0);
        if (!node)
            return nullptr;
        m_cache[slot] = node;
    }
    // A dormant or deferred node keeps no number (every change of state clears it), but for
    // a number whose digits are not made yet.
    assert(node->value == 0 || node->number == 0 || node->value == kNumberKey);
    if (IsDormant(node))
        return nullptr;
    if (node->value != 0)
        MakeDeferred(node);
    return node;
}

void CShellVar::MakeDeferred(SIdNode* node) const
{
    const std::uint32_t key = node->value;
    node->value = 0;
    --m_deferredCount;
    auto* text = static_cast<std::wstring*>(node->data);
    text->clear();
    if (key == kNumberKey) {
        // The digits of the number the node keeps, which it goes on keeping.
        AppendKeptNumber(node->number, *text);
        return;
    }
    node->number = 0;
    if (m_deferredSource)
        m_deferredSource->MakeDeferredValue(key, *text);
    // The node counts as a variable: a source that breaks its promise of a text leaves a mark
    // rather than a variable without a value.
    if (text->empty())
        text->assign(L"?");
}

void CShellVar::MakeAllDeferred() const
{
    for (SIdNode* node = m_list.GetHead(); node && m_deferredCount > 0; node = node->next)
        if (IsDeferred(node))
            MakeDeferred(node);
}

void CShellVar::Delete(SIdNode* node)
{
    if (SIdNode*& cached = m_cache[SlotOf(node->Name())]; cached == node)
        cached = nullptr;
    for (SIdNode*& fixed : m_fixed)
        if (fixed == node)
            fixed = nullptr;
    if (IsDeferred(node))
        --m_deferredCount;
    if (!IsDormant(node))
        --m_liveCount;
    node->value = 0;
    node->number = 0;
    DropText(static_cast<std::wstring*>(m_list.Remove(node)));
}

std::unique_ptr<std::wstring> CShellVar::NewText(std::wstring_view value)
{
    if (m_spareTexts.empty())
        return std::make_unique<std::wstring>(value);
    std::unique_ptr<std::wstring> text = std::move(m_spareTexts.back());
    m_spareTexts.pop_back();
    // Kept texts are empty. (Appending rather than assigning leaves the assignment in Set,
    // the hot path, inlined.)
    text->append(value);
    return text;
}

void CShellVar::DropText(std::wstring* text)
{
    // Up to as many texts as the node list keeps nodes; large ones are not worth keeping.
    constexpr std::size_t kKeptTexts = 32;
    constexpr std::size_t kKeptTextChars = 256;
    std::unique_ptr<std::wstring> owned(text);
    if (!owned || m_spareTexts.size() >= kKeptTexts || owned->capacity() > kKeptTextChars)
        return;
    owned->clear();
    m_spareTexts.push_back(std::move(owned));
}

void CShellVar::Clear()
{
    // Up to this many names stay as dormant nodes; a store with more is emptied for real.
    constexpr int kDormantNames = 64;
    constexpr std::size_t kDormantTextChars = 256;
    const auto hold = Hold();
    m_liveCount = 0;
    m_deferredSource = nullptr;
    m_deferredCount = 0;
    if (m_list.GetCount() > kDormantNames) {
        for (SIdNode* node = m_list.GetHead(); node; node = node->next)
            DropText(static_cast<std::wstring*>(node->data));
        m_cache = {};
        m_fixed = {};
        m_list.RemoveAll();
        return;
    }
    for (SIdNode* node = m_list.GetHead(); node; node = node->next) {
        node->value = kDormant;
        node->number = 0;
        std::wstring& text = *static_cast<std::wstring*>(node->data);
        if (text.capacity() > kDormantTextChars)
            std::wstring().swap(text);
    }
}

std::wstring CShellVar::Get(std::wstring_view name) const
{
    if (name.empty())
        return {};
    const auto hold = Hold();
    const SIdNode* node = Find(name);
    return node ? ValueOf(node) : std::wstring();
}

void CShellVar::AppendTo(std::wstring_view name, std::wstring& out) const
{
    if (name.empty())
        return;
    const auto hold = Hold();
    if (const SIdNode* node = Find(name))
        out += ValueOf(node);
}

bool CShellVar::Exists(std::wstring_view name) const
{
    if (name.empty())
        return false;
    const auto hold = Hold();
    return Find(name) != nullptr;
}

void CShellVar::Set(std::wstring_view name, std::wstring_view value)
{
    if (name.empty())
        return;
    const auto hold = Hold();
    SetLocked(name, value);
}

[[gnu::always_inline]] inline SIdNode* CShellVar::SetLocked(std::wstring_view name, std::wstring_view value)
{
    // A name the cache does not hold is searched for once: the search that does not find it
    // tells where it goes.
    const std::size_t slot = SlotOf(name);
    SIdNode* node = m_cache[slot];
    int position = -1;
    if (!node || !HasName(node, name)) {
        node = m_list.FindOrPosition(name, position);
        if (node)
            m_cache[slot] = node;
    }
    if (!node)
        return value.empty() ? nullptr : Add(name, value, position, slot);
    return SetNode(node, name, value) ? node : nullptr;
}

[[gnu::always_inline]] inline bool CShellVar::SetNode(
    SIdNode* node, std::wstring_view name, std::wstring_view value)
{
    if (value.empty()) {
        if (IsDormant(node))
            return true;
        Delete(node);
        return false;
    }
    if (node->value != 0) {
        if (IsDormant(node)) {
            // A variable again, and so the newest one in creation order.
            m_list.MoveToTail(node);
            m_list.Respell(node, name);
            ++m_liveCount;
        } else {
            // A deferred value replaced before it was made.
            --m_deferredCount;
        }
        node->value = 0;
    }
    WriteText(*static_cast<std::wstring*>(node->data), value);
    node->number = 0;
    return true;
}

void CShellVar::SetFixed(std::size_t index, std::wstring_view name, std::wstring_view value)
{
    const auto hold = Hold();
    if (SIdNode* node = m_fixed[index]) {
        if (!SetNode(node, name, value))
            m_fixed[index] = nullptr;
        return;
    }
    m_fixed[index] = SetLocked(name, value);
}

void CShellVar::SetDeferred(
    std::size_t index, std::wstring_view name, std::uint32_t key, const CDeferredValues* source)
{
    const auto hold = Hold();
    SIdNode* node = m_fixed[index];
    if (!node) {
        // Any text makes the node a variable; it is dropped for the deferred value below.
        node = SetLocked(name, L"?");
        m_fixed[index] = node;
        if (!node)
            return;
    } else if (IsDormant(node)) {
        m_list.MoveToTail(node);
        m_list.Respell(node, name);
        ++m_liveCount;
        node->value = 0;
    }
    if (node->value == 0)
        ++m_deferredCount;
    node->value = key;
    // The text is made later: no number stands for it now.
    node->number = 0;
    m_deferredSource = source;
}

SIdNode* CShellVar::Add(std::wstring_view name, std::wstring_view value, int position, std::size_t slot)
{
    std::unique_ptr<std::wstring> text = NewText(value);
    SIdNode* node = m_list.AddAt(name, position, text.get(), 0);
    if (!node) {
        DropText(text.release());
        return nullptr;
    }
    text.release();
    node->number = 0;
    m_cache[slot] = node;
    ++m_liveCount;
    return node;
}

void CShellVar::ListNames(std::wstring& text, wchar_t prefix) const
{
    const auto hold = Hold();
    for (const SIdNode* node = m_list.GetHead(); node; node = node->next) {
        if (IsDormant(node))
            continue;
        if (!text.empty())
            text += L' ';
        if (prefix)
            text += prefix;
        text += node->Name();
    }
}

int CShellVar::GetCount() const
{
    const auto hold = Hold();
    return m_liveCount;
}

void CShellVar::ForEach(const std::function<void(std::wstring_view, const std::wstring&)>& visit) const
{
    const auto hold = Hold();
    if (m_deferredCount > 0)
        MakeAllDeferred();
    for (const SIdNode* node = m_list.GetHead(); node; node = node->next)
        if (!IsDormant(node))
            visit(node->Name(), ValueOf(node));
}

bool CShellVar::ReadShortInteger(std::wstring_view name, double& value) const
{
    if (name.empty())
        return false;
    const auto hold = Hold();
    // Find with its cache probe inline: a loop reads the same variable over and over. Only a
    // node holding a variable's text (neither dormant nor deferred) is taken from the cache
    // as it is; Find gives null for a dormant one and makes a deferred one's text.
    // A node that keeps a number whose digits are not made yet gives it without them.
    SIdNode* node = m_cache[SlotOf(name)];
    if (!node || (node->value != 0 && node->value != kNumberKey) || !HasName(node, name))
        node = Find(name);
    if (!node)
        return false;
    if (node->number != 0) {
        value = static_cast<double>(KeptNumber(node->number));
        return true;
    }
    if (!IsShortInteger(ValueOf(node), value))
        return false;
    // "-0" reads as a negative zero, which the kept number could not give back.
    if (value > static_cast<double>(INT32_MIN) && value <= static_cast<double>(INT32_MAX)
        && !(value == 0 && std::signbit(value)))
        node->number = KeepNumber(static_cast<std::int32_t>(value));
    return true;
}

void CShellVar::SetWholeNumber(std::wstring_view name, std::int32_t number)
{
    if (name.empty())
        return;
    const auto hold = Hold();
    if (number != INT32_MIN) {
        // A variable that holds a text (or a number already) keeps the number alone: its
        // digits are made when the text is first read (a loop's counter is mostly read as a
        // number, by the next step).
        SIdNode* node = m_cache[SlotOf(name)];
        if (!node || !HasName(node, name)) {
            node = m_list.FindN(name, 0);
            if (node)
                m_cache[SlotOf(name)] = node;
        }
        if (node && (node->value == 0 || node->value == kNumberKey)) {
            if (node->value == 0)
                ++m_deferredCount;
            node->value = kNumberKey;
            node->number = KeepNumber(number);
            return;
        }
    }
    // A new variable, a dormant or deferred one, or the lowest number: the digits now.
    wchar_t digits[12];
    const std::size_t first = WriteDigits(number, digits);
    // SetLocked clears any number the node kept; the digits' own is kept after it.
    if (SIdNode* node = SetLocked(name, std::wstring_view(digits + first, std::size(digits) - first));
        node && number != INT32_MIN)
        node->number = KeepNumber(number);
}

} // namespace qor
