/*
 * Turns the program's wide texts into UTF-8 Markdown for the reference pages. Plain text goes
 * through MarkdownCell, which escapes markup, and literal words through MarkdownCode, which puts
 * them in backquotes unchanged. HelpSection builds on both: it parses a row's argument and error
 * lines and writes them as a table and a list. No state is kept between calls.
 */
#include "tools/qor-reference/Reference.h"

#include <vector>

#include "base/codes/ErrorCodes.h"
#include "platform/Text.h"

namespace qor::reference {

std::string MarkdownCell(std::wstring_view text)
{
    std::wstring cell;
    cell.reserve(text.size());
    for (wchar_t c : text) {
        // A table row must stay on one line, so these characters become blanks one for one; a
        // carriage return with a line feed gives two blanks.
        if (c == L'\n' || c == L'\r' || c == L'\t') {
            cell += L' ';
            continue;
        }
        // A table cell ends at "|"; the others open emphasis, code, links or HTML.
        if (c == L'|' || c == L'\\' || c == L'*' || c == L'_' || c == L'`' || c == L'[' || c == L']'
            || c == L'<' || c == L'>')
            cell += L'\\';
        cell += c;
    }
    return ToUtf8(cell);
}

// Nothing is escaped, because Markdown shows a backslash inside a code span as it stands.
std::string MarkdownCode(std::wstring_view text)
{
    return "`" + ToUtf8(text) + "`";
}

// The parts come in a fixed order: usage, arguments, result codes. A part without content adds
// nothing, not even a heading, so callers can append the result without a test.
std::string HelpSection(const SArgumentHelp& help)
{
    std::string text;
    if (help.usage)
        text += "Usage: " + MarkdownCode(help.usage) + "\n\n";
    std::vector<SArgumentLine> arguments;
    std::wstring bad;
    // A malformed line is shown on the page itself. The usage stays, but the arguments parsed so
    // far and the result codes are left out.
    if (!ParseArgumentLines(help.arguments, arguments, &bad))
        return text + "(malformed argument line: " + MarkdownCell(bad) + ")\n\n";
    if (!arguments.empty()) {
        text += "| argument | meaning | unit | default | words |\n|---|---|---|---|---|\n";
        for (const SArgumentLine& line : arguments) {
            std::string words;
            for (const SArgumentWord& word : line.words) {
                if (!words.empty())
                    words += "; ";
                words += MarkdownCode(word.word);
                if (!word.meaning.empty())
                    words += " " + MarkdownCell(word.meaning);
            }
            text += "| " + MarkdownCode(line.name) + " | " + MarkdownCell(line.meaning) + " | "
                + MarkdownCell(line.unit) + " | " + (line.hasDefault ? MarkdownCode(line.defaultValue) : "")
                + " | " + words + " |\n";
        }
        text += "\n";
    }
    std::vector<SErrorLine> errors;
    // By now the argument table is already in the text, so it stays when an error line is
    // malformed.
    if (!ParseErrorLines(help.errors, errors, &bad))
        return text + "(malformed error line: " + MarkdownCell(bad) + ")\n\n";
    if (!errors.empty()) {
        text += "Result codes:\n\n";
        for (const SErrorLine& line : errors)
            text += "- [" + std::to_string(line.code) + "](errors.md) ("
                + MarkdownCell(GetErrorMessageText(line.code)) + "): " + MarkdownCell(line.when) + "\n";
        text += "\n";
    }
    return text;
}

} // namespace qor::reference
