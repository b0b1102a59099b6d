// The atom registry: one prototype per atom type, registered under its type name at start-up
// (RegisterAtomPrototypes, in zelatom, from the rows of its atom families) and only read
// afterwards. Building an SPU looks an element's type up here and asks the prototype for a
// fresh atom; a definition naming a type that is not registered fails to build with a text
// naming the type.
//
// Threads: filled before any shell exists and emptied after the last one ended; read by shell
// threads while they build SPUs.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class CSPAtom;

class CAtomPrototypeRegistry {
public:
    // Appends a prototype (CSPAtom::MakePrototype); false for a null prototype, an atom that
    // is no prototype, or a name already registered.
    bool Add(std::wstring_view name, std::unique_ptr<CSPAtom> prototype);
    // The prototype of that name (compared without regard to case, whole name), or null.
    const CSPAtom* Find(std::wstring_view name) const;
    // Deletes every prototype.
    void Clear();
    int GetCount() const { return static_cast<int>(m_prototypes.size()); }

private:
    struct SEntry {
        std::wstring name;
        std::unique_ptr<CSPAtom> prototype;
    };
    std::vector<SEntry> m_prototypes;
};

// The process-wide registry.
CAtomPrototypeRegistry& AtomPrototypeRegistry();
const CSPAtom* FindAtomPrototype(std::wstring_view name);

} // namespace qor
