/*
 * Drives shells through posted messages and checks what their threads make of them. The event
 * tests hold a shell inside a procedure while messages arrive, then take the queued events one at
 * a time and compare the text that each leaves in #MSG. The life tests end shells with an exit
 * message and count freed payloads and posted closes. The variable tests work on a shell whose
 * thread is still suspended, so they may call it from the test thread. Objects that a test owns
 * but has registered in a shell must leave its item list before they are destroyed.
 */
#include "interp/shell/Shell.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <future>
#include <thread>

#include "base/codes/ErrorCodes.h"
#include "base/shell/RestEvent.h"
#include "interp/shell/ShellEvents.h"
#include "ipc/dde/ShellDDEConv.h"
#include "runtime/display/DisplayRequestTypes.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/display/GraphWindow.h"
#include "runtime/items/NumberItem.h"
#include "runtime/items/ShellValue.h"
#include "runtime/spu/SPUnit.h"
#include "sound/devices/WaveEngine.h"
#include "sound/wave/ShellWave.h"
#include "sound/wave/SoundShell.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

using test::SCountedPayload;
using test::SShellWorld;

LPARAM KeyOf(const void* object)
{
    // Takes the address as it is handed in. For a class with several bases the caller must first
    // cast to the part under which the item is registered, as the display rows do, or the shell
    // finds no sender for the key.
    return reinterpret_cast<LPARAM>(object);
}

// One half of a dialog and display pair. The fixture links the two both ways, so that an event
// sent by either can be traced to the dialog's item.
class CTestDialog final : public CSPDialog {
public:
    CSPDisplay* GetDisplay() const override { return m_display; }
    CSPDisplay* m_display = nullptr;
};

class CTestDisplay final : public CSPDisplay {
public:
    int GetStyle() const override { return m_style; }
    int GetGraphContainerCount() const override { return m_graphContainers; }
    CSPDialog* GetDialog() const override { return m_dialog; }
    void SetShell(CShell*) override { }
    int GetWindowState() const override { return m_windowState; }
    bool RequestShow(int, bool) override { return false; }
    // Show requests answer at once: (show command, enable flag, foreground flag).
    bool PostRequest(unsigned message, SGuiRequest& request) override
    {
        // Other requests are answered but not recorded, so m_shows lists the show commands alone,
        // in the order they came.
        if (const SDisplayShow* show = request.Body<SDisplayShow>(); show && message == UWM_DISPLAY_SHOW)
            m_shows.push_back({ show->command, show->enable, show->foreground });
        // Signals the request as done at once. There is no GUI thread here that could do it, and a
        // caller waiting on the event would hang.
        request.m_event.Set();
        return true;
    }

    int m_style = 0;
    int m_graphContainers = 1;
    CSPDialog* m_dialog = nullptr;
    // Visible by default; the debug key test sets the hidden state to see its console being shown.
    int m_windowState = WINDOWSTATE_VISIBLE;
    std::vector<std::array<int, 3>> m_shows;
};

// The items every event test registers in its shell.
struct SEventFixture : SShellWorld {
    // Created without a frame, so its thread runs right away. It has to be declared before value,
    // which is constructed with it.
    CShell* shell = env->CreateShell(nullptr, nullptr);
    CShellValue value { shell, false, kDefaultValueInterval, 0, false };
    CSPUnit spu; // a unit without definition
    CGraphWindow graph;
    CNumberItem number { qorNumber() };
    CShellItem* ip = nullptr; // stands in for an IP item: the shell only needs its CShellItem part
    CTestDialog dialog;
    CTestDisplay dialogDisplay; // a dialog display: its events are the dialog's
    CTestDisplay graphDisplay; // a display with graphs
    CShellDDEConv* conv = nullptr;

    SEventFixture()
    {
        // Style and dialog pointer make this display part of the dialog: its events come out as
        // "MENU Dlg". The graph display keeps style 0 and reports under its own name D#1.
        dialogDisplay.m_style = 1;
        dialogDisplay.m_dialog = &dialog;
        dialog.m_display = &dialogDisplay;
        // The items are added on the shell's own thread, which is already running and owns the
        // list.
        Setup([this](CShell& s) {
            s.AddItem(L"V#0", &value, MakeItemWord(ITEM_VALUE, 0));
            s.AddItem(L"S#0", &spu, MakeItemWord(ITEM_SPU, 0));
            s.AddItem(L"G#0", &graph, MakeItemWord(ITEM_GRAPH, 0));
            // Lives on the heap and its one share passes to the list, as with the conversation
            // below. Both are therefore missing from the names in Unregister.
            ip = new CShellItem(&s);
            s.AddItem(L"IP#0", ip, MakeItemWord(ITEM_IP, 0));
            s.AddItem(L"N#0", &number, MakeItemWord(ITEM_NUMBER, 0, ITEM_TEMPORARY));
            s.AddItem(L"Dlg", &dialog, MakeItemWord(ITEM_MENU, 0));
            s.AddItem(L"D#0", static_cast<CSPDisplay*>(&dialogDisplay), MakeItemWord(ITEM_DISPLAY, 0));
            s.AddItem(L"D#1", static_cast<CSPDisplay*>(&graphDisplay), MakeItemWord(ITEM_DISPLAY, 0));
            conv = new CShellDDEConv(&s);
            s.AddItem(L"DDE#0", static_cast<CShellItem*>(conv), MakeItemWord(ITEM_DDECONV, 0));
        });
    }
    // The members are destroyed after this body and before the base with its env, so without it
    // the shell would still list dead objects.
    ~SEventFixture() { Unregister(); }

    // Unregisters the test's own objects; the shell lets go of the shares of its CShellItems.
    void Unregister()
    {
        // A test may already have reset env to end the shell. There is no list left to clean then.
        if (!env)
            return;
        Setup([](CShell& s) {
            for (const wchar_t* name : { L"V#0", L"S#0", L"G#0", L"N#0", L"Dlg", L"D#0", L"D#1" })
                s.GetItems().Remove(s.FindItemNode(name, ITEM_ANY));
        });
    }

