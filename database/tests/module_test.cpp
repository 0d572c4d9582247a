// The ZVDB server as clients reach it: every class created by ProgID through
// the registry, the collections through late-bound calls, and error info
// naming the class's versioned ProgID.

#include <gtest/gtest.h>

#include "common/zvdb.h"
#include "common/zvoptions.h"
#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include "platform/com/errorinfo.h"
#include "platform/testsupport/testenv.h"

namespace zv::database::test {

namespace {

class ModuleTest : public ::testing::Test {
protected:
    zv::test::PrivateHives hives_;
};

TEST_F(ModuleTest, EveryClassUnderBothProgIds)
{
    const char* classes[] = {"Connections", "Connection", "DBBrowser",     "DefTables",    "DefTable",
                             "DefFields",   "DefField",   "DefProcedures", "DefProcedure", "DefSQLs",
                             "DefSQL",      "DBObject",   "DefCatalogs",   "DefCatalog",   "DefSchemas",
                             "DefSchema",   "SQLCreator", "SQLParser",     "SQLModel"};
    for (const char* c : classes) {
        for (std::string progId : {std::string("ZVDB.") + c, std::string("ZVDB.") + c + ".1"}) {
            ComPtr<IDispatch> obj;
            EXPECT_EQ(zv::createInstance(progId, &obj, CLSCTX_INPROC_SERVER), S_OK) << progId;
        }
    }
    EXPECT_TRUE(zv::isCreatableFromPages(CLSID_DBBrowser));
    EXPECT_FALSE(zv::isCreatableFromPages(CLSID_Connection));
    Bstr progId;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_DefSQL, &progId), S_OK);
    EXPECT_EQ(progId.toUtf8(), "ZVDB.DefSQL.1");
}

TEST_F(ModuleTest, ObjectsMadeByClientsStartEmpty)
{
    ComPtr<IDefField> field;
    ASSERT_EQ(zv::createInstance("ZVDB.DefField", &field), S_OK);
    Bstr name, full;
    LONG ordinal = 9;
    field->get_Name(&name);
    field->get_FullName(&full);
    field->get_OrdinalPosition(&ordinal);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_TRUE(full.isNull());
    EXPECT_EQ(ordinal, 0);

    // A table without a connection has nothing to read, and says so when asked for rows.
    ComPtr<IDefTable> table;
    ASSERT_EQ(zv::createInstance("ZVDB.DefTable", &table), S_OK);
    EXPECT_EQ(table->OpenSchema(), S_OK);
    EXPECT_EQ(table->MoveFirst(), E_FAIL);
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    Bstr source;
    info->GetSource(&source);
    EXPECT_EQ(source.toUtf8(), "ZVDB.DefTable.1");
    LONG custom = 5;
    EXPECT_EQ(table->get_UseCustom(&custom), S_OK);
    EXPECT_EQ(custom, 0);

    ComPtr<IDBObject> nothing;
    ASSERT_EQ(zv::createInstance("ZVDB.DBObject", &nothing), S_OK);
    Bstr objectName = Bstr("stale");
    LONG eof = 5;
    EXPECT_EQ(nothing->get_Name(&objectName), S_OK);
    EXPECT_EQ(nothing->get_Eof(&eof), S_OK);
    EXPECT_EQ(objectName.toUtf8(), "");
    EXPECT_EQ(eof, 0);
}

TEST_F(ModuleTest, CollectionsThroughLateBoundCalls)
{
    ComPtr<IDispatch> connections;
    ASSERT_EQ(zv::createInstance("ZVDB.Connections", &connections), S_OK);
    Variant added = zv::disp::call(connections.get(), u"Add",
                                   {Variant("First"), Variant("dsn1"), Variant(""), Variant(""), Variant(ctODBC)});
    ASSERT_EQ(added.vt(), VT_DISPATCH);
    zv::disp::call(connections.get(), u"Add",
                   {Variant("Second"), Variant("dsn2"), Variant(""), Variant(""), Variant(ctODBC)});
    EXPECT_EQ(zv::disp::get(connections.get(), u"Count").toInt(), 2);
    Variant second = zv::disp::get(connections.get(), u"Item", {Variant("  second ")});
    EXPECT_EQ(zv::disp::get(second.pdispVal(), u"ConnectionString").toUtf8(), "dsn2");
    Variant byIndex = zv::disp::get(connections.get(), u"Item", {Variant(0.0)});
    EXPECT_EQ(zv::disp::get(byIndex.pdispVal(), u"Name").toUtf8(), "First");
    EXPECT_THROW(zv::disp::get(connections.get(), u"Item", {Variant(2)}), ComError);
    zv::disp::call(connections.get(), u"Remove", {Variant("FIRST")});
    EXPECT_EQ(zv::disp::get(connections.get(), u"Count").toInt(), 1);

    // Opening an empty connection string without translations: the failure, no text to give.
    ComPtr<IConnection> empty;
    ASSERT_EQ(zv::createInstance("ZVDB.Connection", &empty), S_OK);
    EXPECT_TRUE(FAILED(empty->Open()));
    LONG state = 1;
    empty->get_State(&state);
    EXPECT_EQ(state, 0);
}

