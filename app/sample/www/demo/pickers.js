// The pickers demo: opens each wheel panel and shows its answer; runs a counting task in the page.
(function () {
    'use strict';

    function show(id, text) { document.getElementById(id).textContent = text; }
    function on(id, handler) { document.getElementById(id).addEventListener('click', handler); }
    function shower(id) {
        return function (message) { show(id, typeof message === 'string' ? message : JSON.stringify(message)); };
    }

    on('date-open', function () {
        var today = new Date();
        lumo.exec('Picker', 'date', [{year: today.getFullYear(), month: today.getMonth(), day: today.getDate() - 1},
                                     null, {minYear: 2000, maxYear: 2030}],
                  shower('date-output'), shower('date-output'));
    });
    on('time-minutes', function () {
        lumo.exec('Picker', 'time', [{hour: 8, minute: 30}, 'HH:mm'], shower('time-output'), shower('time-output'));
    });
    on('time-hour', function () {
        lumo.exec('Picker', 'time', [{}, 'HH'], shower('time-output'), shower('time-output'));
    });
    on('list-open', function () {
        var fruits = [{key: 'a', value: 'Apple'}, {key: 'b', value: 'Banana', colour: 'yellow'},
                      {key: 'c', value: 'Cherry'}];
        lumo.exec('Picker', 'oneSelect', [fruits, 'b'], shower('list-output'), shower('list-output'));
    });

    // The task's script runs in whichever page is on top; this page offers the counter it calls.
    window.pickersDemoCount = function () {
        var count = document.getElementById('task-count');
        count.textContent = String(Number(count.textContent) + 1);
    };
    on('task-start', function () {
        show('task-count', '0');
        lumo.exec('TimeTask', 'taskStart', [{id: 'pickers-demo', maxCount: 10, loopTime: 1000, isImmediate: true,
                                             taskAction: 'window.pickersDemoCount && window.pickersDemoCount()'}],
                  shower('task-output'), shower('task-output'));
    });
    on('task-stop', function () {
        lumo.exec('TimeTask', 'taskStop', ['pickers-demo'], shower('task-output'), shower('task-output'));
    });
}());
