// The atom registry: one prototype per atom type, registered under its type name at start-up
// (RegisterAtomPrototypes, in zelatom) and only read afterwards. Building an SPU looks an
// element's type up here and asks the prototype for a fresh atom.
//
// The table of type names lists every atom type a definition may name, in registration
// order. A type whose atom class this program does not have is not registered; a definition
// that uses it fails to build with a text naming the type.
//
// Threads: filled before any shell exists and emptied after the last one ended; read by shell
// threads while they build SPUs.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class CSPAtom;

// One row of the type-name table: the family prefix of the class name and the type name.
struct SAtomTypeName {
    const wchar_t* family;
    const wchar_t* name;
};

// The 116 atom type names in registration order (the last 8 are the USER family).
std::span<const SAtomTypeName> AtomTypeNames();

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
