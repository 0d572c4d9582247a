// Faults the schema guards against, one fixture folder each: names from data
// that would leave their folder, list names that would change a query,
// definitions that refer back to themselves, and XML of an action that never
// loaded.

#include <filesystem>

#include "platform/com/classregistry.h"
#include "platform/testsupport/idlepipe.h"
#include "readcontext.h"
#include "schematest.h"

namespace zv::schema::test {

namespace {

// Copies the "unsafe-names" fixture, then writes Outside.xml as the file a climbing name would
// reach. Its property "leaked" shows up on a component only if a read got there.
class UnsafeNames : public SchemaFolder {
protected:
    UnsafeNames()
    {
        copyFixture("unsafe-names");
        // Files a climbing name would reach.
        dir.write("Outside.xml",
                  "<Outside name=\"Outside\"><Properties><Property name=\"leaked\"/></Properties>"
                  "</Outside>");
    }
};

TEST_F(UnsafeNames, CollectionObjectsAreRefused)
{
    HRESULT hr = E_UNEXPECTED;
    // hr is S_OK even though some of Holder's collections were refused, so a refused collection
    // name does not fail the component.
    auto holder = component("Holder", "PHP", &hr);
    ASSERT_EQ(hr, S_OK);
    // Only the plain name is read; the others count as files that did not load.
    EXPECT_EQ(names(collectionsOf(holder.get()).get()), (Strings{"Fine"}));
    EXPECT_EQ(nameOf(objectOf(collection(holder.get(), "Fine").get()).get()), "Inner");
}

// Component names containing separators, parent steps or an absolute path fail with E_FAIL. Unsafe
// language values answer S_FALSE, the answer other tests give when a definition is read without
// its code template part.
TEST_F(UnsafeNames, ComponentNamesAndLanguages)
{
    // clang-format off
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
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.lang);
        HRESULT hr = E_UNEXPECTED;
        auto comp = component(c.name, c.lang, &hr);
        EXPECT_EQ(hr, c.hr);
        // Each refused case, including the S_FALSE language cases, puts "cannot name a file" into
        // the component's name.
        if (c.hr != S_OK) {
            EXPECT_NE(nameOf(comp.get()).find("cannot name a file"), std::string::npos);
        }
        // Checked for every case, success included: neither Outside.xml's "leaked" property nor a
        // "reached" property turns up on the component.
        EXPECT_FALSE(property(comp.get(), "leaked"));
        EXPECT_FALSE(property(comp.get(), "reached"));
    }
}

// Name, category and type of an action are each checked on their own. "Common/Fine" with an empty
// category is refused although it would form the same path as the first case.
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
        // get_XML succeeds only for the accepted action; each refused one answers a failure.
        EXPECT_EQ(SUCCEEDED(a->get_XML(xml.put())), c.hr == S_OK);
    }
    // "PHP/../PHP" is refused even though it would lead back to PHP. The plain "PHP" below then
    // succeeds, which shows the refusal comes from the name and not from a missing file.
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
    // With debug mode set, get_XML is checked as well. It answers E_FAIL, and _parsingError
    // carries the same "cannot name a file" text, so the stored category ".." is refused on that
    // path too.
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
    // Each source is shaped like an XPath fragment: a union, a wildcard, and an always-true
    // predicate. None may find a list; each must give null with S_FALSE, so the name is matched as
    // literal text.
    for (const char* source : {"Align\"]/Item | /TypeLib/List[@name=\"Secret", "*", "x\" or \"1\"=\"1"}) {
        HRESULT listHr = E_UNEXPECTED;
        EXPECT_FALSE(list(q.get(), source, &listHr)) << source;
        EXPECT_EQ(listHr, S_FALSE) << source;
    }
    // A name with a double quote finds its list.
    EXPECT_EQ(names(list(q.get(), "Say \"Hi\"").get()), (Strings{"quoted"}));
    // The compatibility list is still answered with S_OK, and it holds no items.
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
    // Lookup by name gives null as well, not just absence from the listing.
    EXPECT_FALSE(collection(tree.get(), "Children"));
}

