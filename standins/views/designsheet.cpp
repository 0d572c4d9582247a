#include "designsheet.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "designchannel.h"
#include "platform/ui/stalekeys.h"
#include "webprofile.h"
#include "webwait.h"

namespace zv::views {

namespace {

constexpr const char* kScriptName = "zvdesign";
// Pages are handed to the browser as data addresses, which stop at 2 MB; larger ones take another way.
constexpr qsizetype kLargestDataPage = 1400 * 1024;

QString resourceText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// The design sheet's page: the document goes nowhere but where the sheet loads it.
class DesignPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    void expectLoad() { expected_ = true; }
    void loadDone() { expected_ = false; }

protected:
    bool acceptNavigationRequest(const QUrl&, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame) return true;
        bool ok = expected_;
        expected_ = false;
        return ok;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    bool expected_ = false;
};

}  // namespace

static QString callText(const QString& function, const QVariantList& args);

DesignSheet::DesignSheet(QWidget* parent) : QWebEngineView(parent), channel_(new DesignChannel(this))
{
    setObjectName(QStringLiteral("designSheet"));
    auto* p = new DesignPage(viewProfile(), this);
    QWebEngineSettings* s = p->settings();
    // The page's own scripts never run while it is designed; the sheet's script lives in its own world.
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // The sheet's own cut, copy and paste are page commands.
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, true);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    auto* channel = new QWebChannel(p);
    channel->registerObject(QStringLiteral("design"), channel_);
    p->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    setPage(p);

    connect(channel_, &DesignChannel::documentReady, this, &DesignSheet::onReady);
    connect(channel_, &DesignChannel::stateReported, this, &DesignSheet::onState);
    connect(p, &QWebEnginePage::loadFinished, this, [p] { static_cast<DesignPage*>(p)->loadDone(); });
    qApp->installEventFilter(this);
    connect(p, &QWebEnginePage::renderProcessTerminated, this, [this] {
        heldKeys_.clear();
        placing_ = false;
        lost_ = true;
        state_ = DesignState{};
        emit stateChanged();
        emit lost();
    });

    // Only the editing actions: the browser's own menu would offer reloading and navigating.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        for (QWebEnginePage::WebAction a : {QWebEnginePage::Undo, QWebEnginePage::Redo, QWebEnginePage::Cut,
                                            QWebEnginePage::Copy, QWebEnginePage::Paste, QWebEnginePage::SelectAll})
            menu.addAction(pageAction(a));
        menu.exec(mapToGlobal(at));
    });
}

DesignSheet::~DesignSheet() = default;

QString DesignSheet::script() const
{
    static const QString channelScript = resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    static const QString sheetScript = resourceText(QStringLiteral(":/zvviews/designsheet.js"));
    return channelScript + QStringLiteral("\nconst ZV_GENERATION = %1;\n").arg(generation_) + sheetScript;
}

void DesignSheet::load(const QString& html, const QUrl& base)
{
    ++generation_;
    lost_ = false;
    placing_ = false;
    keysGiven_ = 0;
    keysToWaitFor_ = false;
    state_ = DesignState{};
    emit stateChanged();

    QWebEngineScriptCollection& scripts = page()->scripts();
    for (const QWebEngineScript& old : scripts.find(QLatin1String(kScriptName))) scripts.remove(old);
    QWebEngineScript s;
    s.setName(QLatin1String(kScriptName));
    s.setWorldId(QWebEngineScript::ApplicationWorld);
    s.setInjectionPoint(QWebEngineScript::DocumentReady);
    s.setRunsOnSubFrames(false);
    s.setSourceCode(script());
    scripts.insert(s);

    static_cast<DesignPage*>(page())->expectLoad();
    if (html.toUtf8().size() > kLargestDataPage) {
        pendingHtml_ = html;
        page()->setHtml(QStringLiteral("<!DOCTYPE html><html><head></head><body></body></html>"), base);
    } else {
        pendingHtml_.clear();
        page()->setHtml(html, base);
    }
}

