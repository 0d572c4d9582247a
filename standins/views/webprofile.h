#pragma once
// The browser profile of the design and browse sheets: private to them (off the
// record, no scripts of anyone else's installed in it), one per process.

class QWebEngineProfile;

namespace zv::views {

QWebEngineProfile* viewProfile();

}  // namespace zv::views
