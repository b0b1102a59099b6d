// The step-gate and message atoms:
//
//   NSEND    N, X0 .. X9 -> Y0 .. Y9   copies every numeric Xi to Yi in every N-th step
//   NPOST    TABLE, N, X0 .. X9        every N-th step writes the columns of the numeric
//                                      inputs into fields 0, 1, ... of a table and posts
//                                      "NPOST <table>" to the shell
//   TRIGGER  X, Xon, Xoff, NX, Todo, Text -> Stat, Pos, Num
//            a threshold detector with hysteresis: NX steps above Xon switch it on (posting
//            "<Text>: ON <step> <count>" and/or stopping the run), NX steps below Xoff off
//            (posting "<Text>: OFF <step> <count>")
#include <array>
#include <string>

#include "platform/WideFormat.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPUnit.h"
#include "zelatom/AtomItems.h"
#include "zelatom/AtomValues.h"

namespace qor {

namespace {

constexpr const wchar_t* kDataIOSource = L"lib_spatomDataIO";
constexpr int kValues = 10;

// The shape a numeric value had at preparation, to refuse a step whose value changed it.
struct SShape {
    int type = SPDATA_EMPTY;
    int rows = 0;
    int cols = 0;

    // A missing or non-numeric value gives the empty shape, which the atoms below take as the mark
    // of an unused input.
    static SShape Of(const CSPData* value)
    {
        const qorNumber* n = value ? value->GetNumeric() : nullptr;
        return n ? SShape { value->GetType(), n->GetRows(), n->GetCols() } : SShape {};
    }
    bool Matches(const CSPData* value) const
    {
        const SShape now = Of(value);
        return now.type == type && now.rows == rows && now.cols == cols;
    }
};

// The period of the N input: truncated, a negative one counts as 0.
int Period(const CSPData* n)
{
    // 2.9 gives 2 and -3 gives 0. The callers treat 0 as "no step fires" and must test for it
    // before taking a remainder.
    const int period = static_cast<int>(NumberOr(n, 0));
    return period < 0 ? 0 : period;
}

constexpr const wchar_t* kNSendInputs[]
    = { L"N", L"X0", L"X1", L"X2", L"X3", L"X4", L"X5", L"X6", L"X7", L"X8", L"X9", nullptr };
constexpr const wchar_t* kNSendOutputs[]
    = { L"Y0", L"Y1", L"Y2", L"Y3", L"Y4", L"Y5", L"Y6", L"Y7", L"Y8", L"Y9", nullptr };

class CSPAtomIONSEND final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kNSendInputs, kNSendOutputs };

    bool SecondPass() override
    {
        // Only the type of N is fixed here; its value is read again in each step.
        if (TypeOf(InputData(1)) != SPDATA_NUMBER)
            return FailAt(L"bad first input - expecting a number", kDataIOSource, __LINE__);
        m_nStep = 0;
        bool any = false;
        for (int i = 0; i < kValues; ++i) {
            // InputData and GetOutput count from 1, with N in first place, so X0 is input 2 and Y0
            // is output 1. The spans given to Step count from 0.
            const CSPData* x = InputData(2 + i);
            m_shapes[i] = SShape::Of(x);
            if (m_shapes[i].type == SPDATA_EMPTY)
                continue;
            // Gives Yi the numeric value Xi has now, and with it the shape that Step later copies
            // into.
            if (GetOutput(1 + i)->WaitForConsumers()->SetNumeric(x->GetNumeric()) == SPDATA_EMPTY)
                return Fail(FormatW(L"failed to create %d. output", i + 1));
            any = true;
        }
        if (!any)
            return FailAt(
                L"failed due to n being equal to zero - no numeric input to send", kDataIOSource, __LINE__);
        return true;
    }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        const int n = Period(in[0]);
        // The step count starts at 0, so the first step sends: N = 3 fires at steps 0, 3 and 6.
        // Testing n > 0 first keeps the remainder from dividing by zero.
        const bool send = n > 0 && m_nStep % n == 0;
        // Counted before the early return, so that skipped steps also move the period on.
        ++m_nStep;
        if (!send)
            return EStep::KeepOutputs;
        for (int i = 0; i < kValues; ++i) {
            const CSPData* x = in[1 + i];
            if (m_shapes[i].type == SPDATA_EMPTY)
                continue;
            // Yi was shaped from the value seen at preparation, so the shapes are compared before
            // anything is copied into it.
            if (!m_shapes[i].Matches(x)) {
                ReportErrorFmt(false, L"atom NSEND, input X%d changed its type or size since preparation", i);
                return EStep::KeepOutputs;
            }
            qorNumber* y = out[i]->GetNumeric();
            if (y)
                y->Copy(*x->GetNumeric());
        }
        return EStep::Done;
    }

