#pragma once
// The toolbox data: sheets and items read from the components folder's
// ToolBox/ToolBox.xml (read again when the file changes). Each item names the
// script that inserts it into the active page and its icon.

#include <string>
#include <vector>

#include "engine.h"

#include "platform/com/comobject.h"
#include "platform/paths/files.h"

namespace zv::engine {

struct ToolBoxItem {
    std::string caption;
    std::string tooltip;
    std::string script;  // absolute
    std::string type;    // the component type the item inserts, when it says
    LONG icon = 0;
};

struct ToolBoxSheet {
    std::string name;
    std::vector<ToolBoxItem> items;
};

// Reads a toolbox file; items whose script cannot be found are left out.
std::vector<ToolBoxSheet> readToolBox(Engine& engine, const fs::path& file);

class CZVToolBoxData : public ComObject<CZVToolBoxData, IZVToolBoxData> {
public:
    static ComPtr<CZVToolBoxData> create(std::shared_ptr<Engine> e)
    {
        return ComPtr<CZVToolBoxData>(new CZVToolBoxData(std::move(e)));
    }
    explicit CZVToolBoxData(std::shared_ptr<Engine> e) : engine_(std::move(e)) {}

    HRESULT get_SheetCount(LONG* pVal) override;
    HRESULT get_SheetName(LONG sheet, Bstr* pVal) override;
    HRESULT get_ItemCount(LONG sheet, LONG* pVal) override;
    HRESULT GetItem(LONG sheet, LONG index, Bstr* caption, Bstr* tooltip, Bstr* script, LONG* icon) override;
    HRESULT Reload() override;

private:
    const std::vector<ToolBoxSheet>& sheets();
    std::shared_ptr<Engine> engine_;
    std::vector<ToolBoxSheet> sheets_;
    std::optional<zv::paths::FileStamp> stamp_;
    std::string loadedFrom_;
    bool loaded_ = false;
};

}  // namespace zv::engine
