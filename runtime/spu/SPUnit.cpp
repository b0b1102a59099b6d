// CSPUnit: creation, the build of the tree from the definitions, the resolution of connection
// texts, the two prepare passes, the error sink and the queries. The thread and the runs are
// in SPUnitThread.cpp.
#include "runtime/spu/SPUnit.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/shell/IdList.h"
#include "base/shell/ShellMessages.h"
#include "base/text/KeywordTables.h"
#include "platform/Thread.h"
#include "platform/WideFormat.h"
#include "runtime/spu/AtomRegistry.h"
#include "runtime/spu/SPAtom.h"
#include "runtime/spu/SPUnitCode.h"
#include "runtime/spu/SPUnitHost.h"

namespace qor {

namespace {

// Marks one scope level up at the start of a connection text.
constexpr wchar_t kScopeUp = L'\n';

// Characters that end an argument name after a dollar sign.
bool EndsArgumentName(wchar_t c)
{
    // The dollar sign is in the set, so "$a$b" holds two arguments. Underscore and dot are in it
    // too: in "$k_1" the argument is k and "_1" stays as plain text.
    return std::wstring_view(L" ^[]()/$+-:?*._\\',;=`").find(c) != std::wstring_view::npos;
}

// The texts of a connection list: zero-terminated texts ended by an empty one.
std::vector<std::wstring_view> SplitList(const wchar_t* list)
{
    // The views point into list, which must outlive them. Each step is the length of the text just
    // added plus its zero: "a" moves on by 2, "bc" by 3. A null list gives no texts.
    std::vector<std::wstring_view> texts;
    for (const wchar_t* p = list; p && *p; p += texts.back().size() + 1)
        texts.emplace_back(p);
    return texts;
}

const SSPUNode* FindChild(const SSPUNode& node, std::wstring_view name)
{
    for (const auto& child : node.m_children)
        if (EqualIdNames(child->m_name, name))
            return child.get();
    return nullptr;
}

// The output of that name of a child node (an atom's port, or an SPU child's root output).
CSPOut* ChildOutput(const SSPUNode& child, std::wstring_view output)
{
    if (child.m_pAtom)
        return child.m_pAtom->GetOutput(child.m_pAtom->FindOutput(output));
    // BuildNode has already resolved an SPU child's outputs to atom ports, so one lookup here ends
    // at an atom however deep the tree is. Indexes count from 1, and 0 falls through to null.
    const int index = child.m_pCode ? child.m_pCode->FindOutput(output) : 0;
    return index >= 1 && index <= static_cast<int>(child.m_outputs.size())
        ? child.m_outputs[static_cast<std::size_t>(index - 1)]
        : nullptr;
}

bool IsAccessibleFrom(const CCodeItem& code, const CCodeItem* caller)
{
    // A local definition can be used from its own source file only. Without a calling code there
    // is nothing to compare, and access is granted.
    return code.GetStyle() != CodeStyle::Local || !caller || caller->GetSourceFile() == code.GetSourceFile();
}

} // namespace

// Pairs with the count taken in BuildNode. m_pCode is set right after the count goes up, so a tree
// abandoned halfway through a build also gives back exactly what it took.
SSPUNode::~SSPUNode()
{
    if (m_pCode)
        m_pCode->ChangeUseCount(-1);
}

// ---------------------------------------------------------------------------------------
// Creation

CSPUnit::CSPUnit()
    : CSPUnit(nullptr, nullptr)
{
}

// Works in a fixed order: build the tree, connect and prepare the atoms, mark the shared ports,
// leave state EXIT, start the thread. A failure at any step returns null and drops the partly
// built unit with its tree; code and #SPULASTERROR carry the reason.
std::unique_ptr<CSPUnit> CSPUnit::Create(std::wstring_view definition, std::wstring_view itemName,
    std::span<const tARGV_EX> connections, const CCodeItem* caller, CSPUnitHost* shell, bool noThread,
    int& code)
{
    code = 0;
    std::unique_ptr<CSPUnit> unit(new CSPUnit(caller, shell));
    const auto fail = [&](int failure, const std::wstring& text) {
        code = failure;
        if (shell)
            shell->SetVariable(L"#SPULASTERROR", text);
        return nullptr;
    };
    if (definition.empty())
        return fail(kNoSourceCode, L"no sourcecode specified");
    // BuildNode would take a name that is no SPU definition for an atom type. The root would then
    // be an atom without children, which Prepare refuses with a less helpful text.
    if (!unit->FindDefinition(definition))
        return fail(kSourceNotLoaded,
            FormatW(L"sourcecode %.*s not loaded", static_cast<int>(definition.size()), definition.data()));
    std::wstring text;
    try {
        unit->m_pRoot = std::make_unique<SSPUNode>();
        // The root's texts carry no scope mark because they are already written for the outermost
        // scope. An empty word becomes a missing text, so GetArgument falls back to the
        // definition's own text for that input.
        for (const tARGV_EX& word : connections)
            unit->m_pRoot->m_connections.push_back(
                word.text.empty() ? std::nullopt : std::optional<std::wstring>(word.text));
        if (!unit->BuildNode(*unit->m_pRoot, definition, itemName)) {
            unit->GetLastError(text);
            return fail(kSpuBuildFailed, text);
        }
        if (!unit->Prepare()) {
            unit->GetLastError(text);
            return fail(kSpuPrepareFailed, text);
        }
        // Needs the finished connections: it sorts the inputs by the source and the attachment
        // that Prepare gave them.
        unit->ShareOuterPorts();
        // Until here the state is EXIT and the queries answer as for an empty instance. It changes
        // before the thread starts, so the worker begins with a unit that is at rest and complete.
        unit->SetState(SPU_STATE_STOP);
        if (!noThread && !unit->StartThread()) {
            unit->SetState(SPU_STATE_EXIT);
            return fail(0, L"cannot start the SPU thread");
        }
    } catch (const std::bad_alloc& e) {
        // This handler has to stand before the one for std::exception, from which bad_alloc
        // derives; otherwise a storage failure would get the general code.
        return fail(
            kOutOfMemory, FormatW(L"short on storage (memory exception) on creating SPU: %hs", e.what()));
    } catch (const std::exception& e) {
        return fail(kSpuCreateException, FormatW(L"unexpected MFC exception on creating SPU: %hs", e.what()));
    }
    return unit;
}

// On failure m_pThread stays null, so HasThread answers false, and the end event is set again
// because no thread is left that could set it.
bool CSPUnit::StartThread()
{
    m_endEvent.Reset();
    try {
        m_pThread = std::make_unique<Thread>(
            [this](Thread&) {
                SPUThreadProc();
                return 0;
            },
            true);
    } catch (const std::system_error&) {
        m_endEvent.Set();
        return false;
    }
    // Resume comes after the assignment, so m_pThread already holds the thread object when the
    // thread is let go.
    m_pThread->Resume();
    return true;
}

// Gives null both for an unknown name and for code that is not an SPU definition, which lets
// BuildNode try the name as an atom type next. An inaccessible definition also stores its text,
// and a later "not found" does not replace it.
CSPUnitCode* CSPUnit::FindDefinition(std::wstring_view name)
{
    if (!m_pShell)
        return nullptr;
    auto* code = dynamic_cast<CSPUnitCode*>(m_pShell->FindSpuCode(name));
    if (!code)
        return nullptr;
    if (!IsAccessibleFrom(*code, m_pCaller)) {
        BuildFailed(FormatW(
            L"SPU \"%.*s\" is not accessible in this scope", static_cast<int>(name.size()), name.data()));
        return nullptr;
    }
    return code;
}

std::unique_ptr<CSPAtom> CSPUnit::CreateAtom(std::wstring_view type)
{
    const CSPAtom* prototype = FindAtomPrototype(type);
    return prototype ? prototype->Create(this) : nullptr;
}

// Keeps the first text. BuildNode reports again at each level on its way out, so the innermost
// cause is the one that reaches #SPULASTERROR. Like any SetErrorW call, it also raises the stop
// request.
void CSPUnit::BuildFailed(const std::wstring& text)
{
    SetErrorW(text, false);
}

// Builds depth first. A name that is an SPU definition becomes an inner node with one child per
// element, and another name becomes an atom leaf. The outputs are resolved after the children,
// because an SPU child's output can be found only once its own m_outputs is filled.
bool CSPUnit::BuildNode(SSPUNode& node, std::wstring_view type, std::wstring_view name)
{
    const std::wstring typeName(type);
    node.m_name.assign(name);
    if (CSPUnitCode* code = FindDefinition(type)) {
        code->ChangeUseCount(1);
        node.m_pCode = code;
        // Only the ancestors are searched: a definition may occur twice side by side, but A
        // holding B holding A would never stop growing and fails at the second A.
        for (const SSPUNode* up = node.m_pParent; up; up = up->m_pParent) {
            if (up->m_pCode == code) {
                BuildFailed(FormatW(L"recursive use of spu %s", typeName.c_str()));
                return false;
            }
        }
        const int count = code->GetElementCount();
        for (int i = 1; i <= count; ++i) {
            const wchar_t* element = code->GetElementName(i);
            if (!element) {
                BuildFailed(FormatW(L"cannot get pseudo name of spu call %d", i));
                return false;
            }
            const wchar_t* elementType = code->GetElementType(code->FindElement(element), false);
            if (!elementType) {
                BuildFailed(FormatW(L"cannot get definition of spu name %s", element));
                return false;
            }
            // The child joins the tree before it is built, so the tree owns it if the build fails.
            // It is held by pointer, so its address, which its own children keep as m_pParent,
            // survives the growth of the vector.
            node.m_children.push_back(std::make_unique<SSPUNode>());
            SSPUNode& child = *node.m_children.back();
            child.m_pParent = &node;
            // Must come before the child is built: the child's elements replace their dollar
            // arguments with the texts stored here.
            SetNodeConnections(node, child, code->GetElementConnections(i), code->IsNamedConnection(i));
            if (!BuildNode(child, elementType, element)) {
                BuildFailed(FormatW(L"step 1 of spu %d called %s (type %s, instance %s) has failed", i,
                    element, elementType, node.m_name.c_str()));
                return false;
            }
        }
        for (int j = 1; j <= code->GetOutputCount(); ++j) {
            std::wstring_view element;
            std::wstring_view output;
            CSPOut* port
                = code->GetOutputSource(j, element, output) ? ResolveOutput(node, element, output) : nullptr;
            if (!port) {
                const wchar_t* outputName = code->GetOutputName(j, true);
                BuildFailed(node.m_name.empty()
                        ? FormatW(L"could not connect %i (%s) of spu %s", j, outputName, typeName.c_str())
                        : FormatW(L"could not connect output %i (%s) of spu %s (instance %s)", j, outputName,
                            typeName.c_str(), node.m_name.c_str()));
                return false;
            }
            // A missing port ends the build above, so there are no gaps and output j is always at
            // index j - 1.
            node.m_outputs.push_back(port);
        }
        return true;
    }
    std::unique_ptr<CSPAtom> atom = CreateAtom(type);
    if (!atom) {
        BuildFailed(FormatW(L"atom/spu %s not found", typeName.c_str()));
        return false;
    }
    // m_atoms holds plain pointers in depth-first order; the node owns the atom. The pointer has
    // to be taken before the move on the next line.
    m_atoms.push_back(atom.get());
    node.m_pAtom = std::move(atom);
    return true;
}

// Each text gets one scope mark, since it is written for the parent's scope and will be read from
// the child. Marks add up through arguments: if S is connected to "a.out" and an atom inside S to
// "$in", the atom gets two marks and "a.out", which leads past S to the node that holds a.
void CSPUnit::SetNodeConnections(const SSPUNode& parent, SSPUNode& child, const wchar_t* list, bool named)
{
    const std::vector<std::wstring_view> texts = SplitList(list);
    child.m_bNamed = named;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (named) {
            // A named list alternates input name and text. A last name without a text is kept
            // without a connection, so m_connectionNames may be one longer than m_connections but
            // never shorter.
            child.m_connectionNames.emplace_back(texts[i]);
            ++i;
            if (i >= texts.size())
                break;
        }
        std::wstring text(1, kScopeUp);
        text += SubstituteArguments(texts[i], parent);
        child.m_connections.emplace_back(std::move(text));
    }
}

