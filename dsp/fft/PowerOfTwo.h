// Transform sizes: powers of two for int lengths up to 2^30.
#pragma once

namespace qor {

// The smallest k with 2^k >= n; 0 for n <= 1.
constexpr int Log2Ceil(int n)
{
    int k = 0;
    while (k < 30 && (1 << k) < n)
        ++k;
    return k;
}

// The smallest power of two >= n; 1 for n <= 1, 2^30 for anything above 2^29.
constexpr int NextPowerOfTwo(int n)
{
    return 1 << Log2Ceil(n);
}

constexpr bool IsPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

} // namespace qor
