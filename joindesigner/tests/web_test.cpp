// The control in a real page: an OBJECT element with its classid, filled and
// read by the page's script, its errors seen by script with their
// descriptions, and its requests answered by the page's handlers.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWebEngineView>
#include <functional>

#include "platform/scriptbridge/webtransport.h"
#include "platform/testsupport/registration.h"
#include "platform/testsupport/testenv.h"

namespace zv::joindesigner::test {

namespace {

bool waitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(30000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QVariant runInPage(QWebEnginePage* page, const QString& script)
{
    bool done = false;
    QVariant result;
    page->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    EXPECT_TRUE(waitFor([&] { return done; })) << script.toStdString();
    return result;
}

TEST(JoinDesignerPage, APageFillsReadsAndAnswersTheControl)
{
    zv::test::PrivateHives hives;
    ASSERT_TRUE(zv::test::registerModule(JD_MODULE));

    QWebEngineView view;
    auto* page = new zv::WebScriptPage(zv::WebScriptPage::profileForLevel(0), &view);
    const QString pages = QString::fromStdString((zv::test::sourceDir() / "joindesigner/tests/components").string());
    page->setTrustedFolder(pages);
    view.setPage(page);
    view.resize(800, 600);
    view.show();
    page->load(QUrl::fromLocalFile(pages + QStringLiteral("/Dialogs/Test/joindesigner.html")));
    ASSERT_TRUE(waitFor([&] { return page->controls().size() == 1; }));
    QWidget* control = page->controls().front();

    const QJsonObject out =
        QJsonDocument::fromJson(runInPage(page, QStringLiteral("fill()")).toString().toUtf8()).object();
    EXPECT_EQ(out.value("tables").toInt(), 2);
    EXPECT_EQ(out.value("links").toInt(), 1);
    EXPECT_EQ(out.value("leftField").toString(), QStringLiteral("customer_id"));
    EXPECT_EQ(out.value("rightField").toString(), QStringLiteral("ID"));
    EXPECT_TRUE(out.value("sameTable").toBool());
    EXPECT_TRUE(out.value("checked").toBool());
    EXPECT_EQ(out.value("indexError").toString(), QStringLiteral("Invalid index"));
    EXPECT_EQ(out.value("fieldError").toString(), QStringLiteral("Invalid field name"));
    EXPECT_EQ(out.value("tableError").toString(), QStringLiteral("Invalid table name"));
    EXPECT_TRUE(out.value("modified").toBool());
    EXPECT_FALSE(out.value("cleared").toBool());

    // The user asks for a table: the page's handler adds one.
    QAction* addTable = control->findChild<QAction*>(QStringLiteral("addTable"));
    ASSERT_NE(addTable, nullptr);
    addTable->trigger();
    EXPECT_TRUE(waitFor([&] { return runInPage(page, QStringLiteral("designer.GetTablesCount()")).toInt() == 3; }));

    // The user ticks the second field of orders: the handler hears the table and the row.
    const QList<QAbstractScrollArea*> lists = control->findChildren<QAbstractScrollArea*>(QStringLiteral("fieldList"));
    ASSERT_EQ(lists.size(), 3);
    QTest::mouseClick(lists.front()->viewport(), Qt::LeftButton, {}, QPoint(8, 16 + 8));
    EXPECT_TRUE(waitFor([&] {
        return runInPage(page, QStringLiteral("window.heard.join('|')")).toString() ==
               QStringLiteral("new table|checked orders 1 true");
    }));
}

}  // namespace

}  // namespace zv::joindesigner::test
