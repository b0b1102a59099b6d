// CWLArray: a typed block of samples of the multirate library, doubles or floats, that owns
// its elements; and the conversions between the two kinds that callers taking floats need.
#pragma once

#include <cstdint>
#include <memory>

namespace qor {

class CWLArray {
public:
    CWLArray() = default;
    CWLArray(int n, bool asDouble) { Alloc(n, asDouble); }
    CWLArray(CWLArray&&) noexcept = default;
    CWLArray& operator=(CWLArray&&) noexcept = default;
    CWLArray(const CWLArray&) = delete;
    CWLArray& operator=(const CWLArray&) = delete;

    // Frees the old block; for n > 0 allocates n zeroed elements of the chosen kind (length
    // 0 when out of storage). True when the length is above 0.
    bool Alloc(int n, bool asDouble);
    void Free();
    // Copies the elements, converted to doubles (asDouble) or floats, into dst; null when the
    // array is empty or dst is null, else dst.
    void* CopyOut(bool asDouble, void* dst) const;
    // The elements converted into a new array of the chosen kind (empty when this one is).
    CWLArray CopyOut(bool asDouble) const;
    // Stores n doubles from src (converted to this array's kind) from element 0; false when
    // they do not fit.
    bool Assign(const double* src, int n);
    double Get(int i) const
    {
        return m_isDouble ? m_doubles[static_cast<std::size_t>(i)] : m_floats[static_cast<std::size_t>(i)];
    }

    int Length() const { return m_len; }
    bool IsDouble() const { return m_isDouble != 0; }
    // The elements (doubles or floats by IsDouble), or null when empty.
    void* Data() const
    {
        return m_isDouble ? static_cast<void*>(m_doubles.get()) : static_cast<void*>(m_floats.get());
    }
    double* Doubles() const { return m_doubles.get(); }
    float* Floats() const { return m_floats.get(); }

private:
    int m_len = 0;
    std::uint8_t m_isDouble = 1;
    std::unique_ptr<double[]> m_doubles;
    std::unique_ptr<float[]> m_floats;
};

// Writes n doubles from src to dst as doubles (asDouble) or floats; dst may be null (nothing
// written). Returns dst.
void* WLStore(const double* src, int n, bool asDouble, void* dst);

} // namespace qor
