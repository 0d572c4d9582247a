// The native side of the script bridge: one handler per request of the shim.

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/com/classregistry.h"
#include "platform/scriptbridge/bridgecore_p.h"
#include "platform/scriptbridge/scriptobject_p.h"

namespace zv {

using bridge::Failure;

namespace {

// A handle or script value number as a message gives it: a whole number in
// the range of LONG; none for anything else (a forged or garbled message).
std::optional<LONG> wholeNumber(const QJsonValue& v)
{
    // Rejects anything that is not a JSON number, then fractions and values outside LONG: 3.0
    // gives 3, while 3.5 gives none.
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (std::floor(d) != d || d < double(std::numeric_limits<LONG>::min()) ||
        d > double(std::numeric_limits<LONG>::max()))
        return std::nullopt;
    return static_cast<LONG>(d);
}

// Bounds what a page or script can make the native side hold or parse at once.
constexpr qsizetype kMaxMessageChars = 64 * 1024 * 1024;
// Caps the array nesting that both encode and decode will recurse through.
constexpr int kMaxDepth = 32;

// The error number that opEnum returns when an object cannot be enumerated.
constexpr HRESULT kNotACollection = static_cast<HRESULT>(0x800A01C3u);

QJsonObject okReply()
{
    QJsonObject o;
    o.insert("ok", true);
    return o;
}

QJsonObject valueReply(QJsonValue v)
{
    QJsonObject o = okReply();
    o.insert("v", std::move(v));
    return o;
}

QJsonObject flagReply(const char* flag)
{
    QJsonObject o = okReply();
    o.insert(flag, true);
    return o;
}

QJsonObject fail(HRESULT number, const char* description)
{
    return bridge::errorReply(Failure{number, QString::fromUtf8(description), QString()});
}

// The "v" field is left out when v is null, so taggedValue("empty") yields just {"t":"empty"}.
QJsonValue taggedValue(const char* tag, QJsonValue v = QJsonValue())
{
    QJsonObject o;
    o.insert("t", QString::fromLatin1(tag));
    if (!v.isNull()) o.insert("v", std::move(v));
    return o;
}

// JSON has no NaN or infinities, so these travel as {"t":"num","v":"NaN"} and similar, which the
// "num" case in decode turns back into doubles.
QJsonValue numberValue(double d)
{
    if (std::isfinite(d)) return d;
    return taggedValue("num", QString::fromLatin1(std::isnan(d) ? "NaN" : (d > 0 ? "Infinity" : "-Infinity")));
}

QString toJson(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

bool isInvokeMiss(HRESULT hr)
{
    return hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_BADPARAMCOUNT || hr == DISP_E_PARAMNOTOPTIONAL;
}

}  // namespace

// close() is idempotent, so destroying a core that has already been closed does nothing more.
ScriptBridge::Core::~Core() { close(); }

// The checks run in a set order: closed core, oversized text, parse, then dispatch. Every path
// yields a JSON reply, so the caller always gets an answer.
QString ScriptBridge::Core::handleMessage(const QString& request)
{
    // A call may end the page that owns the bridge; keep the core until the reply is made.
    std::shared_ptr<Core> keep = shared_from_this();
    if (closed_) return toJson(fail(RPC_E_DISCONNECTED, "The script's objects are no longer available"));
    if (request.size() > kMaxMessageChars) return toJson(fail(E_OUTOFMEMORY, "The value is too large"));
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(request.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return toJson(fail(E_INVALIDARG, "Malformed bridge message"));
    return toJson(dispatchRequest(doc.object()));
}

// A missing or unknown "op" gets the same malformed-message error as unparsable text.
QJsonObject ScriptBridge::Core::dispatchRequest(const QJsonObject& m)
{
    const QString op = m.value("op").toString();
    if (op == u"get") return opGet(m);
    if (op == u"put") return opPut(m);
    if (op == u"call") return opCall(m);
    if (op == u"has") return opHas(m);
    if (op == u"new") return opNew(m);
    if (op == u"enum") return opEnum(m);
    if (op == u"next") return opNext(m);
    if (op == u"release") return opRelease(m);
    return fail(E_INVALIDARG, "Malformed bridge message");
}

// The returned pointer points into handles_ and stays valid only until the table changes, which is
// why callers copy the Entry before invoking anything.
const ScriptBridge::Core::Entry* ScriptBridge::Core::entryOf(const QJsonObject& m, Failure* f) const
{
    const QJsonValue h = m.value("h");
    const std::optional<LONG> n = wholeNumber(h);
    auto it = n ? handles_.find(*n) : handles_.end();
    if (it == handles_.end()) {
        *f = Failure{E_HANDLE, "The object is no longer available to this script", QString()};
        return nullptr;
    }
    return &it->second;
}

// A null or absent name selects the default member (DISPID_VALUE); a name that is not a string
// counts as unknown; otherwise the object itself maps the name through GetIDsOfNames.
HRESULT ScriptBridge::Core::resolve(IDispatch* obj, const QJsonValue& name, DISPID* id) const
{
    if (name.isNull() || name.isUndefined()) {
        *id = DISPID_VALUE;
        return S_OK;
    }
    if (!name.isString()) return DISP_E_UNKNOWNNAME;
    const std::u16string n = bridge::toU16(name.toString());
    const char16_t* names[] = {n.c_str()};
    *id = DISPID_UNKNOWN;
    return obj->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
}

// An absent or null list means no arguments. Decoding stops at the first bad element, leaving args
// partly filled and f set by decode.
HRESULT ScriptBridge::Core::decodeArgs(const QJsonValue& list, std::vector<Variant>* args, Failure* f)
{
    if (list.isUndefined() || list.isNull()) return S_OK;
    if (!list.isArray()) {
        *f = Failure{E_INVALIDARG, "Malformed bridge message", QString()};
        return E_INVALIDARG;
    }
    const QJsonArray a = list.toArray();
    args->reserve(static_cast<size_t>(a.size()));
    for (const QJsonValue& v : a) {
        Variant value;
        HRESULT hr = decode(v, &value, f);
        if (FAILED(hr)) return hr;
        args->push_back(std::move(value));
    }
    return S_OK;
}

// Reading a member must never run a method: the table (when the object has
// one) tells them apart; parameterised properties are called like methods.
ScriptBridge::Core::MemberKind ScriptBridge::Core::kindOf(const Entry& e, DISPID id) const
{
    // Gathers every member with this id across the table and its base chain, then ranks them: any
    // getter wins, so a getter alone or a getter beside a method gives Property; a getter that
    // takes parameters (like Item(index)) gives Method; a put-only member gives Property.
    if (!e.table) return MemberKind::Unknown;
    bool method = false, getter = false, putter = false;
    bool getterWithParams = false;
    for (const DispatchTable* t = e.table; t; t = t->base()) {
        for (const DispMember& m : t->members()) {
            if (m.id != id) continue;
            switch (m.kind) {
            case DispKind::Method: method = true; break;
            case DispKind::Get:
                getter = true;
                if (!m.params.empty()) getterWithParams = true;
                break;
            case DispKind::Put:
            case DispKind::PutRef: putter = true; break;
            }
        }
    }
    if (getter) return getterWithParams ? MemberKind::Method : MemberKind::Property;
    if (method) return MemberKind::Method;
    if (putter) return MemberKind::Property;
    return MemberKind::Unknown;
}

QJsonObject ScriptBridge::Core::opGet(const QJsonObject& m)
{
    Failure f;
    const Entry* e = entryOf(m, &f);
    if (!e) return bridge::errorReply(f);
    const Entry entry = *e;  // the call may change the table
    if (!entry.dispatch) return fail(DISP_E_UNKNOWNNAME, "Object doesn't support this property or method");
    // In soft mode, names that cannot be resolved and members that are not found give
    // {"ok":true,"missing":true} instead of an error reply.
    const bool soft = m.value("soft").toBool();

    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = resolve(entry.dispatch.get(), m.value("name"), &id);
    if (FAILED(hr)) return soft ? flagReply("missing") : bridge::errorReply(bridge::failureOf(hr));

    const MemberKind kind = kindOf(entry, id);
    // Method members are never invoked on a read; the script is only told the member is a method.
    if (kind == MemberKind::Method) return flagReply("method");

    Variant result;
    hr = bridge::invokeMember(entry.dispatch.get(), id, DISPATCH_PROPERTYGET, {}, &result, &f);
    if (FAILED(hr)) {
        // Strict objects refuse a get of a method; take it for one.
        if (kind == MemberKind::Unknown && isInvokeMiss(hr)) {
            // For members the table does not classify, only a miss on the default member counts as
            // missing in soft mode; any other invoke miss is taken for a method.
            if (soft && id == DISPID_VALUE && hr == DISP_E_MEMBERNOTFOUND) return flagReply("missing");
            return flagReply("method");
        }
        if (soft && hr == DISP_E_MEMBERNOTFOUND) return flagReply("missing");
        return bridge::errorReply(f);
    }
    return valueReply(encode(result));
}

// Shared first step of put and call: it copies the entry, resolves the name and decodes "args". On
// any failure it writes a finished error reply into error and returns false.
bool ScriptBridge::Core::memberCallOf(const QJsonObject& m, MemberCall* call, QJsonObject* error)
{
    Failure f;
    const Entry* e = entryOf(m, &f);
    if (!e) {
        *error = bridge::errorReply(f);
        return false;
    }
    call->entry = *e;  // the call may change the table
    if (!call->entry.dispatch) {
        *error = fail(DISP_E_UNKNOWNNAME, "Object doesn't support this property or method");
        return false;
    }
    HRESULT hr = resolve(call->entry.dispatch.get(), m.value("name"), &call->id);
    if (FAILED(hr)) {
        *error = bridge::errorReply(bridge::failureOf(hr));
        return false;
    }
    if (FAILED(decodeArgs(m.value("args"), &call->args, &f))) {
        *error = bridge::errorReply(f);
        return false;
    }
    return true;
}

QJsonObject ScriptBridge::Core::opPut(const QJsonObject& m)
{
    MemberCall call;
    QJsonObject error;
    if (!memberCallOf(m, &call, &error)) return error;
    Failure f;
    Variant value;
    if (FAILED(decode(m.value("v"), &value, &f))) return bridge::errorReply(f);
    // Checked before the move below, since value is empty afterwards.
    const bool isObject = value.vt() == VT_DISPATCH || value.vt() == VT_UNKNOWN;
    // The assigned value goes after any index arguments.
    call.args.push_back(std::move(value));

    IDispatch* target = call.entry.dispatch.get();
    HRESULT hr = bridge::invokeMember(target, call.id, DISPATCH_PROPERTYPUT, call.args, nullptr, &f);
    // The first invoke gets the arguments by copy, so they are still there for this PUTREF retry,
    // which is tried only for object values whose plain put was not found.
    if (hr == DISP_E_MEMBERNOTFOUND && isObject)
        hr = bridge::invokeMember(target, call.id, DISPATCH_PROPERTYPUTREF, std::move(call.args), nullptr, &f);
    if (FAILED(hr)) return bridge::errorReply(f);
    return okReply();
}

QJsonObject ScriptBridge::Core::opCall(const QJsonObject& m)
{
    MemberCall call;
    QJsonObject error;
    if (!memberCallOf(m, &call, &error)) return error;

    Failure f;
    Variant result;
    // Asking for METHOD and PROPERTYGET together lets one call reach either a method or a property
    // that takes arguments.
    HRESULT hr = bridge::invokeMember(call.entry.dispatch.get(), call.id, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                      std::move(call.args), &result, &f);
    if (FAILED(hr)) return bridge::errorReply(f);
    // The member answered what a call into the script will answer: the script
    // takes that call's outcome as this one's.
    if (hr == kScriptCallQueued) return flagReply("tail");
    return valueReply(encode(result));
}

QJsonObject ScriptBridge::Core::opHas(const QJsonObject& m)
{
    Failure f;
    const Entry* e = entryOf(m, &f);
    if (!e) return bridge::errorReply(f);
    const Entry entry = *e;
    DISPID id = DISPID_UNKNOWN;
    // Only name resolution is tested; nothing is invoked, and an object without IDispatch has no
    // members.
    const bool has = entry.dispatch && SUCCEEDED(resolve(entry.dispatch.get(), m.value("name"), &id));
    return valueReply(has);
}

QJsonObject ScriptBridge::Core::opNew(const QJsonObject& m)
{
    // Every refusal gives the same reply, so a page cannot tell which check stopped it: option
    // off, non-string progid, unknown ProgID, class not allowed for pages, or creation failure.
    const QJsonObject refused = fail(kCannotCreateObject, kCannotCreateObjectText);
    if (!options_.allowCreate) return refused;
    const QJsonValue progid = m.value("progid");
    if (!progid.isString()) return refused;
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(bridge::toU16(progid.toString()), &clsid))) return refused;
    if (!zv::isCreatableFromPages(clsid)) return refused;
    ComPtr<IUnknown> obj;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                obj.putVoid())) ||
        !obj)
        return refused;
    // encode gives the new object a handle through handleFor.
    return valueReply(encode(Variant(obj.get())));
}

