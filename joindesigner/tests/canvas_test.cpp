// The canvas with windows: where links run, what a press on them hits, how
// the canvas scrolls, and dragging a field onto another table's field.

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <memory>

#include "canvaswidget.h"
#include "fieldlist.h"
#include "fixture.h"
#include "geometry.h"
#include "linkpaint.h"
#include "tablewindow.h"

namespace zv::joindesigner::test {

using namespace zv::joindesigner;

namespace {

struct GeometryCase {
    const char* what;
    Box left, leftRow, right, rightRow;
    LinkPath expected;
};

TEST(LinkGeometry, RunsBetweenTheFacingEdges)
{
    // clang-format off
    const GeometryCase cases[] = {
        {"side by side", {10, 10, 110, 110}, {0, 40, 0, 56}, {200, 10, 300, 110}, {0, 60, 0, 76},
         {{110, 48}, {120, 48}, {189, 68}, {199, 68}, 114, 195}},
        {"right table to the left", {200, 10, 300, 110}, {0, 40, 0, 56}, {10, 10, 110, 110}, {0, 60, 0, 76},
         {{199, 48}, {189, 48}, {120, 68}, {110, 68}, 195, 114}},
        {"rows scrolled out of view attach near the edges", {10, 10, 110, 110}, {0, 200, 0, 216},
         {200, 10, 300, 110}, {0, -40, 0, -24}, {{110, 105}, {120, 105}, {189, 15}, {199, 15}, 114, 195}},
    };
    // clang-format on
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(linkPath(c.left, c.leftRow, c.right, c.rightRow), c.expected);
    }
}

bool black(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 0); }

TEST(LinkPainting, EndMarksFollowTheType)
{
    const LinkPath path = linkPath({10, 10, 110, 110}, {0, 40, 0, 56}, {200, 10, 300, 110}, {0, 60, 0, 76});
    // Off the line: inside an arrow at the right end (aR + 1, yR - 2) and at the left end (aL - 1, yL - 2).
    struct Case {
        int type;
        bool arrowRight, arrowLeft;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {7, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QImage image(320, 140, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            paintLink(p, path, c.type, LinkStroke::Normal);
        }
        EXPECT_EQ(black(image, path.arrowRight + 1, path.e.y() - 2), c.arrowRight);
        EXPECT_EQ(black(image, path.arrowLeft - 1, path.s.y() - 2), c.arrowLeft);
        // A square sits on an end without an arrow (type 0 on both, none for unknown types).
        EXPECT_EQ(black(image, path.s.x() + 1, path.s.y() - 2), c.type == 0 || c.type == 1);
    }
}

TEST(LinkPainting, APressHitsWithinTheWideStroke)
{
    const LinkPath path = linkPath({10, 10, 110, 110}, {0, 40, 0, 56}, {200, 10, 300, 110}, {0, 60, 0, 76});
    const QSize client(320, 140);
    struct Case {
        QPoint at;
        bool hit;
    } cases[] = {
        {{115, 48}, true},  {{115, 49}, true}, {{115, 46}, true},  {{115, 51}, false},
        {{115, 44}, false}, {{150, 58}, true}, {{150, 20}, false}, {{500, 48}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::make_pair(c.at.x(), c.at.y())));
        EXPECT_EQ(linkHit(client, path, 0, c.at), c.hit);
    }
}

// The control in a window of its own, with tables the tests place.
class Canvas : public Designer {
protected:
    void SetUp() override
    {
        Designer::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(800, 600);
        void* widget = nullptr;
        ASSERT_EQ(ctrl->CreateControlWindow(zv::control::handleOf(host.get()), &widget), S_OK);
        control = zv::control::widgetOf(widget);
        control->setGeometry(0, 0, 800, 600);
        host->show();
        view = host->findChild<CanvasWidget*>();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        FieldList::setDragRunner({});
        ctrl->DestroyControlWindow();
        host.reset();
        Designer::TearDown();
    }

    FieldList* listOf(int table) { return view->windowOf(ctrl->canvas().table(table))->list(); }
    QPoint rowText(FieldList* list, int row) { return list->rowRect(row).center() + QPoint(20, 0); }

    // Presses on a row's text and moves far enough to start a drag; answers what the drag carried.
    std::unique_ptr<QMimeData> dragFrom(FieldList* list, int row)
    {
        std::unique_ptr<QMimeData> carried;
        FieldList::setDragRunner([&](FieldList*, QMimeData* data) { carried.reset(data); });
        const QPoint at = rowText(list, row);
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(30, 0)), list->viewport()->mapToGlobal(QPointF(at)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at + QPoint(30, 0));
        return carried;
    }

    // Drags data over a row of list and drops it there; answers whether the list took the drop.
    bool dropOn(FieldList* list, int row, const QMimeData* data)
    {
        const QPoint at = list->rowRect(row).center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        if (!enter.isAccepted()) return false;
        QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &drop);
        return drop.isAccepted();
    }

    std::unique_ptr<QWidget> host;
    QWidget* control = nullptr;
    CanvasWidget* view = nullptr;
};

