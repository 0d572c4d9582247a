/*
 * Declares four dispatch interfaces, the error numbers they fail with, and the free functions
 * behind the file-system object itself. The free functions build text streams, files, folders and
 * drives and hand them back as IDispatch pointers. openTextStream and createTextFile report their
 * outcome through *hr; the copy, move and delete functions return it. Each ZV_DISPATCH_TABLE at
 * the end binds an interface's virtual methods to a script name, a dispatch id and, for optional
 * arguments, a default value. Through these tables a script call by name becomes a typed call on
 * the interface.
 */
#pragma once
// The objects the file-system object hands out: text streams, files and
// folders, their lists, and drives. Failures carry the file-system object's
// own error numbers ("File not found", "Path not found", ...).

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/zvshell.h"
#include "platform/com/comobject.h"

namespace zv::shellobjects::fso {

// Error numbers of the file-system object.
inline constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x800A0035u);
// Every constant here shares the same high bits and differs only in its low number; they are meant
// to be handed to fail() rather than returned bare.
inline constexpr HRESULT kBadFileMode = static_cast<HRESULT>(0x800A0036u);
inline constexpr HRESULT kFileExists = static_cast<HRESULT>(0x800A003Au);
inline constexpr HRESULT kInputPastEnd = static_cast<HRESULT>(0x800A003Eu);
inline constexpr HRESULT kPermissionDenied = static_cast<HRESULT>(0x800A0046u);
inline constexpr HRESULT kPathNotFound = static_cast<HRESULT>(0x800A004Cu);
inline constexpr HRESULT kInvalidCall = static_cast<HRESULT>(0x800A0005u);
inline constexpr HRESULT kBadFileName = static_cast<HRESULT>(0x800A0034u);
inline constexpr HRESULT kDiskFull = static_cast<HRESULT>(0x800A003Du);
// Sets error info for one of the numbers above and answers it.
HRESULT fail(HRESULT code);
// The same with a description of its own.
HRESULT fail(HRESULT code, std::string_view description);

