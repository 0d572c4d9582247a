/*
 * Builds the lists of templates and database definitions that the engine offers, from small XML
 * catalogs found in the components folder. readTemplates selects the catalog elements for one
 * template kind and resolves their paths against the components folder. For examples, it also adds
 * each project folder under the installation's Examples folder. templatesList wraps each result in
 * a CZVTemplate numbered in order, and databasesList copies all attributes of each Database
 * element into a CZVDatabase. Both lists hand CZVList a vector of items with a parallel vector of
 * names, and the CZVTemplate getters only copy stored fields out.
 */
#include "resources.h"

#include <algorithm>
#include <system_error>

#include "collections.h"
#include "document.h"
#include "model.h"

#include "platform/paths/paths.h"
#include "platform/text/text.h"
#include "platform/com/outparam.h"

namespace zv::engine {

namespace {

// Caps a catalog at 4 << 20 bytes, that is 4194304 bytes (4 MiB); callers treat a null result as a
// catalog with no entries.
std::shared_ptr<zv::xml::Document> loadSmall(const fs::path& file)
{
    zv::xml::LoadOptions options;
    options.maxBytes = size_t(4) << 20;
    return zv::xml::Document::load(file, options);
}

// Any other kind yields nullptr, and readTemplates then returns an empty list before it asks the
// engine for any folder.
const char* elementFor(LONG kind)
{
    switch (kind) {
    case zvTemplateProject: return "Project";
    case zvTemplatePage: return "Page";
    case zvTemplateExample: return "Example";
    default: return nullptr;
    }
}

// Project folders under <root>/Examples: each holds one project file.
void scanExamples(const fs::path& folder, std::vector<TemplateInfo>& out)
{
    // Errors land in ec instead of throwing, so a missing or unreadable Examples folder just adds
    // nothing.
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    std::vector<fs::path> dirs;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_directory(ec) && !zv::paths::isHidden(e.path())) dirs.push_back(e.path());
    // Sorting the paths gives a stable alphabetical order, since the order of directory iteration
    // is unspecified.
    std::sort(dirs.begin(), dirs.end());
    for (const fs::path& d : dirs) {
        bool hasProject = false;
        std::string icon;
        for (const auto& f : fs::directory_iterator(d, ec)) {
            // Extensions are compared in lowercase, so P.ZVS and Icon.PNG count as well.
            std::string ext = zv::text::toLower(f.path().extension().string());
            if (ext == ".zvs") hasProject = true;
            // Only the first PNG met in iteration order becomes the icon; a folder without one
            // keeps an empty icon.
            if (ext == ".png" && icon.empty()) icon = f.path().string();
        }
        // A folder with no .zvs file is skipped; the entry takes the folder's name, points at the
        // folder itself and has no description.
        if (hasProject) out.push_back(TemplateInfo{d.filename().string(), d.string(), icon, ""});
    }
}

}  // namespace

std::vector<TemplateInfo> readTemplates(Engine& engine, LONG kind)
{
    std::vector<TemplateInfo> out;
    const char* element = elementFor(kind);
    if (!element) return out;
    fs::path components = engine.componentsFolder();
    if (auto file = zv::paths::resolveInside(components, "Wizards/Wizards.xml")) {
        if (auto doc = loadSmall(*file)) {
            // Each element named after the kind is one template, and entries keep catalog order.
            for (const Node& t : childElements(doc->documentElement(), element)) {
                // Entries whose path resolveInside rejects are dropped rather than listed with an
                // unusable path.
                auto path = zv::paths::resolveInside(components, t.attribute("path").value_or(""));
                if (!path) continue;  // a template that is not installed
                TemplateInfo info;
                std::string key = t.attribute("key").value_or("");
                // With a key, the name comes from engine.text, given the key and the plain name
                // attribute; without a key, the name attribute is used as is.
                info.name = key.empty() ? t.attribute("name").value_or("")
                                        : engine.text(key.c_str(), t.attribute("name").value_or(""));
                info.path = path->string();
                // An icon that cannot be resolved leaves info.icon empty, the same as a template
                // that names none.
                if (auto icon = zv::paths::resolveInside(components, t.attribute("icon").value_or("")))
                    info.icon = icon->string();
                info.description = t.attribute("description").value_or("");
                out.push_back(std::move(info));
            }
        }
    }
    // Only the example kind scans the Examples folder, and those entries come after the catalog
    // ones.
    if (kind == zvTemplateExample) scanExamples(engine.installRoot() / "Examples", out);
    return out;
}

ComPtr<IZVList> templatesList(const std::shared_ptr<Engine>& engine, LONG kind)
{
    std::vector<Variant> items;
    std::vector<std::string> names;
    // Indexes count from 0 in the order readTemplates returns, so catalog entries come first and
    // scanned examples after.
    LONG index = 0;
    for (TemplateInfo& t : readTemplates(*engine, kind)) {
        // The name is copied before t is moved into the object, which keeps names aligned with
        // items.
        names.push_back(t.name);
        auto obj = CZVTemplate::create(std::move(t), index++, kind);
        // The object is stored as the IDispatch reached through its IZVTemplate interface.
        items.emplace_back(static_cast<IDispatch*>(static_cast<IZVTemplate*>(obj.get())));
    }
    return ComPtr<IZVList>(CZVList::create(std::move(items), std::move(names)).get());
}

ComPtr<IZVList> databasesList(const std::shared_ptr<Engine>& engine)
{
    std::vector<Variant> items;
    std::vector<std::string> names;
    if (auto file = zv::paths::resolveInside(engine->componentsFolder(), "Databases/Databases.xml")) {
        if (auto doc = loadSmall(*file)) {
            for (const Node& d : childElements(doc->documentElement(), "Database")) {
                CZVDatabase::Attributes attrs;
                // Every attribute is kept in document order, and an attribute without a value is
                // stored as an empty string.
                for (const Node& a : d.attributes()) attrs.emplace_back(a.name(), a.value().value_or(""));
                // A Database element without a name attribute gets an empty name in the list.
                names.push_back(d.attribute("name").value_or(""));
                auto obj = CZVDatabase::create(engine, std::move(attrs));
                items.emplace_back(dispatchOf(obj.get()));
            }
        }
    }
    return ComPtr<IZVList>(CZVList::create(std::move(items), std::move(names)).get());
}

// Each getter wraps one stored field, in a Bstr for text, and returns whatever HRESULT copyOut
// gives.
HRESULT CZVTemplate::get_Name(Bstr* pVal) { return zv::copyOut(Bstr(info_.name), pVal); }

HRESULT CZVTemplate::get_Index(LONG* pVal) { return zv::copyOut(index_, pVal); }

HRESULT CZVTemplate::get_IconFile(Bstr* pVal) { return zv::copyOut(Bstr(info_.icon), pVal); }

HRESULT CZVTemplate::get_Path(Bstr* pVal) { return zv::copyOut(Bstr(info_.path), pVal); }

HRESULT CZVTemplate::get_Kind(LONG* pVal) { return zv::copyOut(kind_, pVal); }

HRESULT CZVTemplate::get_Description(Bstr* pVal) { return zv::copyOut(Bstr(info_.description), pVal); }

}  // namespace zv::engine
