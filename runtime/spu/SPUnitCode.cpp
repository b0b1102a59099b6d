/*
 * Turns the header words and body lines of one SPU definition into a symbol table and a list of
 * wired elements, then answers lookups on both. Build runs the parsers in a fixed order: the head
 * fills the inputs and outputs, each body line adds or completes a symbol or wires an element, and
 * the outputs are checked last. The parsers share the two tables and the two counts, and hand back
 * an error text that stops the work when it is not empty. The queries only read, so they give
 * results only after a successful Build.
 */
#include "runtime/spu/SPUnitCode.h"

#include "base/shell/IdList.h"
#include "base/text/MsgString.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

const wchar_t* OptionalText(const std::optional<std::wstring>& text)
{
    // The pointer refers to the stored string itself, so it is valid only while that symbol or
    // element stays unchanged.
    return text ? text->c_str() : nullptr;
}

bool HasBlank(std::wstring_view text)
{
    return text.find_first_of(L" \t") != std::wstring_view::npos;
}

} // namespace

bool CSPUnitCode::Build(
    std::span<const tARGV_EX> headerWords, const SIdNode* header, CIdList*, CMsgString& log)
{
    m_symbols.clear();
    m_elements.clear();
    m_nInputs = m_nOutputs = 0;
    SetFirstLine(header ? static_cast<int>(header->value) : 0);

    std::wstring error = ParseHead(headerWords);
    // The error test comes before the node test, so a failed head skips the body and the first bad
    // line ends the loop.
    for (const SIdNode* node = header ? header->next : nullptr; error.empty() && node; node = node->next) {
        const std::wstring_view text = node->Name();
        if (text.starts_with(L'['))
            break;
        error = ParseLine(std::wstring(text));
    }
    // Declaring elements is not enough: a body without any wiring line leaves this list empty and
    // fails.
    if (error.empty() && m_elements.empty())
        error = L"no circuit element used!";
    // Sources can be checked only now, because an output may name an element that is declared on a
    // later line.
    if (error.empty())
        error = CheckOutputs();
    if (error.empty())
        return true;
    m_symbols.clear();
    m_elements.clear();
    m_nInputs = m_nOutputs = 0;
    log.Text() += error;
    return false;
}

std::wstring CSPUnitCode::ParseHead(std::span<const tARGV_EX> words)
{
    bool outputs = false;
    for (std::size_t w = 2; w < words.size(); ++w) {
        const std::wstring& word = words[w].text;
        const std::size_t equals = word.find(L'=');
        // Without "=" the position is npos, and substr then takes the whole word as the name.
        const std::wstring name = word.substr(0, equals);
        const wchar_t* group = outputs ? L"output" : L"input";
        const int number = (outputs ? m_nOutputs : m_nInputs) + 1;
        // Only the first OUT is the keyword. Once outputs is set, a further OUT is taken as the
        // name of an output.
        if (!outputs && EqualIdNames(name, L"OUT")) {
            if (equals != std::wstring::npos)
                return FormatW(L"invalid use of keyword OUT=%s", word.substr(equals + 1).c_str());
            outputs = true;
            continue;
        }
        if (name.empty())
            return FormatW(L"invalid definition of %s #%d", group, number);
        if (equals != std::wstring::npos && equals + 1 == word.size())
            return FormatW(L"invalid empty assignment of %s #%d", group, number);
        // The search covers inputs and outputs together, so an output cannot reuse an input's
        // name.
        if (FindSymbol(name, 1, static_cast<int>(m_symbols.size())))
            return FormatW(L"%s %s already defined", group, name.c_str());
        SSymbol symbol { name, std::nullopt };
        if (equals != std::wstring::npos)
            symbol.value = word.substr(equals + 1);
        m_symbols.push_back(std::move(symbol));
        // The count must grow with the table, since the ranges of inputs, outputs and elements are
        // all computed from the two counts.
        ++(outputs ? m_nOutputs : m_nInputs);
    }
    return {};
}

