#pragma once
// Whether this code is built with AddressSanitizer or ThreadSanitizer (gcc says so with a macro,
// clang through __has_feature): they keep shadow memory and bookkeeping of their own, which
// changes how much stack and address space the program needs.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MIRREL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MIRREL_SANITIZED 1
#endif
#endif
