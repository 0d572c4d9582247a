#pragma once
// One SELECT/COUNT generation for a data component: the column list, the FROM
// part (ANSI join trees or the WHERE form of joins), the WHERE part from the
// component's "TableParameters" and the ORDER BY part. The database-type
// settings are passed in and live only as long as the generation: nothing is
// process-wide, so two generations never see each other's settings.
//
// Names read from the component (tables, aliases, fields, expression column
// names, placeholder names) are identifiers: they are quoted part by part, and
// a name that would need delimiters on a type that has none refuses the whole
// statement. Text the developer writes as SQL on purpose (orderBy, fieldsList,
// expressions) is written as it stands.

#include <string>
#include <vector>

#include "common/zvom.h"
#include "databasesettings.h"

namespace zv::database {

// One part of a name in a data source.
struct NamePart {
    std::string text;        // without delimiters
    bool delimited = false;  // written in the type's delimiters: it stays in them
};

// One table reference of a data source.
struct TableEntry {
    std::vector<NamePart> parts;  // the qualified name, part by part
    std::string name;             // the parts' texts joined with "." (the key when there is no alias)
    std::string alias;            // without delimiters; "" when none
    bool aliasDelimited = false;
    const std::string& key() const { return alias.empty() ? name : alias; }
};

// The values given to SetData, in force for one statement.
struct SetDataValues {
    std::string dataSource, orderBy, fieldList;
};

struct GeneratedStatement {
    std::string sql, countSql, from, joinWhere, columns, dataSource;
    bool hasAnsiJoins = false;
};

class SqlGeneration {
public:
    // component: the data component, read through the engine's interfaces.
    // setData: the SetData values when they are in force, else null.
    SqlGeneration(IZVObject* component, const CDatabaseSettings& settings, const SetDataValues* setData = nullptr);

    // The whole statement. includeWhere adds the WHERE and ORDER BY parts;
    // modelMode keeps the WHERE form's join conditions out of the FROM text.
    HRESULT Build(bool includeWhere, bool modelMode, GeneratedStatement* out);
    HRESULT From(std::string* out);
    HRESULT Columns(std::string* out);

    // The building blocks, public for the tests.
    std::vector<TableEntry> SplitDataSource(std::string_view text);
    // The name part of a table reference ("[dbo].[a b] x" -> parts dbo, a b).
    TableEntry ParseReference(std::string_view reference) const;
    std::string QuoteQualified(std::string_view identifier, bool splitAtDot);
    std::string QuoteName(std::string_view name);
    static std::string OperatorText(std::string_view conditionType);
    std::string BuildFrom();
    std::string BuildWhere();
    std::string ColumnList();
    std::string OrderBy();

    // E_INVALIDARG once a name was refused; the text built is then not to be used.
    HRESULT status() const { return status_; }
    const std::string& refusal() const { return refusal_; }
    // What the statement leaves out of the component's settings, for the developer to read.
    const std::vector<std::string>& notes() const { return notes_; }
    const std::string& joinWhere() const { return joinWhere_; }
    bool hasAnsiJoins() const { return hasAnsiJoins_; }
    const std::string& dataSource() const { return dataSource_; }

    bool modelMode = false;
    struct Node;  // a table in an ANSI join tree

private:
    struct JoinEntry {
        std::string left, right, keyword, condition;
    };

    std::string DataSourceText();
    std::string TableText(const std::string& key);
    std::string EntryText(const TableEntry& e);
    std::string JoinCondition(IZVObject* link);
    std::string LinkTableKey(IZVObject* link, const char* attribute) const;
    bool OrientationPasses(const std::string& L, const std::string& R, const std::vector<std::string>& keys,
                           const std::vector<JoinEntry>& entries);
    std::string AnsiJoinText(std::vector<JoinEntry> entries);
    std::string NodeText(Node* node);
    std::string ParameterCondition(IZVObject* item);
    std::string FieldColumns();
    std::string ExpressionColumns();
    std::string StarColumns();
    void Refuse(std::string_view name);

    IZVObject* component_;
    CDatabaseSettings settings_;  // a copy: the generation never outlives its own settings
    const SetDataValues* setData_;
    std::vector<TableEntry> tableList_;
    std::vector<ComPtr<IZVObject>> links_;
    std::vector<std::string> notes_;
    std::string joinWhere_, dataSource_, refusal_;
    bool hasAnsiJoins_ = false;
    HRESULT status_ = S_OK;
};

}  // namespace zv::database