private:
    int m_nStep = 0;
    std::array<SShape, kValues> m_shapes {};
};

constexpr const wchar_t* kNPostInputs[]
    = { L"TABLE", L"N", L"X0", L"X1", L"X2", L"X3", L"X4", L"X5", L"X6", L"X7", L"X8", L"X9", nullptr };
constexpr const wchar_t* kNoOutputs[] = { nullptr };

class CSPAtomIONPOST final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kNPostInputs, kNoOutputs };

    bool SecondPass() override
    {
        // The name must lead to a table before its text is used for the message below.
        const CSPData* name = InputData(1);
        CShellTable* table = FindTable(GetOwner(), name);
        if (!table)
            return FailAt(L"bad first input - table item expected", kDataIOSource, __LINE__);
        if (TypeOf(InputData(2)) != SPDATA_NUMBER)
            return FailAt(L"bad second input - number expected", kDataIOSource, __LINE__);
        // Built once here, as the table's name does not change while the atom runs.
        m_text = FormatW(L"NPOST %s", name->GetString());
        int columns = 0;
        m_nRows = -1;
        for (int i = 0; i < kValues; ++i) {
            m_shapes[i] = SShape::Of(InputData(3 + i));
            if (m_shapes[i].type == SPDATA_EMPTY)
                continue;
            // The numeric inputs share one row count, because their columns are written side by
            // side into the same entries; -1 means that none has been seen yet. A 5 x 2 and a 5 x
            // 1 input give 5 rows and 3 columns, for fields 0 to 2.
            if (m_nRows >= 0 && m_shapes[i].rows != m_nRows)
                return FailAt(L"mismatch between rows of inItem and value of nRow", kDataIOSource, __LINE__);
            m_nRows = m_shapes[i].rows;
            columns += m_shapes[i].cols;
        }
        // Checking the whole field range now lets Step write its columns without looking at the
        // layout again.
        if (columns == 0 || !table->AreNumericFields(0, columns))
            return FailAt(L"encountering a bad table layout afaik", kDataIOSource, __LINE__);
        m_nStep = 0;
        // The share is kept beside the raw pointer, which the steps go on using after this method
        // has returned.
        m_share = ShareItem(table);
        m_pTable = table;
        return true;
    }

    EStep Step(InputSpan in, OutputSpan) override
    {
        const int n = Period(in[1]);
        const bool post = n > 0 && m_nStep % n == 0;
        ++m_nStep;
        if (!post)
            return EStep::KeepOutputs;
        // Skips TABLE and N, so x[i] is Xi and lines up with m_shapes[i].
        const CSPData* const* x = m_ppInputValues.get() + 2;
        // Goes through all the inputs before the table is locked, so a changed shape leaves the
        // table as it was instead of half written.
        for (int i = 0; i < kValues; ++i) {
            if (m_shapes[i].type != SPDATA_EMPTY && !m_shapes[i].Matches(x[i])) {
                ReportErrorFmt(false, L"atom NPOST, input X%d changed its type or size since preparation", i);
                return EStep::KeepOutputs;
            }
        }
        {
            // Growing the table and filling it happen under one lock, so that the entry count read
            // here still holds for the writes. The block ends before the message is posted.
            CShellTableLock lock(*m_pTable);
            // The table only grows: 5 rows against 3 entries append 2, while 8 entries give -3 and
            // append none. Entries past m_nRows keep their contents.
            const int missing = m_nRows - m_pTable->GetNumEntries();
            int first = -1;
            if (missing > 0 && !m_pTable->AppendEntries(&first, missing))
                return AbortStepAt(L"short on storage", kDataIOSource, __LINE__);
            // Runs on across the inputs in the order used at preparation, one field per column,
            // without gaps for unused inputs.
            int field = 0;
            for (int i = 0; i < kValues; ++i) {
                if (m_shapes[i].type == SPDATA_EMPTY)
                    continue;
                const qorNumber* value = x[i]->GetNumeric();
                for (int c = 0; c < m_shapes[i].cols; ++c)
                    m_pTable->setCol(field++, value->GetColumnData(c), m_nRows);
            }
        }
        // Posted after the columns are written, so whoever reacts to the message finds the new
        // data.
        if (GetOwner())
            GetOwner()->PostText(m_text);
        return EStep::Done;
    }

