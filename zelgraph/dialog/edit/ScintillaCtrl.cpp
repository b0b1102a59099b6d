// The Scintilla wrapper: one message per operation, UTF-8 at the edge.
#include "zelgraph/dialog/edit/ScintillaCtrl.h"

#include <QColor>

#include <algorithm>
#include <vector>

namespace qor {

namespace {

// Wraps the Scintilla editor so that callers work with wide strings, QColor and int while the
// messages carry UTF-8 bytes and plain numbers. Positions and lengths are byte offsets in the
// UTF-8 text, not character counts, so an index into a wide string is no position. ByteLength,
// CountCharacters and PositionRelative bridge the two. Apart from the text readers, which clamp
// their range, and a few checks on lines and lengths, arguments go to Scintilla as given.
QByteArray Utf8(const std::wstring& text)
{
    return QString::fromStdWString(text).toUtf8();
}

// The length is passed on, so the bytes need no terminator and a zero byte does not end the text.
std::wstring Wide(const char* bytes, int length)
{
    return QString::fromUtf8(bytes, length).toStdWString();
}

// Scintilla keeps red in the low byte: 0x0080FF gives red 255, green 128, blue 0.
QColor FromBgr(long value)
{
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
        static_cast<int>((value >> 16) & 0xFF));
}

} // namespace

// The code page is set before any text goes in, because the text methods here send and read UTF-8.
CScintillaCtrl::CScintillaCtrl(QWidget* parent)
    : QsciScintillaBase(parent)
{
    Send(SCI_SETCODEPAGE, SC_CP_UTF8);
}

// Gives the distance in positions that the text takes up in the document: a followed by é counts
// 3, as é needs two bytes.
int CScintillaCtrl::ByteLength(const std::wstring& text)
{
    return static_cast<int>(Utf8(text).size());
}

// Scintilla reads up to the first zero byte here, so text behind an embedded null is dropped;
// AppendText passes a length instead.
void CScintillaCtrl::SetText(const std::wstring& text)
{
    const QByteArray bytes = Utf8(text);
    SendScintilla(SCI_SETTEXT, bytes.constData());
}

std::wstring CScintillaCtrl::GetText() const
{
    return GetTextRange(0, GetLength());
}

int CScintillaCtrl::GetLength() const
{
    return static_cast<int>(Send(SCI_GETLENGTH));
}

int CScintillaCtrl::GetLineCount() const
{
    return static_cast<int>(Send(SCI_GETLINECOUNT));
}

// Lines count from 0. The text comes without its line end, and a line outside the document gives
// an empty string.
std::wstring CScintillaCtrl::GetLine(int line) const
{
    if (line < 0 || line >= GetLineCount())
        return {};
    return GetTextRange(PositionFromLine(line), GetLineEndPosition(line));
}

std::wstring CScintillaCtrl::GetTextRange(int start, int end) const
{
    // Clamping start first keeps the second clamp valid, since its lower bound is then within the
    // length. With 10 bytes of text, 8 to 20 becomes 8 to 10, and an end before start gives an
    // empty range.
    start = std::clamp(start, 0, GetLength());
    end = std::clamp(end, start, GetLength());
    if (end == start)
        return {};
    // The extra byte takes the terminating zero that Scintilla writes behind the range.
    std::vector<char> buffer(static_cast<std::size_t>(end - start) + 1);
    SendScintilla(SCI_GETTEXTRANGE, start, end, buffer.data());
    return Wide(buffer.data(), end - start);
}

// Like GetTextRange but without decoding, so index i in the result is document position start + i.
std::string CScintillaCtrl::GetBytes(int start, int end) const
{
    start = std::clamp(start, 0, GetLength());
    end = std::clamp(end, start, GetLength());
    std::string bytes(static_cast<std::size_t>(end - start) + 1, '\0');
    if (end > start)
        SendScintilla(SCI_GETTEXTRANGE, start, end, bytes.data());
    // Cuts off the byte that was reserved for the terminator.
    bytes.resize(static_cast<std::size_t>(end - start));
    return bytes;
}

void CScintillaCtrl::AppendText(const std::wstring& text)
{
    const QByteArray bytes = Utf8(text);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
}

