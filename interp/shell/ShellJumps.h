// The jumps of the running loop, GOTO and IF/IFNOT ... GOTO with a prepared condition, kept
// inline: they are the most frequent statements of every loop. For ShellFrames.cpp and
// ShellExecute.cpp only.
#pragma once

#include "interp/shell/Shell.h"

namespace qor {

[[gnu::always_inline]] inline bool CShell::RunJump(
    const SMacroStatement& statement, CMacroFrame& frame, SStatementRun& run)
{
    const int kind = statement.Kind();
    if (kind == MST_GOTO) {
        if (m_debug)
            TraceGoto(statement.target);
        run.ok = frame.SetStatementIndex(statement.target);
        return true;
    }
    if (!statement.condition)
        return false;
    bool truth = false;
    run.code = RunPreparedCondition(statement, truth);
    if (run.code == 0 && truth == (kind == MST_IF_GOTO))
        run.ok = frame.SetStatementIndex(statement.target);
    else
        run.ok = run.code == 0;
    return true;
}

[[gnu::always_inline]] inline bool CShell::RunJumpStatement(
    const SMacroStatement& statement, CMacroFrame& frame)
{
    // What ExecuteStatements does for the statement (RunControlStatement's path for it).
    SStatementRun run;
    try {
        if (!RunJump(statement, frame, run))
            return false;
        if (run.code != 0)
            SetReturnCode(run.code);
        ReleaseStatementItems(true);
    } catch (const std::exception& e) {
        ReportStatementException(&e);
        return true;
    } catch (...) {
        ReportStatementException(nullptr);
        return true;
    }
    if (!run.ok || run.code != 0)
        CheckStatementRun(run);
    return true;
}

} // namespace qor
