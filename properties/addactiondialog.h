#pragma once
// The Add Action dialog: a category combo box (first entry: all categories)
// over a sorted list of actions; OK answers the category and the action.

#include <QDialog>
#include <optional>

#include "actioncatalog.h"
#include "viewframe.h"

class QComboBox;
class QListWidget;

namespace zv::properties {

class CAddActionDialog : public QDialog {
    Q_OBJECT
public:
    // tr gives the dialog's texts; components is the components folder.
    CAddActionDialog(const std::filesystem::path& components, const std::string& side,
                     const std::function<std::string(const char*)>& tr, QWidget* parent = nullptr);
    std::optional<ActionChoice> choice() const { return choice_; }
    QComboBox* categories() const { return combo_; }
    QListWidget* actions() const { return list_; }
    void accept() override;

private:
    void listActions();

    ActionCatalog catalog_;
    QComboBox* combo_ = nullptr;
    QListWidget* list_ = nullptr;
    std::optional<ActionChoice> choice_;
};

}  // namespace zv::properties
