#pragma once
// The page view hosted by its ProgID in a control host, over the engine of
// ViewsTest, with its events recorded and a hand inside its design sheet.

#include <memory>

#include <QString>
#include <QVariant>

#include "platform/control/controlhost.h"
#include "viewfixture.h"

class QWebEngineView;
class QsciScintilla;

namespace zv::views::test {

class PageViewTest : public ViewsTest {
protected:
    PageViewTest();
    ~PageViewTest() override;

    LONG status(LONG command);
    HRESULT exec(LONG command, const Variant& in = Variant(), Variant* out = nullptr);
    // Opens a page whose body is given and waits until its design sheet reports.
    ComPtr<IZVPage> openDesign(const std::string& name, const std::string& body);
    bool designReady();

    QWebEngineView* designView() const;
    // The editor window inside the source editor control of the HTML or code sheet.
    QsciScintilla* sheetEditor(const char* sheet) const;
    QWebEngineView* browseView() const;
    // Runs a script in the design sheet's own world (where the view's script lives) and waits.
    QVariant runInDesign(const QString& script);
    // Selects the content of the first element matching selector; "caret" puts the caret at its start.
    void select(const QString& selector, bool caretOnly = false);
    // The element's text in the live design page.
    QString designText(const QString& selector);

    std::unique_ptr<zv::ControlHost> host;
    ComPtr<IZVView> view;
    Recorder events;
};

}  // namespace zv::views::test
