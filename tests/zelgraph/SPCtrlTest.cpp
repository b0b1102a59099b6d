// The control base: a control without an input handler lets a synchronised producer go on,
// and a control that shows numbers never holds its producer;
// the key rules of the dialog's key hook by kind.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <future>

#include "base/shell/ShellMessages.h"
#include "runtime/display/SPDialog.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"
#include "tests/zelgraph/FakeCtrlHost.h"
#include "zelgraph/dialog/controls/ControlFactory.h"
#include "zelgraph/dialog/controls/SPProgressCtrl.h"
#include "zelgraph/dialog/controls/SPSliderCtrl.h"
#include "zelgraph/dialog/controls/SPStatic.h"
#include "zelgraph/window/WindowMessage.h"

namespace qor {
namespace {

using test::CFakeCtrlHost;
using test::WithId;

// Connects controls to an output and checks that its producer is neither held up for good nor left
// with a dead consumer. This helper waits for the consumers, stores one number and releases it. In
// synchronised mode that wait can block, so the tests run it on another thread while the main
// thread delivers posted messages. The last test is separate: it checks a table of key rules for
// each kind of control.
void Produce(CSPOut& out, double value)
{
    CSPData* data = out.WaitForConsumers();
    data->SetNumber(value);
    out.Release();
}

TEST(SPCtrlTest, AControlThatReadsNothingReleasesEverySynchronisedValue)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* slider
        = WithId(new CSPSliderCtrl(&dialog, host, L"V", L"R", false, ESliderTicks::None, false), 1004);
    CSPOut out;
    ASSERT_TRUE(slider->ConnectInput(&out));
    ASSERT_TRUE(out.SetSynchronized(true));
    // Delivers the messages posted by connecting and by the change of mode, so the first value
    // starts from a settled state.
    QCoreApplication::sendPostedEvents();
    for (int i = 0; i < 3; ++i) {
        // The producer needs a thread of its own, because the events that let it go on are
        // delivered by this one.
        auto producer = std::async(std::launch::async, [&out, i] { Produce(out, i); });
        // The second value waits for the release of the first: deliver until it is through.
        for (int round = 0;
             round < 200 && producer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready;
             ++round)
            QCoreApplication::sendPostedEvents();
        // The loop above gives the producer up to 200 rounds of 10 ms, about 2 seconds; this wait
        // allows 5 more.
        ASSERT_EQ(producer.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "value " << i;
        QCoreApplication::sendPostedEvents();
    }
    // Disconnecting is refused in synchronised mode, so the mode has to be switched off before the
    // input can be removed.
    EXPECT_FALSE(slider->ConnectInput(nullptr)) << "a synchronised source keeps its input";
    ASSERT_TRUE(out.SetSynchronized(false));
    EXPECT_TRUE(slider->ConnectInput(nullptr));
}

// Counts the input messages that reach a widget.
class CInputMessageCounter : public QObject {
public:
    int count = 0;
    // Returning false passes the event on, so the widget still handles the messages being counted.
    // The type is tested before the cast, which is valid only for this event class.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == CWindowMessageEvent::EventType()
            && static_cast<CWindowMessageEvent*>(event)->message.message == UWM_INPUT_DATA)
            ++count;
        return false;
    }
};

