// qor-reference FOLDER [FUZZ]: writes the reference pages (index.md and one page per table) into
// FOLDER, which must exist, and with FUZZ the fuzzers' name dictionaries into the target folders
// below it (made when missing). Exit status 0, or 1 with a message when a file cannot be written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/qor-reference/Reference.h"

namespace {

bool WritePage(const std::string& folder, const char* file, const std::string& text)
{
    const std::string path = folder + "/" + file;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "qor-reference: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: qor-reference FOLDER [FUZZ]\n");
        return 1;
    }
    const std::string folder = argv[1];
    bool ok = WritePage(folder, "index.md", qor::reference::MakeIndexPage());
    for (const qor::reference::SReferencePage& page : qor::reference::ReferencePages())
        ok = WritePage(folder, page.file, page.make()) && ok;
    if (argc == 3) {
        for (const qor::reference::SFuzzDictionary& dictionary : qor::reference::FuzzDictionaries()) {
            // A target's folder is made when missing (a scratch copy of the fuzz folder).
            std::error_code error;
            std::filesystem::create_directories(
                std::filesystem::path(argv[2]) / std::filesystem::path(dictionary.file).parent_path(), error);
            ok = WritePage(argv[2], dictionary.file, dictionary.make()) && ok;
        }
    }
    return ok ? 0 : 1;
}
