// The descriptions of the item commands, one row per item kind that has an item command. A
// kind whose row gets a command gets its row here; the reference test fails without it.
#include "interp/commands/ItemCommandHelp.h"

#include <array>

#include "base/ItemObject.h"

namespace qor {

namespace {

using K = KeywordTableId;

// clang-format off
constexpr std::array<SItemCommandHelp, 12> kItemCommandHelp = { {
    { ITEM_TABLE, K::TableCommands, K::TableAttributes,
      L"Works on a TABLE item: its fields and their formats, sorting, searching, copies, locks and the clipboard." },
    { ITEM_FILE, K::FileCommands, K::FileAttributes,
      L"Works on a FILE item: files and folders, section and binary files, and the elements of an XML document." },
    { ITEM_MENU, K::MenuCommands, K::MenuAttributes,
      L"Works on a script dialog (MENU or DIALOG item): its title, layout, pop-up menus and focus." },
    { ITEM_VALUE, K::ValueCommands, K::ValueAttributes,
      L"Works on a VALUE item: its timer and its connections to SPU inputs and outputs." },
    { ITEM_SPU, K::SpuCommands, K::SpuAttributes,
      L"Runs an SPU item: starts its run, stops it, or ends its thread." },
    { ITEM_DISPLAY, K::DisplayCommands, K::DisplayAttributes,
      L"Works on a DISPLAY item: its size, axes, frame, legend, title, graphs, tool bars, pop-up menus and printing." },
    { ITEM_GRAPH, K::GraphCommands, K::GraphAttributes,
      L"Works on a GRAPH item: its axes, scales, cursors, markers, legend, title, play cursor and printing." },
    { ITEM_WAVE, K::WaveCommands, K::WaveAttributes,
      L"Works on a WAVE item: copying, playing and recording, its device, and the signal, envelope, filter and modulations it is made of." },
    { ITEM_INSTANCE, K::InstanceCommands, K::InstanceAttributes,
      L"Locks or unlocks an INSTANCE item of a class." },
    { ITEM_DDECONV, K::DdeConvCommands, K::DdeConvAttributes,
      L"Works on a DDE conversation: pokes, requests, advise loops and executes sent to the partner." },
    { ITEM_IP, K::IpCommands, K::IpAttributes,
      L"Works on an IP item: connecting, listening, sending and receiving framed messages, resetting and closing." },
    { ITEM_DCOM, K::DcomCommands, K::Count,
      L"Drives an automation object through a DCOM item: calls its methods and sets or gets its properties." },
} };
// clang-format on

} // namespace

// Scans the rows in order and returns the first whose kind matches, so a kind entered twice would
// only ever show its first row. The pointer leads into the constant array itself: it stays valid
// for the whole program and callers must not free it. ITEM_DCOM, for example, is found at the
// twelfth row, and its attributes value is K::Count, which a caller has to test before using it as
// a table id.
const SItemCommandHelp* GetItemCommandHelp(int kind)
{
    // The array's size is written out as 12, so a thirteenth row does not compile until the size
    // is raised. Removing a row without lowering it does compile, and leaves a last row with kind
    // 0 and null text for this loop to visit.
    for (const SItemCommandHelp& row : kItemCommandHelp)
        if (row.kind == kind)
            return &row;
    // Kinds without a row, such as ITEM_NUMBER, end here.
    return nullptr;
}

} // namespace qor
