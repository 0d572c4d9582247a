#pragma once
// Database access and SQL generation (library ZVDB): connections over ODBC and
// OLE DB, catalog objects (tables, procedures, statements, fields, catalogs,
// schemas), the DB browser, and the SQL creator, model and parser.
// Collections count from 0 and also take a name.

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(LIBID_ZVDBLib, "{5D3FCE2F-0201-4053-B83C-2B26F21402A8}");

ZV_GUID(CLSID_Connections, "{BBE9269A-411A-433D-BF1D-20DE18A6C1A5}");
ZV_GUID(CLSID_Connection, "{4B426F3F-6CEA-458B-AE8E-2863BEC8C47A}");
ZV_GUID(CLSID_DBBrowser, "{8E70B4AF-E253-4650-A1FE-3C627CA8F577}");
ZV_GUID(CLSID_DefTables, "{7A2F9B7C-5EBC-45C5-936E-84D3F5ECC953}");
ZV_GUID(CLSID_DefTable, "{7B67D1BA-7ACF-443F-B2D4-6ADE8A862BD4}");
ZV_GUID(CLSID_DefFields, "{488B5964-5216-4D45-986C-F328C461EDDC}");
ZV_GUID(CLSID_DefField, "{2308AFA8-DDEF-4AA0-9ADE-F82317266080}");
ZV_GUID(CLSID_DefProcedures, "{A9766355-C57D-4845-AA64-81C6AE8D3B31}");
ZV_GUID(CLSID_DefProcedure, "{87D2E0F7-2F18-473A-8F25-7533C6DD2D14}");
ZV_GUID(CLSID_DefSQLs, "{A9F00AF7-5E98-44E1-B808-6BC3EE32B39B}");
ZV_GUID(CLSID_DefSQL, "{0D28F1B2-2E40-47B3-966B-B7961DBBFFFA}");
ZV_GUID(CLSID_DBObject, "{5BD62DB6-60DC-459E-8411-202CA3072746}");
ZV_GUID(CLSID_DefCatalogs, "{7D77804A-B295-4899-A88D-FFF20A0ACBB9}");
ZV_GUID(CLSID_DefCatalog, "{5AD2BDD1-3A37-4E04-BAB0-B8016CA92EE9}");
ZV_GUID(CLSID_DefSchemas, "{1A2A6866-63B6-421E-9147-5E948BCDC4D4}");
ZV_GUID(CLSID_DefSchema, "{BB6BC7BB-FED4-488C-8B06-6FDB2010376D}");
ZV_GUID(CLSID_SQLCreator, "{28AA0F5F-0230-4350-9AEC-002532A4CC8A}");
ZV_GUID(CLSID_SQLParser, "{EA051970-B1D0-4082-B527-AB9BFEB19C11}");
ZV_GUID(CLSID_SQLModel, "{0AB9F364-7C1B-4F3C-8EBD-9771B4AB294A}");

// ---------------------------------------------------------------------------
// Enumerations of the type library (they travel as VT_I4).

enum ZVParameterTypes : int32_t {
    ZVInteger = 0,
    ZVFloat = 1,
    ZVText = 2,
    ZVDateTime = 3,
    ZVMemo = 4,
    ZVBoolean = 5,
};

enum DBSPParameterType : int32_t {
    UNKNOWN = 0,
    INPUT = 1,
    INPUTOUTPUT = 2,
    OUTPUT = 3,
    RETURNVALUE = 4,
};

enum SQLParameterType : int32_t {
    SQLParameterFromSQL = 0,
    SQLParameterFromTable = 1,
};

enum OpenSchemaType : int32_t {
    DBSchemaProcedures = 16,
    DBSchemaCatalogs = 17,
    DBSchemaSchematas = 18,
    DBSchemaTables = 20,
};

enum DBConnectionType : int32_t {
    ctConnectionString = 0,
    ctODBC = 1,
};

// Declared for clients; no member takes it.
enum SourceDBType : int32_t {
    stTable = 0,
    stProcedure = 1,
    stSQL = 2,
};

// ---------------------------------------------------------------------------
// Interfaces.

