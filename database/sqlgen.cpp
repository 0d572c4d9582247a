/*
 * Builds SQL SELECT text for an engine component from its attributes: the data source text becomes
 * table entries, join links become either ANSI JOIN trees or WHERE-syntax conditions, table
 * parameters become a WHERE clause, and fields, a field list and expression children become the
 * column list. Build runs OrderBy, ColumnList, BuildFrom and BuildWhere in that order, and
 * BuildWhere reads the joinWhere_ that BuildFrom leaves behind. Every SplitDataSource call appends
 * to tableList_, which TableText searches. status_ and refusal_ keep the first refusal from any
 * step, and nothing here resets them. AnsiJoinText builds Node trees, merges trees that share a
 * table, and places the conditions that close cycles before NodeText writes nested joins.
 */
#include "sqlgen.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "ansitext.h"
#include "engineaccess.h"

namespace zv::database {

namespace {

// A bracket count beyond this is a typing slip, not a nesting anyone writes.
constexpr int kMaxBrackets = 32;

// Reading the engine: a failed call or a null string is "".
std::string attr(IZVObject* o, const char* name) { return attributeOr(o, name); }

// Collects a collection's items by 1-based index and skips any that fail or are null, so output
// positions need not match collection positions. present reports only that the collection itself
// was obtained, even when it is empty or its count fails.
std::vector<ComPtr<IZVObject>> items(IZVObject* o, const char* collectionName, bool* present = nullptr)
{
    std::vector<ComPtr<IZVObject>> out;
    ComPtr<IZVCollection> c;
    if (present) *present = false;
    if (FAILED(collection(o, collectionName, &c)) || !c) return out;
    if (present) *present = true;
    LONG n = 0;
    if (FAILED(count(c.get(), &n))) return out;
    for (LONG i = 1; i <= n; ++i) {
        ComPtr<IZVObject> it;
        if (SUCCEEDED(item(c.get(), i, &it)) && it) out.push_back(std::move(it));
    }
    return out;
}

// StrToInt: the integer at the start of the text, 0 when there is none.
int leadingInt(const std::string& s)
{
    // Skips spaces and tabs, reads one optional sign, then digits. For example "  -12x" gives -12
    // and "abc" gives 0.
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    long v = 0;
    // Capping at 1000000 after each digit keeps v * 10 + 9 far inside long, so "99999999" gives
    // 1000000 without overflow.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min(v * 10 + (s[i] - '0'), 1000000L);
    return static_cast<int>(neg ? -v : v);
}

// Accepts ASCII letters, digits, underscore and any byte from 0x80 up, so UTF-8 letters pass.
// "cust_id" passes, "a b" and the empty string do not.
bool isPlaceholderName(std::string_view s)
{
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80))
            return false;
    return true;
}

}  // namespace

// One table in a join tree. name is the table key, condition is the ON text that joins it to its
// parent, and keyword is its JOIN keyword. Children are owned, and parent is a raw back pointer
// that must be reset whenever a node moves.
struct SqlGeneration::Node {
    std::string name, condition, keyword;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

using NodePtr = std::unique_ptr<SqlGeneration::Node>;

}  // namespace

SqlGeneration::SqlGeneration(IZVObject* component, const CDatabaseSettings& settings, const SetDataValues* setData)
    : component_(component), settings_(settings), setData_(setData)
{}

// Only the first message is kept, while status_ becomes E_INVALIDARG on every refusal. Build, From
// and Columns return that status.
void SqlGeneration::Refuse(std::string_view name)
{
    if (status_ == S_OK)
        refusal_ = "The name \"" + std::string(name) + "\" needs delimiters, and its database type has none.";
    status_ = E_INVALIDARG;
}

