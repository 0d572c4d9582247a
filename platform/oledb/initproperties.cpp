/*
 * Maps initialisation-string keywords to DBINIT property identifiers. Their values live in one map
 * keyed by identifier, shared by the string side (apply, pairs) and the IDBProperties side
 * (getProperties, setProperties). Values that arrive through apply or setProperties are first
 * converted to their keyword's type, so pairs() can format each one by that type.
 */
#include "platform/oledb/initproperties.h"

#include <charconv>

#include "platform/text/text.h"

namespace zv::oledb {

const std::vector<InitKeyword>& initKeywords()
{
    // The order of this table is the order in which pairs() writes keywords and getProperties
    // lists every property.
    static const std::vector<InitKeyword> k = {
        {"Password", DBPROP_AUTH_PASSWORD, VT_BSTR},
        {"Persist Security Info", DBPROP_AUTH_PERSIST_SENSITIVE_AUTHINFO, VT_BOOL},
        {"User ID", DBPROP_AUTH_USERID, VT_BSTR},
        {"Data Source", DBPROP_INIT_DATASOURCE, VT_BSTR},
        {"Extended Properties", DBPROP_INIT_PROVIDERSTRING, VT_BSTR},
        {"Initial Catalog", DBPROP_INIT_CATALOG, VT_BSTR},
        {"Location", DBPROP_INIT_LOCATION, VT_BSTR},
        {"Connect Timeout", DBPROP_INIT_TIMEOUT, VT_I4},
    };
    return k;
}

const InitKeyword* findInitKeyword(std::string_view keyword)
{
    for (const auto& k : initKeywords())
        if (zv::text::equalsNoCase(k.keyword, keyword)) return &k;
    return nullptr;
}

const InitKeyword* findInitKeyword(DBPROPID id)
{
    for (const auto& k : initKeywords())
        if (k.id == id) return &k;
    return nullptr;
}

bool InitProperties::apply(const std::vector<KeyValue>& pairs, std::string* badKey)
{
    for (const auto& kv : pairs) {
        if (zv::text::equalsNoCase(kv.key, "Provider")) continue;
        const InitKeyword* k = findInitKeyword(kv.key);
        if (!k) continue;
        if (k->vt == VT_BSTR) {
            values_[k->id] = Variant(kv.value);
        } else if (k->vt == VT_BOOL) {
            std::string_view v = zv::text::trim(kv.value);
            // Words are matched without case and digits exactly: "YES" and "-1" are true, while
            // "2" is rejected.
            if (zv::text::equalsNoCase(v, "true") || v == "-1" || v == "1" || zv::text::equalsNoCase(v, "yes")) {
                values_[k->id] = Variant(true);
            } else if (zv::text::equalsNoCase(v, "false") || v == "0" || zv::text::equalsNoCase(v, "no")) {
                values_[k->id] = Variant(false);
            } else {
                if (badKey) *badKey = kv.key;
                // Pairs before the rejected one stay stored; the map is not rolled back.
                return false;
            }
        } else {
            std::string_view v = zv::text::trim(kv.value);
            int32_t n = 0;
            auto r = std::from_chars(v.data(), v.data() + v.size(), n);
            // The whole trimmed text must be a non-negative 32-bit number. "30" is taken, "30s"
            // stops short of the end, "-5" is below zero, "" does not parse and "99999999999" is
            // out of range.
            if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 0) {
                if (badKey) *badKey = kv.key;
                return false;
            }
            values_[k->id] = Variant(n);
        }
    }
    return true;
}

std::vector<KeyValue> InitProperties::pairs(bool includePassword) const
{
    std::vector<KeyValue> out;
    for (const auto& k : initKeywords()) {
        // Leaving the password out lets a string be shown or saved without it. Unset properties
        // are left out as well.
        if (k.id == DBPROP_AUTH_PASSWORD && !includePassword) continue;
        auto it = values_.find(k.id);
        if (it == values_.end()) continue;
        std::string v;
        if (k.vt == VT_BOOL)
            v = it->second.boolVal() ? "True" : "False";
        else
            v = it->second.toUtf8();
        out.push_back({k.keyword, v});
    }
    return out;
}

void InitProperties::set(DBPROPID id, Variant value) { values_[id] = std::move(value); }

void InitProperties::remove(DBPROPID id) { values_.erase(id); }

std::optional<Variant> InitProperties::get(DBPROPID id) const
{
    auto it = values_.find(id);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::string InitProperties::text(DBPROPID id) const
{
    auto it = values_.find(id);
    return it == values_.end() ? std::string() : it->second.toUtf8();
}

HRESULT InitProperties::getProperties(const std::vector<DBPROPIDSET>& sets, std::vector<DBPROPSET>* out) const
{
    if (!out) return E_POINTER;
    // Builds one DBINIT set holding every stored property in keyword order, each marked required
    // and OK.
    auto allSet = [&] {
        DBPROPSET s;
        s.guidPropertySet = DBPROPSET_DBINIT;
        for (const auto& k : initKeywords()) {
            auto it = values_.find(k.id);
            if (it != values_.end())
                s.rgProperties.push_back({k.id, DBPROPOPTIONS_REQUIRED, DBPROPSTATUS_OK, it->second});
        }
        return s;
    };
    // No requested sets means all properties. Requests for other property sets get no entry in
    // out, and out is appended to, not cleared.
    if (sets.empty()) {
        out->push_back(allSet());
        return S_OK;
    }
    bool missing = false;
    for (const auto& req : sets) {
        if (req.guidPropertySet != DBPROPSET_DBINIT) continue;
        if (req.rgPropertyIDs.empty()) {
            out->push_back(allSet());
            continue;
        }
        DBPROPSET s;
        s.guidPropertySet = DBPROPSET_DBINIT;
        for (DBPROPID id : req.rgPropertyIDs) {
            auto it = values_.find(id);
            DBPROP p{id, DBPROPOPTIONS_REQUIRED, DBPROPSTATUS_OK, Variant()};
            if (it != values_.end())
                p.vValue = it->second;
            else if (!findInitKeyword(id)) {
                p.dwStatus = DBPROPSTATUS_NOTSUPPORTED;
                missing = true;
            }
            s.rgProperties.push_back(std::move(p));
        }
        out->push_back(std::move(s));
    }
    return missing ? DB_S_ERRORSOCCURRED : S_OK;
}

HRESULT InitProperties::setProperties(const std::vector<DBPROPSET>& sets)
{
    bool bad = false;
    for (const auto& s : sets) {
        if (s.guidPropertySet != DBPROPSET_DBINIT) {
            bad = true;
            continue;
        }
        for (const auto& p : s.rgProperties) {
            const InitKeyword* k = findInitKeyword(p.dwPropertyID);
            if (!k) {
                bad = true;
                continue;
            }
            // An empty value clears the property instead of storing an empty one.
            if (p.vValue.isEmpty()) {
                values_.erase(p.dwPropertyID);
                continue;
            }
            Variant v;
            // The value is converted to the keyword's type. On failure the earlier value stays,
            // the other properties are still applied and the call ends with DB_E_ERRORSOCCURRED.
            if (FAILED(Variant::ChangeType(&v, p.vValue, 0, k->vt))) {
                bad = true;
                continue;
            }
            values_[p.dwPropertyID] = std::move(v);
        }
    }
    return bad ? DB_E_ERRORSOCCURRED : S_OK;
}

}  // namespace zv::oledb
