/*
 * Builds a document type from word lines and answers queries about it. AddLine dispatches each
 * line; an element line sets m_current, to which the following child and attribute lines add their
 * rules. Close copies inherited rules down the base chains and sets m_active, after which AddLine
 * refuses more and Describe starts to answer. m_types owns the element types through unique
 * pointers, so the plain pointers between types (base, ancestors, child rules, root) stay valid
 * while the vector grows.
 */
#include "runtime/items/XmlDocType.h"

#include "base/number/SimpleEval.h"
#include "base/text/TextUtils.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

constexpr const wchar_t* kLineKinds[]
    = { L"root", L"element", L"child", L"attribute", L"name", L"close", nullptr };
// The values are the positions in kLineKinds, which FindKeyword returns; a new word must go to the
// same place in both. The same holds for the other list and enum pairs below.
enum { LINE_ROOT, LINE_ELEMENT, LINE_CHILD, LINE_ATTRIBUTE, LINE_NAME, LINE_CLOSE };
constexpr const wchar_t* kFlagWords[] = { L"no", L"yes", L"all", nullptr };
enum { WORD_NO, WORD_YES, WORD_ALL };
// AddAttributeLine adds one to the position to get the TYPE_ constant, so this order must follow
// those constants.
constexpr const wchar_t* kAttributeTypes[] = { L"integer", L"number", L"string", L"valuelist", nullptr };
constexpr const wchar_t* kQueries[]
    = { L"!XDTNAME", L"!XDTROOT", L"!XDTELEMENTS", L"!XDTCHILDREN", L"!XDTATTRIBUTES", L"!XDTISA", nullptr };
enum { QUERY_NAME, QUERY_ROOT, QUERY_ELEMENTS, QUERY_CHILDREN, QUERY_ATTRIBUTES, QUERY_ISA };

// Word k when given ("*" and missing words are not).
const std::wstring* Given(std::span<const std::wstring> words, std::size_t k)
{
    // An empty word counts as given, so callers that need a name test for empty themselves. The
    // pointer leads into the caller's words.
    return k < words.size() && words[k] != L"*" ? &words[k] : nullptr;
}

// -1 for a word that is not a flag word.
int FlagWord(const std::wstring& word)
{
    return word.empty() ? -1 : FindKeyword(word, kFlagWords, 2);
}

// Returns a reference, so the "*" for a null type has to be static to outlive the call.
const std::wstring& NameOf(const XMLDT_Element* type)
{
    static const std::wstring kNone = L"*";
    return type ? type->name : kNone;
}

// A list entry by name or, for a number, by position.
template <typename T, typename NameFn>
const T* Pick(const std::vector<std::unique_ptr<T>>& list, const std::wstring& word, NameFn name)
{
    // Names come first, so a type named "2" is found before the type at position 2. Positions
    // count from 0.
    for (const auto& item : list)
        if (name(*item) == word)
            return item.get();
    int index = -1;
    if (EvaluateInteger(word, index) && index >= 0 && static_cast<std::size_t>(index) < list.size())
        return list[static_cast<std::size_t>(index)].get();
    return nullptr;
}

} // namespace

bool XMLDT_Attribute::ValidateValue(std::wstring_view value) const
{
    // An empty value stands for no value and is valid unless the attribute is required; the type's
    // rules are not asked.
    if (value.empty())
        return !IsRequired();
    switch (type) {
    case TYPE_INTEGER: {
        int v = 0;
        // Both bounds are inclusive, and each counts only while its lower or upper flag is set.
        return EvaluateInteger(value, v) && (!lower || v >= minimum) && (!upper || v <= maximum);
    }
    case TYPE_NUMBER: {
        double v = 0;
        return EvaluateDouble(value, v) && (!lower || v >= minimum) && (!upper || v <= maximum);
    }
    case TYPE_VALUELIST:
        for (const std::wstring& v : values)
            if (UpperText(v) == UpperText(value))
                return true;
        return false;
    // Any text that is not empty passes for a string; its lower and upper flags play no part here.
    default:
        return true;
    }
}

