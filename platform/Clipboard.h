// The system clipboard as the program uses it: one Unicode text that can be read, replaced
// or removed, or a picture in several binary formats (MIME types) at once. The program installs a Qt
// implementation (app/) that reaches QClipboard on the GUI thread; until then, and in unit tests, an
// in-process clipboard serves.
//
// Failures are reported the way errno is: a call that returns false leaves its reason in
// ClipboardService::LastError() for the calling thread (kClipboardNoText when the clipboard
// holds no text, kClipboardUnavailable when it cannot be reached, ENOMEM when the text could
// not be copied). Any thread may call the services; each call is complete in itself.
#pragma once

#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qor {

inline constexpr int kClipboardNoText = ENODATA;
inline constexpr int kClipboardUnavailable = ENXIO;

// One format of clipboard contents: its MIME type and its bytes.
struct ClipboardFormat {
    std::string mimeType;
    std::string bytes;
};

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    // The clipboard's text; false when it holds none or cannot be read.
    virtual bool GetText(std::wstring& text) = 0;
    // Replaces the clipboard's contents by the text.
    virtual bool SetText(const std::wstring& text) = 0;
    // Removes the clipboard's contents.
    virtual bool Empty() = 0;
    // Replaces the clipboard's contents by the formats, all offered together. A service that
    // holds texts only reports the clipboard unavailable.
    virtual bool SetData(const std::vector<ClipboardFormat>& formats);

    // The service in use (the in-process one until another is installed).
    static ClipboardService& Instance();
    // Installs a service; null restores the in-process one. Returns the previous one (null
    // when it was the in-process default). The caller keeps ownership.
    static ClipboardService* Install(ClipboardService* service);
    // The reason of the calling thread's last failed call; 0 after a successful one.
    static int LastError();

protected:
    // Implementations record the outcome of every call (0 for success).
    static void SetLastError(int error);
};

// A clipboard that lives in the process: what SetText stores, GetText reads back.
class MemoryClipboard final : public ClipboardService {
public:
    bool GetText(std::wstring& text) override;
    bool SetText(const std::wstring& text) override;
    bool Empty() override;
    bool SetData(const std::vector<ClipboardFormat>& formats) override;
    // The bytes of a format set by SetData; false when the clipboard holds no such format.
    bool GetData(const std::string& mimeType, std::string& bytes);

private:
    std::mutex m_lock;
    std::optional<std::wstring> m_text;
    std::vector<ClipboardFormat> m_formats;
};

} // namespace qor
