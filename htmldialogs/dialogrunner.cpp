#include "dialogrunner.h"

#include <QApplication>
#include <QPointer>

#include "external.h"
#include "htmldialog.h"
#include "missingpage.h"
#include "pagepaths.h"
#include "platform/com/errorinfo.h"
#include "platform/scriptbridge/webtransport.h"
#include "platform/ui/messagebox.h"

namespace zv::htmldialogs {

namespace {

int g_openDialogs = 0;
QPointer<CHTMLDialog> g_current;

HRESULT failed(HRESULT hr, const std::string& text) { return reportError(hr, Bstr(kDialogCtrlSource), Bstr(text)); }

}  // namespace

CHTMLDialog* currentDialog() { return g_current; }
void setCurrentDialog(CHTMLDialog* dialog) { g_current = dialog; }

HRESULT runDialog(const DialogRequest& request, QWidget* owner, Variant* result)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        *result = Variant();
        return failed(E_FAIL, "HTML dialogs need the program's user interface.");
    }
    // The browser can only start in a program that loaded it before its
    // application object existed (a Qt program of the system links the
    // platform's Qt library); started later it would bring the program down.
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
        *result = Variant();
        return failed(E_FAIL, "The program was not started with the browser that HTML dialogs need.");
    }
    // A page's call is being answered inside the browser: the nested dialog's
    // page could not load until it returns. The page repeats the call later.
    if (WebScriptPage::calledFromPage()) return kWebCallMustWait;

    *result = Variant();
    const std::string components = componentsFolder();
    const PageFile page = findPage(request.path, components);
    if (page.kind == PageKind::Missing)
        return failed(HRESULT_FILE_NOT_FOUND, "The dialog page " + request.path.toUtf8() + " cannot be found.");
    if (page.kind == PageKind::NotAFile) return pageNotAFile(request.path, kDialogCtrlSource);

    ComPtr<CTamsinExternal> external = CTamsinExternal::create();
    external->put_dialogArguments(request.args[0]);
    external->put_dialogArguments2(request.args[1]);
    external->put_dialogArguments3(request.args[2]);
    external->put_customData(request.customData);
    if (request.customObject) external->put_customObject(request.customObject.get());

    if (!owner) owner = QApplication::activeWindow();
    if (!owner) owner = g_current;
    int code = CHTMLDialog::kFailed;
    HRESULT failure = E_FAIL;
    std::string failureText = "The dialog was closed by its owner.";
    // On the heap: an owner that goes away while the dialog runs takes the dialog with it.
    QPointer<CHTMLDialog> dialog = new CHTMLDialog(request.kind, owner, external.get());
    g_current = dialog;
    ++g_openDialogs;
    const int shown = dialog->run(page.path, components, g_openDialogs - 1);
    --g_openDialogs;
    if (dialog) {
        code = shown;
        failure = dialog->failure();
        failureText = dialog->failureText();
        delete dialog.data();
    }
    if (code == CHTMLDialog::kFailed)
        return failed(FAILED(failure) ? failure : E_FAIL,
                      failureText.empty() ? "The dialog page cannot be shown." : failureText);
    if (code == IDCANCEL) return S_FALSE;
    Variant value;
    external->get_returnValue(&value);
    if (value.isEmpty() || value.isNull()) value = Variant(u"");
    *result = std::move(value);
    return S_OK;
}

}  // namespace zv::htmldialogs
