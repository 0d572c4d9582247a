#pragma once
// SchemaObjectBase: what the four definition classes share. It holds the
// property, collection, event and value-list tables of one definition, reads
// the four sections of a definition element, merges a code template part into
// them, and answers the members of ISchemaObject (through SchemaObjectImpl).
//
// Tables map a name (UTF-8, compared byte by byte) to the first definition of
// that name; the lists keep every definition in reading order. A definition is
// built once per read: a collection and its object, and every collection that
// names the same file, share one set of tables; merging a code template part
// into tables that other definitions hold copies what it changes first.

#include <memory>
#include <string>
#include <unordered_map>

#include "common/zvoptions.h"
#include "common/zvschema.h"
#include "platform/com/comptr.h"
#include "platform/xml/node.h"
#include "schemaelements.h"

namespace zv::schema {

class CSchemaProperty;
class CSchemaEvent;
class CSchemaCollection;

class ReadContext;

struct SchemaTables {
    SchemaTables();
    // Another set with the same entries, in lists of its own. The entries are
    // then held by both sets: a merge changes a copy of an entry.
    std::shared_ptr<SchemaTables> copy();

    ComPtr<CSchemaElements> properties;
    std::unordered_map<std::string, ComPtr<CSchemaProperty>> propertyTable;
    ComPtr<CSchemaElements> collections;
    std::unordered_map<std::string, ComPtr<CSchemaCollection>> collectionTable;
    ComPtr<CSchemaElements> serverEvents;
    std::unordered_map<std::string, ComPtr<CSchemaEvent>> serverEventTable;
    ComPtr<CSchemaElements> clientEvents;
    std::unordered_map<std::string, ComPtr<CSchemaEvent>> clientEventTable;
    std::unordered_map<std::string, ComPtr<CSchemaElements>> lists;
    bool hasDependentProps = false;
    bool entriesShared = false;
};

class SchemaObjectBase {
public:
    SchemaObjectBase();
    virtual ~SchemaObjectBase();
    SchemaObjectBase(const SchemaObjectBase&) = delete;
    SchemaObjectBase& operator=(const SchemaObjectBase&) = delete;

    // The members of ISchemaObject.
    HRESULT getProperties(ISchemaElements** pVal);
    HRESULT getCollections(ISchemaElements** pVal);
    HRESULT getProperty(const Bstr& sName, ISchemaProperty** pVal);
    HRESULT getCollection(const Bstr& sName, ISchemaCollection** pVal);
    HRESULT getName(Bstr* pVal);
    HRESULT getList(const Bstr& sName, ISchemaElements** pVal);
    HRESULT getServerEvent(const Bstr& sName, ISchemaEvent** pVal);
    HRESULT getServerEvents(ISchemaElements** pVal);
    HRESULT putTypelib(IDispatch* newVal);
    HRESULT getCaption(Bstr* pVal);
    HRESULT getClientEvent(const Bstr& sName, ISchemaEvent** pVal);
    HRESULT getClientEvents(ISchemaElements** pVal);
    HRESULT getHasDependentProps(VARIANT_BOOL* pVal);

    // Reads the value lists (from the root of element's document), properties,
    // collections and events of a definition element.
    void parseDefinition(const zv::xml::Node& element, zv::schema::ReadContext& ctx);
    // Merges a code template part's element into what was read.
    void mergeDefinition(const zv::xml::Node& element, zv::schema::ReadContext& ctx);
    // Loads the shared list of that name from TypeLib.xml into the list table.
    void lookupTypeLibList(const std::string& name, zv::schema::ReadContext& ctx);
    // Reads <components>\<objectName>.xml as this definition; false (and the
    // reason in Name) when it does not load. takeRootNames: the name and caption
    // of the file's root become this definition's.
    bool loadDefinitionFile(const std::string& objectName, zv::schema::ReadContext& ctx, bool takeRootNames);

    // The held root of TypeLib.xml, kept during one read.
    const zv::xml::Node& typelibRoot() const { return typelib_; }
    void holdTypelib(const zv::xml::Node& root) { typelib_ = root; }
    void releaseTypelib() { typelib_ = zv::xml::Node(); }
    // The held root, or TypeLib.xml loaded (and held) when none is; null when it does not load.
    zv::xml::Node typelibForRead(zv::schema::ReadContext& ctx);

    void setName(Bstr name) { name_ = std::move(name); }
    void setCaption(Bstr caption) { caption_ = std::move(caption); }
    const Bstr& name() const { return name_; }
    const Bstr& caption() const { return caption_; }
    // Takes the tables of another definition read from the same element or file.
    void shareDefinitionOf(const SchemaObjectBase& other) { t_ = other.t_; }
    // Whether definitions other than this and one more (a collection and its
    // object) hold these tables; if so, takes a copy of its own.
    void ownTablesOfPair()
    {
        if (t_.use_count() > 2) t_ = t_->copy();
    }

protected:
    // The store a definition keeps for its whole life; null: one is made for the call.
    virtual IOptionsData* ownStore() { return nullptr; }

private:
    void readList(const zv::xml::Node& e);
    void readProperty(const zv::xml::Node& e, zv::schema::ReadContext& ctx);
    void readCollection(const zv::xml::Node& e, zv::schema::ReadContext& ctx);
    void readEvent(const zv::xml::Node& e);
    void mergeList(const zv::xml::Node& e);
    void mergeProperty(const zv::xml::Node& e, zv::schema::ReadContext& ctx);
    void mergeCollection(const zv::xml::Node& e, zv::schema::ReadContext& ctx);
    void mergeEvent(const zv::xml::Node& e);
    bool hasList(const std::string& name) const { return t_->lists.count(name) != 0; }

    std::shared_ptr<zv::schema::SchemaTables> t_;
    ComPtr<CSchemaElements> languages_;  // the Language list, made on first request
    Bstr name_ = Bstr::empty();
    Bstr caption_ = Bstr::empty();
    zv::xml::Node typelib_;
};

// Forwards the members of ISchemaObject of a definition class to its base.
template <class Derived, class Interface>
class SchemaObjectImpl : public ComObject<Derived, Interface>, public SchemaObjectBase {
public:
    HRESULT get_Properties(ISchemaElements** pVal) override { return getProperties(pVal); }
    HRESULT get_Collections(ISchemaElements** pVal) override { return getCollections(pVal); }
    HRESULT get_Property(const Bstr& sName, ISchemaProperty** pVal) override { return getProperty(sName, pVal); }
    HRESULT get_Collection(const Bstr& sName, ISchemaCollection** pVal) override { return getCollection(sName, pVal); }
    HRESULT get_Name(Bstr* pVal) override { return getName(pVal); }
    HRESULT get_List(const Bstr& sName, ISchemaElements** pVal) override { return getList(sName, pVal); }
    HRESULT get_ServerEvent(const Bstr& sName, ISchemaEvent** pVal) override { return getServerEvent(sName, pVal); }
    HRESULT get_ServerEvents(ISchemaElements** pVal) override { return getServerEvents(pVal); }
    HRESULT put__typelib(IDispatch* newVal) override { return putTypelib(newVal); }
    HRESULT get_Caption(Bstr* pVal) override { return getCaption(pVal); }
    HRESULT get_ClientEvent(const Bstr& sName, ISchemaEvent** pVal) override { return getClientEvent(sName, pVal); }
    HRESULT get_ClientEvents(ISchemaElements** pVal) override { return getClientEvents(pVal); }
    HRESULT get_HasDependentProps(VARIANT_BOOL* pVal) override { return getHasDependentProps(pVal); }
};

}  // namespace zv::schema
