// QOR_VECTOR_CLONES: before a function of vector loops, builds it for the processor's widest
// vector units (AVX-512, AVX2 with FMA) besides any x86-64, picked once at load time. Without
// effect under ThreadSanitizer, whose instrumented selector would run before its runtime.
#pragma once

#if defined(__SANITIZE_THREAD__) || !defined(__x86_64__)
#define QOR_VECTOR_CLONES
#else
#define QOR_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#endif
