#pragma once
// The one table of words for an error the system reports, so that the same error reads the same in
// every writer, reader and message here, in English whatever the locale.

#include <string>

namespace zv::paths {

// The words for err as a phrase to put inside a sentence: "No space left on device", "File too
// large", "Input/output error", ...; an error the table does not list in the system's own English
// words.
std::string systemErrorWords(int err);

// The same words as a sentence of their own: "File too large."
std::string systemErrorText(int err);

}  // namespace zv::paths
