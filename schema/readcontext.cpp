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
    if (SUCCEEDED(store->get_item(Bstr(u"paths"), Bstr(u"components"), &folder))) s.folder = folder.toUtf8();
    Bstr debug;
    if (SUCCEEDED(store->get_item(Bstr(u"generator"), Bstr(u"debugmode"), &debug)))
        s.debugMode = !debug.isEmpty() && zv::text::toLower(debug.toUtf8()) == "true";
    return s;
}

ComPtr<IOptionsData> createStore()
{
    ComPtr<IOptionsData> store;
    if (FAILED(zv::createInstance(CLSID_OptionsData, &store))) store = nullptr;
    return store;
}

bool isSafeName(std::string_view name)
{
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
    auto [it, inserted] = cache_.try_emplace({file->string(), validate});
    Cached& c = it->second;
    if (inserted) {
        zv::xml::LoadOptions options;
        options.validate = validate;
        zv::xml::ParseError error;
        c.doc = zv::xml::Document::load(*file, options, &error);
        if (!c.doc) c.reason = error.reason.empty() ? "The document could not be loaded." : error.reason;
        else if (c.doc->documentElement().isNull()) c.reason = "The document has no root element.";
    }
    if (c.doc) r.root = c.doc->documentElement();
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
    if (reading_.size() >= kMaxNesting) {
        r.reason = "The definitions are nested more than " + std::to_string(kMaxNesting) +
                   " files deep at \"" + std::string(objectName) + ".xml\".";
        return r;
    }
    r = load(std::string(objectName) + ".xml", settings_.debugMode);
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

}  // namespace zv::schema
