#pragma once
// The OLE DB stand-in: the interfaces of data sources, sessions, commands,
// rowsets, error records, the data conversion library, the initialisation
// service and the Data Links prompt. Their shapes follow OLE DB, with standard
// containers where OLE DB hands out arrays from the task allocator.
//
// The service components are created with zv::oledb::CreateInstance (they live
// in the platform library, not in a module of their own); providers are found
// by the name in an initialisation string's "Provider" (see providers.h).

#include <vector>

#include "platform/com/comptr.h"
#include "platform/com/unknown.h"
#include "platform/oledb/oledbtypes.h"

struct IPersist : IUnknown {
    ZV_IID("{0000010C-0000-0000-C000-000000000046}");
    ZV_BASE(IUnknown);
    virtual HRESULT GetClassID(CLSID* clsid) = 0;

protected:
    ~IPersist() = default;
};

struct IDBInitialize : IUnknown {
    ZV_IID("{C9C18DF8-CC7C-47F2-9494-C160860290C9}");
    ZV_BASE(IUnknown);
    virtual HRESULT Initialize() = 0;
    virtual HRESULT Uninitialize() = 0;

protected:
    ~IDBInitialize() = default;
};

struct IDBProperties : IUnknown {
    ZV_IID("{FF2BB675-63F7-4F8E-99BC-FE8F894809A0}");
    ZV_BASE(IUnknown);
    // With no sets asked for, every initialisation property that has a value.
    virtual HRESULT GetProperties(const std::vector<DBPROPIDSET>& sets, std::vector<DBPROPSET>* out) = 0;
    virtual HRESULT SetProperties(const std::vector<DBPROPSET>& sets) = 0;

protected:
    ~IDBProperties() = default;
};

struct IDBInfo : IUnknown {
    ZV_IID("{441ADB3E-6468-4397-8888-2F6F8FB735D0}");
    ZV_BASE(IUnknown);
    // The provider's key words that are not SQL-92 key words, comma-separated.
    virtual HRESULT GetKeywords(Bstr* keywords) = 0;

protected:
    ~IDBInfo() = default;
};

struct IDBCreateSession : IUnknown {
    ZV_IID("{015B8CC6-4340-48A8-8D01-32B4F05DC7EE}");
    ZV_BASE(IUnknown);
    virtual HRESULT CreateSession(IUnknown* outer, REFIID riid, IUnknown** session) = 0;

protected:
    ~IDBCreateSession() = default;
};

struct IOpenRowset : IUnknown {
    ZV_IID("{6649B927-643C-4DE5-B99F-CAA1E5F1BD06}");
    ZV_BASE(IUnknown);
    virtual HRESULT OpenRowset(IUnknown* outer, const Bstr& tableId, REFIID riid, IUnknown** rowset) = 0;

protected:
    ~IOpenRowset() = default;
};

struct IDBSchemaRowset : IUnknown {
    ZV_IID("{531B1AE8-DA55-487E-A177-C63A99D751DB}");
    ZV_BASE(IUnknown);
    // Restrictions in the schema's order; VT_EMPTY (or a shorter list) restricts nothing.
    virtual HRESULT GetRowset(IUnknown* outer, REFGUID schema, const std::vector<Variant>& restrictions, REFIID riid,
                              IUnknown** rowset) = 0;

protected:
    ~IDBSchemaRowset() = default;
};

struct IDBCreateCommand : IUnknown {
    ZV_IID("{39B97850-547D-4AAA-9A69-64458AC9D264}");
    ZV_BASE(IUnknown);
    virtual HRESULT CreateCommand(IUnknown* outer, REFIID riid, IUnknown** command) = 0;

protected:
    ~IDBCreateCommand() = default;
};

struct ICommand : IUnknown {
    ZV_IID("{BFB6E5B2-F4BE-4364-A282-6553F1935C50}");
    ZV_BASE(IUnknown);
    // A statement that returns no rows leaves *rowset null.
    virtual HRESULT Execute(IUnknown* outer, REFIID riid, DBPARAMS* params, DBROWCOUNT* rowsAffected,
                            IUnknown** rowset) = 0;
    virtual HRESULT Cancel() = 0;

protected:
    ~ICommand() = default;
};

struct ICommandText : ICommand {
    ZV_IID("{08925E9A-8926-49BE-B45D-9B89C16804CD}");
    ZV_BASE(ICommand);
    virtual HRESULT SetCommandText(REFGUID dialect, const Bstr& text) = 0;
    virtual HRESULT GetCommandText(GUID* dialect, Bstr* text) = 0;

protected:
    ~ICommandText() = default;
};

struct ICommandWithParameters : IUnknown {
    ZV_IID("{A72F26ED-2AEE-45C5-9125-B9F7C5ACD586}");
    ZV_BASE(IUnknown);
    virtual HRESULT SetParameterInfo(DB_UPARAMS count, const DB_UPARAMS* ordinals, const DBPARAMBINDINFO* info) = 0;

protected:
    ~ICommandWithParameters() = default;
};

