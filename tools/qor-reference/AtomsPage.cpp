// atoms.md: every atom class of the families, in family order, with the ports a fresh atom of
// the class has.
#include <memory>

#include "platform/Text.h"
#include "tools/qor-reference/Reference.h"
#include "zelatom/AtomPrototypes.h"

namespace qor::reference {

namespace {

// The port calls count from 1 to the port count, hence the loop bounds. The names are joined first
// and escaped once at the end, so ports A and B come out as "A, B".
std::string PortList(const CSPAtom& atom, bool inputs)
{
    const int count = inputs ? atom.GetInputCount() : atom.GetOutputCount();
    // The word "none" marks an atom without such ports, while an empty cell on the page means that
    // no atom could be made to ask.
    if (count == 0)
        return "none";
    std::wstring text;
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            text += L", ";
        text += inputs ? atom.GetInputName(i) : atom.GetOutputName(i);
    }
    return MarkdownCell(text);
}

} // namespace

// The families are walked twice: first for the table rows, then for the help sections, because a
// heading between two rows would end the Markdown table.
std::string MakeAtomsPage()
{
    std::string page
        = "# Atoms\n\n"
          "The atom types an SPU definition may name, family by family. An atom reads its "
          "inputs and writes its outputs once per step of its unit. Inputs also carry an "
          "atom's parameters: a constant, a keyword or an item name connected to the input; "
          "an input left empty takes the atom's default. A setting that takes \"a keyword (or its "
          "beginning) or its number\" reads a word the number reader knows as that number: "
          "`MODE=E` is the constant e, so index 2 (`Bins` for IRMORVIK), not `Energy`; "
          "write `MODE=En` or `MODE=1` for that.\n\n";
    page += "| atom | family | inputs | outputs | description |\n|---|---|---|---|---|\n";
    for (std::span<const SAtomClass> family : AtomFamilies()) {
        for (const SAtomClass& row : family) {
            const std::unique_ptr<CSPAtom> prototype = row.make();
            // The ports are read from an atom that the prototype creates, not from the prototype
            // itself. Either pointer may be null; the row then keeps its name, family and
            // description and has two empty port cells.
            const std::unique_ptr<CSPAtom> atom = prototype ? prototype->Create(nullptr) : nullptr;
            page += "| " + MarkdownCell(row.name) + " | " + MarkdownCell(row.family) + " | "
                + (atom ? PortList(*atom, true) : "") + " | " + (atom ? PortList(*atom, false) : "") + " | "
                + MarkdownCell(row.description ? row.description : L"") + " |\n";
        }
    }
    for (std::span<const SAtomClass> family : AtomFamilies()) {
        for (const SAtomClass& row : family) {
            // A class without help stays in the table and gets no section of its own.
            if (row.help.IsEmpty())
                continue;
            page += "\n## " + ToUtf8(row.name) + "\n\n"
                + MarkdownCell(row.description ? row.description : L"") + "\n\n" + HelpSection(row.help);
        }
    }
    return page;
}

} // namespace qor::reference
