#pragma once
// CPropertiesView: the logic of the properties window. It connects to the
// engine's properties-window object, project and connections, decides which
// object the Format, Data and Events tabs show, fills them, validates and
// writes edited values back; the Events tab (eventstab.h) runs its commands.
// It works on property lists, an events tree and a frame through small
// interfaces, so it runs without a screen; the widget (propertiesframe.h)
// supplies real ones.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/markupkit.h"
#include "common/tamsinhtmldialog.h"
#include "common/zvdb.h"
#include "common/zvlang.h"
#include "common/zvom.h"
#include "common/zvoptions.h"
#include "common/zvschema.h"
#include "eventstab.h"
#include "eventstree.h"
#include "listsources.h"
#include "platform/com/comptr.h"
#include "platform/com/sink.h"
#include "proplist.h"
#include "tagreference.h"
#include "viewframe.h"

namespace zv::properties {

enum TabIndex : int { tabFormat = 0, tabData = 1, tabEvents = 2 };

class CPropertiesView {
public:
    CPropertiesView(IViewFrame& frame, PropertyList& format, PropertyList& data, PropertyList& actions,
                    IEventsTree& tree);
    ~CPropertiesView();
    CPropertiesView(const CPropertiesView&) = delete;
    CPropertiesView& operator=(const CPropertiesView&) = delete;

    // Creates the HTML dialog object for the dialog editors (tests hand their own).
    using DialogFactory = std::function<ComPtr<ITamsinHTMLDialog>()>;
    void setDialogFactory(DialogFactory f) { dialogFactory_ = std::move(f); }

    // --- life -------------------------------------------------------------
    // SetZorvane: keeps the application and connects to the engine.
    void initialize(IZVApplication* app);
    // The window goes: options saved, sinks disconnected, objects released.
    void shutdown();
    bool hasApplication() const { return bool(app_); }

    // --- frame --------------------------------------------------------------
    void onShowProperties(LONG kind, const Variant& object, bool switchTab);
    void onSetActiveTab(LONG tab);
    LONG onGetActiveTab() const;
    void onTimer(int id);
    void onTabChanged(int index);  // the user picked a tab
    void showTab(int index);
    void showObject(int kind, IDispatch* object);
    int selectedTab() const { return selectedTab_; }
    int splitterPos() const { return splitterPos_; }
    void setSplitterPos(int p) { splitterPos_ = p; }
    bool ready() const { return ready_; }
    int shownKind() const { return shownKind_; }
    IDispatch* shownObject() const { return shown_.get(); }

    // --- list notices -------------------------------------------------------
    bool validate(PropertyList& list, int row);
    void valueChanged(PropertyList& list, int row);
    void buttonClick(PropertyList& list, int row);
    void loadChoicesNotice(int row);

    // --- rows ---------------------------------------------------------------
    void loadChoices(int row, PropertyList& list);
    bool refreshAfterChange(PropertyList& list, int row);
    void onConnectionsClosed();

    // --- events tab ---------------------------------------------------------
    CEventsTab& events() { return events_; }

    // --- notifications ------------------------------------------------------
    void onObjectChanged(IDispatch* object, IDispatch* parent, LONG code);
    bool onProjectStateChanged(LONG state);

    // --- format tab ---------------------------------------------------------
    const TagReference& tagReference() const { return tags_; }
    const std::vector<std::string>& formatRowNames() const { return formatRowNames_; }

    std::string tr(const char* key) const;
    // The components folder the options name; empty without options.
    std::string componentsFolder() const;
    // The picture file of an engine icon handle.
    std::string iconFile(long icon) const;

private:
    struct Pending {
        Variant object;
        bool switchTab = false;
    };

    void applyData(const Variant& object, bool switchTab);
    void applyFormat(const Variant& object, bool switchTab);
    void selectTabAndShow(int index);
    void emptyFormatTab();
    void fillDataTab(IDispatch* object);
    void fillFormatTab(IHTMLTag* tag);
    void writeTagAttribute(int row);
    void writeDataValue(int row);
    void writeActionValue(int row);
    void setObjectInfoText();
    void openRowDialog(PropertyList& list, int row);
    bool showDialog(const std::string& page, Variant* a1, Variant* a2, Variant* result);
    void loadTagReference();

    IViewFrame& frame_;
    PropertyList& format_;
    PropertyList& data_;
    PropertyList& actions_;
    IEventsTree& tree_;
    DialogFactory dialogFactory_;

    ComPtr<IZVApplication> app_;
    ComPtr<IZVPropertiesWindow> window_;
    ComPtr<IZVProject> project_;
    ComPtr<IConnections> connections_;
    ComPtr<IZVTranslations> translations_;
    ComPtr<IOptionsData> options_;
    EventConnection windowSink_, projectSink_, connectionsSink_;
    // Cleared on shutdown: an engine that still holds a sink (firing over a snapshot) reaches nobody.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    ComPtr<IDispatch> shown_;
    int shownKind_ = kindProject;
    ComPtr<IHTMLHelperBase> tagHelper_;
    std::optional<Pending> pendingFormat_, pendingData_;
    uint32_t lastFormat_ = 0, lastData_ = 0;
    bool ready_ = true;
    int splitterPos_ = 100;
    int selectedTab_ = -1;

    TagReference tags_;
    std::vector<std::string> formatRowNames_;
    CEventsTab events_;
};

}  // namespace zv::properties
