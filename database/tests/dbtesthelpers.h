#pragma once
// Helpers of the database tests: reading collections and fields through the
// library's interfaces, the error info a call left, and a sink for the
// collection's events.

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "common/zvdb.h"
#include "platform/com/comobject.h"
#include "platform/com/errorinfo.h"

#include <gtest/gtest.h>

#include "fakeengine.h"
#include "odbctestenv.h"
#include "valueformat.h"

namespace zv::database::test {

// The two ways a connection reaches a database: ODBC, and the OLE DB provider for ODBC.
enum class Path { Odbc, OleDb };

struct ErrorText {
    std::string source;
    std::string description;
};

inline ErrorText takeError()
{
    ErrorText e;
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) == S_OK && info) {
        Bstr s, d;
        info->GetSource(&s);
        info->GetDescription(&d);
        e.source = s.toUtf8();
        e.description = d.toUtf8();
    }
    return e;
}

inline std::vector<std::string> fieldNames(IDefFields* fields)
{
    std::vector<std::string> out;
    LONG n = 0;
    fields->get_Count(&n);
    for (LONG i = 0; i < n; ++i) {
        ComPtr<IDefField> f;
        fields->get_Item(Variant(i), f.put());
        Bstr name;
        f->get_Name(&name);
        out.push_back(name.toUtf8());
    }
    return out;
}

inline ComPtr<IDefFields> fieldsOf(IDBObject* object)
{
    ComPtr<IDefFields> f;
    object->get_Fields(f.put());
    return f;
}

inline std::vector<std::string> fieldNames(IDBObject* object) { return fieldNames(fieldsOf(object).get()); }

inline std::string value(IDefFields* fields, const char* name)
{
    ComPtr<IDefField> f;
    if (FAILED(fields->get_Item(Variant(name), f.put())) || !f) return "<no field>";
    Bstr v;
    f->get_Value(&v);
    return v.toUtf8();
}

// Every row of an object: the named fields' values, one vector per row.
inline std::vector<std::vector<std::string>> rows(IDBObject* object, const std::vector<const char*>& names,
                                                  HRESULT* first = nullptr)
{
    std::vector<std::vector<std::string>> out;
    HRESULT hr = object->MoveFirst();
    if (first) *first = hr;
    if (FAILED(hr)) return out;
    auto fields = fieldsOf(object);
    for (int guard = 0; guard < 10000; ++guard) {
        LONG eof = 1;
        object->get_Eof(&eof);
        if (eof) break;
        std::vector<std::string> row;
        for (const char* n : names) row.push_back(value(fields.get(), n));
        out.push_back(row);
        object->MoveNext();
    }
    object->CloseRecordset();
    return out;
}

inline std::vector<std::string> tableNames(IConnection* c)
{
    std::vector<std::string> out;
    ComPtr<IDefTables> tables;
    c->get_Tables(tables.put());
    LONG n = 0;
    tables->get_Count(&n);
    for (LONG i = 0; i < n; ++i) {
        ComPtr<IDBObject> t;
        tables->get_Item(Variant(i), t.put());
        Bstr name;
        t->get_Name(&name);
        out.push_back(name.toUtf8());
    }
    return out;
}

class EventSink : public ComObject<EventSink, IDispatch> {
public:
    void* queryExtra(REFIID riid)
    {
        return riid == uuidof<_IConnectionsEvents>() ? static_cast<IDispatch*>(this) : nullptr;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, Variant*, EXCEPINFO*, UINT*) override
    {
        calls.push_back(id);
        return S_OK;
    }
    std::vector<DISPID> calls;
};

