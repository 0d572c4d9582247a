// The SQL model: a data source's table list and table references read, names
// quoted, statements checked and their markers filled, and parameter values
// formatted for the database. The input's parts are the statement (or data
// source), the data type, the value, the database format and the display format.

#include "databasesettings.h"
#include "defsql.h"
#include "fuzztarget.h"
#include "sqlgen.h"
#include "valueformat.h"

ZV_FUZZ_TARGET(sql)
{
    std::string_view parts[5];
    zv::fuzz::split(zv::fuzz::bytes(data, size), parts);
    const std::string statement(parts[0]), dataType(parts[1]), value(parts[2]), dbFormat(parts[3]), format(parts[4]);

    (void)zv::database::isSelectStatement(statement);
    (void)zv::database::escapeSqlText(statement, true);
    (void)zv::database::removeLeftoverTokens(statement);
    for (const char* delimiters : {"[]", "\"\"", "``", ""}) {
        zv::database::CDatabaseSettings settings;
        if (*delimiters) {
            settings.fieldLeftDelim = std::string(1, delimiters[0]);
            settings.fieldRightDelim = std::string(1, delimiters[1]);
        }
        zv::database::SqlGeneration gen(nullptr, settings);
        for (const auto& table : gen.SplitDataSource(statement)) (void)table.key();
        (void)gen.ParseReference(statement);
        (void)gen.QuoteQualified(statement, true);
        // The statement's markers filled with the value, read as the database the format names reads it (or
        // every database, when it names none).
        const auto lexicon = zv::database::SqlLexicon::forDatabase(dbFormat, *delimiters ? delimiters[0] : '"',
                                                                   *delimiters ? delimiters[1] : '"');
        std::string refused;
        (void)zv::database::substituteMarkers(statement, {{dataType, value}, {dbFormat, ""}}, lexicon, &refused);
    }

    zv::database::CValueFormatter formatter;
    (void)formatter.FormatByTypeName(dataType, value, dbFormat, format);
    for (int typeCode : {3, 5, 7, 11, 129, 133, 135}) {
        zv::database::CValueFormatter byCode;
        (void)byCode.FormatByDbType(typeCode, value, dbFormat, format);
    }
    (void)zv::database::stripEnclosingQuotes(value);
    (void)zv::database::isNumberText(value);
    return 0;
}