    void Setup(const test::CProcedureInterpreter::Procedure& fn)
    {
        // The tests read locals that fn fills as soon as Setup returns, so fn must have finished
        // by then. The call fails the test if the shell could not run it.
        EXPECT_TRUE(interpreter.RunOnShell(*shell, fn));
    }

    // Holds the shell inside a statement, lets post() deliver events from this thread, then
    // turns every delivered message into event texts and hands them out through "#MSG".
    std::vector<std::wstring> Collect(
        const std::function<void()>& post, const test::CProcedureInterpreter::Procedure& before = {})
    {
        std::promise<void> ready, go;
        std::promise<std::vector<std::wstring>> collected;
        interpreter.Define(L"collect", [&](CShell& s) {
            // Runs on the shell's thread ahead of the first event, for instance to push a macro
            // frame that the events need.
            if (before)
                before(s);
            // From here on the shell is busy. That matters because an idle shell drops events, so
            // nothing may be posted earlier.
            ready.set_value();
            go.get_future().wait();
            // Turns delivered messages into queued events until none is left. It runs after go, so
            // everything that post() sent is already there.
            while (s.WaitMessageCommand(false) != 0) { }
            std::vector<std::wstring> texts;
            while (s.GetQueuedEventCount() > 0) {
                // Must be set anew in each round, since taking a message puts the state back to
                // running. Polling does not block if the queue holds nothing to hand out.
                s.SetState(SHELL_MSG_POLL);
                s.TakeQueuedMessage();
                // Read at once, as the next event overwrites the variable.
                texts.push_back(s.GetVariable(L"#MSG"));
            }
            collected.set_value(texts);
        });
        EXPECT_EQ(shell->PostCommand(L"collect", nullptr), 0);
        ready.get_future().wait();
        post();
        go.set_value();
        std::future<std::vector<std::wstring>> texts = collected.get_future();
        // Reports a stuck shell as a failure with a bounded wait, ahead of the plain get().
        EXPECT_EQ(texts.wait_for(test::kHangGuard), std::future_status::ready);
        return texts.get();
    }
};

int Post(CShell* shell, LPARAM key, std::uint32_t message, WPARAM data)
{
    return shell->PostShellMessage(key, message, data);
}

int PostText(CShell* shell, LPARAM key, std::uint32_t message, const wchar_t* text)
{
    // The text travels as a string payload owned by the message, so the caller's buffer need not
    // outlive the call.
    return shell->PostShellMessage(MakeMessage(message, 0, key, std::wstring(text)));
}

