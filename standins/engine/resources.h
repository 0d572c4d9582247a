#pragma once
// What the engine reads from the components folder besides the toolbox: the
// project and page templates and the examples (Wizards/Wizards.xml, and every
// project folder under <installation root>/Examples), and the database
// definitions (Databases/Databases.xml).

#include <string>
#include <vector>

#include "engine.h"

#include "platform/com/comobject.h"

namespace zv::engine {

struct TemplateInfo {
    std::string name;
    std::string path;  // absolute: a folder holding a project, or a page file
    std::string icon;  // absolute, empty when none
    std::string description;
};

std::vector<TemplateInfo> readTemplates(Engine& engine, LONG kind);
ComPtr<IZVList> templatesList(const std::shared_ptr<Engine>& engine, LONG kind);
ComPtr<IZVList> databasesList(const std::shared_ptr<Engine>& engine);

class CZVTemplate : public ComObject<CZVTemplate, IZVTemplate> {
public:
    static ComPtr<CZVTemplate> create(TemplateInfo info, LONG index, LONG kind)
    {
        return ComPtr<CZVTemplate>(new CZVTemplate(std::move(info), index, kind));
    }
    CZVTemplate(TemplateInfo info, LONG index, LONG kind) : info_(std::move(info)), index_(index), kind_(kind) {}
    HRESULT get_Name(Bstr* pVal) override;
    HRESULT get_Index(LONG* pVal) override;
    HRESULT get_IconFile(Bstr* pVal) override;
    HRESULT get_Path(Bstr* pVal) override;
    HRESULT get_Kind(LONG* pVal) override;
    HRESULT get_Description(Bstr* pVal) override;

private:
    TemplateInfo info_;
    LONG index_;
    LONG kind_;
};

}  // namespace zv::engine
