// The toolbar widgets: colour texts, the colour popup's cells, hit test and
// placement, the keys of the toolbar boxes, and the widgets driven with real
// mouse and key events on shown windows under a window manager, wired to the router.

#include <gtest/gtest.h>

#include <QAction>
#include <QHBoxLayout>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QMouseEvent>
#include <QFontDatabase>
#include <QTimer>

#include "shelltestenv.h"
#include "platform/testsupport/process.h"
#include "platform/testsupport/qtwait.h"
#include "platform/testsupport/xdisplay.h"
#include "platform/com/dispcall.h"
#include "shell/commands/blockformatnames.h"
#include "shell/commandids.h"
#include "shell/commands/commandrouter.h"
#include "shell/texts/interfacetexts.h"
#include "shell/widgets/buttonmap.h"
#include "shell/widgets/colorvalue.h"
#include "shell/widgets/colorweel.h"
#include "shell/widgets/colorwheelgeometry.h"
#include "shell/widgets/cmbbtn.h"
#include "shell/widgets/editbtn.h"
#include "shell/widgets/toolbarwidgets.h"
#include "shell/widgets/twopartbtn.h"
#include "shell/widgets/twopartmnubtn.h"

namespace zv::shell::test {

namespace {

// Popups, focus and typing while the refresh runs behave as on a desktop only with shown windows.
const bool kWidgetsShown = zv::test::shownWindows();

// Turns a point into the two coordinate strings xdotool takes as arguments.
std::vector<std::string> at(QPoint p) { return {std::to_string(p.x()), std::to_string(p.y())}; }

// ---------------------------------------------------------------- colours

TEST(ColorValue, SixHexDigitsOrNothing)
{
    struct Case {
        const char* text;
        std::optional<COLORREF> color;
    };
    // Six hex digits in either case, with at most one leading hash and surrounding spaces trimmed.
    // Any other length, a non-hex digit, a doubled hash, a 0x prefix or an inner space gives
    // nullopt.
    const Case cases[] = {
        {"#00FF80", RGB(0x00, 0xFF, 0x80)},
        {"00ff80", RGB(0x00, 0xFF, 0x80)},
        {" #A1b2C3 ", RGB(0xA1, 0xB2, 0xC3)},
        {"#000000", RGB(0, 0, 0)},
        {"none", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"#FFF", std::nullopt},
        {"#1234567", std::nullopt},
        {"12345G", std::nullopt},
        {"##123456", std::nullopt},
        {"0x1234", std::nullopt},
        {"#12 456", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseColor(c.text), c.color) << c.text;
    // Formats as a hash followed by two uppercase hex digits for each of red, green and blue,
    // keeping leading zeros.
    EXPECT_EQ(formatColor(RGB(0x00, 0xFF, 0x80)), "#00FF80");
    EXPECT_EQ(formatColor(RGB(0x0A, 0x0B, 0x0C)), "#0A0B0C");
    // What the dialog page answers.
    EXPECT_EQ(colorFromDialogResult(Variant("#00FF80")), RGB(0, 0xFF, 0x80));
    EXPECT_EQ(colorFromDialogResult(Variant("none")), std::nullopt);
    EXPECT_EQ(colorFromDialogResult(Variant()), std::nullopt);
    EXPECT_EQ(colorFromDialogResult(Variant(0xFF)), std::nullopt);
}

TEST(ColorWheel, CellsStandWhereTheyShould)
{
    using namespace wheel;
    struct Case {
        int cell;
        Rect rect;
    };
    // Cell 0 is a wide bar at the top, and cells 1 to 8 and 9 to 16 are two rows of 18-pixel
    // squares; for example, cell 8 starts at 4 + 7 × 18 = 130. Cell 17 is a wide bar at the
    // bottom. Any index outside 0 to 17 gives an empty Rect.
    const Case cases[] = {
        {0, {4, 4, 148, 30}},
        {1, {4, 58, 22, 76}},
        {8, {130, 58, 148, 76}},
        {9, {4, 76, 22, 94}},
        {16, {130, 76, 148, 94}},
        {17, {4, 102, 148, 126}},
        {18, {}},
        {-1, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(cellRect(c.cell), c.rect) << c.cell;
    EXPECT_EQ(labelRect(), (Rect{8, 34, 148, 54}));
    // Every cell lies inside the client area shrunk by 4.
    for (int cell = 0; cell < kCells; ++cell) {
        Rect r = cellRect(cell);
        EXPECT_TRUE(r.left >= 4 && r.top >= 4 && r.right <= kWidth - 4 && r.bottom <= kHeight - 4) << cell;
    }
}

TEST(ColorWheel, HitTest)
{
    using namespace wheel;
    struct Case {
        int x, y, cell;
    };
    // Cells include their left and top edges but not their right and bottom ones: (147,29) is in
    // cell 0 while (147,30) is not, and x=22 already belongs to cell 2. The gaps at y=30 to 57 and
    // y=94 to 101 hit nothing.
    const Case cases[] = {
        {10, 10, 0},    {147, 29, 0},  {147, 30, -1}, {10, 40, -1},  {4, 58, 1},    {21, 75, 1},    {22, 58, 2},
        {129, 60, 7},   {130, 60, 8},  {147, 75, 8},  {4, 76, 9},    {147, 93, 16}, {10, 97, -1},   {10, 102, 17},
        {147, 125, 17}, {10, 126, -1}, {3, 60, -1},   {148, 60, -1}, {0, 0, -1},    {151, 129, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(cellAt(c.x, c.y), c.cell) << c.x << "," << c.y;
    // Palette cells 1 to 16 carry fixed colours. Cell 0 and cell 17 have none, because their
    // colour comes from the button and from the dialog.
    EXPECT_EQ(cellColor(1), RGB(0, 0, 0));
    EXPECT_EQ(cellColor(2), RGB(0x80, 0x80, 0x80));
    EXPECT_EQ(cellColor(8), RGB(0x80, 0, 0x80));
    EXPECT_EQ(cellColor(9), RGB(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(cellColor(11), RGB(0xFF, 0, 0));
    EXPECT_EQ(cellColor(16), RGB(0xFF, 0, 0xFF));
    EXPECT_EQ(cellColor(0), std::nullopt);
    EXPECT_EQ(cellColor(17), std::nullopt);
}

TEST(ColorWheel, PlacementStaysOnTheScreen)
{
    using namespace wheel;
    const Rect screen{0, 0, 1024, 768};
    struct Case {
        Point anchor, expected;
    };
    // The popup goes at the anchor unless it would cross the right or bottom edge; then it is
    // pulled back so that it ends at that edge. It never starts before the left or top edge. For
    // example, the anchor (1020,760) becomes (min(1020, 872), min(760, 638)) = (872, 638).
    const Case cases[] = {
        {{100, 50}, {100, 50}},          // room enough: at the button's lower left
        {{1000, 50}, {1024 - 152, 50}},  // at the right edge: ends at the edge
        {{100, 700}, {100, 768 - 130}},  // at the bottom
        {{1020, 760}, {872, 638}},       // both
        {{-30, -5}, {0, 0}},             // never past the left or top edge
    };
    for (const Case& c : cases) EXPECT_EQ(placement(c.anchor, screen), c.expected) << c.anchor.x << "," << c.anchor.y;
    // A second screen to the right.
    EXPECT_EQ(placement({2000, 100}, Rect{1024, 0, 2048, 768}), (Point{2048 - 152, 100}));
}

TEST(ButtonMap, HoldsTheSpecialButtons)
{
    struct Case {
        int command;
        ButtonKind kind;
        int control, width;
    };
    // The combo and edit entries carry a control number and a width, while the split entries carry
    // neither.
    const Case cases[] = {
        {32791, ButtonKind::Combo, 131, 100},  {24987, ButtonKind::Combo, 129, 150},
        {32790, ButtonKind::Combo, 130, 70},   {32801, ButtonKind::Edit, 133, 450},
        {57600, ButtonKind::MenuSplit, 0, 0},  {57601, ButtonKind::MenuSplit, 0, 0},
        {21449, ButtonKind::ColorSplit, 0, 0}, {21450, ButtonKind::ColorSplit, 0, 0},
    };
    for (const Case& c : cases) {
        const ButtonMapEntry* e = findButton(c.command);
        ASSERT_TRUE(e) << c.command;
        EXPECT_EQ(e->kind, c.kind);
        EXPECT_EQ(e->control, c.control);
        EXPECT_EQ(e->width, c.width);
    }
    // Each colour split entry carries its own automatic colour: black for one, white for the
    // other.
    EXPECT_EQ(findButton(21449)->automatic, RGB(0, 0, 0));
    EXPECT_EQ(findButton(21450)->automatic, RGB(0xFF, 0xFF, 0xFF));
    // A command missing from the map gives a null pointer.
    EXPECT_EQ(findButton(32825), nullptr);
}

TEST(BoxKeys, EditingKeysStayInTheBox)
{
    struct Case {
        int key;
        int modifiers;
        BoxKey expected;
    };
    // Ctrl with C, V, Z or X, and Ctrl or Shift with Insert or Delete, stay in the box; Ctrl+A
    // selects all. Return or keypad Enter without Ctrl is Enter. Anything else, including
    // Ctrl+Return, Ctrl+Shift+C and plain letters, is left to the default handling.
    const Case cases[] = {
        {Qt::Key_C, Qt::ControlModifier, BoxKey::InControl},
        {Qt::Key_V, Qt::ControlModifier, BoxKey::InControl},
        {Qt::Key_Z, Qt::ControlModifier, BoxKey::InControl},
        {Qt::Key_X, Qt::ControlModifier, BoxKey::InControl},
        {Qt::Key_Insert, Qt::ControlModifier, BoxKey::InControl},
        {Qt::Key_Insert, Qt::ShiftModifier, BoxKey::InControl},
        {Qt::Key_Delete, Qt::ControlModifier, BoxKey::InControl},
        {Qt::Key_Delete, Qt::ShiftModifier, BoxKey::InControl},
        {Qt::Key_A, Qt::ControlModifier, BoxKey::SelectAll},
        {Qt::Key_Return, 0, BoxKey::Enter},
        {Qt::Key_Enter, Qt::KeypadModifier, BoxKey::Enter},
        {Qt::Key_Return, Qt::ControlModifier, BoxKey::Default},
        {Qt::Key_S, Qt::ControlModifier, BoxKey::Default},  // Save Page still reaches the frame
        {Qt::Key_F8, 0, BoxKey::Default},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, BoxKey::Default},
        {Qt::Key_A, 0, BoxKey::Default},
    };
    for (const Case& c : cases) EXPECT_EQ(boxKey(c.key, c.modifiers), c.expected) << c.key << "/" << c.modifiers;
}

// ---------------------------------------------------------------- the colour popup

QPoint centre(int cell)
{
    // The integer midpoint of the cell: for cell 11, (40 + 58) / 2 and (76 + 94) / 2 give (49,
    // 85).
    Rect r = wheel::cellRect(cell);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST(ColorPopup, ReportsTheCellClicked)
{
    Variant dialogAnswer;
    int dialogs = 0;
    // The popup starts with white as its colour. The dialog callback counts its calls and returns
    // the answer set for the current case.
    CColorWeel popup(RGB(0xFF, 0xFF, 0xFF), [&] {
        ++dialogs;
        return dialogAnswer;
    });
    QSignalSpy picked(&popup, &CColorWeel::picked);
    struct Case {
        int cell;
        Variant answer;
        std::optional<COLORREF> reported;
    };
    // clang-format off
    const Case cases[] = {
        {0, Variant(), RGB(0xFF, 0xFF, 0xFF)},
        {1, Variant(), RGB(0, 0, 0)},
        {14, Variant(), RGB(0, 0xFF, 0xFF)},
        {17, Variant("#00FF80"), RGB(0, 0xFF, 0x80)},
        {17, Variant("none"), std::nullopt},
        {17, Variant(""), std::nullopt},
        {17, Variant(), std::nullopt},
        {17, Variant("#FFF"), std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The spy and the dialog's answer are reset for each case.
        picked.clear();
        dialogAnswer = c.answer;
        popup.popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        // The pointer's moves are handed to the popup itself: the pointer of the display is
        // another test's (the arrow button's real click).
        auto moveTo = [&](QPoint p) {
            QMouseEvent move(QEvent::MouseMove, p, popup.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&popup, &move);
        };
        // (1,1) lies outside every cell, since the cells start at 4, so no cell is hot.
        moveTo(QPoint(1, 1));
        EXPECT_EQ(popup.hotCell(), -1);
        moveTo(centre(c.cell));
        EXPECT_EQ(popup.hotCell(), c.cell);
        // Any click on a cell closes the popup, even when it ends up reporting nothing.
        QTest::mouseClick(&popup, Qt::LeftButton, {}, centre(c.cell));
        EXPECT_FALSE(popup.isVisible()) << c.cell;
        // Cell 0 reports the popup's starting colour, cells 1 to 16 their palette colour, and cell
        // 17 the dialog's answer only when that answer parses.
        ASSERT_EQ(picked.size(), c.reported ? 1 : 0) << c.cell;
        if (c.reported) {
            EXPECT_EQ(picked[0][0].value<COLORREF>(), *c.reported);
        }
    }
    // Only the five cell-17 cases asked the dialog.
    EXPECT_EQ(dialogs, 5);
    // A click between cells reports nothing and keeps the popup.
    picked.clear();
    popup.popup(QPoint(10, 10));
    // (10,98) falls in the gap between the palette rows and the bottom bar.
    QTest::mouseClick(&popup, Qt::LeftButton, {}, QPoint(10, 98));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(picked.isEmpty());
    // The popup is still open after the miss, so it is hidden here.
    popup.hide();
}

TEST(ColorButton, SendsItsColourAndTheOnePicked)
{
    QMainWindow window;
    QToolBar* bar = window.addToolBar("Formatting");
    QAction textColor("Set Text Color");
    QAction backColor("Set text background");
    // Added to the toolbar, both buttons are owned by it and are deleted with the window.
    auto* text = new CTwoPartBtn(ID_FORMAT_FORECOLOR, RGB(0, 0, 0), &textColor, [] { return Variant(); });
    auto* back = new CTwoPartBtn(ID_FORMAT_BACKCOLOR, RGB(0xFF, 0xFF, 0xFF), &backColor, [] { return Variant(); });
    bar->addWidget(text);
    bar->addWidget(back);
    window.setGeometry(window.screen()->availableGeometry().adjusted(0, 0, 0, -200));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QSignalSpy sent(back, &CTwoPartBtn::colorChosen);
    // A click 3 pixels from the left hits the button's main part, which sends its command and its
    // current colour.
    QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(3, back->height() / 2));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][0].toInt(), ID_FORMAT_BACKCOLOR);
    EXPECT_EQ(sent[0][1].value<COLORREF>(), RGB(0xFF, 0xFF, 0xFF));

    // The arrow opens the popup; the cell picked is sent and becomes the button's colour.
    QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(back->width() - 3, back->height() / 2));
    ASSERT_TRUE(back->popupWidget());
    ASSERT_TRUE(back->popupWidget()->isVisible());
    QTest::mouseClick(back->popupWidget(), Qt::LeftButton, {}, centre(11));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1][1].value<COLORREF>(), RGB(0xFF, 0, 0));
    EXPECT_EQ(back->color(), RGB(0xFF, 0, 0));
    // Automatic gives the button's own automatic colour.
    back->openPopup();
    // Cell 0 gives this button's automatic white, even though its colour is red by now.
    QTest::mouseClick(back->popupWidget(), Qt::LeftButton, {}, centre(0));
    EXPECT_EQ(back->color(), RGB(0xFF, 0xFF, 0xFF));
    text->openPopup();
    // The text button's automatic colour is black.
    QTest::mouseClick(text->popupWidget(), Qt::LeftButton, {}, centre(0));
    EXPECT_EQ(text->color(), RGB(0, 0, 0));

    // The button follows its action's state.
    backColor.setEnabled(false);
    EXPECT_FALSE(back->isEnabled());
}

TEST(ColorButton, AClickOnTheArrowOpensThePopupAndAClickOnACellChooses)
{
    QMainWindow window;
    QToolBar* bar = window.addToolBar("Formatting");
    QAction backColor("Set text background");
    auto* back = new CTwoPartBtn(ID_FORMAT_BACKCOLOR, RGB(0xFF, 0xFF, 0xFF), &backColor, [] { return Variant(); });
    bar->addWidget(back);
    window.resize(400, 300);
    window.show();
    // xdotool's click goes to whatever lies under the real pointer, so the window has to be active
    // and on top first.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 20000));
    QSignalSpy sent(back, &CTwoPartBtn::colorChosen);
    const std::vector<std::string> arrow = at(back->mapToGlobal(QPoint(back->width() - 3, back->height() / 2)));
    // --sync waits until the pointer has arrived before clicking.
    ASSERT_TRUE(zv::test::xdotool({"mousemove", "--sync", arrow[0], arrow[1], "click", "1"}));
    ASSERT_TRUE(zv::test::waitFor([&] { return back->popupWidget() && back->popupWidget()->isVisible(); }));
    // The release of the opening click has come and gone: the popup waits for a cell.
    ASSERT_TRUE(zv::test::waitFor([] { return QGuiApplication::mouseButtons() == Qt::NoButton; }));
    // The short wait lets late events arrive before the check that the popup is still open.
    QTest::qWait(50);
    ASSERT_TRUE(back->popupWidget()->isVisible());
    const std::vector<std::string> red = at(back->popupWidget()->mapToGlobal(centre(11)));
    // The red cell is clicked with real events as well.
    ASSERT_TRUE(zv::test::xdotool({"mousemove", "--sync", red[0], red[1], "click", "1"}));
    ASSERT_TRUE(zv::test::waitFor([&] { return sent.size() == 1; }));
    EXPECT_EQ(sent[0][1].value<COLORREF>(), RGB(0xFF, 0, 0));
    EXPECT_FALSE(back->popupWidget()->isVisible());
}

TEST(FontBox, ListsFamiliesEachOnce)
{
    // The bracketed suffix is removed, names equal apart from case are kept once in their first
    // spelling, and blank names are dropped.
    EXPECT_EQ(fontFamilyNames({"C059 [urw]", "C059 [UKWN]", "DejaVu Sans", "Noto Sans [GOOG]", "dejavu sans", " "}),
              (std::vector<std::string>{"C059", "DejaVu Sans", "Noto Sans"}));
    // Whatever fonts are installed, no name may keep a bracketed suffix.
    for (const std::string& name : fontFamilyNames(QFontDatabase::families()))
        EXPECT_EQ(name.find(" ["), std::string::npos) << name;
}

TEST(ColorButton, ThePopupStaysOnTheScreenAtItsRightEdge)
{
    QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    auto* button = new CTwoPartBtn(
        ID_FORMAT_FORECOLOR, RGB(0, 0, 0), nullptr, [] { return Variant(); }, &window);
    button->resize(40, 22);
    window.resize(60, 30);
    window.move(avail.right() - 50, avail.bottom() - 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Moving the button to the window's right end puts its anchor only a few pixels from that
    // edge.
    button->move(window.width() - button->width(), 0);
    button->openPopup();
    QRect r = button->popupWidget()->geometry();
    EXPECT_TRUE(avail.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    // The popup is pulled left so that its right edge meets the right edge of the available area.
    EXPECT_EQ(r.right(), avail.right());
    EXPECT_EQ(r.size(), QSize(wheel::kWidth, wheel::kHeight));
    button->popupWidget()->hide();
}

// ---------------------------------------------------------------- boxes and the router

class Boxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The router fills and reads these four boxes in the order style, font, size, address.
        router.setControls(&style, &font, &size, &address);
        // The families are given unsorted; the font box shows them sorted.
        router.setFontFamilies([] { return std::vector<std::string>{"Sans", "Arial", "Courier New"}; });
        window.resize(800, 60);
        auto* layout = new QHBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{&style, &font, &size, &address}) layout->addWidget(w);
        // The keys rest with the window itself, not with a box the view must leave alone.
        window.setFocusPolicy(Qt::StrongFocus);
        window.setFocus();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // All four boxes forward their notifications to the router, and only the font and size
        // boxes forward selections.
        QObject::connect(&font, &CCmbBtn::notify, [this](int c, int n) { router.onControlNotify(c, n); });
        QObject::connect(&size, &CCmbBtn::notify, [this](int c, int n) { router.onControlNotify(c, n); });
        QObject::connect(&style, &CCmbBtn::notify, [this](int c, int n) { router.onControlNotify(c, n); });
        QObject::connect(&address, &ZVEditBtn::notify, [this](int c, int n) { router.onControlNotify(c, n); });
        QObject::connect(&size, &CCmbBtn::selected, [this](int c) { router.onComboSelected(c); });
        QObject::connect(&font, &CCmbBtn::selected, [this](int c) { router.onComboSelected(c); });
    }

    // Takes the line edit of a combo box or the edit itself, selects its old text so the typing
    // replaces it, and ends with Return to send.
    void type(QWidget* w, const QString& text)
    {
        QLineEdit* edit =
            qobject_cast<QLineEdit*>(w) ? qobject_cast<QLineEdit*>(w) : static_cast<QComboBox*>(w)->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Keeps, in their order, the calls the router made to the view with the given command.
    std::vector<FakeView::Exec> sentOf(LONG command)
    {
        std::vector<FakeView::Exec> out;
        for (const auto& e : view.execs)
            if (e.command == command) out.push_back(e);
        return out;
    }

    FakeShell shell;
    FakeFrame frame;
    FakeView view;
    RecordingOpener opener;
    CCommandRouter router{shell, frame, view, opener};
    QWidget window;
    CCmbBtn style{131, 100};
    CCmbBtn font{129, 150};
    CCmbBtn size{130, 70};
    ZVEditBtn address{133, 300};
};

TEST_F(Boxes, WithoutTheViewTheyAreEmptyAndDisabled)
{
    // Without a view, every box is emptied and disabled, even those that held text before.
    view.present = false;
    font.setItems({"x"});
    address.setText(std::string("https://a.test"));
    router.updateControls();
    for (CCmbBtn* c : {&style, &font, &size}) {
        EXPECT_FALSE(c->isEnabled());
        EXPECT_EQ(c->count(), 0);
        EXPECT_EQ(c->text(), "");
    }
    EXPECT_FALSE(address.isEnabled());
    EXPECT_EQ(address.text(), "");
}

TEST_F(Boxes, TheSizeBoxSendsNumbersOnly)
{
    view.status[view::GetFontSize] = 3;
    view.status[view::SetFontSize] = 3;
    router.updateControls();
    // The size box is filled with seven items.
    ASSERT_EQ(size.count(), 7);
    EXPECT_EQ(size.itemText(0), "1 (8 pt)");

    // Only 9 is sent; abc and the empty text are not numbers and send nothing.
    type(&size, "9");
    type(&size, "abc");
    type(&size, "");
    auto sent = sentOf(view::SetFontSize);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].in, Variant(9));

    // Picking an item sends its position plus one.
    size.setFocus();
    // The popup is opened and closed first, and activated is emitted by hand; index 3 is sent as
    // 4.
    size.showPopup();
    QTest::qWait(1);
    size.hidePopup();
    size.setCurrentIndex(3);
    emit size.activated(3);
    sent = sentOf(view::SetFontSize);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].in, Variant(4));

