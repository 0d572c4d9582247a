// The design sheet's side in the page: runs in the application's isolated world
// of every page the design sheet loads (the page's own scripts never run there,
// nor see anything defined here). It switches the document to design mode,
// reports the editing state to the view through the web channel whenever the
// selection or the content changes, and offers the operations the view runs:
// editing commands, table operations, serialisation, the caret's place in the
// serialised text, and the element registry behind the view's DOM adapter.
// ZV_GENERATION is set by the view before each load.
(function () {
    'use strict';

    const doc = document;
    const zv = {};
    window.zv = zv;

    let bridge = null;
    let dirty = false;
    let pending = false;

    // --- state reports -------------------------------------------------------

    function commandState(name) {
        try { return doc.queryCommandState(name); } catch (e) { return false; }
    }
    function commandValue(name) {
        try { return String(doc.queryCommandValue(name) || ''); } catch (e) { return ''; }
    }
    function commandEnabled(name) {
        try { return doc.queryCommandEnabled(name); } catch (e) { return false; }
    }

    function hex2(n) { return ('0' + Math.max(0, Math.min(255, n | 0)).toString(16)).slice(-2); }
    // "rgb(1, 2, 3)" or "#010203" -> "#010203"; anything else -> "".
    function colourText(v) {
        const m = /^rgba?\((\d+),\s*(\d+),\s*(\d+)/.exec(v);
        if (m) return ('#' + hex2(m[1]) + hex2(m[2]) + hex2(m[3])).toUpperCase();
        if (/^#[0-9a-fA-F]{6}$/.test(v)) return v.toUpperCase();
        return '';
    }

    function selectionRange() {
        const sel = window.getSelection();
        return sel && sel.rangeCount ? sel.getRangeAt(0) : null;
    }
    function elementOf(node) {
        if (!node) return null;
        return node.nodeType === 1 ? node : node.parentElement;
    }
    // The element the caret or the selection's start is in.
    function caretElement() {
        const r = selectionRange();
        if (!r) return null;
        let node = r.startContainer;
        if (node.nodeType === 1 && !r.collapsed && node.childNodes[r.startOffset])
            node = node.childNodes[r.startOffset];
        return elementOf(node);
    }
    function currentCell() {
        const el = caretElement();
        return el ? el.closest('td,th') : null;
    }
    // The element that 5027 and 5028 act on: the caret's element below the body.
    function positionTarget() {
        const el = caretElement();
        if (!el || el === doc.body || el === doc.documentElement || !doc.body.contains(el)) return null;
        return el;
    }

    // The selection's place, to tell a move of the caret from a report of something else.
    const nodeIds = new WeakMap();
    let nextNodeId = 1;
    function nodeId(n) {
        if (!n) return 0;
        if (!nodeIds.has(n)) nodeIds.set(n, nextNodeId++);
        return nodeIds.get(n);
    }
    let lastPlace = '';
    let selectionSerial = 0;
    function selectionPlace() {
        const s = window.getSelection();
        if (!s || !s.rangeCount) return '';
        return nodeId(s.anchorNode) + ':' + s.anchorOffset + ':' + nodeId(s.focusNode) + ':' + s.focusOffset;
    }

    function state() {
        const place = selectionPlace();
        if (place !== lastPlace) {
            lastPlace = place;
            ++selectionSerial;
        }
        const r = selectionRange();
        const cell = currentCell();
        const el = caretElement();
        const target = positionTarget();
        let block = commandValue('formatBlock').toLowerCase();
        if (commandState('insertOrderedList')) block = 'ol';
        else if (commandState('insertUnorderedList')) block = 'ul';
        const size = parseInt(commandValue('fontSize'), 10);
        return {
            generation: ZV_GENERATION,
            hasSelection: !!r && !r.collapsed,
            bold: commandState('bold'),
            italic: commandState('italic'),
            underline: commandState('underline'),
            orderedList: commandState('insertOrderedList'),
            unorderedList: commandState('insertUnorderedList'),
            justifyLeft: commandState('justifyLeft'),
            justifyCenter: commandState('justifyCenter'),
            justifyRight: commandState('justifyRight'),
            canUndo: commandEnabled('undo'),
            canRedo: commandEnabled('redo'),
            fontName: commandValue('fontName').replace(/^["']|["']$/g, ''),
            fontSize: isNaN(size) ? 0 : size,
            foreColor: colourText(commandValue('foreColor')),
            backColor: colourText(commandValue('backColor')),
            block: block,
            inCell: !!cell,
            canMerge: !!cell && !!cell.nextElementSibling,
            inLink: !!(el && el.closest('a[href]')),
            hasElement: !!target,
            absolute: !!target && getComputedStyle(target).position === 'absolute',
            locked: !!target && target.hasAttribute('data-zv-lock'),
            dirty: dirty,
            selection: selectionSerial,
        };
    }

    function send() {
        pending = false;
        if (bridge) bridge.report(state());
    }
    // Many events come together (a key press changes the content and the selection): one
    // report. Timers do not run while the page's scripts are off; microtasks do.
    function schedule() {
        if (pending) return;
        pending = true;
        Promise.resolve().then(send);
    }
    zv.state = state;

    // --- content ---------------------------------------------------------------

    function doctypeText() {
        const d = doc.doctype;
        if (!d) return '';
        let t = '<!DOCTYPE ' + d.name;
        if (d.publicId) t += ' PUBLIC "' + d.publicId + '"';
        if (d.systemId) t += (d.publicId ? '' : ' SYSTEM') + ' "' + d.systemId + '"';
        return t + '>\n';
    }
    zv.html = function () { return doctypeText() + doc.documentElement.outerHTML; };

    // The text and whether it changed since the last take; clears the flag.
    zv.take = function () {
        const out = { dirty: dirty, html: zv.html() };
        dirty = false;
        return out;
    };

    const observer = new MutationObserver(function () {
        dirty = true;
        schedule();
    });

    // Runs fn without counting its own changes as edits.
    function quietly(fn) {
        observer.takeRecords();
        try { return fn(); } finally { observer.takeRecords(); }
    }

    // A page too large to be loaded as data is parsed here instead (inert: no
    // script of it runs) and put in place of the placeholder document.
    zv.replaceDocument = function (html) {
        quietly(function () {
            const parsed = new DOMParser().parseFromString(html, 'text/html');
            doc.replaceChild(doc.importNode(parsed.documentElement, true), doc.documentElement);
        });
        observer.disconnect();
        observer.observe(doc.documentElement, { subtree: true, childList: true, attributes: true, characterData: true });
        dirty = false;
        send();
        return true;
    };

    function randomMarker(text) {
        for (;;) {
            const m = 'zvcaret' + Math.random().toString(36).slice(2) + Date.now().toString(36);
            if (text.indexOf(m) < 0) return m;
        }
    }

    // The serialised page and the caret's place in it (UTF-16 units), found by
    // marking the caret with a unique text that is taken out again at once.
    zv.caret = function () {
        const r = selectionRange();
        const before = zv.html();
        if (!r) return { text: before, position: -1 };
        return quietly(function () {
            const keep = r.cloneRange();
            const at = r.cloneRange();
            at.collapse(true);
            const mark = doc.createTextNode(randomMarker(before));
            at.insertNode(mark);
            const text = zv.html();
            const position = text.indexOf(mark.data);
            const parent = mark.parentNode;
            mark.remove();
            if (parent) parent.normalize();
            const sel = window.getSelection();
            sel.removeAllRanges();
            sel.addRange(keep);
            return { text: before, position: position };
        });
    };

    // --- commands --------------------------------------------------------------

    zv.exec = function (name, value) {
        let done = false;
        try { done = doc.execCommand(name, false, value === undefined ? null : value); } catch (e) { done = false; }
        send();
        return done;
    };

    zv.link = function (href) {
        const done = doc.execCommand('createLink', false, href);
        send();
        return done;
    };

    zv.unlink = function () {
        const el = caretElement();
        const a = el && el.closest('a[href]');
        const r = selectionRange();
        if (a && r && r.collapsed) {
            const whole = doc.createRange();
            whole.selectNodeContents(a);
            const sel = window.getSelection();
            sel.removeAllRanges();
            sel.addRange(whole);
        }
        const done = doc.execCommand('unlink', false, null);
        send();
        return done;
    };

    function placeCaret(node) {
        if (!node) return;
        const r = doc.createRange();
        r.selectNodeContents(node);
        r.collapse(true);
        const sel = window.getSelection();
        sel.removeAllRanges();
        sel.addRange(r);
    }

    // The caret at the start of the page's first text (not a script's or a list's), unless the
    // selection is in the page already.
    zv.placeCaret = function () {
        const body = doc.body;
        const r = selectionRange();
        if (!body || (r && body.contains(r.startContainer))) return;
        const texts = doc.createTreeWalker(body, NodeFilter.SHOW_TEXT, {
            acceptNode: function (n) {
                const skip = !/\S/.test(n.data) || n.parentElement.closest('script,style,noscript,template,select');
                return skip ? NodeFilter.FILTER_SKIP : NodeFilter.FILTER_ACCEPT;
            }
        });
        placeCaret(texts.nextNode() || body);
    };

    function newCell(like) {
        const c = doc.createElement(like && like.tagName === 'TH' ? 'th' : 'td');
        c.appendChild(doc.createElement('br'));
        return c;
    }
    function cellsOf(row) {
        return Array.prototype.filter.call(row.children, function (c) { return c.tagName === 'TD' || c.tagName === 'TH'; });
    }
    function removeIfEmpty(table, row) {
        if (row && cellsOf(row).length === 0) row.remove();
        if (table && table.querySelectorAll('td,th').length === 0) table.remove();
    }

    // Table operations on the cell that holds the caret; false when there is none.
    zv.table = function (op) {
        const cell = currentCell();
        if (!cell) return false;
        const row = cell.parentElement;
        const table = cell.closest('table');
        const index = cellsOf(row).indexOf(cell);
        const rows = Array.prototype.slice.call(table.rows).filter(function (r) { return r.closest('table') === table; });
        let caretTo = cell;
        switch (op) {
        case 'insertRow': {
            const fresh = doc.createElement('tr');
            cellsOf(row).forEach(function (c) {
                const n = newCell(c);
                if (c.colSpan > 1) n.colSpan = c.colSpan;
                fresh.appendChild(n);
            });
            row.parentNode.insertBefore(fresh, row);
            caretTo = fresh.firstElementChild;
            break;
        }
        case 'insertCol':
            rows.forEach(function (r) {
                const cs = cellsOf(r);
                const n = newCell(cs[Math.min(index, cs.length - 1)]);
                if (index < cs.length) r.insertBefore(n, cs[index]);
                else r.appendChild(n);
                if (r === row) caretTo = n;
            });
            break;
        case 'insertCell': {
            const n = newCell(cell);
            row.insertBefore(n, cell);
            caretTo = n;
            break;
        }
        case 'deleteRow': {
            const next = rows[rows.indexOf(row) + 1] || rows[rows.indexOf(row) - 1];
            row.remove();
            removeIfEmpty(table, null);
            caretTo = next && doc.contains(next) ? cellsOf(next)[0] : null;
            break;
        }
        case 'deleteCol':
            rows.forEach(function (r) {
                const cs = cellsOf(r);
                if (index < cs.length) cs[index].remove();
                removeIfEmpty(null, r);
            });
            removeIfEmpty(table, null);
            caretTo = doc.contains(row) ? cellsOf(row)[Math.max(0, index - 1)] : null;
            break;
        case 'deleteCell': {
            const cs = cellsOf(row);
            caretTo = cs[index + 1] || cs[index - 1] || null;
            cell.remove();
            removeIfEmpty(table, row);
            break;
        }
        case 'merge': {
            const next = cell.nextElementSibling;
            if (!next || (next.tagName !== 'TD' && next.tagName !== 'TH')) return false;
            if (cell.textContent.trim() !== '' && next.textContent.trim() !== '') cell.appendChild(doc.createTextNode(' '));
            while (next.firstChild) {
                if (next.firstChild.nodeName === 'BR' && cell.textContent.trim() !== '') next.firstChild.remove();
                else cell.appendChild(next.firstChild);
            }
            cell.colSpan = (cell.colSpan || 1) + (next.colSpan || 1);
            next.remove();
            break;
        }
        case 'split': {
            const n = newCell(cell);
            if (cell.colSpan > 1) {
                cell.colSpan = cell.colSpan - 1;
                if (cell.colSpan === 1) cell.removeAttribute('colspan');
            }
            row.insertBefore(n, cell.nextSibling);
            caretTo = n;
            break;
        }
        default:
            return false;
        }
        placeCaret(caretTo && doc.contains(caretTo) ? caretTo : doc.body);
        send();
        return true;
    };

    zv.toggleAbsolute = function () {
        const el = positionTarget();
        if (!el) return false;
        if (getComputedStyle(el).position === 'absolute') {
            el.style.removeProperty('position');
            el.style.removeProperty('left');
            el.style.removeProperty('top');
            el.removeAttribute('data-zv-lock');
            if (!el.getAttribute('style')) el.removeAttribute('style');
        } else {
            const left = el.offsetLeft;
            const top = el.offsetTop;
            el.style.position = 'absolute';
            el.style.left = left + 'px';
            el.style.top = top + 'px';
        }
        send();
        return true;
    };

    zv.toggleLock = function () {
        const el = positionTarget();
        if (!el || getComputedStyle(el).position !== 'absolute') return false;
        if (el.hasAttribute('data-zv-lock')) el.removeAttribute('data-zv-lock');
        else el.setAttribute('data-zv-lock', 'true');
        send();
        return true;
    };

    // --- editor-only styles ------------------------------------------------------
    // Adopted style sheets are not part of the document: they never reach the
    // serialised page and are not seen as edits.

    const revealedTags = ['p', 'div', 'span', 'table', 'tr', 'td', 'th', 'a', 'form', 'ul', 'ol', 'li', 'b', 'i', 'u',
                          'strong', 'em', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'font', 'pre', 'blockquote'];
    const sheets = {
        borders: 'table, td, th, div, form { outline: 1px dotted #9a9a9a; outline-offset: -1px; }',
        tags: revealedTags.map(function (t) {
            return t + '::before { content: "<' + t + '>"; font: 9px monospace; color: #555; background: #ffe9a8; }';
        }).join('\n'),
    };
    const active = {};
    zv.setOption = function (name, on) {
        if (!(name in sheets)) return false;
        if (on && !active[name]) {
            const s = new CSSStyleSheet();
            s.replaceSync(sheets[name]);
            active[name] = s;
        } else if (!on) {
            delete active[name];
        }
        doc.adoptedStyleSheets = Object.keys(active).map(function (k) { return active[k]; });
        return true;
    };

    // --- the registry behind the DOM adapter ---------------------------------------

    const ids = new WeakMap();
    const objects = new Map();
    let nextId = 1;
    function reg(obj) {
        if (!obj) return 0;
        let id = ids.get(obj);
        if (!id) {
            id = nextId++;
            ids.set(obj, id);
            objects.set(id, obj);
        }
        return id;
    }
    function obj(id) { return objects.get(id) || null; }
    const controlTags = ['IMG', 'INPUT', 'SELECT', 'TEXTAREA', 'BUTTON', 'TABLE', 'HR', 'IFRAME', 'OBJECT'];

    zv.dom = {
        // {type, range, elements}: a control selection when exactly one control element is selected.
        selection: function () {
            const r = selectionRange();
            if (!r) return { type: 0, range: reg(doc.createRange()), elements: [] };
            if (!r.collapsed && r.startContainer === r.endContainer && r.startContainer.nodeType === 1 &&
                r.endOffset === r.startOffset + 1) {
                const el = r.startContainer.childNodes[r.startOffset];
                if (el && el.nodeType === 1 && controlTags.indexOf(el.tagName) >= 0)
                    return { type: 2, range: reg(r.cloneRange()), elements: [reg(el)] };
            }
            return { type: r.collapsed ? 0 : 1, range: reg(r.cloneRange()), elements: [] };
        },
        bodyRange: function () {
            const r = doc.createRange();
            r.selectNodeContents(doc.body);
            return reg(r);
        },
        parentElement: function (id) {
            const r = obj(id);
            if (!r) return 0;
            return reg(elementOf(r.commonAncestorContainer));
        },
        commonParent: function (list) {
            const els = list.map(obj).filter(Boolean);
            if (!els.length) return 0;
            let p = els[0].parentElement;
            while (p && !els.every(function (e) { return p.contains(e); })) p = p.parentElement;
            return reg(p);
        },
        text: function (id) { const r = obj(id); return r ? r.toString() : null; },
        pasteHTML: function (id, html) {
            const r = obj(id);
            if (!r) return false;
            const sel = window.getSelection();
            sel.removeAllRanges();
            sel.addRange(r);
            const done = doc.execCommand('insertHTML', false, html);
            send();
            return done;
        },
        moveToPoint: function (id, x, y) {
            const r = obj(id);
            const at = doc.caretRangeFromPoint(x, y);
            if (!r || !at) return false;
            r.setStart(at.startContainer, at.startOffset);
            r.collapse(true);
            return true;
        },
        moveToElementText: function (id, elId) {
            const r = obj(id);
            const el = obj(elId);
            if (!r || !el) return false;
            r.selectNodeContents(el);
            return true;
        },
        select: function (id) {
            const r = obj(id);
            if (!r) return false;
            const sel = window.getSelection();
            sel.removeAllRanges();
            sel.addRange(r);
            return true;
        },
        get: function (id, what) {
            const el = obj(id);
            if (!el || el.nodeType !== 1) return null;
            switch (what) {
            case 'tagName': return el.tagName;
            case 'outerHTML': return el.outerHTML;
            case 'innerHTML': return el.innerHTML;
            default: return null;
            }
        },
        // Answers false when the element is gone; 'noinput' when checked is set on something else.
        set: function (id, what, value, extra) {
            const el = obj(id);
            if (!el || el.nodeType !== 1) return false;
            switch (what) {
            case 'outerHTML': el.outerHTML = value; break;
            case 'innerHTML': el.innerHTML = value; break;
            case 'className': el.className = value; break;
            case 'title': el.title = value; break;
            case 'styleText': el.style.cssText = value; break;
            case 'checked':
                if (el.tagName !== 'INPUT') return 'noinput';
                el.checked = !!value;
                if (value) el.setAttribute('checked', 'checked'); else el.removeAttribute('checked');
                break;
            case 'attribute': el.setAttribute(value, extra); break;
            case 'removeAttribute': el.removeAttribute(value); break;
            default: return false;
            }
            send();
            return true;
        },
        isSelect: function (id) { const el = obj(id); return !!el && el.tagName === 'SELECT'; },
        optionCount: function (id) { const el = obj(id); return el && el.options ? el.options.length : -1; },
        option: function (id, i) {
            const el = obj(id);
            const o = el && el.options ? el.options[i] : null;
            return o ? { text: o.text, value: o.value, selected: o.selected } : null;
        },
        removeAllOptions: function (id) {
            const el = obj(id);
            if (!el || !el.options) return false;
            while (el.options.length) el.remove(0);
            send();
            return true;
        },
        addOption: function (id, text, value, defaultSelected, selected, index) {
            const el = obj(id);
            if (!el || !el.options) return false;
            const o = new Option(text, value, !!defaultSelected, !!selected);
            if (defaultSelected) o.setAttribute('selected', 'selected');
            el.add(o, index >= 0 && index < el.options.length ? index : null);
            send();
            return true;
        },
        // A select element that belongs to no document: the page does not change.
        scratchList: function (innerHTML) {
            const s = doc.implementation.createHTMLDocument('').createElement('select');
            s.innerHTML = innerHTML;
            return reg(s);
        },
    };

    // --- start ---------------------------------------------------------------------

    doc.designMode = 'on';
    observer.observe(doc.documentElement, { subtree: true, childList: true, attributes: true, characterData: true });
    doc.addEventListener('selectionchange', schedule);
    doc.addEventListener('keyup', schedule);
    doc.addEventListener('mouseup', schedule);
    // Links and forms of the page lead nowhere while it is designed.
    doc.addEventListener('click', function (e) { if (e.target.closest && e.target.closest('a')) e.preventDefault(); }, true);
    doc.addEventListener('submit', function (e) { e.preventDefault(); }, true);
    // Keys the page has had: the sheet reads the page once the keys it gave it from its hold are in.
    let keysSeen = 0;
    doc.addEventListener('keydown', function () { ++keysSeen; }, true);
    zv.keysSeen = function () { return keysSeen; };

    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.design;
        bridge.ready(ZV_GENERATION);
        send();
    });
})();
