// Attribute conditions of XML searches: condition words ("name", "name:!", "name:op:value")
// joined by the connectors AND (&&) and OR (||), evaluated strictly from left to right.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class CXmlConditions {
public:
    // The condition and connector words (after the tag); false for an invalid list.
    bool Parse(std::span<const std::wstring> words);
    bool Empty() const { return m_conditions.empty(); }
    // attribute(name) gives an attribute's value of the element under test.
    bool Holds(const std::function<std::wstring(std::wstring_view)>& attribute) const;

private:
    enum class Op {
        Exists,
        Missing,
        NumEq,
        NumNe,
        NumLt,
        NumLe,
        NumGt,
        NumGe,
        TextEq,
        TextNe,
        Wildcard,
        Regex,
    };
    struct SCondition {
        std::wstring name;
        Op op = Op::Exists;
        bool negated = false;
        bool caseSensitive = false;
        bool orWithPrevious = false;
        double number = 0;
        std::wstring value;
    };
    bool ParseCondition(const std::wstring& word, SCondition& condition) const;
    static bool Test(const SCondition& condition, const std::wstring& attribute);

    std::vector<SCondition> m_conditions;
};

} // namespace qor