// Parameters between minus signs behind text that holds apostrophes (a
// comment, a delimited alias, literals: the common kind and the database's own
// kinds in ownLiterals): the expanded statement keeps its filter and its ORDER
// BY, whether the value is a negative number or empty; a value of a type nobody
// defines is refused. Over a table customers with the ids 1, 2 and 3, on the
// connection that component opened.
inline void expectMinusSignsNeverOpenAComment(IConnection* c, Component& component,
                                              const std::vector<std::string>& ownLiterals)
{
    component.add("SQLParameters", {{"variable", "n"}, {"defaultValue", "-5"}, {"dataType", "Integer"}});
    component.add("SQLParameters", {{"variable", "e"}, {"defaultValue", ""}, {"dataType", "Text"}});
    ComPtr<IDefSQL> sql;
    c->get_SQL(sql.put());
    std::vector<std::string> statements = {
        "select id, id as \"the customer's\" from customers where id <> 1+0-{n}-4 order by id desc",
        "select id from customers -- the customer's id\nwhere id <> 1+0-{n}-4 order by id desc",
        "select id from customers /* the customer's id */ where id <> 1+0-{n}-4 order by id desc",
        "select id from customers where id <> 0-{e}-2 order by id desc",
    };
    for (const std::string& literal : ownLiterals)
        statements.push_back("select id from customers where name <> " + literal +
                             " and id <> 1+0-{n}-4 order by id desc");
    for (const std::string& statement : statements) {
        sql->put_SQLStatment(Bstr(statement));
        EXPECT_EQ(sql->OpenSchema(), S_OK) << statement << "\n" << takeError().description;
        EXPECT_EQ(rows(sql.get(), {"id"}), (std::vector<std::vector<std::string>>{{"3"}, {"1"}})) << statement;
    }
    // Every parameter of the component is formatted, used or not.
    component.add("SQLParameters", {{"variable", "u"}, {"defaultValue", "7"}, {"dataType", "Currency"}});
    sql->put_SQLStatment(Bstr("select id from customers where id <> 0-{u}-2 order by id desc"));
    EXPECT_EQ(sql->OpenSchema(), E_FAIL);
    EXPECT_EQ(takeError().description, "Invalid value for \"u\" parameter.");
}

// One statement of a component over a table vals (id, t) holding (1, 'a'),
// (2, 'b') and (3, 'hidden'), run with the parameters n = -5, e empty and v as
// given: the rows of column `column`, or a refusal when `rows` is empty and
// refused is set.
struct StatementRow {
    std::string statement;
    std::vector<std::vector<std::string>> rows;
    std::string v = "";
    const char* column = "id";
    bool refused = false;
};

inline void expectStatementRows(IConnection* c, Component& component, const std::vector<StatementRow>& cases)
{
    component.add("SQLParameters", {{"variable", "n"}, {"defaultValue", "-5"}, {"dataType", "Integer"}});
    component.add("SQLParameters", {{"variable", "e"}, {"defaultValue", ""}, {"dataType", "Text"}});
    Component& v = component.add("SQLParameters", {{"variable", "v"}, {"defaultValue", ""}, {"dataType", "Text"}});
    ComPtr<IDefSQL> sql;
    c->get_SQL(sql.put());
    for (const StatementRow& row : cases) {
        v.attributes["defaultValue"] = row.v;
        sql->put_SQLStatment(Bstr(row.statement));
        const std::string where = row.statement + "\nwith v = " + row.v;
        if (row.refused) {
            EXPECT_EQ(sql->OpenSchema(), E_FAIL) << where;
            EXPECT_NE(takeError().description.find("\"v\" parameter cannot stand where"), std::string::npos) << where;
            continue;
        }
        ASSERT_EQ(sql->OpenSchema(), S_OK) << where << "\n" << takeError().description;
        EXPECT_EQ(rows(sql.get(), {row.column}), row.rows) << where;
    }
}

// The rows every database answers alike: the filter after a minus sign stays,
// and a value never leaves its literal.
inline std::vector<StatementRow> commonStatementRows()
{
    const std::vector<std::vector<std::string>> kept = {{"1"}, {"2"}};
    return {
        {"select id from vals where id > 0-{n}-5 and t <> 'hidden' order by id", kept},
        {"select id from vals where id > 0-{e}- 0 and t <> 'hidden' order by id", kept},
        {"select id from vals where t = '{v}' order by id", {}, "x' or '1'='1"},
        {"select id from vals where t = '{v}' order by id", {}, "x\\' or 1=1 -- "},
        // A NUL would end the text where a driver reads it as a C string: the filter after it would go.
        {"select id from vals -- {v}\nwhere id = 1", {}, std::string("x\0y", 3), "id", true},
        {"select id from vals where t = '{v}' order by id", {{"3"}}, "hidden"},
    };
}

