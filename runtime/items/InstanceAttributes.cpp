// Attribute queries of INSTANCE items: the class chain (the instance's class followed by its
// parents), member variables, member visibilities, the reflection lists of member labels,
// and the one-line description.
#include "runtime/items/InstanceAttributes.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

#include "base/text/KeywordTables.h"
#include "base/text/TextUtils.h"
#include "platform/WideFormat.h"
#include "runtime/items/ItemAttributes.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ItemKind.h"
#include "runtime/items/ShellItem.h"
#include "runtime/macro/MacroCode.h"

namespace qor {

namespace {

using Words = std::span<const std::wstring>;

// One class of the chain. IS_A compares the code pointer, the other class queries the name, which
// is a copy and so stays readable once the environment lock is released.
struct SClassLink {
    const CMacroCode* code;
    std::wstring name;
};

// Holds references to the caller's objects, so it must not outlive the GetInstanceAttribute call
// that fills it. The attribute keyword is words[0], its arguments follow.
struct SInstanceQuery {
    CItemHost& host;
    CShellInstance& instance;
    const std::vector<SClassLink>& chain; // never empty
    Words words;
};

using InstanceAttribute = void (*)(const SInstanceQuery& query, std::wstring& text);

// Indexed by visibility minus kLabelPublic, so the order has to follow the label constants.
const wchar_t* const kVisibilityNames[] = { L"public", L"protected", L"private" };

// The words of REFLECTION, matched as whole words without case.
const wchar_t* const kReflectionScopes[] = { L"ALL", L"OWN", L"INHERITED", L"TRULYINHERITED", L"OVERLOADED" };
// The two prefixed forms must stay in front: ReadReflection tests for them with naming <=
// kNamingScoped.
const wchar_t* const kReflectionNamings[] = { L"PREFIXED", L"SCOPED", L"NOPREFIX", L"UNPREFIXED" };
// The index found here goes to ListLabels unchanged as the visibility, so the order matters.
const wchar_t* const kReflectionVisibilities[] = { L"PUBLIC", L"PROTECTED", L"PRIVATE", L"ALL" };
constexpr int kScopeAll = 0;
constexpr int kScopeOwn = 1;
constexpr int kScopeInherited = 2;
constexpr int kScopeTrulyInherited = 3;
constexpr int kScopeOverloaded = 4;
constexpr int kNamingScoped = 1; // PREFIXED and SCOPED give the visibility prefix
constexpr int kNamingNoPrefix = 2;
constexpr int kVisibilityAll = 3;

std::wstring Flag(bool on)
{
    return on ? L"1" : L"0";
}

// Null when the query is the bare keyword; most callers then leave the text empty, while BASE
// answers with the root class.
const std::wstring* Argument(const SInstanceQuery& query)
{
    return query.words.size() > 1 ? &query.words[1] : nullptr;
}

// Drops a single leading ampersand: "&count" gives "count", "&&count" gives "&count". The result
// points into the word passed in.
std::wstring_view MemberName(std::wstring_view word)
{
    if (!word.empty() && word.front() == L'&')
        word.remove_prefix(1);
    return word;
}

bool ChainHasName(const std::vector<SClassLink>& chain, std::wstring_view name)
{
    return std::any_of(
        chain.begin(), chain.end(), [name](const SClassLink& link) { return EqualIdNames(link.name, name); });
}

void ReadVariable(const SInstanceQuery& query, std::wstring& text)
{
    if (const std::wstring* name = Argument(query))
        text = query.instance.GetMembers().Get(MemberName(*name));
}

void ReadBase(const SInstanceQuery& query, std::wstring& text)
{
    if (const std::wstring* name = Argument(query))
        text = Flag(ChainHasName(query.chain, *name));
    else
        text = query.chain.back().name;
}

// Walks from the instance's class towards the root and stops at the first class that has the
// label, so a redefinition hides the visibility given by a parent. A label found nowhere leaves
// the text empty.
void ReadMemberScope(const SInstanceQuery& query, std::wstring& text)
{
    const std::wstring* name = Argument(query);
    if (!name)
        return;
    for (const SClassLink& link : query.chain) {
        int visibility = 0;
        if (link.code->FindLabel(*name, &visibility) >= 0) {
            if (visibility >= kLabelPublic && visibility <= kLabelPrivate)
                text = kVisibilityNames[visibility - kLabelPublic];
            return;
        }
    }
}

void ReadInstanceOf(const SInstanceQuery& query, std::wstring& text)
{
    if (const std::wstring* name = Argument(query))
        text = Flag(ChainHasName(query.chain, *name));
}

// The argument names another instance, not a class. For an instance with the chain C, B, A, an
// argument of class B gives 1; asked the other way round the answer is 0, as C is not in B's
// chain. An item that isn't found also gives 0.
void ReadIsA(const SInstanceQuery& query, std::wstring& text)
{
    const std::wstring* name = Argument(query);
    if (!name)
        return;
    const auto* other = FindItem<CShellInstance>(query.host, *name);
    const CMacroCode* otherClass = other ? other->GetClassCode() : nullptr;
    text = Flag(otherClass
        && std::any_of(query.chain.begin(), query.chain.end(),
            [otherClass](const SClassLink& link) { return link.code == otherClass; }));
}

// An optional word of REFLECTION: absent or "*" gives the default, an unknown word -1.
template <std::size_t N>
int ReflectionWord(
    const SInstanceQuery& query, std::size_t index, const wchar_t* const (&words)[N], int fallback)
{
    // Trailing words may be left out: REFLECTION OWN has two words, so naming (index 2) and
    // visibility (index 3) take their defaults.
    if (query.words.size() <= index || query.words[index] == L"*")
        return fallback;
    return FindWordIndex(query.words[index], KeywordList(words, N), 0);
}

// The member labels of one class of the chain, bare and as they are shown.
struct SClassLabels {
    std::vector<std::wstring> bare;
    std::vector<std::wstring> shown;

