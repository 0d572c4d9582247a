/*
 * Builds the Find or Replace dialog for an EditView and passes its buttons on to the view's search
 * commands. The constructor fills the fields from the thread's FindReplaceState: histories,
 * replacement text, options and direction. Each button first calls takeOptions, which writes the
 * dialog's current fields back into that shared state, and then runs the matching command on the
 * view. Replace mode adds a replace-with box and the Replace and Replace All buttons. Find mode
 * adds Up and Down and Mark All instead.
 */
#include "finddialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editview.h"
#include "findreplacestate.h"

namespace zv::editor {

namespace {

// Makes an editable combo box listing the past entries with text as its current entry; the parent
// owns it and deletes it with the dialog.
QComboBox* historyBox(const QStringList& history, const QString& text, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->addItems(history);
    box->setCurrentText(text);
    box->setMinimumWidth(240);
    // As wide as its longest text, up to some eighty letters: a pasted pattern of thousands would make the
    // dialog wider than the screen and push its buttons off it.
    box->setMaximumWidth(std::max(240, box->fontMetrics().averageCharWidth() * 80));
    return box;
}

}  // namespace

FindDialog::FindDialog(EditView* view, bool replace, const QString& initialText, QWidget* parent)
    : QDialog(parent), view_(view), replace_(replace)
{
    FindReplaceState& st = FindReplaceState::forThisThread();
    setWindowTitle(replace ? tr("Replace") : tr("Find"));
    auto* form = new QFormLayout;
    find_ = historyBox(st.findHistory, initialText, this);
    form->addRow(tr("Fi&nd what:"), find_);
    if (replace) {
        // replaceWith_ stays null in find mode; takeOptions tests it to tell the two modes apart.
        replaceWith_ = historyBox(st.replaceHistory, st.replaceText, this);
        form->addRow(tr("Re&place with:"), replaceWith_);
    }
    wholeWord_ = new QCheckBox(tr("Match &whole word only"), this);
    matchCase_ = new QCheckBox(tr("Match &case"), this);
    regex_ = new QCheckBox(tr("Regular &expression"), this);
    wholeWord_->setChecked(st.wholeWord);
    matchCase_->setChecked(st.matchCase);
    regex_->setChecked(st.regex);
    auto* options = new QVBoxLayout;
    options->addWidget(wholeWord_);
    options->addWidget(matchCase_);
    options->addWidget(regex_);

    auto* side = new QGroupBox(replace ? tr("Replace In") : tr("Direction"), this);
    auto* sideLayout = new QVBoxLayout(side);
    if (replace) {
        auto* selection = new QRadioButton(tr("&Selection"), side);
        // These radio buttons are not stored, so the disabled Selection choice never reaches the
        // shared state.
        selection->setEnabled(false);
        auto* whole = new QRadioButton(tr("Wh&ole file"), side);
        whole->setChecked(true);
        sideLayout->addWidget(selection);
        sideLayout->addWidget(whole);
    } else {
        // up_ and down_ exist only in find mode; in replace mode they stay null, which takeOptions
        // checks.
        up_ = new QRadioButton(tr("&Up"), side);
        down_ = new QRadioButton(tr("&Down"), side);
        (st.down ? down_ : up_)->setChecked(true);
        sideLayout->addWidget(up_);
        sideLayout->addWidget(down_);
    }
    auto* row = new QHBoxLayout;
    row->addLayout(options);
    row->addWidget(side);

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    auto* next = buttons->addButton(tr("&Find Next"), QDialogButtonBox::ActionRole);
    // Being the default button, it runs when Enter is pressed in the find box.
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, &FindDialog::findNext);
    if (!replace) {
        // Like every other button, it stores the dialog's text and options in the state before the
        // view acts.
        connect(buttons->addButton(tr("&Mark All"), QDialogButtonBox::ActionRole), &QPushButton::clicked, this, [this] {
            takeOptions();
            view_->markAll();
        });
    }
    if (replace) {
        connect(buttons->addButton(tr("&Replace"), QDialogButtonBox::ActionRole), &QPushButton::clicked, this,
                &FindDialog::replaceOne);
        connect(buttons->addButton(tr("Replace &All"), QDialogButtonBox::ActionRole), &QPushButton::clicked, this,
                &FindDialog::replaceAll);
    }
    // The dialog's own English text, as its labels: Qt's standard button would speak the interface language.
    connect(buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole), &QPushButton::clicked, this,
            &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addLayout(row);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addWidget(buttons);
}

void FindDialog::takeOptions()
{
    FindReplaceState& st = FindReplaceState::forThisThread();
    st.fromReplace = replace_;
    st.wholeWord = wholeWord_->isChecked();
    st.matchCase = matchCase_->isChecked();
    st.regex = regex_->isChecked();
    if (down_) st.down = down_->isChecked();
    // Replace mode has no direction choice, so it always searches downward.
    if (replace_) st.down = true;
    const QString find = find_->currentText();
    const QString with = replaceWith_ ? replaceWith_->currentText() : QString();
    // Find mode passes a null pointer rather than an empty string for the replacement.
    st.remember(find, replaceWith_ ? &with : nullptr);
}

void FindDialog::findNext()
{
    takeOptions();
    // The view's answer is not used here; the view warns and moves the caret itself.
    view_->findNext();
}

void FindDialog::replaceOne()
{
    takeOptions();
    view_->replaceCurrent();
}

void FindDialog::replaceAll()
{
    takeOptions();
    // The count that replaceAll returns is dropped.
    view_->replaceAll();
}

}  // namespace zv::editor