void CScintillaCtrl::InsertText(int position, const std::wstring& text)
{
    const QByteArray bytes = Utf8(text);
    SendScintilla(SCI_INSERTTEXT, static_cast<unsigned long>(position), bytes.constData());
}

// Replaces through Scintilla's target range, which leaves clipboard use and selection replacement
// out of it. The result is the byte length of the new text, so start plus the result is the
// position behind it: é put over 5 to 8 returns 2, and the text goes on at 7.
int CScintillaCtrl::ReplaceRange(int start, int end, const std::wstring& text)
{
    const QByteArray bytes = Utf8(text);
    Send(SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
    return static_cast<int>(bytes.size());
}

// Takes a length in bytes, unlike ReplaceRange and the readers, which take an end position.
void CScintillaCtrl::DeleteRange(int start, int length)
{
    Send(SCI_DELETERANGE, static_cast<unsigned long>(start), length);
}

int CScintillaCtrl::LineFromPosition(int position) const
{
    return static_cast<int>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
}

int CScintillaCtrl::PositionFromLine(int line) const
{
    return static_cast<int>(Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
}

// This is the position before the line end characters, so the range from PositionFromLine holds
// just the line's text.
int CScintillaCtrl::GetLineEndPosition(int line) const
{
    return static_cast<int>(Send(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)));
}

// Steps over a whole character, so the result does not fall inside a multibyte sequence as
// position - 1 could.
int CScintillaCtrl::PositionBefore(int position) const
{
    return static_cast<int>(Send(SCI_POSITIONBEFORE, static_cast<unsigned long>(position)));
}

int CScintillaCtrl::PositionAfter(int position) const
{
    return static_cast<int>(Send(SCI_POSITIONAFTER, static_cast<unsigned long>(position)));
}

// Moves by characters, not bytes. In a text of 10 bytes, moving 5 on from position 8 leaves the
// text, and the 0 that comes back is turned into 10. For a backward move 0 stands, as it is the
// start of the text.
int CScintillaCtrl::PositionRelative(int position, int count) const
{
    const long moved
        = SendScintilla(SCI_POSITIONRELATIVE, static_cast<unsigned long>(position), static_cast<long>(count));
    // Scintilla answers 0 when the move leaves the text.
    return moved == 0 && count > 0 ? GetLength() : static_cast<int>(moved);
}

// Counts characters between two byte positions: the three bytes of a and é give 2.
int CScintillaCtrl::CountCharacters(int start, int end) const
{
    return static_cast<int>(Send(SCI_COUNTCHARACTERS, static_cast<unsigned long>(start), end));
}

// Returns a single byte, not a character. The mask undoes the sign of bytes from 0x80 up: the
// first byte of é, 0xC3, could arrive as -61 and becomes 195.
int CScintillaCtrl::GetCharAt(int position) const
{
    return static_cast<int>(Send(SCI_GETCHARAT, static_cast<unsigned long>(position)) & 0xFF);
}

int CScintillaCtrl::GetCurrentPos() const
{
    return static_cast<int>(Send(SCI_GETCURRENTPOS));
}

// Drops the selection and scrolls the caret into view; SetEmptySelection moves it without
// scrolling.
void CScintillaCtrl::GotoPos(int position)
{
    Send(SCI_GOTOPOS, static_cast<unsigned long>(position));
}

void CScintillaCtrl::GotoLine(int line)
{
    Send(SCI_GOTOLINE, static_cast<unsigned long>(std::max(0, line)));
}

void CScintillaCtrl::SetEmptySelection(int position)
{
    Send(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(position));
}

void CScintillaCtrl::ScrollCaret()
{
    Send(SCI_SCROLLCARET);
}

// Counts lines as displayed, which differ from document lines once lines are wrapped or hidden.
int CScintillaCtrl::GetFirstVisibleLine() const
{
    return static_cast<int>(Send(SCI_GETFIRSTVISIBLELINE));
}

void CScintillaCtrl::SetFirstVisibleLine(int line)
{
    Send(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(0, line)));
}

