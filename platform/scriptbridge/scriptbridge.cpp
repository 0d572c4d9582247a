/*
 * Forwards each ScriptBridge call to a Core held by shared pointer. The native wrappers of script
 * objects hold that same pointer, so the Core can outlive the ScriptBridge. The destructor closes
 * the Core, so those wrappers find it closed instead of reaching a released engine.
 */
#include "platform/scriptbridge/scriptbridge.h"

#include "platform/scriptbridge/bridgecore_p.h"

namespace zv {

// Generated from shim.js at configure time.
extern const char16_t kBridgeShimSource[];

ScriptBridge::ScriptBridge() : ScriptBridge(Options{}) {}

ScriptBridge::ScriptBridge(Options options) : core_(std::make_shared<Core>(options)) {}

ScriptBridge::~ScriptBridge() { core_->close(); }

// The generated source is read as a null-terminated UTF-16 string.
QString ScriptBridge::shimSource() { return QString::fromUtf16(kBridgeShimSource); }

void ScriptBridge::setHost(ScriptBridgeHost* host) { core_->setHost(host); }

QString ScriptBridge::handleMessage(const QString& request) { return core_->handleMessage(request); }

QString ScriptBridge::encodeValue(const Variant& value) { return core_->encodeValue(value); }

HRESULT ScriptBridge::decodeValue(const QString& json, Variant* value) { return core_->decodeValue(json, value); }

void ScriptBridge::close() { core_->close(); }

bool ScriptBridge::isClosed() const { return core_->isClosed(); }

size_t ScriptBridge::handleCount() const { return core_->handleCount(); }

}  // namespace zv
