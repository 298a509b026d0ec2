#pragma once
// Marks the functions that the shared pairloom library exports. The library is
// built with hidden visibility, so only what carries this mark is callable from
// a script layer or a language binding.

#if defined(_WIN32)
#define PAIRLOOM_EXPORT __declspec(dllexport)
#else
#define PAIRLOOM_EXPORT __attribute__((visibility("default")))
#endif
