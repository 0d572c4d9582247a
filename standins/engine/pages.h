#pragma once
// The project's pages collection: one object for the application's life, a
// view on the open project's pages. Source of _IPagesEvents.

#include "engine.h"

#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"

namespace zv::engine {

class CZVPage;

class CZVPages : public ComObject<CZVPages, IZVPages, ConnectionPointContainerImpl> {
public:
    static ComPtr<CZVPages> create(std::shared_ptr<Engine> engine, CZVProject* project)
    {
        return ComPtr<CZVPages>(new CZVPages(std::move(engine), project));
    }
    CZVPages(std::shared_ptr<Engine> engine, CZVProject* project);

    HRESULT get_Item(const Variant& index, IZVPage** pVal) override;
    HRESULT get_Count(LONG* pVal) override;
    HRESULT get__NewEnum(IUnknown** pVal) override;
    HRESULT get_ActivePage(IZVPage** pVal) override;
    HRESULT Open(const Bstr& path, IZVPage** pVal) override;
    HRESULT ItemByPath(const Bstr& path, IZVPage** pVal) override;
    HRESULT Close(IZVPage* page) override;
    HRESULT Remove(IZVPage* page) override;

    // Shows a page (opening it when hidden): OnPageOpen, then PageShowMode.
    HRESULT openPage(Call& c, CZVPage* page, LONG mode);
    // Hides a page: OnPageClose; a page never saved is deleted with its file.
    HRESULT closePage(Call& c, CZVPage* page);
    void firePages(DISPID id, CZVPage* page);
    void projectGone() { project_ = nullptr; }

private:
    CZVPage* pageOf(Call& c, IZVPage* page, HRESULT* hr);

    std::shared_ptr<Engine> engine_;
    CZVProject* project_;
};

}  // namespace zv::engine
