// Scripts in Qt's JavaScript engine using objects with dispatch tables through
// the bridge: values both ways, calls, errors, identity, enumeration, script
// functions handed to native code, and creation of registered classes.

#include <gtest/gtest.h>

#include <QJSEngine>
#include <QProcess>
#include <memory>

#include "creatable.h"
#include "platform/scriptbridge/jsenginebridge.h"
#include "platform/testsupport/testenv.h"
#include "testobjects.h"

using zv::test::CTestItem;

namespace {

// AddRef followed by Release returns the count as it stood, which shows whether the bridge still
// holds a reference.
ULONG refCount(IUnknown* p)
{
    p->AddRef();
    return p->Release();
}

class Bridge : public ::testing::Test {
protected:
    // Every test gets a fresh item, engine and installed bridge, with the item as the script
    // global "item".
    void SetUp() override
    {
        item = CTestItem::create();
        engine = std::make_unique<QJSEngine>();
        bridge = std::make_unique<zv::JsEngineBridge>(engine.get(), options);
        QString error;
        ASSERT_TRUE(bridge->install(&error)) << error.toStdString();
        ASSERT_TRUE(bridge->setGlobalObject("item", static_cast<ITestItemPtr>(item.get())));
    }
    void TearDown() override
    {
        // The bridge is closed before the engine is released, as JsEngineBridge requires, and the
        // bridge is destroyed before the engine.
        bridge->close();
        bridge.reset();
        engine.reset();
    }

    using ITestItemPtr = zv::test::ITestItem*;

    // The script's value as text; an uncaught error as "error: <text>".
    std::string run(const char* script)
    {
        QJSValue v = engine->evaluate(QString::fromUtf8(script));
        // evaluate answers an error value for an uncaught exception, and its text follows the
        // prefix.
        if (v.isError()) return "error: " + v.toString().toStdString();
        return v.toString().toStdString();
    }
    // What a failing script statement throws: "number|description|source".
    std::string thrown(const char* statement)
    {
        // The trailing instanceof check shows whether the thrown value is a real Error. With no
        // source the field stays empty, as in "-2147352570|Unknown name||true".
        std::string script = std::string("(function () { try { ") + statement +
                             "; return 'no error'; } catch (e) { return e.number + '|' + e.description + '|' + "
                             "(e.source || '') + '|' + (e instanceof Error); } })()";
        return run(script.c_str());
    }

