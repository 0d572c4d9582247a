#include "fsoobjects.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "fsopaths.h"
#include "platform/com/enumerators.h"
#include "platform/com/errorinfo.h"
#include "platform/paths/files.h"
#include "platform/text/utf.h"
#include "textfiles.h"

namespace fs = std::filesystem;

namespace zv::shellobjects::fso {

namespace {

constexpr const char* kFsoSource = "ZVShell.FileSysScript.1";

HRESULT errnoFailure(int err, bool folder)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR: return fail(folder ? kPathNotFound : kFileNotFound);
    case EEXIST:
    case ENOTEMPTY: return fail(kFileExists);
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY: return fail(kPermissionDenied);
    case ELOOP: return fail(folder ? kPathNotFound : kFileNotFound);  // links that never end
    case ENAMETOOLONG: return fail(kBadFileName);
    default: return fail(kInvalidCall);
    }
}

// The file's bytes as text: UTF-16 with a byte-order mark or when asked, else
// UTF-8, or Windows-1252 when the bytes are not UTF-8 (older files).
std::u16string decode(const std::string& bytes, LONG format)
{
    const bool bom = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                     static_cast<unsigned char>(bytes[1]) == 0xFE;
    if (format == TristateTrue || (format == TristateUseDefault && bom)) {
        std::u16string out;
        for (size_t i = bom ? 2 : 0; i + 1 < bytes.size(); i += 2)
            out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8));
        return out;
    }
    size_t skip = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    return zv::text::decodeUtf8Or1252(std::string_view(bytes).substr(skip));
}

