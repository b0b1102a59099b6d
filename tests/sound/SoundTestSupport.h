// Sound tests: fixtures made by sox in a scratch folder, and raw bytes read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "../zellib/SourceTestSupport.h"

namespace qor::test {

class CSoxFolder : public CScratchFolder {
public:
    std::string Name(const std::string& file) const { return ToUtf8(File(file)); }
    // Runs sox (or soxi) with the words given; true on status 0.
    bool Run(const std::string& command) const
    {
        const std::string line = "cd '" + ToUtf8(Path()) + "' && " + command + " 2>/dev/null";
        return std::system(line.c_str()) == 0;
    }
    // What a command prints.
    std::string Output(const std::string& command) const
    {
        const std::string line = "cd '" + ToUtf8(Path()) + "' && " + command + " 2>/dev/null";
        std::string text;
        if (FILE* pipe = ::popen(line.c_str(), "r")) {
            char buffer[4096];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
                text.append(buffer, n);
            ::pclose(pipe);
        }
        return text;
    }
};

template <class T> std::vector<T> AsSamples(const std::string& bytes)
{
    std::vector<T> samples(bytes.size() / sizeof(T));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(T));
    return samples;
}

} // namespace qor::test