    // SetUp reads these options, so a test can change them and run SetUp again, as
    // RefusedWhenTheBridgeCreatesNothing does.
    zv::ScriptBridge::Options options;
    ComPtr<CTestItem> item;
    std::unique_ptr<QJSEngine> engine;
    std::unique_ptr<zv::JsEngineBridge> bridge;
};

TEST_F(Bridge, PropertiesReadAndWrite)
{
    struct Case {
        const char* script;
        const char* expected;
    } cases[] = {
        {"item.Name", "item"},
        {"item.name = 'renamed'; item.NAME", "renamed"},
        {"item.Ratio = 2.25; item.Ratio", "2.25"},
        {"item.Enabled = true; item.Enabled === true", "true"},
        {"item.Enabled = 0; item.Enabled === false", "true"},
        {"typeof item.Count + ':' + item.Count", "number:0"},
        {"item.Value = null; item.Value === null", "true"},
        {"item.Value = undefined; item.Value === undefined", "true"},
        {"item.Value = 'text'; item.Value", "text"},
        {"item.Value = 'quote \" and \\\\ and \\u00e9\\u4e2d'; item.Value.length", "20"},
        {"item.Value = 1e308 * 10; item.Value", "Infinity"},
        {"item.Value = -1e308 * 10; item.Value", "-Infinity"},
        {"item.Value = NaN; isNaN(item.Value)", "true"},
        {"item.Value = 2147483648; item.Value", "2147483648"},
        {"'' + item", "renamed"},  // the default member
        {"'Name' in item && !('Nope' in item)", "true"},
    };
    // Names match without regard to case ("name" is written, "NAME" is read). Infinities, NaN,
    // null and undefined all cross and come back unchanged, and '' + item reads the default
    // member.
    for (const Case& c : cases) EXPECT_EQ(run(c.script), c.expected) << c.script;
}

// Whole numbers in the 32-bit range arrive as VT_I4 and everything else as VT_R8, so -2147483648
// is VT_I4 but 4294967296 is VT_R8. Script arrays arrive as variant arrays, and script objects and
// functions as VT_DISPATCH.
TEST_F(Bridge, NumbersAndTextArriveWithTheirTypes)
{
    struct Case {
        const char* script;
        VARTYPE vt;
    } cases[] = {
        {"item.Value = 7", VT_I4},
        {"item.Value = -2147483648", VT_I4},
        {"item.Value = 7.5", VT_R8},
        {"item.Value = 4294967296", VT_R8},
        {"item.Value = 'x'", VT_BSTR},
        {"item.Value = false", VT_BOOL},
        {"item.Value = null", VT_NULL},
        {"item.Value = undefined", VT_EMPTY},
        {"item.Value = new Date()", VT_DATE},
        {"item.Value = [1, 2]", VARTYPE(VT_ARRAY | VT_VARIANT)},
        {"item.Value = item", VT_DISPATCH},
        {"item.Value = function () {}", VT_DISPATCH},
    };
    for (const Case& c : cases) {
        // rfind at position 0 tests for an "error" prefix, so a failed assignment stops the case
        // before its type is checked.
        ASSERT_EQ(run(c.script).rfind("error", 0), std::string::npos) << c.script;
        EXPECT_EQ(item->value.vt(), c.vt) << c.script;
    }
    run("item.Value = 'caf\\u00e9'");
    EXPECT_EQ(item->value.bstrVal().str(), u"caf\u00e9");
}

TEST_F(Bridge, DatesKeepTheirWallClockTime)
{
    // 2024-01-31 13:45:30.250 local time.
    run("item.Value = new Date(2024, 0, 31, 13, 45, 30, 250)");
    ASSERT_EQ(item->value.vt(), VT_DATE);
    // The expected value is the day number plus the fraction of the day: (46800 + 2700 + 30.25) /
    // 86400 ≈ 0.57327.
    EXPECT_NEAR(item->value.date(), 45322.0 + (13 * 3600 + 45 * 60 + 30.25) / 86400.0, 1e-9);

    struct Case {
        DATE date;
        const char* expected;  // local year-month-day hour:minute
    } cases[] = {
        {45322.5, "2024-1-31 12:0"},
        {0.0, "1899-12-30 0:0"},
        {-1.25, "1899-12-29 6:0"},  // whole days count back, the time of day forward
        {2.75, "1900-1-1 18:0"},
    };
    // Each date is read as local wall-clock fields and then written back unchanged. The round trip
    // through oleDateToMs and msToOleDate must give the same DATE, and -1.25 exercises the fold
    // for negative dates.
    for (const Case& c : cases) {
        item->value = Variant::fromDate(c.date);
        EXPECT_EQ(run("var d = item.Value; d.getFullYear() + '-' + (d.getMonth() + 1) + '-' + d.getDate() + ' ' + "
                      "d.getHours() + ':' + d.getMinutes()"),
                  c.expected)
            << c.date;
        run("item.Value = item.Value");
        EXPECT_NEAR(item->value.date(), c.date, 1e-9) << c.date;
    }
    // An invalid Date has no wall-clock time and arrives as VT_NULL.
    run("item.Value = new Date(NaN)");
    EXPECT_EQ(item->value.vt(), VT_NULL);
}

TEST_F(Bridge, MethodsWithOptionalArguments)
{
    struct Case {
        const char* script;
        const char* expected;
    } cases[] = {
        {"item.Join('a')", "a(missing)"},
        {"item.Join('a', 'b')", "a-b"},
        {"item.Join('a', 'b', '+')", "a+b"},
        {"item.join('a', 2)", "a-2"},
        {"item.Attribute('href')", "attr:href"},
        // Reading a method gives a function and runs nothing.
        {"typeof item.Bump + ':' + item.Count", "function:0"},
        {"item.Bump(); item.Bump()", "2"},
        {"var f = item.bump; f === item.Bump && f()", "3"},
    };
    // Reading a method gives a function without calling it, and the same function for either
    // spelling of its name, so Count only grows when it is called.
    for (const Case& c : cases) EXPECT_EQ(run(c.script), c.expected) << c.script;
}

TEST_F(Bridge, FailuresBecomeExceptionsWithNumberAndDescription)
{
    struct Case {
        const char* statement;
        const char* expected;
    } cases[] = {
        {"item.NoSuchMember", "-2147352570|Unknown name||true"},
        {"item.NoSuchMember = 1", "-2147352570|Unknown name||true"},
        {"item.NoSuchMethod()", "-2147352570|Unknown name||true"},
        {"item.Fail(-2147467259)", "-2147467259|Failure -2147467259|Test.Item|true"},
        {"item.Fail(-2147024809)", "-2147024809|Failure -2147024809|Test.Item|true"},
        {"item.Ratio = 'abc'", "-2147352571|Type mismatch||true"},
        {"item.WriteOnly", "-2147352573|Member not found||true"},
        {"item.Join()", "-2147352562|Invalid number of parameters||true"},
        {"item.Sum(5)", "-2147352571|Type mismatch||true"},
        {"new ActiveXObject('No.Such.Class')", "-2146827859|Automation server can't create object||true"},
    };
    // Each number is the failure's HRESULT printed as a signed 32-bit integer. The refused
    // creation is kCannotCreateObject: 0x800A01AD minus 2^32 = -2146827859, with
    // kCannotCreateObjectText as its description.
    for (const Case& c : cases) EXPECT_EQ(thrown(c.statement), c.expected) << c.statement;
    // An error that the script does not catch ends the script with that error.
    EXPECT_EQ(run("item.Fail(-2147467259)"), "error: Error: Failure -2147467259");
}

TEST_F(Bridge, ObjectsKeepTheirIdentity)
{
    struct Case {
        const char* script;
        const char* expected;
    } cases[] = {
        {"item.Child === item.Child", "true"},
        {"item.Self === item", "true"},
        {"item.Child.Name", "item.child"},
        {"item.Child.Child.Child.Child === null", "true"},
        {"item.Value = item.Child; item.Value === item.Child", "true"},
        {"typeof item.Child", "object"},
    };
    // The same object always gives the same proxy, also when it is fetched again or passed back as
    // a value.
    for (const Case& c : cases) EXPECT_EQ(run(c.script), c.expected) << c.script;

    ComPtr<zv::test::ITestItem> child;
    item->get_Child(child.put());
    ASSERT_EQ(item->value.vt(), VT_DISPATCH);
    // On the native side, the value the script stored is the same COM object as the child.
    EXPECT_TRUE(IsSameObject(item->value.pdispVal(), child.get()));
    // One handle per object however often the script meets it.
    EXPECT_EQ(bridge->bridge().handleCount(), 4u);  // item and its three generations of children
}

TEST_F(Bridge, ArraysCrossBothWays)
{
    SafeArray inner(VT_VARIANT, 1);
    inner.elements()[0] = Variant(3);
    item->value =
        Variant(SafeArray::ofVariants({Variant(1), Variant(u"two"), Variant::null(), Variant(std::move(inner))}));
    // A nested SAFEARRAY becomes a nested script array, and a null element stays null.
    EXPECT_EQ(run("var a = item.Value; Array.isArray(a) + ':' + a.length + ':' + a[1] + ':' + a[2] + ':' + a[3][0]"),
              "true:4:two:null:3");

    EXPECT_EQ(run("item.Sum([1, 2, 3.5])"), "6.5");
    EXPECT_EQ(run("item.Sum([1, [2, 3]])"), "1001");
    run("item.Value = ['a', [true, null]]");
    ASSERT_TRUE(item->value.isArray());
    const auto& elements = item->value.parray()->elements();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].bstrVal().str(), u"a");
    ASSERT_TRUE(elements[1].isArray());
    EXPECT_EQ(elements[1].parray()->elements()[0].vt(), VT_BOOL);

    // A cyclic or absurdly deep array is refused, not followed for ever.
    EXPECT_EQ(thrown("var a = []; a.push(a); item.Value = a"), "-2147352571|Array nested too deeply||true");
    EXPECT_EQ(
        thrown("var a = [], b = a; for (var i = 0; i < 100; ++i) { var c = []; b.push(c); b = c; } item.Value = a"),
        "-2147352571|Array nested too deeply||true");
}

