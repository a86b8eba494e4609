#pragma once

// Whether this test binary was built with AddressSanitizer (make test-sanitize). It keeps
// freed memory in quarantine and adds shadow memory, so a memory figure measured here says
// nothing about the code under test.
namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool builtWithAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool builtWithAddressSanitizer = true;
#else
inline constexpr bool builtWithAddressSanitizer = false;
#endif
#else
inline constexpr bool builtWithAddressSanitizer = false;
#endif

// The sanitizers make the code under test several times slower, and a busy machine slows it
// further, so every wall-clock limit of a test is this much longer in that build. Elsewhere a
// limit stays what the product promises (a quit within 2 s).
inline constexpr int sanitizerSlowdown = builtWithAddressSanitizer ? 5 : 1;

constexpr int timeLimit(int ms)
{
    return ms * sanitizerSlowdown;
}

} // namespace testsupport
