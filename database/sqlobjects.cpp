/*
 * Implements the COM-facing SQL objects. CSQLCreator turns a data component into SELECT, FROM and
 * column text by running one SqlGeneration per call, and CSQLModel keeps the parts of the last
 * statement built for GetSQL's callers. SetData sets up values for one call only: the next
 * generating call takes a copy through TakeSetData and clears the flag, and the insert, update and
 * delete calls clear it without using it. Build and FromQuery record the join state of the FROM
 * part they built; GetSQL resets the ANSI flag first, and the other calls only ever set it. A
 * refused name is reported through ReportError, and the call returns the generation's status.
 */
#include "sqlobjects.h"

#include "ansitext.h"
#include "dberrors.h"
#include "engineaccess.h"
#include "platform/com/outparam.h"

namespace zv::database {

HRESULT CSQLModel::hasJoins(LONG* pVal) { return zv::copyOut(joins, pVal); }

// Declared for the reverse lookup, which getAlias already answers both ways.
HRESULT CSQLModel::getField(const Bstr&, Bstr*) { return E_INVALIDARG; }

// Answers in both directions, compared without case: a field whose fieldName matches gives its
// alias, and one whose alias matches gives its fieldName. The first field that matches either way
// wins.
HRESULT CSQLModel::getAlias(const Bstr& Field, Bstr* ret)
{
    if (!ret) return E_POINTER;
    ComPtr<IZVObject> c = asModelObject(component);
    ComPtr<IZVCollection> fields;
    if (!c || FAILED(collection(c.get(), "Fields", &fields)) || !fields) {
        ReportError(CLSID_SQLModel, "Invalid pointer on Fields.");
        return E_FAIL;
    }
    // The data source is split with the settings kept from the statement, so table keys are read
    // as the statement read them.
    SqlGeneration g(c.get(), settings);
    std::vector<TableEntry> tables = g.SplitDataSource(dataSource);
    std::string wanted = Field.toUtf8();
    LONG n = 0;
    // A failed count leaves n at 0, and the lookup then answers E_INVALIDARG.
    count(fields.get(), &n);
    for (LONG i = 1; i <= n; ++i) {
        ComPtr<IZVObject> f;
        if (FAILED(item(fields.get(), i, &f)) || !f) continue;
        std::string tableName = attributeOr(f.get(), "tableName");
        bool known = false;
        // Only fields of a table in the data source count, matched by its alias, or by its name
        // when it has none. With "orders o", a field whose tableName is "o" counts and one whose
        // tableName is "orders" does not.
        for (const auto& t : tables) known = known || sameNoCase(t.key(), tableName);
        if (!known) continue;
        std::string fieldName = attributeOr(f.get(), "fieldName"), alias = attributeOr(f.get(), "alias");
        if (sameNoCase(fieldName, wanted)) {
            *ret = Bstr::fromUtf8(alias);
            return S_OK;
        }
        if (sameNoCase(alias, wanted)) {
            *ret = Bstr::fromUtf8(fieldName);
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

CSQLCreator::CSQLCreator() : model_(CSQLModel::create()) {}

const SetDataValues* CSQLCreator::TakeSetData()
{
    // The values are copied into inForce_, which only this method writes, and the generation reads
    // them through the returned pointer. The flag is cleared so the next call builds without them.
    if (!useSetData_) return nullptr;
    useSetData_ = false;
    inForce_ = setData_;
    return &inForce_;
}

HRESULT CSQLCreator::Refused(const SqlGeneration& g)
{
    ReportError(CLSID_SQLCreator, g.refusal());
    return g.status();
}

// A warning in the engine's messages window, once: the same statement is built at every generation.
void CSQLCreator::TellDeveloper(IZVObject* component, const std::string& text)
{
    ComPtr<IZVApplication> app;
    ComPtr<IZVMessagesWindow> messages;
    if (FAILED(application(component, &app)) || !app || FAILED(app->get_MessagesWindow(messages.put())) || !messages)
        return;
    // Only the newest message is compared, so a note is added again once another message has come
    // after it.
    LONG n = 0;
    Bstr last;
    if (SUCCEEDED(messages->get_Count(&n)) && n > 0 && SUCCEEDED(messages->get_Message(n, &last)) &&
        last.toUtf8() == text)
        return;
    messages->AddMessage(zvMessageWarning, Bstr::fromUtf8(text));
}

HRESULT CSQLCreator::Build(IDispatch* component, bool useTypeName, bool modelMode, bool includeWhere, std::string* sql)
{
    // useTypeName picks which of the component's database settings apply. These settings go into
    // the generation and, on success, into the model.
    CDatabaseSettings settings(component, useTypeName);
    ComPtr<IZVObject> c = asModelObject(component);
    SqlGeneration g(c.get(), settings, TakeSetData());
    GeneratedStatement st;
    HRESULT hr = g.Build(includeWhere, modelMode, &st);
    // The FROM part was built even when a name was refused: the join state follows it.
    joinWhere_ = g.joinWhere();
    // The flag only goes up here. GetSQL is the one call that lowers it, so it reports ANSI joins
    // seen since the last GetSQL.
    if (g.hasAnsiJoins()) hasAnsiJoins_ = true;
    if (FAILED(hr)) return Refused(g);
    // The notes and all of the model's parts change only when the statement was built, so a
    // refused statement leaves the last good one in place.
    notes_ = g.notes();
    model_->sql = st.sql;
    model_->countSql = st.countSql;
    model_->from = st.from;
    model_->where = st.joinWhere;
    model_->fieldsList = st.columns;
    model_->dataSource = st.dataSource;
    model_->settings = settings;
    *sql = st.sql;
    return S_OK;
}

HRESULT CSQLCreator::SQLSelectQuery(IDispatch* pZVObject, LONG IncludeWhere, Bstr* pResult)
{
    // This is stored before the null check, so even a call refused for a null component changes
    // it.
    includeWhere_ = IncludeWhere;
    if (!pZVObject) return E_INVALIDARG;
    component_ = pZVObject;
    std::string sql;
    HRESULT hr = Build(pZVObject, true, false, includeWhere_ != 0, &sql);
    useSetData_ = false;
    if (FAILED(hr)) return hr;
    // Generation writes this statement into the page: what it left out is told there.
    for (const std::string& note : notes_) TellDeveloper(asModelObject(pZVObject).get(), note);
    if (!pResult) return E_POINTER;
    *pResult = Bstr::fromUtf8(sql);
    return S_OK;
}

// No INSERT, UPDATE or DELETE text is written: the pages write their own.
HRESULT CSQLCreator::SQLInsertQuery(IDispatch* pZVObject, Bstr* pResult)
{
    // The empty text is written before the component is checked, so a null component still gets an
    // empty result along with E_INVALIDARG.
    if (pResult) *pResult = Bstr::empty();
    if (!pZVObject) return E_INVALIDARG;
    component_ = pZVObject;
    // A pending SetData is dropped here and never carries over to a later select.
    useSetData_ = false;
    return S_OK;
}

HRESULT CSQLCreator::SQLUpdateQuery(IDispatch* pZVObject, LONG IncludeWhere, Bstr* pResult)
{
    // Only this flag differs from an insert. Delete comes through here as well, so all three
    // return empty text.
    includeWhere_ = IncludeWhere;
    return SQLInsertQuery(pZVObject, pResult);
}

HRESULT CSQLCreator::SQLDeleteQuery(IDispatch* pZVObject, LONG IncludeWhere, Bstr* pResult)
{
    return SQLUpdateQuery(pZVObject, IncludeWhere, pResult);
}

HRESULT CSQLCreator::SetData(const Bstr& svDataSource, const Bstr& svOrderBy, const Bstr& svFieldList,
                             const Bstr& svWhere, const Bstr& svOperation)
{
    // Only the data source, order and field list reach the generation, through TakeSetData at the
    // next generating call.
    setData_ = {svDataSource.toUtf8(), svOrderBy.toUtf8(), svFieldList.toUtf8()};
    where_ = svWhere.toUtf8();
    operation_ = svOperation.toUtf8();
    useSetData_ = true;
    return S_OK;
}

HRESULT CSQLCreator::FromQuery(IDispatch* pZVObject, Bstr* pRet)
{
    if (!pZVObject) return E_INVALIDARG;
    component_ = pZVObject;
    // These are always the "database"-matched settings (useTypeName true), as in SQLSelectQuery;
    // only GetSQL builds with the other ones.
    CDatabaseSettings settings(pZVObject, true);
    ComPtr<IZVObject> c = asModelObject(pZVObject);
    SqlGeneration g(c.get(), settings, TakeSetData());
    std::string from;
    HRESULT hr = g.From(&from);
    joinWhere_ = g.joinWhere();
    if (g.hasAnsiJoins()) hasAnsiJoins_ = true;
    // The model's data source follows this FROM even when a name was refused, whereas Build leaves
    // the model unchanged in that case.
    model_->dataSource = g.dataSource();
    if (FAILED(hr)) return Refused(g);
    if (!pRet) return E_POINTER;
    *pRet = Bstr::fromUtf8(from);
    return S_OK;
}

HRESULT CSQLCreator::SourceColumns(IDispatch* pZVObject, Bstr* Result)
{
    if (!pZVObject) return E_INVALIDARG;
    component_ = pZVObject;
    CDatabaseSettings settings(pZVObject, true);
    ComPtr<IZVObject> c = asModelObject(pZVObject);
    SqlGeneration g(c.get(), settings, TakeSetData());
    std::string columns;
    HRESULT hr = g.Columns(&columns);
    if (FAILED(hr)) return Refused(g);
    if (!Result) return E_POINTER;
    *Result = Bstr::fromUtf8(columns);
    return S_OK;
}

// Gives 1 when the last FromQuery or Build left join conditions for the WHERE part, whatever
// includeWhere_ holds.
HRESULT CSQLCreator::IncludeWhere(LONG* pVal) { return zv::copyOut(joinWhere_.empty() ? 0 : 1, pVal); }

HRESULT CSQLCreator::GetSQL(IDispatch* pObjectModel, ISQLModel** pRet)
{
    includeWhere_ = 0;
    hasAnsiJoins_ = false;
    if (!pObjectModel) return E_INVALIDARG;
    component_ = pObjectModel;
    // Only a component whose sourceType is "Table", in any case, gets a model; any other is
    // refused before anything is built.
    if (!sameNoCase(attributeOr(asModelObject(pObjectModel).get(), "sourceType"), "Table")) return E_INVALIDARG;
    std::string sql;
    // The statement is built in model mode with the "serverDatabase" settings, and its join
    // conditions reach the model's Where.
    HRESULT hr = Build(pObjectModel, false, true, false, &sql);
    useSetData_ = false;
    model_->component = pObjectModel;
    // The model keeps the data source the statement was built from, so that
    // its alias lookup finds the statement's tables.
    model_->joins = hasAnsiJoins_ || !joinWhere_.empty() ? 1 : 0;
    // A refused statement gives S_FALSE and no model, although the model's component and joins
    // were already updated.
    if (FAILED(hr)) return S_FALSE;
    if (!pRet) return E_POINTER;
    *pRet = model_.get();
    (*pRet)->AddRef();
    return S_OK;
}

HRESULT CSQLCreator::DelimIsRequired(IDispatch* pZVObject, const Bstr& svCheckWord, LONG* pRet)
{
    if (!pZVObject) return E_INVALIDARG;
    component_ = pZVObject;
    if (!pRet) return E_POINTER;
    CDatabaseSettings settings(pZVObject, true);
    *pRet = settings.DelimIsRequired(svCheckWord.toUtf8()) ? 1 : 0;
    return S_OK;
}

HRESULT createSQLCreatorObject(ISQLCreator** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    return CSQLCreator::create()->QueryInterface(uuidof<ISQLCreator>(), reinterpret_cast<void**>(out));
}

HRESULT createSQLParserObject(ISQLParser** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    return CSQLParser::create()->QueryInterface(uuidof<ISQLParser>(), reinterpret_cast<void**>(out));
}

HRESULT createSQLCreator(REFIID riid, void** ppv) { return CSQLCreator::create()->QueryInterface(riid, ppv); }
HRESULT createSQLParser(REFIID riid, void** ppv) { return CSQLParser::create()->QueryInterface(riid, ppv); }
HRESULT createSQLModel(REFIID riid, void** ppv) { return CSQLModel::create()->QueryInterface(riid, ppv); }

}  // namespace zv::database
