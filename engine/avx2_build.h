// Whether the hot loops of the fast search are also built for AVX2, and whether this processor
// runs that build. Internal to the engine.
#pragma once

// Only where it was measured: GCC on x86-64 Linux, not under ThreadSanitizer.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && \
    !defined(__SANITIZE_THREAD__)
#define QUORVEL_AVX2_BUILD 1
#define QUORVEL_AVX2 __attribute__((target("avx2,popcnt")))
#else
#define QUORVEL_AVX2_BUILD 0
#define QUORVEL_AVX2
#endif

namespace quorvel {

inline bool ProcessorHasAvx2() {
#if QUORVEL_AVX2_BUILD
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return has;
#else
    return false;
#endif
}

}  // namespace quorvel
