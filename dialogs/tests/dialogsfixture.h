#pragma once
// The project dialogs over the real stand-in engine: a private registry with
// the options store, the translation service, the schema, the engine and the
// dialogs registered, scripted boxes and file dialogs, and a driver that acts
// on a modal dialog once it is shown.

#include <gtest/gtest.h>

#include <filesystem>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include "common/zvdialogs.h"
#include "common/zvom.h"
#include "common/zvoptions.h"
#include "platform/com/comptr.h"
#include "platform/testsupport/testenv.h"
#include "platform/ui/scriptedui.h"

namespace zv::dialogs::test {

class DialogsTest : public ::testing::Test {
protected:
    DialogsTest();
    ~DialogsTest() override;

    // Queues action for the next modal dialog named objectName: it runs once that dialog
    // shows. A dialog left open is cancelled (and the test fails) after a deadline.
    void whenShown(const char* objectName, std::function<void(QDialog*)> action);
    // How many queued actions have run.
    int handled() const { return handled_; }

    // A copy of the sample project; its project file.
    std::filesystem::path copyDemo();

    std::string recentKey() const;
    void putRecent(const std::vector<std::string>& newestFirst, DWORD max);
    std::vector<std::string> recent() const;  // newest first
    std::optional<DWORD> recentMaximum() const;
    std::string option(const char* sub, const char* name) const;
    std::string lastError() const;

    template <class T> static T* child(QDialog* d, const char* name)
    {
        T* w = d->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    zv::test::PrivateHives hives;
    zv::test::TempDir temp;
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
    ComPtr<IZVApplication> app;
    ComPtr<IOptionsData> options;
    ComPtr<IDialogsMngr> dialogs;

private:
    void poll();

    struct Step {
        std::string name;
        std::function<void(QDialog*)> action;
    };
    std::deque<Step> steps_;
    int handled_ = 0;
    QTimer watcher_;
    QElapsedTimer sinceProgress_;
};

}  // namespace zv::dialogs::test
