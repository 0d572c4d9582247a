#pragma once
// ZVViews.ZVView: the page view. It follows the engine's pages (opened, shown,
// closed, renamed), shows the active one in one of its sheets, keeps the
// page's text in step with the engine (a sheet's edits are written back when
// the sheet or the page changes, when the page is saved, and whenever the
// engine asks for them), answers the command numbers, and tells its host
// which page and sheet are shown.

#include <optional>
#include <vector>

#include <QPointer>

#include "common/markupkit.h"
#include "common/zvom.h"
#include "common/zvviews.h"
#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"
#include "platform/com/sink.h"
#include "platform/control/controlwindowqt.h"

namespace zv::views {

class PageView;

class CZVView : public ComObject<CZVView, IZVView, ConnectionPointContainerImpl, ControlWindowImpl> {
public:
    CZVView();

    // IZVView
    HRESULT SetApplication(IUnknown* application) override;
    HRESULT Activate(LONG how) override;
    HRESULT ClosePage() override;
    HRESULT ExecCommand(LONG command, LONG option, const Variant& in, Variant* out) override;
    HRESULT QueryStatus(LONG command, LONG* status) override;
    HRESULT CanClose() override;

    void finalRelease();

protected:
    QWidget* createControlWidget(QWidget* parent) override;
    bool translateKey(const QKeyEvent& event) override;

private:
    struct OpenPage {
        ComPtr<IZVPage> page;
        LONG window = 0;
    };

    void detach();
    int indexOf(IUnknown* page) const;
    bool isActive(IUnknown* page) const;

    HRESULT onApplicationEvent(DISPID id, std::vector<Variant>& args);
    HRESULT onProjectEvent(DISPID id, std::vector<Variant>& args);
    HRESULT onPagesEvent(DISPID id, std::vector<Variant>& args);
    HRESULT onPageEvent(DISPID id, std::vector<Variant>& args);
    // A block of the shown page's code the engine points at (an action's Edit): the Code sheet shows it.
    HRESULT onDocumentEvent(DISPID id, std::vector<Variant>& args);

    void addPage(IZVPage* page);
    void removePage(IUnknown* page);
    void showPage(IZVPage* page, int sheet);
    void showNothing();
    void loadSheet(bool pageChanged);
    void loadBrowse();
    HRESULT flushShown();
    // flushShown, then the Code sheet's edits written to the code file (the sheet or the page is left, the page
    // published or closed): S_FALSE when the user keeps another program's file, and the page keeps the code.
    HRESULT writeShown();
    HRESULT save();
    HRESULT publishAndBrowse();
    HRESULT closePage(IZVPage* page);

    // The page strip's captions: a page or a sheet with changes not saved is marked "*".
    QString tabCaption(IZVPage* page) const;
    void updateMarks();
    // After an engine event, once it returned: the marks, and the code sheet the page now generates.
    void followEngineSoon(bool modelChanged);

    void requestSheet(int sheet);
    // The Code sheet's caret on a block of the page's code file, with the keys.
    void goToBlock(const QString& block, const QString& component);
    void requestPage(int index);
    void trackSelection();
    // Takes the design sheet's element away from the format tab and the edit helper: on every change
    // of page, on leaving the design sheet and whenever the sheet loads anew.
    void dropFormatElement();
    void status(const QString& text);
    static QString tr(const char* text);

    ComPtr<IZVApplication> app_;
    ComPtr<IZVProject> project_;
    ComPtr<IZVPages> pages_;
    zv::EventConnection appEvents_, projectEvents_, pagesEvents_, pageEvents_, documentEvents_;
    std::vector<OpenPage> open_;
    ComPtr<IZVPage> active_;
    int sheet_ = zvSheetNone;
    LONG nextWindow_ = 1;
    QPointer<PageView> view_;
    bool writing_ = false;    // the view is writing a sheet into the engine: the engine's echo is ours
    bool sheetLeft_ = false;  // the shown sheet was written as the user left it: the engine's echo asks nothing
    int engineDepth_ = 0;     // engine events being handled
    bool tracking_ = false;
    std::optional<Bstr> publishedAddress_;  // F10 published already: the browse sheet shows this
    ComPtr<IHTMLEditHelper> editHelper_;    // the last handed to the Format tab, one per element followed
    ComPtr<IZVComponent> shownComponent_;
    bool noEditHelper_ = false;
    bool followPending_ = false, modelChanged_ = false;
    QString flushError_;  // why the last write of a sheet into the engine failed
};

}  // namespace zv::views
