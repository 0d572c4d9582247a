// The add-in's helper socket: requests from the web wizard, parsed strictly.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>

#include "auxwindow.h"
#include "workspacehost.h"

namespace zv::frontpage::test {
namespace {

// Stub host that records each handover CRC and refresh request and counts timer ticks; it accepts
// a handover only for CRC 4711.
struct Host : IWorkspaceHost {
    std::vector<int> handovers, refreshes;
    int ticks = 0;
    void OnTimer() override { ++ticks; }
    void RegisterPane(QWidget*, IUnknown*) override {}
    void UnregisterPane(QWidget*) override {}
    void SetActivePane(QWidget*, bool) override {}
    LONG OnWizardHandover(uint16_t crc) override
    {
        handovers.push_back(crc);
        return crc == 4711 ? 1 : 0;
    }
    HRESULT ShowHTMLDialog(const std::string&, Variant*) override { return E_NOTIMPL; }
    void ProjectLoaded(bool) override {}
    void RequestRefresh(LONG r) override { refreshes.push_back(r); }
    void SelectionChanged() override {}
    LONG FrontPageVersion() override { return 1; }
    std::u16string GetText(const std::string&, std::u16string_view d) override { return std::u16string(d); }
    void Log(const char*, ...) override {}
};

}  // namespace
TEST(AuxWindow, RequestLines)
{
    Host host;
    CAuxWindow aux(100, &host);
    struct Case {
        const char* line;
        const char* answer;
    } cases[] = {
        {"29 4711", "1"},   {"29 12", "0"}, {"31 1", "0"}, {"29 70000", "0"}, {"29 -1", "0"},
        {"29 4711 x", "0"}, {"29", "0"},    {"", "0"},     {"12 5", "0"},
    };
    // Each line gets its answer straight from handle, with no socket involved.
    for (const Case& c : cases) EXPECT_EQ(aux.handle(c.line), c.answer) << c.line;
    // Only "29 4711" and "29 12" reach the host. Out-of-range numbers, extra words, missing
    // arguments and unknown codes are answered "0" without calling it.
    EXPECT_EQ(host.handovers, (std::vector<int>{4711, 12}));
    // Only "31 1" produces a refresh request, with value 1.
    EXPECT_EQ(host.refreshes, std::vector<int>{1});
}

TEST(AuxWindow, AnswersOverItsSocketAndTicks)
{
    Host host;
    CAuxWindow aux(10, &host);
    // Create must succeed before socketPath can be connected to.
    ASSERT_TRUE(aux.Create());
    QLocalSocket socket;
    socket.connectToServer(aux.socketPath());
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("29 4711\n");
    QElapsedTimer clock;
    clock.start();
    // The Qt events are pumped so the server side can accept and answer while this thread waits,
    // for at most 10 s in all.
    while (!socket.canReadLine() && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        socket.waitForReadyRead(5);
    }
    ASSERT_TRUE(socket.canReadLine());
    EXPECT_EQ(socket.readLine().trimmed(), "1");
    while (host.ticks < 2 && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_GE(host.ticks, 2);
}

}  // namespace zv::frontpage::test
