#pragma once
// The data conversion library of the stand-in. Every conversion reads the
// source buffer into a Value and writes the Value in the destination type, so
// that rowsets, parameters and IDataConvert share one set of rules.

#include <cstdint>
#include <string>

#include "platform/com/comptr.h"
#include "platform/oledb/oledb.h"

namespace zv::oledb {

struct Value {
    enum class Kind { Null, Int, UInt, Real, Bool, Text, Bytes, Currency, Date, Time, Timestamp, Guid };
    Kind kind = Kind::Null;
    int64_t i = 0;     // Int, Currency (value times 10,000)
    uint64_t u = 0;    // UInt
    double d = 0;      // Real
    bool b = false;    // Bool
    std::string text;  // Text (UTF-8), Bytes (raw)
    DBTIMESTAMP ts;    // Date (date part), Time (time part), Timestamp
    GUID guid;

    static Value null() { return {}; }
    static Value ofInt(int64_t v)
    {
        Value x;
        x.kind = Kind::Int;
        x.i = v;
        return x;
    }
    static Value ofUInt(uint64_t v)
    {
        Value x;
        x.kind = Kind::UInt;
        x.u = v;
        return x;
    }
    static Value ofReal(double v)
    {
        Value x;
        x.kind = Kind::Real;
        x.d = v;
        return x;
    }
    static Value ofBool(bool v)
    {
        Value x;
        x.kind = Kind::Bool;
        x.b = v;
        return x;
    }
    static Value ofText(std::string v)
    {
        Value x;
        x.kind = Kind::Text;
        x.text = std::move(v);
        return x;
    }
    static Value ofBytes(std::string v)
    {
        Value x;
        x.kind = Kind::Bytes;
        x.text = std::move(v);
        return x;
    }
    bool isNull() const { return kind == Kind::Null; }
};

// Reads a value stored in type at src (srcLength bytes for text and bytes;
// ~0 for text up to its terminator). DB_E_UNSUPPORTEDCONVERSION for a type it
// cannot read.
HRESULT readValue(DBTYPE type, const void* src, DBLENGTH srcLength, Value* out);

// Writes v in type at dst (at most dstMax bytes for variable-length types,
// text cut at a character boundary and terminated). Answers the status;
// *length receives the bytes of the value (without terminator).
DBSTATUS writeValue(const Value& v, DBTYPE type, void* dst, DBLENGTH dstMax, DBLENGTH* length, BYTE precision,
                    BYTE scale);

bool canConvert(DBTYPE src, DBTYPE dst);
// Bytes of a fixed-size type; 0 for variable-length ones.
DBLENGTH fixedSize(DBTYPE type);
bool isTextType(DBTYPE type);

// The text a value converts to (what DBTYPE_STR receives).
std::string valueToText(const Value& v);
// The value a text converts to for type; false when it does not convert.
bool textToValue(std::string_view text, DBTYPE type, Value* out);

// The IDataConvert object (CLSID_OLEDB_CONVERSIONLIBRARY).
ComPtr<IDataConvert> createDataConvert();

}  // namespace zv::oledb
