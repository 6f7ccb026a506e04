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

    // The message a person reads for each way a load fails: no network, no answer in time, a server fault.
    function usersFailure(answer) {
        if (answer.code !== '0') return 'The server had a problem (' + answer.code + '). Try again later.';
        if (answer.returnValue.indexOf('Code=-1009') >= 0) return 'You are offline. Connect to the Internet and try again.';
        if (answer.returnValue.indexOf('Code=-1001') >= 0) return 'The server did not answer in time.';
        return 'The users could not be loaded.';
    }

    function showUsers(users) {
        var list = document.getElementById('users-list');
        list.textContent = '';
        users.forEach(function (user) {
            var item = document.createElement('li');
            item.textContent = user.name;
            list.appendChild(item);
        });
        show('users-message', users.length ? '' : 'No users yet.');
    }

    document.getElementById('users-load').addEventListener('click', function () {
        var spinner = document.getElementById('users-spinner');
        spinner.hidden = false;
        show('users-message', '');
        document.getElementById('users-list').textContent = '';
        var done = function (handle) {
            return function (message) {
                spinner.hidden = true;
                var answer;
                try { answer = JSON.parse(message); } catch (e) { answer = { code: '0', returnValue: message }; }
                handle(answer);
            };
        };
        lumo.exec('HttpRequest', 'ajax', ['https://api.example.test/users', {}, 'GET', null, '', {}, 10000],
                  done(function (answer) {
                      try { showUsers(JSON.parse(answer.returnValue)); } catch (e) { show('users-message', 'The server sent no list.'); }
                  }),
                  done(function (answer) { show('users-message', usersFailure(answer)); }));
    });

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