// An outer object of a client that aggregates one object of the library: it
// answers the inner object's interfaces as its own.
class Outer final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return inner ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }  // lives on the test's stack

    ComPtr<IUnknown> inner;
    ULONG refs = 1;
};

TEST_F(ModuleTest, EveryClassCanBePartOfAnAggregate)
{
    const CLSID classes[] = {CLSID_Connections,  CLSID_Connection, CLSID_DBBrowser,  CLSID_DefTables,
                             CLSID_DefTable,     CLSID_DefFields,  CLSID_DefField,   CLSID_DefProcedures,
                             CLSID_DefProcedure, CLSID_DefSQLs,    CLSID_DefSQL,     CLSID_DBObject,
                             CLSID_DefCatalogs,  CLSID_DefCatalog, CLSID_DefSchemas, CLSID_DefSchema,
                             CLSID_SQLCreator,   CLSID_SQLParser,  CLSID_SQLModel};
    for (const CLSID& clsid : classes) {
        SCOPED_TRACE(clsid.toString());
        Outer outer;
        ASSERT_EQ(CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, outer.inner.putVoid()), S_OK);
        EXPECT_EQ(outer.refs, 1u);  // the inner object holds no reference to its outer one
        // Its interfaces are the outer object's: identity and reference counts go there.
        ComPtr<IDispatch> dispatch;
        ASSERT_EQ(outer.QueryInterface(IID_IDispatch, dispatch.putVoid()), S_OK);
        EXPECT_EQ(outer.refs, 2u);
        ComPtr<IUnknown> identity;
        ASSERT_EQ(dispatch->QueryInterface(IID_IUnknown, identity.putVoid()), S_OK);
        EXPECT_EQ(identity.get(), static_cast<IUnknown*>(&outer));
        identity = nullptr;
        UINT count = 9;
        EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
        dispatch = nullptr;
        EXPECT_EQ(outer.refs, 1u);
        // The inner IUnknown is the object's own.
        ComPtr<IUnknown> own;
        ASSERT_EQ(outer.inner->QueryInterface(IID_IUnknown, own.putVoid()), S_OK);
        EXPECT_EQ(own.get(), outer.inner.get());
        EXPECT_EQ(outer.refs, 1u);
        own = nullptr;
        outer.inner = nullptr;

        // An aggregate gets the inner IUnknown and nothing else.
        ComPtr<IDispatch> wrong;
        EXPECT_EQ(CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IID_IDispatch, wrong.putVoid()),
                  CLASS_E_NOAGGREGATION);
        EXPECT_FALSE(wrong);
    }
    // The aggregate works: a late-bound call through the outer object.
    Outer outer;
    ASSERT_EQ(CoCreateInstance(CLSID_SQLParser, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, outer.inner.putVoid()),
              S_OK);
    ComPtr<ISQLParser> parser;
    ASSERT_EQ(outer.QueryInterface(uuidof<ISQLParser>(), parser.putVoid()), S_OK);
    EXPECT_EQ(parser->SetSQL(Bstr("select 1")), S_OK);
    parser = nullptr;
    outer.inner = nullptr;
    EXPECT_EQ(outer.refs, 1u);
    // A class that does not take part in aggregates says so.
    EXPECT_EQ(CoCreateInstance(CLSID_OptionsData, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, outer.inner.putVoid()),
              CLASS_E_NOAGGREGATION);
}

}  // namespace

}  // namespace zv::database::test