TEST_F(CyclicCollections, CycleThroughAnotherFileStops)
{
    HRESULT hr = E_UNEXPECTED;
    auto a = component("A", "PHP", &hr);
    ASSERT_EQ(hr, S_OK);
    ComPtr<ISchemaCollection> bs = collection(a.get(), "Bs");
    ASSERT_TRUE(bs);
    // Both the collection and its object are checked. Each shows only B's own property and
    // "Leaves", because B's "As" would return to A, which is already being read.
    for (ISchemaObject* b :
         {static_cast<ISchemaObject*>(bs.get()), static_cast<ISchemaObject*>(objectOf(bs.get()).get())}) {
        EXPECT_EQ(names(propertiesOf(b).get()), (Strings{"b"}));
        EXPECT_EQ(names(collectionsOf(b).get()), (Strings{"Leaves"}));  // "As" leads back to A
    }
}

TEST_F(CyclicCollections, DeepChainsStopAtTheNestingLimit)
{
    // D0 -> D1 -> ... -> D40, each a distinct file.
    const int depth = 40;
    // D0 to D39 are Containers whose "Next" names the following file, and D40 ends the chain. That
    // allows 40 hops in all.
    for (int i = 0; i < depth; ++i)
        write("D" + std::to_string(i) + ".xml", definition("name=\"D" + std::to_string(i) + "\" type=\"Container\"",
                                                           "<Collections><Collection name=\"Next\" object=\"D" +
                                                               std::to_string(i + 1) + "\"/></Collections>"));
    write("D40.xml", definition("name=\"D40\""));
    // An empty code template part is written so the read answers S_OK rather than S_FALSE.
    write("CodeTemplates/PHP/D0PHP.xml", "<CodeTemplate/>");
    HRESULT hr = E_UNEXPECTED;
    auto d = component("D0", "PHP", &hr);
    ASSERT_EQ(hr, S_OK);
    size_t levels = 0;
    ComPtr<ISchemaObject> at = d.get();
    // Counts "Next" hops until collection answers null. The expected count ties the stop to
    // kMaxNesting rather than to the 40 hops the files allow.
    while (ComPtr<ISchemaCollection> next = collection(at.get(), "Next")) {
        ++levels;
        at = next.get();
    }
    EXPECT_EQ(levels, zv::schema::ReadContext::kMaxNesting - 1);
}

// Definitions nested deeper than anyone writes them: each is built once per
// read, so these finish at once (built twice per level, they never would).
class DeepNesting : public SchemaFolder {
protected:
    // The collection "Next" followed `levels` times from `from`; null when the chain ends earlier.
    static ComPtr<ISchemaObject> follow(ISchemaObject* from, int levels, bool throughObjects)
    {
        ComPtr<ISchemaObject> at = from;
        // The walk stops early if at becomes null. throughObjects chooses between stepping onto
        // each collection's object and onto the collection itself.
        for (int i = 0; i < levels && at; ++i) {
            ComPtr<ISchemaCollection> next = collection(at.get(), "Next");
            if (!next) return nullptr;
            at = throughObjects ? ComPtr<ISchemaObject>(objectOf(next.get()).get()) : ComPtr<ISchemaObject>(next.get());
        }
        return at;
    }
};

