#include "optionsdata.h"

#include <system_error>

#include "defaultsfile.h"
#include "discovery.h"
#include "optionsregistry.h"
#include "platform/com/errorinfo.h"
#include "platform/com/outparam.h"
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"
#include "platform/text/text.h"

namespace zv::options {

namespace fs = std::filesystem;
using namespace zv::options;

namespace {

bool isPathsValue(const std::string& subFolder, const std::string& name, std::string_view which)
{
    return zv::text::equalsNoCase(subFolder, "paths") && zv::text::equalsNoCase(name, which);
}

}  // namespace

COptionsData::COptionsData() { addConnectionPoint(uuidof<_IZVOptionEvents>()); }

HRESULT COptionsData::initialize(const fs::path& libraryFile)
{
    std::optional<Folders> folders = discoverFolders(libraryFile);
    if (!folders) return E_FAIL;
    root_ = std::move(folders->root);
    components_ = std::move(folders->components);

    std::error_code ec;
    if (auto ini = zv::paths::resolveInside(root_, "options.ini"); ini && fs::is_regular_file(*ini, ec))
        iniPath_ = ini->string();

    // A user without an Options key runs for the first time. Any other failure
    // to open it (a damaged or unreadable hive) is left alone, so that nothing
    // the user stored is overwritten.
    std::string key = optionsKeyOf("");
    HKEY k = nullptr;
    LONG rc = RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_READ, &k);
    if (rc == ERROR_SUCCESS) {
        RegCloseKey(k);
    } else if (rc == ERROR_FILE_NOT_FOUND && RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                            KEY_ALL_ACCESS, nullptr, &k, nullptr) == ERROR_SUCCESS) {
        RegCloseKey(k);
        restoreDefaults(true);
    }
    return S_OK;
}

HRESULT COptionsData::StartTransaction()
{
    if (inTransaction_) return E_FAIL;
    pending_.clear();
    inTransaction_ = true;
    return S_OK;
}

HRESULT COptionsData::Commit()
{
    if (!inTransaction_) return S_FALSE;
    // Leave the transaction first: the puts below must be applied, not queued
    // again, also when a sink calls back into the store.
    std::vector<Pending> changes = std::move(pending_);
    pending_.clear();
    inTransaction_ = false;
    for (const Pending& p : changes) apply(p.subFolder, p.name, p.value);
    return S_OK;
}

HRESULT COptionsData::get_InTransaction(VARIANT_BOOL* pVal) { return zv::copyOut(toVariantBool(inTransaction_), pVal); }

HRESULT COptionsData::Abort()
{
    pending_.clear();
    inTransaction_ = false;
    return S_OK;
}

HRESULT COptionsData::get_item(const Bstr& bstrSubFolder, const Bstr& bstrName, Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    const std::string s = bstrSubFolder.toUtf8();
    const std::string n = bstrName.toUtf8();
    const bool isComponents = isPathsValue(s, n, "components");
    const bool isRoot = isPathsValue(s, n, "root");

    std::optional<std::string> v = readOption(HKEY_CURRENT_USER, s, n);
    if (!v) v = readOption(HKEY_LOCAL_MACHINE, s, n);
    if (v) {
        // Readers get a components folder that works: a configured one that does
        // not (it was replaced at creation) answers the folder in use.
        if (isComponents && *v != components_ && !isComponentsFolder(*v))
            v = components_;
        else if (isRoot && v->empty())
            v = root_;
        *pVal = Bstr::fromUtf8(*v);
        return S_OK;
    }
    if (isComponents) {
        *pVal = Bstr::fromUtf8(components_);
        return S_OK;
    }
    if (isRoot) {
        *pVal = Bstr::fromUtf8(root_);
        return S_OK;
    }
    if (zv::text::equalsNoCase(s, "recentprojects")) {
        *pVal = Bstr::fromUtf8(kProductKey);
        return S_OK;
    }
    if (!iniPath_.empty()) {
        // The same reading of the file as restore_defaults: one leading and one
        // trailing double quote off, each on its own.
        std::optional<std::string> def = readDefault(iniPath_, s, n);
        if (def && !def->empty() && *def != kNoDefault && def->size() <= kMaxText) {
            if (!writeUserOption(s, n, *def)) {
                *pVal = Bstr::empty();
                return E_FAIL;
            }
            Bstr value = Bstr::fromUtf8(*def);
            fireChanged(bstrSubFolder, bstrName, value, value);
            *pVal = std::move(value);
            return S_OK;
        }
    }
    *pVal = Bstr::empty();
    return S_FALSE;
}

