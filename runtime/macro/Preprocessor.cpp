// ScanSourceLines and the preprocessor lines it carries out.
#include "runtime/macro/Preprocessor.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "base/codes/ErrorCodes.h"
#include "base/shell/IdList.h"
#include "base/text/FilePaths.h"
#include "base/text/MsgString.h"
#include "base/text/TextUtils.h"
#include "platform/Text.h"
#include "platform/WideFormat.h"
#include "runtime/macro/FileDescriptor.h"
#include "runtime/macro/SourceText.h"

namespace qor {

namespace {

// The character escapes whatever follows it on a line; as the last character of a line it joins
// that line with the next one.
constexpr wchar_t kBackquote = L'`';
// A joined line of an included file must leave this much of the line buffer free.
constexpr std::size_t kMinFreeAfterJoin = 80;

// Control characters count as blanks along with the space, tabs and NUL included. The unsigned
// cast keeps a negative wchar_t from passing as a blank.
bool IsBlankCode(wchar_t c)
{
    return static_cast<std::uint32_t>(c) <= 32;
}

// Strips spaces only, which is enough for directive text because RunPreprocessor has already
// turned tabs and control characters into spaces.
std::wstring_view SkipLeadingBlanks(std::wstring_view text)
{
    while (!text.empty() && text.front() == L' ')
        text.remove_prefix(1);
    return text;
}

// A path that cannot be converted, or converts to an empty one, counts as not existing, so Include
// moves on to its fallback path.
bool PathExists(std::wstring_view scriptPath)
{
    std::wstring native;
    if (ScriptPathToNative(scriptPath, native) != 0 || native.empty())
        return false;
    struct stat info { };
    return ::stat(ToFileSystemPath(native).c_str(), &info) == 0;
}

// The lines of an included file as the system's text mode gives them: decoded by its
// byte-order mark (none: windows-1252), CRs dropped, a line that ends in a backquote
// joined with the next one, within the limits of the line buffer. Nothing, with the
// message in *error, when the file cannot be read or a line does not fit.
std::optional<std::vector<std::wstring>> ReadIncludedLines(int fd, std::wstring* error)
{
    struct stat info { };
    if (::fstat(fd, &info) != 0) {
        *error = FromUtf8(std::strerror(errno));
        return std::nullopt;
    }
    // The size is taken once, so text appended to the file after this point is not read. A file
    // that shrinks meanwhile makes pread return 0, and the resize below drops the unread tail.
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t have = 0;
    while (have < bytes.size()) {
        // A read may deliver fewer bytes than asked, so each pass continues at the offset reached
        // so far. The explicit offset leaves the descriptor's own position alone.
        const ssize_t got = ::pread(fd, bytes.data() + have, bytes.size() - have, static_cast<off_t>(have));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *error = FromUtf8(std::strerror(errno));
            return std::nullopt;
        }
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    bytes.resize(have);
    std::optional<std::wstring> text = DecodeTextBytes(bytes);
    if (!text) {
        *error = L"unsupported byte order mark";
        return std::nullopt;
    }
    // This has to happen before the lines are split: in "abc`\r\n" the backquote is the last
    // character of its line only once the CR is gone.
    std::erase(*text, L'\r');

    std::vector<std::wstring> lines;
    std::wstring pending;
    bool continued = false;
    std::size_t start = 0;
    const std::wstring_view all(*text);
    // A final line without a newline is taken up to the end of the text, while a newline at the
    // very end adds no empty line after it. An empty file gives an empty list, which the caller
    // can tell from a failure.
    while (start < all.size()) {
        std::size_t end = all.find(L'\n', start);
        if (end == std::wstring_view::npos)
            end = all.size();
        const std::wstring_view line = all.substr(start, end - start);
        start = end + 1;
        // A read is limited to the space the buffer has left; filling all of it means the
        // line did not fit.
        const std::size_t space = kIncludeLineBuffer - pending.size();
        if (line.size() + 1 >= space) {
            *error = L"line continuation results in too long a line in included file";
            return std::nullopt;
        }
        if (!line.empty() && line.back() == kBackquote) {
            // The backquote itself is dropped and nothing is put in its place, so "ab`" followed
            // by "cd" becomes "abcd". Blanks at the start of the next line are kept.
            pending.append(line.substr(0, line.size() - 1));
            continued = true;
            if (kIncludeLineBuffer - pending.size() < kMinFreeAfterJoin) {
                *error = L"line continuation results in too long a line in included file";
                return std::nullopt;
            }
            continue;
        }
        pending.append(line);
        lines.push_back(std::move(pending));
        // A moved-from string has no guaranteed content, so it is emptied before the next line is
        // gathered.
        pending.clear();
        continued = false;
    }
    // The last line ended in a backquote with nothing left to join. What was gathered still counts
    // as a line, even if it is empty.
    if (continued)
        lines.push_back(std::move(pending));
    return lines;
}

// Where a run's lines go and what it shares with the runs of its included files.
struct SScanContext {
    CIdList& codeLines;
    CIdList& symbols;
    CIdList& includes;
    std::wstring_view folder;
    CMsgString& log;
    bool quoteCheck;
};

// Scans the raw lines of one file. Run hands each line to ScanLine, which removes comments and
// then either appends the rest to the shared code lines or passes it to RunPreprocessor, whose
// handlers change the conditional levels, the constants or, for !include, start another scanner
// one depth further down. The levels, the comment state and the error count belong to one scanner,
// so neither an open !if nor an open comment carries over between a file and the one it includes.
class CSourceScanner {
public:
    CSourceScanner(SScanContext& context, int depth)
        : m_context(context)
        , m_depth(depth)
    {
    }

