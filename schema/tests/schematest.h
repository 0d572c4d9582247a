#pragma once
// Test support: a components folder of the test's own (the options store's
// paths/components points at it), objects created by ProgID, and readers for
// the schema's lists and values.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/zvschema.h"
#include "platform/com/comptr.h"
#include "platform/testsupport/testenv.h"
#include "platform/ui/scriptedui.h"

namespace zv::schema::test {

class SchemaFolder : public ::testing::Test {
protected:
    SchemaFolder();
    ~SchemaFolder() override;

    std::filesystem::path components() const { return dir.path() / "Components"; }
    // Writes a file of the components folder ("CodeTemplates/PHP/GridPHP.xml").
    void write(const std::string& relative, std::string_view content) const;
    // Copies schema/tests/fixtures/<name> into the components folder.
    void copyFixture(const std::string& name) const;
    void setDebugMode(const std::string& value) const;

    ComPtr<ISchemaComponent> component(const std::string& name, const std::string& lang, HRESULT* hr = nullptr);
    ComPtr<ISchemaAction> action(const std::string& name, const std::string& cat, const std::string& type,
                                 HRESULT* hr = nullptr);
    ComPtr<ISchemaTemplate> codeTemplate(const std::string& name, const std::string& lang, HRESULT* hr = nullptr);

    zv::test::PrivateHives hives;
    zv::test::TempDir dir;
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
};

// A definition file: <Component name="..." attrs>body</Component>.
std::string definition(const std::string& rootAttributes, const std::string& body = "");

std::string nameOf(IDispatch* schemaObject);
std::string captionOf(IDispatch* schemaObject);
// The Name of every item (or the text of string items), in order.
std::vector<std::string> names(ISchemaElements* list);
std::vector<std::string> values(ISchemaElements* list);  // ISchemaElement::Value of every item
LONG countOf(ISchemaElements* list);

ComPtr<ISchemaProperty> property(ISchemaObject* definition, const std::string& name);
ComPtr<ISchemaElements> list(ISchemaObject* definition, const std::string& name, HRESULT* hr = nullptr);
ComPtr<ISchemaCollection> collection(ISchemaObject* definition, const std::string& name);
ComPtr<ISchemaElements> propertiesOf(ISchemaObject* definition);
ComPtr<ISchemaElements> collectionsOf(ISchemaObject* definition);
ComPtr<ISchemaCollectionObject> objectOf(ISchemaCollection* collection);

template <class O, class I> std::string text(O* object, HRESULT (I::*getter)(Bstr*))
{
    Bstr b;
    EXPECT_EQ((static_cast<I*>(object)->*getter)(&b), S_OK);
    EXPECT_FALSE(b.isNull());
    return b.toUtf8();
}

template <class O, class I> bool flag(O* object, HRESULT (I::*getter)(VARIANT_BOOL*))
{
    VARIANT_BOOL b = VARIANT_BOOL(7);
    EXPECT_EQ((static_cast<I*>(object)->*getter)(&b), S_OK);
    EXPECT_TRUE(b == VARIANT_TRUE || b == VARIANT_FALSE);
    return b == VARIANT_TRUE;
}

template <class O, class I, class E> E value(O* object, HRESULT (I::*getter)(E*))
{
    E v{};
    EXPECT_EQ((static_cast<I*>(object)->*getter)(&v), S_OK);
    return v;
}

using Strings = std::vector<std::string>;

}  // namespace zv::schema::test
