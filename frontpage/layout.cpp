// Showing, hiding and placing a workspace's tool windows, and their layout in the registry.

#include "common/zv4fp3.h"
#include "placement.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "platform/ui/monitors.h"
#include "regvalues.h"
#include "workspace.h"

namespace zv::frontpage {

namespace {

// WA_ShowWithoutActivating is set before show, so the tool window appears without taking
// activation from the window the user is working in.
void showNoActivate(QWidget* w)
{
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->show();
}

}  // namespace

// An empty Rect means there is no host or the host call failed. DockMessagesWindow and SaveLayout
// test for this with empty().
Rect CWebWorkspace::windowRect(LONG handle) const
{
    LONG l = 0, t = 0, r = 0, b = 0;
    if (!frontPage_ || FAILED(frontPage_->GetWindowRect(handle, &l, &t, &r, &b))) return {};
    return {l, t, r, b};
}

// The edge rectangle is turned into a QRect through width and height, then back again. For
// example, a work area at 0,0 sized 1920 by 1040 comes back as {0, 0, 1920, 1040}. On false, *out
// is left untouched, and DockMessagesWindow relies on that for its fallback.
bool CWebWorkspace::workAreaOf(const Rect& rc, Rect* out) const
{
    auto area = zv::ui::workAreaOfRect(QRect(rc.left, rc.top, rc.width(), rc.height()));
    if (!area) return false;
    *out = {area->left(), area->top(), area->left() + area->width(), area->top() + area->height()};
    return true;
}

// frontPage_ must be set, since this does not check it. A zoomed host window is restored first, so
// the rectangle is applied to its normal state.
void CWebWorkspace::moveHostWindow(const Rect& r)
{
    VARIANT_BOOL zoomed = VARIANT_FALSE;
    frontPage_->IsZoomed(webWindow_, &zoomed);
    if (zoomed) frontPage_->RestoreWindow(webWindow_);
    frontPage_->MoveWindow(webWindow_, r.left, r.top, r.width(), r.height());
}

void CWebWorkspace::applyPlacement(QWidget* w, int left, int top, int width, int height)
{
    Rect area;
    Rect r{left, top, left + width, top + height};
    // The rectangle is pulled into the work area of its monitor. When no monitor holds it, it is
    // used as stored.
    if (workAreaOf(r, &area)) r = clampToWorkArea(left, top, width, height, area);
    zv::ui::setFrameGeometry(w, QRect(r.left, r.top, r.width(), r.height()));
}

// Every button carrying the tag is set, so a window that has both a menu item and a toolbar button
// shows the same state in both. The collection is 1-based. If the count cannot be read, nothing
// changes but the answer is still S_OK.
HRESULT CWebWorkspace::SetToolButtonState(const std::string& tag, bool pressed)
{
    ComPtr<CommandBars> bars;
    HRESULT hr = frontPage_ ? frontPage_->get_CommandBars(bars.put()) : E_FAIL;
    if (FAILED(hr) || !bars) return FAILED(hr) ? hr : E_FAIL;
    ComPtr<CommandBarControls> found;
    hr = bars->FindControls(msoControlButton, 0, Bstr(tag), VARIANT_FALSE, found.put());
    if (FAILED(hr) || !found) return FAILED(hr) ? hr : E_FAIL;
    LONG n = 0;
    found->get_Count(&n);
    for (LONG i = 1; i <= n; ++i) {
        ComPtr<CommandBarControl> c;
        if (SUCCEEDED(found->get_Item(i, c.put()))) c->put_State(pressed ? msoButtonDown : msoButtonUp);
    }
    return S_OK;
}

HRESULT CWebWorkspace::ShowToolWindow(const std::string& tag, bool show)
{
    // When the buttons cannot be found, the window is left alone and the error is answered.
    HRESULT hr = SetToolButtonState(tag, show);
    if (FAILED(hr)) return hr;
    // The messages window goes through docking, which also resizes the host window. A tag with no
    // tool window changes only the buttons.
    if (tag == "zv_messages_window") {
        DockMessagesWindow(show);
    } else if (CToolWindow* w = toolWindow(tag)) {
        w->SetVisibleInLayout(show);
        if (show)
            showNoActivate(w);
        else
            w->hide();
    }
    return S_OK;
}

HRESULT CWebWorkspace::ToggleToolWindow(const std::string& tag)
{
    ComPtr<CommandBars> bars;
    HRESULT hr = frontPage_ ? frontPage_->get_CommandBars(bars.put()) : E_FAIL;
    if (FAILED(hr) || !bars) return FAILED(hr) ? hr : E_FAIL;
    ComPtr<CommandBarControls> found;
    hr = bars->FindControls(msoControlButton, 0, Bstr(tag), VARIANT_FALSE, found.put());
    if (FAILED(hr) || !found) return FAILED(hr) ? hr : E_FAIL;
    ComPtr<CommandBarControl> first;
    LONG state = msoButtonUp;
    // The new state comes from the first control alone. Only msoButtonDown leads to hiding; up,
    // mixed, or a failed read all lead to showing.
    if (SUCCEEDED(found->get_Item(1, first.put()))) first->get_State(&state);
    bool show = state != msoButtonDown;
    LONG n = 0;
    found->get_Count(&n);
    for (LONG i = 1; i <= n; ++i) {
        ComPtr<CommandBarControl> c;
        if (SUCCEEDED(found->get_Item(i, c.put()))) c->put_State(show ? msoButtonDown : msoButtonUp);
    }
    if (tag == "zv_messages_window") {
        DockMessagesWindow(show);
    } else if (CToolWindow* w = toolWindow(tag)) {
        w->SetVisibleInLayout(show);
        if (show)
            showNoActivate(w);
        else
            w->hide();
    }
    return S_OK;
}

HRESULT CWebWorkspace::DockMessagesWindow(bool show)
{
    CToolWindow* m = toolWindow("zv_messages_window");
    if (!m) return E_FAIL;
    Rect a = windowRect(webWindow_);
    if (a.empty()) return E_FAIL;
    QRect g = m->frameGeometry();
    Rect mr{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    // Nothing happens when the window is already in the requested state. In that case the call
    // still answers S_OK.
    if (show && !m->isVisible()) {
        // The host window is moved to the rectangle dockShow gives before the messages window is
        // shown and placed.
        DockResult d = dockShow(a, mr);
        moveHostWindow(d.host);
        m->SetVisibleInLayout(true);
        showNoActivate(m);
        zv::ui::setFrameGeometry(m, QRect(d.messages.left, d.messages.top, d.messages.width(), d.messages.height()));
    } else if (!show && m->isVisible()) {
        // This band of the host's width and a very tall height is only kept when workAreaOf finds
        // no monitor.
        Rect area{a.left, -1000000, a.right, 1000000};
        workAreaOf(a, &area);
        Rect r = dockHide(a, mr, area);
        m->SetVisibleInLayout(false);
        m->hide();
        moveHostWindow(r);
    }
    return S_OK;
}

void CWebWorkspace::OnToolWindowClose(CToolWindow* frame)
{
    // Closing a frame goes through ShowToolWindow, so its buttons pop up and its layout visibility
    // is cleared as well.
    if (frame) ShowToolWindow(frame->tag(), false);
}

void CWebWorkspace::OnToolWindowShow(CToolWindow* frame, bool shown)
{
    // Only the code window's show event is passed on; hiding and the other windows are ignored.
    if (frame && shown && frame->tag() == "zv_code_window") CodeWindowShown();
}

HRESULT CWebWorkspace::RestoreLayout(const std::string& key)
{
    std::vector<RegValue> values;
    KeyOpen open = ReadValues(key, 64, 128, &values);
    // A key that had to be created holds no saved layout, and this is answered with E_INVALIDARG.
    if (open == KeyOpen::Failed) return E_FAIL;
    if (open == KeyOpen::Created) return E_INVALIDARG;
    for (const RegValue& v : values) {
        // Values are skipped when they are not strings, when their size is outside 1 to 127, or
        // when parsePlacement cannot read them. Names that match neither a tool window nor the app
        // window are ignored.
        if (v.type != REG_SZ || v.size < 1 || v.size > 127) continue;
        auto p = parsePlacement(v.data);
        if (!p) continue;
        if (CToolWindow* w = toolWindow(v.name)) {
            // The messages window gets its saved place but is always restored hidden, whatever its
            // saved flag says. Other windows take their saved flag. Windows are only marked in the
            // layout here and are not shown or hidden.
            if (zv::text::equalsNoCase(v.name, "zv_messages_window")) {
                applyPlacement(w, p->left, p->top, p->width, p->height);
                w->SetVisibleInLayout(false);
            } else if (p->visible) {
                applyPlacement(w, p->left, p->top, p->width, p->height);
                w->SetVisibleInLayout(true);
            } else {
                applyPlacement(w, p->left, p->top, p->width, p->height);
                w->SetVisibleInLayout(false);
            }
        } else if (zv::text::equalsNoCase(v.name, "zv_app_window")) {
            Rect area;
            Rect r{p->left, p->top, p->left + p->width, p->top + p->height};
            if (workAreaOf(r, &area)) r = clampToWorkArea(p->left, p->top, p->width, p->height, area);
            moveHostWindow(r);
        }
    }
    return S_OK;
}

HRESULT CWebWorkspace::DefaultLayout()
{
    Rect area;
    // The work area comes from the host window's current position. Without a work area nothing is
    // placed.
    if (!workAreaOf(windowRect(webWindow_), &area)) return E_FAIL;
    DefaultLayoutRects d = defaultLayout(area);
    auto place = [](QWidget* w, const Rect& r) {
        zv::ui::setFrameGeometry(w, QRect(r.left, r.top, r.width(), r.height()));
    };
    // The code and messages windows are only placed, and their layout visibility is left as it
    // was. The explorer and properties windows are also marked visible.
    place(toolWindow("zv_code_window"), d.code);
    place(toolWindow("zv_messages_window"), d.messages);
    if (CToolWindow* w = toolWindow("zv_pex_window")) {
        place(w, d.explorer);
        w->SetVisibleInLayout(true);
    }
    if (CToolWindow* w = toolWindow("zv_props_window")) {
        place(w, d.properties);
        w->SetVisibleInLayout(true);
    }
    moveHostWindow(d.host);
    return S_OK;
}

HRESULT CWebWorkspace::SaveLayout(const std::string& key)
{
    for (auto& [tag, w] : toolWindows_) {
        QRect g = w->frameGeometry();
        // Failed writes for tool windows are ignored. Only a failed write of the app window
        // answers E_FAIL.
        WriteString(
            key, tag,
            formatPlacement(w->visibleInLayout(), {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}));
    }
    Rect a = windowRect(webWindow_);
    // The host window is always saved as visible, and it is not saved at all when its rectangle is
    // empty.
    if (!a.empty() && !WriteString(key, "zv_app_window", formatPlacement(true, a))) return E_FAIL;
    return S_OK;
}

}  // namespace zv::frontpage
