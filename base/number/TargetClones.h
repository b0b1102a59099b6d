// QOR_TARGET_CLONES("arch=x86-64-v3", "default", ...): a function compiled once per
// instruction-set level, the clone for the processor being chosen when the program loads
// (through an indirect function). Only with GCC on x86-64, and not under the sanitizers:
// the loader runs the choice before their runtime is up, and the instrumented chooser
// crashes there.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)         \
    && !defined(__SANITIZE_ADDRESS__)
#define QOR_TARGET_CLONES(...) __attribute__((target_clones(__VA_ARGS__)))
#else
#define QOR_TARGET_CLONES(...)
#endif

// QOR_VECTOR_CLONES: before a function of vector loops, builds it for the processor's widest
// vector units (AVX-512, AVX2 with FMA) besides any x86-64.
#define QOR_VECTOR_CLONES QOR_TARGET_CLONES("arch=x86-64-v4", "arch=x86-64-v3", "default")
