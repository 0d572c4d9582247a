#pragma once
// ZVShell.FileManager: what a dialog page cannot do by itself: folder, file,
// colour and message dialogs, whole text files, starting programs and the help
// viewer, adding ODBC data sources, and the page's file-system object.

#include <string>

#include "common/zvshell.h"
#include "platform/com/comobject.h"
#include "shellerror.h"

namespace zv::shellobjects {

class CFileManager : public ComObject<CFileManager, IFileManager, ErrorInfoFor<IFileManager>> {
public:
    CFileManager();

    HRESULT BrowseFolder(const Bstr& InitCatalog, LONG* lVal) override;
    HRESULT get_FolderPath(Bstr* pVal) override;
    HRESULT MsgBox(const Bstr& Message, const Bstr& Title, UINT Type, LONG* pVal) override;
    HRESULT OpenFile(LONG* lVal) override;
    HRESULT SaveFile(LONG* lVal) override;
    HRESULT get_Filter(Bstr* pVal) override;
    HRESULT put_Filter(const Bstr& newVal) override;
    HRESULT get_Title(Bstr* pVal) override;
    HRESULT put_Title(const Bstr& newVal) override;
    HRESULT get_FileName(Bstr* pVal) override;
    HRESULT put_FileName(const Bstr& newVal) override;
    HRESULT get_FileSystemObject(IFileSysScript** pVal) override;
    HRESULT CreateDSN(const Bstr& Driver, const Bstr& Attributes) override;
    HRESULT ExecHTML(const Bstr& Path) override;
    HRESULT get_InitDir(Bstr* pVal) override;
    HRESULT put_InitDir(const Bstr& newVal) override;
    HRESULT Run(const Bstr& Path, const Bstr& parameters) override;
    HRESULT ShowColor(LONG* pVal) override;
    HRESULT get_Color(LONG* pVal) override;
    HRESULT put_Color(LONG newVal) override;
    HRESULT LoadXMLFile(const Bstr& FileName, Bstr* pVal) override;
    HRESULT FormatDateTime(const Variant& Date, const Bstr& Format, Bstr* pResult) override;
    HRESULT ShowHelp(const Bstr& Path, LONG Topic) override;
    HRESULT SaveXMLFile(const Bstr& FileName, const Bstr& pVal) override;

private:
    HRESULT fileDialog(bool save, LONG* lVal);

    std::string folderPath_;
    std::string fileName_;
    std::string filter_;
    std::string title_;
    Bstr initDir_ = Bstr::empty();
    LONG color_ = 0x00FFFFFF;  // white: what the colour dialog offers first
    ComPtr<IFileSysScript> fileSystem_;
};

}  // namespace zv::shellobjects
