// The one scratch folder of the tests: a fresh folder of its own below the temporary folder
// ($TMPDIR or /tmp), removed with everything in it when the object goes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace qor::test {

class CScratchFolder {
public:
    // tag names the folder ("qor-<tag>-XXXXXX") so that a leftover shows which test made it.
    explicit CScratchFolder(const std::string& tag = "test")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / ("qor-" + tag + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()))
            m_dir = pattern;
    }
    ~CScratchFolder()
    {
        std::error_code ignored;
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ignored);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    // False when the folder could not be made.
    bool IsValid() const { return !m_dir.empty(); }
    const std::filesystem::path& Dir() const { return m_dir; }
    std::filesystem::path operator/(const std::string& relative) const { return m_dir / relative; }
    // The folder as a wide path without a trailing separator.
    std::wstring Path() const { return m_dir.wstring(); }
    // The wide path of a file in the folder.
    std::wstring File(const std::string& relative) const { return (m_dir / relative).wstring(); }

    // Writes bytes as they are (folders below are made as needed).
    void Write(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path path = m_dir / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // The file's bytes; empty when it cannot be read.
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(m_dir / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_dir;
};

} // namespace qor::test
