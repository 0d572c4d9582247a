/*
 * Runs one upload in a progress dialog: openDialog loads the texts and checks the local folder,
 * then startWorker hands the password to the worker's parameters and runs UploadWorker on its own
 * QThread. The worker reports through DialogSink and asks for message boxes through boxes_; both
 * queue a call onto this dialog's thread, where handleRecord feeds ProgressModel and pushView
 * draws its view. Every exit (the button, Escape, the window's close box, the model's verdict or a
 * failed opening) goes through runCancelPath, which signals cancel, cancels pending boxes and
 * waits for the worker's finished signal before finishCancelPath may remove the local folder and
 * closes the dialog.
 */
#include "uploaddialog.h"

#include <chrono>

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "localtree.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/qtuiservices.h"
#include "profile.h"
#include "services.h"
#include "uploadworker.h"

namespace zv::uploader {

// Hands the worker's records to the dialog's thread; records that arrive once
// the dialog is gone are dropped with their queued call.
class DialogSink : public IProgressSink {
public:
    explicit DialogSink(UploadDialog* dialog) : dialog_(dialog) {}
    // The dialog pointer is the call's context object, so the record is moved into the queued call
    // and handled on the dialog's thread.
    void post(ProgressRecord record) override
    {
        UploadDialog* d = dialog_;
        QMetaObject::invokeMethod(
            d, [d, r = std::move(record)] { d->handleRecord(r); }, Qt::QueuedConnection);
    }

private:
    // Not owned: the dialog owns this sink through sink_.
    UploadDialog* dialog_;
};

namespace {

// Delay between the first chunk record and the refresh that draws it.
constexpr int kPushIntervalMs = 50;

int64_t steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QString q(const std::string& s) { return QString::fromStdString(s); }

QLabel* lineLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Long file names must not widen the dialog.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Plain text keeps a file name with markup-like characters from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// model_ starts with texts_ holding only English and is rebuilt in openDialog once translations
// are loaded.
UploadDialog::UploadDialog(UploadSettings settings, QWidget* parent)
    : QDialog(parent),
      settings_(std::move(settings)),
      model_(std::make_unique<ProgressModel>(texts_)),
      boxes_([this](uint64_t id, std::string text, std::string caption, UINT type) {
          // A box request from the worker is queued onto this thread; presentBox shows it there
          // and answers it by its id.
          QMetaObject::invokeMethod(
              this,
              [this, id, text = std::move(text), caption = std::move(caption), type] {
                  presentBox(id, text, caption, type);
              },
              Qt::QueuedConnection);
      }),
      sink_(std::make_unique<DialogSink>(this))
{
    setWindowTitle(QLatin1String(ProgressModel::kCaption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));

    fileLine_ = lineLabel(this, "fileLine");
    fileBar_ = new QProgressBar(this);
    fileBar_->setObjectName(QStringLiteral("fileBar"));
    fileBar_->setTextVisible(false);
    fileTimeLine_ = lineLabel(this, "fileTimeLine");
    totalCaption_ = new QLabel(QStringLiteral("Total"), this);
    totalBar_ = new QProgressBar(this);
    totalBar_->setObjectName(QStringLiteral("totalBar"));
    totalBar_->setTextVisible(false);
    totalTimeLine_ = lineLabel(this, "totalTimeLine");
    rateCaption_ = new QLabel(QStringLiteral("Transfer rate:"), this);
    rateLine_ = lineLabel(this, "rateLine");
    filesCaption_ = new QLabel(QStringLiteral("Files Processed:"), this);
    countLine_ = lineLabel(this, "countLine");
    closeBox_ = new QCheckBox(this);
    closeBox_->setObjectName(QStringLiteral("closeBox"));
    button_ = new QPushButton(QStringLiteral("Cancel"), this);
    button_->setObjectName(QStringLiteral("cancelButton"));
    // Enter does nothing in this dialog: no button is a default one.
    button_->setAutoDefault(false);
    button_->setDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileLine_);
    layout->addWidget(fileBar_);
    layout->addWidget(fileTimeLine_);
    layout->addSpacing(6);
    layout->addWidget(totalCaption_);
    layout->addWidget(totalBar_);
    layout->addWidget(totalTimeLine_);
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(rateCaption_);
    rateRow->addWidget(rateLine_, 1);
    layout->addLayout(rateRow);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(filesCaption_);
    countRow->addWidget(countLine_, 1);
    layout->addLayout(countRow);
    layout->addSpacing(6);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(closeBox_, 1);
    bottom->addWidget(button_);
    layout->addLayout(bottom);
    setMinimumWidth(400);

