// Transactions: puts queued until Commit, dropped by Abort.

#include "storefixture.h"

namespace zv::options::test {

using namespace zv::test;
using zv::options::optionsKeyOf;
using Change = ChangeRecorder::Change;

namespace {

class Transactions : public StoreTest {
protected:
    // The user is marked before the store is created, and rec attaches afterwards, so it sees only
    // the events from the test body.
    void SetUp() override
    {
        markUserKnown();
        store = createStore();
        ASSERT_TRUE(store);
        rec.attach(store->identity());
    }
    // If the getter fails, b keeps VARIANT_FALSE.
    VARIANT_BOOL inTransaction()
    {
        VARIANT_BOOL b = VARIANT_FALSE;
        store->get_InTransaction(&b);
        return b;
    }
    HRESULT put(const char* s, const char* n, const char* v) { return store->put_item(Bstr(s), Bstr(n), Bstr(v)); }

    ComPtr<COptionsData> store;
    ChangeRecorder rec;
};

// Commit with nothing open gives S_FALSE, Abort with nothing open gives S_OK, and a nested Start
// gives E_FAIL while leaving the first transaction open.
TEST_F(Transactions, StateChanges)
{
    struct Step {
        const char* op;
        HRESULT hr;
        VARIANT_BOOL after;
    } steps[] = {
        {"commit", S_FALSE, VARIANT_FALSE}, {"abort", S_OK, VARIANT_FALSE},  {"start", S_OK, VARIANT_TRUE},
        {"start", E_FAIL, VARIANT_TRUE},    {"commit", S_OK, VARIANT_FALSE}, {"start", S_OK, VARIANT_TRUE},
        {"abort", S_OK, VARIANT_FALSE},     {"abort", S_OK, VARIANT_FALSE},
    };
    for (const Step& s : steps) {
        std::string op = s.op;
        HRESULT hr = op == "start" ? store->StartTransaction() : op == "commit" ? store->Commit() : store->Abort();
        EXPECT_EQ(hr, s.hr) << op;
        EXPECT_EQ(inTransaction(), s.after) << op;
    }
}

TEST_F(Transactions, CommitAppliesQueuedPutsInOrder)
{
    ASSERT_EQ(store->StartTransaction(), S_OK);
    EXPECT_EQ(put("s", "a", "1"), S_OK);
    EXPECT_EQ(put("s", "b", "x"), S_OK);
    EXPECT_EQ(put("s", "a", "2"), S_OK);          // replaces the pending value, keeps its place
    EXPECT_EQ(put("s", "A", "3"), S_OK);          // other case: an entry of its own
    EXPECT_EQ(put("paths", "root", "/x"), S_OK);  // never queued
    // Nothing is visible before the commit.
    EXPECT_FALSE(user("s", "a"));
    EXPECT_TRUE(rec.changes.empty());

    ASSERT_EQ(store->Commit(), S_OK);
    // The first "a" keeps its slot but carries its final pending value "2". "A" is applied later
    // with old value "2", so the store finds a's value under A, and reading "a" now gives "3".
    std::vector<Change> expected = {{"s", "a", "", "2"}, {"s", "b", "", "x"}, {"s", "A", "2", "3"}};
    EXPECT_EQ(rec.changes, expected);
    EXPECT_EQ(get(store.get(), "s", "a"), "3");
    EXPECT_EQ(get(store.get(), "s", "b"), "x");
}

TEST_F(Transactions, SecondStartKeepsThePendingList)
{
    ASSERT_EQ(store->StartTransaction(), S_OK);
    put("s", "a", "1");
    // The failed second Start leaves the queued put of "a" in place for the commit below.
    EXPECT_EQ(store->StartTransaction(), E_FAIL);
    ASSERT_EQ(store->Commit(), S_OK);
    EXPECT_EQ(user("s", "a"), "1");
}

TEST_F(Transactions, AbortAndNewStartDropPendingPuts)
{
    ASSERT_EQ(store->StartTransaction(), S_OK);
    put("s", "a", "1");
    ASSERT_EQ(store->Abort(), S_OK);
    ASSERT_EQ(store->StartTransaction(), S_OK);
    ASSERT_EQ(store->Commit(), S_OK);
    EXPECT_FALSE(user("s", "a"));
    EXPECT_TRUE(rec.changes.empty());
}

TEST_F(Transactions, DestroyingTheStoreDropsPendingPuts)
{
    ASSERT_EQ(store->StartTransaction(), S_OK);
    put("s", "a", "1");
    // Disconnects before dropping the only store reference, so the release runs with no sink
    // attached.
    rec.connection.disconnect();
    store = nullptr;
    EXPECT_FALSE(user("s", "a"));
}

TEST_F(Transactions, FailedEntryDoesNotStopTheCommit)
{
    ASSERT_EQ(store->StartTransaction(), S_OK);
    // A 300-character value fails when it is applied, yet "b" is still applied and Commit returns
    // S_OK.
    put("s", "a", std::string(300, 'x').c_str());
    put("s", "b", "ok");
    ASSERT_EQ(store->Commit(), S_OK);
    EXPECT_FALSE(user("s", "a"));
    EXPECT_EQ(user("s", "b"), "ok");
}

// A sink that puts while a commit runs has its put applied at once.
TEST_F(Transactions, PutFromSinkDuringCommitIsApplied)
{
    zv::EventConnection conn;
    conn.connect(store->identity(), uuidof<_IZVOptionEvents>(), [&](DISPID, std::vector<Variant>& a) {
        // a[1] is the name, so the sink puts only once, on the event for "a", while Commit is
        // still running.
        if (a[1].toUtf8() == "a") put("s", "fromSink", "yes");
        return S_OK;
    });
    ASSERT_EQ(store->StartTransaction(), S_OK);
    put("s", "a", "1");
    ASSERT_EQ(store->Commit(), S_OK);
    EXPECT_EQ(user("s", "fromSink"), "yes");
    // Commit has ended the transaction, so the sink's put was not left in a queue.
    EXPECT_EQ(inTransaction(), VARIANT_FALSE);
}

}  // namespace

}  // namespace zv::options::test
