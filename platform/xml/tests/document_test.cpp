// Loading, parse errors and saving of documents.

#include <sys/stat.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/testsupport/idlepipe.h"
#include "xmltest.h"

namespace fs = std::filesystem;
using namespace zv::xml;
using zv::xml::test::fixture;
using zv::xml::test::parsed;

// Loads a fixture from disk and reads its root. A missing attribute gives nullopt rather than an
// empty string. The url is compared with the lexically normalised path. The root's document() must
// equal the shared pointer that load returned.
TEST(XmlDocument, LoadsAFileAndReadsItsRoot)
{
    ParseError error;
    auto doc = Document::load(fixture("definition.xml"), {}, &error);
    // ASSERT ends the test here on failure, because every later line dereferences doc.
    ASSERT_TRUE(doc) << error.reason;
    EXPECT_FALSE(error.failed());
    Node root = doc->documentElement();
    EXPECT_EQ(root.name(), "Component");
    EXPECT_EQ(root.attribute("caption"), "Data grid");
    EXPECT_EQ(root.attribute("missing"), std::nullopt);
    EXPECT_EQ(doc->url(), fixture("definition.xml").lexically_normal().string());
    EXPECT_EQ(root.document(), doc);
}

// One malformed input for the parameterised parse-error test. name labels the generated test and
// text is what gets parsed. line is the expected 1-based error line and srcText the expected text
// of that line.
struct BrokenText {
    const char* name;
    const char* text;
    int line;
    const char* srcText;
};

class XmlParseErrors : public ::testing::TestWithParam<BrokenText> {};

