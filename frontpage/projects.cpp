// Opening and creating projects in the host's webs, and the lookups between
// webs, their windows and the add-in's workspaces.

#include <filesystem>

#include "fppaths.h"
#include "helpers.h"
#include "handover.h"
#include "hostwalk.h"
#include "newprojectdialog.h"
#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include "fpaddin.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "workspace.h"
#include "platform/com/u16.h"

namespace fs = std::filesystem;

namespace zv::frontpage {

namespace {

// Any filesystem error yields false through the error code instead of an exception, and
// directories count as missing.
bool fileExists(const std::u16string& p)
{
    std::error_code ec;
    return fs::is_regular_file(u8(p), ec);
}

}  // namespace

bool CFPAddIn3::isWindow(LONG h)
{
    VARIANT_BOOL is = VARIANT_FALSE;
    // A zero handle or no host returns false without asking the host.
    return app_ && h && SUCCEEDED(app_->IsWindow(h, &is)) && is;
}

CWebWorkspace* CFPAddIn3::WorkspaceOfUrl(const std::u16string& url)
{
    // The map is keyed by the exact URL string, so an empty URL never matches.
    if (url.empty()) return nullptr;
    auto it = workspaces_.find(url);
    return it == workspaces_.end() ? nullptr : it->second.get();
}

CWebWorkspace* CFPAddIn3::WorkspaceOfActiveWeb()
{
    ComPtr<IHostWeb> web;
    if (!app_ || FAILED(app_->get_ActiveWeb(web.put())) || !web) return nullptr;
    Bstr url;
    web->get_Url(&url);
    return WorkspaceOfUrl(url.str());
}

// Only a workspace in the Failed state is removed; removing it from the map destroys it, so ws
// must not be used after this returns. Null gives E_FAIL.
HRESULT CFPAddIn3::DropFailedWorkspace(CWebWorkspace* ws)
{
    if (!ws) return E_FAIL;
    if (ws->state() != CWebWorkspace::Failed) return S_OK;
    for (auto it = workspaces_.begin(); it != workspaces_.end(); ++it)
        if (it->second.get() == ws) {
            workspaces_.erase(it);
            break;
        }
    return S_OK;
}

LONG CFPAddIn3::FindFrontPageWindow()
{
    // The host's main windows stand for the top-level windows of its class.
    LONG n = 0, h = 0;
    // Returns 0 when the host has no main window; otherwise the first one.
    if (!app_ || FAILED(app_->get_MainWindowCount(&n)) || n < 1) return 0;
    app_->get_MainWindow(0, &h);
    return h;
}

LONG CFPAddIn3::FindWebWindow(const std::u16string& webUrl)
{
    // The host gives the window of each of its webs.
    if (!IsFileUrl(webUrl) || !app_) return 0;
    ComPtr<IHostWebWindow> window = WebWindowOfUrl(app_.get(), webUrl);
    LONG h = 0;
    // The handle is returned only when the host still reports it as a window.
    return window && SUCCEEDED(window->get_Handle(&h)) && isWindow(h) ? h : 0;
}

std::u16string CFPAddIn3::GuessProjectFile()
{
    ComPtr<IHostWeb> web;
    // No guess is made when there is no active web or the active web already has a workspace.
    if (!app_ || FAILED(app_->get_ActiveWeb(web.put())) || !web || WorkspaceOfActiveWeb()) return {};
    Bstr url;
    web->get_Url(&url);
    std::u16string folder = WebFolderOfUrl(url.str());
    if (folder.empty()) return {};
    std::u16string result;
    size_t slash = folder.rfind(u'/');
    if (slash != std::u16string::npos) {
        // First candidate: a project named after the folder's last segment, inside that folder,
        // e.g. ".../site" gives ".../site/site.zvs".
        std::u16string first = folder + u"/" + folder.substr(slash + 1) + u".zvs";
        if (fileExists(first)) result = first;
    }
    if (result.empty()) {
        std::error_code ec;
        // Otherwise the first .zvs file (extension compared without case) in directory iteration
        // order; subdirectories are skipped and a directory error ends the scan.
        for (fs::directory_iterator it(u8(folder), ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_directory(ec)) continue;
            std::string name = it->path().filename().string();
            size_t dot = name.rfind('.');
            if (dot != std::string::npos && zv::text::equalsNoCase(std::string_view(name).substr(dot), ".zvs")) {
                result = folder + u"/" + u16(name);
                break;
            }
        }
    }
    if (result.empty()) return {};
    // A path that cannot be normalised gives an empty result.
    return NormalizePath(result, false).value_or(std::u16string());
}

// app_ must be set. Opening the folder as an existing web comes first; when that gives no web, the
// folder is added as a new web and *usedFallback is true.
HRESULT CFPAddIn3::openWebAt(const std::u16string& folder, ComPtr<IHostWeb>* web, bool* usedFallback)
{
    ComPtr<IHostWebs> webs;
    HRESULT hr = app_->get_Webs(webs.put());
    if (FAILED(hr)) return hr;
    *usedFallback = false;
    hr = webs->Open(Bstr(folder), Bstr::empty(), Bstr::empty(), web->put());
    if (SUCCEEDED(hr) && *web) return S_OK;
    *usedFallback = true;
    hr = webs->Add(Bstr(folder), Bstr::empty(), Bstr::empty(), web->put());
    if (FAILED(hr) || !*web) return FAILED(hr) ? hr : E_FAIL;
    return S_OK;
}

HRESULT CFPAddIn3::OnOpenProject()
{
    HRESULT hr = EnsureStarted();
    if (FAILED(hr)) return hr;
    std::u16string initial = GuessProjectFile();
    // Without a guess, the dialog starts at the most recent project.
    if (initial.empty()) initial = MostRecentProject(kRecentDocumentListKey);
    zv::ui::FileDialogOptions options;
    options.filter = "Zorvane Studio Project (*.zvs)|*.zvs|";
    // The UTF-8 file name is cut to 260 bytes before it goes to the dialog.
    options.fileName = u8(initial).substr(0, 260);
    auto chosen = zv::ui::getOpenFileName(zv::ui::activeWindow(), options);
    // A cancelled dialog or a file that no longer exists gives E_FAIL.
    if (!chosen || !fileExists(u16(*chosen))) return E_FAIL;
    busy_ = true;
    hr = OpenRecentProject(u16(*chosen));
    busy_ = false;
    return hr;
}

HRESULT CFPAddIn3::OpenRecentProject(const std::u16string& path)
{
    OptPath folder = DirectoryOf(path, false);
    OptPath file = FileNameOf(path);
    if (!folder || folder->empty() || !file || file->empty()) return E_FAIL;
    std::u16string webFolder = *folder;
    // One trailing slash is dropped, but a lone "/" is kept.
    if (webFolder.size() > 1 && webFolder.back() == u'/') webFolder.pop_back();
    pendingProjectFile_ = *file;
    // Clears pendingProjectFile_ on every return after it has been set.
    auto done = [this](HRESULT r) {
        pendingProjectFile_.clear();
        return r;
    };
    ComPtr<IHostWeb> web;
    bool fallback = false;
    if (FAILED(openWebAt(webFolder, &web, &fallback))) return done(E_FAIL);
    Bstr url;
    web->get_Url(&url);
    CWebWorkspace* ws = WorkspaceOfUrl(url.str());
    try {
        HRESULT hr = S_OK;
        // The project is opened when the web has no workspace, or when its workspace has not
        // failed and holds a different project (compared without case); the same project, a failed
        // workspace or one with no project path only activates the web.
        if (!ws)
            hr = OpenProjectForWeb(url.str(), pendingProjectFile_);
        else if (ws->state() != CWebWorkspace::Failed && !ws->GetProjectPath().empty() &&
                 !zv::text::equalsNoCase(ws->GetProjectPath(), pendingProjectFile_))
            hr = OpenProjectForWeb(url.str(), pendingProjectFile_);
        if (FAILED(hr)) return done(hr);
    } catch (...) {
        return done(E_FAIL);
    }
    web->Activate();
    return done(S_OK);
}

HRESULT CFPAddIn3::OpenProjectForWeb(const std::u16string& webUrl, const std::u16string& projectFileName)
{
    if (!IsFileUrl(webUrl)) return E_INVALIDARG;
    if (projectFileName.empty()) return E_FAIL;
    std::u16string path = WebFolderOfUrl(webUrl) + u"/" + projectFileName;
    // The project file must already exist in the web's folder.
    if (!fileExists(path)) return E_FAIL;
    CWebWorkspace* ws = WorkspaceOfUrl(webUrl);
    if (!ws) {
        auto created = std::make_unique<CWebWorkspace>(app_.get(), webUrl, this);
        LONG w = FindWebWindow(webUrl);
        if (!w) {
            // Without the web's window there is nowhere to show the project.
            created->showLoadError();
            return E_FAIL;
        }
        created->setWebWindow(w);
        // creatingWeb_ is consumed by the first workspace opened after it is set, marking that
        // project as new.
        if (creatingWeb_) {
            created->setNewProject(true);
            creatingWeb_ = false;
        }
        ws = created.get();
        // Kept in the map while it loads, so that the events of the load find it.
        workspaces_[webUrl] = std::move(created);
        // On failure the new workspace is erased from the map, which also destroys it.
        if (FAILED(ws->OpenProject(projectFileName))) {
            workspaces_.erase(webUrl);
            return E_FAIL;
        }
    } else {
        if (creatingWeb_) {
            ws->setNewProject(true);
            creatingWeb_ = false;
        }
        // A failed open also drops an existing workspace from the map.
        if (FAILED(ws->OpenProject(projectFileName))) {
            workspaces_.erase(webUrl);
            return E_FAIL;
        }
    }
    ConnectWebDocuments(webUrl);
    return S_OK;
}

HRESULT CFPAddIn3::NewProjectCommand()
{
    HRESULT hr = EnsureStarted();
    if (FAILED(hr)) return hr;
    busy_ = true;
    auto done = [this](HRESULT r) {
        busy_ = false;
        pendingProjectFile_.clear();
        creatingWeb_ = false;
        return r;
    };
    hr = engine_->NewProject();
    // Any result but S_OK, S_FALSE included, ends the command.
    if (hr != S_OK) return done(hr);
    ComPtr<IZVProject> project;
    engine_->get_Project(project.put());
    if (!project) return done(E_FAIL);
    Bstr path, name;
    project->get_Path(&path);
    project->get_Name(&name);
    OptPath folder = DirectoryOf(path.str(), false);
    // The project file is the project's name plus ".zvs" in the project's folder.
    pendingProjectFile_ = name.str() + u".zvs";
    ComPtr<IZVPages> pages;
    project->get_Pages(pages.put());
    LONG count = 0;
    if (pages) pages->get_Count(&count);
    // Pages are numbered from 1; each is updated before the project itself is updated and closed,
    // which happens before its folder is opened as a web.
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IZVPage> page;
        if (SUCCEEDED(pages->get_Item(Variant(static_cast<int32_t>(i)), page.put())) && page) page->Update(0);
    }
    project->Update(1);
    project->Close();
    if (!folder || folder->empty()) return done(E_FAIL);
    std::u16string webFolder = *folder;
    if (webFolder.size() > 1 && webFolder.back() == u'/') webFolder.pop_back();
    // Set before the web is opened so that OpenProjectForWeb marks the resulting workspace as a
    // new project; done clears it on every path.
    creatingWeb_ = true;
    ComPtr<IHostWeb> web;
    bool fallback = false;
    if (FAILED(openWebAt(webFolder, &web, &fallback))) return done(E_FAIL);
    Bstr url;
    web->get_Url(&url);
    CWebWorkspace* ws = WorkspaceOfUrl(url.str());
    // Unlike OpenRecentProject, a workspace with no project path also gets the project opened,
    // since an empty path differs from the file name.
    if (!ws ||
        (ws->state() != CWebWorkspace::Failed && !zv::text::equalsNoCase(ws->GetProjectPath(), pendingProjectFile_))) {
        if (FAILED(OpenProjectForWeb(url.str(), pendingProjectFile_))) return done(E_FAIL);
    }
    web->Activate();
    return done(S_OK);
}

