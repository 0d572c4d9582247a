// The automation model as a host page uses it: tables, fields and links added
// and removed, placement of new tables, and the errors each refusal raises.

#include <gtest/gtest.h>

#include "fixture.h"
#include "geometry.h"

namespace zv::joindesigner::test {

using namespace zv::joindesigner;

namespace {

constexpr WORD kCall = DISPATCH_METHOD;
constexpr WORD kGet = DISPATCH_PROPERTYGET;

std::string putError(IDispatch* obj, const char16_t* name, Variant value, std::vector<Variant> index = {})
{
    try {
        zv::disp::put(obj, name, std::move(value), std::move(index));
        return "";
    } catch (const ComError& e) {
        return e.description().toUtf8();
    }
}

std::string text(const Variant& v) { return Bstr(v.toString()).toUtf8(); }

LONG prop(IDispatch* obj, const char16_t* name) { return zv::disp::get(obj, name).toInt(-12345); }

}  // namespace

TEST_F(Designer, IndexesOutsideTheListsRaiseInvalidIndex)
{
    ComPtr<IDispatch> a = addTable("a", {"id"});
    ComPtr<IDispatch> b = addTable("b", {"a_id"});
    addLink(a.get(), "id", b.get(), "a_id");
    ComPtr<IDispatch> fields(zv::disp::get(a.get(), u"fields").pdispVal());
    struct Case {
        IDispatch* obj;
        const char16_t* member;
        WORD flags;
        int index;
        const char* expected;
    } cases[] = {
        {jd(), u"GetTable", kCall, -1, "Invalid index"},
        {jd(), u"GetTable", kCall, 2, "Invalid index"},
        {jd(), u"GetTable", kCall, 1, ""},
        {jd(), u"GetLink", kCall, -1, "Invalid index"},
        {jd(), u"GetLink", kCall, 1, "Invalid index"},
        {jd(), u"GetLink", kCall, 0, ""},
        {fields.get(), u"name", kGet, -1, "Invalid index"},
        {fields.get(), u"checked", kGet, 1, "Invalid index"},
        {fields.get(), u"alias", kGet, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Bstr(c.member).toUtf8()) + " " + std::to_string(c.index));
        EXPECT_EQ(Designer::errorOf(c.obj, c.member, c.flags, {Variant(int32_t(c.index))}), c.expected);
    }
    EXPECT_EQ(putError(fields.get(), u"key", Variant(true), {Variant(int32_t(5))}), "Invalid index");
}

