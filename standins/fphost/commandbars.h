/*
 * Declares the COM classes behind the command bars. CCommandBarsImpl is the root and owns the
 * bars; CCommandBarImpl is both a bar and its own control list and owns its controls;
 * CCommandBarControlImpl is a button or popup, and a popup owns a further bar for its items.
 * Children point back to their root and parent with raw pointers, which stay valid while the
 * owners hold them. Beyond the COM interfaces, each class has plain accessors that the host and
 * tests use to read state, and the root keeps a generation counter that every drawn change bumps.
 * CControlList is a separate read-only snapshot that search results come in.
 */
#pragma once
// The host's command bars: bars with controls, popups with their own controls,
// tags, states and faces, and button clicks reported to every button that
// carries the clicked button's tag.

#include <functional>
#include <string>
#include <vector>

#include "common/zvfphost.h"
#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"

namespace zv::fphost {

class CCommandBarsImpl;
class CCommandBarImpl;

// One control; its type fixes which calls work: state, face and Click events only on buttons, a
// control list only on popups.
class CCommandBarControlImpl
    : public ComObject<CCommandBarControlImpl, CommandBarControl, ConnectionPointContainerImpl> {
public:
    // root and parent are borrowed, not owned.
    CCommandBarControlImpl(CCommandBarsImpl* root, CCommandBarImpl* parent, LONG type, LONG id);

    HRESULT get_Type(LONG* pVal) override;
    HRESULT get_Id(LONG* pVal) override;
    HRESULT get_Tag(Bstr* pVal) override;
    HRESULT put_Tag(const Bstr& newVal) override;
    HRESULT get_Caption(Bstr* pVal) override;
    HRESULT put_Caption(const Bstr& newVal) override;
    HRESULT get_Enabled(VARIANT_BOOL* pVal) override;
    HRESULT put_Enabled(VARIANT_BOOL newVal) override;
    HRESULT get_Visible(VARIANT_BOOL* pVal) override;
    HRESULT get_BeginGroup(VARIANT_BOOL* pVal) override;
    HRESULT put_BeginGroup(VARIANT_BOOL newVal) override;
    HRESULT get_TooltipText(Bstr* pVal) override;
    HRESULT put_TooltipText(const Bstr& newVal) override;
    HRESULT get_Parameter(Bstr* pVal) override;
    HRESULT put_Parameter(const Bstr& newVal) override;
    HRESULT get_Parent(CommandBar** pVal) override;
    HRESULT Execute() override;
    HRESULT Delete() override;
    HRESULT get_State(LONG* pVal) override;
    HRESULT put_State(LONG newVal) override;
    HRESULT get_FaceId(LONG* pVal) override;
    HRESULT put_FaceId(LONG newVal) override;
    HRESULT SetFaceImage(const Bstr& pngBase64) override;
    HRESULT get_HasFaceImage(VARIANT_BOOL* pVal) override;
    HRESULT get_Controls(CommandBarControls** pVal) override;

    // Test and host side.
    LONG type() const { return type_; }
    LONG id() const { return id_; }
    std::u16string tag() const { return tag_.str(); }
    std::u16string caption() const { return caption_.str(); }
    bool enabled() const { return enabled_; }
    bool visible() const { return visible_; }
    bool beginGroup() const { return beginGroup_; }
    LONG state() const { return state_; }
    LONG faceId() const { return faceId_; }
    bool hasFace() const { return !face_.empty(); }
    // The face's PNG bytes; empty without a face.
    const std::string& face() const { return face_; }
    std::u16string tooltip() const { return tooltip_.str(); }
    std::u16string parameter() const { return parameter_.str(); }
    // Null unless the control is a popup.
    CCommandBarImpl* popupBar() const { return popup_.get(); }
    // The bar that lists the control; it does not hold a reference.
    CCommandBarImpl* parentBar() const { return parent_; }
    bool isDeleted() const { return deleted_; }
    // Only a host-side setter exists; COM callers can read visibility but not change it.
    void setVisible(bool v) { visible_ = v; }
    void markDeleted();
    // Number of Click connections.
    size_t clickSinks() const;

private:
    // The root collection, used for touch(), clicks and built-in commands.
    CCommandBarsImpl* root_;
    // Not owned; the bar holds this control, not the reverse.
    CCommandBarImpl* parent_;
    LONG type_;
    LONG id_;
    Bstr tag_, caption_, tooltip_, parameter_;
    // Raw PNG bytes accepted by SetFaceImage.
    std::string face_;
    bool enabled_ = true, visible_ = true, beginGroup_ = false, deleted_ = false;
    // Buttons start up; put_State keeps it one of the three button states.
    LONG state_ = msoButtonUp;
    LONG faceId_ = 0;
    // Owns the popup's item bar; null for buttons.
    ComPtr<CCommandBarImpl> popup_;
};

// A bar that is at the same time its own CommandBarControls list, so get_Controls returns the bar
// itself.
class CCommandBarImpl : public ComObject<CCommandBarImpl, CommandBar, CommandBarControls> {
public:
    CCommandBarImpl(CCommandBarsImpl* root, std::u16string name, LONG type, bool builtIn);