// Reads dot-separated parts, each either delimited (unwrapped and flagged) or plain up to a dot or
// blank. Whatever follows is the alias, after an optional "AS ". With square brackets as
// delimiters, "dbo.[Order Lines] AS ol" gives parts dbo and Order Lines, name "dbo.Order Lines"
// and alias "ol".
TableEntry SqlGeneration::ParseReference(std::string_view reference) const
{
    TableEntry e;
    std::string ref = trimBlanks(reference);
    size_t i = 0;
    for (;;) {
        size_t end = settings_.DelimitedEnd(ref, i);
        if (end != std::string::npos) {
            e.parts.push_back({settings_.Unwrap(std::string_view(ref).substr(i, end - i)), true});
            i = end;
        } else {
            // A plain part ends at a dot, space or tab. An empty reference yields one empty part.
            size_t j = i;
            while (j < ref.size() && ref[j] != '.' && ref[j] != ' ' && ref[j] != '\t') ++j;
            e.parts.push_back({ref.substr(i, j - i), false});
            i = j;
        }
        // A dot leads to another part; anything else ends the name.
        if (i < ref.size() && ref[i] == '.') {
            ++i;
            continue;
        }
        break;
    }
    // The name joins the unwrapped texts, so it carries no delimiters.
    for (size_t k = 0; k < e.parts.size(); ++k) e.name += (k ? "." : "") + e.parts[k].text;
    std::string rest = trimBlanks(std::string_view(ref).substr(i));
    // "AS " is matched without regard to case, and only when text follows it.
    if (rest.size() > 3 && sameNoCase(rest.substr(0, 3), "as ")) rest = trimBlanks(rest.substr(3));
    e.aliasDelimited = !rest.empty() && settings_.IsDelimited(rest);
    if (e.aliasDelimited) rest = settings_.Unwrap(rest);
    e.alias = rest;
    return e;
}

// Each entry is also appended to tableList_ on every call. Repeated calls therefore add
// duplicates, and TableText uses the first match.
std::vector<TableEntry> SqlGeneration::SplitDataSource(std::string_view text)
{
    std::vector<TableEntry> out;
    // Commas inside delimited names belong to the names.
    for (std::string_view reference : settings_.SplitOutsideDelimiters(text, ','))
        out.push_back(ParseReference(reference));
    tableList_.insert(tableList_.end(), out.begin(), out.end());
    return out;
}

// One name part as written: kept when it is one complete delimited name,
// otherwise delimited where the type needs it (inner right delimiters doubled).
std::string SqlGeneration::QuoteName(std::string_view raw)
{
    // Text that is empty, "*", already delimited or not needing delimiters comes back unchanged.
    // When the settings lack a delimiter, the name is refused and returned raw so generation can
    // go on, but Build then fails.
    std::string part = trimBlanks(raw);
    if (part.empty() || part == "*") return part;
    if (settings_.IsDelimited(part)) return part;
    if (!settings_.DelimIsRequired(part)) return part;
    if (settings_.fieldLeftDelim.empty() || settings_.fieldRightDelim.empty()) {
        Refuse(part);
        return part;
    }
    return settings_.Quote(part);
}

// With splitAtDot, each dotted part is judged and quoted on its own, so one part may get
// delimiters while another does not.
std::string SqlGeneration::QuoteQualified(std::string_view identifier, bool splitAtDot)
{
    if (identifier.empty()) return std::string();
    if (!splitAtDot) return QuoteName(identifier);
    std::string out;
    bool first = true;
    for (std::string_view p : settings_.DottedParts(identifier)) {
        if (!first) out += ".";
        out += QuoteName(p);
        first = false;
    }
    return out;
}

// The lookup ignores case, and an empty or unknown type falls back to "=". ParameterCondition
// writes its LIKE forms itself and uses this table only for the comparison and null forms.
std::string SqlGeneration::OperatorText(std::string_view type)
{
    static const std::pair<const char*, const char*> kOps[] = {
        {"Equal", "="},
        {"NotEqual", "<>"},
        {"LessThan", "<"},
        {"LessThanOrEqual", "<="},
        {"GreaterThan", ">"},
        {"GreaterThanOrEqual", ">="},
        {"BeginsWith", "LIKE '...%'"},
        {"NotBeginsWith", "NOT LIKE '...%'"},
        {"EndsWith", "LIKE '%...'"},
        {"NotEndsWith", "NOT LIKE '%...'"},
        {"Contains", "LIKE '%...%'"},
        {"NotContains", "NOT LIKE '%...%'"},
        {"IsNull", "IS NULL"},
        {"NotNull", "IS NOT NULL"},
    };
    for (const auto& op : kOps)
        if (sameNoCase(type, op.first)) return op.second;
    return "=";
}

// A table entry's parts and alias as SQL text: a part the developer wrote in
// delimiters stays in them (on a type that folds case, or keeps words the
// settings do not list, it names another thing without), any other part gets
// them where the type needs them.
std::string SqlGeneration::EntryText(const TableEntry& e)
{
    // A delimited part is delimited again; any other part is quoted only if needed. An empty
    // result for non-empty text means the type cannot delimit, so the part is refused and written
    // raw.
    auto quoteUnwrapped = [this](const NamePart& n) -> std::string {
        std::string quoted = n.delimited ? settings_.Delimit(n.text) : settings_.QuoteRaw(n.text);
        if (quoted.empty() && !n.text.empty()) {
            Refuse(n.text);
            return n.text;
        }
        return quoted;
    };
    std::string out;
    for (size_t k = 0; k < e.parts.size(); ++k) out += (k ? "." : "") + quoteUnwrapped(e.parts[k]);
    // The alias follows after a blank, without AS.
    if (!e.alias.empty()) out += " " + quoteUnwrapped({e.alias, e.aliasDelimited});
    return out;
}

