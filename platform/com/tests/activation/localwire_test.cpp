// The local-server wire: values survive a round trip, things that must not
// cross are refused, and malformed input is rejected without harm. The stub is
// driven with real requests against a real object.

#include <gtest/gtest.h>

#include "platform/com/comobject.h"
#include "platform/com/errorinfo.h"
#include "platform/com/localstub.h"
#include "platform/com/localwire.h"

#include "samplevalues.h"
#include "widget.h"

using namespace zv;

namespace {

// Drops the four-byte length prefix.
std::string payloadOf(const std::string& frame) { return frame.substr(4); }

// Encodes one value without the frame prefix; a refused value fails the EXPECT and returns
// whatever was written.
std::string encoded(const Variant& v)
{
    wire::Writer w;
    EXPECT_EQ(w.variant(v), S_OK);
    return w.payload();
}

// Succeeds only if the value parses and every byte is used, so trailing bytes fail; out receives
// whatever was read even on failure.
bool decodes(std::string_view bytes, Variant* out = nullptr)
{
    Variant v;
    wire::Reader r(bytes);
    bool ok = r.variant(&v) && r.atEnd();
    if (out) *out = std::move(v);
    return ok;
}

// Each sample value must return with the same type and an equal value.
TEST(Wire, ValuesSurviveARoundTrip)
{
    for (const auto& [name, value] : zv::test::sampleValues()) {
        Variant back;
        ASSERT_TRUE(decodes(encoded(value), &back)) << name;
        EXPECT_EQ(back.vt(), value.vt()) << name;
        EXPECT_TRUE(back == value) << name;
    }
    Variant nullText;
    // A null BSTR stays null after the round trip, distinct from an empty text.
    ASSERT_TRUE(decodes(encoded(Variant(Bstr())), &nullText));
    EXPECT_TRUE(nullText.bstrVal().isNull());
}

TEST(Wire, ObjectsAndByReferenceValuesDoNotCross)
{
    // An object in a Variant is refused with DISP_E_TYPEMISMATCH, a by-reference value with
    // DISP_E_BADVARTYPE.
    Variant unknown(static_cast<IUnknown*>(zv::makeErrorInfo(Bstr(u"s"), Bstr(u"d")).get()));
    wire::Writer w;
    EXPECT_EQ(w.variant(unknown), DISP_E_TYPEMISMATCH);
    LONG n = 1;
    wire::Writer w2;
    EXPECT_EQ(w2.variant(Variant::byRef(VT_I4, &n)), DISP_E_BADVARTYPE);
    // Inside an array too.
    wire::Writer w3;
    EXPECT_EQ(w3.variant(Variant(SafeArray::ofVariants({Variant(1), unknown}))), DISP_E_TYPEMISMATCH);
}

// Every prefix of an encoding, from zero bytes up to one byte short, must fail, and so must the
// whole encoding plus one byte.
TEST(Wire, EveryTruncationIsRefused)
{
    for (const auto& [name, value] : zv::test::sampleValues()) {
        std::string bytes = encoded(value);
        for (size_t len = 0; len < bytes.size(); ++len)
            EXPECT_FALSE(decodes(std::string_view(bytes).substr(0, len))) << name << " cut at " << len;
        EXPECT_FALSE(decodes(bytes + '\0')) << name << " with a trailing byte";
    }
}

// Builds raw bytes for hostile values.
struct Raw {
    // Values are appended low byte first, and each call returns the builder for chaining.
    std::string s;
    Raw& u8(uint8_t v)
    {
        s.push_back(char(v));
        return *this;
    }
    Raw& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    Raw& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
};

TEST(Wire, HostileValuesAreRefused)
{
    Raw deep;
    // kMaxDepth + 1 nested one-element arrays of variants around a VT_EMPTY, one level beyond the
    // limit.
    for (int i = 0; i <= wire::kMaxDepth; ++i)
        deep.u16(VT_ARRAY | VT_VARIANT).u16(VT_VARIANT).u32(1).u32(1).u32(0).u32(1);
    deep.u16(VT_EMPTY);

    // "huge array": two dimensions of 0xFFFFFFFF each, whose product wraps to exactly 1 in 32
    // bits, matching the stated total, so only a check that sees the overflow refuses it.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"huge array",
         Raw().u16(VT_ARRAY | VT_I4).u16(VT_I4).u32(2).u32(0xFFFFFFFF).u32(0).u32(0xFFFFFFFF).u32(0).u32(1).s},
        {"more elements than bytes", Raw().u16(VT_ARRAY | VT_UI1).u16(VT_UI1).u32(1).u32(1000).u32(0).u32(1000).s},
        {"count disagrees with bounds", Raw().u16(VT_ARRAY | VT_I4).u16(VT_I4).u32(1).u32(0).u32(0).u32(1).s},
        {"three dimensions", Raw().u16(VT_ARRAY | VT_I4).u16(VT_I4).u32(3).s},
        {"array of objects", Raw().u16(VT_ARRAY | VT_DISPATCH).u16(VT_DISPATCH).u32(1).u32(1).u32(0).u32(1).s},
        {"element type differs", Raw().u16(VT_ARRAY | VT_I4).u16(VT_BSTR).u32(1).u32(0).u32(0).u32(0).s},
        {"nested too deep", deep.s},
        {"text longer than the frame", Raw().u16(VT_BSTR).u8(0).u32(0x7FFFFFFF).u16('a').s},
        {"null text with a length", Raw().u16(VT_BSTR).u8(1).u32(1).u16('a').s},
        {"by reference", Raw().u16(VT_BYREF | VT_I4).u32(0).u32(0).s},
        {"unknown type", Raw().u16(0x0777).s},
        {"decimal", Raw().u16(VT_DECIMAL).s},
        {"more numbers than their bytes",
         Raw().u16(VT_ARRAY | VT_I4).u16(VT_I4).u32(1).u32(3).u32(0).u32(3).s + std::string(20, '\0')},
        {"more texts than their bytes",
         Raw().u16(VT_ARRAY | VT_BSTR).u16(VT_BSTR).u32(1).u32(3).u32(0).u32(3).s + std::string(14, '\0')},
    };
    // Each case alone must fail to decode.
    for (const auto& c : cases) EXPECT_FALSE(decodes(c.bytes)) << c.what;
}

