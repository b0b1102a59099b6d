// A chain of atoms of the registry owned by one unit and fed a frame through an output of its
// own: the atoms run as in an SPU (ports, two-pass preparation, fetch and release per step),
// stepped in the order they were added.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "runtime/spu/AtomRegistry.h"
#include "runtime/spu/SPAtom.h"
#include "runtime/spu/SPUnit.h"
#include "zelatom/AtomPrototypes.h"

namespace qor::bench {

inline const CAtomPrototypeRegistry& AtomRegistry()
{
    static CAtomPrototypeRegistry registry;
    if (registry.GetCount() == 0)
        RegisterAtomPrototypes(registry);
    return registry;
}

class CAtomChain {
public:
    CAtomChain()
    {
        CSPData* d = m_source.Lock();
        d->SetVectorFilled(1, 0);
        m_source.Unlock(false);
    }
    CSPAtom* Add(const wchar_t* type)
    {
        m_atoms.push_back(AtomRegistry().Find(type)->Create(&m_owner));
        return m_atoms.back().get();
    }
    void SetFrame(const double* x, int n)
    {
        CSPData* d = m_source.Lock();
        if (d->GetLength() != n)
            d->SetVector(n, x);
        else
            std::copy(x, x + n, d->GetVector(0));
        m_source.Unlock(false);
    }
    CSPOut* Source() { return &m_source; }
    bool Prepare()
    {
        for (int pass = 0; pass < 2; ++pass)
            for (auto& atom : m_atoms)
                if (!atom->Prepare())
                    return false;
        for (auto& atom : m_atoms)
            atom->Start();
        return true;
    }
    void Step()
    {
        for (auto& atom : m_atoms) {
            atom->Evaluate();
            atom->EndStep();
        }
    }

    // The benchmark's loop: prepares the chain, then steps it over every frame of length
    // frame taken every hop samples of x; counts the frames as items.
    void RunFrames(benchmark::State& state, const std::vector<double>& x, int frame, int hop)
    {
        if (!Prepare()) {
            state.SkipWithError("preparation failed");
            return;
        }
        const int frames = static_cast<int>((x.size() - static_cast<std::size_t>(frame)) / hop) + 1;
        for (auto _ : state) {
            for (int j = 0; j < frames; ++j) {
                SetFrame(x.data() + static_cast<std::size_t>(j) * hop, frame);
                Step();
            }
        }
        state.SetItemsProcessed(state.iterations() * frames);
    }

private:
    CSPUnit m_owner;
    CSPOut m_source;
    std::vector<std::unique_ptr<CSPAtom>> m_atoms;
};

} // namespace qor::bench