// Replaces each dollar name with the parent's text for that input and copies the rest. "$in.x"
// with in connected to V gives V followed by ".x", with V's own scope marks in between. A dollar
// sign with no name after it is dropped.
std::wstring CSPUnit::SubstituteArguments(std::wstring_view text, const SSPUNode& parent) const
{
    std::wstring result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'$') {
            result.push_back(text[i]);
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && !EndsArgumentName(text[end]))
            ++end;
        const std::wstring_view name = text.substr(i + 1, end - i - 1);
        if (!name.empty())
            result += GetArgument(name, parent);
        // Stepping back by one lets the loop continue at the character that ended the name, which
        // may itself be a dollar sign.
        i = end - 1;
    }
    return result;
}

// Looks for the connection by name or by position, depending on how the node was connected, and
// falls back to the definition's text for the input when there is none. An input the definition
// does not know gives an empty text.
std::wstring CSPUnit::GetArgument(std::wstring_view input, const SSPUNode& node) const
{
    const int k = node.m_pCode ? node.m_pCode->FindInput(input) : 0;
    if (k == 0)
        return {};
    if (node.m_bNamed) {
        for (std::size_t i = 0; i < node.m_connectionNames.size() && i < node.m_connections.size(); ++i)
            if (EqualIdNames(node.m_connectionNames[i], input) && node.m_connections[i])
                return *node.m_connections[i];
    } else if (static_cast<int>(node.m_connections.size()) >= k) {
        if (const auto& text = node.m_connections[static_cast<std::size_t>(k - 1)])
            return *text;
    }
    return StringOrEmpty(node.m_pCode->GetInputName(k, false));
}