std::wstring CSPUnitCode::ParseLine(const std::wstring& line)
{
    const std::size_t equals = line.find(L'=');
    if (equals != std::wstring::npos) {
        std::wstring left = line.substr(0, equals);
        std::wstring right = line.substr(equals + 1);
        TrimBlanks(left);
        TrimBlanks(right);
        if (left.empty() || right.empty())
            return FormatW(L"invalid assignment: %s=%s", left.c_str(), right.c_str());
        // A blank left after trimming tells the line kinds apart: "X = ADD" has the left side "X"
        // and is an assignment, while "X IN1=a" has "X IN1" and is wiring in the named style.
        if (!HasBlank(left))
            return ParseAssignment(left, right);
    }
    return ParseWiring(line);
}

std::wstring CSPUnitCode::ParseAssignment(const std::wstring& name, const std::wstring& value)
{
    const int all = static_cast<int>(m_symbols.size());
    const int position = FindSymbol(name, 1, all);
    // The position selects the meaning. With 2 inputs and 1 output, 1 and 2 are inputs, 3 is the
    // output, 4 and up are elements already declared, and 0 is a new name.
    if (position >= 1 && position <= m_nInputs) {
        SSymbol& input = m_symbols[static_cast<std::size_t>(position - 1)];
        // A default given in the head counts too, so the body cannot replace it.
        if (input.value)
            return FormatW(L"default value already assigned to input %s", name.c_str());
        input.value = value;
        return {};
    }
    if (position > m_nInputs && position <= m_nInputs + m_nOutputs) {
        SSymbol& output = m_symbols[static_cast<std::size_t>(position - 1)];
        if (output.value)
            return FormatW(L"output %s already assigned", name.c_str());
        output.value = value;
        return {};
    }
    if (position > m_nInputs + m_nOutputs)
        return FormatW(L"element %s already defined", name.c_str());
    m_symbols.push_back(SSymbol { name, value });
    return {};
}

std::wstring CSPUnitCode::ParseWiring(const std::wstring& line)
{
    std::wstring marked = line;
    MarkQuotes(marked, true);
    std::vector<tARGV_EX> words;
    const int count = SplitArguments(marked, words);
    if (count == 0)
        return {};
    const std::wstring& name = words[0].text;
    // The element must be declared above its wiring line, as only symbols parsed so far are found.
    if (!FindElement(name))
        return FormatW(L"invalid use of undefined local element %s", name.c_str());
    for (const SElement& element : m_elements)
        if (EqualIdNames(element.name, name))
            return FormatW(L"local element %s already used/connected", name.c_str());
    SElement element { name, std::nullopt, false };
    if (count > 1) {
        // The first connection word fixes the style, and every later word has to match it.
        element.named = words[1].text.find(L'=') != std::wstring::npos;
        std::wstring list;
        for (int w = 1; w < count; ++w) {
            const std::wstring& word = words[static_cast<std::size_t>(w)].text;
            const std::size_t equals = word.find(L'=');
            if ((equals != std::wstring::npos) != element.named)
                return FormatW(
                    L"connecting local element %s: mixing ordered/named connection styles is not allowed",
                    name.c_str());
            if (element.named) {
                // Either half being empty would put an empty text into the list, which readers
                // take as its end.
                if (equals == 0 || equals + 1 == word.size())
                    return FormatW(L"connecting local element %s: invalid input assignment", name.c_str());
                list.append(word, 0, equals).push_back(L'\0');
                list.append(word, equals + 1).push_back(L'\0');
            } else {
                list.append(word).push_back(L'\0');
            }
        }
        // This second zero closes the list: "IN1=a IN2=b" is stored as IN1, 0, a, 0, IN2, 0, b, 0,
        // 0.
        list.push_back(L'\0');
        element.connections = std::move(list);
    }
    m_elements.push_back(std::move(element));
    return {};
}

std::wstring CSPUnitCode::CheckOutputs()
{
    for (int i = 1; i <= m_nOutputs; ++i) {
        SSymbol& output = m_symbols[static_cast<std::size_t>(m_nInputs + i - 1)];
        if (!output.value)
            return FormatW(L"output %s not assigned", output.name.c_str());
        const std::wstring& source = *output.value;
        // The first dot separates the parts, so "A.B.C" means element "A" and output "B.C".
        const std::size_t dot = source.find(L'.');
        if (dot == std::wstring::npos || dot + 1 == source.size())
            return FormatW(
                L"invalid assignment of output %s - missing local element output", output.name.c_str());
        if (dot == 0 || !FindElement(std::wstring_view(source).substr(0, dot)))
            return FormatW(
                L"invalid assignment of output %s - missing/undefined local element", output.name.c_str());
        output.split = dot;
    }
    return {};
}

