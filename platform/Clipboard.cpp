/*
 * Keeps a process-wide pointer to the clipboard service in use and supplies the in-process
 * clipboard that answers while that pointer is null. Each MemoryClipboard call holds the object's
 * mutex from start to end and records its outcome in a per-thread error slot. Text and formats
 * exclude each other: storing one kind drops the other.
 */
#include "platform/Clipboard.h"

#include <atomic>
#include <new>

namespace qor {

namespace {

std::atomic<ClipboardService*> g_installed { nullptr };
thread_local int t_lastError = 0;

MemoryClipboard& InProcessDefault()
{
    static MemoryClipboard clipboard;
    return clipboard;
}

} // namespace

ClipboardService& ClipboardService::Instance()
{
    // Pairs with the exchange in Install, so a thread that sees the new pointer also sees the
    // service fully built.
    ClipboardService* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : InProcessDefault();
}

ClipboardService* ClipboardService::Install(ClipboardService* service)
{
    return g_installed.exchange(service, std::memory_order_acq_rel);
}

int ClipboardService::LastError()
{
    return t_lastError;
}

void ClipboardService::SetLastError(int error)
{
    t_lastError = error;
}

bool ClipboardService::SetData(const std::vector<ClipboardFormat>&)
{
    SetLastError(kClipboardUnavailable);
    return false;
}

bool MemoryClipboard::GetText(std::wstring& text)
{
    std::lock_guard guard(m_lock);
    // An empty string that was stored still counts as text; only an unset optional fails here.
    if (!m_text) {
        SetLastError(kClipboardNoText);
        return false;
    }
    try {
        text = *m_text;
    } catch (const std::bad_alloc&) {
        SetLastError(ENOMEM);
        return false;
    }
    SetLastError(0);
    return true;
}

bool MemoryClipboard::SetText(const std::wstring& text)
{
    std::lock_guard guard(m_lock);
    try {
        m_formats.clear();
        m_text = text;
    } catch (const std::bad_alloc&) {
        // A failed copy leaves the clipboard empty, since the formats are already gone by then.
        m_text.reset();
        SetLastError(ENOMEM);
        return false;
    }
    SetLastError(0);
    return true;
}

bool MemoryClipboard::Empty()
{
    std::lock_guard guard(m_lock);
    m_text.reset();
    m_formats.clear();
    SetLastError(0);
    return true;
}

bool MemoryClipboard::SetData(const std::vector<ClipboardFormat>& formats)
{
    std::lock_guard guard(m_lock);
    m_text.reset();
    try {
        m_formats = formats;
    } catch (const std::bad_alloc&) {
        m_formats.clear();
        SetLastError(ENOMEM);
        return false;
    }
    SetLastError(0);
    return true;
}

bool MemoryClipboard::GetData(const std::string& mimeType, std::string& bytes)
{
    std::lock_guard guard(m_lock);
    // The first match wins if a MIME type was stored twice. A missing format reports the same code
    // as missing text.
    for (const ClipboardFormat& format : m_formats)
        if (format.mimeType == mimeType) {
            bytes = format.bytes;
            SetLastError(0);
            return true;
        }
    SetLastError(kClipboardNoText);
    return false;
}

} // namespace qor
