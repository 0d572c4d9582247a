// The tag parser against Python's html.parser on real HTML: the HTML files that
// Debian packages of the build ship under /usr/share/doc, and a fixture of our
// own that is always there.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "charclass.h"
#include "platform/testsupport/testenv.h"
#include "platform/text/text.h"
#include "platform/text/utf.h"
#include "tagparser.h"
#include "taginvariants.h"

// Declared here for posix_spawnp, which hands the test process's own environment on to the child.
extern char** environ;

namespace fs = std::filesystem;
using namespace zv::test;

namespace zv::markup::test {

namespace {

// One start tag as the Python side reports it: the tag's whole text and its attributes in order. A
// missing value means the attribute was written bare.
struct PyTag {
    std::u16string text;
    std::vector<std::pair<std::u16string, std::optional<std::u16string>>> attrs;
};

// Runs a program and answers its standard output; nullopt when it fails.
std::optional<std::string> capture(const std::vector<std::string>& argv)
{
    // The child writes into fds[1] as its standard output, and the parent reads from fds[0].
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the write end becomes descriptor 1 and the read end is closed, so only the
    // parent holds the read end.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its own write end before reading. Otherwise read would never see end of
    // file, since an open writer would remain after the child exits.
    close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buf[65536];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    // When the spawn failed there is no child to wait for, so nothing is reaped.
    if (rc != 0) return std::nullopt;
    int status = 0;
    // The child is reaped only after its output has been drained, so a child that writes more than
    // the pipe holds cannot stay blocked.
    waitpid(pid, &status, 0);
    // A crash or a non-zero exit counts as failure, even when some output was read.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

// Runs the helper script once with every file as an argument and splits its output. Records are
// separated by one control byte and fields by another. Field 0 is the tag text, and name/value
// pairs follow.
std::vector<PyTag> pythonStartTags(const std::vector<fs::path>& files)
{
    std::vector<std::string> argv{"python3", (sourceDir() / "markup/tests/starttags.py").string()};
    for (const auto& f : files) argv.push_back(f.string());
    auto out = capture(argv);
    // EXPECT rather than ASSERT: a missing interpreter fails the test, and the empty list returned
    // here is then stopped by check's ASSERT_FALSE.
    EXPECT_TRUE(out) << "python3 with html.parser is needed";
    std::vector<PyTag> tags;
    if (!out) return tags;
    for (const std::string& record : zv::text::split(*out, '\x1e')) {
        std::vector<std::string> fields = zv::text::split(record, '\x1f');
        // A record with no tag text is skipped.
        if (fields.empty() || fields[0].empty()) continue;
        PyTag t;
        t.text = zv::text::utf8ToUtf16(fields[0]);
        // Fields after the tag text are read in pairs, and an unpaired last field is ignored. For
        // example, five fields give i = 1 and 3, so two attributes.
        for (size_t i = 1; i + 1 < fields.size(); i += 2) {
            std::optional<std::u16string> value;
            // A value field equal to the marker byte stands for a bare attribute and stays
            // nullopt. An empty field stays an empty value.
            if (fields[i + 1] != "\x15") value = zv::text::utf8ToUtf16(fields[i + 1]);
            t.attrs.emplace_back(zv::text::utf8ToUtf16(fields[i]), value);
        }
        tags.push_back(std::move(t));
    }
    return tags;
}

// The HTML of the packages that the build installs, when their documentation is there.
std::vector<fs::path> packageHtml()
{
    std::vector<fs::path> files;
    for (const char* pkg : {"libxslt1-dev", "ninja-build", "ccache", "odbc-postgresql", "zlib1g-dev", "python3"}) {
        fs::path dir = fs::path("/usr/share/doc") / pkg;
        std::error_code ec;
        // A package whose documentation directory is absent is skipped rather than failing the
        // walk.
        if (!fs::is_directory(dir, ec)) continue;
        // The error_code overloads end the walk at the first unreadable entry instead of throwing.
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_regular_file() && it->path().extension() == ".html") files.push_back(it->path());
        }
    }
    // Sorted so that the files, and so the tags, come in the same order on every run.
    std::sort(files.begin(), files.end());
    return files;
}

// The tag's name as written: what follows "<" up to white space, "/" or ">".
std::u16string nameOf(std::u16string_view text)
{
    // Starts after the "<" at index 0. For example, "<br/>" stops at "/" and gives "br".
    size_t end = 1;
    while (end < text.size() && !markup::isSpace(text[end]) && text[end] != u'/' && text[end] != u'>') ++end;
    return std::u16string(text.substr(1, end - 1));
}

bool isOurName(std::u16string_view name)
{
    // Our parser's name rule: a letter first, then only name characters.
    if (name.empty() || !markup::isLetter(name[0])) return false;
    for (char16_t c : name)
        if (!markup::isNameChar(c)) return false;
    return true;
}

// Where the two parsers differ by design: single quotes and character
// references mean nothing to ours, and its names are letters, digits, "_" and "-".
bool comparable(const PyTag& t)
{
    // A "'" or "&" anywhere in the tag's text, not only inside values, puts the tag out of
    // comparison.
    if (t.text.find_first_of(u"'&") != std::u16string::npos) return false;
    for (const auto& [name, value] : t.attrs)
        if (!isOurName(name)) return false;
    return true;
}

using OwnList = markup::test::PlainAttrList;

OwnList parsed(std::u16string_view text, std::u16string_view name) { return OwnList::parsed(text, name); }

// Names are lowered first, so "ID" and "id" count as duplicates.
bool hasDuplicates(const OwnList& l)
{
    std::set<std::u16string> seen;
    for (const auto& item : l.items)
        if (!seen.insert(zv::text::toLower(item.name)).second) return true;
    return false;
}

class HtmlParserOracle : public ::testing::Test {
protected:
    void check(const std::vector<fs::path>& files)
    {
        std::vector<PyTag> tags = pythonStartTags(files);
        // Stops here if the script gave no tags, since the counts below would say nothing.
        ASSERT_FALSE(tags.empty());
        size_t compared = 0;
        std::vector<std::u16string> edited;
        std::vector<std::vector<std::u16string>> editedNames;
        // The new value holds quotes, an "=", text shaped like an attribute, and a ">". If it were
        // not written as one quoted value, Python would read extra attributes or an early end of
        // the tag.
        const std::u16string newValue = u"new \"value\" onclick=\"alert(1)\" x=>";
        for (const PyTag& t : tags) {
            const std::u16string name = nameOf(t.text);
            OwnList ours = parsed(t.text, name);

            // Rebuilding an unedited tag gives back its text; editing it keeps the rest.
            EXPECT_EQ(u8(markup::regenerateTag(t.text, name, ours)), u8(t.text));
            // An empty string means every edit that checkTagInvariants tries on this tag held.
            EXPECT_EQ(markup::test::checkTagInvariants(t.text), "");
            if (!comparable(t)) continue;
            ++compared;
            std::string expected;
            // Both sides are rendered as "name=value" lines, with bare attributes shown as
            // "<bare>". Our names are lowered to match html.parser, which reports attribute names
            // in lower case.
            for (const auto& [n, v] : t.attrs) expected += u8(n) + "=" + (v ? u8(*v) : "<bare>") + "\n";
            std::string got;
            for (const auto& item : ours.items)
                got += u8(zv::text::toLower(item.name)) + "=" +
                       (item.type == markup::kAttrBool ? "<bare>" : u8(item.value.value_or(u""))) + "\n";
            EXPECT_EQ(got, expected) << "tag: " << u8(t.text);

            // An edited value stays one value of the same attribute.
            for (auto& item : ours.items) {
                // Only the first text-valued attribute is edited, only in a tag with no duplicate
                // names, and the loop then breaks.
                if (item.type != markup::kAttrText || hasDuplicates(ours)) continue;
                item.value = newValue;
                // Each tag is closed so that a script or style element does not swallow the next one.
                edited.push_back(markup::regenerateTag(t.text, name, ours) + u"</" + name + u">");
                std::vector<std::u16string> names;
                // The expected names are Python's list for the unedited tag. Editing one value
                // must not add, drop or reorder any attribute.
                for (const auto& [n2, v2] : t.attrs) names.push_back(n2);
                editedNames.push_back(names);
                break;
            }
        }
        // More than half of all tags must pass comparable, so an over-broad filter shows up here.
        EXPECT_GT(compared, tags.size() / 2) << "most tags should be comparable";

        TempDir dir;
        std::u16string html;
        for (const auto& e : edited) html += e + u"\n";
        fs::path file = dir.write("edited.html", u8(html));
        // All edited tags are reparsed from one file. If a tag split in two or vanished, the count
        // would no longer match.
        std::vector<PyTag> reread = pythonStartTags({file});
        ASSERT_EQ(reread.size(), edited.size());
        for (size_t i = 0; i < reread.size(); ++i) {
            std::vector<std::u16string> names;
            bool found = false;
            for (const auto& [n, v] : reread[i].attrs) {
                names.push_back(n);
                // found is set when some attribute reads back exactly equal to newValue.
                found = found || (v && *v == newValue);
            }
            EXPECT_EQ(names, editedNames[i]) << u8(edited[i]);
            EXPECT_TRUE(found) << u8(edited[i]);
        }
    }
};

TEST_F(HtmlParserOracle, OwnFixture) { check({sourceDir() / "markup/tests/fixtures/starttags.html"}); }

TEST_F(HtmlParserOracle, DocumentationOfInstalledPackages)
{
    std::vector<fs::path> files = packageHtml();
    // Skipped rather than failed where the documentation has been removed.
    if (files.empty()) GTEST_SKIP() << "no package documentation installed (/usr/share/doc stripped)";
    check(files);
}

}  // namespace

}  // namespace zv::markup::test