CSPOut* CSPUnit::ResolveOutput(
    const SSPUNode& node, std::wstring_view element, std::wstring_view output) const
{
    const SSPUNode* child = FindChild(node, element);
    return child ? ChildOutput(*child, output) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Prepare

bool CSPUnit::IsOutputReadOutside(const CSPOut* output) const
{
    // Without a tree the answer is the cautious one, that others may read the value.
    if (!m_pRoot)
        return true;
    return std::find(m_pRoot->m_outputs.begin(), m_pRoot->m_outputs.end(), output)
        != m_pRoot->m_outputs.end();
}

void CSPUnit::ShareOuterPorts()
{
    // The set must be complete before the second loop, because an atom may read an output of an
    // atom that comes later in the tree.
    std::unordered_set<const CSPOut*> own;
    for (const CSPAtom* atom : m_atoms)
        for (int o = 1; o <= atom->GetOutputCount(); ++o)
            own.insert(atom->GetOutput(o));
    for (CSPAtom* atom : m_atoms) {
        std::vector<CSPIn*> inputs;
        std::vector<CSPOut*> outputs;
        for (int i = 1; i <= atom->GetInputCount(); ++i) {
            CSPIn* input = atom->GetInput(i);
            CSPOut* source = input->GetSource();
            // Attached inputs read other units' synchronised outputs.
            if (!source || input->IsAttached())
                continue;
            // A source that no atom of this unit owns is a shell item's port, so the input is
            // shared. A source of this unit matters only when it is exported, and is then listed
            // for the reading atom as well as for its owner.
            if (!own.contains(source))
                inputs.push_back(input);
            else if (IsOutputReadOutside(source))
                outputs.push_back(source);
        }
        for (int o = 1; o <= atom->GetOutputCount(); ++o)
            if (IsOutputReadOutside(atom->GetOutput(o)))
                outputs.push_back(atom->GetOutput(o));
        atom->SetSharedPorts(std::move(inputs), std::move(outputs));
    }
}

// Two passes, because in tree order an atom may be prepared before the atom it reads. The first
// pass connects and prepares, the second prepares again with every connection in place. A failed
// first pass skips the second.
bool CSPUnit::Prepare()
{
    if (!m_pRoot || m_pRoot->m_children.empty()) {
        BuildFailed(L"SPU has no circuit element");
        return false;
    }
    return WalkTree(*m_pRoot, AtomOp::Prepare, true, 1) && WalkTree(*m_pRoot, AtomOp::Prepare, false, 2);
}

// Writes to the shell's log only and leaves the stored error text as it is; that text is added
// after the arrow when there is one.
void CSPUnit::ReportPrepareFailure(const std::wstring& text)
{
    std::wstring line = text;
    std::wstring error;
    if (GetLastError(error))
        line += L" --> " + error;
    if (m_pShell)
        m_pShell->WriteLog(line);
}

// At a leaf the inputs are connected before the operation, so an atom's first Prepare already sees
// its sources. pass is used in the log texts only.
bool CSPUnit::WalkTree(SSPUNode& node, AtomOp op, bool connect, int pass)
{
    if (CSPAtom* atom = node.m_pAtom.get()) {
        if (connect && !ConnectAtomInputs(node, *atom))
            return false;
        bool ok = false;
        switch (op) {
        case AtomOp::Prepare:
            ok = atom->Prepare();
            if (!ok)
                ReportPrepareFailure(
                    FormatW(L"prepare step %d of atom %s failed", pass, node.m_name.c_str()));
            break;
        case AtomOp::Start:
            ok = atom->Start();
            break;
        case AtomOp::Evaluate:
            ok = atom->Evaluate();
            break;
        case AtomOp::EndStep:
            ok = atom->EndStep();
            break;
        case AtomOp::Stop:
            ok = atom->Stop();
            break;
        }
        return ok;
    }
    bool all = true;
    // A failed child does not end the walk, so one attempt logs the failures of all branches. The
    // result is false if a single child failed.
    for (const auto& child : node.m_children) {
        if (!WalkTree(*child, op, connect, pass)) {
            all = false;
            if (op == AtomOp::Prepare)
                ReportPrepareFailure(
                    FormatW(L"prepare step %d of spu %s failed", pass, child->m_name.c_str()));
        }
    }
    return all;
}

// Each text is tried in turn as a source and then as a constant. A misspelt source is therefore
// not reported as such: it ends up as a string constant, unless the input refuses it.
bool CSPUnit::ConnectAtomInputs(SSPUNode& node, CSPAtom& atom)
{
    for (std::size_t j = 0; j < node.m_connections.size(); ++j) {
        CSPIn* input = node.m_bNamed
            ? (j < node.m_connectionNames.size() ? atom.GetInput(atom.FindInput(node.m_connectionNames[j]))
                                                 : nullptr)
            : atom.GetInput(static_cast<int>(j) + 1);
        // Checked before the text is looked at, so a surplus connection fails even when it is only
        // "*".
        if (!input) {
            BuildFailed(node.m_bNamed
                    ? FormatW(
                        L"atom %s has no input %s", node.m_name.c_str(), node.m_connectionNames[j].c_str())
                    : FormatW(L"atom %s has no input %d", node.m_name.c_str(), static_cast<int>(j) + 1));
            return false;
        }
        if (!node.m_connections[j])
            continue;
        std::wstring_view text = *node.m_connections[j];
        const SSPUNode* scope = &node;
        // The search starts at the atom itself and goes up one node per mark. SetNodeConnections
        // puts at least one mark on each text, so an atom's plain connection is looked up among
        // its siblings.
        while (!text.empty() && text.front() == kScopeUp) {
            scope = scope->m_pParent;
            if (!scope) {
                BuildFailed(FormatW(L"atom %s: connection out of scope", node.m_name.c_str()));
                return false;
            }
            text.remove_prefix(1);
        }
        // The star leaves the input unconnected. It is compared after the marks are gone, so it
        // also works when handed down as an argument through several levels.
        if (text == L"*")
            continue;
        bool synchronized = false;
        CSPUnit* upstream = nullptr;
        if (CSPOut* source = FindSource(*scope, text, synchronized, upstream)) {
            // Both limits are tested before the input is connected or attached, so a refused input
            // never joins the other unit.
            if (synchronized) {
                if (static_cast<int>(m_syncInputs.size()) >= kMaxSyncInputs) {
                    BuildFailed(FormatW(L"too many synchronised inputs (at most %d)", kMaxSyncInputs));
                    return false;
                }
                // This unit is left out of the count, so a second input from the same upstream
                // unit is not refused. With 100 other units already driven, this one would be the
                // 101st and fails.
                if (upstream && upstream->CountDownstream(this) >= kMaxDownstreamUnits) {
                    BuildFailed(FormatW(
                        L"too many SPU instances driven by one instance (at most %d)", kMaxDownstreamUnits));
                    return false;
                }
            }
            if (!input->Connect(source)) {
                BuildFailed(FormatW(L"cannot connect an input of atom %s to %.*s", node.m_name.c_str(),
                    static_cast<int>(text.size()), text.data()));
                return false;
            }
            if (synchronized) {
                // An entry in m_syncInputs is what makes the unit a driven one: IsFreeRunning
                // tests this list for being empty.
                input->AttachToSPU(this);
                m_syncInputs.push_back(input);
            }
            continue;
        }
        std::wstring constant(text);
        // Arguments inserted in the middle of a text bring their scope marks along. "2*$k" with k
        // connected to 3 arrives with a newline before the 3 and becomes "2*3" here.
        std::erase(constant, kScopeUp);
        double value = 0;
        // A number is rounded to single precision before it is stored: 0.1 becomes about
        // 0.10000000149.
        const int type = EvaluateDouble(constant, value)
            ? input->SetNumber(static_cast<double>(static_cast<float>(value)))
            : input->SetString(constant.c_str());
        if (type == 0) {
            BuildFailed(
                FormatW(L"atom %s: cannot set the constant %s", node.m_name.c_str(), constant.c_str()));
            return false;
        }
    }
    return true;
}

// Asks the shell first with the whole text, then reads it as element.output within scope. Null
// means no source, and the caller then treats the text as a constant.
CSPOut* CSPUnit::FindSource(
    const SSPUNode& scope, std::wstring_view text, bool& synchronized, CSPUnit*& upstream)
{
    synchronized = false;
    upstream = nullptr;
    if (m_pShell) {
        if (CSPOut* port = m_pShell->GetItemInputPort(text, synchronized)) {
            const std::wstring_view item = text.substr(0, text.find(L'.'));
            // A port of another SPU item makes that unit an upstream one.
            upstream = m_pShell->FindSpuItem(item);
            if (FindChild(scope, item))
                ReportHiddenElement(text, item, synchronized);
            return port;
        }
        // The failed lookup was given the flag by reference; an element of this unit is not a
        // synchronised source.
        synchronized = false;
    }
    // The first dot divides the text, so "a.b.c" means output "b.c" of element a. A text without a
    // dot, or with nothing after it, names no output.
    const std::size_t dot = text.find(L'.');
    if (dot == std::wstring_view::npos || dot + 1 == text.size())
        return nullptr;
    const SSPUNode* child = FindChild(scope, text.substr(0, dot));
    return child ? ChildOutput(*child, text.substr(dot + 1)) : nullptr;
}

// Shell items come before the definition's own elements; a shell item that takes the place
// of an element of the same name is written to the log, so that a unit that turns out to be
// driven by another one (and refuses RUN) can be traced to the name it shares.
void CSPUnit::ReportHiddenElement(std::wstring_view text, std::wstring_view item, bool synchronized)
{
    std::wstring line = FormatW(L"connection %.*s: the shell item %.*s hides the element %.*s",
        static_cast<int>(text.size()), text.data(), static_cast<int>(item.size()), item.data(),
        static_cast<int>(item.size()), item.data());
    if (synchronized)
        line += FormatW(
            L" - the new unit is driven by the SPU item %.*s", static_cast<int>(item.size()), item.data());
    // The shell is not tested here because FindSource calls this only after finding the item
    // through it.
    m_pShell->WriteLog(line);
}

// ---------------------------------------------------------------------------------------
// Services to atoms

int CSPUnit::SetErrorW(std::wstring_view text, bool replace)
{
    // The stop is requested even when an earlier text is kept.
    m_bStopRequested.store(true);
    std::lock_guard hold(m_errorLock);
    // An empty text is replaced by a general one because an empty m_strLastError means that there
    // is no error.
    if (replace || m_strLastError.empty())
        m_strLastError
            = text.empty() ? std::wstring(L"atom evaluation failed - no reasen given") : std::wstring(text);
    return 0;
}

CItemObject* CSPUnit::FindShellItem(std::wstring_view name, int kind) const
{
    return m_pShell ? m_pShell->FindItemObject(name, kind) : nullptr;
}

// An empty text is sent with a null pointer in its place, so the receiver has to allow for that.
// The result is false without a shell or when the post fails.
bool CSPUnit::PostText(std::wstring_view text)
{
    if (!m_pShell)
        return false;
    Message msg = text.empty() ? Message { UWM_UNIT_INFO, 0, ItemSenderKey(this), nullptr }
                               : MakeMessage(UWM_UNIT_INFO, 0, ItemSenderKey(this), std::wstring(text));
    return m_pShell->PostShellMessage(std::move(msg)) != 0;
}

// ---------------------------------------------------------------------------------------
// Queries

int CSPUnit::GetState(bool refresh)
{
    // With refresh this is more than a query: an instance without a thread is ended by it. The
    // test for EXIT keeps that from being done twice.
    if (refresh && !m_pThread && m_nState.load() != SPU_STATE_EXIT)
        EndWithoutThread();
    return m_nState.load();
}

// The other queries build on this one: in state EXIT they answer zero or null although the tree
// may still exist. A result other than null also means that m_pRoot is set, which GetOutput relies
// on.
const CSPUnitCode* CSPUnit::GetDefinition() const
{
    return m_nState.load() != SPU_STATE_EXIT && m_pRoot ? m_pRoot->m_pCode : nullptr;
}

int CSPUnit::FindOutputIndex(std::wstring_view name) const
{
    const CSPUnitCode* code = GetDefinition();
    return code ? code->FindOutput(name) : 0;
}

CSPOut* CSPUnit::GetOutput(int index) const
{
    if (!GetDefinition() || index < 1 || index > static_cast<int>(m_pRoot->m_outputs.size()))
        return nullptr;
    return m_pRoot->m_outputs[static_cast<std::size_t>(index - 1)];
}

// Reads the state rather than the definition, so both counts show 0 after EXIT whatever the
// counters still hold.
int CSPUnit::GetStepCount(int which) const
{
    if (m_nState.load() == SPU_STATE_EXIT)
        return 0;
    return which == 0 ? m_nStepsDone.load() : m_nStepsRequested.load();
}

int CSPUnit::GetOutputCount() const
{
    const CSPUnitCode* code = GetDefinition();
    return code ? code->GetOutputCount() : 0;
}

// name is assigned in either case, so a failed query leaves it empty rather than with its old
// content.
bool CSPUnit::GetOutputName(int n, std::wstring& name) const
{
    const CSPUnitCode* code = GetDefinition();
    const wchar_t* text = code ? code->GetOutputName(n, true) : nullptr;
    name = StringOrEmpty(text);
    return text != nullptr;
}

int CSPUnit::GetInputCount() const
{
    const CSPUnitCode* code = GetDefinition();
    return code ? code->GetInputCount() : 0;
}

bool CSPUnit::GetInputName(int n, std::wstring& name) const
{
    const CSPUnitCode* code = GetDefinition();
    const wchar_t* text = code ? code->GetInputName(n, true) : nullptr;
    name = StringOrEmpty(text);
    return text != nullptr;
}

bool CSPUnit::HasLastError() const
{
    std::lock_guard hold(m_errorLock);
    return !m_strLastError.empty();
}

// The text is copied under the lock because the worker thread may store an error while the shell
// asks. Without an error the caller's text is cleared.
bool CSPUnit::GetLastError(std::wstring& text) const
{
    std::lock_guard hold(m_errorLock);
    text = m_strLastError;
    return !text.empty();
}

// A free-running unit has no such inputs and is therefore ready at once.
bool CSPUnit::AreSyncInputsReady() const
{
    for (const CSPIn* input : m_syncInputs)
        if (!input->IsAttached() || !input->IsSynchronized())
            return false;
    return true;
}

} // namespace qor
