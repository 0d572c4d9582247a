#include "toolboxctrl.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QResizeEvent>

#include "platform/com/classregistry.h"
#include "platform/com/outparam.h"
#include "platform/logclient/errorreport.h"
#include "platform/logclient/logclient.h"
#include "platform/ui/messagebox.h"

namespace zv::toolbox {

namespace {

constexpr int kStripHeight = 22;
constexpr const char* kTitle = "Zorvane Studio";

void trace(int code) { zv::logTrace2(0, kModule, code); }

QString qstr(const Bstr& b) { return QString::fromStdU16String(b.str()); }

}  // namespace

void CZVToolBoxCtrl::reportComError(int code)
{
    zv::reportEngineError(app_.get(), zv::threadErrorText, [code] { trace(code); });
}

bool optionIsOn(const QString& value) { return value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0; }

// The control's window: the strip over the items, and the context menu.
class ToolBoxWidget : public QWidget {
public:
    ToolBoxWidget(CZVToolBoxCtrl* ctrl, QWidget* parent) : QWidget(parent), ctrl_(ctrl) {}

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        const QRect r(QPoint(0, 0), e->size());
        if (ctrl_->strip_) ctrl_->strip_->setGeometry(r.left(), r.top(), r.width(), kStripHeight);
        if (ctrl_->items_)
            ctrl_->items_->setGeometry(r.left(), r.top() + kStripHeight, r.width(), r.height() - kStripHeight);
    }
    void contextMenuEvent(QContextMenuEvent* e) override { ctrl_->showContextMenu(e->globalPos()); }

private:
    CZVToolBoxCtrl* ctrl_;
};

CZVToolBoxCtrl::CZVToolBoxCtrl()
{
    tabs_.onSelected = [this](int sheet) { loadItems(sheet); };
}

void CZVToolBoxCtrl::finalRelease()
{
    DestroyControlWindow();
    detach();
    app_ = nullptr;
}

HRESULT CZVToolBoxCtrl::DestroyControlWindow()
{
    detach();
    return ControlWindowImpl::DestroyControlWindow();
}

QWidget* CZVToolBoxCtrl::createControlWidget(QWidget* parent)
{
    auto* w = new ToolBoxWidget(this, parent);
    w->setObjectName(QStringLiteral("toolBox"));
    container_ = w;
    strip_ = new CToolBoxTabs(&tabs_, w);
    items_ = new CToolBoxItems(w);
    items_->setObjectName(QStringLiteral("toolBoxItems"));
    items_->setClickEnabled(click_);
    items_->setDragEnabled(dragDrop_);
    items_->runItem = [this](const QString& script) { runItem(script); };
    if (data_) loadSheets();
    return w;
}

// --- properties -------------------------------------------------------------

HRESULT CZVToolBoxCtrl::get_EnableDragDrop(VARIANT_BOOL* pVal) { return zv::copyOut(toVariantBool(dragDrop_), pVal); }

HRESULT CZVToolBoxCtrl::put_EnableDragDrop(VARIANT_BOOL newVal)
{
    dragDrop_ = newVal != VARIANT_FALSE;
    if (items_) items_->setDragEnabled(dragDrop_);
    modified_ = true;
    return S_OK;
}

HRESULT CZVToolBoxCtrl::get_EnableClick(VARIANT_BOOL* pVal) { return zv::copyOut(toVariantBool(click_), pVal); }

HRESULT CZVToolBoxCtrl::put_EnableClick(VARIANT_BOOL newVal)
{
    click_ = newVal != VARIANT_FALSE;
    if (items_) items_->setClickEnabled(click_);
    modified_ = true;
    return S_OK;
}

HRESULT CZVToolBoxCtrl::get_ShowText(VARIANT_BOOL* pVal) { return zv::copyOut(toVariantBool(showText_), pVal); }

HRESULT CZVToolBoxCtrl::put_ShowText(VARIANT_BOOL newVal)
{
    writeOption("ShowText", newVal != VARIANT_FALSE);
    modified_ = true;
    return S_OK;
}

