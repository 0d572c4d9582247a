#pragma once
// ReadContext: where one read of a definition finds its files and how it loads
// them. The components folder and the debugging switch are read once per read;
// each file is parsed at most once per read, however many collections name it;
// the definition files being read are kept on a stack so that a definition that
// refers back to itself, or nests too deeply, stops instead of recursing; each
// definition file is built once per read for each nesting depth and each way
// the files being read cut its own references short.

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/zvoptions.h"
#include "platform/com/comptr.h"
#include "platform/xml/document.h"
#include "platform/xml/node.h"

namespace zv::schema {

struct SchemaTables;

struct LoadSettings {
    std::string folder;      // the components folder; empty when unknown
    bool debugMode = false;  // generator/debugmode: validate definitions on load
};

// The settings as the options store gives them now. A null store (the options
// server is not available) gives an unknown folder: every load then fails.
LoadSettings readSettings(IOptionsData* store);
// A store object of our own, for reading only; null when it cannot be created.
ComPtr<IOptionsData> createStore();

// A name from data (a component, language, action type or category, a
// collection's object) may name a file only inside its folder: no separator,
// no "..", no NUL.
bool isSafeName(std::string_view name);
std::string refusedNameReason(std::string_view name);

struct LoadResult {
    zv::xml::Node root;          // null when the file did not load
    std::string reason;          // the parser's reason when it did not
    std::filesystem::path file;  // the file as resolved (empty when refused before resolving)
    explicit operator bool() const { return !root.isNull(); }
};

class ReadContext {
public:
    // More nested definition files than this are not read.
    static constexpr size_t kMaxNesting = 12;

    explicit ReadContext(LoadSettings settings);

    // Whether a definition file built once serves every later collection that
    // names it; off, each builds its own (the slow way, for checking).
    bool reuseBuilt = true;
    ~ReadContext();
    ReadContext(const ReadContext&) = delete;
    ReadContext& operator=(const ReadContext&) = delete;

    const LoadSettings& settings() const { return settings_; }

    // Loads <components>\<relative> (written the Windows way, resolved without
    // regard to case). The caller has checked every name from data in it.
    LoadResult load(std::string_view relative, bool validate);
    // Loads <components>\<objectName>.xml as a nested definition: refused for an
    // unsafe name, a file already being read, or nesting deeper than kMaxNesting.
    LoadResult loadNested(std::string_view objectName);

    // Marks a definition file as being read for the life of the guard.
    class Reading {
    public:
        Reading(ReadContext& ctx, std::filesystem::path file);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

    private:
        ReadContext& ctx_;
        bool pushed_;
    };

    // The tables built from a definition file earlier in this read, when they
    // were built at the same depth and the files being read now cut short the
    // same of its references; null otherwise.
    std::shared_ptr<SchemaTables> built(const std::filesystem::path& file);
    // Lets go of what was built (before merging, which must know what is shared).
    void forgetBuilt() { built_.clear(); }

    // Reading a definition file to build its tables (loaded by loadNested).
    class Building {
    public:
        Building(ReadContext& ctx, std::filesystem::path file);
        ~Building();
        Building(const Building&) = delete;
        Building& operator=(const Building&) = delete;
        // Keeps what was built for later collections naming the same file.
        void keep(std::shared_ptr<SchemaTables> tables);

    private:
        ReadContext& ctx_;
        std::filesystem::path file_;
        Reading reading_;
    };

    // The List elements of that name under a TypeLib root, found through an
    // index made once per root and read.
    const std::vector<zv::xml::Node>& typelibLists(const zv::xml::Node& root, const std::string& name);

private:
    struct Cached {
        std::shared_ptr<zv::xml::Document> doc;
        std::string reason;
    };
    struct Built {
        size_t depth;
        std::set<std::string> reached;   // every file its definition named, nested or not
        std::set<std::string> cutShort;  // those of them that were being read
        std::shared_ptr<SchemaTables> tables;
    };

    LoadSettings settings_;
    std::map<std::pair<std::string, bool>, Cached> cache_;
    std::vector<std::filesystem::path> reading_;
    std::vector<std::set<std::string>> reached_;  // one per definition file being built
    std::map<std::string, std::vector<Built>> built_;
    zv::xml::Node indexedTypelib_;
    std::unordered_map<std::string, std::vector<zv::xml::Node>> typelibIndex_;
};

}  // namespace zv::schema
