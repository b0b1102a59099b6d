// The colours of script source in the code editor: section headers, labels, line comments,
// block comments and the rest, over whole lines of UTF-8 text. Pure: the editor asks for the
// lines, this says which style each byte gets.
#pragma once

#include <string_view>
#include <vector>

namespace qor {

struct SStyleRun {
    int length;
    int style;
    bool operator==(const SStyleRun&) const = default;
};

// Styles text (whole lines, line ends included) from its start; inBlockComment says whether
// the text begins inside a block comment. Runs in order, covering every byte once.
std::vector<SStyleRun> StyleScriptSource(std::string_view text, bool inBlockComment);

} // namespace qor