private:
    CShellTable* m_pTable = nullptr;
    CItemShare m_share;
    std::wstring m_text;
    // Row count common to the numeric inputs, set at preparation; each step writes this many
    // entries from entry 0.
    int m_nRows = 0;
    int m_nStep = 0;
    std::array<SShape, kValues> m_shapes {};
};

constexpr const wchar_t* kTriggerInputs[] = { L"X", L"Xon", L"Xoff", L"NX", L"Todo", L"Text", nullptr };
constexpr const wchar_t* kTriggerOutputs[] = { L"Stat", L"Pos", L"Num", nullptr };
constexpr const wchar_t* kTodo[] = { L"msg", L"stop", L"both", nullptr };
// The order must match kTodo, since the keyword's position is what ends up in m_nTodo.
enum { TODO_MSG, TODO_STOP, TODO_BOTH };

// A two-state detector in which one run counter serves both directions. With NX = 3, Xon = 5 and
// Xoff = 2, the inputs 6, 6, 6, 1, 1, 1 switch it on at step 2 and off at step 5; values from 2 to
// 5 leave either state as it is and restart the count.
class CSPAtomIOTRIGGER final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kTriggerInputs, kTriggerOutputs };

    bool SecondPass() override
    {
        for (int i = 1; i <= 3; ++i) {
            if (TypeOf(InputData(i)) != SPDATA_NUMBER)
                return Fail(L"inputs \"X\", \"Xon\" and \"Xoff\" must be numbers");
        }
        // Read once, so NX stays fixed for the run, whereas Xon and Xoff are read again in each
        // step.
        if (!GetInput(4)->GetIntParam(m_nRequired, 1) || m_nRequired < 1)
            return Fail(L"input \"NX\" must be a number and greater than 0");
        if (!GetInput(5)->GetKeywordParam(m_nTodo, kTodo, TODO_MSG))
            return Fail(L"input \"Todo\" must be a number (0..2) or a string ('msg', 'stop' or 'both')");
        const CSPData* text = InputData(6);
        m_text = TypeOf(text) == SPDATA_STRING ? text->GetString() : L"TRIGGER";
        for (int i = 1; i <= 3; ++i) {
            if (!PrepareNumberOutput(*this, i, 0))
                return Fail(L"create output \"Stat\", \"Pos\" or \"Num\" failed - short on memory");
        }
        m_bOn = false;
        m_nRun = m_nStep = m_nCount = 0;
        return true;
    }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        const double x = NumberOr(in[0], 0);
        if (!m_bOn) {
            // The steps must be consecutive: one value at or below Xon sets the run back to 0.
            m_nRun = x > NumberOr(in[1], 0) ? m_nRun + 1 : 0;
            if (m_nRun >= m_nRequired) {
                // Raised before the message goes out, so the first ON reports 1 and its OFF
                // reports the same number.
                ++m_nCount;
                m_bOn = true;
                if (m_nTodo != TODO_STOP)
                    Post(L"%s: ON %d %d");
                if (m_nTodo != TODO_MSG && GetOwner())
                    GetOwner()->RequestStop();
                // The counter now serves the opposite direction and must start from 0.
                m_nRun = 0;
            }
        } else {
            m_nRun = x < NumberOr(in[2], 0) ? m_nRun + 1 : 0;
            if (m_nRun >= m_nRequired) {
                m_bOn = false;
                Post(L"%s: OFF %d %d");
                m_nRun = 0;
            }
        }
        out[0]->UpdateNumber(m_bOn ? 1 : 0);
        // The zero-based number of the current step, not of the last switch, hence the increment
        // only afterwards.
        out[1]->UpdateNumber(m_nStep);
        out[2]->UpdateNumber(m_nCount);
        ++m_nStep;
        return EStep::Done;
    }

private:
    // The format must take a wide string and two integers, in the order text, step, count.
    void Post(const wchar_t* format)
    {
        if (GetOwner())
            GetOwner()->PostText(FormatW(format, m_text.c_str(), m_nStep, m_nCount));
    }

    int m_nRequired = 1; // NX
    int m_nTodo = TODO_MSG;
    std::wstring m_text;
    bool m_bOn = false;
    int m_nRun = 0; // k
    int m_nStep = 0; // p
    int m_nCount = 0; // m
};

} // namespace

// The atom classes are local to this file, so these factories are the way to reach them from
// outside.
std::unique_ptr<CSPAtom> MakeNSendPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomIONSEND>();
}

std::unique_ptr<CSPAtom> MakeNPostPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomIONPOST>();
}

std::unique_ptr<CSPAtom> MakeTriggerPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomIOTRIGGER>();
}

} // namespace qor
