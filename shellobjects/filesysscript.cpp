/*
 * Implements the page's file-system object as thin adapters over the fso helpers. Most methods
 * convert the page's path with fso::nativePath through pathOf, test the kind of item with stat
 * where needed, and delegate the work. Name-only queries such as BuildPath and GetFileName pass
 * the raw UTF-8 text instead. Calls routed through result clear the error info when they succeed,
 * and the object itself keeps no state.
 */
#include "filesysscript.h"

#include <sys/stat.h>

#include <cerrno>

#include "fsoobjects.h"
#include "fsopaths.h"
#include "platform/com/errorinfo.h"
#include "platform/com/outparam.h"

namespace zv::shellobjects {

namespace {

std::string pathOf(const Bstr& b) { return fso::nativePath(b.toUtf8()); }

// Error info is cleared only on success, so a failing call leaves the error it recorded for the
// caller to read.
HRESULT result(HRESULT hr)
{
    if (SUCCEEDED(hr)) zv::clearErrorInfo();
    return hr;
}

// stat follows links. An empty path, a stat failure or the wrong kind (a folder asked as a file,
// or the reverse) counts as absent, as does a pipe or device asked as a file.
bool isKind(const std::string& path, bool folder)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
}

}  // namespace

HRESULT CFileSysScript::CreateTextFile(const Bstr& FileName, LONG Overwrite, LONG Unicode, IDispatch** lVal)
{
    if (!lVal) return E_POINTER;
    HRESULT hr = S_OK;
    *lVal = fso::createTextFile(pathOf(FileName), Overwrite != 0, Unicode != 0, &hr).detach();
    return result(hr);
}

HRESULT CFileSysScript::OpenTextFile(const Bstr& FileName, IOMode Mode, LONG Create, Tristate Format, IDispatch** lVal)
{
    if (!lVal) return E_POINTER;
    HRESULT hr = S_OK;
    *lVal = fso::openTextStream(pathOf(FileName), Mode, Create != 0, Format, &hr).detach();
    return result(hr);
}

HRESULT CFileSysScript::BuildPath(const Bstr& Path, const Bstr& Name, Bstr* pbstrResult)
{
    return zv::copyOut(fso::buildPath(Path.toUtf8(), Name.toUtf8()), pbstrResult);
}

// The argument is ignored, so every path gives an empty drive name.
HRESULT CFileSysScript::GetDriveName(const Bstr&, Bstr* pbstrResult)
{
    // Paths here have no drive part.
    return zv::copyOut("", pbstrResult);
}

HRESULT CFileSysScript::GetParentFolderName(const Bstr& Path, Bstr* pbstrResult)
{
    return zv::copyOut(fso::parentFolderName(Path.toUtf8()), pbstrResult);
}

HRESULT CFileSysScript::GetFileName(const Bstr& Path, Bstr* pbstrResult)
{
    return zv::copyOut(fso::fileName(Path.toUtf8()), pbstrResult);
}

HRESULT CFileSysScript::GetBaseName(const Bstr& Path, Bstr* pbstrResult)
{
    return zv::copyOut(fso::baseName(Path.toUtf8()), pbstrResult);
}

HRESULT CFileSysScript::GetExtensionName(const Bstr& Path, Bstr* pbstrResult)
{
    return zv::copyOut(fso::extensionName(Path.toUtf8()), pbstrResult);
}

HRESULT CFileSysScript::GetAbsolutePathName(const Bstr& Path, Bstr* pbstrResult)
{
    return zv::copyOut(fso::absolutePathName(Path.toUtf8()), pbstrResult);
}

// Only a regular file gives 1; a folder, pipe or device gives 0.
HRESULT CFileSysScript::FileExists(const Bstr& FileSpec, LONG* pfExists)
{
    return zv::copyOut(isKind(pathOf(FileSpec), false) ? 1 : 0, pfExists);
}

HRESULT CFileSysScript::FolderExists(const Bstr& FolderSpec, LONG* pfExists)
{
    return zv::copyOut(isKind(pathOf(FolderSpec), true) ? 1 : 0, pfExists);
}

// Unlike the calls routed through result, this returns S_OK directly and leaves earlier error info
// in place.
HRESULT CFileSysScript::DriveExists(const Bstr& DriveSpec, LONG* pfExists)
{
    if (!pfExists) return E_POINTER;
    // A drive is the file system that holds an existing folder.
    *pfExists = isKind(pathOf(DriveSpec), true) ? 1 : 0;
    return S_OK;
}