TEST_F(Designer, AddLinkFindsTablesByIdentityAndFieldsWithoutCase)
{
    ComPtr<IDispatch> orders = addTable("orders", {"*ID", "CUSTOMER_ID"});
    ComPtr<IDispatch> customers = addTable("customers", {"*id", "name"});
    ComPtr<IDispatch> gone = addTable("gone", {"id"});
    ctrl->canvas().selectTable(2);
    zv::disp::call(jd(), u"OnKey", {Variant(int32_t(46))});
    ComPtr<IDispatch> foreign(zv::disp::get(orders.get(), u"fields").pdispVal());

    struct Case {
        IDispatch* left;
        const char* leftField;
        IDispatch* right;
        const char* rightField;
        const char* expected;
    } cases[] = {
        {orders.get(), "customer_id", customers.get(), "ID", ""},
        {orders.get(), "nothing", customers.get(), "id", "Invalid field name"},
        {orders.get(), "id", customers.get(), "", "Invalid field name"},
        {gone.get(), "id", customers.get(), "id", "Invalid table name"},
        {orders.get(), "id", foreign.get(), "id", "Invalid table name"},
        {nullptr, "id", customers.get(), "id", "Invalid table name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.leftField) + " / " + c.rightField);
        const int before = count(u"GetLinksCount");
        setModified(false);
        EXPECT_EQ(Designer::errorOf(jd(), u"AddLink", kCall,
                                    {Variant(c.left), Variant(c.leftField), Variant(c.right), Variant(c.rightField),
                                     Variant(int32_t(1)), Variant("cond")}),
                  c.expected);
        EXPECT_EQ(count(u"GetLinksCount"), before + (*c.expected ? 0 : 1));
        EXPECT_TRUE(modified());  // set before the arguments are checked
    }
    ComPtr<IDispatch> link(zv::disp::call(jd(), u"GetLink", {Variant(int32_t(0))}).pdispVal());
    EXPECT_EQ(text(zv::disp::get(link.get(), u"LeftField")), "CUSTOMER_ID");
    EXPECT_EQ(text(zv::disp::get(link.get(), u"RightField")), "id");
    EXPECT_EQ(prop(link.get(), u"LinkType"), 1);
    EXPECT_EQ(text(zv::disp::get(link.get(), u"condition")), "cond");
    EXPECT_TRUE(IsSameObject(zv::disp::get(link.get(), u"LeftTable").pdispVal(), orders.get()));
}

TEST_F(Designer, LinkPropertiesRefuseWhatIsNotOnTheCanvas)
{
    ComPtr<IDispatch> a = addTable("a", {"x", "y", "z"});
    ComPtr<IDispatch> b = addTable("b", {"id"});
    ComPtr<IDispatch> c = addTable("c", {"id"});
    ComPtr<IDispatch> link = addLink(a.get(), "z", b.get(), "id");
    EXPECT_EQ(putError(link.get(), u"LeftField", Variant("nothing")), "Invalid field name");
    EXPECT_EQ(text(zv::disp::get(link.get(), u"LeftField")), "z");
    EXPECT_EQ(putError(link.get(), u"RightTable", Variant(zv::disp::get(a.get(), u"fields").pdispVal())),
              "Invalid table name");
    EXPECT_EQ(putError(link.get(), u"LeftField", Variant("Y")), "");
    EXPECT_EQ(text(zv::disp::get(link.get(), u"LeftField")), "y");
    // The stored field index outlives a table with fewer fields: the name reads empty, nothing breaks.
    EXPECT_EQ(putError(link.get(), u"LeftTable", Variant(c.get())), "");
    EXPECT_EQ(text(zv::disp::get(link.get(), u"LeftField")), "");
    EXPECT_EQ(putError(link.get(), u"LeftField", Variant("ID")), "");
    EXPECT_EQ(text(zv::disp::get(link.get(), u"LeftField")), "id");
}

TEST_F(Designer, TablesReadBackWhatWasSet)
{
    ComPtr<IDispatch> t = addTable("orders", {"*id", "total"}, 10, 20, 150, 120);
    EXPECT_EQ(prop(t.get(), u"x"), 10);
    EXPECT_EQ(prop(t.get(), u"y"), 20);
    EXPECT_EQ(prop(t.get(), u"cx"), 150);
    EXPECT_EQ(prop(t.get(), u"cy"), 120);
    zv::disp::put(t.get(), u"alias", Variant("o"));
    auto* table = ctrl->canvas().table(0);
    EXPECT_EQ(table->caption().toStdString(), "orders : o");
    zv::disp::put(t.get(), u"alias", Variant(""));
    EXPECT_EQ(table->caption().toStdString(), "orders");

    Variant f1 = zv::disp::get(t.get(), u"fields");
    Variant f2 = zv::disp::get(t.get(), u"fields");
    EXPECT_TRUE(IsSameObject(f1.pdispVal(), f2.pdispVal()));
    EXPECT_FALSE(putError(t.get(), u"fields", f1).empty());
    EXPECT_EQ(zv::disp::call(f1.pdispVal(), u"GetCount").toInt(), 2);
    EXPECT_NE(zv::disp::get(f1.pdispVal(), u"key", {Variant(int32_t(0))}).boolVal(), VARIANT_FALSE);
    EXPECT_EQ(zv::disp::get(f1.pdispVal(), u"key", {Variant(int32_t(1))}).boolVal(), VARIANT_FALSE);
    zv::disp::put(f1.pdispVal(), u"checked", Variant(true), {Variant(int32_t(1))});
    EXPECT_NE(zv::disp::get(f1.pdispVal(), u"checked", {Variant(int32_t(1))}).boolVal(), VARIANT_FALSE);
    EXPECT_TRUE(fired.empty());  // putting a check state asks nobody
}

TEST_F(Designer, ModifiedFollowsChangesAndThePut)
{
    EXPECT_FALSE(modified());
    ComPtr<IDispatch> t = addTable("a", {"id"});
    EXPECT_TRUE(modified());
    setModified(false);
    EXPECT_FALSE(modified());
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"name", [&] { zv::disp::put(t.get(), u"name", Variant("b")); }},
        {"condition", [&] { zv::disp::put(t.get(), u"condition", Variant("x > 1")); }},
        {"y", [&] { zv::disp::put(t.get(), u"y", Variant(int32_t(7))); }},
        {"field alias",
         [&] {
             zv::disp::put(zv::disp::get(t.get(), u"fields").pdispVal(), u"alias", Variant("i"), {Variant(int32_t(0))});
         }},
        {"Delete with nothing selected", [&] { zv::disp::call(jd(), u"OnKey", {Variant(int32_t(46))}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setModified(false);
        c.change();
        EXPECT_TRUE(modified());
    }
    EXPECT_EQ(count(u"GetTablesCount"), 1);
    setModified(false);
    zv::disp::call(jd(), u"OnKey", {Variant(int32_t(13))});
    EXPECT_FALSE(modified());
}

TEST_F(Designer, DeletingATableTakesItsLinksAndKeepsTheObjectReadable)
{
    ComPtr<IDispatch> a = addTable("a", {"id"});
    ComPtr<IDispatch> b = addTable("b", {"id", "a_id"});
    ComPtr<IDispatch> c = addTable("c", {"b_id", "a_id"});
    addLink(a.get(), "id", b.get(), "a_id");
    addLink(b.get(), "id", c.get(), "b_id");
    ComPtr<IDispatch> kept = addLink(a.get(), "id", c.get(), "a_id");
    addLink(c.get(), "b_id", b.get(), "id");

    ctrl->canvas().selectTable(1);
    zv::disp::call(jd(), u"OnKey", {Variant(int32_t(46))});
    EXPECT_EQ(count(u"GetTablesCount"), 2);
    EXPECT_EQ(count(u"GetLinksCount"), 1);
    EXPECT_TRUE(IsSameObject(zv::disp::call(jd(), u"GetLink", {Variant(int32_t(0))}).pdispVal(), kept.get()));
    EXPECT_TRUE(IsSameObject(zv::disp::call(jd(), u"GetTable", {Variant(int32_t(1))}).pdispVal(), c.get()));
    EXPECT_EQ(text(zv::disp::get(b.get(), u"name")), "b");
    EXPECT_EQ(zv::disp::call(zv::disp::get(b.get(), u"fields").pdispVal(), u"GetCount").toInt(), 0);
    EXPECT_EQ(ctrl->canvas().selectedTable(), -1);

    // Selecting a link drops the table's selection: Delete takes the link alone.
    ctrl->canvas().selectTable(0);
    ctrl->canvas().selectLink(0);
    zv::disp::call(jd(), u"OnKey", {Variant(int32_t(46))});
    EXPECT_EQ(count(u"GetLinksCount"), 0);
    EXPECT_EQ(count(u"GetTablesCount"), 2);

    // The host may hold its objects past the control.
    ctrl = nullptr;
    events.disconnect();
    EXPECT_EQ(text(zv::disp::get(c.get(), u"name")), "c");
    EXPECT_EQ(putError(kept.get(), u"LeftTable", Variant(a.get())), "Invalid table name");
}

TEST_F(Designer, RequestsGoToTheHostWhichAnswersThroughTheModel)
{
    ComPtr<IDispatch> a = addTable("a", {"id", "name"});
    ComPtr<IDispatch> b = addTable("b", {"a_id"});
    CBaseWnd& canvas = ctrl->canvas();
    fired.clear();

    ctrl->runCommand(cmdAddTable);
    canvas.fieldDropped(canvas.table(0), 1, canvas.table(1), 0);
    canvas.fieldDropped(canvas.table(0), 1, canvas.table(0), 0);  // same table: nothing
    canvas.fieldDropped(canvas.table(0), 5, canvas.table(1), 0);  // no such row: nothing
    canvas.runTableCommand(canvas.table(1), cmdSelectAll);
    canvas.runTableCommand(canvas.table(1), cmdUnselectAll);
    canvas.runTableCommand(canvas.table(1), cmdTableAlias);
    setModified(false);
    canvas.checkToggled(canvas.table(0), 1, true);

    using namespace zv::joindesigner::dispid;
    ASSERT_EQ(fired.size(), 6u);
    EXPECT_EQ(fired[0].id, OnQueryNewTable);
    EXPECT_EQ(fired[1].id, OnQueryNewLink);
    ASSERT_EQ(fired[1].args.size(), 5u);
    EXPECT_TRUE(IsSameObject(fired[1].args[0].pdispVal(), a.get()));
    EXPECT_EQ(text(fired[1].args[1]), "name");
    EXPECT_TRUE(IsSameObject(fired[1].args[2].pdispVal(), b.get()));
    EXPECT_EQ(text(fired[1].args[3]), "a_id");
    EXPECT_EQ(fired[1].args[4].toInt(-1), 0);
    EXPECT_EQ(count(u"GetLinksCount"), 0);  // only asked
    EXPECT_EQ(fired[2].id, OnSelectAll);
    EXPECT_EQ(fired[3].id, OnUnselectAll);
    EXPECT_EQ(fired[4].id, OnQueryTableProperties);
    EXPECT_TRUE(IsSameObject(fired[4].args[0].pdispVal(), b.get()));
    EXPECT_EQ(fired[5].id, OnCheckStateChanged);
    EXPECT_EQ(fired[5].args[1].toInt(-1), 1);
    EXPECT_TRUE(modified());
    EXPECT_NE(zv::disp::get(zv::disp::get(a.get(), u"fields").pdispVal(), u"checked", {Variant(int32_t(1))}).boolVal(),
              VARIANT_FALSE);

    // Properties asks for the selected table, then for the selected link.
    addLink(a.get(), "id", b.get(), "a_id");
    fired.clear();
    canvas.selectLink(0);
    ctrl->runCommand(cmdEditLink);
    canvas.selectTable(0);
    ctrl->runCommand(cmdEditLink);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].id, OnQueryLinkProperties);
    EXPECT_EQ(fired[0].args[0].toInt(-1), 0);
    EXPECT_EQ(fired[1].id, OnQueryTableProperties);

    // The link menu's join types change the selected link.
    ComPtr<IDispatch> link(zv::disp::call(jd(), u"GetLink", {Variant(int32_t(0))}).pdispVal());
    const struct {
        int command;
        LONG type;
    } joins[] = {{cmdRightJoin, 2}, {cmdLeftJoin, 1}, {cmdInnerJoin, 0}};
    canvas.selectLink(0);
    for (const auto& j : joins) {
        setModified(false);
        canvas.runCommand(j.command);
        EXPECT_EQ(zv::disp::get(link.get(), u"LinkType").toInt(-1), j.type);
        EXPECT_TRUE(modified());
    }
}