    bool Defines(const std::wstring& name) const
    {
        return std::find(bare.begin(), bare.end(), name) != bare.end();
    }
};

// Example: class C has the labels init and draw, its parent B has init and save. ALL gives init,
// draw, save; OWN gives init, draw; INHERITED gives init, save; TRULYINHERITED gives save;
// OVERLOADED gives init. An unknown word in any position leaves the text empty.
void ReadReflection(const SInstanceQuery& query, std::wstring& text)
{
    const int scope = ReflectionWord(query, 1, kReflectionScopes, kScopeAll);
    const int naming = ReflectionWord(query, 2, kReflectionNamings, kNamingNoPrefix);
    const int visibility = ReflectionWord(query, 3, kReflectionVisibilities, kVisibilityAll);
    if (scope < 0 || naming < 0 || visibility < 0)
        return;
    // Sized once and not resized, which keeps the reference own valid. The chain is never empty,
    // so front() and begin() + 1 are valid too.
    std::vector<SClassLabels> labels(query.chain.size());
    for (std::size_t k = 0; k < labels.size(); ++k) {
        query.chain[k].code->ListLabels(labels[k].bare, visibility, false);
        // Classes are compared by the bare names, since a visibility prefix could make the same
        // member look different in two classes.
        query.chain[k].code->ListLabels(labels[k].shown, visibility, naming <= kNamingScoped);
    }
    const SClassLabels& own = labels.front();
    auto inheritedDefines = [&labels](const std::wstring& name) {
        return std::any_of(
            labels.begin() + 1, labels.end(), [&name](const SClassLabels& c) { return c.Defines(name); });
    };
    // The names are joined in chain order without duplicates; a class's own member labels are
    // unique, so the bare and shown lists run in step.
    std::vector<std::wstring> names;
    // Duplicates are judged by the shown text, so a member whose prefix differs between two
    // classes is listed once for each prefix.
    auto add = [&names](const std::wstring& name) {
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    for (std::size_t k = 0; k < labels.size(); ++k) {
        const bool isOwn = k == 0;
        // The own class is the first link, so nothing after it can matter to these two scopes.
        if ((scope == kScopeOwn || scope == kScopeOverloaded) && !isOwn)
            break;
        if ((scope == kScopeInherited || scope == kScopeTrulyInherited) && isOwn)
            continue;
        for (std::size_t i = 0; i < labels[k].bare.size(); ++i) {
            const std::wstring& bare = labels[k].bare[i];
            if (scope == kScopeTrulyInherited && own.Defines(bare))
                continue;
            if (scope == kScopeOverloaded && !inheritedDefines(bare))
                continue;
            add(labels[k].shown[i]);
        }
    }
    for (const std::wstring& name : names) {
        for (const wchar_t c : name)
            text += LowerChar(c);
        // Every name is followed by a blank, the last one included.
        text += L' ';
    }
}

// The keyword attributes, in the order of the INSTANCE attribute keywords.
const InstanceAttribute kInstanceAttributes[] = {
    // CLASS
    [](const SInstanceQuery& q, std::wstring& t) { t = q.chain.front().name; },
    // PARENT
    [](const SInstanceQuery& q, std::wstring& t) {
        if (q.chain.size() > 1)
            t = q.chain[1].name;
    },
    // VARIABLE
    ReadVariable,
    // SHELL
    [](const SInstanceQuery& q, std::wstring& t) { t = FormatOwningShell(q.instance); },
    // BASE
    ReadBase,
    // USERS
    [](const SInstanceQuery& q, std::wstring& t) { t = FormatW(L"%d", q.instance.GetShareCount()); },
    // MEMBERSCOPE
    ReadMemberScope,
    // REFLECTION
    ReadReflection,
    // INSTANCEOF
    ReadInstanceOf,
    // IS_A
    ReadIsA,
    // INSTANCE_OF
    ReadInstanceOf,
    // ISA
    ReadIsA,
};
// The keyword's index selects the row, so a new keyword needs its row at the same position; this
// check covers the number of rows, not their order.
static_assert(std::size(kInstanceAttributes) == 12, "one row per INSTANCE attribute keyword");

// For the chain C, B, A the text names C as class, B as parent and A as base. With two classes,
// parent and base are the same; with one, both are left out.
void DescribeInstance(const SInstanceQuery& query, std::wstring& text)
{
    text = FormatW(L"class=%s, shell=%s, users=%d", query.chain.front().name.c_str(),
        FormatOwningShell(query.instance).c_str(), query.instance.GetShareCount());
    if (query.chain.size() > 1)
        text
            += FormatW(L", parent=%s, base=%s", query.chain[1].name.c_str(), query.chain.back().name.c_str());
}

} // namespace

// Null words ask for the description, an empty list gives empty text. Otherwise the first word is
// tried as a keyword and, if it is none and stands alone, as a member variable. A variable named
// like a keyword is therefore reached only through VARIABLE.
void GetInstanceAttribute(
    CItemHost& host, std::wstring& text, const std::span<const std::wstring>* words, CShellInstance& instance)
{
    text.clear();
    if (words && words->empty())
        return;
    std::vector<SClassLink> chain;
    {
        // Class names are the names the sections are registered under in the environment.
        std::unique_lock<CriticalSection> hold;
        // A host without an environment lock leaves hold owning nothing. The lock covers just the
        // building of the chain and is released before the query runs.
        if (CriticalSection* lock = host.GetEnvironmentLock())
            hold = std::unique_lock<CriticalSection>(*lock);
        for (const CMacroCode* cls = instance.GetClassCode(); cls; cls = cls->GetParent())
            chain.push_back({ cls, host.GetMacroName(cls) });
    }
    // An instance without class code answers every query with empty text; the queries rely on this
    // when they call front() and back().
    if (chain.empty())
        return;
    const SInstanceQuery query { host, instance, chain, words ? *words : Words() };
    if (!words) {
        DescribeInstance(query, text);
        return;
    }
    const int keyword
        = FindAttributeKeyword(query.words[0], GetKeywordTable(KeywordTableId::InstanceAttributes), true);
    if (keyword >= 0)
        kInstanceAttributes[keyword](query, text);
    else if (query.words.size() == 1)
        text = instance.GetMembers().Get(MemberName(query.words[0]));
}

} // namespace qor
