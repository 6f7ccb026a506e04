// Page 2 of the page demo: shows its parameters and goes back with a script for the first page.
(function () {
    'use strict';
    function $(id) { return document.getElementById(id); }

    lumo.exec('Page', 'getPageParams', [], function (text) { $('page2-params').textContent = text; });
    lumo.exec('Page', 'getCurrentUri', [], function (uri) { $('page2-location').textContent = uri; });

    $('page2-back-callback').addEventListener('click', function () {
        var message = $('page2-message').value + ' (' + new Date().toLocaleTimeString() + ')';
        // The script runs in the first page; JSON.stringify makes the text a script string.
        lumo.exec('Page', 'back', ['window.showReturned && window.showReturned(' + JSON.stringify(message) + ')']);
    });
    $('page2-back').addEventListener('click', function () { lumo.exec('Page', 'back', [null]); });
})();