TEST_F(Bridge, CollectionsEnumerate)
{
    struct Case {
        const char* script;
        const char* expected;
    } cases[] = {
        {"var e = new Enumerator(item.Items), r = []; for (; !e.atEnd(); e.moveNext()) r.push(e.item()); r.join()",
         "a,b,c"},
        {"var e = new Enumerator(item.Items); while (!e.atEnd()) e.moveNext(); e.moveFirst(); e.item()", "a"},
        {"var e = new Enumerator(item.Items); e.moveNext(); e.moveNext(); e.moveNext(); e.atEnd() + ':' + e.item()",
         "true:undefined"},
        {"var r = []; for (var x of item.Items) r.push(x); r.join()", "a,b,c"},
        {"var r = []; for (var x of item.Items) { r.push(x); break; } r.join()", "a"},
        {"item.Items(1) + item.Items.Item(2) + item.Items.Count", "bc3"},
        {"typeof item.Items", "function"},
        {"var e = new Enumerator(['x', 'y']); e.moveNext(); e.item()", "y"},
    };
    // After the end, item() is undefined and moveFirst starts over. for-of and break work on a
    // collection, and the collection also answers calls such as Items(1).
    for (const Case& c : cases) EXPECT_EQ(run(c.script), c.expected) << c.script;
    // Neither an object without enumeration nor a number can start an Enumerator.
    EXPECT_EQ(thrown("new Enumerator(item)"), "-2146827837|Object not a collection||true");
    EXPECT_EQ(thrown("new Enumerator(5)"), "-2146827837|Object not a collection||true");

    // Finished enumerators give their handles back.
    const size_t before = bridge->bridge().handleCount();
    run("for (var i = 0; i < 20; ++i) for (var x of item.Items) {}");
    // Twenty finished loops leave the count unchanged, so each enumerator's handle is given back
    // when it ends.
    EXPECT_EQ(bridge->bridge().handleCount(), before);
}

