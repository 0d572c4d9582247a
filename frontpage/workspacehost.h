#pragma once
// What the add-in offers its workspaces, tool windows and timer.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/unknown.h"

class QWidget;

namespace zv::frontpage {

class IWorkspaceHost {
public:
    virtual void OnTimer() = 0;
    // Keys for a pane reach its control through the control host itself; the
    // add-in keeps which control lives in which tool window and which is active.
    virtual void RegisterPane(QWidget* toolWindow, IUnknown* control) = 0;
    virtual void UnregisterPane(QWidget* toolWindow) = 0;
    virtual void SetActivePane(QWidget* toolWindow, bool active) = 0;
    virtual LONG OnWizardHandover(uint16_t crc) = 0;
    virtual HRESULT ShowHTMLDialog(const std::string& relativePath, Variant* argument) = 0;
    virtual void ProjectLoaded(bool loaded) = 0;
    virtual void RequestRefresh(LONG refresh) = 0;
    virtual void SelectionChanged() = 0;
    virtual LONG FrontPageVersion() = 0;
    virtual std::u16string GetText(const std::string& key, std::u16string_view defaultText) = 0;
    virtual void Log(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;

protected:
    ~IWorkspaceHost() = default;
};

}  // namespace zv::frontpage
