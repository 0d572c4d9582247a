#include "fsoobjects.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>
#include <sstream>

#include "fsopaths.h"
#include "platform/com/enumerators.h"
#include "platform/com/errorinfo.h"
#include "platform/paths/errors.h"
#include "platform/paths/files.h"
#include "platform/paths/replace.h"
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
    case ENOSPC:
    case EDQUOT: return fail(kDiskFull);
    case EINVAL: return fail(kInvalidCall);
    // An error with no number of its own keeps the invalid call's number, told in the words every writer uses.
    default: return fail(kInvalidCall, zv::paths::systemErrorText(err));
    }
}

// The number a failed write reports: the disk-full one for no room, else the one its errno has.
HRESULT writeFailureCode(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return kPermissionDenied;
    default: return kInvalidCall;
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

// Whether name is a copy's mark or a name it stages (CopyMarks::isCopyName).
bool isCopyName(std::string_view name);

class CTextStream : public ComObject<CTextStream, ITextStream> {
public:
    // Reading: the text is read at once. Writing: bytes go to the file as written; a stream
    // that replaces the file's text (replace) leaves the old text until its first write
    // that encodes, so that a refused write leaves the file as it was.
    CTextStream(std::u16string text) : text_(std::move(text)), reading_(true) {}
    CTextStream(int fd, FileTextEncoding encoding, std::string mark, bool replace)
        : fd_(fd), encoding_(encoding), mark_(std::move(mark)), replace_(replace), pending_(replace || !mark_.empty())
    {}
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
        // A stream closed without a write still replaces the text (with none), unless a
        // write was refused: then the file stays as it was.
        HRESULT hr = S_OK;
        if (fd_ >= 0 && pending_ && !refused_) hr = putBytes({});
        if (fd_ < 0) return hr;
        // What the file system reports only once the bytes are stored (a full disk of a network
        // file system, an error of the disk) is said, not lost with the stream.
        int err = written_ && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS ? errno : 0;
        if (::close(fd_) != 0 && err == 0 && errno != EINTR) err = errno;
        fd_ = -1;
        if (err != 0 && SUCCEEDED(hr)) hr = fail(writeFailureCode(err), writeFailureText(err, false, false));
        return hr;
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
        if (!encoded) {
            refused_ = true;
            return fail(kBadFileMode, kNotInCodePage);
        }
        if (HRESULT hr = putBytes(*encoded); FAILED(hr)) return hr;
        for (char16_t c : text) count(c);
        return S_OK;
    }
    // Writes bytes after what the stream wrote. The first write writes the mark, and the
    // first of a stream that replaces the text writes over the old text in place, cutting it
    // only once every new byte has its room: a full disk refuses the text with the old one whole.
    HRESULT putBytes(const std::string& bytes)
    {
        int err = 0;
        bool partStays = false;
        if (pending_) {
            const std::string out = mark_ + bytes;
            if (replace_) {
                InPlaceReplacement replacement(fd_, out.size(), bytesOf(out));
                err = replacement.claim();
                partStays = replacement.partStays();
                if (err == 0) err = replacement.put();
            } else {
                err = writeAllOrNothing(fd_, out, &partStays);
            }
            if (err == 0) pending_ = false;
        } else {
            err = writeAllOrNothing(fd_, bytes, &partStays);
        }
        if (err == 0) {
            written_ = true;
            return S_OK;
        }
        refused_ = true;
        return fail(writeFailureCode(err), writeFailureText(err, partStays, true));
    }

    std::u16string text_;
    size_t pos_ = 0;
    bool reading_ = false;
    int fd_ = -1;
    FileTextEncoding encoding_ = FileTextEncoding::Utf8;
    std::string mark_;      // written with the stream's first text
    bool replace_ = false;  // the stream replaces the file's text
    bool pending_ = false;  // the first write (with the mark, or replacing the text) is still to come
    bool refused_ = false;  // a write was refused: the file was left as it was
    bool written_ = false;  // bytes went to the file, to be stored at the close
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
            // What a copy stages in the folder (or a killed one left there) is no file of the folder's.
            if (it->is_directory(e2) == folders && !isCopyName(it->path().filename().native()))
                paths.push_back(it->path().string());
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
    case kDiskFull: text = "Disk full"; break;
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

// The text stream that writes a file opened as fd (read and write where this user may read
// it). Written text replaces the file's (replace) or is appended to it.
//
// A replaced text is written as a new file's is (Unicode with its mark when asked, else
// UTF-8), except that a Windows-1252 file stays Windows-1252 and a marked UTF-8 file keeps
// its mark. Appended text joins the file's own: in the encoding its bytes are in, the
// caller's Unicode where the file has no text yet (marked, as it starts the file); a file
// whose bytes do not tell their encoding is refused, with fd closed.
ComPtr<IDispatch> writer(int fd, bool replace, bool unicode, HRESULT* hr)
{
    const FileTextShape shape = shapeOfFile(fd, unicode && !replace);
    using Kind = FileTextShape::Kind;
    FileTextEncoding encoding = unicode ? FileTextEncoding::Utf16 : FileTextEncoding::Utf8;
    bool mark = unicode;
    if (replace && !unicode && shape.kind == Kind::Text) {
        if (shape.encoding == FileTextEncoding::Windows1252) encoding = FileTextEncoding::Windows1252;
        mark = shape.encoding == FileTextEncoding::Utf8 && shape.marked;
    } else if (!replace && shape.kind == Kind::Text) {
        encoding = shape.encoding;
        mark = false;
    } else if (!replace && shape.kind != Kind::Empty) {
        ::close(fd);
        *hr = fail(kBadFileMode, refusalFor(shape));
        return nullptr;
    }
    std::string markBytes;
    if (mark) markBytes = encoding == FileTextEncoding::Utf16 ? "\xFF\xFE" : "\xEF\xBB\xBF";
    return ComPtr<IDispatch>(CTextStream::create(fd, encoding, std::move(markBytes), replace).get());
}

// Opens a file to write, reading it too where this user may, to learn its encoding.
int openToWrite(const std::string& path, int flags, int* err)
{
    // A file there is opened without O_CREAT, which a sticky folder may refuse for another
    // user's file that this user may write.
    if ((flags & O_CREAT) && !(flags & O_EXCL)) {
        const int fd = openToWrite(path, flags & ~O_CREAT, err);
        if (fd >= 0 || *err != ENOENT) return fd;
    }
    const int fd = openRegularFile(path, O_RDWR | flags, 0644, err);
    if (fd >= 0 || (*err != EACCES && *err != EPERM)) return fd;
    return openRegularFile(path, O_WRONLY | flags, 0644, err);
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
    // Never truncated here: the text goes when the stream's first write replaces it.
    const int fd = openToWrite(path, (mode == ForAppending ? O_APPEND : 0) | (create ? O_CREAT : 0), &err);
    if (fd < 0) {
        *hr = openFailure(err, false);
        return nullptr;
    }
    return writer(fd, mode == ForWriting, format == TristateTrue, hr);
}

ComPtr<IDispatch> createTextFile(const std::string& path, bool overwrite, bool unicode, HRESULT* hr)
{
    *hr = S_OK;
    int err = 0;
    const int fd = openToWrite(path, O_CREAT | (overwrite ? 0 : O_EXCL), &err);
    if (fd < 0) {
        *hr = openFailure(err, true);
        return nullptr;
    }
    return writer(fd, true, unicode, hr);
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

// The rest of in's bytes written to out; the first failure stays in ec.
void copyBytes(int in, int out, std::error_code& ec)
{
    std::string buf(size_t(1) << 16, '\0');
    while (!ec) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) ec.assign(errno, std::generic_category());
            break;
        }
        // A file of the copy's own, which a failure drops whole.
        OwnBytes written;
        if (const int err = writeRun(out, std::string_view(buf.data(), static_cast<size_t>(n)), written); err != 0)
            ec.assign(err, std::generic_category());
    }
}

