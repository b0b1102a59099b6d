#include "app/LogList.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace qor {

namespace {

void WriteLine(std::FILE* stream, std::wstring_view line)
{
    const std::string bytes = ToUtf8(line);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fputc('\n', stream);
    // Lines are written as they come, so that a reader (or a crash) sees the log up to date.
    std::fflush(stream);
}

} // namespace

CLogList::CLogList(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setUniformItemSizes(true);
}

CLogList::~CLogList() = default;

void CLogList::AddLine(std::wstring_view line)
{
    if (m_logFile)
        WriteLine(m_logFile.get(), line);
    if (m_echo)
        WriteLine(m_echo, line);

    setUpdatesEnabled(false);
    addItem(QString::fromStdWString(std::wstring(line)));
    while (count() > kMaxLines)
        std::unique_ptr<QListWidgetItem>(takeItem(0)).reset();
    setUpdatesEnabled(true);
    ScrollToBottomSoon();
}

void CLogList::ScrollToBottomSoon()
{
    // Scrolling lays every line out again: lines that arrive together (a start-up, a script
    // that writes in a loop) are scrolled to once, when the queue has delivered them.
    if (m_scrollPending)
        return;
    m_scrollPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_scrollPending = false;
            scrollToBottom();
        },
        Qt::QueuedConnection);
}

std::wstring CLogList::GetLine(int index) const
{
    const QListWidgetItem* line = item(index);
    return line ? line->text().toStdWString() : std::wstring();
}

bool CLogList::SetLogFile(const std::wstring* name)
{
    m_logFile.reset();
    if (!name || name->empty())
        return false;
    std::wstring native;
    if (!ToNativePath(*name, &native))
        return false;
    // A file that another program or item holds locked keeps its bytes (OpenUnlessHeld).
    const int fd = OpenUnlessHeld(ToFileSystemPath(native), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    m_logFile.reset(::fdopen(fd, "w"));
    if (!m_logFile)
        ::close(fd);
    return m_logFile != nullptr;
}

} // namespace qor