TEST(ShellEventTest, EventTextsOfPostedEvents)
{
    SEventFixture f;
    struct Row {
        std::function<int(SEventFixture&)> post;
        const wchar_t* expected;
    };
    // In key data 0x10000 stands for Ctrl and 0x20000 for Shift: 0x20041 is 131137 and reads "A",
    // 0x10044 is 65604 and reads "Cd". Numbers print as signed 32-bit values, so wheel data
    // 0xFF880009 gives -7864311, followed by the high word as -120. Of the four wheel columns,
    // bits 3 and 0 set the first and third, and bits 2 and 1 the second and fourth.
    const Row rows[] = {
        { [](SEventFixture& x) { return Post(x.shell, 0, UWM_SHELL_POPUP, 101); }, L"MAIN MAIN POPUP 101" },
        { [](SEventFixture& x) { return Post(x.shell, 0, UWM_SHELL_MINIMIZE, 0); }, L"MAIN MAIN MINIMIZE 0" },
        { [](SEventFixture& x) { return Post(x.shell, 0, UWM_SHELL_COMMAND, static_cast<WPARAM>(-1)); },
            L"MAIN MAIN COMMAND -1" },
        { [](SEventFixture& x) { return Post(x.shell, KeyOf(&x.spu), UWM_UNIT_STOP, 4096); },
            L"SPU S#0 STOP 4096" },
        { [](SEventFixture& x) { return PostText(x.shell, KeyOf(&x.spu), UWM_UNIT_INFO, L"step 3"); },
            L"SPU S#0 INFO step 3" },
        { [](SEventFixture& x) { return PostText(x.shell, KeyOf(&x.value), UWM_SHELL_VALUE, L"1.5 2"); },
            L"VALUE V#0 VALUE 1.5 2" },
        { [](SEventFixture& x) {
             return PostText(x.shell, KeyOf(&x.graph), UWM_SHELL_SELECTIONCHANGED, L"0 10");
         },
            L"GRAPH G#0 SELECTIONCHANGED 0 10" },
        { [](SEventFixture& x) { return Post(x.shell, KeyOf(&x.graph), UWM_SHELL_CURSORSELECTED, 2); },
            L"GRAPH G#0 CURSORSELECTED 2" },
        { [](SEventFixture& x) { return Post(x.shell, KeyOf(&x.dialog), UWM_SHELL_CHAR, L'x'); },
            L"MENU Dlg KEY 120 x" },
        { [](SEventFixture& x) { return Post(x.shell, KeyOf(&x.dialog), UWM_SHELL_KEY, 0x20041); },
            L"MENU Dlg KEY 131137 A" },
        { [](SEventFixture& x) { return Post(x.shell, KeyOf(&x.dialog), UWM_SHELL_KEY, 0x10044); },
            L"MENU Dlg KEY 65604 Cd" },
        { [](SEventFixture& x) { return Post(x.shell, KeyOf(&x.dialog), UWM_SHELL_KEY, 0x70); },
            L"MENU Dlg KEY 112 F1" },
        // A dialog display's events are its dialog's; Escape reads as CANCEL.
        { [](SEventFixture& x) {
             return Post(x.shell, KeyOf(static_cast<CSPDisplay*>(&x.dialogDisplay)), UWM_SHELL_KEY, 27);
         },
            L"MENU Dlg CANCEL -1" },
        { [](SEventFixture& x) {
             return Post(x.shell, KeyOf(static_cast<CSPDisplay*>(&x.dialogDisplay)), UWM_SHELL_OKAY, 1);
         },
            L"MENU Dlg OKAY 1" },
        { [](SEventFixture& x) {
             // This display has style 0, so the event stays its own. The text adds the name that
             // belongs to the command number.
             return Post(
                 x.shell, KeyOf(static_cast<CSPDisplay*>(&x.graphDisplay)), UWM_SHELL_TBCOMMAND, 4001);
         },
            L"DISPLAY D#1 TBCOMMAND 4001 play" },
        { [](SEventFixture& x) {
             // No name follows this number, but the separating blank is still written, hence the
             // blank at the end of the expected text.
             return Post(x.shell, KeyOf(static_cast<CSPDisplay*>(&x.graphDisplay)), UWM_SHELL_TBCHECK, 17);
         },
            L"DISPLAY D#1 TBCHECK 17 " },
        // Wheel: delta -120 in the high word, Ctrl (bit 3) and the left button (bit 0).
        { [](SEventFixture& x) { return Post(x.shell, KeyOf(&x.graph), UWM_SHELL_WHEEL, 0xFF880009u); },
            L"GRAPH G#0 WHEEL -7864311 -120 1 0 1 0" },
        { [](SEventFixture& x) { return Post(x.shell, KeyOf(&x.graph), UWM_SHELL_WHEEL, 0x00780006u); },
            L"GRAPH G#0 WHEEL 7864326 120 0 1 0 1" },
        { [](SEventFixture& x) { return PostText(x.shell, KeyOf(x.ip), UWM_SHELL_RECEIVED, L"12 bytes"); },
            L"IP IP#0 RECEIVED 12 bytes" },
        { [](SEventFixture& x) { return PostText(x.shell, KeyOf(x.ip), UWM_SHELL_ERROR, L"refused"); },
            L"IP IP#0 ERROR refused" },
        { [](SEventFixture& x) {
             // The event text says EXIT here, while the name table further down lists this message
             // as DDECONVDISCONNECTED.
             return Post(x.shell, KeyOf(static_cast<CShellItem*>(x.conv)), UWM_SHELL_DDECONVDISCONNECTED, 0);
         },
            L"DDECONV DDE#0 EXIT" },
        { [](SEventFixture& x) {
             // The record is a payload of its own type. The event text shows its item name but not
             // its two data bytes.
             return x.shell->PostShellMessage(MakeMessage(UWM_SHELL_DDEADVISEDATA, 0,
                 KeyOf(static_cast<CShellItem*>(x.conv)), SDdeAdviseRecord { L"price", { 1, 2 }, true }));
         },
            L"DDECONV DDE#0 ADVISEDATA price -1" },
        { [](SEventFixture& x) { return Post(x.shell, 0x1234ABCD, UWM_SHELL_TRACE, 0); },
            L"SHELL X1234ABCD DEBUG" },
        { [](SEventFixture& x) {
             return x.shell->PostShellMessage(
                 MakeMessage(UWM_SHELL_RESTRESULT, 0, 0, SRestEventTexts { L"tag1", L"<html/>" }));
         },
            nullptr }, // filled in below: it names the receiving shell
    };
    const std::vector<std::wstring> texts = f.Collect([&] {
        // A result other than 0 means that the shell accepted the message. It says nothing about
        // whether a text will come of it.
        for (const Row& row : rows)
            EXPECT_NE(row.post(f), 0);
    });
    // Ends the test on a mismatch, because the loop indexes both lists in step.
    ASSERT_EQ(texts.size(), std::size(rows));
    // Stops one short of the end: the last row holds a null text, and its real one contains a
    // shell name known only at run time.
    for (std::size_t i = 0; i + 1 < std::size(rows); ++i)
        EXPECT_EQ(texts[i], rows[i].expected) << "row " << i;
    EXPECT_EQ(texts.back(), L"SHELL " + f.shell->GetName() + L" RESTRESULT tag1 <html/>");
    EXPECT_FALSE(f.conv->IsConnected());
    // The trace asked for debug mode, which needs a running macro.
    ASSERT_TRUE(f.interpreter.DebugEntries().empty());
}

TEST(ShellEventTest, EventsWithoutAKnownSenderMakeNoText)
{
    SEventFixture f;
    // Its address serves as a key under which no item is registered.
    int stranger = 0;
    std::atomic<int> freed { 0 };
    const std::vector<std::wstring> texts = f.Collect([&] {
        EXPECT_NE(Post(f.shell, KeyOf(&stranger), UWM_SHELL_POPUP, 1), 0);
        // The counting payload shows that a message dropped for want of a sender still frees what
        // it carries, and exactly once.
        EXPECT_NE(f.shell->PostShellMessage(
                      MakeMessage(UWM_SHELL_VALUE, 0, KeyOf(&stranger), SCountedPayload(&freed))),
            0);
        EXPECT_NE(Post(f.shell, KeyOf(&f.number), UWM_SHELL_UPDATE, 1), 0); // a number item
        EXPECT_NE(PostText(f.shell, KeyOf(&f.value), UWM_UNIT_INFO, L"x"), 0); // INFO only from SPUs
        EXPECT_NE(Post(f.shell, 0, UWM_SHELL_DDECONVDISCONNECTED, 0), 0);
        EXPECT_NE(Post(f.shell, 0, WM_TIMER, 7), 0); // no VALUE item owns the timer
        EXPECT_NE(Post(f.shell, 0, WM_USER + 5, 1), 0); // not a shell message
        // A valid event at the end proves that the shell got past the ones before it and did not
        // merely stop early.
        EXPECT_NE(Post(f.shell, 0, UWM_SHELL_POPUP, 2), 0);
    });
    EXPECT_EQ(texts, (std::vector<std::wstring> { L"MAIN MAIN POPUP 2" }));
    EXPECT_EQ(freed.load(), 1);
}

