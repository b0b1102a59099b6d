// CShellTable: whole tables to and from the clipboard, one entry per line. The clipboard is
// the platform's ClipboardService; its errno-like reasons become result codes.
#include "runtime/items/ShellTable.h"

#include <string_view>

#include "base/codes/ErrorCodes.h"
#include "base/text/TextUtils.h"
#include "platform/Clipboard.h"

namespace qor {

namespace {

// Moves table text through the clipboard as lines ending in CR LF. Both copy methods build one
// string, mostly through AppendAllText, and hand it to WriteClipboardText; PasteClipboard cuts the
// text at the same line ends and appends one entry per line. Results come back as a bool plus a
// code, and false can come with code 0.
constexpr std::wstring_view kLineEnd = L"\r\n";

} // namespace

bool CShellTable::WriteClipboardText(const std::wstring& text, int& code)
{
    code = 0;
    if (ClipboardService::Instance().SetText(text))
        return true;
    const int error = ClipboardService::LastError();
    code = error == ENOMEM ? kOutOfMemory : MapErrno(error, false, kClipboardFailed);
    return false;
}

bool CShellTable::PasteClipboard(bool deleteFirst, bool emptyClipboard, int& code)
{
    code = 0;
    // Runs before the clipboard is read, so a failed read does not undo it.
    if (deleteFirst)
        TagEntries(-1);
    ClipboardService& clipboard = ClipboardService::Instance();
    std::wstring text;
    if (!clipboard.GetText(text)) {
        const int error = ClipboardService::LastError();
        // A clipboard that cannot be reached at all is a failure without a reason.
        if (error != kClipboardUnavailable)
            code = MapErrno(error, false, kClipboardFailed);
        return false;
    }
    // The text is already held in a local string, so emptying the clipboard cannot affect the
    // lines below.
    if (emptyClipboard)
        clipboard.Empty();

    const std::wstring_view all(text);
    bool stored = true;
    std::size_t pos = 0;
    while (pos < all.size()) {
        const std::size_t end = all.find(kLineEnd, pos);
        const std::wstring_view line
            = end == std::wstring_view::npos ? all.substr(pos) : all.substr(pos, end - pos);
        // Moves on before anything can fail, so the continue below cannot loop forever.
        // "a\r\nb\r\n" gives "a" and "b" and ends at 6, with no empty third entry.
        pos = end == std::wstring_view::npos ? all.size() : end + kLineEnd.size();
        int entry = 0;
        if (!AppendEntries(&entry, 1)) {
            code = kCannotGrow;
            stored = false;
            continue;
        }
        int lineCode = 0;
        // A line that fails to parse keeps its entry and only turns the result false; its code is
        // not passed on.
        SetEntryFromText(entry, line, lineCode);
        if (lineCode)
            stored = false;
    }
    return stored;
}

bool CShellTable::CopyArgsToClipboard(std::span<const tARGV_EX> words, bool raw, int& code) const
{
    std::wstring text;
    CItemOwner* shell = GetOwner();
    for (const tARGV_EX& word : words) {
        auto* table = shell ? FindItem<CShellTable>(*shell, word.text) : nullptr;
        if (!table) {
            text += word.text;
            text += kLineEnd;
        } else if (table == this) {
            AppendAllText(text, raw);
        } else {
            // Held just while the other table's text is appended.
            CShellTableLock hold(*table);
            table->AppendAllText(text, raw);
        }
    }
    return WriteClipboardText(text, code);
}

bool CShellTable::CopyTextToClipboard(const std::wstring* header, bool raw, int& code) const
{
    std::wstring text;
    if (header && !header->empty()) {
        text = *header;
        text += kLineEnd;
    }
    AppendAllText(text, raw);
    return WriteClipboardText(text, code);
}

} // namespace qor