void XMLDT_Attribute::ToText(std::wstring& text) const
{
    // Turns the stored bits 0, 1 and 3 back into the positions of no, yes and all (0, 1, 2), the
    // reverse of kModes in AddAttributeLine.
    const int display = (flags & 3) == 3 ? 2 : (flags & 3) == 1 ? 1 : 0;
    // Example: a required integer "size", not displayed, with default 5 and only a lower bound of
    // 1 gives "size 1 0 5 Integer 1 *".
    text = FormatW(L"%ls %d %d %ls ", name.c_str(), IsRequired() ? 1 : 0, display,
        defaultValue.empty() ? L"*" : defaultValue.c_str());
    switch (type) {
    case TYPE_INTEGER:
        // The bounds are kept as double for both numeric types, and %d needs an int, hence the
        // casts.
        text += L"Integer " + (lower ? FormatW(L"%d ", static_cast<int>(minimum)) : std::wstring(L"* "))
            + (upper ? FormatW(L"%d", static_cast<int>(maximum)) : std::wstring(L"*"));
        break;
    case TYPE_NUMBER:
        text += L"Number " + (lower ? FormatW(L"%lg ", minimum) : std::wstring(L"* "))
            + (upper ? FormatW(L"%lg", maximum) : std::wstring(L"*"));
        break;
    case TYPE_STRING:
        text += FormatW(L"String %d %d", lower ? 1 : 0, upper ? 1 : 0);
        break;
    case TYPE_VALUELIST:
        text += L"ValueList";
        for (const std::wstring& v : values)
            text += L" " + v;
        break;
    default:
        break;
    }
}

void XMLDT_Element::InheritFrom()
{
    if (flags & FLAG_RESOLVED)
        return;
    // Set before the recursion, so that a cycle of bases comes back to a marked type and stops. It
    // also makes each type inherit just once, however many types derive from it.
    flags |= FLAG_RESOLVED;
    if (!base)
        return;
    // The base is completed first, so its lists already hold what it inherits and copying from
    // this one level is enough. What the type states itself wins over the base.
    base->InheritFrom();
    if (!requiredAncestor)
        requiredAncestor = base->requiredAncestor;
    if (!forbiddenAncestor)
        forbiddenAncestor = base->forbiddenAncestor;
    for (const auto& rule : base->children) {
        // Child types are compared by name, and the rule is copied, so each element owns its
        // rules. A type with its own rule for "item" keeps its limits and does not get the base's.
        bool known = false;
        for (const auto& own : children)
            known = known || own->type->name == rule->type->name;
        if (!known)
            children.push_back(std::make_unique<XMLDT_Child>(*rule));
    }
    for (const auto& attribute : base->attributes)
        if (!FindAttribute(attribute->name))
            attributes.push_back(std::make_unique<XMLDT_Attribute>(*attribute));
}

bool XMLDT_Element::DerivesFrom(const XMLDT_Element* type) const
{
    // The chain is walked at most as long as there are types, so a cycle ends.
    int guard = 0;
    // The walk starts at the type itself, so a type derives from itself.
    for (const XMLDT_Element* t = this; t && guard < 100000; t = t->base, ++guard)
        if (t == type)
            return true;
    return false;
}

const XMLDT_Attribute* XMLDT_Element::FindAttribute(std::wstring_view attribute) const
{
    for (const auto& a : attributes)
        if (a->name == attribute)
            return a.get();
    return nullptr;
}

XMLDT_Element* CXmlDocType::Find(std::wstring_view name) const
{
    for (const auto& type : m_types)
        if (type->name == name)
            return type.get();
    return nullptr;
}

