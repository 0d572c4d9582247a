#pragma once
// A property list shown in a Tamsin pane (header, tree list and help pane): the
// rows are the pane's own model; the pane repaints, selects and shows the help.

#include "proplist.h"

namespace zv::properties::tamsin {
class HierViewCtrl;
}

namespace zv::properties {

class TamsinList : public PropertyList {
public:
    explicit TamsinList(tamsin::HierViewCtrl* pane);
    tamsin::HierViewCtrl* pane() const { return screen_.pane; }

private:
    struct Screen : IListScreen {
        explicit Screen(tamsin::HierViewCtrl* p) : pane(p) {}
        void rowsChanged() override;
        void clear() override;
        int selectedItem() const override;
        void selectItem(int row) override;
        void collapseItem(int row) override;
        void setBoldTopLevel(bool bold) override;
        void setHelpText(const std::string& text) override;
        std::string helpText() const override;
        void commitEdit() override;
        void redraw() override;

        tamsin::HierViewCtrl* pane;
    };
    Screen screen_;
};

}  // namespace zv::properties
