#pragma once
// The SQL generator objects that connections, collections and tables hand out:
// SQLCreator (statements for a data component), SQLModel (the parts of the
// last statement, and the alias lookup) and SQLParser (keeps a text).

#include <string>

#include "common/zvdb.h"
#include "databasesettings.h"
#include "platform/com/comobject.h"
#include "platform/com/outparam.h"
#include "sqlgen.h"

namespace zv::database {

class CSQLModel : public ComObject<CSQLModel, ISQLModel> {
public:
    HRESULT SQL(Bstr* pVal) override { return zv::copyOut(sql, pVal); }
    HRESULT CountSQL(Bstr* pVal) override { return zv::copyOut(countSql, pVal); }
    HRESULT From(Bstr* pVal) override { return zv::copyOut(from, pVal); }
    HRESULT Where(Bstr* pVal) override { return zv::copyOut(where, pVal); }
    HRESULT FieldsList(Bstr* pVal) override { return zv::copyOut(fieldsList, pVal); }
    HRESULT getField(const Bstr& Alias, Bstr* ret) override;
    HRESULT getAlias(const Bstr& Field, Bstr* ret) override;
    HRESULT hasJoins(LONG* pVal) override;

    LONG joins = 0;
    std::string dataSource, sql, countSql, from, where, fieldsList;
    // The component and its settings as of the statement (the lookup splits the data source with them).
    IDispatch* component = nullptr;
    CDatabaseSettings settings;
};

class CSQLCreator : public ComObject<CSQLCreator, ISQLCreator, ISupportErrorInfo> {
public:
    CSQLCreator();

    HRESULT SQLSelectQuery(IDispatch* pZVObject, LONG IncludeWhere, Bstr* pResult) override;
    // No error text is kept: the answer is always empty.
    HRESULT ErrorStr(Bstr* pVal) override { return zv::copyOut(Bstr::empty(), pVal); }
    HRESULT SQLInsertQuery(IDispatch* pZVObject, Bstr* pResult) override;
    HRESULT SQLUpdateQuery(IDispatch* pZVObject, LONG IncludeWhere, Bstr* pResult) override;
    HRESULT SQLDeleteQuery(IDispatch* pZVObject, LONG IncludeWhere, Bstr* pResult) override;
    HRESULT SetData(const Bstr& svDataSource, const Bstr& svOrderBy, const Bstr& svFieldList, const Bstr& svWhere,
                    const Bstr& svOperation) override;
    HRESULT FromQuery(IDispatch* pZVObject, Bstr* pRet) override;
    HRESULT SourceColumns(IDispatch* pZVObject, Bstr* Result) override;
    HRESULT IncludeWhere(LONG* pVal) override;
    HRESULT GetSQL(IDispatch* pObjectModel, ISQLModel** pRet) override;
    HRESULT DelimIsRequired(IDispatch* pZVObject, const Bstr& svCheckWord, LONG* pRet) override;
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return riid == uuidof<ISQLCreator>() ? S_OK : S_FALSE; }

private:
    // One statement for the component, with the settings matched by "database"
    // (useTypeName) or "serverDatabase".
    HRESULT Build(IDispatch* component, bool useTypeName, bool modelMode, bool includeWhere, std::string* sql);
    // The SetData values for this call, or null; the flag lasts one call.
    const database::SetDataValues* TakeSetData();
    HRESULT Refused(const database::SqlGeneration& g);
    static void TellDeveloper(IZVObject* component, const std::string& text);

    IDispatch* component_ = nullptr;
    bool useSetData_ = false;
    database::SetDataValues setData_, inForce_;
    std::string where_, operation_;
    std::vector<std::string> notes_;  // of the last statement built
    std::string joinWhere_;
    LONG includeWhere_ = 0;
    bool hasAnsiJoins_ = false;
    ComPtr<CSQLModel> model_;
};

class CSQLParser : public ComObject<CSQLParser, ISQLParser, ISupportErrorInfo> {
public:
    HRESULT SetSQL(const Bstr& newValue) override
    {
        sql = newValue.toUtf8();
        return S_OK;
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return riid == uuidof<ISQLParser>() ? S_OK : S_FALSE; }
    std::string sql;
};

HRESULT createSQLCreatorObject(ISQLCreator** out);
HRESULT createSQLParserObject(ISQLParser** out);
HRESULT createSQLCreator(REFIID riid, void** ppv);
HRESULT createSQLParser(REFIID riid, void** ppv);
HRESULT createSQLModel(REFIID riid, void** ppv);

}  // namespace zv::database
