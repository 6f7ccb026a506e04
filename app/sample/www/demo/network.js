// The network demo: sends what the form says and shows the answer as the page receives it.
(function () {
    'use strict';

    function value(id) { return document.getElementById(id).value; }
    function show(id, text) { document.getElementById(id).textContent = text; }

    function parsed(id, fallback) {
        var text = value(id).trim();
        if (!text) return fallback;
        try { return JSON.parse(text); } catch (e) { throw new Error(id + ': ' + e.message); }
    }

    // Both callbacks receive {"code", "returnValue"} as JSON text, except for an unknown method.
    function showAnswer(message) {
        try {
            var answer = JSON.parse(message);
            show('request-code', answer.code);
            show('request-output', answer.returnValue);
        } catch (e) {
            show('request-code', '–');
            show('request-output', message);
        }
    }

    document.getElementById('request-send').addEventListener('click', function () {
        var args;
        try {
            args = [value('request-url'), parsed('request-params', {}), value('request-method'), null,
                    value('request-type'), parsed('request-headers', {}), Number(value('request-timeout'))];
        } catch (e) {
            show('request-output', e.message);
            return;
        }
        show('request-code', '…');
        show('request-output', '');
        lumo.exec('HttpRequest', 'ajax', args, showAnswer, showAnswer);
    });

    document.getElementById('sso-login').addEventListener('click', function () {
        var argument = { username: value('sso-username'), password: value('sso-password') };
        if (value('sso-client-id')) argument.clientId = value('sso-client-id');
        if (value('sso-server')) argument.ssoServerUrl = value('sso-server');
        show('sso-output', '…');
        lumo.exec('SSO', 'login', [argument],
                  function (answer) { show('sso-output', 'Signed on: ' + answer); },
                  function (error) { show('sso-output', 'Failed: ' + error); });
    });

    document.getElementById('sso-is-logined').addEventListener('click', function () {
        lumo.exec('SSO', 'isLogined', [], function (answer) { show('sso-output', 'isLogined: ' + answer); });
    });
})();
