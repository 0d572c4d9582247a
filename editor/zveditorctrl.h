#pragma once
// ZVEDITOR.ZVEditorCtrl: the source editor control. It binds to the engine's
// application object (SetZorvane), reads its language files and options, and
// hands editing, commands and blocks to its view.

#include <map>
#include <memory>

#include <QPointer>
#include <QString>

#include "common/zveditor.h"
#include "common/zvlang.h"
#include "common/zvom.h"
#include "common/zvoptions.h"
#include "editorfile.h"
#include "editview.h"
#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"
#include "platform/control/controlwindowqt.h"

namespace zv::editor {

class CZVEditorCtrl : public ComObject<CZVEditorCtrl, _DZVEditor, ConnectionPointContainerImpl, ControlWindowImpl>,
                      public EditHost {
public:
    CZVEditorCtrl();
    ~CZVEditorCtrl();
    void finalRelease();

    // _DZVEditor
    HRESULT get_EnableZVBlocks(VARIANT_BOOL* pVal) override;
    HRESULT put_EnableZVBlocks(VARIANT_BOOL newVal) override;
    HRESULT get_text(Bstr* pVal) override;
    HRESULT put_text(const Bstr& newVal) override;
    HRESULT get_modified(VARIANT_BOOL* pVal) override;
    HRESULT put_modified(VARIANT_BOOL newVal) override;
    HRESULT get_CursorPos(LONG* pVal) override;
    HRESULT put_CursorPos(LONG newVal) override;
    HRESULT SetZorvane(IUnknown* pZorvane) override;
    HRESULT SaveFile(const Bstr& szPathName, VARIANT_BOOL* pVal) override;
    HRESULT LoadFile(const Bstr& szPathName, VARIANT_BOOL* pVal) override;
    HRESULT GetSel(LONG* nStartChar, LONG* nEndChar) override;
    HRESULT SetSel(LONG nStartChar, LONG nEndChar, VARIANT_BOOL bNoScroll) override;
    HRESULT ReplaceSel(const Bstr& lpszNewText, VARIANT_BOOL bCanUndo) override;
    HRESULT InsertText(LONG nIndex, const Bstr& szText, VARIANT_BOOL* pVal) override;
    HRESULT SetLang(const Bstr& strLangID, VARIANT_BOOL* pVal) override;
    HRESULT QueryStatus(LONG cmdID, LONG* pVal) override;
    HRESULT ExecCommand(LONG cmdID, LONG cmdexecopt, const Variant& pInVar, Variant* pVal) override;
    HRESULT NavigateBlock(const Bstr& strBlockName, const Bstr& strComponentID, VARIANT_BOOL* pVal) override;
    HRESULT SetContextObject(IDispatch* pObj) override;

    // For tests and the host: the view, and whether the control has unsaved state.
    EditView* view() const { return view_; }
    bool isDirty() const { return dirty_; }
    // Reads the ten editor options into the language configuration and the view.
    bool applyOptions();
    // The window went: the option sink is disconnected.
    void windowDestroyed();

protected:
    QWidget* createControlWidget(QWidget* parent) override;
    bool translateKey(const QKeyEvent& e) override;

private:
    // EditHost
    void caretMoved(int index, int line, int column) override;
    void contextMenuRequested(QWidget* window, const QPoint& globalPos) override;
    void textChanged() override;
    QString translate(const QString& key) override;

    // The common report of a failed COM call: LastError, else the description, else the log.
    void reportComError(int code);
    bool selectLanguage(const QString& name);
    void takeText(const QString& text);
    void disconnectSink(bool report);

    ComPtr<IZVApplication> app_;
    ComPtr<IZVProject> project_;
    ComPtr<IOptionsData> options_;
    ComPtr<IZVStatusBar> statusBar_;
    ComPtr<IZVTranslations> translations_;
    bool enableBlocks_ = false;
    QPointer<EditView> view_;
    ComPtr<IDispatch> sink_;
    DWORD cookie_ = 0;
    std::map<QString, QString> languages_;
    bool dirty_ = false;
    bool forcedModified_ = false;
    FileEncoding encoding_ = FileEncoding::Utf8;  // of the file last loaded
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zv::editor
