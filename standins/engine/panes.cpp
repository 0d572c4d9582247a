/*
 * Three pane objects that turn each call into an event on their own connection point, which the
 * constructor adds, and answer reads from what they hold. The status bar keeps one value per pane
 * number and copies pane 0 into the engine's status text. The messages window keeps the messages
 * it was given and reads them back by 1-based index. The properties window keeps nothing and asks
 * its sinks for the active tab.
 */
#include "panes.h"
#include "platform/com/outparam.h"

namespace zv::engine {

CZVStatusBar::CZVStatusBar(std::shared_ptr<Engine> e) : engine_(std::move(e))
{
    addConnectionPoint(uuidof<_IStatusBarEvents>());
}

HRESULT CZVStatusBar::SetData(LONG pane, const Variant& data)
{
    Call c(engine_.get(), "ZVOM.StatusBar");
    // A by-reference Variant is stored as the value it refers to, so the list and the event carry
    // the value itself.
    Variant value = data.isByRef() ? data.dereferenced() : data;
    bool found = false;
    // Pane numbers stay unique in data_: an existing pane is overwritten in place and a new one is
    // appended. For example, SetData(2, "x") then SetData(2, "y") leaves one entry for 2, holding
    // "y".
    for (auto& [p, v] : data_)
        if (p == pane) {
            v = value;
            found = true;
        }
    if (!found) data_.emplace_back(pane, value);
    // Pane 0 is the main text: when there is an engine, its UTF-8 form also goes into the engine's
    // statusText.
    if (pane == 0 && engine_) engine_->statusText = value.toUtf8();
    fire(uuidof<_IStatusBarEvents>(), zv::om::dispid::SetData, {Variant(int32_t(pane)), value});
    return S_OK;
}

HRESULT CZVStatusBar::GetData(LONG pane, Variant* pVal)
{
    if (!pVal) return E_POINTER;
    // A pane never set answers an empty Variant with S_OK, not an error.
    pVal->clear();
    for (auto& [p, v] : data_)
        if (p == pane) *pVal = v;
    return S_OK;
}

CZVMessagesWindow::CZVMessagesWindow(std::shared_ptr<Engine> e) : engine_(std::move(e))
{
    addConnectionPoint(uuidof<_IMessagesWindowEvents>());
}

HRESULT CZVMessagesWindow::AddMessage(LONG kind, const Bstr& text)
{
    Call c(engine_.get(), "ZVOM.MessagesWindow");
    // Messages are kept in arrival order, and a repeated message is kept as a separate entry.
    messages_.emplace_back(kind, text);
    fire(uuidof<_IMessagesWindowEvents>(), zv::om::dispid::AddMessage, {Variant(int32_t(kind)), Variant(text)});
    return S_OK;
}

HRESULT CZVMessagesWindow::Clear()
{
    Call c(engine_.get(), "ZVOM.MessagesWindow");
    messages_.clear();
    fire(uuidof<_IMessagesWindowEvents>(), zv::om::dispid::ClearMessages);
    return S_OK;
}

HRESULT CZVMessagesWindow::Show(LONG show)
{
    Call c(engine_.get(), "ZVOM.MessagesWindow");
    fire(uuidof<_IMessagesWindowEvents>(), zv::om::dispid::MessagesShow, {Variant(toVariantBool(show != 0))});
    return S_OK;
}

HRESULT CZVMessagesWindow::get_Count(LONG* pVal) { return zv::copyOut(static_cast<LONG>(messages_.size()), pVal); }

HRESULT CZVMessagesWindow::get_Message(LONG index, Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = Bstr();
    Call c(engine_.get(), "ZVOM.MessagesWindow");
    // Indices are 1-based: with three messages, 1 to 3 are valid, and 0 or 4 fail with
    // E_INVALIDARG, leaving the empty Bstr set above.
    if (index < 1 || size_t(index) > messages_.size())
        return c.fail(E_INVALIDARG, c.text("OM_E_BadIndex", "There is no item %s.", {std::to_string(index)}));
    *pVal = messages_[size_t(index) - 1].second;
    return S_OK;
}

HRESULT CZVMessagesWindow::get_MessageKind(LONG index, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    Call c(engine_.get(), "ZVOM.MessagesWindow");
    // The same 1-based check as get_Message applies; a failure leaves *pVal at 0.
    if (index < 1 || size_t(index) > messages_.size())
        return c.fail(E_INVALIDARG, c.text("OM_E_BadIndex", "There is no item %s.", {std::to_string(index)}));
    *pVal = messages_[size_t(index) - 1].first;
    return S_OK;
}

CZVPropertiesWindow::CZVPropertiesWindow(std::shared_ptr<Engine> e) : engine_(std::move(e))
{
    addConnectionPoint(uuidof<_IPropertiesWindowEvents>());
}

HRESULT CZVPropertiesWindow::ShowProperties(LONG kind, const Variant& object, LONG switchTab)
{
    Call c(engine_.get(), "ZVOM.PropertiesWindow");
    // The object travels by reference, as the panes expect it.
    Variant value = object.isByRef() ? object.dereferenced() : object;
    // The reference points at the local copy, so it holds only while fire runs, and nothing a sink
    // writes into it is kept after the call.
    fire(uuidof<_IPropertiesWindowEvents>(), zv::om::dispid::ShowProperties,
         {Variant(int32_t(kind)), Variant::byRef(VT_VARIANT, &value), Variant(toVariantBool(switchTab != 0))});
    return S_OK;
}

HRESULT CZVPropertiesWindow::Show(LONG show)
{
    Call c(engine_.get(), "ZVOM.PropertiesWindow");
    fire(uuidof<_IPropertiesWindowEvents>(), zv::om::dispid::PropertiesShow, {Variant(toVariantBool(show != 0))});
    return S_OK;
}

HRESULT CZVPropertiesWindow::SetActiveTab(LONG tab)
{
    Call c(engine_.get(), "ZVOM.PropertiesWindow");
    // Only tabs 1, 2 and 3 exist; any other number fails before an event fires.
    if (tab < 1 || tab > 3)
        return c.fail(E_INVALIDARG, c.text("OM_E_BadTab", "%s is not a tab of the properties window (1 to 3).",
                                           {std::to_string(tab)}));
    fire(uuidof<_IPropertiesWindowEvents>(), zv::om::dispid::SetActiveTab, {Variant(int32_t(tab))});
    return S_OK;
}

HRESULT CZVPropertiesWindow::GetActiveTab(LONG* pTab)
{
    if (!pTab) return E_POINTER;
    *pTab = 0;
    Call c(engine_.get(), "ZVOM.PropertiesWindow");
    // A sink answers by writing into tab through the by-reference argument; when none does, the
    // result stays 0.
    LONG tab = 0;
    fire(uuidof<_IPropertiesWindowEvents>(), zv::om::dispid::GetActiveTab, {Variant::byRef(VT_I4, &tab)});
    *pTab = tab;
    return S_OK;
}

}  // namespace zv::engine
