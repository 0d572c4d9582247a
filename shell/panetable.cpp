#include "panetable.h"

#include "commandids.h"

namespace zv::shell {

namespace {

constexpr PaneInfo kPanes[] = {
    {kPaneProperties, "ZVS_Properties", "Properties", 256, "{5F624861-A1AA-47E6-BA5E-DC1F85A750DC}", 1, 88, 154},
    {kPaneToolbox, "ZVS_Toolbox", "Toolbox", 252, "{0C7B57A0-62F0-4E95-AC46-9B2C57C66D87}", 5, 70, 106},
    {kPaneProjectExplorer, "ZVS_ProjectExplorer", "Project Explorer", 254, "{E4416C91-7669-4C73-9E7D-D4BB335CDEB7}", 1,
     89, 132},
    {kPaneMessages, "ZVS_Messages", "Messages", 264, "{0EED7EFF-B661-459B-B1B0-38891C0DFD2B}", 3, 186, 95},
};

}  // namespace

const PaneInfo* paneInfo(int pane)
{
    for (const PaneInfo& p : kPanes)
        if (p.pane == pane) return &p;
    return nullptr;
}

}  // namespace zv::shell
