#pragma once
// The texts Qt's own widgets and the page view show, in the interface language: the buttons
// of message boxes and of Qt's dialogs (Yes, No, Cancel, ...) and the page view's captions and
// notes, looked up by key in the engine's translation service. A text without a translation
// stays as Qt or the page view wrote it (English).

#include "platform/ui/qttexts.h"

namespace zv::shell {

class QtTexts : public zv::ui::QtTexts {
public:
    explicit QtTexts(Lookup lookup, QObject* parent = nullptr);
};

}  // namespace zv::shell
