/*
 * Drives a three-tab property sheet (Format, Data, Events) for objects of a host application
 * reached through COM. initialize connects event sinks to the properties window, the project and
 * its connections, and each sink is guarded by a shared alive flag that shutdown clears before it
 * saves the active tab and splitter position into the options and drops every interface. Show
 * requests arrive through onShowProperties, which applies them at once or defers them through a
 * timer. applyData and applyFormat then pick what to show, and showObject clears the lists and
 * refills them. Edits come back through validate and valueChanged, which write into the shown
 * object, the selected action or the HTML tag, and then reload the rows.
 */
#include "propertiesview.h"

#include <filesystem>

#include "comhelp.h"
#include "propertydef.h"
#include "platform/com/classregistry.h"
#include "platform/paths/paths.h"
#include "platform/text/htmlrefs.h"
#include "platform/ui/messagebox.h"
#include "rowrules.h"

namespace zv::properties {

// Stores references to the frame, the three property lists and the events tree. events_ is handed
// references to shown_, app_ and ready_, so it always sees the view's current object, host and
// busy state, and it translates captions through tr.
CPropertiesView::CPropertiesView(IViewFrame& frame, PropertyList& format, PropertyList& data, PropertyList& actions,
                                 IEventsTree& tree)
    : frame_(frame),
      format_(format),
      data_(data),
      actions_(actions),
      tree_(tree),
      events_(frame, actions, tree, shown_, app_, ready_, [this](const char* key) { return tr(key); })
{
    // Both throttle clocks start at the current tick, so a show request arriving within 400 ticks
    // of construction is deferred through the timer rather than applied at once.
    lastFormat_ = lastData_ = frame_.tickCount();
    // showDialog calls this factory each time it opens a dialog; a null dialog makes showDialog
    // return false.
    dialogFactory_ = [] {
        ComPtr<ITamsinHTMLDialog> dialog;
        zv::createInstance("TamsinHTMLDialog.HTMLDialog2", &dialog);
        return dialog;
    };
}

// shutdown stops the sinks from reaching the view and saves the tab and splitter settings when app
// and options are still held.
CPropertiesView::~CPropertiesView() { shutdown(); }

// Falls back to the key itself when there is no translations object or the lookup fails, so an
// untranslated caption shows its key.
std::string CPropertiesView::tr(const char* key) const
{
    if (!translations_) return key;
    Bstr text;
    if (FAILED(translations_->get_resourceString(Bstr(key), &text))) return key;
    return u8(text);
}

// Returns an empty string when no options object is held or the lookup fails.
std::string CPropertiesView::componentsFolder() const
{
    Bstr folder;
    if (!options_ || FAILED(options_->get_item(Bstr("paths"), Bstr("components"), &folder))) return {};
    return u8(folder);
}

// Returns an empty string when no host is held or the host call fails.
std::string CPropertiesView::iconFile(long icon) const
{
    Bstr file;
    if (!app_ || FAILED(app_->get_IconFile(LONG(icon), &file))) return {};
    return u8(file);
}

// --- life ---------------------------------------------------------------------

void CPropertiesView::initialize(IZVApplication* app)
{
    if (!app || app_) return;  // a second SetZorvane is ignored: no host makes one
    app_ = app;
    app_->get_PropertiesWindow(window_.put());
    if (window_) {
        // Each sink lambda owns a copy of the shared alive flag, so it still holds the flag after
        // shutdown replaces the view's own. Callbacks arriving after shutdown read false and
        // return S_OK without touching the view.
        windowSink_.connect(window_.get(), uuidof<_IPropertiesWindowEvents>(),
                            [this, alive = alive_](DISPID id, std::vector<Variant>& args) {
                                using namespace zv::om::dispid;
                                if (!*alive) return S_OK;
                                // ShowProperties carries the kind, the object and a switch-tab
                                // flag. GetActiveTab answers through its first argument, which is
                                // written only when it is exactly a by-reference 32-bit integer.
                                if (id == ShowProperties && args.size() >= 3)
                                    onShowProperties(args[0].toInt(), args[1], args[2].toBool());
                                else if (id == SetActiveTab && !args.empty())
                                    onSetActiveTab(args[0].toInt());
                                else if (id == GetActiveTab && !args.empty() && args[0].isByRef() &&
                                         args[0].vt() == VARTYPE(VT_BYREF | VT_I4))
                                    *static_cast<int32_t*>(args[0].byRefPtr()) = onGetActiveTab();
                                return S_OK;
                            });
        // The project sink and the connections sink are set up only inside the window branch, so
        // without a properties window neither project nor connection events arrive.
        app_->get_Project(project_.put());
        if (project_) {
            projectSink_.connect(project_.get(), uuidof<_IZorvaneEvents>(),
                                 [this, alive = alive_](DISPID id, std::vector<Variant>& args) {
                                     using namespace zv::om::dispid;
                                     if (!*alive) return S_OK;
                                     // The second argument of ZVObjectChanged is converted and
                                     // passed along, but onObjectChanged does not use it.
                                     // ObjectStateChanged takes its state from the second
                                     // argument.
                                     if (id == ZVObjectChanged && args.size() >= 3)
                                         onObjectChanged(dispatchOf(args[0]).get(), dispatchOf(args[1]).get(),
                                                         args[2].toInt());
                                     else if (id == ObjectStateChanged && args.size() >= 2)
                                         onProjectStateChanged(args[1].toInt());
                                     return S_OK;
                                 });
            ComPtr<IDispatch> connections;
            project_->get_Connections(connections.put());
            // qi yields null when the dispatch is not an IConnections, and then no connections
            // sink is connected.
            connections_ = qi<IConnections>(connections.get());
            if (connections_)
                connectionsSink_.connect(connections_.get(), uuidof<_IConnectionsEvents>(),
                                         [this, alive = alive_](DISPID id, std::vector<Variant>&) {
                                             if (*alive && id == DISPID_OnCloseAll) onConnectionsClosed();
                                             return S_OK;
                                         });
        }
    }
    ComPtr<IDispatch> options;
    app_->get_Options(options.put());
    options_ = qi<IOptionsData>(options.get());
    // loadTagReference reads the components folder from options_, so it must run after options_ is
    // set just above.
    loadTagReference();
    ComPtr<IDispatch> translations;
    app_->get_Translations(translations.put());
    translations_ = qi<IZVTranslations>(translations.get());
    if (translations_) {
        // Set before the tab captions below are fetched through tr.
        translations_->put_returnEmpty(VARIANT_FALSE);
        frame_.setTabCaptions({tr("PW_TABS_FORMAT"), tr("PW_TABS_DATA"), tr("PW_TABS_EVENTS")});
        // Without a translations object, the captions and this initial Format selection are
        // skipped.
        selectedTab_ = tabFormat;
        frame_.selectTab(tabFormat);
    }
    if (options_) {
        Bstr tab, pos;
        options_->get_item(Bstr("properties"), Bstr("activetab"), &tab);
        // shutdown writes the tab index plus one. When tabFromOption yields no tab, the selection
        // made above stays.
        if (std::optional<int> t = tabFromOption(u8(tab))) {
            selectedTab_ = *t;
            frame_.selectTab(*t);
            showTab(*t);
        }
        options_->get_item(Bstr("properties"), Bstr("EventsSplitterPosition"), &pos);
        int p = leadingInt(u8(pos));
        // A parsed value of 0 counts as unset and becomes 100.
        splitterPos_ = p == 0 ? 100 : p;
        frame_.relayout();
    }
}

void CPropertiesView::shutdown()
{
    *alive_ = false;
    alive_ = std::make_shared<bool>(true);  // a later initialize gets sinks of its own
    // Sinks are disconnected before the interfaces they were connected to are released below.
    windowSink_.disconnect();
    connectionsSink_.disconnect();
    // The sink leaves the object it was connected to, not whatever the engine answers now.
    projectSink_.disconnect();
    if (app_ && options_) {
        // No selection (negative) is saved as tab 0, so -1 is written as "1", the same numbering
        // onGetActiveTab reports.
        int tab = selectedTab_ < 0 ? 0 : selectedTab_;
        options_->put_item(Bstr("properties"), Bstr("activetab"), Bstr(std::to_string(tab + 1)));
        options_->put_item(Bstr("properties"), Bstr("EventsSplitterPosition"), Bstr(std::to_string(splitterPos_)));
    }
    // Pending requests are dropped, so a timer firing after shutdown finds nothing to apply.
    pendingData_.reset();
    pendingFormat_.reset();
    shown_ = nullptr;
    tagHelper_ = nullptr;
    connections_ = nullptr;
    project_ = nullptr;
    window_ = nullptr;
    options_ = nullptr;
    translations_ = nullptr;
    app_ = nullptr;
}

void CPropertiesView::loadTagReference()
{
    // Cleared first, so a missing folder or file leaves an empty reference rather than the
    // previous one.
    tags_.clear();
    if (!options_) return;
    Bstr folder;
    if (FAILED(options_->get_item(Bstr("paths"), Bstr("components"), &folder)) || folder.isEmpty()) return;
    // When resolveInside yields no file, the reference stays empty.
    if (auto file = zv::paths::resolveInside(std::filesystem::path(u8(folder)), "Tags\\Reference.xml"))
        tags_.load(*file);
}

// --- tabs and the show-properties channels -------------------------------------

void CPropertiesView::selectTabAndShow(int index)
{
    // Unlike onTabChanged, which only calls showTab, this also moves the frame's tab selection to
    // the index.
    selectedTab_ = index;
    frame_.selectTab(index);
    showTab(index);
}

void CPropertiesView::showTab(int index)
{
    // Indices outside tabFormat..tabEvents are ignored and leave selectedTab_ unchanged.
    if (index < tabFormat || index > tabEvents) return;
    selectedTab_ = index;
    frame_.showTab(index);
    // Opening the Events tab with nothing selected in the tree selects its first root item, when
    // there is one.
    if (index == tabEvents && !tree_.selected()) {
        std::vector<TreeItem> roots = tree_.children(0);
        if (!roots.empty()) events_.selectEventItem(roots.front());
    }
}

void CPropertiesView::onTabChanged(int index) { showTab(index); }

void CPropertiesView::onSetActiveTab(LONG tab)
{
    // The host numbers tabs from 1, and 0 also means Format; any other value is ignored.
    if (tab == 0 || tab == 1)
        selectTabAndShow(tabFormat);
    else if (tab == 2)
        selectTabAndShow(tabData);
    else if (tab == 3)
        selectTabAndShow(tabEvents);
}

// Same one-based numbering as onSetActiveTab; no selection reports 0.
LONG CPropertiesView::onGetActiveTab() const { return selectedTab_ < 0 ? 0 : selectedTab_ + 1; }

// Kind 1 is a Data-tab object and kind 2 a Format-tab element; other kinds are ignored. A request
// is applied at once only when more than 400 ticks have passed since the last request of its kind
// and ready_ is set. Otherwise it replaces any pending one and restarts a 500-tick timer. For
// example, requests at 1000 and 1200 make the second one pending. At about 1700 onTimer re-enters
// here, 1700 - 1200 = 500 > 400, so it is applied if ready_ is set.
void CPropertiesView::onShowProperties(LONG kind, const Variant& object, bool switchTab)
{
    // The unsigned difference stays right when the tick counter wraps.
    uint32_t now = frame_.tickCount();
    if (kind == 1) {
        frame_.killTimer(timerData);
        ComPtr<IDispatch> d = dispatchOf(object);
        // Re-showing the object already shown is dropped, and lastData_ is not updated; the timer
        // killed above still cancels any pending request.
        if (d && shown_ && IsSameObject(d.get(), shown_.get())) return;
        if (uint32_t(now - lastData_) > 400 && ready_) {
            pendingData_.reset();
            applyData(object, switchTab);
        } else {
            // Only a dispatch is kept; any other variant becomes empty, which applyData shows as
            // no object.
            pendingData_ = Pending{d ? Variant(d.get()) : Variant(), switchTab};
            frame_.startTimer(timerData, 500);
        }
        lastData_ = now;
    } else if (kind == 2) {
        frame_.killTimer(timerFormat);
        ComPtr<IDispatch> d = dispatchOf(object);
        // Nothing to list is taken at once: the element listed until now (of a page closed or no longer shown)
        // must not stay open to edits meanwhile.
        if (!d || (uint32_t(now - lastFormat_) > 400 && ready_)) {
            pendingFormat_.reset();
            applyFormat(object, switchTab);
        } else {
            // d is never null here, because an empty request always takes the branch above.
            pendingFormat_ = Pending{d ? Variant(d.get()) : Variant(), switchTab};
            frame_.startTimer(timerFormat, 500);
        }
        lastFormat_ = now;
    }
}

void CPropertiesView::onTimer(int id)
{
    // Killed first, so each timer fires at most once per start.
    frame_.killTimer(id);
    if (id == timerData && pendingData_) {
        // Moved out and cleared before re-entering, because onShowProperties may store a new
        // pending request of the same kind.
        Pending p = std::move(*pendingData_);
        pendingData_.reset();
        onShowProperties(1, p.object, p.switchTab);
    } else if (id == timerFormat && pendingFormat_) {
        Pending p = std::move(*pendingFormat_);
        pendingFormat_.reset();
        onShowProperties(2, p.object, p.switchTab);
    }
}

void CPropertiesView::applyData(const Variant& object, bool switchTab)
{
    ComPtr<IDispatch> d = dispatchOf(object);
    ComPtr<IZVObject> obj = qi<IZVObject>(d.get());
    // Anything that is not an IZVObject empties the Data tab.
    if (!obj) {
        showObject(kindProject, nullptr);
        return;
    }
    // A switch moves from Format to Data only when Format is showing; a visible Events tab stays.
    if (switchTab && selectedTab_ == tabFormat) selectTabAndShow(tabData);
    ComPtr<IDispatch> schema;
    obj->get_Schema(schema.put());
    // An object without a schema is shown as a component only if it is a page. The page is looked
    // up again by its path in the project's pages, and a failed lookup empties the tab.
    if (!schema) {
        if (ComPtr<IZVPage> page = qi<IZVPage>(obj.get())) {
            Bstr path;
            page->get_Path(&path);
            ComPtr<IZVProject> project;
            ComPtr<IZVPages> pages;
            ComPtr<IZVPage> again;
            if (app_) app_->get_Project(project.put());
            if (project) project->get_Pages(pages.put());
            if (pages) pages->ItemByPath(path, again.put());
            showObject(kindComponent, again.get());
        } else {
            showObject(kindComponent, nullptr);
        }
        return;
    }
    if (ComPtr<ISchemaComponent> component = qi<ISchemaComponent>(schema.get())) {
        ComponentType type = zvComponentType_NotDefined;
        component->get_Type(&type);
        // Site becomes a project; types from Page to Simple become components; any other type
        // leaves the tab as it was.
        if (type == zvComponentType_Site) {
            ComPtr<IZVProject> project = qi<IZVProject>(obj.get());
            showObject(kindProject, project.get());
        } else if (type >= zvComponentType_Page && type <= zvComponentType_Simple) {
            ComPtr<IZVComponent> c = qi<IZVComponent>(obj.get());
            showObject(kindComponent, c.get());
        }
        return;
    }
    // Collection schemas show the object itself as a collection; any other schema changes nothing.
    if (qi<ISchemaCollection>(schema.get()) || qi<ISchemaCollectionObject>(schema.get()))
        showObject(kindCollection, obj.get());
}

void CPropertiesView::applyFormat(const Variant& object, bool switchTab)
{
    // A null or non-helper object empties the Format tab through showObject.
    if (switchTab && selectedTab_ != tabFormat) selectTabAndShow(tabFormat);
    ComPtr<IHTMLHelperBase> helper = qi<IHTMLHelperBase>(dispatchOf(object).get());
    showObject(kindFormat, helper.get());
}

void CPropertiesView::emptyFormatTab()
{
    // Also drops any deferred Format request, so it cannot refill the tab later.
    pendingFormat_.reset();
    frame_.setFormatInfo("");
    formatRowNames_.clear();
    format_.deleteAllItems();
}

void CPropertiesView::showObject(int kind, IDispatch* object)
{
    if (kind == kindFormat) {
        // An edit in progress is committed while the old element's rows still exist, before they
        // are deleted.
        format_.commitEdit();
        tagHelper_ = nullptr;
        ComPtr<IHTMLHelperBase> helper = qi<IHTMLHelperBase>(object);
        // The helper's parse waits for the page: an element asked for meanwhile is shown after this one, not
        // overwritten by it.
        FlagGuard busy(ready_, false);
        // ready_ stays false until this branch returns, so onShowProperties defers requests
        // arriving during the parse.
        emptyFormatTab();
        if (helper) {
            tagHelper_ = helper;
            ComPtr<IHTMLTag> tag;
            helper->parse();
            helper->getTag(tag.put());
            if (tag) fillFormatTab(tag.get());
        }
        format_.redraw();
        return;
    }
    // Everything tied to the previous object is cleared first: pending request, edits, rows,
    // events tree, buttons and header. shownKind_ is set even for a null object, and later writes
    // check it.
    pendingData_.reset();
    data_.commitEdit();
    actions_.commitEdit();
    shown_ = nullptr;
    data_.deleteAllItems();
    actions_.deleteAllItems();
    events_.clearTree();
    for (int cmd : {cmdAddAction, cmdDelete, cmdMoveUp, cmdMoveDown}) frame_.enableButton(cmd, false);
    frame_.setObjectInfo("", 0);
    shownKind_ = kind;
    // Only the three data kinds with a non-null object are filled; anything else leaves the Data
    // tab empty.
    if ((kind == kindProject || kind == kindComponent || kind == kindCollection) && object) {
        shown_ = qi<IDispatch>(object);
        fillDataTab(shown_.get());
    }
    data_.redraw();
}

// --- the Data tab ----------------------------------------------------------------

void CPropertiesView::setObjectInfoText()
{
    // Builds "Caption: Name" with the project's icon for the object, e.g. caption "Page" and name
    // "Home" give "Page: Home". The icon stays 0 when there is no project.
    ComPtr<IZVObject> obj = qi<IZVObject>(shown_.get());
    if (!obj) return;
    ComPtr<IDispatch> schema;
    obj->get_Schema(schema.put());
    Bstr caption, name;
    if (ComPtr<ISchemaObject> so = qi<ISchemaObject>(schema.get())) so->get_Caption(&caption);
    obj->get_Name(&name);
    LONG icon = 0;
    if (project_) project_->GetObjectIcon(obj.get(), &icon);
    frame_.setObjectInfo(u8(caption) + ": " + u8(name), icon);
}

void CPropertiesView::fillDataTab(IDispatch* object)
{
    // ready_ is false for the whole fill, so show requests arriving meanwhile are deferred and
    // onObjectChanged skips refilling the events tree.
    FlagGuard busy(ready_, false);
    ComPtr<IZVObject> obj = qi<IZVObject>(object);
    if (!obj) return;
    ComPtr<IDispatch> schemaDisp;
    obj->get_Schema(schemaDisp.put());
    ComPtr<ISchemaObject> schema = qi<ISchemaObject>(schemaDisp.get());
    if (!schema) return;
    ComPtr<ISchemaElements> properties;
    schema->get_Properties(properties.put());
    if (properties) {
        ComPtr<IZVProject> project;
        Bstr language;
        if (app_) app_->get_Project(project.put());
        if (project) project->get_Language(&language);
        LONG count = 0;
        properties->get_Count(&count);
        // A parent of -1 puts rows at top level, which is where they go when the schema has no
        // dependent properties.
        int general = -1, languageGroup = -1;
        VARIANT_BOOL dependent = VARIANT_FALSE;
        schema->get_HasDependentProps(&dependent);
        if (dependent) {
            general = data_.insertItem(tr("PW_GENERAL_TITLE"));
            ComPtr<ISchemaElements> languages;
            schema->get_List(Bstr("Language"), languages.put());
            if (languages) {
                data_.setBoldTopLevel(true);
                LONG n = 0;
                languages->get_Count(&n);
                // Schema collections are indexed from 1 to Count, and a failed item ends the loop.
                for (LONG i = 1; i <= n; ++i) {
                    Variant item;
                    if (FAILED(languages->get_Item(i, &item))) break;
                    ComPtr<ISchemaElement> e = qi<ISchemaElement>(dispatchOf(item).get());
                    if (!e) continue;
                    Bstr value, name;
                    e->get_Value(&value);
                    // Only the entry whose value equals the project's language gets a group row,
                    // and the first match wins. With no match, languageGroup stays -1 and
                    // language-dependent rows go to top level.
                    if (value.str() != language.str()) continue;
                    e->get_Name(&name);
                    languageGroup = data_.insertItem(u8(name));
                    break;
                }
            }
        } else {
            data_.setBoldTopLevel(false);
        }
        setObjectInfoText();
        for (LONG i = 1; i <= count; ++i) {
            Variant item;
            if (FAILED(properties->get_Item(i, &item))) break;
            std::optional<PropertyDef> p = PropertyDef::read(item);
            if (!p || !p->visible) continue;
            Bstr value;
            obj->get_Attribute(Bstr(p->name), &value);
            // Language-dependent properties go under the language group and all others under the
            // general group.
            int parent = !p->languageDependent ? general : languageGroup;
            int row = data_.insertChildItem(parent, p->caption, p->kind());
            p->setAttributes(data_, row);
            if (p->type == zvPropCheck) {
                // An unset check value shows as "No".
                data_.setItemValue(row, value.isNull() ? std::string("No") : u8(value));
            } else {
                if (p->fromListOnly) loadChoices(row, data_);
                data_.setItemValue(row, u8(value));
            }
            data_.setItemHelp(row, p->description);
        }
    }
    // The events tree is filled even when the schema has no properties list, but not when the
    // object has no schema.
    events_.fillEventsTree(obj.get());
    data_.redraw();
}

void CPropertiesView::loadChoicesNotice(int row)
{
    // Choices load only while a data kind is shown, into the Data list on the Data tab and into
    // the actions list otherwise.
    if (shownKind_ != kindProject && shownKind_ != kindComponent && shownKind_ != kindCollection) return;
    if (!qi<IZVObject>(shown_.get())) return;
    loadChoices(row, selectedTab_ == tabData ? data_ : actions_);
}

void CPropertiesView::loadChoices(int row, PropertyList& list)
{
    // Choices are rebuilt whole: an earlier, unfinished load must not leave its
    // entries (or a second leading empty choice) behind.
    list.setChoicesLoaded(row, false);
    // A row whose required attribute is "F" gets an empty first choice.
    if (list.itemAttribute(row, "required") == "F") list.addChoice(row, "", "");
    const std::string source = list.itemAttribute(row, "source");
    // CListSources handles named sources; when it reports true, the schema lookup below is
    // skipped.
    if (CListSources(app_.get(), shown_.get(), shownKind_).fill(source, row, list)) return;

    ComPtr<IZVObject> obj = qi<IZVObject>(shown_.get());
    if (!obj || source.empty()) return;
    ComPtr<IDispatch> schemaDisp;
    obj->get_Schema(schemaDisp.put());
    ComPtr<ISchemaElements> elements;
    if (ComPtr<ISchemaObject> schema = qi<ISchemaObject>(schemaDisp.get()))
        schema->get_List(Bstr(source), elements.put());
    // On the Events tab, a source missing from the object's schema is looked up in the schema of
    // the selected action, found by the action's caption and category and the event's type, which
    // defaults to "Server".
    if (!elements && selectedTab_ == tabEvents) {
        if (std::optional<SelectedActionInfo> sel = events_.selectedAction()) {
            Bstr name, category, type;
            sel->action->get_Caption(&name);
            sel->action->get_Category(&category);
            sel->event->get_Attribute(Bstr("type"), &type);
            if (type.isEmpty()) type = Bstr("Server");
            ComPtr<IZVProject> project;
            obj->get_Project(project.put());
            ComPtr<IDispatch> def;
            if (project) project->GetActionSchema(name, category, type, def.put());
            if (ComPtr<ISchemaObject> ds = qi<ISchemaObject>(def.get())) ds->get_List(Bstr(source), elements.put());
        }
    }
    std::optional<std::string> filterValue;
    const std::string depends = list.itemAttribute(row, "depends");
    const std::string filter = list.itemAttribute(row, "filter");
    // A depends row filters by the current value of the row it names; otherwise a fixed filter
    // attribute is used. Filtered rows stay marked as not loaded, so their choices are rebuilt on
    // the next load.
    if (!depends.empty()) {
        list.setChoicesLoaded(row, false);
        filterValue = list.itemValue(list.findItemByName(depends));
    } else if (!filter.empty()) {
        list.setChoicesLoaded(row, false);
        filterValue = filter;
    }
    if (elements) {
        LONG n = 0;
        elements->get_Count(&n);
        for (LONG i = 1; i <= n; ++i) {
            Variant item;
            if (FAILED(elements->get_Item(i, &item))) break;
            ComPtr<ISchemaElement> e = qi<ISchemaElement>(dispatchOf(item).get());
            if (!e) continue;
            if (filterValue) {
                Variant data;
                e->get_Data(&data);
                // With a filter, only elements whose data is a non-empty string equal to it are
                // added: filter "SQL" keeps data "SQL" and drops "XML" or a non-string.
                if (data.vt() != VT_BSTR || data.bstrVal().isEmpty() || data.toUtf8() != *filterValue) continue;
            }
            Bstr name, value;
            e->get_Name(&name);
            e->get_Value(&value);
            list.addChoice(row, u8(name), u8(value));
        }
    }
    if (!filterValue) list.setChoicesLoaded(row, true);
}

void CPropertiesView::onConnectionsClosed()
{
    // Data-field rows are marked unloaded, so their choices are rebuilt from the remaining
    // connections the next time they open.
    for (int r : data_.rows())
        if (data_.itemAttribute(r, "source") == "ZVDataField") data_.setChoicesLoaded(r, false);
}

// --- validation and write-back ------------------------------------------------------

bool CPropertiesView::validate(PropertyList& list, int row)
{
    // Lists other than the three sheets always pass.
    if (&list != &format_ && &list != &data_ && &list != &actions_) return true;
    ValidationInput in{list.itemAttribute(row, "required"), list.itemAttribute(row, "fromlistonly"),
                       list.itemAttribute(row, "datatype"), list.itemAttribute(row, kPendingKey),
                       list.choiceValues(row)};
    ValidationResult r = validateValue(in);
    if (!r.accepted) {
        // A rejected value shows the translated message and returns false; a stored form, when
        // given, replaces the pending value.
        MessageBox(GetActiveWindow(), tr(r.messageKey.c_str()), tr("PW_VALIDATION_TITLE"), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (r.stored) list.setItemAttribute(row, kPendingKey, *r.stored);
    return true;
}

void CPropertiesView::valueChanged(PropertyList& list, int row)
{
    // Routed by which list raised the change: Format to the tag, Data to the shown object, actions
    // to the selected action.
    if (&list == &format_)
        writeTagAttribute(row);
    else if (&list == &data_)
        writeDataValue(row);
    else if (&list == &actions_)
        writeActionValue(row);
}

void CPropertiesView::writeDataValue(int row)
{
    if (shownKind_ != kindProject && shownKind_ != kindComponent && shownKind_ != kindCollection) return;
    ComPtr<IZVObject> obj = qi<IZVObject>(shown_.get());
    if (!obj) return;
    const std::string value = data_.itemValue(row);
    const std::string name = data_.itemAttribute(row, "name");
    if (name == "name") {
        // Any result other than S_OK, S_FALSE included, shows the host's error and reloads the
        // rows so the old name comes back. A successful rename reloads only when the object
        // belongs to a project.
        HRESULT hr = obj->put_Name(Bstr(value));
        if (hr != S_OK) {
            if (app_) app_->ShowError(0, obj.get());
            refreshAfterChange(data_, row);
        } else {
            ComPtr<IZVProject> project;
            obj->get_Project(project.put());
            if (project) refreshAfterChange(data_, row);
        }
    } else if (name == "language" && shownKind_ == kindProject) {
        // Only a shown project routes the language row through put_Language; a non-project object
        // with that row falls to put_Attribute below.
        if (ComPtr<IZVProject> project = qi<IZVProject>(obj.get())) project->put_Language(Bstr(value));
        refreshAfterChange(data_, row);
    } else {
        obj->put_Attribute(Bstr(name), Bstr(value));
        refreshAfterChange(data_, row);
    }
    data_.redraw();
}

void CPropertiesView::writeActionValue(int row)
{
    // Needs a shown object, a real row and a selected row in the actions list, and writes into the
    // action selected in the events tree.
    if (!shown_ || row == -1 || actions_.selectedItem() == -1) return;
    std::optional<SelectedActionInfo> sel = events_.selectedAction();
    if (!sel) return;
    sel->action->put_Attribute(Bstr(actions_.itemAttribute(row, "name")), Bstr(actions_.itemValue(row)));
    actions_.redraw();
}

// Row -1 means no source and only reloads values. Changing a connection or a source type
// invalidates the dataSource row and every data-field row, and changing a data source invalidates
// the data fields. Every named row is then reloaded from the object's attributes, or from the
// selected action's for the actions list. Always returns true.
bool CPropertiesView::refreshAfterChange(PropertyList& list, int row)
{
    const std::string source = row == -1 ? std::string() : list.itemAttribute(row, "source");
    std::vector<int> rows = list.rows();
    auto dropFields = [&] {
        for (int r : rows)
            if (list.itemAttribute(r, "source") == "ZVDataField") list.setChoicesLoaded(r, false);
    };
    if (source == "ZVConnections" || source == "SourceTypeList" || source == "ListSourceTypeList") {
        int ds = list.findItemByName("dataSource");
        if (ds != -1) list.setChoicesLoaded(ds, false);
        dropFields();
    } else if (source == "ZVDataSource") {
        dropFields();
    }
    ComPtr<IZVObject> obj;
    if (&list == &actions_) {
        if (std::optional<SelectedActionInfo> sel = events_.selectedAction()) obj = sel->action;
    } else {
        obj = qi<IZVObject>(shown_.get());
    }
    if (!obj) return true;
    for (int r : rows) {
        std::string name = list.itemAttribute(r, "name");
        if (name.empty()) continue;
        Bstr value;
        obj->get_Attribute(Bstr(name), &value);
        list.setItemValue(r, u8(value));
    }
    return true;
}

// --- dialog editors ---------------------------------------------------------------

bool CPropertiesView::showDialog(const std::string& page, Variant* a1, Variant* a2, Variant* result)
{
    if (!app_ || !options_ || !dialogFactory_) return false;
    ComPtr<ITamsinHTMLDialog> dialog = dialogFactory_();
    if (!dialog) return false;
    Bstr folder;
    if (FAILED(options_->get_item(Bstr("paths"), Bstr("components"), &folder))) return false;
    // The page path is appended to the components folder as is, so it must start with its own
    // separator. Only S_OK counts as success.
    return dialog->ShowHTMLDialog(Bstr(u8(folder) + page), a1, a2, nullptr, result) == S_OK;
}

void CPropertiesView::buttonClick(PropertyList& list, int row) { openRowDialog(list, row); }

void CPropertiesView::openRowDialog(PropertyList& list, int row)
{
    if (&list == &format_) {
        // On the Format tab only colour rows open a dialog; an empty result leaves the value
        // unchanged.
        if (list.itemAttribute(row, "dialog") != "color") return;
        ComPtr<IZVProject> project;
        if (app_) app_->get_Project(project.put());
        Variant a1(static_cast<IDispatch*>(project.get()));
        Variant a2(list.itemValue(row));
        Variant result;
        if (showDialog("\\Dialogs\\HTML\\Standard\\Color\\ColorDlg.html", &a1, &a2, &result)) {
            std::string colour = result.toUtf8();
            if (!colour.empty()) list.setItemValue(row, colour);
        }
        return;
    }
    if (shownKind_ != kindProject && shownKind_ != kindComponent && shownKind_ != kindCollection) return;
    ComPtr<IZVObject> obj = qi<IZVObject>(shown_.get());
    if (!obj) return;
    // The Data tab edits the shown object, the Events tab edits the selected action, which is null
    // when none is selected.
    if (selectedTab_ != tabData && selectedTab_ != tabEvents) return;
    const bool data = selectedTab_ == tabData;
    PropertyList& rows = data ? data_ : actions_;
    ComPtr<IZVObject> target = obj;
    if (!data) {
        std::optional<SelectedActionInfo> sel = events_.selectedAction();
        target = sel ? ComPtr<IZVObject>(sel->action.get()) : nullptr;
    }
    Variant a1 = target ? Variant(static_cast<IDispatch*>(target.get())) : Variant();
    std::string text;
    // The Connection String row passes the value of the "name" row; other rows pass dialog-params
    // when set, else their own value.
    if (rows.itemText(row) == "Connection String")
        text = rows.itemValue(rows.findItemByName("name"));
    else if (!rows.itemAttribute(row, "dialog-params").empty())
        text = rows.itemAttribute(row, "dialog-params");
    else
        text = rows.itemValue(row);
    Variant a2(text);
    Variant result;
    const std::string page = rows.itemAttribute(row, "dialog");
    if (!page.empty() && showDialog(page, &a1, &a2, &result)) {
        const std::string value = result.toUtf8();
        const std::string name = rows.itemAttribute(row, "name");
        // After a dialog, choices are rebuilt except for connectionString and datatype "b" rows.
        // Only a row named "connection" writes the result into the target here.
        if (name != "connectionString" && rows.itemAttribute(row, "datatype") != "b") {
            rows.setChoicesLoaded(row, false);
            loadChoices(row, rows);
        }
        if (name == "connection" && target) target->put_Attribute(Bstr("connection"), Bstr(value));
    }
    // Runs whether or not the dialog opened.
    refreshAfterChange(rows, row);
    rows.redraw();
}

// --- the Format tab -------------------------------------------------------------------

void CPropertiesView::fillFormatTab(IHTMLTag* tag)
{
    if (!tagHelper_ || !tag) return;
    Bstr tagName;
    tag->get_name(&tagName);
    if (tagName.isEmpty()) return;
    ComPtr<IHTMLTagAttributes> attributes;
    tag->get_Attributes(attributes.put());
    const std::string name = upperAscii(u8(tagName));
    std::string key = name;
    // INPUT elements are keyed by their type attribute as well, so different input types get
    // different rows.
    if (name == "INPUT") {
        std::string type;
        ComPtr<IHTMLTagAttr> attr;
        if (attributes && SUCCEEDED(attributes->GetByName(Bstr("type"), attr.put())) && attr) {
            Bstr v;
            attr->get_value(&v);
            type = zv::text::htmlAttributeText(u8(v));
        }
        key = TagReference::keyFor(name, type);
    }
    tags_.buildRows(
        format_, key, [this](const char* k) { return tr(k); }, formatRowNames_);
    frame_.setFormatInfo("<" + name + ">");
    if (attributes) {
        for (int row : format_.rows()) {
            ComPtr<IHTMLTagAttr> attr;
            // Rows whose caption matches no attribute on the tag keep the value buildRows gave
            // them.
            if (FAILED(attributes->GetByName(Bstr(format_.itemText(row)), attr.put())) || !attr) continue;
            Bstr v;
            attr->get_value(&v);
            // The tag holds the value as markup writes it; the cell shows the text it stands for.
            std::string value = zv::text::htmlAttributeText(u8(v));
            // A flag the tag has is ticked however it is written: the Design sheet's element
            // gives a bare flag as nowrap="", a page may have written nowrap="nowrap".
            if (format_.cellKind(row) == ckTrueFalseCheck) value = value == "false" ? "false" : "true";
            format_.setItemValue(row, value);
        }
    }
    format_.redraw();
}

void CPropertiesView::writeTagAttribute(int row)
{
    if (!tagHelper_ || row == -1) return;
    // Writing waits for the page, and the tab may be given another element or none meanwhile: the write keeps the
    // helper of the element the value was typed for.
    const ComPtr<IHTMLHelperBase> helper = tagHelper_;
    ComPtr<IHTMLTag> tag;
    helper->getTag(tag.put());
    ComPtr<IHTMLTagAttributes> attributes;
    if (tag) tag->get_Attributes(attributes.put());
    if (attributes) {
        const std::string name = format_.itemText(row);
        const std::string value = format_.itemValue(row);
        // A flag is there or not, however the page wrote it before ("nowrap", nowrap="nowrap"):
        // ticked it is a flag set to "true", unticked a flag set to "false", which both helpers
        // take away (the source helper from the text, the edit helper from the live element).
        // Taking it out of the list would leave it on the element: the edit helper writes back
        // only what the list holds.
        const bool flag = format_.cellKind(row) == ckTrueFalseCheck;
        ComPtr<IHTMLTagAttr> attr;
        // Counts as present only when the lookup succeeds and returns an attribute.
        const bool present = SUCCEEDED(attributes->GetByName(Bstr(name), attr.put())) && attr;
        // An unticked flag the tag does not have adds nothing.
        if (flag && value != "true") {
            if (present) {
                attr->put_type(AT_BOOL);
                attr->put_value(Bstr("false"));
            }
        } else if (present) {
            if (flag) attr->put_type(AT_BOOL);
            // A value that says what the tag says already is left as written, and nothing is written
            // back, so that the page's bytes stay as they were; any other goes into the tag as markup.
            Bstr old;
            attr->get_value(&old);
            if (!flag && zv::text::htmlAttributeText(u8(old)) == value) return;
            attr->put_value(Bstr(flag ? value : zv::text::htmlAttributeMarkup(value)));
        } else {
            // A missing attribute is created and added, typed as a flag or as text.
            ComPtr<IHTMLTagAttr> added;
            if (SUCCEEDED(zv::createInstance("MarkupKit.HTMLTagAttr", &added)) && added) {
                added->put_name(Bstr(name));
                added->put_value(Bstr(flag ? value : zv::text::htmlAttributeMarkup(value)));
                added->put_type(flag ? AT_BOOL : AT_TEXT);
                attributes->Add(added.get());
            }
        }
    }
    // setTag writes the tag back and parse re-reads it, so the next getTag sees the change; the
    // early return for an unchanged value skips both.
    helper->setTag();
    helper->parse();
}

// --- engine notifications -----------------------------------------------------------

void CPropertiesView::onObjectChanged(IDispatch* object, IDispatch*, LONG code)
{
    // Notifications about any object other than the shown one are ignored.
    if (!object || !shown_ || !IsSameObject(shown_.get(), object)) return;
    switch (code) {
    case zvChangeValues:
    case zvChangeRenamed:
        // Reloads every named row from the object, since any of its values may have changed.
        refreshAfterChange(data_, -1);
        data_.redraw();
        if (code == zvChangeRenamed) setObjectInfoText();
        break;
    // A deleted object empties the Data tab.
    case zvChangeDeleted: showObject(kindProject, nullptr); break;
    case zvChangeActionAdded:
        // An action added by events_ itself does not refill the tree while it is still adding.
        if (events_.adding()) break;
        [[fallthrough]];
    case zvChangeEvents:
    case zvChangeActionRemoved:
    case zvChangeActionsMoved:
        // Skipped while a fill is running with ready_ false; the fill builds the tree itself.
        if (ready_) events_.fillEventsTree(qi<IZVObject>(shown_.get()).get());
        break;
    case zvChangeRedefined: {
        // The object is shown again as what it was: a project stays a project,
        // so that its "language" row keeps going to IZVProject::Language.
        ComPtr<IDispatch> again = shown_;
        showObject(shownKind_, again.get());
        break;
    }
    case zvChangeCaption: setObjectInfoText(); break;
    default: break;
    }
}

bool CPropertiesView::onProjectStateChanged(LONG state)
{
    // A closed project sends empty requests to both channels. Format applies at once because an
    // empty object is never deferred, while Data may still wait on the timer. Always returns true.
    if (state == zvStateClosed) {
        onShowProperties(1, Variant(), false);
        onShowProperties(2, Variant(), false);
    }
    return true;
}

}  // namespace zv::properties
