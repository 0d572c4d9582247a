/*
 * Lists the code languages available in the components folder. descriptorFiles collects the .xml
 * file names directly inside its CodeTemplates subfolder, skipping hidden entries and directories,
 * and sorts them. buildLanguageList loads each file without validation through one ReadContext and
 * turns it into an element. It then stable-sorts the elements by name, so elements with equal
 * names keep the file-name order.
 */
#include "codelanguages.h"

#include <algorithm>
#include <system_error>

#include "platform/paths/paths.h"
#include "platform/text/text.h"
#include "schemaelement.h"
#include "xmlread.h"

namespace fs = std::filesystem;

namespace zv::schema {

namespace {

// Descriptor files in name order, so that languages of equal captions keep a
// stable order whatever order the folder lists them in.
std::vector<std::string> descriptorFiles(const std::string& folder)
{
    std::vector<std::string> names;
    // An unknown folder gives no files, so the list comes out empty rather than null.
    if (folder.empty()) return names;
    std::optional<fs::path> templates = zv::paths::resolveInside(folder, "CodeTemplates");
    if (!templates) return names;
    std::error_code ec;
    // Passing ec makes a folder that cannot be listed end the loop instead of throwing; names
    // found before the error are kept.
    for (auto it = fs::directory_iterator(*templates, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        // The size check comes first so that name.size() - 4 cannot wrap; for example, "a.x" has 3
        // characters and is skipped.
        if (name.size() < 4 || !zv::text::equalsNoCase(std::string_view(name).substr(name.size() - 4), ".xml"))
            continue;
        if (zv::paths::isHidden(it->path())) continue;
        std::error_code typeEc;
        // An entry whose type cannot be read gives false here, so it is kept as a file.
        if (it->is_directory(typeEc)) continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

ComPtr<CSchemaElements> buildLanguageList(const LoadSettings& settings)
{
    ReadContext ctx(settings);
    std::vector<ComPtr<CSchemaElement>> items;
    for (const std::string& file : descriptorFiles(settings.folder)) {
        LoadResult r = ctx.load("CodeTemplates\\" + file, false);
        // A descriptor that fails to load is passed over; the rest of the list is still built.
        if (!r) continue;
        ComPtr<CSchemaElement> e = CSchemaElement::create();
        e->value = attrBstr(r.root, "name");
        std::string caption = attrText(r.root, "caption");
        e->name = caption.empty() ? e->value : Bstr::fromUtf8(caption);
        if (e->name.isEmpty()) return nullptr;
        items.push_back(std::move(e));
    }
    std::stable_sort(items.begin(), items.end(), [](const ComPtr<CSchemaElement>& a, const ComPtr<CSchemaElement>& b) {
        return a->name < b->name;
    });
    ComPtr<CSchemaElements> list = CSchemaElements::create();
    for (const auto& e : items) addObject(*list, static_cast<ISchemaElement*>(e.get()));
    return list;
}

}  // namespace zv::schema
