/*
 * Makes the address box a line edit that forwards its key filter's notifications, which carry its
 * control number.
 */
#include "editbtn.h"

#include "boxkeyfilter.h"

namespace zv::shell {

ZVEditBtn::ZVEditBtn(int control, int width, QWidget* parent) : QLineEdit(parent), control_(control)
{
    setFocusPolicy(Qt::StrongFocus);
    if (width > 0) setFixedWidth(width);
    // The filter is parented to this box and deleted with it.
    auto* keys = new CBoxKeyFilter(this, control);
    connect(keys, &CBoxKeyFilter::notify, this, &ZVEditBtn::notify);
}

void ZVEditBtn::setText(const std::string& text)
{
    QLineEdit::setText(QString::fromStdString(text));
    // Long addresses show their beginning.
    setCursorPosition(0);
}

}  // namespace zv::shell
