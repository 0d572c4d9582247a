#include "tagreference.h"

#include "platform/xml/document.h"
#include "platform/xml/node.h"
#include "rowrules.h"

namespace zv::properties {

std::string upperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

namespace {

std::string descriptionOf(const xml::Node& owner)
{
    for (const xml::Node& child : owner.children()) {
        if (child.type() != xml::NodeType::Element || child.name() != "description") continue;
        xml::Node first = child.firstChild();
        // Only a CDATA section counts: plain text would be taken for HTML it was not written as.
        if (first && first.type() == xml::NodeType::CData) return first.value().value_or("");
        return {};
    }
    return {};
}

}  // namespace

void TagReference::clear()
{
    tags_.clear();
    enums_.clear();
}

bool TagReference::load(const std::filesystem::path& file)
{
    clear();
    std::shared_ptr<xml::Document> doc = xml::Document::load(file);
    if (!doc) return false;
    xml::Node root = doc->documentElement();
    if (!root) return false;
    for (const xml::Node& tag : root.select("Tags/Tag")) {
        TagEntry entry;
        entry.name = tag.attribute("name").value_or("");
        for (const xml::Node& a : tag.select("Attributes/Attribute"))
            entry.attributes.push_back(
                {a.attribute("name").value_or(""), descriptionOf(a), a.attribute("type").value_or("")});
        for (const xml::Node& e : tag.select("Events/Event")) entry.events.push_back(e.attribute("name").value_or(""));
        tags_.emplace(entry.name, std::move(entry));  // a repeated name keeps its first entry
    }
    for (const xml::Node& e : root.select("Enums/Enum")) {
        std::vector<std::string> values;
        for (const xml::Node& item : e.select("item")) values.push_back(item.attribute("value").value_or(""));
        enums_.emplace(e.attribute("name").value_or(""), std::move(values));
    }
    return true;
}

const TagEntry* TagReference::find(const std::string& key) const
{
    auto it = tags_.find(key);
    return it == tags_.end() ? nullptr : &it->second;
}

const std::vector<std::string>* TagReference::enumeration(const std::string& name) const
{
    auto it = enums_.find(name);
    return it == enums_.end() ? nullptr : &it->second;
}

AttributeCell TagReference::cellFor(const std::string& type) const
{
    AttributeCell cell;
    switch (leadingInt(type)) {
    case 1:
    case 3:
    case 5:
    case 14:
    case 19:
        cell.present = true;
        cell.kind = ckText;
        return cell;
    case 9:
        cell.present = true;
        cell.kind = ckTextDialogNotify;
        cell.dialog = "color";
        return cell;
    case 17:
        cell.present = true;
        cell.kind = ckTrueFalseCheck;
        return cell;
    default: break;
    }
    if (const std::vector<std::string>* values = enumeration(type)) {
        cell.present = true;
        cell.kind = ckEditList;
        cell.choices = *values;
    }
    return cell;
}

std::string TagReference::keyFor(const std::string& tagName, const std::string& inputType)
{
    std::string name = upperAscii(tagName);
    if (name != "INPUT") return name;
    return name + "_" + upperAscii(inputType.empty() ? std::string("text") : inputType);
}

void TagReference::buildRows(PropertyList& list, const std::string& key,
                             const std::function<std::string(const char*)>& tr,
                             std::vector<std::string>& rowNames) const
{
    rowNames.clear();
    list.deleteAllItems();
    auto add = [&](int parent, const std::string& caption) {
        rowNames.push_back(caption);
        return list.insertChildItem(parent, caption, ckReadOnly);
    };
    int props = add(-1, tr("PW_HTML_PROPS"));
    const TagEntry* entry = find(key);
    if (!entry) {
        list.redraw();
        return;
    }
    for (const TagAttribute& a : entry->attributes) {
        int row = add(props, a.name);
        list.setItemHelp(row, a.description);
        AttributeCell cell = cellFor(a.type);
        if (!cell.present) continue;
        if (cell.choices.empty()) {
            list.setItemCell(row, cell.kind, "");
        } else {
            for (const std::string& v : cell.choices) list.setItemCell(row, cell.kind, v);
        }
        if (!cell.dialog.empty()) list.setItemAttribute(row, "dialog", cell.dialog);
    }
    int events = add(-1, tr("PW_HTML_EVENTS"));
    list.collapseItem(events);
    for (const std::string& e : entry->events) list.setItemCell(add(events, e), ckText, "");
    list.redraw();
}

}  // namespace zv::properties
