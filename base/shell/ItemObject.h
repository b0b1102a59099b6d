// The objects a shell's item list holds, and their kinds. Every such object (a table, a file,
// a VALUE cell, an SPU unit, a number, a display window ...) derives from CItemObject, and the
// list keeps it as a CItemObject* (converted to the list's void*). So code that knows only the
// base can find an item's node by its object, delete an object the list owns, and name the
// sender of an item's messages; the way down to a kind's class is ItemCast and FindItem
// (runtime/items/ShellItem.h), which check the kind first.
//
// Code that has an object of a derived class converts it to CItemObject* (implicitly) before it
// compares it with what a list holds, and reads the list's data only as a CItemObject.
// The items that post messages to their shell (CShellItem, CSPUnit) name CItemObject as their
// first base, so that their sender key (ItemSenderKey) is also the address of the class itself,
// as those keys have always been.
#pragma once

#include "base/shell/IdList.h"
#include "platform/MessageQueue.h"

namespace qor {

// Item kinds, stored in the low 6 bits of the item word. 0 in a search means any kind.
enum ItemKind : int {
    ITEM_ANY = 0,
    ITEM_TABLE = 2,
    ITEM_FILE = 3,
    ITEM_MENU = 4,
    ITEM_VALUE = 5,
    ITEM_SPU = 6,
    ITEM_DISPLAY = 7,
    ITEM_GRAPH = 8,
    ITEM_WAVE = 9,
    ITEM_INSTANCE = 10,
    ITEM_DDECONV = 11,
    ITEM_IP = 12,
    ITEM_DCOM = 13,
    ITEM_NUMBER = 14,
};
inline constexpr int kFirstItemKind = ITEM_TABLE;
inline constexpr int kLastItemKind = ITEM_NUMBER;

class CItemObject {
public:
    CItemObject() = default;
    virtual ~CItemObject() = default;
    CItemObject(const CItemObject&) = default;
    CItemObject& operator=(const CItemObject&) = default;
};

// The object an item-list node holds, or null.
inline CItemObject* ItemObjectOf(const SIdNode* node)
{
    return static_cast<CItemObject*>(node->data);
}

// The key with which an item's messages name it as their sender: its object's address as the
// item list holds it.
inline LPARAM ItemSenderKey(const CItemObject* object)
{
    return reinterpret_cast<LPARAM>(object);
}

} // namespace qor
