// Page side of the Lumo bridge: lumo.exec(service, action, args, success, error), and the Promise
// form lumo.call(service, action, ...args) with lumo.send(service, action, ...args) for actions
// that never answer. Calls are queued and handed to native code in one batch per task; results
// come back as an array of [callbackId, status, message, keepCallback]: with the batch's reply when
// ready by then, otherwise through the endpoint's resultsReady signal.
(function () {
    'use strict';
    if (window.lumo && window.lumo.exec)
        return;
    var queue = [];
    var callbacks = {};
    var nextId = 1;
    var endpoint = null;
    var flushScheduled = false;
    var OK = 1, NO_RESULT = 0;
    var STATUS_TEXTS = ['No result', 'OK', 'Class not found', 'Illegal access', 'Instantiation error',
                        'Malformed url', 'IO error', 'Invalid action', 'JSON error', 'Error'];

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

    function connect() {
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
    connect();
})();
