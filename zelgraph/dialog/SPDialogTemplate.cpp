/*
 * Collects the items of a dialog and lays them out as one binary block of a header followed by
 * padded items. Class, title and font texts are turned into terminated UTF-16LE bytes as they are
 * set, so the size functions only add lengths and the writers only copy. GetRawSize and Write of
 * an item, like GetHeaderSize and WriteBlock of the template, must describe the same layout,
 * because positions in the block come from the sizes. AddItem and AddItemByClassName fill a new
 * item completely before the list, the id map and the count see it.
 */
#include "zelgraph/dialog/SPDialogTemplate.h"

#include <cstring>

#include "platform/Text.h"

namespace qor {

namespace {

// UTF-16LE with its terminator.
std::string Terminated(std::wstring_view text)
{
    std::string bytes = ToUtf16LE(text);
    // The two zero bytes are the terminating character, so an empty text still gives two bytes.
    bytes.append(2, '\0');
    return bytes;
}

// Rounds up to a multiple of four: 30 gives 32, and 32 stays 32.
std::size_t Padded(std::size_t n)
{
    return (n + 3) & ~std::size_t(3);
}

// Writes the low byte first whatever the machine's byte order; the returned address lets calls
// chain or nest.
std::uint8_t* Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    return p + 2;
}

std::uint8_t* Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
    return p + 4;
}

std::uint8_t* PutBytes(std::uint8_t* p, const std::string& bytes)
{
    if (!bytes.empty())
        std::memcpy(p, bytes.data(), bytes.size());
    return p + bytes.size();
}

} // namespace

// ---- CDialogItemTemplate --------------------------------------------------------------------

void CDialogItemTemplate::SetPlacement(std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy,
    std::uint16_t id, std::uint32_t style, std::uint32_t exStyle)
{
    m_x = x;
    m_y = y;
    m_cx = cx;
    m_cy = cy;
    m_id = id;
    m_style = style;
    m_exStyle = exStyle;
}

bool CDialogItemTemplate::SetClassOrdinal(int ordinal)
{
    // The old class goes first, so a refused ordinal leaves the item without a class.
    m_classBytes.clear();
    m_className.clear();
    m_nOrdinal = 0;
    if (ordinal < 128 || ordinal > 134)
        return false;
    m_nOrdinal = ordinal;
    m_className = GetDialogClassName(ordinal);
    m_classBytes.resize(4);
    // A class given by ordinal is the word 0xFFFF followed by the ordinal; 128 becomes the bytes
    // FF FF 80 00. The inner call returns the address for the outer one.
    Put16(Put16(reinterpret_cast<std::uint8_t*>(m_classBytes.data()), 0xFFFF),
        static_cast<std::uint16_t>(ordinal));
    return true;
}

bool CDialogItemTemplate::SetClassName(std::wstring_view name)
{
    m_nOrdinal = 0;
    m_className.assign(name);
    m_classBytes = Terminated(name);
    return true;
}

bool CDialogItemTemplate::SetTitle(std::wstring_view text)
{
    m_title.assign(text);
    m_titleBytes = Terminated(text);
    return true;
}

bool CDialogItemTemplate::SetCreationData(std::uint16_t size, const void* bytes)
{
    m_data.clear();
    if (size == 0)
        return true;
    // The old data is already gone when a size without bytes is refused.
    if (!bytes)
        return false;
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    m_data.assign(b, b + size);
    return true;
}

bool CDialogItemTemplate::Init(std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy,
    std::uint16_t id, std::uint32_t style, int ordinal, std::wstring_view title, std::uint16_t dataSize,
    const void* data, std::uint32_t exStyle)
{
    SetPlacement(x, y, cx, cy, id, style, exStyle);
    if (!SetClassOrdinal(ordinal) || !SetTitle(title)
        || (dataSize != 0 && !SetCreationData(dataSize, data))) {
        // A half-filled item is emptied again before the refusal is reported.
        Clear();
        return false;
    }
    return true;
}

bool CDialogItemTemplate::InitByClassName(std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy,
    std::uint16_t id, std::uint32_t style, std::wstring_view className, std::wstring_view title,
    std::uint16_t dataSize, const void* data, std::uint32_t exStyle)
{
    SetPlacement(x, y, cx, cy, id, style, exStyle);
    if (!SetClassName(className) || !SetTitle(title) || (dataSize != 0 && !SetCreationData(dataSize, data))) {
        Clear();
        return false;
    }
    return true;
}