HRESULT COptionsData::put_item(const Bstr& bstrSubFolder, const Bstr& bstrName, const Bstr& newVal)
{
    if (isPathsValue(bstrSubFolder.toUtf8(), bstrName.toUtf8(), "root")) return S_OK;
    Bstr value = newVal.isNull() ? Bstr::empty() : newVal;
    if (inTransaction_) {
        queue(bstrSubFolder, bstrName, value);
        return S_OK;
    }
    return apply(bstrSubFolder, bstrName, value);
}

HRESULT COptionsData::apply(const Bstr& subFolder, const Bstr& name, const Bstr& value)
{
    Bstr current;
    get_item(subFolder, name, &current);
    if (current.str() == value.str()) return S_OK;
    if (!writeUserOption(subFolder.toUtf8(), name.toUtf8(), value.toUtf8())) return S_FALSE;
    fireChanged(subFolder, name, current, value);
    return S_OK;
}

void COptionsData::queue(const Bstr& subFolder, const Bstr& name, const Bstr& value)
{
    for (Pending& p : pending_) {
        if (p.subFolder.str() == subFolder.str() && p.name.str() == name.str()) {
            p.value = value;
            return;
        }
    }
    pending_.push_back({subFolder, name, value});
}

HRESULT COptionsData::restore_defaults() { return restoreDefaults(false); }

HRESULT COptionsData::restoreDefaults(bool firstRun)
{
    if (iniPath_.empty()) return E_FAIL;
    // The file is read before anything is deleted: a file that holds no
    // defaults must leave every stored value as it is.
    std::optional<std::vector<DefaultEntry>> defaults = readDefaults(iniPath_);
    if (!defaults) return E_FAIL;
    if (!firstRun) RegDeleteTree(HKEY_LOCAL_MACHINE, optionsKeyOf(""));
    for (const DefaultEntry& e : *defaults) {
        // "~~" marks an option without a default: nothing to restore.
        if (e.value == kNoDefault) continue;
        // A new user starts from the administrator's defaults where there are some.
        if (firstRun && readOption(HKEY_LOCAL_MACHINE, e.section, e.name)) continue;
        Bstr s = Bstr::fromUtf8(e.section), n = Bstr::fromUtf8(e.name), v = Bstr::fromUtf8(e.value);
        if (inTransaction_)
            queue(s, n, v);
        else
            apply(s, n, v);
    }
    return S_OK;
}

HRESULT COptionsData::set_as_defaults()
{
    const std::string key = optionsKeyOf("");
    HKEY machine = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | KEY_WRITE, &machine) != ERROR_SUCCESS) return E_FAIL;
    LONG rc = RegCopyTree(HKEY_CURRENT_USER, key, machine);
    RegCloseKey(machine);
    if (rc != ERROR_SUCCESS) return E_FAIL;
    RegDeleteTree(HKEY_CURRENT_USER, key);
    return S_OK;
}

void COptionsData::fireChanged(const Bstr& subFolder, const Bstr& name, const Bstr& oldValue, const Bstr& newValue)
{
    fire(uuidof<_IZVOptionEvents>(), DISPID_OptionsChanged,
         {Variant(subFolder), Variant(name), Variant(oldValue), Variant(newValue)});
}

HRESULT createOptionsData(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    ComPtr<COptionsData> store = COptionsData::create();
    if (FAILED(store->initialize(zv::paths::moduleFile(reinterpret_cast<const void*>(&createOptionsData)))))
        return zv::reportError(E_FAIL, "ZVOptions.OptionsData.1",
                               "Unable to initialize Components. Provided path is incorrect.");
    return store->QueryInterface(riid, ppv);
}

}  // namespace zv::options
