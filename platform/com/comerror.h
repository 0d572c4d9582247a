#pragma once
// Client side of failures: the "generated wrappers" turn a failed HRESULT into
// a ComError carrying the HRESULT, the description and the source.

#include <stdexcept>
#include <string>

#include "platform/com/bstr.h"
#include "platform/com/types.h"

class ComError : public std::exception {
public:
    ComError(HRESULT hr, Bstr description = Bstr(), Bstr source = Bstr());
    HRESULT hr() const { return hr_; }
    const Bstr& description() const { return description_; }
    const Bstr& source() const { return source_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    HRESULT hr_;
    Bstr description_;
    Bstr source_;
    std::string what_;
};

namespace zv {
// Throws ComError for a failed hr, taking the thread's error info when there is some.
void check(HRESULT hr);
// The text of a well-known HRESULT ("Unspecified error" ...), for logs.
std::string hresultText(HRESULT hr);
}  // namespace zv

#define ZV_CHECK(expr) ::zv::check(expr)
