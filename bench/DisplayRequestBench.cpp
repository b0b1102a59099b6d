// Display requests: the round trip of a request from a shell thread to its handler on the GUI
// thread and back (post, handler, signal, the shell wakes), against QMetaObject::invokeMethod
// with Qt::BlockingQueuedConnection doing the same empty work (goal: within 1.5 ×). The GUI
// thread runs its event loop meanwhile, with the display service's key filter and message
// gate installed as in the program; each iteration is a batch of round trips timed by hand.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "runtime/display/DisplayRequestTypes.h"
#include "runtime/display/DisplayService.h"
#include "runtime/display/GuiRequest.h"
#include "zelgraph/display/DisplayHostService.h"
#include "zelgraph/display/SPDisplayFrame.h"

namespace qor {

void EnsureBenchApplication();

namespace {

constexpr int kRoundTrips = 2000;

// Runs trip kRoundTrips times on a thread of its own while the GUI thread runs its loop;
// the seconds the trips took.
double TimeRoundTrips(const std::function<void()>& trip)
{
    QEventLoop loop;
    std::chrono::steady_clock::duration took {};
    std::thread shell([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRoundTrips; ++i)
            trip();
        took = std::chrono::steady_clock::now() - start;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    shell.join();
    return std::chrono::duration<double>(took).count();
}

void BM_DisplayRequestRoundTrip(benchmark::State& state)
{
    EnsureBenchApplication();
    CDisplayHostService service;
    SDisplayStartParams params;
    params.name = L"bench";
    CSPDisplayFrame frame(params, nullptr);
    SGuiRequest request;
    SDisplaySetDialogLayout layout { 1, 2, 3, 4 };
    for (auto _ : state) {
        const double seconds = TimeRoundTrips([&] {
            // As a proxy sends it: the result cleared, the request carried by the block.
            AnswerTypedRequest(layout, 0);
            request.Carry(layout);
            request.m_event.Reset();
            // The dialog's margins while it has no window: a handler that stores four numbers.
            if (frame.PostRequest(SDisplaySetDialogLayout::kId, request))
                request.m_event.Wait();
            request.Release();
            benchmark::DoNotOptimize(layout.result);
        });
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
}
BENCHMARK(BM_DisplayRequestRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DisplayBlockingInvokeRoundTrip(benchmark::State& state)
{
    EnsureBenchApplication();
    QObject receiver;
    std::intptr_t result = 0;
    for (auto _ : state) {
        const double seconds = TimeRoundTrips([&] {
            QMetaObject::invokeMethod(
                &receiver, [&result] { result = 0; }, Qt::BlockingQueuedConnection);
            benchmark::DoNotOptimize(result);
        });
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
}
BENCHMARK(BM_DisplayBlockingInvokeRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qor
