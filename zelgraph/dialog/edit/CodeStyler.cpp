// The colouring of script source, one pass over whole lines with a small state machine.
#include "zelgraph/dialog/edit/CodeStyler.h"

#include "zelgraph/dialog/edit/SPEdit.h"

namespace qor {

namespace {

// Turns source text into style runs in one pass, byte by byte within each line. Bytes whose style
// isn't known yet, such as a slash or an open comment, stay unstyled until a later byte or the
// line's end settles them; the run collector then styles everything up to a given position. A
// label is the one case that takes styles back. The state outlives the line, so a block comment
// goes on across line ends.
enum class EState { Normal, BlockComment, Section };

bool IsWordByte(char c)
{
    // ASCII only: the bytes of other UTF-8 characters don't count, so a name containing them isn't
    // taken for a label.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

class CRuns {
public:
    // Styles the bytes from the last styled one up to end.
    void StyleTo(int end, int style)
    {
        // Callers may name an end that is already styled, as the close of each line often does;
        // nothing is then added. The run lengths always add up to m_styled.
        if (end <= m_styled)
            return;
        if (!m_runs.empty() && m_runs.back().style == style)
            m_runs.back().length += end - m_styled;
        else
            m_runs.push_back({ end - m_styled, style });
        m_styled = end;
    }
    // Forgets the styles from position on (the line of a label is styled again).
    void RestartAt(int position)
    {
        // Runs merge across lines, so the last one may have to be shortened rather than dropped:
        // with 10 bytes of code before the line and 5 in it, the run of 15 goes back to 10.
        while (m_styled > position && !m_runs.empty()) {
            const int cut = std::min(m_runs.back().length, m_styled - position);
            m_runs.back().length -= cut;
            m_styled -= cut;
            if (m_runs.back().length == 0)
                m_runs.pop_back();
        }
    }
    int Styled() const { return m_styled; }
    std::vector<SStyleRun> Take() { return std::move(m_runs); }

private:
    std::vector<SStyleRun> m_runs;
    int m_styled = 0;
};

} // namespace

std::vector<SStyleRun> StyleScriptSource(std::string_view text, bool inBlockComment)
{
    CRuns runs;
    EState state = inBlockComment ? EState::BlockComment : EState::Normal;
    const int size = static_cast<int>(text.size());
    int lineStart = 0;
    while (lineStart < size) {
        int lineEnd = lineStart;
        while (lineEnd < size && text[static_cast<std::size_t>(lineEnd)] != '\n')
            ++lineEnd;
        // The line break belongs to its line; the last line may have none.
        if (lineEnd < size)
            ++lineEnd;
        bool onlyBlanks = true;
        bool onlyWord = true;
        bool slashPending = false;
        bool starPending = false;
        for (int i = lineStart; i < lineEnd; ++i) {
            const char c = text[static_cast<std::size_t>(i)];
            bool other = false;
            switch (c) {
            case '*':
                if (state == EState::Normal && slashPending) {
                    // The pending slash at i - 1 already belongs to the comment, so code ends just
                    // before it.
                    runs.StyleTo(i - 1, kStyleCode);
                    state = EState::BlockComment;
                    slashPending = false;
                } else if (state == EState::BlockComment) {
                    starPending = true;
                } else if (state == EState::Normal) {
                    runs.StyleTo(i + 1, kStyleCode);
                }
                break;
            case '/':
                if (state == EState::Normal) {
                    if (slashPending) {
                        runs.StyleTo(i - 1, kStyleCode);
                        runs.StyleTo(lineEnd, kStyleLineComment);
                        // Ends the scan of this line, whose bytes are all styled now. The tests
                        // after the switch use the copy in c, not the text at i.
                        i = lineEnd;
                    } else {
                        // Left unstyled for now: the next byte decides between a comment and plain
                        // code.
                        slashPending = true;
                    }
                } else if (state == EState::BlockComment && starPending) {
                    runs.StyleTo(i + 1, kStyleBlockComment);
                    state = EState::Normal;
                    starPending = false;
                } else {
                    starPending = false;
                }
                break;
            case ':':
                if (state == EState::Normal && onlyWord) {
                    // The word was styled as code while it was read. For "start: x" its 5 bytes
                    // are taken back and the first 6, colon included, become the label.
                    runs.RestartAt(lineStart);
                    runs.StyleTo(i + 1, kStyleLabel);
                    slashPending = false;
                } else {
                    other = true;
                }
                break;
            case '[':
                if (state == EState::Normal && onlyBlanks) {
                    // Leading blanks are code and the header waits for its bracket: "  [main]"
                    // gives 2 bytes of code and 6 of section.
                    runs.StyleTo(i, kStyleCode);
                    state = EState::Section;
                    slashPending = false;
                } else {
                    other = true;
                }
                break;
            case ']':
                if (state == EState::Section) {
                    runs.StyleTo(i + 1, kStyleSection);
                    state = EState::Normal;
                } else {
                    other = true;
                }
                break;
            default:
                other = true;
                break;
            }
            if (other) {
                slashPending = false;
                starPending = false;
                // Also covers a slash left pending by the byte before. Inside a comment or header
                // nothing is styled until it closes or the line ends.
                if (state == EState::Normal)
                    runs.StyleTo(i + 1, kStyleCode);
            }
            if (c != ' ' && c != '\t')
                onlyBlanks = false;
            if (!IsWordByte(c))
                onlyWord = false;
        }
        // Settles what the line left open: an unfinished comment gets its own style up to the
        // break, while a slash at the end of the text becomes code.
        runs.StyleTo(lineEnd, state == EState::BlockComment ? kStyleBlockComment : kStyleCode);
        lineStart = lineEnd;
    }
    return runs.Take();
}

} // namespace qor
