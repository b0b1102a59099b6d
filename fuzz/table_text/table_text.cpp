// Table text forms: every input line becomes a new entry of an extended table with a NAME,
// a STRING, an INTEGER and a NUMBER field, split at the list separator as pasted and read
// entries are; the entry is then written back as raw text and as a formatted line. A line
// starting with "=" is instead an assignment "=index=text" as the interpreter makes it.
//
// A table grows to reach any entry index an assignment names (a failed allocation is
// reported as a table that cannot grow), so indices beyond kMaxIndex are not assigned: the
// memory they ask for is what the script asked for, not a fault of the text forms.
#include <string_view>
#include <vector>

#include "base/number/SimpleEval.h"
#include "fuzz/FuzzInput.h"
#include "runtime/items/ShellTable.h"

namespace {
constexpr int kMaxIndex = 4096;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using qor::CShellTable;
    qor::CShellTablePtr table(new CShellTable(nullptr, 4, 0, 0, 0));
    table->DefineField(false, nullptr, 0, qor::TFIELD_NAME, L"K");
    table->DefineField(false, nullptr, 1, qor::TFIELD_STRING, L"S");
    table->DefineField(false, nullptr, 2, qor::TFIELD_INTEGER, L"I");
    table->DefineField(false, nullptr, 3, qor::TFIELD_NUMBER, L"N");
    const std::wstring text = qor::fuzz::InputText(data, size);
    std::wstring_view rest(text);
    int lines = 0;
    while (!rest.empty() && lines++ < 256) {
        const std::size_t end = rest.find(L'\n');
        const std::wstring_view line = rest.substr(0, end);
        rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 1);
        int code = 0;
        if (line.starts_with(L'=')) {
            const std::size_t split = line.find(L'=', 1);
            const std::vector<std::wstring> indices { std::wstring(
                line.substr(1, split == std::wstring_view::npos ? line.npos : split - 1)) };
            int index = 0;
            if (qor::EvaluateInteger(indices[0], index, nullptr) && index > kMaxIndex)
                continue;
            table->AssignText(
                indices, split == std::wstring_view::npos ? std::wstring_view() : line.substr(split + 1));
            continue;
        }
        int entry = 0;
        if (!table->AppendEntries(&entry, 1))
            break;
        table->SetEntryFromText(entry, line, code);
        std::wstring out;
        table->GetEntryText(entry, out);
        table->FormatEntry(entry, out);
    }
    std::wstring all;
    table->AppendAllText(all, true);
    table->AppendAllText(all, false);
    return 0;
}