// Lets a line name a type before its own element line comes. The type made here has just its name;
// the later element line finds it and fills it in.
XMLDT_Element* CXmlDocType::FindOrCreate(const std::wstring& name)
{
    if (XMLDT_Element* type = Find(name))
        return type;
    m_types.push_back(std::make_unique<XMLDT_Element>());
    m_types.back()->name = name;
    return m_types.back().get();
}

// False as well when either name is unknown, even if both are the same word.
bool CXmlDocType::IsOfType(std::wstring_view tag, std::wstring_view typeName) const
{
    const XMLDT_Element* type = Find(tag);
    const XMLDT_Element* wanted = Find(typeName);
    return type && wanted && type->DerivesFrom(wanted);
}

bool CXmlDocType::AddLine(std::span<const std::wstring> words)
{
    // After Close the inherited copies are in place and would not follow later lines, so an active
    // type takes none.
    if (m_active || words.empty() || words[0].empty())
        return false;
    switch (FindKeyword(words[0], kLineKinds, 2)) {
    case LINE_NAME:
        if (!Given(words, 1) || words[1].empty())
            return false;
        m_name = words[1];
        return true;
    case LINE_ROOT: {
        // Uses Find and not FindOrCreate: the root must have been named by an earlier element or
        // child line.
        XMLDT_Element* type = Given(words, 1) ? Find(words[1]) : nullptr;
        if (!type)
            return false;
        m_root = type;
        return true;
    }
    case LINE_ELEMENT:
        return AddElementLine(words);
    case LINE_CHILD:
        return AddChildLine(words);
    case LINE_ATTRIBUTE:
        return AddAttributeLine(words);
    case LINE_CLOSE:
        return Close();
    default:
        return false;
    }
}

bool CXmlDocType::AddElementLine(std::span<const std::wstring> words)
{
    // Words 2 to 8 are the base, the required and the forbidden ancestor, the text and three flag
    // words. A missing word or "*" keeps what the type has, so a second line for the same element
    // changes only what it gives. A base equal to the name is ignored.
    const std::wstring* name = Given(words, 1);
    if (!name || name->empty())
        return false;
    XMLDT_Element* type = FindOrCreate(*name);
    if (const std::wstring* base = Given(words, 2); base && !base->empty() && *base != *name)
        type->base = FindOrCreate(*base);
    if (const std::wstring* required = Given(words, 3); required && !required->empty())
        type->requiredAncestor = FindOrCreate(*required);
    if (const std::wstring* forbidden = Given(words, 4); forbidden && !forbidden->empty())
        type->forbiddenAncestor = FindOrCreate(*forbidden);
    if (const std::wstring* text = Given(words, 5))
        type->text = *text;
    // "yes" and "all" both set the bit, "no" clears it, and any other word leaves it alone instead
    // of refusing the line.
    const auto setBit = [type](const std::wstring* word, int bit) {
        const int flag = word ? FlagWord(*word) : -1;
        if (flag == WORD_NO)
            type->flags &= ~bit;
        else if (flag == WORD_YES || flag == WORD_ALL)
            type->flags |= bit;
    };
    setBit(Given(words, 6), XMLDT_Element::FLAG_SHOW_TAG);
    setBit(Given(words, 7), XMLDT_Element::FLAG_DISPLAY);
    if (const std::wstring* display = Given(words, 8)) {
        // The display mode lives in the low two bits: no is 0, yes is 1 and all is 3. The other
        // flags are kept.
        static constexpr int kModes[] = { 0, 1, 3 };
        const int flag = FlagWord(*display);
        if (flag >= 0)
            type->flags = (type->flags & ~3) | kModes[flag];
    }
    // From here on child and attribute lines belong to this type, until the next valid element
    // line.
    m_current = type;
    return true;
}