QJsonObject ScriptBridge::Core::opEnum(const QJsonObject& m)
{
    Failure f;
    const Entry* e = entryOf(m, &f);
    if (!e) return bridge::errorReply(f);
    const Entry entry = *e;
    if (!entry.dispatch) return fail(kNotACollection, "Object not a collection");

    Variant result;
    // The enumerator is fetched through the standard DISPID_NEWENUM member; a member that is
    // missing or unknown means the object is not a collection.
    HRESULT hr = bridge::invokeMember(entry.dispatch.get(), DISPID_NEWENUM, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {},
                                      &result, &f);
    if (hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_UNKNOWNNAME)
        return fail(kNotACollection, "Object not a collection");
    if (FAILED(hr)) return bridge::errorReply(f);
    ComPtr<IEnumVARIANT> en;
    // The result may be either an IUnknown or an IDispatch; any other type leaves p null.
    IUnknown* p = result.vt() == VT_UNKNOWN    ? result.punkVal()
                  : result.vt() == VT_DISPATCH ? static_cast<IUnknown*>(result.pdispVal())
                                               : nullptr;
    if (!p || FAILED(p->QueryInterface(IID_IEnumVARIANT, en.putVoid())) || !en)
        return fail(kNotACollection, "Object not a collection");
    QJsonObject o = okReply();
    // The enumerator gets its own handle, which later "next" requests pass as "h".
    o.insert("e", static_cast<double>(addEnumerator(std::move(en))));
    return o;
}

