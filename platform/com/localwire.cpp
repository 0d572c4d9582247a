/*
 * Encodes and decodes the framed messages that carry activation and IDispatch calls between a
 * client and a local server. Writer appends little-endian integers, GUIDs, length-prefixed UTF-16
 * strings and variants, and frame() prefixes the payload length. Reader walks a payload, and after
 * any short read it jumps to the end so that every later read fails. takeFrame cuts whole frames
 * out of a receive buffer. Each decoder below requires its payload to be used up exactly. Both
 * sides count array elements against kMaxElements and cap nesting at kMaxDepth, so the writer
 * refuses what the reader would refuse.
 */
#include "platform/com/localwire.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/com/safearray.h"

namespace zv::wire {

namespace {

// Element and value types that cross by copy.
bool isScalarType(VARTYPE vt)
{
    // These types cross as a fixed 8-byte integer or double, or as a string for VT_BSTR. Object,
    // decimal and every other type is excluded.
    switch (vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_CY:
    case VT_BOOL:
    case VT_ERROR:
    case VT_BSTR: return true;
    default: return false;
    }
}

bool isArrayElementType(VARTYPE vt) { return isScalarType(vt) || vt == VT_VARIANT; }

// The fewest bytes an array element of type vt takes on the wire.
uint64_t minimumSize(VARTYPE vt)
{
    // The reader uses this to refuse an element count before allocating. For example, 1000 VT_I4
    // elements need at least 8000 bytes left.
    if (vt == VT_VARIANT) return 2;  // the type of an empty value
    if (vt == VT_BSTR) return 5;     // the null mark and the length
    // Every non-string scalar is written as 8 bytes, whatever its own size.
    return 8;
}

// What a by-reference argument may point at: storage the stub can provide.
bool isByRefTarget(VARTYPE vt) { return isScalarType(vt) || vt == VT_VARIANT; }

}  // namespace

// ---------------------------------------------------------------------------
// Writer

void Writer::u16(uint16_t v)
{
    // Little-endian: 0x1234 goes out as 0x34 and then 0x12.
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
}

void Writer::u32(uint32_t v)
{
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
}

void Writer::u64(uint64_t v)
{
    for (int i = 0; i < 8; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
}

void Writer::f64(double v)
{
    // Copies the bit pattern, so NaN payloads and negative zero cross unchanged.
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u64(bits);
}

void Writer::guid(const GUID& g)
{
    // Takes 16 bytes: Data1 to Data3 in little-endian order, then Data4 as eight raw bytes.
    u32(g.Data1);
    u16(g.Data2);
    u16(g.Data3);
    for (uint8_t b : g.Data4) u8(b);
}

void Writer::bstr(const Bstr& s)
{
    // The mark tells a null string from an empty one, since both have length 0. The length counts
    // UTF-16 units, not bytes.
    u8(s.isNull() ? 1 : 0);
    u32(static_cast<uint32_t>(s.length()));
    for (char16_t c : s.view()) u16(static_cast<uint16_t>(c));
}

HRESULT Writer::variant(const Variant& v)
{
    // A top-level reference is refused here. encodeInvoke writes the target type and the
    // dereferenced value itself instead.
    if (v.isByRef()) return DISP_E_BADVARTYPE;
    u16(v.vt());
    return value(v, v.vt(), 0);
}

HRESULT Writer::value(const Variant& v, VARTYPE vt, int depth)
{
    if (vt & VT_ARRAY) {
        const SafeArray* a = v.parray();
        VARTYPE et = static_cast<VARTYPE>(vt & VT_TYPEMASK);
        // The array's own element type must agree with the variant's declared type and be one the
        // reader accepts. depth grows through variant arrays that hold arrays.
        if (!a || depth >= kMaxDepth || !isArrayElementType(et) || a->elementType() != et) return DISP_E_BADVARTYPE;
        UINT dims = a->dims();
        if (dims < 1 || dims > 2) return DISP_E_BADVARTYPE;
        // What the reading side would refuse is not sent.
        elements_ += uint64_t(a->count()) + 1;
        if (elements_ > kMaxElements) return DISP_E_TYPEMISMATCH;
        u16(et);
        u32(dims);
        for (UINT d = 1; d <= dims; ++d) {
            LONG lb = 0, ub = -1;
            a->lbound(d, &lb);
            a->ubound(d, &ub);
            // Each dimension is sent as an element count and a lower bound, computed in 64 bits.
            // Bounds 0 to 9 give count 10 and lower bound 0. If a bound cannot be read, the
            // defaults give count 0.
            u32(static_cast<uint32_t>(int64_t(ub) - int64_t(lb) + 1));
            i32(lb);
        }
        u32(a->count());
        for (const Variant& e : a->elements()) {
            HRESULT hr;
            if (et == VT_VARIANT) {
                // In a VT_VARIANT array each element carries its own type before its value.
                u16(e.vt());
                hr = e.isByRef() ? DISP_E_BADVARTYPE : value(e, e.vt(), depth + 1);
            } else if (e.vt() == et) {
                hr = value(e, et, depth + 1);
            } else {
                // An element never assigned may still be empty: send the type's zero.
                Variant c;
                hr = Variant::ChangeType(&c, e, 0, et);
                if (SUCCEEDED(hr)) hr = value(c, et, depth + 1);
            }
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL: return S_OK;
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_BOOL:
    case VT_ERROR:
    // Every signed-like type, including VT_BOOL, VT_ERROR and VT_CY, is sent as one 64-bit signed
    // integer, and the reader narrows it back.
    case VT_CY: i64(v.intValue()); return S_OK;
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT: u64(v.uintValue()); return S_OK;
    case VT_R4:
    case VT_R8:
    // VT_R4 is widened to double on the wire.
    case VT_DATE: f64(v.realValue()); return S_OK;
    case VT_BSTR: bstr(v.bstrVal()); return S_OK;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        // Objects stay in their process; only "Nothing" crosses.
        return v.punkVal() ? DISP_E_TYPEMISMATCH : S_OK;
    default: return DISP_E_BADVARTYPE;
    }
}

std::string Writer::frame() const
{
    Writer len;
    // The 4-byte little-endian length does not count itself, so a 5-byte payload becomes 9 bytes
    // that begin 05 00 00 00.
    len.u32(static_cast<uint32_t>(buf_.size()));
    return len.buf_ + buf_;
}

// ---------------------------------------------------------------------------
// Reader

bool Reader::take(size_t n, const char** out)
{
    // After a short read, pos_ moves to the end, so every later read fails too. Callers can chain
    // reads and check the result once.
    if (remaining() < n) {
        pos_ = p_.size();
        return false;
    }
    *out = p_.data() + pos_;
    pos_ += n;
    return true;
}

bool Reader::u8(uint8_t* v)
{
    const char* p;
    if (!take(1, &p)) return false;
    *v = static_cast<uint8_t>(p[0]);
    return true;
}

bool Reader::u16(uint16_t* v)
{
    const char* p;
    if (!take(2, &p)) return false;
    *v = static_cast<uint16_t>(uint8_t(p[0]) | (uint16_t(uint8_t(p[1])) << 8));
    return true;
}

bool Reader::u32(uint32_t* v)
{
    const char* p;
    if (!take(4, &p)) return false;
    uint32_t x = 0;
    for (int i = 0; i < 4; ++i) x |= uint32_t(uint8_t(p[i])) << (8 * i);
    *v = x;
    return true;
}

bool Reader::i32(int32_t* v)
{
    uint32_t x;
    if (!u32(&x)) return false;
    *v = static_cast<int32_t>(x);
    return true;
}

bool Reader::u64(uint64_t* v)
{
    const char* p;
    if (!take(8, &p)) return false;
    uint64_t x = 0;
    for (int i = 0; i < 8; ++i) x |= uint64_t(uint8_t(p[i])) << (8 * i);
    *v = x;
    return true;
}

bool Reader::i64(int64_t* v)
{
    uint64_t x;
    if (!u64(&x)) return false;
    *v = static_cast<int64_t>(x);
    return true;
}

bool Reader::f64(double* v)
{
    uint64_t bits;
    if (!u64(&bits)) return false;
    std::memcpy(v, &bits, sizeof bits);
    return true;
}

bool Reader::guid(GUID* g)
{
    if (!u32(&g->Data1) || !u16(&g->Data2) || !u16(&g->Data3)) return false;
    for (uint8_t& b : g->Data4)
        if (!u8(&b)) return false;
    return true;
}

bool Reader::bstr(Bstr* s)
{
    uint8_t isNull;
    uint32_t len;
    // The null mark must be exactly 0 or 1.
    if (!u8(&isNull) || !u32(&len) || isNull > 1) return false;
    // Each unit takes 2 bytes, so a length above half the remaining bytes is refused before
    // allocation. With 10 bytes left, at most 5 units fit.
    if (len > remaining() / 2) return false;
    if (isNull) {
        if (len != 0) return false;
        *s = Bstr();
        return true;
    }
    std::u16string text(len, u'\0');
    for (uint32_t i = 0; i < len; ++i) {
        uint16_t c;
        // The length check above guarantees that these reads succeed.
        u16(&c);
        text[i] = static_cast<char16_t>(c);
    }
    *s = Bstr(std::move(text));
    return true;
}

bool Reader::variant(Variant* v)
{
    uint16_t vt;
    if (!u16(&vt)) return false;
    return value(vt, v, 0);
}

bool Reader::value(VARTYPE vt, Variant* v, int depth)
{
    if (vt & VT_ARRAY) {
        VARTYPE et = static_cast<VARTYPE>(vt & ~VT_ARRAY);
        uint16_t declared;
        uint32_t dims;
        // The element type appears both in the variant type and in the array header, and the two
        // must agree.
        if (depth >= kMaxDepth || !isArrayElementType(et) || !u16(&declared) || declared != et || !u32(&dims) ||
            dims < 1 || dims > 2)
            return false;
        std::vector<SAFEARRAYBOUND> bounds(dims);
        uint64_t total = 1;
        for (auto& b : bounds) {
            if (!u32(&b.cElements) || !i32(&b.lLbound)) return false;
            // Bounded at each step, so the product cannot overflow.
            total = std::min<uint64_t>(total * b.cElements, uint64_t(1) << 33);
        }
        uint32_t count;
        // Refused from the header, before anything is allocated: more elements than
        // the rest of the frame can hold, or than a message may have.
        if (!u32(&count) || count != total || total * minimumSize(et) > remaining()) return false;
        elements_ += total + 1;
        if (elements_ > kMaxElements) return false;
        SafeArray a(et, std::move(bounds));
        // Makes sure the array actually built holds the number of elements the header declared.
        if (a.count() != count) return false;
        for (Variant& e : a.elements()) {
            if (et == VT_VARIANT) {
                uint16_t evt;
                if (!u16(&evt) || !value(evt, &e, depth + 1)) return false;
            } else if (!value(et, &e, depth + 1)) {
                return false;
            }
        }
        *v = Variant(std::move(a));
        return true;
    }
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    switch (vt) {
    case VT_EMPTY: *v = Variant(); return true;
    case VT_NULL: *v = Variant::null(); return true;
    case VT_I1:
        // Each integer arrives as 64 bits and is narrowed by a cast, so out-of-range values are
        // truncated rather than refused. For example, 300 read as VT_UI1 becomes 44.
        if (!i64(&i)) return false;
        *v = Variant::fromI1(static_cast<int8_t>(i));
        return true;
    case VT_I2:
        if (!i64(&i)) return false;
        *v = Variant::fromI2(static_cast<int16_t>(i));
        return true;
    case VT_I4:
        if (!i64(&i)) return false;
        *v = Variant(static_cast<int32_t>(i));
        return true;
    case VT_I8:
        if (!i64(&i)) return false;
        *v = Variant::fromI8(i);
        return true;
    case VT_INT:
        if (!i64(&i)) return false;
        *v = Variant::fromInt(static_cast<int32_t>(i));
        return true;
    case VT_BOOL:
        if (!i64(&i)) return false;
        *v = Variant(i != 0);
        return true;
    case VT_ERROR:
        if (!i64(&i)) return false;
        *v = Variant::error(static_cast<SCODE>(i));
        return true;
    case VT_CY:
        if (!i64(&i)) return false;
        *v = Variant::fromCy(CY{i});
        return true;
    case VT_UI1:
        if (!u64(&u)) return false;
        *v = Variant::fromUI1(static_cast<uint8_t>(u));
        return true;
    case VT_UI2:
        if (!u64(&u)) return false;
        *v = Variant::fromUI2(static_cast<uint16_t>(u));
        return true;
    case VT_UI4:
        if (!u64(&u)) return false;
        *v = Variant::fromUI4(static_cast<uint32_t>(u));
        return true;
    case VT_UI8:
        if (!u64(&u)) return false;
        *v = Variant::fromUI8(u);
        return true;
    case VT_UINT:
        if (!u64(&u)) return false;
        *v = Variant::fromUInt(static_cast<uint32_t>(u));
        return true;
    case VT_R4:
        if (!f64(&d)) return false;
        *v = Variant::fromR4(static_cast<float>(d));
        return true;
    case VT_R8:
        if (!f64(&d)) return false;
        *v = Variant(d);
        return true;
    case VT_DATE:
        if (!f64(&d)) return false;
        *v = Variant::fromDate(d);
        return true;
    case VT_BSTR: {
        Bstr s;
        if (!bstr(&s)) return false;
        *v = Variant(std::move(s));
        return true;
    }
    // The writer sends only null objects, so object types always decode as null with no value
    // bytes.
    case VT_DISPATCH: *v = Variant(static_cast<IDispatch*>(nullptr)); return true;
    case VT_UNKNOWN: *v = Variant(static_cast<IUnknown*>(nullptr)); return true;
    default: return false;
    }
}

// Returns true with one payload when a whole frame is buffered, and removes that frame from the
// buffer. Returning false with *bad unset means waiting for more bytes. For example, a length of
// 10 with 7 bytes after the prefix keeps all 11 bytes. *bad means the announced length exceeds
// kMaxFrame.
bool takeFrame(std::string& buffer, std::string* payload, bool* bad)
{
    *bad = false;
    if (buffer.size() < 4) return false;
    uint32_t len = 0;
    for (int i = 0; i < 4; ++i) len |= uint32_t(uint8_t(buffer[i])) << (8 * i);
    if (len > kMaxFrame) {
        *bad = true;
        return false;
    }
    // The buffer holds at least 4 bytes here, so the subtraction cannot wrap.
    if (buffer.size() - 4 < len) return false;
    payload->assign(buffer, 4, len);
    buffer.erase(0, 4 + size_t(len));
    return true;
}

// ---------------------------------------------------------------------------
// Messages

std::string encodeCreateInstance(REFCLSID clsid, REFIID iid)
{
    Writer w;
    w.u8(static_cast<uint8_t>(Msg::CreateInstance));
    w.guid(clsid);
    w.guid(iid);
    return w.frame();
}

// Trailing bytes after the two GUIDs make the request malformed.
bool decodeCreateInstance(Reader& r, CLSID* clsid, IID* iid) { return r.guid(clsid) && r.guid(iid) && r.atEnd(); }

std::string encodeRelease()
{
    Writer w;
    w.u8(static_cast<uint8_t>(Msg::Release));
    return w.frame();
}

std::string encodeIdsOfNames(const char16_t* const* names, UINT count)
{
    Writer w;
    w.u8(static_cast<uint8_t>(Msg::IdsOfNames));
    w.u32(count);
    // Null name pointers are sent as empty strings.
    for (UINT i = 0; i < count; ++i) w.bstr(Bstr(names[i] ? names[i] : u""));
    return w.frame();
}

bool decodeIdsOfNames(Reader& r, std::vector<Bstr>* names)
{
    uint32_t count;
    // A lookup of zero names, or of more than kMaxNames, is malformed.
    if (!r.u32(&count) || count == 0 || count > kMaxNames) return false;
    names->resize(count);
    for (auto& n : *names)
        if (!r.bstr(&n)) return false;
    return r.atEnd();
}

std::string encodeIdsReply(HRESULT hr, const std::vector<DISPID>& ids)
{
    Writer w;
    w.i32(hr);
    w.u32(static_cast<uint32_t>(ids.size()));
    for (DISPID id : ids) w.i32(id);
    return w.frame();
}

bool decodeIdsReply(Reader& r, HRESULT* hr, std::vector<DISPID>* ids)
{
    uint32_t count;
    if (!r.i32(hr) || !r.u32(&count) || count > kMaxNames) return false;
    ids->resize(count);
    for (auto& id : *ids)
        if (!r.i32(&id)) return false;
    return r.atEnd();
}

std::string encodeHresult(HRESULT hr)
{
    Writer w;
    w.i32(hr);
    return w.frame();
}

bool decodeHresult(Reader& r, HRESULT* hr) { return r.i32(hr) && r.atEnd(); }

HRESULT encodeInvoke(DISPID id, WORD flags, const DISPPARAMS* params, bool wantResult, std::string* out, UINT* argErr)
{
    UINT cArgs = params ? params->cArgs : 0;
    UINT cNamed = params ? params->cNamedArgs : 0;
    // Checked before anything is written: more than kMaxArgs arguments, more named ids than
    // arguments, or a missing array gives E_INVALIDARG.
    if (cArgs > kMaxArgs || cNamed > cArgs) return E_INVALIDARG;
    if ((cArgs && !params->rgvarg) || (cNamed && !params->rgdispidNamedArgs)) return E_INVALIDARG;
    Writer w;
    w.u8(static_cast<uint8_t>(Msg::Invoke));
    w.i32(id);
    w.u16(flags);
    w.u8(wantResult ? 1 : 0);
    w.u32(cNamed);
    for (UINT i = 0; i < cNamed; ++i) w.i32(params->rgdispidNamedArgs[i]);
    w.u32(cArgs);
    for (UINT i = 0; i < cArgs; ++i) {
        const Variant& a = params->rgvarg[i];
        HRESULT hr;
        // A by-reference argument is written as its target type followed by the pointed-to value,
        // and a plain argument has target 0. VT_BYREF|VT_I4 pointing at 7 goes as VT_I4, then the
        // variant VT_I4 with 7.
        if (a.isByRef()) {
            VARTYPE target = static_cast<VARTYPE>(a.vt() & ~VT_BYREF);
            if (!isByRefTarget(target) || !a.byRefPtr()) {
                hr = DISP_E_TYPEMISMATCH;
            } else {
                w.u16(target);
                hr = w.variant(a.dereferenced());
            }
        } else {
            w.u16(0);
            hr = w.variant(a);
        }
        if (FAILED(hr)) {
            // The index is the position in rgvarg, which in IDispatch runs from the last argument
            // to the first.
            if (argErr) *argErr = i;
            // Any writer failure other than a bad type is reported as a type mismatch.
            return hr == DISP_E_BADVARTYPE ? DISP_E_BADVARTYPE : DISP_E_TYPEMISMATCH;
        }
    }
    *out = w.frame();
    return S_OK;
}

bool decodeInvoke(Reader& r, InvokeRequest* req)
{
    uint8_t want;
    uint32_t cNamed, cArgs;
    if (!r.i32(&req->id) || !r.u16(&req->flags) || !r.u8(&want) || want > 1 || !r.u32(&cNamed) || cNamed > kMaxArgs)
        return false;
    req->wantResult = want != 0;
    req->named.resize(cNamed);
    for (auto& n : req->named)
        if (!r.i32(&n)) return false;
    // The named ids are read before cArgs is known, so the check that there are no more named ids
    // than arguments comes here.
    if (!r.u32(&cArgs) || cArgs > kMaxArgs || cNamed > cArgs) return false;
    req->args.resize(cArgs);
    req->byRef.assign(cArgs, 0);
    for (UINT i = 0; i < cArgs; ++i) {
        uint16_t target;
        if (!r.u16(&target)) return false;
        // Only targets the stub can provide storage for are accepted.
        if (target && !isByRefTarget(target)) return false;
        req->byRef[i] = target;
        if (!r.variant(&req->args[i])) return false;
        // A typed by-reference value must be of its type; a VT_VARIANT one may be anything.
        if (target && target != VT_VARIANT && req->args[i].vt() != target) return false;
    }
    return r.atEnd();
}

namespace {
HRESULT writeReply(Writer& w, const InvokeReply& reply)
{
    w.i32(reply.hr);
    // The result goes first. If it cannot cross, the whole reply is abandoned.
    HRESULT hr = w.variant(reply.result);
    if (FAILED(hr)) return hr;
    w.u8(reply.hasException ? 1 : 0);
    if (reply.hasException) {
        w.u16(reply.excep.wCode);
        w.bstr(reply.excep.bstrSource);
        w.bstr(reply.excep.bstrDescription);
        w.bstr(reply.excep.bstrHelpFile);
        w.u32(reply.excep.dwHelpContext);
        w.i32(reply.excep.scode);
    }
    w.u32(reply.argErr);
    w.u32(static_cast<uint32_t>(reply.byRefValues.size()));
    for (const auto& [index, value] : reply.byRefValues) {
        w.u32(index);
        hr = w.variant(value);
        if (FAILED(hr)) return hr;
    }
    w.u8(reply.hasErrorInfo ? 1 : 0);
    if (reply.hasErrorInfo) {
        w.bstr(reply.errorSource);
        w.bstr(reply.errorDescription);
    }
    return S_OK;
}
}  // namespace

std::string encodeInvokeReply(const InvokeReply& reply)
{
    Writer w;
    if (SUCCEEDED(writeReply(w, reply))) return w.frame();
    // The call ran, but what it gave back cannot cross.
    InvokeReply refused;
    refused.hr = DISP_E_TYPEMISMATCH;
    Writer f;
    writeReply(f, refused);
    return f.frame();
}

bool decodeInvokeReply(Reader& r, InvokeReply* reply)
{
    uint8_t hasEx, hasInfo;
    uint32_t outs;
    if (!r.i32(&reply->hr) || !r.variant(&reply->result) || !r.u8(&hasEx) || hasEx > 1) return false;
    reply->hasException = hasEx != 0;
    if (reply->hasException) {
        EXCEPINFO& e = reply->excep;
        if (!r.u16(&e.wCode) || !r.bstr(&e.bstrSource) || !r.bstr(&e.bstrDescription) || !r.bstr(&e.bstrHelpFile) ||
            !r.u32(&e.dwHelpContext) || !r.i32(&e.scode))
            return false;
    }
    // argErr travels whether or not the call failed.
    if (!r.u32(&reply->argErr) || !r.u32(&outs) || outs > kMaxArgs) return false;
    reply->byRefValues.resize(outs);
    for (auto& [index, value] : reply->byRefValues)
        if (!r.u32(&index) || !r.variant(&value)) return false;
    if (!r.u8(&hasInfo) || hasInfo > 1) return false;
    reply->hasErrorInfo = hasInfo != 0;
    if (reply->hasErrorInfo && (!r.bstr(&reply->errorSource) || !r.bstr(&reply->errorDescription))) return false;
    return r.atEnd();
}

}  // namespace zv::wire
