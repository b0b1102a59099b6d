// The variable stores, argument lists and memory of ended macro frames, kept for the next
// frames of the same shell: a macro call then finds its frame's memory and the nodes and texts
// of its variables and arguments already allocated. Used by the thread that runs the shell's
// frames; it must outlive every frame made with it.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/shell/ShellVar.h"
#include "base/text/TextUtils.h"

namespace qor {

class CFrameVariablePool {
public:
    CFrameVariablePool()
    {
        // Giving back then never allocates (frames end in destructors).
        m_argumentLists.reserve(kKeptStores);
        m_frameBlocks.reserve(kKeptStores);
    }
    ~CFrameVariablePool()
    {
        for (void* block : m_frameBlocks)
            ::operator delete(block);
    }
    CFrameVariablePool(const CFrameVariablePool&) = delete;
    CFrameVariablePool& operator=(const CFrameVariablePool&) = delete;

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

    // A list for a frame's argument words, with room kept from an ended frame's: its words are
    // those of the ended frame, for the new frame's words to be written over (assign).
    std::vector<tARGV_EX> TakeArguments()
    {
        if (m_argumentLists.empty())
            return {};
        std::vector<tARGV_EX> list = std::move(m_argumentLists.back());
        m_argumentLists.pop_back();
        return list;
    }

    // Keeps an ended frame's argument list, words and all, as the stores (but for the texts
    // of long words, which are freed).
    void GiveArguments(std::vector<tARGV_EX>&& list)
    {
        constexpr std::size_t kKeptWordChars = 256;
        if (list.capacity() == 0 || m_argumentLists.size() >= kKeptStores)
            return;
        for (tARGV_EX& word : list)
            if (word.text.capacity() > kKeptWordChars)
                std::wstring().swap(word.text);
        m_argumentLists.push_back(std::move(list));
    }

    // Memory of size bytes for a frame (always the same size).
    void* TakeFrameMemory(std::size_t size)
    {
        if (m_frameBlocks.empty() || size != m_frameBlockSize)
            return ::operator new(size);
        void* block = m_frameBlocks.back();
        m_frameBlocks.pop_back();
        return block;
    }

    // Keeps an ended frame's memory (size bytes) or frees it.
    void GiveFrameMemory(void* block, std::size_t size)
    {
        if (m_frameBlocks.size() >= kKeptStores || (m_frameBlockSize != 0 && size != m_frameBlockSize)) {
            ::operator delete(block);
            return;
        }
        m_frameBlockSize = size;
        m_frameBlocks.push_back(block);
    }

private:
    static constexpr std::size_t kKeptStores = 8;
    std::vector<std::unique_ptr<CShellVar>> m_stores;
    std::vector<std::vector<tARGV_EX>> m_argumentLists;
    std::vector<void*> m_frameBlocks;
    std::size_t m_frameBlockSize = 0;
};

} // namespace qor
