#pragma once
// The code of a page that a sheet (the Code sheet, the web host's Code window) holds and has not written:
// the engine's page keeps it, with the code file's version it was typed over, and the sheets speak of it
// through IZVPage with these kinds.

#include <cstdint>

// IZVPage::get_Content / put_Content kind beyond 0 (the page's HTML) and 1 (its code file's text). put: the
// sheet's text after an edit (the page counts as changed, and every save of it writes this text, asking first
// when another program changed the code file since the sheet read it); get: that text, S_FALSE when none.
constexpr int32_t zvContentHeldCode = 2;

// IZVPage::Update kind beyond those of ZVPageUpdate: the user let the code a sheet holds go, and the page no
// longer counts it as a change.
constexpr int32_t zvUpdateDropCode = 7;
// IZVPage::Update kind: the user answered No for the code a sheet holds while the program's or the project's
// close is not decided yet. The page neither writes it nor counts it as a change; it goes when the project
// closes, and a close cancelled afterwards (or the sheet's next edit) keeps it as a change again.
constexpr int32_t zvUpdateDeclineCode = 8;