// One frame of empty variants as large as a frame may be: each element takes two
// bytes on the wire but a whole Variant in memory, so the count is refused from
// the array's header before anything is allocated.
TEST(Wire, ElementsBeyondAMessagesShareAreRefusedFromTheHeader)
{
    // The fits elements decode and keep their count, while fits + 1 is refused.
    const uint32_t fits = wire::kMaxElements - 1;  // the array itself counts one
    // A one-dimensional array of n VT_EMPTY elements, each two zero bytes.
    auto emptyVariants = [](uint32_t n) {
        Raw r;
        r.u16(VT_ARRAY | VT_VARIANT).u16(VT_VARIANT).u32(1).u32(n).u32(0).u32(n);
        r.s.append(size_t(n) * 2, '\0');
        return r.s;
    };
    Variant back;
    ASSERT_TRUE(decodes(emptyVariants(fits), &back));
    EXPECT_EQ(back.parray()->count(), fits);
    EXPECT_FALSE(decodes(emptyVariants(fits + 1)));
    // The frame-sized count from the server test is refused here too, by the decoder alone.
    const uint32_t frameFull = (wire::kMaxFrame - 64) / 2;
    EXPECT_FALSE(decodes(emptyVariants(frameFull)));

    // Nested arrays count as well.
    Raw nested;
    // Arrays nested as elements count toward the same limit, so kMaxElements / 2 empty inner
    // arrays are refused.
    const uint32_t outer = wire::kMaxElements / 2;
    nested.u16(VT_ARRAY | VT_VARIANT).u16(VT_VARIANT).u32(1).u32(outer).u32(0).u32(outer);
    for (uint32_t i = 0; i < outer; ++i) nested.u16(VT_ARRAY | VT_I4).u16(VT_I4).u32(1).u32(0).u32(0).u32(0);
    EXPECT_FALSE(decodes(nested.s));

    // What would be refused is not sent either.
    wire::Writer w;
    // The writer refuses an array the reader would refuse, while the largest accepted array writes
    // with S_OK.
    EXPECT_EQ(w.variant(Variant(SafeArray(VT_UI1, wire::kMaxElements))), DISP_E_TYPEMISMATCH);
    wire::Writer w2;
    EXPECT_EQ(w2.variant(back), S_OK);
}

