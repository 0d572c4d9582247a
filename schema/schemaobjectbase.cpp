/*
 * Reads the four sections of a definition element into a set of tables and answers the
 * ISchemaObject getters from them. A read takes value lists from the document root first, then
 * properties, collections and events. A property whose list source is not found there is looked up
 * in TypeLib.xml, whose root is held only until the read ends. loadDefinitionFile shares tables
 * that ReadContext has already built for the same file. mergeDefinition applies a code template
 * part in the same order, copying an entry before it changes it once SchemaTables::copy has left
 * that entry in two sets.
 */
#include "schemaobjectbase.h"

#include "codelanguages.h"
#include "platform/com/outparam.h"
#include "platform/xml/xmldom.h"
#include "readcontext.h"
#include "schemacollection.h"
#include "schemaelement.h"
#include "schemaevent.h"
#include "schemaproperty.h"
#include "xmlread.h"

namespace zv::schema {

using zv::xml::Node;

namespace {

// The name is compared after conversion to UTF-8; a name with no entry gives an empty pointer,
// which the getters pass to handOut together with S_FALSE.
template <class T> ComPtr<T> findIn(const std::unordered_map<std::string, ComPtr<T>>& table, const Bstr& name)
{
    auto it = table.find(name.toUtf8());
    return it == table.end() ? ComPtr<T>() : it->second;
}

// A list item of a List element: nullptr when the item has no name.
ComPtr<CSchemaElement> listItem(const Node& item)
{
    // No name attribute, or an empty one, makes no element; the value attribute becomes the value
    // and the filter attribute the data.
    std::optional<std::string> name = item.attribute("name");
    if (!name || name->empty()) return nullptr;
    ComPtr<CSchemaElement> e = CSchemaElement::create();
    e->name = Bstr::fromUtf8(*name);
    e->value = attrBstr(item, "value");
    e->data = attrVariant(item, "filter");
    return e;
}

}  // namespace

SchemaTables::SchemaTables()
    : properties(CSchemaElements::create()),
      collections(CSchemaElements::create()),
      serverEvents(CSchemaElements::create()),
      clientEvents(CSchemaElements::create())
{}

std::shared_ptr<SchemaTables> SchemaTables::copy()
{
    // The flag is set before the copy is made, so both sets carry it and a later merge in either
    // one copies an entry first.
    entriesShared = true;
    // The maps are copied as they stand, so both sets point at the same property, collection and
    // event objects and at the same value lists. Only the four ordered lists are new, so a replace
    // in one set leaves the other set's order untouched.
    auto c = std::make_shared<SchemaTables>(*this);
    c->properties = properties->copy();
    c->collections = collections->copy();
    c->serverEvents = serverEvents->copy();
    c->clientEvents = clientEvents->copy();
    return c;
}

SchemaObjectBase::SchemaObjectBase() : t_(std::make_shared<SchemaTables>()) {}

SchemaObjectBase::~SchemaObjectBase() = default;

// ---------------------------------------------------------------------------
// ISchemaObject

HRESULT SchemaObjectBase::getProperties(ISchemaElements** pVal) { return zv::handOut(t_->properties, pVal, S_FALSE); }

HRESULT SchemaObjectBase::getCollections(ISchemaElements** pVal) { return zv::handOut(t_->collections, pVal, S_FALSE); }

HRESULT SchemaObjectBase::getProperty(const Bstr& sName, ISchemaProperty** pVal)
{
    return zv::handOut(findIn(t_->propertyTable, sName), pVal, S_FALSE);
}

HRESULT SchemaObjectBase::getCollection(const Bstr& sName, ISchemaCollection** pVal)
{
    return zv::handOut(findIn(t_->collectionTable, sName), pVal, S_FALSE);
}

HRESULT SchemaObjectBase::getName(Bstr* pVal) { return zv::copyTextOut(name_, pVal); }

HRESULT SchemaObjectBase::getList(const Bstr& sName, ISchemaElements** pVal)
{
    // Cleared first, so each S_FALSE return below leaves the out pointer null.
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // A list read or merged under the name Language takes precedence over the built code language
    // list.
    if (ComPtr<CSchemaElements> list = findIn(t_->lists, sName)) return zv::handOut(list, pVal, S_FALSE);
    if (sName != u"Language") return S_FALSE;
    // The built list is kept per definition, not in the shared tables, so definitions that share
    // tables each build their own.
    if (languages_) return zv::handOut(languages_, pVal, S_FALSE);

    // Without a store of its own, the definition uses one made for this call only, released when
    // callStore goes out of scope.
    ComPtr<IOptionsData> callStore;
    IOptionsData* store = ownStore();
    if (!store) {
        callStore = createStore();
        store = callStore.get();
    }
    ComPtr<CSchemaElements> languages = buildLanguageList(readSettings(store));
    // A failed build is not kept, so the next request tries again.
    if (!languages) return S_FALSE;
    languages_ = languages;
    return zv::handOut(languages, pVal, S_FALSE);
}

HRESULT SchemaObjectBase::getServerEvent(const Bstr& sName, ISchemaEvent** pVal)
{
    return zv::handOut(findIn(t_->serverEventTable, sName), pVal, S_FALSE);
}

HRESULT SchemaObjectBase::getServerEvents(ISchemaElements** pVal)
{
    return zv::handOut(t_->serverEvents, pVal, S_FALSE);
}

HRESULT SchemaObjectBase::putTypelib(IDispatch* newVal)
{
    if (!newVal) return E_INVALIDARG;
    // The held root is released first, so an argument that is not an element node leaves none
    // held.
    releaseTypelib();
    Node root = zv::xml::nodeOf(newVal);
    if (root.isNull() || root.type() != zv::xml::NodeType::Element) return E_NOINTERFACE;
    typelib_ = root;
    return S_OK;
}

HRESULT SchemaObjectBase::getCaption(Bstr* pVal) { return zv::copyTextOut(caption_, pVal); }

HRESULT SchemaObjectBase::getClientEvent(const Bstr& sName, ISchemaEvent** pVal)
{
    return zv::handOut(findIn(t_->clientEventTable, sName), pVal, S_FALSE);
}

HRESULT SchemaObjectBase::getClientEvents(ISchemaElements** pVal)
{
    return zv::handOut(t_->clientEvents, pVal, S_FALSE);
}

HRESULT SchemaObjectBase::getHasDependentProps(VARIANT_BOOL* pVal)
{
    return zv::copyOut(t_->hasDependentProps ? VARIANT_TRUE : VARIANT_FALSE, pVal);
}

// ---------------------------------------------------------------------------
// Reading

void SchemaObjectBase::parseDefinition(const Node& element, ReadContext& ctx)
{
    // Value lists come first, from the document's root, so that a list source
    // naming a list of the same document never looks in TypeLib.xml.
    forEachPath(element.document()->documentElement(), "Lists", "List", [&](const Node& e) { readList(e); });
    // Properties are read before collections, so a TypeLib.xml root loaded by their lookups is
    // handed on by readCollection to each collection's object.
    forEachPath(element, "Properties", "Property", [&](const Node& e) { readProperty(e, ctx); });
    forEachPath(element, "Collections", "Collection", [&](const Node& e) { readCollection(e, ctx); });
    forEachPath(element, "Events", "Event", [&](const Node& e) { readEvent(e); });
    // The TypeLib.xml root is dropped at the end of every read; the next read loads it again.
    releaseTypelib();
}

void SchemaObjectBase::readList(const Node& e)
{
    const std::string name = attrText(e, "name");
    if (name.empty()) return;
    ComPtr<CSchemaElements> list = CSchemaElements::create();
    for (Node item = e.firstChild(); item; item = item.nextSibling()) {
        if (!isElementNamed(item, "Item")) continue;
        ComPtr<CSchemaElement> element = listItem(item);
        if (!element) return;  // one unnamed item discards the whole list
        addObject(*list, static_cast<ISchemaElement*>(element.get()));
    }
    // try_emplace keeps the first List of a name, so a later List of the same name is ignored; a
    // list discarded above never reaches the table.
    t_->lists.try_emplace(name, std::move(list));
}

void SchemaObjectBase::readProperty(const Node& e, ReadContext& ctx)
{
    ComPtr<CSchemaProperty> p = CSchemaProperty::create();
    struct Text {
        const char* attribute;
        Bstr CSchemaProperty::*field;
    };
    static const Text texts[] = {
        {"name", &CSchemaProperty::name},
        {"caption", &CSchemaProperty::caption},
        {"description", &CSchemaProperty::description},
        {"listSource", &CSchemaProperty::source},
        {"dialogPath", &CSchemaProperty::dialogPath},
        {"validationRule", &CSchemaProperty::validationRule},
        {"validationMessage", &CSchemaProperty::validationMessage},
        {"default", &CSchemaProperty::defaultValue},
        {"dependsFrom", &CSchemaProperty::dependsFrom},
        {"dialogParameters", &CSchemaProperty::dialogParams},
        {"defaultFilter", &CSchemaProperty::defaultFilter},
        {"XPathQuery", &CSchemaProperty::xpathQuery},
    };
    // Only attributes that are present set a field; an absent one leaves the field as
    // CSchemaProperty::create made it.
    for (const Text& t : texts)
        if (std::optional<std::string> v = e.attribute(t.attribute)) (*p).*t.field = Bstr::fromUtf8(*v);
    // The four flags are on only when their attribute reads as true; visible is on unless
    // isVisible reads as false, so an absent isVisible shows the property.
    p->customDialog = isTrue(e.attribute("customDialog"));
    p->required = isTrue(e.attribute("required"));
    p->readOnly = isTrue(e.attribute("readOnly"));
    p->fromListOnly = isTrue(e.attribute("fromListOnly"));
    p->visible = !isFalse(e.attribute("isVisible"));
    p->type = controlTypeOf(e.attribute("controlType"));
    p->dataType = dataTypeOf(e.attribute("dataType"));

    const std::string source = p->source.toUtf8();
    // Lists of the same document are already in the table, so TypeLib.xml is consulted only for
    // other sources; any control type qualifies here, unlike in a merge.
    if (!source.empty() && !hasList(source)) lookupTypeLibList(source, ctx);
    t_->propertyTable.try_emplace(p->name.toUtf8(), p);
    addObject(*t_->properties, static_cast<ISchemaProperty*>(p.get()));
}

void SchemaObjectBase::readCollection(const Node& e, ReadContext& ctx)
{
    ComPtr<CSchemaCollection> c = CSchemaCollection::create();
    CSchemaCollectionObject* object = c->object();
    const std::string objectName = attrText(e, "object");
    c->setName(attrBstr(e, "name"));
    // This name stands only for an inline definition; a loaded file replaces it with its root's
    // name, because takeRootNames is true.
    object->setName(Bstr::fromUtf8(objectName));

    // Without child elements the collection is defined by <object>.xml; with
    // them, inline (its value lists still come from the document's root). The
    // collection and its object read the same definition: it is read once.
    if (!typelib_.isNull()) object->holdTypelib(typelib_);
    // A file that fails to load leaves its reason as the object's name, and the collection is
    // neither tabled nor listed.
    if (hasChildElements(e))
        object->parseDefinition(e, ctx);
    else if (!object->loadDefinitionFile(objectName, ctx, true))
        return;  // dropped
    // Taken only after the object's tables are read or found built, so the collection and its
    // object see the same filled set.
    c->shareDefinitionOf(*object);

    t_->collectionTable.try_emplace(c->name().toUtf8(), c);
    addObject(*t_->collections, static_cast<ISchemaCollection*>(c.get()));
}

void SchemaObjectBase::readEvent(const Node& e)
{
    const std::string name = attrText(e, "name");
    if (name.empty()) return;
    ComPtr<CSchemaEvent> ev = CSchemaEvent::create();
    ev->name = Bstr::fromUtf8(name);
    ev->description = attrBstr(e, "description");
    ev->caption = attrBstr(e, "caption");
    // Only a type of exactly Client selects the client tables; an absent or different type files
    // the event as a server event.
    const bool client = e.attribute("type") == std::optional<std::string>("Client");
    auto& table = client ? t_->clientEventTable : t_->serverEventTable;
    CSchemaElements& list = client ? *t_->clientEvents : *t_->serverEvents;
    table.try_emplace(name, ev);
    addObject(list, static_cast<ISchemaEvent*>(ev.get()));
}

Node SchemaObjectBase::typelibForRead(ReadContext& ctx)
{
    // A root already held, from putTypelib or a parent's read, is used as it is; a failed load
    // holds nothing, so the next call tries again.
    if (typelib_.isNull()) {
        // Loaded as the parser loads by default, which validates.
        LoadResult r = ctx.load("TypeLib.xml", true);
        if (r) typelib_ = r.root;
    }
    return typelib_;
}

void SchemaObjectBase::lookupTypeLibList(const std::string& name, ReadContext& ctx)
{
    Node root = typelibForRead(ctx);
    if (root.isNull()) return;
    ComPtr<CSchemaElements> list = CSchemaElements::create();
    bool any = false;
    // Every List of that name counts, as a selection of List[@name=...]/Item would.
    for (const Node& l : ctx.typelibLists(root, name)) {
        for (Node item = l.firstChild(); item; item = item.nextSibling()) {
            if (!isElementNamed(item, "Item")) continue;
            // The return also discards the items gathered from earlier Lists of the same name.
            ComPtr<CSchemaElement> element = listItem(item);
            if (!element) return;  // one unnamed item drops the list
            addObject(*list, static_cast<ISchemaElement*>(element.get()));
            any = true;
        }
    }
    // Nothing found is not remembered, so a later property looks again.
    if (any) t_->lists.try_emplace(name, std::move(list));
}

bool SchemaObjectBase::loadDefinitionFile(const std::string& objectName, ReadContext& ctx, bool takeRootNames)
{
    LoadResult r = ctx.loadNested(objectName);
    // On failure the reason text becomes this definition's name.
    if (!r) {
        name_ = Bstr::fromUtf8(r.reason);
        return false;
    }
    if (takeRootNames) {
        name_ = attrBstr(r.root, "name");
        std::string caption = attrText(r.root, "caption");
        // An empty or absent caption falls back to the name just read: a root named Page with no
        // caption gets the caption Page.
        caption_ = caption.empty() ? name_ : Bstr::fromUtf8(caption);
    }
    // Tables already built for this file during the read are shared rather than parsed again.
    if (std::shared_ptr<SchemaTables> built = ctx.built(r.file)) {
        t_ = std::move(built);
        releaseTypelib();
        return true;
    }
    // keep hands the finished tables to ctx, so that built returns them to a later load of the
    // same file.
    ReadContext::Building building(ctx, r.file);
    parseDefinition(r.root, ctx);
    building.keep(t_);
    releaseTypelib();
    return true;
}

// ---------------------------------------------------------------------------
// Merging a code template part

void SchemaObjectBase::mergeDefinition(const Node& element, ReadContext& ctx)
{
    forEachPath(element.document()->documentElement(), "Lists", "List", [&](const Node& e) { mergeList(e); });
    forEachPath(element, "Properties", "Property", [&](const Node& e) { mergeProperty(e, ctx); });
    forEachPath(element, "Collections", "Collection", [&](const Node& e) { mergeCollection(e, ctx); });
    forEachPath(element, "Events", "Event", [&](const Node& e) { mergeEvent(e); });
    releaseTypelib();
}

void SchemaObjectBase::mergeList(const Node& e)
{
    const std::string name = attrText(e, "name");
    if (name.empty()) return;
    // A client that holds the old list keeps it unchanged.
    ComPtr<CSchemaElements> list = CSchemaElements::create();
    t_->lists[name] = list;
    for (Node item = e.firstChild(); item; item = item.nextSibling()) {
        if (!isElementNamed(item, "Item")) continue;
        // Unlike a read, an unnamed item is skipped on its own and the rest of the list is kept.
        if (ComPtr<CSchemaElement> element = listItem(item))
            addObject(*list, static_cast<ISchemaElement*>(element.get()));
    }
}

void SchemaObjectBase::mergeProperty(const Node& e, ReadContext& ctx)
{
    const std::string name = attrText(e, "name");
    ComPtr<CSchemaProperty> p;
    // When the entries are shared, the copy takes the old property's place both in the ordered
    // list and in the table.
    if (auto it = t_->propertyTable.find(name); it != t_->propertyTable.end()) {
        p = it->second;
        if (t_->entriesShared) {
            // Changed as a copy: other definitions hold the one read.
            p = p->copy();
            t_->properties->replace(static_cast<ISchemaProperty*>(it->second.get()),
                                    static_cast<ISchemaProperty*>(p.get()));
            it->second = p;
        }
    } else {
        // A property new to the template is tabled and appended, with no check for an empty name.
        p = CSchemaProperty::create();
        t_->propertyTable.emplace(name, p);
        addObject(*t_->properties, static_cast<ISchemaProperty*>(p.get()));
    }
    p->isLanguageDependent = true;

    // Replaced, an absent attribute emptying the field; DependsFrom and
    // XPathQuery keep what the definition file said.
    struct Text {
        const char* attribute;
        Bstr CSchemaProperty::*field;
    };
    static const Text texts[] = {
        {"name", &CSchemaProperty::name},
        {"caption", &CSchemaProperty::caption},
        {"description", &CSchemaProperty::description},
        {"listSource", &CSchemaProperty::source},
        {"dialogPath", &CSchemaProperty::dialogPath},
        {"validationRule", &CSchemaProperty::validationRule},
        {"validationMessage", &CSchemaProperty::validationMessage},
        {"default", &CSchemaProperty::defaultValue},
        {"dialogParameters", &CSchemaProperty::dialogParams},
        {"defaultFilter", &CSchemaProperty::defaultFilter},
    };
    for (const Text& t : texts) (*p).*t.field = attrBstr(e, t.attribute);

    // A code template only ever sets these flags.
    if (isTrue(e.attribute("customDialog"))) p->customDialog = true;
    if (isTrue(e.attribute("required"))) p->required = true;
    if (isTrue(e.attribute("readOnly"))) p->readOnly = true;
    if (isTrue(e.attribute("fromListOnly"))) p->fromListOnly = true;
    // hasDependentProps is set by every merged property that is not marked isVisible false,
    // whatever its visibility was before.
    if (isFalse(e.attribute("isVisible")))
        p->visible = false;
    else
        t_->hasDependentProps = true;

    // Control and data types are always replaced, even from an absent attribute.
    p->type = controlTypeOf(e.attribute("controlType"));
    p->dataType = dataTypeOf(e.attribute("dataType"));
    const std::string source = p->source.toUtf8();
    // In a merge, only combo and list controls trigger a TypeLib.xml lookup.
    if ((p->type == zvPropCombo || p->type == zvPropList) && !source.empty() && !hasList(source))
        lookupTypeLibList(source, ctx);
}

void SchemaObjectBase::mergeCollection(const Node& e, ReadContext& ctx)
{
    const std::string name = attrText(e, "name");
    ComPtr<CSchemaCollection> c;
    if (auto it = t_->collectionTable.find(name); it != t_->collectionTable.end()) {
        c = it->second;
        if (t_->entriesShared) {
            // Other definitions hold this collection: a copy of it takes the merge.
            const ComPtr<CSchemaCollection>& was = it->second;
            // The replacement keeps the names, and its object shares the old object's tables.
            // ownTablesOfPair below then counts at least three holders (the old collection, the
            // old object and the new object) and copies them.
            c = CSchemaCollection::create();
            c->setName(was->name());
            c->setCaption(was->caption());
            c->object()->setName(was->object()->name());
            c->object()->setCaption(was->object()->caption());
            c->object()->shareDefinitionOf(*was->object());
            t_->collections->replace(static_cast<ISchemaCollection*>(was.get()),
                                     static_cast<ISchemaCollection*>(c.get()));
            it->second = c;
        }
    } else {
        // Known by name only: the Collections list does not hold it.
        c = CSchemaCollection::create();
        c->setName(Bstr::fromUtf8(name));
        // The object starts with empty tables of its own, which the merge below fills.
        c->object()->setName(attrBstr(e, "object"));
        t_->collectionTable.emplace(name, c);
    }
    // The collection and its object hold one definition: it takes the merge
    // once, in a copy when other collections read the same definition.
    CSchemaCollectionObject* object = c->object();
    // A new collection's object holds its tables alone (count 1), so they are merged in place;
    // tables held by more than the pair are copied first.
    object->ownTablesOfPair();
    if (!typelib_.isNull()) object->holdTypelib(typelib_);
    object->mergeDefinition(e, ctx);
    // Taken after the merge, so the collection holds any copy made by ownTablesOfPair rather than
    // the tables it held before.
    c->shareDefinitionOf(*object);
}

void SchemaObjectBase::mergeEvent(const Node& e)
{
    const std::string name = attrText(e, "name");
    if (name.empty()) return;
    const bool client = e.attribute("type") == std::optional<std::string>("Client");
    auto& table = client ? t_->clientEventTable : t_->serverEventTable;
    CSchemaElements& list = client ? *t_->clientEvents : *t_->serverEvents;
    ComPtr<CSchemaEvent> ev;
    if (auto it = table.find(name); it != table.end()) {
        ev = it->second;
        if (t_->entriesShared) {
            ev = ev->copy();
            list.replace(static_cast<ISchemaEvent*>(it->second.get()), static_cast<ISchemaEvent*>(ev.get()));
            it->second = ev;
        }
    } else {
        ev = CSchemaEvent::create();
        table.emplace(name, ev);
        addObject(list, static_cast<ISchemaEvent*>(ev.get()));
    }
    // The name and description are replaced, an absent description emptying the field; the caption
    // keeps what the definition gave.
    ev->name = Bstr::fromUtf8(name);
    ev->description = attrBstr(e, "description");
}

}  // namespace zv::schema