int CScintillaCtrl::LinesOnScreen() const
{
    return static_cast<int>(Send(SCI_LINESONSCREEN));
}

// Sets the point from which SetStyling works. Each SetStyling call then moves that point on by its
// length, so runs of styles follow one another without a new start.
void CScintillaCtrl::StartStyling(int position)
{
    Send(SCI_STARTSTYLING, static_cast<unsigned long>(position));
}

void CScintillaCtrl::SetStyling(int length, int style)
{
    if (length > 0)
        Send(SCI_SETSTYLING, static_cast<unsigned long>(length), style);
}

int CScintillaCtrl::GetStyleAt(int position) const
{
    return static_cast<int>(Send(SCI_GETSTYLEAT, static_cast<unsigned long>(position)));
}

int CScintillaCtrl::GetEndStyled() const
{
    return static_cast<int>(Send(SCI_GETENDSTYLED));
}

// Gives all styles the attributes of the default style. Colours and fonts set for single styles
// before this call are lost, so the default is set first and the others after it.
void CScintillaCtrl::StyleClearAll()
{
    Send(SCI_STYLECLEARALL);
}

// This and the other colour setters use the SendScintilla overload for QColor, which does the
// conversion to Scintilla's byte order.
void CScintillaCtrl::StyleSetFore(int style, const QColor& color)
{
    SendScintilla(SCI_STYLESETFORE, static_cast<unsigned long>(style), color);
}

void CScintillaCtrl::StyleSetBack(int style, const QColor& color)
{
    SendScintilla(SCI_STYLESETBACK, static_cast<unsigned long>(style), color);
}

void CScintillaCtrl::StyleSetFont(int style, const std::wstring& face)
{
    const QByteArray bytes = Utf8(face);
    SendScintilla(SCI_STYLESETFONT, static_cast<unsigned long>(style), bytes.constData());
}

void CScintillaCtrl::StyleSetSize(int style, int points)
{
    Send(SCI_STYLESETSIZE, static_cast<unsigned long>(style), points);
}

QColor CScintillaCtrl::StyleGetFore(int style) const
{
    return FromBgr(Send(SCI_STYLEGETFORE, static_cast<unsigned long>(style)));
}

QColor CScintillaCtrl::StyleGetBack(int style) const
{
    return FromBgr(Send(SCI_STYLEGETBACK, static_cast<unsigned long>(style)));
}

// The width is in pixels and holds for the one style given, as fonts and sizes differ between
// styles.
int CScintillaCtrl::TextWidth(int style, const std::wstring& text) const
{
    const QByteArray bytes = Utf8(text);
    return static_cast<int>(
        SendScintilla(SCI_TEXTWIDTH, static_cast<unsigned long>(style), bytes.constData()));
}

void CScintillaCtrl::SetLexer(int lexer)
{
    Send(SCI_SETLEXER, static_cast<unsigned long>(lexer));
}

void CScintillaCtrl::SetMarginType(int margin, int type)
{
    Send(SCI_SETMARGINTYPEN, static_cast<unsigned long>(margin), type);
}

// A width of 0 hides the margin.
void CScintillaCtrl::SetMarginWidth(int margin, int pixels)
{
    Send(SCI_SETMARGINWIDTHN, static_cast<unsigned long>(margin), pixels);
}

int CScintillaCtrl::GetMarginWidth(int margin) const
{
    return static_cast<int>(Send(SCI_GETMARGINWIDTHN, static_cast<unsigned long>(margin)));
}

void CScintillaCtrl::SetMarginSensitive(int margin, bool sensitive)
{
    Send(SCI_SETMARGINSENSITIVEN, static_cast<unsigned long>(margin), sensitive ? 1 : 0);
}

// Bit n of the mask lets marker n show in this margin.
void CScintillaCtrl::SetMarginMask(int margin, int mask)
{
    Send(SCI_SETMARGINMASKN, static_cast<unsigned long>(margin), mask);
}

// The text belongs to the line, not to one margin, and shows in margins whose type is text.
void CScintillaCtrl::SetMarginText(int line, const std::wstring& text)
{
    const QByteArray bytes = Utf8(text);
    SendScintilla(SCI_MARGINSETTEXT, static_cast<unsigned long>(line), bytes.constData());
}

