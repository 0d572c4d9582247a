/*
 * Hosts the view control by its class name, records its design-view events and hands it the
 * application before each test; teardown takes the application back before the host goes. Helpers
 * drive the view through QueryStatus and ExecCommand, and reach into the design sheet's web page
 * by running scripts in the application world and spinning events until the answer arrives.
 * openDesign wraps a body in a whole document and waits until Bold stops being disabled, which
 * counts as the sheet being ready.
 */
#include "pageviewfixture.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <Qsci/qsciscintilla.h>

namespace zv::views::test {

namespace {

// runJavaScript answers later through its callback, so waitFor keeps events running until done is
// set; a null view gives an empty QVariant.
QVariant runAndWait(QWebEngineView* v, const QString& script, quint32 world)
{
    if (!v) return {};
    bool done = false;
    QVariant result;
    v->page()->runJavaScript(script, world, [&](const QVariant& r) {
        result = r;
        done = true;
    });
    waitFor([&] { return done; });
    return result;
}

// A string as a script literal.
QString jsString(const QString& s)
{
    // Example: a'b becomes the JSON array ["a'b"]; cutting its first and last bytes leaves "a'b",
    // quoted and escaped as a script string literal.
    QByteArray json = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

}  // namespace

PageViewTest::PageViewTest() : host(std::make_unique<zv::ControlHost>())
{
    host->resize(900, 600);
    host->show();
    EXPECT_TRUE(host->createControl(QStringLiteral("ZVViews.ZVView")));
    view = host->queryControl<IZVView>();
    if (!view) return;
    events.watch(view.get(), uuidof<_IDesignViewEvents>());
    EXPECT_EQ(view->SetApplication(app.get()), S_OK);
}

// The view lets go of the application while the host and its control still exist.
PageViewTest::~PageViewTest()
{
    if (view) view->SetApplication(nullptr);
    view = nullptr;
    host.reset();
}

QsciScintilla* PageViewTest::sheetEditor(const char* sheet) const
{
    auto* control = host->findChild<QWidget*>(QLatin1String(sheet));
    return control ? control->findChild<QsciScintilla*>() : nullptr;
}

LONG PageViewTest::status(LONG command)
{
    // -1 remains only if QueryStatus fails to write, and the failed check marks the test.
    LONG s = -1;
    EXPECT_EQ(view->QueryStatus(command, &s), S_OK);
    return s;
}

HRESULT PageViewTest::exec(LONG command, const Variant& in, Variant* out)
{
    // Callers that want no output still give the view somewhere to write it.
    Variant ignored;
    return view->ExecCommand(command, 0, in, out ? out : &ignored);
}

// Bold is disabled with no page or before the design sheet reports, so any other status counts as
// ready.
bool PageViewTest::designReady() { return status(DECMD_BOLD) != DECMDF_DISABLED; }

ComPtr<IZVPage> PageViewTest::openDesign(const std::string& name, const std::string& body)
{
    ComPtr<IZVPage> page =
        openPage(name, "<html><head><title>" + name + "</title></head><body>" + body + "</body></html>");
    EXPECT_TRUE(waitFor([&] { return designReady(); })) << "the design sheet never reported";
    return page;
}

QWebEngineView* PageViewTest::designView() const
{
    return host->findChild<QWebEngineView*>(QStringLiteral("designSheet"));
}
QWebEngineView* PageViewTest::browseView() const
{
    return host->findChild<QWebEngineView*>(QStringLiteral("browseView"));
}

QVariant PageViewTest::runInDesign(const QString& script)
{
    return runAndWait(designView(), script, QWebEngineScript::ApplicationWorld);
}

void PageViewTest::select(const QString& selector, bool caretOnly)
{
    QVariant ok =
        runInDesign(QStringLiteral("(function () {"
                                   "  const e = document.querySelector(%1);"
                                   "  if (!e) return false;"
                                   "  const r = document.createRange();"
                                   "  r.selectNodeContents(e);"
                                   "  if (%2) r.collapse(true);"
                                   "  const s = getSelection(); s.removeAllRanges(); s.addRange(r);"
                                   "  return true; })()")
                        .arg(jsString(selector), caretOnly ? QStringLiteral("true") : QStringLiteral("false")));
    ASSERT_TRUE(ok.toBool()) << selector.toStdString();
    // The view learns of the selection from the page's report.
    if (!caretOnly) {
        ASSERT_TRUE(waitFor([&] { return status(DECMD_COPY) == DECMDF_ENABLED; }));
    }
}

QString PageViewTest::designText(const QString& selector)
{
    // A missing element yields null, which becomes an empty string.
    return runInDesign(QStringLiteral("(function () { const e = document.querySelector(%1);"
                                      " return e ? e.textContent : null; })()")
                           .arg(jsString(selector)))
        .toString();
}

}  // namespace zv::views::test