// A text stream, reached from script through the ITextStream table below; each getter and reader
// answers through its out-parameter and reports success or failure in the HRESULT.
struct ITextStream : IDispatch {
    ZV_IID("{8E3F2C61-2B8D-4C4B-9D0A-5B6E7F1A2C01}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Line(LONG* pVal) = 0;
    virtual HRESULT get_Column(LONG* pVal) = 0;
    virtual HRESULT get_AtEndOfStream(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_AtEndOfLine(VARIANT_BOOL* pVal) = 0;
    // Characters is a count of characters to take from the current position, not bytes.
    virtual HRESULT Read(LONG Characters, Bstr* pVal) = 0;
    virtual HRESULT ReadLine(Bstr* pVal) = 0;
    virtual HRESULT ReadAll(Bstr* pVal) = 0;
    virtual HRESULT Write(const Bstr& Text) = 0;
    virtual HRESULT WriteLine(const Bstr& Text) = 0;
    virtual HRESULT WriteBlankLines(LONG Lines) = 0;
    virtual HRESULT Skip(LONG Characters) = 0;
    virtual HRESULT SkipLine() = 0;
    virtual HRESULT Close() = 0;

protected:
    // Protected so no caller can delete a stream through an ITextStream pointer; destruction is
    // left to the implementing class.
    ~ITextStream() = default;
};

// A file or a folder.
struct IFsoItem : IDispatch {
    ZV_IID("{8E3F2C61-2B8D-4C4B-9D0A-5B6E7F1A2C02}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Name(Bstr* pVal) = 0;
    virtual HRESULT get_Path(Bstr* pVal) = 0;
    virtual HRESULT get_Size(double* pVal) = 0;
    virtual HRESULT get_DateLastModified(Variant* pVal) = 0;
    virtual HRESULT get_Attributes(LONG* pVal) = 0;
    virtual HRESULT get_Type(Bstr* pVal) = 0;
    // ParentFolder, Files and SubFolders answer plain IDispatch pointers so the script can keep
    // calling members on them through their own tables.
    virtual HRESULT get_ParentFolder(IDispatch** pVal) = 0;
    virtual HRESULT get_IsRootFolder(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_Files(IDispatch** pVal) = 0;
    virtual HRESULT get_SubFolders(IDispatch** pVal) = 0;
    virtual HRESULT Delete(VARIANT_BOOL Force) = 0;
    virtual HRESULT Copy(const Bstr& Destination, VARIANT_BOOL OverWriteFiles) = 0;
    virtual HRESULT Move(const Bstr& Destination) = 0;
    // IOMode and Format are plain numbers; when the script leaves them out, the table below
    // supplies 1 and 0.
    virtual HRESULT OpenAsTextStream(LONG IOMode, LONG Format, IDispatch** pVal) = 0;
    virtual HRESULT CreateTextFile(const Bstr& FileName, VARIANT_BOOL Overwrite, VARIANT_BOOL Unicode,
                                   IDispatch** pVal) = 0;

protected:
    // Protected for the same reason as in ITextStream.
    ~IFsoItem() = default;
};

// The files or subfolders of a folder, as they were when asked for.
struct IFsoItems : IDispatch {
    ZV_IID("{8E3F2C61-2B8D-4C4B-9D0A-5B6E7F1A2C03}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Count(LONG* pVal) = 0;
    // Item is looked up by name, not by position.
    virtual HRESULT get_Item(const Bstr& Name, IDispatch** pVal) = 0;
    virtual HRESULT get__NewEnum(IUnknown** pVal) = 0;

protected:
    ~IFsoItems() = default;
};

struct IFsoDrive : IDispatch {
    ZV_IID("{8E3F2C61-2B8D-4C4B-9D0A-5B6E7F1A2C04}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Path(Bstr* pVal) = 0;
    virtual HRESULT get_DriveLetter(Bstr* pVal) = 0;
    virtual HRESULT get_DriveType(LONG* pVal) = 0;
    virtual HRESULT get_IsReady(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_TotalSize(double* pVal) = 0;
    virtual HRESULT get_FreeSpace(double* pVal) = 0;
    virtual HRESULT get_AvailableSpace(double* pVal) = 0;
    virtual HRESULT get_RootFolder(IDispatch** pVal) = 0;

protected:
    ~IFsoDrive() = default;
};

// What the file-system object does; the script face forwards to it.
ComPtr<IDispatch> openTextStream(const std::string& path, LONG mode, bool create, LONG format, HRESULT* hr);
ComPtr<IDispatch> createTextFile(const std::string& path, bool overwrite, bool unicode, HRESULT* hr);
// Unlike the text-stream functions, itemObject and driveObject take no HRESULT out-parameter.
ComPtr<IDispatch> itemObject(const std::string& path);  // a file or folder that exists
ComPtr<IDispatch> driveObject(const std::string& path);
HRESULT copyFile(const std::string& source, const std::string& destination, bool overwrite);
HRESULT copyFolder(const std::string& source, const std::string& destination, bool overwrite);
HRESULT moveItem(const std::string& source, const std::string& destination);
// spec is a path that may name more than one item; folders chooses whether folders rather than
// files are the target.
HRESULT deleteItems(const std::string& spec, bool force, bool folders);
// Runs op(source, destination) once, or with wildcards in the source's last
// part once for every file (or folder) they match, into the destination folder,
// stopping at the first failure, whose message then names the matches op did (done: what op
// does to one, "copied") and those it did not; a wildcard that matches nothing fails.
HRESULT forEachSource(const std::string& source, const std::string& destination, bool folders, std::string_view done,
                      const std::function<HRESULT(const std::string&, const std::string&)>& op);

}  // namespace zv::shellobjects::fso

// clang-format off
ZV_DISPATCH_TABLE(zv::shellobjects::fso::ITextStream)
{
    using I = zv::shellobjects::fso::ITextStream;
    // A function-local static, so the table is built once on first use and the same instance is
    // returned afterwards.
    static const DispatchTable t(uuidof<I>(), "ITextStream", {
        dispGet<&I::get_Line>(10000, "Line"),
        dispGet<&I::get_Column>(-529, "Column"),
        dispGet<&I::get_AtEndOfStream>(10002, "AtEndOfStream"),
        dispGet<&I::get_AtEndOfLine>(10003, "AtEndOfLine"),
        dispMethod<&I::Read>(10004, "Read", {"Characters"}),
        dispMethod<&I::ReadLine>(10005, "ReadLine"),
        dispMethod<&I::ReadAll>(10006, "ReadAll"),
        dispMethod<&I::Write>(10007, "Write", {"Text"}),
        dispMethod<&I::WriteLine>(10008, "WriteLine", {ParamSpec("Text", Variant(u""))}),
        dispMethod<&I::WriteBlankLines>(10009, "WriteBlankLines", {"Lines"}),
        dispMethod<&I::Skip>(10010, "Skip", {"Characters"}),
        dispMethod<&I::SkipLine>(10011, "SkipLine"),
        dispMethod<&I::Close>(10012, "Close"),
    });
    return t;
}

ZV_DISPATCH_TABLE(zv::shellobjects::fso::IFsoItem)
{
    using I = zv::shellobjects::fso::IFsoItem;
    static const DispatchTable t(uuidof<I>(), "IFsoItem", {
        dispGet<&I::get_Path>(0, "Path"),
        dispGet<&I::get_Name>(1000, "Name"),
        dispGet<&I::get_Size>(1001, "Size"),
        dispGet<&I::get_DateLastModified>(1002, "DateLastModified"),
        dispGet<&I::get_Attributes>(1003, "Attributes"),
        dispGet<&I::get_Type>(1004, "Type"),
        dispGet<&I::get_ParentFolder>(1005, "ParentFolder"),
        dispGet<&I::get_IsRootFolder>(1006, "IsRootFolder"),
        dispGet<&I::get_Files>(1007, "Files"),
        dispGet<&I::get_SubFolders>(1008, "SubFolders"),
        dispMethod<&I::Delete>(1009, "Delete", {ParamSpec("Force", Variant(false))}),
        dispMethod<&I::Copy>(1010, "Copy", {"Destination", ParamSpec("OverWriteFiles", Variant(true))}),
        dispMethod<&I::Move>(1011, "Move", {"Destination"}),
        dispMethod<&I::OpenAsTextStream>(1012, "OpenAsTextStream",
                                         {ParamSpec("IOMode", Variant(1)), ParamSpec("Format", Variant(0))}),
        dispMethod<&I::CreateTextFile>(1013, "CreateTextFile",
                                       {"FileName", ParamSpec("Overwrite", Variant(true)),
                                        ParamSpec("Unicode", Variant(false))}),
    });
    return t;
}

ZV_DISPATCH_TABLE(zv::shellobjects::fso::IFsoItems)
{
    using I = zv::shellobjects::fso::IFsoItems;
    static const DispatchTable t(uuidof<I>(), "IFsoItems", {
        dispGet<&I::get_Count>(1, "Count"),
        dispGet<&I::get_Item>(0, "Item", {"Name"}),
        dispGet<&I::get__NewEnum>(DISPID_NEWENUM, "_NewEnum"),
    });
    return t;
}

ZV_DISPATCH_TABLE(zv::shellobjects::fso::IFsoDrive)
{
    using I = zv::shellobjects::fso::IFsoDrive;
    static const DispatchTable t(uuidof<I>(), "IFsoDrive", {
        dispGet<&I::get_Path>(0, "Path"),
        dispGet<&I::get_DriveLetter>(10000, "DriveLetter"),
        dispGet<&I::get_DriveType>(10002, "DriveType"),
        dispGet<&I::get_IsReady>(10007, "IsReady"),
        dispGet<&I::get_TotalSize>(10006, "TotalSize"),
        dispGet<&I::get_FreeSpace>(10005, "FreeSpace"),
        dispGet<&I::get_AvailableSpace>(10004, "AvailableSpace"),
        dispGet<&I::get_RootFolder>(10003, "RootFolder"),
    });
    return t;
}
// clang-format on
