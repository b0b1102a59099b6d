/*
 * Builds an atom's ports and carries it through its steps. InitPorts allocates ports and value
 * arrays; after that Evaluate fetches the declared inputs, waits for the outputs, runs the virtual
 * Step and releases the ports by its result. The state decides what each call may do: Evaluate
 * leaves an unfinished atom Locked, and EndStep must make it Running before another step can run.
 * FetchData and ReleaseData offer the same hand-over in separate calls. Errors go to the owning
 * unit, and without an owner they are dropped.
 */
#include "runtime/spu/SPAtom.h"

#include <algorithm>
#include <cstdarg>
#include <functional>
#include <new>

#include "base/shell/IdList.h"
#include "base/text/TextUtils.h"
#include "platform/WideFormat.h"
#include "runtime/spu/SPUnit.h"

namespace qor {

namespace {

constexpr const wchar_t* kAtomSource = L"spatom";

// The sections of the shared outputs for one step; a synchronised one is not entered (its
// hand-over guards it), and the state cannot change during the step.
class CSharedOutputHold {
public:
    // Enters the sections in the order of the list, which SetSharedPorts has sorted by address.
    // Atoms that share several outputs thus enter them in the same order and cannot deadlock on
    // each other.
    explicit CSharedOutputHold(const std::vector<CSPOut*>& outputs)
        : m_outputs(outputs)
    {
        for (CSPOut* output : m_outputs)
            output->Lock();
    }
    // Being a destructor, this also leaves the sections when Step throws.
    ~CSharedOutputHold()
    {
        for (auto it = m_outputs.rbegin(); it != m_outputs.rend(); ++it)
            (*it)->Unlock(false);
    }
    CSharedOutputHold(const CSharedOutputHold&) = delete;
    CSharedOutputHold& operator=(const CSharedOutputHold&) = delete;

private:
    const std::vector<CSPOut*>& m_outputs;
};

int CountNames(const wchar_t* const* names)
{
    int n = 0;
    while (names && names[n])
        ++n;
    return n;
}

// Gives the 1-based port number, or 0 when no name matches; GetInput and GetOutput answer 0 with
// null.
int FindName(const wchar_t* const* names, int count, std::wstring_view name)
{
    for (int i = 0; i < count; ++i)
        if (EqualIdNames(names[i], name))
            return i + 1;
    return 0;
}

} // namespace

CSPAtom::~CSPAtom() = default;

bool CSPAtom::Start()
{
    if (m_state == ATOM_READY)
        m_state = ATOM_RUNNING;
    return m_state == ATOM_RUNNING;
}

bool CSPAtom::Stop()
{
    if (m_state == ATOM_RUNNING)
        m_state = ATOM_READY;
    return m_state == ATOM_READY || m_state == ATOM_FINISHED;
}

// ---------------------------------------------------------------------------------------
// Ports

bool CSPAtom::InitPorts(
    int inputs, const wchar_t* const* inputNames, int outputs, const wchar_t* const* outputNames)
{
    inputs = inputs < 1 ? 0 : inputs;
    outputs = outputs < 1 ? 0 : outputs;
    // An atom without ports is accepted only while still Invalid, as a freshly made one is; a
    // later call that would leave it with none is refused.
    if (m_state != ATOM_INVALID && inputs == 0 && outputs == 0) {
        ReportErrorAt(L"atom has neither inputs nor outputs", kAtomSource, __LINE__);
        return false;
    }
    // The element type is taken from the unique_ptr passed in. The trailing parentheses
    // value-initialise the array, so the value pointers start as null.
    const auto allocate = [this](auto& target, int count, const wchar_t* text, int line) {
        try {
            target.reset(count > 0 ? new
                    typename std::remove_reference_t<decltype(target)>::element_type[count]()
                                   : nullptr);
            return true;
        } catch (const std::bad_alloc&) {
            ReportErrorAt(text, kAtomSource, line);
            return false;
        }
    };
    if (!allocate(m_pInputs, inputs, L"short on storage when allocating input (CSPIn)", __LINE__)
        || !allocate(
            m_ppInputValues, inputs, L"short on storage when allocating input data (CSPData)", __LINE__)
        || !allocate(m_pOutputs, outputs, L"short on storage when allocating output (CSPOut)", __LINE__)
        || !allocate(
            m_ppOutputValues, outputs, L"short on storage when allocating output data (CSPData)", __LINE__))
        return false;
    // The counts are set only after all four arrays exist. When an allocation fails on a fresh
    // atom they stay 0, so the look-ups never index a missing array.
    m_nInputs = inputs;
    m_ppInputNames = inputNames;
    m_nOutputs = outputs;
    m_ppOutputNames = outputNames;
    m_state = ATOM_CREATED;
    return true;
}

bool CSPAtom::InitPorts(const SAtomPorts& ports)
{
    if (!InitPorts(CountNames(ports.inputs), ports.inputs, CountNames(ports.outputs), ports.outputs))
        return false;
    m_step = ports.step;
    m_signature = ports.signature;
    return true;
}

CSPIn* CSPAtom::GetInput(int i) const
{
    return i >= 1 && i <= m_nInputs ? &m_pInputs[i - 1] : nullptr;
}

CSPOut* CSPAtom::GetOutput(int i) const
{
    return i >= 1 && i <= m_nOutputs ? &m_pOutputs[i - 1] : nullptr;
}

const wchar_t* CSPAtom::GetInputName(int i) const
{
    return i >= 1 && i <= m_nInputs ? m_ppInputNames[i - 1] : nullptr;
}

const wchar_t* CSPAtom::GetOutputName(int i) const
{
    return i >= 1 && i <= m_nOutputs ? m_ppOutputNames[i - 1] : nullptr;
}

int CSPAtom::FindInput(std::wstring_view name) const
{
    return FindName(m_ppInputNames, m_nInputs, name);
}

int CSPAtom::FindOutput(std::wstring_view name) const
{
    return FindName(m_ppOutputNames, m_nOutputs, name);
}

CSPUnit* CSPAtom::SetOwner(CSPUnit* owner)
{
    CSPUnit* previous = m_pOwner;
    m_pOwner = owner;
    return previous;
}

void CSPAtom::SetSharedPorts(std::vector<CSPIn*> inputs, std::vector<CSPOut*> outputs)
{
    // Sorting puts duplicates side by side, which std::unique needs. Without their removal, an
    // output listed twice would have its section entered twice in one step. std::less is used
    // because a plain < between unrelated pointers has no guaranteed order.
    std::sort(outputs.begin(), outputs.end(), std::less<const CSPOut*>());
    outputs.erase(std::unique(outputs.begin(), outputs.end()), outputs.end());
    m_sharedInputs = std::move(inputs);
    m_sharedOutputs = std::move(outputs);
}

void CSPAtom::TakeSharedInputs()
{
    for (CSPIn* input : m_sharedInputs)
        input->TakeSourceCopy();
}

const CSPData* CSPAtom::InputData(int i) const
{
    CSPIn* input = GetInput(i);
    return input ? input->GetData() : nullptr;
}

bool CSPAtom::IsOutputRead(int i) const
{
    const CSPOut* output = GetOutput(i);
    if (!output)
        return false;
    // Without an owner to ask, the output counts as read, so its work is not skipped.
    return output->CountConsumers(false) > 0 || !m_pOwner || m_pOwner->IsOutputReadOutside(output);
}

// ---------------------------------------------------------------------------------------
// The step protocol

bool CSPAtom::Evaluate()
{
    // The hand-over of FetchData and ReleaseData, written out: this runs for every atom in
    // every step. The ports and their counts are held in locals, so that the stores into the
    // value arrays need not make every turn load them anew.
    if (m_state != ATOM_RUNNING)
        return m_state == ATOM_FETCHED || m_state == ATOM_LOCKED;
    // Must come before the fetch, so that the values read below are the copies taken for this
    // step.
    if (!m_sharedInputs.empty())
        TakeSharedInputs();
    const SStepPorts step = m_step;
    const CSPData** inputs = m_ppInputValues.get();
    CSPData** outputs = m_ppOutputValues.get();
    const int inputCount = m_nInputs;
    const int outputCount = m_nOutputs;
    // A group that is not fetched keeps its array as it was, yet the span passed to Step still has
    // the full port count. Step must therefore not take its size as a sign that values are there.
    if (step.fetchInputs) {
        CSPIn* ports = m_pInputs.get();
        for (int i = 0; i < inputCount; ++i) {
            const CSPData* value = ports[i].GetData();
            inputs[i] = value;
            if (!value) {
                // Gives up before any output is waited for. Start, Stop and EndStep all leave
                // Failed unchanged, so the atom does not run again through them.
                m_state = ATOM_FAILED;
                return false;
            }
        }
    }
    if (step.fetchOutputs) {
        CSPOut* ports = m_pOutputs.get();
        for (int i = 0; i < outputCount; ++i)
            outputs[i] = ports[i].WaitToWrite();
    }
    // Set before Step and kept after it: a second Evaluate before EndStep finds Locked and returns
    // true without doing the work twice.
    m_state = ATOM_LOCKED;
    EStep done = EStep::Done;
    if (m_sharedOutputs.empty()) {
        done = Step(InputSpan(inputs, static_cast<std::size_t>(inputCount)),
            OutputSpan(outputs, static_cast<std::size_t>(outputCount)));
    } else {
        // The sections are held around Step alone. The waits for other readers are already over,
        // and the block ends before the ports are released, so a script is kept out no longer than
        // the work itself takes.
        const CSharedOutputHold hold(m_sharedOutputs);
        done = Step(InputSpan(inputs, static_cast<std::size_t>(inputCount)),
            OutputSpan(outputs, static_cast<std::size_t>(outputCount)));
    }
    // Also reached after a reported failure, since AbortStep gives Done; the producers are not
    // left waiting for this reader.
    if (step.releaseInputs) {
        CSPIn* ports = m_pInputs.get();
        for (int i = 0; i < inputCount; ++i)
            ports[i].ReleaseData();
    }
    if (step.releaseOutputs && done != EStep::KeepOutputs) {
        CSPOut* ports = m_pOutputs.get();
        for (int i = 0; i < outputCount; ++i)
            ports[i].Release();
    }
    // Last returns true, and the next Evaluate finds Finished and returns false. Stop returns
    // false but leaves Locked, so EndStep and then the atom's Stop can bring it back to Ready; End
    // finishes it for good.
    switch (done) {
    case EStep::Done:
    case EStep::KeepOutputs:
        return true;
    case EStep::Last:
        m_state = ATOM_FINISHED;
        return true;
    case EStep::Stop:
        return false;
    case EStep::End:
        m_state = ATOM_FINISHED;
        return false;
    }
    return true;
}

// A false result has two meanings, so callers must look at ok as well: true means the values were
// fetched already, false that there are none to work with.
bool CSPAtom::FetchData(bool& ok, const CSPData** inputs, CSPData** outputs, bool lock)
{
    switch (m_state) {
    case ATOM_FETCHED:
    case ATOM_LOCKED:
        ok = true;
        return false;
    case ATOM_RUNNING:
        break;
    default:
        ok = false;
        return false;
    }
    ok = true;
    // The ports and their counts in locals: the stores into the arrays could otherwise alias
    // them and make every turn load them anew.
    if (inputs) {
        CSPIn* ports = m_pInputs.get();
        const int count = m_nInputs;
        for (int i = 0; i < count; ++i) {
            const CSPData* value = ports[i].GetData();
            inputs[i] = value;
            if (!value) {
                ok = false;
                break;
            }
        }
    }
    // The outputs are waited for only when no input was null, so a failing atom does not block on
    // its readers.
    if (ok && outputs) {
        CSPOut* ports = m_pOutputs.get();
        const int count = m_nOutputs;
        for (int i = 0; i < count; ++i)
            outputs[i] = ports[i].WaitToWrite();
    }
    m_state = !ok ? ATOM_FAILED : lock ? ATOM_LOCKED : ATOM_FETCHED;
    return ok;
}

bool CSPAtom::ReleaseData(bool releaseInputs, bool releaseOutputs)
{
    // The state stays Locked afterwards; EndStep, not this call, closes the step.
    if (m_state != ATOM_LOCKED)
        return false;
    if (releaseInputs) {
        CSPIn* ports = m_pInputs.get();
        const int count = m_nInputs;
        for (int i = 0; i < count; ++i)
            ports[i].ReleaseData();
    }
    if (releaseOutputs) {
        CSPOut* ports = m_pOutputs.get();
        const int count = m_nOutputs;
        for (int i = 0; i < count; ++i)
            ports[i].Release();
    }
    return true;
}

bool CSPAtom::EndStep()
{
    // Finished is left alone, so an atom that gave its last value does not return to Running.
    if (m_state == ATOM_LOCKED)
        m_state = ATOM_RUNNING;
    return m_state == ATOM_RUNNING || m_state == ATOM_FINISHED;
}

// ---------------------------------------------------------------------------------------
// Error reports

int CSPAtom::ReportErrorW(std::wstring_view text, bool replace)
{
    if (m_pOwner)
        m_pOwner->SetErrorW(text, replace);
    return 0;
}

int CSPAtom::ReportErrorAt(std::wstring_view text, const wchar_t* file, int line, bool replace)
{
    if (!m_pOwner)
        return 0;
    return ReportErrorW(
        FormatW(L"%.*s - %s(%d)", static_cast<int>(text.size()), text.data(), file, line), replace);
}

int CSPAtom::ReportErrorFmt(bool replace, const wchar_t* format, ...)
{
    // Leaves before the arguments are touched, as the text would be dropped anyway.
    if (!m_pOwner)
        return 0;
    va_list args;
    va_start(args, format);
    std::wstring text = FormatWV(format, args);
    va_end(args);
    return ReportErrorW(text, replace);
}

} // namespace qor
