// The view's logic against the engine over the Demo project: which object the
// tabs show, the Data rows of real component definitions, validation and
// write-back, list sources (the database ones over the Demo's SQLite database),
// engine notifications, the Format tab over MarkupKit and the dialog editors.

#include "common/markupkit.h"
#include "common/zvlang.h"
#include "platform/com/classregistry.h"
#include "platform/com/comobject.h"
#include "platform/text/text.h"
#include "platform/testsupport/testenv.h"
#include "tagreference.h"
#include "viewfixture.h"

namespace zv::properties::test {

namespace {

// The text the translation service gives a key: what the window shows for it.
std::string text(IZVApplication* app, const char* key)
{
    ComPtr<IDispatch> d;
    app->get_Translations(d.put());
    Bstr value;
    d.as<IZVTranslations>()->get_resourceString(Bstr(key), &value);
    return value.toUtf8();
}

// A dialog runtime that answers as the test says and records what it was asked.
// Written by hand: the view calls it only through its vtable.
class FakeDialog final : public ITamsinHTMLDialog {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IDispatch && riid != uuidof<ITamsinHTMLDialog>()) return E_NOINTERFACE;
        *ppv = static_cast<ITamsinHTMLDialog*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG r = --refs_;
        if (r == 0) delete this;
        return r;
    }
    HRESULT GetTypeInfoCount(UINT* n) override { return n ? (*n = 0, S_OK) : E_POINTER; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, const char16_t* const*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, Variant*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    HRESULT ShowHTMLDialog(const Bstr& path, Variant* a1, Variant* a2, Variant*, Variant* out) override
    {
        paths.push_back(path.toUtf8());
        arg1 = a1 ? *a1 : Variant();
        arg2 = a2 ? a2->toUtf8() : std::string();
        if (onShow) onShow();
        if (!answer) {
            if (out) *out = Variant(Bstr::empty());
            return S_FALSE;
        }
        if (out) *out = Variant(*answer);
        return S_OK;
    }
    static ComPtr<FakeDialog> create() { return ComPtr<FakeDialog>(new FakeDialog); }

    std::vector<std::string> paths;
    Variant arg1;
    std::string arg2;
    std::optional<std::string> answer;
    std::function<void()> onShow;

private:
    ULONG refs_ = 0;
};

}  // namespace

TEST_F(PropertiesTest, InitialisationReadsCaptionsAndOptions)
{
    EXPECT_EQ(frame.captions,
              (std::vector<std::string>{text(app.get(), "PW_TABS_FORMAT"), text(app.get(), "PW_TABS_DATA"),
                                        text(app.get(), "PW_TABS_EVENTS")}));
    EXPECT_EQ(frame.captions[0], "Format");
    EXPECT_EQ(view->selectedTab(), tabFormat);
    EXPECT_EQ(view->splitterPos(), 100);
    EXPECT_NE(view->tagReference().find("TABLE"), nullptr);

    // The engine asks the view for its tab, and can set it.
    LONG tab = 0;
    ASSERT_EQ(window->SetActiveTab(3), S_OK);
    EXPECT_EQ(frame.shownTab, tabEvents);
    window->GetActiveTab(&tab);
    EXPECT_EQ(tab, 3);
    window->SetActiveTab(7);
    window->GetActiveTab(&tab);
    EXPECT_EQ(tab, 3);
    window->SetActiveTab(1);
    window->GetActiveTab(&tab);
    EXPECT_EQ(tab, 1);

    // Closing the view writes the tab and the splitter back; a new view reads them.
    window->SetActiveTab(2);
    view->setSplitterPos(140);
    view.reset();
    FakeFrame second;
    CPropertiesView again(second, format, data, actions, tree);
    again.initialize(app.get());
    EXPECT_EQ(again.selectedTab(), tabData);
    EXPECT_EQ(second.shownTab, tabData);
    EXPECT_EQ(again.splitterPos(), 140);
}