// Falls back to the bare key, unquoted, when no parsed entry has it.
std::string SqlGeneration::TableText(const std::string& key)
{
    for (const TableEntry& e : tableList_)
        if (e.key() == key) return EntryText(e);
    return key;
}

// SetData values, when given, override the component's own attribute.
std::string SqlGeneration::DataSourceText() { return setData_ ? setData_->dataSource : attr(component_, "dataSource"); }

// A link attribute holding a comma names several tables, so it yields "". That key matches no
// table, and BuildFrom and OrientationPasses pass over the link.
std::string SqlGeneration::LinkTableKey(IZVObject* link, const char* attribute) const
{
    std::string text = attr(link, attribute);
    if (text.find(',') != std::string::npos) return std::string();
    return ParseReference(text).name;
}

// Writes "left op right", leaving out the right field for IsNull and NotNull. Under WHERE syntax
// an outer join marks the optional side with (+): a left join on a.id = b.id gives "a.id =
// b.id(+)", and a right join gives "a.id(+) = b.id".
std::string SqlGeneration::JoinCondition(IZVObject* link)
{
    std::string joinType = attr(link, "joinType");
    std::string conditionType = attr(link, "conditionType");
    std::string left = QuoteQualified(attr(link, "fieldLeft"), true);
    bool valueless = conditionType == "IsNull" || conditionType == "NotNull";
    std::string right = valueless ? "" : " " + QuoteQualified(attr(link, "fieldRight"), true);
    std::string op = OperatorText(conditionType);
    if (!sameNoCase(settings_.joinSyntax, "WHERE")) return left + " " + op + right;
    if (sameNoCase(joinType, "right")) return left + "(+) " + op + right;
    if (sameNoCase(joinType, "left")) return left + " " + op + right + "(+)";
    // An unknown join type joins as inner (its keyword is INNER JOIN too) rather than writing "()".
    return left + " " + op + right;
}

namespace {

std::string forwardKeyword(const std::string& t)
{
    if (sameNoCase(t, "left")) return "LEFT JOIN";
    if (sameNoCase(t, "right")) return "RIGHT JOIN";
    return "INNER JOIN";
}

// Used when a link is stored with its tables swapped, so left and right trade places to keep the
// same meaning.
std::string reversedKeyword(const std::string& t)
{
    if (sameNoCase(t, "left")) return "RIGHT JOIN";
    if (sameNoCase(t, "right")) return "LEFT JOIN";
    return "INNER JOIN";
}

bool hasKey(const std::vector<std::string>& keys, const std::string& k)
{
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}

}  // namespace

// Decides whether link L to R keeps its direction under "Simple". Another link ending at R fails
// it, since R would get a second parent. Links leaving R fail it unless an entry already leaves L.
// With links A to B and B to C: for A to B, B to C leaves B and entries is empty, so it is stored
// as B to A. B to C then passes, giving root B with A and C.
bool SqlGeneration::OrientationPasses(const std::string& L, const std::string& R, const std::vector<std::string>& keys,
                                      const std::vector<JoinEntry>& entries)
{
    bool leavesR = false;
    for (const auto& link : links_) {
        std::string l = LinkTableKey(link.get(), "tableLeft"), r = LinkTableKey(link.get(), "tableRight");
        if (!hasKey(keys, l) || !hasKey(keys, r)) continue;
        if ((l == L && r == R) || (l == R && r == L)) continue;
        if (r == R) return false;
        if (l == R && !leavesR) leavesR = true;
    }
    if (!leavesR) return true;
    for (const auto& e : entries)
        if (e.left == L) return true;
    return false;
}

