#pragma once
// ZVEdAx.CodeEditContainer: a tab per page the host opens (and one for the
// project's common files), each with its own code files view hosted by ProgID;
// the selected tab's view fills the area below the strip, or a centred text
// says why there is none.

#include <string>
#include <vector>

#include <QPointer>

#include "common/zvedax.h"
#include "common/zvom.h"
#include "common/zvviews.h"
#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"
#include "platform/control/controlhost.h"
#include "platform/control/controlwindowqt.h"

namespace zv::codecontainer {

class ContainerWidget;

class CCodeEditContainer
    : public ComObject<CCodeEditContainer, ICodeEditContainer, ControlWindowImpl, ConnectionPointContainerImpl> {
public:
    CCodeEditContainer();

    HRESULT AddPage(IUnknown* pPage) override;
    HRESULT RemovePage(IUnknown* pPage) override;
    HRESULT SelectPage(IUnknown* pPage) override;
    HRESULT RemoveAllPages() override;
    HRESULT UpdatePage(IUnknown* pPage) override;
    HRESULT SetApplication(IUnknown* pApp) override;
    HRESULT UpdateOM() override;

    void finalRelease();

protected:
    QWidget* createControlWidget(QWidget* parent) override;

private:
    struct Entry {
        ComPtr<IUnknown> identity;
        QPointer<zv::ControlHost> host;
        ComPtr<ICodeFilesView> view;
        bool loaded = false;  // its view read its content at least once
    };

    // The identity of a page or (when allowed) the project; E_INVALIDARG for anything else.
    HRESULT identify(IUnknown* object, bool projectAllowed, ComPtr<IUnknown>* identity, ComPtr<IZVPage>* page,
                     ComPtr<IZVProject>* project);
    Entry* find(IUnknown* identity);
    int tabOf(IUnknown* identity) const;
    IUnknown* tabIdentity(int index) const;
    // Shows the empty-view text for key; the text's own failure is answered.
    HRESULT showEmpty(const char* key, const char* english);
    void destroyHost(Entry& entry);

    ComPtr<IZVApplication> app_;
    std::vector<Entry> entries_;
    QPointer<ContainerWidget> widget_;
    bool removing_ = false;
};

}  // namespace zv::codecontainer
