// DDE round trips between two programs on one session bus, against plain QtDBus method calls
// between two processes as the baseline. Run by bench/dde/run.sh, which starts the serving
// QOR program and this program's echo service on a private bus.
//   dde_bench echo            serves org.qor.bench.Echo (Echo(s) -> ay of 1 kB)
//   dde_bench client [count]  times the baseline, DDE requests and DDE pokes with an advise loop
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include "ipc/dde/DdeConv.h"
#include "ipc/dde/DdeFormats.h"
#include "ipc/dde/DdeServer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kEchoName = "org.qor.bench.Echo";
const QByteArray kKilobyte(1024, 'x');

class CEcho final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        QDBusConnection(connection).send(message.createReply(QVariant(kKilobyte)));
        return true;
    }
};

struct SFigures {
    double perSecond;
    double medianUs;
};

SFigures Figures(std::vector<double> micros)
{
    double total = 0;
    for (double m : micros)
        total += m;
    std::sort(micros.begin(), micros.end());
    return { micros.size() / (total / 1e6), micros[micros.size() / 2] };
}

void Report(const char* what, const SFigures& f, const SFigures& baseline)
{
    std::printf("%-34s %9.0f per s  median %7.1f us  (%.2fx the baseline's median)\n", what, f.perSecond,
        f.medianUs, f.medianUs / baseline.medianUs);
}

// A client conversation that counts the advises it receives.
class CCountingConv final : public qor::CDDEConv {
public:
    using CDDEConv::CDDEConv;
    bool AdviseData(
        std::uint16_t, const std::wstring&, const std::wstring&, std::span<const std::uint8_t>, bool) override
    {
        ++advises;
        return true;
    }
    int advises = 0;
};

int Echo()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    static CEcho echo;
    if (!bus.registerService(QString::fromLatin1(kEchoName))
        || !bus.registerVirtualObject(QStringLiteral("/echo"), &echo))
        return 1;
    return QCoreApplication::exec();
}

int Client(int count)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    std::vector<double> micros;

    // Baseline: plain QtDBus calls answered with 1 kB by another process.
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kEchoName),
        QStringLiteral("/echo"), QStringLiteral("org.qor.bench.Echo"), QStringLiteral("Echo"));
    call << QStringLiteral("item");
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (reply.type() != QDBusMessage::ReplyMessage)
            return 2;
    }
    const SFigures baseline = Figures(micros);

    qor::CDDEServer server;
    if (!server.Create(L"QORBench"))
        return 3;
    auto* conv = new CCountingConv(&server);
    conv->AddRef();
    if (!conv->ConnectTo(L"QOR", L"QOR"))
        return 4;
    const std::string text(1023, 'k');
    qor::DdeBytes kilobyte(text.begin(), text.end());
    kilobyte.push_back(0);
    if (!conv->Poke(qor::CF_TEXT, L"CommandList", kilobyte))
        return 5;

    micros.clear();
    qor::DdeBytes data;
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        const bool ok = conv->RequestFormat(L"CommandList", qor::CF_TEXT, 10000, data);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (!ok || data.size() != 1024)
            return 6;
    }
    const SFigures requests = Figures(micros);

    // Pokes with a hot advise loop: each poke waits for its advise to come back.
    if (!conv->StartAdvise(L"CommandList", qor::CF_TEXT, true))
        return 7;
    micros.clear();
    for (int i = 0; i < count; ++i) {
        const int before = conv->advises;
        const auto start = Clock::now();
        if (!conv->Poke(qor::CF_TEXT, L"CommandList", kilobyte))
            return 8;
        while (conv->advises == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    const SFigures pokes = Figures(micros);
    conv->Disconnect();
    conv->Release();

    std::printf("%d round trips each, 1 kB of text\n", count);
    Report("QtDBus method call (baseline)", baseline, baseline);
    Report("DDE REQUEST", requests, baseline);
    Report("DDE POKE with its advise", pokes, baseline);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "echo")
        return Echo();
    if (mode == "client")
        return Client(argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000);
    std::fprintf(stderr, "usage: dde_bench echo | client [count]\n");
    return 1;
}