QJsonObject ScriptBridge::Core::opNext(const QJsonObject& m)
{
    Failure f;
    const Entry* e = entryOf(m, &f);
    if (!e) return bridge::errorReply(f);
    // A local reference keeps the enumerator alive through Next even if a callback releases its
    // handle.
    ComPtr<IEnumVARIANT> en = e->enumerator;
    if (!en) return fail(E_INVALIDARG, "Malformed bridge message");
    Variant item;
    ULONG fetched = 0;
    HRESULT hr = en->Next(1, &item, &fetched);
    if (FAILED(hr)) return bridge::errorReply(bridge::failureOf(hr));
    QJsonObject o = okReply();
    // S_FALSE or nothing fetched means the end; the reply is then {"ok":true,"done":true} with no
    // value.
    if (hr != S_OK || fetched != 1) {
        o.insert("done", true);
        return o;
    }
    o.insert("done", false);
    o.insert("v", encode(item));
    return o;
}

QJsonObject ScriptBridge::Core::opRelease(const QJsonObject& m)
{
    const QJsonValue h = m.value("h");
    const std::optional<LONG> n = wholeNumber(h);
    auto it = n ? handles_.find(*n) : handles_.end();
    // Releasing an unknown or already released handle still succeeds, so repeated releases are
    // harmless.
    if (it == handles_.end()) return okReply();
    // Out of the table first: releasing may call back into the bridge.
    Entry gone = std::move(it->second);
    handles_.erase(it);
    // Enumerator entries are never put in byIdentity_, so only other entries are removed from it.
    if (gone.identity && !gone.enumerator) byIdentity_.erase(gone.identity.get());
    return okReply();
}