HRESULT CFPAddIn3::NewProjectInWeb(const std::u16string& webUrl, LONG ownerWindow, const std::u16string& script)
{
    if (!IsFileUrl(webUrl)) return E_INVALIDARG;
    std::u16string name = ProposedProjectName(webUrl);
    if (name.empty()) return E_FAIL;
    CNewProjectDialog dialog;
    dialog.projectName = name;
    dialog.projectFolder = WebFolderOfUrl(webUrl);
    if (engine_) {
        ComPtr<IDispatch> optionsDisp;
        engine_->get_Options(optionsDisp.put());
        if (auto options = optionsDisp.as<IOptionsData>()) {
            Bstr language;
            // The default language preselected in the dialog comes from the engine's "general"
            // options.
            options->get_item(u"general", u"defaultlanguage", &language);
            dialog.selectedLanguage = language.str();
        }
    }
    try {
        ComPtr<IDispatch> schema;
        // The language list is read through late-bound calls on the schema component, with items
        // numbered from 1; a COM error returns its HRESULT.
        if (FAILED(zv::createInstance("ZVSchema.SchemaComponent", &schema))) return E_FAIL;
        Variant list = zv::disp::get(schema.get(), u"List", {Variant(u"Language")});
        if (list.vt() != VT_DISPATCH || !list.pdispVal()) return E_FAIL;
        LONG count = zv::disp::get(list.pdispVal(), u"Count").toInt();
        for (LONG i = 1; i <= count; ++i) {
            Variant element = zv::disp::get(list.pdispVal(), u"Item", {Variant(static_cast<int32_t>(i))});
            if (element.vt() == VT_DISPATCH && element.pdispVal())
                dialog.languageNames.push_back(zv::disp::get(element.pdispVal(), u"Name").bstrVal().str());
        }
    } catch (const ComError& e) {
        return e.hr();
    }
    // A dialog with no languages to offer is never shown.
    if (dialog.languageNames.empty()) return E_FAIL;
    void* owner = nullptr;
    app_->GetWindowWidget(ownerWindow, &owner);
    if (owner) dialog.setParent(static_cast<QWidget*>(owner), dialog.windowFlags());
    dialog.initialise();
    // Cancelling returns S_OK without creating a workspace.
    if (dialog.exec() != QDialog::Accepted) return S_OK;
    CWebWorkspace* ws = WorkspaceOfUrl(webUrl);
    if (!ws) {
        auto created = std::make_unique<CWebWorkspace>(app_.get(), webUrl, this);
        LONG w = FindWebWindow(webUrl);
        // Unlike OpenProjectForWeb, a missing web window is not an error here: the owner window is
        // used instead.
        created->setWebWindow(w ? w : ownerWindow);
        ws = created.get();
        workspaces_[webUrl] = std::move(created);
    } else if (!ws->webWindow()) {
        ws->setWebWindow(ownerWindow);
    }
    if (FAILED(ws->CreateNewProject(dialog.projectName, dialog.selectedLanguage, script))) return E_FAIL;
    ConnectWebDocuments(webUrl);
    return S_OK;
}

LONG CFPAddIn3::OnWizardHandover(uint16_t crc)
{
    if (!app_) return 0;
    std::vector<std::u16string> urls;
    ComPtr<IHostWebs> webs;
    if (FAILED(app_->get_Webs(webs.put())) || !webs) return 0;
    LONG n = 0;
    webs->get_Count(&n);
    // Webs are numbered from 0 here, unlike the 1-based collections above.
    for (LONG i = 0; i < n; ++i) {
        ComPtr<IHostWeb> web;
        Bstr url;
        if (SUCCEEDED(webs->get_Item(i, web.put())) && web && SUCCEEDED(web->get_Url(&url))) urls.push_back(url.str());
    }
    auto handover = FindHandover(urls, crc, [this](LONG h) { return isWindow(h); });
    if (!handover) return 0;
    // The handover file is removed only after the project is created; on any failure it is kept
    // and 0 is returned.
    if (NewProjectInWeb(handover->webUrl, handover->ownerWindow, handover->script) != S_OK) return 0;
    std::error_code ec;
    fs::remove(handover->file, ec);
    return 1;
}

}  // namespace zv::frontpage
