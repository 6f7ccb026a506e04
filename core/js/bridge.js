// Page side of the Lumo bridge: lumo.exec(service, action, args, success, error), and the Promise
// form lumo.call(service, action, ...args) with lumo.send(service, action, ...args) for actions
// that never answer. Calls are queued and handed to native code in one batch per task; results
// come back as an array of [callbackId, status, message, keepCallback]: with the batch's reply when
// ready by then, otherwise through the endpoint's resultsReady signal (on Chromium, both through
// __lumoDeliver).
(function () {
    'use strict';
    // The engine's blank documents (a spare view waiting for its page) get no bridge: the page that
    // follows in the same view would receive the replies to the blank one's channel.
    // Sub-frames get none either (Chromium runs this script in every frame).
    if ((window.lumo && window.lumo.exec) || location.protocol === 'about:' || window.top !== window)
        return;
    var queue = [];
    var callbacks = {};
    var nextId = 1;
    var endpoint = null;
    var flushScheduled = false;
    var OK = 1, NO_RESULT = 0;
    var STATUS_TEXTS = ['No result', 'OK', 'Class not found', 'Illegal access', 'Instantiation error',
                        'Malformed url', 'IO error', 'Invalid action', 'JSON error', 'Error'];

    // Console calls: objects print as JSON, and the caller's place goes before the text between
    // two U+2063 marks, since the engine would name this script as the place. The container takes
    // the place off and logs the text unchanged.
    var PLACE_MARK = '\u2063';

    function jsonOf(value) {
        var seen = [];
        return JSON.stringify(value, function (key, item) {
            if (typeof item === 'bigint')
                return item.toString();
            if (typeof item === 'object' && item !== null) {
                if (seen.indexOf(item) >= 0)
                    return '[Circular]';
                seen.push(item);
            }
            return item;
        });
    }

    // An element as its tag and id: its whole HTML would fill the log.
    function nodeName(node) {
        var name = String(node.nodeName).toLowerCase();
        return node.id ? name + '#' + node.id : name;
    }

    function textOf(value) {
        if (typeof value === 'string')
            return value;
        if (value instanceof Error)
            return value.stack || String(value);
        if (typeof Node !== 'undefined' && value instanceof Node)
            return nodeName(value);
        if (value === null || typeof value !== 'object')
            return String(value);
        try {
            var json = jsonOf(value);
            return json === undefined ? String(value) : json;
        } catch (e) {
            return String(value);
        }
    }

    // The console's own substitutions (%s %d %i %f %o %O %c) in a leading text.
    function consoleText(args) {
        var parts = [];
        var rest = 0;
        if (typeof args[0] === 'string' && args[0].indexOf('%') >= 0) {
            rest = 1;
            parts.push(args[0].replace(/%([sdifoOc%])/g, function (all, kind) {
                if (kind === '%')
                    return '%';
                if (rest >= args.length)
                    return all;
                var value = args[rest++];
                if (kind === 'c')
                    return '';
                if (kind === 'd' || kind === 'i')
                    return String(parseInt(value, 10));
                if (kind === 'f')
                    return String(parseFloat(value));
                return textOf(value);
            }));
        }
        for (var i = rest; i < args.length; ++i)
            parts.push(textOf(args[i]));
        return parts.join(' ');
    }

    function callerPlace() {
        // Frames: this function, the hook, the page's call.
        var frame = (String(new Error().stack || '').split('\n')[3] || '').trim();
        var found = /\(?([^\s()]+):(\d+):\d+\)?$/.exec(frame);
        return found ? found[1] + ':' + found[2] : '';
    }

    var originalError = console.error;

    // The bridge's own findings about the page, placed at the page.
    function reportError(text) {
        originalError.call(console, PLACE_MARK + location.href + PLACE_MARK + text);
    }

    function hookConsole() {
        ['log', 'info', 'debug', 'warn', 'error'].forEach(function (method) {
            var original = console[method];
            if (typeof original !== 'function')
                return;
            console[method] = function () {
                var text = consoleText(Array.prototype.slice.call(arguments));
                original.call(console, PLACE_MARK + callerPlace() + PLACE_MARK + text);
            };
        });
    }

    // Resources that fail to load: the container logs missing local files with their reason; other
    // failures are told here. A page left blank by failed scripts says so once it has loaded.
    var failedScripts = [];

    function watchResources() {
        window.addEventListener('error', function (event) {
            var element = event.target;
            if (!element || element === window || !element.tagName)
                return;
            var location = element.src || element.href || '';
            var kind = element.tagName.toLowerCase();
            if (kind === 'script')
                failedScripts.push(location);
            if (location.indexOf('file:') !== 0)
                reportError('Failed to load the ' + kind + ' ' + location +
                              ' (refused or unreachable; see the lines above)');
        }, true);
        if (typeof window.fetch === 'function') {
            var originalFetch = window.fetch;
            window.fetch = function (resource) {
                var location = resource && resource.url ? resource.url : String(resource);
                return originalFetch.apply(this, arguments).catch(function (error) {
                    reportError('fetch ' + location + ' failed: ' + (error && error.message ? error.message : error));
                    throw error;
                });
            };
        }
        // Asked only after a failure: innerText lays the page out, which would hold up its load event.
        window.addEventListener('load', function () {
            if (failedScripts.length === 0)
                return;
            var body = document.body;
            var blank = body && body.innerText.trim() === '' &&
                        !body.querySelector('img, canvas, svg, video, iframe, input, button');
            if (blank)
                reportError('The page stays blank: ' + failedScripts.length + ' of its scripts failed to load (' +
                              failedScripts.join(', ') + ').');
        });
    }

    function deliver(results) {
        for (var i = 0; i < results.length; ++i) {
            var id = results[i][0], status = results[i][1], message = results[i][2], keep = results[i][3];
            var pair = callbacks[id];
            if (!pair)
                continue;
            if (!keep)
                delete callbacks[id];
            try {
                if (pair.settle) {
                    pair.settle(status, message, keep);
                } else if (status === OK) {
                    if (typeof pair.success === 'function') pair.success(message);
                } else if (status !== NO_RESULT) {
                    if (typeof pair.error === 'function') pair.error(message);
                }
            } catch (e) {
                console.error('Error in callback ' + id + ': ' + (e && e.stack ? e.stack : e));
            }
        }
    }

    function flush() {
        flushScheduled = false;
        if (!endpoint || queue.length === 0)
            return;
        var batch = JSON.stringify(queue);
        queue = [];
        endpoint.exec(batch, function (reply) {
            if (reply)
                deliver(JSON.parse(reply));
        });
    }

    function scheduleFlush() {
        if (flushScheduled)
            return;
        flushScheduled = true;
        Promise.resolve().then(flush);
    }

    function exec(service, action, args, success, error) {
        var id = null;
        if (typeof success === 'function' || typeof error === 'function') {
            id = String(service) + nextId++;
            callbacks[id] = { success: success, error: error };
        }
        queue.push([id, service, action, args === undefined ? [] : args]);
        scheduleFlush();
    }

    function failure(service, action, status, message) {
        var error = new Error(typeof message === 'string' ? message : JSON.stringify(message));
        error.name = 'LumoError';
        error.status = status;
        error.statusText = STATUS_TEXTS[status] || 'Error';
        error.result = message;
        error.service = service;
        error.action = action;
        return error;
    }

    // The bridge answers a Promise's command even when no plugin or action takes it (the fifth
    // element), so a mistyped name rejects instead of leaving the page waiting.
    function call(service, action) {
        var args = Array.prototype.slice.call(arguments, 2);
        return new Promise(function (resolve, reject) {
            var id = String(service) + nextId++;
            callbacks[id] = {
                settle: function (status, message, keep) {
                    if (status === NO_RESULT && keep)
                        return; // more results follow; a Promise takes the first real one
                    if (status === OK || status === NO_RESULT)
                        resolve(message);
                    else
                        reject(failure(service, action, status, message));
                }
            };
            queue.push([id, service, action, args, true]);
            scheduleFlush();
        });
    }

    function send(service, action) {
        queue.push([null, service, action, Array.prototype.slice.call(arguments, 2)]);
        scheduleFlush();
    }

    // On Chromium a binding takes each batch, and the answer comes back through __lumoDeliver.
    function connectBinding() {
        var send = window.__lumoBatch;
        endpoint = { exec: function (batch) { send(batch); } };
        window.__lumoDeliver = function (results) { deliver(JSON.parse(results)); };
        flush();
    }

    function connect() {
        if (typeof window.__lumoBatch === 'function') {
            connectBinding();
            return;
        }
        if (typeof qt === 'undefined' || !qt.webChannelTransport) {
            setTimeout(connect, 0);
            return;
        }
        new QWebChannel(qt.webChannelTransport, function (channel) {
            endpoint = channel.objects.lumoEndpoint;
            endpoint.resultsReady.connect(function (results) {
                deliver(JSON.parse(results));
            });
            flush();
        });
    }

    window.lumo = { exec: exec, call: call, send: send };
    hookConsole();
    watchResources();
    connect();
})();
