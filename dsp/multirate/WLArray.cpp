/*
 * Holds a block of samples as either doubles or floats and converts between the two. Alloc sets at
 * most one of the two pointers, and the kind flag tells Data which one to hand out; copies in and
 * out go through WLStore or the float conversions.
 */
#include "dsp/multirate/WLArray.h"

#include <algorithm>
#include <new>

#include "dsp/multirate/WLFilters.h"

namespace qor {

bool CWLArray::Alloc(int n, bool asDouble)
{
    Free();
    // The kind is recorded before the length check, so an array left empty still reports the kind
    // asked for.
    m_isDouble = asDouble ? 1 : 0;
    if (n <= 0)
        return false;
    const std::size_t size = static_cast<std::size_t>(n);
    if (asDouble)
        m_doubles.reset(new (std::nothrow) double[size]());
    else
        m_floats.reset(new (std::nothrow) float[size]());
    if (!Data())
        return false;
    m_len = n;
    return true;
}

void CWLArray::Free()
{
    m_doubles.reset();
    m_floats.reset();
    m_len = 0;
}

void* CWLArray::CopyOut(bool asDouble, void* dst) const
{
    if (m_len <= 0 || !dst)
        return nullptr;
    if (m_isDouble)
        return WLStore(m_doubles.get(), m_len, asDouble, dst);
    // std::copy returns the end of the output, so stepping back m_len gives dst again.
    if (!asDouble)
        return std::copy(m_floats.get(), m_floats.get() + m_len, static_cast<float*>(dst)) - m_len;
    return WLFloatToDouble(m_floats.get(), static_cast<double*>(dst), m_len);
}

CWLArray CWLArray::CopyOut(bool asDouble) const
{
    CWLArray copy;
    if (copy.Alloc(m_len, asDouble))
        CopyOut(asDouble, copy.Data());
    return copy;
}

bool CWLArray::Assign(const double* src, int n)
{
    if (n < 0 || n > m_len || (!src && n > 0))
        return false;
    // Elements from n onwards keep their old values.
    WLStore(src, n, m_isDouble != 0, Data());
    return true;
}

void* WLStore(const double* src, int n, bool asDouble, void* dst)
{
    if (!dst)
        return nullptr;
    if (asDouble)
        std::copy(src, src + n, static_cast<double*>(dst));
    else
        WLDoubleToFloat(src, static_cast<float*>(dst), n);
    return dst;
}

} // namespace qor