struct IAccessor : IUnknown {
    ZV_IID("{22DA935B-11DD-4BDE-A03A-DC288E1EF68E}");
    ZV_BASE(IUnknown);
    virtual HRESULT CreateAccessor(DBACCESSORFLAGS flags, DBCOUNTITEM count, const DBBINDING* bindings,
                                   DBLENGTH rowSize, HACCESSOR* accessor, DBBINDSTATUS* status) = 0;
    virtual HRESULT ReleaseAccessor(HACCESSOR accessor) = 0;

protected:
    ~IAccessor() = default;
};

struct IRowset : IUnknown {
    ZV_IID("{EC6237AD-83F5-4E3E-B4F6-593774F82715}");
    ZV_BASE(IUnknown);
    // Fetches up to rows rows forward into the caller's array; DB_S_ENDOFROWSET when fewer were left.
    virtual HRESULT GetNextRows(HCHAPTER chapter, DBROWOFFSET offset, DBROWCOUNT rows, DBCOUNTITEM* obtained,
                                HROW* rowHandles) = 0;
    virtual HRESULT GetData(HROW row, HACCESSOR accessor, void* data) = 0;
    virtual HRESULT ReleaseRows(DBCOUNTITEM count, const HROW* rows) = 0;
    virtual HRESULT RestartPosition(HCHAPTER chapter) = 0;

protected:
    ~IRowset() = default;
};

struct IColumnsInfo : IUnknown {
    ZV_IID("{9F189623-FFE2-436C-B63F-2BEBF83C1FA5}");
    ZV_BASE(IUnknown);
    virtual HRESULT GetColumnInfo(std::vector<DBCOLUMNINFO>* columns) = 0;

protected:
    ~IColumnsInfo() = default;
};

// The error object of a failed call answers IErrorInfo (its first record) and
// IErrorRecords (all of them, in the order they were added).
struct IErrorRecords : IUnknown {
    ZV_IID("{8ED595D4-0CA1-46E0-812D-4675F74ED5C9}");
    ZV_BASE(IUnknown);
    virtual HRESULT AddErrorRecord(HRESULT code, const Bstr& description, const Bstr& source, const Bstr& sqlState,
                                   LONG nativeError) = 0;
    virtual HRESULT GetRecordCount(ULONG* count) = 0;
    virtual HRESULT GetErrorInfo(ULONG record, LCID locale, IErrorInfo** info) = 0;
    virtual HRESULT GetBasicErrorInfo(ULONG record, HRESULT* code, Bstr* sqlState, LONG* nativeError) = 0;

protected:
    ~IErrorRecords() = default;
};

struct IDataConvert : IUnknown {
    ZV_IID("{6864E4B6-C359-4941-814E-B8762435C40D}");
    ZV_BASE(IUnknown);
    // Converts one value between buffers. Text sources take srcLength bytes (or
    // up to their terminator when srcLength is ~0); text destinations are
    // terminated and cut to dstMaxLength.
    virtual HRESULT DataConvert(DBTYPE srcType, DBTYPE dstType, DBLENGTH srcLength, DBLENGTH* dstLength,
                                const void* src, void* dst, DBLENGTH dstMaxLength, DBSTATUS srcStatus,
                                DBSTATUS* dstStatus, BYTE precision, BYTE scale, DBDATACONVERT flags) = 0;
    virtual HRESULT CanConvert(DBTYPE srcType, DBTYPE dstType) = 0;
    // The bytes a converted value needs (text: with its terminator).
    virtual HRESULT GetConversionSize(DBTYPE srcType, DBTYPE dstType, const DBLENGTH* srcLength, DBLENGTH* dstLength,
                                      const void* src) = 0;

protected:
    ~IDataConvert() = default;
};

struct IDataInitialize : IUnknown {
    ZV_IID("{545B9C4D-BDDB-4C8C-B65B-92E7A88BB3B8}");
    ZV_BASE(IUnknown);
    // An uninitialised data source of the string's provider with its properties set.
    virtual HRESULT GetDataSource(IUnknown* outer, DWORD clsctx, const Bstr& initString, REFIID riid,
                                  IUnknown** dataSource) = 0;
    virtual HRESULT GetInitializationString(IUnknown* dataSource, bool includePassword, Bstr* initString) = 0;

protected:
    ~IDataInitialize() = default;
};

struct IDBPromptInitialize : IUnknown {
    ZV_IID("{D7F211B0-E586-4BC5-85AA-394675839A65}");
    ZV_BASE(IUnknown);
    // Shows the Data Links dialog. *dataSource, when set, gives the starting
    // settings and is replaced by the result. S_FALSE when the user cancels.
    virtual HRESULT PromptDataSource(IUnknown* outer, void* parent, DBPROMPTOPTIONS options,
                                     const char16_t* providerFilter, REFIID riid, IUnknown** dataSource) = 0;

protected:
    ~IDBPromptInitialize() = default;
};

namespace zv::oledb {

// CoCreateInstance for the service components: CLSID_MSDAINITIALIZE
// (IDataInitialize), CLSID_DataLinks (IDBPromptInitialize) and
// CLSID_OLEDB_CONVERSIONLIBRARY (IDataConvert); REGDB_E_CLASSNOTREG otherwise.
HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID riid, void** ppv);

template <class T> HRESULT createInstance(REFCLSID clsid, ComPtr<T>* out)
{
    return CreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<T>(), out->putVoid());
}

}  // namespace zv::oledb
