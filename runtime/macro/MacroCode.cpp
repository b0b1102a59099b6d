// CMacroCode: construction, compile entry, labels and statement access.
#include "runtime/macro/MacroCode.h"

#include "base/text/KeywordTables.h"
#include "base/text/MsgString.h"
#include "runtime/macro/MacroCompiler.h"

#include <algorithm>
#include <cstdint>

namespace qor {

namespace {

static_assert(sizeof(void*) >= 8, "label data packs visibility and statement number");

// A label node's data holds the visibility in its high 32 bits and the full statement
// number in its low 32 bits.
void* PackLabel(int visibility, int statement)
{
    // The cast to 32 bits keeps the statement number out of the high half. Visibility 2 with
    // statement 5 packs to 0x0000000200000005.
    const std::uint64_t packed
        = (static_cast<std::uint64_t>(visibility) << 32) | static_cast<std::uint32_t>(statement);
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(packed));
}

std::uint64_t LabelBits(const SIdNode& node)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node.data));
}

// Compile reports go to the loader's log line.
class LogLineReport final : public MacroCompileReport {
public:
    explicit LogLineReport(CMsgString& log)
        : m_log(log)
    {
    }
    void AppendError(const std::wstring& text) override { m_log.Text() += text; }
    void PostWarning(const std::wstring& text) override { m_log.Post(text.c_str()); }

private:
    CMsgString& m_log;
};

const CKeywordTable& VisibilityPrefixes()
{
    return GetKeywordTable(KeywordTableId::LabelVisibility);
}

} // namespace

// The use taken on the parent is given back by the destructor, so the parent pointer may be
// followed for as long as this object lives.
CMacroCode::CMacroCode(bool isClass, CMacroCode* parent)
    : m_isClass(isClass)
    , m_parent(parent)
{
    if (m_parent)
        m_parent->ChangeUseCount(1);
}

CMacroCode::~CMacroCode()
{
    if (m_parent)
        m_parent->ChangeUseCount(-1);
}

const wchar_t* CMacroCode::GetTypeName() const
{
    return m_isClass ? L"CLASS" : L"MACRO";
}

bool CMacroCode::Compile(
    std::span<const tARGV_EX> headerWords, const SIdNode* header, CIdList* /*symbols*/, CMsgString& log)
{
    LogLineReport report(log);
    CMacroCompiler compiler(*this, report, m_warningMode);
    // Without a header node both loops below have nothing to walk, and just the header words are
    // compiled.
    const int headerLine = header ? static_cast<int>(header->value) : 0;
    SetFirstLine(headerLine);
    // Most lines give one statement; reserving spares the moves of a growing list.
    std::size_t lines = 0;
    // This count has to stop at the same "[" line as the compile loop below, or it would reserve
    // room for the sections that follow.
    for (const SIdNode* node = header ? header->next : nullptr; node; node = node->next) {
        if (node->Name().starts_with(L'['))
            break;
        ++lines;
    }
    // A section of 100 lines reserves 100 + 25 + 8 = 133 statements.
    m_statements.reserve(lines + lines / 4 + 8);
    // The header's arguments are compiled first, so their statements are numbered from 0 and come
    // ahead of the first code line.
    if (!compiler.CompileHeader(headerLine, headerWords))
        return false;
    for (const SIdNode* node = header ? header->next : nullptr; node; node = node->next) {
        const std::wstring_view line = node->Name();
        if (!line.empty() && line.front() == L'[')
            break;
        if (!compiler.CompileLine(line, static_cast<int>(node->value)))
            return false;
    }
    // Until Finish has run, jump targets are jump label indices and not statement numbers.
    return compiler.Finish();
}

int CMacroCode::LabelStatement(const SIdNode& node)
{
    return static_cast<int>(LabelBits(node) & 0xffffffffu);
}

int CMacroCode::LabelVisibility(const SIdNode& node)
{
    return static_cast<int>(LabelBits(node) >> 32);
}

bool CMacroCode::AddLabel(std::wstring_view name, int statement, int line)
{
    const CKeywordTable& prefixes = VisibilityPrefixes();
    // The position of the prefix in the keyword table gives the visibility, so the table's order
    // has to match kLabelPublic to kLabelPrivate. A match at index 2 is stored as visibility 3,
    // with the prefix cut from the name.
    for (int i = 0; i < prefixes.GetCount(); ++i) {
        const std::wstring_view prefix = prefixes.GetKeyword(i);
        if (name.size() < prefix.size() || !EqualIdNames(name.substr(0, prefix.size()), prefix))
            continue;
        const std::wstring_view member = name.substr(prefix.size());
        // The prefix takes no part in the comparison, so one member name can't be registered under
        // two visibilities.
        if (member.empty() || m_memberLabels.FindN(member, 0))
            return false;
        return m_memberLabels.Add(member, PackLabel(i + 1, statement), static_cast<std::uint32_t>(line))
            != nullptr;
    }
    if (m_plainLabels.FindN(name, 0))
        return false;
    return m_plainLabels.Add(name, PackLabel(0, statement), static_cast<std::uint32_t>(line)) != nullptr;
}

int CMacroCode::FindLabel(std::wstring_view name, int* visibility) const
{
    const SIdNode* node = name.empty() ? nullptr : m_memberLabels.FindN(name, 0);
    // On this path the caller's visibility is left as it was.
    if (!node)
        return -1;
    if (visibility)
        *visibility = LabelVisibility(*node);
    return LabelStatement(*node);
}

int CMacroCode::FindPlainLabel(std::wstring_view name) const
{
    const SIdNode* node = name.empty() ? nullptr : m_plainLabels.FindN(name, 0);
    return node ? LabelStatement(*node) : -1;
}

const wchar_t* CMacroCode::GetLabelVisibilityName(std::wstring_view name) const
{
    int visibility = 0;
    if (FindLabel(name, &visibility) < 0)
        return L"";
    // Member labels are packed with visibility 1 or more, so the index can't be negative. The
    // pointer returned belongs to the keyword table and not to this object.
    return VisibilityPrefixes().GetKeyword(visibility - 1).data();
}

void CMacroCode::ListLabels(std::vector<std::wstring>& list, int filter, bool prefixed) const
{
    list.clear();
    for (const SIdNode* node = m_memberLabels.GetHead(); node; node = node->next) {
        const int visibility = LabelVisibility(*node);
        // Filter 0 lists visibility 1, filter 2 lists visibility 3, and filter 3 lets every
        // visibility pass.
        if (filter != 3 && visibility != filter + 1)
            continue;
        std::wstring name;
        if (prefixed)
            name = VisibilityPrefixes().GetKeyword(visibility - 1);
        name += node->Name();
        // The linear search keeps the creation order, which a sorted set would lose.
        if (std::find(list.begin(), list.end(), name) == list.end())
            list.push_back(std::move(name));
    }
}

} // namespace qor