TEST_F(PropertiesTest, GridRowsFromItsDefinition)
{
    ComPtr<IZVComponent> grid = component("Products/List.zvp", "Products");
    show(grid.get());
    EXPECT_EQ(frame.shownTab, tabData);  // switchTab moved away from the Format tab
    EXPECT_TRUE(IsSameObject(view->shownObject(), grid.get()));
    EXPECT_EQ(frame.objectInfo, "Grid: Products");
    EXPECT_FALSE(data.boldTopLevel());
    EXPECT_EQ(data.children(-1).size(), data.rows().size());  // no group rows

    struct Expect {
        const char* name;
        int kind;
        const char* required;
        const char* datatype;
        const char* shown;
    } rows[] = {
        {"name", ckText, "T", "a", "Products"},
        {"connection", ckList, "T", "0", "DemoDB"},
        {"dataSource", ckEditListDialog, "T", "0", "products, categories"},
        {"recordsPerPage", ckText, "F", "n", "20"},
        {"navigator", ckList, "F", "0", ""},
        {"sortable", ckYesNo, "F", "0", "No"},
    };
    for (const Expect& e : rows) {
        int r = row(data, e.name);
        ASSERT_NE(r, -1) << e.name;
        EXPECT_EQ(data.cellKind(r), e.kind) << e.name;
        EXPECT_EQ(data.itemAttribute(r, "required"), e.required) << e.name;
        EXPECT_EQ(data.itemAttribute(r, "datatype"), e.datatype) << e.name;
        EXPECT_EQ(data.cellText(r), e.shown) << e.name;
        EXPECT_FALSE(data.itemHelp(r).empty()) << e.name;
    }
    // The data source opens the shipped data source dialog.
    EXPECT_EQ(data.itemAttribute(row(data, "dataSource"), "dialog"), "\\Dialogs\\DataSource\\DataSource.html");
    EXPECT_EQ(data.itemValue(row(data, "sortable")), "No");
    // From-list-only rows get their choices while the tab is filled; others when opened.
    int connection = row(data, "connection");
    EXPECT_TRUE(data.choicesLoaded(connection));
    EXPECT_EQ(data.choiceValues(connection), (std::vector<std::string>{"DemoDB"}));
    int navigator = row(data, "navigator");
    EXPECT_EQ(data.choiceValues(navigator).front(), "");  // not required: a leading empty choice
    view->loadChoicesNotice(navigator);
    view->loadChoicesNotice(navigator);
    EXPECT_EQ(data.choiceValues(navigator).size(), 5u);  // opened twice, still one empty choice
    data.setItemValue(navigator, "Full");
    EXPECT_EQ(data.cellText(navigator), "First, Previous, Next, Last");

    // Selecting the shown object again rebuilds nothing.
    int before = data.rows().front();
    data.setItemAttribute(before, "marker", "x");
    show(grid.get());
    EXPECT_EQ(data.itemAttribute(before, "marker"), "x");
}

TEST_F(PropertiesTest, RowsOfDemoComponents)
{
    struct Case {
        const char* page;
        const char* component;
        const char* info;
        const char* row;
        const char* value;
    } cases[] = {
        {"Products/Edit.zvp", "Product", "Record: Product", "connection", "DemoDB"},
        {"Products/Edit.zvp", "product_name", "Text Box: product_name", "name", "product_name"},
        {"Products/Edit.zvp", "Update", "Button: Update", "name", "Update"},
        {"Products/List.zvp", "EditLink", "Link: EditLink", "hrefSource", "Edit.php"},
        {"Customers/List.zvp", "email", "Label: email", "fieldSource", "email"},
    };
    for (const Case& c : cases) {
        ComPtr<IZVComponent> comp = component(c.page, c.component);
        show(comp.get());
        EXPECT_EQ(view->shownKind(), kindComponent) << c.component;
        EXPECT_EQ(frame.objectInfo, c.info);
        int r = row(data, c.row);
        ASSERT_NE(r, -1) << c.component << " " << c.row;
        EXPECT_EQ(data.itemValue(r), c.value) << c.component;
    }

    // A member of a collection is shown as one: its rows come from the collection's object definition.
    ComPtr<IZVComponent> grid = component("Products/List.zvp", "Products");
    ComPtr<IZVCollection> fields;
    grid->get_Collection(Bstr("Fields"), fields.put());
    Variant first;
    ASSERT_EQ(fields->get_Item(Variant(int32_t(1)), &first), S_OK);
    show(first.pdispVal());
    EXPECT_EQ(view->shownKind(), kindCollection);
    int field = row(data, "fieldName");
    ASSERT_NE(field, -1);
    EXPECT_EQ(data.itemValue(field), "product_id");

    // A connection of the project, as the explorer shows it: its rows come from its own definition.
    ComPtr<IZVCollection> connections;
    project->get_Collection(Bstr("Connections"), connections.put());
    Variant demoDb;
    ASSERT_EQ(connections->get_Item(Variant("DemoDB"), &demoDb), S_OK);
    show(demoDb.pdispVal());
    int name = row(data, "name");
    ASSERT_NE(name, -1);
    EXPECT_EQ(data.itemValue(name), "DemoDB");
    int source = row(data, "connectionString");
    ASSERT_NE(source, -1);
    EXPECT_NE(data.itemValue(source).find("Driver=SQLite3"), std::string::npos) << data.itemValue(source);
}

TEST_F(PropertiesTest, LanguageGroupsOfAPage)
{
    // A page's definition gets language-dependent properties from the code language's template.
    ComPtr<IZVPage> home = page("Default.zvp");
    show(home.get());
    EXPECT_EQ(view->shownKind(), kindComponent);
    std::vector<int> top = data.children(-1);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(data.itemText(top[0]), text(app.get(), "PW_GENERAL_TITLE"));
    EXPECT_EQ(data.itemText(top[1]), "PHP");
    EXPECT_TRUE(data.boldTopLevel());
    int session = row(data, "sessionStart");
    ASSERT_NE(session, -1);
    EXPECT_EQ(data.parentOf(session), top[1]);
    EXPECT_EQ(data.parentOf(row(data, "name")), top[0]);
    EXPECT_EQ(data.itemValue(row(data, "name")), "Default");  // the page's name, from its file
    EXPECT_EQ(data.itemValue(session), "No");                 // a check row without a value
}