    // CommandBar
    HRESULT get_Name(Bstr* pVal) override;
    HRESULT get_Type(LONG* pVal) override;
    HRESULT get_BuiltIn(VARIANT_BOOL* pVal) override;
    HRESULT get_Enabled(VARIANT_BOOL* pVal) override;
    HRESULT put_Enabled(VARIANT_BOOL newVal) override;
    HRESULT get_Visible(VARIANT_BOOL* pVal) override;
    HRESULT put_Visible(VARIANT_BOOL newVal) override;
    HRESULT get_Position(LONG* pVal) override;
    HRESULT put_Position(LONG newVal) override;
    HRESULT get_RowIndex(LONG* pVal) override;
    HRESULT put_RowIndex(LONG newVal) override;
    HRESULT get_Left(LONG* pVal) override;
    HRESULT put_Left(LONG newVal) override;
    HRESULT get_Top(LONG* pVal) override;
    HRESULT put_Top(LONG newVal) override;
    HRESULT get_Width(LONG* pVal) override;
    HRESULT get_Protection(LONG* pVal) override;
    HRESULT put_Protection(LONG newVal) override;
    HRESULT get_Controls(CommandBarControls** pVal) override;
    HRESULT FindControl(LONG type, LONG id, const Bstr& tag, VARIANT_BOOL visibleOnly, VARIANT_BOOL recursive,
                        CommandBarControl** pVal) override;
    HRESULT Delete() override;
    // CommandBarControls (the bar's own list)
    HRESULT get_Count(LONG* pVal) override;
    HRESULT get_Item(LONG index, CommandBarControl** pVal) override;
    HRESULT Add(LONG type, LONG id, LONG before, VARIANT_BOOL temporary, CommandBarControl** pVal) override;

    // Case is kept as given; lookups by name ignore it.
    const std::u16string& name() const { return name_; }
    // In display order; deleted controls are removed from this list.
    const std::vector<ComPtr<CCommandBarControlImpl>>& controls() const { return controls_; }
    // Unlinks only; flagging is up to the caller.
    void remove(CCommandBarControlImpl* c);
    // Every control below this bar, popups' items included, depth first.
    void collect(std::vector<CCommandBarControlImpl*>& out) const;
    bool enabled() const { return enabled_; }
    bool visible() const { return visible_; }
    LONG position() const { return position_; }
    LONG rowIndex() const { return row_; }
    LONG left() const { return left_; }
    LONG top() const { return top_; }
    LONG protection() const { return protection_; }
    // Host-side setters that, unlike the COM ones, do not touch the generation.
    void setEnabled(bool e) { enabled_ = e; }
    void setVisible(bool v) { visible_ = v; }
    void markDeleted();

private:
    // Borrowed; the root outlives the bars it owns.
    CCommandBarsImpl* root_;
    std::u16string name_;
    LONG type_;
    // Built-in bars refuse Delete.
    bool builtIn_;
    // Bars start hidden; built-in ones are made visible by addBuiltIn as asked.
    bool enabled_ = true, visible_ = false, deleted_ = false;
    // New bars float at row 0 unless a position or row is set.
    LONG position_ = msoBarFloating, row_ = 0, left_ = 0, top_ = 0, protection_ = 0;
    // Owns the controls; deleting the bar leaves them here, flagged.
    std::vector<ComPtr<CCommandBarControlImpl>> controls_;
};

// A snapshot list of found controls.
class CControlList : public ComObject<CControlList, CommandBarControls> {
public:
    // Takes strong references, so found controls outlive deletion from their bars.
    explicit CControlList(std::vector<ComPtr<CCommandBarControlImpl>> items) : items_(std::move(items)) {}
    HRESULT get_Count(LONG* pVal) override;
    HRESULT get_Item(LONG index, CommandBarControl** pVal) override;
    HRESULT Add(LONG, LONG, LONG, VARIANT_BOOL, CommandBarControl** pVal) override;

private:
    std::vector<ComPtr<CCommandBarControlImpl>> items_;
};

// The root: owns every top-level bar, runs clicks and built-in commands, and counts changes.
class CCommandBarsImpl : public ComObject<CCommandBarsImpl, CommandBars> {
public:
    CCommandBarsImpl();

    HRESULT get_Count(LONG* pVal) override;
    HRESULT get_Item(LONG index, CommandBar** pVal) override;
    HRESULT get_ItemByName(const Bstr& name, CommandBar** pVal) override;
    HRESULT Add(const Bstr& name, LONG position, VARIANT_BOOL menuBar, VARIANT_BOOL temporary,
                CommandBar** pVal) override;
    HRESULT FindControls(LONG type, LONG id, const Bstr& tag, VARIANT_BOOL visibleOnly,
                         CommandBarControls** pVal) override;
    HRESULT FindControl(LONG type, LONG id, const Bstr& tag, VARIANT_BOOL visibleOnly,
                        CommandBarControl** pVal) override;

    // Host and test side.
    // Adds a built-in bar (for the host's own menus and toolbars).
    CCommandBarImpl* addBuiltIn(const std::u16string& name, LONG type, bool visible);
    // Case-insensitive lookup; null when missing.
    CCommandBarImpl* bar(const std::u16string& name) const;
    // Also read by put_RowIndex to find the last row at a position.
    const std::vector<ComPtr<CCommandBarImpl>>& bars() const { return bars_; }
    void remove(CCommandBarImpl* b);
    // Every control in every bar, depth first through popups; deleted ones are included.
    std::vector<CCommandBarControlImpl*> allControls() const;
    // Exact tag match over allControls.
    std::vector<CCommandBarControlImpl*> withTag(const std::u16string& tag) const;
    // A user's click: reported to every button that carries the clicked one's tag
    // (only to the button itself when it has no tag). Disabled buttons do nothing.
    void click(CCommandBarControlImpl* button);
    // Runs a built-in command (id) when the host knows it.
    std::function<bool(LONG id)> onBuiltIn;
    // Counts the changes of bars and controls, so that a drawing of them knows when it is stale.
    unsigned long generation() const { return generation_; }
    // Called by every drawn change; the count only grows.
    void touch() { ++generation_; }

private:
    // Owns the bars; removing one drops the root's reference.
    std::vector<ComPtr<CCommandBarImpl>> bars_;
    unsigned long generation_ = 0;
};

}  // namespace zv::fphost