    // The view's size shows (once the box has no longer the keys): beyond the items as a number, else the item.
    window.setFocus();
    // 9 lies beyond the seven items and shows as a bare number, while 3 selects the item at index
    // 2.
    view.results[view::GetFontSize] = Variant(9);
    router.updateControls();
    EXPECT_EQ(size.text(), "9");
    view.results[view::GetFontSize] = Variant(3);
    router.updateControls();
    EXPECT_EQ(size.text(), "3 (12pt)");
    EXPECT_EQ(size.currentIndex(), 2);
    // Mixed sizes (nothing) leave the box as it is.
    view.results[view::GetFontSize] = Variant::null();
    router.updateControls();
    EXPECT_EQ(size.text(), "3 (12pt)");
}

// The frame refreshes the boxes five times a second: what the user types stays until sent.
TEST_F(Boxes, TypingWhileTheRefreshRunsSendsWhatWasTyped)
{
    view.status[view::GetFontSize] = 3;
    view.status[view::SetFontSize] = 3;
    view.status[view::GetFontName] = 3;
    view.status[view::SetFontName] = 3;
    view.results[view::GetFontSize] = Variant(3);
    view.results[view::GetFontName] = Variant("Arial");
    // Refreshing every 20 ms, faster than the frame does, makes sure refreshes fall between the
    // typed keys.
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, [&] { router.updateControls(); });
    refresh.start(20);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 20000));
    // Waits for a refresh to show the view's values before typing starts.
    ASSERT_TRUE(zv::test::waitFor([&] { return size.text() == "3 (12pt)" && font.text() == "Arial"; }));

    struct Case {
        CCmbBtn* box;
        const char* typed;
        LONG command;
        Variant sent;
    } cases[] = {
        {&size, "9", view::SetFontSize, Variant(9)},
        {&font, "Courier New", view::SetFontName, Variant("Courier New")},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> p = at(c.box->mapToGlobal(QPoint(10, c.box->height() / 2)));
        // A real click 10 pixels inside the box puts the focus into its line edit.
        ASSERT_TRUE(zv::test::xdotool({"mousemove", "--sync", p[0], p[1], "click", "1"}));
        ASSERT_TRUE(zv::test::waitFor([&] { return c.box->lineEdit()->hasFocus(); })) << c.typed;
        // Ctrl+A selects the old text, and a 60 ms delay between keys lets several refreshes pass
        // while typing.
        ASSERT_TRUE(zv::test::xdotool({"key", "ctrl+a", "type", "--delay", "60", c.typed}));
        ASSERT_TRUE(zv::test::waitFor([&] { return c.box->text() == c.typed; })) << c.box->text();
        QTest::qWait(100);  // refreshes pass over the typed text
        EXPECT_EQ(c.box->text(), c.typed);
        ASSERT_TRUE(zv::test::xdotool({"key", "Return"}));
        // Return sends the text, and the last call recorded for the command must carry the typed
        // value.
        ASSERT_TRUE(zv::test::waitFor([&] { return !sentOf(c.command).empty(); })) << c.typed;
        EXPECT_EQ(sentOf(c.command).back().in, c.sent);
    }
    // Once the box has no longer the keys it shows the view's value again.
    window.setFocus();
    // Once the focus leaves the box, the refresh puts the view's values back.
    ASSERT_TRUE(zv::test::waitFor([&] { return font.text() == "Arial" && size.text() == "3 (12pt)"; }));
}

