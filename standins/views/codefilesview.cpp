#include "codefilesview.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <QCoreApplication>
#include <QFileInfo>

#include "codefileswidget.h"
#include "common/zvheldcode.h"
#include "platform/com/errorinfo.h"
#include "platform/paths/errors.h"
#include "platform/paths/files.h"
#include "platform/ui/messagebox.h"
#include "platform/text/utf.h"
#include "editorsheet.h"
#include "platform/com/qtbstr.h"

namespace zv::views {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCodeFilesSource = "ZVViews.CodeFilesViewCtrl";

using zv::bstr;
using zv::qstr;

// The view's texts in the interface language.
QString tr(const char* text) { return QCoreApplication::translate("CCodeFilesViewCtrl", text); }

HRESULT fail(HRESULT hr, const QString& text) { return zv::reportError(hr, Bstr(kCodeFilesSource), bstr(text)); }

// A write that failed says why in a box: the user asked for it (a save), and the edits stay.
void sayWhyNotWritten()
{
    ComPtr<IErrorInfo> info;
    Bstr text;
    if (::GetErrorInfo(0, info.put()) == S_OK && info) info->GetDescription(&text);
    if (!text.isEmpty()) MessageBox(nullptr, text.toUtf8(), "Zorvane Studio", MB_OK | MB_ICONERROR);
}

}  // namespace

void CCodeFilesViewCtrl::finalRelease()
{
    DestroyControlWindow();
    pageEvents_.disconnect();
    documentEvents_.disconnect();
}

HRESULT CCodeFilesViewCtrl::Show(BOOL show)
{
    if (widget_) widget_->setVisible(show != FALSE);
    return S_OK;
}

HRESULT CCodeFilesViewCtrl::SetApplication(IUnknown* application)
{
    app_ = nullptr;
    if (!application) return S_OK;
    ComPtr<IZVApplication> app;
    if (FAILED(application->QueryInterface(uuidof<IZVApplication>(), app.putVoid())) || !app)
        return fail(E_INVALIDARG, QStringLiteral("The object is not the engine's application."));
    app_ = app;
    if (widget_) widget_->setApplication(app_.get());
    return S_OK;
}

HRESULT CCodeFilesViewCtrl::Close()
{
    // A page's code is asked about with its page; the common files belong to no page, so their edits are asked
    // about here, before they go.
    if (!page_ && project_ && widget_ && widget_->anyModified()) {
        const int answer = MessageBox(nullptr, tr("Do you want to save the changes to the common files?").toStdString(),
                                      "Zorvane Studio", MB_YESNO | MB_ICONQUESTION);
        if (answer == IDYES && FAILED(UpdateObject())) sayWhyNotWritten();
    }
    pageEvents_.disconnect();
    documentEvents_.disconnect();
    page_ = nullptr;
    project_ = nullptr;
    files_.clear();
    if (widget_) widget_->removeAll();
    return S_OK;
}

HRESULT CCodeFilesViewCtrl::SetObject(IUnknown* object)
{
    if (!object) return fail(E_INVALIDARG, QStringLiteral("No page or project was given."));
    ComPtr<IZVPage> page;
    ComPtr<IZVProject> project;
    object->QueryInterface(uuidof<IZVPage>(), page.putVoid());
    if (!page) object->QueryInterface(uuidof<IZVProject>(), project.putVoid());
    if (!page && !project) return fail(E_INVALIDARG, QStringLiteral("The object is neither a page nor a project."));
    Close();
    page_ = page;
    project_ = project;
    if (page_)
        pageEvents_.connect(page_.get(), uuidof<_IPageEvents>(),
                            [this](DISPID id, std::vector<Variant>& args) { return onPageEvent(id, args); });
    return S_OK;
}