void DesignSheet::onReady(int generation)
{
    if (generation != generation_) return;
    if (pendingHtml_.isEmpty()) {
        becameReady();
        return;
    }
    QString html = std::exchange(pendingHtml_, QString());
    page()->runJavaScript(QStringLiteral("zv.replaceDocument(%1)").arg(scriptLiteral(html)),
                          QWebEngineScript::ApplicationWorld, [this, generation](const QVariant&) {
                              if (generation == generation_) becameReady();
                          });
}

void DesignSheet::becameReady()
{
    state_.ready = true;
    // Keys typed from now on wait for the caret too, also those a reaction to ready lets through.
    const bool place = std::exchange(caretWanted_, false) || !heldKeys_.empty();
    placing_ = place;
    const int generation = generation_;
    emit stateChanged();
    emit ready();
    if (place && generation == generation_) placeCaretThenKeys();
}

void DesignSheet::placeCaretThenKeys()
{
    // The keys held for the page, and those typed until the caret is there (held too), go to it once the caret
    // is placed, in the order they were typed.
    placing_ = true;
    const int generation = generation_;
    page()->runJavaScript(callText(QStringLiteral("placeCaret"), {}), QWebEngineScript::ApplicationWorld,
                          [this, generation](const QVariant&) {
                              if (generation == generation_ && !lost_) giveHeldKeysSoon();
                          });
}

namespace {
// Keys with Ctrl, Alt or Meta are commands (undo, bold, save), which the frame's shortcuts take.
bool isCommand(const QKeyEvent& key)
{
    return key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}
}  // namespace

void DesignSheet::giveHeldKeys()
{
    QWidget* target = focusProxy() ? focusProxy() : this;
    const int generation = generation_;
    while (!heldKeys_.empty()) {
        std::unique_ptr<QKeyEvent> key = std::move(heldKeys_.front());
        heldKeys_.erase(heldKeys_.begin());
        if (!isCommand(*key)) {
            const QScopedValueRollback giving(giving_, true);
            QCoreApplication::sendEvent(target, key.get());
            continue;
        }
        // As typed now: the shortcuts are asked first. A read the command makes (a save) does not wait for the
        // keys held behind it.
        {
            const QScopedValueRollback giving(giving_, true);
            if (QWindow* window = target->window()->windowHandle()) zv::ui::passOnKey(window, *key);
        }
        if (generation != generation_ || lost_) return;
    }
    placing_ = false;
    emit stateChanged();
}

void DesignSheet::giveHeldKeysSoon()
{
    // Not from inside the page's answer: a command may wait for another answer of the page (a save reads it),
    // which does not come while the program is still inside one.
    const int generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == generation_ && !lost_) giveHeldKeys();
        },
        Qt::QueuedConnection);
}

bool DesignSheet::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) && !takesKeys() &&
        !giving_ && generation_ > 0 && !lost_ && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // A command waits behind the keys held before it, its shortcut too; with none held it runs at once.
        const bool command = isCommand(*static_cast<QKeyEvent*>(event));
        if ((w == this || isAncestorOf(w)) && (!command || !heldKeys_.empty())) {
            if (type == QEvent::ShortcutOverride) {
                // Held: no shortcut takes it now (a letter's override is no shortcut's).
                if (command) event->accept();
                return command;
            }
            heldKeys_.emplace_back(static_cast<QKeyEvent*>(event->clone()));
            return true;
        }
    }
    // Every key press the page's widget gets is counted: a key travels to the page apart from a read sent after it
    // (the display's own keys as much as those the program gives it, held or passed on after a box), and may reach
    // the page later, so the read waits for the page to have them all.
    if (type == QEvent::KeyPress && (takesKeys() || giving_) && !lost_ &&
        watched == (focusProxy() ? focusProxy() : this)) {
        ++keysGiven_;
        keysToWaitFor_ = true;
    }
    return QWebEngineView::eventFilter(watched, event);
}

