// The real-time audio atoms:
//
//   WAVEIN2   SR, LBUF, NBUF, LFRM -> X1, X2   two recorded channels in frames of LFRM samples
//   WAVEOUT2  SR, LBUF, NBUF, X1, X2           two channels played from the unit's frames
//
// Both own an engine of the selected device from Start to Stop, and
// hand it one block of LBUF frames per channel at a time (LBUF a multiple of LFRM). The unit's
// thread waits for the engine at the first step of every block, so the device paces the unit.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "platform/Sync.h"
#include "runtime/spu/SPAtom.h"
#include "runtime/spu/SPUnit.h"
#include "runtime/spu/SPUnitHost.h"
#include "sound/devices/WaveEngine.h"
#include "sound/files/SampleKinds.h"
#include "sound/wave/SoundShell.h"
#include "zelatom/AtomPrototypes.h"

namespace qor {

namespace {

constexpr const wchar_t* kWaveInInputs[] = { L"SR", L"LBUF", L"NBUF", L"LFRM", nullptr };
constexpr const wchar_t* kWaveInOutputs[] = { L"X1", L"X2", nullptr };
constexpr const wchar_t* kWaveOutInputs[] = { L"SR", L"LBUF", L"NBUF", L"X1", L"X2", nullptr };
constexpr const wchar_t* kNoPorts[] = { nullptr };

constexpr double kDefaultRate = 44100;
constexpr int kDefaultFrame = 256;
constexpr int kMinimumFrame = 16;
constexpr int kDefaultBuffers = 2;

// What both atoms share: the settings, the engine, the block pair and its event.
class CSPAtomRTAudio : public CSPAtom {
public:
    ~CSPAtomRTAudio() override { CSPAtomRTAudio::Stop(); }

    bool Start() override
    {
        if (GetState() != ATOM_READY)
            return CSPAtom::Start();
        CSPUnitHost* host = GetOwner() ? GetOwner()->GetHost() : nullptr;
        CSoundShell* sound = host ? CSoundShell::OfUnitHost(*host) : nullptr;
        m_engine = sound ? sound->CreateWaveEngine(IsRecorder()) : nullptr;
        if (!m_engine)
            return false;
        // The blocks here and the engine's copies of them are asked for as a whole; a refusal ends
        // the run as a failed allocation would, with nothing made.
        if (!EngineBlocksFitInMemory(SAMPLE_PCM16, 2, m_lbuf, sizeof(float))) {
            m_engine.reset();
            throw std::bad_alloc();
        }
        m_done.Set();
        for (auto& block : m_blocks)
            block.assign(static_cast<std::size_t>(m_lbuf), 0.0f);
        m_pair[0] = m_blocks[0].data();
        m_pair[1] = m_blocks[1].data();
        if (!m_engine->OpenBufferStream(SAMPLE_PCM16, m_rate, 2, m_nbuf, m_lbuf)) {
            FreeBlocks();
            return false;
        }
        if (IsRecorder()) {
            if (!m_engine->QueueBuffer(m_pair, m_done)) {
                m_engine->Stop();
                FreeBlocks();
                return false;
            }
            m_position = m_lbuf;
        } else {
            m_position = 0;
        }
        return CSPAtom::Start();
    }

    bool Stop() override
    {
        if (GetState() == ATOM_RUNNING && m_engine) {
            if (IsRecorder()) {
                m_engine->Stop();
                m_done.Wait();
            } else {
                // The tail of a partial block plays, followed by silence.
                if (m_position > 0 && m_position < m_lbuf) {
                    for (auto& block : m_blocks)
                        std::fill(block.begin() + m_position, block.end(), 0.0f);
                    m_engine->QueueBuffer(m_pair, m_done);
                }
                m_done.Wait();
                m_engine->Stop();
            }
            CSPAtom::Stop();
        }
        // In any state: a start that threw half-way (a block no memory can hold) left blocks
        // and an engine behind.
        FreeBlocks();
        m_engine.reset();
        return GetState() == ATOM_READY || GetState() == ATOM_FINISHED;
    }

protected:
    virtual bool IsRecorder() const = 0;

    // SR, LBUF and NBUF with their defaults and limits; LBUF rounded up to a multiple of LFRM,
    // which must still be an int.
    bool ReadSettings(int srInput, int lbufInput, int nbufInput)
    {
        if (!GetInput(srInput)->GetNumberParam(m_rate, kDefaultRate) || !(m_rate >= 1))
            return false;
        if (!GetInput(lbufInput)->GetIntParam(m_lbuf, m_lfrm) || m_lbuf < m_lfrm)
            return false;
        if (!GetInput(nbufInput)->GetIntParam(m_nbuf, kDefaultBuffers) || m_nbuf < 2)
            return false;
        const std::int64_t rounded = (std::int64_t { m_lbuf } + m_lfrm - 1) / m_lfrm * m_lfrm;
        if (rounded > std::numeric_limits<int>::max())
            return false;
        m_lbuf = static_cast<int>(rounded);
        return true;
    }

    // The first step of a block waits until the engine has done with the previous one.
    void WaitAtBlockStart()
    {
        if (m_position == m_lbuf) {
            m_position = 0;
            m_done.Wait();
        }
    }

    // After the last frame of a block: the block goes to the engine.
    void QueueWhenFull()
    {
        if (m_position == m_lbuf)
            m_engine->QueueBuffer(m_pair, m_done);
    }

    void FreeBlocks()
    {
        for (auto& block : m_blocks)
            std::vector<float>().swap(block);
        m_pair[0] = m_pair[1] = nullptr;
    }

