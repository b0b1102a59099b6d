// Makes a folder the process's current folder for the length of a test and goes back to the
// old one after (through the platform's folder lock, as the shells change it).
#pragma once

#include <filesystem>

#include "platform/Paths.h"

namespace qor::test {

class CScopedCurrentFolder {
public:
    explicit CScopedCurrentFolder(const std::filesystem::path& folder)
        : m_old(CurrentFolder())
        , m_entered(ChangeCurrentFolder(folder.wstring()))
    {
    }
    ~CScopedCurrentFolder() { ChangeCurrentFolder(m_old); }
    CScopedCurrentFolder(const CScopedCurrentFolder&) = delete;
    CScopedCurrentFolder& operator=(const CScopedCurrentFolder&) = delete;

    // False when the folder could not be entered.
    bool IsEntered() const { return m_entered; }

private:
    std::wstring m_old;
    bool m_entered;
};

} // namespace qor::test
