/*
 * Settles the installation root and the components folder when a store is created. The root is the
 * configured paths/root value, else the folder of the library file. The components folder is the
 * configured paths/components value if it passes isComponentsFolder, else the root's Components
 * folder, else a folder the user picks after a yes/no prompt. A failing configured value is
 * reported and deleted when the local folder works instead.
 */
#include "discovery.h"

#include <system_error>

#include "optionsregistry.h"
#include "platform/logclient/logclient.h"
#include "platform/paths/paths.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/messagebox.h"

namespace fs = std::filesystem;

namespace zv::options {

namespace {

constexpr const char* kQuestion = "Question";

std::optional<std::string> configured(std::string_view name)
{
    for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        // The user's hive wins over the machine's. An empty value counts as unset and falls
        // through to the next hive.
        if (auto v = readOption(hive, "paths", name); v && !v->empty()) return v;
    }
    return std::nullopt;
}

std::string rootFromLibrary(const fs::path& libraryFile)
{
    std::error_code ec;
    // weakly_canonical tolerates parts that do not exist. On any error the path is used as given,
    // so parent_path still yields a root.
    fs::path full = fs::weakly_canonical(libraryFile, ec);
    if (ec) full = libraryFile;
    return full.parent_path().string();
}

std::string localComponents(const std::string& root)
{
    // Without a result from resolveInside, the plain root\Components path is returned.
    // isComponentsFolder then decides whether it can be used.
    if (auto found = paths::resolveInside(root, "Components")) return found->string();
    return (fs::path(root) / "Components").string();
}

std::string substitute(std::string text, const std::string& first, const std::string& second)
{
    size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, first);
        at = text.find("%s", at + first.size());
        if (at != std::string::npos) text.replace(at, 2, second);
    }
    return text;
}

std::optional<std::string> askUser(const std::string& root)
{
    if (MessageBox(GetActiveWindow(), "Please select a path to Zorvane Studio Components folder manually.\nContinue?",
                   kQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return std::nullopt;
    for (;;) {
        std::optional<std::string> chosen = ui::browseForFolder(ui::activeWindow(), "", root);
        // A cancelled browse, an empty answer or a relative path ends with nothing chosen. Only a
        // folder that fails the check offers another try.
        if (!chosen || chosen->empty() || !fs::path(*chosen).is_absolute()) return std::nullopt;
        if (isComponentsFolder(*chosen)) return chosen;
        if (MessageBox(GetActiveWindow(), "Provided path to Zorvane Studio Components folder is incorrect.\nTry again?",
                       kQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return std::nullopt;
    }
}

bool isFileIn(const fs::path& folder, std::string_view relative)
{
    std::error_code ec;
    auto p = paths::resolveInside(folder, relative);
    return p && fs::is_regular_file(*p, ec);
}

}  // namespace

bool isComponentsFolder(const std::string& folder)
{
    std::error_code ec;
    if (folder.empty() || !fs::path(folder).is_absolute() || !fs::is_directory(folder, ec)) return false;
    auto templates = paths::resolveInside(folder, "CodeTemplates");
    return isFileIn(folder, "Site.xml") && isFileIn(folder, "Translations\\IDE\\English.txt") && templates &&
           fs::is_directory(*templates, ec);
}

std::optional<Folders> discoverFolders(const fs::path& libraryFile)
{
    if (libraryFile.empty()) return std::nullopt;
    Folders f;
    // value_or evaluates rootFromLibrary even when a root is configured.
    f.root = configured("root").value_or(rootFromLibrary(libraryFile));
    std::string local = localComponents(f.root);

    std::optional<std::string> chosen;
    if (std::optional<std::string> set = configured("components")) {
        if (isComponentsFolder(*set)) {
            chosen = set;
        } else if (isComponentsFolder(local)) {
            MessageBox(GetActiveWindow(),
                       substitute("Zorvane Studio is unable to find the Components folder: %s,  specified in "
                                  "Options/Paths/Components.\nZorvane Studio will use the local Components folder %s.",
                                  *set, local),
                       "Incorrect path to Application Components", MB_OK | MB_ICONINFORMATION);
            // Only the user's value is deleted. A bad machine-wide value stays and is reported
            // again at the next creation.
            deleteUserOption("paths", "components");
            chosen = local;
        } else {
            chosen = askUser(f.root);
        }
    } else if (isComponentsFolder(local)) {
        chosen = local;
    } else {
        chosen = askUser(f.root);
    }

    // This is reached when the user answers No at either prompt or cancels the browser.
    if (!chosen) {
        logTrace(0, "Options", "Unable to initialize Components. Provided path is incorrect.");
        return std::nullopt;
    }
    f.components = *chosen;
    return f;
}

}  // namespace zv::options
