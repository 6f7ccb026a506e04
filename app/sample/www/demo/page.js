// The page and broadcast demo: opens page 2 with parameters and shows what it sends back, and
// registers receivers for broadcasts.
(function () {
    'use strict';
    function $(id) { return document.getElementById(id); }
    function show(id, text) { $(id).textContent = text; }
    function fail(id) { return function (error) { show(id, 'Error: ' + error); }; }

    // Page 2 runs this through its back callback script.
    window.showReturned = function (text) { show('page-returned', text); };

    $('page-open').addEventListener('click', function () {
        var params;
        try {
            params = JSON.parse($('page-params').value || 'null');
        } catch (e) {
            show('page-output', 'The parameters are no JSON: ' + e.message);
            return;
        }
        var request = { url: 'demo/page2.html', slideType: 'left' };
        if (params !== null) request.params = params;
        lumo.exec('Page', 'loadUrl', [request]);
    });
    $('page-refresh').addEventListener('click', function () { lumo.exec('Page', 'refresh', []); });
    $('page-location').addEventListener('click', function () {
        lumo.exec('Page', 'getCurrentUri', [], function (uri) { show('page-output', 'This page: ' + uri); },
                  fail('page-output'));
    });
    $('page-params-read').addEventListener('click', function () {
        lumo.exec('Page', 'getPageParams', [], function (text) { show('page-output', 'Parameters: ' + text); },
                  fail('page-output'));
    });

    // The broadcast plugin calls this for every broadcast of a registered name.
    window.nativeCallback = function (name, data) {
        var line = new Date().toLocaleTimeString() + '  ' + name + '  ' + data + '\n';
        $('broadcast-output').textContent = line + $('broadcast-output').textContent;
    };
    function receiverAction(action, withName) {
        return function () {
            var name = $('broadcast-name').value;
            lumo.exec('BroadCast', action, withName ? [name] : []);
            show('broadcast-output', action + (withName ? ' ' + name : '') + '\n' + $('broadcast-output').textContent);
        };
    }
    $('broadcast-register').addEventListener('click', receiverAction('registerReceiver', true));
    $('broadcast-remove').addEventListener('click', receiverAction('removeReceiver', true));
    $('broadcast-clean').addEventListener('click', receiverAction('cleanReceiver', false));
})();
