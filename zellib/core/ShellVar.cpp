#include "zellib/core/ShellVar.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>

#include "zellib/base/SimpleEval.h"
#include "zellib/base/TextUtils.h"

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

} // namespace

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
    return IsDormant(node) ? nullptr : node;
}

void CShellVar::Delete(SIdNode* node)
{
    if (SIdNode*& cached = m_cache[SlotOf(node->Name())]; cached == node)
        cached = nullptr;
    if (!IsDormant(node))
        --m_liveCount;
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
    if (m_list.GetCount() > kDormantNames) {
        for (SIdNode* node = m_list.GetHead(); node; node = node->next)
            DropText(static_cast<std::wstring*>(node->data));
        m_cache = {};
        m_list.RemoveAll();
        return;
    }
    for (SIdNode* node = m_list.GetHead(); node; node = node->next) {
        std::wstring& text = *static_cast<std::wstring*>(node->data);
        if (text.capacity() > kDormantTextChars)
            std::wstring().swap(text);
        else
            text.clear();
        node->value = 0;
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
    SetHeld(name, value);
}

SIdNode* CShellVar::SetHeld(std::wstring_view name, std::wstring_view value)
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
    if (value.empty()) {
        if (node && !IsDormant(node))
            Delete(node);
        return nullptr;
    }
    if (!node)
        return Add(name, value, position, slot);
    if (IsDormant(node)) {
        // A variable again, and so the newest one in creation order.
        m_list.MoveToTail(node);
        m_list.Respell(node, name);
        ++m_liveCount;
    }
    static_cast<std::wstring*>(node->data)->assign(value);
    node->value = 0;
    return node;
}

SIdNode* CShellVar::Add(std::wstring_view name, std::wstring_view value, int position, std::size_t slot)
{
    std::unique_ptr<std::wstring> text = NewText(value);
    SIdNode* node = m_list.AddAt(name, position, text.get(), 0);
    if (node) {
        text.release();
        m_cache[slot] = node;
        ++m_liveCount;
    } else {
        DropText(text.release());
    }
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
    for (const SIdNode* node = m_list.GetHead(); node; node = node->next)
        if (!IsDormant(node))
            visit(node->Name(), ValueOf(node));
}

namespace {

// A whole number of the 32-bit range kept in a node's value: 0 stands for none, so the
// lowest number is not kept.
constexpr std::uint32_t kKeptNumberBias = 0x80000000u;

} // namespace

bool CShellVar::ReadShortInteger(std::wstring_view name, double& value) const
{
    if (name.empty())
        return false;
    const auto hold = Hold();
    // Find with its cache probe inline: a loop reads the same variable over and over.
    SIdNode* node = m_cache[SlotOf(name)];
    node = node && HasName(node, name) ? (IsDormant(node) ? nullptr : node) : Find(name);
    if (!node)
        return false;
    if (node->value != 0) {
        value = static_cast<double>(static_cast<std::int32_t>(node->value ^ kKeptNumberBias));
        return true;
    }
    if (!IsShortInteger(ValueOf(node), value))
        return false;
    // "-0" reads as a negative zero, which the kept number could not give back.
    if (value > static_cast<double>(INT32_MIN) && value <= static_cast<double>(INT32_MAX)
        && !(value == 0 && std::signbit(value)))
        node->value = static_cast<std::uint32_t>(static_cast<std::int32_t>(value)) ^ kKeptNumberBias;
    return true;
}

void CShellVar::SetWholeNumber(std::wstring_view name, std::int32_t number)
{
    if (name.empty())
        return;
    // The digits from the last, the sign counted in unsigned arithmetic.
    wchar_t digits[12];
    std::size_t first = std::size(digits);
    auto magnitude = number < 0 ? 0u - static_cast<std::uint32_t>(number) : static_cast<std::uint32_t>(number);
    do {
        digits[--first] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0)
        digits[--first] = L'-';
    const auto hold = Hold();
    if (SIdNode* node = SetHeld(name, std::wstring_view(digits + first, std::size(digits) - first));
        node && number != INT32_MIN)
        node->value = static_cast<std::uint32_t>(number) ^ kKeptNumberBias;
}

} // namespace qor