HRESULT CZVToolBoxCtrl::get_ShowTooltips(VARIANT_BOOL* pVal) { return zv::copyOut(toVariantBool(showTooltips_), pVal); }

HRESULT CZVToolBoxCtrl::put_ShowTooltips(VARIANT_BOOL newVal)
{
    writeOption("ShowTooltips", newVal != VARIANT_FALSE);
    modified_ = true;
    return S_OK;
}

void CZVToolBoxCtrl::writeOption(const char* name, bool on)
{
    // The store's change event brings the new value back and reloads the sheets.
    if (options_) options_->put_item(Bstr("Toolbox"), Bstr(name), Bstr(on ? "True" : "False"));
}

void CZVToolBoxCtrl::command(int id)
{
    switch (id) {
    case ID_TB_SHOWTEXT: writeOption("ShowText", !showText_); break;
    case ID_TB_SHOWTOOLTIPS: writeOption("ShowTooltips", !showTooltips_); break;
    case ID_TB_DRAGDROP:
        dragDrop_ = !dragDrop_;
        if (items_) items_->setDragEnabled(dragDrop_);
        break;
    case ID_TB_CLICK:
        click_ = !click_;
        if (items_) items_->setClickEnabled(click_);
        break;
    default: return;
    }
    modified_ = true;
}

// --- attaching ----------------------------------------------------------------

HRESULT CZVToolBoxCtrl::SetZorvane(IUnknown* pZorvane)
{
    if (!pZorvane) return S_OK;
    // A missing object is logged and ends the attaching; the control stays empty.
    auto missing = [](int code) {
        trace(code);
        return S_OK;
    };
    ComPtr<IZVApplication> app;
    HRESULT hr = pZorvane->QueryInterface(uuidof<IZVApplication>(), app.putVoid());
    if (hr != E_NOINTERFACE && FAILED(hr)) return hr;
    if (!app) return missing(29);
    app_ = app;
    if (FAILED(app_->get_Project(project_.put())) || !project_) return missing(30);
    if (FAILED(app_->get_ToolBoxData(data_.put())) || !data_) return missing(42);
    ComPtr<IDispatch> options;
    app_->get_Options(options.put());
    if (!options || FAILED(options->QueryInterface(uuidof<IOptionsData>(), options_.putVoid())) || !options_)
        return missing(31);
    ComPtr<IDispatch> translations;
    app_->get_Translations(translations.put());
    if (!translations || FAILED(translations->QueryInterface(uuidof<IZVTranslations>(), translations_.putVoid())) ||
        !translations_)
        return missing(32);
    hr = optionsSink_.connect(options_.get(), uuidof<_IZVOptionEvents>(), [this](DISPID id, std::vector<Variant>& a) {
        if (id == DISPID_OptionsChanged && !a.empty()) {
            Variant folder = a[0].isByRef() ? a[0].dereferenced() : a[0];
            if (qstr(Bstr(folder.toString())).compare(QLatin1String("Toolbox"), Qt::CaseInsensitive) == 0) loadSheets();
        }
        return S_OK;
    });
    if (FAILED(hr)) return missing(34);
    loadSheets();
    return S_OK;
}

void CZVToolBoxCtrl::detach()
{
    if (!optionsSink_.connected()) return;
    optionsSink_.disconnect();
    options_ = nullptr;
    data_ = nullptr;
    project_ = nullptr;
    translations_ = nullptr;
}

// --- loading ------------------------------------------------------------------

void CZVToolBoxCtrl::readOptions()
{
    if (!options_) return;
    Bstr text, tips;
    HRESULT hr = options_->get_item(Bstr("Toolbox"), Bstr("ShowText"), &text);
    if (SUCCEEDED(hr)) {
        showText_ = optionIsOn(qstr(text));
        hr = options_->get_item(Bstr("Toolbox"), Bstr("ShowTooltips"), &tips);
        if (SUCCEEDED(hr)) showTooltips_ = optionIsOn(qstr(tips));
    }
    if (FAILED(hr)) reportComError(36);
    if (items_) {
        items_->setListLayout(showText_);
        items_->setTooltipsActive(showTooltips_);
    }
}