// The identity comes from a query for IUnknown (falling back to obj), so one object reached
// through different interfaces shares one handle, and encoding it again returns the handle it
// already has.
LONG ScriptBridge::Core::handleFor(IUnknown* obj, IDispatch* given)
{
    ComPtr<IUnknown> identity;
    if (FAILED(obj->QueryInterface(IID_IUnknown, identity.putVoid())) || !identity) identity = obj;
    if (auto it = byIdentity_.find(identity.get()); it != byIdentity_.end()) return it->second;

    Entry e;
    e.identity = identity;
    if (given)
        e.dispatch = given;
    else
        obj->QueryInterface(IID_IDispatch, e.dispatch.putVoid());
    // The dispatch table is looked up only when the object offers IDispatchTableInfo; without it,
    // kindOf answers Unknown and the object is never marked callable.
    if (e.dispatch && SUCCEEDED(e.dispatch->QueryInterface(IDispatchTableInfo::kIID, e.tableOwner.putVoid())) &&
        e.tableOwner)
        e.table = e.tableOwner->GetDispatchTable();
    if (e.table) {
        // An object whose default member takes arguments is called like a function: coll(1).
        for (const DispatchTable* t = e.table; t && !e.callable; t = t->base()) {
            for (const DispMember& mem : t->members()) {
                if (mem.id == DISPID_VALUE &&
                    (mem.kind == DispKind::Method || (mem.kind == DispKind::Get && !mem.params.empty()))) {
                    e.callable = true;
                    break;
                }
            }
        }
    }
    // nextHandle_ only ever increases, here and in addEnumerator, so no handle number is handed
    // out twice while the core lives.
    const LONG h = nextHandle_++;
    byIdentity_.emplace(identity.get(), h);
    handles_.emplace(h, std::move(e));
    return h;
}

