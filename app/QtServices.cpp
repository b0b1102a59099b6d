/*
 * Carries requests for message boxes, clipboard access, screen geometry and beeps from whatever
 * thread asks to the GUI thread, and brings the results back. The prompt and the dispatcher each
 * queue work on a call receiver of their own, while the clipboard and desktop methods go through
 * RunOnGuiThread and so depend on the installed GuiDispatcher. Results start out as the failure or
 * default value and are overwritten by the task on the GUI thread, so a task that never ran reads
 * as a failure. Tasks capture the caller's locals by reference, which holds only because the
 * caller waits until they are done.
 */
#include "app/QtServices.h"

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QRect>
#include <QScreen>
#include <QThread>

#include "platform/QueueHandOver.h"

namespace qor {

namespace {

struct SButtonRow {
    PromptAnswer answer;
    QMessageBox::StandardButton button;
};

// Every answer listed in kButtonSets needs a row here. For a missing one ButtonOf would return Ok,
// and ShowBox would no longer recognise a click on that button.
constexpr SButtonRow kButtons[] = {
    { PromptAnswer::Ok, QMessageBox::Ok },
    { PromptAnswer::Cancel, QMessageBox::Cancel },
    { PromptAnswer::Abort, QMessageBox::Abort },
    { PromptAnswer::Retry, QMessageBox::Retry },
    { PromptAnswer::Ignore, QMessageBox::Ignore },
    { PromptAnswer::Yes, QMessageBox::Yes },
    { PromptAnswer::No, QMessageBox::No },
};

// buttons and order must name the same choices: Qt shows the first, ShowBox searches the second.
// Only the first count entries of order are meaningful; the rest are merely zero-initialised.
struct SButtonSetRow {
    PromptButtons set;
    QMessageBox::StandardButtons buttons;
    PromptAnswer order[3];
    int count;
};

const SButtonSetRow kButtonSets[] = {
    { PromptButtons::Ok, QMessageBox::Ok, { PromptAnswer::Ok }, 1 },
    { PromptButtons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel,
        { PromptAnswer::Ok, PromptAnswer::Cancel }, 2 },
    { PromptButtons::YesNo, QMessageBox::Yes | QMessageBox::No, { PromptAnswer::Yes, PromptAnswer::No }, 2 },
    { PromptButtons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
        { PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::Cancel }, 3 },
    { PromptButtons::AbortRetryIgnore, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
        { PromptAnswer::Abort, PromptAnswer::Retry, PromptAnswer::Ignore }, 3 },
    { PromptButtons::RetryCancel, QMessageBox::Retry | QMessageBox::Cancel,
        { PromptAnswer::Retry, PromptAnswer::Cancel }, 2 },
};

struct SIconRow {
    PromptIcon icon;
    QMessageBox::Icon qtIcon;
};

constexpr SIconRow kIcons[] = {
    { PromptIcon::None, QMessageBox::NoIcon },
    { PromptIcon::Information, QMessageBox::Information },
    { PromptIcon::Question, QMessageBox::Question },
    { PromptIcon::Warning, QMessageBox::Warning },
    { PromptIcon::Error, QMessageBox::Critical },
};

QMessageBox::StandardButton ButtonOf(PromptAnswer answer)
{
    for (const SButtonRow& row : kButtons)
        if (row.answer == answer)
            return row.button;
    return QMessageBox::Ok;
}

const SButtonSetRow& ButtonSetOf(PromptButtons set)
{
    for (const SButtonSetRow& row : kButtonSets)
        if (row.set == set)
            return row;
    // A set without a row is shown as a plain Ok box, so the Ok row has to stay first in the
    // table.
    return kButtonSets[0];
}

QMessageBox::Icon IconOf(PromptIcon icon)
{
    for (const SIconRow& row : kIcons)
        if (row.icon == icon)
            return row.qtIcon;
    return QMessageBox::NoIcon;
}

// GUI thread.
PromptAnswer ShowBox(const PromptRequest& request)
{
    const SButtonSetRow& set = ButtonSetOf(request.buttons);
    QMessageBox box(IconOf(request.icon), QString::fromStdWString(request.caption),
        QString::fromStdWString(request.text), set.buttons);
    box.setDefaultButton(ButtonOf(DefaultAnswer(request)));
    if (request.systemModal)
        box.setWindowModality(Qt::ApplicationModal);
    // exec runs a nested event loop, so other events and queued calls are still handled while the
    // box is open. It returns the value of the clicked standard button: with YesNo, a click on No
    // equals ButtonOf(order[1]) and gives PromptAnswer::No.
    const int chosen = box.exec();
    for (int i = 0; i < set.count; ++i)
        if (ButtonOf(set.order[i]) == chosen)
            return set.order[i];
    // Closing the box with Escape or its close button answers Cancel where the set has it,
    // else the default button.
    for (int i = 0; i < set.count; ++i)
        if (set.order[i] == PromptAnswer::Cancel)
            return PromptAnswer::Cancel;
    return DefaultAnswer(request);
}

// Runs task on the GUI thread and waits for it; false when it could not run there.
bool RunOnGuiThread(const std::function<void()>& task)
{
    GuiDispatcher* dispatcher = GuiDispatcher::Instance();
    if (!dispatcher || !QCoreApplication::instance() || QCoreApplication::closingDown())
        return false;
    // Set only after the task has returned. Invoke itself reports nothing, so this flag is how a
    // call that was dropped becomes false.
    bool ran = false;
    dispatcher->Invoke([&task, &ran] {
        task();
        ran = true;
    });
    return ran;
}

} // namespace

PromptAnswer CQtUserPrompt::Ask(const PromptRequest& request)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QCoreApplication::closingDown())
        return DefaultAnswer(request);
    // The GUI thread must show the box directly: queueing the call and waiting for it would block
    // the very thread that has to run it.
    if (QThread::currentThread() == app->thread())
        return ShowBox(request);
    // The default answer stands if the queued call ends without having shown the box.
    PromptAnswer answer = DefaultAnswer(request);
    InvokeQueuedAndWait(&m_calls, [&answer, &request] { answer = ShowBox(request); });
    return answer;
}