TEST_F(Canvas, ADroppedFieldAsksTheHostWhoseAnswerDrawsTheLink)
{
    ComPtr<IDispatch> orders = addTable("orders", {"*id", "customer_id"}, 10, 10, 140, 120);
    ComPtr<IDispatch> customers = addTable("customers", {"*id", "name"}, 300, 40, 140, 120);
    // The host answers as a page would: it makes the link it was asked for, with its own type.
    onEvent = [&](DISPID id, std::vector<Variant>& args) {
        if (id == zv::joindesigner::dispid::OnQueryNewLink)
            addLink(args[0].pdispVal(), Bstr(args[1].toString()).toUtf8(), args[2].pdispVal(),
                    Bstr(args[3].toString()).toUtf8(), 1);
    };
    std::unique_ptr<QMimeData> data = dragFrom(listOf(0), 1);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(QString::fromLatin1(FieldList::kDragFormat)));
    EXPECT_TRUE(dropOn(listOf(1), 0, data.get()));
    ASSERT_EQ(count(u"GetLinksCount"), 1);
    ComPtr<IDispatch> link(zv::disp::call(jd(), u"GetLink", {Variant(int32_t(0))}).pdispVal());
    EXPECT_EQ(Bstr(zv::disp::get(link.get(), u"LeftField").toString()).toUtf8(), "customer_id");
    EXPECT_EQ(Bstr(zv::disp::get(link.get(), u"RightField").toString()).toUtf8(), "id");
    ASSERT_EQ(fired.back().id, zv::joindesigner::dispid::OnQueryNewLink);
    EXPECT_EQ(fired.back().args[4].toInt(-1), 0);

    // The link now runs from the right edge of orders into customers: a press on it selects it.
    LinkPath path;
    ASSERT_TRUE(view->pathOf(0, &path));
    EXPECT_EQ(path.s.x(), 150);
    EXPECT_EQ(path.e.x(), 299);
    QTest::mouseClick(view->area(), Qt::LeftButton, {}, path.b1 + QPoint(-3, 1));
    EXPECT_EQ(ctrl->canvas().selectedLink(), 0);
    EXPECT_TRUE(control->findChild<QAction*>(QStringLiteral("delete"))->isEnabled());
    QTest::mouseClick(view->area(), Qt::LeftButton, {}, QPoint(200, 400));
    EXPECT_EQ(ctrl->canvas().selectedLink(), -1);
    EXPECT_FALSE(control->findChild<QAction*>(QStringLiteral("delete"))->isEnabled());
}

TEST_F(Canvas, DropsThatNameNoOtherFieldDoNothing)
{
    addTable("a", {"id", "name"}, 10, 10, 140, 120);
    addTable("empty", {}, 300, 10, 140, 120);
    addTable("b", {"a_id"}, 10, 300, 140, 120);
    std::unique_ptr<QMimeData> data = dragFrom(listOf(0), 0);
    ASSERT_TRUE(data);
    fired.clear();
    EXPECT_FALSE(dropOn(listOf(0), 1, data.get()));  // the same table
    dropOn(listOf(1), 0, data.get());                // no row to drop on
    QMimeData stale;
    stale.setData(QString::fromLatin1(FieldList::kDragFormat), "987654321");
    EXPECT_FALSE(dropOn(listOf(2), 0, &stale));
    QMimeData foreign;
    foreign.setText(QStringLiteral("id"));
    EXPECT_FALSE(dropOn(listOf(2), 0, &foreign));
    EXPECT_TRUE(fired.empty());
}

TEST_F(Canvas, ACheckBoxPressTogglesTheFieldAndStartsNoDrag)
{
    ComPtr<IDispatch> t = addTable("a", {"id", "name"}, 10, 10, 140, 120);
    setModified(false);
    FieldList* list = listOf(0);
    bool dragged = false;
    FieldList::setDragRunner([&](FieldList*, QMimeData* data) {
        dragged = true;
        delete data;
    });
    const QPoint box = list->checkRect(1).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, box);
    QMouseEvent move(QEvent::MouseMove, QPointF(box + QPoint(30, 0)), list->viewport()->mapToGlobal(QPointF(box)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, box);
    EXPECT_FALSE(dragged);
    ASSERT_FALSE(fired.empty());
    EXPECT_EQ(fired.back().id, zv::joindesigner::dispid::OnCheckStateChanged);
    EXPECT_EQ(fired.back().args[1].toInt(-1), 1);
    EXPECT_TRUE(modified());
    EXPECT_NE(zv::disp::get(zv::disp::get(t.get(), u"fields").pdispVal(), u"checked", {Variant(int32_t(1))}).boolVal(),
              VARIANT_FALSE);
    EXPECT_EQ(ctrl->canvas().selectedTable(), 0);
}