bool CXmlDocType::AddChildLine(std::span<const std::wstring> words)
{
    const std::wstring* name = Given(words, 1);
    if (!m_current || !name || name->empty())
        return false;
    for (const auto& rule : m_current->children)
        if (rule->type->name == *name)
            return false;
    int minimum = 0;
    // -1 means that no maximum was given. A given one must be at least 1 and not below the
    // minimum: 2 and 3 pass, 2 and 1 do not, and 2 with "*" keeps -1.
    int maximum = -1;
    if (const std::wstring* word = Given(words, 2); word && (!EvaluateInteger(*word, minimum) || minimum < 0))
        return false;
    if (const std::wstring* word = Given(words, 3);
        word && (!EvaluateInteger(*word, maximum) || maximum < 1 || maximum < minimum))
        return false;
    auto rule = std::make_unique<XMLDT_Child>();
    // Done after all checks, so a refused line leaves no new type behind.
    rule->type = FindOrCreate(*name);
    rule->minimum = minimum;
    rule->maximum = maximum;
    m_current->children.push_back(std::move(rule));
    return true;
}

bool CXmlDocType::AddAttributeLine(std::span<const std::wstring> words)
{
    // The six words are the kind, name, required, display, default and type; "*" may stand for the
    // three before the type. A second attribute of the same name is refused.
    if (words.size() < 6 || !m_current || !Given(words, 1) || words[1].empty()
        || m_current->FindAttribute(words[1]))
        return false;
    // Filled in apart from the element and added at the very end, so a refusal on the way leaves
    // the element unchanged.
    auto a = std::make_unique<XMLDT_Attribute>();
    a->name = words[1];
    if (const std::wstring* required = Given(words, 2)) {
        const int flag = FlagWord(*required);
        if (flag < 0)
            return false;
        if (flag != WORD_NO)
            a->flags |= XMLDT_Attribute::FLAG_REQUIRED;
    }
    if (const std::wstring* display = Given(words, 3)) {
        static constexpr int kModes[] = { 0, 1, 3 };
        const int flag = FlagWord(*display);
        if (flag < 0)
            return false;
        a->flags |= kModes[flag];
    } else {
        // Without a display word the attribute takes the element's mode as it is now; a later
        // element line does not change it.
        a->flags |= m_current->flags & 3;
    }
    if (const std::wstring* def = Given(words, 4))
        a->defaultValue = *def;
    const std::wstring* typeWord = Given(words, 5);
    const int type = typeWord && !typeWord->empty() ? FindKeyword(*typeWord, kAttributeTypes, 2) : -1;
    if (type < 0 || type > 3)
        return false;
    a->type = type + 1;
    const std::wstring* first = Given(words, 6);
    const std::wstring* second = Given(words, 7);
    switch (a->type) {
    case XMLDT_Attribute::TYPE_INTEGER:
    case XMLDT_Attribute::TYPE_NUMBER:
        for (int k = 0; k < 2; ++k) {
            const std::wstring* word = k == 0 ? first : second;
            if (!word)
                continue;
            double v = 0;
            int i = 0;
            // The comma expression copies i into v and yields true, so that a bound of 0 is not
            // taken for a failure.
            const bool ok = a->type == XMLDT_Attribute::TYPE_INTEGER
                ? (EvaluateInteger(*word, i) && ((v = i), true))
                : EvaluateDouble(*word, v);
            if (!ok)
                return false;
            (k == 0 ? a->lower : a->upper) = true;
            (k == 0 ? a->minimum : a->maximum) = v;
        }
        if (a->lower && a->upper && a->maximum < a->minimum)
            return false;
        break;
    case XMLDT_Attribute::TYPE_STRING:
        // For a string the two words are flags, not bounds, and are stored in lower and upper
        // themselves; minimum and maximum are not set.
        for (int k = 0; k < 2; ++k) {
            const std::wstring* word = k == 0 ? first : second;
            if (!word)
                continue;
            const int flag = FlagWord(*word);
            if (flag < 0)
                return false;
            (k == 0 ? a->lower : a->upper) = flag != WORD_NO;
        }
        break;
    default:
        if (words.size() < 7)
            return false;
        // Taken as they stand from the seventh word on, so a "*" here is a value of the list.
        a->values.assign(words.begin() + 6, words.end());
        break;
    }
    // A default has to obey the attribute's own rules: 5 with the bounds 1 and 3 refuses the line.
    // Strings are not checked.
    if (!a->defaultValue.empty() && a->type != XMLDT_Attribute::TYPE_STRING) {
        const int flags = a->flags;
        a->flags &= ~XMLDT_Attribute::FLAG_REQUIRED;
        const bool valid = a->ValidateValue(a->defaultValue);
        a->flags = flags;
        if (!valid)
            return false;
    }
    m_current->attributes.push_back(std::move(a));
    return true;
}