TEST_F(Boxes, TheFontBoxIsFilledOnceAndFollowsTheView)
{
    view.status[view::GetFontName] = 3;
    view.results[view::GetFontName] = Variant("Courier New");
    // The first refresh fills the sorted families Arial, Courier New and Sans, so the view's
    // Courier New sits at index 1.
    router.updateControls();
    EXPECT_TRUE(font.isEnabled());
    ASSERT_EQ(font.count(), 3);
    EXPECT_EQ(font.itemText(0), "Arial");  // sorted
    EXPECT_EQ(font.text(), "Courier New");
    EXPECT_EQ(font.currentIndex(), 1);

    // A name that is not in the list is still sent as typed.
    type(&font, "Fancy Sans");
    auto sent = sentOf(view::SetFontName);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].in, Variant("Fancy Sans"));

    // With this status, the refresh empties and disables the box.
    view.status[view::GetFontName] = 1;
    router.updateControls();
    EXPECT_FALSE(font.isEnabled());
    EXPECT_EQ(font.count(), 0);
}

TEST_F(Boxes, TheStyleBoxTakesItsNamesFromTheView)
{
    view.status[view::GetBlockFmt] = 3;
    view.results[view::GetBlockFmt] = Variant("Normal");
    // When asked for the block format names with an object, the view writes a Names array onto
    // that object, and the router reads the names from it.
    view.onExec = [](LONG command, const Variant& in) {
        if (command != view::GetBlockFmtNames || in.vt() != VT_DISPATCH) return;
        SafeArray names = SafeArray::ofStrings({Bstr("Normal"), Bstr("Heading 1"), Bstr("Address")});
        zv::disp::put(in.pdispVal(), u"Names", Variant(std::move(names)));
    };
    router.updateControls();
    EXPECT_TRUE(style.isEnabled());
    ASSERT_EQ(style.count(), 3);
    EXPECT_EQ(style.text(), "Normal");
    // A second refresh does not ask for the names again.
    router.updateControls();
    EXPECT_EQ(sentOf(view::GetBlockFmtNames).size(), 1u);  // filled once

    type(&style, "Heading 1");
    auto sent = sentOf(view::SetBlockFmt);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].in, Variant("Heading 1"));

    // A view that gives no text for the format empties and disables the box.
    view.results[view::GetBlockFmt] = Variant();
    router.updateControls();
    EXPECT_FALSE(style.isEnabled());
    EXPECT_EQ(style.count(), 0);
}

