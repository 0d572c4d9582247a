#include "dialogsmngr.h"

#include <filesystem>

#include <QApplication>

#include "newpagedialog.h"
#include "newpagerules.h"
#include "newprojectdialog.h"
#include "openprojectdialog.h"
#include "platform/com/errorinfo.h"
#include "platform/ui/dialogs.h"

namespace fs = std::filesystem;

namespace zv::dialogs {

namespace {

constexpr const char* kSource = "ZVDialogs.DialogsMngr";

bool canShowWindows() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

HRESULT CDialogsMngr::Initialize(IDispatch* pDisp)
{
    application_ = nullptr;
    translator_.setService(nullptr);
    if (!pDisp) return E_POINTER;
    HRESULT hr = pDisp->QueryInterface(uuidof<IZVApplication>(), application_.putVoid());
    if (FAILED(hr) || !application_) {
        application_ = nullptr;
        return reportError(E_NOINTERFACE, Bstr(kSource), Bstr("The object is not the engine's application."));
    }
    ComPtr<IDispatch> translations;
    ComPtr<IZVTranslations> service;
    if (SUCCEEDED(application_->get_Translations(translations.put())) && translations)
        translations->QueryInterface(uuidof<IZVTranslations>(), service.putVoid());
    translator_.setService(service);
    return S_OK;
}

HRESULT CDialogsMngr::prepare(const char* method, DialogContext* context)
{
    if (!application_)
        return reportError(E_UNEXPECTED, Bstr(kSource),
                           Bstr(std::string(method) + ": Initialize was not called with the engine's application."));
    // A modal window needs a widget application; the caller may then offer dialogs of its own.
    if (!canShowWindows())
        return reportError(E_FAIL, Bstr(kSource), Bstr(std::string(method) + ": no window can be shown here."));
    context->application = application_;
    context->translator = translator_;
    ComPtr<IDispatch> options;
    if (SUCCEEDED(application_->get_Options(options.put())) && options)
        options->QueryInterface(uuidof<IOptionsData>(), context->options.putVoid());
    return S_OK;
}

HRESULT CDialogsMngr::ShowColor(void*, LONG, LONG, ULONG*, LONG*) { return E_NOTIMPL; }

HRESULT CDialogsMngr::Hide(LONG) { return E_NOTIMPL; }

HRESULT CDialogsMngr::ShowOpenProject(void* hwndParent, _DialogChoice* pChoice, Bstr* bstrPath)
{
    if (!pChoice || !bstrPath) return E_POINTER;
    DialogContext context;
    if (HRESULT hr = prepare("ShowOpenProject", &context); FAILED(hr)) return hr;
    COpenProjectDialog dialog(context, *pChoice, ownerWidget(hwndParent));
    dialog.exec();
    *pChoice = dialog.choice();
    *bstrPath = *pChoice == DC_EXISTING ? Bstr(dialog.chosenPath()) : Bstr("");
    return S_OK;
}

HRESULT CDialogsMngr::ShowNewProject(void* hwndParent, _DialogChoice* pChoice, Bstr* bstrPath, Bstr* bstrName,
                                     Bstr* bstrLanguage, Bstr* bstrWizard)
{
    if (!pChoice || !bstrPath || !bstrName || !bstrLanguage || !bstrWizard) return E_POINTER;
    DialogContext context;
    if (HRESULT hr = prepare("ShowNewProject", &context); FAILED(hr)) return hr;
    CNewProjectDialog dialog(context, ownerWidget(hwndParent));
    dialog.exec();
    *pChoice = dialog.choice();
    // Cancelled: every result is empty, so that no caller reads a stale value.
    const bool chosen = *pChoice == DC_EXISTING;
    const NewProjectResult& r = dialog.result();
    *bstrPath = Bstr(chosen ? r.location : "");
    *bstrName = Bstr(chosen ? r.name : "");
    *bstrLanguage = Bstr(chosen ? r.language : "");
    *bstrWizard = Bstr(chosen ? r.templatePath : "");
    return S_OK;
}

HRESULT CDialogsMngr::ShowNewPage(void* hwndParent, _DialogChoice* pChoice, const Bstr& bstrPath, Bstr* bstrName,
                                  Bstr* bstrWizard, BOOL bShow)
{
    if (!pChoice || !bstrName || !bstrWizard) return E_POINTER;
    const std::string folder = bstrPath.toUtf8();
    const std::string proposed = bstrName->toUtf8();
    if (showsNewPageDialog(bShow)) {
        DialogContext context;
        if (HRESULT hr = prepare("ShowNewPage", &context); FAILED(hr)) return hr;
        CNewPageDialog dialog(context, folder, proposed, ownerWidget(hwndParent));
        dialog.exec();
        *pChoice = dialog.choice();
        const bool chosen = *pChoice == DC_EXISTING;
        *bstrName = Bstr(chosen ? dialog.name() : "");
        *bstrWizard = Bstr(chosen ? dialog.templatePath() : "");
        return S_OK;
    }
    // No dialog: the default page template and the proposed name; the choice stays.
    if (!application_)
        return reportError(E_UNEXPECTED, Bstr(kSource),
                           Bstr("ShowNewPage: Initialize was not called with the engine's application."));
    CTemplateList pages;
    pages.load(application_.get(), CTemplateList::Pages);
    const TemplateEntry* first = pages.chosen(0);
    *bstrName = Bstr(proposed);
    *bstrWizard = Bstr(first ? first->path : "");
    return S_OK;
}

HRESULT CDialogsMngr::showSave(void* hwndParent, _DialogChoice* pChoice, Bstr* bstrPath, const char* extension,
                               const char* filter)
{
    if (!pChoice || !bstrPath) return E_POINTER;
    zv::ui::FileDialogOptions options;
    options.defaultExtension = extension;
    options.filter = filter;
    const std::string incoming = bstrPath->toUtf8();
    if (!incoming.empty()) {
        const fs::path p(incoming);
        options.fileName = p.filename().string();
        options.folder = p.parent_path().string();
    }
    void* owner = hwndParent ? hwndParent : zv::ui::activeWindow();
    auto chosen = zv::ui::getSaveFileName(owner, options);
    *pChoice = chosen ? DC_EXISTING : DC_NONE;
    *bstrPath = Bstr(chosen ? *chosen : "");
    return S_OK;
}

HRESULT CDialogsMngr::ShowSaveProject(void* hwndParent, _DialogChoice* pChoice, Bstr* bstrPath)
{
    return showSave(hwndParent, pChoice, bstrPath, "zvs", "Zorvane Project Files (*.zvs)|*.zvs|All Files (*.*)|*.*|");
}

HRESULT CDialogsMngr::ShowSavePage(void* hwndParent, _DialogChoice* pChoice, Bstr* bstrPath)
{
    return showSave(hwndParent, pChoice, bstrPath, "zvp", "Zorvane pages (*.zvp)|*.zvp|All Files (*.*)|*.*|");
}

}  // namespace zv::dialogs
