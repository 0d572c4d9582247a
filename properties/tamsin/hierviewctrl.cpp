/*
 * Lays out the column header, the tree list and, with a help pane, a splitter bar and a help host
 * stacked at the bottom, and keeps the help height when the bar is dragged. Selection notices from
 * the list come here first: the help text follows the selected row and the notice is then passed
 * on to the owner, while editing notices go from the list to the owner directly.
 */
#include "properties/tamsin/hierviewctrl.h"

#include <QResizeEvent>

#include "properties/tamsin/exheaderctrl.h"
#include "properties/tamsin/helpview.h"
#include "properties/tamsin/splitterbar.h"

namespace zv::properties::tamsin {

namespace {
constexpr int kHeaderHeight = 20;
constexpr int kSplitterHeight = 4;
}  // namespace

HierViewCtrl::HierViewCtrl(QWidget* parent, Help help) : QWidget(parent), helpPane_(help != Help::None)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    header_ = new ExHeaderCtrl(this);
    // Zero size until sizeLogic finds showHeader_ set.
    header_->setGeometry(0, 0, 0, 0);
    list_ = new ExTreeListCtrl(this);
    list_->setObjectName(QStringLiteral("ExHList"));
    list_->setSelectionOwner(this);
    if (helpPane_) {
        splitter_ = new SplitterBar(this);
        splitter_->SetVertical(false);
        splitter_->setOwner(this);
        host_ = new QWidget(this);
        host_->setObjectName(QStringLiteral("HelpHost"));
        host_->setAutoFillBackground(true);
        host_->setBackgroundRole(QPalette::Button);
        // Help::Blank keeps host and splitter but no view; help_ stays null and SetHelpText only
        // stores the text.
        if (help == Help::Browser) {
            help_ = new HelpView(host_);
            help_->setGeometry(host_->rect());
        }
        helpHeight_ = 2 * rules::kRowHeight;
    }
    sizeLogic();
}

HierViewCtrl::~HierViewCtrl()
{
    owner_ = nullptr;
    // The list is a child and is destroyed after this body runs, so it is detached from both
    // owners first.
    list_->setOwner(nullptr);
    list_->setSelectionOwner(nullptr);
}

void HierViewCtrl::setOwner(TreeListOwner* owner)
{
    owner_ = owner;
    list_->setOwner(owner);
}

int HierViewCtrl::AddColumn(const std::string& caption, int percent, int image)
{
    header_->addItem(caption, percent, image);
    // Header and list get the same share; the list's column index is returned.
    return list_->addColumn(percent);
}

void HierViewCtrl::DeleteAllItems()
{
    list_->DeleteAllItems();
    SetHelpText("");
}

void HierViewCtrl::Redraw() { list_->repaint(); }

void HierViewCtrl::SetHelpText(const std::string& text)
{
    helpText_ = text;
    if (help_) help_->setHelpText(text);
}

void HierViewCtrl::setShowHeader(bool show)
{
    showHeader_ = show;
    sizeLogic();
}

void HierViewCtrl::resizeEvent(QResizeEvent*) { sizeLogic(); }

void HierViewCtrl::sizeLogic()
{
    const int W = width();
    const int H = height();
    header_->setGeometry(0, 0, showHeader_ ? W : 0, showHeader_ ? kHeaderHeight : 0);
    const int y = showHeader_ ? kHeaderHeight : 0;
    // With a help pane the list gives up helpHeight_ plus the bar; its height never goes below 0.
    const int reserve = helpPane_ ? helpHeight_ + kSplitterHeight : 0;
    list_->setGeometry(0, y, W, std::max(0, H - y - reserve));
    if (helpPane_) {
        // Bar and host are pinned to the bottom edge, so a resize changes only the list's height.
        splitter_->setGeometry(0, H - helpHeight_ - kSplitterHeight, W, kSplitterHeight);
        host_->setGeometry(0, H - helpHeight_, W, helpHeight_);
        if (help_) help_->setGeometry(host_->rect());
    }
}

void HierViewCtrl::selChanged(ExTreeListCtrl* list, int id)
{
    // With any help pane, a blank one included, the help text is set before the owner hears of the
    // change.
    if (helpPane_) SetHelpText(list_->GetItemHelp(id));
    if (owner_) owner_->selChanged(list, id);
}

void HierViewCtrl::splitterMoved(SplitterBar*, QPoint globalPos)
{
    if (!helpPane_) return;
    // The lower limit counts the bar too, so that the help pane keeps 22 pixels.
    const int hostBottom = host_->y() + host_->height();
    const int y = rules::clampPaneSplitter(mapFromGlobal(globalPos).y(), list_->y(), hostBottom - kSplitterHeight);
    // d is how far the bar moves up: from y 200 to 180 gives 20, so the list loses 20 pixels, the
    // bar rises 20 and the host grows 20, the three staying stacked without gaps.
    const int d = splitter_->y() - y;
    list_->setGeometry(list_->x(), list_->y(), list_->width(), list_->height() - d);
    splitter_->move(splitter_->x(), splitter_->y() - d);
    host_->setGeometry(host_->x(), host_->y() - d, host_->width(), host_->height() + d);
    if (help_) help_->setGeometry(host_->rect());
    // Stored so that the next sizeLogic keeps the dragged height.
    helpHeight_ = host_->height();
}

}  // namespace zv::properties::tamsin