TEST(ShellEventTest, DataEventsOfAValueCollapse)
{
    SEventFixture f;
    const std::vector<std::wstring> texts = f.Collect([&] {
        // Superseded by the same data posted further down, so the older of the two equal events
        // disappears. The value's DATA 2 differs and stays, which leaves the order 2, 1.
        Post(f.shell, KeyOf(&f.value), UWM_INPUT_DATA, 1);
        Post(f.shell, 0, UWM_SHELL_POPUP, 5);
        Post(f.shell, KeyOf(&f.value), UWM_INPUT_DATA, 2);
        Post(f.shell, KeyOf(&f.value), UWM_INPUT_DATA, 1);
        Post(f.shell, 0, UWM_SHELL_POPUP, 5);
        // Two equal DATA events from a graph both survive, as do the two equal POPUP events:
        // collapsing applies to the value item here.
        Post(f.shell, KeyOf(&f.graph), UWM_INPUT_DATA, 1);
        Post(f.shell, KeyOf(&f.graph), UWM_INPUT_DATA, 1);
    });
    EXPECT_EQ(texts,
        (std::vector<std::wstring> { L"MAIN MAIN POPUP 5", L"VALUE V#0 DATA 2", L"VALUE V#0 DATA 1",
            L"MAIN MAIN POPUP 5", L"GRAPH G#0 DATA 1", L"GRAPH G#0 DATA 1" }));
}

TEST(ShellEventTest, RunTextsFromOtherShellsWhileBusy)
{
    SEventFixture f;
    CShell* other = f.env->CreateShell(nullptr, nullptr);
    const std::vector<std::wstring> texts = f.Collect([&] {
        // A text that reaches a busy shell is not run but queued as a RUN event. It is accepted
        // with 0 and names the sending shell.
        EXPECT_EQ(f.shell->PostCommand(L"MACRO go 1", other), 0);
        // Without a sender the event names the receiving shell itself.
        EXPECT_EQ(f.shell->PostCommand(L"self", nullptr), 0);
    });
    EXPECT_EQ(texts,
        (std::vector<std::wstring> { L"SHELL " + other->GetName() + L" RUN MACRO go 1",
            L"SHELL " + f.shell->GetName() + L" RUN self" }));
}

TEST(ShellEventTest, DroppedFilesBecomeATableItem)
{
    SEventFixture f;
    bool destroyed = false;
    // Not a real table: the message handler needs just an item with a share, and the flag tells
    // when it is freed.
    struct CProbeTable final : CShellItem {
        CProbeTable(bool* flag)
            : CShellItem(nullptr)
            , m_flag(flag)
        {
        }
        ~CProbeTable() override { *m_flag = true; }
        bool* m_flag;
    };
    const std::vector<std::wstring> texts = f.Collect([&] {
        // The new item's one share goes into the message and from there to the item list, so
        // nobody else has to release it.
        EXPECT_NE(f.shell->PostShellMessage(
                      MakeMessage(UWM_SHELL_DROPFILE, 0, 0, CItemShare(new CProbeTable(&destroyed)))),
            0);
    });
    // The shell picks the name itself. It is T#0 because no table name has been used in this shell
    // yet.
    EXPECT_EQ(texts, (std::vector<std::wstring> { L"MAIN MAIN DROPFILE T#0" }));
    int kind = 0;
    f.Setup([&](CShell& s) {
        if (SIdNode* node = s.FindItemNode(L"T#0", ITEM_ANY))
            kind = ItemKindOf(node->value);
    });
    EXPECT_EQ(kind, ITEM_TABLE);
    EXPECT_FALSE(destroyed);
    // Has to come before the reset: the shell must not end with the fixture's own members still in
    // its list.
    f.Unregister();
    f.env.reset();
    // The list held the last share, so the item goes when the shell does.
    EXPECT_TRUE(destroyed);
}

TEST(ShellEventTest, UnitEndClearsTheEngineOfAWaveItem)
{
    SEventFixture f;
    // Does no work at all. The test needs engines merely as distinct objects whose references can
    // be counted.
    struct CIdleEngine final : CQORWaveEngine {
        bool OpenItemStream(SEngineRequest) override { return false; }
        int Stop() override { return 0; }
        bool GetProgress(std::uint32_t&, std::int64_t&, std::int64_t&, int&) override { return false; }
        void SetPlayGain(float) override { }
        float GetPlayGain() const override { return 1.0f; }
    };
    const auto engine = std::make_shared<CIdleEngine>();
    // The item list holds the shell's share; one more keeps the item for the checks.
    auto* wave = new CShellWave(f.shell, nullptr);
    // Without this share the release of the list item would delete the wave before its count can
    // be checked.
    wave->AddShare();
    wave->SetEngine(engine);
    // The same CShellItem pointer is used for the list and for the key, so the sender look-up
    // matches.
    CShellItem* item = wave;
    f.Setup([&](CShell& s) { s.AddItem(L"W#0", item, MakeItemWord(ITEM_WAVE, 0)); });
    // The end of another engine's run (an earlier one) leaves the item's engine alone.
    const auto earlier = std::make_shared<CIdleEngine>();
    std::vector<std::wstring> texts = f.Collect([&] {
        // The message names the engine that ended. It differs from the item's current one, so the
        // STOP event is delivered but the engine stays.
        f.shell->PostShellMessage(CShellWave::MakeEngineEndMessage(UWM_UNIT_STOP, 960, KeyOf(item), earlier));
    });
    EXPECT_EQ(texts, (std::vector<std::wstring> { L"WAVE W#0 STOP 960" }));
    EXPECT_EQ(wave->GetEngine(), engine);
    texts = f.Collect([&] {
        f.shell->PostShellMessage(CShellWave::MakeEngineEndMessage(UWM_UNIT_EXIT, 480, KeyOf(item), engine));
    });
    EXPECT_EQ(texts, (std::vector<std::wstring> { L"WAVE W#0 EXIT 480" }));
    // Now the ended engine is the item's own, and the item lets go of it.
    EXPECT_EQ(wave->GetEngine(), nullptr);
    // Just the local pointer is left: neither the item nor the handled message still holds a
    // reference.
    EXPECT_EQ(engine.use_count(), 1);
    bool released = false;
    f.Setup([&](CShell& s) {
        int code = 0;
        released = s.ReleaseLevelItems(&code, false, s.FindItemNode(L"W#0", ITEM_ANY), nullptr, false);
    });
    EXPECT_TRUE(released);
    // The list's share is gone and the test's own remains, so the release below is the last one.
    EXPECT_EQ(wave->GetShareCount(), 1);
    EXPECT_TRUE(wave->ReleaseShare());
}