// A new file to with the bytes of the file source and the given mode. Unlike
// fs::copy_file, a failure keeps its own cause (a full disk is not an I/O error).
void copyContents(const std::string& source, const std::string& to, mode_t mode, std::error_code& ec)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    const int out = in < 0 ? -1 : ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out < 0)
        ec.assign(errno, std::generic_category());
    else
        copyBytes(in, out, ec);
    // The mode as asked, whatever the process's umask took from it.
    if (!ec && ::fchmod(out, mode) != 0) ec.assign(errno, std::generic_category());
    if (out >= 0 && ::close(out) != 0 && !ec) ec.assign(errno, std::generic_category());
    if (in >= 0) ::close(in);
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
        copyContents(source, to, static_cast<mode_t>(st.permissions()), ec);
    } else {
        ec = std::make_error_code(std::errc::operation_not_supported);
    }
    if (!ec) keepOwner(source, to, ec);
    if (!ec) keepTimes(source, to, ec);
}

// The bytes of in kept in a file of the copy's own, named only while it is made, in the temp
// folder, or where that cannot hold them in folder: bytes no one else changes, of a length known
// (a file of procfs tells none), that take no room on the destination; the file, or -1 with ec set.
int unnamedCopy(int in, const std::string& folder, std::error_code& ec)
{
    std::error_code ignored;
    for (const std::string& where : {fs::temp_directory_path(ignored).string(), folder}) {
        ec.clear();
        if (where.empty()) continue;  // no temp folder (TMPDIR names none)
        std::string name = (where.ends_with('/') ? where : where + "/") + ".zvbytes-XXXXXX";
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0 || ::unlink(name.c_str()) != 0 || ::lseek(in, 0, SEEK_SET) != 0)
            ec.assign(errno, std::generic_category());
        if (!ec) copyBytes(in, fd, ec);
        if (!ec) return fd;
        if (fd >= 0) ::close(fd);
    }
    return -1;
}

