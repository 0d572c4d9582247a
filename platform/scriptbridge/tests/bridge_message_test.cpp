// The bridge's message format on its own, as a transport sees it: requests
// and replies as JSON texts, values both ways, handles and bad input.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

#include "platform/scriptbridge/bridgecore_p.h"
#include "platform/scriptbridge/scriptbridge.h"
#include "testobjects.h"

namespace {

// Tests the bridge's JSON message layer as a transport would drive it. It covers OLE date to
// millisecond conversion, error replies for bad requests, value encoding and decoding, handles
// tied to object identity, and script-side objects reached through a host that answers nothing.
// Each test builds its own ScriptBridge. Replies go through parse, which records a failure for
// text that is not a JSON object but still returns an empty object, so the checks that follow keep
// running and fail on their own.
QJsonObject parse(const QString& reply)
{
    QJsonDocument doc = QJsonDocument::fromJson(reply.toUtf8());
    // EXPECT rather than ASSERT, so a bad reply does not abort the loop that called parse; the
    // empty object returned then fails the caller's field checks.
    EXPECT_TRUE(doc.isObject()) << reply.toStdString();
    return doc.object();
}

TEST(BridgeDates, OleDatesAndWallClockMilliseconds)
{
    // An OLE date counts days from 1899-12-30, and its fraction is the time of day counted forward
    // even for negative days. So -1.25 is day -1 at 06:00: -86400000 + 21600000 = -64800000 ms
    // from the base.
    struct Case {
        DATE date;
        double ms;
    } cases[] = {
        {25569.0, 0},                          // 1970-01-01
        {25569.5, 43200000},                   // 1970-01-01 12:00
        {0.0, -2209161600000.0},               // 1899-12-30
        {-1.25, -2209161600000.0 - 64800000},  // 1899-12-29 06:00
        {-0.5, -2209161600000.0 + 43200000},   // "day -0" at noon: the same as 0.5
        {45322.5732638889, 1706708730000.0},   // 2024-01-31 13:45:30
    };
    for (const Case& c : cases) {
        // The forward check allows 1 ms because dates such as 45322.5732638889 carry a rounded
        // fraction.
        EXPECT_NEAR(zv::bridge::oleDateToMs(c.date), c.ms, 1.0) << c.date;
        // Both -0.5 and 0.5 map to the same millisecond value, and the reverse conversion can
        // yield only one of them, so -0.5 is checked in one direction only.
        if (c.date != -0.5) {
            EXPECT_NEAR(zv::bridge::msToOleDate(c.ms), c.date, 1e-9) << c.date;
        }
    }
}

TEST(BridgeMessages, BadRequestsGetErrorReplies)
{
    zv::ScriptBridge bridge;
    // Error numbers travel as JSON numbers, so HRESULTs are cast to double for the comparison.
    const double malformed = static_cast<double>(E_INVALIDARG);
    const double noHandle = static_cast<double>(E_HANDLE);
    struct Case {
        const char* request;
        double number;
    } cases[] = {
        {"", malformed},
        {"not json", malformed},
        {"[1, 2]", malformed},
        {"{}", malformed},
        {"{\"op\":\"fly\"}", malformed},
        {"{\"op\":\"get\",\"h\":1,\"name\":\"x\"}", noHandle},
        {"{\"op\":\"get\",\"h\":\"1\"}", noHandle},
        {"{\"op\":\"call\",\"h\":-5,\"args\":[]}", noHandle},
        {"{\"op\":\"next\",\"h\":42}", noHandle},
        {"{\"op\":\"get\",\"h\":1e300,\"name\":\"x\"}", noHandle},
        {"{\"op\":\"call\",\"h\":-1e300,\"args\":[]}", noHandle},
        {"{\"op\":\"new\"}", static_cast<double>(zv::kCannotCreateObject)},
        {"{\"op\":\"new\",\"progid\":7}", static_cast<double>(zv::kCannotCreateObject)},
    };
    // Requests that are not a JSON object, or that name no known op, get E_INVALIDARG. A known op
    // whose handle is not live (a string, a negative or huge number, or 1 while the bridge holds
    // no handles) gets E_HANDLE. A new without a string progid gets kCannotCreateObject.
    for (const Case& c : cases) {
        QJsonObject reply = parse(bridge.handleMessage(QString::fromUtf8(c.request)));
        // Every error reply must carry ok false, the numeric code and a non-empty description.
        EXPECT_FALSE(reply.value("ok").toBool()) << c.request;
        EXPECT_EQ(reply.value("number").toDouble(), c.number) << c.request;
        EXPECT_FALSE(reply.value("description").toString().isEmpty()) << c.request;
    }
    // Releasing what is not there is harmless.
    EXPECT_TRUE(parse(bridge.handleMessage("{\"op\":\"release\",\"h\":9}")).value("ok").toBool());
}

TEST(BridgeMessages, ValuesRoundTrip)
{
    zv::ScriptBridge bridge;
    struct Case {
        Variant value;
        const char* json;
        // The decoded type can differ from the input. I2 widens to I4, a UI4 above the I4 range
        // becomes R8, currency 123456 (in ten-thousandths) becomes 12.3456 as R8, missing becomes
        // empty, an error code becomes its plain number, and a null IDispatch becomes null.
        VARTYPE back;  // the type the value comes back as
    } cases[] = {
        {Variant(), "{\"t\":\"empty\"}", VT_EMPTY},
        {Variant::null(), "null", VT_NULL},
        {Variant(true), "true", VT_BOOL},
        {Variant(42), "42", VT_I4},
        {Variant::fromI2(-3), "-3", VT_I4},
        {Variant::fromUI4(4000000000u), "4000000000", VT_R8},
        {Variant(2.5), "2.5", VT_R8},
        {Variant::fromCy(CY{123456}), "12.3456", VT_R8},
        {Variant(std::numeric_limits<double>::infinity()), "{\"t\":\"num\",\"v\":\"Infinity\"}", VT_R8},
        {Variant(u"a\"b"), "\"a\\\"b\"", VT_BSTR},
        {Variant(Bstr()), "\"\"", VT_BSTR},
        {Variant::fromDate(25569.5), "{\"t\":\"date\",\"v\":43200000}", VT_DATE},
        {Variant::missing(), "{\"t\":\"empty\"}", VT_EMPTY},
        {Variant::error(E_FAIL), "-2147467259", VT_I4},
        {Variant(static_cast<IDispatch*>(nullptr)), "null", VT_NULL},
        {Variant(SafeArray::ofStrings({Bstr(u"x"), Bstr(u"y")})), "[\"x\",\"y\"]", VARTYPE(VT_ARRAY | VT_VARIANT)},
    };
    for (const Case& c : cases) {
        const QString json = bridge.encodeValue(c.value);
        // The encoded text is compared exactly, so key order and number formatting are part of the
        // format.
        EXPECT_EQ(json.toStdString(), c.json);
        Variant back;
        ASSERT_EQ(bridge.decodeValue(json, &back), S_OK) << c.json;
        EXPECT_EQ(back.vt(), c.back) << c.json;
    }
    Variant nan;
    // NaN is checked on decode with isnan because equality cannot match it.
    ASSERT_EQ(bridge.decodeValue("{\"t\":\"num\",\"v\":\"NaN\"}", &nan), S_OK);
    EXPECT_TRUE(std::isnan(nan.dblVal()));
    // Each of these must give a failing HRESULT: unknown number text, a date without v, an object
    // handle never issued, an unknown tag, a js reference, truncated JSON and empty text.
    for (const char* bad : {"{\"t\":\"num\",\"v\":\"lots\"}", "{\"t\":\"date\"}", "{\"t\":\"obj\",\"h\":999}",
                            "{\"t\":\"bogus\"}", "{\"t\":\"js\",\"id\":0}", "[1,", ""}) {
        Variant v;
        EXPECT_TRUE(FAILED(bridge.decodeValue(QString::fromUtf8(bad), &v))) << bad;
    }
}

TEST(BridgeMessages, HandlesFollowObjectIdentity)
{
    zv::ScriptBridge bridge;
    auto item = zv::test::CTestItem::create(u"first");
    // Two interface pointers to one item. Both encode to the same handle and the count stays 1, so
    // handles follow COM identity rather than pointer value.
    ComPtr<IDispatch> asDispatch(static_cast<zv::test::ITestItem*>(item.get()));
    ComPtr<IUnknown> asUnknown = asDispatch.as<IUnknown>();

    const QString a = bridge.encodeValue(Variant(asDispatch.get()));
    EXPECT_EQ(a, "{\"h\":1,\"t\":\"obj\"}");
    EXPECT_EQ(bridge.encodeValue(Variant(asUnknown.get())), a);
    EXPECT_EQ(bridge.handleCount(), 1u);

    // Requests against the handle.
    QJsonObject reply = parse(bridge.handleMessage("{\"op\":\"get\",\"h\":1,\"name\":\"name\"}"));
    EXPECT_EQ(reply.value("v").toString(), "first");
    // A get on a method name answers method:true without running it, as the unchanged count shows.
    // The call that follows runs it and returns 1.
    reply = parse(bridge.handleMessage("{\"op\":\"get\",\"h\":1,\"name\":\"Bump\"}"));
    EXPECT_TRUE(reply.value("method").toBool());
    EXPECT_EQ(item->count, 0);
    reply = parse(bridge.handleMessage("{\"op\":\"call\",\"h\":1,\"name\":\"Bump\",\"args\":[]}"));
    EXPECT_EQ(reply.value("v").toDouble(), 1);
    // Handle 1 decodes back to the same object, which is then stored in the item's own Value.
    reply = parse(bridge.handleMessage("{\"op\":\"put\",\"h\":1,\"name\":\"Value\",\"v\":{\"t\":\"obj\",\"h\":1}}"));
    EXPECT_TRUE(reply.value("ok").toBool());
    EXPECT_TRUE(IsSameObject(item->value.pdispVal(), asUnknown.get()));
    // Drops the item's reference to itself that the put above stored.
    item->value.clear();
    // With soft set, an unknown name yields missing:true instead of an error reply.
    reply = parse(bridge.handleMessage("{\"op\":\"get\",\"h\":1,\"name\":\"Nope\",\"soft\":true}"));
    EXPECT_TRUE(reply.value("missing").toBool());
    reply = parse(bridge.handleMessage("{\"op\":\"get\",\"h\":1,\"name\":\"Items\"}"));
    EXPECT_EQ(reply.value("v").toObject().value("call").toBool(), true);

    // A handle is a whole number: no other number reaches an object.
    for (const char* h : {"1.5", "0.9999999", "4294967297"}) {
        reply = parse(bridge.handleMessage(QString("{\"op\":\"get\",\"h\":%1,\"name\":\"Name\"}").arg(h)));
        EXPECT_EQ(reply.value("number").toDouble(), static_cast<double>(E_HANDLE)) << h;
    }

    // A released handle is gone; the object gets a new one when it comes back.
    parse(bridge.handleMessage("{\"op\":\"release\",\"h\":1}"));
    reply = parse(bridge.handleMessage("{\"op\":\"get\",\"h\":1,\"name\":\"Name\"}"));
    EXPECT_EQ(reply.value("number").toDouble(), static_cast<double>(E_HANDLE));
    // The released handle number is not handed out again for the same object.
    EXPECT_NE(bridge.encodeValue(Variant(asDispatch.get())), a);

    // After close, no handles remain, objects encode as null, and any request answers
    // RPC_E_DISCONNECTED rather than E_HANDLE.
    bridge.close();
    EXPECT_EQ(bridge.handleCount(), 0u);
    EXPECT_EQ(bridge.encodeValue(Variant(asDispatch.get())), "null");
    reply = parse(bridge.handleMessage("{\"op\":\"get\",\"h\":3,\"name\":\"Name\"}"));
    EXPECT_EQ(reply.value("number").toDouble(), static_cast<double>(RPC_E_DISCONNECTED));
}

TEST(BridgeMessages, ScriptObjectsWithoutAnAnsweringTransport)
{
    // A transport that cannot wait (dialog pages) delivers calls and answers nothing.
    struct Recorder : zv::ScriptBridgeHost {
        QStringList sent;
        QString sendToScript(const QString& request) override
        {
            sent << request;
            // An empty answer stands for a transport that only delivers.
            return QString();
        }
    } host;
    zv::ScriptBridge bridge;
    bridge.setHost(&host);
    Variant fn;
    ASSERT_EQ(bridge.decodeValue("{\"t\":\"js\",\"id\":3}", &fn), S_OK);
    ASSERT_EQ(fn.vt(), VT_DISPATCH);
    // Starts at 1 so the test can see that the invoke overwrote it with empty.
    Variant result(1);
    EXPECT_EQ(zv::disp::tryInvoke(fn.pdispVal(), DISPID_VALUE, DISPATCH_METHOD, {Variant(u"x")}, &result), S_OK);
    EXPECT_EQ(result.vt(), VT_EMPTY);
    ASSERT_EQ(host.sent.size(), 1);
    QJsonObject m = parse(host.sent[0]);
    EXPECT_EQ(m.value("op").toString(), "invoke");
    EXPECT_EQ(m.value("id").toDouble(), 3);
    // A DISPID_VALUE invoke carries no member name, so name is sent as null.
    EXPECT_TRUE(m.value("name").isNull());
    EXPECT_EQ(m.value("flags").toDouble(), DISPATCH_METHOD);
    EXPECT_EQ(m.value("args").toArray().at(0).toString(), "x");
    // The same script value keeps one native object, which goes back as itself.
    Variant again;
    ASSERT_EQ(bridge.decodeValue("{\"t\":\"js\",\"id\":3}", &again), S_OK);
    EXPECT_EQ(again.pdispVal(), fn.pdispVal());
    EXPECT_EQ(bridge.encodeValue(fn), "{\"id\":3,\"t\":\"js\"}");

    // Letting go of it tells the script.
    fn.clear();
    again.clear();
    ASSERT_EQ(host.sent.size(), 2);
    EXPECT_EQ(parse(host.sent[1]).value("op").toString(), "forget");
}

}  // namespace
