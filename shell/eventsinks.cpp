/*
 * Turns the engine's connection-point events into calls on the frame. ConnectSinks gives each of
 * the seven sinks the frame and the application, then connects each engine source to its sink
 * through a handler that forwards to that sink's Invoke. A source's index in its table is also the
 * index of its connection in connections_. Each Invoke filters on its DISPID, reads its arguments
 * through the helpers below and answers S_OK whatever it did. It does nothing while it has no
 * frame.
 */
#include "eventsinks.h"

#include "common/zvom.h"
#include "common/zvviews.h"
#include "commandids.h"
#include "frameworkapp.h"
#include "shellcodes.h"

namespace zv::shell {

namespace {

// A missing argument reads as an empty Variant, and a by-reference one is read through its
// reference, so callers see a plain value either way; with two arguments, arg(args, 2) is empty.
Variant arg(const std::vector<Variant>& args, size_t i)
{
    if (i >= args.size()) return Variant();
    return args[i].isByRef() ? args[i].dereferenced() : args[i];
}

// 0 and false are the fallbacks handed to the conversion when the argument is absent or empty.
LONG longArg(const std::vector<Variant>& args, size_t i) { return arg(args, i).toInt(0); }
bool boolArg(const std::vector<Variant>& args, size_t i) { return arg(args, i).toBool(false); }

// Only dispatch and unknown interface pointers count as objects; any other type gives null, which
// callers treat as no object.
IUnknown* objectArg(const Variant& v)
{
    if (v.vt() == VT_DISPATCH) return v.pdispVal();
    if (v.vt() == VT_UNKNOWN) return v.punkVal();
    return nullptr;
}

// A status text as the engine sends it: a string as it is, anything else as its text.
std::string textOf(const Variant& v)
{
    if (v.vt() == VT_BSTR) return v.bstrVal().toUtf8();
    return v.toUtf8();
}

}  // namespace

HRESULT CApplicationEvents::Invoke(DISPID id, std::vector<Variant>&)
{
    // Only the page-show-mode event matters here; it moves focus to the page view.
    if (id == zv::om::dispid::PageShowMode && frame_) frame_->activatePageView();
    return S_OK;
}

HRESULT CZorvaneEvents::Invoke(DISPID id, std::vector<Variant>& args)
{
    if (id != zv::om::dispid::ZVObjectChanged || !frame_ || !app_) return S_OK;
    const Variant object = arg(args, 0);
    // The third argument is the kind of change; only a rename can change the title, and only when
    // the renamed object is the open project itself, compared by COM identity.
    if (longArg(args, 2) != zvChangeRenamed) return S_OK;
    IUnknown* changed = objectArg(object);
    if (changed && app_->project() && IsSameObject(changed, app_->project())) frame_->updateTitle(app_->projectName());
    return S_OK;
}

HRESULT CStatusBarEvents::Invoke(DISPID id, std::vector<Variant>& args)
{
    if (id != zv::om::dispid::SetData || !frame_) return S_OK;
    // Pane 0 is the message line; any other number names a status-bar pane.
    const LONG pane = longArg(args, 0);
    const std::string text = textOf(arg(args, 1));
    if (pane == 0)
        frame_->setMessageText(text);
    else
        frame_->setStatusPaneText(pane, text);
    return S_OK;
}

HRESULT CMessagesWindowEvents::Invoke(DISPID id, std::vector<Variant>& args)
{
    // Only a show request (true) opens the pane; a hide request leaves it as it is.
    if (id == zv::om::dispid::MessagesShow && frame_ && boolArg(args, 0)) frame_->showPane(kPaneMessages);
    return S_OK;
}

HRESULT CPropertiesWindowEvents::Invoke(DISPID id, std::vector<Variant>& args)
{
    if (id == zv::om::dispid::PropertiesShow && frame_ && boolArg(args, 0)) frame_->showPane(kPaneProperties);
    return S_OK;
}

HRESULT CPagesEvents::Invoke(DISPID, std::vector<Variant>&)
{
    return S_OK;  // pages opened, made and closed need nothing of the frame
}

HRESULT CDesignViewEvents::Invoke(DISPID id, std::vector<Variant>& args)
{
    if (!frame_) return S_OK;
    switch (id) {
    case zv::views::dispid::PageWindowChanged: {
        ComPtr<IZVPage> page;
        // The second argument is the page; anything that isn't an IZVPage, or whose mode can't be
        // read, changes nothing.
        if (IUnknown* object = objectArg(arg(args, 1))) object->QueryInterface(uuidof<IZVPage>(), page.putVoid());
        if (!page) break;
        LONG mode = 0;
        if (FAILED(page->get_Mode(&mode))) break;
        // The address is refreshed before the bar switch, and the Web Bar is wanted only in browse
        // mode.
        frame_->refreshAddress();
        frame_->showWebBar(mode == zvModeBrowse);
        break;
    }
    case zv::views::dispid::PageSheetChanged: {
        const LONG sheet = longArg(args, 0);
        // zvSheetNone leaves the bars as they are.
        if (sheet != zvSheetNone) frame_->showWebBar(sheet == zvSheetBrowse);
        break;
    }
    case zv::views::dispid::URLChanged:
        // An empty URL leaves the kept address unchanged.
        if (!arg(args, 0).toUtf8().empty()) frame_->refreshAddress();
        break;
    default: break;
    }
    return S_OK;
}

bool CEventSinks::ConnectSinks(CZVFrameworkApp& app, IUnknown* pageView, IFrameEventTarget* frame)
{
    // Dropping the old connections first lets a second call reconnect without holding two
    // connections to one source.
    DisconnectSinks();
    // Each sink gets the frame before any connection is made, so an event fired while connecting
    // already finds it.
    for (CSinkBase* s : std::initializer_list<CSinkBase*>{&application_, &project_, &statusBar_, &messagesWindow_,
                                                          &propertiesWindow_, &pages_, &designView_})
        s->setFrame(frame, &app);

    struct Source {
        IUnknown* object;
        IID events;
        zv::SinkHandler handler;
    };
    // The handler keeps a reference to the sink member, so it stays valid only while this
    // CEventSinks lives.
    auto handler = [](auto& sink) {
        return [&sink](DISPID id, std::vector<Variant>& a) { return sink.Invoke(id, a); };
    };
    const Source sources[] = {
        {app.application(), uuidof<_IApplicationEvents>(), handler(application_)},
        {app.project(), uuidof<_IZorvaneEvents>(), handler(project_)},
        {app.statusBar(), uuidof<_IStatusBarEvents>(), handler(statusBar_)},
        {app.messagesWindow(), uuidof<_IMessagesWindowEvents>(), handler(messagesWindow_)},
        {app.propertiesWindow(), uuidof<_IPropertiesWindowEvents>(), handler(propertiesWindow_)},
        {app.pages(), uuidof<_IPagesEvents>(), handler(pages_)},
        {pageView, uuidof<_IDesignViewEvents>(), handler(designView_)},
    };
    for (size_t i = 0; i < std::size(sources); ++i) {
        const Source& s = sources[i];
        // The page view is the last source, so stopping here keeps the six engine connections and
        // still answers true.
        if (i == 6 && !s.object) break;  // no page view is shown
        // A missing engine object counts as a failed connection; any failure logs and undoes every
        // connection made so far.
        HRESULT hr = s.object ? connections_[i].connect(s.object, s.events, s.handler) : E_POINTER;
        if (FAILED(hr)) {
            app.TraceCode(0, kCodeEventConnection);
            DisconnectSinks();
            return false;
        }
    }
    return true;
}

void CEventSinks::DisconnectSinks()
{
    for (zv::EventConnection& c : connections_) c.disconnect();
}

bool CEventSinks::connected() const
{
    // True while any one of the seven is connected, not only when all are.
    for (const zv::EventConnection& c : connections_)
        if (c.connected()) return true;
    return false;
}

}  // namespace zv::shell