// A two-dimensional array with no elements crosses whichever of its dimensions is
// empty, and what was read is written back as it came.
TEST(Wire, ArraysWithAnEmptyDimensionCrossBothWays)
{
    // Each shape has at least one empty dimension, so the total is 0 even beside 0xFFFFFFFF; lower
    // bounds include both ends of the int32 range.
    const std::pair<uint32_t, uint32_t> shapes[] = {{0, 5},          {5, 0},          {0, 0},
                                                    {0, 0xFFFFFFFF}, {0xFFFFFFFF, 0}, {1000, 0}};
    for (const auto& [first, second] : shapes) {
        for (int32_t lower : {0, 1, -7, INT32_MIN, INT32_MAX}) {
            std::string bytes = Raw().u16(VT_ARRAY | VT_I4).u16(VT_I4).u32(2).u32(first).u32(uint32_t(lower)).s;
            // The second dimension has lower bound 0, followed by a total of 0 elements.
            bytes += Raw().u32(second).u32(0).u32(0).s;
            Variant v;
            ASSERT_TRUE(decodes(bytes, &v)) << first << "x" << second << " from " << lower;
            wire::Writer w;
            ASSERT_EQ(w.variant(v), S_OK) << first << "x" << second << " from " << lower;
            // Writing the decoded value back must give the same bytes, keeping counts and lower
            // bounds though there are no elements.
            EXPECT_EQ(w.payload(), bytes) << first << "x" << second << " from " << lower;
        }
        // The same shapes built as BSTR arrays also round-trip equal.
        SafeArray a(VT_BSTR, {{first, 3}, {second, -2}});
        Variant back;
        ASSERT_TRUE(decodes(encoded(Variant(a)), &back)) << first << "x" << second;
        EXPECT_TRUE(back == Variant(a)) << first << "x" << second;
    }
}

TEST(Wire, FramesAreCutFromAStream)
{
    std::string stream = wire::encodeHresult(S_OK) + wire::encodeHresult(E_FAIL);
    std::string buffer, payload;
    bool bad = false;
    // Byte by byte: a frame is only taken when it is whole.
    std::vector<HRESULT> got;
    // Bytes arrive one at a time; takeFrame returns true only once a whole frame is buffered and
    // removes it from the buffer.
    for (char c : stream) {
        buffer.push_back(c);
        while (wire::takeFrame(buffer, &payload, &bad)) {
            wire::Reader r(payload);
            HRESULT hr;
            ASSERT_TRUE(wire::decodeHresult(r, &hr));
            got.push_back(hr);
        }
        ASSERT_FALSE(bad);
    }
    EXPECT_EQ(got, (std::vector<HRESULT>{S_OK, E_FAIL}));
    EXPECT_TRUE(buffer.empty());

    // A prefix of kMaxFrame + 1 is refused from its four bytes alone, setting bad without waiting
    // for a body.
    std::string huge = Raw().u32(wire::kMaxFrame + 1).s;
    EXPECT_FALSE(wire::takeFrame(huge, &payload, &bad));
    EXPECT_TRUE(bad);
}

