/*
 * Implements the command bar object model: a collection of bars, bars that are also their own
 * control lists, and controls that can be buttons or popups with a bar of their own. Every control
 * and bar keeps a raw pointer to the root collection; the root owns the bars, bars own their
 * controls, and a popup control owns its popup bar. Setters that change what is drawn call the
 * root's touch() to raise its generation counter. Deletion removes an object from its owner and
 * then flags it and everything under it as deleted, so searches skip it while outstanding
 * references still work. A click goes through the root, which fires the button Click event on
 * every button that shares the clicked one's tag.
 */
#include "commandbars.h"

#include <QByteArray>
#include <QImage>

#include "platform/text/text.h"
#include "platform/com/outparam.h"

namespace zv::fphost {

namespace {

// Maps a C++ bool to the COM values VARIANT_TRUE and VARIANT_FALSE.
VARIANT_BOOL vb(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// A type or id of zero and an empty tag act as wildcards; deleted controls never match, and tags
// are compared exactly.
bool matches(const CCommandBarControlImpl* c, LONG type, LONG id, const Bstr& tag, VARIANT_BOOL visibleOnly)
{
    if (c->isDeleted()) return false;
    if (type && c->type() != type) return false;
    if (id && c->id() != id) return false;
    if (!tag.isEmpty() && c->tag() != tag.str()) return false;
    if (visibleOnly && !c->visible()) return false;
    return true;
}

}  // namespace

// --- control ----------------------------------------------------------------

CCommandBarControlImpl::CCommandBarControlImpl(CCommandBarsImpl* root, CCommandBarImpl* parent, LONG type, LONG id)
    : root_(root), parent_(parent), type_(type), id_(id)
{
    // Only buttons get the Click connection point, which is why clickSinks reports zero for any
    // other type.
    if (type == msoControlButton) addConnectionPoint(uuidof<_CommandBarButtonEvents>());
    // A popup gets an unnamed, non-built-in popup bar that holds its items; the bar is not listed
    // among the root's bars.
    if (type == msoControlPopup) popup_ = CCommandBarImpl::create(root, u"", msoBarTypePopup, false);
}

HRESULT CCommandBarControlImpl::get_Type(LONG* pVal) { return zv::copyOut(type_, pVal); }
HRESULT CCommandBarControlImpl::get_Id(LONG* pVal) { return zv::copyOut(id_, pVal); }
HRESULT CCommandBarControlImpl::get_Tag(Bstr* pVal) { return zv::copyOut(Bstr(tag_.str()), pVal); }
// Each setter that calls touch() makes the root's generation move on, so a drawing made before the
// change counts as stale.
HRESULT CCommandBarControlImpl::put_Tag(const Bstr& v)
{
    tag_ = Bstr(v.str());
    root_->touch();
    return S_OK;
}
HRESULT CCommandBarControlImpl::get_Caption(Bstr* pVal) { return zv::copyOut(Bstr(caption_.str()), pVal); }
HRESULT CCommandBarControlImpl::put_Caption(const Bstr& v)
{
    caption_ = Bstr(v.str());
    root_->touch();
    return S_OK;
}
HRESULT CCommandBarControlImpl::get_Enabled(VARIANT_BOOL* pVal) { return zv::copyOut(vb(enabled_), pVal); }
HRESULT CCommandBarControlImpl::put_Enabled(VARIANT_BOOL v)
{
    enabled_ = v != VARIANT_FALSE;
    root_->touch();
    return S_OK;
}
HRESULT CCommandBarControlImpl::get_Visible(VARIANT_BOOL* pVal) { return zv::copyOut(vb(visible_), pVal); }
HRESULT CCommandBarControlImpl::get_BeginGroup(VARIANT_BOOL* pVal) { return zv::copyOut(vb(beginGroup_), pVal); }
HRESULT CCommandBarControlImpl::put_BeginGroup(VARIANT_BOOL v)
{
    beginGroup_ = v != VARIANT_FALSE;
    root_->touch();
    return S_OK;
}
HRESULT CCommandBarControlImpl::get_TooltipText(Bstr* pVal) { return zv::copyOut(Bstr(tooltip_.str()), pVal); }
HRESULT CCommandBarControlImpl::put_TooltipText(const Bstr& v)
{
    tooltip_ = Bstr(v.str());
    root_->touch();
    return S_OK;
}
HRESULT CCommandBarControlImpl::get_Parameter(Bstr* pVal) { return zv::copyOut(Bstr(parameter_.str()), pVal); }
HRESULT CCommandBarControlImpl::put_Parameter(const Bstr& v)
{
    parameter_ = Bstr(v.str());
    return S_OK;
}

// parent_ is not owned; the caller gets its own reference, and a null parent yields null with
// S_OK.
HRESULT CCommandBarControlImpl::get_Parent(CommandBar** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = parent_;
    if (parent_) parent_->AddRef();
    return S_OK;
}

// Controls made through Add with id 0 get id 1, so any other id is run as a built-in command
// through the root's onBuiltIn; it fails when no handler is set or the handler returns false.
HRESULT CCommandBarControlImpl::Execute()
{
    if (deleted_) return E_FAIL;
    if (id_ != 1) return root_->onBuiltIn && root_->onBuiltIn(id_) ? S_OK : E_FAIL;
    if (type_ != msoControlButton) return E_FAIL;
    // Returns S_OK even when click() ignores the button because it is disabled.
    root_->click(this);
    return S_OK;
}

HRESULT CCommandBarControlImpl::Delete()
{
    if (deleted_ || !parent_) return E_FAIL;
    // The parent's list may hold the last reference; keep stops the object being freed before
    // markDeleted and touch run on it.
    ComPtr<CCommandBarControlImpl> keep(this);
    parent_->remove(this);
    markDeleted();
    root_->touch();
    return S_OK;
}

// Also flags the popup bar, which flags its items, so a whole popup subtree drops out of searches
// at once.
void CCommandBarControlImpl::markDeleted()
{
    deleted_ = true;
    if (popup_) popup_->markDeleted();
}

HRESULT CCommandBarControlImpl::get_State(LONG* pVal)
{
    if (type_ != msoControlButton) return E_NOTIMPL;
    return zv::copyOut(state_, pVal);
}
// Only msoButtonUp, msoButtonDown and msoButtonMixed are accepted, and only on buttons.
HRESULT CCommandBarControlImpl::put_State(LONG v)
{
    if (type_ != msoControlButton) return E_NOTIMPL;
    if (v != msoButtonUp && v != msoButtonDown && v != msoButtonMixed) return E_INVALIDARG;
    state_ = v;
    root_->touch();
    return S_OK;
}
HRESULT CCommandBarControlImpl::get_FaceId(LONG* pVal) { return zv::copyOut(faceId_, pVal); }
// Unlike get_FaceId, the setter is limited to buttons.
HRESULT CCommandBarControlImpl::put_FaceId(LONG v)
{
    if (type_ != msoControlButton) return E_NOTIMPL;
    faceId_ = v;
    return S_OK;
}
// The image must survive three checks: strict base64 decoding, the eight-byte PNG signature, and a
// full PNG load by QImage. A failure at any of them leaves the current face as it was.
HRESULT CCommandBarControlImpl::SetFaceImage(const Bstr& pngBase64)
{
    if (type_ != msoControlButton) return E_NOTIMPL;
    // A face is a picture: PNG bytes, base64 encoded; anything else is refused.
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(pngBase64.toUtf8()),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    static const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
    // The decode result converts to false when base64 decoding aborted on bad input.
    if (!decoded || !decoded.decoded.startsWith(kSignature)) return E_INVALIDARG;
    QImage image;
    if (!image.loadFromData(decoded.decoded, "PNG") || image.isNull()) return E_INVALIDARG;
    // The raw PNG bytes are stored, not the decoded image.
    face_ = decoded.decoded.toStdString();
    root_->touch();
    return S_OK;
}
HRESULT CCommandBarControlImpl::get_HasFaceImage(VARIANT_BOOL* pVal) { return zv::copyOut(vb(!face_.empty()), pVal); }

// Only popups have a control list; the popup bar is handed out as that list with a new reference.
HRESULT CCommandBarControlImpl::get_Controls(CommandBarControls** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!popup_) return E_NOTIMPL;
    *pVal = static_cast<CommandBarControls*>(popup_.get());
    (*pVal)->AddRef();
    return S_OK;
}

// Counts the sinks connected to this button's Click events.
size_t CCommandBarControlImpl::clickSinks() const
{
    if (type_ != msoControlButton) return 0;
    return sinks(uuidof<_CommandBarButtonEvents>()).size();
}

// --- bar --------------------------------------------------------------------

CCommandBarImpl::CCommandBarImpl(CCommandBarsImpl* root, std::u16string name, LONG type, bool builtIn)
    : root_(root), name_(std::move(name)), type_(type), builtIn_(builtIn)
{}

HRESULT CCommandBarImpl::get_Name(Bstr* pVal) { return zv::copyOut(Bstr(name_), pVal); }
HRESULT CCommandBarImpl::get_Type(LONG* pVal) { return zv::copyOut(type_, pVal); }
HRESULT CCommandBarImpl::get_BuiltIn(VARIANT_BOOL* pVal) { return zv::copyOut(vb(builtIn_), pVal); }
HRESULT CCommandBarImpl::get_Enabled(VARIANT_BOOL* pVal) { return zv::copyOut(vb(enabled_), pVal); }
HRESULT CCommandBarImpl::put_Enabled(VARIANT_BOOL v)
{
    enabled_ = v != VARIANT_FALSE;
    root_->touch();
    return S_OK;
}
HRESULT CCommandBarImpl::get_Visible(VARIANT_BOOL* pVal) { return zv::copyOut(vb(visible_), pVal); }
HRESULT CCommandBarImpl::put_Visible(VARIANT_BOOL v)
{
    visible_ = v != VARIANT_FALSE;
    root_->touch();
    return S_OK;
}
HRESULT CCommandBarImpl::get_Position(LONG* pVal) { return zv::copyOut(position_, pVal); }
// Accepts positions from msoBarLeft to msoBarMenuBar inclusive and refuses anything else without
// changing the bar.
HRESULT CCommandBarImpl::put_Position(LONG v)
{
    if (v < msoBarLeft || v > msoBarMenuBar) return E_INVALIDARG;
    position_ = v;
    root_->touch();
    return S_OK;
}
HRESULT CCommandBarImpl::get_RowIndex(LONG* pVal) { return zv::copyOut(row_, pVal); }
HRESULT CCommandBarImpl::put_RowIndex(LONG v)
{
    // -1 stands for "the last row": the host puts the bar after every row it has.
    if (v == -1) {
        // Only other bars at the same position count: with such bars in rows 0 and 2, -1 becomes
        // row 3, and with none it becomes row 0.
        LONG last = -1;
        for (const auto& b : root_->bars())
            if (b.get() != this && b->position() == position_) last = std::max(last, b->rowIndex());
        v = last + 1;
    }
    // Any other negative row is refused.
    if (v < 0) return E_INVALIDARG;
    row_ = v;
    root_->touch();
    return S_OK;
}
HRESULT CCommandBarImpl::get_Left(LONG* pVal) { return zv::copyOut(left_, pVal); }
HRESULT CCommandBarImpl::put_Left(LONG v)
{
    left_ = v;
    return S_OK;
}
HRESULT CCommandBarImpl::get_Top(LONG* pVal) { return zv::copyOut(top_, pVal); }
HRESULT CCommandBarImpl::put_Top(LONG v)
{
    top_ = v;
    return S_OK;
}
// A width derived from the control count alone: 23 per control plus 6, so three controls give 75.
HRESULT CCommandBarImpl::get_Width(LONG* pVal)
{
    return zv::copyOut(static_cast<LONG>(23 * controls_.size() + 6), pVal);
}
HRESULT CCommandBarImpl::get_Protection(LONG* pVal) { return zv::copyOut(protection_, pVal); }
HRESULT CCommandBarImpl::put_Protection(LONG v)
{
    protection_ = v;
    return S_OK;
}

// The bar is its own CommandBarControls, so the caller gets the bar itself with one more
// reference.
HRESULT CCommandBarImpl::get_Controls(CommandBarControls** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = static_cast<CommandBarControls*>(this);
    AddRef();
    return S_OK;
}

// Non-recursive searches look only at the bar's direct controls; recursive ones go depth first
// through popup items. The first match wins, and S_FALSE with a null result means no match.
HRESULT CCommandBarImpl::FindControl(LONG type, LONG id, const Bstr& tag, VARIANT_BOOL visibleOnly,
                                     VARIANT_BOOL recursive, CommandBarControl** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    std::vector<CCommandBarControlImpl*> all;
    if (recursive)
        collect(all);
    else
        for (const auto& c : controls_) all.push_back(c.get());
    for (CCommandBarControlImpl* c : all)
        if (matches(c, type, id, tag, visibleOnly)) {
            *pVal = c;
            c->AddRef();
            return S_OK;
        }
    return S_FALSE;
}

HRESULT CCommandBarImpl::Delete()
{
    // Built-in bars and popup bars cannot be deleted this way; a popup bar goes with its control.
    if (deleted_ || builtIn_ || type_ == msoBarTypePopup) return E_FAIL;
    // The root's list may hold the last reference, so keep holds the bar through markDeleted and
    // touch.
    ComPtr<CCommandBarImpl> keep(this);
    root_->remove(this);
    markDeleted();
    root_->touch();
    return S_OK;
}

// Controls stay in controls_ after this; only their flags change, so lookups by index still reach
// them.
void CCommandBarImpl::markDeleted()
{
    deleted_ = true;
    for (auto& c : controls_) c->markDeleted();
}

HRESULT CCommandBarImpl::get_Count(LONG* pVal) { return zv::copyOut(static_cast<LONG>(controls_.size()), pVal); }

// Indexes are 1-based, as in the command bar object model.
HRESULT CCommandBarImpl::get_Item(LONG index, CommandBarControl** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (index < 1 || index > static_cast<LONG>(controls_.size())) return DISP_E_BADINDEX;
    *pVal = controls_[index - 1].get();
    (*pVal)->AddRef();
    return S_OK;
}

// The temporary flag is ignored.
HRESULT CCommandBarImpl::Add(LONG type, LONG id, LONG before, VARIANT_BOOL, CommandBarControl** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (deleted_) return E_FAIL;
    if (type != msoControlButton && type != msoControlPopup) return E_INVALIDARG;
    // before 0 appends; 1 to count+1 inserts at that 1-based spot, so with two controls 1 puts the
    // new one first and 3 puts it last.
    if (before < 0 || before > static_cast<LONG>(controls_.size()) + 1) return E_INVALIDARG;
    // id 0 is stored as 1, the id that Execute treats as a custom control to click.
    auto c = CCommandBarControlImpl::create(root_, this, type, id ? id : 1);
    if (before == 0)
        controls_.push_back(c);
    else
        controls_.insert(controls_.begin() + (before - 1), c);
    root_->touch();
    *pVal = c.get();
    c->AddRef();
    return S_OK;
}

// Only unlinks the control; the caller flags it as deleted.
void CCommandBarImpl::remove(CCommandBarControlImpl* c)
{
    std::erase_if(controls_, [c](const ComPtr<CCommandBarControlImpl>& p) { return p.get() == c; });
}

// Pre-order: each control comes before the items of its popup.
void CCommandBarImpl::collect(std::vector<CCommandBarControlImpl*>& out) const
{
    for (const auto& c : controls_) {
        out.push_back(c.get());
        if (c->popupBar()) c->popupBar()->collect(out);
    }
}

// --- found lists --------------------------------------------------------------

HRESULT CControlList::get_Count(LONG* pVal) { return zv::copyOut(static_cast<LONG>(items_.size()), pVal); }
// 1-based like the bar's own list; the snapshot keeps its controls alive even after they are
// deleted.
HRESULT CControlList::get_Item(LONG index, CommandBarControl** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (index < 1 || index > static_cast<LONG>(items_.size())) return DISP_E_BADINDEX;
    *pVal = items_[index - 1].get();
    (*pVal)->AddRef();
    return S_OK;
}
// A found list is read-only.
HRESULT CControlList::Add(LONG, LONG, LONG, VARIANT_BOOL, CommandBarControl** pVal)
{
    if (pVal) *pVal = nullptr;
    return E_NOTIMPL;
}

// --- the collection -------------------------------------------------------------

CCommandBarsImpl::CCommandBarsImpl() = default;

HRESULT CCommandBarsImpl::get_Count(LONG* pVal) { return zv::copyOut(static_cast<LONG>(bars_.size()), pVal); }

// 1-based over the bars in the order they were added.
HRESULT CCommandBarsImpl::get_Item(LONG index, CommandBar** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (index < 1 || index > static_cast<LONG>(bars_.size())) return DISP_E_BADINDEX;
    *pVal = bars_[index - 1].get();
    (*pVal)->AddRef();
    return S_OK;
}

// The lookup ignores case; a missing name leaves a null result and gives DISP_E_BADINDEX.
HRESULT CCommandBarsImpl::get_ItemByName(const Bstr& name, CommandBar** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = bar(name.str());
    if (!*pVal) return DISP_E_BADINDEX;
    (*pVal)->AddRef();
    return S_OK;
}

HRESULT CCommandBarsImpl::Add(const Bstr& name, LONG position, VARIANT_BOOL menuBar, VARIANT_BOOL, CommandBar** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // Any number of bars may have empty names, but a non-empty name already in use, in any case,
    // is refused.
    if (!name.isEmpty() && bar(name.str())) return E_INVALIDARG;  // names are unique
    auto b = CCommandBarImpl::create(this, name.str(), menuBar ? msoBarTypeMenuBar : msoBarTypeNormal, false);
    // An invalid position fails before the bar is listed, so the new bar is released and nothing
    // is added.
    if (position != -1 && FAILED(b->put_Position(position))) return E_INVALIDARG;
    // -1 asks for a floating bar.
    if (position == -1) b->put_Position(msoBarFloating);
    bars_.push_back(b);
    touch();
    *pVal = b.get();
    b->AddRef();
    return S_OK;
}

// Searches every bar depth first, like allControls; no match gives E_FAIL, not an empty list.
HRESULT CCommandBarsImpl::FindControls(LONG type, LONG id, const Bstr& tag, VARIANT_BOOL visibleOnly,
                                       CommandBarControls** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    std::vector<ComPtr<CCommandBarControlImpl>> found;
    for (CCommandBarControlImpl* c : allControls())
        if (matches(c, type, id, tag, visibleOnly)) found.emplace_back(c);
    if (found.empty()) return E_FAIL;
    *pVal = CControlList::create(std::move(found)).detach();
    return S_OK;
}

// Returns the first match in bar order, searching each bar depth first, or S_FALSE.
HRESULT CCommandBarsImpl::FindControl(LONG type, LONG id, const Bstr& tag, VARIANT_BOOL visibleOnly,
                                      CommandBarControl** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    for (CCommandBarControlImpl* c : allControls())
        if (matches(c, type, id, tag, visibleOnly)) {
            *pVal = c;
            c->AddRef();
            return S_OK;
        }
    return S_FALSE;
}

// Built-in bars cannot be deleted through Delete; a menu bar is also put at the top. The returned
// pointer is owned by bars_.
CCommandBarImpl* CCommandBarsImpl::addBuiltIn(const std::u16string& name, LONG type, bool visible)
{
    auto b = CCommandBarImpl::create(this, name, type, true);
    b->setVisible(visible);
    if (type == msoBarTypeMenuBar) b->put_Position(msoBarTop);
    bars_.push_back(b);
    touch();
    return b.get();
}

// Case-insensitive; the first bar in list order wins.
CCommandBarImpl* CCommandBarsImpl::bar(const std::u16string& name) const
{
    for (const auto& b : bars_)
        if (zv::text::equalsNoCase(b->name(), name)) return b.get();
    return nullptr;
}

// Only unlinks; CCommandBarImpl::Delete flags the bar afterwards.
void CCommandBarsImpl::remove(CCommandBarImpl* b)
{
    std::erase_if(bars_, [b](const ComPtr<CCommandBarImpl>& p) { return p.get() == b; });
}

// A fresh snapshot of raw pointers; it is valid only while no control is removed.
std::vector<CCommandBarControlImpl*> CCommandBarsImpl::allControls() const
{
    std::vector<CCommandBarControlImpl*> all;
    for (const auto& b : bars_) b->collect(all);
    return all;
}

// Compares tags exactly, over every bar and popup.
std::vector<CCommandBarControlImpl*> CCommandBarsImpl::withTag(const std::u16string& tag) const
{
    std::vector<CCommandBarControlImpl*> found;
    for (CCommandBarControlImpl* c : allControls())
        if (c->tag() == tag) found.push_back(c);
    return found;
}

void CCommandBarsImpl::click(CCommandBarControlImpl* button)
{
    // Invalid, deleted, non-button and disabled buttons produce no event.
    if (!button || button->isDeleted() || button->type() != msoControlButton || !button->enabled()) return;
    // A Click handler may delete the clicked button; keep holds it until the loop ends.
    ComPtr<CCommandBarControlImpl> keep(button);
    std::vector<ComPtr<CCommandBarControlImpl>> targets;
    // The target list is built before any event fires, and each target is held by ComPtr, so
    // handlers that change tags or delete buttons do not affect this click.
    if (button->tag().empty())
        targets.emplace_back(button);
    else
        for (CCommandBarControlImpl* c : withTag(button->tag()))
            if (c->type() == msoControlButton) targets.emplace_back(c);
    // Every target gets the clicked button as its Ctrl argument and its own cancel flag, which
    // starts false.
    for (auto& t : targets) {
        VARIANT_BOOL cancel = VARIANT_FALSE;
        IDispatch* clicked = static_cast<CommandBarControl*>(button);
        t->fire(uuidof<_CommandBarButtonEvents>(), DISPID_CommandBarButton_Click,
                {Variant::byRef(VT_DISPATCH, &clicked), Variant::byRef(VT_BOOL, &cancel)});
    }
}

}  // namespace zv::fphost
