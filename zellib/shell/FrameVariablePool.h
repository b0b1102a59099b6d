// The variable stores of ended macro frames, emptied and kept for the next frames of the same
// shell: a macro call then finds the nodes and texts of its variables already allocated. Used
// by the thread that runs the shell's frames.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "zellib/base/TextUtils.h"
#include "zellib/core/ShellVar.h"

namespace qor {

class CFrameVariablePool {
public:
    // A kept store, or a new one; either way empty and unsynchronised (a frame's own).
    std::unique_ptr<CShellVar> Take()
    {
        if (m_stores.empty())
            return std::make_unique<CShellVar>(false);
        std::unique_ptr<CShellVar> store = std::move(m_stores.back());
        m_stores.pop_back();
        return store;
    }

    // Empties the store and keeps it, or frees it when enough are kept (frames nest only so
    // deep in ordinary scripts).
    void Give(std::unique_ptr<CShellVar> store)
    {
        if (!store || m_stores.size() >= kKeptStores)
            return;
        store->Clear();
        m_stores.push_back(std::move(store));
    }

    // An empty list for a frame's argument words, with room kept from an ended frame's.
    std::vector<tARGV_EX> TakeArguments()
    {
        if (m_argumentLists.empty())
            return {};
        std::vector<tARGV_EX> list = std::move(m_argumentLists.back());
        m_argumentLists.pop_back();
        return list;
    }

    // Empties an ended frame's argument list and keeps it, as the stores.
    void GiveArguments(std::vector<tARGV_EX>&& list)
    {
        if (list.capacity() == 0 || m_argumentLists.size() >= kKeptStores)
            return;
        list.clear();
        m_argumentLists.push_back(std::move(list));
    }

private:
    static constexpr std::size_t kKeptStores = 8;
    std::vector<std::unique_ptr<CShellVar>> m_stores;
    std::vector<std::vector<tARGV_EX>> m_argumentLists;
};

} // namespace qor
