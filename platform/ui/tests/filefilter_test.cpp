#include <gtest/gtest.h>

#include "platform/ui/filefilter.h"

using namespace zv::ui;

TEST(FileFilter, Parse)
{
    struct Case {
        const char* filter;
        std::vector<FileFilter> expected;
    } cases[] = {
        {"", {}},
        {"Text (*.txt)|*.txt|", {{"Text (*.txt)", {"*.txt"}}}},
        {"Text (*.txt)|*.txt", {{"Text (*.txt)", {"*.txt"}}}},
        {"Pages|*.htm; *.html;;*.asp|All files (*.*)|*.*|",
         {{"Pages", {"*.htm", "*.html", "*.asp"}}, {"All files (*.*)", {"*"}}}},
        // A description without patterns is dropped, and so is a pair with none.
        {"Text|*.txt|Lonely", {{"Text", {"*.txt"}}}},
        {"Empty||Text|*.txt|", {{"Text", {"*.txt"}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseFileFilter(c.filter), c.expected) << c.filter;
}

TEST(FileFilter, NameFilter)
{
    struct Case {
        FileFilter filter;
        const char* expected;
    } cases[] = {
        {{"Text (*.txt)", {"*.txt"}}, "Text (*.txt)"},
        {{"Text", {"*.txt"}}, "Text (*.txt)"},
        {{"Pages", {"*.htm", "*.html"}}, "Pages (*.htm *.html)"},
        // The description's own pattern list would be read as the patterns: ours replace it.
        {{"All files (*.*)", {"*"}}, "All files (*)"},
        {{"Pictures (*.gif, *.jpg)", {"*.gif", "*.jpg"}}, "Pictures (*.gif *.jpg)"},
        // Parentheses that are not patterns stay in the description.
        {{"Backup (old)", {"*.bak"}}, "Backup (old) (*.bak)"},
        {{"", {"*.txt", "*.log"}}, "*.txt *.log"},
    };
    for (const Case& c : cases) EXPECT_EQ(nameFilterOf(c.filter), c.expected) << c.filter.description;
}