TEST(ShellEventTest, AConversationThatCannotEndKeepsItsItem)
{
    SEventFixture f;
    struct CStuckConversation final : CShellDDEConv {
        using CShellDDEConv::CShellDDEConv;
        // Refusing to disconnect is what makes the release fail.
        bool Disconnect() override { return false; }
    };
    int refused = 0;
    bool stuckStays = false, endedGoes = false;
    f.Setup([&](CShell& s) {
        s.AddItem(
            L"DDE#1", static_cast<CShellItem*>(new CStuckConversation(&s)), MakeItemWord(ITEM_DDECONV, 0));
        // The refusal leaves the item in the list and puts the reason into the code. A
        // conversation that does end, DDE#0 below, is taken out.
        EXPECT_FALSE(
            s.ReleaseLevelItems(&refused, false, s.FindItemNode(L"DDE#1", ITEM_ANY), nullptr, false));
        stuckStays = s.FindItemNode(L"DDE#1", ITEM_ANY) != nullptr;
        int code = 0;
        EXPECT_TRUE(s.ReleaseLevelItems(&code, false, s.FindItemNode(L"DDE#0", ITEM_ANY), nullptr, false));
        endedGoes = s.FindItemNode(L"DDE#0", ITEM_ANY) == nullptr;
    });
    EXPECT_EQ(refused, 346); // "cannot delete conversation"
    EXPECT_TRUE(stuckStays);
    EXPECT_TRUE(endedGoes);
}

TEST(ShellEventTest, DebugKeysActOnlyAsAPairWhileAMacroRuns)
{
    SEventFixture f;
    CTestDisplay console;
    // Starts hidden so that the Ctrl+B pair has something to show.
    console.m_windowState = WINDOWSTATE_HIDDEN;
    // Runs on the shell's thread through Collect. The frame makes the shell count as running a
    // macro, without which the keys have no special effect, and the console is registered under
    // the name that the shell looks for.
    auto pushFrame = [&](CShell& s) {
        s.PushFrame(std::make_unique<CMacroFrame>(nullptr, false));
        s.AddItem(L"CONDISPLAY", static_cast<CSPDisplay*>(&console), MakeItemWord(ITEM_DISPLAY, 0));
    };
    const LPARAM dlg = KeyOf(&f.dialog);
    const std::vector<std::wstring> texts = f.Collect(
        [&] {
            // Seven keys give three texts. The first pair becomes a single DEBUG event. The third
            // Ctrl+D is swallowed when another key follows it, and that key comes through as "65
            // a". The Ctrl+B pair acts on the console without an event, and 0x30044 is passed on
            // as "196676 CD".
            Post(f.shell, dlg, UWM_SHELL_KEY, 0x10044); // Ctrl+D
            Post(f.shell, dlg, UWM_SHELL_KEY, 0x10044); // Ctrl+D again: debug
            Post(f.shell, dlg, UWM_SHELL_KEY, 0x10044); // Ctrl+D once ...
            Post(f.shell, dlg, UWM_SHELL_KEY, 0x41); // ... then another key
            Post(f.shell, dlg, UWM_SHELL_KEY, 0x10042); // Ctrl+B twice: console shown
            Post(f.shell, dlg, UWM_SHELL_KEY, 0x10042);
            Post(f.shell, dlg, UWM_SHELL_KEY, 0x30044); // Ctrl+Shift+D is a plain key
        },
        pushFrame);
    EXPECT_EQ(texts,
        (std::vector<std::wstring> {
            L"SHELL " + f.shell->GetName() + L" DEBUG", L"MENU Dlg KEY 65 a", L"MENU Dlg KEY 196676 CD" }));
    const auto entries = f.interpreter.DebugEntries();
    // One entry into debug mode for three Ctrl+D keys: the single one did not count.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].breakFlag);
    EXPECT_EQ(entries[0].message, L"debug key detected -> enter debug mode");
    EXPECT_EQ(entries[0].code, -1);
    // Shown (SW_SHOW), enabled, to the foreground.
    EXPECT_EQ(console.m_shows, (std::vector<std::array<int, 3>> { { 5, 1, 1 } }));
    // The console is a local of this test and dies before the fixture, so it leaves the list here.
    // The frame pushed for the test goes too.
    f.Setup([](CShell& s) {
        s.GetItems().Remove(s.FindItemNode(L"CONDISPLAY", ITEM_ANY));
        s.PopFrame();
    });
}

TEST(ShellEventTest, TraceEntersDebugModeWhileAMacroRuns)
{
    SEventFixture f;
    // The key is the shell's own, so the text carries the shell's name. An unknown key would print
    // as hex digits after an X, as in the table of posted events. With a frame in place the trace
    // really enters debug mode.
    const std::vector<std::wstring> texts
        = f.Collect([&] { Post(f.shell, f.shell->GetKey(), UWM_SHELL_TRACE, 1); },
            [](CShell& s) { s.PushFrame(std::make_unique<CMacroFrame>(nullptr, false)); });
    const std::wstring text = L"SHELL " + f.shell->GetName() + L" DEBUG";
    EXPECT_EQ(texts, (std::vector<std::wstring> { text }));
    const auto entries = f.interpreter.DebugEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].breakFlag);
    // The debug entry quotes the complete event text, which is why the text is built once and used
    // for both checks.
    EXPECT_EQ(entries[0].message, L"Trace-Message \"" + text + L"\" received -> enter debug mode");
    f.Setup([](CShell& s) { s.PopFrame(); });
}

