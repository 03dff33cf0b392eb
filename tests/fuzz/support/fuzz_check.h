#pragma once
// The one way a fuzz target reports a broken property: a message naming the property,
// then abort(), which libFuzzer records as a crash (keeping the input) and the replay
// test reports as a failure.

#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void fail(const char* property, const char* file, int line) {
    std::fprintf(stderr, "fuzz property broken: %s (%s:%d)\n", property, file, line);
    std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(condition) ((condition) ? void(0) : ::fuzz::fail(#condition, __FILE__, __LINE__))
