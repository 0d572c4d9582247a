#include "toolbarstate.h"

#include <charconv>
#include <set>
#include <string>

#include "menuresource.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"

namespace zv::shell {

namespace {

std::string barKey(int id) { return std::string(kToolBarsKey) + "\\Bar" + std::to_string(id); }

void collectMenuCommands(const std::vector<MenuEntry>& items, std::set<int>& out)
{
    for (const MenuEntry& e : items) {
        if (e.command) out.insert(e.command);
        collectMenuCommands(e.items, out);
    }
}

const std::set<int>& knownButtons()
{
    static const std::set<int> known = [] {
        std::set<int> s;
        for (const ToolBarDef& d : toolBarDefs())
            for (int b : d.buttons)
                if (b != kSeparator) s.insert(b);
        collectMenuCommands(mainMenu(), s);
        return s;
    }();
    return known;
}

std::optional<int> parseInt(std::string_view text)
{
    text = zv::text::trim(text);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string joinInts(const std::vector<int>& values)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(values[i]);
    }
    return out;
}

}  // namespace

bool isToolBarButton(int button)
{
    if (button == kSeparator) return true;
    if (button < 0) return -button <= static_cast<int>(mainMenu().size());
    return knownButtons().count(button) != 0;
}

std::vector<ToolBarState> defaultToolBarStates()
{
    std::vector<ToolBarState> states;
    int line = -1;
    for (const ToolBarDef& d : toolBarDefs()) {
        ToolBarState s;
        s.id = d.id;
        s.visible = d.shown;
        s.side = 0;
        if (d.dockedNextTo == 0) {
            s.line = ++line;
            s.order = 0;
        } else {
            for (const ToolBarState& other : states)
                if (other.id == d.dockedNextTo) {
                    s.line = other.line;
                    s.order = other.order + 1;
                }
        }
        s.buttons = d.buttons;
        states.push_back(std::move(s));
    }
    return states;
}

std::optional<ToolBarState> defaultToolBarState(int id)
{
    for (ToolBarState& s : defaultToolBarStates())
        if (s.id == id) return s;
    return std::nullopt;
}

std::vector<ToolBarState> readToolBarStates()
{
    std::vector<ToolBarState> states = defaultToolBarStates();
    for (ToolBarState& s : states) {
        const std::string key = barKey(s.id);
        if (!zv::reg::keyExists(HKEY_CURRENT_USER, key)) continue;
        auto number = [&](const char* name) { return zv::reg::getDword(HKEY_CURRENT_USER, key, name); };
        auto visible = number("Visible");
        auto side = number("Side");
        auto line = number("Line");
        auto order = number("Order");
        auto buttons = zv::reg::getString(HKEY_CURRENT_USER, key, "Buttons");
        if (!visible || !side || *side > 3 || !line || *line > 64 || !order || *order > 64 || !buttons) continue;
        ToolBarState read;
        read.id = s.id;
        read.visible = *visible != 0;
        read.side = static_cast<int>(*side);
        read.line = static_cast<int>(*line);
        read.order = static_cast<int>(*order);
        if (!buttons->empty()) {
            for (const std::string& part : zv::text::split(*buttons, ',')) {
                auto b = parseInt(part);
                if (b && isToolBarButton(*b)) read.buttons.push_back(*b);
            }
        }
        s = std::move(read);
    }
    return states;
}

void writeToolBarStates(const std::vector<ToolBarState>& states)
{
    zv::reg::deleteTree(HKEY_CURRENT_USER, kToolBarsKey);
    for (const ToolBarState& s : states) {
        const std::string key = barKey(s.id);
        zv::reg::setDword(HKEY_CURRENT_USER, key, "Visible", s.visible ? 1 : 0);
        zv::reg::setDword(HKEY_CURRENT_USER, key, "Side", static_cast<DWORD>(s.side));
        zv::reg::setDword(HKEY_CURRENT_USER, key, "Line", static_cast<DWORD>(s.line));
        zv::reg::setDword(HKEY_CURRENT_USER, key, "Order", static_cast<DWORD>(s.order));
        zv::reg::setString(HKEY_CURRENT_USER, key, "Buttons", joinInts(s.buttons));
    }
}

}  // namespace zv::shell
