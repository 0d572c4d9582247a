#pragma once
// Publishing: what of the site goes into the project's publish folder (the engine's page-writing routine
// copies it there, all or nothing).
//
// The site is what a web server serves: the pages' code files, the common file,
// and the files these refer to (src, href, CSS url() and @import, followed
// through HTML and CSS files), plus the files the user names in the project's
// "publishInclude" setting. Everything else in the project folder stays behind:
// the project's data (database files, dumps), notes, and files no page uses.
// Database files and dumps are published only when named, even when a page
// links to one. Project and page files (.zvs, .zvp), hidden entries and the
// publish folder itself never go; symbolic links are not followed.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv::engine {

namespace fs = std::filesystem;

struct PublishedSite {
    std::string error;                 // empty on success, else what went wrong
    std::vector<std::string> copied;   // relative paths with "/", sorted
    std::vector<std::string> leftOut;  // files of the project folder not published, sorted
    std::vector<std::string> removed;  // of those, the copies an earlier publish had left in the publish folder
    std::vector<std::pair<fs::path, fs::path>> copies;  // what is copied where (copied's files)
    std::vector<fs::path> removals;                     // the copies of removed in the publish folder
};

// The site below projectFolder to publish into publishFolder, keeping the relative
// paths; a copy of a file left out that an earlier publish put there is to be removed. Nothing is written. roots are
// the files always published and followed (the code files and the common file); include is the user's list of patterns
// ("robots.txt; downloads/*.zip"; ";", "," or line ends between them): a pattern is matched against a file's path
// relative to the project folder ("*" stays within a folder) or names a folder, all of which is published.
PublishedSite siteToPublish(const fs::path& projectFolder, const fs::path& publishFolder,
                            const std::vector<fs::path>& roots, std::string_view include);
// Roots (each inside projectFolder) and the files they refer to, followed as siteToPublish
// follows them, to publish to the same relative places; nothing else in the publish folder
// changes, and leftOut and removed stay empty. The files in never (other pages' code files, which
// a link leads to but which are published with their own pages) are neither copied nor followed.
PublishedSite usedFilesToPublish(const fs::path& projectFolder, const fs::path& publishFolder,
                                 const std::vector<fs::path>& roots, const std::vector<fs::path>& never = {});

// What the pages of text refer to: the values of src, href, poster, background
// and data attributes, CSS url() and @import, without query or fragment,
// percent-decoded; addresses with a scheme or a host ("http:", "//host") are not
// part of the site and are left out.
std::vector<std::string> referencesIn(std::string_view text);
// Whether a file is a database file or a dump, published only when named.
bool isDataFile(const fs::path& p);

}  // namespace zv::engine
