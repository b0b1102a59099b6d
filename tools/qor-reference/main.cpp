// qor-reference FOLDER: writes the reference pages (index.md and one page per table) into
// FOLDER, which must exist. Exit status 0, or 1 with a message when a page cannot be written.
#include <cstdio>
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: qor-reference FOLDER\n");
        return 1;
    }
    const std::string folder = argv[1];
    bool ok = WritePage(folder, "index.md", qor::reference::MakeIndexPage());
    for (const qor::reference::SReferencePage& page : qor::reference::ReferencePages())
        ok = WritePage(folder, page.file, page.make()) && ok;
    return ok ? 0 : 1;
}