std::wstring CScintillaCtrl::GetMarginText(int line) const
{
    // The first call passes no buffer and asks for the length alone; a line without margin text
    // ends here.
    const long length = Send(SCI_MARGINGETTEXT, static_cast<unsigned long>(line), 0);
    if (length <= 0)
        return {};
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    SendScintilla(SCI_MARGINGETTEXT, static_cast<unsigned long>(line), reinterpret_cast<long>(buffer.data()));
    return Wide(buffer.data(), static_cast<int>(length));
}

void CScintillaCtrl::SetMarginStyle(int line, int style)
{
    Send(SCI_MARGINSETSTYLE, static_cast<unsigned long>(line), style);
}

void CScintillaCtrl::MarkerDefine(int marker, int symbol)
{
    Send(SCI_MARKERDEFINE, static_cast<unsigned long>(marker), symbol);
}

void CScintillaCtrl::MarkerSetFore(int marker, const QColor& color)
{
    SendScintilla(SCI_MARKERSETFORE, static_cast<unsigned long>(marker), color);
}

void CScintillaCtrl::MarkerSetBack(int marker, const QColor& color)
{
    SendScintilla(SCI_MARKERSETBACK, static_cast<unsigned long>(marker), color);
}

// A marker added twice to a line is there twice, and MarkerDelete then removes one of them per
// call.
void CScintillaCtrl::MarkerAdd(int line, int marker)
{
    Send(SCI_MARKERADD, static_cast<unsigned long>(line), marker);
}

void CScintillaCtrl::MarkerDelete(int line, int marker)
{
    Send(SCI_MARKERDELETE, static_cast<unsigned long>(line), marker);
}

void CScintillaCtrl::MarkerDeleteAll(int marker)
{
    Send(SCI_MARKERDELETEALL, static_cast<unsigned long>(marker));
}

// Returns one bit per marker number: a line with markers 1 and 3 gives 2 + 8 = 10. Callers test
// with 1 shifted by the marker number.
int CScintillaCtrl::MarkerGet(int line) const
{
    return static_cast<int>(Send(SCI_MARKERGET, static_cast<unsigned long>(line)));
}

// The lock covers changes made through messages as well as typing, so code that writes into a
// read-only document has to lift it first.
void CScintillaCtrl::SetReadOnly(bool readOnly)
{
    Send(SCI_SETREADONLY, readOnly ? 1 : 0);
}

bool CScintillaCtrl::GetReadOnly() const
{
    return Send(SCI_GETREADONLY) != 0;
}

void CScintillaCtrl::SetCaretStyle(int style)
{
    Send(SCI_SETCARETSTYLE, static_cast<unsigned long>(style));
}

void CScintillaCtrl::SetHScrollBar(bool on)
{
    Send(SCI_SETHSCROLLBAR, on ? 1 : 0);
}

void CScintillaCtrl::SetLayoutCache(int mode)
{
    Send(SCI_SETLAYOUTCACHE, static_cast<unsigned long>(mode));
}

void CScintillaCtrl::UsePopUp(bool on)
{
    Send(SCI_USEPOPUP, on ? 1 : 0);
}

void CScintillaCtrl::SetSelectionColors(const QColor& back, const QColor& fore)
{
    // The 1 tells Scintilla to use the given colour; with 0 it would ignore it.
    SendScintilla(SCI_SETSELBACK, 1UL, back);
    SendScintilla(SCI_SETSELFORE, 1UL, fore);
}

void CScintillaCtrl::EmptyUndoBuffer()
{
    Send(SCI_EMPTYUNDOBUFFER);
}

// While this is off, changes to the text are not recorded and cannot be undone.
void CScintillaCtrl::SetUndoCollection(bool on)
{
    Send(SCI_SETUNDOCOLLECTION, on ? 1 : 0);
}

void CScintillaCtrl::Cut()
{
    Send(SCI_CUT);
}

void CScintillaCtrl::Copy()
{
    Send(SCI_COPY);
}

void CScintillaCtrl::PasteClipboard()
{
    Send(SCI_PASTE);
}

} // namespace qor
