#pragma once
// How the page objects report failures: COM error info whose source is the
// class's versioned ProgID, with E_FAIL; and entries for the logger under the
// module name "ZVShell Object".

#include <string>
#include <string_view>

#include "platform/com/unknown.h"

namespace zv::shellobjects {

inline constexpr const char* kLogModule = "ZVShell Object";
inline constexpr size_t kLogLimit = 1024;

// Sets the thread's error info (source progId) and answers E_FAIL.
HRESULT failWith(const char* progId, std::string_view description);
// Writes an error entry (level 0) cut to the logger's limit.
void logError(std::string_view text);
// What a failed creation is written to the log as.
std::string creationFailureText(HRESULT hr);
// "Error code: %X\r\nError description: %s" for a failed creation.
void logCreationFailure(HRESULT hr);

// ISupportErrorInfo for one interface: S_OK for it, S_FALSE for any other.
template <class I> class ErrorInfoFor : public ISupportErrorInfo {
public:
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return riid == uuidof<I>() ? S_OK : S_FALSE; }

protected:
    ~ErrorInfoFor() = default;
};

}  // namespace zv::shellobjects