// Only links whose tables are both in the data source count. A second link between the same pair
// is ANDed into the first entry. Under WHERE syntax the tables stay a comma list and the
// conditions go to joinWhere_, and the entries are built but not written. Otherwise joined tables
// leave the plain list and come back through AnsiJoinText. The result starts with a blank for
// "FROM".
std::string SqlGeneration::BuildFrom()
{
    dataSource_ = DataSourceText();
    std::vector<TableEntry> tables = SplitDataSource(dataSource_);
    std::vector<std::string> keys;
    for (const auto& t : tables) keys.push_back(t.key());
    links_ = items(component_, "JoinLinks");
    joinWhere_.clear();
    bool whereSyntax = sameNoCase(settings_.joinSyntax, "WHERE");
    bool simple = sameNoCase(settings_.joinType, "Simple");
    std::vector<JoinEntry> entries;
    for (const auto& link : links_) {
        std::string L = LinkTableKey(link.get(), "tableLeft"), R = LinkTableKey(link.get(), "tableRight");
        if (!hasKey(keys, L) || !hasKey(keys, R)) continue;
        std::string joinType = attr(link.get(), "joinType");
        std::string condition = JoinCondition(link.get());
        if (whereSyntax) joinWhere_ += (joinWhere_.empty() ? "(" : " AND (") + condition + ")";
        auto same = std::find_if(entries.begin(), entries.end(), [&](const JoinEntry& e) {
            return (e.left == L && e.right == R) || (e.left == R && e.right == L);
        });
        if (same != entries.end()) {
            same->condition += " AND " + condition;
            continue;
        }
        if (!simple || OrientationPasses(L, R, keys, entries))
            entries.push_back({L, R, forwardKeyword(joinType), condition});
        else
            entries.push_back({R, L, reversedKeyword(joinType), condition});
    }
    // For example "( (a.id = b.id) AND (b.x = c.x) )".
    if (!joinWhere_.empty()) joinWhere_ = "( " + joinWhere_ + " )";
    if (!whereSyntax) {
        std::erase_if(tables, [&](const TableEntry& t) {
            return std::any_of(entries.begin(), entries.end(),
                               [&](const JoinEntry& e) { return e.left == t.key() || e.right == t.key(); });
        });
    }
    std::string r;
    for (const auto& t : tables) r += (r.empty() ? "" : ", ") + EntryText(t);
    if (!whereSyntax) {
        std::string j = AnsiJoinText(std::move(entries));
        if (!j.empty()) r += (r.empty() ? "" : ", ") + j;
    }
    // In model mode the join WHERE stays out of the FROM text but remains in joinWhere_, so
    // BuildWhere still starts its clause with AND.
    if (!joinWhere_.empty() && !modelMode) r += "\r\nWHERE " + joinWhere_;
    return " " + r;
}

