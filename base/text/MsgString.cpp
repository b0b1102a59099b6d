/*
 * Builds a report line in the object's own text and sends copies of it to the target window as
 * messages, so one line can be posted more than once.
 */
#include "base/text/MsgString.h"

#include <cstdarg>

#include "base/shell/MainWindow.h"
#include "base/shell/ShellMessages.h"
#include "platform/WideFormat.h"

namespace qor {

void CMsgString::Format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    m_text = FormatWV(format, args);
    va_end(args);
}

int CMsgString::Post(const wchar_t* text)
{
    // Read once, so the null test and the call use the same window even if SetTarget runs in
    // between.
    CMainWindow* target = m_target.load();
    if (!target)
        return 0;
    std::wstring line = m_text;
    if (text)
        line += text;
    return target->PostMessage(MakeMessage(UWM_LOG_MESSAGE, 0, 0, std::move(line))) ? 1 : 0;
}

int CMsgString::PostClear()
{
    CMainWindow* target = m_target.load();
    if (!target)
        return 0;
    return target->PostMessage(Message { UWM_LOG_MESSAGE, 1, 0, nullptr }) ? 1 : 0;
}

} // namespace qor
