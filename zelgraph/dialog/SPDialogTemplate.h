// CSPDialogTemplate and CDialogItemTemplate: the in-memory template of a script dialog. A
// script builds its dialog item by item; each item is recorded here until the dialog's window
// is made from the list. BuildTemplate writes the classic DLGTEMPLATE block (a header, then
// one DLGITEMTEMPLATE per item, each on a 4-byte boundary, little-endian, strings in UTF-16)
// once; the items also keep what the dialog remembers per control (anchor, colours, font),
// which is not part of the block.
//
// Threads: a template belongs to one dialog and is used on the GUI thread only.
#pragma once

#include <QFont>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/display/DialogItemInfo.h"

namespace qor {

// Dialog style bit: the header carries a point size and a font face.
inline constexpr std::uint32_t DS_SETFONT = 0x40;

class CDialogItemTemplate {
public:
    CDialogItemTemplate() = default;
    virtual ~CDialogItemTemplate() = default;
    CDialogItemTemplate(const CDialogItemTemplate&) = delete;
    CDialogItemTemplate& operator=(const CDialogItemTemplate&) = delete;

    void SetPlacement(std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy, std::uint16_t id,
        std::uint32_t style, std::uint32_t exStyle);
    // 128 to 134 only; other classes are given by name.
    bool SetClassOrdinal(int ordinal);
    bool SetClassName(std::wstring_view name);
    bool SetTitle(std::wstring_view text);
    // Size 0 removes the data.
    bool SetCreationData(std::uint16_t size, const void* bytes);
    bool Init(std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy, std::uint16_t id,
        std::uint32_t style, int ordinal, std::wstring_view title, std::uint16_t dataSize, const void* data,
        std::uint32_t exStyle);
    bool InitByClassName(std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy, std::uint16_t id,
        std::uint32_t style, std::wstring_view className, std::wstring_view title, std::uint16_t dataSize,
        const void* data, std::uint32_t exStyle);
    void Clear();

    // Bytes of the item in the block before padding.
    std::size_t GetRawSize() const;
    // Writes the item at dest; the address after its last byte.
    std::uint8_t* Write(std::uint8_t* dest) const;

    std::uint32_t m_style = 0;
    std::uint32_t m_exStyle = 0;
    std::int16_t m_x = 0;
    std::int16_t m_y = 0;
    std::int16_t m_cx = 0;
    std::int16_t m_cy = 0;
    std::uint16_t m_id = 0;

    // The class ordinal, or 0 for a class given by name.
    int GetClassOrdinal() const { return m_nOrdinal; }
    const std::wstring& GetClassName() const { return m_className; }
    const std::wstring& GetTitle() const { return m_title; }

    // What the dialog keeps per item.
    std::uint8_t m_anchor = 0;
    bool m_bTextColor = false;
    bool m_bBackColor = false;
    std::uint32_t m_textColor = 0;
    std::uint32_t m_backColor = 0;
    std::unique_ptr<QFont> m_font;

private:
    int m_nOrdinal = 0;
    std::wstring m_className;
    // The class and title as written: UTF-16LE with terminator.
    std::string m_classBytes;
    std::wstring m_title;
    std::string m_titleBytes;
    std::vector<std::uint8_t> m_data;
};

class CSPDialogTemplate {
public:
    CSPDialogTemplate();
    virtual ~CSPDialogTemplate() = default;
    CSPDialogTemplate(const CSPDialogTemplate&) = delete;
    CSPDialogTemplate& operator=(const CSPDialogTemplate&) = delete;

    // Back to the state of construction.
    void Clear();
    void SetHeader(std::uint32_t style, std::uint32_t exStyle, std::int16_t x, std::int16_t y,
        std::int16_t cx, std::int16_t cy);
    // Null gives a single 0 character.
    void SetMenu(const wchar_t* text);
    void SetClass(const wchar_t* text);
    void SetTitle(const wchar_t* text);
    // A face sets DS_SETFONT and the point size; null clears both.
    void SetFont(std::uint16_t pointSize, const wchar_t* face);

    int AddItem(std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy, std::uint16_t id,
        std::uint32_t style, int ordinal, std::wstring_view title, std::uint16_t dataSize, const void* data,
        std::uint32_t exStyle);
    int AddItemByClassName(std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy, std::uint16_t id,
        std::uint32_t style, std::wstring_view className, std::wstring_view title, std::uint16_t dataSize,
        const void* data, std::uint32_t exStyle);
    // By id (16-bit compare) or, with byPosition, by position; null when none.
    CDialogItemTemplate* FindItem(int idOrPosition, bool byPosition = false) const;
    int FindItemIndex(int id) const;
    CDialogItemTemplate* GetItemAt(int position) const;
    const std::list<std::unique_ptr<CDialogItemTemplate>>& GetItems() const { return m_items; }

    std::size_t GetHeaderSize() const;
    std::size_t GetBlockSize() const;
    // False when dest is null or shorter than the block.
    bool WriteBlock(std::uint8_t* dest, std::size_t size) const;
    // The block, made once: a second call gives null.
    const std::uint8_t* BuildTemplate();
    void FreeBlock();

    std::uint32_t GetStyle() const { return m_style; }
    std::uint16_t GetItemCount() const { return m_cdit; }
    std::uint16_t GetPointSize() const { return m_pointSize; }
    const std::wstring& GetFontFace() const { return m_face; }
    const std::wstring& GetTitle() const { return m_title; }

private:
    std::vector<std::uint8_t> m_block;
    bool m_bBuilt = false;
    std::list<std::unique_ptr<CDialogItemTemplate>> m_items;
    // The first item of each id, for FindItem by id.
    std::unordered_map<std::uint16_t, CDialogItemTemplate*> m_byId;
    std::uint32_t m_style = 0;
    std::uint32_t m_exStyle = 0;
    std::uint16_t m_cdit = 0;
    std::int16_t m_x = 0;
    std::int16_t m_y = 0;
    std::int16_t m_cx = 0;
    std::int16_t m_cy = 0;
    std::uint16_t m_pointSize = 0;
    std::string m_menu;
    std::string m_class;
    std::string m_titleBytes;
    std::string m_faceBytes;
    std::wstring m_title;
    std::wstring m_face;
};

} // namespace qor
