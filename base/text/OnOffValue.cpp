#include "base/text/OnOffValue.h"

#include "base/number/SimpleEval.h"
#include "base/text/KeywordTables.h"

namespace qor {

void ParseOnOffValue(std::wstring_view word, int& value)
{
    if (word.empty() || word.front() == L'*')
        return;
    // The keyword table lists "Off" as 0 and "On" as 1 and tries the shorter word first.
    const int index = GetKeywordTable(KeywordTableId::OnOff).Find(word);
    if (index >= 0) {
        value = index;
        return;
    }
    int number = 0;
    if (EvaluateInteger(word, number) && (number == 0 || number == 1))
        value = number;
}

} // namespace qor
