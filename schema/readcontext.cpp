/*
 * Reads the load settings from the options store and loads the components folder's XML files for
 * one read. Each parsed document is cached by resolved path and validation flag, so repeated loads
 * reuse both the parse and any failure reason. loadNested adds the name check, the depth limit and
 * the self-reference check, using the stack of files that Reading guards push and pop. Building
 * guards gather the files each definition reaches; keep stores that set with the built tables, and
 * built hands those tables back only when the current stack would cut the same references short.
 */
#include "readcontext.h"

#include <algorithm>
#include <system_error>

#include "platform/com/classregistry.h"
#include "platform/paths/paths.h"
#include "platform/text/text.h"

namespace fs = std::filesystem;

namespace zv::schema {

LoadSettings readSettings(IOptionsData* store)
{
    LoadSettings s;
    if (!store) return s;
    Bstr folder;
    // When the get fails, the folder stays empty, so every later load reports that the folder is
    // not known.
    if (SUCCEEDED(store->get_item(Bstr(u"paths"), Bstr(u"components"), &folder))) s.folder = folder.toUtf8();
    Bstr debug;
    if (SUCCEEDED(store->get_item(Bstr(u"generator"), Bstr(u"debugmode"), &debug)))
        s.debugMode = !debug.isEmpty() && zv::text::toLower(debug.toUtf8()) == "true";
    return s;
}

ComPtr<IOptionsData> createStore()
{
    ComPtr<IOptionsData> store;
    // Any failure leaves a null store, which readSettings turns into default settings.
    if (FAILED(zv::createInstance(CLSID_OptionsData, &store))) store = nullptr;
    return store;
}

bool isSafeName(std::string_view name)
{
    // The explicit length 3 keeps the NUL in the set, since a plain literal would end before it.
    // Any "..", even inside a name like "a..b", is refused.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

std::string refusedNameReason(std::string_view name)
{
    return "The name \"" + std::string(name) + "\" cannot name a file of the components folder.";
}

ReadContext::ReadContext(LoadSettings settings) : settings_(std::move(settings)) {}

ReadContext::~ReadContext() = default;

LoadResult ReadContext::load(std::string_view relative, bool validate)
{
    LoadResult r;
    if (settings_.folder.empty()) {
        r.reason = "The components folder is not known.";
        return r;
    }
    std::optional<fs::path> file = zv::paths::resolveInside(settings_.folder, relative);
    // A file that is not there: the loader's own words say so.
    if (!file) file = zv::paths::joinInside(settings_.folder, relative);
    if (!file) {
        r.reason = refusedNameReason(relative);
        return r;
    }
    r.file = *file;
    // Because validate is part of the key, the same file loaded with and without validation is
    // parsed twice. A failed parse is cached too, so later loads return its reason without trying
    // again.
    auto [it, inserted] = cache_.try_emplace({file->string(), validate});
    Cached& c = it->second;
    if (inserted) {
        zv::xml::LoadOptions options;
        options.validate = validate;
        zv::xml::ParseError error;
        c.doc = zv::xml::Document::load(*file, options, &error);
        if (!c.doc)
            c.reason = error.reason.empty() ? "The document could not be loaded." : error.reason;
        else if (c.doc->documentElement().isNull())
            c.reason = "The document has no root element.";
    }
    if (c.doc) r.root = c.doc->documentElement();
    // The reason is filled in only on failure; a loaded root leaves it empty.
    if (r.root.isNull()) r.reason = c.reason;
    return r;
}

LoadResult ReadContext::loadNested(std::string_view objectName)
{
    LoadResult r;
    if (!isSafeName(objectName)) {
        r.reason = refusedNameReason(objectName);
        return r;
    }
    // The check runs before loading: with 12 files already on the stack, the 13th is refused.
    if (reading_.size() >= kMaxNesting) {
        r.reason = "The definitions are nested more than " + std::to_string(kMaxNesting) + " files deep at \"" +
                   std::string(objectName) + ".xml\".";
        return r;
    }
    r = load(std::string(objectName) + ".xml", settings_.debugMode);
    // The file counts as reached even when it then fails or refers back, so kept tables record
    // that it was named.
    if (!reached_.empty() && !r.file.empty()) reached_.back().insert(r.file.string());
    // Only a loaded file is checked. Clearing root makes the caller see a failure, while r.file
    // still names the file.
    if (r && std::find(reading_.begin(), reading_.end(), r.file) != reading_.end()) {
        r.root = zv::xml::Node();
        r.reason = "The definition \"" + r.file.filename().string() + "\" refers back to itself.";
    }
    return r;
}

ReadContext::Reading::Reading(ReadContext& ctx, fs::path file) : ctx_(ctx), pushed_(!file.empty())
{
    if (pushed_) ctx_.reading_.push_back(std::move(file));
}

ReadContext::Reading::~Reading()
{
    if (pushed_) ctx_.reading_.pop_back();
}

std::shared_ptr<SchemaTables> ReadContext::built(const fs::path& file)
{
    if (!reuseBuilt) return nullptr;
    auto it = built_.find(file.string());
    if (it == built_.end()) return nullptr;
    for (const Built& b : it->second) {
        // Tables built at another depth are skipped, since the depth limit could have cut
        // different references short.
        if (b.depth != reading_.size()) continue;
        size_t cut = 0;
        bool same = true;
        for (const fs::path& being : reading_) {
            if (!b.reached.count(being.string())) continue;
            ++cut;
            if (!b.cutShort.count(being.string())) same = false;
        }
        // Every file on the stack that b reached must have been cut short when b was built, and
        // the counts must match so that no file cut short then is off the stack now. For example,
        // tables built under stack [A] that reached A have cutShort {A}; under stack [C], which b
        // never reached, cut is 0, not 1, so the file is built again.
        if (!same || cut != b.cutShort.size()) continue;
        // What it reached counts as reached by the definition being built.
        if (!reached_.empty()) reached_.back().insert(b.reached.begin(), b.reached.end());
        return b.tables;
    }
    return nullptr;
}

ReadContext::Building::Building(ReadContext& ctx, fs::path file)
    : ctx_(ctx), file_(std::move(file)), reading_(ctx, file_)
{
    ctx_.reached_.emplace_back();
}

ReadContext::Building::~Building()
{
    // Files reached by a nested definition count as reached by the definition that includes it, so
    // the set moves up one level.
    std::set<std::string> reached = std::move(ctx_.reached_.back());
    ctx_.reached_.pop_back();
    if (!ctx_.reached_.empty()) ctx_.reached_.back().merge(reached);
}

void ReadContext::Building::keep(std::shared_ptr<SchemaTables> tables)
{
    Built b;
    // The file itself is on the stack while it is built.
    b.depth = ctx_.reading_.size() - 1;
    b.reached = ctx_.reached_.back();
    // The last stack entry, the file itself, is never counted as cut short.
    for (size_t i = 0; i + 1 < ctx_.reading_.size(); ++i) {
        const std::string being = ctx_.reading_[i].string();
        if (b.reached.count(being)) b.cutShort.insert(being);
    }
    b.tables = std::move(tables);
    ctx_.built_[file_.string()].push_back(std::move(b));
}

const std::vector<zv::xml::Node>& ReadContext::typelibLists(const zv::xml::Node& root, const std::string& name)
{
    // The index is rebuilt only when a different root is asked for; lookups on the same root reuse
    // it.
    if (!(root == indexedTypelib_)) {
        indexedTypelib_ = root;
        typelibIndex_.clear();
        for (zv::xml::Node l = root.firstChild(); l; l = l.nextSibling()) {
            if (l.type() != zv::xml::NodeType::Element || l.name() != "List") continue;
            if (std::optional<std::string> n = l.attribute("name")) typelibIndex_[*n].push_back(l);
        }
    }
    // A static empty vector keeps the returned reference valid when no List has that name.
    static const std::vector<zv::xml::Node> none;
    auto it = typelibIndex_.find(name);
    return it == typelibIndex_.end() ? none : it->second;
}

}  // namespace zv::schema