void CDialogItemTemplate::Clear()
{
    SetPlacement(0, 0, 0, 0, 0, 0, 0);
    m_nOrdinal = 0;
    m_className.clear();
    m_classBytes.clear();
    m_title.clear();
    m_titleBytes.clear();
    m_data.clear();
    m_font.reset();
}

std::size_t CDialogItemTemplate::GetRawSize() const
{
    // The 20 fixed bytes are two 32-bit styles, five 16-bit fields and the 16-bit data length. A
    // class by ordinal (4 bytes) and the title "OK" (6 bytes) without data make 30.
    return 20 + m_classBytes.size() + m_titleBytes.size() + m_data.size();
}

std::uint8_t* CDialogItemTemplate::Write(std::uint8_t* p) const
{
    // The order of the fields is the block's format, and the bytes written must add up to
    // GetRawSize; the caller adds the padding.
    p = Put32(p, m_style);
    p = Put32(p, m_exStyle);
    p = Put16(p, static_cast<std::uint16_t>(m_x));
    p = Put16(p, static_cast<std::uint16_t>(m_y));
    p = Put16(p, static_cast<std::uint16_t>(m_cx));
    p = Put16(p, static_cast<std::uint16_t>(m_cy));
    p = Put16(p, m_id);
    p = PutBytes(p, m_classBytes);
    p = PutBytes(p, m_titleBytes);
    p = Put16(p, static_cast<std::uint16_t>(m_data.size()));
    if (!m_data.empty()) {
        std::memcpy(p, m_data.data(), m_data.size());
        p += m_data.size();
    }
    return p;
}

// ---- CSPDialogTemplate ----------------------------------------------------------------------

CSPDialogTemplate::CSPDialogTemplate()
{
    Clear();
}

void CSPDialogTemplate::Clear()
{
    FreeBlock();
    // The items own what m_byId points to, so both are emptied together.
    m_items.clear();
    m_byId.clear();
    m_style = 0;
    m_exStyle = 0;
    m_cdit = 0;
    m_x = m_y = m_cx = m_cy = 0;
    m_pointSize = 0;
    SetMenu(nullptr);
    SetClass(nullptr);
    SetTitle(nullptr);
    m_faceBytes.clear();
    m_face.clear();
}

void CSPDialogTemplate::SetHeader(std::uint32_t style, std::uint32_t exStyle, std::int16_t x, std::int16_t y,
    std::int16_t cx, std::int16_t cy)
{
    // The font bit follows SetFont, whatever the style says.
    m_style = (style & ~DS_SETFONT) | (m_style & DS_SETFONT);
    m_exStyle = exStyle;
    m_x = x;
    m_y = y;
    m_cx = cx;
    m_cy = cy;
}

void CSPDialogTemplate::SetMenu(const wchar_t* text)
{
    m_menu = Terminated(text ? text : L"");
}

void CSPDialogTemplate::SetClass(const wchar_t* text)
{
    m_class = Terminated(text ? text : L"");
}

void CSPDialogTemplate::SetTitle(const wchar_t* text)
{
    m_title = text ? text : L"";
    m_titleBytes = Terminated(m_title);
}

void CSPDialogTemplate::SetFont(std::uint16_t pointSize, const wchar_t* face)
{
    m_faceBytes.clear();
    m_face.clear();
    // The font bit is dropped first and comes back only with a face, since GetHeaderSize and
    // WriteBlock decide by this bit whether the font part exists.
    m_style &= ~DS_SETFONT;
    m_pointSize = 0;
    if (!face)
        return;
    m_face = face;
    m_faceBytes = Terminated(m_face);
    m_style |= DS_SETFONT;
    m_pointSize = pointSize;
}

int CSPDialogTemplate::AddItem(std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy,
    std::uint16_t id, std::uint32_t style, int ordinal, std::wstring_view title, std::uint16_t dataSize,
    const void* data, std::uint32_t exStyle)
{
    auto item = std::make_unique<CDialogItemTemplate>();
    if (!item->Init(x, y, cx, cy, id, style, ordinal, title, dataSize, data, exStyle))
        return 0;
    // emplace keeps an existing entry, so with a duplicate id the map stays with the first item
    // while the list takes both. The pointer stays valid when the unique_ptr moves into the list.
    m_byId.emplace(id, item.get());
    m_items.push_back(std::move(item));
    ++m_cdit;
    return 1;
}

