// The compiler of one MACRO or CLASS section: lowers code lines into the statements and
// labels of a CMacroCode. Lives only for one CMacroCode::Compile call, on the loading thread.
#pragma once

#include "base/text/TextUtils.h"
#include "runtime/macro/MacroStatement.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class CMacroCode;

// Where compile errors and warnings go.
class MacroCompileReport {
public:
    virtual ~MacroCompileReport() = default;
    // Appends an error text to the log line.
    virtual void AppendError(const std::wstring& text) = 0;
    // Posts a warning as a log line of its own (warning mode).
    virtual void PostWarning(const std::wstring& text) = 0;
};

class CMacroCompiler {
public:
    // warningMode: warnings are posted and the compile goes on; otherwise they fail it.
    CMacroCompiler(CMacroCode& code, MacroCompileReport& report, bool warningMode);

    // The header's 0-based line and words (word 0 the type, word 1 the name, then arguments).
    bool CompileHeader(int headerLine, std::span<const tARGV_EX> headerWords);
    // One code line with its 0-based source line.
    bool CompileLine(std::wstring_view text, int line);
    // Closes the section: checks open blocks, appends the final EXIT, resolves and threads
    // the jumps.
    bool Finish();

private:
    enum class BlockKind { ifBlock, elseBlock, elseIfBlock, loop };
    struct SBlock {
        BlockKind kind;
        int elseOrContinue; // IF and ELSE-IF: else label; loop: continue label
        int end; // IF, ELSE, ELSE-IF: end label; loop: end label
        int line;
    };
    enum class ArgumentMode { read, arg, argopt };
    using Words = std::span<const tARGV_EX>;

    // The texts appended to the condition check's warnings: a format and its keywords.
    struct SConditionSuffix {
        const wchar_t* format;
        const wchar_t* keyword1;
        const wchar_t* keyword2 = nullptr;
        const wchar_t* keyword3 = nullptr;
    };

    // Both return false when the compile must stop.
    bool Error(const std::wstring& text);
    bool Warning(const std::wstring& text);

    bool CompilePlainLabel(std::wstring_view name, std::wstring_view rest, int line);
    bool CompileArgumentLabel(std::wstring_view name, std::wstring_view afterParen, int line);
    bool AddLabel(std::wstring_view name, int line);
    bool EmitArguments(std::vector<tARGV_EX>& words, ArgumentMode mode, bool wordsMarked, int line);

    bool CompileStatement(std::wstring_view text, int line);
    bool CompileIf(Words words, bool ifNot, int line);
    bool CompileElse(Words words, int line);
    bool CompileWhile(Words words, std::size_t condStart, int line);
    bool CompileForever(Words words, std::size_t extraStart, int line);
    bool CompileFor(Words words, int line);
    bool CompileBreak(Words words, bool isBreak, int line);
    bool CompileEnd(Words words, int line);
    bool CompileCond(Words target, Words rest, int line);

    bool CheckCondition(Words cond, int firstIndex, const SConditionSuffix& suffix, int line);
    bool OpenBlock(BlockKind kind, int label1, int label2, int line);
    const SBlock* InnermostLoop() const;

    int NewJumpLabel();
    void BindJumpLabel(int label);
    bool EmitGoto(int label, int line);
    bool EmitConditionalJump(int kind, int label, Words cond, int line);
    bool AddCommandStatement(Words words, int line);
    bool AddStatement(int kind, std::wstring_view marked, int line);

    CMacroCode& m_code;
    std::vector<SMacroStatement>& m_statements;
    MacroCompileReport& m_report;
    bool m_warningMode;
    int m_lastLine = 0;
    std::vector<int> m_jumpLabels; // label number -> statement number (-1 while unbound)
    std::vector<SBlock> m_blocks;
    std::vector<tARGV_EX> m_words; // words of the line being compiled
};

} // namespace qor