void CZVToolBoxCtrl::loadSheets()
{
    if (!data_) return;
    const int remembered = tabs_.selectedIndex();
    readOptions();
    tabs_.removeAll();
    LONG sheets = 0;
    if (FAILED(data_->get_SheetCount(&sheets))) sheets = 0;
    for (LONG s = 0; s < sheets; ++s) {
        Bstr name;
        if (FAILED(data_->get_SheetName(s, &name))) break;
        tabs_.addTab(qstr(name));
    }
    // A remembered sheet that no longer exists falls back to the first.
    if (remembered > 0 && remembered < tabs_.count())
        tabs_.select(remembered);
    else if (tabs_.count() > 0)
        tabs_.select(0);
    else if (items_)
        items_->clear();
    if (container_) container_->update();
    if (strip_) strip_->update();
    if (items_) items_->update();
}

QIcon CZVToolBoxCtrl::iconOf(LONG handle) const
{
    Bstr file;
    if (!handle || !app_ || app_->get_IconFile(handle, &file) != S_OK || file.isEmpty()) return {};
    return QIcon(qstr(file));
}

void CZVToolBoxCtrl::loadItems(int sheet)
{
    if (!items_) return;
    items_->clear();
    LONG count = 0;
    if (!data_ || FAILED(data_->get_ItemCount(sheet, &count))) return;
    for (LONG i = 0; i < count; ++i) {
        Bstr caption, tooltip, script;
        LONG icon = 0;
        if (FAILED(data_->GetItem(sheet, i, &caption, &tooltip, &script, &icon))) break;
        items_->addItem({qstr(caption), qstr(tooltip), qstr(script), iconOf(icon)});
    }
    items_->update();
}

QString CZVToolBoxCtrl::translate(const char* key, const char* english) const
{
    Bstr text;
    if (translations_ && SUCCEEDED(translations_->get_resourceString(Bstr(key), &text)) && !text.isEmpty() &&
        text.toUtf8() != key)
        return qstr(text);
    // A language file without the key answers the key itself: show English instead.
    return QString::fromUtf8(english);
}

void CZVToolBoxCtrl::showContextMenu(const QPoint& global)
{
    QMenu menu(container_);
    QAction* text = menu.addAction(translate("TB_ShowText", "Show Text"));
    QAction* tips = menu.addAction(translate("TB_ShowTooltips", "Show Tooltips"));
    QAction* chosen = menu.exec(global);
    if (chosen == text)
        command(ID_TB_SHOWTEXT);
    else if (chosen == tips)
        command(ID_TB_SHOWTOOLTIPS);
}

// --- running an item ------------------------------------------------------------

void CZVToolBoxCtrl::runItem(const QString& script)
{
    if (!project_) return;
    ComPtr<IZVPage> page;
    if (FAILED(project_->get_ActivePage(page.put())) || !page) return;
    LONG mode = 0;
    HRESULT hr = page->get_Mode(&mode);
    if (SUCCEEDED(hr) && (mode == zvModeDesign || mode == zvModeHTML)) {
        ComPtr<IBrowserScriptRunnerCtrl> runner;
        hr = CoCreateInstance(CLSID_BrowserScriptRunnerCtrl, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                              uuidof<IBrowserScriptRunnerCtrl>(), runner.putVoid());
        if (SUCCEEDED(hr) && !runner) hr = E_NOINTERFACE;
        if (SUCCEEDED(hr)) hr = runner->RunFromFile(page.get(), Bstr(script.toStdU16String()));
    } else if (SUCCEEDED(hr)) {
        const QString text = translate("TB_WrongSheet", "Components can be inserted only in the Design or HTML view.");
        MessageBox(GetActiveWindow(), text.toStdString(), kTitle, MB_OK | MB_ICONERROR);
        return;
    }
    if (FAILED(hr)) reportComError(43);
}

}  // namespace zv::toolbox
