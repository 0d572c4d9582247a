#pragma once
// Helpers of the database tests: reading collections and fields through the
// library's interfaces, the error info a call left, and a sink for the
// collection's events.

#include <string>
#include <vector>

#include "common/zvdb.h"
#include "platform/com/comobject.h"
#include "platform/com/errorinfo.h"

namespace zv::database::test {

// The two ways a connection reaches a database: ODBC, and the OLE DB provider for ODBC.
enum class Path { Odbc, OleDb };

struct ErrorText {
    std::string source;
    std::string description;
};

inline ErrorText takeError()
{
    ErrorText e;
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) == S_OK && info) {
        Bstr s, d;
        info->GetSource(&s);
        info->GetDescription(&d);
        e.source = s.toUtf8();
        e.description = d.toUtf8();
    }
    return e;
}

inline std::vector<std::string> fieldNames(IDefFields* fields)
{
    std::vector<std::string> out;
    LONG n = 0;
    fields->get_Count(&n);
    for (LONG i = 0; i < n; ++i) {
        ComPtr<IDefField> f;
        fields->get_Item(Variant(i), f.put());
        Bstr name;
        f->get_Name(&name);
        out.push_back(name.toUtf8());
    }
    return out;
}

inline ComPtr<IDefFields> fieldsOf(IDBObject* object)
{
    ComPtr<IDefFields> f;
    object->get_Fields(f.put());
    return f;
}

inline std::vector<std::string> fieldNames(IDBObject* object) { return fieldNames(fieldsOf(object).get()); }

inline std::string value(IDefFields* fields, const char* name)
{
    ComPtr<IDefField> f;
    if (FAILED(fields->get_Item(Variant(name), f.put())) || !f) return "<no field>";
    Bstr v;
    f->get_Value(&v);
    return v.toUtf8();
}

// Every row of an object: the named fields' values, one vector per row.
inline std::vector<std::vector<std::string>> rows(IDBObject* object, const std::vector<const char*>& names,
                                                  HRESULT* first = nullptr)
{
    std::vector<std::vector<std::string>> out;
    HRESULT hr = object->MoveFirst();
    if (first) *first = hr;
    if (FAILED(hr)) return out;
    auto fields = fieldsOf(object);
    for (int guard = 0; guard < 10000; ++guard) {
        LONG eof = 1;
        object->get_Eof(&eof);
        if (eof) break;
        std::vector<std::string> row;
        for (const char* n : names) row.push_back(value(fields.get(), n));
        out.push_back(row);
        object->MoveNext();
    }
    object->CloseRecordset();
    return out;
}

inline std::vector<std::string> tableNames(IConnection* c)
{
    std::vector<std::string> out;
    ComPtr<IDefTables> tables;
    c->get_Tables(tables.put());
    LONG n = 0;
    tables->get_Count(&n);
    for (LONG i = 0; i < n; ++i) {
        ComPtr<IDBObject> t;
        tables->get_Item(Variant(i), t.put());
        Bstr name;
        t->get_Name(&name);
        out.push_back(name.toUtf8());
    }
    return out;
}

class EventSink : public ComObject<EventSink, IDispatch> {
public:
    void* queryExtra(REFIID riid)
    {
        return riid == uuidof<_IConnectionsEvents>() ? static_cast<IDispatch*>(this) : nullptr;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, Variant*, EXCEPINFO*, UINT*) override
    {
        calls.push_back(id);
        return S_OK;
    }
    std::vector<DISPID> calls;
};

}  // namespace zv::database::test
