// Hand-overs between threads through Qt's event queue. Besides checking what arrives, these
// tests are run under the thread sanitizer (make tsan): there, a hand-over that is not marked
// (Qt's own locks are invisible to it) is reported as a race and fails the test.
#include "platform/QueueHandOver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include "platform/Sync.h"

namespace qor {
namespace {

// An event with a text long enough to live on the heap, written by the poster.
class CTextEvent final : public QEvent {
public:
    static QEvent::Type Kind()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    explicit CTextEvent(std::wstring value)
        : QEvent(Kind())
        , text(std::move(value))
    {
    }
    std::wstring text;
};

// Collects the texts it is sent, on the thread it lives in; done is set at the expected count.
class CReceiver final : public QObject {
public:
    explicit CReceiver(std::size_t expected)
        : m_expected(expected)
    {
    }
    // Delivery takes the hand-over first, as the program's application object does.
    bool event(QEvent* event) override
    {
        MarkDeliveredTo(this);
        if (event->type() != CTextEvent::Kind())
            return QObject::event(event);
        received.push_back(static_cast<CTextEvent*>(event)->text);
        onOwnThread = onOwnThread && QThread::currentThread() == thread();
        if (received.size() == m_expected)
            done.Set();
        return true;
    }

    // Read by the test after done.
    std::vector<std::wstring> received;
    bool onOwnThread = true;
    Event done;

private:
    std::size_t m_expected;
};

class QueueHandOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QCoreApplication::instance())
            m_app = std::make_unique<QCoreApplication>(m_argc, m_argv);
        m_worker.start();
    }
    void TearDown() override
    {
        m_worker.quit();
        m_worker.wait();
    }
    // A receiver made after the worker started, so that nothing orders the test's writes
    // before the worker's reads but the hand-over itself.
    std::unique_ptr<CReceiver> MakeReceiver(std::size_t expected)
    {
        auto receiver = std::make_unique<CReceiver>(expected);
        receiver->moveToThread(&m_worker);
        return receiver;
    }
    static std::wstring TextNumber(int i)
    {
        return std::wstring(300, static_cast<wchar_t>(L'a' + i % 26)) + std::to_wstring(i);
    }

    QThread m_worker;

private:
    int m_argc = 1;
    char m_name[8] = "tests";
    char* m_argv[2] = { m_name, nullptr };
    std::unique_ptr<QCoreApplication> m_app;
};

TEST_F(QueueHandOverTest, PostedEventsCarryTheirTextsToTheReceiverThreadInOrder)
{
    constexpr int kCount = 64;
    auto receiver = MakeReceiver(kCount);
    for (int i = 0; i < kCount; ++i) {
        auto* event = new CTextEvent(TextNumber(i));
        MarkPostedTo(receiver.get());
        QCoreApplication::postEvent(receiver.get(), event);
    }
    ASSERT_TRUE(receiver->done.Wait(10000));
    ASSERT_EQ(receiver->received.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(receiver->received[i], TextNumber(i)) << i;
    EXPECT_TRUE(receiver->onOwnThread);
    m_worker.quit();
    m_worker.wait();
}

TEST_F(QueueHandOverTest, PostedCallRunsOnTheReceiverThreadAndHandsItsResultsBack)
{
    CCallReceiver receiver;
    receiver.moveToThread(&m_worker);
    for (int round = 0; round < 20; ++round) {
        const std::wstring input = TextNumber(round);
        std::vector<std::wstring> output;
        QThread* ranOn = nullptr;
        InvokeQueuedAndWait(&receiver, [&] {
            ranOn = QThread::currentThread();
            output.push_back(input + L"!");
            output.emplace_back(200, L'z');
        });
        ASSERT_EQ(output.size(), 2u) << round;
        EXPECT_EQ(output[0], input + L"!");
        EXPECT_EQ(output[1], std::wstring(200, L'z'));
        EXPECT_EQ(ranOn, &m_worker);
    }
    m_worker.quit();
    m_worker.wait();
}

} // namespace
} // namespace qor
