#pragma once
// CDatabaseSettings: what the database type of a component's connection says
// about identifiers, dates and joins (from the engine's database definitions),
// and the text operations built on it: whether a name needs delimiters,
// quoting, splitting qualified names, and the parts of a table reference.

#include <string>
#include <string_view>
#include <vector>

#include "common/zvom.h"
#include "platform/com/comptr.h"
#include "platform/oledb/odbcheaders.h"

namespace zv::database {

class CDatabaseSettings {
public:
    CDatabaseSettings() = default;
    // Reads the settings of the component's connection type (by "database" when
    // useTypeName is set, else by "serverDatabase").
    CDatabaseSettings(IDispatch* component, bool useTypeName);

    // Reloads for a component; 1 when a delimiter or the type name changed since the last load.
    int Load(IDispatch* component);
    void ReadDatabaseKeyWords(SQLHDBC dbc);
    void ReadDatabaseKeyWords(IUnknown* dataSource);

    bool DelimIsRequired(std::string_view name) const;
    // The name delimited when it needs it. A name that is already one complete
    // delimited identifier stays as it is; otherwise embedded right delimiters
    // are doubled, so that no name can end its delimiters early.
    std::string Quote(std::string_view name) const;
    // A name as it is stored (never delimited) delimited when it needs it, its
    // right delimiters doubled; "" when it needs delimiters the type has none of.
    std::string QuoteRaw(std::string_view name) const;
    // A stored name in delimiters whether it needs them or not (the developer
    // wrote it so), its right delimiters doubled; "" for an empty name or a type without delimiters.
    std::string Delimit(std::string_view name) const;
    // Every part of a dotted name quoted (Quote), the dots kept.
    std::string QuoteQualified(std::string_view name) const;
    // The parts of a dotted name, split at every dot outside complete delimited parts.
    std::vector<std::string_view> DottedParts(std::string_view name) const;
    // The pieces of text between the separators that stand outside complete
    // delimited identifiers (a left delimiter that never closes is a plain character).
    std::vector<std::string_view> SplitOutsideDelimiters(std::string_view text, char separator) const;
    // Whether name is exactly one identifier enclosed in the field delimiters.
    bool IsDelimited(std::string_view name) const;
    // Position just after the delimited identifier starting at start (npos when
    // it does not start with the left delimiter or never closes); a doubled
    // right delimiter stands for itself inside it.
    size_t DelimitedEnd(std::string_view s, size_t start) const;
    // The name inside one complete delimited identifier, doubled right delimiters undone.
    std::string Unwrap(std::string_view delimited) const;
    std::string SplitPrefix(std::string_view name) const;
    std::string StripPrefix(std::string_view name) const;
    std::string TableNamePart(std::string_view reference, bool keepDelimiters) const;
    // The alias of a table reference ("customers c" -> "c").
    std::string TableAlias(std::string_view reference) const;
    bool IsOracle() const;
    // PostgreSQL folds names without delimiters to lower case.
    bool IsPostgres() const;

    std::string databaseKeyWords;
    std::string fieldLeftDelim, fieldRightDelim;
    std::string dateLeftDelim, dateRightDelim;
    std::string joinSyntax;
    std::string ansiKeyWords;
    std::string typeKeyWords;
    std::string joinType;
    std::string typeName;
    std::string serverTypeName;
    int useTypeName = 1;
    ComPtr<IDispatch> component;

private:
    HRESULT FindConnectionType(IZVObject* component);
    HRESULT ReadDefinition(IZVObject* component);
    bool IsType(std::string_view name) const;

    std::string rememberedLeft_, rememberedRight_, rememberedDateLeft_, rememberedDateRight_, rememberedType_;
};

// ",WORD,OTHER," from "word,other"; "" stays "".
std::string keyWordList(std::string_view list);

}  // namespace zv::database