TEST_F(DeepNesting, InlineCollectionsAndPartsAreReadOnce)
{
    const int depth = 40;
    std::string body = "<Properties><Property name=\"leaf\" caption=\"Leaf\"/></Properties>";
    std::string part = "<Properties><Property name=\"leaf\" caption=\"Merged\"/></Properties>";
    // The body is built inside out. Each pass wraps the previous body as "Next" and adds a sibling
    // "Twin", so Deep holds p39 and one hop down holds p38. After 39 hops only p0 remains, and 40
    // hops reach "leaf". The part wraps 40 "Next" levels around a "leaf" captioned "Merged".
    for (int i = 0; i < depth; ++i) {
        body = "<Properties><Property name=\"p" + std::to_string(i) +
               "\"/></Properties><Collections>"
               "<Collection name=\"Next\" object=\"Level\">" +
               body +
               "</Collection><Collection name=\"Twin\" "
               "object=\"Level\"><Properties><Property name=\"t\"/></Properties></Collection>"
               "</Collections>";
        part = "<Collections><Collection name=\"Next\" object=\"Level\">" + part + "</Collection></Collections>";
    }
    write("Deep.xml", definition("name=\"Deep\" type=\"Container\"", body));
    write("CodeTemplates/PHP/DeepPHP.xml", "<CodeTemplate>" + part + "</CodeTemplate>");
    HRESULT hr = E_UNEXPECTED;
    auto deep = component("Deep", "PHP", &hr);
    ASSERT_EQ(hr, S_OK);
    for (bool throughObjects : {false, true}) {
        SCOPED_TRACE(throughObjects ? "objects" : "collections");
        ComPtr<ISchemaObject> bottom = follow(deep.get(), depth, throughObjects);
        ASSERT_TRUE(bottom);
        ComPtr<ISchemaProperty> leaf = property(bottom.get(), "leaf");
        ASSERT_TRUE(leaf);
        // The caption from the part reaches the bottom level along both paths, and the merged
        // property is marked language-dependent.
        EXPECT_EQ(text(leaf.get(), &ISchemaProperty::get_Caption), "Merged");
        EXPECT_TRUE(flag(leaf.get(), &ISchemaProperty::get_IsLanguageDependent));
        EXPECT_EQ(names(propertiesOf(follow(deep.get(), depth - 1, throughObjects).get()).get()), (Strings{"p0"}));
    }
}

TEST_F(DeepNesting, FilesNamedByManyCollectionsAreReadOnce)
{
    // F0 .. F10, each with four collections naming the next file.
    const int files = 11;
    // With four collections per file, F10 lies at the end of 4^10 = 1,048,576 distinct paths from
    // F0. The test finishes only if F1 to F10 are not re-read for each path.
    for (int i = 0; i < files; ++i) {
        std::string body = "<Properties><Property name=\"f" + std::to_string(i) + "\"/></Properties>";
        if (i + 1 < files) {
            body += "<Collections>";
            for (const char* c : {"Next", "Second", "Third", "Fourth"})
                body += std::string("<Collection name=\"") + c + "\" object=\"F" + std::to_string(i + 1) + "\"/>";
            body += "</Collections>";
        }
        write("F" + std::to_string(i) + ".xml",
              definition("name=\"F" + std::to_string(i) + "\" type=\"Container\"", body));
    }
    // The part names only F0's "Second" collection and gives its f1 property the caption
    // "Changed".
    write("CodeTemplates/PHP/F0PHP.xml",
          "<CodeTemplate><Collections><Collection name=\"Second\"><Properties><Property name=\"f1\" "
          "caption=\"Changed\"/></Properties></Collection></Collections></CodeTemplate>");
    HRESULT hr = E_UNEXPECTED;
    auto f0 = component("F0", "PHP", &hr);
    ASSERT_EQ(hr, S_OK);
    ComPtr<ISchemaObject> bottom = follow(f0.get(), files - 1, true);
    ASSERT_TRUE(bottom);
    // Ten hops through objects reach F10, which carries only its own property f10.
    EXPECT_EQ(nameOf(bottom.get()), "F" + std::to_string(files - 1));
    EXPECT_EQ(names(propertiesOf(bottom.get()).get()), (Strings{"f" + std::to_string(files - 1)}));
    // The part changes the file's definition under "Second" only.
    auto captionIn = [&](const char* name) {
        return text(property(collection(f0.get(), name).get(), "f1").get(), &ISchemaProperty::get_Caption);
    };
    EXPECT_EQ(captionIn("Second"), "Changed");
    // "Next" reads the same F1.xml as "Second", yet its caption stays empty, so the part's change
    // does not reach other collections built from that file.
    EXPECT_EQ(captionIn("Next"), "");
    EXPECT_EQ(
        text(property(objectOf(collection(f0.get(), "Second").get()).get(), "f1").get(), &ISchemaProperty::get_Caption),
        "Changed");
    // The part's "Second" merges into the existing collection: the four names keep their order and
    // none is added.
    EXPECT_EQ(names(collectionsOf(f0.get()).get()), (Strings{"Next", "Second", "Third", "Fourth"}));
}

