// Whether the hot loops of the fast search are also built for AVX2, and whether this processor
// runs that build. Internal to the engine.
#pragma once

// Only where it was measured: GCC on x86-64 Linux, not under ThreadSanitizer.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && \
    !defined(__SANITIZE_THREAD__)
#define QUORVEL_AVX2_BUILD 1
// With BMI1, BMI2 and LZCNT, which every processor with AVX2 has: the loops over set bits take
// one instruction to clear the lowest. Counted in instructions on one core, 0.985 of those without.
#define QUORVEL_AVX2 __attribute__((target("avx2,popcnt,bmi,bmi2,lzcnt")))
#else
#define QUORVEL_AVX2_BUILD 0
#define QUORVEL_AVX2
#endif

namespace quorvel {

inline bool ProcessorHasAvx2() {
#if QUORVEL_AVX2_BUILD
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
                            __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                            __builtin_cpu_supports("abm");
    return has;
#else
    return false;
#endif
}

}  // namespace quorvel