TEST_F(PropertiesTest, ProjectAndFilteredLists)
{
    show(project.get());
    EXPECT_EQ(view->shownKind(), kindProject);
    int language = row(data, "language");
    ASSERT_NE(language, -1);
    EXPECT_EQ(data.itemValue(language), "PHP");
    EXPECT_NE(data.choiceValues(language).size(), 0u);
    view->loadChoicesNotice(row(data, "siteLanguage"));
    EXPECT_EQ(data.choiceValues(row(data, "siteLanguage")), (std::vector<std::string>{"", "en"}));

    // "format" depends on "dataType": only the formats of a Float, rebuilt at every opening.
    ComPtr<IZVComponent> price = component("Products/List.zvp", "price");
    show(price.get());
    int fmt = row(data, "format");
    ASSERT_NE(fmt, -1);
    view->loadChoicesNotice(fmt);
    std::vector<std::string> floats = data.choiceValues(fmt);
    EXPECT_FALSE(floats.empty());
    EXPECT_FALSE(data.choicesLoaded(fmt));
    data.setItemValue(row(data, "dataType"), "Date");
    view->loadChoicesNotice(fmt);
    EXPECT_NE(data.choiceValues(fmt), floats);

    // Siblings include the shown label; the top-level list of the page never lists the grid itself.
    data.setItemAttribute(fmt, "source", "ZVSiblingsList");
    view->loadChoicesNotice(fmt);
    EXPECT_EQ(data.choiceValues(fmt).size(), 6u);  // a leading empty choice and the five labels
    ComPtr<IZVComponent> grid = component("Products/List.zvp", "Products");
    show(grid.get());
    ASSERT_TRUE(IsSameObject(view->shownObject(), grid.get()));
    int name = row(data, "dataSource");  // a required list row: no leading empty choice
    data.setItemAttribute(name, "source", "ZVTopLevelList");
    view->loadChoicesNotice(name);
    EXPECT_TRUE(data.choiceValues(name).empty());
    data.setItemAttribute(name, "source", "ZVChildrenList");
    view->loadChoicesNotice(name);
    EXPECT_EQ(data.choiceValues(name).size(), 5u);
    data.setItemAttribute(name, "source", "XPathQuery");
    data.setItemAttribute(name, "xpathquery", "Components/*");
    view->loadChoicesNotice(name);
    EXPECT_EQ(data.choiceValues(name).size(), 5u);
    EXPECT_TRUE(data.choicesLoaded(name));
    data.setItemAttribute(name, "source", "ZVParentsList");
    view->loadChoicesNotice(name);
    view->loadChoicesNotice(name);
    EXPECT_TRUE(data.choiceValues(name).empty());
    EXPECT_FALSE(data.choicesLoaded(name));
}

TEST_F(PropertiesTest, DebounceOfShowEvents)
{
    ComPtr<IZVComponent> a = component("Products/List.zvp", "product_name");
    ComPtr<IZVComponent> b = component("Products/List.zvp", "category_name");
    ComPtr<IZVComponent> c = component("Products/List.zvp", "price");
    show(a.get());
    EXPECT_TRUE(IsSameObject(view->shownObject(), a.get()));
    for (IZVComponent* next : {b.get(), c.get()}) {
        frame.now += 100;
        window->ShowProperties(1, Variant(static_cast<IDispatch*>(next)), 0);
    }
    EXPECT_TRUE(IsSameObject(view->shownObject(), a.get()));
    ASSERT_EQ(frame.timers.count(timerData), 1u);
    EXPECT_EQ(frame.timers[timerData], 500);
    frame.now += 500;
    view->onTimer(timerData);
    EXPECT_TRUE(IsSameObject(view->shownObject(), c.get()));
    EXPECT_EQ(frame.timers.count(timerData), 0u);

    // The tick count may wrap: the difference still counts.
    frame.now = 0xFFFFFF00u;
    window->ShowProperties(1, Variant(static_cast<IDispatch*>(a.get())), 0);
    frame.now = 0x00000400u;
    window->ShowProperties(1, Variant(static_cast<IDispatch*>(b.get())), 0);
    EXPECT_TRUE(IsSameObject(view->shownObject(), b.get()));

    // Something that is no engine object empties the tabs.
    show(nullptr);
    EXPECT_EQ(view->shownObject(), nullptr);
    EXPECT_TRUE(data.rows().empty());
}

TEST_F(PropertiesTest, ValidationMessages)
{
    ComPtr<IZVComponent> grid = component("Products/List.zvp", "Products");
    show(grid.get());
    struct Case {
        const char* row;
        const char* pending;
        bool accepted;
        const char* box;
        const char* stored;
    } cases[] = {
        {"name", "   ", false, "PW_VALIDATION_REQUIRED", nullptr},
        {"name", "9lives", false, "PW_VALIDATION_NAME", nullptr},
        {"name", "  Grid2 ", true, nullptr, "Grid2"},
        {"recordsPerPage", "1.5", false, "PW_VALIDATION_NUMBER", nullptr},
        {"recordsPerPage", "  ", true, nullptr, "  "},
        {"connection", "demodb", true, nullptr, "demodb"},
        {"connection", "Nowhere", false, "PW_VALIDATION_LIST", nullptr},
    };
    for (const Case& c : cases) {
        int r = row(data, c.row);
        data.setItemAttribute(r, kPendingKey, c.pending);
        size_t boxes = ui.calls().size();
        EXPECT_EQ(view->validate(data, r), c.accepted) << c.pending;
        if (c.box) {
            ASSERT_EQ(ui.calls().size(), boxes + 1) << c.pending;
            EXPECT_EQ(ui.calls().back().text, text(app.get(), c.box));
            EXPECT_EQ(ui.calls().back().caption, text(app.get(), "PW_VALIDATION_TITLE"));
        } else {
            EXPECT_EQ(ui.calls().size(), boxes) << c.pending;
            EXPECT_EQ(data.itemAttribute(r, kPendingKey), c.stored);
        }
    }
}

