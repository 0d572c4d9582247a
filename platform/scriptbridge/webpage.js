// The page side of the web transport. Runs at document creation in the main
// world of every document of a WebScriptPage, called with the page's token and
// the bridge shim (a function of the global object and a send function).
//
// It first says hello; a document outside the trusted folder is told no and
// gets nothing. A trusted one gets the shim (ActiveXObject, Enumerator),
// window.external, and its OBJECT elements with a classid turned into native
// controls laid over the elements, whose events call the page's handlers.
//
// Every call is a prompt() answered synchronously by the native side. A call
// that must run a modal loop of its own there (a nested dialog) is answered
// with a ticket instead, and the reply is fetched with a synchronous request
// for zvbridge://call/<ticket>, which leaves the browser free meanwhile.
(function (token, makeShim) {
    'use strict';

    var win = window;
    var doc = document;
    var nativePrompt = win.prompt;
    var Xhr = win.XMLHttpRequest;
    var parse = JSON.parse;
    var stringify = JSON.stringify;
    var E_UNEXPECTED = -2147418113;

    function fail(description) {
        var e = new Error(description);
        e.number = E_UNEXPECTED;
        e.description = description;
        return e;
    }

    function ask(message, text) {
        var reply = nativePrompt.call(win, message, text);
        if (typeof reply !== 'string') throw fail('The page is no longer connected');
        return reply;
    }

    function waitForReply(ticket) {
        var x = new Xhr();
        x.open('GET', 'zvbridge://call/' + ticket, false);
        x.send();
        return x.responseText;
    }

    // Calls into this script that the native side made while it answered:
    // they run now, in order. A reply marked "tail" takes the last one's outcome.
    function runQueued(wrapped) {
        var outcome = null;
        for (var i = 0; i < wrapped.then.length; i++) outcome = parse(shim.receive(wrapped.then[i]));
        var reply = wrapped.reply;
        if (outcome && !outcome.ok && reply.charCodeAt(0) !== 1 && parse(reply).tail === true)
            return stringify(outcome);
        return reply;
    }

    function send(text) {
        var reply = ask(token, text);
        for (;;) {
            if (reply.charCodeAt(0) === 1) reply = waitForReply(reply.substring(1));
            else if (reply.charCodeAt(0) === 2) reply = runQueued(parse(reply.substring(1)));
            else return reply;
        }
    }

    function op(name, data) {
        return parse(ask(token + '/' + name, stringify(data)));
    }

    var hello = op('hello', { url: String(location.href) });
    if (!hello || hello.ok !== true) return;

    var shim = makeShim(win, send);
    Object.defineProperty(win, 'external', {
        value: shim.wrap(stringify(hello.external)), writable: false, enumerable: false, configurable: false
    });

    // ---------------------------------------------------------------- controls

    var records = new Map();  // element -> record (null: could not be created)
    var byId = new Map();     // native id -> record
    var NO_RECT = [0, 0, 0, 0];

    function clsidOf(el) {
        var m = /^\s*clsid:\s*\{?([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})\}?\s*$/i
            .exec(el.getAttribute('classid') || '');
        return m ? '{' + m[1].toUpperCase() + '}' : null;
    }

    function rectOf(el) {
        if (!el.isConnected) return NO_RECT;
        var style = win.getComputedStyle(el);
        if (style.display === 'none' || style.visibility === 'hidden') return NO_RECT;
        var r = el.getBoundingClientRect();
        return [r.left, r.top, r.width, r.height];
    }

    function sameRect(a, b) {
        return a[0] === b[0] && a[1] === b[1] && a[2] === b[2] && a[3] === b[3];
    }

    function lower(s) { return String(s).toLowerCase(); }

    // The script face of a control: its native members first, then the element's.
    function faceOf(rec) {
        var el = rec.el;
        var native = rec.native;
        var known = new Map();
        function nativeHas(key) {
            if (!native) return false;
            var v = known.get(key);
            if (v === undefined) {
                v = key in native;
                known.set(key, v);
            }
            return v;
        }
        var extra = {
            attachEvent: function (name, fn) {
                if (typeof fn !== 'function') return false;
                var key = lower(name).replace(/^on(?=.)/, '');
                var list = rec.attached.get(key);
                if (!list) rec.attached.set(key, list = []);
                if (list.indexOf(fn) < 0) list.push(fn);
                return true;
            },
            detachEvent: function (name, fn) {
                var list = rec.attached.get(lower(name).replace(/^on(?=.)/, ''));
                var at = list ? list.indexOf(fn) : -1;
                if (at >= 0) list.splice(at, 1);
            }
        };
        return new Proxy(el, {
            get: function (target, key) {
                if (typeof key === 'symbol') {
                    // The bridge marks its objects with a symbol: hand it the control.
                    var h = native ? native[key] : undefined;
                    if (typeof h === 'number') return h;
                    return Reflect.get(el, key);
                }
                if (key === 'attachEvent' || key === 'detachEvent') return extra[key];
                if (nativeHas(key)) return native[key];
                var v = el[key];
                return typeof v === 'function' ? v.bind(el) : v;
            },
            set: function (target, key, value) {
                if (typeof key !== 'symbol' && nativeHas(key)) native[key] = value;
                else el[key] = value;
                return true;
            },
            has: function (target, key) {
                return (typeof key !== 'symbol' && nativeHas(key)) || key in el;
            }
        });
    }

    function publish(rec) {
        var id = rec.el.id;
        if (!id) return;
        Object.defineProperty(win, id, { value: rec.face, writable: true, enumerable: false, configurable: true });
    }

    function applyParams(rec) {
        if (!rec.native) return;
        var params = rec.el.querySelectorAll(':scope > param[name]');
        for (var i = 0; i < params.length; ++i) {
            var name = params[i].getAttribute('name');
            try {
                if (name in rec.native) rec.native[name] = params[i].getAttribute('value');
            } catch (e) {
                report(e);
            }
        }
    }

    function mapObject(el) {
        if (records.has(el) || !el.isConnected) return;
        var clsid = clsidOf(el);
        if (!clsid) return;
        var rect = rectOf(el);
        var r = op('control', { clsid: clsid, id: String(el.id || ''), rect: rect });
        if (!r.ok) {
            records.set(el, null);
            report(fail(r.description || 'The control cannot be created'));
            return;
        }
        var rec = { id: r.id, el: el, native: r.v !== undefined ? shim.wrap(stringify(r.v)) : null, rect: rect,
                    attached: new Map() };
        rec.face = faceOf(rec);
        records.set(el, rec);
        byId.set(r.id, rec);
        publish(rec);
        applyParams(rec);
    }

    function mapAll(root) {
        if (!root || root.nodeType !== 1) return;
        if (root.matches('object[classid]')) mapObject(root);
        var list = root.querySelectorAll('object[classid]');
        for (var i = 0; i < list.length; ++i) mapObject(list[i]);
    }

    new MutationObserver(function (changes) {
        for (var i = 0; i < changes.length; ++i) {
            var added = changes[i].addedNodes;
            for (var k = 0; k < added.length; ++k) mapAll(added[k]);
        }
        syncRects();
    }).observe(doc, { childList: true, subtree: true });

    // Controls written into the page by script are there for the next statement,
    // before the observer hears of them.
    var innerHTML = Object.getOwnPropertyDescriptor(Element.prototype, 'innerHTML');
    Object.defineProperty(Element.prototype, 'innerHTML', {
        get: innerHTML.get,
        set: function (value) { innerHTML.set.call(this, value); mapAll(this); },
        enumerable: innerHTML.enumerable, configurable: true
    });
    var insertAdjacentHTML = Element.prototype.insertAdjacentHTML;
    Element.prototype.insertAdjacentHTML = function (where, html) {
        insertAdjacentHTML.call(this, where, html);
        mapAll(this.parentElement || this);
    };
    ['appendChild', 'insertBefore', 'replaceChild'].forEach(function (name) {
        var original = Node.prototype[name];
        Node.prototype[name] = function (node) {
            var result = original.apply(this, arguments);
            mapAll(node);
            return result;
        };
    });

    var getElementById = Document.prototype.getElementById;
    Document.prototype.getElementById = function (id) {
        var el = getElementById.call(this, id);
        var rec = el ? records.get(el) : undefined;
        return rec ? rec.face : el;
    };

    function syncRects() {
        var changed = [];
        records.forEach(function (rec) {
            if (!rec) return;
            var r = rectOf(rec.el);
            if (sameRect(r, rec.rect)) return;
            rec.rect = r;
            changed.push([rec.id, r[0], r[1], r[2], r[3]]);
        });
        if (changed.length) op('rects', changed);
    }

    function everyFrame() {
        if (records.size) syncRects();
        win.requestAnimationFrame(everyFrame);
    }
    win.requestAnimationFrame(everyFrame);
    win.addEventListener('scroll', syncRects, true);
    win.addEventListener('resize', syncRects);
    doc.addEventListener('DOMContentLoaded', function () { mapAll(doc.documentElement); syncRects(); });

    // Event handlers of a control: <script for="id" event="Name(a, b)">, attachEvent,
    // and a function stored on the element under the event's name.
    var compiled = new WeakMap();

    function scriptHandler(script) {
        var fn = compiled.get(script);
        if (fn !== undefined) return fn;
        var m = /^\s*([A-Za-z_$][\w$]*)\s*(?:\(([^)]*)\))?\s*$/.exec(script.getAttribute('event') || '');
        fn = null;
        if (m) {
            try {
                var params = (m[2] || '').split(',').map(function (s) { return s.trim(); }).filter(Boolean);
                fn = { name: lower(m[1]), call: Function.apply(null, params.concat([script.text])) };
            } catch (e) {
                report(e);
            }
        }
        compiled.set(script, fn);
        return fn;
    }

    function handlersOf(rec, name) {
        var key = lower(name);
        var out = (rec.attached.get(key) || []).slice();
        var id = rec.el.id;
        if (id) {
            var scripts = doc.querySelectorAll('script[for][event]');
            for (var i = 0; i < scripts.length; ++i) {
                if (lower(scripts[i].getAttribute('for')) !== lower(id)) continue;
                var h = scriptHandler(scripts[i]);
                if (h && h.name === key) out.push(h.call);
            }
        }
        for (var k in rec.el) {
            if (lower(k) === key && typeof rec.el[k] === 'function') out.push(rec.el[k]);
        }
        return out;
    }

    function report(e) {
        win.setTimeout(function () { throw e; }, 0);
    }

    // The element a control's handler gives the focus: the control holds the window's focus, which
    // the page cannot take back itself, so the view is asked to take it for the element.
    var focusAsked = null;
    var focusElement = HTMLElement.prototype.focus;
    HTMLElement.prototype.focus = function () {
        focusAsked = this;
        return focusElement.apply(this, arguments);
    };

    function fire(id, name, argsText) {
        var rec = byId.get(id);
        if (!rec) return;
        var args = shim.wrap(argsText) || [];
        var list = handlersOf(rec, name);
        focusAsked = null;
        for (var i = 0; i < list.length; ++i) {
            try {
                list[i].apply(rec.face, args);
            } catch (e) {
                report(e);
            }
        }
        var asked = focusAsked;
        focusAsked = null;
        if (asked && doc.activeElement === asked && !records.has(asked)) op('focus', null);
    }

    Object.defineProperty(win, '__zvWebBridge', {
        value: Object.freeze({ receive: shim.receive, fire: fire }),
        writable: false, enumerable: false, configurable: false
    });
})
