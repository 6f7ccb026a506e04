// The simulated device as pages see it: the screen's size in points, its pixel ratio, touch points,
// platform and orientation. The container fills in DEVICE before injecting this at document creation,
// and calls window.__lumoDevice.turn(width, height, angle, viewWidth, viewHeight) when the screen
// turns; window.__lumoDevice.settled() tells whether every change of the view's size so far has been
// heard (a test waits for it before it listens). A turn is one story: the page hears orientationchange, then one resize, once the view has
// its new size, and every field already tells the new orientation in both handlers.
(function () {
    'use strict';
    var device = DEVICE;
    if (window.__lumoDevice)
        return;

    function define(object, name, getter) {
        try {
            Object.defineProperty(object, name, { get: getter, configurable: true });
        } catch (e) {
            // A property the engine will not let go of keeps its own value.
        }
    }

    define(Screen.prototype, 'width', function () { return device.width; });
    define(Screen.prototype, 'height', function () { return device.height; });
    define(Screen.prototype, 'availWidth', function () { return device.width; });
    define(Screen.prototype, 'availHeight', function () { return device.height; });
    define(window, 'devicePixelRatio', function () { return device.ratio; });
    define(Navigator.prototype, 'maxTouchPoints', function () { return device.touchPoints; });
    define(Navigator.prototype, 'platform', function () { return device.platform; });
    define(window, 'orientation', function () { return device.angle; });
    if (typeof ScreenOrientation !== 'undefined') {
        define(ScreenOrientation.prototype, 'angle', function () { return device.angle; });
        define(ScreenOrientation.prototype, 'type', function () {
            return device.angle === 0 ? 'portrait-primary' : 'landscape-primary';
        });
    }

    // The view's shape a turn under way ends at; null between turns.
    var expected = null;
    var fallback = 0;
    var awaiting = 0;
    var held = false;
    // The steps of one change of the view's size reach the page as one resize, this long after the first.
    var SETTLE_MS = 60;
    // Past this, a view that never takes the shape expected ends the turn anyway.
    var TURN_LIMIT_MS = 1000;

    // By shape: a page shown zoomed (laid out 980 wide) has other CSS sizes than the view's points.
    // Such a page has settled once its zoom follows the view too, which comes after the view's size.
    function atExpectedSize() {
        var shaped = innerHeight > 0 && Math.abs(innerWidth / innerHeight - expected.width / expected.height) < 0.02;
        var zoomed = !document.querySelector('meta[name="viewport"]');
        return shaped && (!zoomed || Math.abs(innerWidth - device.layoutWidthWithoutViewport) < 1);
    }

    function finishTurn() {
        expected = null;
        clearTimeout(fallback);
        window.dispatchEvent(new Event('orientationchange'));
        if (screen.orientation)
            screen.orientation.dispatchEvent(new Event('change'));
    }

    // The engine also fires resize when nothing the page can read has changed (the window's own
    // zoom); the page hears of sizes it has not been told yet.
    var told = { width: innerWidth, height: innerHeight };
    // The window's zoom can reach a new document just after it was created, from the engine: the
    // size the page has once it has loaded is its first, not a resize.
    var loaded = false;
    window.addEventListener('load', function () {
        loaded = true;
        if (!expected)
            told = { width: innerWidth, height: innerHeight };
    });

    function announceResize() {
        if (innerWidth === told.width && innerHeight === told.height)
            return;
        told = { width: innerWidth, height: innerHeight };
        var event = new Event('resize');
        event.__lumoSettled = true;
        window.dispatchEvent(event);
    }

    // The view can take its new shape before the page hears of the turn: its resize waits for it.
    function turnComing() {
        return innerWidth > innerHeight !== (device.angle !== 0);
    }

    function release() {
        held = false;
        if (!expected && turnComing()) {
            clearTimeout(awaiting);
            awaiting = setTimeout(announceResize, TURN_LIMIT_MS);
        } else if (!expected && !loaded) {
            told = { width: innerWidth, height: innerHeight };
        } else if (!expected) {
            announceResize();
        } else if (atExpectedSize()) {
            finishTurn();
            announceResize();
        }
    }

    // Registered before the page's own listeners: the engine's resizes wait until the view has
    // settled, so that a turn is heard as orientationchange and then one resize.
    window.addEventListener('resize', function (event) {
        if (event.__lumoSettled)
            return;
        event.stopImmediatePropagation();
        if (!held) {
            held = true;
            setTimeout(release, SETTLE_MS);
        }
    }, true);

    window.__lumoDevice = {
        settled: function () {
            return !held && !expected && innerWidth === told.width && innerHeight === told.height;
        },
        turn: function (width, height, angle, viewWidth, viewHeight) {
            if (device.angle === angle)
                return;
            clearTimeout(awaiting);
            device.width = width;
            device.height = height;
            device.angle = angle;
            expected = { width: viewWidth, height: viewHeight };
            if (!held && atExpectedSize()) {
                // The view had settled before the screen turned: the page hears the turn now.
                finishTurn();
                announceResize();
                return;
            }
            fallback = setTimeout(function () {
                if (!expected)
                    return;
                finishTurn();
                announceResize();
            }, TURN_LIMIT_MS);
        }
    };
})();
