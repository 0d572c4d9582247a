#pragma once
// The design sheet: the page's HTML in an editable browser page. The page's own
// scripts never run; the sheet's script runs in an isolated world, keeps the
// editing state reported (so that QueryStatus answers at once) and carries
// out the editing commands. Reading the page's text back waits for the page.

#include <memory>
#include <optional>
#include <vector>

#include <QKeyEvent>

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "viewstatus.h"

namespace zv::views {

class DesignChannel;

class DesignSheet : public QWebEngineView {
    Q_OBJECT
    // Whether the page's script has reported, so that what is typed goes into the page at once: a test
    // of shown windows waits for it rather than for a while.
    Q_PROPERTY(bool ready READ isReady NOTIFY stateChanged)
    // Whether what is typed goes into the page at once: it is ready, the caret asked for is placed and the keys
    // typed while it loaded were given to it.
    Q_PROPERTY(bool takesKeys READ takesKeys NOTIFY stateChanged)

public:
    explicit DesignSheet(QWidget* parent = nullptr);
    ~DesignSheet() override;

    // Shows html with relative addresses resolved against base; the state is
    // not ready until the page reports.
    void load(const QString& html, const QUrl& base);
    bool isReady() const { return state_.ready; }
    bool takesKeys() const { return state_.ready && !placing_; }
    // The page's renderer ended: what was not read back is gone.
    bool isLost() const { return lost_; }
    // Increases with every load: objects handed out for one document refuse
    // to work on the next.
    int generation() const { return generation_; }
    const DesignState& state() const { return state_; }
    // Whether a caller waits in callAndWait for the page's answer: what runs meanwhile runs inside that caller's work.
    bool isWaiting() const { return waits_ > 0; }

    // Runs a function of the page script (zv.<call>) with literal arguments, without waiting.
    void call(const QString& function, const QVariantList& args = {});
    // The same, waiting for the result; none when the page did not answer.
    std::optional<QVariant> callAndWait(const QString& function, const QVariantList& args = {});

    // The serialised page and whether it was edited since the last take; none when unreadable.
    struct Taken {
        bool dirty = false;
        QString html;
    };
    std::optional<Taken> take();
    // The serialised page and the caret's offset in it (-1: no caret).
    struct Caret {
        QString text;
        int position = -1;
    };
    std::optional<Caret> caret();
    // Puts the caret at the start of the page's text unless the selection is in it already (keys
    // typed into a page without one go nowhere); a sheet still loading does it once it is ready, holding the keys
    // typed until the caret is there.
    void placeCaret();
    // Forgets the keys held for the page that is loading: they were typed for a page no longer shown.
    void dropHeldKeys() { heldKeys_.clear(); }
    // Whether keys typed for the page are held until it is ready and its caret placed: a read waits for them.
    bool holdsKeys() const { return !heldKeys_.empty() || placing_; }

protected:
    // Keys typed for the sheet while its page loads are held, and given to the page once it is ready and its
    // caret placed; a command typed behind a held key is held with it (its shortcut is not asked before).
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void stateChanged();
    void ready();
    void lost();

private:
    QString script() const;
    void onReady(int generation);
    void onState(const QVariantMap& state);
    void becameReady();
    void placeCaretThenKeys();
    // Gives the held keys to the page in their order; a command among them runs in its place as typed then (the
    // keys before it travel to the page ahead of it, and a read it makes waits until the page has seen them).
    void giveHeldKeys();
    void giveHeldKeysSoon();

    DesignChannel* channel_;
    DesignState state_;
    int generation_ = 0;
    bool lost_ = false;
    bool caretWanted_ = false;
    bool placing_ = false;  // the caret is being placed once ready; keys typed meanwhile are held
    bool giving_ = false;   // a held key is being given to the page now
    // Key presses the page was given since it loaded, each a keydown the page counts (keysSeen). Ended by load().
    int keysGiven_ = 0;
    // A key was given to the page since the last read; keys travel apart from a read: the next read waits until the
    // page has seen keysGiven_. Ended by that read or by load().
    bool keysToWaitFor_ = false;
    int waits_ = 0;        // callers waiting in callAndWait, one inside the other
    QString pendingHtml_;  // a page too large to load as data, put in once the placeholder is ready
    std::vector<std::unique_ptr<QKeyEvent>> heldKeys_;
};

}  // namespace zv::views
