// The code languages of the components folder: List("Language").

#include "platform/com/classregistry.h"
#include "schematest.h"

namespace zv::schema::test {

namespace {

class Languages : public SchemaFolder {
protected:
    // Creates a component through the class registry by its ProgID. Initialize is not called, and
    // a failed create is reported as a test failure.
    ComPtr<ISchemaComponent> fresh()
    {
        ComPtr<ISchemaComponent> c;
        EXPECT_EQ(zv::createInstance("ZVSchema.SchemaComponent", &c), S_OK);
        return c;
    }
};

TEST_F(Languages, DescriptorsSortedByCaption)
{
    copyFixture("languages");
    ComPtr<ISchemaComponent> c = fresh();  // no Initialize needed
    HRESULT hr = E_UNEXPECTED;
    // The list is built from the code language descriptors under CodeTemplates. Names are the
    // descriptors' captions and values their names, and each item's Data is VT_EMPTY.
    ComPtr<ISchemaElements> langs = list(c.get(), "Language", &hr);
    ASSERT_EQ(hr, S_OK);
    // UTF-16 order, case-sensitive: upper case before lower case. Broken, hidden
    // and non-XML files and folders are passed over; an extension in any case counts.
    EXPECT_EQ(names(langs.get()), (Strings{"ASP (VBScript)", "PHP", "Perl", "asp (JScript)"}));
    EXPECT_EQ(values(langs.get()), (Strings{"VBS", "PHP", "Perl", "JS"}));
    Variant item;
    ASSERT_EQ(langs->get_Item(1, &item), S_OK);
    ComPtr<ISchemaElement> e;
    ASSERT_EQ(item.pdispVal()->QueryInterface(uuidof<ISchemaElement>(), e.putVoid()), S_OK);
    Variant data;
    EXPECT_EQ(e->get_Data(&data), S_OK);
    EXPECT_EQ(data.vt(), VT_EMPTY);

    // Built once, then answered from the list table.
    write("CodeTemplates/Added.xml", "<CodeLanguage name=\"Added\"/>");
    ComPtr<ISchemaElements> again = list(c.get(), "Language");
    EXPECT_TRUE(IsSameObject(again.get(), langs.get()));
    ComPtr<ISchemaElements> other = list(fresh().get(), "Language");
    EXPECT_EQ(countOf(other.get()), 5);
}

TEST_F(Languages, NameMatchesExactly)
{
    copyFixture("languages");
    HRESULT hr = E_UNEXPECTED;
    // The list name is matched case-sensitively, so "language" gives null with S_FALSE.
    EXPECT_FALSE(list(fresh().get(), "language", &hr));
    EXPECT_EQ(hr, S_FALSE);
}

TEST_F(Languages, EmptyFolderGivesAnEmptyList)
{
    // No fixture is copied here. The missing descriptors still give a non-null list with 0 items.
    ComPtr<ISchemaElements> langs = list(fresh().get(), "Language");
    ASSERT_TRUE(langs);
    EXPECT_EQ(countOf(langs.get()), 0);
}

TEST_F(Languages, DescriptorWithoutNameOrCaptionEndsTheCall)
{
    copyFixture("languages");
    // Broken files are passed over, but a descriptor with neither name nor caption makes the whole
    // call give null with S_FALSE.
    write("CodeTemplates/Anonymous.xml", "<CodeLanguage/>");
    ComPtr<ISchemaComponent> c = fresh();
    HRESULT hr = E_UNEXPECTED;
    EXPECT_FALSE(list(c.get(), "Language", &hr));
    EXPECT_EQ(hr, S_FALSE);
}

TEST_F(Languages, AnyDefinitionAnswersThem)
{
    copyFixture("languages");
    write("Actions/Server/Common/A.xml", "<Action name=\"A\"/>");
    write("Holder.xml", definition("name=\"Holder\"",
                                   "<Collections><Collection name=\"Inline\" object=\"I\">"
                                   "<Properties><Property name=\"p\"/></Properties>"
                                   "</Collection></Collections>"));
    auto a = action("A", "Common", "Server");
    // An action and an inline collection answer "Language" the same way a component does, with
    // four items.
    EXPECT_EQ(countOf(list(a.get(), "Language").get()), 4);
    auto holder = component("Holder", "PHP");
    ComPtr<ISchemaCollection> inlineCollection = collection(holder.get(), "Inline");
    ASSERT_TRUE(inlineCollection);
    EXPECT_EQ(countOf(list(inlineCollection.get(), "Language").get()), 4);
}

}  // namespace

}  // namespace zv::schema::test
