/*
 * Implements the user-interface services with Qt dialogs, and falls back to the console
 * implementation whenever there is no QApplication. Each public method moves its work onto the GUI
 * thread through onGuiThread and turns a null owner into the active window. It runs the dialog
 * with execDialog and converts Qt's results back to the Win32-style values of the interface:
 * button ids, COLORREF and MB_ flags. Dialogs are created with new and parented to their owner, so
 * they are deleted explicitly afterwards unless the owner has already destroyed them. qtServices
 * hands out a single process-wide instance.
 */
#include "platform/ui/qtuiservices.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "platform/ui/consoleui.h"
#include "platform/ui/filefilter.h"

namespace zv::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// qobject_cast fails for a plain QCoreApplication, so a program without widgets gets the console
// fallback even though Qt is running.
bool haveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// Widgets live on the GUI thread: a call from another thread waits for it there.
template <class F> auto onGuiThread(F f) -> decltype(f())
{
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call from the GUI thread to itself would deadlock, so on that thread the
    // function runs directly.
    if (QThread::currentThread() == app->thread()) return f();
    // The result type must be default-constructible. The lambda captures result and f by
    // reference, which stays valid because the caller blocks until the GUI thread has run it.
    decltype(f()) result{};
    QMetaObject::invokeMethod(
        app, [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
}

QWidget* ownerOf(void* owner) { return owner ? widgetOf(owner) : QApplication::activeWindow(); }

QMessageBox::StandardButton standardButtonOf(int id)
{
    // Ids without a Qt counterpart map to NoButton, which idOf turns back into 0.
    switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

int idOf(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return 0;
    }
}

QMessageBox::Icon iconOf(UINT type)
{
    // Only the icon bits are compared; any other icon value gives no icon.
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Runs a dialog that its owner may destroy while it is open (the owner takes
// its children along), and answers whether it was accepted and still exists.
bool execDialog(const QPointer<QDialog>& dialog)
{
    bool accepted = dialog->exec() == QDialog::Accepted;
    // The pointer is read after exec returns. A deleted dialog makes it null, so an accepted
    // dialog whose owner vanished still counts as not accepted.
    return accepted && dialog;
}

std::string appendDefaultExtension(const QString& path, const std::string& extension)
{
    std::string ext = extension;
    while (!ext.empty() && ext.front() == '.') ext.erase(ext.begin());
    if (ext.empty() || !QFileInfo(path).suffix().isEmpty()) return path.toStdString();
    return path.toStdString() + "." + ext;
}

class QtUiServices : public UiServices {
public:
    int messageBox(void* owner, const std::string& text, const std::string& caption, UINT type) override
    {
        if (!haveWidgets()) return console_.messageBox(owner, text, caption, type);
        return onGuiThread([&] { return showBox(ownerOf(owner), text, caption, type); });
    }

    std::optional<std::string> browseForFolder(void* owner, const std::string& title,
                                               const std::string& startFolder) override
    {
        if (!haveWidgets()) return console_.browseForFolder(owner, title, startFolder);
        return onGuiThread([&]() -> std::optional<std::string> {
            QPointer<QFileDialog> dlg = new QFileDialog(ownerOf(owner), qs(title), qs(startFolder));
            dlg->setFileMode(QFileDialog::Directory);
            dlg->setOption(QFileDialog::ShowDirsOnly);
            std::optional<std::string> result;
            // An accepted dialog whose first selection is empty still answers nullopt.
            if (execDialog(dlg.data()) && !dlg->selectedFiles().isEmpty() && !dlg->selectedFiles().first().isEmpty())
                result = dlg->selectedFiles().first().toStdString();
            // Deleting through data() does nothing when the owner has already destroyed the
            // dialog, because the QPointer is then null.
            delete dlg.data();
            return result;
        });
    }

    std::optional<std::string> openFileName(void* owner, const FileDialogOptions& options) override
    {
        if (!haveWidgets()) return console_.openFileName(owner, options);
        return onGuiThread([&] { return fileDialog(ownerOf(owner), options, false); });
    }

    std::optional<std::string> saveFileName(void* owner, const FileDialogOptions& options) override
    {
        if (!haveWidgets()) return console_.saveFileName(owner, options);
        return onGuiThread([&] { return fileDialog(ownerOf(owner), options, true); });
    }

    std::optional<COLORREF> chooseColor(void* owner, COLORREF initial) override
    {
        if (!haveWidgets()) return console_.chooseColor(owner, initial);
        return onGuiThread([&]() -> std::optional<COLORREF> {
            QPointer<QColorDialog> dlg =
                new QColorDialog(QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)), ownerOf(owner));
            std::optional<COLORREF> result;
            if (execDialog(dlg.data())) {
                QColor c = dlg->selectedColor();
                if (c.isValid()) result = RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
            }
            delete dlg.data();
            return result;
        });
    }

    std::optional<FontChoice> chooseFont(void* owner, const FontChoice& initial) override
    {
        if (!haveWidgets()) return console_.chooseFont(owner, initial);
        return onGuiThread([&]() -> std::optional<FontChoice> {
            QFont font(qs(initial.face));
            // A non-positive size leaves QFont's default size. The returned pointSize can be -1
            // for a font sized in pixels.
            if (initial.pointSize > 0) font.setPointSize(initial.pointSize);
            font.setBold(initial.bold);
            font.setItalic(initial.italic);
            QPointer<QFontDialog> dlg = new QFontDialog(font, ownerOf(owner));
            std::optional<FontChoice> result;
            if (execDialog(dlg.data())) {
                QFont f = dlg->selectedFont();
                result = FontChoice{f.family().toStdString(), f.pointSize(), f.bold(), f.italic()};
            }
            delete dlg.data();
            return result;
        });
    }

    std::optional<std::string> askPassword(void* owner, const std::string& title, const std::string& prompt) override
    {
        if (!haveWidgets()) return console_.askPassword(owner, title, prompt);
        return onGuiThread([&]() -> std::optional<std::string> {
            QPointer<QInputDialog> dlg = new QInputDialog(ownerOf(owner));
            dlg->setWindowTitle(qs(title));
            dlg->setLabelText(qs(prompt));
            // Names in the prompt come from the project: never read them as markup.
            for (QLabel* label : dlg->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
            dlg->setTextEchoMode(QLineEdit::Password);
            // The hints ask input methods not to learn or predict the password.
            dlg->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
            std::optional<std::string> result;
            if (execDialog(dlg.data())) result = dlg->textValue().toStdString();
            delete dlg.data();
            return result;
        });
    }

    void* activeWindow() override
    {
        if (!haveWidgets()) return nullptr;
        return onGuiThread([] { return windowHandle(QApplication::activeWindow()); });
    }

private:
    static int showBox(QWidget* owner, const std::string& text, const std::string& caption, UINT type)
    {
        QPointer<QMessageBox> box = new QMessageBox(owner);
        box->setWindowTitle(qs(caption.empty() ? std::string("Error") : caption));
        // Box texts come from data and translations: never read them as markup.
        box->setTextFormat(Qt::PlainText);
        box->setText(qs(text));
        box->setIcon(iconOf(type));
        // Buttons are added in the order boxButtons gives. The default and escape buttons are
        // looked up by their standard button, so a role whose button is not in the box gets none.
        for (int id : boxButtons(type)) box->addButton(standardButtonOf(id));
        box->setDefaultButton(standardButtonOf(defaultButton(type)));
        box->setEscapeButton(box->button(standardButtonOf(cancelButton(type))));
        // The box is window-modal only when it has an owner and the application-modal mode bits.
        // The other modes, or no owner, block the whole application.
        bool ownerModal = owner && (type & MB_MODEMASK) == MB_APPLMODAL;
        box->setWindowModality(ownerModal ? Qt::WindowModal : Qt::ApplicationModal);
        if (type & (MB_TOPMOST | MB_SYSTEMMODAL)) box->setWindowFlag(Qt::WindowStaysOnTopHint);
        if (type & MB_SETFOREGROUND) {
            QMessageBox* b = box.data();
            // The box is not shown until exec starts, so raising it waits for the first pass of
            // its event loop. With b as the context object, the call is dropped if the box is gone
            // first.
            QTimer::singleShot(0, b, [b] {
                b->raise();
                b->activateWindow();
            });
        }
        box->exec();
        if (!box) return cancelButton(type);  // the owner went away with the box
        // A box closed without a button click answers 0 here and then the cancelling button.
        int answer = box->clickedButton() ? idOf(box->standardButton(box->clickedButton())) : 0;
        delete box.data();
        return answer ? answer : cancelButton(type);
    }

    static std::optional<std::string> fileDialog(QWidget* owner, const FileDialogOptions& options, bool save)
    {
        QPointer<QFileDialog> dlg = new QFileDialog(owner, qs(options.title), qs(options.folder));
        dlg->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Open accepts only an existing file; save accepts any name.
        dlg->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        QStringList filters;
        for (const FileFilter& f : parseFileFilter(options.filter)) filters << qs(nameFilterOf(f));
        // Each parsed filter becomes one Qt name filter; when none is parsed, the dialog's filters
        // are left as they are.
        if (!filters.isEmpty()) dlg->setNameFilters(filters);
        // An existing file is opened by the name it has; only a new name gets the extension.
        if (save && !options.defaultExtension.empty()) dlg->setDefaultSuffix(qs(options.defaultExtension));
        if (!options.fileName.empty()) dlg->selectFile(qs(options.fileName));
        std::optional<std::string> result;
        // Save results also pass through appendDefaultExtension, so a name without a suffix gets
        // the extension even if the dialog did not add it.
        if (execDialog(dlg.data()) && !dlg->selectedFiles().isEmpty() && !dlg->selectedFiles().first().isEmpty())
            result = save ? appendDefaultExtension(dlg->selectedFiles().first(), options.defaultExtension)
                          : dlg->selectedFiles().first().toStdString();
        delete dlg.data();
        return result;
    }

    // Answers every call made while no QApplication exists.
    ConsoleUi console_;
};

}  // namespace

UiServices* qtServices()
{
    // Constructed on the first call, with thread-safe initialization, and kept until the process
    // exits.
    static QtUiServices services;
    return &services;
}

void installQtServices() { install(qtServices()); }

}  // namespace zv::ui