void DesignSheet::onState(const QVariantMap& m)
{
    if (m.value(QStringLiteral("generation")).toInt() != generation_ || lost_) return;
    DesignState s;
    s.ready = state_.ready;
    auto flag = [&m](const char* name) { return m.value(QLatin1String(name)).toBool(); };
    auto text = [&m](const char* name) { return m.value(QLatin1String(name)).toString().toStdString(); };
    s.hasSelection = flag("hasSelection");
    s.bold = flag("bold");
    s.italic = flag("italic");
    s.underline = flag("underline");
    s.orderedList = flag("orderedList");
    s.unorderedList = flag("unorderedList");
    s.justifyLeft = flag("justifyLeft");
    s.justifyCenter = flag("justifyCenter");
    s.justifyRight = flag("justifyRight");
    s.canUndo = flag("canUndo");
    s.canRedo = flag("canRedo");
    s.inCell = flag("inCell");
    s.canMerge = flag("canMerge");
    s.inLink = flag("inLink");
    s.hasElement = flag("hasElement");
    s.absolute = flag("absolute");
    s.locked = flag("locked");
    s.fontName = text("fontName");
    s.fontSize = m.value(QStringLiteral("fontSize")).toInt();
    s.foreColor = text("foreColor");
    s.backColor = text("backColor");
    s.block = text("block");
    s.selectionSerial = m.value(QStringLiteral("selection")).toInt();
    s.edited = flag("dirty");
    state_ = s;
    emit stateChanged();
}

void DesignSheet::placeCaret()
{
    if (state_.ready)
        call(QStringLiteral("placeCaret"));
    else
        caretWanted_ = true;
}

static QString callText(const QString& function, const QVariantList& args)
{
    QStringList literals;
    for (const QVariant& a : args) literals << scriptLiteral(a);
    return QStringLiteral("(window.zv ? zv.%1(%2) : null)").arg(function, literals.join(QLatin1Char(',')));
}

void DesignSheet::call(const QString& function, const QVariantList& args)
{
    if (!state_.ready) return;
    page()->runJavaScript(callText(function, args), QWebEngineScript::ApplicationWorld);
}

std::optional<QVariant> DesignSheet::callAndWait(const QString& function, const QVariantList& args)
{
    if (!state_.ready && !holdsKeys()) return std::nullopt;
    const QScopedValueRollback waiting(waits_, waits_ + 1);
    int generation = generation_;
    if (holdsKeys() && !giving_) {
        // What is read (the page's text for a save or another sheet) has the keys typed before it: the keys
        // held while the page loads and until the caret is there go into the page first, whatever the phase.
        QEventLoop loop;
        connect(this, &DesignSheet::stateChanged, &loop, [this, &loop] {
            if (!holdsKeys() || lost_) loop.quit();
        });
        QTimer::singleShot(kScriptWaitMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (generation != generation_ || !state_.ready) return std::nullopt;
    }
    // Keys given to the page travel apart from the read: the read waits until the page has had them.
    for (QDeadlineTimer deadline(kScriptWaitMs); keysToWaitFor_;) {
        auto seen = runScriptAndWait(page(), callText(QStringLiteral("keysSeen"), {}), int(deadline.remainingTime()));
        if (generation != generation_) return std::nullopt;
        if (!seen || seen->toInt() >= keysGiven_) break;
        // A key the page never counted (none seen in time) waits no later read.
        if (deadline.hasExpired()) {
            keysGiven_ = seen->toInt();
            break;
        }
    }
    keysToWaitFor_ = false;
    auto result = runScriptAndWait(page(), callText(function, args));
    // A load that started meanwhile makes the answer belong to another document.
    if (generation != generation_) return std::nullopt;
    return result;
}

std::optional<DesignSheet::Taken> DesignSheet::take()
{
    auto v = callAndWait(QStringLiteral("take"));
    if (!v || !v->canConvert<QVariantMap>()) return std::nullopt;
    QVariantMap m = v->toMap();
    return Taken{m.value(QStringLiteral("dirty")).toBool(), m.value(QStringLiteral("html")).toString()};
}

std::optional<DesignSheet::Caret> DesignSheet::caret()
{
    auto v = callAndWait(QStringLiteral("caret"));
    if (!v || !v->canConvert<QVariantMap>()) return std::nullopt;
    QVariantMap m = v->toMap();
    return Caret{m.value(QStringLiteral("text")).toString(), m.value(QStringLiteral("position")).toInt()};
}

}  // namespace zv::views