bool CXmlDocType::Close()
{
    // On false nothing has changed, so the missing name or root line can still follow and Close be
    // tried again.
    if (m_name.empty() || !m_root || m_types.empty())
        return false;
    for (const auto& type : m_types)
        type->InheritFrom();
    m_active = true;
    return true;
}

bool CXmlDocType::Describe(
    std::span<const std::wstring> words, std::wstring_view currentTag, std::wstring& text) const
{
    // Cleared first, so text is empty after each false return, including a query made before
    // Close.
    text.clear();
    if (!m_active || words.empty() || words[0].empty())
        return false;
    const auto typeWord = [this](const std::wstring& word) {
        return Pick(m_types, word, [](const XMLDT_Element& e) -> const std::wstring& { return e.name; });
    };
    // The list queries share a pattern: without an entry word they give the count, with one they
    // describe the entry found by name or position. Children and attributes need a type word
    // before that.
    switch (FindKeyword(words[0], kQueries, 3)) {
    case QUERY_NAME:
        text = m_name;
        return true;
    case QUERY_ROOT:
        text = NameOf(m_root);
        return true;
    case QUERY_ELEMENTS: {
        if (words.size() < 2) {
            text = FormatW(L"%d", static_cast<int>(m_types.size()));
            return true;
        }
        const XMLDT_Element* type = typeWord(words[1]);
        if (!type)
            return false;
        text = FormatW(L"%ls %ls %ls %ls %ls", type->name.c_str(), NameOf(type->base).c_str(),
            NameOf(type->requiredAncestor).c_str(), NameOf(type->forbiddenAncestor).c_str(),
            type->text.empty() ? L"*" : type->text.c_str());
        return true;
    }
    case QUERY_CHILDREN: {
        const XMLDT_Element* type = words.size() >= 2 ? typeWord(words[1]) : nullptr;
        if (!type)
            return false;
        if (words.size() < 3) {
            text = FormatW(L"%d", static_cast<int>(type->children.size()));
            return true;
        }
        const XMLDT_Child* rule = Pick(type->children, words[2],
            [](const XMLDT_Child& c) -> const std::wstring& { return c.type->name; });
        if (!rule)
            return false;
        // Example: a child "item" with neither limit given reads "item 0 -1".
        text = FormatW(L"%ls %d %d", rule->type->name.c_str(), rule->minimum, rule->maximum);
        return true;
    }
    case QUERY_ATTRIBUTES: {
        const XMLDT_Element* type = words.size() >= 2 ? typeWord(words[1]) : nullptr;
        if (!type)
            return false;
        if (words.size() < 3) {
            text = FormatW(L"%d", static_cast<int>(type->attributes.size()));
            return true;
        }
        const XMLDT_Attribute* a = Pick(type->attributes, words[2],
            [](const XMLDT_Attribute& x) -> const std::wstring& { return x.name; });
        if (!a)
            return false;
        a->ToText(text);
        return true;
    }
    case QUERY_ISA:
        if (words.size() < 2)
            return false;
        // An unknown tag or type is an answer of "0", not a failure; only a missing type word
        // gives false.
        text = IsOfType(currentTag, words[1]) ? L"1" : L"0";
        return true;
    default:
        return false;
    }
}

} // namespace qor