// The server process of a connection stopped, as one that no longer answers: it goes on by
// itself after a while (a minute unless told), so that a call that waits for it ends all the
// same, too late.
class StoppedBackend {
public:
    explicit StoppedBackend(pid_t pid, std::chrono::seconds resumeAfter = std::chrono::seconds(60)) : pid_(pid)
    {
        EXPECT_EQ(kill(pid_, SIGSTOP), 0);
        resumer_ = std::thread([this, resumeAfter] {
            std::unique_lock lock(mutex_);
            done_.wait_for(lock, resumeAfter, [this] { return resumed_; });
            kill(pid_, SIGCONT);
        });
    }
    ~StoppedBackend()
    {
        {
            std::lock_guard lock(mutex_);
            resumed_ = true;
        }
        done_.notify_all();
        resumer_.join();
    }
    StoppedBackend(const StoppedBackend&) = delete;
    StoppedBackend& operator=(const StoppedBackend&) = delete;

private:
    pid_t pid_;
    std::thread resumer_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool resumed_ = false;
};

// The seeds of a generated table of hostile values: fixed ones, and as many more as
// ZV_HOSTILE_SEEDS says.
inline std::vector<uint32_t> hostileSeeds()
{
    std::vector<uint32_t> seeds{1, 2, 3};
    if (const char* more = std::getenv("ZV_HOSTILE_SEEDS"))
        for (int i = std::atoi(more); i > 0; --i) seeds.push_back(std::random_device()());
    return seeds;
}

inline std::string hexOf(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) out += {digits[b >> 4], digits[b & 15]};
    return out;
}

// A hostile value: ASCII quotes and backslashes, a lead byte followed by any byte from 0x80 or by
// an ASCII byte that ends a quote or escapes, or a mix of those.
inline std::string hostileValue(std::mt19937& random)
{
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* specials[] = {"\\", "'", "\"", "`", "\\\\", "''", "\xe4\xb8\xad", "a", " "};
    std::string v;
    switch (pick(4)) {
    case 0:
        for (int i = pick(6) + 1; i > 0; --i) v += specials[pick(6)];
        v += "x";
        break;
    case 1: v = {static_cast<char>(0x81 + pick(0x7e)), static_cast<char>(0x80 + pick(0x80))}; break;
    case 2: v = {static_cast<char>(0x81 + pick(0x7e)), "\\'\"`"[pick(4)]}; break;
    default:
        for (int i = pick(5) + 1; i > 0; --i)
            v += pick(2) ? std::string(specials[pick(9)]) : std::string(1, static_cast<char>(0x80 + pick(0x80)));
    }
    return v;
}

// The first seed's values: every byte from 0x80 after the first two of a character of three
// bytes (the last one a lead byte to a set that reads two), then after a lead byte alone.
inline std::string sweptValue(int i)
{
    const char swept = static_cast<char>(0x80 + i % 128);
    return i < 128 ? std::string{'\xe4', '\xb8', swept} : std::string{'\xe4', swept};
}

// A generated table of hostile values on a real server: statements made of pieces (each a text
// with the markers {v}, the value, {c}, a canary that would run as code if it left its literal,
// and {e}, an empty value, and what the piece stands for), one at a time or in a batch, on a connection whose
// client character set was set one way or another. What the server stored (batches) or answered
// (one statement) is exactly the value's bytes, or nothing.
struct HostileTable {
    using Stands = std::string (*)(const std::string& v, const std::string& c);
    std::vector<std::pair<const char*, Stands>> pieces;
    std::vector<std::string> canaries;
    std::vector<std::string> sets;  // character sets a session may be switched to
    // The ways a set is given: by the connection each way has, by a statement Executed before
    // (switchTo), by one in the batch itself (batch's set; "" where the way switches nothing).
    int ways = 0;
    std::vector<std::pair<IConnection*, Component*>> connectionOfWay;
    int executeWay = -1, batchWay = -1;
    std::string (*switchTo)(const std::string& set) = nullptr;
    std::string restore;  // Executed after a way that switched
    std::string (*batch)(const std::string& set, const std::string& args) = nullptr;
    std::string (*single)(const std::string& args, const std::string& expectedHex) = nullptr;
    std::string admin, clearEcho, readEcho;
    int casesPerSeed = 0;
};