TEST_F(PropertiesTest, WriteBackAndNotifications)
{
    ComPtr<IZVComponent> grid = component("Products/List.zvp", "Products");
    show(grid.get());
    int order = row(data, "orderBy");
    data.setItemValue(order, "price");
    view->valueChanged(data, order);
    EXPECT_EQ(attribute(grid.get(), "orderBy"), "price");

    // A change made elsewhere reaches the rows through the engine's notification.
    grid->put_Attribute(Bstr("orderBy"), Bstr("product_name DESC"));
    EXPECT_EQ(data.itemValue(order), "product_name DESC");

    // A name the engine refuses: its error box, and the row shows the old name again.
    int name = row(data, "name");
    data.setItemValue(name, "price");  // another component of the page has it
    size_t boxes = ui.calls().size();
    view->valueChanged(data, name);
    EXPECT_EQ(ui.calls().size(), boxes + 1);
    EXPECT_EQ(data.itemValue(name), "Products");
    data.setItemValue(name, "Catalogue");
    view->valueChanged(data, name);
    EXPECT_EQ(attribute(grid.get(), "name"), "Catalogue");
    EXPECT_EQ(frame.objectInfo, "Grid: Catalogue");

    // A change of the connection drops the data-source list; the field lists too.
    int ds = row(data, "dataSource");
    view->loadChoicesNotice(ds);
    EXPECT_TRUE(data.choicesLoaded(ds));
    view->valueChanged(data, row(data, "connection"));
    EXPECT_FALSE(data.choicesLoaded(ds));

    // The project's language goes through IZVProject::Language.
    show(project.get());
    int language = row(data, "language");
    data.setItemValue(language, "VBS");
    view->valueChanged(data, language);
    Bstr now;
    project->get_Language(&now);
    EXPECT_EQ(now.toUtf8(), "VBS");

    // An object deleted in the engine leaves the tabs empty.
    ComPtr<IZVComponent> label = component("Products/List.zvp", "in_stock");
    show(label.get());
    ASSERT_FALSE(data.rows().empty());
    ASSERT_EQ(label->Delete(), S_OK) << lastError();
    EXPECT_EQ(view->shownObject(), nullptr);
    EXPECT_TRUE(data.rows().empty());
    EXPECT_TRUE(tree.children(0).empty());
}

// The engine changes a component's type (Label to Link): the object stays, and its Data and Events
// tabs are built again from the new definition.
TEST_F(PropertiesTest, ARedefinedComponentIsShownAgainAsWhatItIsNow)
{
    ComPtr<IZVComponent> field = component("Products/List.zvp", "in_stock");
    show(field.get());
    ASSERT_EQ(row(data, "hrefType"), -1);
    ASSERT_NE(row(data, "htmlEncode"), -1);
    ASSERT_EQ(frame.objectInfo, "Label: in_stock");
    ASSERT_EQ(field->ChangeType(Bstr("Link")), S_OK) << lastError();
    EXPECT_TRUE(IsSameObject(view->shownObject(), field.get()));
    EXPECT_NE(row(data, "hrefType"), -1);
    EXPECT_EQ(row(data, "htmlEncode"), -1);
    EXPECT_EQ(data.itemValue(row(data, "name")), "in_stock");
    EXPECT_EQ(frame.objectInfo, "Link: in_stock");
    // Another object's change of type leaves the shown one alone.
    ComPtr<IZVComponent> other = component("Products/List.zvp", "EditLink");
    ASSERT_TRUE(other);
    const std::vector<int> rows = data.rows();
    ASSERT_EQ(other->ChangeType(Bstr("Label")), S_OK) << lastError();
    EXPECT_EQ(data.rows(), rows);
}

TEST_F(PropertiesTest, ClosedProjectEmptiesEveryTab)
{
    ComPtr<IZVComponent> grid = component("Products/List.zvp", "Products");
    show(grid.get());
    frame.now += 1000;
    ASSERT_EQ(project->Close(), S_OK);
    EXPECT_EQ(view->shownObject(), nullptr);
    EXPECT_TRUE(data.rows().empty());
    EXPECT_TRUE(format.rows().empty());
}