TEST_F(DeepNesting, ASharedFileKeepsTheCycleRuleOfEachPlace)
{
    // A names B and C; B names C; C names B. Under A/B, C's "Bs" leads back to B
    // and is dropped; under A/C, it is read.
    write("A.xml", definition("name=\"A\" type=\"Container\"",
                              "<Collections><Collection name=\"Bs\" object=\"B\"/><Collection name=\"Cs\" "
                              "object=\"C\"/></Collections>"));
    write("B.xml", definition("name=\"B\"", "<Collections><Collection name=\"Cs\" object=\"C\"/></Collections>"));
    write("C.xml", definition("name=\"C\"", "<Collections><Collection name=\"Bs\" object=\"B\"/></Collections>"));
    HRESULT hr = E_UNEXPECTED;
    auto a = component("A", "PHP", &hr);
    // The C reached as A/Bs/Cs has no collections, because its "Bs" would lead back to the B above
    // it.
    ComPtr<ISchemaObject> cUnderB = collection(collection(a.get(), "Bs").get(), "Cs").get();
    ASSERT_TRUE(cUnderB);
    EXPECT_EQ(countOf(collectionsOf(cUnderB.get()).get()), 0);
    ComPtr<ISchemaObject> cUnderA = collection(a.get(), "Cs").get();
    ASSERT_TRUE(cUnderA);
    EXPECT_EQ(names(collectionsOf(cUnderA.get()).get()), (Strings{"Bs"}));
    // Under A/C/Bs, B's "Cs" leads back to the C above it, so that B has no collections either.
    EXPECT_EQ(countOf(collectionsOf(collection(cUnderA.get(), "Bs").get()).get()), 0);
}

TEST_F(DeepNesting, PipesNamedLikeDefinitionsAreNotWaitedOn)
{
    write("Holder.xml", definition("name=\"Holder\" type=\"Container\"",
                                   "<Properties><Property name=\"p\" listSource=\"Shared\"/></Properties>"
                                   "<Collections><Collection name=\"Items\" object=\"Item\"/></Collections>"));
    // IdlePipe places a pipe at each path a read of Holder or Pipe would open: a collection's
    // object, TypeLib.xml for the listSource, the code template part, and a whole definition.
    zv::test::IdlePipe item(components() / "Item.xml");
    zv::test::IdlePipe typelib(components() / "TypeLib.xml");
    zv::test::IdlePipe part(components() / "CodeTemplates/PHP/HolderPHP.xml");
    zv::test::IdlePipe pipeComponent(components() / "Pipe.xml");
    HRESULT hr = E_UNEXPECTED;
    auto holder = component("Holder", "PHP", &hr);
    // Holder still loads, but its Items collection is dropped because Item.xml is not a regular
    // file.
    EXPECT_EQ(hr, S_FALSE);  // read, without its part
    EXPECT_EQ(countOf(collectionsOf(holder.get()).get()), 0);
    auto pipe = component("Pipe", "PHP", &hr);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_NE(nameOf(pipe.get()).find("not a regular file"), std::string::npos);
    // None of the four pipes may report a blocked reader, so every one was passed over without
    // being opened for reading.
    for (const auto* p : {&item, &typelib, &part, &pipeComponent}) EXPECT_FALSE(p->readerBlocked()) << p->path();
}

TEST(ReadContextCache, OneFileIsParsedOncePerRead)
{
    zv::test::TempDir dir;
    dir.write("X.xml", "<X/>");
    zv::schema::ReadContext ctx({dir.path().string(), false});
    // Asking for "x.XML" after "X.xml" returns the same root node, so the two spellings share one
    // cached parse within this ReadContext.
    zv::schema::LoadResult first = ctx.load("X.xml", false);
    zv::schema::LoadResult second = ctx.load("x.XML", false);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first.root == second.root);  // the same node of one document
    // The second argument is part of what is cached: with true, the same file gives a different
    // root.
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
    // The "action-not-loaded" fixture holds an action whose XML fails to load. Loading it answers
    // E_FAIL and records a non-empty _parsingError.
    auto a = action("Broken", "Common", "Server", &hr);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_FALSE(text(a.get(), &ISchemaAction::get__parsingError).empty());
    ComPtr<IDispatch> xml;
    // get_XML answers E_FAIL and leaves the out pointer null instead of handing out a document.
    EXPECT_EQ(a->get_XML(xml.put()), E_FAIL);
    EXPECT_FALSE(xml);
}

}  // namespace

}  // namespace zv::schema::test