int CSPDialogTemplate::AddItemByClassName(std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy,
    std::uint16_t id, std::uint32_t style, std::wstring_view className, std::wstring_view title,
    std::uint16_t dataSize, const void* data, std::uint32_t exStyle)
{
    auto item = std::make_unique<CDialogItemTemplate>();
    if (!item->InitByClassName(x, y, cx, cy, id, style, className, title, dataSize, data, exStyle))
        return 0;
    m_byId.emplace(id, item.get());
    m_items.push_back(std::move(item));
    ++m_cdit;
    return 1;
}

int CSPDialogTemplate::FindItemIndex(int id) const
{
    // Tested before the 16-bit cast, which would turn -1 into the valid id 65535.
    if (id == -1)
        return -1;
    int index = 0;
    for (const auto& item : m_items) {
        if (item->m_id == static_cast<std::uint16_t>(id))
            return index;
        ++index;
    }
    return -1;
}

CDialogItemTemplate* CSPDialogTemplate::GetItemAt(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_items.size()))
        return nullptr;
    auto it = m_items.begin();
    // The list has no random access, so this walks from the front; the range was tested above.
    std::advance(it, position);
    return it->get();
}

CDialogItemTemplate* CSPDialogTemplate::FindItem(int idOrPosition, bool byPosition) const
{
    if (byPosition)
        return GetItemAt(idOrPosition);
    if (idOrPosition == -1)
        return nullptr;
    // The same item FindItemIndex finds: the first of that id.
    auto it = m_byId.find(static_cast<std::uint16_t>(idOrPosition));
    return it == m_byId.end() ? nullptr : it->second;
}

std::size_t CSPDialogTemplate::GetHeaderSize() const
{
    // The 18 fixed bytes are two 32-bit styles and five 16-bit fields. With empty menu and class
    // (2 bytes each) and a title of 14 characters (30 bytes) the sum is 52, which needs no
    // padding.
    std::size_t n = 18 + m_menu.size() + m_class.size() + m_titleBytes.size();
    if (m_style & DS_SETFONT)
        n += 2 + m_faceBytes.size();
    return Padded(n);
}

std::size_t CSPDialogTemplate::GetBlockSize() const
{
    std::size_t n = GetHeaderSize();
    for (const auto& item : m_items)
        n += Padded(item->GetRawSize());
    return n;
}

bool CSPDialogTemplate::WriteBlock(std::uint8_t* dest, std::size_t size) const
{
    if (!dest || size < GetBlockSize())
        return false;
    std::uint8_t* p = dest;
    p = Put32(p, m_style);
    p = Put32(p, m_exStyle);
    p = Put16(p, m_cdit);
    p = Put16(p, static_cast<std::uint16_t>(m_x));
    p = Put16(p, static_cast<std::uint16_t>(m_y));
    p = Put16(p, static_cast<std::uint16_t>(m_cx));
    p = Put16(p, static_cast<std::uint16_t>(m_cy));
    p = PutBytes(p, m_menu);
    p = PutBytes(p, m_class);
    p = PutBytes(p, m_titleBytes);
    if (m_style & DS_SETFONT) {
        p = Put16(p, m_pointSize);
        PutBytes(p, m_faceBytes);
    }
    // Items start at the padded header size, not where the last header byte ended. Padding bytes
    // are skipped, not written, so their content is whatever dest held.
    std::uint8_t* next = dest + GetHeaderSize();
    for (const auto& item : m_items) {
        const std::size_t raw = item->GetRawSize();
        item->Write(next);
        next += Padded(raw);
    }
    return true;
}

const std::uint8_t* CSPDialogTemplate::BuildTemplate()
{
    // A block already built is not handed out again; FreeBlock, or Clear through it, allows the
    // next build.
    if (m_bBuilt)
        return nullptr;
    // Zero-filled because WriteBlock leaves the padding untouched. The returned pointer lasts
    // until the block is freed.
    m_block.assign(GetBlockSize(), 0);
    if (!WriteBlock(m_block.data(), m_block.size())) {
        m_block.clear();
        return nullptr;
    }
    m_bBuilt = true;
    return m_block.data();
}

void CSPDialogTemplate::FreeBlock()
{
    // clear alone would keep the capacity; shrink_to_fit asks for the memory to be given back.
    m_block.clear();
    m_block.shrink_to_fit();
    m_bBuilt = false;
}

} // namespace qor
