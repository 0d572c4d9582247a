#include "filemanager.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "filemanagerrules.h"
#include "filesysscript.h"
#include "platform/com/errorinfo.h"
#include "platform/com/outparam.h"
#include "platform/oledb/odbcinstaller.h"
#include "platform/paths/errors.h"
#include "platform/paths/files.h"
#include "platform/text/text.h"
#include "platform/text/utf.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/messagebox.h"
#include "scriptfile.h"
#include "textfiles.h"

namespace zv::shellobjects {

namespace {

constexpr const char* kProgId = "ZVShell.FileManager.1";
constexpr const char* kOpener = "xdg-open";

QString qs(const std::string& s) { return QString::fromStdString(s); }

HRESULT succeed()
{
    zv::clearErrorInfo();
    return S_OK;
}

}  // namespace

CFileManager::CFileManager()
{
    ComPtr<CFileSysScript> fso = CFileSysScript::create();
    HRESULT hr = fso ? fso->QueryInterface(uuidof<IFileSysScript>(), fileSystem_.putVoid()) : E_OUTOFMEMORY;
    if (FAILED(hr)) {
        logCreationFailure(hr);
        logError("CreateInstance failed. Cannot create FileManager.");
    }
}

HRESULT CFileManager::BrowseFolder(const Bstr& InitCatalog, LONG* lVal)
{
    if (!lVal) return E_POINTER;
    folderPath_.clear();
    *lVal = 0;
    const std::optional<std::string> chosen =
        zv::ui::browseForFolder(nullptr, "Please select a folder", InitCatalog.toUtf8());
    if (chosen && !chosen->empty()) {
        folderPath_ = *chosen;
        *lVal = 1;
    }
    return succeed();
}

HRESULT CFileManager::get_FolderPath(Bstr* pVal) { return zv::copyOut(Bstr(folderPath_), pVal); }

HRESULT CFileManager::MsgBox(const Bstr& Message, const Bstr& Title, UINT Type, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = ::MessageBox(nullptr, Message.toUtf8(), Title.toUtf8(), Type);
    return succeed();
}

HRESULT CFileManager::fileDialog(bool save, LONG* lVal)
{
    if (!lVal) return E_POINTER;
    *lVal = 0;
    fileName_.clear();  // the dialog always starts without a name
    zv::ui::FileDialogOptions options;
    options.title = title_;
    options.folder = initDir_.toUtf8();
    options.filter = filter_;
    const std::optional<std::string> chosen =
        save ? zv::ui::getSaveFileName(nullptr, options) : zv::ui::getOpenFileName(nullptr, options);
    if (chosen && !chosen->empty()) {
        fileName_ = *chosen;
        *lVal = 1;
    }
    return succeed();
}

HRESULT CFileManager::OpenFile(LONG* lVal) { return fileDialog(false, lVal); }
HRESULT CFileManager::SaveFile(LONG* lVal) { return fileDialog(true, lVal); }

HRESULT CFileManager::get_Filter(Bstr* pVal) { return zv::copyOut(Bstr(filter_), pVal); }
HRESULT CFileManager::put_Filter(const Bstr& newVal)
{
    filter_ = newVal.toUtf8();
    return S_OK;
}
HRESULT CFileManager::get_Title(Bstr* pVal) { return zv::copyOut(Bstr(title_), pVal); }
HRESULT CFileManager::put_Title(const Bstr& newVal)
{
    title_ = newVal.toUtf8();
    return S_OK;
}
HRESULT CFileManager::get_FileName(Bstr* pVal) { return zv::copyOut(Bstr(fileName_), pVal); }
HRESULT CFileManager::put_FileName(const Bstr& newVal)
{
    fileName_ = newVal.toUtf8();
    return S_OK;
}
HRESULT CFileManager::get_InitDir(Bstr* pVal) { return zv::copyOut(initDir_, pVal); }
HRESULT CFileManager::put_InitDir(const Bstr& newVal)
{
    initDir_ = newVal;
    return S_OK;
}
HRESULT CFileManager::get_Color(LONG* pVal) { return zv::copyOut(color_, pVal); }
HRESULT CFileManager::put_Color(LONG newVal)
{
    color_ = newVal;
    return S_OK;
}

HRESULT CFileManager::get_FileSystemObject(IFileSysScript** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!fileSystem_) return S_FALSE;
    *pVal = ComPtr<IFileSysScript>(fileSystem_).detach();
    return S_OK;
}

HRESULT CFileManager::ShowColor(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    if (title_.empty()) title_ = "Color Dialog";
    if (const std::optional<COLORREF> chosen = zv::ui::chooseColor(nullptr, static_cast<COLORREF>(color_))) {
        color_ = static_cast<LONG>(*chosen);
        *pVal = 1;
    }
    return succeed();
}

