/*
 * Builds the fake engine object graph that the database tests read through COM-style interfaces.
 * Components and project items are created with attribute maps and linked back to their project
 * and application. The application starts with a project, an empty database list, options and
 * translations; Model then links the project back to the application and seeds the translation
 * texts. Database definitions are appended in call order, so their 1-based List positions follow
 * load order. The project and the application hold pointers to each other, so ~Model clears the
 * project's link and the links of every item in the project's collections.
 */
#include "fakeengine.h"

#include <stdexcept>

#include "platform/testsupport/testenv.h"
#include "platform/xml/document.h"

namespace zv::database::test {

// The new item takes this component's own project and application links, which are null if this
// component has none. It goes at the end of the named collection, which collection() creates on
// first use and matches ignoring case. The returned reference stays valid while the collection's
// ComPtr holds the item.
Component& Component::add(const std::string& collectionName, Attributes attrs)
{
    auto item = Component::create();
    item->attributes = std::move(attrs);
    item->project = project;
    item->application = application;
    collection(collectionName).items.push_back(item);
    return *item;
}

Component& Project::addItem(const std::string& collectionName, Attributes attrs)
{
    auto item = Component::create();
    item->attributes = std::move(attrs);
    // The item points back at this project, which closes a reference cycle that only ~Model
    // breaks.
    item->project = ComPtr<Project>(this);
    item->application = application;
    collection(collectionName).items.push_back(item);
    return *item;
}

// All four members exist from the start, so get_Options and get_Translations answer S_OK. The
// project's link back to this application is set later by Model.
Application::Application()
    : project(Project::create()),
      databases(List::create()),
      options(Options::create()),
      translations(Translations::create())
{}

// Under the COM out-parameter rule the caller gets its own reference, hence the AddRef. pVal is
// not checked for null.
HRESULT Application::get_Project(IZVProject** pVal)
{
    *pVal = project.get();
    (*pVal)->AddRef();
    return S_OK;
}

// Definitions get no project or application, unlike items made by Model::component. List::get_Item
// finds them from 1 in the order this is called.
Component& Application::addDatabase(Attributes attrs)
{
    auto def = Component::create();
    def->attributes = std::move(attrs);
    databases->items.push_back(def);
    return *def;
}

Model::Model() : app(Application::create())
{
    // The back-link can only be set here, once create() has produced a ComPtr to the application.
    app->project->application = app;
    // Only these keys have texts. Translations::get_resourceString answers any other key with the
    // key itself.
    app->translations->texts = {
        {"Dialog_DS_CnStringIsBlank", "The connection string is empty."},
        {"Dialog_DS_InvalidProvider", "The provider is not registered."},
        {"Dialog_DS_InvalidCnName", "The project has no connection of that name."},
        {"Dialog_DS_SPInvalidDefValue", "Set the default value of the parameter: "},
    };
}

Model::~Model()
{
    // The project and the application point at each other: break the cycle.
    app->project->application.reset();
    // Both links of each item in each project collection are reset, so no cycle through these
    // items keeps the application alive.
    for (auto& [name, c] : app->project->collections)
        for (auto& item : c->items) item->application.reset(), item->project.reset();
}

// The component is placed in no collection. Its links let get_Project and get_Application succeed,
// and typeName defaults to "Grid".
ComPtr<Component> Model::component(Attributes attrs, const std::string& typeName)
{
    auto c = Component::create();
    c->attributes = std::move(attrs);
    c->typeName = typeName;
    c->project = app->project;
    c->application = app;
    return c;
}

// Four definitions in this order, at List positions 1 to 4. A key a definition lacks, such as a
// date delimiter for ANSI, reads as an empty Bstr with S_FALSE.
void Model::addStandardDatabases()
{
    app->addDatabase({{"name", "ANSI"},
                      {"fieldLeftDelim", "\""},
                      {"fieldRightDelim", "\""},
                      {"keyWords", "SELECT,FROM,ORDER,TABLE"}});
    app->addDatabase({{"name", "Brackets"},
                      {"fieldLeftDelim", "["},
                      {"fieldRightDelim", "]"},
                      {"dateLeftDelim", "#"},
                      {"dateRightDelim", "#"},
                      {"keyWords", "TOP,IDENTITY"}});
    app->addDatabase({{"name", "Quotes"},
                      {"fieldLeftDelim", "\""},
                      {"fieldRightDelim", "\""},
                      {"dateLeftDelim", "'"},
                      {"dateRightDelim", "'"},
                      {"keyWords", "LIMIT,USER"}});
    app->addDatabase({{"name", "Oracle"},
                      {"fieldLeftDelim", "\""},
                      {"fieldRightDelim", "\""},
                      {"joinSyntax", "WHERE"},
                      {"keyWords", "ROWNUM"}});
}

void Model::addShippedDatabases()
{
    // The path is resolved from the test source directory. A file that cannot be loaded throws
    // instead of leaving the database list empty.
    const auto file = zv::test::sourceDir() / "components" / "Databases" / "Databases.xml";
    std::shared_ptr<zv::xml::Document> doc = zv::xml::Document::load(file);
    if (!doc) throw std::runtime_error("cannot read " + file.string());
    for (const zv::xml::Node& database : doc->documentElement().children()) {
        // Only direct children of the root named Database count; every other element is skipped.
        if (database.name() != "Database") continue;
        Attributes attributes;
        // An XML attribute without a value becomes an empty string. Keys compare ignoring case, so
        // of two names that differ only in case, the later one wins.
        for (const zv::xml::Node& a : database.attributes()) attributes[a.name()] = a.value().value_or("");
        app->addDatabase(std::move(attributes));
    }
}

}  // namespace zv::database::test
