// The script side of the bridge to IDispatch objects. Evaluated as one
// function expression and called with the global object and a function that
// sends one request (a JSON text) to the native side and answers its reply
// (a JSON text). Both transports (the script engine and dialog pages) share it.
// It defines ActiveXObject and Enumerator on the global object and answers
// an object whose members the transport uses:
//   wrap(json)      the script value of a value in the message format
//   unwrap(value)   the message format of a script value (a JSON text)
//   receive(json)   handles a request from the native side, answers the reply
(function (global, send) {
    'use strict';

    var stringify = JSON.stringify;
    var parse = JSON.parse;
    var isArray = Array.isArray;
    var HANDLE = Symbol('handle');
    var MAX_DEPTH = 32;

    // Objects of the native side, one proxy per handle so that identity holds.
    var proxies = new Map();
    // Script values lent to the native side, one id per value.
    var lent = new Map();
    var lentIds = new Map();
    var nextLentId = 1;

    var E_UNEXPECTED = -2147418113;          // 0x8000FFFF
    var DISP_E_MEMBERNOTFOUND = -2147352573; // 0x80020003
    var DISP_E_TYPEMISMATCH = -2147352571;   // 0x80020005
    var E_FAIL = -2147467259;                // 0x80004005
    var E_NOTCOLLECTION = -2146827837;       // 0x800A01C3

    function scriptError(number, description, source) {
        var e = new Error(description);
        e.number = number;
        e.description = description;
        if (source) e.source = source;
        return e;
    }

    function request(message) {
        var reply = parse(send(stringify(message)));
        if (!reply.ok) throw scriptError(reply.number, reply.description, reply.source);
        return reply;
    }

    // Wall-clock time of a date as milliseconds, the way the native side keeps dates.
    function localMs(d) {
        var t = d.getTime();
        if (t !== t) return null;
        return t - d.getTimezoneOffset() * 60000;
    }

    function dateFromLocalMs(ms) {
        var u = new Date(ms);
        var d = new Date(0);
        d.setFullYear(u.getUTCFullYear(), u.getUTCMonth(), u.getUTCDate());
        d.setHours(u.getUTCHours(), u.getUTCMinutes(), u.getUTCSeconds(), u.getUTCMilliseconds());
        return d;
    }

    function lend(value) {
        var id = lentIds.get(value);
        if (id === undefined) {
            id = nextLentId++;
            lentIds.set(value, id);
            lent.set(id, value);
        }
        return id;
    }

    function encode(value, depth) {
        switch (typeof value) {
        case 'undefined':
            return { t: 'empty' };
        case 'boolean':
        case 'string':
            return value;
        case 'number':
            return isFinite(value) ? value : { t: 'num', v: String(value) };
        case 'function':
        case 'object':
            if (value === null) return null;
            var h = value[HANDLE];
            if (h !== undefined) return { t: 'obj', h: h };
            if (typeof value === 'function') return { t: 'js', id: lend(value) };
            if (value instanceof Date) {
                var ms = localMs(value);
                return ms === null ? null : { t: 'date', v: ms };
            }
            if (isArray(value)) {
                if (depth >= MAX_DEPTH) throw scriptError(DISP_E_TYPEMISMATCH, 'Array nested too deeply');
                var out = [];
                for (var i = 0; i < value.length; ++i) out.push(encode(value[i], depth + 1));
                return out;
            }
            return { t: 'js', id: lend(value) };
        default:
            throw scriptError(DISP_E_TYPEMISMATCH, 'Type mismatch');
        }
    }

    function encodeAll(args) {
        var out = [];
        for (var i = 0; i < args.length; ++i) out.push(encode(args[i], 0));
        return out;
    }

    function decode(v) {
        if (v === null || typeof v !== 'object') return v;
        if (isArray(v)) {
            var out = [];
            for (var i = 0; i < v.length; ++i) out.push(decode(v[i]));
            return out;
        }
        switch (v.t) {
        case 'empty': return undefined;
        case 'num': return Number(v.v);
        case 'date': return dateFromLocalMs(v.v);
        case 'obj': return proxyFor(v.h, v.call === true);
        case 'js': return lent.get(v.id);
        default: return undefined;
        }
    }

    function call(h, name, args) {
        return decode(request({ op: 'call', h: h, name: name, args: encodeAll(args) }).v);
    }

    function defaultValue(h) {
        var r = request({ op: 'get', h: h, name: null, soft: true });
        if (r.missing || r.method) return '[object]';
        return decode(r.v);
    }

    // Some engines replace an error thrown while a member is looked up for a
    // call (item.Missing()) by a TypeError of their own. There the failure is
    // remembered and that TypeError answers its number, description and source.
    var lastFailure;
    var losesLookupErrors = (function () {
        var marker = {};
        var p = new Proxy({}, { get: function () { throw marker; } });
        try { p.x(); } catch (e) { return e !== marker; }
        return false;
    })();
    if (losesLookupErrors) {
        var lostFailure = function (error) {
            var f = lastFailure;
            if (!f || typeof error.message !== 'string') return undefined;
            var text = "Property '" + f.key + "' of object " + String(f.error) + ' is not a function';
            return error.message === text ? f.error : undefined;
        };
        ['number', 'description', 'source'].forEach(function (name) {
            Object.defineProperty(TypeError.prototype, name, {
                configurable: true,
                get: function () {
                    var f = lostFailure(this);
                    return f === undefined ? undefined : f[name];
                },
                set: function (v) {
                    Object.defineProperty(this, name, { value: v, writable: true, configurable: true, enumerable: true });
                }
            });
        });
    }

    // Names that the language itself asks objects for: a missing one is not an error.
    var probed = { then: true, toJSON: true, toString: true, valueOf: true, constructor: true };

    function proxyFor(h, callable) {
        var existing = proxies.get(h);
        if (existing !== undefined) return existing;
        var methods = new Map();
        var self;
        function methodFor(name) {
            var key = name.toLowerCase();
            var f = methods.get(key);
            if (f === undefined) {
                f = function () { return call(h, name, arguments); };
                // A property that takes arguments is written as obj.member.put(arg, ..., value).
                Object.defineProperty(f, 'put', {
                    value: function () {
                        var args = Array.prototype.slice.call(arguments);
                        var value = args.pop();
                        request({ op: 'put', h: h, name: name, v: encode(value, 0), args: encodeAll(args) });
                    }
                });
                methods.set(key, f);
            }
            return f;
        }
        var handler = {
            get: function (target, key) {
                if (key === HANDLE) return h;
                if (typeof key === 'symbol') {
                    if (key === Symbol.iterator) return function () { return iterate(self); };
                    if (key === Symbol.toPrimitive) return function () { return defaultValue(h); };
                    return undefined;
                }
                var soft = probed[key] === true;
                var r;
                try {
                    r = request({ op: 'get', h: h, name: key, soft: soft });
                } catch (e) {
                    if (losesLookupErrors) lastFailure = { key: key, error: e };
                    throw e;
                }
                if (r.missing) {
                    if (key === 'toString') return function () { return String(defaultValue(h)); };
                    if (key === 'valueOf') return function () { return self; };
                    return undefined;
                }
                if (r.method) return methodFor(key);
                return decode(r.v);
            },
            set: function (target, key, value) {
                if (typeof key === 'symbol') throw scriptError(DISP_E_TYPEMISMATCH, 'Type mismatch');
                request({ op: 'put', h: h, name: key, v: encode(value, 0) });
                return true;
            },
            has: function (target, key) {
                if (key === HANDLE) return true;
                if (typeof key === 'symbol') return false;
                return request({ op: 'has', h: h, name: key }).v === true;
            },
            deleteProperty: function () { return false; },
            defineProperty: function () { return false; },
            apply: function (target, thisArg, args) { return call(h, null, args); }
        };
        self = new Proxy(callable ? function () {} : {}, handler);
        proxies.set(h, self);
        return self;
    }

    function handleOf(value) {
        if (value === null || (typeof value !== 'object' && typeof value !== 'function')) return undefined;
        return value[HANDLE];
    }

    function Enumerator(collection) {
        if (!(this instanceof Enumerator)) return new Enumerator(collection);
        this._items = undefined;
        this._collection = undefined;
        if (isArray(collection)) {
            this._items = collection;
        } else {
            var h = handleOf(collection);
            if (h === undefined) throw scriptError(E_NOTCOLLECTION, 'Object not a collection');
            this._collection = h;
        }
        this.moveFirst();
    }
    Enumerator.prototype.moveFirst = function () {
        this._release();
        this._index = 0;
        if (this._collection !== undefined)
            this._enum = request({ op: 'enum', h: this._collection }).e;
        this._fetch();
    };
    Enumerator.prototype.moveNext = function () {
        if (!this._done) this._fetch();
    };
    Enumerator.prototype.atEnd = function () { return this._done; };
    Enumerator.prototype.item = function () { return this._done ? undefined : this._item; };
    Enumerator.prototype._fetch = function () {
        if (this._items !== undefined) {
            this._done = this._index >= this._items.length;
            this._item = this._done ? undefined : this._items[this._index++];
            return;
        }
        var r = request({ op: 'next', h: this._enum });
        this._done = r.done === true;
        this._item = this._done ? undefined : decode(r.v);
        if (this._done) this._release();
    };
    Enumerator.prototype._release = function () {
        if (this._enum !== undefined) {
            var e = this._enum;
            this._enum = undefined;
            request({ op: 'release', h: e });
        }
    };

    function iterate(collection) {
        var e = new Enumerator(collection);
        var it = {
            next: function () {
                if (e.atEnd()) return { done: true, value: undefined };
                var value = e.item();
                e.moveNext();
                return { done: false, value: value };
            },
            'return': function () {
                e._release();
                return { done: true, value: undefined };
            }
        };
        it[Symbol.iterator] = function () { return it; };
        return it;
    }

    function ActiveXObject(progid) {
        if (!(this instanceof ActiveXObject)) throw scriptError(E_UNEXPECTED, 'ActiveXObject must be called with new');
        return decode(request({ op: 'new', progid: String(progid) }).v);
    }

    function errorReply(e) {
        var number = E_FAIL;
        var description;
        if (e !== null && typeof e === 'object') {
            if (typeof e.number === 'number') number = e.number | 0;
            description = typeof e.description === 'string' ? e.description
                        : (typeof e.message === 'string' ? e.message : String(e));
        } else {
            description = String(e);
        }
        return stringify({ ok: false, number: number, description: description });
    }

    function findMember(target, name) {
        if (name in Object(target)) return name;
        var lower = name.toLowerCase();
        for (var key in target) {
            if (key.toLowerCase() === lower) return key;
        }
        return name;
    }

    // A request of the native side for one of the values lent to it.
    function invoke(m) {
        var target = lent.get(m.id);
        if (target === undefined) throw scriptError(E_UNEXPECTED, 'The script object is no longer available');
        var args = [];
        var list = m.args || [];
        for (var i = 0; i < list.length; ++i) args.push(decode(list[i]));
        var flags = m.flags | 0;
        if (m.name === null || m.name === undefined) {
            if (typeof target !== 'function') {
                if (flags & 2 && args.length === 0) return target;
                throw scriptError(DISP_E_MEMBERNOTFOUND, 'Member not found');
            }
            return target.apply(undefined, args);
        }
        var name = findMember(target, String(m.name));
        if (flags & 12) {
            target[name] = args[args.length - 1];
            return undefined;
        }
        var member = target[name];
        if (typeof member === 'function' && (flags & 1)) return member.apply(target, args);
        if (member === undefined && !(name in Object(target)))
            throw scriptError(DISP_E_MEMBERNOTFOUND, 'Member not found');
        return member;
    }

    function receive(text) {
        try {
            var m = parse(text);
            if (m.op === 'forget') {
                var value = lent.get(m.id);
                lent.delete(m.id);
                if (value !== undefined) lentIds.delete(value);
                return '{"ok":true}';
            }
            if (m.op === 'invoke') return stringify({ ok: true, v: encode(invoke(m), 0) });
            throw scriptError(E_UNEXPECTED, 'Unknown request');
        } catch (e) {
            return errorReply(e);
        }
    }

    function hide(name, value) {
        Object.defineProperty(global, name, { value: value, writable: true, configurable: true, enumerable: false });
    }
    hide('ActiveXObject', ActiveXObject);
    hide('Enumerator', Enumerator);

    return {
        wrap: function (text) { return decode(parse(text)); },
        unwrap: function (value) { return stringify(encode(value, 0)); },
        receive: receive
    };
})