// Because this entry is not put in byIdentity_, every "enum" request gets a fresh handle.
LONG ScriptBridge::Core::addEnumerator(ComPtr<IEnumVARIANT> en)
{
    Entry e;
    e.identity = ComPtr<IUnknown>(static_cast<IUnknown*>(en.get()));
    e.enumerator = std::move(en);
    const LONG h = nextHandle_++;
    handles_.emplace(h, std::move(e));
    return h;
}

// Gives the script id only for a proxy that belongs to this very core; 0 means "not one of ours",
// so a proxy from another bridge is passed on as an ordinary object.
LONG ScriptBridge::Core::scriptObjectId(IUnknown* obj) const
{
    ComPtr<IScriptObjectLink> link;
    if (FAILED(obj->QueryInterface(IScriptObjectLink::kIID, link.putVoid())) || !link) return 0;
    return link->bridgeCore() == this ? link->scriptId() : 0;
}

// Each script id has at most one proxy in scriptObjects_; a new one is made with a shared
// reference to this core, and scriptObjectGone removes the entry.
ComPtr<IDispatch> ScriptBridge::Core::scriptObjectFor(LONG id)
{
    if (auto it = scriptObjects_.find(id); it != scriptObjects_.end()) return ComPtr<IDispatch>(it->second);
    ComPtr<CScriptObject> obj = CScriptObject::create(shared_from_this(), id);
    scriptObjects_.emplace(id, obj.get());
    return ComPtr<IDispatch>(obj.get());
}

// The entry is removed even after close, but the "forget" message goes out only while a host is
// attached.
void ScriptBridge::Core::scriptObjectGone(LONG id)
{
    scriptObjects_.erase(id);
    if (closed_ || !host_) return;
    // The script may let go of the value now.
    QJsonObject m;
    m.insert("op", QString::fromLatin1("forget"));
    m.insert("id", static_cast<double>(id));
    host_->sendToScript(toJson(m));
}