TEST_F(Designer, TablesWithoutAPositionCascade)
{
    const QPoint expected[] = {{0, 0}, {25, 25}, {50, 50}};
    for (const QPoint& at : expected) {
        ComPtr<IDispatch> t = addTable("t", {});
        EXPECT_EQ(QPoint(prop(t.get(), u"x"), prop(t.get(), u"y")), at);
        EXPECT_EQ(prop(t.get(), u"cx"), 100);
        EXPECT_EQ(prop(t.get(), u"cy"), 100);
    }
}

TEST(Placement, CascadeSkipsCornersCloserThanTwentyPixels)
{
    struct Case {
        std::vector<QPoint> corners;
        QSize client;
        QPoint expected;
    } cases[] = {
        {{}, {800, 600}, {0, 0}},
        {{{19, 0}}, {800, 600}, {25, 25}},
        {{{20, 0}}, {800, 600}, {0, 0}},
        {{{0, -19}}, {800, 600}, {25, 25}},
        {{{-19, 19}}, {800, 600}, {25, 25}},
        {{{0, 0}, {25, 25}, {50, 50}}, {800, 600}, {75, 75}},
        // Past the bottom: a new column 35 pixels further right.
        {{{0, 0}, {25, 25}}, {100, 60}, {35, 0}},
        {{{0, 0}, {25, 25}, {35, 0}}, {100, 60}, {60, 25}},
        // No room for another column: the top-left corner.
        {{{0, 0}, {35, 0}, {70, 0}}, {20, 20}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.corners.size()) + " corners in " + std::to_string(c.client.width()) +
                     "x" + std::to_string(c.client.height()));
        EXPECT_EQ(cascadePosition(c.corners, c.client.width(), c.client.height()), c.expected);
    }
}

}  // namespace zv::joindesigner::test
