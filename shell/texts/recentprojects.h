#pragma once
// The Recent Projects menu: the list that the engine and the project dialogs
// keep in the profile section "Recent Document List" (values "Document1" to
// "Document10"), read again every time the popup opens; an entry that fails to
// open is removed from the list and from the profile.

#include <memory>
#include <string>
#include <vector>

#include "shell/commands/ports.h"

class QMenu;

namespace zv::shell {

class CCommandRouter;

inline constexpr const char* kRecentKey = "Software\\Brenvale\\ZorvaneStudio\\Recent Document List";

class CRecentProjectList {
public:
    // Reads the ten entries (missing ones empty).
    static CRecentProjectList load(const std::string& key = kRecentKey);

    const std::vector<std::string>& entries() const { return entries_; }
    // Removes entry i (from 1); the later ones move up.
    void remove(int i);
    // Writes the non-empty entries back as Document1, Document2, ... and removes the others.
    bool save() const;

    struct Item {
        int index;         // the entry, from 1
        std::string text;  // "1. /path/Demo.zvs", with "&" doubled so that it shows as written
    };
    std::vector<Item> menuItems() const;

private:
    std::string key_;
    std::vector<std::string> entries_;
};

class CRecentProjectsMenu {
public:
    CRecentProjectsMenu(IShellPort& shell, CCommandRouter& router) : shell_(shell), router_(router) {}

    // Replaces the list with the profile's (when the popup opens).
    void reload(const std::string& key = kRecentKey);
    const CRecentProjectList* list() const { return list_.get(); }
    // Opens entry i (from 1) of the list read last; an entry whose opening
    // raises an error leaves the list and the profile, and the error is reported.
    void open(int i);
    // Drops the list (the frame closes).
    void drop() { list_.reset(); }

    // Fills menu with the entries every time it is about to be shown.
    void attach(QMenu* menu);

private:
    IShellPort& shell_;
    CCommandRouter& router_;
    std::unique_ptr<CRecentProjectList> list_;
};

}  // namespace zv::shell