TEST_F(PropertiesTest, DatabaseLists)
{
    ComPtr<IZVComponent> grid = component("Products/List.zvp", "Products");
    show(grid.get());
    int ds = row(data, "dataSource");
    view->loadChoicesNotice(ds);
    std::vector<std::string> tables = data.choiceValues(ds);
    EXPECT_NE(std::find(tables.begin(), tables.end(), "products"), tables.end());
    EXPECT_NE(std::find(tables.begin(), tables.end(), "categories"), tables.end());

    // A label has no data source of its own: the grid's tables give its fields.
    ComPtr<IZVComponent> label = component("Products/List.zvp", "product_name");
    show(label.get());
    int field = row(data, "fieldSource");
    ASSERT_NE(field, -1);
    view->loadChoicesNotice(field);
    std::vector<std::string> fields = data.choiceValues(field);
    EXPECT_NE(std::find(fields.begin(), fields.end(), "product_name"), fields.end());
    EXPECT_NE(std::find(fields.begin(), fields.end(), "category_name"), fields.end());
    EXPECT_TRUE(data.choicesLoaded(field));

    // Closing every connection drops the field lists only.
    ComPtr<IDispatch> connections;
    project->get_Connections(connections.put());
    ComPtr<IConnections> c;
    if (connections) connections->QueryInterface(uuidof<IConnections>(), c.putVoid());
    ASSERT_TRUE(c);
    ASSERT_EQ(c->CloseAll(), S_OK);
    EXPECT_FALSE(data.choicesLoaded(field));

    // A connection that cannot open leaves an empty, loaded list and is removed.
    ComPtr<IZVCollection> items;
    project->get_Collection(Bstr("Connections"), items.put());
    Variant first;
    items->get_Item(Variant(int32_t(1)), &first);
    ComPtr<IZVObject> connection;
    first.pdispVal()->QueryInterface(uuidof<IZVObject>(), connection.putVoid());
    connection->put_Attribute(Bstr("connectionString"), Bstr("Driver=NoSuchDriver;Database=x"));
    show(grid.get());
    ds = row(data, "dataSource");
    view->loadChoicesNotice(ds);
    EXPECT_EQ(data.choiceValues(ds), (std::vector<std::string>{}));
    EXPECT_TRUE(data.choicesLoaded(ds));
    LONG open = -1;
    c->get_Count(&open);
    EXPECT_EQ(open, 0);
}

// Another program holds the Demo database's write lock while the Data Source and field lists
// are read: the listing gives up after its time-out and says so with the database's text, and
// the lists are read again the next time they open, once the lock is gone.
TEST_F(PropertiesTest, AListingThatGaveUpSaysSoAndIsReadAgain)
{
    ComPtr<IZVComponent> grid = component("Products/List.zvp", "Products");
    ComPtr<IZVComponent> label = component("Products/List.zvp", "product_name");
    // The label's field list reads the grid's table through a connection that has not listed yet.
    struct Case {
        const char* name;
        IZVComponent* shown;
        const char* row;
        const char* expected;
    } cases[] = {{"data source", grid.get(), "dataSource", "products"},
                 {"fields", label.get(), "fieldSource", "product_name"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IDispatch> dbs;
        project->get_Connections(dbs.put());
        ComPtr<IConnections> connections;
        ASSERT_TRUE(dbs && SUCCEEDED(dbs->QueryInterface(uuidof<IConnections>(), connections.putVoid())));
        // Each case lists afresh, on a connection the IDE opened before the lock was taken.
        ASSERT_EQ(connections->CloseAll(), S_OK);
        ComPtr<IConnection> open;
        ASSERT_EQ(connections->Open(grid.get(), open.put()), S_OK);
        ASSERT_EQ(open->Open(), S_OK);
        ui.clear();

        SqliteWriteLock lock(folder / "demo.db");
        ASSERT_TRUE(lock.held());

        show(c.shown);
        int at = row(data, c.row);
        ASSERT_NE(at, -1);
        view->loadChoicesNotice(at);
        EXPECT_TRUE(data.choiceValues(at).empty());
        EXPECT_FALSE(data.choicesLoaded(at));
        auto calls = ui.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_NE(calls[0].text.find("locked"), std::string::npos) << calls[0].text;

        lock.release();
        view->loadChoicesNotice(at);
        std::vector<std::string> listed = data.choiceValues(at);
        EXPECT_NE(std::find(listed.begin(), listed.end(), c.expected), listed.end());
        EXPECT_TRUE(data.choicesLoaded(at));
        EXPECT_EQ(ui.calls().size(), 1u);
    }
}

TEST_F(PropertiesTest, FormatTabOverMarkupKit)
{
    ComPtr<IHTMLSourceHelper> helper;
    ASSERT_EQ(zv::createInstance("MarkupKit.HTMLSourceHelper", &helper), S_OK);
    const std::string html = "<p>x</p><input name=\"q\" type=\"checkbox\" value=\"1\"><p>y</p>";
    ASSERT_EQ(helper->Initialize(Bstr(html), LONG(html.find("<input") + 3)), S_OK);
    window->SetActiveTab(2);
    show(helper.get(), 2);
    EXPECT_EQ(frame.formatInfo, "<INPUT>");
    EXPECT_EQ(view->selectedTab(), tabFormat);  // switchTab brought the Format tab forward
    const std::vector<std::string>& names = view->formatRowNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "checked"), names.end());
    int nameRow = -1, checked = -1, onclick = -1;
    for (int r : format.rows()) {
        if (format.itemText(r) == "name") nameRow = r;
        if (format.itemText(r) == "checked") checked = r;
        if (format.itemText(r) == "onclick") onclick = r;
    }
    ASSERT_NE(nameRow, -1);
    EXPECT_EQ(format.itemValue(nameRow), "q");

    format.setItemValue(nameRow, "search");
    view->valueChanged(format, nameRow);
    format.setItemValue(checked, "true");
    view->valueChanged(format, checked);
    format.setItemValue(onclick, "go()");
    view->valueChanged(format, onclick);
    Bstr text;
    helper->getText(&text);
    EXPECT_NE(text.toUtf8().find("name=\"search\""), std::string::npos) << text.toUtf8();
    EXPECT_NE(text.toUtf8().find("checked"), std::string::npos) << text.toUtf8();
    EXPECT_EQ(text.toUtf8().find("checked=\"true\""), std::string::npos) << text.toUtf8();
    EXPECT_NE(text.toUtf8().find("onclick=\"go()\""), std::string::npos) << text.toUtf8();

    // Without a type attribute an input is a text box.
    ComPtr<IHTMLSourceHelper> plain;
    zv::createInstance("MarkupKit.HTMLSourceHelper", &plain);
    plain->Initialize(Bstr("<input name=\"a\">"), 2);
    show(plain.get(), 2);
    EXPECT_EQ(frame.formatInfo, "<INPUT>");
    EXPECT_NE(std::find(view->formatRowNames().begin(), view->formatRowNames().end(), "maxlength"),
              view->formatRowNames().end());
    show(nullptr, 2);
    EXPECT_TRUE(format.rows().empty());

    // Nothing to list, asked for right after an element (its page was closed): the element leaves the tab at once, so
    // that no edit goes to it meanwhile.
    show(plain.get(), 2);
    ASSERT_EQ(window->ShowProperties(2, Variant(), 0), S_OK);
    EXPECT_TRUE(format.rows().empty());
    EXPECT_EQ(frame.formatInfo, "");
}

