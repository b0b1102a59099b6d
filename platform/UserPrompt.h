// The one service through which the program shows message boxes. With a screen the
// program installs a Qt implementation that shows the box on the GUI thread while the
// caller waits; without one the headless default writes the text to standard error and
// the log sink and answers the default button, or the answer named by the environment
// variable QOR_MSGBOX_ANSWER (ok, yes, no, abort, retry, ignore, cancel).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qor {

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, AbortRetryIgnore, RetryCancel };
enum class PromptIcon { None, Information, Question, Warning, Error };
// Numbered as scripts and logs see the answers (the Windows message-box numbering).
enum class PromptAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct PromptRequest {
    std::wstring text;
    std::wstring caption;
    PromptButtons buttons = PromptButtons::Ok;
    PromptIcon icon = PromptIcon::None;
    int defaultButton = 0; // index into the buttons of the set, 0 = first
    bool systemModal = false;
};

// The buttons of a set in their order, and the answer of the default button.
PromptAnswer DefaultAnswer(const PromptRequest& request);
// Parses "ok", "yes", ... (case-insensitive); nothing for an unknown word.
std::optional<PromptAnswer> ParsePromptAnswer(const std::string& word);

class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    // Shows the box and returns the answer; may be called from any thread.
    virtual PromptAnswer Ask(const PromptRequest& request) = 0;

    // The service in use (the headless one until another is installed).
    static UserPrompt& Instance();
    // Installs a service; null restores the headless one. Returns the previous one
    // (null when it was the headless default). The caller keeps ownership.
    static UserPrompt* Install(UserPrompt* prompt);
    // Where the headless service also writes the box text (the log); empty for none.
    static void SetLogSink(std::function<void(const std::wstring&)> sink);
};

// The headless service: writes the line "caption: text" (the text alone when there is no
// caption) to stderr and the log sink, then answers QOR_MSGBOX_ANSWER when it names a
// button of the set, else the default button. A forced answer (tests) overrides both.
class HeadlessPrompt final : public UserPrompt {
public:
    PromptAnswer Ask(const PromptRequest& request) override;
    void ForceAnswer(std::optional<PromptAnswer> answer);
    // How many boxes were asked, and the last request (for tests).
    int AskedCount() const;
    PromptRequest LastRequest() const;

private:
    struct State;
    std::shared_ptr<State> m_state = MakeState();
    static std::shared_ptr<State> MakeState();
};

// Shorthand for the common box.
PromptAnswer AskUser(const std::wstring& text, const std::wstring& caption,
    PromptButtons buttons = PromptButtons::Ok, PromptIcon icon = PromptIcon::None, int defaultButton = 0,
    bool systemModal = false);

} // namespace qor
