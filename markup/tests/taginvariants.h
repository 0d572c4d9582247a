#pragma once
// What rebuilding a start tag must keep, as one check that the tests and the
// fuzz target of the tag parser share. Depends on MarkupKitCore only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tagparser.h"
#include "testtext.h"

namespace zv::markup::test {

// A plain attribute list with the semantics of the tag object's list.
class PlainAttrList : public AttrList {
public:
    struct Item {
        std::u16string name;
        std::optional<std::u16string> value;  // a null value reads as empty
        int32_t type = kAttrText;
        bool isAttr = true;
    };
    std::vector<Item> items;

    // The list parsing gives for the text.
    static PlainAttrList parsed(std::u16string_view text, std::u16string_view name);
    // The first attribute named so, without regard to case; null when none.
    Item* get(std::u16string_view name);

    size_t count() override { return items.size(); }
    bool item(size_t index, std::u16string& name, AttrValue& out) override;
};

// Checks the start tag at the beginning of `text` (cut as the edit helper cuts
// it: from the first "<" to the first ">" outside double quotes; nothing to
// check without one):
//  - rebuilding it with its unedited attribute list gives it back byte for byte;
//  - after one edit of the list (a value set, a flag set or cleared, an attribute
//    removed or added), parsing the rebuilt text gives every other attribute with
//    its old name, value and type in its old order, the edited one as edited, and
//    the tag still ends at its last character and closes itself exactly when it did.
// Answers what failed, empty when everything held. The work is bounded: at most
// 64 attributes of a tag are edited one at a time.
std::string checkTagInvariants(std::u16string_view text);

}  // namespace zv::markup::test
