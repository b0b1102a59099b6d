// A log line under construction: loaders, the compiler, the environment and the shells
// format their report lines into one and post it to the main window's log as a whole line.
#pragma once

#include <atomic>
#include <string>

namespace qor {

class CMainWindow;

class CMsgString {
public:
    CMsgString() = default;
    virtual ~CMsgString() = default;
    CMsgString(const CMsgString&) = delete;
    CMsgString& operator=(const CMsgString&) = delete;

    // The window that receives the lines; none until set.
    void SetTarget(CMainWindow* target) { m_target.store(target); }
    CMainWindow* GetTarget() const { return m_target.load(); }

    // The line being built; owned by whoever holds the poster (the environment's poster is
    // used under the environment lock).
    std::wstring& Text() { return m_text; }
    const std::wstring& Text() const { return m_text; }
    // Replaces the line by the printf-style wide format ("%s" takes wchar_t*).
    void Format(const wchar_t* format, ...);

    // Posts a copy of the line followed by text (when not null) as one log line. Without a
    // target nothing is posted and 0 is returned; otherwise the posting result (nonzero on
    // success). The line itself stays as it was.
    int Post(const wchar_t* text = nullptr);
    // Posts the request that clears the log.
    int PostClear();

private:
    std::wstring m_text;
    std::atomic<CMainWindow*> m_target { nullptr };
};

} // namespace qor
