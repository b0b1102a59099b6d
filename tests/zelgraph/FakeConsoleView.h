// A console view over a plain text with one style per character, split into lines as the
// editor splits them (CR LF, CR and LF each one break). Positions outside the text throw, so
// a model that reaches past a line fails its test.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "zelgraph/dialog/edit/ConsoleView.h"

namespace qor::test {

// Keeps the whole text in one string, with a parallel vector holding one style per character, line
// breaks included. Callers give line and column; Offset turns them into an index into both,
// working the line starts out anew from the text each time, so no line table can go stale after an
// edit. Every edit must change text and styles alike, or the styles shift against their
// characters. The public caret and counters let a test see what the model asked for.
class FakeConsoleView final : public ConsoleView {
public:
    int LineCount() const override { return static_cast<int>(LineStarts().size()); }

    std::wstring LineText(int line) const override
    {
        const std::vector<std::size_t> starts = LineStarts();
        if (line < 0 || line >= static_cast<int>(starts.size()))
            throw std::out_of_range("line outside the text");
        // The line's break characters are not part of the returned text.
        return m_text.substr(starts[line], ContentEnd(starts[line]) - starts[line]);
    }

    void ReplaceRange(ConsolePosition from, ConsolePosition to, std::wstring_view text) override
    {
        // Both ends are resolved before anything changes, since the edit moves the offsets behind
        // it and a bad position must throw with the text intact.
        const std::size_t begin = Offset(from);
        const std::size_t end = Offset(to);
        if (end < begin)
            throw std::out_of_range("range ends before it starts");
        m_text.replace(begin, end - begin, text);
        m_styles.erase(m_styles.begin() + static_cast<std::ptrdiff_t>(begin),
            m_styles.begin() + static_cast<std::ptrdiff_t>(end));
        // New characters start with style 0: replacing two characters by five removes two styles
        // and inserts five zeros.
        m_styles.insert(m_styles.begin() + static_cast<std::ptrdiff_t>(begin), text.size(), 0);
        // Counted last, so a call that threw is not included, while one that changed nothing is.
        ++replacements;
    }

    void SetStyle(ConsolePosition from, ConsolePosition to, int style) override
    {
        const std::size_t begin = Offset(from);
        const std::size_t end = Offset(to);
        if (end < begin)
            throw std::out_of_range("styled range ends before it starts");
        // The end is not included. A range over several lines also styles the break characters
        // between them.
        for (std::size_t i = begin; i < end; ++i)
            m_styles[i] = style;
    }

    int StyleAt(ConsolePosition at) const override
    {
        const std::size_t offset = Offset(at);
        // The position behind the last character is valid but has no style, so it reads as 0.
        return offset < m_styles.size() ? m_styles[offset] : 0;
    }

    void SetCaret(ConsolePosition at) override
    {
        // Called only for its check: a position outside the text throws before the caret changes.
        Offset(at);
        caret = at;
    }

    void CopySelection() override { ++copies; }
    void CutSelection() override { ++cuts; }

    // All lines, for whole-text comparisons.
    std::vector<std::wstring> Lines() const
    {
        std::vector<std::wstring> lines;
        for (int i = 0; i < LineCount(); ++i)
            lines.push_back(LineText(i));
        return lines;
    }
    // The styles of a line's characters, from a column up to another (not included).
    std::vector<int> Styles(int line, int from, int to) const
    {
        std::vector<int> styles;
        // A column past the line's end throws here through StyleAt.
        for (int column = from; column < to; ++column)
            styles.push_back(StyleAt({ line, column }));
        return styles;
    }
    const std::wstring& Text() const { return m_text; }

    ConsolePosition caret;
    int copies = 0;
    int cuts = 0;
    int replacements = 0;

private:
    std::vector<std::size_t> LineStarts() const
    {
        // An empty text still has one line, starting at 0.
        std::vector<std::size_t> starts { 0 };
        for (std::size_t i = 0; i < m_text.size(); ++i) {
            // Stepping on to the LF makes CR LF a single break: "a\r\nb" has lines starting at 0
            // and 3.
            if (m_text[i] == L'\r' && i + 1 < m_text.size() && m_text[i + 1] == L'\n')
                ++i;
            if (m_text[i] == L'\r' || m_text[i] == L'\n')
                starts.push_back(i + 1);
        }
        return starts;
    }
    std::size_t ContentEnd(std::size_t start) const
    {
        std::size_t end = start;
        while (end < m_text.size() && m_text[end] != L'\r' && m_text[end] != L'\n')
            ++end;
        return end;
    }
    std::size_t Offset(ConsolePosition at) const
    {
        const std::vector<std::size_t> starts = LineStarts();
        if (at.line < 0 || at.line >= static_cast<int>(starts.size()) || at.column < 0)
            throw std::out_of_range("position outside the text");
        const std::size_t start = starts[at.line];
        if (start + at.column > ContentEnd(start))
            throw std::out_of_range("column past the line's end");
        return start + at.column;
    }

    std::wstring m_text;
    std::vector<int> m_styles;
};

} // namespace qor::test
