// The list box, combo box, list view and tree view against their widgets,
// offscreen: items kept before the window exists, what the window shows, and
// the events pages hear.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

#include "iecombobox.h"
#include "ielistbox.h"
#include "ielistview.h"
#include "ietreeview.h"
#include "platform/com/sink.h"

namespace zv::shellobjects::test {
namespace {

// Records the events of one outgoing interface by name.
class EventLog {
public:
    // Connects to the source's outgoing interface for as long as the log lives. Each call appends
    // the member name found in the table, or the DISPID as decimal text when the table has none,
    // together with a copy of its arguments, so names and args stay index-aligned. The table is
    // captured by reference and must outlive the log.
    EventLog(IUnknown* source, const IID& events, const DispatchTable& table)
    {
        connection_.connect(source, events, [this, &table](DISPID id, std::vector<Variant>& args) {
            const DispMember* m = table.findAny(id);
            names.push_back(m ? m->name : std::to_string(id));
            // this-> is needed because the lambda's args parameter hides the member of the same
            // name.
            this->args.push_back(args);
            return S_OK;
        });
    }
    std::vector<std::string> names;
    std::vector<std::vector<Variant>> args;

private:
    zv::EventConnection connection_;
};

// The control hands its widget out through a void pointer, which is cast back here. A result other
// than S_OK fails the test but still returns whatever was written, nullptr if nothing was.
template <class T> QWidget* createWindow(T* control, QWidget* parent)
{
    void* widget = nullptr;
    EXPECT_EQ(control->CreateControlWindow(parent, &widget), S_OK);
    return static_cast<QWidget*>(widget);
}

QStringList rowsOf(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Only top-level rows are read, in one column; treeOf below walks the nested items.
QStringList rowsOf(QTreeWidget* view, int column = 0)
{
    QStringList out;
    for (int i = 0; i < view->topLevelItemCount(); ++i) out << view->topLevelItem(i)->text(column);
    return out;
}

// The member-pointer parameter is unused and only names the getter at the call site. The text
// comes from INode::get_Text after querying for INode, and stays empty when the object is not a
// node.
Bstr textOf(IDispatch* d, HRESULT (INode::*)(Bstr*))
{
    Bstr b;
    if (auto n = ComPtr<IDispatch>(d).as<INode>()) n->get_Text(&b);
    return b;
}

// Feeds a plain key press to the control's accelerator hook, which needs no window. Returns true
// only when the control answers S_OK, meaning it handled the key.
bool pressKey(ControlWindowImpl* control, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    return control->TranslateAccelerator(&e) == S_OK;
}

// ---------------------------------------------------------------- item lists

TEST(ItemList, PositionsAndTheWidestText)
{
    ItemList items;
    const auto width = [](const Bstr& b) { return static_cast<int>(b.length()) * 10; };
    struct Case {
        LONG index;
        size_t pos;
    };
    // Positions past the end, and negative ones, append.
    for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{5, 2}, Case{1, 1}, Case{-7, 4}}) {
        EXPECT_EQ(items.insert(c.index, {Bstr(u"x"), Bstr(u"")}), c.pos) << c.index;
    }
    // measure reports true only when the text becomes the widest. At 10 per character, "abc" (30)
    // takes the lead and "ab" (20) does not.
    EXPECT_TRUE(items.measure(Bstr(u"abc"), width));
    EXPECT_FALSE(items.measure(Bstr(u"ab"), width));
    EXPECT_EQ(items.extent(), 30 + ItemList::kMargin);
    EXPECT_EQ(items.widest(), Bstr(u"abc"));
    // Remeasuring recomputes from the items actually held, all "x", so the extent falls to 10 +
    // kMargin. After clear it is 0, with no margin added.
    items.remeasure(false, width);
    EXPECT_EQ(items.extent(), 10 + ItemList::kMargin);
    items.clear();
    EXPECT_EQ(items.extent(), 0);
}

TEST(ItemList, DropDownPlacement)
{
    struct Case {
        int boxLeft, boxRight, width, screenRight, left;
    };
    // The second case moves the list left by its overhang, ending it at the box's right edge: 800
    // - 300 = 500.
    const Case cases[] = {
        {100, 200, 300, 1000, 100},  // fits: starts at the box
        {700, 800, 300, 1000, 500},  // would pass the screen: ends at the box's right edge
        {700, 800, 200, 1000, 700},  // exactly at the edge still fits
    };
    for (const Case& c : cases)
        EXPECT_EQ(dropDownLeft(c.boxLeft, c.boxRight, c.width, c.screenRight), c.left) << c.boxLeft << "," << c.width;
}

// ---------------------------------------------------------------- list box

TEST(ListBox, ItemsBeforeTheWindowShowInOrderWithTheirDescriptions)
{
    QWidget host;
    ComPtr<CIEListBox> lb = CIEListBox::create();
    // With descriptions on, the window shows descriptions while Item and Text still return the
    // stored text and description. The inserts give [A], then [first, A], then [first, A, last].
    lb->put_UseDescription(1);
    lb->AddString(Bstr(u"A"), Bstr(u"B"), -1);
    lb->AddString(Bstr(u"first"), Bstr(u"First row"), 0);
    lb->AddString(Bstr(u"last"), Bstr(u"Last row"), 99);  // past the end: appended
    LONG count = 0;
    lb->get_Count(&count);
    EXPECT_EQ(count, 3);
    createWindow(lb.get(), &host);
    EXPECT_EQ(rowsOf(lb->listWidget()), (QStringList{"First row", "B", "Last row"}));
    // The extent depends on the font, so only a lower bound is checked.
    EXPECT_GT(lb->extent(), 20);
    Bstr text;
    lb->get_Item(1, &text);
    EXPECT_EQ(text, Bstr(u"A"));
    lb->get_Text(1, &text);
    EXPECT_EQ(text, Bstr(u"B"));
    // Item put changes the list, not the shown row.
    lb->put_Item(1, Bstr(u"changed"));
    lb->get_Item(1, &text);
    EXPECT_EQ(text, Bstr(u"changed"));
    EXPECT_EQ(lb->listWidget()->item(1)->text(), "B");
    // Index 3 equals the count and -1 is negative; both are out of range.
    EXPECT_EQ(lb->get_Item(3, &text), E_INVALIDARG);
    EXPECT_EQ(lb->get_Item(-1, &text), E_INVALIDARG);
}

TEST(ListBox, RemovingItems)
{
    QWidget host;
    ComPtr<CIEListBox> lb = CIEListBox::create();
    for (auto t : {u"one", u"two", u"three"}) lb->AddString(Bstr(t), Bstr(u""), -1);
    // Before the window the item leaves the list too.
    ASSERT_EQ(lb->RemoveAt(Variant(0)), S_OK);
    EXPECT_EQ(lb->RemoveAt(Variant(5)), E_INVALIDARG);
    createWindow(lb.get(), &host);
    EXPECT_EQ(rowsOf(lb->listWidget()), (QStringList{"two", "three"}));
    ASSERT_EQ(lb->RemoveAt(Variant(1)), S_OK);
    EXPECT_EQ(rowsOf(lb->listWidget()), QStringList{"two"});
    // A page's Remove with a position removes that item; without one it empties the list.
    lb->AddString(Bstr(u"x"), Bstr(u""), -1);
    lb->AddString(Bstr(u"y"), Bstr(u""), -1);
    DISPID id = 0;
    const char16_t* names[] = {u"remove"};
    // The lowercase spelling a page script uses must resolve to the list box's Remove method.
    ASSERT_EQ(lb->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
    Variant position(1);
    DISPPARAMS one;
    one.rgvarg = &position;
    one.cArgs = 1;
    // Position 1 of [two, x, y] is x, which leaves [two, y]; the call with no arguments then
    // empties the list, the window, the extent and the selection.
    ASSERT_EQ(lb->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(rowsOf(lb->listWidget()), (QStringList{"two", "y"}));
    DISPPARAMS none;
    ASSERT_EQ(lb->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
    LONG count = -1;
    lb->get_Count(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(lb->listWidget()->count(), 0);
    EXPECT_EQ(lb->extent(), 0);
    LONG sel = 5;
    lb->get_SelIndex(&sel);
    EXPECT_EQ(sel, -1);
}

TEST(ListBox, SelectionCaretAndEvents)
{
    QWidget host;
    ComPtr<CIEListBox> lb = CIEListBox::create();
    LONG sel = 42;
    // Without a window, get_SelIndex answers S_OK but leaves its out value untouched.
    EXPECT_EQ(lb->get_SelIndex(&sel), S_OK);  // no window: nothing written
    EXPECT_EQ(sel, 42);
    for (auto t : {u"a", u"b", u"c"}) lb->AddString(Bstr(t), Bstr(u""), -1);
    EventLog log(lb->identity(), uuidof<_IIEListBoxEvents>(), DispatchTableOf<_IIEListBoxEvents>::get());
    createWindow(lb.get(), &host);
    ASSERT_EQ(lb->put_SelIndex(2), S_OK);
    lb->get_SelIndex(&sel);
    EXPECT_EQ(sel, 2);
    Bstr value;
    lb->get_Value(&value);
    EXPECT_EQ(value, Bstr(u"c"));
    EXPECT_EQ(lb->put_SelIndex(3), E_INVALIDARG);
    // Two items selected at once; item 2 stays unselected.
    lb->put_Selected(0, 1);
    lb->put_Selected(1, 1);
    LONG on = 0;
    lb->get_Selected(1, &on);
    EXPECT_EQ(on, 1);
    lb->get_Selected(2, &on);
    EXPECT_EQ(on, 0);
    // What the page does itself is no news to it; what the user does is.
    EXPECT_TRUE(log.names.empty());
    QListWidget* list = lb->listWidget();
    list->resize(200, 120);
    host.show();
    // The host is shown so the click lands on row 2's rectangle; Delete then follows. Only the
    // first and last logged events are pinned.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_FALSE(log.names.empty());
    EXPECT_EQ(log.names.front(), "OnSelChange");
    EXPECT_EQ(log.names.back(), "OnDelete");
    lb->get_Selected(2, &on);
    EXPECT_EQ(on, 1);
    lb->put_Disabled(1);
    EXPECT_FALSE(lb->listWidget()->isEnabled());
}

TEST(Controls, EnterCallsThePagesFunctionOnce)
{
    int calls = 0;
    // Counts only calls of the function itself (DISPID_VALUE), which is how Enter invokes the
    // page's handler.
    ComPtr<IDispatch> fn = zv::makeDispatchSink(IID_IDispatch, [&](DISPID id, std::vector<Variant>&) {
        if (id == DISPID_VALUE) ++calls;
        return S_OK;
    });
    ComPtr<CIEListBox> lb = CIEListBox::create();
    EXPECT_FALSE(pressKey(lb.get(), Qt::Key_Return));  // no function: nothing happens
    // A string is not a dispatch object, so it is refused.
    EXPECT_EQ(lb->put_EventOK(Variant(u"not a function")), E_INVALIDARG);
    ASSERT_EQ(lb->put_EventOK(Variant(fn.get())), S_OK);
    EXPECT_TRUE(pressKey(lb.get(), Qt::Key_Return));
    // Keys other than Enter are not handled and do not call the function.
    EXPECT_FALSE(pressKey(lb.get(), Qt::Key_Down));
    EXPECT_EQ(calls, 1);
    ComPtr<CIETreeView> tv = CIETreeView::create();
    tv->put_EventOK(Variant(fn.get()));
    // The tree view also takes the keypad Enter.
    EXPECT_TRUE(pressKey(tv.get(), Qt::Key_Enter));
    EXPECT_EQ(calls, 2);
}

// ---------------------------------------------------------------- combo box

TEST(ComboBox, ValueItemsAndPicking)
{
    QWidget host;
    ComPtr<CIEComboBox> cb = CIEComboBox::create();
    // A value set before the window exists becomes the edit text once the window is created; the
    // list rows show descriptions.
    cb->put_Value(Bstr(u"typed"));
    cb->put_UseDescription(1);
    cb->AddString(Bstr(u"red"), Bstr(u"Red colour"), -1);
    cb->AddString(Bstr(u"blue"), Bstr(u"Blue colour"), -1);
    EventLog log(cb->identity(), uuidof<_IIEComboBoxEvents>(), DispatchTableOf<_IIEComboBoxEvents>::get());
    createWindow(cb.get(), &host);
    QComboBox* combo = cb->comboWidget();
    EXPECT_EQ(combo->currentText(), "typed");
    EXPECT_EQ(combo->itemText(1), "Blue colour");
    EXPECT_EQ(combo->lineEdit()->maxLength(), 255);
    // Picking in the list shows the item's text, not its description; the list is as wide as its widest text.
    combo->resize(40, 24);
    host.show();
    combo->showPopup();
    // The popup is opened on a box resized to 40 pixels, so its width can only come from the
    // widest item text.
    EXPECT_GE(combo->view()->window()->width(), cb->extent());
    combo->hidePopup();
    combo->setCurrentIndex(1);
    // Emitting activated stands for a user's pick in the open list; the value becomes the item
    // text "blue", not its description.
    emit combo->activated(1);
    Bstr value;
    cb->get_Value(&value);
    EXPECT_EQ(value, Bstr(u"blue"));
    // (Showing the window may give the box the focus: that is not what is looked at here.)
    std::erase_if(log.names, [](const std::string& n) { return n == "OnSetFocus" || n == "OnKillFocus"; });
    EXPECT_EQ(log.names, (std::vector<std::string>{"OnDropDown", "OnCloseUp", "OnSelEndOk", "OnChange", "OnSelChange",
                                                   "OnClick"}));
    EXPECT_GT(cb->extent(), 20);
    // Chosen with the keys in the closed box: no click.
    log.names.clear();
    combo->setCurrentIndex(0);
    // A pick with the list closed gives no OnDropDown, OnCloseUp or OnClick.
    emit combo->activated(0);
    cb->get_Value(&value);
    EXPECT_EQ(value, Bstr(u"red"));
    EXPECT_EQ(log.names, (std::vector<std::string>{"OnSelEndOk", "OnChange", "OnSelChange"}));
    LONG sel = -5;
    cb->get_SelIndex(&sel);
    EXPECT_EQ(sel, 0);
    // Index 2 equals the count of two items, so it is out of range.
    EXPECT_EQ(cb->put_SelIndex(2), E_INVALIDARG);
    // Remove without a position empties the list.
    cb->Remove();
    LONG count = -1;
    cb->get_Count(&count);
    EXPECT_EQ(count, 0);
}

// The list ends with a pick (Enter) or without one (Escape): the page hears which.
TEST(ComboBox, TheListEndsWithAPickOrCancelled)
{
    QWidget host;
    ComPtr<CIEComboBox> cb = CIEComboBox::create();
    cb->AddString(Bstr(u"red"), Bstr(u""), -1);
    cb->AddString(Bstr(u"blue"), Bstr(u""), -1);
    EventLog log(cb->identity(), uuidof<_IIEComboBoxEvents>(), DispatchTableOf<_IIEComboBoxEvents>::get());
    createWindow(cb.get(), &host);
    QComboBox* combo = cb->comboWidget();
    host.show();
    auto ends = [&] {
        std::vector<std::string> out;
        for (const std::string& n : log.names)
            if (n == "OnSelEndOk" || n == "OnSelEndCancel" || n == "OnClick") out.push_back(n);
        log.names.clear();
        return out;
    };

    combo->showPopup();
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    // The short wait lets the popup's queued handling run before the events are read.
    QTest::qWait(20);
    EXPECT_EQ(ends(), std::vector<std::string>{"OnSelEndCancel"});
    Bstr value;
    cb->get_Value(&value);
    // A cancelled list leaves the value empty.
    EXPECT_EQ(value, Bstr(u""));

    combo->showPopup();
    combo->view()->setCurrentIndex(combo->model()->index(1, 0));
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_EQ(ends(), (std::vector<std::string>{"OnSelEndOk", "OnClick"}));
    cb->get_Value(&value);
    EXPECT_EQ(value, Bstr(u"blue"));
}

TEST(ComboBox, ChangedTextBetweenFocusInAndOutFiresOnChangeFirst)
{
    QWidget host;
    ComPtr<CIEComboBox> cb = CIEComboBox::create();
    EventLog log(cb->identity(), uuidof<_IIEComboBoxEvents>(), DispatchTableOf<_IIEComboBoxEvents>::get());
    createWindow(cb.get(), &host);
    QComboBox* combo = cb->comboWidget();
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason), out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(combo, &in);
    QCoreApplication::sendEvent(combo, &out);
    EXPECT_EQ(log.names, (std::vector<std::string>{"OnSetFocus", "OnKillFocus"}));
    log.names.clear();
    QCoreApplication::sendEvent(combo, &in);
    combo->setEditText("new text");
    QCoreApplication::sendEvent(combo, &out);
    // Text changed between focus in and out adds OnChange just before OnKillFocus.
    EXPECT_EQ(log.names, (std::vector<std::string>{"OnSetFocus", "OnChange", "OnKillFocus"}));
    log.names.clear();
    cb->DestroyControlWindow();
    // Destroying the window fires OnDestroy alone.
    EXPECT_EQ(log.names, std::vector<std::string>{"OnDestroy"});
}

// ---------------------------------------------------------------- list view

struct ListViewFixture {
    ComPtr<CIEListView> lv = CIEListView::create();
    ComPtr<IColumnHeaders> columns;
    ComPtr<IListItems> rows;
    ListViewFixture()
    {
        // The collections are fetched before any window exists and stay usable after it is
        // created.
        lv->get_ColumnHeaders(columns.put());
        lv->get_ListItems(rows.put());
    }
    ComPtr<IListItem> add(LONG index, const char16_t* key, const char16_t* text)
    {
        ComPtr<IListItem> r;
        EXPECT_EQ(rows->Add(index, Bstr(key), Bstr(text), r.put()), S_OK);
        return r;
    }
};

TEST(ListView, WhatWasAddedBeforeTheWindowIsWrittenWhenItIsCreated)
{
    QWidget host;
    ListViewFixture f;
    f.columns->Add(0, Bstr(u"name"), Bstr(u"Name"), 120);
    f.columns->Add(1, Bstr(u"type"), Bstr(u"Type"), -1);
    // Row indexes start at 1.
    ComPtr<IListItem> r1 = f.add(1, u"k1", u"one");
    ComPtr<IListSubItems> subs;
    ASSERT_EQ(r1->get_ListSubItems(subs.put()), S_OK);
    subs->Add(1, Bstr(u"s"), Bstr(u"first type"));
    f.add(2, u"k2", u"two");
    createWindow(f.lv.get(), &host);
    QTreeWidget* view = f.lv->viewWidget();
    ASSERT_EQ(view->columnCount(), 2);
    EXPECT_EQ(view->headerItem()->text(0), "Name");
    EXPECT_EQ(view->columnWidth(0), 120);
    EXPECT_EQ(rowsOf(view), (QStringList{"one", "two"}));
    // The second row has no sub-item, so its second column is empty.
    EXPECT_EQ(rowsOf(view, 1), (QStringList{"first type", ""}));
    // SubItems is a list of its own that nothing fills.
    Bstr text;
    EXPECT_EQ(r1->get_SubItems(1, &text), E_INVALIDARG);
}

TEST(ListView, WindowPositionsFollowIndexWhileTheCollectionAppends)
{
    QWidget host;
    ListViewFixture f;
    createWindow(f.lv.get(), &host);
    QTreeWidget* view = f.lv->viewWidget();
    f.add(1, u"a", u"A");
    // Index 1 places B first in the window, while the collection appends it, so item 2 is b.
    f.add(1, u"b", u"B");  // shown first, appended last
    EXPECT_EQ(rowsOf(view), (QStringList{"B", "A"}));
    ComPtr<IDispatch> second;
    ASSERT_EQ(f.rows->get_Item(Variant(2), second.put()), S_OK);
    Bstr key;
    second.as<IListItem>()->get_Key(&key);
    EXPECT_EQ(key, Bstr(u"b"));
    // A second Update shows the row again.
    second.as<IListItem>()->Update();
    // Update adds the row to the window again, giving three items for two rows.
    EXPECT_EQ(view->topLevelItemCount(), 3);
}

TEST(ListView, SelectionRemovalAndRenumbering)
{
    QWidget host;
    ListViewFixture f;
    createWindow(f.lv.get(), &host);
    QTreeWidget* view = f.lv->viewWidget();
    for (LONG i = 1; i <= 3; ++i) f.add(i, (u"k" + std::u16string(1, char16_t(u'0' + i))).c_str(), u"row");
    ComPtr<IListItem> selected;
    ASSERT_EQ(f.lv->get_SelectedItem(selected.put()), S_OK);
    // With nothing selected the call succeeds and returns null.
    EXPECT_EQ(selected.get(), nullptr);
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
    f.lv->put_MultiSelect(1);
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    view->topLevelItem(1)->setSelected(true);
    ASSERT_EQ(f.lv->get_SelectedItem(selected.put()), S_OK);
    ASSERT_TRUE(selected);
    Bstr key;
    selected->get_Key(&key);
    EXPECT_EQ(key, Bstr(u"k2"));
    LONG on = 0;
    selected->get_Selected(&on);
    EXPECT_EQ(on, 1);

    // Removing row 1 removes it from the window, and the rows left are renumbered 1 and 2.
    ASSERT_EQ(f.rows->Remove(Variant(1)), S_OK);
    EXPECT_EQ(view->topLevelItemCount(), 2);
    for (LONG pos = 1; pos <= 2; ++pos) {
        ComPtr<IDispatch> d;
        f.rows->get_Item(Variant(pos), d.put());
        LONG index = 0;
        d.as<IListItem>()->get_Index(&index);
        EXPECT_EQ(index, pos);
    }
    f.columns->Add(0, Bstr(u"c"), Bstr(u"C"), -1);
    // A column can be removed by its key as well as by position.
    ASSERT_EQ(f.columns->Remove(Variant(u"c")), S_OK);
    EXPECT_EQ(view->columnCount(), 0);
    f.rows->Clear();
    EXPECT_EQ(view->topLevelItemCount(), 0);
}

// ---------------------------------------------------------------- tree view

struct TreeFixture {
    ComPtr<CIETreeView> tv = CIETreeView::create();
    ComPtr<INodes> nodes;
    TreeFixture() { tv->get_Nodes(nodes.put()); }
    ComPtr<INode> add(const char16_t* relative, const char16_t* key, const char16_t* text)
    {
        ComPtr<INode> n;
        // Every node is added with the same relationship argument; relative names the key of the
        // parent.
        EXPECT_EQ(nodes->Add(Bstr(relative), Variant(4), Bstr(key), Bstr(text), Variant(), n.put()), S_OK);
        return n;
    }
};

// Lists items depth-first as slash-joined paths of their texts, such as "Root/A".
QStringList treeOf(QTreeWidget* view)
{
    QStringList out;
    std::function<void(QTreeWidgetItem*, QString)> walk = [&](QTreeWidgetItem* item, QString prefix) {
        out << prefix + item->text(0);
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), prefix + item->text(0) + "/");
    };
    for (int i = 0; i < view->topLevelItemCount(); ++i) walk(view->topLevelItem(i), "");
    return out;
}

TEST(TreeView, NodesNestByTheLastNodeWithTheParentsKey)
{
    // Both orders, nodes before the window and window before the nodes, must give the same tree
    // and keep the selection.
    for (bool windowFirst : {true, false}) {
        QWidget host;
        TreeFixture f;
        if (windowFirst) createWindow(f.tv.get(), &host);
        f.add(u"", u"root", u"Root");
        f.add(u"root", u"a", u"A");
        // An unknown parent key places the node at the top level.
        f.add(u"nobody", u"x", u"Loose");
        f.add(u"", u"a", u"Second A");
        // The parent is the latest node with key a, "Second A", not the earlier "A".
        f.add(u"a", u"c", u"Child of the later A");
        ComPtr<INode> sel = f.add(u"root", u"s", u"Selected");
        sel->put_Selected(1);
        if (!windowFirst) createWindow(f.tv.get(), &host);
        EXPECT_EQ(treeOf(f.tv->treeWidget()), (QStringList{"Root", "Root/A", "Root/Selected", "Loose", "Second A",
                                                           "Second A/Child of the later A"}))
            << windowFirst;
        LONG on = 0;
        sel->get_Selected(&on);
        EXPECT_EQ(on, 1) << windowFirst;
    }
}

TEST(TreeView, SelectingAnItemTellsThePageItsNodeEvenAfterARemoval)
{
    QWidget host;
    TreeFixture f;
    createWindow(f.tv.get(), &host);
    // The log is connected after the window is created, so only the events that follow are
    // counted.
    EventLog log(f.tv->identity(), uuidof<_IIETreeViewEvents>(), DispatchTableOf<_IIETreeViewEvents>::get());
    f.add(u"", u"1", u"first");
    f.add(u"", u"2", u"second");
    f.add(u"", u"3", u"third");
    QTreeWidget* view = f.tv->treeWidget();
    view->setCurrentItem(view->topLevelItem(0));
    ASSERT_EQ(log.args.size(), 1u);
    // The event's first argument is the node of the item that became current.
    EXPECT_EQ(textOf(log.args[0][0].pdispVal(), &INode::get_Text), Bstr(u"first"));
    ASSERT_EQ(f.nodes->Remove(Variant(1)), S_OK);
    // Removing node 1 leaves the window's items in place, and item 1 still reports its own node,
    // "second".
    EXPECT_EQ(view->topLevelItemCount(), 3);  // the window keeps its items
    view->setCurrentItem(view->topLevelItem(1));
    ASSERT_EQ(log.args.size(), 2u);
    EXPECT_EQ(textOf(log.args[1][0].pdispVal(), &INode::get_Text), Bstr(u"second"));
    // The removed node's item answers nothing.
    view->setCurrentItem(view->topLevelItem(0));
    // Selecting the removed node's item fires no event, and SelectedItem then answers S_OK with
    // null.
    EXPECT_EQ(log.args.size(), 2u);
    ComPtr<INode> none;
    EXPECT_EQ(f.tv->get_SelectedItem(none.put()), S_OK);
    EXPECT_EQ(none.get(), nullptr);
}

}  // namespace
}  // namespace zv::shellobjects::test
