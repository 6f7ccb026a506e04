// Page side of the Lumo bridge: lumo.exec(service, action, args, success, error).
// Calls are queued and handed to native code in one batch per task; results come back as an
// array of [callbackId, status, message, keepCallback]: with the batch's reply when ready by then,
// otherwise through the endpoint's resultsReady signal.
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

    function deliver(results) {
        for (var i = 0; i < results.length; ++i) {
            var id = results[i][0], status = results[i][1], message = results[i][2], keep = results[i][3];
            var pair = callbacks[id];
            if (!pair)
                continue;
            if (!keep)
                delete callbacks[id];
            try {
                if (status === OK) {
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

    window.lumo = { exec: exec };
    connect();
})();
