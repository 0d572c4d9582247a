#pragma once
// The engine (ZVOM.Application) started in a test, over a private copy of the
// build's Demo project: every fixture that copies or opens the Demo does it
// here. Header only: only tests that use the engine see it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/zvom.h"
#include "platform/com/classregistry.h"
#include "platform/com/comptr.h"
#include "platform/testsupport/testenv.h"

namespace zv::test {

inline std::string lastEngineError(IZVApplication* app)
{
    Bstr text;
    if (app) app->get_LastError(&text);
    return text.toUtf8();
}

// Creates and initializes the engine with its project and pages; false when it cannot be created.
inline bool startEngine(ComPtr<IZVApplication>& app, ComPtr<IZVProject>& project, ComPtr<IZVPages>& pages)
{
    EXPECT_EQ(zv::createInstance("ZVOM.Application", &app), S_OK);
    if (!app) return false;
    EXPECT_EQ(app->Initialize(0, -1), S_OK);
    app->get_Project(project.put());
    if (project) project->get_Pages(pages.put());
    return true;
}

// Copies the build's Demo project (with its database) to dir/Demo, replacing an
// earlier copy there; answers the copy's folder (its project file is Demo.zvs).
inline std::filesystem::path copyDemo(const TempDir& dir)
{
    const std::filesystem::path folder = dir.path() / "Demo";
    std::filesystem::remove_all(folder);
    std::filesystem::copy(buildRoot() / "Examples" / "Demo", folder, std::filesystem::copy_options::recursive);
    return folder;
}

// Opens a copy of the Demo in the engine; true when the engine took it.
inline bool openDemo(IZVApplication* app, const std::filesystem::path& folder)
{
    const HRESULT hr = app->OpenProjectFile(Bstr((folder / "Demo.zvs").string()));
    EXPECT_EQ(hr, S_OK) << lastEngineError(app);
    return hr == S_OK;
}

// Copies the Demo project into dir and opens it in the engine; answers the copy's folder.
inline std::filesystem::path openDemoCopy(IZVApplication* app, const TempDir& dir)
{
    const std::filesystem::path folder = copyDemo(dir);
    openDemo(app, folder);
    return folder;
}

}  // namespace zv::test