TEST_F(Boxes, TheAddressBoxShowsTheKeptAddressAndNavigates)
{
    view.status[view::Navigate] = 3;
    // The frame keeps the address that the box shows.
    frame.keep("https://example.test/one");
    router.updateControls();
    EXPECT_TRUE(address.isEnabled());
    EXPECT_EQ(address.text(), "https://example.test/one");

    // The user's typing is not overwritten while the view does not have the focus.
    address.setText(std::string("https://typed.test"));
    router.updateControls();
    EXPECT_EQ(address.text(), "https://typed.test");
    view.focus = true;
    router.updateControls();
    EXPECT_EQ(address.text(), "https://example.test/one");
    view.focus = false;

    // The address is sent unchanged, shell characters included.
    type(&address, "https://example.test/two;$(echo x)");
    auto sent = sentOf(view::Navigate);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].in, Variant("https://example.test/two;$(echo x)"));
    // Go sends the box's text too.
    ASSERT_TRUE(router.execute(ID_WEB_GO));
    EXPECT_EQ(sentOf(view::Navigate).size(), 2u);

    // With this status, the refresh empties and disables the address box.
    view.status[view::Navigate] = 1;
    router.updateControls();
    EXPECT_FALSE(address.isEnabled());
    EXPECT_EQ(address.text(), "");
}