TEST_F(Bridge, ScriptFunctionsBecomeDispatchObjects)
{
    EXPECT_EQ(run("item.Call(function (x) { return x * 2; }, 21)"), "42");
    // The call nests: script calls native, native calls the script function, which calls native
    // again.
    EXPECT_EQ(run("item.Call(function () { return item.Call(function () { return item.Name; }); })"), "item");

    // A failure inside the script function reaches the native caller as an exception.
    EXPECT_EQ(run("try { item.Call(function () { throw new Error('inner'); }); 'no error' } catch (e) { 'caught' }"),
              "caught");
    EXPECT_EQ(item->lastException.bstrDescription.str(), u"inner");
    // A plain Error arrives with scode E_FAIL; a number set on the error is used instead, as the
    // next case shows.
    EXPECT_EQ(item->lastException.scode, E_FAIL);
    run("try { item.Call(function () { var e = new Error('coded'); e.number = -2147024809; throw e; }) } catch (e) {}");
    EXPECT_EQ(item->lastException.scode, E_INVALIDARG);

    // A handler kept by native code and called later.
    run("var seen = []; var handler = function (v) { seen.push(v); return seen.length; }; item.Handler = handler");
    ASSERT_TRUE(item->handler);
    // Calling DISPID_VALUE runs the function itself, and its return value is seen.length, so 1 and
    // then 2.
    EXPECT_EQ(zv::disp::invoke(item->handler.get(), DISPID_VALUE, DISPATCH_METHOD, {Variant(u"x")}).toInt(), 1);
    EXPECT_EQ(zv::disp::invoke(item->handler.get(), DISPID_VALUE, DISPATCH_METHOD, {Variant(u"y")}).toInt(), 2);
    // Reading the handler back gives the original function, not a new wrapper.
    EXPECT_EQ(run("seen.join() + ':' + (item.Handler === handler)"), "x,y:true");
}

TEST_F(Bridge, ScriptObjectsAnswerByName)
{
    run("var o = { a: 1, f: function (n) { return this.a + n; } }; item.Value = o");
    ASSERT_EQ(item->value.vt(), VT_DISPATCH);
    IDispatch* o = item->value.pdispVal();
    EXPECT_EQ(zv::disp::get(o, u"a").toInt(), 1);
    EXPECT_EQ(zv::disp::call(o, u"f", {Variant(2)}).toInt(), 3);
    zv::disp::put(o, u"A", Variant(5));  // names match without regard to case
    EXPECT_EQ(run("o.a"), "5");
    for (WORD flags : {DISPATCH_PROPERTYGET, DISPATCH_METHOD}) {
        Variant result;
        EXCEPINFO ex;
        // An unknown name still gets a dispid. The missing member is found only when it is used,
        // and it fails for both reading and calling with DISP_E_MEMBERNOTFOUND inside an
        // exception.
        EXPECT_EQ(zv::disp::tryInvoke(o, zv::disp::idOf(o, u"missing"), flags, {}, &result, &ex), DISP_E_EXCEPTION);
        EXPECT_EQ(ex.scode, DISP_E_MEMBERNOTFOUND) << flags;
    }
    // Back in the script it is the same object.
    EXPECT_EQ(run("item.Value === o"), "true");
}

