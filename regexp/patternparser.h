#pragma once
// The pattern language of the regular-expression object, parsed into a tree.
//
//   "{...}" match group (captured, numbered from 0 by opening brace), "(...)"
//   plain group, "[...]" / "[^...]" sets, "." any character, "!" before an atom
//   "not here", "*" "+" "?" and their lazy forms, "|" between single atoms,
//   "\N" back-reference, "\a \b \c \d \h \n \q \w \z" abbreviations, "^" first
//   and "$" last as anchors.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zv::regexp {

struct CharRange {
    char16_t lo;
    char16_t hi;
};

enum class NodeKind {
    Literal,      // ch
    Any,          // "."
    Set,          // ranges, negated
    Sequence,     // children in order
    Group,        // children[0]: not captured
    Capture,      // children[0], index
    Alternation,  // children: the alternatives, first preferred
    Not,          // children[0]: succeeds where it does not match, consuming nothing
    Repeat,       // children[0], op '*' '+' '?', lazy
    BackRef,      // index
};

struct Node {
    NodeKind kind = NodeKind::Sequence;
    char16_t ch = 0;
    bool negated = false;
    std::vector<CharRange> ranges;
    std::vector<std::unique_ptr<Node>> children;
    char op = 0;
    bool lazy = false;
    int index = 0;
};

struct Pattern {
    bool anchorStart = false;  // "^" first: the match starts at the start of the text
    bool anchorEnd = false;    // "$" last: the match ends at the end of the text
    int captureCount = 0;
    std::unique_ptr<Node> body;         // a Sequence
    std::vector<const Node*> captures;  // the match groups by number, inside body
};

// Parses a pattern; null (with the reason in *error) when it is invalid, or
// (*tooDeep set) when it nests groups deeper than the parser goes.
std::unique_ptr<Pattern> parsePattern(std::u16string_view text, std::string* error = nullptr, bool* tooDeep = nullptr);

// Whether a node can match the empty text.
bool canMatchEmpty(const Node& node, const Pattern& pattern);
bool canMatchEmptyWith(const Node& node, const std::vector<const Node*>& captures);

}  // namespace zv::regexp
