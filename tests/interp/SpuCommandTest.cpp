/*
 * Runs command lines against a shell that holds one recording unit named s, and checks the
 * results, the control requests that reached the unit and when it is deleted. Each SSpuWorld
 * builds the unit and hands it to the shell. The test and the unit share one SUnitRecord: the test
 * sets the unit's answers there before a command and reads what arrived there afterwards. The last
 * tests of each group look up the unit's output as a port and read its attributes and description.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/shell/ShellMessages.h"
#include "runtime/spu/SPOut.h"
#include "runtime/spu/SPUnit.h"
#include "tests/support/ShellFixture.h"

namespace qor::test {
namespace {

// A unit that records its control requests and answers as told. The shell's item list owns
// it; the test keeps what it saw in a record that outlives it.
struct SUnitRecord {
    struct SRequest {
        std::uint32_t message;
        int steps;
        int presetCode;
        bool operator==(const SRequest&) const = default;
    };
    std::vector<SRequest> requests;
    // Control returns this value; only with false does leftCode come into play.
    bool accept = true;
    int leftCode = 0; // the code a refused request leaves (0: the caller's preset)
    // GetState returns this whatever its argument. DELETE refuses the item at the initial 1 and
    // takes it at SPU_STATE_EXIT.
    int state = 1;
    // Written by the unit's destructor, so it tells a deleted unit from one that merely left the
    // item list.
    bool destroyed = false;
};

class CRecordingUnit final : public CSPUnit {
public:
    explicit CRecordingUnit(SUnitRecord& record)
        : m_record(record)
    {
    }
    ~CRecordingUnit() override { m_record.destroyed = true; }

    // The code is recorded as it came in, before it may be replaced. With accept false and
    // leftCode 405, presetCode still reads 319 while the caller gets 405.
    bool Control(CShell*, std::uint32_t message, int& code, int steps) override
    {
        m_record.requests.push_back({ message, steps, code });
        if (!m_record.accept && m_record.leftCode != 0)
            code = m_record.leftCode;
        return m_record.accept;
    }
    int GetState(bool) override { return m_record.state; }
    // Output numbers start at 1 here and 0 means not found, which GetOutput turns into a null
    // pointer.
    int FindOutputIndex(std::wstring_view name) const override { return name == L"out" ? 1 : 0; }
    CSPOut* GetOutput(int index) const override { return index == 1 ? &m_output : nullptr; }
    void GetStateName(std::wstring& name) const override { name = L"RUN"; }
    int GetStepCount(int) const override { return 0; }
    const CSPUnitCode* GetDefinition() const override { return nullptr; }
    int GetOutputCount() const override { return 1; }
    bool GetOutputName(int n, std::wstring& name) const override
    {
        name = L"out";
        return n == 1;
    }
    int GetInputCount() const override { return 0; }
    bool GetInputName(int, std::wstring&) const override { return false; }
    bool IsStopRequested() const override { return false; }
    bool IsFreeRunning() const override { return false; }
    bool HasLastError() const override { return false; }
    bool GetLastError(std::wstring&) const override { return false; }
    bool HasThread() const override { return true; }

    // Mutable because the const GetOutput hands out a pointer to non-const; the port test compares
    // this address.
    mutable CSPOut m_output;

private:
    SUnitRecord& m_record;
};

struct SSpuWorld : SInterpreterWorld {
    // Members of this struct die before those of its base. Without the reset of env in the
    // destructor, the unit's destructor would write to a record that is already gone.
    SUnitRecord record;
    CRecordingUnit* unit = nullptr;

    // AddItem passes ownership to the shell, so unit is a borrowed pointer that is invalid once
    // DELETE s has succeeded.
    SSpuWorld()
    {
        unit = new CRecordingUnit(record);
        shell->AddItem(L"s", unit, MakeItemWord(ITEM_SPU, 0));
    }
    // The shell, which deletes the unit, goes before the record.
    ~SSpuWorld() { env.reset(); }
};

using SRequest = SUnitRecord::SRequest;

// RUN, EXIT and STOP are taken in either case, in full or as their first letter, but not with
// letters added. The operand is evaluated, so 2*3 arrives as 6, and a missing one arrives as 0.
// Code 65 is for the word and 66 for the operand.
TEST(SpuCommandTest, SubCommandsAndStepCounts)
{
    struct Case {
        const wchar_t* line;
        const wchar_t* rc;
        std::vector<SRequest> sent; // preset code 319 on every request
    };
    const Case cases[] = {
        { L"s RUN", L"0", { { UWM_UNIT_RUN, 0, 319 } } },
        { L"s R 5", L"0", { { UWM_UNIT_RUN, 5, 319 } } },
        { L"s run 2*3", L"0", { { UWM_UNIT_RUN, 6, 319 } } },
        { L"s RUN -1", L"0", { { UWM_UNIT_RUN, -1, 319 } } },
        { L"s E", L"0", { { UWM_UNIT_EXIT, 0, 319 } } },
        { L"s exit 4", L"0", { { UWM_UNIT_EXIT, 4, 319 } } },
        { L"s S", L"0", { { UWM_UNIT_STOP, 0, 319 } } },
        { L"s STOP /X", L"0", { { UWM_UNIT_STOP, 0, 319 } } }, // options are ignored
        // Nothing is sent for a bad word.
        { L"s RUNNING", L"65", {} },
        { L"s *", L"65", {} },
        { L"s X", L"65", {} },
        { L"s RUN x", L"66", {} },
        { L"s RUN 2.5", L"66", {} },
    };
    for (const Case& c : cases) {
        SSpuWorld w;
        EXPECT_EQ(w.Run(c.line), c.rc) << c.line;
        EXPECT_EQ(w.record.requests, c.sent) << c.line;
    }
}

// The result is whatever the code variable holds after Control returned false: 319 if the unit
// left it alone, otherwise the unit's own code. The single request shows that a refusal is not
// retried.
TEST(SpuCommandTest, RefusedRequestsGiveTheUnitsCode)
{
    struct Case {
        int leftCode;
        const wchar_t* rc;
    };
    const Case cases[] = {
        { 0, L"319" }, // a failed post leaves the preset
        { 405, L"405" },
        { 406, L"406" },
        { 407, L"407" },
        { 408, L"408" },
    };
    for (const Case& c : cases) {
        SSpuWorld w;
        w.record.accept = false;
        w.record.leftCode = c.leftCode;
        EXPECT_EQ(w.Run(L"s RUN 3"), c.rc) << c.leftCode;
        EXPECT_EQ(w.record.requests.size(), 1u);
    }
}

// Without a sub-command the name is an ordinary expression, so x receives the text s and the unit
// hears nothing.
TEST(SpuCommandTest, NameAloneIsTheResult)
{
    SSpuWorld w;
    EXPECT_EQ(w.Run(L"x := s"), L"0");
    EXPECT_EQ(w.Var(L"x"), L"s");
    EXPECT_TRUE(w.record.requests.empty());
}

// An item name that does not exist, before or after s, does not change the outcome while the unit
// is still in state 1.
TEST(SpuCommandTest, DeleteWaitsForTheUnitToEnd)
{
    SSpuWorld w;
    // The refusal has no soft variant: with S it stays the error 344.
    for (const wchar_t* line :
        { L"DELETE s", L"DELETE s /S", L"DELETE nosuch s /?", L"DELETE s nosuch /S" }) {
        const auto outcome = w.Command(line);
        EXPECT_EQ(outcome.code, 344) << line;
        EXPECT_EQ(outcome.result, L"344") << line;
    }
    EXPECT_FALSE(w.record.destroyed);
    EXPECT_NE(w.Item(L"s"), nullptr);
    w.record.state = SPU_STATE_EXIT;
    EXPECT_EQ(w.Command(L"DELETE s").code, 0);
    // Read from the record and not through w.unit, which no longer points to an object.
    EXPECT_TRUE(w.record.destroyed);
    EXPECT_EQ(w.Item(L"s"), nullptr);
}

// A value answers with its own port whatever follows the dot, a table with none. The kind is
// reported even when no port is found, and is 0 if the item does not exist.
TEST(SpuCommandTest, RootOutputsAreSynchronisedPorts)
{
    SSpuWorld w;
    ASSERT_EQ(w.Command(L"NEW VALUE v").code, 0);
    ASSERT_EQ(w.Command(L"NEW TABLE t").code, 0);
    struct Case {
        const wchar_t* text;
        CSPOut* port;
        bool synchronized;
        int kind;
    };
    CSPOut* valueOutput = w.shell->GetInputPort(L"v");
    ASSERT_NE(valueOutput, nullptr);
    const Case cases[] = {
        { L"s.out", &w.unit->m_output, true, ITEM_SPU },
        { L"s", nullptr, false, ITEM_SPU },
        { L"s.other", nullptr, false, ITEM_SPU },
        { L"v.whatever", valueOutput, false, ITEM_VALUE },
        { L"t.x", nullptr, false, ITEM_TABLE },
        { L"nosuch.out", nullptr, false, 0 },
        { L".out", nullptr, false, 0 },
    };
    for (const Case& c : cases) {
        // Starting from the opposite of the expected flag makes the check fail if the call leaves
        // it untouched.
        bool synchronized = !c.synchronized;
        int kind = 0;
        EXPECT_EQ(w.shell->GetItemInputPort(c.text, synchronized, &kind), c.port) << c.text;
        EXPECT_EQ(synchronized, c.synchronized) << c.text;
        EXPECT_EQ(kind, c.kind) << c.text;
    }
}

} // namespace
} // namespace qor::test

namespace qor::test {
namespace {

// The answers come from the overrides of CRecordingUnit; CODE is empty because GetDefinition
// returns null. The index after OUTPUTS counts from 0 although GetOutputName counts from 1, so 0
// gives out and 1 gives nothing.
TEST(SpuAttributeTest, AttributesAndDescription)
{
    SSpuWorld world;
    struct Case {
        std::vector<std::wstring> words;
        const wchar_t* text;
    };
    const Case cases[] = {
        { { L"!MODE" }, L"RUN" },
        { { L"!NRUN" }, L"0" },
        { { L"!NOUTPUT" }, L"1" },
        { { L"!OUTPUTS" }, L"out " },
        { { L"!OUTPUTS", L"0" }, L"out" },
        { { L"!OUTPUTS", L"1" }, L"" },
        { { L"!NINPUT" }, L"0" },
        { { L"!INPUTS" }, L"" },
        { { L"!THREAD" }, L"1" },
        { { L"!DONE" }, L"0" },
        { { L"!FAILED" }, L"0" },
        { { L"6" }, L"1" }, // THREAD by its index
        { { L"!CODE" }, L"" },
        { { L"!NOSUCH" }, L"" },
    };
    for (const Case& c : cases) {
        // The old text must be replaced even where the attribute is unknown or has no value.
        std::wstring text = L"stale";
        world.shell->GetItemAttribute(L"s", c.words, text);
        EXPECT_EQ(text, c.text) << std::string(c.words[0].begin(), c.words[0].end());
    }
    std::wstring description;
    world.shell->DescribeItem(*world.shell->FindItemNode(L"s", ITEM_SPU), description);
    EXPECT_EQ(description, L"code=, mode=RUN, step=0, max-step=0, thread=yes, done=no, master=no");
}

} // namespace
} // namespace qor::test