// ---------------------------------------------------------------------------------------
// Queries

const CSPUnitCode::SSymbol* CSPUnitCode::Symbol(int i) const
{
    return i >= 1 && i <= static_cast<int>(m_symbols.size()) ? &m_symbols[static_cast<std::size_t>(i - 1)]
                                                             : nullptr;
}

const wchar_t* CSPUnitCode::GetSymbol(int i, bool name) const
{
    const SSymbol* symbol = Symbol(i);
    if (!symbol)
        return nullptr;
    return name ? symbol->name.c_str() : OptionalText(symbol->value);
}

const wchar_t* CSPUnitCode::GetInputName(int i, bool name) const
{
    return i >= 1 && i <= m_nInputs ? GetSymbol(i, name) : nullptr;
}

const wchar_t* CSPUnitCode::GetOutputName(int i, bool name) const
{
    return i >= 1 && i <= m_nOutputs ? GetSymbol(m_nInputs + i, name) : nullptr;
}

bool CSPUnitCode::GetOutputSource(int i, std::wstring_view& element, std::wstring_view& output) const
{
    if (i < 1 || i > m_nOutputs)
        return false;
    const SSymbol& symbol = m_symbols[static_cast<std::size_t>(m_nInputs + i - 1)];
    // On false both views are left untouched; on true they point into the symbol's stored text and
    // must not outlive it.
    if (!symbol.value || symbol.split == std::wstring::npos)
        return false;
    const std::wstring_view source = *symbol.value;
    element = source.substr(0, symbol.split);
    output = source.substr(symbol.split + 1);
    return true;
}

const wchar_t* CSPUnitCode::GetElementType(int i, bool name) const
{
    // The lower bound is tested here because 0 would otherwise reach the symbol just before the
    // elements. With 2 inputs and 1 output, element 1 is symbol 4.
    return i >= 1 ? GetSymbol(FirstElementSymbol() - 1 + i, name) : nullptr;
}

int CSPUnitCode::FindSymbol(std::wstring_view name, int first, int last) const
{
    for (std::size_t p = 0; p < m_symbols.size(); ++p) {
        if (EqualIdNames(m_symbols[p].name, name)) {
            const int position = static_cast<int>(p) + 1;
            // Names are unique in the table, so a match outside the range settles the answer as 0.
            // With first 4, a match at position 5 returns 2.
            return position >= first && position <= last ? position - first + 1 : 0;
        }
    }
    return 0;
}

int CSPUnitCode::FindInput(std::wstring_view name) const
{
    return FindSymbol(name, 1, m_nInputs);
}

int CSPUnitCode::FindOutput(std::wstring_view name) const
{
    return FindSymbol(name, m_nInputs + 1, m_nInputs + m_nOutputs);
}

int CSPUnitCode::FindElement(std::wstring_view name) const
{
    return FindSymbol(name, FirstElementSymbol(), static_cast<int>(m_symbols.size()));
}

const wchar_t* CSPUnitCode::GetElementName(int i) const
{
    // This index follows wiring order, while GetElementType follows declaration order. If A and B
    // are declared but B is wired first, element 1 is B here and A there.
    return i >= 1 && i <= GetElementCount() ? m_elements[static_cast<std::size_t>(i - 1)].name.c_str()
                                            : nullptr;
}

const wchar_t* CSPUnitCode::GetElementConnections(int i) const
{
    return i >= 1 && i <= GetElementCount()
        ? OptionalText(m_elements[static_cast<std::size_t>(i - 1)].connections)
        : nullptr;
}

bool CSPUnitCode::IsNamedConnection(int i) const
{
    // False also covers an index out of range and an element without connections, so it does not
    // by itself prove the ordered style.
    return i >= 1 && i <= GetElementCount() && m_elements[static_cast<std::size_t>(i - 1)].named;
}

} // namespace qor
