#include "scriptfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>

#include "platform/com/errorinfo.h"
#include "shellerror.h"

namespace zv::shellobjects {

namespace {

constexpr const char* kScriptFileProgId = "ZVShell.ScriptFile.1";

// Handles are shared by every ScriptFile object of the process, as descriptors are.
std::mutex& handleMutex()
{
    static std::mutex m;
    return m;
}
std::set<int>& openHandles()
{
    static std::set<int> handles;
    return handles;
}

bool isOurs(int fd)
{
    std::lock_guard lock(handleMutex());
    return openHandles().count(fd) != 0;
}

}  // namespace

std::string toTextMode(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string fromTextMode(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1A') break;
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out += c;
    }
    return out;
}

HRESULT CScriptFile::Open(const Bstr& FileName, LONG, LONG* FileID)
{
    if (!FileID) return E_POINTER;
    *FileID = -1;
    const std::string name = FileName.toUtf8();
    const int fd = name.empty() ? -1 : ::open(name.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return failWith(kScriptFileProgId, "Open file failed.");
    {
        std::lock_guard lock(handleMutex());
        openHandles().insert(fd);
    }
    *FileID = fd;
    zv::clearErrorInfo();
    return S_OK;
}

HRESULT CScriptFile::Write(const Bstr& String, LONG FileID)
{
    if (String.isEmpty() || !isOurs(FileID)) return S_OK;
    const std::string bytes = toTextMode(String.toUtf8());
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(FileID, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // write errors are not the page's to handle
        done += static_cast<size_t>(n);
    }
    return S_OK;
}

HRESULT CScriptFile::Close(LONG FileID)
{
    {
        std::lock_guard lock(handleMutex());
        if (openHandles().erase(FileID) == 0) return S_OK;
    }
    ::close(FileID);
    return S_OK;
}

}  // namespace zv::shellobjects