// A helper over the text of a page whose reading of its element lets other work run, as the design sheet's helper
// does while it waits for the page.
class HelperThatWaits : public ComObject<HelperThatWaits, IHTMLHelperBase> {
public:
    explicit HelperThatWaits(IHTMLHelperBase* inner) : inner_(inner) {}
    HRESULT getTag(IHTMLTag** ppTag) override { return inner_->getTag(ppTag); }
    HRESULT setTag() override
    {
        if (meanwhile) std::exchange(meanwhile, nullptr)();
        return inner_->setTag();
    }
    HRESULT parse() override
    {
        if (meanwhile) std::exchange(meanwhile, nullptr)();
        return inner_->parse();
    }
    HRESULT get_mode(LONG* pVal) override { return inner_->get_mode(pVal); }
    HRESULT getComponent(IDispatch** ppComponent) override { return inner_->getComponent(ppComponent); }
    HRESULT deleteTag() override { return inner_->deleteTag(); }
    HRESULT get_selectedText(Bstr* pVal) override { return inner_->get_selectedText(pVal); }
    HRESULT put_selectedText(const Bstr& newVal) override { return inner_->put_selectedText(newVal); }
    HRESULT get_tagText(Bstr* pVal) override { return inner_->get_tagText(pVal); }
    HRESULT put_tagText(const Bstr& newVal) override { return inner_->put_tagText(newVal); }

    std::function<void()> meanwhile;

private:
    ComPtr<IHTMLHelperBase> inner_;
};

// The user picks another element while the Format tab reads the one before: the tab ends listing the one picked
// last, not the one whose reading finished last.
TEST_F(PropertiesTest, AnElementPickedWhileTheFormatTabReadsTheOneBeforeIsShownAfterIt)
{
    auto helperOn = [](const std::string& html, const char* at) {
        ComPtr<IHTMLSourceHelper> helper;
        EXPECT_EQ(zv::createInstance("MarkupKit.HTMLSourceHelper", &helper), S_OK);
        if (helper) helper->Initialize(Bstr(html), LONG(html.find(at) + 2));
        return helper;
    };
    ComPtr<IHTMLSourceHelper> cell = helperOn("<table><tr><th>x</th></tr></table>", "<th>");
    ComPtr<IHTMLSourceHelper> link = helperOn("<p><a href=\"x.php\">y</a></p>", "<a ");
    ASSERT_TRUE(cell && link);
    ComPtr<HelperThatWaits> reading = HelperThatWaits::create(cell.get());
    reading->meanwhile = [&] {
        frame.now += 1000;
        ASSERT_EQ(window->ShowProperties(2, Variant(static_cast<IDispatch*>(link.get())), 0), S_OK);
    };
    show(reading.get(), 2);
    if (frame.timers.count(timerFormat)) {
        frame.now += 1000;
        view->onTimer(timerFormat);
    }
    EXPECT_EQ(frame.formatInfo, "<A>");

    // The page is closed while a value typed in the tab is written into it (the write waits for the page too): the
    // value is written, and the tab lists nothing afterwards.
    ComPtr<HelperThatWaits> writing = HelperThatWaits::create(link.get());
    show(writing.get(), 2);
    int href = -1;
    for (int r : format.rows())
        if (format.itemText(r) == "href") href = r;
    ASSERT_NE(href, -1);
    writing->meanwhile = [&] { ASSERT_EQ(window->ShowProperties(2, Variant(), 0), S_OK); };
    format.setItemValue(href, "y.php");
    view->valueChanged(format, href);
    Bstr text;
    link->getText(&text);
    EXPECT_NE(text.toUtf8().find("href=\"y.php\""), std::string::npos) << text.toUtf8();
    EXPECT_EQ(frame.formatInfo, "");
}