// Without an application object the task is dropped and the caller is not told. Unlike Invoke,
// this does not run the task in place when called on the GUI thread.
void CQtGuiDispatcher::Post(std::function<void()> task)
{
    if (QCoreApplication::instance())
        PostCall(&m_calls, std::move(task));
}

void CQtGuiDispatcher::Invoke(std::function<void()> task)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // On the GUI thread the task runs at once, since a wait for a queued call would never end
    // there. This also lets the clipboard and desktop methods be called from either side.
    if (IsGuiThread()) {
        task();
        return;
    }
    InvokeQueuedAndWait(&m_calls, task);
}

bool CQtGuiDispatcher::IsGuiThread() const
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool CQtClipboard::GetText(std::wstring& text)
{
    // Three outcomes: this value stays when the task did not run or Qt has no clipboard,
    // kClipboardNoText means the clipboard was reached but holds no text, and 0 is success.
    int error = kClipboardUnavailable;
    QString read;
    RunOnGuiThread([&error, &read] {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
        if (data && data->hasText()) {
            read = data->text();
            error = 0;
        } else {
            error = kClipboardNoText;
        }
    });
    // Recorded by the asking thread after the wait, not inside the task. Success records 0 and so
    // replaces an earlier error.
    SetLastError(error);
    if (error)
        return false;
    // text is written on success alone; after a failure the caller's string is unchanged.
    text = read.toStdWString();
    return true;
}

bool CQtClipboard::SetText(const std::wstring& text)
{
    int error = kClipboardUnavailable;
    const QString value = QString::fromStdWString(text);
    RunOnGuiThread([&error, &value] {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            clipboard->setText(value, QClipboard::Clipboard);
            error = 0;
        }
    });
    SetLastError(error);
    return error == 0;
}

bool CQtClipboard::SetData(const std::vector<ClipboardFormat>& formats)
{
    int error = kClipboardUnavailable;
    RunOnGuiThread([&error, &formats] {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            // Made on the GUI thread; the clipboard owns it from here on.
            auto* data = new QMimeData;
            // All formats go into one QMimeData because setMimeData replaces the whole clipboard
            // content; set one by one, only the last would remain. QByteArray copies the bytes, so
            // the caller's vector need not outlive the call.
            for (const ClipboardFormat& format : formats)
                data->setData(QString::fromStdString(format.mimeType),
                    QByteArray(format.bytes.data(), static_cast<qsizetype>(format.bytes.size())));
            clipboard->setMimeData(data, QClipboard::Clipboard);
            error = 0;
        }
    });
    SetLastError(error);
    return error == 0;
}

bool CQtClipboard::Empty()
{
    int error = kClipboardUnavailable;
    RunOnGuiThread([&error] {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            clipboard->clear(QClipboard::Clipboard);
            error = 0;
        }
    });
    SetLastError(error);
    return error == 0;
}

namespace {

// The screens' geometries, asked on the GUI thread; none without one.
std::vector<QRect> ScreenRects()
{
    std::vector<QRect> rects;
    RunOnGuiThread([&rects] {
        for (const QScreen* screen : QGuiApplication::screens())
            rects.push_back(screen->geometry());
    });
    return rects;
}

} // namespace

int CQtDesktop::GetMonitorCount()
{
    return static_cast<int>(ScreenRects().size());
}

SVirtualScreen CQtDesktop::GetVirtualScreen()
{
    // Keeps its initial value when there is no GUI thread or no primary screen. Otherwise it spans
    // all screens, and its origin can be negative: with two screens 1920 wide and the primary on
    // the right, x is -1920 and width 3840.
    SVirtualScreen result;
    RunOnGuiThread([&result] {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect all = screen->virtualGeometry();
            result = { all.x(), all.y(), all.width(), all.height() };
        }
    });
    return result;
}

bool CQtDesktop::EnumerateMonitors(const std::function<bool(const SMonitorRect&)>& visit)
{
    // The geometries are copied first, so visit runs on the calling thread and a screen added
    // during the walk is not seen.
    const std::vector<QRect> rects = ScreenRects();
    if (rects.empty())
        return false;
    for (const QRect& rect : rects) {
        // Right and bottom lie just outside the monitor.
        const SMonitorRect monitor { rect.x(), rect.y(), static_cast<long>(rect.x()) + rect.width(),
            static_cast<long>(rect.y()) + rect.height() };
        // A visitor that returns false ends the walk early, yet the result is still true; false is
        // kept for having no monitor at all.
        if (!visit(monitor))
            break;
    }
    return true;
}

bool CQtDesktop::MessageBeep(unsigned)
{
    return RunOnGuiThread([] { QApplication::beep(); });
}

bool CQtDesktop::Beep(int, int durationMs)
{
    if (!RunOnGuiThread([] { QApplication::beep(); }))
        return false;
    // The calling thread sleeps, after the GUI task has finished, so the window stays responsive
    // unless the caller is the GUI thread itself. A zero or negative duration returns at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(durationMs));
    return true;
}

bool IsHeadlessPlatform()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

} // namespace qor