HRESULT CCodeFilesViewCtrl::readFiles(std::vector<CodeFile>* files)
{
    ComPtr<IZVDocument> document;
    HRESULT hr = page_ ? page_->get_Document(document.put()) : project_->get_CommonFilesDocument(document.put());
    if (FAILED(hr)) return hr;
    if (!document) return fail(E_FAIL, QStringLiteral("There is no code to show."));
    Bstr pageCode;
    if (page_) page_->get_CodeFile(&pageCode);
    LONG count = 0;
    document->get_Count(&count);
    for (LONG i = 1; i <= count; ++i) {
        Variant item;
        if (FAILED(hr = document->get_Item(Variant(int32_t(i)), &item))) return hr;
        ComPtr<IZVContextObject> file;
        if (item.vt() == VT_DISPATCH && item.pdispVal())
            item.pdispVal()->QueryInterface(uuidof<IZVContextObject>(), file.putVoid());
        if (!file) continue;
        Bstr name, path;
        file->get_Name(&name);
        file->get_Path(&path);
        CodeFile f{qstr(name), qstr(path),           page_ && !path.isEmpty() && path.view() == pageCode.view(),
                   {},         file.as<IDispatch>(), {}};
        if (f.path.isEmpty()) continue;
        files->push_back(std::move(f));
    }
    // Listen for the engine pointing at a block of these files.
    documentEvents_.disconnect();
    documentEvents_.connect(document.get(), uuidof<_IDocumentEvents>(),
                            [this](DISPID id, std::vector<Variant>& args) { return onDocumentEvent(id, args); });
    return S_OK;
}

HRESULT CCodeFilesViewCtrl::LoadContent()
{
    if (!page_ && !project_) return fail(E_FAIL, QStringLiteral("No page or project was given."));
    std::vector<CodeFile> files;
    if (HRESULT hr = readFiles(&files); FAILED(hr)) return hr;
    // A sheet of the page's code file under a name the page no longer has (the page was renamed or moved) goes:
    // every edit typed there was given to the page as the code it holds, so the page holds it still or wrote it
    // with the move, and the sheet of the new name shows it (carried again, it would count code just written).
    if (widget_ && page_) {
        for (const CodeFile& old : files_) {
            if (!old.pageCode) continue;
            bool stillThere = false;
            for (const CodeFile& f : files) stillThere = stillThere || f.path == old.path;
            const int index = stillThere ? -1 : widget_->indexOf(old.path);
            if (index >= 0) widget_->removeFile(index);
        }
    }
    loading_ = true;
    struct Loading {
        bool& flag;
        ~Loading() { flag = false; }
    } loading{loading_};
    for (CodeFile& f : files) {
        if (f.pageCode) {
            // The page's code file shows the code the page holds for it, as an edit, else the file's.
            Bstr text;
            const bool held = page_->get_Content(zvContentHeldCode, &text) == S_OK;
            if (!held)
                if (HRESULT hr = page_->get_Content(1, &text); FAILED(hr)) return hr;
            f.text = qstr(text);
            if (widget_) {
                EditorSheet* editor = widget_->editorFor(f.path, f.name);
                editor->setContextObject(f.object.get());
                if (editor->text() != f.text) editor->setSourceText(f.text);
                editor->setModified(held);
            }
            continue;
        }
        // A file with unsaved edits keeps them.
        int index = widget_ ? widget_->indexOf(f.path) : -1;
        EditorSheet* e = index >= 0 ? widget_->editor(index) : nullptr;
        if (e && e->isModified()) {
            for (const CodeFile& old : files_)
                if (old.path == f.path) {
                    f.text = old.text;
                    f.version = old.version;
                }
            continue;
        }
        f.version = zv::paths::fileVersion(f.path.toStdString());
        std::string text;
        int err = zv::paths::readWholeFile(f.path.toStdString(), text);
        if (err != 0 && err != ENOENT)
            return fail(E_FAIL, tr("The file \"%1\" cannot be read: %2.")
                                    .arg(f.path, QString::fromStdString(zv::paths::systemErrorWords(err))));
        // A file written in Windows-1252 keeps its characters (and is saved in it).
        const std::u16string decoded = zv::text::decodeUtf8Or1252(text);
        f.text = QString::fromUtf16(decoded.data(), static_cast<qsizetype>(decoded.size()));
        if (widget_) {
            EditorSheet* editor = widget_->editorFor(f.path, f.name);
            editor->setContextObject(f.object.get());
            if (editor->text() != f.text) editor->setSourceText(f.text);
        }
    }
    // Files that are no longer the object's go, unless they hold edits: those stay listed, so that a save writes
    // them and the close asks about them.
    if (widget_) {
        for (int i = widget_->count() - 1; i >= 0; --i) {
            bool listed = false;
            for (const CodeFile& f : files) listed = listed || f.path == widget_->path(i);
            if (listed) continue;
            if (!widget_->editor(i)->isModified()) {
                widget_->removeFile(i);
                continue;
            }
            for (const CodeFile& old : files_)
                if (old.path == widget_->path(i) && !old.pageCode) files.push_back(old);
        }
    }
    files_ = std::move(files);
    return S_OK;
}