// Read-only as the file says, whoever asks (even a user who may write anything).
bool isReadOnly(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

Variant oleDate(time_t t)
{
    struct tm local {};
    localtime_r(&t, &local);
    // Days since 1899-12-30 in local time, as dates travel in scripts.
    const double days = static_cast<double>(t + local.tm_gmtoff) / 86400.0 + 25569.0;
    Variant v(days);
    v.changeType(VT_DATE);
    return v;
}

class CTextStream : public ComObject<CTextStream, ITextStream> {
public:
    // Reading: the text is read at once. Writing: bytes go to the file as written.
    CTextStream(std::u16string text) : text_(std::move(text)), reading_(true) {}
    CTextStream(int fd, FileTextEncoding encoding) : fd_(fd), encoding_(encoding) {}
    ~CTextStream() override { Close(); }

    HRESULT get_Line(LONG* pVal) override
    {
        *pVal = line_;
        return S_OK;
    }
    HRESULT get_Column(LONG* pVal) override
    {
        *pVal = column_;
        return S_OK;
    }
    HRESULT get_AtEndOfStream(VARIANT_BOOL* pVal) override
    {
        if (!reading_) return fail(kBadFileMode);
        *pVal = pos_ >= text_.size() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_AtEndOfLine(VARIANT_BOOL* pVal) override
    {
        if (!reading_) return fail(kBadFileMode);
        const bool end = pos_ >= text_.size() || text_[pos_] == u'\n' ||
                         (text_[pos_] == u'\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\n');
        *pVal = end ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT Read(LONG Characters, Bstr* pVal) override
    {
        if (!reading_) return fail(kBadFileMode);
        if (Characters < 0) return fail(kInvalidCall);
        if (pos_ >= text_.size() && Characters > 0) return fail(kInputPastEnd);
        const size_t n = std::min(static_cast<size_t>(Characters), text_.size() - pos_);
        *pVal = Bstr(std::u16string(text_.substr(pos_, n)));
        advance(n);
        return S_OK;
    }
    HRESULT ReadLine(Bstr* pVal) override
    {
        if (!reading_) return fail(kBadFileMode);
        if (pos_ >= text_.size()) return fail(kInputPastEnd);
        size_t end = text_.find(u'\n', pos_);
        const size_t next = end == std::u16string::npos ? text_.size() : end + 1;
        if (end == std::u16string::npos) end = text_.size();
        if (end > pos_ && text_[end - 1] == u'\r') --end;
        *pVal = Bstr(std::u16string(text_.substr(pos_, end - pos_)));
        advance(next - pos_);
        return S_OK;
    }
    HRESULT ReadAll(Bstr* pVal) override
    {
        if (!reading_) return fail(kBadFileMode);
        if (pos_ >= text_.size()) return fail(kInputPastEnd);
        *pVal = Bstr(std::u16string(text_.substr(pos_)));
        advance(text_.size() - pos_);
        return S_OK;
    }
    HRESULT Write(const Bstr& Text) override { return put(Text.view()); }
    HRESULT WriteLine(const Bstr& Text) override
    {
        std::u16string s(Text.view());
        s += u"\r\n";
        return put(s);
    }
    HRESULT WriteBlankLines(LONG Lines) override
    {
        std::u16string s;
        for (LONG i = 0; i < Lines; ++i) s += u"\r\n";
        return put(s);
    }
    HRESULT Skip(LONG Characters) override
    {
        if (!reading_) return fail(kBadFileMode);
        advance(std::min(static_cast<size_t>(std::max<LONG>(Characters, 0)), text_.size() - pos_));
        return S_OK;
    }
    HRESULT SkipLine() override
    {
        Bstr ignored;
        return ReadLine(&ignored);
    }
    HRESULT Close() override
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return S_OK;
    }

private:
    void advance(size_t n)
    {
        for (size_t i = 0; i < n; ++i) count(text_[pos_ + i]);
        pos_ += n;
    }
    void count(char16_t c)
    {
        if (c == u'\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
    }
    HRESULT put(std::u16string_view text)
    {
        if (reading_) return fail(kBadFileMode);
        if (fd_ < 0) return fail(kBadFileMode);
        const std::optional<std::string> encoded = encodeFileText(text, encoding_);
        if (!encoded) return fail(kBadFileMode, kNotInCodePage);
        const std::string& bytes = *encoded;
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return errnoFailure(errno, false);
            done += static_cast<size_t>(n);
        }
        for (char16_t c : text) count(c);
        return S_OK;
    }

    std::u16string text_;
    size_t pos_ = 0;
    bool reading_ = false;
    int fd_ = -1;
    FileTextEncoding encoding_ = FileTextEncoding::Utf8;
    LONG line_ = 1;
    LONG column_ = 1;
};

class CFsoItems : public ComObject<CFsoItems, IFsoItems> {
public:
    explicit CFsoItems(std::vector<std::string> paths) : paths_(std::move(paths)) {}

    HRESULT get_Count(LONG* pVal) override
    {
        *pVal = static_cast<LONG>(paths_.size());
        return S_OK;
    }
    HRESULT get_Item(const Bstr& Name, IDispatch** pVal) override
    {
        const std::string name = Name.toUtf8();
        for (const std::string& p : paths_) {
            if (fileName(p) == name) {
                *pVal = itemObject(p).detach();
                if (*pVal) return S_OK;
            }
        }
        *pVal = nullptr;
        return fail(kFileNotFound);
    }
    HRESULT get__NewEnum(IUnknown** pVal) override
    {
        std::vector<Variant> items;
        for (const std::string& p : paths_)
            if (ComPtr<IDispatch> item = itemObject(p)) items.emplace_back(item.get());
        *pVal = zv::makeEnumVariant(std::move(items)).detach();
        return S_OK;
    }

private:
    std::vector<std::string> paths_;
};

class CFsoItem : public ComObject<CFsoItem, IFsoItem> {
public:
    explicit CFsoItem(std::string path) : path_(std::move(path)) {}

    HRESULT get_Name(Bstr* pVal) override
    {
        *pVal = Bstr(fileName(path_));
        return S_OK;
    }
    HRESULT get_Path(Bstr* pVal) override
    {
        *pVal = Bstr(path_);
        return S_OK;
    }
    HRESULT get_Size(double* pVal) override
    {
        std::error_code ec;
        if (!isFolder()) {
            const auto size = fs::file_size(path_, ec);
            if (ec) return errnoFailure(ec.value(), false);
            *pVal = static_cast<double>(size);
            return S_OK;
        }
        double total = 0;
        for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code e2;
            if (it->is_regular_file(e2)) total += static_cast<double>(it->file_size(e2));
        }
        *pVal = total;
        return S_OK;
    }
    HRESULT get_DateLastModified(Variant* pVal) override
    {
        struct stat st {};
        if (::stat(path_.c_str(), &st) != 0) return errnoFailure(errno, isFolder());
        *pVal = oleDate(st.st_mtime);
        return S_OK;
    }
    HRESULT get_Attributes(LONG* pVal) override
    {
        LONG a = 0;
        if (isReadOnly(path_)) a |= 1;
        if (fileName(path_).starts_with('.')) a |= 2;  // hidden
        if (isFolder()) a |= 16;
        *pVal = a;
        return S_OK;
    }
    HRESULT get_Type(Bstr* pVal) override
    {
        const std::string ext = extensionName(path_);
        *pVal = Bstr(isFolder() ? std::string("File folder") : ext.empty() ? std::string("File") : ext + " File");
        return S_OK;
    }
    HRESULT get_ParentFolder(IDispatch** pVal) override
    {
        const std::string parent = parentFolderName(path_);
        *pVal = parent.empty() || parent == path_ ? nullptr : itemObject(parent).detach();
        return S_OK;
    }
    HRESULT get_IsRootFolder(VARIANT_BOOL* pVal) override
    {
        *pVal = path_ == "/" ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_Files(IDispatch** pVal) override { return list(false, pVal); }
    HRESULT get_SubFolders(IDispatch** pVal) override { return list(true, pVal); }
    HRESULT Delete(VARIANT_BOOL Force) override { return deleteItems(path_, Force != VARIANT_FALSE, isFolder()); }
    HRESULT Copy(const Bstr& Destination, VARIANT_BOOL OverWriteFiles) override
    {
        const std::string to = nativePath(Destination.toUtf8());
        return isFolder() ? copyFolder(path_, to, OverWriteFiles != VARIANT_FALSE)
                          : copyFile(path_, to, OverWriteFiles != VARIANT_FALSE);
    }
    HRESULT Move(const Bstr& Destination) override
    {
        const std::string to = nativePath(Destination.toUtf8());
        HRESULT hr = moveItem(path_, to);
        if (SUCCEEDED(hr)) path_ = absolutePathName(!to.empty() && isSeparator(to.back()) ? to + fileName(path_) : to);
        return hr;
    }
    HRESULT OpenAsTextStream(LONG IOMode, LONG Format, IDispatch** pVal) override
    {
        HRESULT hr = S_OK;
        *pVal = openTextStream(path_, IOMode, false, Format, &hr).detach();
        return hr;
    }
    HRESULT CreateTextFile(const Bstr& FileName, VARIANT_BOOL Overwrite, VARIANT_BOOL Unicode,
                           IDispatch** pVal) override
    {
        HRESULT hr = S_OK;
        *pVal = createTextFile(buildPath(path_, nativePath(FileName.toUtf8())), Overwrite != VARIANT_FALSE,
                               Unicode != VARIANT_FALSE, &hr)
                    .detach();
        return hr;
    }

private:
    bool isFolder() const
    {
        std::error_code ec;
        return fs::is_directory(path_, ec);
    }
    HRESULT list(bool folders, IDispatch** pVal)
    {
        *pVal = nullptr;
        if (!isFolder()) return fail(kPathNotFound);
        std::vector<std::string> paths;
        std::error_code ec;
        for (auto it = fs::directory_iterator(path_, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::error_code e2;
            if (it->is_directory(e2) == folders) paths.push_back(it->path().string());
        }
        std::sort(paths.begin(), paths.end());
        *pVal = ComPtr<IDispatch>(CFsoItems::create(std::move(paths)).get()).detach();
        return S_OK;
    }

    std::string path_;
};

class CFsoDrive : public ComObject<CFsoDrive, IFsoDrive> {
public:
    explicit CFsoDrive(std::string path) : path_(std::move(path)) {}

    HRESULT get_Path(Bstr* pVal) override
    {
        *pVal = Bstr(path_);
        return S_OK;
    }
    HRESULT get_DriveLetter(Bstr* pVal) override
    {
        *pVal = Bstr::empty();
        return S_OK;
    }
    HRESULT get_DriveType(LONG* pVal) override
    {
        *pVal = 2;  // fixed
        return S_OK;
    }
    HRESULT get_IsReady(VARIANT_BOOL* pVal) override
    {
        *pVal = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT get_TotalSize(double* pVal) override { return space(pVal, 0); }
    HRESULT get_FreeSpace(double* pVal) override { return space(pVal, 1); }
    HRESULT get_AvailableSpace(double* pVal) override { return space(pVal, 2); }
    HRESULT get_RootFolder(IDispatch** pVal) override
    {
        *pVal = itemObject(path_).detach();
        return S_OK;
    }

private:
    HRESULT space(double* pVal, int which)
    {
        struct statvfs st {};
        if (::statvfs(path_.c_str(), &st) != 0) return errnoFailure(errno, true);
        const double unit = static_cast<double>(st.f_frsize);
        *pVal = unit * static_cast<double>(which == 0 ? st.f_blocks : which == 1 ? st.f_bfree : st.f_bavail);
        return S_OK;
    }

    std::string path_;
};

}  // namespace

HRESULT fail(HRESULT code)
{
    const char* text = "Invalid procedure call or argument";
    switch (code) {
    case kFileNotFound: text = "File not found"; break;
    case kBadFileMode: text = "Bad file mode"; break;
    case kFileExists: text = "File already exists"; break;
    case kInputPastEnd: text = "Input past end of file"; break;
    case kPermissionDenied: text = "Permission denied"; break;
    case kPathNotFound: text = "Path not found"; break;
    case kBadFileName: text = "Bad file name or number"; break;
    default: break;
    }
    return zv::reportError(code, Bstr(kFsoSource), Bstr(text));
}

HRESULT fail(HRESULT code, std::string_view description)
{
    return zv::reportError(code, Bstr(kFsoSource), Bstr(std::string(description)));
}

namespace {

// The failure of an open: a pipe, a device or a socket is named as such.
HRESULT openFailure(int err, bool folder)
{
    if (err == EINVAL) return fail(kBadFileName, kNotAFile);
    if (err == EISDIR) return fail(kPermissionDenied);
    return errnoFailure(err, folder);
}

// A text stream that writes to fd in encoding, after emptying the file and writing a
// Unicode file's byte-order mark when told; its failure closes fd.
ComPtr<IDispatch> writer(int fd, FileTextEncoding encoding, bool truncate, bool mark, HRESULT* hr)
{
    mark = mark && encoding == FileTextEncoding::Utf16;
    if ((truncate && ::ftruncate(fd, 0) != 0) || (mark && ::write(fd, "\xFF\xFE", 2) != 2)) {
        *hr = errnoFailure(errno, false);
        ::close(fd);
        return nullptr;
    }
    return ComPtr<IDispatch>(CTextStream::create(fd, encoding).get());
}

// The encoding a file is written in once its text is replaced: Unicode when asked,
// else the code page the text it replaces was in (Windows-1252 stays Windows-1252).
FileTextEncoding encodingToWrite(const std::string& path, bool unicode)
{
    if (unicode) return FileTextEncoding::Utf16;
    return encodingOfFile(path) == FileTextEncoding::Windows1252 ? FileTextEncoding::Windows1252
                                                                 : FileTextEncoding::Utf8;
}

}  // namespace

ComPtr<IDispatch> openTextStream(const std::string& path, LONG mode, bool create, LONG format, HRESULT* hr)
{
    *hr = S_OK;
    if (mode == ForReading) {
        std::string bytes;
        if (const int err = zv::paths::readWholeFile(path, bytes); err != 0) {
            *hr = err == EFBIG ? fail(kBadFileMode, "The file is too large to be read as text.")
                               : openFailure(err, false);
            return nullptr;
        }
        return ComPtr<IDispatch>(CTextStream::create(decode(bytes, format)).get());
    }
    if (mode != ForWriting && mode != ForAppending) {
        *hr = fail(kInvalidCall);
        return nullptr;
    }
    int err = 0;
    const int fd =
        openRegularFile(path, O_WRONLY | (mode == ForAppending ? O_APPEND : 0) | (create ? O_CREAT : 0), 0644, &err);
    if (fd < 0) {
        *hr = openFailure(err, false);
        return nullptr;
    }
    // Unicode text that starts a file is marked, so that it reads back as what it is.
    if (mode == ForWriting) return writer(fd, encodingToWrite(path, format == TristateTrue), true, true, hr);
    // Appended text joins the file's own: in the encoding its bytes are in.
    const std::optional<FileTextEncoding> own = encodingOfFile(path);
    struct stat st {};
    const bool empty = ::fstat(fd, &st) == 0 && st.st_size == 0;
    return writer(fd,
                  own                      ? *own
                  : format == TristateTrue ? FileTextEncoding::Utf16
                                           : FileTextEncoding::Utf8,
                  false, empty, hr);
}

ComPtr<IDispatch> createTextFile(const std::string& path, bool overwrite, bool unicode, HRESULT* hr)
{
    *hr = S_OK;
    int err = 0;
    const int fd = openRegularFile(path, O_WRONLY | O_CREAT | (overwrite ? 0 : O_EXCL), 0644, &err);
    if (fd < 0) {
        *hr = openFailure(err, true);
        return nullptr;
    }
    return writer(fd, encodingToWrite(path, unicode), true, true, hr);
}

ComPtr<IDispatch> itemObject(const std::string& path)
{
    std::error_code ec;
    if (!fs::exists(path, ec)) return nullptr;
    return ComPtr<IDispatch>(CFsoItem::create(absolutePathName(path)).get());
}

ComPtr<IDispatch> driveObject(const std::string& path)
{
    return ComPtr<IDispatch>(CFsoDrive::create(path.empty() ? std::string("/") : path).get());
}

namespace {

// The target of a copy or move: into a folder when the destination ends with a separator.
std::string targetOf(const std::string& source, const std::string& destination)
{
    if (!destination.empty() && isSeparator(destination.back())) return destination + fileName(source);
    return destination;
}

}  // namespace

HRESULT copyFile(const std::string& source, const std::string& destination, bool overwrite)
{
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return fail(kFileNotFound);
    const std::string to = targetOf(source, destination);
    if (fs::is_directory(to, ec)) return fail(kPermissionDenied);
    if (fs::exists(to, ec) && !overwrite) return fail(kFileExists);
    fs::copy_file(source, to, fs::copy_options::overwrite_existing, ec);
    return ec ? errnoFailure(ec.value(), true) : S_OK;
}

namespace {

// Whether path is folder or lies inside it, links resolved.
bool isInside(const std::string& path, const std::string& folder)
{
    std::error_code ec;
    const fs::path f = fs::canonical(folder, ec);
    if (ec) return false;
    const fs::path p = fs::weakly_canonical(path, ec);
    if (ec) return false;
    auto [fe, pe] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
    return fe == f.end();
}

// The access and modification times of from, given to to (a link's own times for a link).
void keepTimes(const std::string& from, const std::string& to, std::error_code& ec)
{
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) {
        ec.assign(errno, std::generic_category());
        return;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) ec.assign(errno, std::generic_category());
}

// The owner and group of from, given to to as a rename keeps them, where this user may give
// them (the superuser); the mode again after, since a new owner clears set-user and set-group bits.
void keepOwner(const std::string& from, const std::string& to, std::error_code& ec)
{
    struct stat st {};
    if (::geteuid() != 0) return;
    if (::lstat(from.c_str(), &st) != 0 || ::lchown(to.c_str(), st.st_uid, st.st_gid) != 0 ||
        (!S_ISLNK(st.st_mode) && ::chmod(to.c_str(), st.st_mode & 07777) != 0))
        ec.assign(errno, std::generic_category());
}

// A copy of a tree for a move: symbolic links stay links (never the tree they
// name), pipes are made anew, and files and folders keep their modes and times,
// as a rename keeps them (and their owners, for the superuser). The first failure ends the copy and stays in ec; a
// socket or a device is refused, since no copy of it is the same thing.
void copyTree(const std::string& source, const std::string& to, std::error_code& ec)
{
    const fs::file_status st = fs::symlink_status(source, ec);
    if (ec) return;
    if (fs::is_symlink(st)) {
        fs::copy_symlink(source, to, ec);
    } else if (fs::is_directory(st)) {
        // Made writable for its contents, then given the source's mode.
        if (!fs::create_directory(to, ec) && !ec) ec = std::make_error_code(std::errc::file_exists);
        fs::directory_iterator it(source, ec);
        for (; !ec && it != fs::directory_iterator();) {
            copyTree(it->path().string(), (fs::path(to) / it->path().filename()).string(), ec);
            if (!ec) it.increment(ec);  // which clears ec: only after a child that was copied
        }
        if (!ec) fs::permissions(to, st.permissions(), ec);
    } else if (fs::is_fifo(st)) {
        if (::mkfifo(to.c_str(), static_cast<mode_t>(st.permissions())) != 0) ec.assign(errno, std::generic_category());
    } else if (fs::is_regular_file(st)) {
        fs::copy_file(source, to, ec);
    } else {
        ec = std::make_error_code(std::errc::operation_not_supported);
    }
    if (!ec) keepOwner(source, to, ec);
    if (!ec) keepTimes(source, to, ec);
}

// Waits until what was written into folder's file system is stored: written
// data that cannot be (a full disk) shows here at the latest.
void settle(const std::string& folder, std::error_code& ec)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0) ec.assign(errno, std::generic_category());
    if (fd >= 0) ::close(fd);
}

// Whether this user may remove path, and for a folder everything in it: the
// folder that holds each must let them write, and a sticky folder holds what
// only its owner or the folder's owner may remove.
bool mayRemove(const std::string& path)
{
    const std::string folder = parentFolderName(absolutePathName(path));
    struct stat dir {};
    struct stat item {};
    if (::stat(folder.c_str(), &dir) != 0 || ::lstat(path.c_str(), &item) != 0) return false;
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return false;
    const uid_t me = ::geteuid();
    if ((dir.st_mode & S_ISVTX) && me != 0 && item.st_uid != me && dir.st_uid != me) return false;
    if (!S_ISDIR(item.st_mode)) return true;
    if (::access(path.c_str(), R_OK | W_OK | X_OK) != 0) return false;
    std::error_code ec;
    for (auto it = fs::directory_iterator(path, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (!mayRemove(it->path().string())) return false;
    return !ec;
}

}  // namespace

HRESULT copyFolder(const std::string& source, const std::string& destination, bool overwrite)
{
    std::error_code ec;
    if (!fs::is_directory(source, ec)) return fail(kPathNotFound);
    const std::string to = targetOf(source, destination);
    // A copy into the folder itself would copy its own copy, again and again.
    if (isInside(to, source)) return fail(kInvalidCall);
    if (fs::exists(to, ec) && !overwrite) return fail(kFileExists);
    fs::copy(source, to,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks, ec);
    return ec ? errnoFailure(ec.value(), true) : S_OK;
}

HRESULT moveItem(const std::string& source, const std::string& destination)
{
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(source, ec)))
        return fail(fs::is_directory(parentFolderName(source), ec) ? kFileNotFound : kPathNotFound);
    const std::string to = targetOf(source, destination);
    if (fs::exists(fs::symlink_status(to, ec))) return fail(kFileExists);
    if (isInside(to, source) && fs::is_directory(source, ec)) return fail(kInvalidCall);
    fs::rename(source, to, ec);
    if (ec.value() == EXDEV) {
        // Another file system: a copy, then the source goes. What cannot be
        // removed is not copied; a copy that failed half way is taken back, and
        // the source stays as it was.
        if (!mayRemove(source)) return fail(kPermissionDenied);
        ec.clear();
        copyTree(source, to, ec);
        if (!ec) settle(parentFolderName(absolutePathName(to)), ec);
        std::error_code ignored;
        if (ec) {
            fs::remove_all(to, ignored);
            if (ec == std::errc::operation_not_supported)
                return fail(kPermissionDenied,
                            "The folder holds a socket or a device, which cannot be moved to another "
                            "file system. Nothing was moved.");
        } else if (fs::is_directory(fs::symlink_status(source, ignored))) {
            // A folder that could only be removed in part keeps its copy: the copy is whole.
            fs::remove_all(source, ec);
        } else if (fs::remove(source, ec); ec) {
            fs::remove(to, ignored);
        }
    }
    return ec ? errnoFailure(ec.value(), true) : S_OK;
}