inline void expectHostileTable(const HostileTable& t)
{
    // The parameters v and c of each component, which several ways may share.
    std::vector<Component*> vs, cs;
    for (size_t way = 0; way < t.connectionOfWay.size(); ++way) {
        Component* component = t.connectionOfWay[way].second;
        size_t first = 0;
        while (t.connectionOfWay[first].second != component) ++first;
        if (first < way) {
            vs.push_back(vs[first]);
            cs.push_back(cs[first]);
            continue;
        }
        vs.push_back(&component->add("SQLParameters", {{"variable", "v"}, {"defaultValue", ""}, {"dataType", "Text"}}));
        cs.push_back(&component->add("SQLParameters", {{"variable", "c"}, {"defaultValue", ""}, {"dataType", "Text"}}));
        // An empty value a piece may set between the value and the text after it.
        component->add("SQLParameters", {{"variable", "e"}, {"defaultValue", ""}, {"dataType", "Text"}});
    }
    for (uint32_t seed : hostileSeeds()) {
        std::mt19937 random(seed);
        auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
        const int sweep = seed == 1 ? 256 : 0;  // the first seed begins with every byte from 0x80
        for (int i = 0; i < sweep + t.casesPerSeed; ++i) {
            const int way = static_cast<int>(pick(static_cast<size_t>(t.ways)));
            const std::string v = i < sweep ? sweptValue(i) : hostileValue(random);
            const std::string c = t.canaries[pick(t.canaries.size())];
            std::string args, expected;
            for (size_t p = pick(3) + 1; p > 0; --p) {
                const auto& [text, stands] = t.pieces[pick(t.pieces.size())];
                args += (args.empty() ? "" : ", ") + std::string(text);
                // The values as the program holds them: text, where bytes that are no UTF-8 are
                // replaced, without enclosing double quotes.
                expected += stands(stripEnclosingQuotes(Bstr(v).toUtf8()), stripEnclosingQuotes(c));
            }
            const bool batch = way == t.batchWay || pick(2);
            const std::string set = t.sets[pick(t.sets.size())];
            const std::string statement =
                batch ? t.batch(way == t.batchWay ? set : "", args) : t.single(args, hexOf(expected));
            SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(i) + " way " + std::to_string(way) +
                         " " + set + ": " + statement + "\nv = " + hexOf(v));
            zv::test::runSql(t.admin, {t.clearEcho});
            const auto [connection, component] = t.connectionOfWay[static_cast<size_t>(way)];
            vs[static_cast<size_t>(way)]->attributes["defaultValue"] = v;
            cs[static_cast<size_t>(way)]->attributes["defaultValue"] = c;
            ComPtr<IDefSQL> sql;
            connection->get_SQL(sql.put());
            if (way == t.executeWay) {
                ASSERT_EQ(sql->Execute(Bstr(t.switchTo(set))), S_OK) << takeError().description;
            }
            sql->put_SQLStatment(Bstr(statement));
            const HRESULT hr = sql->OpenSchema();
            const std::string why = FAILED(hr) ? takeError().description : "";
            std::vector<std::vector<std::string>> got;
            if (batch)
                got = zv::test::queryRows(t.admin, t.readEcho);
            else if (SUCCEEDED(hr))
                got = rows(sql.get(), {"x", "h"});
            if (!got.empty()) {
                // One statement answers whether it read the value's bytes, and its start.
                const std::vector<std::string> bytes =
                    batch ? std::vector<std::string>{hexOf(expected)} : std::vector<std::string>{"1", got[0][1]};
                EXPECT_EQ(got, std::vector<std::vector<std::string>>{bytes}) << why;
            }
            if (way == t.executeWay || way == t.batchWay) {
                ASSERT_EQ(sql->Execute(Bstr(t.restore)), S_OK) << takeError().description;
            }
        }
    }
}

}  // namespace zv::database::test
