// Helpers of the app tests: the Qt application (one per process, on the offscreen platform,
// made by the test program's main), event processing and scratch folders.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <QApplication>

namespace qor::test {

// The application that the test program's main creates before the tests run.
inline QApplication& TestApplication()
{
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

// Runs the events posted so far.
inline void ProcessPostedEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A folder of its own under the temporary folder, removed with the object.
class CScratchFolder {
public:
    explicit CScratchFolder(const std::string& tag)
    {
        m_path = std::filesystem::temp_directory_path()
            / (tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++));
        std::filesystem::create_directories(m_path);
    }
    ~CScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    static inline int s_counter = 0;
    std::filesystem::path m_path;
};

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace qor::test
