/*
 * Makes an editable combo box that never inserts typed text as an item, and lets the command
 * router drive it through IComboView. Keys pass through a CBoxKeyFilter, whose notifications the
 * box forwards. A choice from the list emits selected with the box's control number. The methods
 * that replace the content block signals, so changes made in code are not reported as user
 * choices.
 */
#include "cmbbtn.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <algorithm>

#include "boxkeyfilter.h"
#include "platform/text/text.h"

namespace zv::shell {

CCmbBtn::CCmbBtn(int control, int width, QWidget* parent) : QComboBox(parent), control_(control)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setFocusPolicy(Qt::StrongFocus);
    if (width > 0) setFixedWidth(width);
    // The filter is parented to the line edit and is deleted with it.
    auto* keys = new CBoxKeyFilter(lineEdit(), control);
    // A click gives the focus to the box, which hands the keys to its line edit directly.
    installEventFilter(keys);
    connect(keys, &CBoxKeyFilter::notify, this, &CCmbBtn::notify);
    connect(this, &QComboBox::activated, this, [this] { emit selected(control_); });
}

void CCmbBtn::setItems(const std::vector<std::string>& items)
{
    std::vector<std::string> sorted = items;
    // Sorted ignoring case; the stable sort keeps names that differ only in case in their given
    // order.
    std::stable_sort(sorted.begin(), sorted.end(), zv::text::LessNoCase());
    QSignalBlocker block(this);
    QComboBox::clear();
    for (const std::string& item : sorted) addItem(QString::fromStdString(item));
    // Selects the first item so that the field is not left blank after refilling a nonempty list.
    if (QComboBox::count() > 0) QComboBox::setCurrentIndex(0);
    showFromStart();
}

void CCmbBtn::setCurrentIndex(int index)
{
    QComboBox::setCurrentIndex(index);
    showFromStart();
}

void CCmbBtn::showFromStart()
{
    if (QLineEdit* edit = lineEdit(); edit && !edit->hasFocus()) edit->setCursorPosition(0);
}

void CCmbBtn::clear()
{
    QSignalBlocker block(this);
    QComboBox::clear();
    setEditText(QString());
}

int CCmbBtn::currentIndex() const
{
    const QString text = currentText();
    const int index = QComboBox::currentIndex();
    // The stored index counts only while the field still shows that item's text, because typing
    // changes the text without changing the index.
    if (index >= 0 && QComboBox::itemText(index) == text) return index;
    // A typed text that the box completed to one of its items (or typed in full) is that item.
    return findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void CCmbBtn::setText(const std::string& text)
{
    QSignalBlocker block(this);
    // Clearing the index first means a stale selection is not reported afterwards: currentIndex
    // then looks the text up instead.
    QComboBox::setCurrentIndex(-1);
    setEditText(QString::fromStdString(text));
    showFromStart();
}

bool CCmbBtn::isBeingEdited() const
{
    // Focus on the box or on its field, or an open drop-down list, all count as editing.
    return hasFocus() || (lineEdit() && lineEdit()->hasFocus()) || (view() && view()->isVisible());
}

}  // namespace zv::shell
