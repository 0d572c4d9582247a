#pragma once
// CDefField: one column of a table, view or result, or one parameter of a
// stored procedure, with its type, size, keys and the value of the current row.

#include <string>

#include "common/zvdb.h"
#include "platform/com/comobject.h"

namespace zv::database {

class CDefField : public ComObject<CDefField, IDefField> {
public:
    HRESULT get_Name(Bstr* pVal) override;
    HRESULT get_Type(LONG* pVal) override;
    HRESULT get_MaxLength(SHORT* pVal) override;
    HRESULT get_IsNullAble(LONG* pVal) override;
    HRESULT get_IsPrimaryKey(LONG* pVal) override;
    HRESULT get_OctetLength(LONG* pVal) override;
    HRESULT get_NumericPrecision(LONG* pVal) override;
    HRESULT get_NumericScale(LONG* pVal) override;
    HRESULT get_DateTimePrecision(LONG* pVal) override;
    HRESULT get_ColumnHasDefault(LONG* pVal) override;
    HRESULT get_ColumnDefault(Bstr* pVal) override;
    HRESULT get_ColumnFlags(LONG* pVal) override;
    HRESULT get_Description(Bstr* pVal) override;
    HRESULT get_SimpleType(ZVParameterTypes* pVal) override;
    HRESULT get_Value(Bstr* pVal) override;
    HRESULT put_Value(const Bstr& newVal) override;
    HRESULT get_Direction(DBSPParameterType* pVal) override;
    HRESULT SetPrimaryKey(LONG isPK) override;
    HRESULT Copy(IDefField* Field, const Bstr& Alias) override;
    HRESULT RemoveAlias() override;
    HRESULT get_OrdinalPosition(LONG* pVal) override;
    HRESULT put_OrdinalPosition(LONG newVal) override;
    HRESULT SetAlias(const Bstr& newVal) override;
    HRESULT get_Parent(Bstr* pVal) override;
    HRESULT put_Parent(const Bstr& newVal) override;
    HRESULT get_FullName(Bstr* pVal) override;
    HRESULT SetNewName(const Bstr& name) override;

    // The record, in UTF-8.
    std::string name, description, columnDefault, value, parent, fullName;
    LONG type = 0;
    ULONG maxLength = 0;
    LONG numericPrecision = 0, numericScale = 0, dateTimePrecision = 0;
    ULONG columnFlags = 0;
    LONG octetLength = 0, ordinalPosition = 0;
    LONG isNullable = 0, isPrimaryKey = 0, columnHasDefault = 0;
    LONG direction = UNKNOWN;
};

// The OLE DB type of an ODBC SQL type (taken as a signed 16-bit number); long
// types also set the column flags (long) and the size (0).
LONG oledbTypeOfOdbc(int32_t sqlType, ULONG* columnFlags, ULONG* maxLength);
ZVParameterTypes simpleTypeOf(LONG type, ULONG columnFlags);
SHORT shortMaxLength(ULONG stored);

HRESULT createDefField(REFIID riid, void** ppv);

}  // namespace zv::database