// Waits until what was written into folder's file system is stored: written
// data that cannot be (a full disk) shows here at the latest.
void settle(const std::string& folder, std::error_code& ec)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0) ec.assign(errno, std::generic_category());
    if (fd >= 0) ::close(fd);
}

// Why this user may not remove path, and for a folder everything in it: 0 when they may,
// EACCES when the folder that holds one does not let them write, or a sticky folder holds
// what only its owner or the folder's owner may remove; else the errno of what could not be
// looked at (ENAMETOOLONG for a tree nested deeper than a path can name).
int removalBlocker(const std::string& path)
{
    const std::string folder = parentFolderName(absolutePathName(path));
    struct stat dir {};
    struct stat item {};
    if (::stat(folder.c_str(), &dir) != 0 || ::lstat(path.c_str(), &item) != 0) return errno;
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return errno == ENAMETOOLONG ? errno : EACCES;
    const uid_t me = ::geteuid();
    if ((dir.st_mode & S_ISVTX) && me != 0 && item.st_uid != me && dir.st_uid != me) return EACCES;
    if (!S_ISDIR(item.st_mode)) return 0;
    if (::access(path.c_str(), R_OK | W_OK | X_OK) != 0) return errno == ENAMETOOLONG ? errno : EACCES;
    std::error_code ec;
    for (auto it = fs::directory_iterator(path, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (const int err = removalBlocker(it->path().string()); err != 0) return err;
    return ec.value();
}

// The failure of a move to another file system, which moved nothing.
HRESULT moveFailure(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT: return fail(kDiskFull, "There is not enough room on the destination's disk. Nothing was moved.");
    case ENAMETOOLONG:
        return fail(kBadFileName,
                    "The folder is nested too deeply: a path inside it is longer than the system "
                    "allows. Nothing was moved.");
    case EOPNOTSUPP:
        return fail(kPermissionDenied,
                    "The folder holds a socket or a device, which cannot be moved to another "
                    "file system. Nothing was moved.");
    default: return errnoFailure(err, true);
    }
}

// The failure of a copy, which changed nothing in the destination but the file partStaysIn names
// (none: ""), where part of the bytes written in place stays, as another program wrote after them.
HRESULT copyFailure(int err, bool folder, const std::string& partStaysIn)
{
    if ((err == ENOSPC || err == EDQUOT) && !partStaysIn.empty())
        return fail(kDiskFull, "There is not enough room on the destination's disk. Part of the copy was written to " +
                                   fileName(partStaysIn) +
                                   " and stays, as another program wrote to the file after it.");
    if (err == ENOSPC || err == EDQUOT)
        return fail(kDiskFull, "There is not enough room on the destination's disk. Nothing was copied.");
    if (err == EINVAL) return fail(kBadFileName, kNotAFile);
    if (err == ENAMETOOLONG)
        return fail(kBadFileName, "A name in the destination is longer than the system allows. Nothing was copied.");
    return errnoFailure(err, folder);
}

// op(dir) with folder open as dir, for calls by a name inside it; op's answer, or the errno of the open.
int inFolder(const std::string& folder, const std::function<int(int dir)>& op)
{
    const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return errno;
    const int err = op(dir);
    ::close(dir);
    return err;
}

// The mark a copy puts in every folder it stages files in, a hidden name that every name it
// stages there starts with: a file the copy holds a lock on while it lasts (one file on each file
// system, its other names in the other folders). A mark no copy holds any more is a copy that
// was ended midway (killed, or the machine stopped): the next copy into its folder removes it
// with the names it marks. Names of the copy's mark are on the disk exactly while a copy stages
// in that folder or a killed one left them, and each lock is held by one open file of the copy.
class CopyMarks {
public:
    CopyMarks() : name_(newName()) {}
    ~CopyMarks() { unmark(); }
    CopyMarks(const CopyMarks&) = delete;
    CopyMarks& operator=(const CopyMarks&) = delete;

    const std::string& name() const { return name_; }

    // Whether name is a copy's mark or a name a mark marks, this copy's or another's.
    static bool isCopyName(std::string_view name)
    {
        return name.starts_with(kPrefix) &&
               (name.size() == kMarkSize || (name.size() > kMarkSize && name[kMarkSize] == '-'));
    }

    // Every mark removed and its lock let go, once the copy has no name left that it marks.
    void unmark()
    {
        for (const std::string& folder : folders_)
            inFolder(folder, [&](int dir) { return ::unlinkat(dir, name_.c_str(), 0); });
        for (const auto& [device, fd] : locks_) ::close(fd);
        folders_.clear();
        locks_.clear();
    }

    // The copy's mark in folder (open as dir), once what killed copies left there is removed.
    int mark(const std::string& folder, int dir)
    {
        if (std::find(folders_.begin(), folders_.end(), folder) != folders_.end()) return 0;
        sweep(dir);
        struct stat st {};
        if (::fstat(dir, &st) != 0) return errno;
        // Another name of the lock this file system has, or a lock of its own.
        const auto lock =
            std::find_if(locks_.begin(), locks_.end(), [&](const auto& l) { return l.first == st.st_dev; });
        int err = lock == locks_.end() ? ENOENT : linkTo(lock->second, dir, name_);
        for (int tries = 0; err != 0 && tries < 10; ++tries) {
            err = newLock(dir, st.st_dev);
            // A name another copy took first, while this copy has no mark yet.
            if (err != EEXIST || !folders_.empty()) break;
            name_ = newName();
        }
        if (err == 0) folders_.push_back(folder);
        return err;
    }

private:
    static constexpr std::string_view kPrefix = ".zvcopy-";
    static constexpr size_t kMarkSize = kPrefix.size() + 6;

    static std::string newName()
    {
        static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::random_device random;
        std::string name(kPrefix);
        for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
        return name;
    }

    // from renamed to to in the folder open as dir, where no file has that name; 0 or an errno value.
    // A file system that cannot rename that way gives the file a second name instead, and one
    // with neither (some FUSE ones) renames where no name is there: the name is this copy's own,
    // drawn at random, so only a mark of the same name drawn meanwhile could be replaced.
    static int renameNoReplace(int dir, const std::string& from, const std::string& to)
    {
        if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
        if (errno != EINVAL && errno != ENOSYS) return errno;
        if (::linkat(dir, from.c_str(), dir, to.c_str(), 0) == 0) {
            ::unlinkat(dir, from.c_str(), 0);
            return 0;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
        struct stat there {};
        if (::fstatat(dir, to.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
        if (errno != ENOENT) return errno;
        return ::renameat(dir, from.c_str(), dir, to.c_str()) == 0 ? 0 : errno;
    }

    // The file open as fd given the name in the folder open as dir; 0 or an errno value.
    static int linkTo(int fd, int dir, const std::string& name)
    {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        return ::linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }

    // A new lock of the copy's, named as its mark in the folder open as dir only once it is held,
    // so that no sweep sees it unheld: unnamed until then, or where the file system has no unnamed
    // files or no hard links (vfat, exFAT, some FUSE file systems), named for a moment by a name no
    // sweep removes and then renamed, never over another copy's mark.
    int newLock(int dir, dev_t device)
    {
        const std::string named = name_ + "-new";
        int fd = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
        int err = fd < 0 ? errno : ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? linkTo(fd, dir, name_) : errno;
        if (err != 0 && err != EEXIST) {
            if (fd >= 0) ::close(fd);
            fd = ::openat(dir, named.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            err = fd < 0 ? errno : ::flock(fd, LOCK_EX | LOCK_NB) != 0 ? errno : 0;
            if (err == 0) err = renameNoReplace(dir, named, name_);
            if (fd >= 0 && err != 0) ::unlinkat(dir, named.c_str(), 0);
        }
        if (err != 0) {
            if (fd >= 0) ::close(fd);
            return err;
        }
        locks_.emplace_back(device, fd);
        return 0;
    }

    // The marks in the folder open as dir that no copy holds, and the names they mark, removed.
    static void sweep(int dir)
    {
        const int list = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* d = list < 0 ? nullptr : ::fdopendir(list);
        if (!d) {
            if (list >= 0) ::close(list);
            return;
        }
        std::vector<std::string> names, dead;
        while (const dirent* e = ::readdir(d))
            if (std::string_view(e->d_name).starts_with(kPrefix)) names.emplace_back(e->d_name);
        ::closedir(d);
        for (const std::string& name : names) {
            if (name.size() != kMarkSize) continue;
            const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            struct stat st {};
            if (fd < 0) continue;  // another user's, which this user may not read
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
                dead.push_back(name);
            ::close(fd);
        }
        // The marked names first, the mark last: a sweep ended midway finds the mark again.
        for (const std::string& mark : dead) {
            for (const std::string& name : names)
                if (name.size() > kMarkSize && name.starts_with(mark) && name[kMarkSize] == '-')
                    ::unlinkat(dir, name.c_str(), 0);
            ::unlinkat(dir, mark.c_str(), 0);
        }
    }

    std::string name_;
    std::vector<std::string> folders_;          // where the mark is
    std::vector<std::pair<dev_t, int>> locks_;  // the locked file of each file system
};

bool isCopyName(std::string_view name) { return CopyMarks::isCopyName(name); }

// A copy whose files are written beside their targets under names of their own and put in
// place by renames only once every byte of every file is written and stored, so a copy that
// fails (a full disk, a file that cannot be read, a name the destination cannot hold) leaves
// the destination as it was: what it would have replaced stays whole, and what it made
// (files, folders) goes again. A file the copy may write but not replace by a rename without
// losing what cp keeps (one with other names, another user's, one whose group a new file of
// this user's cannot have, or one in a folder this user may not write or may not remove it
// from) is written in place from bytes the copy keeps, once the room for them is the file's.
class StagedCopy {
public:
    ~StagedCopy() { takeBack(); }
    StagedCopy() = default;
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;

    // A folder of the copy: made unless there is one.
    void folder(const std::string& to, std::error_code& ec)
    {
        struct stat st {};
        if (::lstat(to.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) ec = std::make_error_code(std::errc::file_exists);
            return;
        }
        if (::mkdir(to.c_str(), 0777) != 0) {
            ec.assign(errno, std::generic_category());
            return;
        }
        madeFolders_.push_back(to);
    }

    // A file's bytes, bound for to; a file there must be one this user may write, read-only by
    // its mode for no one (through a link, the file the link names is what the copy replaces). A
    // pipe, a device or a socket there is no file the copy could stand for, and stays.
    void file(const std::string& source, const std::string& to, std::error_code& ec)
    {
        struct stat st {};
        std::string target = to;
        mode_t mode = 0;
        bool replaces = false;
        if (::stat(to.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                ec = std::make_error_code(std::errc::permission_denied);
                return;
            }
            if (!S_ISREG(st.st_mode)) {
                ec = std::make_error_code(std::errc::invalid_argument);
                return;
            }
            if (::access(to.c_str(), W_OK) != 0 || isReadOnly(to)) {
                ec = std::make_error_code(std::errc::permission_denied);
                return;
            }
            target = fs::canonical(to, ec).string();
            if (ec) return;
            mode = st.st_mode & 07777;
            replaces = true;
        } else if (::stat(source.c_str(), &st) == 0) {
            mode = st.st_mode & 0777;
        } else {
            ec.assign(errno, std::generic_category());
            return;
        }
        const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            ec.assign(errno, std::generic_category());
            return;
        }
        // A file a rename would not keep as it is (another user's, one with other names, one whose
        // group, attributes or folder a new file of this user's cannot have) stays the same file, as
        // cp writes it.
        if (!replaces || zv::paths::renameKeepsFile(target, st)) {
            const int out = stage(target, ec);
            // A link there that names no file (or one that names itself) is replaced too, and put back.
            struct stat there {};
            if (out >= 0) staged_.back().replaces = replaces || ::lstat(target.c_str(), &there) == 0;
            if (out >= 0) copyBytes(in, out, ec);
            // The group, ACL and attributes of the file it replaces (this user's own), as a write into
            // that file keeps them; then the mode as the file had it, or the source's for a new one,
            // whatever the umask takes.
            bool kept = true;
            if (!ec && replaces)
                kept = ::fchown(out, static_cast<uid_t>(-1), st.st_gid) == 0 &&
                       zv::paths::copyAttributes(target, out) == 0;
            if (!ec && kept && ::fchmod(out, mode) != 0) ec.assign(errno, std::generic_category());
            if (out >= 0 && ::close(out) != 0 && !ec) ec.assign(errno, std::generic_category());
            if (ec || kept) {
                ::close(in);
                return;
            }
            // Written in place after all: the staged file goes.
            drop(staged_.back());
            staged_.pop_back();
        }
        // Written in place at the commit from the bytes the source has now, which the copy keeps.
        Staged s;
        s.to = target;
        s.source = unnamedCopy(in, parentFolderName(target), ec);
        s.target = ec ? -1 : ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (!ec && s.target < 0) ec.assign(errno, std::generic_category());
        staged_.push_back(std::move(s));
        ::close(in);
    }

    // A symbolic link of the copy, as a link.
    void link(const std::string& source, const std::string& to, std::error_code& ec)
    {
        const fs::path points = fs::read_symlink(source, ec);
        if (ec) return;
        struct stat st {};
        const bool replaces = ::lstat(to.c_str(), &st) == 0;
        if (replaces && S_ISDIR(st.st_mode)) {
            ec = std::make_error_code(std::errc::permission_denied);
            return;
        }
        const int out = stage(to, ec);
        if (out < 0) return;
        ::close(out);
        Staged& s = staged_.back();
        s.replaces = replaces;
        s.isLink = true;
        if (const int err = inFolder(s.folder,
                                     [&](int dir) {
                                         return ::unlinkat(dir, s.temp.c_str(), 0) != 0 ||
                                                        ::symlinkat(points.c_str(), dir, s.temp.c_str()) != 0
                                                    ? errno
                                                    : 0;
                                     });
            err != 0)
            ec.assign(err, std::generic_category());
    }

    // Every staged file in its place, once what was written is stored, every name fits, every
    // file it replaces by a rename is kept under a second name until all are in, and the files
    // written in place have the room their new bytes need. A rename that fails puts back
    // what the ones before it replaced.
    void commit(const std::string& folder, std::error_code& ec)
    {
        settle(folder, ec);
        const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
        for (const Staged& s : staged_)
            if (!ec && (s.to.size() >= PATH_MAX || (nameMax > 0 && fileName(s.to).size() > size_t(nameMax))))
                ec = std::make_error_code(std::errc::filename_too_long);
        for (Staged& s : staged_) {
            if (ec) break;
            if (s.source < 0 && s.replaces) {
                const int err = keep(s);
                if (err == 0) continue;
                if (s.isLink) {
                    ec.assign(err, std::generic_category());
                    break;
                }
                // A file that may have no second name here (not this user's) is written in place.
                inFolder(s.folder, [&](int dir) {
                    s.source = ::openat(dir, s.temp.c_str(), O_RDONLY | O_CLOEXEC);
                    return 0;
                });
                s.target = s.source < 0 ? -1 : ::open(s.to.c_str(), O_WRONLY | O_CLOEXEC);
                if (s.target < 0) {
                    ec.assign(errno, std::generic_category());
                    break;
                }
            }
            if (s.source >= 0) claim(s, ec);
        }
        for (Staged& s : staged_) {
            if (ec) break;
            if (s.source >= 0) continue;
            if (const int err = inFolder(
                    s.folder,
                    [&](int dir) { return ::renameat(dir, s.temp.c_str(), AT_FDCWD, s.to.c_str()) == 0 ? 0 : errno; });
                err != 0)
                ec.assign(err, std::generic_category());
            else
                s.temp.clear();
        }
        if (ec) {
            putBack();
            takeBack();  // now, so that what stays of a claim is known to the answer
            return;
        }
        for (Staged& s : staged_) {
            if (s.replacement && !ec)
                if (const int err = s.replacement->put(); err != 0) ec.assign(err, std::generic_category());
            if (s.target >= 0 && ::fsync(s.target) != 0 && !ec) ec.assign(errno, std::generic_category());
        }
        for (Staged& s : staged_) drop(s);
        staged_.clear();
        marks_.unmark();
        madeFolders_.clear();
    }

    // The file written in place where part of the copy's bytes stays after it failed, as another
    // program wrote after them; "" where none does.
    const std::string& partStaysIn() const { return partStaysIn_; }

private:
    // One file of the copy, ended by the commit or by takeBack: a name it holds (temp, kept) is on
    // the disk exactly while it is non-empty, and a file written in place has source and target open.
    // temp and kept are names in folder, the folder of to, which are used from the folder: its
    // path is legal wherever to's is, which a longer name beside to need not be.
    struct Staged {
        std::string folder;     // the folder that holds to
        std::string temp;       // the hidden name the bytes were written under, until renamed
        std::string to;         // the file they are for
        std::string kept;       // a second name of the file to replaces, until the copy is in
        bool replaces = false;  // a file at to is replaced by the rename
        bool isLink = false;    // the staged file is a symbolic link
        int source = -1;        // for a file written in place: its new bytes, kept by the copy
        int target = -1;        // and the file, open to be written
        // For a file written in place: its claimed room, until written.
        std::unique_ptr<InPlaceReplacement> replacement;
    };

    // A second name kept for what a rename replaces at s.to: the staged name and a suffix, which
    // no other copy takes. A symbolic link this user may give no second name (another user's, where
    // hard links are protected) is kept as a new link with its text, as the rename takes the link,
    // not what it names. 0 or an errno value.
    static int keep(Staged& s)
    {
        const std::string kept = s.temp + "-old";
        const int err = inFolder(s.folder, [&](int dir) {
            if (::linkat(AT_FDCWD, s.to.c_str(), dir, kept.c_str(), 0) == 0) return 0;
            const int linkErr = errno;
            struct stat st {};
            if (::lstat(s.to.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return linkErr;
            std::error_code ec;
            const fs::path text = fs::read_symlink(s.to, ec);
            if (ec) return ec.value();
            return ::symlinkat(text.c_str(), dir, kept.c_str()) == 0 ? 0 : errno;
        });
        if (err == 0) s.kept = kept;
        return err;
    }

    // The names of s taken off the disk and its files closed.
    void drop(Staged& s)
    {
        inFolder(s.folder, [&](int dir) {
            for (const std::string* name : {&s.temp, &s.kept})
                if (!name->empty()) ::unlinkat(dir, name->c_str(), 0);
            return 0;
        });
        s.temp.clear();
        s.kept.clear();
        close(s);
    }

    // The room for the new bytes of a file written in place made the file's.
    static void claim(Staged& s, std::error_code& ec)
    {
        struct stat st {};
        if (::fstat(s.source, &st) != 0) {
            ec.assign(errno, std::generic_category());
            return;
        }
        s.replacement =
            std::make_unique<InPlaceReplacement>(s.target, static_cast<size_t>(st.st_size), bytesOfFile(s.source));
        if (const int err = s.replacement->claim(); err != 0) ec.assign(err, std::generic_category());
    }

    void close(Staged& s)
    {
        // A claim not written is taken back first.
        if (s.replacement) {
            s.replacement->giveBack();
            if (s.replacement->partStays()) partStaysIn_ = s.to;
        }
        s.replacement.reset();
        if (s.source >= 0) ::close(s.source);
        if (s.target >= 0) ::close(s.target);
        s.source = s.target = -1;
    }

    // The files renamed into place taken out again, and what they replaced put back.
    void putBack()
    {
        for (auto it = staged_.rbegin(); it != staged_.rend(); ++it) {
            if (it->source >= 0 || !it->temp.empty()) continue;
            if (!it->kept.empty() &&
                inFolder(it->folder, [&](int dir) {
                    return ::renameat(dir, it->kept.c_str(), AT_FDCWD, it->to.c_str()) == 0 ? 0 : errno;
                }) == 0)
                it->kept.clear();
            else if (!it->replaces)
                ::unlink(it->to.c_str());
        }
    }

    // A new empty file beside to, under a hidden name of the copy's (short: to's own name may be
    // as long as a name can be), made from its folder.
    int stage(const std::string& to, std::error_code& ec)
    {
        Staged s;
        s.folder = parentFolderName(absolutePathName(to));
        s.to = to;
        int fd = -1;
        const int err = inFolder(s.folder, [&](int dir) {
            if (const int e = marks_.mark(s.folder, dir); e != 0) return e;
            s.temp = marks_.name() + "-" + std::to_string(staged_.size());
            fd = ::openat(dir, s.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            return fd >= 0 ? 0 : errno;
        });
        if (err != 0) {
            ec.assign(err, std::generic_category());
            return -1;
        }
        staged_.push_back(std::move(s));
        return fd;
    }

    void takeBack()
    {
        for (Staged& s : staged_) drop(s);
        marks_.unmark();
        for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) ::rmdir(it->c_str());
        staged_.clear();
        madeFolders_.clear();
    }

    std::vector<Staged> staged_;
    std::vector<std::string> madeFolders_;  // outermost first
    std::string partStaysIn_;               // a file written in place where part of a claim stays
    CopyMarks marks_;                       // unmarked once staged_ has no name left
};

// The tree source staged into to: folders, files and links (as links); anything else is
// refused, since no copy of it is the same thing.
void stageTree(StagedCopy& copy, const std::string& source, const std::string& to, std::error_code& ec)
{
    const fs::file_status st = fs::symlink_status(source, ec);
    if (ec) return;
    if (fs::is_symlink(st)) {
        copy.link(source, to, ec);
    } else if (fs::is_directory(st)) {
        copy.folder(to, ec);
        fs::directory_iterator it(source, ec);
        for (; !ec && it != fs::directory_iterator();) {
            // What another copy stages in the folder (or left there, killed) is no file of the folder's.
            if (!CopyMarks::isCopyName(it->path().filename().native()))
                stageTree(copy, it->path().string(), (fs::path(to) / it->path().filename()).string(), ec);
            if (!ec) it.increment(ec);
        }
    } else if (fs::is_regular_file(st)) {
        copy.file(source, to, ec);
    } else {
        ec = std::make_error_code(std::errc::operation_not_supported);
    }
}

}  // namespace

HRESULT copyFile(const std::string& source, const std::string& destination, bool overwrite)
{
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return fail(kFileNotFound);
    const std::string to = targetOf(source, destination);
    if (fs::is_directory(to, ec)) return fail(kPermissionDenied);
    // A link there, even one that names no file, is a file there.
    if (fs::exists(fs::symlink_status(to, ec)) && !overwrite) return fail(kFileExists);
    // The file copied onto itself stays as it is.
    if (fs::exists(to, ec) && fs::equivalent(source, to, ec)) return S_OK;
    StagedCopy copy;
    copy.file(source, to, ec);
    if (!ec) copy.commit(parentFolderName(absolutePathName(to)), ec);
    return ec ? copyFailure(ec.value(), false, copy.partStaysIn()) : S_OK;
}

HRESULT copyFolder(const std::string& source, const std::string& destination, bool overwrite)
{
    std::error_code ec;
    if (!fs::is_directory(source, ec)) return fail(kPathNotFound);
    const std::string to = targetOf(source, destination);
    // A copy into the folder itself would copy its own copy, again and again.
    if (isInside(to, source)) return fail(kInvalidCall);
    if (fs::exists(fs::symlink_status(to, ec)) && !overwrite) return fail(kFileExists);
    StagedCopy copy;
    stageTree(copy, source, to, ec);
    if (!ec) copy.commit(parentFolderName(absolutePathName(to)), ec);
    return ec ? copyFailure(ec.value(), true, copy.partStaysIn()) : S_OK;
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
        if (const int err = removalBlocker(source); err != 0) return moveFailure(err);
        ec.clear();
        copyTree(source, to, ec);
        if (!ec) settle(parentFolderName(absolutePathName(to)), ec);
        std::error_code ignored;
        if (ec) {
            fs::remove_all(to, ignored);
            return moveFailure(ec.value());
        }
        if (fs::is_directory(fs::symlink_status(source, ignored))) {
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

// The failure's message, reported last, with the matches that were done (their verb done,
// "copied") and those that were not: its own "Nothing was <done>." spoke of one match only.
std::string partlyDone(std::string_view done, const std::vector<std::string>& did, const std::vector<std::string>& not_)
{
    std::string text = "The call failed.";
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) == S_OK && info) {
        Bstr d;
        info->GetDescription(&d);
        if (!d.view().empty()) text = d.toUtf8();
    }
    const std::string nothing = " Nothing was " + std::string(done) + ".";
    if (text.ends_with(nothing)) text.resize(text.size() - nothing.size());
    if (!text.ends_with('.')) text += '.';
    auto names = [](const std::vector<std::string>& paths) {
        std::string out;
        for (const std::string& p : paths) out += (out.empty() ? "" : ", ") + fileName(p);
        return out;
    };
    std::string verb(done);
    verb[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(verb[0])));
    return text + " " + verb + ": " + names(did) + ". Not " + std::string(done) + ": " + names(not_) + ".";
}

}  // namespace

HRESULT forEachSource(const std::string& source, const std::string& destination, bool folders, std::string_view done,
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
    for (auto it = matches.begin(); it != matches.end(); ++it) {
        // Stops at the first failure, as one call would; its message then names what was done.
        const HRESULT hr = op(*it, into);
        if (SUCCEEDED(hr)) continue;
        if (it == matches.begin()) return hr;
        return fail(hr, partlyDone(done, std::vector<std::string>(matches.begin(), it),
                                   std::vector<std::string>(it, matches.end())));
    }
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