    bool Run(const CIdList& rawLines);

private:
    // One open !if. While skip is set, code lines are dropped. taken means that no later branch of
    // this !if may open, either because one already has or because the enclosing level is skipped.
    struct SLevel {
        bool skip = false;
        bool taken = true;
    };
    using Handler = bool (CSourceScanner::*)(std::wstring_view argument, int line);
    struct SCommand {
        const wchar_t* keyword;
        Handler handler;
    };
    // The order matters where one keyword begins another: "ifdefined" must come before "ifdef",
    // and both before "if". Otherwise "!ifdefined X" would match "ifdef" and leave "ined X" as its
    // argument.
    static const std::array<SCommand, 15> kCommands;

    // false when the run must stop at once.
    bool ScanLine(std::wstring_view text, int line);
    bool RunPreprocessor(std::wstring_view text, int line);

    bool Include(std::wstring_view argument, int line);
    bool Define(std::wstring_view argument, int line);
    bool Undefine(std::wstring_view argument, int line);
    bool IfDefinedExpression(std::wstring_view argument, int line);
    bool IfDefined(std::wstring_view argument, int line);
    bool IfNotDefined(std::wstring_view argument, int line);
    bool If(std::wstring_view argument, int line);
    bool ElseIf(std::wstring_view argument, int line);
    bool Else(std::wstring_view argument, int line);
    bool EndIf(std::wstring_view argument, int line);
    bool ShowDefinitions(std::wstring_view argument, int line);
    bool UserError(std::wstring_view argument, int line);
    bool UserWarning(std::wstring_view argument, int line);

    bool OpenLevel(bool test, const wchar_t* tooDeepFormat, int line);
    bool OpenNamedLevel(std::wstring_view name, bool wantDefined, int line);
    bool EvaluateCondition(std::wstring_view condition, int line);
    void UserMessage(const wchar_t* kind, std::wstring_view text, int line);
    void IncludeFailure(int line, const std::wstring& message);
    bool IsBeingIncluded(std::wstring_view name, std::wstring_view resolved) const;
    bool Skipping() const { return m_levels[m_level].skip; }
    bool IsDefined(std::wstring_view name) const { return m_context.symbols.Find(name) != nullptr; }

    void Post(const std::wstring& line) { PostLogLine(m_context.log, line); }
    void Error(const std::wstring& line)
    {
        Post(line);
        ++m_errors;
    }

