/*
 * Declares the file-system object that CFileManager creates and hands out through its
 * FileSystemObject property. It implements IFileSysScript and reports failures through
 * ErrorInfoFor. Methods that produce a value return it through their last pointer argument.
 */
#pragma once
// ZVShell.FileSysScript: the page's file-system object. Paths are the page's
// own and may be written with "\"; the objects it hands out (text streams,
// files, folders, drives) are the file-system object's.

#include "common/zvshell.h"
#include "platform/com/comobject.h"
#include "shellerror.h"

namespace zv::shellobjects {

// The class has no data members, so each call works only from its arguments and the file system.
class CFileSysScript : public ComObject<CFileSysScript, IFileSysScript, ErrorInfoFor<IFileSysScript>> {
public:
    HRESULT CreateTextFile(const Bstr& FileName, LONG Overwrite, LONG Unicode, IDispatch** lVal) override;
    HRESULT OpenTextFile(const Bstr& FileName, IOMode Mode, LONG Create, Tristate Format, IDispatch** lVal) override;
    HRESULT BuildPath(const Bstr& Path, const Bstr& Name, Bstr* pbstrResult) override;
    HRESULT GetDriveName(const Bstr& Path, Bstr* pbstrResult) override;
    HRESULT GetParentFolderName(const Bstr& Path, Bstr* pbstrResult) override;
    HRESULT GetFileName(const Bstr& Path, Bstr* pbstrResult) override;
    HRESULT GetBaseName(const Bstr& Path, Bstr* pbstrResult) override;
    HRESULT GetExtensionName(const Bstr& Path, Bstr* pbstrResult) override;
    HRESULT GetAbsolutePathName(const Bstr& Path, Bstr* pbstrResult) override;
    HRESULT FileExists(const Bstr& FileSpec, LONG* pfExists) override;
    HRESULT FolderExists(const Bstr& FolderSpec, LONG* pfExists) override;
    // These three return a new item object for an existing path of the right kind, or fail and
    // leave the out pointer null.
    HRESULT GetDrive(const Bstr& DriveSpec, IDispatch** lVal) override;
    HRESULT GetFile(const Bstr& FilePath, IDispatch** lVal) override;
    HRESULT GetFolder(const Bstr& FolderPath, IDispatch** lVal) override;
    HRESULT DeleteFile(const Bstr& FileSpec, LONG Force) override;
    HRESULT DeleteFolder(const Bstr& FolderSpec, LONG Force) override;
    HRESULT MoveFile(const Bstr& Source, const Bstr& Destination) override;
    HRESULT MoveFolder(const Bstr& Source, const Bstr& Destination) override;
    HRESULT CopyFile(const Bstr& Source, const Bstr& Destination, LONG OverWriteFiles) override;
    HRESULT CopyFolder(const Bstr& Source, const Bstr& Destination, LONG OverWriteFiles) override;
    HRESULT CreateFolder(const Bstr& Path, IDispatch** lVal) override;
    HRESULT DriveExists(const Bstr& DriveSpec, LONG* pfExists) override;
};

}  // namespace zv::shellobjects