TEST(ShellEventTest, MsgWaitHandsOverEventsPostedFromAnotherThread)
{
    SEventFixture f;
    std::promise<std::vector<std::wstring>> result;
    f.interpreter.Define(L"wait", [&](CShell& s) {
        std::vector<std::wstring> texts;
        for (int i = 0; i < 3; ++i) {
            // Unlike polling, this state makes the take wait until an event arrives, so the
            // procedure may be ahead of the poster.
            s.SetState(SHELL_MSG_WAIT);
            s.TakeQueuedMessage();
            texts.push_back(s.GetVariable(L"#MSG"));
            // The take must end the waiting state by itself, or the shell would go on as if it
            // still waited.
            EXPECT_EQ(s.GetState(), SHELL_RUNNING);
        }
        result.set_value(texts);
    });
    ASSERT_EQ(f.shell->PostCommand(L"wait", nullptr), 0);
    std::thread poster([&] {
        for (int i = 1; i <= 3; ++i)
            Post(f.shell, 0, UWM_SHELL_POPUP, static_cast<WPARAM>(i));
    });
    poster.join();
    auto texts = result.get_future();
    // Leaves the test on a timeout, so get() is not reached when no result has come.
    ASSERT_EQ(texts.wait_for(test::kHangGuard), std::future_status::ready);
    EXPECT_EQ(texts.get(),
        (std::vector<std::wstring> { L"MAIN MAIN POPUP 1", L"MAIN MAIN POPUP 2", L"MAIN MAIN POPUP 3" }));
}

TEST(ShellEventTest, MsgPollWithAnEmptyQueueSetsMsgEmpty)
{
    SEventFixture f;
    // The start values differ from the expected ones, so a procedure that did not run cannot pass.
    std::wstring msg = L"unset";
    int state = -1;
    f.Setup([&](CShell& s) {
        // The old text shows that an empty queue clears #MSG and does not just leave it alone.
        s.SetVariable(L"#MSG", L"old");
        s.SetState(SHELL_MSG_POLL);
        s.TakeQueuedMessage();
        msg = s.GetVariable(L"#MSG");
        state = s.GetState();
    });
    EXPECT_EQ(msg, L"");
    EXPECT_EQ(state, SHELL_RUNNING);
}

TEST(ShellEventTest, IdleShellDropsEvents)
{
    SEventFixture f;
    // Both posts are accepted, yet no statement is running that could take the events, so they are
    // discarded instead of waiting for the next statement.
    EXPECT_NE(Post(f.shell, KeyOf(&f.value), UWM_SHELL_TIMER, 100), 0);
    EXPECT_NE(Post(f.shell, KeyOf(&f.dialog), UWM_SHELL_OKAY, 1), 0);
    // Starts at a value that cannot be the right answer, like pending below.
    int queued = -1;
    std::uint32_t pending = 1;
    f.Setup([&](CShell& s) {
        queued = s.GetQueuedEventCount();
        pending = s.WaitMessageCommand(false);
    });
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(pending, 0u);
}

TEST(ShellEventNameTest, OneRowPerMessageNumber)
{
    // Rows run from 0x1000 to 0x1040 without a gap: 0x40 + 1 is 65. A row's index is therefore its
    // message number minus 0x1000.
    ASSERT_EQ(kShellEventNames.size(), 65u);
    for (std::size_t i = 0; i < kShellEventNames.size(); ++i)
        EXPECT_EQ(kShellEventNames[i].message, 0x1000u + i);
    struct Row {
        std::uint32_t message;
        const wchar_t* name;
    };
    // Names need not be unique: EXIT and SYNC occur for two numbers each. The last rows also try
    // the numbers just outside the table, 0x0FFF and 0x1041, which give "?" like the unnamed rows
    // inside it.
    const Row rows[] = {
        { 0x1000, L"?" },
        { 0x1001, L"EXIT" },
        { 0x1002, L"RUN" },
        { 0x100E, L"CELLEDITED" },
        { 0x1014, L"EXIT" },
        { 0x1017, L"INFO" },
        { 0x101C, L"SYNC" },
        { 0x101D, L"DATA" },
        { 0x101E, L"SYNC" },
        { 0x1030, L"POPUP" },
        { 0x1034, L"DDECONVDISCONNECTED" },
        { 0x103D, L"KEY" },
        { 0x103F, L"RESTEXCEPTION" },
        { 0x1040, L"?" },
        { 0x0FFF, L"?" },
        { 0x1041, L"?" },
    };
    for (const Row& row : rows)
        EXPECT_STREQ(GetShellEventName(row.message), row.name) << std::hex << row.message;
}

// --- Life of a shell ---------------------------------------------------------------------

