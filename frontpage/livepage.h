#pragma once
// The texts behind Live Page and page binding: the published address as a
// browser takes it, the redirect page shown in the host's preview, and the
// engine page path of a host document's location.

#include <optional>
#include <string>

namespace zv::frontpage {

// "http://" in front of an address without a scheme; backslashes become slashes.
// An address that already names a scheme ("https://", "http:") keeps it.
std::u16string LiveUrl(std::u16string url);

// The page that sends the preview to url; the address is escaped for the
// script string and the attribute it sits in.
std::u16string RedirectPage(const std::u16string& url);

// The page key of a document location: "file://" + path gives the path,
// "unsaved:" + "/" + name gives webFolder + "/" + name; other locations none.
std::optional<std::u16string> DocumentKey(const std::u16string& location, const std::u16string& webFolder);

// Markup inserted into a page refers to the components' icons; in the page they
// become "_zv_img" behind one "../" per folder level. E_INVALIDARG-like nullopt
// for a negative depth.
std::optional<std::u16string> MakeIconPathsRelative(const std::u16string& html, long depth,
                                                    const std::u16string& iconsFolder);
// Folder levels of a document below its project file's folder; -1 when outside.
long DocumentDepth(const std::u16string& documentPath, const std::u16string& projectPath);

}  // namespace zv::frontpage
