#include "workspace.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "common/zv4fp3.h"
#include "common/zvedax.h"
#include "common/zvexplorer.h"
#include "common/zvproperties.h"
#include "common/zvtoolbox.h"
#include "common/zvviews.h"
#include "fppaths.h"
#include "helpers.h"
#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include "platform/control/controlhost.h"
#include "platform/text/text.h"
#include "platform/ui/messagebox.h"
#include "regvalues.h"
#include "workspacehost.h"
#include "platform/com/u16.h"

namespace zv::frontpage {

namespace {

struct PaneRow {
    const char* tag;
    const char* caption;
    const char* key;
    const char* progId;
    const char* status;
};

// In ascending tag order, the order in which the panes are made.
const PaneRow kPanes[] = {
    {"zv_code_window", "Code", "FP_M_Code", "ZVEdAx.CodeEditContainer.1", "Create code window..."},
    {"zv_messages_window", "Messages", "FP_M_Messages", "ZVViews.ZVTasksViewCtrl.1", "Create messages window..."},
    {"zv_pex_window", "Project Explorer", "FP_M_ProjectExplorer", "ZVPROJECTEXPLORER.ZVProjectExplorerCtrl.1",
     "Create project explorer window..."},
    {"zv_props_window", "Properties", "FP_M_Properties", "ZVProperties.ZVPropertiesCtrl.1",
     "Create properties window..."},
    {"zv_toolbox_window", "Toolbox", "FP_M_Toolbox", "ZVTOOLBOX.ZVToolBoxCtrl.1", "Create toolbox window..."},
};

bool notInstalled(HRESULT hr) { return hr == REGDB_E_CLASSNOTREG || hr == CO_E_CLASSSTRING; }

Rect geometryOf(const QWidget* w)
{
    QRect g = w->frameGeometry();
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

}  // namespace

CWebWorkspace::CWebWorkspace(IHostApplication* frontPage, std::u16string webUrl, IWorkspaceHost* host)
    : frontPage_(frontPage), webUrl_(std::move(webUrl)), host_(host)
{}

CWebWorkspace::~CWebWorkspace() { Teardown(); }

CToolWindow* CWebWorkspace::toolWindow(const std::string& tag) const
{
    auto it = toolWindows_.find(tag);
    return it == toolWindows_.end() ? nullptr : it->second.get();
}

zv::ControlHost* CWebWorkspace::paneHost(const std::string& tag) const
{
    auto it = panes_.find(tag);
    return it == panes_.end() ? nullptr : it->second;
}

void CWebWorkspace::showLoadError()
{
    std::u16string text = host_ ? host_->GetText("FP_E_ProjLoad", u"Error occurred while loading the Project")
                                : u"Error occurred while loading the Project";
    void* owner = nullptr;
    if (frontPage_ && webWindow_) frontPage_->GetWindowWidget(webWindow_, &owner);
    MessageBox(owner, u8(text), kCaption, MB_OK | MB_ICONERROR);
}

HRESULT CWebWorkspace::Create()
{
    if (state_ == Created) return S_OK;
    if (state_ == Failed || webWindow_ == 0) return E_FAIL;
    bool initialized = false;
    HRESULT hr = S_OK;
    auto fail = [&](HRESULT code) {
        state_ = Failed;
        if (initialized && engine_) engine_->put_StatusText(Bstr::empty());
        showLoadError();
        Teardown();
        return code;
    };
    if (webUrl_.empty() || !IsFileUrl(webUrl_)) return fail(E_FAIL);
    webFolder_ = WebFolderOfUrl(webUrl_);
    if (!engine_) {
        hr = zv::createInstance("ZVOM.Application", &engine_);
        if (FAILED(hr)) return fail(hr);
    }
    hr = engine_->Initialize(webWindow_, 0);
    if (FAILED(hr)) return fail(hr);
    initialized = true;
    if (FAILED(hr = engine_->SetHostMode(0)) || FAILED(hr = engine_->SetHostWindow(webWindow_))) return fail(hr);
    engine_->get_Project(project_.put());
    engine_->get_MessagesWindow(messagesWindow_.put());
    engine_->get_PropertiesWindow(propertiesWindow_.put());
    if (!project_ || !messagesWindow_ || !propertiesWindow_) return fail(E_FAIL);
    hr = zv::createInstance("MarkupKit.HTMLEditHelper", &editObject_);
    if (FAILED(hr) && !notInstalled(hr)) return fail(hr);

    void* parent = nullptr;
    frontPage_->GetWindowWidget(webWindow_, &parent);
    for (const PaneRow& row : kPanes) {
        auto frame = std::make_unique<CToolWindow>(row.tag, host_, this);
        frame->Create(static_cast<QWidget*>(parent));
        std::u16string caption = Bstr(row.caption).str();
        if (host_) caption = host_->GetText(row.key, caption);
        frame->setWindowTitle(QString::fromStdU16String(caption));
        if (toolWindows_.count(row.tag)) return fail(E_FAIL);
        toolWindows_[row.tag] = std::move(frame);
    }
    hr = createPanes();
    if (FAILED(hr)) return fail(hr);

    ComPtr<IZVPages> pages;
    project_->get_Pages(pages.put());
    auto onPages = [this](DISPID id, std::vector<Variant>& args) { return OnPagesEvent(id, args); };
    auto onProject = [this](DISPID id, std::vector<Variant>& args) { return OnProjectEvent(id, args); };
    auto onApplication = [this](DISPID id, std::vector<Variant>& args) { return OnApplicationEvent(id, args); };
    auto onMessages = [this](DISPID id, std::vector<Variant>& args) {
        if (id == 3 && !args.empty()) ShowToolWindow("zv_messages_window", args[0].toBool());
        return S_OK;
    };
    auto onProperties = [this](DISPID id, std::vector<Variant>& args) {
        CToolWindow* w = toolWindow("zv_props_window");
        if (id == 2 && !args.empty() && args[0].toBool() && w && !w->isVisible())
            ShowToolWindow("zv_props_window", true);
        return S_OK;
    };
    if (FAILED(hr = projectEvents_.connect(project_.get(), uuidof<_IZorvaneEvents>(), onProject)) ||
        (pages && FAILED(hr = pagesEvents_.connect(pages.get(), uuidof<_IPagesEvents>(), onPages))) ||
        FAILED(hr = applicationEvents_.connect(engine_.get(), uuidof<_IApplicationEvents>(), onApplication)) ||
        FAILED(hr = messagesEvents_.connect(messagesWindow_.get(), uuidof<_IMessagesWindowEvents>(), onMessages)) ||
        FAILED(
            hr = propertiesEvents_.connect(propertiesWindow_.get(), uuidof<_IPropertiesWindowEvents>(), onProperties)))
        return fail(hr);
    engine_->put_StatusText(Bstr::empty());
    state_ = Created;
    return S_OK;
}

HRESULT CWebWorkspace::createPanes()
{
    for (const PaneRow& row : kPanes) {
        CToolWindow* frame = toolWindow(row.tag);
        if (!frame) continue;
        engine_->put_StatusText(Bstr(row.status));
        auto* host = new zv::ControlHost(frame);
        host->setGeometry(frame->rect());
        panes_[row.tag] = host;
        if (!host->createControl(QString::fromLatin1(row.progId))) {
            // A pane whose class is not installed stays empty; the others work on.
            if (notInstalled(host->lastError())) {
                if (host_) host_->Log("info: pane %s is not installed\n", row.progId);
                frame->Adopt(host);
                continue;
            }
            return FAILED(host->lastError()) ? host->lastError() : E_FAIL;
        }
        HRESULT hr = handEngine(row.tag, host);
        if (FAILED(hr)) return hr;
        if (host_) host_->RegisterPane(frame, host->control().get());
        frame->Adopt(host);
    }
    return S_OK;
}

HRESULT CWebWorkspace::handEngine(const std::string& tag, zv::ControlHost* host)
{
    IUnknown* engine = engine_.get();
    try {
        if (tag == "zv_pex_window") {
            auto d = host->queryControl<IDispatch>();
            if (!d) return E_NOINTERFACE;
            zv::disp::invoke(d.get(), 1, DISPATCH_METHOD, {Variant(engine)});
        } else if (tag == "zv_props_window") {
            auto c = host->queryControl<IZVPropertiesCtrl>();
            if (!c) return E_NOINTERFACE;
            HRESULT hr = c->SetZorvane(engine);
            if (FAILED(hr)) return hr;
            return c->put_ContainerType(zvContainerType_ATL);
        } else if (tag == "zv_toolbox_window") {
            auto d = host->queryControl<IDispatch>();
            if (!d) return E_NOINTERFACE;
            zv::disp::invoke(d.get(), 5, DISPATCH_METHOD, {Variant(engine)});
            zv::disp::invoke(d.get(), 1, DISPATCH_PROPERTYPUT, {Variant::fromUI1(0)});
            zv::disp::invoke(d.get(), 2, DISPATCH_PROPERTYPUT, {Variant::fromUI1(1)});
        } else if (tag == "zv_messages_window") {
            auto c = host->queryControl<IZVTasksViewCtrl>();
            if (!c) return E_NOINTERFACE;
            return c->SetApplication(engine);
        } else if (tag == "zv_code_window") {
            auto c = host->queryControl<ICodeEditContainer>();
            if (!c) return E_NOINTERFACE;
            return c->SetApplication(engine);
        }
    } catch (const ComError& e) {
        return e.hr();
    }
    return S_OK;
}

void CWebWorkspace::ShowToolWindows(bool show)
{
    if (show == toolWindowsShown_) return;
    if (show) {
        for (auto& [tag, w] : toolWindows_) {
            if (projectLoaded_) {
                w->setEnabled(true);
                bool visible = w->visibleInLayout();
                if (visible) {
                    w->setAttribute(Qt::WA_ShowWithoutActivating);
                    w->show();
                } else {
                    w->hide();
                }
                SetToolButtonState(tag, visible);
            } else {
                w->setEnabled(false);
                w->hide();
            }
        }
    } else {
        for (auto& [tag, w] : toolWindows_) w->setEnabled(false);
        for (auto& [tag, w] : toolWindows_) w->hide();
    }
    toolWindowsShown_ = show;
    if (show) EnsureProjectLoaded();
}

HRESULT CWebWorkspace::EnsureProjectLoaded()
{
    HRESULT hr = Create();
    if (FAILED(hr)) return state_ == Failed ? hr : S_FALSE;
    if (!loadPending_) return S_OK;
    if (projectLoaded_) {
        VARIANT_BOOL cancel = VARIANT_FALSE;
        CloseProject(&cancel);
        if (cancel) return S_FALSE;
    }
    loadPending_ = false;
    hr = LoadPendingProject();
    if (FAILED(hr)) {
        projectLoaded_ = false;
        showLoadError();
        return hr;
    }
    projectLoaded_ = true;
    RestoreLayoutOnce();
    // The loaded project's tool windows show as the layout says, shown before or not.
    toolWindowsShown_ = false;
    ShowToolWindows(true);
    if (host_) host_->ProjectLoaded(true);
    return S_OK;
}

void CWebWorkspace::RestoreLayoutOnce()
{
    if (!projectLoaded_ || layoutRestored_) return;
    if (FAILED(RestoreLayout(kFPAddIn3LayoutKey)) && SUCCEEDED(DefaultLayout())) SaveLayout(kFPAddIn3LayoutKey);
    layoutRestored_ = true;
}

HRESULT CWebWorkspace::OpenProject(const std::u16string& path) { return LoadProject(path, {}, {}, false); }

HRESULT CWebWorkspace::CreateNewProject(const std::u16string& name, const std::u16string& language,
                                        const std::u16string& script)
{
    return LoadProject(name, language, script, true);
}

HRESULT CWebWorkspace::LoadProject(const std::u16string& path, const std::u16string& language,
                                   const std::u16string& script, bool create)
{
    auto kept = std::tuple(projectPath_, createLanguage_, createScript_, createMode_);
    projectPath_ = path;
    createLanguage_ = language;
    createScript_ = script;
    createMode_ = create;
    loadPending_ = true;
    const HRESULT hr = EnsureProjectLoaded();
    if (hr == S_FALSE && projectLoaded_ && loadPending_) {
        // The user kept the project shown here: it stays this workspace's, and the one asked for is not loaded later.
        std::tie(projectPath_, createLanguage_, createScript_, createMode_) = std::move(kept);
        loadPending_ = false;
    }
    return FAILED(hr) ? E_FAIL : S_OK;
}

HRESULT CWebWorkspace::CloseProject(VARIANT_BOOL* cancel, bool hostAsked)
{
    if (!project_ || !projectLoaded_) return E_FAIL;
    // One answer per page: the project's question covers only what no page window was asked about. A close the
    // host did not start (another project opens here) has the host ask about each page window first, while it is
    // still bound, by closing it; a Cancel there keeps the project.
    if (hostAsked) {
        TakeBackDeclinedPages();
    } else if (!ClosePageWindows()) {
        if (cancel) *cancel = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT hr = engine_->SaveAll(0);
    if (hr == S_FALSE) {
        if (cancel) *cancel = VARIANT_TRUE;
        return S_OK;
    }
    if (FAILED(hr)) {
        // A save that failed says why, once, and the project stays open with the user's changes.
        engine_->ShowError(webWindow_, nullptr);
        if (cancel) *cancel = VARIANT_TRUE;
        return hr;
    }
    project_->Close();
    ShowToolWindow("zv_messages_window", false);
    SaveLayout(kFPAddIn3LayoutKey);
    // Give the host window back the area of the tool windows, within its monitor.
    Rect u = windowRect(webWindow_);
    for (auto& [tag, w] : toolWindows_) u = unionOf(u, geometryOf(w.get()));
    Rect area;
    if (workAreaOf(windowRect(webWindow_), &area)) {
        Rect r = intersectionOf(u, area);
        if (!r.empty()) moveHostWindow(r);
    }
    projectLoaded_ = false;
    return S_OK;
}

HRESULT CWebWorkspace::SaveAllPages()
{
    if (!project_ || !projectLoaded_) return E_FAIL;
    ComPtr<IZVPages> pages;
    project_->get_Pages(pages.put());
    LONG count = 0;
    if (pages) pages->get_Count(&count);
    // A page a window shows is saved by the host's save of that window, with its document; each other page
    // reads its document and then writes its file; the project follows last.
    auto shownInWindow = [&](IZVPage* page) {
        return std::any_of(documentPages_.begin(), documentPages_.end(),
                           [&](const Binding& b) { return IsSameObject(b.page.get(), page); });
    };
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IZVPage> page;
        if (FAILED(pages->get_Item(Variant(static_cast<int32_t>(i)), page.put())) || !page || shownInWindow(page.get()))
            continue;
        page->Update(3);
        // Only a page that changed is written; a file that cannot be written is named with the reason.
        if (FAILED(page->Update(0))) engine_->ShowError(webWindow_, page.get());
    }
    // A page its window's save left unsaved (the user kept a file, or was told why it cannot be written) keeps
    // the project unsaved too: the project's save would write that page's files, or ask about them again.
    for (const Binding& b : documentPages_) {
        VARIANT_BOOL modified = VARIANT_FALSE;
        if (b.page && SUCCEEDED(b.page->get_Modified(&modified)) && modified) return S_FALSE;
    }
    project_->Update(3);
    if (FAILED(project_->Update(1))) engine_->ShowError(webWindow_, project_.get());
    return S_OK;
}

HRESULT CWebWorkspace::ShowDialog(const std::string& relativePath)
{
    if (!projectLoaded_ || !host_ || !project_) return E_FAIL;
    Variant arg(static_cast<IDispatch*>(project_.get()));
    return host_->ShowHTMLDialog(relativePath, &arg);
}

void CWebWorkspace::Teardown()
{
    for (auto& [tag, w] : toolWindows_) {
        if (host_) host_->UnregisterPane(w.get());
        if (zv::ControlHost* h = paneHost(tag)) h->destroyControl();
    }
    panes_.clear();
    toolWindows_.clear();
    sourceViews_.clear();
    documentPages_.clear();
    editObject_ = nullptr;
    projectEvents_.disconnect();
    pagesEvents_.disconnect();
    applicationEvents_.disconnect();
    messagesEvents_.disconnect();
    propertiesEvents_.disconnect();
    if (project_) project_->Close();
    project_ = nullptr;
    messagesWindow_ = nullptr;
    propertiesWindow_ = nullptr;
    if (engine_) engine_->Quit();
    engine_ = nullptr;
}

// --- project load ------------------------------------------------------------------

HRESULT CWebWorkspace::LoadPendingProject()
{
    if (state_ != Created) return E_FAIL;
    if (createMode_ ? (projectPath_.empty() || createLanguage_.empty() || createScript_.empty()) : projectPath_.empty())
        return E_INVALIDARG;
    OptPath folder = NormalizePath(webFolder_ + u"/", false);
    if (!folder || folder->empty()) return E_INVALIDARG;
    // A new project's name is its file's name in the web's folder.
    HRESULT hr = createMode_ ? engine_->CreateProject(Bstr(projectPath_), Bstr(*folder), Bstr(createLanguage_),
                                                      Bstr(createScript_))
                             : engine_->OpenProjectFile(Bstr(*folder + projectPath_));
    if (FAILED(hr)) return hr;
    Bstr path;
    project_->get_Path(&path);
    ComPtr<IZVProjectList> list;
    if (SUCCEEDED(engine_->get_ProjectList(list.put())) && list)
        list->Add(createMode_ ? path : Bstr(*folder + projectPath_));
    OptPath projectFolder = DirectoryOf(path.str(), false);
    if (!projectFolder || projectFolder->empty()) return E_FAIL;
    if (zv::ControlHost* pex = paneHost("zv_pex_window"); pex && pex->control()) {
        auto d = pex->queryControl<IDispatch>();
        Variant ok;
        if (!d || FAILED(zv::disp::tryInvoke(d.get(), 2, DISPATCH_METHOD, {Variant(Bstr(*projectFolder))}, &ok)) ||
            !ok.toBool())
            return E_FAIL;
    }
    if (newProject_) {
        std::u16string first = *projectFolder + u"NewPage1.zvp";
        std::error_code ec;
        if (std::filesystem::exists(u8(first), ec)) {
            ComPtr<IZVPages> pages;
            ComPtr<IZVPage> page;
            if (SUCCEEDED(project_->get_Pages(pages.put())) && pages) pages->Open(Bstr(first), page.put());
        }
        newProject_ = false;
    }
    return S_OK;
}

}  // namespace zv::frontpage
