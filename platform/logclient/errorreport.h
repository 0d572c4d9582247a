#pragma once
// How a failed engine call is reported, the one way the explorer, the toolbox
// and the shell do it: the engine's text of its last error first, else the
// error's own text, in an error box; with neither, the caller's code goes to
// the log.
//
//   zv::reportEngineError(app_.get(), zv::threadErrorText, [code] { trace(code); });

#include <functional>

#include "platform/com/bstr.h"
#include "platform/com/types.h"

namespace zv {

// The description of the thread's error info, which it takes; empty without one.
Bstr threadErrorText();

// Shows text in an error box, or calls trace when text is empty.
void showErrorOrTrace(const Bstr& text, const std::function<void()>& trace);

// app is the engine's application (anything with get_LastError); null skips it,
// as does a get_LastError that fails. errorText is asked only when the engine
// has no text.
template <class App>
void reportEngineError(App* app, const std::function<Bstr()>& errorText, const std::function<void()>& trace)
{
    Bstr text;
    if (app) {
        Bstr last;
        if (SUCCEEDED(app->get_LastError(&last))) text = last;
    }
    if (text.isEmpty() && errorText) text = errorText();
    showErrorOrTrace(text, trace);
}

}  // namespace zv