namespace {

using Node = SqlGeneration::Node;

// Depth-first search that returns the first node with the name.
Node* findNode(Node* n, const std::string& name)
{
    if (n->name == name) return n;
    for (auto& c : n->children)
        if (Node* f = findNode(c.get(), name)) return f;
    return nullptr;
}

void preorder(Node* n, std::vector<Node*>& out)
{
    out.push_back(n);
    for (auto& c : n->children) preorder(c.get(), out);
}

// Counts the parents above a node, so the root is 0.
int depthOf(const Node* n)
{
    int d = 0;
    for (const Node* p = n->parent; p; p = p->parent) ++d;
    return d;
}

// A node taken out of the target tree, with its former parent, its depth there and that parent's
// name.
struct Collected {
    NodePtr node;
    Node* parent;
    int depth;
    std::string parentName;
};

struct Condition {
    std::string u, v, text;
};

// Merges tree b into tree a when they share a table; b is consumed on success.
bool merge(NodePtr& a, NodePtr& b, std::vector<Condition>& conditions)
{
    // Each table of b, in preorder, is looked up among a's non-root nodes, so sharing only a's
    // root table does not merge. A match is cut out and its children move up to its parent. The
    // collected nodes are sorted deepest first, their conditions saved for later placement, and
    // b's root takes the keyword of the last one in that order. b then becomes the first child
    // where the deepest one stood.
    std::vector<Node*> names;
    preorder(b.get(), names);
    std::vector<Collected> collected;
    for (Node* bn : names) {
        Node* m = nullptr;
        for (auto& c : a->children)
            if ((m = findNode(c.get(), bn->name))) break;
        if (!m) continue;
        Node* p = m->parent;
        int depth = depthOf(m);
        auto it = std::find_if(p->children.begin(), p->children.end(), [&](const NodePtr& x) { return x.get() == m; });
        // The cut-out node lives on in collected until merge returns, so the climb below can still
        // compare against it.
        NodePtr owned = std::move(*it);
        p->children.erase(it);
        for (auto& gc : owned->children) {
            gc->parent = p;
            p->children.push_back(std::move(gc));
        }
        owned->children.clear();
        collected.push_back({std::move(owned), p, depth, p->name});
    }
    if (collected.empty()) return false;
    std::stable_sort(collected.begin(), collected.end(),
                     [](const Collected& x, const Collected& y) { return x.depth > y.depth; });
    for (auto& c : collected) {
        // The join the node made is placed again once the trees have their final shape.
        if (!c.node->condition.empty()) conditions.push_back({c.node->name, c.parentName, c.node->condition});
        b->keyword = c.node->keyword;
    }
    // The place of the deepest node; a parent that was itself taken out gives way to its own place.
    Node* p = collected.front().parent;
    for (bool moved = true; moved;) {
        moved = false;
        for (auto& c : collected)
            if (c.node.get() == p) {
                p = c.parent;
                moved = true;
            }
    }
    b->parent = p;
    p->children.insert(p->children.begin(), std::move(b));
    return true;
}

// All descendants become direct children, in the order the text writes them.
void flatten(Node* node)
{
    // n is fixed before the loop, so grandchildren appended here, already flattened, are not
    // visited again. Root A with children B(C) and D ends as B, D, C.
    size_t n = node->children.size();
    for (size_t i = 0; i < n; ++i) {
        Node* c = node->children[i].get();
        flatten(c);
        for (auto& gc : c->children) {
            gc->parent = node;
            node->children.push_back(std::move(gc));
        }
        c->children.clear();
    }
}

// Runs from the node itself up to the root, inclusive.
std::vector<Node*> pathToRoot(Node* n)
{
    std::vector<Node*> path;
    for (; n; n = n->parent) path.push_back(n);
    return path;
}

// A condition between tables u and v goes on the first join whose scope holds
// both: below their lowest common ancestor w, the later of the two branches
// (a join sees its left side and its own subtree, never what comes after).
void placeCondition(Node* root, const std::string& u, const std::string& v, const std::string& condition)
{
    // Each tree is tried in turn, and only a tree holding both tables takes the condition.
    Node* nu = findNode(root, u);
    Node* nv = findNode(root, v);
    if (!nu || !nv) return;
    std::vector<Node*> pu = pathToRoot(nu), pv = pathToRoot(nv);
    Node* w = nullptr;
    for (Node* a : pu)
        if (std::find(pv.begin(), pv.end(), a) != pv.end()) {
            w = a;
            break;
        }
    if (!w) return;
    // Gives the child of w on the path, or w itself when the node is w.
    auto branch = [w](const std::vector<Node*>& path) -> Node* {
        for (size_t i = 0; i + 1 < path.size(); ++i)
            if (path[i + 1] == w) return path[i];
        return w;
    };
    Node* cu = branch(pu);
    Node* cv = branch(pv);
    // When one table is an ancestor of the other, the other's branch takes the condition.
    // Otherwise the branch later among w's children takes it. For root A with children B and C, a
    // B-C condition goes on C's ON.
    Node* target = cu;
    if (cu == w)
        target = cv;
    else if (cv != w) {
        for (auto& c : w->children)
            if (c.get() == cu || c.get() == cv) target = c.get();
    }
    // Both on the root: written after the tree, where every table is in scope.
    target->condition += (target->condition.empty() ? "" : " AND ") + condition;
}

}  // namespace