struct IDefField : IDispatch {
    ZV_IID("{C156BBA6-E22A-4059-B8A2-8FA476204C53}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Name(Bstr* pVal) = 0;
    virtual HRESULT get_Type(LONG* pVal) = 0;
    virtual HRESULT get_MaxLength(SHORT* pVal) = 0;
    virtual HRESULT get_IsNullAble(LONG* pVal) = 0;
    virtual HRESULT get_IsPrimaryKey(LONG* pVal) = 0;
    virtual HRESULT get_OctetLength(LONG* pVal) = 0;
    virtual HRESULT get_NumericPrecision(LONG* pVal) = 0;
    virtual HRESULT get_NumericScale(LONG* pVal) = 0;
    virtual HRESULT get_DateTimePrecision(LONG* pVal) = 0;
    virtual HRESULT get_ColumnHasDefault(LONG* pVal) = 0;
    virtual HRESULT get_ColumnDefault(Bstr* pVal) = 0;
    virtual HRESULT get_ColumnFlags(LONG* pVal) = 0;
    virtual HRESULT get_Description(Bstr* pVal) = 0;
    virtual HRESULT get_SimpleType(ZVParameterTypes* pVal) = 0;
    virtual HRESULT get_Value(Bstr* pVal) = 0;
    virtual HRESULT put_Value(const Bstr& newVal) = 0;
    virtual HRESULT get_Direction(DBSPParameterType* pVal) = 0;
    virtual HRESULT SetPrimaryKey(LONG isPK) = 0;
    virtual HRESULT Copy(IDefField* Field, const Bstr& Alias) = 0;
    virtual HRESULT RemoveAlias() = 0;
    virtual HRESULT get_OrdinalPosition(LONG* pVal) = 0;
    virtual HRESULT put_OrdinalPosition(LONG newVal) = 0;
    virtual HRESULT SetAlias(const Bstr& newVal) = 0;
    virtual HRESULT get_Parent(Bstr* pVal) = 0;
    virtual HRESULT put_Parent(const Bstr& newVal) = 0;
    virtual HRESULT get_FullName(Bstr* pVal) = 0;
    virtual HRESULT SetNewName(const Bstr& name) = 0;

protected:
    ~IDefField() = default;
};

struct IDefFields : IDispatch {
    ZV_IID("{BAF92302-2783-4AAB-95E2-6A9E72A16B58}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT get_Item(const Variant& Key, IDefField** pVal) = 0;

protected:
    ~IDefFields() = default;
};

// What tables, procedures and SQL statements have in common: columns and rows.
struct IDBObject : IDispatch {
    ZV_IID("{B13F457E-8553-4728-93D9-D84E687F66E1}");
    ZV_BASE(IDispatch);
    virtual HRESULT OpenSchema() = 0;
    virtual HRESULT get_Fields(IDefFields** pVal) = 0;
    virtual HRESULT get_Name(Bstr* pVal) = 0;
    virtual HRESULT MoveFirst() = 0;
    virtual HRESULT MoveNext() = 0;
    virtual HRESULT get_Eof(LONG* pVal) = 0;
    virtual HRESULT CloseRecordset() = 0;
    virtual HRESULT Refresh() = 0;

protected:
    ~IDBObject() = default;
};

struct IDefTable : IDBObject {
    ZV_IID("{D14256CC-2E7E-4078-84A2-33AF2A5D30EF}");
    ZV_BASE(IDBObject);
    virtual HRESULT get_Catalog(Bstr* pVal) = 0;
    virtual HRESULT get_Schema(Bstr* pVal) = 0;
    virtual HRESULT get_Description(Bstr* pVal) = 0;
    virtual HRESULT get_Type(Bstr* pVal) = 0;
    virtual HRESULT get_UseCustom(LONG* pVal) = 0;
    virtual HRESULT put_UseCustom(LONG newVal) = 0;

protected:
    ~IDefTable() = default;
};

struct IDefTables : IDispatch {
    ZV_IID("{DD0841F6-F82D-4751-8307-05ECD8A361AC}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Item(const Variant& Key, IDBObject** pVal) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;

protected:
    ~IDefTables() = default;
};

struct IDefProcedure : IDBObject {
    ZV_IID("{80C6A944-06A2-4C91-9D2B-3629BE65555B}");
    ZV_BASE(IDBObject);
    virtual HRESULT get_Catalog(Bstr* pVal) = 0;
    virtual HRESULT get_Schema(Bstr* pVal) = 0;
    virtual HRESULT get_Description(Bstr* pVal) = 0;
    virtual HRESULT get_Type(Bstr* pVal) = 0;
    virtual HRESULT get_Parameters(IDefFields** pVal) = 0;
    virtual HRESULT Execute() = 0;

protected:
    ~IDefProcedure() = default;
};

struct IDefProcedures : IDispatch {
    ZV_IID("{6F084D3C-0386-42A0-BEB8-D053B4E17020}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT get_Item(const Variant& Key, IDefProcedure** pVal) = 0;

protected:
    ~IDefProcedures() = default;
};

struct IDefSQL : IDBObject {
    ZV_IID("{F18D6668-5527-495E-81CE-3285AD2516E1}");
    ZV_BASE(IDBObject);
    virtual HRESULT get_SQLStatment(Bstr* pVal) = 0;
    virtual HRESULT put_SQLStatment(const Bstr& newVal) = 0;
    virtual HRESULT get_ParameterType(SQLParameterType* pVal) = 0;
    virtual HRESULT put_ParameterType(SQLParameterType newVal) = 0;
    virtual HRESULT Execute(const Bstr& SQL) = 0;

protected:
    ~IDefSQL() = default;
};

struct IDefSQLs : IDispatch {
    ZV_IID("{B7AB1BC9-E287-4A1C-91FA-751DAD915DEB}");
    ZV_BASE(IDispatch);
    virtual HRESULT Add(const Bstr& SQLStatment) = 0;
    virtual HRESULT Remove(LONG Index) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT get_Item(const Variant& Key, IDefSQL** pVal) = 0;

protected:
    ~IDefSQLs() = default;
};

struct IDefCatalog : IDispatch {
    ZV_IID("{E0B2CD51-7D3E-4382-B44F-D30E1266CD03}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Name(Bstr* pVal) = 0;

protected:
    ~IDefCatalog() = default;
};

struct IDefCatalogs : IDispatch {
    ZV_IID("{CE11450D-3464-41DD-95D1-7E9B93005FA7}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT get_Item(const Variant& Key, IDefCatalog** pVal) = 0;

protected:
    ~IDefCatalogs() = default;
};

struct IDefSchema : IDispatch {
    ZV_IID("{45D8408E-08C3-4569-9E13-65016BAF7A85}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Name(Bstr* pVal) = 0;
    virtual HRESULT get_Owner(Bstr* pVal) = 0;

protected:
    ~IDefSchema() = default;
};

struct IDefSchemas : IDispatch {
    ZV_IID("{E6F4125B-ED03-4297-97AF-B44C4099CCD1}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT get_Item(const Variant& Key, IDefSchema** pVal) = 0;

protected:
    ~IDefSchemas() = default;
};

struct ISQLModel : IDispatch {
    ZV_IID("{77980347-1FD6-4D54-9778-A71630F2692D}");
    ZV_BASE(IDispatch);
    virtual HRESULT SQL(Bstr* pVal) = 0;
    virtual HRESULT CountSQL(Bstr* pVal) = 0;
    virtual HRESULT From(Bstr* pVal) = 0;
    virtual HRESULT Where(Bstr* pVal) = 0;
    virtual HRESULT FieldsList(Bstr* pVal) = 0;
    virtual HRESULT getField(const Bstr& Alias, Bstr* ret) = 0;
    virtual HRESULT getAlias(const Bstr& Field, Bstr* ret) = 0;
    virtual HRESULT hasJoins(LONG* pVal) = 0;

protected:
    ~ISQLModel() = default;
};

struct ISQLCreator : IDispatch {
    ZV_IID("{CE7EFD82-D89F-42BC-AA62-C77195382581}");
    ZV_BASE(IDispatch);
    virtual HRESULT SQLSelectQuery(IDispatch* pZVObject, LONG IncludeWhere, Bstr* pResult) = 0;
    virtual HRESULT ErrorStr(Bstr* pVal) = 0;
    virtual HRESULT SQLInsertQuery(IDispatch* pZVObject, Bstr* pResult) = 0;
    virtual HRESULT SQLUpdateQuery(IDispatch* pZVObject, LONG IncludeWhere, Bstr* pResult) = 0;
    virtual HRESULT SQLDeleteQuery(IDispatch* pZVObject, LONG IncludeWhere, Bstr* pResult) = 0;
    virtual HRESULT SetData(const Bstr& svDataSource, const Bstr& svOrderBy, const Bstr& svFieldList,
                            const Bstr& svWhere, const Bstr& svOperation) = 0;
    virtual HRESULT FromQuery(IDispatch* pZVObject, Bstr* pRet) = 0;
    virtual HRESULT SourceColumns(IDispatch* pZVObject, Bstr* Result) = 0;
    virtual HRESULT IncludeWhere(LONG* pVal) = 0;
    virtual HRESULT GetSQL(IDispatch* pObjectModel, ISQLModel** pRet) = 0;
    virtual HRESULT DelimIsRequired(IDispatch* pZVObject, const Bstr& svCheckWord, LONG* pRet) = 0;

protected:
    ~ISQLCreator() = default;
};

struct ISQLParser : IDispatch {
    ZV_IID("{43C64B2C-AB04-40A0-9C2F-6C2BD24E89BD}");
    ZV_BASE(IDispatch);
    virtual HRESULT SetSQL(const Bstr& newValue) = 0;

protected:
    ~ISQLParser() = default;
};

struct IDBBrowser : IDispatch {
    ZV_IID("{6235BCB7-E146-4749-B314-4A6CBF46FD2B}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_CountDSN(LONG* pVal) = 0;
    virtual HRESULT get_ItemDSN(LONG Index, Bstr* pVal) = 0;
    virtual HRESULT FetchDSN() = 0;
    virtual HRESULT CreateDSN(LONG* lVal) = 0;
    virtual HRESULT CreateConnectionString(LONG* pVal) = 0;
    virtual HRESULT get_ConnectionString(Bstr* pVal) = 0;
    virtual HRESULT put_ConnectionString(const Bstr& newVal) = 0;
    virtual HRESULT get_Password(Bstr* pVal) = 0;
    virtual HRESULT put_Password(const Bstr& newVal) = 0;
    virtual HRESULT get_UserID(Bstr* pVal) = 0;
    virtual HRESULT put_UserID(const Bstr& newVal) = 0;
    virtual HRESULT ManageDSN() = 0;

protected:
    ~IDBBrowser() = default;
};

struct IConnection : IDispatch {
    ZV_IID("{F3BB80FE-3C06-4B54-BBD0-9CF5373DB63D}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Name(Bstr* pVal) = 0;
    virtual HRESULT put_Name(const Bstr& newVal) = 0;
    virtual HRESULT get_ConnectionString(Bstr* pVal) = 0;
    virtual HRESULT put_ConnectionString(const Bstr& newVal) = 0;
    virtual HRESULT get_Password(Bstr* pVal) = 0;
    virtual HRESULT put_Password(const Bstr& newVal) = 0;
    virtual HRESULT get_UserID(Bstr* pVal) = 0;
    virtual HRESULT put_UserID(const Bstr& newVal) = 0;
    virtual HRESULT Open() = 0;
    virtual HRESULT OpenSchema(OpenSchemaType Type) = 0;
    virtual HRESULT get_Tables(IDefTables** pVal) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT get_ConnectionType(DBConnectionType* pVal) = 0;
    virtual HRESULT put_ConnectionType(DBConnectionType newVal) = 0;
    virtual HRESULT get_Procedures(IDefProcedures** pVal) = 0;
    virtual HRESULT get_State(LONG* pVal) = 0;
    virtual HRESULT get_DBObjects(IDispatch** pVal) = 0;
    virtual HRESULT Refresh() = 0;
    virtual HRESULT get_Schema(Bstr* pVal) = 0;
    virtual HRESULT put_Schema(const Bstr& newVal) = 0;
    virtual HRESULT get_Catalog(Bstr* pVal) = 0;
    virtual HRESULT put_Catalog(const Bstr& newVal) = 0;
    virtual HRESULT get_IsVeiw(LONG* pVal) = 0;
    virtual HRESULT put_IsVeiw(LONG newVal) = 0;
    virtual HRESULT get_IsSynonym(LONG* pVal) = 0;
    virtual HRESULT put_IsSynonym(LONG newVal) = 0;
    virtual HRESULT get_IsSystem(LONG* pVal) = 0;
    virtual HRESULT put_IsSystem(LONG newVal) = 0;
    virtual HRESULT get_IsSystemView(LONG* pVal) = 0;
    virtual HRESULT put_IsSystemView(LONG newVal) = 0;
    virtual HRESULT get_IsAlias(LONG* pVal) = 0;
    virtual HRESULT put_IsAlias(LONG newVal) = 0;
    virtual HRESULT get_Catalogs(IDefCatalogs** pVal) = 0;
    virtual HRESULT get_Schemas(IDefSchemas** pVal) = 0;
    virtual HRESULT get_ObjectModel(IDispatch** pVal) = 0;
    virtual HRESULT put_ObjectModel(IDispatch* newVal) = 0;
    virtual HRESULT get_UseCustom(LONG* pVal) = 0;
    virtual HRESULT put_UseCustom(LONG newVal) = 0;
    virtual HRESULT put_Translations(IDispatch* newVal) = 0;
    virtual HRESULT get_SQLCreator(ISQLCreator** pVal) = 0;
    virtual HRESULT get_SQLParser(ISQLParser** pVal) = 0;
    virtual HRESULT get_Provider(Bstr* pVal) = 0;
    virtual HRESULT get_SQL(IDefSQL** pVal) = 0;

protected:
    ~IConnection() = default;
};

struct IConnections : IDispatch {
    ZV_IID("{2CB99CE5-2912-4B71-AF3E-167BC341863C}");
    ZV_BASE(IDispatch);
    virtual HRESULT Add(const Bstr& Name, const Bstr& ConnectionString, const Bstr& UserID, const Bstr& Password,
                        DBConnectionType Type, IConnection** pVal) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT Remove(const Variant& Key) = 0;
    virtual HRESULT get_Item(const Variant& Key, IConnection** pVal) = 0;
    virtual HRESULT Open(IDispatch* pObjectModel, IConnection** pVal) = 0;
    virtual HRESULT Test(IDispatch* pObjectModel, const Bstr& ConnectionString, const Bstr& UserID,
                         const Bstr& Password, DBConnectionType Type) = 0;
    virtual HRESULT get_DBNavigate(IDBBrowser** pVal) = 0;
    virtual HRESULT get_SQLCreator(ISQLCreator** pVal) = 0;
    virtual HRESULT Refresh(IDispatch* pObjectModel, IConnection** pRet) = 0;
    virtual HRESULT CloseAll() = 0;
    // Test on a worker thread: StartTest begins the try and answers at once (a try begun before is
    // dropped); TestResult answers 0 while it goes on, 1 when the connection opened, and the
    // driver's reason as an error when it did not.
    virtual HRESULT StartTest(IDispatch* pObjectModel, const Bstr& ConnectionString, const Bstr& UserID,
                              const Bstr& Password, DBConnectionType Type) = 0;
    virtual HRESULT TestResult(LONG* pVal) = 0;

protected:
    ~IConnections() = default;
};

// Dispatch interface: OnCloseAll(), dispid 1.
struct _IConnectionsEvents : IDispatch {
    ZV_IID("{B045ACD2-A86B-495A-97B8-3FE320A31603}");
    ZV_BASE(IDispatch);
};
inline constexpr DISPID DISPID_OnCloseAll = 1;

// ---------------------------------------------------------------------------
// Dispatch tables.

// clang-format off
ZV_DISPATCH_TABLE(IDefField)
{
    static const DispatchTable t(uuidof<IDefField>(), "IDefField", {
        dispGet<&IDefField::get_Name>(1, "Name"),
        dispGet<&IDefField::get_Type>(2, "Type"),
        dispGet<&IDefField::get_MaxLength>(3, "MaxLength"),
        dispGet<&IDefField::get_IsNullAble>(4, "IsNullAble"),
        dispGet<&IDefField::get_IsPrimaryKey>(5, "IsPrimaryKey"),
        dispGet<&IDefField::get_OctetLength>(6, "OctetLength"),
        dispGet<&IDefField::get_NumericPrecision>(7, "NumericPrecision"),
        dispGet<&IDefField::get_NumericScale>(8, "NumericScale"),
        dispGet<&IDefField::get_DateTimePrecision>(9, "DateTimePrecision"),
        dispGet<&IDefField::get_ColumnHasDefault>(10, "ColumnHasDefault"),
        dispGet<&IDefField::get_ColumnDefault>(11, "ColumnDefault"),
        dispGet<&IDefField::get_ColumnFlags>(12, "ColumnFlags"),
        dispGet<&IDefField::get_Description>(13, "Description"),
        dispGet<&IDefField::get_SimpleType>(14, "SimpleType"),
        dispGet<&IDefField::get_Value>(15, "Value"),
        dispPut<&IDefField::put_Value>(15, "Value", {"newVal"}),
        dispGet<&IDefField::get_Direction>(16, "Direction"),
        dispMethod<&IDefField::SetPrimaryKey>(17, "SetPrimaryKey", {"isPK"}),
        dispMethod<&IDefField::Copy>(18, "Copy", {"Field", "Alias"}),
        dispMethod<&IDefField::RemoveAlias>(19, "RemoveAlias"),
        dispGet<&IDefField::get_OrdinalPosition>(20, "OrdinalPosition"),
        dispPut<&IDefField::put_OrdinalPosition>(20, "OrdinalPosition", {"newVal"}),
        dispMethod<&IDefField::SetAlias>(21, "SetAlias", {"newVal"}),
        dispGet<&IDefField::get_Parent>(22, "Parent"),
        dispPut<&IDefField::put_Parent>(22, "Parent", {"newVal"}),
        dispGet<&IDefField::get_FullName>(23, "FullName"),
        dispMethod<&IDefField::SetNewName>(24, "SetNewName", {"name"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IDefFields)
{
    static const DispatchTable t(uuidof<IDefFields>(), "IDefFields", {
        dispGet<&IDefFields::get_Count>(1, "Count"),
        dispGet<&IDefFields::get_Item>(2, "Item", {"Key"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IDBObject)
{
    static const DispatchTable t(uuidof<IDBObject>(), "IDBObject", {
        dispMethod<&IDBObject::OpenSchema>(6, "OpenSchema"),
        dispGet<&IDBObject::get_Fields>(7, "Fields"),
        dispGet<&IDBObject::get_Name>(100, "Name"),
        dispMethod<&IDBObject::MoveFirst>(101, "MoveFirst"),
        dispMethod<&IDBObject::MoveNext>(102, "MoveNext"),
        dispGet<&IDBObject::get_Eof>(103, "Eof"),
        dispMethod<&IDBObject::CloseRecordset>(104, "CloseRecordset"),
        dispMethod<&IDBObject::Refresh>(105, "Refresh"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IDefTable)
{
    static const DispatchTable t(uuidof<IDefTable>(), "IDefTable", {
        dispGet<&IDefTable::get_Catalog>(2, "Catalog"),
        dispGet<&IDefTable::get_Schema>(3, "Schema"),
        dispGet<&IDefTable::get_Description>(4, "Description"),
        dispGet<&IDefTable::get_Type>(5, "Type"),
        dispGet<&IDefTable::get_UseCustom>(8, "UseCustom"),
        dispPut<&IDefTable::put_UseCustom>(8, "UseCustom", {"newVal"}),
    }, &DispatchTableOf<IDBObject>::get(), &dispUpcast<IDefTable, IDBObject>);
    return t;
}

ZV_DISPATCH_TABLE(IDefTables)
{
    static const DispatchTable t(uuidof<IDefTables>(), "IDefTables", {
        dispGet<&IDefTables::get_Item>(2, "Item", {"Key"}),
        dispGet<&IDefTables::get_Count>(3, "Count"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IDefProcedure)
{
    static const DispatchTable t(uuidof<IDefProcedure>(), "IDefProcedure", {
        dispGet<&IDefProcedure::get_Catalog>(2, "Catalog"),
        dispGet<&IDefProcedure::get_Schema>(3, "Schema"),
        dispGet<&IDefProcedure::get_Description>(4, "Description"),
        dispGet<&IDefProcedure::get_Type>(5, "Type"),
        dispGet<&IDefProcedure::get_Parameters>(8, "Parameters"),
        dispMethod<&IDefProcedure::Execute>(9, "Execute"),
    }, &DispatchTableOf<IDBObject>::get(), &dispUpcast<IDefProcedure, IDBObject>);
    return t;
}

ZV_DISPATCH_TABLE(IDefProcedures)
{
    static const DispatchTable t(uuidof<IDefProcedures>(), "IDefProcedures", {
        dispGet<&IDefProcedures::get_Count>(1, "Count"),
        dispGet<&IDefProcedures::get_Item>(2, "Item", {"Key"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IDefSQL)
{
    static const DispatchTable t(uuidof<IDefSQL>(), "IDefSQL", {
        dispGet<&IDefSQL::get_SQLStatment>(2, "SQLStatment"),
        dispPut<&IDefSQL::put_SQLStatment>(2, "SQLStatment", {"newVal"}),
        dispGet<&IDefSQL::get_ParameterType>(3, "ParameterType"),
        dispPut<&IDefSQL::put_ParameterType>(3, "ParameterType", {"newVal"}),
        dispMethod<&IDefSQL::Execute>(4, "Execute", {"SQL"}),
    }, &DispatchTableOf<IDBObject>::get(), &dispUpcast<IDefSQL, IDBObject>);
    return t;
}

ZV_DISPATCH_TABLE(IDefSQLs)
{
    static const DispatchTable t(uuidof<IDefSQLs>(), "IDefSQLs", {
        dispMethod<&IDefSQLs::Add>(1, "Add", {"SQLStatment"}),
        dispMethod<&IDefSQLs::Remove>(2, "Remove", {"Index"}),
        dispGet<&IDefSQLs::get_Count>(3, "Count"),
        dispGet<&IDefSQLs::get_Item>(4, "Item", {"Key"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IDefCatalog)
{
    static const DispatchTable t(uuidof<IDefCatalog>(), "IDefCatalog", {
        dispGet<&IDefCatalog::get_Name>(1, "Name"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IDefCatalogs)
{
    static const DispatchTable t(uuidof<IDefCatalogs>(), "IDefCatalogs", {
        dispGet<&IDefCatalogs::get_Count>(1, "Count"),
        dispGet<&IDefCatalogs::get_Item>(2, "Item", {"Key"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IDefSchema)
{
    static const DispatchTable t(uuidof<IDefSchema>(), "IDefSchema", {
        dispGet<&IDefSchema::get_Name>(1, "Name"),
        dispGet<&IDefSchema::get_Owner>(2, "Owner"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IDefSchemas)
{
    static const DispatchTable t(uuidof<IDefSchemas>(), "IDefSchemas", {
        dispGet<&IDefSchemas::get_Count>(1, "Count"),
        dispGet<&IDefSchemas::get_Item>(2, "Item", {"Key"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(ISQLModel)
{
    static const DispatchTable t(uuidof<ISQLModel>(), "ISQLModel", {
        dispMethod<&ISQLModel::SQL>(2, "SQL"),
        dispMethod<&ISQLModel::CountSQL>(3, "CountSQL"),
        dispMethod<&ISQLModel::From>(4, "From"),
        dispMethod<&ISQLModel::Where>(5, "Where"),
        dispMethod<&ISQLModel::FieldsList>(6, "FieldsList"),
        dispMethod<&ISQLModel::getField>(7, "getField", {"Alias"}),
        dispMethod<&ISQLModel::getAlias>(8, "getAlias", {"Field"}),
        dispMethod<&ISQLModel::hasJoins>(9, "hasJoins"),
    });
    return t;
}

ZV_DISPATCH_TABLE(ISQLCreator)
{
    static const DispatchTable t(uuidof<ISQLCreator>(), "ISQLCreator", {
        dispMethod<&ISQLCreator::SQLSelectQuery>(1, "SQLSelectQuery",
                                                 {"pZVObject", {"IncludeWhere", Variant(int32_t(0))}}),
        dispMethod<&ISQLCreator::ErrorStr>(2, "ErrorStr"),
        dispMethod<&ISQLCreator::SQLInsertQuery>(3, "SQLInsertQuery", {"pZVObject"}),
        dispMethod<&ISQLCreator::SQLUpdateQuery>(4, "SQLUpdateQuery",
                                                 {"pZVObject", {"IncludeWhere", Variant(int32_t(0))}}),
        dispMethod<&ISQLCreator::SQLDeleteQuery>(5, "SQLDeleteQuery",
                                                 {"pZVObject", {"IncludeWhere", Variant(int32_t(0))}}),
        dispMethod<&ISQLCreator::SetData>(6, "SetData",
                                          {"svDataSource", "svOrderBy", "svFieldList", "svWhere", "svOperation"}),
        dispMethod<&ISQLCreator::FromQuery>(7, "FromQuery", {"pZVObject"}),
        dispMethod<&ISQLCreator::SourceColumns>(8, "SourceColumns", {"pZVObject"}),
        dispMethod<&ISQLCreator::IncludeWhere>(9, "IncludeWhere"),
        dispMethod<&ISQLCreator::GetSQL>(10, "GetSQL", {"pObjectModel"}),
        dispMethod<&ISQLCreator::DelimIsRequired>(11, "DelimIsRequired", {"pZVObject", "svCheckWord"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(ISQLParser)
{
    static const DispatchTable t(uuidof<ISQLParser>(), "ISQLParser", {
        dispMethod<&ISQLParser::SetSQL>(1, "SetSQL", {"newValue"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IDBBrowser)
{
    static const DispatchTable t(uuidof<IDBBrowser>(), "IDBBrowser", {
        dispGet<&IDBBrowser::get_CountDSN>(2, "CountDSN"),
        dispGet<&IDBBrowser::get_ItemDSN>(3, "ItemDSN", {"Index"}),
        dispMethod<&IDBBrowser::FetchDSN>(4, "FetchDSN"),
        dispMethod<&IDBBrowser::CreateDSN>(5, "CreateDSN"),
        dispMethod<&IDBBrowser::CreateConnectionString>(6, "CreateConnectionString"),
        dispGet<&IDBBrowser::get_ConnectionString>(7, "ConnectionString"),
        dispPut<&IDBBrowser::put_ConnectionString>(7, "ConnectionString", {"newVal"}),
        dispGet<&IDBBrowser::get_Password>(8, "Password"),
        dispPut<&IDBBrowser::put_Password>(8, "Password", {"newVal"}),
        dispGet<&IDBBrowser::get_UserID>(9, "UserID"),
        dispPut<&IDBBrowser::put_UserID>(9, "UserID", {"newVal"}),
        dispMethod<&IDBBrowser::ManageDSN>(10, "ManageDSN"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IConnection)
{
    static const DispatchTable t(uuidof<IConnection>(), "IConnection", {
        dispGet<&IConnection::get_Name>(1, "Name"),
        dispPut<&IConnection::put_Name>(1, "Name", {"newVal"}),
        dispGet<&IConnection::get_ConnectionString>(2, "ConnectionString"),
        dispPut<&IConnection::put_ConnectionString>(2, "ConnectionString", {"newVal"}),
        dispGet<&IConnection::get_Password>(3, "Password"),
        dispPut<&IConnection::put_Password>(3, "Password", {"newVal"}),
        dispGet<&IConnection::get_UserID>(4, "UserID"),
        dispPut<&IConnection::put_UserID>(4, "UserID", {"newVal"}),
        dispMethod<&IConnection::Open>(5, "Open"),
        dispMethod<&IConnection::OpenSchema>(6, "OpenSchema", {"Type"}),
        dispGet<&IConnection::get_Tables>(7, "Tables"),
        dispMethod<&IConnection::Close>(8, "Close"),
        dispGet<&IConnection::get_ConnectionType>(9, "ConnectionType"),
        dispPut<&IConnection::put_ConnectionType>(9, "ConnectionType", {"newVal"}),
        dispGet<&IConnection::get_Procedures>(10, "Procedures"),
        dispGet<&IConnection::get_State>(11, "State"),
        dispGet<&IConnection::get_DBObjects>(13, "DBObjects"),
        dispMethod<&IConnection::Refresh>(114, "Refresh"),
        dispGet<&IConnection::get_Schema>(115, "Schema"),
        dispPut<&IConnection::put_Schema>(115, "Schema", {"newVal"}),
        dispGet<&IConnection::get_Catalog>(116, "Catalog"),
        dispPut<&IConnection::put_Catalog>(116, "Catalog", {"newVal"}),
        dispGet<&IConnection::get_IsVeiw>(117, "IsVeiw"),
        dispPut<&IConnection::put_IsVeiw>(117, "IsVeiw", {"newVal"}),
        dispGet<&IConnection::get_IsSynonym>(118, "IsSynonym"),
        dispPut<&IConnection::put_IsSynonym>(118, "IsSynonym", {"newVal"}),
        dispGet<&IConnection::get_IsSystem>(119, "IsSystem"),
        dispPut<&IConnection::put_IsSystem>(119, "IsSystem", {"newVal"}),
        dispGet<&IConnection::get_IsSystemView>(120, "IsSystemView"),
        dispPut<&IConnection::put_IsSystemView>(120, "IsSystemView", {"newVal"}),
        dispGet<&IConnection::get_IsAlias>(121, "IsAlias"),
        dispPut<&IConnection::put_IsAlias>(121, "IsAlias", {"newVal"}),
        dispGet<&IConnection::get_Catalogs>(122, "Catalogs"),
        dispGet<&IConnection::get_Schemas>(123, "Schemas"),
        dispGet<&IConnection::get_ObjectModel>(124, "ObjectModel"),
        dispPut<&IConnection::put_ObjectModel>(124, "ObjectModel", {"newVal"}),
        dispGet<&IConnection::get_UseCustom>(125, "UseCustom"),
        dispPut<&IConnection::put_UseCustom>(125, "UseCustom", {"newVal"}),
        dispPut<&IConnection::put_Translations>(126, "Translations", {"newVal"}),
        dispGet<&IConnection::get_SQLCreator>(127, "SQLCreator"),
        dispGet<&IConnection::get_SQLParser>(128, "SQLParser"),
        dispGet<&IConnection::get_Provider>(129, "Provider"),
        dispGet<&IConnection::get_SQL>(15, "SQL"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IConnections)
{
    static const DispatchTable t(uuidof<IConnections>(), "IConnections", {
        dispMethod<&IConnections::Add>(1, "Add", {"Name", "ConnectionString", "UserID", "Password", "Type"}),
        dispGet<&IConnections::get_Count>(2, "Count"),
        dispMethod<&IConnections::Remove>(4, "Remove", {"Key"}),
        dispGet<&IConnections::get_Item>(5, "Item", {"Key"}),
        dispMethod<&IConnections::Open>(6, "Open", {"pObjectModel"}),
        dispMethod<&IConnections::Test>(7, "Test", {"pObjectModel", "ConnectionString", "UserID", "Password", "Type"}),
        dispGet<&IConnections::get_DBNavigate>(8, "DBNavigate"),
        dispGet<&IConnections::get_SQLCreator>(9, "SQLCreator"),
        dispMethod<&IConnections::Refresh>(10, "Refresh", {"pObjectModel"}),
        dispMethod<&IConnections::CloseAll>(11, "CloseAll"),
        dispMethod<&IConnections::StartTest>(12, "StartTest", {"pObjectModel", "ConnectionString", "UserID", "Password", "Type"}),
        dispMethod<&IConnections::TestResult>(13, "TestResult"),
    });
    return t;
}

ZV_DISPATCH_TABLE(_IConnectionsEvents)
{
    static const DispatchTable t(uuidof<_IConnectionsEvents>(), "_IConnectionsEvents", {
        dispEvent(DISPID_OnCloseAll, "OnCloseAll"),
    });
    return t;
}
// clang-format on
