// A display double for graph tests: it keeps the events its graphs post to the shell, the
// messages they send it and the dialog-focus flag they set.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/display/DisplayServices.h"

namespace qor::test {

// Stands in for a display and stores what a graph sends through it, so a test can compare the
// traffic afterwards. Shell notifications become SRecordedEvent entries with their senders in a
// parallel vector, and display messages become SSentMessage entries. Both records compare by
// value, which lets a test check a whole vector at once. The remaining overrides give fixed
// answers or do nothing.
struct SRecordedEvent {
    unsigned id;
    long value;
    std::wstring text;
    bool operator==(const SRecordedEvent&) const = default;
};

// googletest uses this operator to print events when a comparison fails; the id appears in hex,
// and std::dec restores the stream for the value.
inline std::ostream& operator<<(std::ostream& out, const SRecordedEvent& e)
{
    return out << std::hex << e.id << std::dec << " " << e.value << " '"
               << std::string(e.text.begin(), e.text.end()) << "'";
}

struct SSentMessage {
    unsigned message;
    std::intptr_t lParam;
    bool operator==(const SSentMessage&) const = default;
};

class CRecordingDisplay : public CSPDisplay {
public:
    int GetStyle() const override { return 0; }
    int GetGraphContainerCount() const override { return 1; }
    CSPDialog* GetDialog() const override { return nullptr; }
    void SetShell(CShell*) override { }
    int GetWindowState() const override { return WINDOWSTATE_VISIBLE; }
    bool RequestShow(int, bool) override { return true; }
    // The text arrives owned and is freed on return, so a copy is stored. A null text is recorded
    // as an empty one. Both vectors grow together: senders[i] posted events[i].
    int NotifyShell(const void* sender, unsigned id, long value, std::unique_ptr<std::wstring> text) override
    {
        senders.push_back(sender);
        events.push_back({ id, value, text ? *text : L"" });
        return 1;
    }
    long SendDisplayMessage(unsigned message, std::uintptr_t, std::intptr_t lParam) override
    {
        sent.push_back({ message, lParam });
        return 0;
    }
    void SetDialogFocused(bool focused) override { dialogFocused = focused; }

    std::vector<const void*> senders;
    std::vector<SRecordedEvent> events;
    std::vector<SSentMessage> sent;
    // Starts true, so a graph that clears the flag leaves a visible change.
    bool dialogFocused = true;
};

} // namespace qor::test
