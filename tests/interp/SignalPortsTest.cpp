/*
 * Signal ports hand values from one CSPOut to a chain of CSPIn inputs, and these tests pin down
 * both ways of doing it. Unsynchronised, a writer locks the output, changes its data and unlocks
 * it; notified writes raise a pending count and post to attached windows and shells. Synchronised,
 * the writer waits until the attached inputs have released the previous value, then writes and
 * releases the next one. The order is connect, attach, then synchronise, because a synchronised
 * output refuses changes to its chain. Queue-backed targets record the posts so that their content
 * and order can be compared, and hand-overs that could block run under a time guard.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/shell/ShellMessages.h"
#include "platform/MessageQueue.h"
#include "runtime/items/ShellValue.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

// A window stand-in: its posts land in a queue; it can be marked as gone.
class CTestWindow final : public CSPInWindow {
public:
    // Detaching in this destructor's body, before the members go, means that anything posted or
    // asked while the inputs leave still finds a live queue and flag, and still reaches the
    // overrides of this class.
    ~CTestWindow() override { DetachBoundInputs(); }
    bool PostInputMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        return queue.Post(message, wParam, lParam);
    }
    // The flag is atomic because a test may release values, and so ask this question, from a
    // producer thread while the window belongs to another.
    bool IsWindowAlive() const override { return alive.load(); }

    MessageQueue queue;
    std::atomic<bool> alive { true };
};

// A target that posts nothing anywhere; for inputs that must only count as attached.
class CNullTarget final : public CSPInTarget {
public:
    // Success is reported although nothing is kept, so a test using this target can check counting
    // and blocking but not messages.
    bool PostInputMessage(std::uint32_t, WPARAM, LPARAM) override { return true; }
};

struct SPosted {
    std::uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
    // Comparing all three fields lets a whole vector of posts be checked at once: number, order
    // and both parameters of the messages.
    bool operator==(const SPosted&) const = default;
};

// googletest picks this operator up to print the elements of a vector that differs; hexadecimal
// suits the pointers carried in the parameters.
std::ostream& operator<<(std::ostream& out, const SPosted& p)
{
    return out << std::hex << "(0x" << p.message << ", 0x" << p.wParam << ", 0x" << p.lParam << ")";
}

// Each message is taken off the queue as it is read, which is what ends the loop. A second call
// therefore returns only what was posted since the first.
std::vector<SPosted> Drain(MessageQueue& queue)
{
    std::vector<SPosted> posted;
    Message msg;
    while (queue.Peek(msg, true))
        posted.push_back({ msg.message, msg.wParam, msg.lParam });
    return posted;
}

WPARAM W(const void* p)
{
    return reinterpret_cast<WPARAM>(p);
}
LPARAM L(const void* p)
{
    return reinterpret_cast<LPARAM>(p);
}

// Works on an unsynchronised output only, since Lock gives null while the output is synchronised.
// The ASSERT leaves just this helper, not the calling test. With notify false the value changes,
// but no message is posted and no pending count rises.
void Write(CSPOut& out, double value, bool notify = true)
{
    CSPData* data = out.Lock();
    ASSERT_NE(data, nullptr);
    data->SetNumber(value);
    EXPECT_TRUE(out.Unlock(notify));
}

// ---------------------------------------------------------------------------------------
// Constants and parameters

TEST(SignalPortsTest, UnconnectedInputsReadTheirConstant)
{
    CSPIn in;
    EXPECT_FALSE(in.IsConnected());
    ASSERT_NE(in.GetData(), nullptr);
    EXPECT_TRUE(in.GetData()->IsEmpty());
    EXPECT_EQ(in.GetDataType(), 0);

    double number = 0;
    int integer = 0;
    // An empty constant makes the Param readers succeed with the default they are given, while
    // plain GetNumber has no default to fall back on and fails.
    EXPECT_TRUE(in.GetNumberParam(number, 2.5));
    EXPECT_EQ(number, 2.5);
    EXPECT_TRUE(in.GetIntParam(integer, 7));
    EXPECT_EQ(integer, 7);
    EXPECT_FALSE(in.GetNumber(number));
    EXPECT_TRUE(in.GetBoolParam(integer, 1));
    EXPECT_EQ(integer, 1);

    // The setters return the type now held: 4 for a number, 2 for a text. Reading -3.75 as an int
    // gives -3, not -4, because the fraction is cut off toward zero.
    EXPECT_EQ(in.SetNumber(-3.75), 4);
    EXPECT_TRUE(in.HasDataType(4));
    EXPECT_TRUE(in.GetNumberParam(number, 2.5));
    EXPECT_EQ(number, -3.75);
    EXPECT_TRUE(in.GetInt(integer));
    EXPECT_EQ(integer, -3);

    EXPECT_EQ(in.SetString(L"text"), 2);
    EXPECT_EQ(std::wstring(in.GetData()->GetString()), L"text");
    // The default replaces only an empty constant. A text of the wrong type is a failed read, so
    // 1.0 is not used here.
    EXPECT_FALSE(in.GetNumberParam(number, 1.0));

    EXPECT_TRUE(in.Disconnect());
    EXPECT_TRUE(in.GetData()->IsEmpty()) << "disconnecting an unconnected input clears its constant";
}

// Without a list the keywords are a no/yes pair with indexes 0 and 1, matched by any beginning in
// either case. Numbers are truncated first, so 1.9 gives 1 and -0.5 gives 0. A number out of range
// still stores its truncated value while the call fails, as with 2, whereas an unknown text stores
// -1.
TEST(SignalPortsTest, GetKeywordWithTheDefaultList)
{
    struct Row {
        const wchar_t* text; // null: use number
        double number;
        int index;
        bool ok;
    };
    const Row rows[] = {
        { L"y", 0, 1, true },
        { L"YE", 0, 1, true },
        { L"yes", 0, 1, true },
        { L"n", 0, 0, true },
        { L"maybe", 0, -1, false },
        { L"", 0, -1, false },
        { nullptr, 1.9, 1, true },
        { nullptr, 2, 2, false },
        { nullptr, -0.5, 0, true },
        { nullptr, -1, -1, false },
    };
    for (const Row& r : rows) {
        CSPIn in;
        if (r.text)
            in.SetString(r.text);
        else
            in.SetNumber(r.number);
        SCOPED_TRACE(r.text ? std::string(r.text, r.text + std::wcslen(r.text)) : std::to_string(r.number));
        // No row expects 99, so a call that left the index untouched would show up as a mismatch.
        int index = 99;
        EXPECT_EQ(in.GetKeyword(index, nullptr), r.ok);
        EXPECT_EQ(index, r.index);
        index = 99;
        // GetBoolParam must agree with GetKeyword on each row: its default of 0 plays no part once
        // the constant holds something.
        EXPECT_EQ(in.GetBoolParam(index, 0), r.ok);
        EXPECT_EQ(index, r.index);
    }
}

TEST(SignalPortsTest, GetKeywordWithOwnListAndOtherTypes)
{
    // The closing null ends the list, as no length is passed along with it.
    const wchar_t* const modes[] = { L"linear", L"log", L"mel", nullptr };
    CSPIn in;
    int index = 99;
    EXPECT_TRUE(in.GetKeywordParam(index, modes, 2));
    EXPECT_EQ(index, 2);
    // "LO" fits only "log", since "linear" continues differently after the first letter; "l" below
    // fits both, and the earlier entry is taken.
    in.SetString(L"LO");
    EXPECT_TRUE(in.GetKeyword(index, modes));
    EXPECT_EQ(index, 1);
    in.SetString(L"l");
    EXPECT_TRUE(in.GetKeyword(index, modes));
    EXPECT_EQ(index, 0) << "the first keyword in list order wins";
    // Three keywords give the indexes 0 to 2, so 3 is just past the end: the call fails but still
    // stores the number.
    in.SetNumber(3);
    EXPECT_FALSE(in.GetKeyword(index, modes));
    EXPECT_EQ(index, 3);

    // A vector is neither a number nor a text here: nothing is stored.
    CSPOut out;
    const double values[] = { 1, 2, 3, 4, 5, 6, 7 };
    CSPData* data = out.Lock();
    data->SetVector(7, values);
    out.Unlock(false);
    ASSERT_TRUE(in.Connect(&out));
    index = 99;
    EXPECT_FALSE(in.GetKeyword(index, modes));
    EXPECT_EQ(index, 99);
    // ... while GetNumber reads a vector as its element count.
    double number = 0;
    EXPECT_TRUE(in.GetNumber(number));
    EXPECT_EQ(number, 7.0);
    // The default of 1 is not used, because a vector counts as a value: its seven elements are
    // read as 7.
    int integer = 0;
    EXPECT_TRUE(in.GetIntParam(integer, 1));
    EXPECT_EQ(integer, 7);
}

// A setting read as an int is the number truncated toward zero while an int holds it; a
// number beyond the int range (-2^31 .. 2^31 - 1) is no setting, never a clamped one.
TEST(SignalPortsTest, IntReadsRefuseNumbersThatNoIntHolds)
{
    struct SCase {
        double number;
        bool read;
        int value;
    };
    // The range applies to the truncated number. 2147483647.75 lies above the largest int but
    // truncates to it and is accepted, while 2147483648.0 is refused. Converting a double that no
    // int can hold is undefined in C++, which is why infinity and NaN have to be caught before the
    // cast. The lowest int is spelled as a subtraction because the literal 2147483648 does not fit
    // an int.
    const SCase cases[] = {
        { 2147483647.0, true, 2147483647 },
        { 2147483647.75, true, 2147483647 },
        { -2147483648.0, true, -2147483647 - 1 },
        { -2147483648.75, true, -2147483647 - 1 },
        { 2147483648.0, false, 0 },
        { -2147483649.0, false, 0 },
        { 3e9, false, 0 },
        { -3e9, false, 0 },
        { std::numeric_limits<double>::infinity(), false, 0 },
        { std::numeric_limits<double>::quiet_NaN(), false, 0 },
    };
    for (const SCase& c : cases) {
        CSPIn in;
        // Storing takes any double, even NaN, and reports a number; the refusal belongs to the int
        // reads alone.
        ASSERT_EQ(in.SetNumber(c.number), 4);
        // The start value 99 differs from the default 7, so a refused read that fell back on the
        // default would be told apart from one that stored nothing.
        int param = 99;
        int plain = 99;
        EXPECT_EQ(in.GetIntParam(param, 7), c.read) << c.number;
        EXPECT_EQ(in.GetInt(plain), c.read) << c.number;
        EXPECT_EQ(param, c.read ? c.value : 99) << c.number << ": a refused read stores nothing";
        EXPECT_EQ(plain, c.read ? c.value : 99) << c.number;
    }
}

// ---------------------------------------------------------------------------------------
// Connections

TEST(SignalPortsTest, ConsumerChainKeepsConnectionOrder)
{
    CSPOut out;
    CSPIn a, b, c;
    ASSERT_TRUE(a.Connect(&out));
    ASSERT_TRUE(b.Connect(&out));
    ASSERT_TRUE(c.Connect(&out));
    EXPECT_EQ(out.GetFirstConsumer(), &a);
    EXPECT_EQ(a.GetNextConsumer(), &b);
    EXPECT_EQ(b.GetNextConsumer(), &c);
    EXPECT_EQ(c.GetNextConsumer(), nullptr);
    // With false the count covers the whole chain, with true just the attached inputs. None is
    // attached here, hence 3 and 0.
    EXPECT_EQ(out.CountConsumers(false), 3);
    EXPECT_EQ(out.CountConsumers(true), 0);

    Write(out, 4.5);
    EXPECT_EQ(b.GetData()->GetNumber(), 4.5) << "a connected input reads its source";

    // Removing the middle input has to join its neighbours, so that a is followed directly by c.
    ASSERT_TRUE(b.Disconnect());
    EXPECT_FALSE(b.IsConnected());
    EXPECT_EQ(a.GetNextConsumer(), &c);
    EXPECT_EQ(out.CountConsumers(false), 2);

    // Connecting elsewhere moves the input; connecting to nothing leaves it unconnected.
    CSPOut other;
    ASSERT_TRUE(a.Connect(&other));
    EXPECT_EQ(out.GetFirstConsumer(), &c);
    EXPECT_EQ(a.GetSource(), &other);
    // A false result does not mean that nothing happened: connecting to null still takes the input
    // out of its old chain.
    EXPECT_FALSE(a.Connect(nullptr));
    EXPECT_FALSE(a.IsConnected());
    EXPECT_EQ(other.CountConsumers(false), 0);

    // An input already connected is not linked a second time.
    EXPECT_FALSE(out.AddConsumer(&c));
    EXPECT_EQ(out.CountConsumers(false), 1);
}

TEST(SignalPortsTest, DestroyingPortsUnlinksThem)
{
    // Declared outside the block to outlive the output. The temporary input is destroyed first and
    // must leave the chain, then the output goes and must clear the survivor's source, or either
    // side would keep a pointer to a dead port.
    CSPIn survivor;
    {
        CSPOut out;
        ASSERT_TRUE(survivor.Connect(&out));
        {
            CSPIn temporary;
            ASSERT_TRUE(temporary.Connect(&out));
            EXPECT_EQ(out.CountConsumers(false), 2);
        }
        EXPECT_EQ(out.CountConsumers(false), 1);
        EXPECT_EQ(out.GetFirstConsumer(), &survivor);
    }
    EXPECT_FALSE(survivor.IsConnected());
}

TEST(SignalPortsTest, SynchronisedSourceRefusesChainChanges)
{
    CSPOut out;
    CNullTarget target;
    CSPIn attached;
    ASSERT_TRUE(attached.Connect(&out));
    // Attaching comes before synchronising because an output without an attached consumer cannot
    // be synchronised.
    ASSERT_TRUE(attached.AttachToSPU(&target));
    ASSERT_TRUE(out.SetSynchronized(true));
    EXPECT_TRUE(out.IsSynchronized());
    EXPECT_TRUE(attached.IsSynchronized());

    // A new consumer is refused and left unconnected with an empty constant.
    CSPIn newcomer;
    // A constant is set first so that finding it empty afterwards proves that the refused Connect
    // cleared it.
    newcomer.SetNumber(3.0);
    EXPECT_FALSE(newcomer.Connect(&out));
    EXPECT_FALSE(newcomer.IsConnected());
    EXPECT_TRUE(newcomer.GetData()->IsEmpty());

    // A consumer of the synchronised output cannot leave it: nothing changes.
    CSPOut other;
    // In contrast to the newcomer, an input already in the chain loses nothing when refused: it
    // keeps its source, and the setters return 0 as they would have to disconnect it first.
    EXPECT_FALSE(attached.Connect(&other));
    EXPECT_FALSE(attached.Disconnect());
    EXPECT_EQ(attached.SetNumber(1.0), 0);
    EXPECT_EQ(attached.SetString(L"x"), 0);
    EXPECT_EQ(attached.GetSource(), &out);
    EXPECT_EQ(out.CountConsumers(false), 1);

    // Locking belongs to the unsynchronised way of writing. In this state the output is written
    // through WaitForConsumers and Release instead.
    EXPECT_EQ(out.Lock(), nullptr);
    EXPECT_FALSE(out.Unlock(true));
    EXPECT_EQ(attached.LockSource(), nullptr);
    // Asking for the state the output already has fails, so each real change reports true exactly
    // once.
    EXPECT_FALSE(out.SetSynchronized(true));

    EXPECT_TRUE(out.SetSynchronized(false));
    EXPECT_FALSE(out.SetSynchronized(false));
    EXPECT_FALSE(attached.IsSynchronized());
    EXPECT_TRUE(attached.Disconnect());
}

// A connected input without a target takes no part in the hand-shake, so there is nobody to wait
// for. The failed call leaves the output in its unsynchronised state, where it can be locked and
// the write raises the pending count to 1.
TEST(SignalPortsTest, SynchronisingWithoutAttachedConsumersFails)
{
    CSPOut out;
    CSPIn plain;
    ASSERT_TRUE(plain.Connect(&out));
    EXPECT_FALSE(out.SetSynchronized(true));
    EXPECT_FALSE(out.IsSynchronized());
    Write(out, 2.0);
    EXPECT_EQ(plain.GetData()->GetNumber(), 2.0);
    EXPECT_EQ(plain.GetPendingCount(), 1);
}

// ---------------------------------------------------------------------------------------
// Attaching

TEST(SignalPortsTest, AttachRefusals)
{
    CSPIn in;
    CNullTarget target;
    EXPECT_FALSE(in.Attach(nullptr, SPIN_TARGET_SPU));
    // Only the known target kinds are accepted; 0 and 4 are none of them.
    EXPECT_FALSE(in.Attach(&target, 0));
    EXPECT_FALSE(in.Attach(&target, 4));
    EXPECT_FALSE(in.Attach(&target, SPIN_TARGET_WINDOW)) << "a window target must be a window";
    EXPECT_FALSE(in.AttachToShell(nullptr));
    EXPECT_FALSE(in.IsAttached());

    ASSERT_TRUE(in.AttachToSPU(&target));
    EXPECT_TRUE(in.IsAttached());
    EXPECT_EQ(in.GetTargetKind(), SPIN_TARGET_SPU);
    CSPInTarget* unit = nullptr;
    EXPECT_TRUE(in.GetTargetSPU(unit));
    EXPECT_EQ(unit, &target);

    CTestWindow window;
    // The refused attachment must not enter the window map either. An entry left there would tie
    // the input to a window that is not its target.
    EXPECT_FALSE(in.AttachToWindow(&window)) << "a second attachment";
    EXPECT_EQ(InputWindowMap().Count(&window), 0u);

    in.Detach();
    EXPECT_FALSE(in.IsAttached());
    // On failure the pointer is set to null instead of keeping the address from the successful
    // call above.
    EXPECT_FALSE(in.GetTargetSPU(unit));
    EXPECT_EQ(unit, nullptr);
    // The same object is attached again under another kind, showing that the kind given at
    // attachment, not the object's class, decides whether GetTargetSPU answers.
    ASSERT_TRUE(in.Attach(&target, SPIN_TARGET_SHELL));
    EXPECT_FALSE(in.GetTargetSPU(unit));
}

TEST(SignalPortsTest, DestroyedWindowDetachesItsInputs)
{
    CSPOut out;
    CSPIn first, second;
    ASSERT_TRUE(first.Connect(&out));
    {
        CTestWindow window;
        ASSERT_TRUE(first.AttachToWindow(&window));
        ASSERT_TRUE(second.AttachToWindow(&window));
        EXPECT_EQ(InputWindowMap().Count(&window), 2u);
        // An input that detaches by itself removes just its own entry, taking the count from 2 to
        // 1, and can be attached to the same window again.
        second.Detach();
        EXPECT_EQ(InputWindowMap().Count(&window), 1u);
        ASSERT_TRUE(second.AttachToWindow(&window));
        window.DetachBoundInputs();
        EXPECT_EQ(InputWindowMap().Count(&window), 0u);
        EXPECT_FALSE(first.IsAttached());
        EXPECT_FALSE(second.IsAttached());
        EXPECT_FALSE(first.IsConnected()) << "detaching disconnects";
        // Attached once more so that the window's destructor has an input left to detach; without
        // this the check after the block would pass trivially.
        ASSERT_TRUE(first.AttachToWindow(&window));
    }
    EXPECT_FALSE(first.IsAttached()) << "the window's destruction detached it";
}

// Here the input dies before its window. Its entry has to go with it, or the window's destructor
// would later reach a destroyed input through the map.
TEST(SignalPortsTest, DestroyedInputLeavesTheWindowMap)
{
    CTestWindow window;
    {
        CSPIn in;
        ASSERT_TRUE(in.AttachToWindow(&window));
        EXPECT_EQ(InputWindowMap().Count(&window), 1u);
    }
    EXPECT_EQ(InputWindowMap().Count(&window), 0u);
}

// ---------------------------------------------------------------------------------------
// Unsynchronised hand-over

TEST(SignalPortsTest, UnsynchronisedWritesNotifyWindowsAndShells)
{
    CSPOut out;
    MessageQueue shellQueue;
    CSPInQueueTarget shellLike(shellQueue);
    MessageQueue spuQueue;
    CSPInQueueTarget spu(spuQueue);
    CTestWindow window;
    // One input for each kind of target and one with none, all on the same output, so a single
    // write shows how the kinds differ.
    CSPIn toShell, toWindow, toSpu, plain;
    for (CSPIn* in : { &toShell, &toWindow, &toSpu, &plain })
        ASSERT_TRUE(in->Connect(&out));
    ASSERT_TRUE(toShell.Attach(&shellLike, SPIN_TARGET_SHELL));
    ASSERT_TRUE(toWindow.AttachToWindow(&window));
    ASSERT_TRUE(toSpu.AttachToSPU(&spu));
    EXPECT_EQ(out.CountConsumers(true), 3);
    EXPECT_EQ(out.CountConsumers(false), 4);

    // Two notified writes and a silent one: two messages and a pending count of 2 are expected
    // below, yet readers find 3.0, because reading gives the current value and not one value for
    // each message.
    Write(out, 1.0);
    Write(out, 2.0);
    Write(out, 3.0, false);

    // A shell finds the input in lParam and a window finds it in wParam. The other parameter is
    // the synchronised flag, 0 here.
    const SPosted toShellData { UWM_INPUT_DATA, 0, L(&toShell) };
    EXPECT_EQ(Drain(shellQueue), (std::vector<SPosted> { toShellData, toShellData }));
    const SPosted toWindowData { UWM_INPUT_DATA, W(&toWindow), 0 };
    EXPECT_EQ(Drain(window.queue), (std::vector<SPosted> { toWindowData, toWindowData }));
    EXPECT_TRUE(Drain(spuQueue).empty()) << "SPU instances get no data notifications";
    // The pending count rises for inputs that receive no message too, which lets an SPU or an
    // unattached reader poll for news.
    for (CSPIn* in : { &toShell, &toWindow, &toSpu, &plain })
        EXPECT_EQ(in->GetPendingCount(), 2);

    const CSPData* value = toShell.LockSource();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetNumber(), 3.0);
    // Unlocking with true marks the writes as seen and resets the count to 0; with false, as for
    // the window's input below, the count of 2 stays.
    toShell.UnlockSource(true);
    EXPECT_EQ(toShell.GetPendingCount(), 0);
    ASSERT_NE(toWindow.LockSource(), nullptr);
    toWindow.UnlockSource(false);
    EXPECT_EQ(toWindow.GetPendingCount(), 2);

    CSPIn unconnected;
    EXPECT_EQ(unconnected.LockSource(), nullptr);
    // Attached inputs read under their target lock, without waiting.
    EXPECT_EQ(toWindow.GetData()->GetNumber(), 3.0);
    EXPECT_TRUE(toWindow.ReleaseData());
    EXPECT_FALSE(plain.ReleaseData()) << "only attached inputs release";

    // Once detached, an input gets nothing more.
    toShell.Detach();
    Write(out, 4.0);
    EXPECT_TRUE(Drain(shellQueue).empty());
}

// A shell target gets the flag as data and the input as the sender: the shell hands the
// message to the VALUE item whose input it is, and the event text names that item.
TEST(SignalPortsTest, ShellTargetGetsInputAsSender)
{
    test::SShellWorld world;
    CShell* shell = world.env->CreateShell(nullptr, nullptr);
    ASSERT_NE(shell, nullptr);
    CSPOut out;
    std::vector<std::wstring> texts;
    double copied = 0;
    ASSERT_TRUE(world.interpreter.RunOnShell(*shell, [&](CShell& s) {
        // The item lives on the stack of this callback while the shell refers to it by address. It
        // therefore has to be taken off the shell's item list before the callback returns.
        CShellValue value(&s, false, kDefaultValueInterval, 0, false);
        CSPIn& in = value.GetInput();
        EXPECT_TRUE(in.Connect(&out));
        EXPECT_EQ(in.GetTargetKind(), SPIN_TARGET_SHELL);
        s.AddItem(L"V#0", &value, MakeItemWord(ITEM_VALUE, 0));
        Write(out, 1.0);
        // The write only posted to the shell. Messages have to be handled until none is left
        // before their events can be counted and taken.
        while (s.WaitMessageCommand(false) != 0) { }
        while (s.GetQueuedEventCount() > 0) {
            s.SetState(SHELL_MSG_POLL);
            // An event must be taken from the queue before #MSG holds its text, so the variable is
            // read once in each pass.
            s.TakeQueuedMessage();
            texts.push_back(s.GetVariable(L"#MSG"));
        }
        // The item passes the input's value on to its own output, which is unsynchronised and so
        // must be locked to be read. Unlocking with false announces nothing, as nothing was
        // changed.
        copied = value.GetOutput().Lock()->GetNumber();
        value.GetOutput().Unlock(false);
        s.GetItems().Remove(s.FindItemNode(L"V#0", ITEM_ANY));
    }));
    EXPECT_EQ(texts, std::vector<std::wstring> { L"VALUE V#0 DATA 0" });
    EXPECT_EQ(copied, 1.0);
}

// ---------------------------------------------------------------------------------------
// Synchronised hand-over

TEST(SignalPortsTest, SynchronisedMessagesPerTargetKind)
{
    // One full synchronised round, from start to end, with a target of each kind. The chain is
    // complete and attached before synchronising starts, since it cannot change afterwards.
    CSPOut out;
    MessageQueue shellQueue, spuQueue;
    CSPInQueueTarget shellLike(shellQueue), spu(spuQueue);
    CTestWindow window;
    CSPIn toShell, toWindow, toSpu, plain;
    for (CSPIn* in : { &toShell, &toWindow, &toSpu, &plain })
        ASSERT_TRUE(in->Connect(&out));
    ASSERT_TRUE(toShell.Attach(&shellLike, SPIN_TARGET_SHELL));
    ASSERT_TRUE(toWindow.AttachToWindow(&window));
    ASSERT_TRUE(toSpu.AttachToSPU(&spu));

    ASSERT_TRUE(out.SetSynchronized(true));
    EXPECT_FALSE(plain.IsSynchronized()) << "unattached inputs are not synchronised";
    // The first write does not wait: beginning counts as released.
    out.WaitForConsumers()->SetNumber(1.0);
    ASSERT_TRUE(out.Release());
    // Each attached input must release the value, otherwise a further write would wait for it. The
    // unattached one is left out because nobody waits for it.
    for (CSPIn* in : { &toShell, &toWindow, &toSpu }) {
        ASSERT_NE(in->GetData(), nullptr);
        EXPECT_EQ(in->GetData()->GetNumber(), 1.0);
        EXPECT_TRUE(in->ReleaseData());
    }
    ASSERT_TRUE(out.SetSynchronized(false));

    // A shell gets a start message with 1, one data message for the value, and an end message with
    // 0; the input is in lParam throughout.
    EXPECT_EQ(Drain(shellQueue),
        (std::vector<SPosted> {
            { UWM_INPUT_TRANSFER, 1, L(&toShell) },
            { UWM_INPUT_DATA, 1, L(&toShell) },
            { UWM_INPUT_TRANSFER, 0, L(&toShell) },
        }));
    // For a window the input is in wParam, and lParam tells start from end: the address of the
    // output when it begins, 0 when it is over.
    EXPECT_EQ(Drain(window.queue),
        (std::vector<SPosted> {
            { UWM_INPUT_TRANSFER, W(&toWindow), L(&out) },
            { UWM_INPUT_DATA, W(&toWindow), 1 },
            { UWM_INPUT_TRANSFER, W(&toWindow), 0 },
        }));
    // SPU instances learn of the start and the end but get no data message; they wait inside
    // GetData instead.
    EXPECT_EQ(Drain(spuQueue),
        (std::vector<SPosted> {
            { UWM_INPUT_TRANSFER, 1, L(&toSpu) },
            { UWM_INPUT_TRANSFER, 0, L(&toSpu) },
        }));
    EXPECT_EQ(plain.GetPendingCount(), 0) << "synchronised releases are not counted";
}

TEST(SignalPortsTest, ProducerWaitsUntilEveryConsumerHasRead)
{
    constexpr int kValues = 200;
    CSPOut out;
    CTestWindow window;
    MessageQueue shellQueue;
    CSPInQueueTarget shellLike(shellQueue);
    // The bystander is connected but not attached and never reads. The producer must run through
    // all values regardless of it.
    CSPIn first, second, bystander;
    ASSERT_TRUE(first.Connect(&out));
    ASSERT_TRUE(second.Connect(&out));
    ASSERT_TRUE(bystander.Connect(&out));
    ASSERT_TRUE(first.AttachToWindow(&window));
    ASSERT_TRUE(second.Attach(&shellLike, SPIN_TARGET_SHELL));
    ASSERT_TRUE(out.SetSynchronized(true));

    // Reads a fixed number of values: GetData waits for the next one, and ReleaseData tells the
    // producer that this input is done with it. Without the release the producer would wait for
    // ever.
    auto consume = [](CSPIn& in, std::vector<double>& seen) {
        for (int i = 0; i < kValues; ++i) {
            const CSPData* data = in.GetData();
            if (!data)
                return;
            // A second read before the release gives the same value again.
            const double value = data->GetNumber();
            EXPECT_EQ(in.GetData()->GetNumber(), value);
            seen.push_back(value);
            in.ReleaseData();
        }
    };
    std::vector<double> seenFirst, seenSecond;
    std::thread a([&] { consume(first, seenFirst); });
    std::thread b([&] { consume(second, seenSecond); });
    const bool produced = test::FinishesOnThread([&] {
        for (int k = 1; k <= kValues; ++k) {
            // WaitForConsumers returns only when both attached inputs have released the previous
            // value, so no value can be overwritten unread.
            out.WaitForConsumers()->SetNumber(k);
            out.Release();
        }
        out.SetSynchronized(false);
    });
    ASSERT_TRUE(produced);
    a.join();
    b.join();

    // Both readers must have seen exactly 1 to 200 in order, which rules out skipped, repeated and
    // swapped values.
    std::vector<double> expected;
    for (int k = 1; k <= kValues; ++k)
        expected.push_back(k);
    EXPECT_EQ(seenFirst, expected);
    EXPECT_EQ(seenSecond, expected);

    int windowData = 0, shellData = 0;
    // Each comparison adds 1 for a matching data message and 0 for anything else, so the start and
    // end messages are not counted.
    for (const SPosted& p : Drain(window.queue))
        windowData += p.message == UWM_INPUT_DATA && p.wParam == W(&first) && p.lParam == 1;
    for (const SPosted& p : Drain(shellQueue))
        shellData += p.message == UWM_INPUT_DATA && p.wParam == 1 && p.lParam == L(&second);
    EXPECT_EQ(windowData, kValues);
    EXPECT_EQ(shellData, kValues);
}

// A producer that waits for a consumer must not wait for ever when that consumer goes.
TEST(SignalPortsTest, DestroyingSynchronisedConsumerReleasesTheProducer)
{
    CSPOut out;
    CNullTarget target;
    // Held by pointer so that it can be destroyed in the middle of the test while the output and
    // the other reader live on.
    auto doomed = std::make_unique<CSPIn>();
    CSPIn reader;
    ASSERT_TRUE(doomed->Connect(&out));
    ASSERT_TRUE(reader.Connect(&out));
    ASSERT_TRUE(doomed->AttachToSPU(&target));
    ASSERT_TRUE(reader.AttachToSPU(&target));
    ASSERT_TRUE(out.SetSynchronized(true));

    out.WaitForConsumers()->SetNumber(1.0);
    out.Release();
    ASSERT_EQ(reader.GetData()->GetNumber(), 1.0);
    reader.ReleaseData();

    // The doomed input never reads value 1, so the next write waits for it until it goes.
    std::atomic<bool> wrote { false };
    std::thread producer([&] {
        out.WaitForConsumers()->SetNumber(2.0);
        wrote.store(true);
        out.Release();
    });
    // The producer may already be waiting or may not have got that far. Either way the destroyed
    // input has to stop counting as a reader still owed.
    doomed.reset();
    ASSERT_TRUE(test::FinishesOnThread([&] { producer.join(); }))
        << "producer still waits for a destroyed input";
    EXPECT_TRUE(wrote.load());
    EXPECT_EQ(out.CountConsumers(false), 1) << "the destroyed input left the chain";
    EXPECT_EQ(out.GetFirstConsumer(), &reader);

    // The remaining input still takes part in full: it has to read and release 2 before the
    // producer can write 3.
    EXPECT_EQ(reader.GetData()->GetNumber(), 2.0);
    reader.ReleaseData();
    EXPECT_TRUE(test::FinishesOnThread([&] {
        out.WaitForConsumers()->SetNumber(3.0);
        out.Release();
    }));
    EXPECT_EQ(reader.GetData()->GetNumber(), 3.0);
    reader.ReleaseData();
    EXPECT_TRUE(test::FinishesOnThread([&] { out.SetSynchronized(false); }));
}

TEST(SignalPortsTest, DetachingSynchronisedConsumerReleasesTheProducer)
{
    CSPOut out;
    MessageQueue queue;
    CSPInQueueTarget target(queue);
    CSPIn in;
    ASSERT_TRUE(in.Connect(&out));
    ASSERT_TRUE(in.AttachToSPU(&target));
    ASSERT_TRUE(out.SetSynchronized(true));
    // This value is never read, so the producer's next write waits on the only attached input
    // until that input detaches.
    out.WaitForConsumers()->SetNumber(1.0);
    out.Release();

    std::thread producer([&] {
        // Two values, so that the detached input is shown to hold up neither the write in progress
        // nor a later one.
        for (double v : { 2.0, 3.0 }) {
            out.WaitForConsumers()->SetNumber(v);
            out.Release();
        }
    });
    in.Detach();
    ASSERT_TRUE(test::FinishesOnThread([&] { producer.join(); }))
        << "producer still waits for a detached input";
    EXPECT_FALSE(in.IsAttached());
    EXPECT_FALSE(in.IsSynchronized());
    EXPECT_TRUE(in.IsConnected()) << "a synchronised source keeps its consumers";
    EXPECT_EQ(in.GetData()->GetNumber(), 3.0) << "no longer waits for values";

    EXPECT_TRUE(test::FinishesOnThread([&] { out.SetSynchronized(false); }));
    EXPECT_TRUE(in.Disconnect());
}

TEST(SignalPortsTest, EndingSynchronisationReleasesABlockedReader)
{
    CSPOut out;
    // Written silently before synchronising starts. It stays in the output but does not count as a
    // released value, so a synchronised reader does not get it yet.
    Write(out, 8.0, false);
    CNullTarget target;
    CSPIn in;
    ASSERT_TRUE(in.Connect(&out));
    ASSERT_TRUE(in.AttachToSPU(&target));
    ASSERT_TRUE(out.SetSynchronized(true));

    // No value has been released yet: the read waits until synchronisation ends.
    std::promise<double> read;
    // Whether the reader blocks first or synchronisation ends first, it must come out with 8.0.
    // The -1.0 stands for a null result and keeps a failure distinguishable.
    std::thread reader([&] {
        const CSPData* data = in.GetData();
        read.set_value(data ? data->GetNumber() : -1.0);
    });
    EXPECT_TRUE(test::FinishesOnThread([&] { out.SetSynchronized(false); }));
    std::future<double> value = read.get_future();
    // Waiting on the future with a limit turns a reader that stays blocked into a failed check,
    // where a plain join would hang.
    ASSERT_EQ(value.wait_for(test::kHangGuard), std::future_status::ready);
    EXPECT_EQ(value.get(), 8.0);
    reader.join();
}

TEST(SignalPortsTest, VanishedWindowDetachesOnRelease)
{
    CSPOut out;
    CTestWindow window;
    CSPIn in;
    ASSERT_TRUE(in.Connect(&out));
    ASSERT_TRUE(in.AttachToWindow(&window));
    ASSERT_TRUE(out.SetSynchronized(true));
    // The window disappears after the start message has been posted, so the loss is first noticed
    // when a value is released.
    window.alive.store(false);

    out.WaitForConsumers()->SetNumber(1.0);
    out.Release();
    EXPECT_FALSE(in.IsAttached());
    EXPECT_EQ(InputWindowMap().Count(&window), 0u);
    // Nobody reads for the vanished window; the producer goes on.
    EXPECT_TRUE(test::FinishesOnThread([&] {
        out.WaitForConsumers()->SetNumber(2.0);
        out.Release();
        out.SetSynchronized(false);
    }));
    const std::vector<SPosted> posted = Drain(window.queue);
    // Just the start message arrived: neither data nor an end message is posted to a window that
    // is gone. The size is asserted first because the next line indexes the vector.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], (SPosted { UWM_INPUT_TRANSFER, W(&in), L(&out) }));
}

TEST(SignalPortsTest, DestroyingSynchronisedOutputEndsSynchronisation)
{
    MessageQueue queue;
    CSPInQueueTarget target(queue);
    CSPIn in;
    {
        // The inner block destroys the output while it is synchronised. The end message must still
        // be posted, and the input must be left without a source.
        CSPOut out;
        ASSERT_TRUE(in.Connect(&out));
        ASSERT_TRUE(in.AttachToSPU(&target));
        ASSERT_TRUE(out.SetSynchronized(true));
    }
    EXPECT_FALSE(in.IsConnected());
    EXPECT_FALSE(in.IsSynchronized());
    EXPECT_EQ(Drain(queue),
        (std::vector<SPosted> { { UWM_INPUT_TRANSFER, 1, L(&in) }, { UWM_INPUT_TRANSFER, 0, L(&in) } }));
}

// Writes a vector of n elements, each value, into an unsynchronised output under its section.
void WriteVector(CSPOut& out, int n, double value)
{
    CSPData* data = out.Lock();
    ASSERT_NE(data, nullptr);
    data->SetVectorFilled(n, value);
    out.Unlock(true);
}

TEST(SignalPortsTest, SourceCopyKeepsItsValueUntilTheNextCopy)
{
    CSPOut out;
    CSPIn in;
    ASSERT_TRUE(in.Connect(&out));
    // Three elements now and two in the later write, so a reader that shared storage with the
    // source would show it by length as well as by value.
    WriteVector(out, 3, 0.5);
    in.TakeSourceCopy();
    const CSPData* held = in.GetData();
    ASSERT_EQ(held->GetType(), SPDATA_VECTOR);

    // The source is written anew, shorter: the reader's value stays as it was.
    WriteVector(out, 2, 4.0);
    // The same pointer shows that GetData keeps giving the input's own copy; only another
    // TakeSourceCopy brings in the new vector.
    EXPECT_EQ(in.GetData(), held);
    ASSERT_EQ(held->GetLength(), 3);
    EXPECT_EQ(held->GetElement(2, 0), 0.5);

    in.TakeSourceCopy();
    ASSERT_EQ(in.GetData()->GetLength(), 2);
    EXPECT_EQ(in.GetData()->GetElement(1, 0), 4.0);
    EXPECT_TRUE(in.IsConnected());
}

TEST(SignalPortsTest, SourceCopyOfADeletedSourceLeavesTheInputUnconnected)
{
    // Owned by pointer so that the source can be deleted while the input is still connected and
    // holds a copy.
    auto out = std::make_unique<CSPOut>();
    CSPIn in;
    ASSERT_TRUE(in.Connect(out.get()));
    WriteVector(*out, 4, 2.0);
    in.TakeSourceCopy();
    const CSPData* held = in.GetData();

    out.reset();
    // What the reader holds stays readable until its next copy.
    ASSERT_EQ(held->GetLength(), 4);
    EXPECT_EQ(held->GetElement(3, 0), 2.0);
    EXPECT_FALSE(in.IsConnected());

    in.TakeSourceCopy();
    EXPECT_TRUE(in.GetData()->IsEmpty()) << "an unconnected input gives its empty constant";
}

// A writer thread alternates between two whole vectors and at last deletes the output, while
// the reader takes copies: every copy is one of the two, never a mixture, and the reader ends
// with an unconnected input.
TEST(SignalPortsTest, SourceCopiesAreWholeWhileAnotherThreadWritesAndDeletes)
{
    constexpr int kLength = 64;
    constexpr int kWrites = 2000;
    auto out = std::make_unique<CSPOut>();
    WriteVector(*out, kLength, 0.5);
    CSPIn in;
    ASSERT_TRUE(in.Connect(out.get()));
    // Taken before the writer starts, so the input is sure to have held a whole vector once,
    // whatever the threads do later.
    in.TakeSourceCopy();
    ASSERT_EQ(in.GetData()->GetLength(), kLength);
    // The vector starts at 0.5 and the writes go 1.0, 0.5, 1.0 and so on, so each one changes all
    // 64 elements and a half-finished copy cannot go unnoticed. Deleting the output comes last and
    // is the reader's signal to stop.
    std::thread writer([&] {
        for (int i = 0; i < kWrites; ++i)
            WriteVector(*out, kLength, i % 2 == 0 ? 1.0 : 0.5);
        out.reset();
    });
    int mixed = 0;
    const bool ended = test::FinishesOnThread([&] {
        for (;;) {
            in.TakeSourceCopy();
            const CSPData* data = in.GetData();
            // A connected source always holds 64 elements here, so an empty value can only be the
            // constant of an input whose source is gone.
            if (data->IsEmpty())
                break;
            const double first = data->GetElement(0, 0);
            if (data->GetLength() != kLength || (first != 0.5 && first != 1.0))
                ++mixed;
            // The rest is compared with the first element. A copy with 1.0 in rows 0 to 9 and 0.5
            // from row 10 on is counted at row 10, and the break keeps it from being counted again
            // for each later row.
            for (int r = 1; r < data->GetLength(); ++r)
                if (data->GetElement(r, 0) != first) {
                    ++mixed;
                    break;
                }
        }
    });
    // Joined before the assertion, because a failing ASSERT returns from the test and destroying a
    // thread that is still joinable ends the whole program.
    writer.join();
    ASSERT_TRUE(ended) << "the reader never found its input unconnected";
    EXPECT_EQ(mixed, 0);
    EXPECT_FALSE(in.IsConnected());
}

} // namespace
} // namespace qor
