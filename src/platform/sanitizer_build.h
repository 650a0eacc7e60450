// Which of the compiler's run-time checkers the build is compiled with, named
// alike under g++ (which defines __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__)
// and clang (which answers __has_feature instead):
//   BREVANTA_ADDRESS_SANITIZER  the address checker (and its leak checker);
//   BREVANTA_THREAD_SANITIZER   the thread checker.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define BREVANTA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BREVANTA_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define BREVANTA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BREVANTA_THREAD_SANITIZER 1
#endif
#endif
