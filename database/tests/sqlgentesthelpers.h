#pragma once
// Database-type settings as the engine's definitions give them, and small
// builders of data components for the SQL generation tests.

#include <string>

#include "databasesettings.h"
#include "fakeengine.h"
#include "sqlgen.h"

namespace zv::database::test {

struct TypeDef {
    const char* name;
    const char* left;
    const char* right;
    const char* dateLeft;
    const char* dateRight;
    const char* joinSyntax;
    const char* joinType;
};

// The kinds of the engine's definitions: double quotes, square brackets, back
// quotes, the WHERE form of joins, "#" dates, and a type without delimiters.
inline const TypeDef kTypes[] = {
    {"ANSI", "\"", "\"", "'", "'", "ANSI", "Nested"},   {"MSSQL", "[", "]", "'", "'", "ANSI", "Nested"},
    {"MySQL", "`", "`", "'", "'", "ANSI", "Simple"},    {"Oracle", "\"", "\"", "'", "'", "WHERE", "Simple"},
    {"MSAccess", "[", "]", "#", "#", "ANSI", "Nested"}, {"Plain", "", "", "", "", "ANSI", "Nested"},
};

inline CDatabaseSettings settingsFor(const TypeDef& t)
{
    CDatabaseSettings s;
    s.typeName = t.name;
    s.fieldLeftDelim = t.left;
    s.fieldRightDelim = t.right;
    s.dateLeftDelim = t.dateLeft;
    s.dateRightDelim = t.dateRight;
    s.joinSyntax = t.joinSyntax;
    s.joinType = t.joinType;
    if (*t.left) s.ansiKeyWords = keyWordList("SELECT,FROM,ORDER,TABLE,WHERE,GROUP,USER");
    return s;
}

inline CDatabaseSettings settingsFor(const std::string& name)
{
    for (const auto& t : kTypes)
        if (name == t.name) return settingsFor(t);
    return {};
}

// The settings of a type as the shipped components/Databases/Databases.xml defines it.
inline CDatabaseSettings shippedSettings(const std::string& typeName)
{
    Model model;
    model.addShippedDatabases();
    model.app->project->addConnection({{"name", "shipped"}, {"database", typeName}});
    ComPtr<Component> c = model.component({{"connection", "shipped"}});
    CDatabaseSettings s(c.get(), true);
    s.component = nullptr;  // the settings outlive the model
    return s;
}

inline std::string select(IZVObject* c, const CDatabaseSettings& s, bool includeWhere = true, HRESULT* hr = nullptr)
{
    database::SqlGeneration g(c, s);
    database::GeneratedStatement st;
    HRESULT r = g.Build(includeWhere, false, &st);
    if (hr) *hr = r;
    return st.sql;
}

inline std::string count(IZVObject* c, const CDatabaseSettings& s)
{
    database::SqlGeneration g(c, s);
    database::GeneratedStatement st;
    g.Build(true, false, &st);
    return st.countSql;
}

inline void link(Component& c, const std::string& left, const std::string& right, const std::string& fieldLeft,
                 const std::string& fieldRight, const std::string& joinType = "inner",
                 const std::string& conditionType = "Equal")
{
    c.add("JoinLinks", {{"tableLeft", left},
                        {"tableRight", right},
                        {"fieldLeft", fieldLeft},
                        {"fieldRight", fieldRight},
                        {"joinType", joinType},
                        {"conditionType", conditionType}});
}

}  // namespace zv::database::test
