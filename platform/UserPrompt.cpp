/*
 * Turns a message-box request into an answer, through an installed service or a built-in fallback
 * that needs no screen. AskUser packs its arguments into a request and passes it to whatever
 * Instance returns. The fallback writes the text out, records the request, then takes the first
 * answer available: forced, environment, default button. The installed pointer is atomic, the log
 * sink has a global mutex, and each HeadlessPrompt keeps its record behind a mutex of its own.
 */
#include "platform/UserPrompt.h"

#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <span>
#include <string_view>

namespace qor {

namespace {

struct ButtonSetRow {
    PromptButtons set;
    // Slots of buttons past count are zero, which is no PromptAnswer, so readers must stop at
    // count.
    std::size_t count;
    std::array<PromptAnswer, 3> buttons;
};

// The buttons of each set in the order the box shows them.
constexpr ButtonSetRow kButtonSets[] = {
    { PromptButtons::Ok, 1, { PromptAnswer::Ok } },
    { PromptButtons::OkCancel, 2, { PromptAnswer::Ok, PromptAnswer::Cancel } },
    { PromptButtons::YesNo, 2, { PromptAnswer::Yes, PromptAnswer::No } },
    { PromptButtons::YesNoCancel, 3, { PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::Cancel } },
    { PromptButtons::AbortRetryIgnore, 3,
        { PromptAnswer::Abort, PromptAnswer::Retry, PromptAnswer::Ignore } },
    { PromptButtons::RetryCancel, 2, { PromptAnswer::Retry, PromptAnswer::Cancel } },
};

struct AnswerWordRow {
    std::string_view word;
    PromptAnswer answer;
};

// Words must be lower case here, as ParsePromptAnswer folds only its input before comparing.
constexpr AnswerWordRow kAnswerWords[] = {
    { "ok", PromptAnswer::Ok },
    { "cancel", PromptAnswer::Cancel },
    { "abort", PromptAnswer::Abort },
    { "retry", PromptAnswer::Retry },
    { "ignore", PromptAnswer::Ignore },
    { "yes", PromptAnswer::Yes },
    { "no", PromptAnswer::No },
};

std::span<const PromptAnswer> ButtonsOf(PromptButtons set)
{
    for (const ButtonSetRow& row : kButtonSets)
        if (row.set == set)
            return { row.buttons.data(), row.count };
    // A value outside the enumeration gets the Ok row, so the span is never empty and
    // DefaultAnswer can index 0.
    return { kButtonSets[0].buttons.data(), kButtonSets[0].count };
}

bool InSet(PromptButtons set, PromptAnswer answer)
{
    const auto buttons = ButtonsOf(set);
    return std::find(buttons.begin(), buttons.end(), answer) != buttons.end();
}

// Not owned: an installed object must outlive every Ask still running on it.
std::atomic<UserPrompt*> g_installed { nullptr };

std::mutex g_sinkLock;
std::function<void(const std::wstring&)> g_logSink;

HeadlessPrompt& HeadlessDefault()
{
    static HeadlessPrompt prompt;
    return prompt;
}

} // namespace

PromptAnswer DefaultAnswer(const PromptRequest& request)
{
    const auto buttons = ButtonsOf(request.buttons);
    // A default beyond the set falls back to the first button, as the system did.
    const bool inRange
        = request.defaultButton >= 0 && static_cast<std::size_t>(request.defaultButton) < buttons.size();
    // With YesNo, 1 gives No, while 2 or -1 gives Yes.
    return buttons[inRange ? static_cast<std::size_t>(request.defaultButton) : 0];
}

std::optional<PromptAnswer> ParsePromptAnswer(const std::string& word)
{
    std::string_view w(word);
    while (!w.empty() && (w.front() == ' ' || w.front() == '\t'))
        w.remove_prefix(1);
    while (!w.empty() && (w.back() == ' ' || w.back() == '\t' || w.back() == '\n' || w.back() == '\r'))
        w.remove_suffix(1);
    // " Yes\n" arrives here as "Yes" and is looked up as "yes"; only ASCII letters are folded,
    // whatever the locale.
    std::string lower(w);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (const AnswerWordRow& row : kAnswerWords)
        if (row.word == lower)
            return row.answer;
    return std::nullopt;
}

UserPrompt& UserPrompt::Instance()
{
    // Acquire pairs with the release in Install, so a thread that sees the pointer also sees the
    // object fully built.
    UserPrompt* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : HeadlessDefault();
}

UserPrompt* UserPrompt::Install(UserPrompt* prompt)
{
    return g_installed.exchange(prompt, std::memory_order_acq_rel);
}

void UserPrompt::SetLogSink(std::function<void(const std::wstring&)> sink)
{
    std::lock_guard lock(g_sinkLock);
    g_logSink = std::move(sink);
}

// Held by shared_ptr, so copies of a HeadlessPrompt share one count, last request and forced
// answer.
struct HeadlessPrompt::State {
    mutable std::mutex lock;
    std::optional<PromptAnswer> forced;
    int asked = 0;
    PromptRequest last;
};

std::shared_ptr<HeadlessPrompt::State> HeadlessPrompt::MakeState()
{
    return std::make_shared<State>();
}

PromptAnswer HeadlessPrompt::Ask(const PromptRequest& request)
{
    const std::wstring line = request.caption.empty() ? request.text : request.caption + L": " + request.text;
    const std::string bytes = ToUtf8(line) + "\n";
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);

    std::function<void(const std::wstring&)> sink;
    {
        std::lock_guard lock(g_sinkLock);
        // Copied under the lock but called outside it, so a sink may itself call SetLogSink or Ask
        // without deadlock. A replaced sink can therefore still be running after SetLogSink
        // returns.
        sink = g_logSink;
    }
    if (sink)
        sink(line);

    std::optional<PromptAnswer> forced;
    {
        std::lock_guard lock(m_state->lock);
        // Counted and recorded before an answer is chosen, so forced answers show up too.
        ++m_state->asked;
        m_state->last = request;
        forced = m_state->forced;
    }
    // Not checked against the set: a forced Yes is returned even for an Ok box.
    if (forced)
        return *forced;

    if (const char* env = std::getenv("QOR_MSGBOX_ANSWER")) {
        const auto answer = ParsePromptAnswer(env);
        // "yes" for an OkCancel box is ignored and the default button answers.
        if (answer && InSet(request.buttons, *answer))
            return *answer;
    }
    return DefaultAnswer(request);
}

// Passing nullopt brings back the environment and default answers.
void HeadlessPrompt::ForceAnswer(std::optional<PromptAnswer> answer)
{
    std::lock_guard lock(m_state->lock);
    m_state->forced = answer;
}

int HeadlessPrompt::AskedCount() const
{
    std::lock_guard lock(m_state->lock);
    return m_state->asked;
}

PromptRequest HeadlessPrompt::LastRequest() const
{
    std::lock_guard lock(m_state->lock);
    return m_state->last;
}

PromptAnswer AskUser(const std::wstring& text, const std::wstring& caption, PromptButtons buttons,
    PromptIcon icon, int defaultButton, bool systemModal)
{
    PromptRequest request;
    request.text = text;
    request.caption = caption;
    request.buttons = buttons;
    request.icon = icon;
    request.defaultButton = defaultButton;
    request.systemModal = systemModal;
    return UserPrompt::Instance().Ask(request);
}

} // namespace qor
