#pragma once
// A property list shown in a Tamsin pane (header, tree list and help pane): the
// rows are the pane's own model; the pane repaints, selects and shows the help.

#include "proplist.h"

namespace Tamsin {
class HierViewCtrl;
}

namespace zv::props {

class TamsinList : public PropertyList {
public:
    explicit TamsinList(Tamsin::HierViewCtrl* pane);
    Tamsin::HierViewCtrl* pane() const { return screen_.pane; }

private:
    struct Screen : IListScreen {
        explicit Screen(Tamsin::HierViewCtrl* p) : pane(p) {}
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

        Tamsin::HierViewCtrl* pane;
    };
    Screen screen_;
};

}  // namespace zv::props