    SScanContext& m_context;
    const int m_depth;
    // Entry 0 stands for the file itself: its defaults let lines through, and it is never opened
    // or closed. This leaves room for kPreprocessorLevels - 1 nested conditionals.
    std::array<SLevel, kPreprocessorLevels> m_levels {};
    int m_level = 0;
    bool m_inComment = false;
    int m_errors = 0;
};

// Tried in this order; each keyword is matched as a case-insensitive prefix of the line.
const std::array<CSourceScanner::SCommand, 15> CSourceScanner::kCommands = { {
    { L"include", &CSourceScanner::Include },
    { L"define", &CSourceScanner::Define },
    { L"undef", &CSourceScanner::Undefine },
    { L"ifdefined", &CSourceScanner::IfDefinedExpression },
    { L"ifdef", &CSourceScanner::IfDefined },
    { L"ifndef", &CSourceScanner::IfNotDefined },
    { L"if", &CSourceScanner::If },
    { L"elif", &CSourceScanner::ElseIf },
    { L"else", &CSourceScanner::Else },
    { L"endif", &CSourceScanner::EndIf },
    { L"end if", &CSourceScanner::EndIf },
    { L"showdef", &CSourceScanner::ShowDefinitions },
    { L"error", &CSourceScanner::UserError },
    { L"warning", &CSourceScanner::UserWarning },
    { L"warn", &CSourceScanner::UserWarning },
} };

// Lines are numbered from 0 by their position in the list, and messages add 1. The result is true
// only if no error was counted and the code line list holds at least two lines.
bool CSourceScanner::Run(const CIdList& rawLines)
{
    int number = 0;
    for (const SIdNode* node = rawLines.GetHead(); node; node = node->next, ++number)
        if (!ScanLine(node->Name(), number))
            return false;
    const int rawCount = rawLines.GetCount();
    if (m_inComment)
        Error(FormatW(L"line %d - invalid end-of-file in comment", rawCount + 1));
    Post(FormatW(L"%d source lines -> %d code lines", rawCount, m_context.codeLines.GetCount()));
    // The count is that of the shared list, so in an included file's run it also covers the lines
    // added before that file was reached.
    if (m_context.codeLines.GetCount() < 2) {
        Error(L"source file contains no code lines");
        return false;
    }
    return m_errors == 0;
}

// Works in a fixed order: finish a comment left open by an earlier line, drop leading blanks, copy
// the text without comments, check the quotes, drop trailing blanks, then dispatch. The steps up
// to the dispatch also run in skipped sections, so a comment opened there is still followed to its
// end.
bool CSourceScanner::ScanLine(std::wstring_view text, int line)
{
    if (m_inComment) {
        const std::size_t end = text.find(L"*/");
        if (end == std::wstring_view::npos)
            return true;
        text.remove_prefix(end + 2);
        m_inComment = false;
    }
    while (!text.empty() && IsBlankCode(text.front()))
        text.remove_prefix(1);

    std::wstring out;
    int quotes = 0;
    for (std::size_t p = 0; p < text.size();) {
        const wchar_t c = text[p];
        const wchar_t next = p + 1 < text.size() ? text[p + 1] : L'\0';
        // The escape and the character after it are copied as a pair and not examined further. An
        // escaped apostrophe is therefore not counted as a quote, and "`//" does not start a
        // comment.
        if (c == kBackquote) {
            if (p + 1 >= text.size()) {
                Error(FormatW(L"line %d: invalid escape at end-of-line", line + 1));
                break;
            }
            out += c;
            out += next;
            p += 2;
            continue;
        }
        // Quotes are not tracked here, so two slashes inside a quoted text also end the line
        // unless the first one is escaped.
        if (c == L'/' && next == L'/')
            break;
        if (c == L'/' && next == L'*') {
            const std::size_t end = text.find(L"*/", p + 2);
            if (end == std::wstring_view::npos) {
                m_inComment = true;
                break;
            }
            out += L' ';
            p = end + 2;
            continue;
        }
        if (c == L'\'')
            ++quotes;
        out += c;
        ++p;
    }
    // Counted after comments are removed, so an apostrophe in a comment does no harm. Directive
    // lines and skipped lines are checked as well.
    if (m_context.quoteCheck && quotes % 2 != 0)
        Error(FormatW(L"line %d: odd number of quotes", line + 1));
    while (!out.empty() && IsBlankCode(out.back()))
        out.pop_back();
    if (out.empty())
        return true;
    // Directives are carried out even in a skipped section, since the nested !if and !endif lines
    // there must be counted to find the end of that section. Each handler looks at Skipping()
    // itself where it matters. A code line that has to begin with "!" can escape it, as it then
    // starts with the backquote.
    if (out.front() == L'!' || out.front() == L']')
        return RunPreprocessor(out, line);
    if (!Skipping())
        m_context.codeLines.Add(out.c_str(), nullptr, static_cast<std::uint32_t>(line));
    return true;
}

bool CSourceScanner::RunPreprocessor(std::wstring_view text, int line)
{
    // The handlers get views into this copy, which lives until the handler has returned. Trailing
    // blanks were already removed by ScanLine, so an argument has none.
    std::wstring blanked(text);
    for (wchar_t& c : blanked)
        if (IsBlankCode(c))
            c = L' ';
    const std::wstring_view command = SkipLeadingBlanks(std::wstring_view(blanked).substr(1));
    for (const SCommand& entry : kCommands) {
        const std::wstring_view keyword(entry.keyword);
        if (StartsWithNoCase(command, keyword))
            return (this->*entry.handler)(SkipLeadingBlanks(command.substr(keyword.size())), line);
    }
    const std::wstring word(command.substr(0, command.find(L' ')));
    // Reported in skipped sections too; the scan goes on with the next line.
    Error(FormatW(L"invalid preprocessor command \"%s\" in line %d", word.c_str(), line + 1));
    return true;
}

bool CSourceScanner::Define(std::wstring_view argument, int line)
{
    // The whole rest of the line is taken as the name. It is checked before Skipping() is asked,
    // so a malformed !define is an error even in a section that is skipped.
    const std::wstring name(argument);
    if (name.empty()) {
        Error(FormatW(L"preprocessor !define in line %d missing an argument", line + 1));
        return true;
    }
    if (!IsIdentifier(name)) {
        Error(FormatW(
            L"!define in line %d: \"%s\" is not a valid preprocessor constant", line + 1, name.c_str()));
        return true;
    }
    if (Skipping())
        return true;
    // Constants are names without a value, so defining one again changes nothing and gives a note,
    // not an error.
    if (IsDefined(name))
        Post(FormatW(L"note: redefining preprocessor constant \"%s\" in line %d", name.c_str(), line + 1));
    else
        m_context.symbols.Add(name.c_str(), nullptr, 0);
    return true;
}

bool CSourceScanner::Undefine(std::wstring_view argument, int line)
{
    const std::wstring name(argument);
    if (!IsIdentifier(name)) {
        Error(FormatW(
            L"!undef in line %d: \"%s\" is not a valid preprocessor constant", line + 1, name.c_str()));
        return true;
    }
    if (Skipping())
        return true;
    if (SIdNode* node = m_context.symbols.Find(name))
        m_context.symbols.Remove(node);
    else
        Post(FormatW(
            L"note: undefining undef'd preprocessor constant \"%s\" in line %d", name.c_str(), line + 1));
    return true;
}

// Enters a new conditional level, or returns false when the array is full. That stops the run,
// because without the level the matching !endif would close the wrong one.
bool CSourceScanner::OpenLevel(bool test, const wchar_t* tooDeepFormat, int line)
{
    const int next = m_level + 1;
    if (next >= kPreprocessorLevels) {
        Error(FormatW(tooDeepFormat, line + 1, kPreprocessorLevels));
        return false;
    }
    SLevel& level = m_levels[next];
    if (m_levels[m_level].skip) {
        // Inside a skipped section the test result is ignored and taken is set, so no !elif or
        // !else of this inner conditional can open. For example, after a false !if, an inner !if
        // gets skip and taken both true; its !else stays skipped, and after its !endif the outer
        // !else can still open.
        level.skip = true;
        level.taken = true;
    } else {
        level.skip = !test;
        level.taken = test;
    }
    m_level = next;
    return true;
}

bool CSourceScanner::OpenNamedLevel(std::wstring_view name, bool wantDefined, int line)
{
    const std::wstring text(name);
    // The error is counted but the level is opened all the same, so that the matching !endif is
    // not reported as well.
    if (!IsIdentifier(text))
        Error(FormatW(L"line %d: \"%s\" is not a valid preprocessor constant", line + 1, text.c_str()));
    return OpenLevel(IsDefined(text) == wantDefined,
        L"line %d: nesting too deeply, preprocessor supports only %d levels", line);
}

bool CSourceScanner::IfDefined(std::wstring_view argument, int line)
{
    return OpenNamedLevel(argument, true, line);
}

bool CSourceScanner::IfNotDefined(std::wstring_view argument, int line)
{
    return OpenNamedLevel(argument, false, line);
}

// A condition that cannot be parsed counts as false after its error is reported. The callers
// evaluate before they look at skipping, so a malformed condition in a skipped section is reported
// too.
bool CSourceScanner::EvaluateCondition(std::wstring_view condition, int line)
{
    try {
        return ParsePreprocessorCondition(condition, m_context.symbols);
    } catch (const PreprocessorConditionError& error) {
        Error(FormatW(L"line %d: %s", line + 1, error.Text().c_str()));
        return false;
    }
}

bool CSourceScanner::If(std::wstring_view argument, int line)
{
    const bool test = EvaluateCondition(argument, line);
    return OpenLevel(test, L"nesting too deeply in line %d, preprocessor supports only %d levels", line);
}

bool CSourceScanner::IfDefinedExpression(std::wstring_view argument, int line)
{
    // Puts the operator back that the keyword match cut off: "!ifdefined (X)" is evaluated as
    // "defined (X)".
    return If(L"defined " + std::wstring(argument), line);
}

bool CSourceScanner::ElseIf(std::wstring_view argument, int line)
{
    if (m_level == 0) {
        Error(FormatW(L"preprocessor !elif without corresponding !if in line %d", line + 1));
        return true;
    }
    const bool test = EvaluateCondition(argument, line);
    SLevel& level = m_levels[m_level];
    // The branch may open only if the enclosing level is active and no earlier branch was chosen.
    // With !if false, !elif true, !elif true, the level goes from skip set and taken clear to skip
    // clear and taken set, and the second !elif then sets skip again.
    if (!m_levels[m_level - 1].skip && !level.taken) {
        level.skip = !test;
        if (test)
            level.taken = true;
    } else {
        level.skip = true;
    }
    return true;
}

bool CSourceScanner::Else(std::wstring_view argument, int line)
{
    // Both "!else if X" and "!elseif X" arrive here with "if X" as the argument and are handled as
    // !elif.
    if (StartsWithNoCase(argument, L"if"))
        return ElseIf(SkipLeadingBlanks(argument.substr(2)), line);
    // Extra text is an error, but the !else still takes effect, which keeps the rest of the file
    // scanned with the right sections active.
    if (!argument.empty())
        Error(FormatW(L"encountering garbage after preprocessor !else in line %d: \"%s\"", line + 1,
            std::wstring(argument).c_str()));
    if (m_level == 0) {
        Error(FormatW(L"preprocessor !else without corresponding !if in line %d", line + 1));
        return true;
    }
    SLevel& level = m_levels[m_level];
    if (m_levels[m_level - 1].skip || level.taken) {
        level.skip = true;
    } else {
        level.skip = false;
        level.taken = true;
    }
    return true;
}

bool CSourceScanner::EndIf(std::wstring_view argument, int line)
{
    if (!argument.empty())
        Error(FormatW(L"encountering garbage after preprocessor !endif in line %d: \"%s\"", line + 1,
            std::wstring(argument).c_str()));
    // Level 0 must not be left, since m_level is the index into m_levels.
    if (m_level == 0) {
        Error(FormatW(L"preprocessor !endif without corresponding !if in line %d", line + 1));
        return true;
    }
    --m_level;
    return true;
}

bool CSourceScanner::ShowDefinitions(std::wstring_view argument, int line)
{
    const std::wstring name(argument);
    if (name.empty()) {
        if (Skipping())
            return true;
        Post(FormatW(L"There are the following preprocessor items defined in source line %d:", line + 1));
        int count = 0;
        for (const SIdNode* node = m_context.symbols.GetHead(); node; node = node->next)
            Post(FormatW(L"%d. %s", ++count, std::wstring(node->Name()).c_str()));
        Post(FormatW(L"There are %d preprocessor items defined in source line %d", count, line + 1));
        return true;
    }
    if (!IsIdentifier(name)) {
        Error(FormatW(
            L"line %d: \"%s\" in !showdef is not a valid preprocessor constant", line + 1, name.c_str()));
        return true;
    }
    if (!Skipping())
        Post(FormatW(L"line %d: preprocessor constant \"%s\" is %s", line + 1, name.c_str(),
            IsDefined(name) ? L"DEFINED" : L"UNDEFINED"));
    return true;
}

// Only writes the message; UserError counts its own error, while a warning leaves the result of
// the run unchanged.
void CSourceScanner::UserMessage(const wchar_t* kind, std::wstring_view text, int line)
{
    if (text.empty())
        Post(FormatW(L"issuing %s on user request in line %d", kind, line + 1));
    else
        Post(FormatW(
            L"issuing %s on user request in line %d: %s", kind, line + 1, std::wstring(text).c_str()));
}

bool CSourceScanner::UserError(std::wstring_view argument, int line)
{
    if (!Skipping()) {
        UserMessage(L"ERROR", argument, line);
        ++m_errors;
    }
    return true;
}

bool CSourceScanner::UserWarning(std::wstring_view argument, int line)
{
    if (!Skipping())
        UserMessage(L"WARNING", argument, line);
    return true;
}

void CSourceScanner::IncludeFailure(int line, const std::wstring& message)
{
    // The line is that of the !include in the including file. The depth is shown from 1, so the
    // top file appears as depth 1.
    Error(FormatW(L"line %d, depth %d: %s", line + 1, m_depth + 1, message.c_str()));
}

// The same name, or a path that reaches the same file as one being included.
bool CSourceScanner::IsBeingIncluded(std::wstring_view name, std::wstring_view resolved) const
{
    // The list holds the files open at the moment, from the top file down to this one. When
    // neither candidate path exists, resolved is empty and names alone are compared.
    for (const SIdNode* node = m_context.includes.GetHead(); node; node = node->next) {
        if (EqualIdNames(node->Name(), name))
            return true;
        if (!resolved.empty() && IsSameFile(node->Name(), resolved))
            return true;
    }
    return false;
}

bool CSourceScanner::Include(std::wstring_view argument, int line)
{
    if (argument.empty() || (argument.front() != L'\'' && argument.front() != L'"')) {
        IncludeFailure(line, L"filename in !include statement must be quoted");
        return true;
    }
    // The closing quote must be the same character as the opening one, so a name in double quotes
    // may contain an apostrophe.
    const std::size_t close = argument.find(argument.front(), 1);
    if (close == std::wstring_view::npos) {
        IncludeFailure(line, L"unmatched quotation marks in !include statement");
        return true;
    }
    if (argument.find_first_not_of(L' ', close + 1) != std::wstring_view::npos) {
        IncludeFailure(line, L"trailing garbage after !include statement");
        return true;
    }
    // The checks of the quoting above also apply in skipped sections; from here on, nothing is
    // looked up or opened for them.
    if (Skipping())
        return true;
    const std::wstring name(argument.substr(1, close - 1));
    if (name.empty()) {
        IncludeFailure(line, L"!include statement missing a filename");
        return true;
    }
    std::wstring fallback;
    if (!m_context.folder.empty()) {
        // The name is tried as it stands first and relative to the source folder second: folder
        // "C:\scripts" and name "a.inc" give "C:\scripts\a.inc".
        fallback = m_context.folder;
        if (fallback.back() != L'\\' && fallback.back() != L'/')
            fallback += L'\\';
        fallback += name;
    }
    const std::wstring resolved
        = PathExists(name) ? name : (!fallback.empty() && PathExists(fallback) ? fallback : L"");
    // This has to come before the file's own entry is added below, or each file would be found to
    // include itself.
    if (IsBeingIncluded(name, resolved)) {
        IncludeFailure(line, L"using the !include statement recursively");
        return true;
    }

    Post(FormatW(L"about to include file \"%s\"", name.c_str()));
    std::wstring path = name;
    CFileDescriptor file(path, O_RDONLY);
    if (!file.IsOpen() && !fallback.empty()) {
        Post(FormatW(L"...not found, now trying to include \"%s\"", fallback.c_str()));
        path = fallback;
        file = CFileDescriptor(path, O_RDONLY);
    }
    if (!file.IsOpen()) {
        IncludeFailure(line, L"cannot open include file");
        return true;
    }

    SIdNode* entry = m_context.includes.Add(path.c_str(), nullptr, 0);
    if (!entry) {
        IncludeFailure(line,
            L"cannot add include file to list (this may indicate shortness on storage or an internal error)");
        return true;
    }
    // Takes the entry off the list on every way out of the function, exceptions included. A file
    // can therefore be included again later, just not from within itself.
    struct SIncludeEntry {
        CIdList& list;
        SIdNode* node;
        ~SIncludeEntry() { list.Remove(node); }
    } const listed { m_context.includes, entry };

    std::wstring error;
    std::optional<std::vector<std::wstring>> lines;
    try {
        lines = ReadIncludedLines(file.Get(), &error);
    } catch (const std::bad_alloc&) {
        error = L"cannot add included line to line buffer (this probably indicates shortness on storage)";
    }
    if (!lines) {
        IncludeFailure(line, error);
        return true;
    }
    // Checked after the file was read, so a file that cannot be read is reported as such even at
    // the depth limit.
    if (m_depth >= kMaxIncludeDepth) {
        IncludeFailure(line, L"nesting includes too deeply");
        return true;
    }
    CIdList rawLines(true);
    std::uint32_t number = 0;
    // Each line needs its node because Run numbers lines by counting nodes. An empty line is
    // stored as a single blank, which ScanLine strips again.
    for (const std::wstring& text : *lines)
        rawLines.Add(text.empty() ? L" " : text.c_str(), nullptr, number++);
    CSourceScanner inner(m_context, m_depth + 1);
    // However many errors the inner run counted, they add one error here; this scan goes on and
    // fails at its end, which passes the failure up through each including file.
    if (!inner.Run(rawLines))
        IncludeFailure(line, L"!include failed due to reason(s) shown above");
    return true;
}

} // namespace

std::wstring GetSourceFolder(std::wstring_view path)
{
    // Cuts at the last separator or drive colon and leaves that character out: "C:\scripts\main.q"
    // gives "C:\scripts" and "C:main.q" gives "C". A path with none of them is returned whole.
    const std::size_t cut = path.find_last_of(L"\\/:");
    if (cut == std::wstring_view::npos)
        return std::wstring(path);
    return std::wstring(path.substr(0, cut));
}

bool ScanSourceLines(std::wstring_view fileName, const CIdList& rawLines, CIdList& codeLines,
    CIdList& symbols, CIdList& includes, int depth, std::wstring_view folder, CMsgString& log,
    bool quoteCheck)
{
    SScanContext context { codeLines, symbols, includes, folder, log, quoteCheck };
    // The top file counts as being included, so that a file that includes it is refused.
    SIdNode* top = nullptr;
    // Added only when the name is not in the list yet, and top remembers that. An entry made by
    // the caller is thus left in place after the run.
    if (depth == 0 && !fileName.empty() && !includes.Find(fileName))
        top = includes.Add(std::wstring(fileName).c_str(), nullptr, 0);
    const bool ok = CSourceScanner(context, depth).Run(rawLines);
    if (top)
        includes.Remove(top);
    return ok;
}

// Reads a file's text and either preprocesses it, joins its continued lines or returns it as read.
// preprocess wins over join. On failure the result is false and text keeps its former content.
bool PreprocessTextFile(int fd, std::wstring& text, bool join, bool preprocess, int decodeMode, int* code)
{
    // The log is local and discarded, so a caller learns of a failure only through the result and
    // *code.
    CMsgString quiet;
    std::optional<std::wstring> read = ReadSourceFileText(fd, decodeMode, quiet, code);
    if (!read)
        return false;
    if (preprocess) {
        std::unique_ptr<CIdList> lines = SplitSourceLines(*read);
        CIdList symbols(true);
        symbols.Add(L"QORRELEASE", nullptr, 0);
        CIdList includes(true);
        CIdList codeLines(true);
        // With an empty file name the top file is not put on the include list, and with an empty
        // folder an !include is tried only under the name as written. Quotes are not checked.
        if (!lines || !ScanSourceLines(L"", *lines, codeLines, symbols, includes, 0, L"", quiet, false)) {
            if (code)
                *code = kPreprocessorError;
            return false;
        }
        text.clear();
        for (const SIdNode* node = codeLines.GetHead(); node; node = node->next) {
            text += node->Name();
            // Every line gets an ending, the last one included. Comments, directives and empty
            // lines are gone, so line numbers no longer match the source.
            text += L"\r\n";
        }
        return true;
    }
    if (join) {
        std::wstring joined;
        joined.reserve(read->size());
        const std::wstring_view all(*read);
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i] == kBackquote) {
                if (all.substr(i + 1).starts_with(L"\r\n")) {
                    // Skips the CR and the LF, and the loop's own step then passes the backquote's
                    // place: in "ab`\r\ncd" the index goes from 2 to 4 and then to 5, giving
                    // "abcd". A backquote before anything but a line end is copied.
                    i += 2;
                    continue;
                }
                if (all.substr(i + 1).starts_with(L"\n")) {
                    i += 1;
                    continue;
                }
            }
            joined += all[i];
        }
        text = std::move(joined);
    } else {
        text = std::move(*read);
    }
    return true;
}

} // namespace qor
