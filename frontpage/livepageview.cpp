// Live Page in the host's preview or the user's browser, publishing the active
// page, and the preview's navigation.

#include <QDesktopServices>
#include <QUrl>

#include "livepage.h"
#include "platform/ui/urlpolicy.h"
#include "workspace.h"
#include "workspacehost.h"

namespace zv::frontpage {

namespace {

// The one "%d" of a translated text gets the number; nothing else is formatted.
std::u16string withNumber(std::u16string text, int number)
{
    size_t at = text.find(u"%d");
    if (at != std::u16string::npos) text.replace(at, 2, Bstr(std::to_string(number)).str());
    return text.substr(0, 1024);
}

}  // namespace

HRESULT CWebWorkspace::PublishActivePage()
{
    if (!projectLoaded_) return E_FAIL;
    ComPtr<IHostWeb> web;
    Bstr url;
    if (FAILED(frontPage_->get_ActiveWeb(web.put())) || !web || FAILED(web->get_Url(&url)) || url.str() != webUrl_)
        return S_OK;
    ComPtr<IZVPage> page = ActivePage();
    if (!page) return S_OK;
    Bstr address;
    return engine_->PublishPage(page.get(), -1, &address);
}

HRESULT CWebWorkspace::NavigatePreview(int action)
{
    VARIANT_BOOL is = VARIANT_FALSE;
    if (!webWindow_ || FAILED(frontPage_->IsWindow(webWindow_, &is)) || !is) return E_FAIL;
    if (!host_ || (host_->FrontPageVersion() != 0 && host_->FrontPageVersion() != 1)) return E_FAIL;
    static const LONG kCommands[] = {2282, 2283, 6042};
    if (action < 0 || action > 2) return E_INVALIDARG;
    // The preview's browser is the active page window's, when it shows the preview.
    ComPtr<IHostPageWindow> pw;
    if (FAILED(frontPage_->get_ActivePageWindow(pw.put())) || !pw) return E_FAIL;
    return pw->PreviewCommand(kCommands[action]);
}

HRESULT CWebWorkspace::ShowLivePage(bool inPreview)
{
    if (!projectLoaded_) return E_FAIL;
    auto text = [this](const char* key, const char16_t* def) {
        return host_ ? host_->GetText(key, def) : std::u16string(def);
    };
    int stage = -1;
    std::u16string error;
    auto report = [&]() -> HRESULT {
        if (stage == -1) {
            error = withNumber(text("FP_E_LiveData_4", u"Unable to show Live Data. Error occurred: (-1029)"), 1029);
            stage = 3;
        }
        if (messagesWindow_) messagesWindow_->AddMessage(stage, Bstr(error));
        return S_OK;
    };
    ComPtr<IHostPageWindow> pw;
    ComPtr<IHostPageDocument> doc;
    frontPage_->get_ActivePageWindow(pw.put());
    if (pw) pw->get_Document(doc.put());
    if (!pw || !doc) {
        error = text("FP_E_LiveData_1", u"Unable to show Live Data. Please select a Zorvane page.");
        stage = 2;
        return report();
    }
    ComPtr<IZVPage> page = PageOfDocument(doc.get());
    if (!page) {
        error =
            text("FP_E_LiveData_2",
                 u"Unable to show Live Data. The current document is not a Zorvane page. Please select a Zorvane page");
        stage = 2;
        return report();
    }
    Bstr address;
    HRESULT hr = engine_->PublishPage(page.get(), -1, &address);
    if (FAILED(hr)) return report();
    if (hr != S_OK) return hr;
    std::u16string url = LiveUrl(address.str());
    if (!inPreview) {
        // The address comes from the project's settings: only web pages and local HTML files are opened.
        if (auto page = zv::ui::pageAddress(Bstr(url).toUtf8())) {
            QDesktopServices::openUrl(QUrl(QString::fromStdString(*page), QUrl::StrictMode));
            return S_OK;
        }
        error = u"Unable to show Live Data. The address \"" + url + u"\" is neither a web page nor a local HTML file.";
        stage = 3;
        return report();
    }
    LONG mode = hostViewNormal;
    pw->get_ViewMode(&mode);
    pw->put_ViewMode(hostViewNormal);
    LONG transaction = 0;
    if (FAILED(doc->BeginTransaction(u"zvshowlivedata", &transaction))) {
        error =
            text("FP_E_LiveData_3", u"Unable to show Live Data. Unable to create a Microsoft FrontPage transaction.");
        stage = 3;
        pw->put_ViewMode(mode);
        return report();
    }
    doc->put_Html(Bstr(RedirectPage(url)));
    pw->put_ViewMode(hostViewPreview);
    // The page's own document is left as it was; the preview keeps the live page.
    doc->RollbackTransaction(transaction);
    return S_OK;
}

}  // namespace zv::frontpage
