#pragma once
// CConnections: the database connections of a project. It finds the project
// connection a component names, creates and configures a Connection for it on
// first use and opens it; it also tests settings, offers the DB browser and an
// SQL generator, and closes every connection at once.

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "common/zvdb.h"
#include "connection.h"
#include "connectioncontext.h"
#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"

namespace zv::database {

class CConnections : public ComObject<CConnections, IConnections, ConnectionPointContainerImpl, ISupportErrorInfo> {
public:
    CConnections();
    ~CConnections() override;

    HRESULT Add(const Bstr& Name, const Bstr& ConnectionString, const Bstr& UserID, const Bstr& Password,
                DBConnectionType Type, IConnection** pVal) override;
    HRESULT get_Count(LONG* pVal) override;
    HRESULT Remove(const Variant& Key) override;
    HRESULT get_Item(const Variant& Key, IConnection** pVal) override;
    HRESULT Open(IDispatch* pObjectModel, IConnection** pVal) override;
    HRESULT Test(IDispatch* pObjectModel, const Bstr& ConnectionString, const Bstr& UserID, const Bstr& Password,
                 DBConnectionType Type) override;
    HRESULT get_DBNavigate(IDBBrowser** pVal) override;
    HRESULT get_SQLCreator(ISQLCreator** pVal) override;
    HRESULT Refresh(IDispatch* pObjectModel, IConnection** pRet) override;
    HRESULT CloseAll() override;
    HRESULT StartTest(IDispatch* pObjectModel, const Bstr& ConnectionString, const Bstr& UserID, const Bstr& Password,
                      DBConnectionType Type) override;
    HRESULT TestResult(LONG* pVal) override;
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

private:
    // The component's data-source attributes and those of the project connection it names.
    struct ComponentSettings {
        std::string connection, sourceType, dataSource, fieldsList, where;
        std::string connectionString, connectionType, login, password, schema, catalog;
        std::string showViews, showSynonyms, showSysTable, showSysView, showAliases;
    };
    // model: a component, or a connection of the project (opened by its name).
    HRESULT ReadComponent(IDispatch* model);
    HRESULT OpenComponent(IDispatch* model, IConnection** out, bool refresh);
    // After a refusal for want of a password or for a wrong one: asks the user for it (again after
    // each refusal, a few times) and opens with it, unless the box was cancelled for that connection
    // this session; otherwise says why the connection was refused.
    HRESULT OpenWithPassword(CConnection* connection, HRESULT refused);
    // The password the connection opens with, kept by the engine for the session (empty: none).
    void keepPassword(CConnection* connection, const std::string& password);
    static constexpr int kPasswordAttempts = 3;
    // What one try of a connection found, in plain values that a worker thread can hand back.
    struct TryOutcome {
        bool failed = false;
        HRESULT code = S_OK;  // 0 with failed: the driver's error came as an exception
        std::string message;
    };
    // A try that a worker runs: the worker fills outcome and sets done; the dialog polls.
    struct PendingTest {
        std::mutex mutex;
        bool done = false;
        TryOutcome outcome;
    };
    // The connection string as tried, with the project folder in.
    static std::string expandProjectFolder(IZVObject* object, std::string text);
    // Opens and closes the connection once, with ODBC or OLE DB handles of its own (any thread).
    static TryOutcome tryOpen(const std::string& text, const std::string& user, const std::string& password,
                              DBConnectionType type);
    // The texts a failed try is reported with, read from model's application before the try.
    struct TryTexts {
        bool hasInvalidProvider = false;
        std::string invalidProvider;
        std::string needsPassword;  // empty when a password was given
    };
    static TryTexts textsFor(IDispatch* model, bool noPassword);
    // Reports outcome as Test answers it.
    static HRESULT reportTry(const TryTexts& texts, const TryOutcome& outcome);

    std::vector<ComPtr<CConnection>> connections_;
    std::shared_ptr<CConnectionContext> context_;
    ComponentSettings component_;
    ComPtr<IZVObject> projectConnection_;      // the project's connection the last ReadComponent found
    std::set<std::string> passwordCancelled_;  // connection names, in lower case
    ComPtr<IDBBrowser> browser_;
    ComPtr<ISQLCreator> sqlCreator_;
    std::shared_ptr<PendingTest> pendingTest_;  // shared with the worker, which may outlive this object
    TryTexts pendingTexts_;
};

HRESULT createConnections(REFIID riid, void** ppv);

}  // namespace zv::database