// Each failed parse must report a Syntax error with a non-zero code, the expected line and a
// positive column. It must also give a one-line reason, the offending source line and an empty
// url, since text parsed from a string has no file.
TEST_P(XmlParseErrors, KeepLineReasonAndSourceText)
{
    const BrokenText& c = GetParam();
    ParseError error;
    EXPECT_FALSE(Document::parse(c.text, {}, &error));
    EXPECT_EQ(error.kind, ParseError::Kind::Syntax);
    EXPECT_NE(error.code, 0);
    EXPECT_EQ(error.line, c.line);
    EXPECT_GT(error.column, 0);
    EXPECT_FALSE(error.reason.empty());
    EXPECT_EQ(error.reason.find('\n'), std::string::npos);
    EXPECT_EQ(error.srcText, c.srcText);
    EXPECT_TRUE(error.url.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlParseErrors,
                         ::testing::Values(BrokenText{"MismatchedEndTag", "<a>\n<b>\n</a>", 3, "</a>"},
                                           BrokenText{"UnquotedAttribute", "<a>\n  <b x=1/>\n</a>", 2, "  <b x=1/>"},
                                           BrokenText{"TwoRoots", "<a/>\r\n<b/>", 2, "<b/>"},
                                           BrokenText{"UndeclaredEntity", "<a>&nbsp;</a>", 1, "<a>&nbsp;</a>"},
                                           BrokenText{"Empty", "", 1, ""},
                                           BrokenText{"InvalidUtf8", "<a>\xC3\x28</a>", 1, "<a>\xEF\xBF\xBD(</a>"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XmlDocument, ParseErrorOfAFileNamesTheFile)
{
    ParseError error;
    EXPECT_FALSE(Document::load(fixture("unclosed-element.xml"), {}, &error));
    EXPECT_EQ(error.kind, ParseError::Kind::Syntax);
    EXPECT_EQ(error.line, 4);
    EXPECT_EQ(error.srcText, "</root>");
    EXPECT_EQ(error.url, fixture("unclosed-element.xml").lexically_normal().string());
}

// File-system failures are Io errors whose code is the errno. A missing file and a file under a
// missing folder give ENOENT, and the temporary folder itself gives EISDIR. In each case the
// reason must contain the last component of the path.
TEST(XmlDocument, UnreadableFilesAreIoErrors)
{
    zv::test::TempDir dir;
    struct Case {
        fs::path path;
        int code;
    } cases[] = {{dir / "missing.xml", ENOENT}, {dir.path(), EISDIR}, {dir / "no-folder/x.xml", ENOENT}};
    // A fresh ParseError per case keeps fields from one case out of the next.
    for (const Case& c : cases) {
        ParseError error;
        EXPECT_FALSE(Document::load(c.path, {}, &error)) << c.path;
        EXPECT_EQ(error.kind, ParseError::Kind::Io) << c.path;
        EXPECT_EQ(error.code, c.code) << c.path;
        EXPECT_NE(error.reason.find(c.path.filename().string()), std::string::npos) << error.reason;
    }
}

// Loading the pipe named like a document must fail at once as an Io error saying it is not a
// regular file. A validating load of page.xml, whose DOCTYPE names the page.dtd pipe, must also
// fail, and neither pipe may be left with a blocked reader.
TEST(XmlDocument, PipesAreRefusedWithoutWaiting)
{
    // A pipe named like a document, and one named like the DTD of a document.
    zv::test::TempDir dir;
    zv::test::IdlePipe document(dir / "pipe.xml");
    zv::test::IdlePipe dtd(dir / "page.dtd");
    fs::path page = dir.write("page.xml", "<!DOCTYPE page SYSTEM \"page.dtd\"><page/>");
    ParseError error;
    EXPECT_FALSE(Document::load(document.path(), {}, &error));
    EXPECT_EQ(error.kind, ParseError::Kind::Io);
    EXPECT_NE(error.reason.find("not a regular file"), std::string::npos) << error.reason;
    LoadOptions validating;
    validating.validate = true;
    // With validate set, the DTD named beside the document is looked up, so this load would reach
    // the page.dtd pipe.
    EXPECT_FALSE(Document::load(page, validating, &error));
    EXPECT_FALSE(document.readerBlocked());
    EXPECT_FALSE(dtd.readerBlocked());
}

// maxBytes caps the input. The text is 3 + 100 + 4 = 107 bytes, over the 64-byte limit, so both
// parse and load must report TooLarge rather than any parse result.
TEST(XmlDocument, InputOverTheLimitIsRefusedBeforeParsing)
{
    LoadOptions small;
    small.maxBytes = 64;
    std::string text = "<a>" + std::string(100, 'x') + "</a>";
    ParseError error;
    EXPECT_FALSE(Document::parse(text, small, &error));
    EXPECT_EQ(error.kind, ParseError::Kind::TooLarge);

    zv::test::TempDir dir;
    EXPECT_FALSE(Document::load(dir.write("big.xml", text), small, &error));
    EXPECT_EQ(error.kind, ParseError::Kind::TooLarge);
    // The same file loads with default options, so the earlier refusal came from the limit alone.
    EXPECT_TRUE(Document::load(dir / "big.xml", {}, &error)) << error.reason;
}

// Builds at least 30u << 20 = 31457280 bytes of repeated 29-byte items, about 1.08 million of
// them. It checks that the whole text parses under default options, up to the trailing <last/>.
TEST(XmlDocument, ALargeDocumentLoads)
{
    std::string text = "<r>";
    // Reserving up front avoids repeated reallocation during about a million appends.
    text.reserve(30u << 20);
    while (text.size() < (30u << 20)) text += "<item n=\"1\">some text</item>\n";
    text += "<last/></r>";
    ParseError error;
    auto doc = Document::parse(text, {}, &error);
    ASSERT_TRUE(doc) << error.reason;
    EXPECT_EQ(doc->documentElement().lastChild().name(), "last");
}

// By default, whitespace-only text between elements is dropped. <a> keeps only <b/> and <c>, and
// <c>'s first child is its CDATA section. With preserveWhitespace the three blank runs stay too,
// giving 5 children with text first.
TEST(XmlDocument, BlankTextBetweenElementsGoesUnlessPreserved)
{
    const char* text = "<a>\n  <b/>\n  <c>\n    <![CDATA[data]]>\n  </c>\n</a>";
    auto dropped = parsed(text);
    Node a = dropped->documentElement();
    ASSERT_EQ(a.children().size(), 2u);
    EXPECT_EQ(a.firstChild().name(), "b");
    EXPECT_EQ(a.lastChild().firstChild().type(), NodeType::CData);

    LoadOptions keep;
    keep.preserveWhitespace = true;
    auto kept = parsed(text, keep);
    EXPECT_EQ(kept->documentElement().children().size(), 5u);
    EXPECT_EQ(kept->documentElement().firstChild().type(), NodeType::Text);
    EXPECT_TRUE(kept->preservesWhitespace());
}

// A string is taken as already decoded, so the ISO-8859-1 declaration is ignored and the bytes
// come back unchanged.
TEST(XmlDocument, TextIsAlreadyDecoded)
{
    // A declared encoding does not apply to text handed over as a string.
    auto doc = parsed("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9t\xC3\xA9</a>");
    EXPECT_EQ(doc->documentElement().text(), "\xC3\xA9t\xC3\xA9");
}

// A file is decoded by its declared encoding, so its single-byte text comes back converted to
// UTF-8.
TEST(XmlDocument, FilesAreDecodedAsDeclared)
{
    zv::test::TempDir dir;
    auto doc =
        Document::load(dir.write("latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9t\xE9</a>"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->documentElement().text(), "\xC3\xA9t\xC3\xA9");
}

// save writes a UTF-8 declaration line followed by the tree, and the file must load back to the
// same root xml.
TEST(XmlDocument, SavesWholeOrNotAtAll)
{
    zv::test::TempDir dir;
    auto doc = parsed("<a x=\"1\"><b>\xC3\xA9</b></a>");
    fs::path file = dir / "out.xml";
    doc->save(file);
    std::string content = zv::test::readFile(file);
    EXPECT_TRUE(content.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) << content;
    EXPECT_NE(content.find("<b>\xC3\xA9</b>"), std::string::npos) << content;
    auto back = Document::load(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->documentElement().xml(), doc->documentElement().xml());

    // Saving over a file keeps its mode and leaves no temporary file behind.
    ::chmod(file.c_str(), 0640);
    // The second save over the existing file must keep the 0640 mode set just above. It must also
    // leave only out.xml in the folder.
    doc->documentElement().setAttribute("x", "2");
    doc->save(file);
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Document::load(file)->documentElement().attribute("x"), "2");
    size_t files = 0;
    for (auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);

    // A folder that does not exist: an error, and nothing created.
    EXPECT_THROW(doc->save(dir / "none/out.xml"), Error);
    // After the throw the missing folder must still not exist, so save creates no parent folders.
    EXPECT_FALSE(fs::exists(dir / "none"));
}

// When whitespace was dropped at load, toString reindents with two spaces instead of the source
// tab. When whitespace was preserved, the original "\n\t" text is written back and no indentation
// is added.
TEST(XmlDocument, SavedTextIsIndentedUnlessWhitespaceIsPreserved)
{
    auto doc = parsed("<a>\n\t<b/>\n</a>");
    EXPECT_EQ(doc->toString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n  <b/>\n</a>\n");
    LoadOptions keep;
    keep.preserveWhitespace = true;
    EXPECT_EQ(parsed("<a>\n\t<b/>\n</a>", keep)->toString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n\t<b/>\n</a>\n");
}

// The only shared_ptr to the document goes out of scope at the closing brace. Reading b's text and
// parent afterwards therefore needs the Node handle itself to keep the document alive.
TEST(XmlDocument, NodesKeepTheirDocumentAlive)
{
    Node b;
    {
        auto doc = parsed("<a><b>kept</b></a>");
        b = doc->documentElement().firstChild();
    }
    EXPECT_EQ(b.text(), "kept");
    EXPECT_EQ(b.parent().name(), "a");
}

TEST(XmlDocument, ParallelParsesKeepTheirOwnErrors)
{
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 200; ++i) {
                // Each thread breaks its text on a line of its own.
                std::string text = "<a>" + std::string(size_t(t), '\n') + "<b></a>";
                ParseError error;
                // A successful parse of the broken text also counts as wrong.
                if (Document::parse(text, {}, &error) || error.line != t + 1) ++wrong;
                if (!Document::parse("<ok/>")) ++wrong;
            }
        });
    }
    // All threads are joined before wrong is read, so every increment has happened.
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}