// The script's reply decides the result: empty text gives S_OK with result untouched; unparsable
// text gives E_UNEXPECTED; ok with queued gives kScriptCallQueued; ok gives the decoded "v" (empty
// if it does not decode); anything else fills excep and gives DISP_E_EXCEPTION.
HRESULT ScriptBridge::Core::callScript(LONG id, const QString* name, WORD flags, const std::vector<Variant>& args,
                                       Variant* result, EXCEPINFO* excep)
{
    if (closed_ || !host_) return RPC_E_DISCONNECTED;
    // Sending to the script may close the core or drop its last owner, so it is kept alive until
    // the reply has been handled.
    std::shared_ptr<Core> keep = shared_from_this();
    QJsonObject m;
    m.insert("op", QString::fromLatin1("invoke"));
    m.insert("id", static_cast<double>(id));
    m.insert("name", name ? QJsonValue(*name) : QJsonValue());
    m.insert("flags", static_cast<double>(flags));
    QJsonArray list;
    for (const Variant& a : args) list.append(encode(a));
    m.insert("args", list);

    const QString replyText = host_->sendToScript(toJson(m));
    if (replyText.isEmpty()) return S_OK;  // delivered; the transport cannot wait for an answer
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(replyText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return E_UNEXPECTED;
    const QJsonObject reply = doc.object();
    if (reply.value("ok").toBool() && reply.value("queued").toBool()) return kScriptCallQueued;
    if (reply.value("ok").toBool()) {
        Variant value;
        Failure f;
        if (FAILED(decode(reply.value("v"), &value, &f))) value.clear();
        if (result) *result = std::move(value);
        return S_OK;
    }
    if (excep) {
        *excep = EXCEPINFO();
        // A missing "number" falls back to E_FAIL; the value goes through int64_t before being
        // narrowed to SCODE.
        const double n = reply.value("number").toDouble(E_FAIL);
        excep->scode = static_cast<SCODE>(static_cast<int64_t>(n));
        excep->bstrDescription = Bstr(bridge::toU16(reply.value("description").toString()));
        const QString source = reply.value("source").toString();
        if (!source.isEmpty()) excep->bstrSource = Bstr(bridge::toU16(source));
    }
    return DISP_E_EXCEPTION;
}

// By-reference values are unwrapped first. A null SAFEARRAY, or one at or beyond kMaxDepth,
// encodes as an empty JSON array.
QJsonValue ScriptBridge::Core::encode(const Variant& value, int depth)
{
    if (value.isByRef()) return encode(value.dereferenced(), depth);
    if (value.isArray()) {
        QJsonArray out;
        const SafeArray* a = value.parray();
        if (!a || depth >= kMaxDepth) return out;
        for (const Variant& item : a->elements()) out.append(encode(item, depth + 1));
        return out;
    }
    switch (value.vt()) {
    // VT_EMPTY and VT_NULL stay distinct: the first becomes {"t":"empty"}, the second JSON null.
    case VT_EMPTY: return taggedValue("empty");
    case VT_NULL: return QJsonValue();
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_I8: return static_cast<double>(value.intValue());
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT:
    case VT_UI8: return static_cast<double>(value.uintValue());
    case VT_R4:
    case VT_R8: return numberValue(value.realValue());
    // Currency is a 64-bit integer scaled by 10000, so a stored 25000 encodes as 2.5.
    case VT_CY: return static_cast<double>(value.cyVal().int64) / 10000.0;
    case VT_BOOL: return value.boolVal() != VARIANT_FALSE;
    case VT_BSTR: return bridge::fromU16(value.bstrVal().view());
    case VT_DATE: return taggedValue("date", bridge::oleDateToMs(value.date()));
    // A VT_ERROR that marks a missing argument reads as empty; any other becomes its scode as a
    // number.
    case VT_ERROR: return value.isMissing() ? taggedValue("empty") : QJsonValue(static_cast<double>(value.scode()));
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        IUnknown* p = value.vt() == VT_DISPATCH ? static_cast<IUnknown*>(value.pdispVal()) : value.punkVal();
        // Once closed, objects encode as null, so no new handles are made.
        if (!p || closed_) return QJsonValue();
        QJsonObject o;
        // A proxy for a script value goes back as its script id, so the script gets its own value
        // again instead of a handle.
        if (LONG id = scriptObjectId(p)) {
            o.insert("t", QString::fromLatin1("js"));
            o.insert("id", static_cast<double>(id));
            return o;
        }
        const LONG h = handleFor(p, value.vt() == VT_DISPATCH ? value.pdispVal() : nullptr);
        o.insert("t", QString::fromLatin1("obj"));
        o.insert("h", static_cast<double>(h));
        // handleFor has just found or inserted this handle, so the lookup does not add an entry.
        if (handles_[h].callable) o.insert("call", true);
        return o;
    }
    default: {
        Variant text;
        // Any other type is shown as its string conversion when one exists, otherwise as empty.
        if (SUCCEEDED(Variant::ChangeType(&text, value, 0, VT_BSTR))) return bridge::fromU16(text.bstrVal().view());
        return taggedValue("empty");
    }
    }
}

