#pragma once
// A stored procedure parameter as the component declares it, the OLE DB type
// its type name stands for, and how it is declared and bound over each path.

#include <string>

#include "platform/oledb/odbcheaders.h"
#include "platform/oledb/oledbtypes.h"

namespace zv::database {

struct SPParameter {
    std::string name;
    std::string typeName;
    int16_t typeCode = 0;
    std::string direction;
    std::string defaultValue;
    int dataSize = 0;
    LONG precision = 0;
    LONG scale = 0;
    std::string format;
    std::string dbFormat;
    int oledb = 0;

    // Every declared value equal (strings compared exactly).
    bool sameDeclaration(const SPParameter& o) const;
};

int16_t typeCodeOfName(const std::string& typeName);
// 1 input, 2 output, 3 both, 0 none ("ReturnValue" counts as output).
int parameterFlags(const std::string& direction);
bool takesValue(const std::string& direction);
// The declared size by type code (Part rules, with text sized for its value).
size_t declaredSize(const SPParameter& p, size_t valueLength);
// "DBTYPE_I4" and the like; null for codes without one.
const char16_t* oledbTypeName(int16_t typeCode);

struct OdbcParamTypes {
    SQLSMALLINT ioType;
    SQLSMALLINT cType;
    SQLSMALLINT sqlType;
    size_t cSize;    // bytes of the C type (0: variable)
    DBTYPE storage;  // how the value sits in its place
};
OdbcParamTypes odbcParamTypes(const SPParameter& p);
// How the value sits in its place over OLE DB.
DBTYPE oledbStorage(int16_t typeCode);

}  // namespace zv::database
