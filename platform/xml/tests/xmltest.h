#pragma once
// Helpers shared by the XML layer's tests.

#include <filesystem>
#include <string>

#include "platform/testsupport/testenv.h"
#include "platform/xml/document.h"

namespace zv::xml::test {

inline std::filesystem::path fixture(const std::string& name)
{
    return zv::test::sourceDir() / "platform/xml/tests/fixtures" / name;
}

// Parses text that the test knows to be well-formed.
inline std::shared_ptr<Document> parsed(std::string_view text, LoadOptions options = {})
{
    ParseError error;
    auto doc = Document::parse(text, options, &error);
    if (!doc) throw std::runtime_error("fixture text does not parse: " + error.reason);
    return doc;
}

}  // namespace zv::xml::test
