#pragma once
// The recent projects, kept under HKEY_CURRENT_USER\<product key>\Recent
// Document List (DocumentCount, Document1 the newest), where the shell and the
// project dialogs keep them too. The list is read from the registry at every
// call, so that changes by other components are seen.

#include <string>
#include <vector>

#include "engine.h"

#include "platform/com/comobject.h"

namespace zv::engine {

class CZVProjectList : public ComObject<CZVProjectList, IZVProjectList> {
public:
    static ComPtr<CZVProjectList> create(std::shared_ptr<Engine> e)
    {
        return ComPtr<CZVProjectList>(new CZVProjectList(std::move(e)));
    }
    explicit CZVProjectList(std::shared_ptr<Engine> e) : engine_(std::move(e)) {}

    HRESULT get_Item(LONG index, Bstr* pVal) override;
    HRESULT get_Count(LONG* pVal) override;
    HRESULT Add(const Bstr& path) override;
    HRESULT Remove(const Bstr& path) override;

    void remember(const std::string& path);
    void forget(const std::string& path);

private:
    std::string key();
    std::vector<std::string> load(DWORD* max);
    void save(const std::vector<std::string>& entries, DWORD max);
    std::shared_ptr<Engine> engine_;
};

}  // namespace zv::engine
