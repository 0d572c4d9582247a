#pragma once
// The progress dialog: shows what the worker reports, runs the cancel path and
// ends when the upload is over. What it shows is computed by ProgressModel; the
// widget only draws it and forwards the user's clicks.

#include <memory>

#include <QDialog>

#include "cancelevent.h"
#include "dialogboxes.h"
#include "progressmodel.h"
#include "uploadsettings.h"
#include "uploadtexts.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;

namespace zv::uploader {

class UploadWorker;
class DialogSink;

class UploadDialog : public QDialog {
    Q_OBJECT

public:
    explicit UploadDialog(UploadSettings settings, QWidget* parent = nullptr);
    ~UploadDialog() override;

    // The dialog's opening: texts, the Close setting, then the worker. False
    // when the opening failed; the cancel path has then run already.
    bool openDialog();

    const ProgressModel& model() const { return *model_; }
    const UploadTexts& texts() const { return texts_; }
    bool uploadFinished() const { return model_->finished(); }
    bool workerRunning() const;

    // The controls, for tests that click and read them.
    QLabel* fileLine() const { return fileLine_; }
    QLabel* fileTimeLine() const { return fileTimeLine_; }
    QLabel* totalTimeLine() const { return totalTimeLine_; }
    QLabel* rateLine() const { return rateLine_; }
    QLabel* countLine() const { return countLine_; }
    QProgressBar* fileBar() const { return fileBar_; }
    QProgressBar* totalBar() const { return totalBar_; }
    QCheckBox* closeCheckBox() const { return closeBox_; }
    QPushButton* cancelButton() const { return button_; }

public slots:
    // Cancel button, Escape, the close box, an aborted upload, or the end of the
    // worker with the Close box checked.
    void runCancelPath();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class DialogSink;
    void handleRecord(const ProgressRecord& record);
    void presentBox(uint64_t id, const std::string& text, const std::string& caption, UINT type);
    void startWorker();
    void onWorkerFinished();
    void finishCancelPath();
    void pushView();
    void failOpening(const std::string& text);

    UploadSettings settings_;
    UploadTexts texts_;
    std::unique_ptr<ProgressModel> model_;
    CancelEvent cancel_;
    DialogBoxes boxes_;
    std::unique_ptr<DialogSink> sink_;
    std::unique_ptr<UploadWorker> worker_;
    QThread* thread_ = nullptr;
    QTimer* pushTimer_ = nullptr;  // chunk records are drawn a few times a second, not thousands
    bool removalAllowed_ = true;
    bool cancelling_ = false;
    bool ended_ = false;

    QLabel* fileLine_ = nullptr;
    QProgressBar* fileBar_ = nullptr;
    QLabel* fileTimeLine_ = nullptr;
    QLabel* totalCaption_ = nullptr;
    QProgressBar* totalBar_ = nullptr;
    QLabel* totalTimeLine_ = nullptr;
    QLabel* rateCaption_ = nullptr;
    QLabel* rateLine_ = nullptr;
    QLabel* filesCaption_ = nullptr;
    QLabel* countLine_ = nullptr;
    QCheckBox* closeBox_ = nullptr;
    QPushButton* button_ = nullptr;
};

}  // namespace zv::uploader