TEST_F(Canvas, PositionsStayInCanvasCoordinatesWhileScrolled)
{
    ComPtr<IDispatch> t = addTable("a", {"id"}, 40, 60, 140, 120);
    view->verticalBar()->setValue(50);
    zv::disp::put(t.get(), u"y", Variant(int32_t(300)));
    EXPECT_EQ(zv::disp::get(t.get(), u"y").toInt(), 300);
    EXPECT_EQ(zv::disp::get(t.get(), u"x").toInt(), 40);
    EXPECT_EQ(view->windowOf(ctrl->canvas().table(0))->geometry().topLeft(), QPoint(40, 250));
    // AddTable places in client coordinates.
    ComPtr<IDispatch> u = addTable("b", {"id"}, 10, 10, 50, 50);
    EXPECT_EQ(zv::disp::get(u.get(), u"y").toInt(), 60);
    EXPECT_EQ(view->verticalBar()->maximum(), kScrollMax);
}

TEST_F(Canvas, DoubleClicksAskForProperties)
{
    ComPtr<IDispatch> a = addTable("a", {"id", "name"}, 10, 10, 140, 120);
    ComPtr<IDispatch> b = addTable("b", {"a_id"}, 300, 10, 140, 120);
    addLink(a.get(), "id", b.get(), "a_id");
    TableWindow* window = view->windowOf(ctrl->canvas().table(0));
    LinkPath path;
    ASSERT_TRUE(view->pathOf(0, &path));
    using namespace zv::joindesigner::dispid;
    struct Case {
        const char* what;
        QWidget* target;
        QPoint at;
        DISPID expected;
        int index;  // the event's number argument, -1 when it has none
    } cases[] = {
        {"a link", view->area(), path.b1 + QPoint(-3, 0), OnQueryLinkProperties, 0},
        {"a caption", window, window->captionRect().center(), OnQueryTableProperties, -1},
        {"a field", listOf(0)->viewport(), rowText(listOf(0), 1), OnQueryAliasProperties, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fired.clear();
        QTest::mouseClick(c.target, Qt::LeftButton, {}, c.at);
        QTest::mouseDClick(c.target, Qt::LeftButton, {}, c.at);
        ASSERT_FALSE(fired.empty());
        EXPECT_EQ(fired.back().id, c.expected);
        if (c.index >= 0) {
            EXPECT_EQ(fired.back().args.back().toInt(-1), c.index);
        }
    }
}

TEST_F(Canvas, ARightClickOpensOneMenu)
{
    addTable("a", {"id"}, 10, 10, 140, 120);
    TableWindow* window = view->windowOf(ctrl->canvas().table(0));
    QStringList seen;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            const QList<QAction*> actions = popup->actions();
            seen << (actions.isEmpty() ? QString() : actions.back()->text());
            popup->close();
        }
    });
    closer.start(5);
    struct Case {
        const char* what;
        QWidget* target;
        QPoint at;
        const char* lastItem;
    } cases[] = {
        {"the caption", window, window->captionRect().center(), "Unselect all"},
        {"the field list", listOf(0)->viewport(), rowText(listOf(0), 0), "Field Alias"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        QTest::mousePress(c.target, Qt::RightButton, {}, c.at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, c.at, c.target->mapToGlobal(c.at));
        QApplication::sendEvent(c.target, &menu);
        QTest::mouseRelease(c.target, Qt::RightButton, {}, c.at);
        EXPECT_EQ(seen, QStringList{QString::fromLatin1(c.lastItem)});
        EXPECT_EQ(ctrl->canvas().selectedTable(), 0);
    }
}

TEST_F(Canvas, ModifiedStaysClearWhenTheContainerResizesTheControl)
{
    addTable("a", {"id"});
    EXPECT_TRUE(modified());
    setModified(false);
    control->resize(500, 300);
    QApplication::processEvents();
    EXPECT_FALSE(modified());
}

}  // namespace

namespace {

// Not a check: saves a picture of a small diagram for a reviewer when JD_SCREENSHOT names a file.
TEST_F(Canvas, Screenshot)
{
    const QByteArray file = qgetenv("JD_SCREENSHOT");
    if (file.isEmpty()) GTEST_SKIP();
    ComPtr<IDispatch> a = addTable("orders", {"*id", "customer_id", "total"}, 20, 20, 160, 110);
    ComPtr<IDispatch> b = addTable("customers", {"*id", "name", "city"}, 300, 120, 160, 110);
    ComPtr<IDispatch> c = addTable("items", {"*id", "order_id"}, 40, 250, 160, 90);
    zv::disp::put(b.get(), u"alias", Variant("c"));
    zv::disp::put(zv::disp::get(a.get(), u"fields").pdispVal(), u"checked", Variant(true), {Variant(int32_t(2))});
    addLink(a.get(), "customer_id", b.get(), "id", 1);
    addLink(c.get(), "order_id", a.get(), "id", 0);
    ctrl->canvas().selectLink(0);
    QApplication::processEvents();
    control->grab().save(QString::fromLocal8Bit(file));
}

}  // namespace

}  // namespace zv::joindesigner::test