namespace {

// The files (or folders) of a folder whose names match a pattern with wildcards.
std::vector<std::string> matchingItems(const std::string& folder, const std::string& pattern, bool folders)
{
    std::vector<std::string> matches;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder.empty() ? "." : folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::error_code e2;
        if (it->is_directory(e2) == folders &&
            ::fnmatch(pattern.c_str(), it->path().filename().c_str(), FNM_PERIOD) == 0)
            matches.push_back(it->path().string());
    }
    std::sort(matches.begin(), matches.end());
    return matches;
}

}  // namespace

HRESULT forEachSource(const std::string& source, const std::string& destination, bool folders,
                      const std::function<HRESULT(const std::string&, const std::string&)>& op)
{
    const std::string pattern = fileName(source);
    if (!hasWildcards(pattern)) return op(source, destination);
    const std::vector<std::string> matches = matchingItems(parentFolderName(source), pattern, folders);
    if (matches.empty()) return fail(folders ? kPathNotFound : kFileNotFound);
    // The matches go into the destination, which must be a folder.
    std::error_code ec;
    if (!fs::is_directory(destination, ec)) return fail(kPathNotFound);
    const std::string into = isSeparator(destination.back()) ? destination : destination + "/";
    for (const std::string& m : matches)
        if (HRESULT hr = op(m, into); FAILED(hr)) return hr;  // stops at the first failure, as one call would
    return S_OK;
}

HRESULT deleteItems(const std::string& spec, bool force, bool folders)
{
    // The last part of the path may hold wildcards.
    const std::string pattern = fileName(spec);
    std::vector<std::string> matches;
    std::error_code ec;
    if (hasWildcards(pattern))
        matches = matchingItems(parentFolderName(spec), pattern, folders);
    else if (fs::exists(spec, ec) && fs::is_directory(spec, ec) == folders)
        matches.push_back(spec);
    if (matches.empty()) return fail(folders ? kPathNotFound : kFileNotFound);
    for (const std::string& m : matches) {
        // Without Force a read-only file stays, as read-only files do.
        if (!force && !folders && isReadOnly(m)) return fail(kPermissionDenied);
        if (folders)
            fs::remove_all(m, ec);
        else
            fs::remove(m, ec);
        if (ec) return errnoFailure(ec.value(), folders);
    }
    return S_OK;
}

}  // namespace zv::shellobjects::fso