    // Single-shot: the first chunk record starts it and pushView stops it, so at most one refresh
    // is pending.
    pushTimer_ = new QTimer(this);
    pushTimer_->setSingleShot(true);
    pushTimer_->setInterval(kPushIntervalMs);
    connect(pushTimer_, &QTimer::timeout, this, &UploadDialog::pushView);

    connect(button_, &QPushButton::clicked, this, &UploadDialog::runCancelPath);
    // clicked fires only for user clicks, so setChecked in openDialog does not write the setting
    // back.
    connect(closeBox_, &QCheckBox::clicked, this, [this](bool checked) { writeCloseFlag(checked); });
}

UploadDialog::~UploadDialog()
{
    // Cancel is signalled and pending boxes are cancelled before waiting, since while wait blocks
    // this thread no queued presentBox can run to answer a box the worker might be waiting on.
    if (thread_) {
        cancel_.set();
        boxes_.cancelAll();
        thread_->wait();
        delete thread_;
    }
    // Wipes whatever password bytes are still held; after startWorker the string is already empty.
    explicit_bzero(settings_.password.data(), settings_.password.size());
}

bool UploadDialog::workerRunning() const { return thread_ && thread_->isRunning(); }

void UploadDialog::failOpening(const std::string& text)
{
    ::MessageBox(zv::ui::windowHandle(this), text, ProgressModel::kCaption, MB_OK | MB_ICONSTOP);
    // No worker has been started yet, so the cancel path finishes at once and the dialog ends.
    runCancelPath();
}

bool UploadDialog::openDialog()
{
    if (loadTranslations(texts_) == ServicesState::Failed) {
        failOpening("Error occurred while getting the IZVTranslations interface");
        return false;
    }
    // Rebuilt so the model uses the translations loaded just above.
    model_ = std::make_unique<ProgressModel>(texts_);
    closeBox_->setChecked(readCloseFlag());
    button_->setText(q(texts_.text("FTP_Cancel")));
    totalCaption_->setText(q(texts_.text("FTP_Total")));
    rateCaption_->setText(q(texts_.text("FTP_TransferRate")));
    filesCaption_->setText(q(texts_.text("FTP_StFilesProcessed")));
    closeBox_->setText(q(texts_.text("FTP_CloseDialog")));
    // Draws the model's initial view before the worker can report anything.
    pushView();

    // Without an existing local folder there is nothing to send, and nothing may be removed.
    if (!isExistingFolder(settings_.localFolder)) {
        // Cleared before failOpening, whose cancel path would otherwise remove the local folder
        // when removeLocalFolder is set.
        removalAllowed_ = false;
        failOpening(texts_.format("FTP_LocalFolderMissing", {settings_.localFolder}));
        return false;
    }
    startWorker();
    return true;
}

void UploadDialog::startWorker()
{
    WorkerParams params;
    params.server.host = settings_.host;
    params.server.port = settings_.port;
    params.server.user = settings_.user;
    params.server.password = settings_.password;
    params.server.passive = settings_.passive;
    params.remoteFolder = settings_.remoteFolder;
    params.localFolder = settings_.localFolder;
    // Once copied into the parameters, the password is wiped from the settings, so only the
    // worker's copy remains for the run.
    explicit_bzero(settings_.password.data(), settings_.password.size());
    settings_.password.clear();

    cancel_.reset();
    worker_ = std::make_unique<UploadWorker>(std::move(params), *sink_, boxes_, cancel_, texts_);
    UploadWorker* worker = worker_.get();
    // worker_ keeps ownership of the worker; the thread only calls run, and finished is delivered
    // to onWorkerFinished on this thread.
    thread_ = QThread::create([worker] { worker->run(); });
    connect(thread_, &QThread::finished, this, &UploadDialog::onWorkerFinished);
    thread_->start(QThread::LowestPriority);
}

void UploadDialog::handleRecord(const ProgressRecord& record)
{
    // After finishCancelPath, records still queued change nothing.
    if (ended_) return;
    // The model takes the record, a steady-clock time in milliseconds and the Close box state, and
    // answers whether the dialog should now run the cancel path.
    auto action = model_->apply(record, steadyMilliseconds(), closeBox_->isChecked());
    // A chunk comes every 8 KB: its texts are drawn with the next refresh; every other record at once.
    if (record.kind == kChunkSent) {
        if (!pushTimer_->isActive()) pushTimer_->start();
    } else {
        pushView();
    }
    // Runs after drawing, so the latest view is on screen when the dialog starts to close.
    if (action == ProgressModel::Action::RunCancelPath) runCancelPath();
}

void UploadDialog::pushView()
{
    // Stopping the timer lets this draw cover a chunk refresh that was still pending.
    pushTimer_->stop();
    const ProgressView& v = model_->view();
    QFontMetrics fm(fileLine_->font());
    // Long names are shortened in the middle to the label's current width, at least 100 pixels, so
    // both ends of the path stay visible.
    fileLine_->setText(fm.elidedText(q(v.fileLine), Qt::ElideMiddle, std::max(fileLine_->width(), 100)));
    fileTimeLine_->setText(q(v.fileTimeLine));
    totalTimeLine_->setText(q(v.totalTimeLine));
    rateLine_->setText(q(v.rateLine));
    countLine_->setText(q(v.countLine));
    fileBar_->setRange(0, v.fileBar.maximum);
    fileBar_->setValue(v.fileBar.value);
    totalBar_->setRange(0, v.totalBar.maximum);
    totalBar_->setValue(v.totalBar.value);
    setWindowTitle(q(v.title));
    button_->setText(q(v.buttonText));
}

void UploadDialog::presentBox(uint64_t id, const std::string& text, const std::string& caption, UINT type)
{
    // A box cancelled after its request was queued is never shown.
    if (!boxes_.isPending(id)) return;
    boxes_.answer(id, ::MessageBox(zv::ui::windowHandle(this), text, caption, type));
}

void UploadDialog::runCancelPath()
{
    // The cancel path runs once, however many exits trigger it.
    if (cancelling_) return;
    cancelling_ = true;
    cancel_.set();
    boxes_.cancelAll();
    button_->setEnabled(false);
    // The worker is waited for through its finished signal, never by blocking this thread.
    if (workerRunning()) return;
    // With no running worker, whether never started or already finished, the dialog ends at once.
    finishCancelPath();
}

void UploadDialog::onWorkerFinished()
{
    // A worker that ends with no cancel in progress leaves the dialog open.
    if (cancelling_) finishCancelPath();
}

void UploadDialog::finishCancelPath()
{
    if (ended_) return;
    // Makes a second call a no-op and lets closeEvent accept the window's close from here on.
    ended_ = true;
    if (settings_.removeLocalFolder && removalAllowed_) {
        // A folder holding a project file is kept and reported rather than removed.
        if (removeVerdict(settings_.localFolder) == RemoveVerdict::ProjectFolder)
            ::MessageBox(
                zv::ui::windowHandle(this),
                texts_.format("FTP_KeptProjectFolder", {settings_.localFolder, projectFileIn(settings_.localFolder)}),
                ProgressModel::kCaption, MB_OK | MB_ICONINFORMATION);
        else
            removeLocalTree(settings_.localFolder);
    }
    QDialog::done(QDialog::Rejected);
}

// Escape lands here and takes the cancel path instead of closing the dialog directly.
void UploadDialog::reject() { runCancelPath(); }

void UploadDialog::closeEvent(QCloseEvent* event)
{
    if (ended_) {
        event->accept();
        return;
    }
    // The window stays open until the cancel path ends it; a close after that is accepted.
    event->ignore();
    runCancelPath();
}

}  // namespace zv::uploader
