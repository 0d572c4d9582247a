// The texts of a dialog page: each key's translation from the translation
// service the dialog runtime hands the page (window.external.customObject),
// else the page's own English text. zvDialogTexts(english) answers
// { text(key, fallback), format(text, args...), reason(error) }.
function zvDialogTexts(english) {
    'use strict';
    var service = null;
    try { service = window.external.customObject; } catch (e) { service = null; }
    return {
        text: function (key, fallback) {
            var t;
            try { if (service) t = service.resourceString(key); } catch (e) { t = undefined; }
            if (typeof t === 'string' && t !== '' && t.toLowerCase() !== key.toLowerCase()) return t;
            return fallback !== undefined ? fallback : english[key];
        },
        format: function (s) {
            var args = Array.prototype.slice.call(arguments, 1), i = 0;
            return s.replace(/%s/g, function () { return String(args[i++]); });
        },
        // The description of a failed call (the engine's or the driver's text).
        reason: function (e) { return (e && (e.description || e.message)) || String(e); }
    };
}
