// The one scratch folder of the tests: a fresh folder of its own below the temporary folder
// ($TMPDIR or /tmp), removed with everything in it when the object goes; command lines (sox
// and the like) can be run in it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace qor::test {

// The bytes of a file; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
    // The path of a file in the folder as a narrow (UTF-8) text.
    std::string Name(const std::string& relative) const { return (m_dir / relative).string(); }

    // Writes bytes as they are (folders below are made as needed).
    void Write(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path path = m_dir / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // The file's bytes; empty when it cannot be read.
    std::string Read(const std::string& relative) const { return ReadFile(m_dir / relative); }

    // Runs a shell command line (sox, soxi, ...) in the folder; true on status 0.
    bool Run(const std::string& command) const { return std::system(InFolder(command).c_str()) == 0; }
    // What a command line run in the folder prints.
    std::string Output(const std::string& command) const
    {
        std::string text;
        if (FILE* pipe = ::popen(InFolder(command).c_str(), "r")) {
            char buffer[4096];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
                text.append(buffer, n);
            ::pclose(pipe);
        }
        return text;
    }

private:
    std::string InFolder(const std::string& command) const
    {
        return "cd '" + m_dir.string() + "' && " + command + " 2>/dev/null";
    }

    std::filesystem::path m_dir;
};

// The values that raw bytes (a file's, say) hold, in the machine's byte order.
template <class T> std::vector<T> AsSamples(const std::string& bytes)
{
    std::vector<T> samples(bytes.size() / sizeof(T));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(T));
    return samples;
}

} // namespace qor::test