TEST_F(PropertiesTest, FormatTabFlagsAreThereOrNot)
{
    // However the page wrote a flag, it shows ticked, ticking writes it bare and unticking takes it away.
    const char* const pages[] = {
        "<table><tr><th nowrap>x</th></tr></table>",
        "<table><tr><th nowrap=\"nowrap\">x</th></tr></table>",
        "<table><tr><th NOWRAP=\"\">x</th></tr></table>",
        "<input type=\"text\" disabled name=\"a\">",
        "<input type=\"checkbox\" CHECKED>",
    };
    for (const char* page : pages) {
        const std::string html = page;
        const std::string flag = html.find("<th") != std::string::npos        ? "nowrap"
                                 : html.find("disabled") != std::string::npos ? "disabled"
                                                                              : "checked";
        const size_t tagAt = std::min(html.find("<th"), html.find("<input")) + 2;
        ComPtr<IHTMLSourceHelper> helper;
        ASSERT_EQ(zv::createInstance("MarkupKit.HTMLSourceHelper", &helper), S_OK);
        ASSERT_EQ(helper->Initialize(Bstr(html), LONG(tagAt)), S_OK);
        show(helper.get(), 2);
        int row = -1;
        for (int r : format.rows())
            if (format.itemText(r) == flag) row = r;
        ASSERT_NE(row, -1) << page;
        EXPECT_EQ(format.itemValue(row), "true") << page;
        Bstr text;
        format.setItemValue(row, "true");
        view->valueChanged(format, row);
        helper->getText(&text);
        std::string lower = zv::text::toLower(text.toUtf8());
        EXPECT_NE(lower.find(flag), std::string::npos) << page << " -> " << text.toUtf8();
        EXPECT_EQ(lower.find(flag + "="), std::string::npos) << page << " -> " << text.toUtf8();
        format.setItemValue(row, "false");
        view->valueChanged(format, row);
        helper->getText(&text);
        lower = zv::text::toLower(text.toUtf8());
        EXPECT_EQ(lower.find(flag), std::string::npos) << page << " -> " << text.toUtf8();
    }
}

TEST_F(PropertiesTest, DialogEditors)
{
    ComPtr<FakeDialog> dialog = FakeDialog::create();
    view->setDialogFactory([&] { return ComPtr<ITamsinHTMLDialog>(dialog.get()); });
    ComPtr<IZVComponent> grid = component("Products/List.zvp", "Products");
    show(grid.get());
    int order = row(data, "orderBy");
    data.setItemAttribute(order, "dialog", "\\Dialogs\\Test\\Order.html");

    // The page writes into the object it gets; the rows show it afterwards, also after a cancel.
    dialog->onShow = [&] { grid->put_Attribute(Bstr("orderBy"), Bstr("by the page")); };
    view->buttonClick(data, order);
    ASSERT_EQ(dialog->paths.size(), 1u);
    EXPECT_NE(dialog->paths[0].find("Dialogs\\Test\\Order.html"), std::string::npos);
    EXPECT_EQ(dialog->arg2, "product_name");
    EXPECT_TRUE(IsSameObject(dialog->arg1.pdispVal(), grid.get()));
    EXPECT_EQ(data.itemValue(order), "by the page");

    // A row captioned "Connection String" hands the page the object's name. No shipped
    // definition captions a row so: the row is added as a definition would make it.
    ASSERT_NE(row(data, "name"), -1);
    const int cs = data.insertChildItem(-1, "Connection String", ckTextDialog);
    data.setItemAttribute(cs, "name", "connectionString");
    data.setItemAttribute(cs, "dialog", "\\Dialogs\\Test\\Cs.html");
    data.setItemValue(cs, "Driver=SQLite3;Database=demo.db");
    dialog->onShow = nullptr;
    view->buttonClick(data, cs);
    ASSERT_EQ(dialog->paths.size(), 2u);
    EXPECT_EQ(dialog->arg2, "Products");

    // The connection row takes the page's answer.
    show(grid.get());
    int connection = row(data, "connection");
    data.setItemAttribute(connection, "dialog", "\\Dialogs\\Test\\Cn.html");
    dialog->answer = "Other";
    view->buttonClick(data, connection);
    EXPECT_EQ(attribute(grid.get(), "connection"), "Other");
    EXPECT_EQ(data.cellText(connection), "Other");

    // A colour row of the Format tab opens the colour page with the project and the value.
    ComPtr<IHTMLSourceHelper> helper;
    ASSERT_EQ(zv::createInstance("MarkupKit.HTMLSourceHelper", &helper), S_OK);
    helper->Initialize(Bstr("<table bgcolor=\"red\"><tr><td>x</td></tr></table>"), 3);
    show(helper.get(), 2);
    int bg = -1;
    for (int r : format.rows())
        if (format.itemText(r) == "bgcolor") bg = r;
    ASSERT_NE(bg, -1);
    dialog->answer = "#00FF00";
    view->buttonClick(format, bg);
    EXPECT_NE(dialog->paths.back().find("Dialogs\\HTML\\Standard\\Color\\ColorDlg.html"), std::string::npos);
    EXPECT_EQ(dialog->arg2, "red");
    EXPECT_TRUE(IsSameObject(dialog->arg1.pdispVal(), project.get()));
    EXPECT_EQ(format.itemValue(bg), "#00FF00");
    dialog->answer = "";  // an empty answer leaves the row as it is
    view->buttonClick(format, bg);
    EXPECT_EQ(format.itemValue(bg), "#00FF00");
}

