#pragma once
// COptionsData: the options store. String values by subfolder and name, read
// from the user's values, then the machine-wide defaults, then the built-in
// folders, then options.ini (a default found there is copied to the user's
// values); changes announced through _IZVOptionEvents and grouped in
// transactions.

#include <filesystem>
#include <string>
#include <vector>

#include "common/zvoptions.h"
#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"

namespace zv::options {

class COptionsData : public ComObject<COptionsData, IOptionsData, ConnectionPointContainerImpl> {
public:
    COptionsData();

    // Finds the folders for the library at libraryFile and, on a user's first
    // run, fills the user's values from options.ini. E_FAIL when no components
    // folder is found or chosen: the object must not be handed out then.
    HRESULT initialize(const std::filesystem::path& libraryFile);

    const std::string& rootFolder() const { return root_; }
    const std::string& componentsFolder() const { return components_; }
    const std::string& iniPath() const { return iniPath_; }

    // IOptionsTransaction
    HRESULT StartTransaction() override;
    HRESULT Commit() override;
    HRESULT get_InTransaction(VARIANT_BOOL* pVal) override;
    HRESULT Abort() override;
    // IOptionsData
    HRESULT get_item(const Bstr& bstrSubFolder, const Bstr& bstrName, Bstr* pVal) override;
    HRESULT put_item(const Bstr& bstrSubFolder, const Bstr& bstrName, const Bstr& newVal) override;
    HRESULT restore_defaults() override;
    HRESULT set_as_defaults() override;

private:
    struct Pending {
        Bstr subFolder;
        Bstr name;
        Bstr value;
    };

    // A put outside a transaction: writes and announces only a real change.
    HRESULT apply(const Bstr& subFolder, const Bstr& name, const Bstr& value);
    void queue(const Bstr& subFolder, const Bstr& name, const Bstr& value);
    // firstRun: the fill of a new user's values, which leaves the machine-wide
    // defaults in place and does not shadow them.
    HRESULT restoreDefaults(bool firstRun);
    void fireChanged(const Bstr& subFolder, const Bstr& name, const Bstr& oldValue, const Bstr& newValue);

    std::string root_;
    std::string components_;
    std::string iniPath_;
    bool inTransaction_ = false;
    std::vector<Pending> pending_;
};

// The class factory's creation function: the object for the library's own file.
HRESULT createOptionsData(REFIID riid, void** ppv);

}  // namespace zv::options