HRESULT ScriptBridge::Core::decode(const QJsonValue& json, Variant* value, Failure* f, int depth)
{
    auto malformed = [&] {
        *f = Failure{E_INVALIDARG, "Malformed bridge message", QString()};
        return E_INVALIDARG;
    };
    switch (json.type()) {
    case QJsonValue::Null: *value = Variant::null(); return S_OK;
    case QJsonValue::Bool: *value = Variant(json.toBool()); return S_OK;
    case QJsonValue::String: *value = Variant(bridge::toU16(json.toString())); return S_OK;
    case QJsonValue::Double: {
        // Whole numbers that fit travel as VT_I4, as the script engine passes them.
        const double d = json.toDouble();
        // 5 becomes VT_I4 5, while 5.5 and 3e9 (past int32 range) stay doubles.
        if (std::floor(d) == d && d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max())
            *value = Variant(static_cast<int32_t>(d));
        else
            *value = Variant(d);
        return S_OK;
    }
    case QJsonValue::Array: {
        if (depth >= kMaxDepth) {
            *f = Failure{DISP_E_TYPEMISMATCH, "Array nested too deeply", QString()};
            return DISP_E_TYPEMISMATCH;
        }
        const QJsonArray a = json.toArray();
        // The array is sized first and filled in place; if an element fails, the partly filled
        // array is dropped and value is left untouched.
        SafeArray arr(VT_VARIANT, static_cast<ULONG>(a.size()));
        for (qsizetype i = 0; i < a.size(); ++i) {
            HRESULT hr = decode(a.at(i), &arr.elements()[static_cast<size_t>(i)], f, depth + 1);
            if (FAILED(hr)) return hr;
        }
        *value = Variant(std::move(arr));
        return S_OK;
    }
    // Objects go on to the tag checks below; every other JSON type is malformed.
    case QJsonValue::Object: break;
    default: return malformed();
    }

    const QJsonObject o = json.toObject();
    const QString tag = o.value("t").toString();
    if (tag == u"empty") {
        value->clear();
        return S_OK;
    }
    if (tag == u"num") {
        const QString v = o.value("v").toString();
        const double inf = std::numeric_limits<double>::infinity();
        if (v == u"NaN")
            *value = Variant(std::numeric_limits<double>::quiet_NaN());
        else if (v == u"Infinity")
            *value = Variant(inf);
        else if (v == u"-Infinity")
            *value = Variant(-inf);
        else
            return malformed();
        return S_OK;
    }
    if (tag == u"date") {
        const QJsonValue v = o.value("v");
        if (!v.isDouble()) return malformed();
        *value = Variant::fromDate(bridge::msToOleDate(v.toDouble()));
        return S_OK;
    }
    if (tag == u"obj") {
        const QJsonValue h = o.value("h");
        const std::optional<LONG> n = wholeNumber(h);
        auto it = n ? handles_.find(*n) : handles_.end();
        if (it == handles_.end()) {
            *f = Failure{E_HANDLE, "The object is no longer available to this script", QString()};
            return E_HANDLE;
        }
        // Entries without IDispatch, such as enumerators, come back as their identity IUnknown.
        if (it->second.dispatch)
            *value = Variant(it->second.dispatch.get());
        else
            *value = Variant(it->second.identity.get());
        return S_OK;
    }
    if (tag == u"js") {
        const QJsonValue id = o.value("id");
        const std::optional<LONG> n = wholeNumber(id);
        // Ids start at 1, matching scriptObjectId's use of 0 for "not a script object".
        if (!n || *n < 1 || closed_) return malformed();
        *value = Variant(scriptObjectFor(*n).get());
        return S_OK;
    }
    return malformed();
}

QString ScriptBridge::Core::encodeValue(const Variant& value)
{
    // The value is wrapped in a one-element array so QJsonDocument can write it, then the brackets
    // are cut off: 5 becomes "[5]" and then "5".
    return QString::fromUtf8(QJsonDocument(QJsonArray{encode(value)}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

HRESULT ScriptBridge::Core::decodeValue(const QString& json, Variant* value)
{
    if (!value) return E_POINTER;
    // value is cleared first, so a rejected text leaves it empty; the failure details are dropped
    // and only the HRESULT is returned.
    value->clear();
    // Wrapped in an array so that scalars parse too.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson((u'[' + json + u']').toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) return E_INVALIDARG;
    Failure f;
    return decode(doc.array().at(0), value, &f);
}

void ScriptBridge::Core::close()
{
    if (closed_) return;
    // With closed_ set and host_ cleared, no further messages are sent to the script and any new
    // request is refused.
    closed_ = true;
    host_ = nullptr;
    // Out of the tables first: releasing an object may call back into the bridge.
    auto handles = std::move(handles_);
    // The map is cleared after the move so handles_ is surely empty before any entry is released.
    handles_.clear();
    byIdentity_.clear();
    // Entries are released here, once the core's own tables no longer list them.
    handles.clear();
}

}  // namespace zv
