// The native controls of a page: an OBJECT element with a classid becomes a
// control host laid over the element's rectangle, kept there as the page
// scrolls and changes, and the control's events call the page's handlers.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEngineView>
#include <cmath>

#include "platform/com/classregistry.h"
#include "platform/com/comobject.h"
#include "platform/control/controlhost.h"
#include "platform/scriptbridge/bridgecore_p.h"
#include "platform/scriptbridge/eventtableinfo.h"
#include "platform/scriptbridge/webtransport_p.h"

namespace zv {

namespace {

// Receives one outgoing interface of a control and hands each event to the page.
class CPageEventSink : public ComObject<CPageEventSink, IDispatch> {
public:
    // table may be null; when given, it lets Invoke send the page event names rather than bare
    // dispatch ids for the interface `events`.
    CPageEventSink(const IID& events, const DispatchTable* table, QPointer<WebScriptPage> page, int controlId)
        : events_(events), table_(table), page_(std::move(page)), controlId_(controlId)
    {}

    // Makes the sink also answer to the outgoing interface it listens on; any other extra
    // interface id gets null.
    void* queryExtra(REFIID riid) { return riid == events_ ? static_cast<IDispatch*>(this) : nullptr; }

    HRESULT GetTypeInfoCount(UINT* n) override
    {
        if (n) *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** pp) override
    {
        if (pp) *pp = nullptr;
        return E_NOTIMPL;
    }
    // No names are known: every id comes back as DISPID_UNKNOWN and the call fails, so events
    // arrive by dispatch id only.
    HRESULT GetIDsOfNames(REFIID, const char16_t* const*, UINT count, LCID, DISPID* ids) override
    {
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    // Once the page is gone, events are swallowed with success so the control sees no error.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, Variant* result, EXCEPINFO*, UINT*) override
    {
        if (result) result->clear();
        if (!page_) return S_OK;
        const DispMember* member = table_ ? table_->findAny(id) : nullptr;
        // An id missing from the table is sent as '#' and its number, e.g. id 5 becomes "#5".
        const QString name = member ? QString::fromStdString(member->name) : QLatin1Char('#') + QString::number(id);
        const std::vector<Variant> args = bridge::positionalArguments(params);
        // Holds a reference while the page's handler runs, so the sink outlives the call even if
        // the handler causes the control to be unadvised.
        ComPtr<IDispatch> keep(this);
        WebScriptPage::Private::of(page_)->fireEvent(controlId_, name, args);
        return S_OK;
    }

private:
    IID events_;
    const DispatchTable* table_;
    QPointer<WebScriptPage> page_;
    int controlId_;
};

// Builds {"ok":true,"id":N} and adds "v" only for a defined value, so an undefined value leaves
// the key out.
QString okControl(int id, const QJsonValue& value)
{
    QJsonObject o;
    o.insert("ok", true);
    o.insert("id", id);
    if (!value.isUndefined()) o.insert("v", value);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// rect holds x, y, width and height in page units; each is scaled by the zoom, e.g. zoom 1.5 turns
// width 200 into 300 pixels.
void place(ControlHost* host, const QJsonArray& rect, double zoom)
{
    if (rect.size() < 4) return;
    const double x = rect.at(0).toDouble() * zoom, y = rect.at(1).toDouble() * zoom;
    const double w = rect.at(2).toDouble() * zoom, h = rect.at(3).toDouble() * zoom;
    // A side under one pixel, a NaN (which fails >= as well) or an infinity hides the control
    // instead of placing it.
    if (!(w >= 1 && h >= 1) || !std::isfinite(x + y + w + h)) {
        host->hide();
        return;
    }
    constexpr double kLimit = 1 << 24;  // keeps hostile numbers out of the widget geometry
    // Each value is limited to ±16777216 before rounding, so the conversion to int cannot
    // overflow.
    auto clamp = [&](double v) { return static_cast<int>(std::lround(std::max(-kLimit, std::min(kLimit, v)))); };
    host->setGeometry(clamp(x), clamp(y), clamp(w), clamp(h));
    host->show();
    // raise keeps the host above the view's other child widgets.
    host->raise();
}

}  // namespace

QString WebScriptPage::Private::createControl(const QJsonValue& data)
{
    const QJsonObject request = data.toObject();
    const std::optional<GUID> clsid = GUID::parse(request.value("clsid").toString().toStdString());
    QWebEngineView* view = QWebEngineView::forPage(q);
    // A clsid that does not parse, a page with no view, or a class that is not a control creatable
    // from pages all get the same error.
    if (!clsid || !view || !isControlClass(*clsid) || !isCreatableFromPages(*clsid))
        return web::errorReply(kCannotCreateObject, QString::fromLatin1(kCannotCreateObjectText));

    auto* host = new ControlHost(view);
    // Stays hidden until place() finds a usable rectangle.
    host->hide();
    if (!host->createControl(QString::fromStdString(clsid->toString()))) {
        const HRESULT hr = host->lastError();
        delete host;
        return web::errorReply(hr, QString::fromLatin1(kCannotCreateObjectText));
    }
    Control control;
    control.id = nextControlId++;
    control.host = host;
    place(host, request.value("rect").toArray(), q->zoomFactor());

    // The page's handlers hear every outgoing interface the control offers.
    const ComPtr<IUnknown> object = host->control();
    const ComPtr<IEventTableInfo> names = object.as<IEventTableInfo>();
    ComPtr<IEnumConnectionPoints> points;
    if (auto container = object.as<IConnectionPointContainer>();
        container && SUCCEEDED(container->EnumConnectionPoints(points.put())) && points) {
        for (;;) {
            ComPtr<IConnectionPoint> point;
            ULONG fetched = 0;
            // Ends at the close of the enumeration or on any error; a point whose interface id
            // cannot be read is skipped.
            if (points->Next(1, point.put(), &fetched) != S_OK || !point) break;
            IID events{};
            if (FAILED(point->GetConnectionInterface(&events))) continue;
            ComPtr<CPageEventSink> sink = CPageEventSink::create(events, names ? names->GetEventTable(events) : nullptr,
                                                                 QPointer<WebScriptPage>(q), control.id);
            DWORD cookie = 0;
            // Only points that accepted the sink are kept with their cookie, so destroyControls
            // unadvises exactly those.
            if (SUCCEEDED(point->Advise(sink->identity(), &cookie)))
                control.links.emplace_back(ComPtr<IUnknown>(point.get()), cookie);
        }
    }

    QJsonValue value(QJsonValue::Undefined);
    // A control without IDispatch gets a reply with no "v" key.
    if (const ComPtr<IDispatch> dispatch = object.as<IDispatch>())
        value = web::parseValue(bridge->encodeValue(Variant(dispatch.get())));
    controls.push_back(std::move(control));
    return okControl(controls.back().id, value);
}

// data is a list of [id, x, y, width, height] entries; shorter entries and unknown ids are
// ignored.
void WebScriptPage::Private::placeControls(const QJsonValue& data)
{
    const double zoom = q->zoomFactor();
    for (const QJsonValue& item : data.toArray()) {
        const QJsonArray entry = item.toArray();
        if (entry.size() < 5) continue;
        const int id = entry.at(0).toInt();
        for (Control& c : controls) {
            if (c.id == id && c.host)
                place(c.host, QJsonArray{entry.at(1), entry.at(2), entry.at(3), entry.at(4)}, zoom);
        }
    }
}

void WebScriptPage::Private::destroyControls()
{
    std::vector<Control> gone;
    // The list is swapped out first, so controls is already empty if unadvising or destroying a
    // control calls back into this page.
    gone.swap(controls);
    for (Control& c : gone) {
        for (auto& [point, cookie] : c.links) {
            if (auto cp = point.as<IConnectionPoint>()) cp->Unadvise(cookie);
        }
        // The QPointer is null if the widget was already deleted, e.g. with its view.
        if (c.host) {
            c.host->destroyControl();
            delete c.host.data();
        }
    }
}

// The arguments become one list text, which is passed with the name as JS string literals to the
// page's fire(); the script's result is not used.
void WebScriptPage::Private::fireEvent(int controlId, const QString& name, const std::vector<Variant>& args)
{
    if (!bridge) return;
    QString list = QStringLiteral("[");
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) list += QLatin1Char(',');
        list += bridge->encodeValue(args[i]);
    }
    list += QLatin1Char(']');
    bool answered = false;
    runInPage(QStringLiteral("window.__zvWebBridge.fire(%1, %2, %3)")
                  .arg(controlId)
                  .arg(web::jsString(name), web::jsString(list)),
              &answered);
}

QList<QWidget*> WebScriptPage::controls() const
{
    QList<QWidget*> out;
    for (const Private::Control& c : d->controls) {
        // Hosts that were deleted elsewhere are skipped.
        if (c.host) out.append(c.host);
    }
    return out;
}

}  // namespace zv