// Each round roots a tree at the first remaining entry's left table, hangs on every entry
// reachable from it, and folds earlier trees that share a table into it. A second pass merges any
// trees still sharing one. Then "Simple" flattens the trees, cycle conditions are placed, and the
// trees are written comma-separated.
std::string SqlGeneration::AnsiJoinText(std::vector<JoinEntry> entries)
{
    std::vector<Condition> extras;
    // Attach: hang the entries leaving a node under it; an entry closing a cycle adds its condition higher up.
    auto attach = [&](auto&& self, Node* node, Node* root) -> void {
        for (size_t i = 0; i < entries.size();) {
            if (entries[i].left != node->name) {
                ++i;
                continue;
            }
            JoinEntry e = std::move(entries[i]);
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            // Only the current tree is checked, so a table already in another tree gets a new node
            // here, and merge joins the two later.
            if (!findNode(root, e.right)) {
                auto child = std::make_unique<Node>();
                child->name = e.right;
                child->condition = e.condition;
                child->keyword = e.keyword;
                child->parent = node;
                node->children.push_back(std::move(child));
            } else {
                // A link closing a cycle: its condition is placed once the tree has its final shape.
                extras.push_back({e.left, e.right, e.condition});
            }
        }
        for (size_t i = 0; i < node->children.size(); ++i) self(self, node->children[i].get(), root);
    };

    std::vector<NodePtr> trees;
    while (!entries.empty()) {
        auto root = std::make_unique<Node>();
        root->name = entries.front().left;
        attach(attach, root.get(), root.get());
        // Earlier trees are the ones merged in and consumed; the new root's tree keeps its shape.
        for (size_t t = 0; t < trees.size();) {
            if (merge(root, trees[t], extras))
                trees.erase(trees.begin() + static_cast<std::ptrdiff_t>(t));
            else
                ++t;
        }
        trees.push_back(std::move(root));
    }
    // When tree i merges into tree j it is erased, and i is not advanced because the next tree has
    // moved into its place.
    for (size_t i = 0; i < trees.size();) {
        bool merged = false;
        for (size_t j = 0; j < trees.size(); ++j) {
            if (j == i) continue;
            if (merge(trees[j], trees[i], extras)) {
                trees.erase(trees.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
        if (!merged) ++i;
    }
    bool simple = sameNoCase(settings_.joinType, "Simple");
    for (auto& t : trees) {
        if (simple) flatten(t.get());
        for (const Condition& e : extras) placeCondition(t.get(), e.u, e.v, e.text);
    }
    std::string text;
    for (auto& t : trees) {
        hasAnsiJoins_ = true;
        text += (text.empty() ? "" : ", ") + NodeText(t.get());
        if (!t->condition.empty()) text += " AND " + t->condition;
    }
    return text;
}

// The tree is already flattened for "Simple" join types (AnsiJoinText).
std::string SqlGeneration::NodeText(Node* node)
{
    // Builds left-deep nesting: the node's own table, then each child joined in turn, with every
    // join but the last in parentheses. A with children B (ON c1) and C (ON c2) gives "(A INNER
    // JOIN B ON c1) INNER JOIN C ON c2".
    std::string own = TableText(node->name);
    if (node->children.empty()) return own;
    std::string acc;
    size_t n = node->children.size();
    for (size_t i = 0; i < n; ++i) {
        Node* c = node->children[i].get();
        std::string t = NodeText(c);
        // A child carrying joins of its own is wrapped as one parenthesized unit.
        if (t != TableText(c->name)) t = "(" + t + ")";
        bool last = i + 1 == n;
        // A join left without a condition of its own (its links went elsewhere) still needs an ON.
        const std::string& on = c->condition.empty() ? std::string("1 = 1") : c->condition;
        acc = (last ? "" : "(") + acc + own + " " + c->keyword + " " + t + " ON " + on + (last ? "" : ")");
        own.clear();
    }
    return acc;
}

// A non-empty conditionType other than Parameter is a free expression wrapped in "( )", and blank
// text gives "", which BuildWhere drops. Otherwise the field is compared with another field, raw
// SQL, or a "{name}" placeholder. Integer and Float use no quotes, Date uses the date delimiters
// or a quote, and LIKE forms always quote. For Integer, GreaterThan, field Price needing no
// delimiters and source minPrice, the result is "Price > {minPrice}".
std::string SqlGeneration::ParameterCondition(IZVObject* item)
{
    std::string conditionType = attr(item, "conditionType");
    if (!conditionType.empty() && !sameNoCase(conditionType, "Parameter")) {
        const std::string expression = attr(item, "expression");
        if (expression.find_first_not_of(" \t\r\n") == std::string::npos) return "";
        return "( " + expression + " )";
    }
    std::string dataType = attr(item, "dataType");
    std::string parameterType = attr(item, "parameterType");
    std::string search = attr(item, "searchConditionType");
    std::string source = attr(item, "parameterSource");
    std::string F = QuoteQualified(attr(item, "field"), true);
    std::string ld = "'", rd = "'";
    if (dataType == "Integer" || dataType == "Float" || parameterType == "DataField") {
        ld.clear();
        rd.clear();
    } else if (dataType == "Date") {
        ld = settings_.dateLeftDelim.empty() ? "'" : settings_.dateLeftDelim;
        rd = settings_.dateRightDelim.empty() ? "'" : settings_.dateRightDelim;
    }
    std::string value;
    if (parameterType == "DataField") {
        value = QuoteQualified(source, true);
    } else if (parameterType == "Expression") {
        value = source;  // written by the developer as SQL
    } else {
        // The placeholder is replaced by a value later: its name must stay one plain name.
        bool valueless = sameNoCase(search, "IsNull") || sameNoCase(search, "NotNull");
        if (!valueless && !isPlaceholderName(source)) {
            // As in Refuse, only the first message is kept.
            if (status_ == S_OK) refusal_ = "The parameter name \"" + source + "\" is not a plain name.";
            status_ = E_INVALIDARG;
        }
        value = "{" + source + "}";
    }
    if (sameNoCase(search, "IsNull") || sameNoCase(search, "NotNull")) return F + " " + OperatorText(search);
    if (sameNoCase(search, "BeginsWith")) return F + " LIKE '" + value + "%'";
    if (sameNoCase(search, "NotBeginsWith")) return F + " NOT LIKE '" + value + "%'";
    if (sameNoCase(search, "EndsWith")) return F + " LIKE '%" + value + "'";
    if (sameNoCase(search, "NotEndsWith")) return F + " NOT LIKE '%" + value + "'";
    if (sameNoCase(search, "Contains")) return F + " LIKE '%" + value + "%'";
    if (sameNoCase(search, "NotContains")) return F + " NOT LIKE '%" + value + "%'";
    return F + " " + OperatorText(search) + " " + ld + value + rd;
}

// Bracket counts go through leadingInt and are capped at 32. A negative count adds no brackets but
// still a blank. Each item's logicOperator joins it to the next kept item, and anything but "and"
// means OR. Counts "2" and "0" with condition c and AND give "(( c AND ".
std::string SqlGeneration::BuildWhere()
{
    std::vector<ComPtr<IZVObject>> params = items(component_, "TableParameters");
    struct Part {
        std::string open, condition, close, link;
    };
    std::vector<Part> parts;
    std::string carriedOpen;  // the brackets of a condition left out, for the next one
    for (size_t i = 0; i < params.size(); ++i) {
        IZVObject* p = params[i].get();
        int l = leadingInt(attr(p, "leftBrackets")), r = leadingInt(attr(p, "rightBrackets"));
        std::string open = l > 0 ? std::string(static_cast<size_t>(std::min(l, kMaxBrackets)), '(') : "";
        if (l != 0) open += " ";
        std::string close = r != 0 ? " " : "";
        if (r > 0) close += std::string(static_cast<size_t>(std::min(r, kMaxBrackets)), ')');
        std::string link = sameNoCase(attr(p, "logicOperator"), "and") ? " AND " : " OR ";
        std::string condition = ParameterCondition(p);
        if (condition.empty()) {
            // No database runs "(  )": the condition is left out, its brackets kept beside its neighbours.
            notes_.push_back("The statement of \"" + attr(component_, "name") + "\" leaves out its condition " +
                             std::to_string(i + 1) + ": a free expression with no text.");
            // The left-out item's open brackets go to the next kept item and its closing ones to
            // the previous kept item. There is no kept item before or after them, so they are lost
            // at either end.
            carriedOpen += open;
            if (!parts.empty()) parts.back().close += close;
            continue;
        }
        parts.push_back({carriedOpen + open, condition, close, link});
        carriedOpen.clear();
    }
    std::string conditions;
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        conditions += part.open + part.condition + part.close + (i + 1 == parts.size() ? "" : part.link);
    }
    if (conditions.empty()) return "";
    // When join conditions already fill joinWhere_, the parameters are ANDed in parentheses.
    // Otherwise they start the WHERE clause.
    return joinWhere_.empty() ? "\r\nWHERE " + conditions : " AND ( " + conditions + " )";
}

std::string SqlGeneration::OrderBy()
{
    std::string order = setData_ ? setData_->orderBy : attr(component_, "orderBy");
    return order.empty() ? "" : "\r\nORDER BY " + order;
}

// A field whose tableName is a table missing from the data source is skipped, with keys compared
// without regard to case. After a table's star field, later fields of that table are skipped until
// another table's star replaces lastStar. Fields T.*, T.a and U.b give "T.*, U.b". A field without
// a table name always passes.
std::string SqlGeneration::FieldColumns()
{
    std::vector<TableEntry> tables = SplitDataSource(DataSourceText());
    bool present = false;
    std::vector<ComPtr<IZVObject>> fields = items(component_, "Fields", &present);
    std::string lastStar, out;
    for (const auto& f : fields) {
        std::string tableName = attr(f.get(), "tableName");
        std::string fieldName = attr(f.get(), "fieldName");
        std::string alias = attr(f.get(), "alias");
        std::string t = tableName.find(',') == std::string::npos ? ParseReference(tableName).name : "";
        if (!t.empty()) {
            bool found =
                std::any_of(tables.begin(), tables.end(), [&](const TableEntry& e) { return sameNoCase(e.key(), t); });
            if (!found || t == lastStar) continue;
            if (sameNoCase(fieldName, t + ".*") || fieldName == "*") lastStar = t;
        }
        std::string column = QuoteQualified(fieldName, true);
        std::string a = QuoteQualified(alias, false);
        out += (out.empty() ? "" : ", ") + column + (a.empty() ? "" : " AS " + a);
    }
    return out;
}

// Only Grid and Record components qualify. Each child with fieldSourceType DBExpression, a source
// and a name adds "source AS name", and a failed name read leaves the name empty, so the child is
// skipped.
std::string SqlGeneration::ExpressionColumns()
{
    Bstr typeName;
    if (!component_ || FAILED(component_->get_TypeName(&typeName))) return "";
    std::string type = typeName.toUtf8();
    if (!sameNoCase(type, "Grid") && !sameNoCase(type, "Record")) return "";
    ComPtr<IZVComponent> asComponent;
    if (FAILED(component_->QueryInterface(uuidof<IZVComponent>(), asComponent.putVoid())) || !asComponent) return "";
    ComPtr<IZVCollection> children;
    if (FAILED(asComponent->get_Components(children.put())) || !children) return "";
    LONG n = 0;
    if (FAILED(children->get_Count(&n))) return "";
    std::string acc;
    for (LONG i = 1; i <= n; ++i) {
        ComPtr<IZVObject> child;
        if (FAILED(item(children.get(), i, &child)) || !child) continue;
        Bstr name;
        child->get_Name(&name);
        std::string childName = name.toUtf8();
        std::string source = attr(child.get(), "fieldSource");
        if (!sameNoCase(attr(child.get(), "fieldSourceType"), "DBExpression") || source.empty() || childName.empty())
            continue;
        // The expression is the developer's SQL; the column name is an identifier.
        acc += (acc.empty() ? "" : ", ") + source + " AS " + QuoteQualified(childName, false);
    }
    return acc;
}

// One "x.*" per table, using the alias when there is one: "Orders o, Customers" gives "o.*,
// Customers.*".
std::string SqlGeneration::StarColumns()
{
    std::string out;
    for (const TableEntry& e : SplitDataSource(DataSourceText())) {
        std::string keyText;
        if (e.alias.empty()) {
            TableEntry nameOnly = e;
            keyText = EntryText(nameOnly);
        } else {
            TableEntry aliasOnly;
            aliasOnly.parts = {{e.alias, e.aliasDelimited}};
            keyText = EntryText(aliasOnly);
        }
        out += (out.empty() ? "" : ", ") + keyText + ".*";
    }
    return out;
}

// Field columns come first, then the fields-list text, then expression columns. Expression columns
// alone are preceded by star columns so the table columns are still selected, and an empty list
// becomes " * ".
std::string SqlGeneration::ColumnList()
{
    std::string acc = FieldColumns();
    std::string list = setData_ ? setData_->fieldList : attr(component_, "fieldsList");
    if (!list.empty()) acc += (acc.empty() ? "" : ", ") + list;
    std::string expr = ExpressionColumns();
    if (!expr.empty()) acc = acc.empty() ? StarColumns() + ", " + expr : acc + ", " + expr;
    return acc.empty() ? " * " : " " + acc + " ";
}

// BuildFrom must run before BuildWhere, which reads joinWhere_. status_ is checked only after
// every step, so a refusal from any of them returns before out is written. countSql has only the
// FROM part, and without includeWhere the statement also leaves out the parameters and ORDER BY.
HRESULT SqlGeneration::Build(bool includeWhere, bool inModelMode, GeneratedStatement* out)
{
    modelMode = inModelMode;
    std::string order = OrderBy();
    std::string columns = ColumnList();
    std::string from = BuildFrom();
    std::string where = BuildWhere();
    if (FAILED(status_)) return status_;
    out->countSql = "SELECT COUNT(*) \r\nFROM" + from;
    out->sql = "SELECT" + columns + "\r\nFROM" + from;
    if (includeWhere) out->sql += where + order;
    out->from = from;
    out->joinWhere = joinWhere_;
    out->columns = columns;
    out->dataSource = dataSource_;
    out->hasAnsiJoins = hasAnsiJoins_;
    return S_OK;
}

// Runs only the FROM step, but the status returned also carries any refusal from earlier calls on
// the object.
HRESULT SqlGeneration::From(std::string* out)
{
    *out = BuildFrom();
    return status_;
}

HRESULT SqlGeneration::Columns(std::string* out)
{
    *out = ColumnList();
    return status_;
}

}  // namespace zv::database