TEST(SPCtrlTest, ASynchronisedProducerRunsOnWhileTheControlsThreadIsBusyAndTheLastValueIsShown)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* shown = WithId(new CSPStatic(&dialog, host, L"", 0, Qt::AlignLeft), 1002);
    // The range must be read by Put before values arrive; the last value, 500, lies within 0 to
    // 1000.
    host.variables[L"R"] = L"0 1000";
    auto* bar = WithId(new CSPProgressCtrl(&dialog, host, L"", L"R", false), 1003);
    bar->Put();
    CInputMessageCounter staticMessages;
    shown->installEventFilter(&staticMessages);
    CSPOut out;
    ASSERT_TRUE(shown->ConnectInput(&out));
    ASSERT_TRUE(bar->ConnectInput(&out));
    ASSERT_TRUE(out.SetSynchronized(true));
    QCoreApplication::sendPostedEvents();
    // Connecting and changing the mode may have sent messages of their own, so the count restarts
    // here.
    staticMessages.count = 0;
    // Nothing is delivered to the controls meanwhile: a producer held until each value is
    // shown would never end.
    constexpr int kValues = 500;
    // Runs all 500 values while this thread only waits. It can finish only if the controls release
    // each value without their messages being handled.
    auto producer = std::async(std::launch::async, [&out] {
        for (int i = 1; i <= kValues; ++i)
            Produce(out, i);
    });
    ASSERT_EQ(producer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    QCoreApplication::sendPostedEvents();
    // The intermediate values are never shown; the text is the last one produced.
    EXPECT_EQ(shown->GetText(), L"500");
    // The bar's position has a scale of its own, so the expected value goes through the bar's
    // conversion.
    EXPECT_EQ(bar->value(), bar->ValueToPosition(kValues));
    EXPECT_EQ(staticMessages.count, 1) << "one message on its way at a time";

    // An unsynchronised write is read at the source when its message arrives.
    ASSERT_TRUE(out.SetSynchronized(false));
    QCoreApplication::sendPostedEvents();
    // Both values are written before any message is delivered, so the static must end up showing
    // the second.
    for (double value : { 7.0, 8.25 }) {
        CSPData* data = out.Lock();
        ASSERT_NE(data, nullptr);
        data->SetNumber(value);
        out.Unlock(true);
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shown->GetText(), L"8.25");
    EXPECT_TRUE(shown->ConnectInput(nullptr));
    EXPECT_TRUE(bar->ConnectInput(nullptr));
}

TEST(SPCtrlTest, AControlGoingAwayWhileConnectedLeavesTheOutputUsable)
{
    QWidget dialog;
    CFakeCtrlHost host;
    CSPOut out;
    auto* slider
        = WithId(new CSPSliderCtrl(&dialog, host, L"V", L"R", false, ESliderTicks::None, false), 1004);
    ASSERT_TRUE(slider->ConnectInput(&out));
    EXPECT_EQ(out.CountConsumers(false), 1);
    // Deleting a widget also takes it out of its parent, so the dialog will not delete it again.
    delete slider;
    EXPECT_EQ(out.CountConsumers(false), 0);
    CSPData* data = out.Lock();
    ASSERT_NE(data, nullptr);
    data->SetNumber(1);
    EXPECT_TRUE(out.Unlock(true));
    // Qt discards events still posted to a deleted object, so this delivery must pass without
    // reaching the slider.
    QCoreApplication::sendPostedEvents();
}

TEST(SPCtrlTest, KeyRulesByKind)
{
    // Windows virtual key codes.
    constexpr int kEnter = 0x0D, kF1 = 0x70, kF5 = 0x74, kDelete = 0x2E, kA = 0x41;
    const struct {
        int kind;
        int key;
        int modifiers;
        // std::nullopt means that no rule applies, which differs from a rule that says false;
        // comparing optionals keeps the two apart.
        std::optional<bool> rule;
    } cases[] = {
        { DIALOGCLASS_EDIT, kEnter, 0, std::nullopt },
        { DIALOGCLASS_EDIT, kEnter, KEYMOD_CONTROL, true },
        { DIALOGCLASS_EDIT, kF5, 0, std::nullopt },
        { DIALOGCLASS_EDIT, kF1, 0, false },
        { DIALOGCLASS_BUTTON, kF5, 0, true },
        { DIALOGCLASS_STATIC, kF5, 0, true },
        { DIALOGCLASS_LISTBOX, kF5, 0, true },
        { DIALOGCLASS_BUTTON, kEnter, 0, std::nullopt },
        { DIALOGCLASS_OTHER, kEnter, 0, false },
        { DIALOGCLASS_STATIC, kDelete, 0, true },
        { DIALOGCLASS_OTHER, kDelete, 0, std::nullopt },
        { DIALOGCLASS_BUTTON, kA, KEYMOD_CONTROL, false },
        { DIALOGCLASS_BUTTON, kA, KEYMOD_CONTROL | KEYMOD_ALT, std::nullopt },
        { DIALOGCLASS_OTHER, kA, 0, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ControlKeyRule(c.kind, c.key, c.modifiers), c.rule) << c.kind << " key " << c.key;
}

} // namespace
} // namespace qor
