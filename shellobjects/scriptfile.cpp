#include "scriptfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "platform/com/errorinfo.h"
#include "shellerror.h"
#include "textfiles.h"

namespace zv::shellobjects {

namespace {

constexpr const char* kScriptFileProgId = "ZVShell.ScriptFile.1";

// Handles are shared by every ScriptFile object of the process, as descriptors
// are, each with the encoding text goes into its file in.
std::mutex& handleMutex()
{
    static std::mutex m;
    return m;
}
std::map<int, FileTextEncoding>& openHandles()
{
    static std::map<int, FileTextEncoding> handles;
    return handles;
}

std::optional<FileTextEncoding> encodingOfHandle(int fd)
{
    std::lock_guard lock(handleMutex());
    auto it = openHandles().find(fd);
    if (it == openHandles().end()) return std::nullopt;
    return it->second;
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
    int err = 0;
    // A file there is opened without O_CREAT, which a sticky folder may refuse for another user's
    // file that this user may write.
    int fd = openRegularFile(name, O_RDWR | O_APPEND, 0600, &err);
    if (fd < 0 && err == ENOENT) fd = openRegularFile(name, O_RDWR | O_APPEND | O_CREAT, 0600, &err);
    if (fd < 0) return failWith(kScriptFileProgId, err == EINVAL ? kNotAFile : "Open file failed.");
    // Text joins the file's own in the encoding its bytes are in (UTF-8 for a new file); a file
    // whose bytes do not tell it is refused rather than given text in another encoding.
    const FileTextShape shape = shapeOfFile(fd, false);
    if (shape.kind != FileTextShape::Kind::Text && shape.kind != FileTextShape::Kind::Empty) {
        ::close(fd);
        return failWith(kScriptFileProgId, refusalFor(shape));
    }
    const FileTextEncoding encoding = shape.kind == FileTextShape::Kind::Text ? shape.encoding : FileTextEncoding::Utf8;
    {
        std::lock_guard lock(handleMutex());
        openHandles()[fd] = encoding;
    }
    *FileID = fd;
    zv::clearErrorInfo();
    return S_OK;
}

HRESULT CScriptFile::Write(const Bstr& String, LONG FileID)
{
    const std::optional<FileTextEncoding> encoding = encodingOfHandle(FileID);
    if (String.isEmpty() || !encoding) return S_OK;
    std::u16string text;
    for (char16_t c : String.view()) {
        if (c == u'\n') text += u'\r';
        text += c;
    }
    const std::optional<std::string> encoded = encodeFileText(text, *encoding);
    if (!encoded) return failWith(kScriptFileProgId, kNotInCodePage);
    // A write that fails (no room, a file grown past its limit, an error of the disk) is taken
    // back and said, as a refused text is.
    bool partStays = false;
    if (const int err = writeAllOrNothing(FileID, *encoded, &partStays); err != 0)
        return failWith(kScriptFileProgId, writeFailureText(err, partStays, true));
    zv::clearErrorInfo();
    return S_OK;
}

HRESULT CScriptFile::Close(LONG FileID)
{
    {
        std::lock_guard lock(handleMutex());
        if (openHandles().erase(FileID) == 0) return S_OK;
    }
    // What the file system reports only once the bytes are stored (a full disk of a network file
    // system, an error of the disk) is said, not lost with the handle.
    int err = ::fsync(FileID) != 0 && errno != EINVAL && errno != EROFS ? errno : 0;
    if (::close(FileID) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err != 0) return failWith(kScriptFileProgId, writeFailureText(err, false, false));
    return S_OK;
}

}  // namespace zv::shellobjects