TEST(ShellLifeTest, ExitEndsTheThreadAndRefusesLaterPosts)
{
    SShellWorld world;
    CShell* shell = world.env->CreateShell(nullptr, nullptr);
    std::atomic<int> freed { 0 };
    // Accepted while the shell runs: the receiver frees the payload.
    EXPECT_NE(shell->PostShellMessage(MakeMessage(UWM_SHELL_UPDATE, 0, 0, SCountedPayload(&freed))), 0);
    // An empty text is turned down with 14 while the shell runs. Once it has stopped, the same
    // call gives 15, so the state is the reason reported first.
    EXPECT_EQ(shell->PostCommand(L"", nullptr), 14);
    EXPECT_NE(shell->PostShellMessage(0, UWM_SHELL_EXIT, 0), 0);
    ASSERT_TRUE(shell->WaitForEnd(30000));
    EXPECT_EQ(shell->GetState(), SHELL_STOPPED);
    // The accepted payload has been freed by the time the thread has ended.
    EXPECT_EQ(freed.load(), 1);

    Message refused = MakeMessage(UWM_SHELL_RECEIVED, 0, 0, SCountedPayload(&freed));
    // A refused message is not consumed although it was passed as an rvalue: the payload stays
    // with the sender, who has to free it. Assigning an empty message does that and raises the
    // count to 2.
    EXPECT_EQ(shell->PostShellMessage(std::move(refused)), 0);
    EXPECT_NE(refused.payload, nullptr); // still the sender's
    refused = Message {};
    EXPECT_EQ(freed.load(), 2);
    EXPECT_EQ(shell->PostCommand(L"MACRO x", nullptr), 15);
    EXPECT_EQ(shell->PostCommand(L"", nullptr), 15);

    ASSERT_TRUE(world.window.WaitForCloses(1));
    EXPECT_EQ(world.window.CloseCount(), 1);
    // With a null shell the call covers the stopped shells in general. Deleting them must not post
    // another close, so the count is still 1 below.
    EXPECT_TRUE(world.env->DeleteStoppedShells(nullptr, true));
    EXPECT_EQ(world.window.CloseCount(), 1);
}

TEST(ShellLifeTest, ShellWithAFrameWaitsForItsResume)
{
    SShellWorld world;
    // Handing over a frame creates the shell suspended, which gives the caller time to prepare it
    // before ResumeThread.
    CShell* shell = world.env->CreateShell(std::make_unique<CMacroFrame>(nullptr, false), nullptr);
    ASSERT_NE(shell, nullptr);
    EXPECT_NE(shell->GetCurrentFrame(), nullptr);
    // Messages are accepted before the thread runs. The exit waits in the queue and takes effect
    // after the resume.
    EXPECT_NE(shell->PostShellMessage(0, UWM_SHELL_EXIT, 0), 0);
    EXPECT_FALSE(shell->WaitForEnd(0)); // a suspended thread cannot have ended
    shell->ResumeThread();
    ASSERT_TRUE(shell->WaitForEnd(30000));
    EXPECT_EQ(shell->GetCurrentFrame(), nullptr); // stopping pops every frame
    ASSERT_TRUE(world.window.WaitForCloses(1));
    EXPECT_TRUE(world.env->DeleteStoppedShells(shell, true));
}

TEST(ShellLifeTest, EveryEndingShellPostsOneClose)
{
    SShellWorld world;
    std::vector<CShell*> shells;
    for (int i = 0; i < 4; ++i)
        shells.push_back(world.env->CreateShell(nullptr, nullptr));
    std::vector<std::thread> stoppers;
    // Each stop comes from its own thread, so the shells end at about the same time and their
    // closes may overlap.
    for (CShell* shell : shells)
        stoppers.emplace_back([shell] { shell->PostShellMessage(0, UWM_SHELL_EXIT, 0); });
    for (std::thread& t : stoppers)
        t.join();
    for (CShell* shell : shells)
        ASSERT_TRUE(shell->WaitForEnd(30000));
    // Read without waiting for closes: a shell has to post its close before its end can be seen
    // from outside.
    EXPECT_EQ(world.window.CloseCount(), 4);
    EXPECT_TRUE(world.env->DeleteStoppedShells(nullptr, true));
}

TEST(ShellLifeTest, RunTextWithoutInterpreterIsLoggedAsNotExecutable)
{
    // Uses a bare environment instead of the shared world, because that one brings an interpreter
    // along. The window is declared first so that it outlives env.
    test::CRecordingMainWindow window;
    auto env = std::make_unique<CShellEnv>(&window);
    CShell* shell = env->CreateShell(nullptr, nullptr);
    // Accepted with 0 all the same. The missing interpreter shows up when the shell's thread tries
    // to run the text, and then as a logged line.
    EXPECT_EQ(shell->PostCommand(L"MASTERSHELL a b", nullptr), 0);
    ASSERT_TRUE(window.WaitForLines(1));
    EXPECT_EQ(window.Lines()[0],
        L"Shell " + shell->GetName() + L": no statement interpreter - cannot execute \"MASTERSHELL a b\"");
    env.reset();
    EXPECT_EQ(window.CloseCount(), 1);
}

// --- Variables ---------------------------------------------------------------------------

struct SVariableFixture : SShellWorld {
    // Used before its thread runs; its bottom frame is popped so that it starts without one.
    CShell* shell = env->CreateShell(std::make_unique<CMacroFrame>(nullptr, false), nullptr);
    CShellInstance* instance = new CShellInstance(shell, nullptr);
    SVariableFixture()
    {
        // Without a frame the "#" and "&" names fall back to the shell's own variables, which is
        // where the first scope checks start.
        shell->PopFrame();
        // The list takes over the instance's first share; the plain pointer in the fixture is for
        // looking at its members.
        shell->AddItem(L"obj", static_cast<CShellItem*>(instance), MakeItemWord(ITEM_INSTANCE, 0));
    }
};

