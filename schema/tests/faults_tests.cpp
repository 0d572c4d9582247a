// Faults the schema guards against, one fixture folder each: names from data
// that would leave their folder, list names that would change a query,
// definitions that refer back to themselves, and XML of an action that never
// loaded.

#include <filesystem>

#include "platform/com/classregistry.h"
#include "readcontext.h"
#include "schematest.h"

using namespace zv::schematest;

namespace {

class UnsafeNames : public SchemaFolder {
protected:
    UnsafeNames()
    {
        copyFixture("unsafe-names");
        // Files a climbing name would reach.
        dir.write("Outside.xml", "<Outside name=\"Outside\"><Properties><Property name=\"leaked\"/></Properties>"
                                 "</Outside>");
    }
};

TEST_F(UnsafeNames, CollectionObjectsAreRefused)
{
    HRESULT hr = E_UNEXPECTED;
    auto holder = component("Holder", "PHP", &hr);
    ASSERT_EQ(hr, S_OK);
    // Only the plain name is read; the others count as files that did not load.
    EXPECT_EQ(names(collectionsOf(holder.get()).get()), (Strings{"Fine"}));
    EXPECT_EQ(nameOf(objectOf(collection(holder.get(), "Fine").get()).get()), "Inner");
}

TEST_F(UnsafeNames, ComponentNamesAndLanguages)
{
    struct Case {
        const char* name;
        const char* lang;
        HRESULT hr;
    } cases[] = {
        {"../Outside", "PHP", E_FAIL},
        {"..\\Outside", "PHP", E_FAIL},
        {"Sub/Inner", "PHP", E_FAIL},
        {"Sub\\Inner", "PHP", E_FAIL},
        {"/etc/hostname", "PHP", E_FAIL},
        {"Holder", "../CodeTemplates/PHP", S_FALSE},
        {"Holder", "PHP/..", S_FALSE},
        {"Holder", "PHP", S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.lang);
        HRESULT hr = E_UNEXPECTED;
        auto comp = component(c.name, c.lang, &hr);
        EXPECT_EQ(hr, c.hr);
        if (c.hr != S_OK) {
            EXPECT_NE(nameOf(comp.get()).find("cannot name a file"), std::string::npos);
        }
        EXPECT_FALSE(property(comp.get(), "leaked"));
        EXPECT_FALSE(property(comp.get(), "reached"));
    }
}

TEST_F(UnsafeNames, ActionAndTemplateNames)
{
    struct Case {
        const char* name;
        const char* cat;
        const char* type;
        HRESULT hr;
    } cases[] = {
        {"Fine", "Common", "Server", S_OK},
        {"../../Outside", "Common", "Server", E_FAIL},
        {"Fine", "../Server/Common", "Server", E_FAIL},
        {"Fine", "Common", "..", E_FAIL},
        {"Common/Fine", "", "Server", E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "|" + c.cat + "|" + c.name);
        HRESULT hr = E_UNEXPECTED;
        auto a = action(c.name, c.cat, c.type, &hr);
        EXPECT_EQ(hr, c.hr);
        ComPtr<IDispatch> xml;
        EXPECT_EQ(SUCCEEDED(a->get_XML(xml.put())), c.hr == S_OK);
    }
    for (const char* lang : {"../PHP", "PHP/../PHP"}) {
        HRESULT hr = E_UNEXPECTED;
        auto t = codeTemplate("Fine", lang, &hr);
        EXPECT_EQ(hr, E_FAIL) << lang;
    }
    HRESULT hr = E_UNEXPECTED;
    codeTemplate("Fine", "PHP", &hr);
    EXPECT_EQ(hr, S_OK);
}

TEST_F(UnsafeNames, DebugModeReloadRefusesTheStoredNamesToo)
{
    setDebugMode("true");
    HRESULT hr = E_UNEXPECTED;
    auto a = action("Fine", "..", "Server", &hr);
    EXPECT_EQ(hr, E_FAIL);
    ComPtr<IDispatch> xml;
    EXPECT_EQ(a->get_XML(xml.put()), E_FAIL);
    EXPECT_NE(text(a.get(), &ISchemaAction::get__parsingError).find("cannot name a file"), std::string::npos);
}

class ListNameQuery : public SchemaFolder {
protected:
    ListNameQuery() { copyFixture("list-name-query"); }
};

TEST_F(ListNameQuery, NamesAreComparedNotQueried)
{
    HRESULT hr = E_UNEXPECTED;
    auto q = component("Query", "PHP", &hr);
    ASSERT_EQ(hr, S_OK);
    for (const char* source : {"Align\"]/Item | /TypeLib/List[@name=\"Secret", "*", "x\" or \"1\"=\"1"}) {
        HRESULT listHr = E_UNEXPECTED;
        EXPECT_FALSE(list(q.get(), source, &listHr)) << source;
        EXPECT_EQ(listHr, S_FALSE) << source;
    }
    // A name with a double quote finds its list.
    EXPECT_EQ(names(list(q.get(), "Say \"Hi\"").get()), (Strings{"quoted"}));
    ComPtr<ISchemaElements> compatible;
    ASSERT_EQ(q->get_compatibilityList(compatible.put()), S_OK);
    EXPECT_EQ(countOf(compatible.get()), 0);
}

class CyclicCollections : public SchemaFolder {
protected:
    CyclicCollections() { copyFixture("cyclic-collections"); }
};

TEST_F(CyclicCollections, SelfReferenceStops)
{
    HRESULT hr = E_UNEXPECTED;
    auto tree = component("Tree", "PHP", &hr);
    ASSERT_EQ(hr, S_OK);
    // The collection that names the file being read is not read again.
    EXPECT_EQ(names(collectionsOf(tree.get()).get()), (Strings{"Leaves"}));
    EXPECT_FALSE(collection(tree.get(), "Children"));
}

TEST_F(CyclicCollections, CycleThroughAnotherFileStops)
{
    HRESULT hr = E_UNEXPECTED;
    auto a = component("A", "PHP", &hr);
    ASSERT_EQ(hr, S_OK);
    ComPtr<ISchemaCollection> bs = collection(a.get(), "Bs");
    ASSERT_TRUE(bs);
    for (ISchemaObject* b : {static_cast<ISchemaObject*>(bs.get()),
                             static_cast<ISchemaObject*>(objectOf(bs.get()).get())}) {
        EXPECT_EQ(names(propertiesOf(b).get()), (Strings{"b"}));
        EXPECT_EQ(names(collectionsOf(b).get()), (Strings{"Leaves"}));  // "As" leads back to A
    }
}

TEST_F(CyclicCollections, DeepChainsStopAtTheNestingLimit)
{
    // D0 -> D1 -> ... -> D40, each a distinct file.
    const int depth = 40;
    for (int i = 0; i < depth; ++i)
        write("D" + std::to_string(i) + ".xml",
              definition("name=\"D" + std::to_string(i) + "\" type=\"Container\"",
                         "<Collections><Collection name=\"Next\" object=\"D" + std::to_string(i + 1) +
                             "\"/></Collections>"));
    write("D40.xml", definition("name=\"D40\""));
    write("CodeTemplates/PHP/D0PHP.xml", "<CodeTemplate/>");
    HRESULT hr = E_UNEXPECTED;
    auto d = component("D0", "PHP", &hr);
    ASSERT_EQ(hr, S_OK);
    size_t levels = 0;
    ComPtr<ISchemaObject> at = d.get();
    while (ComPtr<ISchemaCollection> next = collection(at.get(), "Next")) {
        ++levels;
        at = next.get();
    }
    EXPECT_EQ(levels, zv::schema::ReadContext::kMaxNesting - 1);
}

TEST(ReadContextCache, OneFileIsParsedOncePerRead)
{
    zv::test::TempDir dir;
    dir.write("X.xml", "<X/>");
    zv::schema::ReadContext ctx({dir.path().string(), false});
    zv::schema::LoadResult first = ctx.load("X.xml", false);
    zv::schema::LoadResult second = ctx.load("x.XML", false);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first.root == second.root);  // the same node of one document
    zv::schema::LoadResult validated = ctx.load("X.xml", true);
    ASSERT_TRUE(validated);
    EXPECT_FALSE(validated.root == first.root);  // another switch, another load
}

class ActionNotLoaded : public SchemaFolder {
protected:
    ActionNotLoaded() { copyFixture("action-not-loaded"); }
};

TEST_F(ActionNotLoaded, XmlAnswersNullWithFailure)
{
    HRESULT hr = E_UNEXPECTED;
    auto a = action("Broken", "Common", "Server", &hr);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_FALSE(text(a.get(), &ISchemaAction::get__parsingError).empty());
    ComPtr<IDispatch> xml;
    EXPECT_EQ(a->get_XML(xml.put()), E_FAIL);
    EXPECT_FALSE(xml);
}

}  // namespace
