// A test harness for one atom: made from the registered prototype, its inputs set to
// numbers, texts or vectors (vectors through outputs of the harness, so that a test can
// change them between steps), prepared in both passes and stepped.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "runtime/spu/AtomRegistry.h"
#include "runtime/spu/SPAtom.h"
#include "runtime/spu/SPUnit.h"
#include "zelatom/AtomPrototypes.h"

namespace qor::test {

using Vector = std::vector<double>;
struct SEmpty { };
// An input: empty, a number, a vector or a text.
using Value = std::variant<SEmpty, double, Vector, std::wstring>;

inline const CAtomPrototypeRegistry& Registry()
{
    static CAtomPrototypeRegistry registry;
    if (registry.GetCount() == 0)
        RegisterAtomPrototypes(registry);
    return registry;
}

// One atom with its inputs set; vectors come from outputs of the harness.
class CAtomHarness {
public:
    CAtomHarness(const wchar_t* type, const std::vector<Value>& inputs)
        : CAtomHarness(Registry().Find(type), inputs)
    {
        EXPECT_NE(atom, nullptr) << type;
    }
    // An atom of the class of prototype (null: none).
    CAtomHarness(const CSPAtom* prototype, const std::vector<Value>& inputs)
    {
        if (!prototype)
            return;
        atom = prototype->Create(&owner);
        sources.resize(inputs.size());
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            CSPIn* input = atom->GetInput(static_cast<int>(i) + 1);
            if (const double* number = std::get_if<double>(&inputs[i])) {
                input->SetNumber(*number);
            } else if (const Vector* vector = std::get_if<Vector>(&inputs[i])) {
                sources[i] = std::make_unique<CSPOut>();
                CSPData* data = sources[i]->Lock();
                data->SetVector(static_cast<int>(vector->size()), vector->data());
                sources[i]->Unlock(false);
                input->Connect(sources[i].get());
            } else if (const std::wstring* text = std::get_if<std::wstring>(&inputs[i])) {
                input->SetString(text->c_str());
            }
        }
    }

    bool Prepare() { return atom && atom->Prepare() && atom->Prepare(); }
    bool Step()
    {
        atom->Start();
        const bool ok = atom->Evaluate();
        atom->EndStep();
        return ok;
    }
    const CSPData& Y() { return Output(1); }
    const CSPData& Output(int i) { return *atom->GetOutput(i)->WaitForConsumers(); }
    // Output i's elements (a number gives one).
    std::vector<double> Values(int i)
    {
        const CSPData& y = Output(i);
        if (y.GetType() == SPDATA_NUMBER)
            return { y.GetNumber() };
        std::vector<double> v;
        for (int k = 0; k < y.GetLength(); ++k)
            v.push_back(y.GetVector(0)[k]);
        return v;
    }
    // Replaces the vector of input i (1-based), which the harness made from a vector.
    void SetVector(int i, const std::vector<double>& values)
    {
        CSPOut* source = sources[static_cast<std::size_t>(i - 1)].get();
        CSPData* data = source->Lock();
        data->SetVector(static_cast<int>(values.size()), values.data());
        source->Unlock(false);
    }
    std::wstring Error() const
    {
        std::wstring text;
        owner.GetLastError(text);
        return text;
    }

    CSPUnit owner;
    std::unique_ptr<CSPAtom> atom;
    std::vector<std::unique_ptr<CSPOut>> sources;
};

} // namespace qor::test
