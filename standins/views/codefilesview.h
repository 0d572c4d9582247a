#pragma once
// ZVViews.CodeFilesViewCtrl: the server code files of one page, or the
// project's common files, each in a source editor. LoadContent reads them
// (keeping any file with unsaved edits as it is), UpdateObject writes the
// changed ones back, and a block the engine points at (GotoBlock) is shown.

#include <string>
#include <vector>

#include <QPointer>
#include <QString>

#include "common/zvom.h"
#include "platform/paths/files.h"
#include "common/zvviews.h"
#include "platform/com/comobject.h"
#include "platform/com/sink.h"
#include "platform/control/controlwindowqt.h"

namespace zv::views {

class CodeFilesWidget;

class CCodeFilesViewCtrl : public ComObject<CCodeFilesViewCtrl, ICodeFilesView, ControlWindowImpl> {
public:
    // IBaseView
    HRESULT Show(BOOL show) override;
    // ICodeFilesView
    HRESULT SetApplication(IUnknown* application) override;
    HRESULT Close() override;
    HRESULT SetObject(IUnknown* object) override;
    HRESULT UpdateObject() override;
    HRESULT LoadContent() override;

    void finalRelease();

protected:
    QWidget* createControlWidget(QWidget* parent) override;

private:
    struct CodeFile {
        QString name;
        QString path;
        bool pageCode = false;           // the page's own code file, read and written through the page
        QString text;                    // as last read or written
        ComPtr<IDispatch> object;        // the engine's file object: its "comment" is the blocks' comment token
        zv::paths::FileVersion version;  // the file as last read or written here (a page's code file: the page's)
    };

    HRESULT onPageEvent(DISPID id, std::vector<Variant>& args);
    HRESULT onDocumentEvent(DISPID id, std::vector<Variant>& args);
    HRESULT readFiles(std::vector<CodeFile>* files);
    HRESULT writeFile(const CodeFile& file, const QString& text);
    bool insideProject(const QString& path);
    // Gives the page the code typed into its code file here: the page holds it, so that its saves write it
    // (asking about a file another program changed) and its close asks.
    void noteHeldCode();

    ComPtr<IZVApplication> app_;
    ComPtr<IZVPage> page_;
    ComPtr<IZVProject> project_;
    zv::EventConnection pageEvents_, documentEvents_;
    std::vector<CodeFile> files_;
    QPointer<CodeFilesWidget> widget_;
    bool loading_ = false;  // the editors take the files' text: no edit of the user's
};

}  // namespace zv::views
