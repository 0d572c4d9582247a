/*
 * Keeps the accessors a rowset hands out and moves values between rows of Value and a consumer's
 * bound buffer. AccessorTable::create checks each DBBINDING against the column list, or only its
 * ordinal and type when no list is given, and stores a copy of the bindings under a new handle.
 * find gives a rowset those bindings back for fillRow, which writes each bound column's value,
 * length and status parts at their offsets. readBound and writeBound do the same for one binding,
 * reading or writing.
 */
#include "platform/oledb/rowsetbase_p.h"

#include <cstring>

namespace zv::oledb {

namespace {

// memcpy instead of a cast: offsets come from the consumer's binding and need not be aligned for
// T.
template <class T> void put(void* data, DBBYTEOFFSET offset, T v)
{
    std::memcpy(static_cast<char*>(data) + offset, &v, sizeof v);
}

template <class T> T get(const void* data, DBBYTEOFFSET offset)
{
    T v{};
    std::memcpy(&v, static_cast<const char*>(data) + offset, sizeof v);
    return v;
}

}  // namespace

HRESULT AccessorTable::create(DBACCESSORFLAGS flags, DBCOUNTITEM count, const DBBINDING* bindings,
                              const std::vector<DBCOLUMNINFO>* columns, HACCESSOR* accessor, DBBINDSTATUS* status)
{
    if (!accessor) return E_POINTER;
    *accessor = 0;
    if (count && !bindings) return E_INVALIDARG;
    if (!(flags & (DBACCESSOR_ROWDATA | DBACCESSOR_PARAMETERDATA))) return E_INVALIDARG;
    bool bad = false;
    for (DBCOUNTITEM i = 0; i < count; ++i) {
        const DBBINDING& b = bindings[i];
        DBBINDSTATUS s = DBBINDSTATUS_OK;
        if (columns) {
            // Ordinals are 1-based, so ordinal 0 is refused along with any past the last column.
            if (b.iOrdinal < 1 || b.iOrdinal > columns->size())
                s = DBBINDSTATUS_BADORDINAL;
            else if (!canConvert((*columns)[b.iOrdinal - 1].wType, b.wType))
                s = DBBINDSTATUS_UNSUPPORTEDCONVERSION;
        } else if (b.iOrdinal < 1 || !(fixedSize(b.wType) || isTextType(b.wType) || b.wType == DBTYPE_BYTES)) {
            s = DBBINDSTATUS_BADORDINAL;
        }
        if (status) status[i] = s;
        if (s != DBBINDSTATUS_OK) bad = true;
    }
    // Every binding is checked first so that status gets an entry for each; one bad binding keeps
    // the accessor from being made, and *accessor stays 0.
    if (bad) return DB_E_ERRORSOCCURRED;
    // Handles count up from 1, so the 0 written to *accessor on failure is never a handle in the
    // table.
    HACCESSOR h = next_++;
    accessors_[h] = std::vector<DBBINDING>(bindings, bindings + count);
    *accessor = h;
    return S_OK;
}

HRESULT AccessorTable::release(HACCESSOR accessor)
{
    return accessors_.erase(accessor) ? S_OK : DB_E_BADACCESSORHANDLE;
}

const std::vector<DBBINDING>* AccessorTable::find(HACCESSOR accessor) const
{
    auto it = accessors_.find(accessor);
    return it == accessors_.end() ? nullptr : &it->second;
}

HRESULT fillRow(const Row& row, const std::vector<DBCOLUMNINFO>& columns, const std::vector<DBBINDING>& bindings,
                void* data)
{
    if (!data && !bindings.empty()) return E_INVALIDARG;
    size_t failed = 0;
    for (const DBBINDING& b : bindings) {
        // A binding whose ordinal lies outside the row or the columns keeps this status, counts as
        // failed, and gets 0 in its length part.
        DBSTATUS st = DBSTATUS_E_BADACCESSOR;
        DBLENGTH length = 0;
        if (b.iOrdinal >= 1 && b.iOrdinal <= row.size() && b.iOrdinal <= columns.size()) {
            const Value& v = row[b.iOrdinal - 1];
            if (b.dwPart & DBPART_VALUE) {
                DBLENGTH max = fixedSize(b.wType) ? fixedSize(b.wType) : b.cbMaxLen;
                st = writeValue(v, b.wType, static_cast<char*>(data) + b.obValue, max, &length, b.bPrecision, b.bScale);
            } else {
                st = v.isNull() ? DBSTATUS_S_ISNULL : DBSTATUS_S_OK;
            }
        }
        // NULL and truncated values still count as delivered.
        if (st != DBSTATUS_S_OK && st != DBSTATUS_S_ISNULL && st != DBSTATUS_S_TRUNCATED) ++failed;
        if (b.dwPart & DBPART_LENGTH) put<DBLENGTH>(data, b.obLength, length);
        if (b.dwPart & DBPART_STATUS) put<DBSTATUS>(data, b.obStatus, st);
    }
    if (failed == 0) return S_OK;
    // With three bindings and one failure the result is DB_S_ERRORSOCCURRED; only when all three
    // fail is it DB_E_ERRORSOCCURRED.
    return failed == bindings.size() ? DB_E_ERRORSOCCURRED : DB_S_ERRORSOCCURRED;
}

HRESULT readBound(const DBBINDING& b, const void* data, Value* out)
{
    *out = Value();
    if (b.dwPart & DBPART_STATUS) {
        DBSTATUS st = get<DBSTATUS>(data, b.obStatus);
        // A NULL or default status leaves *out as the empty Value, whatever the value part holds.
        if (st == DBSTATUS_S_ISNULL || st == DBSTATUS_S_DEFAULT) return S_OK;
    }
    if (!(b.dwPart & DBPART_VALUE)) return S_OK;
    // All ones marks a length that is not known (no length part, and a type neither of fixed size
    // nor DBTYPE_BYTES); readValue gets it as it is.
    DBLENGTH length = ~DBLENGTH(0);
    if (b.dwPart & DBPART_LENGTH)
        length = get<DBLENGTH>(data, b.obLength);
    else if (fixedSize(b.wType))
        length = fixedSize(b.wType);
    else if (b.wType == DBTYPE_BYTES)
        length = b.cbMaxLen;
    const char* p = static_cast<const char*>(data) + b.obValue;
    // A length part of 100 with cbMaxLen 20 reads 20 bytes; for DBTYPE_STR a terminator before
    // that shortens it further.
    if (isTextType(b.wType) && length != ~DBLENGTH(0)) {
        // Never read past the binding's own place.
        length = std::min(length, b.cbMaxLen);
        if (b.wType == DBTYPE_STR) length = strnlen(p, static_cast<size_t>(length));
    }
    return readValue(b.wType, p, length, out);
}

void writeBound(const Value& value, const DBBINDING& b, void* data)
{
    DBLENGTH length = 0;
    DBSTATUS st = DBSTATUS_S_OK;
    if (b.dwPart & DBPART_VALUE) {
        DBLENGTH max = fixedSize(b.wType) ? fixedSize(b.wType) : b.cbMaxLen;
        st = writeValue(value, b.wType, static_cast<char*>(data) + b.obValue, max, &length, b.bPrecision, b.bScale);
    } else if (value.isNull()) {
        st = DBSTATUS_S_ISNULL;
    }
    if (b.dwPart & DBPART_LENGTH) put<DBLENGTH>(data, b.obLength, length);
    if (b.dwPart & DBPART_STATUS) put<DBSTATUS>(data, b.obStatus, st);
}

}  // namespace zv::oledb