TEST_F(Boxes, EditingKeysStayInTheBoxAndSelectAllWorks)
{
    QMainWindow frameWindow;
    auto* box = new ZVEditBtn(133, 200);
    frameWindow.setCentralWidget(box);
    QAction copy("Copy");
    // The window-wide Ctrl+C and Ctrl+S shortcuts show which keys the box keeps and which reach
    // the frame.
    copy.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    copy.setShortcutContext(Qt::WindowShortcut);
    frameWindow.addAction(&copy);
    QAction save("Save");
    save.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    frameWindow.addAction(&save);
    QSignalSpy copied(&copy, &QAction::triggered);
    QSignalSpy saved(&save, &QAction::triggered);
    frameWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frameWindow));
    box->setText(std::string("abc"));
    box->setFocus();
    // Ctrl+A selects the whole text, and Ctrl+C stays in the box, so Copy never triggers; Ctrl+S
    // still reaches the frame's Save.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->selectedText(), "abc");
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(copied.isEmpty());
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved.size(), 1);
}

// ---------------------------------------------------------------- the factory and split buttons

TEST(ToolbarWidgets, EachMappedButtonGetsItsWidget)
{
    FakeShell shell;
    FakeFrame frame;
    FakeView view;
    RecordingOpener opener;
    CCommandRouter router{shell, frame, view, opener};
    CInterfaceTexts texts{shell};
    CToolbarWidgets factory(router, texts);
    QWidget parent;
    QAction action("x");
    // The font, size and style commands get combo boxes, the address gets an edit 450 pixels wide,
    // New gets a menu split button, the background colour gets a colour split button, and an
    // ordinary command such as Bold gets no widget.
    EXPECT_TRUE(qobject_cast<CCmbBtn*>(factory.create(ID_FORMAT_FONT, &action, &parent)));
    EXPECT_TRUE(qobject_cast<CCmbBtn*>(factory.create(ID_FORMAT_SIZE, &action, &parent)));
    EXPECT_TRUE(qobject_cast<CCmbBtn*>(factory.create(ID_FORMAT_STYLE, &action, &parent)));
    auto* box = qobject_cast<ZVEditBtn*>(factory.create(ID_WEB_ADDRESS, &action, &parent));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->width(), 450);
    EXPECT_TRUE(qobject_cast<CTwoPartMnuBtn*>(factory.create(ID_FILE_NEW, &action, &parent)));
    EXPECT_TRUE(qobject_cast<CTwoPartBtn*>(factory.create(ID_FORMAT_BACKCOLOR, &action, &parent)));
    EXPECT_EQ(factory.create(ID_FORMAT_BOLD, &action, &parent), nullptr);

    // The boxes made are the router's: the view's address reaches the new box.
    view.status[view::Navigate] = 3;
    // The box made by the factory is the one the router updates, so the kept address appears in
    // it.
    frame.keep("https://example.test/");
    router.updateControls();
    EXPECT_EQ(box->text(), "https://example.test/");
    // A box that is gone is forgotten.
    delete box;
    router.updateControls();
}

TEST(SplitMenuButton, OffersThePageAndTheProjectCommand)
{
    FakeShell shell;
    CInterfaceTexts texts{shell};
    std::vector<int> run;
    QAction open("Open");
    CTwoPartMnuBtn button(ID_FILE_OPEN, &open, texts, [&](int id) { run.push_back(id); });
    ASSERT_TRUE(button.menu());
    // aboutToShow is emitted by hand because the menu is filled when it is about to show.
    emit button.menu()->aboutToShow();
    const QList<QAction*> items = button.menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "Page...");
    EXPECT_EQ(items[1]->text(), "Project...");
    // The items are triggered in reverse order, and the recorded commands follow the trigger
    // order.
    items[1]->trigger();
    items[0]->trigger();
    EXPECT_EQ(run, (std::vector<int>{ID_FILE_OPEN_PROJECT, ID_FILE_OPEN}));
    // The button keeps the Open action as its default, which runs from the main part.
    EXPECT_EQ(button.defaultAction(), &open);
}

}  // namespace

// Colours travel through queued signals in the widgets.
const bool kColorType = zv::test::beforeTests([] { qRegisterMetaType<COLORREF>("COLORREF"); });

}  // namespace zv::shell::test