TEST(ShellVariableTest, FiveScopesChosenByTheName)
{
    SVariableFixture f;
    CShell& s = *f.shell;
    // Without a frame "#" and "&" names are shell variables under their full names.
    s.SetVariable(L"#loc", L"shell-hash");
    s.SetVariable(L"&mem", L"shell-amp");
    EXPECT_EQ(s.GetShellVariables().Get(L"#loc"), L"shell-hash");
    EXPECT_EQ(s.GetShellVariables().Get(L"&mem"), L"shell-amp");

    s.SetVariable(L"plain", L"p");
    // The "@" picks the environment's variables and is not part of the stored name, as the look-up
    // of "glob" shows.
    s.SetVariable(L"@glob", L"g");
    s.SetVariable(L"obj.field", L"f");
    // An "&" behind the dot is dropped, so this sets the member "other", and "obj.&field" reads
    // the same member as "obj.field".
    s.SetVariable(L"OBJ.&other", L"o");
    EXPECT_EQ(s.GetVariable(L"PLAIN"), L"p");
    EXPECT_EQ(f.env->GetVariable(L"glob"), L"g");
    EXPECT_EQ(s.GetVariable(L"@GLOB"), L"g");
    EXPECT_EQ(f.instance->GetMembers().Get(L"field"), L"f");
    EXPECT_EQ(f.instance->GetMembers().Get(L"other"), L"o");
    EXPECT_EQ(s.GetVariable(L"obj.&field"), L"f");
    // No item is called "nothing", so the value is discarded. It must not end up as a shell
    // variable under the full name either.
    s.SetVariable(L"nothing.x", L"lost");
    EXPECT_EQ(s.GetVariable(L"nothing.x"), L"");
    EXPECT_EQ(s.GetShellVariables().Get(L"nothing.x"), L"");

    // A frame of a member function: "#" its locals, "&" the instance's members.
    s.PushFrame(std::make_unique<CMacroFrame>(f.instance, nullptr));
    s.SetVariable(L"#loc", L"frame");
    s.SetVariable(L"&mem", L"member");
    EXPECT_EQ(s.GetCurrentFrame()->GetVariables().Get(L"loc"), L"frame");
    EXPECT_EQ(f.instance->GetMembers().Get(L"mem"), L"member");
    EXPECT_EQ(s.GetVariable(L"#LOC"), L"frame");
    EXPECT_EQ(s.GetVariable(L"&MEM"), L"member");
    EXPECT_EQ(s.GetShellVariables().Get(L"#loc"), L"shell-hash");

    // A frame that shares its caller's locals and has no instance.
    s.PushFrame(std::make_unique<CMacroFrame>(s.GetCurrentFrame(), true));
    // Locals come from the caller's frame through sharing. The instance is not passed on, so
    // "&mem" falls back to the shell variable set at the start.
    EXPECT_EQ(s.GetVariable(L"#loc"), L"frame");
    EXPECT_EQ(s.GetVariable(L"&mem"), L"shell-amp");
    s.PopFrame();
    s.PopFrame();
    EXPECT_EQ(s.GetVariable(L"#loc"), L"shell-hash");
}

TEST(ShellVariableTest, EmptyValueDeletesInEveryScope)
{
    SVariableFixture f;
    CShell& s = *f.shell;
    // Needed so that the names below reach the frame's locals and the instance instead of the
    // shell's variables.
    s.PushFrame(std::make_unique<CMacroFrame>(f.instance, nullptr));
    const wchar_t* names[] = { L"plain", L"@glob", L"#loc", L"&mem", L"obj.field" };
    for (const wchar_t* name : names)
        s.SetVariable(name, L"x");
    for (const wchar_t* name : names)
        s.SetVariable(name, L"");
    for (const wchar_t* name : names)
        EXPECT_EQ(s.GetVariable(name), L"") << name;
    // Checks that the entry itself is gone, since reading a variable with an empty value would
    // look the same. The counts below do so for the other scopes, and the instance's covers both
    // "&mem" and "obj.field".
    EXPECT_FALSE(s.GetShellVariables().Exists(L"plain"));
    EXPECT_EQ(f.env->GetVariables().GetCount(), 0);
    EXPECT_EQ(f.instance->GetMembers().GetCount(), 0);
    EXPECT_EQ(s.GetCurrentFrame()->GetVariables().GetCount(), 0);
    s.PopFrame();
}

TEST(ShellVariableTest, ReturnCodeVariables)
{
    SVariableFixture f;
    CShell& s = *f.shell;
    struct Case {
        int code;
        const wchar_t* rc;
        const wchar_t* emsg;
    };
    // 0x8000 is a flag on top of the code: 0x8000 + 46 reads as 46 with the same message. With the
    // flag and code 0, RC is "0" but EMSG still gets the text for 0, whereas a plain 0 leaves EMSG
    // empty. A code without a text, such as 480, gets the general message.
    const Case cases[] = {
        { 0, L"0", L"" },
        { 46, L"46", L"file not found" },
        { 0x8000 + 46, L"46", L"file not found" },
        { 0x8000, L"0",
            L"The error code 0 does not indicate an error having occured. Usually, it even indicates an "
            L"error not "
            L"having occured." },
        { 480, L"480", L"Unknown or invalid numerical error code." },
    };
    for (const Case& c : cases) {
        s.SetReturnCode(c.code);
        EXPECT_EQ(s.GetVariable(L"RC"), c.rc) << c.code;
        EXPECT_EQ(s.GetVariable(L"EMSG"), c.emsg) << c.code;
    }
    s.SetReturnCode(0);
    // The case before left a message behind. A return code of 0 removes the variable instead of
    // storing an empty text.
    EXPECT_FALSE(s.GetShellVariables().Exists(L"EMSG"));
}

TEST(ShellVariableTest, WithoutASoundFileNoneIsCurrent)
{
    SVariableFixture f;
    CShell& s = *f.shell;
    // Names a file that is not there, together with a well-formed header, so it is the missing
    // file that makes the update fail.
    s.SetVariable(L"CSF", L"/data/missing.wav");
    s.SetVariable(L"CSFH", L"8000 1 0 PCM16 Wave Read");
    int code = 0;
    CSoundShell& sound = *CSoundShell::Of(s);
    EXPECT_FALSE(sound.UpdateCurrentSoundFile(&code));
    EXPECT_EQ(code, 108);
    EXPECT_EQ(sound.GetCurrentSoundFile(), nullptr);
    // The failed update clears both variables, so scripts do not go on reading the name or the
    // format of a file that is not current.
    EXPECT_EQ(s.GetVariable(L"CSF"), L"");
    EXPECT_EQ(s.GetVariable(L"CSFH"), L"");
}

} // namespace
} // namespace qor
