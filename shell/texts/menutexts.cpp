/*
 * Translates menu texts through CInterfaceTexts, always keyed by each action's English text.
 * englishText() stores an action's text in a property the first time it is called and returns that
 * stored text afterwards, so lookups still use the English after setText has replaced it.
 * translateMenuBar handles the captions. translateItems walks a popup recursively and passes each
 * submenu's English item text as the parent. translatePopupsOnShow makes every popup retranslate
 * each time it opens.
 */
#include "menutexts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "interfacetexts.h"

namespace zv::shell {

namespace {

constexpr const char* kEnglish = "zvEnglishText";
constexpr const char* kUntranslated = "zvUntranslated";

QString englishText(QAction* action)
{
    // Once the English is stored, the action's current, possibly translated, text is ignored.
    QVariant kept = action->property(kEnglish);
    if (kept.isValid()) return kept.toString();
    QString text = action->text();
    action->setProperty(kEnglish, text);
    return text;
}

void translateItems(QMenu* menu, CInterfaceTexts& texts, const QString& parent)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || action->property(kUntranslated).toBool()) continue;
        QString english = englishText(action);
        // A submenu is translated first, with its items keyed under this item's English text.
        if (QMenu* sub = action->menu()) translateItems(sub, texts, english);
        auto text = texts.menuItemText(english.toStdString(), parent.toStdString());
        // Without a translation the action keeps its present text, which may be from an earlier
        // language.
        if (!text) continue;
        QString translated = QString::fromStdString(*text);
        // A shortcut written after a tab stays when the translation has none.
        qsizetype tab = english.indexOf(u'\t');
        // For example, English "Save\tCtrl+S" with a translation "X" becomes "X\tCtrl+S".
        if (tab >= 0 && !translated.contains(u'\t')) translated += english.mid(tab);
        action->setText(translated);
    }
}

}  // namespace

void translateMenuBar(QMenuBar* bar, CInterfaceTexts& texts)
{
    if (!bar) return;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator()) continue;
        QString english = englishText(action);
        // Unlike popup items, a caption is always replaced by whatever menuBarCaption returns.
        action->setText(QString::fromStdString(texts.menuBarCaption(english.toStdString())));
    }
}

void translatePopup(QMenu* menu, CInterfaceTexts& texts)
{
    // An empty parent marks the top level of the popup.
    if (menu) translateItems(menu, texts, QString());
}

void translatePopupsOnShow(QMenuBar* bar, CInterfaceTexts& texts)
{
    if (!bar) return;
    for (QAction* action : bar->actions()) {
        QMenu* menu = action->menu();
        if (!menu) continue;
        // texts is captured by reference, so it must outlive every popup of bar.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &texts] { translatePopup(menu, texts); });
    }
}

void keepUntranslated(QAction* action)
{
    if (action) action->setProperty(kUntranslated, true);
}

}  // namespace zv::shell