TEST_F(Bridge, ClosingReleasesObjectsAndDisconnectsScriptObjects)
{
    run("item.Child.Child; item.Items; item.Handler = function () { return 1; }");
    ComPtr<IDispatch> handler = item->handler;
    item->handler.reset();
    ASSERT_TRUE(handler);
    EXPECT_GT(refCount(item.get()), 1u);

    bridge->close();
    // After close only the test's own reference remains, and no handles are left.
    EXPECT_EQ(refCount(item.get()), 1u);
    EXPECT_EQ(bridge->bridge().handleCount(), 0u);
    Variant result;
    EXPECT_EQ(zv::disp::tryInvoke(handler.get(), DISPID_VALUE, DISPATCH_METHOD, {}, &result), RPC_E_DISCONNECTED);
    // Requests after the close fail in the script instead of reaching objects.
    EXPECT_EQ(thrown("item.Name"), "-2147417848|The script's objects are no longer available||true");

    // The engine may go before the last native reference to a script object.
    bridge.reset();
    engine.reset();
    EXPECT_EQ(zv::disp::tryInvoke(handler.get(), DISPID_VALUE, DISPATCH_METHOD, {}, &result), RPC_E_DISCONNECTED);
    handler.reset();
    // A new engine and bridge, so that TearDown has something to close.
    engine = std::make_unique<QJSEngine>();
    bridge = std::make_unique<zv::JsEngineBridge>(engine.get());
}

TEST_F(Bridge, StrictObjectsWithoutTable)
{
    auto strict = zv::test::StrictObject::create();
    ASSERT_TRUE(bridge->setGlobalObject("strict", static_cast<IDispatch*>(strict.get())));
    EXPECT_EQ(run("strict.Size"), "7");
    // An object without a dispatch table still reads a method as a function without running it, so
    // Size stays 7 until Reset is called.
    EXPECT_EQ(run("typeof strict.Reset + ':' + strict.Size"), "function:7");
    EXPECT_EQ(run("strict.Reset(); strict.Size"), "0");
    EXPECT_EQ(strict->resets, 1);
}

TEST_F(Bridge, NativeTimeIsReportedToTheObserver)
{
    std::vector<bool> changes;
    bridge->setActivityObserver([&](bool inScript) { changes.push_back(inScript); });
    // Set by the caller around its own evaluate, since the bridge only sees the calls that cross
    // it.
    bridge->setInScript(true);
    run("item.Call(function () { return 1; })");
    bridge->setInScript(false);
    // Script; native (reading Call); script; native (Call); script (the function); native; script;
    // then the native side lets go of the function, which tells the script; and the end.
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false, true, false, true, false, true, false}));
}

class Creation : public Bridge {
protected:
    void SetUp() override
    {
        QProcess reg;
        // Registers the module with the creatable test classes, allowing 30 seconds, and stops the
        // test on a non-zero exit code.
        reg.start(ZV_REGSVR, {ZV_CREATABLE_MODULE});
        ASSERT_TRUE(reg.waitForFinished(30000));
        ASSERT_EQ(reg.exitCode(), 0) << reg.readAllStandardError().toStdString();
        Bridge::SetUp();
    }

    zv::test::PrivateHives hives;
};

TEST_F(Creation, OnlyClassesCreatableFromPages)
{
    const std::string refused = "-2146827859|Automation server can't create object||true";
    struct Case {
        std::string statement;
        std::string expected;
    } cases[] = {
        {"new ActiveXObject('ZVBridgeTest.Allowed').Name", "allowed"},
        {"new ActiveXObject('zvbridgetest.allowed.1').Name", "allowed"},
        {"new ActiveXObject('" + CLSID_BridgeTestAllowed.toString() + "').Name", "allowed"},
        {"new ActiveXObject('ZVBridgeTest.Refused')", refused},
        {"new ActiveXObject('" + CLSID_BridgeTestRefused.toString() + "')", refused},
        {"new ActiveXObject('ZVBridgeTest')", refused},
        {"new ActiveXObject('')", refused},
        {"ActiveXObject('ZVBridgeTest.Allowed')", "-2147418113|ActiveXObject must be called with new||true"},
    };
    for (const Case& c : cases) {
        std::string script = "(function () { try { return String(" + c.statement +
                             "); } catch (e) { return e.number + '|' + e.description + '|' + (e.source || '') + "
                             "'|' + (e instanceof Error); } })()";
        EXPECT_EQ(run(script.c_str()), c.expected) << c.statement;
    }
}

TEST_F(Creation, RefusedWhenTheBridgeCreatesNothing)
{
    // Closes the fixture's bridge first, then rebuilds it with allowCreate false, which refuses
    // even a class that is allowed.
    TearDown();
    options.allowCreate = false;
    Bridge::SetUp();
    EXPECT_EQ(thrown("new ActiveXObject('ZVBridgeTest.Allowed')"),
              "-2146827859|Automation server can't create object||true");
}

}  // namespace
