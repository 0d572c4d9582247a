/*
 * Reads, edits and writes the recent-project list, stored in the current user's registry as values
 * Document1 through Document{kMaxRecentProjects}, and shows it as a menu. CRecentProjectList::load
 * always yields kMaxRecentProjects entries, using "" for a missing value. remove() shifts the
 * later entries up, and save() writes the non-empty entries under consecutive names.
 * CRecentProjectsMenu reloads the list each time the popup opens and builds numbered actions. When
 * opening a project raises an error, that entry is removed, saved and reported.
 */
#include "recentprojects.h"

#include <QAction>
#include <QMenu>

#include "menutexts.h"
#include "shell/commandids.h"
#include "shell/commands/commandrouter.h"
#include "shell/shellcodes.h"
#include "platform/registry/registry.h"

namespace zv::shell {

namespace {

constexpr const char* kRecentItem = "zvRecentItem";

// For example, valueName(3) is "Document3".
std::string valueName(int i) { return "Document" + std::to_string(i); }

}  // namespace

CRecentProjectList CRecentProjectList::load(const std::string& key)
{
    CRecentProjectList list;
    list.key_ = key;
    for (int i = 1; i <= kMaxRecentProjects; ++i)
        list.entries_.push_back(zv::reg::getString(HKEY_CURRENT_USER, key, valueName(i)).value_or(""));
    return list;
}

void CRecentProjectList::remove(int i)
{
    if (i < 1 || size_t(i) > entries_.size()) return;
    entries_.erase(entries_.begin() + (i - 1));
    // Padding keeps the size fixed. For example, removing 2 from [a, b, c, "", …] gives [a, c, "",
    // "", …].
    entries_.push_back("");
}

bool CRecentProjectList::save() const
{
    bool ok = true;
    int n = 0;
    for (const std::string& e : entries_)
        if (!e.empty()) ok = zv::reg::setString(HKEY_CURRENT_USER, key_, valueName(++n), e) == ERROR_SUCCESS && ok;
    for (int i = n + 1; i <= kMaxRecentProjects; ++i) {
        // Only values after the last one written are deleted, and only those that exist. A failed
        // delete does not change the result.
        if (zv::reg::getString(HKEY_CURRENT_USER, key_, valueName(i)))
            zv::reg::deleteValue(HKEY_CURRENT_USER, key_, valueName(i));
    }
    return ok;
}

std::vector<CRecentProjectList::Item> CRecentProjectList::menuItems() const
{
    std::vector<Item> items;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].empty()) continue;
        // The number is the entry's position, so a gap in the profile shows as a gap in the
        // numbering, for example 1 and then 3.
        std::string text = std::to_string(i + 1) + ". ";
        // A menu takes "&" for a mnemonic; doubled, it shows as written.
        for (char c : entries_[i]) {
            text += c;
            if (c == '&') text += '&';
        }
        items.push_back({int(i + 1), std::move(text)});
    }
    return items;
}

void CRecentProjectsMenu::reload(const std::string& key)
{
    list_ = std::make_unique<CRecentProjectList>(CRecentProjectList::load(key));
}

void CRecentProjectsMenu::open(int i)
{
    // list_ is null after drop() or after a failed open, until the next reload.
    if (!list_ || i < 1 || size_t(i) > list_->entries().size()) return;
    // The path is copied because remove() below changes the vector.
    std::string path = list_->entries()[size_t(i) - 1];
    if (path.empty()) return;
    std::optional<ComError> raised;
    router_.openProjectFile(path, &raised);
    if (!raised) return;
    list_->remove(i);
    list_->save();
    // The list is dropped so no stale index is used until the popup reloads it.
    list_.reset();
    // The error is reported only after the list and the profile no longer hold the entry.
    shell_.reportComError(*raised, kCodeOpenProject);
}

void CRecentProjectsMenu::attach(QMenu* menu)
{
    if (!menu) return;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        // Reloading first guarantees list_ is not null in the loop below.
        reload();
        // The items of the last opening go; the menu's own placeholder items stay hidden.
        for (QAction* a : menu->actions()) {
            if (a->property(kRecentItem).isValid()) {
                menu->removeAction(a);
                a->deleteLater();
            } else {
                a->setVisible(false);
            }
        }
        for (const auto& item : list_->menuItems()) {
            auto* action = new QAction(QString::fromStdString(item.text), menu);
            action->setProperty(kRecentItem, item.index);
            // Paths are data, so translatePopup must leave them as they are.
            keepUntranslated(action);
            int index = item.index;
            QObject::connect(action, &QAction::triggered, menu, [this, index] { open(index); });
            menu->addAction(action);
        }
    });
}

}  // namespace zv::shell