// GetDrive uses the same folder test as DriveExists, so any existing folder is accepted as naming
// a drive.
HRESULT CFileSysScript::GetDrive(const Bstr& DriveSpec, IDispatch** lVal)
{
    if (!lVal) return E_POINTER;
    *lVal = nullptr;
    const std::string path = pathOf(DriveSpec);
    // *lVal was set to null above, so a failed lookup never leaves the caller a stale pointer.
    if (!isKind(path, true)) return fso::fail(fso::kPathNotFound);
    *lVal = fso::driveObject(path).detach();
    return result(S_OK);
}

HRESULT CFileSysScript::GetFile(const Bstr& FilePath, IDispatch** lVal)
{
    if (!lVal) return E_POINTER;
    *lVal = nullptr;
    const std::string path = pathOf(FilePath);
    if (!isKind(path, false)) return fso::fail(fso::kFileNotFound);
    *lVal = fso::itemObject(path).detach();
    return result(S_OK);
}

HRESULT CFileSysScript::GetFolder(const Bstr& FolderPath, IDispatch** lVal)
{
    if (!lVal) return E_POINTER;
    *lVal = nullptr;
    const std::string path = pathOf(FolderPath);
    if (!isKind(path, true)) return fso::fail(fso::kPathNotFound);
    *lVal = fso::itemObject(path).detach();
    return result(S_OK);
}

// The last argument to deleteItems tells folders (true) from files (false), and a nonzero Force
// becomes true.
HRESULT CFileSysScript::DeleteFile(const Bstr& FileSpec, LONG Force)
{
    return result(fso::deleteItems(pathOf(FileSpec), Force != 0, false));
}

HRESULT CFileSysScript::DeleteFolder(const Bstr& FolderSpec, LONG Force)
{
    return result(fso::deleteItems(pathOf(FolderSpec), Force != 0, true));
}

// The last part of a source may hold wildcards (see fso::forEachSource).
HRESULT CFileSysScript::MoveFile(const Bstr& Source, const Bstr& Destination)
{
    // The lambda receives each source and destination pair from forEachSource; a source that is
    // not a regular file yields kFileNotFound instead of being moved.
    return result(fso::forEachSource(pathOf(Source), pathOf(Destination), false, "moved", [](auto& from, auto& to) {
        return isKind(from, false) ? fso::moveItem(from, to) : fso::fail(fso::kFileNotFound);
    }));
}

HRESULT CFileSysScript::MoveFolder(const Bstr& Source, const Bstr& Destination)
{
    return result(fso::forEachSource(pathOf(Source), pathOf(Destination), true, "moved", [](auto& from, auto& to) {
        return isKind(from, true) ? fso::moveItem(from, to) : fso::fail(fso::kPathNotFound);
    }));
}

HRESULT CFileSysScript::CopyFile(const Bstr& Source, const Bstr& Destination, LONG OverWriteFiles)
{
    // Unlike the moves, the copies do no kind check here, so copyFile and copyFolder decide what a
    // wrong kind of source means.
    return result(fso::forEachSource(pathOf(Source), pathOf(Destination), false, "copied", [&](auto& from, auto& to) {
        return fso::copyFile(from, to, OverWriteFiles != 0);
    }));
}

HRESULT CFileSysScript::CopyFolder(const Bstr& Source, const Bstr& Destination, LONG OverWriteFiles)
{
    return result(fso::forEachSource(pathOf(Source), pathOf(Destination), true, "copied", [&](auto& from, auto& to) {
        return fso::copyFolder(from, to, OverWriteFiles != 0);
    }));
}

HRESULT CFileSysScript::CreateFolder(const Bstr& Path, IDispatch** lVal)
{
    if (!lVal) return E_POINTER;
    *lVal = nullptr;
    const std::string path = pathOf(Path);
    // mkdir makes only the last folder, so a missing parent gives ENOENT, reported as path not
    // found; an existing item gives kFileExists and any other errno gives permission denied. An
    // empty path is treated as ENOENT without calling mkdir.
    if (path.empty() || ::mkdir(path.c_str(), 0755) != 0) {
        const int err = path.empty() ? ENOENT : errno;
        return fso::fail(err == EEXIST                     ? fso::kFileExists
                         : err == ENOENT || err == ENOTDIR ? fso::kPathNotFound
                                                           : fso::kPermissionDenied);
    }
    *lVal = fso::itemObject(path).detach();
    return result(S_OK);
}

}  // namespace zv::shellobjects
