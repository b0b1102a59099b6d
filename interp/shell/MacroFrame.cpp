/*
 * Builds and ends macro frames, each holding a use count on its code while it lives. A frame
 * either works on its caller's variables or owns a store, and with a pool its memory, store and
 * argument list come from ended frames and go back when it ends. Control moves within a frame by
 * statement index or label, or through one pending inline statement that is set, then taken.
 */
#include "interp/shell/MacroFrame.h"

#include <cstddef>
#include <new>

#include "interp/shell/FrameVariablePool.h"
#include "runtime/macro/MacroCode.h"

namespace qor {

CMacroFrame::CMacroFrame(
    CMacroCode* code, CMacroFrame* previous, bool shareVariables, CFrameVariablePool* pool)
    : m_code(code)
    , m_previous(previous)
    , m_sharesVariables(previous && shareVariables)
{
    // A sharing frame points at the caller's store and leaves m_ownVariables null, so the caller's
    // frame must outlive it.
    if (m_sharesVariables) {
        m_variables = &previous->GetVariables();
    } else {
        m_ownVariables = pool ? pool->Take() : std::make_unique<CShellVar>(false);
        m_variables = m_ownVariables.get();
    }
    m_pool = pool;
    if (m_code)
        m_code->ChangeUseCount(1);
}

CMacroFrame::CMacroFrame(
    CMacroCode* code, CShellInstance* instance, CMacroFrame* previous, CFrameVariablePool* pool)
    : m_code(code)
    , m_previous(previous)
    , m_sharesVariables(false)
    , m_ownVariables(pool ? pool->Take() : std::make_unique<CShellVar>(false))
    , m_pool(pool)
    , m_variables(m_ownVariables.get())
    , m_instance(instance)
{
    if (m_code)
        m_code->ChangeUseCount(1);
}

CMacroFrame::~CMacroFrame()
{
    if (m_code)
        m_code->ChangeUseCount(-1);
    // Give ignores the null store of a sharing frame, so the caller's variables stay untouched.
    if (m_pool) {
        m_pool->Give(std::move(m_ownVariables));
        m_pool->GiveArguments(std::move(m_arguments));
    }
}

namespace {

// Room before a frame for the pool its memory belongs to, kept aligned for the frame.
constexpr std::size_t kFrameHeader
    = alignof(std::max_align_t) > sizeof(void*) ? alignof(std::max_align_t) : sizeof(void*);

} // namespace

// The pool pointer sits in the header before the frame, because operator delete gets only the
// frame's address and must find the pool from it.
void* CMacroFrame::operator new(std::size_t size, CFrameVariablePool* pool)
{
    void* block = pool ? pool->TakeFrameMemory(size + kFrameHeader) : ::operator new(size + kFrameHeader);
    *static_cast<CFrameVariablePool**>(block) = pool;
    return static_cast<char*>(block) + kFrameHeader;
}

void CMacroFrame::operator delete(void* memory)
{
    if (!memory)
        return;
    void* block = static_cast<char*>(memory) - kFrameHeader;
    if (CFrameVariablePool* pool = *static_cast<CFrameVariablePool**>(block))
        pool->GiveFrameMemory(block, sizeof(CMacroFrame) + kFrameHeader);
    else
        ::operator delete(block);
}

// Called by the language when a constructor throws inside new (pool), so the block still returns
// to its pool.
void CMacroFrame::operator delete(void* memory, CFrameVariablePool*)
{
    operator delete(memory);
}

void CMacroFrame::AssignArguments(std::span<const tARGV_EX> words)
{
    std::vector<tARGV_EX>& arguments = GetArgumentArray();
    // An empty list takes one kept by the pool, whose words' texts are written over.
    if (arguments.capacity() == 0 && m_pool)
        arguments = m_pool->TakeArguments();
    // The words must not lie in this frame's own list, since assign may overwrite them while
    // copying.
    arguments.assign(words.begin(), words.end());
    m_argumentCount = arguments.size();
}

void CMacroFrame::MakeDeferredValue(std::uint32_t key, std::wstring& text) const
{
    if (key != kJoinedPlainWords)
        return;
    // Counts one blank per word: words of 3 and 4 characters reserve 9 for the 8 written.
    std::size_t size = 0;
    for (const tARGV_EX& word : GetArguments())
        size += word.text.size() + 1;
    text.reserve(size);
    for (const tARGV_EX& word : GetArguments()) {
        if (!text.empty())
            text += L' ';
        text += word.text;
    }
}

std::unique_ptr<CMacroFrame> CMacroFrame::NewFrame(
    CMacroFrame* frame, CMacroCode* code, bool share, CFrameVariablePool* pool)
{
    return std::unique_ptr<CMacroFrame>(new (pool) CMacroFrame(code, frame, share, pool));
}

std::unique_ptr<CMacroFrame> CMacroFrame::NewRootFrame(CMacroCode* code)
{
    return std::make_unique<CMacroFrame>(code, nullptr, false);
}

std::unique_ptr<CMacroFrame> CMacroFrame::NewFrameAtLabel(
    CMacroFrame* frame, std::wstring_view label, bool share, CFrameVariablePool* pool)
{
    if (!frame || !frame->m_code)
        return nullptr;
    const int statement = frame->m_code->FindPlainLabel(label);
    if (statement < 0)
        return nullptr;
    std::unique_ptr<CMacroFrame> created(new (pool) CMacroFrame(frame->m_code, frame, share, pool));
    created->m_statementIndex = statement;
    return created;
}

// The statement moves into the caller's holder, freeing the frame to take new inline code; the
// returned pointer is valid only while inlineHolder lives.
bool CMacroFrame::TakeInlineStatement(const SMacroStatement*& statement, SMacroStatement& inlineHolder)
{
    m_inlinePending = false;
    inlineHolder = std::move(m_inlineStatement);
    m_inlineStatement.Clear();
    statement = &inlineHolder;
    return true;
}

bool CMacroFrame::GotoLabel(std::wstring_view name)
{
    return m_code && SetStatementIndex(m_code->FindPlainLabel(name));
}

// Stores the text unparsed as a single operand. Empty text changes nothing, and the result then
// tells whether an earlier statement is still pending.
bool CMacroFrame::SetInlineCode(std::wstring_view text, int kind)
{
    if (!text.empty()) {
        m_inlineStatement.Clear();
        m_inlineStatement.kind = kind;
        SMacroOperand& operand = m_inlineStatement.command.emplace_back();
        operand.type = MOP_TEXT;
        operand.text.assign(text);
        m_inlinePending = true;
    }
    return m_inlinePending;
}

// Unlike SetInlineCode, this drops an earlier pending statement even when parsing fails.
bool CMacroFrame::CompileInline(std::wstring_view marked, std::wstring& error)
{
    m_inlineStatement.Clear();
    m_inlinePending = ParseStatementText(m_inlineStatement, marked, error);
    return m_inlinePending;
}

} // namespace qor