bool CCodeFilesViewCtrl::insideProject(const QString& path)
{
    ComPtr<IZVProject> project = project_;
    if (!project && page_) page_->get_Project(project.put());
    Bstr folder;
    if (!project || FAILED(project->get_Folder(&folder)) || folder.isEmpty()) return false;
    std::error_code ec;
    fs::path base = fs::weakly_canonical(fs::path(folder.toUtf8()), ec);
    if (ec) return false;
    fs::path target = fs::weakly_canonical(fs::path(path.toStdString()), ec);
    if (ec) return false;
    auto rel = target.lexically_relative(base);
    return !rel.empty() && *rel.begin() != ".." && rel.is_relative();
}

HRESULT CCodeFilesViewCtrl::writeFile(const CodeFile& file, const QString& text)
{
    // The names come from the project's data: nothing is written outside its folder.
    if (!insideProject(file.path))
        return fail(E_ACCESSDENIED, QStringLiteral("\"%1\" is not inside the project folder.").arg(file.path));
    // Back in the encoding the file is in; a read-only file is left alone.
    int err = 0;
    switch (zv::paths::writeTextBack(file.path.toStdString(), text.toStdU16String(), &err)) {
    case zv::paths::TextWrite::Written: return S_OK;
    case zv::paths::TextWrite::ReadOnly:
        return fail(E_ACCESSDENIED, tr("The file \"%1\" is read-only. Nothing was saved.").arg(file.path));
    case zv::paths::TextWrite::NotInEncoding:
        return fail(E_FAIL, tr("The file \"%1\" is in the Windows-1252 code page, which cannot hold every "
                               "character of the text. Nothing was saved.")
                                .arg(file.path));
    case zv::paths::TextWrite::Failed: break;
    }
    return fail(E_FAIL, tr("The file \"%1\" cannot be written: %2.")
                            .arg(file.path, QString::fromStdString(zv::paths::systemErrorWords(err))));
}