    double m_rate = kDefaultRate;
    int m_lbuf = 0;
    int m_nbuf = kDefaultBuffers;
    int m_lfrm = kDefaultFrame;
    int m_position = 0;
    // Owned from Start to Stop, so that no other start can take it away mid-run.
    std::unique_ptr<CQORWaveEngine> m_engine;
    Event m_done { true, true };
    std::vector<float> m_blocks[2];
    float* m_pair[2] = { nullptr, nullptr };
};

class CSPAtomRTWAVEIN2 final : public CSPAtomRTAudio {
public:
    static constexpr SAtomPorts kPorts { kWaveInInputs, kWaveInOutputs, kStepOutputsOnly };

    // A source: its inputs are read in the first pass, so that the outputs exist after it for
    // the atoms that check them.
    bool FirstPass() override
    {
        if (!GetInput(4)->GetIntParam(m_lfrm, kDefaultFrame) || m_lfrm < kMinimumFrame
            || !ReadSettings(1, 2, 3))
            return false;
        for (int o = 1; o <= 2; ++o)
            if (GetOutput(o)->WaitForConsumers()->SetVectorFilled(m_lfrm, 0) != SPDATA_VECTOR)
                return false;
        return true;
    }

    EStep Step(InputSpan, OutputSpan out) override
    {
        WaitAtBlockStart();
        for (int c = 0; c < 2; ++c) {
            CSPData& x = *out[c];
            if (x.GetType() != SPDATA_VECTOR || x.GetLength() != m_lfrm)
                x.SetVectorFilled(m_lfrm, 0);
            std::copy_n(m_blocks[c].begin() + m_position, m_lfrm, x.GetVector(0));
        }
        m_position += m_lfrm;
        QueueWhenFull();
        return EStep::Done;
    }

protected:
    bool IsRecorder() const override { return true; }
};

class CSPAtomRTWAVEOUT2 final : public CSPAtomRTAudio {
public:
    static constexpr SAtomPorts kPorts { kWaveOutInputs, kNoPorts, kStepInputsOnly };

    bool SecondPass() override
    {
        const CSPData* x1 = InputData(4);
        const CSPData* x2 = InputData(5);
        const bool v1 = x1 && x1->GetType() == SPDATA_VECTOR;
        const bool v2 = x2 && x2->GetType() == SPDATA_VECTOR;
        if (!v1 && !v2)
            return false;
        if (v1 && v2 && x1->GetLength() != x2->GetLength())
            return false;
        m_lfrm = v1 ? x1->GetLength() : x2->GetLength();
        return m_lfrm >= 1 && ReadSettings(1, 2, 3);
    }

    EStep Step(InputSpan in, OutputSpan) override
    {
        WaitAtBlockStart();
        for (int c = 0; c < 2; ++c) {
            const CSPData& x = *in[3 + c];
            float* block = m_blocks[c].data() + m_position;
            // A channel that is no vector of the frame's length plays silence.
            if (x.GetType() == SPDATA_VECTOR && x.GetLength() >= m_lfrm) {
                const double* samples = x.GetVector(0);
                for (int i = 0; i < m_lfrm; ++i)
                    block[i] = static_cast<float>(samples[i]);
            } else {
                std::fill(block, block + m_lfrm, 0.0f);
            }
        }
        m_position += m_lfrm;
        QueueWhenFull();
        return EStep::Done;
    }

protected:
    bool IsRecorder() const override { return false; }
};

constexpr SAtomClass kRealTimeAudioAtoms[] = {
    { L"RT", L"WAVEIN2", &MakePrototype<CSPAtomRTWAVEIN2>,
        L"Two channels recorded from an audio device, block by block.",
        { L"WAVEIN2 SR LBUF NBUF LFRM",
            L"SR[Hz]=44100: the sampling rate of the recording device, 1 or more\n"
            L"LBUF[samples]=LFRM: the samples per channel of one device block, not below LFRM; rounded up to "
            L"a multiple of LFRM\n"
            L"NBUF=2: the number of device blocks, 2 or more\n"
            L"LFRM[samples]=256: the frame length, 16 or more\n"
            L"X1: the next LFRM samples of channel 1; a vector of LFRM; the first step of each block waits "
            L"until the device has recorded it, so the device paces the unit\n"
            L"X2: the next LFRM samples of channel 2; a vector of LFRM",
            L"101: SR below 1, LFRM below 16, LBUF below LFRM or beyond the int range once rounded up, or "
            L"NBUF below 2" } },
    { L"RT", L"WAVEOUT2", &MakePrototype<CSPAtomRTWAVEOUT2>,
        L"Two channels played on an audio device, block by block.",
        { L"WAVEOUT2 SR LBUF NBUF X1 X2",
            L"SR[Hz]=44100: the sampling rate of the playing device, 1 or more\n"
            L"LBUF[samples]=the frame length: the samples per channel of one device block, not below the "
            L"frame length; rounded up to a multiple of it\n"
            L"NBUF=2: the number of device blocks, 2 or more\n"
            L"X1: channel 1, read each step; a vector whose length at set-up is the frame length; a step "
            L"whose X1 is no vector of at least that length plays silence\n"
            L"X2: channel 2, as X1; at least one of X1 and X2 must be a vector at set-up, and both of the "
            L"same length when both are",
            L"101: neither X1 nor X2 a vector, X1 and X2 of different lengths, SR below 1, LBUF below "
            L"the frame length or beyond the int range once rounded up, or NBUF below 2" } },
};

} // namespace

std::span<const SAtomClass> RealTimeAudioAtoms()
{
    return kRealTimeAudioAtoms;
}

} // namespace qor
