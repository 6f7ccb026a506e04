// The sample application's first page: shows that the bridge answers.
(function () {
    'use strict';
    var output = document.getElementById('bridge-output');
    var status = document.getElementById('bridge-status');

    function show(text) { output.textContent = text; }

    status.textContent = window.lumo ? 'bridge present' : 'no bridge';
    document.getElementById('where-am-i').addEventListener('click', function () {
        lumo.exec('Page', 'getCurrentUri', [],
                  function (uri) { show('This page: ' + uri); },
                  function (error) { show('Error: ' + error); });
    });
    console.log('Lumo sample page loaded');
})();