HRESULT CCodeFilesViewCtrl::UpdateObject()
{
    // A page's code is the code the page holds (given with every edit): the page writes it, and asks.
    if (page_) return page_->Update(zvUpdateWriteCode);
    if (!widget_) return S_OK;
    HRESULT result = S_OK;
    for (CodeFile& f : files_) {
        int index = widget_->indexOf(f.path);
        EditorSheet* e = index >= 0 ? widget_->editor(index) : nullptr;
        if (!e || !e->isModified()) continue;
        // The engine's writes since (a page's code file it made or generated) are this program's own.
        const bool outside = zv::paths::changedSince(f.path.toStdString(), f.version);
        if (outside) {
            const std::string question = tr("The file \"%1\" was changed by another program since it was read here. "
                                            "Overwrite it with your text? (No keeps the file as it is on disk; your "
                                            "changes stay.)")
                                             .arg(f.path)
                                             .toStdString();
            if (MessageBox(nullptr, question, "Zorvane Studio", MB_YESNO | MB_ICONWARNING) != IDYES) {
                if (result == S_OK) result = S_FALSE;
                continue;
            }
        }
        // The program may have generated a common file again under the edits (a connection renamed meanwhile):
        // its generated blocks are then made again over them, as a page's code file's are. Over another
        // program's change the user's Yes writes the text as it is.
        const bool regenerated =
            !outside && !f.pageCode && project_ && zv::paths::fileVersion(f.path.toStdString()) != f.version;
        QString text = e->text();
        HRESULT hr = writeFile(f, text);
        if (FAILED(hr)) {
            result = hr;  // the other files are still written
            continue;
        }
        if (regenerated && SUCCEEDED(hr = project_->generate())) {
            std::string bytes;
            if (zv::paths::readWholeFile(f.path.toStdString(), bytes) == 0) {
                const std::u16string decoded = zv::text::decodeUtf8Or1252(bytes);
                text = QString::fromUtf16(decoded.data(), static_cast<qsizetype>(decoded.size()));
                e->setSourceText(text);
            }
        } else if (FAILED(hr)) {
            result = hr;
        }
        f.text = text;
        f.version = zv::paths::fileVersion(f.path.toStdString());
        e->setModified(false);
    }
    return result;
}

void CCodeFilesViewCtrl::noteHeldCode()
{
    if (!page_ || !widget_ || loading_) return;
    for (const CodeFile& f : files_) {
        const int index = f.pageCode ? widget_->indexOf(f.path) : -1;
        if (index < 0) continue;
        // The editor's text is the code the page holds; undone to what it read, it holds none.
        EditorSheet* e = widget_->editor(index);
        if (e->isModified())
            page_->put_Content(zvContentHeldCode, bstr(e->text()));
        else
            page_->Update(zvUpdateDropCode);
    }
}

HRESULT CCodeFilesViewCtrl::onPageEvent(DISPID id, std::vector<Variant>& args)
{
    // The engine generated the page's code again, or wrote the code it held: files without edits show the file.
    if (id == zv::om::dispid::RefreshPageView && args.size() >= 2 && args[1].toInt() == zvReasonCode && widget_ &&
        !files_.empty())
        LoadContent();
    return S_OK;
}

HRESULT CCodeFilesViewCtrl::onDocumentEvent(DISPID id, std::vector<Variant>& args)
{
    if (id != zv::om::dispid::GotoBlock || args.size() < 3 || !widget_) return S_OK;
    const QString file = QString::fromStdU16String(args[0].toString());
    const QString block = QString::fromStdU16String(args[1].toString());
    const QString componentId = QString::fromStdU16String(args[2].toString());
    for (int i = 0; i < widget_->count(); ++i) {
        EditorSheet* e = widget_->editor(i);
        if (file.compare(QFileInfo(widget_->path(i)).fileName(), Qt::CaseInsensitive) != 0) continue;
        widget_->select(i);
        // The editor finds the block by its name and component; the keys go into its body.
        e->goToBlockBody(block, componentId);
        e->setFocus();
        return S_OK;
    }
    return S_OK;
}

QWidget* CCodeFilesViewCtrl::createControlWidget(QWidget* parent)
{
    auto* w = new CodeFilesWidget(parent);
    widget_ = w;
    QObject::connect(w, &CodeFilesWidget::edited, w, [this] { noteHeldCode(); });
    // Ctrl+S writes the page's held code now (through the page, which then no longer counts it as a change).
    QObject::connect(w, &CodeFilesWidget::saveRequested, w, [this] {
        if (FAILED(UpdateObject())) sayWhyNotWritten();
    });
    w->setApplication(app_.get());
    loading_ = true;
    for (const CodeFile& f : files_) w->editorFor(f.path, f.name)->setSourceText(f.text);
    loading_ = false;
    if (w->count() > 0) w->select(0);
    return w;
}

}  // namespace zv::views