HRESULT CFileManager::CreateDSN(const Bstr& Driver, const Bstr& Attributes)
{
    zv::odbc::DataSourceEntry entry;
    entry.driver = Driver.toUtf8();
    for (DsnAttribute& a : parseDsnAttributes(Attributes.toUtf8())) {
        if (zv::text::equalsNoCase(a.key, "DSN"))
            entry.name = a.value;
        else if (zv::text::equalsNoCase(a.key, "Description"))
            entry.description = a.value;
        else
            entry.attributes.push_back({a.key, a.value});
    }
    // The installer's refusal is told to the page: a data source that was not added is not a success.
    std::string error = zv::odbc::checkDataSource(entry);
    if (error.empty() && !zv::odbc::writeDataSource(entry, &error) && error.empty())
        error = "The data source could not be written.";
    if (!error.empty()) {
        logError("CreateDSN failed: " + error);
        return failWith(kProgId, error);
    }
    return succeed();
}

HRESULT CFileManager::ExecHTML(const Bstr& Path)
{
    std::string path = helpPath(Path.toUtf8());
    if (path.empty()) return succeed();
    if (path[0] == '-') path = "./" + path;  // never read as an option of the viewer
    QProcess::startDetached(qs(kOpener), {qs(path)});
    return succeed();
}

HRESULT CFileManager::Run(const Bstr& Path, const Bstr& parameters)
{
    const RunPlan plan = planRun(Path.toUtf8(), parameters.toUtf8(), kOpener);
    if (plan.failure) return failWith(kProgId, runErrorText(plan.failure));
    QProcess process;
    QStringList arguments;
    for (const std::string& a : plan.arguments) arguments << qs(a);
    process.setProgram(qs(plan.program));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1)) return failWith(kProgId, runErrorText(11));
    // The page waits for the program; the windows keep painting meanwhile.
    while (!process.waitForFinished(50)) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return succeed();
}

HRESULT CFileManager::LoadXMLFile(const Bstr& FileName, Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = Bstr();
    const std::string name = FileName.toUtf8();
    std::string bytes;
    // A pipe or device counts as a path that names no file, and is not waited on.
    if (int err = zv::paths::readWholeFile(name, bytes); err != 0)
        return failWith(kProgId, openErrorText(err == EINVAL ? EISDIR : err));
    // Older pages and files were written in Windows-1252: such bytes are read
    // as that code page, never replaced.
    *pVal = Bstr(zv::text::decodeUtf8Or1252(fromTextMode(bytes)));
    return succeed();
}

HRESULT CFileManager::SaveXMLFile(const Bstr& FileName, const Bstr& pVal)
{
    const std::string name = FileName.toUtf8();
    if (name.empty()) return failWith(kProgId, openErrorText(ENOENT));
    // The text goes back in the encoding it was read in: the one its declaration
    // names, or without one, Windows-1252 when the file it replaces is not UTF-8.
    const std::string declared = declaredEncoding(pVal.view());
    bool in1252 = isWindows1252Name(declared);
    // Bytes that contradict their declaration would read as other text: an
    // encoding this object does not write is refused, never written as UTF-8.
    const bool ascii = zv::text::equalsNoCase(declared, "US-ASCII") || zv::text::equalsNoCase(declared, "ASCII");
    const bool plain = std::all_of(pVal.view().begin(), pVal.view().end(), [](char16_t c) { return c < 0x80; });
    if (!declared.empty() && !in1252 && !isUtf8Name(declared) && !(ascii && plain))
        return failWith(kProgId, "The declaration names the encoding " + declared +
                                     ", in which this text is not written here (UTF-8 and ISO-8859-1 are); the file "
                                     "was not saved.");
    if (declared.empty()) {
        std::string old;
        in1252 = zv::paths::readWholeFile(name, old) == 0 && !zv::text::isValidUtf8(old);
    }
    // ISO-8859-1 reads the bytes 0x80-0x9F as control characters: the characters Windows-1252 puts
    // there (the euro sign, curly quotes, dashes) are not in it.
    const bool latin1 = !declared.empty() && !isWindows1252CodePageName(declared);
    const bool beyondLatin1 =
        in1252 && latin1 && std::any_of(pVal.view().begin(), pVal.view().end(), [](char16_t c) { return c > 0xFF; });
    std::string bytes;
    if (in1252) {
        std::optional<std::string> encoded = beyondLatin1 ? std::nullopt : zv::text::utf16ToWindows1252(pVal.view());
        if (!encoded)
            return failWith(kProgId, "The text holds characters that the file's encoding (" +
                                         (declared.empty() ? std::string("Windows-1252") : declared) +
                                         ") cannot hold; the file was not saved.");
        bytes = toTextMode(*encoded);
    } else {
        bytes = toTextMode(pVal.toUtf8());
    }
    bool partStays = false;
    const int err = writeTextFile(name, bytes, &partStays);
    // A pipe or device counts as a path that names no file, as for LoadXMLFile; a file that may not
    // be written is told as an open that fails; any other error in the system's words.
    if (err == EINVAL || err == EISDIR || err == EACCES || err == ENOENT || err == EEXIST || err == EMFILE)
        return failWith(kProgId, openErrorText(err == EINVAL ? EISDIR : err));
    if (err != 0) {
        std::string text(zv::paths::systemErrorText(err));
        if (partStays)
            text += " Part of the text was written and stays, as another program wrote to the file after it.";
        return failWith(kProgId, text);
    }
    return succeed();
}

HRESULT CFileManager::FormatDateTime(const Variant&, const Bstr&, Bstr*) { return S_OK; }

HRESULT CFileManager::ShowHelp(const Bstr&, LONG) { return S_OK; }

}  // namespace zv::shellobjects
