#pragma once
// CDefSQL: a component's own SELECT statement, its "{name}" parameter markers
// filled with the component's parameter values, checked, run to learn its
// columns, and walked row by row. It also runs any other SQL text once.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/zvdb.h"
#include "connectioncontext.h"
#include "platform/com/comobject.h"
#include "recordsource.h"
#include "sqltextscanner.h"

namespace zv::database {

class CDefSQL : public ComObject<CDefSQL, IDefSQL, ISupportErrorInfo> {
public:
    HRESULT OpenSchema() override;
    HRESULT get_Fields(IDefFields** pVal) override;
    HRESULT get_Name(Bstr* pVal) override;
    HRESULT MoveFirst() override;
    HRESULT MoveNext() override;
    HRESULT get_Eof(LONG* pVal) override;
    HRESULT CloseRecordset() override;
    HRESULT Refresh() override;
    HRESULT get_SQLStatment(Bstr* pVal) override;
    HRESULT put_SQLStatment(const Bstr& newVal) override;
    HRESULT get_ParameterType(SQLParameterType* pVal) override;
    HRESULT put_ParameterType(SQLParameterType newVal) override;
    HRESULT Execute(const Bstr& SQL) override;
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

    void setContext(std::shared_ptr<CConnectionContext> context);
    // Forgets what was loaded (the connection closed or reopened).
    void resetState();
    HRESULT Expand(std::string* out);

    std::string statement;
    SQLParameterType parameterType = SQLParameterFromSQL;

private:
    // The text with its markers written for the session as it is now.
    HRESULT expandText(const std::string& text, std::string* out);

    std::shared_ptr<CConnectionContext> context_;
    CRecordSource rs_;
    int loaded_ = 0;
    std::string loadedStatement_;  // the statement whose columns were read, run for rows
    std::string lastExpanded_;
};

class CDefSQLs : public ComObject<CDefSQLs, IDefSQLs> {
public:
    HRESULT Add(const Bstr& SQLStatment) override;
    HRESULT Remove(LONG Index) override;
    HRESULT get_Count(LONG* pVal) override;
    HRESULT get_Item(const Variant& Key, IDefSQL** pVal) override;
    void setContext(std::shared_ptr<CConnectionContext> context) { context_ = std::move(context); }

private:
    std::vector<ComPtr<CDefSQL>> items_;
    std::shared_ptr<CConnectionContext> context_;
};

// The SELECT check: leading white space skipped, "select" without case, then
// the end, a blank, a line feed or a tab.
bool isSelectStatement(const std::string& statement);
// A value as it goes between single quotes: quotes doubled, and backslashes
// too for the database systems that read them as escapes.
std::string escapeSqlText(const std::string& value, bool escapeBackslashes);
// How the connection's database reads quoted text: the database the driver
// names, else every reading (the type's delimiters among them).
SqlLexicon sqlLexicon(const CConnectionContext& context);
// ... under the session settings given (those a later statement of a batch may have).
SqlLexicon sqlLexicon(const CConnectionContext& context, const SqlSessionSettings& session);
// How the session reads literals, asked of it; an answer clears sqlSessionStale, a failed
// question leaves it set and answers the database's default reading.
SqlSessionSettings readSqlSession(const std::shared_ptr<CConnectionContext>& context);
// The statement with every "{name}" marker of values replaced, in one pass over
// the statement as written: a value that holds a marker is not replaced again.
// The first value of a name wins. A value is written for the place of its
// marker: in a literal or a delimited name its closing quote is doubled (and
// backslashes where they escape), in code its single quotes are. Outside
// literals and delimited names a value, empty or not, never joins the text
// beside it into a comment ("-" before "-5" gets a blank between). A value that
// would still leave its literal, name or comment, or that holds a NUL (which
// ends the text for some drivers), is refused: the result is empty and
// *refused names it.
struct MarkerValue {
    std::string name, value;
};
std::string substituteMarkers(std::string_view statement, const std::vector<MarkerValue>& values,
                              const SqlLexicon& lexicon = {}, std::string* refused = nullptr);

HRESULT createDefSQL(REFIID riid, void** ppv);
HRESULT createDefSQLs(REFIID riid, void** ppv);

}  // namespace zv::database