// The row rules as the window's own lists hold them.
TEST(RowList, ValueRules)
{
    PaneList list;
    int row = list.insertChildItem(-1, "Source", ckList);
    list.addChoice(row, "Tables", "T1");
    list.addChoice(row, "Views", "V1");
    list.setItemValue(row, "v1");
    EXPECT_EQ(list.cellText(row), "v1");  // without "fromlistonly" the text is kept
    list.setItemAttribute(row, "fromlistonly", "T");
    list.setItemValue(row, "v1");
    EXPECT_EQ(list.cellText(row), "Views");
    EXPECT_EQ(list.itemValue(row), "V1");

    struct Check {
        int kind;
        const char* in;
        const char* out;
    } checks[] = {{ckOnOff, "0", ""},
                  {ckOnOff, "x", "On"},
                  {ckYesNo, "Yes", "Yes"},
                  {ckYesNo, "yes", "No"},
                  {ckTrueFalseCheck, "true", "true"},
                  {ckTrueFalseCheck, "1", "false"}};
    for (const Check& c : checks) {
        int r = list.insertChildItem(-1, "c", c.kind);
        list.setItemValue(r, c.in);
        EXPECT_EQ(list.itemValue(r), c.out) << c.kind << c.in;
    }
    int tf = list.insertChildItem(-1, "tf", ckTrueFalseList);
    list.setItemCell(tf, ckTrueFalseList, "");
    EXPECT_EQ(list.choiceValues(tf), (std::vector<std::string>{"True", "False", ""}));
    EXPECT_EQ(list.findItemByName(""), -1);
}

TEST(TagReference, ShippedFileAndRows)
{
    TagReference ref;
    ASSERT_TRUE(ref.load(zv::test::sourceDir() / "components" / "Tags" / "Reference.xml"));
    for (const char* key : {"TABLE", "TD", "A", "IMG", "INPUT_TEXT", "INPUT_CHECKBOX", "FORM", "SELECT"})
        EXPECT_NE(ref.find(key), nullptr) << key;
    EXPECT_EQ(TagReference::keyFor("input", ""), "INPUT_TEXT");
    EXPECT_EQ(TagReference::keyFor("Input", "CheckBox"), "INPUT_CHECKBOX");
    EXPECT_EQ(TagReference::keyFor("td", "x"), "TD");

    PaneList list;
    std::vector<std::string> names;
    ref.buildRows(
        list, "TABLE", [](const char* k) { return std::string(k); }, names);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names.front(), "PW_HTML_PROPS");
    int bg = -1, align = -1;
    for (int r : list.rows()) {
        if (list.itemText(r) == "bgcolor") bg = r;
        if (list.itemText(r) == "align") align = r;
    }
    ASSERT_NE(bg, -1);
    EXPECT_EQ(list.cellKind(bg), ckTextDialogNotify);
    EXPECT_EQ(list.itemAttribute(bg, "dialog"), "color");
    EXPECT_FALSE(list.itemHelp(bg).empty());
    ASSERT_NE(align, -1);
    EXPECT_EQ(list.cellKind(align), ckEditList);
    EXPECT_EQ(list.choiceValues(align).front(), "left");
}

TEST(TagReference, SmallFixture)
{
    zv::test::TempDir temp;
    auto file = temp.write("Reference.xml", R"(<?xml version="1.0"?>
<Ref>
  <Tags>
    <Tag name="P"><Attributes>
      <Attribute name="align" type="Missing"><description>plain text is no help</description></Attribute>
      <Attribute name="flag" type="17"><description><![CDATA[<b>on</b>]]></description></Attribute>
    </Attributes><Events><Event name="onclick"/></Events></Tag>
    <Tag name="P"><Attributes><Attribute name="second" type="1"/></Attributes></Tag>
    <Tag name="span"><Attributes><Attribute name="x" type="1"/></Attributes></Tag>
  </Tags>
  <Enums/>
</Ref>)");
    TagReference ref;
    ASSERT_TRUE(ref.load(file));
    const TagEntry* p = ref.find("P");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->attributes.size(), 2u);  // the first of two entries wins
    EXPECT_EQ(p->attributes[0].description, "");
    EXPECT_EQ(p->attributes[1].description, "<b>on</b>");
    EXPECT_EQ(ref.find("SPAN"), nullptr);  // names are matched as written
    EXPECT_FALSE(ref.cellFor("Missing").present);
    EXPECT_EQ(ref.cellFor("17").kind, ckTrueFalseCheck);

    PaneList list;
    std::vector<std::string> names;
    ref.buildRows(
        list, "P", [](const char* k) { return std::string(k); }, names);
    EXPECT_EQ(names, (std::vector<std::string>{"PW_HTML_PROPS", "align", "flag", "PW_HTML_EVENTS", "onclick"}));
    int eventsGroup = list.children(-1).back();
    EXPECT_FALSE(list.expanded(eventsGroup));
    EXPECT_FALSE(ref.load(temp / "missing.xml"));
    EXPECT_TRUE(ref.empty());
}

}  // namespace zv::properties::test
