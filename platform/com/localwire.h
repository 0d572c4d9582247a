#pragma once
// The wire between a local server's clients and its stub: frames of a 32-bit
// little-endian length and a payload whose first byte names the message.
//
//   create-instance  clsid, iid                             -> hr
//   invoke           dispid, flags, wants-result, named dispids, arguments in
//                    COM order (each marked by value or by reference)
//                                                           -> hr, result, exception, argErr,
//                                                              by-reference values, error info
//   ids-of-names     names                                  -> hr, ids
//   release          (no answer; the server closes the connection)
//
// Values are Variants of scalar types, BSTR, DATE, CY, ERROR, NULL, EMPTY,
// null interfaces and arrays of them. A non-null interface does not cross
// (DISP_E_TYPEMISMATCH). Everything read is checked: a malformed frame is
// refused, never trusted.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace zv::wire {

inline constexpr uint32_t kMaxFrame = 64u << 20;
inline constexpr uint32_t kMaxArgs = 256;
inline constexpr uint32_t kMaxNames = 256;
inline constexpr int kMaxDepth = 8;  // arrays of variants holding arrays ...
// Array elements in one message, each array counting one more: what a frame
// decodes into stays within a small multiple of the frame's own size.
inline constexpr uint64_t kMaxElements = 1u << 20;

enum class Msg : uint8_t { CreateInstance = 1, Invoke = 2, IdsOfNames = 3, Release = 4 };

class Writer {
public:
    void u8(uint8_t v) { buf_.push_back(static_cast<char>(v)); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void u64(uint64_t v);
    void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
    void f64(double v);
    void guid(const GUID& g);
    void bstr(const Bstr& s);
    // DISP_E_TYPEMISMATCH for a non-null interface or more array elements than
    // kMaxElements, DISP_E_BADVARTYPE for a type that does not cross; the writer
    // is then left half-written.
    HRESULT variant(const Variant& v);

    const std::string& payload() const { return buf_; }
    // The payload with its length prefix, ready to send.
    std::string frame() const;

private:
    HRESULT value(const Variant& v, VARTYPE vt, int depth);
    std::string buf_;
    uint64_t elements_ = 0;
};

class Reader {
public:
    explicit Reader(std::string_view payload) : p_(payload) {}
    bool u8(uint8_t* v);
    bool u16(uint16_t* v);
    bool u32(uint32_t* v);
    bool i32(int32_t* v);
    bool u64(uint64_t* v);
    bool i64(int64_t* v);
    bool f64(double* v);
    bool guid(GUID* g);
    bool bstr(Bstr* s);
    bool variant(Variant* v);
    bool atEnd() const { return pos_ == p_.size(); }
    size_t remaining() const { return p_.size() - pos_; }

private:
    bool take(size_t n, const char** out);
    bool value(VARTYPE vt, Variant* v, int depth);
    std::string_view p_;
    size_t pos_ = 0;
    uint64_t elements_ = 0;
};

// Takes one complete frame off the front of a stream buffer into *payload.
// Answers false when the buffer does not yet hold a whole frame; sets *bad for a
// frame that announces more than kMaxFrame (the peer does not speak this protocol).
bool takeFrame(std::string& buffer, std::string* payload, bool* bad);

// ---------------------------------------------------------------------------
// Messages.

std::string encodeCreateInstance(REFCLSID clsid, REFIID iid);
bool decodeCreateInstance(Reader& r, CLSID* clsid, IID* iid);

std::string encodeRelease();

std::string encodeIdsOfNames(const char16_t* const* names, UINT count);
bool decodeIdsOfNames(Reader& r, std::vector<Bstr>* names);
std::string encodeIdsReply(HRESULT hr, const std::vector<DISPID>& ids);
bool decodeIdsReply(Reader& r, HRESULT* hr, std::vector<DISPID>* ids);

std::string encodeHresult(HRESULT hr);
bool decodeHresult(Reader& r, HRESULT* hr);

struct InvokeRequest {
    DISPID id = DISPID_UNKNOWN;
    WORD flags = 0;
    bool wantResult = false;
    std::vector<DISPID> named;
    std::vector<Variant> args;   // COM order, values (by-reference ones dereferenced)
    std::vector<VARTYPE> byRef;  // per argument: 0, or the type a by-reference argument points at
};
// Fails with *argErr set (COM order index) for an argument that cannot cross.
HRESULT encodeInvoke(DISPID id, WORD flags, const DISPPARAMS* params, bool wantResult, std::string* out, UINT* argErr);
bool decodeInvoke(Reader& r, InvokeRequest* req);

struct InvokeReply {
    HRESULT hr = S_OK;
    Variant result;
    bool hasException = false;
    EXCEPINFO excep;
    UINT argErr = 0;
    std::vector<std::pair<uint32_t, Variant>> byRefValues;  // (COM order index, value)
    bool hasErrorInfo = false;                              // a failure's thread error info
    Bstr errorSource;
    Bstr errorDescription;
};
// A result or by-reference value that cannot cross turns the reply into DISP_E_TYPEMISMATCH.
std::string encodeInvokeReply(const InvokeReply& reply);
bool decodeInvokeReply(Reader& r, InvokeReply* reply);

}  // namespace zv::wire
