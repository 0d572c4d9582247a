// What loading must never do: read the network, expand external entities,
// blow up on nested entities, read a DTD from elsewhere, or write to stderr.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "xmltest.h"

namespace fs = std::filesystem;
using namespace zv::xml;
using zv::xml::test::fixture;

namespace {

// A listening socket on loopback that counts the connections made to it.
class Listener {
public:
    // Binds a nonblocking TCP socket to loopback with sin_port left 0 by value-initialisation, so
    // the kernel picks a free port, which getsockname reads back. Any failing step throws.
    Listener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("cannot listen on loopback");
        port_ = ntohs(addr.sin_port);
    }
    ~Listener() { ::close(fd_); }
    int port() const { return port_; }
    // accept on the nonblocking socket returns -1 once nothing is pending, so this counts and
    // closes every connection queued so far. A second call counts only newer ones.
    int connections()
    {
        int n = 0;
        for (int c; (c = ::accept(fd_, nullptr, nullptr)) >= 0; ++n) ::close(c);
        return n;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A null document gives an empty string, so callers can concatenate without checking.
std::string textOf(const std::shared_ptr<Document>& doc) { return doc ? doc->documentElement().text() : std::string(); }

}  // namespace

// Under both validate settings, the entity's secret text must appear nowhere. For a successful
// load that means the saved text and the element text; for a failed load, the reason and srcText.
// A successful load leaves the reference empty, giving "before  after" with both spaces kept.
TEST(XmlSafety, ExternalEntitiesAreNeverExpanded)
{
    for (bool validate : {false, true}) {
        LoadOptions options;
        options.validate = validate;
        ParseError error;
        auto doc = Document::load(fixture("external-entity/page.xml"), options, &error);
        std::string all = doc ? doc->toString() + textOf(doc) : error.reason + error.srcText;
        EXPECT_EQ(all.find("TOP-SECRET"), std::string::npos) << "validate=" << validate;
        if (doc) {
            EXPECT_EQ(textOf(doc), "before  after");
        }
    }
}

// Nested entity expansion must fail as a Syntax error with a reason.
TEST(XmlSafety, NestedEntityExpansionIsRefused)
{
    ParseError error;
    EXPECT_FALSE(Document::load(fixture("billion-laughs.xml"), {}, &error));
    EXPECT_EQ(error.kind, ParseError::Kind::Syntax);
    EXPECT_FALSE(error.reason.empty());
}

// A small internal entity still expands, so only runaway expansion is refused.
TEST(XmlSafety, InternalEntitiesOfModestSizeStillWork)
{
    ParseError error;
    auto doc = Document::parse("<!DOCTYPE a [<!ENTITY who \"world\">]><a>hello &who;</a>", {}, &error);
    ASSERT_TRUE(doc) << error.reason;
    EXPECT_EQ(textOf(doc), "hello world");
}

// Both the DTD and the external entity point at the loopback listener. Unvalidated, the DTD
// document loads; validated, it fails for want of the DTD. The entity document's result is not
// checked.
TEST(XmlSafety, NothingIsFetchedFromTheNetwork)
{
    Listener server;
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/x";
    zv::test::TempDir dir;
    fs::path withDtd = dir.write("dtd.xml", "<!DOCTYPE a SYSTEM \"" + url + ".dtd\"><a/>");
    fs::path withEntity = dir.write("entity.xml", "<!DOCTYPE a [<!ENTITY e SYSTEM \"" + url + ".ent\">]><a>&e;</a>");
    for (bool validate : {false, true}) {
        LoadOptions options;
        options.validate = validate;
        ParseError error;
        auto dtdDoc = Document::load(withDtd, options, &error);
        EXPECT_EQ(bool(dtdDoc), !validate) << error.reason;  // validating needs the DTD it cannot have
        Document::load(withEntity, options, &error);
    }
    // Counted once after all four loads, so any connection attempt by any of them shows here.
    EXPECT_EQ(server.connections(), 0);
}

// One validation case: a fixture path, the validate option to use and whether a document is
// expected.
struct ValidationCase {
    const char* name;
    const char* file;
    bool validate;
    bool loads;
};

class XmlValidation : public ::testing::TestWithParam<ValidationCase> {};

// The dtd-elsewhere fixture loads unvalidated but fails validated. A document without a DOCTYPE
// passes validation. Each expected failure must give a reason and a positive line.
TEST_P(XmlValidation, OnlyWhenAskedAndOnlyWithTheDtdBesideTheDocument)
{
    const ValidationCase& c = GetParam();
    LoadOptions options;
    options.validate = c.validate;
    ParseError error;
    auto doc = Document::load(fixture(c.file), options, &error);
    EXPECT_EQ(bool(doc), c.loads) << error.reason;
    if (!c.loads) {
        EXPECT_FALSE(error.reason.empty());
        EXPECT_GT(error.line, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlValidation,
    ::testing::Values(ValidationCase{"ValidDocument", "valid-dtd/page.xml", true, true},
                      ValidationCase{"InvalidNotValidated", "invalid-dtd/page.xml", false, true},
                      ValidationCase{"InvalidValidated", "invalid-dtd/page.xml", true, false},
                      ValidationCase{"DtdElsewhereNotValidated", "dtd-elsewhere/page.xml", false, true},
                      ValidationCase{"DtdElsewhereValidated", "dtd-elsewhere/page.xml", true, false},
                      ValidationCase{"NoDoctypeValidated", "definition.xml", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlSafety, AnInvalidDocumentSaysWhereAndWhy)
{
    LoadOptions options;
    options.validate = true;
    ParseError error;
    EXPECT_FALSE(Document::load(fixture("invalid-dtd/page.xml"), options, &error));
    EXPECT_EQ(error.kind, ParseError::Kind::Validity);
    EXPECT_EQ(error.line, 5);
    EXPECT_NE(error.reason.find("stray"), std::string::npos) << error.reason;
}

// The DOCTYPE names PAGE.Dtd while the file on disk is page.dtd, and the lookup must still find
// it. The EMPTY declaration then rejects a page holding text as a Validity error.
TEST(XmlSafety, TheDtdBesideTheDocumentIsFoundWhateverItsCase)
{
    zv::test::TempDir dir;
    dir.write("page.dtd", "<!ELEMENT page EMPTY>");
    fs::path doc = dir.write("page.xml", "<!DOCTYPE page SYSTEM \"PAGE.Dtd\"><page/>");
    LoadOptions options;
    options.validate = true;
    ParseError error;
    EXPECT_TRUE(Document::load(doc, options, &error)) << error.reason;
    fs::path wrong = dir.write("wrong.xml", "<!DOCTYPE page SYSTEM \"PAGE.Dtd\"><page>text</page>");
    EXPECT_FALSE(Document::load(wrong, options, &error));
    EXPECT_EQ(error.kind, ParseError::Kind::Validity);
}

// Only a validating load adds the DTD's default kind="plain"; without validation the attribute
// stays absent.
TEST(XmlSafety, ValidationAppliesTheDtdDefaults)
{
    LoadOptions options;
    options.validate = true;
    auto doc = Document::load(fixture("valid-dtd/page.xml"), options);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->documentElement().attribute("kind"), "plain");
    EXPECT_EQ(Document::load(fixture("valid-dtd/page.xml"))->documentElement().attribute("kind"), std::nullopt);
}

// Points descriptor 2 at a temporary file while running loads, XPath and XSLT calls that each fail
// or report. It then restores the descriptor and expects the file to be empty. stderr is flushed
// before each swap, so buffered output lands on the right side of it.
TEST(XmlSafety, ReportsNeverReachStandardError)
{
    zv::test::TempDir dir;
    fs::path log = dir / "stderr.txt";
    fflush(stderr);
    int saved = ::dup(2);
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    ::close(fd);

    LoadOptions validate;
    validate.validate = true;
    Document::parse("<a><b></a>");
    Document::parse("<!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/hostname\">]><a>&e;</a>", validate);
    Document::load(fixture("billion-laughs.xml"));
    Document::load(fixture("invalid-dtd/page.xml"), validate);
    Document::load(fixture("dtd-elsewhere/page.xml"), validate);
    auto doc = Document::parse("<a xmlns:p='u'><p:b/><q:c/></a>");
    try {
        doc->node().select("//[");
    } catch (const Error&) {}
    try {
        doc->node().select("undefined:x");
    } catch (const Error&) {}
    auto style = Document::parse(
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:template match='/'><xsl:value-of select='document(\"/etc/hostname\")'/>"
        "<xsl:message terminate='yes'>stop</xsl:message></xsl:template></xsl:stylesheet>");
    try {
        // This stylesheet reads a file through document() and also stops with a terminating
        // message.
        doc->node().transform(style->node());
    } catch (const Error&) {}

    fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    EXPECT_EQ(zv::test::readFile(log), "");
}
