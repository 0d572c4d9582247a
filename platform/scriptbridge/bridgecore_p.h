#pragma once
// Inside the script bridge: the handle table, the message handlers and the
// value conversions between Variants and the JSON message format.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/scriptbridge/scriptbridge.h"

namespace zv {

class CScriptObject;

namespace bridge {

// Dates cross as wall-clock milliseconds since 1970-01-01 00:00 (as if UTC), so
// that the native side needs no time zone; the shim turns them into local dates.
double oleDateToMs(DATE date);
DATE msToOleDate(double ms);

// A failure on its way to the script: the error's number, description and source.
struct Failure {
    HRESULT number = E_FAIL;
    QString description;
    QString source;
};

QJsonObject errorReply(const Failure& f);
Failure failureOf(HRESULT hr, const EXCEPINFO* excep = nullptr);

// Calls obj's member with arguments in declared order (a put's value last).
HRESULT invokeMember(IDispatch* obj, DISPID id, WORD flags, std::vector<Variant> args, Variant* result, Failure* f);
// The positional arguments of a call into the bridge, in declared order, references
// dereferenced; named arguments are left out.
std::vector<Variant> positionalArguments(const DISPPARAMS* params);

inline std::u16string toU16(const QString& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}
inline QString fromU16(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace bridge

class ScriptBridge::Core : public std::enable_shared_from_this<Core> {
public:
    explicit Core(Options options) : options_(options) {}
    ~Core();

    QString handleMessage(const QString& request);
    QString encodeValue(const Variant& value);
    HRESULT decodeValue(const QString& json, Variant* value);
    void setHost(ScriptBridgeHost* host) { host_ = host; }
    void close();
    bool isClosed() const { return closed_; }
    size_t handleCount() const { return handles_.size(); }

    // For the native wrappers of script values.
    HRESULT callScript(LONG id, const QString* name, WORD flags, const std::vector<Variant>& args, Variant* result,
                       EXCEPINFO* excep);
    void scriptObjectGone(LONG id);

    // Values: encode never fails (what cannot cross becomes undefined); decode
    // fails for a malformed value or an unknown handle.
    QJsonValue encode(const Variant& value, int depth = 0);
    HRESULT decode(const QJsonValue& json, Variant* value, bridge::Failure* f, int depth = 0);

private:
    enum class MemberKind { Unknown, Property, Method };

    struct Entry {
        ComPtr<IUnknown> identity;
        ComPtr<IDispatch> dispatch;
        ComPtr<IEnumVARIANT> enumerator;
        const DispatchTable* table = nullptr;
        ComPtr<IDispatchTableInfo> tableOwner;  // keeps table valid
        bool callable = false;
    };

    // What a put or a call names: the object, the member and the arguments.
    struct MemberCall {
        Entry entry;
        DISPID id = DISPID_UNKNOWN;
        std::vector<Variant> args;
    };

    QJsonObject dispatchRequest(const QJsonObject& m);
    QJsonObject opGet(const QJsonObject& m);
    QJsonObject opPut(const QJsonObject& m);
    QJsonObject opCall(const QJsonObject& m);
    QJsonObject opHas(const QJsonObject& m);
    QJsonObject opNew(const QJsonObject& m);
    QJsonObject opEnum(const QJsonObject& m);
    QJsonObject opNext(const QJsonObject& m);
    QJsonObject opRelease(const QJsonObject& m);

    // The call a put or call request names; false (and *error the reply) when it names none.
    bool memberCallOf(const QJsonObject& m, MemberCall* call, QJsonObject* error);
    // The entry of a request's "h"; null (and *f set) when there is none.
    const Entry* entryOf(const QJsonObject& m, bridge::Failure* f) const;
    // The dispid of a request's "name" (null: the default member).
    HRESULT resolve(IDispatch* obj, const QJsonValue& name, DISPID* id) const;
    HRESULT decodeArgs(const QJsonValue& list, std::vector<Variant>* args, bridge::Failure* f);
    MemberKind kindOf(const Entry& e, DISPID id) const;
    LONG handleFor(IUnknown* obj, IDispatch* given);
    LONG addEnumerator(ComPtr<IEnumVARIANT> e);
    ComPtr<IDispatch> scriptObjectFor(LONG id);
    LONG scriptObjectId(IUnknown* obj) const;

    Options options_;
    ScriptBridgeHost* host_ = nullptr;
    bool closed_ = false;
    LONG nextHandle_ = 1;
    std::unordered_map<LONG, Entry> handles_;
    std::unordered_map<IUnknown*, LONG> byIdentity_;
    std::unordered_map<LONG, CScriptObject*> scriptObjects_;  // not owned: each removes itself
};

}  // namespace zv