TEST(Wire, InvokeRequestKeepsOrderAndByReferenceMarks)
{
    Variant inOut(7);
    LONG counter = 3;
    // Arguments in COM order with by-reference marks on the first and last, plus one named
    // DISPID_PROPERTYPUT.
    Variant args[3] = {Variant::byRef(VT_VARIANT, &inOut), Variant(u"b"), Variant::byRef(VT_I4, &counter)};
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS dp{args, &named, 3, 1};
    std::string frame;
    UINT argErr = 99;
    ASSERT_EQ(wire::encodeInvoke(5, DISPATCH_PROPERTYPUT, &dp, false, &frame, &argErr), S_OK);
    std::string p = payloadOf(frame);
    wire::Reader r(p);
    uint8_t type;
    ASSERT_TRUE(r.u8(&type));
    EXPECT_EQ(type, uint8_t(wire::Msg::Invoke));
    wire::InvokeRequest req;
    ASSERT_TRUE(wire::decodeInvoke(r, &req));
    EXPECT_EQ(req.id, 5);
    EXPECT_EQ(req.flags, DISPATCH_PROPERTYPUT);
    // False passed to encodeInvoke arrives as wantResult false.
    EXPECT_FALSE(req.wantResult);
    EXPECT_EQ(req.named, std::vector<DISPID>{DISPID_PROPERTYPUT});
    ASSERT_EQ(req.args.size(), 3u);
    // byRef keeps each by-reference argument's VARTYPE and 0 for by-value ones; args hold the
    // values read through the pointers, 7 and 3.
    EXPECT_EQ(req.byRef, (std::vector<VARTYPE>{VT_VARIANT, 0, VT_I4}));
    EXPECT_EQ(req.args[0].toInt(), 7);
    EXPECT_EQ(req.args[1].toUtf8(), "b");
    EXPECT_EQ(req.args[2].toInt(), 3);

    // An object argument is refused with its index.
    ComPtr<IErrorInfo> info = zv::makeErrorInfo(Bstr(u"s"), Bstr(u"d"));
    Variant bad[2] = {Variant(1), Variant(static_cast<IUnknown*>(info.get()))};
    DISPPARAMS dp2{bad, nullptr, 2, 0};
    // argErr is the DISPPARAMS index of the object, 1.
    EXPECT_EQ(wire::encodeInvoke(1, DISPATCH_METHOD, &dp2, true, &frame, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 1u);
}

TEST(Wire, ReplyWithAnObjectBecomesATypeMismatch)
{
    wire::InvokeReply reply;
    ComPtr<IErrorInfo> info = zv::makeErrorInfo(Bstr(u"s"), Bstr(u"d"));
    reply.result = Variant(static_cast<IUnknown*>(info.get()));
    // An object result is still encoded, as DISP_E_TYPEMISMATCH with an empty result, rather than
    // failing the reply.
    std::string p = payloadOf(wire::encodeInvokeReply(reply));
    wire::Reader r(p);
    wire::InvokeReply back;
    ASSERT_TRUE(wire::decodeInvokeReply(r, &back));
    EXPECT_EQ(back.hr, DISP_E_TYPEMISMATCH);
    EXPECT_TRUE(back.result.isEmpty());
}

// A real object behind the stub.
class CStubbed : public ComObject<CStubbed, IWidget> {
public:
    HRESULT get_Name(Bstr* v) override
    {
        *v = name_;
        return S_OK;
    }
    HRESULT put_Name(const Bstr& v) override
    {
        name_ = v;
        return S_OK;
    }
    HRESULT Add(LONG a, LONG b, LONG* sum) override
    {
        *sum = a + b;
        return S_OK;
    }
    // reportError sets error info and returns the failure; the stub turns it into DISP_E_EXCEPTION
    // with that text.
    HRESULT Refuse() override { return zv::reportError(WIDGET_E_REFUSED, kWidgetSource, kWidgetRefusal); }

private:
    Bstr name_;
};

// Drives the stub with payloads directly, with no socket; the factory counts every request and
// only creates CLSID_TestWidget.
class StubTest : public ::testing::Test {
protected:
    local::Stub stub_{[this](REFCLSID clsid, IUnknown** out) -> HRESULT {
        ++created_;
        if (clsid != CLSID_TestWidget) return CLASS_E_CLASSNOTAVAILABLE;
        return CStubbed::create()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
    }};
    int created_ = 0;

    // An empty reply means no answer: RPC_E_DISCONNECTED if the stub asked to close, else S_OK;
    // otherwise the reply's first i32 is the HRESULT.
    HRESULT send(const std::string& frame, std::string* reply = nullptr, bool* closed = nullptr)
    {
        bool close = false;
        std::string r = stub_.handle(payloadOf(frame), &close);
        if (closed) *closed = close;
        if (reply) *reply = r;
        if (r.empty()) return close ? RPC_E_DISCONNECTED : S_OK;
        std::string p = payloadOf(r);
        wire::Reader rd(p);
        HRESULT hr = E_UNEXPECTED;
        rd.i32(&hr);
        return hr;
    }

    // Arguments are given in COM order; named marks a single DISPID_PROPERTYPUT, as property puts
    // need.
    wire::InvokeReply invoke(DISPID id, WORD flags, std::vector<Variant> comOrderArgs, bool named = false)
    {
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS dp{comOrderArgs.data(), named ? &put : nullptr, UINT(comOrderArgs.size()), named ? 1u : 0u};
        std::string frame, reply;
        UINT argErr;
        EXPECT_EQ(wire::encodeInvoke(id, flags, &dp, true, &frame, &argErr), S_OK);
        send(frame, &reply);
        std::string p = payloadOf(reply);
        wire::Reader r(p);
        wire::InvokeReply out;
        EXPECT_TRUE(wire::decodeInvokeReply(r, &out));
        return out;
    }
};

TEST_F(StubTest, CreatesOnceAndCarriesCalls)
{
    // Invoke before any object exists is answered with CO_E_OBJNOTCONNECTED, not by closing.
    EXPECT_EQ(invoke(2, DISPATCH_METHOD, {Variant(1), Variant(2)}).hr, CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(send(wire::encodeCreateInstance(CLSID_TestShared, uuidof<IWidget>())), CLASS_E_CLASSNOTAVAILABLE);
    // The class exists but does not give IClassFactory, and the failed attempts leave no object.
    EXPECT_EQ(send(wire::encodeCreateInstance(CLSID_TestWidget, IID_IClassFactory)), E_NOINTERFACE);
    EXPECT_FALSE(stub_.hasObject());
    EXPECT_EQ(send(wire::encodeCreateInstance(CLSID_TestWidget, uuidof<IWidget>())), S_OK);
    // A second create on the same stub is refused, so one stub holds at most one object.
    EXPECT_EQ(send(wire::encodeCreateInstance(CLSID_TestWidget, uuidof<IWidget>())), E_UNEXPECTED);

    auto sum = invoke(2, DISPATCH_METHOD, {Variant(2), Variant(40)});
    EXPECT_EQ(sum.hr, S_OK);
    EXPECT_EQ(sum.result.toInt(), 42);
    EXPECT_EQ(invoke(1, DISPATCH_PROPERTYPUT, {Variant(u"n")}, true).hr, S_OK);
    EXPECT_EQ(invoke(1, DISPATCH_PROPERTYGET, {}).result.toUtf8(), "n");

    auto refused = invoke(3, DISPATCH_METHOD, {});
    EXPECT_EQ(refused.hr, DISP_E_EXCEPTION);
    ASSERT_TRUE(refused.hasException);
    EXPECT_EQ(refused.excep.scode, WIDGET_E_REFUSED);
    EXPECT_EQ(refused.excep.bstrSource.toUtf8(), kWidgetSource);
    EXPECT_EQ(refused.excep.bstrDescription.toUtf8(), kWidgetRefusal);

    // In COM order index 1 is the first parameter, the text that cannot be a number.
    auto mismatch = invoke(2, DISPATCH_METHOD, {Variant(1), Variant(u"x")});
    EXPECT_EQ(mismatch.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(mismatch.argErr, 1u);

    // Names are looked up without regard to case.
    const char16_t* names[] = {u"nAmE"};
    std::string reply;
    send(wire::encodeIdsOfNames(names, 1), &reply);
    std::string p = payloadOf(reply);
    wire::Reader r(p);
    HRESULT hr;
    std::vector<DISPID> ids;
    ASSERT_TRUE(wire::decodeIdsReply(r, &hr, &ids));
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(ids, std::vector<DISPID>{1});

    bool closed = false;
    // Release gives no reply, asks to close, and drops the object.
    send(wire::encodeRelease(), nullptr, &closed);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(stub_.hasObject());
}

TEST_F(StubTest, MalformedRequestsCloseTheConnection)
{
    struct Case {
        const char* what;
        std::string payload;
    } cases[] = {
        {"nothing", ""},
        {"unknown message", std::string(1, char(0x7E))},
        {"short create", std::string(1, char(wire::Msg::CreateInstance)) + "abc"},
        {"invoke with more named than arguments",
         Raw().u8(uint8_t(wire::Msg::Invoke)).u32(1).u16(1).u8(0).u32(2).u32(0).u32(0).u32(1).s},
        {"ids of no names", Raw().u8(uint8_t(wire::Msg::IdsOfNames)).u32(0).s},
    };
    // Every malformed payload gives no reply and asks to close.
    for (const auto& c : cases) {
        bool close = false;
        EXPECT_TRUE(stub_.handle(c.payload, &close).empty()) << c.what;
        EXPECT_TRUE(close) << c.what;
    }
    // The factory was never called, not even for the short create.
    EXPECT_EQ(created_, 0);
}

}  // namespace
